/*
 * Sends status texts and other messages to windows and empties the thread's message queue during
 * long work. TextoEstado packs a position, a total and a text into one string for the main window,
 * and AnalizaTextoEstado takes such a string apart; an atomic flag remembers whether the last
 * string held anything. Sends aimed at a given window first pass through VentanaViva. The pumping
 * functions share TomaMensaje, which removes a message before its id is looked at, so one that is
 * not dispatched is lost.
 */
#include "core/comunes_mensajes.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/LineaComandos.h"
#include "core/avisos.h"
#include "platform/key_state.h"

namespace {

constexpr std::size_t kMaximoTextoEstado = 259;

// Cuts a UTF-8 text to at most n bytes without splitting a character.
void CortaUtf8(std::string* texto, std::size_t n) {
  // A continuation byte at n means the cut falls inside a character, so n moves back to its lead
  // byte, which is dropped too. With n = 259 and a two-byte character at 258 and 259, 258 bytes
  // stay.
  if (texto->size() <= n) return;
  while (n > 0 && (static_cast<unsigned char>((*texto)[n]) & 0xC0) == 0x80) --n;
  texto->resize(n);
}

bool EsEntradaUsuario(unsigned id) {
  return id == platform::kMsgKeyDown || id == platform::kMsgKeyUp || id == platform::kMsgCommand ||
         (id >= platform::kMsgLButtonDown && id <= platform::kMsgRButtonDblClk);
}

// Takes the first pending message off the queue.
bool TomaMensaje(platform::Message* mensaje) {
  return platform::PeekQueuedMessage(mensaje, true);
}

}  // namespace

uint8_t& EntradaPendiente() {
  static uint8_t entrada_pendiente = 0;
  return entrada_pendiente;
}

namespace {

// Whether the last text sent to the status line showed something.
std::atomic<bool>& EstadoConTexto() {
  static std::atomic<bool> con_texto{false};
  return con_texto;
}

}  // namespace

bool HayTextoEstado() { return EstadoConTexto().load(); }

platform::LResult TextoEstado(int posicion, int total, const char* texto) {
  if (const char* modo = ModoAppPrograma(); modo != nullptr) {
    return reinterpret_cast<platform::LResult>(modo);
  }
  std::string buffer;
  // Appended a piece at a time: GCC 12 at -O2 warns falsely (-Wrestrict) on
  // a literal prepended to a temporary string.
  if (posicion != -1) {
    buffer += '.';
    buffer += std::to_string(posicion);
  }
  if (total != -1) {
    buffer += ':';
    buffer += std::to_string(total);
  }
  if (texto != nullptr) buffer += texto;
  CortaUtf8(&buffer, kMaximoTextoEstado);
  // Numbers alone also count as a text; the flag goes false when both are -1 and the text is null
  // or empty.
  EstadoConTexto().store(!buffer.empty());
  // The message carries a pointer into the local buffer, so it has to be sent and not posted: the
  // bytes are gone once this function returns.
  return platform::SendWindowMessage(platform::MainWindow(), WM_TEXTO_ESTADO,
                                     reinterpret_cast<platform::WParam>(buffer.c_str()), 0);
}

namespace {

// A decimal number at *p; -1 when no digit is there. Stops before it would
// overflow.
int LeeDecimal(const char** p) {
  if (**p < '0' || **p > '9') return -1;
  long valor = 0;
  while (**p >= '0' && **p <= '9') {
    // Beyond this limit digits are skipped but not added, so the value stays at 999999999 or below
    // and *p still ends after the number: "1234567890" gives 123456789.
    if (valor < 100000000L) valor = valor * 10 + (**p - '0');
    ++*p;
  }
  return static_cast<int>(valor);
}

}  // namespace

TEXTO_ESTADO AnalizaTextoEstado(const char* mensaje) {
  TEXTO_ESTADO r;
  const char* p = mensaje != nullptr ? mensaje : "";
  // A marker without digits is still consumed and leaves -1: ".abc" gives position -1 and the text
  // "abc".
  if (*p == '.') {
    ++p;
    r.posicion = LeeDecimal(&p);
  }
  if (*p == ':') {
    ++p;
    r.total = LeeDecimal(&p);
  }
  r.texto = p;
  return r;
}

platform::LResult BorraTextoEstado() {
  return TextoEstado(-1, -1, "");
}

platform::LResult EnviaMensajeMarco(platform::WParam wparam) {
  return platform::SendWindowMessage(platform::MainWindow(), WM_MENSAJE_MARCO, wparam, 0);
}

platform::LResult AvisaAjustesCambiados() {
  return platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
}

namespace {

// The handle of a window object that still exists, or no window.
platform::WindowHandle VentanaViva(platform::Window* ventana) {
  // This test has to come before handle(), because a stale pointer must not be dereferenced. The
  // object can also outlive its window, hence the second test.
  if (!platform::IsLiveWindowObject(ventana)) return platform::kNoWindow;
  platform::WindowHandle hwnd = ventana->handle();
  return platform::IsWindowAlive(hwnd) ? hwnd : platform::kNoWindow;
}

}  // namespace

platform::LResult EnviaMensajeVentana(platform::Window* ventana, unsigned mensaje, platform::WParam wparam,
                                      platform::LParam lparam) {
  platform::WindowHandle hwnd = VentanaViva(ventana);
  if (hwnd == platform::kNoWindow) return 0;
  return platform::SendWindowMessage(hwnd, mensaje, wparam, lparam);
}

void PostMensajeVentana(platform::Window* ventana, unsigned mensaje, platform::WParam wparam,
                        platform::LParam lparam) {
  platform::WindowHandle hwnd = VentanaViva(ventana);
  if (hwnd != platform::kNoWindow) platform::PostWindowMessage(hwnd, mensaje, wparam, lparam);
}

platform::LResult EnviaMensajeHwnd(platform::WindowHandle hwnd, unsigned mensaje, platform::WParam wparam,
                                   platform::LParam lparam) {
  // The handle is mapped back to its window object so that the same check applies as for object
  // pointers.
  if (VentanaViva(platform::WindowFromHandle(hwnd)) == platform::kNoWindow) return 0;
  return platform::SendWindowMessage(hwnd, mensaje, wparam, lparam);
}

int ProcesaMensajes(int modo) {
  if (modo != 0 && modo != 1) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  platform::Message mensaje;
  while (TomaMensaje(&mensaje)) {
    if (mensaje.id == platform::kMsgQuit) break;
    if (modo == 1) platform::DispatchQueuedMessage(mensaje);
  }
  return 0;
}

void ProcesaMensajesDeTipo(unsigned id) {
  platform::Message mensaje;
  while (TomaMensaje(&mensaje)) {
    if (mensaje.id == platform::kMsgQuit) break;
    if (mensaje.id == id) platform::DispatchQueuedMessage(mensaje);
  }
}

bool ProcesaUnMensaje() {
  platform::Message mensaje;
  // An empty queue and a quit message both give false.
  if (!TomaMensaje(&mensaje) || mensaje.id == platform::kMsgQuit) return false;
  platform::DispatchQueuedMessage(mensaje);
  return true;
}

bool ProcesaUnMensajeDeTipo(unsigned id) {
  platform::Message mensaje;
  if (!TomaMensaje(&mensaje) || mensaje.id == platform::kMsgQuit) return false;
  if (mensaje.id == id) platform::DispatchQueuedMessage(mensaje);
  return true;
}

bool QuitaUnMensaje() {
  platform::Message mensaje;
  // A quit message counts here as well, unlike in the functions above.
  return TomaMensaje(&mensaje);
}

bool HayEntradaUsuario() {
  platform::Message mensaje;
  while (TomaMensaje(&mensaje)) {
    if (mensaje.id == platform::kMsgQuit) return false;
    // Messages ahead of the input have been dispatched by now, and those behind it stay queued;
    // the input itself does not reach its window.
    if (EsEntradaUsuario(mensaje.id)) return true;
    platform::DispatchQueuedMessage(mensaje);
  }
  return false;
}

long EsperaTicks(long n) {
  using Reloj = std::chrono::steady_clock;
  const auto inicio = Reloj::now();
  auto ahora = inicio;
  const auto espera = std::chrono::milliseconds(n > 0 ? n : 0);
  // The clock is read again after a sleep, so one that ends early is continued. With n at 0 or
  // below the loop does not run.
  while (ahora - inicio < espera) {
    std::this_thread::sleep_for(espera - (ahora - inicio));
    ahora = Reloj::now();
  }
  // The reading counts from the clock's own epoch, so it is useful for differences and not as a
  // date.
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count());
}

bool TeclasEspeciales() {
  using platform::ModifierKey;
  return platform::IsKeyHeld(ModifierKey::kControl) && platform::IsKeyHeld(ModifierKey::kShift) &&
         platform::IsKeyHeld(ModifierKey::kAlt);
}

bool AlgunaTeclaEspecial() {
  using platform::ModifierKey;
  return platform::IsKeyHeld(ModifierKey::kAlt) || platform::IsKeyHeld(ModifierKey::kControl) ||
         platform::IsKeyHeld(ModifierKey::kShift);
}

void NadaQueHacer() {}

void FuncionVacia(const char*, const char*) {}

bool RetornaCierto() {
  return true;
}

bool RetornaCierto2() {
  return true;
}
