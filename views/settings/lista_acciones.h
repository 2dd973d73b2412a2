#pragma once
// The actions group list of the right-hand view (panel 36): the group's
// actions and sub-groups as an expandable tree in a five-column report
// painted by the list itself: each action's text, its value as the device
// last gave it, the value executing it will set (chosen in place in the
// options popup), an "Ejecutar" button and its units. A button asks for
// confirmation, checks the user's access and executes the action on the
// device.

#include <QDialog>
#include <QPen>
#include <QTreeWidget>

#include <memory>
#include <vector>

#include "widgets/titulo_tip.h"
#include "model/nodos.h"
#include "views/settings/filas_acciones.h"
#include "views/settings/filas_ajustes.h"
#include "views/settings/panel.h"

class QPushButton;
class DelegadoAcciones;

class CAcsGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CAcsGrpListCtrl(QWidget* vista, GRUPO_ACCIONES* p_grp);
  ~CAcsGrpListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  // Column widths for the run: each list opens with them and leaves its own.
  static constexpr int kNumColumnas = 5;
  static int* Anchos();
  // The columns the user has sized during the run, one bit each: the lists
  // of this kind leave them as the user left them.
  static uint32_t& ColumnasUsuario();
  // The internal view of every actions list (false: the normal one).
  static bool VistaInterna();
  static void FijaVistaInterna(bool interna);
  // False when a bitmap could not be loaded: the list shows nothing.
  bool Utilizable() const { return utilizable_; }

  GRUPO_ACCIONES* Grupo() const { return p_grp_acs_lista_; }
  LOGICAL_DEVICE* Equipo() const;
  int NumFilas() const { return static_cast<int>(filas_.size()); }
  ITEM_ACS* Item(int fila) const;
  int FilaDeItem(const ITEM_ACS* item) const;
  QPushButton* Boton(int fila) const;
  // Every row painted again from the model.
  void Redibuja();
  // The columns the user has not sized fitted to what they now show: when
  // rows come and when values are read.
  void AjustaColumnas();

  // Expansion and collapse of a group row (one level), each followed by the
  // placing of the buttons.
  void DespliegaGrupo(int fila);
  void ContraeGrupo(int fila);
  // WM_USER+106: every button onto its row's column-3 cell.
  void OnRecolocaBotones();

  // The options popup over the value-to-set cell (screen coordinates) of
  // an action row; the value chosen stays in the action.
  void PulsaAccion(int fila, const QRect& celda);
  // What a row's "Ejecutar" button does.
  void OnEjecutar(QPushButton* boton);

  // The cell of a row, in viewport coordinates.
  QRect RectCelda(int fila, int columna) const;
  // The cursor resource over the point: 221 where a value can be chosen.
  int CursorEnPunto(const QPoint& punto) const;
  void OnColumnClick(int columna);
  CTitleTip* TituloTip() const { return titulo_tip_ != nullptr ? titulo_tip_->Tip() : nullptr; }

 protected:
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void scrollContentsBy(int dx, int dy) override;
  void drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

 private:
  friend class DelegadoAcciones;
  // Rows for the children of the group under padre (none: the list's own
  // group), inserted from position fila.
  int InsertaHijos(GRUPO_ACCIONES* p_grp, ITEM_ACS* padre, int fila, bool tab_stop);
  void CreaBoton(ITEM_ACS* item, bool tab_stop);
  void QuitaFila(int fila);
  void PideRecolocar();

  GRUPO_ACCIONES* p_grp_acs_lista_;
  std::vector<std::unique_ptr<ITEM_ACS>> filas_;
  bool utilizable_ = false;
  QPen pluma_gris_;
  QPen pluma_negra_;
  TituloTipLista* titulo_tip_ = nullptr;
  int cursor_ = 0;
};

// The confirmation of an action before it is executed (dialog 242): its
// path, its current value and the value it will set. Aceptar means execute.
class CDlgConfirmaAccion : public QDialog {
 public:
  CDlgConfirmaAccion(QWidget* padre, NODO_ACCION* p_accion);
  NODO_ACCION* Accion() const { return p_accion_; }

 private:
  NODO_ACCION* p_accion_;
};
