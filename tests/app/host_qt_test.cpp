// The program's own host. A mail handed to the mail program: the call is
// modal (the windows are disabled, the wait cursor is up) but the event loop
// keeps running while the mail program runs, so the windows repaint. The
// stand-in xdg-email waits for a file that only a timer of the event loop
// writes: a blocking wait would let it run into its own time-out. The
// repaint of the main window after the configuration scans reaches every
// widget inside the frame.

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>
#include <QWidget>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/host_qt.h"
#include "app/informe_fallo_dlg.h"
#include "core/IMapi.h"
#include "platform/message_bus.h"
#include "platform/ui_loop.h"
#include "tests/app/prueba_qt.h"

namespace {

namespace fs = std::filesystem;

class Pintada : public QWidget {
 public:
  int pintadas = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++pintadas; }
};

class HostQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    anterior_ = platform::SetUiHost(&host_qt_);
    InstalaBucleInterfazQt();
    FijaBloqueoVentanasCorreo(BloqueaVentanasCorreo);
  }
  void TearDown() override {
    FijaBloqueoVentanasCorreo(nullptr);
    platform::SetChildWaiter(nullptr);
    platform::SetMainWindowRepainter(nullptr);
    platform::SetLaterRunner(nullptr);
    platform::SetUiHost(anterior_);
    PruebaQt::TearDown();
  }

  UiHostQt host_qt_;
  platform::UiHost* anterior_ = nullptr;
  prueba::DirectorioTemporal carpeta_;
  prueba::VariableEntorno path_{"PATH", (carpeta_.path().string() + ":/usr/bin:/bin").c_str()};
};

TEST_F(HostQt, TheWindowsRepaintWhileTheMailProgramRuns) {
  const fs::path senal = carpeta_ / "senal";
  // Waits up to ten seconds for the file, then fails.
  prueba::EscribeFichero(carpeta_ / "xdg-email",
                         "#!/bin/sh\ni=0\nwhile [ ! -e '" + senal.string() +
                             "' ]; do i=$((i+1)); [ $i -gt 200 ] && exit 9; sleep 0.05; done\nexit 0\n");
  ::chmod((carpeta_ / "xdg-email").c_str(), 0755);

  Pintada ventana;
  ventana.resize(200, 100);
  ventana.show();
  prueba::ProcesaEventos();

  bool habilitada_durante = true;
  bool cursor_espera = false;
  int pintadas_antes = -1;
  int pintadas_despues = -1;
  QTimer::singleShot(100, [&] {
    habilitada_durante = ventana.isEnabled();
    cursor_espera = QApplication::overrideCursor() != nullptr &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    pintadas_antes = ventana.pintadas;
    ventana.update();
  });
  QTimer::singleShot(400, [&] {
    pintadas_despues = ventana.pintadas;
    prueba::EscribeFichero(senal, "");
  });

  QElapsedTimer reloj;
  reloj.start();
  CIMapi correo;
  ASSERT_FALSE(correo.Programa().empty());
  correo.Para("soporte@vantor.example");
  correo.cuerpo = "abc";
  EXPECT_TRUE(correo.Envia());
  EXPECT_LT(reloj.elapsed(), 8000);

  EXPECT_FALSE(habilitada_durante);
  EXPECT_TRUE(cursor_espera);
  ASSERT_GE(pintadas_antes, 0) << "the event loop did not run while the mail program ran";
  EXPECT_GT(pintadas_despues, pintadas_antes) << "no repaint while the mail program ran";
  EXPECT_TRUE(ventana.isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

class Marco : public QWidget, public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override { return 0; }
};

TEST_F(HostQt, TheMainWindowsRepaintReachesTheWidgetsInside) {
  Marco marco;
  auto* hijo = new Pintada();
  hijo->setParent(&marco);
  hijo->resize(100, 50);
  marco.resize(200, 100);
  marco.show();
  prueba::ProcesaEventos();
  const int antes = hijo->pintadas;
  // Without a main window nothing is asked.
  platform::RepaintMainWindow();
  prueba::ProcesaEventos();
  EXPECT_EQ(hijo->pintadas, antes);
  platform::SetMainWindow(marco.Create());
  platform::RepaintMainWindow();
  prueba::ProcesaEventos();
  EXPECT_GT(hijo->pintadas, antes);
  platform::SetMainWindow(platform::kNoWindow);
}

}  // namespace

namespace {

std::vector<QMessageBox*> CajasVisibles() {
  std::vector<QMessageBox*> cajas;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* c = qobject_cast<QMessageBox*>(w); c != nullptr && c->isVisible()) cajas.push_back(c);
  }
  return cajas;
}

}  // namespace

// A box a job asks for (a print that failed) while the user reads another
// (the settings the print leaves out) waits until that one is closed: one
// box at a time, each answered.
TEST_F(HostQt, ABoxAskedByAJobWaitsForTheOneTheUserHasOpen) {
  platform::MessageBoxRequest a;
  a.text = "No se imprimen estos ajustes";
  a.style = MB_OK;
  platform::MessageBoxRequest b;
  b.text = "Printing failed";
  b.style = MB_OK | MB_ICONWARNING;
  std::size_t a_la_vez = 0;
  bool b_vista = false;
  bool b_tras_a = false;
  bool a_abierta = false;
  QTimer vigia;
  vigia.setInterval(10);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    const std::vector<QMessageBox*> cajas = CajasVisibles();
    a_la_vez = std::max(a_la_vez, cajas.size());
    for (QMessageBox* c : cajas) {
      if (c->text() != QString::fromStdString(b.text)) continue;
      b_vista = true;
      b_tras_a = !a_abierta;
      c->button(QMessageBox::Ok)->click();
    }
  });
  vigia.start();
  std::thread trabajo;
  QTimer::singleShot(0, [&] {
    a_abierta = true;
    trabajo = std::thread([&] { platform::CurrentUiHost().ShowMessageBox(b); });
    // The job asks several times while the box is read.
    QTimer::singleShot(400, [&] {
      for (QMessageBox* c : CajasVisibles()) {
        if (c->text() == QString::fromStdString(a.text)) {
          a_abierta = false;
          c->button(QMessageBox::Ok)->click();
        }
      }
    });
  });
  EXPECT_EQ(platform::CurrentUiHost().ShowMessageBox(a), IDOK);
  for (int vuelta = 0; vuelta < 500 && !b_vista; ++vuelta) QTest::qWait(10);
  trabajo.join();
  EXPECT_TRUE(b_vista);
  EXPECT_TRUE(b_tras_a);
  EXPECT_EQ(a_la_vez, 1u);
}

// Every character of a shown box's text can be seen: the label's text is
// the text, breaks aside; the label lies across within the box and its
// scroll area; laid out at its width as the label wraps (at blanks and at
// the breaks), no line is wider than it and the lines fit its height; the
// scroll area shows that height or scrolls through all of it; the box fits
// the screen and lies on it.
void TodoVisible(QMessageBox* caja, const std::string& texto) {
  const QRect pantalla = caja->screen()->availableGeometry();
  auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* area = caja->findChild<QScrollArea*>();
  ASSERT_NE(etiqueta, nullptr);
  QString leido = etiqueta->text();
  leido.remove(QChar(0x200B));
  EXPECT_EQ(leido.toStdString(), texto);
  EXPECT_LE(caja->width(), pantalla.width());
  EXPECT_LE(caja->height(), pantalla.height());
  // Placed on the screen as well, its buttons within reach.
  EXPECT_TRUE(pantalla.contains(caja->frameGeometry()))
      << caja->frameGeometry().x() << "," << caja->frameGeometry().y() << " " << caja->width() << "x" << caja->height();
  for (QAbstractButton* b : caja->buttons()) {
    EXPECT_TRUE(pantalla.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->text().toStdString();
  }
  const QRect en_caja(etiqueta->mapTo(caja, QPoint(0, 0)), etiqueta->size());
  // Where the text is seen: its scroll area, or else the box.
  const QWidget* ventana = area != nullptr ? area->viewport() : static_cast<QWidget*>(caja);
  const QRect vista(ventana->mapTo(caja, QPoint(0, 0)), ventana->size());
  EXPECT_GE(en_caja.left(), 0);
  EXPECT_LE(en_caja.right(), caja->width() - 1);
  EXPECT_GE(en_caja.left(), vista.left());
  EXPECT_LE(en_caja.right(), vista.right());
  const int ancho = etiqueta->contentsRect().width();
  QString disposicion = etiqueta->text();
  disposicion.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout lineas(disposicion, etiqueta->font());
  QTextOption opcion;
  opcion.setWrapMode(QTextOption::WordWrap);
  lineas.setTextOption(opcion);
  lineas.beginLayout();
  qreal alto = 0;
  int caracteres = 0;
  for (QTextLine l = lineas.createLine(); l.isValid(); l = lineas.createLine()) {
    l.setLineWidth(ancho);
    EXPECT_LE(l.naturalTextWidth(), ancho) << disposicion.mid(l.textStart(), l.textLength()).toStdString();
    alto += l.height();
    caracteres += l.textLength();
  }
  lineas.endLayout();
  EXPECT_EQ(caracteres, disposicion.size());
  EXPECT_LE(static_cast<int>(alto), etiqueta->contentsRect().height());
  EXPECT_LE(etiqueta->heightForWidth(etiqueta->width()), etiqueta->height());
  // What the scroll area does not show, it scrolls to.
  const int oculto = std::max(0, en_caja.bottom() - vista.bottom());
  ASSERT_TRUE(area != nullptr || oculto == 0) << "the text's last " << oculto << " pixels are not shown";
  if (area != nullptr) {
    EXPECT_EQ(area->verticalScrollBar()->maximum(), oculto);
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), oculto > 0);
  }
}

// A rectangle is brought within an area: no larger than it, moved in from
// the edges it crosses, its top-left corner kept on the area last.
TEST(DentroDeArea, ARectangleComesWithinTheArea) {
  const QRect pantalla(0, 0, 1280, 800);
  const QRect segunda(-1600, 0, 1600, 900);  // a screen to the left of the first
  const struct {
    QRect rectangulo;
    QRect area;
    QRect esperado;
  } casos[] = {
      {QRect(100, 80, 700, 500), pantalla, QRect(100, 80, 700, 500)},
      {QRect(0, 0, 1600, 981), pantalla, QRect(0, 0, 1280, 800)},      // left on a larger screen
      {QRect(300, 40, 1200, 700), pantalla, QRect(80, 40, 1200, 700)},  // off the right edge
      {QRect(-50, 700, 400, 300), pantalla, QRect(0, 500, 400, 300)},   // off the left and bottom edges
      {QRect(-1500, 10, 800, 600), segunda, QRect(-1500, 10, 800, 600)},
      {QRect(-1500, 10, 800, 600), pantalla, QRect(0, 10, 800, 600)},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(DentroDeArea(c.rectangulo, c.area), c.esperado)
        << c.rectangulo.x() << "," << c.rectangulo.y() << " " << c.rectangulo.width() << "x" << c.rectangulo.height();
  }
}

// A box nearly as wide as the screen that a window manager (or the user)
// moves off the screen once it is shown comes back within it, whole.
TEST_F(HostQt, ABoxMovedOffTheScreenComesBackWithinIt) {
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  platform::MessageBoxRequest r;
  r.text = "No se puede escribir en el fichero /srv/" + std::string(400, 'x') + ".xml: not permitted";
  r.style = MB_OK | MB_ICONWARNING;
  std::unique_ptr<QMessageBox> caja = CreaCajaMensaje(r);
  caja->show();
  QApplication::processEvents();
  ASSERT_GT(caja->frameGeometry().width(), pantalla.width() / 2);
  for (const QPoint& sitio : {QPoint(pantalla.width() / 2, 10), QPoint(-400, -300),
                              QPoint(pantalla.right() - 20, pantalla.bottom() - 20)}) {
    SCOPED_TRACE(std::to_string(sitio.x()) + "," + std::to_string(sitio.y()));
    caja->move(sitio);
    QTRY_VERIFY_WITH_TIMEOUT(pantalla.contains(caja->frameGeometry()), 2000);
    ASSERT_NO_FATAL_FAILURE(TodoVisible(caja.get(), r.text));
  }
  caja->close();
}

// A box is as wide as its text needs, within the screen, and as tall as its
// text wraps: every word of it is shown whole on a line, a path that fits
// stays on one line, and a path longer than the screen allows wraps after
// its slashes (the text the user reads and copies is the same). Long lists
// of settings wrap at their blanks; a text taller than the screen scrolls.
// On a screen wider than 1000 pixels too (run again in a process of its
// own on such a screen), where the framework's box would stop and cut them.
TEST_F(HostQt, ABoxShowsItsWholeTextWithinTheScreen) {
  const std::string carpeta = "/home/ajustador/Documentos/Vantor/Setara/ajustes/impresion";
  std::string honda = carpeta;
  for (int i = 0; i < 12; ++i) honda += "/subcarpeta_de_la_instalacion_" + std::to_string(i);
  std::string hogar = "/srv/instalaciones";
  while (hogar.size() < 175) hogar += "/subestacion_norte_220kV_posicion_linea";
  hogar.resize(175);
  std::string acronimos;
  for (int i = 0; i < 60; ++i) acronimos += (i > 0 ? ", " : "") + std::string("I51N_CURVA_") + std::to_string(i);
  std::string alto;
  for (int i = 0; i < 120; ++i) alto += "Ajuste " + std::to_string(i) + ": valor fuera de su rango\n";
  alto += "FIN";
  const struct {
    std::string texto;
    std::string ruta;  // a path in it, or empty
    bool ruta_entera;  // on one line
  } casos[] = {
      {"No program could open the file to print. The file is at " + carpeta + "/LPDF7200.html",
       carpeta + "/LPDF7200.html", true},
      {"No program could open the file to print. The file is at " + honda + "/l.html", honda + "/l.html", false},
      {"Fichero files/registros_xml_exportacion_de_sucesos_faltas_e_historicos.cpp, línea 1234\n\n"
       "Aserción fallida: encontrado_en_el_documento_la_seccion_de_registros_pedida == true",
       "", true},
      {"El informe generado se almacena en el fichero\n" + honda +
           "/CRASHMELTRIX_261211_140312_214.ZIP\n\nSi desea puede enviar este fichero más adelante a la siguiente "
           "dirección: \n\tsoporte@vantor.example",
       honda + "/CRASHMELTRIX_261211_140312_214.ZIP", false},
      {"El documento XML no admite el tipo de un ajuste\nAjustes: " + acronimos, "", true},
      {"No se imprimen estos ajustes, porque el documento XML no admite su tipo: " + acronimos, "", true},
      {"Ningún ajuste elegido tiene valor nuevo que imprimir. Para imprimir los valores leídos del equipo, pulse "
       "antes «Aceptar ajustes actuales», que los pasa a la columna de valores nuevos, y vuelva a imprimir.",
       "", true},
      {"Falla la impresión: " + hogar + "/impresion/LPDF7200.html", "", true},
      {alto, "", true},
  };
  const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
  const char* ancha = std::getenv("SETARA_PRUEBA_PANTALLA_ANCHA");
  if (ancha != nullptr) {
    ASSERT_GT(pantalla.width(), 1000);
  }
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto.substr(0, 80));
    platform::MessageBoxRequest r;
    r.text = c.texto;
    r.style = MB_OK | MB_ICONWARNING;
    std::unique_ptr<QMessageBox> caja = CreaCajaMensaje(r);
    caja->show();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(TodoVisible(caja.get(), c.texto));
    auto* etiqueta = caja->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics fm(etiqueta->font());
    const int sitio = etiqueta->contentsRect().width();
    if (!c.ruta.empty()) {
      const int ancho_ruta = fm.horizontalAdvance(QString::fromStdString(c.ruta));
      EXPECT_EQ(ancho_ruta <= sitio, c.ruta_entera);
      // A path wraps only after its slashes.
      EXPECT_EQ(etiqueta->text().contains(QChar(0x200B)), !c.ruta_entera);
      for (qsizetype i = etiqueta->text().indexOf(QChar(0x200B)); i >= 0;
           i = etiqueta->text().indexOf(QChar(0x200B), i + 1)) {
        EXPECT_EQ(etiqueta->text()[i - 1], QLatin1Char('/'));
      }
    }
    // The tall text scrolls; the others are shown whole.
    auto* area = caja->findChild<QScrollArea*>();
    EXPECT_EQ(area != nullptr && area->verticalScrollBar()->isVisible(), &c == &casos[std::size(casos) - 1]);
    caja->close();
  }
  if (ancha != nullptr) return;
  // Again on a screen of 1920 by 1080.
  prueba::RepiteEnPantalla(dir(), 1920, 1080, "HostQt.ABoxShowsItsWholeTextWithinTheScreen");
}

namespace {

// A window of the program: a widget the message bus knows by its handle.
class VentanaPrueba : public QWidget, public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override { return 0; }
};

}  // namespace

// A box the window system puts off the screen once it is shown (as a
// window manager may report it while it frames it, or as a user drags it)
// comes back over its window, never to the screen's corner where the edges
// stop it; the same when its window went meanwhile and the main window
// stands.
TEST_F(HostQt, ABoxPutOffTheScreenComesBackOverItsWindow) {
  VentanaPrueba principal;
  principal.setGeometry(300, 200, 400, 300);
  principal.show();
  platform::SetMainWindow(principal.Create());
  const QPoint esperado = principal.frameGeometry().center();
  for (const QPoint fuera : {QPoint(-60, -40), QPoint(-5000, 30), QPoint(40, -5000)}) {
    SCOPED_TRACE(std::to_string(fuera.x()) + "," + std::to_string(fuera.y()));
    platform::MessageBoxRequest r;
    r.text = "El equipo puede haber entregado registros pendientes que no han llegado";
    r.caption = "Setara";
    r.style = MB_OK | MB_SYSTEMMODAL | MB_ICONWARNING;
    r.owner = platform::MainWindow();
    bool vista = false;
    QPoint antes;
    QPoint despues;
    QTimer::singleShot(0, [&] {
      auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (caja == nullptr) return;
      vista = true;
      antes = caja->frameGeometry().center();
      caja->windowHandle()->setFramePosition(fuera);
      // The window system's move, and what the box makes of it.
      QTest::qWait(100);
      despues = caja->frameGeometry().center();
      caja->done(QMessageBox::Ok);
    });
    host_qt_.ShowMessageBox(r);
    ASSERT_TRUE(vista);
    EXPECT_LE((antes - esperado).manhattanLength(), 4) << antes.x() << "," << antes.y();
    EXPECT_LE((despues - esperado).manhattanLength(), 4)
        << despues.x() << "," << despues.y() << " over " << esperado.x() << "," << esperado.y();
  }
  platform::SetMainWindow(platform::kNoWindow);
  principal.Destroy();
}

// A box opens centred over its window: the owner named, else the dialog
// the user has open, else the main window, never at a corner of the screen
// over the main window's title. Return closes it, whatever its icon: a
// failure's box as an information box.
TEST_F(HostQt, ABoxOpensOverItsWindowAndReturnClosesIt) {
  VentanaPrueba principal;
  principal.setGeometry(200, 150, 400, 300);
  principal.show();
  platform::SetMainWindow(principal.Create());
  QDialog dialogo(&principal);
  dialogo.setGeometry(60, 50, 300, 200);
  struct Caso {
    const char* nombre;
    bool con_dueno;      // the main window named as the owner
    bool con_dialogo;    // a modal dialog open meanwhile
  };
  const Caso casos[] = {{"owner named", true, false}, {"no owner", false, false}, {"dialog open", false, true}};
  for (const Caso& c : casos) {
    if (c.con_dialogo) {
      dialogo.setWindowModality(Qt::ApplicationModal);
      dialogo.show();
      QApplication::processEvents();
    }
    const QWidget* sobre = c.con_dialogo ? static_cast<QWidget*>(&dialogo) : &principal;
    for (const unsigned icono : {MB_ICONWARNING, MB_ICONINFORMATION, MB_ICONERROR}) {
      SCOPED_TRACE(std::string(c.nombre) + " " + std::to_string(icono));
      platform::MessageBoxRequest r;
      r.text = "El equipo siguió ocupado";
      r.caption = "Setara";
      r.style = MB_OK | MB_SYSTEMMODAL | icono;
      if (c.con_dueno) r.owner = platform::MainWindow();
      bool vista = false;
      bool cerrada = false;
      QPoint centro;
      QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (caja == nullptr) return;
        vista = true;
        centro = caja->frameGeometry().center();
        QTest::keyClick(caja, Qt::Key_Return);
        QApplication::processEvents();
        cerrada = !caja->isVisible();
        if (!cerrada) caja->done(QMessageBox::Cancel);
      });
      const int respuesta = host_qt_.ShowMessageBox(r);
      ASSERT_TRUE(vista);
      EXPECT_TRUE(cerrada) << "Return left the box open";
      EXPECT_EQ(respuesta, IDOK);
      const QPoint esperado = sobre->frameGeometry().center();
      EXPECT_LE((centro - esperado).manhattanLength(), 4)
          << centro.x() << "," << centro.y() << " over " << esperado.x() << "," << esperado.y();
    }
  }
  dialogo.hide();
  platform::SetMainWindow(platform::kNoWindow);
  principal.Destroy();
}
