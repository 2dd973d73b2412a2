#include "core/informe_fallo.h"

#include <minizip/zip.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/read_regular.h"
#include "platform/replace_destination.h"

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

// minizip writes the archive through a descriptor the door opened: the
// name it is given is never opened. The first failure is kept.
struct DescriptorZip {
  int fd = -1;
  int error = 0;
};

voidpf ZCALLBACK AbreDescriptor(voidpf opaco, const void*, int) {
  return opaco;
}

uLong ZCALLBACK LeeDescriptor(voidpf, voidpf flujo, void* datos, uLong n) {
  auto* d = static_cast<DescriptorZip*>(flujo);
  for (;;) {
    const ssize_t r = ::read(d->fd, datos, n);
    if (r >= 0) return static_cast<uLong>(r);
    if (errno == EINTR) continue;
    if (d->error == 0) d->error = errno;
    return 0;
  }
}

uLong ZCALLBACK EscribeDescriptor(voidpf, voidpf flujo, const void* datos, uLong n) {
  auto* d = static_cast<DescriptorZip*>(flujo);
  uLong hecho = 0;
  while (hecho < n) {
    const ssize_t w = ::write(d->fd, static_cast<const char*>(datos) + hecho, n - hecho);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (d->error == 0) d->error = w < 0 ? errno : EIO;
      break;
    }
    hecho += static_cast<uLong>(w);
  }
  return hecho;
}

ZPOS64_T ZCALLBACK PosicionDescriptor(voidpf, voidpf flujo) {
  auto* d = static_cast<DescriptorZip*>(flujo);
  const off_t p = ::lseek(d->fd, 0, SEEK_CUR);
  if (p < 0) {
    if (d->error == 0) d->error = errno;
    return static_cast<ZPOS64_T>(-1);
  }
  return static_cast<ZPOS64_T>(p);
}

long ZCALLBACK SituaDescriptor(voidpf, voidpf flujo, ZPOS64_T posicion, int origen) {
  auto* d = static_cast<DescriptorZip*>(flujo);
  const int desde = origen == ZLIB_FILEFUNC_SEEK_SET ? SEEK_SET : origen == ZLIB_FILEFUNC_SEEK_END ? SEEK_END : SEEK_CUR;
  if (::lseek(d->fd, static_cast<off_t>(posicion), desde) < 0) {
    if (d->error == 0) d->error = errno;
    return -1;
  }
  return 0;
}

// The descriptor stays with its owner, who closes it.
int ZCALLBACK CierraDescriptor(voidpf, voidpf) {
  return 0;
}

int ZCALLBACK ErrorDescriptor(voidpf, voidpf flujo) {
  return static_cast<DescriptorZip*>(flujo)->error;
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
  DescriptorZip descriptor;
  descriptor.fd = copia.Open(archivo, error);
  if (descriptor.fd < 0) return false;
  zlib_filefunc64_def funciones{};
  funciones.zopen64_file = AbreDescriptor;
  funciones.zread_file = LeeDescriptor;
  funciones.zwrite_file = EscribeDescriptor;
  funciones.ztell64_file = PosicionDescriptor;
  funciones.zseek64_file = SituaDescriptor;
  funciones.zclose_file = CierraDescriptor;
  funciones.zerror_file = ErrorDescriptor;
  funciones.opaque = &descriptor;
  zipFile zip = zipOpen2_64(archivo.c_str(), APPEND_STATUS_CREATE, nullptr, &funciones);
  if (zip == nullptr) {
    *error = descriptor.error != 0 ? descriptor.error : EIO;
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
    *error = error_lectura != 0 ? error_lectura : descriptor.error != 0 ? descriptor.error : EIO;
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

