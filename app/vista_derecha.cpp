/*
 * Shows, for the item chosen in the tree, the matching panel with a command toolbar above it, or a
 * plain list of the item's children. A tree message reaches HandleMessage, and OnSelecItem takes
 * the old panel down, builds the toolbar and then the new panel, and has ForzarTamano lay them
 * out. Toolbar buttons and command messages meet in EjecutaComando, whose handlers branch on
 * tipo_vista_panel, so that field must agree with panel_ and companero_. The handlers work on
 * pLD_cur, p_ses_cur and item_cur_. Requests can let messages through that change the panel, so
 * panel_ is looked up again after them.
 */
#include "app/vista_derecha.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "widgets/barra_color.h"
#include "widgets/controles.h"
#include "app/impresion_ajustes.h"
#include "widgets/menu_lateral.h"
#include "comms/ErrorP30.h"
#include "core/CPath.h"
#include "core/TarsyFendral.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/TraceMaker.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "profiles/fichero_cfg.h"
#include "profiles/textos_error_p30.h"
#include "protocol/Procome30.h"
#include "sessions/ajustes_relacionados.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envio_ajustes.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/textos_ajuste_remoto.h"
#include "views/records/paneles.h"
#include "views/records/lista_configuracion.h"
#include "views/records/paneles_registros.h"
#include "views/records/filas_registros.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/paneles_ajustes.h"

namespace {

constexpr int kIdBitmapComandos = 157;
constexpr uint32_t kFondoBarra = 0xC0C0C0;

QString DeUtf8(const std::string& texto) {
  return QString::fromStdString(texto);
}

void NoImplementado() {
  MensajeBox("%s", Traduce("¿No implementado?"));
}

// The toolbar asks the view for a button's tooltip each time it shows one,
// so that texts which follow the program's state (255) stay true.
class FiltroTooltips : public QObject {
 public:
  // Being a child of the toolbar, the filter is deleted with it in Desmonta. CreaBarra installs
  // one on each command button.
  FiltroTooltips(CRightView* vista, QToolBar* barra) : QObject(barra), vista_(vista), barra_(barra) {}

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    // Every path returns false, so the event still reaches the button, which then shows the text
    // just put in the action.
    if (evento->type() != QEvent::ToolTip) return false;
    auto* ayuda = static_cast<QHelpEvent*>(evento);
    QWidget* boton = qobject_cast<QWidget*>(objeto);
    if (boton == nullptr) return false;
    // The event's position is relative to the button, while actionAt expects toolbar coordinates.
    const QPoint en_barra = boton->mapTo(barra_, ayuda->pos());
    QAction* accion = barra_->actionAt(en_barra);
    // Command identifiers are never 0 here: separators carry 0, and the actions that hold the
    // table box and the label have no data, which also reads as 0.
    if (accion == nullptr || accion->data().toInt() == 0) return false;
    accion->setToolTip(DeUtf8(vista_->TextoComando(accion->data().toInt())));
    return false;
  }

 private:
  CRightView* vista_;
  QToolBar* barra_;
};

}  // namespace

CRightView::CRightView(QWidget* padre) : QWidget(padre) {
  setAutoFillBackground(true);
  QPalette paleta = palette();
  paleta.setColor(QPalette::Window, Qt::white);
  setPalette(paleta);
  m_pListCtrlNormal = new QListWidget(this);
  PonIdControl(m_pListCtrlNormal, ID_LISTA_NORMAL);
  m_pListCtrlNormal->setViewMode(QListView::ListMode);
  m_pListCtrlNormal->setFrameShape(QFrame::Box);
  m_imgArbol = CreaImageListArbol();
  m_imgComandos = ListaImagenes(QSize(16, 16), QColor(128, 128, 128));
  m_imgComandos.AnadeBitmap(kIdBitmapComandos);
  m_pListCtrlNormal->setIconSize(m_imgArbol.Tam());
  // The list takes no room until ForzarTamano gives it a rectangle.
  m_pListCtrlNormal->setGeometry(0, 0, 0, 0);
  // The tree is told only the row number, so the rows must stay in the order FilasListaNormal gave
  // them; sorting this list would open the wrong child.
  connect(m_pListCtrlNormal, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* fila) {
    EnviaMensajeHwnd(hWnd_notify, WM_ELIGE_HIJO_ARBOL,
                     static_cast<platform::WParam>(m_pListCtrlNormal->row(fila)), 0);
  });
  Create();
}

CRightView::~CRightView() {
  // The frame takes the tree's sessions down first; what is left goes here.
  Desmonta();
  Destroy();
}

void CRightView::paintEvent(QPaintEvent* evento) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::white);
  QWidget::paintEvent(evento);
}

void CRightView::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  ForzarTamano();
}

// Buttons are found by the command identifier kept in their data. The result is null without a
// toolbar or when this panel's toolbar lacks the command, so callers test it before use.
QAction* CRightView::AccionBarra(int id) const {
  if (m_pTB == nullptr) return nullptr;
  for (QAction* a : m_pTB->actions()) {
    if (a->data().toInt() == id && !a->isSeparator()) return a;
  }
  return nullptr;
}

// Takes down the toolbar, the companion and the panel, and may be called when there is nothing to
// remove. It leaves tipo_vista_panel, item_cur_, pLD_cur and p_ses_cur as they were, so a caller
// that goes on using the view must set them again.
void CRightView::Desmonta() {
  const bool habia = panel_ != nullptr || companero_ != nullptr;
  if (habia) {
    ASERCION_TEXTO(m_pTB != nullptr, "m_pTB != NULL");
  }
  delete m_pTB;
  m_pTB = nullptr;
  // The table box and the active table label are children of the toolbar and were deleted with it;
  // clearing the pointers keeps PonTextoTablaActiva from writing to a dead label.
  m_wndSnap = nullptr;
  m_wndTablaActiva = nullptr;
  botones_.clear();
  titulo_barra_.clear();
  delete companero_;
  companero_ = nullptr;
  delete panel_;
  panel_ = nullptr;
}

// A null item empties the view. Otherwise PanelDeItem chooses among three outcomes: nothing to
// show, the plain list without a toolbar, or a toolbar with a panel. The old panel goes first in
// every case, even when the same item is chosen again.
platform::LResult CRightView::OnSelecItem(const ITEM_TREE* item) {
  Desmonta();
  if (item == nullptr) {
    // Nothing shown, nothing named: the name of a closed session goes too.
    platform::SendWindowMessage(platform::MainWindow(), WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>(""), 0);
    m_pListCtrlNormal->clear();
    tipo_vista_panel = VISTA_VACIA;
    item_cur_ = ITEM_TREE{};
    ForzarTamano();
    return 0;
  }
  // Later commands use this copy, so they do not depend on the caller's structure after the call.
  // The nodes it points to are still owned elsewhere.
  item_cur_ = *item;
  // Sessions and devices are left out because LlenaListaNormal sends their title to the same pane;
  // for other items the old text is wiped.
  if (item->tipo != ITEM_SESION && item->tipo != ITEM_LD) {
    platform::SendWindowMessage(platform::MainWindow(), WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>(""), 0);
  }
  p_ses_cur = item->p_ses;
  pLD_cur = item->p_LD;
  const TIPO_VISTA_PANEL tipo = PanelDeItem(item);
  if (tipo == VISTA_VACIA) {
    // The panel shown before is gone: nothing is left to lay out or command.
    m_pListCtrlNormal->clear();
    tipo_vista_panel = VISTA_VACIA;
    return 0;
  }
  if (tipo == LISTA_NORMAL) {
    LlenaListaNormal(*item);
    tipo_vista_panel = LISTA_NORMAL;
    ForzarTamano();
    return 0;
  }
  // The toolbar comes before the panel because PonTituloBarra needs it, and a panel may send its
  // own title through WM_TITULO_VISTA.
  CreaBarra(BarraDePanel(tipo), *item);
  // Only these items get their title here. A panel of another kind starts with no title from this
  // method and can set one by message.
  switch (item->tipo) {
    case ITEM_CONFIGURACION: {
      std::string ruta = Traduce("Configuración");
      DamePathElemento(pLD_cur, &ruta);
      PonTituloBarra(ruta);
      break;
    }
    case ITEM_GRP_AJUSTES: PonTituloBarra(DameRutaAgrupacionAjustes(item->p_grp_ajs, true)); break;
    case ITEM_GRP_ESTADO: PonTituloBarra(DameRutaAgrupacionEstados(item->p_grp_est, true)); break;
    case ITEM_GRP_ACCIONES: PonTituloBarra(DameRutaAgrupacionAcciones(item->p_grp_acs)); break;
    case ITEM_DEDS:
    case ITEM_DSDSLEDS:
    case ITEM_DEDS8KVE: PonTituloBarra(DameRutaAjuste(item->p_ajuste, true)); break;
    default: break;
  }
  // The panel asks for its menu texts while it is made: they are this panel's.
  tipo_vista_panel = tipo;
  panel_ = CreaPanel(tipo, this, *item);
  if (panel_ == nullptr) AsercionFallida(__FILE__, __LINE__, "panel != NULL");
  // CreaCompanero reads both tipo_vista_panel and panel_, so it can run only after the two are
  // set.
  if (panel_ != nullptr && (tipo == LISTA_FALTAS_DESPLEGADA || tipo == LISTA_GRP_ESTADO_SINOP)) {
    companero_ = CreaCompanero();
  }
  // The settings panels show which table is active in the device; the label has no text until this
  // call or a WM_TABLA_ACTIVA message.
  if (item->tipo == ITEM_GRP_AJUSTES || item->tipo == ITEM_DEDS || item->tipo == ITEM_DSDSLEDS ||
      item->tipo == ITEM_DEDS8KVE) {
    MuestraTablaActivaEquipo();
  }
  if (panel_ != nullptr && panel_->Ventana() != nullptr) {
    panel_->Ventana()->show();
    // Only the two form views need this second step, and it runs once they are shown; it also
    // moves the keyboard focus from the tree to the form.
    if (auto* f = dynamic_cast<CEDsFormView*>(panel_)) {
      f->OnInitialUpdate();
      f->setFocus();
    } else if (auto* b = dynamic_cast<CBloquesAndOrFormView*>(panel_)) {
      b->OnInitialUpdate();
      b->setFocus();
    }
  }
  ForzarTamano();
  return 0;
}

// Fills the plain list with one row per child, in the order of FilasListaNormal, and selects the
// first row if there is one.
void CRightView::LlenaListaNormal(const ITEM_TREE& item) {
  m_pListCtrlNormal->clear();
  if (item.tipo == ITEM_SESION || item.tipo == ITEM_LD) {
    const std::string titulo = TextoPanelTitulo(&item);
    // The text lives only until the end of this block, so the message has to be sent and not
    // posted.
    platform::SendWindowMessage(platform::MainWindow(), WM_TEXTO_PANEL_CERO,
                                reinterpret_cast<platform::WParam>(titulo.c_str()), 0);
  }
  for (const FILA_LISTA_NORMAL& f : FilasListaNormal(item)) {
    auto* fila = new QListWidgetItem(m_imgArbol.Icono(f.imagen), DeUtf8(f.texto), m_pListCtrlNormal);
    // The image number is kept with the row, since the icon alone does not tell which image it
    // came from.
    fila->setData(Qt::UserRole, f.imagen);
  }
  if (m_pListCtrlNormal->count() > 0) m_pListCtrlNormal->setCurrentRow(0);
}

// Builds the toolbar from the button table of this kind of panel. An entry with identifier 0 is a
// gap, and its position tells whether it holds the table box, the active table label or a plain
// separator; every other entry becomes a command button.
void CRightView::CreaBarra(BarraPanel barra, const ITEM_TREE& item) {
  std::string tip;
  if (item.p_ses != nullptr) {
    // The description is a fixed-size array that may fill its whole length with no closing null,
    // so the copy is bounded by the array's size.
    tip.assign(item.p_ses->descripcion_ses, strnlen(item.p_ses->descripcion_ses, sizeof item.p_ses->descripcion_ses));
  }
  m_pTB = new CToolBarCtrlColor(this, QColor::fromRgb(kFondoBarra), tip.c_str());
  PonIdControl(m_pTB, ID_BARRA_PANEL);
  m_pTB->setIconSize(QSize(16, 16));
  botones_ = BotonesBarra(barra, item.p_LD, item.p_ses);
  const int pos_combo = PosicionComboTablas(botones_);
  const int pos_activa = PosicionTablaActiva(botones_);
  const bool emulada = EsSesionEmulada(item.p_ses);
  for (int i = 0; i < static_cast<int>(botones_.size()); ++i) {
    const BOTON_BARRA_PANEL& b = botones_[i];
    if (b.id == 0) {
      if (i == pos_combo) {
        m_wndSnap = new QComboBox(m_pTB);
        PonIdControl(m_wndSnap, ID_COMBO_TABLAS);
        m_wndSnap->setFixedWidth(kAnchoHuecoTablas);
        // Tables are numbered from 1 on screen and from 0 inside: with n_tablas = 3 the rows read
        // 1, 2 and 3 at indices 0, 1 and 2, and cur_tab = 2 selects the row that reads 3.
        for (int t = 1; t <= item.p_LD->n_tablas; ++t) {
          m_wndSnap->addItem(QString::fromUtf8(Formato(TraduceFormato("Tabla %d"), t).c_str()));
        }
        // The open list shows all the tables without scrolling; the lower limit of 1 covers a
        // device that reports none.
        m_wndSnap->setMaxVisibleItems(std::max(1, item.p_LD->n_tablas));
        m_wndSnap->setCurrentIndex(item.p_LD->cur_tab);
        // The activated signal comes only from a choice by the user, so setting the current index
        // from code does not run OnCambioTabla.
        connect(m_wndSnap, &QComboBox::activated, this, [this](int indice) { OnCambioTabla(indice); });
        m_pTB->addWidget(m_wndSnap);
      } else if (i == pos_activa) {
        m_wndTablaActiva = new QLabel(m_pTB);
        PonIdControl(m_wndTablaActiva, ID_TABLA_ACTIVA);
        m_wndTablaActiva->setFixedWidth(kAnchoHuecoTablas);
        m_wndTablaActiva->setAlignment(Qt::AlignCenter);
        // An emulated session has no device behind the label, and the grey text in a plain box
        // sets it apart from the sunken frame of a real one.
        if (emulada) {
          m_wndTablaActiva->setFrameShape(QFrame::Box);
          m_wndTablaActiva->setStyleSheet(QStringLiteral("color: gray"));
        } else {
          m_wndTablaActiva->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
        m_pTB->addWidget(m_wndTablaActiva);
      } else {
        QAction* sep = m_pTB->addSeparator();
        sep->setData(0);
      }
      continue;
    }
    // A command without an image gives a negative number, which is raised to 0, so the button
    // shows the first image and not an invalid index.
    QAction* a = m_pTB->addAction(m_imgComandos.Icono(std::max(0, ImagenComando(b.id))), QString());
    a->setData(b.id);
    // The action is made checkable before it is checked, because one that is not checkable shows
    // no mark.
    a->setCheckable(b.check);
    a->setChecked(b.marcado);
    a->setEnabled(b.habilitado);
    a->setToolTip(DeUtf8(TextoComando(b.id)));
    // The lambda takes its own copy of the number: b refers to an element of botones_, which
    // Desmonta clears.
    const int id = b.id;
    connect(a, &QAction::triggered, this, [this, id] { EjecutaComando(id); });
    if (QWidget* w = m_pTB->widgetForAction(a)) w->installEventFilter(new FiltroTooltips(this, m_pTB));
  }
  m_pTB->show();
}

// Needs the toolbar to exist and ignores the title otherwise. The cast is valid because CreaBarra
// is the one place that creates m_pTB, and it makes a CToolBarCtrlColor.
void CRightView::PonTituloBarra(const std::string& titulo) {
  ASERCION_TEXTO(m_pTB != nullptr, "m_pTB != NULL");
  if (m_pTB == nullptr) return;
  titulo_barra_ = titulo;
  static_cast<CToolBarCtrlColor*>(m_pTB)->PonTextoBarra(DeUtf8(titulo));
}

// A negative table means there is no active table to show, so the label keeps its text. Panels
// whose toolbar has no such label also end here without effect.
void CRightView::PonTextoTablaActiva(int32_t tabla) {
  if (tabla < 0 || m_wndTablaActiva == nullptr) return;
  std::string texto;
  DameTextoTablaActiva(texto, tabla);
  m_wndTablaActiva->setText(DeUtf8(texto));
}

void CRightView::MuestraTablaActivaEquipo() {
  PonTextoTablaActiva(TablaActivaEquipo(pLD_cur));
}

// Places the list, toolbar, panel and companion in the rectangles DisponePanel works out for the
// current kind of panel. It also starts a panel's first read from the device. As it runs on each
// resize, every one of those requests is guarded by a flag or a function that tells whether it is
// still due.
void CRightView::ForzarTamano() {
  // The toolbar's height plus 7 pixels is reserved at the top; with no toolbar the panel area
  // starts from a height of 0.
  const int h = m_pTB != nullptr ? m_pTB->sizeHint().height() + 7 : 0;
  DISPOSICION_PANEL d;
  if (!DisponePanel(tipo_vista_panel, width(), height(), h, &d)) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return;
  }
  auto pon = [](QWidget* w, const RECT_VISTA& r) {
    if (w != nullptr) w->setGeometry(r.x, r.y, r.ancho, r.alto);
  };
  pon(m_pListCtrlNormal, d.lista_normal);
  // These two kinds have neither toolbar nor panel, so the list's rectangle is all there is to
  // set.
  if (tipo_vista_panel == VISTA_VACIA || tipo_vista_panel == LISTA_NORMAL) return;
  ASERCION_TEXTO(m_pTB != nullptr, "m_pTB != NULL");
  pon(m_pTB, d.barra);
  if (panel_ != nullptr) pon(panel_->Ventana(), d.panel);
  if (companero_ != nullptr) pon(companero_->Ventana(), d.companero);
  if (panel_ == nullptr) return;
  switch (tipo_vista_panel) {
    case LISTA_GRP_ESTADO:
      // Letting messages through can change the selection and delete the panel, so panel_ is
      // tested again afterwards although it was not null just above.
      ProcesaMensajes(1);
      if (panel_ != nullptr && pLD_cur != nullptr && !pLD_cur->estado_leido) {
        // The request is posted and not sent: the layout finishes first, and the read starts later
        // from the message loop instead of inside a resize.
        platform::PostWindowMessage(panel_->handle(), WM_PIDE_ESTADOS, 0, 0);
      }
      break;
    case LISTA_GRP_ESTADO_SINOP: ProcesaMensajes(1); break;
    case LISTA_SINCROFASORES:
      // The list's own flag keeps later resizes from asking for the phasors again.
      if (auto* fasores = dynamic_cast<CSincroFasoresListCtrl*>(panel_); fasores != nullptr && !fasores->sincrofasores_pedidos) {
        platform::PostWindowMessage(panel_->handle(), WM_PRIMERA_VISTA_LOGICA, 0, 0);
      }
      break;
    case LISTA_CONFIGURACION:
      ProcesaMensajes(1);
      if (panel_ != nullptr && PidePrimeraLecturaConfiguracion(pLD_cur, p_ses_cur)) {
        platform::PostWindowMessage(panel_->handle(), WM_LEE_CONFIGURACION_PANEL, 0, 0);
      }
      break;
    default:
      // The remaining kinds, the settings panels among them, come here; the function decides from
      // the kind and the device whether a first read is due.
      if (PidePrimeraLecturaAjustes(tipo_vista_panel, pLD_cur)) {
        platform::PostWindowMessage(panel_->handle(), WM_LEE_AJUSTES_PANEL, 0, 0);
      }
      break;
  }
}

// Makes the second window of a split panel: the fault report for the detailed fault list, the
// synoptic for any other kind. The caller must therefore set tipo_vista_panel beforehand. It keeps
// the result in companero_, which Desmonta deletes; the result is null if the panel is not the
// fault list.
CPanel* CRightView::CreaCompanero() {
  if (tipo_vista_panel == LISTA_FALTAS_DESPLEGADA) {
    auto* faltas = dynamic_cast<CFaltasListCtrl*>(panel_);
    if (faltas == nullptr) return nullptr;
    auto* informe = new CFaltaScrollView(this, faltas->font(), pLD_cur, CFaltasListCtrl::diagnostico);
    informe->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The report opens on the row already selected; later selections reach it through
    // WM_FALTA_ELEGIDA.
    informe->PonFalta(faltas->DameFaltaSeleccionada());
    informe->show();
    return informe;
  }
  auto* sinoptico = new CEstSinopListCtrl(this, pLD_cur);
  sinoptico->show();
  return sinoptico;
}

// Gives the selected rows only while the special keys are held, and null otherwise or on a panel
// that is neither the settings nor the state list. The vector belongs to the list, so it must not
// outlive the panel.
std::vector<ITEM_LISTA_ID*>* CRightView::SeleccionConTeclas() const {
  if (!TeclasEspeciales()) return nullptr;
  if (auto* a = dynamic_cast<CAjsGrpListCtrl*>(panel_)) return a->DameVectorSeleccion();
  if (auto* e = dynamic_cast<CEstGrpListCtrl*>(panel_)) return e->DameVectorSeleccion();
  return nullptr;
}

// A handle that is gone or is not a widget gives null from the cast, and nothing is repainted.
void CRightView::RepintaArbol() {
  if (QWidget* arbol = dynamic_cast<QWidget*>(platform::WindowFromHandle(hWnd_notify))) arbol->repaint();
}

// Refreshes whatever panel is shown by trying its type, since each one redraws in its own way; an
// unknown type just gets an ordinary update. With no panel, every cast gives null and nothing
// happens.
void CRightView::RepintaPanel() {
  // The values changed: the columns the user has not sized fit them.
  if (auto* a = dynamic_cast<CAjsGrpListCtrl*>(panel_)) {
    a->AjustaColumnas();
    a->Redibuja();
  } else if (auto* f = dynamic_cast<CEDsFormView*>(panel_)) {
    f->Refresca();
  } else if (auto* b = dynamic_cast<CBloquesAndOrFormView*>(panel_)) {
    b->Refresca(3);
  } else if (auto* e = dynamic_cast<CEstGrpListCtrl*>(panel_)) {
    e->AjustaColumnas();
    e->Redibuja();
  } else if (auto* c = dynamic_cast<CAcsGrpListCtrl*>(panel_)) {
    c->AjustaColumnas();
    c->Redibuja();
  } else if (panel_ != nullptr && panel_->Ventana() != nullptr) {
    panel_->Ventana()->update();
  }
  // The synoptic stands beside the state list and shows values too, so it is redrawn along with
  // it.
  if (auto* s = dynamic_cast<CEstSinopListCtrl*>(companero_)) s->Redibuja();
}

void CRightView::RepintaAjustes() {
  update();
  if (tipo_vista_panel == LISTA_GRP_AJUSTES) RepintaPanel();
}

// Gives a command's text for the toolbar and the menu. TextoComandoFijo answers first from the
// view's state; the commands it does not know depend on the panel's rows, and only the settings
// and configuration lists have such texts. The text is worked out at each call and not stored, so
// it follows changes of state.
std::string CRightView::TextoComando(int id) {
  CONTEXTO_TEXTO_COMANDO c;
  c.panel = tipo_vista_panel;
  c.p_LD = pLD_cur;
  c.p_ses = p_ses_cur;
  // The main window is asked each time, because the left panel can be shown or hidden without this
  // view being told.
  c.panel_izquierdo_visible = platform::SendWindowMessage(platform::MainWindow(), WM_PANELES_VISIBLES, 0, 0) != 0;
  std::string texto;
  if (TextoComandoFijo(id, c, &texto)) return texto;
  // The texts that follow the panel's rows: the settings list's tables of
  // the value under the pointer, the configuration list's commands.
  switch (tipo_vista_panel) {
    case LISTA_GRP_AJUSTES: {
      auto* lista = dynamic_cast<CAjsGrpListCtrl*>(panel_);
      const char* tip = lista != nullptr ? lista->TextoTooltipTablas() : nullptr;
      if (tip == nullptr) {
        TrazaPrintf("tip!");
        return {};
      }
      return tip;
    }
    case LISTA_CONFIGURACION: {
      auto* config = dynamic_cast<CConfigListCtrl*>(panel_);
      if (config == nullptr) return {};
      if (id == ID_CMD_PEDIR) return config->TextoComandoPedir();
      if (id == ID_CMD_ENVIAR) return config->TextoComandoEnviar();
      const char* tip = config->TextoTooltip();
      // The configuration list may have no tooltip and return null, from which a std::string must
      // not be built.
      return tip != nullptr ? tip : "";
    }
    default: AsercionFallida(__FILE__, __LINE__, "FALSE"); return {};
  }
}

// Fills in the structure the menu passes, with the command's image and text. The pointer arrives
// inside a message, so its address is checked before anything is written.
void CRightView::OnItemMenuContexto(int id, ITEM_MENU_LATERAL* item) {
  if (!CompruebaDireccion(__FILE__, __LINE__, item, static_cast<long>(sizeof *item))) return;
  // The image on the menu's face colour, which the menu draws transparent.
  QImage bitmap(m_imgComandos.Tam(), QImage::Format_RGB32);
  bitmap.fill(QColor(192, 192, 192));
  const int imagen = ImagenComando(id);
  // A command without an image, or with one beyond the list, keeps the plain background.
  if (imagen >= 0 && imagen < m_imgComandos.Numero()) {
    // The inner block ends the painter before the image is copied to the item; an image should not
    // be shared while a painter is still active on it.
    QPainter dc(&bitmap);
    dc.drawPixmap(0, 0, m_imgComandos.Imagen(imagen));
  }
  item->bitmap = bitmap;
  PonTextoItemMenu(item, TextoComando(id));
}

// Sets the read, save and send buttons for a chosen configuration. It gathers the facts about the
// device and session into one structure, leaves the decision to DecideSelecConfig, and writes the
// steps of that decision to the trace.
void CRightView::OnSelecConfig() {
  ASERCION_TEXTO(tipo_vista_panel == LISTA_CONFIGURACION && m_pTB != nullptr, "m_pTB != NULL");
  if (pLD_cur == nullptr) return;
  ENTRADA_SELEC_CONFIG e;
  e.hay_cfp_cpt_nuevo = pLD_cur->hay_cfp_cpt_nuevo;
  // The path array may have no closing null, so its length is bounded by the size of the array.
  const std::string path(pLD_cur->path_cfp_cpt_nuevo, strnlen(pLD_cur->path_cfp_cpt_nuevo, sizeof pLD_cur->path_cfp_cpt_nuevo));
  e.extension = CPath(path).Extension();
  const TarsyFendral* f = TarsyFendralPrograma();
  e.lanzado_por_fendral = f != nullptr && f->GetIdiomaTexto() != nullptr;
  e.emulada = EsSesionEmulada(p_ses_cur);
  e.allow_config_upload = pLD_cur->allow_config_upload;
  // Passed as a function, so that the file is looked into only if the decision asks for it. It
  // carries its own copy of the path.
  e.tiene_bloque_cfg = [path] { return TieneBloqueCfgBrimwell(path); };
  const BOTONES_SELEC_CONFIG b = DecideSelecConfig(e);
  for (const int paso : b.pasos) TrazaPrintf("%d-%s()", paso, "CRightView::OnSelecConfig");
  auto habilita = [this](int boton, bool si) {
    // A button that this toolbar does not have is skipped.
    if (QAction* a = AccionBarra(boton)) a->setEnabled(si);
  };
  habilita(ID_CMD_PEDIR, b.pedir);
  habilita(ID_CMD_GUARDAR, b.guardar);
  habilita(ID_CMD_ENVIAR, b.enviar);
}

// Single entry for toolbar buttons and command messages. Most commands go to a handler that
// decides by panel; identifiers that match nothing are ignored.
void CRightView::EjecutaComando(int id) {
  switch (id) {
    case ID_CMD_PEDIR: OnPedir(); return;
    case ID_CMD_PETICION_CICLICA: OnPeticionCiclica(); return;
    case ID_CMD_ENVIAR: OnEnviar(); return;
    case ID_CMD_PANEL_IZQUIERDO:
      platform::SendWindowMessage(platform::MainWindow(), WM_ALTERNA_PANEL_IZQUIERDO, 0, 0);
      return;
    case ID_CMD_GUARDAR:
    case ID_CMD_ABRIR:
    case ID_CMD_IMPRIMIR:
    case ID_CMD_BORRAR: OnComandoRegistros(id); return;
    case ID_CMD_POR_UNIDAD:
      ASERCION_TEXTO(tipo_vista_panel == LISTA_GRP_AJUSTES, "tipo_vista_panel == LISTA_GRP_AJUSTES");
      if (tipo_vista_panel != LISTA_GRP_AJUSTES || pLD_cur == nullptr) return;
      // The choice is kept in the device and not in the panel, so it holds when another group of
      // the same device is opened.
      pLD_cur->valores_por_unidad = !pLD_cur->valores_por_unidad;
      RepintaPanel();
      return;
    case ID_CMD_COPIAR_TABLAS: OnCopiarTablas(); return;
    case ID_CMD_RELACIONES_TRANSFORMACION: OnRelacionesTransformacion(); return;
    case ID_CMD_SINOPTICO: OnSinoptico(); return;
    case ID_CMD_IMPRIMIR_REMOTO:
    case ID_CMD_BORRAR_REMOTO: OnComandoRegistros(id); return;
    case ID_CMD_ACEPTAR_AJUSTES: OnAceptarAjustesActuales(); return;
    case ID_CMD_AJUSTES_DEFECTO: OnAjustesNuevosDefecto(); return;
    case ID_CMD_VALIDAR: OnValidar(); return;
    case ID_CMD_DETALLES: OnDetalles(); return;
    default: break;
  }
  // Each of the two families has seven consecutive identifiers, the first one plus 0 to 6; OnTabla
  // turns either kind into a table number.
  if ((id >= ID_CMD_TABLA_1 && id <= ID_CMD_TABLA_1 + 6) || (id >= ID_CMD_VER_TABLA_1 && id <= ID_CMD_VER_TABLA_1 + 6)) {
    OnTabla(id);
  }
}

// Passes the file, print and delete commands to whoever owns them in the current panel: the
// settings code, the record lists or the configuration list.
void CRightView::OnComandoRegistros(int id) {
  // The record lists own these commands; the settings panels get their
  // exports, imports and prints with the settings files.
  switch (tipo_vista_panel) {
    case LISTA_GRP_AJUSTES:
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE:
      if (id == ID_CMD_BORRAR || id == ID_CMD_IMPRIMIR_REMOTO || id == ID_CMD_BORRAR_REMOTO) {
        NoImplementado();
        return;
      }
      OnComandoFicherosAjustes(id);
      return;
    case LISTA_SUCESOS:
    case LISTA_FALTAS:
    case LISTA_FALTAS_DESPLEGADA:
    case LISTA_HISTORICOS:
    case LISTA_DATOS_TABULADOS:
    case LISTA_OSCILOS: {
      auto* lista = dynamic_cast<CListaRegistros*>(panel_);
      // The same panel seen as a second type: it is null on every record list but the oscillogram
      // one, which prints and deletes remotely on its own terms.
      auto* oscilos = dynamic_cast<COscilosListCtrl*>(panel_);
      if (lista == nullptr) return;
      switch (id) {
        case ID_CMD_GUARDAR: lista->OnGuardar(); return;
        case ID_CMD_ABRIR: lista->OnAbrir(); return;
        case ID_CMD_BORRAR: lista->OnBorrar(); return;
        case ID_CMD_IMPRIMIR:
          if (oscilos != nullptr) NoImplementado();
          else lista->OnImprimir();
          return;
        case ID_CMD_IMPRIMIR_REMOTO:
          if (oscilos != nullptr) oscilos->OnImprimirRemoto();
          else NoImplementado();
          return;
        case ID_CMD_BORRAR_REMOTO:
          if (oscilos != nullptr) oscilos->OnBorrarRemoto();
          else NoImplementado();
          return;
        default: return;
      }
    }
    case LISTA_CONFIGURACION:
      if (auto* config = dynamic_cast<CConfigListCtrl*>(panel_); config != nullptr && id == ID_CMD_GUARDAR) {
        config->OnExportar();
      }
      return;
    default: NoImplementado(); return;
  }
}

// Exports, prints or imports settings. The list works on its group and selected rows, while a form
// works on the single setting of the chosen tree item, passed with its group.
void CRightView::OnComandoFicherosAjustes(int id) {
  if (tipo_vista_panel == LISTA_GRP_AJUSTES) {
    auto* lista = dynamic_cast<CAjsGrpListCtrl*>(panel_);
    if (lista == nullptr) return;
    switch (id) {
      // Saving and printing share one function; the fourth argument is 0 to save and 1 to print.
      case ID_CMD_GUARDAR: ExportaAjustes(lista->Grupo(), lista->DameVectorSeleccion(), nullptr, 0, 0); return;
      case ID_CMD_IMPRIMIR: ExportaAjustes(lista->Grupo(), lista->DameVectorSeleccion(), nullptr, 1, 0); return;
      case ID_CMD_ABRIR:
        ImportaAjustes(lista->Grupo(), lista->DameVectorSeleccion(), nullptr, 0);
        // The list may have gone with the command's messages.
        if (auto* sigue = dynamic_cast<CAjsGrpListCtrl*>(panel_)) sigue->Redibuja();
        RepintaArbol();
        return;
      default: return;
    }
  }
  // The forms have no list to ask, so the setting comes from the item kept by OnSelecItem.
  NODO_AJUSTE* p_ajuste = item_cur_.p_ajuste;
  if (p_ajuste == nullptr) return;
  switch (id) {
    case ID_CMD_GUARDAR: ExportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 0, 0); return;
    case ID_CMD_ABRIR:
      ImportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 0);
      // The panel is looked up only after the import, so a form that went away meanwhile is not
      // touched.
      if (auto* f = dynamic_cast<CEDsFormView*>(panel_)) {
        f->Refresca();
      } else if (auto* b = dynamic_cast<CBloquesAndOrFormView*>(panel_)) {
        b->Refresca(2);
      }
      RepintaArbol();
      return;
    case ID_CMD_IMPRIMIR:
      if (!ImprimeAjustes(p_ajuste->p_LD)) MensajeFallo("%s", Traduce("Falla impresión"));
      return;
    default: return;
  }
}

// Reads from the device what the current panel shows. State and settings have methods of their
// own, the record and configuration lists read for themselves, and the phasors and echoes are
// handled here.
void CRightView::OnPedir() {
  AmbitoTraza ambito("CRightView::OnPedir");
  switch (tipo_vista_panel) {
    case LISTA_GRP_ESTADO:
    case LISTA_GRP_ESTADO_SINOP: OnPedirEstado(); return;
    case LISTA_GRP_AJUSTES:
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE: OnPedirAjustes(); return;
    case LISTA_SUCESOS:
    case LISTA_FALTAS:
    case LISTA_FALTAS_DESPLEGADA:
    case LISTA_OSCILOS:
    case LISTA_HISTORICOS:
    case LISTA_DATOS_TABULADOS:
      if (auto* lista = dynamic_cast<CListaRegistros*>(panel_)) lista->OnPedir();
      return;
    case LISTA_SINCROFASORES: {
      auto* fasores = dynamic_cast<CSincroFasoresListCtrl*>(panel_);
      if (fasores == nullptr) return;
      if (!TieneNivelConsulta()) {
        CompruebaPermiso(10);
        return;
      }
      char texto[256] = {};
      // When communication is not possible, the call leaves the reason in texto, and that is the
      // message shown.
      if (pLD_cur != nullptr && !PosibleComunicar(pLD_cur, texto, sizeof texto, true)) {
        MensajeFallo("%s", texto);
        return;
      }
      fasores->PideFasores();
      fasores->RepintaGrupos();
      fasores->Redibuja();
      return;
    }
    case LISTA_CONFIGURACION:
      if (auto* config = dynamic_cast<CConfigListCtrl*>(panel_)) config->OnPedir();
      return;
    case LISTA_GRP_ACCIONES:
      // The echoes are marked as read only when the request succeeds, so a failed one changes
      // neither the flag nor the panel.
      if (pLD_cur != nullptr && PedirEcos(pLD_cur, p_ses_cur)) {
        pLD_cur->ecos_leidos = true;
        RepintaPanel();
      }
      return;
    default: return;
  }
}

// Reads settings by one of two routes. Normally everything is read at once; with the special keys
// held, or on a TIPO_XUM device, the user first chooses what to read and from which tables. Both
// routes end in the same success or failure step.
void CRightView::OnPedirAjustes() {
  // The device is held in a local variable, so the result is recorded on the one that was asked
  // even if the selection changes during the read.
  LOGICAL_DEVICE* p_LD = pLD_cur;
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  bool leido = false;
  if (!TeclasEspeciales() && p_LD->tipo_equipo != TIPO_XUM) {
    leido = PedirAjustes(p_LD, p_ses_cur, false, -1);
  } else {
    char texto[256] = {};
    if (!PosibleComunicar(p_LD, texto, sizeof texto, true)) {
      MensajeFallo("%s", texto);
      return;
    }
    platform::DefaultValuesRequest peticion;
    peticion.owner = platform::MainWindow();
    peticion.table_count = p_LD->n_tablas;
    peticion.current_table = p_LD->cur_tab;
    peticion.active_table = TablaActivaEquipo(p_LD);
    peticion.mode = 2;
    platform::DefaultValuesAnswer eleccion;
    // Any answer but OK leaves everything as it was, with no read and no repaint.
    if (platform::CurrentUiHost().AskDefaultValues(peticion, &eleccion) != IDOK) return;
    const bool todos = eleccion.choice == platform::kSettingsAll;
    // In the list, the choice and the table mask apply to the group and its selected rows. In a
    // form, choosing all the settings reads the whole device, and any other choice reads only the
    // setting on screen.
    switch (tipo_vista_panel) {
      case LISTA_GRP_AJUSTES:
        leido = PedirAjustesDeTablas(item_cur_.p_grp_ajs,
                                     dynamic_cast<CAjsGrpListCtrl*>(panel_) != nullptr
                                         ? dynamic_cast<CAjsGrpListCtrl*>(panel_)->DameVectorSeleccion()
                                         : nullptr,
                                     eleccion.choice, eleccion.table_mask);
        break;
      case DIALOGO_EDS:
      case DIALOGO_SDSLEDS:
        leido = todos ? PedirAjustesDeTablas(p_LD->p_grp_ajs, nullptr, eleccion.choice, eleccion.table_mask)
                      : PedirAjuste(item_cur_.p_ajuste);
        break;
      default:
        leido = todos ? PedirAjustes(p_LD, p_ses_cur, false, -1) : PedirAjuste(item_cur_.p_ajuste);
        break;
    }
  }
  if (!leido) {
    // What the failed read did not get is no longer shown as the device's.
    RepintaPanel();
    return;
  }
  // Set only after a complete read; OnEnviar refuses to send while it is false.
  p_LD->hay_ajustes_remotos = true;
  RepintaPanel();
  MuestraTablaActivaEquipo();
  RepintaArbol();
}

// Reads the device's states and records how the communication went. One request per device runs at
// a time, and the cyclic request of the list is stopped on failure so that it does not go on
// repeating the error.
void CRightView::OnPedirEstado() {
  LOGICAL_DEVICE* p_LD = pLD_cur;
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  char texto[256] = {};
  if (!PosibleComunicar(p_LD, texto, sizeof texto, true)) {
    MensajeFallo("%s", texto);
    return;
  }
  // Messages handled while a request waits can bring this method back in; the second call leaves
  // here without touching the flag, which the first will clear.
  if (p_LD->peticion_estado_en_proceso) {
    TrazaPrintf("reentrada, peticion_estado_en_proceso=true(1)");
    return;
  }
  p_LD->peticion_estado_en_proceso = true;
  TrazaPrintf("peticion_estado_en_proceso a true,line=%d", __LINE__);
  // Remembered because the panel may change during the request: the synoptic's settings are read
  // below only if it was shown at the start and still is.
  const TIPO_VISTA_PANEL panel = tipo_vista_panel;
  if (PedirEstado(p_LD, p_ses_cur, SeleccionConTeclas())) {
    p_LD->estado_leido = true;
    CambiaEstadoComunicacion(p_LD, 1, true);
    RepintaPanel();
    if (panel == LISTA_GRP_ESTADO_SINOP && tipo_vista_panel == panel) {
      PedirAjustes(p_LD, p_ses_cur, false, -5);
      RepintaPanel();
    }
  } else {
    auto* estados = dynamic_cast<CEstGrpListCtrl*>(panel_);
    if (estados != nullptr && estados->HayPeticionCiclica()) estados->ParaPeticionCiclica();
    ERROR_P30 error;
    // The error is fetched before anything else is called, since it is the last one recorded and a
    // later operation could replace it.
    ObtenUltimoErrorP30(&error);
    // Error code 1 records communication state 2. Any other code records state 1, the same as a
    // successful read.
    CambiaEstadoComunicacion(p_LD, error.codigo == 1 ? 2 : 1, true);
    MuestraErrorProtocolo(&error);
  }
  // Both outcomes must reach this line: a return added above it would leave the flag set and block
  // every later state request for the device.
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
}

// Sends what the panel edits. Oscillograms, configuration and signals are sent by their own lists;
// the settings panels go on below through the checks on session, user level and loaded settings.
void CRightView::OnEnviar() {
  switch (tipo_vista_panel) {
    case LISTA_GRP_AJUSTES:
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE: break;
    case LISTA_OSCILOS:
      if (auto* oscilos = dynamic_cast<COscilosListCtrl*>(panel_)) oscilos->OnEnviar();
      return;
    case LISTA_CONFIGURACION:
      if (auto* config = dynamic_cast<CConfigListCtrl*>(panel_)) config->OnEnviar();
      return;
    case LISTA_SENIALES:
      if (auto* seniales = dynamic_cast<CSenialesListCtrl*>(panel_)) seniales->EnviaSenialesModificadas();
      return;
    default: AsercionFallida(__FILE__, __LINE__, "FALSE"); return;
  }
  LOGICAL_DEVICE* p_LD = pLD_cur;
  if (p_LD == nullptr) return;
  // Comes before the user level check, so an emulated session needs no permission to send.
  if (EsSesionEmulada(p_ses_cur)) {
    EmulaEnvioAjustes();
    return;
  }
  if (!TieneNivelModificacion()) {
    CompruebaPermiso(20);
    return;
  }
  // Sending needs both sides: the settings read from the device and the new ones. With either
  // missing, the user is told and nothing is sent.
  if (!p_LD->hay_ajustes_remotos || !p_LD->hay_ajustes_nuevos) {
    MensajeBoxId(IDS_FALTAN_AJUSTES_LOCALES_REMOTOS);
    return;
  }
  const TIPO_VISTA_PANEL panel = tipo_vista_panel;
  // Without the special keys the selection is null even if rows are marked, so marking rows is not
  // enough to limit the send.
  std::vector<ITEM_LISTA_ID*>* seleccion = tipo_vista_panel == LISTA_GRP_AJUSTES ? SeleccionConTeclas() : nullptr;
  if (!EnviaAjustes(p_LD, p_ses_cur, seleccion)) return;
  p_LD->ajustes_pendientes_cid = true;
  p_LD->ajustes_enviados = true;
  // The device's marks are already set at this point; only the repainting is skipped, as it was
  // meant for a panel that is no longer shown.
  if (tipo_vista_panel != panel) {
    TrazaPrintf("tipo_vista_panel cambia durante el envio de ajustes, vale %d!!", static_cast<int>(tipo_vista_panel));
    return;
  }
  RepintaPanel();
  MuestraTablaActivaEquipo();
  RepintaArbol();
}

// Takes the place of EnviaAjustes on an emulated session: it marks the device's settings as
// present and levels the two sets, after which no difference should be left. It does not test
// pLD_cur, because OnEnviar has already done so.
void CRightView::EmulaEnvioAjustes() {
  pLD_cur->hay_ajustes_remotos = true;
  IgualaValoresPCyRele(pLD_cur, 1);
  ASERCION_TEXTO(pLD_cur->tot_diffs == 0, "p_LD->tot_diffs == 0");
  RepintaPanel();
  RepintaArbol();
}

// Takes the current settings as the new ones. The new settings count as present from here on,
// which is one of the two conditions OnEnviar asks for, and tot_diffs must not be negative after
// levelling.
void CRightView::OnAceptarAjustesActuales() {
  ASERCION_TEXTO(m_pTB != nullptr, "m_pTB != NULL");
  if (pLD_cur == nullptr) return;
  pLD_cur->hay_ajustes_nuevos = true;
  if (!EsPanelAjustes(tipo_vista_panel)) return;
  IgualaValoresPCyRele(pLD_cur, 0);
  ASERCION_TEXTO(pLD_cur->tot_diffs >= 0, "p_LD->tot_diffs >= 0");
  pLD_cur->ajustes_pendientes_cid = true;
  RepintaPanel();
  RepintaArbol();
}

// Puts default values in the new settings: in the selected rows of the list, or in the single
// setting of a form. The signals list just clears its values and takes no part in the marks and
// repaints below.
void CRightView::OnAjustesNuevosDefecto() {
  bool hecho = false;
  switch (tipo_vista_panel) {
    case LISTA_SENIALES:
      if (auto* seniales = dynamic_cast<CSenialesListCtrl*>(panel_)) seniales->BorraValores();
      return;
    case LISTA_GRP_AJUSTES: {
      auto* lista = dynamic_cast<CAjsGrpListCtrl*>(panel_);
      hecho = PonValoresPorDefectoSeleccion(pLD_cur, lista != nullptr ? lista->DameVectorSeleccion() : nullptr, false);
      break;
    }
    case DIALOGO_EDS:
    case DIALOGO_SDSLEDS:
    case DIALOGO_EDS8KVE: hecho = PonValoresPorDefectoDlg(pLD_cur, item_cur_.p_ajuste, false); break;
    default: MensajeBox("%s", Traduce("Contexto erróneo?!")); return;
  }
  // When nothing was changed, the device is not marked as having pending settings.
  if (!hecho) return;
  RepintaPanel();
  RepintaArbol();
  pLD_cur->ajustes_pendientes_cid = true;
}

void CRightView::OnCopiarTablas() {
  ASERCION_TEXTO(EsPanelAjustes(tipo_vista_panel), "EsPanelAjustes(tipo_vista_panel)");
  if (!EsPanelAjustes(tipo_vista_panel) || pLD_cur == nullptr) return;
  // A device with a single table has no other to copy to, so it only beeps.
  if (pLD_cur->n_tablas == 1) {
    platform::CurrentUiHost().Beep();
    return;
  }
  auto* lista = dynamic_cast<CAjsGrpListCtrl*>(panel_);
  // A false result means no copy was made; the pending mark and the repaints are skipped.
  if (!AbreDlgCopiaTablas(pLD_cur, lista != nullptr ? lista->DameVectorSeleccion() : nullptr)) return;
  pLD_cur->ajustes_pendientes_cid = true;
  RepintaPanel();
  RepintaArbol();
}

// Shows one message box per error found, one after another; when there are none, nothing appears.
void CRightView::OnValidar() {
  if (pLD_cur == nullptr) return;
  std::vector<std::string> errores;
  ValidaAjustesRelacionados(pLD_cur, &errores);
  for (const std::string& e : errores) MensajeBox("%s", e.c_str());
}

void CRightView::OnTabla(int id) {
  ASERCION_TEXTO(m_pTB != nullptr && EsPanelAjustes(tipo_vista_panel), "m_pTB != NULL");
  if (pLD_cur == nullptr || !EsPanelAjustes(tipo_vista_panel)) return;
  // Both families of table commands become an index from 0, and a negative result means the
  // command names no table of this device.
  const int tabla = TablaDeComando(id, pLD_cur->n_tablas);
  if (tabla < 0) return;
  if (tabla != pLD_cur->cur_tab) {
    pLD_cur->cur_tab = tabla;
    // Only the settings list is redrawn on a change of table; the forms are left as they are. The
    // tree is repainted in either case, even when the table was already the current one.
    if (tipo_vista_panel == LISTA_GRP_AJUSTES) RepintaPanel();
  }
  RepintaArbol();
}

// The index of the box is already the table number counted from 0, so it goes into cur_tab with no
// conversion.
void CRightView::OnCambioTabla(int indice) {
  if (pLD_cur == nullptr) return;
  ASERCION_TEXTO(indice >= 0 && indice < pLD_cur->n_tablas, "indice >= 0 && indice < n_tablas");
  if (indice < 0 || indice >= pLD_cur->n_tablas || !EsPanelAjustes(tipo_vista_panel)) return;
  // Any table of the device, also past the seven the table commands name.
  if (indice != pLD_cur->cur_tab) {
    pLD_cur->cur_tab = indice;
    if (tipo_vista_panel == LISTA_GRP_AJUSTES) RepintaPanel();
  }
  RepintaArbol();
}

// Opens or closes the synoptic beside the state list without making the list again, so its rows
// and selection stay. The choice is recorded in the device.
void CRightView::OnSinoptico() {
  if (pLD_cur == nullptr) return;
  if (tipo_vista_panel == LISTA_GRP_ESTADO) {
    companero_ = new CEstSinopListCtrl(this, pLD_cur);
    companero_->Ventana()->show();
    pLD_cur->con_sinoptico_pulsado = true;
    // The kind of panel changes together with the companion, because ForzarTamano takes the split
    // from it.
    tipo_vista_panel = LISTA_GRP_ESTADO_SINOP;
  } else if (tipo_vista_panel == LISTA_GRP_ESTADO_SINOP) {
    delete companero_;
    companero_ = nullptr;
    pLD_cur->con_sinoptico_pulsado = false;
    tipo_vista_panel = LISTA_GRP_ESTADO;
  } else {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return;
  }
  ForzarTamano();
}

// Opens or closes the fault report beside the fault list, which stays in place, and records the
// choice in the device.
void CRightView::OnDetalles() {
  if (pLD_cur == nullptr) return;
  if (tipo_vista_panel == LISTA_FALTAS) {
    // Must come before CreaCompanero, which would make the synoptic for any other kind of panel.
    tipo_vista_panel = LISTA_FALTAS_DESPLEGADA;
    companero_ = CreaCompanero();
    pLD_cur->detalle_faltas = true;
  } else if (tipo_vista_panel == LISTA_FALTAS_DESPLEGADA) {
    delete companero_;
    companero_ = nullptr;
    pLD_cur->detalle_faltas = false;
    tipo_vista_panel = LISTA_FALTAS;
  } else {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return;
  }
  ForzarTamano();
  // Runs after the layout because the list's size has just changed and the selected row may have
  // fallen out of sight.
  if (auto* faltas = dynamic_cast<CFaltasListCtrl*>(panel_)) faltas->MuestraSeleccion();
}

// One command both starts and stops the cyclic request: the panel itself knows whether one is
// running, not the button's mark. The start time is passed in whole seconds.
void CRightView::OnPeticionCiclica() {
  const int64_t ahora = static_cast<int64_t>(std::time(nullptr));
  if (auto* estados = dynamic_cast<CEstGrpListCtrl*>(panel_)) {
    if (estados->HayPeticionCiclica()) estados->ParaPeticionCiclica();
    else estados->IniciaPeticionCiclica(ahora);
    return;
  }
  if (auto* fasores = dynamic_cast<CSincroFasoresListCtrl*>(panel_)) {
    if (fasores->HayPeticionCiclica()) {
      fasores->ParaPeticionCiclica();
    } else {
      fasores->IniciaPeticionCiclica(ahora);
      fasores->setFocus();
    }
    return;
  }
  AsercionFallida(__FILE__, __LINE__, "FALSE");
}

void CRightView::OnRelacionesTransformacion() {
  ASERCION_TEXTO(tipo_vista_panel == LISTA_GRP_ESTADO || tipo_vista_panel == LISTA_GRP_ESTADO_SINOP,
                 "tipo_vista_panel == LISTA_GRP_ESTADO");
  if (pLD_cur == nullptr) return;
  // Kept in the device, so the choice stays when the panel is taken down.
  pLD_cur->con_RT_pulsado = !pLD_cur->con_RT_pulsado;
  RepintaPanel();
}

// Receives the messages of the tree, the panels and the main window. Some carry pointers in their
// parameters, which are used only during the call; others return the current panel or companion,
// or null when it is not of the type asked for.
platform::LResult CRightView::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  switch (id) {
    case WM_ITEM_ARBOL_ELEGIDO: return OnSelecItem(reinterpret_cast<const ITEM_TREE*>(wparam));
    case WM_COMANDO_FALTAS:
      ASERCION_TEXTO(tipo_vista_panel == LISTA_FALTAS || tipo_vista_panel == LISTA_FALTAS_DESPLEGADA,
                     "tipo_vista_panel == LISTA_FALTAS");
      OnDetalles();
      return 0;
    case WM_REPINTA_GRUPO_AJUSTES: return EnviaMensajeHwnd(hWnd_notify, id, wparam, 0);
    case WM_TITULO_VISTA:
      // A zero parameter stands for an empty title, since a string cannot be made from a null
      // pointer.
      PonTituloBarra(wparam != 0 ? reinterpret_cast<const char*>(wparam) : "");
      return 0;
    case WM_DOBLE_CLIC_SUCESOS:
      // The panel's double-click goes on to the tree with the kind of item to open, so the tree
      // stays the one that changes the selection.
      return EnviaMensajeHwnd(hWnd_notify, WM_ELIGE_HIJO_ELEMENTO, wparam, ITEM_SUCESOS);
    case WM_DOBLE_CLIC_FALTAS: return EnviaMensajeHwnd(hWnd_notify, WM_ELIGE_HIJO_ELEMENTO, wparam, ITEM_FALTAS);
    case WM_DOBLE_CLIC_HISTORICOS:
      return EnviaMensajeHwnd(hWnd_notify, WM_ELIGE_HIJO_ELEMENTO, wparam, ITEM_HISTORICOS);
    case WM_DOBLE_CLIC_OSCILOS: return EnviaMensajeHwnd(hWnd_notify, WM_ELIGE_HIJO_ELEMENTO, wparam, ITEM_OSCILOS);
    case WM_FIN_PETICION_CICLICA:
      // The request ended without the button being pressed. Unchecking from code does not emit
      // triggered, so this does not start the request again.
      if (QAction* a = AccionBarra(ID_CMD_PETICION_CICLICA)) a->setChecked(false);
      return 0;
    case WM_TABLA_ACTIVA:
      // The double conversion recovers the sign of a number that travelled as unsigned: a -1 comes
      // back as -1, and PonTextoTablaActiva then ignores it.
      PonTextoTablaActiva(static_cast<int32_t>(static_cast<intptr_t>(wparam)));
      return 0;
    case WM_VE_A_ITEM_ARBOL: return EnviaMensajeHwnd(hWnd_notify, id, wparam, lparam);
    case WM_FALTA_ELEGIDA:
      // The report exists only in the detailed view; in the plain fault list a new selection has
      // nothing to update.
      if (tipo_vista_panel == LISTA_FALTAS_DESPLEGADA) {
        if (auto* informe = dynamic_cast<CFaltaScrollView*>(companero_)) {
          informe->PonFalta(reinterpret_cast<const FALTA_REG*>(wparam));
        }
      }
      return 0;
    case WM_LISTA_ESTADOS_PANEL: {
      auto* estados = dynamic_cast<CEstGrpListCtrl*>(panel_);
      ASERCION_TEXTO(estados != nullptr, "m_pListCtrlEstGrp != NULL");
      return reinterpret_cast<platform::LResult>(estados);
    }
    case WM_TICK_LISTA_ESTADOS:
      return reinterpret_cast<platform::LResult>(dynamic_cast<CEstSinopListCtrl*>(companero_));
    case WM_PANEL_ACTUAL: return reinterpret_cast<platform::LResult>(dynamic_cast<CAjsGrpListCtrl*>(panel_));
    case WM_ITEM_MENU_CONTEXTO:
      OnItemMenuContexto(static_cast<int>(wparam), reinterpret_cast<ITEM_MENU_LATERAL*>(lparam));
      return 0;
    // Only the low 16 bits hold the command: 0x00010064 runs command 0x64.
    case platform::kMsgCommand: EjecutaComando(static_cast<int>(wparam & 0xFFFF)); return 0;
    case WM_CONFIGURACION_ELEGIDA: OnSelecConfig(); return 0;
    case WM_CURVA_ELEGIDA:
    case WM_IDIOMA_ELEGIDO: {
      ASERCION_TEXTO(tipo_vista_panel == LISTA_CONFIGURACION && m_pTB != nullptr, "m_pTB != NULL");
      const bool emulada = EsSesionEmulada(p_ses_cur);
      auto habilita = [this](int boton, bool si) {
        if (QAction* a = AccionBarra(boton)) a->setEnabled(si);
      };
      // Saving is off after WM_CURVA_ELEGIDA and on after WM_IDIOMA_ELEGIDO. Reading and sending
      // are changed only when the session is not emulated; on an emulated one they stay as they
      // were.
      if (id == WM_CURVA_ELEGIDA) {
        habilita(ID_CMD_GUARDAR, false);
        if (!emulada && pLD_cur != nullptr) {
          const bool propio = pLD_cur->tipo_equipo != TIPO_SEF && pLD_cur->tipo_equipo != TIPO_XUM;
          habilita(ID_CMD_PEDIR, propio);
          // On TIPO_SEF and TIPO_XUM devices reading is switched off, but the send button is not
          // touched and keeps its earlier state.
          if (propio) habilita(ID_CMD_ENVIAR, true);
        }
      } else {
        habilita(ID_CMD_GUARDAR, true);
        if (!emulada) {
          habilita(ID_CMD_PEDIR, false);
          habilita(ID_CMD_ENVIAR, true);
        }
      }
      return 0;
    }
    default: return 0;
  }
}
