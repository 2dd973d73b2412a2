#pragma once
// The settings whose values are not valid, listed before a send (dialog
// 389): the explanation (1168) above a list (1166) of group path, table and
// acronym, one row each, the first selected. It only informs: "Aceptar"
// closes it and the send goes on.

#include <QDialog>

#include "platform/ui_host.h"

class QPlainTextEdit;
class QTreeWidget;

class CDlgAjustesInvalidos : public QDialog {
 public:
  CDlgAjustesInvalidos(QWidget* padre, const platform::InvalidSettingsRequest& peticion);
  QTreeWidget* lista() const { return lista_; }

 private:
  QTreeWidget* lista_ = nullptr;
};
