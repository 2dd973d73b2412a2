/*
 * Gives the tests typed function pointers into the shared library, plus helpers for the texts it
 * returns and for large input files. Constructing a LibFichero opens the library and then looks up
 * its exports, so a test calls them like ordinary members. A failed load or lookup is recorded as
 * a test failure and leaves a null pointer, which must not be called.
 */
#pragma once
// libFICHERO.so loaded by path and its exports found by name, as an outside
// program reaches them; the texts it answers, released with free().

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/test_support.h"

namespace prueba {

// Only for texts the caller owns: the library's constant answers, the empty text and "Error.ttp",
// must stay out of a Texto or be released before it ends.
struct Libera {
  void operator()(char* p) const { std::free(p); }
};
using Texto = std::unique_ptr<char, Libera>;
inline std::string Cadena(const Texto& t) { return t ? std::string(t.get()) : std::string("<nulo>"); }

// A file of `tamano` bytes that begins with `inicio` and holds zeros after
// it, made sparse: cheap on disk whatever its size. False when it could not
// be made.
inline bool FicheroDisperso(const std::filesystem::path& path, const std::string& inicio, off_t tamano) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool bien = ::write(fd, inicio.data(), inicio.size()) == static_cast<ssize_t>(inicio.size());
  // Extends the file without writing the gap: 5 bytes of text and a size of 1 GiB leave
  // 1,073,741,819 bytes that read as zeros. A size below the text's length would cut it.
  bien = ::ftruncate(fd, tamano) == 0 && bien;
  // Closing comes first in the test so that the descriptor is released even after an earlier
  // failure.
  return ::close(fd) == 0 && bien;
}

class LibFichero {
  void* h_;  // first: the exports below are found through it

 public:
  LibFichero() : h_(dlopen(FICHERO_SO, RTLD_NOW | RTLD_LOCAL)) {
    if (h_ == nullptr) ADD_FAILURE() << dlerror();
  }
  ~LibFichero() {
    if (h_ != nullptr) dlclose(h_);
  }
  // A copy would close the same handle a second time.
  LibFichero(const LibFichero&) = delete;
  LibFichero& operator=(const LibFichero&) = delete;

  // F is not checked against the export, so each signature below must be kept in step with the
  // library by hand.
  template <typename F>
  F* Funcion(const char* nombre) const {
    // With glibc a null handle means RTLD_DEFAULT, which would search the whole program instead of
    // failing.
    void* p = h_ != nullptr ? dlsym(h_, nombre) : nullptr;
    if (p == nullptr) ADD_FAILURE() << "sin export " << nombre;
    return reinterpret_cast<F*>(p);
  }

  using LeerSeccionF = char*(const char*, const char*, const char*, int);
  using EliminarCharF = char*(const char*, const char*, const char*);
  using PasarFicheroAHexadecimalF = char*(const char*, const char*);
  using LeerSecBrimwellF = int(const char*);
  using BitIntTestF = int(int, int);
  using BitIntF = int(int, int, int);
  using DecHexF = char*(int);
  using CalculaCRCFicheroF = int(const char*);
  using BMP_MonocromoF = int(const char*, int*, int*);
  using PasarBmpALstF = int(const char*, unsigned short, int, int, int*, int*, int*, int*, int);
  using GenerarFicheroCompactoF = int(const char*, const char*, const char*, const char*, const char*);
  using ExtraerCFPdeZIPF = int(const char*, const char*);
  using PasarBuffHexABinF = int(const char*, char*, int);

  LeerSeccionF* LeerSeccion = Funcion<LeerSeccionF>("LeerSeccion");
  EliminarCharF* EliminarChar = Funcion<EliminarCharF>("EliminarChar");
  // Success answers the second argument itself, so the result is compared by address and never
  // freed.
  PasarFicheroAHexadecimalF* PasarFicheroAHexadecimal =
      Funcion<PasarFicheroAHexadecimalF>("PasarFicheroAHexadecimal");
  LeerSecBrimwellF* LeerSecBrimwell = Funcion<LeerSecBrimwellF>("LeerSecBrimwell");
  BitIntTestF* BitIntTest = Funcion<BitIntTestF>("BitIntTest");
  // Bit numbers wrap at 32: 35 sets bit 3, giving 8 from 0.
  BitIntF* BitInt = Funcion<BitIntF>("BitInt");
  DecHexF* DecC8Hex = Funcion<DecHexF>("DecC8Hex");
  DecHexF* DecC4Hex = Funcion<DecHexF>("DecC4Hex");
  CalculaCRCFicheroF* CalculaCRCFichero = Funcion<CalculaCRCFicheroF>("CalculaCRCFichero");
  BMP_MonocromoF* BMP_Monocromo = Funcion<BMP_MonocromoF>("BMP_Monocromo");
  PasarBmpALstF* PasarBmpALst = Funcion<PasarBmpALstF>("PasarBmpALst");
  GenerarFicheroCompactoF* GenerarFicheroCompacto = Funcion<GenerarFicheroCompactoF>("GenerarFicheroCompacto");
  ExtraerCFPdeZIPF* ExtraerCFPdeZIP = Funcion<ExtraerCFPdeZIPF>("ExtraerCFPdeZIP");
  PasarBuffHexABinF* PasarBuffHexABin = Funcion<PasarBuffHexABinF>("PasarBuffHexABin");
};

}  // namespace prueba
