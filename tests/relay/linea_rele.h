#pragma once
// What the tests and benchmarks that drive the program's link against the
// test relay share: the line set up to reach the relay, and a clock on which
// the pauses between tries cost nothing.

#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/reloj_comms.h"
#include "platform/serial_port.h"
#include "tests/relay/rele_cliente.h"

namespace prueba {

// Loopback TCP to the relay (`tipo` COM_LAN or COM_LAN_TLS) with the framing
// of the relay's line, prefixed or bare, and the deadline of a network answer.
inline void LineaTcpRele(DatosCom* d, const ReleProceso& rele, int32_t t_mensaje_red, uint32_t tipo = COM_LAN) {
  d->tipo_de_Comunicacion = tipo;
  d->tipo_red = rele.linea() == ReleProceso::Linea::TcpPrefijo ? LAN_USC_VANTOR : LAN_TRANSPARENTE;
  d->direccion_ip = 0x7F000001;
  d->puerto_tcp = rele.puerto();
  d->t_mensaje_red = t_mensaje_red;
}

// The relay's pseudo-terminal as the serial port `puerto`, set like an
// installation's line: 38,400 baud, 8 data bits, even parity, 1 stop bit,
// 3 tries 1,000 ms apart. The caller unregisters the port.
inline void LineaSerieRele(DatosCom* d, const ReleProceso& rele, const char* puerto, uint32_t t_primer_caracter) {
  platform::RegisterSerialPort(puerto, rele.pty());
  std::strcpy(d->nombre_puerto, puerto);
  d->tipo_de_Comunicacion = COM_RS232;
  d->velocidad = 38400;
  d->bits_datos = 8;
  d->bits_stop = 0;
  d->paridad = 2;
  d->n_reintentos = 3;
  d->t_entre_reintentos = 1000;
  d->t_primer_caracter = t_primer_caracter;
  d->t_mensaje = 3072000 / 38400;
}

// Waits (at most 5 s) until bytes wait to be read on the descriptor: an
// answer has started to come.
inline bool EsperaBytesEnLinea(int fd) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    int esperando = 0;
    if (::ioctl(fd, FIONREAD, &esperando) != 0) return false;
    if (esperando > 0) return true;
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Real time plus the pauses, which are recorded and skipped.
class RelojSinPausas : public RelojComms {
 public:
  uint64_t AhoraMs() override {
    const auto real =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(real.count()) + desfase_.load();
  }
  void Espera(uint32_t ms) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeat waits what is left of the line's pause since its last frame
    // ended: on this clock, which runs in real time between pauses, that
    // can be a few ms short of the pause on a loaded machine. The pause is
    // noted as the line's, to the 10 ms; the clock moves by what was asked.
    pausas_.push_back((ms + 9) / 10 * 10);
    desfase_ += ms;
  }
  // The pauses since the last call.
  std::vector<uint32_t> Pausas() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint32_t> p = pausas_;
    pausas_.clear();
    return p;
  }

 private:
  std::atomic<uint64_t> desfase_{0};
  std::mutex mutex_;
  std::vector<uint32_t> pausas_;
};

// Real time in which the pauses pass `factor` times faster: each waits a
// `factor`-th of its length, and the clock moves by all of it. An outage of
// the test relay, which takes real time, lasts `factor` times longer to the
// line than it does.
class RelojAcelerado : public RelojComms {
 public:
  explicit RelojAcelerado(uint32_t factor) : factor_(factor) {}
  uint64_t AhoraMs() override {
    const auto real =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(real.count()) + desfase_.load();
  }
  void Espera(uint32_t ms) override {
    const uint32_t real = ms / factor_;
    std::this_thread::sleep_for(std::chrono::milliseconds(real));
    desfase_ += ms - real;
  }

 private:
  uint32_t factor_;
  std::atomic<uint64_t> desfase_{0};
};

}  // namespace prueba
