#pragma once
// The reader thread of a channel in threads mode. It reads the line only
// while a receive is waiting, appends what comes to the channel's receive
// buffer, and wakes the receive when a whole message is there. It is stopped
// and joined when the channel closes.
//
// The receive and the thread hand the buffer over through one atomic word,
// without a lock: the receive sets it to "asked" and sleeps; the thread
// claims the buffer for each read ("reading") and gives it back ("asked"
// again, or "free" with the result). A receive that gives up takes the word
// back from "asked" only, so that it never leaves while a read is under way,
// and wakes the thread, which then forgets the minimum it set on the port.
// Between receives the thread waits on the line without reading it, or, once
// bytes wait there, on the word.

#include <termios.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "comms/DatosCom.h"

// The bytes a serial port must hold before a wait on it ends (its VMIN), for
// one receive; back to a read that returns at once when the receive ends,
// unless the port was closed meanwhile. 0 and 1 both wake on one byte. A
// wait then costs a few wake-ups a frame, not one for each byte the line
// brings. The port's mode is read only when a wait first asks for more than
// one byte.
class MinimoPuerto {
 public:
  MinimoPuerto(DatosCom* datos, int fd);
  ~MinimoPuerto() { Fija(0); }
  MinimoPuerto(const MinimoPuerto&) = delete;
  MinimoPuerto& operator=(const MinimoPuerto&) = delete;

  void Fija(int bytes);

 private:
  DatosCom* datos_;
  int fd_;
  termios modo_{};
  bool leido_ = false;
  bool activo_ = false;
};

class CLectorCanal {
 public:
  enum class Resultado {
    Completo,      // a whole message is in the buffer
    Vencido,       // nothing whole came in time
    FinConexion,   // the far end closed the line
    ErrorLectura,  // the read failed (error in `error`)
    BufferLleno,   // the buffer filled up without a whole message
  };

  CLectorCanal(DatosCom* datos, int fd);
  ~CLectorCanal();
  CLectorCanal(const CLectorCanal&) = delete;
  CLectorCanal& operator=(const CLectorCanal&) = delete;

  // Starts the thread; false with errno when it cannot.
  bool Arranca();
  // Lets the thread read into the channel's buffer (which the caller has
  // cleared) for at most `ms` milliseconds.
  Resultado EsperaMensaje(uint32_t ms, int* error);
  void Para();

 private:
  // The hand-over word.
  enum Estado : int { kLibre, kPedido, kLeyendo, kParado };

  void Bucle();
  // One read while the buffer is claimed; true when the receive is over.
  bool Lee(MinimoPuerto* minimo);
  void Termina(Resultado resultado, int error);
  // Takes the word back from kPedido to `nuevo`; false when the thread had
  // already ended the receive.
  bool Recupera(int nuevo);
  void Despierta();

  DatosCom* datos_;
  int fd_;
  int despertador_ = -1;
  std::atomic<int> estado_{kLibre};
  std::atomic<int> hecho_{0};  // 1 once the thread has left a result
  // Written by the thread before hecho_ goes to 1, read by the receive after.
  Resultado resultado_ = Resultado::Vencido;
  int error_ = 0;
  std::thread hilo_;
};
