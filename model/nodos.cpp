/*
 * Finds, gathers, marks, removes and frees the elements of a device's setting, status and action
 * trees. A group holds an array of type-and-pointer entries, and the recursive code reads the type
 * before it casts the pointer; templates parameterised by RasgosArbol serve the lookups and the
 * gathering for the setting and status trees. The root group also has a flat element list, which
 * marking uses to clear old flags and which must be renewed after an element is discarded. Records
 * are released according to the node's type code, inner arrays first. CID entries go through a
 * function installed with FijaLiberadorCid, which has to happen before such entries are freed.
 */
#include "model/nodos.h"

#include <cstdlib>
#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"

namespace {

// The pointer lives in a function-local static, so each call returns a reference to the same slot:
// FijaLiberadorCid writes it and LiberaCid reads it. It is null until then.
LiberadorCid& Liberador() {
  static LiberadorCid liberador = nullptr;
  return liberador;
}

// The first node below the group with that acronym, depth first.
template <class G>
typename RasgosArbol<G>::Nodo* BuscaNodoPorAcronimo(const char* acro, G* p_grp) {
  using R = RasgosArbol<G>;
  // Covers an absent tree and a null subgroup entry alike, since the recursion passes child groups
  // through this test too.
  if (acro == nullptr || p_grp == nullptr) return nullptr;
  // kNumHijos is a pointer to member, so ->* reads the count field of whichever group type G is.
  for (int32_t i = 0; i < p_grp->*R::kNumHijos; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == R::kNodo) {
      auto* p_nodo = static_cast<typename R::Nodo*>(h.p);
      if (IgualCampo(R::AcroNodo(p_nodo), acro)) return p_nodo;
    } else if (h.tipo == R::kGrupo) {
      // A subgroup is searched to its end before the next sibling, so of two nodes with the same
      // acronym the first in depth-first order wins. The subgroup's own acronym is not compared.
      if (auto* p_nodo = BuscaNodoPorAcronimo(acro, static_cast<G*>(h.p))) return p_nodo;
    } else {
      SWITCH_FALLIDO();
    }
  }
  return nullptr;
}

// The group itself when its acronym matches, else the first node below.
template <class G>
void* BuscaElemento(const char* acro, G* p_grp, int32_t* tipo) {
  using R = RasgosArbol<G>;
  if (acro == nullptr || p_grp == nullptr) return nullptr;
  // Only the group passed in can match as a group; from here on the search looks at nodes alone.
  if (IgualCampo(R::AcroGrupo(p_grp), acro)) {
    if (tipo != nullptr) *tipo = R::kGrupo;
    return p_grp;
  }
  auto* p_nodo = BuscaNodoPorAcronimo(acro, p_grp);
  // On a miss tipo keeps whatever the caller put there, so the returned pointer is what tells
  // success.
  if (p_nodo != nullptr && tipo != nullptr) *tipo = R::kNodo;
  return p_nodo;
}

// Appends in depth-first order without clearing the vector, so several groups can be gathered into
// one. The pointers still belong to the tree and go stale when it is freed.
template <class G>
void RecogeNodos(G* p_grp, std::vector<typename RasgosArbol<G>::Nodo*>& nodos) {
  using R = RasgosArbol<G>;
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->*R::kNumHijos; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == R::kNodo) {
      nodos.push_back(static_cast<typename R::Nodo*>(h.p));
    } else if (h.tipo == R::kGrupo) {
      RecogeNodos(static_cast<G*>(h.p), nodos);
    } else {
      SWITCH_FALLIDO();
    }
  }
}

// Removes the entry {tipo, p} from a child array: later entries move down one
// place and the count drops by one.
bool QuitaHijo(ELEM_AGR* hijos, int32_t* num, int32_t tipo, const void* p) {
  bool encontrado = false;
  int32_t i = 0;
  for (; hijos != nullptr && i < *num; ++i) {
    if (hijos[i].tipo == tipo && hijos[i].p == p) {
      encontrado = true;
      break;
    }
  }
  // A child that is not there is reported and the array stays as it was; the false result tells
  // the caller not to free the element.
  ASERCION(encontrado == true);
  if (!encontrado) return false;
  // With 4 children and the match at i = 1, entries 2 and 3 move to 1 and 2 and the count becomes
  // 3. The array is not shrunk and the removed element is not freed: that is left to the caller.
  for (int32_t j = i + 1; j < *num; ++j) hijos[j - 1] = hijos[j];
  *num -= 1;
  return true;
}

// The pointer is taken by reference so that the owner's field ends up null, also when the entry
// had to be left. A second call then does nothing.
void LiberaCid(CID_TK*& p_cid_tk) {
  if (p_cid_tk == nullptr) return;
  if (Liberador() != nullptr) {
    Liberador()(p_cid_tk);
  } else {
    // Without the exchange's release the entry's layout is unknown here: it is
    // left rather than freed the wrong way.
    ASERCION_TEXTO(false, "FALSE");
  }
  p_cid_tk = nullptr;
}

// Number of value copies a setting keeps: one per settings table, or a single one when it has no
// tables, no device or the device counts none. Multiplied by the physical outputs it gives the
// length of an output array: 4 tables and 8 outputs make 32 entries.
int32_t NumCopias(const NODO_AJUSTE* p_aju) {
  if (!p_aju->tiene_tablas || p_aju->p_LD == nullptr || p_aju->p_LD->n_tablas < 1) return 1;
  return p_aju->p_LD->n_tablas;
}

// Each output owns two arrays, which must go before the block that holds their pointers. n has to
// be the length the block was built with.
void LiberaSalidas(SALIDA_LOGICA* salidas, int64_t n) {
  if (salidas == nullptr) return;
  for (int64_t i = 0; i < n; ++i) {
    std::free(salidas[i].p_B_OR);
    std::free(salidas[i].p_B_AND);
  }
  std::free(salidas);
}

// The value copies of the simple records: the PC copy always, the device copy
// only when the whole setting goes.
template <class R>
void LiberaCopias(R* r, int completo) {
  // free accepts null, so a copy that was never allocated needs no test. The pointers are not
  // cleared because LiberaInfoAdicAjuste frees the record that holds them right afterwards.
  std::free(r->p_datos_PC);
  if (completo) std::free(r->p_datos_Rele);
}

// A false result makes the caller skip the record's inner pointers, which cannot be reached
// through a null record; nombre puts the expected record into the report.
bool HayRegistro(const void* p, const char* nombre) {
  if (p != nullptr) return true;
  AsercionFallida(__FILE__, __LINE__, Formato("p_aju->inf_adic.%s != NULL", nombre).c_str());
  return false;
}

}  // namespace

// Must be called before a setting or active-table action with a CID entry is freed, because
// LiberaCid otherwise reports the entry and leaves it allocated.
void FijaLiberadorCid(LiberadorCid liberador) {
  Liberador() = liberador;
}

bool AnadeHijoAgr(ELEM_AGR** hijos, int32_t* num, int32_t tipo, void* p) {
  // *hijos itself may be null for an empty group, as realloc then allocates; the count must be 0
  // in that case.
  if (hijos == nullptr || num == nullptr || *num < 0) return false;
  // The result goes into a separate variable because a failed realloc leaves the old block valid:
  // array and count are still as they were, and p remains with the caller.
  auto* nuevo = static_cast<ELEM_AGR*>(std::realloc(*hijos, (static_cast<std::size_t>(*num) + 1) * sizeof(ELEM_AGR)));
  if (nuevo == nullptr) return false;
  // The block may have moved, so pointers or references to entries taken before this call are no
  // longer valid. Do not add children to a group while a loop holds one of its entries.
  nuevo[*num] = ELEM_AGR{tipo, p};
  *hijos = nuevo;
  *num += 1;
  return true;
}

// ---- lookups ---------------------------------------------------------------

NODO_AJUSTE* BuscaAjustePorAcronimo(const char* acro, GRUPO_AJUSTES* p_grp) {
  return BuscaNodoPorAcronimo(acro, p_grp);
}

// The result is untyped because it can be the group or a setting below it; read tipo before
// casting.
void* BuscaElementoAjustes(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo) {
  return BuscaElemento(acro, p_grp, tipo);
}

NODO_ESTADO* BuscaEstadoPorAcronimo(const char* acro, GRUPO_ESTADO* p_grp) {
  return BuscaNodoPorAcronimo(acro, p_grp);
}

void* BuscaElementoEstado(const char* acro, GRUPO_ESTADO* p_grp, int32_t* tipo) {
  return BuscaElemento(acro, p_grp, tipo);
}

int32_t DameSenialSAEstado(const char* acro, const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return -1;
  int32_t tipo = -1;
  void* p = BuscaElemAgrEst(acro, p_LD->p_grp_est, &tipo);
  // An acronym can also name a group, which has no signal number. The type test keeps a group from
  // being cast to NODO_ESTADO and gives the same -1 as an unknown acronym.
  if (p == nullptr || tipo != D_ESTADO) return -1;
  return static_cast<NODO_ESTADO*>(p)->num_senial_SA;
}

// ---- walkers ---------------------------------------------------------------

void RecogeAjustesGrupo(GRUPO_AJUSTES* p_grp, std::vector<NODO_AJUSTE*>& ajustes) {
  RecogeNodos(p_grp, ajustes);
}

void RecogeEstadosGrupo(GRUPO_ESTADO* p_grp, std::vector<NODO_ESTADO*>& estados) {
  RecogeNodos(p_grp, estados);
}

// Mask 0 marks every direct setting. Otherwise bit 0 admits settings without tables whose
// bits_valor_PC has bit 0 set, and bit t + 1 admits settings with tables whose bits_valor_PC has
// bit t set. Mask 0x5 (bits 0 and 2) thus marks a setting without tables that has bit 0, and one
// with tables that has bit 1, provided the device has at least 2 tables.
void MarcaAjustesGrupo(GRUPO_AJUSTES* p_grp, uint32_t mascara_tablas) {
  // visitado makes a group count once, so a second call does nothing, even with another mask,
  // until the flag is cleared as MarcaSeleccionAjustes does.
  if (p_grp == nullptr || p_grp->visitado) return;
  p_grp->visitado = true;
  int32_t n_tablas = p_grp->p_LD != nullptr ? p_grp->p_LD->n_tablas : 1;
  // The highest t is then 30, which tests bit 31. A t of 31 would shift a 32-bit value by 32,
  // which the language leaves undefined.
  if (n_tablas > 31) n_tablas = 31;  // bit t + 1 of the 32-bit mask
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE) {
      auto* p_aju = static_cast<NODO_AJUSTE*>(h.p);
      bool marcar = mascara_tablas == 0;
      if (!marcar && !p_aju->tiene_tablas) {
        marcar = (mascara_tablas & 1u) != 0 && (p_aju->bits_valor_PC & 1u) != 0;
      }
      // Stops at the first table that matches; one is enough to mark the setting.
      for (int32_t t = 0; !marcar && p_aju->tiene_tablas && t < n_tablas; ++t) {
        marcar = (mascara_tablas >> (t + 1) & 1u) != 0 && (p_aju->bits_valor_PC >> t & 1u) != 0;
      }
      // The flag is only set here, so marks from earlier calls stay and selections add up.
      if (marcar) p_aju->seleccionado = true;
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      // The mask applies to the direct settings of the first group alone. Subgroups are entered
      // with 0, so everything below them is marked.
      MarcaAjustesGrupo(static_cast<GRUPO_AJUSTES*>(h.p), 0);
    } else {
      SWITCH_FALLIDO();
    }
  }
}

bool MarcaSeleccionAjustes(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, bool todos) {
  GRUPO_AJUSTES* raiz = p_LD != nullptr ? p_LD->p_grp_ajs : nullptr;
  if (raiz == nullptr || !raiz->grupo_inicializado) {
    MensajeBox("%s", "!No Inicializado!!");
    return false;
  }
  ASERCION_TEXTO(raiz->lista.num_elems > 0, "num_elems > 0");
  if (raiz->lista.num_elems <= 0) return false;
  // The clearing has to come before the marking: a visitado left from the previous selection would
  // make MarcaAjustesGrupo pass over that group. The flat list is used so that no recursion is
  // needed.
  for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    if (e.tipo == D_AJUSTE) static_cast<NODO_AJUSTE*>(e.p)->seleccionado = false;
    if (e.tipo == D_GRUPO_AJUSTES) static_cast<GRUPO_AJUSTES*>(e.p)->visitado = false;
  }
  // Without a list the call only clears the previous selection, and that counts as success.
  if (p_L_I_D == nullptr) return true;
  for (const ITEM_LISTA_ID* item : *p_L_I_D) {
    if (item == nullptr || item->p_nodo == nullptr || (!todos && !item->seleccionado)) continue;
    if (item->tipo == D_AJUSTE) {
      static_cast<NODO_AJUSTE*>(item->p_nodo)->seleccionado = true;
    } else if (item->tipo == D_GRUPO_AJUSTES) {
      // A setting listed on its own and again through its group is simply marked twice, and
      // overlapping groups are cut short by visitado.
      MarcaAjustesGrupo(static_cast<GRUPO_AJUSTES*>(item->p_nodo), 0);
    } else {
      SWITCH_FALLIDO();
    }
  }
  return true;
}

// Marks the whole subtree. The visitado flags must be clear beforehand, because a group still
// flagged is skipped with everything below it.
void MarcaEstadosGrupo(GRUPO_ESTADO* p_grp) {
  if (p_grp == nullptr || p_grp->visitado) return;
  p_grp->visitado = true;
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ESTADO) {
      static_cast<NODO_ESTADO*>(h.p)->seleccionado = true;
    } else if (h.tipo == D_GRUPO_ESTADO) {
      MarcaEstadosGrupo(static_cast<GRUPO_ESTADO*>(h.p));
    } else {
      SWITCH_FALLIDO();
    }
  }
}

bool MarcaAjustePorAcronimo(GRUPO_AJUSTES* p_grp, const char* acro, int /*ignorado*/, int marca, bool* reset) {
  NODO_AJUSTE* p_aju = BuscaAjustePorAcronimo(acro, p_grp);
  if (p_aju == nullptr) return false;
  // Works in both directions: marca 0 removes the mark.
  p_aju->seleccionado = marca != 0;
  // acro cannot be null here, since the lookup would have found nothing, so strcmp is given a
  // valid string.
  const bool resetea = p_aju->tipo_aj == DFACTOR_DE_FLOAT || p_aju->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR ||
                       p_aju->tipo_aj == DDWORDENUM_RESET || std::strcmp(acro, "IAJSPERIODOINACTIVIDAD") == 0;
  // Raised whatever marca is, and never lowered, so one variable can collect the answer over
  // several calls. The caller has to start it at false.
  if (resetea && reset != nullptr) *reset = true;
  return true;
}

int32_t DescartaElementoAjustes(const char* acro, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr) return D_NO_SE_ENCUENTRA;
  int32_t tipo = -1;
  void* p = BuscaElemAgrAju(acro, p_LD->p_grp_ajs, &tipo);
  if (p == nullptr) return D_NO_SE_ENCUENTRA;
  // The two element types keep their parent under different names, so the type must be known
  // before the parent can be read.
  GRUPO_AJUSTES* p_padre = tipo == D_GRUPO_AJUSTES ? static_cast<GRUPO_AJUSTES*>(p)->p_padre
                                                   : static_cast<NODO_AJUSTE*>(p)->p_grp_aju;
  // The root has no parent to be removed from, and an element its parent does
  // not hold would stay reachable: neither is freed.
  if (p_padre == nullptr) {
    ASERCION_TEXTO(false, "encontrado == true");
    return D_NO_SE_ENCUENTRA;
  }
  // Unlinking comes before freeing, otherwise the parent's array would keep a pointer to released
  // memory that the next walk follows.
  if (!QuitaHijo(p_padre->hijos, &p_padre->num_elems_agr_aju, tipo, p)) return D_NO_SE_ENCUENTRA;
  if (tipo == D_GRUPO_AJUSTES) {
    LiberaArbolAjustes(static_cast<GRUPO_AJUSTES*>(p));
  } else {
    LiberaInfoAdicAjuste(static_cast<NODO_AJUSTE*>(p), 1);
  }
  // The root's flat list may still point at what was just freed, so it is dropped and started
  // again. Copies of its entries held elsewhere are stale after this.
  LiberaListaAgrAju(p_LD->p_grp_ajs);
  IniciaListaAgrAju(p_LD->p_grp_ajs);
  return tipo;
}

// Follows the same order as DescartaElementoAjustes: find, unlink from the parent, free, renew the
// flat list. The result is the type of the element removed, or D_NO_SE_ENCUENTRA.
int32_t DescartaElementoEstado(const char* acro, LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_est == nullptr) return D_NO_SE_ENCUENTRA;
  int32_t tipo = -1;
  void* p = BuscaElemAgrEst(acro, p_LD->p_grp_est, &tipo);
  if (p == nullptr) return D_NO_SE_ENCUENTRA;
  GRUPO_ESTADO* p_padre = tipo == D_GRUPO_ESTADO ? static_cast<GRUPO_ESTADO*>(p)->p_padre
                                                 : static_cast<NODO_ESTADO*>(p)->p_padre;
  if (p_padre == nullptr) {
    ASERCION_TEXTO(false, "encontrado == true");
    return D_NO_SE_ENCUENTRA;
  }
  if (!QuitaHijo(p_padre->hijos, &p_padre->num_elems_agr_est, tipo, p)) return D_NO_SE_ENCUENTRA;
  if (tipo == D_GRUPO_ESTADO) {
    LiberaArbolEstado(static_cast<GRUPO_ESTADO*>(p));
  } else {
    LiberaInfoAdicEstado(static_cast<NODO_ESTADO*>(p));
  }
  LiberaListaAgrEst(p_LD->p_grp_est);
  IniciaListaAgrEst(p_LD->p_grp_est);
  return tipo;
}

// ---- accessors and small texts ---------------------------------------------

bool EsTipoEstado(int32_t tipo_est) {
  // LiberaInfoAdicEstado relies on this list to decide whether it may free a record. A new status
  // type has to be added here, or its records are reported and left allocated.
  switch (tipo_est) {
    case EBIT_BMP:
    case EFLOAT:
    case EBIT_TEXTO:
    case EFECHA_HORA:
    case EFECHA_HORA_MAXIM:
    case EFLOAT_ANG360:
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      return true;
    default:
      return false;
  }
}

// Returns a pointer into the action's own record, valid only while the action lives.
CABECERA_ACCION* DameInfoAdicAccion(NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return nullptr;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO:
      return &p_acc->inf_adic.p_adic_ABitEco->cab;
    case A_CONT_CERO_ECO:
      return &p_acc->inf_adic.p_adic_AContCeroEco->cab;
    case A_TABLA_ACTIVA:
      return &p_acc->inf_adic.p_adic_ATablaActiva->cab;
    case A_SINCRONIZA:
      return &p_acc->inf_adic.p_adic_AdicASincroniza->cab;
    case A_MANDO_LOGICO:
      // A logic command's record is not reached through a CABECERA_ACCION, so null is a normal
      // answer here. Callers that want its text, value or acronym test for this type first.
      return nullptr;
    default:
      SWITCH_FALLIDO();
      return nullptr;
  }
}

const char* DameTextoAccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return "";
  if (p_acc->tipo_acc == A_MANDO_LOGICO) return p_acc->inf_adic.p_adic_AMandoLogico->texto;
  // The cast only satisfies the accessor's non-const parameter; nothing is written through it.
  const CABECERA_ACCION* cab = DameInfoAdicAccion(const_cast<NODO_ACCION*>(p_acc));
  return cab != nullptr ? cab->texto : "";
}

// 0 stands both for a missing action or record and for a stored value of 0; a caller that must
// tell them apart has to check the record itself.
int32_t DameValorAdicAccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return 0;
  if (p_acc->tipo_acc == A_MANDO_LOGICO) return p_acc->inf_adic.p_adic_AMandoLogico->valor;
  const CABECERA_ACCION* cab = DameInfoAdicAccion(const_cast<NODO_ACCION*>(p_acc));
  return cab != nullptr ? cab->valor : 0;
}

const char* DameAcronimoAccionActual(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return nullptr;
  if (p_acc->tipo_acc == A_MANDO_LOGICO) {
    const ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
    // 64 and 65 mean no option; nor is any value outside the option list one.
    if (m->valor == INDICE_VACANTE || m->valor == INDICE_NINGUNO) return nullptr;
    if (m->valor < 0 || m->valor >= m->num_mandos || m->p_mandos == nullptr) return nullptr;
    // valor is a position in the option list and not an option's code: a value of 2 returns the
    // acronym of the third option.
    return m->p_mandos[m->valor].acro;
  }
  const CABECERA_ACCION* cab = DameInfoAdicAccion(const_cast<NODO_ACCION*>(p_acc));
  return cab != nullptr ? cab->acro : nullptr;
}

int CuentaOpcionesMandoActivas(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return 0;
  if (p_acc->tipo_acc != A_MANDO_LOGICO) {
    SWITCH_FALLIDO();
    return 0;
  }
  const ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
  const REC_MANDO* rec = DameREC_MANDOdeAcronimo(m->acro, p_acc->p_LD);
  // A command record with states limits the options to those whose mask admits the current state.
  // With no record, or one with 0 states, every usable option counts.
  const bool por_mascara = rec != nullptr && rec->num_estados != 0;
  const int estado = por_mascara ? DameIndiceOpcionMando(p_acc) : 0;
  int cuenta = 0;
  for (int32_t i = 0; i < m->num_mandos && m->p_mandos != nullptr; ++i) {
    // Positions 64 and 65 are reserved to mean no option, so an entry there could never be chosen
    // and is not counted.
    if (i == INDICE_VACANTE || i == INDICE_NINGUNO) continue;
    // With state 2 and masks 0x4, 0x3 and 0x6, bit 2 is set in the first and third, so the count
    // is 2. A state outside 0 to 15 matches no mask and gives 0.
    if (!por_mascara) {
      ++cuenta;
    } else if (estado >= 0 && estado < 16 && (static_cast<uint32_t>(m->p_mandos[i].mascara) >> estado & 1u) != 0) {
      ++cuenta;
    }
  }
  return cuenta;
}

namespace {

// The first option with the value wins. Null means no match, which lets each caller choose its own
// fallback.
const char* TextoOpcion(const OPCION_ENUM* ops, int32_t n, int32_t valor) {
  for (int32_t i = 0; ops != nullptr && i < n; ++i) {
    if (ops[i].valor == valor) return ops[i].texto;
  }
  return nullptr;
}

}  // namespace

const char* BuscaTextoElemLogico(const NODO_AJUSTE* p_aju, int32_t numero) {
  if (p_aju == nullptr || p_aju->inf_adic.p == nullptr) return nullptr;
  switch (p_aju->tipo_aj) {
    case DEDS: {
      const ADIC_EDS* a = p_aju->inf_adic.p_adic_EDs;
      // These elements have their own record type with the number in num_ED_log, so TextoOpcion
      // cannot search them.
      for (int32_t i = 0; a->p_elem_log != nullptr && i < a->num_EDs_log_real; ++i) {
        if (a->p_elem_log[i].num_ED_log == numero) return a->p_elem_log[i].texto;
      }
      return nullptr;
    }
    case DSDS:
      return TextoOpcion(p_aju->inf_adic.p_adic_SDs->p_elem_log, p_aju->inf_adic.p_adic_SDs->num_elems_log, numero);
    case DLEDS:
      // This list is shared with a DSDS setting, so the returned text lives only as long as that
      // setting does.
      return TextoOpcion(p_aju->inf_adic.p_adic_LEDs->p_elem_log, p_aju->inf_adic.p_adic_LEDs->num_elems_log, numero);
    case DSDSLEDS: {
      const ADIC_SDSLEDS* a = p_aju->inf_adic.p_adic_SdsLeds;
      const char* t = TextoOpcion(a->sds_elems_log, a->num_sds_elems_log, numero);
      // Outputs are searched before LEDs, so a number present in both lists gives the output's
      // text.
      return t != nullptr ? t : TextoOpcion(a->leds_elems_log, a->num_leds_elems_log, numero);
    }
    case DEDS8KVE:
      return TextoOpcion(p_aju->inf_adic.p_adic_Eds8Kve->eds8kve_elems_log, p_aju->inf_adic.p_adic_Eds8Kve->num_elems_log,
                         numero);
    default:
      SWITCH_FALLIDO();
      return nullptr;
  }
}

int BuscaIndiceOpcion(int32_t valor, int32_t num_ops, const OPCION_ENUM* ops) {
  for (int32_t i = 0; ops != nullptr && i < num_ops; ++i) {
    if (ops[i].valor == valor) return i;
  }
  // 0 is also the index of the first option, so the result does not show that the value was
  // missing. With an empty list it is not a valid index at all.
  return 0;
}

std::string DameTextoOpcionTraducida(const OPCION_ENUM* ops, int32_t num_ops, int32_t valor) {
  const char* t = TextoOpcion(ops, num_ops, valor);
  // An unknown value stays visible instead of giving an empty text: 7 becomes "<<!!op=7 >>".
  if (t == nullptr) return Formato("<<!!op=%d >>", valor);
  // The length is bounded by the field's size, so a text that fills it without a terminator is not
  // read past its end.
  const std::string texto(t, strnlen(t, sizeof ops->texto));
  // One-character texts skip the translator and are returned as they are.
  if (texto.size() == 1) return texto;
  return TraduceDato(texto.c_str());
}

int DameDecimalesAjusteConFactor(const NODO_AJUSTE* p_aju) {
  if (p_aju == nullptr) return 0;
  if (p_aju->tipo_aj != DFLOAT_CON_FAC && p_aju->tipo_aj != DFLOAT_CON_FAC_RG_FIX) {
    SWITCH_FALLIDO();
    return 0;
  }
  const ADIC_FLOAT_FAC* a = p_aju->inf_adic.p_adic_float_fac;
  if (a == nullptr) return 0;
  int decimales = a->lim.num_decs;
  // With per-unit values, or with no device in which to look up the factors, only the setting's
  // own decimals count.
  if (p_aju->p_LD == nullptr || p_aju->p_LD->valores_por_unidad) return decimales;
  // At most four factor acronyms are read, whatever the record's count says.
  const int32_t n = a->num_facs < 4 ? a->num_facs : 4;
  // Decimals add up as in an exact product: 1.25 by 0.5 is 0.625, and 2 + 1 gives 3. A factor that
  // is missing or has no record adds nothing.
  for (int32_t i = 0; i < n; ++i) {
    const NODO_AJUSTE* p_fac = BuscaAjustePorAcronimo(a->acros_facs[i], p_aju->p_LD->p_grp_ajs);
    ASERCION(p_fac != NULL);
    if (p_fac == nullptr || p_fac->inf_adic.p == nullptr) continue;
    switch (p_fac->tipo_aj) {
      case DFLOAT:
      case DFACTOR_DE_FLOAT:
        decimales += p_fac->inf_adic.p_adic_float->lim.num_decs;
        break;
      case DFACTOR_DE_FLOAT_CON_SELECTOR:
        decimales += p_fac->inf_adic.p_adic_float_selector->lim.num_decs;
        break;
      // A factor can have factors of its own, but just its own decimals are added. The lookup goes
      // one level deep, so settings that refer to each other cannot cause endless recursion.
      case DFLOAT_CON_FAC_RG_FIX:
        decimales += p_fac->inf_adic.p_adic_float_fac->lim.num_decs;
        break;
      default:
        SWITCH_FALLIDO();
    }
  }
  return decimales;
}

namespace {

// The value is 0x1FFFF, bits 0 to 16. Clearing with its complement keeps bits 17 to 31 of an input
// word.
constexpr uint32_t kNumeroYNegacion = 0xFFFFu | (1u << 16);

}  // namespace

void InicializaDatosEd8Kve(DATOS_ED8KVE_FIS* p, bool con_and) {
  if (p == nullptr) return;
  // An input of 0x80030005 becomes 0x80020000: the low 17 bits go and the upper ones stay, so this
  // is not the same as zeroing the word.
  for (uint32_t& e : p->entradas) e &= ~kNumeroYNegacion;
  p->or_and = con_and ? VAL_AND : VAL_OR;
}

void InicializaDatosLed(DATOS_LEDS* p) {
  if (p == nullptr) return;
  for (uint32_t& e : p->entradas) e &= ~kNumeroYNegacion;
  // LED data take a plain 0 here; unlike the other two initialisers there is no choice of AND or
  // OR.
  p->or_and = 0;
  p->memorizado = 0;
  p->tiempo = 0;
}

void InicializaDatosSalida(DATOS_SDS* p, bool con_and) {
  if (p == nullptr) return;
  for (uint32_t& e : p->entradas) e &= ~kNumeroYNegacion;
  p->or_and = con_and ? VAL_AND : VAL_OR;
  p->tiempo = 0;
}

// ---- freeing ---------------------------------------------------------------

void LiberaInfoAdicAjuste(NODO_AJUSTE* p_aju, int completo) {
  // With completo 0 the node survives, with no CID entry and a null record pointer. Otherwise the
  // node is freed too, and the caller must already have unlinked it and must not use p_aju again.
  if (p_aju == nullptr) return;
  LiberaCid(p_aju->p_cid_tk);
  INF_ADIC_AJUSTE& ia = p_aju->inf_adic;
  // Read from the device's n_tablas, so the device must still exist and its table count must be
  // the one the output arrays were built with. A different count would free too few inner arrays
  // or run past the end.
  const int64_t n = NumCopias(p_aju);
  bool liberar_registro = true;
  switch (p_aju->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      if (HayRegistro(ia.p, "p_adic_bool")) LiberaCopias(ia.p_adic_bool, completo);
      break;
    case DBITS:
      if (HayRegistro(ia.p, "p_adic_bits")) {
        std::free(ia.p_adic_bits->p_ops_0_1);
        LiberaCopias(ia.p_adic_bits, completo);
      }
      break;
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      if (HayRegistro(ia.p, "p_adic_float")) LiberaCopias(ia.p_adic_float, completo);
      break;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      if (HayRegistro(ia.p, "p_adic_float_fac")) LiberaCopias(ia.p_adic_float_fac, completo);
      break;
    case DFLOAT_CON_UNIDBIT:
      if (HayRegistro(ia.p, "p_adic_float_UNIDBIT")) LiberaCopias(ia.p_adic_float_UNIDBIT, completo);
      break;
    case DFLOAT_CON_UNID3FASES:
      if (HayRegistro(ia.p, "p_adic_float_UNID3FASES")) LiberaCopias(ia.p_adic_float_UNID3FASES, completo);
      break;
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      if (HayRegistro(ia.p, "p_adic_float_selector")) LiberaCopias(ia.p_adic_float_selector, completo);
      break;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      if (HayRegistro(ia.p, "p_adic_dword_enum")) {
        std::free(ia.p_adic_dword_enum->p_ops_enum);
        LiberaCopias(ia.p_adic_dword_enum, completo);
      }
      break;
    case DDWORDENUM_MED:
      if (HayRegistro(ia.p, "p_adic_dword_enum_Med")) {
        std::free(ia.p_adic_dword_enum_Med->p_ops_enum);
        LiberaCopias(ia.p_adic_dword_enum_Med, completo);
      }
      break;
    case DDWORDENUM_SEN:
      if (HayRegistro(ia.p, "p_adic_dword_enum_Sen")) {
        std::free(ia.p_adic_dword_enum_Sen->p_ops_enum);
        LiberaCopias(ia.p_adic_dword_enum_Sen, completo);
      }
      break;
    case DDWORDENUM_CON_UNIDBIT:
      if (HayRegistro(ia.p, "p_adic_dword_enum_UNIDBIT")) {
        std::free(ia.p_adic_dword_enum_UNIDBIT->p_ops_enum[0]);
        std::free(ia.p_adic_dword_enum_UNIDBIT->p_ops_enum[1]);
        LiberaCopias(ia.p_adic_dword_enum_UNIDBIT, completo);
      }
      break;
    case DOS8XASCII:
      if (HayRegistro(ia.p, "p_adic_OS8XAscii")) LiberaCopias(ia.p_adic_OS8XAscii, completo);
      break;
    case DHHMM00:
      if (HayRegistro(ia.p, "p_adic_hhmm")) LiberaCopias(ia.p_adic_hhmm, completo);
      break;
    case DMASCS:
      if (HayRegistro(ia.p, "p_adic_masc")) {
        ADIC_MASC* a = ia.p_adic_masc;
        // Each mask register owns its bit list, so these go before the array of registers.
        for (int32_t i = 0; a->p_mascs != nullptr && i < a->num_regs; ++i) std::free(a->p_mascs[i].p_bits);
        std::free(a->p_mascs);
        LiberaCopias(a, completo);
      }
      break;
    case DEDS:
      if (HayRegistro(ia.p, "p_adic_EDs")) {
        std::free(ia.p_adic_EDs->p_elem_log);
        std::free(ia.p_adic_EDs->p_ED_FIS);
      }
      break;
    case DSDS:
      if (HayRegistro(ia.p, "p_adic_SDs")) {
        ADIC_SDS* a = ia.p_adic_SDs;
        // A LEDs setting built later must not share a list freed here.
        if (p_aju->p_LD != nullptr && p_aju->p_LD->p_adic_SDs_ultimo == a) p_aju->p_LD->p_adic_SDs_ultimo = nullptr;
        // DLEDS settings that share this list keep their pointer to it, so their logical elements
        // must not be read once this setting is freed.
        std::free(a->p_elem_log);
        // n is 64 bits wide, so the product of copies and outputs is computed without 32-bit
        // overflow.
        LiberaSalidas(a->p_datos_PC, n * a->num_SDs_fis);
        if (completo) LiberaSalidas(a->p_datos_Rele, n * a->num_SDs_fis);
      }
      break;
    case DLEDS:
      if (HayRegistro(ia.p, "p_adic_LEDs")) {
        ADIC_LEDS* a = ia.p_adic_LEDs;  // its logical elements belong to a DSDS setting
        LiberaSalidas(a->p_datos_PC, n * a->num_LEDs_fis);
        if (completo) LiberaSalidas(a->p_datos_Rele, n * a->num_LEDs_fis);
      }
      break;
    case DSDSLEDS:
      if (HayRegistro(ia.p, "p_adic_SdsLeds")) {
        ADIC_SDSLEDS* a = ia.p_adic_SdsLeds;
        // Unlike a DLEDS setting, this one owns both of its element lists. Its value copies are
        // single blocks with no inner arrays to release.
        std::free(a->sds_elems_log);
        std::free(a->leds_elems_log);
        std::free(a->p_datos_sds_PC);
        std::free(a->p_datos_leds_PC);
        if (completo) {
          std::free(a->p_datos_sds_Rele);
          std::free(a->p_datos_leds_Rele);
          // The default values follow the device copies: they go only when the whole setting does.
          std::free(a->p_datos_sds_val_def);
          std::free(a->p_datos_leds_val_def);
        }
      }
      break;
    case DEDS8KVE:
      if (HayRegistro(ia.p, "p_adic_Eds8Kve")) {
        ADIC_EDS8KVE* a = ia.p_adic_Eds8Kve;
        std::free(a->eds8kve_elems_log);
        std::free(a->p_datos_eds8kve_PC);
        if (completo) std::free(a->p_datos_eds8kve_Rele);
      }
      break;
    case DINT32:
      if (HayRegistro(ia.p, "p_adic_int32")) LiberaCopias(ia.p_adic_int32, completo);
      break;
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      if (HayRegistro(ia.p, "p_adic_dir_ip")) LiberaCopias(ia.p_adic_dir_ip, completo);
      break;
    case DDIR_MAC:
      if (HayRegistro(ia.p, "p_adic_dir_mac")) LiberaCopias(ia.p_adic_dir_mac, completo);
      break;
    default:
      // The record's layout is unknown: only the node goes.
      SWITCH_FALLIDO();
      liberar_registro = false;
  }
  // ia.p shares its storage with the typed pointers, so this frees the record of any known type.
  // It must come after the switch, which still reads inner pointers from it; a null record is
  // harmless.
  if (liberar_registro) std::free(ia.p);
  ia.p = nullptr;
  if (completo) std::free(p_aju);
}

void LiberaInfoAdicEstado(NODO_ESTADO* p_est) {
  if (p_est == nullptr) return;
  if (EsTipoEstado(p_est->tipo_est)) {
    // Every status record is one block.
    if (p_est->inf_adic.p == nullptr) {
      AsercionFallida(__FILE__, __LINE__, "p_est->inf_adic != NULL");
    }
    std::free(p_est->inf_adic.p);
  } else {
    SWITCH_FALLIDO();
  }
  // A record of unknown type is left allocated, but the node is freed in either case.
  p_est->inf_adic.p = nullptr;
  std::free(p_est);
}

void LiberaInfoAdicAccion(NODO_ACCION* p_acc) {
  // The device's p_acc_tabla_activa is not touched here. Whoever frees an action that it may point
  // to has to clear it, as LiberaArbolAcciones does.
  if (p_acc == nullptr) return;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_SINCRONIZA:
      if (p_acc->inf_adic.p == nullptr) AsercionFallida(__FILE__, __LINE__, "p_acc->inf_adic != NULL");
      std::free(p_acc->inf_adic.p);
      break;
    case A_TABLA_ACTIVA:
      if (p_acc->inf_adic.p == nullptr) {
        AsercionFallida(__FILE__, __LINE__, "p_acc->inf_adic != NULL");
      } else {
        // The active-table record owns a CID entry, which has to be released while the record can
        // still be read.
        LiberaCid(p_acc->inf_adic.p_adic_ATablaActiva->p_cid_tk);
      }
      std::free(p_acc->inf_adic.p);
      break;
    case A_MANDO_LOGICO:
      if (p_acc->inf_adic.p == nullptr) {
        AsercionFallida(__FILE__, __LINE__, "p_acc->inf_adic != NULL");
      } else {
        // The option array belongs to the command's record and would be unreachable once that is
        // freed.
        std::free(p_acc->inf_adic.p_adic_AMandoLogico->p_mandos);
      }
      std::free(p_acc->inf_adic.p);
      break;
    default:
      SWITCH_FALLIDO();
  }
  p_acc->inf_adic.p = nullptr;
  std::free(p_acc);
}

void LiberaArbolAjustes(GRUPO_AJUSTES* p_grp) {
  // Neither the parent's entry nor the device's root pointer is cleared here. Unlink a subgroup
  // first, as DescartaElementoAjustes does, and reset the root pointer after freeing a whole tree.
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE) {
      LiberaInfoAdicAjuste(static_cast<NODO_AJUSTE*>(h.p), 1);
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      LiberaArbolAjustes(static_cast<GRUPO_AJUSTES*>(h.p));
    } else {
      // A child of unknown type cannot be cast, so it is reported and left. The %.96s limits how
      // much of the acronym is printed.
      MensajeFicheroLinea(__FILE__, __LINE__, "tipo_agr_aju=%x, acro_agr_ajs=%.96s, i=%d, num_elems_agr_aju=%d",
                          static_cast<unsigned>(h.tipo), p_grp->acro_agr_ajs, i, p_grp->num_elems_agr_aju);
    }
  }
  // The array goes after the children it points to, and the group last because it holds both the
  // array and the list.
  std::free(p_grp->hijos);
  LiberaElementosLista(&p_grp->lista);
  std::free(p_grp);
}

void LiberaArbolEstado(GRUPO_ESTADO* p_grp) {
  // Frees depth first, as LiberaArbolAjustes does, and likewise leaves the pointers held by the
  // parent and the device to the caller.
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ESTADO) {
      LiberaInfoAdicEstado(static_cast<NODO_ESTADO*>(h.p));
    } else if (h.tipo == D_GRUPO_ESTADO) {
      LiberaArbolEstado(static_cast<GRUPO_ESTADO*>(h.p));
    } else {
      MensajeFicheroLinea(__FILE__, __LINE__, "tipo_agr_est=%x, acro_agr_est=%.96s, i=%d, num_elems_agr_est=%d",
                          static_cast<unsigned>(h.tipo), p_grp->acro_agr_est, i, p_grp->num_elems_agr_est);
    }
  }
  std::free(p_grp->hijos);
  LiberaElementosLista(&p_grp->lista);
  std::free(p_grp);
}

void LiberaArbolAcciones(GRUPO_ACCIONES* p_grp) {
  // Traced before the null test and again for each nested group, because the recursion comes
  // through here.
  TrazaPrintf("LiberaArbolAcciones");
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ACCION) {
      NODO_ACCION* p_acc = static_cast<NODO_ACCION*>(h.p);
      // The device keeps a second pointer to its active-table action. It is cleared before the
      // action is freed, so that releasing the device later does not take it for a stand-alone
      // action and free it twice.
      if (p_acc->p_LD != nullptr && p_acc->p_LD->p_acc_tabla_activa == p_acc) p_acc->p_LD->p_acc_tabla_activa = nullptr;
      LiberaInfoAdicAccion(p_acc);
    } else if (h.tipo == D_GRUPO_ACCIONES) {
      LiberaArbolAcciones(static_cast<GRUPO_ACCIONES*>(h.p));
    } else {
      MensajeFicheroLinea(__FILE__, __LINE__, "tipo_agr_acs=%x, acro_agr_acs=%.96s, i=%d, num_elems_agr_acs=%d",
                          static_cast<unsigned>(h.tipo), p_grp->acro_agr_acs, i, p_grp->num_elems_agr_acs);
    }
  }
  std::free(p_grp->hijos);
  LiberaElementosLista(&p_grp->lista);
  std::free(p_grp);
}

void LiberaListaIds(std::vector<ITEM_LISTA_ID*>* p_L_I_D) {
  LiberaVectorPunteros(p_L_I_D);
}
