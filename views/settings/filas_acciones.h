#pragma once
// What the actions list shows and does, apart from its widgets: its row
// records, the texts of an action's current value and value to set, the
// options offered for the value to set, the access an action needs, its
// path and the icons of the rows. No Qt here.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
struct ELEM_AGR;
struct GRUPO_ACCIONES;
struct NODO_ACCION;

// The only kind of row of the actions list.
constexpr int T_SELEC_ACCION = 0;

// The record of one row. Rows stand in depth-first order: the children of
// an expanded group follow it directly.
struct ITEM_ACS {
  ITEM_ACS* p_item_padre = nullptr;  // none for top-level rows
  bool es_ultimo = false;            // last child of its parent
  bool desplegado = false;
  int tipo_item = T_SELEC_ACCION;
  const ELEM_AGR* p_elems_agr_acc = nullptr;  // the parent group's child shown
  QPushButton* hwndBoton = nullptr;           // "Ejecutar"; none for group rows
};

int ProfundidadItemAcc(const ITEM_ACS* item);
// The node the row shows when it is of that kind; null otherwise.
NODO_ACCION* AccionItem(const ITEM_ACS* item);
GRUPO_ACCIONES* GrupoAccionesItem(const ITEM_ACS* item);
// The row's name: the group's text or the action's.
std::string TextoItemAcc(const ITEM_ACS* item);

// Which value of an action a text is of.
constexpr int VALOR_ACCION_ACTUAL = 0;    // as the device last gave it
constexpr int VALOR_ACCION_A_FIJAR = 1;   // what executing it sets
// The text of that value; false when there is none to show (a logic command
// without a state or a chosen option). Another action type is reported.
bool TextoValorAccion(std::string& texto, const NODO_ACCION* p_acc, int cual);

// Whether the value to set is chosen in the list: a bit, the active table or
// a logic command, once its value has been read.
bool AccionConEleccion(const NODO_ACCION* p_acc);
// The options the value to set is chosen from, (value, text) in order: the
// two bit texts, one per settings table, or a logic command's enabled
// options. Empty for the other types (reported).
std::vector<std::pair<int32_t, std::string>> OpcionesAccion(const NODO_ACCION* p_acc);
// The value to set as the options count it, and its storing back.
int32_t ValorAFijarAccion(const NODO_ACCION* p_acc);
void PonValorAFijarAccion(NODO_ACCION* p_acc, int32_t valor);

// The access executing needs: total for bits, counters, the clock and logic
// commands, modification for the active table. False after telling the user
// (the level refused, or a logic command without an enabled option).
bool PuedeEjecutarAccion(const NODO_ACCION* p_acc);

// The group path of the action with its own text at the end.
std::string DameRutaAccion(const NODO_ACCION* p_acc);

// The bitmap ids of the list, in the order they are loaded; the icon of a
// row; the user-group overlay.
constexpr int kNumBitmapsAcciones = 9;
extern const int kBitmapsAcciones[kNumBitmapsAcciones];
constexpr int kBitmapGrupoUsuarioAcc = 256;
// Position of the id in the set; 0 when absent.
int IndiceBitmapAccion(int id);
// The action's icon id (a logic command has none); 0 for none.
int IdBitmapAccion(const NODO_ACCION* p_acc);
// The group's or the action's icon id; 0 for none.
int IdBitmapItemAcc(const ITEM_ACS* item);
