#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

std::string Lee(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ini-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(IniFileTest, LookupIgnoresCaseAndTheFirstDuplicateWins) {
  platform::IniFile ini;
  ini.Parse(
      "; comentario\r\n[GENERAL]\r\n  idioma = 10 \r\ncliente=VACANTE\r\nIDIOMA=12\r\nsin igual\r\n"
      "[Directorios]\npathcfgs=/home/u/configs/\n[general]\ncliente=otro\n");
  EXPECT_EQ(ini.Get("general", "Idioma").value_or("?"), "10");
  EXPECT_EQ(ini.Get("GENERAL", "cliente").value_or("?"), "VACANTE");
  EXPECT_EQ(ini.Get("DIRECTORIOS", "PATHCFGS").value_or("?"), "/home/u/configs/");
  EXPECT_FALSE(ini.Get("GENERAL", "sin igual").has_value());
  EXPECT_FALSE(ini.Get("OTRA", "x").has_value());
  EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"GENERAL", "Directorios"}));
  EXPECT_EQ(ini.Keys("general"), (std::vector<std::string>{"idioma", "cliente"}));
}

TEST_F(IniFileTest, TruncatedAndStrayLinesAreTolerated) {
  platform::IniFile ini;
  ini.Parse("suelta=1\n[CORTADA\nk=v\n[\n=sin clave\nx=");
  EXPECT_FALSE(ini.Get("", "suelta").has_value());  // a key before any section belongs to none
  EXPECT_EQ(ini.Get("CORTADA", "k").value_or("?"), "v");
  EXPECT_EQ(ini.Get("", "x").value_or("?"), "");
  EXPECT_EQ(ini.Get("", "").value_or("?"), "sin clave");
}

TEST_F(IniFileTest, SavedAsWindows1252WithCrLfAndReadBack) {
  platform::IniFile ini;
  ini.Set("GENERAL", "cliente", "Compañía");
  ini.Set("general", "idioma", "10");
  ini.Set("GENERAL", "Cliente", "Compañía nueva");
  ini.Set("DEBUG", "warning_level", "0x0000001f");
  const fs::path p = dir_ / "meltrix.ini";
  ASSERT_TRUE(ini.Save(p.string()));
  EXPECT_EQ(Lee(p), "[GENERAL]\r\ncliente=Compa\xf1\xed" "a nueva\r\nidioma=10\r\n[DEBUG]\r\nwarning_level=0x0000001f\r\n");
  platform::IniFile otra;
  ASSERT_TRUE(otra.Load(p.string()));
  EXPECT_EQ(otra.Get("general", "CLIENTE").value_or("?"), "Compañía nueva");
  EXPECT_TRUE(otra.Remove("GENERAL", "idioma"));
  EXPECT_FALSE(otra.Remove("GENERAL", "idioma"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(IniFileTest, TextOutsideWindows1252IsSavedAsUtf8) {
  platform::IniFile ini;
  ini.Set("S", "k", "Ωmega");
  const fs::path p = dir_ / "u.ini";
  ASSERT_TRUE(ini.Save(p.string()));
  EXPECT_EQ(Lee(p), "[S]\r\nk=Ωmega\r\n");
  platform::IniFile otra;
  otra.Load(p.string());
  EXPECT_EQ(otra.Get("s", "K").value_or("?"), "Ωmega");
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddAKey) {
  platform::IniFile ini;
  ini.Set("S", "ruta", "/a\r\n[T]\r\nclave=1");
  platform::IniFile otra;
  otra.Parse(ini.ToText());
  EXPECT_FALSE(otra.HasSection("T"));
  EXPECT_EQ(otra.Get("S", "ruta").value_or("?"), "/a  [T]  clave=1");
}

TEST_F(IniFileTest, MissingFileAndReplacementKeepsPermissions) {
  platform::IniFile ini;
  EXPECT_FALSE(ini.Load((dir_ / "no.ini").string()));
  const fs::path p = dir_ / "p.ini";
  ASSERT_TRUE(platform::ReplaceFileContents(p.string(), "a"));
  ::chmod(p.c_str(), 0600);
  ASSERT_TRUE(platform::ReplaceFileContents(p.string(), "b"));
  EXPECT_EQ(Lee(p), "b");
  EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(platform::ReplaceFileContents((dir_ / "no/existe.ini").string(), "c"));
}

}  // namespace
