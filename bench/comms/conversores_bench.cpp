// Converting a 4 MiB XUM-kind oscillography record to COMTRADE ASCII, in
// record octets a second: a kind-3 record (eight features, four
// differential groups, eleven digital words) and a neutral one (eight
// features with their neutral phase, 46 digital words).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "core/info_ms.h"

namespace {

constexpr std::size_t kTamObjetivo = 4u << 20;

void Pon16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// A format-38595 record of about 4 MiB for the model row.
std::vector<uint8_t> Registro(const INFO_MS& ms, bool neutro) {
  const uint16_t banderas = 0x000F;
  const uint32_t mascara = 0x100000FFu;  // features 1-8 and 29
  const int features = 9;
  const int grupos = neutro ? (ms.param1 >= 4 ? 4 : ms.param1) : 4;
  const std::size_t analogicos = static_cast<std::size_t>(features * (neutro ? TamMuestraPorFeat(ms.feat) : 3));
  const std::size_t tam_muestra = analogicos * 2 + static_cast<std::size_t>(grupos) * 24 + static_cast<std::size_t>(ms.param4) * 2;
  const std::size_t muestras = (kTamObjetivo - 80) / tam_muestra;
  std::vector<uint8_t> b;
  b.reserve(kTamObjetivo);
  Pon16(b, banderas);
  Pon16(b, static_cast<uint16_t>(mascara));
  Pon16(b, static_cast<uint16_t>(mascara >> 16));
  Pon16(b, 50);
  for (const char* t : {"03/01/24,00:00:00.010", "03/01/24,00:00:00.050"}) b.insert(b.end(), t, t + 21);
  b.resize(62, 0);
  Pon16(b, 38595);
  b.resize(68, 0);
  for (uint16_t v : {200, 1000, 1000, 1000, 1000}) Pon16(b, v);
  Pon16(b, static_cast<uint16_t>(muestras));
  uint32_t x = 12345;
  for (std::size_t m = 0; m < muestras; ++m) {
    for (std::size_t i = 0; i < tam_muestra / 2; ++i) {
      x = x * 1103515245u + 12345u;
      Pon16(b, static_cast<uint16_t>(x >> 16));
    }
  }
  return b;
}

// Arg: 0 kind 3, 1 neutral.
void BM_ConvierteRegistroXUM(benchmark::State& state) {
  const bool neutro = state.range(0) != 0;
  MODELO_OSC modelo = neutro ? MODELO_OSC{10, 'E', 3} : MODELO_OSC{3, 'C', 0};
  const INFO_MS* ms = BuscaInfoMs(&modelo);
  if (ms == nullptr) {
    state.SkipWithError("no model row");
    return;
  }
  const std::vector<uint8_t> registro = Registro(*ms, neutro);
  for (auto _ : state) {
    PAR_COMTRADE par;
    if (!ConvierteRegistroXUM(registro.data(), registro.size(), *ms, '1', neutro, &par)) {
      state.SkipWithError("refused");
      return;
    }
    benchmark::DoNotOptimize(par.dat.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(registro.size()));
}
BENCHMARK(BM_ConvierteRegistroXUM)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
