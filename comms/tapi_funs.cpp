/*
 * Drives a dial-up modem on a serial port with AT commands and shows it to the program as
 * telephone lines with ids and calls. MarcaModem checks the number, finds the port by its id,
 * opens and configures it, resets the modem and dials; on success the open descriptor passes to
 * the channel block, and ColgarLineaModem later ends the call through it. The helpers share one
 * pattern: write a command, then read lines until one is a result or the time runs out, pumping
 * the message queue meanwhile. InicializaTapi must run first, since dialling is refused and the
 * line count is 0 until then.
 */
#include "comms/tapi_funs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "comms/ajustes_serie.h"
#include "comms/reloj_comms.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/ini_file.h"
#include "platform/serial_port.h"
#include "platform/system_error.h"

namespace {

std::atomic<bool> g_iniciada{false};
std::atomic<uint32_t> g_espera_llamada{T_LLAMADA_MODEM_MS};

// What the modem said to a command or a call.
enum class Respuesta {
  Ok,
  Conectado,
  Fallo,       // ERROR, BUSY, NO CARRIER, NO DIALTONE, NO ANSWER
  // Has two uses: in Clasifica, a line that is no result; from EsperaRespuesta and Comando, a
  // timeout or a port that failed.
  SinRespuesta,
};

constexpr std::size_t kMaxLineaModem = 128;
constexpr uint32_t kRebanadaMs = 50;  // longest wait between two pumps of the message queue

uint64_t Ahora() {
  return ObtenRelojComms().AhoraMs();
}

void Aviso(bool silencioso, const std::string& texto) {
  TrazaPrintf("%s", texto.c_str());
  if (!silencioso) MensajeBoxCadena(texto);
}

// The port is non-blocking, so a write may take only part of the text: if 3 of the 4 octets of
// "ATH\r" go, the next write starts at the fourth. The time limit covers the whole text, not each
// attempt.
bool Escribe(int fd, const char* texto) {
  const std::size_t n = std::strlen(texto);
  std::size_t hechos = 0;
  const uint64_t limite = Ahora() + T_RESPUESTA_MODEM_MS;
  while (hechos < n) {
    const ssize_t r = ::write(fd, texto + hechos, n - hechos);
    if (r > 0) {
      hechos += static_cast<std::size_t>(r);
      continue;
    }
    if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (Ahora() >= limite) return false;
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(kRebanadaMs));
  }
  return true;
}

// Results must match exactly, except CONNECT, which modems often follow with the speed, as in
// "CONNECT 9600".
Respuesta Clasifica(const std::string& linea) {
  if (linea == "OK") return Respuesta::Ok;
  if (linea.rfind("CONNECT", 0) == 0) return Respuesta::Conectado;
  if (linea == "ERROR" || linea == "BUSY" || linea == "NO CARRIER" || linea == "NO DIALTONE" ||
      linea == "NO DIAL TONE" || linea == "NO ANSWER") {
    return Respuesta::Fallo;
  }
  return Respuesta::SinRespuesta;  // echoes, RING and anything else: keep waiting
}

// Reads the modem's lines until one of them is a result, pumping the message
// queue, for at most `ms` milliseconds of the communication clock.
Respuesta EsperaRespuesta(int fd, uint32_t ms) {
  const uint64_t limite = Ahora() + ms;
  std::string linea;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    const uint64_t ahora = Ahora();
    // Both times are unsigned: past the limit the subtraction would wrap to a huge wait, so the
    // rest is held at 0.
    const uint64_t resta = limite > ahora ? limite - ahora : 0;
    const int r = ::poll(&p, 1, static_cast<int>(std::min<uint64_t>(resta, kRebanadaMs)));
    if (r > 0) {
      char bytes[64];
      const ssize_t n = ::read(fd, bytes, sizeof bytes);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Respuesta::SinRespuesta;
      for (ssize_t i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
          if (linea.size() < kMaxLineaModem) linea += c;  // an endless line is cut, never grown
          continue;
        }
        // Modems frame results as "\r\nOK\r\n": the leading CR and LF end empty lines, and the CR
        // after OK is what gets it classified.
        if (linea.empty()) continue;
        const Respuesta resultado = Clasifica(linea);
        TrazaPrintf("Modem: %s", linea.c_str());
        linea.clear();
        if (resultado != Respuesta::SinRespuesta) return resultado;
      }
    }
    ProcesaMensajes(1);
    // Tested after the read, so even a wait of 0 ms looks at the port once.
    if (Ahora() >= limite) return Respuesta::SinRespuesta;
  }
}

// Waits `ms` milliseconds of the communication clock, pumping the message
// queue; bytes on the line are left there.
void EsperaBombeando(uint32_t ms) {
  const uint64_t limite = Ahora() + ms;
  while (Ahora() < limite) {
    ProcesaMensajes(1);
    const uint64_t resta = limite - Ahora();
    ObtenRelojComms().Espera(static_cast<uint32_t>(std::min<uint64_t>(resta, kRebanadaMs)));
  }
}

// A failed write gives the same result as silence, so callers treat a dead port and a mute modem
// alike.
Respuesta Comando(int fd, const char* comando, uint32_t ms) {
  TrazaPrintf("Modem <- %s", comando);
  const std::string linea = std::string(comando) + "\r";
  if (!Escribe(fd, linea.c_str())) return Respuesta::SinRespuesta;
  return EsperaRespuesta(fd, ms);
}

// Leaves data mode and hangs up a call; nothing here fails the hang-up.
void Cuelga(int fd) {
  ::tcflush(fd, TCIFLUSH);
  // Modems take "+++" as the escape only with silence around it, hence a pause on each side. It
  // goes through Escribe because Comando would add a carriage return.
  ObtenRelojComms().Espera(T_GUARDA_ESCAPE_MS);
  TrazaPrintf("Modem <- +++");
  if (Escribe(fd, "+++")) {
    ObtenRelojComms().Espera(T_GUARDA_ESCAPE_MS);
    if (EsperaRespuesta(fd, 2 * T_GUARDA_ESCAPE_MS) != Respuesta::Ok) TrazaPrintf("Modem: sin respuesta al escape");
  }
  // Sent even when the escape got no answer, as the modem may already be in command mode.
  if (Comando(fd, "ATH", 2 * T_GUARDA_ESCAPE_MS) != Respuesta::Ok) TrazaPrintf("Modem: sin respuesta a ATH");
  // Dropping DTR hangs up a modem that heard nothing of the above.
  int dtr = TIOCM_DTR;
  ::ioctl(fd, TIOCMBIC, &dtr);
}

// The field may be full with no closing zero, so the length is bounded by its size.
std::string Texto(const char* campo, std::size_t tam) {
  return std::string(campo, strnlen(campo, tam));
}

}  // namespace

uint32_t EsperaLlamadaModemMs() {
  return g_espera_llamada.load();
}

// A time of 0 restores the default. MarcaModem reads the value just before dialling, so a change
// does not touch a call being placed.
void FijaEsperaLlamadaModemMs(uint32_t ms) {
  g_espera_llamada.store(ms == 0 ? T_LLAMADA_MODEM_MS : ms);
}

void InicializaTapi() {
  ASERCION(!g_iniciada.load());
  // Set before the trace, because NumeroLineasTapi gives 0 while the flag is down.
  g_iniciada.store(true);
  TrazaPrintf("InicializaTapi(): %d líneas", NumeroLineasTapi());
}

int FinalizaTapi() {
  g_iniciada.store(false);
  return 1;
}

int NumeroLineasTapi() {
  return g_iniciada.load() ? static_cast<int>(LineasModem().size()) : 0;
}

// The id depends only on the name, so it stays the same when ports come and go, and "ttyS0" and
// "TTYS0" share one.
uint32_t IdLineaModem(const std::string& nombre) {
  uint32_t h = 2166136261u;  // FNV-1a of the name in capitals
  for (char c : nombre) {
    h ^= static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(c)));
    h *= 16777619u;
  }
  // 31 bits keep the id positive as a signed number; 0 is moved to 1 because PrimeraLineaModem
  // gives 0 for no line.
  h &= 0x7FFFFFFF;
  return h == 0 ? 1 : h;
}

std::vector<std::string> PuertosModemDeclarados() {
  std::vector<std::string> puertos;
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return puertos;
  const std::string valor = cfg->Ini().Get(SECCION_MODEM_INI, CLAVE_PUERTOS_MODEM_INI).value_or("");
  std::string nombre;
  // Closes the name being gathered. Empty ones are skipped, so "ttyS0, ttyS1;" gives two names;
  // those past the maximum are dropped.
  auto termina = [&] {
    if (!nombre.empty() && puertos.size() < kMaxPuertosModemDeclarados) puertos.push_back(nombre);
    nombre.clear();
  };
  for (char c : valor) {
    if (c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c)) != 0) {
      termina();
    } else {
      nombre += c;
    }
  }
  // The last name usually has no separator after it to close it.
  termina();
  return puertos;
}

std::vector<LineaModem> LineasModem() {
  std::vector<LineaModem> lineas;
  // Only the ports the system marks as data modems are lines, and those the
  // user names as modems the system does not see.
  for (const std::string& nombre : platform::ListModemPortNames(PuertosModemDeclarados())) {
    lineas.push_back({IdLineaModem(nombre), nombre});
  }
  return lineas;
}

// The position holds only for the list as enumerated in this call; -1 when no port has the id.
int BuscaLineaModem(uint32_t id) {
  const std::vector<LineaModem> lineas = LineasModem();
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (lineas[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// Without lines it gives id 0, the name "****" and false. Either output may be null, and a long
// name is cut to leave room for its zero.
bool PrimeraLineaModem(uint32_t* id, char* nombre, std::size_t tam_nombre) {
  const std::vector<LineaModem> lineas = LineasModem();
  const std::string texto = lineas.empty() ? "****" : lineas.front().nombre;
  if (id != nullptr) *id = lineas.empty() ? 0 : lineas.front().id;
  if (nombre != nullptr && tam_nombre > 0) {
    const std::size_t n = std::min(texto.size(), tam_nombre - 1);
    std::memcpy(nombre, texto.data(), n);
    nombre[n] = 0;
  }
  return !lineas.empty();
}

std::string TextoErrorTapi(long codigo) {
  switch (codigo) {
    case LINEERR_ALLOCATED: return "LINEERR_ALLOCATED";
    case LINEERR_BADDEVICEID: return "LINEERR_BADDEVICEID";
    case LINEERR_INVALADDRESS: return "LINEERR_INVALADDRESS";
    case LINEERR_RESOURCEUNAVAIL: return "LINEERR_RESOURCEUNAVAIL";
    case LINEERR_OPERATIONFAILED: return "LINEERR_OPERATIONFAILED";
    // The mask keeps 32 bits where long has 64: -1 prints as 0xffffffff, not as sixteen digits.
    default: return Formato("Unknown TAPI line error code: 0x%lx", static_cast<unsigned long>(codigo) & 0xFFFFFFFFul);
  }
}

// Drops the usual separators and capitalises the rest: "(12) 34-w5" becomes "1234W5". A text with
// nothing left to dial is refused.
bool NumeroMarcable(const char* telefono, std::size_t tam, std::string* numero) {
  numero->clear();
  for (std::size_t i = 0; i < tam && telefono[i] != 0; ++i) {
    const char c = telefono[i];
    if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')') continue;
    const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The strict set also keeps out a carriage return, which would end the dial command halfway.
    // strchr finds the closing zero of its text too, so 0 is tested apart.
    const bool marcable = (m >= '0' && m <= '9') || std::strchr("*#+,ABCDPTW!@", m) != nullptr;
    if (!marcable || m == 0) {
      numero->clear();
      return false;
    }
    *numero += m;
  }
  return !numero->empty();
}

// On success both handles are 1 and hndl_port holds the open port. A failure after the initial
// check leaves both handles at 0, the port closed and hndl_port as it was. With `silencioso` the
// notices go only to the trace.
bool MarcaModem(DatosCom* datos, bool silencioso) {
  TrazaPrintf("MarcaModem()");
  if (!g_iniciada.load()) {
    Aviso(silencioso, Traduce("Windows no tiene ninguna línea configurada."));
    return false;
  }
  datos->h_linea = 0;
  datos->h_llamada = 0;
  const std::string telefono = Texto(datos->telefono, sizeof datos->telefono);
  std::string numero;
  if (!NumeroMarcable(datos->telefono, sizeof datos->telefono, &numero)) {
    Aviso(silencioso, Formato(TraduceFormato("Número de teléfono no válido: %s"), telefono.c_str()));
    return false;
  }

  // Open the line: the serial port the modem sits on.
  const int indice = BuscaLineaModem(datos->id_linea_tapi);
  const std::vector<LineaModem> lineas = LineasModem();
  // The ports are enumerated again after the search and may be fewer by now, so the position is
  // checked against this list.
  const std::string ruta =
      indice >= 0 && indice < static_cast<int>(lineas.size()) ? platform::SerialPortDevicePath(lineas[indice].nombre) : "";
  long codigo = 0;
  int fd = -1;
  if (ruta.empty()) {
    codigo = LINEERR_BADDEVICEID;
  } else {
    // O_NONBLOCK keeps the open from waiting for carrier, which a modem without a call does not
    // give, and lets Escribe and EsperaRespuesta keep their own time limits.
    fd = ::open(ruta.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      // EBUSY is what a port held exclusively by another process gives, as TIOCEXCL below does for
      // this one.
      codigo = errno == EBUSY ? LINEERR_ALLOCATED : LINEERR_RESOURCEUNAVAIL;
      TrazaPrintf("open(%s): %s", ruta.c_str(), platform::SystemErrorText(errno).c_str());
    } else if (::ioctl(fd, TIOCEXCL) != 0 || !ConfiguraPuertoSerie(fd, datos)) {
      codigo = LINEERR_OPERATIONFAILED;
      TrazaPrintf("%s: %s", ruta.c_str(), platform::SystemErrorText(errno).c_str());
    }
  }
  if (codigo != 0) {
    if (fd >= 0) ::close(fd);
    Aviso(silencioso, Formato(TraduceFormato("Apertura de línea fallida,res=%d,texto=%s"), static_cast<int>(codigo),
                              TextoErrorTapi(codigo).c_str()));
    return false;
  }
  // Closing the port drops DTR, which hangs up a call left behind.
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    t.c_cflag |= HUPCL;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  ::tcflush(fd, TCIOFLUSH);
  datos->h_linea = 1;
  TextoEstado(-1, -1, Formato(TraduceFormato("Tno nº %s"), telefono.c_str()).c_str());

  // The modem must take the commands: silence is a line that does not answer.
  for (const char* comando : {"ATZ", "ATE0"}) {
    // The order matters: ATZ restores the modem's stored settings, which may turn echo on again,
    // so ATE0 follows it. An error answer ends the attempt without a message.
    const Respuesta r = Comando(fd, comando, T_RESPUESTA_MODEM_MS);
    if (r == Respuesta::Ok) continue;
    if (r == Respuesta::SinRespuesta) Aviso(silencioso, Traduce("No hay respuesta de línea"));
    ::close(fd);
    datos->h_linea = 0;
    return false;
  }

  // The call: busy, no carrier and the like end it without a message; a call
  // that never connects ends at the bound.
  const uint32_t espera = EsperaLlamadaModemMs();
  // The whole wait for the connection happens here, with the number in the same line:
  // "ATDT1234W5".
  const Respuesta r = Comando(fd, ("ATDT" + numero).c_str(), espera);
  if (r != Respuesta::Conectado) {
    if (r == Respuesta::SinRespuesta) {
      TrazaPrintf("Modem: la llamada no se establece en %u ms", espera);
      Escribe(fd, "\r");  // any character stops the dialling
      // The result is not looked at: the port is closed next either way.
      Comando(fd, "ATH", 2 * T_GUARDA_ESCAPE_MS);
    }
    ::close(fd);
    datos->h_linea = 0;
    return false;
  }
  datos->h_llamada = 1;
  EsperaBombeando(1000);
  // From here the descriptor belongs to the channel block, and nothing in this function closes it
  // any more.
  datos->hndl_port = fd;
  TrazaComms("Llamada establecida");
  return true;
}

// Must run while the port is still open, as the hang-up commands go through it. It neither closes
// the port nor clears hndl_port; without a call in progress it only resets the two handles.
void ColgarLineaModem(DatosCom* datos) {
  TrazaPrintf("ColgarLineaModem()");
  const int fd = datos->hndl_port;
  if (datos->h_llamada != 0 && fd >= 0) Cuelga(fd);
  datos->h_llamada = 0;
  datos->h_linea = 0;
}
