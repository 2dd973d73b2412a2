#include "views/records/lista_sinoptico.h"

#include "views/records/comun_paneles.h"

CEstSinopListCtrl::CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD)
    : QTreeWidget(vista), CPanel(vista), p_LD_(p_LD) {
  PreparaLista(this, 945, {QString()});
  show();
}

CEstSinopListCtrl::~CEstSinopListCtrl() = default;

void CEstSinopListCtrl::Redibuja() {
  viewport()->update();
}
