/*
 * Paints a device's synoptic as a grid whose cells come from a table in the device record, where
 * the type of each cell decides what it shows. Plain functions turn a cell into its text and its
 * tooltip. Painting runs from drawRow, column by column, into DibujaCelda, which draws the text
 * itself or hands a status value to the status list of the parent view. Texts are fetched at every
 * paint, so a repaint is enough to show new data. Column widths are taken from the record at
 * construction and written back at destruction, so the record has to outlive the control.
 */
#include "views/records/lista_sinoptico.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/titulo_tip.h"
#include "core/avisos.h"
#include "core/comunes_dibujo.h"
#include "core/mensajes_ventana.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/condicionados.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/textos_estado.h"
#include "model/textos_registros.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/unidades.h"
#include "views/records/comun_paneles.h"

namespace {

const QColor kColorSombraBoton(160, 160, 160);
const QColor kColorDescartado(192, 192, 192);
const QColor kColorRejilla(192, 192, 192);

// The name may fill its array without a terminator, hence the bounded length.
std::string NombreCelda(const CELDA_SINOPTICO& celda) {
  return std::string(celda.nombre, strnlen(celda.nombre, sizeof celda.nombre));
}

// Value 0 is the text colour and value 1 the background. A cell with fewer values takes the
// default, and the second test keeps the index inside the array even if num_valores is too large.
QColor ColorCelda(const CELDA_SINOPTICO& celda, int i, const QColor& defecto) {
  if (i >= celda.num_valores || i >= kMaxValoresCelda) return defecto;
  const uint32_t rgb = RgbDeColorRef(static_cast<uint32_t>(celda.valores[i]));
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The value of a setting with its current table's copy: the PC copy, else
// the device's; stripped of surrounding blanks.
bool ValorAjusteCopiaPCODispositivo(NODO_AJUSTE* a, std::string* texto) {
  std::string t;
  // The device's copy is read only when the PC copy yields nothing. When both fail, the caller's
  // text stays untouched.
  if (!DameTextoValorAjuste(t, a, true, LOCAL, -1) && !DameTextoValorAjuste(t, a, true, REMOTO, -1)) return false;
  // LimpiaCadena works on a character buffer, so the text goes through a terminated copy whose
  // size counts the terminator.
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back('\0');
  LimpiaCadena(static_cast<int>(buf.size()), buf.data());
  *texto = buf.data();
  return true;
}

// The search can also find a group, which comes back through the same untyped pointer. Only a
// result marked D_ESTADO may be cast to NODO_ESTADO; the rest gives null.
NODO_ESTADO* ElementoEstado(LOGICAL_DEVICE* p_LD, const CELDA_SINOPTICO& celda) {
  if (p_LD == nullptr || p_LD->p_grp_est == nullptr) return nullptr;
  const std::string acro = NombreCelda(celda);
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* p = BuscaElementoEstado(acro.c_str(), p_LD->p_grp_est, &tipo);
  return p != nullptr && tipo == D_ESTADO ? static_cast<NODO_ESTADO*>(p) : nullptr;
}

NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* p_LD, const std::string& acro) {
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr) return nullptr;
  return BuscaAjustePorAcronimo(acro.c_str(), p_LD->p_grp_ajs);
}

// The value text of a status element for its tooltip; empty for none.
std::string TooltipElementoEstado(NODO_ESTADO* p_est) {
  // A discarded or not yet received element has no value worth showing, and one without its
  // additional information cannot be turned into text.
  if (p_est == nullptr || p_est->descartado || !p_est->recibido || p_est->inf_adic.p == nullptr) return {};
  std::string t;
  switch (p_est->tipo_est) {
    case EBIT_BMP: return {};
    // This text comes without its unit, so it leaves the switch for the step at the end that
    // appends it.
    case EBIT_TEXTO: TextoValorBitTextoEstado(t, p_est); break;
    case EFECHA_HORA:
    case EFLOAT:
    case EFLOAT_ANG360:
    case EFECHA_HORA_MAXIM:
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      // The value by type, with its unit.
      TextoCeldaValorEstado(t, p_est);
      // Returns past the unit step below, which would add the unit a second time.
      return t;
    default: ASERCION_TEXTO(false, "FALSE"); return {};
  }
  std::string unidades;
  if (DameTextoUnidadesEstado(unidades, p_est) && !unidades.empty()) {
    t += " ";
    t += unidades;
  }
  return t;
}

// Rows as high as the font's text with its external leading, plus 2.
class DelegadoFilas : public QStyledItemDelegate {
 public:
  DelegadoFilas(QObject* padre, int alto) : QStyledItemDelegate(padre), alto_(alto) {}
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    // The width stays Qt's own; only the height is replaced by the one computed at construction.
    return QSize(QStyledItemDelegate::sizeHint(opcion, indice).width(), alto_);
  }

 private:
  int alto_;
};

}  // namespace

// Swaps the red and blue bytes, leaves green in place and drops the top byte: 0x00102030 becomes
// 0x00302010. Applied twice it gives back the same 24 bits.
uint32_t RgbDeColorRef(uint32_t color_ref) {
  return ((color_ref & 0xFF) << 16) | (color_ref & 0xFF00) | ((color_ref >> 16) & 0xFF);
}

// Values are taken in pairs, text colour and then background. Five values give two pairs, and the
// odd last one is left out.
std::vector<COLORES_OPCION_ESTADO> TablaColoresCelda(const CELDA_SINOPTICO& celda) {
  std::vector<COLORES_OPCION_ESTADO> tabla;
  // The count is held between 0 and kMaxValoresCelda, so a wrong count in the record cannot lead
  // the loop outside the array.
  const int32_t n = celda.num_valores < 0 ? 0 : celda.num_valores > kMaxValoresCelda ? kMaxValoresCelda : celda.num_valores;
  for (int32_t i = 0; i + 1 < n; i += 2) {
    COLORES_OPCION_ESTADO c;
    c.texto = RgbDeColorRef(static_cast<uint32_t>(celda.valores[i]));
    c.fondo = RgbDeColorRef(static_cast<uint32_t>(celda.valores[i + 1]));
    tabla.push_back(c);
  }
  return tabla;
}

// Reads the device's copy alone, with no fallback to the PC copy. A missing unit is no failure:
// the value then stands by itself. On false the caller's text is not changed.
bool TextoValorAjusteSinoptico(LOGICAL_DEVICE* p_LD, const char* acro, std::string* texto) {
  NODO_AJUSTE* a = Ajuste(p_LD, acro);
  if (a == nullptr) return false;
  std::string t;
  if (!DameTextoValorAjuste(t, a, true, REMOTO, -1)) return false;
  std::string unidades;
  if (DameTextoUnidadesAjuste(unidades, a, -1, REMOTO) && !unidades.empty()) {
    t += " ";
    t += unidades;
  }
  *texto = t;
  return true;
}

std::string TextoCeldaSinoptico(LOGICAL_DEVICE* p_LD, const CELDA_SINOPTICO& celda, bool* gris) {
  // Cleared first so the caller has a defined answer for every type; only status names can set it
  // later.
  if (gris != nullptr) *gris = false;
  const std::string nombre = NombreCelda(celda);
  switch (celda.tipo) {
    case CELDA_TXT_FIJO: return nombre;
    case CELDA_TXT_D: {
      // The name is tried as an analog magnitude code, then as a digital signal code, and is
      // translated as plain text when both give a negative number.
      const long sa = TextoACodigoSA(nombre.c_str());
      if (sa >= 0) {
        std::string t;
        DameTextoMagnitudUniv(p_LD, &t, static_cast<int32_t>(sa), true);
        return t;
      }
      const long sd = TextoACodigoSD(nombre.c_str());
      if (sd >= 0) return DameTextoSenialUniv(p_LD, static_cast<int32_t>(sd), true);
      return TraduceDato(nombre.c_str());
    }
    case CELDA_TXT_AJU: {
      NODO_AJUSTE* a = Ajuste(p_LD, nombre);
      // A missing setting reads as one blank, not as an empty text, so TextoTooltipCelda has to
      // test for the setting itself.
      return a != nullptr ? Campo(a->texto) : std::string(" ");
    }
    case CELDA_TXT_EST: {
      int32_t tipo = D_NO_SE_ENCUENTRA;
      void* p = p_LD != nullptr && p_LD->p_grp_est != nullptr
                    ? BuscaElementoEstado(nombre.c_str(), p_LD->p_grp_est, &tipo)
                    : nullptr;
      ASERCION_TEXTO(p != nullptr, "p_result != NULL");
      if (p == nullptr) return {};
      // The search reports what it found through tipo, and that value alone decides which cast
      // below is valid.
      ASERCION_TEXTO(tipo == D_ESTADO || tipo == D_GRUPO_ESTADO, "stat == D_ESTADO || stat == D_GRUPO_ESTADO");
      if (tipo == D_GRUPO_ESTADO) {
        auto* g = static_cast<GRUPO_ESTADO*>(p);
        if (gris != nullptr) *gris = g->descartado;
        // The group's second text serves only when the first is empty.
        return EsCadenaVacia(g->texto_agr) ? Campo(g->texto2_agr) : Campo(g->texto_agr);
      }
      if (tipo != D_ESTADO) return {};
      auto* e = static_cast<NODO_ESTADO*>(p);
      if (gris != nullptr) *gris = e->descartado;
      std::string t = Campo(e->texto);
      // The value of the first referenced setting follows the name after a comma. A setting found
      // without a value in either copy shows "****"; an acronym that finds no setting adds
      // nothing.
      if (e->num_acros_UNIDGRUPO_referenciados > 0) {
        if (NODO_AJUSTE* a = Ajuste(p_LD, Campo(e->acros_UNIDGRUPO_referenciados[0]))) {
          std::string valor;
          t += ", ";
          t += ValorAjusteCopiaPCODispositivo(a, &valor) ? valor : std::string("****");
        }
      }
      return t;
    }
    case CELDA_ELEM_AJU: {
      std::string t;
      // The result can be ignored because t stays empty on failure.
      TextoValorAjusteSinoptico(p_LD, nombre.c_str(), &t);
      return t;
    }
    case CELDA_TABLA_ACTIVA: {
      std::string t;
      if (p_LD != nullptr) DameTextoTablaActiva(t, DameTablaActivaEquipo(p_LD));
      return t;
    }
    default: return {};
  }
}

// An empty result means no tooltip. Most types reuse the cell's text, which lets the user read in
// full what the cell shortens; a status value, painted elsewhere, gets its text built here.
std::string TextoTooltipCelda(LOGICAL_DEVICE* p_LD, const CELDA_SINOPTICO& celda) {
  const std::string nombre = NombreCelda(celda);
  switch (celda.tipo) {
    case CELDA_TXT_AJU:
      // Without this test the blank given for a missing setting would open an empty-looking
      // tooltip.
      if (Ajuste(p_LD, nombre) == nullptr) return {};
      return TextoCeldaSinoptico(p_LD, celda);
    case CELDA_TXT_FIJO:
    case CELDA_TXT_D:
    case CELDA_TXT_EST:
    case CELDA_TABLA_ACTIVA: return TextoCeldaSinoptico(p_LD, celda);
    case CELDA_ELEM_AJU: {
      ASERCION_TEXTO(Ajuste(p_LD, nombre) != nullptr, "p_aju != NULL");
      std::string t;
      if (!TextoValorAjusteSinoptico(p_LD, nombre.c_str(), &t)) return {};
      return t;
    }
    case CELDA_ELEM_EST: {
      NODO_ESTADO* e = ElementoEstado(p_LD, celda);
      ASERCION_TEXTO(e != nullptr, "p_result != NULL");
      // A null element has just been reported and gives an empty text here.
      return TooltipElementoEstado(e);
    }
    default: return {};
  }
}

// ---- the grid -------------------------------------------------------------------

CEstSinopListCtrl::CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  // With no synoptic the grid has zero columns and rows, and the steps below that read s are
  // skipped.
  const SINOPTICO* s = Sinoptico();
  const int n_columnas = s != nullptr ? s->n_columnas : 0;
  QStringList titulos;
  for (int i = 0; i < n_columnas; ++i) titulos << QString();
  PreparaLista(this, kIdControl, titulos);
  setSelectionMode(QAbstractItemView::SingleSelection);
  AnadeEstiloExtendidoLista(this, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  setAlternatingRowColors(false);  // the cells paint their own colours
  setFrameStyle(QFrame::Box | QFrame::Plain);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  for (int i = 0; i < n_columnas; ++i) {
    setColumnWidth(i, s->anchos_sinop[i]);
    if (s->bloqueos_sinop[i] == 1) header()->setSectionResizeMode(i, QHeaderView::Fixed);
  }
  // Fitting is done once per record. Later lists start from the widths the destructor saved, and
  // fitting again would override what the user had set.
  if (s != nullptr && s->anchos_medidos == 0) {
    // The frame takes its width on both sides, so it is subtracted twice. With no view the
    // available width is 0 and no column grows.
    AnchosATextos(vista != nullptr ? vista->width() - 2 * frameWidth() : 0);
    p_LD_->p_sinop->anchos_medidos = 1;
  }
  // A double click on a divider sizes nothing.
  disconnect(header(), SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
  const QFontMetrics medidas(font());
  setItemDelegate(new DelegadoFilas(this, medidas.height() + medidas.leading() + 2));
  for (int fila = 0; s != nullptr && fila < s->n_filas; ++fila) {
    auto* item = new QTreeWidgetItem(this);
    // Cells are stored row by row: with 5 columns, row 2 starts at cell 10. The item keeps the
    // address of its row's first cell.
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&s->tags_sinop[fila * n_columnas])));
  }
  ASERCION_TEXTO(topLevelItemCount() == (s != nullptr ? s->n_filas : 0), "res != -1");
  // Runs when a tip is wanted, so it reads the device's data at that moment. Returning false, for
  // a position outside the table or an empty text, shows no tip.
  auto* tip = new TituloTipLista(this, [this](int fila, int columna, const QRect&, QString* texto, int* desp) {
    const CELDA_SINOPTICO* c = Celda(fila, columna);
    if (c == nullptr) return false;
    const std::string t = TextoTooltipCelda(p_LD_, *c);
    if (t.empty()) return false;
    *texto = QString::fromStdString(t);
    *desp = 0;
    return true;
  });
  titulo_tip_ = tip->Tip();
  show();
}

// The header still exists here, as the base class is destroyed after this body. The loop is
// bounded by both counts, so a mismatch cannot write past the record's columns.
CEstSinopListCtrl::~CEstSinopListCtrl() {
  SINOPTICO* s = p_LD_ != nullptr ? p_LD_->p_sinop : nullptr;
  if (s == nullptr) return;
  const int num_cols = header()->count();
  ASERCION_TEXTO(num_cols == s->n_columnas, "num_cols == pLD->p_sinop->n_columnas");
  for (int i = 0; i < num_cols && i < s->n_columnas; ++i) s->anchos_sinop[i] = columnWidth(i);
}

// Hands the spare width out from left to right and never narrows a column. With 500 available and
// three columns of 100, 200 are spare: a first column needing 250 takes 150, a second needing 180
// takes the last 50 of the 80 it lacks, and the third stays as it is.
void CEstSinopListCtrl::AnchosATextos(int ancho_disponible) {
  const SINOPTICO* s = Sinoptico();
  if (s == nullptr) return;
  int libre = ancho_disponible;
  for (int i = 0; i < s->n_columnas; ++i) libre -= columnWidth(i);
  const QFontMetrics medidas(font());
  // A text cell needs its text, the 2 pixels before it and a margin before
  // the grid line.
  for (int i = 0; i < s->n_columnas && libre > 0; ++i) {
    // A locked column keeps its width, though the sum above has already counted it as used.
    if (s->bloqueos_sinop[i] == 1) continue;
    int necesario = columnWidth(i);
    for (int fila = 0; fila < s->n_filas; ++fila) {
      const CELDA_SINOPTICO& c = s->tags_sinop[fila * s->n_columnas + i];
      // Cells holding a setting's or a status element's value do not widen a column; names, fixed
      // texts and the active table do.
      if (c.tipo != CELDA_TXT_FIJO && c.tipo != CELDA_TXT_D && c.tipo != CELDA_TXT_AJU && c.tipo != CELDA_TXT_EST &&
          c.tipo != CELDA_TABLA_ACTIVA) {
        continue;
      }
      const QString texto = QString::fromStdString(TextoCeldaSinoptico(p_LD_, c));
      // A text of 94 pixels asks for a column of 100.
      necesario = std::max(necesario, medidas.horizontalAdvance(texto) + 6);
    }
    const int mas = std::min(necesario - columnWidth(i), libre);
    if (mas <= 0) continue;
    setColumnWidth(i, columnWidth(i) + mas);
    libre -= mas;
  }
}

const SINOPTICO* CEstSinopListCtrl::Sinoptico() const {
  return p_LD_ != nullptr ? p_LD_->p_sinop : nullptr;
}

// Row-major lookup with both indexes checked; null stands for a position outside the table or a
// device without one.
const CELDA_SINOPTICO* CEstSinopListCtrl::Celda(int fila, int columna) const {
  const SINOPTICO* s = Sinoptico();
  if (s == nullptr || fila < 0 || fila >= s->n_filas || columna < 0 || columna >= s->n_columnas) return nullptr;
  return &s->tags_sinop[fila * s->n_columnas + columna];
}

// The item gives the vertical extent and the header the horizontal one, so the rectangle follows
// scrolling and resized columns. A row that does not exist gives an empty rectangle.
QRect CEstSinopListCtrl::RectCelda(int fila, int columna) const {
  QTreeWidgetItem* item = topLevelItem(fila);
  if (item == nullptr) return {};
  const QRect r = visualItemRect(item);
  return QRect(columnViewportPosition(columna), r.top(), columnWidth(columna), r.height());
}

void CEstSinopListCtrl::Redibuja() {
  viewport()->update();
}

CEstGrpListCtrl* CEstSinopListCtrl::ListaEstados() const {
  const platform::WindowHandle vista = VentanaVista();
  ASERCION_TEXTO(vista != platform::kNoWindow, "p_parent != NULL");
  if (vista == platform::kNoWindow) return nullptr;
  // The view answers with a pointer carried as an integer. This cast adjusts nothing, so the
  // handler must return the address of the CEstGrpListCtrl object itself.
  auto* lista = reinterpret_cast<CEstGrpListCtrl*>(platform::SendWindowMessage(vista, WM_LISTA_ESTADOS_PANEL, 0, 0));
  ASERCION_TEXTO(lista != nullptr, "m_pListCtrlEstGrp != NULL");
  return lista;
}

void CEstSinopListCtrl::DibujaCelda(QPainter* dc, const QRect& rect, const CELDA_SINOPTICO& celda) const {
  switch (celda.tipo) {
    case CELDA_ELEM_AJU: {
      std::string t;
      // The text only tells here whether the device's copy has a value; it is fetched again below
      // for drawing. Without one the cell is a plain grey block.
      if (!TextoValorAjusteSinoptico(p_LD_, celda.nombre, &t)) {
        dc->fillRect(rect, kColorSombraBoton);
        return;
      }
      break;
    }
    case CELDA_ELEM_EST: {
      CEstGrpListCtrl* lista = ListaEstados();
      // Without the status list the cell is left unpainted.
      if (lista == nullptr) return;
      const std::vector<COLORES_OPCION_ESTADO> colores = TablaColoresCelda(celda);
      lista->DibujaValorEstado(dc, rect, ElementoEstado(p_LD_, celda), false, &colores);
      return;
    }
    case CELDA_TXT_FIJO:
    case CELDA_TXT_D:
    case CELDA_TXT_AJU:
    case CELDA_TXT_EST:
    case CELDA_TABLA_ACTIVA: break;
    default: ASERCION_TEXTO(false, "FALSE"); return;
  }
  bool gris = false;
  const QString texto = QString::fromStdString(TextoCeldaSinoptico(p_LD_, celda, &gris));
  dc->save();
  dc->fillRect(rect, ColorCelda(celda, 1, Qt::white));
  // The grey of a discarded element wins over the cell's own text colour.
  dc->setPen(gris ? kColorDescartado : ColorCelda(celda, 0, Qt::black));
  const QFontMetrics medidas(dc->font());
  const QString corto = CompactaTexto(medidas, texto, rect.width(), 2, PUNTOS_DER);
  dc->drawText(QRect(rect.left() + 2, rect.top(), rect.width() - 2, rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, corto);
  dc->restore();
}

// Replaces Qt's row painting altogether, so the delegate serves for the row height only and never
// draws.
void CEstSinopListCtrl::drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const {
  const int fila = indice.row();
  const SINOPTICO* s = Sinoptico();
  if (s == nullptr) return;
  const bool seleccionada = selectionModel() != nullptr && selectionModel()->isRowSelected(fila, indice.parent());
  for (int i = 0; i < s->n_columnas; ++i) {
    const QRect celda(columnViewportPosition(i), opcion.rect.top(), columnWidth(i), opcion.rect.height());
    // Each cell is painted between a save and a restore, so its font and colours do not reach the
    // grid lines or the next cell.
    dc->save();
    dc->setFont(font());
    DibujaCelda(dc, celda, s->tags_sinop[fila * s->n_columnas + i]);
    dc->restore();
    // The grid lines.
    dc->save();
    dc->setPen(kColorRejilla);
    // Drawn after the contents, whose fill covers the whole rectangle and would hide the lines.
    dc->drawLine(celda.right(), celda.top(), celda.right(), celda.bottom());
    dc->drawLine(celda.left(), celda.bottom(), celda.right(), celda.bottom());
    if (seleccionada) {
      QPen punteado(Qt::black);
      punteado.setStyle(Qt::DotLine);
      dc->setPen(punteado);
      // An outline reaches one pixel beyond its rectangle's height. In a cell 20 high the dotted
      // frame's lower edge falls 18 below the top, just above the grid line at 19.
      dc->drawRect(celda.adjusted(1, 0, -1, -2));
    }
    dc->restore();
  }
}
