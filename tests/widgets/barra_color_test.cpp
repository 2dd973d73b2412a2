#include <QAction>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include "widgets/barra_color.h"
#include "tests/app/prueba_qt.h"

namespace {

// What the band shows: the rows and columns of its white (text) pixels.
struct Blancos {
  int filas = 0;            // rows holding white pixels
  int x_min = -1, x_max = -1;
  int y_izquierda = -1;     // lowest white pixel of the leftmost white column
  int y_derecha = -1;       // lowest white pixel of the rightmost white column
  int y_alto = -1;          // the topmost white pixel
  int y_bajo = -1;          // the bottommost one
};

bool Blanco(const QColor& c) { return c.red() > 215 && c.green() > 215 && c.blue() > 215; }

Blancos AnalizaBanda(const QImage& imagen, const QRect& banda) {
  Blancos b;
  for (int y = banda.top(); y <= banda.bottom(); ++y) {
    bool fila = false;
    for (int x = banda.left(); x <= banda.right(); ++x) {
      if (!Blanco(imagen.pixelColor(x, y))) continue;
      fila = true;
      if (b.y_alto < 0) b.y_alto = y;
      b.y_bajo = y;
      if (b.x_min < 0 || x < b.x_min) b.x_min = x, b.y_izquierda = y;
      else if (x == b.x_min) b.y_izquierda = y;
      if (x > b.x_max) b.x_max = x, b.y_derecha = y;
      else if (x == b.x_max) b.y_derecha = y;
    }
    if (fila) ++b.filas;
  }
  return b;
}

class BarraColor : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    barra_ = std::make_unique<CToolBarCtrlColor>(nullptr, QColor(192, 192, 192), tip_);
    barra_->addSeparator();
    barra_->addAction(QStringLiteral("Pedir"));
    barra_->addAction(QStringLiteral("Enviar"));
    barra_->addSeparator();
    barra_->resize(360, 26);
    barra_->show();
    prueba::ProcesaEventos();
  }
  void TearDown() override {
    barra_.reset();
    PruebaQt::TearDown();
  }
  QImage Imagen() { return barra_->grab().toImage(); }
  void Clic(const QPoint& punto) {
    QTest::mouseClick(barra_.get(), Qt::LeftButton, {}, punto);
    prueba::ProcesaEventos();
  }

  const char* tip_ = nullptr;
  std::unique_ptr<CToolBarCtrlColor> barra_;
};

TEST_F(BarraColor, TheBandStartsRightOfTheLastButtonAndIsPaintedOnlyOnceAText) {
  const QRect banda = barra_->RectBanda();
  const QWidget* ultimo = barra_->widgetForAction(barra_->actions().back());
  EXPECT_EQ(banda.left(), ultimo->geometry().right() + 3);
  EXPECT_EQ(banda.top(), 2);
  EXPECT_EQ(banda.right(), barra_->width() - 3);
  EXPECT_EQ(banda.bottom(), barra_->height() - 3);

  const QColor cara = barra_->palette().color(QPalette::Button);
  const QImage vacia = Imagen();
  for (int y = 0; y < barra_->height(); ++y) {
    for (int x = banda.left() - 2; x < barra_->width(); ++x) ASSERT_EQ(vacia.pixelColor(x, y), cara) << x << "," << y;
  }

  // Painted at once: no layout or other event between the text and the grab.
  barra_->PonTextoBarra(QStringLiteral("Tabla 1 activa"));
  const QImage con_texto = Imagen();
  EXPECT_EQ(con_texto.pixel(banda.topLeft()), barra_->palette().color(QPalette::Dark).rgb());
  EXPECT_EQ(con_texto.pixelColor(banda.left(), 1), cara);
  EXPECT_EQ(con_texto.pixelColor(banda.right() + 1, banda.bottom()), cara);
  const Blancos b = AnalizaBanda(con_texto, banda);
  EXPECT_GT(b.filas, 5);
  // White on the text's own grey.
  bool gris = false;
  for (int x = b.x_min; x <= b.x_max && !gris; ++x) gris = con_texto.pixelColor(x, b.y_alto) == QColor(128, 128, 128);
  EXPECT_TRUE(gris);
}

TEST_F(BarraColor, AClickOnTheBandTogglesBetweenTheEndAndTheStartOfALongText) {
  // The start is low dashes, the end tall letters: what rows hold white
  // tells which end is shown.
  barra_->PonTextoBarra(QString(60, QLatin1Char('-')) + QString(60, QLatin1Char('W')));
  const QRect banda = barra_->RectBanda();
  const QImage final = Imagen();
  const Blancos fin = AnalizaBanda(final, banda);
  EXPECT_GT(fin.filas, 7);
  // Dots in front: the leftmost white sits on the baseline.
  EXPECT_GE(fin.y_izquierda, fin.y_bajo - 2);
  EXPECT_TRUE(barra_->PuntosAlInicio());

  Clic(banda.center());
  const Blancos inicio = AnalizaBanda(Imagen(), banda);
  EXPECT_FALSE(barra_->PuntosAlInicio());
  EXPECT_LE(inicio.filas, 5);
  // Dots at the end, below the dashes.
  EXPECT_GT(inicio.y_derecha, inicio.y_izquierda);
  EXPECT_LE(inicio.x_min, banda.left() + 2);

  Clic(banda.center());
  EXPECT_TRUE(barra_->PuntosAlInicio());
  EXPECT_EQ(Imagen(), final);

  // Outside the band (its top margin) or a right click: nothing changes.
  Clic(QPoint(banda.center().x(), 0));
  QTest::mouseClick(barra_.get(), Qt::RightButton, {}, banda.center());
  prueba::ProcesaEventos();
  EXPECT_TRUE(barra_->PuntosAlInicio());
  EXPECT_EQ(Imagen(), final);
}

TEST_F(BarraColor, AShortTextStandsRightAlignedThenLeftAlignedAfterAClick) {
  barra_->PonTextoBarra(QStringLiteral("Tabla 1 activa"));
  const QRect banda = barra_->RectBanda();
  const Blancos derecha = AnalizaBanda(Imagen(), banda);
  EXPECT_GT(derecha.x_min, banda.center().x());
  EXPECT_GE(derecha.x_max, banda.right() - 3);
  Clic(banda.center());
  const Blancos izquierda = AnalizaBanda(Imagen(), banda);
  EXPECT_LT(izquierda.x_max, banda.center().x());
  EXPECT_LE(izquierda.x_min, banda.left() + 3);
}

TEST_F(BarraColor, TheBandKeepsAtMost255CharactersNeverHalfACharacter) {
  barra_->PonTextoBarra(QString(300, QLatin1Char('x')));
  EXPECT_EQ(barra_->TextoBarra().size(), 255);
  // An emoji (two UTF-16 units) across the limit is left out whole.
  barra_->PonTextoBarra(QString(254, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x94\x8C") + QStringLiteral("y"));
  EXPECT_EQ(barra_->TextoBarra(), QString(254, QLatin1Char('x')));
  EXPECT_TRUE(barra_->TextoMostrado());
}

TEST_F(BarraColor, WithoutATipTextNoTipShows) {
  EXPECT_FALSE(barra_->TieneTip());
  QHelpEvent ayuda(QEvent::ToolTip, barra_->RectBanda().center(), barra_->mapToGlobal(barra_->RectBanda().center()));
  QCoreApplication::sendEvent(barra_.get(), &ayuda);
  EXPECT_FALSE(QToolTip::isVisible());
}

class BarraColorConTip : public BarraColor {
 protected:
  void SetUp() override {
    tip_texto_ = "COM1 9600 8E1 " + std::string(300, 'z');
    tip_ = tip_texto_.c_str();
    BarraColor::SetUp();
  }
  bool MuestraTip(const QPoint& punto) {
    QToolTip::hideText();
    QHelpEvent ayuda(QEvent::ToolTip, punto, barra_->mapToGlobal(punto));
    QCoreApplication::sendEvent(barra_.get(), &ayuda);
    // A tip hides after a delay: one put away here is told by the event
    // being left to others.
    return ayuda.isAccepted() && QToolTip::isVisible();
  }
  std::string tip_texto_;
};

TEST_F(BarraColorConTip, TheTipShowsOverTheBandOnlyCutTo254Characters) {
  EXPECT_TRUE(barra_->TieneTip());
  EXPECT_EQ(barra_->RectTip(), barra_->RectBanda());
  EXPECT_TRUE(MuestraTip(barra_->RectBanda().center()));
  EXPECT_EQ(QToolTip::text(), QString::fromStdString(tip_texto_).left(254));
  EXPECT_FALSE(MuestraTip(QPoint(barra_->RectBanda().center().x(), 0)));

  // Buttons added later move the band; the tip follows at the next layout.
  barra_->addAction(QStringLiteral("Borrar"));
  barra_->PonTextoBarra(QStringLiteral("x"));
  prueba::ProcesaEventos();
  EXPECT_EQ(barra_->RectTip(), barra_->RectBanda());
  QToolTip::hideText();
}

TEST_F(BarraColor, ATipBarWithoutButtonsAnswersNowhere) {
  CToolBarCtrlColor sin_botones(nullptr, QColor(192, 192, 192), "COM1");
  sin_botones.resize(200, 26);
  sin_botones.show();
  prueba::ProcesaEventos();
  EXPECT_TRUE(sin_botones.RectTip().isEmpty());
  // The band takes the whole bar.
  EXPECT_EQ(sin_botones.RectBanda(), QRect(QPoint(0, 2), QPoint(197, 23)));
}

}  // namespace
