#pragma once
// The pictures of the faults list and of the fault report of an emulated
// LPDF7200 holding the faults its test relay gives.

#include <functional>
#include <string>

class QWidget;

// Files "<salida>/lista_faltas_<sufijo>.png" and "informe_falta_"; each taken
// by toma (which shows it and saves the picture).
bool CapturasFaltas(const std::string& salida, const std::string& sufijo, const std::string& dir_datos,
                    const std::function<bool(QWidget*, const std::string&)>& toma);
