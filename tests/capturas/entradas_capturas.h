#pragma once
// The picture of the digital-inputs form on the GOOSE inputs of an emulated
// RQMA4000.

#include <functional>
#include <string>

class QWidget;

// The main frame with the form of "IAJSUCGOOSE", a few logical inputs
// assigned in both copies and one that differs, taken by toma (which shows
// the window and saves the picture).
bool CapturaPanelEntradas(const std::string& fichero, const std::function<bool(QWidget*, const std::string&)>& toma);
