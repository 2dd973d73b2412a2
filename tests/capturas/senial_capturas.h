#pragma once
// The picture of the signal choice of a setting of the emulated WUD21000.

#include <functional>
#include <string>

class QWidget;

// The dialog on the first of the device's run of signal settings, taken by
// toma (which shows it and saves the picture).
bool CapturaDialogoSenial(const std::string& fichero, const std::string& dir_datos,
                          const std::function<bool(QWidget*, const std::string&)>& toma);
