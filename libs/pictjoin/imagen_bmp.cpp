/*
 * Turns uncompressed BMP bytes into an in-memory image and back, and pastes one image onto another
 * in pure black and white. LeeBmp checks the headers and stores the rows top first, whichever way
 * the input ran; EscribeBmp reverses them again on output. Combina takes each overlay pixel
 * through Bit and sets it through PonBit, which rest on Valor and PonValor for the packing of each
 * depth. These pixel accessors check no coordinates, so Combina tests the whole rectangle before
 * it touches a pixel.
 */
#include "libs/pictjoin/imagen_bmp.h"

#include <cstring>

namespace pictjoin {

namespace {

constexpr std::size_t kCabeceraFichero = 14;
constexpr uint32_t kCabeceraInfo = 40;

// Little-endian, with p + 3 inside b as the caller's duty. The step through uint8_t matters where
// char is signed: a byte of 0xFF would otherwise spread ones over the higher bytes.
uint32_t U32(std::string_view b, std::size_t p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[p])) | static_cast<uint32_t>(static_cast<uint8_t>(b[p + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[p + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[p + 3])) << 24;
}
uint16_t U16(std::string_view b, std::size_t p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8);
}
void PonU32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PonU16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

// The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and pure
// green 149, which Bit's threshold of 128 splits into dark and light.
int Luz(uint32_t color) {
  const int r = (color >> 16) & 0xFF;
  const int g = (color >> 8) & 0xFF;
  const int b = color & 0xFF;
  return (r * 299 + g * 587 + b * 114) / 1000;
}

}  // namespace

// Up to 8 bits the result is a palette index, above that the colour itself with blue lowest. The
// leftmost pixel sits in a byte's highest bits: at one bit, x = 10 is byte 1 shifted right by 5.
uint32_t Imagen::Valor(int32_t x, int32_t y) const {
  const uint8_t* fila = pixeles.data() + static_cast<std::size_t>(y) * BytesFila();
  switch (bits) {
    case 1:
      return (fila[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (fila[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
    case 8:
      return fila[x];
    case 24: {
      const uint8_t* p = fila + static_cast<std::size_t>(x) * 3;
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
    default: {
      const uint8_t* p = fila + static_cast<std::size_t>(x) * 4;
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
    }
  }
}

void Imagen::PonValor(int32_t x, int32_t y, uint32_t v) {
  uint8_t* fila = pixeles.data() + static_cast<std::size_t>(y) * BytesFila();
  switch (bits) {
    case 1: {
      // Neighbouring pixels share the byte, so only this pixel's bit may change.
      const uint8_t m = static_cast<uint8_t>(0x80 >> (x % 8));
      fila[x / 8] = static_cast<uint8_t>((v & 1) ? fila[x / 8] | m : fila[x / 8] & ~m);
      break;
    }
    case 4: {
      uint8_t& b = fila[x / 2];
      b = x % 2 == 0 ? static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4) : static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
      break;
    }
    case 8:
      fila[x] = static_cast<uint8_t>(v);
      break;
    case 24: {
      uint8_t* p = fila + static_cast<std::size_t>(x) * 3;
      for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
      break;
    }
    default: {
      uint8_t* p = fila + static_cast<std::size_t>(x) * 4;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
      break;
    }
  }
}

int Imagen::Bit(int32_t x, int32_t y) const {
  const uint32_t v = Valor(x, y);
  // A one-bit index its palette does not hold is taken as it is.
  if (bits == 1 && v >= paleta.size()) return static_cast<int>(v);
  // At 4 or 8 bits an index beyond the palette counts as black. A 32-bit pixel's fourth byte is
  // masked off, so it has no say in the brightness.
  const uint32_t color = bits <= 8 ? (v < paleta.size() ? paleta[v] : 0) : (v & 0xFFFFFF);
  return Luz(color) >= 128 ? 1 : 0;
}

void Imagen::PonBit(int32_t x, int32_t y, int bit) {
  // With no palette to search, the bit is stored raw, just as Bit reads it back.
  if (bits == 1 && paleta.empty()) {
    PonValor(x, y, static_cast<uint32_t>(bit));
    return;
  }
  const uint32_t color = bit ? 0xFFFFFF : 0;
  if (bits > 8) {
    // A 32-bit pixel keeps its fourth byte.
    PonValor(x, y, (Valor(x, y) & 0xFF000000u) | color);
    return;
  }
  // The nearest entry by squared distance wins, and the first one on a tie. For white against
  // 0x000000 and 0x808080 the distances are 195075 and 48387, so index 1 is stored.
  uint32_t mejor = 0;
  long distancia_mejor = -1;
  for (uint32_t i = 0; i < paleta.size(); ++i) {
    long d = 0;
    for (int k = 0; k < 3; ++k) {
      const long a = (paleta[i] >> (8 * k)) & 0xFF;
      const long b = (color >> (8 * k)) & 0xFF;
      d += (a - b) * (a - b);
    }
    if (distancia_mejor < 0 || d < distancia_mejor) {
      mejor = i;
      distancia_mejor = d;
    }
  }
  PonValor(x, y, mejor);
}

// Starts all black, since the zero fill selects palette entry 0.
Imagen ImagenMonocromo(int32_t ancho, int32_t alto) {
  Imagen im;
  im.ancho = ancho;
  im.alto = alto;
  im.bits = 1;
  im.paleta = {0x000000, 0xFFFFFF};
  im.pixeles.assign(im.BytesFila() * static_cast<std::size_t>(alto), 0);
  return im;
}

std::optional<Imagen> LeeBmp(std::string_view b) {
  if (b.size() < kCabeceraFichero + kCabeceraInfo || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const uint32_t desplazamiento = U32(b, 10);
  const uint32_t tam_info = U32(b, 14);
  // The size test above keeps this subtraction from wrapping.
  if (tam_info < kCabeceraInfo || tam_info > b.size() - kCabeceraFichero) return std::nullopt;
  Imagen im;
  im.ancho = static_cast<int32_t>(U32(b, 18));
  const int32_t alto = static_cast<int32_t>(U32(b, 22));
  im.bits = U16(b, 28);
  const uint32_t compresion = U32(b, 30);
  im.resolucion_x = static_cast<int32_t>(U32(b, 38));
  im.resolucion_y = static_cast<int32_t>(U32(b, 42));
  const uint32_t colores = U32(b, 46);
  if (compresion != 0) return std::nullopt;
  if (im.bits != 1 && im.bits != 4 && im.bits != 8 && im.bits != 24 && im.bits != 32) return std::nullopt;
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (im.ancho <= 0 || alto == 0 || alto == INT32_MIN) return std::nullopt;
  const bool de_arriba = alto < 0;
  im.alto = de_arriba ? -alto : alto;

  if (im.bits <= 8) {
    const uint32_t maximo = 1u << im.bits;
    // A colour count of zero stands for the full palette of that depth.
    const uint32_t n = colores == 0 ? maximo : colores;
    if (n > maximo) return std::nullopt;
    const std::size_t inicio = kCabeceraFichero + tam_info;
    if (inicio + std::size_t{n} * 4 > b.size() || inicio + std::size_t{n} * 4 > desplazamiento) return std::nullopt;
    for (uint32_t i = 0; i < n; ++i) im.paleta.push_back(U32(b, inicio + std::size_t{i} * 4) & 0xFFFFFF);
  }
  // Rows are padded to four bytes: 33 one-bit pixels take 8 bytes.
  const uint64_t fila = ((static_cast<uint64_t>(im.ancho) * static_cast<uint64_t>(im.bits) + 31) / 32) * 4;
  if (desplazamiento > b.size() || desplazamiento < kCabeceraFichero + tam_info) return std::nullopt;
  // Tested before the resize, so a forged size cannot ask for more memory than the input holds.
  // The product still fits in 64 bits at the largest width, height and depth.
  if (fila * static_cast<uint64_t>(im.alto) > b.size() - desplazamiento) return std::nullopt;
  im.pixeles.resize(static_cast<std::size_t>(fila * static_cast<uint64_t>(im.alto)));
  for (int32_t y = 0; y < im.alto; ++y) {
    // In a bottom-up picture of three rows, row 0 comes from stored row 2.
    const int32_t origen = de_arriba ? y : im.alto - 1 - y;
    std::memcpy(im.pixeles.data() + static_cast<std::size_t>(y) * fila,
                b.data() + desplazamiento + static_cast<std::size_t>(origen) * fila, static_cast<std::size_t>(fila));
  }
  return im;
}

// The order of the calls is the file's layout. The height goes out positive, which marks the rows
// as bottom-up and must agree with the descending loop at the end.
std::string EscribeBmp(const Imagen& im) {
  const std::size_t fila = im.BytesFila();
  const std::size_t datos = fila * static_cast<std::size_t>(im.alto);
  const std::size_t paleta = im.bits <= 8 ? im.paleta.size() : 0;
  const std::size_t desplazamiento = kCabeceraFichero + kCabeceraInfo + paleta * 4;
  std::string b;
  b.reserve(desplazamiento + datos);
  b += "BM";
  PonU32(b, static_cast<uint32_t>(desplazamiento + datos));
  PonU32(b, 0);
  PonU32(b, static_cast<uint32_t>(desplazamiento));
  PonU32(b, kCabeceraInfo);
  PonU32(b, static_cast<uint32_t>(im.ancho));
  PonU32(b, static_cast<uint32_t>(im.alto));
  PonU16(b, 1);
  PonU16(b, static_cast<uint16_t>(im.bits));
  PonU32(b, 0);
  PonU32(b, static_cast<uint32_t>(datos));
  PonU32(b, static_cast<uint32_t>(im.resolucion_x));
  PonU32(b, static_cast<uint32_t>(im.resolucion_y));
  PonU32(b, static_cast<uint32_t>(paleta));
  PonU32(b, 0);
  for (std::size_t i = 0; i < paleta; ++i) PonU32(b, im.paleta[i]);
  for (int32_t y = im.alto - 1; y >= 0; --y) {
    b.append(reinterpret_cast<const char*>(im.pixeles.data()) + static_cast<std::size_t>(y) * fila, fila);
  }
  return b;
}

// An overlay not wholly inside the base is refused, not clipped: on a base 128 wide, one 20 wide
// fits at x = 108 but not at 109. The 64-bit sums keep a large x or y from overflowing.
bool Combina(Imagen& base, const Imagen& encima, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || int64_t{x} + encima.ancho > base.ancho || int64_t{y} + encima.alto > base.alto) return false;
  for (int32_t r = 0; r < encima.alto; ++r) {
    for (int32_t c = 0; c < encima.ancho; ++c) base.PonBit(x + c, y + r, encima.Bit(c, r));
  }
  return true;
}

}  // namespace pictjoin
