#pragma once
// The session tree's nodes apart from the widget that shows them: the item
// data every node carries, which nodes a session gets and in what order,
// their texts and images, the colours and padlocks they are drawn with,
// what the Delete and Insert keys do on them, and where the branding
// picture goes behind an empty tree. No Qt here, so that all of it is
// checked without a display.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SESION_EXT;
struct LOGICAL_DEVICE;
struct GRUPO_ESTADO;
struct GRUPO_AJUSTES;
struct GRUPO_ACCIONES;
struct NODO_AJUSTE;

// Node kinds; the right-hand view builds its panel by them.
enum TIPO_ITEM_ARBOL : int32_t {
  ITEM_SESION = 0,
  ITEM_LD = 1,
  ITEM_REGISTROS = 4,
  ITEM_CONFIGURACION = 5,
  ITEM_GRP_AJUSTES = 6,
  ITEM_GRP_ESTADO = 7,
  ITEM_GRP_ACCIONES = 8,
  ITEM_DEDS = 20,
  ITEM_DSDSLEDS = 21,
  ITEM_DEDS8KVE = 22,
  ITEM_SUCESOS = 40,
  ITEM_FALTAS = 41,
  ITEM_OSCILOS = 42,
  ITEM_HISTORICOS = 43,
  ITEM_DATOS_TABULADOS = 44,
  ITEM_TABLA_DT = 45,
  ITEM_SINCROFASORES = 71,
  ITEM_SENIALES = 72,
};

// The data of one tree node. Every field a kind does not use stays null
// (indice -1), so that two nodes compare by kind and pointers alone.
struct ITEM_TREE {
  int32_t tipo = ITEM_SESION;
  SESION_EXT* p_ses = nullptr;
  LOGICAL_DEVICE* p_LD = nullptr;    // null for the session node
  int32_t indice = -1;               // tabulated-data table of ITEM_TABLA_DT
  GRUPO_ESTADO* p_grp_est = nullptr;
  GRUPO_AJUSTES* p_grp_ajs = nullptr;
  GRUPO_ACCIONES* p_grp_acs = nullptr;
  NODO_AJUSTE* p_ajuste = nullptr;   // kinds 20 to 22
};
bool MismoItem(const ITEM_TREE& a, const ITEM_TREE& b);

// Image indexes of the tree's image list.
constexpr int IMG_SESION = 0;
constexpr int IMG_COMMS_BIEN = 1;
constexpr int IMG_GRUPO = 2;
constexpr int IMG_RAIZ_ESTADO = 3;
constexpr int IMG_RAIZ_AJUSTES = 4;
constexpr int IMG_SUCESOS = 5;
constexpr int IMG_FALTAS = 6;
constexpr int IMG_OSCILOS = 7;
constexpr int IMG_HISTORICOS = 8;
constexpr int IMG_RAIZ_ACCIONES = 9;
constexpr int IMG_REGISTROS = 10;
constexpr int IMG_GRUPO_USUARIO = 11;
constexpr int IMG_GRUPO_ACCIONES_USUARIO = 12;
constexpr int IMG_SESION_EMULADA = 13;
constexpr int IMG_CONFIGURACION = 14;
constexpr int IMG_COMMS_EMULA = 15;
constexpr int IMG_COMMS_MAL = 16;
constexpr int IMG_AJUSTE_EDS = 17;
constexpr int IMG_AJUSTE_SDSLEDS = 18;
constexpr int IMG_DATOS_TABULADOS = 19;
constexpr int IMG_SINCROFASORES = 20;
constexpr int IMG_SENIALES = 21;

// One node as the tree inserts it, with its children in order.
struct NODO_ARBOL {
  ITEM_TREE item;
  std::string texto;
  int imagen = 0;
  std::vector<NODO_ARBOL> hijos;
};

// The session node and everything below it: per device, in list order, the
// device node and under it the state groups, "Señales", "Sincrofasores",
// "Configuración", the settings groups, the action groups and "Registros".
NODO_ARBOL NodosSesion(SESION_EXT* p_ses);
// One device's node with its children.
NODO_ARBOL NodosEquipo(SESION_EXT* p_ses, LOGICAL_DEVICE* p_LD);

bool EsSesionEmulada(const SESION_EXT* p_ses);
// True for a simulation or a live session; false without a session record.
bool EsSesionConEquipos(const SESION_EXT* p_ses);
int ImagenSesion(const SESION_EXT* p_ses);
// The device name, with " [configuration]" when it keeps one.
std::string TextoEquipo(const LOGICAL_DEVICE* p_LD);
int ImagenGrupoAjustes(const GRUPO_AJUSTES* p_grp);
int ImagenGrupoEstado(const GRUPO_ESTADO* p_grp);
int ImagenGrupoAcciones(const GRUPO_ACCIONES* p_grp);
// The node kind of a setting inside a settings group, or -1 when the setting
// gets no node (a type that never belongs there is reported too).
int TipoItemDeAjuste(int32_t tipo_aj);

// Colours as 0xRRGGBB.
constexpr uint32_t RGB_AZUL = 0x0000FF;
constexpr uint32_t RGB_BLANCO = 0xFFFFFF;
constexpr uint32_t RGB_NEGRO = 0x000000;
constexpr uint32_t RGB_VERDE_INVALIDO = 0x00FF00;
constexpr uint32_t RGB_ROJO_DIFERENTE = 0xFF0000;
constexpr uint32_t RGB_CANDADO_CERRADO = 0x22B14C;  // 34, 177, 76
constexpr uint32_t RGB_CANDADO_ABIERTO = 0xFF8040;  // 255, 128, 64

// How a device, settings group or setting node is drawn; other nodes keep
// the control's own look (propio false).
struct COLORES_ITEM {
  bool propio = false;
  uint32_t fondo = RGB_BLANCO;
  uint32_t texto = RGB_NEGRO;
};
// An invalid-marked setting below wins over a differing one.
COLORES_ITEM ColoresItem(const ITEM_TREE& item, bool seleccionado);

// The padlock a session node shows: closed on a TLS network line, open on a
// plain network line, none otherwise (and on emulations and simulations).
enum class Candado { Ninguno, Abierto, Cerrado };
Candado CandadoSesion(const SESION_EXT* p_ses);
// The 13 x 14 padlock: row r has bit c set when column c is painted.
constexpr int kAnchoCandado = 13;
constexpr int kAltoCandado = 14;
std::array<uint16_t, kAltoCandado> MascaraCandado(bool cerrado);
// The padlock's horizontal place: past the session name, from the row's left.
constexpr int kMargenCandado = 61;

// What Insert does on a node. A settings group of a simulation or a live
// session sends its flagged settings, which needs the modification level.
enum class AccionInsertar { Nada, SinPermiso, EnviaAjustes };
AccionInsertar AccionInsertarItem(const ITEM_TREE* item, bool nivel_modificacion);
// Delete only ever removes sessions.
bool BorraItemConSupr(const ITEM_TREE* item);

// Whether a device of the session holds settings sent to the companion's
// CID and not saved.
bool HayAjustesCidSinSalvar(const SESION_EXT* p_ses);

// Where the branding picture goes in an empty view: centred, scaled to the
// client by its tighter side and then to 1/1.1 of that. False (nothing to
// draw) when the client or the picture has no area.
struct RECT_FONDO {
  int x = 0;
  int y = 0;
  int ancho = 0;
  int alto = 0;
};
bool RectImagenFondo(int ancho_cliente, int alto_cliente, int ancho_imagen, int alto_imagen, RECT_FONDO* rect);
