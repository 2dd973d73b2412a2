// Costs the profile readers promise: a profile is indexed in one pass and its
// trees are read in time proportional to their size, so that twice the
// settings take about twice as long.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "profiles/cabecera_perfil.h"
#include "profiles/formato_perfil.h"
#include "profiles/info_adic_empaquetada.h"

namespace {

const std::string kPerfilGrande = std::string(SETARA_DIR_DATOS) + "/bench/LPDF9900.prp";

// A profile of n settings in groups of 100, with the types a protection
// function mixes: flags, thresholds, times, curves and counters.
std::string PerfilSintetico(int n) {
  std::string t = "[{61850.1]\nBENCH,4,BENCH0001020304\nSINESTADO,\n";
  // Rounds up so that a partial group still counts: 250 settings give (250 + 99) / 100 = 3 groups,
  // the last with 50.
  const int grupos = (n + 99) / 100;
  t += "GRUPOAJUSTES,AJS,Ajustes," + std::to_string(grupos) + "\n";
  char linea[200];
  for (int g = 0; g < grupos; ++g) {
    const int en_grupo = std::min(100, n - g * 100);
    // The group's line states its number of children before they are written, so it must use the
    // same en_grupo that bounds the inner loop.
    t += "  GRUPOAJUSTES,AJS\\F" + std::to_string(g) + ",Función," + std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      const int k = g * 100 + i;
      // The four kinds alternate, so 2,500 settings hold 625 of each. A curve takes four lines of
      // text and the others one, which makes the text longer than the settings count suggests but
      // still proportional to it.
      switch (k % 4) {
        case 0:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Habilitación,,1,0,No,Sí,0\n", k);
          t += linea;
          break;
        case 1:
          // snprintf cuts at 200 bytes, and a cut record would lose its newline and run into the
          // next one, so a longer record needs a larger linea.
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Arranque,A,1,3,0.05,40,0.01,1,KH\n", k);
          t += linea;
          break;
        case 2:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Curva,,1,10,1,3\n      0,Fija\n      1,Inversa\n"
                        "      2,Muy inversa\n", k);
          t += linea;
          break;
        default:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Contador,,1,43,0,1000,1,10\n", k);
          t += linea;
          break;
      }
    }
  }
  // Closes the 61850 block opened on the first line. This tail is the same for every n, so only
  // the settings make the profile grow.
  return t + "SINACCIONES,\nCONSUCESOS,Sucesos\nSINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\n"
             "SINOSCILOS\nSINCONFIGURACION\nSINCURVADEUSUARIO\n[}61850]\n";
}

// The text is generated, opened from memory and indexed before the loop. Only reading the block's
// trees is timed, together with the construction and destruction of cab in each pass.
void BM_LeeArbolesSegunAjustes(benchmark::State& state) {
  const std::string texto = PerfilSintetico(static_cast<int>(state.range(0)));
  CFlujoTexto f;
  f.AbreBytes(texto, "bench.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  const UBICACION_BLOQUE bloque = UbicacionBloque(indice, BuscaBloqueIndice(indice, "61850"));
  for (auto _ : state) {
    CabeceraPerfil cab(LeeCabeceraPerfil(f, bloque));
    if (!cab) state.SkipWithError("perfil no leído");
    benchmark::DoNotOptimize(cab.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LeeArbolesSegunAjustes)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Here indexing is inside the loop and both steps work from the path, so the result is the cost of
// going from a file name to its trees.
void BM_LeeArbolesPerfilGrande(benchmark::State& state) {
  for (auto _ : state) {
    INDICE_BLOQUES_PERFIL indice;
    if (!IndexaBloquesPerfil(kPerfilGrande, indice)) state.SkipWithError("sin perfil grande");
    const int32_t i = BuscaBloqueIndice(indice, "61850");
    CabeceraPerfil cab(LeeCabeceraPerfil(kPerfilGrande, UbicacionBloque(indice, i)));
    if (!cab) state.SkipWithError("perfil no leído");
    benchmark::DoNotOptimize(cab.get());
  }
}
BENCHMARK(BM_LeeArbolesPerfilGrande)->Unit(benchmark::kMillisecond);

// Times the indexing step of BM_LeeArbolesPerfilGrande alone, so the two results can be compared
// to see what the trees add.
void BM_IndexaPerfilGrande(benchmark::State& state) {
  for (auto _ : state) {
    INDICE_BLOQUES_PERFIL indice;
    IndexaBloquesPerfil(kPerfilGrande, indice);
    benchmark::DoNotOptimize(indice.num_bloques);
  }
}
BENCHMARK(BM_IndexaPerfilGrande)->Unit(benchmark::kMillisecond);

void BM_EmpaquetaAjustesPerfilGrande(benchmark::State& state) {
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(kPerfilGrande, indice);
  CabeceraPerfil cab(LeeCabeceraPerfil(kPerfilGrande, UbicacionBloque(indice, BuscaBloqueIndice(indice, "61850"))));
  if (!cab) {
    state.SkipWithError("perfil no leído");
    return;
  }
  // These pointers lead into the trees reached through cab, so cab has to stay alive until the
  // timed loop ends.
  std::vector<const AJUSTE_PRC*> ajustes;
  std::vector<const GRUPO_AJUSTES_PRC*> pendientes{cab->p_raiz_ajustes};
  // Walks the tree with its own stack instead of recursion. The group pushed last is visited
  // first, so the settings are not in file order, which does not matter when the whole list is
  // packed in each pass.
  while (!pendientes.empty()) {
    const GRUPO_AJUSTES_PRC* g = pendientes.back();
    pendientes.pop_back();
    for (int32_t i = 0; i < g->num_elems; ++i) {
      // The tag decides which type p is cast to. Whatever is not a group is taken as a setting.
      if (g->p_elems[i].tipo == D_GRUPO_AJUSTES_PRC) {
        pendientes.push_back(static_cast<const GRUPO_AJUSTES_PRC*>(g->p_elems[i].p));
      } else {
        ajustes.push_back(static_cast<const AJUSTE_PRC*>(g->p_elems[i].p));
      }
    }
  }
  // One buffer, declared outside the loop, serves every conversion.
  std::vector<uint8_t> bloque;
  for (auto _ : state) {
    for (const AJUSTE_PRC* a : ajustes) benchmark::DoNotOptimize(ConvierteInfoAdicAjustePrc(bloque, a));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ajustes.size()));
}
BENCHMARK(BM_EmpaquetaAjustesPerfilGrande)->Unit(benchmark::kMillisecond);

}  // namespace
