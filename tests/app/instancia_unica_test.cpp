// The built program in processes of its own, on a private SETARA_HOME: one
// interactive program per work folder, batch runs side by side.
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/instancia_unica.h"
#include "core/TraceMaker.h"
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
    // The programs' sockets in a temporary folder of the test's own, shared
    // by every user as the system's is; no runtime folder of the user's.
    temporal_ = dir() / "temporal";
    fs::create_directories(temporal_);
    fs::permissions(temporal_, fs::perms::all | fs::perms::sticky_bit);
    entorno_.insert("TMPDIR", QString::fromStdString(temporal_.string()));
    entorno_.remove("XDG_RUNTIME_DIR");
    fs::create_directories(cfg().GetPathTmp());
  }
  // The socket a program of the test's work folder listens on (or the
  // alternative of its name it takes when another user holds the name).
  std::string Socket(int alternativa = 0) {
    const std::string nombre = InstanciaUnica(cfg().GetPathTmp(), "Setara").NombreServidor();
    return (temporal_ / (alternativa == 0 ? nombre : nombre + "-" + std::to_string(alternativa))).string();
  }
  // Waits for the program to listen on its socket.
  bool Escucha(QProcess* p, int alternativa = 0) {
    for (int i = 0; i < 300 && p->state() == QProcess::Running; ++i) {
      QLocalSocket s;
      s.connectToServer(QString::fromStdString(Socket(alternativa)));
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

// The first of the subordinate ids `fichero` (/etc/subuid, /etc/subgid)
// gives this user, named or by number; none when it gives none.
std::optional<unsigned long> Subordinado(const char* fichero) {
  const passwd* pw = ::getpwuid(::geteuid());
  const std::string uid = std::to_string(::geteuid());
  std::ifstream f(fichero);
  for (std::string linea; std::getline(f, linea);) {
    std::istringstream campos(linea);
    std::string dueno, inicio, cuantos;
    if (!std::getline(campos, dueno, ':') || !std::getline(campos, inicio, ':') || !std::getline(campos, cuantos)) {
      continue;
    }
    if ((dueno == uid || (pw != nullptr && dueno == pw->pw_name)) && std::strtoul(cuantos.c_str(), nullptr, 10) > 0) {
      return std::strtoul(inicio.c_str(), nullptr, 10);
    }
  }
  return std::nullopt;
}

// Whether this test may run a program as another user: as root, by
// becoming that user; else in a user namespace of the program's own whose
// id 1 is one of this user's subordinate ids (newuidmap and newgidmap map
// it), so that the system sees another user there.
bool PuedeCorrerComoOtroUsuario() {
  if (::geteuid() == 0) return true;
  return Subordinado("/etc/subuid") && Subordinado("/etc/subgid") && ::access("/usr/bin/newuidmap", X_OK) == 0 &&
         ::access("/usr/bin/newgidmap", X_OK) == 0;
}

// Maps, for the process in its new user namespace, id 0 to this user and
// id 1 to this user's first subordinate id; false when it could not.
bool MapaOtroUsuario(pid_t pid) {
  const auto mapea = [pid](const char* programa, unsigned long propio, const char* fichero) {
    const std::optional<unsigned long> otro = Subordinado(fichero);
    if (!otro) return false;
    const std::vector<std::string> args = {programa, std::to_string(pid), "0", std::to_string(propio), "1", "1",
                                           std::to_string(*otro), "1"};
    const pid_t hijo = ::fork();
    if (hijo == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(programa, argv.data());
      ::_exit(127);
    }
    int estado = 0;
    return hijo > 0 && ::waitpid(hijo, &estado, 0) == hijo && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
  };
  return mapea("/usr/bin/newuidmap", ::geteuid(), "/etc/subuid") &&
         mapea("/usr/bin/newgidmap", ::getegid(), "/etc/subgid");
}

// A program of another user listening at the path: a child process binds
// the socket (its file given to that user, or left to this one when
// `fichero_ajeno` is false), becomes that user and listens (as root, by
// becoming kOtroUsuario; else id 1 of its own user namespace, one of this
// user's subordinate ids, so that no privilege is needed). It answers "1"
// to whatever it is sent, as a window that came forward would; the test
// counts the connections it took and the messages it was sent.
class ProgramaAjeno {
 public:
  ProgramaAjeno(const fs::path& path, bool fichero_ajeno) {
    int tubo[2];
    int mapa[2];  // the user namespace mapped, for a child not run by root
    if (::pipe2(tubo, O_CLOEXEC) != 0) return;
    if (::pipe2(mapa, O_CLOEXEC) != 0) {
      ::close(tubo[0]);
      ::close(tubo[1]);
      return;
    }
    const bool raiz = ::geteuid() == 0;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(tubo[0]);
      ::close(mapa[1]);
      char m = 0;
      if (!raiz && (::unshare(CLONE_NEWUSER) != 0 || ::write(tubo[1], "U", 1) != 1 || ::read(mapa[0], &m, 1) != 1 ||
                    m != 'M')) {
        ::_exit(1);
      }
      const uid_t otro = raiz ? kOtroUsuario : 1;
      const sockaddr_un a = DireccionDe(path);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) ::_exit(1);
      if (fichero_ajeno && ::lchown(path.c_str(), otro, otro) != 0) ::_exit(1);
      if (::setgid(otro) != 0 || ::setuid(otro) != 0 || ::listen(fd, 8) != 0) ::_exit(1);
      if (::write(tubo[1], "L", 1) != 1) ::_exit(1);
      for (;;) {
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        if (::write(tubo[1], "C", 1) != 1) ::_exit(1);
        char b = 0;
        if (::read(c, &b, 1) == 1 && (::write(tubo[1], "M", 1) != 1 || ::write(c, "1", 1) != 1)) ::_exit(1);
        ::close(c);
      }
    }
    ::close(tubo[1]);
    ::close(mapa[0]);
    tubo_ = tubo[0];
    char u = 0;
    const bool mapeado = raiz || (pid_ > 0 && ::read(tubo_, &u, 1) == 1 && u == 'U' && MapaOtroUsuario(pid_) &&
                                  ::write(mapa[1], "M", 1) == 1);
    ::close(mapa[1]);
    char l = 0;
    listo_ = pid_ > 0 && mapeado && ::read(tubo_, &l, 1) == 1 && l == 'L';
    ::fcntl(tubo_, F_SETFL, O_NONBLOCK);
  }
  ~ProgramaAjeno() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (tubo_ >= 0) ::close(tubo_);
  }
  ProgramaAjeno(const ProgramaAjeno&) = delete;
  ProgramaAjeno& operator=(const ProgramaAjeno&) = delete;

  bool Listo() const { return listo_; }
  // The connections it took so far, and the messages it was sent.
  int Conexiones() { return Lee('C'); }
  int Mensajes() { return Lee('M'); }

 private:
  int Lee(char que) {
    char b[64];
    for (ssize_t n; (n = ::read(tubo_, b, sizeof b)) > 0;) visto_.append(b, static_cast<std::size_t>(n));
    return static_cast<int>(std::count(visto_.begin(), visto_.end(), que));
  }

  pid_t pid_ = -1;
  int tubo_ = -1;
  bool listo_ = false;
  std::string visto_;
};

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

// Another user's program listening at the window's socket name in the
// shared temporary folder before the first window starts: the first window
// listens at the next of its names, and a second start brings it forward
// and ends, never having talked to the other user's program.
TEST_F(InstanciaUnicaPrueba, AnotherUsersProgramAtTheSocketsNameIsNeitherTheFirstWindowNorInItsWay) {
  if (!PuedeCorrerComoOtroUsuario()) GTEST_SKIP() << "neither root nor a user with subordinate ids";
  ProgramaAjeno ajeno(Socket(), true);
  ASSERT_TRUE(ajeno.Listo());
  auto primera = Arranca(Interactivo());
  ASSERT_TRUE(Escucha(primera.get(), 1));

  auto segunda = Arranca(Interactivo());
  ASSERT_TRUE(segunda->waitForFinished(60000));
  EXPECT_EQ(segunda->exitCode(), 0);
  EXPECT_NE(Traza().find("Otra instancia en marcha: traída al frente"), std::string::npos) << Traza();
  EXPECT_EQ(primera->state(), QProcess::Running);
  EXPECT_EQ(ajeno.Conexiones(), 0);
  primera->terminate();
  primera->waitForFinished(30000);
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
    runtime_.emplace("XDG_RUNTIME_DIR", nullptr);
  }
  void TearDown() override {
    for (int fd : abiertos_) ::close(fd);
    runtime_.reset();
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
  std::optional<prueba::VariableEntorno> runtime_;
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
// at the window's own name or at another's, nor talked to; at its own name
// it is no reason to run without listening: the window listens at the next
// of its names.
TEST_F(InstanciaUnicaEnProceso, AnotherUsersSocketIsNeverRemovedNorInTheWindowsWay) {
  if (!PuedeDarAOtroUsuario()) GTEST_SKIP() << "only root can give a file to another user";
  for (const bool vivo : {false, true}) {
    SCOPED_TRACE(vivo ? "a live program's" : "a dead one");
    const fs::path ajenos[] = {Propio(), temporal_ / "Setara-0000000000000009"};
    std::vector<std::pair<dev_t, ino_t>> antes;
    std::optional<ProgramaAjeno> programa;
    if (vivo) {
      programa.emplace(ajenos[0], true);
      ASSERT_TRUE(programa->Listo());
    } else {
      ASSERT_EQ(SocketEn(ajenos[0], false), 0);
      ASSERT_EQ(::lchown(ajenos[0].c_str(), kOtroUsuario, kOtroUsuario), 0);
    }
    ASSERT_EQ(SocketEn(ajenos[1], false), 0);
    ASSERT_EQ(::lchown(ajenos[1].c_str(), kOtroUsuario, kOtroUsuario), 0);
    for (const fs::path& a : ajenos) antes.push_back(Identidad(a));
    {
      const auto instancia = Arranca();
      EXPECT_TRUE(instancia->Escucha());
      EXPECT_EQ(Conecta(instancia->PathServidor(1), nullptr), 0);
      for (std::size_t i = 0; i < std::size(ajenos); ++i) EXPECT_EQ(Identidad(ajenos[i]), antes[i]) << ajenos[i];
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporal_ / (Propio().filename().string() + "-1"))));
    if (programa.has_value()) {
      EXPECT_EQ(programa->Conexiones(), 0);
    }
    programa.reset();
    for (const fs::path& a : ajenos) fs::remove(a);
  }
}

// A second start, the first window's lock taken, finds another user's
// program at the socket: given that user's file, or this user's file the
// other user's program listens on. It is not talked to: the start ends at
// once with no window brought forward.
TEST_F(InstanciaUnicaEnProceso, ASecondStartNeverTalksToAnotherUsersProgram) {
  if (!PuedeCorrerComoOtroUsuario()) GTEST_SKIP() << "neither root nor a user with subordinate ids";
  const int cerrojo = ::open(InstanciaUnica(cfg().GetPathTmp(), "Setara").PathCerrojo().c_str(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(cerrojo, 0);
  ASSERT_EQ(::flock(cerrojo, LOCK_EX | LOCK_NB), 0);
  for (const bool fichero_ajeno : {true, false}) {
    SCOPED_TRACE(fichero_ajeno ? "its file" : "this user's file");
    ProgramaAjeno ajeno(Propio(), fichero_ajeno);
    ASSERT_TRUE(ajeno.Listo());
    InstanciaUnica segunda(cfg().GetPathTmp(), "Setara");
    EXPECT_FALSE(segunda.Reclama());
    EXPECT_FALSE(segunda.OtraTraidaAlFrente());
    // Its own file is not even connected to; behind this user's file, the
    // connection only tells whose program it is.
    if (fichero_ajeno) {
      EXPECT_EQ(ajeno.Conexiones(), 0);
    }
    EXPECT_EQ(ajeno.Mensajes(), 0);
    fs::remove(Propio());
  }
  ::close(cerrojo);
}

// A window that took the next of its names (another user's file held the
// first, since gone) is still found by a second start, which brings it
// forward.
TEST_F(InstanciaUnicaEnProceso, ASecondStartFindsTheWindowAtTheNextNameOnceTheFirstIsGone) {
  const int cerrojo = ::open(InstanciaUnica(cfg().GetPathTmp(), "Setara").PathCerrojo().c_str(),
                             O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(cerrojo, 0);
  ASSERT_EQ(::flock(cerrojo, LOCK_EX | LOCK_NB), 0);
  const int escucha = SocketEn(Socket(1), true);
  ASSERT_GE(escucha, 0);
  ASSERT_FALSE(fs::exists(fs::symlink_status(Propio())));
  // The first window: answers "1" to the one message it is sent.
  std::thread ventana([escucha] {
    pollfd p{escucha, POLLIN, 0};
    if (::poll(&p, 1, 30000) != 1) return;
    const int c = ::accept4(escucha, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return;
    pollfd q{c, POLLIN, 0};
    char b = 0;
    if (::poll(&q, 1, 30000) == 1 && ::read(c, &b, 1) == 1 && ::write(c, "1", 1) != 1) b = 0;
    ::close(c);
  });
  InstanciaUnica segunda(cfg().GetPathTmp(), "Setara");
  EXPECT_FALSE(segunda.Reclama());
  EXPECT_TRUE(segunda.OtraTraidaAlFrente());
  ::shutdown(escucha, SHUT_RDWR);
  ventana.join();
  ::close(escucha);
  ::close(cerrojo);
}

// In a session with a runtime folder of the user's own, the window's socket
// is there, out of other users' reach: what another user put in the
// temporary folder is not met at all.
TEST_F(InstanciaUnicaEnProceso, TheSocketIsInTheUsersRuntimeFolderWhenThereIsOne) {
  const fs::path run = dir() / "run";
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  runtime_.emplace("XDG_RUNTIME_DIR", run.c_str());
  std::optional<ProgramaAjeno> ajeno;
  if (PuedeDarAOtroUsuario()) {
    ajeno.emplace(Propio(), true);
    ASSERT_TRUE(ajeno->Listo());
  }
  const fs::path propio = run / Propio().filename();
  {
    const auto instancia = Arranca();
    EXPECT_TRUE(instancia->Escucha());
    EXPECT_EQ(instancia->PathServidor(), propio.string());
    EXPECT_EQ(Conecta(propio, nullptr), 0);
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(propio)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temporal_ / (Propio().filename().string() + "-1"))));
  if (ajeno.has_value()) {
    EXPECT_EQ(ajeno->Conexiones(), 0);
  }
}

// A temporary folder so deep that the socket's path would pass what a local
// socket's address takes: the path is never cut to fit. The window runs on
// without listening and a second start ends, each saying why in the trace.
TEST_F(InstanciaUnicaEnProceso, ASocketPathTooLongForAnAddressIsSaidAndNeverCut) {
  fs::path hondo = dir() / "hondo";
  while (hondo.string().size() < sizeof(sockaddr_un::sun_path) - 20) hondo /= "carpeta";
  fs::create_directories(hondo);
  tmpdir_.emplace("TMPDIR", hondo.c_str());
  const std::string traza = (dir() / "traza.txt").string();
  ActivaTraza(true, traza.c_str());
  const std::string path = InstanciaUnica(cfg().GetPathTmp(), "Setara").PathServidor();
  ASSERT_GE(path.size(), sizeof(sockaddr_un::sun_path));
  const std::string dice = "La ruta del socket de la ventana " + path + " tiene " + std::to_string(path.size()) +
                           " octetos: un socket local no admite más de 107";
  {
    const auto instancia = Arranca();
    EXPECT_FALSE(instancia->Escucha());
    InstanciaUnica segunda(cfg().GetPathTmp(), "Setara");
    EXPECT_FALSE(segunda.Reclama());
  }
  ActivaTraza(false, "");
  const std::string escrito = prueba::LeeFichero(traza);
  std::size_t veces = 0;
  for (std::size_t p = escrito.find(dice); p != std::string::npos; p = escrito.find(dice, p + 1)) ++veces;
  EXPECT_EQ(veces, 2u) << escrito;
  // Nothing at the path cut to the address's size, nor anywhere in the folder.
  EXPECT_TRUE(fs::is_empty(hondo));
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
  EXPECT_NE(prueba::LeeFichero(ra).find("[1006] Unreachable file " + fa), std::string::npos)
      << prueba::LeeFichero(ra);
  EXPECT_NE(prueba::LeeFichero(rb).find("[1006] Unreachable file " + fb), std::string::npos)
      << prueba::LeeFichero(rb);
}

}  // namespace
