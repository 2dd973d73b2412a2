#pragma once
// The measurement histories list of a device: one two-line row per record
// (maxima above, minima below), one column per magnitude group found in the
// listed records. It requests records from the device and merges them with
// those held, and saves, reads, exports, prints and deletes them. The
// records, their marks, the sort order and the time mode belong to the
// device record.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "widgets/menu_lateral.h"
#include "files/comandos_registros.h"
#include "views/records/paneles_registros.h"

class QContextMenuEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// A magnitude group: the four magnitude numbers of a measurement.
using CLAVE_HISTORICO = std::array<int32_t, 4>;
constexpr int MAX_MAGS_LISTA_HISTS = 4096;

// The distinct groups of the records' valid measurements, ordered by their
// four numbers in turn (signed); at most MAX_MAGS_LISTA_HISTS, a further
// one is reported and left out.
std::vector<CLAVE_HISTORICO> ClavesHistoricos(const std::vector<HISTORICO_REG*>& registros);

// The histories' spreadsheet listing (tab-separated, two lines a record)
// of the chosen records, with the groups of the device's records; true when
// written. Told to the user either way.
bool ExportaHistoricosXLS(LOGICAL_DEVICE* p_LD, const std::vector<HISTORICO_REG>& registros, const HEXPORT_REGS& h);
// Hands it to the records' "Guardar".
void RegistraListadoHistoricos();

// Historicals (panel 15).
class CHistoricosListCtrl : public CListaRegistros {
 public:
  CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CHistoricosListCtrl() override;

  // The right-hand view's commands and those of the list's own menu
  // (preselect and seleccion 1 from the menu).
  void OnPedir() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  void OnImprimir(int seleccion = 0) override;
  void OnBorrar(int seleccion = 0) override;
  void OnSeleccionarTodo();
  // A command of the context menu.
  void OnComandoMenu(int id);

  // The group columns again from the device's records.
  void ConstruyeColumnas();
  // The rows again from the device's records, sorted; those marked
  // selected selected again.
  void Rellena();
  void GuardaSeleccion();
  // A click on a column header.
  void OnColumnClick(int columna);
  // A double-click on a row (-1: on no row): the time column switches
  // between absolute times and intervals from that row.
  void OnDobleClicFila(int fila);

  const std::vector<CLAVE_HISTORICO>& Claves() const { return claves_; }
  // The records in row order.
  const std::vector<HISTORICO_REG*>& Mostrados() const { return mostrados_; }
  // The upper and lower texts of a cell.
  void TextosCelda(int fila, int columna, std::string* arriba, std::string* abajo) const;
  // The rows' height for the list's font: two lines and the separator.
  int AltoFila() const;

  // 1 (at start) the values formatted, 0 the diagnostic display: entry
  // counts and the values' octets. One for the whole program.
  static int formato_normal;
  // Widths of columns 0 to 2, kept for the program run, and the columns the
  // user sized.
  static int anchos[3];
  static uint32_t columnas_usuario;

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
  void paintEvent(QPaintEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void contextMenuEvent(QContextMenuEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void PonColumnaHora();
  void PonMarca();
  std::vector<HISTORICO_REG*> Elegidos(int32_t estado) const;
  void SeleccionaUltima();

  std::vector<CLAVE_HISTORICO> claves_;
  std::vector<CLAVE_HISTORICO> claves_previas_;
  std::vector<HISTORICO_REG*> mostrados_;
  std::vector<ENTRADA_COMANDO> menu_;
  CSideBarMenu* menu_popup_ = nullptr;
  std::string formato_hora_;
};
