#pragma once
// A column's divider dragged as the mouse does it: shared by the panel and
// window tests and by the pictures of the roads.

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QWidget>

namespace prueba {

// The user drags the right divider of a column of the list's header until
// the column is that wide, as the mouse does it.
inline void ArrastraDivisor(QTreeView* lista, int columna, int ancho) {
  QHeaderView* cabecera = lista->header();
  QWidget* v = cabecera->viewport();
  const int borde = cabecera->sectionViewportPosition(columna) + cabecera->sectionSize(columna) - 1;
  const QPoint desde(borde, cabecera->height() / 2);
  const QPoint hasta(borde - (cabecera->sectionSize(columna) - ancho), desde.y());
  const auto envia = [v](QEvent::Type tipo, const QPoint& p, Qt::MouseButton boton, Qt::MouseButtons botones) {
    QMouseEvent e(tipo, QPointF(p), QPointF(v->mapToGlobal(p)), boton, botones, Qt::NoModifier);
    QApplication::sendEvent(v, &e);
  };
  envia(QEvent::MouseButtonPress, desde, Qt::LeftButton, Qt::LeftButton);
  envia(QEvent::MouseMove, hasta, Qt::NoButton, Qt::LeftButton);
  envia(QEvent::MouseButtonRelease, hasta, Qt::LeftButton, Qt::NoButton);
}

}  // namespace prueba
