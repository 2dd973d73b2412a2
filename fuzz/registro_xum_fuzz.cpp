// Feeds arbitrary XUM-kind oscillography records to both COMTRADE
// converters. Octet 0 chooses the model row (of the eleven), the converter
// and the rated-current code; the rest is the record. Whatever the flags,
// mask, format and counts say, the record must be converted or refused,
// never read past its end.
#include <cstddef>
#include <cstdint>

#include "comms/conversores_oscilos.h"
#include "core/info_ms.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static const MODELO_OSC kModelos[] = {{3, 'A', 0},  {3, 'C', 0},  {10, 'A', 0}, {10, 'C', 0},
                                        {10, 'E', 3}, {11, 'A', 0}, {11, 'C', 0}, {11, 'C', 3},
                                        {11, 'E', 3}, {12, 'A', 0}, {12, 'C', 0}};
  static const char kCodigos[] = {'1', '2', '3', '4', '5', 'X'};
  if (n < 1) return 0;
  const uint8_t eleccion = datos[0];
  INFO_MS* ms = BuscaInfoMs(&kModelos[eleccion % 11]);
  if (ms == nullptr) return 0;
  const bool neutro = ms->mod != 3 || (eleccion & 0x80) != 0;
  PAR_COMTRADE par;
  ConvierteRegistroXUM(datos + 1, n - 1, *ms, kCodigos[(eleccion >> 4) % 6], neutro, &par);
  entorno.Olvida();
  return 0;
}
