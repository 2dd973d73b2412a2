// The built program in processes of its own, on a private SETARA_HOME: one
// interactive program per work folder, batch runs side by side.
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/instancia_unica.h"
#include "tests/app/prueba_qt.h"

namespace {

namespace fs = std::filesystem;

class InstanciaUnicaPrueba : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    entorno_ = QProcessEnvironment::systemEnvironment();
    entorno_.insert("SETARA_HOME", QString::fromStdString(Home().string()));
    entorno_.insert("QT_QPA_PLATFORM", "offscreen");
    fs::create_directories(cfg().GetPathTmp());
  }

  // The companion tool's hand-over skips the login, so that nobody has to
  // answer it.
  std::unique_ptr<QProcess> Arranca(const QStringList& argumentos) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(entorno_);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(SETARA_EXE, argumentos);
    EXPECT_TRUE(p->waitForStarted(10000));
    return p;
  }
  static QStringList Interactivo() { return {"0x0C0A", "perfil", "ident"}; }
  std::string Traza() { return prueba::LeeFichero(cfg().GetPathTraceLog()); }

  QProcessEnvironment entorno_;
};

TEST_F(InstanciaUnicaPrueba, ASecondInteractiveStartBringsTheFirstForwardAndEnds) {
  auto primera = Arranca(Interactivo());
  // The first listens once its frame is up.
  InstanciaUnica nombres(cfg().GetPathTmp(), "Setara");
  bool escucha = false;
  for (int i = 0; i < 300 && !escucha && primera->state() == QProcess::Running; ++i) {
    QLocalSocket s;
    s.connectToServer(QString::fromStdString(nombres.NombreServidor()));
    escucha = s.waitForConnected(100);
    if (!escucha) QThread::msleep(100);
  }
  ASSERT_TRUE(escucha);

  auto segunda = Arranca(Interactivo());
  ASSERT_TRUE(segunda->waitForFinished(60000));
  EXPECT_EQ(segunda->exitCode(), 0);
  EXPECT_NE(Traza().find("Otra instancia en marcha: traída al frente"), std::string::npos);
  EXPECT_EQ(primera->state(), QProcess::Running);
  primera->terminate();
  primera->waitForFinished(30000);
}

TEST_F(InstanciaUnicaPrueba, ALockWithNobodyListeningEndsTheStartWithNothingRaised) {
  InstanciaUnica nombres(cfg().GetPathTmp(), "Setara");
  const int fd = ::open(nombres.PathCerrojo().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto p = Arranca(Interactivo());
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_NE(Traza().find("Otra instancia en marcha sin ventana que traer al frente"), std::string::npos);
  EXPECT_EQ(Traza().find("traída al frente"), std::string::npos);
  ::close(fd);
}

TEST_F(InstanciaUnicaPrueba, TwoBatchRunsAtOnceBothComplete) {
  // Two commands on files that are not there: each refuses its own in its
  // own result file, neither waits for the other.
  const fs::path ra = dir() / "a.txt", rb = dir() / "b.txt";
  const std::string fa = (dir() / "falta_a.xml").string(), fb = (dir() / "falta_b.xml").string();
  auto a = Arranca({"-app", "cli", "-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                    QString::fromStdString(fa), "-R", QString::fromStdString(ra.string())});
  auto b = Arranca({"-app", "cli", "-MODEL", "LPDF7200", "-CMD", "CHECKFILESET", "-FILEPATH",
                    QString::fromStdString(fb), "-R", QString::fromStdString(rb.string())});
  ASSERT_TRUE(a->waitForFinished(60000));
  ASSERT_TRUE(b->waitForFinished(60000));
  EXPECT_EQ(a->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(b->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(a->exitCode(), 1);
  EXPECT_EQ(b->exitCode(), 1);
  EXPECT_NE(prueba::LeeFichero(ra).find("[1006] Unreachable file " + fa), std::string::npos);
  EXPECT_NE(prueba::LeeFichero(rb).find("[1006] Unreachable file " + fb), std::string::npos);
}

}  // namespace
