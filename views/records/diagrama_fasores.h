#pragma once
// The phasor diagram of one phasor group of the synchrophasor list: the
// group's current values for every device, a circle with one arrow per
// phasor and device, the time of the newest sample and three charts over the
// last 300 samples (frequency, magnitudes, angles). It holds no sample of its
// own: everything is read from the list at each paint. The arithmetic of the
// charts is in plain functions.

#include <QWidget>

#include <string>
#include <vector>

#include "model/sincrofasores.h"

class CSincroFasoresListCtrl;
class QPainter;
class QPushButton;

// One time chart, built afresh at each paint.
struct GRAFICA_SF {
  std::string titulo;
  bool con_lineas = true;
  int x0 = 0;
  int y0 = 0;
  int pix_arriba = 0;
  int pix_abajo = 0;
  float valor_centro = 0.0f;
  float escala = 1.0f;  // value units per pixel
  int n_puntos = 300;
  int paso_x = 1;
  std::string unidades;
  int decimales = 0;
};

// Points of every chart.
constexpr int kPuntosGraficaSF = 300;

// The first sample the charts show of n: 0 up to 300, else the smallest
// multiple of 150 that leaves the newest sample in the window.
int InicioMuestrasGraficaSF(int n);
// Hz per pixel of the frequency chart (centred on 50 Hz) for the largest and
// smallest frequencies received; 0.005 when they give no spread.
float EscalaFrecuenciaSF(float fmax, float fmin);
// The pixel offset of a value on a chart; false when it has none (a value
// that is not a number, or one too far to be drawn).
bool DesplazamientoGraficaSF(float valor, float centro, float escala, int* y);
// A chart's value-axis text `pixeles` above its centre line (below when
// negative), with its decimals and unit: "50.100 Hz".
std::string TextoEjeGraficaSF(const GRAFICA_SF& g, int pixeles);
// A phasor's angle as the angle chart plots it: degrees, those above 180
// taken 360 lower.
float AnguloGraficaSF(float angulo_radianes);
// The tip of a phasor's arrow from the circle's centre (screen direction:
// angles grow counter-clockwise from the right); false for a magnitude or
// angle that is not a finite number.
bool PuntaFasorSF(float valor, float angulo_radianes, float mmax, int radio, int* dx, int* dy);
// The value texts of a sample: the value with its unit and, for phasors,
// the angle ("180.00 º"); empty for a kind that has no text.
std::string TextoValorSF(const MUESTRA_SF& m, int32_t tipo, bool es_intensidad, std::string* angulo);

class CSincGrafico : public QWidget {
 public:
  CSincGrafico(int indice, CSincroFasoresListCtrl* lista);
  ~CSincGrafico() override;

  // Shows the window at the rectangle (screen coordinates), owned by the list.
  bool Crea(CSincroFasoresListCtrl* lista, const QRect& rect);
  int Indice() const { return indice_; }
  const std::vector<CLAVE_MAGNITUD_SF>& Claves() const { return claves_; }
  bool Ampliado() const { return ampliado_; }
  void ConmutaAmpliado();
  void Pinta(QPainter* dc);
  // Arrows drawn by the last paint (for the checks of the window).
  int FlechasPintadas() const { return flechas_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  void PintaTabla(QPainter* dc, float* fmax, float* fmin, float* mmax, std::string* unidades);
  void PintaFlechas(QPainter* dc, float mmax);
  void PintaHora(QPainter* dc);
  void PintaGraficas(QPainter* dc, float fmax, float fmin, float mmax, const std::string& unidades);
  void DibujaEjesGrafica(QPainter* dc, const GRAFICA_SF& g);
  void DibujaCurvaGrafica(QPainter* dc, const GRAFICA_SF& g, int color, int s0, const MAGNITUD_SF& m, bool minutos,
                          bool angulos);
  const MAGNITUD_SF* Registro(const LOGICAL_DEVICE* p_LD, const CLAVE_MAGNITUD_SF& clave) const;

  int indice_;
  CSincroFasoresListCtrl* lista_;
  std::vector<CLAVE_MAGNITUD_SF> claves_;
  bool ampliado_ = false;
  QPushButton* boton_ = nullptr;
  int flechas_ = 0;
};
