/*
 * Runs the translation code on real Qt widgets, menus, message boxes and file dialogs and compares
 * the texts they end up with. CargaIngles() loads the English texts first; a test that skips it,
 * or calls ReiniciaTraductor(), sees the Spanish source. Message boxes raised along the way are
 * read back through TextosCajas(), so an empty list there means the translation complained of
 * nothing. Modal boxes block their caller, so the code that presses their buttons is handed to
 * AlAbrirModal() beforehand.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "tests/app/prueba_qt.h"

namespace {

// Adds nothing to PruebaQt; it gives these tests a suite name of their own.
class Traduccion : public prueba::PruebaQt {};

TEST_F(Traduccion, AWindowTranslatesItselfAndItsDirectChildrenOnly) {
  CargaIngles();
  QDialog dialogo;
  dialogo.setWindowTitle("Usuarios");
  auto* etiqueta = new QLabel("Usuario", &dialogo);
  auto* vacia = new QLabel("", &dialogo);
  auto* sin_traduccion = new QLabel("Texto sin traducción", &dialogo);
  // The group box is a direct child, so its title changes, while the label created inside it has
  // the group as parent and is out of reach.
  auto* grupo = new QGroupBox("Idioma actual y disponibles", &dialogo);
  auto* interior = new QLabel("Disponibles:", grupo);
  auto* edit = new QLineEdit("Usuario", &dialogo);
  auto* boton = new QPushButton("Cancelar", &dialogo);

  TraduceVentana(&dialogo);
  EXPECT_EQ(dialogo.windowTitle(), "Users");
  EXPECT_EQ(etiqueta->text(), "User");
  EXPECT_EQ(vacia->text(), "");
  EXPECT_EQ(sin_traduccion->text(), "Texto sin traducción");
  EXPECT_EQ(grupo->title(), "Current and available languages");
  EXPECT_EQ(interior->text(), "Disponibles:");  // a grandchild keeps its text
  EXPECT_EQ(edit->text(), "Usuario");           // an edit holds data
  EXPECT_EQ(boton->text(), "Cancel");
  // Neither the empty label nor the text with no translation raises a box.
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(Traduccion, AMenuTranslatesEveryItemAndSubmenuAndTheSubmenuStillOpens) {
  CargaIngles();
  QMenuBar barra;
  QMenu* archivo = barra.addMenu("&Archivo");
  QMenu* idioma = archivo->addMenu("Idioma");
  // Even positions read "Usuarios" and odd ones "Salir": 0, 2, 4 and 6 must become "Users", and 1,
  // 3, 5 and 7 "Exit".
  for (int i = 0; i < 8; ++i) idioma->addAction(i % 2 == 0 ? "Usuarios" : "Salir");
  archivo->addSeparator();
  QAction* salir = archivo->addAction("Salir");
  QAction* sin = archivo->addAction("Sin traducción");

  TraduceMenu(&barra);
  // The "&" that marks the shortcut letter is part of the text looked up and of its translation.
  EXPECT_EQ(archivo->menuAction()->text(), "&File");
  EXPECT_EQ(archivo->title(), "&File");
  EXPECT_EQ(idioma->menuAction()->text(), "Language");
  ASSERT_EQ(idioma->actions().size(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(idioma->actions()[i]->text(), i % 2 == 0 ? "Users" : "Exit");
  // Translating must change the texts in place: position 0 still opens the same submenu object and
  // position 1 is still the separator.
  EXPECT_EQ(archivo->actions()[0]->menu(), idioma);
  EXPECT_TRUE(archivo->actions()[1]->isSeparator());
  EXPECT_EQ(salir->text(), "Exit");
  EXPECT_EQ(sin->text(), "Sin traducción");
  EXPECT_TRUE(TextosCajas().empty());

  QMenu suelto;
  suelto.addAction("Usuarios");
  suelto.addAction("Salir");
  // The position counts from 0, so 1 is "Salir"; "Usuarios" stays Spanish although a translation
  // for it is loaded.
  TraduceItemMenu(&suelto, 1);
  EXPECT_EQ(suelto.actions()[0]->text(), "Usuarios");
  EXPECT_EQ(suelto.actions()[1]->text(), "Exit");
}

TEST_F(Traduccion, AnEmptyMenuIsReportedAndANullOneIgnored) {
  // TraduceMenu also takes a menu bar, so the cast says which kind of null pointer is meant.
  TraduceMenu(static_cast<QMenu*>(nullptr));
  EXPECT_TRUE(TextosCajas().empty());
  QMenu vacio;
  TraduceMenu(&vacio);
  // The size is asserted first because the next line indexes the list. The box quotes the
  // condition that failed.
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("n_items > 0"), std::string::npos);
}

TEST_F(Traduccion, MessageBoxesShowTheTranslatedOkButtonAndTheApplicationIcon) {
  CargaIngles();
  platform::MessageBoxRequest peticion;
  peticion.text = "Hola";
  peticion.caption = "Setara";
  // MB_DEFBUTTON2 makes the second button the default; with MB_OKCANCEL that is Cancel.
  peticion.style = MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2;
  auto caja = CreaCajaMensaje(peticion);
  ASSERT_NE(caja->button(QMessageBox::Ok), nullptr);
  EXPECT_EQ(caja->button(QMessageBox::Ok)->text(), "OK");
  EXPECT_EQ(caja->button(QMessageBox::Cancel)->text(), "Cancel");
  EXPECT_EQ(caja->defaultButton(), caja->button(QMessageBox::Cancel));
  EXPECT_EQ(caja->icon(), QMessageBox::Warning);
  EXPECT_FALSE(caja->windowIcon().isNull());
  EXPECT_EQ(caja->text(), "Hola");

  // Through the host, as every message box of the program goes: untranslated
  // the button reads the Spanish source.
  ReiniciaTraductor();
  UiHostQt host;
  // SetUiHost() returns the host it replaces. It has to be put back before the test ends, because
  // the new one is a local object.
  platform::UiHost* anterior = platform::SetUiHost(&host);
  QString boton;
  // Set before MensajeBox(), which does not return until a button is pressed. The button text is
  // copied out for the check that follows the call.
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* c = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(c, nullptr);
    boton = c->button(QMessageBox::Ok)->text();
    c->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MensajeBox("%s", "prueba"), IDOK);
  EXPECT_EQ(boton, "Aceptar");
  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
  // The request keeps its text and caption; only the style changes, so this box has a No button
  // for the new handler to press.
  peticion.style = MB_YESNO;
  EXPECT_EQ(host.ShowMessageBox(peticion), IDNO);
  platform::SetUiHost(anterior);
}

TEST_F(Traduccion, TheFailureDialogUnfoldsItsDetailsAndHasNoButtonForNone) {
  CDialogoFallo con(nullptr, "Fallo de comunicaciones", "línea 1\nlínea 2");
  auto* detalles = qobject_cast<QPlainTextEdit*>(ItemDialogo(&con, 1028));
  auto* boton = qobject_cast<QPushButton*>(ItemDialogo(&con, 1116));
  ASSERT_NE(detalles, nullptr);
  ASSERT_NE(boton, nullptr);
  EXPECT_EQ(detalles->toPlainText(), "línea 1\nlínea 2");
  EXPECT_EQ(qobject_cast<QLabel*>(ItemDialogo(&con, 1117))->text(), "Fallo de comunicaciones");
  EXPECT_TRUE(boton->isEnabled());
  EXPECT_EQ(boton->text(), ">>");
  // isHidden() reads the widget's own state. The dialog is never shown, so isVisible() would be
  // false whether the details were folded or not.
  EXPECT_TRUE(detalles->isHidden());
  boton->click();
  EXPECT_FALSE(detalles->isHidden());
  EXPECT_EQ(boton->text(), "<<");
  boton->click();
  EXPECT_TRUE(detalles->isHidden());

  // With empty details there is nothing to unfold, so the button is present but disabled.
  CDialogoFallo sin(nullptr, "Fallo", "");
  EXPECT_FALSE(qobject_cast<QPushButton*>(ItemDialogo(&sin, 1116))->isEnabled());
}

TEST_F(Traduccion, FileDialogsReadOpenOrSaveAndTheirLabelsAreTranslated) {
  CargaIngles();
  QFileDialog guardar;
  // Saving uses one word, "Save", for both the window title and the accept button.
  PreparaDialogoGuardar(&guardar);
  EXPECT_EQ(guardar.windowTitle(), "Save");
  EXPECT_EQ(guardar.labelText(QFileDialog::Accept), "Save");
  EXPECT_EQ(guardar.labelText(QFileDialog::LookIn), "Save in:");
  EXPECT_EQ(guardar.labelText(QFileDialog::Reject), "Cancel");
  QFileDialog abrir;
  PreparaDialogoAbrir(&abrir);
  EXPECT_EQ(abrir.windowTitle(), "Abrir");  // no translation loaded for it
  EXPECT_EQ(abrir.labelText(QFileDialog::LookIn), "Buscar en:");
  EXPECT_NE(ListaFicherosDeDialogo(&abrir), nullptr);
}

}  // namespace
