#pragma once
// The choice of a configuration file for a simulated or emulated device:
// dialog 273, a sortable list of the registered configurations and compact
// files that suit the device, and the open-file dialog behind its "..."
// button, which shows the identification of the file under the cursor and
// refuses one that does not suit.

#include <QDialog>
#include <QFileDialog>

#include <string>
#include <vector>

#include "widgets/dialogo_redimensionable.h"
#include "sessions/eleccion_cfg.h"

class EtiquetaRuta;
class QLabel;
class QPushButton;
class QTreeWidget;

// Ids of the dialog's controls.
constexpr int IDD_ELEC_CFP_CPT = 273;
constexpr int IDC_LISTA_CFP_CPT = 1012;
constexpr int IDC_EXAMINAR_CFP_CPT = 1155;
constexpr int IDB_FLECHAS_CABECERA = 244;
// The values of the file dialog's identification pane: path, identity,
// models, format and the message.
constexpr int IDC_VALOR_PATH_CFP_CPT = 702;
constexpr int IDC_VALOR_MENSAJE_CFP_CPT = 706;

class CElecCfpCptDlg : public CResizableDialog {
 public:
  // The chosen path goes to *salida (emptied on cancel).
  CElecCfpCptDlg(QWidget* padre, const ELECCION_CONFIGURACION& eleccion, std::string* salida);

  void OnColumnClickLista(int columna);
  void OnItemChangedLista();
  void OnOK();
  void OnCancel();
  void OnExaminar();

  QTreeWidget* Lista() const { return lista_; }
  QPushButton* Aceptar() const { return aceptar_; }
  const std::vector<FILA_CFP_CPT>& Filas() const { return filas_; }

 private:
  void PonImagenesCabeceraCfpCpt();
  void LlenaListaCfpCpt();

  ELECCION_CONFIGURACION eleccion_;
  std::string* salida_;
  std::vector<FILA_CFP_CPT> filas_;
  QTreeWidget* lista_ = nullptr;
  QPushButton* aceptar_ = nullptr;
  std::vector<QIcon> flechas_;  // ascending, descending, then the same for the sort column
};

class CFileCfpCptDialog : public QFileDialog {
 public:
  // filtro as the Windows dialogs write it: "(*.cfp)|*.cfp|(*.cpt)|*.cpt||".
  CFileCfpCptDialog(QWidget* padre, const ELECCION_CONFIGURACION& eleccion, const std::string& filtro,
                    const std::string& carpeta);

  // Tests the file whose name is in the name field.
  void OnFileNameChange();
  // Accepts only while OK is enabled; otherwise beeps and stays.
  void accept() override;

  QLabel* Valor(int id) const;
  QPushButton* Aceptar() const;
  bool Aceptable() const { return aceptable_; }

 private:
  void InvalidaValida(const std::string& path);
  void LimpiaIdentificacion();
  void PonAceptable(bool aceptable);
  std::string PathEscrito() const;

  ELECCION_CONFIGURACION eleccion_;
  EtiquetaRuta* valores_[5] = {};
  bool aceptable_ = false;
};

// The list dialog, modal over the main window; true with a path on OK.
bool DialogoEleccionCfpCptQt(const ELECCION_CONFIGURACION& eleccion, std::string* path);
// Makes the choice of a configuration for simulated and emulated devices
// use the dialogs; QuitaEleccionConfiguracion goes back to no dialog.
void InstalaEleccionConfiguracion();
void QuitaEleccionConfiguracion();
