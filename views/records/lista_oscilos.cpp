/*
 * Shows a device's oscillography records as a sortable table and runs the commands on them:
 * request, fetch, view, open, save, send, delete, and remote print or delete. The rows are
 * pointers to the records held by the device record, so a change to that vector has to be followed
 * by Rellena. The selection lives in the widget and is lost on a rebuild: GuardaMarcas copies it
 * into the records' marks, and Rellena selects again from them. Sort order and time mode are kept
 * in the device record too. Communications and dialogs can let the list be destroyed meanwhile, so
 * methods take the window handle beforehand and test it before touching members again.
 */
#include "views/records/lista_oscilos.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "widgets/controles.h"
#include "widgets/nodos_arbol.h"
#include "comms/oscilos_cp30.h"
#include "comms/segmentos_cp30.h"
#include "comms/sesiones.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"
#include "sessions/acciones_equipo.h"
#include "sessions/comunicacion_equipo.h"
#include "sessions/envios_equipo.h"
#include "sessions/peticiones_equipo.h"
#include "sessions/preguntas_dispositivo.h"
#include "views/records/calculos_oscilos.h"
#include "views/records/dialogos_registros.h"
#include "views/records/dlg_pet_osc_xum.h"
#include "protocol/ficheros_oscilo.h"
#include "views/records/preguntas_registros.h"
#include "views/records/relleno_registros.h"

namespace {

constexpr const char* kFormatoInicio = "%d/%m/%Y %H:%M:%S.%s";
constexpr const char* kFormatoHora = "%H:%M:%S.%s";
constexpr const char* kFiltroCfg = "(*.cfg)|*.cfg||";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The translated text goes in as an argument of "%s", so a percent sign inside it is not taken for
// a format.
void Mensaje(const char* texto) {
  MensajeBox("%s", Traduce(texto));
}

// The length is bounded by the array, so a path that fills it without a terminating zero is still
// read correctly.
std::string Path(const INFO_OSC& o) {
  return std::string(o.path, strnlen(o.path, sizeof o.path));
}

// A path longer than the array is cut to fit and stays zero-terminated.
void PonPath(INFO_OSC* o, const std::string& path) {
  std::snprintf(o->path, sizeof o->path, "%s", path.c_str());
}

bool EsXUM(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr && p_LD->tipo_equipo == TIPO_XUM;
}

// A missing device, session or internal session gives false, so a caller that gets true may
// dereference p_LD without another test.
bool SesionDeTipo(const LOGICAL_DEVICE* p_LD, TIPO_SESION tipo) {
  return p_LD != nullptr && p_LD->p_ses != nullptr && p_LD->p_ses->p_ses_int != nullptr &&
         p_LD->p_ses->p_ses_int->tipo == tipo;
}

// Reads one setting from the device itself, not from the value held in the model, and returns its
// first four bytes as a signed number. Returns -1 when there is no device, the setting is unknown
// or shorter than four bytes, or the answer does not match the request; callers treat any negative
// value as a failed read.
int32_t LeeAjusteOsc(LOGICAL_DEVICE* p_LD, const char* acro, int32_t tipo) {
  if (p_LD == nullptr) return -1;
  NODO_AJUSTE* a = BuscaAjustePorAcronimo(acro, p_LD->p_grp_ajs);
  if (a == nullptr) return -1;
  ASERCION_TEXTO(a->tipo_aj == tipo && !a->tiene_tablas, "FALSE");
  const int32_t tam = Dame_tam_dato_COM(a);
  if (tam < 4) return -1;
  CRecEnv& rec = p_LD->rec_env;
  rec.Inicializa();
  rec.AnadeElemento(acro, tam, nullptr);
  // The received flag of the single element is cleared first, so a 1 found after the call can only
  // come from this read.
  std::memset(rec.recibidos(), 0, 1);
  const bool ok = GetDeviceLeerValorAjustes(rec.ind_gen(), rec.p_acros(), rec.p_datos(), rec.tam_datos(),
                                            rec.recibidos(), p_LD->clave_LD,
                                            p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr);
  // A call that succeeds is not enough: there must be exactly one element, flagged as received,
  // and still carrying the acronym asked for.
  if (!ok || rec.ind_gen() != 1 || rec.recibidos()[0] != 1 || std::strcmp(rec.p_acros()[0], acro) != 0) return -1;
  int32_t v = 0;
  std::memcpy(&v, rec.p_datos()[0], sizeof v);
  return v;
}

}  // namespace

int32_t LeeAjusteOscNumero(LOGICAL_DEVICE* p_LD) {
  return LeeAjusteOsc(p_LD, "IAJSOSCNUM", DDWORDENUM);
}

int32_t LeeAjusteOscCiclico(LOGICAL_DEVICE* p_LD) {
  return LeeAjusteOsc(p_LD, "IAJSOSCCICPF", DINT32);
}

namespace {

// The device's records in the list's order, with their marks.
void OrdenActual(const LOGICAL_DEVICE* p_LD, std::vector<const void*>* registros, std::vector<bool>* marcas) {
  // Both outputs are emptied before the early return, so a device without a record vector gives
  // two empty lists. Otherwise marcas[i] belongs to registros[i].
  registros->clear();
  marcas->clear();
  if (p_LD->p_oscilos == nullptr) return;
  RegistrosConMarcas(OrdenaOscilos(*p_LD->p_oscilos, p_LD->campo_orden_oscilos, p_LD->orden_ascendente_oscilos),
                     [](const INFO_OSC& o) { return o.marcado != 0; }, registros, marcas);
}

}  // namespace

// ---- the list ------------------------------------------------------------------

int COscilosListCtrl::g_anchos[COscilosListCtrl::kNumColumnas] = {40, 150, 80, 40, 400};
// Static like the widths, so the columns sized by the user are remembered from one list to the
// next during the program run.
uint32_t COscilosListCtrl::g_columnas_usuario = 0;
// The list built last, or null once that one is destroyed.
COscilosListCtrl* COscilosListCtrl::activa_ = nullptr;

// Sets up columns, tooltips, rows and menu, in that order. Reading the settings of a XUM device
// comes last because it talks to the device and may show message boxes, during which the list can
// be closed; nothing after it touches a member.
COscilosListCtrl::COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  activa_ = this;
  PonIdControl(this, 3333);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setColumnCount(kNumColumnas);
  QStringList cabeceras;
  const char* titulos[kNumColumnas] = {"RegsCompsSals", "Inicio", "Disparo", "Frec.", "Fichero Comtrade"};
  for (const char* t : titulos) cabeceras.push_back(QString::fromUtf8(Traduce(t)));
  setHeaderLabels(cabeceras);
  VigilaColumnas(&g_columnas_usuario);
  for (int c = 0; c < kNumColumnas; ++c) PonAnchoColumna(c, g_anchos[c]);
  PonAnchoColumnaHora(1, g_anchos[1]);
  PonAnchoColumnaHora(2, g_anchos[2], false);
  // The states' marks and the frequencies, known or not, whole in either language.
  QStringList estados;
  QStringList frecuencias;
  for (int32_t estado : {OSC_EN_EQUIPO, OSC_COMPLETO, OSC_GUARDADO}) {
    INFO_OSC o{};
    o.estado = estado;
    estados.push_back(TextoCelda(&o, 0));
  }
  // Walks the four combinations: not valid gives "******" whatever the frequency, valid with 0
  // gives "50 Hz" and valid with 1 gives "60 Hz".
  for (int valida = 0; valida <= 1; ++valida) {
    for (int32_t frecuencia = 0; frecuencia <= 1; ++frecuencia) {
      INFO_OSC o{};
      o.frecuencia_valida = static_cast<uint8_t>(valida);
      o.frecuencia = frecuencia;
      frecuencias.push_back(TextoCelda(&o, 3));
    }
  }
  PonAnchoColumna(0, g_anchos[0], estados);
  PonAnchoColumna(3, g_anchos[3], frecuencias);
  // Has to follow setHeaderLabels, which would otherwise overwrite the heading that depends on the
  // time mode.
  PonCabeceraHora();
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    // No tip for the state column, nor for a cell 5 pixels wide or less.
    if (columna <= 0 || columna >= columnCount() || celda.width() <= 5) return false;
    const auto* o = static_cast<const INFO_OSC*>(RegistroFila(fila));
    if (o == nullptr) return false;
    *texto = TextoTip(*o, columna);
    *desp = 6;
    return !texto->isEmpty();
  });
  Rellena();
  comandos_ = TablaComandosMenu(VentanaVista(), {600, 604, 253, 606, 252, 260, 261, 501}, {260, 261});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(QString::fromUtf8(Traduce("Oscilos")));
  if (EsXUM(p_LD) && !SesionDeTipo(p_LD, SES_EMULACION)) LeeAjustesXUM();
}

COscilosListCtrl::~COscilosListCtrl() {
  // Writes through the row pointers, so the device's records must still exist when the list is
  // destroyed.
  GuardaMarcas();
  ASERCION_TEXTO(header()->count() == kNumColumnas, "num_cols == tam_array (anchos)");
  for (int c = 0; c < header()->count() && c < kNumColumnas; ++c) g_anchos[c] = columnWidth(c);
  // A newer list may already have taken the place; only the list that still holds it clears it.
  if (activa_ == this) activa_ = nullptr;
}

// Reads the two settings needed to work out a record's start, and repeats both reads until they
// succeed or the user gives up. Each read may process messages, hence the window test after each
// one and after the message box.
void COscilosListCtrl::LeeAjustesXUM() {
  LOGICAL_DEVICE* p_LD = Equipo();
  const platform::WindowHandle yo = handle();
  for (;;) {
    const int32_t n = LeeAjusteOscNumero(p_LD);
    if (!platform::IsWindowAlive(yo)) return;
    if (n >= 0) {
      // The key comes from the model code of the device's entry; a
      // normalised code carries none and gives no samples.
      const PAR_EQ* eq = DameEquipoSesionLD(p_LD);
      // One byte longer than the identifier and zero-filled, so the copy is terminated even if the
      // identifier uses its whole width. With no device entry it stays an empty text.
      char identificador[sizeof eq->identificador + 1] = {};
      if (eq != nullptr) std::memcpy(identificador, eq->identificador, sizeof eq->identificador);
      modelo_ = MODELO_OSC{};
      ObtenModeloOsc(identificador, &modelo_);
      muestras_ = MuestrasOscXUM(modelo_, n);
      ciclos_ = LeeAjusteOscCiclico(p_LD);
      if (!platform::IsWindowAlive(yo)) return;
      // Zero is a valid answer; only a negative value counts as a failed read.
      if (ciclos_ >= 0) return;
    }
    // Reached when either read failed. The number may have been read and the cyclic setting not,
    // for example 2 and then -1, so both members go back to 0 rather than leaving a half-read
    // pair.
    muestras_ = 0;
    ciclos_ = 0;
    TrazaPrintf("MESSAGEBOX===>OSC Ponga display en pantalla de reposo");
    platform::MessageBoxRequest r;
    r.owner = platform::MainWindow();
    r.text = Traduce("Ponga display en pantalla de reposo");
    r.caption = Traduce("Warning");
    r.style = MB_RETRYCANCEL | MB_ICONWARNING;
    if (platform::CurrentUiHost().ShowMessageBox(r) != IDRETRY) return;
    if (!platform::IsWindowAlive(yo)) return;
  }
}

// The rows in the current sort order; the marks are computed as well but not needed here.
std::vector<FILA_REGISTRO> COscilosListCtrl::DameFilas() const {
  std::vector<FILA_REGISTRO> filas;
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return filas;
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  OrdenActual(p_LD, &registros, &marcas);
  for (const void* r : registros) filas.push_back({r, {}});
  return filas;
}

// Texts are worked out on demand from the record and the device's time mode, so nothing is cached
// in the row. Without a record or a device the cell is empty.
QString COscilosListCtrl::TextoCelda(const void* registro, int columna) const {
  const auto* o = static_cast<const INFO_OSC*>(registro);
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (o == nullptr || p_LD == nullptr) return {};
  switch (columna) {
    case 0:
      return o->estado == OSC_COMPLETO  ? QString::fromUtf8(Traduce("RegsComp"))
             : o->estado == OSC_GUARDADO ? QString::fromUtf8(Traduce("RegsSal"))
                                         : QStringLiteral(" ");
    case 1: return Q(TextoHoraInicio(o->fecha, p_LD->con_intervalo_oscilos, p_LD->ref_intervalo_oscilos));
    case 2: return o->disparo_valido != 0 ? Q(FormateaFechaHora(o->fecha_disparo, kFormatoHora)) : "**********";
    case 3:
      if (o->frecuencia_valida == 0) return "******";
      // Only the value 1 means 60 Hz; any other valid value is shown as 50 Hz.
      return o->frecuencia == 1 ? "60 Hz" : "50 Hz";
    case 4: return Q(Path(*o));
    default: return {};
  }
}

// Differs from the cell in two cases: the start is always the full date and time, even while the
// column shows intervals, and an unknown frequency gives the record's number instead of asterisks.
QString COscilosListCtrl::TextoTip(const INFO_OSC& o, int columna) const {
  switch (columna) {
    case 1: return Q(FormateaFechaHora(o.fecha, kFormatoInicio));
    case 2: return TextoCelda(&o, 2);
    case 3:
      if (o.frecuencia_valida == 0) return Q(Formato("FAN=%d", static_cast<int>(o.numero)));
      return TextoCelda(&o, 3);
    case 4: return Q(Path(o));
    default: return {};
  }
}

void COscilosListCtrl::PonCabeceraHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  ::PonCabeceraHora(this, 1, p_LD != nullptr && p_LD->con_intervalo_oscilos, "Inicio");
}

// Rebuilds the rows from the device's records and selects those marked. The selection on screen is
// not consulted, so a caller that wants to keep it calls GuardaMarcas first.
void COscilosListCtrl::Rellena() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  const int32_t campo = p_LD->campo_orden_oscilos;
  const bool asc = p_LD->orden_ascendente_oscilos;
  OrdenActual(p_LD, &registros, &marcas);
  LlenaRegistros(registros, marcas, asc);
  // The sort image is removed from every header before one is set, since the previous sort column
  // is not known here.
  for (int c = 0; c < columnCount(); ++c) QuitaImagenCabecera(this, c);
  if (campo >= 0 && campo < columnCount()) PonMarcaOrden(this, campo, asc);
  QTreeWidgetItem* foco = nullptr;
  for (int i = 0; i < static_cast<int>(marcas.size()); ++i) {
    // Ascending order keeps the first marked row, descending the last. With rows 2 and 5 marked,
    // the focus goes to 2 when ascending and to 5 when descending.
    if (marcas[static_cast<std::size_t>(i)] && (foco == nullptr || !asc)) foco = topLevelItem(i);
  }
  // NoUpdate moves the focus without altering the selection just restored from the marks.
  if (foco != nullptr) setCurrentItem(foco, 0, QItemSelectionModel::NoUpdate);
  EnviaTitulo("Oscilos", static_cast<int>(registros.size()));
}

// Copies the selection into the records' marks, row by row. It must run while the rows still match
// the records, that is, before records are deleted or the rows rebuilt.
void COscilosListCtrl::GuardaMarcas() {
  const std::vector<bool> sel = Seleccionadas();
  for (std::size_t i = 0; i < Filas().size() && i < sel.size(); ++i) {
    const_cast<INFO_OSC*>(static_cast<const INFO_OSC*>(Filas()[i].registro))->marcado = sel[i] ? 1 : 0;
  }
}

// Merges records into the device's vector, creating it on first use, and returns the count that
// OnAbrir reports as repeated or wrong. The rows are not rebuilt: the caller does that once with
// Rellena.
int COscilosListCtrl::AnadeOscilos(const std::vector<INFO_OSC>& nuevos) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return 0;
  if (p_LD->p_oscilos == nullptr) p_LD->p_oscilos = new std::vector<INFO_OSC*>();
  clearSelection();
  return AnadeOscilosLista(p_LD->p_oscilos, nuevos);
}

// The record of the current row, which need not be selected; null when there is no current row.
INFO_OSC* COscilosListCtrl::DameOsciloFoco() const {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return nullptr;
  return const_cast<INFO_OSC*>(static_cast<const INFO_OSC*>(RegistroFila(indexOfTopLevelItem(item))));
}

std::vector<INFO_OSC*> COscilosListCtrl::Elegidos(bool todos) const {
  std::vector<INFO_OSC*> v;
  const std::vector<bool> sel = Seleccionadas();
  const std::vector<INFO_OSC*> filas = Registros<INFO_OSC>();
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (todos || (i < sel.size() && sel[i])) v.push_back(filas[i]);
  }
  return v;
}

int COscilosListCtrl::NumSeleccionadas() const {
  const std::vector<bool> sel = Seleccionadas();
  return static_cast<int>(std::count(sel.begin(), sel.end(), true));
}

// The selected record when exactly one is selected and its files are on disk. None, two or more
// selected, or a record still only in the device, give null.
INFO_OSC* COscilosListCtrl::UnicoCompleto() const {
  const std::vector<INFO_OSC*> v = Elegidos(false);
  if (v.size() != 1 || (v[0]->estado != OSC_COMPLETO && v[0]->estado != OSC_GUARDADO)) return nullptr;
  return v[0];
}

// Called after a record's state or path may have changed. Those are columns 0 and 4, so when the
// list is sorted by either the row may have to move and everything is rebuilt; otherwise
// repainting the row is enough.
void COscilosListCtrl::RefrescaFila(const INFO_OSC* o) {
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (p_LD->campo_orden_oscilos == 0 || p_LD->campo_orden_oscilos == 4) {
    GuardaMarcas();
    Rellena();
    return;
  }
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (RegistroFila(i) == o) {
      const QModelIndex a = indexFromItem(topLevelItem(i), 0);
      const QModelIndex b = indexFromItem(topLevelItem(i), kNumColumnas - 1);
      dataChanged(a, b);
    }
  }
  viewport()->update();
}

// ---- commands ---------------------------------------------------------------------

void COscilosListCtrl::OnPedir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  // Without the level, CompruebaPermiso is called and the command ends; the other device commands
  // follow the same pattern with their own level.
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  const platform::WindowHandle yo = handle();
  std::vector<INFO_OSC> oscilos;
  const bool ok = PedirInfoOscilos(&oscilos, p_LD->texto_oscilos, p_LD);
  if (!ok || !platform::IsWindowAlive(yo)) return;
  if (oscilos.empty()) {
    Mensaje("El relé no envía nuevos oscilos.");
    return;
  }
  if (EsXUM(p_LD)) {
    // Done before the records join the list. The samples and cycles are those read by
    // LeeAjustesXUM, both 0 if the user gave up there.
    for (INFO_OSC& o : oscilos) InicioOscXUM(&o, muestras_, ciclos_);
  }
  AnadeOscilos(oscilos);
  Rellena();
}

// The state decides: a record with files on disk goes to the viewer, one still in the device is
// fetched. Fetching does not open the viewer afterwards; that takes a second request.
void COscilosListCtrl::PideYVisualiza(int fila) {
  auto* o = const_cast<INFO_OSC*>(static_cast<const INFO_OSC*>(RegistroFila(fila)));
  if (o == nullptr) return;
  if (o->estado == OSC_COMPLETO || o->estado == OSC_GUARDADO) {
    Visualiza(*o);
  } else {
    Recoge(o);
  }
}

void COscilosListCtrl::Visualiza(const INFO_OSC& o) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  if (cfg == nullptr) return;
  // Out of the box no viewer is set: the user is told where to choose one.
  if (!cfg->HayVisorOscilos()) {
    Mensaje(TEXTO_ENTORNO("No hay visualizador de oscilos.\nSe elige en Herramientas > Visualizador Oscilos."));
    return;
  }
  std::string programa;
  std::vector<std::string> argumentos;
  cfg->ArgumentosVisor(&programa, &argumentos, Path(o).c_str());
  // For a XUM device, a viewer known to take no arguments is started without the record's path.
  if (EsXUM(Equipo()) && EsVisorSinArgumentos(programa)) argumentos.clear();
  const int error = LanzaVisor(programa, argumentos);
  if (error == 0) return;
  ErrorVerbose(error, __FILE__, __LINE__, false);
  Mensaje("No se ejecuta el Visualizador");
}

// Fetches a record's contents from the device and writes them as Comtrade files. A XUM device
// first needs a dialog to choose channels, whose result is packed into a request; for the others
// peticion_xum stays null and the sizes 0.
void COscilosListCtrl::Recoge(INFO_OSC* o) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  const platform::WindowHandle yo = handle();
  SEL_CANALES_OSC sel{};
  uint8_t peticion[TAM_PETICION_OSCILO_XUM] = {};
  const uint8_t* peticion_xum = nullptr;
  int bytes_muestra = 0;
  uint16_t frecuencia = 0;
  if (EsXUM(p_LD)) {
    CDlgPetOscXUM dialogo(this, p_LD, &sel, *o, modelo_, muestras_);
    if (dialogo.exec() != QDialog::Accepted || !platform::IsWindowAlive(yo)) return;
    sel.numero = static_cast<uint16_t>(o->numero);
    // Bit 15 is set before the sample size is computed and the bytes are packed, so both see the
    // same value. A barras of 0x0003 becomes 0x8003 and is sent as 0x03, 0x80.
    sel.barras = static_cast<uint16_t>(sel.barras | 0x8000u);
    bytes_muestra = BytesMuestraOsc(sel, modelo_);
    frecuencia = o->frecuencia == 1 ? 60 : 50;
    // Packed low byte first: number in bytes 0 and 1, positions in 2 to 5, barras in 6 and 7.
    // Number 0x0123 goes out as 0x23, 0x01.
    peticion[0] = static_cast<uint8_t>(sel.numero);
    peticion[1] = static_cast<uint8_t>(sel.numero >> 8);
    for (int i = 0; i < 4; ++i) peticion[2 + i] = static_cast<uint8_t>(sel.posiciones >> (8 * i));
    peticion[6] = static_cast<uint8_t>(sel.barras);
    peticion[7] = static_cast<uint8_t>(sel.barras >> 8);
    peticion_xum = peticion;
  }
  char mensaje[512] = {};
  if (!PosibleComunicar(p_LD, mensaje, sizeof mensaje, true)) {
    MensajeFallo("%s", mensaje);
    return;
  }
  FICHEROS_OSCILO ficheros;
  const int r = PedirOscilo(*o, p_LD->texto_oscilos, &ficheros, peticion_xum, bytes_muestra, frecuencia, p_LD);
  // If the list was closed during the transfer, the received files are dropped and nothing more is
  // shown.
  if (!platform::IsWindowAlive(yo)) return;
  if (r == 1) {
    CambiaEstadoComunicacion(p_LD, 2, true);
    Mensaje("Petición de oscilo fallida");
  } else if (r == 2) {
    CambiaEstadoComunicacion(p_LD, 1, true);
    // Result 2 means the device answered but no longer has the record, so the communication state
    // is set to 1 and not to 2 as for a failure.
    Mensaje("El oscilo ya no está en el equipo");
  } else if (ficheros.dat.empty()) {
    // Neither failure code but no data either: the user cancelled, and the record stays as it was.
    Mensaje("Petición de oscilo cancelada");
  } else {
    ASERCION_TEXTO(!ficheros.cfg.empty() && !ficheros.hdr.empty(), "nBytesCFG > 0 && nBytesHDR > 0");
    DATOS_OSC datos;
    datos.registroDAT = std::move(ficheros.dat);
    datos.registroCFG = std::move(ficheros.cfg);
    datos.registroHDR = std::move(ficheros.hdr);
    datos.nombrar_por_cfg = p_LD->tipo_equipo == TIPO_KVE;
    EscribeComtrade(o, datos);
    // Writing takes the record itself, not a copy, so its row is refreshed afterwards.
    RefrescaFila(o);
  }
  BorraTextoEstado();
}

void COscilosListCtrl::OnAbrir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  TarsyCfg* cfg = ObtenTarsyCfg();
  platform::OpenFilesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = kFiltroCfg;
  peticion.initial_folder = cfg != nullptr ? cfg->GetPathOsc() : "";
  std::vector<platform::ChosenFile> ficheros;
  const platform::WindowHandle yo = handle();
  const int respuesta = platform::CurrentUiHost().AskOpenFiles(peticion, &ficheros);
  if (respuesta != IDOK || ficheros.empty()) return;
  const std::string primero = (std::filesystem::path(ficheros.front().folder) / ficheros.front().name).string();
  // The folder is remembered from the first file chosen, even if that file later proves not to be
  // a valid CFG.
  if (cfg != nullptr) cfg->SetPathOsc(primero.c_str());
  ProcesaMensajes(1);
  if (!platform::IsWindowAlive(yo)) return;
  int repetidos = 0;
  for (const platform::ChosenFile& f : ficheros) {
    const std::string path = (std::filesystem::path(f.folder) / f.name).string();
    INFO_OSC o{};
    if (!LeeCfgComtrade(&o, path.c_str())) {
      MensajeBox(TraduceFormato("El fichero %s no es un CFG correcto"), path.c_str());
      // A bad file is reported and skipped; the remaining ones are still read.
      continue;
    }
    o.estado = OSC_GUARDADO;
    // Marked so that the Rellena after the loop selects the records just opened.
    o.marcado = 1;
    repetidos += AnadeOscilos({o});
  }
  Rellena();
  if (repetidos > 0) {
    MensajeBox(TraduceFormato("Hay %d oscilos repetidos o erróneos que no se han añadido a la lista"), repetidos);
  }
}

// Saving moves the record: its files are copied under the new name, the old ones deleted and the
// path updated. Saving under its present name only changes the state to saved.
void COscilosListCtrl::OnGuardar(int /*preselect*/) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  INFO_OSC* o = UnicoCompleto();
  if (o == nullptr) {
    Mensaje("Seleccione un único oscilo Completo");
    return;
  }
  TarsyCfg* cfg = ObtenTarsyCfg();
  platform::SaveFileRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.filter = kFiltroCfg;
  peticion.initial_folder = cfg != nullptr ? cfg->GetPathOsc() : "";
  peticion.prompt_overwrite = true;
  std::string elegido;
  const platform::WindowHandle yo = handle();
  if (platform::CurrentUiHost().AskSaveFile(peticion, &elegido) != IDOK || !platform::IsWindowAlive(yo)) return;
  if (cfg != nullptr) cfg->SetPathOsc(elegido.c_str());
  // The stored path has no extension, so it is removed here too; otherwise the comparison with the
  // old path would never match.
  const std::string nuevo = QuitaExtensionOsc(elegido);
  const std::string viejo = Path(*o);
  if (p_LD->tipo_equipo == TIPO_KVE) {
    std::error_code ec;
    // The dialog asks about overwriting only the chosen name, whereas a record has three files.
    // For this device type, one existing file of the three is enough to refuse.
    for (const char* ext : {".hdr", ".cfg", ".dat"}) {
      if (std::filesystem::exists(nuevo + ext, ec)) {
        Mensaje("Existe(n) otro(s) fichero(s) con ese nombre");
        return;
      }
    }
  }
  // The copy comes before the deletion, and its result matters only when the name changes.
  const bool copiado = CopiaComtrade(nuevo.c_str(), viejo.c_str());
  if (nuevo != viejo) {
    // Without both copies the old files are the record: they stay.
    if (!copiado) return;
    BorraFicherosOscilo(viejo);
    PonPath(o, nuevo);
  }
  o->estado = OSC_GUARDADO;
  RefrescaFila(o);
}

void COscilosListCtrl::OnEnviar() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelModificacion()) {
    CompruebaPermiso(20);
    return;
  }
  const INFO_OSC* o = UnicoCompleto();
  if (o == nullptr) {
    Mensaje("Seleccione un único oscilo Completo");
    return;
  }
  if (o->binario == 0) {
    Mensaje("El oscilo no está en formato binario");
    return;
  }
  const std::string path = Path(*o);
  // The flag is shared with the sending code and keeps its value between sends, so it is cleared
  // before each one and read after it.
  envio_cancelado() = 0;
  if (!EnviaOscilo(p_LD, path.c_str())) return;
  Mensaje(envio_cancelado() != 0 ? "Envío de oscilo cancelado" : "Oscilo enviado corréctamente");
}

// With pregunta 0 the user chooses between the selection and the whole list; with any other value,
// as from the menu and the Delete key, the selected records go without that question.
void COscilosListCtrl::OnBorrar(int pregunta) {
  if (Filas().empty()) {
    Mensaje("No se han seleccionado oscilos.");
    return;
  }
  bool todos = false;
  if (pregunta == 0) {
    int32_t estado = REG_SELECCION;
    if (!PreguntaSeleccionRegistros(this, Traduce("Borrar Resúmenes/Oscilos"), &estado)) return;
    todos = estado == REG_TODOS;
  }
  BorraOscilos(todos, false);
}

// Deletes the chosen records and also their files on disk. After a remote deletion tras_remoto is
// true and records with files are kept, since their local copy does not depend on the device.
void COscilosListCtrl::BorraOscilos(bool todos, bool tras_remoto) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_oscilos == nullptr) return;
  // Before the first deletion, while each row still points to a live record. The records that are
  // kept retain their marks for Rellena.
  GuardaMarcas();
  std::vector<INFO_OSC*>& lista = *p_LD->p_oscilos;
  for (INFO_OSC* o : Elegidos(todos)) {
    const bool con_ficheros = o->estado == OSC_COMPLETO || o->estado == OSC_GUARDADO;
    if (tras_remoto && con_ficheros) continue;
    if (con_ficheros) BorraFicherosOscilo(Path(*o));
    const auto it = std::find(lista.begin(), lista.end(), o);
    if (it == lista.end()) continue;
    lista.erase(it);
    delete o;
  }
  // Rows of deleted records hold dangling pointers until this call, so nothing may read the rows
  // between the loop and here.
  Rellena();
  const int n = topLevelItemCount();
  if (n > 0) {
    // The last row is selected in addition to those Rellena restored, so a following command has a
    // record to work on.
    QTreeWidgetItem* ultima = topLevelItem(n - 1);
    ultima->setSelected(true);
    setCurrentItem(ultima, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(ultima);
  }
}

void COscilosListCtrl::OnImprimirRemoto() {
  int32_t estado = REG_SELECCION;
  if (!PreguntaSeleccionRegistros(this, Traduce("Imprimir en equipo remoto"), &estado)) return;
  PeticionRemota(estado == REG_TODOS, 1);
}

void COscilosListCtrl::OnBorrarRemoto() {
  int32_t estado = REG_SELECCION;
  if (!PreguntaSeleccionRegistros(this, Traduce("Borrar en equipo remoto"), &estado)) return;
  PeticionRemota(estado == REG_TODOS, 0);
}

// Sends the device an order about the chosen records: operacion 1 prints them, 0 deletes them.
// Only a successful deletion is repeated in the local list.
void COscilosListCtrl::PeticionRemota(bool todos, int operacion) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelTotal()) {
    CompruebaPermiso(30);
    return;
  }
  GuardaMarcas();
  std::vector<INFO_OSC> copias;
  // Copies, not pointers, so the order does not depend on the list's records while it is being
  // sent.
  for (const INFO_OSC* o : Elegidos(todos)) copias.push_back(*o);
  const platform::WindowHandle yo = handle();
  const bool ok = OrdenOscilosRemotos(copias, operacion, p_LD);
  if (!platform::IsWindowAlive(yo)) return;
  if (ok && operacion == 0) BorraOscilos(todos, true);
}

void COscilosListCtrl::OnSeleccionarTodo() {
  if (Filas().empty()) {
    Mensaje("No hay oscilos que seleccionar.");
    return;
  }
  selectAll();
}

void COscilosListCtrl::OnCmdColumnaHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No se han seleccionado oscilos.");
    return;
  }
  const INFO_OSC* foco = DameOsciloFoco();
  if (foco == nullptr) return;
  // The start of the focused record serves as the reference for intervals. False means the mode
  // did not change, so the heading stays.
  if (!CambiaModoHora(&p_LD->con_intervalo_oscilos, &p_LD->ref_intervalo_oscilos, &foco->fecha)) return;
  PonCabeceraHora();
}

void COscilosListCtrl::OnColumnClick(int columna) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || columna < 0 || columna >= columnCount()) return;
  // A click on the current sort column reverses it; another column starts ascending. From column 1
  // ascending, a click on 1 gives descending, and then one on 3 gives column 3 ascending.
  if (p_LD->campo_orden_oscilos == columna) {
    p_LD->orden_ascendente_oscilos = !p_LD->orden_ascendente_oscilos;
  } else {
    p_LD->campo_orden_oscilos = columna;
    p_LD->orden_ascendente_oscilos = true;
  }
  GuardaMarcas();
  Rellena();
}

// Refills the same menu each time, because which commands are enabled depends on the focused
// record and the session.
CSideBarMenu* COscilosListCtrl::ConstruyeMenu() {
  const LOGICAL_DEVICE* p_LD = Equipo();
  const INFO_OSC* foco = DameOsciloFoco();
  menu_->clear();
  menu_->ClearBoldItem();
  menu_->AnadeComando(comandos_, 600);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 604);
  menu_->AnadeSeparador();
  if (QAction* pedir = menu_->AnadeComando(comandos_, 253)) {
    // This command and 606 exclude each other through the record's state, so at most one is
    // enabled and bold: the one a double-click would perform. With no focused record neither is.
    pedir->setEnabled(foco != nullptr && foco->estado == OSC_EN_EQUIPO);
    if (pedir->isEnabled()) menu_->SetBoldItem(253);
  }
  if (QAction* ver = menu_->AnadeComando(comandos_, 606)) {
    ver->setEnabled(foco != nullptr && foco->estado != OSC_EN_EQUIPO);
    if (ver->isEnabled()) menu_->SetBoldItem(606);
  }
  if (QAction* enviar = menu_->AnadeComando(comandos_, 252)) {
    enviar->setEnabled(p_LD != nullptr && !SesionDeTipo(p_LD, SES_EMULACION) && p_LD->envia_oscilos);
  }
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 260);
  if (QAction* abrir = menu_->AnadeComando(comandos_, 261)) {
    // SesionDeTipo is false for a null device, so p_LD is dereferenced only when it exists.
    abrir->setEnabled(!(SesionDeTipo(p_LD, SES_PROCOME30) && !p_LD->envia_oscilos));
  }
  menu_->AnadeComando(comandos_, 501);
  return menu_;
}

void COscilosListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnSeleccionarTodo(); return;
    case 604: OnCmdColumnaHora(); return;
    case 253:
    case 606:
      // Both commands end here and the record's state picks the action. It needs a single selected
      // row, so with two selected nothing happens, even though the menu enables the command by the
      // focus alone.
      if (NumSeleccionadas() == 1 && currentItem() != nullptr) PideYVisualiza(indexOfTopLevelItem(currentItem()));
      return;
    case 252: OnEnviar(); return;
    case 260: OnGuardar(1); return;
    case 261: OnAbrir(); return;
    case 501: OnBorrar(1); return;
    default: return;
  }
}

void COscilosListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  // Closing the menu without choosing returns null, and no command runs.
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

void COscilosListCtrl::keyPressEvent(QKeyEvent* evento) {
  if (evento->key() == Qt::Key_Delete) {
    // The value 1 skips the question about selection or whole list, as in the context menu.
    OnBorrar(1);
    return;
  }
  CListaRegistros::keyPressEvent(evento);
}

void COscilosListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  // Acts on the focused row, not on the position clicked, and only with a single row selected;
  // otherwise the base class handles the double-click.
  if (NumSeleccionadas() == 1 && currentItem() != nullptr) {
    PideYVisualiza(indexOfTopLevelItem(currentItem()));
    return;
  }
  CListaRegistros::mouseDoubleClickEvent(evento);
}
