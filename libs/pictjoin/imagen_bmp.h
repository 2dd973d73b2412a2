#pragma once
// Pictures as BMP files hold them: uncompressed, 1, 4, 8, 24 or 32 bits a
// pixel, with their palette; read from bytes and written back in the same
// depth.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictjoin {

struct Imagen {
  int32_t ancho = 0;
  int32_t alto = 0;
  int bits = 1;
  int32_t resolucion_x = 3780;  // pixels a metre (96 a inch)
  int32_t resolucion_y = 3780;
  std::vector<uint32_t> paleta;  // 0x00RRGGBB
  std::vector<uint8_t> pixeles;  // rows top first, BytesFila() apart

  std::size_t BytesFila() const { return ((static_cast<std::size_t>(ancho) * bits + 31) / 32) * 4; }
  // The value of a pixel: its palette index, or its colour 0x00RRGGBB.
  uint32_t Valor(int32_t x, int32_t y) const;
  void PonValor(int32_t x, int32_t y, uint32_t v);
  // The one-bit value a pixel takes as a one-bit picture: 1 for a colour
  // nearer white than black, the colour of an indexed pixel (one-bit too)
  // being its palette's, whatever order the palette holds them in.
  int Bit(int32_t x, int32_t y) const;
  // Writes a one-bit value as black or white: the colour itself, or the
  // nearest palette entry of an indexed picture (one-bit too).
  void PonBit(int32_t x, int32_t y, int bit);
};

// A one-bit picture of the given size, all 0, palette black then white.
Imagen ImagenMonocromo(int32_t ancho, int32_t alto);

// The most bytes of a picture file the library takes, as FICHERO takes no
// larger: far more than any one-bit picture for the display, and the
// pictures it writes are no larger than those it read. A larger file is
// refused unread, at once, whatever its size on disk.
constexpr std::size_t kMaxBmp = std::size_t{16} << 20;

// The picture, or none for anything but an uncompressed BMP of those depths
// whose palette and rows lie inside the bytes.
std::optional<Imagen> LeeBmp(std::string_view bytes);
std::string EscribeBmp(const Imagen& imagen);

// Pastes encima into base at (x, y) by colour, each pixel black or white (its
// one-bit value); a rectangle that reaches outside the base leaves it
// unchanged (false).
bool Combina(Imagen& base, const Imagen& encima, int32_t x, int32_t y);

// The text in Arial (or the face the system gives for it, metric
// compatible), 11 pixels, black on white, as a one-bit picture 8 pixels a
// character wide and 14 high, every pixel not pure white black. None for an
// empty text or when no face can be had.
std::optional<Imagen> Rotula(std::string_view texto_utf8);

}  // namespace pictjoin
