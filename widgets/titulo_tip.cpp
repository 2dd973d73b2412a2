#include "widgets/titulo_tip.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>

#include "widgets/controles.h"
#include "core/avisos.h"

namespace {

// The tick of the presses, in milliseconds.
int64_t Tick() {
  static QElapsedTimer reloj;
  if (!reloj.isValid()) reloj.start();
  return reloj.elapsed();
}

int TiempoDobleClick() {
  static const int tiempo = QApplication::doubleClickInterval();
  return tiempo;
}

}  // namespace

CTitleTip::CTitleTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

CTitleTip::~CTitleTip() { qApp->removeEventFilter(this); }

bool CTitleTip::Create(QWidget* padre) {
  padre_ = padre;
  if (padre == nullptr) return false;
  setParent(padre, Qt::ToolTip | Qt::FramelessWindowHint);
  setGeometry(0, 0, 0, 0);
  QPalette paleta = palette();
  paleta.setColor(QPalette::Window, paleta.color(QPalette::ToolTipBase));
  paleta.setColor(QPalette::WindowText, paleta.color(QPalette::ToolTipText));
  setPalette(paleta);
  setAutoFillBackground(true);
  return true;
}

void CTitleTip::ShowTip(const QRect& celda, const QString& texto, int desp) {
  ASERCION_TEXTO(padre_ != nullptr, "::IsWindow ( m_hWnd )");
  ASERCION_TEXTO(!celda.isEmpty(), "!rectTitle.IsRectEmpty()");
  if (padre_ == nullptr || isVisible() || QApplication::focusWidget() == nullptr) return;
  seguir_izq_ = -desp - 1;
  seguir_arriba_ = -1;
  seguir_der_ = celda.width() - desp;
  seguir_abajo_ = celda.height() + 1;
  const QPoint origen = padre_->mapToGlobal(celda.topLeft());
  const QFontMetrics medidas(padre_->font());
  const int cx = medidas.horizontalAdvance(texto);
  const int cy = medidas.height();
  // The 3 pixels are the margins the list leaves around a cell's text.
  if (desp + cx + 3 <= celda.width()) return;
  texto_ = texto;
  y_texto_ = (celda.height() - cy) / 2 - 1;
  setFont(padre_->font());
  QRect tip(origen.x() + desp, origen.y(), cx + 3, celda.height());
  // On the screen whatever the cell: moved left from the right edge, never
  // wider than the screen.
  if (const QScreen* pantalla = padre_->screen()) {
    const QRect r = pantalla->availableGeometry();
    tip.setWidth(std::min(tip.width(), r.width()));
    if (tip.right() > r.right()) tip.moveRight(r.right());
    if (tip.left() < r.left()) tip.moveLeft(r.left());
    // The cell stays where it was: its edges, in the tip's coordinates,
    // move by what the tip moved.
    const int movido = origen.x() + desp - tip.left();
    seguir_izq_ += movido;
    seguir_der_ += movido;
  }
  setGeometry(tip);
  show();
  raise();
  qApp->installEventFilter(this);
  grabMouse();
}

void CTitleTip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRect(0, y_texto_, width(), height() - y_texto_), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             texto_);
  // The border inside the popup, as a bordered window draws it.
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CTitleTip::Oculta() {
  qApp->removeEventFilter(this);
  if (QWidget::mouseGrabber() == this) releaseMouse();
  hide();
}

QWidget* CTitleTip::VentanaEnPunto(const QPoint& global) const {
  if (padre_ == nullptr) return nullptr;
  QWidget* ventana = padre_->window();
  const QPoint local = ventana->mapFromGlobal(global);
  QWidget* w = nullptr;
  if (ventana->rect().contains(local)) {
    w = ventana->childAt(local);
    if (w == nullptr) w = ventana;
  } else {
    w = QApplication::widgetAt(global);
  }
  return w == nullptr || w == this ? padre_.data() : w;
}

void CTitleTip::Reenvia(QWidget* destino, QEvent::Type tipo, const QMouseEvent* evento) {
  if (destino == nullptr) return;
  const QPointF global = evento->globalPosition();
  QCoreApplication::postEvent(destino, new QMouseEvent(tipo, destino->mapFromGlobal(global), global, evento->button(),
                                                       evento->buttons(), evento->modifiers()));
}

void CTitleTip::mouseMoveEvent(QMouseEvent* evento) {
  const QPoint p = evento->position().toPoint();
  if (p.x() >= seguir_izq_ && p.x() < seguir_der_ && p.y() >= seguir_arriba_ && p.y() < seguir_abajo_) return;
  Oculta();
  Reenvia(VentanaEnPunto(evento->globalPosition().toPoint()), QEvent::MouseMove, evento);
}

void CTitleTip::mousePressEvent(QMouseEvent* evento) {
  const int64_t ahora = Tick();
  const bool doble = hubo_pulsacion_ && ahora - ultima_pulsacion_ <= TiempoDobleClick();
  ultima_pulsacion_ = ahora;
  hubo_pulsacion_ = true;
  Oculta();
  destino_pulsacion_ = VentanaEnPunto(evento->globalPosition().toPoint());
  Reenvia(destino_pulsacion_, doble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, evento);
}

// The second press of a double click on the tip is a press like any other:
// the time since the last one decides.
void CTitleTip::mouseDoubleClickEvent(QMouseEvent* evento) { mousePressEvent(evento); }

// The release of a press passed on goes where the press went.
void CTitleTip::mouseReleaseEvent(QMouseEvent* evento) {
  Reenvia(destino_pulsacion_, QEvent::MouseButtonRelease, evento);
  destino_pulsacion_ = nullptr;
}

bool CTitleTip::eventFilter(QObject* objeto, QEvent* evento) {
  if (isVisible()) {
    switch (evento->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        // The key goes on to the focused list.
        Oculta();
        break;
      case QEvent::ApplicationDeactivate:
      case QEvent::WindowDeactivate:
        if (objeto == qApp || (padre_ != nullptr && objeto == padre_->window())) Oculta();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

TituloTipLista::TituloTipLista(QTreeWidget* lista, Regla regla)
    : QObject(lista), lista_(lista), viewport_(lista->viewport()), regla_(std::move(regla)), tip_(new CTitleTip()) {
  lista_->setMouseTracking(true);
  tip_->Create(viewport_);
  viewport_->installEventFilter(this);
}

bool TituloTipLista::eventFilter(QObject* objeto, QEvent* evento) {
  // The viewport still sends events while the list is being destroyed: the
  // list is asked nothing but for a move.
  if (objeto == viewport_ && evento->type() == QEvent::MouseMove) {
    const auto* mueve = static_cast<QMouseEvent*>(evento);
    if (mueve->buttons() == Qt::NoButton && mueve->modifiers() == Qt::NoModifier) {
      QRect celda;
      int columna = -1;
      const int fila = ItemEnPunto(lista_, mueve->position().toPoint(), &celda, &columna);
      QString texto;
      int desp = 0;
      if (fila >= 0 && !celda.isEmpty() && regla_(fila, columna, celda, &texto, &desp) && !texto.isEmpty()) {
        tip_->ShowTip(celda, texto, desp);
      }
    }
  }
  return QObject::eventFilter(objeto, evento);
}

bool ReglaTipColumnaNombre(QTreeWidget* lista, int fila, int columna, const QRect& celda, QString* texto, int* desp) {
  if (columna != 0) return false;
  const QTreeWidgetItem* item = lista->topLevelItem(fila);
  if (item == nullptr) return false;
  // The rows of these lists are all at the top (depth 0).
  *desp = 2 * celda.height() - 1;
  if (*desp >= celda.width()) return false;
  *texto = item->text(0);
  return true;
}
