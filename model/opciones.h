#pragma once
// Option lists of enumerated settings: the magnitude and signal options made
// from the device's tables, and the comparisons of option lists and setting
// definitions used when several settings are edited or pasted together.
//
// Option arrays belong to the setting's additional information and live in
// the C allocator (freed by LiberaInfoAdicAjuste); the fillers grow them with
// realloc and leave exactly num_ops entries.

#include <cstdint>

#include "model/logical_device.h"

// Appends to a DDWORDENUM_MED setting's options, in table order, one option
// per magnitude whose class letter is among the setting's class letters: the
// magnitude's universal number and its name (DameTextoMagnitudUniv without
// the number), cut to the option's field.
void RellenaOpcionesMagnitudes(NODO_AJUSTE* p_ajuste, int32_t n_rec_mags, const REC_MAG* p_rec_mags);
// Appends to a DDWORDENUM_SEN setting's options, in table order, one option
// per signal whose connection letter (conect_sen) is in the first letter text
// and whose class letter (clase_sen) is in the second, as the signal choice
// dialog offers them; the text is the signal's name without the number.
// Returns the setting's new option count (0 for a setting it cannot fill).
int32_t RellenaOpcionesSeniales(NODO_AJUSTE* p_ajuste, int32_t n_rec_sens, const REC_SEN* p_rec_sens);

// The same for every DDWORDENUM_MED (DDWORDENUM_SEN) setting of the device's
// settings list, with the device's own tables. The list must be built.
void RellenaOpcionesAjustesMed(LOGICAL_DEVICE* p_LD);
void RellenaOpcionesAjustesSen(LOGICAL_DEVICE* p_LD);

// True when the first num_ops entries of both lists have the same values and
// texts.
bool MismasOpciones(int32_t num_ops, const OPCION_ENUM* a, const OPCION_ENUM* b);
// When no option has the value, appends (valor, "<<op=%d>>") and counts it;
// true when it was appended. An unreadable list is reported and left alone.
bool AnadeOpcionSiFalta(int32_t* num_ops, OPCION_ENUM** p_ops_enum, int32_t valor);

// True when two settings that may be edited together have the same
// definition: same type, and by type the same option texts or lists, float
// step and limits within the pattern's step, integer limits and steps, or MAC
// range. A type outside those is reported and false.
bool ComparaDefinicionAjustes(const NODO_AJUSTE* p_ajuste_patron, const NODO_AJUSTE* p_ajuste);
