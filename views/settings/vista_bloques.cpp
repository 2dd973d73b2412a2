/*
 * Shows the logic blocks of one setting, outputs and LEDs or logical inputs, with the device's
 * copy (REMOTO) on the left and the editable PC copy (LOCAL) on the right. The setting holds both
 * the terms and the chosen block; the term lists hold bare rows, and the delegate reads each term
 * from the setting when it paints. Clicks, double clicks and drops call model functions that say
 * whether they changed something, and TrasEdicion then updates the differences and redraws. The
 * constructor creates the controls and OnInitialUpdate fills them. Drag and drop is installed
 * once, when a PC value exists.
 */
#include "views/settings/vista_bloques.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "widgets/arrastre.h"
#include "widgets/combos_opciones.h"
#include "widgets/controles.h"
#include "widgets/etiqueta.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "sessions/comparaciones_logica.h"
#include "views/settings/filas_ajustes.h"

namespace {

// Row height in pixels, which also sizes the term lists: eight rows and a border of 4 make 132.
constexpr int kAltoItem = 16;
// The negation column of a term item: presses there invert the negation,
// drags start past it.
constexpr int kNegacionDesde = 10;
// Both ends belong to the column in PulsacionNegacion, while OnDragEnter refuses only positions
// below this one.
constexpr int kNegacionHasta = 30;
constexpr int kFilasTiempo = 18;

// Separates the four term lists from the block lists when painting; an id of 0, from an item
// without a list widget, counts as a block list.
bool EsListaTerminos(int id) {
  return id == IDC_LIST_OR_VALACT || id == IDC_LIST_AND_VALACT || id == IDC_LIST_OR_VALNUE ||
         id == IDC_LIST_AND_VALNUE;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString QTr(const char* clave) { return QString::fromUtf8(Traduce(clave)); }

QListWidget* NuevaLista(QWidget* padre, int id, QRect geometria, QAbstractItemView::SelectionMode modo) {
  auto* l = new QListWidget(padre);
  PonIdControl(l, id);
  l->setGeometry(geometria);
  l->setSelectionMode(modo);
  // Qt then measures one item and uses its size for all, so the rows of a list must share one
  // height.
  l->setUniformItemSizes(true);
  return l;
}

QLabel* NuevoEstatico(QWidget* padre, int id, const char* texto, QRect geometria) {
  auto* e = new QLabel(QString::fromUtf8(texto), padre);
  // An id of 0 leaves the label without a control id, for texts that nobody looks up later.
  if (id != 0) PonIdControl(e, id);
  e->setGeometry(geometria);
  return e;
}

}  // namespace

// Owner drawing of the term lists and of the block lists.
class CBloquesAndOrFormView::Delegado : public QStyledItemDelegate {
 public:
  // One delegate serves all the term and block lists and is a child of the view, which deletes it.
  explicit Delegado(CBloquesAndOrFormView* vista) : QStyledItemDelegate(vista), vista_(vista) {}

  // Keeps the style's width and fixes the height, so rows do not change with the font.
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    return QSize(QStyledItemDelegate::sizeHint(opcion, indice).width(), kAltoItem);
  }

  // The control id of the list chooses the drawing. Everything is read from the setting at each
  // paint, so after an edit a repaint is enough.
  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const auto* lista = qobject_cast<const QListWidget*>(opcion.widget);
    const int id = lista != nullptr ? IdControl(lista) : 0;
    if (EsListaTerminos(id)) {
      PintaTermino(dc, opcion, indice, id);
    } else {
      PintaBloque(dc, opcion, indice, id);
    }
  }

 private:
  // Draws one input of the gate: a wire, the negation circle and the signal's name. All positions
  // come from the row height: with 16, the vertical wire is at 8, the short wire runs to 12 and
  // the name's wire ends at 32.
  void PintaTermino(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice, int id) const {
    const QPalette& pal = opcion.palette;
    const QRect r = opcion.rect;
    const int h = r.height();
    dc->save();
    dc->fillRect(r, pal.color(QPalette::Button));
    dc->setPen(pal.color(QPalette::WindowText));
    const bool es_and = id == IDC_LIST_AND_VALACT || id == IDC_LIST_AND_VALNUE;
    const int32_t copia = id == IDC_LIST_OR_VALACT || id == IDC_LIST_AND_VALACT ? REMOTO : LOCAL;
    const int fila = indice.row();
    const int n = indice.model()->rowCount();
    const int medio = r.top() + h / 2;
    const int x0 = r.left() + h / 2;
    const int x1 = r.left() + 3 * h / 4;
    dc->drawLine(x0, medio, x1, medio);
    // The OR list lies above the AND list with the gate between them, so OR wires run down and AND
    // wires run up. The first OR row has no wire above it and the last AND row none below.
    if (!es_and) {
      dc->drawLine(x0, medio, x0, r.bottom());
      if (fila > 0) dc->drawLine(x0, medio, x0, r.top());
    } else {
      dc->drawLine(x0, medio, x0, r.top());
      if (fila < n - 1) dc->drawLine(x0, medio, x0, r.bottom());
    }
    BLOQUE_LOGICO b;
    // Stays 0 when the copy has no current block or the row is beyond its terms; the row is then
    // drawn as signal 0 without negation.
    uint32_t termino = 0;
    if (DameBloqueActual(vista_->p_ajuste_, copia, &b)) {
      const int32_t num = es_and ? b.num_and : b.num_or;
      const uint32_t* t = es_and ? b.terminos_and : b.terminos_or;
      if (fila >= 0 && fila < num) termino = t[fila];
    }
    // Bit 16 is the negation and the low 16 bits are the signal: 0x10005 is signal 5 negated. At
    // height 16 the circle covers x 14 to 27, inside the column that takes negation presses.
    if ((termino & (1u << 16)) != 0) {
      dc->drawEllipse(QRect(QPoint(x1 + 2, r.top() + 2), QPoint(x1 + h - 1, r.top() + h - 1)));
    } else {
      dc->drawLine(x1, medio, x1 + h, medio);
    }
    const int x_texto = x1 + h + h / 4;
    dc->drawLine(x1 + h, medio, x_texto, medio);
    const QString texto = Q(TextoSenialBloque(vista_->p_ajuste_, static_cast<int32_t>(termino & 0xFFFFu)));
    // Starts one pixel past the wire and ends on the row's right edge, so the highlight covers the
    // name and leaves the wires visible.
    const QRect rt(x_texto + 1, r.top(), r.right() - x_texto, h);
    if ((opcion.state & QStyle::State_Selected) != 0) {
      dc->fillRect(rt, pal.color(QPalette::Highlight));
      dc->setPen(pal.color(QPalette::HighlightedText));
    }
    // Centres a text line taken as 12 high: a row of 16 gives 2. The maximum keeps lower rows from
    // a negative offset.
    const int dy = std::max(0, (h - 12) / 2);
    dc->drawText(QRect(rt.left() + 1, r.top() + dy, rt.width(), h - dy), Qt::AlignLeft | Qt::AlignTop, texto);
    dc->restore();
  }

  void PintaBloque(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice, int id) const {
    const QPalette& pal = opcion.palette;
    const QRect r = opcion.rect;
    dc->save();
    const bool seleccionado = (opcion.state & QStyle::State_Selected) != 0;
    dc->fillRect(r, pal.color(seleccionado ? QPalette::Highlight : QPalette::Button));
    QColor color = pal.color(seleccionado ? QPalette::HighlightedText : QPalette::WindowText);
    // The LED list is known by its id; the other list shows inputs or outputs according to the
    // setting's type.
    const ClaseBloque clase =
        id == IDC_LIST_LEDS ? ClaseBloque::Led : vista_->EsKve() ? ClaseBloque::Entrada : ClaseBloque::Salida;
    // The row number serves as the block's index, so the list must keep the order in which
    // LlenaBloques filled it. Red also replaces the highlighted text colour, so a difference shows
    // on a selected row.
    if (BloqueDifiere(vista_->p_ajuste_, clase, indice.row())) color = QColor(255, 0, 0);
    dc->setPen(color);
    dc->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, indice.data().toString());
    if ((opcion.state & QStyle::State_HasFocus) != 0) {
      dc->setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
      // An outline one pixel wide reaches one pixel past the rectangle's width and height, hence
      // the -1 on both.
      dc->drawRect(r.adjusted(0, 0, -1, -1));
    }
    dc->restore();
  }

  CBloquesAndOrFormView* vista_;
};

// ---- creation -----------------------------------------------------------------

CBloquesAndOrFormView::CBloquesAndOrFormView(QWidget* vista, NODO_AJUSTE* p_ajuste)
    : QWidget(vista), CPanel(vista), p_ajuste_(p_ajuste), drag_drop_(std::make_unique<CDragDropMgr>()) {
  ASERCION_TEXTO(p_ajuste != nullptr && (p_ajuste->tipo_aj == DSDSLEDS || p_ajuste->tipo_aj == DEDS8KVE),
                 "p_aju->tipo_aj == DSDSLEDS || p_aju->tipo_aj == DEDS8KVE");
  // The additional data hangs from a different pointer for each kind, so the type is tested before
  // the matching one is checked.
  if (p_ajuste != nullptr && p_ajuste->tipo_aj == DSDSLEDS) {
    ASERCION_TEXTO(p_ajuste->inf_adic.p_adic_SdsLeds != nullptr, "p_adic_SdsLeds != NULL");
  } else if (p_ajuste != nullptr && p_ajuste->tipo_aj == DEDS8KVE) {
    ASERCION_TEXTO(p_ajuste->inf_adic.p_adic_Eds8Kve != nullptr, "p_adic_Eds8Kve != NULL");
  }
  // A setting of another kind shows no block (every edit checks the kind);
  // the form still reads its device's settings.
  CompruebaCursorBloques(p_ajuste_);

  setAutoFillBackground(true);
  delegado_ = new Delegado(this);
  titulo_ = new CLabel(this);
  PonIdControl(titulo_, IDC_TITULO_BLOQUES);
  titulo_->setText(QStringLiteral("Static"));
  titulo_->setAlignment(Qt::AlignCenter);
  titulo_->setGeometry(8, 6, 680, 34);

  // Both sides alike: the OR list over the AND list, the gate between them
  // on the left, the time and memorised flag below.
  struct Lado {
    // The entries are addresses of the view's members, so one loop can create a side's widgets and
    // store them in the right fields.
    QGroupBox** grupo;
    int id_grupo;
    const char* texto;
    QListWidget** l_or;
    int id_or;
    QListWidget** l_and;
    int id_and;
    QComboBox** puerta;
    int id_puerta;
    QLabel** etiqueta;
    int id_etiqueta;
    QComboBox** tiempo;
    int id_tiempo;
    QCheckBox** memo;
    int id_memo;
    QAbstractItemView::SelectionMode modo;
    int x;
  };
  // The device's lists select one row at a time; the PC's lists take several, which lets a
  // negation or a dropped signal apply to all the selected terms.
  const Lado lados[] = {
      {&grupo_act_, IDC_GRUPO_VALACT, TEXTO_ENTORNO("Valor actual"), &or_act_, IDC_LIST_OR_VALACT, &and_act_,
       IDC_LIST_AND_VALACT, &puerta_act_, IDC_PUERTA_VALACT, &etiq_tiempo_act_, IDC_ETIQ_TIEMPO_VALACT, &tiempo_act_,
       IDC_TIEMPO_VALACT, &memo_act_, IDC_MEMORIZADO_VALACT, QAbstractItemView::SingleSelection, 8},
      {&grupo_nue_, IDC_GRUPO_VALNUE, TEXTO_ENTORNO("Valor nuevo"), &or_nue_, IDC_LIST_OR_VALNUE, &and_nue_,
       IDC_LIST_AND_VALNUE, &puerta_nue_, IDC_PUERTA_VALNUE, &etiq_tiempo_nue_, IDC_ETIQ_TIEMPO_VALNUE, &tiempo_nue_,
       IDC_TIEMPO_VALNUE, &memo_nue_, IDC_MEMORIZADO_VALNUE, QAbstractItemView::ExtendedSelection, 352},
  };
  for (const Lado& l : lados) {
    auto* g = new QGroupBox(QString::fromUtf8(l.texto), this);
    PonIdControl(g, l.id_grupo);
    g->setGeometry(l.x, 46, 336, 340);
    *l.grupo = g;
    // Without the bitmap resource the picture is left out and the rest of the group keeps its
    // place.
    if (ExisteBitmapRecurso(347)) {
      auto* puertas = new QLabel(g);
      puertas->setPixmap(QPixmap::fromImage(BitmapRecurso(347)));
      puertas->setGeometry(6, 40, 56, 96);
    }
    // The lists start at x 70 in the group, so the negation column lies at about 80 to 100, under
    // this label. Vertically the OR list takes 34 to 166 and the AND list 170 to 302, which leaves
    // the time row free from 310.
    NuevoEstatico(g, 0, TEXTO_ENTORNO("Neg."), QRect(76, 18, 40, 14));
    *l.l_or = NuevaLista(g, l.id_or, QRect(70, 34, 258, 8 * kAltoItem + 4), l.modo);
    *l.l_and = NuevaLista(g, l.id_and, QRect(70, 38 + 8 * kAltoItem + 4, 258, 8 * kAltoItem + 4), l.modo);
    auto* puerta = new QComboBox(g);
    PonIdControl(puerta, l.id_puerta);
    puerta->setGeometry(6, 150, 62, 24);
    *l.puerta = puerta;
    if (ExisteBitmapRecurso(353)) {
      auto* reloj = new QLabel(g);
      reloj->setPixmap(QPixmap::fromImage(BitmapRecurso(353)));
      reloj->setGeometry(6, 312, 16, 16);
    }
    *l.etiqueta = NuevoEstatico(g, l.id_etiqueta, TEXTO_ENTORNO("T. habilitación(s)"), QRect(26, 314, 110, 16));
    auto* tiempo = new QComboBox(g);
    PonIdControl(tiempo, l.id_tiempo);
    tiempo->setGeometry(138, 310, 80, 22);
    *l.tiempo = tiempo;
    auto* memo = new QCheckBox(QString::fromUtf8(TEXTO_ENTORNO("Memorizado")), g);
    PonIdControl(memo, l.id_memo);
    memo->setGeometry(226, 312, 104, 20);
    *l.memo = memo;
    for (QListWidget* lista : {*l.l_or, *l.l_and}) {
      lista->setItemDelegate(delegado_);
      // Mouse events of an item view arrive at its viewport, not at the list, so the filter has to
      // sit there.
      lista->viewport()->installEventFilter(this);
      lista->setAutoFillBackground(true);
    }
  }
  salidas_ = NuevaLista(this, IDC_LIST_SALIDAS, QRect(8, 394, 164, 150), QAbstractItemView::SingleSelection);
  leds_ = NuevaLista(this, IDC_LIST_LEDS, QRect(180, 394, 164, 150), QAbstractItemView::SingleSelection);
  for (QListWidget* l : {salidas_, leds_}) l->setItemDelegate(delegado_);
  etiq_seniales_ = NuevoEstatico(this, IDC_ETIQ_SENIALES, TEXTO_ENTORNO("Salidas lógicas"), QRect(352, 394, 336, 16));
  // This list keeps Qt's own delegate, since its items carry their full text.
  seniales_ = NuevaLista(this, IDC_LIST_SENIALES, QRect(352, 412, 336, 132), QAbstractItemView::SingleSelection);

  // The device's side is read-only.
  for (QWidget* w : {static_cast<QWidget*>(memo_act_), static_cast<QWidget*>(tiempo_act_),
                     static_cast<QWidget*>(puerta_act_)}) {
    // The filter swallows the input instead of disabling the controls, so they are not greyed
    // while they show a value.
    w->installEventFilter(this);
  }
  // The background of the lists.
  QPalette pal = palette();
  // The empty area under the last row then has the same colour as the background the delegate
  // paints.
  for (QListWidget* l : {or_act_, and_act_, or_nue_, and_nue_, salidas_, leds_}) {
    QPalette p = l->palette();
    p.setColor(QPalette::Base, pal.color(QPalette::Button));
    l->setPalette(p);
  }

  // Both signals are needed: pressing the row that is already current does not change it, yet it
  // must bring the view back from an LED to that output.
  connect(salidas_, &QListWidget::currentRowChanged, this, [this] { OnSelChangeSalidas(); });
  connect(salidas_, &QListWidget::itemPressed, this, [this] { OnSelChangeSalidas(); });
  connect(leds_, &QListWidget::currentRowChanged, this, [this] { OnSelChangeLeds(); });
  connect(leds_, &QListWidget::itemPressed, this, [this] { OnSelChangeLeds(); });
  // activated and clicked come only from the user, so the values that DibujaLado sets in these
  // controls do not return as edits.
  connect(puerta_nue_, &QComboBox::activated, this, [this] { OnSelChangePuerta(); });
  connect(tiempo_nue_, &QComboBox::activated, this, [this] { OnSelChangeTiempo(); });
  connect(memo_nue_, &QCheckBox::clicked, this, [this] { OnClickedMemorizado(); });
  for (QListWidget* l : {or_nue_, and_nue_}) {
    connect(l, &QListWidget::itemDoubleClicked, this, [this] { OnDblClkTerminos(); });
  }

  comandos_ = TablaComandosMenu(VentanaVista(), {590, 591, 320, 321, 260, 261, 500}, {260, 261});
  menu_ = new CSideBarMenu(this);
  setGeometry(0, 0, 0, 0);
  show();
}

CBloquesAndOrFormView::~CBloquesAndOrFormView() {
  // The manager lets go of the lists while they still exist.
  drag_drop_.reset();
}

// A null setting counts as not KVE, so the view then treats its first list as outputs.
bool CBloquesAndOrFormView::EsKve() const { return p_ajuste_ != nullptr && p_ajuste_->tipo_aj == DEDS8KVE; }

// True only for LED blocks on two types of device. A setting without a device keeps its times
// visible.
bool CBloquesAndOrFormView::TiemposOcultos() const {
  if (ClaseActual(p_ajuste_) != ClaseBloque::Led || p_ajuste_->p_LD == nullptr) return false;
  const int32_t tipo = p_ajuste_->p_LD->tipo_equipo;
  return tipo == TIPO_XUM || tipo == TIPO_SEF;
}

// The lookup takes a non-const parent, hence the cast. An id that is absent or belongs to another
// kind of control gives null, which OnDragEnter tests.
QListWidget* CBloquesAndOrFormView::Lista(int id) const { return qobject_cast<QListWidget*>(ItemDialogo(const_cast<CBloquesAndOrFormView*>(this), id)); }

// ---- opening --------------------------------------------------------------------

void CBloquesAndOrFormView::OnInitialUpdate() {
  titulo_->PonNombreFuente(QStringLiteral("Arial"))
      .PonTamanoFuente(18)
      .PonHundido(true)
      .PonColorFondo(QColor(0, 0, 128), QColor(0, 0, 255), true)
      .PonColorTexto(QColor(255, 255, 0));
  // Input blocks have no LEDs, times or memorised flag, so those controls go for good;
  // DisponeTiempos hides the matching labels.
  if (EsKve()) {
    for (QWidget* w : {static_cast<QWidget*>(leds_), static_cast<QWidget*>(memo_act_),
                       static_cast<QWidget*>(memo_nue_), static_cast<QWidget*>(tiempo_act_),
                       static_cast<QWidget*>(tiempo_nue_)}) {
      w->hide();
    }
  }
  // The fixed texts are translated first. The signal caption and the time labels are set
  // afterwards, already translated, since they depend on the setting.
  TraduceVentana(this);
  TraduceVentana(grupo_act_);
  TraduceVentana(grupo_nue_);

  imagenes_puerta_ = CreaImageListBloques();
  for (QComboBox* c : {puerta_act_, puerta_nue_}) {
    c->clear();
    c->setIconSize(imagenes_puerta_.Tam());
    // Row 0 is OR and row 1 is AND, the order DibujaLado relies on. The two rows exist even when
    // an image is missing, with an empty icon.
    for (int i = 0; i < 2; ++i) {
      c->addItem(i < imagenes_puerta_.Numero() ? imagenes_puerta_.Icono(i) : QIcon(), QString(), i);
    }
  }

  const char* caption = EsKve() ? "Señales lógicas disponibles" : "Salidas lógicas disponibles";
  etiq_seniales_->setText(QTr(caption));
  // The blocks are filled before the title is set, because PonTitulo takes its text from the
  // list's item.
  LlenaSeniales();
  for (QListWidget* l : {or_act_, and_act_, or_nue_, and_nue_}) l->clear();
  LlenaBloques();
  DisponeTiempos();
  DibujaLado(REMOTO);
  DibujaLado(LOCAL);
  PonTitulo();
  // With no PC value there is nothing to drop on; Refresca and RedibujaNuevo install the manager
  // later if a value appears.
  if (HayValorBloques(p_ajuste_, LOCAL)) {
    ASERCION_TEXTO(!drag_drop_instalado_, "drag_drop_instalado == false");
    InstalaDragDrop();
  }
}

void CBloquesAndOrFormView::LlenaSeniales() {
  seniales_->clear();
  int32_t n = 0;
  const OPCION_ENUM* ops = OpcionesSenialActuales(p_ajuste_, &n);
  for (int32_t i = 0; i < n; ++i) {
    // A signal 7 is shown as "07-" and its name. The text is for reading only: drags and double
    // clicks take the number from the item data.
    std::string texto = Formato("%02d-", ops[i].valor);
    texto += Campo(ops[i].texto);
    auto* item = new QListWidgetItem(Q(texto), seniales_);
    item->setData(Qt::UserRole, ops[i].valor);
  }
  // With a row chosen from the start, a double click on an empty term has a signal to give it.
  if (seniales_->count() > 0) seniales_->setCurrentRow(0);
}

void CBloquesAndOrFormView::LlenaBloques() {
  struct Llenado {
    QListWidget* lista;
    ClaseBloque clase;
    const char* palabra;
  };
  const Llenado llenados[] = {
      {salidas_, EsKve() ? ClaseBloque::Entrada : ClaseBloque::Salida, EsKve() ? "Entrada lógica" : "Salida física"},
      {leds_, ClaseBloque::Led, "Led"},
  };
  for (const Llenado& l : llenados) {
    // Filling the list and choosing its row would otherwise call the selection handlers, which
    // move the chosen block of the setting while it is being read.
    const QSignalBlocker bloqueo(l.lista);
    l.lista->clear();
    const std::string palabra = Traduce(l.palabra);
    for (int32_t i = 0; i < NumBloques(p_ajuste_, l.clase); ++i) {
      // The row is the block's index and the item data its number for the user; the code does not
      // assume they match.
      const int32_t numero = NumeroBloque(p_ajuste_, l.clase, i);
      auto* item = new QListWidgetItem(Q(Formato("%s %d", palabra.c_str(), numero)), l.lista);
      item->setData(Qt::UserRole, numero);
    }
    const int32_t actual = IndiceBloque(p_ajuste_, l.clase);
    // A negative index means the chosen block is of another class, or none is, and this list stays
    // without a current row.
    if (actual >= 0) l.lista->setCurrentRow(actual);
  }
}

void CBloquesAndOrFormView::RepintaBloques() {
  // The views paint on their viewports. The delegate asks again whether each block differs, so
  // this also refreshes the red rows.
  salidas_->viewport()->update();
  leds_->viewport()->update();
}

void CBloquesAndOrFormView::PonTitulo() {
  // The title repeats the list's text for the chosen block and is empty when there is none.
  QListWidget* lista = ClaseActual(p_ajuste_) == ClaseBloque::Led ? leds_ : salidas_;
  const int32_t ind = IndiceBloqueActual(p_ajuste_);
  QListWidgetItem* item = ind >= 0 ? lista->item(ind) : nullptr;
  titulo_->PonTexto(item != nullptr ? item->text() : QString());
}

// The block's class decides which time and memorised controls are visible and with what label;
// afterwards the presence of each copy decides what is enabled.
void CBloquesAndOrFormView::DisponeTiempos() {
  const ClaseBloque clase = ClaseActual(p_ajuste_);
  if (clase == ClaseBloque::Entrada) {
    // The time combos are not named here because OnInitialUpdate has already hidden them for this
    // kind of setting.
    for (QWidget* w : {static_cast<QWidget*>(etiq_tiempo_act_), static_cast<QWidget*>(etiq_tiempo_nue_),
                       static_cast<QWidget*>(memo_act_), static_cast<QWidget*>(memo_nue_)}) {
      w->hide();
    }
  } else if (clase == ClaseBloque::Led) {
    // An LED has a blinking time, hidden on the devices TiemposOcultos names, and is the one class
    // that shows the memorised flag.
    const QString texto = QTr("T. intermitencia(s)");
    const bool ocultos = TiemposOcultos();
    for (QLabel* e : {etiq_tiempo_act_, etiq_tiempo_nue_}) {
      e->setText(texto);
      e->setVisible(!ocultos);
    }
    for (QComboBox* c : {tiempo_act_, tiempo_nue_}) c->setVisible(!ocultos);
    for (QCheckBox* m : {memo_act_, memo_nue_}) m->show();
  } else if (clase == ClaseBloque::Salida) {
    // The same field is labelled as a pulse on this type of device and as an enabling time on the
    // others.
    const bool xum = p_ajuste_->p_LD != nullptr && p_ajuste_->p_LD->tipo_equipo == TIPO_XUM;
    const QString texto = QTr(xum ? "Pulso(s)" : "T. habilitación(s)");
    for (QLabel* e : {etiq_tiempo_act_, etiq_tiempo_nue_}) {
      e->setText(texto);
      e->show();
    }
    for (QComboBox* c : {tiempo_act_, tiempo_nue_}) c->show();
    for (QCheckBox* m : {memo_act_, memo_nue_}) m->hide();
  }
  // A side without its copy is greyed here, while DibujaLado empties it.
  const bool actual = HayValorBloques(p_ajuste_, REMOTO);
  const bool nuevo = HayValorBloques(p_ajuste_, LOCAL);
  grupo_act_->setEnabled(actual);
  etiq_tiempo_act_->setEnabled(actual);
  grupo_nue_->setEnabled(nuevo);
  for (QWidget* w : {static_cast<QWidget*>(puerta_nue_), static_cast<QWidget*>(etiq_tiempo_nue_),
                     static_cast<QWidget*>(memo_nue_), static_cast<QWidget*>(tiempo_nue_)}) {
    w->setEnabled(nuevo);
  }
}

// An index of -1 shows no gate at all, so an absent value is not taken for OR. None of these calls
// reaches the edit handlers.
void CBloquesAndOrFormView::VaciaLado(int32_t copia) {
  const bool rele = copia == REMOTO;
  for (QListWidget* l : {rele ? or_act_ : or_nue_, rele ? and_act_ : and_nue_}) l->clear();
  (rele ? puerta_act_ : puerta_nue_)->setCurrentIndex(-1);
  (rele ? tiempo_act_ : tiempo_nue_)->clear();
  (rele ? memo_act_ : memo_nue_)->setChecked(false);
}

void CBloquesAndOrFormView::DibujaLado(int32_t copia) {
  if (!HayValorBloques(p_ajuste_, copia)) {
    VaciaLado(copia);
    return;
  }
  BLOQUE_LOGICO b;
  // The copy may be present with no block chosen in it; the side is then emptied in the same way.
  if (!DameBloqueActual(p_ajuste_, copia, &b)) {
    VaciaLado(copia);
    return;
  }
  const bool rele = copia == REMOTO;
  QListWidget* l_or = rele ? or_act_ : or_nue_;
  QListWidget* l_and = rele ? and_act_ : and_nue_;
  // The items carry only their row. Going from 3 terms to 4 rebuilds the list, while a changed
  // signal or negation needs just the repaint at the end.
  for (auto [lista, n] : {std::pair{l_or, b.num_or}, std::pair{l_and, b.num_and}}) {
    // The items stay while their number does: a redraw keeps the selection.
    if (lista->count() != n) {
      lista->clear();
      for (int32_t i = 0; i < n; ++i) {
        auto* item = new QListWidgetItem(lista);
        item->setData(Qt::UserRole, i);
        item->setSizeHint(QSize(0, kAltoItem));
      }
    }
    lista->viewport()->update();
  }
  QComboBox* puerta = rele ? puerta_act_ : puerta_nue_;
  // or_and is read without a test and so must point to a value in every block, whereas the time
  // and the memorised flag are null in classes that lack them.
  ASERCION_TEXTO(*b.or_and == VAL_OR || *b.or_and == VAL_AND,
                 "p_DATOS_ED8KVE_FIS->or_and == VAL_OR || p_DATOS_ED8KVE_FIS->or_and == VAL_AND");
  puerta->setCurrentIndex(*b.or_and == VAL_OR ? 0 : 1);
  QComboBox* tiempo = rele ? tiempo_act_ : tiempo_nue_;
  if (b.tiempo != nullptr) {
    // The options depend on the block's class, so they are filled again at each drawing, before
    // the stored value is looked for among them.
    tiempo->clear();
    for (const OPCION_TIEMPO& o : OpcionesTiempoBloque(b.clase)) {
      // The word for no time is translated; the other texts are shown as they come.
      tiempo->addItem(o.texto == "NO" ? QTr("NO") : Q(o.texto), o.valor);
    }
    AjustaCombo(tiempo, kFilasTiempo);
    SeleccionaOpcionCombo(tiempo, *b.tiempo);
  }
  if (b.memorizado != nullptr) (rele ? memo_act_ : memo_nue_)->setChecked(*b.memorizado != 0);
}

void CBloquesAndOrFormView::InstalaDragDrop() {
  // Callers need not know whether it is installed: after the first time the call returns at once.
  if (drag_drop_instalado_) return;
  // The signals can only be dragged out, while the PC's term lists give and receive. The entry of
  // zeros ends the table.
  const ENTRADA_DD tabla[] = {{IDC_LIST_SENIALES, DD_ORIGEN},
                              {IDC_LIST_OR_VALNUE, DD_ORIGEN | DD_DESTINO},
                              {IDC_LIST_AND_VALNUE, DD_ORIGEN | DD_DESTINO},
                              {0, 0}};
  // The manager goes first because Qt runs the filter installed last before the others, and
  // installing this view's filter again moves it to the front.
  drag_drop_->Instala(this, handle(), tabla);
  // The negation column is ours before the manager sees a press.
  for (QListWidget* l : {or_nue_, and_nue_}) l->viewport()->installEventFilter(this);
  drag_drop_instalado_ = true;
}

// ---- refreshing -----------------------------------------------------------------

void CBloquesAndOrFormView::Refresca(int modo) {
  // The mode is a pair of bits: 1 redraws the device's side, 2 the PC's and 3 both. Mode 2 without
  // a PC value does nothing, but mode 3 still goes on and empties the right side.
  if (modo == 2 && !HayValorBloques(p_ajuste_, LOCAL)) return;
  RepintaBloques();
  DisponeTiempos();
  if ((modo & 1) != 0) DibujaLado(REMOTO);
  if ((modo & 2) != 0) {
    DibujaLado(LOCAL);
    // The PC value may have appeared after the form opened, so this is the moment to allow
    // dragging.
    if (HayValorBloques(p_ajuste_, LOCAL)) InstalaDragDrop();
  }
}

void CBloquesAndOrFormView::RedibujaNuevo(bool avisa) {
  if (HayValorBloques(p_ajuste_, LOCAL)) {
    RepintaBloques();
    DisponeTiempos();
    DibujaLado(LOCAL);
    InstalaDragDrop();
  }
  // Sent even when there is no PC value to redraw, so that the main window's own view of the
  // settings is brought up to date.
  if (avisa) platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
}

void CBloquesAndOrFormView::TrasEdicion(bool ordenar) {
  // The sort comes before the difference, which is then worked out on the final order of the
  // terms. When the sort reports a change, the device's side is drawn again too.
  const bool ordenado = ordenar && OrdenaTerminosSdsLeds(p_ajuste_);
  ActualizaDiferenciaAjuste(p_ajuste_, 0);
  RepintaBloques();
  if (ordenado) DibujaLado(REMOTO);
  DibujaLado(LOCAL);
  // The group's pointer travels in the message, so the parent view can repaint just that group.
  platform::SendWindowMessage(VentanaVista(), WM_REPINTA_GRUPO_AJUSTES,
                              reinterpret_cast<platform::WParam>(p_ajuste_->p_grp_aju), 0);
}

// ---- choosing a block -----------------------------------------------------------

void CBloquesAndOrFormView::OnSelChangeSalidas() {
  if (p_ajuste_ == nullptr) return;
  const ClaseBloque clase = EsKve() ? ClaseBloque::Entrada : ClaseBloque::Salida;
  // Read before EligeBloque, which changes the current class.
  const bool cambia_tipo = ClaseActual(p_ajuste_) == ClaseBloque::Led;
  if (!EligeBloque(p_ajuste_, clase, salidas_->currentRow())) return;
  // The signals on offer depend on the class, so moving between two outputs keeps the list and its
  // selected signal.
  if (cambia_tipo) LlenaSeniales();
  PonTitulo();
  RepintaBloques();
  DisponeTiempos();
  DibujaLado(REMOTO);
  DibujaLado(LOCAL);
}

void CBloquesAndOrFormView::OnSelChangeLeds() {
  if (p_ajuste_ == nullptr) return;
  // The counterpart of the test in OnSelChangeSalidas: coming from an output means the signals on
  // offer change.
  const bool cambia_tipo = ClaseActual(p_ajuste_) == ClaseBloque::Salida;
  if (!EligeBloque(p_ajuste_, ClaseBloque::Led, leds_->currentRow())) return;
  if (cambia_tipo) LlenaSeniales();
  PonTitulo();
  RepintaBloques();
  DisponeTiempos();
  DibujaLado(REMOTO);
  DibujaLado(LOCAL);
}

// ---- editing --------------------------------------------------------------------

void CBloquesAndOrFormView::OnSelChangePuerta() {
  // The row is passed on as the gate, 0 for OR and 1 for AND. The terms keep their order, so no
  // sort is asked for.
  if (PonPuertaBloque(p_ajuste_, puerta_nue_->currentIndex())) TrasEdicion(false);
}

void CBloquesAndOrFormView::OnSelChangeTiempo() {
  ASERCION_TEXTO(!EsKve(), "tipo_aj == DSDSLEDS");
  // An emptied combo has no current row, and its missing data would otherwise read as the value 0.
  if (tiempo_nue_->currentIndex() < 0) return;
  if (PonTiempoBloque(p_ajuste_, tiempo_nue_->currentData().toInt())) TrasEdicion(false);
}

void CBloquesAndOrFormView::OnClickedMemorizado() {
  ASERCION_TEXTO(ClaseActual(p_ajuste_) == ClaseBloque::Led, "p_adic_SdsLeds->cur_tipo == en_leds");
  if (PonMemorizadoBloque(p_ajuste_, memo_nue_->isChecked())) TrasEdicion(false);
}

void CBloquesAndOrFormView::OnDblClkTerminos() {
  QWidget* foco = focusWidget();
  // Both lists share this handler, and the one with the focus is the one that was double-clicked.
  QListWidget* lista = foco == or_nue_ ? or_nue_ : foco == and_nue_ ? and_nue_ : nullptr;
  if (lista == nullptr || !HayValorBloques(p_ajuste_, LOCAL)) return;
  const int indice = lista->currentRow();
  ASERCION_TEXTO(indice >= 0 && indice < 8, "indice >= 0 && indice < 8");
  BLOQUE_LOGICO b;
  if (indice < 0 || !DameBloqueActual(p_ajuste_, LOCAL, &b)) return;
  const bool en_and = lista == and_nue_;
  const uint32_t* terminos = en_and ? b.terminos_and : b.terminos_or;
  // The row is checked against the block's terms before it is used as an index into them.
  if (indice >= (en_and ? b.num_and : b.num_or)) return;
  int32_t senial = -1;
  // A term without a signal takes the one chosen in the signal list, even if it is negated
  // (0x10000). A term that has one, such as 0x10005, passes -1 instead.
  if ((terminos[indice] & 0xFFFFu) == 0) {
    const int fila = seniales_->currentRow();
    ASERCION_TEXTO(fila >= 0, "indice >= 0");
    if (fila < 0) return;
    senial = seniales_->item(fila)->data(Qt::UserRole).toInt();
  }
  // The signals of the block have changed, so the terms are sorted again.
  if (AlternaTerminoBloque(p_ajuste_, en_and, indice, senial)) TrasEdicion(true);
}

std::vector<int32_t> CBloquesAndOrFormView::FilasSeleccionadas(QListWidget* lista) const {
  std::vector<int32_t> filas;
  for (int i = 0; i < lista->count(); ++i) {
    if (lista->item(i)->isSelected()) filas.push_back(i);
  }
  return filas;
}

bool CBloquesAndOrFormView::PulsacionNegacion(QListWidget* lista, const QPoint& punto) {
  // Outside the column the false lets the press go on to select a row or start a drag.
  if (punto.x() < kNegacionDesde || punto.x() > kNegacionHasta) return false;
  QListWidgetItem* item = lista->itemAt(punto);
  // The model gets both the pressed row and the selected ones, so it can invert several terms
  // together.
  if (item != nullptr && InvierteNegacionBloque(p_ajuste_, lista == and_nue_, lista->row(item),
                                                FilasSeleccionadas(lista))) {
    TrasEdicion(false);
  }
  // A press in the column is consumed even when it hits no item or changes nothing, so it never
  // alters the selection.
  return true;
}

// ---- keyboard and mouse ---------------------------------------------------------

bool CBloquesAndOrFormView::eventFilter(QObject* objeto, QEvent* evento) {
  const QEvent::Type tipo = evento->type();
  const bool tecla = tipo == QEvent::KeyPress || tipo == QEvent::KeyRelease || tipo == QEvent::ShortcutOverride;
  // The type is tested first, because only then is the cast to a mouse event valid.
  const bool boton_izq =
      (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease ||
       tipo == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton;
  // The device's side cannot be changed.
  if (objeto == memo_act_ || objeto == tiempo_act_ || objeto == puerta_act_) {
    // The wheel is included because it would change a combo under the pointer. Other buttons pass,
    // so the context menu still works there.
    return tecla || boton_izq || tipo == QEvent::Wheel;
  }
  // The second press of a double click arrives as its own event type, so two quick clicks in the
  // column invert twice and do not reach OnDblClkTerminos.
  if ((tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonDblClick) && boton_izq) {
    for (QListWidget* l : {or_nue_, and_nue_}) {
      if (objeto == l->viewport() && l->isEnabled()) {
        return PulsacionNegacion(l, static_cast<QMouseEvent*>(evento)->position().toPoint());
      }
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

void CBloquesAndOrFormView::contextMenuEvent(QContextMenuEvent* evento) {
  // exec waits for the menu to close and gives null when nothing was chosen.
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

// ---- drag and drop --------------------------------------------------------------

platform::LResult CBloquesAndOrFormView::OnDragEnter(int id, void* p_info) {
  // Decides whether a drag may start: 0 refuses it, and 1 accepts it with the dragged signal left
  // in info->datos.
  auto* info = static_cast<DRAGDROPINFO*>(p_info);
  if (info == nullptr) return 0;
  ASERCION_TEXTO(info->origen != nullptr, "::IsWindow (ddi.hwndSource)");
  QListWidget* lista = Lista(id);
  if (lista == nullptr || lista != info->origen) return 0;
  QListWidgetItem* item = lista->itemAt(info->punto);
  if (item == nullptr) return 0;
  int32_t senial = 0;
  if (id == IDC_LIST_SENIALES) {
    senial = item->data(Qt::UserRole).toInt();
  } else if (id == IDC_LIST_OR_VALNUE || id == IDC_LIST_AND_VALNUE) {
    // A press in the negation column must invert the term, not drag it.
    if (info->punto.x() < kNegacionHasta) return 0;
    BLOQUE_LOGICO b;
    if (!DameBloqueActual(p_ajuste_, LOCAL, &b)) return 0;
    const bool en_and = id == IDC_LIST_AND_VALNUE;
    const int fila = lista->row(item);
    if (fila < 0 || fila >= (en_and ? b.num_and : b.num_or)) return 0;
    // The mask drops the negation, so dragging 0x10005 carries signal 5 alone.
    senial = static_cast<int32_t>((en_and ? b.terminos_and : b.terminos_or)[fila] & 0xFFFFu);
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  info->datos = new CDragDropEntero(Q(TextoSenialBloque(p_ajuste_, senial)), senial);
  return 1;
}

void CBloquesAndOrFormView::OnDragDrop(int id, void* p_info) {
  auto* info = static_cast<DRAGDROPINFO*>(p_info);
  ASERCION_TEXTO(id == IDC_LIST_OR_VALNUE || id == IDC_LIST_AND_VALNUE,
                 "wp == IDC_LIST_OR_VALNUE || wp == IDC_LIST_AND_VALNUE");
  if (info == nullptr || (id != IDC_LIST_OR_VALNUE && id != IDC_LIST_AND_VALNUE)) return;
  // Accepts only the integer payload OnDragEnter creates; a null or another kind gives null here
  // and the drop is ignored.
  auto* datos = dynamic_cast<CDragDropEntero*>(info->datos);
  if (datos == nullptr) return;
  QListWidget* lista = id == IDC_LIST_OR_VALNUE ? or_nue_ : and_nue_;
  QListWidgetItem* item = lista->itemAt(info->punto);
  if (item == nullptr) {
    platform::CurrentUiHost().Beep();
    return;
  }
  // A drop on a selected term goes to the whole selection: with rows 1 and 3 selected, dropping on
  // 3 changes both, and dropping on 2 changes only row 2.
  const std::vector<int32_t> destinos =
      item->isSelected() ? FilasSeleccionadas(lista) : std::vector<int32_t>{lista->row(item)};
  if (PonSenialTerminosBloque(p_ajuste_, id == IDC_LIST_AND_VALNUE, destinos, *datos->Valor())) TrasEdicion(true);
}

platform::LResult CBloquesAndOrFormView::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  // The drag messages are compared one by one, since their numbers come from function calls and
  // could not be cases of a switch. For them wparam is the list's id and lparam the DRAGDROPINFO.
  if (id == WM_LEE_AJUSTES_PANEL) {
    OnLeeAjustesEquipo();
    return 0;
  }
  if (id == MensajeDDDragEnter()) return OnDragEnter(static_cast<int>(wparam), reinterpret_cast<void*>(lparam));
  if (id == MensajeDDDragDrop()) {
    OnDragDrop(static_cast<int>(wparam), reinterpret_cast<void*>(lparam));
    return 0;
  }
  if (id == MensajeDDDragAbort()) {
    // The view keeps no state during a drag, so an aborted one leaves nothing to undo.
    ASERCION_TEXTO(drag_drop_instalado_, "drag_drop_instalado == true");
    return 0;
  }
  return CPanel::HandleMessage(id, wparam, lparam);
}

// ---- menu -----------------------------------------------------------------------

CSideBarMenu* CBloquesAndOrFormView::ConstruyeMenu() {
  // The menu is rebuilt at each opening, because whether pasting is possible depends on what has
  // been copied since.
  menu_->clear();
  menu_->AnadeComando(comandos_, 590);
  if (QAction* pegar = menu_->AnadeComando(comandos_, 591)) pegar->setEnabled(EsAjustePegable(p_ajuste_));
  menu_->AnadeSeparador();
  for (const int id : {320, 321, 260, 261, 500}) menu_->AnadeComando(comandos_, id);
  return menu_;
}

void CBloquesAndOrFormView::OnComandoMenu(int id) {
  if (p_ajuste_ == nullptr) return;
  switch (id) {
    case 590:
      // Emptied first, so that this setting becomes element 0, the one pasting takes.
      VaciaAjustesCP();
      CopiaAjusteCP(p_ajuste_);
      return;
    case 591: {
      const NODO_AJUSTE* orig = DameAjusteCP(0);
      ASERCION_TEXTO(orig != nullptr, "p_ajuste_orig != NULL");
      if (orig == nullptr) return;
      const bool compatibles = CopyPasteAjustesCompatibles(p_ajuste_, orig);
      ASERCION_TEXTO(compatibles, "CopyPasteAjustesCompatibles (p_ajuste_dest, p_ajuste_orig) == true");
      // The check is repeated after the assertion, so an incompatible source is never pasted even
      // when execution goes on.
      if (!compatibles) return;
      PegaAjusteCP(p_ajuste_, orig);
      RedibujaNuevo(true);
      return;
    }
    // This command is passed on to the parent view as if it came from its own menu.
    case 320: platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 320, 0); return;
    case 321:
      // The defaults tell the main window themselves.
      if (PonValoresPorDefectoDlg(p_ajuste_->p_LD, p_ajuste_, true)) RedibujaNuevo(false);
      return;
    case 260: ExportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 0, 1); return;
    case 261:
      // The import may have replaced the PC value, so this side is redrawn and the main window
      // told.
      ImportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 1);
      RedibujaNuevo(true);
      return;
    case 500: ExportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 1, 1); return;
    default: ASERCION_TEXTO(false, "indice != -1"); return;
  }
}

void CBloquesAndOrFormView::OnLeeAjustesEquipo() {
  // Reading the device changes its own copy, so only the left side is redrawn and PC edits stay as
  // they are. A failed read redraws nothing.
  if (p_ajuste_ != nullptr && LeeAjustesIniciales(p_ajuste_->p_LD, VentanaVista())) Refresca(1);
}
