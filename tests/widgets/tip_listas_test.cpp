#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "widgets/tip_listas.h"
#include "tests/app/prueba_qt.h"

namespace {

class TipListasQt : public prueba::PruebaQt {
 protected:
  static void Mueve(QWidget* w, QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(TipListasQt, ListTipsFollowClippedItemsAndTheSameItemWaitsForTheMouseToLeave) {
  QListWidget lista;
  lista.setGeometry(50, 50, 120, 200);
  lista.addItems({QStringLiteral("Primera opción, con un texto muy largo"),
                  QStringLiteral("Segunda opción, también con un texto largo"), QStringLiteral("Corta")});
  CXTipListBox tips(&lista);
  lista.show();
  prueba::ProcesaEventos();
  QWidget* v = lista.viewport();
  // The items of a long text reach past the client area: a point near their left.
  auto centro = [&](int fila) { return QPoint(20, lista.visualRect(lista.model()->index(fila, 0)).center().y()); };
  auto esquina = [&](int fila) { return v->mapToGlobal(lista.visualRect(lista.model()->index(fila, 0)).topLeft()); };

  Mueve(v, centro(0));
  ASSERT_TRUE(tips.Tip()->isVisible());
  EXPECT_EQ(tips.Tip()->text(), lista.item(0)->text());
  EXPECT_EQ(tips.Tip()->pos(), esquina(0));
  Mueve(v, centro(1));
  EXPECT_TRUE(tips.Tip()->isVisible());
  EXPECT_EQ(tips.Tip()->text(), lista.item(1)->text());
  EXPECT_EQ(tips.Tip()->pos(), esquina(1));
  // A text that fits takes the tip away.
  Mueve(v, centro(2));
  EXPECT_FALSE(tips.Tip()->isVisible());
  EXPECT_EQ(tips.UltimoIndice(), 2);

  Mueve(v, centro(1));
  ASSERT_TRUE(tips.Tip()->isVisible());
  // The cursor leaves by a way the list does not see: the check takes the
  // tip away, and the same item does not bring it back.
  QCursor::setPos(v->mapToGlobal(QPoint(-20, -20)));
  tips.OnTimer();
  EXPECT_FALSE(tips.Tip()->isVisible());
  Mueve(v, centro(1) + QPoint(0, 1));
  EXPECT_FALSE(tips.Tip()->isVisible());
  // Once outside the list it does.
  Mueve(v, QPoint(-3, -3));
  EXPECT_EQ(tips.UltimoIndice(), -1);
  Mueve(v, centro(1));
  EXPECT_TRUE(tips.Tip()->isVisible());
  // While the cursor is over the list the check leaves the tip.
  QCursor::setPos(v->mapToGlobal(centro(1)));
  tips.OnTimer();
  EXPECT_TRUE(tips.Tip()->isVisible());
}

struct CasoCombo {
  const char* nombre;
  const char* texto;
  bool foco;
  bool visible;
};

TEST_F(TipListasQt, ComboTipsItsClippedTextInTheColoursOfItsFocus) {
  QWidget ventana;
  ventana.resize(300, 100);
  auto* combo = new CXTipComboBox(&ventana);
  combo->setGeometry(10, 10, 110, 24);
  auto* otro = new QListWidget(&ventana);
  otro->setGeometry(150, 10, 100, 60);
  ventana.show();
  ventana.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  const CasoCombo casos[] = {
      {"cabe", "Sí", false, false},
      {"cortado sin foco", "Un valor de enumerado con un nombre larguísimo", false, true},
      {"cortado con foco", "Un valor de enumerado con un nombre larguísimo", true, true},
  };
  for (const CasoCombo& c : casos) {
    combo->clear();
    combo->addItem(QString::fromUtf8(c.texto));
    if (c.foco) {
      combo->setFocus();
    } else {
      otro->setFocus();
    }
    ASSERT_EQ(combo->hasFocus(), c.foco) << c.nombre;
    const QRect area = combo->AreaTexto();
    Mueve(combo, area.center());
    EXPECT_EQ(combo->Tip()->isVisible(), c.visible) << c.nombre;
    if (!c.visible) continue;
    EXPECT_EQ(combo->Tip()->text(), QString::fromUtf8(c.texto)) << c.nombre;
    EXPECT_EQ(combo->Tip()->pos(), combo->mapToGlobal(area.topLeft()) + QPoint(1, 3)) << c.nombre;
    const QPalette::ColorRole fondo = c.foco ? QPalette::Highlight : QPalette::Base;
    EXPECT_EQ(combo->Tip()->palette().color(QPalette::Window), combo->palette().color(fondo)) << c.nombre;
    // Over the drop-down button the tip goes.
    Mueve(combo, QPoint(combo->width() - 3, area.center().y()));
    EXPECT_FALSE(combo->Tip()->isVisible()) << c.nombre;
    Mueve(combo, area.center());
    ASSERT_TRUE(combo->Tip()->isVisible()) << c.nombre;
    QCursor::setPos(combo->mapToGlobal(area.center()));
    combo->OnTimer();
    EXPECT_TRUE(combo->Tip()->isVisible()) << c.nombre;
    QCursor::setPos(ventana.mapToGlobal(QPoint(200, 90)));
    combo->OnTimer();
    EXPECT_FALSE(combo->Tip()->isVisible()) << c.nombre;
  }
  // Its drop-down list tips its items once it has opened.
  EXPECT_EQ(combo->ListaTip(), nullptr);
  combo->showPopup();
  ASSERT_NE(combo->ListaTip(), nullptr);
  combo->hidePopup();
}

}  // namespace
