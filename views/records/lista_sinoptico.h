#pragma once
// The synoptic grid of a device's status (panel 65), above its status list.

#include <QTreeWidget>
#include <QWidget>

#include "model/nodos.h"
#include "views/settings/panel.h"

// Synoptic list beside the status list (panel 65).
class CEstSinopListCtrl : public QTreeWidget, public CPanel {
 public:
  CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CEstSinopListCtrl() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  void Redibuja();

 private:
  LOGICAL_DEVICE* p_LD_;
};
