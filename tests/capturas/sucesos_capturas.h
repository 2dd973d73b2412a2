#pragma once
// The pictures of the record lists' request and scope dialogs and of the
// events list of an emulated LPDF7200 holding a few events.

#include <functional>
#include <string>

class QWidget;

// Files "<salida>/pedir_registros_<sufijo>.png", "seleccion_registros_",
// "lista_sucesos_"; each taken by toma (which shows it and saves the picture).
bool CapturasSucesos(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                     const std::function<bool(QWidget*, const std::string&)>& toma);
