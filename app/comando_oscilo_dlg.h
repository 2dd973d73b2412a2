#pragma once
// The oscillography viewer's command line (dialog 305, command 40037): the
// viewer program and its arguments, into which the viewer macros are put.

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;

// Control ids of dialog 305.
constexpr int IDC_COMANDO_VISOR = 1091;
constexpr int IDC_ARGUMENTOS_VISOR = 1092;
constexpr int IDC_EXAMINAR_VISOR = 1093;
constexpr int IDC_ANADE_MACRO = 1094;
constexpr int IDC_MACROS_VISOR = 1095;

// Edits the caller's texts, which are written back, whole, on OK only.
class CDlgComandoOscilo : public QDialog {
 public:
  CDlgComandoOscilo(QWidget* padre, std::string* comando, std::string* argumentos);

  // "<--": a blank and the macro shown go after the arguments.
  void OnAnadeMacro();
  // "...": a program to run, chosen among the files that may be run.
  void OnExaminar();
  void OnOK();

  QLineEdit* Comando() const { return comando_; }
  QLineEdit* Argumentos() const { return argumentos_; }
  QComboBox* Macros() const { return macros_; }

 private:
  std::string* salida_comando_;
  std::string* salida_argumentos_;
  QLineEdit* comando_ = nullptr;
  QLineEdit* argumentos_ = nullptr;
  QComboBox* macros_ = nullptr;
};

// Command 40037: the dialog on the configuration's viewer texts; on OK both
// are stored back, and one the configuration refuses (too long) is told.
void ComandoVisorOscilos(QWidget* padre);
