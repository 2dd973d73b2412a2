// The opening of sessions and what their dialogs decide without a window:
// the model filter and its completion, the model details, the assignment,
// the address mask of an installation; and both openers against the
// sample profiles and the test relay.

#include "sessions/abre_sesion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/globales.h"
#include "core/texto_bits.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/message_bus.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each row pairs a model name with a filter and the expected answer. The filter is laid over the
// name from its first character and need not reach the end: in "L?DF" the '?' stands for the P of
// "LPDF7200", and the "7200" after it is not looked at.
TEST(FiltroModelo, MatchesByPositionWithWildcardsAndOlderSpellings) {
  struct Caso {
    const char* nombre;
    const char* filtro;
    bool coincide;
  };
  const Caso casos[] = {
      {"LPDF7200", "", true},
      {"LPDF7200", "LPD", true},
      {"LPDF7200", "L?DF", true},
      {"LPDF7200", "????7", true},
      {"LPDF7200", "LPDX", false},
      {"LPDF7200", "LPDF72001", false},  // longer than the name
      {"LPDF7200", "lpd", false},        // names are compared in upper case
      // A '_' at position 5 stands for the series digit 3 or 4 of some lines.
      {"AKVE3_00", "AKVE33", true},
      {"AKVE3_00", "AKVE34", true},
      {"AKVE3_00", "AKVE35", false},
      {"ALVE3_00", "ALVE33", false},
      // A '#' and the line's letter in front stand for a first digit.
      {"#AKVE", "3A", true},
      {"#AKVE", "8A", true},
      {"#AKVE", "6A", false},
      {"#PQ", "6P", true},
      {"#PQ", "3P", false},
      {"#ZQ", "3Z", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(CoincideFiltroModelo(c.nombre, c.filtro), c.coincide) << c.nombre << " / " << c.filtro;
}

// Gives each model its position in the list as its index, so the index lists the tests below
// expect can be read as positions in the names passed here.
std::vector<MODELO_EMULACION> Modelos(const std::vector<std::string>& nombres) {
  std::vector<MODELO_EMULACION> r;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    MODELO_EMULACION m;
    m.indice = static_cast<int32_t>(i);
    m.nombre = nombres[i];
    r.push_back(m);
  }
  return r;
}

// The state carries the last accepted text from one call to the next. "R" fits only model 2 and
// completes to its name; "X" fits none, so the second call answers with that stored text and its
// one model.
TEST(FiltroModelo, NoMatchGoesBackToTheLastText) {
  const auto modelos = Modelos({"LPDF7200", "LPDF7300", "RQMA4000"});
  FILTRO_MODELOS estado;
  RESULTADO_FILTRO r = CambiaFiltroModelos(&estado, "R", modelos);
  EXPECT_EQ(r.texto, "RQMA4000");  // a single model completes entirely
  r = CambiaFiltroModelos(&estado, "X", modelos);
  EXPECT_TRUE(r.restaurado);
  EXPECT_EQ(r.texto, "RQMA4000");
  EXPECT_EQ(r.modelos, std::vector<int>{2});
}

TEST(FiltroModelo, CompletionFillsTheSharedCharactersOnceAndDeletingDoesNotRefillThem) {
  auto modelos = Modelos({"LPDF7200", "LPDF7300", "PDVF1000"});
  // The copy keeps index 0 and only its name and existence change. If it took part, the three
  // names starting with "LPD" would share just those letters and the completion below would stop
  // there instead of at "LPDF7".
  modelos.push_back(modelos[0]);
  modelos.back().nombre = "LPDX0000";
  modelos.back().existe = false;  // its profile is gone: not listed, not completed on
  FILTRO_MODELOS estado;
  // The filter is typed in lower case, yet the completed text comes back in upper case.
  // CoincideFiltroModelo alone would reject it, so the change of case belongs to this call.
  RESULTADO_FILTRO r = CambiaFiltroModelos(&estado, "l", modelos);
  EXPECT_EQ(r.texto, "LPDF7");
  EXPECT_EQ(r.modelos, (std::vector<int>{0, 1}));
  // Taking back the last completed character does not put it in again.
  r = CambiaFiltroModelos(&estado, "LPDF", modelos);
  EXPECT_EQ(r.texto, "LPDF");
  r = CambiaFiltroModelos(&estado, "LPD", modelos);
  EXPECT_EQ(r.texto, "LPD");
  // Typing on does complete again.
  r = CambiaFiltroModelos(&estado, "LPDF73", modelos);
  EXPECT_EQ(r.texto, "LPDF7300");
  EXPECT_EQ(r.modelos, std::vector<int>{1});
  // An empty filter lists every model whose profile exists.
  r = CambiaFiltroModelos(&estado, "", modelos);
  EXPECT_EQ(r.modelos, (std::vector<int>{0, 1, 2}));
}

TEST(DetallesModelo, IdentifierAndVersionTexts) {
  std::string a, b;
  TextoIdentificadorModelo("LPDF7200***", &a, &b);
  EXPECT_EQ(a, "LPDF7200***");
  EXPECT_EQ(b, "");
  // The first eight characters are the model; the other eight, "******03", are split into pairs
  // with a space after each, the last one included. The eleven characters above stay whole and
  // leave the second text empty.
  TextoIdentificadorModelo("RQX41000******03", &a, &b);
  EXPECT_EQ(a, "RQX41000");
  EXPECT_EQ(b, "** ** ** 03 ");
  EXPECT_EQ(TextoVersionModelo(0), "*.**");
  // The last two digits are the part after the point and keep their leading zero: 205 is 2 and 05.
  // Zero stands for an unknown version and gives asterisks.
  EXPECT_EQ(TextoVersionModelo(205), "2.05");
  EXPECT_EQ(TextoVersionModelo(1210), "12.10");
  EXPECT_TRUE(ModeloAsignable(205, 205));
  EXPECT_FALSE(ModeloAsignable(204, 205));
}

TEST(Asignacion, ListValuesWithoutModelBecomeMinusOne) {
  int32_t indices[kNumDireccionesSimuladas];
  std::vector<int32_t> valores(kNumDireccionesSimuladas, SIN_MODELO_LISTA);
  // The target array starts uninitialized, so the check that follows also needs every entry to be
  // written, not just those with a model.
  AsignacionDeLista(valores, indices);
  EXPECT_TRUE(std::all_of(std::begin(indices), std::end(indices), [](int32_t v) { return v == SIN_MODELO; }));
  valores[0] = 0;
  valores[254] = 3;
  // A negative value other than the list's own marker must also end as SIN_MODELO, not be passed
  // on as an index.
  valores[7] = -5;
  AsignacionDeLista(valores, indices);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[254], 3);
  EXPECT_EQ(indices[7], SIN_MODELO);
}

class CfgSesion : public prueba::PruebaConEntorno {};

TEST_F(CfgSesion, Procome30TakesOneAddressOtherwiseEveryChosenOne) {
  const std::string path = (dir() / "x.sbs").string();
  INSTALACION_SBS sbs;
  // The default values leave the installation on the protocol that takes a single address; the
  // first half of the test relies on it.
  PonValoresPorDefectoSbs(&sbs);
  std::snprintf(sbs.texto_subestacion, sizeof sbs.texto_subestacion, "%s", "Norte");
  ASSERT_TRUE(EscribeFicheroSbs(&sbs, path));
  CFG_SESION cfg = LeeCfgSesion(path);
  ASSERT_TRUE(cfg.listo);
  EXPECT_NE(cfg.contenido.find("Norte"), std::string::npos);

  uint8_t mascara[32];
  // A pattern that is neither empty nor full shows whether a refused choice writes to the mask. It
  // also sets 128 of the 256 bits, so the count of 1 further down proves that an accepted choice
  // clears the old bits first.
  std::fill(std::begin(mascara), std::end(mascara), 0xAA);
  EXPECT_FALSE(AceptaDireccionesCfgSesion(cfg, {1, 2}, mascara));
  EXPECT_EQ(mascara[0], 0xAA);  // untouched
  ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg, {9}, mascara));
  EXPECT_EQ(CuentaBitsActivos(mascara, 256), 1);
  EXPECT_EQ(LeeBit(mascara, 9), 1);
  // Choosing no address is accepted here and empties the mask; it is the opener that refuses an
  // empty mask.
  ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg, {}, mascara));
  EXPECT_EQ(CuentaBitsActivos(mascara, 256), 0);

  // Only the copy in memory changes protocol; the file is not read again.
  cfg.sbs.protocolo = PROTOCOLO_NINGUNO;
  ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg, {0, 5, 254}, mascara));
  EXPECT_EQ(CuentaBitsActivos(mascara, 256), 3);

  EXPECT_FALSE(LeeCfgSesion((dir() / "no_existe.sbs").string()).listo);
}

// The main window: the names the sessions were registered under.
class VentanaNombres : public platform::Window {
 public:
  // The message carries the session's pointer in its first parameter. The name is copied as text,
  // while the pointer is kept so that TearDown can delete the session.
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) {
      auto* p_ses = reinterpret_cast<SESION_EXT*>(w);
      nombres.emplace_back(p_ses->nombre_creacion);
      sesiones.push_back(p_ses);
    }
    return 0;
  }
  std::vector<std::string> nombres;
  std::vector<SESION_EXT*> sesiones;
};

class AbreSesiones : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before building on it.
    if (HasFatalFailure()) return;
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    RegistraVentanaNotificaciones(ventana_.Create());
  }
  // Sessions go first, while the window, the manager and the relay they may use still exist; the
  // base fixture is taken down last.
  void TearDown() override {
    for (SESION_EXT* p_ses : ventana_.sesiones) EliminaSesion(p_ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }
  VentanaNombres ventana_;
  std::unique_ptr<prueba::ReleProceso> rele_;
};

TEST_F(AbreSesiones, EmulationOpensTheAssignedModelsAndNoneOpensNothing) {
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), SIN_MODELO);
  EXPECT_FALSE(AbreSesion(indices, SES_EMULACION, true));
  EXPECT_EQ(NumeroSesiones(), 0);
  EXPECT_TRUE(ventana_.nombres.empty());

  indices[3] = prueba::IndiceModelo("LPDF7200");
  ASSERT_TRUE(AbreSesion(indices, SES_EMULACION, false));
  EXPECT_EQ(NumeroSesiones(), 1);
  EXPECT_EQ(ventana_.nombres, std::vector<std::string>{"***"});
}

TEST_F(AbreSesiones, ALiveSessionTakesItsNameButABatchGetmeasIsAnonymous) {
  rele_ = std::make_unique<prueba::ReleProceso>(prueba::ReleProceso::Linea::TcpPrefijo, "1");
  ASSERT_TRUE(rele_->Listo());
  ASSERT_TRUE(rele_->Orden("equipo 1 " + std::string(SETARA_DIR_DATOS) + "/rele/sesion_LPDF7200.txt"));
  std::string texto = prueba::LeeFichero(std::string(SETARA_DIR_DATOS) + "/instalaciones/lan_rele.sbs");
  // The tab in the search ties the match to the whole field, but only the five digits are
  // replaced, so the separator stays. A sample without that text would make replace throw.
  texto.replace(texto.find("24000\t"), 5, std::to_string(rele_->puerto()));
  const std::string path = (dir() / "lan_rele.sbs").string();
  prueba::EscribeFichero(path, texto);
  const CFG_SESION cfg = LeeCfgSesion(path);
  ASSERT_TRUE(cfg.listo);
  uint8_t mascara[32];
  ASSERT_TRUE(AceptaDireccionesCfgSesion(cfg, {1}, mascara));

  ASSERT_TRUE(AbreSesionComunicacion(cfg.sbs, path.c_str(), 256, mascara, 0, 0, false, nullptr));
  ASSERT_TRUE(AbreSesionComunicacion(cfg.sbs, path.c_str(), 256, mascara, 0, 1, true, "GETMEAS"));
  ASSERT_TRUE(AbreSesionComunicacion(cfg.sbs, path.c_str(), 256, mascara, 0, 0, true, "SENDSETTINGS"));
  // Names arrive in the order of opening: the interactive session and the SENDSETTINGS batch carry
  // the path, the GETMEAS one between them "***".
  EXPECT_EQ(ventana_.nombres, (std::vector<std::string>{path, "***", path}));

  // No address chosen: no session.
  const uint8_t vacia[32] = {};
  EXPECT_FALSE(AbreSesionComunicacion(cfg.sbs, path.c_str(), 256, vacia, 0, 0, false, nullptr));
  // Still three names: the refused opening did not notify the window either.
  EXPECT_EQ(ventana_.nombres.size(), 3u);
}

}  // namespace
