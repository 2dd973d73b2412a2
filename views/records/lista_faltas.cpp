/*
 * Shows a device's fault records as a sortable report and runs the commands on them: read from the
 * device, save, open, print, delete. The records, the sort order and the interval mode belong to
 * the LOGICAL_DEVICE; the rows only point at its records. The selection outlives a rebuild through
 * each record's marcado: GuardaMarcas writes it from the rows, and Rellena sorts the records,
 * fills the rows again and restores the selection and focus from it. A command that reorders or
 * deletes records therefore calls GuardaMarcas first and Rellena last. Each change of focus is
 * sent to the view as WM_FALTA_ELEGIDA with the record's pointer.
 */
#include "views/records/lista_faltas.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>
#include <string>

#include "widgets/controles.h"
#include "widgets/nodos_arbol.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/formato.h"
#include "core/mensajes_ventana.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "files/comandos_ajustes.h"
#include "files/comandos_registros.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "model/textos_registros.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "sessions/peticiones_equipo.h"
#include "views/records/dialogos_registros.h"

namespace {

constexpr const char* kFormatoInicio = "%d/%m/%Y %H:%M:%S.%s";
constexpr const char* kFormatoHora = "%H:%M:%S.%s";

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The translated text goes in as an argument of "%s", so a percent sign in it is not taken for a
// format.
void Mensaje(const char* texto) {
  MensajeBox("%s", Traduce(texto));
}

}  // namespace

// ---- the list ------------------------------------------------------------------

bool CFaltasListCtrl::diagnostico = false;
// Widths shared by the lists of this class: the constructor opens with them and the destructor
// stores them back.
int CFaltasListCtrl::g_anchos[CFaltasListCtrl::kNumColumnas] = {42, 150, 80, 80, 100};
uint32_t CFaltasListCtrl::g_columnas_usuario = 0;

// The columns must exist before their widths are set, and Rellena needs both the columns and
// con_tipo_. Rellena also reports the focus, so the view can receive WM_FALTA_ELEGIDA while this
// constructor is still running, before menu_ is built.
CFaltasListCtrl::CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  PonIdControl(this, 3333);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // A TIPO_PUQ device gets four columns, without the fault type; other devices, and a list with no
  // device, get five.
  con_tipo_ = p_LD == nullptr || p_LD->tipo_equipo != TIPO_PUQ;
  const int n = con_tipo_ ? kNumColumnas : kNumColumnas - 1;
  setColumnCount(n);
  QStringList cabeceras;
  const char* titulos[kNumColumnas] = {"RegsSals", "Inicio Falta", "Orden Disparo", "Fin Falta", "Tipo de falta"};
  for (int c = 0; c < n; ++c) cabeceras.push_back(QString::fromUtf8(Traduce(titulos[c])));
  setHeaderLabels(cabeceras);
  VigilaColumnas(&g_columnas_usuario);
  for (int c = 0; c < n; ++c) PonAnchoColumna(c, g_anchos[c]);
  PonAnchoColumnaHora(1, g_anchos[1]);
  PonAnchoColumnaHora(2, g_anchos[2], false);
  PonAnchoColumnaHora(3, g_anchos[3], false);
  PonCabeceraHora();
  header()->setSectionsClickable(true);
  connect(header(), &QHeaderView::sectionClicked, this, [this](int c) { OnColumnClick(c); });
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* actual, QTreeWidgetItem*) { OnFocoCambiado(actual); });
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    // Column 1 from 3 pixels, 2 and 4 from 5, 3 from 6; column 0 none.
    static constexpr int kMinimos[kNumColumnas] = {-1, 3, 5, 6, 5};
    // The width must exceed the minimum: a cell of column 3 that is 6 pixels wide gives no tip,
    // one of 7 does. Column 0 leaves at the first test, so its -1 is not consulted.
    if (columna <= 0 || columna >= columnCount() || celda.width() <= kMinimos[columna]) return false;
    const auto* f = static_cast<const FALTA_REG*>(RegistroFila(fila));
    if (f == nullptr) return false;
    // The tip of column 1 is the whole start, also in interval mode.
    *texto = columna == 1 ? Q(FormateaFechaHora(f->fecha_inicio, kFormatoInicio)) : TextoCelda(f, columna);
    *desp = 6;
    return true;
  });
  Rellena();
  comandos_ = TablaComandosMenu(VentanaVista(), {600, 604, 510, 260, 261, 500, 501}, {260, 261});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(QString::fromUtf8(Traduce("Faltas")));
}

// The marks are written into the device's records, so these must still be alive when the list is
// destroyed.
CFaltasListCtrl::~CFaltasListCtrl() {
  GuardaMarcas();
  ASERCION_TEXTO(header()->count() == (con_tipo_ ? kNumColumnas : kNumColumnas - 1), "num_cols == tam_array (anchos)");
  // A four-column list leaves g_anchos[4] as it was, for the next list that has the type column.
  for (int c = 0; c < header()->count() && c < kNumColumnas; ++c) g_anchos[c] = columnWidth(c);
}

// Sorts with the same field, direction and comparison as Rellena, but leaves the widget alone. The
// direction is passed to ComparaFaltas, so "less than zero" means "goes before" in both
// directions. The marks are collected because OrdenaConMarcas fills both vectors; here they are
// dropped.
std::vector<FILA_REGISTRO> CFaltasListCtrl::DameFilas() const {
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return {};
  const int32_t campo = p_LD->campo_orden_faltas;
  const bool asc = p_LD->orden_ascendente_faltas;
  OrdenaConMarcas(
      p_LD->p_faltas, [&](const FALTA_REG* a, const FALTA_REG* b) { return ComparaFaltas(*a, *b, campo, asc) < 0; },
      [](const FALTA_REG& f) { return f.marcado != 0; }, &registros, &marcas);
  std::vector<FILA_REGISTRO> filas;
  filas.reserve(registros.size());
  for (const void* r : registros) filas.push_back({r, {}});
  return filas;
}

QString CFaltasListCtrl::TextoCelda(const void* registro, int columna) const {
  const auto* f = static_cast<const FALTA_REG*>(registro);
  const LOGICAL_DEVICE* p_LD = Equipo();
  if (f == nullptr || p_LD == nullptr) return {};
  switch (columna) {
    case 0: return Q(TextoMarcaRegistro(f->guardado));
    case 1: return Q(TextoHoraInicio(f->fecha_inicio, p_LD->con_intervalo_faltas, p_LD->ref_intervalo_faltas));
    case 2: return Q(FormateaFechaHora(f->fecha_disparo, kFormatoHora));
    case 3: return Q(FormateaFechaHora(f->fecha_fin, kFormatoHora));
    // At most 32 bytes are read, so a text that fills them with no terminator does not run on past
    // them.
    case 4: return QString::fromUtf8(f->texto_tipo_falta, static_cast<int>(strnlen(f->texto_tipo_falta, 32)));
    default: return {};
  }
}

QString CFaltasListCtrl::TextoCabecera(int columna) const {
  return headerItem()->text(columna);
}

// The :: is needed: inside the class the plain name finds this member, which takes no arguments,
// and not the free function.
void CFaltasListCtrl::PonCabeceraHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  ::PonCabeceraHora(this, 1, p_LD != nullptr && p_LD->con_intervalo_faltas, "Inicio Falta");
}

// Rebuilds every row from the device's list. The selection comes from the marcado of the records,
// not from the present rows, so a caller that wants to keep what the user has selected runs
// GuardaMarcas before this.
void CFaltasListCtrl::Rellena() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  std::vector<const void*> registros;
  std::vector<bool> marcas;
  const int32_t campo = p_LD->campo_orden_faltas;
  const bool asc = p_LD->orden_ascendente_faltas;
  OrdenaConMarcas(
      p_LD->p_faltas, [&](const FALTA_REG* a, const FALTA_REG* b) { return ComparaFaltas(*a, *b, campo, asc) < 0; },
      [](const FALTA_REG& f) { return f.marcado != 0; }, &registros, &marcas);
  {
    // The report follows the focus once the rows are in.
    const QSignalBlocker bloqueo(this);
    LlenaRegistros(registros, marcas, asc);
  }
  for (int c = 0; c < columnCount(); ++c) QuitaImagenCabecera(this, c);
  // The position in kCampos is the column number. A field outside the visible columns, such as
  // position 4 in a four-column list, still sorts the rows but gets no arrow.
  const int columna = static_cast<int>(std::find(std::begin(kCampos), std::end(kCampos), campo) - std::begin(kCampos));
  if (columna < columnCount()) PonMarcaOrden(this, columna, asc);
  // The focus on the row made visible: the first marked one ascending, the
  // last descending.
  QTreeWidgetItem* foco = nullptr;
  // With rows 1 and 3 marked, ascending order stops at row 1, because foco is then set; descending
  // order goes on replacing it and ends at row 3.
  for (int i = 0; i < static_cast<int>(marcas.size()); ++i) {
    if (marcas[static_cast<std::size_t>(i)] && (foco == nullptr || !asc)) foco = topLevelItem(i);
  }
  // NoUpdate moves the focus only; the default would select this row and drop the rest of the
  // restored selection.
  if (foco != nullptr) setCurrentItem(foco, 0, QItemSelectionModel::NoUpdate);
  // Called directly because no signal comes when no row was marked or the current row did not
  // change; the view must still learn which record is in focus after the rebuild.
  OnFocoCambiado(currentItem());
  EnviaTitulo("Faltas", static_cast<int>(registros.size()));
}

// Unselected rows get 0, so old marks do not come back. It writes through the rows' pointers and
// must run while every row still points at a live record, before any is deleted. The const_cast is
// needed because the rows keep const pointers to the device's records.
void CFaltasListCtrl::GuardaMarcas() {
  const std::vector<bool> sel = Seleccionadas();
  for (std::size_t i = 0; i < Filas().size() && i < sel.size(); ++i) {
    const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(Filas()[i].registro))->marcado = sel[i] ? 1 : 0;
  }
}

// Adds to the device's list only; the rows do not change until the caller runs Rellena, as
// PideFaltas does. Returns 0 when there is no device or it has no fault list.
int CFaltasListCtrl::AnadeFaltas(const std::vector<FALTA_REG>& faltas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_faltas == nullptr) return 0;
  clearSelection();
  const int n = ::AnadeFaltas(p_LD, faltas);
  return n;
}

// Returns, in row order, the device's own records and not copies; the pointers serve only until
// those records are deleted.
std::vector<FALTA_REG*> CFaltasListCtrl::Elegidas(bool todas) const {
  std::vector<FALTA_REG*> v;
  const std::vector<bool> sel = Seleccionadas();
  const std::vector<FALTA_REG*> filas = Registros<FALTA_REG>();
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (todas || (i < sel.size() && sel[i])) v.push_back(filas[i]);
  }
  return v;
}

// Gives the record of the current row, which need not be a selected one; null when no row is
// current.
FALTA_REG* CFaltasListCtrl::DameFaltaSeleccionada() const {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return nullptr;
  return const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(RegistroFila(indexOfTopLevelItem(item))));
}

void CFaltasListCtrl::MuestraSeleccion() {
  if (QTreeWidgetItem* item = currentItem()) scrollToItem(item);
}

// The argument only tells whether there is a focus; the record itself is taken from the current
// row. Null tells the view that no fault is in focus.
void CFaltasListCtrl::OnFocoCambiado(QTreeWidgetItem* actual) {
  const platform::WindowHandle vista = VentanaVista();
  if (vista == platform::kNoWindow) return;
  FALTA_REG* f = actual != nullptr ? DameFaltaSeleccionada() : nullptr;
  platform::SendWindowMessage(vista, WM_FALTA_ELEGIDA, reinterpret_cast<platform::WParam>(f), 0);
}

// ---- commands ---------------------------------------------------------------------

void CFaltasListCtrl::OnPedir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (!TieneNivelConsulta()) {
    CompruebaPermiso(10);
    return;
  }
  PETICION_REGISTROS peticion{};
  CPedirRegsDialog dialogo(this, Traduce("Pedir FALTAS"), p_LD->orden_campos_faltas, &peticion);
  if (dialogo.DoModal() != IDOK) return;
  PideFaltas(peticion);
}

// True only when the read succeeded and brought faults. If a read fails after three faults have
// come, those three are added and shown, yet the result is false.
bool CFaltasListCtrl::PideFaltas(const PETICION_REGISTROS& peticion) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return false;
  // Taken before the read so that afterwards the window can be checked without touching this
  // object, which may have been destroyed meanwhile.
  const platform::WindowHandle yo = handle();
  std::vector<FALTA_COM> com;
  // A failed read may still give the faults of an answer that came in part.
  const bool ok = PedirFaltas(&com, p_LD->texto_faltas, peticion, p_LD, p_LD->p_ses);
  if (!platform::IsWindowAlive(yo) || (!ok && com.empty())) return false;
  if (com.empty()) {
    Mensaje("No hay faltas");
    return false;
  }
  std::vector<FALTA_REG> faltas(com.size());
  for (std::size_t i = 0; i < com.size(); ++i) ConvierteFaltaCom(p_LD, &faltas[i], com[i]);
  com.clear();
  AnadeFaltas(faltas);
  Rellena();
  return ok;
}

void CFaltasListCtrl::OnGuardar(int preselect) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  // Rellena takes the selection from the marks, so they are stored before the save; the refill
  // then shows column 0 with the new guardado values.
  GuardaMarcas();
  if (GuardaFaltas(p_LD, Registros<FALTA_REG>(), Seleccionadas(), preselect)) Rellena();
}

void CFaltasListCtrl::OnAbrir() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (AbreFaltas(p_LD)) Rellena();
}

// On cancel it returns false and leaves *todas untouched. The dialog opens with the selection as
// its choice.
bool CFaltasListCtrl::PreguntaAmbito(const char* titulo, bool* todas) {
  int32_t estado = REG_SELECCION;
  CSelecRegsDialog dialogo(this, titulo, &estado);
  if (dialogo.DoModal() != IDOK) return false;
  ASERCION_TEXTO(estado == REG_SELECCION || estado == REG_TODOS, "status == REG_SELECCION || status == REG_TODOS");
  *todas = estado == REG_TODOS;
  return true;
}

// The question is asked when pregunta is 0. Any other value, as the menu passes, goes straight on
// with todas false, so only the selected rows are printed.
void CFaltasListCtrl::OnImprimir(int pregunta) {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  bool todas = false;
  if (pregunta == 0 && !PreguntaAmbito(Traduce("Imprimir Faltas"), &todas)) return;
  ImprimeFaltas(todas);
}

// Writes the chosen faults to the configured print file and hands that file to the print hook, if
// one is set. Printing is skipped when the export fails; the status text is cleared in both cases.
void CFaltasListCtrl::ImprimeFaltas(bool todas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  const std::vector<FALTA_REG*> elegidas = Elegidas(todas);
  if (elegidas.empty()) {
    Mensaje("No hay faltas seleccionadas");
    return;
  }
  std::vector<FALTA_REG> copias;
  copias.reserve(elegidas.size());
  for (const FALTA_REG* f : elegidas) copias.push_back(*f);
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string path = cfg != nullptr ? cfg->GetPrintFaltas() : "";
  TextoEstado(0, 1000, Traduce("Imprimiendo faltas"));
  if (ExportaRegistroFalta(copias, p_LD, path.c_str(), true)) {
    if (SalidasAjustes().ImprimeFicheroHtml != nullptr) SalidasAjustes().ImprimeFicheroHtml(path.c_str(), p_LD);
  }
  BorraTextoEstado();
}

// As in OnImprimir, 0 asks for the scope and any other value deletes just the selected rows.
void CFaltasListCtrl::OnBorrar(int pregunta) {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  bool todas = false;
  if (pregunta == 0 && !PreguntaAmbito(Traduce("Borrar FALTAS"), &todas)) return;
  BorraFaltas(todas);
}

// From the first delete until Rellena, the rows may point at freed records, so nothing in between
// may read them; that is why GuardaMarcas and Elegidas come before the loop.
void CFaltasListCtrl::BorraFaltas(bool todas) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || p_LD->p_faltas == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  GuardaMarcas();
  const std::vector<FALTA_REG*> elegidas = Elegidas(todas);
  std::vector<FALTA_REG*>& lista = *p_LD->p_faltas;
  for (FALTA_REG* f : elegidas) {
    const auto it = std::find(lista.begin(), lista.end(), f);
    // A record that is no longer in the device's list is left alone, so only what was just taken
    // out of the list is freed.
    if (it == lista.end()) continue;
    lista.erase(it);
    delete f;
  }
  // The rows go before the records they point at are looked at again.
  Rellena();
  // The selected records are gone and the remaining rows were unmarked, so Rellena restores no
  // selection; the last row is selected and focused instead.
  const int n = topLevelItemCount();
  if (n > 0) {
    QTreeWidgetItem* ultima = topLevelItem(n - 1);
    ultima->setSelected(true);
    setCurrentItem(ultima, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(ultima);
  } else {
    OnFocoCambiado(nullptr);
  }
}

void CFaltasListCtrl::OnSeleccionarTodo() {
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  selectAll();
}

void CFaltasListCtrl::OnCmdColumnaHora() {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr) return;
  if (Filas().empty()) {
    Mensaje("No hay faltas");
    return;
  }
  // The start of the current row is passed as the reference for the interval mode, so without a
  // current row the mode stays as it is.
  const FALTA_REG* foco = DameFaltaSeleccionada();
  if (foco == nullptr) return;
  if (!CambiaModoHora(&p_LD->con_intervalo_faltas, &p_LD->ref_intervalo_faltas, &foco->fecha_inicio)) return;
  PonCabeceraHora();
}

void CFaltasListCtrl::OnColumnClick(int columna) {
  LOGICAL_DEVICE* p_LD = Equipo();
  if (p_LD == nullptr || columna < 0 || columna >= columnCount()) return;
  // With the special keys held, the click toggles the diagnostic view instead of sorting. The flag
  // is shared by the lists of this class, but only this one is repainted here.
  if (TeclasEspeciales()) {
    diagnostico = !diagnostico;
    viewport()->update();
    return;
  }
  const int32_t campo = kCampos[columna];
  // A second click on the sorted column reverses it; a click on another column starts ascending.
  // The order is stored in the device, so a list opened later for it starts with the same one.
  if (p_LD->campo_orden_faltas == campo) {
    p_LD->orden_ascendente_faltas = !p_LD->orden_ascendente_faltas;
  } else {
    p_LD->campo_orden_faltas = campo;
    p_LD->orden_ascendente_faltas = true;
  }
  GuardaMarcas();
  Rellena();
}

// Built again for each use, because whether 261 can be chosen depends on the device's session at
// that moment: it is enabled only for an emulated one.
CSideBarMenu* CFaltasListCtrl::ConstruyeMenu() {
  menu_->clear();
  menu_->AnadeComando(comandos_, 600);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 604);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 510);
  menu_->SetBoldItem(510);
  menu_->AnadeSeparador();
  menu_->AnadeComando(comandos_, 260);
  if (QAction* abrir = menu_->AnadeComando(comandos_, 261)) {
    const LOGICAL_DEVICE* p_LD = Equipo();
    abrir->setEnabled(p_LD != nullptr && EsSesionEmulada(p_LD->p_ses));
  }
  menu_->AnadeComando(comandos_, 500);
  menu_->AnadeComando(comandos_, 501);
  return menu_;
}

// 510 is passed to the view as a command; the others are handled here. The 1 given to print and
// delete skips the scope dialog, so they act on the selected rows.
void CFaltasListCtrl::OnComandoMenu(int id) {
  switch (id) {
    case 600: OnSeleccionarTodo(); return;
    case 604: OnCmdColumnaHora(); return;
    case 510:
      platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 510, 0);
      return;
    case 260: OnGuardar(1); return;
    case 261: OnAbrir(); return;
    case 500: OnImprimir(1); return;
    case 501: OnBorrar(1); return;
    default: return;
  }
}

void CFaltasListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  // exec returns null when the menu is closed without a choice; otherwise the action's data holds
  // the command number.
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

void CFaltasListCtrl::keyPressEvent(QKeyEvent* evento) {
  // Delete acts on the selected rows without the scope dialog, like command 501 of the menu.
  if (evento->key() == Qt::Key_Delete) {
    OnBorrar(1);
    return;
  }
  CListaRegistros::keyPressEvent(evento);
}

void CFaltasListCtrl::mouseDoubleClickEvent(QMouseEvent* evento) {
  // The base class goes first, so the row under the mouse has been dealt with before the view
  // receives the command.
  CListaRegistros::mouseDoubleClickEvent(evento);
  platform::SendWindowMessage(VentanaVista(), WM_COMANDO_FALTAS, 0, 0);
}
