#include "app/instancia_unica.h"

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/open_for_writing.h"
#include "platform/own_files.h"

namespace {

// The lock a window holds in its work folder, "<the program's name>.lock".
const platform::WorkFileName kCerrojo("*.lock");

constexpr int kEsperaMs = 3000;

// The socket's name: the executable's name and a digest of the work folder,
// so that programs of different folders never meet.
std::string NombreServidorDe(const std::string& carpeta, const std::string& nombre) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : carpeta) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char digesto[17];
  std::snprintf(digesto, sizeof digesto, "%016llx", static_cast<unsigned long long>(h));
  return nombre + "-" + digesto;
}

// The names a window may listen at, in the order it tries them: its own,
// then others after it, for when another user holds those before (in a
// temporary folder all users share).
constexpr int kNombresServidor = 8;

std::string NombreAlternativo(const std::string& nombre, int alternativa) {
  return alternativa == 0 ? nombre : nombre + "-" + std::to_string(alternativa);
}

// Whether the name is the prefix and 16 hexadecimal digits, as
// NombreServidorDe makes them, with or without the number of an
// alternative.
bool EsNombreServidor(const char* nombre, const std::string& prefijo) {
  if (std::strncmp(nombre, prefijo.c_str(), prefijo.size()) != 0) return false;
  const char* digesto = nombre + prefijo.size();
  const std::size_t largo = std::strlen(digesto);
  const bool alternativo = largo == 18 && digesto[16] == '-' && digesto[17] >= '1' &&
                           digesto[17] < '0' + kNombresServidor;
  if (largo != 16 && !alternativo) return false;
  for (const char* c = digesto; c != digesto + 16; ++c) {
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
  }
  return true;
}

// The folder of the window's socket: the user's own runtime folder when the
// session has one, which nobody else may enter; else the temporary folder.
std::string CarpetaServidor() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  return QDir::tempPath().toStdString();
}

// Whether the path fits a local socket's address; when it does not, the
// trace says so (the path is never cut to fit).
bool CabeEnDireccion(const std::string& path) {
  if (path.size() < sizeof(sockaddr_un::sun_path)) return true;
  TrazaPrintf("La ruta del socket de la ventana %s tiene %zu octetos: un socket local no admite más de %zu",
              path.c_str(), path.size(), sizeof(sockaddr_un::sun_path) - 1);
  return false;
}

// Whether the program at the other end of the connection runs as this
// user: a window talks to no other user's program.
bool DeEsteUsuario(int fd) {
  ucred credenciales {};
  socklen_t tam = sizeof credenciales;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credenciales, &tam) == 0 && tam == sizeof credenciales &&
         credenciales.uid == ::geteuid();
}

// How long the start may spend on the sockets other windows left: the
// probes themselves never wait, this bounds a crowded or slow folder.
constexpr auto kTiempoLimpieza = std::chrono::seconds(2);

// Whether the socket (the descriptor holds its file, opened O_PATH) refuses
// a connection: nobody listens on it. A full backlog (EAGAIN) or an accepted
// connection means a live program; anything else tells nothing. The probe
// goes to the file the descriptor holds, not to whatever the name reaches
// by then, and never waits.
bool NadieEscucha(int fd) {
  sockaddr_un direccion {};
  direccion.sun_family = AF_UNIX;
  std::snprintf(direccion.sun_path, sizeof direccion.sun_path, "/proc/self/fd/%d", fd);
  const int sonda = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (sonda < 0) return false;
  int r = 0;
  do {
    r = ::connect(sonda, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
  } while (r != 0 && errno == EINTR);
  const bool rechazada = r != 0 && errno == ECONNREFUSED;
  ::close(sonda);
  return rechazada;
}

// A socket file: its device and inode.
struct FicheroSocket {
  dev_t dispositivo = 0;
  ino_t inodo = 0;
};

// The files of the local sockets bound now in this system, as the kernel
// lists them (inodes cut to 32 bits as it gives them); false when it cannot
// tell. A refused connection alone does not tell a dead socket from one a
// live program has bound and does not listen on yet (or at all): a socket is
// held while some socket is bound to its file. The list (/proc/net/unix
// gives the sockets' own inodes, not their files') comes from the
// socket-diagnostics interface; programs of another network namespace are
// not in it.
bool SocketsEnlazados(std::vector<FicheroSocket>* enlazados) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return false;
  timeval espera {1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  struct {
    nlmsghdr cabecera;
    unix_diag_req peticion;
  } mensaje {};
  mensaje.cabecera.nlmsg_len = sizeof mensaje;
  mensaje.cabecera.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  mensaje.cabecera.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  mensaje.peticion.sdiag_family = AF_UNIX;
  mensaje.peticion.udiag_states = ~0u;
  mensaje.peticion.udiag_show = UDIAG_SHOW_VFS;
  sockaddr_nl nucleo {};
  nucleo.nl_family = AF_NETLINK;
  if (::sendto(fd, &mensaje, sizeof mensaje, 0, reinterpret_cast<const sockaddr*>(&nucleo), sizeof nucleo) < 0) {
    ::close(fd);
    return false;
  }
  alignas(nlmsghdr) char bloque[32768];
  const auto limite = std::chrono::steady_clock::now() + kTiempoLimpieza;
  bool completa = false;
  while (!completa && std::chrono::steady_clock::now() < limite) {
    const ssize_t leidos = ::recv(fd, bloque, sizeof bloque, 0);
    if (leidos < 0 && errno == EINTR) continue;
    if (leidos <= 0) break;
    int resto = static_cast<int>(leidos);
    for (auto* h = reinterpret_cast<nlmsghdr*>(bloque); NLMSG_OK(h, resto); h = NLMSG_NEXT(h, resto)) {
      if (h->nlmsg_type == NLMSG_DONE) {
        completa = true;
        break;
      }
      if (h->nlmsg_type == NLMSG_ERROR) {
        ::close(fd);
        return false;
      }
      if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(unix_diag_msg))) continue;
      int atributos = static_cast<int>(h->nlmsg_len - NLMSG_LENGTH(sizeof(unix_diag_msg)));
      auto* a = reinterpret_cast<rtattr*>(static_cast<char*>(NLMSG_DATA(h)) + NLMSG_ALIGN(sizeof(unix_diag_msg)));
      for (; RTA_OK(a, atributos); a = RTA_NEXT(a, atributos)) {
        if (a->rta_type != UNIX_DIAG_VFS || RTA_PAYLOAD(a) < sizeof(unix_diag_vfs)) continue;
        unix_diag_vfs vfs {};
        std::memcpy(&vfs, RTA_DATA(a), sizeof vfs);
        // The kernel's own device number: major above the 20 bits of minor.
        enlazados->push_back({makedev(vfs.udiag_vfs_dev >> 20, vfs.udiag_vfs_dev & 0xfffff), vfs.udiag_vfs_ino});
      }
    }
  }
  ::close(fd);
  return completa;
}

// The sockets windows of this program left in the socket folder (one per
// work folder, named as NombreServidorDe names them, or an alternative of
// that name; its own names among them) are removed when they are this
// user's and nobody holds them: nobody listens and no socket is bound to
// the file. Anything else (another user's, a link, a file, a live socket,
// one whose state cannot be told) is left alone.
void BorraServidoresMuertos(const std::string& carpeta, const std::string& prefijo) {
  DIR* d = ::opendir(carpeta.c_str());
  if (d == nullptr) return;
  const uid_t usuario = ::geteuid();
  const auto limite = std::chrono::steady_clock::now() + kTiempoLimpieza;
  struct Candidato {
    std::string nombre;
    FicheroSocket fichero;
  };
  std::vector<Candidato> candidatos;
  // The folder holds few entries of its own kind; the bounds keep a crowded
  // one from holding the start.
  int mirados = 0;
  while (dirent* e = ::readdir(d)) {
    if (++mirados > 100000 || candidatos.size() >= 1000 || std::chrono::steady_clock::now() > limite) break;
    if (!EsNombreServidor(e->d_name, prefijo)) continue;
    // The entry itself, a link not followed; held by the descriptor from
    // here on.
    const int fd = platform::OpenEntryHandle(::dirfd(d), e->d_name, nullptr);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == usuario && NadieEscucha(fd)) {
      candidatos.push_back({e->d_name, {st.st_dev, st.st_ino}});
    }
    ::close(fd);
  }
  // Listed after the files were found: a socket bound to one of them was
  // bound before.
  std::vector<FicheroSocket> enlazados;
  if (!candidatos.empty() && SocketsEnlazados(&enlazados)) {
    for (const Candidato& c : candidatos) {
      const bool enlazado = std::any_of(enlazados.begin(), enlazados.end(), [&](const FicheroSocket& f) {
        return f.dispositivo == c.fichero.dispositivo && f.inodo == (c.fichero.inodo & 0xffffffffu);
      });
      if (enlazado) continue;
      // The name still leads to the file probed.
      struct stat st {};
      if (::fstatat(::dirfd(d), c.nombre.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
          st.st_dev != c.fichero.dispositivo || st.st_ino != c.fichero.inodo) {
        continue;
      }
      if (::unlinkat(::dirfd(d), c.nombre.c_str(), 0) == 0) {
        TrazaPrintf("Borrado el socket sin programa %s/%s", carpeta.c_str(), c.nombre.c_str());
      }
    }
  }
  ::closedir(d);
}

// The program's own socket file goes when the name still leads to it.
void QuitaSocket(const std::string& path, dev_t dispositivo, ino_t inodo) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == dispositivo && st.st_ino == inodo) {
    ::unlink(path.c_str());
  }
}

}  // namespace

void TraeAlFrente(QWidget* ventana) {
  if (ventana == nullptr) return;
  if (ventana->isMinimized()) ventana->showNormal();
  ventana->show();
  ventana->raise();
  ventana->activateWindow();
  if (QWidget* dialogo = QApplication::activeModalWidget(); dialogo != nullptr && dialogo != ventana) {
    dialogo->raise();
    dialogo->activateWindow();
  }
}

InstanciaUnica::InstanciaUnica(const std::string& carpeta, const std::string& nombre)
    : path_cerrojo_(carpeta + nombre + ".lock"), servidor_nombre_(NombreServidorDe(carpeta, nombre)) {}

InstanciaUnica::~InstanciaUnica() {
  aviso_.reset();
  if (escucha_ >= 0) {
    QuitaSocket(path_servidor_, dispositivo_servidor_, inodo_servidor_);
    ::close(escucha_);
  }
  if (fd_ >= 0) ::close(fd_);
}

std::string InstanciaUnica::PathServidor(int alternativa) const {
  return CarpetaServidor() + "/" + NombreAlternativo(servidor_nombre_, alternativa);
}

namespace {

// A connection to the window listening at the path, within the wait; -1
// when there is none.
int ConectaVentana(const std::string& path) {
  sockaddr_un direccion {};
  direccion.sun_family = AF_UNIX;
  std::memcpy(direccion.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A window that does not take the connection (its queue full) is waited
  // for no longer than for its answer.
  timeval espera {kEsperaMs / 1000, (kEsperaMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
  int r = 0;
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Asks the window at the other end to come forward: true when it answered
// that it came.
bool PideAlFrente(int fd) {
  if (::send(fd, "1", 1, MSG_NOSIGNAL) != 1) return false;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMs);
  for (;;) {
    const auto resto =
        std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
    if (resto <= 0) return false;
    pollfd p {fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(resto));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    char respuesta = 0;
    const ssize_t n = ::recv(fd, &respuesta, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && respuesta == '1';
  }
}

}  // namespace

bool InstanciaUnica::Reclama() {
  fd_ = platform::OpenRegularForWriting(path_cerrojo_, O_RDWR, nullptr, 0600);
  if (fd_ < 0) {
    // Without a lock file there is nothing to share: run on.
    TrazaPrintf("No se puede crear %s: errno=%d", path_cerrojo_.c_str(), errno);
    return true;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  ::close(fd_);
  fd_ = -1;

  // The first window listens at the first of its names that no other user
  // holds: another user's file is passed over, and its program never
  // talked to.
  const uid_t usuario = ::geteuid();
  for (int n = 0; n < kNombresServidor; ++n) {
    const std::string path = PathServidor(n);
    struct stat st {};
    if (!CabeEnDireccion(path)) break;
    // A name left free (another user's file gone since) may stand before
    // the one the window took.
    if (::lstat(path.c_str(), &st) != 0 || st.st_uid != usuario) continue;
    const int fd = S_ISSOCK(st.st_mode) ? ConectaVentana(path) : -1;
    if (fd < 0) break;
    if (!DeEsteUsuario(fd)) {
      TrazaPrintf("El socket %s es de un programa de otro usuario: no se le habla", path.c_str());
      ::close(fd);
      break;
    }
    // The first program answers once its window came forward.
    traida_ = PideAlFrente(fd);
    ::close(fd);
    if (traida_) TrazaPrintf("Otra instancia en marcha: traída al frente");
    return false;
  }
  TrazaPrintf("Otra instancia en marcha sin ventana que traer al frente");
  return false;
}

namespace {

// A socket listening at the path, with its file; -1 (traced) when the path
// cannot take one, errno telling why.
int EscuchaEn(const std::string& path, struct stat* fichero) {
  // Only this user may connect, from the start. Binding never replaces what
  // stands at the name.
  const int fd = platform::MakeBoundSocket(path, 0600, fichero);
  if (fd < 0) {
    const int error = errno;
    TrazaPrintf("No se puede escuchar en %s: errno=%d", path.c_str(), error);
    errno = error;
    return -1;
  }
  if (::listen(fd, 50) != 0) {
    const int error = errno;
    TrazaPrintf("No se puede escuchar en %s: errno=%d", path.c_str(), error);
    QuitaSocket(path, fichero->st_dev, fichero->st_ino);
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

void InstanciaUnica::PonVentana(QWidget* ventana) {
  if (fd_ < 0 || escucha_ >= 0) return;
  const std::string carpeta = CarpetaServidor();
  // A socket left by a window that died would take the name; those left for
  // other work folders would stay in the folder for ever.
  BorraServidoresMuertos(carpeta, servidor_nombre_.substr(0, servidor_nombre_.size() - 16));
  // Another user's file at a name is no reason to run without listening:
  // the window takes the next name. Anything of this user's that stands
  // there is left, and the window runs on without listening (the lock
  // decides alone).
  const uid_t usuario = ::geteuid();
  int fd = -1;
  struct stat st {};
  for (int n = 0; fd < 0 && n < kNombresServidor; ++n) {
    path_servidor_ = PathServidor(n);
    if (!CabeEnDireccion(path_servidor_)) return;
    fd = EscuchaEn(path_servidor_, &st);
    if (fd >= 0) break;
    struct stat otro {};
    if (errno != EADDRINUSE || ::lstat(path_servidor_.c_str(), &otro) != 0 || otro.st_uid == usuario) return;
  }
  if (fd < 0) return;
  escucha_ = fd;
  dispositivo_servidor_ = st.st_dev;
  inodo_servidor_ = st.st_ino;
  aviso_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(aviso_.get(), &QSocketNotifier::activated, aviso_.get(), [this, ventana] {
    for (;;) {
      const int conexion = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (conexion < 0 && errno == EINTR) continue;
      if (conexion < 0) return;
      // Only this user's programs are answered.
      if (!DeEsteUsuario(conexion)) {
        ::close(conexion);
        continue;
      }
      auto* socket = new QLocalSocket(aviso_.get());
      socket->setSocketDescriptor(conexion);
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, ventana] {
        socket->readAll();
        TraeAlFrente(ventana);
        socket->write("1");
        socket->flush();
      });
    }
  });
}
