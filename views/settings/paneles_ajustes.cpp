/*
 * Gives both logic form views the same behaviour through shared helpers that make the title, the
 * command table and the context menu and run the chosen command. A right click rebuilds the menu,
 * shows it and passes the chosen id to ComandoForm; when that returns true the form refreshes
 * itself and asks the main window to repaint. The bus message WM_LEE_AJUSTES_PANEL takes another
 * path, through LeeAjustesIniciales, and refreshes only when that returns true. The setting
 * pointer may be null, so it is tested before each dereference.
 */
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

// The title label of a logic form: its setting's text.
QLabel* TituloForm(QWidget* form, const NODO_AJUSTE* p_ajuste) {
  // The form is the parent of both layout and label, so neither is deleted by hand; the stretch
  // keeps the title at the top.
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
  // The same menu object serves each opening, so without the clear its entries would pile up.
  menu->clear();
  menu->AnadeComando(comandos, 590);
  // Paste stays visible but greyed when the setting cannot take it; the pointer is tested because
  // no action may come back.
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
      // 260 and 500 differ only in the fourth argument, 0 against 1; both return false, so the
      // caller skips its refresh.
      if (p_ajuste != nullptr) ExportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 0, 1);
      return false;
    case 500:
      if (p_ajuste != nullptr) ExportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 1, 1);
      return false;
    // The null test must stay first, since the arguments dereference the setting.
    case 261: return p_ajuste != nullptr && ImportaAjustes(p_ajuste->p_grp_aju, nullptr, p_ajuste, 1);
    default: return false;
  }
}

}  // namespace

// ---- logic forms ------------------------------------------------------------

CEDsFormView::CEDsFormView(QWidget* vista, NODO_AJUSTE* p_ajuste)
    : QWidget(vista), CPanel(vista), p_ajuste_(p_ajuste) {
  titulo_ = TituloForm(this, p_ajuste);
  // Needs the CPanel base already built, because the table is made with the view's handle.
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
  // A menu closed without a choice gives null; otherwise the action's data holds the command id,
  // so 261 goes on to the import.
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
  // p_LD is read from the setting, hence the null test before the call.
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
  // The argument is 2 after an import and 1 after a settings read.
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
