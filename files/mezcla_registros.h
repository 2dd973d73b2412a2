#pragma once
// Merging the records a settings document already holds with those of a new
// export: the old ones first, in their order, then each new record that
// equals none already taken. Equality looks at the fields that identify a
// record, through an index of them, so a merge stays linear in the records.

#include <cstdint>
#include <vector>

#include "model/registros.h"

class CMeltrixXML;

// Faults: equal when the start, trigger and end times are equal.
std::vector<FALTA_REG> MezclaFaltas(const FALTA_REG* viejos, int32_t n_viejos, const FALTA_REG* nuevos,
                                    int32_t n_nuevos);
// Historical records: equal time, equal number of groups and, group by
// group, equal magnitude numbers and minimum and maximum printed alike with
// "%G" (six significant digits).
std::vector<HISTORICO_REG> MezclaHistoricos(const HISTORICO_REG* viejos, int32_t n_viejos,
                                            const HISTORICO_REG* nuevos, int32_t n_nuevos);
// Events: equal time, event number and count of magnitudes, and for each of
// those magnitudes its number and its value as a float (a NaN never equals).
std::vector<SUCESO_REG> MezclaSucesos(const SUCESO_REG* viejos, int32_t n_viejos, const SUCESO_REG* nuevos,
                                      int32_t n_nuevos);

// Two record times are the same moment: calendar fields, milliseconds and
// flag bits 0 to 2 (the bad-format bit is no part of the moment).
bool MismaFechaRegistro(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b);

// The readers of a document's record sections (every record of the
// section), through which the merges of CMeltrixXML get the old records.
// The record imports fill them; a reader left empty fails the merge.
struct LECTORES_REGISTROS_XML {
  bool (*LeeFaltas)(CMeltrixXML* doc, std::vector<FALTA_REG>* registros) = nullptr;
  bool (*LeeHistoricos)(CMeltrixXML* doc, std::vector<HISTORICO_REG>* registros) = nullptr;
  bool (*LeeSucesos)(CMeltrixXML* doc, std::vector<SUCESO_REG>* registros) = nullptr;
};
LECTORES_REGISTROS_XML& LectoresRegistrosXML();
