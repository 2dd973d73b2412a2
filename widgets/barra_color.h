#pragma once
// The toolbar of the right-hand view and of the session tree: the free space
// to the right of its last button is a grey band with a message text,
// shortened with dots to fit; a click on the band shows the other end of a
// long text. An optional tip shows over the band.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QToolBar>

class CToolBarCtrlColor : public QToolBar {
 public:
  // The colour is accepted and not used: the bar takes the button face of the
  // palette. tip: the band's tip text (UTF-8), or null for none.
  CToolBarCtrlColor(QWidget* padre, const QColor& color, const char* tip);

  // Lays the bar out again, takes the text (at most kMaxTextoBarra
  // characters) and repaints.
  void PonTextoBarra(const QString& texto);

  // The free space right of the last button, 2 pixels in from the last
  // button and from the top, right and bottom edges.
  QRect RectBanda() const;
  bool TextoMostrado() const { return texto_mostrado_; }
  const QString& TextoBarra() const { return texto_barra_; }
  // True while the text's end is shown (right-aligned, dots at its start).
  bool PuntosAlInicio() const { return puntos_al_inicio_; }
  bool TieneTip() const { return tiene_tip_; }
  const QString& TextoTip() const { return texto_tip_; }
  // The rectangle the tip answers over, set at each layout.
  QRect RectTip() const { return rect_tip_; }
  const QFont& FuenteBanda() const { return fuente_banda_; }

  static constexpr int kMaxTextoBarra = 255;
  static constexpr int kMaxTextoTip = 254;

 protected:
  bool event(QEvent* evento) override;
  void paintEvent(QPaintEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;

 private:
  bool texto_mostrado_ = false;
  bool tiene_tip_ = false;
  QString texto_barra_;
  QString texto_tip_;
  bool puntos_al_inicio_ = true;
  QFont fuente_banda_;
  QRect rect_tip_;
};
