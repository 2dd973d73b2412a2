#include "app/arranque.h"

#include <unistd.h>

#include <cstdlib>

#include "core/comunes.h"
#include "core/comunes_ficheros.h"
#include "core/usuarios.h"
#include "model/buffer_copia.h"
#include "model/sesiones_ui.h"
#include "sessions/gestor_interno.h"

bool ArrancaServicios(ServiciosPrograma& s, int argc, char** argv) {
  InicCopyPaste();
  s.linea = std::make_unique<CLineaComandos>();
  s.modo_cli = PideModoLineaComandos(argc, argv);
  if (s.modo_cli) {
    s.linea->SetModoApp("CLI");
    s.linea->AnalizaArgumentos(argc, argv);
  }
  FijaLineaComandosPrograma(s.linea.get());

  s.cfg = std::make_unique<TarsyCfg>();
  FijaTarsyCfg(s.cfg.get());
  if (s.modo_cli) {
    s.traza_proceso = std::string(s.cfg->GetPathTmp()) + Formato("_Tracelog%d.txt", static_cast<int>(::getpid()));
    ActivaTraza(true, s.traza_proceso.c_str());
    TrazaPrintf("Fichero de trazas: %s", s.traza_proceso.c_str());
  } else {
    ActivaTraza(true, s.cfg->GetPathTraceLog());
  }
  s.cfg->PreparaDirectorios();

  const bool simulados = LeeParamsTools(&s.parametros_simulados);
  if (s.modo_cli) {
    s.fendral = std::make_unique<TarsyFendral>(s.parametros_simulados);
    s.fendral->PonSinParametros();
  } else if (argc <= 1 && simulados) {
    TrazaPrintf("SE USAN LOS PARAMETROS SIMULADOS");
    s.fendral = std::make_unique<TarsyFendral>(s.parametros_simulados);
  } else {
    s.fendral = std::make_unique<TarsyFendral>(argc, argv);
    EscribeParamsTools(argc, argv);
  }

  FijaTarsyFendralPrograma(s.fendral.get());
  s.cfg->LeeIni(s.fendral.get());
  s.cfg->EscribeIni();
  s.cfg->TrazaPaths();

  return true;
}

bool ArrancaTraductor(ServiciosPrograma& s) {
  InicTraductor(s.cfg->GetPathIdiomas(), false);
  CargaFicheroDatosIdioma();
  return true;
}

void ArrancaExploraciones(const char* traza) {
  ActivaTraza(false, traza);
  InicGestorInterno();
  InicializaGestorExterno();
  ActivaTraza(true, traza);
}

bool ArrancaUsuarios(ServiciosPrograma& s) {
  // The default trace name is a file of the current folder: a batch run,
  // started from any folder, leaves nothing there.
  ArrancaExploraciones(s.modo_cli ? s.cfg->GetPathTraceLog() : "");
  InicUsuarios();
  return s.modo_cli || IdentificaUsuario(s.fendral.get());
}

void ParaServicios(ServiciosPrograma& s) {
  LiberaSesionesInternas();
  FijaTarsyFendralPrograma(nullptr);
  s.fendral.reset();
  FijaTarsyCfg(nullptr);
  s.cfg.reset();
  FijaLineaComandosPrograma(nullptr);
  s.linea.reset();
  FinCopyPaste();
}
