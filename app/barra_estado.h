#pragma once
// The main frame's status bar: status text, COM ports present, progress line,
// transmit and receive lamps, the trace buttons' room and the date, every
// pane drawn by the bar itself. The frame owns one and hands it the status
// messages first (TrataMensaje); the parser of the progress texts and the
// pane layout are plain functions so that they are checked apart.

#include <QStatusBar>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "comms/puertos_com.h"
#include "core/mensajes_ventana.h"
#include "platform/message_bus.h"

class QTimer;

// Colours as the status texts carry them: 0x00BBGGRR.
constexpr uint32_t RGBBarra(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t kColorProgresoVivo = RGBBarra(255, 255, 255);
constexpr uint32_t kColorProgresoReposo = RGBBarra(128, 128, 128);
constexpr uint32_t kColorBarraProgreso = RGBBarra(0, 0, 128);
constexpr uint32_t kColorPuertosCom = RGBBarra(224, 255, 255);

// Messages of the bar (the frame's numbers).
constexpr unsigned WM_LAMPARA_TX_ON = MSG_CANAL_ANTES_TX;
constexpr unsigned WM_LAMPARA_TX_OFF = MSG_CANAL_DESPUES_TX;
constexpr unsigned WM_LAMPARA_RX_ON = MSG_CANAL_ANTES_RX;
constexpr unsigned WM_LAMPARA_RX_OFF = MSG_CANAL_DESPUES_RX;
constexpr unsigned WM_TEXTO_PANEL0 = WM_TEXTO_PANEL_CERO;

// A status text split: "." and the current count ("." alone counts 0),
// ":" and the total, then the label. -1: not there.
struct PiezasProgreso {
  int actual = -1;
  int total = -1;
  std::string etiqueta;
};
PiezasProgreso AnalizaProgreso(const char* texto);

// The progress line's state, one for the program's bar.
struct EstadoProgreso {
  int estado = 0;  // 0 idle, 1 running, 2 finished
  std::string etiqueta = "######";
  int total = 0;
  int64_t inicio_ms = -1;  // -1: unknown
  int permille = 0;
  // The last count of a running progress (-1: none since it started or
  // since a label took the line) and whether a total came with it: the
  // remaining time is worked out again from them as the seconds go.
  int actual = -1;
  bool con_total = false;
};

// What a status text gives to draw.
struct DibujoProgreso {
  int permille = 0;
  std::string texto;
  uint32_t color = kColorProgresoReposo;
};

// Runs one status text through the progress state machine at time ahora_ms;
// false when nothing is to be drawn.
bool TextoProgreso(EstadoProgreso* estado, const char* texto, int64_t ahora_ms, DibujoProgreso* dibujo);
// A running progress' count drawn again at ahora_ms, its remaining time
// worked out from the whole run's elapsed time, so the clock goes on while
// the device is slow to answer; false when no count is on the line (idle,
// finished, or a label showing).
bool RelojProgreso(const EstadoProgreso& estado, int64_t ahora_ms, DibujoProgreso* dibujo);
// "[h:]mm:ss" of whole seconds.
std::string TextoTiempoRestante(int64_t segundos);
// The bar's colour of a drawn progress: navy, or the number after "[[[" of a
// finished one.
uint32_t ColorBarraProgreso(const DibujoProgreso& dibujo);

// Pane widths; the part edges follow from them and the width.
struct AnchosPaneles {
  int com = 0;
  int progreso = 346;
  int lamparas = 86;
  int botones = 98;
  int fecha = 0;
};
std::array<int, 6> BordesPaneles(int ancho_cliente, bool maximizada, const AnchosPaneles& anchos);

// The input pump run before the bar paints in the middle of a transfer: it
// does nothing while the cancel dialog is open; a space sets
// EntradaPendiente() and is dropped; other input reaches a polled window, or
// is given back to its window for later and sets EntradaPendiente(); either
// way it ends the pump.
void BombeaMensajesImpresion();
// True while the pump runs: a box another thread asks for waits until it is
// over, so that no box ever runs inside it.
bool BombeoImpresionEnCurso();
// Tells the pump which windows poll (the frame's list) and which timer is the
// frame's tick (its ticks are dropped during the pump).
void PonVentanasSondeadasBombeo(std::function<bool(QWidget*)> es_sondeada);
// The frame's tick and what the pump does in its place when it drops it
// (the progress clock goes on during a transfer).
void PonTickBombeo(QTimer* tick, std::function<void()> al_soltar = nullptr);

class CStatusBarDC : public QStatusBar {
 public:
  explicit CStatusBarDC(QWidget* padre = nullptr);
  ~CStatusBarDC() override;

  // The frame's window (title, state) and the title restored after a
  // status text shown in it.
  void PonMarco(QWidget* marco);
  void PonTituloMarco(const QString& titulo);
  // The clock of the progress times (milliseconds); null: the system's.
  void PonReloj(std::function<int64_t()> reloj);
  // The frame's status messages: true when handled, with the result.
  bool TrataMensaje(unsigned id, platform::WParam w, platform::LParam l, platform::LResult* r);

  // Pane widths from the date format and the font (PreparaPanelesEstado).
  void PreparaPaneles();
  // Part edges for a client width (the frame's resize).
  void PonBordes(int ancho, bool maximizada);
  // COM ports shown in pane 1 (empty width when the pane is off).
  void ActualizaPanelPuertos(const MAPA_PUERTOS& puertos);
  void PonPanelPuertos(bool visible);
  void PonColorPuertos(uint32_t color);
  // The frame's one-second tick: the date, the first time panes 3 and 4
  // too, and a running progress' remaining time.
  void Tick();
  // A running progress' remaining time drawn again with the time now; also
  // for a tick the input pump dropped during a transfer.
  void AvanzaReloj();

  const std::array<int, 6>& Bordes() const { return bordes_; }
  const AnchosPaneles& Anchos() const { return anchos_; }
  QRect RectPanel(int panel) const;
  // The rectangles of the trace buttons "logs", "reset", "view" in pane 4.
  std::array<QRect, 3> RectBotonesTraza() const;
  // The frame's three trace controls, kept on those rectangles.
  void PonBotonesTraza(const std::array<QWidget*, 3>& botones);

  QString TextoPanel0() const { return texto0_; }
  const EstadoProgreso& Progreso() const { return progreso_; }
  const DibujoProgreso& ProgresoDibujado() const { return dibujado_; }
  int Redibujos() const { return redibujos_; }
  bool LamparaTx() const { return tx_.encendida; }
  bool LamparaRx() const { return rx_.encendida; }
  int CuentaTx() const { return tx_.cuenta; }
  int CuentaRx() const { return rx_.cuenta; }

 protected:
  void paintEvent(QPaintEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;

 private:
  void ColocaBotonesTraza();
  struct Lampara {
    bool encendida = false;
    int cuenta = 0;
  };
  void TextoEstado(const char* texto);
  // Draws what the progress state gives: the frame's title, then, when it
  // differs from what is drawn, the progress and date panes; a status text's
  // drawing is traced and runs the input pump first.
  void DibujaProgreso(const DibujoProgreso& nuevo, bool de_texto);
  void Lamparas(unsigned id, int cuenta);
  int64_t Ahora() const;

  QWidget* marco_ = nullptr;
  QString titulo_;
  std::function<int64_t()> reloj_;
  AnchosPaneles anchos_;
  std::array<int, 6> bordes_{};
  bool panel_puertos_ = false;
  uint32_t color_puertos_ = kColorPuertosCom;
  MAPA_PUERTOS puertos_;
  QString texto0_;
  EstadoProgreso progreso_;
  DibujoProgreso dibujado_{0, "WWWWWWWWW", kColorProgresoReposo};
  int redibujos_ = 0;
  Lampara tx_;
  Lampara rx_;
  bool primer_tick_ = true;
  std::array<QWidget*, 3> botones_traza_{};
};
