/*
 * Builds the rows of the settings list and answers for each one its texts, colours, icon and
 * marks, and whether it unfolds, can be edited or joins a multi-edit. ArbolFilasAjustes owns the
 * rows in one flat vector in depth-first order; a row's depth is counted along its parent
 * pointers, and folding relies on both. GrupoItem and NodoAjusteItem turn a row into its group or
 * setting, or null, and the row functions build on them. LeeAjustesIniciales stands apart: it
 * reads from the device the settings that the display of others needs.
 */
#include "views/settings/filas_ajustes.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/mensajes_ventana.h"
#include "core/texto_bits.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/opciones.h"
#include "model/predicados.h"
#include "model/unidades.h"
#include "platform/cancel_source.h"
#include "platform/text_encoding.h"
#include "model/rasgos_arbol.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/resumenes.h"
#include "model/texto_info_ajuste.h"
#include "comms/DatosCom.h"
#include "comms/sesiones.h"
#include "model/sesion_ext.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

// A broken parent chain must not loop: no profile nests this deep.
constexpr int kMaxNiveles = 256;

std::string TextoGrupoAjustes(const GRUPO_AJUSTES* g) {
  return EsCadenaVacia(g->texto_agr) ? Campo(g->texto2_agr) : Campo(g->texto_agr);
}

// Puts texto in front of ruta: "texto\ruta", or texto alone.
void Antepone(std::string& ruta, const std::string& texto) {
  ruta = ruta.empty() ? texto : texto + "\\" + ruta;
}

// Walks from the group up to the top, putting each name in front: for C inside B inside A the path
// grows as "C", "B\C", "A\B\C". Text passed in ruta stays at the end.
template <class G>
std::string RutaGrupos(const G* p_grp, std::string ruta, bool con_equipo) {
  const G* ultimo = nullptr;
  for (int n = 0; p_grp != nullptr && n < kMaxNiveles; ++n, p_grp = p_grp->p_padre) {
    Antepone(ruta, Campo(p_grp->texto_agr));
    ultimo = p_grp;
  }
  // The last group reached is the top one, and its device is used to complete the path.
  if (con_equipo && ultimo != nullptr && ultimo->p_LD != nullptr) DamePathElemento(ultimo->p_LD, &ruta);
  return ruta;
}

}  // namespace

// Works on the numbers themselves: those listed and the whole range 3 to 17, so 2 and 18 give
// false. A new type must be added here before TextoValorItemAjuste will show its value.
bool PuedeTenerValor(int32_t tipo_aj) {
  switch (tipo_aj) {
    case 0:
    case 24:
    case 43:
    case 45:
    case 46:
    case 47:
    case 48:
    case 62:
      return true;
    default:
      return tipo_aj >= 3 && tipo_aj <= 17;
  }
}

std::vector<FILA_ACCION> FilasGrupoAcciones(GRUPO_ACCIONES* p_grp) {
  std::vector<FILA_ACCION> filas;
  if (p_grp == nullptr || p_grp->hijos == nullptr) return filas;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    FILA_ACCION f;
    f.tipo = e.tipo;
    f.nodo = e.p;
    if (e.p == nullptr) {
      // A missing node or an unknown kind is reported but still gets its row, with empty text, so
      // that row i keeps matching child i.
      ASERCION_TEXTO(false, "p_elems_agr_acs != NULL");
    } else if (e.tipo == D_GRUPO_ACCIONES) {
      f.texto = Campo(static_cast<const GRUPO_ACCIONES*>(e.p)->texto_agr);
    } else if (e.tipo == D_ACCION) {
      const char* texto = DameTextoAccion(static_cast<const NODO_ACCION*>(e.p));
      f.texto = texto != nullptr ? texto : "";
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    filas.push_back(std::move(f));
  }
  return filas;
}

std::string DameRutaAgrupacionAcciones(const GRUPO_ACCIONES* p_grp) {
  return RutaGrupos(p_grp, std::string(), true);
}

// -1 means the active table is not known: no device, no such action or no record. Otherwise it is
// the value last given by the device, not the one chosen on the PC.
int32_t ValorTablaActiva(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_acc_tabla_activa == nullptr) return -1;
  const ADIC_ATABLAACTIVA* a = p_LD->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva;
  return a != nullptr ? a->eco_rele : -1;
}

bool LeeAjustesIniciales(LOGICAL_DEVICE* p_LD, platform::WindowHandle vista) {
  if (p_LD == nullptr) return false;
  // Posted when the panel opened, the read may come while an exchange with
  // the device waits under the cancel dialog, whose waits let the window's
  // events run: it is not started inside it, and the next layout asks again.
  if (platform::CancelIsOpen()) return false;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return false;
  }
  char mensaje[512] = {};
  // On failure the buffer holds the reason, shown to the user below.
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeFallo("%s", mensaje);
    return false;
  }
  // The settings the display of the others depends on; the first that fails
  // ends the read.
  for (int32_t tipo : {DFACTOR_DE_FLOAT, DFACTOR_DE_FLOAT_CON_SELECTOR, DDWORDENUM_RESET}) {
    // Returning here leaves ajustes_leidos_al_mostrar as it was: the flag is raised only when all
    // three reads have succeeded.
    if (!PedirAjustes(p_LD, p_LD->p_ses, false, tipo)) return false;
  }
  p_LD->ajustes_leidos_al_mostrar = true;
  CambiaEstadoComunicacion(p_LD, 1, true);
  // Sent after the flag and the state are set, so that a view handling the message finds the read
  // complete. A device without tables sends nothing.
  if (p_LD->n_tablas > 0) {
    platform::SendWindowMessage(vista, WM_TABLA_ACTIVA, static_cast<platform::WParam>(ValorTablaActiva(p_LD)), 0);
  }
  return true;
}


// ---- rows -------------------------------------------------------------------

int ProfundidadItem(const ITEM_AJS* item) {
  // The number of parents, 0 for a top-level row. Contrae finds the end of a subtree with it.
  int d = 0;
  for (const ITEM_AJS* p = item != nullptr ? item->p_item_padre : nullptr; p != nullptr && d < kMaxNiveles;
       p = p->p_item_padre) {
    ++d;
  }
  return d;
}

// The row kind is tested first because the register rows of a mask carry no p_elems_agr_aju. The
// child's own tipo then decides whether p may be cast to a group.
GRUPO_AJUSTES* GrupoItem(const ITEM_AJS* item) {
  if (item == nullptr || item->tipo_item != T_SELEC_AJUSTES || item->p_elems_agr_aju == nullptr) return nullptr;
  if (item->p_elems_agr_aju->tipo != D_GRUPO_AJUSTES) return nullptr;
  return static_cast<GRUPO_AJUSTES*>(item->p_elems_agr_aju->p);
}

NODO_AJUSTE* NodoAjusteItem(const ITEM_AJS* item) {
  if (item == nullptr || item->tipo_item != T_SELEC_AJUSTES || item->p_elems_agr_aju == nullptr) return nullptr;
  if (item->p_elems_agr_aju->tipo != D_AJUSTE) return nullptr;
  return static_cast<NODO_AJUSTE*>(item->p_elems_agr_aju->p);
}

namespace {

// Appends one row per child of g, without descending. Children without a node are reported and get
// no row, so rows and children may differ in number.
void HijosGrupo(const GRUPO_AJUSTES* g, ITEM_AJS* padre, std::vector<std::unique_ptr<ITEM_AJS>>* destino) {
  if (g == nullptr || g->hijos == nullptr) return;
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].p == nullptr) {
      ASERCION_TEXTO(false, "p_elems_agr_aju != NULL");
      continue;
    }
    auto f = std::make_unique<ITEM_AJS>();
    f->p_item_padre = padre;
    f->es_ultimo = i == g->num_elems_agr_aju - 1;
    // Points into the group's own array, not to a copy, so the settings tree must stay in place
    // for as long as the rows exist.
    f->p_elems_agr_aju = &g->hijos[i];
    destino->push_back(std::move(f));
  }
}

}  // namespace

// The group itself gets no row; its children become the top-level ones. Clearing destroys the old
// rows, so pointers from Fila must not be kept across this call.
void ArbolFilasAjustes::Inicia(GRUPO_AJUSTES* p_grp) {
  filas_.clear();
  HijosGrupo(p_grp, nullptr, &filas_);
}

// The tree keeps ownership. The pointer survives insertions, because the vector moves only the
// unique_ptrs, but not the folding of a parent.
ITEM_AJS* ArbolFilasAjustes::Fila(int i) const {
  return i >= 0 && i < NumFilas() ? filas_[static_cast<std::size_t>(i)].get() : nullptr;
}

int ArbolFilasAjustes::IndiceDe(const ITEM_AJS* item) const {
  for (int i = 0; i < NumFilas(); ++i) {
    if (filas_[static_cast<std::size_t>(i)].get() == item) return i;
  }
  return -1;
}

// Collects the rows that go under padre without touching filas_; Despliega inserts them. nivel is
// the depth of padre and bounds the recursion if the groups form a loop.
void ArbolFilasAjustes::Hijos(ITEM_AJS* padre, bool todo, std::vector<std::unique_ptr<ITEM_AJS>>* destino,
                              int nivel) {
  if (nivel > kMaxNiveles) return;
  if (GRUPO_AJUSTES* g = GrupoItem(padre)) {
    std::vector<std::unique_ptr<ITEM_AJS>> hijos;
    HijosGrupo(g, padre, &hijos);
    for (auto& h : hijos) {
      ITEM_AJS* hijo = h.get();
      // The child goes in before its own children, which gives the depth-first order. hijo stays
      // valid after the move, since only ownership changes hands and the row itself stays where it
      // is.
      destino->push_back(std::move(h));
      // Unfolding everything opens nested groups only; a mask setting inside them stays folded
      // until asked for by itself.
      if (todo && GrupoItem(hijo) != nullptr) {
        hijo->desplegado = true;
        Hijos(hijo, true, destino, nivel + 1);
      }
    }
    return;
  }
  NODO_AJUSTE* a = NodoAjusteItem(padre);
  if (a == nullptr || a->tipo_aj != DMASCS) return;
  const ADIC_MASC* m = a->inf_adic.p_adic_masc;
  if (m == nullptr) return;
  // One row per register: num_regs 3 gives ind_reg 0 to 2, the last one marked es_ultimo. With no
  // group child behind them, these rows carry their setting in p_ajuste_masc.
  for (int32_t r = 0; r < m->num_regs; ++r) {
    auto f = std::make_unique<ITEM_AJS>();
    f->p_item_padre = padre;
    f->es_ultimo = r == m->num_regs - 1;
    f->tipo_item = T_REG_MASC;
    f->p_ajuste_masc = a;
    f->ind_reg = r;
    destino->push_back(std::move(f));
  }
}

// Returns how many rows were added. A row already unfolded gives 0, which keeps its children from
// being inserted twice.
int ArbolFilasAjustes::Despliega(int fila, bool todo) {
  ITEM_AJS* item = Fila(fila);
  if (item == nullptr || !EsItemDesplegable(item) || item->desplegado) return 0;
  std::vector<std::unique_ptr<ITEM_AJS>> nuevas;
  Hijos(item, todo, &nuevas, ProfundidadItem(item));
  item->desplegado = true;
  const int n = static_cast<int>(nuevas.size());
  // The new rows go straight after their parent: three rows under row 4 take places 5 to 7. Move
  // iterators are needed because a unique_ptr cannot be copied.
  filas_.insert(filas_.begin() + fila + 1, std::make_move_iterator(nuevas.begin()), std::make_move_iterator(nuevas.end()));
  return n;
}

int ArbolFilasAjustes::Contrae(int fila) {
  ITEM_AJS* item = Fila(fila);
  if (item == nullptr) return 0;
  // The rows below a row follow it, each deeper than it.
  const int d = ProfundidadItem(item);
  // Stops at the first row not deeper than this one. With depth 1 here and 2, 3, 2, 1 below, three
  // rows go and the fourth stays.
  int fin = fila + 1;
  while (fin < NumFilas() && ProfundidadItem(Fila(fin)) > d) ++fin;
  // Destroys the rows, so pointers to them are dead from here on. The end was found beforehand,
  // while their parent links could still be followed.
  filas_.erase(filas_.begin() + fila + 1, filas_.begin() + fin);
  item->desplegado = false;
  return fin - fila - 1;
}

// ---- row rules --------------------------------------------------------------

bool EsAjusteDesplegable(int32_t tipo_aj) {
  return tipo_aj == DBITS || tipo_aj == DMASCS || tipo_aj == DSDS || tipo_aj == DLEDS;
}

// A group counts as unfoldable even when it is empty; a setting depends on its type, and a mask's
// register rows never unfold.
bool EsItemDesplegable(const ITEM_AJS* item) {
  if (GrupoItem(item) != nullptr) return true;
  const NODO_AJUSTE* a = NodoAjusteItem(item);
  return a != nullptr && EsAjusteDesplegable(a->tipo_aj);
}

bool PuedeTenerValorItem(const ITEM_AJS* item) {
  const NODO_AJUSTE* a = NodoAjusteItem(item);
  return a != nullptr && PuedeTenerValor(a->tipo_aj);
}

namespace {

// A simulated device reached through a modem cannot take a factor: the
// session never talks to it.
bool SimulacionPorModem(const NODO_AJUSTE* a) {
  if (a->p_LD == nullptr || a->p_LD->p_ses == nullptr || a->p_LD->p_ses->p_ses_int == nullptr) return false;
  const SESION_INT* s = a->p_LD->p_ses->p_ses_int;
  return s->tipo == SES_SIMULACION && s->datos_com.tipo_de_Comunicacion == COM_MODEM;
}

}  // namespace

bool EsAjusteEditable(const NODO_AJUSTE* a) {
  if (a == nullptr) return false;
  // Each type must be named in one of the lists below. One that is not is reported and treated as
  // not editable.
  switch (a->tipo_aj) {
    case DBOOL:
    case DFLOAT_CON_FAC:
    case DBITSIMPLE:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DOS8XASCII:
    case DHHMM00:
    case DINT32:
    case DDIR_IP:
    case DDIR_MAC:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDWORDENUM_CON_UNIDBIT: return true;
    case DFLOAT:
      // Attribute 'K' bars a real from editing, and so does a missing record, without which there
      // are no limits to check against.
      return a->inf_adic.p_adic_float != nullptr && !TieneAtributo(a->inf_adic.p_adic_float->atributos, 'K');
    case DFACTOR_DE_FLOAT:
      if (SimulacionPorModem(a)) return false;
      return a->inf_adic.p_adic_float != nullptr && !TieneAtributo(a->inf_adic.p_adic_float->atributos, 'K');
    case DFLOAT_CON_FAC_RG_FIX:
      return a->inf_adic.p_adic_float_fac != nullptr &&
             !TieneAtributo(a->inf_adic.p_adic_float_fac->atributos, 'K');
    case DBITS:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DMASCS:
    case DEDS:
    case DSDS:
    case DLEDS:
    case DSDSLEDS:
    case DEDS8KVE: return false;
    default: ASERCION_TEXTO(false, "FALSE"); return false;
  }
}

bool EsItemEditable(const ITEM_AJS* item) {
  return EsAjusteEditable(NodoAjusteItem(item));
}

// Unlike NodoAjusteItem, this also answers for a register row, with the mask setting it belongs
// to.
NODO_AJUSTE* DameAjusteItem(const ITEM_AJS* item) {
  if (item == nullptr) return nullptr;
  if (item->tipo_item == T_REG_MASC) return item->p_ajuste_masc;
  return NodoAjusteItem(item);
}

bool TieneValorPCActual(const NODO_AJUSTE* a) {
  // One bit per table: with current table 2 the test is against 0x4. The index must lie between 0
  // and 31 for the shift to be defined.
  return a != nullptr && (a->bits_valor_PC & (1u << DameTablaActualAjuste(a))) != 0;
}

// True means the selection is still valid, not that a was added. False means a cannot share a
// multi-edit, and the caller should give the selection up.
bool AnadeAjusteSeleccion(NODO_AJUSTE* a, std::vector<NODO_AJUSTE*>* lista, bool solo_con_valor) {
  if (a == nullptr || lista == nullptr) return false;
  // Comes before the other tests, so a setting without a value is passed over and does not spoil
  // the selection, even if its type does not fit.
  if (solo_con_valor && !TieneValorPCActual(a)) return true;
  if (!EsAjusteMultieditable(a)) return false;
  // The first setting added fixes the definition, and each later one is compared with it alone.
  if (!lista->empty() && !ComparaDefinicionAjustes(lista->front(), a)) return false;
  lista->push_back(a);
  return true;
}

namespace {

// Goes through the groups depth first and stops at the first setting that does not fit. lista then
// keeps what was added so far, so it is usable only when the result is true. Past the depth limit
// a group counts as empty, not as a failure.
bool RecogeGrupo(const GRUPO_AJUSTES* g, std::vector<NODO_AJUSTE*>* lista, bool solo_con_valor, int nivel) {
  if (g == nullptr || nivel > kMaxNiveles) return true;
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    const ELEM_AGR& e = g->hijos[i];
    if (e.p == nullptr) continue;
    if (e.tipo == D_AJUSTE) {
      if (!AnadeAjusteSeleccion(static_cast<NODO_AJUSTE*>(e.p), lista, solo_con_valor)) return false;
    } else if (e.tipo == D_GRUPO_AJUSTES) {
      if (!RecogeGrupo(static_cast<const GRUPO_AJUSTES*>(e.p), lista, solo_con_valor, nivel + 1)) return false;
    }
  }
  return true;
}

}  // namespace

bool RecogeAjustesGrupoLista(const GRUPO_AJUSTES* p_grp, std::vector<NODO_AJUSTE*>* lista, bool solo_con_valor) {
  return RecogeGrupo(p_grp, lista, solo_con_valor, 0);
}

// The register rows of a mask are neither setting nor group and give false.
bool RecogeSeleccionItem(const ITEM_AJS* item, std::vector<NODO_AJUSTE*>* lista) {
  if (NODO_AJUSTE* a = NodoAjusteItem(item)) return AnadeAjusteSeleccion(a, lista, true);
  if (GRUPO_AJUSTES* g = GrupoItem(item)) return RecogeAjustesGrupoLista(g, lista, true);
  return false;
}

// ---- texts ------------------------------------------------------------------

std::string TextoElementoAjuste(const ITEM_AJS* item) {
  if (const GRUPO_AJUSTES* g = GrupoItem(item)) return TextoGrupoAjustes(g);
  if (const NODO_AJUSTE* a = NodoAjusteItem(item)) {
    // A setting without a text is shown by its acro_aju, so its row is not blank.
    return EsCadenaVacia(a->texto) ? Campo(a->acro_aju) : Campo(a->texto);
  }
  if (item != nullptr && item->tipo_item == T_REG_MASC && item->p_ajuste_masc != nullptr) {
    const ADIC_MASC* m = item->p_ajuste_masc->inf_adic.p_adic_masc;
    // The register may have no name to show; the index is checked against num_regs before p_mascs
    // is read.
    if (m != nullptr && m->p_mascs != nullptr && item->ind_reg >= 0 && item->ind_reg < m->num_regs) {
      return Campo(m->p_mascs[item->ind_reg].nombre);
    }
  }
  return {};
}

bool TextoValorItemAjuste(std::string& texto, const ITEM_AJS* item, int32_t loc_rem) {
  texto.clear();
  NODO_AJUSTE* a = NodoAjusteItem(item);
  if (a == nullptr || !PuedeTenerValor(a->tipo_aj)) return false;
  if (!DameTextoValorAjuste(texto, a, true, loc_rem, -1)) {
    // The formatter may have written part of a text before failing; callers get it empty.
    texto.clear();
    return false;
  }
  return true;
}

bool TextoComunItemAjuste(std::string& texto, const ITEM_AJS* item, int32_t loc_rem) {
  GRUPO_AJUSTES* g = GrupoItem(item);
  if (g == nullptr || g->p_LD == nullptr) return false;
  // Starts from a marker: if the group routine succeeds but the marker is still there, no text was
  // set, and that counts as having none.
  texto = kTextoComunSinFijar;
  if (!DameTextoComunGrupo(texto, g, loc_rem, g->p_LD->cur_tab) || texto == kTextoComunSinFijar) {
    texto.clear();
    return false;
  }
  return true;
}

MARCAS_ITEM MarcasItem(const ITEM_AJS* item) {
  MARCAS_ITEM m;
  // Register rows and rows without a node keep the default marks, since the bits below are read
  // from a group child.
  if (item == nullptr || item->tipo_item != T_SELEC_AJUSTES || item->p_elems_agr_aju == nullptr ||
      item->p_elems_agr_aju->p == nullptr) {
    return m;
  }
  const ELEM_AGR& e = *item->p_elems_agr_aju;
  m.diff_alguna = TieneBitElementoEnTablas(e, BIT_DIFF, true);
  m.diff_actual = TieneBitElementoEnTablas(e, BIT_DIFF, false);
  m.inv_alguna = TieneBitElementoEnTablas(e, BIT_INV, true);
  return m;
}

// The order is the priority: a row with both marks is green, and a marked row keeps its colour
// when selected. Yellow appears only on selected rows without marks.
uint32_t ColorTextoItem(const MARCAS_ITEM& m, bool seleccionado) {
  if (m.inv_alguna) return kRgbVerde;
  if (m.diff_alguna) return kRgbRojo;
  return seleccionado ? kRgbAmarillo : kRgbNegro;
}

// The two counts give four cases: 3 and 2 is cyan, 3 and 0 blue, 0 and 2 the window colour, and 0
// and 0 white, like a missing group.
uint32_t ColorAlmohadillaGrupo(const GRUPO_AJUSTES* g) {
  if (g == nullptr) return kRgbBlanco;
  const bool uni = g->num_ajs_unitabla != 0;
  const bool multi = g->num_ajs_multitabla != 0;
  if (uni && multi) return kRgbCian;
  if (uni) return kRgbAzul;
  if (multi) return kRgbVentana;
  return kRgbBlanco;
}

// In the normal view "#" stands for a setting without tables, and every group shows it as well.
// The other view gives the remote type of a setting or the counts of a group.
std::string TextoColumnaUnitabla(const ITEM_AJS* item, bool vista_normal) {
  if (const NODO_AJUSTE* a = NodoAjusteItem(item)) {
    if (!vista_normal) return DameTextoTipoRemotoAjuste(a);
    return a->tiene_tablas ? std::string() : std::string("#");
  }
  if (const GRUPO_AJUSTES* g = GrupoItem(item)) {
    if (vista_normal) return "#";
    char t[96];
    // The longest result is 16 fixed characters plus three numbers of up to 11, 49 in all, so 96
    // bytes are enough.
    std::snprintf(t, sizeof t, "ut=%d, mt=%d; 61850=%d", g->num_ajs_unitabla, g->num_ajs_multitabla, g->num_ajs_cid);
    return t;
  }
  return {};
}

std::string TextoColumnaUnidades(const ITEM_AJS* item, bool vista_normal, bool vista_colectiva) {
  if (NODO_AJUSTE* a = NodoAjusteItem(item)) return TextoInfoAdicionalAjuste(a);
  if (const GRUPO_AJUSTES* g = GrupoItem(item)) {
    if (!vista_normal) {
      return "acro_agr_ajs=" + Campo(g->acro_agr_ajs) + ",acro_texto_agr_ajs=" + Campo(g->texto2_agr) +
             ", texto_agr_ajs=" + Campo(g->texto_agr);
    }
    // The collective text is used only when the group says it has one; otherwise the cell stays
    // empty.
    if (vista_colectiva && g->tiene_inf_colec_UNIDS) return Campo(g->buffer_UINDS);
  }
  return {};
}

std::string TextoColumnaInformacion(const ITEM_AJS* item, bool vista_colectiva) {
  if (NODO_AJUSTE* a = NodoAjusteItem(item)) return TextoInfoAjuste(a, DameTablaActualAjuste(a), false);
  if (const GRUPO_AJUSTES* g = GrupoItem(item)) {
    if (vista_colectiva && g->tiene_inf_colec_INFADIC) return Campo(g->buffer_INFADIC);
  }
  return {};
}

// ---- bitmaps ----------------------------------------------------------------

const int kBitmapsAjustes[kNumBitmapsAjustes] = {168, 227, 169, 344, 343, 248, 313, 327, 170, 270, 304,
                                                 342, 355, 354, 171, 172, 173, 174, 175, 176, 198, 196,
                                                 197, 201, 202, 203, 204, 205, 213, 207, 215, 216, 206,
                                                 348, 199, 200, 214, 226, 256, 369, 388};

// The ids returned for known types are all in kBitmapsAjustes. A new one has to be added there
// too, or IndiceBitmapAjuste reports it and falls back to position 0.
int IdBitmapTipoAjuste(int32_t tipo_aj) {
  switch (tipo_aj) {
    case DBOOL: return 168;
    case DBITS: return 171;
    case DFLOAT: return 170;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: return 270;
    case DBITSIMPLE: return 227;
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR: return 304;
    case DFLOAT_CON_UNIDBIT: return 342;
    case DFLOAT_CON_UNID3FASES: return 355;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET: return 169;
    case DOS8XASCII: return 327;
    case DHHMM00: return 248;
    case DMASCS: return 173;
    case DEDS:
    case DEDS8KVE: return 176;
    case DSDS: return 201;
    case DLEDS: return 215;
    case DSDSLEDS: return 348;
    case DINT32: return 313;
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK: return 343;
    case DDIR_MAC: return 344;
    case DDWORDENUM_CON_UNIDBIT: return 354;
    default: ASERCION_TEXTO(false, "FALSE"); return 0;
  }
}

int IdBitmapItem(const ITEM_AJS* item) {
  // Groups come first, then settings by type, then registers. 0 means no icon and is not in the
  // set, so it must not be passed on to IndiceBitmapAjuste.
  if (GrupoItem(item) != nullptr) return 226;
  if (const NODO_AJUSTE* a = NodoAjusteItem(item)) return IdBitmapTipoAjuste(a->tipo_aj);
  if (item != nullptr && item->tipo_item == T_REG_MASC) return kBitmapRegistroMascara;
  return 0;
}

// The answer is a position, not an id: 169 gives 2. Position 0 belongs to 168, so an unknown id
// would be drawn with that icon after the report.
int IndiceBitmapAjuste(int id) {
  for (int i = 0; i < kNumBitmapsAjustes; ++i) {
    if (kBitmapsAjustes[i] == id) return i;
  }
  ASERCION_TEXTO(false, "FALSE");
  return 0;
}

bool ConMarcaGrupoUsuario(const ITEM_AJS* item) {
  const GRUPO_AJUSTES* g = GrupoItem(item);
  return g != nullptr && g->grupo_usuario;
}

bool ConMarca61850(const ITEM_AJS* item) {
  // A setting is marked by its own link, a group by its count of such settings, so a marked
  // setting can be traced from a folded group.
  if (const NODO_AJUSTE* a = NodoAjusteItem(item)) return a->p_cid_tk != nullptr;
  const GRUPO_AJUSTES* g = GrupoItem(item);
  return g != nullptr && g->num_ajs_cid != 0;
}

std::string TextoTablasAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem) {
  if (p_ajuste == nullptr) return {};
  // Clamped to 1 to 32: no device or 0 tables still gives one line, and 40 tables give 32.
  const int32_t n = p_ajuste->p_LD != nullptr ? std::max<int32_t>(1, std::min<int32_t>(p_ajuste->p_LD->n_tablas, 32)) : 1;
  std::string texto;
  for (int32_t t = 0; t < n; ++t) {
    if (t > 0) texto += "\n";
    // Appended piece by piece: "T" + a temporary makes GCC 12's optimiser
    // warn of an overlap that cannot happen.
    texto += 'T';
    texto += std::to_string(t + 1);
    texto += ": ";
    std::string valor;
    if (DameTextoValorAjuste(valor, p_ajuste, true, loc_rem, t)) {
      std::string unidades;
      // Asked for table by table, since the units can change with a selector that has a value in
      // each table.
      DameTextoUnidadesAjuste(unidades, p_ajuste, t, loc_rem);
      texto += valor + " " + unidades;
    } else {
      // A table without a value keeps its line, so line numbers and tables stay matched, as in
      // "T1: 5.00 A" followed by "T2: ******".
      texto += "******";
    }
  }
  return texto;
}
