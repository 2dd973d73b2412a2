#pragma once
// The picture of the oscillography list of an emulated LPDF7200 holding a
// record of the device, a collected one and one opened from files.

#include <functional>
#include <string>

class QWidget;

// File "<salida>/lista_oscilos_<sufijo>.png", taken by toma (which shows it
// and saves the picture).
bool CapturasListaOscilos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                          const std::function<bool(QWidget*, const std::string&)>& toma);
