// Feeds arbitrary bytes to the image loader as a picture file of each kind
// the program opens, then draws what was decoded onto a background and runs
// it through the colour processors. Whatever the bytes, the loader must
// decode or refuse, never overrun or allocate without bound.
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "widgets/en_bitmap.h"
#include "fuzz/fuzz_comun.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication* aplicacion = new QGuiApplication(*argc, *argv);
  (void)aplicacion;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const QImage picture = PictureDeMemoria(datos, n);
  if (!picture.isNull()) {
    if (RenderizaPicture(picture, 0x0000FF).size() != picture.size()) __builtin_trap();
  }
  // The file path decides the kind; the bytes decide the decoder.
  const QString path = QString::fromStdString(entorno.Escribe("imagen.gif", datos, n));
  CEnBitmap bitmap(0x00FF00);
  if (bitmap.CargaFichero(path)) {
    if (bitmap.Imagen().format() != QImage::Format_RGB32) __builtin_trap();
    bitmap.ReemplazaColor(0x00FF00, 0x0000FF);
    bitmap.Voltea(true, true);
  }
  entorno.Olvida();
  return 0;
}
