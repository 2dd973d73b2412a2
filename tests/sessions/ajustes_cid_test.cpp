// A live LPDF7200 session opened while the companion CID tool's parameters
// are in force: the tool's sample file of data/pruebas/ fills the PC copies
// as the model is built, its file of bad lines is reported line by line and
// leaves the defaults, and the settings go back to the tool's CSV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "files/intercambio_cid.h"
#include "model/ajustes_cid.h"
#include "model/cid_tk.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesiones_ui.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"
#include "sessions/fileset_cid.h"
#include "sessions/lista_sesiones.h"
#include "sessions/textos_ajuste_remoto.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::ReleProceso;
using Textos = std::vector<std::string>;

// Root of the test data: both the relay's recorded session and the tool's sample CSV files are
// named from it.
const std::string kDatos = SETARA_DIR_DATOS;

// Stands in for the program's main window: it catches the notice that a session was created and
// keeps the pointer, and it answers 0 to other messages without acting on them.
class VentanaPrincipal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    return 0;
  }
  // Null until the notice arrives. Abre treats null as a failed opening, and TearDown uses it to
  // know whether there is a session to remove.
  SESION_EXT* ses = nullptr;
};

// Fixture for a session opened against a relay process of its own over TCP. A test calls Abre
// first and stores the result in ld_, because the lookup helpers below read the device from there.
class AjustesCID : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // set-up would go on over a half-built environment.
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    // Registered before a session can be created, since Abre learns of the new session only
    // through the message sent to this window.
    RegistraVentanaNotificaciones(ventana_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    // The relay plays device 1 from the recorded session, so the device answers the same way on
    // each run.
    ASSERT_TRUE(rele_->Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt"));
  }
  // Undoes the set-up from the session outwards: the session goes while its window, the manager
  // and the relay process still exist, and the base environment goes last.
  void TearDown() override {
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    // The program holds a plain pointer to fendral_, a member that dies with the fixture, so the
    // pointer is withdrawn here.
    FijaTarsyFendralPrograma(nullptr);
    PruebaGestorEnVivo::TearDown();
  }

  // The session opened with the tool's parameters naming the file given.
  LOGICAL_DEVICE* Abre(const std::string& entrada) {
    // Both paths are kept in members so that the c_str() pointers given to fendral_ stay valid
    // after this function returns.
    entrada_ = entrada;
    salida_ = (dir() / "setara2cid.csv").string();
    fendral_.PonParametrosCompletos();
    fendral_.SetPerfilCSV("LPDF7200");
    fendral_.SetIdentConfig("CFG_LPDF7200_4.02_51966");
    fendral_.SetCSVCID2Tarsy(entrada_.c_str());
    fendral_.SetCSVTarsy2CID(salida_.c_str());
    // The parameters must be complete and in force before CreaSesion, because the tool's file is
    // read while the device model is being built.
    FijaTarsyFendralPrograma(&fendral_);
    // The installation is a copy in the test's own directory, written with the port this relay
    // process listens on.
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    // The result comes back through the window, not as a return value. Anything other than one
    // session with exactly one device gives null, and the tests then print the message boxes.
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    return ventana_.ses->p_lds->front();
  }

  // Picks the failed assertions out of the message boxes shown so far, in order. A box with
  // "Aserción fallida: n_tabla == 0" yields "n_tabla == 0"; boxes without the mark are skipped.
  Textos Aserciones() {
    Textos a;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& c : TextosCajas()) {
      const std::size_t i = c.find(marca);
      if (i != std::string::npos) a.push_back(c.substr(i + marca.size()));
    }
    return a;
  }
  NODO_AJUSTE* Ajuste(const char* acro) { return BuscaAjustePorAcronimo(acro, ld_->p_grp_ajs); }
  // Points into the PC copy (LOCAL) of the setting, not the relay's. Tables count from 0, and the
  // default 0 also serves settings that have no tables. The acronym must exist, as the lookup is
  // not checked here.
  const uint8_t* Valor(const char* acro, int32_t tabla = 0) {
    return static_cast<const uint8_t*>(DamePunteroValorAjuste(Ajuste(acro), tabla, LOCAL));
  }
  float Real(const char* acro, int32_t tabla = 0) { return LeeRealAjuste(Valor(acro, tabla)); }
  int32_t Entero(const char* acro, int32_t tabla = 0) {
    const uint8_t* p = Valor(acro, tabla);
    // The copy is stored least significant byte first: f4 01 00 00 gives 0xf4 + 0x100 = 500. The
    // top byte is made unsigned before the shift so that it cannot run into the sign bit of an
    // int.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }

  VentanaPrincipal ventana_;
  std::unique_ptr<ReleProceso> rele_;
  TarsyFendral fendral_;
  std::string entrada_, salida_;
  // Belongs to the session, so it must not be used or released once TearDown has removed that
  // session.
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(AjustesCID, TheToolsFileFillsThePcCopiesAndGoesBack) {
  ld_ = Abre(kDatos + "/pruebas/cid_LPDF7200.csv");
  ASSERT_NE(ld_, nullptr) << ::testing::PrintToString(TextosCajas());
  // An empty list means that no line of the sample tripped an assertion, so the values below come
  // from a file read to its end without complaint.
  EXPECT_EQ(Aserciones(), Textos{});
  EXPECT_TRUE(ld_->leidos_ajustes_cid);
  EXPECT_TRUE(ld_->ajustes_pendientes_cid);

  EXPECT_FLOAT_EQ(Real("Z1_X", 0), 8.5f);
  EXPECT_FLOAT_EQ(Real("Z2_X", 0), 14.25f);
  EXPECT_FLOAT_EQ(Real("Z2_X", 2), 16.75f);
  EXPECT_FLOAT_EQ(Real("Z2_X", 3), 22.0f);  // "null": the default stays
  EXPECT_FLOAT_EQ(Real("GEN_K0"), 0.7f);
  EXPECT_FLOAT_EQ(Real("GEN_FREC"), 50.0f);
  EXPECT_FLOAT_EQ(Real("R79_T_MONO", 0), 0.8f);
  // Hours and minutes take one byte each. The same 3:45 leaves in the CSV below as 3 * 60 + 45 =
  // 225.
  EXPECT_EQ(Valor("COM_HORA_SINCRO")[0], 3);
  EXPECT_EQ(Valor("COM_HORA_SINCRO")[1], 45);
  EXPECT_EQ(prueba::Hex(Valor("COM_IP"), 4), "0a 14 1e 29");
  EXPECT_EQ(prueba::Hex(Valor("COM_MAC"), 6), "00 1a 2b 10 20 31");
  // Stored as 500 but written below as 501.000000. D21_ESQUEMA behaves alike: 4 in table 2 goes
  // out as 5.
  EXPECT_EQ(Entero("RT_INTENSIDAD"), 500);
  EXPECT_EQ(Valor("D21_ESQUEMA", 0)[0], 2);
  EXPECT_EQ(Valor("D21_ESQUEMA", 2)[0], 4);
  EXPECT_EQ(Valor("GEN_EN_SERVICIO")[0], 1);
  EXPECT_EQ(Entero("OSC_SEN_DISPARO"), 0x0400);  // the device's signal 300
  EXPECT_EQ(Entero("OSC_MAG_DISPARO"), 21);      // the device's magnitude 41
  // The name is held in code page 1252, where \xED is í. The escape ends at the n because n is not
  // a hexadecimal digit; a letter from a to f there would be swallowed by it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Valor("GEN_NOMBRE"))), "L\xEDnea Robledo, 400 kV");
  const ADIC_ATABLAACTIVA* activa = ld_->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  // The active table counts from 0, so 2 is the table shown to the user as 3.
  EXPECT_EQ(activa->datos_CID, 2);
  ASSERT_NE(activa->p_cid_tk, nullptr);

  // Drops the boxes of the opening, so the next check sees only what the export reports.
  host().Clear();
  EscribeCSVparaCID(ld_, salida_.c_str(), false);
  EXPECT_EQ(Aserciones(), Textos{});
  // The export is written in code page 1252; it is converted so that it can be compared with the
  // UTF-8 literals of this source.
  const std::string csv = platform::Cp1252ToUtf8(prueba::LeeFichero(salida_));
  // Each text is a whole line with its column padding and CRLF, so a change of width fails too.
  // Values leave in the tool's units: 50 Hz as 50000.000000, stored 0x0400 as signal 300. Order
  // and other lines are not checked.
  for (const char* linea : {
           " LD0/PDIS2$SG$PoRch$setMag$f                                     , 1, 15.5                  , Z2_X\r\n",
           " LD0/PDIS2$SG$PoRch$setMag$f                                     , 3, 22                    , Z2_X\r\n",
           " LD0/LLN0$SP$HzRtg$setMag$f                                      , 0, 50000.000000          , GEN_FREC\r\n",
           " LD0/GAPC1$SP$SyncTm$setVal$i                                    , 0, 225                   , "
           "COM_HORA_SINCRO\r\n",
           " LD0/TCTR1$SP$ARtg$setVal$i                                      , 0, 501.000000            , "
           "RT_INTENSIDAD\r\n",
           " LD0/PSCH1$SG$SchTyp$setVal$i                                    , 2, 5                     , D21_ESQUEMA\r\n",
           " LD0/RDRE1$SP$TrgSig$setVal$i                                    , 0, 300                   , "
           "OSC_SEN_DISPARO\r\n",
           " LD0/RDRE1$SP$TrgMag$setVal$i                                    , 0, 41                    , "
           "OSC_MAG_DISPARO\r\n",
           " LD0/LPHD1$DC$PhyNam$d$txt                                       , 0, Línea Robledo, 400 kV , GEN_NOMBRE\r\n",
       }) {
    EXPECT_NE(csv.find(linea), std::string::npos) << linea << csv;
  }
}

// The tool's active table is set against the device's once: a difference is
// told the first time only.
TEST_F(AjustesCID, TheToolsActiveTableIsReconciledOnce) {
  ld_ = Abre(kDatos + "/pruebas/cid_LPDF7200.csv");
  ASSERT_NE(ld_, nullptr) << ::testing::PrintToString(TextosCajas());
  ADIC_ATABLAACTIVA* activa = ld_->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  // Makes the device's table 0 differ from the tool's 2, and clears the mark below so that the
  // comparison runs again after the opening.
  activa->eco_rele = 0;
  activa->tabla_normalizada = false;
  host().Clear();
  NormalizaTablaCID(ld_);
  NormalizaTablaCID(ld_);
  const Textos cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 1u) << ::testing::PrintToString(cajas);
  // Both tables are shown counting from 1: the tool's 2 appears as 3 and the device's 0 as 1.
  EXPECT_NE(cajas[0].find("Fendral 3 difiere del valor de Tabla Activa actual del relé 1"), std::string::npos);
  EXPECT_TRUE(activa->tabla_normalizada);
  // Telling the difference does not change the tool's choice.
  EXPECT_EQ(activa->datos_CID, 2);
}

TEST_F(AjustesCID, BadLinesAreReportedAndLeaveTheDefaults) {
  ld_ = Abre(kDatos + "/pruebas/cid_lineas_erroneas.csv");
  ASSERT_NE(ld_, nullptr) << ::testing::PrintToString(TextosCajas());
  // The whole list is compared, so order and repeats count: a bad line that stops being reported,
  // or is reported twice, breaks the test.
  EXPECT_EQ(Aserciones(), (Textos{
                              "n_fields >= 6",
                              "n_fields >= 6",
                              "n_tokens >= 5",
                              "n_tokens >= 5",
                              "6 + num_parametros <= n_fields",
                              "6 + num_parametros <= n_fields",
                              "num_parametros >= 0",
                              "func_conv >= -1 && func_conv <= 8",
                              "FALSE",
                              "n_tabla >= 0 && n_tabla < pLD->n_tablas",
                              "n_tabla >= 0 && n_tabla < pLD->n_tablas",
                              "n_tabla == 0",
                              "strcmp(PathEnCsvCID, p_ajuste->p_cid_tk->PathEnCsvCID) == 0",
                              "func_conv == p_ajuste->p_cid_tk->func_conv",
                              "num_parametros == p_ajuste->p_cid_tk->num_parametros",
                              "valor <= 3600",
                              "n_tabla == -1",
                              "datos_CID >= 0 && datos_CID < pLD->n_tablas",
                          }));
  EXPECT_FLOAT_EQ(Real("GEN_FREC"), 50.0f);
  EXPECT_EQ(Entero("RT_TENSION"), 2000);
  EXPECT_EQ(Entero("RT_NEUTRO"), 400);
  EXPECT_EQ(Valor("COM_HORA_SINCRO")[0], 3);
  EXPECT_EQ(Valor("COM_HORA_SINCRO")[1], 0);
  EXPECT_FLOAT_EQ(Real("Z3_X", 0), 20.0f);
  EXPECT_FLOAT_EQ(Real("Z3_X", 1), 35.0f);
  EXPECT_FLOAT_EQ(Real("Z4_X", 0), 33.3f);
  // A rejected line must not leave its CID data attached to the setting either.
  EXPECT_EQ(Ajuste("Z2_X")->p_cid_tk, nullptr);
  EXPECT_EQ(Ajuste("GEN_FREC")->p_cid_tk, nullptr);
  const ADIC_ATABLAACTIVA* activa = ld_->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  ASSERT_NE(activa->p_cid_tk, nullptr);  // the second active-table line is taken, its table is not
  // No table was accepted from the tool, so the value stays at -1, outside the valid 0 to n_tablas
  // - 1.
  EXPECT_EQ(activa->datos_CID, -1);
}

// A fileSet file in place of the CSV goes to the XML import; a result file
// left by an earlier run is not shown again.
TEST_F(AjustesCID, AnXmlFileGoesToTheFileSetImport) {
  int mostrados = 0;
  // The hook takes a lambda without captures, which can still reach a static variable. The pointer
  // is set again on each run because the counter it names is a local of that run.
  static int* contador = nullptr;
  contador = &mostrados;
  FijaEditorResultadoCID([](const char*) { return ++*contador > 0; });
  const std::string viejo = std::string(cfg_->cfg().GetPathTmp()) + "Resultado.txt";
  // Plants a result file from an earlier run. It must be gone after the opening, and the viewer
  // must not have been called for it.
  prueba::EscribeFichero(viejo, "anterior\r\n");
  // The file does not exist, so the import brings nothing: the device still opens and its settings
  // keep their defaults, yet they are marked as pending.
  ld_ = Abre((dir() / "no_existe.xml").string());
  ASSERT_NE(ld_, nullptr) << ::testing::PrintToString(TextosCajas());
  EXPECT_FALSE(fs::exists(viejo));
  EXPECT_EQ(mostrados, 0);
  EXPECT_TRUE(ld_->ajustes_pendientes_cid);
  EXPECT_FLOAT_EQ(Real("Z2_X", 3), 22.0f);
  EXPECT_EQ(Ajuste("Z2_X")->p_cid_tk, nullptr);
  // Withdraws the hook, since its counter lives only as long as this test.
  FijaEditorResultadoCID(nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
