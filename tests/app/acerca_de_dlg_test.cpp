/*
 * Tests the About dialog and the launch of the system information tool. The fixture points PATH at
 * an empty folder, and the launch cases plant small shell scripts and registry values, call
 * LanzaInfoSistema, then look at two traces: the file a script writes when it runs and the message
 * boxes recorded by the host. The dialog test compares the displayed texts with the values in
 * cfg() and presses the button that leads to the same launch.
 */
#include "app/acerca_de_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "widgets/controles.h"
#include "core/avisos.h"
#include "platform/registry.h"
#include "tests/app/prueba_qt.h"

namespace fs = std::filesystem;

namespace {

class AcercaDe : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    // The base set-up runs before the folder is created because Vacia() is built from dir().
    // TearDown goes the other way and drops the PATH override before the base cleans up.
    PruebaQt::SetUp();
    fs::create_directories(Vacia());
    path_.emplace("PATH", Vacia().c_str());  // no tool on the PATH unless a case puts one there
  }
  void TearDown() override {
    path_.reset();
    PruebaQt::TearDown();
  }
  fs::path Vacia() const { return dir() / "sin_herramientas"; }
  fs::path Marca() const { return dir() / "arrancados"; }
  // A tool that writes down its own path when it runs.
  fs::path Herramienta(const fs::path& path, bool ejecutable = true) const {
    fs::create_directories(path.parent_path());
    // The script records $0, the path it was started by, which tells the tests which copy ran. It
    // appends, so a second start would add a line and fail the exact comparison. The marker path
    // sits in single quotes, so the test folder's name must not contain one.
    prueba::EscribeFichero(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" >> '" + Marca().string() + "'\n");
    ::chmod(path.c_str(), ejecutable ? 0755 : 0644);
    return path;
  }
  // The tool runs on its own: wait for it a bounded time.
  std::string Arrancados() const {
    // At most 200 waits of 25 ms, about 5 seconds, ending as soon as the marker exists. If it
    // never appears the result is an empty string.
    for (int i = 0; i < 200 && !fs::exists(Marca()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(Marca()) ? prueba::LeeFichero(Marca()) : "";
  }
  static void Texto(const char* subclave, const char* nombre, const std::string& valor) {
    // ASSERT_TRUE needs a function returning void, and a failure leaves just this helper: the
    // calling case goes on, with the test marked as failed.
    ASSERT_TRUE(platform::Registry().WriteValue(platform::RegistryRoot::kLocalMachine, subclave, nombre,
                                                platform::RegistryValue::String(valor)));
  }
  static constexpr const char* kClave = "Software\\Microsoft\\Shared Tools\\MSInfo";
  static constexpr const char* kClaveCarpeta = "Software\\Microsoft\\Shared Tools Location";

  std::optional<prueba::VariableEntorno> path_;
};

TEST_F(AcercaDe, SysInfoStartsTheToolFromThePathThenFromTheRegistry) {
  struct Caso {
    const char* nombre;
    std::function<void()> prepara;
    std::string arrancado;  // relative to the test folder; empty: nothing starts
    // The box text expected; null means that the tool must start and that no box may appear.
    const char* caja;
  };
  const Caso casos[] = {
      {"on the PATH, the registry not read",
       [this] {
         Herramienta(dir() / "bin" / "hardinfo");
         path_.emplace("PATH", (dir() / "bin").c_str());
         // This registry path leads to a file that is never created, so the case would fail if the
         // registry were preferred to the PATH.
         Texto(kClave, "Path", (dir() / "otra").string());
       },
       "bin/hardinfo", nullptr},
      {"nowhere", [] {}, "", "Cannot locate \"hardinfo\" !"},
      {"the registry's path",
       [this] { Texto(kClave, "Path", Herramienta(dir() / "herramientas" / "info").string()); },
       "herramientas/info", nullptr},
      {"a path that is not a text: the folder value",
       [this] {
         // A number in place of a text makes the "Path" value unusable, which sends the search on
         // to the folder value. The next case differs in that its path is a proper text leading
         // nowhere, and there the search stops.
         ASSERT_TRUE(platform::Registry().WriteValue(platform::RegistryRoot::kLocalMachine, kClave, "Path",
                                                     platform::RegistryValue::Dword(7)));
         Texto(kClaveCarpeta, "MSInfo", (dir() / "compartidas").string());
         Herramienta(dir() / "compartidas" / "hardinfo");
       },
       "compartidas/hardinfo", nullptr},
      {"a path to no file: the folder value is not tried",
       [this] {
         Texto(kClave, "Path", (dir() / "no_existe").string());
         Texto(kClaveCarpeta, "MSInfo", (dir() / "compartidas").string());
         // The tool is really present in the shared folder, so a start would prove that the folder
         // value had been tried.
         Herramienta(dir() / "compartidas" / "hardinfo");
       },
       "", "Cannot locate \"hardinfo\" !"},
      {"a folder without the tool",
       [this] { Texto(kClaveCarpeta, "MSInfo", Vacia().string()); }, "",
       "Cannot locate \"hardinfo\" !"},
      {"a file that does not run",
       [this] { Texto(kClave, "Path", Herramienta(dir() / "texto", false).string()); }, "",
       "Error executing \"hardinfo\" !"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Clears what an earlier case could pass on: the marker, the PATH tool and the registry file.
    // Tools left in other folders do no harm, since no registry value leads to them until a case
    // writes one.
    fs::remove(Marca());
    fs::remove_all(dir() / "bin");
    fs::remove(platform::Registry().path());
    path_.emplace("PATH", Vacia().c_str());
    // The host keeps the boxes of all the cases in this test, so each case compares against the
    // count before its launch.
    const std::size_t antes = host().boxes().size();
    c.prepara();
    LanzaInfoSistema();
    const auto cajas = host().boxes();
    if (c.caja == nullptr) {
      EXPECT_EQ(cajas.size(), antes);
      // The script got its full path as $0 and printf added the newline, hence the absolute path
      // and "\n" in the expected text.
      EXPECT_EQ(Arrancados(), (dir() / c.arrancado).string() + "\n");
    } else {
      ASSERT_EQ(cajas.size(), antes + 1);
      EXPECT_EQ(cajas.back().text, c.caja);
      EXPECT_EQ(cajas.back().caption, NombreAplicacion());
      // The mask keeps the bits that select the buttons, so an icon flag in the style does not
      // affect the comparison.
      EXPECT_EQ(cajas.back().style & MB_TYPEMASK, static_cast<unsigned>(MB_OK));
      EXPECT_FALSE(fs::exists(Marca()));
    }
  }
}

TEST_F(AcercaDe, ShowsTheVersionsAndTheFolders) {
  CDlgAcercaDe dialogo(nullptr);
  EXPECT_EQ(dialogo.windowTitle(), "Acerca de Meltrix...");
  // Reads a control's text by its numeric identifier, so these numbers must stay in step with the
  // dialog's.
  const auto texto = [&](int id) { return TextoControl(ItemDialogo(&dialogo, id)).toStdString(); };
  EXPECT_EQ(texto(1111), std::string("Setara: [") + cfg().GetVersionPrograma() + "]");
  EXPECT_EQ(texto(1112), std::string("DataBase: [") + cfg().GetVersionBaseDatos() + "]");
  // No log tool installed here: whatever the configuration holds for it.
  EXPECT_EQ(texto(1113), std::string("Brimwell: [") + cfg().GetVersionBrimwell() + "]");
  const std::pair<int, const char*> carpetas[] = {
      {1002, cfg().GetPathPrp()},   {1005, cfg().GetPathIdm()},   {1006, cfg().GetPathCfgs()},
      {1001, cfg().GetPathIni()},   {1003, cfg().GetPathTmp()},   {1007, cfg().GetPathCrash()},
      {1004, cfg().GetPathBrimwell()}, {1000, cfg().GetPathExe()}};
  for (const auto& [id, path] : carpetas) {
    auto* campo = qobject_cast<QLineEdit*>(ItemDialogo(&dialogo, id));
    // The cast gives null when the control is missing or is not a line edit. ASSERT stops the test
    // before campo is dereferenced, and the streamed id tells which folder failed.
    ASSERT_NE(campo, nullptr) << id;
    EXPECT_EQ(campo->text().toStdString(), path) << id;
    EXPECT_TRUE(campo->isReadOnly()) << id;
  }
  // "SysInfo..." with no tool anywhere.
  qobject_cast<QPushButton*>(ItemDialogo(&dialogo, 1054))->click();
  // PATH still points at the empty folder from SetUp, and this test writes no registry values, so
  // the search has nothing to find.
  EXPECT_TRUE(CajaContiene("Cannot locate \"hardinfo\" !"));

}

}  // namespace
