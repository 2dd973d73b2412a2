#pragma once
// The faults list (panels 11 and 12): one row per fault record of the
// device, requested from it, opened from XML files, saved, printed and
// deleted; the record of the focused row goes to the fault report beside it.
// What the conversion, the merge and the order do is here too, without the
// widget.

#include <QFont>

#include <cstdint>
#include <vector>

#include "widgets/menu_lateral.h"
#include "widgets/titulo_tip.h"
#include "model/registros.h"
#include "model/registros_faltas.h"
#include "views/records/lista_registros.h"
#include "views/records/relleno_registros.h"

struct LOGICAL_DEVICE;

class CFaltasListCtrl : public CListaRegistros {
 public:
  // Sort keys of the columns, in column order.
  static constexpr int kNumColumnas = 5;
  static constexpr int32_t kCampos[kNumColumnas] = {-5, -4, -3, -2, -1};

  CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CFaltasListCtrl() override;

  // 250: the request dialog, then the request.
  void Redibuja() override { Rellena(); }
  void OnPedir() override;
  // The request itself; true when records came.
  bool PideFaltas(const PETICION_REGISTROS& peticion);
  // 260: preselect 0 from the right-hand view ("Todos"), 1 from the list's
  // own menu ("Selección").
  void OnGuardar(int preselect = 0) override;
  // 261.
  void OnAbrir() override;
  // 500 and 501: pregunta 0 (the right-hand view) asks the scope first, 1
  // (the list's own menu, the Delete key) takes the selected rows.
  void OnImprimir(int pregunta = 0) override;
  void OnBorrar(int pregunta = 0) override;
  // The selected rows (or every row with todas) printed, deleted.
  void ImprimeFaltas(bool todas);
  void BorraFaltas(bool todas);
  // 600.
  void OnSeleccionarTodo();
  // 604.
  void OnCmdColumnaHora();
  void OnColumnClick(int columna);
  // The list's context-menu and message-map commands.
  void OnComandoMenu(int id);
  CSideBarMenu* ConstruyeMenu();

  // Copies of the records join the device's list, each unless a listed
  // record has its three times; every listed record is unmarked first, the
  // new ones keep their mark. How many joined.
  int AnadeFaltas(const std::vector<FALTA_REG>& faltas);
  // The rows again from the device's records, in the list's order.
  void Rellena();
  // The rows' selection into the records' marks.
  void GuardaMarcas();

  // The record of the focused row, or null.
  FALTA_REG* DameFaltaSeleccionada() const;
  // Scrolls the focused row into view.
  void MuestraSeleccion();
  bool SinColumnaTipo() const { return !con_tipo_; }
  CTitleTip* TituloTip() const { return titulo_tip_->Tip(); }
  // The header text of a column as the list shows it now.
  QString TextoCabecera(int columna) const;
  QString TextoCelda(const void* registro, int columna) const override;

  // Names with their universal number in the reports opened from now on
  // (Ctrl, Shift and Alt with a header click flip it).
  static bool diagnostico;
  // Column widths kept for the run, and the columns the user sized.
  static int g_anchos[kNumColumnas];
  static uint32_t g_columnas_usuario;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
  const char* TextoListaVacia() const override { return "No hay registros que mostrar."; }
  void contextMenuEvent(QContextMenuEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;

 private:
  // The chosen records (the selected rows, or all), in row order.
  std::vector<FALTA_REG*> Elegidas(bool todas) const;
  // The scope dialog; false when cancelled.
  bool PreguntaAmbito(const char* titulo, bool* todas);
  void PonCabeceraHora();
  void OnFocoCambiado(QTreeWidgetItem* actual);

  bool con_tipo_ = true;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
  TituloTipLista* titulo_tip_ = nullptr;
};
