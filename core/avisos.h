#pragma once
// The assertion reporter and the message-box family. A function that finds a
// failure tells the user itself and returns a plain result; assertions never
// stop the program: the report is shown, traced, and execution goes on.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct MessageBoxRequest;
}

// Reports a failed assertion and carries on.
#define ASERCION(expr) \
  ((expr) ? static_cast<void>(0) : AsercionFallida(__FILE__, __LINE__, #expr))
// The same with the text to report given apart.
#define ASERCION_TEXTO(expr, texto) \
  ((expr) ? static_cast<void>(0) : AsercionFallida(__FILE__, __LINE__, texto))
#define SWITCH_FALLIDO() SwitchFallido(__FILE__, __LINE__)

// Ids of the program's string table used by the reporters.
constexpr int IDS_LINEA_CAMPO = 401;      // "tkMsgLINE%dFIELD%d"
constexpr int IDS_ENTERO_NO_VALIDO = 409;  // "Entero no válido"
constexpr int IDS_FICHERO_LINEA = 411;    // "tkMsgFILE%sLINE%d"

// Application name: the caption of every box.
const char* NombreAplicacion();
void FijaNombreAplicacion(const std::string& nombre);

// Texts of the string table, translated. The pointer is valid until the next
// call on the same thread. A missing id is reported and gives "NO CARGADA".
const char* CargaCadena(int id);
// Copies the translated text of id into destino (of tam bytes, cut to fit);
// a missing id is reported and destino is left as it was.
void CargaCadenaEn(char* destino, std::size_t tam, int id);
// The translated text of id for use as a format: the translation only when
// its conversions match the table's own text. Empty when id is missing.
std::string CargaFormato(int id);

void AsercionFallida(const char* fichero, int linea, const char* expresion);

// While a list fills or paints, the positioned reports (assertions, a failed
// switch, MensajeFicheroLinea and its twins) are traced at once and their
// boxes wait: they open from the event loop once the outermost such work is
// done, never inside it, and a place (its file and line) opens one box for
// the run however often the work raises it. Objects of this kind mark the
// work; they nest, and mark only the thread that makes them.
class TrabajoLista {
 public:
  TrabajoLista();
  ~TrabajoLista();
  TrabajoLista(const TrabajoLista&) = delete;
  TrabajoLista& operator=(const TrabajoLista&) = delete;
};
// True while the calling thread is inside such work.
bool EnTrabajoLista();
// Forgets the places already shown and the boxes still waiting (tests).
void OlvidaAvisosDiferidos();
void SwitchFallido(const char* fichero, int linea);

void MensajeFicheroLinea(const char* fichero, int linea, const char* formato, ...)
    __attribute__((format(printf, 3, 4)));
void MensajeFicheroLineaId(const char* fichero, int linea, int id_formato, ...);
void MensajeLineaCampoId(int linea, int campo, int id_formato, ...);
void MensajeLineaCampo(int linea, int campo, const char* texto);

// Returns the button chosen.
int MensajeBox(const char* formato, ...) __attribute__((format(printf, 1, 2)));
int MensajeBoxId(int id_formato, ...);
int MensajeBoxCadena(std::string texto);
// A box that tells a failure: as MensajeBox, with the warning icon.
int MensajeFallo(const char* formato, ...) __attribute__((format(printf, 1, 2)));
// Whether a box of that style tells a failure: a warning or an error icon,
// and buttons that ask nothing of what goes on.
bool EsCajaFallo(unsigned estilo);
// Every box of the program goes through here, the family's own and those
// built elsewhere: a failure's clears the status line first, the progress
// and the title that shows it, for nothing goes on under it. Returns the
// button chosen.
int MuestraCajaMensaje(const platform::MessageBoxRequest& peticion);

// While one lives, the text of every box the program shows is also kept, in
// order (the first kMaxTextos): a batch run, whose boxes only reach the
// trace, tells in its result why a step it could not take failed. They nest;
// the innermost keeps the texts.
class CapturaAvisos {
 public:
  static constexpr std::size_t kMaxTextos = 16;
  CapturaAvisos();
  ~CapturaAvisos();
  CapturaAvisos(const CapturaAvisos&) = delete;
  CapturaAvisos& operator=(const CapturaAvisos&) = delete;
  std::vector<std::string> Textos() const;

 private:
  friend int MuestraCajaMensaje(const platform::MessageBoxRequest& peticion);
  CapturaAvisos* anterior_;
  std::vector<std::string> textos_;
};
void MensajeSoloLectura(const char* path);
// The text of that box, in the user's language.
std::string TextoSoloLectura(const char* path);
// For a write to the path that failed with `error`: when the path names a
// file its owner may not write (which every write door refuses, whoever runs
// the program), shows that box and gives true, and the caller shows nothing
// more; false, with nothing shown, for any other failure.
bool MensajeSiSoloLectura(const std::string& path, int error);
// Whether that failure is one of such a file: the test of the box above.
bool EsFalloSoloLectura(const std::string& path, int error);
// For a write to the path that failed with `error`: when its file system
// had no room for it (full, or the user's quota reached), says which folder
// has no room, in the user's language, once for the run (a start on a full
// home meets it at every file it writes), and gives true: the caller then
// shows nothing more of it (no assertion, no system error box), whether
// said now or already. False, with nothing shown, for any other failure,
// which the caller reports as its own.
bool MensajeSinSitio(const std::string& path, int error);
// Forgets that it was said (tests).
void OlvidaMensajeSinSitio();
// For a write to the path that failed with `error`: the read-only box when
// that is why, else the system's error with the place it was met (`fichero`,
// `linea`) and then `mensaje`, translated.
void MensajeFalloEscritura(const std::string& path, int error, const char* mensaje, const char* fichero, int linea);
void MensajeUltimoError(const char* fichero, int linea, bool siempre);

// With `sobre`, the file the error is about: the text then names it, with
// the reason in the user's language (MotivoFalloEscritura), in place of the
// system's text.
void ErrorVerbose(int codigo, const char* fichero, int linea, bool silencioso, const char* sobre = nullptr);
void ErrorVerboseSocket(int codigo, const char* fichero, int linea, bool silencioso);

// Warning and logging masks of the configuration ([DEBUG] "warning_level" and
// "logging_level", 0 until read) and the program version shown in warnings.
void FijaNivelesAviso(uint32_t nivel_aviso, uint32_t nivel_registro, const std::string& version);
int MensajeAviso(bool activo, uint32_t categoria, const char* fichero, int linea, const char* formato, ...)
    __attribute__((format(printf, 5, 6)));
int TrazaNivel(uint32_t categoria, const char* formato, ...) __attribute__((format(printf, 2, 3)));

// True when the range can be used; otherwise tells the user and gives false.
bool CompruebaDireccion(const char* fichero, int linea, const void* direccion, long num_bytes);

// The communications-failure dialog: a message and details that the user can
// unfold. '@' in the details reads as ','; nothing is shown for an empty
// message. The status line is cleared first, as for a failure's box.
void MensajeFalloComms(const char* mensaje, const char* detalles);
// The details as the dialog shows them: '@' made ',', line feeds made CR LF,
// at most about 500 characters.
std::string TextoDetallesFallo(const char* detalles);
