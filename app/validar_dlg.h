#pragma once
// The settings-file validation (dialog 40049, command 40048): a fileSet
// settings file checked against a device model, and optionally a
// configuration, by the batch command CHECKFILESET run on an emulated
// session of its own; the result file is shown in the text editor.

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

// Control ids of dialog 40049.
constexpr int IDC_MODELOS_VALIDAR = 1012;
constexpr int IDC_FICHERO_VALIDAR = 1028;
constexpr int IDC_EXAMINAR_FICHERO_VALIDAR = 1093;
constexpr int IDC_FILTRO_MODELOS = 1165;
constexpr int IDC_CUENTA_MODELOS = 1178;
constexpr int IDC_CONFIG_VALIDAR = 1182;
constexpr int IDC_EXAMINAR_CONFIG_VALIDAR = 1183;
constexpr int IDC_MODELO_ELEGIDO = 40050;

// The longest filter typed.
constexpr int kMaxFiltroModelos = 30;

// Whether a model name (in capitals) passes the filter pattern: an empty
// pattern and a leading part of the name pass; else, from the end back, '?'
// stands for any character and, at position 5, '3' or '4' for the '_' of
// names whose second character is I, M, R or Z; at position 0 '3' or '8'
// stand for "#B", "#D", "#I" and "#Z" names, '6' for "#M" and "#R" ones.
// A pattern longer than the name does not pass.
bool CoincideFiltro(const char* nombre, const char* patron);

// What the filter remembers from one change to the next, for the whole run.
struct ESTADO_FILTRO_MODELOS {
  std::string anterior;       // the filter text after the last change
  int largo_completado = -1;  // its length when the last change completed it
};
ESTADO_FILTRO_MODELOS& EstadoFiltroModelos();

// Appends to the text, while it is not empty, each character that every
// name holds at the text's length; true when one was appended.
bool CompletaFiltro(std::string* texto, const std::vector<std::string>& nombres);

class CDlgValidar : public QDialog {
 public:
  // The three texts are the dialog's starting ones (the main frame passes
  // empty ones) and get what the user chose.
  CDlgValidar(QWidget* padre, std::string* fichero, std::string* modelo, std::string* config);

  // The registered models that pass the filter, in capitals; false, the
  // list empty, when none does.
  bool FiltraModelos(const char* filtro);
  // The filter's text was edited: the list follows it, a text that leaves
  // it empty is taken back, and the characters all listed models share
  // are completed.
  void OnChangeFiltro();
  void OnSeleccionModelo();
  void OnExaminarFichero();
  void OnExaminarConfig();
  void OnOK();
  void reject() override;

  QLineEdit* Fichero() const { return fichero_; }
  QLineEdit* Filtro() const { return filtro_; }
  QLabel* Cuenta() const { return cuenta_; }
  QListWidget* Modelos() const { return modelos_; }
  QLineEdit* ModeloElegido() const { return modelo_; }
  QLineEdit* Config() const { return config_; }

 private:
  void PonFiltro(const std::string& texto);
  std::vector<std::string> NombresListados() const;
  // Runs the check once the options are set; the dialog closes when true.
  bool Valida(const std::string& fichero, const std::string& modelo, const std::string& config);

  std::string* salida_fichero_;
  std::string* salida_modelo_;
  std::string* salida_config_;
  QLineEdit* fichero_ = nullptr;
  QLineEdit* filtro_ = nullptr;
  QLabel* cuenta_ = nullptr;
  QListWidget* modelos_ = nullptr;
  QLineEdit* modelo_ = nullptr;
  QLineEdit* config_ = nullptr;
};

// Command 40048: the dialog with three empty texts.
void ComandoValidarAjustes(QWidget* padre);
