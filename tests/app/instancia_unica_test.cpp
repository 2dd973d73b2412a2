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

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

sockaddr_un DireccionDe(const fs::path& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  return a;
}

// A socket bound at the path; left behind as a killed program leaves it
// when `escucha` is false, else listened on (its descriptor is returned).
int SocketEn(const fs::path& path, bool escucha) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un a = DireccionDe(path);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return -1;
  if (escucha) {
    if (::listen(fd, 1) != 0) return -1;
    return fd;
  }
  ::close(fd);
  return 0;
}

// What a connection to the path finds, without waiting: 0 taken, else the
// error (ECONNREFUSED nobody listens, EAGAIN a full backlog).
int Conecta(const fs::path& path, std::vector<int>* abiertos) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const sockaddr_un a = DireccionDe(path);
  const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
  if (r == 0 && abiertos != nullptr) {
    abiertos->push_back(fd);
  } else {
    ::close(fd);
  }
  return r;
}

// A live program's socket whose queue of connections is full (the program
// does not accept them): a connection waits, or is refused with EAGAIN when
// it must not wait. The listening socket is the first descriptor.
std::vector<int> SocketLlenoEn(const fs::path& path) {
  std::vector<int> fds;
  const int escucha = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un a = DireccionDe(path);
  if (escucha < 0 || ::bind(escucha, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(escucha, 0) != 0) {
    return fds;
  }
  fds.push_back(escucha);
  for (int i = 0; i < 16; ++i) {
    if (Conecta(path, &fds) == EAGAIN) return fds;
  }
  return {};
}

// The file at the path (a link not followed): its device and inode, or
// {0, 0} when there is none.
std::pair<dev_t, ino_t> Identidad(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

// Whether this test may make files of another user (it runs as root).
bool PuedeDarAOtroUsuario() { return ::geteuid() == 0; }
constexpr uid_t kOtroUsuario = 65534;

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
// user, that nobody listens on. A live program's socket whose queue is full
// does not hold the start.
TEST_F(InstanciaUnicaPrueba, AStartRemovesTheSocketsKilledWindowsLeft) {
  const fs::path muertos[] = {temporal_ / "Setara-0123456789abcdef", temporal_ / "Setara-fedcba9876543210"};
  for (const fs::path& m : muertos) ASSERT_EQ(SocketEn(m, false), 0);
  const int vivo = SocketEn(temporal_ / "Setara-00000000000000aa", true);
  ASSERT_GE(vivo, 0);
  const fs::path lleno = temporal_ / "Setara-00000000000000cc";
  const std::vector<int> cola_llena = SocketLlenoEn(lleno);
  ASSERT_FALSE(cola_llena.empty());
  const fs::path ajenos[] = {temporal_ / "Otro-0123456789abcdef", temporal_ / "Setara-0123456789abcdef0",
                             temporal_ / "Setara-sin-digesto"};
  for (const fs::path& a : ajenos) ASSERT_EQ(SocketEn(a, false), 0);
  const fs::path fichero = temporal_ / "Setara-00000000000000bb";
  prueba::EscribeFichero(fichero, "no es un socket");

  auto p = Arranca(Interactivo());
  ASSERT_TRUE(Escucha(p.get()));
  for (const fs::path& m : muertos) EXPECT_FALSE(fs::exists(fs::symlink_status(m))) << m;
  EXPECT_TRUE(fs::is_socket(temporal_ / "Setara-00000000000000aa"));
  EXPECT_TRUE(fs::is_socket(lleno));
  for (const fs::path& a : ajenos) EXPECT_TRUE(fs::is_socket(a)) << a;
  EXPECT_TRUE(fs::is_regular_file(fichero));
  p->terminate();
  p->waitForFinished(30000);
  ::close(vivo);
  for (int fd : cola_llena) ::close(fd);
}

// In this process: the window's socket in a temporary folder of the test's
// own, and the state of what stands there before and after.
class InstanciaUnicaEnProceso : public InstanciaUnicaPrueba {
 protected:
  void SetUp() override {
    InstanciaUnicaPrueba::SetUp();
    tmpdir_.emplace("TMPDIR", temporal_.c_str());
  }
  void TearDown() override {
    for (int fd : abiertos_) ::close(fd);
    tmpdir_.reset();
    InstanciaUnicaPrueba::TearDown();
  }
  std::unique_ptr<InstanciaUnica> Arranca() {
    auto i = std::make_unique<InstanciaUnica>(cfg().GetPathTmp(), "Setara");
    EXPECT_TRUE(i->Reclama());
    i->PonVentana(nullptr);
    return i;
  }
  fs::path Propio() { return temporal_ / InstanciaUnica(cfg().GetPathTmp(), "Setara").NombreServidor(); }
  // What a test puts at a path: its descriptors stay open to the end.
  enum class Cosa { kMuerto, kEnlazado, kEscuchado, kColaLlena, kFichero, kEnlace };
  void Pon(Cosa cosa, const fs::path& path) {
    switch (cosa) {
      case Cosa::kMuerto: ASSERT_EQ(SocketEn(path, false), 0); break;
      case Cosa::kEnlazado:
        abiertos_.push_back(prueba::SocketEnlazadoEn(path));
        ASSERT_GE(abiertos_.back(), 0);
        break;
      case Cosa::kEscuchado:
        abiertos_.push_back(SocketEn(path, true));
        ASSERT_GE(abiertos_.back(), 0);
        break;
      case Cosa::kColaLlena: {
        const std::vector<int> fds = SocketLlenoEn(path);
        ASSERT_FALSE(fds.empty());
        abiertos_.insert(abiertos_.end(), fds.begin(), fds.end());
        break;
      }
      case Cosa::kFichero: prueba::EscribeFichero(path, "no es un socket"); break;
      case Cosa::kEnlace: {
        // To a dead socket of this user elsewhere.
        const fs::path destino = dir() / ("destino-" + path.filename().string());
        ASSERT_EQ(SocketEn(destino, false), 0);
        fs::create_symlink(destino, path);
        break;
      }
    }
  }

  std::optional<prueba::VariableEntorno> tmpdir_;
  std::vector<int> abiertos_;
};

// Of the sockets of other work folders' windows, only those of this user
// that nobody holds go: nobody listens and no live program has one bound.
// (A full queue is the start's test above: here it would hold the test.)
TEST_F(InstanciaUnicaEnProceso, OnlyTheSocketsNobodyHoldsAreRemoved) {
  const struct Caso {
    const char* nombre;
    Cosa cosa;
    bool queda;
  } casos[] = {
      {"Setara-0000000000000001", Cosa::kMuerto, false},
      {"Setara-0000000000000002", Cosa::kEnlazado, true},
      {"Setara-0000000000000003", Cosa::kEscuchado, true},
      {"Setara-0000000000000005", Cosa::kEnlace, true},
  };
  std::vector<std::pair<dev_t, ino_t>> antes;
  for (const Caso& c : casos) {
    Pon(c.cosa, temporal_ / c.nombre);
    antes.push_back(Identidad(temporal_ / c.nombre));
  }
  const auto instancia = Arranca();
  EXPECT_TRUE(instancia->Escucha());
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const fs::path path = temporal_ / casos[i].nombre;
    if (casos[i].queda) {
      EXPECT_EQ(Identidad(path), antes[i]) << path;
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }
  }
  EXPECT_TRUE(fs::is_socket(dir() / "destino-Setara-0000000000000005"));
}

// At its own socket's name: a socket it left when it died goes and the
// window listens there; anything else is left, and the window runs on
// without listening (the lock alone keeps a second window out).
TEST_F(InstanciaUnicaEnProceso, WhatStandsAtItsOwnNameIsLeftUnlessItIsItsDeadSocket) {
  const struct Caso {
    Cosa cosa;
    bool escucha;
  } casos[] = {
      {Cosa::kMuerto, true},       {Cosa::kEnlazado, false}, {Cosa::kEscuchado, false},
      {Cosa::kColaLlena, false},   {Cosa::kFichero, false},  {Cosa::kEnlace, false},
  };
  const fs::path propio = Propio();
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.cosa));
    Pon(c.cosa, propio);
    const auto antes = Identidad(propio);
    {
      const auto instancia = Arranca();
      EXPECT_EQ(instancia->Escucha(), c.escucha);
      if (c.escucha) {
        // A new socket there (its inode may be the old one's, freed).
        EXPECT_EQ(Conecta(propio, nullptr), 0);
      } else {
        EXPECT_EQ(Identidad(propio), antes);
      }
    }
    if (c.escucha) {
      // Its own socket went with it.
      EXPECT_FALSE(fs::exists(fs::symlink_status(propio)));
    } else {
      EXPECT_EQ(Identidad(propio), antes);
      fs::remove(propio);
    }
  }
}

// The window's socket goes with it only while its name leads to it: what
// was put in its place stays.
TEST_F(InstanciaUnicaEnProceso, AtTheEndOnlyItsOwnSocketGoes) {
  const fs::path propio = Propio();
  {
    const auto instancia = Arranca();
    ASSERT_TRUE(instancia->Escucha());
    fs::remove(propio);
    prueba::EscribeFichero(propio, "de otro");
  }
  EXPECT_TRUE(fs::is_regular_file(propio));
}

// Another user's socket, in a temporary folder all share, is never removed,
// at the window's own name or at another's.
TEST_F(InstanciaUnicaEnProceso, AnotherUsersSocketIsNeverRemoved) {
  if (!PuedeDarAOtroUsuario()) GTEST_SKIP() << "only root can give a file to another user";
  const fs::path ajenos[] = {Propio(), temporal_ / "Setara-0000000000000009"};
  std::vector<std::pair<dev_t, ino_t>> antes;
  for (const fs::path& a : ajenos) {
    ASSERT_EQ(SocketEn(a, false), 0);
    ASSERT_EQ(::lchown(a.c_str(), kOtroUsuario, kOtroUsuario), 0);
    antes.push_back(Identidad(a));
  }
  const auto instancia = Arranca();
  EXPECT_FALSE(instancia->Escucha());
  for (std::size_t i = 0; i < std::size(ajenos); ++i) EXPECT_EQ(Identidad(ajenos[i]), antes[i]) << ajenos[i];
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
