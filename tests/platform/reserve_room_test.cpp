// Room held on a file system for the bytes a file will still take.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/reserve_room.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

off_t Tamano(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? st.st_size : -1;
}

// On a file system that cannot hold room as such (ramfs here, as ext2), the
// room held for bytes written over the file stays the file's until they
// come: the file ends later, in zeros after its old bytes, and is cut to
// its end by its writer. Given back at once, the room would be anybody's
// again before the copy is written, and a full disk would then cut the
// copy with the old bytes already written over. Room for lines added at
// the end is only shown, the size kept.
TEST(ReserveRoom, RoomWrittenOverStaysTheFilesWhereTheFileSystemHoldsNone) {
  prueba::DirectorioTemporal dir;
  const fs::path carpeta = dir.path() / "ram";
  fs::create_directories(carpeta);
  const fs::path fichero = carpeta / "viejo.txt";
  // In a child of its own, alone in its own mount namespace: the mount is
  // gone with it, and no other thread of the tests stands in the way of
  // the namespace (the system refuses one to a process whose threads share
  // their folders).
  std::string errores;
  const std::optional<int> hecho = prueba::EnHijoConLimite(
      [&]() -> int {
        if (::unshare(CLONE_NEWNS) != 0) return 100;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 101;
        if (::mount("ramfs", carpeta.c_str(), "ramfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0) return 102;
        prueba::EscribeFichero(fichero, "viejo");
        const int fd = ::open(fichero.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return 103;
        // A file system that holds room itself has nothing to show here.
        if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 5, 10) == 0 || (errno != EOPNOTSUPP && errno != ENOSYS)) return 104;
        if (platform::ReserveRoomAfterEnd(fd, 5, 8192, platform::RoomUse::kAppended) != 0) return 1;
        if (Tamano(fd) != 5) return 2;
        if (platform::ReserveRoomAfterEnd(fd, 5, 8192, platform::RoomUse::kWrittenOver) != 0) return 3;
        if (Tamano(fd) != 5 + 8192) return 4;
        if (prueba::LeeFichero(fichero) != "viejo" + std::string(8192, '\0')) return 5;
        ::close(fd);
        return 0;
      },
      std::chrono::seconds(30), &errores);
  ASSERT_TRUE(hecho.has_value()) << errores;
  // Only where the system gives no mount namespace at all (not the
  // superuser, no user namespaces) is the case left untried.
  if (*hecho >= 100 && *hecho <= 102 && ::geteuid() != 0) GTEST_SKIP() << "no private ramfs mount: " << *hecho;
  if (*hecho == 104) GTEST_SKIP() << "this ramfs holds room itself";
  EXPECT_EQ(*hecho, 0) << errores;
  EXPECT_FALSE(fs::exists(fichero)) << "the mount went with the child";
}

// Room past the file size limit is none: refused before a byte is written,
// without the limit's signal, whatever the use, and the file keeps its size.
TEST(ReserveRoom, RoomPastTheFileSizeLimitIsRefused) {
  prueba::DirectorioTemporal dir;
  const fs::path fichero = dir.path() / "f.txt";
  prueba::EscribeFichero(fichero, "viejo");
  const std::optional<int> respuesta = prueba::EnHijoConLimite([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limite = {1000, 1000};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    if (!platform::PassesFileSizeLimit(5, 996) || platform::PassesFileSizeLimit(5, 995)) return 1;
    const int fd = ::open(fichero.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 2;
    for (const platform::RoomUse uso : {platform::RoomUse::kAppended, platform::RoomUse::kWrittenOver}) {
      if (platform::ReserveRoomAfterEnd(fd, 5, 996, uso) != EFBIG || Tamano(fd) != 5) return 3;
    }
    ::close(fd);
    return 0;
  });
  EXPECT_EQ(respuesta, std::optional<int>(0));
  EXPECT_EQ(prueba::LeeFichero(fichero), "viejo");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
