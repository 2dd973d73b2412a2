/*
 * Checks where the program's folders lie and which language id a locale name stands for, both
 * worked out from environment variables. Each test that reads the environment first pins the
 * variables it depends on through Variable objects, so the real user's settings cannot decide the
 * result. The lookups must read the environment afresh: the same function is called again after a
 * variable or the user-dirs file changes, and a remembered answer would fail.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/known_folders.h"
#include "platform/system_locale.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

using Variable = prueba::VariableEntorno;

TEST(KnownFolders, SetaraHomeHoldsTheWholeTree) {
  prueba::DirectorioTemporal root;
  // The root is given with a trailing slash and expected back without it, or the paths built on it
  // would hold a double slash.
  Variable home("SETARA_HOME", (root.path().string() + "/").c_str());
  // The XDG variables of the real user must not leak into the tree.
  Variable data("XDG_DATA_HOME", "/elsewhere/data");
  Variable documents("XDG_DOCUMENTS_DIR", "/elsewhere/documents");
  Variable config("XDG_CONFIG_HOME", "/elsewhere/config");
  const std::string r = root.path().string();
  EXPECT_EQ(platform::UserRoot(), r);
  EXPECT_EQ(platform::ConfigurationFolder(), r + "/.config/setara");
  EXPECT_EQ(platform::LocalAppDataFolder(), r + "/.local/share");
  EXPECT_EQ(platform::ProgramDataFolder(), r + "/.local/share/ProgramData");
  EXPECT_EQ(platform::PublicFolder(), r + "/.local/share/Public");
  EXPECT_EQ(platform::DocumentsFolder(), r + "/Documents");
}

TEST(KnownFolders, XdgFoldersWithoutSetaraHome) {
  prueba::DirectorioTemporal root;
  const std::string r = root.path().string();
  Variable setara("SETARA_HOME", nullptr);
  Variable home("HOME", r.c_str());
  Variable data("XDG_DATA_HOME", nullptr);
  Variable documents("XDG_DOCUMENTS_DIR", nullptr);
  // The folder cfg does not exist yet, so the first DocumentsFolder check below covers a missing
  // user-dirs file.
  Variable config("XDG_CONFIG_HOME", (r + "/cfg").c_str());

  EXPECT_EQ(platform::LocalAppDataFolder(), r + "/.local/share");
  EXPECT_EQ(platform::ProgramDataFolder(), r + "/.local/share/ProgramData");
  EXPECT_EQ(platform::DocumentsFolder(), r + "/Documents");  // no user-dirs file

  fs::create_directories(root / "cfg");
  struct Case {
    const char* file;
    std::string expected;
  };
  // $HOME in the file expands to r, and a trailing slash and CR LF are dropped. A relative path,
  // or a longer key that merely starts like the right one, falls back to r/Documents.
  const Case cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Escritorio\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n", r + "/Documentos"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"\r\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", r + "/Documents"},
      {"XDG_DOCUMENTS_DIRECTORY=\"/no\"\n", r + "/Documents"},
  };
  for (const Case& c : cases) {
    prueba::EscribeFichero(root / "cfg/user-dirs.dirs", c.file);
    EXPECT_EQ(platform::DocumentsFolder(), c.expected) << c.file;
  }

  // A FIFO at the file's name (read at every start when SETARA_HOME is not
  // set) is refused at once and named; the documents go to their default.
  fs::remove(root / "cfg/user-dirs.dirs");
  prueba::CompruebaFifoRechazada(root / "cfg/user-dirs.dirs",
                                 [&] { return platform::DocumentsFolder() == r + "/Documents"; });

  Variable data_home("XDG_DATA_HOME", "/var/tmp/datos/");
  EXPECT_EQ(platform::LocalAppDataFolder(), "/var/tmp/datos");
  EXPECT_EQ(platform::PublicFolder(), "/var/tmp/datos/Public");
  Variable documents_dir("XDG_DOCUMENTS_DIR", "/home/otro/Docs");
  EXPECT_EQ(platform::DocumentsFolder(), "/home/otro/Docs");
}

TEST(SystemLocale, LanguageIdsOfLocaleNames) {
  struct Case {
    const char* locale;
    int id;
  };
  // Only the language part counts, in either case: DE_de gives 7, and territory, encoding and
  // modifier are ignored. C and POSIX count as English, 9; an unknown or empty name gives 0.
  const Case cases[] = {
      {"es_ES.UTF-8", 10}, {"es", 10},   {"en_GB.UTF-8", 9}, {"fr_CA", 12}, {"pt_BR.UTF-8@x", 22},
      {"C", 9},            {"C.UTF-8", 9}, {"POSIX", 9},     {"DE_de", 7},  {"xx_YY", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::LanguageIdOfLocale(c.locale), c.id) << c.locale;
}

TEST(SystemLocale, LocaleCodesOfLanguageIds) {
  struct Case {
    int id;
    const char* codigo;
  };
  // A language of several codes gives its first; an unknown id none.
  const Case cases[] = {{10, "es"}, {9, "en"}, {7, "de"}, {0x14, "nb"}, {0x1a, "hr"}, {0, ""}, {0x3ff, ""}, {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(platform::LocaleOfLanguageId(c.id), c.codigo) << c.id;
}

// The variables are set from weakest to strongest and the earlier ones stay set, so each new
// answer (9, 22, 12, 10) proves that the stronger one wins. In the opposite order LC_ALL would
// hide the others.
TEST(SystemLocale, MessagesLocaleFollowsThePosixPrecedence) {
  Variable all("LC_ALL", nullptr);
  Variable messages("LC_MESSAGES", nullptr);
  Variable lang("LANG", nullptr);
  EXPECT_EQ(platform::SystemLanguageId(), 9);
  ::setenv("LANG", "pt_PT.UTF-8", 1);
  EXPECT_EQ(platform::SystemLanguageId(), 22);
  ::setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
  EXPECT_EQ(platform::SystemLanguageId(), 12);
  ::setenv("LC_ALL", "es_ES.UTF-8", 1);
  EXPECT_EQ(platform::SystemLanguageId(), 10);
}

}  // namespace
