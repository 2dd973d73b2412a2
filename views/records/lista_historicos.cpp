/*
 * Shows the measurement history records of a device as a list with two text lines per row, the
 * maxima above the minima. ConstruyeColumnas derives the variable columns from the groups of
 * magnitudes found in the device's records. Rellena then copies the record pointers into
 * mostrados_, sorts them and makes one item per pointer, and items and delegate ask TextosCelda
 * for their text by row number. Row i must therefore match mostrados_[i]. The selection lives in
 * the records between rebuilds, so GuardaSeleccion has to run before rows are thrown away. Order,
 * interval mode and reference time belong to the device, not to the widget.
 */
#include "views/records/lista_historicos.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <unordered_set>

#include "widgets/controles.h"
#include "widgets/nodos_arbol.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "model/claves_fecha.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "platform/replace_destination.h"
#include "platform/ui_host.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/ayudas_listas.h"
#include "views/records/preguntas_registros.h"

namespace {

constexpr int kIdLista = 3456;
constexpr int kAnchoGrupo = 120;
constexpr int kMargenHora = 7;
// Columns 0 to 2 are fixed: saved mark, time and the MAX/min label. Group k is shown in column 3 +
// k, so claves_[2] is column 5.
constexpr int kPrimeraColumnaGrupo = 3;
// The kind of record the device is asked for.
constexpr const char* kTipoHistoricos = "HISTORICOS";
// Values kept in the device's campo_orden_historicos: -2 orders by the saved mark (column 0), -1
// by time (column 1). Another value ends in an assertion in OrdenaHistoricos and PonMarca.
constexpr int kCodigoMarcas = -2;
constexpr int kCodigoHora = -1;

const QColor kFondoSeleccion(0, 0, 128);
const QColor kColorMaximo(0, 0, 255);
const QColor kColorMinimo(128, 0, 0);

std::string Tr(const char* clave) { return Traduce(clave); }

// A record's time as the sort sees it, with its saved mark.
struct CLAVE_ORDEN {
  // The date key is worked out once per record before sorting, instead of twice in each
  // comparison.
  CLAVE_FECHA_REG fecha;
  uint8_t guardado;
  HISTORICO_REG* r;
};

CLAVE_ORDEN ClaveOrden(HISTORICO_REG* r) {
  return {ClaveFechaRegistro(r->fecha), r->guardado, r};
}

// <0 when a's stamp goes first, as ComparaFechasRegistro.
int ComparaHora(const CLAVE_ORDEN& a, const CLAVE_ORDEN& b, bool ascendente) {
  return ComparaClavesFecha(a.fecha, b.fecha, ascendente ? 1 : 0);
}

// As ComparaBytes: with mayores_primero the saved records first.
int ComparaMarca(uint8_t a, uint8_t b, bool mayores_primero) {
  if (a == b) return 0;
  if (mayores_primero) return a > b ? -1 : 1;
  return a < b ? -1 : 1;
}

// Reorders the pointers only; the records stay where they are. Keys are built, sorted and their
// pointers written back over the vector. The sort is stable, so records equal in both time and
// mark keep their incoming order, and an unknown campo leaves the vector as it came.
void OrdenaHistoricos(std::vector<HISTORICO_REG*>* registros, int32_t campo, bool ascendente) {
  std::vector<CLAVE_ORDEN> claves;
  claves.reserve(registros->size());
  for (HISTORICO_REG* r : *registros) claves.push_back(ClaveOrden(r));
  if (campo == kCodigoMarcas) {
    std::stable_sort(claves.begin(), claves.end(), [&](const CLAVE_ORDEN& a, const CLAVE_ORDEN& b) {
      // Ascending here means saved records first: marks 0, 1, 0 come out as 1, 0, 0. Inside each
      // block time runs ascending in both directions, since only the mark follows the user's
      // choice.
      const int m = ComparaMarca(a.guardado, b.guardado, ascendente);
      return m != 0 ? m < 0 : ComparaHora(a, b, true) < 0;
    });
  } else if (campo == kCodigoHora) {
    std::stable_sort(claves.begin(), claves.end(), [&](const CLAVE_ORDEN& a, const CLAVE_ORDEN& b) {
      // Records with the same time put the saved one first, whichever way the time runs.
      const int h = ComparaHora(a, b, ascendente);
      return h != 0 ? h < 0 : ComparaMarca(a.guardado, b.guardado, true) < 0;
    });
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
  for (std::size_t i = 0; i < claves.size(); ++i) (*registros)[i] = claves[i].r;
}


std::string TextoHora(const HISTORICO_REG& r, const LOGICAL_DEVICE* p_LD, const std::string& formato) {
  // In interval mode the stamp is formatted against the reference taken by OnDobleClicFila, and
  // formato is not used.
  if (p_LD != nullptr && p_LD->con_intervalo_historicos) {
    return FormateaFechaRegistro(r.fecha, p_LD->ref_intervalo_historicos, true);
  }
  return FormateaFechaHora(r.fecha, formato.c_str());
}

// A row: its texts come from the record when asked.
class ItemHistorico : public QTreeWidgetItem {
 public:
  // Keeps a row number, not a record, so an item is only meaningful while mostrados_ has the order
  // it was created with. Rellena renews both together.
  ItemHistorico(const CHistoricosListCtrl* lista, int fila) : lista_(lista), fila_(fila) {}
  QVariant data(int columna, int rol) const override {
    // Other roles, such as selection colours or alignment, stay with the stock item.
    if (rol != Qt::DisplayRole) return QTreeWidgetItem::data(columna, rol);
    std::string arriba;
    std::string abajo;
    lista_->TextosCelda(fila_, columna, &arriba, &abajo);
    // The delegate paints the two lines itself; this joined text serves Qt's own queries, such as
    // the width in sizeHint.
    return QString::fromStdString(abajo.empty() ? arriba : arriba + "\n" + abajo);
  }

 private:
  const CHistoricosListCtrl* lista_;
  int fila_;
};

// Draws the two lines of every cell.
class DelegadoHistoricos : public QStyledItemDelegate {
 public:
  // The list is the parent, so Qt deletes the delegate together with it.
  explicit DelegadoHistoricos(CHistoricosListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}

  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    return QSize(QStyledItemDelegate::sizeHint(opcion, indice).width(), lista_->AltoFila());
  }

  // Paints the whole cell without calling the base class, so background, separator, focus frame
  // and text all have to be drawn here. The save and restore pair keeps pen and font from leaking
  // into the next cell.
  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const int fila = indice.row();
    const int columna = indice.column();
    ASERCION_TEXTO(fila >= 0 && static_cast<std::size_t>(fila) < lista_->Mostrados().size(), "p_hist_reg != NULL");
    // A row number without a record behind it draws nothing, as the index would run past
    // mostrados_.
    if (fila < 0 || static_cast<std::size_t>(fila) >= lista_->Mostrados().size()) return;
    const QRect r = opcion.rect;
    const bool seleccionada = (opcion.state & QStyle::State_Selected) != 0;
    dc->save();
    dc->setPen(Qt::black);
    if (seleccionada) {
      dc->fillRect(r, kFondoSeleccion);
    } else {
      dc->fillRect(r, lista_->palette().color(QPalette::Base));
      // The separator takes the bottom pixel of the row, the extra one that AltoFila adds.
      dc->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    if ((opcion.state & QStyle::State_HasFocus) != 0) {
      QStyleOptionFocusRect foco;
      // The frame ends one pixel higher so that it does not cover the separator.
      foco.rect = r.adjusted(0, 0, 0, -1);
      foco.state = opcion.state;
      foco.backgroundColor = seleccionada ? kFondoSeleccion : lista_->palette().color(QPalette::Base);
      lista_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &foco, dc, lista_);
    }
    std::string arriba;
    std::string abajo;
    lista_->TextosCelda(fila, columna, &arriba, &abajo);
    QFont fuente = opcion.font;
    if (columna == 2) fuente = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    dc->setFont(fuente);
    const QFontMetrics fm(fuente);
    const int linea = fm.height() + fm.leading();
    const QRect sup(r.left(), r.top(), r.width(), linea);
    const QRect inf(r.left(), r.top() + linea, r.width(), linea);
    // Unselected cells use black for mark and time, blue for the upper line from column 2 on and
    // dark red for the lower one. On the dark selection background both lines turn white.
    const QColor color_sup = seleccionada ? QColor(Qt::white) : columna < 2 ? QColor(Qt::black) : kColorMaximo;
    const QColor color_inf = seleccionada ? QColor(Qt::white) : kColorMinimo;
    const LOGICAL_DEVICE* p_LD = lista_->Equipo();
    int alineacion = Qt::AlignLeft;
    QRect caja = sup;
    if (columna == 1) {
      // Matches the header alignment set by PonColumnaHora: intervals sit at the right with the
      // margin on that side, full times at the left with the margin before them.
      if (p_LD != nullptr && p_LD->con_intervalo_historicos) {
        alineacion = Qt::AlignRight;
        caja.adjust(0, 0, -kMargenHora, 0);
      } else {
        caja.adjust(kMargenHora, 0, 0, 0);
      }
    } else if (columna >= kPrimeraColumnaGrupo) {
      alineacion = Qt::AlignRight;
    }
    dc->setPen(color_sup);
    dc->drawText(caja, alineacion | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(arriba));
    // Mark and time have no lower text, so those cells draw just the upper line.
    if (!abajo.empty()) {
      dc->setPen(color_inf);
      QRect caja_inf = inf;
      // Takes over the side edges of the upper box, margin included, so that both lines align.
      caja_inf.setLeft(caja.left());
      caja_inf.setRight(caja.right());
      dc->drawText(caja_inf, alineacion | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(abajo));
    }
    dc->restore();
  }

 private:
  CHistoricosListCtrl* lista_;
};

}  // namespace

// Shared by every list of this class. At 0, column 2 shows the record's n_meds in place of MAX,
// and the flag also changes how the group values are formatted; OnColumnClick flips it.
int CHistoricosListCtrl::formato_normal = 1;
// Widths of the fixed columns in pixels, read by the constructor and written back by the
// destructor, so the next list opens with the last ones used.
int CHistoricosListCtrl::anchos[3] = {42, 150, 32};
uint32_t CHistoricosListCtrl::columnas_usuario = 0;

// Collects the distinct groups of four magnitude numbers in the records. A set both drops repeats
// and fixes the order: three records with groups A, B and A give two columns, in key order and not
// in the order met.
std::vector<CLAVE_HISTORICO> ClavesHistoricos(const std::vector<HISTORICO_REG*>& registros) {
  std::set<CLAVE_HISTORICO> claves;
  bool avisado = false;
  for (const HISTORICO_REG* r : registros) {
    // Whatever count a record carries, the index stays below MAX_MEDS_HISTORICO; a negative count
    // is read as no measurements.
    const int32_t n = std::clamp<int32_t>(r->n_meds, 0, MAX_MEDS_HISTORICO);
    for (int32_t i = 0; i < n; ++i) {
      CLAVE_HISTORICO k;
      std::copy(r->meds[i].num_mags, r->meds[i].num_mags + 4, k.begin());
      if (claves.count(k) != 0) continue;
      // Once the limit is reached, new groups get no column, so the first ones met win. The
      // assertion fires once per call, however many groups are left out.
      if (static_cast<int>(claves.size()) + 1 > MAX_MAGS_LISTA_HISTS) {
        if (!avisado) ASERCION_TEXTO(false, "p_mags_cols->n_elems + 1 <= MAX_MAGS_LISTA_HISTS");
        avisado = true;
        continue;
      }
      claves.insert(k);
    }
  }
  return {claves.begin(), claves.end()};
}

// Writes tab-separated text with two lines per record. The columns come from all the records of
// the device, not just those in registros, so a group can have a column even if no exported record
// contains it; without a device there are no group columns. Returns false, after telling the user,
// when the file cannot be written.
bool ExportaHistoricosXLS(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& registros, const HEXPORT_REGS& h) {
  TextoEstado(-1, -1, Traduce("Exportando históricos"));
  const std::vector<CLAVE_HISTORICO> claves =
      ClavesHistoricos(p_LD != nullptr && p_LD->p_historicos != nullptr ? *p_LD->p_historicos
                                                                        : std::vector<HISTORICO_REG*>());
  const char* fin = "\r\n";
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char hora[64];
  std::strftime(hora, sizeof hora, "%d/%m/%y %H:%M:%S", &tm);
  std::string texto = std::string(hora) + fin;
  std::string ruta = Formato(TraduceFormato("Registros\\Historicos de Medidas: %d elementos"),
                             static_cast<int>(registros.size()));
  DamePathElemento(p_LD, &ruta);
  texto += ruta + fin + fin;
  const bool intervalo = p_LD != nullptr && p_LD->con_intervalo_historicos;
  std::vector<std::string> titulos = {Tr("RegsSals"), Tr(intervalo ? "Intervalo" : "Hora"), "M|m"};
  for (const CLAVE_HISTORICO& k : claves) titulos.push_back(TextoListaMagnitudesHistorico(p_LD, k.data()));
  ASERCION_TEXTO(titulos.size() >= 3, "n_cols >= 3");
  for (std::size_t i = 0; i < titulos.size(); ++i) texto += (i > 0 ? "\t" : "") + titulos[i];
  texto += fin;
  const std::string formato = Tr("%d/%m/%Y %H:%M:%S");
  for (const HISTORICO_REG& r : registros) {
    // A saved record starts with "#" and another with an empty field. The lower line leaves mark
    // and time empty, so its "min" falls under "MAX".
    std::string sup = r.guardado == 1 ? "#\t" : "\t";
    sup += FormateaFechaHora(r.fecha, formato.c_str()) + "\tMAX\t";
    std::string inf = "\t\tmin\t";
    for (std::size_t i = 0; i < claves.size(); ++i) {
      std::string max;
      std::string min;
      FormateaMagnitudesHistorico(p_LD, &max, &min, r, claves[i].data(), true);
      // The last group ends in a space and not in a tab, which would open one more column.
      const char* sep = i + 1 < claves.size() ? "\t" : " ";
      sup += max + sep;
      inf += min + sep;
    }
    texto += sup + fin + inf + fin;
  }
  int error = 0;
  const bool escrito = EscribeListadoRegistros(h.path, h.sobreescribir != 0, texto, &error);
  // The status text goes before either message box, so it does not stay up while the user reads
  // the message.
  BorraTextoEstado();
  if (!escrito) {
    MensajeFalloEscritura(h.path, error, TEXTO_ENTORNO("No se puede exportar a Excel"), __FILE__, __LINE__);
    return false;
  }
  MensajeBox("%s", Formato(TraduceFormato("Se han exportado %d históricos de medidas"),
                           static_cast<int>(registros.size())).c_str());
  return true;
}

void RegistraListadoHistoricos() {
  // Takes the current table, replaces one entry and stores it again, which leaves the entries
  // registered by others untouched.
  SALIDAS_REGISTROS s = SalidasRegistros();
  s.ExportaHistoricosXLS = ExportaHistoricosXLS;
  FijaSalidasRegistros(s);
}

// The order of the steps matters: the fixed columns come first, then the group columns, then the
// rows. Rellena selects across the last column and the cell texts need claves_, so
// ConstruyeColumnas has to run before it.
CHistoricosListCtrl::CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  PonIdControl(this, kIdLista);
  setAllColumnsShowFocus(true);
  setItemDelegate(new DelegadoHistoricos(this));
  setColumnCount(kPrimeraColumnaGrupo);
  headerItem()->setText(0, QString::fromUtf8(Traduce("RegsSals")));
  headerItem()->setText(2, QStringLiteral("M|m"));
  VigilaColumnas(&columnas_usuario);
  for (int c = 0; c < kPrimeraColumnaGrupo; ++c) PonAnchoColumna(c, anchos[c]);
  PonColumnaHora();
  QHeaderView* cabecera = header();
  cabecera->setSectionsClickable(true);
  cabecera->setSortIndicatorShown(false);
  cabecera->setStretchLastSection(false);
  QObject::connect(cabecera, &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // Mouse events over the header go to its viewport, so the filter has to sit there for
  // eventFilter to see double-clicks on the dividers.
  cabecera->viewport()->installEventFilter(this);
  ConstruyeColumnas();
  PonMarca();
  Rellena();
  menu_ = TablaComandosMenu(VentanaVista(), {600, 260, 261, 500, 501}, {260, 261});
  menu_popup_ = new CSideBarMenu(this);
  menu_popup_->SetBarText(QString::fromUtf8(Traduce("Históricos de medidas")));
}

// Stores the selection in the records, so that another list on the same device can restore it. The
// records must still exist at this point, because their marks are written through mostrados_.
CHistoricosListCtrl::~CHistoricosListCtrl() {
  GuardaSeleccion();
  for (int c = 0; c < kPrimeraColumnaGrupo; ++c) anchos[c] = columnWidth(c);
}

// No rows for the base class: Rellena creates the items of this list itself.
std::vector<FILA_REGISTRO> CHistoricosListCtrl::DameFilas() const { return {}; }

// Two text lines plus one pixel for the separator: with a font height of 15 and a leading of 1 the
// row is 2 * 16 + 1 = 33 pixels high.
int CHistoricosListCtrl::AltoFila() const {
  const QFontMetrics fm(font());
  return 2 * (fm.height() + fm.leading()) + 1;
}

void CHistoricosListCtrl::PonColumnaHora() {
  const LOGICAL_DEVICE* p_LD = Equipo();
  const bool intervalo = p_LD != nullptr && p_LD->con_intervalo_historicos;
  headerItem()->setText(1, QString::fromUtf8(Traduce(intervalo ? "Intervalo" : "Hora")));
  headerItem()->setTextAlignment(1, (intervalo ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void CHistoricosListCtrl::PonMarca() {
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  // Translates the stored sort code into its column: -2 gives 0, -1 gives 1, and another value
  // gives -1, which asserts and sets no mark.
  const int columna = p_LD->campo_orden_historicos == kCodigoMarcas ? 0
                      : p_LD->campo_orden_historicos == kCodigoHora ? 1
                                                                     : -1;
  if (columna < 0) {
    ASERCION_TEXTO(false, "false");
    return;
  }
  PonMarcaOrden(this, columna, p_LD->orden_ascendente_historicos ? 1 : 0);
}

// To be called whenever records have been added or removed, and before Rellena, since either
// change can make groups appear or vanish.
void CHistoricosListCtrl::ConstruyeColumnas() {
  LOGICAL_DEVICE* p_LD = Equipo();
  claves_previas_ = std::move(claves_);
  claves_ = p_LD != nullptr && p_LD->p_historicos != nullptr ? ClavesHistoricos(*p_LD->p_historicos)
                                                             : std::vector<CLAVE_HISTORICO>();
  const int n = kPrimeraColumnaGrupo + static_cast<int>(claves_.size());
  setColumnCount(n);
  for (std::size_t k = 0; k < claves_.size(); ++k) {
    const int c = kPrimeraColumnaGrupo + static_cast<int>(k);
    headerItem()->setText(c, QString::fromStdString(TextoListaMagnitudesHistorico(p_LD, claves_[k].data())));
    headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    headerItem()->setToolTip(c, TextoTipCabecera(TextoMagnitudesHistorico(p_LD, claves_[k].data())));
    // Group columns return to this width at each rebuild; the user's widths last only for the
    // fixed columns.
    setColumnWidth(c, kAnchoGrupo);
  }
}

// The one source of cell text, for the painter and for the items. Both strings are emptied first,
// so a row or column out of range yields blank text and not the leftovers of a previous call.
void CHistoricosListCtrl::TextosCelda(int fila, int columna, std::string* arriba, std::string* abajo) const {
  arriba->clear();
  abajo->clear();
  if (fila < 0 || static_cast<std::size_t>(fila) >= mostrados_.size()) return;
  const HISTORICO_REG& r = *mostrados_[static_cast<std::size_t>(fila)];
  switch (columna) {
    case 0: *arriba = TextoMarcaRegistro(r.guardado); return;
    case 1: *arriba = TextoHora(r, Equipo(), formato_hora_); return;
    case 2:
      *arriba = formato_normal != 0 ? std::string("MAX") : Formato("n_meds=%d", static_cast<int>(r.n_meds));
      *abajo = "min";
      return;
    default: break;
  }
  // Column 3 gives group 0. A negative column wraps round to a huge number, so the single test
  // below rejects it as well.
  const std::size_t k = static_cast<std::size_t>(columna - kPrimeraColumnaGrupo);
  if (k >= claves_.size()) return;
  FormateaMagnitudesHistorico(Equipo(), arriba, abajo, r, claves_[k].data(), formato_normal != 0);
}

// Copies the widget's selection into the records, pairing item i with mostrados_[i]. It has to run
// while both still have the same order, that is, before Rellena or clear().
void CHistoricosListCtrl::GuardaSeleccion() {
  for (int i = 0; i < topLevelItemCount() && static_cast<std::size_t>(i) < mostrados_.size(); ++i) {
    mostrados_[static_cast<std::size_t>(i)]->seleccionado = topLevelItem(i)->isSelected() ? 1 : 0;
  }
}

// Builds the rows again from the device's records and restores the selection from their marks.
// Selection changes not yet stored by GuardaSeleccion are lost here.
void CHistoricosListCtrl::Rellena() {
  LOGICAL_DEVICE* p_LD = Equipo();
  setUpdatesEnabled(false);
  clear();
  // Translated once per fill, as TextosCelda needs it for each time cell it is asked for.
  formato_hora_ = Tr("%d/%m/%Y %H:%M:%S");
  mostrados_.clear();
  if (p_LD != nullptr && p_LD->p_historicos != nullptr) {
    // A copy of the pointers, so sorting the view does not reorder the device's own list. The
    // records still belong to the device.
    mostrados_ = *p_LD->p_historicos;
    OrdenaHistoricos(&mostrados_, p_LD->campo_orden_historicos, p_LD->orden_ascendente_historicos);
  }
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(mostrados_.size()));
  for (std::size_t i = 0; i < mostrados_.size(); ++i) items.push_back(new ItemHistorico(this, static_cast<int>(i)));
  addTopLevelItems(items);
  // Ranges are gathered and applied in one go, so the selection changes once and not once per row.
  QItemSelection seleccion;
  int primera = -1;
  int ultima = -1;
  const int columnas = columnCount();
  for (std::size_t i = 0; i < mostrados_.size(); ++i) {
    if (mostrados_[i]->seleccionado != 1) continue;
    const int f = static_cast<int>(i);
    const QModelIndex a = indexFromItem(items[f], 0);
    const QModelIndex b = indexFromItem(items[f], columnas - 1);
    seleccion.select(a, b);
    if (primera < 0) primera = f;
    ultima = f;
  }
  if (!seleccion.isEmpty()) selectionModel()->select(seleccion, QItemSelectionModel::Select);
  const bool ascendente = p_LD == nullptr || p_LD->orden_ascendente_historicos;
  // Keeps the same record in view when the time order is reversed. With ten records at different
  // times and the 3rd and 7th selected, ascending picks row 2 and descending picks row 7, both the
  // 3rd record.
  const int visible = ascendente ? primera : ultima;
  if (visible >= 0) scrollToItem(items[visible]);
  setFocus();
  setUpdatesEnabled(true);
  if (VentanaVista() != platform::kNoWindow) {
    const std::string titulo = TituloRegistros(p_LD, Tr("Históricos de medidas"), static_cast<int>(mostrados_.size()));
    // The text belongs to a local string, so the receiver has to copy it if it wants to keep it.
    platform::SendWindowMessage(VentanaVista(), WM_TITULO_VISTA, reinterpret_cast<platform::WParam>(titulo.c_str()),
                                0);
  }
}

void CHistoricosListCtrl::OnColumnClick(int columna) {
  LOGICAL_DEVICE* p_LD = Equipo();
  ASERCION_TEXTO(columna >= 0, "pnmlv->iSubItem >= 0");
  if (p_LD == nullptr || columna < 0) return;
  // The label and group columns do not sort. With the special keys held, a click on them switches
  // the text format, and a repaint is enough because the texts are made on demand.
  if (columna >= 2) {
    if (TeclasEspeciales()) {
      formato_normal = formato_normal != 0 ? 0 : 1;
      viewport()->update();
    }
    return;
  }
  const int32_t codigo = columna == 0 ? kCodigoMarcas : kCodigoHora;
  // Done before the sort field changes, because afterwards the column that carried the old mark is
  // no longer known.
  PonMarcaOrden(this, p_LD->campo_orden_historicos == kCodigoMarcas ? 0 : 1, -1);
  // A click on the current column reverses it and another column starts ascending. From time
  // ascending, a click on column 1 gives time descending; a click on column 0 then gives marks
  // ascending, saved ones first.
  if (codigo == p_LD->campo_orden_historicos) {
    p_LD->orden_ascendente_historicos = !p_LD->orden_ascendente_historicos;
  } else {
    p_LD->campo_orden_historicos = codigo;
    p_LD->orden_ascendente_historicos = true;
  }
  PonMarca();
  // The widget still shows the old order here, so each item still matches its record.
  GuardaSeleccion();
  Rellena();
}

// Switches interval mode. When it is off, the record of the row becomes the reference; when it is
// on, a double-click on any valid row turns it off.
void CHistoricosListCtrl::OnDobleClicFila(int fila) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (fila < 0 || static_cast<std::size_t>(fila) >= mostrados_.size()) {
    platform::CurrentUiHost().Beep();
    return;
  }
  if (p_LD == nullptr) return;
  if (p_LD->con_intervalo_historicos) {
    p_LD->con_intervalo_historicos = false;
  } else {
    const HISTORICO_REG& r = *mostrados_[static_cast<std::size_t>(fila)];
    // A stamp that cannot be read is no use as a reference, so the mode stays off.
    if (FormatoMalo(r.fecha)) return;
    p_LD->ref_intervalo_historicos = r.fecha;
    p_LD->con_intervalo_historicos = true;
  }
  PonColumnaHora();
  PonMarca();
  // No refill is needed: neither order nor rows change, and the time texts are made again while
  // painting.
  viewport()->update();
}

void CHistoricosListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  const QModelIndex indice = indexAt(evento->position().toPoint());
  // A double-click below the last row arrives as -1, which OnDobleClicFila answers with a beep.
  OnDobleClicFila(indice.isValid() ? indice.row() : -1);
}

bool CHistoricosListCtrl::eventFilter(QObject* objeto, QEvent* evento) {
  // A double-click on a divider keeps the width.
  if (objeto == header()->viewport() && evento->type() == QEvent::MouseButtonDblClick &&
      EnDivisorCabecera(header(), static_cast<QMouseEvent*>(evento)->position().toPoint())) {
    return true;
  }
  return CListaRegistros::eventFilter(objeto, evento);
}

void CHistoricosListCtrl::paintEvent(QPaintEvent* evento) {
  // Only an empty list paints the message, and then the base class does not paint at all.
  if (topLevelItemCount() > 0) {
    CListaRegistros::paintEvent(evento);
    return;
  }
  QPainter dc(viewport());
  PintaMensajeListaVacia(&dc, viewport(), Traduce("No hay históricos de medidas que mostrar"));
}

void CHistoricosListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  menu_popup_->clear();
  menu_popup_->AnadeComando(menu_, 600);
  menu_popup_->AnadeSeparador();
  menu_popup_->AnadeComando(menu_, 260);
  QAction* abrir = menu_popup_->AnadeComando(menu_, 261);
  const LOGICAL_DEVICE* p_LD = Equipo();
  const bool emulada = p_LD != nullptr && p_LD->p_ses != nullptr && p_LD->p_ses->p_ses_int != nullptr &&
                       p_LD->p_ses->p_ses_int->tipo == SES_EMULACION;
  // Opening from files is offered only when the device's session is an emulation; a missing
  // session disables it too.
  if (abrir != nullptr) abrir->setEnabled(emulada);
  menu_popup_->AnadeComando(menu_, 500);
  menu_popup_->AnadeComando(menu_, 501);
  // The menu runs its own event loop, during which the list can be destroyed. The handle is copied
  // to a local first, so the test afterwards does not touch a dead object. The dialogs further
  // down follow the same pattern.
  const platform::WindowHandle yo = handle();
  QAction* elegida = menu_popup_->exec(evento->globalPos());
  if (elegida != nullptr && platform::IsWindowAlive(yo)) OnComandoMenu(elegida->data().toInt());
}

void CHistoricosListCtrl::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Delete) {
    // The Delete key acts on the selected rows, without the scope dialog.
    OnBorrar(1);
    return;
  }
  CListaRegistros::keyPressEvent(evento);
}

// Passes 1 because these commands come from the list's own menu: printing and deleting then take
// the selected rows without asking the scope, and for saving it is the preselected choice.
void CHistoricosListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnSeleccionarTodo(); return;
    case 260: OnGuardar(1); return;
    case 261: OnAbrir(); return;
    case 500: OnImprimir(1); return;
    case 501: OnBorrar(1); return;
    default: return;
  }
}

void CHistoricosListCtrl::OnSeleccionarTodo() {
  if (mostrados_.empty()) {
    MensajeBox("%s", Traduce("No hay históricos"));
    return;
  }
  selectAll();
}

void CHistoricosListCtrl::SeleccionaUltima() {
  const int n = topLevelItemCount();
  if (n == 0) return;
  clearSelection();
  QTreeWidgetItem* ultima = topLevelItem(n - 1);
  ultima->setSelected(true);
  // NoUpdate moves the focus alone, leaving the selection made on the line before.
  setCurrentItem(ultima, 0, QItemSelectionModel::NoUpdate);
  scrollToItem(ultima);
}

// Returns the records in row order; REG_TODOS takes each row and any other estado just the
// selected ones. The pointers still belong to the device and stop being valid when OnBorrar
// deletes their records.
std::vector<HISTORICO_REG*> CHistoricosListCtrl::Elegidos(int32_t estado) const {
  std::vector<HISTORICO_REG*> v;
  for (int i = 0; i < topLevelItemCount() && static_cast<std::size_t>(i) < mostrados_.size(); ++i) {
    if (estado == REG_TODOS || topLevelItem(i)->isSelected()) v.push_back(mostrados_[static_cast<std::size_t>(i)]);
  }
  return v;
}

void CHistoricosListCtrl::OnPedir() {
  if (!TieneNivelConsulta()) {
    // The request ends here whatever this call answers.
    CompruebaPermiso(10);
    return;
  }
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  // Read before the dialog opens, as the keys may be released by the time it closes.
  const bool teclas = TeclasEspeciales();
  PETICION_REGISTROS peticion{};
  const std::string titulo = Tr("Pedir HISTÓRICOS");
  const platform::WindowHandle yo = handle();
  if (!PreguntaPeticionRegistros(this, titulo.c_str(), p_LD, ITEM_HISTORICOS, &peticion)) return;
  if (!platform::IsWindowAlive(yo)) return;
  std::vector<HISTORICO_REG> recibidos;
  const bool ok = PedirHistoricos(&recibidos, kTipoHistoricos, peticion, p_LD, p_LD->p_ses, teclas);
  // The list, and the session with the device, may have gone meanwhile.
  if (!platform::IsWindowAlive(yo) || !ok) return;
  if (recibidos.empty()) {
    MensajeBox("%s", Traduce("No hay históricos"));
    return;
  }
  clearSelection();
  AnadeHistoricos(p_LD, recibidos);
  // The new records may bring groups without a column yet, so the columns go before the rows.
  ConstruyeColumnas();
  Rellena();
}

void CHistoricosListCtrl::OnGuardar(int preselect) {
  // Brings the marks up to date, since seleccionadas is read from them; its entry i belongs to
  // filas[i].
  GuardaSeleccion();
  std::vector<bool> seleccionadas;
  seleccionadas.reserve(mostrados_.size());
  for (const HISTORICO_REG* r : mostrados_) seleccionadas.push_back(r->seleccionado == 1);
  // A local copy that outlives the list if it is destroyed during the call.
  const std::vector<HISTORICO_REG*> filas = mostrados_;
  const platform::WindowHandle yo = handle();
  const bool escrito = GuardaHistoricos(Equipo(), filas, seleccionadas, preselect);
  if (escrito && platform::IsWindowAlive(yo)) Rellena();
}

void CHistoricosListCtrl::OnAbrir() {
  const platform::WindowHandle yo = handle();
  const bool cambiada = AbreHistoricos(Equipo());
  if (!cambiada || !platform::IsWindowAlive(yo)) return;
  ConstruyeColumnas();
  Rellena();
}

void CHistoricosListCtrl::OnImprimir(int seleccion) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (mostrados_.empty()) {
    MensajeBox("%s", Traduce("No hay históricos"));
    return;
  }
  // The selection is the default scope; only a call with 0 opens the dialog that can change it.
  int32_t estado = REG_SELECCION;
  if (seleccion == 0) {
    const std::string titulo = Tr("Imprimir Historicos de medidas");
    const platform::WindowHandle yo = handle();
    const bool ok = PreguntaSeleccionRegistros(this, titulo.c_str(), &estado);
    // The messages handled here can also close the list, so the check comes after them.
    ProcesaMensajes(1);
    if (!ok || !platform::IsWindowAlive(yo)) return;
  }
  const std::vector<HISTORICO_REG*> elegidos = Elegidos(estado);
  if (elegidos.empty()) {
    MensajeBox("%s", Traduce("No hay históricos seleccionados"));
    return;
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string path = cfg != nullptr ? cfg->GetPrintHistoricos() : "";
  // A failure to make the folder shows when the file is written.
  if (!path.empty()) platform::MakeFolders(std::filesystem::path(path).parent_path().string());
  TextoEstado(0, 1000, Traduce("Imprimiendo históricos"));
  std::vector<HISTORICO_REG> copias;
  copias.reserve(elegidos.size());
  for (const HISTORICO_REG* r : elegidos) copias.push_back(*r);
  // With no configuration or no path set, nothing is written and so nothing is printed.
  const bool escrito = !path.empty() && ExportaRegistroHistorico(copias, p_LD, path.c_str(), true);
  if (escrito) {
    // The print function is optional: if none is registered, the file is written and left there.
    if (const auto imprime = SalidasAjustes().ImprimeFicheroHtml) imprime(path.c_str(), p_LD);
  }
  BorraTextoEstado();
}

// Deletes the chosen records from memory and from the device's list, which owns them. With nothing
// selected no record goes, yet the rows are rebuilt and the last one ends up selected.
void CHistoricosListCtrl::OnBorrar(int seleccion) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (mostrados_.empty() || p_LD == nullptr || p_LD->p_historicos == nullptr) {
    MensajeBox("%s", Traduce("No hay históricos"));
    return;
  }
  int32_t estado = REG_SELECCION;
  if (seleccion == 0) {
    const std::string titulo = Tr("Borrar Historicos de medidas");
    const platform::WindowHandle yo = handle();
    const bool ok = PreguntaSeleccionRegistros(this, titulo.c_str(), &estado);
    if (!ok || !platform::IsWindowAlive(yo)) return;
  }
  const std::vector<HISTORICO_REG*> elegidos = Elegidos(estado);
  // A set makes each lookup cheap while the whole device list is swept.
  const std::unordered_set<HISTORICO_REG*> borrar(elegidos.begin(), elegidos.end());
  GuardaSeleccion();
  // Items and mostrados_ lead to records about to be deleted, so both are emptied first; a repaint
  // in between then finds no row. The selection had to be stored before this, while the items
  // existed.
  clear();
  mostrados_.clear();
  std::vector<HISTORICO_REG*>& lista = *p_LD->p_historicos;
  lista.erase(std::remove_if(lista.begin(), lista.end(),
                             [&](HISTORICO_REG* r) {
                               // Deleting inside the predicate works because remove_if applies it
                               // exactly once to each element; erase then drops the leftover slots
                               // without reading through them.
                               if (borrar.count(r) == 0) return false;
                               delete r;
                               return true;
                             }),
              lista.end());
  // Groups that appeared only in deleted records lose their column here.
  ConstruyeColumnas();
  Rellena();
  SeleccionaUltima();
}
