#pragma once
// The oscillography records list (panel 14).

#include <vector>

#include "views/records/filas_registros.h"
#include "views/records/lista_registros.h"

struct LOGICAL_DEVICE;

// Oscillography (panel 14).
class COscilosListCtrl : public CListaRegistros {
 public:
  COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~COscilosListCtrl() override;
  void OnEnviar();
  void OnImprimirRemoto();
  void OnBorrarRemoto();

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};
