// Taking the configuration out of a CID whose access point carries an
// archive of 512 KiB and of 1 MiB, in chunks of 256 bytes: loading,
// checking against the shipped SCL schema, joining the chunks and
// extracting "temp_1.dat". Our goal: twice the archive in under 2.5 times
// the time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "files/cid_tcf.h"
#include "sessions/envios_equipo.h"

namespace {

namespace fs = std::filesystem;

const std::string kSchemas = SETARA_DIR_DATOS "/programdata/Vantor/Setara/locappdat/Schema/";

void Escribe(const fs::path& path, const std::string& texto) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fwrite(texto.data(), 1, texto.size(), f);
  std::fclose(f);
}

// A CID whose IED "BENCH" carries an archive of about n bytes: a
// configuration of random bytes, which deflate cannot shrink.
std::string CidDe(const fs::path& carpeta, std::size_t n) {
  std::mt19937 azar(7);
  std::string configuracion(n, '\0');
  for (char& c : configuracion) c = static_cast<char>(azar());
  const fs::path origen = carpeta / "origen.cfp";
  Escribe(origen, configuracion);
  ZIP_MEMORIA zip;
  if (!ComprimeConfiguracion(origen.string(), zip, 2 * n + 4096)) std::abort();
  static const char kHex[] = "0123456789ABCDEF";
  std::string texto =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SCL xmlns=\"" + std::string(kNamespaceSCL) + "\" xmlns:evantor=\"" +
      kNamespaceVantorSCL + "\">\n<Header id=\"B\"/>\n<IED name=\"B1\" type=\"BENCH\">\n"
      "<AccessPoint name=\"S1\">\n";
  for (std::size_t p = 0; p < zip.datos.size(); p += 256) {
    const std::size_t t = std::min<std::size_t>(256, zip.datos.size() - p);
    texto += "<Private type=\"vantor_PRF\" evantor:size=\"" + std::to_string(t) + "\" evantor:Data=\"";
    for (std::size_t i = p; i < p + t; ++i) {
      texto += kHex[zip.datos[i] >> 4];
      texto += kHex[zip.datos[i] & 0x0F];
    }
    texto += "\"/>\n";
  }
  texto += "</AccessPoint>\n</IED>\n</SCL>\n";
  const fs::path cid = carpeta / "bench.cid";
  Escribe(cid, texto);
  return cid.string();
}

void ImportaCidBench(benchmark::State& state) {
  std::string plantilla = (fs::temp_directory_path() / "setara-bench-XXXXXX").string();
  if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
  const fs::path carpeta = plantilla;
  const std::string cid = CidDe(carpeta, static_cast<std::size_t>(state.range(0)));
  RUTAS_CID_TCF rutas;
  rutas.scl_xsd = kSchemas + "IEC61850/Ed2/SCL.xsd";
  rutas.dpf_xsd = kSchemas + "Others/dpf.xsd";
  rutas.carpeta = carpeta.string() + "/";
  const std::string destino = (carpeta / "temp_1.dat").string();
  for (auto _ : state) {
    std::string path = cid;
    if (!ImportaCIDTCFCon(path, destino, "CID", "BENCH", rutas)) {
      state.SkipWithError("the import failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
  fs::remove_all(carpeta);
}
BENCHMARK(ImportaCidBench)->Arg(512 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
