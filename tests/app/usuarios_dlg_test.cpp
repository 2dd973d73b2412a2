/*
 * Drives the login dialog, the user data dialog and the user management dialog as a person would,
 * by filling fields and pressing buttons, then checks the user list in memory and its file on
 * disk. Each test works on the list returned by ObtenUsuarios(), whose path the fixture points
 * into the test's directory. Users are first saved with GuardaListaUsuarios(), then a dialog is
 * opened on them. Dialogs that open modally are operated from a handler given to AlAbrirModal()
 * before the call that opens them.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "widgets/controles.h"
#include "app/usuarios_dlg.h"
#include "app/ventana_principal.h"
#include "tests/app/prueba_qt.h"

namespace {

class DialogosUsuarios : public prueba::PruebaQt {
 protected:
  // The base set-up runs first; after it the list's path leads to the test's own users.vq, so
  // saving touches no other file.
  void SetUp() override {
    PruebaQt::SetUp();
    ObtenUsuarios().path = (dir() / "users.vq").string();
  }
  // Builds a user from a plain code, which is stored enciphered; CodigoCoincide() later compares
  // the stored form with a plain text.
  static USUARIO Usuario(const char* nombre, const char* codigo, int32_t nivel) {
    USUARIO u;
    u.nombre = nombre;
    u.codigo = CifraCodigo(codigo);
    u.nivel_acceso = nivel;
    return u;
  }
};

// Types into the login dialog and presses a button.
void Teclea(QWidget* w, const char* nombre, const char* codigo, int boton) {
  // The login and data dialogs share the ids 1028 for the name and 1029 for the code, so this
  // helper serves both.
  qobject_cast<QLineEdit*>(ItemDialogo(w, 1028))->setText(nombre);
  qobject_cast<QLineEdit*>(ItemDialogo(w, 1029))->setText(codigo);
  qobject_cast<QPushButton*>(ItemDialogo(w, boton))->click();
}

TEST_F(DialogosUsuarios, TheLoginDialogAcceptsAKnownUserAndStaysOpenForAnUnknownOne) {
  CargaIngles();
  ASSERT_TRUE(GuardaListaUsuarios({Usuario("quandrel", "qox", NIVEL_SUPERUSUARIO)}));
  // Created before the login because the dialog is expected to take the main window as its parent.
  CVentanaPrincipal marco;
  InstalaDialogoIdentificacion();

  QString titulo;
  QWidget* padre = nullptr;
  bool codigo_oculto = false;
  bool niveles_vacios = false;
  // What the dialog shows is copied into locals, since the checks run after IdentificaUsuario()
  // has returned and the dialog has closed.
  prueba::AlAbrirModal([&](QWidget* w) {
    titulo = w->windowTitle();
    padre = w->parentWidget();
    auto* codigo = qobject_cast<QLineEdit*>(ItemDialogo(w, 1029));
    codigo_oculto = codigo->echoMode() == QLineEdit::Password;
    auto* niveles = qobject_cast<QComboBox*>(ItemDialogo(w, 1104));
    niveles_vacios = niveles->count() == 0 && !niveles->isEnabled();
    Teclea(w, "quandrel", "QOX", ID_ACEPTAR);  // codes are case-sensitive
    EXPECT_TRUE(w->isVisible());
    Teclea(w, "quandrel", "qox", ID_ACEPTAR);
  });
  EXPECT_TRUE(IdentificaUsuario());
  EXPECT_EQ(titulo, "Log in");
  EXPECT_EQ(padre, &marco);
  EXPECT_TRUE(codigo_oculto);
  EXPECT_TRUE(niveles_vacios);
  // Exactly one box: the attempt with "QOX" raised it, and the one with "qox" was accepted.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No existe un usuario con ese nombre y código"});
  EXPECT_EQ(UsuarioActual().nombre, "quandrel");
  EXPECT_TRUE(EsSuperusuario());

  // Forgets the user who has just logged in; otherwise the level check after the cancelled login
  // would still find "quandrel".
  FijaUsuarioActual(USUARIO{});
  // Name and code are valid here, so the refusal can come only from the Cancel button.
  prueba::AlAbrirModal([](QWidget* w) { Teclea(w, "quandrel", "qox", ID_CANCELAR); });
  EXPECT_FALSE(IdentificaUsuario());
  EXPECT_FALSE(TieneNivelConsulta());
  FijaDialogoIdentificacion(nullptr);
}

TEST_F(DialogosUsuarios, TheLevelsOfferedDependOnTheModeAndOnTheUser) {
  // The name and level given here must not survive: DU_NUEVO empties the name and sets
  // NIVEL_TOTAL.
  USUARIO nuevo = Usuario("x", "y", NIVEL_CONSULTA);
  CDlgDatosUsuario alta(nullptr, &nuevo, DU_NUEVO);
  EXPECT_EQ(nuevo.nombre, "");
  EXPECT_EQ(nuevo.nivel_acceso, NIVEL_TOTAL);
  // A new user is offered three levels. The superuser opened for modification sees a fourth, his
  // own, in a disabled list, so it cannot be changed.
  ASSERT_EQ(alta.Niveles()->count(), 3);
  EXPECT_EQ(alta.Niveles()->itemData(0).toInt(), NIVEL_CONSULTA);
  EXPECT_EQ(alta.Niveles()->currentData().toInt(), NIVEL_TOTAL);
  EXPECT_TRUE(alta.Niveles()->isEnabled());
  EXPECT_FALSE(alta.Niveles()->itemIcon(0).isNull());
  EXPECT_EQ(alta.Codigo()->echoMode(), QLineEdit::Password);

  USUARIO super = Usuario("root", "r", NIVEL_SUPERUSUARIO);
  CDlgDatosUsuario cambio(nullptr, &super, DU_MODIFICAR);
  EXPECT_EQ(cambio.Niveles()->count(), 4);
  EXPECT_EQ(cambio.Niveles()->currentData().toInt(), NIVEL_SUPERUSUARIO);
  EXPECT_FALSE(cambio.Niveles()->isEnabled());
  EXPECT_EQ(cambio.Nombre()->text(), "root");
  EXPECT_EQ(cambio.Codigo()->text(), "");  // a code is never shown
}

TEST_F(DialogosUsuarios, ManagementListsNamesAndLevelsAndRefusesToDeleteTheSuperusuario) {
  CargaIngles();
  ASSERT_TRUE(GuardaListaUsuarios({Usuario("root", "r", NIVEL_SUPERUSUARIO), Usuario("ana", "a", NIVEL_CONSULTA),
                                   Usuario("eva", "e", NIVEL_TOTAL)}));
  CDlgGestionaUsuarios d(nullptr, ObtenUsuarios());
  QTreeWidget* lista = d.Lista();
  ASSERT_EQ(lista->topLevelItemCount(), 3);
  EXPECT_EQ(lista->columnCount(), 2);
  EXPECT_EQ(lista->headerItem()->text(0), "User");
  EXPECT_EQ(lista->topLevelItem(1)->text(0), "ana");
  EXPECT_EQ(lista->topLevelItem(1)->text(1), "Consultas");
  // The first row is selected on opening and holds "root", so the OnBorrar() call below tries to
  // delete the superuser.
  EXPECT_TRUE(lista->topLevelItem(0)->isSelected());
  EXPECT_EQ(d.windowTitle(), "Users");

  d.OnBorrar();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"The superuser cannot be deleted"});
  EXPECT_EQ(lista->topLevelItemCount(), 3);

  // Delete on the last row: the new last row is selected; the file follows.
  d.show();
  // The key press needs a focused list, and focus needs an active window. The old selection is
  // cleared so that only "eva" is deleted.
  QApplication::setActiveWindow(&d);
  lista->clearSelection();
  lista->topLevelItem(2)->setSelected(true);
  lista->setFocus();
  QTest::keyClick(lista, Qt::Key_Delete);
  ASSERT_EQ(lista->topLevelItemCount(), 2);
  EXPECT_TRUE(lista->topLevelItem(1)->isSelected());
  // Two users remain, so the file holds 2 + 2 * 52 = 106 bytes; the deletion has reached the disk
  // without a separate save.
  EXPECT_EQ(prueba::LeeFichero(dir() / "users.vq").size(), 2u + 2u * 52u);

  // Drops the boxes recorded so far, so the comparison below sees only the message about the
  // missing selection.
  host().Clear();
  lista->clearSelection();
  d.OnModificar();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Ningún usuario seleccionado"});
}

TEST_F(DialogosUsuarios, NewUsersComeFromTheDataDialogAndAreWrittenAtOnce) {
  ASSERT_TRUE(GuardaListaUsuarios({Usuario("root", "r", NIVEL_SUPERUSUARIO)}));
  CDlgGestionaUsuarios d(nullptr, ObtenUsuarios());
  prueba::AlAbrirModal([](QWidget* w) {
    auto* niveles = qobject_cast<QComboBox*>(ItemDialogo(w, 1104));
    // The level is found by its stored value, not its position, so the order of the list does not
    // matter.
    niveles->setCurrentIndex(niveles->findData(NIVEL_MODIFICACION));
    Teclea(w, "nuevo", "n1", ID_ACEPTAR);
  });
  d.OnNuevo();
  ASSERT_EQ(d.Lista()->topLevelItemCount(), 2);
  // The new row becomes the selected one, which is what lets OnModificar() below act on "nuevo"
  // without selecting it again.
  EXPECT_TRUE(d.Lista()->topLevelItem(1)->isSelected());
  ASSERT_EQ(ObtenUsuarios().usuarios.size(), 2u);
  EXPECT_EQ(ObtenUsuarios().usuarios[1].nombre, "nuevo");
  EXPECT_EQ(ObtenUsuarios().usuarios[1].nivel_acceso, NIVEL_MODIFICACION);
  // The plain "n1" typed in the dialog must match the enciphered code kept in the list.
  EXPECT_TRUE(CodigoCoincide(ObtenUsuarios().usuarios[1].codigo, "n1"));
  EXPECT_EQ(prueba::LeeFichero(dir() / "users.vq").size(), 2u + 2u * 52u);

  // Modified with the code left empty: the code stays.
  prueba::AlAbrirModal([](QWidget* w) { Teclea(w, "nuevo", "", ID_ACEPTAR); });
  d.OnModificar();
  EXPECT_TRUE(CodigoCoincide(ObtenUsuarios().usuarios[1].codigo, "n1"));
  EXPECT_EQ(TextoAyudaBarraUsuarios(ID_USUARIO_BORRAR), "Borrar");
}

}  // namespace
