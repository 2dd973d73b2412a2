#pragma once
// The faults list: one row per fault record of the device.

#include <vector>

#include "model/registros.h"
#include "views/records/lista_registros.h"

// Faults (panels 11 and 12).
class CFaltasListCtrl : public CListaRegistros {
 public:
  CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CFaltasListCtrl() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  // The first selected fault, or null.
  FALTA_REG* DameFaltaSeleccionada() const;
  void MuestraSeleccion();
  // Diagnostic display of every fault list of the process.
  static bool diagnostico;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
};
