#pragma once
// The profile listings of a simulated device model, for people who write
// device documentation or configure other equipment, beside the model code's
// path: F2 in the session tree writes a comma-separated ".ids" file of the
// settings, measurements and states with their identifiers; F3 a
// tab-separated ".xls" annex of the signals, magnitudes, states, settings and
// events. Windows text: Windows-1252 with CR LF.

#include <ctime>
#include <string>

struct LOGICAL_DEVICE;

// The ".ids" path of a device: its model code read as a path, folder and
// name without extension.
std::string RutaPerfilExportado(const LOGICAL_DEVICE* p_LD, const char* extension);

// Writes the listing of a KVE (settings, measurements, states) or XUM (model,
// settings, measurements, states) device; any other kind gets an empty file.
// False, reported, when the file could not be written whole: then the old
// file is left as it was and the caller tells no success.
bool ExportaPerfilIds(LOGICAL_DEVICE* p_LD, std::string* ruta);

// Writes the annex of a HAZ or PUQ device, dated ahora (local time); any other
// kind writes nothing and gives false. False, reported, when the file could
// not be written whole (the old one left as it was).
bool ExportaPerfilXls(LOGICAL_DEVICE* p_LD, std::string* ruta, std::time_t ahora = std::time(nullptr));
