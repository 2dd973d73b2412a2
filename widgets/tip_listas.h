#pragma once
// Tracking tooltips that show the whole text a list item or a combo box
// cuts off: over the item under the mouse in a list, over the text area in
// a drop-down combo box, whose own list tips its items the same way. A
// timer takes the tip away once the mouse has left.

#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractItemView;
class QLabel;
class QTimer;

// The tip label the two share: highlight colours, no margins, the
// control's font.
QLabel* CreaTipSeguimiento(QWidget* control, bool con_borde);

class CXTipListBox : public QObject {
 public:
  // Attaches to the list (its viewport's mouse moves); lives as its child.
  explicit CXTipListBox(QAbstractItemView* lista);
  ~CXTipListBox() override;

  QLabel* Tip() const { return tip_; }
  int UltimoIndice() const { return ultimo_; }
  // The 80 ms check: the tip goes once the cursor has left the list.
  void OnTimer();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void OnMouseMove(const QPoint& punto);
  void Apaga();

  QAbstractItemView* lista_;
  // Compared, never used, once the list is going: its viewport goes first.
  QPointer<QWidget> cliente_;
  int ultimo_ = -1;
  QLabel* tip_;
  QTimer* timer_;
};

class CXTipComboBox : public QComboBox {
 public:
  explicit CXTipComboBox(QWidget* padre = nullptr);
  ~CXTipComboBox() override;

  QLabel* Tip() const { return tip_; }
  // The drop-down list's tips, once the list has first opened.
  CXTipListBox* ListaTip() const { return lista_; }
  // The client area less the drop-down button.
  QRect AreaTexto() const;
  void OnTimer();
  void showPopup() override;

 protected:
  void mouseMoveEvent(QMouseEvent* evento) override;

 private:
  void Apaga();

  CXTipListBox* lista_ = nullptr;
  QLabel* tip_;
  QTimer* timer_;
};
