#pragma once
// The session-open dialogs: "Emular" (dialog 265), a device model for each
// address from the profile catalogue, and "Comunicar" (dialog 128), the
// addresses to talk to on an installation. What they decide lives in
// sessions/abre_sesion.h, where the batch commands take it without a window.

#include <QDialog>

#include <string>
#include <vector>

#include "sessions/abre_sesion.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

constexpr int IDD_CFG_EMU = 265;
constexpr int IDC_FILTRO_EMU = 1165;
constexpr int IDC_MODELOS_EMU = 1012;
constexpr int IDC_DIRECCIONES_EMU = 1025;
constexpr int IDC_ASIGNA_EMU = 1080;
constexpr int IDC_QUITA_EMU = 1081;
constexpr int IDC_NUM_MODELOS_EMU = 1178;
constexpr int IDC_IDENT_EMU = 1020;
constexpr int IDC_VER_EMU = 1111;
constexpr int IDC_VERSION_MINIMA_EMU = 1021;
constexpr int IDC_PATH_EMU = 1019;
constexpr int IDC_VERSION_PROGRAMA_EMU = 1112;

constexpr int IDD_CFG_SES = 128;
constexpr int IDC_TEXTO_CFG_SES = 1017;
constexpr int IDC_VISTA_PREVIA_CFG_SES = 1028;
constexpr int IDC_DIRECCIONES_CFG_SES = 1025;
constexpr int IDC_HILOS_CFG_SES = 1090;

class CDlgCfgEmu : public QDialog {
 public:
  // On "Aceptar" indices gets the catalogue index of each address's model,
  // SIN_MODELO for none. The models are the catalogue's (ModelosEmulacion).
  CDlgCfgEmu(QWidget* padre, int32_t indices[kNumDireccionesSimuladas], bool* listo,
             std::vector<MODELO_EMULACION> modelos, int32_t version_programa);

  void OnChangeFiltro(const QString& texto);
  void OnSelchangeModelo();
  void OnAsigna();
  void OnQuita();
  void OnDblclkModelo();
  void OnOK();
  // The hidden details, shown by a double click with Ctrl, Shift and Alt.
  void MuestraDetalles();

  QLineEdit* Filtro() const { return filtro_; }
  QListWidget* Modelos() const { return modelos_lista_; }
  QListWidget* Direcciones() const { return direcciones_; }
  QPushButton* Asigna() const { return asigna_; }
  QLabel* Valor(int id) const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* evento) override;

 private:
  void LlenaModelos(const std::vector<int>& posiciones);
  void PonTextoDireccion(int direccion);
  const MODELO_EMULACION* ModeloSeleccionado() const;

  int32_t* indices_;
  std::vector<MODELO_EMULACION> modelos_;
  int32_t version_programa_;
  FILTRO_MODELOS estado_filtro_;
  bool cambiando_filtro_ = false;
  QLineEdit* filtro_ = nullptr;
  QListWidget* modelos_lista_ = nullptr;
  QListWidget* direcciones_ = nullptr;
  QPushButton* asigna_ = nullptr;
};

class CDlgCfgSes : public QDialog {
 public:
  // listo is true when the installation file could be read. On "Aceptar"
  // the chosen addresses are the bits of mascara (256 bits) and the first
  // one is *direccion; "Cancelar" ends with -1.
  CDlgCfgSes(QWidget* padre, const std::string& path, uint8_t mascara[32], int* direccion, bool* hilos, bool* listo);

  void OnOK();
  const CFG_SESION& Cfg() const { return cfg_; }
  QListWidget* Direcciones() const { return direcciones_; }
  QCheckBox* Hilos() const { return hilos_check_; }
  QPlainTextEdit* VistaPrevia() const { return vista_previa_; }

 private:
  CFG_SESION cfg_;
  uint8_t* mascara_;
  int* direccion_;
  bool* hilos_;
  QListWidget* direcciones_ = nullptr;
  QCheckBox* hilos_check_ = nullptr;
  QPlainTextEdit* vista_previa_ = nullptr;
};

// "Comunicar" on an installation: its dialog, then the session on the
// chosen addresses; false when nothing opened.
bool DialogoComunicar(QWidget* padre, const std::string& path);
// "Emular": its dialog over the catalogue, then the session of the
// assignment (a simulation with Ctrl, Shift and Alt held).
bool DialogoEmular(QWidget* padre);
