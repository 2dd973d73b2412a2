// Feeds arbitrary bytes to the translator as a data file (device texts, then
// the magnitude, event and unit tables by number), both as the program's
// table and as a profile's own, then looks texts and numbers up in what it
// read. Whatever the bytes, the reader must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Parser.h"
#include "core/traductor.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  for (bool propios : {false, true}) {
    CFlujoTexto f;
    f.AbreBytes(bytes, "datos_fuzz.txt");
    TablaTraducciones tabla(propios);
    int linea = 1;
    tabla.LeeFicheroDatos(f, linea);
    tabla.CompruebaCuentas();
    tabla.Busca("Disparo", TRD_DATOS);
    for (int32_t numero : {0, 1, 2049, 65535, 99999, 100000, -1}) {
      tabla.TextoPorIndice(numero, TRD_MAGNITUD);
      tabla.TextoPorIndice(numero, TRD_SUCESO);
      tabla.TextoPorIndice(numero, TRD_UNIDAD);
    }
  }
  entorno.Olvida();
  return 0;
}
