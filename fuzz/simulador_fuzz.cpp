// Feeds arbitrary bytes to the simulator's reading of its sample
// oscillography record, as the ".cfg" and ".dat" files of the configured
// oscillography folder (split at the first NUL); the first byte's low bit
// removes the ".dat" first, which the simulator then writes anew. Whatever
// the bytes, the record comes back as the files hold them, header included.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/TarsyCfg.h"
#include "fuzz/fuzz_comun.h"
#include "sessions/simulador.h"

namespace {

const TarsyCfg& Configuracion() {
  static TarsyCfg* cfg = [] {
    // The configuration's folders live in the target's private folder.
    ::setenv("SETARA_HOME", fuzz::Entorno::Obten().Carpeta().c_str(), 1);
    auto* c = new TarsyCfg();
    FijaTarsyCfg(c);
    std::filesystem::create_directories(c->GetPathOsc());
    return c;
  }();
  return *cfg;
}

void EscribeEn(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string carpeta = Configuracion().GetPathOsc();
  std::string_view resto(reinterpret_cast<const char*>(datos), n);
  const std::string_view cfg = resto.substr(0, resto.find('\0'));
  resto.remove_prefix(cfg.size() < resto.size() ? cfg.size() + 1 : resto.size());
  EscribeEn(carpeta + kCfgOsciloSimulado, cfg);
  EscribeEn(carpeta + kDatOsciloSimulado, resto);
  const bool sin_dat = n > 0 && (datos[0] & 1) != 0;
  if (sin_dat) std::remove((carpeta + kDatOsciloSimulado).c_str());

  FICHEROS_OSCILO oscilo;
  if (GetDevicePideOsciloSimula(&oscilo) != 0) __builtin_trap();
  if (std::string_view(reinterpret_cast<const char*>(oscilo.hdr.data()), oscilo.hdr.size()) !=
      "Texto por defecto de HDR de oscilo") {
    __builtin_trap();
  }
  if (!sin_dat) {
    if (std::string_view(reinterpret_cast<const char*>(oscilo.cfg.data()), oscilo.cfg.size()) != cfg) __builtin_trap();
    if (std::string_view(reinterpret_cast<const char*>(oscilo.dat.data()), oscilo.dat.size()) != resto) __builtin_trap();
  }
  entorno.Olvida();
  return 0;
}
