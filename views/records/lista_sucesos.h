#pragma once
// The events list of a device (panel 10): one row per event of the device's
// list, with its time, its text and one column per magnitude any listed
// event carries; requested from the device, merged, saved, exported,
// printed and deleted. The events, their marks and the sort state belong to
// the device; the list only shows them.

#include <QString>

#include <cstdint>
#include <ctime>
#include <vector>

#include "widgets/menu_lateral.h"
#include "model/registros.h"
#include "views/records/lista_registros.h"

class TituloTipLista;
class CTitleTip;

constexpr int MAX_MAGS_LISTA_SUCS = 128;

// Events (panel 10).
class CSucesosListCtrl : public CListaRegistros {
 public:
  CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CSucesosListCtrl() override;

  void Redibuja() override { Rellena(); }
  void OnPedir() override;
  void OnGuardar(int preselect = 0) override;
  // The events of an XML file merged into the list.
  void OnAbrir() override;
  void OnCmdAbrir() { OnAbrir(); }
  void OnImprimir(int pregunta = 0) override;
  void OnBorrar(int pregunta = 0) override;
  // Command 600.
  void OnSeleccionarTodo();
  // Command 604: interval mode on the focused row.
  void OnCambiaModoHora();
  // Interval mode from this row's event, or back to absolute times.
  void CambiaModoHora(int fila);
  // A click on a header column (sort, or with Ctrl, Alt and Shift the
  // diagnostic texts).
  void OnColumnClick(int columna);

  // Copies of the records join the device's list (duplicates left out);
  // every listed event loses its selection mark first. How many joined.
  int AnadeSucesos(const std::vector<SUCESO_REG>& registros);
  void CalculaColumnasMagnitudes();
  // The rows again in the sort order, the marked ones selected; the title.
  void Rellena();

  QString TextoCelda(const void* registro, int columna) const override;
  const std::vector<int32_t>& MagnitudesColumnas() const { return mags_cols_; }
  // The row selection into the events' marks.
  void GuardaSeleccion();
  CTitleTip* TituloTip() const;
  CSideBarMenu* ConstruyeMenu();
  void OnComandoMenu(int id);

  // Widths of the first three columns and the columns the user sized, kept
  // for the run.
  static constexpr int kNumAnchos = 3;
  static int* Anchos();
  static uint32_t& ColumnasUsuario();
  // Normal texts (true) or the diagnostic dump, for every events list.
  static bool TextosNormales();
  // The clock of the synthetic events; null the system's.
  static void FijaRelojSinteticos(std::time_t (*reloj)());

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
  const char* TextoListaVacia() const override;
  void contextMenuEvent(QContextMenuEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void PonColumnaHora();
  void AnadeSucesosSinteticos();
  std::vector<SUCESO_REG*>* Lista() const;
  int ColumnaOrden() const;

  std::vector<int32_t> mags_cols_;
  int n_mags_previas_ = 0;
  TituloTipLista* titulo_tip_ = nullptr;
  std::vector<ENTRADA_COMANDO> comandos_;
  CSideBarMenu* menu_ = nullptr;
};
