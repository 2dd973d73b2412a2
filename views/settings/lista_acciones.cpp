// The actions group list: rows as an expandable tree painted by the list
// itself, the "Ejecutar" buttons that follow their cells, the choice of an
// action's value in the options popup, and the execution with its
// confirmation.

#include "views/settings/lista_acciones.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/en_bitmap.h"
#include "widgets/recursos.h"
#include "widgets/tipo_ops_dlg.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "platform/message_bus.h"
#include "sessions/acciones_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/textos_ajuste_remoto.h"

namespace {

// Control id given to the list through PonIdControl.
constexpr int kIdLista = 987;
// Resource id of the cursor shown over a value cell whose action offers a choice; CursorEnPunto
// gives 0 for the normal cursor.
constexpr int kCursorEleccion = 221;
constexpr int kIdsDebePedirValores = 454;
constexpr int kIconoAplicacion = 109;

// The fixed colours of the painting: the system's classic ones, so that a
// picture of the list does not depend on the desktop's theme.
const QColor kColorVentana(255, 255, 255);
const QColor kColorSombraBoton(160, 160, 160);
const QColor kColorCaraBoton(240, 240, 240);
const QColor kColorTituloActivo(0, 0, 128);
const QColor kColorRejilla(224, 224, 224);

// Shared by every actions list of the run: it selects the form in which the units column is
// written, both when painting and when measuring.
bool g_vista_interna = false;
// Widths in pixels carried from one list to the next: the constructor applies them and the
// destructor stores the columns' widths back.
int g_anchos[CAcsGrpListCtrl::kNumColumnas] = {140, 140, 115, 50, 40};
// The columns the user has sized during the run: the program leaves them.
uint32_t g_columnas_usuario = 0;

// The bitmap set, loaded once for the run with magenta made transparent.
std::array<QPixmap, kNumBitmapsAcciones>& Bitmaps() {
  // The static is local so that the pixmaps are built on the first call: Qt requires the
  // application object to exist before any QPixmap does.
  static std::array<QPixmap, kNumBitmapsAcciones> bitmaps;
  return bitmaps;
}

// Loads what is not loaded yet; the position of the first one missing, or -1.
int CargaBitmaps() {
  return CargaBitmapsMagenta(kBitmapsAcciones, kNumBitmapsAcciones, Bitmaps().data());
}

// The reference points into the set kept for the whole run, so it stays valid. The set must have
// been loaded by CargaBitmaps before, which the list's constructor does first.
const QPixmap& BitmapAccion(int id) {
  return Bitmaps()[static_cast<std::size_t>(IndiceBitmapAccion(id))];
}

QString Q(const std::string& t) {
  return QString::fromStdString(t);
}

// The hidden views open with a main window whose caption names them.
bool TituloPrincipalConClave() {
  // A null or non-widget main window counts as no match. Only the first 127 characters of the
  // caption are searched, with case respected.
  auto* marco = dynamic_cast<QWidget*>(platform::WindowFromHandle(platform::MainWindow()));
  return marco != nullptr && marco->windowTitle().left(127).contains(QStringLiteral("tremola"));
}

// Either condition is enough. It gates the two hidden gestures of the list: the header click that
// switches the units form and the double click that shows an action's details.
bool CondicionVistaInterna() {
  return TituloPrincipalConClave() || TeclasEspeciales();
}

// Text shortened to the room, drawn from its top-left corner.
void TextoEnCelda(QPainter* dc, const QRect& celda, int dx, int dy, int recorte, const std::string& texto) {
  // dx and dy are the gaps at the left and top, recorte the room kept free at the right. A cell
  // 115 wide with dx 2 and recorte 2 leaves 111 pixels for the text; with no room left nothing is
  // drawn.
  if (texto.empty()) return;
  const int ancho = celda.width() - dx - recorte;
  if (ancho <= 0) return;
  const QString corto = CompactaTexto(dc->fontMetrics(), Q(texto), ancho, 0, PUNTOS_DER);
  dc->drawText(QRect(celda.left() + dx, celda.top() + dy, ancho, celda.height() - dy),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, corto);
}

// The window the dialogs of the list open over: the main window when it is
// one, else the list's own.
QWidget* VentanaDialogos(QWidget* lista) {
  auto* marco = dynamic_cast<QWidget*>(platform::WindowFromHandle(platform::MainWindow()));
  return marco != nullptr ? marco : lista->window();
}

}  // namespace

// Paints every cell of the list from the model each time.
class DelegadoAcciones : public QStyledItemDelegate {
 public:
  // The list is also the delegate's QObject parent, so it deletes the delegate and the raw pointer
  // kept here needs no check.
  explicit DelegadoAcciones(CAcsGrpListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}

  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    // The widget's row number is used directly as the index into the list's records, so both must
    // keep the same order. A row without a record gets just the background and the grid.
    const ITEM_ACS* item = lista_->Item(indice.row());
    const QRect r = opcion.rect;
    dc->save();
    dc->setFont(opcion.font);
    dc->fillRect(r, kColorVentana);
    if (item != nullptr) {
      const NODO_ACCION* a = AccionItem(item);
      switch (indice.column()) {
        case 0: Columna0(dc, r, item, indice.row()); break;
        case 1:
        case 2:
          if (a != nullptr) DibujaFilaAccion(dc, r, a, indice.column() == 1 ? VALOR_ACCION_ACTUAL : VALOR_ACCION_A_FIJAR);
          break;
        case 4:
          if (a != nullptr) {
            dc->setPen(Qt::black);
            TextoEnCelda(dc, r, 2, 2, 0, DameUnidadesAccion(a, g_vista_interna));
          }
          break;
        default: break;  // column 3: the button covers it
      }
    }
    DibujaRejillaCelda(dc, r, kColorRejilla);
    dc->restore();
  }

  // The width is what the cell paints, whole: the list widens its columns
  // to it.
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    // The height comes from the list's font and not from the content, because rows are uniform and
    // column 0 is laid out in squares whose side is this height.
    const int h = AltoFilaLista(lista_->font());
    s.setHeight(h);
    const QFontMetrics& fm = opcion.fontMetrics;
    const ITEM_ACS* item = lista_->Item(indice.row());
    const NODO_ACCION* a = AccionItem(item);
    std::string t;
    int ancho = 0;
    switch (indice.column()) {
      case 0:
        // Must match the layout of Columna0: the text starts after depth + 2 squares. At depth 1
        // with rows 18 high that is 3 * 18 = 54 pixels, then the text and 4 to spare.
        if (item != nullptr) ancho = (ProfundidadItemAcc(item) + 2) * h + fm.horizontalAdvance(Q(TextoItemAcc(item))) + 4;
        break;
      case 1:
      case 2:
        // The same test as in DibujaFilaAccion, so a cell painted grey asks for no width. The 6
        // covers the 2 pixels that the painting leaves on each side, with 2 to spare.
        if (a != nullptr && a->valor_recibido &&
            TextoValorAccion(t, a, indice.column() == 1 ? VALOR_ACCION_ACTUAL : VALOR_ACCION_A_FIJAR) && !t.empty()) {
          ancho = fm.horizontalAdvance(Q(t)) + 6;
        }
        break;
      case 3:
        if (a != nullptr) ancho = fm.horizontalAdvance(Q(Traduce("Ejecutar"))) + 12;
        break;
      case 4:
        if (a != nullptr) t = DameUnidadesAccion(a, g_vista_interna);
        if (!t.empty()) ancho = fm.horizontalAdvance(Q(t)) + 4;
        break;
      default: break;
    }
    s.setWidth(ancho);
    return s;
  }

 private:
  // The cell is divided into squares of side h: the guides of the ancestors first, the node in
  // square d, the icon in d + 1 and the text from d + 2. With h 18 and d 1 the node starts at 18,
  // the icon at 36 and the text at 54. mousePressEvent relies on the node being in square d, and
  // sizeHint on where the text starts.
  void Columna0(QPainter* dc, const QRect& r, const ITEM_ACS* item, int fila) const {
    const int h = r.height();
    const int d = ProfundidadItemAcc(item);
    DibujaGuiasArbol(dc, r, item, [](const ITEM_ACS* a) { return ProfundidadItemAcc(a); }, lista_->pluma_gris_);
    const GRUPO_ACCIONES* grupo = GrupoAccionesItem(item);
    dc->save();
    // Moves the origin to the centre of the node's square; the save and restore around it keep the
    // shift from reaching the icon and the text.
    dc->translate(r.left() + d * h + h / 2, r.top() + h / 2);
    DibujaNodoArbol(dc, h, item->es_ultimo, grupo != nullptr, item->desplegado, &lista_->pluma_gris_,
                    &lista_->pluma_negra_);
    dc->restore();
    const QRect icono(r.left() + (d + 1) * h, r.top(), h, h);
    const int id = IdBitmapItemAcc(item);
    // An id of 0 means that the row has no icon; a short grey dash fills its square so that the
    // branch reaches the text.
    if (id == 0) {
      dc->setPen(lista_->pluma_gris_);
      dc->drawLine(icono.left() + 2, icono.center().y(), icono.right() - 2, icono.center().y());
    } else {
      const QPixmap& b = BitmapAccion(id);
      dc->drawPixmap(icono.left() + (h - b.width()) / 2, icono.top() + (h - b.height()) / 2, b);
    }
    if (grupo != nullptr && grupo->grupo_usuario) {
      const QPixmap& m = BitmapAccion(kBitmapGrupoUsuarioAcc);
      // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 to rest the
      // overlay on the lower edge of the icon's square.
      dc->drawPixmap(icono.left(), icono.bottom() + 1 - m.height(), m);
    }

    const int x_texto = r.left() + (d + 2) * h;
    // The width is held at 0 or more because the column can be narrower than the squares before
    // the text; the text is then left out.
    const QRect texto(x_texto, r.top(), std::max(0, r.right() + 1 - x_texto), h);
    if (texto.width() <= 0) return;
    // The highlight follows the current row, whether or not the list has the keyboard focus.
    // drawRow removes Qt's own selected and focus states, so this is the row's only mark.
    const bool enfocada = lista_->currentIndex().row() == fila;
    if (enfocada) {
      dc->fillRect(texto, kColorTituloActivo);
      dc->setPen(lista_->pluma_gris_);
      dc->drawLine(x_texto - 1, r.top(), x_texto - 1, r.bottom());
      dc->setPen(QColor(255, 255, 0));
    } else {
      dc->setPen(Qt::black);
    }
    const QString corto = CompactaTexto(dc->fontMetrics(), Q(TextoItemAcc(item)), texto.width(), 0, PUNTOS_DER);
    dc->drawText(texto.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, corto);
  }

  // The current value (which 0) or the value to set (1): the text when the
  // action has a value, else the cell greyed.
  void DibujaFilaAccion(QPainter* dc, const QRect& r, const NODO_ACCION* a, int cual) const {
    std::string t;
    if (a->valor_recibido && TextoValorAccion(t, a, cual)) {
      dc->setPen(Qt::black);
      TextoEnCelda(dc, r, 2, 2, 2, t);
      return;
    }
    dc->fillRect(r, kColorSombraBoton);
  }

  CAcsGrpListCtrl* lista_;
};

// Gives the shared array itself: a write through the pointer changes the widths the next list
// starts with, not those of a list already open.
int* CAcsGrpListCtrl::Anchos() {
  return g_anchos;
}

// One set of flags for the whole run, returned by reference so that the caller can change it.
// AjustaColumnas passes it on to leave out the columns the user has sized.
uint32_t& CAcsGrpListCtrl::ColumnasUsuario() {
  return g_columnas_usuario;
}

bool CAcsGrpListCtrl::VistaInterna() {
  return g_vista_interna;
}

// Only sets the flag: an open list shows the change when it is next painted, and its columns are
// not fitted here. OnColumnClick does both after switching.
void CAcsGrpListCtrl::FijaVistaInterna(bool interna) {
  g_vista_interna = interna;
}

CAcsGrpListCtrl::CAcsGrpListCtrl(QWidget* vista, GRUPO_ACCIONES* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_acs_lista_(p_grp) {
  pluma_gris_ = QPen(QColor(192, 192, 192), 1);
  pluma_negra_ = QPen(Qt::black, 1);
  setGeometry(0, 0, 0, 0);
  // Without the full bitmap set the constructor stops here, before utilizable_ is set: the widget
  // is left with no columns, rows or connections, and the destructor then leaves the shared widths
  // alone.
  if (const int falta = CargaBitmaps(); falta >= 0) {
    MensajeFicheroLinea(__FILE__, __LINE__, "No carga bitmap:%d", falta);
    return;
  }
  utilizable_ = true;
  PonIdControl(this, kIdLista);
  // For Qt every row is a top-level item, so its own tree decoration and indentation are turned
  // off; the delegate draws the hierarchy from the records instead.
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(kNumColumnas);
  setHeaderLabels({Q(Traduce("Elemento")), Q(Traduce("Valor actual")), Q(Traduce("Acción")), QString(),
                   Q(Traduce("Unds."))});
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header()->setMinimumSectionSize(1);
  // Done before the signals below are connected, so that putting back the stored widths neither
  // asks for the buttons to be moved nor counts as sizing by the user.
  for (int i = 0; i < kNumColumnas; ++i) setColumnWidth(i, g_anchos[i]);
  // No automatic width on a divider's double click.
  disconnect(header(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  connect(header(), &QHeaderView::sectionResized, this, [this](int, int, int) { PideRecolocar(); });
  VigilaColumnasUsuario(this, &g_columnas_usuario);
  setItemDelegate(new DelegadoAcciones(this));
  setMouseTracking(true);
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    // Gives the whole name as a tip over column 0 only. The offset is where the text starts, depth
    // + 2 squares less one pixel: 53 for depth 1 and rows 18 high. When that falls beyond the cell
    // no text is visible and there is no tip.
    const ITEM_ACS* item = Item(fila);
    if (columna != 0 || item == nullptr) return false;
    *desp = (ProfundidadItemAcc(item) + 2) * celda.height() - 1;
    if (*desp >= celda.width()) return false;
    *texto = Q(TextoItemAcc(item));
    return true;
  });

  // The top-level rows. Their buttons take the focus by click only, while those created by
  // DespliegaGrupo can also be reached with Tab.
  InsertaHijos(p_grp_acs_lista_, nullptr, 0, false);

  // The device's echoes, read the first time one of its actions lists is
  // built whatever comes of it.
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD != nullptr && !p_LD->ecos_leidos) {
    PedirEcos(p_LD, p_LD->p_ses);
    NormalizaTablaCID(p_LD);
    p_LD->ecos_leidos = true;
  }
  // The values read fit their cells.
  AjustaColumnas();
  Redibuja();
  setFocus();
  // A group without children leaves the list with no current row.
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
  show();
  // The first placing of the buttons is posted, so it runs after the constructor, once the list is
  // shown.
  PideRecolocar();
}

CAcsGrpListCtrl::~CAcsGrpListCtrl() {
  // A list whose constructor stopped early has no columns, and storing their widths would spoil
  // the shared ones.
  if (!utilizable_) return;
  ASERCION_TEXTO(header()->count() == kNumColumnas, "num_cols == tam_array (anchos)");
  for (int i = 0; i < kNumColumnas && i < header()->count(); ++i) g_anchos[i] = columnWidth(i);
  // The widget's rows and buttons go before their records.
  for (const auto& f : filas_) delete f->hwndBoton;
  clear();
  filas_.clear();
}

LOGICAL_DEVICE* CAcsGrpListCtrl::Equipo() const {
  return p_grp_acs_lista_ != nullptr ? p_grp_acs_lista_->p_LD : nullptr;
}

ITEM_ACS* CAcsGrpListCtrl::Item(int fila) const {
  // Any row outside the list gives null, including the -1 that stands for no row, so callers can
  // pass on the result of a search and test only the record.
  if (fila < 0 || fila >= NumFilas()) return nullptr;
  return filas_[static_cast<std::size_t>(fila)].get();
}

// Compares addresses and never reads through the pointer, so a pointer to a record that no longer
// exists is merely not found and gives -1.
int CAcsGrpListCtrl::FilaDeItem(const ITEM_ACS* item) const {
  for (int i = 0; i < NumFilas(); ++i) {
    if (filas_[static_cast<std::size_t>(i)].get() == item) return i;
  }
  return -1;
}

QPushButton* CAcsGrpListCtrl::Boton(int fila) const {
  const ITEM_ACS* item = Item(fila);
  // Null for a group row too, since only action rows are given a button.
  return item != nullptr ? item->hwndBoton : nullptr;
}

void CAcsGrpListCtrl::Redibuja() {
  RedibujaLista(this);
}

void CAcsGrpListCtrl::AjustaColumnas() {
  AjustaColumnasLista(this, g_columnas_usuario);
}

platform::LResult CAcsGrpListCtrl::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  // The receiving end of PideRecolocar; any other message is ignored.
  if (id == WM_RECOLOCA_BOTONES) OnRecolocaBotones();
  return 0;
}

void CAcsGrpListCtrl::PideRecolocar() {
  // The buttons are separate widgets laid over column 3 and do not follow it by themselves.
  // Resizing, scrolling, a change of column width, expanding and collapsing all ask for a new
  // placing here; posting it lets the operation in progress finish first, so the cells are
  // measured in their final place.
  platform::PostWindowMessage(handle(), WM_RECOLOCA_BOTONES, 0, 0);
}

// ---- rows and buttons -------------------------------------------------------------

int CAcsGrpListCtrl::InsertaHijos(GRUPO_ACCIONES* p_grp, ITEM_ACS* padre, int fila, bool tab_stop) {
  if (p_grp == nullptr || p_grp->hijos == nullptr) return 0;
  // Counts the rows really inserted and is also the offset of the next one, so a rejected child
  // leaves no gap: from row 3, with the second of three children rejected, the others go to rows 3
  // and 4.
  int n = 0;
  for (int32_t i = 0; i < p_grp->num_elems_agr_acs; ++i) {
    const ELEM_AGR& e = p_grp->hijos[i];
    if (e.p == nullptr || (e.tipo != D_ACCION && e.tipo != D_GRUPO_ACCIONES)) {
      ASERCION_TEXTO(false, "p_elems_agr_acc != NULL");
      continue;
    }
    auto item = std::make_unique<ITEM_ACS>();
    item->p_item_padre = padre;
    item->es_ultimo = i == p_grp->num_elems_agr_acs - 1;
    // Points into the group's own array of children: the record does not own it, and the array
    // must stay in place while the row exists.
    item->p_elems_agr_acc = &e;
    ITEM_ACS* p = item.get();
    const int pos = fila + n;
    // The record goes in before the widget's row, at the same position, because painting looks it
    // up by row number. The vector holds pointers, so inserting does not move the records
    // themselves; child rows, buttons and widget items keep their addresses.
    filas_.insert(filas_.begin() + pos, std::move(item));
    auto* w = new QTreeWidgetItem();
    w->setText(0, Q(TextoItemAcc(p)));
    w->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
    insertTopLevelItem(pos, w);
    // Last, because the button's first position is measured from the widget's row, which must
    // already exist.
    if (e.tipo == D_ACCION) CreaBoton(p, tab_stop);
    ++n;
  }
  // The columns fit the new rows.
  AjustaColumnas();
  Redibuja();
  return n;
}

void CAcsGrpListCtrl::CreaBoton(ITEM_ACS* item, bool tab_stop) {
  // A child of the viewport, so that the cell's rectangle can be used as the button's geometry
  // unchanged.
  auto* b = new QPushButton(Q(Traduce("Ejecutar")), viewport());
  b->setFont(font());
  b->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
  // The button remembers its record and not its row number, which changes as rows above are
  // inserted or removed; OnEjecutar finds the current row from it.
  b->setProperty("item", QVariant::fromValue(reinterpret_cast<quintptr>(item)));
  connect(b, &QPushButton::clicked, this, [this, b] { OnEjecutar(b); });
  const int fila = FilaDeItem(item);
  if (fila >= 0) b->setGeometry(RectCelda(fila, 3));
  b->show();
  item->hwndBoton = b;
}

void CAcsGrpListCtrl::QuitaFila(int fila) {
  ITEM_ACS* item = Item(fila);
  if (item == nullptr) return;
  // Button, widget row and record go in this order, since the first two hold the record's address.
  // QuitaFila removes a single row; the rows below a group must be removed by the caller first.
  if (item->hwndBoton != nullptr) {
    delete item->hwndBoton;
    item->hwndBoton = nullptr;
  }
  // takeTopLevelItem hands over the ownership of the item, which must therefore be deleted here.
  delete takeTopLevelItem(fila);
  filas_.erase(filas_.begin() + fila);
}

void CAcsGrpListCtrl::DespliegaGrupo(int fila) {
  ITEM_ACS* item = Item(fila);
  GRUPO_ACCIONES* g = GrupoAccionesItem(item);
  // Expanding an expanded group again would insert its children twice. An action row has no group
  // and stops here as well.
  if (g == nullptr || item->desplegado) return;
  // One level only: sub-groups appear collapsed.
  const int n = InsertaHijos(g, item, fila + 1, true);
  item->desplegado = true;
  viewport()->update(visualItemRect(topLevelItem(fila)));
  // Brings the last new row into view: a group at row 2 with three children fills rows 3 to 5 and
  // scrolls to 5. For an empty group n is 0 and the target is the group's own row.
  if (QTreeWidgetItem* ultimo = topLevelItem(fila + n)) scrollToItem(ultimo);
  setFocus();
  PideRecolocar();
}

void CAcsGrpListCtrl::ContraeGrupo(int fila) {
  ITEM_ACS* item = Item(fila);
  if (GrupoAccionesItem(item) == nullptr || !item->desplegado) return;
  // Every row below it, those of expanded sub-groups with them.
  auto desciende = [item](const ITEM_ACS* f) {
    // Climbs the chain of parents, so a row counts as below the group at whatever depth it hangs.
    for (const ITEM_ACS* p = f->p_item_padre; p != nullptr; p = p->p_item_padre) {
      if (p == item) return true;
    }
    return false;
  };
  // Rows stand depth-first, so the descendants form one unbroken run after the group. With
  // children at 3 and 4 and a grandchild at 5, a group at row 2 gives 5, and rows 5, 4 and 3 are
  // removed. The records of expanded sub-groups go too, so they come back collapsed.
  int ultima = fila;
  while (ultima + 1 < NumFilas() && desciende(Item(ultima + 1))) ++ultima;
  // The deepest first: a row's parent record outlives it.
  for (int i = ultima; i > fila; --i) QuitaFila(i);
  item->desplegado = false;
  viewport()->update();
  // Scrolls to the row that now follows the group; there is none when the group is the last row.
  if (QTreeWidgetItem* siguiente = topLevelItem(fila + 1)) scrollToItem(siguiente);
  setFocus();
  PideRecolocar();
}

void CAcsGrpListCtrl::OnRecolocaBotones() {
  for (int i = 0; i < NumFilas(); ++i) {
    QPushButton* b = Boton(i);
    if (b == nullptr) continue;
    // Measured again for each button, as an earlier change may have moved its row, its column or
    // both.
    const QRect r = RectCelda(i, 3);
    b->setGeometry(r);
    b->show();
    viewport()->update(r);
  }
}

QRect CAcsGrpListCtrl::RectCelda(int fila, int columna) const {
  QRect r;
  // The cast is only for the helper's parameter, which is a non-const list.
  RectSubItem(const_cast<CAcsGrpListCtrl*>(this), fila, columna, &r);
  return r;
}

void CAcsGrpListCtrl::drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
  TrabajoLista trabajo;
  // The states are removed from a copy so that Qt paints no selection or focus of its own; the
  // delegate marks the current row itself, and only over the name.
  QStyleOptionViewItem o = opcion;
  o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  QTreeWidget::drawRow(dc, o, indice);
}

void CAcsGrpListCtrl::resizeEvent(QResizeEvent* evento) {
  QTreeWidget::resizeEvent(evento);
  PideRecolocar();
}

void CAcsGrpListCtrl::scrollContentsBy(int dx, int dy) {
  // The base class scrolls first, so the placing asked for afterwards measures the cells where
  // they end up.
  QTreeWidget::scrollContentsBy(dx, dy);
  PideRecolocar();
}

// ---- mouse --------------------------------------------------------------------

void CAcsGrpListCtrl::mousePressEvent(QMouseEvent* evento) {
  // The base class goes first so that the row pressed is already the current one when its group is
  // toggled or its popup opens.
  QTreeWidget::mousePressEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  const QPoint p = evento->position().toPoint();
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, p, &celda, &columna);
  ITEM_ACS* item = Item(fila);
  if (item == nullptr) return;
  if (columna == 0 && GrupoAccionesItem(item) != nullptr) {
    const int h = celda.height();
    const int x = p.x() - celda.left();
    const int d = ProfundidadItemAcc(item);
    // Only the square of the node toggles the group. At depth 1 with rows 18 high that is x from
    // 18 to 35; a press on the icon or the name just selects the row.
    if (x < d * h || x >= (d + 1) * h) return;
    if (item->desplegado) ContraeGrupo(fila);
    else DespliegaGrupo(fila);
    return;
  }
  if (columna == 2 && AccionConEleccion(AccionItem(item))) {
    AseguraColumnaVisible(this, 2);
    // Measured after the column has been brought into view, since that can move the cell. The
    // popup is placed in screen coordinates, hence the mapping below.
    const QRect r = RectCelda(fila, 2);
    QPointer<CAcsGrpListCtrl> viva(this);
    PulsaAccion(fila, QRect(viewport()->mapToGlobal(r.topLeft()), r.size()));
    if (viva.isNull()) return;
    setFocus();
    if (QTreeWidgetItem* w = topLevelItem(fila)) viewport()->update(visualItemRect(w));
  }
}

void CAcsGrpListCtrl::PulsaAccion(int fila, const QRect& celda) {
  NODO_ACCION* a = AccionItem(Item(fila));
  if (a == nullptr) return;
  // These two kinds have no value to choose, so asking for one is a caller's error.
  if (a->tipo_acc == A_CONT_CERO_ECO || a->tipo_acc == A_SINCRONIZA) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  // With no active option the popup would have nothing valid to offer, so the user is told
  // instead.
  if (a->tipo_acc == A_MANDO_LOGICO && CuentaOpcionesMandoActivas(a) == 0) {
    MensajeBox("%s", Traduce("No se puede ejecutar ninguna acción"));
    return;
  }
  const auto opciones = OpcionesAccion(a);
  // Sized once before it is filled: the popup receives a raw pointer to these elements, so the
  // vector must not grow while it is open.
  std::vector<ELEM_OPS> ops(opciones.size());
  for (std::size_t i = 0; i < opciones.size(); ++i) {
    ops[i].valor = opciones[i].first;
    PonTextoOpcion(&ops[i], opciones[i].second);
  }
  int status = CANCELAR;
  // Starts from the value already set, and the popup writes the choice into it. It is stored back
  // whatever the popup's status, which changes nothing if no choice was made.
  int valor = ValorAFijarAccion(a);
  {
    CTIPO_OPSDialog popup(this, celda, &status, TABLA_OPS{static_cast<int32_t>(ops.size()), ops.data()}, &valor);
    popup.Ejecuta();
  }
  // A cancelled popup leaves the value as it was.
  PonValorAFijarAccion(a, valor);
  // The value chosen shows whole where the user has not sized its column.
  AjustaColumnas();
  Redibuja();
}

void CAcsGrpListCtrl::OnEjecutar(QPushButton* boton) {
  if (boton == nullptr) return;
  const auto* item = reinterpret_cast<const ITEM_ACS*>(boton->property("item").value<quintptr>());
  // The stored address is looked up among the present rows before it is used; if it is not there
  // the row is -1, no action is found and nothing runs.
  const int fila = FilaDeItem(item);
  NODO_ACCION* a = AccionItem(Item(fila));
  if (a == nullptr) return;
  // Until the device has given the action's value there is nothing to compare the new one with, so
  // the user is asked to read the values first.
  if (!a->valor_recibido) {
    MensajeBox("%s", CargaCadena(kIdsDebePedirValores));
    return;
  }
  if (!PuedeEjecutarAccion(a)) return;
  // Becomes null if the list is destroyed while the confirmation or the execution runs; it is
  // checked after each before the list's members are used again.
  QPointer<CAcsGrpListCtrl> viva(this);
  // Synchronising is the one kind that runs without confirmation.
  if (a->tipo_acc != A_SINCRONIZA) {
    CDlgConfirmaAccion dlg(VentanaDialogos(this), a);
    if (dlg.exec() != QDialog::Accepted || viva.isNull()) return;
  }
  // The action's own device comes first; that of the list's group serves when the action names
  // none.
  LOGICAL_DEVICE* p_LD = a->p_LD != nullptr ? a->p_LD : Equipo();
  if (p_LD == nullptr || !EjecutaAccion(a, p_LD, p_LD->p_ses)) return;
  if (viva.isNull()) return;
  AjustaColumnas();
  Redibuja();
  // A KVE's state units depend on settings of the active table.
  if (a->tipo_acc == A_TABLA_ACTIVA && p_LD->tipo_equipo == TIPO_KVE && p_LD->p_grp_ajs != nullptr) {
    PedirAjustes(p_LD, p_LD->p_ses, false, -2);
  }
}

void CAcsGrpListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  // In normal use the double click keeps Qt's handling. Under the hidden condition it shows a
  // detail of the action instead, and group rows do nothing.
  if (!CondicionVistaInterna()) {
    QTreeWidget::mouseDoubleClickEvent(evento);
    return;
  }
  if (selectedItems().size() != 1) return;
  const ITEM_ACS* item = Item(currentIndex().row());
  const NODO_ACCION* a = AccionItem(item);
  if (a == nullptr) return;
  if (a->tipo_acc == A_MANDO_LOGICO) {
    MensajeBox("%s", DameUnidadesAccion(a, true).c_str());
  } else {
    MensajeBox("acro=%s", a->acro_acc);
  }
}

void CAcsGrpListCtrl::mouseMoveEvent(QMouseEvent* evento) {
  // Moves without a button pressed arrive only because the constructor turned mouse tracking on.
  // While a button is held the cursor is left as it is.
  if (evento->buttons() == Qt::NoButton) {
    const int cursor = CursorEnPunto(evento->position().toPoint());
    // cursor_ holds the id of the cursor in use, so the viewport is touched only when the pointer
    // passes from one kind of cell to another.
    if (cursor != cursor_) {
      cursor_ = cursor;
      if (cursor == 0) viewport()->unsetCursor();
      else viewport()->setCursor(CursorRecurso(cursor));
    }
  }
  QTreeWidget::mouseMoveEvent(evento);
}

int CAcsGrpListCtrl::CursorEnPunto(const QPoint& punto) const {
  int columna = -1;
  const int fila = ItemEnPunto(const_cast<CAcsGrpListCtrl*>(this), punto, nullptr, &columna);
  // The same condition under which mousePressEvent opens the options popup, so the cursor
  // announces exactly the cells that respond.
  return columna == 2 && AccionConEleccion(AccionItem(Item(fila))) ? kCursorEleccion : 0;
}

void CAcsGrpListCtrl::OnColumnClick(int) {
  if (!CondicionVistaInterna()) return;
  // The flag is shared by all the lists, but only this one is fitted and repainted here.
  g_vista_interna = !g_vista_interna;
  AjustaColumnas();
  Redibuja();
}

// ---- confirmation ------------------------------------------------------------------

CDlgConfirmaAccion::CDlgConfirmaAccion(QWidget* padre, NODO_ACCION* p_accion) : QDialog(padre), p_accion_(p_accion) {
  // The dialog only shows the action and asks: it changes neither the action nor the device.
  // OnEjecutar executes it if the result is Accepted.
  setWindowTitle(QStringLiteral(TEXTO_ENTORNO("Confirmar acción")));
  setWindowIcon(IconoRecurso(kIconoAplicacion));
  auto* raiz = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout();
  auto* imagen = new QLabel(this);
  PonIdControl(imagen, 1156);
  imagen->setFixedSize(20, 20);
  imagen->setAlignment(Qt::AlignCenter);
  arriba->addWidget(imagen);
  auto* ruta = new QLineEdit(this);
  PonIdControl(ruta, 1059);
  ruta->setReadOnly(true);
  ruta->setFocusPolicy(Qt::NoFocus);
  ruta->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: rgb(128,128,128); }"));
  arriba->addWidget(ruta, 1);
  raiz->addLayout(arriba);
  auto* rejilla = new QGridLayout();
  auto* etiqueta_actual = new QLabel(QStringLiteral(TEXTO_ENTORNO("Valor actual")), this);
  auto* etiqueta_nuevo = new QLabel(QStringLiteral(TEXTO_ENTORNO("Nuevo valor")), this);
  auto* actual = new QLabel(this);
  auto* nuevo = new QLabel(this);
  PonIdControl(actual, 1057);
  PonIdControl(nuevo, 1058);
  for (QLabel* l : {actual, nuevo}) l->setStyleSheet(QStringLiteral("QLabel { color: rgb(0,0,255); }"));
  rejilla->addWidget(etiqueta_actual, 0, 0);
  rejilla->addWidget(actual, 0, 1);
  rejilla->addWidget(etiqueta_nuevo, 1, 0);
  rejilla->addWidget(nuevo, 1, 1);
  rejilla->setColumnStretch(1, 1);
  raiz->addLayout(rejilla);
  auto* botones = new QHBoxLayout();
  const BotonesAceptarCancelar b = AnadeAceptarCancelar(this, botones);
  connect(b.aceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(b.cancelar, &QPushButton::clicked, this, &QDialog::reject);
  raiz->addLayout(botones);
  resize(408, 138);

  // The action's icon on the button face instead of white.
  if (const int id = IdBitmapAccion(p_accion); id != 0) {
    const QImage origen = BitmapRecurso(id);
    CEnBitmap bitmap;
    if (!origen.isNull() && bitmap.CopiaBitmap(origen)) {
      // Packed with red in the low byte and blue in the third. The button face (240, 240, 240)
      // gives 0xF0F0F0.
      const auto cara = static_cast<uint32_t>(kColorCaraBoton.red() | kColorCaraBoton.green() << 8 |
                                              kColorCaraBoton.blue() << 16);
      bitmap.ReemplazaColor(0xFFFFFF, cara);
      bitmap.ReemplazaColor(0xFF00FF, cara);  // the transparent part
      imagen->setPixmap(QPixmap::fromImage(bitmap.Imagen()));
    }
  }
  // Run when the fixed labels exist and before the values and the path are filled in, so that
  // texts coming from the action are not taken for texts to translate.
  TraduceVentana(this);
  auto corta = [](const std::string& t) { return Q(t).left(64); };
  std::string texto;
  actual->setText(TextoValorAccion(texto, p_accion, VALOR_ACCION_ACTUAL) ? corta(texto) : QStringLiteral("****"));
  // Emptied so that, if the second call writes nothing, the current value is not shown as the new
  // one.
  texto.clear();
  TextoValorAccion(texto, p_accion, VALOR_ACCION_A_FIJAR);
  nuevo->setText(corta(texto));
  // The path whole and read from its start, the box as wide as it needs; a
  // path wider than the screen allows loses its middle, and its tip holds it
  // whole.
  const QString camino = Q(DameRutaAccion(p_accion));
  // A QLineEdit's size hint is 17 times the width of an x plus its margins, so the subtraction
  // below leaves the margins: with an x of 7 pixels and a hint of 125, 125 - 119 = 6.
  const QFontMetrics fm = ruta->fontMetrics();
  // The edit's frame and inner margins around its text.
  const int bordes = ruta->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
  // What the dialog needs in width besides the path box: the icon, the spacing and the outer
  // margins.
  const int sin_ruta = sizeHint().width() - ruta->sizeHint().width();
  const QScreen* pantalla = padre != nullptr && padre->screen() != nullptr ? padre->screen() : screen();
  // At most nine tenths of the usable screen, 1728 pixels on one 1920 wide; 1000 when no screen is
  // known.
  const int maximo = pantalla != nullptr ? pantalla->availableGeometry().width() * 9 / 10 : 1000;
  // The room left for the path's text. With a maximum of 1728, 60 for the rest of the dialog and
  // margins of 6 it is 1662; it never falls below the width of the dots.
  const int cabe = std::max(fm.horizontalAdvance(QStringLiteral("...")), maximo - sin_ruta - bordes);
  const int ancho_texto = fm.horizontalAdvance(camino);
  ruta->setText(ancho_texto <= cabe ? camino : fm.elidedText(camino, Qt::ElideMiddle, cabe));
  ruta->setToolTip(camino);
  // setText leaves the cursor at the end, which would scroll a long path to its tail.
  ruta->setCursorPosition(0);
  ruta->setMinimumWidth(std::min(ancho_texto, cabe) + bordes);
  // The dialog grows to fit the path box but never becomes narrower than the size set above.
  resize(std::max(width(), sizeHint().width()), height());
}
