// The tabulated data of the sample device read from the test relay, saved
// through the session's dispatcher into a document made from the shipped
// template, and read back through the same dispatcher: the same values,
// every row or only the selected ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globales.h"
#include "core/orden_bytes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "model/datos_tabulados.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "sessions/documentos_xml.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;

class VentanaSesion : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    return 0;
  }
  SESION_EXT* ses = nullptr;
};

std::string Hex(const std::vector<VALOR_DT>& valores) {
  std::string t;
  for (const VALOR_DT& v : valores) t += prueba::Hex(v.octetos, sizeof v.octetos) + "|";
  return t;
}

class DocumentoDatosTabuladosRele : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    // The shipped template and presentation files, as a first run copies them.
    const fs::path xml = cfg_->cfg().GetPathWorkXml();
    fs::create_directories(xml);
    fs::copy(fs::path(kDatos) / "programdata/Vantor/Setara/locappdat/xml", xml,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(FijaRutaDTDXML(cfg_->cfg().GetPathDocDtd()));
    ASSERT_TRUE(FijaRutaHojaEstiloXML(cfg_->cfg().GetDocXslt()));
    FijaDocumentosXML(DocumentosXMLFachada());
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
  }
  void TearDown() override {
    FijaDocumentosXML({});
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PathDtdXml().clear();
    PathXslXml().clear();
    PruebaGestorEnVivo::TearDown();
  }
  // The sample installation opened on the relay playing LPDF7200 with the
  // sample records; its device, or none.
  LOGICAL_DEVICE* Abre() {
    std::string sesion = prueba::LeeFichero(kDatos + "/rele/sesion_LPDF7200.txt");
    // The included file names the profile; read again it would start the
    // device afresh.
    const std::string linea_perfil = "perfil ../programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
    if (sesion.find(linea_perfil) == std::string::npos) return nullptr;
    sesion.erase(sesion.find(linea_perfil), linea_perfil.size());
    // The live device's own records stand aside: LPDF7200.txt brings the
    // sample records of every form, those the profile does not know too.
    const std::string vivos = "incluye ../rele/registros_vivo_LPDF7200.txt";
    if (sesion.find(vivos) == std::string::npos) return nullptr;
    sesion.erase(sesion.find(vivos), vivos.size());
    for (std::size_t p = sesion.find("../"); p != std::string::npos; p = sesion.find("../", p))
      sesion.replace(p, 3, kDatos + "/");
    const fs::path descripcion = dir() / "sesion_registros.txt";
    prueba::EscribeFichero(descripcion, "incluye " + kDatos + "/rele/LPDF7200.txt\n" + sesion);
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + descripcion.string())) return nullptr;
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    host().Clear();
    return ventana_.ses->p_lds->front();
  }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::unique_ptr<prueba::ReleProceso> rele_;
  VentanaSesion ventana_;
};

TEST_F(DocumentoDatosTabuladosRele, RowsReadFromTheDeviceComeBackFromTheirDocument) {
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  ASSERT_NE(ld->p_datos_tabulados, nullptr);
  TABLA_DT* tabla = &ld->p_datos_tabulados[0];
  ASSERT_STREQ(tabla->acro_DT, "DT_MAXIMETROS");
  std::vector<reg_y_selec> filas;
  ASSERT_TRUE(PedirDatosTabulados(tabla, &filas, ld)) << Cajas();
  ASSERT_EQ(filas.size(), 2u);
  ASSERT_EQ(filas[0].r_DT.size(), static_cast<std::size_t>(tabla->num_elems));
  // The first column is the row's date, as the relay's records give it.
  FECHA_HORA_REG fecha{};
  ASSERT_TRUE(LeeFechaHoraReg(filas[1].r_DT[0].octetos, TAM_VALOR_DT, &fecha));
  EXPECT_EQ(fecha.anio, 2024);
  EXPECT_EQ(fecha.mes, 3);
  EXPECT_EQ(fecha.dia, 2);

  struct Caso {
    bool todas;
    std::vector<std::size_t> esperadas;
  };
  filas[0].seleccionado = 0;
  const Caso casos[] = {{true, {0, 1}}, {false, {1}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.todas);
    const fs::path documento = dir() / "salida" / (c.todas ? "todas.xml" : "seleccion.xml");
    fs::create_directories(documento.parent_path());
    // A file already there is replaced by a new document.
    prueba::EscribeFichero(documento, "<docvantor><tabbeddatas><DT_MAXIMETROS>viejo</DT_MAXIMETROS></tabbeddatas>"
                                      "<model>M</model></docvantor>");
    ASSERT_EQ(GetDeviceExportaDatosTabulados(documento.c_str(), c.todas, tabla, &filas, ld),
              static_cast<int32_t>(c.esperadas.size()))
        << Cajas();
    const std::string texto = prueba::LeeFichero(documento);
    EXPECT_EQ(texto.find("viejo"), std::string::npos) << texto;
    std::string salida;
    EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "xml/docvantor.xsd", documento.string(),
                                      &salida))
        << salida;

    std::vector<reg_y_selec> leidas;
    ASSERT_EQ(GetDeviceImportaDatosTabulados(documento.c_str(), tabla, &leidas, ld),
              static_cast<int32_t>(c.esperadas.size()))
        << Cajas();
    ASSERT_EQ(leidas.size(), c.esperadas.size());
    for (std::size_t i = 0; i < leidas.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Hex(leidas[i].r_DT), Hex(filas[c.esperadas[i]].r_DT));
      EXPECT_EQ(leidas[i].seleccionado, 1);
      EXPECT_EQ(leidas[i].p_contenedor, tabla);
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  EXPECT_EQ(ld->p_ses->p_ses_int->p_equipos->front()->p_xml, nullptr);  // closed after each operation
}

}  // namespace

}  // namespace SETARA_ID_UNICO
