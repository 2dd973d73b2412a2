// Pictures of the side-bar context menu over a list and of the coloured
// toolbar, for checking their look. The menu's texts stand for what the
// right-hand view gives a settings list; they are taken once, in Spanish.
#include "tests/capturas/controles_capturas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "widgets/barra_color.h"
#include "widgets/menu_lateral.h"
#include "widgets/guarda_imagen.h"

namespace {

// Polls the event loop until ms milliseconds have passed, so that queued shows, repaints and state
// changes reach the screen before a grab. A plain sleep would leave them pending. The 20 caps one
// pass, so the clock is checked again even under a steady stream of events.
void EsperaControles(int ms) {
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Window id 0 means the screen itself, so the grab holds window frames and popups, and also
// anything else lying over the area. zona must therefore be in screen coordinates and already
// painted.
bool GuardaZona(const QRect& zona, const std::string& fichero) {
  QPixmap imagen = QGuiApplication::primaryScreen()->grabWindow(0, zona.x(), zona.y(), zona.width(), zona.height());
  const bool ok = GuardaImagen(imagen.toImage(), fichero);
  std::printf("%s %s\n", ok ? "escrita" : "FALLA", fichero.c_str());
  return ok;
}

// A stand-in for a command's toolbar image: a standard icon on the
// toolbar's silver.
QImage ImagenComando(QStyle::StandardPixmap icono) {
  QImage imagen(16, 16, QImage::Format_RGB32);
  imagen.fill(QColor(192, 192, 192));
  QPainter p(&imagen);
  p.drawPixmap(0, 0, QApplication::style()->standardIcon(icono).pixmap(16, 16));
  return imagen;
}

bool CapturaMenu(const std::string& fichero) {
  QWidget lista;
  lista.setWindowTitle(QStringLiteral("Setara"));
  lista.setStyleSheet(QStringLiteral("background: white"));
  lista.resize(420, 300);
  lista.move(24, 24);
  lista.show();
  EsperaControles(300);

  struct Comando {
    int id;
    const char* texto;
    QStyle::StandardPixmap icono;
  };
  // A null texto marks a separator; its id and icon are then not read.
  const Comando comandos[] = {
      {590, "Copiar", QStyle::SP_FileDialogDetailedView},
      {591, "Pegar", QStyle::SP_FileDialogContentsView},
      {0, nullptr, QStyle::SP_CustomBase},
      {320, "Aceptar ajustes actuales", QStyle::SP_DialogApplyButton},
      {321, "Ajustes nuevos por defecto", QStyle::SP_DialogResetButton},
      {0, nullptr, QStyle::SP_CustomBase},
      {260, "Guardar", QStyle::SP_DialogSaveButton},
      {261, "Abrir", QStyle::SP_DialogOpenButton},
      {500, "Imprimir", QStyle::SP_FileIcon},
  };
  // Sized once and never grown, so the item addresses handed to the menu stay put. Being declared
  // before the menu, the vector is also destroyed after it. Separator rows leave their entry
  // unused.
  std::vector<ENTRADA_COMANDO> entradas(std::size(comandos));
  CSideBarMenu menu(&lista);
  for (std::size_t i = 0; i < std::size(comandos); ++i) {
    if (comandos[i].texto == nullptr) {
      menu.AnadeSeparador();
      continue;
    }
    entradas[i].id = comandos[i].id;
    entradas[i].item.bitmap = ImagenComando(comandos[i].icono);
    PonTextoItemMenu(&entradas[i].item, comandos[i].texto);
    QAction* accion = menu.AnadeItem(comandos[i].id, &entradas[i].item);
    // One disabled command, so that the picture shows that look beside the enabled ones.
    if (comandos[i].id == 591) accion->setEnabled(false);
  }
  menu.SetBoldItem(320);
  menu.SetBarText(QStringLiteral("Lista de ajustes"));
  const QPoint origen = lista.mapToGlobal(QPoint(60, 40));
  // popup() returns at once, where exec() would block here until the menu closed and leave no
  // chance to take the picture.
  menu.popup(origen);
  EsperaControles(300);
  // The pointer over the second command band shows the selection.
  QAction* sobre = menu.actions().at(3);
  menu.setActiveAction(sobre);
  EsperaControles(300);
  // The menu is a window of its own and may reach past the list's frame, so the area is the
  // smallest rectangle that holds both.
  const QRect zona = lista.frameGeometry().united(menu.geometry());
  const bool ok = GuardaZona(zona, fichero);
  menu.hide();
  lista.hide();
  return ok;
}

bool CapturaBarra(const std::string& salida, const std::string& sufijo) {
  QWidget ventana;
  ventana.setWindowTitle(QStringLiteral("Setara"));
  auto* caja = new QVBoxLayout(&ventana);
  caja->setContentsMargins(0, 0, 0, 0);
  auto* barra = new CToolBarCtrlColor(&ventana, QColor(192, 192, 192), "COM1 19200 8E1");
  barra->addSeparator();
  barra->addAction(QApplication::style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Pedir"));
  barra->addAction(QApplication::style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Enviar"));
  barra->addSeparator();
  barra->addAction(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Guardar"));
  barra->addAction(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Abrir"));
  barra->addSeparator();
  caja->addWidget(barra);
  auto* fondo = new QLabel(&ventana);
  fondo->setStyleSheet(QStringLiteral("background: white"));
  // The stretch of 1 gives the label the height that the toolbar leaves over.
  caja->addWidget(fondo, 1);
  ventana.resize(520, 90);
  ventana.move(24, 24);
  ventana.show();
  EsperaControles(300);
  barra->PonTextoBarra(QString::fromUtf8("Subestación Norte\\001-LPDF7200\\Ajustes\\Protección\\Sobreintensidad de "
                                         "fases\\Unidad instantánea"));
  EsperaControles(300);
  bool ok = GuardaZona(ventana.frameGeometry(), salida + "/barra_color_final_" + sufijo + ".png");
  // The band's rectangle is in the toolbar's coordinates; the event needs the same point in screen
  // coordinates as well.
  const QPointF punto = barra->RectBanda().center();
  QMouseEvent pulsa(QEvent::MouseButtonPress, punto, barra->mapToGlobal(punto), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers before it returns and takes no ownership, so an event on the stack is right
  // here; postEvent would need one from the heap. Only a press is sent, with no release, and the
  // second picture shows the band after it.
  QCoreApplication::sendEvent(barra, &pulsa);
  EsperaControles(300);
  ok &= GuardaZona(ventana.frameGeometry(), salida + "/barra_color_inicio_" + sufijo + ".png");
  ventana.hide();
  return ok;
}

}  // namespace

bool CapturasControles(const std::string& salida) {
  bool ok = CapturaMenu(salida + "/menu_contexto.png");
  // &= evaluates its right side even when ok is already false, so a failed menu picture does not
  // stop the toolbar ones, and one failure is enough to return false.
  ok &= CapturaBarra(salida, "es");
  return ok;
}
