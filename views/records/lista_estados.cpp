// The status group list: rows as an expandable tree painted by the list
// itself, the value cells of every state type, the one request now and
// cyclic polling, and the diagnostic views.

#include "views/records/lista_estados.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cstring>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "comms/sesiones.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_dibujo.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/textos_estado.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "model/valores_estado.h"
#include "platform/ui_host.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/comun_paneles.h"
#include "views/records/paneles_registros.h"

namespace {

constexpr int kIdLista = 944;
// Limit on the bytes of a state written out in the internal view.
constexpr int kMaxBytesInternos = 64;

// The fixed colours of the painting: the system's classic ones, so that a
// picture of the list does not depend on the desktop's theme.
const QColor kColorVentana(255, 255, 255);
// Background of a value cell whose state is missing, not yet received or without a value.
const QColor kColorSombraBoton(160, 160, 160);
// Background of a value cell whose state is discarded.
const QColor kColorBarraDesplazamiento(212, 208, 200);
// Background of a group's summary, which tells it from a received value.
const QColor kColorFondoInfo(255, 255, 225);
// Behind the text of a selected row, written in kColorAmarillo.
const QColor kColorTituloActivo(0, 0, 128);
const QColor kColorRejilla(224, 224, 224);
const QColor kColorGris(192, 192, 192);
const QColor kColorAmarillo(255, 255, 0);
// Fills the cell of a text bit at 1, or shown as a group's summary; kColorVerde is for 0.
const QColor kColorRojo(255, 0, 0);
const QColor kColorVerde(0, 255, 0);

// Shared by every list of the run: the constructor reads these widths and the destructor writes
// them back. The units column starts at 0, that is, hidden.
int g_anchos[CEstGrpListCtrl::kNumColumnas] = {190, 115, 0, 260};
// The columns the user has sized during the run: the program leaves them.
uint32_t g_columnas_usuario = 0;
// Whether group rows show a summary in the value column; a click on that column's header switches
// it.
bool g_resumen_bmp_grupos = true;
// Normal or internal view, common to all the lists and read again at each painting.
bool g_vista_normal_est = true;

// The bitmap set, loaded once for the run with magenta made transparent.
std::array<QPixmap, kNumBitmapsEstado>& Bitmaps() {
  // Local to the function so that the pixmaps are built at the first call and not at program load,
  // when Qt's application object does not exist yet.
  static std::array<QPixmap, kNumBitmapsEstado> bitmaps;
  return bitmaps;
}

// Loads what is not loaded yet; the position of the first one missing, or -1.
int CargaBitmaps() {
  return CargaBitmapsMagenta(kBitmapsEstado, kNumBitmapsEstado, Bitmaps().data());
}

// The index is not range-checked here, so id has to be one that IndiceBitmapEstado can place, and
// CargaBitmaps must have run before.
const QPixmap& BitmapEstado(int id) {
  return Bitmaps()[static_cast<std::size_t>(IndiceBitmapEstado(id))];
}

// Red is in the high byte: 0xFF8000 gives (255, 128, 0).
QColor ColorRgb(uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The view's synoptic grid, when it shows one, painted again after the
// states were read.
void RedibujaSinopticoDeVista(platform::WindowHandle vista) {
  ASERCION_TEXTO(vista != platform::kNoWindow, "p_parent != NULL");
  if (vista == platform::kNoWindow) return;
  // The view answers with the address of its synoptic list as the message result, or 0 when it
  // shows none.
  const platform::LResult sinoptico = platform::SendWindowMessage(vista, WM_TICK_LISTA_ESTADOS, 0, 0);
  if (sinoptico != 0) reinterpret_cast<CEstSinopListCtrl*>(sinoptico)->Redibuja();
}

QString Q(const std::string& t) {
  return QString::fromStdString(t);
}

QString T(const char* texto) {
  return QString::fromUtf8(Traduce(texto));
}

// The hidden views open with a main window whose caption names them.
bool TituloPrincipalConClave() {
  // Looks at the first 127 characters of the caption, and case matters. A main window that is not
  // a Qt widget gives false.
  auto* marco = dynamic_cast<QWidget*>(platform::WindowFromHandle(platform::MainWindow()));
  return marco != nullptr && marco->windowTitle().left(127).contains(QStringLiteral("tremola"));
}

// Text shortened with "..." to the cell less 2 pixels, from 2 pixels in.
void TextoEnCelda(QPainter* dc, const QRect& celda, const std::string& texto) {
  if (texto.empty()) return;
  // A cell 50 pixels wide leaves 48 for the text; one of 2 or less paints nothing.
  const int ancho = celda.width() - 2;
  if (ancho <= 0) return;
  const QString corto = CompactaTexto(dc->fontMetrics(), Q(texto), ancho, 0, PUNTOS_DER);
  dc->drawText(QRect(celda.left() + 2, celda.top() + 2, ancho, celda.height() - 2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, corto);
}

// The bytes of a received state in the internal view.
std::string TextoInternoEstado(NODO_ESTADO* p_est) {
  const int n = std::min(Dame_tam_dato_COM_Estado(p_est, PORCION_COMPLETA), kMaxBytesInternos);
  const uint8_t* d = DameDatosEstado(p_est, PORCION_COMPLETA);
  std::string t = d != nullptr && n > 0 ? BytesAHex(d, n, false, ' ') : std::string();
  if (p_est->tipo_est == EFLOAT_ANG_RE_IM) {
    const uint8_t* v = p_est->inf_adic.p_adic_EFloatAngReIm->valor;
    // Two signed 16-bit numbers, low byte first: the bytes FE FF are 0xFFFE and print as -2.
    t += Formato("(%d,%d)", static_cast<int16_t>(v[0] | (v[1] << 8)), static_cast<int16_t>(v[2] | (v[3] << 8)));
  }
  return t;
}

// The channel of the device's session, when it has one.
const DatosCom* CanalEquipo(const LOGICAL_DEVICE* p_LD) {
  // Any link from device to channel may be missing. The pointer given back lies inside the session
  // and is good only while that lives.
  if (p_LD == nullptr || p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return nullptr;
  return &p_LD->p_ses->p_ses_int->datos_com;
}

}  // namespace

// Paints every cell of the list from the model each time.
class DelegadoEstados : public QStyledItemDelegate {
 public:
  // The list is also the Qt parent, so it deletes the delegate.
  explicit DelegadoEstados(CEstGrpListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}

  // The model record is found by row number alone, which works because the widget keeps exactly
  // one row per record of arbol_. All changes to the painter lie between save and restore, so one
  // cell's font and pen do not reach the next.
  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const ITEM_EST* item = lista_->Item(indice.row());
    const QRect r = opcion.rect;
    dc->save();
    dc->setFont(opcion.font);
    dc->fillRect(r, kColorVentana);
    if (item != nullptr) {
      if (item->tipo_item != T_SELEC_ESTADO) ASERCION_TEXTO(false, "FALSE");
      const bool normal = CEstGrpListCtrl::VistaNormal();
      switch (indice.column()) {
        case 0: Columna0(dc, r, item, indice.row()); break;
        case 1:
          // A state paints its own value. A group has none, so with summaries on it paints the
          // model state of its group, marked as a summary.
          if (NODO_ESTADO* e = EstadoItem(item)) {
            lista_->DibujaValorEstado(dc, r, e, false, nullptr);
          } else if (g_resumen_bmp_grupos) {
            if (NODO_ESTADO* modelo = ModeloResumenGrupo(GrupoItem(item))) {
              lista_->DibujaValorEstado(dc, r, modelo, true, nullptr);
            }
          }
          break;
        case 2: {
          std::string t;
          if (!normal) {
            t = LineaInternaEstado(item);
          } else if (NODO_ESTADO* e = EstadoItem(item)) {
            DameTextoUnidadesEstado(t, e);
          }
          // The units column has width 0 while hidden, and this check then skips the drawing.
          if (!t.empty() && r.width() > 3) {
            dc->setPen(Qt::black);
            dc->drawText(QRect(r.left() + 3, r.top(), r.width() - 3, r.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(t));
          }
          break;
        }
        case 3:
          lista_->DibujaInfoAdicional(dc, r, EstadoItem(item), normal ? std::string() : LineaInternaEstado(item));
          break;
        default: break;
      }
    }
    // Drawn last, because the backgrounds filled above would cover it.
    DibujaRejillaCelda(dc, r, kColorRejilla);
    dc->restore();
  }

  // The width is what the cell paints, whole: the list widens its columns
  // to it.
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    // The height is settled first, since the tree column is laid out in squares of that side and
    // its width depends on it.
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    s.setHeight(AltoFilaLista(lista_->font()));
    s.setWidth(lista_->AnchoCelda(lista_->Item(indice.row()), indice.column(), s.height()));
    return s;
  }

 private:
  // Lays the row out in squares as high as the row: one per level, then the node, the icon and the
  // text. With a height of 20 and depth 1, the node is centred at x 30, the icon starts at 40 and
  // the text at 60. AnchoCelda, the tip and the mouse handlers use the same measures and must
  // change with it.
  void Columna0(QPainter* dc, const QRect& r, const ITEM_EST* item, int fila) const {
    const int h = r.height();
    const int d = ProfundidadItem(item);
    DibujaGuiasArbol(dc, r, item, [](const ITEM_EST* a) { return ProfundidadItem(a); }, lista_->pluma_gris_);
    dc->save();
    dc->translate(r.left() + d * h + h / 2, r.top() + h / 2);
    DibujaNodoArbol(dc, h, item->es_ultimo, EsItemDesplegable(item), item->desplegado, &lista_->pluma_gris_,
                    &lista_->pluma_negra_);
    dc->restore();

    const QRect icono(r.left() + (d + 1) * h, r.top(), h, h);
    const GRUPO_ESTADO* g = GrupoItem(item);
    const NODO_ESTADO* e = EstadoItem(item);
    // A group's icon goes before a state's; 0 means no icon, and a line is drawn across the square
    // instead.
    const int id = g != nullptr ? g->atributo : e != nullptr ? e->atributo : 0;
    if (id != 0) {
      const QPixmap& b = BitmapEstado(id);
      dc->drawPixmap(icono.left() + (h - b.width()) / 2, icono.top() + (h - b.height()) / 2, b);
      if (g != nullptr && g->grupo_usuario) {
        const QPixmap& m = BitmapEstado(kBitmapGrupoUsuarioEstado);
        // QRect::bottom() is the last pixel inside the rectangle, hence the + 1 to set the mark
        // flush with the lower edge.
        dc->drawPixmap(icono.left(), icono.bottom() + 1 - m.height(), m);
      }
    } else {
      dc->setPen(lista_->pluma_gris_);
      dc->drawLine(icono.left() - 1, icono.top() + h / 2, icono.right(), icono.top() + h / 2);
    }

    const int x_texto = r.left() + (d + 2) * h;
    const QRect texto(x_texto, r.top(), std::max(0, r.right() + 1 - x_texto), h);
    if (texto.width() <= 0) return;
    // Asked of the selection model because drawRow removes the selected flag from the options that
    // reach the delegate.
    const bool seleccionado = lista_->selectionModel()->isSelected(lista_->model()->index(fila, 0));
    bool gris = false;
    const std::string t = TextoElementoEstado(item, CEstGrpListCtrl::VistaNormal(), &gris);
    if (seleccionado) {
      dc->fillRect(texto, kColorTituloActivo);
      dc->setPen(lista_->pluma_gris_);
      dc->drawLine(x_texto - 1, r.top(), x_texto - 1, r.bottom());
    }
    // Grey wins over the selection's yellow, so a greyed row stays grey when selected.
    dc->setPen(gris ? kColorGris : seleccionado ? kColorAmarillo : QColor(Qt::black));
    const QString corto = CompactaTexto(dc->fontMetrics(), Q(t), texto.width(), 0, PUNTOS_DER);
    // Half the row less half an "A" from the top.
    const int y = r.top() + h / 2 - dc->fontMetrics().height() / 2;
    dc->drawText(QRect(x_texto, y, texto.width(), h - (y - r.top())), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                 corto);
  }

  CEstGrpListCtrl* lista_;
};

// Holds back painting for a scope. It restores the earlier setting instead of just enabling, so
// with one lock inside another, painting returns only when the outer one ends.
class CEstGrpListCtrl::Bloqueo {
 public:
  explicit Bloqueo(QWidget* w) : w_(w), antes_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~Bloqueo() { w_->setUpdatesEnabled(antes_); }

 private:
  QWidget* w_;
  bool antes_;
};

int* CEstGrpListCtrl::Anchos() {
  return g_anchos;
}

uint32_t& CEstGrpListCtrl::ColumnasUsuario() {
  return g_columnas_usuario;
}
bool CEstGrpListCtrl::ResumenBmpGrupos() {
  return g_resumen_bmp_grupos;
}
// Only changes the shared flag; lists already open are not repainted from here, as they are by
// OnColumnClick.
void CEstGrpListCtrl::FijaResumenBmpGrupos(bool resumen) {
  g_resumen_bmp_grupos = resumen;
}
bool CEstGrpListCtrl::VistaNormal() {
  return g_vista_normal_est;
}
// Sets the flag and nothing else: the column mode and widths of open lists are adjusted only in
// OnColumnClick.
void CEstGrpListCtrl::FijaVistaNormal(bool normal) {
  g_vista_normal_est = normal;
}

CEstGrpListCtrl::CEstGrpListCtrl(QWidget* vista, GRUPO_ESTADO* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_est_lista_(p_grp) {
  pluma_gris_ = QPen(kColorGris, 1);
  pluma_negra_ = QPen(Qt::black, 1);
  setGeometry(0, 0, 0, 0);
  // Without its bitmaps the list stays an empty widget: no columns, no rows, and utilizable_ is
  // not set. The destructor and OnPeticionUnica look at that flag.
  if (const int falta = CargaBitmaps(); falta >= 0) {
    MensajeFicheroLinea(__FILE__, __LINE__, "No carga bitmap:%d", falta);
    return;
  }
  utilizable_ = true;
  PonIdControl(this, kIdLista);
  // Qt's branch marks and indentation are off because the delegate draws guides and nodes itself,
  // measuring from the cell's left edge.
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setColumnCount(kNumColumnas);
  setHeaderLabels({T("Texto"), T("Valor"), T("Unds."), T("Información adicional")});
  header()->setStretchLastSection(false);
  header()->setSectionsClickable(true);
  // Qt's default minimum would keep a strip of the units column in sight; 0 lets it disappear.
  header()->setMinimumSectionSize(0);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int i = 0; i < kNumColumnas; ++i) setColumnWidth(i, g_anchos[i]);
  // Fixed in the normal view, so that the user cannot drag the hidden units column open.
  header()->setSectionResizeMode(2, VistaNormal() ? QHeaderView::Fixed : QHeaderView::Interactive);
  // No automatic width on a divider's double click, in either view.
  disconnect(header(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // The same mask is passed to AjustaColumnasLista by AjustaColumnas, so columns the user has
  // sized keep their width in later lists too.
  VigilaColumnasUsuario(this, &g_columnas_usuario);
  setItemDelegate(new DelegadoEstados(this));
  setMouseTracking(true);
  fuente_negrita_ = font();
  fuente_negrita_.setWeight(QFont::Bold);
  // Offers a tip in the text column alone, starting one pixel before the painted text: with a row
  // height of 20 and depth 1, at 59. No tip appears when the cell ends before that point.
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    const ITEM_EST* item = Item(fila);
    if (columna != 0 || item == nullptr) return false;
    *desp = (ProfundidadItem(item) + 2) * celda.height() - 1;
    if (*desp >= celda.width()) return false;
    *texto = Q(TextoElementoEstado(item, VistaNormal(), nullptr));
    return true;
  });

  // The records come first, because InsertaItems reads its texts from them; -1 as the preceding
  // row places them from row 0 on.
  arbol_.Inicia(p_grp_est_lista_);
  InsertaItems(-1, arbol_.NumFilas());
  comandos_ = TablaComandosMenu(VentanaVista(), {600, 601, 602}, {});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(T("Estado"));
  setFocus();
  if (topLevelItemCount() > 0) {
    setCurrentItem(topLevelItem(0));
    topLevelItem(0)->setSelected(true);
  }
  show();
}

CEstGrpListCtrl::~CEstGrpListCtrl() {
  // An unusable list never set up its columns, so its widths must not replace the shared ones.
  if (utilizable_) {
    ASERCION_TEXTO(header()->count() == kNumColumnas, "num_cols == tam_array (anchos)");
    for (int i = 0; i < kNumColumnas && i < header()->count(); ++i) g_anchos[i] = columnWidth(i);
  }
  ParaPeticionCiclica();
  // The widget's rows go before their records.
  clear();
  TrazaPrintf("CEstGrpListCtrl::~CEstGrpListCtrl()");
}

LOGICAL_DEVICE* CEstGrpListCtrl::Equipo() const {
  return p_grp_est_lista_ != nullptr ? p_grp_est_lista_->p_LD : nullptr;
}

// Adds widget rows for the n records that follow row fila; arbol_ must already hold them. With
// fila 4 and n 3, the new rows are 5, 6 and 7.
void CEstGrpListCtrl::InsertaItems(int fila, int n) {
  if (n <= 0) return;
  QList<QTreeWidgetItem*> items;
  items.reserve(n);
  // The row's text for whoever reads the widget; the list paints its own.
  for (int i = 0; i < n; ++i) {
    auto* w = new QTreeWidgetItem();
    w->setText(0, Q(TextoElementoEstado(Item(fila + 1 + i), true, nullptr)));
    items.push_back(w);
  }
  insertTopLevelItems(fila + 1, items);
  AjustaColumnas();
  Redibuja();
}

// Removes the n rows below fila from the last upwards, so the positions still to be removed do not
// shift: with fila 4 and n 3, it takes 7, 6 and 5. takeTopLevelItem hands over ownership, hence
// the delete.
void CEstGrpListCtrl::QuitaItems(int fila, int n) {
  for (int i = fila + n; i > fila; --i) delete takeTopLevelItem(i);
}

void CEstGrpListCtrl::Redibuja() {
  RedibujaLista(this);
}

void CEstGrpListCtrl::AjustaColumnas() {
  AjustaColumnasLista(this, g_columnas_usuario);
}

QRect CEstGrpListCtrl::RectCelda(int fila, int columna) const {
  QRect r;
  RectSubItem(const_cast<CEstGrpListCtrl*>(this), fila, columna, &r);
  return r;
}

void CEstGrpListCtrl::drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
  TrabajoLista trabajo;
  QStyleOptionViewItem o = opcion;
  // Without these flags Qt adds no highlight or focus frame of its own; the delegate shows the
  // selection, on the text alone.
  o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
  QTreeWidget::drawRow(dc, o, indice);
}

// The vector and its elements are made with new and not kept here, so freeing them falls to the
// caller. Rows that are neither state nor group are reported and left out.
std::vector<ITEM_LISTA_ID*>* CEstGrpListCtrl::DameVectorSeleccion() const {
  auto* vector = new std::vector<ITEM_LISTA_ID*>();
  for (int i = 0; i < topLevelItemCount() && i < NumFilas(); ++i) {
    const ITEM_EST* f = Item(i);
    const int32_t tipo = f->p_elems_agr_est != nullptr ? f->p_elems_agr_est->tipo : D_NO_SE_ENCUENTRA;
    if (tipo != D_ESTADO && tipo != D_GRUPO_ESTADO) {
      ASERCION_TEXTO(false, "FALSE");
      continue;
    }
    auto* e = new ITEM_LISTA_ID();
    e->seleccionado = topLevelItem(i)->isSelected();
    e->tipo = tipo;
    e->p_nodo = f->p_elems_agr_est->p;
    vector->push_back(e);
  }
  return vector;
}

// ---- value cells ----------------------------------------------------------------

void CEstGrpListCtrl::DibujaValorEstado(QPainter* dc, const QRect& celda, NODO_ESTADO* p_est, bool resumen,
                                        const std::vector<COLORES_OPCION_ESTADO>* colores) const {
  // The order of these checks matters: inf_adic is read through only after the state is known to
  // exist, not to be discarded, and to have a value.
  if (p_est == nullptr) {
    dc->fillRect(celda, kColorSombraBoton);
    return;
  }
  if (p_est->descartado) {
    dc->fillRect(celda, kColorBarraDesplazamiento);
    return;
  }
  if (!p_est->recibido || p_est->inf_adic.p == nullptr) {
    dc->fillRect(celda, kColorSombraBoton);
    return;
  }
  dc->fillRect(celda, resumen ? kColorFondoInfo : kColorVentana);
  dc->save();
  // The internal view dumps the bytes of any type alike, on plain white even for a summary, and
  // leaves before the switch by type.
  if (!VistaNormal()) {
    dc->fillRect(celda, kColorVentana);
    dc->setPen(Qt::black);
    TextoEnCelda(dc, celda, TextoInternoEstado(p_est));
    dc->restore();
    return;
  }
  switch (p_est->tipo_est) {
    case EBIT_BMP: {
      const ADIC_EBITBMP* b = p_est->inf_adic.p_adic_EBitBmp;
      // A summary always takes the bitmap for 1, whatever value the model state holds.
      const QPixmap& p = BitmapEstado(b->valor != 0 || resumen ? b->id_bmp_1 : b->id_bmp_0);
      const int h = celda.height();
      dc->drawPixmap(celda.left() + (h - p.width()) / 2, celda.top() + (h - p.height()) / 2, p);
      break;
    }
    case EBIT_TEXTO: {
      const bool uno = p_est->inf_adic.p_adic_EBitTexto->valor != 0 || resumen;
      dc->fillRect(celda, uno ? kColorRojo : kColorVerde);
      dc->setFont(fuente_negrita_);
      dc->setPen(Qt::black);
      std::string t;
      TextoValorBitTextoEstado(t, p_est);
      dc->drawText(celda, Qt::AlignCenter | Qt::TextSingleLine, Q(t));
      break;
    }
    case EENTERO_ENUM_TEXTO: {
      std::string t;
      TextoCeldaValorEstado(t, p_est);
      QColor fondo = kColorVentana;
      QColor texto = Qt::black;
      // Option colours apply only when the caller passes a table of them; the list's own delegate
      // passes null. The call is made for the option's index, and the text it gives is dropped
      // because t already has it.
      if (colores != nullptr) {
        std::string sin_unidad;
        int32_t indice = -1;
        TextoValorEnumTextoEstado(sin_unidad, p_est, &indice);
        // A value without an option keeps black on white.
        if (indice >= 0 && static_cast<std::size_t>(indice) < colores->size()) {
          fondo = ColorRgb((*colores)[static_cast<std::size_t>(indice)].fondo);
          texto = ColorRgb((*colores)[static_cast<std::size_t>(indice)].texto);
        }
      }
      dc->fillRect(celda, fondo);
      dc->setPen(texto);
      TextoEnCelda(dc, celda, t);
      break;
    }
    default: {
      std::string t;
      // False means there is nothing to write, and the cell keeps just its background.
      if (!TextoCeldaValorEstado(t, p_est)) break;  // an unknown type is reported there
      dc->setPen(Qt::black);
      TextoEnCelda(dc, celda, t);
      break;
    }
  }
  dc->restore();
}

// In the normal view only the two factor types have something to add here. Each early return
// restores the painter first, to balance the save.
void CEstGrpListCtrl::DibujaInfoAdicional(QPainter* dc, const QRect& celda, NODO_ESTADO* p_est,
                                          const std::string& linea_interna) const {
  dc->save();
  dc->setPen(Qt::black);
  if (!VistaNormal()) {
    TextoEnCelda(dc, celda, linea_interna);
    dc->restore();
    return;
  }
  if (p_est == nullptr) {
    dc->restore();
    return;
  }
  // Checked before the type, because this unit's explanation takes the place of whatever the type
  // would add.
  if (IgualCampo(p_est->acro_Unids_data_est, "UNID_VECESTOMA_AMPERIOS")) {
    dc->fillRect(celda, kColorVentana);
    TextoEnCelda(dc, celda, Traduce("Amperios o número de veces la toma"));
    dc->restore();
    return;
  }
  std::string t;
  switch (p_est->tipo_est) {
    case EFLOAT_FAC_RTS: TextoValorFactorEstado(t, p_est); break;
    case EFLOAT_FAC_ENUM:
      dc->fillRect(celda, kColorVentana);
      TextoValorFactorEnumEstado(t, p_est);
      break;
    // Known types with nothing to add are listed one by one, so that only an unknown type reaches
    // the assertion.
    case EBIT_BMP:
    case EFLOAT:
    case EBIT_TEXTO:
    case EFECHA_HORA:
    case EFECHA_HORA_MAXIM:
    case EFLOAT_ANG360:
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG: break;
    default: ASERCION_TEXTO(false, "FALSE"); break;
  }
  TextoEnCelda(dc, celda, t);
  dc->restore();
}

// Measures what the painting functions draw, so a change to a text, font or margin there has to be
// repeated here. Anything that paints no text counts as 0.
int CEstGrpListCtrl::AnchoCelda(const ITEM_EST* item, int columna, int alto) const {
  if (item == nullptr) return 0;
  const bool normal = VistaNormal();
  const QFontMetrics fm = fontMetrics();
  const auto texto = [&fm](const std::string& t, int margen) {
    // The margin of 4 covers the 2 pixels TextoEnCelda leaves on the left and 2 more on the right.
    return t.empty() ? 0 : fm.horizontalAdvance(Q(t)) + margen;
  };
  NODO_ESTADO* e = EstadoItem(item);
  switch (columna) {
    case 0: return (ProfundidadItem(item) + 2) * alto + texto(TextoElementoEstado(item, normal, nullptr), 4);
    case 1: {
      // A group's summary paints the model state of its group.
      if (e == nullptr && g_resumen_bmp_grupos) e = ModeloResumenGrupo(GrupoItem(item));
      // The same cases DibujaValorEstado paints as a plain background, so they ask for no width.
      if (e == nullptr || e->descartado || !e->recibido || e->inf_adic.p == nullptr) return 0;
      if (!normal) return texto(TextoInternoEstado(e), 4);
      std::string t;
      switch (e->tipo_est) {
        // A bitmap is centred in a square as wide as the row is high.
        case EBIT_BMP: return alto;
        case EBIT_TEXTO:
          TextoValorBitTextoEstado(t, e);
          // Measured in bold, the font this type is painted with; the plain font would come out
          // too narrow.
          return t.empty() ? 0 : QFontMetrics(fuente_negrita_).horizontalAdvance(Q(t)) + 8;
        default:
          if (!TextoCeldaValorEstado(t, e)) return 0;
          return texto(t, 4);
      }
    }
    case 3: {
      if (!normal) return texto(LineaInternaEstado(item), 4);
      if (e == nullptr) return 0;
      if (IgualCampo(e->acro_Unids_data_est, "UNID_VECESTOMA_AMPERIOS")) {
        return texto(Traduce("Amperios o número de veces la toma"), 4);
      }
      std::string t;
      if (e->tipo_est == EFLOAT_FAC_RTS) TextoValorFactorEstado(t, e);
      if (e->tipo_est == EFLOAT_FAC_ENUM) TextoValorFactorEnumEstado(t, e);
      return texto(t, 4);
    }
    default: return 0;  // the units, shown only in the internal view, keep their width
  }
}

// ---- expansion ------------------------------------------------------------------

void CEstGrpListCtrl::ExpandeGrupo(int fila, bool todo) {
  ITEM_EST* item = Item(fila);
  if (item == nullptr || !EsItemDesplegable(item) || item->desplegado) return;
  // The records are expanded first and the count returned is then added to the widget, which keeps
  // row i of both the same.
  const int n = arbol_.Despliega(fila, todo);
  InsertaItems(fila, n);
  viewport()->update(visualItemRect(topLevelItem(fila)));
  // Brings the last new row into view; AlternaGrupo afterwards scrolls back to the group itself.
  if (QTreeWidgetItem* ultimo = topLevelItem(fila + n)) scrollToItem(ultimo);
  setFocus();
}

void CEstGrpListCtrl::ContraeGrupo(int fila) {
  if (Item(fila) == nullptr) return;
  // The count of records taken out is exactly the number of widget rows to remove.
  const int n = arbol_.Contrae(fila);
  QuitaItems(fila, n);
  viewport()->update();
  if (QTreeWidgetItem* siguiente = topLevelItem(fila + 1)) scrollToItem(siguiente);
  setFocus();
}

void CEstGrpListCtrl::AlternaGrupo(int fila) {
  ITEM_EST* item = Item(fila);
  if (item == nullptr || !EsItemDesplegable(item)) return;
  {
    // Lives in its own block so that painting is on again before the update below; Qt ignores an
    // update asked for while updates are disabled.
    Bloqueo bloqueo(this);
    if (item->desplegado) ContraeGrupo(fila);
    else ExpandeGrupo(fila, AlgunaTeclaEspecial());
    // Comes after the scroll to the last child, so the group's own row ends up visible even when
    // its children do not all fit.
    scrollToItem(topLevelItem(fila));
  }
  viewport()->update();
}

// ---- mouse and keyboard -------------------------------------------------------------

void CEstGrpListCtrl::mousePressEvent(QMouseEvent* evento) {
  // The right button only opens the menu: the selection stays.
  if (evento->button() == Qt::RightButton) return;
  // Qt settles the selection first; only then is the node looked at, since opening or closing a
  // group changes the rows.
  QTreeWidget::mousePressEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  const QPoint p = evento->position().toPoint();
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, p, &celda, &columna);
  ITEM_EST* item = Item(fila);
  if (item == nullptr || columna != 0 || !EsItemDesplegable(item)) return;
  const int h = celda.height();
  const int x = p.x() - celda.left();
  const int d = ProfundidadItem(item);
  // Only the node's square reacts: with a row height of 20 and depth 1, x from 20 to 39.
  if (x >= d * h && x < (d + 1) * h) AlternaGrupo(fila);
}

void CEstGrpListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  QTreeWidget::mouseDoubleClickEvent(evento);
  if (evento->button() != Qt::LeftButton) return;
  const QPoint p = evento->position().toPoint();
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, p, &celda, &columna);
  ITEM_EST* item = Item(fila);
  if (item == nullptr) return;
  LOGICAL_DEVICE* p_LD = Equipo();
  NODO_ESTADO* e = EstadoItem(item);
  // With the special keys held, and on these two device types only, a double click edits the
  // state's value. It returns even on a group row, which then does not open.
  if (TeclasEspeciales() && p_LD != nullptr && (p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ)) {
    if (e != nullptr && EditaValor(e)) viewport()->update(visualItemRect(topLevelItem(fila)));
    return;
  }
  if (e != nullptr) {
    // Records are not collected while cyclic polling is on.
    if (pedir_ciclico) return;
    const int tipo = TipoRegistrosPendientes(e);
    if (tipo < 0) return;
    if (!RecogeRegistros(e, tipo)) MensajeBoxCadena(Traduce(TextoNoRecoge(tipo)));
    // Each record type has its own message, numbered from the base id plus tipo. It is sent
    // whether or not the records could be collected.
    platform::SendWindowMessage(VentanaVista(), WM_DOBLE_CLIC_SUCESOS + static_cast<unsigned>(tipo),
                                reinterpret_cast<platform::WParam>(e->p_LD), 0);
    return;
  }
  // The area is wider than for a single click: from the node to the right end of the cell, icon
  // and text included.
  if (columna == 0 && p.x() - celda.left() >= ProfundidadItem(item) * celda.height()) AlternaGrupo(fila);
}

void CEstGrpListCtrl::keyPressEvent(QKeyEvent* evento) {
  QTreeWidget::keyPressEvent(evento);
  // A typed character stops polling; keys that type nothing do not.
  if (!evento->text().isEmpty() && evento->text().at(0).isPrint() && pedir_ciclico) ParaYAvisa();
}

// True only when the value was changed, which tells the caller to repaint the row. A cancelled
// prompt, a text that cannot be taken and a state that cannot be edited all beep and give false.
bool CEstGrpListCtrl::EditaValor(NODO_ESTADO* p_est) {
  switch (ClaseEdicionEstado(p_est)) {
    case 1: return InvierteBitEstado(p_est);
    case 2: {
      platform::TextPromptRequest pide;
      pide.owner = handle();
      pide.title = Campo(p_est->texto);
      pide.prompt = Traduce("Mete valor:");
      std::string tecleado;
      if (platform::CurrentUiHost().AskText(pide, &tecleado) == IDOK && PonValorTecleadoEstado(p_est, tecleado)) {
        return true;
      }
      platform::CurrentUiHost().Beep();
      return false;
    }
    default:
      platform::CurrentUiHost().Beep();
      return false;
  }
}

// ---- header -----------------------------------------------------------------------

void CEstGrpListCtrl::OnColumnClick(int columna) {
  if (TituloPrincipalConClave() || TeclasEspeciales()) {
    g_vista_normal_est = !g_vista_normal_est;
    // The units column stays hidden in the normal view.
    header()->setSectionResizeMode(2, VistaNormal() ? QHeaderView::Fixed : QHeaderView::Interactive);
    AjustaColumnas();
    Redibuja();
    return;
  }
  // Among the headers, only the value column's does anything in an ordinary click: it switches the
  // group summaries.
  if (columna != 1) return;
  g_resumen_bmp_grupos = !g_resumen_bmp_grupos;
  setHeaderLabels({T("Texto"), T("Valor"), T("Unds."), T("Información adicional")});
  // Goes back to the shared starting width before fitting, so the column does not keep a width
  // that the other mode needed.
  setColumnWidth(1, g_anchos[1]);
  AjustaColumnas();
  Redibuja();
}

// ---- menu -------------------------------------------------------------------------

CSideBarMenu* CEstGrpListCtrl::ConstruyeMenu() {
  // Emptied first because the same menu object serves every time, and the commands would otherwise
  // pile up.
  menu_->clear();
  for (const int id : {600, 601, 602}) menu_->AnadeComando(comandos_, id);
  return menu_;
}

void CEstGrpListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  // exec gives null when the menu is closed without a choice.
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

void CEstGrpListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnCmdSeleccionarTodo(); return;
    case 601: OnCmdExpandirSeleccion(); return;
    case 602: OnCmdContraerSeleccion(); return;
    default: return;
  }
}

void CEstGrpListCtrl::OnCmdSeleccionarTodo() {
  selectAll();
}

void CEstGrpListCtrl::OnCmdExpandirSeleccion() {
  Bloqueo bloqueo(this);
  int i = 0;
  // NumFilas is asked again at each turn because the loop itself adds rows. Adding n skips the
  // rows just inserted: a group at 2 that opens 5 rows leaves i at 7, and the loop goes on at 8.
  for (; i < NumFilas(); ++i) {
    ITEM_EST* f = Item(i);
    if (!topLevelItem(i)->isSelected() || GrupoItem(f) == nullptr || f->desplegado) continue;
    const int n = arbol_.Despliega(i, true);
    InsertaItems(i, n);
    i += n;
  }
  // Row numbers are the only link between widget and records, so both counts must agree at the
  // end.
  ASERCION_TEXTO(i == topLevelItemCount(), "index_item == GetItemCount()");
  viewport()->update();
}

void CEstGrpListCtrl::OnCmdContraerSeleccion() {
  Bloqueo bloqueo(this);
  int i = 0;
  for (; i < NumFilas(); ++i) {
    ITEM_EST* f = Item(i);
    if (!topLevelItem(i)->isSelected() || GrupoItem(f) == nullptr || !f->desplegado) continue;
    // The argument is worked out before the call, so the records go first and the widget rows
    // after. The next row moves up to i + 1, so i needs no correction; selected groups inside the
    // closed one go with it.
    QuitaItems(i, arbol_.Contrae(i));
  }
  ASERCION_TEXTO(i == topLevelItemCount(), "index_item == GetItemCount()");
  viewport()->update();
}

// ---- requests ---------------------------------------------------------------------

platform::LResult CEstGrpListCtrl::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam) {
  // WM_PIDE_ESTADOS asks for one reading, while WM_SONDEO is the polling tick and carries its time
  // in wparam.
  if (id == WM_PIDE_ESTADOS) OnPeticionUnica();
  if (id == WM_SONDEO) OnTickPeticion(wparam);
  return 0;
}

void CEstGrpListCtrl::ParaYAvisa() {
  const platform::WindowHandle vista = VentanaVista();
  // Polling ends before the view is told, so the view finds it already stopped when the message
  // arrives.
  ParaPeticionCiclica();
  platform::SendWindowMessage(vista, WM_FIN_PETICION_CICLICA, 0, 0);
}

void CEstGrpListCtrl::IniciaPeticionCiclica(int64_t ahora) {
  if (pedir_ciclico) {
    ASERCION_TEXTO(false, "pedir_ciclico == false");
    return;
  }
  LOGICAL_DEVICE* p_LD = Equipo();
  const DatosCom* canal = CanalEquipo(p_LD);
  // A network device already known to be failing is not polled: the user gets the channel's last
  // error instead.
  if (p_LD != nullptr && p_LD->status_comms == COMMS_MAL && canal != nullptr && EsCanalRed(canal)) {
    const platform::WindowHandle yo = handle();
    // Copied before the message box opens, since the session that owns the channel may close while
    // the box is up.
    const int error = static_cast<int>(canal->ultimo_error);
    MensajeBoxCadena(Traduce("Falla conexión LAN"));
    ErrorVerboseSocket(error, __FILE__, __LINE__, false);
    if (!platform::IsWindowAlive(yo)) return;
    // The view is told of the end although polling never began, so that it does not go on as if it
    // had.
    ParaYAvisa();
    return;
  }
  IniciaSondeo(this, handle(), &pedir_ciclico, &proxima_peticion, ahora);
}

void CEstGrpListCtrl::ParaPeticionCiclica() {
  ParaSondeo(handle(), &pedir_ciclico, &proxima_peticion);
}

void CEstGrpListCtrl::OnPeticionUnica() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || !utilizable_) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeFallo("%s", mensaje);
    return;
  }
  // The mark is on the device, not on the list, so it also stops a second request that comes from
  // elsewhere while PedirEstado is still working.
  if (p_LD->peticion_estado_en_proceso) {
    TrazaPrintf("reentrada, peticion_estado_en_proceso=true(2)");
    return;
  }
  const platform::WindowHandle yo = handle();
  const platform::WindowHandle vista = VentanaVista();
  p_LD->peticion_estado_en_proceso = true;
  TrazaPrintf("peticion_estado_en_proceso a true,line=%d", __LINE__);
  const bool ok = PedirEstado(p_LD, p_LD->p_ses, nullptr);
  // This comes before the mark is cleared: if the device was closed during the request, p_LD must
  // not be touched again.
  if (!EquipoAbierto(p_LD)) return;
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
  if (ok) {
    // The reading belongs to the device and is noted even if this list has gone; only the
    // repainting depends on the window.
    p_LD->estado_leido = true;
    CambiaEstadoComunicacion(p_LD, 1, true);
    if (platform::IsWindowAlive(yo)) {
      AjustaColumnas();
      Redibuja();
      if (vista != platform::kNoWindow) RedibujaSinopticoDeVista(vista);
    }
    return;
  }
  // A failed single request also ends any polling, before its error is shown.
  if (platform::IsWindowAlive(yo) && pedir_ciclico) {
    ParaPeticionCiclica();
    platform::SendWindowMessage(vista, WM_FIN_PETICION_CICLICA, 0, 0);
  }
  MuestraErrorPeticion(p_LD);
}

void CEstGrpListCtrl::OnTickPeticion(platform::WParam segundos) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || !EquipoAbierto(p_LD) || !pedir_ciclico || !TieneNivelConsulta()) return;
  // Ticks that arrive before proxima_peticion do nothing.
  if (!TickVence(segundos, proxima_peticion)) return;
  // Cleared before the request, so that the check at the end sees only input set aside while this
  // request ran.
  EntradaPendiente() = 0;
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    // Polling is stopped before the message opens, so that no further tick starts a request behind
    // it.
    ParaYAvisa();
    MensajeFallo("%s", mensaje);
    return;
  }
  if (p_LD->peticion_estado_en_proceso) {
    TrazaPrintf("reentrada, peticion_estado_en_proceso=true");
    return;
  }
  const platform::WindowHandle yo = handle();
  const platform::WindowHandle vista = VentanaVista();
  // Between this line and its reset further down, the device refuses other requests; each way out
  // in between happens only when the device is closed.
  p_LD->peticion_estado_en_proceso = true;
  TrazaPrintf("peticion_estado_en_proceso a true,line=%d", __LINE__);
  const bool ok = PedirEstado(p_LD, p_LD->p_ses, nullptr);
  // The session may have closed meanwhile, with the group and the device.
  if (!EquipoAbierto(p_LD)) return;
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
  if (!platform::IsWindowAlive(yo)) {
    // The list went during the request; its registration went with it.
    if (!ok) CambiaEstadoComunicacion(p_LD, 2, true);
    return;
  }
  if (ok) {
    p_LD->estado_leido = true;
    CambiaEstadoComunicacion(p_LD, 1, true);
    AjustaColumnas();
    Redibuja();
    RedibujaSinopticoDeVista(vista);
    // Counted from the end of the request, not its start, so a slow device does not find the next
    // one already overdue.
    proxima_peticion = Ahora() + 1;
  } else if (pedir_ciclico) {
    // The device's state takes the failure; no protocol text while polling.
    ParaYAvisa();
    CambiaEstadoComunicacion(p_LD, 2, true);
    proxima_peticion = 0;
    return;
  } else {
    // Polling was ended by something else during the request, so the failure is shown as for a
    // single one.
    MuestraErrorPeticion(p_LD);
  }
  // Input the pump put aside during the request (a space, or input for a
  // window that is not polled) stops polling.
  if (EntradaPendiente() != 0 && platform::IsWindowAlive(yo) && pedir_ciclico) ParaYAvisa();
}
