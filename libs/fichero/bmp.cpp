// One-bit pictures placed on the 128 x 240 display and packed eight pixels
// to a byte.
#include <algorithm>
#include <cstring>

#include "libs/fichero/nucleo.h"

namespace fichero {

namespace {

constexpr std::size_t kCabeceras = 54;

uint32_t U32(std::string_view b, std::size_t p) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[p])) | static_cast<uint32_t>(static_cast<uint8_t>(b[p + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[p + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[p + 3])) << 24;
}
uint16_t U16(std::string_view b, std::size_t p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8);
}

}  // namespace

Bmp CabeceraBmp(std::string_view bytes, int32_t& ancho, int32_t& alto, int& bits) {
  if (bytes.size() < kCabeceras) return Bmp::kCorto;
  ancho = static_cast<int32_t>(U32(bytes, 18));
  alto = static_cast<int32_t>(U32(bytes, 22));
  bits = U16(bytes, 28);
  // The total size the file header gives plays no part: a header that gives
  // 0, or a file with bytes after that size, still tells its depth.
  return bits == 1 ? Bmp::kBien : Bmp::kNoMonocromo;
}

Bmp LeeBmpMonocromo(std::string_view bytes, BmpMonocromo& bmp) {
  int bits = 0;
  const Bmp cab = CabeceraBmp(bytes, bmp.ancho, bmp.alto, bits);
  if (cab != Bmp::kBien) return cab;
  // Top-down rows (negative height) and empty pictures are not taken.
  if (bmp.ancho <= 0 || bmp.alto <= 0) return Bmp::kNoSoportado;
  const uint32_t total = U32(bytes, 2);
  const uint32_t desplazamiento = U32(bytes, 10);
  if (desplazamiento < kCabeceras || total < desplazamiento || total > bytes.size()) return Bmp::kCorto;
  const uint64_t tam_pixeles = total - desplazamiento;
  bmp.bytes_fila = ((static_cast<uint64_t>(bmp.ancho) - 1) / 32) * 4 + 4;
  if (static_cast<uint64_t>(bmp.alto) * bmp.bytes_fila > tam_pixeles) return Bmp::kCorto;
  bmp.pixeles = bytes.substr(desplazamiento, static_cast<std::size_t>(tam_pixeles));
  return Bmp::kBien;
}

Colocacion ColocaBmp(const BmpMonocromo& bmp, unsigned short disposicion, int x, int y, std::string_view base_leida,
                     std::string* lienzo_base) {
  // x and y lie on the display (the caller refuses others).
  static_assert(kLadoLienzo >= kAnchoPantalla);
  std::string lienzo(static_cast<std::size_t>(kLadoLienzo) * kLadoLienzo, '\0');
  auto celda = [&lienzo](int fila, int col) -> char& {
    return lienzo[static_cast<std::size_t>(fila) * kLadoLienzo + static_cast<std::size_t>(col)];
  };
  const int derecha = static_cast<int>(std::min<int64_t>(int64_t{x} + bmp.ancho, kAnchoPantalla));
  const int abajo = static_cast<int>(std::min<int64_t>(int64_t{y} + bmp.alto, kAltoPantalla));

  // Ink where the file's bit is 0; rows past the canvas are not drawn.
  const int filas = static_cast<int>(std::min<int64_t>(bmp.alto, abajo));
  const int columnas = static_cast<int>(std::min<int64_t>(bmp.ancho, kLadoLienzo - x));
  for (int r = 0; r < filas; ++r) {
    const std::string_view fila = bmp.pixeles.substr(static_cast<std::size_t>(r) * bmp.bytes_fila, bmp.bytes_fila);
    const int destino = abajo - 1 - r;
    for (int c = 0; c < columnas; ++c) {
      const bool bit = (static_cast<uint8_t>(fila[static_cast<std::size_t>(c / 8)]) >> (7 - c % 8)) & 1;
      celda(destino, x + c) = bit ? 0 : 1;
    }
  }

  Colocacion res;
  if (disposicion == 1) {
    const int arriba = y & ~7;
    const int borde = (abajo + 7) & ~7;
    if (!base_leida.empty()) {
      // The rows above and below the picture inside its bands keep what the
      // display shows; a short base file gives what it has.
      auto copia_filas = [&](int desde, int hasta) {
        for (int f = desde; f < hasta; ++f) {
          const std::size_t inicio = static_cast<std::size_t>(f) * kLadoLienzo;
          if (inicio >= base_leida.size()) break;
          const std::size_t n = std::min<std::size_t>(kLadoLienzo, base_leida.size() - inicio);
          std::memcpy(&lienzo[inicio], base_leida.data() + inicio, n);
        }
      };
      copia_filas(arriba, y);
      copia_filas(abajo, borde);
    }
    if (lienzo_base != nullptr) *lienzo_base = lienzo;
    for (int col = derecha - 1; col >= x; --col) {
      for (int f = arriba; f < borde; f += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>(b << 1 | (celda(f + k, col) & 1));
        res.bytes += static_cast<char>(b);
      }
    }
    res.salida[0] = arriba / 8;
    res.salida[1] = kAnchoPantalla - derecha;
    res.salida[2] = (borde - arriba) / 8;
    res.salida[3] = derecha - x;
  } else {
    const int izquierda = x & ~7;
    const int borde = (derecha + 7) & ~7;
    for (int f = y; f < abajo; ++f) {
      for (int col = izquierda; col < borde; col += 8) {
        uint8_t b = 0;
        for (int k = 0; k < 8; ++k) b = static_cast<uint8_t>(b << 1 | (celda(f, col + k) & 1));
        res.bytes += static_cast<char>(b);
      }
    }
    res.salida[0] = izquierda / 8;
    res.salida[1] = kAltoPantalla - abajo;
    res.salida[2] = (borde - izquierda) / 8;
    res.salida[3] = abajo - y;
  }
  return res;
}

}  // namespace fichero
