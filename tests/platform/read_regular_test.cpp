#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "platform/read_regular.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

class ReadRegular : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("setara_lectura_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "carpeta");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Only a regular file is read, named straight or through a link: a FIFO
// nobody writes (which a plain open waits on for ever), a device and a
// folder are refused at once with their reason and named on standard error,
// and never opened at all (a device's driver would run, a FIFO's writer
// wake). The device is a null device made in the test's folder, never at /dev.
TEST_F(ReadRegular, OnlyARegularFileIsReadAndNothingIsWaitedOn) {
  std::ofstream(dir_ / "fichero.txt", std::ios::binary) << "uno\r\ndos";
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", dir_ / "a_fifo");
  fs::create_symlink("fichero.txt", dir_ / "a_fichero");
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir_ / "nulo", prueba::Dispositivo::kNulo);
  const struct {
    const char* nombre;
    int error;  // 0: read
  } casos[] = {
      {"fichero.txt", 0}, {"a_fichero", 0},      {"fifo", ENOTSUP},     {"a_fifo", ENOTSUP},
      {"carpeta", EISDIR}, {"no_esta", ENOENT}, {"nulo", ENOTSUP},
  };
  for (const auto& c : casos) {
    if (std::string(c.nombre) == "nulo" && !sin_dispositivo.empty()) continue;
    SCOPED_TRACE(c.nombre);
    const std::string path = (dir_ / c.nombre).string();
    const bool no_regular = c.error == ENOTSUP || c.error == EISDIR;
    // Whatever opens what the name leads to shows here (a watch opens nothing).
    const int vigia = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(vigia, 0);
    if (no_regular) {
      ASSERT_GE(::inotify_add_watch(vigia, path.c_str(), IN_OPEN), 0) << std::strerror(errno);
    }
    testing::internal::CaptureStderr();
    int error = -1;
    std::string bytes = "previo";
    const bool leido = platform::ReadRegularFile(path, &bytes, &error);
    const std::string dicho = testing::internal::GetCapturedStderr();
    EXPECT_EQ(leido, c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(bytes, c.error == 0 ? "uno\r\ndos" : "");
    EXPECT_EQ(dicho.find(path + " is not a regular file") != std::string::npos, no_regular) << dicho;
    // The descriptor is blocking and closed on exec.
    const int fd = platform::OpenRegularForReading(path, &error);
    EXPECT_EQ(fd >= 0, c.error == 0);
    if (fd >= 0) {
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
      EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
      ::close(fd);
    }
    // Every other way in keeps the same rule: the start of a file, a
    // stream, a look whether it opens, the crash handler's open.
    std::string inicio = "previo";
    EXPECT_EQ(platform::ReadRegularFileStart(path, 3, &inicio, &error), c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(inicio, c.error == 0 ? "uno" : "");
    std::FILE* flujo = platform::OpenRegularFileForReading(path, "rb", &error);
    EXPECT_EQ(flujo != nullptr, c.error == 0);
    EXPECT_EQ(error, c.error);
    if (flujo != nullptr) {
      char linea[8] = {};
      EXPECT_NE(std::fgets(linea, sizeof linea, flujo), nullptr);
      EXPECT_STREQ(linea, "uno\r\n");
      std::fclose(flujo);
    }
    EXPECT_EQ(platform::CanReadRegularFile(path), c.error == 0);
    const int seguro = platform::OpenRegularForReadingSignalSafe(path.c_str());
    EXPECT_EQ(seguro >= 0 ? 0 : errno, c.error);
    if (seguro >= 0) ::close(seguro);
    if (no_regular) {
      alignas(struct inotify_event) char sucesos[4096];
      EXPECT_LT(::read(vigia, sucesos, sizeof sucesos), 0) << "opened";
    }
    ::close(vigia);
  }
  // A C caller's null path is a file that is not there.
  int error = 0;
  EXPECT_EQ(platform::OpenRegularFileForReading(static_cast<const char*>(nullptr), "rb", &error), nullptr);
  EXPECT_EQ(error, ENOENT);
  // A reader of the program's own files takes the same rule.
  std::ofstream(dir_ / "bien.ini", std::ios::binary) << "[A]\r\nb=1\r\n";
  platform::IniFile ini;
  EXPECT_TRUE(ini.Load((dir_ / "bien.ini").string()));
  EXPECT_FALSE(ini.Load((dir_ / "fifo").string()));
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// A file over the limit is refused unread; its start is read up to the
// count asked, a shorter file whole.
TEST_F(ReadRegular, AFileOverTheLimitIsRefused) {
  std::ofstream(dir_ / "grande", std::ios::binary) << std::string(100, 'a');
  std::string bytes;
  int error = 0;
  EXPECT_FALSE(platform::ReadRegularFile((dir_ / "grande").string(), &bytes, &error, 99));
  EXPECT_EQ(error, EFBIG);
  EXPECT_TRUE(platform::ReadRegularFile((dir_ / "grande").string(), &bytes, &error, 100));
  EXPECT_EQ(bytes.size(), 100u);
  for (const std::size_t n : {0u, 1u, 99u, 100u, 70000u}) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(platform::ReadRegularFileStart((dir_ / "grande").string(), n, &bytes, &error));
    EXPECT_EQ(bytes, std::string(std::min<std::size_t>(n, 100), 'a'));
  }
}

// What the test does between the door's look at a name and its open.
std::function<void(const char*)> g_entre_mirar_y_abrir;

class EntreMirarYAbrir {
 public:
  explicit EntreMirarYAbrir(std::function<void(const char*)> accion) {
    g_entre_mirar_y_abrir = std::move(accion);
    platform::SetBetweenLookAndOpenForTests([](const char* path) { g_entre_mirar_y_abrir(path); });
  }
  ~EntreMirarYAbrir() {
    platform::SetBetweenLookAndOpenForTests(nullptr);
    g_entre_mirar_y_abrir = nullptr;
  }
  EntreMirarYAbrir(const EntreMirarYAbrir&) = delete;
  EntreMirarYAbrir& operator=(const EntreMirarYAbrir&) = delete;
};

// A name looked at as a regular file and turned into something else before
// the open (a FIFO nobody writes, another regular file) is refused, named
// on standard error, and never waited on, by every way through the door.
TEST_F(ReadRegular, ANameSwappedBetweenTheLookAndTheOpenIsRefusedWithoutWaiting) {
  const struct {
    const char* nombre;
    bool fifo;  // what takes the name: a FIFO, or another regular file
    int error;
    const char* dicho;
  } casos[] = {
      {"fifo", true, ENOTSUP, " is not a regular file"},
      {"otro", false, EAGAIN, " was replaced while it was opened"},
  };
  // Each way through the door: whether it opened, the reason when it did not.
  const struct {
    const char* nombre;
    std::function<bool(const std::string&, int*)> abre;
  } puertas[] = {
      {"descriptor",
       [](const std::string& path, int* error) {
         const int fd = platform::OpenRegularForReading(path, error);
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }},
      {"whole file",
       [](const std::string& path, int* error) {
         std::string bytes;
         return platform::ReadRegularFile(path, &bytes, error);
       }},
      {"crash handler",
       [](const std::string& path, int* error) {
         const int fd = platform::OpenRegularForReadingSignalSafe(path.c_str());
         *error = errno;
         if (fd >= 0) ::close(fd);
         return fd >= 0;
       }},
  };
  for (const auto& c : casos) {
    for (const auto& p : puertas) {
      SCOPED_TRACE(std::string(c.nombre) + ", " + p.nombre);
      const std::string path = (dir_ / (std::string(c.nombre) + " " + p.nombre)).string();
      const fs::path otro = dir_ / "otro.txt";
      std::ofstream(path, std::ios::binary) << "mirado";
      std::ofstream(otro, std::ios::binary) << "puesto";
      // The open runs in a child with a time limit: one that waits on the
      // FIFO is ended there, and the case fails instead of hanging.
      EntreMirarYAbrir entre([&](const char* mirado) {
        if (path != mirado) return;
        const bool cambiado = c.fifo ? ::unlink(mirado) == 0 && ::mkfifo(mirado, 0600) == 0
                                     : ::rename(otro.c_str(), mirado) == 0;
        if (!cambiado) ::_exit(254);
      });
      std::string dicho;
      const std::optional<int> respuesta = prueba::EnHijoConLimite(
          [&] {
            int error = 0;
            return p.abre(path, &error) ? 255 : error;
          },
          std::chrono::seconds(20), &dicho);
      ASSERT_TRUE(respuesta.has_value()) << "the open waited on the FIFO";
      EXPECT_NE(*respuesta, 254) << "the name was not swapped";
      EXPECT_NE(*respuesta, 255) << "what was put at the name was opened";
      EXPECT_EQ(*respuesta, c.error) << std::strerror(*respuesta);
      // The crash handler's open says nothing.
      const bool dice = std::string(p.nombre) != "crash handler";
      EXPECT_EQ(dicho.find(path + c.dicho) != std::string::npos, dice) << dicho;
      EXPECT_EQ(fs::is_fifo(path), c.fifo);
    }
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
