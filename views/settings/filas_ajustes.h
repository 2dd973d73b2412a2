#pragma once
// What the settings and actions panels show, apart from their widgets: the
// settings list's rows as an expandable tree, their rules, texts, marks and
// icons; the actions list's rows; the paths that title the panels; and the
// first read of a device's settings when a panel first shows. No Qt here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/texto_info_ajuste.h"  // DameRutaAjuste
#include "platform/message_bus.h"

struct GRUPO_AJUSTES;
struct GRUPO_ACCIONES;
struct NODO_AJUSTE;
struct LOGICAL_DEVICE;
struct ITEM_LISTA_ID;
struct ELEM_AGR;

// Kinds of row of the settings list.
constexpr int T_SELEC_AJUSTES = 0;  // a group or a setting (element row)
constexpr int T_REG_MASC = 6;       // one register of a DMASCS setting

// The record of one row of the settings list. Rows stand in depth-first
// order: the children of an expanded row follow it directly; rows of a
// collapsed row do not exist.
struct ITEM_AJS {
  ITEM_AJS* p_item_padre = nullptr;  // none for top-level rows
  bool es_ultimo = false;            // last child of its parent
  bool desplegado = false;
  int tipo_item = T_SELEC_AJUSTES;
  const ELEM_AGR* p_elems_agr_aju = nullptr;  // element rows: the parent group's child
  NODO_AJUSTE* p_ajuste_masc = nullptr;       // register rows
  int ind_reg = 0;                            // register rows
};

// The number of ancestors of the row.
int ProfundidadItem(const ITEM_AJS* item);
// The node of an element row of that kind; null otherwise.
GRUPO_AJUSTES* GrupoItem(const ITEM_AJS* item);
NODO_AJUSTE* NodoAjusteItem(const ITEM_AJS* item);

// The rows of a settings list, owned here, in the order the list shows them.
class ArbolFilasAjustes {
 public:
  // One collapsed top-level row per child of the group.
  void Inicia(GRUPO_AJUSTES* p_grp);
  void Vacia() { filas_.clear(); }
  int NumFilas() const { return static_cast<int>(filas_.size()); }
  ITEM_AJS* Fila(int i) const;
  int IndiceDe(const ITEM_AJS* item) const;
  // Inserts the sub-rows of an expandable row right after it (with todo,
  // sub-groups expanded too, at every depth) and marks it expanded; gives
  // the number of rows inserted.
  int Despliega(int fila, bool todo);
  // Removes every row below it at every depth and marks it collapsed; gives
  // the number of rows removed.
  int Contrae(int fila);

 private:
  void Hijos(ITEM_AJS* padre, bool todo, std::vector<std::unique_ptr<ITEM_AJS>>* destino, int nivel);
  std::vector<std::unique_ptr<ITEM_AJS>> filas_;
};

// Row rules the list, its in-place editing and the signal dialog share.
bool EsAjusteDesplegable(int32_t tipo_aj);
bool EsItemDesplegable(const ITEM_AJS* item);
// Whether a setting of that type shows a value of its own in the list.
bool PuedeTenerValor(int32_t tipo_aj);
bool PuedeTenerValorItem(const ITEM_AJS* item);
bool EsAjusteEditable(const NODO_AJUSTE* p_ajuste);
bool EsItemEditable(const ITEM_AJS* item);
// The setting of a setting row, or the DMASCS setting of a register row.
NODO_AJUSTE* DameAjusteItem(const ITEM_AJS* item);
// Whether the setting's PC copy holds a value in the table the list shows.
bool TieneValorPCActual(const NODO_AJUSTE* p_ajuste);

// Joint-edit lists: settings edited together with one value. With
// solo_con_valor a setting whose PC copy holds no value in its current table
// is passed over; every other must be multi-editable and defined like the
// list's first one, or the result is false.
bool AnadeAjusteSeleccion(NODO_AJUSTE* p_ajuste, std::vector<NODO_AJUSTE*>* lista, bool solo_con_valor);
// Every setting of the group and its sub-groups, depth-first.
bool RecogeAjustesGrupoLista(const GRUPO_AJUSTES* p_grp, std::vector<NODO_AJUSTE*>* lista, bool solo_con_valor);
// A setting row its setting, a group row its group's settings (only those
// holding a PC value); false for a register row.
bool RecogeSeleccionItem(const ITEM_AJS* item, std::vector<NODO_AJUSTE*>* lista);

// Texts of a row.
std::string TextoElementoAjuste(const ITEM_AJS* item);
// The value text of the copy (REMOTO, LOCAL) in the device's current table;
// false when the row holds no value of its own or that copy none.
bool TextoValorItemAjuste(std::string& texto, const ITEM_AJS* item, int32_t loc_rem);
// The collective value of a group row for the copy; false when its settings
// differ or none has a value.
bool TextoComunItemAjuste(std::string& texto, const ITEM_AJS* item, int32_t loc_rem);

// The marks of an element row: differs in some table, differs in the current
// table, invalid in some table. Register rows have none.
struct MARCAS_ITEM {
  bool diff_alguna = false;
  bool diff_actual = false;
  bool inv_alguna = false;
};
MARCAS_ITEM MarcasItem(const ITEM_AJS* item);

// Colours as 0xRRGGBB.
constexpr uint32_t kRgbNegro = 0x000000;
constexpr uint32_t kRgbRojo = 0xFF0000;
constexpr uint32_t kRgbVerde = 0x00FF00;
constexpr uint32_t kRgbAmarillo = 0xFFFF00;
constexpr uint32_t kRgbAzul = 0x0000FF;
constexpr uint32_t kRgbCian = 0x00FFFF;
constexpr uint32_t kRgbBlanco = 0xFFFFFF;
constexpr uint32_t kRgbVentana = 0xFFFFFFFE;  // the window colour, whatever it is
// The name's colour: invalid green, else differing red, else yellow on a
// selected row and black on another.
uint32_t ColorTextoItem(const MARCAS_ITEM& m, bool seleccionado);
// The "#" of a group row in the single-table column by what its settings
// hold: with and without tables cyan, only without blue, only with the
// window colour, none white.
uint32_t ColorAlmohadillaGrupo(const GRUPO_AJUSTES* p_grp);

// What the single-table, units and information columns show. Empty when the
// cell shows no text.
std::string TextoColumnaUnitabla(const ITEM_AJS* item, bool vista_normal);
std::string TextoColumnaUnidades(const ITEM_AJS* item, bool vista_normal, bool vista_colectiva);
std::string TextoColumnaInformacion(const ITEM_AJS* item, bool vista_colectiva);

// The bitmap ids of the list, in the order they are loaded; the icon of a
// row by what it shows; and the two overlays.
constexpr int kNumBitmapsAjustes = 41;
extern const int kBitmapsAjustes[kNumBitmapsAjustes];
constexpr int kBitmapGrupoUsuario = 256;  // bottom-left: a user group
constexpr int kBitmapMarca61850 = 388;    // top-left: IEC 61850 data
// A register row shows the mask's own icon: it is a part of that setting.
constexpr int kBitmapRegistroMascara = 173;
int IdBitmapTipoAjuste(int32_t tipo_aj);
int IdBitmapItem(const ITEM_AJS* item);
// Position of the id in the bitmap set; 0 (reported) when absent.
int IndiceBitmapAjuste(int id);
bool ConMarcaGrupoUsuario(const ITEM_AJS* item);
bool ConMarca61850(const ITEM_AJS* item);

// The tables tooltip of a value cell: one line per table of the device,
// "T1: value units", or "T1: ******" where that copy (REMOTO or LOCAL) holds
// no value, joined by new lines. Every table is there, however long.
std::string TextoTablasAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem);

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
