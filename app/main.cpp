// Setara: the main program.
#include <QApplication>

#include "app/aplicacion.h"

namespace {

// The program's globals exist before the main routine runs.
const bool g_globales = (ConstruyeGlobalesPrograma(), true);

}  // namespace

int main(int argc, char** argv) {
  (void)g_globales;
  QApplication aplicacion(argc, argv);
  CApp& app = ObtenAplicacion();
  if (!app.InitInstance(argc, argv)) return app.ExitInstance(0);
  return app.ExitInstance(QApplication::exec());
}
