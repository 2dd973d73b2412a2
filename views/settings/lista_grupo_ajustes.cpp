// The settings group list: rows as an expandable tree painted by the list
// itself, its pointer, tips and context menu.

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <array>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "widgets/titulo_tip.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "views/settings/paneles_ajustes.h"

namespace {

constexpr int kIdLista = 987;
// CursorEnPunto answers with one of these two resource numbers, and only over column 3; its 0
// everywhere else makes OnMouseMove go back to the viewport's default pointer.
constexpr int kCursorEditable = 221;
constexpr int kCursorMultiedicion = 297;

// The fixed colours of the painting: the system's classic ones, so that a
// picture of the list does not depend on the desktop's theme.
const QColor kColorVentana(255, 255, 255);
// Fills the value cell of a setting that has no value to show; the darker one below does the same
// for a group in the collective view.
const QColor kColorSombraBoton(160, 160, 160);
const QColor kColorSombraOscura(105, 105, 105);
const QColor kColorTituloActivo(0, 0, 128);
const QColor kColorRejilla(224, 224, 224);

// Shared by every list of this class, so switching it in one list changes what the others paint
// the next time they are drawn. While it is true, group rows show a value of their own in columns
// 2 and 3, in bold.
bool g_vista_colectiva = false;
// The constructor applies these widths and the destructor writes the list's own back, so a new
// list opens with those of the last one destroyed.
int g_anchos[CAjsGrpListCtrl::kNumColumnas] = {270, 26, 102, 102, 40, 260};
// The columns the user has sized during the run: the program leaves them.
uint32_t g_columnas_usuario = 0;

// The bitmap set, loaded once for the run with magenta made transparent.
std::array<QPixmap, kNumBitmapsAjustes>& Bitmaps() {
  // Built on the first call instead of at program start, because Qt allows a QPixmap only once the
  // application object exists.
  static std::array<QPixmap, kNumBitmapsAjustes> bitmaps;
  return bitmaps;
}

// Loads what is not loaded yet; the position of the first one missing, or -1.
int CargaBitmaps() {
  return CargaBitmapsMagenta(kBitmapsAjustes, kNumBitmapsAjustes, Bitmaps().data());
}

const QPixmap& BitmapAjuste(int id) {
  return Bitmaps()[static_cast<std::size_t>(IndiceBitmapAjuste(id))];
}

// Red is in the third byte, green in the second and blue in the lowest: 0x00FF00 gives (0, 255,
// 0). The window colour is caught first, so that it follows the fixed palette above.
QColor ColorRgb(uint32_t rgb) {
  if (rgb == kRgbVentana) return kColorVentana;
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QString Q(const std::string& t) {
  return QString::fromStdString(t);
}

// The switch is held outside the list and not per widget, so it is asked again at each use; a
// header click in OnColumnClick changes it.
bool VistaNormal() {
  return ValoresFormateados() != 0;
}

// The hidden views open with a main window whose caption names them.
bool TituloPrincipalConClave() {
  // With no main window, or one that is not a QWidget, the cast gives null and the answer is
  // false. The search is case-sensitive and sees only the first 127 characters of the caption.
  auto* marco = dynamic_cast<QWidget*>(platform::WindowFromHandle(platform::MainWindow()));
  return marco != nullptr && marco->windowTitle().left(127).contains(QStringLiteral("tremola"));
}

// Text shortened to the room, drawn from its top-left corner.
void TextoEnCelda(QPainter* dc, const QRect& celda, int dx, int dy, const std::string& texto) {
  if (texto.empty()) return;
  // The room is what is left to the right of the offset: a 40-pixel cell with dx 2 leaves 38. A
  // column dragged narrower than the offset draws no text.
  const int ancho = celda.width() - dx;
  if (ancho <= 0) return;
  const QString corto = CompactaTexto(dc->fontMetrics(), Q(texto), ancho, 0, PUNTOS_DER);
  dc->drawText(QRect(celda.left() + dx, celda.top() + dy, ancho, celda.height() - dy),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, corto);
}

}  // namespace

// Paints every cell of the list from the model each time.
class DelegadoAjustes : public QStyledItemDelegate {
 public:
  explicit DelegadoAjustes(CAjsGrpListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}

  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    TrabajoLista trabajo;
    // The widget's own items are empty; the row number is the only link to the record in the tree,
    // so both must hold the same rows in the same order.
    const ITEM_AJS* item = lista_->Item(indice.row());
    const QRect r = opcion.rect;
    // The column painters change font and pen, and some set the bold font; restoring afterwards
    // keeps that from leaking into the next cell.
    dc->save();
    dc->setFont(opcion.font);
    // The whole cell first: Qt's own selection never shows beyond column 0.
    dc->fillRect(r, kColorVentana);
    if (item != nullptr) {
      switch (indice.column()) {
        case 0: Columna0(dc, r, item, indice.row()); break;
        case 1: Columna1(dc, r, item); break;
        case 2:
        case 3: ColumnaValor(dc, r, item, indice.column() == 2 ? REMOTO : LOCAL); break;
        case 4: ColumnaTexto(dc, r, item, TextoColumnaUnidades(item, VistaNormal(), g_vista_colectiva)); break;
        case 5: ColumnaTexto(dc, r, item, TextoColumnaInformacion(item, g_vista_colectiva)); break;
        default: break;
      }
    }
    // Drawn last, since the grey fills of the value columns cover the whole cell and would hide
    // the grid.
    DibujaRejillaCelda(dc, r, kColorRejilla);
    dc->restore();
  }

  // The width is what the cell paints, whole: the list fits its columns
  // to it.
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    // Asked while the view lays its rows out: part of the list's work.
    TrabajoLista trabajo;
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    // The same height that AjustaColumnas uses to work out how many rows fit; if the two differed,
    // the room kept for the scroll bar would be wrong.
    const int h = AltoFilaLista(lista_->font());
    s.setHeight(h);
    s.setWidth(AnchoCelda(opcion.fontMetrics, lista_->Item(indice.row()), indice.column(), h));
    return s;
  }

 private:
  // The cell is laid out in squares of the row height h: d squares of guides, one for the node,
  // one for the icon, then the text. With h 18 and d 1, the node takes 18 to 35, the icon 36 to 53
  // and the text starts at 55. The mouse handlers and AnchoCelda rely on the same layout.
  void Columna0(QPainter* dc, const QRect& r, const ITEM_AJS* item, int fila) const {
    const int h = r.height();
    const int d = ProfundidadItem(item);
    DibujaGuiasArbol(dc, r, item, [](const ITEM_AJS* a) { return ProfundidadItem(a); }, lista_->pluma_gris_);
    dc->save();
    // Puts the origin at the centre of the node's square; the inner save and restore undo it, so
    // that the icon is placed in cell coordinates again.
    dc->translate(r.left() + d * h + h / 2, r.top() + h / 2);
    DibujaNodoArbol(dc, h, item->es_ultimo, EsItemDesplegable(item), item->desplegado, &lista_->pluma_gris_,
                    &lista_->pluma_negra_);
    dc->restore();
    const QRect icono(r.left() + (d + 1) * h, r.top(), h, h);
    const QPixmap& b = BitmapAjuste(IdBitmapItem(item));
    dc->drawPixmap(icono.left() + (h - b.width()) / 2, icono.top() + (h - b.height()) / 2, b);
    if (ConMarcaGrupoUsuario(item)) {
      const QPixmap& m = BitmapAjuste(kBitmapGrupoUsuario);
      // Sits in the icon's lower left corner. QRect::bottom() is the last pixel inside, hence the
      // +1: with the icon from 0 to 17 and a mark 8 high, it starts at 10.
      dc->drawPixmap(icono.left(), icono.bottom() + 1 - m.height(), m);
    }
    if (ConMarca61850(item)) dc->drawPixmap(icono.topLeft(), BitmapAjuste(kBitmapMarca61850));

    const int x_texto = r.left() + (d + 2) * h + 1;
    const QRect texto(x_texto, r.top(), std::max(0, r.right() + 1 - x_texto), h);
    // Asked of the selection model, because drawRow strips the selected state from the options
    // before they reach the delegate.
    const bool seleccionado = lista_->selectionModel()->isSelected(lista_->model()->index(fila, 0));
    const MARCAS_ITEM marcas = MarcasItem(item);
    if (seleccionado && texto.width() > 0) {
      dc->fillRect(texto, kColorTituloActivo);
      dc->setPen(lista_->pluma_gris_);
      dc->drawLine(x_texto - 1, r.top(), x_texto - 1, r.bottom());
      if (lista_->currentIndex().row() == fila) {
        dc->setPen(QPen(kColorVentana, 1, Qt::DotLine));
        // drawRect's outline reaches one pixel beyond the width and height given, so 1 keeps it
        // inside on the right and 2 leaves one more pixel free at the bottom.
        dc->drawRect(texto.adjusted(0, 0, -1, -2));
      }
    }
    if (texto.width() <= 0) return;
    dc->setPen(ColorRgb(ColorTextoItem(marcas, seleccionado)));
    const QString corto = CompactaTexto(dc->fontMetrics(), Q(TextoElementoAjuste(item)), texto.width(), 0, PUNTOS_DER);
    dc->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, corto);
  }

  // In the normal view the text is centred, blue for a setting, bold and in the group's own colour
  // for a group. In the internal view it is plain black text from the left, cut to the column.
  void Columna1(QPainter* dc, const QRect& r, const ITEM_AJS* item) const {
    const std::string t = TextoColumnaUnitabla(item, VistaNormal());
    if (t.empty()) return;
    if (!VistaNormal()) {
      dc->setPen(Qt::black);
      TextoEnCelda(dc, r, 2, 2, t);
      return;
    }
    if (const GRUPO_AJUSTES* g = GrupoItem(item)) {
      dc->setFont(lista_->fuente_negrita_);
      dc->setPen(ColorRgb(ColorAlmohadillaGrupo(g)));
    } else {
      dc->setPen(ColorRgb(kRgbAzul));
    }
    dc->drawText(r, Qt::AlignCenter, Q(t));
  }

  // A row ends in one of three ways: its text, a grey fill meaning that there is no value, or an
  // untouched white cell. Any change here in what is written, its font or its offset must be
  // repeated in AnchoCelda, or the columns will be fitted to something else.
  void ColumnaValor(QPainter* dc, const QRect& r, const ITEM_AJS* item, int32_t copia) const {
    std::string t;
    bool con_valor = false;
    const bool grupo = GrupoItem(item) != nullptr;
    if (PuedeTenerValorItem(item)) {
      con_valor = TextoValorItemAjuste(t, item, copia);
    } else if (grupo && g_vista_colectiva) {
      con_valor = TextoComunItemAjuste(t, item, copia);
    } else {
      // Neither a row that can hold a value nor a group in the collective view: the cell stays
      // white, not grey.
      return;
    }
    if (con_valor) {
      const MARCAS_ITEM m = MarcasItem(item);
      QColor color = Qt::black;
      // Green can appear only in the remote column and red only in the local one. A group's text
      // never turns red, whatever its marks say.
      if (copia == REMOTO && m.inv_alguna) color = ColorRgb(kRgbVerde);
      if (copia == LOCAL && !grupo && m.diff_actual) color = ColorRgb(kRgbRojo);
      if (grupo) dc->setFont(lista_->fuente_negrita_);
      dc->setPen(color);
      TextoEnCelda(dc, r, 2, 3, t);
      return;
    }
    if (!grupo) {
      dc->fillRect(r, kColorSombraBoton);
      return;
    }
    std::vector<NODO_AJUSTE*> ajustes;
    // Reached only by a group in the collective view that gave no text. The dark fill is kept for
    // groups with settings to gather; one without any stays white.
    if (RecogeAjustesGrupoLista(GrupoItem(item), &ajustes, false) && !ajustes.empty()) {
      dc->fillRect(r, kColorSombraOscura);
    }
  }

  void ColumnaTexto(QPainter* dc, const QRect& r, const ITEM_AJS* item, const std::string& t) const {
    if (GrupoItem(item) != nullptr && g_vista_colectiva) dc->setFont(lista_->fuente_negrita_);
    dc->setPen(Qt::black);
    TextoEnCelda(dc, r, 2, 2, t);
  }

  // A text drawn at dx from the cell's left is whole when the cell is wider
  // than dx and the text (the painting cuts a text as wide as its room).
  static int AnchoTexto(const QFontMetrics& fm, const std::string& t, int dx) {
    // The 4 spare pixels make the room strictly wider than the text: a text of 50 at dx 2 asks for
    // 56, and TextoEnCelda then has 54 to draw 50. An empty text asks for nothing, not even its
    // offset.
    return t.empty() ? 0 : dx + fm.horizontalAdvance(Q(t)) + 4;
  }

 public:
  // What the row's cell paints, whole; h is the rows' height.
  int AnchoCelda(const QFontMetrics& fm, const ITEM_AJS* item, int columna, int h) const {
    if (item == nullptr) return 0;
    const bool grupo = GrupoItem(item) != nullptr;
    // Groups are painted in bold in the value columns, and in columns 4 and 5 in the collective
    // view, so there they must be measured in bold, which is usually wider.
    const QFontMetrics negrita(lista_->fuente_negrita_);
    std::string t;
    switch (columna) {
      case 0: return (ProfundidadItem(item) + 2) * h + AnchoTexto(fm, TextoElementoAjuste(item), 1);
      case 1: return AnchoTexto(fm, TextoColumnaUnitabla(item, VistaNormal()), 2);
      case 2:
      case 3: {
        const int32_t copia = columna == 2 ? REMOTO : LOCAL;
        bool con_valor = false;
        if (PuedeTenerValorItem(item)) con_valor = TextoValorItemAjuste(t, item, copia);
        else if (grupo && g_vista_colectiva) con_valor = TextoComunItemAjuste(t, item, copia);
        return con_valor ? AnchoTexto(grupo ? negrita : fm, t, 2) : 0;
      }
      case 4:
      case 5: {
        t = columna == 4 ? TextoColumnaUnidades(item, VistaNormal(), g_vista_colectiva)
                         : TextoColumnaInformacion(item, g_vista_colectiva);
        return AnchoTexto(grupo && g_vista_colectiva ? negrita : fm, t, 2);
      }
      default: return 0;
    }
  }

 private:
  CAjsGrpListCtrl* lista_;
};

// Holds the widget's repainting off while rows come and go, so that half-made states are not
// shown. It puts back the state it found instead of switching updates on, which lets blocks nest.
// The trabajo_ member is declared first and so ends last, after the updates are back.
class CAjsGrpListCtrl::Bloqueo {
 public:
  explicit Bloqueo(QWidget* w) : w_(w), antes_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~Bloqueo() { w_->setUpdatesEnabled(antes_); }

 private:
  TrabajoLista trabajo_;
  QWidget* w_;
  bool antes_;
};

// Gives the live array, not a copy: writing through it changes the widths the next list opens
// with.
int* CAjsGrpListCtrl::Anchos() {
  return g_anchos;
}

uint32_t& CAjsGrpListCtrl::ColumnasUsuario() {
  return g_columnas_usuario;
}

bool CAjsGrpListCtrl::VistaColectiva() {
  return g_vista_colectiva;
}

// Stores the flag and repaints nothing; a list already open shows the change when it is next
// drawn.
void CAjsGrpListCtrl::FijaVistaColectiva(bool colectiva) {
  g_vista_colectiva = colectiva;
}

CAjsGrpListCtrl::CAjsGrpListCtrl(QWidget* vista, GRUPO_AJUSTES* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_ajs_lista_(p_grp) {
  pluma_gris_ = QPen(QColor(192, 192, 192), 1);
  pluma_negra_ = QPen(Qt::black, 1);
  // With no size yet, the AjustaColumnas call further down finds no width and leaves
  // ajuste_pendiente_ set, so the first real fitting happens in resizeEvent.
  setGeometry(0, 0, 0, 0);
  // A missing bitmap leaves the list without columns, delegate, rows or menu, and utilizable_
  // stays false. The destructor and AjustaColumnas test that flag before touching any of them.
  if (const int falta = CargaBitmaps(); falta >= 0) {
    MensajeFicheroLinea(__FILE__, __LINE__, "No carga bitmap:%d", falta);
    return;
  }
  utilizable_ = true;
  titulo_tip_ = new CTitleTip();
  titulo_tip_->Create(viewport());
  PonIdControl(this, kIdLista);
  setRootIsDecorated(false);
  // Every row is a top-level item, whatever its depth. The delegate draws indentation, guides and
  // nodes itself, so Qt must add none of its own.
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(kNumColumnas);
  setHeaderLabels({Q(Traduce("Texto")), QStringLiteral("1T"), Q(Traduce("Valor actual")), Q(Traduce("Valor nuevo")),
                   Q(Traduce("Unds.")), Q(Traduce("Información adicional"))});
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int i = 0; i < kNumColumnas; ++i) setColumnWidth(i, g_anchos[i]);
  header()->setSectionResizeMode(1, VistaNormal() ? QHeaderView::Fixed : QHeaderView::Interactive);
  // No automatic width on a divider's double click.
  disconnect(header(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  VigilaColumnasUsuario(this, &g_columnas_usuario);
  // setItemDelegate does not take ownership; the delegate is freed because the list is its parent.
  setItemDelegate(new DelegadoAjustes(this));
  setMouseTracking(true);
  fuente_negrita_ = font();
  fuente_negrita_.setWeight(QFont::Bold);

  {
    TrabajoLista trabajo;
    // The records come first and then as many empty items; position -1 makes the first one land at
    // row 0.
    arbol_.Inicia(p_grp_ajs_lista_);
    InsertaItems(-1, arbol_.NumFilas());
    AjustaColumnas();
  }
  setFocus();
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
  comandos_ = TablaComandosMenu(VentanaVista(), {590, 591, 600, 601, 602, 603, 320, 321, 260, 261, 500},
                                {260, 261, 603});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(Q(Traduce("Ajustes")));
  show();
}

CAjsGrpListCtrl::~CAjsGrpListCtrl() {
  // A list that was never set up does not have the five columns, and saving its widths would spoil
  // the shared ones.
  if (!utilizable_) return;
  ASERCION_TEXTO(header()->count() == kNumColumnas, "num_cols == tam_array (anchos)");
  for (int i = 0; i < kNumColumnas && i < header()->count(); ++i) g_anchos[i] = columnWidth(i);
  // The widget's rows go before their records.
  clear();
}

LOGICAL_DEVICE* CAjsGrpListCtrl::Equipo() const {
  return p_grp_ajs_lista_ != nullptr ? p_grp_ajs_lista_->p_LD : nullptr;
}

void CAjsGrpListCtrl::InsertaItems(int fila, int n) {
  if (n <= 0) return;
  QList<QTreeWidgetItem*> items;
  items.reserve(n);
  for (int i = 0; i < n; ++i) items.push_back(new QTreeWidgetItem());
  // The items go just below fila: with fila 3 and n 2 they become rows 4 and 5. They carry no
  // data, so the records must already be in arbol_ at those positions.
  insertTopLevelItems(fila + 1, items);
}

void CAjsGrpListCtrl::QuitaItems(int fila, int n) {
  // Goes from the bottom up so that the positions still to be removed do not move: with fila 3 and
  // n 2, row 5 goes and then row 4. takeTopLevelItem hands the item over, so it is deleted here.
  for (int i = fila + n; i > fila; --i) delete takeTopLevelItem(i);
}

void CAjsGrpListCtrl::Redibuja() {
  viewport()->update();
}

void CAjsGrpListCtrl::AjustaColumnas() {
  if (!utilizable_) return;
  TrabajoLista trabajo;
  // The rows' room: inside the frame, less the vertical scroll bar when the
  // rows need it (the viewport itself follows the list's size only once
  // the list is laid out).
  int ancho = contentsRect().width();
  const int alto = contentsRect().height() - header()->sizeHint().height();
  if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && NumFilas() * AltoFilaLista(font()) > alto) {
    ancho -= verticalScrollBar()->sizeHint().width();
  }
  // Without width there is nothing to share out; the flag makes resizeEvent try again, and a
  // fitting that goes through clears it.
  ajuste_pendiente_ = ancho <= 0;
  if (ajuste_pendiente_) return;
  // What every row the list holds needs, shown or folded, so that unfolding
  // a group leaves the columns as they are.
  ArbolFilasAjustes todas;
  // A separate tree, so that unfolding everything to measure it does not touch the rows on screen.
  todas.Inicia(p_grp_ajs_lista_);
  const QFontMetrics fm = fontMetrics();
  const int h = AltoFilaLista(font());
  const auto* delegado = static_cast<const DelegadoAjustes*>(itemDelegate());
  std::vector<int> contenido(kNumColumnas, 0);
  for (int i = 0; i < todas.NumFilas(); ++i) {
    const ITEM_AJS* f = todas.Fila(i);
    // The new rows enter right after this one and the loop reads NumFilas again on each turn, so
    // they are measured too.
    if (EsItemDesplegable(f) && !f->desplegado) todas.Despliega(i, true);
    for (int c = 0; c < kNumColumnas; ++c) {
      contenido[static_cast<std::size_t>(c)] = std::max(contenido[static_cast<std::size_t>(c)], delegado->AnchoCelda(fm, f, c, h));
    }
  }
  // The room the rows leave when all are unfolded.
  if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && NumFilas() * AltoFilaLista(font()) <= alto &&
      todas.NumFilas() * AltoFilaLista(font()) > alto) {
    // Cannot add to the subtraction above, as that one needs the visible rows to overflow and this
    // one needs them to fit. With 300 pixels and rows of 18, 16 rows fit (288) and 17 do not
    // (306).
    ancho -= verticalScrollBar()->sizeHint().width();
  }
  AjustaColumnasLista(this, g_columnas_usuario, ancho, &contenido);
}

void CAjsGrpListCtrl::resizeEvent(QResizeEvent* evento) {
  QTreeWidget::resizeEvent(evento);
  if (ajuste_pendiente_) AjustaColumnas();
}

QRect CAjsGrpListCtrl::RectCelda(int fila, int columna) const {
  QRect r;
  RectSubItem(const_cast<CAjsGrpListCtrl*>(this), fila, columna, &r);
  return r;
}

void CAjsGrpListCtrl::drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
  QStyleOptionViewItem o = opcion;
  // Without this Qt would mark the selection across the whole row; here only column 0 shows it,
  // painted by the delegate.
  o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  QTreeWidget::drawRow(dc, o, indice);
}

// ---- expansion ------------------------------------------------------------------

void CAjsGrpListCtrl::DespliegaItem(int fila, bool todo) {
  ITEM_AJS* item = Item(fila);
  // A row already unfolded is left alone; unfolding it again would insert its children twice.
  if (item == nullptr || !EsItemDesplegable(item) || item->desplegado) return;
  TrabajoLista trabajo;
  const int n = arbol_.Despliega(fila, todo);
  InsertaItems(fila, n);
  viewport()->update(visualItemRect(topLevelItem(fila)));
  // Brings the last new row into view, or the row itself when n is 0. The mouse handlers scroll
  // back to the clicked row afterwards, so it stays visible even when the branch is taller than
  // the list.
  if (QTreeWidgetItem* ultimo = topLevelItem(fila + n)) scrollToItem(ultimo);
  setFocus();
}

void CAjsGrpListCtrl::ContraeGrupo(int fila) {
  if (Item(fila) == nullptr) return;
  TrabajoLista trabajo;
  const int n = arbol_.Contrae(fila);
  QuitaItems(fila, n);
  viewport()->update();
  if (QTreeWidgetItem* siguiente = topLevelItem(fila + 1)) scrollToItem(siguiente);
  setFocus();
}

void CAjsGrpListCtrl::RefrescaRamaItem(int fila) {
  ITEM_AJS* item = Item(fila);
  if (item == nullptr) return;
  GRUPO_AJUSTES* grupo = nullptr;
  const ITEM_AJS* superior = item;
  // Climbs from the row to the top of its branch, repainting each ancestor and keeping the nearest
  // group found on the way. Only the starting row's position is known; the others are looked up.
  for (ITEM_AJS* a = item; a != nullptr; a = a->p_item_padre) {
    const int i = a == item ? fila : arbol_.IndiceDe(a);
    if (QTreeWidgetItem* w = topLevelItem(i)) viewport()->update(visualItemRect(w));
    if (grupo == nullptr) grupo = GrupoItem(a);
    superior = a;
  }
  if (grupo == nullptr) {
    // No group in the whole branch: the setting at its top gives the group it belongs to.
    if (NODO_AJUSTE* a = DameAjusteItem(superior)) grupo = a->p_grp_aju;
  }
  platform::SendWindowMessage(VentanaVista(), WM_REPINTA_GRUPO_AJUSTES, reinterpret_cast<platform::WParam>(grupo), 0);
}

// ---- mouse --------------------------------------------------------------------

void CAjsGrpListCtrl::mousePressEvent(QMouseEvent* evento) {
  // Qt's handling goes first, so the selection is already up to date when a click on column 3
  // starts the editing.
  QTreeWidget::mousePressEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  const QPoint p = evento->position().toPoint();
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, p, &celda, &columna);
  ITEM_AJS* item = Item(fila);
  if (item == nullptr) return;
  if (columna == 0 && EsItemDesplegable(item)) {
    const int h = celda.height();
    const int x = p.x() - celda.left();
    const int d = ProfundidadItem(item);
    // Only the node's own square folds and unfolds: with h 18 and depth 1, x from 18 to 35. A
    // click on the guides, the icon or the text just selects.
    if (x < d * h || x >= (d + 1) * h) return;
    {
      // The inner block ends the hold before the final update() below, which would be ignored
      // while updates are off.
      Bloqueo bloqueo(this);
      if (item->desplegado) ContraeGrupo(fila);
      else DespliegaItem(fila, AlgunaTeclaEspecial());
      scrollToItem(topLevelItem(fila));
    }
    viewport()->update();
    return;
  }
  if (columna == 3) OnPulsaValorNuevo(fila);
}

void CAjsGrpListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  if (evento->button() == Qt::RightButton && TeclasEspeciales()) {
    LOGICAL_DEVICE* p_LD = Equipo();
    MensajeBox("difs=%d", p_LD != nullptr ? p_LD->tot_diffs : 0);
    return;
  }
  QTreeWidget::mouseDoubleClickEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  const QPoint p = evento->position().toPoint();
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, p, &celda, &columna);
  ITEM_AJS* item = Item(fila);
  if (item == nullptr || columna != 0 || item->tipo_item != T_SELEC_AJUSTES) return;
  if (GrupoItem(item) != nullptr) {
    // Everything from the node's square to the right counts here, icon and text included. On the
    // node itself the first press has already toggled the group, so a double click there leaves it
    // as it was; on the text it toggles once.
    if (p.x() - celda.left() < ProfundidadItem(item) * celda.height()) return;
    {
      Bloqueo bloqueo(this);
      if (item->desplegado) ContraeGrupo(fila);
      else DespliegaItem(fila, AlgunaTeclaEspecial());
      scrollToItem(topLevelItem(fila));
    }
    viewport()->update();
    return;
  }
  NODO_AJUSTE* a = NodoAjusteItem(item);
  // A range test: it depends on the enumerators from DEDS to DEDS8KVE staying together and in
  // order.
  if (a != nullptr && a->tipo_aj >= DEDS && a->tipo_aj <= DEDS8KVE) {
    platform::SendWindowMessage(VentanaVista(), WM_VE_A_ITEM_ARBOL, reinterpret_cast<platform::WParam>(a->p_LD),
                                reinterpret_cast<platform::LParam>(a));
  }
}

void CAjsGrpListCtrl::mouseMoveEvent(QMouseEvent* evento) {
  OnMouseMove(evento->position().toPoint(), evento->buttons() != Qt::NoButton);
  QTreeWidget::mouseMoveEvent(evento);
}

// Runs on pointer moves and again from viewportEvent just before a tooltip. It settles three
// things for the point: whether the tables tooltip is armed and for which setting and copy, the
// title tip over a cut text, and the cursor.
void CAjsGrpListCtrl::OnMouseMove(const QPoint& punto, bool con_boton) {
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, punto, &celda, &columna);
  ITEM_AJS* item = Item(fila);

  // The tables tooltip: armed again whenever the pointer comes onto a
  // value cell of a setting with tables, even the one it last showed.
  NODO_AJUSTE* a = NodoAjusteItem(item);
  if (a != nullptr && a->tiene_tablas && (columna == 2 || columna == 3)) {
    const int32_t copia = columna == 2 ? REMOTO : LOCAL;
    // Hides the old tooltip when the setting or the copy changes, so that crossing from column 2
    // to 3 of one row does not leave the other copy's tables showing.
    if (a != p_ajuste_tooltip_cur_ || copia != rem_loc_tooltip_cur_ || !tooltip_activo_) {
      QToolTip::hideText();
      p_ajuste_tooltip_cur_ = a;
      rem_loc_tooltip_cur_ = copia;
    }
    tooltip_activo_ = true;
  } else {
    if (tooltip_activo_) QToolTip::hideText();
    tooltip_activo_ = false;
  }

  if (item != nullptr && !con_boton && titulo_tip_ != nullptr) {
    if (columna == 0) {
      // The text's offset within the cell, as in Columna0: depth 1 and h 18 give 54. When the
      // column is too narrow to reach the text, no tip is shown.
      const int desp = (ProfundidadItem(item) + 2) * celda.height();
      if (desp < celda.width()) titulo_tip_->ShowTip(celda, Q(TextoElementoAjuste(item)), desp);
    } else if (columna == 2 || columna == 3) {
      std::string t;
      if (PuedeTenerValorItem(item) && TextoValorItemAjuste(t, item, columna == 2 ? REMOTO : LOCAL)) {
        titulo_tip_->ShowTip(celda, Q(t), 1);
      }
    } else if (columna == 4 || columna == 5) {
      // The units and the additional information, drawn 2 pixels in, whole
      // over a cell that cuts them.
      const std::string t = columna == 4 ? TextoColumnaUnidades(item, VistaNormal(), g_vista_colectiva)
                                         : TextoColumnaInformacion(item, g_vista_colectiva);
      if (!t.empty()) titulo_tip_->ShowTip(celda, Q(t), 2);
    }
  }

  const int cursor = CursorEnPunto(punto);
  // The pointer is set only when it changes, not at every move.
  if (cursor != cursor_) {
    cursor_ = cursor;
    if (cursor == 0) viewport()->unsetCursor();
    else viewport()->setCursor(CursorRecurso(cursor));
  }
}

int CAjsGrpListCtrl::CursorEnPunto(const QPoint& punto) const {
  int columna = -1;
  const int fila = ItemEnPunto(const_cast<CAjsGrpListCtrl*>(this), punto, nullptr, &columna);
  const ITEM_AJS* item = Item(fila);
  if (item == nullptr || columna != 3) return 0;
  if (PuedeTenerValorItem(item)) {
    // A setting needs both to be editable and to have a current PC value. Rows that cannot hold a
    // value get the multiple-edit cursor instead, provided settings can be gathered from them.
    return EsItemEditable(item) && TieneValorPCActual(NodoAjusteItem(item)) ? kCursorEditable : 0;
  }
  std::vector<NODO_AJUSTE*> ajustes;
  return RecogeSeleccionItem(item, &ajustes) && !ajustes.empty() ? kCursorMultiedicion : 0;
}

bool CAjsGrpListCtrl::viewportEvent(QEvent* evento) {
  if (evento->type() == QEvent::Paint) {
    TrabajoLista trabajo;
    return QTreeWidget::viewportEvent(evento);
  }
  if (evento->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(evento);
  auto* ayuda = static_cast<QHelpEvent*>(evento);
  // Brings the tooltip state up to date with the event's own point, which may not be that of the
  // last move handled.
  OnMouseMove(ayuda->pos(), QApplication::mouseButtons() != Qt::NoButton);
  const char* texto = tooltip_activo_ ? TextoTooltipTablas() : nullptr;
  if (texto == nullptr) {
    QToolTip::hideText();
    evento->ignore();
    return true;
  }
  QRect celda;
  ItemEnPunto(this, ayuda->pos(), &celda, nullptr);
  // Qt hides the tooltip once the pointer leaves the cell given; otherwise it stays 32767 ms,
  // nearly 33 seconds.
  QToolTip::showText(ayuda->globalPos(), QString::fromUtf8(texto), viewport(), celda, 32767);
  return true;
}

const char* CAjsGrpListCtrl::TextoTooltipTablas() {
  if (p_ajuste_tooltip_cur_ == nullptr) return nullptr;
  // The member keeps the text alive after returning; the pointer handed out is good only until the
  // next call.
  texto_tooltip_ = TextoTablasAjuste(p_ajuste_tooltip_cur_, rem_loc_tooltip_cur_);
  return texto_tooltip_.c_str();
}

// ---- header ---------------------------------------------------------------------

void CAjsGrpListCtrl::OnColumnClick(int columna) {
  // With the keys held or the special caption, a click on any column switches between normal and
  // internal view, and columns 2 and 3 do not reach their own switch below.
  if (TituloPrincipalConClave() || TeclasEspeciales()) {
    FijaValoresFormateados(VistaNormal() ? 0 : 1);
    // Column 1 shows the remote types in the internal view: it may be widened.
    header()->setSectionResizeMode(1, VistaNormal() ? QHeaderView::Fixed : QHeaderView::Interactive);
    Redibuja();
    return;
  }
  if (columna == 2 || columna == 3) {
    g_vista_colectiva = !g_vista_colectiva;
    Redibuja();
  }
}

// ---- selection and menu -----------------------------------------------------------

std::vector<ITEM_LISTA_ID*>* CAjsGrpListCtrl::DameVectorSeleccion() const {
  auto* vector = new std::vector<ITEM_LISTA_ID*>();
  for (int i = 0; i < topLevelItemCount() && i < NumFilas(); ++i) {
    const ITEM_AJS* f = Item(i);
    // Rows without an element are left out, so a position in the vector is not a row number.
    if (f->tipo_item != T_SELEC_AJUSTES || f->p_elems_agr_aju == nullptr) continue;
    auto* e = new ITEM_LISTA_ID();
    // Unselected rows go in too, with the flag false: the receiver gets all the listed rows that
    // carry an element, not just the chosen ones.
    e->seleccionado = topLevelItem(i)->isSelected();
    e->tipo = f->p_elems_agr_aju->tipo;
    e->p_nodo = f->p_elems_agr_aju->p;
    vector->push_back(e);
  }
  return vector;
}

bool CAjsGrpListCtrl::RecogeSeleccionLista(std::vector<NODO_AJUSTE*>* lista) const {
  for (int i = 0; i < topLevelItemCount() && i < NumFilas(); ++i) {
    const ITEM_AJS* f = Item(i);
    if (!topLevelItem(i)->isSelected() || f->tipo_item != T_SELEC_AJUSTES) continue;
    // Stops at the first row that fails, with what was gathered so far still in the list; callers
    // must look at the result before using it.
    if (!RecogeSeleccionItem(f, lista)) return false;
  }
  return true;
}

CSideBarMenu* CAjsGrpListCtrl::ConstruyeMenu() {
  // Rebuilt at each opening, because whether paste and edit are enabled depends on the selection
  // and on what can be pasted at that moment.
  menu_->clear();
  menu_->AnadeComando(comandos_, 590);
  if (QAction* pegar = menu_->AnadeComando(comandos_, 591)) {
    // Nothing to paste over in an empty list.
    pegar->setEnabled(topLevelItemCount() > 0 && PuedenPegarseAjustes(Equipo(), DameVectorSeleccion()));
  }
  menu_->AnadeSeparador();
  for (const int id : {600, 601, 602}) menu_->AnadeComando(comandos_, id);
  menu_->AnadeSeparador();
  if (QAction* editar = menu_->AnadeComando(comandos_, 603)) {
    std::vector<NODO_AJUSTE*> ajustes;
    editar->setEnabled(RecogeSeleccionLista(&ajustes) && !ajustes.empty());
  }
  menu_->AnadeSeparador();
  for (const int id : {320, 321, 260, 261, 500}) menu_->AnadeComando(comandos_, id);
  return menu_;
}

void CAjsGrpListCtrl::OnComandoMenu(int id) {
  LOGICAL_DEVICE* p_LD = Equipo();
  switch (id) {
    case 590: CopiaAjustesSeleccionados(p_LD, DameVectorSeleccion()); return;
    case 591:
      // The paste tells the main window itself.
      PegaAjustesCompatibles(p_LD, DameVectorSeleccion());
      Redibuja();
      return;
    case 600: OnCmdSeleccionarTodo(); return;
    case 601: OnCmdExpandirSeleccion(); return;
    case 602: OnCmdContraerSeleccion(); return;
    case 603: OnCmdEditarSeleccion(); return;
    case 320: platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 320, 0); return;
    case 321:
      // The main window is told to repaint only if the defaults were really set; the import below
      // tells it in every case.
      if (PonValoresPorDefectoSeleccion(p_LD, DameVectorSeleccion(), true)) {
        platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
      }
      return;
    case 260: ExportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 0, 1); return;
    case 500: ExportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 1, 1); return;
    case 261:
      ImportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 1);
      Redibuja();
      platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
      return;
    default: return;
  }
}

void CAjsGrpListCtrl::OnCmdSeleccionarTodo() {
  selectAll();
}

void CAjsGrpListCtrl::OnCmdExpandirSeleccion() {
  Bloqueo bloqueo(this);
  for (int i = 0; i < NumFilas(); ++i) {
    ITEM_AJS* f = Item(i);
    if (!topLevelItem(i)->isSelected() || GrupoItem(f) == nullptr || f->desplegado) continue;
    const int n = arbol_.Despliega(i, true);
    InsertaItems(i, n);
    // Jumps over the rows just inserted, already unfolded with their parent: if row 2 brings in 5,
    // the loop goes on at row 8.
    i += n;
  }
  viewport()->update();
}

void CAjsGrpListCtrl::OnCmdContraerSeleccion() {
  Bloqueo bloqueo(this);
  for (int i = 0; i < NumFilas(); ++i) {
    ITEM_AJS* f = Item(i);
    if (!topLevelItem(i)->isSelected() || GrupoItem(f) == nullptr || !f->desplegado) continue;
    // The branch goes with its group, selected subgroups included, so the next turn lands on the
    // first row after it. NumFilas is read again each time because the list shrinks.
    QuitaItems(i, arbol_.Contrae(i));
  }
  viewport()->update();
}

// OnPulsaValorNuevo and OnCmdEditarSeleccion: with the in-place editing,
// views/settings/edicion_ajustes.cpp.

void CAjsGrpListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  // exec returns null when the menu is closed without choosing; otherwise the action's data is the
  // command number that OnComandoMenu expects.
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

platform::LResult CAjsGrpListCtrl::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  if (id == WM_LEE_AJUSTES_PANEL) OnLeeAjustesEquipo();
  return 0;
}

void CAjsGrpListCtrl::OnLeeAjustesEquipo() {
  if (LeeAjustesIniciales(Equipo(), VentanaVista())) {
    // Fitted again because the values just read may be wider than what the columns were sized for.
    // If the reading fails, neither widths nor rows are touched.
    AjustaColumnas();
    Redibuja();
  }
}
