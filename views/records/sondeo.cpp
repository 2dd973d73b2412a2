/*
 * Pairs a list's polling flag and due time with messages that add it to or remove it from the main
 * window's polling.
 */
#include "views/records/sondeo.h"

#include <QWidget>

#include <ctime>

#include "core/avisos.h"
#include "core/mensajes_ventana.h"

void IniciaSondeo(QWidget* lista, platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion,
                  int64_t ahora) {
  if (*pedir_ciclico) {
    ASERCION_TEXTO(false, "pedir_ciclico == false");
    return;
  }
  // With `ahora` at 100 the first request is due at 101; 0 counts as a given time, giving 1.
  platform::SendWindowMessage(platform::MainWindow(), WM_REGISTRA_SONDEO, handle, 0);
  *pedir_ciclico = true;
  *proxima_peticion = (ahora >= 0 ? ahora : static_cast<int64_t>(std::time(nullptr))) + 1;
  lista->setFocus();
}

void ParaSondeo(platform::WindowHandle handle, bool* pedir_ciclico, int64_t* proxima_peticion) {
  // Makes a repeated stop harmless: no second message is sent.
  if (!*pedir_ciclico) return;
  platform::SendWindowMessage(platform::MainWindow(), WM_QUITA_SONDEO, handle, 0);
  *pedir_ciclico = false;
  *proxima_peticion = 0;
}
