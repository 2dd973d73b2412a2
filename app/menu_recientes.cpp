/*
 * Keeps a block of recent-file commands below an anchor action of a menu. An entry of the block is
 * recognised by the id kept in its action's data, so a rebuild can delete the old block up to the
 * first foreign item and insert the new one in front of that item without piling up entries.
 */
#include "app/menu_recientes.h"

#include <QAction>
#include <QMenu>

int IdComandoAccion(const QAction* accion) {
  if (accion == nullptr || accion->isSeparator()) return 0;
  return accion->data().toInt();
}

QAction* AnadeComandoMenu(QMenu* menu, const QString& texto, int id) {
  QAction* accion = menu->addAction(texto);
  accion->setData(id);
  return accion;
}

void ActualizaMenuRecientes(QMenu* menu, int /*indice_popup*/, const LISTA_RECIENTES& lista, bool habilitadas) {
  if (menu == nullptr) return;
  const QList<QAction*> acciones = menu->actions();
  qsizetype ancla = 0;
  while (ancla < acciones.size() && IdComandoAccion(acciones[ancla]) != lista.id_ancla) ++ancla;
  if (ancla == acciones.size()) return;

  // The old entries and separators go up to the first other item.
  QAction* siguiente = nullptr;
  for (qsizetype i = ancla + 1; i < acciones.size(); ++i) {
    QAction* a = acciones[i];
    if (!a->isSeparator() && !EsIdReciente(lista, IdComandoAccion(a))) {
      siguiente = a;
      break;
    }
    menu->removeAction(a);
    // removeAction only detaches the action; it is deleted only when this menu is its parent,
    // because an action owned elsewhere may still be in use.
    if (a->parent() == menu) delete a;
  }
  if (lista.entradas.empty()) return;

  menu->insertSeparator(siguiente);
  for (std::size_t i = 0; i < lista.entradas.size(); ++i) {
    const std::string texto = TextoMenuReciente(static_cast<int>(i) + 1, lista.entradas[i].nombre);
    auto* accion = new QAction(QString::fromStdString(texto), menu);
    accion->setData(lista.id_base + static_cast<int>(i));
    accion->setEnabled(habilitadas);
    menu->insertAction(siguiente, accion);
  }
  if (siguiente != nullptr) menu->insertSeparator(siguiente);
}
