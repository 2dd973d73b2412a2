#pragma once
// Device-operation helpers that the core checks use: comparisons of 6-byte
// MAC values and the line writer of result and report files.

#include <cstddef>
#include <cstdint>
#include <string>

// True when any byte differs.
bool SonDistintasMAC(const uint8_t a[6], const uint8_t b[6]);
// True when a <= b, the bytes compared as unsigned numbers from the first.
bool EsMenorOIgualMAC(const uint8_t a[6], const uint8_t b[6]);

// Appends one formatted line (Windows-1252, at most 8,189 bytes of text) and
// CR LF to the file (through a symbolic link, the file it names), creating it
// when missing; a file that has grown beyond 1 MiB is started again. A FIFO
// nobody reads fails the line at once (ENXIO) rather than holding it. The
// batch run's result (FijaResultadoLote) is written through the descriptor
// the run holds. With an empty name the line goes to the trace; a
// line that cannot be written is lost, and the first such failure is kept
// (PrimerFalloEscrituraLinea) for the caller to report.
void EscribeLineaEnFichero(const char* fichero, const char* formato, ...) __attribute__((format(printf, 2, 3)));

// The batch run's result file, held for the whole run: every line
// EscribeLineaEnFichero writes to `path` (the very text the run hands its
// commands) goes through `fd`, the file the run made, whatever the name names
// meanwhile. A descriptor of -1 is a result refused before the run, which
// takes no line. Once a line is lost, every line the result took, that one
// and every later one go to standard error instead, in order, so that the
// caller still learns them all. A crash meanwhile leaves its line where the
// lines go. The run keeps and closes the descriptor; an empty path ends the
// holding, giving back the room the file held and did not use.
// `cierre` is the room the lines the run writes at its end whatever the
// command did (the traces' line, a crash's line) take: every room held
// before a change holds it too. Only a regular file the run made (`propio`)
// is started again past 1 MiB: a stream the caller handed (a FIFO, a device,
// its standard output sent to a file of its own) is never cut.
void FijaResultadoLote(const std::string& path, int fd, std::size_t cierre = 0, bool propio = true);
// For a command whose status goes first: while the result held at `path`
// is a stream, where no line can be put before the others, its lines wait
// until PonDelanteEnResultadoLote gives the status (or the result is let
// go). A file the run made takes them as they come.
void RetieneResultadoLote(const char* path);
// The status `texto` written first on the stream result at `path`, then the
// lines it held. False when no lines are held there: the status is then put
// first as for a file.
bool PonDelanteEnResultadoLote(const char* path, const std::string& texto);
// The run's result can no longer be found by its name (another file took
// it, its folder was moved): every line it took, and every later one, go to
// standard error as after a lost line, though no line was lost.
void DesviaResultadoLote();
// A line of the run's (UTF-8) on standard error, whole or not at all: where
// standard error is a file the file size limit would cut the line in, none
// of it goes, so that what a caller reads there is never half a status.
void LineaErrorEstandar(const std::string& texto);
// True when a run holds its result at `path` (the same text).
bool EsResultadoLote(const char* path);
// Asked before a batch run changes a device or replaces a file of the
// user's: true when no run holds a result (the window), or when the result
// has taken every line so far and can take those a change brings: a regular
// file flushed to its disk that holds room on it for the `por_venir` bytes
// of lines the command can still write after the change and those of the
// run's end (a file size limit counts as the disk's end), a FIFO with its
// reader, a device that takes an empty write. Otherwise false, with the
// failure noted as a lost line: nothing more may be changed.
bool ResultadoLoteAdmiteCambios(std::size_t por_venir);
// The bytes a line of this text takes in a result file: its Windows-1252
// form, cut as EscribeLineaEnFichero cuts it, and CR LF.
std::size_t TamLineaResultado(const std::string& texto);
// The most a line of a status or a reason takes, the paths it names aside:
// what a command counts for a line whose words it cannot know beforehand.
constexpr std::size_t kTamLineaMotivo = 512;
// For reading the run's result: a new descriptor on it from its start when
// `path` names it and it is a regular file the run made, -1 when it is not,
// -2 when `path` does not name the run's result.
int AbreLecturaResultadoLote(const char* path);
// The run's result made to hold `bytes`, through its descriptor: its lines
// with `delante` (the text of the line the bytes put first) before them.
// False when the disk has no room for them, the file left as it was; false,
// with the failure noted, when they could not be written whole.
bool ReescribeResultadoLote(const std::string& bytes, const std::string& delante);

// The first line EscribeLineaEnFichero could not write: its file and the
// system's error number (0 while every line was written). A caller clears it
// by assigning an empty record.
struct FalloEscrituraLinea {
  std::string fichero;
  int error = 0;
};
FalloEscrituraLinea& PrimerFalloEscrituraLinea();

// The first file of the program's own (a work copy, a scratch file, a
// document it saves) that could not be written since the record was last
// cleared, in the same form. The writers note their failures; a command that
// then fails says that file could not be written, and why, instead of
// blaming its input. Cleared by assigning an empty record.
FalloEscrituraLinea& PrimerFalloEscrituraFichero();
void AnotaFalloEscrituraFichero(const std::string& fichero, int error);

// The system's reason for an error number, in the user's language: the
// reasons a read, a write, a folder, a program or a line may meet have their
// words in the language files (the system's own texts are English whatever
// its locale); any other is the system's text. 0 reads as an I/O error.
std::string MotivoSistema(int error);

// Why a file could not be written (or read through the doors), for the
// user: "not a regular file" for a device, a FIFO, a socket or a folder the
// doors refused, "operation not permitted" for a file nobody may change;
// else the system's reason (MotivoSistema), all in the user's language.
// Given the path refused, a refusal in another user's folder (or of a link
// one planted) also says which folder and whose it is.
std::string MotivoFalloEscritura(int error, const std::string& path = std::string());

// From now on what the doors tell the user of a file they left alone (a
// name another user's link stands at, a file that is no regular file) is
// told in the user's language, as the translator has it when it is told;
// what they held until now is told at once.
void DiceAvisosFicherosEnIdioma();

// The text from byte position on, without its '*' characters
// (CopiaSinAsteriscos) or with each turned into 'x' (CopiaAsteriscosAX);
// empty when the position is at or past the end. Device names become file
// names and patterns with them.
std::string CopiaSinAsteriscos(const char* texto, std::size_t posicion);
std::string CopiaAsteriscosAX(const char* texto, std::size_t posicion);
