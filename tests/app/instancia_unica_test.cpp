// The built program in processes of its own, on a private SETARA_HOME: one
// interactive program per work folder, batch runs side by side.
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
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
    // The programs' sockets in a temporary folder of the test's own.
    temporal_ = dir() / "temporal";
    fs::create_directories(temporal_);
    entorno_.insert("TMPDIR", QString::fromStdString(temporal_.string()));
    fs::create_directories(cfg().GetPathTmp());
  }
  // The socket a program of the test's work folder listens on.
  std::string Socket() {
    return (temporal_ / InstanciaUnica(cfg().GetPathTmp(), "Setara").NombreServidor()).string();
  }
  // Waits for the program to listen on its socket.
  bool Escucha(QProcess* p) {
    for (int i = 0; i < 300 && p->state() == QProcess::Running; ++i) {
      QLocalSocket s;
      s.connectToServer(QString::fromStdString(Socket()));
      if (s.waitForConnected(100)) return true;
      QThread::msleep(100);
    }
    return false;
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
  fs::path temporal_;
};

// A socket bound at the path; left behind as a killed program leaves it
// when `escucha` is false, else listened on (its descriptor is returned).
int SocketEn(const fs::path& path, bool escucha) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  if (escucha) {
    if (::listen(fd, 1) != 0) return -1;
    return fd;
  }
  ::close(fd);
  return 0;
}

TEST_F(InstanciaUnicaPrueba, ASecondInteractiveStartBringsTheFirstForwardAndEnds) {
  auto primera = Arranca(Interactivo());
  // The first listens once its frame is up.
  ASSERT_TRUE(Escucha(primera.get()));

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

// The sockets killed windows of other work folders left in the temporary
// folder go when the next window starts: only the program's own, of this
// user, that nobody listens on.
TEST_F(InstanciaUnicaPrueba, AStartRemovesTheSocketsKilledWindowsLeft) {
  const fs::path muertos[] = {temporal_ / "Setara-0123456789abcdef", temporal_ / "Setara-fedcba9876543210"};
  for (const fs::path& m : muertos) ASSERT_EQ(SocketEn(m, false), 0);
  const int vivo = SocketEn(temporal_ / "Setara-00000000000000aa", true);
  ASSERT_GE(vivo, 0);
  const fs::path ajenos[] = {temporal_ / "Otro-0123456789abcdef", temporal_ / "Setara-0123456789abcdef0",
                             temporal_ / "Setara-sin-digesto"};
  for (const fs::path& a : ajenos) ASSERT_EQ(SocketEn(a, false), 0);
  const fs::path fichero = temporal_ / "Setara-00000000000000bb";
  prueba::EscribeFichero(fichero, "no es un socket");

  auto p = Arranca(Interactivo());
  ASSERT_TRUE(Escucha(p.get()));
  for (const fs::path& m : muertos) EXPECT_FALSE(fs::exists(fs::symlink_status(m))) << m;
  EXPECT_TRUE(fs::is_socket(temporal_ / "Setara-00000000000000aa"));
  for (const fs::path& a : ajenos) EXPECT_TRUE(fs::is_socket(a)) << a;
  EXPECT_TRUE(fs::is_regular_file(fichero));
  p->terminate();
  p->waitForFinished(30000);
  ::close(vivo);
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
