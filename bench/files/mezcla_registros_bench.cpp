// Merging a document's records with a new export stays linear: n old
// records and n new ones, half of them already in the document.
#include <benchmark/benchmark.h>

#include <vector>

#include "files/mezcla_registros.h"

namespace {

// The date varies in milisegundos alone, which takes i as it is, without wrapping at 1000. Equal i
// gives equal records, which is what makes the overlap between the two lists real duplicates.
HISTORICO_REG Historico(int32_t i) {
  HISTORICO_REG r{};
  r.fecha.anio = 2026;
  r.fecha.mes = 1;
  r.fecha.dia = 1;
  r.fecha.milisegundos = i;
  r.n_meds = MAX_MEDS_HISTORICO;
  for (int32_t k = 0; k < MAX_MEDS_HISTORICO; ++k) {
    r.meds[k] = {{k, k + 1, -1, -1}, 0.5f * static_cast<float>(i), 100.0f};
  }
  return r;
}

SUCESO_REG Suceso(int32_t i) {
  SUCESO_REG r{};
  r.fecha.anio = 2026;
  r.fecha.milisegundos = i;
  r.num_suc = i % 7;
  r.n_mags = 4;
  for (int32_t k = 0; k < 4; ++k) r.mags[k] = {k, static_cast<uint32_t>(0x3F800000 + i)};
  return r;
}

template <class R>
void Mezcla(benchmark::State& state, R (*hace)(int32_t),
            std::vector<R> (*mezcla)(const R*, int32_t, const R*, int32_t)) {
  const auto n = static_cast<int32_t>(state.range(0));
  std::vector<R> viejos, nuevos;
  for (int32_t i = 0; i < n; ++i) {
    viejos.push_back(hace(i));
    // Starting at n / 2 makes the overlap: with n = 256 the old records run from 0 to 255 and the
    // new from 128 to 383, sharing 128.
    nuevos.push_back(hace(i + n / 2));
  }
  for (auto _ : state) {
    // The inputs are built once and passed as const; the result is created and freed within the
    // timed loop.
    std::vector<R> m = mezcla(viejos.data(), n, nuevos.data(), n);
    benchmark::DoNotOptimize(m.data());
  }
  state.SetComplexityN(n);
}

void MezclaHistoricosBench(benchmark::State& state) { Mezcla(state, Historico, MezclaHistoricos); }
void MezclaSucesosBench(benchmark::State& state) { Mezcla(state, Suceso, MezclaSucesos); }

// The sizes are 256, 1024, 4096 and 16384.
BENCHMARK(MezclaHistoricosBench)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN);
BENCHMARK(MezclaSucesosBench)->RangeMultiplier(4)->Range(256, 16384)->Complexity(benchmark::oN);

}  // namespace
