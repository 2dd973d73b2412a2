#include "app/instancia_unica.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/TraceMaker.h"
#include "platform/replace_destination.h"

namespace {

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

// Whether the name is the prefix and 16 hexadecimal digits, as
// NombreServidorDe makes them.
bool EsNombreServidor(const char* nombre, const std::string& prefijo) {
  if (std::strncmp(nombre, prefijo.c_str(), prefijo.size()) != 0) return false;
  const char* digesto = nombre + prefijo.size();
  if (std::strlen(digesto) != 16) return false;
  for (const char* c = digesto; *c != '\0'; ++c) {
    if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'f'))) return false;
  }
  return true;
}

// Whether a program listens on the socket at the path: a refused connection
// means its program died without removing it.
bool SocketMuerto(const std::string& path) {
  sockaddr_un direccion {};
  if (path.size() >= sizeof direccion.sun_path) return false;
  direccion.sun_family = AF_UNIX;
  std::memcpy(direccion.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int r = 0;
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
  } while (r != 0 && errno == EINTR);
  const bool muerto = r != 0 && errno == ECONNREFUSED;
  ::close(fd);
  return muerto;
}

// The sockets a killed window of this program left in the temporary folder
// (one per work folder, named as NombreServidorDe names them): those of this
// user that nobody listens on are removed. Anything else is left alone.
void BorraServidoresMuertos(const std::string& carpeta, const std::string& prefijo) {
  DIR* d = ::opendir(carpeta.c_str());
  if (d == nullptr) return;
  const uid_t usuario = ::geteuid();
  // A temporary folder holds few entries of its own kind; the bound keeps a
  // crowded one from holding the start.
  int mirados = 0;
  while (dirent* e = ::readdir(d)) {
    if (++mirados > 100000) break;
    if (!EsNombreServidor(e->d_name, prefijo)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != usuario) continue;
    const std::string path = carpeta + "/" + e->d_name;
    if (!SocketMuerto(path)) continue;
    if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) TrazaPrintf("Borrado el socket sin programa %s", path.c_str());
  }
  ::closedir(d);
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
  if (servidor_) servidor_->close();
  if (fd_ >= 0) ::close(fd_);
}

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

  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(servidor_nombre_));
  if (!socket.waitForConnected(kEsperaMs)) {
    TrazaPrintf("Otra instancia en marcha sin ventana que traer al frente");
    return false;
  }
  socket.write("1");
  socket.flush();
  // The first program answers once its window came forward.
  if (socket.waitForReadyRead(kEsperaMs) && socket.readAll().startsWith('1')) {
    traida_ = true;
    TrazaPrintf("Otra instancia en marcha: traída al frente");
  }
  socket.disconnectFromServer();
  return false;
}

void InstanciaUnica::PonVentana(QWidget* ventana) {
  if (fd_ < 0) return;
  servidor_ = std::make_unique<QLocalServer>();
  // A socket left by a program that died would refuse the name; those left
  // for other work folders would stay in the temporary folder for ever.
  QLocalServer::removeServer(QString::fromStdString(servidor_nombre_));
  BorraServidoresMuertos(QDir::tempPath().toStdString(), servidor_nombre_.substr(0, servidor_nombre_.size() - 16));
  servidor_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!servidor_->listen(QString::fromStdString(servidor_nombre_))) {
    TrazaPrintf("No se puede escuchar en %s", servidor_nombre_.c_str());
    return;
  }
  QObject::connect(servidor_.get(), &QLocalServer::newConnection, servidor_.get(), [this, ventana] {
    while (QLocalSocket* socket = servidor_->nextPendingConnection()) {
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
