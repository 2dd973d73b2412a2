/*
 * Paints the main frame's status bar by hand in six panes and keeps it alive during long jobs on
 * the interface thread. Messages enter at TrataMensaje; a progress text is split by
 * AnalizaProgreso, moved through the states of TextoProgreso and drawn by DibujaProgreso, which
 * also runs the input pump. Between texts the tick redraws the remaining time from the same
 * EstadoProgreso. Pane widths live in anchos_ and take effect only once PonBordes turns them into
 * the edges that painting and the trace buttons share. The pump's settings and its busy flag are
 * process-wide, so pumps never nest.
 */
#include "app/barra_estado.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <tuple>
#include <vector>

#include "widgets/dibujo.h"
#include "widgets/dlg_cancelar_qt.h"
#include "widgets/recursos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/recientes.h"
#include "core/traductor.h"
#include "platform/string_table.h"

namespace {

constexpr int kIdsFormatoFecha = 400;
constexpr int IDB_FECHORA = 101;
constexpr int IDB_CON_TEXTO = 112;
constexpr int IDB_SIN_TEXTO = 114;
constexpr int IDB_TD = 286;
constexpr int IDB_RD = 287;
constexpr int IDB_TX_ON = 293;
constexpr int IDB_RX_ON = 294;
constexpr int IDB_LAMPARA_OFF = 295;
// DibujaProgreso compares only this many leading bytes: a text that differs from the drawn one
// further on, with equal bar and colour, is not redrawn.
constexpr std::size_t kTextoComparado = 64;
// The lamps' places in their pane, and the room between a lamp and its try
// number.
constexpr int kXLamparaTx = 18;
// PreparaPaneles also measures the pane from this place, so a lamp moved right widens the pane
// with it.
constexpr int kXLamparaRx = 60;
constexpr int kSeparacionCuenta = 7;

// The date format of the string table, translated; the usual one when the
// table lacks it.
std::string FormatoFecha() {
  if (platform::FindStringResource(kIdsFormatoFecha) == nullptr) return "%d/%m/%Y %H:%M:%S";
  return CargaCadena(kIdsFormatoFecha);
}

// The packed colour has red in its low byte: 255 is pure red and 0xFF0000 pure blue.
QColor ColorQt(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

const QColor kPlata(192, 192, 192);
const QColor kAzul(0, 0, 255);
const QColor kMarino(0, 0, 128);

// A decimal number at *p, capped well below int overflow; 0 without digits.
int LeeNumero(const char** p) {
  long valor = 0;
  while (**p >= '0' && **p <= '9') {
    // Digits past the cap are still consumed, so they do not leak into the label that follows. The
    // largest result is 99999999 * 10 + 9 = 999999999, which fits an int.
    if (valor < 100000000L) valor = valor * 10 + (**p - '0');
    ++*p;
  }
  return static_cast<int>(valor);
}

int Permille(int actual, int total) {
  // Besides avoiding a division by zero, this keeps std::clamp from getting an upper bound below
  // its lower one.
  if (total <= 0) return 0;
  const int64_t a = std::clamp(actual, 0, total);
  // The 64-bit product cannot overflow for large counts, and the division truncates: 1 of 3 gives
  // 333, and 1000 comes only when the count reaches the total.
  return static_cast<int>(a * 1000 / total);
}

std::string Porcentaje(int permille, const std::string& etiqueta) {
  char b[64];
  // Tenths of a percent are split without floating point: 333 gives "33.3 % ", 5 gives "00.5 % "
  // and 1000 gives "100.0 % ".
  std::snprintf(b, sizeof b, "%02d.%d %% ", permille / 10, permille % 10);
  return b + etiqueta;
}

// The bitmap of an id; a missing one is traced with a running count.
QImage Bitmap(int id, const char* nombre) {
  QImage imagen = BitmapRecurso(id);
  if (imagen.isNull()) {
    // One count serves all the bitmaps, so the traced number is the total of failed loads, not
    // those of this id.
    static int veces = 0;
    TrazaPrintf("No carga %s,num_veces=%d", nombre, ++veces);
  }
  return imagen;
}

// The old total, label and start time stay in the state; estado 0 is enough to make RelojProgreso
// ignore them. The empty text left in the drawing is what makes DibujaProgreso put the frame's own
// title back.
void Reinicia(EstadoProgreso* estado, DibujoProgreso* dibujo) {
  estado->estado = 0;
  estado->permille = 0;
  *dibujo = DibujoProgreso{0, std::string(), kColorProgresoReposo};
}

// --- the input pump ---

std::function<bool(QWidget*)>& Sondeadas() {
  static std::function<bool(QWidget*)> f;
  return f;
}

// A QPointer turns null when the timer is destroyed, so the filter never compares against a dead
// object.
QPointer<QTimer>& Tick() {
  static QPointer<QTimer> t;
  return t;
}

// What a tick the pump drops still does: the progress clock.
std::function<void()>& AlTickSoltado() {
  static std::function<void()> f;
  return f;
}

// Mouse moves and the wheel are not counted as input here, so they pass through the pump
// untouched.
bool EsEntradaQt(QEvent::Type t) {
  return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress ||
         t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick || t == QEvent::Shortcut;
}

// Application-wide event filter that lives for one processEvents call. The first input it looks
// at, or the frame's tick, sets fin_, and input after that is posted back instead of handled. This
// keeps a job that pumps from being re-entered by a stream of keys and clicks.
class FiltroBombeo : public QObject {
 public:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // A window that became modal during the pump (a box a handler opened)
    // takes its input as usual: the pump holds back only what reaches the
    // windows it was started over.
    if (QApplication::activeModalWidget() != modal_) return false;
    const QEvent::Type tipo = evento->type();
    // The tick is swallowed because its handler must not run in the middle of a job; soltado_
    // makes the pump run the replacement callback once the filter is off.
    if (tipo == QEvent::Timer && Tick() != nullptr && objeto == Tick().data()) {
      fin_ = true;
      soltado_ = true;
      return true;
    }
    if (!EsEntradaQt(tipo)) return false;
    // Input is looked at where it reaches a widget (a window hands it on to
    // its widget), or a command's shortcut.
    if (tipo != QEvent::Shortcut && !objeto->isWidgetType()) return false;
    if (fin_) {
      Devuelve(objeto, evento);
      return true;
    }
    fin_ = true;
    if (tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease) {
      const auto* tecla = static_cast<QKeyEvent*>(evento);
      // A plain space is the interrupt key: it raises EntradaPendiente and is eaten, so a focused
      // button is not pressed by it.
      if (tecla->key() == Qt::Key_Space && tecla->modifiers() == Qt::NoModifier) {
        EntradaPendiente() = 1;
        return true;
      }
    }
    auto* widget = qobject_cast<QWidget*>(objeto);
    // A polled window gets its input at once, but fin_ is already set, so at most one per pump. A
    // shortcut aimed at an object that is not a widget leaves the pointer null and is posted back.
    if (widget != nullptr && Sondeadas() && Sondeadas()(widget)) return false;
    Devuelve(objeto, evento);
    // A value already there is kept; only a zero becomes 1.
    if (EntradaPendiente() == 0) EntradaPendiente() = 1;
    return true;
  }

 private:
  // Given back to its window: it comes round again after this pump.
  static void Devuelve(QObject* objeto, QEvent* evento) {
    // Qt owns the event being filtered and postEvent takes ownership of what it is given, so a
    // copy has to be posted.
    QCoreApplication::postEvent(objeto, evento->clone());
  }

  bool fin_ = false;
  // Taken when the filter is built, before any event is processed; eventFilter compares it with
  // the current modal window to tell a box opened during the pump.
  const QWidget* modal_ = QApplication::activeModalWidget();

 public:
  bool soltado_ = false;  // the frame's tick came and was dropped
};

bool& Bombeando() {
  static bool bombeando = false;
  return bombeando;
}

}  // namespace

// Splits ".actual:total label", each part optional but in that order: ".25:100Leyendo" gives 25,
// 100 and "Leyendo". A null text counts as empty, and a dot without digits gives a count of 0,
// which is present, not absent.
PiezasProgreso AnalizaProgreso(const char* texto) {
  PiezasProgreso r;
  const char* p = texto != nullptr ? texto : "";
  if (*p == '.') {
    ++p;
    r.actual = LeeNumero(&p);
  }
  if (*p == ':') {
    ++p;
    r.total = LeeNumero(&p);
  }
  r.etiqueta = p;
  return r;
}

// Hours appear only when there are some: 3725 gives "1:02:05" and 125 gives "02:05". Negative
// input shows as zero.
std::string TextoTiempoRestante(int64_t segundos) {
  if (segundos < 0) segundos = 0;
  const int64_t horas = segundos / 3600;
  const int minutos = static_cast<int>((segundos / 60) % 60);
  const long long resto = segundos % 60;
  char b[64];
  if (horas > 0) {
    std::snprintf(b, sizeof b, "%d:%02d:%02lld", static_cast<int>(horas), minutos, resto);
  } else {
    std::snprintf(b, sizeof b, "%02d:%02lld", minutos, resto);
  }
  return b;
}

// State 0 is rest, 1 a counted progress and 2 a plain label over a full bar. True means *dibujo
// was filled and must be drawn; false leaves it alone, though the state may have changed. For
// example ":200Leyendo" starts at 0, ".50" then moves the bar to 250 permille, and an empty text
// returns to rest.
bool TextoProgreso(EstadoProgreso* e, const char* texto, int64_t ahora_ms, DibujoProgreso* dibujo) {
  const PiezasProgreso p = AnalizaProgreso(texto);
  const bool actual = p.actual >= 0;
  const bool total = p.total >= 0;
  const bool etiqueta = !p.etiqueta.empty();
  switch (e->estado) {
    case 0:
      if (total) {
        if (!etiqueta) return false;
        ASERCION_TEXTO(p.total != 0, "total != 0");
        e->etiqueta = p.etiqueta;
        e->total = p.total;
        e->inicio_ms = ahora_ms;
        e->estado = 1;
        // A negative count silences RelojProgreso until a count text arrives, even when the
        // starting text carried a count of its own.
        e->actual = -1;
        e->permille = actual ? Permille(p.actual, p.total) : 0;
        *dibujo = DibujoProgreso{e->permille, Porcentaje(e->permille, p.etiqueta), kColorProgresoVivo};
        return true;
      }
      // A count with no total starts nothing.
      if (actual || !etiqueta) return false;
      e->estado = 2;
      e->permille = 1000;
      *dibujo = DibujoProgreso{1000, p.etiqueta, kColorProgresoVivo};
      return true;
    case 1: {
      // A label during a counted run is shown for now only: e->etiqueta is not replaced, so the
      // next count goes back to the starting label. The count is dropped so that the tick does not
      // draw over it, and numbers in the same text are ignored.
      if (etiqueta) {
        e->actual = -1;
        *dibujo = DibujoProgreso{e->permille, p.etiqueta, kColorProgresoVivo};
        return true;
      }
      if (total) e->total = p.total;
      if (!actual) {
        // A total alone is kept for the next count without redrawing; with neither count nor total
        // the text is empty and ends the run.
        if (total) return false;
        Reinicia(e, dibujo);
        return true;
      }
      e->permille = Permille(p.actual, e->total);
      e->actual = p.actual;
      // Remembers which of the clock's two estimates applies until the next count.
      e->con_total = total;
      // Its result needs no check: the state is 1 and the count is not negative, so it always
      // fills the drawing.
      RelojProgreso(*e, ahora_ms, dibujo);
      return true;
    }
    default:
      // Once a plain label is up, counts and totals are refused until an empty text ends it.
      if (actual || total) return false;
      if (etiqueta) {
        e->permille = 1000;
        *dibujo = DibujoProgreso{1000, p.etiqueta, kColorProgresoVivo};
        return true;
      }
      Reinicia(e, dibujo);
      return true;
  }
}

// Draws the percentage with the time left, by proportion to the time elapsed. At 250 permille
// after 10 s, 750 * 10000 / 250 = 30000 ms, shown as "00:30". Returns false, leaving *dibujo
// alone, when no counted progress is running.
bool RelojProgreso(const EstadoProgreso& e, int64_t ahora_ms, DibujoProgreso* dibujo) {
  if (e.estado != 1 || e.actual < 0) return false;
  std::string restante;
  const int64_t transcurrido = e.inicio_ms >= 0 ? ahora_ms - e.inicio_ms : -1;
  // In the first five seconds, or at 0 permille, the time is left blank after the comma; the
  // second condition also protects the division by permille.
  if (transcurrido > 5000 && e.permille > 0) {
    int64_t ms;
    if (e.con_total) {
      ms = (1000 - e.permille) * transcurrido / e.permille;
    } else {
      // A count beyond the total is held to it, so the estimate ends at zero instead of going
      // negative.
      const int64_t hecho = std::min(e.actual, e.total);
      ms = static_cast<int64_t>(e.total) * transcurrido / hecho - transcurrido;
    }
    restante = TextoTiempoRestante(ms / 1000);
  }
  *dibujo = DibujoProgreso{e.permille, Porcentaje(e.permille, e.etiqueta) + ", " + restante, kColorProgresoVivo};
  return true;
}

// A full bar may carry its own colour in the text, as a decimal number after "[[[": "[[[255"
// paints it red. Below 1000 permille, or without a digit right after the mark, the usual colour
// applies.
uint32_t ColorBarraProgreso(const DibujoProgreso& dibujo) {
  if (dibujo.permille != 1000) return kColorBarraProgreso;
  const std::size_t pos = dibujo.texto.find("[[[");
  if (pos == std::string::npos) return kColorBarraProgreso;
  const char* p = dibujo.texto.c_str() + pos + 3;
  if (*p < '0' || *p > '9') return kColorBarraProgreso;
  long valor = 0;
  while (*p >= '0' && *p <= '9') {
    // Growth stops once the value passes the 24-bit range, so a long run of digits cannot
    // overflow; the final min brings it back to 0xFFFFFF.
    if (valor <= 0xFFFFFF) valor = valor * 10 + (*p - '0');
    ++p;
  }
  return static_cast<uint32_t>(std::min<long>(valor, 0xFFFFFF));
}

// Right edges of the panes, measured from the right so that pane 0 takes what is left. A 1000 wide
// frame, not maximized, with date 150, buttons 98, lamps 86, progress 346 and no ports gives 305,
// 305, 651, 737, 835 and 985. In a narrow frame the first edges can be negative; RectPanel clamps
// them.
std::array<int, 6> BordesPaneles(int ancho_cliente, bool maximizada, const AnchosPaneles& a) {
  // The size grip takes its room unless the frame fills the screen.
  const int w = maximizada ? ancho_cliente : ancho_cliente - 15;
  return {w - a.com - a.fecha - a.botones - a.lamparas - a.progreso,
          w - a.progreso - a.fecha - a.lamparas - a.botones,
          w - a.fecha - a.lamparas - a.botones,
          w - a.fecha - a.botones,
          w - a.fecha,
          w};
}

void PonVentanasSondeadasBombeo(std::function<bool(QWidget*)> es_sondeada) {
  Sondeadas() = std::move(es_sondeada);
}

void PonTickBombeo(QTimer* tick, std::function<void()> al_soltar) {
  Tick() = tick;
  AlTickSoltado() = std::move(al_soltar);
}

bool BombeoImpresionEnCurso() {
  return Bombeando();
}

void BombeaMensajesImpresion() {
  // A handler run by this pump may report status and come back here; the flag makes that inner
  // call return at once.
  if (HayDlgCancelar() || Bombeando()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  Bombeando() = true;
  // The program's own queue first: everything but a quit, which stays for
  // the main loop.
  for (int n = 0; n < 10000; ++n) {
    platform::Message m;
    // Looks without removing first, so that a quit can be left in the queue; the next peek takes
    // the message out. The loop's limit stops handlers that keep posting messages from holding the
    // job here forever.
    if (!platform::PeekQueuedMessage(&m, false) || m.id == platform::kMsgQuit) break;
    platform::PeekQueuedMessage(&m, true);
    platform::DispatchQueuedMessage(m);
  }
  FiltroBombeo filtro;
  app->installEventFilter(&filtro);
  QCoreApplication::processEvents();
  app->removeEventFilter(&filtro);
  // Cleared before the dropped tick's callback, which therefore runs as ordinary code, outside the
  // pump and its filter.
  Bombeando() = false;
  if (filtro.soltado_ && AlTickSoltado()) AlTickSoltado()();
}

// --- the bar ---

CStatusBarDC::CStatusBarDC(QWidget* padre) : QStatusBar(padre) {
  setSizeGripEnabled(true);
  PreparaPaneles();
}

CStatusBarDC::~CStatusBarDC() = default;

// The title is remembered here because DibujaProgreso overwrites it while the frame is in the
// background.
void CStatusBarDC::PonMarco(QWidget* marco) {
  marco_ = marco;
  if (marco_ != nullptr) titulo_ = marco_->windowTitle();
}

// Only stores the title; the window gets it when a progress ends with an empty text.
void CStatusBarDC::PonTituloMarco(const QString& titulo) {
  titulo_ = titulo;
}

void CStatusBarDC::PonReloj(std::function<int64_t()> reloj) {
  reloj_ = std::move(reloj);
}

// A steady clock keeps the estimate right when the system time is changed. A clock given through
// PonReloj must also count milliseconds, as RelojProgreso compares with 5000.
int64_t CStatusBarDC::Ahora() const {
  if (reloj_) return reloj_();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool CStatusBarDC::TrataMensaje(unsigned id, platform::WParam w, platform::LParam, platform::LResult* r) {
  if (r != nullptr) *r = 0;
  switch (id) {
    case WM_TEXTO_ESTADO:
      TextoEstado(reinterpret_cast<const char*>(w));
      return true;
    case WM_MENSAJE_MARCO:
    case WM_TEXTO_PANEL0: {
      const char* texto = reinterpret_cast<const char*>(w);
      // The text is copied, so the sender's buffer only has to last for the call.
      texto0_ = texto != nullptr ? QString::fromUtf8(texto) : QString();
      repaint(RectPanel(0));
      return true;
    }
    case WM_LAMPARA_TX_ON:
    case WM_LAMPARA_TX_OFF:
    case WM_LAMPARA_RX_ON:
    case WM_LAMPARA_RX_OFF:
      Lamparas(id, static_cast<int>(w));
      return true;
    case WM_BOTONES_TRAZA:
      anchos_.botones = anchos_.botones != 0 ? 0 : 98;
      if (marco_ != nullptr) {
        PonBordes(marco_->width(), marco_->isMaximized());
      } else {
        // BordesPaneles takes 15 off for the size grip; adding it here makes the last edge fall on
        // the bar's full width.
        PonBordes(width() + 15, false);
      }
      return true;
    default:
      return false;
  }
}

void CStatusBarDC::TextoEstado(const char* texto) {
  // A text from off the interface thread (a job's failure clearing it)
  // never paints the bar, as the lamps do not.
  if (QThread::currentThread() != thread()) return;
  DibujoProgreso nuevo = dibujado_;
  if (!TextoProgreso(&progreso_, texto, Ahora(), &nuevo)) return;
  DibujaProgreso(nuevo, true);
}

void CStatusBarDC::DibujaProgreso(const DibujoProgreso& nuevo, bool de_texto) {
  if (marco_ != nullptr) {
    // A frame that is not in front shows the progress in its title. This comes before the test for
    // an unchanged drawing, so a frame just sent to the back gets its title even if the bar stays
    // the same.
    const bool atras = marco_->isMinimized() || !marco_->isEnabled() || !marco_->isVisible() ||
                       !marco_->isActiveWindow();
    if (nuevo.texto.empty()) {
      marco_->setWindowTitle(titulo_);
    } else if (atras) {
      marco_->setWindowTitle(QString::fromStdString(nuevo.texto));
    }
  }
  if (nuevo.permille == dibujado_.permille && nuevo.color == dibujado_.color &&
      nuevo.texto.compare(0, kTextoComparado, dibujado_.texto, 0, kTextoComparado) == 0) {
    return;
  }
  // What is drawn follows the state before the pump runs: a status text
  // that comes during it (a polled window's request ending) is drawn over
  // this one, never left under it, so no run that is over stays shown.
  dibujado_ = nuevo;
  ++redibujos_;
  // A status text is traced and pumps; the tick's clock only redraws.
  if (de_texto) {
    std::string traza = nuevo.texto;
    std::replace(traza.begin(), traza.end(), '%', '_');
    TrazaPrintf("||| %s |||", traza.c_str());
    BombeaMensajesImpresion();
  }
  // The clock pane is painted along with the progress, at once and not through update(), because a
  // busy job may not return to the event loop for a while.
  repaint(RectPanel(5));
  repaint(RectPanel(2));
}

void CStatusBarDC::Lamparas(unsigned id, int cuenta) {
  // A channel run off the interface thread never paints the bar.
  if (QThread::currentThread() != thread()) return;
  const bool encendida = id == WM_LAMPARA_TX_ON || id == WM_LAMPARA_RX_ON;
  if (cuenta > 0) ASERCION_TEXTO(encendida, "encendido == true");
  // Pumped before the lamp changes: a lamp message handled inside the pump is finished first, and
  // this later state is the one that stays.
  BombeaMensajesImpresion();
  Lampara& l = (id == WM_LAMPARA_TX_ON || id == WM_LAMPARA_TX_OFF) ? tx_ : rx_;
  l.encendida = encendida;
  l.cuenta = encendida ? cuenta : 0;
  repaint(RectPanel(3));
}

void CStatusBarDC::PreparaPaneles() {
  const std::string fecha = FechaHoraATexto(static_cast<int64_t>(std::time(nullptr)), FormatoFecha().c_str());
  anchos_.fecha = fontMetrics().horizontalAdvance(QString::fromStdString(fecha)) + 27;
  anchos_.progreso = 346;
  // The receive lamp's try number (two digits at most) stands right of the
  // lamp: the pane is as wide as the font needs for it, not cut by the
  // trace buttons beside.
  const QImage lampara = BitmapRecurso(IDB_LAMPARA_OFF);
  // Adds up what paintEvent uses: 1 for the pane's shift, the lamp's place, its width (12 without
  // a bitmap), the gap and the widest number. With a 12 wide lamp and 14 for "10" that is 94, so
  // the pane becomes 97 instead of 86.
  const int fin_cuenta = 1 + kXLamparaRx + (lampara.isNull() ? 12 : lampara.width()) + kSeparacionCuenta +
                         fontMetrics().horizontalAdvance(QStringLiteral("10"));
  anchos_.lamparas = std::max(86, fin_cuenta + 3);
  anchos_.botones = 98;
  anchos_.com = 0;
  setMinimumHeight(fontMetrics().height() + 11);
}

// A change in anchos_ shows only after this call, which keeps the edges, the trace buttons and the
// painting in step.
void CStatusBarDC::PonBordes(int ancho, bool maximizada) {
  bordes_ = BordesPaneles(ancho, maximizada, anchos_);
  ColocaBotonesTraza();
  update();
}

void CStatusBarDC::PonBotonesTraza(const std::array<QWidget*, 3>& botones) {
  botones_traza_ = botones;
  ColocaBotonesTraza();
}

void CStatusBarDC::ColocaBotonesTraza() {
  const std::array<QRect, 3> rects = RectBotonesTraza();
  for (std::size_t i = 0; i < botones_traza_.size(); ++i) {
    QWidget* boton = botones_traza_[i];
    if (boton == nullptr) continue;
    boton->setGeometry(rects[i]);
    boton->setVisible(rects[i].width() > 0 && rects[i].height() > 0);
  }
}

void CStatusBarDC::resizeEvent(QResizeEvent* evento) {
  QStatusBar::resizeEvent(evento);
  // Only the buttons follow the bar's new height here; the pane edges change through PonBordes.
  ColocaBotonesTraza();
}

// Each port takes its label plus 34, the same step paintEvent advances by; the two must change
// together. Two labels 14 wide give 16 + 48 + 48 = 112. The frame's width is recovered from the
// last edge by adding back the 15 that BordesPaneles removes when not maximized.
void CStatusBarDC::ActualizaPanelPuertos(const MAPA_PUERTOS& puertos) {
  puertos_ = puertos;
  if (!panel_puertos_) {
    anchos_.com = 0;
  } else {
    const QFontMetrics medida(font());
    int ancho = 16;
    for (const auto& [numero, puerto] : puertos_) {
      ancho += medida.horizontalAdvance(QStringLiteral("P%1").arg(numero)) + 2 * 16 + 2;
    }
    anchos_.com = ancho;
  }
  // A new layout for the new width.
  PonBordes(bordes_[5] + (marco_ != nullptr && marco_->isMaximized() ? 0 : 15),
            marco_ != nullptr && marco_->isMaximized());
  repaint(RectPanel(1));
}

void CStatusBarDC::PonPanelPuertos(bool visible) {
  // Takes effect at the next ActualizaPanelPuertos, which works out the pane's width from it.
  panel_puertos_ = visible;
}

void CStatusBarDC::PonColorPuertos(uint32_t color) {
  color_puertos_ = color;
  repaint(RectPanel(1));
}

void CStatusBarDC::AvanzaReloj() {
  // The remaining time of a running progress goes on between its status
  // texts: a table the device is slow to give does not freeze the clock.
  DibujoProgreso reloj;
  if (QThread::currentThread() == thread() && RelojProgreso(progreso_, Ahora(), &reloj)) {
    DibujaProgreso(reloj, false);
  }
}

void CStatusBarDC::Tick() {
  AvanzaReloj();
  repaint(RectPanel(5));
  if (primer_tick_) {
    primer_tick_ = false;
    repaint(RectPanel(4));
    repaint(RectPanel(3));
  }
}

QRect CStatusBarDC::RectPanel(int panel) const {
  if (panel < 0 || panel > 5) return QRect();
  const int izquierda = panel == 0 ? 0 : std::max(0, bordes_[panel - 1]);
  const int derecha = std::max(izquierda, bordes_[panel]);
  // QRect's corners are inclusive, so this leaves a gap before the next pane: edges 651 and 737
  // give columns 651 to 735.
  return QRect(QPoint(izquierda, 2), QPoint(std::max(izquierda, derecha - 2), std::max(2, height() - 2)));
}

std::array<QRect, 3> CStatusBarDC::RectBotonesTraza() const {
  const QRect p = RectPanel(4);
  // With the pane closed the rectangles get zero width, which ColocaBotonesTraza takes as the
  // order to hide the buttons.
  const bool visibles = anchos_.botones != 0;
  const int alto = std::max(0, p.height() - 2);
  return {QRect(p.left() + 1, p.top() + 1, visibles ? 44 : 0, alto),
          QRect(p.left() + 45, p.top() + 1, visibles ? 25 : 0, alto),
          QRect(p.left() + 70, p.top() + 1, visibles ? 25 : 0, alto)};
}

// Each pane is painted only if the dirty area touches it, so a repaint of one RectPanel leaves the
// others alone. Pane 4 has no drawing here: the trace buttons are placed over it.
void CStatusBarDC::paintEvent(QPaintEvent* evento) {
  QStatusBar::paintEvent(evento);
  QPainter dc(this);
  const QFontMetrics medida = dc.fontMetrics();

  // Pane 0: the status text.
  QRect r = RectPanel(0);
  if (r.width() > 0 && evento->rect().intersects(r)) {
    dc.fillRect(r, kPlata);
    const QImage bitmap = texto0_.isEmpty() ? Bitmap(IDB_SIN_TEXTO, "id_bitmap") : Bitmap(IDB_CON_TEXTO, "id_bitmap");
    if (!bitmap.isNull()) dc.drawImage(r.topLeft(), bitmap);
    dc.setPen(kAzul);
    dc.save();
    dc.setClipRect(r);
    DibujaTexto(&dc, r.left() + 33, r.top() + 5, CompactaTexto(medida, texto0_, r.width() - 33, 0, 0));
    dc.restore();
  }

  // Pane 1: the COM ports present.
  r = RectPanel(1);
  if (r.width() > 0 && evento->rect().intersects(r)) {
    dc.fillRect(r, ColorQt(color_puertos_));
    dc.save();
    dc.setClipRect(r);
    dc.setPen(kAzul);
    int x = r.left() + 16;
    for (const auto& [numero, puerto] : puertos_) {
      const QString texto = QStringLiteral("P%1").arg(numero);
      DibujaTexto(&dc, x, r.top() + 3, texto);
      const int ancho = medida.horizontalAdvance(texto);
      // The port's image: a connector.
      const QRect conector(x + ancho + 2, r.top() + 3, 14, 10);
      dc.setBrush(QColor(64, 64, 64));
      dc.drawRoundedRect(conector, 2, 2);
      dc.setBrush(Qt::NoBrush);
      x += ancho + 2 + 2 * 16;
    }
    dc.restore();
  }

  // Pane 2: the progress line, its text inverted over the bar.
  r = RectPanel(2).adjusted(1, 1, -1, -1);
  if (r.width() > 0 && evento->rect().intersects(r)) {
    const QColor barra = ColorQt(ColorBarraProgreso(dibujado_));
    const QColor fondo = ColorQt(dibujado_.color);
    // Column where the bar ends: a pane 345 wide at 250 permille gives 344 * 250 / 1000 = 86 from
    // the left.
    const int corte = r.left() + (r.width() - 1) * std::clamp(dibujado_.permille, 0, 1000) / 1000;
    const QRect izquierda(QPoint(r.left(), r.top()), QPoint(corte - 1, r.bottom()));
    const QRect derecha(QPoint(corte, r.top()), r.bottomRight());
    if (izquierda.width() > 0) dc.fillRect(izquierda, barra);
    dc.fillRect(derecha, fondo);
    // The starting text only makes the first real one differ: never shown.
    const std::string& visible = redibujos_ > 0 ? dibujado_.texto : std::string();
    const QString texto = CompactaTexto(medida, QString::fromStdString(visible), r.width() - 8, 0, 0);
    const QRect caja = r.adjusted(4, 0, -4, 0);
    dc.save();
    // The same text is drawn twice at the same place, clipped to each side of the cut with the
    // colours swapped, so a letter crossed by the bar's end changes colour midway.
    dc.setClipRect(izquierda);
    dc.setPen(fondo);
    dc.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
    dc.setClipRect(derecha);
    dc.setPen(barra);
    dc.drawText(caja, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
    dc.restore();
  }

  // Pane 3: the transmit and receive lamps.
  r = RectPanel(3);
  if (r.width() > 0 && evento->rect().intersects(r)) {
    dc.fillRect(r, kPlata);
    dc.save();
    dc.setClipRect(r);
    const QRect l = r.translated(1, 1);
    const QImage td = Bitmap(IDB_TD, "IDB_TD");
    const QImage rd = Bitmap(IDB_RD, "IDB_RD");
    const int y = l.top() + std::max(0, (l.height() - 16) / 2);
    if (!td.isNull()) dc.drawImage(l.left() + 2, y, td);
    if (!rd.isNull()) dc.drawImage(l.left() + 44, y, rd);
    for (const auto& [lampara, x, on] :
         {std::tuple{&tx_, l.left() + kXLamparaTx, IDB_TX_ON}, std::tuple{&rx_, l.left() + kXLamparaRx, IDB_RX_ON}}) {
      const QImage b = lampara->encendida ? Bitmap(on, "id_bitmap") : Bitmap(IDB_LAMPARA_OFF, "id_bitmap");
      if (!b.isNull()) dc.drawImage(x, y, b);
      // The count holds retries, so the number shown is one more: a count of 1 shows "2", and a
      // first try shows none.
      if (lampara->cuenta > 0) {
        dc.setPen(kAzul);
        DibujaTexto(&dc, x + (b.isNull() ? 12 : b.width()) + kSeparacionCuenta, l.top() + 2,
                    QString::number(lampara->cuenta + 1));
      }
    }
    dc.restore();
  }

  // Pane 5: the date and time.
  r = RectPanel(5);
  if (r.width() > 0 && evento->rect().intersects(r)) {
    dc.fillRect(r, kPlata);
    const QImage reloj = Bitmap(IDB_FECHORA, "IDB_FECHORA");
    if (!reloj.isNull()) dc.drawImage(r.topLeft(), reloj);
    dc.setPen(kMarino);
    // The time is read at each painting, so repainting this pane is all that Tick needs to move
    // the clock on.
    const std::string fecha = FechaHoraATexto(static_cast<int64_t>(std::time(nullptr)), FormatoFecha().c_str());
    DibujaTexto(&dc, r.left() + 19, r.top() + 5, QString::fromStdString(fecha));
  }
}

void CStatusBarDC::mouseDoubleClickEvent(QMouseEvent* evento) {
  if (TeclasEspeciales()) ConmutaMarcaTraduccion();
  QStatusBar::mouseDoubleClickEvent(evento);
}
