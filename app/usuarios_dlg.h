#pragma once
// The users dialogs: the login and the data of one user (dialog 320), and
// the management of the users (dialog 314), which writes the users file
// after every change. No code is ever shown: the code fields take a new code.

#include <QDialog>

#include <vector>

#include "widgets/dibujo.h"
#include "core/usuarios.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

// Commands of the management toolbar.
constexpr int ID_USUARIO_NUEVO = 40044;
constexpr int ID_USUARIO_MODIFICAR = 40045;
constexpr int ID_USUARIO_BORRAR = 40046;

class CDlgDatosUsuario : public QDialog {
 public:
  // Mode 0 (new) empties the user's name and code and sets level 30; mode 2
  // (login) empties its name and code.
  CDlgDatosUsuario(QWidget* padre, USUARIO* usuario, int modo);
  void OnOK();
  void LlenaComboNiveles();
  void VaciaComboNiveles();
  QLineEdit* Nombre() const { return nombre_; }
  QLineEdit* Codigo() const { return codigo_; }
  QComboBox* Niveles() const { return niveles_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  USUARIO* usuario_;
  int modo_;
  QLineEdit* nombre_ = nullptr;
  QLineEdit* codigo_ = nullptr;
  QComboBox* niveles_ = nullptr;
  ListaImagenes imagenes_;
};

class CDlgGestionaUsuarios : public QDialog {
 public:
  CDlgGestionaUsuarios(QWidget* padre, const CONJUNTO_USUARIOS& conjunto);
  void OnNuevo();
  void OnModificar();
  void OnBorrar();
  void OnOK();
  // Refills the rows and selects one (none for -1).
  void LlenaLista(int seleccion);
  QTreeWidget* Lista() const { return lista_; }
  const std::vector<USUARIO>& Usuarios() const { return usuarios_; }

 private:
  // The only selected row, or -1 (said to the user) when not exactly one.
  int FilaSeleccionada();

  std::vector<USUARIO> usuarios_;
  QTreeWidget* lista_ = nullptr;
};

// The tooltip of a toolbar command.
QString TextoAyudaBarraUsuarios(int comando);
// The main window's command "Usuarios" on the program's users.
void GestionaUsuarios(QWidget* marco);
// Makes the login show dialog 320 in mode 2, owned by the main window.
void InstalaDialogoIdentificacion();
