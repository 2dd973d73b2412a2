// Costs of the profile questions a device model's build asks: every question
// about every element of generated profiles of 2,500, 5,000 and 10,000
// settings (with a quarter as many states and one action per hundred
// settings), asked of a device in the middle of a session of 32. Each
// question finds its element through the profile's index (built again on
// every pass, as the first question of a build does) and the device through
// the entry remembered: the whole build grows linearly with the profile.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "profiles/cabecera_perfil.h"
#include "profiles/handles_perfil.h"
#include "profiles/perfil_procome.h"

namespace {

// Groups of at most 100 elements under one root.
void Arbol(std::string& t, const char* grupo, const char* clave_grupo, int n, const char* prefijo,
           const std::string& (*linea)(const std::string&)) {
  // Rounds up to whole groups: the 625 states of a 2,500-setting profile give 7 groups, six of 100
  // and one of 25.
  const int grupos = (n + 99) / 100;
  t += std::string(grupo) + "," + clave_grupo + ",Raiz,0," + std::to_string(grupos) + "\n";
  for (int g = 0; g < grupos; ++g) {
    const int en_grupo = std::min(100, n - g * 100);
    t += "  " + std::string(grupo) + "," + clave_grupo + "\\G" + std::to_string(g) + ",Grupo,0," +
         std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      char acro[32];
      std::snprintf(acro, sizeof acro, "%s%06d", prefijo, g * 100 + i);
      // The returned line is appended, and so copied, before the next call overwrites the string
      // it refers to.
      t += linea(acro);
    }
  }
}

// Returns a reference to one static string that each call rewrites. A caller must copy the text
// before calling again and must not keep the reference.
const std::string& LineaEstado(const std::string& acro) {
  static std::string s;
  s = "    ESTADO," + acro + ",Disparo,,0,50,10,11\n";
  return s;
}
// Shares one static string between calls, as LineaEstado does. The acronym goes in twice, the
// second time behind ECO_, so both names stay unique to the action.
const std::string& LineaAccion(const std::string& acro) {
  static std::string s;
  s = "    ACCION," + acro + ",70,ECO_" + acro + ",Reposición,,0,Repuestos,Sin reponer\n";
  return s;
}

// Writes the states, the settings and the actions, in that order, inside the 61850 block. For n =
// 2,500 that is 625 states, 2,500 settings and 25 actions.
std::string Perfil(int n) {
  std::string t = "[{61850.1]\nBENCH,4,BENCH0001020304\n";
  Arbol(t, "GRUPOESTADO", "EST", n / 4, "E", LineaEstado);
  const int grupos = (n + 99) / 100;
  t += "GRUPOAJUSTES,AJS,Ajustes," + std::to_string(grupos) + "\n";
  char linea[200];
  for (int g = 0; g < grupos; ++g) {
    const int en_grupo = std::min(100, n - g * 100);
    t += "  GRUPOAJUSTES,AJS\\F" + std::to_string(g) + ",Función," + std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      const int k = g * 100 + i;
      // Even numbers become flags and odd ones thresholds, so both kinds are present in equal
      // shares in every full group.
      if (k % 2 == 0) {
        std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Habilitación,,1,0,No,Sí,0\n", k);
      } else {
        std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Arranque,A,1,3,0.05,40,0.01,1,KH\n", k);
      }
      t += linea;
    }
  }
  // Below 100 settings n / 100 is zero; the minimum of one keeps an action in the tree.
  Arbol(t, "GRUPOACCIONES", "ACC", std::max(1, n / 100), "X", LineaAccion);
  t += "CONSUCESOS,Sucesos\nSINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\n"
       "SINOSCILOS\nSINCONFIGURACION\nSINCURVADEUSUARIO\n[}61850]\n"
       "[{CFG_RECURSOS]\n1\n257,1,C,N,E,ENT1\n0\n0,0\n0,0\n0\n[}CFG_RECURSOS]\n";
  return t;
}

// Groups and leaves are kept apart because the benchmark asks them different questions.
struct Acronimos {
  std::vector<std::string> grupos_aj, ajustes, grupos_est, estados, grupos_acc, acciones;
};

// Collects acronyms depth first, each group before its children. An element whose tag equals
// tipo_grupo is descended into and any other is a leaf. The acro callback does the cast for
// leaves, since settings keep their name in acro_aju while states and actions use acro.
template <class G>
void Recoge(const G* g, int32_t tipo_grupo, std::vector<std::string>& grupos, std::vector<std::string>& hojas,
            const char* (*acro)(const void*)) {
  grupos.emplace_back(g->acro);
  for (int32_t i = 0; i < g->num_elems; ++i) {
    if (g->p_elems[i].tipo == tipo_grupo) {
      Recoge(static_cast<const G*>(g->p_elems[i].p), tipo_grupo, grupos, hojas, acro);
    } else {
      hojas.emplace_back(acro(g->p_elems[i].p));
    }
  }
}

void BM_PreguntasConstruccionModelo(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("setara_bench_preguntas_" + std::to_string(n) + ".prp");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const std::string t = Perfil(n);
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
  }
  // The profile is loaded before its file is deleted. From here on the benchmark works through the
  // handle and does not use the path again.
  LISTA_BLOQUES_PRC* handle = ObtenHandlePProc(path.c_str());
  std::filesystem::remove(path);
  if (handle == nullptr) {
    state.SkipWithError("perfil no cargado");
    return;
  }
  const auto* cab = static_cast<const CAB_61850*>(BuscaBloquePerfil(handle, "61850"));
  // The names are copied into strings before timing, so walking the trees to find them is not part
  // of the measured cost.
  Acronimos a;
  Recoge(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, a.grupos_aj, a.ajustes,
         [](const void* p) -> const char* { return static_cast<const AJUSTE_PRC*>(p)->acro_aju; });
  Recoge(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, a.grupos_est, a.estados,
         [](const void* p) -> const char* { return static_cast<const ESTADO_PRC*>(p)->acro; });
  Recoge(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, a.grupos_acc, a.acciones,
         [](const void* p) -> const char* { return static_cast<const ACCION_PRC*>(p)->acro; });

  // Sized in full at once because lista stores the addresses of these elements; growing the vector
  // later would leave those pointers dangling.
  std::vector<PAR_EQ> equipos(32);
  LISTA_PAR_EQ lista;
  for (int i = 0; i < 32; ++i) {
    equipos[i].dir = static_cast<uint8_t>(i);
    // The names differ only in their first three digits, for example 000.BENCH0001020304 and
    // 016.BENCH0001020304. All 32 devices share the same handle.
    std::snprintf(equipos[i].nombre, sizeof equipos[i].nombre, "%03d.BENCH0001020304", i);
    equipos[i].p_list_BP = handle;
    lista.push_back(&equipos[i]);
  }
  // Points into the name of device 16, so equipos must stay unchanged while k is in use.
  const char* k = equipos[16].nombre;
  const LISTA_PAR_EQ* l = &lista;

  char t[256];
  char t2[256];
  char acros[16][96];
  int32_t tam = 0;
  int64_t preguntas = 0;
  for (auto _ : state) {
    // Only the index is dropped. The handle stays loaded, so a pass pays for indexing and
    // questions but not for reading the file.
    OlvidaIndicePerfil(handle);
    for (const std::string& g : a.grupos_aj) {
      const char* s = g.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoAjustesProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelAjusteProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNumHijosGrupoAjustesProcome(s, k, l));
      // The returned block belongs to the caller and is released with free; without this each pass
      // would leak one block per group.
      std::free(GetDeviceHijosGrupoAjustesProcome(s, k, l));
      GetDeviceTextosGrupoAjustesProcome(t, sizeof t, t2, sizeof t2, s, k, l);
      // Counted by hand: the number must match the calls in this loop body, as in the five loops
      // below. One pass over 2,500 settings adds 130 for 26 setting groups, 17,500 for settings,
      // 56 for 8 state groups, 8,750 for states, 12 for 2 action groups and 175 for actions,
      // 26,623 in all.
      preguntas += 5;
    }
    for (const std::string& e : a.ajustes) {
      const char* s = e.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoAjustesProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelAjusteProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceAtributoAjusteProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceAjusteTieneTablasProcome(s, k, l));
      GetDeviceTextoAjusteProcome(t, sizeof t, s, k, l);
      GetDeviceTexto2AjusteProcome(t, sizeof t, s, k, l);
      std::free(GetDeviceAdicAjusteProcome(&tam, s, k, l));
      preguntas += 7;
    }
    for (const std::string& g : a.grupos_est) {
      const char* s = g.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoEstadoProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelEstadoProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNumHijosGrupoEstadoProcome(s, k, l));
      std::free(GetDeviceHijosGrupoEstadoProcome(s, k, l));
      GetDeviceTextosGrupoEstadoProcome(t, sizeof t, t2, sizeof t2, s, k, l);
      benchmark::DoNotOptimize(GetDeviceAtributoGrupoEstadoProcome(s, k, l));
      int32_t num = 0;
      uint8_t flags[4];
      GetDeviceElementosGrupoEstadoProcome(&num, acros, flags, s, k, l);
      preguntas += 7;
    }
    for (const std::string& e : a.estados) {
      const char* s = e.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoEstadoProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelEstadoProcome(s, k, l));
      GetDeviceTextoEstadoProcome(t, sizeof t, s, k, l);
      GetDeviceTexto2EstadoProcome(t, sizeof t, s, k, l);
      benchmark::DoNotOptimize(GetDeviceAtributoEstadoProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceTipoEstadoProcome(s, k, l));
      GetDeviceTextoAdicEstadoProcome(t, sizeof t, s, k, l);
      GetDeviceTextoBitEstadoProcome(0, t, sizeof t, s, k, l);
      // The same question for a second bit counts as another question in the 14 below.
      GetDeviceTextoBitEstadoProcome(1, t, sizeof t, s, k, l);
      benchmark::DoNotOptimize(GetDeviceNumTextosEstadoProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNumAcrosUnidGrupoEstadoProcome(s, k, l));
      // The 16 passed here and in the next call is the number of rows in acros, so the two must
      // change together.
      GetDeviceTextosEstadoProcome(acros, 16, s, k, l);
      GetDeviceAcrosUnidGrupoEstadoProcome(acros, 16, s, k, l);
      std::free(GetDeviceAdicEstadoProcome(&tam, s, k, l));
      preguntas += 14;
    }
    for (const std::string& g : a.grupos_acc) {
      const char* s = g.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoAccionesProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelAccionProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNumHijosGrupoAccionesProcome(s, k, l));
      std::free(GetDeviceHijosGrupoAccionesProcome(s, k, l));
      GetDeviceTextoGrupoAccionesProcome(t, sizeof t, s, k, l);
      benchmark::DoNotOptimize(GetDeviceAtributoGrupoAccionesProcome(s, k, l));
      preguntas += 6;
    }
    for (const std::string& e : a.acciones) {
      const char* s = e.c_str();
      benchmark::DoNotOptimize(GetDeviceTipoElementoAccionesProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceNivelAccionProcome(s, k, l));
      benchmark::DoNotOptimize(GetDeviceCodigoAccionProcome(s, k, l));
      GetDeviceTextoCortoAccionProcome(t, sizeof t, s, k, l);
      GetDeviceTextoLargoAccionProcome(t, sizeof t, s, k, l);
      GetDeviceTextoAdicAccionProcome(t, sizeof t, s, k, l);
      std::free(GetDeviceAdicAccionProcome(&tam, s, k, l));
      preguntas += 7;
    }
  }
  // Released after the last question, since every device in equipos carries this pointer.
  LiberaHandlePProc(handle);
  // kIsRate divides the total by the elapsed time, giving questions a second. The items below are
  // settings instead, so items_per_second is lower by roughly the number of questions per setting,
  // about 10.6 at 2,500.
  state.counters["preguntas"] = benchmark::Counter(static_cast<double>(preguntas), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * n);
  state.SetComplexityN(n);
}
BENCHMARK(BM_PreguntasConstruccionModelo)->Arg(2500)->Arg(5000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
