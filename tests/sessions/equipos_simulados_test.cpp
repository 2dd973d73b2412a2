// The builders of simulated device entries beyond the emulation menu's: the
// models and configuration the command line names, a stored simulation
// session guarded by its access code, and a chosen compact configuration
// that cannot be read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/equipos_simulados.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDatos = SETARA_DIR_DATOS;
const fs::path kConfigs = kDatos / "configs";

class EquiposSimulados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    InicGestorInterno();
    InicializaGestorExterno();
    // No dialog unless a test installs one.
    FijaEleccionConfiguracion([this](const ELECCION_CONFIGURACION& e, std::string*) {
      elecciones_.push_back(e);
      return false;
    });
  }

  void TearDown() override {
    FijaExtraccionCIDTCF(nullptr);
    FijaLineaComandosPrograma(nullptr);
    prueba::LimpiaGestorSesiones();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  static int32_t Indice(const char* nombre) { return prueba::IndiceModelo(nombre); }
  static std::vector<int32_t> Indices(const std::vector<std::pair<int, int32_t>>& equipos) {
    std::vector<int32_t> indices(kNumDireccionesSimuladas, -1);
    for (const auto& [dir, indice] : equipos) indices[static_cast<std::size_t>(dir)] = indice;
    return indices;
  }
  // Frees a device list that is not a listed session's.
  static void Libera(LISTA_PAR_EQ* equipos) {
    auto* ses = new SESION_INT();
    ses->p_equipos = equipos;
    CloseSes(ses, COMMS_EMULA);
  }
  std::string Tmp() const { return cfg_->cfg().GetPathTmp(); }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  std::vector<ELECCION_CONFIGURACION> elecciones_;
};

// With -MODEL on the command line the model's configuration comes from
// -CONFIG with no dialog; a ".CID" or ".TCF" file goes through the
// extraction, which fails while the settings-files side has not installed it.
TEST_F(EquiposSimulados, TheCommandLinesModelTakesItsNamedConfigurationWithoutADialog) {
  const std::string cfp = (kConfigs / "CFG_PDVF1000.cfp").string();
  const std::string extraido = Tmp() + "temp_cfp.cfp";
  struct Caso {
    const char* caso;
    const char* config;  // -CONFIG; null when not given
    bool extraccion;     // a stand-in extraction installed
    bool sesion;
    const char* path_cfp;
  };
  const Caso casos[] = {
      {"no configuration named", nullptr, false, true, ""},
      {"a configuration file as given", cfp.c_str(), false, true, cfp.c_str()},
      {"a .tcf without the extraction", "/datos/sub.tcf", false, false, ""},
      {"a .TCF extracted", "/datos/sub.TCF", true, true, extraido.c_str()},
      {"a .cid extracted", "/datos/sub.cid", true, true, extraido.c_str()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    host().Clear();
    CLineaComandos linea;
    linea.SetModelo("PDVF1000");
    linea.SetConfig(c.config);
    FijaLineaComandosPrograma(&linea);
    std::vector<std::vector<std::string>> extracciones;
    if (c.extraccion) {
      FijaExtraccionCIDTCF([&](const std::string& origen, const std::string& destino, const std::string& extension,
                               const std::string& modelo) {
        extracciones.push_back({origen, destino, extension, modelo});
        fs::copy_file(cfp, destino, fs::copy_options::overwrite_existing);
        return true;
      });
    } else {
      FijaExtraccionCIDTCF(nullptr);
    }

    const std::vector<int32_t> indices = Indices({{4, Indice("PDVF1000")}});
    SESION_INT* ses = CreaSesionSimulada(indices.data(), SES_SIMULACION);
    FijaLineaComandosPrograma(nullptr);
    EXPECT_TRUE(elecciones_.empty());
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    if (!c.sesion) {
      EXPECT_EQ(ses, nullptr);
      EXPECT_EQ(NumeroSesiones(), 0);
      continue;
    }
    ASSERT_NE(ses, nullptr);
    ASSERT_EQ(ses->p_equipos->size(), 1u);
    const PAR_EQ& e = *ses->p_equipos->front();
    EXPECT_STREQ(e.nombre, "004.PDVF1000********");
    EXPECT_STREQ(e.path_cfp, c.path_cfp);
    EXPECT_EQ(e.hay_cfp, *c.path_cfp != '\0');
    if (c.extraccion) {
      const std::string ext = fs::path(c.config).extension().string();
      EXPECT_EQ(extracciones, (std::vector<std::vector<std::string>>{
                                  {c.config, extraido, ext == ".cid" ? "CID" : "TCF", "PDVF1000"}}));
    }
    CloseSes(ses, COMMS_EMULA);
  }
}

// An address the command line's build cannot open ends the whole build: no
// session, and no message of its own.
TEST_F(EquiposSimulados, AnUnusableAddressEndsTheCommandLinesBuild) {
  const fs::path perdido = dir() / "perdido.prp";
  prueba::EscribeFichero(perdido, "no es un perfil");
  TablaPerfiles().Anade("PERDIDO0********", perdido.string().c_str(), "PERDIDO0", 200, 0, 0);
  CLineaComandos linea;
  linea.SetModelo("PDVF1000");
  FijaLineaComandosPrograma(&linea);
  for (const int32_t segundo : {Indice("PERDIDO0"), TablaPerfiles().Numero() + 3}) {
    SCOPED_TRACE(segundo);
    host().Clear();
    const std::vector<int32_t> indices = Indices({{1, Indice("PDVF1000")}, {2, segundo}});
    EXPECT_EQ(CreaSesionSimulada(indices.data(), SES_SIMULACION), nullptr);
    EXPECT_EQ(NumeroSesiones(), 0);
    for (const std::string& t : TextosCajas()) EXPECT_EQ(t.find("No se ha podido abrir ninguna sesión"), t.npos);
  }
  EXPECT_TRUE(ListaGHP().empty());
}

// A stored simulation session: every device is the fixed model, and each
// address is opened only once its access code (an INI setting) is typed
// right; a cancel leaves that address out.
TEST_F(EquiposSimulados, AStoredSimulationSessionAsksTheAccessCodeUntilItIsRightOrCancelled) {
  ASSERT_EQ(TablaPerfiles().ObtenCadena(kModeloSesionSimulada, 1), nullptr)
      << "a sample profile of the fixed model now exists: use it here";
  const std::string prp = (fs::path(cfg_->cfg().GetPathPrp()) / "PDVF1000.prp").string();
  TablaPerfiles().Anade(kModeloSesionSimulada, prp.c_str(), "PDVF1000", 200, 0, 0);
  prueba::EscribeFichero(cfg_->cfg().GetPathFicheroIni(), "[GENERAL]\r\nidioma=0\r\n[SIMULACION]\r\ncodigo=ab12\r\n");

  for (const char* mal : {"x", "AB12", "ab123"}) host().QueuePasswordAnswer("", mal);
  host().QueuePasswordAnswer("", "ab12");  // address 1
  host().QueuePasswordCancel();            // address 2
  host().QueuePasswordAnswer("", "ab12");  // address 3
  uint8_t mascara[32] = {0x0E};
  SESION_INT ses;
  LISTA_PAR_EQ* equipos = CreaEquiposSimuladosSesion(8, mascara, &ses);
  ASSERT_NE(equipos, nullptr) << testing::PrintToString(TextosCajas());
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  ASSERT_EQ(equipos->size(), 2u);
  const char* nombres[] = {"001.4QKTR7X215W", "003.4QKTR7X215W"};
  for (std::size_t i = 0; i < 2; ++i) {
    const PAR_EQ& e = *(*equipos)[i];
    EXPECT_STREQ(e.nombre, nombres[i]);
    EXPECT_STREQ(e.nombre_largo, nombres[i]);
    EXPECT_STREQ(e.path_prp, prp.c_str());
    EXPECT_STREQ(e.clave, "ab12");
    EXPECT_NE(e.p_protocolo, nullptr);
  }
  // The prompts: the first form for each address, "Clave errónea" after a
  // wrong code.
  std::vector<std::pair<std::string, bool>> prompts;
  for (const auto& p : host().password_prompts()) {
    prompts.emplace_back(p.title, p.password_label.find("Clave errónea") != std::string::npos);
  }
  const std::vector<std::pair<std::string, bool>> esperados = {
      {"Dirección: 1", false}, {"Dirección: 1", true},  {"Dirección: 1", true},
      {"Dirección: 1", true},  {"Dirección: 2", false}, {"Dirección: 3", false}};
  EXPECT_EQ(prompts, esperados);
  // The configuration is offered with the header's name as it stands and the
  // fixed model as the identifier.
  ASSERT_EQ(elecciones_.size(), 2u);
  EXPECT_EQ(elecciones_[0].nombre, "001.4QKTR7X215W");
  EXPECT_EQ(elecciones_[0].identificador, kModeloSesionSimulada);
  EXPECT_EQ(elecciones_[0].nombre_asteriscos_x, elecciones_[0].nombre_sin_asteriscos);
  EXPECT_EQ(elecciones_[0].ident_cabecera, elecciones_[0].nombre_sin_asteriscos);
  Libera(equipos);

  // Every address cancelled: no device, and the user is told.
  host().Clear();
  host().QueuePasswordCancel();
  host().QueuePasswordCancel();
  mascara[0] = 0x06;
  SESION_INT sin_equipos;
  EXPECT_EQ(CreaEquiposSimuladosSesion(8, mascara, &sin_equipos), nullptr);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se ha podido abrir ninguna sesión"});
}

// The code ships blank: an empty answer opens the device.
TEST_F(EquiposSimulados, TheShippedAccessCodeIsBlank) {
  EXPECT_EQ(LeeCodigoSesionSimulada(cfg_->cfg().GetPathFicheroIni()), "");
  EXPECT_EQ(LeeCodigoSesionSimulada((kDatos / "programdata/Vantor/Setara/usrdocs/ini/meltrix.ini").string()), "");
  const std::string prp = (fs::path(cfg_->cfg().GetPathPrp()) / "PDVF1000.prp").string();
  TablaPerfiles().Anade(kModeloSesionSimulada, prp.c_str(), "PDVF1000", 200, 0, 0);
  host().QueuePasswordAnswer("", "");
  uint8_t mascara[1] = {0x01};
  SESION_INT ses;
  LISTA_PAR_EQ* equipos = CreaEquiposSimuladosSesion(1, mascara, &ses);
  ASSERT_NE(equipos, nullptr);
  EXPECT_EQ(equipos->size(), 1u);
  Libera(equipos);
}

// A chosen compact configuration that cannot be read gives no configuration,
// not the file an earlier extraction left in the temporary folder.
TEST_F(EquiposSimulados, AnUnreadableChosenCompactFileGivesNoConfiguration) {
  prueba::EscribeFichero(Tmp() + "temp_1.cfp", prueba::LeeFichero(kConfigs / "CFG_PDVF1000.cfp"));
  const fs::path cpt = dir() / "roto.CPT";
  prueba::EscribeFichero(cpt, "no es un fichero compacto");
  FijaEleccionConfiguracion([&](const ELECCION_CONFIGURACION&, std::string* path) {
    *path = cpt.string();
    return true;
  });
  const std::vector<int32_t> indices = Indices({{1, Indice("PDVF1000")}});
  SESION_INT* ses = CreaSesionSimulada(indices.data(), SES_EMULACION);
  ASSERT_NE(ses, nullptr);
  const PAR_EQ& e = *ses->p_equipos->front();
  EXPECT_FALSE(e.hay_cfp);
  EXPECT_STREQ(e.path_cfp, "");
  EXPECT_FALSE(fs::exists(dir() / "roto.cfp"));
  bool aserto = false;
  for (const std::string& t : TextosCajas()) aserto = aserto || t.find("res == true") != std::string::npos;
  EXPECT_TRUE(aserto) << testing::PrintToString(TextosCajas());
  CloseSes(ses, COMMS_EMULA);
}

// A simulated device answers the re-check with a made-up result, true about
// half of the time; an emulated one has no line to check and is reported.
TEST_F(EquiposSimulados, ASimulatedDeviceAnswersTheRecheckAboutHalfOfTheTime) {
  const std::vector<int32_t> indices = Indices({{1, Indice("PDVF1000")}});
  SESION_INT* ses = CreaSesionSimulada(indices.data(), SES_SIMULACION);
  ASSERT_NE(ses, nullptr);
  SESION_EXT ext{};
  ext.p_ses_int = ses;
  LOGICAL_DEVICE* ld = CreaLD();
  std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%s", "001.PDVF1000********");
  ld->p_ses = &ext;
  int verdaderos = 0;
  for (int i = 0; i < 400; ++i) {
    char texto[64] = "";
    verdaderos += GetDevicePosibleComunicar(ld, texto, sizeof texto) ? 1 : 0;
  }
  EXPECT_GT(verdaderos, 120);
  EXPECT_LT(verdaderos, 280);
  EXPECT_FALSE(SiembraGeneradorUnaVez());  // seeded by the first draw at the latest
  EXPECT_TRUE(TextosCajas().empty());

  ses->tipo = SES_EMULACION;
  char texto[64] = "";
  EXPECT_FALSE(GetDevicePosibleComunicar(ld, texto, sizeof texto));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("FALSE"), std::string::npos);
  LiberaLD(ld);
  CloseSes(ses, COMMS_EMULA);
}

}  // namespace
