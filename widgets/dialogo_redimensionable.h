#pragma once
// The base of the dialogs the user may resize. Each anchored control keeps
// the pixel distance of its corners from two anchor points given in percent
// of the client area; the dialog cannot shrink below its opening size and
// shows a size grip in its bottom-right corner unless maximised.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

class QSizeGrip;

// Anchor points: percent of the client width and height.
constexpr QPoint ANCLA_SUP_IZQ{0, 0};
constexpr QPoint ANCLA_SUP_CENTRO{50, 0};
constexpr QPoint ANCLA_SUP_DER{100, 0};
constexpr QPoint ANCLA_MEDIO_IZQ{0, 50};
constexpr QPoint ANCLA_CENTRO{50, 50};
constexpr QPoint ANCLA_MEDIO_DER{100, 50};
constexpr QPoint ANCLA_INF_IZQ{0, 100};
constexpr QPoint ANCLA_INF_CENTRO{50, 100};
constexpr QPoint ANCLA_INF_DER{100, 100};
// As a bottom-right anchor: the same point as the top-left one.
constexpr QPoint NOANCHOR{-1, -1};

class CResizableDialog : public QDialog {
 public:
  explicit CResizableDialog(QWidget* padre);

  // Fixes the opening size as the smallest one and starts laying out. A
  // dialog built with a layout has its controls placed by it at the current
  // size once, then the layout is dropped: from here the anchors rule.
  virtual void OnInitDialog();
  // Adds a child control; a control anchored twice is moved by both
  // entries, the later one last.
  void AnchorControl(QWidget* control, QPoint sup_izq, QPoint inf_der = NOANCHOR);
  // Places every anchored control for the current client size.
  virtual void LayoutControls();

  bool Inicializado() const { return inicializado_; }
  QSizeGrip* Grip() const { return grip_; }
  QRect RectGrip() const { return rect_grip_; }
  // Where the control would go for this client size.
  QRect RectAnclado(const QWidget* control, QSize cliente) const;

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  void changeEvent(QEvent* evento) override;

 private:
  struct Layout {
    QWidget* ventana = nullptr;
    bool ajusta_scroll_h = false;  // list boxes
    bool repintar = false;         // text labels, repainted at once after a move
    QPoint ancla_sup_izq;
    QPoint desp_sup_izq;
    QPoint ancla_inf_der;
    QPoint desp_inf_der;
  };
  void Coloca(QSize cliente);
  static QRect Rect(const Layout& l, QSize cliente);

  bool muestra_grip_ = true;
  bool inicializado_ = false;
  QSize tam_grip_;
  QRect rect_grip_;
  QSize tam_minimo_;
  QSizeGrip* grip_ = nullptr;
  std::vector<Layout> layout_;
};
