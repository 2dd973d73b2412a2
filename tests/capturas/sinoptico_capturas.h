#pragma once
// The picture of the synoptic grid of an emulated LPDF7200 above its status
// list, with a few states read.

#include <functional>
#include <string>

class QWidget;

// The file "archivo"; taken by toma (which shows it and saves the picture).
bool CapturaSinoptico(const std::string& archivo, const std::string& dir_datos,
                      const std::function<bool(QWidget*, const std::string&)>& toma);
