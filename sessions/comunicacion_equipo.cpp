#include "sessions/comunicacion_equipo.h"

#include <cstring>
#include <string>

#include "comms/CtlClave.h"
#include "comms/DatosCom.h"
#include "comms/dlg_cancelar.h"
#include "comms/ErrorP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/sesiones.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "profiles/textos_error_p30.h"
#include "sessions/lista_sesiones.h"

namespace {

DatosCom* DatosComLD(LOGICAL_DEVICE* p_LD) {
  if (p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return nullptr;
  return &p_LD->p_ses->p_ses_int->datos_com;
}

void CierraEnlace(LOGICAL_DEVICE* p_LD) {
  if (DatosCom* d = DatosComLD(p_LD)) CierraCanalDeComunicaciones(d);
  NuevaClaveVaciaEquipo(p_LD);
}

// The tree shows the new state before anything else happens.
void Notifica(LOGICAL_DEVICE* p_LD) {
  EnviaMensajeHwnd(VentanaNotificaciones(), WM_CAMBIO_ESTADO_COMMS, reinterpret_cast<platform::WParam>(p_LD), 0);
  ProcesaMensajes(1);
}

}  // namespace

void NuevaClaveVaciaEquipo(LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = DameEquipoSesionLD(p_LD);
  // An entry without a cache (no login on its line) is left without one.
  if (equipo == nullptr || equipo->p_ctl_clave == nullptr) return;
  OlvidaEquipoEnLinea(DatosComLD(p_LD), equipo);
  delete equipo->p_ctl_clave;
  equipo->p_ctl_clave = new CCtlClave();
}

bool PosibleComunicar(LOGICAL_DEVICE* p_LD, char* mensaje, std::size_t tam, bool reconectar) {
  TrazaPrintf("PosibleComunicar()");
  if (p_LD == nullptr) return false;
  ASERCION_TEXTO(p_LD->status_comms != COMMS_EMULA, "p_LD->status_comms != COMMS_EMULA");
  if (p_LD->status_comms == COMMS_BIEN && (!reconectar || !p_LD->lectura_cancelada)) {
    TrazaPrintf("p_LD->status_comms == COMMS_BIEN");
    return true;
  }
  if (p_LD->status_comms == COMMS_CONGELADA) {
    std::string t(1, '\n');
    t += Traduce("En suspenso de comunicación por pérdida de conexión USB");
    CopiaTextoSesion(mensaje, tam, t.c_str());
    TrazaPrintf("p_LD->status_comms == COMMS_CONGELADA");
    return false;
  }
  if (!reconectar) return false;
  bool debida = false;
  {
    // Polling for what the device still owes, reopening the link and
    // identifying the device again wait on the device, for seconds when it
    // is silent: the window lives through them under the cancel dialog,
    // whose "Cancelar" ends them; the window's clicks meanwhile go nowhere.
    const platform::ScopedCursor cursor(platform::kCursorComunicacion);
    const DlgCancelarIntercambio dialogo(1);
    TrazaComms("CommunicationEnable");
    const bool posible = GetDevicePosibleComunicar(p_LD, mensaje, tam, &debida);
    if (dialogo.Cancelado()) {
      // Nothing was learnt of the device: its state stays as it was.
      CopiaTextoSesion(mensaje, tam, Traduce(TEXTO_ENTORNO("Comunicación cancelada")));
      return false;
    }
    if (posible) {
      p_LD->lectura_cancelada = false;
      return true;
    }
  }
  // The device still owes an earlier answer: the link is not lost, the
  // reason alone says so.
  if (debida) return false;
  std::string t = mensaje != nullptr && tam > 0 ? std::string(mensaje, strnlen(mensaje, tam)) : std::string();
  t += '\n';
  t += Traduce("No se recupera la conexión");
  CopiaTextoSesion(mensaje, tam, t.c_str());
  NuevaClaveVaciaEquipo(p_LD);
  return false;
}

void NotaLecturaCancelada(LOGICAL_DEVICE* p_LD) {
  if (p_LD != nullptr) p_LD->lectura_cancelada = true;
}

void CambiaEstadoComunicacion(LOGICAL_DEVICE* p_LD, int evento, bool con_mensaje) {
  if (p_LD == nullptr) return;
  ASERCION_TEXTO(p_LD->status_comms != COMMS_EMULA, "p_LD->status_comms != COMMS_EMULA");
  const int32_t antes = p_LD->status_comms;
  bool notifica = false;
  bool caja = false;
  switch (evento) {
    case EVENTO_COMMS_RESPUESTA:
      if (antes == COMMS_MAL || antes == COMMS_CONGELADA) {
        p_LD->status_comms = COMMS_BIEN;
        notifica = true;
      }
      break;
    case EVENTO_COMMS_FALLO:
      if (antes == COMMS_CONGELADA) {
        p_LD->status_comms = COMMS_MAL;
        notifica = true;
      } else if (antes == COMMS_BIEN) {
        const DatosCom* d = DatosComLD(p_LD);
        // A modem's call stays up: redialling is dearer than a retry.
        if (d == nullptr || d->tipo_de_Comunicacion != COM_MODEM) CierraEnlace(p_LD);
        p_LD->status_comms = COMMS_MAL;
        notifica = true;
        caja = con_mensaje;
      }
      break;
    case EVENTO_COMMS_PUERTO_USB_PERDIDO: {
      ASERCION_TEXTO(antes == COMMS_BIEN || antes == COMMS_MAL,
                     "p_LD->status_comms == COMMS_BIEN || p_LD->status_comms == COMMS_MAL");
      const DatosCom* d = DatosComLD(p_LD);
      ASERCION_TEXTO(d != nullptr && d->tipo_de_Comunicacion == COM_RS232,
                     "p_datosCom_ses->tipo_de_Comunicacion==COM_RS232");
      if (antes == COMMS_BIEN) {
        CierraEnlace(p_LD);
        notifica = true;
      }
      p_LD->status_comms = COMMS_CONGELADA;
      break;
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return;
  }
  if (notifica) Notifica(p_LD);
  if (caja) MensajeFallo("%s", TextoEquipoPerdido().c_str());
}

std::string TextoEquipoPerdido() {
  // A device that restarted answered with what it had said before: it is
  // not said to be silent.
  const ERROR_P30* error = ObtenErrorP30();
  if (error->codigo == ERR_NOCONEXION && error->reinicio) return Traduce("El equipo se reinició");
  return Traduce("El equipo no responde");
}

void InstalaComunicacionEquipo() {
  FijaManejadorEventoComms(CambiaEstadoComunicacion);
}
