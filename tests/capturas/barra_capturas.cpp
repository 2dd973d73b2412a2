// Pictures of the status bar in the middle of a transfer and of the cancel
// dialog, for checking their look.
#include "tests/capturas/barra_capturas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>

#include <cstdio>

#include "app/barra_estado.h"
#include "widgets/dlg_cancelar_qt.h"
#include "core/comunes_mensajes.h"
#include "platform/cancel_source.h"
#include "widgets/guarda_imagen.h"

namespace {

// Keeps the event loop turning instead of sleeping, so that painting, timers and window-system
// replies go on while the time runs out.
void EsperaBarra(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Copies the rectangle from the primary screen instead of rendering the widget, so the window's
// frame and whatever lies over it come out too. The area must therefore be visible and already
// painted when this is called.
bool Guarda(const QRect& marco, const std::string& fichero) {
  QPixmap imagen =
      QGuiApplication::primaryScreen()->grabWindow(0, marco.x(), marco.y(), marco.width(), marco.height());
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

}  // namespace

bool CapturasBarraEstado(const std::string& salida, const std::string& sufijo) {
  QMainWindow marco;
  marco.setWindowTitle(QStringLiteral("Setara"));
  auto* centro = new QLabel(&marco);
  centro->setStyleSheet(QStringLiteral("background: white"));
  marco.setCentralWidget(centro);
  auto* barra = new CStatusBarDC(&marco);
  marco.setStatusBar(barra);
  barra->PonMarco(&marco);
  marco.resize(1000, 160);
  marco.move(24, 24);
  marco.show();
  EsperaBarra(300);
  barra->PonBordes(marco.width(), false);
  MAPA_PUERTOS puertos;
  puertos[1] = PuertoCOM(1, 0, "COM1");
  puertos[3] = PuertoCOM(3, 0, "COM3");
  barra->PonPanelPuertos(true);
  barra->ActualizaPanelPuertos(puertos);
  int64_t ahora = 0;
  // The clock reads the local by reference: moving it from 0 to 42000 further down makes the bar
  // see time pass without the capture waiting for it.
  barra->PonReloj([&] { return ahora; });
  const char* panel0 = "Norte\\001-LPDF7200\\Ajustes";
  // The texts travel as pointers inside an integer parameter. String literals last as long as the
  // program, so the pointers stay valid whenever the bar reads them.
  barra->TrataMensaje(WM_MENSAJE_MARCO, reinterpret_cast<platform::WParam>(panel0), 0, nullptr);
  barra->TrataMensaje(WM_TEXTO_ESTADO, reinterpret_cast<platform::WParam>(".0:120Leyendo ajustes"), 0, nullptr);
  ahora = 42000;
  barra->TrataMensaje(WM_TEXTO_ESTADO, reinterpret_cast<platform::WParam>(".45"), 0, nullptr);
  barra->TrataMensaje(WM_LAMPARA_TX_ON, 1, 0, nullptr);
  // The receive lamp at the last try an installation allows, its number of
  // two digits.
  barra->TrataMensaje(WM_LAMPARA_RX_ON, 9, 0, nullptr);
  EsperaBarra(300);
  const QRect r = marco.frameGeometry();
  bool ok = Guarda(r, salida + "/barra_estado_" + sufijo + ".png");

  // The cancel dialog over the disabled frame.
  InstalaDlgCancelar(&marco);
  platform::OpenCancel(true);
  if (QDialog* d = DlgCancelar().Dialogo()) d->move(r.x() + 300, r.y() + 30);
  EsperaBarra(600);
  // Asked for again because events ran during the wait and the dialog may have gone. Without it
  // there is no picture, and the result is a failure even if the bar's was saved.
  if (QDialog* d = DlgCancelar().Dialogo()) {
    ok &= Guarda(d->frameGeometry(), salida + "/cancelar_" + sufijo + ".png");
  } else {
    ok = false;
  }
  // Closed and uninstalled while the frame it was installed on still exists.
  platform::CloseCancel();
  QuitaDlgCancelar();
  marco.hide();
  return ok;
}
