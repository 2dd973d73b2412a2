/*
 * Hands out process-wide objects through accessors backed by local statics. Each object is built
 * on first use, so code that runs during start-up does not depend on the order in which source
 * files are initialised. The tables, the paths and the semaphore are returned by reference, so
 * callers change the one shared object in place.
 */
#include "core/globales.h"

#include "core/avisos.h"
#include "platform/message_bus.h"

const MENSAJES_REGISTRADOS& MensajesRegistrados() {
  // The numbers are given out at run time, so they cannot be case labels of a switch.
  static const MENSAJES_REGISTRADOS mensajes = [] {
    MENSAJES_REGISTRADOS m;
    m.xhyperlink_clicked = platform::RegisterWindowMessage("WM_XHYPERLINK_CLICKED");
    m.dd_dragenter = platform::RegisterWindowMessage("WM_DD_DRAGENTER");
    m.dd_dragover = platform::RegisterWindowMessage("WM_DD_DRAGOVER");
    m.dd_dragdrop = platform::RegisterWindowMessage("WM_DD_DRAGDROP");
    m.dd_dragabort = platform::RegisterWindowMessage("WM_DD_DRAGABORT");
    return m;
  }();
  return mensajes;
}

unsigned WM_XHYPERLINK_CLICKED() {
  return MensajesRegistrados().xhyperlink_clicked;
}

unsigned WM_DD_DRAGENTER() {
  return MensajesRegistrados().dd_dragenter;
}

unsigned WM_DD_DRAGOVER() {
  return MensajesRegistrados().dd_dragover;
}

unsigned WM_DD_DRAGDROP() {
  return MensajesRegistrados().dd_dragdrop;
}

unsigned WM_DD_DRAGABORT() {
  return MensajesRegistrados().dd_dragabort;
}

CClaveCadena& TablaPerfiles() {
  static CClaveCadena tabla;
  return tabla;
}

CClaveCadena& TablaConfiguraciones() {
  static CClaveCadena tabla;
  return tabla;
}

CClaveCadena& TablaCpts() {
  static CClaveCadena tabla;
  return tabla;
}

CClaveCadena& TablaCurvasUsuario() {
  static CClaveCadena tabla;
  return tabla;
}

std::string& PathHtmlImpresion() {
  static std::string path;
  return path;
}

platform::NamedSemaphore& SemaforoImpresionHtml() {
  // Never closed: the handle ends with the process.
  static platform::NamedSemaphore* semaforo = [] {
    auto* s = new platform::NamedSemaphore();
    // Open runs inside the assertion's condition, so the macro has to evaluate that argument in
    // each build.
    ASERCION_TEXTO(s->Open(kNombreSemaforoImpresion), "hSemaforoHtml != NULL");
    return s;
  }();
  return *semaforo;
}

std::string& PathDtdXml() {
  static std::string path;
  return path;
}

std::string& PathXslXml() {
  static std::string path;
  return path;
}
