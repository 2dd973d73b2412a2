#pragma once
// The records of the ".osc" file in which a disturbance record collected the
// IEC 60870-5-103 way is kept until it is converted to COMTRADE: the header,
// the digital tags, and per channel a header and its samples. Every number
// goes most significant octet first; reals are widened to 64 bits.
//
// Each record is built whole and then written with one write call, so a
// failed write never leaves half a record behind a record that looks whole.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// The file header as the collection fills it.
struct CABECERA_OSC {
  char texto[4] = {'O', 'S', 'C', '\0'};
  float factor = 1.0f;
  uint16_t noc = 0;             // analog channels
  uint16_t n_marcas = 0xFFFF;   // tags announced by the first tag message; 0xFFFF until known
  uint16_t noe = 0;             // samples per channel
  uint16_t intervalo = 0;       // microseconds between samples
  uint16_t frecuencia = 50;
};

// One digital tag: the position of the message it came in, the signal and its
// double-point state. Four zero octets end the changes.
struct MARCA_OSC {
  uint16_t tap = 0;
  uint8_t inf = 0;
  uint8_t dpi = 0;
};

// Octets of the header: the text's length (32 bits) and the text without its
// terminator, the factor, NOC, the tag count, NOE, the interval, the
// frequency and NOC again (32 bits): 29 octets for "OSC".
std::vector<uint8_t> CodificaCabeceraOsc(const CABECERA_OSC& cabecera);
// Four octets a tag: TAP (16 bits), INF, DPI.
std::vector<uint8_t> CodificaMarcasOsc(const MARCA_OSC* marcas, std::size_t n);
// A channel header: the name and the unit each behind its 32-bit length, the
// three factors of the channel and the samples announced (32 bits).
std::vector<uint8_t> CodificaCabeceraCanalOsc(std::string_view nombre, std::string_view unidad, float rpv,
                                              float rsv, float rfa, uint32_t muestras);
// The samples as received, two octets each.
std::vector<uint8_t> CodificaMuestrasOsc(const int16_t* muestras, std::size_t n);

// The writers: each record in one write call; false when it was not written
// whole (or there is no file).
bool EscribeCabeceraOsc(std::FILE* fp, const CABECERA_OSC& cabecera);
bool EscribeMarcasOsc(std::FILE* fp, const MARCA_OSC* marcas, std::size_t n);
bool EscribeCabeceraCanalOsc(std::FILE* fp, std::string_view nombre, std::string_view unidad, float rpv, float rsv,
                             float rfa, uint32_t muestras);
bool EscribeMuestrasOsc(std::FILE* fp, const int16_t* muestras, std::size_t n);
