#pragma once
// The question before an operation that would lose records not yet saved
// (dialog 299): captioned with the session's name, a tree (1085) of each
// device with its unsaved events, historical records and faults, and the
// operation's question (1088). "Aceptar" goes on, "Cancelar" keeps them.

#include <QDialog>

#include "platform/ui_host.h"

class QTreeWidget;

class CRegsSinSalvarDialog : public QDialog {
 public:
  CRegsSinSalvarDialog(QWidget* padre, const platform::UnsavedRecordsRequest& peticion);
  QTreeWidget* arbol() const { return arbol_; }

 private:
  QTreeWidget* arbol_ = nullptr;
};
