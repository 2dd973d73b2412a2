// Feeds arbitrary bytes, as the user's "meltrix.ini", to the configuration
// object's reading of its values ([DEBUG], [GENERAL], [DIRECTORIOS],
// [APLICACIONES]), then writes them back and reads them again. Whatever the
// bytes, the values read are usable (a known language, folders ending in
// '/', the viewer's texts within their size) and read back the same.
#include <stdio.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/TarsyCfg.h"
#include "fuzz/fuzz_comun.h"

namespace {

TarsyCfg& Configuracion() {
  static TarsyCfg* cfg = [] {
    // The configuration's folders live in the target's private folder.
    ::setenv("SETARA_HOME", fuzz::Entorno::Obten().Carpeta().c_str(), 1);
    auto* c = new TarsyCfg();
    FijaTarsyCfg(c);
    TarsyCfg::CreaDirectorios(c->GetPathFicheroIni());
    return c;
  }();
  return *cfg;
}

bool Carpeta(const char* path) { return *path != '\0' && path[std::strlen(path) - 1] == '/'; }

void Comprueba(const TarsyCfg& cfg) {
  if (cfg.GetIdioma() == 0) __builtin_trap();
  for (const char* path : {cfg.GetPathCfgs(), cfg.GetPathCrvs(), cfg.GetPathData(), cfg.GetPathOsc(), cfg.GetPathSets(),
                           cfg.GetPathSbs()}) {
    if (!Carpeta(path)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  TarsyCfg& cfg = Configuracion();
  // Written beside it and renamed over it, as a user's editor may: the
  // configuration sees a new file each time.
  const std::string nuevo = entorno.Escribe("meltrix.ini.nuevo", datos, n);
  if (std::rename(nuevo.c_str(), cfg.GetPathFicheroIni()) != 0) std::abort();
  cfg.LeeIni(nullptr);
  Comprueba(cfg);
  const int idioma = cfg.GetIdioma();
  const std::string cliente = cfg.GetCliente();
  const std::string visor = cfg.GetVisorOscilos();
  const std::string argumentos = cfg.GetArgumentosVisor();
  const std::string osc = cfg.GetPathOsc();
  const uint32_t avisos = cfg.GetWarningLevel();
  const uint32_t registro = cfg.GetLoggingLevel();
  if (cfg.EscribeIni()) {
    cfg.LeeIni(nullptr);
    Comprueba(cfg);
    if (cfg.GetIdioma() != idioma || cliente != cfg.GetCliente() || visor != cfg.GetVisorOscilos() ||
        argumentos != cfg.GetArgumentosVisor() || osc != cfg.GetPathOsc() || cfg.GetWarningLevel() != avisos ||
        cfg.GetLoggingLevel() != registro) {
      __builtin_trap();
    }
  }
  entorno.Olvida();
  return 0;
}
