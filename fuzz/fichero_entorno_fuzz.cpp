// Feeds arbitrary bytes to the translator as an environment file (the
// program's captions and messages: a count, then row, source text,
// translation), then looks texts up in what it read. Whatever the bytes, the
// reader must refuse or read, never overrun.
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
  CFlujoTexto f;
  f.AbreBytes(bytes, "entorno_fuzz.txt");
  // A table with texts of its own is looked up without a chosen language.
  TablaTraducciones tabla(true);
  int linea = 1;
  tabla.LeeFicheroEntorno(f, linea);
  tabla.Busca("Aceptar", TRD_ENTORNO);
  tabla.BuscaEncontrado("Falta memoria", TRD_ENTORNO);
  const std::string trozo(bytes.substr(0, bytes.find_first_of(std::string_view("\0\n", 2))));
  tabla.Busca(trozo.c_str(), TRD_ENTORNO);
  entorno.Olvida();
  return 0;
}
