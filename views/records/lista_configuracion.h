#pragma once
// The configuration panel (panel 70): one row each for the device's
// configuration, user curve and language, its current value beside the new
// one chosen on the PC. From here the user chooses new values, checks them
// with the outside programs, sends them and saves them as compact files.

#include <QPen>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sessions/lista_configuracion.h"
#include "views/settings/panel.h"

class CTitleTip;
class QPushButton;
struct LOGICAL_DEVICE;

class CConfigListCtrl : public QTreeWidget, public CPanel {
 public:
  CConfigListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD);
  ~CConfigListCtrl() override;
  QWidget* Ventana() override { return this; }
  platform::LResult HandleMessage(unsigned id, platform::WParam wparam, platform::LParam lparam) override;
  LOGICAL_DEVICE* Equipo() const { return p_LD_; }

  // Toolbar commands 250, 252 and 260.
  void OnPedir();
  void OnEnviar();
  void OnExportar();
  std::string TextoComandoPedir() const;
  std::string TextoComandoEnviar() const;
  const char* TextoTooltip();

  const std::vector<FILA_CONFIG>& Filas() const { return filas_; }
  const FILA_CONFIG* FilaSeleccionada() const;
  // The text a cell shows, empty without a value.
  std::string TextoCelda(int fila, int columna) const;
  // A click on a cell (column 2 chooses a new value).
  void OnClickCelda(int fila, int columna);
  // A click on a column header: with the special keys, every configuration
  // list switches between identities and paths.
  void OnColumnClick(int columna);
  // Runs a button's handler; false for a widget that is none of the four.
  bool OnCommand(QPushButton* boton);
  // WM_USER+140, the first display.
  void OnLeeConfiguracionEquipo();
  void OnRecolocaBotones();
  void Redibuja();
  // The title tip of a clipped cell text under a point of the viewport.
  void MuestraTituloTip(const QPoint& punto);
  CTitleTip* TituloTip() const { return titulo_tip_; }

  QPushButton* BotonValidarConfiguracion() const { return validar_cfg_; }
  QPushButton* BotonEditarConfiguracion() const { return editar_cfg_; }
  QPushButton* BotonValidarIdiomas() const { return validar_idiomas_; }
  QPushButton* BotonEditarIdiomas() const { return editar_idiomas_; }

  // The language choice over a cell: the languages {id, name}, the current
  // id; the chosen id, or -1 when the user cancelled. A popup menu unless a
  // test puts its own.
  using EligeIdioma = std::function<int(const std::vector<std::pair<int, std::string>>& idiomas, int actual,
                                        const QRect& celda)>;
  static void FijaEleccionIdioma(EligeIdioma elige);

 protected:
  void mousePressEvent(QMouseEvent* evento) override;
  void mouseDoubleClickEvent(QMouseEvent* evento) override;
  void mouseMoveEvent(QMouseEvent* evento) override;
  void resizeEvent(QResizeEvent* evento) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* evento) override;

 private:
  friend class DelegadoConfig;
  void CreaBotones();
  void OnItemCambiado(QTreeWidgetItem* actual);
  bool EnviaConfiguracion();
  void ColocaBoton(QPushButton* boton, int fila, int desde_derecha, bool visible);
  void EligeCurva();
  int FilaDeTipo(int32_t tipo) const;
  // After a send that closed the session: the left pane is shown.
  void MuestraPanelIzquierdo();

  LOGICAL_DEVICE* p_LD_;
  std::vector<FILA_CONFIG> filas_;
  QPen pluma1_;
  QPen pluma2_;
  QPushButton* validar_cfg_ = nullptr;
  QPushButton* editar_cfg_ = nullptr;
  QPushButton* validar_idiomas_ = nullptr;
  QPushButton* editar_idiomas_ = nullptr;
  int tip_fila_ = -1;
  int tip_lado_ = 2;
  std::string texto_tip_;
  CTitleTip* titulo_tip_ = nullptr;  // a child of the viewport
};
