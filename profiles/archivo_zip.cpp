#include "profiles/archivo_zip.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/replace_destination.h"
#include "profiles/fichero_compacto.h"

int ArchivoZip::LocalizaConfiguracion() {
  return unzLocateFile(zip_, kEntradaConfiguracion, 2);
}

int ArchivoZip::Extrae(const std::string& destino, uint64_t maximo) {
  unz_file_info64 info{};
  int resultado = unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (resultado != UNZ_OK) return resultado;
  if (info.uncompressed_size > maximo) return kZipDemasiado;
  resultado = unzOpenCurrentFile(zip_);
  if (resultado != UNZ_OK) return resultado;
  // Written beside the destination and renamed over it when whole: a file
  // the user chose to replace is not lost to a failed extraction.
  // A link is written through; a device or a folder of that name stays.
  // A file replaced keeps its attributes.
  platform::ReplacingWrite copia;
  int rechazo = 0;
  if (copia.Open(destino, &rechazo) < 0) {
    unzCloseCurrentFile(zip_);
    errno = rechazo;
    return UNZ_ERRNO;
  }
  uint64_t total = 0;
  char bloque[16384];
  while (resultado == UNZ_OK) {
    const int n = unzReadCurrentFile(zip_, bloque, sizeof bloque);
    if (n < 0) resultado = n;
    if (n <= 0) break;
    total += static_cast<uint64_t>(n);
    if (total > maximo) {
      resultado = kZipDemasiado;
    } else if (!copia.Write(std::string_view(bloque, static_cast<std::size_t>(n)))) {
      resultado = UNZ_ERRNO;
    }
  }
  const int cierre = unzCloseCurrentFile(zip_);  // a bad CRC among others
  if (resultado == UNZ_OK) resultado = cierre;
  if (resultado == UNZ_OK && !copia.Commit()) resultado = UNZ_ERRNO;
  return resultado;
}
