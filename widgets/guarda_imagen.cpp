/*
 * Encodes a picture into the descriptor a ReplacingWrite opens and commits only after both the
 * encoder and the flush succeed, so a half-written picture never reaches Commit.
 */
#include "widgets/guarda_imagen.h"

#include <QFile>
#include <QImage>

#include <cerrno>

#include "platform/replace_destination.h"

bool GuardaImagen(const QImage& imagen, const std::string& fichero, const char* formato, int* error) {
  int ignorado = 0;
  if (error == nullptr) error = &ignorado;
  if (imagen.isNull()) {
    *error = EINVAL;
    return false;
  }
  platform::ReplacingWrite copia;
  const int fd = copia.Open(fichero, error);
  if (fd < 0) return false;
  QFile salida;
  // DontCloseHandle keeps the descriptor open past salida.close(), because Commit still has to
  // run.
  if (!salida.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    *error = EIO;
    return false;
  }
  const bool bien = imagen.save(&salida, formato) && salida.flush();
  salida.close();
  if (!bien) {
    *error = EIO;
    return false;
  }
  return copia.Commit(error);
}
