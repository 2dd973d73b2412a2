// The test program the runner's own tests register through
// cmake/SetaraSuites.cmake: one suite for each way a suite can end.
#include <gtest/gtest.h>

namespace {

TEST(Alpha, Pasa) {}

TEST(Beta, Falla) { FAIL() << "Beta falla siempre"; }

TEST(Saltada, Pasa) {}
TEST(Saltada, Salta) { GTEST_SKIP() << "falta una propiedad de la maquina"; }

// A failure beside a skip: the suite fails.
TEST(SaltadaYFallida, Salta) { GTEST_SKIP() << "saltado"; }
TEST(SaltadaYFallida, Falla) { FAIL() << "falla junto a un salto"; }

TEST(Desactivada, DISABLED_Uno) {}
TEST(Desactivada, DISABLED_Dos) {}

}  // namespace
