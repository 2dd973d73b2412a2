#pragma once
// The logic-blocks form of a DSDSLEDS or DEDS8KVE setting.

#include <QLabel>
#include <QWidget>

#include <vector>

#include "app/menu_lateral.h"
#include "model/nodos.h"
#include "views/settings/panel.h"

// Logic blocks form (panels 51 and 52) of a DSDSLEDS or DEDS8KVE setting.
class CBloquesAndOrFormView : public QWidget, public CPanel {
 public:
  CBloquesAndOrFormView(QWidget* vista, NODO_AJUSTE* p_ajuste);
  ~CBloquesAndOrFormView() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  NODO_AJUSTE* Ajuste() const { return p_ajuste_; }
  void OnInitialUpdate();
  // 1 the lists again; 2 also after the setting took a new value.
  void Refresca(int modo);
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
