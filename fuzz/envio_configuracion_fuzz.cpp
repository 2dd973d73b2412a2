// Packs arbitrary bytes the way a new configuration is packed for its send:
// the identity read from them as a ".cfp", the compressed file's head built
// from it, the compiled transfer file and the archive in a small memory
// area. Whatever the bytes, the head keeps its layout, the compiled file is
// the bytes behind their length and sum, and the archive never passes its
// area.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_comun.h"
#include "profiles/identificacion_perfil.h"
#include "sessions/envios_equipo.h"

namespace {
constexpr std::size_t kArea = 4096;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.cfp", datos, n);

  std::string identificador;
  std::string version;
  std::string numero;
  if (ObtenIdentConfiguracion(path, identificador, &version, &numero, nullptr)) {
    const std::vector<uint8_t> c = CabeceraComprimido(identificador, version, numero, 0);
    if (c.size() != 30 || c[25] != 0 || c[0] != 30) __builtin_trap();
  }

  const std::string compilado = (entorno.Carpeta() / "compilado").string();
  if (!EscribeFicheroCompilado(path, compilado)) __builtin_trap();
  std::error_code ec;
  if (std::filesystem::file_size(compilado, ec) != n + 6 || ec) __builtin_trap();

  ZIP_MEMORIA zip;
  const bool hecho = ComprimeConfiguracion(path, zip, kArea);
  if (zip.datos.size() > kArea || (!hecho && !zip.datos.empty())) __builtin_trap();
  entorno.Olvida();
  return 0;
}
