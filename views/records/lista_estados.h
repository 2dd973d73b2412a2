#pragma once
// The status group list of the right-hand view (panels 34 and 65): a state
// group's states and sub-groups as an expandable tree in a four-column report
// painted by the list itself (text, value, units, additional information),
// read once or every second, with its internal view for diagnosis.

#include <QFont>
#include <QPen>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/menu_lateral.h"
#include "widgets/titulo_tip.h"
#include "core/mensajes_ventana.h"
#include "model/nodos.h"
#include "views/records/filas_estado.h"
#include "views/records/filas_registros.h"
#include "views/settings/panel.h"

class QPainter;
class DelegadoEstados;

// The colours of one option of an EENTERO_ENUM_TEXTO state in the synoptic
// grid, by the option's position: 0xRRGGBB.
struct COLORES_OPCION_ESTADO {
  uint32_t fondo = 0xFFFFFF;
  uint32_t texto = 0x000000;
};

// Status group list: one row per child of the group, groups expanded in
// place; one request now (WM_USER+123) and cyclic polling on the main
// frame's tick (WM_USER+114). Each row of the widget is the row record of the
// same index.
class CEstGrpListCtrl : public QTreeWidget, public CPanel {
 public:
  CEstGrpListCtrl(QWidget* vista, GRUPO_ESTADO* p_grp);
  ~CEstGrpListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;

  // Shared by every status list of the run: the column widths each opens
  // with and leaves, the group summary, the normal (1) or internal view.
  static constexpr int kNumColumnas = 4;
  static int* Anchos();
  // The columns the user has sized during the run, one bit each: the lists
  // of this kind leave them as the user left them.
  static uint32_t& ColumnasUsuario();
  static bool ResumenBmpGrupos();
  static void FijaResumenBmpGrupos(bool resumen);
  static bool VistaNormal();
  static void FijaVistaNormal(bool normal);
  // False when a bitmap could not be loaded: the list shows nothing.
  bool Utilizable() const { return utilizable_; }

  GRUPO_ESTADO* Grupo() const { return p_grp_est_lista_; }
  LOGICAL_DEVICE* Equipo() const;
  int NumFilas() const { return arbol_.NumFilas(); }
  ITEM_EST* Item(int fila) const { return arbol_.Fila(fila); }
  // Every row painted again from the model; no row is added or removed.
  void Redibuja();
  // The columns the user has not sized fitted to what they now show: when
  // rows come and when a read brings values.
  void AjustaColumnas();
  // A new vector of new records, one per row in row order, for PedirEstado,
  // which frees them.
  std::vector<ITEM_LISTA_ID*>* DameVectorSeleccion() const;

  bool HayPeticionCiclica() const { return pedir_ciclico; }
  // ahora: the current time in seconds, -1 the clock's.
  void IniciaPeticionCiclica(int64_t ahora = -1);
  void ParaPeticionCiclica();
  // WM_USER+123.
  void OnPeticionUnica();
  // WM_USER+114; wParam the low 32 bits of the time in seconds.
  void OnTickPeticion(platform::WParam segundos);

  // Expansion of a group row (with todo its whole subtree) and collapse.
  void ExpandeGrupo(int fila, bool todo);
  void ContraeGrupo(int fila);
  // The local change of a state's value of the diagnostic double click; true
  // when it changed. A typed value is asked through the UI host.
  bool EditaValor(NODO_ESTADO* p_est);

  // The cell painters, also of the synoptic grid (with its colour table).
  void DibujaValorEstado(QPainter* dc, const QRect& celda, NODO_ESTADO* p_est, bool resumen,
                         const std::vector<COLORES_OPCION_ESTADO>* colores) const;
  void DibujaInfoAdicional(QPainter* dc, const QRect& celda, NODO_ESTADO* p_est, const std::string& linea_interna) const;
  // The width a row's cell needs to be painted whole; alto is the row's
  // height (the tree's steps and a bitmap are that wide).
  int AnchoCelda(const ITEM_EST* item, int columna, int alto) const;

  // The cell of a row (the first column ends where the second begins).
  QRect RectCelda(int fila, int columna) const;
  void OnColumnClick(int columna);
  CSideBarMenu* ConstruyeMenu();
  CSideBarMenu* Menu() const { return menu_; }
  void OnComandoMenu(int id);
  // Shows a clipped row text over its cell.
  CTitleTip* TituloTip() const { return titulo_tip_ != nullptr ? titulo_tip_->Tip() : nullptr; }

  bool pedir_ciclico = false;
  int64_t proxima_peticion = 0;

 protected:
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void contextMenuEvent(QContextMenuEvent* evento) override;
  void drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

 private:
  friend class DelegadoEstados;
  void InsertaItems(int fila, int n);
  void QuitaItems(int fila, int n);
  void OnCmdSeleccionarTodo();
  void OnCmdExpandirSeleccion();
  void OnCmdContraerSeleccion();
  // The list stops polling itself and tells the view (WM_USER+131).
  void ParaYAvisa();
  void AlternaGrupo(int fila);
  class Bloqueo;

  GRUPO_ESTADO* p_grp_est_lista_;
  ArbolFilasEstado arbol_;
  bool utilizable_ = false;
  QPen pluma_gris_;
  QPen pluma_negra_;
  QFont fuente_negrita_;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  TituloTipLista* titulo_tip_ = nullptr;
};
