#include "views/settings/paneles_ajustes.h"

#include <QHeaderView>
#include <QStringList>
#include <QVBoxLayout>

#include "app/controles.h"
#include "core/TraceMaker.h"
#include "core/traductor.h"
#include "model/logical_device.h"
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
  show();
}

CAjsGrpListCtrl::~CAjsGrpListCtrl() = default;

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
  return nullptr;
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
  setGeometry(0, 0, 0, 0);
  show();
}

CEDsFormView::~CEDsFormView() = default;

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
  setGeometry(0, 0, 0, 0);
  show();
}

CBloquesAndOrFormView::~CBloquesAndOrFormView() = default;

platform::LResult CBloquesAndOrFormView::HandleMessage(unsigned id, platform::WParam, platform::LParam) {
  if (id == WM_LEE_AJUSTES_PANEL) OnLeeAjustesEquipo();
  return 0;
}

void CBloquesAndOrFormView::OnInitialUpdate() {}
void CBloquesAndOrFormView::Refresca(int) {}

void CBloquesAndOrFormView::OnLeeAjustesEquipo() {
  if (p_ajuste_ != nullptr && LeeAjustesIniciales(p_ajuste_->p_LD, VentanaVista())) Refresca(1);
}
