/*
 * Checks the status bar from its parts up to the whole widget. The splitting of a status text, the
 * remaining time, the progress states, the bar's colour and the pane edges are tried as plain
 * calls. Then a real bar in a frame gets its window messages, with a clock set by hand, and is
 * judged by its texts, its pixels and the frame's title. The last tests run the input pump, which
 * uses a global pending-input flag and a test for polled windows, so the fixtures reset both
 * afterwards.
 */
#include "app/barra_estado.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <string>
#include <vector>

#include "widgets/dlg_cancelar_qt.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "platform/cancel_source.h"
#include "platform/key_state.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::PruebaQt;

// A count follows a leading point, a total follows a colon, and the rest is the label; -1 stands
// for a number that is not there, which differs from a count of 0. ".25:100Leyendo ajustes" gives
// 25, 100 and the label.
TEST(AnalisisProgreso, SplitsCountTotalAndLabel) {
  struct Caso {
    const char* texto;
    int actual;
    int total;
    const char* etiqueta;
  };
  const Caso casos[] = {
      {".25:100Leyendo ajustes", 25, 100, "Leyendo ajustes"},
      {".", 0, -1, ""},  // a point alone counts 0
      {".:40Sucesos", 0, 40, "Sucesos"},
      {":40", -1, 40, ""},
      {".7", 7, -1, ""},
      {"Preparado", -1, -1, "Preparado"},
      {"", -1, -1, ""},
      {"5.3:2", -1, -1, "5.3:2"},  // numbers only at the start
      {".99999999999999:1x", 999999999, 1, "x"},  // capped, never overflows
  };
  for (const Caso& c : casos) {
    const PiezasProgreso p = AnalizaProgreso(c.texto);
    EXPECT_EQ(p.actual, c.actual) << c.texto;
    EXPECT_EQ(p.total, c.total) << c.texto;
    EXPECT_EQ(p.etiqueta, c.etiqueta) << c.texto;
  }
  EXPECT_EQ(AnalizaProgreso(nullptr).actual, -1);
}

// The argument is in seconds. 3599 is the last value without hours; 3725 is 3600 + 125, and the
// hour comes without a leading zero but the minutes with one: 1:02:05.
TEST(AnalisisProgreso, RemainingTimeShowsHoursOnlyWhenThereAreAny) {
  EXPECT_EQ(TextoTiempoRestante(0), "00:00");
  EXPECT_EQ(TextoTiempoRestante(65), "01:05");
  EXPECT_EQ(TextoTiempoRestante(3599), "59:59");
  EXPECT_EQ(TextoTiempoRestante(3725), "1:02:05");
}

// One status text after another through the state machine: whether it draws
// and what, and the state it leaves.
struct Paso {
  const char* texto;
  int64_t ms;
  bool dibuja;
  // This and the next two fields count only in steps that draw; Recorre skips them in the others.
  int permille;
  const char* mostrado;
  uint32_t color;
  // 0 is idle, 1 running with a count, 2 finished: a label alone on a full bar.
  int estado;
};

// Plays the steps on a state the caller owns, so a second call goes on where the first stopped, as
// the zero-total test does.
void Recorre(const std::vector<Paso>& pasos, EstadoProgreso* e) {
  DibujoProgreso d;
  for (std::size_t i = 0; i < pasos.size(); ++i) {
    const Paso& p = pasos[i];
    DibujoProgreso antes = d;
    const bool dibuja = TextoProgreso(e, p.texto, p.ms, &d);
    EXPECT_EQ(dibuja, p.dibuja) << "step " << i << " \"" << p.texto << "\"";
    EXPECT_EQ(e->estado, p.estado) << "step " << i;
    if (!p.dibuja) continue;
    EXPECT_EQ(d.permille, p.permille) << "step " << i;
    EXPECT_EQ(d.texto, p.mostrado) << "step " << i;
    EXPECT_EQ(d.color, p.color) << "step " << i;
  }
}

constexpr uint32_t B = kColorProgresoVivo;
constexpr uint32_t G = kColorProgresoReposo;

class MaquinaProgreso : public prueba::PruebaConEntorno {};

// An idle bar needs a label to start, and a count needs a total as well. A label alone fills the
// bar and counts as finished; with a total it starts a run at 0, even with no count given.
TEST_F(MaquinaProgreso, IdleRows) {
  EstadoProgreso e;
  Recorre({{"", 0, false, 0, "", 0, 0},
           {".5", 0, false, 0, "", 0, 0},
           {".5Leyendo", 0, false, 0, "", 0, 0},  // a count with no total starts nothing
           {":10", 0, false, 0, "", 0, 0},        // a total with no label
           {"Conectando", 0, true, 1000, "Conectando", B, 2}},
          &e);
  EstadoProgreso f;
  Recorre({{":8Ajustes", 100, true, 0, "00.0 % Ajustes", B, 1}}, &f);
  EXPECT_EQ(f.total, 8);
  EXPECT_EQ(f.inicio_ms, 100);
  EXPECT_EQ(f.etiqueta, "Ajustes");
  EXPECT_TRUE(TextosCajas().empty());
}

// The run starts at 1000 ms. At 7000 six seconds have gone with 50 of 100 done: 100 × 6 / 50 − 6
// gives 00:06. The total ":400" alone draws nothing but is kept: ".100" is then 250 in a thousand,
// and 400 × 40 / 100 − 40 = 120 s gives 02:00. A label changes the text and leaves the fill at
// 250.
TEST_F(MaquinaProgreso, QuarterThenHalfWithTheRemainingTimeAfterFiveSeconds) {
  EstadoProgreso e;
  Recorre({{".25:100Leyendo", 1000, true, 250, "25.0 % Leyendo", B, 1},
           {".50", 3000, true, 500, "50.0 % Leyendo, ", B, 1},  // nothing to tell in the first 5 s
           {".50", 7000, true, 500, "50.0 % Leyendo, 00:06", B, 1},
           // 100 × 20 s / 80 − 20 s
           {".80", 21000, true, 800, "80.0 % Leyendo, 00:05", B, 1},
           // A new total with the count: (1000 − 400) × 40 s / 400.
           {".80:200", 41000, true, 400, "40.0 % Leyendo, 01:00", B, 1},
           {".250", 41000, true, 1000, "100.0 % Leyendo, 00:00", B, 1},  // past the total stops at 1000
           {":400", 41000, false, 0, "", 0, 1},
           {".100", 41000, true, 250, "25.0 % Leyendo, 02:00", B, 1},
           {"Escribiendo", 41000, true, 250, "Escribiendo", B, 1},
           {".1:2Otro", 41000, true, 250, "Otro", B, 1},  // a label wins over the numbers
           {"", 42000, true, 0, "", G, 0}},
          &e);
}

// 1 of 1000 in 10 s: 1000 × 10 / 1 − 10 = 9990 s, which is 2 h, 46 min and 30 s.
TEST_F(MaquinaProgreso, HoursOfRemainingTime) {
  EstadoProgreso e;
  Recorre({{".0:1000Oscilos", 0, true, 0, "00.0 % Oscilos", B, 1},
           {".1", 10000, true, 1, "00.1 % Oscilos, 2:46:30", B, 1}},
          &e);
}

// In state 2 a text with numbers is dropped, even one with a label; the same ".1:4Ajustes" starts
// a run at 250 in a thousand once the empty text has brought the state back to 0.
TEST_F(MaquinaProgreso, FinishedTakesLabelsOnlyUntilAnEmptyText) {
  EstadoProgreso e;
  Recorre({{"Leído", 0, true, 1000, "Leído", B, 2},
           {".1:4Ajustes", 0, false, 0, "", 0, 2},  // a new progress waits for the reset
           {":4", 0, false, 0, "", 0, 2},
           {"Otro texto", 0, true, 1000, "Otro texto", B, 2},
           {"", 0, true, 0, "", G, 0},
           {".1:4Ajustes", 0, true, 250, "25.0 % Ajustes", B, 1}},
          &e);
}

// With a total of 0 the fill stays at 0 and no time is given, even after 9 s. The box comes once,
// at the start; a second total of 0 shows none, and a good total takes the run up again: 2 of 4
// after 9 s leaves 9 s.
TEST_F(MaquinaProgreso, TotalOfZeroNeverDivides) {
  EstadoProgreso e;
  Recorre({{".3:0Vacío", 0, true, 0, "00.0 % Vacío", B, 1}}, &e);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("total != 0"), std::string::npos);
  Recorre({{".5", 9000, true, 0, "00.0 % Vacío, ", B, 1},
           {".5:0", 9000, true, 0, "00.0 % Vacío, ", B, 1},  // a new total of 0 while running
           {".2:4", 9000, true, 500, "50.0 % Vacío, 00:09", B, 1}},
          &e);
  EXPECT_EQ(TextosCajas().size(), 1u);
}

// The number after "[[[" is a decimal colour with red in the low byte: 255 is red, and 16711680 is
// 255 × 65536, blue. Short of 1000 in a thousand, or with no number after the marker, the usual
// colour stays.
TEST(ColorProgreso, MarkerPaintsAFinishedBarOnly) {
  EXPECT_EQ(ColorBarraProgreso({1000, "Fallo [[[255 al leer", B}), 255u);
  EXPECT_EQ(ColorBarraProgreso({1000, "[[[16711680", B}), RGBBarra(0, 0, 255));
  EXPECT_EQ(ColorBarraProgreso({999, "[[[255", B}), kColorBarraProgreso);
  EXPECT_EQ(ColorBarraProgreso({1000, "[[[rojo", B}), kColorBarraProgreso);
  EXPECT_EQ(ColorBarraProgreso({1000, "Leído", B}), kColorBarraProgreso);
}

// The edges are worked out from the right, taking off one pane at a time: 1000 − 150 = 850, − 98 =
// 752, − 86 = 666, − 346 = 320, and − 0 for the first width. A maximized frame leaves no room for
// the grip. Nothing is clamped, so a narrow bar gets negative edges on the left.
TEST(BordesBarra, EdgesFromTheClientWidth) {
  struct Caso {
    int ancho;
    bool maximizada;
    AnchosPaneles anchos;
    std::array<int, 6> bordes;
  };
  const Caso casos[] = {
      // 1015 less the grip's 15.
      {1015, false, {0, 346, 86, 98, 150}, {320, 320, 666, 752, 850, 1000}},
      {1015, true, {0, 346, 86, 98, 150}, {335, 335, 681, 767, 865, 1015}},
      {1015, false, {60, 346, 86, 0, 150}, {358, 418, 764, 850, 850, 1000}},  // buttons hidden
      {300, false, {0, 346, 86, 98, 150}, {-395, -395, -49, 37, 135, 285}},  // narrower than the panes
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(BordesPaneles(c.ancho, c.maximizada, c.anchos), c.bordes) << c.ancho;
  }
}

class BarraEstado : public PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    marco_.setWindowTitle(QStringLiteral("Setara-1.0"));
    barra_ = new CStatusBarDC(&marco_);
    marco_.setStatusBar(barra_);
    marco_.resize(1200, 400);
    barra_->PonMarco(&marco_);
    // The bar asks the test for the time, so a test moves the clock by setting ahora_.
    barra_->PonReloj([this] { return ahora_; });
    barra_->PonBordes(1200, false);
    barra_->grab();  // the frame's layout settles the bar's size
  }
  // The predicate and the flag are not part of the bar and would reach the next test.
  void TearDown() override {
    PonVentanasSondeadasBombeo(nullptr);
    EntradaPendiente() = 0;
    PruebaQt::TearDown();
  }
  void Texto(const char* texto) {
    platform::LResult r = -1;
    EXPECT_TRUE(barra_->TrataMensaje(WM_TEXTO_ESTADO, reinterpret_cast<platform::WParam>(texto), 0, &r));
    EXPECT_EQ(r, 0);
  }
  QColor Pixel(int x, int y) {
    const QImage imagen = barra_->grab().toImage();
    return imagen.pixelColor(x, y);
  }

  QMainWindow marco_;
  CStatusBarDC* barra_ = nullptr;
  int64_t ahora_ = 0;
};

TEST_F(BarraEstado, ProgressBarCoversItsShareOfThePane) {
  Texto(".25:100Leyendo ajustes");
  EXPECT_EQ(barra_->ProgresoDibujado().texto, "25.0 % Leyendo ajustes");
  // The area inside the pane's one-pixel border. Samples five hundredths either side of the
  // expected end, 20 and 30 for a fill of 25, leave room for rounding.
  const QRect p = barra_->RectPanel(2).adjusted(1, 1, -1, -1);
  ASSERT_GT(p.width(), 300);
  const int y = p.bottom() - 1;  // below the text
  EXPECT_EQ(Pixel(p.left() + p.width() * 20 / 100, y), QColor(0, 0, 128));
  EXPECT_EQ(Pixel(p.left() + p.width() * 30 / 100, y), QColor(255, 255, 255));
  // The hidden frame takes the text as its title.
  EXPECT_EQ(marco_.windowTitle(), QStringLiteral("25.0 % Leyendo ajustes"));

  Texto(".50");
  EXPECT_EQ(barra_->ProgresoDibujado().texto, "50.0 % Leyendo ajustes, ");
  EXPECT_EQ(Pixel(p.left() + p.width() * 45 / 100, y), QColor(0, 0, 128));
  EXPECT_EQ(Pixel(p.left() + p.width() * 55 / 100, y), QColor(255, 255, 255));

  Texto("");
  EXPECT_EQ(Pixel(p.left() + 2, y), QColor(128, 128, 128));
  EXPECT_EQ(marco_.windowTitle(), QStringLiteral("Setara-1.0"));
}

// The frame's tick draws a running count again with the time gone since the
// progress began: the remaining time goes on while no status text comes,
// in the pane and in the title of a frame in the background; a label on the
// line, a finished progress and an idle bar are left as they stand.
TEST_F(BarraEstado, TheTickKeepsTheRemainingTimeOfTheWholeRunGoing) {
  struct Caso {
    const char* texto;  // nullptr: a tick
    int64_t ms;
    const char* mostrado;
  };
  // Times count from the first row at 0 ms and fractions are cut: 335 × 6 / 31 − 6 = 58.8 shows
  // 00:58. With ".62" at 30 s, 132 s remain, yet ten seconds later 176, as a count that stands
  // still makes the estimate grow. ".60" after "Escribiendo" brings "Pet.ajustes" back: a label
  // alone does not replace the run's own.
  const std::vector<Caso> casos = {
      {":335Pet.ajustes", 0, "00.0 % Pet.ajustes"},
      {nullptr, 1000, "00.0 % Pet.ajustes"},  // no count yet: nothing to work out
      {".31", 100, "09.2 % Pet.ajustes, "},
      {nullptr, 3000, "09.2 % Pet.ajustes, "},  // nothing to tell in the first 5 s
      {nullptr, 6000, "09.2 % Pet.ajustes, 00:58"},  // 335 × 6 s / 31 − 6 s
      {nullptr, 23000, "09.2 % Pet.ajustes, 03:45"},
      {".62", 30000, "18.5 % Pet.ajustes, 02:12"},
      {nullptr, 40000, "18.5 % Pet.ajustes, 02:56"},
      // A count that came with its total: (1000 − permille) × elapsed / permille.
      {".50:100", 40000, "50.0 % Pet.ajustes, 00:40"},
      {nullptr, 50000, "50.0 % Pet.ajustes, 00:50"},
      {"Escribiendo", 50000, "Escribiendo"},
      {nullptr, 60000, "Escribiendo"},  // a label is not replaced by the clock
      {".60", 60000, "60.0 % Pet.ajustes, 00:40"},
      {"", 61000, ""},
      {nullptr, 70000, ""},
      {"Conectando", 70000, "Conectando"},
      {nullptr, 80000, "Conectando"},
  };
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const Caso& c = casos[i];
    ahora_ = c.ms;
    if (c.texto != nullptr) {
      Texto(c.texto);
    } else {
      barra_->Tick();
    }
    EXPECT_EQ(barra_->ProgresoDibujado().texto, c.mostrado) << "step " << i;
    const QString titulo = *c.mostrado != '\0' ? QString::fromUtf8(c.mostrado) : QStringLiteral("Setara-1.0");
    EXPECT_EQ(marco_.windowTitle(), titulo) << "step " << i;
  }
}

TEST_F(BarraEstado, FreshProgressPaneIsPlainUntilTheFirstText) {
  const QRect p = barra_->RectPanel(2).adjusted(1, 1, -1, -1);
  ASSERT_GT(p.width(), 300);
  // Counts the pixels that differ from one near the lower right corner. After "Conectando" the bar
  // is full and that sample has the bar's colour, so what is counted is the lettering.
  auto marcados = [&] {
    const QImage imagen = barra_->grab().toImage();
    const QColor fondo = imagen.pixelColor(p.right() - 2, p.bottom() - 1);
    int n = 0;
    for (int y = p.top(); y <= p.bottom(); ++y) {
      for (int x = p.left(); x <= p.right(); ++x) n += imagen.pixelColor(x, y) != fondo ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(marcados(), 0) << "no text before any progress";
  Texto("Conectando");
  EXPECT_GT(marcados(), 0);
}

TEST_F(BarraEstado, RepeatedTextDoesNotRedraw) {
  Texto("Conectando");
  const int redibujos = barra_->Redibujos();
  Texto("Conectando");
  EXPECT_EQ(barra_->Redibujos(), redibujos);
  Texto("Conectado");
  EXPECT_EQ(barra_->Redibujos(), redibujos + 1);
  // Only the first 64 characters count.
  const std::string largo(64, 'x');
  Texto((largo + "a").c_str());
  Texto((largo + "b").c_str());
  // One for "Conectado" and one for the first long text; the second differs only at character 65
  // and so passes for a repeat.
  EXPECT_EQ(barra_->Redibujos(), redibujos + 2);
}

// A status text that comes while the bar pumps the input before it paints
// (a polled window's request ending, say, as a records save starts) is
// drawn over the text being drawn, never under it: the bar never goes on
// showing a save whose run is over, and the next run starts and ends clear.
TEST_F(BarraEstado, AStatusTextThatComesWhileTheBarPumpsIsDrawnOverTheOneBeingDrawn) {
  struct Sondeada : platform::Window {
    CStatusBarDC* barra = nullptr;
    platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override {
      barra->TrataMensaje(WM_TEXTO_ESTADO, reinterpret_cast<platform::WParam>(""), 0, nullptr);
      return 0;
    }
  } sondeada;
  sondeada.barra = barra_;
  // Posted, not sent, so that it is still waiting when the next text makes the bar pump.
  ASSERT_TRUE(platform::PostWindowMessage(sondeada.Create(), platform::kMsgUser + 1, 0, 0));
  Texto(".0:1000Guardando sucesos");
  EXPECT_EQ(barra_->Progreso().estado, 0);
  EXPECT_EQ(barra_->ProgresoDibujado().texto, "");
  // Nothing is posted this time. The same text must be drawn now and not be taken for a repeat of
  // the one that was overtaken.
  Texto(".0:1000Guardando sucesos");
  EXPECT_EQ(barra_->ProgresoDibujado().texto, "00.0 % Guardando sucesos");
  Texto("");
  EXPECT_EQ(barra_->ProgresoDibujado().texto, "");
  EXPECT_EQ(marco_.windowTitle(), QStringLiteral("Setara-1.0"));
}

TEST_F(BarraEstado, FinishedTextWithMarkerPaintsTheBarRed) {
  Texto("Fallo de lectura [[[255");
  const QRect p = barra_->RectPanel(2).adjusted(1, 1, -1, -1);
  EXPECT_EQ(Pixel(p.right() - 2, p.bottom() - 1), QColor(255, 0, 0));
  Texto("");
  Texto("Leído");
  EXPECT_EQ(Pixel(p.right() - 2, p.bottom() - 1), QColor(0, 0, 128));
}

TEST_F(BarraEstado, ComPaneHasNoWidthUnlessShown) {
  MAPA_PUERTOS puertos;
  puertos[1] = PuertoCOM(1, 0, "COM1");
  puertos[4] = PuertoCOM(4, 0, "COM4");
  barra_->ActualizaPanelPuertos(puertos);
  EXPECT_EQ(barra_->Anchos().com, 0);
  EXPECT_EQ(barra_->Bordes()[0], barra_->Bordes()[1]);
  barra_->PonPanelPuertos(true);
  barra_->ActualizaPanelPuertos(puertos);
  const QFontMetrics m(barra_->font());
  // 16 for the pane, and for each port 34 more than its name is wide.
  EXPECT_EQ(barra_->Anchos().com, 16 + m.horizontalAdvance("P1") + 34 + m.horizontalAdvance("P4") + 34);
  EXPECT_EQ(barra_->Bordes()[1] - barra_->Bordes()[0], barra_->Anchos().com);
  EXPECT_EQ(barra_->Bordes()[5], 1200 - 15);
  const QRect p1 = barra_->RectPanel(1);
  EXPECT_EQ(Pixel(p1.left() + 2, p1.bottom() - 1), QColor(224, 255, 255));
}

TEST_F(BarraEstado, TraceButtonsPaneTogglesAndItsButtonsFollow) {
  const auto botones = barra_->RectBotonesTraza();
  const QRect p4 = barra_->RectPanel(4);
  EXPECT_EQ(botones[0].left(), p4.left() + 1);
  EXPECT_EQ(botones[0].width(), 44);
  // The first button starts one pixel in and is 44 wide, so the second is at 45; the third, at 70,
  // ends at 95, within the pane's 98.
  EXPECT_EQ(botones[1].left(), p4.left() + 45);
  EXPECT_EQ(botones[2].left(), p4.left() + 70);
  EXPECT_EQ(botones[2].width(), 25);
  // The message carries no state and flips the pane; once hidden, the buttons must have no width
  // left to click on.
  EXPECT_TRUE(barra_->TrataMensaje(WM_BOTONES_TRAZA, 0, 0, nullptr));
  EXPECT_EQ(barra_->Anchos().botones, 0);
  EXPECT_EQ(barra_->Bordes()[4], barra_->Bordes()[3]);
  EXPECT_EQ(barra_->RectBotonesTraza()[0].width(), 0);
  EXPECT_TRUE(barra_->TrataMensaje(WM_BOTONES_TRAZA, 0, 0, nullptr));
  EXPECT_EQ(barra_->Anchos().botones, 98);
  EXPECT_FALSE(barra_->TrataMensaje(platform::kMsgUser + 1, 0, 0, nullptr));
}

// Both messages write to pane 0 and the later one stays; the accent shows that the bytes are read
// as UTF-8.
TEST_F(BarraEstado, PaneZeroTextAndDateWidth) {
  EXPECT_TRUE(barra_->TrataMensaje(WM_MENSAJE_MARCO, reinterpret_cast<platform::WParam>("Ajustes de protección"), 0,
                                   nullptr));
  EXPECT_EQ(barra_->TextoPanel0(), QStringLiteral("Ajustes de protección"));
  EXPECT_TRUE(barra_->TrataMensaje(WM_TEXTO_PANEL0, reinterpret_cast<platform::WParam>("Sucesos"), 0, nullptr));
  EXPECT_EQ(barra_->TextoPanel0(), QStringLiteral("Sucesos"));
  const QFontMetrics m(barra_->font());
  EXPECT_EQ(barra_->Anchos().fecha, m.horizontalAdvance("01/02/2024 10:20:30") + 27);
  EXPECT_EQ(barra_->minimumHeight(), m.height() + 11);
}

TEST_F(BarraEstado, LampsSwitchAndShowTheTryNumber) {
  EXPECT_TRUE(barra_->TrataMensaje(WM_LAMPARA_TX_ON, 0, 0, nullptr));
  EXPECT_TRUE(barra_->LamparaTx());
  EXPECT_EQ(barra_->CuentaTx(), 0);
  const QRect p3 = barra_->RectPanel(3);
  // Taken with the lamp lit at the first try, so the picture after the retry differs by the figure
  // alone.
  const QImage apagada = barra_->grab(p3).toImage();
  EXPECT_TRUE(barra_->TrataMensaje(WM_LAMPARA_TX_ON, 1, 0, nullptr));  // a retry
  EXPECT_EQ(barra_->CuentaTx(), 1);
  EXPECT_NE(barra_->grab(p3).toImage(), apagada);  // the "2" beside the lamp
  EXPECT_TRUE(barra_->TrataMensaje(WM_LAMPARA_TX_OFF, 0, 0, nullptr));
  EXPECT_FALSE(barra_->LamparaTx());
  EXPECT_TRUE(barra_->TrataMensaje(WM_LAMPARA_RX_ON, 0, 0, nullptr));
  EXPECT_TRUE(barra_->LamparaRx());
  EXPECT_FALSE(barra_->LamparaTx());
  EXPECT_TRUE(TextosCajas().empty());
  // A count with the lamp going off is a fault of the sender.
  EXPECT_TRUE(barra_->TrataMensaje(WM_LAMPARA_RX_OFF, 3, 0, nullptr));
  EXPECT_FALSE(barra_->LamparaRx());
  EXPECT_EQ(barra_->CuentaRx(), 0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("encendido == true"), std::string::npos);
}

TEST_F(BarraEstado, DoubleClickWithTheThreeKeysTogglesTranslationMarks) {
  // The mark is read here by flipping it, so a second call puts it back before the double-click is
  // tried.
  const bool inicial = !ConmutaMarcaTraduccion();
  ConmutaMarcaTraduccion();
  QMouseEvent doble(QEvent::MouseButtonDblClick, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(barra_, &doble);
  EXPECT_EQ(ConmutaMarcaTraduccion(), !inicial);  // a plain double-click left it
  ConmutaMarcaTraduccion();
  auto& teclas = platform::DefaultKeyState();
  teclas.SetHeld(platform::ModifierKey::kControl, true);
  teclas.SetHeld(platform::ModifierKey::kShift, true);
  teclas.SetHeld(platform::ModifierKey::kAlt, true);
  QApplication::sendEvent(barra_, &doble);
  EXPECT_EQ(ConmutaMarcaTraduccion(), inicial);  // the bar turned it, this turns it back
}

// --- the input pump ---

class BombeoMarco : public PruebaQt {
 protected:
  void TearDown() override {
    PonVentanasSondeadasBombeo(nullptr);
    EntradaPendiente() = 0;
    platform::ResetCancel();
    PruebaQt::TearDown();
  }
  static void Tecla(QWidget* w, Qt::Key tecla, const QString& texto) {
    // postEvent takes ownership of the event, so it must come from new; it stays queued until the
    // pump or the main loop reaches it.
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, texto));
  }
};

TEST_F(BombeoMarco, SpaceSetsPendingInputAndIsDropped) {
  QLineEdit edicion;
  edicion.show();
  Tecla(&edicion, Qt::Key_Space, QStringLiteral(" "));
  BombeaMensajesImpresion();
  EXPECT_EQ(EntradaPendiente(), 1);
  prueba::ProcesaEventos();
  // The main loop finds nothing left: a space is used up as a signal, while the letters in the
  // next test are kept for later.
  EXPECT_EQ(edicion.text(), QString());
}

TEST_F(BombeoMarco, InputForAWindowThatDoesNotPollWaitsForTheTransfer) {
  QLineEdit edicion;
  edicion.show();
  Tecla(&edicion, Qt::Key_A, QStringLiteral("a"));
  Tecla(&edicion, Qt::Key_B, QStringLiteral("b"));
  BombeaMensajesImpresion();
  EXPECT_EQ(EntradaPendiente(), 1);
  EXPECT_EQ(edicion.text(), QString());
  // Back in the main loop the keys arrive, in order.
  prueba::ProcesaEventos();
  EXPECT_EQ(edicion.text(), QStringLiteral("ab"));
}

TEST_F(BombeoMarco, InputForAPollingWindowIsDispatched) {
  QLineEdit sondeada;
  sondeada.show();
  PonVentanasSondeadasBombeo([&](QWidget* w) { return w == &sondeada; });
  Tecla(&sondeada, Qt::Key_A, QStringLiteral("a"));
  BombeaMensajesImpresion();
  EXPECT_EQ(EntradaPendiente(), 0);
  EXPECT_EQ(sondeada.text(), QStringLiteral("a"));
}

// The frame's tick that comes during the pump is dropped, as input is held,
// and what the frame set in its place (the progress clock) runs once the
// pump is over.
TEST_F(BombeoMarco, ATickItDropsStillMovesTheClock) {
  QTimer tick;
  // An interval of 0 makes the tick due on every turn of the event loop, so the pump is sure to
  // meet it.
  tick.setInterval(0);
  int ticks = 0;
  int soltados = 0;
  QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
  PonTickBombeo(&tick, [&] {
    EXPECT_FALSE(BombeoImpresionEnCurso());
    ++soltados;
  });
  tick.start();
  BombeaMensajesImpresion();
  tick.stop();
  // The hook refers to locals of this test and must go before they do.
  PonTickBombeo(nullptr);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(soltados, 1);
}

TEST_F(BombeoMarco, DoesNothingWhileTheCancelDialogIsOpen) {
  QMainWindow principal;
  principal.show();
  InstalaDlgCancelar(&principal);
  platform::OpenCancel(true);
  ASSERT_TRUE(HayDlgCancelar());
  QLineEdit edicion;
  edicion.show();
  Tecla(&edicion, Qt::Key_A, QStringLiteral("a"));
  // With the dialog open the pump leaves the queue alone: the key is neither dropped nor reported
  // as pending, and it arrives after the dialog is closed.
  BombeaMensajesImpresion();
  EXPECT_EQ(EntradaPendiente(), 0);
  EXPECT_EQ(edicion.text(), QString());
  platform::CloseCancel();
  // The dialog was installed on principal, a local, so it has to be taken off before that window
  // is destroyed.
  QuitaDlgCancelar();
  prueba::ProcesaEventos();
  EXPECT_EQ(edicion.text(), QStringLiteral("a"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
