#pragma once
// The program's private window messages, every one numbered here from WM_USER
// (1024): who sends it to whom is said beside it. Texts in wParam belong to
// the sender and live only while a sent (not posted) message is handled.

#include "platform/message_bus.h"

// Session notices, to the window registered with RegistraVentanaNotificaciones
// (the session tree); wParam the SESION_EXT.
constexpr unsigned WM_SESION_CREADA = platform::kMsgUser + 101;
constexpr unsigned WM_SESION_ELIMINADA = platform::kMsgUser + 102;
// Session tree to right-hand view on a selection change; wParam the ITEM_TREE.
constexpr unsigned WM_ITEM_ARBOL_ELEGIDO = platform::kMsgUser + 103;
// Right-hand view to session tree: select child wParam of the selected item.
constexpr unsigned WM_ELIGE_HIJO_ARBOL = platform::kMsgUser + 104;
// Fault list to right-hand view: run the fault command.
constexpr unsigned WM_COMANDO_FALTAS = platform::kMsgUser + 105;
// Posted by a list to itself: move its row buttons onto the visible rows.
constexpr unsigned WM_RECOLOCA_BOTONES = platform::kMsgUser + 106;
// Setting views to right-hand view (passed to the tree): repaint a group.
constexpr unsigned WM_REPINTA_GRUPO_AJUSTES = platform::kMsgUser + 108;
// Lists to right-hand view: wParam the title text.
constexpr unsigned WM_TITULO_VISTA = platform::kMsgUser + 109;
// To the main frame: show or hide the session tree.
constexpr unsigned WM_ALTERNA_PANEL_IZQUIERDO = platform::kMsgUser + 110;
// Fault list to right-hand view; wParam the fault record.
constexpr unsigned WM_FALTA_ELEGIDA = platform::kMsgUser + 111;
// Polling lists to the main frame: wParam the list's handle joins or leaves
// the windows of the one-second tick.
constexpr unsigned WM_REGISTRA_SONDEO = platform::kMsgUser + 112;
constexpr unsigned WM_QUITA_SONDEO = platform::kMsgUser + 113;
// Main frame's tick to each polled window; wParam the low 32 bits of the
// time in seconds.
constexpr unsigned WM_SONDEO = platform::kMsgUser + 114;
// To the main frame: tell the user when no session is open; lParam a text.
constexpr unsigned WM_AVISA_SIN_SESIONES = platform::kMsgUser + 116;
// Configuration list to right-hand view: a configuration, a curve or a
// language row took the focus.
constexpr unsigned WM_CONFIGURACION_ELEGIDA = platform::kMsgUser + 117;
constexpr unsigned WM_CURVA_ELEGIDA = platform::kMsgUser + 118;
// Channel to main frame, for its lamps: before and after a frame goes out,
// before and after one is awaited; wParam of the "before" ones the try number.
constexpr unsigned MSG_CANAL_ANTES_TX = platform::kMsgUser + 119;
constexpr unsigned MSG_CANAL_DESPUES_TX = platform::kMsgUser + 120;
constexpr unsigned MSG_CANAL_ANTES_RX = platform::kMsgUser + 121;
constexpr unsigned MSG_CANAL_DESPUES_RX = platform::kMsgUser + 122;
// Posted by the right-hand view to a status panel: read the states once.
constexpr unsigned WM_PIDE_ESTADOS = platform::kMsgUser + 123;
// To the main frame; result 1 while both columns are shown.
constexpr unsigned WM_PANELES_VISIBLES = platform::kMsgUser + 124;
// Right-hand view to session tree: select the element's child of kind lParam.
constexpr unsigned WM_ELIGE_HIJO_ELEMENTO = platform::kMsgUser + 125;
// Status group list to right-hand view on a double click (events, faults,
// historical records, oscillography).
constexpr unsigned WM_DOBLE_CLIC_SUCESOS = platform::kMsgUser + 126;
constexpr unsigned WM_DOBLE_CLIC_FALTAS = platform::kMsgUser + 127;
constexpr unsigned WM_DOBLE_CLIC_HISTORICOS = platform::kMsgUser + 128;
constexpr unsigned WM_DOBLE_CLIC_OSCILOS = platform::kMsgUser + 129;
// To the session-notice window on a device's communication state change;
// wParam the device.
constexpr unsigned WM_CAMBIO_ESTADO_COMMS = platform::kMsgUser + 130;
// Status group list to its parent when its cyclic polling stops.
constexpr unsigned WM_FIN_PETICION_CICLICA = platform::kMsgUser + 131;
// To the main frame: status and progress text (wParam const char*).
constexpr unsigned WM_TEXTO_ESTADO = platform::kMsgUser + 132;
// Posted by the right-hand view to a settings panel: read them the first time.
constexpr unsigned WM_LEE_AJUSTES_PANEL = platform::kMsgUser + 133;
// To the main frame: show or hide the trace buttons.
constexpr unsigned WM_BOTONES_TRAZA = platform::kMsgUser + 135;
// To the main frame at the end of start-up: blink the access-level mark.
constexpr unsigned WM_PARPADEO_NIVEL = platform::kMsgUser + 136;
// Session dialog to itself: the mouse cursor onto item wParam.
constexpr unsigned WM_CURSOR_A_ITEM = platform::kMsgUser + 137;
// Configuration list to right-hand view: a language row took the focus.
constexpr unsigned WM_IDIOMA_ELEGIDO = platform::kMsgUser + 138;
// Setting views to right-hand view; wParam the active table (negative: none).
constexpr unsigned WM_TABLA_ACTIVA = platform::kMsgUser + 139;
// Posted by the right-hand view to the configuration list: read it once.
constexpr unsigned WM_LEE_CONFIGURACION_PANEL = platform::kMsgUser + 140;
// Setting values changed: the settings list and the session tree repaint.
constexpr unsigned WM_REPINTA_AJUSTES = platform::kMsgUser + 141;
// Views to right-hand view: fill a context-menu item of command wParam.
constexpr unsigned WM_ITEM_MENU_CONTEXTO = platform::kMsgUser + 142;
// Posted by the right-hand view to a logic panel on its first display.
constexpr unsigned WM_PRIMERA_VISTA_LOGICA = platform::kMsgUser + 144;
// Header and phasor diagram to the synchrophasor list: wParam a text buffer.
constexpr unsigned WM_TEXTO_CABECERA = platform::kMsgUser + 145;
// Phasor diagram to the synchrophasor list when it closes; wParam the group.
constexpr unsigned WM_DIAGRAMA_CERRADO = platform::kMsgUser + 146;
// To the main frame: wParam the text of status pane 0.
constexpr unsigned WM_MENSAJE_MARCO = platform::kMsgUser + 147;
// To the session tree: go to the element's item.
constexpr unsigned WM_VE_A_ITEM_ARBOL = platform::kMsgUser + 148;
// Status synoptic list to right-hand view; result the panel's status list.
constexpr unsigned WM_LISTA_ESTADOS_PANEL = platform::kMsgUser + 150;
// Status group list's polling tick to right-hand view.
constexpr unsigned WM_TICK_LISTA_ESTADOS = platform::kMsgUser + 151;
// Views to right-hand view; result the current panel's window.
constexpr unsigned WM_PANEL_ACTUAL = platform::kMsgUser + 152;
// Right-hand view to main frame when it builds a panel: wParam the text of
// status pane 0.
constexpr unsigned WM_TEXTO_PANEL_CERO = platform::kMsgUser + 153;
