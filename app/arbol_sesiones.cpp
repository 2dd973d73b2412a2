/*
 * Keeps the tree of open sessions and tells the right-hand view which node is selected. Messages
 * arrive in CSessView::HandleMessage: a created session becomes a NODO_ARBOL plan that is inserted
 * recursively and selected, and an eliminated one is taken out. Selection changes run through
 * OnCambioActual and OnSeleccionCambiada, which fit the window with ForzarTamano and send the
 * node's data to hWnd_notify. Nodes carry their own copy of an ITEM_TREE, and searches, painting
 * and keys all work from that record. The toolbar lives only while the tree has sessions, and
 * Coloca relies on it.
 */
#include "app/arbol_sesiones.h"

#include <QAction>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string>

#include "widgets/barra_color.h"
#include "widgets/controles.h"
#include "app/perfil_exportado.h"
#include "widgets/recursos.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "platform/read_regular.h"
#include "platform/ui_host.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envio_ajustes.h"
#include "sessions/registros_sin_salvar.h"
#include "views/records/mem_dc.h"

namespace {

// DatoItem compares this number before it casts a node to ItemArbol, so no other item class in
// this tree may use it.
constexpr int kTipoItemArbol = QTreeWidgetItem::UserType + 112;
// PonImagen keeps the picture's number under this role and ImagenItem reads it back, since an icon
// cannot tell which picture it was made from.
constexpr int kRolImagen = Qt::UserRole + 1;
constexpr int kNivelEnvioAjustes = 20;
constexpr int kBitmapBarra = 157;
constexpr int kImagenBorraSesion = 22;

// A tree node with its own copy of the record. The pointer dato() gives is good only while the
// node lives, and Notifica passes that same pointer on to another window.
class ItemArbol : public QTreeWidgetItem {
 public:
  explicit ItemArbol(const ITEM_TREE& dato) : QTreeWidgetItem(kTipoItemArbol), dato_(dato) {}
  ITEM_TREE* dato() { return &dato_; }

 private:
  ITEM_TREE dato_;
};

// Red sits in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0xFF8000 gives 255,
// 128, 0.
QColor ColorRgb(uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Device, settings group and setting nodes in their own colours: blue
// behind the selected one, green or red text for invalid or differing
// settings below.
class DelegadoArbol : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // The colours are worked out from the node's record at every paint and stored nowhere, so a
  // change in a setting shows after a plain repaint, as RepintaGrupo does. The base class must
  // fill the option first, or it would overwrite them.
  void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override {
    QStyledItemDelegate::initStyleOption(opcion, indice);
    auto* arbol = qobject_cast<const QTreeWidget*>(opcion->widget);
    if (arbol == nullptr) return;
    // A tree greyed with the frame (a transfer under way) draws every row
    // as the style greys it, those of its own colours too.
    if ((opcion->state & QStyle::State_Enabled) == 0) return;
    const ITEM_TREE* item = CTreeCtrlEnum::DatoItem(arbol->itemFromIndex(indice));
    if (item == nullptr) return;
    const bool seleccionado = (opcion->state & QStyle::State_Selected) != 0;
    const COLORES_ITEM c = ColoresItem(*item, seleccionado);
    if (!c.propio) return;
    opcion->palette.setColor(QPalette::Highlight, ColorRgb(RGB_AZUL));
    opcion->palette.setColor(QPalette::Text, ColorRgb(c.texto));
    // Selected rows take their text colour from this role; without it a node would lose its own
    // colour just while it is selected.
    opcion->palette.setColor(QPalette::HighlightedText, ColorRgb(c.texto));
    if (!seleccionado) opcion->backgroundBrush = ColorRgb(c.fondo);
  }
};

// Draws the lock dot by dot from a mask with one number per row, where bit 0 is the leftmost
// column: a row of binary 101 marks columns 0 and 2. Unmarked dots keep what was painted before,
// and the painter's pen is put back at the end.
void PintaCandado(int x, int y, QPainter* dc, bool cerrado) {
  if (dc == nullptr) return;
  const auto mascara = MascaraCandado(cerrado);
  dc->save();
  dc->setPen(ColorRgb(cerrado ? RGB_CANDADO_CERRADO : RGB_CANDADO_ABIERTO));
  for (int fila = 0; fila < kAltoCandado; ++fila) {
    for (int columna = 0; columna < kAnchoCandado; ++columna) {
      if ((mascara[static_cast<std::size_t>(fila)] >> columna) & 1u) dc->drawPoint(x + columna, y + fila);
    }
  }
  dc->restore();
}

// The splitter the view sits in, when it sits in one.
QSplitter* SplitterDe(const QWidget* w) {
  // Only the direct parent is looked at; a splitter further up does not count.
  return w != nullptr ? qobject_cast<QSplitter*>(w->parentWidget()) : nullptr;
}

}  // namespace

// The shift of two pixels belongs to these two functions. drawRow calls PintaCandado directly,
// with its own margin.
void PintaMascaraVerde(int x, int y, QPainter* dc) {
  PintaCandado(x + 2, y, dc, true);
}

void PintaMascaraNaranja(int x, int y, QPainter* dc) {
  PintaCandado(x + 2, y, dc, false);
}

// ---- CTreeCtrlEnum ------------------------------------------------------------

CTreeCtrlEnum::CTreeCtrlEnum(CSessView* vista) : QTreeWidget(vista), vista_(vista) {
  setItemDelegate(new DelegadoArbol(this));
}

// Gives the record inside the node, not a copy. No node, or one of another type, gives nullptr,
// which lets callers pass currentItem() of an empty tree and test only the result.
ITEM_TREE* CTreeCtrlEnum::DatoItem(QTreeWidgetItem* item) {
  if (item == nullptr || item->type() != kTipoItemArbol) return nullptr;
  return static_cast<ItemArbol*>(item)->dato();
}

// Children go in before their parent: a session S with a device D that has groups G1 and G2 is
// listed as G1, G2, D, S. A search therefore meets the deepest nodes first.
void CTreeCtrlEnum::EnumeraDesde(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) EnumeraDesde(item->child(i));
  m_ptr_list.push_back(item);
}

// Takes a snapshot of the tree as plain pointers. It does not follow later changes, so it must be
// taken anew once nodes have been added or removed.
int CTreeCtrlEnum::EnumeraItems() {
  m_ptr_list.clear();
  for (int i = 0; i < topLevelItemCount(); ++i) EnumeraDesde(topLevelItem(i));
  return static_cast<int>(m_ptr_list.size());
}

QTreeWidgetItem* CTreeCtrlEnum::DameItem(int indice) const {
  ASERCION_TEXTO(indice >= 0 && static_cast<std::size_t>(indice) < m_ptr_list.size(),
                 "indice<m_ptr_list.GetCount()");
  if (indice < 0 || static_cast<std::size_t>(indice) >= m_ptr_list.size()) return nullptr;
  return m_ptr_list[static_cast<std::size_t>(indice)];
}

// These four keys are accepted here and never reach the base class, which could otherwise take F2
// as its own edit key. The view decides what they do.
void CTreeCtrlEnum::keyPressEvent(QKeyEvent* evento) {
  switch (evento->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_F2:
    case Qt::Key_F3:
      vista_->OnTeclaArbol(evento->key());
      evento->accept();
      return;
    default:
      QTreeWidget::keyPressEvent(evento);
  }
}

// The row is painted first so that the lock lies on top of it. It is placed by the width of the
// text: 100 pixels of text put it 100 + kMargenCandado to the right of the row's left edge.
void CTreeCtrlEnum::drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
  QTreeWidget::drawRow(dc, opcion, indice);
  const ITEM_TREE* item = DatoItem(itemFromIndex(indice));
  if (item == nullptr || item->tipo != ITEM_SESION) return;
  const Candado candado = CandadoSesion(item->p_ses);
  if (candado == Candado::Ninguno) return;
  const int ancho_texto = opcion.fontMetrics.horizontalAdvance(itemFromIndex(indice)->text(0));
  PintaCandado(opcion.rect.left() + ancho_texto + kMargenCandado, opcion.rect.top() + 1, dc,
               candado == Candado::Cerrado);
}

// ---- CSessView ----------------------------------------------------------------

CSessView::CSessView(QWidget* padre) : QWidget(padre), m_imgArbol(CreaImageListArbol()) {
  if (const TarsyCfg* cfg = ObtenTarsyCfg(); cfg != nullptr && cfg->GetImagenCliente()[0] != '\0') {
    // Only a regular file: a FIFO at its name is never waited on.
    std::string bytes;
    // At most 64 MiB are read. If the file cannot be read or is no picture, imagen_fondo_ stays
    // null and paintEvent draws nothing.
    if (platform::ReadRegularFile(cfg->GetImagenCliente(), &bytes, nullptr, std::size_t{64} << 20)) {
      imagen_fondo_.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    }
  }
  boton_ = new QPushButton(QString::fromUtf8(Traduce("Sesiones")), this);
  PonIdControl(boton_, ID_BOTON_SESIONES);
  boton_->setGeometry(0, 0, 0, 0);
  connect(boton_, &QPushButton::clicked, this, [this] { update(); });

  m_Arbol = new CTreeCtrlEnum(this);
  PonIdControl(m_Arbol, ID_ARBOL_SESIONES);
  m_Arbol->setHeaderHidden(true);
  m_Arbol->setColumnCount(1);
  m_Arbol->setRootIsDecorated(true);
  m_Arbol->setIndentation(m_Arbol->indentation() / 2);
  m_Arbol->setIconSize(m_imgArbol.Tam());
  m_Arbol->setSelectionMode(QAbstractItemView::SingleSelection);
  m_Arbol->setFrameShape(QFrame::StyledPanel);
  m_Arbol->setGeometry(0, 0, 0, 0);
  connect(m_Arbol, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* actual, QTreeWidgetItem*) { OnCambioActual(actual); });

  // HandleMessage uses m_Arbol without testing it, so the tree has to exist before messages can
  // come in.
  Create();
  boton_->setFocus();
}

// Qt deletes the child widgets in the QWidget destructor, when the members of this class are
// already gone. A selection change emitted then would run OnCambioActual on a half destroyed view.
CSessView::~CSessView() {
  Destroy();
  // The items go with the tree; the selection must not reach anybody then.
  disconnect(m_Arbol, nullptr, this, nullptr);
}

void CSessView::FijaImagenFondo(const QImage& imagen) {
  imagen_fondo_ = imagen;
  update();
}

// The pointers travel as plain numbers in wparam and lparam, so the sender must keep the objects
// alive and use the type each message expects. The answer is 0 for handled and unknown messages
// alike.
platform::LResult CSessView::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  switch (id) {
    case WM_SESION_CREADA:
      OnAnadeSesion(reinterpret_cast<SESION_EXT*>(wparam));
      return 0;
    case WM_SESION_ELIMINADA:
      OnQuitaSesion(reinterpret_cast<SESION_EXT*>(wparam));
      return 0;
    case WM_ARBOL_SELECCIONA_HIJO: {
      QTreeWidgetItem* actual = m_Arbol->currentItem();
      ASERCION_TEXTO(actual != nullptr, "hItem != NULL");
      if (actual == nullptr) return 0;
      const int n = static_cast<int>(wparam);
      ASERCION_TEXTO(n < actual->childCount(), "hItem != NULL");
      if (n < actual->childCount()) SeleccionaItem(actual->child(n));
      return 0;
    }
    case WM_ARBOL_REPINTA_GRUPO:
      RepintaGrupo(reinterpret_cast<GRUPO_AJUSTES*>(wparam));
      return 0;
    case WM_ARBOL_SELECCIONA_TIPO: {
      auto* p_LD = reinterpret_cast<LOGICAL_DEVICE*>(wparam);
      const auto tipo = static_cast<int32_t>(lparam);
      // The kind alone is not enough: several devices may have a node of the same kind, so the
      // device must match too.
      QTreeWidgetItem* item = BuscaItemSi([&](const ITEM_TREE& d) { return d.tipo == tipo && d.p_LD == p_LD; });
      ASERCION_TEXTO(item != nullptr, "hItem != NULL");
      if (item != nullptr) SeleccionaItem(item);
      return 0;
    }
    case WM_CAMBIO_ESTADO_COMMS:
      RepintaEquipo(reinterpret_cast<LOGICAL_DEVICE*>(wparam));
      return 0;
    case WM_ARBOL_SELECCIONA_AJUSTE: {
      auto* p_LD = reinterpret_cast<LOGICAL_DEVICE*>(wparam);
      auto* p_ajuste = reinterpret_cast<NODO_AJUSTE*>(lparam);
      // Three kinds of node are accepted for a setting, and both the device and the setting must
      // match by pointer.
      QTreeWidgetItem* item = BuscaItemSi([&](const ITEM_TREE& d) {
        return (d.tipo == ITEM_DEDS || d.tipo == ITEM_DSDSLEDS || d.tipo == ITEM_DEDS8KVE) && d.p_LD == p_LD &&
               d.p_ajuste == p_ajuste;
      });
      ASERCION_TEXTO(item != nullptr, "hItem != NULL");
      if (item != nullptr) SeleccionaItem(item);
      return 0;
    }
    case platform::kMsgCommand:
      // The command's number is in the low 16 bits of wparam; whatever the upper bits hold is
      // dropped.
      if ((wparam & 0xFFFF) == ID_BORRA_SESION) BorraSesionSeleccionada();
      else if ((wparam & 0xFFFF) == ID_BOTON_SESIONES) update();
      return 0;
    default:
      return 0;
  }
}

// No node gives -1. A node that never went through PonImagen gives 0, because an empty value
// converts to 0.
int CTreeCtrlEnum::ImagenItem(const QTreeWidgetItem* item) {
  return item != nullptr ? item->data(0, kRolImagen).toInt() : -1;
}

void CSessView::PonImagen(QTreeWidgetItem* item, int imagen) {
  // The same picture selected or not.
  const QPixmap dibujo = m_imgArbol.Imagen(imagen);
  // With only a normal picture, Qt would derive a tinted one for the selected state.
  QIcon icono;
  icono.addPixmap(dibujo, QIcon::Normal);
  icono.addPixmap(dibujo, QIcon::Selected);
  item->setIcon(0, icono);
  item->setData(0, kRolImagen, imagen);
}

// Adds the node before its children, so each child finds its parent already in place; the
// recursion keeps the order of the plan. A null parent means a top-level node. The tree owns the
// items, and the one returned stands for nodo itself.
QTreeWidgetItem* CSessView::InsertaNodo(const NODO_ARBOL& nodo, QTreeWidgetItem* padre) {
  auto* item = new ItemArbol(nodo.item);
  item->setText(0, QString::fromStdString(nodo.texto));
  PonImagen(item, nodo.imagen);
  if (padre != nullptr) padre->addChild(item);
  else m_Arbol->addTopLevelItem(item);
  for (const NODO_ARBOL& hijo : nodo.hijos) InsertaNodo(hijo, item);
  return item;
}

void CSessView::CreaBarra() {
  m_pTB = new CToolBarCtrlColor(this, QColor(192, 192, 192), nullptr);
  PonIdControl(m_pTB, ID_BARRA_ARBOL);
  m_pTB->addSeparator();
  QIcon icono;
  if (ExisteBitmapRecurso(kBitmapBarra)) {
    ListaImagenes barra(QSize(16, 16), QColor(192, 192, 192));
    barra.AnadeBitmap(kBitmapBarra);
    icono = barra.Icono(kImagenBorraSesion);
  } else {
    // Without the bitmap resource the button still gets a picture, the style's own trash icon.
    icono = style()->standardIcon(QStyle::SP_TrashIcon);
  }
  QAction* borra = m_pTB->addAction(icono, QString::fromUtf8(Traduce("Eliminar sesión")));
  // OnSeleccionCambiada finds this action by its number in order to enable or disable it.
  borra->setData(ID_BORRA_SESION);
  borra->setToolTip(QString::fromUtf8(Traduce("Eliminar sesión")));
  connect(borra, &QAction::triggered, this, [this] { BorraSesionSeleccionada(); });
  m_pTB->addSeparator();
  // A child created after its parent is already on screen stays hidden until it is shown.
  m_pTB->show();
}

// The order matters: the bar and the node must exist before Coloca, which gives the tree its size
// only when it has a top-level node. Selecting the new node then runs the selection change and
// tells the right-hand view.
void CSessView::OnAnadeSesion(SESION_EXT* p_ses) {
  if (p_ses == nullptr) return;
  TrazaPrintf("OnAnadeSesion");
  const NODO_ARBOL plan = NodosSesion(p_ses);
  if (m_pTB == nullptr) CreaBarra();
  QTreeWidgetItem* item = InsertaNodo(plan, nullptr);
  Coloca();
  m_Arbol->setFocus();
  SeleccionaItem(item);
  if (ColumnaDerechaOculta()) MuestraColumnaDerecha();
}

// Looks only among the top-level nodes, as sessions are nowhere else. The node is selected before
// it is taken out, so the selection change that follows always starts from the session being
// removed.
void CSessView::OnQuitaSesion(SESION_EXT* p_ses) {
  QTreeWidgetItem* item = nullptr;
  for (int i = 0; i < m_Arbol->topLevelItemCount() && item == nullptr; ++i) {
    const ITEM_TREE* d = CTreeCtrlEnum::DatoItem(m_Arbol->topLevelItem(i));
    if (d != nullptr && d->tipo == ITEM_SESION && d->p_ses == p_ses) item = m_Arbol->topLevelItem(i);
  }
  ASERCION_TEXTO(item != nullptr, "hItem != NULL");
  if (item == nullptr) return;
  SeleccionaItem(item);
  // Taken out first, so that the selection moves on while the node's data
  // still lives; the right-hand view never keeps a freed node.
  m_Arbol->takeTopLevelItem(m_Arbol->indexOfTopLevelItem(item));
  delete item;
  // Set again from the node that is current after the removal, whatever the selection changes on
  // the way left in it.
  lb_presente = CTreeCtrlEnum::DatoItem(m_Arbol->currentItem()) != nullptr &&
                CTreeCtrlEnum::DatoItem(m_Arbol->currentItem())->tipo == ITEM_SESION;
  const bool quedan = m_Arbol->topLevelItemCount() > 0;
  if (!quedan) {
    // Must happen before Coloca, which asserts that an empty tree has no bar. Setting the pointer
    // to null also makes the next OnAnadeSesion build a new one.
    delete m_pTB;
    m_pTB = nullptr;
  }
  ForzarTamano(this, true);
  Coloca();
  if (quedan && ColumnaDerechaOculta()) MuestraColumnaDerecha();
  else if (!quedan && !ColumnaDerechaOculta()) OcultaColumnaDerecha();
}

// What the former selection was is kept in two flags and read before they are overwritten. The
// former node itself is never touched, so it does not matter whether it is on its way out.
void CSessView::OnCambioActual(QTreeWidgetItem* actual) {
  const bool habia = hay_actual_;
  const bool era_sesion = actual_sesion_;
  const ITEM_TREE* nuevo = CTreeCtrlEnum::DatoItem(actual);
  hay_actual_ = nuevo != nullptr;
  actual_sesion_ = nuevo != nullptr && nuevo->tipo == ITEM_SESION;
  OnSeleccionCambiada(habia, era_sesion, nuevo);
}

// Between two nodes, the window is refitted only when one is a session and the other is not; going
// from one setting to another just notifies. When the selection appears or vanishes, a session is
// what counts: a first node that is not a session causes nothing. In every branch that changes
// lb_presente it is set before ForzarTamano, and the notification comes last, when size and flag
// are settled.
void CSessView::OnSeleccionCambiada(bool habia_anterior, bool anterior_sesion, const ITEM_TREE* nuevo) {
  const bool nuevo_sesion = nuevo != nullptr && nuevo->tipo == ITEM_SESION;
  if (habia_anterior && nuevo != nullptr) {
    if (anterior_sesion == nuevo_sesion) {
      Notifica(nuevo);
      return;
    }
    lb_presente = nuevo_sesion;
    ForzarTamano(this, false);
    Notifica(nuevo);
    if (m_pTB != nullptr) {
      for (QAction* a : m_pTB->actions()) {
        // Separators carry no data, which reads as 0, so they are passed over. Only a session can
        // be deleted.
        if (a->data().toInt() == ID_BORRA_SESION) a->setEnabled(nuevo_sesion);
      }
    }
  } else if (habia_anterior) {
    if (lb_presente) {
      lb_presente = false;
      ForzarTamano(this, false);
      Notifica(nullptr);
    }
  } else if (nuevo_sesion) {
    lb_presente = true;
    ForzarTamano(this, false);
    Notifica(nuevo);
  }
}

void CSessView::Notifica(const ITEM_TREE* item) {
  ASERCION_TEXTO(platform::IsWindowAlive(hWnd_notify), "::IsWindow (hWnd_notify)");
  // The receiver gets the address of the record inside the node, or null when nothing is selected,
  // and must not use it after the node is deleted.
  EnviaMensajeHwnd(hWnd_notify, WM_ARBOL_SELECCION, reinterpret_cast<platform::WParam>(item), 0);
}

void CSessView::SeleccionaItem(QTreeWidgetItem* item) {
  m_Arbol->setCurrentItem(item);
  // Also opens the collapsed branches above the node, so that it is really seen.
  m_Arbol->scrollToItem(item);
}

// Walks the whole tree on every call and returns the first node, children before parents, whose
// record meets the condition, or nullptr. Nodes without a record are skipped.
QTreeWidgetItem* CSessView::BuscaItemSi(const std::function<bool(const ITEM_TREE&)>& condicion) {
  QTreeWidgetItem* encontrado = nullptr;
  const int n = m_Arbol->EnumeraItems();
  for (int i = 0; i < n && encontrado == nullptr; ++i) {
    const ITEM_TREE* d = CTreeCtrlEnum::DatoItem(m_Arbol->DameItem(i));
    if (d != nullptr && condicion(*d)) encontrado = m_Arbol->DameItem(i);
  }
  // The list holds plain pointers, which would dangle once a node is deleted.
  m_Arbol->LimpiaItems();
  return encontrado;
}

QTreeWidgetItem* CSessView::BuscaItem(const ITEM_TREE& dato) {
  return BuscaItemSi([&](const ITEM_TREE& d) { return MismoItem(d, dato); });
}

void CSessView::RepintaItem(QTreeWidgetItem* item) {
  // Setting the text again makes the control draw the node anew.
  item->setText(0, item->text(0));
  // A node inside a collapsed branch has an empty rectangle, so nothing is repainted for it; it is
  // drawn when the branch opens.
  m_Arbol->viewport()->update(m_Arbol->visualItemRect(item));
}

void CSessView::RepintaEquipo(LOGICAL_DEVICE* p_LD) {
  QTreeWidgetItem* item = BuscaItemSi([&](const ITEM_TREE& d) { return d.tipo == ITEM_LD && d.p_LD == p_LD; });
  ASERCION_TEXTO(item != nullptr, "hItem != NULL");
  if (item == nullptr) return;
  // The device's icon shows its communication state, and unlike the text colours it is stored in
  // the node, so it has to be replaced before the repaint.
  PonImagen(item, DameColorEstadoComms(p_LD));
  RepintaItem(item);
}

// Repaints the device and then the group with all its ancestors, since the colour of each is
// worked out when it is painted. A group two levels below the top one repaints three group nodes
// and the device, with one search of the tree for each. Groups without a node are passed over.
void CSessView::RepintaGrupo(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) return;
  QTreeWidgetItem* equipo =
      BuscaItemSi([&](const ITEM_TREE& d) { return d.tipo == ITEM_LD && d.p_LD == p_grp->p_LD; });
  if (equipo != nullptr) RepintaItem(equipo);
  for (GRUPO_AJUSTES* g = p_grp; g != nullptr; g = g->p_padre) {
    QTreeWidgetItem* item =
        BuscaItemSi([&](const ITEM_TREE& d) { return d.tipo == ITEM_GRP_AJUSTES && d.p_grp_ajs == g; });
    if (item != nullptr) RepintaItem(item);
  }
}

void CSessView::RepintaArbol() {
  m_Arbol->viewport()->update();
}

// Asks up to two questions, first about settings sent to the CID and then about unsaved records,
// and the session goes only if neither is refused. The key, the toolbar button and the command
// message all end here.
void CSessView::BorraSesionSeleccionada() {
  const ITEM_TREE* item = CTreeCtrlEnum::DatoItem(m_Arbol->currentItem());
  if (!BorraItemConSupr(item)) return;
  // Taken out of the node here; nothing below reads the node again.
  SESION_EXT* p_ses = item->p_ses;
  if (fendral_ != nullptr && fendral_->EsParametrosCompletos() != 0 && fendral_->GetCSVCID2Tarsy() != nullptr &&
      HayAjustesCidSinSalvar(p_ses)) {
    platform::MessageBoxRequest caja;
    caja.owner = handle();
    caja.caption = NombreAplicacion();
    // One translation at a time: the translator answers in one shared buffer.
    caja.text = Traduce("Hay ajustes enviados al CID sin salvar");
    caja.text += "\n";
    caja.text += Traduce("Desea eliminar la sesión");
    // A translation that already ends in a question mark does not get a second one. The text holds
    // at least the line break by now, so back() always has a character to read.
    if (caja.text.back() != '?') caja.text += "?";
    caja.style = MB_OKCANCEL;
    if (platform::CurrentUiHost().ShowMessageBox(caja) == IDCANCEL) return;
  }
  // Anything but IDOK keeps the session, whereas the box above stops only on IDCANCEL.
  if (HayRegistrosSinSalvar(p_ses) && PreguntaRegistrosSinSalvar(p_ses, "Desea eliminar la sesión") != IDOK) return;
  EliminaSesion(p_ses);
}

void CSessView::OnTeclaArbol(int tecla) {
  ITEM_TREE* item = CTreeCtrlEnum::DatoItem(m_Arbol->currentItem());
  switch (tecla) {
    case Qt::Key_Delete:
      BorraSesionSeleccionada();
      return;
    case Qt::Key_Insert:
      // The decision depends on the node and on the user's level, and only EnviaAjustes goes on to
      // use the node's device.
      switch (AccionInsertarItem(item, TieneNivelModificacion())) {
        case AccionInsertar::Nada:
          return;
        case AccionInsertar::SinPermiso:
          CompruebaPermiso(kNivelEnvioAjustes);
          return;
        case AccionInsertar::EnviaAjustes:
          ASERCION_TEXTO(item->p_LD != nullptr, "p_LD != NULL");
          if (item->p_LD == nullptr) return;
          // A function installed in envio_ajustes_ takes the place of the real send.
          if (envio_ajustes_) envio_ajustes_(item->p_LD);
          else EnviaAjuste(item->p_LD);
          return;
      }
      return;
    case Qt::Key_F2:
    case Qt::Key_F3: {
      // Only a simulated device: its model is built from the profile alone.
      if (item == nullptr || item->tipo != ITEM_LD || item->p_LD == nullptr || item->p_ses == nullptr ||
          item->p_ses->p_ses_int == nullptr || item->p_ses->p_ses_int->tipo != SES_SIMULACION) {
        return;
      }
      std::string ruta;
      const bool escrito =
          tecla == Qt::Key_F2 ? ExportaPerfilIds(item->p_LD, &ruta) : ExportaPerfilXls(item->p_LD, &ruta);
      // ruta is filled in by the export; when nothing was written, no message is shown here.
      if (escrito) MensajeBox("Exportado\n%s", ruta.c_str());
      return;
    }
    default:
      return;
  }
}

// The bar takes the top 20 pixels and the tree starts at 30: a height of 300 leaves it 270, and a
// height of 20 gives 0 instead of -10. With no sessions the tree shrinks to nothing and uncovers
// the background picture.
void CSessView::Coloca() {
  const int ancho = width();
  const int alto = height();
  if (m_Arbol->topLevelItemCount() > 0) {
    if (m_pTB != nullptr) m_pTB->setGeometry(0, 0, ancho, 20);
    m_Arbol->setGeometry(0, 30, ancho, std::max(0, alto - 30));
  } else {
    ASERCION_TEXTO(m_pTB == nullptr, "m_pTB == NULL");
    boton_->setGeometry(0, 0, 0, 0);
    m_Arbol->setGeometry(0, 0, 0, 0);
  }
}

void CSessView::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  Coloca();
}

void CSessView::paintEvent(QPaintEvent* evento) {
  if (imagen_fondo_.isNull()) return;
  RECT_FONDO r;
  // No usable rectangle for this size of view and picture means that nothing is drawn.
  if (!RectImagenFondo(width(), height(), imagen_fondo_.width(), imagen_fondo_.height(), &r)) return;
  QPainter dc(this);
  dc.setBackground(palette().color(backgroundRole()));
  // Drawn off-screen and copied at once: the scaled picture does not flicker.
  CMemDC memoria(&dc, evento->rect());
  memoria->setRenderHint(QPainter::SmoothPixmapTransform);
  memoria->drawImage(QRect(r.x, r.y, r.ancho, r.alto), imagen_fondo_);
}

void CSessView::mouseDoubleClickEvent(QMouseEvent* evento) {
  // An installed function replaces Qt's own handling of the double click altogether.
  if (busqueda_rele_) {
    busqueda_rele_();
    return;
  }
  QWidget::mouseDoubleClickEvent(evento);
}

// A function installed in columna_ goes before the splitter, here and in the two functions below.
// Without either, the column counts as shown, and showing or hiding it does nothing.
bool CSessView::ColumnaDerechaOculta() const {
  if (columna_.oculta) return columna_.oculta();
  QSplitter* s = SplitterDe(this);
  // isHidden tells whether the pane itself was hidden, so the answer is right even while the whole
  // frame is not on screen yet.
  return s != nullptr && s->count() > 1 && s->widget(1)->isHidden();
}

void CSessView::MuestraColumnaDerecha() {
  if (columna_.muestra) {
    columna_.muestra();
    return;
  }
  if (QSplitter* s = SplitterDe(this); s != nullptr && s->count() > 1) s->widget(1)->show();
}

void CSessView::OcultaColumnaDerecha() {
  if (columna_.esconde) {
    columna_.esconde();
    return;
  }
  if (QSplitter* s = SplitterDe(this); s != nullptr && s->count() > 1) s->widget(1)->hide();
}
