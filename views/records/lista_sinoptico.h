#pragma once
// The synoptic grid of a device's status (panel 65), above its status list:
// a fixed grid of cells, each a fixed text, the name of a signal or
// magnitude, a setting's text or value, a status element's text or value, or
// the active settings table. The grid keeps no data of its own: every paint
// reads the device's settings and status trees, so the status list's
// refresh followed by Redibuja shows the new values.

#include <QRect>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "model/nodos.h"
#include "profiles/sinoptico_perfil.h"
#include "views/records/lista_estados.h"
#include "views/settings/panel.h"

class CTitleTip;
class QPainter;

// What a text cell shows (kinds TXT_FIJO, TXT_D, TXT_AJU, TXT_EST and
// TABLA_ACTIVA; the value with its unit for ELEM_AJU). gris is set for a
// TXT_EST element or group that is discarded. A missing TXT_EST node is
// reported ("p_result != NULL") and gives an empty text.
std::string TextoCeldaSinoptico(LOGICAL_DEVICE* p_LD, const CELDA_SINOPTICO& celda, bool* gris = nullptr);
// The device copy of a setting in the device's current table, a blank and
// its unit when it has one; false when the setting is missing or the device
// copy holds no value.
bool TextoValorAjusteSinoptico(LOGICAL_DEVICE* p_LD, const char* acro, std::string* texto);
// The tooltip of a cell; empty for none.
std::string TextoTooltipCelda(LOGICAL_DEVICE* p_LD, const CELDA_SINOPTICO& celda);
// The colour table an ELEM_EST cell gives the status painter: the cell's
// colours (COLORREF) taken in pairs, text then background as in text cells,
// one pair per option.
std::vector<COLORES_OPCION_ESTADO> TablaColoresCelda(const CELDA_SINOPTICO& celda);
// A COLORREF (0x00BBGGRR) as 0xRRGGBB.
uint32_t RgbDeColorRef(uint32_t color_ref);

class CEstSinopListCtrl : public QTreeWidget, public CPanel {
 public:
  static constexpr int kIdControl = 7654;

  CEstSinopListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  // Writes the columns' widths back into the device's synoptic.
  ~CEstSinopListCtrl() override;
  QWidget* Ventana() override { return this; }
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }
  // Every cell painted again from the device's trees.
  void Redibuja();
  // Paints one cell in the rectangle.
  void DibujaCelda(QPainter* dc, const QRect& rect, const CELDA_SINOPTICO& celda) const;
  // The cell at row, column; null outside the grid.
  const CELDA_SINOPTICO* Celda(int fila, int columna) const;
  // The rectangle of a cell in the viewport's coordinates.
  QRect RectCelda(int fila, int columna) const;
  CTitleTip* TituloTip() const { return titulo_tip_; }

 protected:
  void drawRow(QPainter* dc, const QStyleOptionViewItem& opcion, const QModelIndex& indice) const override;

 private:
  const SINOPTICO* Sinoptico() const;
  // Widens each column the user may size to the widest of its titles (the
  // text cells as they read now), from left to right while the grid has
  // room; a text without room is shortened when painted. Done at the first
  // grid of the device only: later grids keep the widths the user left.
  void AnchosATextos(int ancho_disponible);
  // The status list of the view, which paints the ELEM_EST cells.
  CEstGrpListCtrl* ListaEstados() const;

  LOGICAL_DEVICE* p_LD_;
  CTitleTip* titulo_tip_ = nullptr;
};
