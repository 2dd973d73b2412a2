#include "views/records/mem_dc.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include "core/avisos.h"

namespace {

bool EsImpresora(QPainter* p) {
  const QPaintDevice* d = p->device();
  return d != nullptr && d->devType() == QInternal::Printer;
}

}  // namespace

CMemDC::CMemDC(QPainter* pDC, const QRect& rect) : destino_(pDC), pintor_(pDC) {
  ASERCION_TEXTO(pDC != nullptr, "pDC != NULL");
  if (pDC == nullptr || !pDC->isActive()) return;
  en_memoria_ = !EsImpresora(pDC);
  if (!rect.isEmpty()) {
    rect_ = rect;
  } else if (pDC->hasClipping()) {
    rect_ = pDC->clipBoundingRect().toAlignedRect();
  } else if (pDC->device() != nullptr) {
    rect_ = pDC->transform().inverted().mapRect(QRect(0, 0, pDC->device()->width(), pDC->device()->height()));
  }
  if (en_memoria_ && !rect_.isEmpty()) {
    // The pixmap covers the rectangle in device pixels, so the copy at the
    // end is one to one.
    const QRect dispositivo = pDC->transform().mapRect(rect_);
    const qreal escala = pDC->device() != nullptr ? pDC->device()->devicePixelRatioF() : 1.0;
    bitmap_ = QPixmap(dispositivo.size() * escala);
    bitmap_.setDevicePixelRatio(escala);
    memoria_.begin(&bitmap_);
    // The target's mapping, moved so that the rectangle's corner is the
    // pixmap's origin.
    QTransform t = pDC->transform();
    t *= QTransform::fromTranslate(-dispositivo.left(), -dispositivo.top());
    memoria_.setTransform(t);
    memoria_.setFont(pDC->font());
    memoria_.setPen(pDC->pen());
    memoria_.setBackground(pDC->background());
    memoria_.setRenderHints(pDC->renderHints());
    pintor_ = &memoria_;
  } else {
    en_memoria_ = false;
  }
  if (!rect_.isEmpty()) pintor_->fillRect(rect_, destino_->background());
}

CMemDC::~CMemDC() {
  if (!en_memoria_) return;
  memoria_.end();
  // Copied at the rectangle's place, whatever the target's clip.
  destino_->save();
  const QRect dispositivo = destino_->transform().mapRect(rect_);
  destino_->resetTransform();
  destino_->drawPixmap(dispositivo.topLeft(), bitmap_);
  destino_->restore();
}
