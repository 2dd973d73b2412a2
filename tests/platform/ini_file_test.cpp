#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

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

// The first line that is none of a blank line, a section, a key and a
// comment, counted from 1 in the file's order, whatever its end; 0 when
// there is none.
TEST_F(IniFileTest, TheFirstStrayLineIsFound) {
  const struct {
    std::string texto;
    std::size_t linea;
  } casos[] = {
      {"", 0},
      {"; comentario\r\n# otro\r\n\r\n   \r\n[TLS]\r\nCA=x\r\n=sin clave\r\n[\r\n", 0},
      {"[TLS]\r\nHuellaSHA256 3a:5f\r\nCA=x\r\n", 2},
      {"[TLS]\rCA=x\r\n\nsuelta", 4},
      {std::string("\x89PNG\0\0", 6), 1},
  };
  for (const auto& c : casos) {
    platform::IniFile ini;
    ini.Parse(c.texto);
    EXPECT_EQ(ini.FirstStrayLine(), c.linea) << testing::PrintToString(c.texto);
  }
}

// Bytes already read are taken as Load takes the file: Windows-1252 as such.
TEST_F(IniFileTest, FileBytesAreTakenAsLoadTakesTheFile) {
  const std::string bytes = "[TLS]\r\nCA=/home/\xf1o\xf1o/ca.pem\r\n";
  platform::IniFile ini;
  ini.ParseFileBytes(bytes);
  EXPECT_EQ(ini.Get("TLS", "CA").value_or("?"), "/home/\xc3\xb1o\xc3\xb1o/ca.pem");
  {
    std::ofstream f(dir_ / "lado.tls", std::ios::binary);
    f << bytes;
  }
  platform::IniFile leido;
  ASSERT_TRUE(leido.Load((dir_ / "lado.tls").string()));
  EXPECT_EQ(leido.ToText(), ini.ToText());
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

// "Ã©" in Windows-1252 is c3 a9, UTF-8 for "é": kept in UTF-8, it reads back.
TEST_F(IniFileTest, TextWhoseWindows1252BytesWouldPassForUtf8IsSavedAsUtf8) {
  platform::IniFile ini;
  ini.Set("S", "k", "Ã©");
  const fs::path p = dir_ / "u.ini";
  ASSERT_TRUE(ini.Save(p.string()));
  EXPECT_EQ(Lee(p), "[S]\r\nk=Ã©\r\n");
  platform::IniFile otra;
  ASSERT_TRUE(otra.Load(p.string()));
  EXPECT_EQ(otra.Get("S", "k").value_or("?"), "Ã©");
}

TEST_F(IniFileTest, ALineBreakInAValueCannotAddAKey) {
  platform::IniFile ini;
  ini.Set("S", "ruta", "/a\r\n[T]\r\nclave=1");
  platform::IniFile otra;
  otra.Parse(ini.ToText());
  EXPECT_FALSE(otra.HasSection("T"));
  EXPECT_EQ(otra.Get("S", "ruta").value_or("?"), "/a  [T]  clave=1");
}

// What the program does not change stays as it was, byte for byte: comments,
// blank lines, keys before any section, repeated keys, lines that are no
// key, each line's end and the file's encoding.
TEST_F(IniFileTest, AReadModifyWriteKeepsEveryLineItDoesNotChange) {
  const std::string antes =
      "; meltrix.ini del usuario\r\n"
      "suelta=antes de toda secci\xf3n\r\n"
      "\r\n"
      "[GENERAL]\r\n"
      "  ; el idioma\r\n"
      "  Idioma = 10 \r\n"
      "idioma=12\r\n"
      "l\xednea sin igual\r\n"
      "cliente=Tovra\r\n"
      "\r\n"
      "[DEBUG]\n"
      "warning_level=0x1f\n"
      "[general]\r\n"
      "cliente=otro\r\n"
      "final sin salto";
  const fs::path p = dir_ / "meltrix.ini";
  {
    std::ofstream f(p, std::ios::binary);
    f << antes;
  }
  platform::IniFile ini;
  ASSERT_TRUE(ini.Load(p.string()));
  ASSERT_TRUE(ini.Save(p.string()));
  EXPECT_EQ(Lee(p), antes);  // read and written back unchanged

  EXPECT_EQ(ini.Get("GENERAL", "idioma").value_or("?"), "10");
  EXPECT_EQ(ini.Get("general", "cliente").value_or("?"), "Tovra");
  ini.Set("GENERAL", "IDIOMA", "9");
  ini.Set("general", "pantalla", "2");
  ini.Set("Debug", "logging_level", "0xff");
  ini.Set("DIRECTORIOS", "pathcfgs", "/configs/");
  ASSERT_TRUE(ini.Save(p.string()));
  EXPECT_EQ(Lee(p),
            "; meltrix.ini del usuario\r\n"
            "suelta=antes de toda secci\xf3n\r\n"
            "\r\n"
            "[GENERAL]\r\n"
            "  ; el idioma\r\n"
            "Idioma=9\r\n"
            "idioma=12\r\n"
            "l\xednea sin igual\r\n"
            "cliente=Tovra\r\n"
            "pantalla=2\r\n"
            "\r\n"
            "[DEBUG]\n"
            "warning_level=0x1f\n"
            "logging_level=0xff\n"
            "[general]\r\n"
            "cliente=otro\r\n"
            "final sin salto\r\n"
            "[DIRECTORIOS]\r\n"
            "pathcfgs=/configs/\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(IniFileTest, RepeatedKeysReadTheFirstAndARemovalShowsTheNext) {
  platform::IniFile ini;
  ini.Parse("[S]\nclave=1\nCLAVE=2\n[T]\nclave=t\n[s]\nclave=3\notra=x\n");
  EXPECT_EQ(ini.Get("s", "Clave").value_or("?"), "1");
  EXPECT_EQ(ini.Get("S", "otra").value_or("?"), "x");  // in the second block of the section
  EXPECT_EQ(ini.Keys("S"), (std::vector<std::string>{"clave", "otra"}));
  ini.Set("S", "clave", "uno");
  EXPECT_EQ(ini.ToText(), "[S]\nclave=uno\nCLAVE=2\n[T]\nclave=t\n[s]\nclave=3\notra=x\n");
  ASSERT_TRUE(ini.Remove("S", "CLAVE"));
  EXPECT_EQ(ini.Get("S", "clave").value_or("?"), "2");
  ASSERT_TRUE(ini.Remove("S", "clave"));
  EXPECT_EQ(ini.Get("S", "clave").value_or("?"), "3");
  ASSERT_TRUE(ini.Remove("S", "clave"));
  EXPECT_FALSE(ini.Get("S", "clave").has_value());
  EXPECT_FALSE(ini.Remove("S", "clave"));
  EXPECT_EQ(ini.Get("T", "clave").value_or("?"), "t");
  // The section's first block lost its only key: a new one follows the header.
  ini.Set("S", "nueva", "n");
  EXPECT_EQ(ini.ToText(), "[S]\nnueva=n\n[T]\nclave=t\n[s]\notra=x\n");

  // A copy is a file of its own.
  platform::IniFile copia = ini;
  copia.Set("S", "nueva", "copia");
  copia.Set("S", "mas", "m");
  EXPECT_EQ(ini.Get("S", "nueva").value_or("?"), "n");
  EXPECT_EQ(copia.ToText(), "[S]\nnueva=copia\nmas=m\n[T]\nclave=t\n[s]\notra=x\n");
}

// A line ends at a carriage return alone as at a line feed, and each keeps
// the end it came with; a key added after a last line without one gets the
// file's usual CR LF for both.
TEST_F(IniFileTest, EachLineKeepsTheEndItCameWith) {
  struct Caso {
    std::string texto;
    std::string valor;    // of [S] k
    std::string despues;  // after setting [S] nueva=n
  };
  const Caso casos[] = {
      {"[S]\rk=1\r", "1", "[S]\rk=1\rnueva=n\r"},
      {"[S]\n\rk=2", "2", "[S]\n\rk=2\r\nnueva=n\r\n"},
      {"[S]\r\n\r\nk=3\n", "3", "[S]\r\n\r\nk=3\nnueva=n\n"},
      {"[S]\r\n \t\rk = 4 \t", "4", "[S]\r\n \t\rk = 4 \t\r\nnueva=n\r\n"},
      {"k=0\r[S]\rK=5\rk=6\r\r", "5", "k=0\r[S]\rK=5\rk=6\rnueva=n\r\r"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    platform::IniFile ini;
    ini.Parse(caso.texto);
    EXPECT_EQ(ini.ToText(), caso.texto);
    EXPECT_EQ(ini.Get("s", "K").value_or("?"), caso.valor);
    ini.Set("S", "nueva", "n");
    EXPECT_EQ(ini.ToText(), caso.despues);
  }
}

// Thousands of keys set one by one into a new file, every other one then
// removed and one more added: each reads its own value and the file keeps
// their order.
TEST_F(IniFileTest, ThousandsOfKeysSetAndRemovedKeepTheirValuesAndOrder) {
  constexpr int kClaves = 3000;
  const auto seccion = [](int i) { return "S" + std::to_string(i % 3); };
  platform::IniFile ini;
  for (int i = 0; i < kClaves; ++i) ini.Set(seccion(i), "clave" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < kClaves; i += 2) ASSERT_TRUE(ini.Remove(seccion(i), "CLAVE" + std::to_string(i))) << i;
  ini.Set("s0", "otra", "x");
  std::string esperado;
  for (int s = 0; s < 3; ++s) {
    esperado += "[S" + std::to_string(s) + "]\r\n";
    for (int i = s; i < kClaves; i += 3) {
      if (i % 2 == 1) esperado += "clave" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    if (s == 0) esperado += "otra=x\r\n";
  }
  EXPECT_EQ(ini.ToText(), esperado);
  const auto comprueba = [&](const platform::IniFile& f) {
    for (int i = 0; i < kClaves; ++i) {
      const auto valor = f.Get(seccion(i), "Clave" + std::to_string(i));
      if (i % 2 == 0) {
        EXPECT_FALSE(valor.has_value()) << i;
      } else {
        EXPECT_EQ(valor.value_or("?"), std::to_string(i));
      }
    }
    EXPECT_EQ(f.Get("S0", "OTRA").value_or("?"), "x");
    EXPECT_EQ(f.Keys("S1").size(), static_cast<std::size_t>(kClaves / 6));
  };
  comprueba(ini);
  const platform::IniFile copia = ini;
  comprueba(copia);
}

TEST_F(IniFileTest, EachFileIsWrittenBackInTheEncodingItCameIn) {
  struct Caso {
    std::string antes;
    std::string despues;  // after setting [S] k=ñ
  };
  const Caso casos[] = {
      {"[S]\r\nnombre=Compa\xf1\xed" "a\r\n", "[S]\r\nnombre=Compa\xf1\xed" "a\r\nk=\xf1\r\n"},
      {"[S]\r\nnombre=Compañía\r\n", "[S]\r\nnombre=Compañía\r\nk=ñ\r\n"},
      {"[S]\r\nnombre=Compa\xf1\xed" "a\r\n\x81\x8d\r\n", "[S]\r\nnombre=Compa\xf1\xed" "a\r\n\x81\x8d\r\nk=\xf1\r\n"},
      {"", "[S]\r\nk=\xf1\r\n"},
  };
  const fs::path p = dir_ / "c.ini";
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.antes);
    {
      std::ofstream f(p, std::ios::binary | std::ios::trunc);
      f << caso.antes;
    }
    platform::IniFile ini;
    ASSERT_TRUE(ini.Load(p.string()));
    ASSERT_TRUE(ini.Save(p.string()));
    EXPECT_EQ(Lee(p), caso.antes);
    ini.Set("S", "k", "ñ");
    ASSERT_TRUE(ini.Save(p.string()));
    EXPECT_EQ(Lee(p), caso.despues);
  }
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

// A new file follows the umask, or is its owner's alone when it holds
// secrets or access; a replaced one keeps its permissions, and a private one
// loses what its group and others had. One its owner may not write is not
// replaced.
TEST_F(IniFileTest, NewFilesFollowTheUmaskAndPrivateOnesAreTheOwnersAlone) {
  struct Caso {
    mode_t umask;
    int antes;  // -1: no file yet
    platform::FileAccess acceso;
    mode_t despues;
  };
  using platform::FileAccess;
  const Caso casos[] = {
      {022, -1, FileAccess::kShared, 0644},  {027, -1, FileAccess::kShared, 0640},
      {077, -1, FileAccess::kShared, 0600},  {002, -1, FileAccess::kShared, 0664},
      {022, -1, FileAccess::kPrivate, 0600}, {000, -1, FileAccess::kPrivate, 0600},
      {022, 0664, FileAccess::kShared, 0664}, {077, 0644, FileAccess::kShared, 0644},
      {022, 0644, FileAccess::kPrivate, 0600}, {022, 0700, FileAccess::kPrivate, 0700},
      {022, 0400, FileAccess::kPrivate, 0400},
  };
  const mode_t anterior = ::umask(022);
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << " antes " << c.antes << " privado "
                                    << (c.acceso == FileAccess::kPrivate));
    const fs::path p = dir_ / ("f" + std::to_string(n++));
    if (c.antes >= 0) {
      ASSERT_TRUE(platform::ReplaceFileContents(p.string(), "a"));
      ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(c.antes)), 0);
    }
    ::umask(c.umask);
    EXPECT_EQ(platform::CurrentUmask(), c.umask);
    platform::IniFile ini;
    ini.Set("S", "k", "v");
    EXPECT_EQ(ini.Save(p.string(), c.acceso), c.antes < 0 || (c.antes & 0200) != 0);
    ::umask(022);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.despues);
  }
  ::umask(anterior);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
