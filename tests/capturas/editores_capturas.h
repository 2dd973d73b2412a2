#pragma once
// Pictures of the settings list's in-place editors, each over its cell of a
// sample device's list (one editing two settings at once, with its mark),
// and of the copy-tables dialog after a copy.

#include <functional>
#include <string>

class QWidget;

// The editors of numbers, times, choices, addresses and texts, taken once
// under salida (editor_*.png); dir_datos holds the sample profiles.
bool CapturasEditores(const std::string& salida, const std::string& dir_datos);
// The copy-tables dialog after table 1 was copied into tables 3 and 4
// (table 2 took nothing), taken by toma.
bool CapturaCopiaTablas(const std::string& fichero, const std::function<bool(QWidget*, const std::string&)>& toma);
