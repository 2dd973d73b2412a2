/*
 * Replaces the texts of windows, menus and file dialogs, in place, by what Traduce returns for
 * them. Each text is read from the widget or action, cut to a maximum length, looked up and
 * written back, so a second pass would look up the translation instead of the Spanish text. Menus
 * are walked recursively, windows one level deep.
 */
#include "widgets/traduce.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "core/traductor.h"

namespace {

constexpr int kMaxTextoVentana = 255;
constexpr int kMaxTextoMenu = 127;

QString Traducido(const QString& texto) {
  // The temporary from toUtf8() lives until the whole expression ends, so the pointer given to
  // Traduce stays valid while fromUtf8 copies the result.
  return QString::fromUtf8(Traduce(texto.toUtf8().constData()));
}

void TraduceAccion(QAction* accion) {
  if (accion == nullptr || accion->isSeparator()) return;
  // The cut comes before the lookup: an item of 130 UTF-16 units is looked up by its first 127 and
  // the other three are lost.
  const QString texto = accion->text().left(kMaxTextoMenu);
  if (!texto.isEmpty()) accion->setText(Traducido(texto));
}

void TraduceAcciones(const QList<QAction*>& acciones) {
  if (acciones.isEmpty()) {
    AsercionFallida(__FILE__, __LINE__, "n_items > 0");
    return;
  }
  for (QAction* accion : acciones) {
    TraduceAccion(accion);
    // TraduceMenu comes back to this function with the submenu's items, so nesting is followed at
    // each level and an empty submenu is reported too.
    if (QMenu* submenu = accion->menu()) TraduceMenu(submenu);
  }
}

}  // namespace

void TraduceTextoVentana(QWidget* ventana) {
  if (ventana == nullptr) return;
  // Edits and combo boxes hold data, not captions: a text box's contents
  // (a file's preview, a box's explanation) would also be cut to a caption's
  // length.
  if (qobject_cast<QLineEdit*>(ventana) != nullptr || qobject_cast<QComboBox*>(ventana) != nullptr ||
      qobject_cast<QPlainTextEdit*>(ventana) != nullptr || qobject_cast<QTextEdit*>(ventana) != nullptr) {
    return;
  }
  const QString texto = TextoControl(ventana).left(kMaxTextoVentana);
  if (!texto.isEmpty()) PonTextoControl(ventana, Traducido(texto));
}

void TraduceVentana(QWidget* ventana) {
  if (ventana == nullptr) return;
  TraduceTextoVentana(ventana);
  for (QObject* hijo : ventana->children()) {
    auto* w = qobject_cast<QWidget*>(hijo);
    // A child that is a window of its own, such as a nested dialog, keeps its text.
    if (w != nullptr && !w->isWindow()) TraduceTextoVentana(w);
  }
}

void TraduceMenu(QMenu* menu) {
  if (menu == nullptr) return;
  TraduceAcciones(menu->actions());
}

void TraduceMenu(QMenuBar* menu) {
  if (menu == nullptr) return;
  TraduceAcciones(menu->actions());
}

void TraduceItemMenu(QMenu* menu, int posicion) {
  // Positions count separators too, and with three actions only 0 to 2 pass; one that lands on a
  // separator changes nothing.
  if (menu == nullptr || posicion < 0 || posicion >= menu->actions().size()) return;
  TraduceAccion(menu->actions().at(posicion));
}

void TraduceItemMenu(QMenuBar* menu, int posicion) {
  if (menu == nullptr || posicion < 0 || posicion >= menu->actions().size()) return;
  TraduceAccion(menu->actions().at(posicion));
}

void PreparaDialogoAbrir(QFileDialog* dialogo) {
  if (dialogo == nullptr) return;
  TraduceDialogoFichero(dialogo, true);
  const QString abrir = QString::fromUtf8(Traduce("Abrir"));
  dialogo->setWindowTitle(abrir);
  dialogo->setLabelText(QFileDialog::Accept, abrir);
}

void PreparaDialogoGuardar(QFileDialog* dialogo) {
  if (dialogo == nullptr) return;
  TraduceDialogoFichero(dialogo, false);
  const QString guardar = QString::fromUtf8(Traduce("Guardar"));
  dialogo->setWindowTitle(guardar);
  dialogo->setLabelText(QFileDialog::Accept, guardar);
}
