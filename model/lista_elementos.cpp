#include "model/lista_elementos.h"

#include <cstdlib>
#include <cstring>

#include "core/avisos.h"

namespace {

constexpr int32_t kCrecimiento = 5;

template <std::size_t N>
bool Igual(const char (&campo)[N], const char* texto) {
  if (texto == nullptr) return false;
  const std::size_t n = std::strlen(texto);
  return n < N && std::memcmp(campo, texto, n) == 0 && campo[n] == '\0';
}

void VaciaLista(LISTA_ELEM_AGR* lista) {
  std::free(lista->p_elems);
  lista->p_elems = nullptr;
  lista->num_elems = 0;
  lista->capacidad = 0;
}

// Shrinks a complete list to exactly its count.
void AjustaLista(LISTA_ELEM_AGR* lista) {
  if (lista->num_elems <= 0 || lista->num_elems == lista->capacidad) return;
  auto* p = static_cast<ELEM_AGR*>(
      std::realloc(lista->p_elems, static_cast<std::size_t>(lista->num_elems) * sizeof(ELEM_AGR)));
  if (p == nullptr) return;  // the larger array still holds the list
  lista->p_elems = p;
  lista->capacidad = lista->num_elems;
}

void EmpiezaLista(LISTA_ELEM_AGR* lista, int32_t tipo, void* grupo) {
  VaciaLista(lista);
  lista->p_elems = static_cast<ELEM_AGR*>(std::calloc(kCrecimiento, sizeof(ELEM_AGR)));
  lista->capacidad = lista->p_elems != nullptr ? kCrecimiento : 0;
  AgregaElemAgr(lista, tipo, grupo);
}

ELEM_AGR Obten(const LISTA_ELEM_AGR& lista, int32_t indice) {
  ASERCION_TEXTO(indice >= 0, "indice >= 0");
  ASERCION_TEXTO(indice < lista.num_elems, "indice < num_elems");
  ASERCION_TEXTO(lista.p_elems != nullptr, "p_elems != NULL");
  if (indice < 0 || indice >= lista.num_elems || lista.p_elems == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  return lista.p_elems[indice];
}

// Levels go down by the parent's level + 1 through the child's own list,
// which is built for the purpose and released again.
template <class G>
void DesplazaNiveles(G* p_grp, int32_t n, void (*inicia)(G*), void (*libera)(G*),
                     void (*desplaza)(G*, int32_t)) {
  inicia(p_grp);
  desplaza(p_grp, n);
  libera(p_grp);
}

}  // namespace

bool AgregaElemAgr(LISTA_ELEM_AGR* lista, int32_t tipo, void* p) {
  if (lista == nullptr) return false;
  if (lista->num_elems >= lista->capacidad) {
    const int32_t nueva = lista->capacidad + kCrecimiento;
    auto* elems = static_cast<ELEM_AGR*>(std::realloc(lista->p_elems, static_cast<std::size_t>(nueva) * sizeof(ELEM_AGR)));
    if (elems == nullptr) {
      ASERCION(elems != NULL);
      return false;
    }
    lista->p_elems = elems;
    lista->capacidad = nueva;
  }
  lista->p_elems[lista->num_elems++] = ELEM_AGR{tipo, p};
  return true;
}

// ---- settings ---------------------------------------------------------------

void AgregaDescendientesAgrAju(GRUPO_AJUSTES* p_grp, LISTA_ELEM_AGR* lista) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_GRUPO_AJUSTES) {
      AgregaElemAgr(lista, h.tipo, h.p);
      AgregaDescendientesAgrAju(static_cast<GRUPO_AJUSTES*>(h.p), lista);
    } else if (h.tipo == D_AJUSTE) {
      AgregaElemAgr(lista, h.tipo, h.p);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

void IniciaListaAgrAju(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return;
  if (p_grp->grupo_inicializado) {
    MensajeFicheroLinea(__FILE__, __LINE__, "grupo_inicializado=true??, acro_agr_ajs=%.96s", p_grp->acro_agr_ajs);
  }
  EmpiezaLista(&p_grp->lista, D_GRUPO_AJUSTES, p_grp);
  AgregaDescendientesAgrAju(p_grp, &p_grp->lista);
  AjustaLista(&p_grp->lista);
  p_grp->grupo_inicializado = true;
}

ELEM_AGR ObtenElemAgrAju(const GRUPO_AJUSTES* p_grp, int32_t indice) {
  if (p_grp == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  return Obten(p_grp->lista, indice);
}

void* BuscaElemAgrAju(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo) {
  if (p_grp == nullptr || acro == nullptr) return nullptr;
  if (!p_grp->grupo_inicializado) MensajeBox("%s", "!No Inicializado!!");
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    bool igual = false;
    if (e.tipo == D_AJUSTE) {
      igual = Igual(static_cast<NODO_AJUSTE*>(e.p)->acro_aju, acro);
    } else if (e.tipo == D_GRUPO_AJUSTES) {
      igual = Igual(static_cast<GRUPO_AJUSTES*>(e.p)->acro_agr_ajs, acro);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    if (igual) {
      if (tipo != nullptr) *tipo = e.tipo;
      return e.p;
    }
  }
  return nullptr;
}

void LiberaListaAgrAju(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return;
  VaciaLista(&p_grp->lista);
  p_grp->grupo_inicializado = false;
}

void DesplazaNivelesAgrAju(GRUPO_AJUSTES* p_grp, int32_t n) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo == D_AJUSTE) static_cast<NODO_AJUSTE*>(e.p)->nivel += n;
    else if (e.tipo == D_GRUPO_AJUSTES) static_cast<GRUPO_AJUSTES*>(e.p)->nivel += n;
  }
}

void CuelgaGrupoAju(GRUPO_AJUSTES* p_padre, GRUPO_AJUSTES* p_hijo) {
  if (p_padre == nullptr || p_hijo == nullptr) return;
  ASERCION(p_hijo->nivel == 0);
  ASERCION(p_hijo->orden == 0);
  ASERCION(p_hijo->p_padre == NULL);
  ASERCION(p_hijo->p_LD == p_padre->p_LD);
  DesplazaNiveles(p_hijo, p_padre->nivel + 1, IniciaListaAgrAju, LiberaListaAgrAju, DesplazaNivelesAgrAju);
  p_hijo->orden = p_padre->num_elems_agr_aju + 1;
  p_hijo->p_padre = p_padre;
  AnadeHijoAgr(&p_padre->hijos, &p_padre->num_elems_agr_aju, D_GRUPO_AJUSTES, p_hijo);
}

int32_t CuentaAjustesGrupo(const GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE) ++n;
    else if (h.tipo == D_GRUPO_AJUSTES) n += CuentaAjustesGrupo(static_cast<const GRUPO_AJUSTES*>(h.p));
  }
  return n;
}

int32_t DameNivelGrupoAjustes(const GRUPO_AJUSTES* p_grp) {
  int32_t nivel = 0;
  for (const GRUPO_AJUSTES* p = p_grp; p != nullptr && p->p_padre != nullptr; p = p->p_padre) ++nivel;
  return nivel;
}

// ---- status -----------------------------------------------------------------

void AgregaDescendientesAgrEst(GRUPO_ESTADO* p_grp, LISTA_ELEM_AGR* lista) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_GRUPO_ESTADO) {
      AgregaElemAgr(lista, h.tipo, h.p);
      AgregaDescendientesAgrEst(static_cast<GRUPO_ESTADO*>(h.p), lista);
    } else if (h.tipo == D_ESTADO) {
      AgregaElemAgr(lista, h.tipo, h.p);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

void IniciaListaAgrEst(GRUPO_ESTADO* p_grp) {
  if (p_grp == nullptr) return;
  EmpiezaLista(&p_grp->lista, D_GRUPO_ESTADO, p_grp);
  AgregaDescendientesAgrEst(p_grp, &p_grp->lista);
  AjustaLista(&p_grp->lista);
}

ELEM_AGR ObtenElemAgrEst(const GRUPO_ESTADO* p_grp, int32_t indice) {
  if (p_grp == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  return Obten(p_grp->lista, indice);
}

void* BuscaElemAgrEst(const char* acro, GRUPO_ESTADO* p_grp, int32_t* tipo) {
  if (p_grp == nullptr || acro == nullptr) return nullptr;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    bool igual = false;
    if (e.tipo == D_ESTADO) {
      igual = Igual(static_cast<NODO_ESTADO*>(e.p)->acro_est, acro);
    } else if (e.tipo == D_GRUPO_ESTADO) {
      igual = Igual(static_cast<GRUPO_ESTADO*>(e.p)->acro_agr_est, acro);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    if (igual) {
      if (tipo != nullptr) *tipo = e.tipo;
      return e.p;
    }
  }
  return nullptr;
}

void LiberaListaAgrEst(GRUPO_ESTADO* p_grp) {
  if (p_grp != nullptr) VaciaLista(&p_grp->lista);
}

void DesplazaNivelesAgrEst(GRUPO_ESTADO* p_grp, int32_t n) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo == D_ESTADO) static_cast<NODO_ESTADO*>(e.p)->nivel += n;
    else if (e.tipo == D_GRUPO_ESTADO) static_cast<GRUPO_ESTADO*>(e.p)->nivel += n;
  }
}

void CuelgaGrupoEst(GRUPO_ESTADO* p_padre, GRUPO_ESTADO* p_hijo) {
  if (p_padre == nullptr || p_hijo == nullptr) return;
  ASERCION(p_hijo->nivel == 0);
  ASERCION(p_hijo->orden == 0);
  ASERCION(p_hijo->p_padre == NULL);
  ASERCION(p_hijo->p_LD == p_padre->p_LD);
  DesplazaNiveles(p_hijo, p_padre->nivel + 1, IniciaListaAgrEst, LiberaListaAgrEst, DesplazaNivelesAgrEst);
  p_hijo->orden = p_padre->num_elems_agr_est + 1;
  p_hijo->p_padre = p_padre;
  AnadeHijoAgr(&p_padre->hijos, &p_padre->num_elems_agr_est, D_GRUPO_ESTADO, p_hijo);
}

int32_t CuentaEstadosGrupo(const GRUPO_ESTADO* p_grp) {
  if (p_grp == nullptr) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < p_grp->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_ESTADO) ++n;
    else if (h.tipo == D_GRUPO_ESTADO) n += CuentaEstadosGrupo(static_cast<const GRUPO_ESTADO*>(h.p));
  }
  return n;
}

int32_t DameNivelGrupoEstado(const GRUPO_ESTADO* p_grp) {
  int32_t nivel = 0;
  for (const GRUPO_ESTADO* p = p_grp; p != nullptr && p->p_padre != nullptr; p = p->p_padre) ++nivel;
  return nivel;
}

// ---- actions ----------------------------------------------------------------

void AgregaDescendientesAgrAcc(GRUPO_ACCIONES* p_grp, LISTA_ELEM_AGR* lista) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_GRUPO_ACCIONES) {
      AgregaElemAgr(lista, h.tipo, h.p);
      AgregaDescendientesAgrAcc(static_cast<GRUPO_ACCIONES*>(h.p), lista);
    } else if (h.tipo == D_ACCION) {
      AgregaElemAgr(lista, h.tipo, h.p);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

void IniciaListaAgrAcc(GRUPO_ACCIONES* p_grp) {
  if (p_grp == nullptr) return;
  EmpiezaLista(&p_grp->lista, D_GRUPO_ACCIONES, p_grp);
  AgregaDescendientesAgrAcc(p_grp, &p_grp->lista);
  AjustaLista(&p_grp->lista);
}

ELEM_AGR ObtenElemAgrAcc(const GRUPO_ACCIONES* p_grp, int32_t indice) {
  if (p_grp == nullptr) return ELEM_AGR{D_NO_SE_ENCUENTRA, nullptr};
  return Obten(p_grp->lista, indice);
}

void* BuscaElemAgrAcc(const char* texto, GRUPO_ACCIONES* p_grp, int32_t* tipo, int modo) {
  if (p_grp == nullptr || texto == nullptr) return nullptr;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    bool igual = false;
    if (e.tipo == D_GRUPO_ACCIONES) {
      igual = Igual(static_cast<GRUPO_ACCIONES*>(e.p)->acro_agr_acs, texto);
    } else if (e.tipo == D_ACCION) {
      NODO_ACCION* p_acc = static_cast<NODO_ACCION*>(e.p);
      if (modo == 0) {
        igual = Igual(p_acc->acro_acc, texto);
      } else if (modo == 1 && p_acc->tipo_acc >= A_BIT_ECO && p_acc->tipo_acc <= A_SINCRONIZA) {
        // The additional information of these types begins with its acronym text.
        const CABECERA_ACCION* cab = DameInfoAdicAccion(p_acc);
        igual = cab != nullptr && Igual(cab->acro, texto);
      }
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
    if (igual) {
      if (tipo != nullptr) *tipo = e.tipo;
      return e.p;
    }
  }
  return nullptr;
}

void LiberaListaAgrAcc(GRUPO_ACCIONES* p_grp) {
  if (p_grp != nullptr) VaciaLista(&p_grp->lista);
}

void DesplazaNivelesAgrAcc(GRUPO_ACCIONES* p_grp, int32_t n) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; p_grp->lista.p_elems != nullptr && i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo == D_ACCION) static_cast<NODO_ACCION*>(e.p)->nivel += n;
    else if (e.tipo == D_GRUPO_ACCIONES) static_cast<GRUPO_ACCIONES*>(e.p)->nivel += n;
  }
}

void CuelgaGrupoAcc(GRUPO_ACCIONES* p_padre, GRUPO_ACCIONES* p_hijo) {
  if (p_padre == nullptr || p_hijo == nullptr) return;
  ASERCION(p_hijo->nivel == 0);
  ASERCION(p_hijo->p_padre == NULL);
  ASERCION(p_hijo->p_LD == p_padre->p_LD);
  DesplazaNiveles(p_hijo, p_padre->nivel + 1, IniciaListaAgrAcc, LiberaListaAgrAcc, DesplazaNivelesAgrAcc);
  p_hijo->p_padre = p_padre;
  AnadeHijoAgr(&p_padre->hijos, &p_padre->num_elems_agr_acs, D_GRUPO_ACCIONES, p_hijo);
}

int32_t DameNivelGrupoAcciones(const GRUPO_ACCIONES* p_grp) {
  int32_t nivel = 0;
  for (const GRUPO_ACCIONES* p = p_grp; p != nullptr && p->p_padre != nullptr; p = p->p_padre) ++nivel;
  return nivel;
}
