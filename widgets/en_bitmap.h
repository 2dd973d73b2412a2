#pragma once
// A bitmap that loads several image formats (files or the program's
// resources) and transforms itself through a chain of processors that work
// on 32-bit pixels: blue in the lowest byte, then green, red and a fourth
// byte left 0; rows top to bottom with no gap between them. Colours are
// given as system colour values (red in the lowest byte).

#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// "No colour": for the loaders, do not fill the background; for the bitmap's
// operations, use the object's own background colour.
constexpr uint32_t kSinColor = 0xFFFFFFFFu;

// A system colour value (red lowest) in pixel order (blue lowest), fourth
// byte 0.
constexpr uint32_t ColorAPixel(uint32_t color) {
  return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

class C32BitImageProcessor {
 public:
  explicit C32BitImageProcessor(bool ponderado = false) : m_bWeightingEnabled(ponderado) {}
  virtual ~C32BitImageProcessor() = default;
  C32BitImageProcessor(const C32BitImageProcessor&) = delete;
  C32BitImageProcessor& operator=(const C32BitImageProcessor&) = delete;

  // The size the processor makes of a source of this size.
  virtual QSize TamanoDestino(QSize origen) const { return origen; }
  // Copies destination width * height pixels.
  virtual bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino);

 protected:
  bool m_bWeightingEnabled;
};

class CImageFlipper : public C32BitImageProcessor {
 public:
  CImageFlipper(bool horizontal, bool vertical) : horizontal_(horizontal), vertical_(vertical) {}
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  bool horizontal_;
  bool vertical_;
};

class CColorReplacer : public C32BitImageProcessor {
 public:
  CColorReplacer(uint32_t buscado, uint32_t nuevo) : buscado_(buscado), nuevo_(nuevo) {}
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  uint32_t buscado_;
  uint32_t nuevo_;
};

class CImageGrayer : public C32BitImageProcessor {
 public:
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;
};

class CImageNegator : public C32BitImageProcessor {
 public:
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;
};

// Amount 0 to 100: how far each pixel moves towards the mean of its 3x3
// neighbourhood.
class CImageBlurrer : public C32BitImageProcessor {
 public:
  explicit CImageBlurrer(int cantidad) : cantidad_(cantidad) {}
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  int cantidad_;
};

// Amount 0 to 100: how far each pixel moves away from the mean of its 3x3
// neighbourhood.
class CImageSharpener : public C32BitImageProcessor {
 public:
  explicit CImageSharpener(int cantidad) : cantidad_(cantidad) {}
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  int cantidad_;
};

// Scales both sides by the factor; with weighting the source is sampled
// bilinearly, else by the nearest pixel. A factor that leaves no pixel fails.
class CImageResizer : public C32BitImageProcessor {
 public:
  explicit CImageResizer(double factor, bool ponderado = true) : C32BitImageProcessor(ponderado), factor_(factor) {}
  QSize TamanoDestino(QSize origen) const override;
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  double factor_;
};

// Rotates clockwise by the degrees about the centre; the destination is the
// bounding box of the turned image, its corners left in the background.
class CImageRotator : public C32BitImageProcessor {
 public:
  CImageRotator(double grados, bool ponderado) : C32BitImageProcessor(ponderado), grados_(grados) {}
  QSize TamanoDestino(QSize origen) const override;
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  double grados_;
};

// Shifts the last row by `horizontal` pixels (rows between in proportion)
// and the last column by `vertical` pixels; the destination grows by both.
class CImageShearer : public C32BitImageProcessor {
 public:
  CImageShearer(int horizontal, int vertical, bool ponderado)
      : C32BitImageProcessor(ponderado), horizontal_(horizontal), vertical_(vertical) {}
  QSize TamanoDestino(QSize origen) const override;
  bool ProcesaPixeles(const uint32_t* origen, QSize tam_origen, uint32_t* destino, QSize tam_destino) override;

 private:
  int horizontal_;
  int vertical_;
};

using ListaProcesadores = std::vector<C32BitImageProcessor*>;

class CEnBitmap {
 public:
  explicit CEnBitmap(uint32_t fondo = 0) : fondo_(fondo) {}

  // True when an image was loaded; the object must hold none yet. A colour
  // of kSinColor means the object's background colour.
  bool CargaRecurso(const QString& recurso, uint32_t fondo = kSinColor);
  bool CargaFichero(const QString& path, uint32_t fondo = kSinColor);
  // Replaces the held image by a copy of the given one made through 32-bit
  // pixels; false (the held image stays) when the source has no rows.
  bool CopiaBitmap(const QImage& origen);
  bool CopiaBitmap(const CEnBitmap* origen);

  bool ProcesaImagen(C32BitImageProcessor* procesador);
  bool ProcesaImagenes(const ListaProcesadores& procesadores);

  bool Voltea(bool horizontal, bool vertical);
  bool ReemplazaColor(uint32_t buscado, uint32_t nuevo);
  bool Grises();
  bool Difumina(int cantidad);
  bool Enfoca(int cantidad);
  bool Negativo();
  bool Redimensiona(double factor);
  bool Rota(double grados, bool ponderado);
  bool Inclina(int horizontal, int vertical, bool ponderado);

  bool Tiene() const { return !imagen_.isNull(); }
  const QImage& Imagen() const { return imagen_; }
  void Borra() { imagen_ = QImage(); }
  uint32_t Fondo() const { return fondo_; }

 private:
  bool Carga(QImage (*lee)(const QString&, uint32_t), const QString& origen, uint32_t fondo);

  QImage imagen_;
  uint32_t fondo_;
};

// The image of a file, or a null image: ".BMP" as it is; ".ICO", ".JPG",
// ".JPEG" and ".GIF" drawn at their pixel size onto the background colour
// (left black when it is kSinColor); any other extension gives none.
QImage CargaImagenFichero(const QString& path, uint32_t fondo);
// The image of one of the program's resources (a Qt resource path), drawn
// like the pictures above; null when missing or unreadable.
QImage CargaImagenRecurso(const QString& recurso, uint32_t fondo);
// 0 ".BMP", 1 ".ICO", 2 ".JPG"/".JPEG", 3 ".GIF", 4 anything else; the
// extension is compared in upper case and must follow at least one character.
int TipoImagen(const QString& nombre);
// False when the resource is missing or the buffer is smaller than it. With
// no buffer, *tam gets the resource's size; else the resource's bytes are
// copied and *tam becomes their number.
bool LeeRecursoEnBuffer(const QString& recurso, void* buffer, std::size_t* tam);
// A picture (ICO, JPEG, GIF, BMP, PNG) decoded from a copy of the bytes, or
// a null image. Only the first frame of an animation is read, and an image
// whose declared size is out of bounds is refused before it is decoded.
QImage PictureDeMemoria(const void* bytes, std::size_t n);
// The picture drawn at its pixel size onto the background (kSinColor: not
// filled), in the held bitmaps' format.
QImage RenderizaPicture(const QImage& picture, uint32_t fondo);
// The image's 32-bit pixels (fourth byte 0), or none for a null image.
std::unique_ptr<uint32_t[]> LeePixeles(const QImage& imagen);
bool RellenaPixeles(uint32_t* buffer, int ancho, int alto, uint32_t color);
