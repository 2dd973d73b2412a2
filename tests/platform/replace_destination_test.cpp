#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/replace_destination.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

std::string Lee(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ReplaceDestination : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("setara_destino_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Every replacing write goes through one check: a path that is a device, a
// FIFO or a folder (named straight or through links) is refused with its
// reason and stays as it was; a link stays a link and the file it names, or
// the missing file a dangling link names, gets the bytes.
TEST_F(ReplaceDestination, RefusesWhatIsNotARegularFileAndWritesThroughLinks) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "nulo");
  fs::create_symlink("fifo", dir_ / "a_fifo");
  fs::create_symlink("a_fifo", dir_ / "a_a_fifo");
  fs::create_symlink("sub", dir_ / "a_carpeta");
  fs::create_symlink("bucle_b", dir_ / "bucle_a");
  fs::create_symlink("bucle_a", dir_ / "bucle_b");
  std::ofstream(dir_ / "sub" / "real") << "viejo";
  fs::create_symlink("sub/real", dir_ / "a_real");
  fs::create_symlink("../sub/real", dir_ / "sub" / "otro");  // relative to its own folder
  fs::create_symlink("sub/nuevo", dir_ / "colgante");
  struct Caso {
    const char* nombre;
    int error;            // 0: written
    const char* escrito;  // the file that holds the bytes
  };
  const Caso casos[] = {
      {"nulo", ENOTSUP, nullptr},       {"fifo", ENOTSUP, nullptr},      {"a_fifo", ENOTSUP, nullptr},
      {"a_a_fifo", ENOTSUP, nullptr},   {"sub", EISDIR, nullptr},        {"a_carpeta", EISDIR, nullptr},
      {"bucle_a", ELOOP, nullptr},      {"a_real", 0, "sub/real"},       {"sub/otro", 0, "sub/real"},
      {"colgante", 0, "sub/nuevo"},     {"nuevo", 0, "nuevo"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string path = (dir_ / c.nombre).string();
    std::string destino;
    int error = -1;
    EXPECT_EQ(platform::ResolveReplaceDestination(path, &destino, &error), c.error == 0);
    EXPECT_EQ(error, c.error);
    errno = 0;
    const bool escrito = platform::ReplaceFileContents(path, c.nombre);
    EXPECT_EQ(escrito, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
      continue;
    }
    EXPECT_EQ(fs::weakly_canonical(destino), fs::weakly_canonical(dir_ / c.escrito));
    EXPECT_EQ(Lee(dir_ / c.escrito), c.nombre);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir_ / "sub")));
  for (const char* enlace : {"nulo", "a_fifo", "a_a_fifo", "a_carpeta", "a_real", "sub/otro", "colgante"}) {
    EXPECT_TRUE(fs::is_symlink(dir_ / enlace)) << enlace;
  }
  // Nothing is left beside the refused paths.
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos) << e.path();
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
