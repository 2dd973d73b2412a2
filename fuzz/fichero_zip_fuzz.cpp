// FICHERO's extraction of "temp_1.dat" from an archive of arbitrary bytes:
// extracted within its size cap or refused, never a partial output.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "libs/fichero/nucleo.h"

namespace {

// A private folder for the input and the output, removed at the end.
struct Carpeta {
  Carpeta() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "fichero-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
    path = plantilla;
  }
  ~Carpeta() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static const Carpeta carpeta;
  const std::string zip = carpeta.path + "/entrada.zip";
  const std::string salida = carpeta.path + "/temp_1.cfp";
  std::FILE* fp = std::fopen(zip.c_str(), "wb");
  if (fp == nullptr) std::abort();
  if (n > 0 && std::fwrite(datos, 1, n, fp) != n) std::abort();
  if (std::fclose(fp) != 0) std::abort();
  ::unlink(salida.c_str());
  const int res = fichero::ExtraeCfp(zip.c_str(), salida.c_str());
  if (res != 0 && ::access(salida.c_str(), F_OK) == 0) __builtin_trap();
  return 0;
}
