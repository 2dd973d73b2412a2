/*
 * Shows and edits how the logical inputs of a DEDS setting are assigned to its physical inputs.
 * The physical input chosen in one list decides what the two value lists show: the logical inputs
 * assigned to it in the device's value and in the PC's new one. Rows carry indices into the
 * setting's own arrays, so painting, buttons and drops read the same data without a second copy.
 * Buttons and drag and drop meet in Conecta and Desconecta, which let the model make the edit,
 * refill the value lists and notify the parent view. OnInitialUpdate has to follow construction,
 * since it fills the lists and installs the drag and drop.
 */
#include "views/settings/vista_entradas.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <tuple>

#include "widgets/arrastre.h"
#include "widgets/controles.h"
#include "widgets/en_bitmap.h"
#include "widgets/etiqueta.h"
#include "widgets/recursos.h"
#include "widgets/traduce.h"
#include "core/avisos.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/edicion_entradas.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "views/settings/filas_ajustes.h"

namespace {

// Bitmaps of the form: the state images, the arrow of the buttons, the grey
// arrows without a new value and the decoration under the value lists.
constexpr int IDB_ESTADO_EDS = 337;
constexpr int IDB_FLECHA_EDS = 338;
constexpr int IDB_FLECHA_GRIS_ARRIBA = 339;
constexpr int IDB_FLECHA_GRIS_ABAJO = 340;
constexpr int IDB_PIE_VALORES = 358;

// Images of the state list.
constexpr int kImgTarjeta = 0;
constexpr int kImgEntrada = 1;
constexpr int kImgLibre = 2;
constexpr int kImgAsignada = 4;
constexpr int kImgSinValorNuevo = 6;

// The strip cut in 16-pixel images, magenta transparent.
std::vector<QPixmap> ImagenesEstado() {
  std::vector<QPixmap> v;
  const QImage tira = BitmapRecurso(IDB_ESTADO_EDS);
  // A remainder narrower than 16 pixels is dropped. The highest image used is number 6, so the
  // strip has to be at least 112 pixels wide for all the states to be drawn.
  for (int x = 0; x + 16 <= tira.width(); x += 16) {
    QPixmap p = QPixmap::fromImage(tira.copy(x, 0, 16, tira.height()));
    p.setMask(p.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    v.push_back(p);
  }
  return v;
}

// Packs red in the low byte and blue in the third: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t ColorSistema(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
         static_cast<uint32_t>(c.blue()) << 16;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The result is the array index stored in the row, and -1 stands for no row, so callers can test a
// missing item and a bad index with one comparison.
int32_t DatoItem(const QListWidgetItem* item) { return item != nullptr ? item->data(Qt::UserRole).toInt() : -1; }

}  // namespace

// Owner drawing of the form's four lists.
class DelegadoEntradas : public QStyledItemDelegate {
 public:
  // The form is the delegate's parent and so destroys it. There is one delegate per list, and the
  // id kept here chooses the drawing in paint.
  DelegadoEntradas(CEDsFormView* form, int id) : QStyledItemDelegate(form), form_(form), id_(id) {
    imagenes_ = ImagenesEstado();
  }

  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    // Paint derives its horizontal positions from the row height as well, so this minimum of 18
    // also sets the least width of the images' columns.
    return QSize(s.width(), std::max(s.height(), 18));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const QRect r = opcion.rect;
    const bool seleccionado = (opcion.state & QStyle::State_Selected) != 0;
    const QPalette& pal = opcion.palette;
    p->save();
    // The button colour matches the Base colour CreaControles gives the lists, so rows and empty
    // space look alike.
    p->fillRect(r, seleccionado ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
    QColor texto = seleccionado ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    const int fila = indice.row();
    const int32_t dato = indice.data(Qt::UserRole).toInt();
    const ADIC_EDS* a = form_->Adic();
    const int h = r.height();
    switch (id_) {
      case IDC_EDS_FISICAS:
        // Red replaces the highlighted text colour too, so a physical input that differs stays red
        // while it is selected.
        if (form_->FilaFisicaRoja(fila)) texto = QColor(255, 0, 0);
        p->setPen(texto);
        p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, indice.data().toString());
        if ((opcion.state & QStyle::State_HasFocus) != 0) {
          p->setPen(QPen(texto, 1, Qt::DotLine));
          p->drawRect(r.adjusted(0, 0, -1, -1));
        }
        break;
      case IDC_LIST_REMOTO:
      case IDC_LIST_LOCAL: {
        // A row whose index no longer fits the data keeps just its background; the break still
        // reaches the restore that balances the save above.
        if (a == nullptr || dato < 0 || dato >= a->num_EDs_log_real) break;
        const ELEM_LOG_ED& e = a->p_elem_log[dato];
        // The two value lists share this drawing and differ in the negation flag they read: the
        // device's for the remote list, the PC's for the local one.
        const bool negada = id_ == IDC_LIST_REMOTO ? e.neg_Rele : e.neg_PC;
        p->setPen(texto);
        // Draws a branch of a tree. With h = 18 the trunk is at left + 9 and the branch runs to
        // left + 13. The first row has no trunk above it, while the lower half is drawn in the
        // last row too, so that it runs on towards the decoration below the list.
        const int x0 = r.left() + h / 2;
        const int x1 = r.left() + 3 * h / 4;
        const int ym = r.top() + h / 2;
        p->drawLine(x0, ym, x1, ym);
        if (fila > 0) p->drawLine(x0, r.top(), x0, ym);
        p->drawLine(x0, ym, x0, r.bottom());
        int x = x1;
        if (negada) {
          // With h = 18 the circle spans about 13 to 28 pixels from the left, inside the 10 to 30
          // band that eventFilter takes as a press on the negation. Changing this geometry means
          // changing that band. A negated input on XUM gets neither circle nor line.
          if (!form_->EsXum()) p->drawEllipse(QRect(x1, r.top() + 1, h - 3, h - 3));
        } else {
          p->drawLine(x1, ym, x1 + h - 3, ym);
        }
        x += h - 3;
        p->drawLine(x, ym, x + 4, ym);
        p->drawText(QRect(x + 6, r.top(), r.right() - x - 6, h), Qt::AlignVCenter | Qt::AlignLeft,
                    Q(EtiquetaLogica(e)));
        break;
      }
      case IDC_EDS_LOGICAS: {
        if (a == nullptr || dato < 0 || dato >= a->num_EDs_log_real) break;
        const ELEM_LOG_ED& e = a->p_elem_log[dato];
        const bool con_nuevo = HayValorNuevoEntradas(form_->Ajuste());
        // Without a new value f stays null, so no assignment is drawn and the state image chosen
        // below is the one for that case.
        const ED_FIS* f = con_nuevo ? EntradaFisicaDe(a, e.ED_fis_PC) : nullptr;
        p->setPen(texto);
        if (f != nullptr) {
          // The columns are fixed whether or not the card is drawn. With h = 18 the card image is
          // at 0, its number at 18, the input image at 28, its number at 46, the state image at 62
          // and the label at 82. Card and input are stored from 0 and shown from 1.
          if (form_->EsXum()) {
            Imagen(p, kImgTarjeta, r.left(), r);
            p->drawText(QRect(r.left() + h, r.top(), 10, h), Qt::AlignVCenter | Qt::AlignLeft,
                        QString::number(f->tarjeta + 1));
          }
          Imagen(p, kImgEntrada, r.left() + h + 10, r);
          p->drawText(QRect(r.left() + 2 * h + 10, r.top(), 16, h), Qt::AlignVCenter | Qt::AlignLeft,
                      QString::number(f->entrada + 1));
        }
        const int estado = !con_nuevo ? kImgSinValorNuevo : (f != nullptr ? kImgAsignada : kImgLibre);
        Imagen(p, estado, r.left() + 2 * h + 26, r);
        p->drawText(QRect(r.left() + 3 * h + 28, r.top(), std::max(0, r.width() - 3 * h - 28), h),
                    Qt::AlignVCenter | Qt::AlignLeft, Q(EtiquetaLogica(e)));
        break;
      }
      default: break;
    }
    p->restore();
  }

 private:
  void Imagen(QPainter* p, int n, int x, const QRect& r) const {
    // A strip that yields fewer images than expected leaves a gap here instead of reading past the
    // vector.
    if (n < 0 || n >= static_cast<int>(imagenes_.size())) return;
    const QPixmap& img = imagenes_[static_cast<std::size_t>(n)];
    p->drawPixmap(x, r.top() + (r.height() - img.height()) / 2, img);
  }

  CEDsFormView* form_;
  int id_;
  std::vector<QPixmap> imagenes_;
};

// Builds the controls but leaves the lists empty. The setting is kept as a plain pointer that the
// destructor does not free, so it has to outlive the form.
CEDsFormView::CEDsFormView(QWidget* vista, NODO_AJUSTE* p_ajuste)
    : QWidget(vista), CPanel(vista), p_ajuste_(p_ajuste) {
  setAutoFillBackground(true);
  comandos_ = TablaComandosMenu(VentanaVista(), {590, 591, 320, 321, 260, 261, 500}, {260, 261});
  menu_ = new CSideBarMenu(this);
  arrastre_ = std::make_unique<CDragDropMgr>();
  CreaControles();
  setGeometry(0, 0, 0, 0);
  show();
}

CEDsFormView::~CEDsFormView() {
  // The manager lets go of the lists before they go.
  arrastre_.reset();
}

// May be null, and the methods that use the result test it before reading the arrays.
ADIC_EDS* CEDsFormView::Adic() const { return AdicEntradas(p_ajuste_); }

// On XUM the form hides the negation headings, draws no circles, ignores presses on the negation
// band and adds the card number to the logical rows. A missing setting or device counts as not
// XUM.
bool CEDsFormView::EsXum() const {
  return p_ajuste_ != nullptr && p_ajuste_->p_LD != nullptr && p_ajuste_->p_LD->tipo_equipo == TIPO_XUM;
}

QListWidget* CEDsFormView::Lista(int id) const {
  switch (id) {
    case IDC_LIST_REMOTO: return lista_remoto_;
    case IDC_LIST_LOCAL: return lista_local_;
    case IDC_EDS_FISICAS: return lista_fisicas_;
    case IDC_EDS_LOGICAS: return lista_logicas_;
    default: return nullptr;
  }
}

void CEDsFormView::CreaControles() {
  auto lista = [this](int id) {
    auto* l = new QListWidget(this);
    PonIdControl(l, id);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setItemDelegate(new DelegadoEntradas(this, id));
    QPalette pal = l->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    l->setPalette(pal);
    return l;
  };
  auto estatico = [this](int id, const char* texto) {
    auto* s = new QLabel(QString::fromUtf8(texto), this);
    PonIdControl(s, id);
    return s;
  };
  auto decoracion = [this]() {
    auto* d = new QLabel(this);
    d->setPixmap(QPixmap::fromImage(BitmapRecurso(IDB_PIE_VALORES)));
    return d;
  };

  titulo_ = new CLabel(this);
  PonIdControl(titulo_, IDC_TITULO_EDS);
  titulo_->setText("Static");
  titulo_->setAlignment(Qt::AlignCenter);

  auto* grupo_actual = new QGroupBox(QString::fromUtf8("Valor actual"), this);
  PonIdControl(grupo_actual, IDC_GRUPO_VALOR_ACTUAL);
  auto* grupo_nuevo = new QGroupBox(QString::fromUtf8("Valor nuevo"), this);
  PonIdControl(grupo_nuevo, IDC_GRUPO_VALOR_NUEVO);
  lista_remoto_ = lista(IDC_LIST_REMOTO);
  lista_local_ = lista(IDC_LIST_LOCAL);
  lista_fisicas_ = lista(IDC_EDS_FISICAS);
  lista_logicas_ = lista(IDC_EDS_LOGICAS);
  QLabel* neg_remoto = estatico(IDC_NEG_REMOTO, "Neg.");
  QLabel* neg_local = estatico(IDC_NEG_LOCAL, "Neg.");

  auto* conectar = new QPushButton(QString::fromUtf8("Conectar"), this);
  PonIdControl(conectar, IDC_CONECTAR);
  auto* desconectar = new QPushButton(QString::fromUtf8("Desconectar"), this);
  PonIdControl(desconectar, IDC_DESCONECTAR);
  auto* flecha_arriba = new QLabel(this);
  PonIdControl(flecha_arriba, IDC_FLECHA_CONECTAR);
  flecha_arriba->setPixmap(QPixmap::fromImage(BitmapRecurso(IDB_FLECHA_GRIS_ARRIBA)));
  // Both grey arrows start hidden; HabilitaControles shows them when there is no new value to
  // edit.
  flecha_arriba->hide();
  auto* flecha_abajo = new QLabel(this);
  PonIdControl(flecha_abajo, IDC_FLECHA_DESCONECTAR);
  flecha_abajo->setPixmap(QPixmap::fromImage(BitmapRecurso(IDB_FLECHA_GRIS_ABAJO)));
  flecha_abajo->hide();
  QLabel* disponibles = new QLabel(QString::fromUtf8("Entradas lógicas disponibles"), this);

  // Each value list, its heading and its decoration inside its group box.
  auto* rejilla = new QGridLayout(this);
  rejilla->addWidget(titulo_, 0, 0, 1, 3);
  rejilla->addWidget(lista_fisicas_, 1, 0, 5, 1);
  // The lists and headings were created as children of the form; adding them to the box's layout
  // makes them children of the box.
  auto enmarca = [&](QGroupBox* grupo, QLabel* neg, QListWidget* l, int columna) {
    rejilla->addWidget(grupo, 1, columna);
    auto* dentro = new QVBoxLayout(grupo);
    dentro->addWidget(neg);
    dentro->addWidget(l);
    dentro->addWidget(decoracion());
  };
  enmarca(grupo_actual, neg_remoto, lista_remoto_, 1);
  enmarca(grupo_nuevo, neg_local, lista_local_, 2);
  // A hidden widget takes no room in a layout, so when the buttons are hidden the grey arrows take
  // their places in this row.
  auto* botones = new QHBoxLayout();
  botones->addWidget(conectar);
  botones->addWidget(flecha_arriba);
  botones->addWidget(desconectar);
  botones->addWidget(flecha_abajo);
  rejilla->addLayout(botones, 2, 1, 1, 2);
  rejilla->addWidget(disponibles, 3, 1, 1, 2);
  rejilla->addWidget(lista_logicas_, 4, 1, 2, 2);

  QObject::connect(lista_fisicas_, &QListWidget::currentRowChanged, this, [this](int) { OnSeleccionFisica(); });
  QObject::connect(conectar, &QPushButton::clicked, this, [this] { OnConectar(); });
  QObject::connect(desconectar, &QPushButton::clicked, this, [this] { OnDesconectar(); });
  // The negation press is seen before the drag and drop's.
  lista_local_->viewport()->installEventFilter(this);
}

// Gives -1 when there are no physical inputs, and 0 when the stored index is out of range: an
// index of 40 among 32 inputs selects the first. The stored index is not corrected here;
// OnSeleccionFisica writes it.
int32_t CEDsFormView::FisicaActual() const {
  const ADIC_EDS* a = Adic();
  if (a == nullptr || a->num_EDs_fis <= 0) return -1;
  if (a->ind_ED_fis_actual < 0 || a->ind_ED_fis_actual >= a->num_EDs_fis) return 0;
  return a->ind_ED_fis_actual;
}

void CEDsFormView::OnInitialUpdate() {
  ASERCION_TEXTO(p_ajuste_ != nullptr && p_ajuste_->tipo_aj == DEDS, "p_ajuste_EDs->tipo_aj == DEDS");
  titulo_->PonNombreFuente("Arial")
      .PonTamanoFuente(18)
      .PonHundido(true)
      .PonColorFondo(QColor(0, 0, 128), QColor(0, 0, 255), true)
      .PonColorTexto(QColor(255, 255, 0));
  TraduceVentana(this);
  // The headings now belong to the group boxes, so each box gets its own pass besides the form's.
  for (QGroupBox* g : findChildren<QGroupBox*>()) TraduceVentana(g);
  const uint32_t cara = ColorSistema(palette().color(QPalette::Button));
  // One bitmap serves both buttons, turned over for Conectar and as stored for Desconectar. If it
  // does not load, the buttons keep just their text.
  for (const auto& [id, voltea] : {std::pair{IDC_CONECTAR, true}, std::pair{IDC_DESCONECTAR, false}}) {
    CEnBitmap flecha;
    if (!flecha.CargaRecurso(QString(":/bitmaps/%1.png").arg(IDB_FLECHA_EDS))) continue;
    // Magenta, the bitmap's background, becomes the button face colour. Its value reads the same
    // with red or blue in the low byte; the face colour does not, hence ColorSistema.
    flecha.ReemplazaColor(0xFF00FF, cara);
    if (voltea) flecha.Voltea(false, true);
    if (auto* b = qobject_cast<QPushButton*>(ItemDialogo(this, id))) b->setIcon(QPixmap::fromImage(flecha.Imagen()));
  }
  HabilitaControles();
  LlenaFisicas();
  LlenaLogicas(0);
  if (EsXum()) {
    MuestraItem(this, IDC_NEG_REMOTO, false);
    MuestraItem(this, IDC_NEG_LOCAL, false);
  }
}

// Can be called again whenever the setting changes, as Refresca does: the states are worked out
// afresh and the drag and drop is installed once.
void CEDsFormView::HabilitaControles() {
  const bool actual = HayValorActualEntradas(p_ajuste_) && Adic() != nullptr;
  const bool nuevo = HayValorNuevoEntradas(p_ajuste_) && Adic() != nullptr;
  HabilitaItem(this, IDC_GRUPO_VALOR_ACTUAL, actual);
  HabilitaItem(this, IDC_LIST_REMOTO, actual);
  for (int id : {IDC_GRUPO_VALOR_NUEVO, IDC_LIST_LOCAL, IDC_CONECTAR, IDC_DESCONECTAR}) HabilitaItem(this, id, nuevo);
  MuestraItem(this, IDC_CONECTAR, nuevo);
  MuestraItem(this, IDC_DESCONECTAR, nuevo);
  MuestraItem(this, IDC_FLECHA_CONECTAR, !nuevo);
  MuestraItem(this, IDC_FLECHA_DESCONECTAR, !nuevo);
  // A form opened without a new value has no drag and drop until a later refresh finds one. Both
  // lists are source and target, because a drop on the value list connects and a drop on the
  // logical list disconnects.
  if (nuevo && !drag_drop_instalado_) {
    static const ENTRADA_DD tabla[] = {
        {IDC_EDS_LOGICAS, DD_ORIGEN | DD_DESTINO}, {IDC_LIST_LOCAL, DD_ORIGEN | DD_DESTINO}, {0, 0}};
    arrastre_->Instala(this, handle(), tabla);
    drag_drop_instalado_ = true;
    // The negation press stays ahead of the manager's filter.
    lista_local_->viewport()->removeEventFilter(this);
    // Qt calls the most recently installed event filter first, so removing and installing this one
    // again moves it to the front.
    lista_local_->viewport()->installEventFilter(this);
  }
}

void CEDsFormView::LlenaFisicas() {
  const ADIC_EDS* a = Adic();
  // Without the blocker, clearing the list and setting the row would run OnSeleccionFisica in the
  // middle of the refill. The explicit call at the end runs it once, with the rows complete.
  const QSignalBlocker bloqueo(lista_fisicas_);
  lista_fisicas_->clear();
  for (int32_t i = 0; a != nullptr && a->p_ED_FIS != nullptr && i < a->num_EDs_fis; ++i) {
    auto* item = new QListWidgetItem(Q(TextoEntradaFisica(p_ajuste_, i)), lista_fisicas_);
    item->setData(Qt::UserRole, i);
  }
  const int32_t actual = FisicaActual();
  if (actual >= 0 && actual < lista_fisicas_->count()) lista_fisicas_->setCurrentRow(actual);
  OnSeleccionFisica();
}

// The choice is written into the setting's data, where FisicaActual finds it for LlenaValores.
// With no current row the title and value lists are emptied and the stored index is left as it
// was.
void CEDsFormView::OnSeleccionFisica() {
  ADIC_EDS* a = Adic();
  QListWidgetItem* item = lista_fisicas_->currentItem();
  if (a == nullptr || item == nullptr) {
    titulo_->setText(QString());
    lista_remoto_->clear();
    lista_local_->clear();
    return;
  }
  const int32_t i = DatoItem(item);
  if (i >= 0 && i < a->num_EDs_fis) a->ind_ED_fis_actual = i;
  RepintaFisicas();
  titulo_->setText(item->text());
  LlenaValores();
}

// Refills both sides for the stored physical input. A side without a value is left empty, and
// otherwise its first row becomes current, which gives Desconectar something to act on.
void CEDsFormView::LlenaValores() {
  const ADIC_EDS* a = Adic();
  const int32_t fisica = FisicaActual();
  for (const auto& [l, copia, hay] : {std::tuple{lista_remoto_, REMOTO, HayValorActualEntradas(p_ajuste_)},
                                       std::tuple{lista_local_, LOCAL, HayValorNuevoEntradas(p_ajuste_)}}) {
    l->clear();
    if (!hay || a == nullptr || fisica < 0) continue;
    for (int32_t i : LogicasDeFisica(a, fisica, copia)) {
      auto* item = new QListWidgetItem(Q(TextoValorLogica(a->p_elem_log[i])), l);
      item->setData(Qt::UserRole, i);
    }
    if (l->count() > 0) l->setCurrentRow(0);
  }
}

// A selection out of range, such as the -1 of a list without a current row, leaves no row chosen.
void CEDsFormView::LlenaLogicas(int seleccion) {
  const ADIC_EDS* a = Adic();
  lista_logicas_->clear();
  for (int32_t i = 0; a != nullptr && a->p_elem_log != nullptr && i < a->num_EDs_log_real; ++i) {
    auto* item = new QListWidgetItem(Q(TextoEntradaLogica(a, i)), lista_logicas_);
    item->setData(Qt::UserRole, i);
  }
  if (seleccion >= 0 && seleccion < lista_logicas_->count()) lista_logicas_->setCurrentRow(seleccion);
}

// The current row is read before LlenaLogicas clears the list, so the selection survives the
// refill.
void CEDsFormView::RefrescaLogicas() { LlenaLogicas(lista_logicas_->currentRow()); }

void CEDsFormView::RepintaFisicas() { lista_fisicas_->viewport()->update(); }

// Asked at paint time, so RepintaFisicas is enough to update the red rows after an edit.
bool CEDsFormView::FilaFisicaRoja(int fila) const { return FisicaDifiere(p_ajuste_, fila); }

// The physical and logical rows are repainted, not rebuilt, because their colours, states and
// assignments are read from the setting while painting. The value lists are refilled, since an
// edit can change which rows they hold.
void CEDsFormView::Refresca() {
  HabilitaControles();
  RepintaFisicas();
  LlenaValores();
  lista_logicas_->viewport()->update();
}

// The local value list is not touched here: Conecta and Desconecta refill it beforehand, and the
// negation press repaints its own row.
void CEDsFormView::Avisa() {
  lista_logicas_->viewport()->update();
  RepintaFisicas();
  if (p_ajuste_ != nullptr) {
    platform::SendWindowMessage(VentanaVista(), WM_REPINTA_GRUPO_AJUSTES,
                                reinterpret_cast<platform::WParam>(p_ajuste_->p_grp_aju), 0);
  }
}

// Takes an index into p_elem_log, whereas Desconecta takes the logical input's number. Callers
// must pass an index in range, as it is used below without another check.
void CEDsFormView::Conecta(int32_t ind_log) {
  const int32_t fisica = DatoItem(lista_fisicas_->currentItem());
  const ADIC_EDS* a = Adic();
  if (a == nullptr || fisica < 0) {
    // Nothing chosen to connect: nothing changes.
    ASERCION_TEXTO(a != nullptr && lista_fisicas_->count() == a->num_EDs_fis, "n_count == p_adic_EDs->num_EDs_fis");
    platform::CurrentUiHost().Beep();
    return;
  }
  const ResultadoEdicionEntradas r = ConectaEntradaLogica(p_ajuste_, ind_log, fisica);
  if (r != ResultadoEdicionEntradas::Hecho) {
    platform::CurrentUiHost().Beep();
    return;
  }
  LlenaValores();
  // LlenaValores has just made row 0 current, so the input now connected is looked up by its
  // number and selected instead.
  const int32_t numero = a->p_elem_log[ind_log].num_ED_log;
  bool hallado = false;
  for (int k = 0; k < lista_local_->count() && !hallado; ++k) {
    const int32_t i = DatoItem(lista_local_->item(k));
    if (i >= 0 && i < a->num_EDs_log_real && a->p_elem_log[i].num_ED_log == numero) {
      lista_local_->setCurrentRow(k);
      hallado = true;
    }
  }
  ASERCION_TEXTO(hallado, "FALSE");
  Avisa();
}

// If the model refuses, the form beeps and neither the lists nor the parent view are refreshed.
void CEDsFormView::Desconecta(int32_t num_ED_log) {
  if (DesconectaEntradaLogica(p_ajuste_, num_ED_log) != ResultadoEdicionEntradas::Hecho) {
    platform::CurrentUiHost().Beep();
    return;
  }
  LlenaValores();
  Avisa();
}

void CEDsFormView::OnConectar() {
  if (!HayValorNuevoEntradas(p_ajuste_)) {
    ASERCION_TEXTO(false, "esta_a_uno ( (void *) & (p_ajuste_EDs->pres_loc), 0)");
    return;
  }
  const int32_t ind_log = DatoItem(lista_logicas_->currentItem());
  if (ind_log < 0) {
    // No logical input chosen: refused, nothing touched.
    ASERCION_TEXTO(false, "0 <= ind");
    platform::CurrentUiHost().Beep();
    return;
  }
  Conecta(ind_log);
}

void CEDsFormView::OnDesconectar() {
  const ADIC_EDS* a = Adic();
  if (!HayValorNuevoEntradas(p_ajuste_) || a == nullptr) {
    ASERCION_TEXTO(false, "esta_a_uno ( (void *) & (p_ajuste_EDs->pres_loc), 0)");
    return;
  }
  const int32_t i = DatoItem(lista_local_->currentItem());
  // The row's index is turned into the logical input's number only after this check, so an empty
  // list ends in a beep.
  if (lista_local_->count() == 0 || i < 0 || i >= a->num_EDs_log_real) {
    platform::CurrentUiHost().Beep();
    return;
  }
  Desconecta(a->p_elem_log[i].num_ED_log);
}

bool CEDsFormView::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == lista_local_->viewport() && evento->type() == QEvent::MouseButtonPress) {
    auto* raton = static_cast<QMouseEvent*>(evento);
    const QPoint punto = raton->position().toPoint();
    QListWidgetItem* item = lista_local_->itemAt(punto);
    // The band is in viewport coordinates and covers the circle or the line drawn in its place, so
    // a press switches the negation either way.
    if (raton->button() == Qt::LeftButton && item != nullptr && !EsXum() && punto.x() >= 10 && punto.x() <= 30 &&
        HayValorNuevoEntradas(p_ajuste_)) {
      if (InvierteNegacionEntrada(p_ajuste_, DatoItem(item)) == ResultadoEdicionEntradas::Hecho) {
        lista_local_->viewport()->update(lista_local_->visualItemRect(item));
        Avisa();
      }
      // The press is consumed even if the model refuses the change, so it neither selects the row
      // nor starts a drag.
      return true;
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

// Returning 1 accepts the drag, with the logical index left in info->datos for OnDragDrop; 0
// refuses it.
platform::LResult CEDsFormView::OnDragEnter(platform::WParam id, DRAGDROPINFO* info) {
  const ADIC_EDS* a = Adic();
  if (info == nullptr || a == nullptr || info->origen == nullptr) return 0;
  auto* lista = qobject_cast<QListWidget*>(info->origen);
  QListWidgetItem* item = lista != nullptr ? lista->itemAt(info->punto) : nullptr;
  const int32_t i = DatoItem(item);
  if (id == IDC_EDS_LOGICAS) {
    if (i < 0 || i >= a->num_EDs_log_real) return 0;
    // An input already assigned in the new value cannot be dragged from here to another physical
    // input; it has to be disconnected first.
    if (TieneAsignacionNueva(a, i)) {
      platform::CurrentUiHost().Beep();
      return 0;
    }
  } else if (id == IDC_LIST_LOCAL) {
    if (item == nullptr) {
      platform::CurrentUiHost().Beep();
      return 0;
    }
    if (i < 0 || i >= a->num_EDs_log_real) {
      ASERCION_TEXTO(false, "i >= 0 && i < p_adic_EDs->num_EDs_log_real");
      return 0;
    }
  } else {
    return 0;
  }
  info->datos = new CDragDropEntero(Q(EtiquetaLogica(a->p_elem_log[i])), i);
  return 1;
}

platform::LResult CEDsFormView::OnDragDrop(platform::WParam id, DRAGDROPINFO* info) {
  // The cast turns away a drag that carries another kind of data, and the index is checked again
  // before use.
  auto* datos = info != nullptr ? dynamic_cast<CDragDropEntero*>(info->datos) : nullptr;
  const ADIC_EDS* a = Adic();
  if (datos == nullptr || a == nullptr) return 0;
  const int32_t i = *datos->Valor();
  if (i < 0 || i >= a->num_EDs_log_real) return 0;
  if (id == IDC_LIST_LOCAL) {
    Conecta(i);
  } else if (id == IDC_EDS_LOGICAS) {
    // Only an input the new value assigns has something to take off.
    if (TieneAsignacionNueva(a, i)) Desconecta(a->p_elem_log[i].num_ED_log);
  } else {
    ASERCION_TEXTO(false, "wp == IDC_EDS_LOGICAS || wp == IDC_LIST_LOCAL");
  }
  return 0;
}

CSideBarMenu* CEDsFormView::ConstruyeMenu() {
  // The same menu object is emptied and filled on every call, so that Paste is enabled or not
  // according to the copy buffer at that moment.
  menu_->clear();
  menu_->AnadeComando(comandos_, 590);
  if (QAction* pegar = menu_->AnadeComando(comandos_, 591)) pegar->setEnabled(EsAjustePegable(p_ajuste_));
  menu_->AnadeSeparador();
  for (const int id : {320, 321, 260, 261, 500}) menu_->AnadeComando(comandos_, id);
  return menu_;
}

// Commands that leave the setting unchanged return from the switch; those that may change it set
// repinta and go on to the common refresh at the end.
void CEDsFormView::OnComandoMenu(int id) {
  if (p_ajuste_ == nullptr) return;
  bool repinta = false;
  switch (id) {
    case 590:
      // The buffer is emptied first so that this setting is its entry 0, the one Paste reads.
      VaciaAjustesCP();
      CopiaAjusteCP(p_ajuste_);
      return;
    case 591: {
      const NODO_AJUSTE* origen = DameAjusteCP(0);
      // Without a compatible copy there is nothing to paste.
      if (origen == nullptr) {
        ASERCION_TEXTO(false, "p_ajuste_orig != NULL");
        return;
      }
      if (!CopyPasteAjustesCompatibles(p_ajuste_, origen)) {
        ASERCION_TEXTO(false, "CopyPasteAjustesCompatibles (p_ajuste_dest, p_ajuste_orig) == true");
        return;
      }
      PegaAjusteCP(p_ajuste_, origen);
      repinta = true;
      break;
    }
    case 320: platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 320, 0); return;
    // A false result from the defaults dialog skips the refresh.
    case 321: repinta = PonValoresPorDefectoDlg(p_ajuste_->p_LD, p_ajuste_, true); break;
    case 260: ExportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 0, 1); return;
    case 261:
      ImportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 1);
      repinta = true;
      break;
    // Differs from command 260 only in the fourth argument, 1 instead of 0.
    case 500: ExportaAjustes(p_ajuste_->p_grp_aju, nullptr, p_ajuste_, 1, 1); return;
    default: return;
  }
  if (!repinta) return;
  // This form is refreshed first, then the main window is told to repaint the settings.
  Refresca();
  platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
}

void CEDsFormView::contextMenuEvent(QContextMenuEvent* evento) {
  // The menu blocks until it closes and gives null when dismissed without a choice. The action's
  // data holds the command id.
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

platform::LResult CEDsFormView::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  if (id == WM_LEE_AJUSTES_PANEL) {
    OnLeeAjustesEquipo();
    return 0;
  }
  if (id == MensajeDDDragEnter()) return OnDragEnter(wparam, reinterpret_cast<DRAGDROPINFO*>(lparam));
  if (id == MensajeDDDragDrop()) return OnDragDrop(wparam, reinterpret_cast<DRAGDROPINFO*>(lparam));
  // An aborted drag needs no undoing, because the setting is not edited until the drop.
  if (id == MensajeDDDragAbort()) {
    ASERCION_TEXTO(drag_drop_instalado_, "drag_drop_instalado == true");
    return 0;
  }
  return CPanel::HandleMessage(id, wparam, lparam);
}

void CEDsFormView::OnLeeAjustesEquipo() {
  // The form is refreshed only if the read reports success; otherwise it goes on showing what it
  // had.
  if (p_ajuste_ != nullptr && LeeAjustesIniciales(p_ajuste_->p_LD, VentanaVista())) Refresca();
}
