#include "widgets/dialogo_tipo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPointer>
#include <QWindow>

#include "core/avisos.h"

// The press watcher: one object for the run, put in place and taken away
// with the open editor.
class GanchoRaton : public QObject {
 public:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
};

namespace {

int g_tipo_dialogo = DLG_DVACANTE;
bool g_gancho_puesto = false;
CDialogoTipo* g_dialogo = nullptr;  // the open editor, once it has shown
int g_cajas_abiertas = 0;          // message boxes the editor has open
// The window the window system gave the last press to, before the popup
// took it over.
QPointer<QWindow> g_ventana_pulsada;

GanchoRaton& Gancho() {
  static GanchoRaton gancho;
  return gancho;
}

void PonGancho() {
  if (qApp != nullptr) qApp->installEventFilter(&Gancho());
  g_gancho_puesto = true;
}

void QuitaGancho() {
  if (qApp != nullptr) qApp->removeEventFilter(&Gancho());
  g_gancho_puesto = false;
}

QWidget* WidgetDeVentana(const QWindow* ventana) {
  if (ventana == nullptr) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == ventana) return w;
  }
  return nullptr;
}

// Inside the popup, its own drop-down windows included.
bool Dentro(const QWidget* dialogo, const QWidget* w) {
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    if (p == dialogo) return true;
  }
  return false;
}

const char* TextoTipoDialogo(int tipo) {
  switch (tipo) {
    case DLG_DBOOL: return "tipo_dialogo == DLG_DBOOL";
    case DLG_DBITSIMPLE: return "tipo_dialogo == DLG_DBITSIMPLE";
    case DLG_DENUM: return "tipo_dialogo == DLG_DENUM";
    case DLG_DHHMM00: return "tipo_dialogo == DLG_DHHMM00";
    case DLG_DINT32: return "tipo_dialogo == DLG_DINT32";
    case DLG_DFLOAT: return "tipo_dialogo == DLG_DFLOAT";
    case DLG_DOS8XASCII: return "tipo_dialogo == DLG_DOS8XASCII";
    case DLG_DDIR_IP: return "tipo_dialogo == DLG_DDIR_IP";
    case DLG_DDIR_MAC: return "tipo_dialogo == DLG_DDIR_MAC";
    case DLG_DFLOAT_CON_UNIDBIT: return "tipo_dialogo == DLG_DFLOAT_CON_UNIDBIT";
    case DLG_DENUM_CON_UNIDBIT: return "tipo_dialogo == DLG_DENUM_CON_UNIDBIT";
    case DLG_DFLOAT_CON_UNID3FASES: return "tipo_dialogo == DLG_DFLOAT_CON_UNID3FASES";
    case DLG_TIPO_OPS: return "tipo_dialogo == DLG_TIPO_OPS";
    default: return "tipo_dialogo";
  }
}

}  // namespace

bool GanchoRaton::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() != QEvent::MouseButtonPress) return false;
  if (!objeto->isWidgetType()) {
    if (auto* ventana = qobject_cast<QWindow*>(objeto)) g_ventana_pulsada = ventana;
    return false;
  }
  const auto* raton = static_cast<const QMouseEvent*>(evento);
  const bool izquierda = raton->button() == Qt::LeftButton;
  if (!izquierda && raton->button() != Qt::RightButton) return false;
  CDialogoTipo* d = g_dialogo;
  if (d == nullptr || d->terminado_ || !d->isVisible()) return false;
  auto* w = static_cast<QWidget*>(objeto);
  const QPoint global = raton->globalPosition().toPoint();
  QWidget* destino = w;
  if (Dentro(d, w)) {
    if (w->rect().contains(raton->position().toPoint())) return false;
    // A popup receives the presses outside it too: the window meant is the
    // one the window system gave the press to, else the one under it.
    destino = WidgetDeVentana(g_ventana_pulsada);
    if (destino == nullptr || Dentro(d, destino)) destino = QApplication::widgetAt(global);
    if (destino != nullptr && Dentro(d, destino)) destino = nullptr;
  }
  g_ventana_pulsada = nullptr;
  d->PulsacionFuera(global, destino, izquierda);
  // The press goes on to its window as usual.
  return false;
}

int CodigoNavegacion(int ult_tecla, bool con_shift) {
  switch (ult_tecla) {
    case Qt::Key_Tab: return con_shift ? ACEPTAR_ANTERIOR : ACEPTAR_SIGUIENTE;
    case Qt::Key_Backtab: return ACEPTAR_ANTERIOR;
    case Qt::Key_Down: return ACEPTAR_SIGUIENTE;
    case Qt::Key_Up: return ACEPTAR_ANTERIOR;
    default: return ACEPTAR;
  }
}

int TipoDialogoAbierto() {
  return g_tipo_dialogo;
}

bool GanchoRatonPuesto() {
  return g_gancho_puesto;
}

CDialogoTipo* VentanaDialogoAbierto() {
  return g_dialogo;
}

CDialogoTipo::SinGancho::SinGancho() {
  ++g_cajas_abiertas;
  // The window system closes popups when a box opens: an editor still
  // unanswered afterwards opens again.
  if (g_dialogo != nullptr) g_dialogo->reabrir_ = true;
  QuitaGancho();
}

CDialogoTipo::SinGancho::~SinGancho() {
  --g_cajas_abiertas;
  // Only an editor that is still open gets its watcher back.
  if (g_tipo_dialogo != DLG_DVACANTE) PonGancho();
}

CDialogoTipo::CDialogoTipo(QWidget* padre, int tipo_dialogo, QRect* p_rect_celda, QPoint* p_punto, int* p_status,
                           bool registro_al_mostrar)
    : QDialog(padre, Qt::Popup | Qt::FramelessWindowHint),
      p_rect_celda_(p_rect_celda),
      p_punto_(p_punto),
      p_status_(p_status),
      tipo_dialogo_(tipo_dialogo),
      registro_al_mostrar_(registro_al_mostrar) {
  ASERCION_TEXTO(padre != nullptr, "IsWindow (pParent->m_hWnd)");
  if (!registro_al_mostrar_) Registra();
}

CDialogoTipo::~CDialogoTipo() {
  if (!registrado_) return;
  ASERCION_TEXTO(g_gancho_puesto, "g_hHook != NULL");
  ASERCION_TEXTO(g_dialogo != nullptr, "h_wnd_glo != NULL");
  ASERCION_TEXTO(g_tipo_dialogo == tipo_dialogo_, TextoTipoDialogo(tipo_dialogo_));
  QuitaGancho();
  g_dialogo = nullptr;
  g_tipo_dialogo = DLG_DVACANTE;
}

void CDialogoTipo::Registra() {
  ASERCION_TEXTO(g_tipo_dialogo == DLG_DVACANTE, "tipo_dialogo == DLG_DVACANTE");
  g_tipo_dialogo = tipo_dialogo_;
  ASERCION_TEXTO(!g_gancho_puesto, "g_hHook == NULL");
  PonGancho();
  registrado_ = true;
}

void CDialogoTipo::Muestra() {
  ASERCION_TEXTO(g_dialogo == nullptr, "h_wnd_glo == NULL");
  g_dialogo = this;
}

int CDialogoTipo::Ejecuta() {
  exec();
  // An editor that a message box closed and that is still unanswered (its
  // check failed) opens again over its cell.
  for (int n = 0; !terminado_ && reabrir_ && n < 1000; ++n) {
    reabrir_ = false;
    exec();
  }
  return p_status_ != nullptr ? *p_status_ : CANCELAR;
}

void CDialogoTipo::OnCancel() {
  if (terminado_) return;
  TerminaCancelando();
}

void CDialogoTipo::TerminaAceptando() {
  terminado_ = true;
  if (p_status_ != nullptr) *p_status_ = CodigoNavegacion(ult_tecla_, con_shift_);
  QDialog::accept();
}

void CDialogoTipo::TerminaCancelando() {
  terminado_ = true;
  if (p_status_ != nullptr) *p_status_ = CANCELAR;
  QDialog::reject();
}

void CDialogoTipo::AccionFuera() {
  if (terminado_) return;
  switch (tipo_dialogo_) {
    case DLG_DBOOL:
    case DLG_DBITSIMPLE:
    case DLG_DENUM:
    case DLG_DENUM_CON_UNIDBIT:
    case DLG_TIPO_OPS: OnOK(); break;
    case DLG_DFLOAT:
    case DLG_DFLOAT_CON_UNIDBIT:
    case DLG_DFLOAT_CON_UNID3FASES:
    case DLG_DINT32:
    case DLG_DOS8XASCII:
    case DLG_DDIR_MAC:
      // A valid value is stored by OnOK, which checks it again with its
      // messages; an invalid one is dropped.
      if (ValidaSinMensajes()) OnOK();
      else OnCancel();
      break;
    case DLG_DHHMM00:
      if (ValidaSinMensajes()) AceptaSinLista();
      else OnCancel();
      break;
    case DLG_DDIR_IP: AceptaSinLista(); break;
    default: ASERCION_TEXTO(false, "FALSE"); break;
  }
}

void CDialogoTipo::PulsacionFuera(const QPoint& global, QWidget* ventana, bool izquierda) {
  QWidget* duenio = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  ASERCION_TEXTO(duenio != nullptr, "::IsWindow (p_wnd_glo_parent->m_hWnd)");
  // The caller acts on the place of a left press on its own window.
  if (izquierda && p_punto_ != nullptr && ventana != nullptr && ventana->window() == duenio) *p_punto_ = global;
  AccionFuera();
}

void CDialogoTipo::VigilaTeclas(QWidget* control) {
  if (control != nullptr) control->installEventFilter(this);
}

bool CDialogoTipo::Tecla(QKeyEvent* evento) {
  ult_tecla_ = evento->key();
  con_shift_ = (evento->modifiers() & Qt::ShiftModifier) != 0;
  switch (evento->key()) {
    // The arrows accept and move on instead of moving a list's selection.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter: OnOK(); return true;
    case Qt::Key_Escape: OnCancel(); return true;
    default: return false;
  }
}

bool CDialogoTipo::event(QEvent* evento) {
  // Before the dialog's own Tab handling moves the focus.
  if (evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento))) return true;
  return QDialog::event(evento);
}

bool CDialogoTipo::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto != this && evento->type() == QEvent::KeyPress && Tecla(static_cast<QKeyEvent*>(evento))) return true;
  return QDialog::eventFilter(objeto, evento);
}

void CDialogoTipo::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (mostrado_) return;
  mostrado_ = true;
  if (registro_al_mostrar_ && !registrado_) Registra();
  Muestra();
}

void CDialogoTipo::resizeEvent(QResizeEvent* evento) {
  QDialog::resizeEvent(evento);
  // The popup stays on the cell whatever size it is given.
  if (p_rect_celda_ == nullptr || colocando_ || geometry() == *p_rect_celda_) return;
  colocando_ = true;
  setGeometry(*p_rect_celda_);
  colocando_ = false;
}

void CDialogoTipo::reject() {
  if (terminado_) return;
  if (g_cajas_abiertas > 0) {
    // Closed because a box opened: the editor only steps aside until the
    // box is answered.
    QDialog::hide();
    return;
  }
  AccionFuera();
}
