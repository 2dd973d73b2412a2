#pragma once
// One interactive program per work folder: the first holds a lock on a file
// there and listens on a local socket named after the executable, in the
// user's runtime folder ($XDG_RUNTIME_DIR) or else the temporary folder; a
// second start finds the lock taken, asks the first through the socket to
// come forward and ends. Neither talks to another user's program. Batch
// runs make no check, so several may work at once.

#include <QObject>

#include <sys/types.h>

#include <memory>
#include <string>

class QSocketNotifier;
class QWidget;

class InstanciaUnica {
 public:
  // carpeta: the work folder; nombre: the executable's name.
  InstanciaUnica(const std::string& carpeta, const std::string& nombre);
  ~InstanciaUnica();
  InstanciaUnica(const InstanciaUnica&) = delete;
  InstanciaUnica& operator=(const InstanciaUnica&) = delete;

  // True when this is the first program. Otherwise the one running is asked
  // to come forward (when it listens) and the answer is false.
  bool Reclama();
  // The first program's window, brought forward when another start asks;
  // from then on the socket listens. Sockets of this program that nobody
  // holds any more are removed first. Where another user's file stands at
  // its socket's name, it listens at the next of its names; when something
  // else of this user's stands there, or the path does not fit a socket's
  // address, the program runs on without listening (the lock decides
  // alone).
  void PonVentana(QWidget* ventana);
  // Whether the socket listens.
  bool Escucha() const { return escucha_ >= 0; }
  // Whether the other program answered that it came forward (after a false
  // Reclama).
  bool OtraTraidaAlFrente() const { return traida_; }
  const std::string& NombreServidor() const { return servidor_nombre_; }
  // The path of the socket's name (0) or of one of its alternatives (1 to
  // 7), in the folder of the sockets as the environment gives it now.
  std::string PathServidor(int alternativa = 0) const;
  const std::string& PathCerrojo() const { return path_cerrojo_; }

 private:
  std::string path_cerrojo_;
  std::string servidor_nombre_;
  int fd_ = -1;
  bool traida_ = false;
  // The listening socket, and its file (device and inode), which goes with
  // the program when it is still there.
  int escucha_ = -1;
  std::string path_servidor_;
  dev_t dispositivo_servidor_ = 0;
  ino_t inodo_servidor_ = 0;
  std::unique_ptr<QSocketNotifier> aviso_;
};

// Brings the window forward: restored when minimised, raised and activated,
// then the dialog it has open, if any.
void TraeAlFrente(QWidget* ventana);
