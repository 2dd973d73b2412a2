#pragma once
// The opening of sessions: an emulated or simulated one from a model per
// address, a live one from an installation file; and what their dialogs
// decide apart from their windows: the model filter with its completion,
// the model details, the assignment and the address mask. The batch
// commands open their sessions through the same functions, with no window.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/instalacion_sbs.h"
#include "sessions/equipos_simulados.h"

constexpr int32_t SIN_MODELO = -1;           // an address without a device
constexpr int32_t SIN_MODELO_LISTA = 10000;  // the same inside the emulation dialog's list

// Creates the session of the assignment (a catalogue index or SIN_MODELO per
// address) and registers it with the user interface as "***", start mode 0.
// Outside batch mode the configurations are scanned again first. False when
// no session opened.
bool AbreSesion(const int32_t indices[kNumDireccionesSimuladas], TIPO_SESION tipo, bool batch);
// Creates the live session of the installation with the addresses of the
// mask below num_dirs and registers it under nombre with start mode modo;
// a batch GETMEAS registers it as "***" with mode 0. False when no session
// opened.
bool AbreSesionComunicacion(const INSTALACION_SBS& sbs, const char* nombre, int num_dirs, const uint8_t* mascara,
                            uint8_t hilos, int32_t modo, bool batch, const char* comando);

// Whether a model's name (upper case) matches the filter: an empty filter
// and a filter that starts the name do; otherwise position by position from
// the filter's last character, '?' matching any, with the product-line
// equivalences at positions 5 and 0.
bool CoincideFiltroModelo(const std::string& nombre, const std::string& filtro);

// A model of the catalogue as the emulation dialog lists it.
struct MODELO_EMULACION {
  int32_t indice = 0;  // in the catalogue
  std::string identificador;
  std::string path;  // of its ".prp"
  std::string nombre;
  int32_t version_minima = 0;  // major * 100 + minor; 0 none
  bool existe = true;          // its ".prp" is there
};
// The catalogue (the profile table) in its order; with a companion tool's
// profile, only the models whose ".prp" file name without extension is it,
// ignoring case.
std::vector<MODELO_EMULACION> ModelosEmulacion(const char* perfil_companero);
// The catalogue index of the installed profile the companion tool named (the
// same match as above), SIN_MODELO when none is or no name was given.
int32_t IndicePerfilCompanero(const char* perfil_companero);

// The filter of the emulation dialog between changes of its text.
struct FILTRO_MODELOS {
  std::string ultimo;           // the last text that matched
  std::size_t completado = 0;   // the length a completion reached; 0 none
};
struct RESULTADO_FILTRO {
  std::string texto;         // what the filter shows, caret at its end
  std::vector<int> modelos;  // positions in `modelos` that match, in order
  bool restaurado = false;   // nothing matched: back to the last text
};
// A change of the filter text to `texto`: the models that match (only those
// whose ".prp" exists), the completion of the characters they all share next
// and the remembered state.
RESULTADO_FILTRO CambiaFiltroModelos(FILTRO_MODELOS* estado, const std::string& texto,
                                     const std::vector<MODELO_EMULACION>& modelos);

// The identifier as the details show it: 11 or 12 characters whole in the
// first value; 16 as the first 8 and the last 8 in four pairs each followed
// by a blank. Other lengths are reported and shown whole.
void TextoIdentificadorModelo(const std::string& id, std::string* primero, std::string* segundo);
// "%d.%02d", or "*.**" for 0.
std::string TextoVersionModelo(int32_t version);
// Whether the program may take the model.
bool ModeloAsignable(int32_t version_programa, int32_t version_minima);

// The caller's assignment from the dialog's list values: SIN_MODELO_LISTA
// (or anything negative) is SIN_MODELO.
void AsignacionDeLista(const std::vector<int32_t>& valores, int32_t indices[kNumDireccionesSimuladas]);

// The installation dialog of "Comunicar" and of the batch commands' -COMMSFILE.
struct CFG_SESION {
  bool listo = false;  // the file could be read
  INSTALACION_SBS sbs;
  std::string contenido;  // the whole file, for the preview
};
CFG_SESION LeeCfgSesion(const std::string& path);
// The text of an installation file for a preview, in UTF-8; empty when it
// cannot be read or is larger than an installation ever is.
constexpr std::uintmax_t kMaxVistaPrevia = 1 << 20;
std::string TextoVistaPrevia(const std::string& path);
// The chosen addresses into the mask (256 bits, cleared first). False,
// with nothing written, when a PROCOME30 installation has more than one
// chosen: it takes a single address.
bool AceptaDireccionesCfgSesion(const CFG_SESION& cfg, const std::vector<int>& direcciones, uint8_t mascara[32]);
