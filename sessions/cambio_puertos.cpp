/*
 * Turns a device-change notice into session state changes. A fresh port enumeration is compared
 * with the caller's map, which is then replaced; sessions on removed ports are handled first, then
 * those on added ones. Both passes append to one report, returned with the difference.
 */
#include "sessions/cambio_puertos.h"

#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "profiles/textos_error_p30.h"
#include "sessions/comunicacion_equipo.h"

namespace {

// formato: the translated line, with the session name and the port number.
void CambiaSesionDePuerto(int32_t puerto, int evento, const char* formato, std::string* informe) {
  SESION_EXT* p_ses = ObtenSesionDePuerto(puerto);
  // A port that no session uses changes nothing and adds no line to the report.
  if (p_ses == nullptr) return;
  if (p_ses->p_lds != nullptr) {
    for (LOGICAL_DEVICE* p_LD : *p_ses->p_lds) CambiaEstadoComunicacion(p_LD, evento, false);
  }
  *informe += Formato(formato, p_ses->nombre_ses, puerto);
  *informe += "\n";
}

}  // namespace

CambioPuertos AtiendeCambioDispositivos(MAPA_PUERTOS* puertos, unsigned evento) {
  TrazaPrintf("OnDeviceChange()");
  CambioPuertos r;
  if (puertos == nullptr) return r;
  MAPA_PUERTOS nuevos;
  // On this return the caller's map stays as it was and tratado stays false.
  if (!Trata_WM_DEVICECHANGE(&nuevos, evento)) {
    TrazaPrintf("¡No es DeviceChange/DBT_DEVNODES_CHANGED!");
    return r;
  }
  r.tratado = true;
  // Must run before the move below, which overwrites the old map: with COM3 and COM4 before and
  // COM4 and COM5 now, 3 is removed and 5 added.
  r.diferencia = ComparaPuertos(*puertos, nuevos);
  *puertos = std::move(nuevos);
  TrazaPrintf("1=diff.size=%d", static_cast<int>(r.diferencia.quitados.size()));
  for (int32_t n : r.diferencia.quitados) {
    TrazaPrintf("COM_PORT_extraido(), num_COM_PORT_extraido=%d", n);
    CambiaSesionDePuerto(n, EVENTO_COMMS_PUERTO_USB_PERDIDO,
                         TraduceFormato("Sesión %s suspendida. Pérdida de comunicaciones con COM%d"), &r.informe);
  }
  TrazaPrintf("2=diff.size=%d", static_cast<int>(r.diferencia.anadidos.size()));
  for (int32_t n : r.diferencia.anadidos) {
    TrazaPrintf("COM_PORT_restaurado(), num_COM_PORT_restaurado=%d", n);
    CambiaSesionDePuerto(n, EVENTO_COMMS_FALLO,
                         TraduceFormato("Sesión %s restaurada. Recuperación de comunicaciones con COM%d"), &r.informe);
  }
  // Shown after both passes, so several ports share one box.
  if (!r.informe.empty()) MensajeBoxCadena(r.informe);
  return r;
}
