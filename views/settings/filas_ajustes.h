#pragma once
// What the settings and actions panels show, apart from their widgets: one
// row per child of the group with the texts of its columns, the paths that
// title the panels, and the first read of a device's settings when a panel
// first shows. No Qt here.

#include <cstdint>
#include <string>
#include <vector>

#include "model/texto_info_ajuste.h"  // DameRutaAjuste
#include "platform/message_bus.h"

struct GRUPO_AJUSTES;
struct GRUPO_ACCIONES;
struct NODO_AJUSTE;
struct LOGICAL_DEVICE;
struct ITEM_LISTA_ID;

// A row of the settings list: the child {kind, node} and its texts. The two
// values are those of the device's current table; empty when that copy holds
// none or the row cannot hold a value (groups, bit and mask settings, logic).
struct FILA_AJUSTE {
  int32_t tipo = 0;  // D_AJUSTE or D_GRUPO_AJUSTES
  void* nodo = nullptr;
  std::string texto;
  bool con_valor = false;
  std::string valor_equipo;
  std::string valor_pc;
};
std::vector<FILA_AJUSTE> FilasGrupoAjustes(GRUPO_AJUSTES* p_grp);
// Whether a setting of that type shows a value of its own in the list.
bool PuedeTenerValor(int32_t tipo_aj);

// The tables tooltip of a value cell: one line per table of the device,
// "T1: value units", or "T1: ******" where that copy (REMOTO or LOCAL) holds
// no value; at most kMaxTextoTablas bytes, whole characters.
constexpr std::size_t kMaxTextoTablas = 511;
std::string TextoTablasAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem);

// The settings a selection edits together: each selected setting, and every
// setting below a selected group, that holds a PC value in its current
// table; false as soon as one cannot be edited together with the first.
bool RecogeSeleccionAjustes(const std::vector<ITEM_LISTA_ID*>& seleccion, std::vector<NODO_AJUSTE*>* lista);

// A row of the actions list: the child {kind, node} and its text.
struct FILA_ACCION {
  int32_t tipo = 0;  // D_ACCION or D_GRUPO_ACCIONES
  void* nodo = nullptr;
  std::string texto;
};
std::vector<FILA_ACCION> FilasGrupoAcciones(GRUPO_ACCIONES* p_grp);

// "grupo\sub" from the top group down, the session and device always in
// front ("\sesion\equipo\grupo\sub").
std::string DameRutaAgrupacionAcciones(const GRUPO_ACCIONES* p_grp);

// The value of the device's active-table action as the device last gave it;
// -1 when the device has no such action.
int32_t ValorTablaActiva(const LOGICAL_DEVICE* p_LD);

// The first read of a settings panel: the settings the display of the others
// depends on (factors, factors with selector, reset enumerations), once per
// device. Asks read access and a reachable device first and tells the user
// when either fails. On success sets the device's ajustes_leidos_al_mostrar,
// reports the answer and, when the device has tables, sends WM_USER+139 with
// the active table to the view. True when the read succeeded.
bool LeeAjustesIniciales(LOGICAL_DEVICE* p_LD, platform::WindowHandle vista);
