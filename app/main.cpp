// Setara: the main program.
#include <QApplication>

#include <clocale>
#include <new>

#include "app/aplicacion.h"
#include "app/informe_fallo_dlg.h"
#include "core/ExceptionAttacher.h"
#include "core/IMapi.h"
#include "core/LineaComandos.h"

namespace {

// The program's globals exist before the main routine runs.
const bool g_globales = (ConstruyeGlobalesPrograma(), true);

}  // namespace

int main(int argc, char** argv_proceso) {
  // The passwords leave the process's arguments before anything else runs;
  // the program reads its own copy of them.
  ArgumentosPrograma argumentos(argc, argv_proceso);
  char** argv = argumentos.argv();
  // Crashes are caught from the very start; what a report needs is filled in
  // once the configuration and the trace are known.
  InstalaFiltroExcepciones();
  std::set_new_handler(ManejadorFalloMemoria);
  PreparaCapturaFalloPrograma();
  (void)g_globales;
  // A batch run needs no display and shows no window.
  if (PideModoLineaComandos(argumentos.argc(), argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication aplicacion(argumentos.argc(), argv);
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
