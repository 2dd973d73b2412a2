#pragma once
// Combo boxes of the setting edit dialogs filled from option lists. Every
// filler empties the combo first, gives each row its option value as item
// data and sizes the drop-down (AjustaCombo).

#include <cstdint>

#include "model/info_adic.h"
#include "model/nodos.h"

class QComboBox;
class QWidget;

// A combo that stands for a sorted list: the rows the fillers add (not those
// they insert at a position) go in text order, case ignored, as such a list
// keeps them.
void MarcaComboOrdenado(QComboBox* combo);

// The texts of 0 and 1 of a DBOOL or DBITSIMPLE setting.
void LlenaComboBool(QComboBox* combo, const NODO_AJUSTE* p_ajuste);
void LlenaComboBitSimple(QComboBox* combo, const NODO_AJUSTE* p_ajuste);
// Each option at its position; at most 12 rows shown.
void LlenaComboOpcionesEnum(QComboBox* combo, const OPCION_ENUM* p_ops_enum, int32_t num_ops);
// The options of an enumerated setting into the dialog's combo id_control:
// the four plain enumerations at their positions, the magnitude and signal
// lists added (a sorted combo sorts them). Another type is reported and
// nothing is filled.
void LlenaComboEnum(QWidget* dialogo, const NODO_AJUSTE* p_ajuste, int id_control);
// "%02d - %s" (value, text) when numeradas, else the text alone; 18 rows shown.
void LlenaComboOpcionesNumeradas(QWidget* dialogo, int id_control, int32_t num_ops, const OPCION_ENUM* p_ops_enum,
                                 bool numeradas);
void LlenaComboNoSi(QComboBox* combo);   // "No" 0, "Si" 1
void LlenaComboOrAnd(QComboBox* combo);  // "OR" 0, "AND" 1
void LlenaComboNS(QComboBox* combo);     // translated "N" 0 and "S" 1
// The two texts of the DBITS option at index bit: 0 and 1.
void LlenaComboOpcionesEDFisica(QComboBox* combo, const OPCION_BIT* p_ops_0_1, int32_t bit);

// Selects the first row whose item data is the value; a value no row has is
// reported and gives false.
bool SeleccionaOpcionCombo(QComboBox* combo, int32_t valor);
