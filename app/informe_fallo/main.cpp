// The crash report program: started by the crashing program's signal handler
// with the report's base name and the crashing executable, it shows the crash
// dialog in a process of its own.
#include <QApplication>

#include <clocale>
#include <optional>
#include <string>

#include "app/host_qt.h"
#include "app/informe_fallo_dlg.h"
#include "app/pantalla.h"
#include "core/IMapi.h"
#include "core/TarsyCfg.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "platform/ui_host.h"
#include "platform/ui_loop.h"
#include "platform/version_resource.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '\0') return 2;
  const std::string base = argv[1];
  const std::string ejecutable = argc > 2 ? argv[2] : "Setara";
  // Without a display the report stays where the crash left it: said in
  // words, not as a crash of this program.
  std::optional<AperturaPantalla> apertura(std::in_place, "setara_informe_fallo");
  QApplication aplicacion(argc, argv);
  apertura.reset();
  std::setlocale(LC_NUMERIC, "C");
  FijaNombreAplicacion("Setara");
  // Built from the same sources as the program that crashed: its version is
  // this program's own.
  platform::RegisterVersionResource(ejecutable, platform::ProgramVersionResource());

  // The user's language, read as the program reads it.
  TarsyCfg cfg;
  FijaTarsyCfg(&cfg);
  cfg.LeeIni(nullptr);
  InicTraductor(cfg.GetPathIdiomas(), false);

  UiHostQt host;
  platform::SetUiHost(&host);
  InstalaBucleInterfazQt();
  FijaBloqueoVentanasCorreo(BloqueaVentanasCorreo);
  int resultado = 0;
  {
    CDlgInformeFallo dialogo(base, ejecutable);
    resultado = dialogo.exec();
  }
  FijaBloqueoVentanasCorreo(nullptr);
  platform::SetChildWaiter(nullptr);
  platform::SetMainWindowRepainter(nullptr);
  platform::SetLaterRunner(nullptr);
  platform::SetUiHost(nullptr);
  LiberaTraductor();
  FijaTarsyCfg(nullptr);
  return resultado == QDialog::Accepted ? 0 : 1;
}
