/*
 * Shows the newest synchrophasor samples in a grid, with a column per device and a row per
 * magnitude key, and keeps them fresh by cyclic requests. Construction does the whole setup:
 * device configurations are requested, row keys derived from them and the phasor diagrams opened.
 * After that, window messages drive the list: a tick requests data from the devices, then diagrams
 * and cells repaint from the samples held in the device records. The tree items hold no values, so
 * painting looks each record up again by its key. A request can end with the list destroyed, which
 * is why the device loops test the window handle after each one.
 */
#include "views/records/lista_sincrofasores.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdio>
#include <cstring>

#include "core/texto_bits.h"
#include "widgets/cabecera_ex.h"
#include "widgets/controles.h"
#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/mensajes_ventana.h"
#include "core/recientes.h"
#include "core/traductor.h"
#include "core/validadores.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/diagrama_fasores.h"
#include "views/records/filas_registros.h"
#include "views/records/comun_paneles.h"

namespace {

constexpr int kIdLista = 8888;
constexpr int kIdsFormatoFecha = 400;
// The first diagram's corner from the list's, the step between diagrams and
// their size.
constexpr int kDiagramaX = 30;
constexpr int kDiagramaY = 200;
constexpr int kPasoDiagramas = 30;
constexpr int kAnchoDiagrama = 560;
constexpr int kAltoDiagrama = 330;

// The length is capped at the array's size, so a fixed field filled to its last byte without a
// terminator is still read within its bounds.
std::string Campo(const char* texto, std::size_t tam) { return std::string(texto, strnlen(texto, tam)); }

// The row icons: frequency and its rate of change, phasor, analog channel,
// the fourth kind.
const QImage& IconoFila(int32_t tipo) {
  // Loaded on the first call and kept for the program's life, since callers receive a reference
  // into this array.
  static const QImage iconos[] = {BitmapRecurso(375), BitmapRecurso(371), BitmapRecurso(372), BitmapRecurso(373)};
  switch (tipo) {
    case M_FREQ:
    case M_DFREQ: return iconos[0];
    case M_FASOR: return iconos[1];
    case M_ANALOGICA: return iconos[2];
    case 4: return iconos[3];
    // An unknown type is reported and still gets an icon, so painting can go on.
    default: ASERCION(false); return iconos[0];
  }
}

// Cells are drawn by the list itself.
class DelegadoSincrofasores : public QStyledItemDelegate {
 public:
  // The list is also the delegate's parent, so Qt deletes the delegate with it and lista_ does not
  // outlive the list.
  explicit DelegadoSincrofasores(CSincroFasoresListCtrl* lista) : QStyledItemDelegate(lista), lista_(lista) {}
  void paint(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    // DibujaCelda changes the pen freely; the save and restore keep that from reaching the next
    // cell.
    dc->save();
    lista_->DibujaCelda(dc, opcion.rect, indice.row(), indice.column(),
                        (opcion.state & QStyle::State_Selected) != 0, (opcion.state & QStyle::State_HasFocus) != 0);
    dc->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override {
    QSize s = QStyledItemDelegate::sizeHint(opcion, indice);
    s.setHeight(AltoFilaLista(lista_->font()));
    return s;
  }

 private:
  CSincroFasoresListCtrl* lista_;
};

}  // namespace

// TextoValorSF returns the module or plain value and fills the angle apart. A phasor cell starting
// at x 100 and 200 wide has its divider at 200; the module's box ends at 196 and the angle's at
// 295, 4 pixels before the cell's last one. With a null rejilla the divider takes the painter's
// current pen.
void DibujaValorFasor(const MUESTRA_SF& muestra, int32_t tipo, bool es_intensidad, QPainter* dc, const QRect& celda,
                      const QPen* rejilla) {
  std::string angulo;
  const std::string valor = TextoValorSF(muestra, tipo, es_intensidad, &angulo);
  if (tipo == M_FASOR) {
    const int medio = celda.left() + celda.width() / 2;
    const QPen anterior = dc->pen();
    if (rejilla != nullptr) dc->setPen(*rejilla);
    dc->drawLine(medio, celda.top(), medio, celda.bottom());
    // The caller's pen comes back before the texts, which would otherwise take the grid's colour.
    dc->setPen(anterior);
    DibujaTextoCompactado(dc, QRect(QPoint(celda.left(), celda.top()), QPoint(medio - 4, celda.bottom())),
                          QString::fromStdString(valor), true);
    DibujaTextoCompactado(dc, QRect(QPoint(medio, celda.top()), QPoint(celda.right() - 4, celda.bottom())),
                          QString::fromStdString(angulo), true);
  } else if (!valor.empty()) {
    DibujaTextoCompactado(dc, QRect(celda.topLeft(), QPoint(celda.right() - 4, celda.bottom())),
                          QString::fromStdString(valor), true);
  }
}

// Only the first device's first record is consulted. Each link on the way to its samples may be
// missing, and any gap gives the asterisks instead of a time.
std::string TextoHoraSincrofasores(const std::vector<LOGICAL_DEVICE*>& lds) {
  ASERCION_TEXTO(!lds.empty(), "ListLDs_sf.size() > 0");
  if (lds.empty() || lds[0] == nullptr) return "********";
  const LOGICAL_DEVICE* patron = lds[0];
  ASERCION_TEXTO(patron->recoge_sincrofasores, "p_LD_patron->con_sincrofasores == true");
  if (patron->sf.p_sf == nullptr || patron->sf.p_sf->empty()) return "********";
  const MAGNITUD_SF* primero = patron->sf.p_sf->front();
  if (primero == nullptr || primero->p_muestras == nullptr || primero->p_muestras->empty()) return "********";
  const std::string formato = CargaFormato(kIdsFormatoFecha);
  // The sample at the back counts as the newest, as in the cells. A stored format that loads empty
  // falls back to day, month, year and time.
  return FechaHoraATexto(primero->p_muestras->back().SOC, formato.empty() ? "%d/%m/%Y %H:%M:%S" : formato.c_str());
}

CSincroFasoresListCtrl::CSincroFasoresListCtrl(QWidget* vista) : QTreeWidget(vista), CPanel(vista) {
  PonIdControl(this, kIdLista);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new DelegadoSincrofasores(this));
  setGeometry(0, 0, 0, 0);
  InicializaLista();
  show();
}

CSincroFasoresListCtrl::~CSincroFasoresListCtrl() {
  // The main frame's tick must not reach a list that is gone.
  ParaPeticionCiclica();
  // Closing a diagram resets its slot, so this loop deletes just the diagrams still open and none
  // twice.
  for (Grupo& g : grupos_) {
    if (g.presente) {
      ASERCION_TEXTO(g.grafico != nullptr, "g_f[i].p_s_g != NULL");
      delete g.grafico;
    }
    g = Grupo{};
  }
}

// Routes the view's messages. The result is 0 in every case, unknown messages included; the header
// text travels back through the caller's buffer, not through the result.
platform::LResult CSincroFasoresListCtrl::HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) {
  switch (id) {
    case WM_PRIMERA_VISTA_LOGICA: OnPrimeraPeticion(); return 0;
    case WM_SONDEO: OnTickPeticion(wparam); return 0;
    case WM_TEXTO_CABECERA: OnTextoCabecera(wparam, lparam); return 0;
    case WM_DIAGRAMA_CERRADO: OnCierraDiagrama(static_cast<int>(wparam)); return 0;
    default: return 0;
  }
}

// The order matters: the devices' answers supply both the column titles and the row keys, and the
// diagrams need the keys and the rows in place.
void CSincroFasoresListCtrl::InicializaLista() {
  ASERCION_TEXTO(lds_.empty(), "ListLDs_sf.size() == 0");
  ASERCION_TEXTO(!sincrofasores_pedidos, "sincrofasores_pedidos == false");
  RecorreLDsSesiones(&lds_, [](LOGICAL_DEVICE* p_LD) { return p_LD->recoge_sincrofasores; });
  // The blank first title belongs to the magnitude names, so device k of lds_ sits in column k +
  // 1. DibujaCelda relies on that shift.
  QStringList cabeceras{QString()};
  // Kept in a local because members cannot be read once a request has taken the list away.
  const platform::WindowHandle yo = handle();
  for (LOGICAL_DEVICE* p_LD : lds_) {
    const std::string sesion =
        p_LD->p_ses != nullptr ? Campo(p_LD->p_ses->nombre_ses, sizeof p_LD->p_ses->nombre_ses) : std::string();
    std::string cabecera =
        sesion + "\n" + SinRellenoAsteriscos(Campo(p_LD->matricula_equipo, sizeof p_LD->matricula_equipo)) + "\n";
    LiberaMagnitudesSF(&p_LD->sf);
    if (PedirCfgSincrofasores(p_LD)) {
      cabecera += Campo(p_LD->sf.cfs.STN, sizeof p_LD->sf.cfs.STN);
      CambiaEstadoComunicacion(p_LD, 1, true);
    } else {
      // A device that gives no configuration still gets its column, which keeps columns and lds_
      // in step.
      cabecera += "*****\n";
      CambiaEstadoComunicacion(p_LD, 2, false);
    }
    // A session closed while its device answered takes the list with it.
    if (!platform::IsWindowAlive(yo)) return;
    cabeceras.push_back(QString::fromStdString(cabecera));
  }
  setColumnCount(static_cast<int>(cabeceras.size()));
  // Column widths belong to the header view, so the new header must be in place before the widths
  // below are set.
  auto* cabecera = new CHeaderCtrlEx(this);
  QFont fuente("MS Serif");
  fuente.setPointSize(27);
  cabecera->setFont(fuente);
  setHeader(cabecera);
  setHeaderLabels(cabeceras);
  setColumnWidth(0, 160);
  // A device's column holds a phasor's module and angle side by side, each
  // in half of it: wide enough for the longest of either, in this font, and
  // for the lines of its title.
  const QFontMetrics medidas = fontMetrics();
  // Half of a device column, with 8 spare pixels. If the longer sample measures 80, half is 88 and
  // the column gets at least 176.
  int mitad = 0;
  for (const char* muestra : {"-888888.888 V", "-359.99 \u00ba"}) {
    mitad = std::max(mitad, medidas.horizontalAdvance(QString::fromUtf8(muestra)) + 8);
  }
  // The widest title line may ask for more than the two halves: a line of 190 pixels makes the
  // column 202.
  for (int c = 1; c < columnCount(); ++c) {
    int ancho = std::max(125, 2 * mitad);
    for (const QString& linea : cabeceras[c].split(QLatin1Char('\n'))) {
      ancho = std::max(ancho, medidas.horizontalAdvance(linea) + 12);
    }
    setColumnWidth(c, ancho);
  }

  // Row i shows claves_[i]. Painting goes by row number, so the items must stay in the order of
  // the keys.
  claves_ = ClavesSincrofasores(lds_);
  QList<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < claves_.size(); ++i) {
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
    items.push_back(item);
  }
  addTopLevelItems(items);
  // Set once the rows exist; PideFasores and the tick both expect it.
  sincrofasores_pedidos = true;
  AbreDiagramas();
  ASERCION_TEXTO(!HayPeticionCiclica(), "HayPeticionCiclica() == false");
}

// Works in two passes, first marking the groups found among the keys and then opening the
// diagrams, so several phasors of one group share a single diagram.
void CSincroFasoresListCtrl::AbreDiagramas() {
  ASERCION_TEXTO(claves_.size() == static_cast<std::size_t>(topLevelItemCount()), "claves.size() == (size_t)GetItemCount()");
  for (const CLAVE_MAGNITUD_SF& c : claves_) {
    int32_t grupo = -1, posicion = -1, otra = -1;
    LeeNombreFasor(c.nombre, &grupo, &posicion, &otra);
    ASERCION_TEXTO(-1 <= grupo && grupo < 4, "-1 <= pos_grupo && pos_grupo < tam");
    // A group of -1 is accepted and marks nothing.
    if (grupo >= 0 && grupo < 4) grupos_[grupo].presente = true;
  }
  QPoint esquina = viewport()->mapToGlobal(QPoint(0, 0)) + QPoint(kDiagramaX, kDiagramaY);
  for (int g = 0; g < 4; ++g) {
    if (grupos_[g].presente) {
      grupos_[g].grafico = new CSincGrafico(g, this);
      grupos_[g].grafico->Crea(this, QRect(esquina, QSize(kAnchoDiagrama, kAltoDiagrama)));
    }
    // The corner advances for absent groups too, giving each group a fixed place: group 0 opens
    // 30, 200 from the list's corner and group 2 at 90, 260, whether or not group 1 exists.
    esquina += QPoint(kPasoDiagramas, kPasoDiagramas);
  }
}

CSincGrafico* CSincroFasoresListCtrl::Diagrama(int grupo) const {
  return grupo >= 0 && grupo < 4 ? grupos_[grupo].grafico : nullptr;
}

void CSincroFasoresListCtrl::IniciaPeticionCiclica(int64_t ahora) {
  IniciaSondeo(this, handle(), &pedir_ciclico, &proxima_peticion, ahora);
}

void CSincroFasoresListCtrl::ParaPeticionCiclica() {
  ParaSondeo(handle(), &pedir_ciclico, &proxima_peticion);
}

void CSincroFasoresListCtrl::OnPrimeraPeticion() {}

// New samples change the device records and not the tree's model, so Qt has no reason of its own
// to repaint.
void CSincroFasoresListCtrl::Redibuja() {
  viewport()->update();
  header()->viewport()->update();
}

void CSincroFasoresListCtrl::PideFasores() {
  ASERCION_TEXTO(sincrofasores_pedidos, "sincrofasores_pedidos == true");
  const platform::WindowHandle yo = handle();
  // The loop walks a copy, since lds_ goes with the list if a request destroys it.
  const std::vector<LOGICAL_DEVICE*> equipos = lds_;
  for (std::size_t k = 0; k < equipos.size(); ++k) {
    PedirDatosSincrofasores(equipos[k], static_cast<int32_t>(k));
    if (!platform::IsWindowAlive(yo)) return;
  }
}

void CSincroFasoresListCtrl::RepintaGrupos() {
  header()->update();
  for (const Grupo& g : grupos_) {
    if (!g.presente) continue;
    ASERCION_TEXTO(g.grafico != nullptr, "g_f[i].p_s_g != NULL");
    if (g.grafico != nullptr) g.grafico->update();
  }
}

void CSincroFasoresListCtrl::OnTickPeticion(platform::WParam) {
  // A tick that comes while a request's message is open waits for the next.
  if (!pedir_ciclico || en_tick_) return;
  ASERCION_TEXTO(sincrofasores_pedidos, "sincrofasores_pedidos == true");
  const platform::WindowHandle yo = handle();
  en_tick_ = true;
  PideFasores();
  // Must come before en_tick_ is cleared: with the list gone, that write would land in freed
  // memory.
  if (!platform::IsWindowAlive(yo)) return;
  en_tick_ = false;
  RepintaGrupos();
  Redibuja();
}

void CSincroFasoresListCtrl::OnTextoCabecera(platform::WParam buffer, platform::LParam tam) {
  EscribeTextoCabecera(buffer, tam, TextoHoraSincrofasores(lds_));
}

void CSincroFasoresListCtrl::OnCierraDiagrama(int grupo) {
  if (grupo < 0 || grupo >= 4 || !grupos_[grupo].presente) {
    ASERCION_TEXTO(false, "g_f[indice].grupo_presente == true");
    return;
  }
  CSincGrafico* grafico = grupos_[grupo].grafico;
  // The slot is emptied first, so Diagrama, RepintaGrupos and the destructor no longer see a
  // diagram that is about to be deleted.
  grupos_[grupo] = Grupo{};
  // The diagram is still inside its close handler: it goes once that returns.
  if (grafico != nullptr) {
    grafico->hide();
    grafico->deleteLater();
  }
}

// Linear search by key; null means the device has no such magnitude. Each record passed on the way
// is expected to be among the row keys.
const MAGNITUD_SF* CSincroFasoresListCtrl::Registro(const LOGICAL_DEVICE* p_LD, const CLAVE_MAGNITUD_SF& clave) const {
  if (p_LD == nullptr || p_LD->sf.p_sf == nullptr) return nullptr;
  for (const MAGNITUD_SF* m : *p_LD->sf.p_sf) {
    if (m == nullptr) continue;
    ASERCION_TEXTO(EstaEnClaves(m->c_m, claves_), "EstaEnClaves (m_m_m.c_m, claves)");
    if (MismaClaveSincrofasor(m->c_m, clave)) return m;
  }
  return nullptr;
}

// A device cell has three looks: the newest sample, a dark fill when the record exists without
// samples, and a shadow fill when the device lacks the magnitude.
void CSincroFasoresListCtrl::DibujaCelda(QPainter* dc, const QRect& celda, int fila, int columna, bool seleccionada,
                                         bool foco) const {
  if (fila < 0 || static_cast<std::size_t>(fila) >= claves_.size()) return;
  const CLAVE_MAGNITUD_SF& clave = claves_[static_cast<std::size_t>(fila)];
  const int h = celda.height();
  dc->fillRect(celda, palette().color(QPalette::Base));
  if (columna == 0) {
    dc->setPen(Qt::black);
    dc->drawLine(celda.right(), celda.top(), celda.right(), celda.bottom());
    DibujaBitmapCentrado(dc, IconoFila(clave.t_m_SF), QRect(celda.left(), celda.top(), h, h));
    // The icon takes a square as wide as the row is high, and one pixel is left for the separator.
    // In a column of 160 with rows of 20 the name gets 139.
    const QRect texto_rect(celda.left() + h, celda.top(), celda.width() - h - 1, h);
    const QString nombre = CompactaTexto(dc->fontMetrics(), QString::fromUtf8(clave.nombre, static_cast<int>(strnlen(clave.nombre, 32))),
                                         texto_rect.width(), 0, PUNTOS_DER);
    if (seleccionada) {
      dc->fillRect(texto_rect, QColor(0, 0, 128));
      dc->setPen(QColor(255, 255, 0));
      if (foco) {
        dc->save();
        dc->setPen(QPen(Qt::white, 1, Qt::DotLine));
        dc->drawRect(texto_rect.adjusted(0, 0, -1, -1));
        dc->restore();
      }
    } else {
      dc->setPen(Qt::black);
    }
    // Drawing at a point sets the baseline, so the text is centred by hand: row height 20, font
    // height 16 and ascent 13 put it 15 below the top.
    dc->drawText(QPoint(celda.left() + h + 1, celda.top() + h / 2 - dc->fontMetrics().height() / 2 + dc->fontMetrics().ascent()),
                 nombre);
    return;
  }
  // Column 1 is device 0. A negative result wraps to a huge number and is turned away by the size
  // test.
  const std::size_t d = static_cast<std::size_t>(columna - 1);
  if (d >= lds_.size()) return;
  const MAGNITUD_SF* m = Registro(lds_[d], clave);
  if (m != nullptr && m->p_muestras != nullptr && !m->p_muestras->empty()) {
    dc->setPen(Qt::black);
    DibujaValorFasor(m->p_muestras->back(), m->c_m.t_m_SF, (m->c_m.i_a_m_SF.i_a_f.PHUNIT & kPhunitIntensidad) != 0, dc,
                     celda, &rejilla_);
  } else if (m != nullptr) {
    dc->fillRect(celda, palette().color(QPalette::Dark));
  } else {
    dc->fillRect(celda, palette().color(QPalette::Shadow));
  }
  dc->setPen(Qt::black);
  dc->drawLine(celda.right(), celda.top(), celda.right(), celda.bottom());
  dc->setPen(rejilla_);
  // Stops one pixel short so that it does not cut the black line on the right edge.
  dc->drawLine(celda.left(), celda.bottom(), celda.right() - 1, celda.bottom());
}
