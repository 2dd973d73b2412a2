/*
 * Keeps the controls of a resizable dialog in place by anchoring their corners to percentages of
 * the client size. OnInitDialog freezes the geometry the Qt layout gave, AnchorControl then
 * records each control's offsets from its anchors at the current size, and every later resize or
 * window state change goes through Coloca, which recomputes the rectangles from those records.
 * Anchoring therefore has to come after OnInitDialog, while the controls stand at their initial
 * positions.
 */
#include "widgets/dialogo_redimensionable.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>

#include "core/avisos.h"

CResizableDialog::CResizableDialog(QWidget* padre) : QDialog(padre) {
  const int ancho = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  tam_grip_ = QSize(ancho, ancho);
  grip_ = new QSizeGrip(this);
  grip_->resize(tam_grip_);
}

void CResizableDialog::OnInitDialog() {
  // The layout places the children one last time and is then deleted, which leaves the widgets
  // alive; if kept, it would move them again on each resize and override the anchors.
  if (QLayout* inicial = layout()) {
    inicial->setGeometry(rect());
    delete inicial;
  }
  rect_grip_ = QRect(QPoint(width() - tam_grip_.width(), height() - tam_grip_.height()), tam_grip_);
  grip_->setGeometry(rect_grip_);
  grip_->raise();
  grip_->setVisible(muestra_grip_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)));
  // The initial size becomes the smallest one the user can drag to.
  tam_minimo_ = size();
  setMinimumSize(tam_minimo_);
  inicializado_ = true;
}

void CResizableDialog::AnchorControl(QWidget* control, QPoint sup_izq, QPoint inf_der) {
  ASERCION_TEXTO(control != nullptr, "wnd != NULL && ::IsWindow(wnd)");
  if (control == nullptr) return;
  // Placed in the dialog's client coordinates: a child of the dialog itself.
  ASERCION_TEXTO(control->parentWidget() == this, "::IsChild(*this, wnd)");
  ASERCION_TEXTO(sup_izq != NOANCHOR, "tl_type != NOANCHOR");
  Layout l;
  l.ventana = control;
  l.ajusta_scroll_h = qobject_cast<QListView*>(control) != nullptr;
  if (const auto* etiqueta = qobject_cast<QLabel*>(control)) l.repintar = !etiqueta->text().isEmpty();
  // With a single anchor both corners shift by the same amount, so the control moves but keeps its
  // size.
  if (inf_der == NOANCHOR) inf_der = sup_izq;
  const int w = width();
  const int h = height();
  const QRect r = control->geometry();
  l.ancla_sup_izq = sup_izq;
  l.ancla_inf_der = inf_der;
  // Corners as the exclusive right and bottom edges, divisions truncating.
  l.desp_sup_izq = QPoint(r.left() - sup_izq.x() * w / 100, r.top() - sup_izq.y() * h / 100);
  // For example, in a dialog 400 wide, a button at 300 with width 80 anchored at 100% stores -100
  // and -20; at width 500 Rect gives 400 to 480.
  l.desp_inf_der = QPoint(r.left() + r.width() - inf_der.x() * w / 100, r.top() + r.height() - inf_der.y() * h / 100);
  layout_.push_back(l);
}

QRect CResizableDialog::Rect(const Layout& l, QSize cliente) {
  const int w = cliente.width();
  const int h = cliente.height();
  const int izq = l.ancla_sup_izq.x() * w / 100 + l.desp_sup_izq.x();
  const int arriba = l.ancla_sup_izq.y() * h / 100 + l.desp_sup_izq.y();
  const int der = l.ancla_inf_der.x() * w / 100 + l.desp_inf_der.x();
  const int abajo = l.ancla_inf_der.y() * h / 100 + l.desp_inf_der.y();
  return QRect(izq, arriba, der - izq, abajo - arriba);
}

// Gives a null rectangle for a control that was not anchored; if it was anchored twice, the last
// record counts.
QRect CResizableDialog::RectAnclado(const QWidget* control, QSize cliente) const {
  QRect r;
  for (const Layout& l : layout_) {
    if (l.ventana == control) r = Rect(l, cliente);
  }
  return r;
}

void CResizableDialog::LayoutControls() { Coloca(size()); }

void CResizableDialog::Coloca(QSize cliente) {
  rect_grip_ = QRect(QPoint(cliente.width() - tam_grip_.width(), cliente.height() - tam_grip_.height()), tam_grip_);
  grip_->setGeometry(rect_grip_);
  grip_->raise();
  std::vector<QWidget*> repintar;
  setUpdatesEnabled(false);
  for (Layout& l : layout_) {
    const QRect nuevo = Rect(l, cliente);
    const QRect viejo = l.ventana->geometry();
    if (nuevo == viejo) continue;
    if (l.ajusta_scroll_h) {
      // A list scrolled to the right whose range shrinks below the position
      // shows stale columns until it is painted again.
      const QScrollBar* barra = static_cast<QListView*>(l.ventana)->horizontalScrollBar();
      // Read before the move, while the range still matches the old width: with maximum 120,
      // position 100 and 50 pixels of widening, 70 < 100 asks for a repaint.
      const int limite = barra->maximum();
      l.repintar = limite > 0 && limite - (nuevo.width() - viejo.width()) < barra->value();
    }
    l.ventana->setGeometry(nuevo);
    if (l.repintar) repintar.push_back(l.ventana);
  }
  setUpdatesEnabled(true);
  // Has to follow the re-enabling of updates, since repaint() does nothing while they are
  // disabled.
  for (QWidget* w : repintar) w->repaint();
}

void CResizableDialog::resizeEvent(QResizeEvent* evento) {
  QDialog::resizeEvent(evento);
  if (inicializado_ && !(windowState() & Qt::WindowMinimized)) LayoutControls();
}

void CResizableDialog::changeEvent(QEvent* evento) {
  QDialog::changeEvent(evento);
  if (evento->type() != QEvent::WindowStateChange || !inicializado_) return;
  const Qt::WindowStates estado = windowState();
  grip_->setVisible(muestra_grip_ && !(estado & (Qt::WindowMaximized | Qt::WindowFullScreen)));
  // Minimised, the client area has no size; restoring lays out again.
  if (estado & Qt::WindowMinimized) {
    // Nothing is lost at size zero, because rectangles come from the stored offsets and not from
    // the current geometry.
    Coloca(QSize(0, 0));
  } else {
    LayoutControls();
  }
}
