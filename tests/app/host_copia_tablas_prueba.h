#pragma once
// A UI host for tests that shows the copy-tables dialog without a modal
// loop: the user's actions run on the open dialog, which is then cancelled
// unless they ended it; every other request is the recording host's.

#include <functional>

#include "app/dlg_copia_tablas.h"
#include "platform/ui_host.h"

namespace prueba {

class HostCopiaTablas : public platform::RecordingUiHost {
 public:
  int AskCopyTables(const platform::CopyTablesRequest& request, platform::CopyTablesAnswer* answer) override {
    ++abiertos;
    CDlgCopiaTablas dlg(nullptr, request);
    dlg.open();
    if (usuario) usuario(dlg);
    if (dlg.isVisible()) dlg.reject();
    if (dlg.result() != QDialog::Accepted || answer == nullptr) return IDCANCEL;
    *answer = dlg.Respuesta();
    return IDOK;
  }

  std::function<void(CDlgCopiaTablas&)> usuario;
  int abiertos = 0;
};

}  // namespace prueba
