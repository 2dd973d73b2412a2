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
