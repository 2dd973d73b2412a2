/*
 * Puts failures, warnings and assertions before the user and, for most of them, into the trace.
 * The variadic reporters format their text, MuestraCaja turns it into a request, and
 * MuestraCajaMensaje keeps it for a live CapturaAvisos, clears the progress if it tells a failure
 * and hands it to the UI host. Reports with a position pass through MuestraMensajePosicionado,
 * which queues the box while the calling thread is inside a TrabajoLista; the outermost one to end
 * has the event loop drain that queue. Settings, queue and capture each have their own mutex, and
 * none is held while a box is open.
 */
#include "core/avisos.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "core/TraceMaker.h"
#include "core/cadenas_programa.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "platform/message_bus.h"
#include "platform/replace_destination.h"
#include "platform/string_table.h"
#include "platform/system_error.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"

namespace {

// Guards the four values below. Readers copy what they need and let go before opening a box,
// because a report raised meanwhile locks it again for the caption and std::mutex is not
// recursive.
std::mutex g_mutex;
std::string g_nombre_aplicacion = "Setara";
uint32_t g_nivel_aviso = 0;
uint32_t g_nivel_registro = 0;
std::string g_version;

// Returned by value, so a FijaNombreAplicacion on another thread cannot change the text while the
// caller uses it.
std::string NombreAplicacionCopia() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nombre_aplicacion;
}

int MuestraCaja(platform::WindowHandle propietario, const std::string& texto, const std::string& titulo,
                unsigned estilo) {
  platform::MessageBoxRequest peticion;
  peticion.owner = propietario;
  peticion.text = texto;
  peticion.caption = titulo;
  peticion.style = estilo;
  return MuestraCajaMensaje(peticion);
}

// Formats with a format that passed CargaFormato or is the program's own.
std::string FormatoPrograma(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string resultado = FormatoV(formato, args);
  va_end(args);
  return resultado;
}

std::string CabeceraFichero(const char* fichero, int linea) {
  std::string formato = CargaFormato(IDS_FICHERO_LINEA);
  if (formato.empty()) formato = "tkMsgFILE%sLINE%d";
  return FormatoPrograma(formato.c_str(), fichero != nullptr ? fichero : "", linea);
}

std::string CabeceraLineaCampo(int linea, int campo) {
  std::string formato = CargaFormato(IDS_LINEA_CAMPO);
  if (formato.empty()) formato = "tkMsgLINE%dFIELD%d";
  return FormatoPrograma(formato.c_str(), linea, campo);
}

// The list work the calling thread is inside (TrabajoLista).
thread_local int t_trabajo_lista = 0;

// A place stays in lugares after its text has been shown, which is what keeps a second box from
// opening for it. encargados is true from the moment the drain is handed to the loop until the
// drain finds textos empty; all three change under mutex.
struct AvisosDiferidos {
  std::mutex mutex;
  std::set<std::string> lugares;    // every place whose box was put off
  std::vector<std::string> textos;  // the boxes still to open
  bool encargados = false;          // the loop has them in hand
};

// Built on first use, so a report raised while other static objects are being constructed already
// finds it ready.
AvisosDiferidos& Diferidos() {
  static AvisosDiferidos d;
  return d;
}

// A positioned report tells that something is wrong: the warning icon.
void MuestraCajaPosicionada(const std::string& texto) {
  MuestraCaja(platform::MainWindow(), texto, NombreAplicacionCopia(), MB_SYSTEMMODAL | MB_OK | MB_ICONWARNING);
}

// The boxes put off, one after another, each taken before it opens: a
// report raised while one is open waits for its own turn.
void AbreAvisosDiferidos() {
  for (;;) {
    std::string texto;
    {
      std::lock_guard<std::mutex> l(Diferidos().mutex);
      // Finding the queue empty and clearing encargados happen under one lock. A text queued just
      // before is taken by this loop; one queued just after finds the flag down, and its
      // TrabajoLista schedules a new drain.
      if (Diferidos().textos.empty()) {
        Diferidos().encargados = false;
        return;
      }
      texto = std::move(Diferidos().textos.front());
      Diferidos().textos.erase(Diferidos().textos.begin());
    }
    // Opened with the lock released: a report put off while the box is up needs the same mutex to
    // queue its text.
    MuestraCajaPosicionada(texto);
  }
}

// Header, a line feed and the message, shown system-modal over the main window.
void MuestraMensajePosicionado(const std::string& cabecera, const std::string& mensaje, bool traza) {
  std::string texto = cabecera + "\n" + mensaje;
  // The counter belongs to the thread, so another thread's report still opens at once while this
  // one fills a list.
  if (t_trabajo_lista > 0) {
    if (traza) TrazaTexto(texto.c_str());
    std::lock_guard<std::mutex> l(Diferidos().mutex);
    // insert().second is true for a new place only. A line that fails on each of 200 painted rows
    // leaves 200 trace texts, when traza is set, but queues one box. Reports outside list work
    // neither consult nor fill lugares.
    if (Diferidos().lugares.insert(cabecera).second) Diferidos().textos.push_back(std::move(texto));
    return;
  }
  MuestraCajaPosicionada(texto);
  if (traza) TrazaTexto(texto.c_str());
}

// The caller owns args and pairs va_start with va_end. The compiler cannot check arguments against
// a format taken from the table, so each id must be used with the types its text expects. A
// missing id gives an empty text and args goes unread.
std::string MensajeDeId(int id_formato, va_list args) {
  std::string formato = CargaFormato(id_formato);
  if (formato.empty()) return std::string();
  return FormatoV(formato.c_str(), args);
}

}  // namespace

// The per-thread copy keeps the pointer valid after the lock is released, until the next call on
// the same thread.
const char* NombreAplicacion() {
  thread_local std::string copia;
  copia = NombreAplicacionCopia();
  return copia.c_str();
}

void FijaNombreAplicacion(const std::string& nombre) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_nombre_aplicacion = nombre;
}

const char* CargaCadena(int id) {
  RegistraCadenasPrograma();
  thread_local std::string buffer;
  const char* texto = platform::FindStringResource(id);
  if (texto == nullptr) {
    MensajeFicheroLinea(__FILE__, __LINE__, "%s", Traduce("No carga cadena"));
    return "NO CARGADA";
  }
  buffer = Traduce(texto);
  return buffer.c_str();
}

void CargaCadenaEn(char* destino, std::size_t tam, int id) {
  RegistraCadenasPrograma();
  // Looked up before destino is checked, so a missing id is reported even when there is nowhere to
  // copy to.
  const char* texto = platform::FindStringResource(id);
  if (texto == nullptr) {
    MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("No carga cadena:id_cad=%d"), id);
    return;
  }
  if (destino == nullptr || tam == 0) return;
  std::string traducido = Traduce(texto);
  // One byte is kept for the terminator: with tam 8, a 12-byte text is cut to 7 bytes and the zero
  // goes at index 7.
  std::size_t n = traducido.size() < tam - 1 ? traducido.size() : tam - 1;
  std::memcpy(destino, traducido.data(), n);
  destino[n] = '\0';
}

std::string CargaFormato(int id) {
  RegistraCadenasPrograma();
  const char* fuente = platform::FindStringResource(id);
  if (fuente == nullptr) {
    MensajeFicheroLinea(__FILE__, __LINE__, TraduceFormato("No carga cadena:id_cad=%d"), id);
    return std::string();
  }
  std::string traducido = Traduce(fuente);
  // FormatoV reads its arguments by the conversions in the format. A translation that turned %s
  // into %d would misread them, so the table's own text is used instead.
  return MismosEspecificadores(traducido.c_str(), fuente) ? traducido : std::string(fuente);
}

void AsercionFallida(const char* fichero, int linea, const char* expresion) {
  // The expression goes in as text: a '%' in it is shown as it stands.
  std::string mensaje = Formato(TraduceFormato("\nAserción fallida: %s"), expresion != nullptr ? expresion : "");
  MensajeFicheroLinea(fichero, linea, "%s", mensaje.c_str());
}

TrabajoLista::TrabajoLista() {
  ++t_trabajo_lista;
}

// With two nested objects the inner end takes the counter from 2 to 1 and returns; the outer one
// reaches 0 and schedules the drain.
TrabajoLista::~TrabajoLista() {
  if (--t_trabajo_lista > 0) return;
  {
    std::lock_guard<std::mutex> l(Diferidos().mutex);
    if (Diferidos().textos.empty() || Diferidos().encargados) return;
    // Set under the same lock as the test above, so two threads finishing their lists together
    // schedule one drain between them.
    Diferidos().encargados = true;
  }
  platform::RunLater(AbreAvisosDiferidos);
}

bool EnTrabajoLista() {
  return t_trabajo_lista > 0;
}

// A drain already scheduled does no harm after this: it finds no texts and returns.
void OlvidaAvisosDiferidos() {
  std::lock_guard<std::mutex> l(Diferidos().mutex);
  Diferidos().lugares.clear();
  Diferidos().textos.clear();
  Diferidos().encargados = false;
}

void SwitchFallido(const char* fichero, int linea) {
  MensajeFicheroLinea(fichero, linea, "%s", Traduce("switch-case fallido"));
}

void MensajeFicheroLinea(const char* fichero, int linea, const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string mensaje = FormatoV(formato, args);
  va_end(args);
  MuestraMensajePosicionado(CabeceraFichero(fichero, linea), mensaje, true);
}

// The box carries the message alone, has no owner window and opens at once; the file and line go
// only to the trace.
void MensajeFicheroLineaId(const char* fichero, int linea, int id_formato, ...) {
  va_list args;
  va_start(args, id_formato);
  std::string mensaje = MensajeDeId(id_formato, args);
  va_end(args);
  std::string cabecera = CabeceraFichero(fichero, linea);
  MuestraCaja(platform::kNoWindow, mensaje, NombreAplicacionCopia(), MB_OK | MB_ICONWARNING);
  TrazaPrintf("MESSAGEBOX===> %s", (cabecera + "\n" + mensaje).c_str());
}

void MensajeLineaCampoId(int linea, int campo, int id_formato, ...) {
  va_list args;
  va_start(args, id_formato);
  std::string mensaje = MensajeDeId(id_formato, args);
  va_end(args);
  MuestraMensajePosicionado(CabeceraLineaCampo(linea, campo), mensaje, false);
}

// texto is joined to the header without being formatted, so a '%' in it shows as it stands.
void MensajeLineaCampo(int linea, int campo, const char* texto) {
  MuestraMensajePosicionado(CabeceraLineaCampo(linea, campo), texto != nullptr ? texto : "", false);
}

int MensajeBox(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  int boton = MuestraCaja(platform::MainWindow(), texto, NombreAplicacionCopia(),
                          MB_SYSTEMMODAL | MB_ICONINFORMATION);
  TrazaPrintf("MESSAGEBOX===> %s", texto.c_str());
  return boton;
}

int MensajeBoxId(int id_formato, ...) {
  va_list args;
  va_start(args, id_formato);
  std::string texto = MensajeDeId(id_formato, args);
  va_end(args);
  int boton = MuestraCaja(platform::kNoWindow, texto, NombreAplicacionCopia(), MB_OK);
  TrazaPrintf("MESSAGEBOX===> %s", texto.c_str());
  return boton;
}

int MensajeBoxCadena(std::string texto) {
  // Passed as an argument and not as the format, or a '%' in the text would be read as a
  // conversion.
  MensajeBox("%s", texto.c_str());
  return 0;
}

int MensajeFallo(const char* formato, ...) {
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  int boton = MuestraCaja(platform::MainWindow(), texto, NombreAplicacionCopia(), MB_SYSTEMMODAL | MB_ICONWARNING);
  TrazaPrintf("MESSAGEBOX===> %s", texto.c_str());
  return boton;
}

// The masks separate the icon from the buttons, so flags such as MB_SYSTEMMODAL do not disturb the
// comparison. MB_ICONWARNING with MB_OK gives true, MB_ICONERROR with MB_YESNO gives false; button
// sets not named below, such as retry and cancel, count as a failure.
bool EsCajaFallo(unsigned estilo) {
  const unsigned icono = estilo & MB_ICONMASK;
  const unsigned tipo = estilo & MB_TYPEMASK;
  if (icono != MB_ICONWARNING && icono != MB_ICONERROR) return false;
  // A question's answer decides whether the work goes on: its progress stays.
  return tipo != MB_YESNO && tipo != MB_YESNOCANCEL && tipo != MB_OKCANCEL;
}

namespace {

std::mutex g_mutex_captura;
// Top of a stack linked through anterior_. It is shared by the whole program, so boxes raised on
// other threads are kept too.
CapturaAvisos* g_captura = nullptr;

}  // namespace

CapturaAvisos::CapturaAvisos() {
  std::lock_guard<std::mutex> l(g_mutex_captura);
  anterior_ = g_captura;
  g_captura = this;
}

// Restores the previous object without checking that this one is on top: captures must end in the
// reverse order of their creation, as scoped objects do.
CapturaAvisos::~CapturaAvisos() {
  std::lock_guard<std::mutex> l(g_mutex_captura);
  g_captura = anterior_;
}

std::vector<std::string> CapturaAvisos::Textos() const {
  // Locked because a box on another thread may be adding to textos_ during the copy.
  std::lock_guard<std::mutex> l(g_mutex_captura);
  return textos_;
}

int MuestraCajaMensaje(const platform::MessageBoxRequest& peticion) {
  {
    std::lock_guard<std::mutex> l(g_mutex_captura);
    // Once 16 texts are held, later ones are not kept, but their boxes still open. The lock ends
    // with this block, so a box waiting for its answer does not hold up other threads.
    if (g_captura != nullptr && g_captura->textos_.size() < CapturaAvisos::kMaxTextos) {
      g_captura->textos_.push_back(peticion.text);
    }
  }
  // The progress of a work that failed is not left over its box: neither
  // the status line nor the frame's title (which carries it while the frame
  // is behind) says the work goes on.
  if (EsCajaFallo(peticion.style) && HayTextoEstado()) BorraTextoEstado();
  return platform::CurrentUiHost().ShowMessageBox(peticion);
}

std::string TextoSoloLectura(const char* path) {
  return Formato(TraduceFormato("No se puede escribir en el fichero %s\n\t¿Es de solo lectura?"), path != nullptr ? path : "");
}

void MensajeSoloLectura(const char* path) { MensajeFallo("%s", TextoSoloLectura(path).c_str()); }

bool EsFalloSoloLectura(const std::string& path, int error) {
  // Both tests are needed: EACCES also comes from a folder that refuses the write, where the file
  // itself is not read-only.
  return error == EACCES && platform::IsReadOnlyFile(path);
}

bool MensajeSiSoloLectura(const std::string& path, int error) {
  if (!EsFalloSoloLectura(path, error)) return false;
  MensajeSoloLectura(path.c_str());
  return true;
}

namespace {

std::atomic<bool> g_sin_sitio_dicho{false};

}  // namespace

bool MensajeSinSitio(const std::string& path, int error) {
  if (error != ENOSPC && error != EDQUOT) return false;
  // exchange sets the flag and returns its old value in one step, so when two threads run out of
  // room together just one of them shows the box.
  if (g_sin_sitio_dicho.exchange(true)) return true;
  const std::string::size_type barra = path.find_last_of('/');
  // The slash is kept, so "/x.txt" gives "/" and not an empty name; a bare "x.txt" gives ".".
  const std::string carpeta = barra == std::string::npos ? std::string(".") : path.substr(0, barra + 1);
  MensajeFallo(TraduceFormato("La carpeta %s no tiene sitio: %s"), carpeta.c_str(), MotivoSistema(error).c_str());
  return true;
}

void OlvidaMensajeSinSitio() {
  g_sin_sitio_dicho = false;
}

// A full disk gets no special treatment here, so a caller wanting the once-per-run message must
// try MensajeSinSitio first. Otherwise a non-zero error with a place given opens three boxes in
// turn: the system's text, the place, and mensaje.
void MensajeFalloEscritura(const std::string& path, int error, const char* mensaje, const char* fichero, int linea) {
  if (MensajeSiSoloLectura(path, error)) return;
  ErrorVerbose(error, fichero, linea, false);
  MensajeFallo("%s", Traduce(mensaje));
}

void MensajeUltimoError(const char* fichero, int linea, bool siempre) {
  // Read before anything else, since loading texts and opening boxes make system calls that could
  // replace the code.
  int error = platform::LastSystemError();
  if (error != 0 || siempre) MensajeFicheroLinea(fichero, linea, "error=%d", error);
}

// silencioso holds back the boxes, not the trace. Code 0 opens no box either way and leaves the
// function before the closing trace line.
void ErrorVerbose(int codigo, const char* fichero, int linea, bool silencioso, const char* sobre) {
  TrazaPrintf("\t+ErrorVerbose()");
  if (codigo == 0) {
    if (silencioso) TrazaPrintf("GetLastError() devuelve cero, no error");
    return;
  }
  // The system's text in the user's language; a code the system has no text
  // for is told as such.
  std::string sistema;
  if (sobre != nullptr) {
    sistema = Formato("%s: %s", sobre, MotivoFalloEscritura(codigo).c_str());
  } else if (!platform::SystemErrorText(codigo).empty()) {
    sistema = MotivoSistema(codigo);
  }
  if (!sistema.empty()) {
    // Code 5 reads "..., GetLastError=5" when a place is given and "... (error=5)" when not; the
    // place itself follows as a separate box and trace line below.
    std::string texto = fichero != nullptr ? Formato("%s, GetLastError=%d", sistema.c_str(), codigo)
                                           : Formato("%s (error=%d)", sistema.c_str(), codigo);
    if (!silencioso) MuestraCaja(platform::kNoWindow, texto, "Error", MB_ICONERROR);
    TrazaPrintf("%s\n", texto.c_str());
  } else {
    if (!silencioso) MensajeFallo(TraduceFormato("Falla FormatMessage, GetLastError=%d"), codigo);
    TrazaPrintf("Falla FormatMessage, GetLastError=%d\n", codigo);
  }
  if (fichero != nullptr) {
    if (!silencioso) MensajeFallo("%s", CabeceraFichero(fichero, linea).c_str());
    TrazaPrintf("\tfichero:%s, linea:%d\n", fichero, linea);
  }
  TrazaPrintf("\t-ErrorVerbose()");
}

// The code is traced even when it is 0. Unlike ErrorVerbose, the place goes to the trace alone,
// and a code without system text opens no box.
void ErrorVerboseSocket(int codigo, const char* fichero, int linea, bool silencioso) {
  TrazaPrintf("\t+ErrorVerboseSocket(), WSA_LastError=%d", codigo);
  if (codigo == 0) return;
  const std::string sistema = platform::SystemErrorText(codigo).empty() ? std::string() : MotivoSistema(codigo);
  if (!sistema.empty()) {
    if (!silencioso) MuestraCaja(platform::kNoWindow, sistema, "Error", MB_ICONERROR);
    TrazaTexto(sistema.c_str());
  }
  if (fichero != nullptr) TrazaTexto(CabeceraFichero(fichero, linea).c_str());
  TrazaPrintf("\t-ErrorVerboseSocket()");
}

void FijaNivelesAviso(uint32_t nivel_aviso, uint32_t nivel_registro, const std::string& version) {
  // The three are set under one lock, so MensajeAviso cannot pair a new mask with an old version.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_nivel_aviso = nivel_aviso;
  g_nivel_registro = nivel_registro;
  g_version = version;
}

// Box and trace are decided apart. With categoria 4, nivel_aviso 6 opens the box because they
// share bit 4, while the trace looks only at the top bit of nivel_registro, whatever the category.
// The result is 0 in every case, not a button.
int MensajeAviso(bool activo, uint32_t categoria, const char* fichero, int linea, const char* formato, ...) {
  if (!activo || formato == nullptr) return 0;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  uint32_t nivel_aviso, nivel_registro;
  std::string version;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    nivel_aviso = g_nivel_aviso;
    nivel_registro = g_nivel_registro;
    version = g_version;
  }
  // A category with all bits set gets both box and trace, even while the masks are still 0.
  const bool siempre = categoria == 0xFFFFFFFFu;
  if ((categoria & nivel_aviso) != 0 || siempre) {
    MuestraCaja(platform::MainWindow(), texto, Traduce("Warning"), MB_OK);
  }
  if ((nivel_registro & 0x80000000u) != 0 || siempre) {
    const char* nombre = fichero != nullptr ? fichero : "";
    const char* barra = std::strrchr(nombre, '/');
    const char* barra_inv = std::strrchr(nombre, '\\');
    // Keeps whichever separator comes last, so both "src/core/x.cpp" and "src\core\x.cpp" are
    // traced as "x.cpp".
    if (barra_inv != nullptr && (barra == nullptr || barra_inv > barra)) barra = barra_inv;
    if (barra != nullptr) nombre = barra + 1;
    std::string linea_traza =
        Formato("Warning@%s/%d (v%s) --> %s ", nombre, linea, version.c_str(), texto.c_str());
    TrazaTexto(linea_traza.c_str());
  }
  return 0;
}

int TrazaNivel(uint32_t categoria, const char* formato, ...) {
  if (formato == nullptr) return 0;
  uint32_t nivel_registro;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    nivel_registro = g_nivel_registro;
  }
  // Tested before formatting, so a muted category costs no formatting. Category 0 shares no bit
  // with any mask and is not traced.
  if ((categoria & nivel_registro) == 0) return 0;
  va_list args;
  va_start(args, formato);
  std::string texto = FormatoV(formato, args);
  va_end(args);
  TrazaTexto(texto.c_str());
  return 0;
}

bool CompruebaDireccion(const char* fichero, int linea, const void* direccion, long num_bytes) {
  // Only a null address or a negative count is refused; the memory itself is not probed, and a
  // count of 0 passes.
  if (direccion != nullptr && num_bytes >= 0) return true;
  static const char kFuente[] = TEXTO_ENTORNO("Dirección no válida: lp=%p nBytes=%d\nfile=%s line=%d");
  std::string formato = TraduceFormato(kFuente);
  // num_bytes is narrowed to int because the format prints it with %d.
  MensajeBox("%s", FormatoPrograma(formato.c_str(), direccion, static_cast<int>(num_bytes),
                                   fichero != nullptr ? fichero : "", linea)
                       .c_str());
  return false;
}

std::string TextoDetallesFallo(const char* detalles) {
  std::string resultado;
  if (detalles == nullptr) return resultado;
  constexpr std::size_t kMaximo = 500;
  // The limit is tested before each character, so a line feed met at 499 bytes still adds its two
  // and the result ends at 501.
  for (const char* p = detalles; *p != '\0' && resultado.size() < kMaximo; ++p) {
    if (*p == '@') resultado += ',';
    else if (*p == '\n') resultado += "\r\n";
    else resultado += *p;
  }
  return resultado;
}

void MensajeFalloComms(const char* mensaje, const char* detalles) {
  if (mensaje == nullptr || *mensaje == '\0') return;
  TrazaComms("MensajeFalloComms");
  // The trace gets the details as they came in, before TextoDetallesFallo rewrites and cuts them
  // for the dialog.
  TrazaPrintf("%s", mensaje);
  TrazaPrintf("%s", detalles != nullptr ? detalles : "");
  platform::FailureDialogRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.message = mensaje;
  peticion.details = TextoDetallesFallo(detalles);
  // This dialog does not pass through MuestraCajaMensaje, so the progress has to be cleared here.
  if (HayTextoEstado()) BorraTextoEstado();
  platform::CurrentUiHost().ShowFailureDialog(peticion);
}
