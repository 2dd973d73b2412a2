#include "views/records/lista_registros.h"

#include <QStringList>

#include "app/controles.h"
#include "core/traductor.h"

namespace {

void LlenaFilasRegistros(QTreeWidget* lista, const std::vector<FILA_REGISTRO>& filas) {
  lista->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(filas.size()));
  for (const FILA_REGISTRO& f : filas) {
    auto* item = new QTreeWidgetItem();
    item->setText(0, QString::fromStdString(f.texto));
    items.push_back(item);
  }
  lista->addTopLevelItems(items);
}

}  // namespace

CListaRegistros::CListaRegistros(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PonIdControl(this, 950);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setColumnCount(1);
  setHeaderLabels({QString::fromUtf8(Traduce("Fecha"))});
  setGeometry(0, 0, 0, 0);
  setColumnWidth(0, 190);
  show();
}

CListaRegistros::~CListaRegistros() = default;

void CListaRegistros::Redibuja() {
  filas_ = DameFilas();
  LlenaFilasRegistros(this, filas_);
}

void CListaRegistros::OnPedir() {}
void CListaRegistros::OnGuardar(int /*preselect*/) {}
void CListaRegistros::OnAbrir() {}

std::vector<bool> CListaRegistros::Seleccionadas() const {
  std::vector<bool> v;
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(filas_.size()); ++i) {
    v.push_back(topLevelItem(i)->isSelected());
  }
  return v;
}
void CListaRegistros::OnImprimir() {}
void CListaRegistros::OnBorrar() {}

