#pragma once
// The device entries of simulated and emulated sessions: like a live
// session's, a loaded profile, the key "%03d.%s", optionally a configuration
// file and a protocol object opened on the profile, but no line. The model
// of each address is a position in the identifier list: the identifiers of
// the registered profiles in the catalogue's order (TablaPerfiles).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "comms/sesiones.h"

// Addresses 0 to 254.
constexpr int kNumDireccionesSimuladas = 255;

// The model of every device of a stored simulation session.
constexpr const char* kModeloSesionSimulada = "4QKTR7X215W";

// Seeds the program's pseudo-random generator with the time the first time
// it is called in the run; true when it did.
bool SiembraGeneradorUnaVez();

// The identifier at a model index; an index outside the list is reported
// ("0 <= val_dir", "val_dir < num_idents") and gives an empty text.
std::string DameIdentSimulado(int32_t indice);


// What the choice of a configuration is told about a device whose profile
// takes one.
struct ELECCION_CONFIGURACION {
  std::string nombre;  // "%03d.%s": address and identifier
  bool ofrece_fendral = false;  // the companion tool's configuration comes first
  TIPO_SESION tipo = SES_SIMULACION;
  std::string nombre_sin_asteriscos;  // the profile header's name
  std::string nombre_asteriscos_x;
  std::string ident_cabecera;
  std::string identificador;  // the entry's
};
// Gives the chosen file's path and true, or false for no configuration.
using EligeConfiguracion = std::function<bool(const ELECCION_CONFIGURACION& eleccion, std::string* path)>;
// Installs the choice (the user interface's dialog); an empty one restores
// the choice without a dialog: the companion tool's configuration when it
// is offered and handed over, else none.
void FijaEleccionConfiguracion(EligeConfiguracion elige);
// Asks the installed choice.
bool EligeConfiguracionInstalada(const ELECCION_CONFIGURACION& eleccion, std::string* path);

// One entry per address whose model index is not -1, in address order; an
// address whose profile is unknown, unusable or does not open is left out.
// A chosen compact configuration (".CPT" or ".cpt") becomes the ".cfp" of the
// same name beside it. None (after a message) when no address opened.
LISTA_PAR_EQ* CreaEquiposSimuladosElegidos(const int32_t indices[kNumDireccionesSimuladas], SESION_INT* ses);

// A model's configuration taken out of a substation description (".CID") or
// a configuration archive (".TCF") into the file destino; true on success.
// The settings-files side installs it; until then every extraction fails.
using ExtraccionCIDTCF = std::function<bool(const std::string& origen, const std::string& destino,
                                            const std::string& extension, const std::string& modelo)>;
// An empty one takes it away again.
void FijaExtraccionCIDTCF(ExtraccionCIDTCF extrae);
// Why the last extraction of the command line's configuration failed, in one
// line naming the file ("... : path: reason"), when the XML layer could not
// read it; empty otherwise, and emptied by each new attempt.
std::string& MotivoConfiguracionLineaComandos();

// As CreaEquiposSimuladosElegidos, for the models and configuration the
// command line names (-MODEL, -CONFIG), with no dialog: an address whose
// profile is unknown or unusable, and a configuration that cannot be
// extracted, end the whole build with none and no message.
LISTA_PAR_EQ* CreaEquiposSimuladosPreasignados(const int32_t indices[kNumDireccionesSimuladas], SESION_INT* ses);

// The access code of a stored simulation session: [SIMULACION] "codigo" of
// the INI file, shipped blank; empty when the file or the key is missing.
std::string LeeCodigoSesionSimulada(const std::string& path_ini);

// The devices of a stored simulation session: one of model
// kModeloSesionSimulada per address below num_dirs whose bit is set in the
// mask (bit n: byte n / 8, bit n % 8). Each address first asks for the
// access code until it is typed right; a cancel leaves the address out. None
// (after a message) when no address opened.
LISTA_PAR_EQ* CreaEquiposSimuladosSesion(int num_dirs, const uint8_t* mascara, SESION_INT* ses);
