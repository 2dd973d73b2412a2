// A round trip through the settings document: every setting of a device
// read from the test relay is exported, and the document imported into a
// fresh emulation of the same model gives the same PC copies in every
// table. The models cover plain values, the input assignments and combined
// logic blocks (RQMA4100) and the 8KVE inputs (AKVE3000).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/ajustes_xml.h"
#include "files/motor_xml.h"
#include "files/textos_valor_xml.h"
#include "core/validadores.h"
#include "model/textos_registros.h"
#include "platform/text_encoding.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesiones_ui.h"
#include "model/valores_ajuste.h"
#include "sessions/lista_sesiones.h"
#include "sessions/peticiones_equipo.h"
#include "tests/files/peticion_ajustes_prueba.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"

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

// The PC copy of one table in communication form; empty when it does not
// pack.
std::vector<uint8_t> Empaqueta(NODO_AJUSTE* a, int32_t t) {
  const int32_t tam = Dame_tam_dato_COM(a);
  std::vector<uint8_t> valor(static_cast<std::size_t>(tam), '*');
  void* elemento = DamePunteroValorAjuste(a, t, LOCAL);
  if (elemento == nullptr || !ValorAjusteABufferCom(valor.data(), elemento, a, tam)) return {};
  return valor;
}

// Every setting of a type the document holds, every table, packed from the
// PC copy as it stands (a copy that does not pack is left out).
prueba::PeticionXML PeticionPC(LOGICAL_DEVICE* ld) {
  prueba::PeticionXML p;
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  CMeltrixXML sonda;
  sonda.p_LD = ld;
  for (NODO_AJUSTE* a : ajustes) {
    int32_t tipo = -1;
    if (!sonda.DameTipoAjusteLD(a->acro_aju, &tipo) || EscritorValorAjusteXML(tipo) == nullptr) continue;
    const int32_t tablas = a->tiene_tablas && ld->n_tablas > 0 ? ld->n_tablas : 1;
    for (int32_t t = 0; t < tablas; ++t) {
      p.nombres.push_back(a->tiene_tablas ? "SG" + std::to_string(t) + "\\" + a->acro_aju : std::string(a->acro_aju));
      p.valores.push_back(Empaqueta(a, t));
      p.ajustes.push_back(a);
      if (p.valores.back().empty()) {
        p.nombres.pop_back();
        p.valores.pop_back();
        p.ajustes.pop_back();
      }
    }
  }
  p.Prepara();
  return p;
}

class ImportaAjustesRele : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
    prueba::FicherosPresentacion(dir() / "xml");
  }
  void TearDown() override {
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PathDtdXml().clear();
    PathXslXml().clear();
    PruebaGestorEnVivo::TearDown();
  }
  // The sample installation opened on the relay playing the sample session
  // of the model; its device.
  LOGICAL_DEVICE* Abre(const std::string& modelo) {
    rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
    if (!rele_->Listo() || !rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_" + modelo + ".txt")) return nullptr;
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

struct Modelo {
  const char* nombre;
  const char* clave_perfil;   // as the profile table registers it
  const char* clave_configuracion;
};

class ImportaAjustesReleModelo : public ImportaAjustesRele, public testing::WithParamInterface<Modelo> {};

TEST_P(ImportaAjustesReleModelo, DocumentOfADeviceReadFromTheRelayGivesTheSameCopiesInAFreshEmulation) {
  const Modelo& m = GetParam();
  const std::string perfil = kDatos + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/" + m.nombre + ".prp";
  const std::string configuracion = kDatos + "/configs/CFG_" + m.nombre + ".cfp";
  if (std::string(m.nombre) != "LPDF7200") {
    TablaPerfiles().Anade(m.clave_perfil, perfil.c_str(), m.nombre, 200, 0, 0);
    TablaConfiguraciones().Anade(m.clave_configuracion, configuracion.c_str(), m.clave_configuracion, 0, 0, 0);
  }
  LOGICAL_DEVICE* origen = Abre(m.nombre);
  ASSERT_NE(origen, nullptr) << Cajas();
  ASSERT_TRUE(PedirAjustes(origen, ventana_.ses, false, -1)) << Cajas();
  IgualaValoresPCyRele(origen, COPIA_RELE_A_PC);

  // The export of every setting and table.
  const prueba::PeticionXML exportada = PeticionPC(origen);
  ASSERT_GT(exportada.n(), 10);
  const fs::path plantilla = dir() / "plantilla.xml";
  const fs::path documento = dir() / "ajustes.xml";
  prueba::EscribeFichero(plantilla, prueba::kPlantillaXML);
  {
    CMeltrixXML doc;
    ASSERT_TRUE(doc.Abre(origen, nullptr, plantilla.string().c_str(), XML_MODO_FICHERO, false));
    doc.path_documento = documento.string();
    prueba::PeticionXML p = exportada;
    p.Prepara();
    ASSERT_TRUE(doc.EscribeAjustes(p.n(), p.p_nombres.data(), p.p_valores.data(), p.colocados.data(), 1))
        << EstadoXML().texto;
  }
  host().Clear();

  // The fresh emulation of the model, its request list read from the document.
  prueba::SesionEmulada s({{1, perfil, configuracion}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* destino = s.ld();
  ASSERT_NE(destino, nullptr);
  host().Clear();  // what building the emulation reports is not the import's
  prueba::PeticionXML leida = exportada;
  for (std::size_t k = 0; k < leida.nombres.size(); ++k) {
    leida.ajustes[k] = AjusteXML(destino, exportada.ajustes[k]->acro_aju);
    ASSERT_NE(leida.ajustes[k], nullptr) << leida.nombres[k];
    leida.valores[k].assign(leida.valores[k].size(), '*');
  }
  leida.Prepara();
  const std::string resultado = (dir() / "resultado.txt").string();
  {
    CMeltrixXML doc;
    ASSERT_TRUE(doc.Abre(destino, nullptr, documento.string().c_str(), XML_MODO_COPIA_TRABAJO, false));
    ASSERT_TRUE(doc.ImportaAjustes(leida.n(), leida.p_nombres.data(), leida.p_valores.data(), resultado.c_str(),
                                   leida.colocados.data()));
  }
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
  for (int32_t i = 0; i < leida.n(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    SCOPED_TRACE(leida.nombres[k]);
    ASSERT_EQ(leida.colocados[k], 1);
    const NODO_AJUSTE* a = leida.ajustes[k];
    const int32_t tabla = a->tiene_tablas ? std::stoi(leida.nombres[k].substr(2)) : 0;
    ASSERT_TRUE(AlmacenaValorRecibidoAjuste(destino->p_grp_ajs, true, static_cast<int32_t>(leida.valores[k].size()),
                                            a->acro_aju, tabla, leida.valores[k].data(), LOCAL));
  }

  // Every PC copy of the emulation packs into the bytes of the device's.
  // The relay's values follow a rule of their own (n + 0.25): a number with
  // more decimals than its setting shows cannot be carried by the display
  // text the document keeps, and one outside the setting's limits is told in
  // the result file and never stored. No other value may differ.
  prueba::PeticionXML final = leida;
  for (std::size_t k = 0; k < final.nombres.size(); ++k) {
    const NODO_AJUSTE* a = final.ajustes[k];
    const int32_t tabla = a->tiene_tablas ? std::stoi(final.nombres[k].substr(2)) : 0;
    final.valores[k] = Empaqueta(const_cast<NODO_AJUSTE*>(a), tabla);
  }
  const std::string informe = fs::exists(resultado) ? platform::FileTextToUtf8(prueba::LeeFichero(resultado)) : "";
  std::size_t iguales = 0;
  for (std::size_t k = 0; k < final.valores.size(); ++k) {
    SCOPED_TRACE(exportada.nombres[k]);
    if (final.valores[k] == exportada.valores[k]) {
      ++iguales;
      continue;
    }
    NODO_AJUSTE* a = const_cast<NODO_AJUSTE*>(exportada.ajustes[k]);
    int32_t tipo = -1;
    CMeltrixXML sonda;
    sonda.p_LD = origen;
    ASSERT_TRUE(sonda.DameTipoAjusteLD(a->acro_aju, &tipo));
    ASSERT_EQ(tipo, XML_FLOAT) << prueba::Hex(exportada.valores[k]) << " / " << prueba::Hex(final.valores[k]);
    const int32_t tabla = a->tiene_tablas ? std::stoi(exportada.nombres[k].substr(2)) : -1;
    std::string mostrado;
    ASSERT_TRUE(TextoValorAjusteXML(origen, a->acro_aju, tabla, nullptr, mostrado));
    const float valor = LeeRealAjuste(exportada.valores[k].data());
    const bool representable = static_cast<float>(TextoADecimal(mostrado.c_str())) == valor;
    const bool informado =
        informe.find(DamePathAjuste(a) + "\tValor:" + mostrado + ".\tTabla:" + std::to_string(tabla < 0 ? 0 : tabla)) !=
        std::string::npos;
    EXPECT_TRUE(!representable || informado) << mostrado << " " << valor;
  }
  // Most values are plain ones.
  EXPECT_GE(iguales, final.valores.size() * 4 / 5) << iguales << " of " << final.valores.size();
}

INSTANTIATE_TEST_SUITE_P(Relay, ImportaAjustesReleModelo,
                         testing::Values(Modelo{"LPDF7200", "", ""},
                                         Modelo{"RQMA4100", "RQX41000******03", "CFG_RQMA4100_1.00_21"},
                                         Modelo{"AKVE3000", "AKVE3000********", "CFG_AKVE3000_1.00_301"}),
                         [](const testing::TestParamInfo<Modelo>& i) { return std::string(i.param.nombre); });

}  // namespace
