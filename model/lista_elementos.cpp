/*
 * Flattens the setting, status and action trees into per-group arrays, each holding the group
 * itself and then its descendants depth first, and answers position and acronym look-ups from
 * them. Shared templates do the work, RasgosArbol supplying the kinds and members of each tree,
 * and the public functions pick the tree. A list must be built before it is searched or used to
 * shift levels. It is a snapshot: children hung later appear only after another build.
 * BuscaAjusteEnLista and BuscaElemAgrEst also create an acronym index on first use, which the list
 * owns and drops when it grows or is emptied.
 */
#include "model/lista_elementos.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/avisos.h"
#include "core/tabla_acronimos.h"
#include "model/rasgos_arbol.h"

// Look-up tables owned by a list through p_indice. A settings list fills only ajustes, a status
// list only estados and ajenos. Since the keys are views, an acronym must not be rewritten in
// place while the index exists.
struct INDICE_ACRONIMOS {
  // Keys view the nodes' own acronym fields, which live as long as the list.
  TablaAcronimos<NODO_AJUSTE*> ajustes;
  // Status lists: the first state or group with each acronym and its
  // position, and the positions of the entries of another tree's kind.
  struct Posicion {
    ELEM_AGR e;
    // Place in the list, needed to tell which foreign entries a scan would have met before this
    // one.
    int32_t i;
  };
  TablaAcronimos<Posicion> estados;
  std::vector<int32_t> ajenos;
};

namespace {

// Initial capacity of a list and the smallest step by which it grows.
constexpr int32_t kCrecimiento = 5;

// Releases the array and the index but not the nodes they point to, which belong to the tree. The
// index comes from new and the array from the C allocator, so each needs its own release. Leaving
// null pointers and zero counts lets the list be emptied twice or filled again.
void VaciaLista(LISTA_ELEM_AGR* lista) {
  delete lista->p_indice;
  lista->p_indice = nullptr;
  std::free(lista->p_elems);
  lista->p_elems = nullptr;
  lista->num_elems = 0;
  lista->capacidad = 0;
}

// Shrinks a complete list to exactly its count.
void AjustaLista(LISTA_ELEM_AGR* lista) {
  // An empty list stays as it is, which also keeps a size of zero away from realloc.
  if (lista->num_elems <= 0 || lista->num_elems == lista->capacidad) return;
  auto* p = static_cast<ELEM_AGR*>(
      std::realloc(lista->p_elems, static_cast<std::size_t>(lista->num_elems) * sizeof(ELEM_AGR)));
  if (p == nullptr) return;  // the larger array still holds the list
  lista->p_elems = p;
  lista->capacidad = lista->num_elems;
}

// Walks the hijos arrays and not the lists of the subgroups, so those need not be built. A group
// is entered just before its own descendants: children A (a group holding x) and y give A, x, y.
// The group passed in is not added; ConstruyeLista does that first.
template <class G>
void AgregaDescendientes(G* p_grp, LISTA_ELEM_AGR* lista) {
  using R = RasgosArbol<G>;
  if (p_grp == nullptr) return;
  // The child counter is reached through a pointer to member because the group types do not share
  // one name for it.
  for (int32_t i = 0; i < p_grp->*R::kNumHijos; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == R::kGrupo) {
      AgregaElemAgr(lista, h.tipo, h.p);
      AgregaDescendientes(static_cast<G*>(h.p), lista);
    } else if (h.tipo == R::kNodo) {
      AgregaElemAgr(lista, h.tipo, h.p);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

// The group first, then every node below it.
template <class G>
void ConstruyeLista(G* p_grp) {
  LISTA_ELEM_AGR* lista = &p_grp->lista;
  // Emptying first lets a group be built again without leaking the earlier array or keeping its
  // index.
  VaciaLista(lista);
  lista->p_elems = static_cast<ELEM_AGR*>(std::calloc(kCrecimiento, sizeof(ELEM_AGR)));
  // With capacity 0 after a failed allocation, the first AgregaElemAgr tries again by calling
  // realloc on a null pointer.
  lista->capacidad = lista->p_elems != nullptr ? kCrecimiento : 0;
  AgregaElemAgr(lista, RasgosArbol<G>::kGrupo, p_grp);
  AgregaDescendientes(p_grp, lista);
  AjustaLista(lista);
}

// Index 0 is the group itself. A null group, or an index outside the list, gives D_NO_SE_ENCUENTRA
// with a null pointer.
template <class G>
ELEM_AGR Obten(const G* p_grp, int32_t indice) {
  if (p_grp == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  const LISTA_ELEM_AGR& lista = p_grp->lista;
  ASERCION_TEXTO(indice >= 0, "indice >= 0");
  ASERCION_TEXTO(indice < lista.num_elems, "indice < num_elems");
  ASERCION_TEXTO(lista.p_elems != nullptr, "p_elems != NULL");
  // Repeats the asserted conditions so that the array is not read out of range if execution
  // continues past an assertion.
  if (indice < 0 || indice >= lista.num_elems || lista.p_elems == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  return lista.p_elems[indice];
}

// The first element of the group's list that `coincide` takes, its kind into
// *tipo; an element of another tree's kind is reported and passed over.
template <class G, class Coincide>
void* BuscaEnLista(G* p_grp, int32_t* tipo, Coincide coincide) {
  using R = RasgosArbol<G>;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo != R::kGrupo && e.tipo != R::kNodo) {
      ASERCION_TEXTO(false, "FALSE");
      continue;
    }
    if (coincide(e)) {
      // Written only on a hit; after a failed search the caller's variable keeps its old value.
      if (tipo != nullptr) *tipo = e.tipo;
      return e.p;
    }
  }
  return nullptr;
}

// By the acronym of the group or of the node.
template <class G>
void* BuscaPorAcronimo(const char* acro, G* p_grp, int32_t* tipo) {
  using R = RasgosArbol<G>;
  return BuscaEnLista(p_grp, tipo, [acro](const ELEM_AGR& e) {
    if (e.tipo == R::kGrupo) return IgualCampo(R::AcroGrupo(static_cast<G*>(e.p)), acro);
    return IgualCampo(R::AcroNodo(static_cast<typename R::Nodo*>(e.p)), acro);
  });
}

// Adds n to the level of the group and of its descendants, since the list starts with the group.
// Without a built list nothing changes.
template <class G>
void DesplazaNiveles(G* p_grp, int32_t n) {
  using R = RasgosArbol<G>;
  if (p_grp == nullptr) return;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo == R::kNodo) static_cast<typename R::Nodo*>(e.p)->nivel += n;
    else if (e.tipo == R::kGrupo) static_cast<G*>(e.p)->nivel += n;
  }
}

// Levels go down by the parent's level + 1 through the child's own list,
// which is built for the purpose and released again. Action groups keep no
// order.
template <class G>
void Cuelga(G* p_padre, G* p_hijo, void (*inicia)(G*), void (*libera)(G*)) {
  using R = RasgosArbol<G>;
  if (p_padre == nullptr || p_hijo == nullptr) return;
  // The child must be a detached root: its levels count from 0, so adding the parent's level + 1
  // makes them right. Under a parent at level 2, child levels 0 and 1 become 3 and 4.
  ASERCION(p_hijo->nivel == 0);
  if constexpr (requires { p_hijo->orden; }) ASERCION(p_hijo->orden == 0);
  ASERCION(p_hijo->p_padre == NULL);
  ASERCION(p_hijo->p_LD == p_padre->p_LD);
  // For settings this also sets grupo_inicializado, and the release below clears it, so the child
  // ends up without a list.
  inicia(p_hijo);
  DesplazaNiveles(p_hijo, p_padre->nivel + 1);
  libera(p_hijo);
  // Positions count from 1 and are taken before the child is added: under a parent with three
  // children the new one gets 4.
  if constexpr (requires { p_hijo->orden; }) p_hijo->orden = p_padre->*R::kNumHijos + 1;
  p_hijo->p_padre = p_padre;
  AnadeHijoAgr(&p_padre->hijos, &(p_padre->*R::kNumHijos), R::kGrupo, p_hijo);
}

// Counts leaves through the hijos arrays, so no list is needed; groups add their contents but not
// themselves.
template <class G>
int32_t CuentaNodos(const G* p_grp) {
  using R = RasgosArbol<G>;
  if (p_grp == nullptr) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < p_grp->*R::kNumHijos; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == R::kNodo) ++n;
    else if (h.tipo == R::kGrupo) n += CuentaNodos(static_cast<const G*>(h.p));
  }
  return n;
}

// Counts the steps up to the root instead of reading nivel: 0 for a root or a null group, 1 for
// its direct children.
template <class G>
int32_t NivelGrupo(const G* p_grp) {
  int32_t nivel = 0;
  for (const G* p = p_grp; p != nullptr && p->p_padre != nullptr; p = p->p_padre) ++nivel;
  return nivel;
}

}  // namespace

// Appends one entry, enlarging the array when it is full. Growth can move the array, so pointers
// into p_elems do not survive a call. On false the list is unchanged.
bool AgregaElemAgr(LISTA_ELEM_AGR* lista, int32_t tipo, void* p) {
  if (lista == nullptr) return false;
  if (lista->num_elems >= lista->capacidad) {
    // Half as much again each time: the list of a root holds the whole tree,
    // and a fixed step would copy it once per few elements.
    if (lista->capacidad > INT32_MAX / 3 * 2) return false;
    // From 5 the capacity goes to 10, 15, 22 and 33. The limit tested above keeps this sum within
    // int32_t.
    const int32_t nueva = lista->capacidad + std::max(kCrecimiento, lista->capacidad / 2);
    auto* elems = static_cast<ELEM_AGR*>(std::realloc(lista->p_elems, static_cast<std::size_t>(nueva) * sizeof(ELEM_AGR)));
    if (elems == nullptr) {
      ASERCION(elems != NULL);
      return false;
    }
    lista->p_elems = elems;
    lista->capacidad = nueva;
  }
  lista->p_elems[lista->num_elems++] = ELEM_AGR{tipo, p};
  // An index built before would miss the new element.
  delete lista->p_indice;
  // Cleared so that the next look-up builds a fresh index.
  lista->p_indice = nullptr;
  return true;
}

// ---- settings ---------------------------------------------------------------

void AgregaDescendientesAgrAju(GRUPO_AJUSTES* p_grp, LISTA_ELEM_AGR* lista) {
  AgregaDescendientes(p_grp, lista);
}

void IniciaListaAgrAju(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return;
  // Building twice without a release is only reported; the list is still rebuilt.
  if (p_grp->grupo_inicializado) {
    MensajeFicheroLinea(__FILE__, __LINE__, "grupo_inicializado=true??, acro_agr_ajs=%.96s", p_grp->acro_agr_ajs);
  }
  ConstruyeLista(p_grp);
  p_grp->grupo_inicializado = true;
}

ELEM_AGR ObtenElemAgrAju(const GRUPO_AJUSTES* p_grp, int32_t indice) {
  return Obten(p_grp, indice);
}

// Can return a group as well as a setting, whichever comes first in the list, so the caller needs
// *tipo to cast the result. A group not initialised raises a message, and the search still runs on
// whatever list there is.
void* BuscaElemAgrAju(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo) {
  if (p_grp == nullptr || acro == nullptr) return nullptr;
  if (!p_grp->grupo_inicializado) MensajeBox("%s", "!No Inicializado!!");
  return BuscaPorAcronimo(acro, p_grp, tipo);
}

// Finds settings only, never groups, and goes through the index instead of scanning.
NODO_AJUSTE* BuscaAjusteEnLista(const char* acro, GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr || acro == nullptr) return nullptr;
  // Both conditions are tested because LiberaElementosLista can empty the list while the flag
  // stays set. Without a list the search is left to BuscaAjustePorAcronimo.
  if (!p_grp->grupo_inicializado || p_grp->lista.p_elems == nullptr) return BuscaAjustePorAcronimo(acro, p_grp);
  LISTA_ELEM_AGR& lista = p_grp->lista;
  if (lista.p_indice == nullptr) {
    lista.p_indice = new INDICE_ACRONIMOS;
    lista.p_indice->ajustes.Reserva(static_cast<std::size_t>(lista.num_elems));
    for (int32_t i = 0; i < lista.num_elems; ++i) {
      if (lista.p_elems[i].tipo != D_AJUSTE || lista.p_elems[i].p == nullptr) continue;
      auto* a = static_cast<NODO_AJUSTE*>(lista.p_elems[i].p);
      const std::size_t n = strnlen(a->acro_aju, sizeof a->acro_aju);
      // A field filled to its last byte has no terminator and is left out of the index.
      if (n < sizeof a->acro_aju) lista.p_indice->ajustes.Agrega(std::string_view(a->acro_aju, n), a);
    }
  }
  NODO_AJUSTE* const* a = lista.p_indice->ajustes.Busca(acro);
  return a != nullptr ? *a : nullptr;
}

void LiberaElementosLista(LISTA_ELEM_AGR* lista) {
  if (lista != nullptr) VaciaLista(lista);
}

void LiberaListaAgrAju(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return;
  VaciaLista(&p_grp->lista);
  // Has to follow the list's state: BuscaAjusteEnLista uses it to choose its path and
  // IniciaListaAgrAju to detect a second build.
  p_grp->grupo_inicializado = false;
}

void DesplazaNivelesAgrAju(GRUPO_AJUSTES* p_grp, int32_t n) {
  DesplazaNiveles(p_grp, n);
}

void CuelgaGrupoAju(GRUPO_AJUSTES* p_padre, GRUPO_AJUSTES* p_hijo) {
  Cuelga(p_padre, p_hijo, IniciaListaAgrAju, LiberaListaAgrAju);
}

int32_t CuentaAjustesGrupo(const GRUPO_AJUSTES* p_grp) {
  return CuentaNodos(p_grp);
}

int32_t DameNivelGrupoAjustes(const GRUPO_AJUSTES* p_grp) {
  return NivelGrupo(p_grp);
}

// ---- status -----------------------------------------------------------------

void AgregaDescendientesAgrEst(GRUPO_ESTADO* p_grp, LISTA_ELEM_AGR* lista) {
  AgregaDescendientes(p_grp, lista);
}

void IniciaListaAgrEst(GRUPO_ESTADO* p_grp) {
  if (p_grp != nullptr) ConstruyeLista(p_grp);
}

ELEM_AGR ObtenElemAgrEst(const GRUPO_ESTADO* p_grp, int32_t indice) {
  return Obten(p_grp, indice);
}

// The status views look references up for every value they show, so the
// list keeps an acronym index, built on the first look-up and dropped with
// the list, that finds what the scan in list order finds; an entry of
// another kind is reported as often as that scan would pass over it.
void* BuscaElemAgrEst(const char* acro, GRUPO_ESTADO* p_grp, int32_t* tipo) {
  if (p_grp == nullptr || acro == nullptr) return nullptr;
  LISTA_ELEM_AGR& lista = p_grp->lista;
  if (lista.p_elems == nullptr) return nullptr;
  if (lista.p_indice == nullptr) {
    lista.p_indice = new INDICE_ACRONIMOS;
    lista.p_indice->estados.Reserva(static_cast<std::size_t>(lista.num_elems));
    for (int32_t i = 0; i < lista.num_elems; ++i) {
      const ELEM_AGR& e = lista.p_elems[i];
      if (e.tipo != D_GRUPO_ESTADO && e.tipo != D_ESTADO) {
        lista.p_indice->ajenos.push_back(i);
        continue;
      }
      if (e.p == nullptr) continue;
      const char* campo = e.tipo == D_ESTADO ? static_cast<NODO_ESTADO*>(e.p)->acro_est
                                             : static_cast<GRUPO_ESTADO*>(e.p)->acro_agr_est;
      constexpr std::size_t kTam = sizeof(NODO_ESTADO::acro_est);
      // One length serves both fields, so the build must stop if their sizes ever differ.
      static_assert(kTam == sizeof(GRUPO_ESTADO::acro_agr_est));
      const std::size_t n = strnlen(campo, kTam);
      if (n < kTam) lista.p_indice->estados.Agrega(std::string_view(campo, n), INDICE_ACRONIMOS::Posicion{e, i});
    }
  }
  const INDICE_ACRONIMOS& indice = *lista.p_indice;
  const INDICE_ACRONIMOS::Posicion* pos = indice.estados.Busca(acro);
  // With foreign entries at 2 and 7, a hit at 5 reports only the first; a miss reports both.
  const int32_t hasta = pos != nullptr ? pos->i : lista.num_elems;
  for (const int32_t i : indice.ajenos) {
    if (i < hasta) ASERCION_TEXTO(false, "FALSE");
  }
  if (pos == nullptr) return nullptr;
  if (tipo != nullptr) *tipo = pos->e.tipo;
  return pos->e.p;
}

void LiberaListaAgrEst(GRUPO_ESTADO* p_grp) {
  if (p_grp != nullptr) VaciaLista(&p_grp->lista);
}

void DesplazaNivelesAgrEst(GRUPO_ESTADO* p_grp, int32_t n) {
  DesplazaNiveles(p_grp, n);
}

void CuelgaGrupoEst(GRUPO_ESTADO* p_padre, GRUPO_ESTADO* p_hijo) {
  Cuelga(p_padre, p_hijo, IniciaListaAgrEst, LiberaListaAgrEst);
}

int32_t CuentaEstadosGrupo(const GRUPO_ESTADO* p_grp) {
  return CuentaNodos(p_grp);
}

int32_t DameNivelGrupoEstado(const GRUPO_ESTADO* p_grp) {
  return NivelGrupo(p_grp);
}

// ---- actions ----------------------------------------------------------------

void AgregaDescendientesAgrAcc(GRUPO_ACCIONES* p_grp, LISTA_ELEM_AGR* lista) {
  AgregaDescendientes(p_grp, lista);
}

void IniciaListaAgrAcc(GRUPO_ACCIONES* p_grp) {
  if (p_grp != nullptr) ConstruyeLista(p_grp);
}

ELEM_AGR ObtenElemAgrAcc(const GRUPO_ACCIONES* p_grp, int32_t indice) {
  return Obten(p_grp, indice);
}

// Mode 0 compares the acronyms of groups and actions. Other modes compare the group acronym, and
// mode 1 also the acronym in the additional information of an action.
void* BuscaElemAgrAcc(const char* texto, GRUPO_ACCIONES* p_grp, int32_t* tipo, int modo) {
  if (p_grp == nullptr || texto == nullptr) return nullptr;
  if (modo == 0) return BuscaPorAcronimo(texto, p_grp, tipo);
  return BuscaEnLista(p_grp, tipo, [texto, modo](const ELEM_AGR& e) {
    if (e.tipo == D_GRUPO_ACCIONES) return IgualCampo(static_cast<GRUPO_ACCIONES*>(e.p)->acro_agr_acs, texto);
    NODO_ACCION* p_acc = static_cast<NODO_ACCION*>(e.p);
    // Relies on the types from A_BIT_ECO to A_SINCRONIZA being consecutive and on their records
    // starting with CABECERA_ACCION; a type added within that range must do the same.
    if (modo != 1 || p_acc->tipo_acc < A_BIT_ECO || p_acc->tipo_acc > A_SINCRONIZA) return false;
    // The additional information of these types begins with its acronym text.
    const CABECERA_ACCION* cab = DameInfoAdicAccion(p_acc);
    return cab != nullptr && IgualCampo(cab->acro, texto);
  });
}

void LiberaListaAgrAcc(GRUPO_ACCIONES* p_grp) {
  if (p_grp != nullptr) VaciaLista(&p_grp->lista);
}

void DesplazaNivelesAgrAcc(GRUPO_ACCIONES* p_grp, int32_t n) {
  DesplazaNiveles(p_grp, n);
}

void CuelgaGrupoAcc(GRUPO_ACCIONES* p_padre, GRUPO_ACCIONES* p_hijo) {
  Cuelga(p_padre, p_hijo, IniciaListaAgrAcc, LiberaListaAgrAcc);
}

int32_t DameNivelGrupoAcciones(const GRUPO_ACCIONES* p_grp) {
  return NivelGrupo(p_grp);
}
