#pragma once
// The settings panels of the right-hand view: the settings group list, the
// actions group list and the two form views of the logic settings. Each is
// made by its constructor as a child of the view and goes with its delete.

#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "app/menu_lateral.h"
#include "app/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/nodos.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/panel.h"

// Settings group list (panel 35): one row per child of the group, with the
// device's and the PC's value in the current table.
class CAjsGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CAjsGrpListCtrl(QWidget* vista, GRUPO_AJUSTES* p_grp);
  ~CAjsGrpListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  GRUPO_AJUSTES* Grupo() const { return p_grp_ajs_lista_; }
  LOGICAL_DEVICE* Equipo() const;
  const std::vector<FILA_AJUSTE>& Filas() const { return filas_; }
  // The rows' texts and values again from the model.
  void Redibuja();
  // A new selection vector of the rows, in row order, for the operation that
  // takes it and frees it.
  std::vector<ITEM_LISTA_ID*>* DameVectorSeleccion() const;
  // The table tooltip of the setting under the mouse; null while none.
  const char* TextoTooltipTablas();
  // WM_USER+133.
  void OnLeeAjustesEquipo();

  // The context menu rebuilt for the selection, as a right click shows it.
  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  const std::vector<ENTRADA_COMANDO>& Comandos() const { return comandos_; }
  // A command chosen in the context menu.
  void OnComandoMenu(int id);

 protected:
  void contextMenuEvent(QContextMenuEvent* evento) override;
  bool viewportEvent(QEvent* evento) override;

 private:
  GRUPO_AJUSTES* p_grp_ajs_lista_;
  std::vector<FILA_AJUSTE> filas_;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  // The value cell the tables tooltip was last armed for: setting and copy
  // (REMOTO, LOCAL; 2 before any).
  NODO_AJUSTE* p_ajuste_tooltip_cur_ = nullptr;
  int32_t rem_loc_tooltip_cur_ = 2;
  std::string texto_tooltip_;
};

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
