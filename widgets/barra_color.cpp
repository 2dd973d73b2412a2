/*
 * Paints the free space of a toolbar as a text band and answers clicks and tips over it. RectBanda
 * works the band out afresh for each paint and click, while the tip relies on the copy resizeEvent
 * leaves in rect_tip_. PonTextoBarra therefore forces a resize event before it stores the text, so
 * that the copy follows buttons added or hidden since the last layout. A left click only flips
 * puntos_al_inicio_; the next paint reads it to choose the end that is cut and the alignment.
 */
#include "widgets/barra_color.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "widgets/dibujo.h"
#include "core/comunes_dibujo.h"
#include "widgets/controles.h"
#include "core/avisos.h"

namespace {

// The first n characters, never half of a surrogate pair.
QString Recorta(const QString& texto, int n) {
  // left counts UTF-16 units, so a cut between the two halves of a pair leaves a lone high
  // surrogate, which goes too: the result then has n - 1 units.
  QString corto = texto.left(n);
  if (!corto.isEmpty() && corto.back().isHighSurrogate()) corto.chop(1);
  return corto;
}

// The band's font: a Verdana cell 15 pixels high, medium weight; the nearest
// size when another face stands in for it.
QFont CreaFuenteBanda() {
  QFont fuente(QStringLiteral("Verdana"));
  fuente.setWeight(QFont::Medium);
  int tam = 15;
  fuente.setPixelSize(tam);
  while (tam > 6 && QFontMetrics(fuente).height() > 15) fuente.setPixelSize(--tam);
  return fuente;
}

constexpr int kMsTipVisible = 32767;

}  // namespace

CToolBarCtrlColor::CToolBarCtrlColor(QWidget* padre, const QColor& /*color*/, const char* tip)
    : QToolBar(padre), tiene_tip_(tip != nullptr), fuente_banda_(CreaFuenteBanda()) {
  if (tip != nullptr) texto_tip_ = QString::fromUtf8(tip);
  setMovable(false);
  setFloatable(false);
  setIconSize(QSize(16, 16));
}

void CToolBarCtrlColor::PonTextoBarra(const QString& texto) {
  ForzarTamano(this, false);
  texto_barra_ = Recorta(texto, kMaxTextoBarra);
  texto_mostrado_ = true;
  update();
}

QRect CToolBarCtrlColor::RectBanda() const {
  int izquierda = 0;
  const QList<QAction*> acciones = actions();
  // Walked from the end because hidden buttons keep their place among the actions; with no visible
  // button the band starts at 0.
  for (auto it = acciones.crbegin(); it != acciones.crend(); ++it) {
    const QWidget* boton = widgetForAction(*it);
    if (boton != nullptr && boton->isVisibleTo(this)) {
      // QRect::right() is the last pixel inside: a button at 0, 24 wide, gives 23, so the band
      // starts at 26.
      izquierda = boton->geometry().right() + 1 + 2;
      break;
    }
  }
  return QRect(QPoint(izquierda, 2), QPoint(width() - 2 - 1, height() - 2 - 1));
}

bool CToolBarCtrlColor::event(QEvent* evento) {
  if (evento->type() == QEvent::ToolTip && tiene_tip_) {
    auto* ayuda = static_cast<QHelpEvent*>(evento);
    if (rect_tip_.contains(ayuda->pos())) {
      QToolTip::showText(ayuda->globalPos(), Recorta(texto_tip_, kMaxTextoTip), this, rect_tip_, kMsTipVisible);
    } else {
      QToolTip::hideText();
      evento->ignore();
    }
    return true;
  }
  return QToolBar::event(evento);
}

void CToolBarCtrlColor::paintEvent(QPaintEvent* /*evento*/) {
  QPainter dc(this);
  dc.fillRect(rect(), palette().color(QPalette::Button));
  if (!texto_mostrado_) return;
  const QRect banda = RectBanda();
  if (banda.isEmpty()) return;
  dc.fillRect(banda, palette().color(QPalette::Dark));
  dc.setFont(fuente_banda_);
  // The metrics are those of the font set just above, so the font must be set before the text is
  // shortened.
  const QString corto =
      CompactaTexto(dc.fontMetrics(), texto_barra_, banda.width(), 0, puntos_al_inicio_ ? PUNTOS_IZQ : PUNTOS_DER);
  dc.setPen(Qt::white);
  dc.setBackgroundMode(Qt::OpaqueMode);
  dc.setBackground(QColor(128, 128, 128));
  const int alineacion = (puntos_al_inicio_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  dc.drawText(banda, alineacion | Qt::TextSingleLine | Qt::TextDontClip, corto);
}

void CToolBarCtrlColor::mousePressEvent(QMouseEvent* evento) {
  QToolBar::mousePressEvent(evento);
  if (evento->button() == Qt::LeftButton && RectBanda().contains(evento->position().toPoint())) {
    puntos_al_inicio_ = !puntos_al_inicio_;
    update();
  }
}

void CToolBarCtrlColor::resizeEvent(QResizeEvent* evento) {
  QToolBar::resizeEvent(evento);
  if (!tiene_tip_ || actions().isEmpty()) return;
  // When the last action has no widget the tip keeps its earlier rectangle.
  if (widgetForAction(actions().back()) == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "res == TRUE");
    return;
  }
  rect_tip_ = RectBanda();
}
