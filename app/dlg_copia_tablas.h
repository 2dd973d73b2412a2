#pragma once
// The copy-tables dialog (310) of the settings views: which settings (radio
// buttons 1078, 1032, 1058) of which source table (list 1100) are copied
// into which destination tables (list 1101). The dialog copies itself, one
// destination after another through the request, and stays open, saying
// why, while nothing was copied.

#include <QDialog>
#include <string>

#include "platform/ui_host.h"

class QListWidget;

constexpr int IDD_COPIA_TABLAS = 310;
// Controls of the dialog (the group box and the radio buttons are those of
// the table-choice dialog).
constexpr int ID_TABLAS_ORIGEN = 1100;
constexpr int ID_TABLAS_DESTINO = 1101;

// The translated "Tabla %d" of table i (0-based).
std::string TextoTabla(int tabla);
// A destination copied into: "Tabla 1 --> Tabla 3".
std::string TextoTablaCopiada(int origen, int destino);

class CDlgCopiaTablas : public QDialog {
 public:
  CDlgCopiaTablas(QWidget* padre, const platform::CopyTablesRequest& peticion);

  // OK: the chosen scope and source copied into each selected destination
  // in ascending order. Once something was copied the dialog ends with OK;
  // without a destination, or when nothing could be copied, it says so and
  // stays open.
  void OnOK();
  // The copy already done when the dialog ended with OK.
  const platform::CopyTablesAnswer& Respuesta() const { return respuesta_; }

  QListWidget* origen() const { return origen_; }
  QListWidget* destino() const { return destino_; }

  // Enter, the default button, goes through OnOK too.
  void accept() override { OnOK(); }

 private:
  platform::CopyTablesRequest peticion_;
  platform::CopyTablesAnswer respuesta_;
  QListWidget* origen_ = nullptr;
  QListWidget* destino_ = nullptr;
};
