// The settings listings of a whole device: the bench profile
// (data/bench/LPDF9900.prp, 5,280 settings over six tables), every setting
// chosen with its defaults in every table, written as the SQL script, the
// spreadsheet and the text listing; then the profile with twice the
// settings (LPDF9902.prp). Our goal: twice the settings under 2.5 times as
// long.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "files/comandos_ajustes.h"
#include "files/listados_ajustes.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"

namespace {

namespace fs = std::filesystem;

void MarcaTodos(LOGICAL_DEVICE* ld) {
  const LISTA_ELEM_AGR& lista = ld->p_grp_ajs->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    if (lista.p_elems[i].tipo == D_AJUSTE) static_cast<NODO_AJUSTE*>(lista.p_elems[i].p)->seleccionado = true;
  }
}

// Arg 0: 1 the bench profile, 2 the one with twice its settings; arg 1 the
// format code.
void BM_ListadosAjustesBench(benchmark::State& state) {
  InicGestorInterno();
  const char* perfil = state.range(0) == 1 ? SETARA_DIR_DATOS "/bench/LPDF9900.prp"
                                           : SETARA_DIR_DATOS "/bench/LPDF9902.prp";
  const int tipo = static_cast<int>(state.range(1));
  prueba::SesionEmulada s({{1, perfil, ""}});
  if (!s.Construye() || s.ld() == nullptr || s.ld()->p_grp_ajs == nullptr || !PonValoresPorDefectoLD(s.ld())) {
    state.SkipWithError("construcción fallida");
    return;
  }
  char plantilla_dir[] = "/tmp/setara_bench_listados_XXXXXX";
  if (::mkdtemp(plantilla_dir) == nullptr) {
    state.SkipWithError("sin carpeta temporal");
    return;
  }
  const fs::path dir = plantilla_dir;
  platform::RecordingUiHost& host = platform::DefaultRecordingUiHost();
  HEXPORT h;
  for (auto _ : state) {
    state.PauseTiming();
    MarcaTodos(s.ld());
    h = HEXPORT{};
    h.cuales = E_TODOS_TODOS;
    h.tablas_exportar = 0xFFFFFFFFu;
    h.sobreescribir = 1;
    h.path_export = (dir / (tipo == TIPO_SQL ? "ajustes.sql" : tipo == TIPO_XLS ? "ajustes.xls" : "ajustes.txt")).string();
    host.Clear();
    if (tipo == TIPO_TXT) host.QueueTextListingAnswer({32, 8, true});
    state.ResumeTiming();
    if (tipo == TIPO_SQL) {
      ExportaAjustesSQL(s.ld()->p_grp_ajs, &h, tipo);
    } else {
      ExportaAjustesXLS(s.ld()->p_grp_ajs, &h, tipo);
    }
  }
  state.counters["elementos"] = static_cast<double>(s.ld()->p_grp_ajs->lista.num_elems);
  std::error_code ec;
  state.counters["bytes"] = static_cast<double>(fs::file_size(h.path_export, ec));
  state.SetItemsProcessed(state.iterations() * s.ld()->p_grp_ajs->lista.num_elems);
  host.Clear();
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ListadosAjustesBench)
    ->ArgsProduct({{1, 2}, {TIPO_SQL, TIPO_XLS, TIPO_TXT}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
