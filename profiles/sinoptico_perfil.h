#pragma once
// The status synoptic of a device: a grid of cells that the status views draw
// instead of the status list, read from a file beside the device's profile
// with the profile's name and the extension ".S00".

#include <cstdint>
#include <string>

#include "model/logical_device.h"

// Kinds of cell, by keyword (compared without regard to case).
constexpr int32_t CELDA_TXT_FIJO = 0;
constexpr int32_t CELDA_TXT_D = 1;
constexpr int32_t CELDA_TXT_AJU = 2;
constexpr int32_t CELDA_TXT_EST = 3;
constexpr int32_t CELDA_ELEM_AJU = 4;
constexpr int32_t CELDA_ELEM_EST = 5;
constexpr int32_t CELDA_TABLA_ACTIVA = 6;

constexpr int32_t kMaxColumnasSinoptico = 100;
constexpr int32_t kMaxFilasSinoptico = 100;
constexpr int32_t kMaxValoresCelda = 16;
// An empty cell: no text, background and text in the colour F0F0F0.
constexpr int32_t kColorCeldaVacia = 15790320;

// One cell (136 bytes).
struct CELDA_SINOPTICO {
  int32_t tipo;
  char nombre[64];  // an acronym or a fixed text
  int32_t num_valores;  // 1 to 16
  int32_t valores[kMaxValoresCelda];  // 0 to 16777215
};

struct SINOPTICO {
  int32_t n_columnas;
  int32_t n_filas;
  int32_t* anchos_sinop;       // one per column, 1 to 1000
  uint8_t* bloqueos_sinop;     // one per column: 1 when the user may not change its width
  CELDA_SINOPTICO* tags_sinop;  // row by row
  uint8_t anchos_medidos;       // 1 once a grid widened the columns to their texts
};

// The kind of a cell keyword; any other keyword shows "%s ??" and gives -1.
int TipoCeldaSinoptico(const char* clave);

// The synoptic file of a profile: beside it, its name with ".S00".
std::string PathSinoptico(const std::string& path_perfil);
// Loads the synoptic of the device's profile when the file exists: the
// device's p_sinop and hay_sinoptico. Cells that name no setting or status
// element of the device become empty; a column of status cells and empty
// fixed texts only is locked. A file that cannot be read leaves the device
// without a synoptic (after the message with the file's line and field).
bool ObtenSinopticoEstado(LOGICAL_DEVICE* pLD, const std::string& path_perfil);
// Frees a synoptic and its arrays (null allowed).
void LiberaSinoptico(SINOPTICO* p);
