#include "core/informe_fallo.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "platform/zip_writing.h"

namespace {

namespace fs = std::filesystem;

// False when the file could not be added; *error_lectura then says why it
// could not be read, or stays 0 when the archive failed.
bool AnadeAlZip(zipFile zip, const fs::path& fichero, int* error_lectura) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> entrada(platform::OpenRegularFileForReading(fichero.string()),
                                                          std::fclose);
  if (entrada == nullptr) {
    *error_lectura = errno != 0 ? errno : EIO;
    return false;
  }
  zip_fileinfo info{};
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  const std::string nombre = fichero.filename().string();
  if (zipOpenNewFileInZip64(zip, nombre.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
    return false;
  }
  bool bien = true;
  std::vector<char> bloque(64 * 1024);
  for (std::size_t leido; bien && (leido = std::fread(bloque.data(), 1, bloque.size(), entrada.get())) > 0;) {
    if (zipWriteInFileInZip(zip, bloque.data(), static_cast<unsigned>(leido)) != ZIP_OK) bien = false;
  }
  if (std::ferror(entrada.get())) {
    *error_lectura = errno != 0 ? errno : EIO;
    bien = false;
  }
  if (zipCloseFileInZip(zip) != ZIP_OK) bien = false;
  return bien;
}

}  // namespace

bool EmpaquetaInformeFallo(const std::string& base, bool borra, int* error, std::string* fichero) {
  int ignorado = 0;
  if (error == nullptr) error = &ignorado;
  std::string nombre_ignorado;
  if (fichero == nullptr) fichero = &nombre_ignorado;
  const std::string archivo = base + ".ZIP";
  *fichero = archivo;
  // Written beside the archive's name and put in its place when whole: a
  // device, a FIFO or a folder of that name, or a link another user planted,
  // is refused with its reason and left as it was.
  platform::ReplacingWrite copia;
  const int fd = copia.Open(archivo, error);
  if (fd < 0) return false;
  // minizip writes the archive through the descriptor the door opened: the
  // name it is given is never opened.
  platform::ZipWriteTarget descriptor = platform::ZipWriteTarget::OnDescriptor(fd);
  zipFile zip = descriptor.Create(archivo.c_str());
  if (zip == nullptr) {
    *error = descriptor.error() != 0 ? descriptor.error() : EIO;
    return false;
  }
  std::vector<fs::path> empaquetados;
  bool bien = true;
  int error_lectura = 0;
  for (const char* tipo : {"DMP", "TXT"}) {
    fs::path informe = base + "." + tipo;
    std::error_code error;
    if (!fs::exists(informe, error)) continue;  // a missing file is skipped
    if (!AnadeAlZip(zip, informe, &error_lectura)) {
      if (error_lectura != 0) *fichero = informe.string();
      bien = false;
      break;
    }
    empaquetados.push_back(informe);
  }
  if (zipClose(zip, nullptr) != ZIP_OK) bien = false;
  // A half-written archive is no report: it never takes the name, and the
  // files stay where they were.
  if (!bien) {
    *error = error_lectura != 0 ? error_lectura : descriptor.error() != 0 ? descriptor.error() : EIO;
    return false;
  }
  if (!copia.Commit(error)) return false;
  if (borra) {
    for (const fs::path& f : empaquetados) {
      std::error_code error;
      fs::remove(f, error);
    }
  }
  return true;
}

