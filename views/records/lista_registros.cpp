/*
 * Gives the record lists their common behaviour: header images, column widths, the view's title,
 * the message of an empty list and two ways of filling rows. Redibuja writes ready texts from
 * DameFilas into plain items, while LlenaRegistros makes items that hold a record pointer and ask
 * TextoCelda for their text at each paint. Both leave filas_ with one entry per tree row in the
 * same order, and RegistroFila and Seleccionadas depend on that match. Lists that widen columns
 * call VigilaColumnas first, so that the columns the user sized are respected.
 */
#include "views/records/lista_registros.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QPaintEvent>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

#include "widgets/controles.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "model/textos_registros.h"

namespace {

constexpr int kIdBitmapCabecera = 244;
constexpr int kAnchoImagenCabecera = 10;
// The image number is kept beside the icon because a QIcon cannot tell which picture it was made
// from; ImagenCabecera reads it back.
constexpr int kRolImagenCabecera = Qt::UserRole + 44;

// clear() deletes the old items, and the tree owns the new ones once added. They go in with a
// single call, so the model announces one insertion instead of one per row.
void LlenaFilasRegistros(QTreeWidget* lista, const std::vector<FILA_REGISTRO>& filas) {
  lista->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(filas.size()));
  for (const FILA_REGISTRO& f : filas) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(f.texto));
    items.push_back(item);
  }
  lista->addTopLevelItems(items);
}

void PonImagen(QTreeWidget* lista, int columna, int imagen) {
  QTreeWidgetItem* cabecera = lista != nullptr ? lista->headerItem() : nullptr;
  if (cabecera == nullptr || columna < 0 || columna >= lista->columnCount()) return;
  cabecera->setIcon(columna, ImagenCabeceraRegistros(imagen));
  cabecera->setData(columna, kRolImagenCabecera, imagen);
}

}  // namespace

// The strip is loaded at the first call and kept for the run. Image n takes the 10 pixels from n *
// 10, so image 3 needs a strip at least 40 wide; a number outside the strip gives an empty icon.
QIcon ImagenCabeceraRegistros(int imagen) {
  static const QImage tira = BitmapRecurso(kIdBitmapCabecera);
  if (tira.isNull() || imagen < 0 || (imagen + 1) * kAnchoImagenCabecera > tira.width()) return {};
  // The copy leaves the shared strip untouched, and ARGB32 gives it the alpha channel that the
  // transparent pixels need.
  QImage parte = tira.copy(imagen * kAnchoImagenCabecera, 0, kAnchoImagenCabecera, tira.height())
                     .convertToFormat(QImage::Format_ARGB32);
  // Magenta is the mask.
  for (int y = 0; y < parte.height(); ++y) {
    for (int x = 0; x < parte.width(); ++x) {
      // Alpha is left out of the comparison, since opaque magenta reads as 0xFFFF00FF. The 0
      // written is a fully transparent pixel.
      if ((parte.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) parte.setPixel(x, y, 0);
    }
  }
  return QIcon(QPixmap::fromImage(parte));
}

void PonImagenCabecera0(QTreeWidget* lista, int columna) { PonImagen(lista, columna, 0); }
void PonImagenCabecera1(QTreeWidget* lista, int columna) { PonImagen(lista, columna, 1); }
void PonImagenCabecera2(QTreeWidget* lista, int columna) { PonImagen(lista, columna, 2); }
void PonImagenCabecera3(QTreeWidget* lista, int columna) { PonImagen(lista, columna, 3); }

void QuitaImagenCabecera(QTreeWidget* lista, int columna) {
  QTreeWidgetItem* cabecera = lista != nullptr ? lista->headerItem() : nullptr;
  if (cabecera == nullptr || columna < 0 || columna >= lista->columnCount()) return;
  cabecera->setIcon(columna, QIcon());
  // An invalid variant takes the number away together with the icon, so ImagenCabecera answers -1
  // again.
  cabecera->setData(columna, kRolImagenCabecera, QVariant());
}

void PonMarcaOrden(QTreeWidget* lista, int columna, bool ascendente) {
  if (ascendente) {
    PonImagenCabecera1(lista, columna);
  } else {
    PonImagenCabecera0(lista, columna);
  }
}

int ImagenCabecera(const QTreeWidget* lista, int columna) {
  const QTreeWidgetItem* cabecera = lista != nullptr ? lista->headerItem() : nullptr;
  if (cabecera == nullptr) return -1;
  const QVariant v = cabecera->data(columna, kRolImagenCabecera);
  return v.isValid() ? v.toInt() : -1;
}

bool PintaFondoListaVacia(QTreeWidget* lista, QPainter* dc, const QString& mensaje) {
  if (lista == nullptr || dc == nullptr || lista->topLevelItemCount() > 0) return false;
  dc->save();
  // The viewport starts below the header already.
  const QRect r = lista->viewport()->rect();
  const QPalette& p = lista->palette();
  dc->fillRect(r, p.color(QPalette::Base));
  dc->setPen(p.color(QPalette::Text));
  dc->setFont(lista->font());
  dc->drawText(r, static_cast<int>(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap), mensaje);
  dc->restore();
  return true;
}

// With n = 12 the text built here reads "Registros\<tipo>: 12 elementos", each word translated,
// and DamePathElemento then works on that same string. A null tipo leaves the kind blank.
std::string TituloListaRegistros(const LOGICAL_DEVICE* p_LD, const char* tipo, int n) {
  std::string titulo = Traduce("Registros");
  titulo += "\\";
  if (tipo != nullptr) titulo += Traduce(tipo);
  titulo += ":";
  titulo += Formato(" %d ", n);
  titulo += Traduce("elementos");
  DamePathElemento(p_LD, &titulo);
  return titulo;
}

// The record pointer is used at every paint, so the record must outlive its row: refill the list
// before freeing records. Alignment is taken from the header item, so setting it there aligns the
// whole column.
QVariant ItemRegistro::data(int columna, int rol) const {
  if (rol == Qt::DisplayRole && lista_ != nullptr) return lista_->TextoCelda(registro_, columna);
  if (rol == Qt::TextAlignmentRole && lista_ != nullptr) {
    const QTreeWidgetItem* cabecera = lista_->headerItem();
    if (cabecera != nullptr) return cabecera->data(columna, Qt::TextAlignmentRole);
  }
  return QTreeWidgetItem::data(columna, rol);
}

// No rows are loaded here, because DameFilas is pure virtual and a derived version cannot be
// reached from this constructor. The list starts with one column and no size.
CListaRegistros::CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PonIdControl(this, 950);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setColumnCount(1);
  setHeaderLabels({QString::fromUtf8(Traduce("Fecha"))});
  setGeometry(0, 0, 0, 0);
  setColumnWidth(0, 190);
  show();
}

CListaRegistros::~CListaRegistros() = default;

// The items are replaced, so the selection is lost; LlenaRegistros is the way to fill that
// restores one.
void CListaRegistros::Redibuja() {
  filas_ = DameFilas();
  LlenaFilasRegistros(this, filas_);
}

// These defaults do nothing, so a command can be forwarded to a list that does not support it.
void CListaRegistros::OnPedir() {}
void CListaRegistros::OnGuardar(int /*preselect*/) {}
void CListaRegistros::OnAbrir() {}

// selectedRows() promises no order, so each row sets a flag at its own index and the result comes
// out in row order, one flag per entry of filas_.
std::vector<bool> CListaRegistros::Seleccionadas() const {
  std::vector<bool> v(filas_.size(), false);
  const QModelIndexList filas = selectionModel() != nullptr ? selectionModel()->selectedRows() : QModelIndexList();
  for (const QModelIndex& i : filas) {
    if (i.row() >= 0 && static_cast<std::size_t>(i.row()) < v.size()) v[static_cast<std::size_t>(i.row())] = true;
  }
  return v;
}
void CListaRegistros::OnImprimir(int /*pregunta*/) {}
void CListaRegistros::OnBorrar(int /*pregunta*/) {}

const void* CListaRegistros::RegistroFila(int fila) const {
  if (fila < 0 || static_cast<std::size_t>(fila) >= filas_.size()) return nullptr;
  return filas_[static_cast<std::size_t>(fila)].registro;
}

void CListaRegistros::LlenaRegistros(const std::vector<const void*>& registros, const std::vector<bool>& seleccion,
                                     bool ascendente) {
  clear();
  filas_.clear();
  filas_.reserve(registros.size());
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(registros.size()));
  for (const void* r : registros) {
    filas_.push_back({r, {}});
    items.push_back(new ItemRegistro(this, r));
  }
  // The items must be in the tree before the selection is built, because model()->index() gives
  // valid indexes only for existing rows.
  addTopLevelItems(items);
  // The marked rows as ranges: one selection change for every run.
  QItemSelection rangos;
  int primera = -1;
  int ultima = -1;
  const int n = static_cast<int>(registros.size());
  // Flags 0,1,1,0,1 give the ranges 1-2 and 4-4, with primera 1 and ultima 4; ascending scrolls to
  // row 1, descending to row 4. Rows beyond the end of seleccion count as not selected.
  for (int i = 0; i < n;) {
    if (static_cast<std::size_t>(i) >= seleccion.size() || !seleccion[static_cast<std::size_t>(i)]) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < n && static_cast<std::size_t>(j + 1) < seleccion.size() && seleccion[static_cast<std::size_t>(j + 1)]) {
      ++j;
    }
    rangos.select(model()->index(i, 0), model()->index(j, model()->columnCount() - 1));
    if (primera < 0) primera = i;
    ultima = j;
    i = j + 1;
  }
  if (!rangos.isEmpty()) selectionModel()->select(rangos, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  const int visible = ascendente ? primera : ultima;
  if (visible >= 0) scrollToItem(topLevelItem(visible));
  setFocus();
}

void CListaRegistros::PonAnchoColumnaHora(int columna, int ancho, bool con_fecha) {
  // The widest time a list shows.
  PonAnchoColumna(columna, ancho,
                  {con_fecha ? QStringLiteral("00/00/0000 00:00:00.000") : QStringLiteral("00:00:00.000")});
}

// The same word is written when the user drags a divider and read by PonAnchoColumna, so it must
// outlive the list.
void CListaRegistros::VigilaColumnas(uint32_t* usuario) {
  columnas_usuario_ = usuario;
  VigilaColumnasUsuario(this, usuario);
}

void CListaRegistros::PonAnchoColumna(int columna, int ancho, const QStringList& textos) {
  // Bit c stands for column c: with the value 5, columns 0 and 2 keep the width given. The limit
  // of 32 keeps the shift within the word.
  if (columnas_usuario_ != nullptr && columna >= 0 && columna < 32 && (*columnas_usuario_ >> columna & 1u) != 0) {
    setColumnWidth(columna, ancho);
    return;
  }
  // Each text measured as the list measures a cell.
  QStyleOptionViewItem opcion;
  initViewItemOption(&opcion);
  // Without HasDisplay the style would leave the text out of the size it computes.
  opcion.features |= QStyleOptionViewItem::HasDisplay;
  for (const QString& t : textos) {
    opcion.text = t;
    ancho = std::max(ancho, style()->sizeFromContents(QStyle::CT_ItemViewItem, &opcion, QSize(), this).width());
  }
  // sectionSizeHint covers the title, so the result is the largest of the width asked, the texts
  // and the title.
  setColumnWidth(columna, std::max(ancho, header()->sectionSizeHint(columna)));
}

void CListaRegistros::EnviaTitulo(const char* tipo, int n) {
  if (!platform::IsWindowAlive(handle())) return;
  const std::string titulo = TituloListaRegistros(p_LD_, tipo, n);
  // The pointer is to a local string and is good only during this call; a receiver that keeps the
  // title must copy it.
  platform::SendWindowMessage(VentanaVista(), WM_TITULO_VISTA, reinterpret_cast<platform::WParam>(titulo.c_str()), 0);
}

void CListaRegistros::paintEvent(QPaintEvent* evento) {
  TrabajoLista trabajo;
  const char* mensaje = TextoListaVacia();
  if (mensaje != nullptr && topLevelItemCount() == 0) {
    // In a scroll area the painting goes to the viewport, not to the widget itself. The base class
    // does not paint in this case.
    QPainter dc(viewport());
    PintaFondoListaVacia(this, &dc, QString::fromUtf8(Traduce(mensaje)));
    return;
  }
  QTreeWidget::paintEvent(evento);
}
