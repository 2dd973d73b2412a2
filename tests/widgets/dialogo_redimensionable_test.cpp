/*
 * Resizes a dialog and checks where its anchored controls end up. AnchorControl() ties a control's
 * corners to points that move in proportion to the client area, and each corner keeps its offset
 * from its point. Layout starts once OnInitDialog() has run, and the size the dialog has then is
 * the smallest it accepts. The size grip, the maximised and minimised states and the moment a
 * moved control is repainted are covered too.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>

#include <memory>

#include "widgets/dialogo_redimensionable.h"
#include "tests/app/prueba_qt.h"

namespace {

class DialogoRedimensionableQt : public prueba::PruebaQt {};

// Counts the paint events a widget gets.
class CuentaPintados : public QObject {
 public:
  // Qt removes the filter from the widget when this object is destroyed.
  explicit CuentaPintados(QWidget* w) { w->installEventFilter(this); }
  int n = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++n;
    // Returning false lets the widget go on to handle the paint itself.
    return false;
  }
};

// With NOANCHOR as inf_der the control keeps its size and moves as a whole with sup_izq.
struct CasoAncla {
  const char* nombre;
  QPoint sup_izq;
  QPoint inf_der;
  QRect inicial;
  QRect esperado;  // after 400x300 -> 600x450
};

TEST_F(DialogoRedimensionableQt, AnchoredControlsKeepTheirDistanceFromTheirAnchorPoints) {
  // For "mitad derecha" the left point goes from x 200 to 300 and the right one from 400 to 600,
  // so the width grows from 200 to 300.
  const CasoAncla casos[] = {
      // Grows by exactly the change of client size.
      {"todo", ANCLA_SUP_IZQ, ANCLA_INF_DER, QRect(10, 10, 380, 250), QRect(10, 10, 580, 400)},
      // Keeps its size at the same distance from the bottom-right corner.
      {"esquina", ANCLA_INF_DER, NOANCHOR, QRect(300, 270, 80, 20), QRect(500, 420, 80, 20)},
      {"centro arriba", ANCLA_SUP_CENTRO, NOANCHOR, QRect(150, 5, 100, 20), QRect(250, 5, 100, 20)},
      {"franja inferior", ANCLA_INF_IZQ, ANCLA_INF_DER, QRect(0, 280, 400, 20), QRect(0, 430, 600, 20)},
      {"mitad derecha", ANCLA_SUP_CENTRO, ANCLA_INF_DER, QRect(200, 0, 200, 300), QRect(300, 0, 300, 450)},
  };
  CResizableDialog dlg(nullptr);
  dlg.resize(400, 300);
  std::vector<QFrame*> controles;
  for (const CasoAncla& c : casos) {
    auto* f = new QFrame(&dlg);
    f->setGeometry(c.inicial);
    controles.push_back(f);
  }
  dlg.OnInitDialog();
  // Anchored while the dialog still has the 400 by 300 size that the initial rectangles belong to.
  for (std::size_t i = 0; i < controles.size(); ++i) dlg.AnchorControl(controles[i], casos[i].sup_izq, casos[i].inf_der);
  dlg.show();
  dlg.resize(600, 450);
  for (std::size_t i = 0; i < controles.size(); ++i) EXPECT_EQ(controles[i]->geometry(), casos[i].esperado) << casos[i].nombre;
  // Back to the opening size: every control where it started.
  dlg.resize(400, 300);
  for (std::size_t i = 0; i < controles.size(); ++i) EXPECT_EQ(controles[i]->geometry(), casos[i].inicial) << casos[i].nombre;
}

TEST_F(DialogoRedimensionableQt, PercentagesOfAnOddSizeTruncate) {
  CResizableDialog dlg(nullptr);
  dlg.resize(401, 301);
  auto* f = new QFrame(&dlg);
  f->setGeometry(190, 140, 20, 20);
  dlg.OnInitDialog();
  dlg.AnchorControl(f, ANCLA_CENTRO);
  // Anchor at (200, 150): offsets (-10, -10); at 603x453 the anchor is (301, 226).
  EXPECT_EQ(dlg.RectAnclado(f, QSize(603, 453)), QRect(291, 216, 20, 20));
}

TEST_F(DialogoRedimensionableQt, NothingIsLaidOutBeforeInitialisationAndSizesBelowTheOpeningOneAreRefused) {
  CResizableDialog dlg(nullptr);
  dlg.resize(400, 300);
  auto* f = new QFrame(&dlg);
  f->setGeometry(10, 10, 50, 50);
  // Anchoring before initialisation moves nothing yet, but the anchor is kept and takes effect in
  // the drags below.
  dlg.AnchorControl(f, ANCLA_INF_DER);
  dlg.resize(420, 320);
  EXPECT_EQ(f->geometry(), QRect(10, 10, 50, 50));
  dlg.resize(400, 300);
  dlg.OnInitDialog();
  dlg.show();
  prueba::ProcesaEventos();
  // Dragging the grip up and left past the opening size stops there.
  QSizeGrip* grip = dlg.Grip();
  ASSERT_TRUE(grip->isVisible());
  const QPoint dentro(grip->width() / 2, grip->height() / 2);
  const QPoint global = grip->mapToGlobal(dentro);
  QMouseEvent pulsa(QEvent::MouseButtonPress, QPointF(dentro), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grip, &pulsa);
  // Without a lower limit this drag would leave the dialog at 250 by 180.
  const QPoint lejos = global - QPoint(150, 120);
  // QSizeGrip follows a move only while the left button is down, so the event names no button of
  // its own but lists the left one as held.
  QMouseEvent mueve(QEvent::MouseMove, QPointF(grip->mapFromGlobal(lejos)), QPointF(lejos), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grip, &mueve);
  QMouseEvent suelta(QEvent::MouseButtonRelease, QPointF(grip->mapFromGlobal(lejos)), QPointF(lejos), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(grip, &suelta);
  prueba::ProcesaEventos();
  EXPECT_EQ(dlg.size(), QSize(400, 300));
  // The same grip drags the dialog larger.
  const QPoint afuera = global + QPoint(40, 30);
  QMouseEvent pulsa2(QEvent::MouseButtonPress, QPointF(dentro), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
  // The global point can be used again because the dialog is still at its opening size, with the
  // grip in the same place.
  QApplication::sendEvent(grip, &pulsa2);
  QMouseEvent mueve2(QEvent::MouseMove, QPointF(grip->mapFromGlobal(afuera)), QPointF(afuera), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grip, &mueve2);
  QMouseEvent suelta2(QEvent::MouseButtonRelease, QPointF(grip->mapFromGlobal(afuera)), QPointF(afuera),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(grip, &suelta2);
  prueba::ProcesaEventos();
  EXPECT_EQ(dlg.size(), QSize(440, 330));
  // The anchor went from (400, 300) to (440, 330), so the control moves by 40 and 30.
  EXPECT_EQ(f->geometry(), QRect(50, 40, 50, 50));
  dlg.resize(100, 80);
  EXPECT_EQ(dlg.size(), QSize(400, 300));
  EXPECT_EQ(f->geometry(), QRect(10, 10, 50, 50));
  // The grip sits in the bottom-right corner and follows it.
  dlg.resize(500, 350);
  // QRect's bottom-right corner is inclusive, hence 499 and 349 for a size of 500 by 350.
  EXPECT_EQ(dlg.RectGrip().bottomRight(), QPoint(499, 349));
  EXPECT_EQ(grip->geometry(), dlg.RectGrip());
}

TEST_F(DialogoRedimensionableQt, AMaximisedDialogShowsNoGripAndAMinimisedOneLaysOutAgainstNoArea) {
  CResizableDialog dlg(nullptr);
  dlg.resize(400, 300);
  auto* boton = new QPushButton(QStringLiteral("OK"), &dlg);
  boton->setGeometry(300, 270, 80, 20);
  dlg.OnInitDialog();
  dlg.AnchorControl(boton, ANCLA_INF_DER);
  dlg.show();
  prueba::ProcesaEventos();
  EXPECT_TRUE(dlg.Grip()->isVisible());
  dlg.setWindowState(Qt::WindowMaximized);
  prueba::ProcesaEventos();
  EXPECT_FALSE(dlg.Grip()->isVisible());
  dlg.setWindowState(Qt::WindowNoState);
  prueba::ProcesaEventos();
  EXPECT_TRUE(dlg.Grip()->isVisible());
  dlg.resize(400, 300);

  dlg.setWindowState(Qt::WindowMinimized);
  // Against an area of 0 by 0 the anchor is (0, 0) and the button lands on its bare offset, 300 -
  // 400 and 270 - 300. No events are processed first, so the layout must happen within
  // setWindowState().
  EXPECT_EQ(boton->pos(), QPoint(-100, -30));
  dlg.setWindowState(Qt::WindowNoState);
  prueba::ProcesaEventos();
  // The restored size is read from the dialog; only the offsets of 100 and 30 are fixed.
  EXPECT_EQ(boton->geometry(), QRect(QPoint(dlg.width() - 100, dlg.height() - 30), QSize(80, 20)));
}

struct CasoRepinte {
  const char* nombre;
  bool con_etiqueta;
  bool pintado_al_momento;
};

TEST_F(DialogoRedimensionableQt, AMovedTextLabelIsRepaintedAtOnceOtherControlsWithTheEventLoop) {
  // A QLabel is itself a QFrame, so the two cases differ in being a text label, not in being a
  // frame.
  const CasoRepinte casos[] = {{"etiqueta", true, true}, {"marco", false, false}};
  for (const CasoRepinte& c : casos) {
    CResizableDialog dlg(nullptr);
    dlg.resize(400, 300);
    QWidget* control = nullptr;
    if (c.con_etiqueta) {
      control = new QLabel(QStringLiteral("Texto"), &dlg);
    } else {
      auto* marco = new QFrame(&dlg);
      marco->setFrameShape(QFrame::Box);
      control = marco;
    }
    control->setGeometry(10, 270, 100, 20);
    dlg.OnInitDialog();
    dlg.AnchorControl(control, ANCLA_INF_IZQ);
    dlg.show();
    prueba::ProcesaEventos();
    // Installed after the opening paints have been handled, so those are not counted.
    CuentaPintados pintados(control);
    dlg.resize(400, 360);
    EXPECT_EQ(control->y(), 330) << c.nombre;
    // Before the event loop runs.
    EXPECT_EQ(pintados.n > 0, c.pintado_al_momento) << c.nombre;
    prueba::ProcesaEventos();
    // The frame's queued paint has arrived by now, so both cases have at least one.
    EXPECT_GE(pintados.n, 1) << c.nombre;
  }
}

}  // namespace
