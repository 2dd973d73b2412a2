#include "comms/lector_canal.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "comms/SocketSeguro.h"
#include "comms/dlg_cancelar.h"
#include "comms/libComBajoNivel.h"
#include "comms/tramas_ft12.h"
#include "core/TraceMaker.h"
#include "platform/thread_start.h"

namespace {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
              "the hand-over word is slept on as a plain int");

int* Palabra(std::atomic<int>* a) {
  return reinterpret_cast<int*>(a);
}

// Sleeps while the word holds `valor`, until woken or until `limite` on the
// monotonic clock (none: no limit). It may return early; callers look again.
void DuermeMientras(std::atomic<int>* a, int valor, const timespec* limite) {
  ::syscall(SYS_futex, Palabra(a), FUTEX_WAIT_BITSET_PRIVATE, valor, limite, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void DespiertaA(std::atomic<int>* a) {
  ::syscall(SYS_futex, Palabra(a), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

timespec LimiteEn(uint32_t ms) {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(ms / 1000);
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    ++t.tv_sec;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

bool Pasado(const timespec& limite) {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec > limite.tv_sec || (t.tv_sec == limite.tv_sec && t.tv_nsec >= limite.tv_nsec);
}

}  // namespace

MinimoPuerto::MinimoPuerto(DatosCom* datos, int fd) : datos_(datos), fd_(fd) {}

void MinimoPuerto::Fija(int bytes) {
  const cc_t vmin = static_cast<cc_t>(bytes <= 1 ? 0 : bytes > 255 ? 255 : bytes);
  if (!leido_) {
    // The port rests as it was opened (VMIN 0, VTIME 0): a frame that came
    // whole in its first read asks it nothing.
    if (vmin == 0) return;
    leido_ = true;
    activo_ = ::tcgetattr(fd_, &modo_) == 0;
  }
  if (!activo_ || datos_->hndl_port != fd_) return;
  if (modo_.c_cc[VMIN] == vmin && modo_.c_cc[VTIME] == 0) return;
  modo_.c_cc[VMIN] = vmin;
  modo_.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &modo_) != 0) activo_ = false;
}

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

bool CLectorCanal::Recupera(int nuevo) {
  for (;;) {
    int estado = kPedido;
    if (estado_.compare_exchange_strong(estado, nuevo, std::memory_order_acq_rel, std::memory_order_acquire)) {
      return true;
    }
    if (estado != kLeyendo) return false;
    // A read is under way; it never blocks, so it is short.
    const timespec poco = LimiteEn(1);
    DuermeMientras(&estado_, kLeyendo, &poco);
  }
}

void CLectorCanal::Para() {
  // From free (or asked): a read under way ends first.
  int estado = estado_.load(std::memory_order_acquire);
  while (estado != kParado) {
    if (estado == kPedido) {
      Recupera(kParado);
    } else if (estado == kLibre) {
      estado_.compare_exchange_strong(estado, kParado, std::memory_order_acq_rel);
    } else {
      const timespec poco = LimiteEn(1);
      DuermeMientras(&estado_, kLeyendo, &poco);
    }
    estado = estado_.load(std::memory_order_acquire);
  }
  DespiertaA(&estado_);
  if (despertador_ >= 0) Despierta();
  if (hilo_.joinable()) hilo_.join();
}

CLectorCanal::Resultado CLectorCanal::EsperaMensaje(uint32_t ms, int* error) {
  hecho_.store(0, std::memory_order_relaxed);
  // The buffer the caller cleared goes over with the word.
  int libre = kLibre;
  if (!estado_.compare_exchange_strong(libre, kPedido, std::memory_order_release, std::memory_order_relaxed)) {
    return Resultado::Vencido;  // stopped
  }
  DespiertaA(&estado_);
  const timespec limite = LimiteEn(ms);
  while (hecho_.load(std::memory_order_acquire) == 0) {
    // A cancel of the transfer whose dialog is open ends the wait as its
    // deadline would.
    if (Pasado(limite) || EsperaCancelada()) {
      if (Recupera(kLibre)) {
        // From here on the thread leaves the buffer alone. It may be waiting
        // for the rest of a frame that will never come: woken, it puts the
        // port's minimum back, so that the next receive starts clean.
        Despierta();
        return Resultado::Vencido;
      }
      break;  // the thread ended the receive meanwhile: its result stands
    }
    if (!EsperaConDlgCancelar()) {
      DuermeMientras(&hecho_, 0, &limite);
      continue;
    }
    // In steps, the window's events between them.
    const timespec paso = LimiteEn(kMsPasoEsperaDlgCancelar);
    const bool antes = paso.tv_sec < limite.tv_sec || (paso.tv_sec == limite.tv_sec && paso.tv_nsec < limite.tv_nsec);
    DuermeMientras(&hecho_, 0, antes ? &paso : &limite);
    if (hecho_.load(std::memory_order_acquire) == 0) UsuarioHaCancelado();
  }
  if (error != nullptr) *error = error_;
  return resultado_;
}

void CLectorCanal::Termina(Resultado resultado, int error) {
  resultado_ = resultado;
  error_ = error;
  hecho_.store(1, std::memory_order_release);
  estado_.store(kLibre, std::memory_order_release);
  DespiertaA(&hecho_);
}

bool CLectorCanal::Lee(MinimoPuerto* minimo) {
  const bool tls = datos_->tipo_de_Comunicacion == COM_LAN_TLS;
  const uint32_t hay = datos_->n_cars_rec;
  if (hay >= static_cast<uint32_t>(TAM_BUFFER_REC)) {
    Termina(Resultado::BufferLleno, 0);
    return true;
  }
  // A TLS line's bytes are records: only their plaintext reaches the buffer.
  uint8_t cifrado[4096];
  uint8_t* hacia = tls ? cifrado : datos_->buffer_rec + hay;
  const std::size_t sitio = tls ? sizeof cifrado : TAM_BUFFER_REC - hay;
  ssize_t n = ::read(fd_, hacia, sitio);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  if (n > 0 && tls) {
    TrazaHex(true, cifrado, static_cast<int>(n), "RX=");
    n = DesencriptaMensaje(datos_, cifrado, static_cast<int>(n), datos_->buffer_rec + hay,
                           TAM_BUFFER_REC - static_cast<int>(hay));
    if (n == 0) return false;  // a record still incomplete
    if (n < 0) errno = EPROTO;
  }
  if (n <= 0) {
    Termina(n == 0 ? Resultado::FinConexion : Resultado::ErrorLectura, n == 0 ? 0 : errno);
    return true;
  }
  if (!tls) TrazaHex(false, datos_->buffer_rec + hay, static_cast<int>(n), "RX=");
  datos_->n_cars_rec = hay + static_cast<uint32_t>(n);
  if (MensajeCompleto(datos_)) {
    Termina(Resultado::Completo, 0);
    return true;
  }
  // On a serial line the next wait ends only once the frame can be whole.
  minimo->Fija(BytesQueFaltanFT12(datos_->buffer_rec, static_cast<int>(datos_->n_cars_rec)));
  return false;
}

void CLectorCanal::Bucle() {
  // Inactive on a socket.
  MinimoPuerto minimo(datos_, fd_);
  for (;;) {
    if (estado_.load(std::memory_order_acquire) == kParado) return;
    // Between receives the thread waits here too, reading nothing: the next
    // receive then costs it no wake-up of its own before the answer comes.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {despertador_, POLLIN, 0}};
    const int r = ::poll(fds, 2, -1);
    const int error_poll = errno;
    if (r < 0 && error_poll != EINTR) {
      int pedido = kPedido;
      if (estado_.compare_exchange_strong(pedido, kLeyendo, std::memory_order_acquire, std::memory_order_relaxed)) {
        Termina(Resultado::ErrorLectura, error_poll);
        minimo.Fija(0);
      } else if (pedido == kLibre) {
        DuermeMientras(&estado_, kLibre, nullptr);
      }
      continue;
    }
    if (r <= 0) continue;
    if ((fds[1].revents & POLLIN) != 0) {
      uint64_t cuenta = 0;
      ssize_t leidos = ::read(despertador_, &cuenta, sizeof cuenta);
      (void)leidos;
      // A receive gave up (or the channel closes): what the port was told to
      // wait for belonged to it.
      minimo.Fija(0);
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;

    // The line is read only while a receive waits, and with the buffer
    // claimed: no byte is taken that nobody will look at. Bytes that come
    // while none waits stay on the line until one does.
    int pedido = kPedido;
    if (!estado_.compare_exchange_strong(pedido, kLeyendo, std::memory_order_acquire, std::memory_order_relaxed)) {
      if (pedido == kLibre) DuermeMientras(&estado_, kLibre, nullptr);
      continue;
    }
    if (Lee(&minimo)) {
      minimo.Fija(0);  // the next receive wakes on its first byte
    } else {
      estado_.store(kPedido, std::memory_order_release);
    }
  }
}
