// Feeds arbitrary PUQ-kind oscillography records to the COMTRADE
// configuration and data generators. Octet 0 gives the analog (low three
// bits, up to 7: beyond the four allowed) and digital (high five bits, up to
// 31: beyond the sixteen allowed) channel counts; the rest is the record.
// Whatever its header says, each must write its file or refuse, never read
// past the record's end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  if (n < 1) return 0;
  const int analogicos = datos[0] & 0x07;
  const int digitales = datos[0] >> 3;
  std::string cfg;
  CfgComtradePUQ(datos + 1, n - 1, analogicos, digitales, 0.0014550417195582693, 'A', "fuzz.osc", &cfg);
  std::vector<uint8_t> dat;
  DatComtradePUQ(datos + 1, n - 1, analogicos, digitales, "fuzz.osc", &dat);
  entorno.Olvida();
  return 0;
}
