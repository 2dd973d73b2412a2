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

std::string Lee(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  std::string texto;
  char bloque[65536];
  for (std::size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) texto.append(bloque, n);
  std::fclose(f);
  return texto;
}

// The sample CID (valid SCL) whose PDVF1000 IED carries an archive of about
// n bytes in place of its own: a configuration of random bytes, which
// deflate cannot shrink.
std::string CidDe(const fs::path& carpeta, std::size_t n) {
  std::mt19937 azar(7);
  std::string configuracion(n, '\0');
  for (char& c : configuracion) c = static_cast<char>(azar());
  const fs::path origen = carpeta / "origen.cfp";
  Escribe(origen, configuracion);
  ZIP_MEMORIA zip;
  if (!ComprimeConfiguracion(origen.string(), zip, 2 * n + 4096)) std::abort();
  static const char kHex[] = "0123456789ABCDEF";
  std::string trozos;
  for (std::size_t p = 0; p < zip.datos.size(); p += 256) {
    const std::size_t t = std::min<std::size_t>(256, zip.datos.size() - p);
    trozos += "<Private type=\"vantor_PRF\" evantor:size=\"" + std::to_string(t) + "\" evantor:Data=\"";
    for (std::size_t i = p; i < p + t; ++i) {
      trozos += kHex[zip.datos[i] >> 4];
      trozos += kHex[zip.datos[i] & 0x0F];
    }
    trozos += "\"/>\n";
  }
  std::string texto = Lee(SETARA_DIR_DATOS "/pruebas/cid_tcf/PDVF1000.cid");
  const std::size_t ied = texto.find("<IED name=\"PDVF1000_1\"");
  const std::size_t punto = ied == std::string::npos ? ied : texto.find("<AccessPoint name=\"S1\">", ied);
  const std::size_t servidor = punto == std::string::npos ? punto : texto.find("<Server>", punto);
  if (servidor == std::string::npos) std::abort();
  const std::size_t inicio = texto.find('>', punto) + 1;
  texto.replace(inicio, servidor - inicio, "\n" + trozos);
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
    if (!ImportaCIDTCFCon(path, destino, "CID", "PDVF1000", rutas)) {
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
