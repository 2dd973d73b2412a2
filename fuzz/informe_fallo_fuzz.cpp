// Feeds arbitrary bytes, as the dump and the trace copy of a crash report
// (split at the first NUL; without a NUL there is no trace copy), to the
// packing of the report, then reads the archive back. Whatever the bytes,
// the archive holds each file exactly, and the packed files are gone.
#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/informe_fallo.h"
#include "fuzz/fuzz_comun.h"

namespace {

std::map<std::string, std::string> LeeZip(const std::string& path) {
  std::map<std::string, std::string> entradas;
  unzFile z = unzOpen64(path.c_str());
  if (z == nullptr) __builtin_trap();
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    char nombre[256] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(z, &info, nombre, sizeof nombre - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(z) != UNZ_OK) {
      __builtin_trap();
    }
    std::string contenido;
    char bloque[8192];
    int n;
    while ((n = unzReadCurrentFile(z, bloque, sizeof bloque)) > 0) contenido.append(bloque, static_cast<std::size_t>(n));
    if (n < 0 || unzCloseCurrentFile(z) != UNZ_OK) __builtin_trap();
    entradas[nombre] = contenido;
  }
  unzClose(z);
  return entradas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  const std::size_t nul = bytes.find('\0');
  std::map<std::string, std::string> esperadas;
  esperadas["CRASH.DMP"] = std::string(bytes.substr(0, nul));
  entorno.Escribe("CRASH.DMP", datos, esperadas["CRASH.DMP"].size());
  if (nul != std::string_view::npos) {
    esperadas["CRASH.TXT"] = std::string(bytes.substr(nul + 1));
    entorno.Escribe("CRASH.TXT", datos + nul + 1, n - nul - 1);
  }
  const std::string base = (entorno.Carpeta() / "CRASH").string();
  if (!EmpaquetaInformeFallo(base, true)) __builtin_trap();
  if (std::filesystem::exists(base + ".DMP") || std::filesystem::exists(base + ".TXT")) __builtin_trap();
  if (LeeZip(base + ".ZIP") != esperadas) __builtin_trap();
  std::remove((base + ".ZIP").c_str());
  entorno.Olvida();
  return 0;
}
