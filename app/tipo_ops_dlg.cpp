/*
 * Lays a frameless popup with a drop-down list over a cell, and hands the chosen option and the
 * way it was accepted back through the caller's two pointers. A key press comes in by the list's
 * event filter or by the dialog's own handler; both ask Tecla, which notes the key and ends the
 * popup through OnOK or OnCancel. Whichever of these runs first sets terminado_, and later calls
 * then do nothing. OnOK turns the noted key into the code that tells the caller where to go on.
 */
#include "app/tipo_ops_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstring>

#include "app/controles.h"
#include "core/avisos.h"

int CodigoNavegacion(int ult_tecla, bool con_shift) {
  switch (ult_tecla) {
    case Qt::Key_Tab: return con_shift ? ACEPTAR_ANTERIOR : ACEPTAR_SIGUIENTE;
    // Qt usually reports Shift+Tab as Key_Backtab, so both forms lead to the previous cell.
    case Qt::Key_Backtab: return ACEPTAR_ANTERIOR;
    case Qt::Key_Down: return ACEPTAR_SIGUIENTE;
    case Qt::Key_Up: return ACEPTAR_ANTERIOR;
    default: return ACEPTAR;
  }
}

CTIPO_OPSDialog::CTIPO_OPSDialog(QWidget* padre, const QRect& rect_celda, int* p_status, const TABLA_OPS& ops,
                                 int* p_valor)
    : QDialog(padre, Qt::Popup | Qt::FramelessWindowHint),
      rect_celda_(rect_celda),
      p_status_(p_status),
      p_valor_(p_valor) {
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  if (p_status_ != nullptr) *p_status_ = CANCELAR;
  combo_ = new QComboBox(this);
  PonIdControl(combo_, ID_COMBO_TIPO_OPS);
  combo_->setGeometry(0, 0, rect_celda.width(), rect_celda.height());
  combo_->clear();
  // Table order, not sorted; a current value no option has selects nothing.
  const int n = ops.p_ops != nullptr ? std::max<int32_t>(ops.n_ops, 0) : 0;
  int seleccion = -1;
  for (int i = 0; i < n; ++i) {
    const ELEM_OPS& o = ops.p_ops[i];
    // strnlen stops at the array's 32 bytes, so a text that fills it without a terminator is still
    // read within bounds.
    combo_->addItem(QString::fromUtf8(o.texto, static_cast<qsizetype>(strnlen(o.texto, sizeof o.texto))), o.valor);
    // With duplicate values the first option is the one selected.
    if (seleccion < 0 && p_valor_ != nullptr && o.valor == *p_valor_) seleccion = i;
  }
  combo_->setCurrentIndex(seleccion);
  AjustaCombo(combo_, n);
  combo_->installEventFilter(this);
  setGeometry(rect_celda);
  setFixedSize(rect_celda.size());
  combo_->setFocus();
}

bool CTIPO_OPSDialog::Tecla(QKeyEvent* evento) {
  ult_tecla_ = evento->key();
  con_shift_ = (evento->modifiers() & Qt::ShiftModifier) != 0;
  switch (evento->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter: OnOK(); return true;
    case Qt::Key_Escape: OnCancel(); return true;
    default: return false;
  }
}

bool CTIPO_OPSDialog::eventFilter(QObject* objeto, QEvent* evento) {
  // The arrows accept and move on instead of moving the list's selection.
  if (objeto == combo_ && evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento))) return true;
  return QDialog::eventFilter(objeto, evento);
}

void CTIPO_OPSDialog::keyPressEvent(QKeyEvent* evento) {
  if (!Tecla(evento)) QDialog::keyPressEvent(evento);
}

void CTIPO_OPSDialog::OnOK() {
  if (terminado_) return;
  terminado_ = true;
  // Accepting with nothing selected chooses nothing: the caller's value
  // stays and the popup counts as cancelled.
  const int indice = combo_->currentIndex();
  if (indice < 0) {
    if (p_status_ != nullptr) *p_status_ = CANCELAR;
    // The qualified name matters: the override of reject calls OnOK, which would return at
    // terminado_ and leave the popup open.
    QDialog::reject();
    return;
  }
  bool ok = false;
  const int valor = combo_->itemData(indice).toInt(&ok);
  ASERCION_TEXTO(ok, "valor != CB_ERR");
  if (p_valor_ != nullptr && ok) *p_valor_ = valor;
  if (p_status_ != nullptr) *p_status_ = ok ? CodigoNavegacion(ult_tecla_, con_shift_) : CANCELAR;
  QDialog::accept();
}

void CTIPO_OPSDialog::OnCancel() {
  if (terminado_) return;
  terminado_ = true;
  if (p_status_ != nullptr) *p_status_ = CANCELAR;
  QDialog::reject();
}

// Esc does not come this way, as Tecla sends it to OnCancel.
void CTIPO_OPSDialog::reject() {
  OnOK();
}
