#pragma once
// The crash report dialog (dialog 102), shown by the report program after a
// crash: the user may describe what they were doing and mail the dump and the
// trace copy, packed into one ZIP, to the maker's support address.

#include <QDialog>

#include <string>

#include "core/informe_fallo.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The maker's support address, the mail's recipient.
extern const char* const kDireccionSoporte;
constexpr int kMaxDescripcionFallo = 0x20000;  // characters the user may type
constexpr int kMaxDescripcionCorreo = 65598;   // characters of it that are mailed


// The mail body: the description, the program and its version.
std::string CuerpoInformeFallo(const std::string& descripcion, const std::string& programa,
                               const std::string& version);

// Disables the program's windows while the mail program runs (installed for
// CIMapi, which shows the wait cursor itself).
void BloqueaVentanasCorreo(bool bloquea);

class CDlgInformeFallo : public QDialog {
 public:
  // base: the crash folder and the report's base name; ejecutable: the program
  // that crashed (its name and version go in the mail).
  CDlgInformeFallo(const std::string& base, const std::string& ejecutable, QWidget* padre = nullptr);

  void OnEnviar();
  void OnNoEnviar();
  void OnIcono();

  // Enter and Esc leave the dialog open: only the two buttons close it.
  void accept() override {}
  void reject() override {}

  QPlainTextEdit* Descripcion() const { return descripcion_; }
  QLabel* Titular() const { return titular_; }
  QLabel* Icono() const { return icono_; }
  QPushButton* Enviar() const { return enviar_; }
  QPushButton* NoEnviar() const { return no_enviar_; }
  const std::string& CarpetaCrash() const { return carpeta_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void LimitaDescripcion();
  std::string TextoFicheroGuardado(const std::string& separador) const;
  // The archive could not be made: which file (the archive or a report file
  // that could not be read) and why, and the files that hold the report.
  std::string TextoFicheroNoGuardado(int error, const std::string& fichero) const;

  std::string base_;
  std::string ejecutable_;
  std::string carpeta_;
  QPlainTextEdit* descripcion_ = nullptr;
  QLabel* titular_ = nullptr;
  QLabel* icono_ = nullptr;
  QPushButton* enviar_ = nullptr;
  QPushButton* no_enviar_ = nullptr;
};
