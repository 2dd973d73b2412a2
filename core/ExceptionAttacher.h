#pragma once
// Crash capture: handlers for the fatal signals leave a dump (signal, address,
// thread, registers, backtrace) and a copy of the trace in the crash folder,
// then run the report program, which offers to mail them, and let the signal
// end the process. Everything the handler needs is prepared beforehand: inside
// it only async-signal-safe calls are made.

#include <csignal>
#include <cstddef>
#include <string>

struct DatosCapturaFallo {
  std::string carpeta;           // the crash folder, ending in '/'
  // Where the report goes when the crash folder cannot take it (its path too
  // long for the system, say), ending in '/': made with the folder above it,
  // the user's alone; one that is someone else's or open to others is not
  // used. Empty for none.
  std::string carpeta_alternativa;
  int version = 0;               // major * 100 + minor
  std::string traza;             // the trace file, empty for none
  std::string programa_informe;  // run with the base name and the executable
  std::string ejecutable;        // the crashing program, for the report
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT (an
// uncaught exception ends in abort). Call it first in main. A batch run
// (lote) has nobody to answer a dialog: from then on a crash never runs the
// report program, and its line goes to standard error until the run's
// result takes it (FijaResultadoFallo), and there again once it is let go.
// Called from the program's pre-initialiser (al_cargar), before the
// C library has started, it loads nothing.
void InstalaFiltroExcepciones(bool lote = false, bool al_cargar = false);
// What a crash will use; may be called again when any of it changes.
void PreparaCapturaFallo(const DatosCapturaFallo& datos);
// The same from the program's configuration, version and trace, with the
// report program beside the executable; the other folder is
// CarpetaFalloSistema().
void PreparaCapturaFalloPrograma();
// "setara-<uid>/crash/" in the system's temporary folder ($TMPDIR when it
// is an absolute path, else /tmp).
std::string CarpetaFalloSistema();

// Where a crash during a batch run writes its line, which names the report
// (or says none could be left), so that the run's caller finds the crash
// and not a result cut short: the descriptor the run's lines go to (-1:
// none) and their form, Windows-1252 ended by CR LF (the result file) or
// UTF-8 (standard error). The line's texts are translated here, in the
// language of the moment.
void FijaResultadoFallo(int fd, bool cp1252);
// The regular file the batch run made for its result, as its folder (held
// open by the run) and its name there: a crash whose line it cannot take
// (a full disk) removes it while that name still names it, its lines and
// the crash's going to standard error instead. -1 forgets it; a new
// FijaResultadoFallo does too.
void FijaRetiradaFallo(int carpeta, const std::string& nombre);

// A batch run stopped by a signal (SIGINT from Ctrl-C, SIGTERM, SIGHUP) ends
// with a line where a crash's would go, saying that it was stopped and what
// its device had got by then, joins its per-process trace to the main one
// (FijaTrazasParadaLote) as a run that ends does, and then ends by that
// signal. Its handler is installed with a batch run's crash handlers; it
// runs on the main thread (another thread hands the signal over), so that
// the command's work stops where it stands.
enum class EquipoLote : int {
  kSinEquipo = 0,    // the run has no device (a settings-file command), or has not reached it
  kNadaEnviado = 1,  // its session is to open: nothing went to the device yet
  kPreguntado = 2,   // its line opened: the device was asked questions, nothing that changes it
  kCambiando = 3,    // a change (settings, a configuration) went or was going to the device
};
// What the run's device has got: a state only ever grows. `guardado` names,
// with kCambiando, the file that keeps the values a settings send replaces.
void NotaEquipoLote(EquipoLote estado, const std::string& guardado = std::string());
// The per-process trace of a batch run and the main trace it joins.
void FijaTrazasParadaLote(const std::string& proceso, const std::string& principal);
// The line of a run stopped by `senal` in the state given, in the language of
// the moment, without the kept file's part: what the result holds room for.
std::string TextoParadaLote(int senal, EquipoLote estado);

// The work of the handler without the ending: true on the first entry of the
// process, which writes the report (in the crash folder, else in the other
// folder: a folder that cannot take it whole, a full disk among them, is
// left without any of it), writes the batch run's line and runs the report
// program; false on any later one, which writes nothing.
bool TrataFallo(int senal, const siginfo_t* info, const void* contexto);

// carpeta + "CRASHMELTRIX_yymmdd_HHMMSS_" + version, for seconds counted in
// local time since 1970, and for the second and later report of the same
// second "_" + its number (repeticion); cut to tam - 1 bytes.
// Async-signal-safe.
void NombreBaseFallo(char* destino, std::size_t tam, const char* carpeta, long long segundos_locales,
                     int version, int repeticion = 1);
// The most reports a folder takes under the names of one second: a report
// never opens over another, so a crash that finds them all taken leaves its
// report in the other folder, or none.
constexpr int kMaxInformesPorSegundo = 99;

// The report program's name, beside the executable.
constexpr const char* kProgramaInformeFallo = "setara_informe_fallo";

// The headline of the report dialog: the translated text is a format for one
// text; a translation with any other conversion than one "%s" shows the
// source text instead.
std::string TitularFallo(const std::string& traducido, const std::string& fuente, const std::string& argumento);

// The C++ new-handler: tells the user and makes the allocation fail.
void ManejadorFalloMemoria();
