#include "comms/libComBajoNivel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/SocketSeguro.h"
#include "comms/ajustes_serie.h"
#include "comms/dlg_cancelar.h"
#include "comms/lector_canal.h"
#include "comms/reloj_comms.h"
#include "comms/tapi_funs.h"
#include "comms/tramas_ft12.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "platform/serial_port.h"

namespace {

// Deadline of the current TLS handshake read; 0 when not running.
uint64_t g_fin_negociacion = 0;

// The most a purge drops before a question goes: far more than the late
// answers it is for, and a device that floods the line cannot hold it back.
constexpr int kMaxPurga = 8 * TAM_BUFFER_REC;

uint64_t Ahora() {
  return ObtenRelojComms().AhoraMs();
}

// What is left before the deadline; nothing once the user cancelled the
// transfer whose dialog is open.
int Restante(uint64_t limite) {
  if (EsperaCancelada()) return 0;
  const uint64_t ahora = Ahora();
  if (ahora >= limite) return 0;
  const uint64_t resta = limite - ahora;
  return resta > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(resta);
}

// Sent, not posted: the lamps show while the transfer holds the thread. A
// run with no window (batch, tests) has no lamps to light.
void AvisaVentana(unsigned mensaje, int intento) {
  const platform::WindowHandle ventana = platform::MainWindow();
  if (ventana == platform::kNoWindow) return;
  platform::SendWindowMessage(ventana, mensaje, static_cast<platform::WParam>(intento), 0);
}

std::string NombrePuerto(const DatosCom* datos) {
  // The field may fill its 8 bytes without an end.
  return std::string(datos->nombre_puerto, strnlen(datos->nombre_puerto, sizeof datos->nombre_puerto));
}

std::string Hex(const uint8_t* datos, int n) {
  return BytesAHex(datos, n, true, ' ');
}

// Waits until the descriptor can be read or the deadline passes (one look
// when it has passed already): 1 readable (or hung up), 0 time out (or the
// user cancelled), -1 failure. While the cancel dialog is open the wait goes
// in steps, the window's events between.
int EsperaLegible(int fd, uint64_t limite) {
  pollfd pfd{fd, POLLIN, 0};
  for (;;) {
    const bool pasos = EsperaConDlgCancelar();
    if (pasos && EsperaCancelada()) return 0;
    const int resta = Restante(limite);
    const int r = ::poll(&pfd, 1, pasos ? std::min(resta, kMsPasoEsperaDlgCancelar) : resta);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r > 0) return 1;
    if (!pasos || Restante(limite) == 0 || UsuarioHaCancelado()) return 0;
  }
}

// Appends what the line has to the receive buffer: the count read, 0 when
// nothing was waiting, -1 when the read failed or the far end closed, -2
// when the buffer is full.
int LeeDisponible(DatosCom* datos, int fd) {
  const uint32_t hay = datos->n_cars_rec;
  if (hay >= static_cast<uint32_t>(TAM_BUFFER_REC)) {
    ASERCION_TEXTO(false, "p_datosCom_ses->n_cars_rec + nbytes < TAM_BUFFER_REC");
    return -2;
  }
  for (;;) {
    const ssize_t n = ::read(fd, datos->buffer_rec + hay, TAM_BUFFER_REC - hay);
    if (n > 0) {
      datos->n_cars_rec = hay + static_cast<uint32_t>(n);
      return static_cast<int>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n < 0) datos->ultimo_error = static_cast<uint32_t>(errno);
    return -1;
  }
}

// All the port holds now: a terminal with a VMIN over 1 gives at most 64
// bytes a read. The count read; when nothing was read, what the read said.
int LeeTodoDisponible(DatosCom* datos, int fd) {
  int total = 0;
  for (;;) {
    const int n = LeeDisponible(datos, fd);
    if (n <= 0) return total > 0 ? total : n;
    total += n;
    if (datos->n_cars_rec >= static_cast<uint32_t>(TAM_BUFFER_REC)) return total;  // full: the caller decides
  }
}

// The same on a TLS line: the bytes read are opened and their plaintext
// appended; the count appended (0 while a record is incomplete), -1 when the
// read failed, the far end closed or the session broke. `nada`: set when
// the line had nothing to read.
int LeeDisponibleTls(DatosCom* datos, int fd, bool* nada = nullptr) {
  const uint32_t hay = datos->n_cars_rec;
  if (hay >= static_cast<uint32_t>(TAM_BUFFER_REC)) {
    ASERCION_TEXTO(false, "p_datosCom_ses->n_cars_rec + nbytes < TAM_BUFFER_REC");
    return -2;
  }
  uint8_t cifrado[4096];
  ssize_t n;
  do {
    n = ::recv(fd, cifrado, sizeof cifrado, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    if (nada != nullptr) *nada = true;
    return 0;
  }
  if (n <= 0) {
    if (n < 0) datos->ultimo_error = static_cast<uint32_t>(errno);
    return -1;
  }
  const int m = DesencriptaMensaje(datos, cifrado, static_cast<int>(n), datos->buffer_rec + hay,
                                   TAM_BUFFER_REC - static_cast<int>(hay));
  if (m < 0) return -1;
  datos->n_cars_rec = hay + static_cast<uint32_t>(m);
  return m;
}

// Writes every byte within `ms`; false with errno set. The clock is read
// only once a write has to wait: a frame goes whole at the first.
bool EscribeTodo(int fd, const uint8_t* datos, int longitud, uint32_t ms, bool es_socket) {
  int enviados = 0;
  bool espera = false;
  uint64_t limite = 0;
  while (enviados < longitud) {
    const ssize_t n = es_socket ? ::send(fd, datos + enviados, longitud - enviados, MSG_NOSIGNAL)
                                : ::write(fd, datos + enviados, longitud - enviados);
    if (n > 0) {
      enviados += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!espera) {
      espera = true;
      limite = Ahora() + ms;
    }
    const int resta = Restante(limite);
    if (resta == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    pollfd pfd{fd, POLLOUT, 0};
    if (::poll(&pfd, 1, resta) < 0 && errno != EINTR) return false;
  }
  return true;
}

// Dumps the bytes a read appended from `antes` on; only for a trace that is on.
void TrazaLeidos(const DatosCom* datos, uint32_t antes) {
  if (datos->n_cars_rec <= antes || !TrazaActiva()) return;
  TrazaPrintfSinSalto("%s ", Hex(datos->buffer_rec + antes, static_cast<int>(datos->n_cars_rec - antes)).c_str());
}

// The port's queues, asked only for a trace that is on.
void TrazaEstadoPuerto(int fd) {
  if (!TrazaActiva()) return;
  int entrada = 0;
  int salida = 0;
  if (::ioctl(fd, FIONREAD, &entrada) != 0) entrada = -1;
  if (::ioctl(fd, TIOCOUTQ, &salida) != 0) salida = -1;
  TrazaPrintf("cbInQue=%d, cbOutQue=%d", entrada, salida);
}

void ParaLector(DatosCom* datos) {
  CLectorCanal* lector = datos->hndl_hilo;
  if (lector == nullptr) return;
  datos->hndl_hilo = nullptr;
  delete lector;  // stops and joins the thread
}

bool ArrancaLector(DatosCom* datos, int fd) {
  ParaLector(datos);  // never two readers on one block
  auto* lector = new CLectorCanal(datos, fd);
  if (!lector->Arranca()) {
    const int error = errno;
    delete lector;
    errno = error;
    return false;
  }
  datos->hndl_hilo = lector;
  return true;
}

// Closes the serial port or the modem call without the close traces; used
// when opening fails half-way and when the port stops answering reads.
void CierraPuerto(DatosCom* datos) {
  ParaLector(datos);
  // A call is hung up on its port, before the port goes.
  if (datos->tipo_de_Comunicacion == COM_MODEM) ColgarLineaModem(datos);
  const int fd = datos->hndl_port;
  if (fd >= 0) {
    ::ioctl(fd, TIOCNXCL);  // the exclusive mode would outlive us while another holds the line
    ASERCION(::close(fd) == 0);
  }
  datos->hndl_port = CANAL_CERRADO;
}

// A socket whose far end went away is closed so that the next send reopens
// it, as a serial port that fails a read.
void CierraSocketCaido(DatosCom* datos, const char* motivo) {
  ParaLector(datos);
  const int s = datos->hSock;
  if (s < 0) return;
  TrazaPrintf("Se cierra la conexión LAN: %s", motivo);
  CierraTls(datos);
  ::close(s);
  datos->hSock = CANAL_CERRADO;
}

// Where a stream of prefixed messages stands as it is read: the octets of
// the current message's prefix seen, and those of its frame still to come.
class CorteMensajes {
 public:
  void Pasa(const uint8_t* p, int n) {
    while (n > 0) {
      if (faltan_ > 0) {
        const int k = n < faltan_ ? n : faltan_;
        faltan_ -= k;
        p += k;
        n -= k;
        continue;
      }
      prefijo_[en_prefijo_++] = *p++;
      --n;
      if (en_prefijo_ < TAM_PREFIJO_RED) continue;
      en_prefijo_ = 0;
      faltan_ = LongitudMensajePrefijado(prefijo_, TAM_PREFIJO_RED, TAM_PREFIJO_RED + 0xFFFF);
      // A prefix alone is a whole message; else its frame follows.
      faltan_ = faltan_ == TAM_PREFIJO_RED ? 0 : prefijo_[6] | prefijo_[7] << 8;
    }
  }
  bool EnMedio() const { return en_prefijo_ > 0 || faltan_ > 0; }

 private:
  uint8_t prefijo_[TAM_PREFIJO_RED] = {};
  int en_prefijo_ = 0;
  int faltan_ = 0;
};

// What an emptying dropped may carry a device's identification with a
// restart's cause (it restarted and said so between two frames): said, for
// the link to reset its link and take its identification before its next
// question.
void ReiniciosPurgados(const std::vector<uint8_t>& purgado, std::vector<VistoEnLinea>* visto) {
  uint8_t dirs[8];
  const int n = ReiniciosDichosEn(purgado.data(), static_cast<int>(purgado.size()), dirs, 8);
  for (int i = 0; i < n; ++i) visto->push_back({false, dirs[i]});
}

// Drops what a device sent before the question on a TLS line: the records
// are opened, so that the session keeps its place, and their plaintext is
// dropped. As on a bare socket, a prefixed message is dropped whole: the
// rest of one still coming is waited for, up to the time of a network answer.
int PurgaEntradaTls(DatosCom* datos, int fd, bool* cerrada, std::vector<VistoEnLinea>* visto) {
  *cerrada = false;
  int total = 0;
  const bool prefijado = datos->tipo_red != LAN_TRANSPARENTE;
  CorteMensajes corte;
  uint64_t limite = 0;  // read from the clock once a message is found cut
  std::vector<uint8_t> purgado;
  for (;;) {
    datos->n_cars_rec = 0;
    bool nada = false;
    const int n = LeeDisponibleTls(datos, fd, &nada);
    if (n < 0) {
      *cerrada = true;
      break;
    }
    if (n > 0) {
      if (total == 0) TrazaPrintfSinSalto("purged:");
      TrazaPrintfSinSalto("* ");
      total += n;
      purgado.insert(purgado.end(), datos->buffer_rec, datos->buffer_rec + n);
      if (prefijado) corte.Pasa(datos->buffer_rec, n);
      if (total >= kMaxPurga) break;
      continue;
    }
    // Nothing opened: either nothing came, or a record is still incomplete
    // and the line is looked at again for the rest (or its closing).
    if (!nada) {
      uint8_t asomo;
      const ssize_t r = ::recv(fd, &asomo, 1, MSG_PEEK | MSG_DONTWAIT);
      if (r > 0 || (r < 0 && errno == EINTR)) continue;
      if (r == 0) {
        *cerrada = true;
        break;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
    if (prefijado && corte.EnMedio()) {
      if (limite == 0) limite = Ahora() + static_cast<uint64_t>(datos->t_mensaje_red > 0 ? datos->t_mensaje_red : 0);
      if (Ahora() < limite && EsperaLegible(fd, limite) == 1) continue;
    }
    break;
  }
  datos->n_cars_rec = 0;
  if (total > 0) {
    TrazaPrintf("purged=%d", total);
    ReiniciosPurgados(purgado, visto);
  }
  return total;
}

// Drops what a device sent before the question: it answers nothing we ask
// now. On a line of prefixed messages the drop ends where a message ends:
// the rest of one coming slowly (a late answer at a serial line's pace) is
// waited for, up to the time of a network answer, and dropped with it; cut,
// it would be read as the start of the answer to the question.
int PurgaEntrada(DatosCom* datos, int fd, bool es_socket, bool* cerrada, std::vector<VistoEnLinea>* visto) {
  *cerrada = false;
  int total = 0;
  uint8_t bytes[256];
  const bool prefijado = es_socket && EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE;
  CorteMensajes corte;
  uint64_t limite = 0;  // read from the clock once a message is found cut
  std::vector<uint8_t> purgado;
  for (;;) {
    const ssize_t n = es_socket ? ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) : ::read(fd, bytes, sizeof bytes);
    if (n > 0) {
      if (total == 0) TrazaPrintfSinSalto("purged:");
      TrazaPrintfSinSalto("%s ", Hex(bytes, static_cast<int>(n)).c_str());
      total += static_cast<int>(n);
      purgado.insert(purgado.end(), bytes, bytes + n);
      if (prefijado) corte.Pasa(bytes, static_cast<int>(n));
      if (total >= kMaxPurga) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && prefijado && corte.EnMedio()) {
      if (limite == 0) limite = Ahora() + static_cast<uint64_t>(datos->t_mensaje_red > 0 ? datos->t_mensaje_red : 0);
      if (Ahora() < limite && EsperaLegible(fd, limite) == 1) continue;
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      if (n < 0) datos->ultimo_error = static_cast<uint32_t>(errno);
      *cerrada = true;
    }
    break;
  }
  if (total > 0) {
    TrazaPrintf("purged=%d", total);
    ReiniciosPurgados(purgado, visto);
  }
  return total;
}

// The serial line, opened again when it was closed; false when it cannot
// be. A line opened again is said: its devices are reset and identified
// before they are asked. Before a frame its input is emptied too: a port's
// failure is found by its reads, not by the emptying.
bool AbrePuertoSiCerrado(DatosCom* datos, bool para_trama, std::vector<VistoEnLinea>* visto) {
  if (datos->hndl_port < 0) {
    AbrirConfigurarPuerto(datos, true);
    if (datos->hndl_port < 0) {
      TrazaPrintf("hndl_canal sigue NULL,no se recupera la conexión: fuera.");
      return false;
    }
    visto->push_back({true, 0});
  }
  if (para_trama) {
    TrazaEstadoPuerto(datos->hndl_port);
    bool cerrada = false;
    PurgaEntrada(datos, datos->hndl_port, false, &cerrada, visto);
  }
  return true;
}

// The network line, its far end's closing found by what is left to read,
// and opened again when it went; false when it cannot be. A line opened
// again is said, as a serial one.
bool AbreRedSiCaida(DatosCom* datos, std::vector<VistoEnLinea>* visto) {
  if (datos->hSock >= 0) {
    bool cerrada = false;
    if (datos->tipo_de_Comunicacion == COM_LAN_TLS) {
      if (datos->contexto_tls != nullptr) PurgaEntradaTls(datos, datos->hSock, &cerrada, visto);
    } else {
      PurgaEntrada(datos, datos->hSock, true, &cerrada, visto);
    }
    if (cerrada) CierraSocketCaido(datos, "cerrada por el otro extremo");
  }
  if (datos->hSock >= 0) return true;
  // A server the user has just trusted from its refusal is connected
  // once more; its fingerprint is pinned by then, so no loop.
  for (int intento = 0;; ++intento) {
    if (!AbrirConfigurarSocket(datos, true)) return false;
    if (datos->tipo_de_Comunicacion != COM_LAN_TLS) break;
    bool confiado = false;
    if (SocketSeguro(datos, &confiado)) break;
    // Never left open without its secure session: the next send would go in clear.
    CierraSocketCaido(datos, "falla el protocolo seguro");
    if (!confiado || intento > 0) return false;
  }
  visto->push_back({true, 0});
  return true;
}

// Writes on the port as it stands: AbreLineaSiCaida opened it and emptied
// its input before the frame.
bool EnviaPuerto(DatosCom* datos, const uint8_t* mensaje, int longitud) {
  const int fd = datos->hndl_port;
  if (fd < 0) {
    TrazaPrintf("El puerto está cerrado: no se envía");
    return false;
  }
  const bool traza = TrazaActiva();
  const uint64_t inicio = traza ? Ahora() : 0;
  const bool ok = EscribeTodo(fd, mensaje, longitud, datos->t_mensaje + datos->t_primer_caracter, false);
  if (!ok) {
    datos->ultimo_error = static_cast<uint32_t>(errno);
    TrazaPrintf("\r\nTX Fails...??");
    TrazaEstadoPuerto(fd);
  }
  if (traza) TrazaPrintf("\r\nt_mens_TX=%d", static_cast<int>(Ahora() - inicio));
  return ok;
}

// Writes on the connection as it stands: before a frame AbreLineaSiCaida
// found whether its far end went, opened it again and emptied its input;
// a second look here would cost a system call a frame and could open the
// line under a question that was let go on the old one.
bool EnviaRed(DatosCom* datos, const uint8_t* mensaje, int longitud, bool negociando) {
  if (negociando) ASERCION(datos->hSock >= 0);
  if (datos->hSock < 0) {
    TrazaPrintf("La conexión LAN está cerrada: no se envía");
    return false;
  }
  if (datos->tipo_de_Comunicacion == COM_LAN_TLS && !negociando) {
    // Nothing goes in clear on a TLS line.
    mensaje = EncriptaMensaje(datos, mensaje, &longitud);
    if (mensaje == nullptr || longitud <= 0) {
      CierraSocketCaido(datos, "falla el cifrado");
      return false;
    }
  }
  if (!EscribeTodo(datos->hSock, mensaje, longitud, datos->t_mensaje_red > 0 ? datos->t_mensaje_red : 0, true)) {
    const int error = errno;
    datos->ultimo_error = static_cast<uint32_t>(error);
    TrazaPrintf("SOCKET_ERROR()!");
    ErrorVerboseSocket(error, __FILE__, __LINE__, true);
    TrazaPrintf("} EnviaMensajeRed() NOT COOL!");
    CierraSocketCaido(datos, "fallo al enviar");
    return false;
  }
  return true;
}

void EsperaLector(DatosCom* datos) {
  CLectorCanal* lector = datos->hndl_hilo;
  if (lector == nullptr) {
    datos->time_out = 1;
    return;
  }
  int error = 0;
  switch (lector->EsperaMensaje(EsperaMaximaLectorMs(), &error)) {
    case CLectorCanal::Resultado::Completo:
      return;
    case CLectorCanal::Resultado::Vencido:
      datos->time_out = 1;
      return;
    case CLectorCanal::Resultado::BufferLleno:
      ASERCION_TEXTO(false, "p_datosCom_ses->n_cars_rec + nbytes < TAM_BUFFER_REC");
      datos->time_out = 1;
      return;
    case CLectorCanal::Resultado::FinConexion:
    case CLectorCanal::Resultado::ErrorLectura:
      datos->time_out = 1;
      if (error != 0) datos->ultimo_error = static_cast<uint32_t>(error);
      if (EsCanalRed(datos)) {
        if (error != 0) MensajeFallo("Falla recv(), WSAGetLastError=%d", error);
        CierraSocketCaido(datos, error != 0 ? "fallo al recibir" : "cerrada por el otro extremo");
      } else {
        TrazaPrintf("Se cierra el COM por fallo en ReadStat-1\n");
        CierraPuerto(datos);
      }
      return;
  }
}

}  // namespace

DatosCom::~DatosCom() {
  ParaLector(this);
  LiberaContextoTls(contexto_tls);
  const int fd = hndl_port;
  if (fd >= 0) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
  }
  const int s = hSock;
  if (s >= 0) ::close(s);
}

bool AbrePuertoExclusivo(DatosCom* datos) {
  const std::string ruta = platform::SerialPortDevicePath(NombrePuerto(datos));
  const int fd = ruta.empty() ? -1 : ::open(ruta.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    datos->ultimo_error = static_cast<uint32_t>(ruta.empty() ? ENOENT : errno);
    return false;
  }
  // TIOCEXCL does not stop root, and programs that honour the lock take it
  // on the port itself: the lock is what keeps two programs off one line.
  // It is taken before TIOCEXCL so that a refused open leaves the holder's
  // exclusive mode alone.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    datos->ultimo_error = static_cast<uint32_t>(errno == EWOULDBLOCK ? EBUSY : errno);
    ::close(fd);
    return false;
  }
  if (::ioctl(fd, TIOCEXCL) != 0) TrazaPrintf("TIOCEXCL: %s", std::strerror(errno));
  datos->hndl_port = fd;
  return true;
}

bool AbrirConfigurarPuerto(DatosCom* datos, bool silencioso) {
  TrazaPrintf(datos->modo_hilos == 1 ? "\r\nOpenConfigurePort with threads" : "\r\nOpenConfigurePort with polling");
  if (datos->tipo_de_Comunicacion == COM_MODEM) {
    if (!MarcaModem(datos, silencioso)) return false;
  } else {
    if (!AbrePuertoExclusivo(datos)) {
      TrazaPrintf("hndl_port=INVALID_HANDLE_VALUE");
      ErrorVerbose(static_cast<int>(datos->ultimo_error), nullptr, __LINE__, silencioso);
      return false;
    }
  }
  const int fd = datos->hndl_port;
  if (::tcflush(fd, TCIOFLUSH) != 0) {
    const int error = errno;
    datos->ultimo_error = static_cast<uint32_t>(error);
    ErrorVerbose(error, nullptr, __LINE__, silencioso);
    return false;
  }
  if (!serie32_config_conexion(datos)) {
    const int error = errno;
    CierraPuerto(datos);
    datos->ultimo_error = static_cast<uint32_t>(error);
    ErrorVerbose(error, nullptr, __LINE__, silencioso);
    return false;
  }
  serie32_config_timers(datos);
  if (datos->modo_hilos == 1 && !ArrancaLector(datos, fd)) {
    const int error = errno;
    CierraPuerto(datos);
    datos->ultimo_error = static_cast<uint32_t>(error);
    ErrorVerbose(error, nullptr, __LINE__, silencioso);
    return false;
  }
  TrazaComms("Open Serial Port OK");
  return true;
}

bool serie32_config_conexion(DatosCom* datos) {
  const int fd = datos->hndl_port;
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return false;
  if (datos->tipo_de_Comunicacion == COM_MODEM) {
    TrazaPrintf("\tModem-Baud_rate=%d", static_cast<int>(::cfgetospeed(&t)));
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  return ConfiguraPuertoSerie(fd, datos);
}

bool serie32_config_timers(DatosCom* datos) {
  // A read returns at once with what is there; receives wait with poll() on
  // their own deadlines, and a write is bounded by t_mensaje + t_primer_caracter.
  const int fd = datos->hndl_port;
  termios t{};
  bool ok = ::tcgetattr(fd, &t) == 0;
  if (ok) {
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ok = ::tcsetattr(fd, TCSANOW, &t) == 0;
  }
  if (!ok) {
    TrazaPrintf("Falla SetCommTimeouts(), error=%d", errno);
    ::tcflush(fd, TCIOFLUSH);
  }
  return ok;
}

bool AbrirConfigurarSocket(DatosCom* datos, bool silencioso) {
  ASERCION(EsCanalRed(datos));
  ASERCION(datos->hSock == CANAL_CERRADO);
  // An open socket is not overwritten: its reader thread would go on filling the buffer.
  if (datos->hSock >= 0) CierraSocketCaido(datos, "se abre de nuevo");
  TrazaPrintf("+AbrirConfigurarSocket()");
  auto falla = [&](int s, int error, const char* salida) {
    datos->ultimo_error = static_cast<uint32_t>(error);
    if (!silencioso) MensajeFallo("%s", Traduce("Falla conexión LAN"));
    ErrorVerboseSocket(error, __FILE__, __LINE__, true);
    if (s >= 0) ::close(s);
    datos->hSock = CANAL_CERRADO;
    TrazaPrintf("%s", salida);
    return false;
  };
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return falla(-1, errno, "-AbrirConfigurarSocket() sale con FALSE-1");
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    return falla(s, errno, "-AbrirConfigurarSocket() sale con FALSE-2");
  }
  sockaddr_in remoto{};
  remoto.sin_family = AF_INET;
  remoto.sin_addr.s_addr = htonl(datos->direccion_ip);
  remoto.sin_port = htons(datos->puerto_tcp);
  int r;
  do {
    r = ::connect(s, reinterpret_cast<sockaddr*>(&remoto), sizeof remoto);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return falla(s, errno, "-AbrirConfigurarSocket() sale con FALSE-3");
  ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
  datos->hSock = s;
  if (datos->modo_hilos == 1 && !ArrancaLector(datos, s)) {
    const int error = errno;
    datos->ultimo_error = static_cast<uint32_t>(error);
    MensajeFallo("Falla WSACreateEvent(), WSAGetLastError=%d", error);
    ::close(s);
    datos->hSock = CANAL_CERRADO;
    return false;
  }
  TrazaPrintf("-AbrirConfigurarSocket() sale con TRUE!");
  TrazaComms("Open Net Connection OK");
  return true;
}

bool AbreCanalCOM(DatosCom* datos, bool /*flag*/) {
  switch (datos->tipo_de_Comunicacion) {
    case COM_LAN:
      return AbrirConfigurarSocket(datos, false);
    case COM_LAN_TLS:
      datos->apertura_avisada = false;
      // Refused before it connects: nothing is sent to a server that
      // cannot be checked as the installation says.
      if (!AjustesTlsUsables(datos)) return false;
      // A server the user has just trusted from its refusal is connected
      // once more; its fingerprint is pinned by then, so no loop.
      for (int intento = 0; intento < 2; ++intento) {
        if (!AbrirConfigurarSocket(datos, false)) return false;
        bool confiado = false;
        if (SocketSeguro(datos, &confiado)) return true;
        CierraCanalDeComunicaciones(datos);
        if (!confiado) return false;
      }
      return false;
    case COM_RS232:
    case COM_MODEM:
      if (AbrirConfigurarPuerto(datos, false)) return true;
      MensajeFallo("%s", Traduce("Falla Apertura/Configuración Puerto"));
      return false;
    default:
      ASERCION_TEXTO(false, "p_datosCom->tipo_de_Comunicacion <= COM_LAN_TLS");
      return false;
  }
}

std::string ExtremoLinea(const DatosCom* datos) {
  char texto[96];
  switch (datos->tipo_de_Comunicacion) {
    case COM_LAN:
    case COM_LAN_TLS: {
      const uint32_t ip = datos->direccion_ip;
      std::snprintf(texto, sizeof texto, "%s:%u.%u.%u.%u:%u", datos->tipo_de_Comunicacion == COM_LAN ? "tcp" : "tls",
                    ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF, static_cast<unsigned>(datos->puerto_tcp));
      return texto;
    }
    case COM_MODEM: {
      // The number as dialled: what separates its digits does not matter.
      std::string numero;
      for (std::size_t i = 0; i < sizeof datos->telefono && datos->telefono[i] != '\0'; ++i) {
        const char c = datos->telefono[i];
        if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') numero += c;
      }
      return "modem:" + numero;
    }
    case COM_RS232:
    default: {
      const std::string nombre(datos->nombre_puerto, strnlen(datos->nombre_puerto, sizeof datos->nombre_puerto));
      const std::string path = platform::SerialPortDevicePath(nombre);
      // The device node, whatever name or link leads to it.
      struct stat st {};
      if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
        std::snprintf(texto, sizeof texto, "serie:%u:%u", major(st.st_rdev), minor(st.st_rdev));
        return texto;
      }
      return "serie:" + (path.empty() ? nombre : path);
    }
  }
}

bool CierraCanalDeComunicaciones(DatosCom* datos) {
  TrazaPrintf("\n\n\n{CierraCanalDeComunicaciones()");
  if (!EsCanalRed(datos)) {
    if (datos->hndl_port < 0) {
      ParaLector(datos);
      TrazaPrintf("} 1-CierraCanalDeComunicaciones()\n\n\n");
      return true;
    }
    CierraPuerto(datos);
    TrazaComms("Close Serial Connection");
    TrazaPrintf("} 2-CierraCanalDeComunicaciones()\n\n\n");
    return true;
  }
  ParaLector(datos);
  const int s = datos->hSock;
  if (s < 0) {
    TrazaPrintf("} 3-CierraCanalDeComunicaciones()\n\n\n");
    return true;
  }
  int n_aviso = 0;
  if (const uint8_t* aviso = AvisoCierreTls(datos, &n_aviso); aviso != nullptr) {
    // The closing alert, best effort: the server may be gone already.
    EscribeTodo(s, aviso, n_aviso, 100, true);
  }
  CierraTls(datos);
  datos->hSock = CANAL_CERRADO;
  if (::shutdown(s, SHUT_WR) != 0) {
    TrazaPrintf("\tFalla DESconexión LAN\n(shutdown()-WSAGetLastError=%d)", errno);
    ::close(s);
    TrazaPrintf("} 4-CierraCanalDeComunicaciones()\n\n\n");
    return false;
  }
  if (::close(s) != 0) {
    TrazaPrintf("\tFalla DESconexión LAN\n(closesocket()-WSAGetLastError=%d)", errno);
    TrazaPrintf("} 5-CierraCanalDeComunicaciones()\n\n\n");
    return false;
  }
  TrazaComms("Close Net Connection COOl!");
  TrazaPrintf("} 6-CierraCanalDeComunicaciones()\n\n\n");
  return true;
}

bool AbreLineaSiCaida(DatosCom* datos, bool para_trama, std::vector<VistoEnLinea>* visto) {
  if (EsCanalRed(datos)) return AbreRedSiCaida(datos, visto);
  if (datos->tipo_de_Comunicacion == COM_RS232 || datos->tipo_de_Comunicacion == COM_MODEM) {
    return AbrePuertoSiCerrado(datos, para_trama, visto);
  }
  return false;
}

bool LineaCerrada(const DatosCom* datos) {
  if (EsCanalRed(datos)) return datos->hSock < 0;
  if (datos->tipo_de_Comunicacion == COM_RS232 || datos->tipo_de_Comunicacion == COM_MODEM) {
    return datos->hndl_port < 0;
  }
  return false;
}

bool EnviaMensajeCom(DatosCom* datos, const uint8_t* mensaje, int longitud, int intento, bool negociando) {
  AvisaVentana(MSG_CANAL_ANTES_TX, intento);
  datos->n_resto_rec = 0;
  bool ok = false;
  if (mensaje == nullptr || longitud <= 0) {
    ASERCION(mensaje != nullptr && longitud > 0);
  } else if (EsCanalRed(datos)) {
    ok = EnviaRed(datos, mensaje, longitud, negociando);
  } else if (datos->tipo_de_Comunicacion == COM_RS232 || datos->tipo_de_Comunicacion == COM_MODEM) {
    ok = EnviaPuerto(datos, mensaje, longitud);
  } else {
    SWITCH_FALLIDO();
  }
  AvisaVentana(MSG_CANAL_DESPUES_TX, 0);
  return ok;
}

namespace {

// The octets of the first message in the buffer, garbage in front of it
// included; all of them when no complete message is found.
uint32_t LongitudPrimerMensaje(const DatosCom* datos) {
  const int n = static_cast<int>(datos->n_cars_rec);
  if (EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE) {
    const int l = LongitudMensajePrefijado(datos->buffer_rec, n, TAM_BUFFER_REC);
    return static_cast<uint32_t>(l > 0 && l <= n ? l : n);
  }
  const PosicionTrama p = BuscaTramaFT12(datos->buffer_rec, n);
  return static_cast<uint32_t>(p.completa ? p.basura + p.longitud : n);
}

// Keeps what came behind the message received for a receive that goes on.
void GuardaResto(DatosCom* datos) {
  datos->n_resto_rec = 0;
  if (datos->time_out != 0) return;
  const uint32_t l = LongitudPrimerMensaje(datos);
  if (l >= datos->n_cars_rec) return;
  datos->n_resto_rec = datos->n_cars_rec - l;
  std::memcpy(datos->resto_rec, datos->buffer_rec + l, datos->n_resto_rec);
}

void Recibe(DatosCom* datos, int intento, bool sigue) {
  AvisaVentana(MSG_CANAL_ANTES_RX, intento);
  const uint32_t resto = sigue ? datos->n_resto_rec : 0;
  // Nothing reads the buffer past n_cars_rec: it is not emptied octet by octet.
  if (resto > 0) std::memcpy(datos->buffer_rec, datos->resto_rec, resto);
  datos->n_cars_rec = resto;
  datos->n_resto_rec = 0;
  datos->time_out = 0;
  if (EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE) ASERCION(datos->tipo_red == LAN_USC_VANTOR);
  if (resto > 0 && MensajeCompleto(datos)) {
    TrazaHex(false, datos->buffer_rec, static_cast<int>(datos->n_cars_rec), "RX (ya recibido)=");
  } else if (datos->modo_hilos == 1) {
    EsperaLector(datos);
  } else if (EsCanalRed(datos)) {
    ObtenMensajeRedPolling(datos, false);
  } else {
    ObtenMensajePuertoPolling(datos);
  }
  GuardaResto(datos);
  AvisaVentana(MSG_CANAL_DESPUES_RX, 0);
}

}  // namespace

void RecibeMensajeCom(DatosCom* datos, int intento) {
  Recibe(datos, intento, false);
}

bool MensajeDetras(const DatosCom* datos) {
  const int n = static_cast<int>(datos->n_resto_rec);
  if (n <= 0) return false;
  if (EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE) {
    return LongitudMensajePrefijado(datos->resto_rec, n, TAM_BUFFER_REC) > 0 ||
           MensajeEnOtroEntramado(datos->resto_rec, n, true);
  }
  return BuscaTramaFT12(datos->resto_rec, n).completa;
}

void SigueRecibiendoCom(DatosCom* datos, int intento) {
  Recibe(datos, intento, true);
}

void ObtenMensajePuertoPolling(DatosCom* datos) {
  const int fd = datos->hndl_port;
  if (fd < 0) {
    datos->time_out = 1;
    return;
  }
  // First character.
  const uint64_t inicio = Ahora();
  const uint64_t limite = inicio + datos->t_primer_caracter;
  int n = 0;
  for (;;) {
    const int r = EsperaLegible(fd, limite);
    if (r != 0) n = r < 0 ? -1 : LeeDisponible(datos, fd);
    if (n < 0) {
      datos->time_out = 1;
      if (n == -1) {
        CierraPuerto(datos);
        TrazaPrintf("Se cierra el COM por fallo en ReadStat-1\n");
      }
      return;
    }
    if (n > 0) break;
    if (Restante(limite) == 0) {
      datos->time_out = 1;
      TrazaPrintf("Failed first character recepcion");
      TrazaPrintf("t_prim_car=%d", static_cast<int>(Ahora() - inicio));
      return;
    }
  }
  if (TrazaActiva()) TrazaPrintfSinSalto("t_p_c=%d\r\nRX=", static_cast<int>(Ahora() - inicio));
  TrazaLeidos(datos, 0);

  // The rest of the message: one deadline for the whole phase, not renewed
  // by each byte. The port wakes the wait only once it holds the bytes the
  // frame search still needs, and they are all taken at once: a frame costs
  // a few wake-ups, not one a byte, however busy the machine.
  MinimoPuerto minimo(datos, fd);
  const uint64_t inicio_resto = Ahora();
  const uint64_t limite_resto = inicio_resto + datos->t_mensaje;
  while (!TramaFT12Completa(datos)) {
    const int ms = Restante(limite_resto);
    if (ms == 0) {
      // Bytes short of what the wait asked for are still taken, for the trace.
      const uint32_t antes = datos->n_cars_rec;
      if (LeeTodoDisponible(datos, fd) > 0) {
        TrazaLeidos(datos, antes);
        if (TramaFT12Completa(datos)) break;
      }
      datos->time_out = 1;
      TrazaPrintf("\r\nFallo recepcion caracter %d", static_cast<int>(datos->n_cars_rec));
      TrazaPrintf("t_mens_RX=%d", static_cast<int>(Ahora() - inicio_resto));
      return;
    }
    minimo.Fija(BytesQueFaltanFT12(datos->buffer_rec, static_cast<int>(datos->n_cars_rec)));
    const int r = EsperaLegible(fd, limite_resto);
    if (r == 0) continue;
    const uint32_t antes = datos->n_cars_rec;
    n = r < 0 ? -1 : LeeTodoDisponible(datos, fd);
    if (n < 0) {
      datos->time_out = 1;
      if (n == -1) {
        CierraPuerto(datos);
        TrazaPrintf("Se cierra el COM por fallo en ReadStat-2\n");
      }
      return;
    }
    if (n > 0) TrazaLeidos(datos, antes);
  }
  if (TrazaActiva()) TrazaPrintf("\r\nt_mens_RX=%d", static_cast<int>(Ahora() - inicio_resto));
}

void ObtenMensajeRedPolling(DatosCom* datos, bool negociando) {
  TrazaPrintf("ObtenMensajeRedPolling()");
  const int s = datos->hSock;
  if (s < 0) {
    datos->time_out = 1;
    TrazaPrintf("1-p_datosCom_ses->t_mensaje_red=%d", datos->t_mensaje_red);
    return;
  }
  if (negociando) InitTimer_negociando_encriptacion(0);
  const bool tls = datos->tipo_de_Comunicacion == COM_LAN_TLS && !negociando;
  if (tls) {
    // Plaintext the session already opened (bundled with the last bytes).
    const int m = DesencriptaMensaje(datos, nullptr, 0, datos->buffer_rec + datos->n_cars_rec,
                                     TAM_BUFFER_REC - static_cast<int>(datos->n_cars_rec));
    if (m > 0) datos->n_cars_rec += static_cast<uint32_t>(m);
  }
  const uint64_t inicio = Ahora();
  const uint32_t tiempo = datos->t_mensaje_red > 0 ? datos->t_mensaje_red : 0;
  const uint64_t limite = inicio + tiempo;
  bool completo = false;
  // The time left is the whole on the first pass: the clock was just read.
  bool primera = true;
  for (;;) {
    if (!negociando && MensajeCompleto(datos)) {
      completo = true;
      break;
    }
    if (negociando && VencidoTimer_negociando_encriptacion()) {
      TrazaPrintf("VencidoTimer_negociando_encriptacion(), TimerCount_negociando_encriptacion=%d",
                  static_cast<int>(Ahora() - inicio));
      TrazaPrintf("\treturn true");
      break;
    }
    if (primera ? tiempo == 0 || EsperaCancelada() : Restante(limite) == 0) break;
    primera = false;
    // The wait's deadline is the answer's, or the handshake record's when
    // that comes first.
    const uint64_t fin = negociando && g_fin_negociacion != 0 ? std::min(limite, g_fin_negociacion) : limite;
    const int r = EsperaLegible(s, fin);
    if (r == 0) continue;
    const uint32_t antes = datos->n_cars_rec;
    const int n = r < 0 ? -1 : tls ? LeeDisponibleTls(datos, s) : LeeDisponible(datos, s);
    if (n == -2) break;
    if (n < 0) {
      CierraSocketCaido(datos, "cerrada por el otro extremo");
      break;
    }
    if (n > 0 && negociando) {
      TrazaPrintf("%d ms:", static_cast<int>(Ahora() - inicio));
      TrazaPrintf("[nRes parcial:%03d]=%s", n, Hex(datos->buffer_rec + antes, n).c_str());
      InitTimer_negociando_encriptacion(datos->t_negociacion);
    }
  }
  if (negociando) {
    if (datos->n_cars_rec > 0) TrazaHex(false, datos->buffer_rec, static_cast<int>(datos->n_cars_rec), "RX=");
    completo = datos->n_cars_rec > 0;
  }
  if (!completo) {
    datos->time_out = 1;
    TrazaPrintf("\n3-p_datosCom_ses->t_mensaje_red=%d", datos->t_mensaje_red);
  }
}

bool TramaFT12Completa(DatosCom* datos) {
  const PosicionTrama p = BuscaTramaFT12(datos->buffer_rec, static_cast<int>(datos->n_cars_rec));
  if (!p.completa) return false;
  if (p.basura > 0) {
    TrazaPrintf("\r\ntam basura = %d !!", p.basura);
    TrazaPrintf("basura=%s", Hex(datos->buffer_rec, p.basura).c_str());
    std::memmove(datos->buffer_rec, datos->buffer_rec + p.basura, datos->n_cars_rec - p.basura);
    datos->n_cars_rec -= static_cast<uint32_t>(p.basura);
  }
  return true;
}

bool MensajeCompleto(DatosCom* datos) {
  if (EsCanalRed(datos) && datos->tipo_red != LAN_TRANSPARENTE) {
    const int n = static_cast<int>(datos->n_cars_rec);
    // A bare frame is no start of a prefixed message: a device that answers
    // in the other framing is told at once, not at the deadline.
    return LongitudMensajePrefijado(datos->buffer_rec, n, TAM_BUFFER_REC) > 0 ||
           MensajeEnOtroEntramado(datos->buffer_rec, n, true);
  }
  return TramaFT12Completa(datos);
}

void InitTimer_negociando_encriptacion(uint32_t ms) {
  g_fin_negociacion = ms > 0 ? Ahora() + ms : 0;
}

bool VencidoTimer_negociando_encriptacion() {
  return g_fin_negociacion != 0 && Ahora() >= g_fin_negociacion;
}
