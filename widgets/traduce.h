#pragma once
// Every dialog and menu is designed in Spanish and translated when it is
// shown: a dialog translates its own title and the texts of its direct
// controls, a menu every item and submenu, and the file dialogs their
// labels.

class QFileDialog;
class QMenu;
class QMenuBar;
class QWidget;

// The window's text (a control's text, or a window's title) replaced by its
// translation when it is not empty.
void TraduceTextoVentana(QWidget* ventana);
// The window and each of its direct children; grandchildren keep theirs.
void TraduceVentana(QWidget* ventana);
// Every item but separators, and every submenu below them. A null menu is
// ignored; an empty one is reported.
void TraduceMenu(QMenu* menu);
void TraduceMenu(QMenuBar* menu);
// One item by position, without its submenu.
void TraduceItemMenu(QMenu* menu, int posicion);
void TraduceItemMenu(QMenuBar* menu, int posicion);

// A file dialog made ready to show: the program's own dialog, its title and
// OK button reading "Abrir" (or "Guardar") and its labels translated.
void PreparaDialogoAbrir(QFileDialog* dialogo);
void PreparaDialogoGuardar(QFileDialog* dialogo);
