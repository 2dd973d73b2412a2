/*
 * Turns a tree node, its device and its session into plain values that describe the right-hand
 * view. PanelDeItem picks the panel, BarraDePanel the toolbar for it, BotonesBarra the buttons,
 * and DisponePanel divides the area between them; a node answered with LISTA_NORMAL takes its rows
 * from FilasListaNormal. The device's flags are read afresh on each call and nothing is stored
 * here between calls, so after a flag changes the caller has to ask again. DecideSelecConfig works
 * out the configuration buttons anew once a row is chosen, from its own input alone.
 */
#include "app/plan_vista_derecha.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "comms/sesiones.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/datos_tabulados.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"

namespace {

// The length is bounded by the field's size, so a text that fills its array without a terminator
// is not read past its end.
std::string CampoTexto(const char* campo, std::size_t tam) {
  return std::string(campo, strnlen(campo, tam));
}

bool Emulada(const SESION_EXT* p_ses) {
  return EsSesionEmulada(p_ses);
}

// A missing session, or one without its inner session, counts as not simulated.
bool Simulada(const SESION_EXT* p_ses) {
  return p_ses != nullptr && p_ses->p_ses_int != nullptr && p_ses->p_ses_int->tipo == SES_SIMULACION;
}

// The id stays 0, which is what marks a separator. Width 0 is a plain one; kAnchoHuecoTablas marks
// a gap that the position functions look for.
BOTON_BARRA_PANEL Sep(int ancho = 0) {
  BOTON_BARRA_PANEL b;
  b.ancho = ancho;
  return b;
}

BOTON_BARRA_PANEL Boton(int id, bool habilitado = true) {
  BOTON_BARRA_PANEL b;
  b.id = id;
  b.habilitado = habilitado;
  return b;
}

// check makes it a two-state button, marcado is whether it starts pressed.
BOTON_BARRA_PANEL Check(int id, bool marcado, bool habilitado = true) {
  BOTON_BARRA_PANEL b = Boton(id, habilitado);
  b.check = true;
  b.marcado = marcado;
  return b;
}

// The bars of the record lists differ only in what follows the file commands.
std::vector<BOTON_BARRA_PANEL> BarraRegistros(const SESION_EXT* p_ses, bool con_detalles) {
  const bool emulada = Emulada(p_ses);
  // A SES_PROCOME30 session disables opening files below. Without a session this is false, so
  // opening stays enabled.
  const bool en_vivo = p_ses != nullptr && p_ses->p_ses_int != nullptr && p_ses->p_ses_int->tipo == SES_PROCOME30;
  std::vector<BOTON_BARRA_PANEL> b{Sep(),
                             Check(ID_CMD_PANEL_IZQUIERDO, true),
                             Sep(),
                             Boton(ID_CMD_PEDIR, !emulada),
                             Sep(),
                             Boton(ID_CMD_GUARDAR),
                             Boton(ID_CMD_ABRIR, !en_vivo),
                             Boton(ID_CMD_IMPRIMIR),
                             Boton(ID_CMD_BORRAR),
                             Sep()};
  // The list already ends in a separator, so the details button needs none before it.
  if (con_detalles) b.push_back(Boton(ID_CMD_DETALLES));
  return b;
}

// The image order of the command bitmap.
constexpr int kOrdenImagenes[kNumImagenesComandos] = {
    400, 401, 402, 403, 404, 405, 350, 351, 352, 353, 200, 201, 250, 251, 252, 300, 301, 320,
    321, 380, 381, 500, 501, 510, 420, 421, 422, 423, 424, 425, 280, 255, 260, 261, 270, 271,
    272, 273, 275, 276, 600, 601, 602, 603, 604, 605, 606, 253, 590, 591, 274, 322};

// Returns one of its two arguments, not a copy, so the result lasts as long as the group that
// holds the text.
const char* NombreGrupo(const char* texto, const char* texto2) {
  return texto[0] != '\0' ? texto : texto2;
}

}  // namespace

TIPO_VISTA_PANEL PanelDeItem(const ITEM_TREE* item) {
  if (item == nullptr) return VISTA_VACIA;
  const LOGICAL_DEVICE* p_LD = item->p_LD;
  switch (item->tipo) {
    case ITEM_SESION:
    case ITEM_LD:
    case ITEM_REGISTROS:
    case ITEM_DATOS_TABULADOS: return LISTA_NORMAL;
    case ITEM_CONFIGURACION: return LISTA_CONFIGURACION;
    case ITEM_GRP_AJUSTES: return LISTA_GRP_AJUSTES;
    case ITEM_GRP_ESTADO:
      // Without a device there is no flag to follow, and the plain state list is chosen. The fault
      // list below does the same.
      return p_LD != nullptr && p_LD->con_sinoptico_pulsado ? LISTA_GRP_ESTADO_SINOP : LISTA_GRP_ESTADO;
    case ITEM_GRP_ACCIONES: return LISTA_GRP_ACCIONES;
    case ITEM_DEDS: return DIALOGO_EDS;
    case ITEM_DSDSLEDS: return DIALOGO_SDSLEDS;
    case ITEM_DEDS8KVE: return DIALOGO_EDS8KVE;
    case ITEM_SUCESOS: return LISTA_SUCESOS;
    case ITEM_FALTAS: return p_LD != nullptr && p_LD->detalle_faltas ? LISTA_FALTAS_DESPLEGADA : LISTA_FALTAS;
    case ITEM_OSCILOS: return LISTA_OSCILOS;
    case ITEM_HISTORICOS: return LISTA_HISTORICOS;
    case ITEM_TABLA_DT: return LISTA_DATOS_TABULADOS;
    case ITEM_SINCROFASORES: return LISTA_SINCROFASORES;
    case ITEM_SENIALES: return LISTA_SENIALES;
    default: return VISTA_VACIA;
  }
}

// The empty view and the plain list reach the default and get no toolbar, in step with
// DisponePanel, which leaves them no bar rectangle. A new panel needs a case here and in
// DisponePanel.
BarraPanel BarraDePanel(TIPO_VISTA_PANEL panel) {
  switch (panel) {
    case LISTA_GRP_AJUSTES:
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE: return BarraPanel::Ajustes;
    case LISTA_CONFIGURACION: return BarraPanel::Configuracion;
    case LISTA_GRP_ESTADO:
    case LISTA_GRP_ESTADO_SINOP: return BarraPanel::Estado;
    case LISTA_FALTAS:
    case LISTA_FALTAS_DESPLEGADA: return BarraPanel::Faltas;
    case LISTA_SUCESOS:
    case LISTA_HISTORICOS:
    case LISTA_DATOS_TABULADOS: return BarraPanel::Registros;
    case LISTA_OSCILOS: return BarraPanel::Oscilos;
    case LISTA_GRP_ACCIONES: return BarraPanel::Acciones;
    case LISTA_SINCROFASORES: return BarraPanel::Sincrofasores;
    case LISTA_SENIALES: return BarraPanel::Seniales;
    default: return BarraPanel::Ninguna;
  }
}

// The order of the vector is the order on the bar. A null device is read as one without tables or
// optional abilities, so its optional buttons are left out or disabled.
std::vector<BOTON_BARRA_PANEL> BotonesBarra(BarraPanel barra, const LOGICAL_DEVICE* p_LD, const SESION_EXT* p_ses) {
  const bool emulada = Emulada(p_ses);
  const int32_t n_tablas = p_LD != nullptr ? p_LD->n_tablas : 0;
  switch (barra) {
    case BarraPanel::Ninguna: return {};
    case BarraPanel::Ajustes: {
      std::vector<BOTON_BARRA_PANEL> b{Sep(), Check(ID_CMD_PANEL_IZQUIERDO, true), Boton(ID_CMD_PEDIR, !emulada),
                                 Boton(ID_CMD_ENVIAR), Sep()};
      if (n_tablas >= 2) {
        // The five entries before these take positions 0 to 4, so the first gap lands at 5 and the
        // second at 7, each followed by a plain separator. PosicionComboTablas and
        // PosicionTablaActiva find them by their width; with fewer than two tables there is no gap
        // and both give -1.
        b.insert(b.end(), {Sep(kAnchoHuecoTablas), Sep(), Sep(kAnchoHuecoTablas), Sep()});
      }
      b.insert(b.end(), {Boton(ID_CMD_ACEPTAR_AJUSTES), Boton(ID_CMD_AJUSTES_DEFECTO)});
      // One table is enough for this button, while the gaps above need two.
      if (n_tablas >= 1) b.push_back(Boton(ID_CMD_COPIAR_TABLAS));
      b.insert(b.end(),
               {Sep(), Boton(ID_CMD_GUARDAR), Boton(ID_CMD_ABRIR), Boton(ID_CMD_IMPRIMIR), Boton(ID_CMD_VALIDAR), Sep()});
      return b;
    }
    case BarraPanel::Configuracion:
      // Requesting starts disabled, and sending starts enabled unless the session is emulated.
      // These are first states: DecideSelecConfig gives new ones when a row gains the focus.
      return {Sep(),
              Check(ID_CMD_PANEL_IZQUIERDO, true),
              Sep(),
              Boton(ID_CMD_PEDIR, false),
              Boton(ID_CMD_ENVIAR, !emulada),
              Boton(ID_CMD_GUARDAR),
              Sep()};
    case BarraPanel::Estado: {
      std::vector<BOTON_BARRA_PANEL> b{Sep(),
                                 Check(ID_CMD_PANEL_IZQUIERDO, true),
                                 Sep(),
                                 Boton(ID_CMD_PEDIR, !emulada),
                                 Check(ID_CMD_PETICION_CICLICA, false, !emulada),
                                 Sep()};
      // Either flag is enough to offer the ratios. Each optional button brings its own separator,
      // so the bar ends in exactly one whichever of them are present.
      if (p_LD != nullptr && (p_LD->con_rel_transf || p_LD->hay_estados_con_factor)) {
        // The pressed state comes from the device, so a rebuilt bar shows the choice made before.
        // The cyclic request above starts released instead.
        b.push_back(Check(ID_CMD_RELACIONES_TRANSFORMACION, p_LD->con_RT_pulsado));
        b.push_back(Sep());
      }
      if (p_LD != nullptr && p_LD->hay_sinoptico) {
        b.push_back(Check(ID_CMD_SINOPTICO, p_LD->con_sinoptico_pulsado));
        b.push_back(Sep());
      }
      return b;
    }
    case BarraPanel::Faltas: return BarraRegistros(p_ses, true);
    case BarraPanel::Registros: return BarraRegistros(p_ses, false);
    case BarraPanel::Oscilos: {
      // Without a device both abilities are false, so requesting and sending start disabled and
      // opening depends on the session alone.
      const bool recoge = p_LD != nullptr && p_LD->recoge_oscilos;
      const bool envia = p_LD != nullptr && p_LD->envia_oscilos;
      // A record opened is one to send, so opening needs sending, but for
      // an emulation, which only shows records, and a simulation.
      const bool abrir = envia || emulada || Simulada(p_ses);
      std::vector<BOTON_BARRA_PANEL> b{Sep(),
                                 Check(ID_CMD_PANEL_IZQUIERDO, true),
                                 Sep(),
                                 Boton(ID_CMD_PEDIR, !emulada && recoge),
                                 Boton(ID_CMD_ENVIAR, !emulada && envia),
                                 Sep(),
                                 Boton(ID_CMD_GUARDAR),
                                 Boton(ID_CMD_ABRIR, abrir),
                                 Boton(ID_CMD_BORRAR),
                                 Sep()};
      const bool imprime = p_LD != nullptr && p_LD->imprime_oscilos_remoto;
      const bool borra = p_LD != nullptr && p_LD->borra_oscilos_remoto;
      if (imprime) b.push_back(Boton(ID_CMD_IMPRIMIR_REMOTO, !emulada));
      if (borra) b.push_back(Boton(ID_CMD_BORRAR_REMOTO, !emulada));
      // The two remote buttons share one closing separator, added when at least one of them is
      // there.
      if (imprime || borra) b.push_back(Sep());
      return b;
    }
    case BarraPanel::Acciones:
      return {Sep(), Check(ID_CMD_PANEL_IZQUIERDO, true), Sep(), Boton(ID_CMD_PEDIR), Sep()};
    // Here and on the signals bar the left-panel button starts released, while on the other bars
    // it starts pressed. The cyclic request starts pressed here, unlike on the state bar.
    case BarraPanel::Sincrofasores:
      return {Sep(), Check(ID_CMD_PANEL_IZQUIERDO, false), Sep(), Boton(ID_CMD_PEDIR),
              Check(ID_CMD_PETICION_CICLICA, true)};
    case BarraPanel::Seniales:
      return {Sep(), Check(ID_CMD_PANEL_IZQUIERDO, false), Sep(), Boton(ID_CMD_ENVIAR), Sep(),
              Boton(ID_CMD_AJUSTES_DEFECTO)};
  }
  // The switch has no default, so a compiler with that warning on can point out a BarraPanel value
  // left without a case; this return covers values outside the enumeration.
  return {};
}

// The width serves as the mark of a gap, so another separator of kAnchoHuecoTablas placed earlier
// on a bar would be taken for the combo's place.
int PosicionComboTablas(const std::vector<BOTON_BARRA_PANEL>& botones) {
  for (std::size_t i = 0; i < botones.size(); ++i) {
    if (botones[i].id == 0 && botones[i].ancho == kAnchoHuecoTablas) return static_cast<int>(i);
  }
  return -1;
}

// The search starts one past the combo's gap. On the settings bar of a device with two tables it
// starts at 6, passes the plain separator there and gives 7.
int PosicionTablaActiva(const std::vector<BOTON_BARRA_PANEL>& botones) {
  const int primera = PosicionComboTablas(botones);
  if (primera < 0) return -1;
  for (std::size_t i = static_cast<std::size_t>(primera) + 1; i < botones.size(); ++i) {
    if (botones[i].id == 0 && botones[i].ancho == kAnchoHuecoTablas) return static_cast<int>(i);
  }
  return -1;
}

// Rows come out in the order they are pushed. A node whose session, device or data is missing
// breaks out to the common return and gives an empty list.
std::vector<FILA_LISTA_NORMAL> FilasListaNormal(const ITEM_TREE& item) {
  std::vector<FILA_LISTA_NORMAL> filas;
  const LOGICAL_DEVICE* p_LD = item.p_LD;
  switch (item.tipo) {
    case ITEM_SESION:
      if (item.p_ses == nullptr || item.p_ses->p_lds == nullptr) break;
      for (const LOGICAL_DEVICE* d : *item.p_ses->p_lds) {
        // Null entries are skipped, so a row number need not equal the index in p_lds. The image
        // shows the device's communication state, not its kind.
        if (d != nullptr) filas.push_back({CampoTexto(d->nombre, sizeof d->nombre), DameColorEstadoComms(d)});
      }
      break;
    case ITEM_LD: {
      if (p_LD == nullptr) break;
      const bool emulada = Emulada(item.p_ses);
      // An emulated session leaves out the state and action groups; the signals, configuration,
      // settings and records rows do not depend on it.
      if (!emulada && p_LD->p_grp_est != nullptr) {
        filas.push_back({CampoTexto(p_LD->p_grp_est->texto_agr, sizeof p_LD->p_grp_est->texto_agr), IMG_RAIZ_ESTADO});
      }
      if (p_LD->muestra_seniales) filas.push_back({"Señales", IMG_RAIZ_ESTADO});
      // Any one of the three abilities is enough for the row.
      if (p_LD->contempla_configuracion || p_LD->contempla_curvadeusuario || p_LD->contempla_idiomas) {
        filas.push_back({Traduce("Configuración"), IMG_CONFIGURACION});
      }
      if (p_LD->p_grp_ajs != nullptr) {
        // The settings group has a second text, used when the first is empty; the state and action
        // groups show their one text as it is.
        filas.push_back({NombreGrupo(p_LD->p_grp_ajs->texto_agr, p_LD->p_grp_ajs->texto2_agr), IMG_RAIZ_AJUSTES});
      }
      if (!emulada && p_LD->p_grp_acs != nullptr) {
        filas.push_back({CampoTexto(p_LD->p_grp_acs->texto_agr, sizeof p_LD->p_grp_acs->texto_agr), IMG_RAIZ_ACCIONES});
      }
      // A device with only tabulated data keeps its records to the tree.
      if (p_LD->recoge_sucesos || p_LD->recoge_faltas || p_LD->recoge_historicos || p_LD->recoge_oscilos ||
          p_LD->envia_oscilos) {
        filas.push_back({Traduce("Registros"), IMG_REGISTROS});
      }
      break;
    }
    case ITEM_REGISTROS:
      if (p_LD == nullptr) break;
      if (p_LD->recoge_sucesos) filas.push_back({Traduce("Sucesos"), IMG_SUCESOS});
      if (p_LD->recoge_faltas) filas.push_back({Traduce("Faltas"), IMG_FALTAS});
      if (p_LD->recoge_historicos) filas.push_back({Traduce("Históricos de medidas"), IMG_HISTORICOS});
      if (p_LD->n_datos_tabulados > 0) filas.push_back({Traduce("Datos tabulados"), IMG_DATOS_TABULADOS});
      // Either direction is enough: a device that can send oscillograms but not collect them still
      // gets the row.
      if (p_LD->recoge_oscilos || p_LD->envia_oscilos) filas.push_back({Traduce("Oscilos"), IMG_OSCILOS});
      break;
    case ITEM_DATOS_TABULADOS:
      if (p_LD == nullptr || p_LD->p_datos_tabulados == nullptr) break;
      // The array must hold at least n_datos_tabulados entries, since the count alone bounds the
      // loop.
      for (int32_t i = 0; i < p_LD->n_datos_tabulados; ++i) {
        filas.push_back({TraduceDato(p_LD->p_datos_tabulados[i].texto_DT), IMG_DATOS_TABULADOS});
      }
      break;
    default: break;
  }
  return filas;
}

// A session node without a session and a device node without a device fall through to the empty
// text, like the other kinds of node.
std::string TextoPanelTitulo(const ITEM_TREE* item) {
  if (item == nullptr) return {};
  if (item->tipo == ITEM_SESION && item->p_ses != nullptr) {
    // "***" is the creation name of a session opened without one: a mark
    // for the program, not a name to show.
    const std::string nombre = CampoTexto(item->p_ses->nombre_creacion, sizeof item->p_ses->nombre_creacion);
    // The whole text is compared, so a name that merely contains the mark is shown.
    return nombre == "***" ? std::string() : nombre;
  }
  if (item->tipo == ITEM_LD && item->p_LD != nullptr) {
    return CampoTexto(item->p_LD->ident_cabecera, sizeof item->p_LD->ident_cabecera);
  }
  return {};
}

// The result is cleared first, so parts a panel does not use stay zero-sized, even when the answer
// is false. d must not be null.
bool DisponePanel(TIPO_VISTA_PANEL panel, int ancho, int alto, int alto_barra, DISPOSICION_PANEL* d) {
  *d = DISPOSICION_PANEL{};
  const int h = alto_barra;
  switch (panel) {
    // True with every rectangle empty: showing nothing is a known layout, not a failure.
    case VISTA_VACIA: return true;
    case LISTA_NORMAL: d->lista_normal = {0, 0, ancho, alto}; return true;
    case LISTA_FALTAS_DESPLEGADA: {
      // Four fifths of the whole height, bar included, go to the report. With alto 500 and a bar
      // of 30, r is 400: the list starts at 30 and is 70 high, and the report runs from 100 to the
      // bottom.
      const int r = (4 * alto) / 5;
      d->barra = {0, 0, ancho, h};
      d->panel = {0, h, ancho, alto - r - h};
      d->companero = {0, alto - r, ancho, r};
      return true;
    }
    case LISTA_GRP_ESTADO_SINOP: {
      // The synoptic grid over three fifths, the status list it belongs to
      // beneath it: a list with no height would hide the cyclic read.
      const int r = (3 * (alto - h)) / 5;
      // The fifths are taken from the height below the bar, unlike in the fault layout. With alto
      // 530 and a bar of 30, r is 300: the grid runs from 30 to 330 and the list takes the last
      // 200. The list gets the remainder, so rounding leaves no gap.
      d->barra = {0, 0, ancho, h};
      d->companero = {0, h, ancho, r};
      d->panel = {0, h + r, ancho, alto - h - r};
      return true;
    }
    case LISTA_SUCESOS:
    case LISTA_FALTAS:
    case LISTA_OSCILOS:
    case LISTA_HISTORICOS:
    case LISTA_DATOS_TABULADOS:
    case LISTA_SINCROFASORES:
    case LISTA_SENIALES:
    case LISTA_GRP_ESTADO:
    case LISTA_GRP_AJUSTES:
    case LISTA_GRP_ACCIONES:
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE:
    case LISTA_CONFIGURACION:
      d->barra = {0, 0, ancho, h};
      d->panel = {0, h, ancho, alto - h};
      return true;
  }
  // Reached by a panel value that has no case above.
  return false;
}

// These are the same four panels that BarraDePanel gives the settings bar; the two lists have to
// change together.
bool EsPanelAjustes(TIPO_VISTA_PANEL panel) {
  return panel == LISTA_GRP_AJUSTES || panel == DIALOGO_EDS || panel == DIALOGO_SDSLEDS || panel == DIALOGO_EDS8KVE;
}

// Just answers; it does not mark the settings as read. The answer stays true on each layout until
// ajustes_leidos_al_mostrar is set elsewhere.
bool PidePrimeraLecturaAjustes(TIPO_VISTA_PANEL panel, const LOGICAL_DEVICE* p_LD) {
  return EsPanelAjustes(panel) && p_LD != nullptr && !p_LD->ajustes_leidos_al_mostrar &&
         p_LD->status_comms != COMMS_EMULA;
}

// A simulated session is excluded too, which the settings check above does not do. Here
// idiomas_pedidos is the flag that has to be set elsewhere to stop repeated requests.
bool PidePrimeraLecturaConfiguracion(const LOGICAL_DEVICE* p_LD, const SESION_EXT* p_ses) {
  return p_LD != nullptr && p_LD->status_comms != COMMS_EMULA && !Simulada(p_ses) && !p_LD->idiomas_pedidos &&
         p_LD->contempla_idiomas;
}

// The position in kOrdenImagenes is the image number, so ID_CMD_PEDIR, 250, gives 12. Inserting an
// id in the middle shifts every later image. The table has as many ids as kNumImagenesComandos; a
// larger count would pad it with zeros, and separators, whose id is 0, would then find an image
// instead of -1.
int ImagenComando(int id) {
  const int* fin = std::end(kOrdenImagenes);
  const int* pos = std::find(std::begin(kOrdenImagenes), fin, id);
  return pos == fin ? -1 : static_cast<int>(pos - std::begin(kOrdenImagenes));
}

// When the answer is false, texto is left untouched, so the caller must not read it as the
// command's text.
bool TextoComandoFijo(int id, const CONTEXTO_TEXTO_COMANDO& c, std::string* texto) {
  // Returns true so that a case can store its text and answer in one statement.
  auto fijo = [texto](const char* clave) {
    *texto = Traduce(clave);
    return true;
  };
  const TIPO_VISTA_PANEL p = c.panel;
  switch (id) {
    // The session's own description, not translated; empty when there is no session.
    case 1:
      *texto = c.p_ses != nullptr && c.p_ses->p_ses_int != nullptr ? c.p_ses->p_ses_int->descripcion : "";
      return true;
    case 200: return fijo(TEXTO_ENTORNO("Estado"));
    case 201: return fijo(TEXTO_ENTORNO("Ajustes"));
    case ID_CMD_PEDIR:
      if (p == LISTA_CONFIGURACION) return false;
      return fijo(p == LISTA_OSCILOS ? TEXTO_ENTORNO("Pedir lista oscilos") : TEXTO_ENTORNO("Pedir"));
    case ID_CMD_PETICION_CICLICA: return fijo(TEXTO_ENTORNO("Petición cíclica"));
    case ID_CMD_ENVIAR:
      if (p == LISTA_CONFIGURACION) return false;
      return fijo(p == LISTA_OSCILOS ? TEXTO_ENTORNO("Enviar oscilo") : TEXTO_ENTORNO("Enviar"));
    case ID_CMD_PEDIR_OSCILO: return fijo(TEXTO_ENTORNO("Pedir oscilo"));
    case ID_CMD_PANEL_IZQUIERDO:
      // The text names what the click will do, so it is the opposite of the present state: a
      // visible panel offers to hide it.
      return fijo(c.panel_izquierdo_visible ? TEXTO_ENTORNO("Ocultar panel izquierdo") : TEXTO_ENTORNO("Mostrar panel izquierdo"));
    case ID_CMD_GUARDAR:
      *texto = Traduce("Guardar");
      if (p == LISTA_CONFIGURACION) *texto += "CPT";
      return true;
    case ID_CMD_ABRIR: return fijo(TEXTO_ENTORNO("Abrir"));
    case ID_CMD_POR_UNIDAD: return fijo(TEXTO_ENTORNO("Por unidad"));
    case ID_CMD_COPIAR_TABLAS: return fijo(TEXTO_ENTORNO("Copiar tablas"));
    case 272: return fijo(TEXTO_ENTORNO("Exportar a Excel"));
    case ID_CMD_RELACIONES_TRANSFORMACION: return fijo(TEXTO_ENTORNO("Relaciones de transformación"));
    case ID_CMD_SINOPTICO: return fijo(TEXTO_ENTORNO("Sinóptico"));
    case ID_CMD_IMPRIMIR_REMOTO: return fijo(TEXTO_ENTORNO("Imprimir en equipo remoto"));
    case ID_CMD_BORRAR_REMOTO: return fijo(TEXTO_ENTORNO("Borrar en equipo remoto"));
    case 300: return fijo(TEXTO_ENTORNO("Ver ajustes remotos"));
    case 301: return fijo(TEXTO_ENTORNO("Ver ajustes locales"));
    case ID_CMD_ACEPTAR_AJUSTES: return fijo(TEXTO_ENTORNO("Aceptar ajustes actuales"));
    case ID_CMD_AJUSTES_DEFECTO: return fijo(TEXTO_ENTORNO("Ajustes nuevos por defecto"));
    case ID_CMD_VALIDAR: return fijo(TEXTO_ENTORNO("Validar"));
    case 350: return fijo(TEXTO_ENTORNO("Primero"));
    case 351: return fijo(TEXTO_ENTORNO("Anterior"));
    case 352: return fijo(TEXTO_ENTORNO("Siguiente"));
    case 353: return fijo(TEXTO_ENTORNO("Ultimo"));
    case ID_CMD_IMPRIMIR: return fijo(TEXTO_ENTORNO("Imprimir"));
    case ID_CMD_BORRAR: return fijo(TEXTO_ENTORNO("Borrar"));
    case ID_CMD_DETALLES: return fijo(TEXTO_ENTORNO("Mostrar/Ocultar detalles"));
    case 590: return fijo(TEXTO_ENTORNO("Copiar"));
    case 591: return fijo(TEXTO_ENTORNO("Pegar"));
    case 600: return fijo(TEXTO_ENTORNO("Seleccionar todo"));
    case 601: return fijo(TEXTO_ENTORNO("Expandir selección"));
    case 602: return fijo(TEXTO_ENTORNO("Contraer selección"));
    case 603: return fijo(TEXTO_ENTORNO("Editar selección"));
    // The first word follows the time column of the panel: before translation, the oscillogram
    // list gives "Inicio-Intervalo" and a list other than faults and oscillograms gives
    // "Hora-Intervalo".
    case 604: {
      const char* primera = (p == LISTA_FALTAS || p == LISTA_FALTAS_DESPLEGADA) ? TEXTO_ENTORNO("Inicio Falta")
                            : p == LISTA_OSCILOS                                ? TEXTO_ENTORNO("Inicio")
                                                                                : TEXTO_ENTORNO("Hora");
      // One translation at a time: each overwrites the text the last gave.
      *texto = Traduce(primera);
      *texto += "-";
      *texto += Traduce("Intervalo");
      return true;
    }
    // Names the view the click leads to: an advanced view offers the normal one. Without a device
    // the advanced view is offered.
    case 605: return fijo(c.p_LD != nullptr && c.p_LD->vista_avanzada ? TEXTO_ENTORNO("Vista normal") : TEXTO_ENTORNO("Vista avanzada"));
    case 606: return fijo(TEXTO_ENTORNO("Visualizar oscilo"));
    default: break;
  }
  // Both ranges start at a multiple of 20, so the remainder is the table counted from zero: 403
  // gives 3 and shows table 4, and 425 gives 5 and shows table 6.
  if ((id >= 400 && id <= 405) || (id >= 420 && id <= 425)) {
    *texto = std::string(Traduce("Ver tabla")) + std::to_string((id % 20) + 1);
    return true;
  }
  return false;
}

int32_t TablaActivaEquipo(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->n_tablas < 1 || p_LD->p_acc_tabla_activa == nullptr) return -1;
  // Has to come before the action is read: a non-null pointer is not yet taken as valid.
  if (!CompruebaDireccion(__FILE__, __LINE__, p_LD->p_acc_tabla_activa, sizeof(NODO_ACCION))) return -1;
  const ADIC_ATABLAACTIVA* a = p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  if (a == nullptr) return -1;
  // Passed on as the device holds it, not compared with n_tablas, so a caller that uses it as an
  // index has to check the range.
  return a->eco_rele;
}

// The two ranges do not overlap, so at most one assignment takes place. With four tables, 402
// gives 2 and 423 gives 3, while 404 gives 4, which is not below 4, and so -1. A bare combo index
// such as 2 matches neither range: it has to come as a command id.
int TablaDeComando(int id, int32_t n_tablas) {
  int tabla = -1;
  if (id >= ID_CMD_TABLA_1 && id <= ID_CMD_TABLA_1 + 6) tabla = id - ID_CMD_TABLA_1;
  if (id >= ID_CMD_VER_TABLA_1 && id <= ID_CMD_VER_TABLA_1 + 6) tabla = id - ID_CMD_VER_TABLA_1;
  return tabla < n_tablas ? tabla : -1;
}

// All three buttons start disabled and the rules run in a fixed order, each adding its number to
// pasos. A new CFP file with the block, in a live session with uploading allowed and no companion
// tool, passes 1, 4, 5, 7, 9, 11, 13, 15 and ends with guardar and enviar on.
BOTONES_SELEC_CONFIG DecideSelecConfig(const ENTRADA_SELEC_CONFIG& e) {
  BOTONES_SELEC_CONFIG b;
  b.pasos.push_back(1);
  // Just a trace entry; the companion tool's effect on the buttons comes further down.
  if (e.lanzado_por_fendral) b.pasos.push_back(2);
  // Without a new file nothing can be saved or sent, and the remaining rules are not looked at.
  if (!e.hay_cfp_cpt_nuevo) {
    b.pasos.push_back(3);
    return b;
  }
  auto igual = [](const std::string& a, const char* bb) { return strcasecmp(a.c_str(), bb) == 0; };
  // An empty function counts as no block, since calling it would throw. The answer is not kept: a
  // CFP file can be asked about twice, here for saving and again for sending, so the function must
  // bear repeated calls.
  auto bloque = [&e] { return e.tiene_bloque_cfg && e.tiene_bloque_cfg(); };
  // The block is tested last, so the file is not read for another extension or under the companion
  // tool. Extensions compare without regard to case.
  if (igual(e.extension, "CFP") && !e.lanzado_por_fendral && bloque()) {
    b.guardar = true;
    b.pasos.push_back(4);
  }
  b.pasos.push_back(5);
  // Saving may already be enabled at this point; emulation rules out sending alone.
  if (e.emulada) {
    b.pasos.push_back(6);
    return b;
  }
  // Sending is granted here and withdrawn by the rules below, so a new early return that refuses
  // it must set it back to false.
  b.enviar = true;
  b.pasos.push_back(7);
  if (!e.allow_config_upload) {
    b.enviar = false;
    b.pasos.push_back(8);
    return b;
  }
  b.pasos.push_back(9);
  // Stands before the companion tool's rule, so a cpt file can be sent under that tool as well,
  // and without a look for the block.
  if (igual(e.extension, "cpt")) {
    b.pasos.push_back(10);
    return b;
  }
  b.pasos.push_back(11);
  if (e.lanzado_por_fendral) {
    b.enviar = false;
    b.pasos.push_back(12);
    return b;
  }
  b.pasos.push_back(13);
  // Any file other than cpt needs the block to be sent. Step 15 is recorded whether or not it was
  // found, so 14 is what tells the refusal in the trace.
  if (!bloque()) {
    b.enviar = false;
    b.pasos.push_back(14);
  }
  b.pasos.push_back(15);
  return b;
}
