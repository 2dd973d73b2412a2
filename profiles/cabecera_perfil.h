#pragma once
// The header block "61850" of a device profile: the model's name, its number
// of settings tables, its identifier and the roots of its status, settings
// and actions trees. The lines that follow the trees (record kinds, event and
// signal types, oscillography, tabulated data and the further flags) are not
// read here yet.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Parser.h"
#include "profiles/arboles_perfil.h"
#include "profiles/formato_perfil.h"

constexpr int32_t kMaxTablasAjustes = 32;

struct CAB_61850 {
  char nombre[96];         // model code, '@' read as '#'
  char identificador[96];  // "*********" when the line gives none
  int32_t n_tablas;
  GRUPO_AJUSTES_PRC* p_raiz_ajustes;    // none for "SINAJUSTES"
  GRUPO_ESTADO_PRC* p_raiz_estado;      // none for "SINESTADO"
  GRUPO_ACCIONES_PRC* p_raiz_acciones;  // none for "SINACCIONES"
};

// Reads the block at its place in the file (opened anew) or in an open
// stream. None on failure, after the readers' messages (a file that cannot be
// opened gives none without a message).
CAB_61850* LeeCabeceraPerfil(const std::string& path, UBICACION_BLOQUE bloque);
CAB_61850* LeeCabeceraPerfil(CFlujoTexto& f, UBICACION_BLOQUE bloque);
// The name line and the three tree lines, the stream on the name line; the
// trees' acronym sets are separate, so that an acronym may repeat across
// trees. False after the messages; what was read stays in the record.
bool LeeNombreYArbolesCabecera(CFlujoTexto& f, CAB_61850* p_cab, int& linea);

// Frees the trees; the record itself belongs to its owner.
void LiberaCabecera61850(CAB_61850* p_cab);

struct LiberadorCabecera61850 {
  void operator()(CAB_61850* p_cab) const {
    LiberaCabecera61850(p_cab);
    std::free(p_cab);
  }
};
using CabeceraPerfil = std::unique_ptr<CAB_61850, LiberadorCabecera61850>;
