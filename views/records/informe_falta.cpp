#include "views/records/informe_falta.h"

#include "views/records/filas_registros.h"

CFaltaScrollView::CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico)
    : QScrollArea(vista), CPanel(vista), p_LD_(p_LD), diagnostico_(diagnostico) {
  texto_ = new QLabel(this);
  texto_->setFont(fuente);
  setWidget(texto_);
  setWidgetResizable(true);
  setGeometry(0, 0, 0, 0);
  show();
}

CFaltaScrollView::~CFaltaScrollView() = default;

void CFaltaScrollView::PonFalta(const FALTA_REG* p_falta) {
  p_falta_ = p_falta;
  texto_->setText(p_falta != nullptr ? QString::fromStdString(TextoFechaRegistro(p_falta->fecha_inicio)) : QString());
}
