#pragma once
// What the device's configuration panel decides and does apart from its
// widgets: its rows, the texts of its cells, the choice of a new
// configuration, and the runs of the two outside programs that check a
// configuration (the log tool) and a language (the language manager). The
// programs are started through HerramientasConfig, so that tests put their
// own in place.

#include <cstdint>
#include <string>
#include <vector>

#include "model/tipos.h"

struct LOGICAL_DEVICE;

// Row kinds, in the order the rows are inserted.
constexpr int32_t T_CONFIGURACION = 0;
constexpr int32_t T_CURVA_USUARIO = 1;
constexpr int32_t T_IDIOMA = 2;
// Value sides are REMOTO (the device's current value) and LOCAL (the new one
// chosen on the PC).

struct FILA_CONFIG {
  uint8_t ultima = 0;  // no row follows: the tree connector ends here
  int32_t tipo = T_CONFIGURACION;
  bool operator==(const FILA_CONFIG&) const = default;
};
// One row per part the device's model has: configuration, curve, language.
std::vector<FILA_CONFIG> FilasConfiguracion(const LOGICAL_DEVICE* p_LD);

// The row's name, translated.
std::string NombreFilaConfig(int32_t tipo);
// Whether the cell of that row and side holds a value.
bool CeldaConValor(const LOGICAL_DEVICE* p_LD, int32_t tipo, int lado);
// The cell's text: identities with the descriptive switch on, paths off.
// Empty for a cell without a value.
std::string TextoCeldaConfig(const LOGICAL_DEVICE* p_LD, int32_t tipo, int lado, bool descriptivo);
// The switch shared by every configuration list of the run.
bool& TextosDescriptivosConfig();

// The device's language record (26 octets): its name from octet 3 (21
// characters at most) and its version at octets 24-25.
void LeeRegistroIdioma(const uint8_t registro[26], LOGICAL_DEVICE* p_LD);

// Whether the log tool's buttons of the configuration row are enabled, for
// the new configuration chosen.
bool BotonesConfiguracionActivos(const LOGICAL_DEVICE* p_LD, bool lanzado_por_fendral);
// A new configuration file becomes the device's: its identity (a compact
// file's joined as identifier_version_checksum) and the compiled file's
// path beside it. Its check is to be run again.
void PonConfiguracionNueva(LOGICAL_DEVICE* p_LD, const std::string& path);
// Whether the new configuration is a compact file (extension "cpt", any case).
bool ConfiguracionNuevaEsCompacta(const LOGICAL_DEVICE* p_LD);

// The outside programs. Each run blocks until the program ends, but for the
// language manager's edit run.
class HerramientasConfig {
 public:
  virtual ~HerramientasConfig() = default;
  // The log tool with its arguments (after the program); 0 when it ran,
  // else the system error of the start.
  virtual int EjecutaBrimwell(const std::string& exe, const std::vector<std::string>& argumentos, bool minimizada);
  // The language manager, hidden and waited for / visible and not waited
  // for; 0 or the error of its start or wait.
  virtual int32_t ValidaIdioma(const std::vector<std::string>& argumentos);
  virtual int32_t EditaIdioma(const std::vector<std::string>& argumentos);
  virtual void AvisoDesarrollador() {}
};
HerramientasConfig& Herramientas();
// null puts the plain one back (no language manager).
void FijaHerramientas(HerramientasConfig* h);

// The log tool's result file: a decimal code, one separator character and a
// message of at most 128 characters, cut at the first line feed. A file
// that does not start with a number gives code -1.
void LeeResultadoBrimwell(const std::string& contenido, int* codigo, std::string* mensaje);
// The five lines of the parameters file of a check: model code, the new
// configuration, the language data and environment files ("NULL" when
// absent), the compiled file.
std::vector<std::string> LineasParametrosBrimwell(const LOGICAL_DEVICE* p_LD);
// Checks and compiles the new configuration with the log tool; true when it
// did (cfp_validado).
bool ValidaConfiguracion(LOGICAL_DEVICE* p_LD);
// Edits the configuration with the log tool; true when the list changed.
bool EditaConfiguracion(LOGICAL_DEVICE* p_LD);

// The language manager's arguments, the pieces in order.
std::vector<std::string> ArgumentosGestorIdiomasLista(const LOGICAL_DEVICE* p_LD, bool validacion);
// Validates the new language; true when the manager wrote the validated
// file (idioma_validado).
bool ValidaIdiomaLM(LOGICAL_DEVICE* p_LD);
void EditaIdiomaLM(LOGICAL_DEVICE* p_LD);
