#pragma once
// The list of one tabulated-data table of a device.

#include "model/datos_tabulados.h"
#include "views/records/paneles_registros.h"

// One tabulated-data table (panel 16).
class CDTsListCtrl : public CListaRegistros {
 public:
  CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla);
  ~CDTsListCtrl() override;
  TABLA_DT* Tabla() const { return p_tabla_; }

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;

 private:
  TABLA_DT* p_tabla_;
};
