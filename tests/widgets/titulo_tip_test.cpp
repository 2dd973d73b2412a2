/*
 * Drives CTitleTip, the tip that shows a cell's whole text over a list, with mouse and key events
 * made by hand. The fixture shows and focuses a tree widget and creates the tip on its viewport,
 * and a Registro filter notes what the list receives. The tests thus compare both sides: whether
 * the tip is visible and holds the mouse grab, and whether the event that hid it reached the list
 * at the same screen point. Focus has to be in place before ShowTip, since without a focus widget
 * the tip stays hidden.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <vector>

#include "widgets/titulo_tip.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// The mouse and key events a widget gets: type and screen point.
class Registro : public QObject {
 public:
  // The filter is installed on one widget, so events sent to its children or its parent are not
  // noted by it.
  explicit Registro(QWidget* w) { w->installEventFilter(this); }
  struct Evento {
    QEvent::Type tipo;
    QPoint global;
  };
  std::vector<Evento> eventos;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
        eventos.push_back({e->type(), static_cast<QMouseEvent*>(e)->globalPosition().toPoint()});
        break;
      case QEvent::KeyPress:
        // A key event has no position, so a null point is stored and tests should look at the type
        // alone.
        eventos.push_back({e->type(), QPoint()});
        break;
      default:
        break;
    }
    // Returning false lets the event go on to the widget; the recorder watches without changing
    // what the list does.
    return false;
  }
};

class TituloTipQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    lista_.setGeometry(100, 100, 300, 200);
    lista_.viewport()->setMouseTracking(true);  // as the owner-drawn lists
    lista_.show();
    lista_.activateWindow();
    // Waiting for activation comes before setFocus because focusWidget() stays null while no
    // window of the application is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lista_));
    lista_.setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    tip_ = new CTitleTip();
    ASSERT_TRUE(tip_->Create(lista_.viewport()));
  }
  // Builds the event as Qt would deliver it: a move has no button, a press has the left one both
  // as cause and as held, and a release has it as cause but no longer as held. The local position
  // is derived from the screen point, so the same point can be sent to the tip or to the list.
  void SendMouse(QWidget* w, QEvent::Type tipo, QPoint global) {
    QMouseEvent e(tipo, QPointF(w->mapFromGlobal(global)), QPointF(global),
                  tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  tipo == QEvent::MouseButtonRelease || tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  int Ancho(const QString& texto) const { return QFontMetrics(lista_.viewport()->font()).horizontalAdvance(texto); }

  QTreeWidget lista_;
  CTitleTip* tip_ = nullptr;  // the list's child
};

struct CasoAjuste {
  const char* nombre;
  int desp;
  int sobra;  // cell width minus (offset + text width + 3)
  bool visible;
};

TEST_F(TituloTipQt, ShownOnlyWhenTheTextWithItsMarginDoesNotFit) {
  const QString texto = QStringLiteral("Configuracion_muy_larga.cfp");
  const CasoAjuste casos[] = {
      {"cabe justo", 0, 0, false},  {"un pixel de mas", 0, -1, true},  {"holgado", 5, 40, false},
      {"desplazado justo", 9, 0, false}, {"desplazado y cortado", 9, -1, true}, {"negativo cortado", -1, -1, true},
  };
  for (const CasoAjuste& c : casos) {
    // The cell is sized from the measured text so that the cases hold for whatever font is in use.
    // With a text of 150 pixels, an offset of 9 and sobra -1 the cell is 161 wide, one less than
    // the 162 needed, and the tip must appear.
    const int ancho = c.desp + Ancho(texto) + 3 + c.sobra;
    const QRect celda(20, 30, ancho, 18);
    tip_->ShowTip(celda, texto, c.desp);
    EXPECT_EQ(tip_->isVisible(), c.visible) << c.nombre;
    if (tip_->isVisible()) {
      const QPoint origen = lista_.viewport()->mapToGlobal(celda.topLeft());
      EXPECT_EQ(tip_->geometry(), QRect(origen.x() + c.desp, origen.y(), Ancho(texto) + 3, 18)) << c.nombre;
      EXPECT_EQ(QWidget::mouseGrabber(), tip_) << c.nombre;
      // Leaving the cell hides it and hands the move to the list.
      Registro reg(lista_.viewport());
      const QPoint fuera = origen + QPoint(ancho + 5, 5);
      // The last pixel column of the cell still counts as inside, so this move must leave the tip
      // up.
      SendMouse(tip_, QEvent::MouseMove, origen + QPoint(ancho - 1, 0));
      EXPECT_TRUE(tip_->isVisible()) << c.nombre;
      SendMouse(tip_, QEvent::MouseMove, fuera);
      EXPECT_FALSE(tip_->isVisible()) << c.nombre;
      EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.nombre;
      // Pending events are run before counting, so a move that the tip passes on through the event
      // queue is included.
      prueba::ProcesaEventos();
      ASSERT_EQ(reg.eventos.size(), 1u) << c.nombre;
      EXPECT_EQ(reg.eventos[0].tipo, QEvent::MouseMove);
      EXPECT_EQ(reg.eventos[0].global, fuera);
    }
  }
}

TEST_F(TituloTipQt, ClicksOnTheTipReachTheListAtTheSamePointTwoInTimeAsADoubleClick) {
  const QString texto = QStringLiteral("Un texto que no cabe en la celda");
  const QRect celda(10, 10, 40, 18);
  const QPoint punto = lista_.viewport()->mapToGlobal(QPoint(30, 15));
  Registro reg(lista_.viewport());
  for (int i = 0; i < 2; ++i) {
    // The press hides the tip, so each round has to show it again before the next click.
    tip_->ShowTip(celda, texto, 0);
    ASSERT_TRUE(tip_->isVisible());
    SendMouse(tip_, QEvent::MouseButtonPress, punto);
    EXPECT_FALSE(tip_->isVisible());
    SendMouse(tip_, QEvent::MouseButtonRelease, punto);
    prueba::ProcesaEventos();
  }
  ASSERT_EQ(reg.eventos.size(), 4u);
  const QEvent::Type esperados[] = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(reg.eventos[i].tipo, esperados[i]) << i;
    EXPECT_EQ(reg.eventos[i].global, punto) << i;
  }
}

TEST_F(TituloTipQt, AKeyHidesTheTipAndReachesTheList) {
  // The recorder sits on the list itself and not on its viewport, because the key is sent to the
  // list.
  Registro reg(&lista_);
  tip_->ShowTip(QRect(10, 10, 40, 18), QStringLiteral("Un texto que no cabe en la celda"), 0);
  ASSERT_TRUE(tip_->isVisible());
  QTest::keyClick(&lista_, Qt::Key_Down);
  EXPECT_FALSE(tip_->isVisible());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  ASSERT_FALSE(reg.eventos.empty());
  EXPECT_EQ(reg.eventos[0].tipo, QEvent::KeyPress);
}

TEST_F(TituloTipQt, NotShownWithoutAFocusWindowNorTwice) {
  const QString texto = QStringLiteral("Un texto que no cabe en la celda");
  tip_->ShowTip(QRect(10, 10, 40, 18), texto, 0);
  const QRect primero = tip_->geometry();
  // A second call while the tip is up must be ignored: the other cell is 30 pixels lower, so a
  // moved tip would differ in geometry.
  tip_->ShowTip(QRect(10, 40, 40, 18), texto, 0);
  EXPECT_EQ(tip_->geometry(), primero);
  // The key takes down the tip still shown from above, so the final check concerns the last
  // ShowTip alone.
  QTest::keyClick(&lista_, Qt::Key_Escape);
  lista_.clearFocus();
  // Focus may still rest on some widget after the list gives it up, so whichever holds it is
  // cleared too.
  QWidget* foco = QApplication::focusWidget();
  if (foco != nullptr) foco->clearFocus();
  ASSERT_EQ(QApplication::focusWidget(), nullptr);
  tip_->ShowTip(QRect(10, 10, 40, 18), texto, 0);
  EXPECT_FALSE(tip_->isVisible());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
