/*
 * Checks the reading of image files and resources, the 32-bit pixel processors, and the object
 * that holds one bitmap and runs those processors on it. A typical test builds a small QImage,
 * puts it in an object with Con, runs one operation and reads pixels back with En. The fixture
 * writes its files under dir() and searches the recorded message boxes for assertion texts.
 * Refusals count as much as results: after a failed load, copy or chain the tests expect the
 * earlier image to be still there.
 */
#include <QFile>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "widgets/en_bitmap.h"
#include "widgets/recursos.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// A 2x1 GIF whose left pixel is transparent (index 0) and right one blue.
const unsigned char kGifTransparente[] = {
    'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,  // screen, 2-colour table
    0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,                                      // black, blue
    0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00,                          // index 0 transparent
    0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00,              // the image
    0x02, 0x02, 0x44, 0x0A, 0x00,                                            // pixels 0, 1
    0x3B};

// Pixels are read back as QRgb, with blue lowest, so kRojo, 0x0000FF, is expected as 0xFF0000 and
// kAzul as 0x0000FF. Green is the same in both layouts.
constexpr uint32_t kRojo = 0x0000FF;   // system colour values: red lowest
constexpr uint32_t kVerde = 0x00FF00;
constexpr uint32_t kAzul = 0xFF0000;

class Bitmaps : public prueba::PruebaQt {
 protected:
  // The length is passed because the bytes may contain zeros. The stream is a temporary, so it is
  // flushed and closed at the end of its statement, before the caller gets the path and has the
  // file read.
  QString Escribe(const std::string& nombre, const void* bytes, std::size_t n) {
    const std::filesystem::path p = dir() / nombre;
    std::ofstream(p, std::ios::binary).write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
    return QString::fromStdString(p.string());
  }
  // The format is given by name, so Qt does not go by the extension. EXPECT_TRUE is used since
  // gtest's ASSERT macros need a function that returns void.
  QString Guarda(const std::string& nombre, const QImage& imagen, const char* formato) {
    const QString p = QString::fromStdString((dir() / nombre).string());
    EXPECT_TRUE(imagen.save(p, formato)) << nombre;
    return p;
  }
  static std::vector<char> Lee(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    return std::vector<char>(b.begin(), b.end());
  }
  bool Aserto(const char* texto) const {
    for (const auto& t : TextosCajas())
      if (t.find(texto) != std::string::npos) return true;
    return false;
  }
};

// A 3x2 image whose pixels all differ: row 0 red, green, blue; row 1 three
// greys.
QImage Muestra() {
  QImage m(3, 2, QImage::Format_RGB32);
  m.setPixel(0, 0, qRgb(255, 0, 0));
  m.setPixel(1, 0, qRgb(0, 255, 0));
  m.setPixel(2, 0, qRgb(0, 0, 255));
  // Read back in hexadecimal these greys are 0x0A0A0A, 0x141414 and 0x1E1E1E. As the six pixels
  // all differ, one corner tells which way an image was turned or mirrored.
  m.setPixel(0, 1, qRgb(10, 10, 10));
  m.setPixel(1, 1, qRgb(20, 20, 20));
  m.setPixel(2, 1, qRgb(30, 30, 30));
  return m;
}

CEnBitmap Con(const QImage& imagen) {
  CEnBitmap b;
  EXPECT_TRUE(b.CopiaBitmap(imagen));
  return b;
}

QRgb En(const CEnBitmap& b, int x, int y) { return b.Imagen().pixel(x, y) & 0x00FFFFFFu; }

TEST_F(Bitmaps, ImageKindComesFromTheUpperCaseExtensionAfterTheFirstCharacter) {
  // Kind 4 is the answer when no known extension is found: the name has no dot, has its dot as the
  // first character (".BMP"), or has a known extension followed by another ("x.bmp.txt").
  const struct {
    const char* nombre;
    int tipo;
  } casos[] = {{"a.bmp", 0}, {"A.ICO", 1},      {"foto.jpg", 2}, {"foto.jpeg", 2}, {"x.Gif", 3},
               {"x.png", 4}, {".BMP", 4},       {"bmp", 4},      {"x.bmp.txt", 4}, {"", 4}};
  for (const auto& c : casos) EXPECT_EQ(TipoImagen(QString::fromLatin1(c.nombre)), c.tipo) << c.nombre;
}

TEST_F(Bitmaps, PicturesAreDrawnAtTheirPixelSizeOntoTheBackground) {
  // The sides differ so that a swapped width and height would be noticed, and the red background
  // would show wherever the green picture was not drawn.
  QImage verde(5, 3, QImage::Format_RGB32);
  verde.fill(qRgb(0, 255, 0));
  // A lower-case jpeg extension counts as ".JPEG".
  const QImage jpeg = CargaImagenFichero(Guarda("v.jpeg", verde, "JPG"), kRojo);
  ASSERT_FALSE(jpeg.isNull());
  EXPECT_EQ(jpeg.size(), QSize(5, 3));
  // JPEG is lossy, so the green is checked with a margin; the BMP below must give it exactly.
  EXPECT_GT(qGreen(jpeg.pixel(2, 1)), 200);
  EXPECT_EQ(CargaImagenFichero(Guarda("v.ico", verde, "ICO"), kRojo).size(), QSize(5, 3));
  EXPECT_EQ(CargaImagenFichero(Guarda("v.bmp", verde, "BMP"), kRojo).pixel(4, 2) & 0xFFFFFFu, 0x00FF00u);
  // Qt reads PNG, but it is not one of the kinds a file may be.
  EXPECT_TRUE(CargaImagenFichero(Guarda("v.png", verde, "PNG"), kRojo).isNull());
  EXPECT_TRUE(CargaImagenFichero(QString::fromStdString((dir() / "falta.gif").string()), kRojo).isNull());
}

TEST_F(Bitmaps, TransparentGifPixelsShowTheBackgroundUnlessThereIsNone) {
  const QString gif = Escribe("t.gif", kGifTransparente, sizeof kGifTransparente);
  const QImage en_rojo = CargaImagenFichero(gif, kRojo);
  ASSERT_EQ(en_rojo.size(), QSize(2, 1));
  EXPECT_EQ(en_rojo.pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);   // red shows through
  EXPECT_EQ(en_rojo.pixel(1, 0) & 0xFFFFFFu, 0x0000FFu);   // blue stays
  // With kSinColor the transparent pixel reads as 0, which is also the colour of its own table
  // entry, black.
  EXPECT_EQ(CargaImagenFichero(gif, kSinColor).pixel(0, 0) & 0xFFFFFFu, 0u);

  // The object's colour stands in for "none" in its own loads.
  CEnBitmap verde(kVerde);
  ASSERT_TRUE(verde.CargaFichero(gif));
  EXPECT_EQ(En(verde, 0, 0), 0x00FF00u);
  // A colour given to the load wins over the object's own: kAzul reads back as 0x0000FF, where
  // kVerde would give 0x00FF00.
  CEnBitmap dado(kVerde);
  ASSERT_TRUE(dado.CargaFichero(gif, kAzul));
  EXPECT_EQ(En(dado, 0, 0), 0x0000FFu);
}

TEST_F(Bitmaps, TruncatedOrCorruptFilesGiveNoneAndLeaveTheHeldBitmap) {
  QImage grande(40, 30, QImage::Format_RGB32);
  grande.fill(qRgb(1, 2, 3));
  std::vector<std::pair<std::string, std::vector<char>>> malos;
  for (const char* fmt : {"BMP", "JPG", "ICO"}) {
    std::vector<char> b = Lee(Guarda(std::string("entero.") + fmt, grande, fmt));
    // The first half keeps the file's signature, so the format can be recognised and it is the
    // missing rest that has to be noticed.
    b.resize(b.size() / 2);
    malos.emplace_back(std::string("corto.") + fmt, b);
  }
  // The array has 43 bytes and its image block starts at byte 27. The first 30 bytes therefore end
  // just inside that block, while leaving off the last 3 ends inside the pixel data, after one of
  // its two bytes.
  malos.emplace_back("corto.gif", std::vector<char>(kGifTransparente, kGifTransparente + 30));
  malos.emplace_back("sin_fin.gif", std::vector<char>(kGifTransparente, kGifTransparente + sizeof kGifTransparente - 3));
  // A JPEG cut inside its pixel data.
  QImage ruido(64, 64, QImage::Format_RGB32);
  // x and y reach 63, so x * 4 stays within 252, while x * y reaches 3969 and is masked to a byte.
  // Varied pixels make the compressed data long, so that a cut at nine tenths falls inside it.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ruido.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) & 0xFF));
  std::vector<char> jpeg = Lee(Guarda("ruido.jpg", ruido, "JPG"));
  jpeg.resize(jpeg.size() * 9 / 10);
  malos.emplace_back("mitad.jpg", jpeg);
  malos.emplace_back("basura.jpg", std::vector<char>(200, 'x'));
  malos.emplace_back("vacio.gif", std::vector<char>());
  // A GIF that claims 65535 x 65535 pixels.
  std::vector<char> enorme(kGifTransparente, kGifTransparente + sizeof kGifTransparente);
  enorme[6] = enorme[7] = enorme[8] = enorme[9] = static_cast<char>(0xFF);
  enorme[33] = enorme[34] = enorme[35] = enorme[36] = static_cast<char>(0xFF);
  malos.emplace_back("enorme.gif", enorme);

  for (const auto& [nombre, bytes] : malos) {
    SCOPED_TRACE(nombre);
    const QString p = Escribe(nombre, bytes.data(), bytes.size());
    EXPECT_TRUE(CargaImagenFichero(p, kRojo).isNull());
    CEnBitmap vacio;
    EXPECT_FALSE(vacio.CargaFichero(p, kRojo));
    EXPECT_FALSE(vacio.Tiene());
  }
  // This GIF is whole, so its bytes are not the reason for the refusal: the object already holds
  // an image. The assertion is recorded and that image stays.
  CEnBitmap lleno = Con(Muestra());
  const QImage antes = lleno.Imagen();
  EXPECT_FALSE(lleno.CargaFichero(Escribe("otra.gif", kGifTransparente, sizeof kGifTransparente)));
  EXPECT_TRUE(Aserto("m_hObject == NULL"));
  EXPECT_EQ(lleno.Imagen(), antes);
}

TEST_F(Bitmaps, FillingWritesThePixelLayout) {
  uint32_t px[6];
  // Copying with memcpy shows the order in memory, which on a little-endian machine is blue,
  // green, red and then the fourth byte.
  auto bytes = [&](int i) {
    unsigned char b[4];
    std::memcpy(b, &px[i], 4);
    return std::vector<int>{b[0], b[1], b[2], b[3]};
  };
  ASSERT_TRUE(RellenaPixeles(px, 3, 2, kRojo));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes(i), (std::vector<int>{0, 0, 255, 0})) << i;
  // As a system colour 0x123456 is red 0x56, green 0x34 and blue 0x12, so memory holds 12 34 56
  // and then 0.
  ASSERT_TRUE(RellenaPixeles(px, 3, 2, 0x123456));
  EXPECT_EQ(bytes(5), (std::vector<int>{0x12, 0x34, 0x56, 0}));
  ASSERT_TRUE(RellenaPixeles(px, 3, 2, 0));
  EXPECT_EQ(bytes(5), (std::vector<int>{0, 0, 0, 0}));
  // Both white and kSinColor give 255 in all four bytes, unlike the colours above, which leave the
  // fourth byte 0.
  for (uint32_t blanco : {0xFFFFFFu, kSinColor}) {
    ASSERT_TRUE(RellenaPixeles(px, 3, 2, blanco));
    EXPECT_EQ(bytes(5), (std::vector<int>{255, 255, 255, 255}));
  }
  EXPECT_FALSE(RellenaPixeles(nullptr, 3, 2, kRojo));
  // Reading gives the same layout with the fourth byte 0.
  const auto leidos = LeePixeles(Muestra());
  ASSERT_TRUE(leidos);
  EXPECT_EQ(leidos[0], 0x00FF0000u);
  EXPECT_EQ(leidos[2], 0x000000FFu);
  EXPECT_FALSE(LeePixeles(QImage()));
}

TEST_F(Bitmaps, FlipsMirrorWithoutResizing) {
  const QImage m = Muestra();
  CEnBitmap h = Con(m);
  ASSERT_TRUE(h.Voltea(true, false));
  EXPECT_EQ(h.Imagen().size(), m.size());
  EXPECT_EQ(h.Imagen(), m.mirrored(true, false));
  CEnBitmap v = Con(m);
  ASSERT_TRUE(v.Voltea(false, true));
  EXPECT_EQ(v.Imagen(), m.mirrored(false, true));
  CEnBitmap nada = Con(m);
  ASSERT_TRUE(nada.Voltea(false, false));
  EXPECT_EQ(nada.Imagen(), m);
  // Mirroring both ways equals a half turn. The corner (0, 0) receives the old pixel (2, 1), grey
  // 30, which is 0x1E1E1E.
  CEnBitmap ambos = Con(m);
  CEnBitmap girado = Con(m);
  ASSERT_TRUE(ambos.Voltea(true, true));
  ASSERT_TRUE(girado.Rota(180, false));
  EXPECT_EQ(ambos.Imagen(), girado.Imagen());
  EXPECT_EQ(En(ambos, 0, 0), 0x1E1E1Eu);
}

TEST_F(Bitmaps, ColourReplacementTouchesOnlyThatColourAndClearsItsFourthByte) {
  // The differing top bytes show which pixels were rewritten. The first and third are blue,
  // 0x0000FF, and come out green with a top byte of 0; the other two keep BB and DD.
  const uint32_t origen[4] = {0xAA0000FFu, 0xBB00FF00u, 0xCC0000FFu, 0xDDFF0000u};
  uint32_t destino[4] = {};
  CColorReplacer azul_a_verde(kAzul, kVerde);
  ASSERT_TRUE(azul_a_verde.ProcesaPixeles(origen, QSize(2, 2), destino, QSize(2, 2)));
  EXPECT_EQ(destino[0], 0x0000FF00u);
  EXPECT_EQ(destino[1], 0xBB00FF00u);
  EXPECT_EQ(destino[2], 0x0000FF00u);
  EXPECT_EQ(destino[3], 0xDDFF0000u);
  // Equal colours, or a colour that does not occur: a plain copy.
  for (auto [buscado, nuevo] : {std::pair{kAzul, kAzul}, std::pair{0x123456u, kVerde}}) {
    CColorReplacer r(buscado, nuevo);
    uint32_t copia[4] = {};
    ASSERT_TRUE(r.ProcesaPixeles(origen, QSize(2, 2), copia, QSize(2, 2)));
    // The comparison covers the fourth bytes, so replacing blue by blue must also leave AA and CC,
    // which a real replacement would clear.
    EXPECT_EQ(std::memcmp(copia, origen, sizeof origen), 0);
  }
  CEnBitmap b = Con(Muestra());
  ASSERT_TRUE(b.ReemplazaColor(kRojo, kAzul));
  EXPECT_EQ(En(b, 0, 0), 0x0000FFu);
  EXPECT_EQ(En(b, 1, 0), 0x00FF00u);
  CEnBitmap igual = Con(Muestra());
  ASSERT_TRUE(igual.ReemplazaColor(kRojo, kRojo));
  EXPECT_EQ(igual.Imagen(), Muestra());
}

TEST_F(Bitmaps, FlipperRefusesSizesThatDiffer) {
  const uint32_t origen[2] = {1, 2};
  uint32_t destino[4] = {};
  CImageFlipper f(true, false);
  EXPECT_FALSE(f.ProcesaPixeles(origen, QSize(2, 1), destino, QSize(2, 2)));
  EXPECT_TRUE(Aserto("sizeSrc == sizeDest"));
}

// Both processors put pixel (x, y) at (x, y) or its mirror: a destination of
// another size, even one of as many pixels, is refused before any write. The
// buffers are exactly their sizes, so a write or read past one is caught too.
TEST_F(Bitmaps, ReplacerAndFlipperRefuseUnequalSizesAndTouchNothing) {
  const std::pair<QSize, QSize> tamanos[] = {
      {QSize(2, 1), QSize(2, 2)}, {QSize(2, 2), QSize(2, 1)}, {QSize(3, 2), QSize(2, 3)}, {QSize(1, 1), QSize(0, 0)}};
  // The list is filled inside a lambda because an initializer list copies its elements and a
  // unique_ptr cannot be copied.
  const auto procesadores = [] {
    std::vector<std::pair<const char*, std::unique_ptr<C32BitImageProcessor>>> v;
    v.emplace_back("replace", std::make_unique<CColorReplacer>(kAzul, kVerde));
    v.emplace_back("replace by itself", std::make_unique<CColorReplacer>(kAzul, kAzul));
    v.emplace_back("flip both", std::make_unique<CImageFlipper>(true, true));
    v.emplace_back("flip neither", std::make_unique<CImageFlipper>(false, false));
    return v;
  }();
  for (const auto& [nombre, p] : procesadores) {
    for (const auto& [tam_origen, tam_destino] : tamanos) {
      // The source is all blue, the colour the first replacer looks for, so it would have
      // something to write if it ran. The 0xDEADBEEF filling of the destination makes such a write
      // visible.
      const std::vector<uint32_t> origen(static_cast<std::size_t>(tam_origen.width() * tam_origen.height()), 0x000000FFu);
      std::vector<uint32_t> destino(static_cast<std::size_t>(tam_destino.width() * tam_destino.height()), 0xDEADBEEFu);
      const auto antes = destino;
      EXPECT_FALSE(p->ProcesaPixeles(origen.data(), tam_origen, destino.data(), tam_destino)) << nombre;
      EXPECT_EQ(destino, antes) << nombre << " " << tam_origen.width() << "x" << tam_origen.height();
    }
  }
}

TEST_F(Bitmaps, OtherProcessorsDoWhatTheirNamesSay) {
  CEnBitmap gris = Con(Muestra());
  ASSERT_TRUE(gris.Grises());
  for (int x = 0; x < 3; ++x) {
    const QRgb p = gris.Imagen().pixel(x, 0);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x;
  }
  CEnBitmap neg = Con(Muestra());
  ASSERT_TRUE(neg.Negativo());
  EXPECT_EQ(En(neg, 0, 0), 0x00FFFFu);   // red becomes cyan
  // A second negative undoes the first: 10 becomes 245 and then 10 again.
  ASSERT_TRUE(neg.Negativo());
  EXPECT_EQ(neg.Imagen(), Muestra());

  // One white dot on black: blurring spreads it, sharpening a flat image
  // changes nothing, amount 0 leaves the image.
  QImage punto(3, 3, QImage::Format_RGB32);
  punto.fill(Qt::black);
  punto.setPixel(1, 1, qRgb(255, 255, 255));
  CEnBitmap borroso = Con(punto);
  ASSERT_TRUE(borroso.Difumina(100));
  EXPECT_GT(qRed(borroso.Imagen().pixel(0, 0)), 0);
  EXPECT_LT(qRed(borroso.Imagen().pixel(1, 1)), 255);
  CEnBitmap cero = Con(punto);
  ASSERT_TRUE(cero.Difumina(0));
  ASSERT_TRUE(cero.Enfoca(0));
  EXPECT_EQ(cero.Imagen(), punto);
  QImage plano(4, 4, QImage::Format_RGB32);
  plano.fill(qRgb(100, 100, 100));
  CEnBitmap nitido = Con(plano);
  ASSERT_TRUE(nitido.Enfoca(100));
  EXPECT_EQ(nitido.Imagen(), plano);
  QImage borde = plano;
  borde.setPixel(1, 1, qRgb(160, 160, 160));
  CEnBitmap realce = Con(borde);
  ASSERT_TRUE(realce.Enfoca(100));
  EXPECT_GT(qRed(realce.Imagen().pixel(1, 1)), 160);

  CEnBitmap doble = Con(Muestra());
  ASSERT_TRUE(doble.Redimensiona(2.0));
  EXPECT_EQ(doble.Imagen().size(), QSize(6, 4));
  EXPECT_EQ(En(doble, 0, 0), 0xFF0000u);
  EXPECT_EQ(En(doble, 5, 0), 0x0000FFu);
  CEnBitmap mitad = Con(plano);
  ASSERT_TRUE(mitad.Redimensiona(0.5));
  EXPECT_EQ(mitad.Imagen().size(), QSize(2, 2));

  // A quarter turn clockwise: the top-left corner goes to the top right.
  CEnBitmap giro = Con(Muestra());
  ASSERT_TRUE(giro.Rota(90, false));
  EXPECT_EQ(giro.Imagen().size(), QSize(2, 3));
  EXPECT_EQ(En(giro, 1, 0), 0xFF0000u);
  // The old pixel (x, y) lands at (1 - y, x), so (0, 0) now shows what was at (0, 1), grey 10.
  EXPECT_EQ(En(giro, 0, 0), 0x0A0A0Au);

  // Shearing by 2 to the right: the top row stays, the bottom one moves.
  CEnBitmap inclinado(kVerde);
  ASSERT_TRUE(inclinado.CopiaBitmap(Muestra()));
  ASSERT_TRUE(inclinado.Inclina(2, 0, false));
  // The width grows from 3 to 3 + 2 = 5. The bottom row now starts at x = 2, and a cell left free,
  // such as (4, 0), takes the colour the object was built with.
  EXPECT_EQ(inclinado.Imagen().size(), QSize(5, 2));
  EXPECT_EQ(En(inclinado, 0, 0), 0xFF0000u);
  EXPECT_EQ(En(inclinado, 4, 0), 0x00FF00u);   // the background
  EXPECT_EQ(En(inclinado, 2, 1), 0x0A0A0Au);
}

TEST_F(Bitmaps, ChainsRunInOrderAndAFailureLeavesTheBitmap) {
  CEnBitmap b = Con(Muestra());
  // Turning 3 x 2 gives 2 x 3, and doubling that gives 4 x 6. The red corner moves to (1, 0) and
  // then covers (2, 0) to (3, 1).
  CImageRotator giro(90, false);
  CImageResizer doble(2.0, false);
  ASSERT_TRUE(b.ProcesaImagenes({&giro, &doble}));
  EXPECT_EQ(b.Imagen().size(), QSize(4, 6));
  EXPECT_EQ(En(b, 3, 0), 0xFF0000u);

  const QImage antes = b.Imagen();
  EXPECT_TRUE(b.ProcesaImagenes({}));
  EXPECT_EQ(b.Imagen(), antes);
  CImageResizer nada(0.0);
  CImageNegator neg;
  // The negator comes before the zero factor that fails, so finding the old image afterwards shows
  // that half-finished results do not reach the object.
  EXPECT_FALSE(b.ProcesaImagenes({&neg, &nada}));
  EXPECT_FALSE(b.Redimensiona(-1));
  EXPECT_FALSE(b.Inclina(5, 3, false));   // 4 x 6 folded onto a line
  EXPECT_EQ(b.Imagen(), antes);

  CEnBitmap vacio;
  EXPECT_FALSE(vacio.Voltea(true, false));
  EXPECT_TRUE(Aserto("GetSafeHandle()"));
}

TEST_F(Bitmaps, CopyingNeedsASourceWithRows) {
  CEnBitmap b = Con(Muestra());
  EXPECT_FALSE(b.CopiaBitmap(QImage()));
  EXPECT_TRUE(Aserto("hBitmap"));
  EXPECT_FALSE(b.CopiaBitmap(static_cast<const CEnBitmap*>(nullptr)));
  EXPECT_EQ(b.Imagen(), Muestra());
  CEnBitmap otro;
  ASSERT_TRUE(otro.CopiaBitmap(&b));
  EXPECT_EQ(otro.Imagen(), Muestra());
}

TEST_F(Bitmaps, ResourcesAreReadByTheirOwnSize) {
  ASSERT_TRUE(ExisteBitmapRecurso(110));
  const QString recurso = QStringLiteral(":/bitmaps/110.png");
  std::size_t tam = 0;
  EXPECT_FALSE(LeeRecursoEnBuffer(QStringLiteral(":/bitmaps/no_existe.png"), nullptr, &tam));
  // With a null buffer the call just stores the resource's size in tam. With a buffer, the size
  // says on entry how much room there is and on return how many bytes the resource took.
  ASSERT_TRUE(LeeRecursoEnBuffer(recurso, nullptr, &tam));
  ASSERT_GT(tam, 8u);
  const std::size_t real = tam;
  std::vector<char> corto(real - 1);
  std::size_t tam_corto = corto.size();
  EXPECT_FALSE(LeeRecursoEnBuffer(recurso, corto.data(), &tam_corto));
  // A larger buffer gets the resource's bytes and nothing read past them.
  std::vector<char> largo(real + 16, '#');
  std::size_t tam_largo = largo.size();
  ASSERT_TRUE(LeeRecursoEnBuffer(recurso, largo.data(), &tam_largo));
  EXPECT_EQ(tam_largo, real);
  // A PNG signature is 8 bytes long and has one byte before the letters "PNG", hence the offset of
  // 1. The earlier check that tam exceeds 8 keeps this read inside the resource's data.
  EXPECT_EQ(std::string(largo.data() + 1, 3), "PNG");
  EXPECT_EQ(std::string(largo.data() + real, 16), std::string(16, '#'));

  CEnBitmap b;
  ASSERT_TRUE(b.CargaRecurso(recurso));
  EXPECT_EQ(b.Imagen().size(), BitmapRecurso(110).size());
  // The second load fails because b already holds the image from the first.
  EXPECT_FALSE(b.CargaRecurso(recurso));
  CEnBitmap falta;
  EXPECT_FALSE(falta.CargaRecurso(QStringLiteral(":/bitmaps/no_existe.png")));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
