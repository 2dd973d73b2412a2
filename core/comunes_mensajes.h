#pragma once
// What keeps a long operation visible and the interface alive: status-line
// texts for the main window, guarded sending and posting of window messages
// (a window that has gone is skipped), pumping of pending messages, the wait
// in milliseconds and the modifier-key chord that unlocks extra functions.

#include <cstdint>
#include <string>

#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

// Set by the main frame's input pump when the user typed a space, or gave
// input to a window that does not poll, during a transfer; the polling lists
// clear it before a request and stop when it is set afterwards.
uint8_t& EntradaPendiente();

// Sends ".<pos>:<total><texto>" to the main window (a number of -1 is left
// out) and returns the handler's result. In command-line mode sends nothing
// and returns the application-mode text (not 0). At most 259 bytes are sent.
platform::LResult TextoEstado(int posicion, int total, const char* texto);
// What the main window reads from a status text: an optional "." and a
// decimal position, an optional ":" and a decimal total (-1 when absent),
// then the text to show.
struct TEXTO_ESTADO {
  int posicion = -1;
  int total = -1;
  std::string texto;
};
TEXTO_ESTADO AnalizaTextoEstado(const char* mensaje);
platform::LResult BorraTextoEstado();
// Whether the status line was last given a text (not cleared).
bool HayTextoEstado();
platform::LResult EnviaMensajeMarco(platform::WParam wparam);
// Sends WM_REPINTA_AJUSTES to the main window, when there is one.
platform::LResult AvisaAjustesCambiados();

// Reach the window only when the object still exists and has a live window;
// otherwise nothing is sent and the result is 0. The object pointer may be
// stale: it is recognised without being read.
platform::LResult EnviaMensajeVentana(platform::Window* ventana, unsigned mensaje, platform::WParam wparam,
                                      platform::LParam lparam);
void PostMensajeVentana(platform::Window* ventana, unsigned mensaje, platform::WParam wparam,
                        platform::LParam lparam);
platform::LResult EnviaMensajeHwnd(platform::WindowHandle hwnd, unsigned mensaje, platform::WParam wparam,
                                   platform::LParam lparam);

// Pumping of the calling thread's queue. Taking a WM_QUIT consumes it and
// stops the pumping; it does not reach the main loop afterwards.
// Mode 1 dispatches every pending message, mode 0 drops them; any other mode
// is reported and pumps nothing. Returns 0.
int ProcesaMensajes(int modo);
// Dispatches the pending messages of that id and drops the others.
void ProcesaMensajesDeTipo(unsigned mensaje);
// True when a message other than WM_QUIT was taken and dispatched.
bool ProcesaUnMensaje();
// Takes one message and dispatches it only when it has that id; true when
// one other than WM_QUIT was taken.
bool ProcesaUnMensajeDeTipo(unsigned mensaje);
// Takes one message without dispatching it; true when one was taken.
bool QuitaUnMensaje();
// Dispatches pending messages until a key, command or mouse-button message
// (taken and not dispatched: true); false when the queue runs dry.
bool HayEntradaUsuario();

// Waits n milliseconds on a monotonic clock without pumping messages; returns
// the clock's last reading in milliseconds.
long EsperaTicks(long n);

// Ctrl, Shift and Alt all held.
bool TeclasEspeciales();
// At least one of them held.
bool AlgunaTeclaEspecial();

// Steps that do nothing, kept where callers call them.
void NadaQueHacer();
void FuncionVacia(const char* texto, const char* letras);
bool RetornaCierto();
bool RetornaCierto2();
