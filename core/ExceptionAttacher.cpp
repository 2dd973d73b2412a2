#include "core/ExceptionAttacher.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "core/InfoVersion.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/reserve_room.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kSenales[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Any path the system takes: a home in a deep folder keeps its reports.
constexpr std::size_t kTamPath = PATH_MAX;

// Fixed buffers, so that the handler reads them without allocating. Two
// copies: a new preparation fills the one not in use and then publishes it.
struct DatosFijos {
  char carpeta[kTamPath] = {};
  char alternativa[kTamPath] = {};
  // The same in Windows-1252, for the batch run's line in its result.
  char carpeta_cp1252[kTamPath] = {};
  char alternativa_cp1252[kTamPath] = {};
  char traza[kTamPath] = {};
  char programa[kTamPath] = {};
  char ejecutable[kTamPath] = {};
  int version = 0;
  long desfase_local = 0;  // seconds east of UTC when prepared
};

DatosFijos g_datos[2];
std::atomic<DatosFijos*> g_actuales{nullptr};

// The batch run's line of a crash, in the form of where it goes: the text
// before the report's path and after it, and the text when no report could
// be left. Two copies, published as the fixed data are.
constexpr std::size_t kTamTextoLinea = 512;
struct LineaFallo {
  int fd = -1;
  bool cp1252 = false;
  char antes[kTamTextoLinea] = {};
  char despues[kTamTextoLinea] = {};
  char sin_informe[kTamTextoLinea] = {};
  // The same texts in UTF-8, for standard error when the result (a file of
  // Windows-1252 lines) cannot take the line.
  char antes_utf8[kTamTextoLinea] = {};
  char despues_utf8[kTamTextoLinea] = {};
  char sin_informe_utf8[kTamTextoLinea] = {};
  // The line of a run a signal stops, one a state of its device: a format
  // whose one "%s" is the signal's name, in both forms.
  char parada[4][kTamTextoLinea] = {};
  char parada_utf8[4][kTamTextoLinea] = {};
  // The result file the run made: its folder, its name there and itself,
  // removed when it cannot take the line; -1: none to remove.
  int carpeta = -1;
  char nombre[NAME_MAX + 1] = {};
  dev_t dispositivo = 0;
  ino_t inodo = 0;
};
LineaFallo g_lineas[2];
std::atomic<LineaFallo*> g_linea{nullptr};
// A batch run: no report program, and a line for every crash.
std::atomic<bool> g_lote{false};

// The line's texts, in the program's own language until translated.
constexpr const char* kFalloConInforme = TEXTO_ENTORNO("El programa falló: su informe es %s");
constexpr const char* kFalloSinInforme = TEXTO_ENTORNO("El programa falló y no pudo dejar su informe");
// Those of a run a signal stops, by the state of its device (EquipoLote).
constexpr const char* kParada[4] = {
    TEXTO_ENTORNO("Ejecución detenida por %s antes de terminar"),
    TEXTO_ENTORNO("Ejecución detenida por %s antes de terminar: no se envió nada al equipo"),
    TEXTO_ENTORNO("Ejecución detenida por %s antes de terminar: al equipo solo se le hicieron preguntas; no se le "
                  "envió ningún cambio"),
    TEXTO_ENTORNO("Ejecución detenida por %s antes de terminar: se estaba enviando un cambio al equipo, que puede "
                  "tener parte de él"),
};
constexpr const char* kParadaGuardado = TEXTO_ENTORNO("; los valores que el envío sustituye están guardados en %s");

// A text copied whole into a buffer of the line, or left empty when too long.
void PonTexto(char* destino, const char* texto, std::size_t n) {
  if (n >= kTamTextoLinea) n = 0;
  std::memcpy(destino, texto, n);
  destino[n] = '\0';
}

// The line on standard error with the texts the program keeps for the
// run's language (its own when none is known yet): before the program's
// initialisers run there is no translator to ask, nor a string of the
// library's to build; a text too long for its room is left empty.
void LineaErrorSinTraducir(LineaFallo* l) {
  const auto pon = PonTexto;
  const char* con_informe = TextoAntesDelIdioma(IdiomaPrevio(), kFalloConInforme);
  const char* sin_informe = TextoAntesDelIdioma(IdiomaPrevio(), kFalloSinInforme);
  if (con_informe == nullptr || std::strstr(con_informe, "%s") == nullptr) con_informe = kFalloConInforme;
  if (sin_informe == nullptr) sin_informe = kFalloSinInforme;
  const char* marca = std::strstr(con_informe, "%s");
  const std::size_t antes = static_cast<std::size_t>(marca - con_informe);
  pon(l->antes, con_informe, antes);
  pon(l->antes_utf8, con_informe, antes);
  pon(l->despues, marca + 2, std::strlen(marca + 2));
  pon(l->despues_utf8, marca + 2, std::strlen(marca + 2));
  pon(l->sin_informe, sin_informe, std::strlen(sin_informe));
  pon(l->sin_informe_utf8, sin_informe, std::strlen(sin_informe));
  for (int i = 0; i < 4; ++i) {
    const char* parada = TextoAntesDelIdioma(IdiomaPrevio(), kParada[i]);
    if (parada == nullptr || std::strstr(parada, "%s") == nullptr) parada = kParada[i];
    pon(l->parada[i], parada, std::strlen(parada));
    pon(l->parada_utf8[i], parada, std::strlen(parada));
  }
  l->fd = STDERR_FILENO;
  l->cp1252 = false;
  l->carpeta = -1;
}

// What the batch run's device has got (EquipoLote).
std::atomic<int> g_equipo_lote{0};
// The file that keeps the values a settings send replaces, as the stop's
// line names it, in both forms. Two copies, published as the others are.
struct GuardadoParada {
  char forma[kTamPath + kTamTextoLinea] = {};
  char utf8[kTamPath + kTamTextoLinea] = {};
};
GuardadoParada g_guardados[2];
std::atomic<GuardadoParada*> g_guardado{nullptr};
// The batch run's per-process trace and the main one it joins.
struct TrazasParada {
  char proceso[kTamPath] = {};
  char principal[kTamPath] = {};
};
TrazasParada g_trazas_parada[2];
std::atomic<TrazasParada*> g_trazas{nullptr};
// The thread the program's work runs on, which a stop ends.
std::atomic<long> g_hilo_principal{0};
constexpr int kSenalesParada[] = {SIGINT, SIGTERM, SIGHUP};

// Room held for a dump before it is written: its head, registers and a
// backtrace of 64 frames, with room to spare.
constexpr off_t kReservaVolcado = 64 * 1024;
// A write of the report that did not go whole: the folder does not take it.
bool g_escritura_fallida = false;
std::atomic<bool> g_primera{true};
alignas(16) char g_pila_alternativa[64 * 1024];

// A path is copied whole or not at all: a cut one names another file.
void Copia(char* destino, const std::string& origen) {
  const std::size_t n = origen.size() < kTamPath ? origen.size() : 0;
  std::memcpy(destino, origen.data(), n);
  destino[n] = '\0';
}

// ---- async-signal-safe text building

class Texto {
 public:
  Texto(char* buffer, std::size_t tam) : buffer_(buffer), tam_(tam) { buffer_[0] = '\0'; }
  Texto& operator<<(const char* s) {
    while (s != nullptr && *s != '\0') Pon(*s++);
    return *this;
  }
  Texto& Decimal(unsigned long long v, int cifras = 1) {
    char d[24];
    int n = 0;
    do {
      d[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && n < 24);
    for (int i = n; i < cifras; ++i) Pon('0');
    while (n > 0) Pon(d[--n]);
    return *this;
  }
  Texto& Entero(long long v) {
    if (v < 0) {
      Pon('-');
      return Decimal(0ULL - static_cast<unsigned long long>(v));
    }
    return Decimal(static_cast<unsigned long long>(v));
  }
  Texto& Hex(unsigned long long v, int cifras = 1) {
    static const char kCifras[] = "0123456789abcdef";
    char d[16];
    int n = 0;
    do {
      d[n++] = kCifras[v & 0xF];
      v >>= 4;
    } while (v != 0 && n < 16);
    for (int i = n; i < cifras; ++i) Pon('0');
    while (n > 0) Pon(d[--n]);
    return *this;
  }
  const char* c_str() const { return buffer_; }
  std::size_t size() const { return n_; }

 private:
  void Pon(char c) {
    if (n_ + 1 < tam_) {
      buffer_[n_++] = c;
      buffer_[n_] = '\0';
    }
  }
  char* buffer_;
  std::size_t tam_;
  std::size_t n_ = 0;
};

// Whole or not at all: a regular file the file size limit would cut the
// bytes in takes none of them.
void EscribeTodo(int fd, const char* datos, std::size_t n) {
  struct stat info {};
  if (n > 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const int estado = ::fcntl(fd, F_GETFL);
    const off_t donde = estado >= 0 && (estado & O_APPEND) != 0 ? info.st_size : ::lseek(fd, 0, SEEK_CUR);
    if (donde >= 0 && platform::PassesFileSizeLimit(donde, static_cast<off_t>(n))) {
      g_escritura_fallida = true;
      return;
    }
  }
  while (n > 0) {
    ssize_t escrito = ::write(fd, datos, n);
    if (escrito < 0 && errno == EINTR) continue;
    if (escrito <= 0) {
      g_escritura_fallida = true;
      return;
    }
    datos += escrito;
    n -= static_cast<std::size_t>(escrito);
  }
}

void Escribe(int fd, const Texto& t) {
  EscribeTodo(fd, t.c_str(), t.size());
}

const char* NombreSenal(int senal) {
  switch (senal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "?";
  }
}

void EscribeRegistros(int fd, const void* contexto) {
  char linea[128];
#if defined(__x86_64__)
  static const struct {
    const char* nombre;
    int indice;
  } kRegistros[] = {{"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
                    {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP}, {"r8", REG_R8},   {"r9", REG_R9},
                    {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
                    {"r15", REG_R15}, {"rip", REG_RIP}, {"efl", REG_EFL}};
  if (contexto == nullptr) return;
  const auto* uc = static_cast<const ucontext_t*>(contexto);
  for (const auto& r : kRegistros) {
    Texto t(linea, sizeof linea);
    t << "  " << r.nombre << " = 0x";
    t.Hex(static_cast<unsigned long long>(uc->uc_mcontext.gregs[r.indice]), 16) << "\n";
    Escribe(fd, t);
  }
#elif defined(__aarch64__)
  if (contexto == nullptr) return;
  const auto* uc = static_cast<const ucontext_t*>(contexto);
  for (int i = 0; i < 31; ++i) {
    Texto t(linea, sizeof linea);
    t << "  x";
    t.Decimal(static_cast<unsigned>(i)) << " = 0x";
    t.Hex(uc->uc_mcontext.regs[i], 16) << "\n";
    Escribe(fd, t);
  }
  Texto t(linea, sizeof linea);
  t << "  sp = 0x";
  t.Hex(uc->uc_mcontext.sp, 16) << "\n  pc = 0x";
  t.Hex(uc->uc_mcontext.pc, 16) << "\n";
  Escribe(fd, t);
#else
  (void)contexto;
  Texto t(linea, sizeof linea);
  t << "  (not available)\n";
  Escribe(fd, t);
#endif
}

void EscribeVolcado(int fd, int senal, const siginfo_t* info, const void* contexto) {
  char linea[256];
  Texto t(linea, sizeof linea);
  t << "Signal: ";
  t.Entero(senal) << " (" << NombreSenal(senal) << "), code ";
  t.Entero(info != nullptr ? info->si_code : 0) << "\nAddress: 0x";
  t.Hex(info != nullptr ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0) << "\nThread: ";
  t.Entero(static_cast<long long>(::syscall(SYS_gettid))) << "\nProcess: ";
  t.Entero(::getpid()) << "\nRegisters:\n";
  Escribe(fd, t);
  EscribeRegistros(fd, contexto);
  Texto b(linea, sizeof linea);
  b << "Backtrace:\n";
  Escribe(fd, b);
  void* marcos[64];
  int n = ::backtrace(marcos, 64);
  ::backtrace_symbols_fd(marcos, n, fd);
}

// The trace gets its "DUMPING" line. Plain system calls: the trace writer's
// lock may be held by the thread that died.
void AnunciaVolcado(const char* traza, int senal) {
  if (traza[0] == '\0' || !ObtenTraceMaker()->Activa()) return;
  int fd = platform::OpenRegularForWritingSignalSafe(traza, O_APPEND, 0666);
  if (fd < 0) return;
  char linea[192];
  Texto t(linea, sizeof linea);
  t << "\r\n\tCOMMS: DUMPING ";
  t.Decimal(512000) << " byes for sending in CRASHDUMP_aammdd_hhmmss_vvv!, ExceptionCode=";
  t.Hex(static_cast<unsigned>(senal)) << "\r\n";
  Escribe(fd, t);
  ::close(fd);
}

// The trace copied whole to destino, its room held first. False, with no
// copy left, when the copy could not be made whole; a trace that cannot be
// read leaves no copy and is no failure.
bool CopiaTraza(const char* traza, const char* destino) {
  if (traza[0] == '\0') return true;
  int origen = platform::OpenRegularForReadingSignalSafe(traza);
  if (origen < 0) return true;
  struct stat info {};
  if (::fstat(origen, &info) != 0) {
    ::close(origen);
    return true;
  }
  // Made anew: never over another report's copy.
  int copia = platform::OpenRegularForWritingSignalSafe(destino, O_EXCL, 0666);
  if (copia < 0) {
    ::close(origen);
    return false;
  }
  g_escritura_fallida = platform::ReserveRoomAfterEnd(copia, 0, info.st_size, platform::RoomUse::kWrittenOver) != 0;
  // The size when opened bounds the copy: another thread may still append.
  char bloque[4096];
  long long resto = info.st_size;
  while (resto > 0 && !g_escritura_fallida) {
    ssize_t leido = ::read(origen, bloque, sizeof bloque);
    if (leido < 0 && errno == EINTR) continue;
    if (leido <= 0) break;
    std::size_t n = static_cast<std::size_t>(leido < resto ? leido : resto);
    EscribeTodo(copia, bloque, n);
    resto -= static_cast<long long>(n);
  }
  // The room held and not used is given back.
  const off_t fin = ::lseek(copia, 0, SEEK_CUR);
  if (fin < 0 || ::ftruncate(copia, fin) != 0) g_escritura_fallida = true;
  const bool bien = !g_escritura_fallida;
  ::close(copia);
  ::close(origen);
  if (!bien) ::unlink(destino);
  return bien;
}

void EjecutaInforme(const DatosFijos& datos, const char* base) {
  if (datos.programa[0] == '\0' || g_lote.load()) return;
  pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(datos.programa), const_cast<char*>(base),
                    const_cast<char*>(datos.ejecutable), nullptr};
    sigset_t ninguna;
    sigemptyset(&ninguna);
    ::sigprocmask(SIG_SETMASK, &ninguna, nullptr);
    ::execv(datos.programa, argv);
    ::_exit(127);
  }
  int estado = 0;
  while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
  }
}

// Whether the report file base + extension is missing.
bool FaltaInforme(const char* base, const char* extension) {
  char path[kTamPath + 80];
  Texto t(path, sizeof path);
  t << base << extension;
  struct stat datos {};
  return ::lstat(path, &datos) != 0 && errno == ENOENT;
}

// The dump of the report in carpeta, made anew for writing under a base
// name (in base) that no file of another report has: another crash of the
// same second (another process's, or an earlier run's) keeps its own, and
// the name this crash is told by is the file that holds it. -1 when the
// folder does not take it (its path too long for the system, no room, no
// folder, every name of the second taken).
int AbreVolcado(const DatosFijos& datos, const char* carpeta, long long segundos_locales, char* base,
                std::size_t tam_base) {
  for (int repeticion = 1; repeticion <= kMaxInformesPorSegundo; ++repeticion) {
    NombreBaseFallo(base, tam_base, carpeta, segundos_locales, datos.version, repeticion);
    char path[kTamPath + 80];
    Texto dmp(path, sizeof path);
    dmp << base << ".DMP";
    // The crash folder and those above it, which a crash early in the start
    // may find missing, are made; the other crash folder and the one above
    // it are the user's alone.
    const int fd = platform::OpenRegularForWritingSignalSafe(
        path, O_EXCL, 0666,
        carpeta == datos.alternativa ? platform::FoldersOnTheWay::kMadePrivate : platform::FoldersOnTheWay::kMade);
    if (fd < 0 && errno != EEXIST) return -1;
    if (fd < 0) continue;
    // The dump claims the name; the trace's copy and the archive the report
    // program packs them into go under it too.
    if (FaltaInforme(base, ".TXT") && FaltaInforme(base, ".ZIP")) return fd;
    ::close(fd);
    ::unlink(path);
  }
  return -1;
}

// The report in one folder: the dump, its room held first, and the copy of
// the trace, under one base name (in base). False, with nothing of it left
// there, when the folder does not take it whole: no folder, a path too long
// for the system, no room. The trace announces the dump once.
bool EscribeInforme(const DatosFijos& datos, const char* carpeta, long long segundos, int senal,
                    const siginfo_t* info, const void* contexto, char* base, std::size_t tam_base,
                    bool* anunciado) {
  const int fd = AbreVolcado(datos, carpeta, segundos, base, tam_base);
  if (fd < 0) return false;
  char dmp[kTamPath + 80];
  Texto path_dmp(dmp, sizeof dmp);
  path_dmp << base << ".DMP";
  g_escritura_fallida = platform::ReserveRoomAfterEnd(fd, 0, kReservaVolcado, platform::RoomUse::kWrittenOver) != 0;
  if (!g_escritura_fallida) {
    EscribeVolcado(fd, senal, info, contexto);
    const off_t fin = ::lseek(fd, 0, SEEK_CUR);
    if (fin < 0 || ::ftruncate(fd, fin) != 0) g_escritura_fallida = true;
  }
  const bool volcado = !g_escritura_fallida;
  ::close(fd);
  if (!volcado) {
    ::unlink(dmp);
    return false;
  }
  if (!*anunciado) {
    AnunciaVolcado(datos.traza, senal);
    *anunciado = true;
  }
  char txt[kTamPath + 80];
  Texto path_txt(txt, sizeof txt);
  path_txt << base << ".TXT";
  if (CopiaTraza(datos.traza, txt)) return true;
  ::unlink(dmp);
  return false;
}

// The Unicode code points of Windows-1252's octets 0x80 to 0x9F (0: none).
constexpr unsigned short kCp1252Altos[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The lines a result file holds (Windows-1252, CR LF) on standard error as
// its other lines go there: UTF-8, LF. Bounded by the size a result reaches.
void ResultadoAErrorEstandar(int fd) {
  static char bloque[4096];
  static char salida[3 * sizeof bloque];
  off_t posicion = 0;
  for (int vueltas = 0; vueltas < 1024; ++vueltas) {
    const ssize_t n = ::pread(fd, bloque, sizeof bloque, posicion);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    posicion += n;
    std::size_t m = 0;
    for (ssize_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(bloque[i]);
      unsigned punto = c;
      if (c == '\r') continue;
      if (c >= 0x80 && c < 0xA0) punto = kCp1252Altos[c - 0x80] != 0 ? kCp1252Altos[c - 0x80] : 0xFFFD;
      if (punto < 0x80) {
        salida[m++] = static_cast<char>(punto);
      } else if (punto < 0x800) {
        salida[m++] = static_cast<char>(0xC0 | (punto >> 6));
        salida[m++] = static_cast<char>(0x80 | (punto & 0x3F));
      } else {
        salida[m++] = static_cast<char>(0xE0 | (punto >> 12));
        salida[m++] = static_cast<char>(0x80 | ((punto >> 6) & 0x3F));
        salida[m++] = static_cast<char>(0x80 | (punto & 0x3F));
      }
    }
    EscribeTodo(STDERR_FILENO, salida, m);
  }
}

// The line in one form: the crash and its dump, whose folder and name after
// it are given; without a folder, that no report could be left.
void TextoLineaFallo(Texto& t, const char* antes, const char* despues, const char* sin_informe, const char* carpeta,
                     const char* nombre, const char* fin) {
  if (carpeta != nullptr) {
    t << antes << carpeta << nombre << ".DMP" << despues;
  } else {
    t << sin_informe;
  }
  t << fin;
}

// A batch run's last line, `t` in the form of where the lines go and `e` in
// UTF-8 for standard error, there too when asked (a person at the terminal
// learns it at once). SIGPIPE is ignored meanwhile: a FIFO whose reader has
// gone does not end the handler's work. A result that cannot take the line
// (a full disk) is no result: its lines and this one go to standard error,
// and the file the run made is removed while its name still names it.
void EscribeLineaLote(const LineaFallo* l, const Texto& t, const Texto& e, bool tambien_error) {
  if (l == nullptr || l->fd < 0) return;
  // Ignored, not blocked: a blocked one would stay pending and end the
  // process once the mask is given back.
  struct sigaction ignora {};
  struct sigaction anterior {};
  ignora.sa_handler = SIG_IGN;
  sigemptyset(&ignora.sa_mask);
  ::sigaction(SIGPIPE, &ignora, &anterior);
  // The result, a file of the run's own, takes the line at its end.
  struct stat datos {};
  const bool regular = l->cp1252 && ::fstat(l->fd, &datos) == 0 && S_ISREG(datos.st_mode);
  if (regular) ::lseek(l->fd, 0, SEEK_END);
  const bool fallida_antes = g_escritura_fallida;
  g_escritura_fallida = false;
  Escribe(l->fd, t);
  const bool perdida = g_escritura_fallida;
  g_escritura_fallida = fallida_antes;
  if (!perdida && tambien_error && l->fd != STDERR_FILENO) Escribe(STDERR_FILENO, e);
  if (perdida && l->fd != STDERR_FILENO) {
    if (regular) ResultadoAErrorEstandar(l->fd);
    Escribe(STDERR_FILENO, e);
    struct stat en_carpeta {};
    if (regular && l->carpeta >= 0 &&
        ::fstatat(l->carpeta, l->nombre, &en_carpeta, AT_SYMLINK_NOFOLLOW) == 0 &&
        en_carpeta.st_dev == l->dispositivo && en_carpeta.st_ino == l->inodo) {
      ::unlinkat(l->carpeta, l->nombre, 0);
    }
  }
  ::sigaction(SIGPIPE, &anterior, nullptr);
}

// The batch run's line of a crash: the crash and its dump, whose folder (in
// the form of the line, and in UTF-8) and name after it are given; without a
// folder, that no report could be left.
void EscribeLineaFallo(const LineaFallo* l, const char* carpeta, const char* carpeta_utf8, const char* nombre) {
  if (l == nullptr || l->fd < 0) return;
  static char linea[2 * kTamPath + 3 * kTamTextoLinea];
  static char linea_utf8[2 * kTamPath + 3 * kTamTextoLinea];
  Texto t(linea, sizeof linea);
  TextoLineaFallo(t, l->antes, l->despues, l->sin_informe, carpeta, nombre, l->cp1252 ? "\r\n" : "\n");
  Texto e(linea_utf8, sizeof linea_utf8);
  TextoLineaFallo(e, l->antes_utf8, l->despues_utf8, l->sin_informe_utf8, carpeta_utf8, nombre, "\n");
  EscribeLineaLote(l, t, e, false);
}

// Ends the process as the signal would have, once its handler is done: its
// default action put back, the signal unblocked and raised again.
[[noreturn]] void TerminaConSenal(int senal) {
  struct sigaction defecto {};
  defecto.sa_handler = SIG_DFL;
  sigemptyset(&defecto.sa_mask);
  ::sigaction(senal, &defecto, nullptr);
  sigset_t esta;
  sigemptyset(&esta);
  sigaddset(&esta, senal);
  ::sigprocmask(SIG_UNBLOCK, &esta, nullptr);
  ::raise(senal);
  ::_exit(128 + senal);
}

void Manejador(int senal, siginfo_t* info, void* contexto) {
  if (!TrataFallo(senal, info, contexto)) {
    // Another thread is writing the report; it ends the process.
    while (true) ::pause();
  }
  TerminaConSenal(senal);
}

// The stop's line in one form: the format with the signal's name for its
// "%s", the kept file's part, the end.
void TextoLineaParada(Texto& t, const char* formato, const char* senal, const char* guardado, const char* fin) {
  const char* marca = std::strstr(formato, "%s");
  for (const char* c = formato; *c != '\0' && c != marca; ++c) {
    const char uno[2] = {*c, '\0'};
    t << uno;
  }
  if (marca != nullptr) t << senal << marca + 2;
  t << guardado << fin;
}

// The per-process trace added to the end of the main one and removed, as a
// run that ends joins them: only the file read, while its name names it. A
// main trace that cannot be opened leaves it where it is.
void UneTrazasParada(const TrazasParada* trazas) {
  if (trazas == nullptr || trazas->proceso[0] == '\0' || trazas->principal[0] == '\0' ||
      std::strcmp(trazas->proceso, trazas->principal) == 0) {
    return;
  }
  const int origen = platform::OpenRegularForReadingSignalSafe(trazas->proceso);
  if (origen < 0) return;
  const int destino = platform::OpenRegularForWritingSignalSafe(trazas->principal, O_APPEND, 0666);
  if (destino < 0) {
    ::close(origen);
    return;
  }
  struct stat leido {};
  // The size when opened bounds the copy.
  long long resto = ::fstat(origen, &leido) == 0 ? static_cast<long long>(leido.st_size) : 0;
  const bool fallida_antes = g_escritura_fallida;
  g_escritura_fallida = false;
  static char bloque[4096];
  while (resto > 0 && !g_escritura_fallida) {
    const ssize_t n = ::read(origen, bloque, sizeof bloque);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t m = static_cast<std::size_t>(n < resto ? n : resto);
    EscribeTodo(destino, bloque, m);
    resto -= static_cast<long long>(m);
  }
  g_escritura_fallida = fallida_antes;
  ::close(destino);
  struct stat en_nombre {};
  if (::lstat(trazas->proceso, &en_nombre) == 0 && en_nombre.st_dev == leido.st_dev &&
      en_nombre.st_ino == leido.st_ino) {
    ::unlink(trazas->proceso);
  }
  ::close(origen);
}

// A batch run stopped by a signal: its line says so and what the device had
// got, the trace says so, the traces are joined, and the signal ends the
// process as it would have. Handed to the main thread first: the command's
// work stops there, and no change goes out after the line said none did.
void ManejadorParada(int senal, siginfo_t* /*info*/, void* /*contexto*/) {
  const int error_antes = errno;
  const long principal = g_hilo_principal.load();
  if (principal != 0 && ::syscall(SYS_gettid) != principal) {
    ::syscall(SYS_tgkill, static_cast<long>(::getpid()), principal, static_cast<long>(senal));
    errno = error_antes;
    return;
  }
  // A crash being reported ends the process itself.
  if (!g_primera.exchange(false)) {
    errno = error_antes;
    return;
  }
  int estado = g_equipo_lote.load();
  if (estado < 0 || estado > 3) estado = 0;
  const char* nombre = NombreSenal(senal);
  const LineaFallo* l = g_linea.load();
  const GuardadoParada* guardado = g_guardado.load();
  const bool con_guardado = estado == static_cast<int>(EquipoLote::kCambiando) && guardado != nullptr;
  const DatosFijos* datos = g_actuales.load();
  // The trace says it in the program's own words, in the file now written.
  if (datos != nullptr && datos->traza[0] != '\0' && ObtenTraceMaker()->Activa()) {
    const int fd = platform::OpenRegularForWritingSignalSafe(datos->traza, O_APPEND, 0666);
    if (fd >= 0) {
      static char linea_traza[kTamPath + 3 * kTamTextoLinea];
      Texto t(linea_traza, sizeof linea_traza);
      t << "\r\n";
      TextoLineaParada(t, kParada[estado], nombre, "", "\r\n");
      Escribe(fd, t);
      ::close(fd);
    }
  }
  if (l != nullptr) {
    static char linea[2 * kTamPath + 3 * kTamTextoLinea];
    static char linea_utf8[2 * kTamPath + 3 * kTamTextoLinea];
    Texto t(linea, sizeof linea);
    TextoLineaParada(t, l->parada[estado], nombre, con_guardado ? guardado->forma : "", l->cp1252 ? "\r\n" : "\n");
    Texto e(linea_utf8, sizeof linea_utf8);
    TextoLineaParada(e, l->parada_utf8[estado], nombre, con_guardado ? guardado->utf8 : "", "\n");
    EscribeLineaLote(l, t, e, true);
  }
  UneTrazasParada(g_trazas.load());
  TerminaConSenal(senal);
}

}  // namespace

void NotaEquipoLote(EquipoLote estado, const std::string& guardado) {
  if (estado == EquipoLote::kCambiando && !guardado.empty()) {
    GuardadoParada* actual = g_guardado.load();
    GuardadoParada* libre = actual == &g_guardados[0] ? &g_guardados[1] : &g_guardados[0];
    std::string texto = Formato(TraduceFormato(kParadaGuardado), guardado.c_str());
    platform::TruncateUtf8Bytes(texto, sizeof libre->utf8 - 1);
    std::memcpy(libre->utf8, texto.c_str(), texto.size() + 1);
    texto = platform::Utf8ToCp1252(texto);
    if (texto.size() >= sizeof libre->forma) texto.clear();
    std::memcpy(libre->forma, texto.c_str(), texto.size() + 1);
    g_guardado.store(libre);
  }
  // Only ever grows.
  int antes = g_equipo_lote.load();
  while (antes < static_cast<int>(estado) && !g_equipo_lote.compare_exchange_weak(antes, static_cast<int>(estado))) {
  }
}

void FijaTrazasParadaLote(const std::string& proceso, const std::string& principal) {
  TrazasParada* actual = g_trazas.load();
  TrazasParada* libre = actual == &g_trazas_parada[0] ? &g_trazas_parada[1] : &g_trazas_parada[0];
  Copia(libre->proceso, proceso);
  Copia(libre->principal, principal);
  g_trazas.store(libre);
}

std::string TextoParadaLote(int senal, EquipoLote estado) {
  int i = static_cast<int>(estado);
  if (i < 0 || i > 3) i = 0;
  return Formato(TraduceFormato(kParada[i]), NombreSenal(senal));
}

void NombreBaseFallo(char* destino, std::size_t tam, const char* carpeta, long long segundos_locales,
                     int version, int repeticion) {
  if (destino == nullptr || tam == 0) return;
  // Civil date from a day count (proleptic Gregorian calendar).
  long long dias = segundos_locales / 86400;
  long long segundos = segundos_locales % 86400;
  if (segundos < 0) {
    segundos += 86400;
    --dias;
  }
  long long z = dias + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long dia = doy - (153 * mp + 2) / 5 + 1;
  long long mes = mp < 10 ? mp + 3 : mp - 9;
  long long anio = yoe + era * 400 + (mes <= 2 ? 1 : 0);
  long long yy = anio % 100;
  if (yy < 0) yy += 100;

  Texto t(destino, tam);
  t << carpeta << "CRASHMELTRIX_";
  t.Decimal(static_cast<unsigned long long>(yy), 2);
  t.Decimal(static_cast<unsigned long long>(mes), 2);
  t.Decimal(static_cast<unsigned long long>(dia), 2) << "_";
  t.Decimal(static_cast<unsigned long long>(segundos / 3600), 2);
  t.Decimal(static_cast<unsigned long long>(segundos / 60 % 60), 2);
  t.Decimal(static_cast<unsigned long long>(segundos % 60), 2) << "_";
  t.Entero(version);
  if (repeticion > 1) {
    t << "_";
    t.Entero(repeticion);
  }
}

bool TrataFallo(int senal, const siginfo_t* info, const void* contexto) {
  if (!g_primera.exchange(false)) return false;
  const DatosFijos* datos = g_actuales.load();
  if (datos == nullptr) {
    // Nothing is prepared yet: a batch run still tells its caller.
    EscribeLineaFallo(g_linea.load(), nullptr, nullptr, nullptr);
    return true;
  }

  struct timespec ahora {};
  ::clock_gettime(CLOCK_REALTIME, &ahora);
  const long long segundos = static_cast<long long>(ahora.tv_sec) + datos->desfase_local;
  // Room for the folder and the name: a base name is never cut.
  char base[kTamPath + 64];
  bool anunciado = false;
  const char* carpeta = nullptr;
  if (datos->carpeta[0] != '\0') {
    if (EscribeInforme(*datos, datos->carpeta, segundos, senal, info, contexto, base, sizeof base, &anunciado)) {
      carpeta = datos->carpeta;
    }
  }
  // A crash folder the system does not take still leaves the report: in
  // the user's own folder of the system's temporary folder.
  if (carpeta == nullptr && datos->alternativa[0] != '\0' &&
      EscribeInforme(*datos, datos->alternativa, segundos, senal, info, contexto, base, sizeof base, &anunciado)) {
    carpeta = datos->alternativa;
  }
  const LineaFallo* l = g_linea.load();
  if (carpeta == nullptr) {
    EscribeLineaFallo(l, nullptr, nullptr, nullptr);
    return true;  // no report at all
  }
  const char* carpeta_linea = carpeta;
  if (l != nullptr && l->cp1252) {
    carpeta_linea = carpeta == datos->carpeta ? datos->carpeta_cp1252 : datos->alternativa_cp1252;
  }
  EscribeLineaFallo(l, carpeta_linea, carpeta, base + std::strlen(carpeta));

  EjecutaInforme(*datos, base);
  return true;
}

void PreparaCapturaFallo(const DatosCapturaFallo& datos) {
  DatosFijos* actuales = g_actuales.load();
  DatosFijos* libres = actuales == &g_datos[0] ? &g_datos[1] : &g_datos[0];
  Copia(libres->carpeta, datos.carpeta);
  Copia(libres->alternativa, datos.carpeta_alternativa);
  Copia(libres->carpeta_cp1252, platform::Utf8ToCp1252(datos.carpeta));
  Copia(libres->alternativa_cp1252, platform::Utf8ToCp1252(datos.carpeta_alternativa));
  Copia(libres->traza, datos.traza);
  Copia(libres->programa, datos.programa_informe);
  Copia(libres->ejecutable, datos.ejecutable);
  libres->version = datos.version;
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  libres->desfase_local = local.tm_gmtoff;
  // The handler finds the trace object made: it must not create it.
  if (!datos.traza.empty()) ObtenTraceMaker();
  g_actuales.store(libres);
}

void PreparaCapturaFalloPrograma() {
  DatosCapturaFallo datos;
  if (TarsyCfg* cfg = ObtenTarsyCfg(); cfg != nullptr) datos.carpeta = cfg->GetPathCrash();
  // A batch run has nobody to answer a dialog: its report stays in the folder.
  const char* modo = ModoAppPrograma();
  const bool lote = g_lote.load() || (modo != nullptr && *modo != '\0');
  // A batch run's line not yet in its result speaks the language of the moment.
  if (const LineaFallo* l = g_linea.load(); g_lote.load() && (l == nullptr || l->fd == STDERR_FILENO)) {
    FijaResultadoFallo(STDERR_FILENO, false);
  }
  if (!datos.carpeta.empty() && datos.carpeta.back() != '/') datos.carpeta += '/';
  datos.carpeta_alternativa = CarpetaFalloSistema();
  datos.version = VersionPrograma();
  datos.traza = ObtenTraceMaker()->Fichero();
  char exe[kTamPath] = {};
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    datos.ejecutable.assign(exe, static_cast<std::size_t>(n));
    std::size_t barra = datos.ejecutable.rfind('/');
    if (!lote) datos.programa_informe = datos.ejecutable.substr(0, barra + 1) + kProgramaInformeFallo;
  }
  PreparaCapturaFallo(datos);
}

std::string CarpetaFalloSistema() {
  const char* tmp = std::getenv("TMPDIR");
  std::string carpeta = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  while (carpeta.size() > 1 && carpeta.back() == '/') carpeta.pop_back();
  if (carpeta == "/") carpeta.clear();
  return carpeta + "/setara-" + std::to_string(static_cast<unsigned long>(::getuid())) + "/crash/";
}

void FijaResultadoFallo(int fd, bool cp1252) {
  // A batch run without a result, or whose result is let go, tells its
  // crash on standard error.
  if (fd < 0 && g_lote.load()) {
    fd = STDERR_FILENO;
    cp1252 = false;
  }
  LineaFallo* actual = g_linea.load();
  LineaFallo* libre = actual == &g_lineas[0] ? &g_lineas[1] : &g_lineas[0];
  libre->fd = fd;
  libre->cp1252 = cp1252;
  libre->carpeta = -1;
  if (fd < 0) {
    g_linea.store(libre);
    return;
  }
  // The translated text around a mark where the path goes.
  const std::string con_informe = Formato(TraduceFormato(kFalloConInforme), "\x01");
  const std::size_t marca = con_informe.find('\x01');
  const std::string partes[] = {con_informe.substr(0, marca), con_informe.substr(marca + 1),
                                Traduce(kFalloSinInforme)};
  char* destinos[] = {libre->antes, libre->despues, libre->sin_informe};
  char* destinos_utf8[] = {libre->antes_utf8, libre->despues_utf8, libre->sin_informe_utf8};
  for (std::size_t i = 0; i < 3; ++i) {
    std::string texto = partes[i];
    platform::TruncateUtf8Bytes(texto, kTamTextoLinea - 1);
    std::memcpy(destinos_utf8[i], texto.c_str(), texto.size() + 1);
    if (cp1252) texto = platform::Utf8ToCp1252(texto);
    std::memcpy(destinos[i], texto.c_str(), texto.size() + 1);
  }
  for (int i = 0; i < 4; ++i) {
    // A translation that lost its "%s" falls back to the source.
    std::string texto = TraduceFormato(kParada[i]);
    if (texto.find("%s") == std::string::npos) texto = kParada[i];
    platform::TruncateUtf8Bytes(texto, kTamTextoLinea - 1);
    std::memcpy(libre->parada_utf8[i], texto.c_str(), texto.size() + 1);
    if (cp1252) texto = platform::Utf8ToCp1252(texto);
    PonTexto(libre->parada[i], texto.c_str(), texto.size());
  }
  g_linea.store(libre);
}

void FijaRetiradaFallo(int carpeta, const std::string& nombre) {
  LineaFallo* actual = g_linea.load();
  LineaFallo* libre = actual == &g_lineas[0] ? &g_lineas[1] : &g_lineas[0];
  if (actual != nullptr) *libre = *actual;
  libre->carpeta = -1;
  struct stat datos {};
  if (carpeta >= 0 && libre->fd >= 0 && nombre.size() < sizeof libre->nombre && ::fstat(libre->fd, &datos) == 0 &&
      S_ISREG(datos.st_mode)) {
    libre->carpeta = carpeta;
    std::memcpy(libre->nombre, nombre.c_str(), nombre.size() + 1);
    libre->dispositivo = datos.st_dev;
    libre->inodo = datos.st_ino;
  }
  g_linea.store(libre);
}

void InstalaFiltroExcepciones(bool lote, bool al_cargar) {
  // Decided before a handler can run: a crash from here on has its line.
  if (lote && !g_lote.exchange(true) && g_linea.load() == nullptr) {
    LineaErrorSinTraducir(&g_lineas[0]);
    g_linea.store(&g_lineas[0]);
  }
  // The first backtrace loads its unwinder, which allocates: done here, not
  // in the handler. Not while the program is still being loaded: a library
  // loaded before the C library has started leaves the process without its
  // environment. Until the main routine's call a crash has nothing to trace.
  if (!al_cargar) {
    void* marco[1];
    ::backtrace(marco, 1);
  }
  // A stack overflow must still find a stack to run the handler on.
  stack_t pila {};
  pila.ss_sp = g_pila_alternativa;
  pila.ss_size = sizeof g_pila_alternativa;
  ::sigaltstack(&pila, nullptr);
  struct sigaction accion {};
  accion.sa_sigaction = Manejador;
  accion.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&accion.sa_mask);
  for (int s : kSenales) sigaddset(&accion.sa_mask, s);
  for (int s : kSenales) ::sigaction(s, &accion, nullptr);
  if (!g_lote.load()) return;
  // A batch run stopped by Ctrl-C or a termination says so and what its
  // device got; the crash signals wait meanwhile.
  g_hilo_principal.store(static_cast<long>(::syscall(SYS_gettid)));
  struct sigaction parada {};
  parada.sa_sigaction = ManejadorParada;
  parada.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&parada.sa_mask);
  for (int s : kSenales) sigaddset(&parada.sa_mask, s);
  for (int s : kSenalesParada) sigaddset(&parada.sa_mask, s);
  for (int s : kSenalesParada) {
    // A signal the caller ignores (nohup) stays ignored.
    struct sigaction antes {};
    if (::sigaction(s, nullptr, &antes) == 0 && (antes.sa_flags & SA_SIGINFO) == 0 && antes.sa_handler == SIG_IGN) {
      continue;
    }
    ::sigaction(s, &parada, nullptr);
  }
}

std::string TitularFallo(const std::string& traducido, const std::string& fuente, const std::string& argumento) {
  std::string resultado;
  int cadenas = 0;
  for (std::size_t i = 0; i < traducido.size(); ++i) {
    if (traducido[i] != '%') {
      resultado += traducido[i];
      continue;
    }
    char siguiente = i + 1 < traducido.size() ? traducido[i + 1] : '\0';
    if (siguiente == '%') {
      resultado += '%';
    } else if (siguiente == 's' && cadenas == 0) {
      resultado += argumento;
      ++cadenas;
    } else {
      return fuente;
    }
    ++i;
  }
  return resultado;
}

void ManejadorFalloMemoria() {
  // The size asked for and the allocation bookkeeping are not known to a
  // new-handler here: they show as 0.
  static char texto[512];
  std::snprintf(texto, sizeof texto,
                "\n\nManejador FalloMemoria!!:\n\tsize = %u, size_glo=%u\n\tFile=%s\n\tLine=%ld\n"
                "\t\tMax alloc=%ld\n\t\tCur alloc=%ld\n\n\n",
                0u, 0u, "", 0L, 0L, 0L);
  MensajeBox("%s", texto);
  // Returning would make new try again for ever.
  throw std::bad_alloc();
}
