/*
 * Opens the invalid-settings dialog through UiHostQt::ShowInvalidSettings and checks its text, its
 * list and where the keyboard focus starts. A callback registered before the call reads the modal
 * window into locals and then closes it, and the expectations run once the host has returned. A
 * second case gives a request without rows, which must still open a window and end normally.
 */
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"

namespace {

class AjustesInvalidosQt : public prueba::PruebaQt {};

TEST_F(AjustesInvalidosQt, TheTextAboveOneRowPerInvalidSettingTheFirstSelectedAndFocused) {
  UiHostQt host;
  platform::InvalidSettingsRequest peticion;
  peticion.text = "Hay ajustes con valores no válidos.\r\nSe enviarán igualmente.";
  peticion.rows = {{"\\Norte\\001-LPDF7200\\Protección\\Distancia", 2, "IAJSZONA2"},
                   {"\\Norte\\001-LPDF7200\\Reenganchador", 0, "IAJSHABREENGANCHE"}};
  QString titulo, texto;
  bool solo_lectura = false;
  QStringList cabecera, primera, segunda;
  std::vector<int> anchos;
  int filas = -1;
  bool primera_elegida = false, con_foco = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    auto* edit = qobject_cast<QPlainTextEdit*>(ItemDialogo(w, 1168));
    ASSERT_NE(edit, nullptr);
    texto = edit->toPlainText();
    solo_lectura = edit->isReadOnly();
    auto* lista = qobject_cast<QTreeWidget*>(ItemDialogo(w, 1166));
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->columnCount(); ++i) {
      cabecera << lista->headerItem()->text(i);
      anchos.push_back(lista->columnWidth(i));
    }
    filas = lista->topLevelItemCount();
    for (int i = 0; i < 3; ++i) {
      primera << lista->topLevelItem(0)->text(i);
      segunda << lista->topLevelItem(1)->text(i);
    }
    primera_elegida = lista->currentItem() == lista->topLevelItem(0) && lista->topLevelItem(0)->isSelected() &&
                      lista->selectionBehavior() == QAbstractItemView::SelectRows;
    // focusWidget gives the child that has the focus within this window. Unlike hasFocus, it does
    // not depend on the window being the active one on the test's screen.
    con_foco = w->focusWidget() == lista;
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  host.ShowInvalidSettings(peticion);
  EXPECT_EQ(titulo, "Warning");
  // The request's CR LF comes back as one newline, since the text widget keeps paragraphs and not
  // the original line ends.
  EXPECT_EQ(texto, QString::fromUtf8("Hay ajustes con valores no válidos.\nSe enviarán igualmente."));
  EXPECT_TRUE(solo_lectura);
  EXPECT_EQ(cabecera, (QStringList{"Path-Ajuste", "T", QString::fromUtf8("Acrónimo")}));
  // Stops here if the columns were not read, before the indexes below go past the end of the
  // vector.
  ASSERT_EQ(anchos.size(), 3u);
  EXPECT_EQ(anchos[0], 250);
  EXPECT_EQ(anchos[1], 20);
  EXPECT_GE(anchos[2], 180);  // the last column fills the list
  EXPECT_EQ(filas, 2);
  EXPECT_EQ(primera, (QStringList{QString::fromUtf8("\\Norte\\001-LPDF7200\\Protección\\Distancia"), "2", "IAJSZONA2"}));
  EXPECT_EQ(segunda, (QStringList{"\\Norte\\001-LPDF7200\\Reenganchador", "0", "IAJSHABREENGANCHE"}));
  EXPECT_TRUE(primera_elegida);
  EXPECT_TRUE(con_foco);
}

TEST_F(AjustesInvalidosQt, AnEmptyListOpensAndCloses) {
  UiHostQt host;
  platform::InvalidSettingsRequest peticion;
  peticion.text = "Nada";
  int filas = -1;
  prueba::AlAbrirModal([&](QWidget* w) {
    filas = qobject_cast<QTreeWidget*>(ItemDialogo(w, 1166))->topLevelItemCount();
    // Closed as a user would from the window's frame, without the accept button.
    w->close();
  });
  host.ShowInvalidSettings(peticion);
  EXPECT_EQ(filas, 0);
  // An empty list is no error: no message box replaces or follows the dialog.
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace
