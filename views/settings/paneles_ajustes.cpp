#include "views/settings/paneles_ajustes.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QStringList>
#include <QVBoxLayout>

#include "app/controles.h"
#include "core/TraceMaker.h"
#include "core/traductor.h"
#include "files/comandos_ajustes.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/ui_host.h"
#include "model/rasgos_arbol.h"

namespace {

// A report list without tree lines: rows are the group's children.
void PreparaLista(QTreeWidget* lista, int id, const QStringList& columnas) {
  PonIdControl(lista, id);
  lista->setRootIsDecorated(false);
  lista->setUniformRowHeights(true);
  lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lista->setColumnCount(static_cast<int>(columnas.size()));
  lista->setHeaderLabels(columnas);
  lista->setGeometry(0, 0, 0, 0);
}

// The title label of a logic form: its setting's text.
QLabel* TituloForm(QWidget* form, const NODO_AJUSTE* p_ajuste) {
  auto* layout = new QVBoxLayout(form);
  auto* titulo = new QLabel(form);
  titulo->setText(p_ajuste != nullptr ? QString::fromStdString(Campo(p_ajuste->texto)) : QString());
  layout->addWidget(titulo);
  layout->addStretch();
  return titulo;
}

// The logic forms' context menu: the form's own setting is what a paste
// would overwrite.
std::vector<ENTRADA_COMANDO> ComandosForm(const CPanel* form) {
  return TablaComandosMenu(form->VentanaVista(), {590, 591, 320, 321, 260, 261, 500}, {260, 261});
}

CSideBarMenu* ConstruyeMenuForm(CSideBarMenu* menu, const std::vector<ENTRADA_COMANDO>& comandos,
                                const NODO_AJUSTE* p_ajuste) {
  menu->clear();
  menu->AnadeComando(comandos, 590);
  if (QAction* pegar = menu->AnadeComando(comandos, 591)) pegar->setEnabled(EsAjustePegable(p_ajuste));
  menu->AnadeSeparador();
  for (const int id : {320, 321, 260, 261, 500}) menu->AnadeComando(comandos, id);
  return menu;
}

// Accepting the current values is the view's command on whatever panel shows;
// the settings files are the form's own, for its setting alone. True when an
// import changed the setting.
bool ComandoForm(const CPanel* form, NODO_AJUSTE* p_ajuste, int id) {
  switch (id) {
    case 320: platform::SendWindowMessage(form->VentanaVista(), platform::kMsgCommand, 320, 0); return false;
    case 260:
      if (p_ajuste != nullptr) ExportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 0, 1);
      return false;
    case 500:
      if (p_ajuste != nullptr) ExportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 1, 1);
      return false;
    case 261: return p_ajuste != nullptr && ImportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 1);
    default: return false;
  }
}

}  // namespace

// ---- settings group list ----------------------------------------------------

CAjsGrpListCtrl::CAjsGrpListCtrl(QWidget* vista, GRUPO_AJUSTES* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_ajs_lista_(p_grp) {
  PreparaLista(this, 987,
               {QString::fromUtf8(Traduce("Texto")), QStringLiteral("1T"), QString::fromUtf8(Traduce("Valor actual")), QString::fromUtf8(Traduce("Valor nuevo")), QString::fromUtf8(Traduce("Unds.")),
                QString::fromUtf8(Traduce("Información adicional"))});
  const int anchos[] = {270, 26, 102, 102, 40, 260};
  for (int i = 0; i < 6; ++i) setColumnWidth(i, anchos[i]);
  Redibuja();
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  comandos_ = TablaComandosMenu(VentanaVista(), {590, 591, 600, 601, 602, 603, 320, 321, 260, 261, 500},
                                {260, 261, 603});
  menu_ = new CSideBarMenu(this);
  menu_->SetBarText(QString::fromUtf8(Traduce("Ajustes")));
  show();
}

CAjsGrpListCtrl::~CAjsGrpListCtrl() = default;

CSideBarMenu* CAjsGrpListCtrl::ConstruyeMenu() {
  menu_->clear();
  menu_->AnadeComando(comandos_, 590);
  if (QAction* pegar = menu_->AnadeComando(comandos_, 591)) {
    // Nothing to paste over in an empty list.
    pegar->setEnabled(topLevelItemCount() > 0 && PuedenPegarseAjustes(Equipo(), DameVectorSeleccion()));
  }
  menu_->AnadeSeparador();
  for (const int id : {600, 601, 602}) menu_->AnadeComando(comandos_, id);
  menu_->AnadeSeparador();
  if (QAction* editar = menu_->AnadeComando(comandos_, 603)) {
    std::vector<ITEM_LISTA_ID*>* seleccion = DameVectorSeleccion();
    std::vector<NODO_AJUSTE*> ajustes;
    editar->setEnabled(RecogeSeleccionAjustes(*seleccion, &ajustes) && !ajustes.empty());
    LiberaListaIds(seleccion);
  }
  menu_->AnadeSeparador();
  for (const int id : {320, 321, 260, 261, 500}) menu_->AnadeComando(comandos_, id);
  return menu_;
}

void CAjsGrpListCtrl::OnComandoMenu(int id) {
  LOGICAL_DEVICE* p_LD = Equipo();
  switch (id) {
    case 590: CopiaAjustesSeleccionados(p_LD, DameVectorSeleccion()); return;
    case 591:
      PegaAjustesCompatibles(p_LD, DameVectorSeleccion());
      Redibuja();
      return;
    case 600: selectAll(); return;
    case 320: platform::SendWindowMessage(VentanaVista(), platform::kMsgCommand, 320, 0); return;
    case 321:
      if (PonValoresPorDefectoSeleccion(p_LD, DameVectorSeleccion(), true)) {
        platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
      }
      return;
    case 260: ExportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 0, 1); return;
    case 500: ExportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 1, 1); return;
    case 261:
      ImportaAjustes(Grupo(), DameVectorSeleccion(), nullptr, 1);
      Redibuja();
      platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
      return;
    // Expanding and joint editing come with their work.
    default: return;
  }
}

void CAjsGrpListCtrl::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

bool CAjsGrpListCtrl::viewportEvent(QEvent* evento) {
  if (evento->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(evento);
  auto* ayuda = static_cast<QHelpEvent*>(evento);
  QTreeWidgetItem* item = itemAt(ayuda->pos());
  const int columna = columnAt(ayuda->pos().x());
  const int fila = item != nullptr ? indexOfTopLevelItem(item) : -1;
  NODO_AJUSTE* p_ajuste = nullptr;
  if ((columna == 2 || columna == 3) && fila >= 0 && fila < static_cast<int>(filas_.size()) &&
      filas_[static_cast<std::size_t>(fila)].tipo == D_AJUSTE) {
    p_ajuste = static_cast<NODO_AJUSTE*>(filas_[static_cast<std::size_t>(fila)].nodo);
  }
  if (p_ajuste == nullptr || !p_ajuste->tiene_tablas) {
    QToolTip::hideText();
    evento->ignore();
    return true;
  }
  p_ajuste_tooltip_cur_ = p_ajuste;
  rem_loc_tooltip_cur_ = columna == 2 ? REMOTO : LOCAL;
  const char* texto = TextoTooltipTablas();
  QToolTip::showText(ayuda->globalPos(), QString::fromUtf8(texto != nullptr ? texto : ""), viewport(),
                     visualItemRect(item));
  return true;
}

LOGICAL_DEVICE* CAjsGrpListCtrl::Equipo() const {
  return p_grp_ajs_lista_ != nullptr ? p_grp_ajs_lista_->p_LD : nullptr;
}

void CAjsGrpListCtrl::Redibuja() {
  filas_ = FilasGrupoAjustes(p_grp_ajs_lista_);
  const int n = static_cast<int>(filas_.size());
  // The rows stay (with their selection) when only the values changed.
  if (topLevelItemCount() != n) {
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) items.push_back(new QTreeWidgetItem());
    addTopLevelItems(items);
  }
  for (int i = 0; i < n; ++i) {
    const FILA_AJUSTE& f = filas_[static_cast<std::size_t>(i)];
    QTreeWidgetItem* item = topLevelItem(i);
    item->setText(0, QString::fromStdString(f.texto));
    item->setText(2, QString::fromStdString(f.valor_equipo));
    item->setText(3, QString::fromStdString(f.valor_pc));
  }
}

std::vector<ITEM_LISTA_ID*>* CAjsGrpListCtrl::DameVectorSeleccion() const {
  auto* vector = new std::vector<ITEM_LISTA_ID*>();
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(filas_.size()); ++i) {
    auto* e = new ITEM_LISTA_ID();
    e->seleccionado = topLevelItem(i)->isSelected();
    e->tipo = filas_[static_cast<std::size_t>(i)].tipo;
    e->p_nodo = filas_[static_cast<std::size_t>(i)].nodo;
    vector->push_back(e);
  }
  return vector;
}

const char* CAjsGrpListCtrl::TextoTooltipTablas() {
  if (p_ajuste_tooltip_cur_ == nullptr) return nullptr;
  texto_tooltip_ = TextoTablasAjuste(p_ajuste_tooltip_cur_, rem_loc_tooltip_cur_);
  return texto_tooltip_.c_str();
}

platform::LResult CAjsGrpListCtrl::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  if (id == WM_LEE_AJUSTES_PANEL) OnLeeAjustesEquipo();
  return 0;
}

void CAjsGrpListCtrl::OnLeeAjustesEquipo() {
  if (LeeAjustesIniciales(Equipo(), VentanaVista())) Redibuja();
}

// ---- actions group list -----------------------------------------------------

CAcsGrpListCtrl::CAcsGrpListCtrl(QWidget* vista, GRUPO_ACCIONES* p_grp)
    : QTreeWidget(vista), CPanel(vista), p_grp_acs_lista_(p_grp) {
  PreparaLista(this, 988, {QString::fromUtf8(Traduce("Texto")), QString::fromUtf8(Traduce("Valor actual")), QString::fromUtf8(Traduce("Acción")), QString(), QString::fromUtf8(Traduce("Unds."))});
  titulo_tip_ = new TituloTipLista(this, [this](int fila, int columna, const QRect& celda, QString* texto, int* desp) {
    return ReglaTipColumnaNombre(this, fila, columna, celda, texto, desp);
  });
  Redibuja();
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  show();
}

CAcsGrpListCtrl::~CAcsGrpListCtrl() = default;

void CAcsGrpListCtrl::Redibuja() {
  filas_ = FilasGrupoAcciones(p_grp_acs_lista_);
  clear();
  for (const FILA_ACCION& f : filas_) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(f.texto));
  }
}

// ---- logic forms ------------------------------------------------------------

CEDsFormView::CEDsFormView(QWidget* vista, NODO_AJUSTE* p_ajuste)
    : QWidget(vista), CPanel(vista), p_ajuste_(p_ajuste) {
  titulo_ = TituloForm(this, p_ajuste);
  comandos_ = ComandosForm(this);
  menu_ = new CSideBarMenu(this);
  setGeometry(0, 0, 0, 0);
  show();
}

CEDsFormView::~CEDsFormView() = default;

CSideBarMenu* CEDsFormView::ConstruyeMenu() { return ConstruyeMenuForm(menu_, comandos_, p_ajuste_); }
void CEDsFormView::OnComandoMenu(int id) {
  if (!ComandoForm(this, p_ajuste_, id)) return;
  Refresca();
  platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
}

void CEDsFormView::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

platform::LResult CEDsFormView::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  if (id == WM_LEE_AJUSTES_PANEL) OnLeeAjustesEquipo();
  return 0;
}

void CEDsFormView::OnInitialUpdate() {}
void CEDsFormView::Refresca() {}
void CEDsFormView::RefrescaLogicas() {}

void CEDsFormView::OnLeeAjustesEquipo() {
  if (p_ajuste_ != nullptr && LeeAjustesIniciales(p_ajuste_->p_LD, VentanaVista())) Refresca();
}

CBloquesAndOrFormView::CBloquesAndOrFormView(QWidget* vista, NODO_AJUSTE* p_ajuste)
    : QWidget(vista), CPanel(vista), p_ajuste_(p_ajuste) {
  titulo_ = TituloForm(this, p_ajuste);
  comandos_ = ComandosForm(this);
  menu_ = new CSideBarMenu(this);
  setGeometry(0, 0, 0, 0);
  show();
}

CBloquesAndOrFormView::~CBloquesAndOrFormView() = default;

CSideBarMenu* CBloquesAndOrFormView::ConstruyeMenu() { return ConstruyeMenuForm(menu_, comandos_, p_ajuste_); }
void CBloquesAndOrFormView::OnComandoMenu(int id) {
  if (!ComandoForm(this, p_ajuste_, id)) return;
  Refresca(2);
  platform::SendWindowMessage(platform::MainWindow(), WM_REPINTA_AJUSTES, 0, 0);
}

void CBloquesAndOrFormView::contextMenuEvent(QContextMenuEvent* evento) {
  QAction* elegida = ConstruyeMenu()->exec(evento->globalPos());
  if (elegida != nullptr) OnComandoMenu(elegida->data().toInt());
}

platform::LResult CBloquesAndOrFormView::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  if (id == WM_LEE_AJUSTES_PANEL) OnLeeAjustesEquipo();
  return 0;
}

void CBloquesAndOrFormView::OnInitialUpdate() {}
void CBloquesAndOrFormView::Refresca(int) {}

void CBloquesAndOrFormView::OnLeeAjustesEquipo() {
  if (p_ajuste_ != nullptr && LeeAjustesIniciales(p_ajuste_->p_LD, VentanaVista())) Refresca(1);
}
