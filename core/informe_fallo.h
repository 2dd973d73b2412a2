#pragma once
// The files of a crash report: the dump and the trace copy the crashing
// program left under one base name, packed into one ZIP archive to be mailed
// or kept.

#include <string>

// Packs base + ".DMP" and base + ".TXT" (those that exist) into base + ".ZIP"
// under their names without folder. With borra, the packed files are removed,
// but only once the archive is complete. False when the archive could not be
// written.
bool EmpaquetaInformeFallo(const std::string& base, bool borra);
