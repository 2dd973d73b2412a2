#pragma once
// The choice of a configuration file for a simulated or emulated device whose
// profile takes one: the candidate rows (the registered configurations and
// compact configuration files), whether a file suits the device, the order
// of the list and what the file dialog shows for a file. The dialogs
// themselves belong to the user interface, which installs the choice.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sessions/equipos_simulados.h"

// One candidate file.
struct FILA_CFP_CPT {
  std::string identificador;  // identifier_version_number
  std::string path;
  std::string modelos;  // "[Todos]" (translated) for a ".cfp", else the models text of the CPT
  uint8_t formato = 0;  // 1: made by the log tool (Brimwell); 0: by the companion tool (Fendral)
  uint8_t valido = 0;   // 1 when the file suits the device
};

// Fills a row from a file: a ".cfp" (any case) by its configuration
// identification, any other as a CPT. False when the file cannot be read
// as either.
bool LeeIdentificacionCfpCpt(const std::string& path, FILA_CFP_CPT* fila);

// Whether the row's file suits the device; when it does not, the reason in
// *mensaje (null allowed). A CPT must name one of the four reference texts.
bool CompruebaModeloFicheroCfpCpt(const FILA_CFP_CPT& fila, const ELECCION_CONFIGURACION& eleccion,
                                  std::string* mensaje);

// The rows of the list: every registered configuration (valid) and every
// registered CPT (valid when it suits the device).
std::vector<FILA_CFP_CPT> CargaConfiguraciones(const ELECCION_CONFIGURACION& eleccion);

// How the list is sorted; one state for every list of a run, so the user's
// last order is the next list's.
struct ORDEN_CFP_CPT {
  int columna = 0;  // 0 identity, 1 path, 2 models
  bool ascendente[3] = {true, true, true};
};
ORDEN_CFP_CPT& OrdenCfpCpt();
// A click on header column: the sort column again toggles its direction,
// another of the first three becomes the sort column; any other changes
// nothing.
void PulsaColumnaCfpCpt(ORDEN_CFP_CPT& orden, int columna);

// Strict order of two rows: the sort column's key, then the other two, each
// without regard to case and in its own column's direction. Paths compare
// by extension first.
bool ComparaFilasCfpCpt(const FILA_CFP_CPT& a, const FILA_CFP_CPT& b, const ORDEN_CFP_CPT& orden);
// The indexes of the rows in that order.
std::vector<int> OrdenaFilasCfpCpt(const std::vector<FILA_CFP_CPT>& filas, const ORDEN_CFP_CPT& orden);

// "Brimwell" or "Fendral".
const char* NombreFormatoCfpCpt(uint8_t formato);

// The file filter of the browse button, as the Windows dialogs write it.
std::string FiltroExaminarCfpCpt(TIPO_SESION tipo);

// What the file dialog shows for a file name: the five values (path,
// identity, models, format name, message) and whether OK may be pressed.
struct IDENTIFICACION_FICHERO_CFP_CPT {
  std::string valores[5];
  bool aceptable = false;
};
IDENTIFICACION_FICHERO_CFP_CPT IdentificaFicheroCfpCpt(const std::string& path, const ELECCION_CONFIGURACION& eleccion);

// The dialog that lets the user choose: true with a path, false when cancelled.
using DialogoEleccionCfpCpt = std::function<bool(const ELECCION_CONFIGURACION& eleccion, std::string* path)>;
// The choice: the companion tool's configuration when it is offered and
// handed over, with no dialog; otherwise the dialog's answer, true when it
// ended with OK and a path.
bool EligeFicheroCfpCpt(const ELECCION_CONFIGURACION& eleccion, std::string* path,
                        const DialogoEleccionCfpCpt& dialogo);
