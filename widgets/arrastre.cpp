/*
 * Runs mouse drags between the controls of a view and paints the picture that follows the cursor.
 * Instala records the controls and puts an event filter on them; from then on a left press arms a
 * drag, enough movement asks the view for its data through a window message, and the release
 * delivers that data or aborts. One DRAGDROPINFO, info_, is shared by these steps and handed to
 * the view by address. PonEstado moves between idle, captured and dragging, and its return to idle
 * undoes the cursor and the picture.
 */
#include "widgets/arrastre.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cstdlib>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"

// The numbers are assigned at run time from the text, so a receiver has to compare against these
// functions and cannot use them as case labels.
unsigned MensajeDDDragEnter() { return platform::RegisterWindowMessage("WM_DD_DRAGENTER"); }
unsigned MensajeDDDragDrop() { return platform::RegisterWindowMessage("WM_DD_DRAGDROP"); }
unsigned MensajeDDDragAbort() { return platform::RegisterWindowMessage("WM_DD_DRAGABORT"); }
unsigned MensajeDDDragOver() { return platform::RegisterWindowMessage("WM_DD_DRAGOVER"); }

QWidget* AreaCliente(QWidget* control) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) return area->viewport();
  return control;
}

// ---------------------------------------------------------------------------

QPixmap CDragDropData::CreaImagenArrastre(const QWidget* ventana, QRect* rect) {
  // Without a window the application's font and palette are used, so the size and the drawing
  // still agree on one font.
  const QFont fuente = ventana != nullptr ? ventana->font() : QApplication::font();
  const QPalette paleta = ventana != nullptr ? ventana->palette() : QApplication::palette();
  QSize tam = TamanoImagen(QFontMetrics(fuente));
  // Empty text can measure zero wide, and a QPainter cannot paint on a null pixmap.
  tam = tam.expandedTo(QSize(1, 1));
  QPixmap pixmap(tam);
  pixmap.fill(fondo_.isValid() ? fondo_ : paleta.color(QPalette::Highlight));
  QPainter pintor(&pixmap);
  pintor.setFont(fuente);
  pintor.setPen(paleta.color(QPalette::WindowText));
  pintor.setBackgroundMode(Qt::TransparentMode);
  DibujaImagen(pintor, QRect(QPoint(0, 0), tam));
  pintor.end();
  if (rect != nullptr) *rect = QRect(QPoint(0, 0), tam);
  return pixmap;
}

CDragDropEntero::CDragDropEntero(const QString& texto, int32_t valor)
    : texto_(texto.left(kMaxTexto)), valor_(valor) {
  // Setting a valid colour here means CreaImagenArrastre does not fall back to the window's own
  // palette for the background.
  fondo_ = QApplication::palette().color(QPalette::Highlight);
}

QSize CDragDropEntero::TamanoImagen(const QFontMetrics& metricas) const {
  const QRect r = metricas.boundingRect(QRect(0, 0, kMaxAncho, metricas.height()), Qt::TextSingleLine, texto_);
  // The width is capped at kMaxAncho, and DibujaImagen then elides the text to fit. The height is
  // at least one line, even for empty text.
  return QSize(std::min(r.width(), kMaxAncho), std::max(r.height(), metricas.height()));
}

QString CDragDropEntero::TextoVisible(const QFontMetrics& metricas, int ancho) const {
  return metricas.elidedText(texto_, Qt::ElideRight, ancho);
}

void CDragDropEntero::DibujaImagen(QPainter& pintor, const QRect& rect) const {
  pintor.drawText(rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
                  TextoVisible(pintor.fontMetrics(), rect.width()));
}

// ---------------------------------------------------------------------------

namespace {

// The platform's distance before a press becomes a drag, read once.
int DistanciaArrastre() {
  static const int distancia = QApplication::startDragDistance();
  return distancia;
}

}  // namespace

CDragDropMgr::CDragDropMgr() = default;

CDragDropMgr::~CDragDropMgr() {
  // A drag still under way owns its data and may have changed the cursor, so it is ended first.
  // The view gets no abort message here.
  if (estado_ != kInactivo) TerminaArrastre();
  for (const auto& r : registros_) {
    if (r.ventana == nullptr) continue;
    r.ventana->removeEventFilter(this);
    if (QWidget* cliente = AreaCliente(r.ventana); cliente != r.ventana) cliente->removeEventFilter(this);
  }
}

bool CDragDropMgr::Instala(QWidget* vista, platform::WindowHandle ventana_vista, const ENTRADA_DD* tabla) {
  vista_ = vista;
  ventana_vista_ = ventana_vista;
  ASERCION_TEXTO(vista != nullptr && platform::IsWindowAlive(ventana_vista), "::IsWindow(m_Main_hWnd)");
  if (vista == nullptr || tabla == nullptr) return true;
  // A table without its closing entry stops here rather than reading on.
  constexpr int kMaxEntradas = 4096;
  // An entry with flags 0 closes the table, so a control listed with no flags would hide the
  // entries after it.
  for (int i = 0; i < kMaxEntradas && tabla[i].flags != 0; ++i) {
    QWidget* control = ItemDialogo(vista, tabla[i].id);
    ASERCION_TEXTO(control != nullptr, "hwnd && ::IsWindow(hwnd)");
    if (control != nullptr) AnadeVentana(control, tabla[i].flags);
  }
  return true;
}

// Repeated windows are not rejected: a second call adds a second record, and Busca keeps answering
// with the first one's id and flags.
bool CDragDropMgr::AnadeVentana(QWidget* ventana, uint32_t flags) {
  if (ventana == nullptr) return false;
  registros_.push_back(Registro{ventana, TieneIdControl(ventana) ? IdControl(ventana) : 0, flags});
  ventana->installEventFilter(this);
  // Lists take the mouse in their viewport.
  if (QWidget* cliente = AreaCliente(ventana); cliente != ventana) cliente->installEventFilter(this);
  return true;
}

bool CDragDropMgr::QuitaVentana(QWidget* ventana) {
  for (auto it = registros_.begin(); it != registros_.end(); ++it) {
    if (it->ventana != ventana) continue;
    registros_.erase(it);
    // The filters come off only when no other record names this window; a window added twice keeps
    // working after one removal.
    if (Busca(ventana) == nullptr && ventana != nullptr) {
      ventana->removeEventFilter(this);
      if (QWidget* cliente = AreaCliente(ventana); cliente != ventana) cliente->removeEventFilter(this);
    }
    return true;
  }
  return false;
}

const CDragDropMgr::Registro* CDragDropMgr::Busca(const QWidget* ventana) const {
  // Without this return, a null argument would match a record whose window is null.
  if (ventana == nullptr) return nullptr;
  for (const auto& r : registros_)
    if (r.ventana == ventana) return &r;
  return nullptr;
}

uint32_t CDragDropMgr::FlagsVentana(const QWidget* ventana) const {
  const Registro* r = Busca(ventana);
  return r != nullptr ? r->flags : 0;
}

bool CDragDropMgr::EsDestino(const QWidget* ventana) const { return (FlagsVentana(ventana) & DD_DESTINO) != 0; }

// Events may come from the viewport instead of the list itself; both lead back to the registered
// control.
QWidget* CDragDropMgr::ControlDe(QObject* objeto) const {
  for (const auto& r : registros_) {
    if (r.ventana == nullptr) continue;
    if (r.ventana == objeto || AreaCliente(r.ventana) == objeto) return r.ventana;
  }
  return nullptr;
}

bool CDragDropMgr::eventFilter(QObject* objeto, QEvent* evento) {
  // Lets the press that OnLButtonDown sends again reach the control; filtering it would call
  // OnLButtonDown again without end.
  if (reenviando_) return false;
  return FiltraMensaje(objeto, evento);
}

bool CDragDropMgr::FiltraMensaje(QObject* objeto, QEvent* evento) {
  QWidget* control = ControlDe(objeto);
  const Registro* r = Busca(control);
  // Drags start and are followed through the source control, so a window that is just a
  // destination has its events left alone.
  if (r == nullptr || (r->flags & DD_ORIGEN) == 0) return false;
  switch (evento->type()) {
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape && estado_ != kInactivo) {
        // Sent for a press that has not yet become a drag too, so the view can receive an abort
        // with no enter before it.
        platform::SendWindowMessage(ventana_vista_, MensajeDDDragAbort(), 0, 0);
        TerminaArrastre();
        return true;
      }
      return false;
    case QEvent::MouseMove:
      return OnMouseMove(static_cast<QMouseEvent*>(evento));
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton) return false;
      return OnLButtonDown(objeto, control, static_cast<QMouseEvent*>(evento));
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton) return false;
      return OnLButtonUp(static_cast<QMouseEvent*>(evento));
    default:
      return false;
  }
}

bool CDragDropMgr::OnLButtonDown(QObject* objeto, QWidget* control, QMouseEvent* evento) {
  // The control reacts to the click first (it selects the item).
  reenviando_ = true;
  QApplication::sendEvent(objeto, evento);
  reenviando_ = false;
  ProcesaMensajes(1);
  seguida_ = control;
  punto_pulsado_ = evento->globalPosition().toPoint();
  punto_origen_ = AreaCliente(control)->mapFromGlobal(punto_pulsado_);
  PonEstado(kCapturado);
  // The control has already had this press, so passing it on would deliver it twice.
  return true;
}

bool CDragDropMgr::OnMouseMove(QMouseEvent* evento) {
  if (estado_ == kInactivo) return false;
  const QPoint global = evento->globalPosition().toPoint();
  if (estado_ == kCapturado) {
    const int dx = std::abs(global.x() - punto_pulsado_.x());
    const int dy = std::abs(global.y() - punto_pulsado_.y());
    // Enough movement along one axis will do: with a distance of 10, going 12 right and 0 down
    // starts the drag. Shorter moves are swallowed, so the control does not act on them.
    if (dx < DistanciaArrastre() && dy <= DistanciaArrastre()) return true;
    info_ = DRAGDROPINFO{seguida_, nullptr, nullptr, punto_origen_};
    const Registro* r = Busca(seguida_);
    const platform::LResult respuesta = platform::SendWindowMessage(
        ventana_vista_, MensajeDDDragEnter(), static_cast<platform::WParam>(r != nullptr ? r->id : 0),
        reinterpret_cast<platform::LParam>(&info_));
    // The view accepts by returning nonzero and also filling datos; either one missing is a
    // refusal. From here the manager owns datos and deletes it.
    if (respuesta != 0 && info_.datos != nullptr && seguida_ != nullptr) {
      PonEstado(kArrastrando);
      MueveArrastre(global);
      QRect rect;
      const QPixmap pixmap = info_.datos->CreaImagenArrastre(seguida_, &rect);
      imagen_ = std::make_unique<QLabel>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint |
                                                      Qt::WindowTransparentForInput);
      imagen_->setPixmap(pixmap);
      imagen_->resize(pixmap.size());
      // Places the picture to the left of the cursor, centred on it vertically. An 80 by 16
      // picture gives (80, 8), so with the cursor at (300, 200) its corner is at (220, 192).
      punto_caliente_ = QPoint(rect.width(), rect.height() / 2);
      imagen_->move(global - punto_caliente_);
      imagen_->show();
    } else {
      // A view that refuses keeps nothing of the drag.
      delete info_.datos;
      info_ = DRAGDROPINFO{};
      PonEstado(kInactivo);
    }
    return true;
  }
  MueveArrastre(global);
  return true;
}

void CDragDropMgr::MueveArrastre(QPoint global) {
  if (imagen_ != nullptr) imagen_->move(global - punto_caliente_);
  if (vista_ == nullptr) return;
  info_.punto = vista_->mapFromGlobal(global);
  info_.destino = DestinoEn(info_.punto);
  const Qt::CursorShape forma = EsDestino(info_.destino) ? Qt::ArrowCursor : Qt::ForbiddenCursor;
  // setOverrideCursor pushes onto a stack, so it is called once per drag and later shapes replace
  // that entry; the single restore in PonEstado then suffices.
  if (cursor_puesto_) {
    QGuiApplication::changeOverrideCursor(QCursor(forma));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(forma));
    cursor_puesto_ = true;
  }
}

QWidget* CDragDropMgr::DestinoEn(QPoint en_vista) const {
  if (vista_ == nullptr) return nullptr;
  QWidget* hijo = vista_->childAt(en_vista);
  // The registered control that holds the widget under the point, else the
  // widget itself.
  for (QWidget* w = hijo; w != nullptr && w != vista_; w = w->parentWidget())
    if (Busca(w) != nullptr) return w;
  return hijo;
}

bool CDragDropMgr::OnLButtonUp(QMouseEvent*) {
  if (estado_ == kInactivo) return false;
  if (estado_ == kCapturado) {
    PonEstado(kInactivo);
    // It was a plain click: the control received the press, and now gets the release to complete
    // it.
    return false;
  }
  const Registro* r = Busca(info_.destino);
  if (r != nullptr && (r->flags & DD_DESTINO) != 0 && vista_ != nullptr) {
    // The target and point come from the last move, not from this release. The point changes from
    // view coordinates to those of the target's client area, which mapFrom allows because the
    // target is a descendant of the view.
    info_.punto = AreaCliente(info_.destino)->mapFrom(vista_, info_.punto);
    platform::SendWindowMessage(ventana_vista_, MensajeDDDragDrop(), static_cast<platform::WParam>(r->id),
                                reinterpret_cast<platform::LParam>(&info_));
  } else {
    platform::SendWindowMessage(ventana_vista_, MensajeDDDragAbort(), 0, 0);
  }
  // Comes after the message because the view reads datos while handling it; a pointer to it kept
  // beyond that would dangle.
  TerminaArrastre();
  return true;
}

void CDragDropMgr::TerminaArrastre() {
  // Covers refused and finished drags alike, since deleting a null pointer does nothing; clearing
  // info_ prevents a second delete.
  delete info_.datos;
  info_ = DRAGDROPINFO{};
  PonEstado(kInactivo);
}

void CDragDropMgr::PonEstado(int estado) {
  // Cleanup runs on a real change to idle, so repeated calls do not restore the cursor twice.
  // info_ is not touched here; callers that hold data must release it themselves.
  if (estado == estado_) return;
  estado_ = estado;
  if (estado != kInactivo) return;
  // Qt holds the mouse for the pressed control by itself; what is ours to
  // undo is the cursor and the picture.
  if (cursor_puesto_) {
    QGuiApplication::restoreOverrideCursor();
    cursor_puesto_ = false;
  }
  imagen_.reset();
  seguida_ = nullptr;
}
