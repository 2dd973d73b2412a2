#pragma once
// The relay search (dialog 384): the serial ports of the computer (1012,
// every one selected), START (1161) to scan the selected ones for a device
// at link address 0, and the combinations that answered (1013). While the
// scan runs the button reads STOP and EXIT is disabled; STOP, Esc or
// closing the window end the scan, its port closed first. The port list
// grows in height only, the result list takes the rest of the dialog, the
// progress line its width, and the buttons keep to its bottom-right corner.

#include <QDialog>

#include "widgets/dialogo_redimensionable.h"
#include "comms/puertos_com.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
struct CombinacionBusqueda;

class CDlgSearchRele : public CResizableDialog {
 public:
  CDlgSearchRele(const MAPA_PUERTOS& puertos, QWidget* padre = nullptr);

  // Refills the port list, every row selected; with no port only a beep.
  void OnSelPuertos();
  // Starts the scan, or asks a running one to stop.
  void OnStartStop();
  bool Buscando() const { return buscando_; }

  // The combinations of the next scans (tests try fewer than all).
  void FijaCombinaciones(const std::vector<CombinacionBusqueda>* combinaciones) { combinaciones_ = combinaciones; }

  QListWidget* puertos() const { return lista_puertos_; }
  QListWidget* conexiones() const { return lista_conexiones_; }
  QLabel* progreso() const { return progreso_; }
  QPushButton* boton_inicio() const { return boton_inicio_; }
  QPushButton* boton_salir() const { return boton_salir_; }
  QPushButton* boton_puertos() const { return boton_puertos_; }
  QProgressBar* animacion() const { return animacion_; }
  QLineEdit* num_puertos() const { return num_puertos_; }

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  MAPA_PUERTOS copia_puertos_;
  const std::vector<CombinacionBusqueda>* combinaciones_ = nullptr;
  QListWidget* lista_puertos_ = nullptr;
  QListWidget* lista_conexiones_ = nullptr;
  QLineEdit* num_puertos_ = nullptr;
  QLabel* progreso_ = nullptr;
  QProgressBar* animacion_ = nullptr;
  QPushButton* boton_puertos_ = nullptr;
  QPushButton* boton_inicio_ = nullptr;
  QPushButton* boton_salir_ = nullptr;
  bool buscando_ = false;
  bool parar_ = false;
  bool cerrar_ = false;
};
