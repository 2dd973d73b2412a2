// The relay search after a whole scan: the test relay on a pseudo-terminal
// answers at address 0 at two speeds with one stop bit, as an LPDF7200; a
// second port is left unselected.
#include "tests/capturas/busqueda_capturas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

#include "app/busqueda_rele_dlg.h"
#include "platform/serial_port.h"
#include "widgets/guarda_imagen.h"
#include "tests/relay/rele_cliente.h"

bool CapturaBusquedaRele(const std::string& fichero) {
  prueba::ReleProceso rele(prueba::ReleProceso::Linea::Pty, "0");
  if (!rele.Listo() || !rele.Orden("lineas 19200,9600 1") ||
      !rele.Orden("identidad 0 05 81 04 00 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03")) {
    std::printf("FALLA %s (relay)\n", fichero.c_str());
    return false;
  }
  platform::RegisterSerialPort("COM4", rele.pty());
  MAPA_PUERTOS puertos;
  puertos[4] = PuertoCOM(4, 0, "USB Serial Port (COM4)");
  puertos[7] = PuertoCOM(7, 0, "Communications Port (COM7)");
  CDlgSearchRele dialogo(puertos);
  dialogo.resize(900, 420);
  dialogo.move(24, 24);
  dialogo.show();
  dialogo.puertos()->item(1)->setSelected(false);
  dialogo.boton_inicio()->click();
  dialogo.conexiones()->scrollToTop();
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 20);
  const QRect marco = dialogo.frameGeometry();
  QPixmap imagen =
      QGuiApplication::primaryScreen()->grabWindow(0, marco.x(), marco.y(), marco.width(), marco.height());
  dialogo.hide();
  platform::UnregisterSerialPort("COM4");
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}
