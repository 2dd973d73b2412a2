/*
 * Checks the key store that platform::Registry() hands out: where its file lies, how string, dword
 * and binary values survive a write and a read, and what happens to badly written values. The
 * fixture points SETARA_HOME at a folder made for the running test, so the default store starts
 * without keys from the user's own. That variable and the path given to SetRegistryFile outlast a
 * single test, so they are set before each test and reset after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>

#include "platform/known_folders.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and neighbouring tests out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("reg-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    const char* antes = std::getenv("SETARA_HOME");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    if (antes != nullptr) home_antes_ = antes;
    ::setenv("SETARA_HOME", dir_.c_str(), 1);
    platform::SetRegistryFile("");
  }
  void TearDown() override {
    platform::SetRegistryFile("");
    if (home_antes_.empty()) ::unsetenv("SETARA_HOME");
    else ::setenv("SETARA_HOME", home_antes_.c_str(), 1);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string home_antes_;
};

TEST_F(RegistryTest, StoreLivesInTheConfigurationFolderUnderSetaraHome) {
  EXPECT_EQ(platform::UserRoot(), dir_.string());
  EXPECT_EQ(platform::ConfigurationFolder(), dir_.string() + "/.config/setara");
  EXPECT_EQ(platform::Registry().path(), dir_.string() + "/.config/setara/registry.ini");
  // An explicit file takes precedence over the one derived from SETARA_HOME.
  platform::SetRegistryFile((dir_ / "otro.ini").string());
  EXPECT_EQ(platform::Registry().path(), (dir_ / "otro.ini").string());
}

TEST_F(RegistryTest, ValuesRoundTripAndNamesIgnoreCase) {
  using platform::RegistryRoot;
  using platform::RegistryValue;
  platform::KeyStore store = platform::Registry();
  EXPECT_FALSE(store.KeyExists(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C"));
  ASSERT_TRUE(store.WriteValue(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Version",
                               RegistryValue::String("3.25")));
  // Another case and extra backslashes at both ends must still reach the key written above;
  // "nivel" is read back below through the first spelling.
  ASSERT_TRUE(store.WriteValue(RegistryRoot::kLocalMachine, "\\software\\vantor p&c\\base de datos meltrix\\",
                               "Nivel", RegistryValue::Dword(0xA0B0C0D0)));
  ASSERT_TRUE(store.WriteValue(RegistryRoot::kCurrentUser, "Software\\Setara", "", RegistryValue::Binary({1, 2, 255})));
  ASSERT_TRUE(store.WriteValue(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Texto",
                               RegistryValue::String("dword:1")));

  RegistryValue v;
  ASSERT_TRUE(store.ReadValue(RegistryRoot::kLocalMachine, "SOFTWARE\\VANTOR P&C\\BASE DE DATOS MELTRIX", "VERSION", &v));
  EXPECT_EQ(v.type, platform::RegistryType::kString);
  // The length 5 counts the literal's closing zero: string data is four characters plus a
  // terminator.
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string("3.25", 5));
  ASSERT_TRUE(store.ReadValue(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "nivel", &v));
  EXPECT_EQ(v.type, platform::RegistryType::kDword);
  // A dword's data is its four bytes, lowest first, so 0xA0B0C0D0 starts with 0xD0.
  EXPECT_EQ(v.data, (std::vector<uint8_t>{0xD0, 0xC0, 0xB0, 0xA0}));
  ASSERT_TRUE(store.ReadValue(RegistryRoot::kCurrentUser, "Software\\Setara", "", &v));
  EXPECT_EQ(v.type, platform::RegistryType::kBinary);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{1, 2, 255}));
  ASSERT_TRUE(store.ReadValue(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Texto", &v));
  EXPECT_EQ(v.type, platform::RegistryType::kString);  // a text that looks like a number stays a text

  EXPECT_TRUE(store.KeyExists(RegistryRoot::kLocalMachine, "software\\vantor p&c\\base de datos meltrix"));
  // The two roots are separate: the same path under the other one finds nothing.
  EXPECT_FALSE(store.ReadValue(RegistryRoot::kCurrentUser, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Version", &v));
  EXPECT_FALSE(store.ReadValue(RegistryRoot::kLocalMachine, "SOFTWARE\\Vantor P&C\\Base de datos Meltrix", "Otro", &v));
}

TEST_F(RegistryTest, MalformedValuesAreNotRead) {
  const fs::path p = dir_ / "r.ini";
  // A and B hold characters that are not hex digits, and C has nine hex digits where 32 bits take
  // eight. D has no quotes or type prefix and is still read, as text.
  std::ofstream(p) << "[HKEY_LOCAL_MACHINE\\K]\nA=dword:xyz\nB=hex:0g\nC=dword:123456789\nD=sin comillas\n";
  platform::KeyStore store(p.string());
  platform::RegistryValue v;
  EXPECT_FALSE(store.ReadValue(platform::RegistryRoot::kLocalMachine, "K", "A", &v));
  EXPECT_FALSE(store.ReadValue(platform::RegistryRoot::kLocalMachine, "K", "B", &v));
  EXPECT_FALSE(store.ReadValue(platform::RegistryRoot::kLocalMachine, "K", "C", &v));
  ASSERT_TRUE(store.ReadValue(platform::RegistryRoot::kLocalMachine, "K", "D", &v));
  // Twelve characters and the terminator make 13.
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), std::string("sin comillas", 13));
}

}  // namespace
