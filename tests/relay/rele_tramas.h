#pragma once
// The relay's own reading and writing of FT1.2 frames, written from the wire
// format and kept apart from the program's link code, so that a fault there
// is not mirrored here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rele {

using Bytes = std::vector<uint8_t>;

uint8_t Suma(const uint8_t* p, std::size_t n);
Bytes TramaFija(uint8_t control, uint8_t direccion);
Bytes TramaVariable(uint8_t control, uint8_t direccion, const Bytes& asdu);
// The 10-byte prefix of the prefixed framing in front of a frame; `marca` is
// the last field (0 for an answer, 0xFFFE when no answer came).
Bytes ConPrefijo(const Bytes& trama, uint16_t marca);

std::string AHex(const uint8_t* p, std::size_t n);
std::string AHex(const Bytes& b);
// "68 01 16" or "680116"; false on anything else.
bool DeHex(const std::string& texto, Bytes* salida);

struct Trama {
  enum Tipo { FIJA, VARIABLE, CARACTER_SIMPLE, MALA } tipo = MALA;
  Bytes mensaje;  // as received, prefix included
  uint8_t control = 0;
  uint8_t direccion = 0;
  Bytes asdu;
};

// Cuts a received byte stream into messages. On a prefixed line the prefix
// gives the length; on a bare line the frames are found by their start and
// end bytes and anything in between is dropped.
class Troceador {
 public:
  explicit Troceador(bool prefijado) : prefijado_(prefijado) {}
  void Anade(const uint8_t* p, std::size_t n);
  bool Siguiente(Trama* t);
  void Vacia() { pendiente_.clear(); }

 private:
  bool SiguientePrefijado(Trama* t);
  bool SiguienteDesnudo(Trama* t);
  bool prefijado_;
  Bytes pendiente_;
};

// Reads a bare frame at the start of the bytes: its length when whole, 0
// when more bytes are needed, -1 when the first byte starts no frame.
int LongitudTrama(const uint8_t* p, std::size_t n);
// Fills the fields of a whole frame; MALA when its checksum or end is wrong.
Trama Interpreta(const Bytes& mensaje, const uint8_t* trama, std::size_t n);

}  // namespace rele
