/*
 * Shows the whole text of a list row or combo box in a label laid over the cut-off one. Mouse
 * moves, caught by an event filter on the list's viewport or by the combo box's own handler,
 * measure the text against its space and show or hide the label. Showing it also starts a timer
 * that polls the cursor and, once that is outside, stops itself and hides the label. The combo box
 * attaches the list version to its view when its popup first opens.
 */
#include "widgets/tip_listas.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kMsSeguimiento = 80;

// The label paints with Window and WindowText, so the two roles taken from origen are written over
// those, whatever roles they were there.
void PonColores(QLabel* tip, QPalette::ColorRole fondo, QPalette::ColorRole texto, const QPalette& origen) {
  QPalette paleta = tip->palette();
  paleta.setColor(QPalette::Window, origen.color(fondo));
  paleta.setColor(QPalette::WindowText, origen.color(texto));
  tip->setPalette(paleta);
}

}  // namespace

QLabel* CreaTipSeguimiento(QWidget* control, bool con_borde) {
  auto* tip = new QLabel(control, Qt::ToolTip | Qt::FramelessWindowHint);
  // Showing the tip must not take the focus from the control: the combo box picks its colours by
  // hasFocus().
  tip->setAttribute(Qt::WA_ShowWithoutActivating);
  tip->setTextFormat(Qt::PlainText);  // no prefix or markup is read
  tip->setAutoFillBackground(true);
  tip->setMaximumWidth(32767);
  tip->setContentsMargins(0, -1, 0, -1);
  tip->setFont(control->font());
  tip->setFrameStyle(con_borde ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
  PonColores(tip, QPalette::Highlight, QPalette::HighlightedText, control->palette());
  tip->hide();
  return tip;
}

CXTipListBox::CXTipListBox(QAbstractItemView* lista) : QObject(lista), lista_(lista), cliente_(lista->viewport()) {
  tip_ = CreaTipSeguimiento(lista, false);
  timer_ = new QTimer(this);
  timer_->setInterval(kMsSeguimiento);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  lista->viewport()->setMouseTracking(true);
  lista->viewport()->installEventFilter(this);
}

CXTipListBox::~CXTipListBox() {
  if (cliente_ != nullptr) cliente_->removeEventFilter(this);
}

void CXTipListBox::Apaga() {
  tip_->hide();
}

bool CXTipListBox::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::MouseMove && objeto == cliente_) {
    OnMouseMove(static_cast<QMouseEvent*>(evento)->position().toPoint());
  }
  return QObject::eventFilter(objeto, evento);
}

void CXTipListBox::OnMouseMove(const QPoint& punto) {
  QWidget* cliente = lista_->viewport();
  if (!cliente->rect().contains(punto)) {
    // Leaving the list lets the same item be tipped again.
    ultimo_ = -1;
    Apaga();
    return;
  }
  const QModelIndex indice = lista_->indexAt(punto);
  // ultimo_ is also set for rows whose text fits, so moves within one row measure it once.
  if (!indice.isValid() || indice.row() == ultimo_) return;
  const QString texto = indice.data(Qt::DisplayRole).toString();
  // A list box item spans the client width, whatever its text needs.
  QRect item = lista_->visualRect(indice);
  item.setRight(cliente->width() - 1);
  const int ancho = QFontMetrics(lista_->font()).horizontalAdvance(texto);
  // Three pixels are held back: an item 100 wide leaves 97, so a text of 97 gets no tip and one of
  // 98 does.
  if (item.width() - 3 < ancho) {
    tip_->setText(texto);
    tip_->adjustSize();
    tip_->move(cliente->mapToGlobal(item.topLeft()));
    tip_->show();
    tip_->raise();
    timer_->start();
  } else {
    Apaga();
  }
  ultimo_ = indice.row();
}

void CXTipListBox::OnTimer() {
  QWidget* cliente = lista_->viewport();
  if (cliente->rect().contains(cliente->mapFromGlobal(QCursor::pos())) && lista_->isVisible()) return;
  // Apaga alone leaves the timer running; after a move has hidden the tip, it ticks on until the
  // cursor is found outside.
  timer_->stop();
  Apaga();
}

CXTipComboBox::CXTipComboBox(QWidget* padre) : QComboBox(padre) {
  setMouseTracking(true);
  tip_ = CreaTipSeguimiento(this, true);
  timer_ = new QTimer(this);
  timer_->setInterval(kMsSeguimiento);
  connect(timer_, &QTimer::timeout, this, [this] { OnTimer(); });
}

CXTipComboBox::~CXTipComboBox() = default;

void CXTipComboBox::showPopup() {
  if (lista_ == nullptr) lista_ = new CXTipListBox(view());
  QComboBox::showPopup();
}

QRect CXTipComboBox::AreaTexto() const {
  // With a scroll bar extent of 16 the button takes 18, so a combo box 120 wide has a text area of
  // 102, and mouseMoveEvent tips texts wider than 96.
  const int boton = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
  return rect().adjusted(0, 0, -boton, 0);
}

void CXTipComboBox::Apaga() { tip_->hide(); }

void CXTipComboBox::mouseMoveEvent(QMouseEvent* evento) {
  const QRect area = AreaTexto();
  const QString texto = currentText();
  if (area.contains(evento->position().toPoint()) &&
      area.width() - 6 < QFontMetrics(font()).horizontalAdvance(texto)) {
    const QRect r = QRect(mapToGlobal(area.topLeft()), area.size()).translated(1, 3);
    // Chosen again at each move, since the focus can change while the tip is up.
    if (hasFocus()) {
      PonColores(tip_, QPalette::Highlight, QPalette::HighlightedText, palette());
    } else {
      PonColores(tip_, QPalette::Base, QPalette::Text, palette());
    }
    tip_->setText(texto);
    tip_->adjustSize();
    tip_->move(r.topLeft());
    tip_->show();
    tip_->raise();
    timer_->start();
  } else {
    Apaga();
  }
  QComboBox::mouseMoveEvent(evento);
}

void CXTipComboBox::OnTimer() {
  if (AreaTexto().contains(mapFromGlobal(QCursor::pos()))) return;
  timer_->stop();
  Apaga();
}
