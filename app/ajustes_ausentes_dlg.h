#pragma once
// The list of the settings a read asked for and did not get (dialog 328):
// acronym, protocol description, table and group path, one row each; the
// first row selected. Resizable: the list (1112) and Aceptar (1) follow it.

#include "widgets/dialogo_redimensionable.h"
#include "platform/ui_host.h"

class QTreeWidget;

class CDlgAjustesAusentes : public CResizableDialog {
 public:
  CDlgAjustesAusentes(QWidget* padre, const platform::MissingSettingsRequest& peticion);
  QTreeWidget* lista() const { return lista_; }

 private:
  QTreeWidget* lista_ = nullptr;
};
