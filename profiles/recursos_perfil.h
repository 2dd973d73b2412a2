#pragma once
// The tables by which the program names and converts what a device reports
// ("CFG_RECURSOS": signals, magnitudes, commands, unit ranges, unit
// overrides, signal groups), and the smaller blocks that complete a profile:
// settings shown with status elements ("ESTADOS_CONCATENADOS"), fileSet codes
// ("FILESET"), related-settings checks ("RelatedSettingsValidationFns") and
// the profile's own text tables ("TEXTOS", "CFG_TEXTOS" in a CFG file).
//
// Records are zeroed C allocations; each release frees what the record points
// to, the record itself belongs to its owner (the deleters below free both).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Parser.h"
#include "core/traductor.h"
#include "model/recursos.h"
#include "profiles/formato_perfil.h"

constexpr int32_t kMaxElementosRecursos = 10000;
constexpr int32_t kMaxEntradasFileSet = 20000;
constexpr int32_t kNumGruposSenialesDefecto = 26;

struct CAB_BLOQUE_PRC_RECURSOS {
  int32_t n_rec_sens;
  REC_SEN* p_rec_sens;
  int32_t n_grupos_sens;  // -1 while the block gives none
  GRUPO_SENIALES* p_grupos_sens;
  int32_t n_rec_mags;
  REC_MAG* p_rec_mags;
  // The four integers after the magnitudes, taken as they are.
  int32_t contadores[4];
  int32_t n_rec_mandos;
  REC_MANDO* p_rec_mandos;
  LISTA_UNIDADES unidades;
};

struct CAB_BLOQUE_PRC_FILESET {
  int32_t num;
  ENTRADA_FILESET* p_entradas;
};

struct CAB_BLOQUE_PRC_RELATEDSETTINGS {
  int32_t num;
  VALIDACION_RELACIONADA* p_entradas;
};

// Readers: each positions itself on its block in the file (opened anew) or in
// an open stream, and returns a new record, or none after its messages. A
// translator is given for CFG files (texts are looked up in it first, and the
// signal groups are neither defaulted nor checked) and none for profiles; the
// fileSet flag adds the acronyms of signals and the identifiers of
// magnitudes.
CAB_BLOQUE_PRC_RECURSOS* LeeBloqueRecursos(CFlujoTexto& f, UBICACION_BLOQUE bloque, TablaTraducciones* p_trd,
                                           bool fileset);
CAB_BLOQUE_PRC_RECURSOS* LeeBloqueRecursos(const std::string& path, UBICACION_BLOQUE bloque,
                                           TablaTraducciones* p_trd, bool fileset);
CAB_ESTADOS_CONCATENADOS* LeeEstadosConcatenados(CFlujoTexto& f, UBICACION_BLOQUE bloque);
CAB_ESTADOS_CONCATENADOS* LeeEstadosConcatenados(const std::string& path, UBICACION_BLOQUE bloque);
CAB_BLOQUE_PRC_FILESET* LeeBloqueFileSet(CFlujoTexto& f, UBICACION_BLOQUE bloque);
CAB_BLOQUE_PRC_FILESET* LeeBloqueFileSet(const std::string& path, UBICACION_BLOQUE bloque);
CAB_BLOQUE_PRC_RELATEDSETTINGS* LeeRelatedSettings(CFlujoTexto& f, UBICACION_BLOQUE bloque);
CAB_BLOQUE_PRC_RELATEDSETTINGS* LeeRelatedSettings(const std::string& path, UBICACION_BLOQUE bloque);
// A new table of the profile's own texts, read as a language data file.
std::unique_ptr<TablaTraducciones> LeeBloqueTextos(CFlujoTexto& f, UBICACION_BLOQUE bloque);
std::unique_ptr<TablaTraducciones> LeeBloqueTextos(const std::string& path, UBICACION_BLOQUE bloque);

// Writes the signal table of a "TEXTOS" block to "seniales.xls" in the work
// folder: each signal's universal number and acronym. False when the table
// cannot be read or the file cannot be written (the rows read before a bad
// one are kept).
bool ExportaSenialesXls(CFlujoTexto& f, UBICACION_BLOQUE bloque);
bool ExportaSenialesXls(const std::string& path, UBICACION_BLOQUE bloque);

void LiberaRecursosCfg(CAB_BLOQUE_PRC_RECURSOS* p);
void LiberaListaUnidades(LISTA_UNIDADES* p);
void LiberaEstadosConcatenados(CAB_ESTADOS_CONCATENADOS* p);
void LiberaBloqueFileSet(CAB_BLOQUE_PRC_FILESET* p);
void LiberaRelatedSettings(CAB_BLOQUE_PRC_RELATEDSETTINGS* p);

struct LiberadorRecursos {
  void operator()(CAB_BLOQUE_PRC_RECURSOS* p) const {
    LiberaRecursosCfg(p);
    std::free(p);
  }
  void operator()(CAB_ESTADOS_CONCATENADOS* p) const {
    LiberaEstadosConcatenados(p);
    std::free(p);
  }
  void operator()(CAB_BLOQUE_PRC_FILESET* p) const {
    LiberaBloqueFileSet(p);
    std::free(p);
  }
  void operator()(CAB_BLOQUE_PRC_RELATEDSETTINGS* p) const {
    LiberaRelatedSettings(p);
    std::free(p);
  }
};
template <class T>
using BloqueRecursos = std::unique_ptr<T, LiberadorRecursos>;
