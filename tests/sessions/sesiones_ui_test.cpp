// The user interface's sessions over the session manager as the program
// starts it: the start-up scans and the session list, emulated device
// entries for every sample profile, the announcements to the main window and
// the order of a session's removal, the walks over the devices of all open
// sessions and the session of a serial port.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "model/construye_ld.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "platform/message_bus.h"
#include "profiles/gestor_procome.h"
#include "profiles/handles_perfil.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/perfil_procome.h"
#include "protocol/ProtocoloP30.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "sessions/preguntas_dispositivo.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

const fs::path kDatos = SETARA_DIR_DATOS;
const fs::path kConfigs = kDatos / "configs";

// The main window: every message it receives, with what it could read of the
// session at that moment.
class VentanaSesiones : public platform::Window {
 public:
  struct Recibido {
    unsigned id;
    SESION_EXT* p_ses;
    int32_t num_sesiones;    // in the session manager's list
    bool ses_int_en_lista;   // the session's manager record still listed
    std::vector<std::string> claves;  // of the session's device models
  };
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    auto* p_ses = reinterpret_cast<SESION_EXT*>(w);
    Recibido r{id, p_ses, NumeroSesiones(), false, {}};
    if (p_ses != nullptr) {
      const LISTA_SESIONES* lista = ListaSesiones();
      r.ses_int_en_lista = p_ses->p_ses_int != nullptr && lista != nullptr &&
                           std::find(lista->begin(), lista->end(), p_ses->p_ses_int) != lista->end();
      for (const LOGICAL_DEVICE* ld : *p_ses->p_lds) r.claves.emplace_back(ld->clave_LD);
    }
    recibidos.push_back(r);
    return respuesta;
  }
  std::vector<Recibido> recibidos;
  platform::LResult respuesta = 0;
};

// The reasons CloseSes was called with, the real one called after.
std::vector<int32_t>& Motivos() {
  static std::vector<int32_t> m;
  return m;
}
void CloseSesAnotado(SESION_INT* ses, int32_t motivo) {
  Motivos().push_back(motivo);
  CloseSes(ses, motivo);
}

class SesionesUI : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    prueba::CopiaMuestrasAUsuario(cfg_->cfg());
    InicGestorInterno();
    Motivos().clear();
  }

  void TearDown() override {
    prueba::LimpiaGestorSesiones();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  static int32_t Indice(const char* nombre) { return prueba::IndiceModelo(nombre); }
  // An emulation of the models at the addresses.
  static SESION_INT* Emula(const std::vector<std::pair<int, const char*>>& equipos) {
    int32_t indices[kNumDireccionesSimuladas];
    std::fill(std::begin(indices), std::end(indices), -1);
    for (const auto& [dir, nombre] : equipos) indices[dir] = Indice(nombre);
    return CreaSesionSimulada(indices, SES_EMULACION);
  }
  // The user interface's session with a device model per entry, each given
  // to its entry's protocol object as the device build does.
  static SESION_EXT* SesionConModelos(SESION_INT* ses, int32_t estado = COMMS_EMULA) {
    SESION_EXT* p_ses = NuevaSesionExt(ses);
    for (PAR_EQ* e : *ses->p_equipos) {
      LOGICAL_DEVICE* ld = CreaLD();
      std::snprintf(ld->clave_LD, sizeof ld->clave_LD, "%.31s", e->nombre);
      ld->status_comms = estado;
      ld->p_ses = p_ses;
      p_ses->p_lds->push_back(ld);
      GetDeviceAsignaLD(ld, e->nombre, ses);
    }
    return p_ses;
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

// What the pruning by card positions left of positions 1 and 2 of a XUM
// device: whether position 1's logic settings group is there, and which
// status elements of each position's group are discarded.
std::string PosicionesPodadas(LOGICAL_DEVICE* ld) {
  int32_t tipo = -1;
  std::string t = "EDSSDSLEDS01:";
  t += BuscaElemAgrAju("AJS\\POSICS\\POSIC01\\EDSSDSLEDS", ld->p_grp_ajs, &tipo) != nullptr ? "si" : "no";
  for (int pos : {1, 2}) {
    char acro[32];
    std::snprintf(acro, sizeof acro, "EST\\POSIC%02d", pos);
    tipo = -1;
    auto* g = static_cast<GRUPO_ESTADO*>(BuscaElemAgrEst(acro, ld->p_grp_est, &tipo));
    t += std::string(" EST") + (pos == 1 ? "01:" : "02:");
    if (g == nullptr) {
      t += "ausente";
      continue;
    }
    if (g->descartado) {
      t += "descartado";
      continue;
    }
    // The discarded inputs and outputs by their number: the three digits
    // after "Fisica" in their acronyms.
    std::vector<int> fuera;
    for (int32_t i = 0; i < g->num_elems_agr_est; ++i) {
      const auto* e = static_cast<const NODO_ESTADO*>(g->hijos[i].p);
      const char* n = std::strstr(e->acro_est, "Fisica");
      if (e->descartado && n != nullptr) fuera.push_back(std::atoi(n + 6));
    }
    std::sort(fuera.begin(), fuera.end());
    fuera.erase(std::unique(fuera.begin(), fuera.end()), fuera.end());
    if (fuera.empty()) {
      t += "entero";
    } else {
      t += std::to_string(fuera.front()) + "-" + std::to_string(fuera.back());
      if (static_cast<int>(fuera.size()) != fuera.back() - fuera.front() + 1) t += "!";
    }
  }
  return t;
}

TEST_F(SesionesUI, StartUpCreatesTheListAndScansBetweenItsMarksAndShutDownReleasesThem) {
  const std::string traza = (dir() / "traza.txt").string();
  ActivaTraza(true, traza.c_str());
  InicializaGestorExterno();
  ActivaTraza(false, "");
  ASSERT_NE(ListaSesiones(), nullptr);
  EXPECT_EQ(NumeroSesiones(), 0);
  EXPECT_EQ(TablaPerfiles().Numero(), 9);
  EXPECT_STREQ(TablaPerfiles().ObtenNombre("RQX41000******03"), "RQMA4100");
  EXPECT_EQ(TablaConfiguraciones().Numero(), 9);

  // Each scan between two marks, in order.
  const std::string texto = prueba::LeeFichero(traza);
  std::size_t pos = 0;
  for (const char* paso : {"-6-7-1", "-6-7-2", "+InicPerfilesProcome()", "-6-7-3", "+InicConfiguracionesProcome()",
                           "-6-7-4", "+InicCPTsProcome", "-6-7-5", "-6-7-6"}) {
    const std::size_t hallado = texto.find(paso, pos);
    ASSERT_NE(hallado, std::string::npos) << paso << " after " << pos;
    pos = hallado;
  }

  // A second start keeps the list it has.
  LISTA_SESIONES* lista = ListaSesiones();
  CreaListaSesiones();
  EXPECT_EQ(ListaSesiones(), lista);

  LiberaSesionesInternas();
  EXPECT_EQ(ListaSesiones(), nullptr);
  EXPECT_EQ(DameNumSesiones(), 0);
  EXPECT_EQ(TablaConfiguraciones().Numero(), 0);
}

TEST(CopiasAsteriscos, LeaveOutOrTurnStarsFromAPosition) {
  struct Caso {
    const char* texto;
    std::size_t pos;
    const char* sin;
    const char* con_x;
  };
  for (const Caso& c : {Caso{"AB*C*", 0, "ABC", "ABxCx"}, Caso{"AB*C*", 2, "C", "xCx"}, Caso{"***", 0, "", "xxx"},
                        Caso{"AB*C*", 4, "", "x"}, Caso{"AB*C*", 5, "", ""}, Caso{"AB", 9, "", ""},
                        Caso{"", 0, "", ""}}) {
    EXPECT_EQ(CopiaSinAsteriscos(c.texto, c.pos), c.sin) << c.texto << " " << c.pos;
    EXPECT_EQ(CopiaAsteriscosAX(c.texto, c.pos), c.con_x) << c.texto << " " << c.pos;
  }
}

// Every sample profile, alone and with its sample configuration, opens as an
// emulated device with no line: its profile handle, its key, the
// configuration's path and a protocol object that read both; closing the
// session frees it all.
TEST_F(SesionesUI, EverySampleProfileOpensAsAnEmulatedDeviceAloneAndWithItsConfiguration) {
  InicializaGestorExterno();
  ASSERT_EQ(TablaPerfiles().Numero(), 9);
  for (const bool con_configuracion : {false, true}) {
    for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) {
      const CClaveCadena::Entrada perfil = TablaPerfiles().ObtenEntrada(i);
      const std::string ident = perfil.clave;
      const std::string nombre = perfil.nombre;
      const std::string cfp = (kConfigs / ("CFG_" + nombre + ".cfp")).string();
      SCOPED_TRACE(nombre + (con_configuracion ? " with its configuration" : " alone"));
      std::vector<ELECCION_CONFIGURACION> elecciones;
      FijaEleccionConfiguracion([&](const ELECCION_CONFIGURACION& e, std::string* path) {
        elecciones.push_back(e);
        *path = cfp;
        return con_configuracion;
      });

      SESION_INT* ses = Emula({{7, nombre.c_str()}});
      ASSERT_NE(ses, nullptr);
      EXPECT_EQ(ses->tipo, SES_EMULACION);
      EXPECT_STREQ(ses->nombre, "Emulación");
      EXPECT_STREQ(ses->descripcion, "Emulación");
      EXPECT_EQ(NumeroSesiones(), 1);
      EXPECT_EQ(CuentaSesionesEmulacion(), 1);
      EXPECT_FALSE(ExisteSesionNoEmulada());
      ASSERT_EQ(ses->p_equipos->size(), 1u);
      const PAR_EQ& e = *ses->p_equipos->front();
      EXPECT_EQ(e.dir, 7);
      EXPECT_EQ(std::string(e.nombre), "007." + ident);
      EXPECT_EQ(std::string(e.nombre_largo), "007." + ident);
      EXPECT_EQ(std::string(e.identificador), ident);
      EXPECT_EQ(std::string(e.path_prp), perfil.cadena);
      EXPECT_NE(e.p_list_BP, nullptr);
      EXPECT_EQ(e.hay_cfp, con_configuracion);
      EXPECT_EQ(std::string(e.path_cfp), con_configuracion ? cfp : "");
      ASSERT_NE(e.p_protocolo, nullptr);
      EXPECT_TRUE(e.p_protocolo->conexion_abierta());
      EXPECT_TRUE(e.p_protocolo->perfil_cargado());
      EXPECT_EQ(e.p_protocolo->texto_config().empty(), !con_configuracion);

      // The choice hears of the device: name, kind and the profile's texts.
      ASSERT_EQ(elecciones.size(), 1u);
      EXPECT_EQ(elecciones[0].nombre, "007." + ident);
      EXPECT_TRUE(elecciones[0].ofrece_fendral);
      EXPECT_EQ(elecciones[0].tipo, SES_EMULACION);
      EXPECT_EQ(elecciones[0].nombre_sin_asteriscos, nombre);
      EXPECT_EQ(elecciones[0].nombre_asteriscos_x, nombre);
      EXPECT_EQ(elecciones[0].identificador, ident);

      CloseSes(ses, COMMS_EMULA);
      EXPECT_EQ(NumeroSesiones(), 0);
      EXPECT_TRUE(ListaGHP().empty());
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(SesionesUI, AChosenCompactConfigurationBecomesTheCfpBesideIt) {
  InicializaGestorExterno();
  prueba::Compacto c;
  c.zip = prueba::Zip("temp_1.dat", prueba::LeeFichero(kConfigs / "CFG_PDVF1000.cfp"));
  const fs::path cpt = dir() / "elegida.CPT";
  prueba::EscribeFichero(cpt, c.Bytes());
  FijaEleccionConfiguracion([&](const ELECCION_CONFIGURACION&, std::string* path) {
    *path = cpt.string();
    return true;
  });
  SESION_INT* ses = Emula({{1, "PDVF1000"}});
  ASSERT_NE(ses, nullptr);
  const fs::path cfp = dir() / "elegida.cfp";
  EXPECT_EQ(std::string(ses->p_equipos->front()->path_cfp), cfp.string());
  EXPECT_EQ(prueba::LeeFichero(cfp), prueba::LeeFichero(kConfigs / "CFG_PDVF1000.cfp"));
  EXPECT_FALSE(ses->p_equipos->front()->p_protocolo->texto_config().empty());
  CloseSes(ses, COMMS_EMULA);
}

TEST_F(SesionesUI, AddressesThatCannotOpenAreLeftOutAndNoneOpenedGivesNoSession) {
  InicializaGestorExterno();
  // An index past the identifier list is reported, and the others open.
  int32_t indices[kNumDireccionesSimuladas];
  std::fill(std::begin(indices), std::end(indices), -1);
  indices[2] = TablaPerfiles().Numero();
  indices[3] = Indice("LPDF7200");
  SESION_INT* ses = CreaSesionSimulada(indices, SES_EMULACION);
  ASSERT_NE(ses, nullptr);
  ASSERT_EQ(ses->p_equipos->size(), 1u);
  EXPECT_EQ(ses->p_equipos->front()->dir, 3);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("val_dir < num_idents"), std::string::npos) << TextosCajas()[0];
  host().Clear();

  // A simulation is described as one.
  indices[2] = -1;
  SESION_INT* simulada = CreaSesionSimulada(indices, SES_SIMULACION);
  ASSERT_NE(simulada, nullptr);
  EXPECT_STREQ(simulada->descripcion, "Simulación\nSIMULA");
  EXPECT_EQ(CuentaSesionesEmulacion(), 1);
  EXPECT_TRUE(ExisteSesionNoEmulada());

  std::fill(std::begin(indices), std::end(indices), -1);
  EXPECT_EQ(CreaSesionSimulada(indices, SES_EMULACION), nullptr);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se ha podido abrir ninguna sesión"});
  EXPECT_EQ(NumeroSesiones(), 2);
}

TEST_F(SesionesUI, CreatedSessionReachesTheRegisteredWindowBeforeCreaSesionReturns) {
  InicializaGestorExterno();
  VentanaSesiones ventana;
  ventana.respuesta = 77;
  RegistraVentanaNotificaciones(ventana.Create());
  // Registering no window keeps the one registered.
  RegistraVentanaNotificaciones(platform::kNoWindow);
  EXPECT_EQ(VentanaNotificaciones(), ventana.handle());

  SESION_INT* ses = Emula({{1, "LPDF7200"}, {2, "RQMA4100"}});
  ASSERT_NE(ses, nullptr);
  EXPECT_EQ(CreaSesion(ses, "***", 0), 77);
  ASSERT_EQ(ventana.recibidos.size(), 1u);
  const VentanaSesiones::Recibido& r = ventana.recibidos[0];
  EXPECT_EQ(r.id, WM_SESION_CREADA);
  ASSERT_NE(r.p_ses, nullptr);
  EXPECT_EQ(r.p_ses->p_ses_int, ses);
  EXPECT_STREQ(r.p_ses->nombre_creacion, "***");
  EXPECT_TRUE(r.ses_int_en_lista);

  // Its devices were built before the window heard of it; the emulated XUM
  // device keeps every card position.
  EXPECT_EQ(r.claves, (std::vector<std::string>{"001.LPDF7200********", "002.RQX41000******03"}));
  ASSERT_EQ(r.p_ses->p_lds->size(), 2u);
  EXPECT_EQ(PosicionesPodadas((*r.p_ses->p_lds)[1]), "EDSSDSLEDS01:si EST01:entero EST02:entero");
  host().Clear();

  // Removing an emulation closes it with its first device's state.
  GESTOR_SESIONES g = GestorSesiones();
  g.CloseSes = CloseSesAnotado;
  FijaGestorSesiones(g);
  EliminaSesion(r.p_ses);
  EXPECT_EQ(Motivos(), std::vector<int32_t>{COMMS_EMULA});
  EXPECT_EQ(NumeroSesiones(), 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(ventana.recibidos.size(), 2u);
  EXPECT_EQ(ventana.recibidos[1].id, WM_SESION_ELIMINADA);

  // A session without devices: its removal is reported and still closes
  // the session, as for a reason that closes the line.
  SESION_INT* otra = Emula({{1, "PDVF1000"}});
  ASSERT_NE(otra, nullptr);
  EliminaSesion(NuevaSesionExt(otra));
  EXPECT_EQ(Motivos(), (std::vector<int32_t>{COMMS_EMULA, 0}));
  EXPECT_EQ(NumeroSesiones(), 0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_ses->p_lds->size()>0"), std::string::npos) << TextosCajas()[0];
  ventana.Destroy();
}

TEST_F(SesionesUI, RemovalClosesWithTheFirstDeviceStateAndAnnouncesBeforeAnyModelIsFreed) {
  InicializaGestorExterno();
  VentanaSesiones ventana;
  RegistraVentanaNotificaciones(ventana.Create());
  GESTOR_SESIONES g = GestorSesiones();
  g.CloseSes = CloseSesAnotado;
  FijaGestorSesiones(g);

  SESION_INT* ses = Emula({{1, "LPDF7200"}, {2, "RQMA4100"}});
  ASSERT_NE(ses, nullptr);
  SESION_EXT* p_ses = SesionConModelos(ses);
  EliminaSesion(p_ses);

  EXPECT_EQ(Motivos(), std::vector<int32_t>{COMMS_EMULA});
  ASSERT_EQ(ventana.recibidos.size(), 1u);
  const VentanaSesiones::Recibido& r = ventana.recibidos[0];
  EXPECT_EQ(r.id, WM_SESION_ELIMINADA);
  EXPECT_EQ(r.p_ses, p_ses);
  // The manager's record is gone; every device model is still there.
  EXPECT_EQ(r.num_sesiones, 0);
  EXPECT_FALSE(r.ses_int_en_lista);
  EXPECT_EQ(r.claves, (std::vector<std::string>{"001.LPDF7200********", "002.RQX41000******03"}));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ventana.Destroy();
}

TEST_F(SesionesUI, WalksGiveTheDeviceModelsInSessionAndDeviceOrder) {
  InicializaGestorExterno();
  SESION_INT* a = Emula({{5, "PDVF1000"}, {3, "LPDF7200"}});
  SESION_INT* b = Emula({{1, "WUD21000"}});
  SESION_EXT* ext_a = SesionConModelos(a);
  SESION_EXT* ext_b = SesionConModelos(b);
  (*ext_a->p_lds)[1]->tipo_equipo = TIPO_HAZ;
  (*ext_b->p_lds)[0]->tipo_equipo = TIPO_HAZ;

  std::vector<LOGICAL_DEVICE*> todos;
  RecorreLDsSesiones(&todos, CualquierLD);
  EXPECT_EQ(todos, (std::vector<LOGICAL_DEVICE*>{(*ext_a->p_lds)[0], (*ext_a->p_lds)[1], (*ext_b->p_lds)[0]}));
  EXPECT_STREQ(todos[0]->clave_LD, "003.LPDF7200********");  // devices in address order

  std::vector<LOGICAL_DEVICE*> haz{nullptr};  // the walk appends
  RecorreLDsSesiones(&haz, [](LOGICAL_DEVICE* ld) { return ld->tipo_equipo == TIPO_HAZ; });
  EXPECT_EQ(haz, (std::vector<LOGICAL_DEVICE*>{nullptr, (*ext_a->p_lds)[1], (*ext_b->p_lds)[0]}));

  EliminaSesion(ext_a);
  EliminaSesion(ext_b);
  todos.clear();
  RecorreLDsSesiones(&todos, CualquierLD);
  EXPECT_TRUE(todos.empty());
}

// A live session record on a line, with one device entry whose protocol
// object holds a device model.
struct SesionViva {
  SESION_INT* ses = new SESION_INT();
  SESION_EXT* ext = nullptr;
  SesionViva(uint32_t canal, const char* puerto) {
    ses->tipo = SES_PROCOME30;
    ses->datos_com.tipo_de_Comunicacion = canal;
    std::snprintf(ses->datos_com.nombre_puerto, sizeof ses->datos_com.nombre_puerto, "%s", puerto);
    auto* e = new PAR_EQ{};
    std::snprintf(e->nombre, sizeof e->nombre, "%s", "001.X");
    e->p_protocolo = new CProtocoloP30();
    ses->p_equipos = new LISTA_PAR_EQ{e};
    ListaSesiones()->push_back(ses);
  }
};

TEST_F(SesionesUI, TheSessionOfASerialPortIsThatOfALiveSerialSessionOnly) {
  InicializaGestorExterno();
  EXPECT_EQ(ObtenSesionDePuerto(3), nullptr);  // no session at all
  SesionViva lan(COM_LAN, "COM3");
  lan.ext = SesionConModelos(lan.ses, COMMS_BIEN);
  SESION_INT* emulada = Emula({{3, "PDVF1000"}});
  SesionConModelos(emulada);  // freed with the session's close below
  SesionViva serie(COM_RS232, "COM4");
  serie.ext = SesionConModelos(serie.ses, COMMS_BIEN);
  SesionViva modem(COM_MODEM, "COM5");
  modem.ext = SesionConModelos(modem.ses, COMMS_BIEN);

  struct Caso {
    int puerto;
    SESION_EXT* esperada;
  };
  for (const Caso& c : {Caso{3, nullptr}, Caso{4, serie.ext}, Caso{5, nullptr}, Caso{14, nullptr}, Caso{0, nullptr}}) {
    EXPECT_EQ(ObtenSesionDePuerto(c.puerto), c.esperada) << "COM" << c.puerto;
  }
  EXPECT_EQ(DameNumSesiones(), 4);
  EXPECT_EQ(CuentaSesionesEmulacion(), 1);
  EXPECT_TRUE(ExisteSesionNoEmulada());

  // A live session whose port has gone closes without touching the line.
  GESTOR_SESIONES g = GestorSesiones();
  g.CloseSes = CloseSesAnotado;
  FijaGestorSesiones(g);
  serie.ext->p_lds->front()->status_comms = COMMS_CONGELADA;
  EliminaSesion(serie.ext);
  EliminaSesion(lan.ext);
  EliminaSesion(modem.ext);
  EXPECT_EQ(Motivos(), (std::vector<int32_t>{COMMS_CONGELADA, COMMS_BIEN, COMMS_BIEN}));
  EXPECT_EQ(DameNumSesiones(), 1);
  EXPECT_FALSE(ExisteSesionNoEmulada());
  // The emulation's models go with the records they were built for.
  std::vector<LOGICAL_DEVICE*> restantes;
  RecorreLDsSesiones(&restantes, CualquierLD);
  ASSERT_EQ(restantes.size(), 1u);
  EliminaSesion(restantes[0]->p_ses);
  EXPECT_EQ(DameNumSesiones(), 0);
}

TEST_F(SesionesUI, TheUserIsToldOnlyWhenNoSessionIsOpen) {
  InicializaGestorExterno();
  AvisaSiNoHaySesiones();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Procedimiento por implementar"});
  host().Clear();
  SESION_INT* ses = Emula({{1, "AKVE3000"}});
  ASSERT_NE(ses, nullptr);
  AvisaSiNoHaySesiones();
  EXPECT_TRUE(TextosCajas().empty());
  CloseSes(ses, COMMS_EMULA);
}

TEST_F(SesionesUI, TheDeviceModelGoesToItsEntryInEveryKindOfSession) {
  InicializaGestorExterno();
  SESION_INT* ses = Emula({{1, "PDVF1000"}});
  ASSERT_NE(ses, nullptr);
  std::unique_ptr<LOGICAL_DEVICE, void (*)(LOGICAL_DEVICE*)> ld(CreaLD(), LiberaLD);
  GetDeviceAsignaLD(ld.get(), "001.PDVF1000********", ses);
  EXPECT_EQ(ses->p_equipos->front()->p_protocolo->LD(), ld.get());
  EXPECT_TRUE(TextosCajas().empty());

  // A key the session lacks goes on as no entry; a kind of no session is
  // refused. Both are reported and give nothing.
  GetDeviceAsignaLD(nullptr, "002.PDVF1000********", ses);
  ses->tipo = static_cast<TIPO_SESION>(3);
  GetDeviceAsignaLD(nullptr, "001.PDVF1000********", ses);
  ses->tipo = SES_EMULACION;
  EXPECT_EQ(ses->p_equipos->front()->p_protocolo->LD(), ld.get());
  ASSERT_EQ(TextosCajas().size(), 2u);
  for (const std::string& t : TextosCajas()) EXPECT_NE(t.find("FALSE"), std::string::npos) << t;
  CloseSes(ses, COMMS_EMULA);
}

// The open descriptors of the process.
int Descriptores() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

// A live line to the test relay playing the full line protection and the
// XUM model with "QX" in its identifier: both open in address order, the
// XUM one with the boards its card positions carry; removing the session
// closes the line.
TEST_F(SesionesUI, ALiveSessionOfBothModelsOpensAndItsRemovalClosesTheLine) {
  InicializaGestorExterno();
  ReiniciaEstadoEnlace();
  prueba::RelojSinPausas reloj;
  FijaRelojComms(&reloj);
  prueba::ReleProceso rele(prueba::ReleProceso::Linea::TcpPrefijo, "1,2");
  ASSERT_TRUE(rele.Listo());
  ASSERT_TRUE(rele.Orden("equipo 1 " + (kDatos / "rele/sesion_LPDF7200.txt").string()));
  ASSERT_TRUE(rele.Orden("equipo 2 " + (kDatos / "rele/sesion_RQMA4100.txt").string()));
  const int descriptores = Descriptores();

  auto* ses = new SESION_INT();
  ses->tipo = SES_PROCOME30;
  prueba::LineaTcpRele(&ses->datos_com, rele, 300);
  ses->datos_com.t_mensaje = 200;
  ses->datos_com.t_primer_caracter = 300;
  ses->datos_com.n_reintentos = 2;
  uint8_t mascara[32] = {};
  mascara[0] = 0x06;
  ses->p_equipos = OpenSesProc(256, mascara, ses);
  ASSERT_NE(ses->p_equipos, nullptr) << testing::PrintToString(TextosCajas());
  ListaSesiones()->push_back(ses);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  ASSERT_EQ(ses->p_equipos->size(), 2u);
  const PAR_EQ& lpdf = *(*ses->p_equipos)[0];
  const PAR_EQ& xum = *(*ses->p_equipos)[1];
  EXPECT_STREQ(lpdf.nombre, "001.LPDF7200********");
  EXPECT_STREQ(xum.nombre, "002.RQX41000******03");
  EXPECT_STREQ(xum.ident_config, "CFG_RQMA4100_1.00_21");
  EXPECT_TRUE(xum.hay_cfp);
  struct Posicion {
    char E_S_L;
    int32_t num_tarjetas;
  };
  const Posicion esperadas[] = {{0, 0}, {'I', 1}, {'V', 2}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(xum.pos_inf_matricula[i].E_S_L, esperadas[i].E_S_L) << i;
    EXPECT_EQ(xum.pos_inf_matricula[i].num_tarjetas, esperadas[i].num_tarjetas) << i;
  }
  EXPECT_EQ(lpdf.pos_inf_matricula[1].E_S_L, 0);  // not a QX model

  VentanaSesiones ventana;
  RegistraVentanaNotificaciones(ventana.Create());
  CreaSesion(ses, ses->nombre, 0);
  ASSERT_EQ(ventana.recibidos.size(), 1u);
  SESION_EXT* p_ses = ventana.recibidos[0].p_ses;
  ASSERT_NE(p_ses, nullptr);
  // Both devices built in address order, communicating, each given to its
  // entry's protocol object.
  ASSERT_EQ(p_ses->p_lds->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_STREQ((*p_ses->p_lds)[i]->clave_LD, (*ses->p_equipos)[i]->nombre);
    EXPECT_EQ((*p_ses->p_lds)[i]->status_comms, COMMS_BIEN);
  }
  // The XUM device without the boards its card positions lack: position 1
  // is absent, position 2 has one board of two.
  EXPECT_EQ(PosicionesPodadas((*p_ses->p_lds)[1]), "EDSSDSLEDS01:no EST01:descartado EST02:8-15");
  std::vector<LOGICAL_DEVICE*> lds;
  RecorreLDsSesiones(&lds, CualquierLD);
  EXPECT_EQ(lds, *p_ses->p_lds);
  EXPECT_GT(Descriptores(), descriptores);

  EliminaSesion(p_ses);
  EXPECT_EQ(NumeroSesiones(), 0);
  EXPECT_EQ(Descriptores(), descriptores);
  ventana.Destroy();
  FijaRelojComms(nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
