// Setara: the main program.
#include <QApplication>

#include <clocale>

#include "app/aplicacion.h"

namespace {

// The program's globals exist before the main routine runs.
const bool g_globales = (ConstruyeGlobalesPrograma(), true);

}  // namespace

int main(int argc, char** argv) {
  (void)g_globales;
  QApplication aplicacion(argc, argv);
  // Qt takes the locale from the environment; numbers in every file the
  // program writes or reads (COMTRADE, profiles, settings texts, traces)
  // keep their decimal point whatever the user's language settings.
  std::setlocale(LC_NUMERIC, "C");
  CApp& app = ObtenAplicacion();
  if (!app.InitInstance(argc, argv)) return app.ExitInstance(0);
  return app.ExitInstance(QApplication::exec());
}
