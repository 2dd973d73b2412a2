#pragma once
// The title tip of the owner-drawn lists: a bordered popup laid exactly over
// a cell whose text is cut off, showing the whole text. It holds the mouse
// while shown, vanishes when the mouse leaves the cell, on any key and on
// any button press, and passes what it caught on to the window below.

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QMouseEvent;
class QTreeWidget;

class CTitleTip : public QWidget {
 public:
  CTitleTip();
  ~CTitleTip() override;

  // The list (the widget whose client coordinates the cells use) the tip
  // serves; the tip goes with it. Owners call it once, after creating
  // themselves.
  bool Create(QWidget* padre);
  // The cell in the parent's coordinates; desp is where the text starts in
  // it. Shown only when the text does not fit.
  void ShowTip(const QRect& celda, const QString& texto, int desp);

  QWidget* Padre() const { return padre_; }
  QString Texto() const { return texto_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void mouseReleaseEvent(QMouseEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void Oculta();
  // The widget under a screen point once the tip is hidden; the parent
  // when none is found.
  QWidget* VentanaEnPunto(const QPoint& global) const;
  void Reenvia(QWidget* destino, QEvent::Type tipo, const QMouseEvent* evento);

  QPointer<QWidget> padre_;
  int64_t ultima_pulsacion_ = 0;
  bool hubo_pulsacion_ = false;
  // The cell in the tip's own coordinates, one pixel larger at its left,
  // top and bottom: left, top, right and bottom edges, the last two
  // exclusive.
  int seguir_izq_ = 0;
  int seguir_arriba_ = 0;
  int seguir_der_ = 0;
  int seguir_abajo_ = 0;
  QString texto_;
  int y_texto_ = 0;
  QPointer<QWidget> destino_pulsacion_;
};

// The title tip of a list's cells: on a move of the mouse with no button or
// modifier held, the list's rule gives, for the row and column under it, the
// text and where that text starts in the cell; the tip shows it when it does
// not fit. A rule answering false offers no tip there. The list's own move
// handling follows in every case. It goes with the list.
class TituloTipLista : public QObject {
 public:
  using Regla = std::function<bool(int fila, int columna, const QRect& celda, QString* texto, int* desp)>;
  TituloTipLista(QTreeWidget* lista, Regla regla);

  CTitleTip* Tip() const { return tip_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QTreeWidget* lista_;
  QWidget* viewport_;
  Regla regla_;
  CTitleTip* tip_;
};

// The rule of the lists whose tip covers the name column only: the text
// starts past the row's indent and picture, (depth + 2) row heights less one
// pixel in, and is offered only while that is inside the cell.
bool ReglaTipColumnaNombre(QTreeWidget* lista, int fila, int columna, const QRect& celda, QString* texto, int* desp);
