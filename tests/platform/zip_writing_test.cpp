// An archive made into memory or through a descriptor, read back as the
// program reads archives; a bound or a descriptor that takes no byte fails
// the archive with its reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "platform/zip_reading.h"
#include "platform/zip_writing.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// One entry written to the archive; false at the first failure.
bool Escribe(zipFile z, const std::string& nombre, const std::string& texto) {
  zip_fileinfo info{};
  if (zipOpenNewFileInZip64(z, nombre.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK) {
    return false;
  }
  const bool bien = zipWriteInFileInZip(z, texto.data(), static_cast<unsigned>(texto.size())) == ZIP_OK;
  return zipCloseFileInZip(z) == ZIP_OK && bien;
}

// The entry of the archive at the path, read back through the read door.
std::string Lee(const fs::path& archivo, const std::string& nombre) {
  unzFile z = platform::OpenZipForReading(archivo.string());
  if (z == nullptr) return "<no archive>";
  std::string texto;
  if (unzLocateFile(z, nombre.c_str(), 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char bloque[4096];
    for (int n; (n = unzReadCurrentFile(z, bloque, sizeof bloque)) > 0;) texto.append(bloque, static_cast<std::size_t>(n));
    unzCloseCurrentFile(z);
  } else {
    texto = "<no entry>";
  }
  unzClose(z);
  return texto;
}

// Bytes that do not compress.
std::string Azar(std::size_t n) {
  std::mt19937 g(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

class ZipWriting : public prueba::PruebaConEntorno {};

TEST_F(ZipWriting, AnArchiveInMemoryOrThroughADescriptorReadsBack) {
  const std::string texto = "temp_1.dat de prueba\r\n" + Azar(3000);
  {
    platform::ZipWriteTarget memoria(1 << 20);
    zipFile z = memoria.Create("memoria");
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(Escribe(z, "temp_1.dat", texto));
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
    EXPECT_EQ(memoria.error(), 0);
    EXPECT_FALSE(memoria.full());
    prueba::EscribeFichero(dir() / "memoria.zip", memoria.bytes());
    EXPECT_EQ(Lee(dir() / "memoria.zip", "temp_1.dat"), texto);
  }
  {
    // Written where the descriptor stands; the name given is never opened,
    // and the descriptor stays open for its owner.
    const fs::path archivo = dir() / "descriptor.zip";
    const int fd = ::open(archivo.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    platform::ZipWriteTarget descriptor = platform::ZipWriteTarget::OnDescriptor(fd);
    zipFile z = descriptor.Create((dir() / "nunca.zip").c_str());
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(Escribe(z, "informe.txt", texto));
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
    EXPECT_EQ(descriptor.error(), 0);
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
    ::close(fd);
    EXPECT_FALSE(fs::exists(dir() / "nunca.zip"));
    EXPECT_EQ(Lee(archivo, "informe.txt"), texto);
  }
}

TEST_F(ZipWriting, ABoundOrADescriptorThatTakesNothingFailsTheArchiveWithItsReason) {
  const std::string texto = Azar(8000);
  {
    platform::ZipWriteTarget memoria(4096);
    zipFile z = memoria.Create("memoria");
    ASSERT_NE(z, nullptr);
    const bool escrito = Escribe(z, "temp_1.dat", texto);
    const bool cerrado = zipClose(z, nullptr) == ZIP_OK;
    EXPECT_FALSE(escrito && cerrado);
    EXPECT_TRUE(memoria.full());
    EXPECT_EQ(memoria.error(), EFBIG);
    EXPECT_LE(memoria.bytes().size(), 4096u);
  }
  {
    prueba::EscribeFichero(dir() / "solo_lectura.zip", "");
    const int fd = ::open((dir() / "solo_lectura.zip").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    platform::ZipWriteTarget descriptor = platform::ZipWriteTarget::OnDescriptor(fd);
    zipFile z = descriptor.Create("solo_lectura.zip");
    // The archive's end is its first write (an entry that fails to start
    // would leave minizip's header of it unfreed).
    const bool bien = z != nullptr && zipClose(z, nullptr) == ZIP_OK;
    ::close(fd);
    EXPECT_FALSE(bien);
    EXPECT_EQ(descriptor.error(), EBADF);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
