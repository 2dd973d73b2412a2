#pragma once
// The tabulated data of a device as its protocol profile defines them: up to
// ten tables, each asked by its own INF and made of named elements at fixed
// places of the device's records. The definitions are the last part of the
// protocol text and are read with the field readers of the profile files;
// the rows of a table are cut out of the device's answer by them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/datos_tabulados.h"

class CFlujoTexto;
struct LOGICAL_DEVICE;

constexpr int32_t kMaxDatosTabuladosP30 = 10;
constexpr int32_t kMaxElemsDatoTabuladoP30 = 255;
// Acronyms are kept to 95 characters.
constexpr std::size_t kTamAcronimoDT = 96;
// A device record of tabulated data is at most this long (its length travels
// in one octet).
constexpr int32_t kMaxLongitudRegistroDT = 255;

// One element of a table: where it lies in the device's record and its two
// forms.
struct ELEM_DT_PRC {
  char acro_elem_DT[kTamAcronimoDT] = {};
  int32_t IDTipoDatoLocal = -1;
  int32_t IDTipoDatoRemoto = -1;
  int32_t tamanioRemoto = -1;
  int32_t tamanioLocal = -1;
  int32_t posic_comms = 0;
};

// One table: its acronym, the INF that asks for it, its elements and the
// length of its record (the largest element end, position plus device size).
struct DT_PRC {
  char acro_DT[kTamAcronimoDT] = {};
  uint8_t INF = 0;
  int32_t num_elems = 0;
  std::vector<ELEM_DT_PRC> elems;
  int32_t longitud_registro = 0;
};

// Reads the definitions from the stream: the count line, then each table's
// line and its elements' lines. A count that is not a whole number from 0 to
// 10 gives no tables and true. A definition that cannot be read is shown in
// a message box and gives false, leaving defs as it was.
bool LeeDatosTabuladosP30(CFlujoTexto& f, std::vector<DT_PRC>* defs);

// The same from the protocol text left after the earlier parts, which is
// written, with two closing lines, to a temporary file of a private folder
// of the temporary folder and read back; both are removed once read. A
// temporary file that cannot be made is reported ("f_temp != NULL") and gives
// false.
bool LeeDatosTabuladosTextoP30(std::string_view texto, std::vector<DT_PRC>* defs);

// The first table of that acronym, the first element of that acronym of a
// table (exact comparisons); null when none.
const DT_PRC* BuscaDatoTabuladoP30(const std::vector<DT_PRC>& defs, const char* acro_DT);
const ELEM_DT_PRC* BuscaElemDatoTabuladoP30(const DT_PRC& def, const char* acro_elem_DT);

// What cutting the rows of a table out of an answer gave.
enum class RESULTADO_FILAS_DT {
  // No answer or records of length 0: the rows were left as they were.
  sin_cambios,
  // Every record became a row.
  filas,
  // The answer is not whole records of that length, or the length is larger
  // than the table's record or than any device record: the rows were left as
  // they were.
  longitud_mala,
  // An element type of the request is none of 0 to 4: the rows built before
  // it stay.
  tipo_malo,
};

// The rows of the request's table from the records of an answer (les octets
// each): the rows are emptied, then one row per record holds one value per
// element of the request, in the request's order, converted to its local
// form. An element the table lacks is reported and gives 0; one that lies
// beyond the record is read nowhere and gives 0. Magnitude numbers are made
// local by the device's table (ld; none: as they come).
RESULTADO_FILAS_DT FilasDatosTabuladosP30(const DT_PRC& def, TABLA_DT* peticion, const LOGICAL_DEVICE* ld,
                                          uint32_t les, const uint8_t* datos, std::size_t longitud,
                                          std::vector<reg_y_selec>* filas);
