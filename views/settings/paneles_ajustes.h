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

#include "widgets/menu_lateral.h"
#include "widgets/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/nodos.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/lista_acciones.h"
#include "views/settings/panel.h"
#include "views/settings/vista_entradas.h"

class CTitleTip;
class DelegadoAjustes;

// Settings group list (panel 35): the group's settings and sub-groups as an
// expandable tree in a six-column report, the device's and the PC's value in
// the current table, units and information; painted by the list itself.
// Each row of the widget is the row record of the same index.
class CAjsGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CAjsGrpListCtrl(QWidget* vista, GRUPO_AJUSTES* p_grp);
  ~CAjsGrpListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  // Column widths for the run: each list opens with them and leaves its own.
  static constexpr int kNumColumnas = 6;
  static int* Anchos();
  // The columns the user has sized during the run, one bit each: the lists
  // of this kind leave them as the user left them.
  static uint32_t& ColumnasUsuario();
  // The collective view: group rows show what their settings share.
  static bool VistaColectiva();
  static void FijaVistaColectiva(bool colectiva);
  // False when a bitmap could not be loaded: the list shows nothing.
  bool Utilizable() const { return utilizable_; }

  GRUPO_AJUSTES* Grupo() const { return p_grp_ajs_lista_; }
  LOGICAL_DEVICE* Equipo() const;
  int NumFilas() const { return arbol_.NumFilas(); }
  ITEM_AJS* Item(int fila) const { return arbol_.Fila(fila); }
  // Every row painted again from the model (nothing is cached).
  void Redibuja();
  // The columns the user has not sized fitted to what every row the list
  // holds needs, shown or folded, within the list's width: when the list
  // fills and when values change, not when a group unfolds. A list not yet
  // laid out does it at its first size.
  void AjustaColumnas();
  // A new selection vector of the element rows, in row order, for the
  // operation that takes it and frees it.
  std::vector<ITEM_LISTA_ID*>* DameVectorSeleccion() const;
  // Every setting of the selected rows, for a joint edit; false as soon as
  // one cannot go with the first.
  bool RecogeSeleccionLista(std::vector<NODO_AJUSTE*>* lista) const;
  // The tables tooltip of the value cell last armed; null while none.
  const char* TextoTooltipTablas();
  NODO_AJUSTE* AjusteTooltip() const { return p_ajuste_tooltip_cur_; }
  int32_t CopiaTooltip() const { return rem_loc_tooltip_cur_; }
  bool TooltipActivo() const { return tooltip_activo_; }
  // WM_USER+133.
  void OnLeeAjustesEquipo();

  // Expansion and collapse of an expandable row, with updates locked.
  void DespliegaItem(int fila, bool todo);
  void ContraeGrupo(int fila);
  // Repaints the row and its ancestors and has the tree repaint the group
  // that holds it (WM_USER+108); after an edit.
  void RefrescaRamaItem(int fila);

  // The cell of a row (the first column ends where the second begins).
  QRect RectCelda(int fila, int columna) const;
  // What a point of the viewport does: the row under it arms the tables
  // tooltip, the title tip and the pointer.
  void OnMouseMove(const QPoint& punto, bool con_boton);
  // The cursor resource over the point's new-value cell: 221 an editable
  // value, 297 a group editable jointly, 0 none.
  int CursorEnPunto(const QPoint& punto) const;
  CTitleTip* TituloTip() const { return titulo_tip_; }
  void OnColumnClick(int columna);

  // The context menu rebuilt for the selection, as a right click shows it.
  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  const std::vector<ENTRADA_COMANDO>& Comandos() const { return comandos_; }
  // A command chosen in the context menu.
  void OnComandoMenu(int id);

  // In-place editing takes these: a press on a row's new-value cell, and
  // the menu's joint edit of the selection. Nothing here edits.
  virtual void OnPulsaValorNuevo(int fila);
  virtual void OnCmdEditarSeleccion();

 protected:
  void contextMenuEvent(QContextMenuEvent* evento) override;
  bool viewportEvent(QEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;
  void resizeEvent(QResizeEvent* evento) override;

 private:
  friend class DelegadoAjustes;
  // The rows added or taken after the record list changed at fila.
  void InsertaItems(int fila, int n);
  void QuitaItems(int fila, int n);
  void OnCmdSeleccionarTodo();
  void OnCmdExpandirSeleccion();
  void OnCmdContraerSeleccion();
  // Window updates off while rows come and go in bulk.
  class Bloqueo;

  GRUPO_AJUSTES* p_grp_ajs_lista_;
  ArbolFilasAjustes arbol_;
  bool utilizable_ = false;
  bool ajuste_pendiente_ = false;
  QPen pluma_gris_;
  QPen pluma_negra_;
  QFont fuente_negrita_;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  CTitleTip* titulo_tip_ = nullptr;  // a child of the viewport
  // The value cell the tables tooltip was last armed for: setting and copy
  // (REMOTO, LOCAL; 2 before any).
  NODO_AJUSTE* p_ajuste_tooltip_cur_ = nullptr;
  int32_t rem_loc_tooltip_cur_ = 2;
  bool tooltip_activo_ = false;
  std::string texto_tooltip_;
  int cursor_ = 0;
};


#include "views/settings/vista_bloques.h"
