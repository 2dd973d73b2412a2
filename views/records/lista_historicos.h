#pragma once
// The measurement histories list of a device.

#include "views/records/paneles_registros.h"

// Historicals (panel 15).
class CHistoricosListCtrl : public CListaRegistros {
 public:
  CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CHistoricosListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};
