#pragma once
// The installation dialogs: the chooser of ".sbs" files, a file-open dialog
// with a preview and a "Comunicar" button, and the editor (dialog 108); and
// the main window's installations command that runs them in turn.

#include <QDialog>
#include <QFileDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comms/dialogos_sbs.h"
#include "comms/tapi_funs.h"
#include "core/recientes.h"

class QComboBox;
class EtiquetaRuta;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

constexpr int IDD_EDIT_SBS = 108;
constexpr int IDC_TEXTO_SBS = 1017;
constexpr int IDC_PATH_SBS = 1019;
constexpr int IDC_PROTOCOLO_SBS = 1061;
constexpr int IDC_TIPO_SBS = 1062;
constexpr int IDC_PUERTO_SBS = 1063;
constexpr int IDC_DEFECTO_SBS = 1065;
constexpr int IDC_BITS_DATOS_SBS = 1066;
constexpr int IDC_BITS_STOP_SBS = 1067;
constexpr int IDC_PARIDAD_SBS = 1068;
constexpr int IDC_LINEA_SBS = 1069;
constexpr int IDC_VELOCIDAD_SBS = 1070;
constexpr int IDC_IP_SBS = 1072;
constexpr int IDC_RED_SBS = 1098;
constexpr int IDC_T_PRIMER_CARACTER_SBS = 1023;
constexpr int IDC_T_MENSAJE_SBS = 1024;
constexpr int IDC_T_ENTRE_REINTENTOS_SBS = 1025;
constexpr int IDC_N_REINTENTOS_SBS = 1026;
constexpr int IDC_TELEFONO_SBS = 1022;
constexpr int IDC_PUERTO_TCP_SBS = 1097;
constexpr int IDC_T_MENSAJE_RED_SBS = 1027;
constexpr int IDC_T_NEGOCIACION_SBS = 1184;
// A LAN-TLS line's side file "<installation>.tls".
constexpr int IDC_TLS_CA_SBS = 1185;
constexpr int IDC_TLS_HUELLA_SBS = 1186;
constexpr int IDC_TLS_CERTIFICADO_SBS = 1187;
constexpr int IDC_TLS_CLAVE_SBS = 1188;

constexpr int IDC_COMUNICAR_SBS = 700;
constexpr int IDC_VISTA_PREVIA_SBS = 701;
constexpr int IDC_VALOR_PATH_SBS = 702;

constexpr int IDS_NO_EXISTE_SUBESTACION = 438;  // "La subestación elegida no existe"

// The chooser's results.
constexpr int ELEC_SBS_EDITAR = 1;
constexpr int ELEC_SBS_CANCELAR = 2;
constexpr int ELEC_SBS_COMUNICAR = 700;

class CEdit_SbsDlg : public QDialog {
 public:
  // The record is normalised at once; on OK it holds the edited values and
  // has been written to path, and a LAN-TLS line's checks of its server and
  // client certificate to the side file "<name>.tls". The modem lines and
  // port names are those the computer offers.
  CEdit_SbsDlg(QWidget* padre, INSTALACION_SBS* sbs, const std::string& path, bool nueva,
               std::vector<LineaModem> lineas = LineasModem(), std::vector<std::string> puertos = PuertosEditorSbs());

  void OnSelchangeProtocolo();
  void OnSelchangeTipo();
  void OnSelchangeDefecto();
  void OnSelchangeVelocidad();
  void OnOK();

  QComboBox* Combo(int id) const;
  QLineEdit* Edit(int id) const;
  // The padlock drawn beside the kind: 0 none, 1 red, 2 green.
  int Candado() const;

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  void AplicaTipo();
  CAMPOS_EDIT_SBS LeeCampos() const;

  INSTALACION_SBS* sbs_;
  std::string path_;
};

class CElec_SbsDlg : public QFileDialog {
 public:
  // *resultado gets ELEC_SBS_EDITAR, ELEC_SBS_CANCELAR or ELEC_SBS_COMUNICAR.
  CElec_SbsDlg(int* resultado, const std::string& carpeta, QWidget* padre);

  // Shows the path and the preview of the file now selected.
  void OnCambioSeleccion(const QString& path);
  void OnComunicar();
  void accept() override;
  void reject() override;

  QPushButton* Comunicar() const { return comunicar_; }
  QLabel* ValorPath() const;
  QPlainTextEdit* VistaPrevia() const { return vista_previa_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* lista_nombres_ = nullptr;  // the typed name's completion list
  int* resultado_;
  QPushButton* comunicar_ = nullptr;
  EtiquetaRuta* valor_path_ = nullptr;
  QPlainTextEdit* vista_previa_ = nullptr;
};

// The chosen file as an installation path: its extension made "sbs".
std::string ObtenPathSbsDeDialogo(const QFileDialog& dialogo);

// The current time in seconds, for the recent list.
using RelojUltimos = std::function<int64_t()>;

// A session on the installation through the session-open dialog; once open,
// the installation becomes the newest of the recent list (when given).
bool AbreInstalacion(QWidget* padre, const std::string& path, LISTA_RECIENTES* ultimos, const RelojUltimos& reloj);

// The installations command: the chooser again and again; "Editar" edits the
// chosen file (a new installation when it cannot be read, which leaves the
// recent list), "Comunicar" opens a session on it; cancel ends. A saved edit
// renames the file's recent entry; a file that does not read leaves the list.
void ComandoInstalaciones(QWidget* padre, LISTA_RECIENTES* ultimos = nullptr, const RelojUltimos& reloj = {});
