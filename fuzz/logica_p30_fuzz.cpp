// Feeds arbitrary logic programs, as a device answers them, to the decoders
// of the four logic blocks, and arbitrary cells to their encoders. Octet 0:
// bits 0-1 the block (0 inputs, 1 outputs, 2 and 3 the LED blocks); with
// bit 2 clear the rest is a program, decoded into cells of exactly the
// block's size and, when accepted, encoded again; with bit 2 set the rest is
// the cell array itself (cut or zero-padded to the block's size), encoded.
// Whatever the bytes, nothing is read or written past the program or the
// cells, a refusal leaves a code, and every program an encoder writes is one
// its decoder accepts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/logica_p30.h"

namespace {

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

std::size_t TamBloque(int bloque) {
  return bloque == 0 ? kTamLogicaEntradas : bloque == 1 ? kTamLogicaSalidas : kTamLogicaLeds;
}

bool Decodifica(int bloque, std::vector<uint8_t>& celdas, const std::vector<uint8_t>& programa) {
  switch (bloque) {
    case 0: return DecodificaLogicaEntradas(celdas, programa);
    case 1: return DecodificaLogicaSalidas(celdas, programa);
    case 2: return DecodificaLogicaLeds(celdas, programa, kSalidaLeds1, kUltimaFinalLeds1);
    default: return DecodificaLogicaLeds(celdas, programa, kSalidaLeds2, kUltimaFinalLeds2);
  }
}

bool Codifica(int bloque, std::vector<uint8_t>& celdas, std::vector<uint8_t>* programa) {
  switch (bloque) {
    case 0: return CodificaLogicaEntradas(celdas, programa);
    case 1: return CodificaLogicaSalidas(celdas, programa);
    case 2: return CodificaLogicaLeds(celdas, programa, kSalidaLeds1);
    default: return CodificaLogicaLeds(celdas, programa, kSalidaLeds2);
  }
}

// Encodes the cells; a program written must fit and decode again.
void CodificaYRelee(int bloque, std::vector<uint8_t>& celdas) {
  LimpiaErrorP30();
  std::vector<uint8_t> programa;
  if (!Codifica(bloque, celdas, &programa)) {
    Comprueba(ObtenErrorP30()->hay_error == 1);
    return;
  }
  Comprueba(!programa.empty() && programa.size() <= kTamMaxProgramaLogica && programa.back() == 0);
  const std::vector<uint8_t> exacto(programa);
  std::vector<uint8_t> otra(TamBloque(bloque));
  Comprueba(Decodifica(bloque, otra, exacto));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  if (n < 1) return 0;
  const int bloque = datos[0] & 3;
  const bool celdas_dadas = (datos[0] & 4) != 0;
  std::vector<uint8_t> celdas(TamBloque(bloque));
  if (celdas_dadas) {
    std::copy_n(datos + 1, std::min(n - 1, celdas.size()), celdas.begin());
    CodificaYRelee(bloque, celdas);
  } else {
    LimpiaErrorP30();
    const std::vector<uint8_t> programa(datos + 1, datos + n);
    if (Decodifica(bloque, celdas, programa)) {
      CodificaYRelee(bloque, celdas);
    } else {
      Comprueba(ObtenErrorP30()->codigo == ERR__FORMATO_AJUSTE_LOGICO_INCORRECTO);
    }
  }
  entorno.Olvida();
  return 0;
}
