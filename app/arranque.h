#pragma once
// Start-up and shut-down of the program's services, before and after the
// windows: options, configuration, trace, folders, companion parameters,
// INI, translator, users and login.

#include <memory>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"

struct ServiciosPrograma {
  std::unique_ptr<CLineaComandos> linea;
  std::unique_ptr<TarsyCfg> cfg;
  std::unique_ptr<TarsyFendral> fendral;
  std::vector<std::string> parametros_simulados;  // outlives fendral
  bool simulados_leidos = false;                    // "ParamsTools.txt" was read
  bool modo_cli = false;
  // A batch run's own trace file until its start-up scans ("_Tracelog<pid>.txt").
  std::string traza_proceso;
};

// The settings copy buffer (empty), options, configuration, trace, folders,
// companion parameters and INI, in their start-up order, then the XML
// documents' DTD and stylesheet (a missing one is shown) and the sessions'
// XML table; false ends the program.
bool ArrancaServicios(ServiciosPrograma& s, int argc, char** argv);
// The translator with the configured language and its data file.
bool ArrancaTraductor(ServiciosPrograma& s);
// The session manager's start-up, the session list and the start-up scans
// of the device profiles, configurations, compact configuration files and
// user curves, untraced; tracing is then on again, into the named file
// (empty: "_TraceLog.txt" of the current folder).
void ArrancaExploraciones(const char* traza = "");
// The start-up scans (a batch run then traces into the main trace file);
// the users file; then, in interactive mode, the login (a start by the
// companion tool too). False when the user cancelled the login: the program
// ends.
bool ArrancaUsuarios(ServiciosPrograma& s);
// The first of the checks of the companion tool's two CSV exchange paths
// that failed, in the order they are made.
enum class FalloIntercambioCsv {
  kSinComprobar,  // not a start that hands them over
  kNinguno,
  kCid2TarsyNulo,
  kTarsy2CidNulo,
  kCid2TarsyBlanco,
  kTarsy2CidBlanco,
  kCid2TarsyIlegible,
};
// At an interactive start with 7 arguments or more, or with none and the
// simulated table read, the exchange paths must both be there and the first
// readable: the first failing check is traced (an unreadable file is also
// told to the user) and both paths are dropped, so the exchange features
// see none.
FalloIntercambioCsv CompruebaFicherosIntercambio(TarsyFendral& fendral, int argc, bool simulados_leidos);

// Releases them in the shut-down order (the session list and the registered
// configurations first; the configuration writes its INI), the copied
// settings last.
void ParaServicios(ServiciosPrograma& s);
