/*
 * Starts Qt once for the whole test program, resets the program's shared state around each window
 * test, and supplies checks on dialogs. A global gtest environment owns the QApplication, so it
 * exists before the first fixture is set up and outlives the last one. The fixture builds a
 * configuration under its own home folder and lends the program a raw pointer to it, which
 * teardown withdraws before destroying the object. The free functions run queued events, measure a
 * dialog against its screen, and repeat one test in a child process with another screen size.
 */
#include "tests/app/prueba_qt.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/traductor.h"
#include "core/usuarios.h"
#include "platform/key_state.h"

namespace prueba {
namespace {

class EntornoQt : public ::testing::Environment {
 public:
  // The 0 given to setenv keeps a platform already chosen, which is how a child started by
  // RepiteEnPantalla gets its configured screen instead of the plain one.
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication refers to argc and argv for its whole life, so they are static and not locals
    // of this call.
    static int argc = 1;
    static char nombre[] = "app_tests";
    static char* argv[] = {nombre, nullptr};
    aplicacion_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete aplicacion_;
    aplicacion_ = nullptr;
  }

 private:
  QApplication* aplicacion_ = nullptr;
};

// Runs during static initialisation, before the tests start; gtest takes ownership of the
// environment and deletes it.
const ::testing::Environment* const g_entorno = ::testing::AddGlobalTestEnvironment(new EntornoQt());

}  // namespace

void PruebaQt::SetUp() {
  PruebaConEntorno::SetUp();
  variable_home_.emplace("SETARA_HOME", home_.path().c_str());
  ReiniciaTraductor();
  ReiniciaUsuarios();
  platform::DefaultKeyState().ReleaseAll();
  cfg_.emplace();
  FijaTarsyCfg(&*cfg_);
}

void PruebaQt::TearDown() {
  QApplication::closeAllWindows();
  ProcesaEventos();
  // A quit asked for while no loop of the application ran (the frame's
  // File › Exit outside QApplication::exec) is kept by Qt for the next
  // loop, which then ends at once: every later box and dialog of the
  // program would come back unanswered. The test that leaves one fails,
  // and the next starts without it (exec clears it).
  QEventLoop bucle;
  // With nothing pending this timer ends the loop with 0. With a quit pending exec returns -1
  // without running it, so a nonzero result reveals the quit.
  QTimer::singleShot(0, &bucle, [&bucle] { bucle.exit(0); });
  if (bucle.exec() != 0) {
    ADD_FAILURE() << "a quit was left pending: the next loop would end at once";
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  ReiniciaUsuarios();
  ReiniciaTraductor();
  platform::DefaultKeyState().ReleaseAll();
  // Withdraws the pointer lent in SetUp before reset destroys its target; in the other order it
  // would dangle.
  FijaTarsyCfg(nullptr);
  cfg_.reset();
  variable_home_.reset();
  PruebaConEntorno::TearDown();
}

void PruebaQt::CargaIngles() {
  EscribeWindows(cfg_->GetPathIdiomas(),
                 "# índice\n00.00\n2\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n"
                 "10, 0, \"Español\", \"entorno_es.txt\", \"datos_es.txt\"\n");
  const std::filesystem::path idiomas = cfg_->GetPathIdm();
  EscribeWindows(idiomas / "entorno_en.txt",
                 "14\n"
                 "1, \"Aceptar\", \"OK\"\n"
                 "2, \"Cancelar\", \"Cancel\"\n"
                 "3, \"Usuarios\", \"Users\"\n"
                 "4, \"Usuario\", \"User\"\n"
                 "5, \"Idioma actual y disponibles\", \"Current and available languages\"\n"
                 "6, \"Disponibles:\", \"Available:\"\n"
                 "7, \"&Archivo\", \"&File\"\n"
                 "8, \"Idioma\", \"Language\"\n"
                 "9, \"Salir\", \"Exit\"\n"
                 "10, \"Guardar\", \"Save\"\n"
                 "11, \"Guardar en:\", \"Save in:\"\n"
                 "12, \"No se puede borrar al Superusuario\", \"The superuser cannot be deleted\"\n"
                 "13, \"Identificación\", \"Log in\"\n"
                 "14, \"%s queda como está: %s es de %s@ no del usuario con el que se ejecuta el programa\", "
                 "\"%s is left as it is: %s belongs to %s@ not to the user the program runs as\"\n");
  EscribeWindows(idiomas / "datos_en.txt", "0\n0\n0\n0\n");
  EscribeWindows(idiomas / "entorno_es.txt", "0\n");
  EscribeWindows(idiomas / "datos_es.txt", "0\n0\n0\n0\n");
  // The language is chosen before the translator loads, and the last check proves 9 took effect. A
  // failed ASSERT leaves only this function, so the calling test goes on.
  cfg_->SetIdioma(9);
  ASSERT_TRUE(InicTraductor(cfg_->GetPathIdiomas(), true));
  ASSERT_EQ(IdiomaActual(), 9);
}

bool PruebaQt::CajaContiene(const std::string& texto) const {
  for (const std::string& t : TextosCajas()) {
    if (t.find(texto) != std::string::npos) return true;
  }
  return false;
}

void ProcesaEventos() {
  // Handling an event may post others, so one pass may not be enough; a fixed number also ends
  // when events keep reposting themselves.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void DentroDePantalla(QWidget* d, QLabel* etiqueta, const std::string& ruta) {
  const QRect pantalla = d->screen()->availableGeometry();
  EXPECT_LE(d->frameGeometry().width(), pantalla.width());
  EXPECT_TRUE(pantalla.contains(d->geometry()))
      << d->geometry().x() << "," << d->geometry().y() << " " << d->width() << "x" << d->height();
  int botones = 0;
  for (QPushButton* b : d->findChildren<QPushButton*>()) {
    if (!b->isVisible()) continue;
    ++botones;
    EXPECT_TRUE(pantalla.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->text().toStdString();
  }
  // Without visible buttons the loop checks nothing, so the count keeps it from passing empty.
  EXPECT_GE(botones, 2);
  ASSERT_NE(etiqueta, nullptr);
  QString leido = etiqueta->text();
  // The label's text may hold zero-width spaces as break points; the tooltip must match the path
  // without them.
  leido.remove(QChar(0x200B));
  EXPECT_EQ(leido.toStdString(), ruta);
  EXPECT_EQ(etiqueta->toolTip().toStdString(), ruta);
  EXPECT_TRUE(QRect(QPoint(0, 0), d->size()).contains(QRect(etiqueta->mapTo(d, QPoint(0, 0)), etiqueta->size())));
  // Lays the text out again in the label's font and width to examine single lines. Under WordWrap
  // a stretch with no break point overruns, which shows as a natural width above ancho.
  QTextLayout lineas(etiqueta->text(), etiqueta->font());
  QTextOption opcion;
  opcion.setWrapMode(QTextOption::WordWrap);
  lineas.setTextOption(opcion);
  const int ancho = etiqueta->contentsRect().width();
  qreal alto = 0;
  lineas.beginLayout();
  for (QTextLine l = lineas.createLine(); l.isValid(); l = lineas.createLine()) {
    l.setLineWidth(ancho);
    EXPECT_LE(l.naturalTextWidth(), ancho);
    alto += l.height();
  }
  lineas.endLayout();
  // The cast drops the fraction: three lines of 15.2 add up to 45.6 and fit a height of 45.
  EXPECT_LE(static_cast<int>(alto), etiqueta->contentsRect().height());
}

void RepiteEnPantalla(const std::filesystem::path& carpeta, int ancho, int alto, const std::string& prueba) {
  const std::filesystem::path config = carpeta / "pantalla.json";
  EscribeFichero(config, "{\"screens\": [{\"name\": \"ancha\", \"x\": 0, \"y\": 0, \"width\": " +
                             std::to_string(ancho) + ", \"height\": " + std::to_string(alto) +
                             ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
  QProcess hijo;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"),
                 QStringLiteral("offscreen:configfile=") + QString::fromStdString(config.string()));
  entorno.insert(QStringLiteral("SETARA_PRUEBA_PANTALLA_ANCHA"), QStringLiteral("1"));
  hijo.setProcessEnvironment(entorno);
  hijo.setProcessChannelMode(QProcess::MergedChannels);
  hijo.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + QString::fromStdString(prueba)});
  ASSERT_TRUE(hijo.waitForFinished(120000));
  const std::string salida = hijo.readAll().toStdString();
  EXPECT_EQ(hijo.exitCode(), 0) << salida;
  // The exit code is not enough: a filter that matches no test also ends with 0, but reports 0
  // tests passed.
  EXPECT_NE(salida.find("[  PASSED  ] 1 test"), std::string::npos) << salida;
}

}  // namespace prueba
