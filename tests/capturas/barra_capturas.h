#pragma once
// Pictures of the status bar mid-transfer and of the cancel dialog.

#include <string>

bool CapturasBarraEstado(const std::string& salida, const std::string& sufijo);
