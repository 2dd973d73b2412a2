// Exporting events into a document that already holds as many: the old
// events are read back, merged and the section rewritten. Our goal is that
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

// The date fields are scaled from i rather than converted as a calendar would: 1000 gives minuto 1
// and milisegundos 0, with num_suc 6.
SUCESO_REG Suceso(int32_t i) {
  SUCESO_REG r{};
  r.fecha.anio = 2026;
  r.fecha.mes = 1 + (i / 86400000) % 12;
  r.fecha.dia = 1 + (i / 3600000) % 28;
  r.fecha.hora = static_cast<uint8_t>((i / 60000) % 24);
  r.fecha.minuto = static_cast<uint8_t>((i / 1000) % 60);
  r.fecha.milisegundos = i % 1000;
  r.convertido = 1;
  r.num_suc = i % 7;
  r.n_mags = 4;
  // i goes into the value as well, so events built from different i differ in their magnitudes
  // even where num_suc repeats.
  for (int32_t k = 0; k < 4; ++k) r.mags[k] = {k, static_cast<uint32_t>(0x3F800000 + i)};
  return r;
}

void ExportaSobreDocumento(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  PathDtdXml() = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/xml/docvantor.dtd";
  PathXslXml() = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/xml/docvantor.xslt";
  const fs::path dir = fs::temp_directory_path() / ("sucesos_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "doc.xml").string();
  std::vector<SUCESO_REG> viejos, nuevos;
  for (int32_t i = 0; i < n; ++i) {
    viejos.push_back(Suceso(2 * i * 1000));
    // New events take the odd thousands and old ones the even, so no argument appears in both
    // lists. With n = 4000 the largest is 7,999,000, well within int32_t.
    nuevos.push_back(Suceso((2 * i + 1) * 1000));
  }
  for (auto _ : state) {
    // Each iteration needs a document holding just the n old events, so it is rebuilt here with
    // the clock stopped.
    state.PauseTiming();
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs("<docvantor><events/><model>M</model></docvantor>", f);
      std::fclose(f);
    }
    {
      // This document is destroyed at the closing brace, before the second one opens the file.
      CMeltrixXML doc;
      doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false);
      doc.ExportaSucesos(viejos.data(), n);
    }
    CMeltrixXML doc;
    doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false);
    state.ResumeTiming();
    // The clock also runs through the destruction of doc that ends the iteration.
    benchmark::DoNotOptimize(doc.ExportaSucesos(nuevos.data(), n));
  }
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(ExportaSobreDocumento)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
