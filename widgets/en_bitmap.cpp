/*
 * Loads pictures from files or built-in resources and transforms them with chains of pixel
 * processors. Loaded bytes pass length, truncation and size checks around the decoding, and the
 * result becomes an RGB32 image without transparency. For processing, CEnBitmap unpacks its image
 * into a plain array of rows without padding, lets each processor write from one buffer into
 * another, and packs the last result. A processor first tells its output size with TamanoDestino,
 * from which the buffers are sized, and then fills it in ProcesaPixeles. The held image is
 * replaced only at the end, so a failed step leaves it as it was.
 */
#include "widgets/en_bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "core/avisos.h"
#include "platform/read_regular.h"

namespace {

// An image file is read whole before it is decoded: larger files are not
// pictures of this program.
constexpr qint64 kMaxBytesFichero = 64LL * 1024 * 1024;
// Declared sizes beyond these are refused before any pixel is allocated. A
// fuzz build (which makes no program) takes smaller pictures, so that the
// decoders are fuzzed at speed.
constexpr int kMaxLado = 16384;
#ifdef SETARA_FUZZ_BUILD
constexpr qint64 kMaxPixeles = 256LL * 1024;
#else
// This is 16,777,216 pixels, such as 4096 x 4096. A picture with a side of 16384 may therefore
// measure at most 1024 on the other.
constexpr qint64 kMaxPixeles = 16LL * 1024 * 1024;
#endif

bool TamanoAceptable(QSize tam) {
  return tam.width() > 0 && tam.height() > 0 && tam.width() <= kMaxLado && tam.height() <= kMaxLado &&
         static_cast<qint64>(tam.width()) * tam.height() <= kMaxPixeles;
}

std::size_t NumPixeles(QSize tam) {
  // A negative side counts as 0; converted directly to size_t it would become a huge count.
  return static_cast<std::size_t>(std::max(tam.width(), 0)) * static_cast<std::size_t>(std::max(tam.height(), 0));
}

// In the work buffers a pixel holds blue in the low byte, then green, then red; the top byte
// carries no colour.
uint8_t Azul(uint32_t p) { return p & 0xFFu; }
uint8_t Verde(uint32_t p) { return (p >> 8) & 0xFFu; }
uint8_t Rojo(uint32_t p) { return (p >> 16) & 0xFFu; }
uint32_t Pixel(int r, int g, int b) {
  // Clamping matters to CImageSharpener, whose sums can leave the range 0 to 255 and would spill
  // into the next channel.
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// The pixel at a fractional source position, bilinear between the four
// around it; false when the position is outside the source.
bool Muestrea(const uint32_t* origen, QSize tam, double x, double y, bool ponderado, uint32_t* pixel) {
  const int w = tam.width();
  const int h = tam.height();
  // Pixel centres lie on whole numbers, so the picture reaches half a pixel beyond the first and
  // last centres. On false the output is untouched and callers keep the background.
  if (x < -0.5 || y < -0.5 || x > w - 0.5 || y > h - 0.5) return false;
  if (!ponderado) {
    // Rounding at the very border can give -1 or w, which the clamp brings back inside.
    const int xi = std::clamp(static_cast<int>(std::lround(x)), 0, w - 1);
    const int yi = std::clamp(static_cast<int>(std::lround(y)), 0, h - 1);
    *pixel = origen[static_cast<std::size_t>(yi) * w + xi];
    return true;
  }
  // The outer half pixel takes the colour of the edge, which also keeps x0 and y0 from being
  // negative.
  x = std::clamp(x, 0.0, static_cast<double>(w - 1));
  y = std::clamp(y, 0.0, static_cast<double>(h - 1));
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);
  // In the last column both neighbours are the same pixel, so nothing is read past the row.
  const int x1 = std::min(x0 + 1, w - 1);
  const int y1 = std::min(y0 + 1, h - 1);
  const double fx = x - x0;
  const double fy = y - y0;
  const uint32_t p00 = origen[static_cast<std::size_t>(y0) * w + x0];
  const uint32_t p10 = origen[static_cast<std::size_t>(y0) * w + x1];
  const uint32_t p01 = origen[static_cast<std::size_t>(y1) * w + x0];
  const uint32_t p11 = origen[static_cast<std::size_t>(y1) * w + x1];
  // Blends along x in both rows, then along y. With 100 and 200 above, 0 and 0 below, fx 0.25 and
  // fy 0.5, the rows give 125 and 0 and the result is 62.5, rounded to 63.
  auto mezcla = [&](uint8_t (*canal)(uint32_t)) {
    const double arriba = canal(p00) * (1 - fx) + canal(p10) * fx;
    const double abajo = canal(p01) * (1 - fx) + canal(p11) * fx;
    return static_cast<int>(std::lround(arriba * (1 - fy) + abajo * fy));
  };
  *pixel = Pixel(mezcla(Rojo), mezcla(Verde), mezcla(Azul));
  return true;
}

// Mean of the 3x3 neighbourhood inside the image, per channel.
void Media3x3(const uint32_t* origen, QSize tam, int x, int y, int* r, int* g, int* b) {
  int sr = 0, sg = 0, sb = 0, n = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int xx = x + dx;
      const int yy = y + dy;
      // Neighbours outside are left out of the mean instead of counting as black: a corner of a
      // larger image averages 4 pixels, an edge 6. The pixel itself counts, so n is not 0.
      if (xx < 0 || yy < 0 || xx >= tam.width() || yy >= tam.height()) continue;
      const uint32_t p = origen[static_cast<std::size_t>(yy) * tam.width() + xx];
      sr += Rojo(p);
      sg += Verde(p);
      sb += Azul(p);
      ++n;
    }
  }
  *r = sr / n;
  *g = sg / n;
  *b = sb / n;
}

uint32_t Le32(const unsigned char* p) {
  // Built byte by byte, lowest first, so it depends neither on the machine's byte order nor on
  // alignment.
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Qt decodes a Windows bitmap cut short as if its missing rows were there;
// a file shorter than its header says, or than its uncompressed rows need,
// is refused instead.
bool BmpCortado(const unsigned char* b, std::size_t n) {
  // False means that this check has no objection, which includes data of another format.
  if (n < 2 || b[0] != 'B' || b[1] != 'M') return false;
  // The fields read up to the bit count end at byte 29.
  if (n < 30) return true;
  if (Le32(b + 2) > n) return true;
  const uint32_t inicio_pixeles = Le32(b + 10);
  const uint32_t tam_cabecera = Le32(b + 14);
  // Shorter headers have another layout, and the compression field read below needs the data to
  // reach past byte 33. Such data is left for the decoder to judge.
  if (tam_cabecera < 40 || n < 14 + 40) return false;
  const int64_t ancho = static_cast<int32_t>(Le32(b + 18));
  // Read as signed because a negative height marks rows stored from the top down; the 64-bit type
  // lets llabs take the lowest 32-bit value.
  const int64_t alto = static_cast<int32_t>(Le32(b + 22));
  const int bits = b[28] | (b[29] << 8);
  const uint32_t compresion = Le32(b + 30);
  // Only uncompressed pixels, plain or with bit fields, have a row size that follows from the
  // width.
  if (compresion != 0 && compresion != 3) return false;
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
  // 32 bytes.
  const uint64_t paso = static_cast<uint64_t>(((std::llabs(ancho) * bits + 31) / 32) * 4);
  const uint64_t filas = static_cast<uint64_t>(std::llabs(alto));
  // Checked first, since the unsigned subtraction below would wrap round. With 1000 bytes left and
  // 30 rows, the quotient is 33: rows of 32 bytes fit and rows of 36 do not.
  if (inicio_pixeles > n) return true;
  // Rows times their size compared without the product, which a made-up
  // width and height overflow.
  return filas != 0 && paso > (n - inicio_pixeles) / filas;
}

// Qt's GIF and JPEG readers hand back an image whose missing pixels are
// made up when the data ends early. A GIF must run its blocks through to the
// trailer; a JPEG must have its end marker after its first scan (in scan
// data every 0xFF is followed by 0, so the pair cannot occur there).
bool GifCortado(const unsigned char* b, std::size_t n) {
  if (n < 6 || std::memcmp(b, "GIF", 3) != 0) return false;
  // The signature and the screen descriptor take 13 bytes together, and the blocks start after
  // them and the optional colour table.
  if (n < 13) return true;
  std::size_t pos = 13;
  // The top bit announces a global colour table, and the low three bits give its size: a value of
  // 7 means 2 << 7 = 256 colours of 3 bytes, 768 in all.
  if (b[10] & 0x80) pos += 3u * (2u << (b[10] & 7));
  // Each step moves forward by at least one byte, so n bounds the walk.
  auto salta_subbloques = [&]() {
    while (pos < n && b[pos] != 0) pos += 1u + b[pos];
    // The data ended before the empty sub-block that closes the chain.
    if (pos >= n) return false;
    ++pos;
    return true;
  };
  while (pos < n) {
    const unsigned char tipo = b[pos++];
    // The trailer was reached, so the file is whole; bytes after it are not looked at.
    if (tipo == 0x3B) return false;
    if (tipo == 0x21) {
      if (pos >= n) return true;
      ++pos;   // label
      if (!salta_subbloques()) return true;
    } else if (tipo == 0x2C) {
      // Nine bytes follow the image mark: position and size in eight, then the flags that announce
      // a local colour table.
      if (pos + 9 > n) return true;
      const unsigned char campos = b[pos + 8];
      pos += 9;
      if (campos & 0x80) pos += 3u * (2u << (campos & 7));
      if (pos >= n) return true;
      ++pos;   // LZW code size
      if (!salta_subbloques()) return true;
    } else {
      // An unknown block type gives no length to step over, so the file is refused like one cut
      // short.
      return true;
    }
  }
  return true;
}

bool JpegCortado(const unsigned char* b, std::size_t n) {
  if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return false;
  std::size_t i = 2;
  while (i + 1 < n && !(b[i] == 0xFF && b[i + 1] == 0xDA)) ++i;
  // The search starts at the first scan, so an end marker before it, as in an embedded thumbnail,
  // does not count. Without a scan the loop has nothing to visit and the data is refused.
  for (; i + 1 < n; ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xD9) return false;
  return true;
}

// Two empty sizes do not match, so the processors that ask this refuse an empty image.
bool MismoTamano(QSize a, QSize b) { return a == b && a.width() > 0 && a.height() > 0; }

}  // namespace

bool C32BitImageProcessor::ProcesaPixeles(const uint32_t* origen, QSize, uint32_t* destino, QSize tam_destino) {
  // Copies as many pixels as the destination has, so the source must hold at least that many.
  std::memcpy(destino, origen, NumPixeles(tam_destino) * sizeof(uint32_t));
  return true;
}

bool CImageFlipper::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  ASERCION_TEXTO(tam_origen == tam_destino, "sizeSrc == sizeDest");
  if (tam_origen != tam_destino) return false;
  const int w = tam_origen.width();
  const int h = tam_origen.height();
  for (int y = 0; y < h; ++y) {
    // Mirrored positions count from the far end: in a height of 4, row 0 goes to row 3. With both
    // flags set the picture turns by 180 degrees.
    const int yd = vertical_ ? h - 1 - y : y;
    for (int x = 0; x < w; ++x) {
      const int xd = horizontal_ ? w - 1 - x : x;
      destino[static_cast<std::size_t>(yd) * w + xd] = origen[static_cast<std::size_t>(y) * w + x];
    }
  }
  return true;
}

bool CColorReplacer::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  // The pixel (x, y) goes to (x, y): a destination of another size would be
  // written past its end, or the plain copy would read past the source's.
  if (tam_origen != tam_destino) return false;
  // Replacing a colour by itself is a plain copy.
  if (buscado_ == nuevo_) return C32BitImageProcessor::ProcesaPixeles(origen, tam_origen, destino, tam_destino);
  const uint32_t buscado = ColorAPixel(buscado_);
  const uint32_t nuevo = ColorAPixel(nuevo_);
  for (std::size_t i = 0; i < NumPixeles(tam_origen); ++i) {
    const uint32_t p = origen[i];
    // The top byte is masked off before comparing, as it may be set in background pixels filled
    // with 0xFF.
    destino[i] = (p & 0x00FFFFFFu) == buscado ? nuevo : p;
  }
  return true;
}

bool CImageGrayer::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (!MismoTamano(tam_origen, tam_destino)) return false;
  for (std::size_t i = 0; i < NumPixeles(tam_origen); ++i) {
    const uint32_t p = origen[i];
    // The weights add up to 100, and the 50 rounds to the nearest: pure red gives (7650 + 50) /
    // 100 = 77, and white stays 255.
    const int gris = (Rojo(p) * 30 + Verde(p) * 59 + Azul(p) * 11 + 50) / 100;
    destino[i] = Pixel(gris, gris, gris);
  }
  return true;
}

bool CImageNegator::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (!MismoTamano(tam_origen, tam_destino)) return false;
  // The mask clears the top byte, which the inversion would set.
  for (std::size_t i = 0; i < NumPixeles(tam_origen); ++i) destino[i] = ~origen[i] & 0x00FFFFFFu;
  return true;
}

bool CImageBlurrer::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (!MismoTamano(tam_origen, tam_destino)) return false;
  const int a = std::clamp(cantidad_, 0, 100);
  for (int y = 0; y < tam_origen.height(); ++y) {
    for (int x = 0; x < tam_origen.width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * tam_origen.width() + x;
      int r, g, b;
      Media3x3(origen, tam_origen, x, y, &r, &g, &b);
      const uint32_t p = origen[i];
      // Moves each channel the given percentage towards the mean: 200 with a mean of 100 and an
      // amount of 50 becomes 150. Neighbours are read from the untouched source, so pixels already
      // written do not influence later ones.
      destino[i] = Pixel(Rojo(p) + (r - Rojo(p)) * a / 100, Verde(p) + (g - Verde(p)) * a / 100,
                         Azul(p) + (b - Azul(p)) * a / 100);
    }
  }
  return true;
}

bool CImageSharpener::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino,
                                     QSize tam_destino) {
  if (!MismoTamano(tam_origen, tam_destino)) return false;
  const int a = std::clamp(cantidad_, 0, 100);
  for (int y = 0; y < tam_origen.height(); ++y) {
    for (int x = 0; x < tam_origen.width(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * tam_origen.width() + x;
      int r, g, b;
      Media3x3(origen, tam_origen, x, y, &r, &g, &b);
      const uint32_t p = origen[i];
      // The opposite of the blur: the distance from the mean is added. 250 with a mean of 200 and
      // an amount of 100 gives 300, which Pixel limits to 255.
      destino[i] = Pixel(Rojo(p) + (Rojo(p) - r) * a / 100, Verde(p) + (Verde(p) - g) * a / 100,
                         Azul(p) + (Azul(p) - b) * a / 100);
    }
  }
  return true;
}

QSize CImageResizer::TamanoDestino(QSize origen) const {
  // Written as a negation so that NaN is refused too. ProcesaImagenes takes an empty size as a
  // failure, which also covers a factor so small that a side rounds to 0.
  if (!(factor_ > 0) || !std::isfinite(factor_)) return QSize(0, 0);
  const double w = std::round(origen.width() * factor_);
  const double h = std::round(origen.height() * factor_);
  // Compared while still double, because converting a value beyond the range of int is undefined.
  if (w > kMaxLado || h > kMaxLado) return QSize(0, 0);
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

bool CImageResizer::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (tam_destino.isEmpty() || tam_origen.isEmpty()) return false;
  const double fx = static_cast<double>(tam_origen.width()) / tam_destino.width();
  const double fy = static_cast<double>(tam_origen.height()) / tam_destino.height();
  for (int y = 0; y < tam_destino.height(); ++y) {
    for (int x = 0; x < tam_destino.width(); ++x) {
      uint32_t p = 0;
      // The half pixels align centres, not corners: reducing 4 columns to 2, destination column 0
      // reads position 0.5, midway between source columns 0 and 1.
      if (Muestrea(origen, tam_origen, (x + 0.5) * fx - 0.5, (y + 0.5) * fy - 0.5, m_bWeightingEnabled, &p))
        destino[static_cast<std::size_t>(y) * tam_destino.width() + x] = p;
    }
  }
  return true;
}

QSize CImageRotator::TamanoDestino(QSize origen) const {
  const double rad = grados_ * std::numbers::pi / 180.0;
  const double c = std::fabs(std::cos(rad));
  const double s = std::fabs(std::sin(rad));
  // Rounded first so that quarter turns swap the sides exactly.
  const double w = std::round((origen.width() * c + origen.height() * s) * 1e6) / 1e6;
  const double h = std::round((origen.width() * s + origen.height() * c) * 1e6) / 1e6;
  if (!std::isfinite(w) || !std::isfinite(h) || w > kMaxLado || h > kMaxLado) return QSize(0, 0);
  // The canvas is the box around the turned picture, rounded up so that no corner is lost: 100 x
  // 50 at 45 degrees needs 106.07 on each side and gets 107.
  return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

bool CImageRotator::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (tam_destino.isEmpty() || tam_origen.isEmpty()) return false;
  const double rad = grados_ * std::numbers::pi / 180.0;
  const double c = std::cos(rad);
  const double s = std::sin(rad);
  // The centre lies between the first and last pixel centres, so a width of 4 gives 1.5. The
  // picture turns about it, and the middles of source and destination coincide.
  const double cxo = (tam_origen.width() - 1) / 2.0;
  const double cyo = (tam_origen.height() - 1) / 2.0;
  const double cxd = (tam_destino.width() - 1) / 2.0;
  const double cyd = (tam_destino.height() - 1) / 2.0;
  for (int y = 0; y < tam_destino.height(); ++y) {
    for (int x = 0; x < tam_destino.width(); ++x) {
      // Back from the destination to the source: the inverse turn.
      const double dx = x - cxd;
      const double dy = y - cyd;
      // At 90 degrees a point below the destination's centre reads one to the right of the
      // source's, so positive angles turn clockwise on the screen.
      const double xo = dx * c + dy * s + cxo;
      const double yo = -dx * s + dy * c + cyo;
      uint32_t p = 0;
      // Corners that the turned picture does not cover keep the background the caller filled in.
      if (Muestrea(origen, tam_origen, xo, yo, m_bWeightingEnabled, &p))
        destino[static_cast<std::size_t>(y) * tam_destino.width() + x] = p;
    }
  }
  return true;
}

QSize CImageShearer::TamanoDestino(QSize origen) const {
  // Widened before taking the absolute value, which would overflow for the lowest int.
  const qint64 w = origen.width() + std::abs(static_cast<qint64>(horizontal_));
  const qint64 h = origen.height() + std::abs(static_cast<qint64>(vertical_));
  if (w > kMaxLado || h > kMaxLado) return QSize(0, 0);
  return QSize(static_cast<int>(w), static_cast<int>(h));
}

bool CImageShearer::ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) {
  if (tam_destino.isEmpty() || tam_origen.isEmpty()) return false;
  const int w = tam_origen.width();
  const int h = tam_origen.height();
  // The shift grows evenly from none in the first row to the full amount in the last: 20 pixels
  // over 11 rows are 2 per row. A single row has nothing to spread it over.
  const double ph = h > 1 ? static_cast<double>(horizontal_) / (h - 1) : 0.0;
  const double pv = w > 1 ? static_cast<double>(vertical_) / (w - 1) : 0.0;
  // A negative shift would push pixels left of column 0, so the whole picture is moved right by
  // the same amount.
  const double base_x = horizontal_ < 0 ? -horizontal_ : 0;
  const double base_y = vertical_ < 0 ? -vertical_ : 0;
  // Source (xs, ys) goes to (xs + ph*ys, ys + pv*xs); a map that folds the
  // plane flat cannot be undone.
  const double det = 1.0 - ph * pv;
  if (std::fabs(det) < 1e-9) return false;
  for (int y = 0; y < tam_destino.height(); ++y) {
    for (int x = 0; x < tam_destino.width(); ++x) {
      const double dx = x - base_x;
      const double dy = y - base_y;
      uint32_t p = 0;
      // Solves the two equations for the source point. With ph 2 and pv 0, source (3, 4) went to
      // (11, 4), and (11 - 2 * 4) / 1 gives 3 again.
      if (Muestrea(origen, tam_origen, (dx - ph * dy) / det, (dy - pv * dx) / det, m_bWeightingEnabled, &p))
        destino[static_cast<std::size_t>(y) * tam_destino.width() + x] = p;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

int TipoImagen(const QString& nombre) {
  const QString mayus = nombre.toUpper();
  auto termina = [&](const char* ext) {
    const int pos = mayus.lastIndexOf(QLatin1String(ext));
    // The extension must end the name and have something before it, so a name that is just ".bmp"
    // gives 4.
    return pos > 0 && pos + static_cast<int>(std::strlen(ext)) == mayus.size();
  };
  if (termina(".BMP")) return 0;
  if (termina(".ICO")) return 1;
  if (termina(".JPG") || termina(".JPEG")) return 2;
  if (termina(".GIF")) return 3;
  return 4;
}

QImage PictureDeMemoria(const void* bytes, std::size_t n) {
  if (bytes == nullptr || n == 0 || n > static_cast<std::size_t>(kMaxBytesFichero)) return QImage();
  const auto* b = static_cast<const unsigned char*>(bytes);
  if (BmpCortado(b, n) || GifCortado(b, n) || JpegCortado(b, n)) return QImage();
  QByteArray copia(static_cast<const char*>(bytes), static_cast<qsizetype>(n));
  QBuffer buffer(&copia);
  if (!buffer.open(QIODevice::ReadOnly)) return QImage();
  // No format is named, so Qt recognises it from the bytes and not from the file's extension.
  QImageReader lector(&buffer);
  // An orientation stored in the picture is not applied; the pixels come as they are saved.
  lector.setAutoTransform(false);
  if (!lector.canRead()) return QImage();
  const QSize declarado = lector.size();
  // A reader that cannot tell the size beforehand gives an invalid one, and the check after
  // decoding then decides.
  if (declarado.isValid() && !TamanoAceptable(declarado)) return QImage();
  QImage imagen;
  if (!lector.read(&imagen) || !TamanoAceptable(imagen.size())) return QImage();
  return imagen;
}

QImage RenderizaPicture(const QImage& picture, uint32_t fondo) {
  ASERCION_TEXTO(!picture.isNull(), "pPicture");
  if (picture.isNull()) return QImage();
  QImage bitmap(picture.size(), QImage::Format_RGB32);
  if (bitmap.isNull()) return QImage();
  // The background has red in its low byte, the reverse of the work buffers, so 0x0000FF is red
  // here. It shows through wherever the picture is transparent.
  bitmap.fill(fondo == kSinColor ? QColor(Qt::black) : QColor(fondo & 0xFF, (fondo >> 8) & 0xFF, (fondo >> 16) & 0xFF));
  QPainter pintor(&bitmap);
  pintor.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
  pintor.end();
  return bitmap;
}

QImage CargaImagenFichero(const QString& path, uint32_t fondo) {
  const int tipo = TipoImagen(path);
  // An unknown extension is refused before the disk is touched.
  if (tipo == 4) return QImage();
  // Only a regular file, and no larger than a picture may be: a FIFO or a
  // device at its name is never waited on nor read without end.
  std::string bytes;
  if (!platform::ReadRegularFile(path.toStdString(), &bytes, nullptr, static_cast<std::size_t>(kMaxBytesFichero))) {
    return QImage();
  }
  const QImage picture = PictureDeMemoria(bytes.data(), bytes.size());
  if (picture.isNull()) return QImage();
  // A Windows bitmap is converted directly, so the background colour plays no part in it.
  if (tipo == 0) return picture.convertToFormat(QImage::Format_RGB32);
  return RenderizaPicture(picture, fondo);
}

bool LeeRecursoEnBuffer(const QString& recurso, void* buffer, std::size_t* tam) {
  if (tam == nullptr) return false;
  // Only a resource built into the program, never a file of the disk.
  if (!recurso.startsWith(QLatin1Char(':'))) return false;
  const QResource fuente(recurso);
  if (!fuente.isValid()) return false;
  const QByteArray datos = fuente.uncompressedData();
  const qint64 tam_recurso = datos.size();
  if (tam_recurso > kMaxBytesFichero) return false;
  // Works in two calls: without a buffer it only gives the size. With one, *tam brings the
  // capacity in and takes the bytes copied out; when the space is too small it stays unchanged.
  if (buffer == nullptr) {
    *tam = static_cast<std::size_t>(tam_recurso);
    return true;
  }
  if (*tam < static_cast<std::size_t>(tam_recurso)) return false;
  // Only the resource's bytes: the buffer may be larger than it.
  std::memcpy(buffer, datos.constData(), static_cast<std::size_t>(tam_recurso));
  *tam = static_cast<std::size_t>(tam_recurso);
  return true;
}

QImage CargaImagenRecurso(const QString& recurso, uint32_t fondo) {
  std::size_t tam = 0;
  if (!LeeRecursoEnBuffer(recurso, nullptr, &tam) || tam == 0) return QImage();
  std::vector<char> bytes(tam);
  if (!LeeRecursoEnBuffer(recurso, bytes.data(), &tam)) return QImage();
  const QImage picture = PictureDeMemoria(bytes.data(), tam);
  if (picture.isNull()) return QImage();
  return RenderizaPicture(picture, fondo);
}

std::unique_ptr<uint32_t[]> LeePixeles(const QImage& imagen) {
  if (imagen.isNull()) return nullptr;
  const QImage rgb = imagen.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width();
  const int h = rgb.height();
  auto pixeles = std::make_unique<uint32_t[]>(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* fila = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
    // Copied row by row because QImage may pad its rows. The top byte is cleared here, and
    // ImagenDePixeles sets it again on the way back.
    for (int x = 0; x < w; ++x) pixeles[static_cast<std::size_t>(y) * w + x] = fila[x] & 0x00FFFFFFu;
  }
  return pixeles;
}

namespace {

QImage ImagenDePixeles(const uint32_t* pixeles, QSize tam) {
  QImage imagen(tam, QImage::Format_RGB32);
  if (imagen.isNull()) return imagen;
  for (int y = 0; y < tam.height(); ++y) {
    auto* fila = reinterpret_cast<uint32_t*>(imagen.scanLine(y));
    // Qt wants the unused byte of this format set.
    for (int x = 0; x < tam.width(); ++x) fila[x] = pixeles[static_cast<std::size_t>(y) * tam.width() + x] | 0xFF000000u;
  }
  return imagen;
}

}  // namespace

bool RellenaPixeles(uint32_t* buffer, int ancho, int alto, uint32_t color) {
  if (buffer == nullptr) return false;
  const std::size_t n = NumPixeles(QSize(ancho, alto));
  if (color == 0) {
    std::memset(buffer, 0, n * sizeof(uint32_t));
  } else if (color == 0x00FFFFFFu || color == kSinColor) {
    // All bytes set give white. The top byte is set as well, which does no harm because the
    // channel readers ignore it.
    std::memset(buffer, 0xFF, n * sizeof(uint32_t));
  } else {
    std::fill(buffer, buffer + n, ColorAPixel(color));
  }
  return true;
}

// ---------------------------------------------------------------------------

// Loads with the reader given only into an empty bitmap; a failed read
// leaves it empty.
bool CEnBitmap::Carga(QImage (*lee)(const QString&, uint32_t), const QString& origen, uint32_t fondo) {
  ASERCION_TEXTO(!Tiene(), "m_hObject == NULL");
  // A bitmap already holding an image is not replaced by loading, unlike in CopiaBitmap.
  if (Tiene()) return false;
  // Without a colour in the call, the bitmap's own background is used.
  QImage imagen = lee(origen, fondo == kSinColor ? fondo_ : fondo);
  if (imagen.isNull()) return false;
  imagen_ = std::move(imagen);
  return true;
}

bool CEnBitmap::CargaRecurso(const QString& recurso, uint32_t fondo) {
  return Carga(&CargaImagenRecurso, recurso, fondo);
}

bool CEnBitmap::CargaFichero(const QString& path, uint32_t fondo) {
  return Carga(&CargaImagenFichero, path, fondo);
}

bool CEnBitmap::CopiaBitmap(const QImage& origen) {
  ASERCION_TEXTO(!origen.isNull(), "hBitmap");
  if (origen.isNull() || origen.height() == 0) return false;
  // Going through plain pixels drops any alpha and gives the copy storage of its own. The old
  // image is replaced only once the copy exists.
  const auto pixeles = LeePixeles(origen);
  if (!pixeles) return false;
  QImage copia = ImagenDePixeles(pixeles.get(), origen.size());
  if (copia.isNull()) return false;
  imagen_ = std::move(copia);
  return true;
}

bool CEnBitmap::CopiaBitmap(const CEnBitmap* origen) {
  if (origen == nullptr) return false;
  return CopiaBitmap(origen->Imagen());
}

bool CEnBitmap::ProcesaImagen(C32BitImageProcessor* procesador) {
  return ProcesaImagenes(ListaProcesadores{procesador});
}

bool CEnBitmap::ProcesaImagenes(const ListaProcesadores& procesadores) {
  ASERCION_TEXTO(Tiene(), "GetSafeHandle()");
  if (!Tiene()) return false;
  if (procesadores.empty()) return true;
  for (const auto* p : procesadores)
    if (p == nullptr) return false;

  // Work buffers as large as the largest size the chain meets.
  const QSize tam_inicial = imagen_.size();
  QSize tam = tam_inicial;
  int max_w = tam.width();
  int max_h = tam.height();
  // Follows the sizes through the chain before any pixel is touched. Width and height are
  // maximised apart: 100 x 50 doubled to 200 x 100 and then turned by 90 degrees to 100 x 200
  // reserves 200 x 200.
  for (const auto* p : procesadores) {
    tam = p->TamanoDestino(tam);
    if (tam.width() <= 0 || tam.height() <= 0) return false;
    max_w = std::max(max_w, tam.width());
    max_h = std::max(max_h, tam.height());
  }
  if (NumPixeles(QSize(max_w, max_h)) > static_cast<std::size_t>(kMaxPixeles)) return false;

  const auto leidos = LeePixeles(imagen_);
  if (!leidos) return false;
  std::vector<uint32_t> origen(leidos.get(), leidos.get() + NumPixeles(tam_inicial));
  std::vector<uint32_t> destino(NumPixeles(QSize(max_w, max_h)), 0);
  // The whole buffer starts as background, for the processors that leave pixels unwritten.
  RellenaPixeles(destino.data(), max_w, max_h, fondo_);

  QSize tam_origen = tam_inicial;
  QSize tam_destino = tam_inicial;
  for (std::size_t i = 0; i < procesadores.size(); ++i) {
    if (i > 0) {
      // The previous result is the next source.
      const std::size_t n = NumPixeles(tam_destino);
      // The source buffer starts at the first image's size and grows when a step has enlarged the
      // picture.
      if (n > origen.size()) origen.assign(n, 0);
      std::copy(destino.begin(), destino.begin() + static_cast<std::ptrdiff_t>(n), origen.begin());
      // The last step wrote just these first pixels, so refilling them makes the whole buffer
      // background again, even if the next result is larger.
      RellenaPixeles(destino.data(), tam_destino.width(), tam_destino.height(), fondo_);
      tam_origen = tam_destino;
    }
    // Must give the same size as in the pass above, since the buffers were reserved from it.
    tam_destino = procesadores[i]->TamanoDestino(tam_origen);
    if (!procesadores[i]->ProcesaPixeles(origen.data(), tam_origen, destino.data(), tam_destino)) return false;
  }

  QImage nueva = ImagenDePixeles(destino.data(), tam_destino);
  if (nueva.isNull()) return false;
  imagen_ = std::move(nueva);
  return true;
}

bool CEnBitmap::Voltea(bool horizontal, bool vertical) {
  // The processor lives on the stack for the one call. The methods below work alike, each
  // converting the image to pixels and back; a list given to ProcesaImagenes converts just once
  // for several steps.
  CImageFlipper p(horizontal, vertical);
  return ProcesaImagen(&p);
}
bool CEnBitmap::ReemplazaColor(uint32_t buscado, uint32_t nuevo) {
  CColorReplacer p(buscado, nuevo);
  return ProcesaImagen(&p);
}
bool CEnBitmap::Grises() {
  CImageGrayer p;
  return ProcesaImagen(&p);
}
bool CEnBitmap::Difumina(int cantidad) {
  // The amount is a percentage, limited to 0 to 100 by the processor; 0 leaves the colours as they
  // are.
  CImageBlurrer p(cantidad);
  return ProcesaImagen(&p);
}
bool CEnBitmap::Enfoca(int cantidad) {
  CImageSharpener p(cantidad);
  return ProcesaImagen(&p);
}
bool CEnBitmap::Negativo() {
  CImageNegator p;
  return ProcesaImagen(&p);
}
bool CEnBitmap::Redimensiona(double factor) {
  // A factor of 0.5 halves both sides; zero, a negative or NaN fails and keeps the image.
  CImageResizer p(factor);
  return ProcesaImagen(&p);
}
bool CEnBitmap::Rota(double grados, bool ponderado) {
  // The canvas grows to hold the corners, so repeated oblique turns keep enlarging the image,
  // while quarter turns only swap its sides.
  CImageRotator p(grados, ponderado);
  return ProcesaImagen(&p);
}
bool CEnBitmap::Inclina(int horizontal, int vertical, bool ponderado) {
  // The amounts are pixels and not angles: how far the last row moves sideways and the last column
  // moves down.
  CImageShearer p(horizontal, vertical, ponderado);
  return ProcesaImagen(&p);
}
