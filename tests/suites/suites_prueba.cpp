// The test program the runner's own tests register through
// cmake/SetaraSuites.cmake: one suite for each way a suite can end.
#include <gtest/gtest.h>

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

TEST(Desactivada, DISABLED_Uno) {}
TEST(Desactivada, DISABLED_Dos) {}

}  // namespace
