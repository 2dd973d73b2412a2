// Cost of building every setting node of a device: generated profiles of
// 2,500, 5,000 and 10,000 settings of mixed types (booleans, reals with and
// without tables, enumerations, integers, texts, addresses), in groups of 100,
// answered as the profile side answers (one packed block per setting). The
// build reads each block once: it grows linearly with the settings count (a
// step in the time per setting between 5,000 and 10,000 is the nodes no
// longer fitting in the processor's cache; it stays flat beyond).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/model/bloque_bench.h"
#include "model/logical_device.h"
#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"

namespace {

using bench::Bloque;

struct AjusteGenerado {
  int32_t tipo;
  bool tablas;
  std::vector<uint8_t> bloque;
};

std::vector<AjusteGenerado>& Generados() {
  static std::vector<AjusteGenerado> g;
  return g;
}

AjusteGenerado Genera(int k) {
  switch (k % 6) {
    case 0:
      return {DBOOL, true, Bloque().T("No").T("Sí").B(0).Bytes()};
    case 1:
      return {DFLOAT, true, Bloque().F(0.05f).F(40).F(0.01f).F(1).I(2).I(3).Bytes()};
    case 2: {
      Bloque b;
      b.I(4).I(0);
      for (int i = 0; i < 4; ++i) b.I(i).T("Opción");
      return {DDWORDENUM, true, b.Bytes()};
    }
    case 3:
      return {DINT32, false, Bloque().I(0).I(1000).I(1).I(10).Bytes()};
    case 4: {
      Bloque b;
      b.I(16);
      for (int i = 0; i < 16; ++i) b.B(i < 15 ? 'a' : 0);
      return {DOS8XASCII, false, b.Bytes()};
    }
    default:
      return {DDIR_IP, false, Bloque().B(192).B(168).B(1).B(10).Bytes()};
  }
}

const AjusteGenerado& De(const char* acro) {
  return Generados()[static_cast<std::size_t>(std::strtol(acro + 1, nullptr, 10))];
}

PREGUNTAS_GESTOR Gestor() {
  PREGUNTAS_GESTOR g;
  g.NivelAjuste = [](const char*, const char*, SESION_INT*) { return 2; };
  g.TextoAjuste = [](char* t, std::size_t n, const char*, const char*, SESION_INT*) {
    std::snprintf(t, n, "%s", "Arranque");
  };
  g.Texto2Ajuste = [](char* t, std::size_t n, const char*, const char*, SESION_INT*) { std::snprintf(t, n, "A"); };
  g.AjusteTieneTablas = [](const char* a, const char*, SESION_INT*) { return De(a).tablas; };
  g.AtributoAjuste = [](const char* a, const char*, SESION_INT*) { return De(a).tipo; };
  g.AdicAjuste = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    const std::vector<uint8_t>& b = De(a).bloque;
    *tam = static_cast<int32_t>(b.size());
    auto* p = static_cast<uint8_t*>(std::malloc(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
  };
  return g;
}

void BM_ConstruyeAjustes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Generados().clear();
  for (int k = 0; k < n; ++k) Generados().push_back(Genera(k));
  std::vector<std::string> acros;
  for (int k = 0; k < n; ++k) {
    char acro[16];
    std::snprintf(acro, sizeof acro, "A%06d", k);
    acros.emplace_back(acro);
  }
  FijaPreguntasGestor(Gestor());
  for (auto _ : state) {
    LOGICAL_DEVICE* ld = CreaLD();
    ld->n_tablas = 4;
    ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
    GRUPO_AJUSTES* grupo = nullptr;
    for (int k = 0; k < n; ++k) {
      if (k % 100 == 0) {
        grupo = NuevoRegistro<GRUPO_AJUSTES>();
        grupo->nivel = 1;
        grupo->p_padre = ld->p_grp_ajs;
        grupo->p_LD = ld;
        AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_GRUPO_AJUSTES, grupo);
      }
      NODO_AJUSTE* a = ConstruyeAjuste(acros[static_cast<std::size_t>(k)].c_str(), 2, grupo->num_elems_agr_aju, ld,
                                       nullptr, grupo);
      AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, a);
    }
    benchmark::DoNotOptimize(ld->p_grp_ajs);
    LiberaLD(ld);
  }
  FijaPreguntasGestor(PREGUNTAS_GESTOR());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ConstruyeAjustes)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
