#pragma once
// Large inputs for the libraries' tests: files cheap on disk whatever their
// size, and the bytes a call read (with prueba::EnHijoConPocaMemoria, a call
// that would read a large file whole fails instead of taking seconds and
// gigabytes).

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace prueba {

// A file of `tamano` bytes that begins with `inicio`, ends with `final` and
// holds zeros between them, made sparse: cheap on disk whatever its size.
// False when it could not be made.
inline bool FicheroDisperso(const std::filesystem::path& path, const std::string& inicio, off_t tamano,
                            const std::string& final = "") {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool bien = ::write(fd, inicio.data(), inicio.size()) == static_cast<ssize_t>(inicio.size());
  bien = ::ftruncate(fd, tamano) == 0 && bien;
  if (!final.empty()) {
    const off_t donde = tamano - static_cast<off_t>(final.size());
    bien = ::pwrite(fd, final.data(), final.size(), donde) == static_cast<ssize_t>(final.size()) && bien;
  }
  return ::close(fd) == 0 && bien;
}

// The bytes this process has read so far through read() and its kin, or
// none where the system does not count them: a call that refuses a file
// unread adds almost nothing.
inline std::optional<unsigned long long> BytesLeidos() {
  std::ifstream io("/proc/self/io");
  for (std::string linea; std::getline(io, linea);) {
    if (linea.rfind("rchar:", 0) == 0) return std::strtoull(linea.c_str() + 6, nullptr, 10);
  }
  return std::nullopt;
}

}  // namespace prueba
