#pragma once
// The files of a crash report: the dump and the trace copy the crashing
// program left under one base name, packed into one ZIP archive to be mailed
// or kept.

#include <string>

// Packs base + ".DMP" and base + ".TXT" (those that exist) into base + ".ZIP"
// under their names without folder. With borra, the packed files are removed,
// but only once the archive is complete. The archive is written beside its
// name and takes its place when whole; what is at that name and is not a
// regular file, or a link another user planted, is refused and left as it
// was. False, with the reason in *error, when the archive could not be
// written; then no file was removed. *fichero names the file the reason is
// about: the archive, or a report file that could not be read (a FIFO
// there, say).
bool EmpaquetaInformeFallo(const std::string& base, bool borra, int* error = nullptr,
                           std::string* fichero = nullptr);
