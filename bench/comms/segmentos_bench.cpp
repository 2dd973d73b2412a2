// The byte work of the application services, without a line: a settings set
// cut into messages by either form and gathered back, and the CRC of a logic
// program, in octets a second.

#include <benchmark/benchmark.h>

#include <vector>

#include "comms/segmentos_cp30.h"

namespace {

// 40 groups of 181 octets: a large settings table.
CNJAJS ConjuntoGrande() {
  CNJAJS c;
  c.conjunto = 2;
  c.tabla = 1;
  for (int g = 1; g <= 40; ++g) {
    GRUPO_UNIDAD_CNJ e;
    e.grupo = static_cast<uint8_t>(g);
    e.unidad = 1;
    e.long_g_u = 181;
    e.imagen.assign(181, static_cast<uint8_t>(g));
    c.grupoUnidad.push_back(e);
  }
  c.ngruposUnidad = 40;
  return c;
}

// Arg: 0 normal form, 1 extended form.
void BM_ConjuntoIdaYVuelta(benchmark::State& state) {
  const CNJAJS enviado = ConjuntoGrande();
  const bool ampliado = state.range(0) != 0;
  int64_t octetos = 0;
  for (auto _ : state) {
    CNJAJS_AMPLIADO trabajo;
    PreparaCnjAmpliado(enviado, &trabajo);
    CNJAJS recibido;
    recibido.grupoUnidad.resize(40);
    recibido.ngruposUnidad = 40;
    RECOGIDA_CONJUNTO recogida;
    recogida.cnj = &recibido;
    IniciaRecepcionCP30();
    uint32_t almacenados = 0;
    for (int numero = 1;; ++numero) {
      int n = 0;
      uint16_t ultimo = 0;
      const uint8_t* m = ampliado ? ProduceConjuntoAjustesAmpliado(&trabajo, &n, &ultimo)
                                  : ProduceConjuntoAjustes(&trabajo, &n, &ultimo);
      RecogeConjuntoAjustes(m, n, numero, reinterpret_cast<uint8_t*>(&recogida), &almacenados);
      octetos += n;
      if (ultimo != 0) break;
    }
    benchmark::DoNotOptimize(recibido.grupoUnidad.back().imagen.data());
  }
  state.SetBytesProcessed(octetos);
}
BENCHMARK(BM_ConjuntoIdaYVuelta)->Arg(0)->Arg(1);

void BM_Crc16Programa(benchmark::State& state) {
  std::vector<uint8_t> programa(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < programa.size(); ++i) programa[i] = static_cast<uint8_t>(i * 31);
  for (auto _ : state) benchmark::DoNotOptimize(CalculaCRC16(programa.data(), programa.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc16Programa)->Arg(1024)->Arg(65535);

}  // namespace
