#pragma once
// The application object and the program's globals, built before the main
// routine in a fixed order; each is reached through its own accessor and
// cleaned up at exit in the reverse order.

#include <QMainWindow>

#include <memory>
#include <string>
#include <vector>

#include "app/arranque.h"
#include "app/host_qt.h"
#include "app/idiomas.h"

// The application object: it owns the configuration, the companion
// parameters, the command-line options, the language manager control and
// the main window.
class CApp {
 public:
  CApp() = default;
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // True when the program is to run its event loop. A batch run ("-app cli")
  // runs its command in here and answers false: the process then ends with
  // CodigoSalida.
  bool InitInstance(int argc, char** argv);
  // The exit code of a program that does not run its event loop: the batch
  // command's (app/lote.h), 0 for an interactive start that ended early.
  int CodigoSalida() const { return codigo_salida_; }
  // The process result.
  int ExitInstance(int resultado);

  ServiciosPrograma& servicios() { return servicios_; }
  QMainWindow* marco() const { return marco_.get(); }
  lmCallCtrl* lm() const { return lm_.get(); }

 private:
  ServiciosPrograma servicios_;
  std::unique_ptr<lmCallCtrl> lm_;
  std::unique_ptr<MarcoEstado> estado_;
  std::unique_ptr<QMainWindow> marco_;
  UiHostQt host_;
  TeclasQt teclas_;
  int codigo_salida_ = 0;
};

CApp& ObtenAplicacion();

// Builds the globals in their order, once; the steps built, in order.
void ConstruyeGlobalesPrograma();
const std::vector<std::string>& PasosGlobalesConstruidos();
