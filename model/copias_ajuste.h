#pragma once
// Bulk moves of setting values: between the device copy and the PC copy,
// between tables of the PC copy, and default values written into the PC copy.
// Each keeps the presence bits and the device's difference count up to date.
//
// A copy is taken only from a slot that holds a value: a table never read
// from the device does not replace what the user set up in the PC copy, and
// a PC table never filled is not sent into the device copy.

#include <cstdint>
#include <vector>

#include "model/logical_device.h"

// The string-table text shown when the device has no new settings to copy.
constexpr int IDS_NO_HAY_AJUSTES_NUEVOS = 469;  // "No hay ajustes nuevos"

// Copy selectors of IgualaValoresPCyRele and RecorreAjustesCopiaPCRele.
constexpr int32_t COPIA_RELE_A_PC = 0;  // the PC copy takes the device values
constexpr int32_t COPIA_PC_A_RELE = 1;  // the device copy takes the PC values (after a send)

// modo COPIA_PC_A_RELE: no difference remains; modo COPIA_RELE_A_PC: the PC
// copy takes every device value, then the per-table rules run on every table.
// The settings views are told to repaint.
void IgualaValoresPCyRele(LOGICAL_DEVICE* p_LD, int32_t modo);
// CopiaPCARele (modo 1) or CopiaReleAPC (modo 0) on every setting below the
// group; another mode is reported and nothing changes.
void RecorreAjustesCopiaPCRele(GRUPO_AJUSTES* p_grp, int32_t n_tablas, int32_t modo);

// Device copy := PC copy, for every slot (table) whose PC value is present:
// the slot's device value becomes present and valid and its difference is
// recounted. The records of DEDS, DSDSLEDS and DEDS8KVE are slot 0 alone.
void CopiaPCARele(NODO_AJUSTE* p_ajuste, int32_t n_tablas);
// PC copy := device copy, for every slot whose device value is present. An
// invalid device value is not taken: the PC value stays, or the default is
// written when there is none. DMASCS is taken as it is.
void CopiaReleAPC(NODO_AJUSTE* p_ajuste, int32_t n_tablas);

// PC value of table origen copied to table destino of a setting with
// tables; false when origen holds no PC value (or the type has no such
// copy, reported).
bool CopiaValorEntreTablas(NODO_AJUSTE* p_ajuste, int32_t origen, int32_t destino);
// Marks the settings of the scope (kSettingsSelected: the selected entries of
// the list, kSettingsOfPanel: every entry, kSettingsAll: every setting of the
// device) and copies table origen to table destino in those with tables.
// True when something was copied. The list stays the caller's.
bool MarcaAjustesYCopiaTablas(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, int32_t origen,
                              int32_t destino, int32_t alcance);
// The copy-tables command: asks the UI host for scope, source and
// destination, copies and applies the per-table rules on the destination.
// The list is released. True when something was copied.
bool AbreDlgCopiaTablas(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D);

// Defaults into every table of every setting, then the per-table rules on
// every table. False only when the settings tree is not built.
bool PonValoresPorDefectoLD(LOGICAL_DEVICE* p_LD);
// The default-values command of one setting (choices 1 and 2) or of every
// setting (choice 3); desatendido takes choice 1 for the settings without
// tables without asking. True when defaults were written.
bool PonValoresPorDefectoDlg(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* p_ajuste, bool desatendido);
// The default-values command of the settings lists. With tabla_actual the
// settings without tables and the current table take them without asking.
// Shift, Control and Alt held when it starts write the alternate values
// instead. The list is released.
bool PonValoresPorDefectoSeleccion(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D, bool tabla_actual);
