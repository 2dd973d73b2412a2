#pragma once
// The digital-inputs form of the right-hand view: which logical inputs of the
// device go to each of its physical inputs.

#include <QLabel>
#include <QWidget>

#include <vector>

#include "app/menu_lateral.h"
#include "model/nodos.h"
#include "views/settings/panel.h"

// Digital inputs form (panel 50) of a DEDS setting.
class CEDsFormView : public QWidget, public CPanel {
 public:
  CEDsFormView(QWidget* vista, NODO_AJUSTE* p_ajuste);
  ~CEDsFormView() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  void OnInitialUpdate();
  void Refresca();
  void RefrescaLogicas();
  // WM_USER+133.
  void OnLeeAjustesEquipo();

  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  void OnComandoMenu(int id);

 protected:
  void contextMenuEvent(QContextMenuEvent* evento) override;

 private:
  NODO_AJUSTE* p_ajuste_;
  QLabel* titulo_;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
};
