/*
 * Draws a text label with its own colours, background, gradient, frame, rotation and flashing, and
 * turns a left click into a message to the parent or a link to open. The chained setters store
 * state, and those that change the look of the text or background then force a repaint. paintEvent
 * reads that state afresh each time, so nothing drawn is kept between paints. Font setters edit
 * one stored font and push it to the widget, while a single timer flips the phase that flashing
 * text is painted by.
 */
#include "widgets/etiqueta.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QTimerEvent>

#include <algorithm>

#include "widgets/controles.h"
#include "platform/message_bus.h"

namespace {

// One string shared by every label in the process; it is returned by reference so that
// FijaProgramaAbrir can replace it for later clicks.
std::string& ProgramaAbrir() {
  static std::string programa = "xdg-open";
  return programa;
}

constexpr int kMsParpadeo = 500;
constexpr int kBandasDegradado = 100;

}  // namespace

// Splits the rectangle into at most n vertical bands, each with one flat colour. A width of zero
// or less gives no bands, and n is held between 1 and the width so that neither the step nor the
// divisor can be zero.
std::vector<BANDA_DEGRADADO> BandasDegradado(const QRect& rect, QColor a, QColor b, int n) {
  std::vector<BANDA_DEGRADADO> bandas;
  const int ancho = rect.width();
  n = std::min(ancho, n);
  if (ancho <= 0) return bandas;
  n = std::max(n, 1);
  const int paso = ancho / n;
  // Colours run in 1/256 steps so that small increments are not lost to integer division. From 0
  // to 255 in 100 bands the increment is 652, and the last band gets 99 * 652 / 256 = 252: the end
  // colour is approached but not reached.
  int rojo = a.red() * 256;
  int verde = a.green() * 256;
  int azul = a.blue() * 256;
  const int d_rojo = ((b.red() - a.red()) * 256) / n;
  const int d_verde = ((b.green() - a.green()) * 256) / n;
  const int d_azul = ((b.blue() - a.blue()) * 256) / n;
  for (int i = 0; i < n; ++i) {
    BANDA_DEGRADADO banda;
    banda.izq = rect.left() + i * paso;
    // The right edge is exclusive. Each band but the last runs one pixel into the next, which
    // paints over it; the last takes up the division's remainder. Width 10 in 3 bands gives 0-4,
    // 3-7 and 6-10.
    banda.der = i == n - 1 ? rect.left() + ancho : banda.izq + paso + 1;
    banda.color = QColor(rojo / 256, verde / 256, azul / 256);
    bandas.push_back(banda);
    rojo += d_rojo;
    verde += d_verde;
    azul += d_azul;
  }
  return bandas;
}

void PintaDegradado(QPainter& p, const QRect& rect, QColor a, QColor b, int n) {
  for (const BANDA_DEGRADADO& banda : BandasDegradado(rect, a, b, n)) {
    p.fillRect(QRect(banda.izq, rect.top(), banda.der - banda.izq, rect.height()), banda.color);
  }
}

CLabel::CLabel(QWidget* padre) : QLabel(padre) {
  color_texto_ = palette().color(QPalette::WindowText);
  cara_ = palette().color(QPalette::Button);
  // Starting from the widget's font lets each font setter change one attribute and keep the
  // others.
  fuente_ = font();
}

CLabel::~CLabel() = default;

void CLabel::FijaProgramaAbrir(const std::string& programa) { ProgramaAbrir() = programa; }

// Repaints at once, not through the event queue, so it must not be called from paintEvent. The
// parent's area under the label is repainted too, since a transparent label shows what lies behind
// it.
void CLabel::Redibuja() {
  repaint();
  if (QWidget* padre = parentWidget()) padre->repaint(geometry());
}

// The stored font is the master copy: a font set straight on the widget is overwritten by the next
// call here.
void CLabel::NuevaFuente() {
  QFont f = fuente_;
  setFont(f);
}

CLabel& CLabel::PonColorFondo(QColor color, QColor segundo, bool degradado) {
  primer_fondo_ = color;
  segundo_fondo_ = segundo;
  degradado_ = degradado;
  // An empty value makes paintEvent fall back to the palette's button colour when no gradient is
  // on.
  fondo_.reset();
  if (!degradado) fondo_ = color;
  Redibuja();
  return *this;
}

CLabel& CLabel::PonColorTexto(QColor color) {
  color_texto_ = color;
  Redibuja();
  return *this;
}

CLabel& CLabel::PonTexto(const QString& texto) {
  setText(texto);
  Redibuja();
  return *this;
}

CLabel& CLabel::PonNegrita(bool on) {
  fuente_.setWeight(on ? QFont::Bold : QFont::Normal);
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonNombreFuente(const QString& nombre) {
  fuente_.setFamily(nombre);
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonSubrayado(bool on) {
  fuente_.setUnderline(on);
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonCursiva(bool on) {
  fuente_.setItalic(on);
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonTamanoFuente(int puntos) {
  fuente_.setPointSize(puntos);
  NuevaFuente();
  Redibuja();
  return *this;
}

// Sunken wins over border, but both flags are kept, so turning sunken off brings a requested
// border back.
void CLabel::PonMarco() {
  if (hundido_) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
  } else if (borde_) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
  } else {
    setFrameStyle(QFrame::NoFrame);
  }
}

CLabel& CLabel::PonHundido(bool on) {
  hundido_ = on;
  PonMarco();
  return *this;
}

CLabel& CLabel::PonBorde(bool on) {
  borde_ = on;
  PonMarco();
  return *this;
}

CLabel& CLabel::PonTransparente(bool on) {
  transparente_ = on;
  setAttribute(Qt::WA_NoSystemBackground, on);
  setAutoFillBackground(false);
  Redibuja();
  return *this;
}

void CLabel::ParaParpadeo() {
  if (timer_ != 0) killTimer(timer_);
  timer_ = 0;
}

CLabel& CLabel::ParpadeaTexto(bool on) {
  // Both kinds of flashing share one timer, so the old one is killed before another starts and its
  // id is lost.
  ParaParpadeo();
  if (on) {
    fase_ = false;
    timer_ = startTimer(kMsParpadeo);
    tipo_parpadeo_ = 1;
  } else {
    tipo_parpadeo_ = 0;
  }
  return *this;
}

CLabel& CLabel::ParpadeaFondo(bool on) {
  ParaParpadeo();
  if (on) {
    fase_ = false;
    timer_ = startTimer(kMsParpadeo);
    tipo_parpadeo_ = 2;
  }
  return *this;
}

// Shares its mode with PonEnlaceCorreo: the last call wins, and switching either off disables
// both. The notify flag is independent of the mode, so a label that is no link can still report
// clicks.
CLabel& CLabel::PonEnlace(bool on, bool notifica) {
  modo_enlace_ = on ? 1 : 0;
  notifica_ = notifica;
  return *this;
}

CLabel& CLabel::PonCursorEnlace(const QCursor& cursor) {
  setCursor(cursor);
  return *this;
}

CLabel& CLabel::PonTexto3D(bool on, bool elevado) {
  texto_3d_ = on;
  elevado_ = elevado;
  Redibuja();
  return *this;
}

CLabel& CLabel::PonRotacion(int grados, bool on) {
  grados_ = grados;
  rotado_ = on;
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonColorRelieve(QColor color) {
  color_relieve_ = color;
  Redibuja();
  return *this;
}

CLabel& CLabel::PonFuente(const QFont& fuente) {
  fuente_ = fuente;
  NuevaFuente();
  Redibuja();
  return *this;
}

CLabel& CLabel::PonEnlaceCorreo(bool on, bool notifica) {
  modo_enlace_ = on ? 2 : 0;
  notifica_ = notifica;
  return *this;
}

CLabel& CLabel::PonTextoEnlace(const QString& texto) {
  texto_enlace_ = texto;
  return *this;
}

// Vertical centring counts only together with horizontal centring; other text starts at the top.
// Left-aligned text wraps only if the label's word wrap is on, while right-aligned and
// horizontally centred text at the top always wraps.
int CLabel::FormatoTexto(const QString& texto) const {
  const Qt::Alignment alineacion = alignment();
  int formato = 0;
  if ((alineacion & Qt::AlignHCenter) && (alineacion & Qt::AlignVCenter)) {
    // Centred both ways: on one line unless the text breaks its lines.
    formato = Qt::AlignCenter | (texto.contains(QStringLiteral("\r\n")) ? Qt::TextWordWrap : Qt::TextSingleLine);
  } else if (alineacion & Qt::AlignHCenter) {
    formato = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  } else if (alineacion & Qt::AlignRight) {
    formato = Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
  } else {
    formato = Qt::AlignLeft | Qt::AlignTop | (wordWrap() ? Qt::TextWordWrap : 0);
  }
  if (texto.contains(QLatin1Char('\t'))) formato |= Qt::TextExpandTabs;
  return formato;
}

void CLabel::paintEvent(QPaintEvent*) {
  const QRect cliente = rect();
  const QString texto = text();
  QPixmap memoria;
  QPainter pantalla(this);
  QPainter memoria_p;
  QPainter* p = &pantalla;
  if (!transparente_) {
    // An opaque label is composed off screen and copied in one go to avoid flicker. The size is at
    // least 1x1 because a painter cannot begin on a null pixmap.
    memoria = QPixmap(cliente.size().expandedTo(QSize(1, 1)));
    memoria_p.begin(&memoria);
    p = &memoria_p;
  }
  p->setFont(font());
  QColor color = color_texto_;
  if (!transparente_) {
    if (degradado_) {
      PintaDegradado(*p, cliente, primer_fondo_, segundo_fondo_, kBandasDegradado);
    } else {
      p->fillRect(cliente, fondo_.value_or(cara_));
    }
  }
  // Text flashing hides the text in one phase by painting it in the
  // background colour.
  if (!fase_ && tipo_parpadeo_ == 1) color = fondo_.value_or(QColor(0, 0, 0));
  p->setPen(color);
  if (rotado_) {
    p->save();
    p->translate(cliente.center());
    // Qt turns clockwise for positive angles, so the minus sign makes positive degrees turn
    // anticlockwise. The text's baseline starts at the centre of the label, and alignment and
    // relief play no part here.
    p->rotate(-grados_);
    p->drawText(QPoint(0, 0), texto);
    p->restore();
  } else {
    const int formato = FormatoTexto(texto);
    p->drawText(cliente, formato, texto);
    if (texto_3d_) {
      p->setPen(color_relieve_);
      p->drawText(cliente.translated(elevado_ ? QPoint(1, 1) : QPoint(-1, -1)), formato, texto);
    }
  }
  if (!transparente_) {
    // The off-screen painter must finish before its pixmap is drawn.
    memoria_p.end();
    pantalla.drawPixmap(0, 0, memoria);
  }
  // The frame goes last, straight onto the widget, or the copied pixmap would cover it.
  drawFrame(&pantalla);
}

void CLabel::timerEvent(QTimerEvent* evento) {
  if (evento->timerId() == timer_ && timer_ != 0) {
    fase_ = !fase_;
    Redibuja();
  }
  QLabel::timerEvent(evento);
}

void CLabel::changeEvent(QEvent* evento) {
  QLabel::changeEvent(evento);
  if (evento->type() == QEvent::PaletteChange || evento->type() == QEvent::StyleChange) {
    // The face colour is a cached copy of the palette's, so it has to be read again when the theme
    // changes.
    cara_ = palette().color(QPalette::Button);
    update();
  }
}

void CLabel::mousePressEvent(QMouseEvent* evento) {
  if (evento->button() == Qt::LeftButton) {
    // Notification takes precedence over opening links: with it on, nothing is launched, even if
    // the parent is not a platform window.
    if (notifica_) {
      auto* padre = dynamic_cast<platform::Window*>(parentWidget());
      if (padre != nullptr) {
        // The structure lives on this stack frame, so a receiver must copy whatever it needs
        // beyond the call.
        NOTIFICACION_ETIQUETA n{this, IdControl(this), NM_ETIQUETA_CLICK};
        platform::SendWindowMessage(padre->handle(), WM_NOTIFY_ETIQUETA, static_cast<platform::WParam>(n.id),
                                    reinterpret_cast<platform::LParam>(&n));
      }
    } else if (modo_enlace_ == 1) {
      // The link text, when set, replaces the visible text as the target. It is passed as a single
      // argument, so spaces do not split it. Mail mode below uses the visible text alone.
      const QString destino = texto_enlace_.isEmpty() ? text() : texto_enlace_;
      QProcess::startDetached(QString::fromStdString(ProgramaAbrir()), {destino});
    } else if (modo_enlace_ == 2) {
      QProcess::startDetached(QString::fromStdString(ProgramaAbrir()), {QStringLiteral("mailto:") + text()});
    }
  }
  QLabel::mousePressEvent(evento);
}
