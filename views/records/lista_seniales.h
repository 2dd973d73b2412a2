#pragma once
// Signals list (panel 18): the device's selection table of digital signals
// and analog magnitudes it can be told to force, with their status path and
// name, acronym, value, unit, time of the last sending and numbers. A double
// click toggles a signal or asks for a magnitude's value; "Enviar" sends the
// modified rows. The order and the current row live in the device record;
// the rows' texts and order are plain functions.

#include <QTreeWidget>

#include <cstdint>
#include <string>

#include "views/settings/panel.h"

struct LOGICAL_DEVICE;
struct FILA_SENIAL;
class CTitleTip;
class TituloTipLista;

// Column widths every signals list starts from (and leaves behind).
constexpr int kColumnasSeniales = 8;

// The text of a row's cell as the list shows it; column 3 of a digital row
// reads "ACT" or "DES" (largo: "ACTIVADO" or "DESACTIVADO", as drawn).
std::string TextoCeldaSenial(const FILA_SENIAL& f, int columna, bool largo = false);
// <0, 0 or >0: a before, equal to or after b by the column (0, 1, 2, 5, 6
// or 7) and order. Equal rows by columns 0, 1 and 5 are reported.
int ComparaSenales(const FILA_SENIAL& a, const FILA_SENIAL& b, int columna, bool ascendente);
// Sorts the device's rows by its stored column and order.
void OrdenaSeniales(LOGICAL_DEVICE* p_LD);
// The typed value of an analog magnitude: the leading integer, kept modulo
// 65536.
uint16_t ValorAnalogicoDeTexto(const std::string& texto);
// A double click on a digital row: the value flips and the row is modified.
void ConmutaSenialDigital(FILA_SENIAL* f);

class CSenialesListCtrl : public QTreeWidget, public CPanel {
 public:
  CSenialesListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CSenialesListCtrl() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  void Redibuja();
  // Clears the signals' values, states and change times.
  void BorraValores();
  // Sends the modified rows to the device.
  void EnviaSenialesModificadas();
  // A header click: sorts by the column (3 and 4 do not sort).
  void OnColumnClick(int columna);
  // A double click on a row (after the default handling).
  void EditaFila(int fila);
  // The row of the device's table shown on a list row.
  FILA_SENIAL* Fila(int fila) const;
  // Shows a clipped cell text over its cell.
  CTitleTip* TituloTip() const;
  // The widths a new list starts from.
  static const int* AnchosColumnas();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;

 private:
  void Rellena();
  void PonMarcaOrden();

  LOGICAL_DEVICE* p_LD_;
  TituloTipLista* titulo_tip_;
};
