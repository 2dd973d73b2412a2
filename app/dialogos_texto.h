#pragma once
// The two small dialogs that ask the user for one text: the fixed dialog of
// PideCadena, and CStringDialog, whose layout is built as a dialog template
// in memory and made into controls from it.

#include <QDialog>
#include <QIcon>
#include <QString>

#include "core/comunes_controles.h"

class QLineEdit;

// Dialog 285: a caption and one edit; OK copies at most 127 bytes of text
// (never half a character) into the caller's buffer of 128.
class CDameCadenaDlg : public QDialog {
 public:
  CDameCadenaDlg(QWidget* padre, const char* titulo, char* destino);
  void OnOK();
  void OnCancel();
  QLineEdit* Edit() const { return edit_; }

 private:
  char* destino_;
  QLineEdit* edit_ = nullptr;
};

// Asks for a text with the main window as parent; true and the text in
// destino (128 bytes) when the user confirms.
bool PideCadena(const char* titulo, char* destino);

// Standard icons a CStringDialog may show.
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;

class CStringDialog : public QDialog {
 public:
  explicit CStringDialog(QWidget* padre = nullptr);
  // Builds the template (200 x 59 dialog units: an optional icon, the
  // prompt, the edit with the value, "&OK" and "&Cancel") and the dialog's
  // controls from it.
  void ConstruyePlantilla(const char* titulo, const char* prompt, QWidget* padre, int id_icono);
  // Reads the edit into the value; closes unless a text is required and
  // the value is empty (then beeps).
  void OnOK();

  QString valor;
  bool texto_requerido = false;
  const CPlantillaDialogo& Plantilla() const { return plantilla_; }

 private:
  void IntercambiaDatos(bool guarda);

  CPlantillaDialogo plantilla_{1024};
  QIcon icono_;
};

// The controls of a template on a dialog, placed by dialog units; buttons 1
// and 2 accept and reject.
void CreaControlesDePlantilla(QDialog* dialogo, const PLANTILLA_DIALOGO& plantilla);
