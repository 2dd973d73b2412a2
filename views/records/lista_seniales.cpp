/*
 * Shows the device's signals in a tree of eight columns, sorts them, lets the user change their
 * values and sends the changes. The tree holds no data: each item knows only its place, and texts
 * and colours are read from p_LD->p_s_m when drawn, so a sort moves the device's own rows and the
 * items stay put. The sort column, its direction and a copy of the current row also live in the
 * device, and Rellena uses that copy to find the current signal again after a sort. An edit
 * changes the row and sets its estado to 1, which paints it red; EnviaSenialesModificadas then
 * asks for the write.
 */
#include "views/records/lista_seniales.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "widgets/tip_listas.h"
#include "widgets/titulo_tip.h"
#include "core/avisos.h"
#include "core/recientes.h"
#include "core/traductor.h"
#include "model/logical_device.h"
#include "model/registros.h"
#include "platform/ui_host.h"
#include "sessions/envios_equipo.h"
#include "sessions/simulador.h"
#include "views/records/filas_registros.h"

namespace {

constexpr int kIdLista = 6543;
constexpr int kIdCursorValor = 221;
constexpr int kIdBitmapActivado = 183;
constexpr int kIdBitmapDesactivado = 237;

// Shared by every signals list of the run.
int g_anchos[kColumnasSeniales] = {28, 570, 115, 115, 40, 115, 72, 72};
// True until a list with rows has been built; that first list makes the top sorted row the current
// one, and later lists start from the copy the device holds.
bool g_primera_vez = true;

// The fields have a fixed size and may be full with no terminating zero, so the length is bounded
// by the field.
std::string Campo(const char* texto, std::size_t tam) { return std::string(texto, strnlen(texto, tam)); }

// Takes a long long so that callers can widen before subtracting; the difference of two 32-bit
// values could overflow an int.
int Signo(long long d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// Status indexes: -1 (no status element) after every other value.
int ComparaEstado(int32_t a, int32_t b) {
  if (a == b) return 0;
  // Indexes 3, -1, 0 sort as 0, 3, -1. A caller that multiplies the result by -1 puts -1 first
  // instead.
  if (a == -1) return 1;
  if (b == -1) return -1;
  return a < b ? -1 : 1;
}

// Compares bytes, so case counts, and stops at the field's size in case neither text is
// terminated.
int ComparaNombre(const FILA_SENIAL& a, const FILA_SENIAL& b) {
  return Signo(std::strncmp(a.texto, b.texto, sizeof a.texto));
}

// The device keeps the current row as a copy, not as a pointer, so it survives a sort. Its storage
// must hold at least sizeof(FILA_SENIAL) bytes, and the row must stay plain data for memcpy to be
// valid.
FILA_SENIAL FilaActual(const LOGICAL_DEVICE* p_LD) {
  FILA_SENIAL f;
  std::memcpy(&f, p_LD->fila_s_m_actual, sizeof f);
  return f;
}

void PonFilaActual(LOGICAL_DEVICE* p_LD, const FILA_SENIAL& f) {
  std::memcpy(p_LD->fila_s_m_actual, &f, sizeof f);
}

// A row: its texts come from the device's row of the same place when asked,
// so that a sort, which reorders the device's rows, needs no new texts.
class ItemSenial : public QTreeWidgetItem {
 public:
  ItemSenial(const CSenialesListCtrl* lista, int fila) : lista_(lista), fila_(fila) {}
  QVariant data(int columna, int rol) const override {
    // Column 0 has only an icon, painted by the delegate, so it is left to the base class like
    // every role other than the text.
    if (rol != Qt::DisplayRole || columna < 1) return QTreeWidgetItem::data(columna, rol);
    const FILA_SENIAL* f = lista_->Fila(fila_);
    return f != nullptr ? QString::fromStdString(TextoCeldaSenial(*f, columna)) : QString();
  }

 private:
  const CSenialesListCtrl* lista_;
  int fila_;
};

// Cells drawn by the list: colours by the row's state, the value picture of
// a digital row.
class DelegadoSeniales : public QStyledItemDelegate {
 public:
  // The list is the delegate's parent and deletes it; setItemDelegate does not take ownership. The
  // pictures are loaded once here, not at each paint.
  explicit DelegadoSeniales(CSenialesListCtrl* lista)
      : QStyledItemDelegate(lista),
        lista_(lista),
        iconos_(CreaImageListSeniales()),
        activado_(BitmapRecurso(kIdBitmapActivado)),
        desactivado_(BitmapRecurso(kIdBitmapDesactivado)) {}

  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    const FILA_SENIAL* f = lista_->Fila(indice.row());
    if (f == nullptr) return;
    dc->save();
    const QRect& r = opcion.rect;
    const bool seleccionada = (opcion.state & QStyle::State_Selected) != 0;
    const int columna = indice.column();
    // The value of a digital row ignores the selection: its background stays the list's own and no
    // grid lines are drawn. It leaves early, so it needs its own restore() to match the save()
    // above.
    if (columna == 3 && f->tipo == 0) {
      dc->fillRect(r, lista_->palette().color(QPalette::Base));
      const QImage& imagen = f->valor_digital != 0 ? activado_ : desactivado_;
      if (!imagen.isNull()) DibujaBitmapAbajoIzq(dc, imagen, r);
      dc->setPen(f->estado == 1 ? QColor(255, 0, 0) : QColor(Qt::black));
      dc->drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(TextoCeldaSenial(*f, 3, true)));
      dc->restore();
      return;
    }
    QColor texto = Qt::black;
    // A modified row stays red even when selected; the other states turn white to be readable on
    // the blue background.
    if (f->estado == 1) {
      texto = QColor(255, 0, 0);
    } else if (f->estado == 0 || f->estado == 2) {
      texto = seleccionada ? QColor(Qt::white) : QColor(Qt::black);
    } else {
      ASERCION(false);
    }
    dc->fillRect(r, seleccionada ? QColor(0, 0, 255) : lista_->palette().color(QPalette::Base));
    int x = r.left() + 2;
    if (columna == 0) {
      const QPixmap icono = iconos_.Imagen(f->tipo == 0 ? 3 : 2);
      dc->drawPixmap(r.left() + 2, r.top() + (r.height() - icono.height()) / 2, icono);
      x += icono.width();
    }
    dc->setPen(texto);
    dc->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromStdString(TextoCeldaSenial(*f, columna)));
    dc->setPen(lista_->palette().color(QPalette::Mid));
    // Each cell draws only its bottom and right edges; the neighbours above and to the left supply
    // the other two.
    dc->drawLine(r.bottomLeft(), r.bottomRight());
    dc->drawLine(r.topRight(), r.bottomRight());
    dc->restore();
  }

 private:
  CSenialesListCtrl* lista_;
  ListaImagenes iconos_;
  QImage activado_;
  QImage desactivado_;
};

}  // namespace

// largo changes only the value of a digital row, written in full for the painted cell and the tip
// and shortened otherwise.
std::string TextoCeldaSenial(const FILA_SENIAL& f, int columna, bool largo) {
  char buf[600];
  switch (columna) {
    case 0: return std::string();
    case 1:
      std::snprintf(buf, sizeof buf, "%s\\%s", Campo(f.texto_estado, sizeof f.texto_estado).c_str(),
                    Campo(f.texto, sizeof f.texto).c_str());
      return buf;
    case 2: return Campo(f.acronimo, sizeof f.acronimo);
    case 3:
      if (f.tipo == 0) {
        if (largo) return f.valor_digital != 0 ? "ACTIVADO" : "DESACTIVADO";
        return f.valor_digital != 0 ? "ACT" : "DES";
      }
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(f.valor_analogico));
      return buf;
    case 4: return Campo(f.unidades, sizeof f.unidades);
    case 5:
      if (f.fecha_cambio == 0) return "00/00/00 00:00:00";
      return FechaHoraATexto(f.fecha_cambio, "%d/%m/%y %H:%M:%S");
    // The same number in hexadecimal and decimal: 26 gives "001a-00026".
    case 6: std::snprintf(buf, sizeof buf, "%04x-%05d", static_cast<unsigned>(f.num_univ), f.num_univ); return buf;
    case 7: std::snprintf(buf, sizeof buf, "%04x-%05d", static_cast<unsigned>(f.num_part), f.num_part); return buf;
    default: return std::string();
  }
}

// Negative when a goes before b. The factor f turns a key round for descending order, but not
// every column applies it to all its keys, as the cases show.
int ComparaSenales(const FILA_SENIAL& a, const FILA_SENIAL& b, int columna, bool ascendente) {
  const int f = ascendente ? 1 : -1;
  const int tipo = Signo(static_cast<long long>(a.tipo) - b.tipo);
  int r = 0;
  switch (columna) {
    case 0:
      // Only the type is turned round; within one type the states and names run upwards in both
      // directions.
      r = tipo * f;
      if (r == 0) r = ComparaEstado(a.ind_estado, b.ind_estado);
      if (r == 0) r = ComparaNombre(a, b);
      // Two rows equal in type, state and name are reported as repeated. The result stays 0, so
      // the stable sort keeps them in the order they had.
      if (r == 0) {
        ASERCION(false);
        MensajeAviso(true, 0, __FILE__, __LINE__, "%s : %s", Campo(a.texto, sizeof a.texto).c_str(),
                     Traduce("Repetido"));
      }
      return r;
    case 1:
      // Here every key is turned, so descending is the mirror of ascending and rows without a
      // status element come first.
      r = ComparaEstado(a.ind_estado, b.ind_estado) * f;
      if (r == 0) r = tipo * f;
      if (r == 0) r = ComparaNombre(a, b) * f;
      if (r == 0) {
        MensajeAviso(true, 0, __FILE__, __LINE__, "%s : %s", Campo(a.texto, sizeof a.texto).c_str(),
                     Traduce("Repetido"));
      }
      return r;
    case 2:
      // Acronyms are compared without regard to case; equal ones fall back to the name, where case
      // counts.
      r = Signo(strncasecmp(a.acronimo, b.acronimo, sizeof a.acronimo)) * f;
      if (r == 0) r = ComparaNombre(a, b) * f;
      return r;
    case 5:
      // This order has one direction only; OnColumnClick sets ascending whenever column 5 is
      // chosen.
      ASERCION_TEXTO(f == 1, "factor == 1");
      // Sent, then modified, then unchanged.
      r = Signo(static_cast<long long>(b.estado) - a.estado);
      // Within one estado, rows with a change time go before those whose time is 0, which would
      // otherwise sort as the earliest.
      if (r == 0 && (a.fecha_cambio != 0) != (b.fecha_cambio != 0)) r = a.fecha_cambio != 0 ? -1 : 1;
      // The whole time, not its low 32 bits, which wrap.
      if (r == 0) r = a.fecha_cambio < b.fecha_cambio ? -1 : (a.fecha_cambio > b.fecha_cambio ? 1 : 0);
      if (r == 0) r = ComparaEstado(a.ind_estado, b.ind_estado);
      if (r == 0) r = tipo;
      if (r == 0) r = ComparaNombre(a, b);
      if (r == 0) ASERCION(false);
      return r;
    case 6:
      r = tipo * f;
      if (r == 0) r = Signo(static_cast<long long>(a.num_univ) - b.num_univ) * f;
      return r;
    case 7:
      r = tipo * f;
      if (r == 0) r = Signo(static_cast<long long>(a.num_part) - b.num_part) * f;
      return r;
    // Columns 3 and 4 have no order. Returning 0 makes all rows equal, so a stable sort would
    // leave them as they were.
    default: ASERCION(false); return 0;
  }
}

// Moves the device's own rows, so a place or pointer taken before the call may refer to another
// signal afterwards. Whoever needs to follow a signal must keep a copy of its row first.
void OrdenaSeniales(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_s_m == nullptr || p_LD->num_s_m <= 1) return;
  const int columna = p_LD->campo_orden_s_m;
  const bool ascendente = p_LD->orden_ascendente_s_m;
  // The rows are large: their places are sorted, then each row moves once.
  const FILA_SENIAL* filas = p_LD->p_s_m;
  std::vector<int32_t> orden(static_cast<std::size_t>(p_LD->num_s_m));
  for (int32_t i = 0; i < p_LD->num_s_m; ++i) orden[static_cast<std::size_t>(i)] = i;
  std::stable_sort(orden.begin(), orden.end(), [&](int32_t a, int32_t b) {
    return ComparaSenales(filas[a], filas[b], columna, ascendente) < 0;
  });
  // The rows are read from a copy because the originals are overwritten as the loop goes. With
  // orden {2, 0, 1}, place 0 receives the old row 2, and place 1 the old row 0.
  std::vector<FILA_SENIAL> copia(filas, filas + p_LD->num_s_m);
  for (std::size_t i = 0; i < orden.size(); ++i) p_LD->p_s_m[i] = copia[static_cast<std::size_t>(orden[i])];
}

uint16_t ValorAnalogicoDeTexto(const std::string& texto) {
  // Leading blanks, a sign and digits, as a C reader takes them; whatever the
  // length, kept modulo 65536.
  std::size_t i = 0;
  while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
  bool negativo = false;
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) negativo = texto[i++] == '-';
  uint32_t v = 0;
  // Cutting to 16 bits at each digit keeps v * 10 + 9 below 655360, so no length of text
  // overflows. "70000" gives 4464, and reading stops at the first character that is not a digit;
  // with no digits the value is 0.
  for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) v = (v * 10 + static_cast<uint32_t>(texto[i] - '0')) & 0xFFFF;
  // A negative number becomes its 16-bit complement: "-1" gives 65535. The mask brings "-0" back
  // from 65536 to 0.
  return static_cast<uint16_t>(negativo ? (0x10000u - v) & 0xFFFF : v);
}

void ConmutaSenialDigital(FILA_SENIAL* f) {
  if (f == nullptr) return;
  f->valor_digital = f->valor_digital != 0 ? 0 : 1;
  // Toggling twice restores the value but not the estado: the row stays marked as modified.
  f->estado = 1;
}

const int* CSenialesListCtrl::AnchosColumnas() { return g_anchos; }

CSenialesListCtrl::CSenialesListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PonIdControl(this, kIdLista);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Without tracking, mouseMoveEvent would run only with a button held and the cursor would not
  // follow the columns.
  setMouseTracking(true);
  setItemDelegate(new DelegadoSeniales(this));
  for (int id : {kIdBitmapActivado, kIdBitmapDesactivado}) {
    // A missing bitmap is only reported; the delegate checks for a null image and draws the text
    // alone.
    if (!ExisteBitmapRecurso(id)) MensajeFicheroLinea(__FILE__, __LINE__, "No carga bitmap:%d", id);
  }
  QStringList titulos{QString()};
  for (const char* t : {TEXTO_ENTORNO("Texto"), TEXTO_ENTORNO("Acrónimo"), TEXTO_ENTORNO("Valor"), TEXTO_ENTORNO("Unds."),
                        TEXTO_ENTORNO("Fecha Cambio"), TEXTO_ENTORNO("Nº Univ(x-d)"), TEXTO_ENTORNO("Nº Part(x-d)")}) {
    titulos.push_back(QString::fromUtf8(Traduce(t)));
  }
  setColumnCount(kColumnasSeniales);
  setHeaderLabels(titulos);
  for (int c = 0; c < kColumnasSeniales; ++c) setColumnWidth(c, g_anchos[c]);
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // Every cell: 6 pixels in, 20 in column 3, whose text follows a picture.
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    const FILA_SENIAL* f = Fila(fila);
    *desp = columna == 3 ? 20 : 6;
    // No tip for a place without a row, nor for a cell too narrow to reach where its text starts.
    if (f == nullptr || *desp >= celda.width()) return false;
    *texto = QString::fromStdString(TextoCeldaSenial(*f, columna, true));
    return true;
  });
  setGeometry(0, 0, 0, 0);
  PonMarcaOrden();
  if (p_LD_ != nullptr && p_LD_->p_s_m != nullptr && p_LD_->num_s_m > 0) {
    // The sort comes before the current row is chosen and before Rellena, so that place 0 is
    // already the first row in the device's order.
    OrdenaSeniales(p_LD_);
    if (g_primera_vez) {
      PonFilaActual(p_LD_, p_LD_->p_s_m[0]);
      g_primera_vez = false;
    }
  }
  Rellena();
  show();
}

// The widths go back to the shared array, from which the next list takes its own.
CSenialesListCtrl::~CSenialesListCtrl() {
  for (int c = 0; c < kColumnasSeniales && c < columnCount(); ++c) g_anchos[c] = columnWidth(c);
}

CTitleTip* CSenialesListCtrl::TituloTip() const { return titulo_tip_->Tip(); }

// The row is looked up in the device at each call. The pointer is for immediate use: after a sort
// the same address holds another signal.
FILA_SENIAL* CSenialesListCtrl::Fila(int fila) const {
  if (p_LD_ == nullptr || p_LD_->p_s_m == nullptr || fila < 0 || fila >= p_LD_->num_s_m) return nullptr;
  return &p_LD_->p_s_m[fila];
}

void CSenialesListCtrl::PonMarcaOrden() {
  if (p_LD_ == nullptr) return;
  const int c = p_LD_->campo_orden_s_m;
  // Columns 3 and 4 cannot be sorted, so a device that names one of them gets no mark.
  if (c != 0 && c != 1 && c != 2 && c != 5 && c != 6 && c != 7) {
    ASERCION(false);
    return;
  }
  header()->setSortIndicatorShown(true);
  // This only draws the arrow. The tree's own sorting is not enabled, so Qt does not move the
  // items, whose places must keep matching the device's rows.
  header()->setSortIndicator(c, p_LD_->orden_ascendente_s_m ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void CSenialesListCtrl::Rellena() {
  if (p_LD_ == nullptr || p_LD_->p_s_m == nullptr) {
    clear();
    return;
  }
  // The rows show the device's rows by place: new ones only when their count
  // changed. The view starts from the top, as a list filled again does.
  const int32_t n = p_LD_->num_s_m;
  if (topLevelItemCount() != n) {
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(n);
    for (int32_t i = 0; i < n; ++i) items.push_back(new ItemSenial(this, i));
    addTopLevelItems(items);
  } else {
    verticalScrollBar()->setValue(0);
    viewport()->update();
  }
  const FILA_SENIAL actual = FilaActual(p_LD_);
  int encontrada = -1;
  for (int32_t i = 0; i < n && encontrada < 0; ++i) {
    // The current signal is recognised by type and universal number, not by place, which a sort
    // changes. Both are needed, as the search does not assume that a number belongs to one type
    // only.
    if (p_LD_->p_s_m[i].tipo == actual.tipo && p_LD_->p_s_m[i].num_univ == actual.num_univ) encontrada = i;
  }
  // A device whose current row is none of its rows starts from its first.
  if (encontrada < 0 && n > 0) {
    encontrada = 0;
    PonFilaActual(p_LD_, p_LD_->p_s_m[0]);
  }
  if (encontrada >= 0) {
    // Places are the same in the tree and in the device, so the index found in the rows serves
    // directly for the item.
    setCurrentItem(topLevelItem(encontrada));
    scrollToItem(topLevelItem(encontrada));
  }
}

void CSenialesListCtrl::Redibuja() {
  // The texts are read from the rows when drawn.
  viewport()->update();
}

void CSenialesListCtrl::BorraValores() {
  BorraValoresSeniales(p_LD_);
  Redibuja();
}

void CSenialesListCtrl::EnviaSenialesModificadas() {
  // Only a successful write is followed by SimulaEscrituraSeniales, which runs before the redraw
  // so that the rows are painted as it leaves them.
  if (EscribeSeleccionSeniales(p_LD_)) {
    SimulaEscrituraSeniales(p_LD_);
    Redibuja();
    MensajeBoxCadena(Traduce("Escritura señales OK"));
  } else {
    MensajeBoxCadena(Traduce("Fallo escritura señales"));
  }
}

void CSenialesListCtrl::OnColumnClick(int columna) {
  if (p_LD_ == nullptr || columna < 0 || columna == 3 || columna == 4 || columna >= kColumnasSeniales) return;
  if (columna == 5) {
    p_LD_->orden_ascendente_s_m = true;
  } else if (columna == p_LD_->campo_orden_s_m) {
    // A second click on the same column reverses it: 2 ascending, then 2 descending. This needs
    // the previous column, so campo_orden_s_m is stored only after the test.
    p_LD_->orden_ascendente_s_m = !p_LD_->orden_ascendente_s_m;
  } else {
    p_LD_->orden_ascendente_s_m = true;
  }
  p_LD_->campo_orden_s_m = columna;
  PonMarcaOrden();
  if (topLevelItemCount() > 0) {
    // The current row is copied to the device before the sort, while its place still names the
    // right signal; Rellena then looks for that copy.
    const int i = currentItem() != nullptr ? indexOfTopLevelItem(currentItem()) : -1;
    if (FILA_SENIAL* f = Fila(i)) PonFilaActual(p_LD_, *f);
  }
  OrdenaSeniales(p_LD_);
  Rellena();
}

void CSenialesListCtrl::EditaFila(int fila) {
  FILA_SENIAL* f = Fila(fila);
  if (f == nullptr) return;
  // Type 0 is digital and changes at once with no question; any other type asks for a number.
  if (f->tipo == 0) {
    ConmutaSenialDigital(f);
  } else {
    platform::TextPromptRequest peticion;
    peticion.owner = handle();
    peticion.title = Campo(f->acronimo, sizeof f->acronimo);
    peticion.prompt = Traduce("Mete valor:");
    std::string texto;
    if (platform::CurrentUiHost().AskText(peticion, &texto) == IDOK) {
      // The text is not rejected whatever it holds: ValorAnalogicoDeTexto turns it into some
      // 16-bit value, and the row is marked modified even if the value is the same. Cancelling
      // changes nothing and beeps.
      f->valor_analogico = ValorAnalogicoDeTexto(texto);
      f->estado = 1;
    } else {
      platform::CurrentUiHost().Beep();
    }
  }
  Redibuja();
}

void CSenialesListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  QTreeWidget::mouseDoubleClickEvent(evento);
  QTreeWidgetItem* item = itemAt(evento->position().toPoint());
  // A double click on any column edits the row; below the last row itemAt gives null and nothing
  // happens.
  if (item != nullptr) EditaFila(indexOfTopLevelItem(item));
}

void CSenialesListCtrl::mouseMoveEvent(QMouseEvent* evento) {
  const int columna = columnAt(evento->position().toPoint().x());
  // To the right of the last column columnAt gives -1, which shows the arrow. The value cursor
  // depends on the column alone, so it also appears below the rows.
  viewport()->setCursor(columna == 3 ? CursorRecurso(kIdCursorValor) : QCursor(Qt::ArrowCursor));
  QTreeWidget::mouseMoveEvent(evento);
}
