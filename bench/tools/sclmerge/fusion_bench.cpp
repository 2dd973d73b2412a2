// The merge tool's whole run on one CID: load, merge, save. Argument n:
// n x 256 KiB of configuration (the tool takes up to 1 MiB) into a CID of
// n x 10 MB, then again into that run's output (which then holds the earlier set to remove). Our goal: the
// run with twice the input under 2.5 times the time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "documento.h"
#include "fusion.h"
#include "registro.h"

namespace fs = std::filesystem;

namespace {

const std::string kTipo = "BANCO0000A010203";

void Escribe(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

std::string Num32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string Bytes(std::size_t n, uint32_t semilla) {
  std::string s(n, '\0');
  for (char& c : s) {
    semilla = semilla * 1103515245u + 12345u;
    c = static_cast<char>(semilla >> 16);
  }
  return s;
}

// A CID of about n x 10 MB: the IED and its access point, then data type
// templates to fill the size.
std::string CID(int n) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCL xmlns=\"" + std::string(kNamespaceSCL) +
                  "\" version=\"2007\" revision=\"B\">\n  <Header id=\"banco\"/>\n  <IED name=\"B_1\" type=\"" + kTipo +
                  "\">\n    <AccessPoint name=\"S1\">\n      <Server><Authentication none=\"true\"/></Server>\n    </AccessPoint>\n"
                  "  </IED>\n  <DataTypeTemplates>\n";
  const std::size_t objetivo = static_cast<std::size_t>(n) * 10'000'000;
  for (int i = 0; s.size() < objetivo; ++i) {
    s += "    <LNodeType id=\"LN_" + std::to_string(i) + "\" lnClass=\"GGIO\">\n";
    for (int j = 0; j < 8; ++j) s += "      <DO name=\"Ind" + std::to_string(j) + "\" type=\"SPS_tipo_" + std::to_string(j) + "\"/>\n";
    s += "    </LNodeType>\n";
  }
  return s + "  </DataTypeTemplates>\n</SCL>\n";
}

std::string CPT(int n) {
  const std::string cfg = Bytes(static_cast<std::size_t>(n) << 18, 7);
  const std::string zip = Bytes(8192, 11);
  std::string s = Num32(static_cast<uint32_t>(kTipo.size())) + kTipo + Num32(1) + Num32(0x1234);
  s += 'C';
  s += Num32(static_cast<uint32_t>(cfg.size() + 6));
  s += Num32(static_cast<uint32_t>(cfg.size()));
  s += std::string(2, '\0');
  s += cfg;
  std::string z = Num32(static_cast<uint32_t>(zip.size() + 30)) + std::string("CFG_BANCO").append(13, '\0') + Num32(0) + zip;
  return s + "Z" + Num32(static_cast<uint32_t>(z.size())) + z;
}

struct Muestras {
  fs::path dir;
  Muestras() {
    std::string plantilla = (fs::temp_directory_path() / "sclmerge-banco-XXXXXX").string();
    dir = ::mkdtemp(plantilla.data());
    for (int n : {1, 2, 3}) {
      Escribe(dir / ("cid" + std::to_string(n)), CID(n));
      Escribe(dir / ("cpt" + std::to_string(n)), CPT(n));
    }
    Escribe(dir / "mapa", Bytes(4096, 3));
  }
  ~Muestras() { fs::remove_all(dir); }
};

const Muestras& Datos() {
  static Muestras m;
  return m;
}

bool Ejecuta(const fs::path& cpt, const fs::path& cid, const fs::path& destino, const fs::path& mapa) {
  std::string razon;
  xmlDocPtr doc = CargaCID(cid.string(), razon);
  if (doc == nullptr) return false;
  const bool bien = FusionaCPTenCID(cpt.string(), doc, mapa.string()) == kSclFusionado && GuardaCID(doc, destino.string());
  xmlFreeDoc(doc);
  return bien;
}

void BM_FusionaEnCID(benchmark::State& state) {
  FijaRegistroActivo(false);
  const Muestras& m = Datos();
  const std::string n = std::to_string(state.range(0));
  for (auto _ : state) {
    if (!Ejecuta(m.dir / ("cpt" + n), m.dir / ("cid" + n), m.dir / ("salida" + n), m.dir / "mapa")) {
      state.SkipWithError("merge failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(m.dir / ("cid" + n))));
}
BENCHMARK(BM_FusionaEnCID)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Into the first run's output: its earlier set is removed first.
void BM_FusionaEnSalida(benchmark::State& state) {
  FijaRegistroActivo(false);
  const Muestras& m = Datos();
  const std::string n = std::to_string(state.range(0));
  if (!Ejecuta(m.dir / ("cpt" + n), m.dir / ("cid" + n), m.dir / ("primera" + n), m.dir / "mapa")) {
    state.SkipWithError("first merge failed");
    return;
  }
  for (auto _ : state) {
    if (!Ejecuta(m.dir / ("cpt" + n), m.dir / ("primera" + n), m.dir / ("segunda" + n), m.dir / "mapa")) {
      state.SkipWithError("merge failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(m.dir / ("primera" + n))));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FusionaEnSalida)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
