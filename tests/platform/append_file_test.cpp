#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/append_file.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

class AppendingWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("setara_anade_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The bytes go at the end, a missing file is made; an append that is not
// finished, or whose last write failed, is taken back whole: the file has
// its old bytes and size again, and the first failure's reason stays.
TEST_F(AppendingWrite, AddsAtTheEndAndTakesBackWhatIsNotFinished) {
  const std::string f = (dir_ / "f.txt").string();
  ASSERT_TRUE(platform::AppendToFile(f, "one\n"));
  ASSERT_TRUE(platform::AppendToFile(f, "two\n"));
  EXPECT_EQ(prueba::LeeFichero(f), "one\ntwo\n");
  {
    platform::AppendingWrite anade;
    ASSERT_TRUE(anade.Open(f));
    ASSERT_TRUE(anade.Write("three\n"));
    EXPECT_EQ(prueba::LeeFichero(f), "one\ntwo\nthree\n");
  }
  EXPECT_EQ(prueba::LeeFichero(f), "one\ntwo\n");
  platform::AppendingWrite dos;
  int error = 0;
  ASSERT_TRUE(dos.Open(f, &error));
  EXPECT_FALSE(dos.Open(f, &error));
  EXPECT_EQ(error, EBUSY);
  EXPECT_TRUE(dos.Finish(&error));
  EXPECT_FALSE(dos.Write("late", &error));
  EXPECT_EQ(error, EBADF);
  EXPECT_EQ(prueba::LeeFichero(f), "one\ntwo\n");
}

// Under the process's file size limit, a write that would cross it is
// refused (EFBIG) before a byte of it goes, so the limit's signal never ends
// the caller, and what the append wrote before is taken back; one within
// the limit goes. On a full disk the same: ENOSPC, the file as it was.
TEST_F(AppendingWrite, ASizeLimitOrAFullDiskLeavesTheFileAsItWas) {
  const std::string f = (dir_ / "f.txt").string();
  prueba::EscribeFichero(f, std::string(900, 'o'));
  const std::optional<int> r = prueba::EnHijoConLimite([&] {
    ::signal(SIGXFSZ, SIG_DFL);  // as a user's shell leaves it
    const struct rlimit limite = {1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    platform::AppendingWrite anade;
    int error = 0;
    if (!anade.Open(f, &error) || !anade.Write(std::string(50, 'a'), &error)) return 124;
    if (anade.Write(std::string(100, 'b'), &error) || error != EFBIG) return 123;
    // Taken back at once, not only when the append ends.
    struct stat st {};
    if (::stat(f.c_str(), &st) != 0 || st.st_size != 900) return 120;
    if (anade.Finish(&error) || error != EFBIG) return 122;
    return platform::AppendToFile(f, std::string(100, 'c'), &error) ? 0 : 121;
  });
  EXPECT_EQ(r, std::optional<int>(0));
  EXPECT_EQ(prueba::LeeFichero(f), std::string(900, 'o') + std::string(100, 'c'));

  const fs::path llena_dir = dir_ / "llena";
  fs::create_directories(llena_dir);
  prueba::EscribeFichero(llena_dir / "g.txt", "old");
  prueba::CarpetaLlena llena(llena_dir);
  if (!llena.motivo().empty()) GTEST_SKIP() << llena.motivo();
  int error = 0;
  EXPECT_FALSE(platform::AppendToFile((llena_dir / "g.txt").string(), std::string(1 << 20, 'x'), &error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(prueba::LeeFichero(llena_dir / "g.txt"), "old");
}

// A file the append made, into which nothing of it could go (a file size
// limit of 0 or 1 byte, the limit's signal ignored or not; a full disk), is
// removed: nothing new is left. The file made is found by what the append
// holds, not by its name: moved elsewhere meanwhile it is still the one
// removed, and the file that took its name stays. A file that was there
// before stays, empty as it was.
TEST_F(AppendingWrite, AFileTheAppendMadeAndCouldNotWriteIsRemoved) {
  const std::string nuevo = (dir_ / "nuevo.txt").string();
  const std::string vacio = (dir_ / "vacio.txt").string();
  prueba::EscribeFichero(vacio, "");
  for (const rlim_t tope : {rlim_t{0}, rlim_t{1}}) {
    for (const bool ignorada : {true, false}) {
      SCOPED_TRACE(std::to_string(tope) + (ignorada ? " ignored" : " default"));
      const std::optional<int> r = prueba::EnHijoConLimite([&] {
        ::signal(SIGXFSZ, ignorada ? SIG_IGN : SIG_DFL);
        const struct rlimit limite = {tope, tope};
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
        int error = 0;
        if (platform::AppendToFile(nuevo, "section\n", &error) || error != EFBIG) return 124;
        if (platform::AppendToFile(vacio, "section\n", &error) || error != EFBIG) return 123;
        return 0;
      });
      EXPECT_EQ(r, std::optional<int>(0));
      EXPECT_FALSE(fs::exists(fs::symlink_status(nuevo)));
      ASSERT_TRUE(fs::exists(vacio));
      EXPECT_EQ(fs::file_size(vacio), 0u);
    }
  }

  const std::string movido = (dir_ / "movido.txt").string();
  const std::optional<int> r = prueba::EnHijoConLimite([&] {
    const struct rlimit limite = {0, 0};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    platform::AppendingWrite anade;
    int error = 0;
    if (!anade.Open(nuevo, &error)) return 124;
    // Another takes the name; the file made goes on elsewhere.
    if (::rename(nuevo.c_str(), movido.c_str()) != 0) return 123;
    prueba::EscribeFichero(nuevo, "");
    if (anade.Write("x", &error) || error != EFBIG) return 122;
    return anade.Finish(&error) ? 121 : 0;
  });
  EXPECT_EQ(r, std::optional<int>(0));
  EXPECT_FALSE(fs::exists(movido));
  EXPECT_TRUE(fs::exists(nuevo));
  fs::remove(nuevo);

  // An append left unfinished takes its file back too.
  {
    platform::AppendingWrite anade;
    ASSERT_TRUE(anade.Open(nuevo));
    EXPECT_TRUE(fs::exists(nuevo));
  }
  EXPECT_FALSE(fs::exists(nuevo));
  // One that went keeps its file, even with nothing in it.
  EXPECT_TRUE(platform::AppendToFile(nuevo, ""));
  EXPECT_TRUE(fs::exists(nuevo));
  fs::remove(nuevo);

  const fs::path llena_dir = dir_ / "llena";
  fs::create_directories(llena_dir);
  prueba::CarpetaLlena llena(llena_dir);
  if (!llena.motivo().empty()) GTEST_SKIP() << llena.motivo();
  int error = 0;
  EXPECT_FALSE(platform::AppendToFile((llena_dir / "nuevo.txt").string(), std::string(1 << 20, 'x'), &error));
  EXPECT_EQ(error, ENOSPC);
  EXPECT_FALSE(fs::exists(llena_dir / "nuevo.txt"));
}

// The file is opened through the write door: what is no regular file is
// refused, and nothing is written to it.
TEST_F(AppendingWrite, WhatIsNoRegularFileIsRefused) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "carpeta");
  platform::AppendingWrite anade;
  int error = 0;
  EXPECT_FALSE(anade.Open((dir_ / "fifo").string(), &error));
  EXPECT_EQ(error, ENOTSUP);
  EXPECT_FALSE(anade.Open((dir_ / "carpeta").string(), &error));
  EXPECT_EQ(error, EISDIR);
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
