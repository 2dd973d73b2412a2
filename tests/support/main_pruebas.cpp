// The main routine of every test program. Under ctest
// (cmake/SetaraSuites.cmake gives the code in SETARA_CODIGO_SALTADO) a run
// without a failure in which a case was skipped, or left out as disabled,
// ends with that code, which ctest shows as skipped. Whatever changes the
// exit code after it (a handler run at exit, the leak checker) makes the
// suite fail, whatever its output said; run by hand, the program ends as
// gtest's own main routine does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int resultado = RUN_ALL_TESTS();
  const char* codigo = std::getenv("SETARA_CODIGO_SALTADO");
  if (resultado != 0 || codigo == nullptr) return resultado;
  const int saltado = std::atoi(codigo);
  const testing::UnitTest& pruebas = *testing::UnitTest::GetInstance();
  const bool desactivados =
      pruebas.reportable_disabled_test_count() > 0 && !GTEST_FLAG_GET(also_run_disabled_tests);
  if (saltado > 0 && saltado < 256 && (pruebas.skipped_test_count() > 0 || desactivados)) return saltado;
  return resultado;
}
