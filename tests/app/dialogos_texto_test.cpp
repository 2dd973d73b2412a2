/*
 * Checks two ways of asking for a text. PideCadena runs a modal dialog and copies the answer into
 * the caller's array, so its handlers are registered before the call; CStringDialog is built from
 * a template and shown without blocking, which lets the test press OK twice and look at the dialog
 * in between.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

#include "widgets/controles.h"
#include "app/dialogos_texto.h"
#include "app/ventana_principal.h"
#include "tests/app/prueba_qt.h"

namespace {

class DialogosTexto : public prueba::PruebaQt {};

TEST_F(DialogosTexto, PideCadenaShowsItsPrefilledEditAndCopiesTheTextOnOk) {
  CVentanaPrincipal marco;
  char destino[128];
  // No terminator is left in the array, so a length of 127 later on proves that the call cut the
  // 200 characters to fit and wrote the final 0 itself.
  std::memset(destino, 'z', sizeof destino);
  QString prellenado;
  QWidget* padre = nullptr;
  prueba::AlAbrirModal([&](QWidget* w) {
    padre = w->parentWidget();
    auto* edit = qobject_cast<QLineEdit*>(ItemDialogo(w, 1028));
    prellenado = edit->text();
    edit->setText(QString(200, QChar('a')));
    qobject_cast<QPushButton*>(ItemDialogo(w, 1))->click();
  });
  EXPECT_TRUE(PideCadena("Nombre", destino));
  EXPECT_EQ(prellenado, "Kdvusfpnajz");
  EXPECT_EQ(padre, &marco);  // over the program's main window
  EXPECT_EQ(std::strlen(destino), 127u);

  std::strcpy(destino, "antes");
  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QPushButton*>(ItemDialogo(w, 2))->click(); });
  EXPECT_FALSE(PideCadena("Nombre", destino));
  EXPECT_STREQ(destino, "antes");
}

TEST_F(DialogosTexto, StringDialogIsBuiltFromItsTemplateAndWantsATextWhenRequired) {
  CStringDialog d;
  d.valor = "inicial";
  d.texto_requerido = true;
  d.ConstruyePlantilla("Título", "Escriba el nombre", nullptr, IDI_QUESTION);
  // The icon is the first control with id 1 and the edit the first with 2.
  auto* icono = qobject_cast<QLabel*>(ItemDialogo(&d, 1));
  auto* edit = qobject_cast<QLineEdit*>(ItemDialogo(&d, 2));
  ASSERT_NE(icono, nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(icono->pixmap().isNull());
  EXPECT_EQ(edit->text(), "inicial");
  EXPECT_EQ(d.windowTitle(), "Título");
  QPushButton* ok = nullptr;
  // OK is looked up by its caption because the icon shares id 1 and ItemDialogo finds the icon
  // first.
  for (QPushButton* b : d.findChildren<QPushButton*>()) {
    if (b->text() == "&OK") ok = b;
  }
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(IdControl(ok), 1);

  d.show();
  edit->clear();
  ok->click();
  EXPECT_TRUE(d.isVisible());  // required and empty: it stays open
  // The refused OK still leaves valor following the emptied edit instead of keeping "inicial".
  EXPECT_EQ(d.valor, "");
  edit->setText("nuevo");
  ok->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.valor, "nuevo");
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace
