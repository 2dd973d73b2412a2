#pragma once
// The application object and the program's globals, built before the main
// routine in a fixed order; each is reached through its own accessor and
// cleaned up at exit in the reverse order.

#include <memory>
#include <string>
#include <vector>

#include "app/arranque.h"
#include "app/host_qt.h"
#include "app/idiomas.h"
#include "app/instancia_unica.h"
#include "app/ventana_principal.h"
#include "comms/puertos_com.h"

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
  CVentanaPrincipal* marco() const { return marco_.get(); }
  lmCallCtrl* lm() const { return lm_.get(); }
  // Present while the program runs interactively.
  InstanciaUnica* instancia() const { return instancia_.get(); }

 private:
  bool InicioInteractivo(int argc, char** argv);

  ServiciosPrograma servicios_;
  std::unique_ptr<lmCallCtrl> lm_;
  std::unique_ptr<InstanciaUnica> instancia_;
  std::unique_ptr<CVentanaPrincipal> marco_;
  std::unique_ptr<VigilantePuertos> vigilante_;
  UiHostQt host_;
  TeclasQt teclas_;
  int codigo_salida_ = 0;
};

CApp& ObtenAplicacion();

// Builds the globals in their order, once; the steps built, in order.
void ConstruyeGlobalesPrograma();
const std::vector<std::string>& PasosGlobalesConstruidos();
