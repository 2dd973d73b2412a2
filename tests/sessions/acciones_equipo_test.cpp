// Actions of a device: the boxes a refused action's answer word gives, the
// local refusal of a logic command without an option, and, against the test
// relay, a done action (with its echoes read back), a refusal that leaves
// the device as it was, a silent device that is marked failed, a KVE's
// pauses and the remote oscillography orders.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comms/instalacion_sbs.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/recursos.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "profiles/textos_error_p30.h"
#include "sessions/acciones_equipo.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/lista_sesiones.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/sessions/gestor_en_vivo_prueba.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "platform/ui_loop.h"
#include "tests/support/linea_estado_cursores.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;
using prueba::ReleProceso;
using Textos = std::vector<std::string>;

namespace {

const std::string kDatos = SETARA_DIR_DATOS;
const std::string kNoSe = "No se ejecuta la acción\n";

class RechazoAccion : public prueba::PruebaConEntorno {};

TEST_F(RechazoAccion, AnswerWordIsToldByItsCinThenByItsCot) {
  struct Caso {
    uint8_t cin;
    uint8_t cot;
    Textos cajas;
  };
  const Caso casos[] = {
      {37, 152, {kNoSe + "Acción no permitida", kNoSe + "Acción no permitidaAcceso denegado"}},
      {10, 0, {kNoSe + "No se interpreta la acción"}},
      {20, 0, {kNoSe + "No se dispone del elemento"}},
      {30, 0, {kNoSe + "Elemento en situación pedida"}},
      {40, 0, {kNoSe + "La lógica no permite el mando"}},
      {53, 0, {kNoSe + "Acceso denegado"}},
      {100, 0, {kNoSe + "Error sin determinar"}},
      // A CIN without its own words names its number.
      {99, 0, {"No se ejecuta la acción deseada:res=99"}},
      {0, 136, {kNoSe + "Sincronización no aceptada"}},
      {0, 152, {kNoSe + "Acceso denegado"}},
      {0, 7, {"No se ejecuta la acción deseada:res=7"}},
      {99, 200, {"No se ejecuta la acción deseada:res=99", "No se ejecuta la acción deseada:res=200"}},
  };
  for (const Caso& c : casos) {
    host().Clear();
    EXPECT_FALSE(MuestraRechazoAccion(RES_ACCION{static_cast<uint16_t>(c.cot << 8 | c.cin)}));
    EXPECT_EQ(TextosCajas(), c.cajas) << int{c.cin} << "/" << int{c.cot};
  }
}

// A logic command of two options whose command record has echo elements.
struct MandoPrueba {
  MandoPrueba() {
    ld = CreaLD();
    ld->n_rec_mandos = 1;
    ld->p_rec_mandos = NuevoRegistro<REC_MANDO>();
    std::strcpy(ld->p_rec_mandos->acro, "INT1");
    // State 0 while the echo bit is set, state 1 otherwise; opening is
    // offered in state 1, closing in state 0.
    estados[0].mascara = 1;
    estados[0].valor = 1;
    opciones[0].mascara = 0x2;
    opciones[1].mascara = 0x1;
    std::strcpy(opciones[0].acro, "INT1_ABRE");
    std::strcpy(opciones[1].acro, "INT1_CIERRA");
    std::strcpy(m.acro, "INT1");
    m.num_mandos = 2;
    m.p_mandos = opciones;
    acc.tipo_acc = A_MANDO_LOGICO;
    acc.p_LD = ld;
    acc.inf_adic.p_adic_AMandoLogico = &m;
  }
  ~MandoPrueba() {
    ld->p_rec_mandos->estados_mando = nullptr;
    LiberaLD(ld);
  }
  LOGICAL_DEVICE* ld;
  ESTADO_MANDO estados[2]{};
  MANDO_ACCION opciones[2]{};
  ADIC_AMANDOLOGICO m{};
  NODO_ACCION acc{};
};

TEST_F(RechazoAccion, LogicCommandWithoutAnOptionIsRefusedBeforeAnythingIsSent) {
  for (int32_t indice : {INDICE_VACANTE, INDICE_NINGUNO}) {
    MandoPrueba p;
    p.m.valor = indice;
    host().Clear();
    // No session: anything past the local refusal would show the
    // reachability text instead.
    EXPECT_FALSE(EjecutaAccion(&p.acc, p.ld, nullptr));
    EXPECT_EQ(TextosCajas(), Textos{"No se puede ejecutar la acción"}) << indice;
  }
}

TEST_F(RechazoAccion, OptionsFollowTheEchoOnlyWhenTheRecordNamesEchoElements) {
  MandoPrueba p;
  REC_MANDO* rec = p.ld->p_rec_mandos;
  rec->num_estados = 2;
  rec->estados_mando = p.estados;
  struct Caso {
    int32_t num_ecos;
    uint16_t eco;
    bool abre, cierra;
  };
  const Caso casos[] = {
      {1, 1, false, true},  // state 0 (echo 1): only the option whose mask has bit 0
      {1, 0, true, false},  // state 1
      {0, 1, true, true},   // no echo elements: every option
      {0, 0, true, true},
  };
  for (const Caso& c : casos) {
    rec->num_opciones = c.num_ecos;
    p.m.eco_rele = c.eco;
    EXPECT_EQ(EsOpcionAccionHabilitada(&p.acc, 0), c.abre) << c.num_ecos << "/" << c.eco;
    EXPECT_EQ(EsOpcionAccionHabilitada(&p.acc, 1), c.cierra) << c.num_ecos << "/" << c.eco;
  }
}

class VentanaPrincipal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_SESION_CREADA) ses = reinterpret_cast<SESION_EXT*>(w);
    return 0;
  }
  SESION_EXT* ses = nullptr;
};

void RecorreAcciones(GRUPO_ACCIONES* g, const std::function<void(NODO_ACCION*)>& f) {
  for (int32_t i = 0; g != nullptr && i < g->num_elems_agr_acs; ++i) {
    const ELEM_AGR& e = g->hijos[i];
    if (e.tipo == D_ACCION) f(static_cast<NODO_ACCION*>(e.p));
    if (e.tipo == D_GRUPO_ACCIONES) RecorreAcciones(static_cast<GRUPO_ACCIONES*>(e.p), f);
  }
}

// A live LPDF7200 session against the relay at address 1.
class AccionesEnVivo : public prueba::PruebaGestorEnVivo {
 protected:
  void SetUp() override {
    PruebaGestorEnVivo::SetUp();
    if (HasFatalFailure()) return;
    CreaListaSesiones();
    prueba::RegistraLPDF7200();
    RegistraVentanaNotificaciones(ventana_.Create());
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
    ASSERT_TRUE(rele_->Listo());
    Orden("equipo 1 " + kDatos + "/rele/sesion_LPDF7200.txt");
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
  }
  void TearDown() override {
    if (ventana_.ses != nullptr) EliminaSesion(ventana_.ses);
    ventana_.Destroy();
    FijaManejadorEventoComms(nullptr);
    prueba::LimpiaGestorSesiones();
    rele_.reset();
    PruebaGestorEnVivo::TearDown();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  LOGICAL_DEVICE* Abre() {
    const fs::path path = prueba::CopiaInstalacionRele("lan_rele.sbs", rele_->puerto(), dir());
    SESION_INT* ses = prueba::SesionDeInstalacion(path);
    if (ses == nullptr) return nullptr;
    CreaSesion(ses, path.string().c_str(), 0);
    if (ventana_.ses == nullptr || ventana_.ses->p_lds->size() != 1) return nullptr;
    rele_->Registro();
    host().Clear();
    return ventana_.ses->p_lds->front();
  }
  NODO_ACCION* Accion(const char* acro) {
    NODO_ACCION* hallada = nullptr;
    RecorreAcciones(ld_->p_grp_acs, [&](NODO_ACCION* a) {
      if (hallada == nullptr && std::strcmp(a->acro_acc, acro) == 0) hallada = a;
    });
    return hallada;
  }
  std::string Ordenes() { return rele_->Pregunta("estado 1 ordenes"); }
  std::string Cajas() const {
    std::string t;
    for (const std::string& c : TextosCajas()) t += c + "\n";
    return t;
  }

  std::unique_ptr<ReleProceso> rele_;
  VentanaPrincipal ventana_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(AccionesEnVivo, DoneActionSendsItsOrderThenReadsTheEchoesBack) {
  NODO_ACCION* leds = Accion("REP_LEDS");
  ASSERT_NE(leds, nullptr);
  NODO_ACCION* interruptor = Accion("MANDO_52");
  ASSERT_NE(interruptor, nullptr);
  leds->inf_adic.p_adic_ABitEco->eco_rele = 0;
  interruptor->inf_adic.p_adic_AMandoLogico->eco_rele = 0;
  reloj_.Pausas();
  // The order with the value to set, then every echo of the device read
  // back from its echo block (ASDU 225 INF 2): the result of that read is
  // the action's.
  for (int32_t valor : {0, 1}) {
    host().Clear();
    leds->inf_adic.p_adic_ABitEco->eco_PC = valor;
    prueba::LineaEstadoCursores linea(host());
    platform::SetMainWindow(linea.Create());
    EXPECT_TRUE(EjecutaAccion(leds, ld_, ventana_.ses));
    platform::SetMainWindow(platform::kNoWindow);
    // The communication cursor is up while the order goes out.
    EXPECT_EQ(linea.CursorDe("Ejec.acc."), platform::kCursorComunicacion);
    EXPECT_EQ(host().cursor_depth(), 0);
    EXPECT_EQ(TextosCajas(), Textos{"La acción se ha ejecutado correctamente"}) << Cajas();
    EXPECT_NE(Ordenes().find("120/20/" + std::to_string(valor)), std::string::npos) << Ordenes();
    EXPECT_EQ(leds->inf_adic.p_adic_ABitEco->eco_rele, valor);
  }
  // The breaker's echoes, a bit each in its record's order: closed, not open.
  EXPECT_EQ(interruptor->inf_adic.p_adic_AMandoLogico->eco_rele, 0b10);
  // Only a KVE waits around its confirmation.
  const std::vector<uint32_t> pausas = reloj_.Pausas();
  EXPECT_EQ(std::count(pausas.begin(), pausas.end(), 2000u), 0);
}

// A counter reset and a breaker command carry no value of their own; the
// order still needs its command octet. Each option of the breaker is an
// order of the device, sent by its acronym, and the device's echoes follow.
TEST_F(AccionesEnVivo, CounterResetAndBreakerOptionsAreDoneAndConfirmed) {
  NODO_ACCION* puesta_a_cero = Accion("REP_DISPAROS");
  ASSERT_NE(puesta_a_cero, nullptr);
  ASSERT_EQ(puesta_a_cero->tipo_acc, A_CONT_CERO_ECO);
  EXPECT_TRUE(EjecutaAccion(puesta_a_cero, ld_, ventana_.ses)) << Cajas();
  EXPECT_EQ(TextosCajas(), Textos{"La acción se ha ejecutado correctamente"}) << Cajas();
  EXPECT_NE(Ordenes().find("120/21/1"), std::string::npos) << Ordenes();
  EXPECT_NE(ld_->status_comms, COMMS_MAL);

  NODO_ACCION* interruptor = Accion("MANDO_52");
  ASSERT_NE(interruptor, nullptr);
  ADIC_AMANDOLOGICO* m = interruptor->inf_adic.p_adic_AMandoLogico;
  const struct {
    const char* opcion;
    const char* orden;
    uint16_t eco;  // open, closed: a bit each in the record's order
  } casos[] = {{"ABRIR_52", "120/26/1", 0b01}, {"CERRAR_52", "120/27/1", 0b10}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.opcion);
    m->valor = -1;
    for (int32_t i = 0; i < m->num_mandos; ++i) {
      if (std::strcmp(m->p_mandos[i].acro, c.opcion) == 0) m->valor = i;
    }
    ASSERT_GE(m->valor, 0);
    host().Clear();
    EXPECT_TRUE(EjecutaAccion(interruptor, ld_, ventana_.ses)) << Cajas();
    EXPECT_EQ(TextosCajas(), Textos{"La acción se ha ejecutado correctamente"}) << Cajas();
    EXPECT_NE(Ordenes().find(c.orden), std::string::npos) << Ordenes();
    EXPECT_EQ(m->eco_rele, c.eco);
  }
}

// A local date to the millisecond as a point of the system clock; none when
// it names no time.
std::optional<std::chrono::system_clock::time_point> Local(int anio, int mes, int dia, int hora, int minuto,
                                                           int ms) {
  std::tm t{};
  t.tm_year = anio - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = dia;
  t.tm_hour = hora;
  t.tm_min = minuto;
  t.tm_sec = ms / 1000;
  t.tm_isdst = -1;
  const std::time_t segundos = std::mktime(&t);
  if (segundos == static_cast<std::time_t>(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(segundos) + std::chrono::milliseconds(ms % 1000);
}

TEST_F(AccionesEnVivo, ClockActionSendsTheLocalTimeItNotesInItsRecord) {
  // A zone away from UTC by hours and minutes: the time sent is the local one.
  prueba::VariableEntorno zona("TZ", "TST-3:30");
  struct Zona {
    Zona() { ::tzset(); }
    ~Zona() { ::tzset(); }
  } zona_activa;
  NODO_ACCION* hora = Accion("SINCRONIZA");
  ASSERT_NE(hora, nullptr);
  const auto antes = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  EjecutaAccion(hora, ld_, ventana_.ses);
  const auto despues = std::chrono::system_clock::now();
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().front(), "La acción se ha ejecutado correctamente") << Cajas();
  // The device's clock holds what went (CP56Time2a: milliseconds, minute,
  // hour, weekday and day, month, year): the PC's time between the start and
  // the end of the action, to the millisecond.
  const std::string reloj = rele_->Pregunta("estado 1 hora");  // "ESTADO ms ms mi ho di me an"
  ASSERT_EQ(reloj.rfind("ESTADO ", 0), 0u) << reloj;
  const std::vector<uint8_t> b = prueba::Bytes(reloj.substr(7));
  ASSERT_EQ(b.size(), 7u) << reloj;
  const int ms = b[0] | b[1] << 8;
  const auto enviada = Local((b[6] & 0x7F) + 2000, b[5] & 0x0F, b[4] & 0x1F, b[3] & 0x1F, b[2] & 0x3F, ms);
  ASSERT_TRUE(enviada.has_value()) << reloj;
  EXPECT_GE(*enviada, antes) << reloj;
  EXPECT_LE(*enviada, despues) << reloj;
  const std::time_t dia = std::chrono::system_clock::to_time_t(*enviada);
  std::tm t{};
  localtime_r(&dia, &t);
  EXPECT_EQ(b[4] >> 5, t.tm_wday + 1) << reloj;  // 1 Sunday .. 7 Saturday
  // The record notes the PC's time again beside the device's echo read back.
  const ADIC_ASINCRONIZA* r = hora->inf_adic.p_adic_AdicASincroniza;
  const auto pc = Local(r->eco_PC.anio, r->eco_PC.mes, r->eco_PC.dia, r->eco_PC.hora, r->eco_PC.minuto,
                        r->eco_PC.segundo * 1000 + r->eco_PC.milisegundos);
  ASSERT_TRUE(pc.has_value());
  EXPECT_GE(*pc, *enviada);
  EXPECT_LE(*pc, despues);
}

TEST_F(AccionesEnVivo, RefusalIsToldAndLeavesTheDeviceAsItWas) {
  struct Caso {
    int cin;
    int cot;  // of the refusing answer; 0: the order's own
    Textos cajas;
  };
  const Caso casos[] = {
      {37, 0, {kNoSe + "Acción no permitida"}},
      {53, 0, {kNoSe + "Acceso denegado"}},
      {99, 0, {"No se ejecuta la acción deseada:res=99"}},
      {37, 152, {kNoSe + "Acción no permitida", kNoSe + "Acción no permitidaAcceso denegado"}},
      {0, 136, {kNoSe + "Sincronización no aceptada"}},
  };
  for (const Caso& c : casos) {
    Orden("rechaza 1 120 " + std::to_string(c.cin) + " 1 " + std::to_string(c.cot));
    host().Clear();
    const int32_t antes = ld_->status_comms;
    EXPECT_FALSE(EjecutaAccion(Accion("REP_LEDS"), ld_, ventana_.ses));
    EXPECT_EQ(TextosCajas(), c.cajas) << c.cin;
    EXPECT_EQ(ld_->status_comms, antes) << c.cin;
  }
}

TEST_F(AccionesEnVivo, SilentDeviceIsMarkedFailed) {
  Orden("silencio 100000");
  EXPECT_FALSE(EjecutaAccion(Accion("REP_LEDS"), ld_, ventana_.ses));
  const Textos cajas = TextosCajas();
  EXPECT_NE(std::find(cajas.begin(), cajas.end(), "Fallo de comunicaciones"), cajas.end()) << Cajas();
  EXPECT_EQ(ld_->status_comms, COMMS_MAL);
  Orden("silencio 0");
}

TEST_F(AccionesEnVivo, KveWaitsTwoSecondsEachSideOfTheConfirmationAndGivesItsEchoReadMoreTime) {
  ld_->tipo_equipo = TIPO_KVE;
  const uint32_t t_mensaje = ventana_.ses->p_ses_int->datos_com.t_mensaje;
  reloj_.Pausas();
  EjecutaAccion(Accion("REP_LEDS"), ld_, ventana_.ses);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_EQ(TextosCajas().front(), "La acción se ha ejecutado correctamente");
  const std::vector<uint32_t> pausas = reloj_.Pausas();
  EXPECT_GE(std::count(pausas.begin(), pausas.end(), 2000u), 2);
  EXPECT_EQ(ventana_.ses->p_ses_int->datos_com.t_mensaje, t_mensaje);
}

TEST_F(AccionesEnVivo, RemoteOscillographyOrders) {
  INFO_OSC info{};
  info.fecha.anio = 2024;
  info.fecha.mes = 3;
  info.fecha.dia = 1;
  info.numero = 1;
  struct Caso {
    int operacion;
    bool hecho;
    Textos cajas;
    long pausas_2s;
  };
  const Caso casos[] = {
      {ORDEN_OSCILOS_BORRAR, true, {"Orden de borrar ejecutada"}, 2},
      {ORDEN_OSCILOS_IMPRIMIR, true, {"Orden de imprimir ejecutada"}, 0},
  };
  for (const Caso& c : casos) {
    host().Clear();
    reloj_.Pausas();
    prueba::LineaEstadoCursores linea(host());
    platform::SetMainWindow(linea.Create());
    EXPECT_EQ(OrdenOscilosRemotos({info}, c.operacion, ld_), c.hecho) << Cajas();
    platform::SetMainWindow(platform::kNoWindow);
    // The order runs under the send cursor: it is still up when the status
    // line is cleared after it.
    EXPECT_EQ(linea.CursorDe(""), platform::kCursorEnvioAjustes) << c.operacion;
    EXPECT_EQ(host().cursor_depth(), 0);
    EXPECT_EQ(TextosCajas(), c.cajas) << c.operacion;
    const std::vector<uint32_t> pausas = reloj_.Pausas();
    EXPECT_EQ(std::count(pausas.begin(), pausas.end(), 2000u), c.pausas_2s) << c.operacion;
  }
  // Delete (150) and print (152) of the one record, each closed by its order.
  EXPECT_EQ(Ordenes(), "ESTADO 150/1 120/190/2 152/1 120/191/2");
  // An order that does not exist is reported and nothing is sent.
  host().Clear();
  rele_->Registro();
  EXPECT_FALSE(OrdenOscilosRemotos({info}, 2, ld_));
  EXPECT_TRUE(rele_->Registro().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
