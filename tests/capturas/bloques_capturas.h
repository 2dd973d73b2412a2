#pragma once
// The pictures of the logic-blocks form: an output and a LED of the emulated
// RQMA4000 and a logic input of the emulated AKVE3000, each with a device
// value and a new value that differs from it.

#include <functional>
#include <string>

class QWidget;

// abre opens an emulation of the model at address 1; toma shows the window
// and saves the picture.
bool CapturasBloques(const std::string& salida, const std::string& sufijo,
                     const std::function<bool(const char*)>& abre,
                     const std::function<bool(QWidget*, const std::string&)>& toma);
