#pragma once
// The profile listing of a simulated device model (F2 in the session tree):
// a comma-separated ".ids" file beside the model code's path, listing the
// settings, measurements and states with their identifiers, for people who
// write device documentation or configure other equipment. Windows text:
// Windows-1252 with CR LF.

#include <string>

struct LOGICAL_DEVICE;

// The ".ids" path of a device: its model code read as a path, folder and
// name without extension.
std::string RutaPerfilExportado(const LOGICAL_DEVICE* p_LD, const char* extension);

// Writes the listing of a KVE (settings, measurements, states) or XUM (model,
// settings, measurements, states) device; any other kind gets an empty file.
// False, reported, when the file could not be opened: then nothing is
// written and the caller tells no success.
bool ExportaPerfilIds(LOGICAL_DEVICE* p_LD, std::string* ruta);
