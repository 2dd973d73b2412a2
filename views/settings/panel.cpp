/*
 * Opens a panel's window on construction and closes it on destruction; unhandled messages answer
 * 0.
 */
#include "views/settings/panel.h"

CPanel::CPanel(QWidget* vista) : vista_(vista) {
  Create();
}

CPanel::~CPanel() {
  Destroy();
}

platform::WindowHandle CPanel::VentanaVista() const {
  // The view's run-time type decides; a null view also yields kNoWindow.
  const auto* ventana = dynamic_cast<const platform::Window*>(vista_);
  return ventana != nullptr ? ventana->handle() : platform::kNoWindow;
}

platform::LResult CPanel::HandleMessage(unsigned, platform::WParam, platform::LParam) {
  return 0;
}
