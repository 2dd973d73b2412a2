#include "views/settings/lista_acciones.h"

#include <QHeaderView>
#include <QStringList>

#include "app/controles.h"
#include "core/traductor.h"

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

}  // namespace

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

