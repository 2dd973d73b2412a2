#pragma once
// The right-hand view's decisions apart from its widgets: which panel a tree
// node gets, the plain-list rows of the nodes without a panel, the texts the
// view sends and shows, the buttons of each panel's toolbar with their first
// states, where the toolbar and the panel go, and the text and image of each
// command. No widget here, so that all of it is checked without a display.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "widgets/nodos_arbol.h"
#include "views/settings/panel.h"

struct LOGICAL_DEVICE;
struct SESION_EXT;


// Command ids of the toolbars and the context menus.
constexpr int ID_CMD_PEDIR = 250;
constexpr int ID_CMD_PETICION_CICLICA = 251;
constexpr int ID_CMD_ENVIAR = 252;
constexpr int ID_CMD_PEDIR_OSCILO = 253;
constexpr int ID_CMD_PANEL_IZQUIERDO = 255;
constexpr int ID_CMD_GUARDAR = 260;
constexpr int ID_CMD_ABRIR = 261;
constexpr int ID_CMD_POR_UNIDAD = 270;
constexpr int ID_CMD_COPIAR_TABLAS = 271;
constexpr int ID_CMD_RELACIONES_TRANSFORMACION = 273;
constexpr int ID_CMD_SINOPTICO = 274;
constexpr int ID_CMD_IMPRIMIR_REMOTO = 275;
constexpr int ID_CMD_BORRAR_REMOTO = 276;
constexpr int ID_CMD_ACEPTAR_AJUSTES = 320;
constexpr int ID_CMD_AJUSTES_DEFECTO = 321;
constexpr int ID_CMD_VALIDAR = 322;
constexpr int ID_CMD_TABLA_1 = 400;
constexpr int ID_CMD_VER_TABLA_1 = 420;
constexpr int ID_CMD_IMPRIMIR = 500;
constexpr int ID_CMD_BORRAR = 501;
constexpr int ID_CMD_DETALLES = 510;
// Controls of the right-hand view and its toolbars.
constexpr int ID_LISTA_NORMAL = 555;
constexpr int ID_BARRA_PANEL = 200;
constexpr int ID_COMBO_TABLAS = 666;
constexpr int ID_TABLA_ACTIVA = 777;
// The room the settings bar leaves for the table combo and the active-table text.
constexpr int kAnchoHuecoTablas = 108;
// String 456: sending needs both copies of the settings.
constexpr int IDS_FALTAN_AJUSTES_LOCALES_REMOTOS = 456;

// The panel of a node: null is VISTA_VACIA; kinds 0, 1, 4 and 44 the plain
// list; the state group and the faults follow the device's synoptic and
// details flags. A kind without a panel gives VISTA_VACIA too: the panel
// shown before is gone by then.
TIPO_VISTA_PANEL PanelDeItem(const ITEM_TREE* item);

// The toolbar a panel gets.
enum class BarraPanel { Ninguna, Ajustes, Configuracion, Estado, Faltas, Registros, Oscilos, Acciones, Sincrofasores, Seniales };
BarraPanel BarraDePanel(TIPO_VISTA_PANEL panel);

// A toolbar button in order; id 0 is a separator of that width.
struct BOTON_BARRA_PANEL {
  int id = 0;
  int ancho = 0;
  bool check = false;
  bool marcado = false;
  bool habilitado = true;
  bool operator==(const BOTON_BARRA_PANEL&) const = default;
};
std::vector<BOTON_BARRA_PANEL> BotonesBarra(BarraPanel barra, const LOGICAL_DEVICE* p_LD, const SESION_EXT* p_ses);
// The positions of the two settings-bar separators the table combo and the
// active-table text take, -1 without them.
int PosicionComboTablas(const std::vector<BOTON_BARRA_PANEL>& botones);
int PosicionTablaActiva(const std::vector<BOTON_BARRA_PANEL>& botones);

// One row of the plain list.
struct FILA_LISTA_NORMAL {
  std::string texto;
  int imagen = 0;
  bool operator==(const FILA_LISTA_NORMAL&) const = default;
};
// The rows of a session, device, records or tabulated-data node; none for
// the other kinds.
std::vector<FILA_LISTA_NORMAL> FilasListaNormal(const ITEM_TREE& item);

// The title pane's text of the status bar for a node (WM_USER+153): the
// session's creation name, the device's caption text, else empty.
std::string TextoPanelTitulo(const ITEM_TREE* item);

// The place of a rectangle in the view.
struct RECT_VISTA {
  int x = 0;
  int y = 0;
  int ancho = 0;
  int alto = 0;
  bool operator==(const RECT_VISTA&) const = default;
};
// Where each part of a panel goes in a view of that size, the toolbar being
// alto_barra high (its own maximum plus 7). The companion is the fault report
// of panel 12 and the synoptic list of panel 65, whose state list is kept
// with no height. False for a panel the view does not know.
struct DISPOSICION_PANEL {
  RECT_VISTA lista_normal;
  RECT_VISTA barra;
  RECT_VISTA panel;
  RECT_VISTA companero;
};
bool DisponePanel(TIPO_VISTA_PANEL panel, int ancho, int alto, int alto_barra, DISPOSICION_PANEL* d);

// Whether laying out a settings panel asks it to read the device's settings:
// not yet read and not emulated.
bool PidePrimeraLecturaAjustes(TIPO_VISTA_PANEL panel, const LOGICAL_DEVICE* p_LD);
// Whether laying out the configuration panel asks it for the device's language.
bool PidePrimeraLecturaConfiguracion(const LOGICAL_DEVICE* p_LD, const SESION_EXT* p_ses);

// The settings panels: the list and the three logic forms.
bool EsPanelAjustes(TIPO_VISTA_PANEL panel);

// The image of a command in the command bitmap, -1 for an id without one.
int ImagenComando(int id);
constexpr int kNumImagenesComandos = 52;

// What a command's text depends on besides its id.
struct CONTEXTO_TEXTO_COMANDO {
  TIPO_VISTA_PANEL panel = VISTA_VACIA;
  const LOGICAL_DEVICE* p_LD = nullptr;
  const SESION_EXT* p_ses = nullptr;
  bool panel_izquierdo_visible = true;
};
// The tooltip and menu text of a fixed command, translated; false for an id
// whose text the panel gives (the configuration list's request and send, and
// the table tooltips of the settings list).
bool TextoComandoFijo(int id, const CONTEXTO_TEXTO_COMANDO& c, std::string* texto);

// The active table a device reports, -1 when it has no tables or no valid
// active-table action.
int32_t TablaActivaEquipo(const LOGICAL_DEVICE* p_LD);

// The table a combo entry or a table command stands for: entry i of the
// combo and commands 400 + i and 420 + i; -1 outside the device's tables.
int TablaDeComando(int id, int32_t n_tablas);

// What the configuration panel's buttons follow when a configuration row
// gains the focus (WM_USER+117).
struct ENTRADA_SELEC_CONFIG {
  bool hay_cfp_cpt_nuevo = false;
  // The new configuration file's extension, without the dot.
  std::string extension;
  // Started by the companion tool, which does its own configuration work.
  bool lanzado_por_fendral = false;
  bool emulada = false;
  bool allow_config_upload = false;
  // Whether the file holds the log tool's CFG block; read only when a rule
  // needs it.
  std::function<bool()> tiene_bloque_cfg;
};
struct BOTONES_SELEC_CONFIG {
  bool pedir = false;
  bool enviar = false;
  bool guardar = false;
  // The steps passed, for the trace.
  std::vector<int> pasos;
};
BOTONES_SELEC_CONFIG DecideSelecConfig(const ENTRADA_SELEC_CONFIG& e);
