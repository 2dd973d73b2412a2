// The test program the runner's own tests register through
// cmake/SetaraSuites.cmake: one suite for each way a suite can end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

// A failure, then a handler at exit that ends the whole run with the code
// of a skip: the suite fails, not skipped.
TEST(FallaYSaleConSalto, Falla) {
  std::atexit([] { ::_exit(77); });
  ADD_FAILURE() << "falla y el programa sale con el codigo de un salto";
}

// A failure in the suite's TearDownTestSuite, then an end with 0: gtest's
// report leaves it out; only its output tells.
class BajaFallida : public testing::Test {
 protected:
  static void TearDownTestSuite() { ADD_FAILURE() << "falla al cerrar la suite"; }
};
TEST_F(BajaFallida, Pasa) { std::atexit([] { ::_exit(0); }); }

// A failure in an environment's TearDown once this suite ran, then an end
// with 0: the report's count of failed cases leaves it out.
bool entorno_falla = false;
class EntornoQueFalla : public testing::Environment {
 public:
  void TearDown() override {
    if (entorno_falla) ADD_FAILURE() << "falla al cerrar el entorno";
  }
};
const testing::Environment* const entorno = testing::AddGlobalTestEnvironment(new EntornoQueFalla);
TEST(EntornoFallido, Pasa) {
  entorno_falla = true;
  std::atexit([] { ::_exit(0); });
}

// A run that passes and whose report is cut short, as a full disk leaves
// it: gtest does not check its write. The report names the case, and
// cannot tell what followed it.
TEST(InformeCortado, Pasa) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limite{2000, 2000};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
  RecordProperty("relleno", std::string(4000, 'x'));
}

// A case that sends the program's output elsewhere and leaves it there:
// gtest's closing lines, and any failure they name, are lost.
TEST(SalidaPerdida, Pasa) {
  int tubo[2];
  ASSERT_EQ(::pipe2(tubo, O_NONBLOCK), 0);
  std::fflush(stdout);
  ASSERT_GE(::dup2(tubo[1], STDOUT_FILENO), 0);
}

TEST(Desactivada, DISABLED_Uno) {}
TEST(Desactivada, DISABLED_Dos) {}

}  // namespace
