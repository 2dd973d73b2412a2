// The link against the test relay: request/respond exchanges per second over
// loopback, and a transfer over a pseudo-terminal throttled to 38,400 baud
// measured against the time the line itself needs for those bytes. Each runs
// on the machine as it is and again with every core kept busy by the
// benchmark itself (one spinning thread per core). BM_IdaVueltaDesnuda is
// the floor an exchange is held against: the same octets written and read
// back by bare system calls over a line of the same kind to the same relay;
// BM_PeticionRespuesta measures it too in its own run, beside its exchanges,
// for its ratio (enlace/desnudo). Both count the system calls an exchange
// makes on the line (llamadas): the bare round trip's write, poll and read
// are the floor of that count too.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "bench/comms/carga_cpu.h"
#include "bench/comms/llamadas_sistema.h"
#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/tramas_ft12.h"
#include "platform/serial_port.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"

namespace {

using prueba::CargaCompleta;
using prueba::ReleProceso;

// An ASDU of n bytes with an identification header.
std::string Asdu(int n) {
  std::string hex = "05 81 05 01 ff 00";
  for (int i = 6; i < n; ++i) hex += " 5a";
  return hex;
}

void Configura(DatosCom* d, const ReleProceso& rele, ReleProceso::Linea linea, bool hilos) {
  if (linea == ReleProceso::Linea::Pty) {
    prueba::LineaSerieRele(d, rele, "COM32", 1200);
  } else {
    prueba::LineaTcpRele(d, rele, 5000);
  }
  d->modo_hilos = hilos ? 1 : 0;
}

// The octets of a fixed frame to address 1 (the poll of class 1 with its
// FCB, or the link reset), with the prefix a prefixed line puts in front.
std::vector<uint8_t> TramaFija(uint8_t control, bool prefijo) {
  const std::vector<uint8_t> trama = {INICIO_TRAMA_FIJA, control, 0x01, static_cast<uint8_t>(control + 0x01),
                                      FIN_TRAMA};
  if (!prefijo) return trama;
  std::vector<uint8_t> mensaje(TAM_PREFIJO_RED);
  EscribePrefijoRed(trama.data(), static_cast<int>(trama.size()), mensaje.data());
  mensaje.insert(mensaje.end(), trama.begin(), trama.end());
  return mensaje;
}

// A line of the relay's kind opened by hand: a TCP connection to its port,
// or its pseudo-terminal in raw mode. -1 when it could not be opened.
int AbreLineaDesnuda(const ReleProceso& rele) {
  if (rele.linea() == ReleProceso::Linea::Pty) {
    const int fd = ::open(rele.pty().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
      ::cfmakeraw(&t);
      ::cfsetspeed(&t, B38400);
      t.c_cflag |= PARENB;
      ::tcsetattr(fd, TCSANOW, &t);
    }
    ::tcflush(fd, TCIOFLUSH);
    return fd;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int uno = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(rele.puerto());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes the question and reads until `n` octets came, each wait at most a
// second; 0 for n reads every octet until the line is silent for 200 ms and
// gives the count.
int IdaVuelta(int fd, const std::vector<uint8_t>& pregunta, int n) {
  if (::write(fd, pregunta.data(), pregunta.size()) != static_cast<ssize_t>(pregunta.size())) return -1;
  uint8_t respuesta[512];
  int leidos = 0;
  while (n == 0 || leidos < n) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, n == 0 ? 200 : 1000) <= 0) return n == 0 ? leidos : -1;
    const int cabe = static_cast<int>(sizeof respuesta) - (n == 0 ? 0 : leidos);
    const ssize_t r = ::read(fd, respuesta + (n == 0 ? 0 : leidos), static_cast<std::size_t>(std::max(cabe, 1)));
    if (r <= 0) return -1;
    leidos += static_cast<int>(r);
  }
  return leidos;
}

// The bare round trips of the polls an exchange makes, `veces` of them, over
// a line of the relay's kind opened by hand (the program's own closed
// first): microseconds a round trip, or a negative number when one failed.
// The relay's link is reset first and the length of its answer learnt.
double MideIdaVueltaDesnuda(const ReleProceso& rele, int64_t veces) {
  const bool prefijo = rele.linea() == ReleProceso::Linea::TcpPrefijo;
  const int fd = AbreLineaDesnuda(rele);
  if (fd < 0) return -1;
  const std::vector<uint8_t> sondeos[2] = {TramaFija(0x5A, prefijo), TramaFija(0x7A, prefijo)};
  int n = IdaVuelta(fd, TramaFija(0x40, prefijo), 0) > 0 ? IdaVuelta(fd, sondeos[1], 0) : -1;
  double us = -1;
  if (n > 0) {
    const auto inicio = std::chrono::steady_clock::now();
    int64_t i = 0;
    for (; i < veces; ++i) {
      if (IdaVuelta(fd, sondeos[i % 2], n) != n) break;
    }
    const auto fin = std::chrono::steady_clock::now();
    if (i == veces) us = std::chrono::duration<double, std::micro>(fin - inicio).count() / static_cast<double>(veces);
  }
  ::close(fd);
  return us;
}

// On the program's own line, in polling mode: rounds of `por_ronda` link
// exchanges and as many bare round trips of the same octets on the same
// descriptor, alternated so that the machine's load falls on both alike.
// The bare polls repeat the link's last one, which the relay answers again
// as a repeat, so that the link and the relay stay where they were. The
// ratio of the two times, the bare round trip's microseconds in *desnudo_us;
// negative when a round trip failed.
double RazonIntercalada(DatosCom* d, bool prefijo, int rondas, int por_ronda, double* desnudo_us) {
  using Reloj = std::chrono::steady_clock;
  const int fd = d->tipo_de_Comunicacion == COM_RS232 ? static_cast<int>(d->hndl_port) : static_cast<int>(d->hSock);
  if (fd < 0) return -1;
  const std::vector<uint8_t> repetido = TramaFija(static_cast<uint8_t>(0x5A | d->debido.Fcb(1)), prefijo);
  const int n = IdaVuelta(fd, repetido, 0);
  if (n <= 0) return -1;
  uint8_t destino[256];
  int l = 0;
  Reloj::duration enlace{};
  Reloj::duration desnudo{};
  for (int r = 0; r < rondas; ++r) {
    const auto t0 = Reloj::now();
    for (int i = 0; i < por_ronda; ++i) {
      if (!procome_30s_request_data_class_1(d, 1, destino, sizeof destino, &l)) return -1;
    }
    const auto t1 = Reloj::now();
    const std::vector<uint8_t> ultimo = TramaFija(static_cast<uint8_t>(0x5A | d->debido.Fcb(1)), prefijo);
    for (int i = 0; i < por_ronda; ++i) {
      if (IdaVuelta(fd, ultimo, n) != n) return -1;
    }
    enlace += t1 - t0;
    desnudo += Reloj::now() - t1;
  }
  *desnudo_us = std::chrono::duration<double, std::micro>(desnudo).count() / (rondas * por_ronda);
  return std::chrono::duration<double>(enlace).count() / std::chrono::duration<double>(desnudo).count();
}

// Arg: line (0 prefixed TCP, 1 bare TCP, 2 pseudo-terminal).
void BM_IdaVueltaDesnuda(benchmark::State& state) {
  const auto linea = static_cast<ReleProceso::Linea>(state.range(0));
  ReleProceso rele(linea);
  if (!rele.Listo() || !rele.Orden("respuesta 1 " + Asdu(40))) {
    state.SkipWithError("the relay did not start");
    return;
  }
  const bool prefijo = linea == ReleProceso::Linea::TcpPrefijo;
  const int fd = AbreLineaDesnuda(rele);
  const std::vector<uint8_t> sondeos[2] = {TramaFija(0x5A, prefijo), TramaFija(0x7A, prefijo)};
  const int n = fd < 0 || IdaVuelta(fd, TramaFija(0x40, prefijo), 0) <= 0 ? -1 : IdaVuelta(fd, sondeos[1], 0);
  if (n <= 0) {
    if (fd >= 0) ::close(fd);
    state.SkipWithError("the relay did not answer");
    return;
  }
  int64_t i = 0;
  int64_t fallos = 0;
  const int64_t llamadas = prueba::LlamadasSistema();
  for (auto _ : state) {
    if (IdaVuelta(fd, sondeos[i++ % 2], n) != n) ++fallos;
  }
  state.counters["llamadas"] =
      static_cast<double>(prueba::LlamadasSistema() - llamadas) / static_cast<double>(state.iterations());
  ::close(fd);
  state.counters["octetos"] = n;
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_IdaVueltaDesnuda)->DenseRange(0, 2)->Iterations(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Arg 0: line (0 prefixed TCP, 1 bare TCP, 2 pseudo-terminal); arg 1: threads
// mode; arg 2: every core busy. enlace/desnudo: the time of an exchange over
// that of a bare round trip of the same octets to the same relay, under the
// same load: in polling mode alternated with exchanges on the program's own
// descriptor, with the reader thread as many round trips once the line is
// closed (desnudo_us: the round trip's time; -1 when one failed).
void BM_PeticionRespuesta(benchmark::State& state) {
  const auto linea = static_cast<ReleProceso::Linea>(state.range(0));
  ReleProceso rele(linea);
  if (!rele.Listo() || !rele.Orden("respuesta 1 " + Asdu(40))) {
    state.SkipWithError("the relay did not start");
    return;
  }
  DatosCom d;
  Configura(&d, rele, linea, state.range(1) != 0);
  if (!AbreCanalCOM(&d, false) || !procome_30s_reset_remote_link(&d, 1)) {
    state.SkipWithError("the line did not open");
    return;
  }
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  const CargaCompleta carga(state.range(2) != 0);
  const double cpu_inicio = prueba::CpuProgramaMs(carga);
  const double suenos_inicio = prueba::SuenosPrograma();
  const int64_t llamadas_inicio = prueba::LlamadasSistema();
  const auto inicio = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
  }
  const int64_t llamadas = prueba::LlamadasSistema() - llamadas_inicio;
  const double enlace_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count() /
                           static_cast<double>(state.iterations());
  const double cpu_ms = prueba::CpuProgramaMs(carga) - cpu_inicio;
  const double suenos = prueba::SuenosPrograma() - suenos_inicio;
  // The floor: in polling mode on the same descriptor, alternated with
  // exchanges; with the reader thread, which would take the answers, on a
  // line of the same kind opened once the program's is closed.
  double desnudo_us = -1;
  double razon = -1;
  if (d.modo_hilos == 0) {
    razon = RazonIntercalada(&d, linea == ReleProceso::Linea::TcpPrefijo, 20, 250, &desnudo_us);
  }
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  if (d.modo_hilos != 0) {
    desnudo_us = MideIdaVueltaDesnuda(rele, state.iterations());
    if (desnudo_us > 0) razon = enlace_us / desnudo_us;
  }
  state.counters["desnudo_us"] = desnudo_us;
  state.counters["enlace/desnudo"] = razon;
  state.counters["intercambios/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
  state.counters["tramas/s"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  // The program's CPU an exchange, the reader thread's included.
  state.counters["cpu_us"] = cpu_ms * 1000.0 / static_cast<double>(state.iterations());
  // The times its threads slept (and so were woken) an exchange.
  state.counters["suenos"] = suenos / static_cast<double>(state.iterations());
  // The system calls on the line an exchange, the reader thread's included.
  state.counters["llamadas"] = static_cast<double>(llamadas) / static_cast<double>(state.iterations());
  state.counters["carga"] = carga.Hilos();
  state.counters["fallos"] = static_cast<double>(fallos);
}
BENCHMARK(BM_PeticionRespuesta)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The relay's account since the last call (its "tiempos"): the answers
// whose last octet left, sums of microseconds on the monotonic clock both
// processes share, and the messages it received.
struct TiemposRele {
  int64_t respuestas = 0;
  int64_t oidas_us = 0;       // when the questions were heard (the answers built)
  int64_t salidas_us = 0;     // when the answers' last octets were handed to the line
  int64_t retrasos_us = 0;    // how late that was against the line's pace
  int64_t despiertos_us = 0;  // when the relay woke to read the questions' last bytes
  int64_t lineas_us = 0;      // the line time of questions and answers
  int64_t mensajes = 0;       // messages received: one a question, more when one was sent again
};

TiemposRele LeeTiempos(ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("tiempos"));
  std::string clave;
  TiemposRele t;
  in >> clave >> t.respuestas >> t.oidas_us >> t.salidas_us >> t.retrasos_us >> t.despiertos_us >> t.lineas_us >>
      t.mensajes;
  if (clave != "TIEMPOS" || !in) t.respuestas = -1;
  return t;
}

int64_t Microsegundos(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// 100 full frames of a transfer on a line that carries 38,400 bits a second,
// 11 bits a byte (start, 8 data, parity, stop). Arg 0: threads mode; arg 1:
// every core busy. Beside the ratio to the line time, the CPU the program
// spent on the transfer (the relay's is its own process's), and where each
// exchange's time beyond the line went, on the monotonic clock both
// processes share:
//   rele_ms      the relay's own: from its waking to read the question to the
//                answer built, and how late it handed the answer's last octet
//                to the line against the line's pace;
//   programa_ms  the rest beyond the line: from the exchange's start to the
//                relay's waking (the program's send, the pseudo-terminal's
//                delivery) and from the last octet's handing over to the
//                exchange's end (the delivery, the program's reading);
//   programa/linea  (line time + the program's share) / line time.
// An exchange the link sent more than once ("reintentados", the label says
// so) has no such split: the averages are of the others, and reintentos
// counts the questions sent again.
void BM_Transferencia38400(benchmark::State& state) {
  using Reloj = std::chrono::steady_clock;
  constexpr int kTramas = 100;
  constexpr int kAsdu = 252;
  constexpr uint32_t kBaudios = 38400;
  ReleProceso rele(ReleProceso::Linea::Pty);
  if (!rele.Listo() || !rele.Orden("respuesta 1 " + Asdu(kAsdu))) {
    state.SkipWithError("the relay did not start");
    return;
  }
  DatosCom d;
  Configura(&d, rele, ReleProceso::Linea::Pty, state.range(0) != 0);
  if (!AbreCanalCOM(&d, false) || !procome_30s_reset_remote_link(&d, 1) ||
      !rele.Orden("velocidad " + std::to_string(kBaudios))) {
    state.SkipWithError("the line did not open");
    return;
  }
  LeeTiempos(rele);
  uint8_t destino[256];
  int l = 0;
  int64_t fallos = 0;
  int64_t reintentos = 0;
  int64_t reintentados = 0;
  int64_t medidos = 0;
  double real_ms = 0;
  double cpu_ms = 0;
  double rele_us = 0;
  double programa_us = 0;
  const CargaCompleta carga(state.range(1) != 0);
  double suenos = 0;
  bool sin_cuenta = false;
  for (auto _ : state) {
    // The CPU and sleeps of the whole transfer, the reader thread's late
    // work included, less what asking the relay between exchanges took
    // (this thread's own).
    const double cpu_inicio = prueba::CpuProgramaMs(carga);
    const double suenos_inicio = prueba::SuenosPrograma();
    double cpu_preguntas_ms = 0;
    double suenos_preguntas = 0;
    for (int i = 0; i < kTramas; ++i) {
      const auto inicio = Reloj::now();
      if (!procome_30s_request_data_class_1(&d, 1, destino, sizeof destino, &l)) ++fallos;
      const auto fin = Reloj::now();
      real_ms += std::chrono::duration<double, std::milli>(fin - inicio).count();
      // The relay's account is asked between exchanges, off the clock.
      const double cpu_pregunta = prueba::CpuHiloMs();
      const double suenos_pregunta = prueba::SuenosHilo();
      const TiemposRele t = LeeTiempos(rele);
      cpu_preguntas_ms += prueba::CpuHiloMs() - cpu_pregunta;
      suenos_preguntas += prueba::SuenosHilo() - suenos_pregunta;
      if (t.respuestas < 0) {
        sin_cuenta = true;
      } else if (t.mensajes != 1 || t.respuestas != 1) {
        ++reintentados;
        reintentos += std::max<int64_t>(t.mensajes - 1, 0);
      } else {
        ++medidos;
        rele_us += static_cast<double>(t.oidas_us - t.despiertos_us + t.retrasos_us);
        programa_us += static_cast<double>(t.despiertos_us - Microsegundos(inicio) + Microsegundos(fin) - t.salidas_us);
      }
    }
    cpu_ms += prueba::CpuProgramaMs(carga) - cpu_inicio - cpu_preguntas_ms;
    suenos += prueba::SuenosPrograma() - suenos_inicio - suenos_preguntas;
  }
  CierraCanalDeComunicaciones(&d);
  platform::UnregisterSerialPort("COM32");
  if (fallos > 0 || sin_cuenta) {
    state.SkipWithError(fallos > 0 ? "an exchange failed" : "the relay did not give its times");
    return;
  }
  const double iteraciones = static_cast<double>(state.iterations());
  // Each exchange: the 5-byte poll and the answer of the ASDU plus 8 bytes.
  const double linea_intercambio_ms = (5 + kAsdu + 8) * 11.0 * 1000.0 / kBaudios;
  const double por_iteracion = real_ms / iteraciones;
  state.counters["t_real_ms"] = por_iteracion;
  state.counters["real/linea"] = por_iteracion / (linea_intercambio_ms * kTramas);
  if (medidos > 0) {
    const double programa_ms = programa_us / 1000.0 / static_cast<double>(medidos);
    state.counters["rele_ms"] = rele_us / 1000.0 / static_cast<double>(medidos);
    state.counters["programa_ms"] = programa_ms;
    state.counters["programa/linea"] = (linea_intercambio_ms + programa_ms) / linea_intercambio_ms;
  }
  state.counters["reintentos"] = static_cast<double>(reintentos);
  state.counters["reintentados"] = static_cast<double>(reintentados);
  if (reintentados > 0) {
    state.SetLabel("reintentado: " + std::to_string(reintentados) + " de " +
                   std::to_string(static_cast<int64_t>(kTramas * iteraciones)) + " intercambios sin reparto");
  }
  state.counters["cpu_proceso_ms"] = cpu_ms / iteraciones;
  state.counters["suenos"] = suenos / (kTramas * iteraciones);
  state.counters["carga"] = carga.Hilos();
}
BENCHMARK(BM_Transferencia38400)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
