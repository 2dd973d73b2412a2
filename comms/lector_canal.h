#pragma once
// The reader thread of a channel in threads mode. It reads the line only
// while a receive is waiting, appends what comes to the channel's receive
// buffer, and wakes the receive when a whole message is there. It is stopped
// and joined when the channel closes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "comms/DatosCom.h"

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
  void Bucle();
  void Despierta();

  DatosCom* datos_;
  int fd_;
  int despertador_ = -1;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool pedido_ = false;
  bool parar_ = false;
  Resultado resultado_ = Resultado::Vencido;
  int error_ = 0;
  std::thread hilo_;
};
