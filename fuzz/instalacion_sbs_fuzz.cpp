// Feeds arbitrary bytes to the readers of installation files: both version
// readers from memory, then the whole read from a file, which rewrites an
// old version in place. Whatever the bytes, the readers must refuse or read,
// never overrun; what was read is written and read again, and goes through
// the editor's normalisation and the chooser's preview as a user would see it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "comms/dialogos_sbs.h"
#include "comms/instalacion_sbs.h"
#include "core/Parser.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  for (auto lector : {LeeDatosSbsVersionC, LeeDatosSbsVersionB}) {
    CFlujoTexto f;
    f.AbreBytes(bytes, "fuzz.sbs");
    INSTALACION_SBS sbs;
    lector(f, &sbs, "fuzz.sbs");
  }
  const std::string path = entorno.Escribe("fuzz.sbs", datos, n);
  INSTALACION_SBS sbs;
  VistaPreviaSbs(std::string(bytes));
  if (LeeFicheroSbs(&sbs, path)) {
    INSTALACION_SBS normalizada = sbs;
    NormalizaInstalacion(&normalizada);
    if (EscribeFicheroSbs(&sbs, path)) {
      INSTALACION_SBS otra;
      LeeFicheroSbs(&otra, path);
    }
  }
  entorno.Olvida();
  return 0;
}
