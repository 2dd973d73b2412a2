#include "core/servicios_sesion.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/ExceptionAttacher.h"
#include "core/TraceMaker.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/door_notices.h"
#include "platform/replace_destination.h"
#include "platform/reserve_room.h"
#include "platform/text_encoding.h"

namespace {

constexpr std::size_t kTamBufferLinea = 8192;  // text, CR LF and terminator
constexpr off_t kTamMaximoFichero = 0x100000;

// Opened without waiting: a FIFO nobody reads fails at once (ENXIO) instead
// of holding the run up or swallowing its lines; the writes then wait as
// usual for a slow reader. A folder, a socket or a link another user planted
// take no line.
int AbreParaAnadir(const char* fichero) {
  int error = 0;
  return platform::OpenUserDestinationForWriting(fichero, O_APPEND, &error);
}

FalloEscrituraLinea g_fallo_escritura;

// Only the first failure is kept: it names the file and the reason the
// caller reports.
void AnotaFallo(const char* fichero, int error) {
  if (g_fallo_escritura.error != 0) return;
  g_fallo_escritura.fichero = fichero;
  g_fallo_escritura.error = error != 0 ? error : EIO;
}

// The batch run's result while the run holds it.
struct ResultadoLote {
  std::string path;
  int fd = -1;
  int lineas = 0;        // lines it took whole
  bool perdida = false;  // a line was lost: nothing more goes to it
  bool reservado = false;  // it holds room for the lines to come
  off_t reserva = 0;       // that room
  off_t cierre = 0;        // the room of the lines of the run's end
  bool propio = false;     // a regular file the run made: it may start it again
  bool retiene = false;    // a stream's lines wait for the status put first
  std::string retenidas;   // those lines, as they will go
  // The texts of the lines it took, in the file's order: once a line is
  // lost, standard error gets them all before it.
  std::vector<std::string> textos;
};
std::mutex g_mutex_resultado;
ResultadoLote g_resultado;

bool Sostenido(const char* fichero) {
  return !g_resultado.path.empty() && fichero != nullptr && g_resultado.path == fichero;
}

// The line whole into the descriptor; 0, or the reason it is not all there.
// A FIFO whose reader has gone fails the line (EPIPE) instead of ending the
// program: the signal is held back for this write and then dropped. A
// regular file the file size limit would cut the line in takes none of it
// (EFBIG): a line goes whole or not at all.
int EscribeTodo(int fd, std::string_view linea, bool fifo) {
  struct stat datos {};
  if (!fifo && ::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode)) {
    const int estado = ::fcntl(fd, F_GETFL);
    const off_t donde = estado >= 0 && (estado & O_APPEND) != 0 ? datos.st_size : ::lseek(fd, 0, SEEK_CUR);
    if (donde >= 0 && platform::PassesFileSizeLimit(donde, static_cast<off_t>(linea.size()))) return EFBIG;
  }
  sigset_t tubo;
  sigset_t anterior;
  sigemptyset(&tubo);
  sigaddset(&tubo, SIGPIPE);
  if (fifo) ::pthread_sigmask(SIG_BLOCK, &tubo, &anterior);
  const char* p = linea.data();
  std::size_t quedan = linea.size();
  int error = 0;
  while (quedan > 0) {
    const ssize_t n = ::write(fd, p, quedan);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    quedan -= static_cast<std::size_t>(n);
  }
  if (fifo) {
    if (error == EPIPE) {
      const struct timespec ya = {0, 0};
      while (::sigtimedwait(&tubo, nullptr, &ya) < 0 && errno == EINTR) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &anterior, nullptr);
  }
  return error;
}

// Every line the result took, in order, on standard error; those to come
// follow them there. A crash is told there too.
void DesviaResultado() {
  g_resultado.perdida = true;
  for (const std::string& texto : g_resultado.textos) LineaErrorEstandar(texto);
  g_resultado.textos.clear();
  FijaResultadoFallo(STDERR_FILENO, false);
}

// The result has lost a line: it takes none after it.
void PierdeResultado(int error) {
  DesviaResultado();
  AnotaFallo(g_resultado.path.c_str(), error);
}

// Room for the lines to come after the file's end; 0 or the reason.
int ReservaResultado(int fd, off_t fin, off_t reserva) {
  const int error = platform::ReserveRoomAfterEnd(fd, fin, reserva);
  if (error == 0) {
    g_resultado.reservado = true;
    g_resultado.reserva = reserva;
  }
  return error;
}

// A line of the run's result, through the descriptor the run holds; a line
// the result did not take goes to standard error.
void EscribeLineaResultado(const std::string& texto, const std::string& linea) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  int error = 0;
  if (g_resultado.perdida || g_resultado.fd < 0) {
    error = EIO;
  } else {
    struct stat datos {};
    if (::fstat(g_resultado.fd, &datos) != 0) {
      error = errno;
    } else if (S_ISREG(datos.st_mode)) {
      // A file of its own that has grown too large is started again, with
      // the room it held; a stream the caller handed (its standard output
      // sent to a file) is never cut.
      if (g_resultado.propio && datos.st_size > kTamMaximoFichero) {
        if (::ftruncate(g_resultado.fd, 0) != 0) {
          error = errno;
        } else {
          g_resultado.textos.clear();
          if (g_resultado.reservado) ReservaResultado(g_resultado.fd, 0, g_resultado.reserva);
        }
      }
      if (error == 0 && ::lseek(g_resultado.fd, 0, SEEK_END) < 0) error = errno;
    }
    if (error == 0 && g_resultado.retiene && !g_resultado.propio) {
      g_resultado.retenidas += linea;
    } else if (error == 0) {
      error = EscribeTodo(g_resultado.fd, linea, S_ISFIFO(datos.st_mode));
    }
    if (error != 0) PierdeResultado(error);
  }
  if (error == 0) {
    ++g_resultado.lineas;
    g_resultado.textos.push_back(texto);
    return;
  }
  LineaErrorEstandar(texto);
}

// The lines a stream held go, after `delante` when given (its status).
void SueltaRetenidas(const std::string* delante) {
  g_resultado.retiene = false;
  if (g_resultado.perdida || g_resultado.fd < 0) {
    // The result took none of the lines: the status goes where they went.
    if (delante != nullptr) LineaErrorEstandar(*delante);
    return;
  }
  std::string bytes;
  if (delante != nullptr) {
    std::string linea = platform::Utf8ToCp1252(*delante);
    if (linea.size() > kTamBufferLinea - 3) linea.resize(kTamBufferLinea - 3);
    bytes = linea + "\r\n";
  }
  bytes += g_resultado.retenidas;
  g_resultado.retenidas.clear();
  if (bytes.empty()) return;
  struct stat datos {};
  int error = ::fstat(g_resultado.fd, &datos) != 0 ? errno : 0;
  if (error == 0) error = EscribeTodo(g_resultado.fd, bytes, S_ISFIFO(datos.st_mode));
  if (error == 0 && delante != nullptr) {
    ++g_resultado.lineas;
    g_resultado.textos.insert(g_resultado.textos.begin(), *delante);
  }
  if (error != 0) {
    if (delante != nullptr) g_resultado.textos.insert(g_resultado.textos.begin(), *delante);
    PierdeResultado(error);
  }
}

}  // namespace

void LineaErrorEstandar(const std::string& texto) {
  // What stdio holds goes first, so that the lines keep their order.
  std::fflush(stderr);
  struct stat datos {};
  const bool fifo = ::fstat(STDERR_FILENO, &datos) == 0 && S_ISFIFO(datos.st_mode);
  EscribeTodo(STDERR_FILENO, texto + "\n", fifo);
}

void FijaResultadoLote(const std::string& path, int fd, std::size_t cierre, bool propio) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  SueltaRetenidas(nullptr);
  // The room a result let go held and did not use is given back; a file
  // that cannot give it back keeps it, its lines whole.
  struct stat datos {};
  if (g_resultado.fd >= 0 && g_resultado.reservado && ::fstat(g_resultado.fd, &datos) == 0 &&
      S_ISREG(datos.st_mode) && ::ftruncate(g_resultado.fd, datos.st_size) != 0) {
    TrazaPrintf("No se devuelve el espacio reservado de %s: %s", g_resultado.path.c_str(), std::strerror(errno));
  }
  struct stat nuevo {};
  propio = propio && fd >= 0 && ::fstat(fd, &nuevo) == 0 && S_ISREG(nuevo.st_mode);
  g_resultado = ResultadoLote{path, fd, 0, fd < 0, false, 0, static_cast<off_t>(cierre), propio, false, {}, {}};
  // A crash is told where the lines go.
  if (path.empty()) {
    FijaResultadoFallo(-1, false);
  } else {
    FijaResultadoFallo(fd >= 0 ? fd : STDERR_FILENO, fd >= 0);
  }
}

void DesviaResultadoLote() {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (!g_resultado.path.empty() && !g_resultado.perdida) DesviaResultado();
}

bool EsResultadoLote(const char* path) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  return Sostenido(path);
}

void RetieneResultadoLote(const char* path) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (Sostenido(path) && !g_resultado.propio) g_resultado.retiene = true;
}

bool PonDelanteEnResultadoLote(const char* path, const std::string& texto) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (!Sostenido(path) || !g_resultado.retiene) return false;
  SueltaRetenidas(&texto);
  return true;
}

bool ResultadoLoteAdmiteCambios(std::size_t por_venir) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (g_resultado.path.empty()) return true;
  if (g_resultado.perdida || g_resultado.fd < 0) return false;
  const int fd = g_resultado.fd;
  int error = 0;
  struct stat datos {};
  if (::fstat(fd, &datos) != 0) {
    error = errno;
  } else if (S_ISREG(datos.st_mode)) {
    // A full disk shows here, not only once the device has been changed:
    // the lines so far are on the disk, and it holds room for those to come.
    if (::fdatasync(fd) != 0) {
      error = errno;
    } else {
      error = ReservaResultado(fd, datos.st_size,
                               static_cast<off_t>(por_venir + g_resultado.retenidas.size()) + g_resultado.cierre);
    }
  } else if (S_ISFIFO(datos.st_mode)) {
    struct pollfd p = {fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLERR) != 0) error = EPIPE;
  } else if (g_resultado.lineas == 0 && ::write(fd, "", 0) < 0) {
    // A device that takes no line refuses an empty write too.
    error = errno;
  }
  if (error == 0) return true;
  PierdeResultado(error);
  return false;
}

int AbreLecturaResultadoLote(const char* path) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (!Sostenido(path)) return -2;
  struct stat datos {};
  // A stream the caller handed holds the caller's bytes too: it is no result
  // to read back.
  if (g_resultado.fd < 0 || !g_resultado.propio || ::fstat(g_resultado.fd, &datos) != 0 || !S_ISREG(datos.st_mode)) {
    return -1;
  }
  // Its own descriptor shares the held one's position, which every line
  // moves to the end before it is written.
  const int fd = ::fcntl(g_resultado.fd, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0 && ::lseek(fd, 0, SEEK_SET) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool ReescribeResultadoLote(const std::string& bytes, const std::string& delante) {
  std::lock_guard<std::mutex> lock(g_mutex_resultado);
  if (g_resultado.perdida || g_resultado.fd < 0) return false;
  // The room for the new bytes is held first: a disk that has none leaves
  // the file as it was, every line in it.
  struct stat datos {};
  if (::fstat(g_resultado.fd, &datos) != 0) return false;
  const off_t tam = static_cast<off_t>(bytes.size());
  if (tam > datos.st_size && platform::ReserveRoomAfterEnd(g_resultado.fd, datos.st_size, tam - datos.st_size) != 0) {
    return false;
  }
  int error = 0;
  if (::lseek(g_resultado.fd, 0, SEEK_SET) < 0) {
    error = errno;
  } else {
    error = EscribeTodo(g_resultado.fd, bytes, false);
  }
  if (error == 0 && ::ftruncate(g_resultado.fd, tam) != 0) error = errno;
  if (error == 0) {
    g_resultado.textos.insert(g_resultado.textos.begin(), delante);
    // The room the truncation gave back is held again.
    if (g_resultado.reservado) ReservaResultado(g_resultado.fd, tam, g_resultado.reserva);
    return true;
  }
  PierdeResultado(error);
  return false;
}

FalloEscrituraLinea& PrimerFalloEscrituraLinea() {
  return g_fallo_escritura;
}

FalloEscrituraLinea& PrimerFalloEscrituraFichero() {
  static FalloEscrituraLinea fallo;
  return fallo;
}

namespace {

// The system's reasons in the program's words, marked for the language
// files; their English rows are the system's own texts.
struct MotivoDeError {
  int error;
  const char* texto;
};
constexpr MotivoDeError kMotivosSistema[] = {
    {EPERM, TEXTO_ENTORNO("Operación no permitida")},
    {ENOENT, TEXTO_ENTORNO("No existe el fichero o la carpeta")},
    {EINTR, TEXTO_ENTORNO("Llamada al sistema interrumpida")},
    {EIO, TEXTO_ENTORNO("Error de entrada/salida")},
    {ENXIO, TEXTO_ENTORNO("No existe el dispositivo o la dirección")},
    {ENOEXEC, TEXTO_ENTORNO("Formato de ejecutable erróneo")},
    {EBADF, TEXTO_ENTORNO("Descriptor de fichero erróneo")},
    {EAGAIN, TEXTO_ENTORNO("Recurso no disponible por el momento")},
    {ENOMEM, TEXTO_ENTORNO("No hay memoria suficiente")},
    {EACCES, TEXTO_ENTORNO("Permiso denegado")},
    {EBUSY, TEXTO_ENTORNO("Dispositivo o recurso ocupado")},
    {EEXIST, TEXTO_ENTORNO("El fichero ya existe")},
    {EXDEV, TEXTO_ENTORNO("Enlace entre dispositivos no válido")},
    {ENODEV, TEXTO_ENTORNO("No existe el dispositivo")},
    {ENOTDIR, TEXTO_ENTORNO("No es una carpeta")},
    {EISDIR, TEXTO_ENTORNO("Es una carpeta")},
    {EINVAL, TEXTO_ENTORNO("Argumento no válido")},
    {ENFILE, TEXTO_ENTORNO("Demasiados ficheros abiertos en el sistema")},
    {EMFILE, TEXTO_ENTORNO("Demasiados ficheros abiertos")},
    {ETXTBSY, TEXTO_ENTORNO("Fichero de texto ocupado")},
    {EFBIG, TEXTO_ENTORNO("Fichero demasiado grande")},
    {ENOSPC, TEXTO_ENTORNO("No queda espacio en el dispositivo")},
    {ESPIPE, TEXTO_ENTORNO("Búsqueda no permitida")},
    {EROFS, TEXTO_ENTORNO("Sistema de ficheros de solo lectura")},
    {EMLINK, TEXTO_ENTORNO("Demasiados enlaces")},
    {EPIPE, TEXTO_ENTORNO("Tubería rota")},
    {ENAMETOOLONG, TEXTO_ENTORNO("Nombre de fichero demasiado largo")},
    {ENOTEMPTY, TEXTO_ENTORNO("La carpeta no está vacía")},
    {ELOOP, TEXTO_ENTORNO("Demasiados niveles de enlaces simbólicos")},
    {EILSEQ, TEXTO_ENTORNO("Carácter multibyte o ancho no válido o incompleto")},
    {ENOTSUP, TEXTO_ENTORNO("Operación no admitida")},
    {ENETUNREACH, TEXTO_ENTORNO("La red es inalcanzable")},
    {ECONNRESET, TEXTO_ENTORNO("Conexión reiniciada por el otro extremo")},
    {ETIMEDOUT, TEXTO_ENTORNO("Se agotó el tiempo de conexión")},
    {ECONNREFUSED, TEXTO_ENTORNO("Conexión rehusada")},
    {EHOSTUNREACH, TEXTO_ENTORNO("No hay ruta hasta el equipo")},
    {ESTALE, TEXTO_ENTORNO("Manejador de fichero caducado")},
    {EDQUOT, TEXTO_ENTORNO("Cuota de disco superada")},
};

}  // namespace

std::string MotivoSistema(int error) {
  if (error == 0) error = EIO;
  for (const MotivoDeError& m : kMotivosSistema) {
    if (m.error == error) return Traduce(m.texto);
  }
  return std::strerror(error);
}

std::string MotivoFalloEscritura(int error, const std::string& path) {
  // Refused in another user's folder: whose it is.
  std::string parte;
  uid_t dueno = 0;
  if ((error == EACCES || error == EPERM) && !path.empty() && platform::ForeignPart(path, &parte, &dueno)) {
    return Formato(TraduceFormato("%s (%s es del usuario %s)"), MotivoFalloEscritura(error).c_str(), parte.c_str(),
                   platform::UserName(dueno).c_str());
  }
  if (error == ENOTSUP || error == EISDIR) return Traduce("no es un fichero regular");
  // What refuses a file nobody may change (immutable, append only).
  if (error == EPERM) return Traduce("operación no permitida");
  return MotivoSistema(error);
}

namespace {

std::string TextoAvisoFichero(const platform::DoorNotice& aviso) {
  using Tipo = platform::DoorNotice::Kind;
  const char* ruta = aviso.path.c_str();
  switch (aviso.kind) {
    case Tipo::kLeftAsAnotherUsers:
      return Formato(TraduceFormato("%s queda como está: %s es de %s, no del usuario con el que se ejecuta el programa"),
                     ruta, aviso.part.c_str(), aviso.owner.c_str());
    case Tipo::kFolderNotRead:
      return Formato(TraduceFormato("%s no es un fichero regular (es una carpeta): no se lee"), ruta);
    case Tipo::kNotRegularNotRead:
      return Formato(TraduceFormato("%s no es un fichero regular (es una FIFO, un dispositivo o un socket): no se lee"),
                     ruta);
    case Tipo::kReplacedNotRead:
      return Formato(TraduceFormato("%s fue sustituido mientras se abría: no se lee"), ruta);
  }
  return platform::DefaultDoorNoticeLine(aviso);
}

}  // namespace

void DiceAvisosFicherosEnIdioma() {
  platform::SetDoorNoticeTeller(TextoAvisoFichero);
}

void AnotaFalloEscrituraFichero(const std::string& fichero, int error) {
  FalloEscrituraLinea& fallo = PrimerFalloEscrituraFichero();
  if (fallo.error != 0) return;
  fallo.fichero = fichero;
  fallo.error = error != 0 ? error : EIO;
}

bool SonDistintasMAC(const uint8_t a[6], const uint8_t b[6]) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return true;
  }
  return false;
}

bool EsMenorOIgualMAC(const uint8_t a[6], const uint8_t b[6]) {
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return true;
}

std::size_t TamLineaResultado(const std::string& texto) {
  return std::min(platform::Utf8ToCp1252(texto).size(), kTamBufferLinea - 3) + 2;
}

void EscribeLineaEnFichero(const char* fichero, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  const std::string texto = FormatoV(formato, args);
  va_end(args);
  if (fichero == nullptr || *fichero == '\0') {
    TrazaTexto(texto.c_str());
    return;
  }
  std::string linea = platform::Utf8ToCp1252(texto);
  if (linea.size() > kTamBufferLinea - 3) linea.resize(kTamBufferLinea - 3);
  linea += "\r\n";
  if (EsResultadoLote(fichero)) {
    EscribeLineaResultado(texto, linea);
    return;
  }

  int fd = AbreParaAnadir(fichero);
  if (fd < 0) {
    AnotaFallo(fichero, errno);
    return;
  }
  struct stat datos {};
  // Only a file of its own is started again: a device stays as it is. It is
  // emptied in place, so that a symbolic link named as the file stays a link.
  if (::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_size > kTamMaximoFichero &&
      ::ftruncate(fd, 0) != 0) {
    AnotaFallo(fichero, errno);
    ::close(fd);
    return;
  }
  int error = EscribeTodo(fd, linea, S_ISFIFO(datos.st_mode));
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) AnotaFallo(fichero, error);
}

namespace {

std::string_view Desde(const char* texto, std::size_t posicion) {
  if (texto == nullptr) return {};
  const std::string_view t(texto);
  return posicion < t.size() ? t.substr(posicion) : std::string_view();
}

}  // namespace

std::string CopiaSinAsteriscos(const char* texto, std::size_t posicion) {
  std::string r;
  for (char c : Desde(texto, posicion)) {
    if (c != '*') r += c;
  }
  return r;
}

std::string CopiaAsteriscosAX(const char* texto, std::size_t posicion) {
  std::string r(Desde(texto, posicion));
  for (char& c : r) {
    if (c == '*') c = 'x';
  }
  return r;
}
