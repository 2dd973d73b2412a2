#include "app/instancia_unica.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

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
  // A socket left by a program that died would refuse the name.
  QLocalServer::removeServer(QString::fromStdString(servidor_nombre_));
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
