#pragma once
// The fault report: one fault record painted beside the faults list.

#include <QFont>
#include <QLabel>
#include <QScrollArea>

#include "model/logical_device.h"
#include "model/registros.h"
#include "views/settings/panel.h"

// The fault report under the fault list (panel 12).
class CFaltaScrollView : public QScrollArea, public CPanel {
 public:
  CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico);
  ~CFaltaScrollView() override;
  QWidget* Ventana() override { return this; }
  void PonFalta(const FALTA_REG* p_falta);
  const FALTA_REG* Falta() const { return p_falta_; }

 private:
  LOGICAL_DEVICE* p_LD_;
  bool diagnostico_;
  const FALTA_REG* p_falta_ = nullptr;
  QLabel* texto_;
};
