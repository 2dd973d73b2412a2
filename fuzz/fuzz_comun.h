#pragma once
// What the fuzz targets share: a recording UI host, so that the readers'
// message boxes never wait for anybody, and a private folder of their own
// (also the work folder) for the readers that only take a path, removed when
// the program ends. The current folder stays: libFuzzer and the replay driver
// take paths relative to it.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/comunes_ficheros.h"
#include "platform/ui_host.h"

namespace fuzz {

class Entorno {
 public:
  static Entorno& Obten() {
    static Entorno entorno;
    return entorno;
  }

  const std::filesystem::path& Carpeta() const { return carpeta_; }

  // The bytes as the file nombre of the private folder; its path.
  std::string Escribe(std::string_view nombre, const uint8_t* datos, std::size_t n) const {
    const std::string path = (carpeta_ / nombre).string();
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) std::abort();
    if (n > 0 && std::fwrite(datos, 1, n, fp) != n) std::abort();
    if (std::fclose(fp) != 0) std::abort();
    return path;
  }

  // The boxes of one input are forgotten before the next.
  void Olvida() { host_.Clear(); }

  ~Entorno() {
    platform::SetUiHost(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(carpeta_, ec);
  }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;

 private:
  Entorno() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "setara-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) std::abort();
    carpeta_ = plantilla;
    FijaDirectorioTrabajo(carpeta_.string());
    platform::SetUiHost(&host_);
  }

  std::filesystem::path carpeta_;
  platform::RecordingUiHost host_;
};

}  // namespace fuzz
