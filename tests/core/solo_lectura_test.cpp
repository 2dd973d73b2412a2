#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/TraceMaker.h"
#include "core/solo_lectura.h"
#include "platform/replace_destination.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class SoloLectura : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ActivaTraza(true, (dir() / "traza.txt").c_str());
    fs::remove(dir() / "traza.txt");
    fs::create_directories(dir() / "arbol/uno/dos");
  }
  std::string Traza() { return prueba::LeeFichero(dir() / "traza.txt"); }
  fs::path Crea(const std::string& relativo, mode_t modo) {
    fs::path p = dir() / relativo;
    prueba::EscribeFichero(p, "x");
    ::chmod(p.c_str(), modo);
    return p;
  }
  static mode_t Modo(const fs::path& p) {
    struct stat datos {};
    ::stat(p.c_str(), &datos);
    return datos.st_mode & 07777;
  }
};

TEST_F(SoloLectura, SingleFileCodes) {
  fs::path ro = Crea("arbol/.oculto", 0444);
  fs::path rw = Crea("arbol/normal", 0640);
  EXPECT_EQ(eliminaRO(ro.c_str()), 1);
  EXPECT_EQ(Modo(ro), 0644u);  // only the owner's write bit is added
  EXPECT_TRUE(fs::exists(ro));  // the hidden file stays hidden
  EXPECT_EQ(eliminaRO(ro.c_str()), 0);
  EXPECT_EQ(eliminaRO(rw.c_str()), 0);
  EXPECT_EQ(Modo(rw), 0640u);
  EXPECT_EQ(eliminaRO((dir() / "falta").c_str()), 2);
  EXPECT_EQ(eliminaRO(""), 3);
  EXPECT_EQ(eliminaRO(nullptr), 3);
  EXPECT_EQ(Traza(), "");
}

TEST_F(SoloLectura, FolderWithoutReadOnlyFilesGivesZeroAndNoTrace) {
  Crea("arbol/a", 0644);
  Crea("arbol/uno/b", 0600);
  EXPECT_EQ(RemoveReadOnly((dir() / "arbol").c_str(), 5), 0);
  EXPECT_EQ(Traza(), "");
}

TEST_F(SoloLectura, DepthDecidesHowFarDownFilesAreCleared) {
  for (int profundidad : {0, 1, 2}) {
    SCOPED_TRACE(profundidad);
    fs::path nivel0 = Crea("arbol/a", 0444);
    fs::path nivel2 = Crea("arbol/uno/dos/c", 0400);
    EXPECT_EQ(RemoveReadOnly((dir() / "arbol").c_str(), profundidad), profundidad == 2 ? 2 : 1);
    EXPECT_EQ(Modo(nivel0), 0644u);
    EXPECT_EQ(Modo(nivel2), profundidad == 2 ? 0600u : 0400u);
  }
}

TEST_F(SoloLectura, FolderWithOrWithoutFinalSlashAndTheTraceOfEachFile) {
  fs::path a = Crea("arbol/a", 0444);
  EXPECT_EQ(RemoveReadOnly((dir() / "arbol/").c_str(), 0), 1);
  Crea("arbol/a", 0444);
  EXPECT_EQ(RemoveReadOnly((dir() / "arbol").c_str(), 0), 1);
  const std::string linea = "Fichero " + a.string() + " eliminado el atributo RO\r\n";
  EXPECT_EQ(Traza(), linea + linea);
}

TEST_F(SoloLectura, EmptyFolderNegativeDepthAndMissingFolder) {
  Crea("arbol/a", 0444);
  EXPECT_EQ(RemoveReadOnly("", 3), 0);
  EXPECT_EQ(RemoveReadOnly((dir() / "arbol").c_str(), -1), 0);
  EXPECT_EQ(Traza(), "");
  EXPECT_EQ(RemoveReadOnly((dir() / "no_hay").c_str(), 0), 0);
  EXPECT_EQ(Traza(), "Problemas con el path de búsqueda de RemoveReadOnly: " + (dir() / "no_hay").string() + "/*\r\n");
}

TEST_F(SoloLectura, LinksLeadNowhereOutsideTheTree) {
  fs::path fuera = Crea("fuera", 0444);
  fs::create_symlink(fuera, dir() / "arbol/enlace");
  fs::create_directory_symlink(dir() / "arbol", dir() / "arbol/uno/bucle");
  EXPECT_EQ(RemoveReadOnly((dir() / "arbol").c_str(), 10), 0);
  EXPECT_EQ(Modo(fuera), 0444u);
}

// A file is cleared through the file the write door finds, never by its
// name again: a link another user planted in a sticky world-writable folder
// is not followed to the user's read-only file, and another user's
// read-only file is left as it is (only the user's own files are the
// program's to clear), whoever runs the program; the user's own link is
// followed.
TEST_F(SoloLectura, OnlyTheUsersOwnFilesAreClearedAndNoPlantedLinkIsFollowed) {
  constexpr uid_t kOtro = 54321;
  const fs::path comun = dir() / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  const fs::path mio = Crea("mio", 0444);
  fs::create_symlink(mio, comun / "plantado");
  if (::lchown((comun / "plantado").c_str(), kOtro, kOtro) != 0) GTEST_SKIP() << "no link can be given to another user";
  const fs::path suyo = Crea("comun/suyo", 0444);
  ASSERT_EQ(::chown(suyo.c_str(), kOtro, kOtro), 0);
  // A folder another user made there, holding a read-only file of the
  // user's: not gone into.
  const fs::path ajena = comun / "ajena";
  fs::create_directories(ajena);
  const fs::path dentro = Crea("comun/ajena/mio_dentro", 0444);
  ASSERT_EQ(::chown(ajena.c_str(), kOtro, kOtro), 0);
  fs::create_symlink(mio, dir() / "propio");
  // Alone, and as a scan does, each folder judged once for all its files.
  for (const bool escaneo : {false, true}) {
    SCOPED_TRACE(escaneo);
    ASSERT_EQ(::chmod(mio.c_str(), 0444), 0);
    platform::JudgedFolders carpetas;
    platform::JudgedFolders* juzgadas = escaneo ? &carpetas : nullptr;
    EXPECT_EQ(eliminaRO((comun / "plantado").c_str(), juzgadas), 4);
    EXPECT_EQ(Modo(mio), 0444u);
    EXPECT_EQ(eliminaRO(suyo.c_str(), juzgadas), 5);
    EXPECT_EQ(Modo(suyo), 0444u);
    EXPECT_EQ(eliminaRO(dentro.c_str(), juzgadas), 4);
    EXPECT_EQ(Modo(dentro), 0444u);
    EXPECT_EQ(eliminaRO((dir() / "propio").c_str(), juzgadas), 1);
    EXPECT_EQ(Modo(mio), 0644u);
    EXPECT_TRUE(fs::is_symlink(dir() / "propio"));
    EXPECT_EQ(eliminaRO((dir() / "falta").c_str(), juzgadas), 2);
    EXPECT_EQ(eliminaRO((dir() / "no_hay/falta").c_str(), juzgadas), 2);
  }
  // A tree holding that folder clears the user's own files around it only.
  Crea("comun/propio_ro", 0444);
  EXPECT_EQ(RemoveReadOnly(comun.c_str(), 3), 1);
  EXPECT_EQ(Modo(dentro), 0444u);
  EXPECT_EQ(Modo(suyo), 0444u);
  EXPECT_EQ(Modo(comun / "propio_ro"), 0644u);
}

}  // namespace
