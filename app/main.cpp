// Setara: the main program.
#include <QApplication>

#include <clocale>
#include <csignal>
#include <memory>
#include <new>
#include <optional>

#include "app/aplicacion.h"
#include "app/informe_fallo_dlg.h"
#include "app/lote.h"
#include "app/pantalla.h"
#include "core/ExceptionAttacher.h"
#include "core/IMapi.h"
#include "core/LineaComandos.h"
#include "core/traductor.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __asan_init();
#endif

namespace {

// The program's copy of its arguments, taken by TomaArgumentos. Set before
// any initialiser runs, so it is initialised by the loader, never by code.
ArgumentosPrograma* g_argumentos = nullptr;

// The passwords leave the process's arguments at the program's first
// instruction: the system runs an executable's pre-initialisers as soon as
// the libraries are loaded, before any initialiser of theirs (Qt's take most
// of the start-up) or of the program's, and hands them the arguments. Until
// then /proc/<pid>/cmdline shows them.
__attribute__((no_sanitize("address", "undefined"))) void TomaArgumentos(int argc, char** argv, char** /*entorno*/) {
#if defined(__SANITIZE_ADDRESS__)
  // The address checker's own pre-initialiser may come after this one.
  __asan_init();
#endif
  g_argumentos = new ArgumentosPrograma(argc, argv);
  // A crash while the libraries start (Qt's initialisers among them) is
  // caught already, and a batch run's shows no dialog: its line speaks the
  // run's language from here on.
  const bool lote = PideModoLineaComandos(g_argumentos->argc(), g_argumentos->argv());
  if (lote) FijaIdiomaPrevio(IdiomaLote(CLineaComandos::IdiomaDe(g_argumentos->argc(), g_argumentos->argv()).c_str()));
  InstalaFiltroExcepciones(lote, true);
}

__attribute__((section(".preinit_array"), used)) void (*g_toma_argumentos)(int, char**, char**) = TomaArgumentos;

// The program's globals exist before the main routine runs.
const bool g_globales = (ConstruyeGlobalesPrograma(), true);

}  // namespace

int main(int argc, char** argv_proceso) {
  // The program reads its own copy of its arguments; without a loader that
  // ran the pre-initialiser the copy is taken (and the passwords blotted)
  // here, before anything else.
  const std::unique_ptr<ArgumentosPrograma> copia(g_argumentos != nullptr ? g_argumentos
                                                                          : new ArgumentosPrograma(argc, argv_proceso));
  g_argumentos = nullptr;
  ArgumentosPrograma& argumentos = *copia;
  char** argv = argumentos.argv();
  // Crashes are caught from the very start, a batch run's without a dialog;
  // what a report needs is filled in once the configuration and the trace
  // are known.
  const bool lote = PideModoLineaComandos(argumentos.argc(), argv);
  if (lote && IdiomaPrevio() < 0) FijaIdiomaPrevio(IdiomaLote(CLineaComandos::IdiomaDe(argumentos.argc(), argv).c_str()));
  InstalaFiltroExcepciones(lote);
  // A write past the file size limit (ulimit -f) fails with its error, as
  // one on a full disk does, instead of ending the program with its files
  // and a batch run's result cut.
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(ManejadorFalloMemoria);
  PreparaCapturaFalloPrograma();
  (void)g_globales;
  // A batch run needs no display and shows no window.
  if (lote && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // A display that cannot be opened is said in words, and ends the program
  // with 1 instead of a crash report.
  std::optional<AperturaPantalla> apertura(std::in_place, "Setara");
  QApplication aplicacion(argumentos.argc(), argv);
  apertura.reset();
  // Qt takes the locale from the environment; numbers in every file the
  // program writes or reads (COMTRADE, profiles, settings texts, traces)
  // keep their decimal point whatever the user's language settings.
  std::setlocale(LC_NUMERIC, "C");
  CApp& app = ObtenAplicacion();
  FijaBloqueoVentanasCorreo(BloqueaVentanasCorreo);
  const bool iniciada = app.InitInstance(argumentos.argc(), argv);
  PreparaCapturaFalloPrograma();
  if (!iniciada) return app.ExitInstance(app.CodigoSalida());
  return app.ExitInstance(QApplication::exec());
}
