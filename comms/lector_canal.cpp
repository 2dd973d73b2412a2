#include "comms/lector_canal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "comms/SocketSeguro.h"
#include "comms/libComBajoNivel.h"
#include "core/TraceMaker.h"
#include "platform/thread_start.h"

CLectorCanal::CLectorCanal(DatosCom* datos, int fd) : datos_(datos), fd_(fd) {}

CLectorCanal::~CLectorCanal() {
  Para();
  if (despertador_ >= 0) ::close(despertador_);
}

bool CLectorCanal::Arranca() {
  despertador_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (despertador_ < 0) return false;
  try {
    hilo_ = platform::StartThread([this] { Bucle(); });
  } catch (const std::system_error& e) {
    errno = e.code().value();
    return false;
  }
  return true;
}

void CLectorCanal::Despierta() {
  const uint64_t uno = 1;
  ssize_t escritos = ::write(despertador_, &uno, sizeof uno);
  (void)escritos;  // a counter already set wakes the thread as well
}

void CLectorCanal::Para() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    parar_ = true;
    pedido_ = false;
  }
  cv_.notify_all();
  if (despertador_ >= 0) Despierta();
  if (hilo_.joinable()) hilo_.join();
}

CLectorCanal::Resultado CLectorCanal::EsperaMensaje(uint32_t ms, int* error) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (parar_) return Resultado::Vencido;
  resultado_ = Resultado::Vencido;
  error_ = 0;
  pedido_ = true;
  cv_.notify_all();
  const bool atendido = cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !pedido_; });
  if (!atendido) {
    // From here on the thread no longer touches the buffer.
    pedido_ = false;
    lock.unlock();
    Despierta();
    return Resultado::Vencido;
  }
  if (error != nullptr) *error = error_;
  return resultado_;
}

void CLectorCanal::Bucle() {
  const bool tls = datos_->tipo_de_Comunicacion == COM_LAN_TLS;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [this] { return pedido_ || parar_; });
      if (parar_) return;
    }
    pollfd fds[2] = {{fd_, POLLIN, 0}, {despertador_, POLLIN, 0}};
    const int r = ::poll(fds, 2, -1);
    if (r < 0 && errno != EINTR) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pedido_) {
        resultado_ = Resultado::ErrorLectura;
        error_ = errno;
        pedido_ = false;
        cv_.notify_all();
      }
      continue;
    }
    if (r <= 0) continue;
    if ((fds[1].revents & POLLIN) != 0) {
      uint64_t cuenta = 0;
      ssize_t leidos = ::read(despertador_, &cuenta, sizeof cuenta);
      (void)leidos;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;

    // The line is read only while a receive waits, under the lock that the
    // receive takes to give up: no byte is taken that nobody will look at.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pedido_ || parar_) continue;
    const uint32_t hay = datos_->n_cars_rec;
    if (hay >= static_cast<uint32_t>(TAM_BUFFER_REC)) {
      resultado_ = Resultado::BufferLleno;
      pedido_ = false;
      cv_.notify_all();
      continue;
    }
    // A TLS line's bytes are records: only their plaintext reaches the buffer.
    uint8_t cifrado[4096];
    uint8_t* hacia = tls ? cifrado : datos_->buffer_rec + hay;
    const std::size_t sitio = tls ? sizeof cifrado : TAM_BUFFER_REC - hay;
    ssize_t n = ::read(fd_, hacia, sitio);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n > 0 && tls) {
      TrazaHex(true, cifrado, static_cast<int>(n), "RX=");
      n = DesencriptaMensaje(datos_, cifrado, static_cast<int>(n), datos_->buffer_rec + hay,
                             TAM_BUFFER_REC - static_cast<int>(hay));
      if (n == 0) continue;  // a record still incomplete
      if (n < 0) errno = EPROTO;
    }
    if (n <= 0) {
      resultado_ = n == 0 ? Resultado::FinConexion : Resultado::ErrorLectura;
      error_ = n == 0 ? 0 : errno;
      pedido_ = false;
      cv_.notify_all();
      continue;
    }
    if (!tls) TrazaHex(false, datos_->buffer_rec + hay, static_cast<int>(n), "RX=");
    datos_->n_cars_rec = hay + static_cast<uint32_t>(n);
    if (MensajeCompleto(datos_)) {
      resultado_ = Resultado::Completo;
      pedido_ = false;
      cv_.notify_all();
    }
  }
}
