// The main routine of every test program. Under ctest
// (cmake/SetaraSuites.cmake gives the code in SETARA_CODIGO_SALTADO) a run
// without a failure in which a case was skipped, or left out as disabled,
// ends with that code, which ctest shows as skipped. Whatever changes the
// exit code after it (a handler run at exit, the leak checker) makes the
// suite fail, whatever its output said; run by hand, the program ends as
// gtest's own main routine does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Qt makes a runtime folder of its own in the system's temporary folder
// ("runtime-<user>") when the session names none (XDG_RUNTIME_DIR, unset
// under ctest): the run gets a private one instead, removed at its end by
// the process that made it, so that it leaves nothing there.
class CarpetaRuntime {
 public:
  CarpetaRuntime() {
    if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
    std::error_code ec;
    std::string plantilla = (std::filesystem::temp_directory_path(ec) / "setara-runtime-XXXXXX").string();
    if (ec || ::mkdtemp(plantilla.data()) == nullptr) return;
    ruta_ = plantilla;
    ::setenv("XDG_RUNTIME_DIR", ruta_.c_str(), 1);
  }
  ~CarpetaRuntime() {
    if (ruta_.empty() || ::getpid() != creador_) return;
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  CarpetaRuntime(const CarpetaRuntime&) = delete;
  CarpetaRuntime& operator=(const CarpetaRuntime&) = delete;

 private:
  std::string ruta_;
  const pid_t creador_ = ::getpid();
};

}  // namespace

int main(int argc, char** argv) {
  static const CarpetaRuntime runtime;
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
