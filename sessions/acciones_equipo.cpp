/*
 * Carries out device actions and orders on oscillography records, and turns the device's answer
 * into message boxes and a true or false result. Both public calls follow the same path: refuse
 * bad arguments, check that the device can be reached, hold the wait cursor, send, then branch on
 * the answer. For an action the answer word selects the branch: 0 reads the echoes back, 1 marks
 * the link as failed, and anything else goes to MuestraRechazoAccion. A record order only gets
 * done or not done, and takes its error text from the protocol.
 */
#include "sessions/acciones_equipo.h"

#include <cstring>
#include <string>

#include "comms/reloj_comms.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/hightime.h"
#include "core/traductor.h"
#include "model/fechas.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"

namespace {

// The pauses a KVE device needs around a done action, and what its echo
// read is given beyond its usual answer time.
constexpr uint32_t kPausaKVEMs = 2000;
constexpr uint32_t kAmpliaMensajeKVEMs = 12000;
// Waited both before and after the box that confirms a deletion, for any kind of device.
constexpr uint32_t kPausaBorradoMs = 2000;

// Null when the device has no session, so a caller that dereferences the result must test it
// first, as LeeEcos does.
SESION_INT* SesionInt(LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// Tells the user the reason itself, so callers just return false. The reason goes through "%s"
// because a percent sign in it would otherwise be read as a format.
bool Alcanzable(LOGICAL_DEVICE* p_LD) {
  char mensaje[512] = {};
  if (PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) return true;
  MensajeFallo("%s", mensaje);
  return false;
}

void Espera(uint32_t ms) {
  ObtenRelojComms().Espera(ms);
}

// The order's result octets the user is told in words, translated.
const char* TextoCIN(uint8_t cin) {
  // Null for a code not listed, 0 included: the caller then shows the bare number, or nothing for
  // 0.
  switch (cin) {
    case 10: return Traduce("No se interpreta la acción");
    case 20: return Traduce("No se dispone del elemento");
    case 30: return Traduce("Elemento en situación pedida");
    case 37: return Traduce("Acción no permitida");
    case 40: return Traduce("La lógica no permite el mando");
    case 53: return Traduce("Acceso denegado");
    case 100: return Traduce("Error sin determinar");
    default: return nullptr;
  }
}

// A read of the echoes that a KVE device answers slowly: its line waits
// longer for that read only.
bool LeeEcos(LOGICAL_DEVICE* p_LD, SESION_EXT* ses) {
  SESION_INT* si = SesionInt(p_LD);
  const bool amplia = p_LD->tipo_equipo == TIPO_KVE && si != nullptr;
  // The extension is added and later subtracted by the same amount under the same flag, so nothing
  // may return between the two lines or the longer wait would stay in the session and grow with
  // each read.
  if (amplia) si->datos_com.t_mensaje += kAmpliaMensajeKVEMs;
  const bool leido = PedirEcos(p_LD, ses);
  if (amplia) si->datos_com.t_mensaje -= kAmpliaMensajeKVEMs;
  return leido;
}

// "No se ejecuta la acción deseada:res=%d" with the code: the translated
// text comes from a file, so it is filled here rather than used as a format.
void MuestraCodigoRechazo(int codigo) {
  std::string texto = Traduce("No se ejecuta la acción deseada:res=%d");
  const std::size_t p = texto.find("%d");
  // A translation that lacks the mark is shown as it stands, without the number.
  if (p != std::string::npos) texto.replace(p, 2, std::to_string(codigo));
  MensajeFallo("%s", texto.c_str());
}

}  // namespace

// The two halves of the word are judged separately, so one refusal can raise two boxes. For
// example 8814H has CIN 14H = 20, "No se dispone del elemento", and COT 88H = 136, "Sincronización
// no aceptada"; 0025H has CIN 37 and COT 0, so only the first box appears.
bool MuestraRechazoAccion(RES_ACCION res) {
  TrazaPrintf("res.Global=%04XH, no es no cero ni uno, nos reporta algun tipo de fallo", res.Global);
  BorraTextoEstado();
  std::string mensaje = std::string(Traduce("No se ejecuta la acción")) + "\n";
  TrazaPrintf("ó CIN ó COT es distinto de cero");
  TrazaPrintf("res.Detalle.errCIN=%02XH", res.errCIN());
  TrazaPrintf("res.Detalle.errCOT=%02XH", res.errCOT());
  if (const char* texto = TextoCIN(res.errCIN())) {
    mensaje += texto;
    MensajeFallo("%s", mensaje.c_str());
  } else if (res.errCIN() != 0) {
    MuestraCodigoRechazo(res.errCIN());
  }
  switch (res.errCOT()) {
    case 0: break;
    case 136:
      mensaje += Traduce("Sincronización no aceptada");
      MensajeFallo("%s", mensaje.c_str());
      break;
    case 152:
      mensaje += Traduce("Acceso denegado");
      MensajeFallo("%s", mensaje.c_str());
      break;
    default: MuestraCodigoRechazo(res.errCOT()); break;
  }
  return false;
}

bool EjecutaAccion(NODO_ACCION* p_acc, LOGICAL_DEVICE* p_LD, SESION_EXT* ses) {
  if (p_acc == nullptr || p_LD == nullptr || p_acc->inf_adic.p == nullptr) return false;
  const char* acro = nullptr;
  // This is a range test on the enumeration: a kind placed between these two values takes the
  // fixed acronym of its node. A logic command instead takes the acronym of the option now chosen,
  // which is null when there is none.
  if (p_acc->tipo_acc >= A_BIT_ECO && p_acc->tipo_acc <= A_SINCRONIZA) {
    acro = p_acc->acro_acc;
  } else if (p_acc->tipo_acc == A_MANDO_LOGICO) {
    acro = DameAcronimoAccionActual(p_acc);
  } else {
    // An unknown kind leaves acro null, so past the assertion it ends in the refusal box below.
    ASERCION_TEXTO(false, "FALSE");
  }
  if (acro == nullptr) {
    MensajeFallo("%s", Traduce("No se puede ejecutar la acción"));
    return false;
  }
  TrazaPrintf("EjecutaAccion(), acro_acc=%s", acro);
  if (!Alcanzable(p_LD)) return false;
  // Lives until the function ends, so each return below releases the cursor, and the echo read is
  // covered too.
  const platform::ScopedCursor cursor(platform::kCursorComunicacion);

  TextoEstado(-1, -1, Traduce("Ejec.acc."));
  TextoEstado(-1, -1, Traduce("Ejec.acciones"));
  TrazaComms("ExecuteAction");

  // The value the kind sends. A counter reset and a logic command carry none
  // of their own, but the order still needs its command octet: they send 1.
  int32_t valor = 1;
  // Points either at valor or into the action's own data. valor is declared outside the switch so
  // that it still exists when the order is sent.
  uint8_t* datos = nullptr;
  int32_t tam = 0;
  switch (p_acc->tipo_acc) {
    // The value to set that the user chose, not the icon number of the
    // action's head.
    case A_BIT_ECO:
      valor = p_acc->inf_adic.p_adic_ABitEco->eco_PC;
      datos = reinterpret_cast<uint8_t*>(&valor);
      tam = sizeof valor;
      break;
    case A_TABLA_ACTIVA:
      valor = p_acc->inf_adic.p_adic_ATablaActiva->eco_PC;
      datos = reinterpret_cast<uint8_t*>(&valor);
      tam = sizeof valor;
      break;
    case A_SINCRONIZA: {
      ADIC_ASINCRONIZA* s = p_acc->inf_adic.p_adic_AdicASincroniza;
      // The time is taken here, after the reachability check, so that a slow check does not age
      // it. It is written into the action's node, which keeps the time that was sent.
      FechaHoraAFecha(CHighTime::Ahora(), &s->eco_PC);
      datos = reinterpret_cast<uint8_t*>(&s->eco_PC);
      tam = sizeof s->eco_PC;
      break;
    }
    default:
      datos = reinterpret_cast<uint8_t*>(&valor);
      tam = sizeof valor;
      break;
  }
  const RES_ACCION res{GetDeviceEjecutaAccion(acro, datos, tam, p_LD->clave_LD, SesionInt(p_LD))};
  TrazaPrintf("res.Global=%04xH", res.Global);

  if (res.Global == 0) {
    TrazaPrintf("res.Global es cero, todo bien");
    const bool kve = p_LD->tipo_equipo == TIPO_KVE;
    // With the pause after the box, a KVE device gets at least 2000 + 2000 = 4000 ms between its
    // answer and the echo read.
    if (kve) Espera(kPausaKVEMs);
    MensajeBoxCadena(Traduce("La acción se ha ejecutado correctamente"));
    if (kve) Espera(kPausaKVEMs);
    p_LD->rec_env.Inicializa();
    // The action is already done at this point: false from here means that the echoes could not be
    // read, not that the device refused.
    return LeeEcos(p_LD, ses);
  }
  if (res.Global == 1) {
    TrazaPrintf("res.Global es uno, fallo de comunicaciones");
    std::string texto;
    std::string detalle;
    TextoErrorProtocolo(p_LD, texto, detalle);
    BorraTextoEstado();
    MensajeFallo("%s", Traduce("Fallo de comunicaciones"));
    // Only a communication failure touches the device's key and status; a refusal leaves both
    // alone, since the device did answer.
    NuevaClaveVaciaEquipo(p_LD);
    p_LD->status_comms = COMMS_MAL;
    return false;
  }
  return MuestraRechazoAccion(res);
}

bool OrdenOscilosRemotos(const std::vector<INFO_OSC>& seleccion, int operacion, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  // An unknown operation stops here, before the link is tried.
  if (operacion != ORDEN_OSCILOS_BORRAR && operacion != ORDEN_OSCILOS_IMPRIMIR) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  if (!Alcanzable(p_LD)) return false;
  const platform::ScopedCursor cursor(platform::kCursorEnvioAjustes);
  TrazaComms(operacion == ORDEN_OSCILOS_BORRAR ? "DeleteRemoteOscillos" : "PrintRemoteOscillos");
  const bool hecho = GetDeviceEjecutaOrdenOscilo(operacion, seleccion, p_LD);
  BorraTextoEstado();
  if (!hecho) {
    std::string texto;
    std::string detalle;
    TextoErrorProtocolo(p_LD, texto, detalle);
    // With no protocol text there is no box, and the returned false is the only sign of the
    // failure.
    if (!texto.empty()) MensajeFallo("%s", texto.c_str());
    return false;
  }
  CambiaEstadoComunicacion(p_LD, EVENTO_COMMS_RESPUESTA, true);
  if (operacion == ORDEN_OSCILOS_IMPRIMIR) {
    MensajeBoxCadena(Traduce("Orden de imprimir ejecutada"));
  } else {
    // Only a deletion waits, 2000 ms on each side of the box, so the call returns at least 4 s
    // after the device has answered.
    Espera(kPausaBorradoMs);
    MensajeBoxCadena(Traduce("Orden de borrar ejecutada"));
    Espera(kPausaBorradoMs);
  }
  return true;
}
