#pragma once
// The list of one tabulated-data table of a device: one row per table row,
// column 0 the saved mark, then one column per element of the table. The
// rows, their marks, the widths and the sort state stay with the table, so
// they outlive the list. The list requests the table from the device and
// reads it from an XML file (both replace every row), exports it to XML or
// to a spreadsheet listing, prints it through the spreadsheet program and
// deletes rows.

#include <string>
#include <vector>

#include "files/comandos_registros.h"
#include "model/datos_tabulados.h"
#include "views/records/paneles_registros.h"

class QPaintEvent;

// True when a sorts before b by the table's sort column and direction, then
// by its main sort column ascending. Both rows belong to the same table.
bool ComparaRegistroDT(const reg_y_selec& a, const reg_y_selec& b);

// Whether the desktop has a program for spreadsheet files, which prints the
// tabulated data; by default an application associated with the ".xls"
// type (xdg-mime). Tests replace it; null restores the default.
void FijaHayHojaCalculo(bool (*consulta)());
bool HayHojaCalculo();

// One tabulated-data table (panel 16).
class CDTsListCtrl : public CListaRegistros {
 public:
  CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla);
  ~CDTsListCtrl() override;
  TABLA_DT* Tabla() const { return p_DT; }

  // The right-hand view's commands.
  void OnPedir() override;
  void OnGuardar(int preselect = 0) override;
  void OnAbrir() override;
  void OnImprimir(int seleccion = 0) override;
  void OnBorrar(int seleccion = 0) override;

  // The spreadsheet listing of the chosen rows (every row for R_TODOS):
  // the rows written, -1 when the file could not be written (told to the
  // user). The print file is then printed, when the desktop can.
  int VuelcaTexto(const HEXPORT_REGS& h);
  // The list's title for n rows; with texto it goes there, otherwise to
  // the right-hand view.
  void PonTitulo(int n, std::string* texto = nullptr);
  // The rows again from the table, in its order; the selected ones
  // selected again.
  void Rellena();
  // The text of a cell in the current text mode.
  std::string TextoCelda(int fila, int columna) const;
  // The rows' selection into their marks.
  void GuardaSeleccion();
  // A click on a column header, as the header gives it.
  void OnColumnClick(int columna);
  // The double-click on a header divider: every column as wide as its
  // contents or its title.
  void AjustaColumnas();

 protected:
  std::vector<FILA_REGISTRO> DameFilas() const override;
  void paintEvent(QPaintEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  std::vector<reg_y_selec>& FilasDT() const;
  void Ordena();
  void ReemplazaFilas(std::vector<reg_y_selec>&& nuevas);
  void SeleccionaUltima();

  TABLA_DT* p_DT;
};
