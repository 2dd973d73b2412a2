#pragma once
// The actions group list of the right-hand view.

#include <QTreeWidget>

#include <vector>

#include "app/titulo_tip.h"
#include "model/nodos.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/panel.h"

// Actions group list (panel 36): one row per child of the group.
class CAcsGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CAcsGrpListCtrl(QWidget* vista, GRUPO_ACCIONES* p_grp);
  ~CAcsGrpListCtrl() override;
  QWidget* Ventana() override { return this; }

  GRUPO_ACCIONES* Grupo() const { return p_grp_acs_lista_; }
  const std::vector<FILA_ACCION>& Filas() const { return filas_; }
  void Redibuja();
  // Shows a clipped row text over its cell.
  CTitleTip* TituloTip() const { return titulo_tip_->Tip(); }

 private:
  GRUPO_ACCIONES* p_grp_acs_lista_;
  std::vector<FILA_ACCION> filas_;
  TituloTipLista* titulo_tip_;
};
