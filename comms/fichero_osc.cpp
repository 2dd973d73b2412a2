/*
 * Turns disturbance records into octets in memory and appends them to an open stdio stream. Each
 * Codifica function builds its record through the Pon helpers, and the matching writer passes the
 * result to Escribe, which does the only I/O. No state is kept between calls, so the file's layout
 * is the order in which the caller writes the records.
 */
#include "comms/fichero_osc.h"

#include <bit>
#include <cstring>

namespace {

void Pon16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void Pon32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Widening to double is exact, so 1.0f goes out as 3F F0 and six zero octets.
void PonReal(std::vector<uint8_t>& b, float v) {
  const uint64_t bits = std::bit_cast<uint64_t>(static_cast<double>(v));
  for (int i = 7; i >= 0; --i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void PonTexto(std::vector<uint8_t>& b, std::string_view texto) {
  Pon32(b, static_cast<uint32_t>(texto.size()));
  b.insert(b.end(), texto.begin(), texto.end());
}

bool Escribe(std::FILE* fp, const std::vector<uint8_t>& b) {
  if (fp == nullptr) return false;
  // An empty record counts as written, but only once the stream is known to exist.
  return b.empty() || std::fwrite(b.data(), 1, b.size(), fp) == b.size();
}

}  // namespace

std::vector<uint8_t> CodificaCabeceraOsc(const CABECERA_OSC& c) {
  std::vector<uint8_t> b;
  // The bound lets the text fill all four chars with no terminator.
  PonTexto(b, std::string_view(c.texto, strnlen(c.texto, sizeof c.texto)));
  PonReal(b, c.factor);
  Pon16(b, c.noc);
  Pon16(b, c.n_marcas);
  Pon16(b, c.noe);
  Pon16(b, c.intervalo);
  Pon16(b, c.frecuencia);
  Pon32(b, c.noc);
  return b;
}

std::vector<uint8_t> CodificaMarcasOsc(const MARCA_OSC* marcas, std::size_t n) {
  std::vector<uint8_t> b;
  b.reserve(n * 4);
  // Null tags give an empty record whatever n says, which EscribeMarcasOsc then reports as
  // success.
  for (std::size_t i = 0; marcas != nullptr && i < n; ++i) {
    Pon16(b, marcas[i].tap);
    b.push_back(marcas[i].inf);
    b.push_back(marcas[i].dpi);
  }
  return b;
}

std::vector<uint8_t> CodificaCabeceraCanalOsc(std::string_view nombre, std::string_view unidad, float rpv,
                                              float rsv, float rfa, uint32_t muestras) {
  std::vector<uint8_t> b;
  PonTexto(b, nombre);
  PonTexto(b, unidad);
  PonReal(b, rpv);
  PonReal(b, rsv);
  PonReal(b, rfa);
  Pon32(b, muestras);
  return b;
}

std::vector<uint8_t> CodificaMuestrasOsc(const int16_t* muestras, std::size_t n) {
  std::vector<uint8_t> b;
  b.reserve(n * 2);
  // The cast keeps the two's complement bits: -2 goes out as FF FE.
  for (std::size_t i = 0; muestras != nullptr && i < n; ++i) Pon16(b, static_cast<uint16_t>(muestras[i]));
  return b;
}

bool EscribeCabeceraOsc(std::FILE* fp, const CABECERA_OSC& cabecera) {
  return Escribe(fp, CodificaCabeceraOsc(cabecera));
}

bool EscribeMarcasOsc(std::FILE* fp, const MARCA_OSC* marcas, std::size_t n) {
  return Escribe(fp, CodificaMarcasOsc(marcas, n));
}

bool EscribeCabeceraCanalOsc(std::FILE* fp, std::string_view nombre, std::string_view unidad, float rpv, float rsv,
                             float rfa, uint32_t muestras) {
  return Escribe(fp, CodificaCabeceraCanalOsc(nombre, unidad, rpv, rsv, rfa, muestras));
}

bool EscribeMuestrasOsc(std::FILE* fp, const int16_t* muestras, std::size_t n) {
  return Escribe(fp, CodificaMuestrasOsc(muestras, n));
}
