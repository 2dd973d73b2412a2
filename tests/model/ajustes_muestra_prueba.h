#pragma once
// The settings of a sample profile as the model builds them: the session
// manager's settings questions answered straight from the profile's settings
// tree, packed by the profile side, and a model tree with the profile's
// groups.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"

namespace prueba {

// The profile settings the questions answer from, by acronym.
inline std::map<std::string, const AJUSTE_PRC*>& AjustesPerfil() {
  static std::map<std::string, const AJUSTE_PRC*> ajustes;
  return ajustes;
}

inline const AJUSTE_PRC* AjustePerfil(const char* acro) {
  return AjustesPerfil().at(acro);
}

inline PREGUNTAS_GESTOR PreguntasAjustesPerfil() {
  PREGUNTAS_GESTOR g;
  g.NivelAjuste = [](const char* a, const char*, SESION_INT*) { return AjustePerfil(a)->nivel; };
  g.TextoAjuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    std::snprintf(t, n, "%s", AjustePerfil(a)->texto);
  };
  g.Texto2Ajuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    std::snprintf(t, n, "%s", AjustePerfil(a)->texto_unids);
  };
  g.AjusteTieneTablas = [](const char* a, const char*, SESION_INT*) { return AjustePerfil(a)->tiene_tablas != 0; };
  g.AtributoAjuste = [](const char* a, const char*, SESION_INT*) { return AjustePerfil(a)->tipo_aj; };
  g.AdicAjuste = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    std::vector<uint8_t> b;
    ConvierteInfoAdicAjustePrc(b, AjustePerfil(a));
    *tam = static_cast<int32_t>(b.size());
    auto* p = static_cast<uint8_t*>(std::malloc(b.size() + 1));
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
  };
  return g;
}

// Makes every setting of a profile's settings tree known to the questions
// (the previous profile's are forgotten); the settings in tree order.
inline std::vector<const AJUSTE_PRC*> RegistraAjustesPerfil(const CAB_61850* cab) {
  AjustesPerfil().clear();
  std::vector<ELEM_AGR> elems;
  RecorreArbol(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, elems);
  std::vector<const AJUSTE_PRC*> orden;
  for (const auto& e : elems) {
    if (e.tipo != D_AJUSTE_PRC) continue;
    const auto* a = static_cast<const AJUSTE_PRC*>(e.p);
    AjustesPerfil()[a->acro_aju] = a;
    orden.push_back(a);
  }
  return orden;
}

// The model group of a profile group, with its settings and sub-groups in
// profile order, hung from padre (none for the root).
inline GRUPO_AJUSTES* ConstruyeGrupoMuestra(const GRUPO_AJUSTES_PRC* g, LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre) {
  GRUPO_AJUSTES* grupo = GrupoAju(ld, padre, g->acro);
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      ConstruyeGrupoMuestra(static_cast<const GRUPO_AJUSTES_PRC*>(e.p), ld, grupo);
    } else if (e.tipo == D_AJUSTE_PRC) {
      const auto* prc = static_cast<const AJUSTE_PRC*>(e.p);
      NODO_AJUSTE* a = ConstruyeAjuste(prc->acro_aju, prc->nivel, grupo->num_elems_agr_aju, ld, nullptr, grupo);
      if (a != nullptr) AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, a);
    }
  }
  return grupo;
}

}  // namespace prueba
