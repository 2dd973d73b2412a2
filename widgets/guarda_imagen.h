#pragma once
// A picture saved as a file through the destination rule of platform/: Qt's
// image writer is handed a descriptor, never the name.

#include <string>

class QImage;

// Writes the picture in `formato` beside the file and puts it in the file's
// place when whole (through a link, the file it names); a device, a FIFO, a
// folder or a link another user planted at the name is refused and left as
// it was. False, with the reason in *error, when nothing was saved.
bool GuardaImagen(const QImage& imagen, const std::string& fichero, const char* formato = "PNG",
                  int* error = nullptr);
