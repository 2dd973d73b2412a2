/*
 * Shows a device's event records as a sortable grid and runs the commands that request, open,
 * save, print and delete them. The records stay in the device's list and the rows only point to
 * them, so after that list changes CalculaColumnasMagnitudes sets the columns and Rellena then
 * sorts and rebuilds the rows. A selection outlives a rebuild through each record's seleccionado
 * mark, which GuardaSeleccion writes and Rellena reads. Sort field, direction and interval mode
 * are kept in the device, while the fixed columns' widths and the text mode are shared by the
 * whole run.
 */
#include "views/records/lista_sucesos.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>

#include "widgets/controles.h"
#include "widgets/nodos_arbol.h"
#include "widgets/titulo_tip.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "files/listados_sucesos.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "platform/ui_host.h"
#include "profiles/textos_error_p30.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/dialogos_registros.h"

namespace {

constexpr int kIdLista = 3333;
constexpr int kColumnasFijas = 3;
constexpr int kAnchoMagnitud = 60;
// The sort codes are the column number less kColumnasFijas, so -3, -2 and -1 stand for columns 0,
// 1 and 2. ColumnaOrden and OnColumnClick convert between the two, and the device stores the code.
constexpr int kCodigoGuardado = -3;
constexpr int kCodigoHora = -2;
constexpr int kCodigoTexto = -1;

// Widths of columns 0 to 2, kept for the run, and those the user sized.
int g_anchos[kColumnasFijas] = {42, 150, 360};
uint32_t g_columnas_usuario = 0;
// False shows raw dumps of the events in place of their worded texts. The sort by text also uses
// whichever form is set here when Rellena runs.
bool g_textos_normales = true;
std::time_t (*g_reloj_sinteticos)() = nullptr;
// The list shown, which the sort reaches the device through.
const CSucesosListCtrl* g_lista = nullptr;

const char* const kNoHay = TEXTO_ENTORNO("No hay sucesos");

// The translated text goes through "%s" so that a percent sign in it is not taken as a format.
// Callers pass the untranslated key.
void Mensaje(const char* texto) {
  MensajeBox("%s", Traduce(texto));
}

std::string FormatoHora() {
  return Traduce("%d/%m/%Y %H:%M:%S.%s");
}

// The sort key of a stamp: badly formatted first, then not valid, then by
// instant (the fields of a valid date order as its instant does).
using ClaveFecha = std::tuple<int, int32_t, int, int, int, int, int, int32_t>;
// The first field ranks the class of the stamp and settles the comparison before any date field is
// looked at. All stamps of class 0 share one key, and so do all of class 1, so within those
// classes the order comes from the later criteria of the sort.
ClaveFecha Clave(const FECHA_HORA_REG& f) {
  if (FormatoMalo(f)) return {0, 0, 0, 0, 0, 0, 0, 0};
  if (!EsFechaRegistroValida(f)) return {1, 0, 0, 0, 0, 0, 0, 0};
  return {2, f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo, f.milisegundos};
}

// An event as the sort compares it; the text is made when a comparison
// needs it.
struct ClaveSuceso {
  SUCESO_REG* r;
  ClaveFecha fecha;
  // Mutable because the comparison receives its keys as const and still has to store the text it
  // makes. Each text is then built at most once per sort, and not at all when the stamps alone
  // decide.
  mutable std::optional<std::string> texto;
};

int Compara3(const ClaveFecha& a, const ClaveFecha& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int* CSucesosListCtrl::Anchos() {
  return g_anchos;
}

uint32_t& CSucesosListCtrl::ColumnasUsuario() {
  return g_columnas_usuario;
}

bool CSucesosListCtrl::TextosNormales() {
  return g_textos_normales;
}

// A null clock makes AnadeSucesosSinteticos use the system time again.
void CSucesosListCtrl::FijaRelojSinteticos(std::time_t (*reloj)()) {
  g_reloj_sinteticos = reloj;
}

CSucesosListCtrl::CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  PonIdControl(this, kIdLista);
  setAllColumnsShowFocus(true);
  setMouseTracking(true);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
  setColumnCount(kColumnasFijas);
  QTreeWidgetItem* cabecera = headerItem();
  cabecera->setText(0, QString::fromUtf8(Traduce("RegsSals")));
  cabecera->setText(2, QString::fromUtf8(Traduce("Suceso")));
  // The mask lives outside the object, so the columns the user sized are still known when another
  // list is built in the same run.
  VigilaColumnas(&g_columnas_usuario);
  for (int c = 0; c < kColumnasFijas; ++c) {
    cabecera->setTextAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);
    PonAnchoColumna(c, g_anchos[c]);
  }
  PonAnchoColumnaHora(1, g_anchos[1]);
  PonColumnaHora();
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  // A double click on any column's edge fits all the columns to their contents, not just the one
  // clicked, which is why the section number is ignored.
  connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int) {
    for (int c = 0; c < columnCount(); ++c) resizeColumnToContents(c);
  });
  // Gives the tip's text and its left offset for a cell; column 0 has no tip. In column 1 the tip
  // gives the full date and time even in interval mode, so the instant can still be read there. A
  // cell no wider than the offset gets no tip.
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    const auto* r = static_cast<const SUCESO_REG*>(RegistroFila(fila));
    if (r == nullptr || columna <= 0) return false;
    if (columna == 1) {
      *desp = 3;
      *texto = QString::fromStdString(FormateaFechaHora(r->fecha, FormatoHora().c_str()));
    } else {
      *desp = columna == 2 ? 6 : 5;
      *texto = TextoCelda(r, columna);
    }
    return *desp < celda.width();
  });
  // Has to be set before Rellena runs below, as its assertion expects a list to be registered.
  g_lista = this;
  // With no magnitudes and a previous count of 0, the three columns set above satisfy the column
  // count assertion in CalculaColumnasMagnitudes.
  mags_cols_.clear();
  n_mags_previas_ = 0;
  CalculaColumnasMagnitudes();
  if (p_LD != nullptr) PonMarcaOrden(this, ColumnaOrden(), p_LD->orden_ascendente_sucs);
  Rellena();
  comandos_ = TablaComandosMenu(VentanaVista(), {600, 604, 260, 261, 500, 501}, {260, 261});
  // The interval command's text is its two modes.
  for (ENTRADA_COMANDO& e : comandos_) {
    if (e.id != 604) continue;
    std::string texto = Traduce("Hora");
    texto += " - ";
    texto += Traduce("Intervalo");
    PonTextoItemMenu(&e.item, texto);
  }
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(QString::fromUtf8(Traduce("Sucesos")));
}

CSucesosListCtrl::~CSucesosListCtrl() {
  // The marks are read from the rows, so this has to come before clear. The next list built for
  // the device then starts with the same selection.
  GuardaSeleccion();
  for (int c = 0; c < kColumnasFijas && c < columnCount(); ++c) g_anchos[c] = columnWidth(c);
  // A newer list may already have registered itself, and its pointer must not be wiped by the end
  // of an older one.
  if (g_lista == this) g_lista = nullptr;
  // The rows go before the records they point to may.
  clear();
}

std::vector<SUCESO_REG*>* CSucesosListCtrl::Lista() const {
  return Equipo() != nullptr ? Equipo()->p_sucesos : nullptr;
}

int CSucesosListCtrl::ColumnaOrden() const {
  const LOGICAL_DEVICE* p_LD = Equipo();
  const int codigo = p_LD != nullptr ? p_LD->campo_orden_sucs : kCodigoHora;
  // For example, code -2 gives column 1, the time column, which is also the answer when there is
  // no device.
  return codigo + kColumnasFijas;
}

std::vector<FILA_REGISTRO> CSucesosListCtrl::DameFilas() const {
  return FilasSucesos(Equipo());
}

const char* CSucesosListCtrl::TextoListaVacia() const {
  return TEXTO_ENTORNO("No hay sucesos que mostrar.");
}

void CSucesosListCtrl::PonColumnaHora() {
  const LOGICAL_DEVICE* p_LD = Equipo();
  const bool intervalo = p_LD != nullptr && p_LD->con_intervalo_sucs;
  QTreeWidgetItem* cabecera = headerItem();
  cabecera->setText(1, QString::fromUtf8(Traduce(intervalo ? "Intervalo" : "Hora")));
  cabecera->setTextAlignment(1, (intervalo ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QString CSucesosListCtrl::TextoCelda(const void* registro, int columna) const {
  const auto* r = static_cast<const SUCESO_REG*>(registro);
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (r == nullptr || p_LD == nullptr) return {};
  switch (columna) {
    case 0: return r->guardado == 1 ? QStringLiteral("#") : QString();
    case 1:
      // In interval mode the time is written relative to ref_intervalo_sucs, the stamp of the row
      // that CambiaModoHora was given.
      if (p_LD->con_intervalo_sucs) {
        return QString::fromStdString(FormateaFechaRegistro(r->fecha, p_LD->ref_intervalo_sucs, false));
      }
      return QString::fromStdString(FormateaFechaHora(r->fecha, FormatoHora().c_str()));
    case 2:
      return QString::fromStdString(g_textos_normales ? DameTextoSucesoRegistro(p_LD, *r) : VuelcaSucesoRegistro(*r));
    default: break;
  }
  // Magnitude columns follow the fixed ones, so column 5 reads mags_cols_[2]. A column past the
  // last magnitude gives an empty text.
  const int k = columna - kColumnasFijas;
  if (k < 0 || k >= static_cast<int>(mags_cols_.size())) return {};
  return QString::fromStdString(
      FormateaMagnitudSuceso(p_LD, mags_cols_[static_cast<std::size_t>(k)], *r, g_textos_normales, false));
}

void CSucesosListCtrl::CalculaColumnasMagnitudes() {
  // The old count has to be taken before mags_cols_ is replaced, because the assertion below
  // checks the columns still on screen against it.
  n_mags_previas_ = static_cast<int>(mags_cols_.size());
  mags_cols_ = NumerosMagnitudesSucesos(Equipo());
  // The old magnitude columns go, the new ones come after the fixed three.
  ASERCION_TEXTO(columnCount() == kColumnasFijas + n_mags_previas_, "res == TRUE");
  setColumnCount(kColumnasFijas + static_cast<int>(mags_cols_.size()));
  QTreeWidgetItem* cabecera = headerItem();
  for (std::size_t k = 0; k < mags_cols_.size(); ++k) {
    const int c = kColumnasFijas + static_cast<int>(k);
    cabecera->setText(c, QString::fromStdString(TextoMagnitudConUnidad(Equipo(), mags_cols_[k])));
    cabecera->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    cabecera->setIcon(c, QIcon());
    // Every call puts all the magnitude columns back to the default width, including those that
    // stay; only the fixed columns keep theirs.
    setColumnWidth(c, kAnchoMagnitud);
  }
}

int CSucesosListCtrl::AnadeSucesos(const std::vector<SUCESO_REG>& registros) {
  // The rows lose their selection with the records' marks.
  clearSelection();
  // The leading :: selects the free function; without it the method would be looked up instead.
  // The rows are not rebuilt here: callers go on to CalculaColumnasMagnitudes and Rellena.
  return ::AnadeSucesos(Equipo(), registros);
}

// Copies the selection from the rows to the records, as Rellena throws the rows away and selects
// the new ones from these marks. Call it before Rellena whenever the user's selection must
// survive, as after a change of sort order.
void CSucesosListCtrl::GuardaSeleccion() {
  // The rows the list holds now, each with its own record.
  for (int i = 0; i < topLevelItemCount(); ++i) {
    auto* item = dynamic_cast<ItemRegistro*>(topLevelItem(i));
    // The rows hold their record as const, but it is one of the device's own modifiable records,
    // so the mark can be written through it.
    auto* r = item != nullptr ? const_cast<SUCESO_REG*>(static_cast<const SUCESO_REG*>(item->Registro())) : nullptr;
    if (r != nullptr) r->seleccionado = item->isSelected() ? 1 : 0;
  }
}

// Sorts light keys rather than the device's list, whose own order stays untouched. The sorted
// pointers and their selection marks are then handed over in parallel vectors, one entry per row.
void CSucesosListCtrl::Rellena() {
  LOGICAL_DEVICE* p_LD = Equipo();
  std::vector<SUCESO_REG*>* lista = Lista();
  std::vector<ClaveSuceso> claves;
  if (lista != nullptr) {
    claves.reserve(lista->size());
    for (SUCESO_REG* r : *lista) claves.push_back({r, Clave(r->fecha), std::nullopt});
  }
  const int codigo = p_LD != nullptr ? p_LD->campo_orden_sucs : kCodigoHora;
  const bool asc = p_LD == nullptr || p_LD->orden_ascendente_sucs;
  ASERCION_TEXTO(g_lista != nullptr, "p_glogal != NULL");
  auto texto = [this, p_LD](const ClaveSuceso& c) -> const std::string& {
    if (!c.texto) c.texto = g_textos_normales ? DameTextoSucesoRegistro(p_LD, *c.r) : VuelcaSucesoRegistro(*c.r);
    return *c.texto;
  };
  auto compara = [&](const ClaveSuceso& a, const ClaveSuceso& b) -> int {
    switch (codigo) {
      case kCodigoGuardado: {
        const int r = ComparaBytes(a.r->guardado, b.r->guardado, asc ? 1 : 0);
        // Records with the same mark run from oldest to newest whichever direction is chosen,
        // since the direction is given to the byte comparison only.
        return r != 0 ? r : Compara3(a.fecha, b.fecha);
      }
      case kCodigoHora: {
        // Badly formatted stamps, then invalid ones, come first in both orders.
        const int ca = std::get<0>(a.fecha);
        const int cb = std::get<0>(b.fecha);
        if (ca != cb) return ca < cb ? -1 : 1;
        int r = Compara3(a.fecha, b.fecha);
        // Only the order of instants is reversed. Two stamps of class 0 or 1 compare as 0 here, so
        // the reversal leaves them tied and the checks below decide.
        if (!asc) r = -r;
        if (r != 0) return r;
        const int bit_a = (a.r->fecha.flags & FH_BIT3) != 0 ? 1 : 0;
        const int bit_b = (b.r->fecha.flags & FH_BIT3) != 0 ? 1 : 0;
        // At the same instant the record without FH_BIT3 goes first, in both directions; the text
        // settles what is still tied.
        if (bit_a != bit_b) return bit_a - bit_b;
        const int t = texto(a).compare(texto(b));
        return t < 0 ? -1 : (t > 0 ? 1 : 0);
      }
      case kCodigoTexto: {
        int t = texto(a).compare(texto(b));
        t = t < 0 ? -1 : (t > 0 ? 1 : 0);
        if (!asc) t = -t;
        // Equal texts are listed from oldest to newest in both directions, so repeats of one event
        // read in time order.
        return t != 0 ? t : Compara3(a.fecha, b.fecha);
      }
      default: ASERCION_TEXTO(false, "FALSE"); return 0;
    }
  };
  // A stable sort keeps records that tie on every criterion in the order of the device's list, so
  // repeated refreshes do not shuffle them.
  std::stable_sort(claves.begin(), claves.end(),
                   [&](const ClaveSuceso& a, const ClaveSuceso& b) { return compara(a, b) < 0; });
  std::vector<const void*> registros;
  std::vector<bool> seleccion;
  registros.reserve(claves.size());
  seleccion.reserve(claves.size());
  for (const ClaveSuceso& c : claves) {
    registros.push_back(c.r);
    seleccion.push_back(c.r->seleccionado == 1);
  }
  ASERCION_TEXTO(registros.size() == (lista != nullptr ? lista->size() : 0u), "n_regs == lista.GetCount()");
  LlenaRegistros(registros, seleccion, asc);
  EnviaTitulo(TEXTO_ENTORNO("Sucesos"), static_cast<int>(registros.size()));
}

void CSucesosListCtrl::OnColumnClick(int columna) {
  ASERCION_TEXTO(columna >= 0, "pnmlv->iSubItem >= 0");
  LOGICAL_DEVICE* p_LD = Equipo();
  if (columna < 0 || p_LD == nullptr) return;
  // With the special keys held, a click on any header switches between worded and raw texts and
  // leaves the sort settings alone. Only a repaint follows, so the rows stay where they are until
  // the next Rellena.
  if (TeclasEspeciales()) {
    g_textos_normales = !g_textos_normales;
    viewport()->update();
    return;
  }
  if (columna >= kColumnasFijas) return;
  // Read before the device's sort field changes, because ColumnaOrden derives from that field and
  // the old column's mark has to be removed.
  const int anterior = ColumnaOrden();
  const int codigo = columna - kColumnasFijas;
  // A click on the column already sorted reverses it, and any other column starts ascending.
  // Clicking column 2, for instance, gives 2 - 3 = -1, the text code.
  if (codigo == p_LD->campo_orden_sucs) {
    p_LD->orden_ascendente_sucs = !p_LD->orden_ascendente_sucs;
  } else {
    p_LD->campo_orden_sucs = codigo;
    p_LD->orden_ascendente_sucs = true;
  }
  QuitaImagenCabecera(this, anterior);
  PonMarcaOrden(this, columna, p_LD->orden_ascendente_sucs);
  GuardaSeleccion();
  Rellena();
}

// Turning the interval mode off ignores the row. Turning it on needs a row whose stamp is well
// formatted, as that stamp becomes the reference; otherwise nothing changes. The sort is by
// instant in both modes, so the rows need no rebuild.
void CSucesosListCtrl::CambiaModoHora(int fila) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (p_LD->con_intervalo_sucs) {
    p_LD->con_intervalo_sucs = false;
  } else {
    const auto* r = static_cast<const SUCESO_REG*>(RegistroFila(fila));
    if (r == nullptr || FormatoMalo(r->fecha)) return;
    p_LD->ref_intervalo_sucs = r->fecha;
    p_LD->con_intervalo_sucs = true;
  }
  // The width is kept across the change of title, so switching modes does not move the columns.
  const int ancho = columnWidth(1);
  PonColumnaHora();
  setColumnWidth(1, ancho);
  if (ColumnaOrden() == 1) PonMarcaOrden(this, 1, p_LD->orden_ascendente_sucs);
  viewport()->update();
}

void CSucesosListCtrl::OnCambiaModoHora() {
  if (topLevelItemCount() == 0) {
    Mensaje(kNoHay);
    return;
  }
  QTreeWidgetItem* actual = currentItem();
  if (actual == nullptr) return;
  CambiaModoHora(indexOfTopLevelItem(actual));
}

void CSucesosListCtrl::OnSeleccionarTodo() {
  if (topLevelItemCount() == 0) {
    Mensaje(kNoHay);
    return;
  }
  selectAll();
}

void CSucesosListCtrl::OnPedir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  PETICION_REGISTROS peticion{};
  {
    // The inner block destroys the dialog before the request to the device starts.
    CPedirRegsDialog dialogo(this, Traduce("Pedir SUCESOS"), p_LD->orden_campos_sucs, &peticion);
    if (dialogo.DoModal() != IDOK) return;
  }
  std::vector<SUCESO_REG> recibidos;
  // Taken before the request because the list may be destroyed while it runs. The check after it
  // comes ahead of any use of the members.
  const platform::WindowHandle yo = handle();
  // A failed read may still give the records of an answer that came in part.
  const bool ok = PedirSucesos(&recibidos, p_LD->texto_sucesos, peticion, p_LD, p_LD->p_ses);
  if (!platform::IsWindowAlive(yo) || (!ok && recibidos.empty())) return;
  if (recibidos.empty()) {
    Mensaje(kNoHay);
    return;
  }
  // Records that could not be interpreted are reported but not dropped: they are added with the
  // rest.
  const auto desconocidos =
      std::count_if(recibidos.begin(), recibidos.end(), [](const SUCESO_REG& r) { return r.convertido == 0; });
  if (desconocidos > 0) {
    MensajeBox(TraduceFormato("Se han recibido %d sucesos no interpretados. Error en perfil."),
               static_cast<int>(desconocidos));
    std::string texto, detalle;
    TextoErrorProtocolo(p_LD, texto, detalle);
    MensajeFalloComms(texto.c_str(), detalle.c_str());
  }
  AnadeSucesos(recibidos);
  // The columns are worked out from the device's records, so this follows the addition, and it
  // precedes Rellena so that the new rows find their columns in place.
  CalculaColumnasMagnitudes();
  Rellena();
}

// Adds one event for each event type in the device's profile, all with the same stamp. Sorted by
// time they tie on the instant, so their texts set the order.
void CSucesosListCtrl::AnadeSucesosSinteticos() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_tipos_sucesos == nullptr) return;
  const std::time_t ahora = g_reloj_sinteticos != nullptr ? g_reloj_sinteticos() : std::time(nullptr);
  std::tm tm{};
  localtime_r(&ahora, &tm);
  FECHA_HORA_REG fecha{};
  // The C library counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become
  // 2024 and 1.
  fecha.anio = tm.tm_year + 1900;
  fecha.mes = static_cast<uint8_t>(tm.tm_mon + 1);
  fecha.dia = static_cast<uint8_t>(tm.tm_mday);
  fecha.hora = static_cast<uint8_t>(tm.tm_hour);
  fecha.minuto = static_cast<uint8_t>(tm.tm_min);
  fecha.segundo = static_cast<uint8_t>(tm.tm_sec);
  std::vector<SUCESO_REG> sinteticos;
  // A negative count would turn into a huge size when converted, so it is raised to 0 first; the
  // loop below then does not run either.
  sinteticos.reserve(static_cast<std::size_t>(std::max(p_LD->n_tipos_sucesos, 0)));
  for (int32_t i = 0; i < p_LD->n_tipos_sucesos; ++i) {
    SUCESO_REG r{};
    r.fecha = fecha;
    r.convertido = 1;
    r.posic_ac_des = 0;
    r.num_suc = p_LD->p_tipos_sucesos[i].num_suceso;
    r.n_mags = 0;
    r.seleccionado = 1;
    r.guardado = 0;
    sinteticos.push_back(r);
  }
  AnadeSucesos(sinteticos);
  CalculaColumnasMagnitudes();
  Rellena();
}

void CSucesosListCtrl::OnGuardar(int preselect) {
  if (TeclasEspeciales()) {
    AnadeSucesosSinteticos();
    return;
  }
  if (GuardaSucesos(Equipo(), Registros<SUCESO_REG>(), Seleccionadas(), preselect)) {
    // Saving can be refused or fail, and the rows are then left as they are. On success the
    // current selection is stored first so that the rebuild keeps it.
    GuardaSeleccion();
    Rellena();
  }
}

void CSucesosListCtrl::OnAbrir() {
  if (AbreSucesos(Equipo())) {
    CalculaColumnasMagnitudes();
    Rellena();
  }
}

// A pregunta of 0 opens the dialog that chooses between all and selected records; any other value
// skips it and prints the selection, as the menu does.
void CSucesosListCtrl::OnImprimir(int pregunta) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (topLevelItemCount() == 0) {
    Mensaje(kNoHay);
    return;
  }
  int32_t cuales = REG_SELECCION;
  if (pregunta == 0) {
    CSelecRegsDialog dialogo(this, Traduce("Imprimir Sucesos"), &cuales);
    if (dialogo.DoModal() != IDOK) return;
    ProcesaMensajes(1);
  }
  ASERCION_TEXTO(cuales == REG_SELECCION || cuales == REG_TODOS, "estado == REG_SELECCION || estado == REG_TODOS");
  const std::vector<bool> sel = Seleccionadas();
  const std::vector<SUCESO_REG*> filas = Registros<SUCESO_REG>();
  std::vector<SUCESO_REG> copias;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    // Rows and selection flags are matched by position, and the copies keep the order on screen.
    // The size check treats a row without a flag as not selected.
    if (cuales == REG_TODOS || (i < sel.size() && sel[i])) copias.push_back(*filas[i]);
  }
  if (copias.empty()) {
    Mensaje(TEXTO_ENTORNO("No hay sucesos seleccionados"));
    return;
  }
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return;
  const std::string path = cfg->GetPrintSucesos();
  TextoEstado(0, 1000, Traduce("Imprimiendo sucesos"));
  if (ExportaRegistroSuceso(copias, p_LD, path.c_str(), true)) {
    // The file is printed only if it was written and a print function has been installed. The
    // status text is removed in either case.
    if (SalidasAjustes().ImprimeFicheroHtml != nullptr) SalidasAjustes().ImprimeFicheroHtml(path.c_str(), p_LD);
  }
  BorraTextoEstado();
}

// Takes pregunta as OnImprimir does: 0 asks which records, and any other value deletes the
// selected ones straight away, as the Delete key and the menu do.
void CSucesosListCtrl::OnBorrar(int pregunta) {
  std::vector<SUCESO_REG*>* lista = Lista();
  if (lista == nullptr) return;
  if (topLevelItemCount() == 0) {
    Mensaje(kNoHay);
    return;
  }
  int32_t cuales = REG_SELECCION;
  if (pregunta == 0) {
    CSelecRegsDialog dialogo(this, Traduce("Borrar Sucesos"), &cuales);
    if (dialogo.DoModal() != IDOK) return;
  }
  ASERCION_TEXTO(cuales == REG_SELECCION || cuales == REG_TODOS, "estado == REG_SELECCION || estado == REG_TODOS");
  const std::vector<bool> sel = Seleccionadas();
  const std::vector<SUCESO_REG*> filas = Registros<SUCESO_REG>();
  std::vector<SUCESO_REG*> borrar;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (cuales == REG_TODOS || (i < sel.size() && sel[i])) borrar.push_back(filas[i]);
  }
  // Ordered by address so that each record of the device can be looked up with a binary search in
  // the loop below.
  std::sort(borrar.begin(), borrar.end());
  // The rows point to the records: they go first.
  clear();
  std::vector<SUCESO_REG*> quedan;
  quedan.reserve(lista->size());
  for (SUCESO_REG* r : *lista) {
    if (std::binary_search(borrar.begin(), borrar.end(), r)) {
      delete r;
    } else {
      // The survivors lose their marks, so the rebuilt list starts with nothing selected and the
      // last row alone is selected at the end.
      r->seleccionado = 0;
      quedan.push_back(r);
    }
  }
  *lista = std::move(quedan);
  CalculaColumnasMagnitudes();
  Rellena();
  if (topLevelItemCount() > 0) {
    QTreeWidgetItem* ultima = topLevelItem(topLevelItemCount() - 1);
    setCurrentItem(ultima);
    ultima->setSelected(true);
    scrollToItem(ultima);
  }
}

CTitleTip* CSucesosListCtrl::TituloTip() const {
  return titulo_tip_ != nullptr ? titulo_tip_->Tip() : nullptr;
}

CSideBarMenu* CSucesosListCtrl::ConstruyeMenu() {
  // The same menu object is used each time, so the previous commands and bold entry are removed
  // before it is filled again.
  menu_->clear();
  menu_->ClearBoldItem();
  menu_->AnadeComando(comandos_, 600);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 604);
  menu_->SetBoldItem(604);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 260);
  if (QAction* abrir = menu_->AnadeComando(comandos_, 261)) {
    const LOGICAL_DEVICE* p_LD = Equipo();
    // Opening a file of events is disabled for a device whose session is of type SES_PROCOME30.
    abrir->setEnabled(!(p_LD != nullptr && DameTipoSesionLD(p_LD) == SES_PROCOME30));
  }
  menu_->AnadeComando(comandos_, 500);
  menu_->AnadeComando(comandos_, 501);
  return menu_;
}

void CSucesosListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnSeleccionarTodo(); return;
    case 604: OnCambiaModoHora(); return;
    case 260: OnGuardar(1); return;
    case 261: OnAbrir(); return;
    case 500: OnImprimir(1); return;
    case 501: OnBorrar(1); return;
    default: return;
  }
}

void CSucesosListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  // Closing the menu without a choice gives null and runs nothing. Otherwise the action's data
  // carries the command number.
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

// A double click on a row switches the interval mode with that row as the reference; outside the
// rows it only beeps.
void CSucesosListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  QRect celda;
  int columna = -1;
  const int fila = ItemEnPunto(this, evento->position().toPoint(), &celda, &columna);
  if (fila < 0) {
    platform::CurrentUiHost().Beep();
    return;
  }
  CambiaModoHora(fila);
}

void CSucesosListCtrl::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Delete) {
    OnBorrar(1);
    return;
  }
  // Delete is consumed above, while the other keys keep the behaviour of the base list.
  CListaRegistros::keyPressEvent(evento);
}
