#include "widgets/tipo_ops_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cstring>

#include "widgets/controles.h"
#include "core/avisos.h"

void PonTextoOpcion(ELEM_OPS* op, const std::string& texto) {
  if (op == nullptr) return;
  std::size_t n = std::min(texto.size(), sizeof op->texto - 1);
  // Never half a character: back to the start of the one cut.
  while (n > 0 && n < texto.size() && (static_cast<unsigned char>(texto[n]) & 0xC0) == 0x80) --n;
  std::memcpy(op->texto, texto.data(), n);
  std::memset(op->texto + n, 0, sizeof op->texto - n);
}

CTIPO_OPSDialog::CTIPO_OPSDialog(QWidget* padre, const QRect& rect_celda, int* p_status, const TABLA_OPS& ops,
                                 int* p_valor)
    : CDialogoTipo(padre, DLG_TIPO_OPS, &rect_celda_, nullptr, p_status, true),
      rect_celda_(rect_celda),
      p_valor_(p_valor) {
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
    combo_->addItem(QString::fromUtf8(o.texto, static_cast<qsizetype>(strnlen(o.texto, sizeof o.texto))), o.valor);
    if (seleccion < 0 && p_valor_ != nullptr && o.valor == *p_valor_) seleccion = i;
  }
  combo_->setCurrentIndex(seleccion);
  AjustaCombo(combo_, n);
  VigilaTeclas(combo_);
  setGeometry(rect_celda);
  setFixedSize(rect_celda.size());
  combo_->setFocus();
}

void CTIPO_OPSDialog::OnOK() {
  if (Terminado()) return;
  // Accepting with nothing selected chooses nothing: the caller's value
  // stays and the popup counts as cancelled.
  const int indice = combo_->currentIndex();
  if (indice < 0) {
    TerminaCancelando();
    return;
  }
  bool ok = false;
  const int valor = combo_->itemData(indice).toInt(&ok);
  ASERCION_TEXTO(ok, "valor != CB_ERR");
  if (!ok) {
    TerminaCancelando();
    return;
  }
  if (p_valor_ != nullptr) *p_valor_ = valor;
  TerminaAceptando();
}
