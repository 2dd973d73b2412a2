// The test program the runner's own tests register through
// cmake/SetaraSuites.cmake: one suite for each way a suite can end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(Alpha, Pasa) {}

TEST(Beta, Falla) { FAIL() << "Beta falla siempre"; }

TEST(Saltada, Pasa) {}
TEST(Saltada, Salta) { GTEST_SKIP() << "falta una propiedad de la maquina"; }

// A failure beside a skip: the suite fails.
TEST(SaltadaYFallida, Salta) { GTEST_SKIP() << "saltado"; }
TEST(SaltadaYFallida, Falla) { FAIL() << "falla junto a un salto"; }

// A skip, then an exit with another code than the run's (a handler at
// exit): the suite fails, though its output reads as a clean skip.
TEST(SaltadaSalidaTres, Salta) {
  std::atexit([] { std::_Exit(3); });
  GTEST_SKIP() << "saltado, y sale con 3";
}

// A case that ends the program with 0 before the next case of its suite
// runs: the suite fails, though the program's code reads as a pass.
TEST(CortadaConCero, Sale) { std::exit(0); }
TEST(CortadaConCero, Falla) { FAIL() << "nunca corre"; }

// A skip, then a case that ends the program with the skip's code before a
// failing case runs: the suite fails, not skipped.
TEST(CortadaConSalto, Salta) { GTEST_SKIP() << "saltado"; }
TEST(CortadaConSalto, Sale) { std::exit(77); }
TEST(CortadaConSalto, Falla) { FAIL() << "nunca corre"; }

// A failure, then an end with 0 that runs no handler at exit.
TEST(CortadaTrasFallo, Sale) {
  ADD_FAILURE() << "falla y sale";
  std::fflush(nullptr);
  ::_exit(0);
}

// A failure, then a handler at exit that ends the whole run with 0: gtest
// has run every case and its report counts the failure.
TEST(FallaYSaleConCero, Falla) {
  std::atexit([] { ::_exit(0); });
  ADD_FAILURE() << "falla y el programa sale con 0";
}

TEST(Desactivada, DISABLED_Uno) {}
TEST(Desactivada, DISABLED_Dos) {}

}  // namespace
