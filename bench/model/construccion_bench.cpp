// The cost of building a device model from its loaded profile, as an
// emulated session builds it through the session manager's questions: the
// large bench profile (data/bench/LPDF9900.prp, 5,280 settings over six
// tables), and generated profiles of 2,500, 5,000 and 10,000 settings (with
// a sixth as many states and an action per hundred settings), whose times
// must grow linearly. The profile's element index is dropped before every
// build, as a newly loaded profile has none; freeing the model is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "model/construye_ld.h"
#include "model/lista_elementos.h"
#include "platform/ui_host.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

// Groups of at most 100 elements under one root; the settings in the
// mixture of the bench profile: enable flags, pick-ups, delays, curves and
// counters, every one with tables.
std::string Perfil(int n) {
  std::string t = "[{61850.1]\nLPDF9901,6,LPDF99010A0B0C0D\n";
  const auto grupos = [](int k) { return (k + 99) / 100; };
  const int estados = n / 6;
  t += "GRUPOESTADO,EST,Estado,0," + std::to_string(grupos(estados)) + "\n";
  char linea[160];
  for (int g = 0; g < grupos(estados); ++g) {
    const int en_grupo = std::min(100, estados - g * 100);
    t += "  GRUPOESTADO,EST\\G" + std::to_string(g) + ",Medidas,0," + std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      const int k = g * 100 + i;
      if (k % 2 == 0) {
        std::snprintf(linea, sizeof linea, "    ESTADO,E%06d,Medida,A,0,51,1,2\n", k);
      } else {
        std::snprintf(linea, sizeof linea, "    ESTADO,E%06d,Disparo,,0,50,10,11\n", k);
      }
      t += linea;
    }
  }
  t += "GRUPOAJUSTES,AJS,Ajustes," + std::to_string(grupos(n)) + "\n";
  for (int g = 0; g < grupos(n); ++g) {
    const int en_grupo = std::min(100, n - g * 100);
    t += "  GRUPOAJUSTES,AJS\\F" + std::to_string(g) + ",Funcion," + std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      const int k = g * 100 + i;
      switch (k % 5) {
        case 0:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Habilitacion,,1,0,No,Si,0\n", k);
          break;
        case 1:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Arranque,A,1,3,0.05,40,0.01,1,KH\n", k);
          break;
        case 2:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Temporizacion,s,1,3,0,100,0.01,0.3,KH\n", k);
          break;
        case 3:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Curva,,1,10,1,3\n      0,Fija\n      1,Inversa\n"
                        "      2,Muy inversa\n", k);
          break;
        default:
          std::snprintf(linea, sizeof linea, "    AJUSTE,A%06d,Contador,,1,43,0,1000,1,10\n", k);
          break;
      }
      t += linea;
    }
  }
  const int acciones = std::max(1, n / 100);
  t += "GRUPOACCIONES,ACC,Acciones,0," + std::to_string(grupos(acciones) + 1) + "\n";
  t += "  ACCION,TABLA_ACTIVA,72,ECO_TABLA,Tabla activa,,0\n";
  for (int g = 0; g < grupos(acciones); ++g) {
    const int en_grupo = std::min(100, acciones - g * 100);
    t += "  GRUPOACCIONES,ACC\\G" + std::to_string(g) + ",Reposiciones,0," + std::to_string(en_grupo) + "\n";
    for (int i = 0; i < en_grupo; ++i) {
      std::snprintf(linea, sizeof linea, "    ACCION,X%06d,70,ECO_X%06d,Reposicion,,0,Repuestos,Sin reponer\n",
                    g * 100 + i, g * 100 + i);
      t += linea;
    }
  }
  t += "CONSUCESOS,Sucesos\nSINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\n"
       "SINOSCILOS\nSINCONFIGURACION\nSINCURVADEUSUARIO\n[}61850]\n"
       "[{CFG_RECURSOS]\n1\n257,1,C,N,E,ENT1\n0\n0,0\n0,0\n0\n[}CFG_RECURSOS]\n";
  return t;
}

// One build and its release; only the build is timed.
void Construye(benchmark::State& state, const std::string& path) {
  InicGestorInterno();
  prueba::SesionEmulada s({{1, path, ""}});
  auto* handle = static_cast<LISTA_BLOQUES_PRC*>(s.equipos()[0]->p_list_BP);
  if (handle == nullptr) {
    state.SkipWithError("perfil no cargado");
    return;
  }
  int32_t ajustes = 0;
  for (auto _ : state) {
    OlvidaIndicePerfil(handle);
    if (!s.Construye()) {
      state.SkipWithError("construcción fallida");
      break;
    }
    state.PauseTiming();
    ajustes = s.ld()->p_grp_ajs != nullptr ? CuentaAjustesGrupo(s.ld()->p_grp_ajs) : 0;
    s.Libera();
    platform::DefaultRecordingUiHost().Clear();
    state.ResumeTiming();
  }
  state.counters["ajustes"] = ajustes;
  state.SetItemsProcessed(state.iterations() * ajustes);
}

void BM_ConstruyeModeloPerfilBench(benchmark::State& state) {
  Construye(state, SETARA_DIR_DATOS "/bench/LPDF9900.prp");
}
BENCHMARK(BM_ConstruyeModeloPerfilBench)->Unit(benchmark::kMillisecond);

void BM_ConstruyeModeloGenerado(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("setara_bench_construye_" + std::to_string(n) + ".prp");
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const std::string t = Perfil(n);
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
  }
  Construye(state, path.string());
  std::filesystem::remove(path);
  state.SetComplexityN(n);
}
BENCHMARK(BM_ConstruyeModeloGenerado)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
