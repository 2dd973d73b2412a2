#pragma once
// Large inputs for the libraries' tests: files cheap on disk whatever their
// size, and calls run in a child that may take little memory, so that a
// call that would read a large file whole fails there instead of taking
// seconds and gigabytes.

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

// Runs the call in a child process that may map at most `margen` bytes more
// than it already has: a call that would take a large file into memory
// whole runs out of memory there, and its answer is not the one expected,
// instead of taking seconds and gigabytes. Its answer as EnHijoConLimite
// gives it.
inline std::optional<int> EnHijoConPocaMemoria(const std::function<int()>& llamada,
                                               std::size_t margen = std::size_t{256} << 20,
                                               std::string* errores = nullptr) {
  return EnHijoConLimite(
      [&] {
        // The data the process maps now (the sanitizers' reservations too).
        unsigned long long kb = 0;
        std::ifstream estado("/proc/self/status");
        for (std::string linea; std::getline(estado, linea);) {
          if (linea.rfind("VmData:", 0) == 0) kb = std::strtoull(linea.c_str() + 7, nullptr, 10);
        }
        rlimit limite{};
        if (kb == 0 || ::getrlimit(RLIMIT_DATA, &limite) != 0) return 125;
        limite.rlim_cur = static_cast<rlim_t>(kb * 1024 + margen);
        if (limite.rlim_max != RLIM_INFINITY && limite.rlim_cur > limite.rlim_max) limite.rlim_cur = limite.rlim_max;
        if (::setrlimit(RLIMIT_DATA, &limite) != 0) return 125;
        return llamada();
      },
      std::chrono::seconds(120), errores);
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
