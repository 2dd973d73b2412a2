/*
 * Shows one tabulated-data table as a sortable list and carries out its commands. The table's own
 * row vector holds the data; the tree items keep just a row index and ask the list for their text
 * when Qt wants it, so a change of row order or content has to be followed by a refill. Selection
 * lives in the widget and is copied into the rows' marks before sorting, deleting or exporting by
 * command, and on destruction. Commands that wait for the user or the device keep the window
 * handle and check that the list still exists before touching it again.
 */
#include "views/records/lista_datos_tabulados.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "widgets/controles.h"
#include "widgets/titulo_tip.h"
#include "core/CPath.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_ficheros.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/textos_datos_tabulados.h"
#include "model/textos_registros.h"
#include "platform/replace_destination.h"
#include "platform/ui_host.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/ayudas_listas.h"
#include "views/records/mem_dc.h"
#include "views/records/preguntas_registros.h"

namespace {

constexpr int kIdLista = 3333;
// Horizontal offset, in pixels, of the tip's text inside its cell; cells of this width or less get
// no tip.
constexpr int kDespTip = 3;
// How long the desktop may take to say which program opens spreadsheets.
constexpr int kEsperaXdgMime = 3000;

// Null means the real query, ConsultaXdgMime, is used; HayHojaCalculo chooses at each call.
bool (*g_hay_hoja_calculo)() = nullptr;

// Blocks the caller while the command runs. Failing to start, running too long, crashing or a
// non-zero exit code all count as having no program.
bool ConsultaXdgMime() {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                       QStringLiteral("application/vnd.ms-excel")});
  if (!p.waitForStarted(kEsperaXdgMime)) return false;
  if (!p.waitForFinished(kEsperaXdgMime)) {
    // The killed process is waited for, so that p is not destroyed while its process still runs.
    p.kill();
    p.waitForFinished(kEsperaXdgMime);
    return false;
  }
  // An exit code of 0 is not enough: output that is blank after trimming names no application and
  // gives false.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
         !p.readAllStandardOutput().trimmed().isEmpty();
}

// Works by comparison instead of subtraction, which would wrap for unsigned values: 2 against 5
// gives -1, while 2u - 5u is a huge positive number.
template <class T>
int Compara(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// One key of the row order: <0 when a goes first, >0 when b does.
int ComparaColumna(const reg_y_selec& a, const reg_y_selec& b, const TABLA_DT* t, int32_t columna, bool ascendente) {
  if (columna == 0) return Compara(a.guardado, b.guardado);  // unsaved first in both directions
  // Column 0 is the saved mark, so column 3 of the list is element 2 of the table. A column
  // outside the table or outside either row compares as equal, which leaves the decision to the
  // next key.
  const int32_t k = columna - 1;
  if (t == nullptr || t->p_elems == nullptr || k < 0 || k >= t->num_elems ||
      static_cast<std::size_t>(k) >= a.r_DT.size() || static_cast<std::size_t>(k) >= b.r_DT.size()) {
    return 0;
  }
  const uint8_t* x = a.r_DT[static_cast<std::size_t>(k)].octetos;
  const uint8_t* y = b.r_DT[static_cast<std::size_t>(k)].octetos;
  int r = 0;
  switch (t->p_elems[k].tipo) {
    // Dates are decoded and compared from year down to second; the first field that differs
    // decides.
    case 0: {
      FECHA_HORA_REG f{};
      FECHA_HORA_REG g{};
      LeeFechaHoraReg(x, TAM_VALOR_DT, &f);
      LeeFechaHoraReg(y, TAM_VALOR_DT, &g);
      r = Compara(static_cast<uint32_t>(f.anio), static_cast<uint32_t>(g.anio));
      if (r == 0) r = Compara(f.mes, g.mes);
      if (r == 0) r = Compara(f.dia, g.dia);
      if (r == 0) r = Compara(f.hora, g.hora);
      if (r == 0) r = Compara(f.minuto, g.minuto);
      if (r == 0) r = Compara(f.segundo, g.segundo);
      break;
    }
    // These values are ordered by their text, not by their number. The comparison goes byte by
    // byte, so a text starting with "10" comes before one starting with "9". The outer Compara
    // brings the result of strcmp to -1, 0 or 1 like the other cases.
    case 1: {
      std::string n;
      std::string m;
      DameTextoMagnitudUniv(t->p_LD, &n, static_cast<int32_t>(Lee32(x)), true);
      DameTextoMagnitudUniv(t->p_LD, &m, static_cast<int32_t>(Lee32(y)), true);
      r = Compara(std::strcmp(n.c_str(), m.c_str()), 0);
      break;
    }
    case 2: r = Compara(Lee16(x), Lee16(y)); break;
    case 3:
    case 4: r = Compara(Lee32(x), Lee32(y)); break;
    // An unknown element type is reported and treated as a tie, so sorting can go on with the
    // other key.
    default:
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "FALSE");
      return 0;
  }
  // Descending order negates the result; a tie stays 0 and still passes to the second key.
  return ascendente ? r : -r;
}

// A row of the list: its texts come from the table row when shown.
class ItemDT : public QTreeWidgetItem {
 public:
  // fila is a position in the table's row vector, not an identity: once the rows are sorted or
  // erased, the item would show another row. Rellena therefore makes new items each time.
  ItemDT(const CDTsListCtrl* lista, int fila) : lista_(lista), fila_(fila) {}
  // The display text is worked out at each request and never stored in the item, which is why
  // switching the text mode needs no more than a repaint.
  QVariant data(int columna, int rol) const override {
    if (rol == Qt::DisplayRole) return QString::fromStdString(lista_->TextoCelda(fila_, columna));
    return QTreeWidgetItem::data(columna, rol);
  }

 private:
  const CDTsListCtrl* lista_;
  int fila_;
};

std::string CarpetaDatos() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPathData() : "";
}

void RecuerdaCarpetaDatos(const std::string& path) {
  if (TarsyCfg* cfg = ObtenTarsyCfg()) cfg->SetPathData(path.c_str());
}

// Empty when there is no configuration; VuelcaTexto takes an empty path as "not printing".
std::string RutaImpresion() {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  return cfg != nullptr ? cfg->GetPrintDatosTabulados() : "";
}

// Day first with a two-digit year, as in "05/03/24 14:07:09": 17 characters, well within the
// buffer.
std::string HoraLocal() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char texto[64];
  std::strftime(texto, sizeof texto, "%d/%m/%y %H:%M:%S", &tm);
  return texto;
}

}  // namespace

void FijaHayHojaCalculo(bool (*consulta)()) { g_hay_hoja_calculo = consulta; }

bool HayHojaCalculo() { return g_hay_hoja_calculo != nullptr ? g_hay_hoja_calculo() : ConsultaXdgMime(); }

// Equal rows give false both ways round, as std::stable_sort requires. With column 2 descending
// and two rows that both hold 7 there, the main sort column decides, ascending. Only the table of
// a is consulted, hence the check that both rows share it.
bool ComparaRegistroDT(const reg_y_selec& a, const reg_y_selec& b) {
  ASERCION_TEXTO(a.p_contenedor == b.p_contenedor, "p_contenedor == b.p_contenedor");
  const TABLA_DT* t = a.p_contenedor;
  if (t == nullptr) return false;
  int r = ComparaColumna(a, b, t, t->campo_orden, t->orden_ascendente != 0);
  if (r == 0) r = ComparaColumna(a, b, t, t->campo_orden_principal, true);
  return r < 0;
}

// Takes columns, titles, widths and sort state from the table, then sorts before filling, because
// the items are tied to row positions. A table with 4 elements gives 5 columns.
CDTsListCtrl::CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla)
    : CListaRegistros(vista, p_LD), p_DT(p_tabla) {
  PonIdControl(this, kIdLista);
  setAllColumnsShowFocus(true);
  QHeaderView* cabecera = header();
  ASERCION_TEXTO(cabecera != nullptr, "p_header != NULL");
  // Zero when there is no table, no element array or a negative count, so that the loops below
  // never touch p_elems in those cases.
  const int32_t n = p_DT != nullptr && p_DT->p_elems != nullptr ? std::max(p_DT->num_elems, 0) : 0;
  setColumnCount(1 + n);
  QStringList titulos{QString::fromUtf8(Traduce("RegsSals"))};
  for (int32_t k = 0; k < n; ++k) titulos.push_back(QString::fromUtf8(Campo(p_DT->p_elems[k].texto_corto).c_str()));
  setHeaderLabels(titulos);
  if (p_DT != nullptr) {
    const std::string nombre = TraduceDato(p_DT->texto_DT);
    headerItem()->setToolTip(0, TextoTipCabecera(Traduce("Registros Salvados"), nombre));
    PonAnchoColumna(0, p_DT->ancho_columna0);
    for (int32_t k = 0; k < n; ++k) {
      headerItem()->setTextAlignment(k + 1, Qt::AlignLeft | Qt::AlignVCenter);
      headerItem()->setToolTip(k + 1, TextoTipCabecera(Campo(p_DT->p_elems[k].texto_largo), nombre));
      if (p_DT->p_elems[k].tipo == 0) {
        PonAnchoColumnaHora(k + 1, p_DT->p_elems[k].ancho);
      } else {
        PonAnchoColumna(k + 1, p_DT->p_elems[k].ancho);
      }
    }
  }
  cabecera->setSectionsClickable(true);
  // Qt's own indicator stays off; PonMarcaOrden marks the sorted column instead.
  cabecera->setSortIndicatorShown(false);
  QObject::connect(cabecera, &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // Mouse events on a header arrive at its viewport, so the filter goes there; eventFilter
  // compares against the same object.
  cabecera->viewport()->installEventFilter(this);
  new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    if (celda.width() <= kDespTip) return false;
    *desp = kDespTip;
    *texto = QString::fromStdString(TextoCelda(fila, columna));
    return true;
  });
  if (p_DT != nullptr) {
    // The last argument is 1 for ascending and 0 for descending; OnColumnClick passes -1 to take
    // the mark away.
    PonMarcaOrden(this, p_DT->campo_orden, p_DT->orden_ascendente != 0 ? 1 : 0);
    Ordena();
  }
  Rellena();
}

// Hands the selection and the column widths back to the table, from where the next list on it
// takes them. Without a table there is nowhere to keep them.
CDTsListCtrl::~CDTsListCtrl() {
  if (p_DT == nullptr) return;
  GuardaSeleccion();
  ASERCION_TEXTO(header() != nullptr, "pHeader != NULL");
  const int n_cols = columnCount();
  ASERCION_TEXTO(n_cols == 1 + p_DT->num_elems, "num_cols == n_cols");
  p_DT->ancho_columna0 = columnWidth(0);
  // Column k + 1 belongs to element k; the loop stops at the shorter of the two counts.
  for (int32_t k = 0; k < p_DT->num_elems && k + 1 < n_cols; ++k) p_DT->p_elems[k].ancho = columnWidth(k + 1);
}

std::vector<FILA_REGISTRO> CDTsListCtrl::DameFilas() const { return {}; }

// Gives a reference to the table's own rows, so changes made through it are changes to the table.
// Without a table it gives a shared vector, emptied on each call, so callers need no null check.
std::vector<reg_y_selec>& CDTsListCtrl::FilasDT() const {
  static std::vector<reg_y_selec> ninguna;
  ninguna.clear();
  return p_DT != nullptr ? FilasTablaDT(p_DT) : ninguna;
}

void CDTsListCtrl::Ordena() {
  if (p_DT == nullptr) return;
  // Stable, so rows equal in both keys keep the order they had. The caller must run Rellena
  // afterwards, since existing items would point at moved rows.
  std::stable_sort(FilasDT().begin(), FilasDT().end(), ComparaRegistroDT);
}

std::string CDTsListCtrl::TextoCelda(int fila, int columna) const {
  const std::vector<reg_y_selec>& filas = FilasDT();
  if (fila < 0 || static_cast<std::size_t>(fila) >= filas.size() || columna < 0) return std::string();
  const reg_y_selec& r = filas[static_cast<std::size_t>(fila)];
  if (columna == 0) return r.guardado == 1 ? "#" : "";
  const int32_t k = columna - 1;
  // A row whose number of values differs from the table's is traced and left blank instead of
  // being indexed. Column 0 was answered before this check, so its saved mark still shows.
  if (static_cast<int32_t>(r.r_DT.size()) != p_DT->num_elems) {
    TrazaPrintf("Disp_info:p_r_y_s=%p, p_r_y_s->r_DT.size()=%d", static_cast<const void*>(&r),
                static_cast<int>(r.r_DT.size()));
    ASERCION_TEXTO(false, "(int)(p_r_y_s->r_DT.size()) == p_DT->num_elems");
    return std::string();
  }
  if (k >= p_DT->num_elems) return std::string();
  return TextoCampoDatoTabulado(Equipo(), p_DT->p_elems[k].tipo, r.r_DT[static_cast<std::size_t>(k)]);
}

// Pairs item i with row i, which holds only while both are in the same order. It must run before
// the rows are sorted or erased.
void CDTsListCtrl::GuardaSeleccion() {
  std::vector<reg_y_selec>& filas = FilasDT();
  for (int i = 0; i < topLevelItemCount() && static_cast<std::size_t>(i) < filas.size(); ++i) {
    filas[static_cast<std::size_t>(i)].seleccionado = topLevelItem(i)->isSelected() ? 1 : 0;
  }
}

// Makes item i for row i, then selects the items whose mark is 1 and scrolls to the last of them.
// Painting is off meanwhile and must be turned on again at the end, or the list would stay frozen.
void CDTsListCtrl::Rellena() {
  setUpdatesEnabled(false);
  clear();
  std::vector<reg_y_selec>& filas = FilasDT();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(filas.size()));
  for (std::size_t i = 0; i < filas.size(); ++i) {
    ASERCION_TEXTO(p_DT->num_elems == static_cast<int32_t>(filas[i].r_DT.size()),
                   "n_elems_por_reg == (int)(it->r_DT.size())");
    items.push_back(new ItemDT(this, static_cast<int>(i)));
  }
  addTopLevelItems(items);
  QTreeWidgetItem* ultima = nullptr;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (filas[i].seleccionado != 1) continue;
    items[static_cast<int>(i)]->setSelected(true);
    ultima = items[static_cast<int>(i)];
  }
  if (ultima != nullptr) scrollToItem(ultima);
  setFocus();
  setUpdatesEnabled(true);
  PonTitulo(static_cast<int>(filas.size()));
}

void CDTsListCtrl::PonTitulo(int n, std::string* texto) {
  std::string tipo = Traduce("Datos tabulados");
  tipo += "\\";
  if (p_DT != nullptr) tipo += TraduceDato(p_DT->texto_DT);
  const std::string titulo = TituloRegistros(Equipo(), tipo, n);
  if (texto != nullptr) {
    *texto = titulo;
    return;
  }
  if (VentanaVista() == platform::kNoWindow) return;
  // The pointer is to a local string, good only while the message is being handled; a receiver
  // that wants the title later must copy it.
  platform::SendWindowMessage(VentanaVista(), WM_TITULO_VISTA, reinterpret_cast<platform::WParam>(titulo.c_str()), 0);
}

// With the special keys held, a click switches the text mode and leaves the order alone. Otherwise
// the current sort column changes direction and another column starts ascending: sorted by 2
// ascending, a click on 2 gives 2 descending, and then a click on 3 gives 3 ascending.
void CDTsListCtrl::OnColumnClick(int columna) {
  if (p_DT == nullptr || columna < 0 || columna > p_DT->num_elems) return;
  if (TeclasEspeciales()) {
    ModoTextoDatosTabulados() = ModoTextoDatosTabulados() != 0 ? 0 : 1;
    viewport()->update();
    return;
  }
  // The old mark goes first, while campo_orden still names the column that carries it.
  PonMarcaOrden(this, p_DT->campo_orden, -1);
  if (columna == p_DT->campo_orden) {
    p_DT->orden_ascendente = p_DT->orden_ascendente != 0 ? 0 : 1;
  } else {
    p_DT->campo_orden = columna;
    p_DT->orden_ascendente = 1;
  }
  PonMarcaOrden(this, columna, p_DT->orden_ascendente != 0 ? 1 : 0);
  // The marks must be taken before sorting: afterwards item i and row i would no longer match, and
  // the selection would jump to other rows.
  GuardaSeleccion();
  Ordena();
  Rellena();
}

void CDTsListCtrl::AjustaColumnas() {
  for (int c = 0; c < columnCount(); ++c) resizeColumnToContents(c);
}

bool CDTsListCtrl::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == header()->viewport() && evento->type() == QEvent::MouseButtonDblClick &&
      EnDivisorCabecera(header(), static_cast<QMouseEvent*>(evento)->position().toPoint())) {
    AjustaColumnas();
    return true;
  }
  return CListaRegistros::eventFilter(objeto, evento);
}

void CDTsListCtrl::paintEvent(QPaintEvent* evento) {
  TrabajoLista trabajo;
  QPainter dc(viewport());
  if (topLevelItemCount() == 0) {
    PintaMensajeListaVacia(&dc, viewport(), Traduce("No hay registros que mostrar."));
    return;
  }
  if (evento->rect().isEmpty()) return;
  // Qt may have put off the layout of the items; it is finished here because drawTree paints from
  // that layout.
  executeDelayedItemsLayout();
  CMemDC memoria(&dc, evento->rect());
  memoria->fillRect(memoria.Rect(), viewport()->palette().color(QPalette::Base));
  drawTree(memoria.Pintor(), evento->region());
}

// The items go first, since they refer to rows about to be replaced. Each new row is given its
// table before sorting, because ComparaRegistroDT finds the sort columns through p_contenedor.
void CDTsListCtrl::ReemplazaFilas(std::vector<reg_y_selec>&& nuevas) {
  clear();
  std::vector<reg_y_selec>& filas = FilasDT();
  filas = std::move(nuevas);
  for (reg_y_selec& f : filas) f.p_contenedor = p_DT;
  Ordena();
  Rellena();
}

void CDTsListCtrl::SeleccionaUltima() {
  const int n = topLevelItemCount();
  if (n == 0) return;
  clearSelection();
  QTreeWidgetItem* ultima = topLevelItem(n - 1);
  ultima->setSelected(true);
  // NoUpdate moves the current item without changing the selection made just above.
  setCurrentItem(ultima, 0, QItemSelectionModel::NoUpdate);
  scrollToItem(ultima);
}

void CDTsListCtrl::OnPedir() {
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  if (p_DT == nullptr) return;
  // Rows arrive in a local vector, so a failed request leaves the table's present rows as they
  // were.
  std::vector<reg_y_selec> recibidas;
  const platform::WindowHandle yo = handle();
  const bool ok = PedirDatosTabulados(p_DT, &recibidas, Equipo());
  // The list, and the session with the table, may have gone meanwhile.
  if (!platform::IsWindowAlive(yo) || !ok) return;
  ReemplazaFilas(std::move(recibidas));
}

void CDTsListCtrl::OnAbrir() {
  if (p_DT == nullptr) return;
  platform::OpenFilesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = kFiltroImportaRegistros;
  peticion.initial_folder = CarpetaDatos();
  std::vector<platform::ChosenFile> ficheros;
  const platform::WindowHandle yo = handle();
  const int respuesta = platform::CurrentUiHost().AskOpenFiles(peticion, &ficheros);
  ProcesaMensajes(1);
  // Pending messages have just been processed and may have destroyed the list, so the window is
  // checked before any member is used. Only the first chosen file is read.
  if (!platform::IsWindowAlive(yo) || respuesta != IDOK || ficheros.empty()) return;
  const std::string path = (std::filesystem::path(ficheros.front().folder) / ficheros.front().name).string();
  RecuerdaCarpetaDatos(path);
  std::vector<reg_y_selec> leidas;
  // On -1 the list keeps its present rows.
  if (ImportaRegistrosDatosTabulados(p_DT, &leidas, Equipo(), path.c_str()) == -1) return;
  ReemplazaFilas(std::move(leidas));
}

void CDTsListCtrl::OnGuardar(int /*preselect*/) {
  if (p_DT == nullptr || FilasDT().empty()) {
    MensajeBox("%s", Traduce("No hay datos tabulados"));
    return;
  }
  HEXPORT_REGS h;
  const platform::WindowHandle yo = handle();
  const std::string nombre = Equipo() != nullptr ? Campo(Equipo()->nombre) : std::string();
  if (!PideExportaRegistros(kFiltroExportaRegistros, nombre, 0, &h)) return;
  ProcesaMensajes(1);
  if (!platform::IsWindowAlive(yo)) return;
  // The extension of the chosen path decides the format.
  const int tipo = CodigoExtensionExport(CPath(h.path).Extension().c_str());
  if (tipo != TIPO_XML && tipo != TIPO_XLS) {
    ASERCION_TEXTO(false, "tipo_exp == TIPO_XML || tipo_exp == TIPO_XLS");
    return;
  }
  RecuerdaCarpetaDatos(h.path);
  // The export goes by the rows' marks, not by the widget, so these have to be brought up to date
  // first.
  GuardaSeleccion();
  TextoEstado(-1, -1, Traduce("Exportando datos tabulados"));
  if (tipo == TIPO_XML) {
    ExportaDatosTabulados(p_DT, &FilasDT(), Equipo(), h);
    BorraTextoEstado();
    return;
  }
  const int n = VuelcaTexto(h);
  BorraTextoEstado();
  if (n != -1) MensajeBox("%s", Formato(TraduceFormato("Se han exportado %d datos tabulados"), n).c_str());
}

// Builds the whole listing in memory before writing: time, title, a blank line, short titles, long
// titles and then the rows, with tabs between columns.
int CDTsListCtrl::VuelcaTexto(const HEXPORT_REGS& h) {
  const std::vector<reg_y_selec>& filas = FilasDT();
  const int32_t n_elems = p_DT != nullptr && p_DT->p_elems != nullptr ? std::max(p_DT->num_elems, 0) : 0;
  const char* fin = "\r\n";
  std::string texto = HoraLocal() + fin;
  std::string titulo;
  PonTitulo(static_cast<int>(filas.size()), &titulo);
  texto += titulo + fin + fin;
  std::string cortos = Traduce("RegsSals");
  std::string largos = Traduce("RegsSals");
  for (int32_t k = 0; k < n_elems; ++k) {
    cortos += "\t " + Campo(p_DT->p_elems[k].texto_corto);
    std::string largo = Campo(p_DT->p_elems[k].texto_largo);
    // A line break inside a long title would split the heading line, so "Fase\nA" is written as
    // "Fase-A".
    std::replace(largo.begin(), largo.end(), '\n', '-');
    largos += "\t " + largo;
  }
  texto += cortos + fin + largos + fin;
  int escritas = 0;
  for (const reg_y_selec& r : filas) {
    if (h.cuales != R_TODOS && r.seleccionado != 1) continue;
    texto += r.guardado == 1 ? "#" : " ";
    for (int32_t k = 0; k < n_elems; ++k) {
      texto += "\t ";
      // A row with too few values still gets its tabs, which keeps the later columns in line.
      if (static_cast<std::size_t>(k) < r.r_DT.size()) {
        texto += TextoCampoDatoTabulado(Equipo(), p_DT->p_elems[k].tipo, r.r_DT[static_cast<std::size_t>(k)]);
      }
    }
    texto += fin;
    ++escritas;
  }
  const std::string impresion = RutaImpresion();
  // Printing is recognised by the path alone: a listing written to the configured print file is
  // also sent to the printer.
  const bool imprimir = !impresion.empty() && h.path == impresion;
  // The folder is made through the door's walk; a failure shows when the
  // file is written.
  if (imprimir) platform::MakeFolders(std::filesystem::path(impresion).parent_path().string());
  int error = 0;
  if (!EscribeListadoRegistros(h.path, h.sobreescribir != 0, texto, &error)) {
    MensajeFalloEscritura(h.path, error, TEXTO_ENTORNO("No se puede exportar a Excel"), __FILE__, __LINE__);
    return -1;
  }
  if (imprimir) {
    if (!HayHojaCalculo()) {
      MensajeBox("%s", Traduce("Para imprimir Datos Tabulados debe instalar Microsoft Excel"));
      return 0;
    }
    // The print function is optional; when none is set, the file is simply left written.
    if (const auto imprime = SalidasAjustes().ImprimeFicheroHtml) imprime(h.path.c_str(), Equipo());
  }
  return escritas;
}

// Prints every row whatever is selected, overwriting the file of the previous print.
void CDTsListCtrl::OnImprimir(int /*seleccion*/) {
  if (p_DT == nullptr || FilasDT().empty()) {
    MensajeBox("%s", Traduce("No hay datos tabulados"));
    return;
  }
  HEXPORT_REGS h;
  h.cuales = R_TODOS;
  h.sobreescribir = 1;
  h.path = RutaImpresion();
  VuelcaTexto(h);
}

void CDTsListCtrl::OnBorrar(int /*seleccion*/) {
  std::string titulo = Traduce("Borrar");
  titulo += " ";
  titulo += Traduce("Datos tabulados");
  int32_t estado = REG_SELECCION;
  const platform::WindowHandle yo = handle();
  const bool ok = PreguntaSeleccionRegistros(this, titulo.c_str(), &estado);
  if (!platform::IsWindowAlive(yo) || !ok || p_DT == nullptr) return;
  // The marks are taken while items and rows still match, and the items are cleared before the
  // rows they refer to are erased.
  GuardaSeleccion();
  std::vector<reg_y_selec>& filas = FilasDT();
  clear();
  // remove_if keeps the remaining rows in order, so no new sort is needed before Rellena.
  filas.erase(std::remove_if(filas.begin(), filas.end(),
                             [&](const reg_y_selec& r) { return estado == REG_TODOS || r.seleccionado == 1; }),
              filas.end());
  Rellena();
  SeleccionaUltima();
}
