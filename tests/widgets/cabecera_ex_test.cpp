/*
 * Grabs a table header as an image and compares the pixels painted for its columns, then checks
 * the helper that writes the first column's text. When painted, the header sends its parent list a
 * message with a buffer and its size; the list writes a line there or leaves it alone. Failed
 * checks inside the widgets are read back as message box texts through TextosCajas().
 */
#include <QStandardItemModel>

#include <cstring>
#include <string>

#include "widgets/cabecera_ex.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "core/comunes_dibujo.h"
#include "core/mensajes_ventana.h"
#include "tests/app/prueba_qt.h"

namespace {

// The synchrophasor list as the header sees it: answers the second line
// of the first column, or leaves the buffer as it came.
class ListaFasores : public QWidget, public platform::Window {
 public:
  ListaFasores() { Create(); }
  // wparam carries the buffer's address and lparam its size. The result is 0 whether or not a line
  // was written, so the sender can tell only from the buffer.
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override {
    if (id != WM_TEXTO_CABECERA) return 0;
    ++peticiones;
    tam_recibido = lparam;
    if (responde) EscribeTextoCabecera(wparam, lparam, texto);
    return 0;
  }
  bool responde = true;
  std::string texto = "12/03/2024 10:15:00";
  int peticiones = 0;
  platform::LParam tam_recibido = 0;
};

constexpr int kAncho = 80;
constexpr int kAlto = 44;
// One time column and ten value columns, enough for eight colours to run out: columns 9 and 10
// reuse those of 1 and 2.
constexpr int kColumnas = 11;

class CabeceraEx : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    modelo_ = std::make_unique<QStandardItemModel>(1, kColumnas);
    modelo_->setHeaderData(0, Qt::Horizontal, QStringLiteral("Hora"));
    for (int c = 1; c < kColumnas; ++c) modelo_->setHeaderData(c, Qt::Horizontal, QStringLiteral("V%1").arg(c));
    lista_ = std::make_unique<ListaFasores>();
    // The list owns the header as its QWidget parent. setModel() takes no ownership, so the model
    // stays with the fixture.
    cabecera_ = new CHeaderCtrlEx(lista_.get());
    cabecera_->setModel(modelo_.get());
    cabecera_->setDefaultSectionSize(kAncho);
    cabecera_->setGeometry(0, 0, kAncho * kColumnas, kAlto);
    lista_->resize(kAncho * kColumnas, kAlto);
    lista_->show();
    prueba::ProcesaEventos();
  }
  void TearDown() override {
    // The list goes first and takes the header with it, while the model the header reads still
    // exists.
    lista_.reset();
    modelo_.reset();
    PruebaQt::TearDown();
  }
  QImage Imagen() { return cabecera_->grab().toImage(); }
  // Both bounds are inclusive, because QRect::right() is left + width - 1.
  static int Azules(const QImage& imagen, const QRect& zona) {
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
      for (int x = zona.left(); x <= zona.right(); ++x) {
        const QColor c = imagen.pixelColor(x, y);
        n += c.blue() > 150 && c.red() < 120 && c.green() < 120;
      }
    }
    return n;
  }

  std::unique_ptr<QStandardItemModel> modelo_;
  std::unique_ptr<ListaFasores> lista_;
  CHeaderCtrlEx* cabecera_ = nullptr;
};

TEST_F(CabeceraEx, EachPhasorColumnShowsItsColourAndTheNinthTakesTheFirstAgain) {
  const QImage imagen = Imagen();
  for (int c = 1; c < kColumnas; ++c) {
    SCOPED_TRACE(c);
    const int derecha = (c + 1) * kAncho;  // one past the column, as the swatch is measured
    const QColor color = EntradaColor((c - 1) % NumColores())->color;
    // Opposite corners of the swatch, then one pixel beyond each side. For column 1 derecha is
    // 160, so the swatch covers x 133 to 156 and y 33 to 40.
    EXPECT_EQ(imagen.pixelColor(derecha - 27, kAlto - 11), color);
    EXPECT_EQ(imagen.pixelColor(derecha - 4, kAlto - 4), color);
    EXPECT_NE(imagen.pixelColor(derecha - 28, kAlto - 7), color);
    EXPECT_NE(imagen.pixelColor(derecha - 3, kAlto - 7), color);
    EXPECT_NE(imagen.pixelColor(derecha - 15, kAlto - 12), color);
    EXPECT_NE(imagen.pixelColor(derecha - 15, kAlto - 3), color);
    // The title in blue from 3 pixels in and 4 down.
    EXPECT_GT(Azules(imagen, QRect(c * kAncho + 3, 4, 30, 16)), 5);
    EXPECT_EQ(Azules(imagen, QRect(c * kAncho, 0, 3, kAlto)), 0);
  }
  // Fixed indices pin the cycle at eight colours, which the loop above, working from NumColores(),
  // leaves open: (9 - 1) % 8 is 0.
  EXPECT_EQ(imagen.pixelColor(9 * kAncho + kAncho - 10, kAlto - 6), EntradaColor(0)->color);
  EXPECT_EQ(imagen.pixelColor(8 * kAncho + kAncho - 10, kAlto - 6), EntradaColor(7)->color);
}

TEST_F(CabeceraEx, TheFirstColumnShowsItsPictureAndTheLineItsListGives) {
  const QImage con_linea = Imagen();
  EXPECT_GT(lista_->peticiones, 0);
  EXPECT_EQ(lista_->tam_recibido, CHeaderCtrlEx::kTamTextoCabecera);
  // The picture at (right - 21, top + 2), its magenta left out.
  const QImage bitmap = BitmapRecurso(CHeaderCtrlEx::kIdBitmap);
  ASSERT_FALSE(bitmap.isNull());
  // Set once a pixel that is not magenta has been compared, so a picture of magenta alone fails.
  bool dibujo = false;
  for (int y = 0; y < bitmap.height(); ++y) {
    for (int x = 0; x < bitmap.width(); ++x) {
      const QColor esperado = bitmap.pixelColor(x, y);
      const QColor visto = con_linea.pixelColor(kAncho - 21 + x, 2 + y);
      if (esperado == QColor(255, 0, 255)) {
        EXPECT_NE(visto, esperado);
      } else {
        EXPECT_EQ(visto, esperado);
        dibujo = true;
      }
    }
  }
  EXPECT_TRUE(dibujo);
  // No swatch on the first column.
  EXPECT_NE(con_linea.pixelColor(kAncho - 10, kAlto - 6), EntradaColor(NumColores() - 1)->color);
  // x 6 to 55 and y 21 to 41, left of the picture, which starts at x 59.
  const QRect segunda(6, 21, kAncho - 30, kAlto - 23);
  EXPECT_GT(Azules(con_linea, segunda), 10);

  // A list that leaves the buffer alone: the line is empty, the rest equal.
  lista_->responde = false;
  const QImage sin_linea = Imagen();
  EXPECT_EQ(Azules(sin_linea, segunda), 0);
  EXPECT_EQ(sin_linea.copy(kAncho, 0, kAncho * (kColumnas - 1), kAlto),
            con_linea.copy(kAncho, 0, kAncho * (kColumnas - 1), kAlto));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(CabeceraEx, WithoutAWindowForParentTheFirstColumnReportsIt) {
  // A plain QWidget is no platform::Window, so the header has nobody to ask for the line.
  QWidget suelto;
  auto* cabecera = new CHeaderCtrlEx(&suelto);
  cabecera->setModel(modelo_.get());
  cabecera->setGeometry(0, 0, 300, kAlto);
  suelto.resize(300, kAlto);
  cabecera->grab();
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_NE(TextosCajas().at(0).find("p_wnd!=NULL"), std::string::npos);
}

TEST(TextoCabecera, TheListWritesWithinTheBufferItIsGiven) {
  struct Caso {
    std::string texto;
    int tam;
    std::string esperado;
  };
  const Caso casos[] = {
      {"12:00:00", 256, "12:00:00"},
      {std::string(300, 'x'), 256, std::string(255, 'x')},
      {"abcñ", 5, "abc"},  // the two-byte letter does not fit whole
      {"abcñ", 6, "abcñ"},
      {"abc", 1, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto.substr(0, 10) + " " + std::to_string(caso.tam));
    // Larger than the largest size passed and full of '#', so a missing terminator or a byte
    // written at or past tam shows. The size includes the terminator: "abcñ" is 5 bytes and needs
    // 6.
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    EscribeTextoCabecera(reinterpret_cast<platform::WParam>(buffer), caso.tam, caso.texto);
    EXPECT_EQ(std::string(buffer), caso.esperado);
    for (int i = caso.tam; i < static_cast<int>(sizeof buffer); ++i) ASSERT_EQ(buffer[i], '#') << i;
  }
  // No buffer or no room: nothing written, nothing read.
  EscribeTextoCabecera(0, 256, "x");
  char uno = '#';
  EscribeTextoCabecera(reinterpret_cast<platform::WParam>(&uno), 0, "x");
  EXPECT_EQ(uno, '#');
}

}  // namespace
