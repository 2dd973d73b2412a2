#pragma once
// Flicker-free painting: what is drawn through the context goes into a pixmap
// of the painted rectangle, filled first with the target's background, and
// reaches the target in one copy when the context ends. On a printer there
// is nothing to flicker: the drawing goes straight to the target.

#include <QPainter>
#include <QPixmap>
#include <QRect>

class CMemDC {
 public:
  // The rectangle in the target's logical coordinates; an empty one takes
  // the target's clip rectangle, or its whole device without a clip.
  explicit CMemDC(QPainter* pDC, const QRect& rect = QRect());
  ~CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  // Where to draw, in the same coordinates as the target.
  QPainter* operator->() { return pintor_; }
  QPainter* Pintor() { return pintor_; }
  // False when the drawing goes straight to the target (a printer).
  bool EnMemoria() const { return en_memoria_; }
  const QRect& Rect() const { return rect_; }

 private:
  QPainter* destino_;
  QPainter* pintor_;
  QPainter memoria_;
  QPixmap bitmap_;
  QRect rect_;
  bool en_memoria_ = false;
};
