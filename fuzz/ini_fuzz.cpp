// Feeds arbitrary bytes to the INI reader as a file, then to the readers of
// its settings (the initial accounts, the language manager's code). Whatever
// the bytes, the reader must read, never overrun; what it writes reads back
// as the same text, and a value it sets reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gestor_idiomas.h"
#include "core/usuarios.h"
#include "fuzz/fuzz_comun.h"
#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.ini", datos, n);

  platform::IniFile ini;
  if (!ini.Load(path)) __builtin_trap();
  const std::string texto = ini.ToText();
  platform::IniFile otra;
  otra.Parse(texto);
  if (otra.ToText() != texto) __builtin_trap();
  for (const std::string& seccion : ini.Sections()) {
    for (const std::string& clave : ini.Keys(seccion)) {
      if (!ini.Get(seccion, clave)) __builtin_trap();
    }
  }
  otra.Set("FUZZ", "clave", "valor");
  otra.Parse(otra.ToText());
  if (otra.Get("fuzz", "CLAVE") != "valor") __builtin_trap();
  otra.Remove("FUZZ", "clave");

  LeeCuentasIniciales(path);
  LeeCodigoGestorIdiomas(path);
  entorno.Olvida();
  return 0;
}
