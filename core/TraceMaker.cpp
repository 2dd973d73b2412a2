/*
 * Writes the program's trace to a file, a window or both, replacing the password after a -pws
 * switch with asterisks. The tracing functions fetch one shared CTraceMaker, stop early while
 * tracing is off, build their text and hand it to Escribe, which masks it once and gives the same
 * masked text to window and file. Frame dumps pass through VolcadoHex first, which can reduce a
 * frame to a single asterisk. A recursive mutex guards the file name, descriptor, window pointer
 * and pending-password state, because some methods call Escribe while already holding it.
 */
#include "core/TraceMaker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/LineaComandos.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "platform/own_files.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"

namespace {

// Guards g_fabrica alone and is not recursive, so the factory must not be called while it is held.
std::mutex g_mutex_fabrica;
FabricaVentanaTraza g_fabrica;
std::atomic<DetectorTramaClave> g_detector_clave{nullptr};
// One count for the whole process, shared by its threads.
std::atomic<int> g_nivel_ambito{0};

std::atomic<CTraceMaker*> g_instancia{nullptr};

bool EscribeTodo(int fd, std::string_view texto) {
  const char* p = texto.data();
  std::size_t resta = texto.size();
  while (resta > 0) {
    // write may take just part of the text, so the loop moves on by what was taken and repeats; an
    // interrupted call is tried again.
    ssize_t n = ::write(fd, p, resta);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    resta -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string MarcaComms() {
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  char buffer[64];
  std::strftime(buffer, sizeof buffer, "\r\n\tCOMMS: %d/%m/%y %H:%M:%S  ", &local);
  return buffer;
}

std::string VolcadoHex(bool solo_marca, const uint8_t* datos, int longitud) {
  if (solo_marca) return "*";
  DetectorTramaClave detector = g_detector_clave.load();
  // The detector gets the frame only when there is data to look at. A frame it recognises is
  // traced as "*", so its bytes do not reach the log.
  if (detector != nullptr && datos != nullptr && longitud > 0 && detector(datos, longitud)) return "*";
  return BytesAHex(datos, longitud, true, ' ');
}

bool EsBlancoOSalto(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "-pws" in any case, as a switch of its own: not the tail of a word ("x-pws")
// and not the head of a longer one ("-PWSX").
bool EmpiezaPws(std::string_view texto, std::size_t i) {
  static const char kClave[] = "-pws";
  // Checked first, as the comparison below reads four characters from i.
  if (i + 4 > texto.size()) return false;
  // Other characters before the dash are accepted, so "--pws" matches at its second dash.
  if (i > 0 && (std::isalnum(static_cast<unsigned char>(texto[i - 1])) != 0 || texto[i - 1] == '_')) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    if (std::tolower(static_cast<unsigned char>(texto[i + k])) != kClave[k]) return false;
  }
  if (i + 4 == texto.size()) return true;
  const char siguiente = texto[i + 4];
  return EsBlancoOSalto(siguiente) || siguiente == '=' || siguiente == ':' || siguiente == ',' || siguiente == '"' ||
         siguiente == '\'';
}

bool EsSaltoLinea(char c) {
  return c == '\r' || c == '\n';
}

// Copies the value that starts at i as "****"; nothing when there is none.
// A quoted value ends at its closing quote. An unquoted one may hold blanks
// (its quotes may have been lost when the arguments were joined), so it runs
// to the line end or to the next switch, a blank followed by '-'. Returns the
// position after it.
std::size_t OcultaValor(std::string_view texto, std::size_t i, std::string& resultado) {
  // The caller has already skipped blanks and separators, so a value starts here even if it begins
  // with '-': in "-pws -x" the "-x" is masked.
  const std::size_t inicio = i;
  if (i < texto.size() && (texto[i] == '"' || texto[i] == '\'')) {
    // A missing closing quote ends the value at the line end, so the lines after it stay readable.
    const char comilla = texto[i++];
    while (i < texto.size() && texto[i] != comilla && !EsSaltoLinea(texto[i])) ++i;
    if (i < texto.size() && texto[i] == comilla) ++i;
  } else {
    while (i < texto.size() && !EsSaltoLinea(texto[i])) {
      if (texto[i] == ' ' || texto[i] == '\t') {
        std::size_t j = i;
        while (j < texto.size() && (texto[j] == ' ' || texto[j] == '\t')) ++j;
        // Blanks followed by a switch, a line end or the end of the text are not part of the value
        // and are left for the caller to copy. For "my key -v" the first blank is crossed, the
        // second stops the loop, and the result is "**** -v".
        if (j == texto.size() || texto[j] == '-' || EsSaltoLinea(texto[j])) break;
        i = j;
        continue;
      }
      ++i;
    }
  }
  // A fixed mask, so the length of the value does not show either.
  if (i > inicio) resultado += "****";
  return i;
}

}  // namespace

void FijaFabricaVentanaTraza(FabricaVentanaTraza fabrica) {
  std::lock_guard<std::mutex> lock(g_mutex_fabrica);
  g_fabrica = std::move(fabrica);
}

// Copies the text and swaps each value after -pws for the mask: "-pws=abc -v" becomes "-pws=****
// -v". The switch may end one text and its value open the next, so *pendiente carries that state
// between calls; with a null pointer each text is judged alone.
std::string EnmascaraClaves(std::string_view texto, bool* pendiente) {
  std::string resultado;
  resultado.reserve(texto.size());
  std::size_t i = 0;
  bool espera_valor = pendiente != nullptr && *pendiente;
  for (;;) {
    if (espera_valor) {
      // Line ends are skipped too, so a value on the line after the switch is still masked. The
      // separators themselves are kept in the output.
      while (i < texto.size() &&
             (EsBlancoOSalto(texto[i]) || texto[i] == '=' || texto[i] == ':' || texto[i] == ',')) {
        resultado += texto[i++];
      }
      if (i == texto.size()) break;  // the value comes in the next text
      i = OcultaValor(texto, i, resultado);
      espera_valor = false;
      continue;
    }
    if (i == texto.size()) break;
    if (EmpiezaPws(texto, i)) {
      resultado.append(texto.substr(i, 4));
      i += 4;
      // The quote that closes a quoted switch ("-pws" "x") is no value.
      if (i < texto.size() && (texto[i] == '"' || texto[i] == '\'') && i > 4 && texto[i - 5] == texto[i]) {
        resultado += texto[i++];
      }
      espera_valor = true;
      continue;
    }
    resultado += texto[i++];
  }
  // True when the text ended after a switch and before its value; the next call then starts by
  // masking.
  if (pendiente != nullptr) *pendiente = espera_valor;
  return resultado;
}

// On a match *valor is the index where the value starts: 5 for "-pws=a b". When it equals the
// argument's size, the value is the next argument. Without a match *valor is left alone.
bool ArgumentoPws(std::string_view argumento, std::size_t* valor) {
  // The switch opens the argument, maybe behind a quote: whatever follows
  // its separator is the value, blanks and all.
  std::size_t i = 0;
  if (i < argumento.size() && (argumento[i] == '"' || argumento[i] == '\'')) ++i;
  if (!EmpiezaPws(argumento, i)) return false;
  std::size_t fin = i + 4;
  // Steps over the closing quote only if it matches the one that opened the argument.
  if (fin < argumento.size() && argumento[fin] == argumento[0] && i == 1) ++fin;  // "-pws"
  while (fin < argumento.size() &&
         (EsBlancoOSalto(argumento[fin]) || argumento[fin] == '=' || argumento[fin] == ':')) {
    ++fin;
  }
  *valor = fin;
  return true;
}

// Works on one argument whose limits are known, so the whole rest of it can be masked without
// guessing where the value ends.
std::string EnmascaraArgumento(std::string_view argumento, bool* pendiente) {
  // Tested before anything else: the argument after a lone switch is the value whatever it looks
  // like, even another "-pws".
  if (pendiente != nullptr && *pendiente) {
    *pendiente = false;
    return "****";
  }
  if (std::size_t fin = 0; ArgumentoPws(argumento, &fin)) {
    std::string resultado(argumento.substr(0, fin));
    if (fin < argumento.size()) {
      resultado += "****";
    } else if (pendiente != nullptr) {
      *pendiente = true;  // the next argument is the value
    }
    return resultado;
  }
  // Handles a switch further inside the argument, and may itself leave *pendiente set for the next
  // one.
  return EnmascaraClaves(argumento, pendiente);
}

std::vector<std::string> EnmascaraArgumentos(const std::vector<std::string>& argumentos) {
  std::vector<std::string> resultado;
  resultado.reserve(argumentos.size());
  bool pendiente = false;
  // One flag runs through the whole list, so the order matters. There is one result per argument,
  // and indices stay the same.
  for (const std::string& a : argumentos) resultado.push_back(EnmascaraArgumento(a, &pendiente));
  return resultado;
}

std::string LineaArgumentosTrazable(const std::vector<std::string>& argumentos) {
  // Masking comes before joining, while the argument limits still show where a value ends.
  // {"prog", "-pws", "a b", "c d"} gives -pws **** "c d".
  const std::vector<std::string> seguros = EnmascaraArgumentos(argumentos);
  std::string linea;
  // Argument 0, the program, is left out of the line.
  for (std::size_t i = 1; i < seguros.size(); ++i) {
    if (i > 1) linea += ' ';
    const std::string& a = seguros[i];
    // Quoted as the user typed it, so that the line reads back as the same
    // arguments.
    const bool comillas = a.empty() || a.find_first_of(" \t") != std::string::npos;
    if (comillas) linea += '"';
    linea += a;
    if (comillas) linea += '"';
  }
  return linea;
}

void FijaDetectorTramaClave(DetectorTramaClave detector) {
  // Storing null switches the detection off; VolcadoHex then hides just the frames its caller
  // marks.
  g_detector_clave.store(detector);
}

CTraceMaker::CTraceMaker() = default;
CTraceMaker::~CTraceMaker() {
  CierraFichero();
}

std::string CTraceMaker::Fichero() const {
  // The name is copied out under the lock, so the caller's string does not change when another
  // thread sets a new file.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return fichero_;
}

uint32_t CTraceMaker::TamMaximo() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return tam_maximo_;
}

int CTraceMaker::ModoVentana() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return modo_ventana_;
}

bool CTraceMaker::SoloVentanaPropia() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return solo_ventana_propia_;
}

// Takes no lock itself; the methods that call it hold mutex_. Resetting fd_ to -1 makes a second
// call harmless and tells EscribeFichero to open the file again.
void CTraceMaker::CierraFichero() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void CTraceMaker::FijaFichero(const std::string& nombre) {
  // Must compare before the name is overwritten. An unchanged name keeps the open descriptor; a
  // new one must drop it, or lines would go on to the old file.
  if (nombre != fichero_) CierraFichero();
  fichero_ = nombre;
  // The trace is the program's own from its first line: reached through no
  // link of another user's, and no output the user names. A bare name is
  // the file of the folder it is named in.
  platform::KeepOwnFile(nombre);
}

void CTraceMaker::EscribeFichero(std::string_view texto) {
  // Caller holds mutex_. The file is judged through the door once and then
  // held: a line costs a look at the handle and one write. A file no name
  // holds any more (removed, or replaced by another) is let go and the name
  // judged again. A file over the cap is emptied through the handle and the
  // line starts it anew; if that fails the line is dropped rather than
  // retried.
  if (fichero_.empty()) return;
  // The second pass is for a held descriptor whose file has gone: the first pass closes it and the
  // second opens the name anew. If that fails as well, the line is dropped.
  for (int intento = 0; intento < 2; ++intento) {
    if (fd_ < 0) {
      // A trace made anew follows the umask, as the program's other files.
      fd_ = platform::OpenRegularForWriting(fichero_, O_RDWR | O_APPEND, nullptr);
      if (fd_ < 0) return;
    }
    struct stat info {};
    // A link count of 0 means that the file was deleted while open, and writes to it would be
    // lost.
    if (::fstat(fd_, &info) != 0 || info.st_nlink == 0) {
      CierraFichero();
      continue;
    }
    // The size is tested before the write, so the file can pass the cap by the last text written.
    // O_APPEND makes the next write start at the new end, offset 0, after the truncation.
    if (static_cast<unsigned long long>(info.st_size) > tam_maximo_ && ::ftruncate(fd_, 0) != 0) return;
    EscribeTodo(fd_, texto);
    return;
  }
}

// Does not test whether tracing is on; that is up to the callers. Masking and writing share one
// lock because clave_pendiente_ depends on the texts being masked in the order they are written.
void CTraceMaker::Escribe(std::string_view texto) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::string seguro = EnmascaraClaves(texto, &clave_pendiente_);
  if (ventana_ != nullptr) ventana_->Escribe(seguro);
  EscribeFichero(seguro);
}

void CTraceMaker::Printf(const char* formato, ...) {
  // Tested first, so a disabled trace costs no formatting.
  if (!Activa()) return;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  texto += "\r\n";
  Escribe(texto);
}

void CTraceMaker::PrintfSinSalto(const char* formato, ...) {
  if (!Activa()) return;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  Escribe(texto);
}

void CTraceMaker::VuelcaFichero(const char* path) {
  if (!Activa() || path == nullptr) return;
  std::FILE* fp = platform::OpenRegularFileForReading(path, "r");
  if (fp == nullptr) {
    ErrorVerbose(errno, __FILE__, __LINE__, false);
    return;
  }
  // fgets returns at most 1023 characters, so a longer line reaches Escribe in pieces. The lock is
  // taken for each piece, and other threads' lines may fall between them.
  char linea[1024];
  while (std::fgets(linea, sizeof linea, fp) != nullptr) Escribe(linea);
  // fgets returns null both at the end and on a read error; ferror tells them apart.
  if (std::ferror(fp)) ErrorVerbose(errno, __FILE__, __LINE__, false);
  std::fclose(fp);
}

// Mode 1 asks for a window and leaves the file name as it was, mode 2 asks for window and file,
// and other values for the file alone. An empty or null name keeps the current file.
void CTraceMaker::Configura(const char* nombre, int nivel_tam, int modo_ventana, bool solo_ventana_propia) {
  bool crear = false;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    solo_ventana_propia_ = solo_ventana_propia;
    // The cap is in MiB, held between 1 and 10: level 0 gives 1 MiB, 5 gives 5 MiB and 12 gives 10
    // MiB.
    if (nivel_tam <= 1) tam_maximo_ = 0x100000;
    else if (nivel_tam <= 9) tam_maximo_ = static_cast<uint32_t>(nivel_tam) * 0x100000;
    else tam_maximo_ = 0xA00000;
    const bool hay_nombre = nombre != nullptr && *nombre != '\0';
    if (modo_ventana == 1) {
      modo_ventana_ = 1;
      crear = true;
    } else if (modo_ventana == 2) {
      modo_ventana_ = 2;
      if (hay_nombre) FijaFichero(nombre);
      crear = true;
    } else {
      modo_ventana_ = 0;
      if (hay_nombre) FijaFichero(nombre);
    }
  }
  // Called after the lock is released, so the factory runs without mutex_ and other threads can go
  // on tracing meanwhile.
  if (crear) CreaVentana();
}

bool CTraceMaker::CreaVentana() {
  FabricaVentanaTraza fabrica;
  {
    std::lock_guard<std::mutex> lock(g_mutex_fabrica);
    // The copy lets the factory run outside its lock, so it may itself call
    // FijaFabricaVentanaTraza without a deadlock.
    fabrica = g_fabrica;
  }
  VentanaTraza* ventana = fabrica ? fabrica(SoloVentanaPropia()) : nullptr;
  // On failure the window pointer is left as it was, and the trace still goes to the file.
  if (ventana == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "m_htracer != false");
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ventana_ = ventana;
  return true;
}

void CTraceMaker::RestauraVentana() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (ventana_ != nullptr) ventana_->Restaura();
}

void CTraceMaker::Vacia() {
  // Every line goes straight to the file: there is nothing held in memory.
}

// Returns whether tracing was on before the call, so a caller can restore it. The file is set even
// when switching off, and a null or one-character name falls back to the default.
bool CTraceMaker::ActivaTraza(bool activa, const char* nombre) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const bool anterior = Activa();
  FijaFichero((nombre != nullptr && std::strlen(nombre) >= 2) ? nombre : "_TraceLog.txt");
  std::string marca_fichero = MarcaComms() + "Trace file=" + fichero_ + "\r\n";
  const char* estado = activa ? "tracer_enable switch to TRUE" : "tracer_enable switch to FALSE";
  // If tracing was on, both marks go to the newly set file, and the one for switching off is
  // written before the file is closed, since Escribe would open it again.
  if (anterior) {
    Escribe(marca_fichero);
    Escribe(MarcaComms() + estado + "\r\n");
    activa_.store(activa);
    // Nothing more is written while off: the file is not held.
    if (!activa) CierraFichero();
  } else {
    activa_.store(activa);
    // From off to on only the state mark is written; from off to off nothing is.
    if (activa) Escribe(MarcaComms() + estado + "\r\n");
  }
  return anterior;
}

void CTraceMaker::BorraFichero() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!fichero_.empty()) ::unlink(fichero_.c_str());
  // The name is judged again: it may have been a link to the file held.
  CierraFichero();
  // Opens the name again and starts the new file with this line, whether tracing is on or off.
  Escribe(fichero_ + " user reset\r\n");
}

// num_bytes and codigo_excepcion serve the message alone and do not limit the copy. The message is
// written first, so a trace that is on carries it into the copy, and it is written even when nuevo
// is null.
bool CTraceMaker::CopiaFichero(const char* nuevo, unsigned long num_bytes, unsigned long codigo_excepcion) {
  if (Activa()) {
    Escribe(MarcaComms() +
            Formato("DUMPING %d byes for sending in CRASHDUMP_aammdd_hhmmss_vvv!, ExceptionCode=%lx",
                    static_cast<int>(num_bytes), codigo_excepcion) +
            "\r\n");
  }
  if (nuevo == nullptr) return false;
  // Held during the copy, so no line is written to the trace halfway through it.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return platform::CopyToRegularFile(fichero_, nuevo);
}

CTraceMaker* ObtenTraceMaker() {
  CTraceMaker* actual = g_instancia.load(std::memory_order_acquire);
  if (actual != nullptr) return actual;
  auto* nuevo = new CTraceMaker();
  // Two threads may both get here with a new object. One exchange succeeds; the other fails and
  // loads the winner's pointer into actual, so that thread deletes its own object and returns the
  // shared one.
  if (g_instancia.compare_exchange_strong(actual, nuevo)) return nuevo;
  delete nuevo;
  return actual;
}

void DestruyeTraceMaker() {
  // Pointers obtained earlier are invalid after this, so no thread may still be tracing. A later
  // trace call builds a fresh object with default settings.
  delete g_instancia.exchange(nullptr);
}

void TrazaPrintf(const char* formato, ...) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  traza->Escribe(texto + "\r\n");
}

void TrazaPrintfSinSalto(const char* formato, ...) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  traza->Escribe(texto);
}

void TrazaPrintfHora(const char* formato, ...) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  auto ahora = std::chrono::system_clock::now().time_since_epoch();
  long long segundos = std::chrono::duration_cast<std::chrono::seconds>(ahora).count();
  // The part below one second: 1700000000123 ms since the epoch is traced as s=1700000000, ms=123.
  // Both figures come from one clock reading, so they agree.
  unsigned ms = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(ahora).count() % 1000);
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  // The caller's text is appended rather than formatted again, so a '%' in it stays as it is.
  traza->Escribe(Formato("s=%lld, ms=%u @@@", segundos, ms) + texto + "\r\n");
}

void TrazaTexto(const char* texto) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  traza->Escribe(std::string(texto != nullptr ? texto : "") + "\r\n");
}

void TrazaAsterisco() {
  TrazaTexto("*");
}

void TrazaFinLinea() {
  CTraceMaker* traza = ObtenTraceMaker();
  if (traza->Activa()) traza->Escribe("\r\n");
}

void TrazaComms(const char* texto) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  traza->Escribe(MarcaComms() + (texto != nullptr ? texto : "") + "\r\n");
}

void TrazaFallo(const char* texto, const char* fichero, int linea) {
  TrazaPrintf("Falla %s, f=%s, l=%d", texto != nullptr ? texto : "", fichero != nullptr ? fichero : "", linea);
}

void TrazaTX(bool solo_marca, const uint8_t* datos, int longitud) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  traza->Escribe("TX=" + VolcadoHex(solo_marca, datos, longitud) + "\r\n");
}

void TrazaRX(const uint8_t* datos, int longitud) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  // Leaves the line open, unlike TrazaTX, so more text can follow; TrazaFinLinea can close it.
  traza->Escribe("RX=" + VolcadoHex(false, datos, longitud));
}

void TrazaHex(bool solo_marca, const uint8_t* datos, int longitud, const char* texto) {
  CTraceMaker* traza = ObtenTraceMaker();
  if (!traza->Activa()) return;
  traza->Escribe(std::string(texto != nullptr ? texto : "") + VolcadoHex(solo_marca, datos, longitud) + "\r\n");
}

void TrazaFichero(const char* path) {
  ObtenTraceMaker()->VuelcaFichero(path);
}

void VaciaTraza() {
  ObtenTraceMaker()->Vacia();
}

bool ActivaTraza(bool activa, const char* nombre) {
  return ObtenTraceMaker()->ActivaTraza(activa, nombre);
}

bool TrazaActiva() {
  return ObtenTraceMaker()->Activa();
}

void BorraFicheroTraza() {
  ObtenTraceMaker()->BorraFichero();
}

bool CopiaTrazaCrash(const char* nuevo, unsigned long num_bytes, unsigned long codigo_excepcion) {
  return ObtenTraceMaker()->CopiaFichero(nuevo, num_bytes, codigo_excepcion);
}

void MuestraVentanaTraza() {
  ObtenTraceMaker()->RestauraVentana();
}

// Codes 0 to 5 return constant strings. Others are written to a buffer of the calling thread,
// valid until that thread asks for another such code: -1 gives "FR(C_H)<<FFFFFFFF>>", and smaller
// numbers are padded with blanks to 8 places.
const char* NombreCodigoHook(int codigo) {
  static const char* const kNombres[] = {"HC_ACTION",  "HC_GETNEXT",      "HC_SKIP",
                                         "HC_NOREM",   "HC_SYSMODALON",   "HC_SYSMODALOFF"};
  if (codigo >= 0 && codigo <= 5) return kNombres[codigo];
  thread_local char buffer[32];
  std::snprintf(buffer, sizeof buffer, "FR(C_H)<<%8X>>", static_cast<unsigned>(codigo));
  return buffer;
}

void TrazaEntra(TRAZA_AMBITO* ambito, const char* funcion) {
  if (ambito != nullptr) {
    // snprintf cuts a long name to the field and still ends it with a zero.
    std::snprintf(ambito->funcion, sizeof ambito->funcion, "%s", funcion != nullptr ? funcion : "");
  }
  // The incremented value is taken in the same atomic step, so the check sees this call's own
  // level and not another thread's.
  int nivel = ++g_nivel_ambito;
  ASERCION_TEXTO(nivel >= 0, "nivel>=0");
}

// Must be paired with TrazaEntra: one exit too many takes the count from 0 to -1 and the condition
// below fails.
void TrazaSale(TRAZA_AMBITO* /*ambito*/) {
  int nivel = --g_nivel_ambito;
  ASERCION_TEXTO(nivel >= 0, "nivel>=0");
}

int NivelAmbitoTraza() {
  return g_nivel_ambito.load();
}
