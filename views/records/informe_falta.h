#pragma once
// The fault report beside the faults list (panel 12): one fault record
// painted as a scrollable report. The times on a small time line, the fault
// and trip types, the pickup and trip signals of the protection units with a
// dot for each value, the other signals, the magnitudes before and during
// the fault with their units, and the general magnitudes.

#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QScrollArea>
#include <QString>

#include <memory>
#include <vector>

#include "model/logical_device.h"
#include "model/registros.h"
#include "views/settings/panel.h"

// A text the report painted, where (its box's top-left corner), for whoever
// checks the painting.
struct TEXTO_INFORME {
  QString texto;
  QPoint pos;
  int ancho = 0;  // of its box, the text's extent
};

class CFaltaScrollView : public QScrollArea, public CPanel {
 public:
  // diagnostico: the names of signals and magnitudes with their universal
  // number in front.
  CFaltaScrollView(QWidget* vista, const QFont& fuente, LOGICAL_DEVICE* p_LD, bool diagnostico);
  ~CFaltaScrollView() override;
  QWidget* Ventana() override { return this; }

  // A copy of the record is shown (laid out, scroll sizes set, repainted);
  // null shows nothing.
  void PonFalta(const FALTA_REG* p_falta);
  // The shown record, null when none.
  const FALTA_REG* Falta() const { return hay_falta_ ? falta_.get() : nullptr; }
  // Paints the report when a fault is shown; the texts painted go to
  // textos when given.
  void OnDraw(QPainter* dc, std::vector<TEXTO_INFORME>* textos = nullptr) const;

  // The report's size (the scroll size less the 16 pixels beside it), its
  // width W, the line height H and the width of "00:00:00.000"; 0 before
  // the first record.
  QSize TamInforme() const;
  int AnchoInforme() const { return ancho_; }
  int AltoLinea() const { return alto_linea_; }
  int AnchoHora() const { return ancho_hora_; }
  bool Diagnostico() const { return diagnostico_; }

 private:
  class Lienzo;
  void Mide();
  void Distribuye();

  LOGICAL_DEVICE* p_LD_;
  bool diagnostico_;
  std::unique_ptr<FALTA_REG> falta_;
  bool hay_falta_ = false;
  QFont fuente_;
  QPen pluma_roja_;
  QPen pluma_azul_;
  // Values 0, 1, and 255 or -1.
  QImage puntos_[3];
  bool medido_ = false;
  int alto_linea_ = 0;
  int ancho_hora_ = 0;
  int ancho_punto_ = 0;
  int alto_punto_ = 0;
  // Column widths of the shown record.
  int ancho_nombres_pares_ = 0;
  int ancho_nombres_gen_ = 0;
  int ancho_nombres_mad_ = 0;
  int ancho_unidades_mad_ = 0;
  int ancho_prefalta_ = 0;
  int ancho_falta_ = 0;
  int ancho_nombres_mgen_ = 0;
  int ancho_valores_mgen_ = 0;
  int ancho_unidades_mgen_ = 0;
  // Block widths: pairs, other signals, magnitudes, general magnitudes.
  int ancho_pares_ = 0;
  int ancho_seniales_ = 0;
  int ancho_mad_ = 0;
  int ancho_mgen_ = 0;
  int ancho_ = 0;
  int alto_ = 0;
  Lienzo* lienzo_;
};
