#pragma once
// The tabulated-data definitions of a device: read from its profile, copied
// into its model, checked against the protocol profile when the model is
// built, and filled with rows by the record views.

#include <cstddef>
#include <cstdint>
#include <vector>

struct LOGICAL_DEVICE;
struct reg_y_selec;

// One element of a tabulated-data definition (392 bytes).
struct ELEM_DT {
  char acro_elem_DT[96];
  char texto_cuarto[96];
  char texto_corto[64];   // translated
  char texto_largo[128];  // translated, '-' made a line feed
  int32_t tipo;           // 0 date (7 bytes), 1 and 2 (2 bytes), 3 and 4 (4 bytes)
  int32_t ancho;          // pixels: 7 per character of the short text + 12
};

// One tabulated-data definition. The record views add the rows they receive.
struct TABLA_DT {
  LOGICAL_DEVICE* p_LD;  // set by the device model
  char acro_DT[96];
  char texto_DT[64];  // translated
  int32_t num_elems;  // 1 to 255
  ELEM_DT* p_elems;
  int32_t ancho_columna0;         // starts at 30
  int32_t campo_orden_principal;  // 1-based
  int32_t campo_orden;            // starts at the main one
  uint8_t orden_ascendente;       // starts at 1
  // The rows the table's list shows, in display order; made by the list on
  // first use (FilasTablaDT) and freed with the device's tables. A copy of
  // the definition starts without rows.
  std::vector<reg_y_selec>* p_filas;
};

// One value of a row, 20 octets whatever the element: a date is a whole
// FECHA_HORA_REG, a 16-bit number its first 2 octets, a magnitude number and
// the 32-bit numbers their first 4 (little-endian); the rest is zero.
constexpr std::size_t TAM_VALOR_DT = 20;
struct VALOR_DT {
  uint8_t octetos[TAM_VALOR_DT] = {};
};
static_assert(sizeof(VALOR_DT) == TAM_VALOR_DT);

// One row of a tabulated-data table: a value per element of the table, in
// the table's element order, its two marks and the table it belongs to.
struct reg_y_selec {
  std::vector<VALOR_DT> r_DT;
  uint8_t seleccionado = 0;
  uint8_t guardado = 0;  // "#" in the list's first column
  TABLA_DT* p_contenedor = nullptr;
};

// The table's rows, made empty on first use.
inline std::vector<reg_y_selec>& FilasTablaDT(TABLA_DT* tabla) {
  if (tabla->p_filas == nullptr) tabla->p_filas = new std::vector<reg_y_selec>();
  return *tabla->p_filas;
}
