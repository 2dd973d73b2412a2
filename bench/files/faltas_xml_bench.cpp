// Exporting faults into a document that already holds as many: the old
// faults are read back, merged and the section rewritten. Our goal is that
// 4,000 into 4,000 take under 2.5 times 2,000 into 2,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "model/registros.h"

namespace {

namespace fs = std::filesystem;

// Each field is its own division of ms, so the same argument gives the same date. minuto advances
// every 1000 ms and hora every 60000: 61000 gives hora 1, minuto 1 and milisegundos 0.
FECHA_HORA_REG Fecha(int32_t ms) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = static_cast<uint8_t>(1 + (ms / 86400000) % 12);
  f.dia = static_cast<uint8_t>(1 + (ms / 3600000) % 28);
  f.hora = static_cast<uint8_t>((ms / 60000) % 24);
  f.minuto = static_cast<uint8_t>((ms / 1000) % 60);
  f.milisegundos = ms % 1000;
  return f;
}

// A fault of the size a line protection reports: a few pickup and trip
// pairs, general signals and magnitudes.
FALTA_REG Falta(int32_t i) {
  FALTA_REG r{};
  // The benchmark passes multiples of 1000, so the offsets of 20 and 80 change milisegundos alone.
  r.fecha_inicio = Fecha(i);
  r.fecha_disparo = Fecha(i + 20);
  r.fecha_fin = Fecha(i + 80);
  std::snprintf(r.texto_tipo_falta, sizeof r.texto_tipo_falta, "AB");
  r.mag_tipo_falta = r.mag_tipo_disparo = -1;
  // Each count must match the entries its loop fills; whatever lies beyond them stays zero from
  // r{}.
  r.num_s_a_d = 4;
  for (int32_t k = 0; k < 4; ++k) r.s_a_d[k] = {{{256 + 2 * k, 1}, {257 + 2 * k, k % 2}}};
  r.num_s_gen = 8;
  for (int32_t k = 0; k < 8; ++k) r.s_gen[k] = {512 + k, (i + k) % 2};
  r.num_m_a_d = 8;
  for (int32_t k = 0; k < 8; ++k) r.m_a_d[k] = {k, 100 + i, 2000 + i};
  r.num_m_gen = 4;
  for (int32_t k = 0; k < 4; ++k) r.m_gen[k] = {200 + k, i + k};
  return r;
}

void ExportaFaltasSobreDocumento(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  PathDtdXml() = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/xml/docvantor.dtd";
  PathXslXml() = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/xml/docvantor.xslt";
  const fs::path dir = fs::temp_directory_path() / ("faltas_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "doc.xml").string();
  std::vector<FALTA_REG> viejas, nuevas;
  for (int32_t i = 0; i < n; ++i) {
    // Even and odd thousands interleave the two lists: 0, 2000, 4000 against 1000, 3000, 5000.
    viejas.push_back(Falta(2 * i * 1000));
    nuevas.push_back(Falta((2 * i + 1) * 1000));
  }
  for (auto _ : state) {
    // Rewriting the file and exporting the old faults stay off the clock. Mode "w" empties the
    // file, so an iteration does not start from the previous one's output.
    state.PauseTiming();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs("<docvantor><faults/><model>M</model></docvantor>", f);
      std::fclose(f);
    }
    {
      // The inner scope destroys this document before the same path is opened again below.
      CMeltrixXML doc;
      doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false);
      doc.ExportaFaltas(viejas.data(), n);
    }
    CMeltrixXML doc;
    doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false);
    state.ResumeTiming();
    // Timing covers this export and, at the end of the loop body, the destruction of doc.
    benchmark::DoNotOptimize(doc.ExportaFaltas(nuevas.data(), n));
  }
  fs::remove_all(dir);
  state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(ExportaFaltasSobreDocumento)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
