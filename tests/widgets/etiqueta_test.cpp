/*
 * Checks a label control: its gradient bands, flashing text, transparency, font setters, and what
 * a click on it opens or reports. The painting tests grab the widget into an image and count or
 * sample pixels, so they see what a user would. Clicks and timer ticks are sent as events straight
 * to the label, which makes their effect visible as soon as the call returns. For links, a small
 * script stands in as the opening program and leaves its argument in a file.
 */
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimerEvent>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "widgets/controles.h"
#include "widgets/etiqueta.h"
#include "platform/message_bus.h"
#include "tests/app/prueba_qt.h"

namespace fs = std::filesystem;

namespace {

class EtiquetaQt : public prueba::PruebaQt {
 protected:
  // The opening program is set through a static function and so outlives any one label. Without
  // this reset, later tests would go on using the script from this test's directory.
  void TearDown() override {
    CLabel::FijaProgramaAbrir("xdg-open");
    PruebaQt::TearDown();
  }
  // A left press alone is sent, with no release, so the label has to act on the press.
  static void Click(QWidget* w) {
    const QPoint p(2, 2);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // The event carries the label's own timer number, so one call moves the flashing on by one phase
  // without waiting for real time.
  static void Tick(CLabel& l) {
    QTimerEvent e(l.TimerParpadeo());
    QApplication::sendEvent(&l, &e);
  }
  // Pixels of anything but the white background.
  static int Tinta(const QImage& img) { return img.width() * img.height() - Pixeles(img, QColor(255, 255, 255)); }
  static int Pixeles(const QImage& img, QColor color) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).rgb() == color.rgb();
    }
    return n;
  }
};

struct CasoDegradado {
  int ancho;
  std::size_t bandas;
  int paso;
};

TEST_F(EtiquetaQt, GradientHasAtMostOneHundredBandsTheLastReachingTheRightEdge) {
  // The number of bands is the width, up to 100, and the step is the whole quotient. For 401 the
  // step is 401 / 100 = 4, so the last band starts at 10 + 99 * 4 = 406 and must stretch to 411 to
  // reach the edge. Width 0 gives no bands.
  const CasoDegradado casos[] = {{50, 50, 1}, {400, 100, 4}, {401, 100, 4}, {7, 7, 1}, {0, 0, 0}};
  const QColor a(0, 0, 0);
  const QColor b(255, 100, 0);
  for (const CasoDegradado& c : casos) {
    const std::vector<BANDA_DEGRADADO> bandas = BandasDegradado(QRect(10, 0, c.ancho, 20), a, b, 100);
    ASSERT_EQ(bandas.size(), c.bandas) << c.ancho;
    if (bandas.empty()) continue;
    for (std::size_t i = 0; i + 1 < bandas.size(); ++i) {
      EXPECT_EQ(bandas[i].izq, 10 + static_cast<int>(i) * c.paso) << c.ancho << " " << i;
      // Neighbouring bands overlap by one pixel.
      EXPECT_EQ(bandas[i].der, bandas[i + 1].izq + 1) << c.ancho << " " << i;
    }
    EXPECT_EQ(bandas.back().der, 10 + c.ancho) << c.ancho;
    EXPECT_EQ(bandas.front().color, a);
    // Each channel grows by ((B - A) * 256) / n per band, shown as / 256.
    const int n = static_cast<int>(c.bandas);
    const int k = n - 1;
    // With 100 bands red grows by 65280 / 100 = 652 per band, and 99 * 652 / 256 = 252. The last
    // band therefore stops a little short of colour b, whose red is 255.
    EXPECT_EQ(bandas.back().color, QColor(k * ((255 * 256) / n) / 256, k * ((100 * 256) / n) / 256, 0)) << c.ancho;
  }
  // Painted: a 400-pixel label shows the bands in 4-pixel steps.
  CLabel l;
  l.resize(400, 10);
  l.PonColorFondo(a, b, true);
  const QImage img = l.grab().toImage();
  const std::vector<BANDA_DEGRADADO> bandas = BandasDegradado(QRect(0, 0, 400, 10), a, b, 100);
  EXPECT_EQ(img.pixelColor(0, 5), bandas[0].color);
  EXPECT_EQ(img.pixelColor(8, 5), bandas[2].color);
  EXPECT_EQ(img.pixelColor(399, 5), bandas[99].color);
}

TEST_F(EtiquetaQt, FlashingTextHidesAndShowsItsTextOnAgainRestartsOffStops) {
  CLabel l;
  l.resize(120, 30);
  l.PonTexto(QStringLiteral("XXXXXXX")).PonColorFondo(QColor(255, 255, 255)).PonColorTexto(QColor(0, 0, 0));
  // Ink must be there before flashing starts; otherwise the zero counts below would prove nothing
  // about hiding.
  ASSERT_GT(Tinta(l.grab().toImage()), 0);
  l.ParpadeaTexto(true);
  ASSERT_NE(l.TimerParpadeo(), 0);
  EXPECT_FALSE(l.Fase());
  EXPECT_EQ(Tinta(l.grab().toImage()), 0);  // text in the background colour
  Tick(l);
  EXPECT_TRUE(l.Fase());
  EXPECT_GT(Tinta(l.grab().toImage()), 0);
  Tick(l);
  EXPECT_EQ(Tinta(l.grab().toImage()), 0);
  // On again while flashing: the timer starts over at phase 0.
  Tick(l);
  // The text has to be in its visible phase here, or the return to phase 0 could not be told from
  // no change.
  ASSERT_TRUE(l.Fase());
  l.ParpadeaTexto(true);
  EXPECT_FALSE(l.Fase());
  EXPECT_NE(l.TimerParpadeo(), 0);
  // Off: no timer; the text is back at the next paint.
  l.ParpadeaTexto(false);
  EXPECT_EQ(l.TimerParpadeo(), 0);
  EXPECT_EQ(l.TipoParpadeo(), 0);
  EXPECT_GT(Tinta(l.grab().toImage()), 0);
  // Background flashing changes nothing in the painting.
  l.ParpadeaFondo(true);
  EXPECT_EQ(l.TipoParpadeo(), 2);
  EXPECT_GT(Tinta(l.grab().toImage()), 0);
}

TEST_F(EtiquetaQt, ATransparentLabelNeverFillsItsBackground) {
  QWidget padre;
  padre.resize(200, 60);
  padre.setAutoFillBackground(true);
  QPalette paleta = padre.palette();
  paleta.setColor(QPalette::Window, QColor(255, 0, 0));
  padre.setPalette(paleta);
  auto* l = new CLabel(&padre);
  l->setGeometry(10, 10, 100, 30);
  l->PonColorFondo(QColor(0, 0, 255)).PonTexto(QString());
  // The label covers 100 x 30 = 3000 pixels. The filled label needs more than 2000 blue ones,
  // while the transparent one below must show the parent's red in all 3000.
  EXPECT_GT(Pixeles(padre.grab(QRect(10, 10, 100, 30)).toImage(), QColor(0, 0, 255)), 2000);
  l->PonTransparente(true);
  const QImage img = padre.grab(QRect(10, 10, 100, 30)).toImage();
  EXPECT_EQ(Pixeles(img, QColor(0, 0, 255)), 0);
  EXPECT_EQ(Pixeles(img, QColor(255, 0, 0)), 3000);
  // The same with a gradient.
  l->PonColorFondo(QColor(0, 0, 255), QColor(0, 255, 0), true);
  EXPECT_EQ(Pixeles(padre.grab(QRect(10, 10, 100, 30)).toImage(), QColor(255, 0, 0)), 3000);
}

TEST_F(EtiquetaQt, SettersChainAndChangeOneFontAttributeEach) {
  CLabel l;
  const QFont antes = l.Fuente();
  l.PonNegrita(true).PonCursiva(true).PonTamanoFuente(17).PonSubrayado(true);
  EXPECT_EQ(l.font().weight(), QFont::Bold);
  EXPECT_TRUE(l.font().italic());
  EXPECT_TRUE(l.font().underline());
  EXPECT_EQ(l.font().pointSize(), 17);
  EXPECT_EQ(l.font().family(), antes.family());
  l.PonNegrita(false);
  EXPECT_EQ(l.font().weight(), QFont::Normal);
  EXPECT_TRUE(l.font().italic());
}

struct CasoEnlace {
  const char* nombre;
  bool correo;
  const char* texto_enlace;
  const char* abierto;
};

TEST_F(EtiquetaQt, ClickOpensTheLinkOrTheMailAddress) {
  const fs::path salida = dir() / "abierto.txt";
  const fs::path abridor = dir() / "abridor.sh";
  {
    // The script writes to a temporary name and then renames it, so once the awaited file exists
    // its content is complete. The inner block closes the stream before the script is run.
    std::ofstream f(abridor);
    f << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (dir() / "tmp.txt").string() << "'\nmv '" << (dir() / "tmp.txt").string()
      << "' '" << salida.string() << "'\n";
  }
  fs::permissions(abridor, fs::perms::owner_all);
  CLabel::FijaProgramaAbrir(abridor.string());
  const CasoEnlace casos[] = {
      {"enlace con su texto", false, "https://ejemplo.org/ayuda", "https://ejemplo.org/ayuda"},
      {"enlace sin texto: el de la ventana", false, "", "soporte@ejemplo.org"},
      {"correo: nunca el texto de enlace", true, "https://ejemplo.org/ayuda", "mailto:soporte@ejemplo.org"},
  };
  for (const CasoEnlace& c : casos) {
    // The previous case's result must go first, or the wait below would end at once on the old
    // file.
    fs::remove(salida);
    CLabel l;
    l.PonTexto(QStringLiteral("soporte@ejemplo.org")).PonTextoEnlace(QString::fromUtf8(c.texto_enlace));
    if (c.correo) {
      l.PonEnlaceCorreo(true, false);
    } else {
      l.PonEnlace(true, false);
    }
    Click(&l);
    // The opener is not waited for: look for what it wrote, for a bounded while.
    for (int i = 0; i < 200 && !fs::exists(salida); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait ends after at most 200 * 50 ms, about 10 seconds. If the file is still missing,
    // leido stays empty and the comparison fails under the case's name.
    std::ifstream f(salida);
    std::stringstream leido;
    leido << f.rdbuf();
    EXPECT_EQ(leido.str(), c.abierto) << c.nombre;
  }
}

class PadreNotificado : public QWidget, public platform::Window {
 public:
  PadreNotificado() { Create(); }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override {
    // Each message is recorded before its kind is looked at, so the test can also show that no
    // other message arrived.
    mensajes.push_back(id);
    if (id == WM_NOTIFY_ETIQUETA) {
      ids.push_back(static_cast<int>(wparam));
      // The record is copied while the message is being handled, so the test does not depend on
      // how long the sender keeps it.
      notificacion = *reinterpret_cast<const NOTIFICACION_ETIQUETA*>(lparam);
    }
    return 0;
  }
  std::vector<unsigned> mensajes;
  std::vector<int> ids;
  NOTIFICACION_ETIQUETA notificacion;
};

TEST_F(EtiquetaQt, InNotifyModeAClickTellsTheParentInsteadOfOpening) {
  PadreNotificado padre;
  auto* l = new CLabel(&padre);
  PonIdControl(l, 1234);
  l->PonTexto(QStringLiteral("soporte@ejemplo.org")).PonEnlaceCorreo(true, true);
  Click(l);
  ASSERT_EQ(padre.mensajes, std::vector<unsigned>{WM_NOTIFY_ETIQUETA});
  EXPECT_EQ(padre.ids, std::vector<int>{1234});
  EXPECT_EQ(padre.notificacion.ventana, l);
  EXPECT_EQ(padre.notificacion.codigo, 0x8200u);
}

}  // namespace
