#pragma once
// The events list of a device.

#include "views/records/lista_registros.h"

// Events (panel 10).
class CSucesosListCtrl : public CListaRegistros {
 public:
  CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CSucesosListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  void OnCmdAbrir() { OnAbrir(); }

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};
