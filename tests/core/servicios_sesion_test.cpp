#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/servicios_sesion.h"
#include "tests/support/test_support.h"

namespace {

TEST(ComparacionMAC, BytesCompareAsUnsignedFromTheFirst) {
  struct Caso {
    const char* a;
    const char* b;
    bool menor_o_igual;
    bool distintas;
  };
  const Caso casos[] = {
      {"00 00 00 00 00 01", "00 00 00 00 00 01", true, false},
      {"00 00 00 00 00 01", "00 00 00 00 00 02", true, true},
      {"00 00 00 00 00 02", "00 00 00 00 00 01", false, true},
      {"01 00 00 00 00 00", "00 ff ff ff ff ff", false, true},  // the first difference decides
      {"7f ff ff ff ff ff", "80 00 00 00 00 00", true, true},   // 0x80 is above 0x7f
      {"ff ff ff ff ff ff", "ff ff ff ff ff fe", false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.a) + " / " + caso.b);
    const auto a = prueba::Bytes(caso.a);
    const auto b = prueba::Bytes(caso.b);
    EXPECT_EQ(EsMenorOIgualMAC(a.data(), b.data()), caso.menor_o_igual);
    EXPECT_EQ(SonDistintasMAC(a.data(), b.data()), caso.distintas);
    EXPECT_EQ(SonDistintasMAC(b.data(), a.data()), caso.distintas);
  }
}

class LineaEnFichero : public prueba::PruebaConEntorno {
 protected:
  const std::string fichero_ = (dir() / "Resultado.txt").string();
};

TEST_F(LineaEnFichero, AppendsWindowsLinesCreatingTheFile) {
  EscribeLineaEnFichero(fichero_.c_str(), "[%d] %s", 0, "OK");
  EscribeLineaEnFichero(fichero_.c_str(), "%s = %f", "Intensidad ñ", 1.5);
  EXPECT_EQ(prueba::LeeFichero(fichero_), "[0] OK\r\nIntensidad \xF1 = 1.500000\r\n");
}

TEST_F(LineaEnFichero, FileBeyondOneMebibyteStartsAgain) {
  prueba::EscribeFichero(fichero_, std::string(0x100000, 'a'));
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "nueva");
  EXPECT_EQ(std::filesystem::file_size(fichero_), 0x100000u + 7);  // exactly 1 MiB still grows
  EXPECT_EQ(prueba::LeeFichero(fichero_), std::string(0x100000, 'a') + "nueva\r\n");  // the line at its end

  prueba::EscribeFichero(fichero_, std::string(0x100001, 'a'));
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "nueva");
  EXPECT_EQ(prueba::LeeFichero(fichero_), "nueva\r\n");

  // Named through a symbolic link, the file the link names starts again and
  // the link stays.
  const std::filesystem::path enlace = dir() / "enlace.txt";
  std::filesystem::create_symlink(fichero_, enlace);
  prueba::EscribeFichero(fichero_, std::string(0x100001, 'a'));
  EscribeLineaEnFichero(enlace.c_str(), "%s", "otra");
  EXPECT_TRUE(std::filesystem::is_symlink(enlace));
  EXPECT_EQ(std::filesystem::file_size(fichero_), 6u);
  EXPECT_EQ(prueba::LeeFichero(fichero_).substr(0, 8), "otra\r\n");
}

TEST_F(LineaEnFichero, OverlongLineIsCutToItsBuffer) {
  EscribeLineaEnFichero(fichero_.c_str(), "%s", std::string(20000, 'x').c_str());
  EXPECT_EQ(prueba::LeeFichero(fichero_), std::string(8189, 'x') + "\r\n");
}

TEST_F(LineaEnFichero, WithoutAFileNameTheLineGoesToTheTrace) {
  ActivaTraza(true, "traza.txt");
  const auto antes = prueba::LeeFichero(dir() / "traza.txt").size();
  EscribeLineaEnFichero("", "linea %d", 5);
  EXPECT_EQ(prueba::LeeFichero(dir() / "traza.txt").substr(antes), "linea 5\r\n");

  // A file that cannot be opened loses the line and reports nothing.
  EscribeLineaEnFichero((dir() / "no_existe" / "r.txt").c_str(), "%s", "perdida");
  EXPECT_FALSE(std::filesystem::exists(dir() / "no_existe"));
  EXPECT_TRUE(TextosCajas().empty());
}

// A lost line is kept for the caller: the first failure, its file and the
// system's error number; a line that is written leaves the record alone.
TEST_F(LineaEnFichero, TheFirstLineThatCannotBeWrittenIsKept) {
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "escrita");
  EXPECT_EQ(PrimerFalloEscrituraLinea().error, 0);
  struct Caso {
    std::string fichero;
    int error;
  };
  std::filesystem::create_directories(dir() / "carpeta");
  // A FIFO nobody reads fails at once instead of swallowing the line.
  ASSERT_EQ(::mkfifo((dir() / "fifo").c_str(), 0600), 0);
  std::vector<Caso> casos = {
      {(dir() / "no_existe" / "r.txt").string(), ENOENT},
      {(dir() / "carpeta").string(), EISDIR},
      {(dir() / "fifo").string(), ENXIO},
  };
  // A full disk: a full device made in the test's folder.
  const std::string lleno = (dir() / "lleno").string();
  const std::string sin_lleno = prueba::CreaDispositivo(lleno, prueba::Dispositivo::kLleno);
  if (sin_lleno.empty()) casos.push_back({lleno, ENOSPC});
  const std::string otro_fallo = (dir() / "tampoco" / "r.txt").string();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
    EscribeLineaEnFichero(c.fichero.c_str(), "%s", "perdida");
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "escrita");
    EscribeLineaEnFichero(otro_fallo.c_str(), "%s", "perdida");
    EXPECT_EQ(PrimerFalloEscrituraLinea().fichero, c.fichero);
    EXPECT_EQ(PrimerFalloEscrituraLinea().error, c.error);
  }
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  if (!sin_lleno.empty()) GTEST_SKIP() << "the full disk was not tried: " << sin_lleno;
  EXPECT_TRUE(std::filesystem::is_character_file(lleno));
}

}  // namespace
