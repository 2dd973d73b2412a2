// The requests that follow the session kind: what a simulated session is
// answered without a device, what an emulated session and a kind that does
// not exist are refused, and the XML members while nothing fills their
// table.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "model/sesion_ext.h"
#include "profiles/handles_perfil.h"
#include "sessions/documentos_xml.h"
#include "sessions/gestor_interno.h"
#include "files/comandos_registros.h"
#include "sessions/preguntas_dispositivo.h"
#include "sessions/simulador.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class Despacho : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
    std::snprintf(equipo_.nombre, sizeof equipo_.nombre, "%s", "001.X");
    sesion_.p_equipos = &lista_;
    ext_.p_ses_int = &sesion_;
    ld_ = CreaLD();
    std::snprintf(ld_->clave_LD, sizeof ld_->clave_LD, "%s", "001.X");
    ld_->p_ses = &ext_;
  }
  void TearDown() override {
    LiberaLD(ld_);
    FijaDocumentosXML({});
    PruebaConEntorno::TearDown();
  }
  std::vector<std::string> Cajas() {
    std::vector<std::string> t = TextosCajas();
    host().Clear();
    return t;
  }

  PAR_EQ equipo_;
  LISTA_PAR_EQ lista_{&equipo_};
  SESION_INT sesion_;
  SESION_EXT ext_{};
  LOGICAL_DEVICE* ld_ = nullptr;
};

// Each request's answer for emulation and for a kind that does not exist:
// the refusal result, one "FALSE" report, the outputs untouched.
TEST_F(Despacho, EmulationAndUnknownKindsGetTheRefusalAndOneReport) {
  struct Fila {
    const char* nombre;
    std::function<std::string(LOGICAL_DEVICE*)> pide;
    const char* rechazo;
  };
  const PETICION_REGISTROS filtro{};
  const std::vector<Fila> filas = {
      {"PideSucesos", [&](LOGICAL_DEVICE* ld) {
         std::vector<SUCESO_REG> v;
         return std::to_string(GetDevicePideSucesos(&v, "SUCESOS", filtro, ld)) + "/" + std::to_string(v.size());
       }, "0/0"},
      {"PideFaltas", [&](LOGICAL_DEVICE* ld) {
         std::vector<FALTA_COM> v;
         return std::to_string(GetDevicePideFaltas(&v, "FALTAS", filtro, ld)) + "/" + std::to_string(v.size());
       }, "0/0"},
      {"PideHistoricos", [&](LOGICAL_DEVICE* ld) {
         std::vector<HISTORICO_REG> v;
         return std::to_string(GetDevicePideHistoricos(&v, "HIST", filtro, false, ld)) + "/" +
                std::to_string(v.size());
       }, "1/0"},
      {"PideDatosTabulados", [&](LOGICAL_DEVICE* ld) {
         std::vector<reg_y_selec> v;
         return std::to_string(GetDevicePideDatosTabulados(nullptr, &v, ld));
       }, "1"},
      {"PideInfoOscilos", [&](LOGICAL_DEVICE* ld) {
         std::vector<INFO_OSC> v;
         return std::to_string(GetDevicePideInfoOscilos(&v, "OSC", ld));
       }, "0"},
      {"PideOscilo", [&](LOGICAL_DEVICE* ld) {
         FICHEROS_OSCILO f;
         return std::to_string(GetDevicePideOscilo(INFO_OSC{}, "OSC", &f, nullptr, 0, 0, ld)) +
                std::to_string(f.cfg.size());
       }, "00"},
      {"PideIdioma", [&](LOGICAL_DEVICE* ld) {
         uint8_t r[TAM_REGISTRO_IDIOMA] = {};
         return std::to_string(GetDevicePideIdioma(r, ld));
       }, "0"},
      {"EnviaOscilo", [&](LOGICAL_DEVICE* ld) { return std::to_string(GetDeviceEnviaOscilo("x", ld)); }, "0"},
      {"EnviaCurva", [&](LOGICAL_DEVICE* ld) { return std::to_string(GetDeviceEnviaCurva(ld)); }, "0"},
      {"EnviaAjustes", [&](LOGICAL_DEVICE* ld) {
         return std::to_string(GetDeviceEnviaAjustes(0, nullptr, nullptr, nullptr, nullptr, nullptr, ld->clave_LD,
                                                     ld->p_ses->p_ses_int));
       }, "0"},
  };
  for (TIPO_SESION tipo : {SES_EMULACION, static_cast<TIPO_SESION>(3)}) {
    sesion_.tipo = tipo;
    for (const Fila& f : filas) {
      SCOPED_TRACE(std::string(f.nombre) + ", kind " + std::to_string(static_cast<int>(tipo)));
      EXPECT_EQ(f.pide(ld_), f.rechazo);
      const std::vector<std::string> cajas = Cajas();
      ASSERT_EQ(cajas.size(), 1u) << testing::PrintToString(cajas);
      EXPECT_NE(cajas[0].find("FALSE"), std::string::npos);
    }
  }
}

TEST_F(Despacho, SimulatedLanguageRequestIsFalseAndAsksNothing) {
  sesion_.tipo = SES_SIMULACION;
  uint8_t r[TAM_REGISTRO_IDIOMA] = {7};
  EXPECT_FALSE(GetDevicePideIdioma(r, ld_));
  EXPECT_EQ(r[0], 7);
  EXPECT_FALSE(ld_->idioma_conocido);
  EXPECT_TRUE(Cajas().empty());
}

// A simulated SEF device's faults come from its protocol object (here it has
// none, so none come); any other simulated device gets the simulator's one.
TEST_F(Despacho, SimulatedSefFaultsComeFromTheProtocolObject) {
  sesion_.tipo = SES_SIMULACION;
  const PETICION_REGISTROS filtro{};
  std::vector<FALTA_COM> faltas;
  ld_->tipo_equipo = TIPO_SEF;
  EXPECT_FALSE(GetDevicePideFaltas(&faltas, "FALTAS", filtro, ld_));
  EXPECT_TRUE(faltas.empty());
  EXPECT_TRUE(Cajas().empty());

  // The simulator's record names every signal of the profile's signal-type
  // lists.
  const std::string perfil =
      prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  equipo_.p_list_BP = ObtenHandlePProc(perfil.c_str());
  ASSERT_NE(equipo_.p_list_BP, nullptr);
  ld_->tipo_equipo = TIPO_HAZ;
  EXPECT_TRUE(GetDevicePideFaltas(&faltas, "FALTAS", filtro, ld_));
  ASSERT_EQ(faltas.size(), 1u);
  int32_t n_pares = 0;
  int32_t n_lista = 0;
  GetDeviceParesTiposSeniales(&n_pares, "001.X", &sesion_);
  GetDeviceListaTiposSeniales(&n_lista, "001.X", &sesion_);
  EXPECT_GT(2 * n_pares + n_lista, 0);
  EXPECT_EQ(faltas[0].num_seniales, 2 * n_pares + n_lista);
  const std::vector<std::string> cajas = Cajas();
  EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
  LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(equipo_.p_list_BP));
  equipo_.p_list_BP = nullptr;
}

// With nothing in the XML table every member fails and shows the failure;
// the settings import alone fails without a box in command-line mode only.
TEST_F(Despacho, XmlMembersFailAndShowTheFailureWhileNothingFillsTheirTable) {
  sesion_.tipo = SES_PROCOME30;
  EXPECT_FALSE(GetDeviceExportaAjustesXML("/tmp/x.xml", 1, false, 64, ld_, 0));
  EXPECT_FALSE(GetDeviceExportaSucesos("/tmp/x.xml", true, {SUCESO_REG{}}, ld_));
  std::vector<FALTA_REG> faltas(1);
  EXPECT_FALSE(GetDeviceImportaFaltas("/tmp/x.xml", PETICION_REGISTROS{}, &faltas, ld_));
  EXPECT_TRUE(faltas.empty());
  EXPECT_EQ(GetDeviceExportaDatosTabulados("/tmp/x.xml", false, nullptr, nullptr, ld_), -1);
  EXPECT_EQ(GetDeviceImportaDatosTabulados("/tmp/x.xml", nullptr, nullptr, ld_), -1);
  EXPECT_FALSE(GetDeviceImportaAjustesXML("/tmp/x.xml", ld_));
  EXPECT_EQ(Cajas().size(), 6u);

  // A document that opens but whose writer fails is shown failed, then
  // closed all the same: no entry keeps a document past its export.
  static int g_cerrados;
  static std::size_t g_cajas_al_cerrar;
  static platform::RecordingUiHost* g_host;
  g_cerrados = 0;
  g_host = &host();
  DOCUMENTOS_XML d;
  d.CreaDocumentoXML = [](LOGICAL_DEVICE*, PAR_EQ*, const char*, int32_t, bool) { return 1; };
  d.DestruyeDocumentoXML = [](PAR_EQ*) {
    ++g_cerrados;
    g_cajas_al_cerrar = g_host->boxes().size();
  };
  d.ExportaHistoricosXML = [](PAR_EQ*, LOGICAL_DEVICE*, const std::vector<HISTORICO_REG>&) { return false; };
  d.ExportaFaltasXML = [](PAR_EQ*, LOGICAL_DEVICE*, const std::vector<FALTA_REG>&) { return true; };
  FijaDocumentosXML(d);
  EXPECT_FALSE(GetDeviceExportaHistoricos("/tmp/x.xml", false, {HISTORICO_REG{}}, ld_));
  EXPECT_EQ(g_cerrados, 1);
  EXPECT_EQ(g_cajas_al_cerrar, 1u);  // shown before it was closed
  EXPECT_TRUE(GetDeviceExportaFaltas("/tmp/x.xml", false, {FALTA_REG{}}, ld_));
  EXPECT_EQ(g_cerrados, 2);
  EXPECT_EQ(Cajas().size(), 1u);
}

// The tabulated-data commands hand the export dialog's choice on ("Todos"
// every row, "Selección" the selected ones), always into a new document
// whatever "Sobreescribir" said; the import reads a work copy.
std::vector<bool> g_todas;
std::vector<int32_t> g_modos;

TEST_F(Despacho, TabulatedDataCommandsPassTheChoiceOn) {
  sesion_.tipo = SES_PROCOME30;
  g_todas.clear();
  g_modos.clear();
  DOCUMENTOS_XML d;
  d.CreaDocumentoXML = [](LOGICAL_DEVICE*, PAR_EQ*, const char*, int32_t modo, bool) {
    g_modos.push_back(modo);
    return 1;
  };
  d.DestruyeDocumentoXML = [](PAR_EQ*) {};
  d.ExportaDatosTabuladosXML = [](PAR_EQ*, LOGICAL_DEVICE*, const TABLA_DT*, const std::vector<reg_y_selec>*,
                                  bool todas) {
    g_todas.push_back(todas);
    return int32_t{2};
  };
  d.ImportaDatosTabuladosXML = [](PAR_EQ*, LOGICAL_DEVICE*, TABLA_DT*, std::vector<reg_y_selec>*) {
    return int32_t{3};
  };
  FijaDocumentosXML(d);
  HEXPORT_REGS h;
  h.path = "/tmp/x.xml";
  h.cuales = R_TODOS;
  h.sobreescribir = 1;
  EXPECT_EQ(ExportaDatosTabulados(nullptr, nullptr, ld_, h), 2);
  h.cuales = R_SELECCION;
  h.sobreescribir = 0;
  EXPECT_EQ(ExportaDatosTabulados(nullptr, nullptr, ld_, h), 2);
  EXPECT_EQ(g_todas, (std::vector<bool>{true, false}));
  EXPECT_EQ(ImportaRegistrosDatosTabulados(nullptr, nullptr, ld_, "/tmp/x.xml"), 3);
  EXPECT_EQ(g_modos, (std::vector<int32_t>{XML_PLANTILLA, XML_PLANTILLA, XML_COPIA_TRABAJO}));
  EXPECT_EQ(host().cursor_depth(), 0);
}

// The simulated oscillography record is the sample pair of the folder,
// written there when missing, a COMTRADE 1999 record that a strict reader
// reads as meant; a folder that cannot take it is reported and nothing is
// read.
TEST_F(Despacho, SimulatedOscillographyRecordIsTheSamplePair) {
  sesion_.tipo = SES_SIMULACION;
  auto cfg = std::make_unique<prueba::ConfiguracionPrueba>();
  ASSERT_TRUE(cfg->cfg().PreparaDirectorios());
  FICHEROS_OSCILO f;
  EXPECT_EQ(GetDevicePideOscilo(INFO_OSC{}, "OSC", &f, nullptr, 0, 0, ld_), 0);
  EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "Texto por defecto de HDR de oscilo");
  EXPECT_EQ(std::string(f.cfg.begin(), f.cfg.begin() + 16), "EJ_KESTA,1,1999\r");
  EXPECT_TRUE(fs::exists(std::string(cfg->cfg().GetPathOsc()) + "EJ_KESTA1999.dat"));
  EXPECT_TRUE(Cajas().empty());
  std::string error;
  const auto r =
      prueba::comtrade::Lee(std::string(f.cfg.begin(), f.cfg.end()), std::string(f.dat.begin(), f.dat.end()), &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->revision, 1999);
  ASSERT_EQ(r->muestras.size(), 8u);
  // 1 kHz: sample k at (k - 1) ms; IA peaks at 20 A, VA at 1,270 V, and the
  // trip rises at the trigger, 4 ms in.
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(r->muestras[k].tiempo, static_cast<long>(k) * 1000) << k;
  EXPECT_DOUBLE_EQ(r->Valor(0, 1), 10.0);
  EXPECT_DOUBLE_EQ(r->Valor(0, 3), 20.0);
  EXPECT_DOUBLE_EQ(r->Valor(1, 3), 1270.0);
  EXPECT_EQ(r->digitales.at(0).id, "DISPARO");
  EXPECT_EQ(r->muestras[3].digitales, std::vector<int>{0});
  EXPECT_EQ(r->muestras[4].digitales, std::vector<int>{1});
  EXPECT_EQ(r->DisparoDesdePrimera(), 4000);
  EXPECT_LE(r->DisparoDesdePrimera(), r->UltimaDesdePrimera());

  fs::remove_all(cfg->cfg().GetPathOsc());
  FICHEROS_OSCILO g;
  EXPECT_EQ(GetDevicePideOscilo(INFO_OSC{}, "OSC", &g, nullptr, 0, 0, ld_), 1);
  EXPECT_TRUE(g.cfg.empty() && g.hdr.empty());
  const std::vector<std::string> cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("fp != NULL"), std::string::npos);

  // A sample file is read whole up to the size of a device's record file;
  // a larger one is refused, not taken in.
  fs::create_directories(cfg->cfg().GetPathOsc());
  ASSERT_TRUE(EscribeOsciloSimulado(cfg->cfg().GetPathOsc()));
  for (const std::size_t tam : {std::size_t{4194300}, std::size_t{4194301}}) {
    SCOPED_TRACE(tam);
    host().Clear();
    prueba::EscribeFichero(std::string(cfg->cfg().GetPathOsc()) + "EJ_KESTA1999.dat", std::string(tam, '7'));
    FICHEROS_OSCILO h;
    const bool cabe = tam == 4194300;
    EXPECT_EQ(GetDevicePideOscilo(INFO_OSC{}, "OSC", &h, nullptr, 0, 0, ld_), cabe ? 0 : 1);
    EXPECT_EQ(h.dat.size(), cabe ? tam : 0u);
    EXPECT_EQ(Cajas().size(), cabe ? 0u : 1u);
  }
}

// The simulated curve request: Cancel tells the user; a new identifier
// becomes an empty curve file of 2,078 bytes that starts with it; a file that
// cannot be created is reported and left unwritten, one its owner may not
// write is said to be read only.
TEST_F(Despacho, SimulatedCurveRequestMakesTheCurveOfTheTypedIdentifier) {
  sesion_.tipo = SES_SIMULACION;
  ld_->tipo_equipo = TIPO_HAZ;
  ld_->contempla_curvadeusuario = true;
  auto cfg = std::make_unique<prueba::ConfiguracionPrueba>();
  ASSERT_TRUE(cfg->cfg().PreparaDirectorios());

  EXPECT_TRUE(GetDevicePideCurva(ld_));
  EXPECT_EQ(Cajas(), std::vector<std::string>{"No se obtiene identificador de curva"});
  EXPECT_FALSE(ld_->hay_crv_actual);

  const std::string path = (dir() / "nueva").string();
  host().QueueTextAnswer("CRV_SIM");
  host().QueueSaveFileAnswer(path + ".txt");
  EXPECT_TRUE(GetDevicePideCurva(ld_));
  const std::string escrito = prueba::LeeFichero(path + ".crv");
  ASSERT_EQ(escrito.size(), 2078u);
  EXPECT_EQ(escrito.substr(0, 8), std::string("CRV_SIM\0", 8));
  EXPECT_TRUE(std::all_of(escrito.begin() + 8, escrito.end(), [](char c) { return c == 0; }));
  EXPECT_TRUE(ld_->hay_crv_actual && ld_->hay_crv_nuevo);
  EXPECT_EQ(std::string(ld_->curva_nueva.path), path + ".crv");
  EXPECT_STREQ(ld_->curva_actual.identificador, "CRV_SIM");
  EXPECT_TRUE(Cajas().empty());

  ld_->hay_crv_nuevo = false;
  host().QueueTextAnswer("CRV_OTRA");
  host().QueueSaveFileAnswer((dir() / "no_existe" / "otra.crv").string());
  EXPECT_TRUE(GetDevicePideCurva(ld_));
  EXPECT_FALSE(fs::exists(dir() / "no_existe" / "otra.crv"));
  EXPECT_FALSE(ld_->hay_crv_nuevo);
  const std::vector<std::string> cajas = Cajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("fp != NULL"), std::string::npos);

  // Over a file its owner may not write: left as it was, and the only box
  // says it may be read only.
  const std::string protegida = (dir() / "protegida.crv").string();
  prueba::EscribeFichero(protegida, "anterior");
  ASSERT_EQ(::chmod(protegida.c_str(), 0444), 0);
  host().Clear();
  host().QueueTextAnswer("CRV_TERCERA");
  host().QueueSaveFileAnswer(protegida);
  EXPECT_TRUE(GetDevicePideCurva(ld_));
  EXPECT_EQ(Cajas(), std::vector<std::string>{"No se puede escribir en el fichero " + protegida +
                                              "\n\t¿Es de solo lectura?"});
  EXPECT_EQ(prueba::LeeFichero(protegida), "anterior");
  EXPECT_EQ(prueba::LeeAtributos(protegida).modo, 0444u);
  EXPECT_FALSE(ld_->hay_crv_nuevo);
  TablaCurvasUsuario().Vacia();
}

// The simulated curve and the sample record pair are written over old files
// whole.
TEST_F(Despacho, SimulatedFilesReplaceTheOldOnesWhole) {
  sesion_.tipo = SES_SIMULACION;
  ld_->tipo_equipo = TIPO_HAZ;
  ld_->contempla_curvadeusuario = true;
  auto cfg = std::make_unique<prueba::ConfiguracionPrueba>();
  ASSERT_TRUE(cfg->cfg().PreparaDirectorios());
  const fs::path curva = dir() / "curva.crv";
  prueba::CompruebaSustitucionEntera(curva, [&] {
    host().QueueTextAnswer("CRV_SIM");
    host().QueueSaveFileAnswer(curva.string());
    GetDevicePideCurva(ld_);
  });
  TablaCurvasUsuario().Vacia();
  const std::string oscilos = cfg->cfg().GetPathOsc();
  fs::create_directories(oscilos);
  for (const char* nombre : {kCfgOsciloSimulado, kDatOsciloSimulado}) {
    SCOPED_TRACE(nombre);
    prueba::CompruebaSustitucionEntera(oscilos + nombre, [&] { EscribeOsciloSimulado(oscilos.c_str()); });
  }
}

// The questions about the device model get the same answers from a live and
// an emulated session of the same profile; a kind that does not exist gets
// the empty answer and one report for each.
TEST_F(Despacho, ModelQuestionsAnswerAlikeForLiveAndEmulatedDevices) {
  const std::string perfil =
      prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  equipo_.p_list_BP = ObtenHandlePProc(perfil.c_str());
  ASSERT_NE(equipo_.p_list_BP, nullptr);
  auto texto = [](bool r, const char* t) { return std::string(r ? "1 " : "0 ") + t; };
  const std::vector<std::pair<const char*, std::function<std::string(SESION_INT*)>>> preguntas = {
      {"RaizAjustes", [&](SESION_INT* s) { char t[96] = "-"; return texto(GetDeviceRaizAjustes(t, sizeof t, "001.X", s), t); }},
      {"RaizEstado", [&](SESION_INT* s) { char t[96] = "-"; return texto(GetDeviceRaizEstado(t, sizeof t, "001.X", s), t); }},
      {"RaizAcciones", [&](SESION_INT* s) { char t[96] = "-"; return texto(GetDeviceRaizAcciones(t, sizeof t, "001.X", s), t); }},
      {"NumTablas", [&](SESION_INT* s) { return std::to_string(GetDeviceNumTablas("001.X", s)); }},
      {"NumLDs", [&](SESION_INT* s) { return std::to_string(GetDeviceNumLDs(s)); }},
      {"IdentCabecera", [&](SESION_INT* s) { char t[128] = "-"; GetDeviceIdentCabecera(t, sizeof t, "001.X", s); return std::string(t); }},
      {"ConFaltas", [&](SESION_INT* s) { bool c = false; char t[64] = "-"; GetDeviceConFaltas(&c, t, sizeof t, "001.X", s); return texto(c, t); }},
      {"IedResetWaitMs", [&](SESION_INT* s) { return std::to_string(GetDeviceIedResetWaitMs("001.X", s)); }},
      {"NumHijosRaiz", [&](SESION_INT* s) {
         char raiz[96] = "";
         GetDeviceRaizAjustes(raiz, sizeof raiz, "001.X", s);
         return std::to_string(GetDeviceNumHijosGrupoAjustes(raiz, "001.X", s));
       }},
  };
  std::vector<std::string> vivo;
  sesion_.tipo = SES_PROCOME30;
  for (const auto& [nombre, pide] : preguntas) vivo.push_back(pide(&sesion_));
  sesion_.tipo = SES_EMULACION;
  for (std::size_t i = 0; i < preguntas.size(); ++i) {
    SCOPED_TRACE(preguntas[i].first);
    EXPECT_EQ(preguntas[i].second(&sesion_), vivo[i]);
  }
  EXPECT_TRUE(Cajas().empty());
  EXPECT_EQ(vivo[3], "4");  // not the empty answer: the profile was asked

  sesion_.tipo = static_cast<TIPO_SESION>(3);
  for (const auto& [nombre, pide] : preguntas) {
    SCOPED_TRACE(nombre);
    pide(&sesion_);
    // The children question asks twice: the root, then its children.
    EXPECT_EQ(Cajas().size(), std::string(nombre) == "NumHijosRaiz" ? 2u : 1u);
  }
  LiberaHandlePProc(static_cast<LISTA_BLOQUES_PRC*>(equipo_.p_list_BP));
  equipo_.p_list_BP = nullptr;
}

}  // namespace
