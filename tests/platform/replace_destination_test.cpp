#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "platform/replace_destination.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

std::string Lee(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Every door that writes refuses the path with EACCES, and opens nothing.
void EveryDoorRefuses(const std::string& path) {
  int error = 0;
  EXPECT_FALSE(platform::ResolveReplaceDestination(path, nullptr, &error));
  EXPECT_EQ(error, EACCES);
  for (const int modo : {O_TRUNC, O_APPEND}) {
    EXPECT_EQ(platform::OpenRegularForWriting(path, modo, &error), -1);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(platform::OpenUserDestinationForWriting(path, modo, &error), -1);
    EXPECT_EQ(error, EACCES);
  }
  EXPECT_EQ(platform::OpenUserDestinationAnew(path, nullptr, &error), -1);
  EXPECT_EQ(error, EACCES);
  platform::ReplacingWrite copia;
  EXPECT_EQ(copia.Open(path, &error), -1);
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(platform::OpenRegularFileForWriting(path, "wb"), nullptr);
  EXPECT_FALSE(platform::ReplaceFileContents(path, "[0] OK"));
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
  // A sticky world-writable folder, as /tmp is.
  fs::path Comun() {
    const fs::path comun = dir_ / "comun";
    fs::create_directories(comun);
    EXPECT_EQ(::chmod(comun.c_str(), 01777), 0);
    return comun;
  }
  fs::path dir_;
};

// Every replacing write goes through one check, and every write in place
// opens its file through it: a path that is a device, a FIFO or a folder
// (named straight or through links) is refused with its reason and stays as it
// was, the device unwritten and a FIFO nobody reads never waited on; a link
// stays a link and the file it names, or the missing file a dangling link
// names, gets the bytes. The device is a null device made in the test's
// folder, watched for writes.
TEST_F(ReplaceDestination, RefusesWhatIsNotARegularFileAndWritesThroughLinks) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir_ / "nulo", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(dir_ / "nulo");
  fs::create_symlink("nulo", dir_ / "a_nulo");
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
  std::vector<Caso> casos = {
      {"fifo", ENOTSUP, nullptr},       {"a_fifo", ENOTSUP, nullptr},
      {"a_a_fifo", ENOTSUP, nullptr},   {"sub", EISDIR, nullptr},        {"a_carpeta", EISDIR, nullptr},
      {"bucle_a", ELOOP, nullptr},      {"a_real", 0, "sub/real"},       {"sub/otro", 0, "sub/real"},
      {"colgante", 0, "sub/nuevo"},     {"nuevo", 0, "nuevo"},
  };
  if (sin_dispositivo.empty()) {
    casos.push_back({"nulo", ENOTSUP, nullptr});
    casos.push_back({"a_nulo", ENOTSUP, nullptr});
  }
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
  // Written in place, appended to or started again.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string("in place ") + c.nombre);
    const std::string path = (dir_ / c.nombre).string();
    for (const int modo : {O_APPEND, O_TRUNC}) {
      const std::string antes = c.escrito != nullptr ? Lee(dir_ / c.escrito) : "";
      int error = -1;
      const int fd = platform::OpenRegularForWriting(path, modo, &error);
      EXPECT_EQ(fd >= 0, c.error == 0);
      EXPECT_EQ(error, c.error);
      if (fd < 0) continue;
      EXPECT_EQ(::write(fd, "+", 1), 1);
      ::close(fd);
      if (c.escrito == nullptr) continue;
      EXPECT_EQ(Lee(dir_ / c.escrito), modo == O_APPEND ? antes + "+" : "+");
    }
  }
  if (sin_dispositivo.empty()) {
    EXPECT_FALSE(vigia.Escrito()) << vigia.Motivo();
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir_ / "nulo")));
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir_ / "sub")));
  for (const char* enlace : {"a_nulo", "a_fifo", "a_a_fifo", "a_carpeta", "a_real", "sub/otro", "colgante"}) {
    EXPECT_TRUE(fs::is_symlink(dir_ / enlace)) << enlace;
  }
  // Nothing is left beside the refused paths.
  for (const auto& e : fs::directory_iterator(dir_)) {
    EXPECT_EQ(e.path().filename().string().find(".XXXXXX"), std::string::npos) << e.path();
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// A library's replacing write: the copy made beside the file takes its place
// only on Commit, keeps the permissions of the file it replaces (a new one
// gets what the umask leaves), goes through the user's links to the file they
// name, and is gone when not committed. What is not a regular file is refused
// with its reason before any copy is made.
TEST_F(ReplaceDestination, AReplacingWriteTakesThePlaceOnlyWhenCommittedAndKeepsThePermissions) {
  const mode_t mascara = ::umask(027);
  std::ofstream(dir_ / "privado") << "viejo";
  ASSERT_EQ(::chmod((dir_ / "privado").c_str(), 0600), 0);
  fs::create_symlink("privado", dir_ / "a_privado");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  struct Caso {
    const char* nombre;
    const char* escrito;
    mode_t modo;
  };
  for (const Caso& c : {Caso{"privado", "privado", 0600}, Caso{"a_privado", "privado", 0600},
                        Caso{"nuevo", "nuevo", 0640}}) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = fs::exists(dir_ / c.escrito) ? Lee(dir_ / c.escrito) : "";
    {
      platform::ReplacingWrite abandonada;
      const int fd = abandonada.Open((dir_ / c.nombre).string());
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::write(fd, "a medias", 8), 8);
    }
    EXPECT_EQ(fs::exists(dir_ / c.escrito) ? Lee(dir_ / c.escrito) : "", antes);
    platform::ReplacingWrite copia;
    int error = -1;
    const int fd = copia.Open((dir_ / c.nombre).string(), &error);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(::write(fd, "nuevo", 5), 5);
    EXPECT_EQ(fs::exists(dir_ / c.escrito) ? Lee(dir_ / c.escrito) : "", antes);
    ASSERT_TRUE(copia.Commit(&error));
    EXPECT_EQ(Lee(dir_ / c.escrito), "nuevo");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / c.escrito).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.modo);
  }
  EXPECT_TRUE(fs::is_symlink(dir_ / "a_privado"));
  for (const auto& [nombre, motivo] : {std::pair<const char*, int>{"fifo", ENOTSUP}, {"sub", EISDIR}}) {
    SCOPED_TRACE(nombre);
    platform::ReplacingWrite copia;
    int error = 0;
    EXPECT_EQ(copia.Open((dir_ / nombre).string(), &error), -1);
    EXPECT_EQ(error, motivo);
    EXPECT_FALSE(copia.Commit(&error));
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));
  std::vector<std::string> quedan;
  for (const auto& e : fs::directory_iterator(dir_)) quedan.push_back(e.path().filename().string());
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"a_privado", "fifo", "nuevo", "privado", "sub"}));
  ::umask(mascara);
}

// A link another user left in a sticky world-writable folder (as in /tmp) is
// never followed, whatever the kernel's own guard says, at the last part of
// the path or at a folder on the way: the user's file it names keeps its
// bytes, and no file is made where it leads. A link of the user's own, or of
// the folder's owner, is followed as before. The other user is a uid nobody
// has here.
TEST_F(ReplaceDestination, RefusesALinkAnotherUserPlantedInAStickyFolder) {
  const fs::path comun = Comun();
  std::ofstream(dir_ / "victima") << "precious data";
  constexpr uid_t kOtro = 54321;
  fs::create_symlink(dir_ / "victima", comun / "ajeno");
  if (::lchown((comun / "ajeno").c_str(), kOtro, kOtro) != 0) GTEST_SKIP() << "no link can be given to another user";
  // A folder of the same name as one the user means, leading to the user's own files.
  fs::create_symlink(dir_, comun / "carpeta");
  ASSERT_EQ(::lchown((comun / "carpeta").c_str(), kOtro, kOtro), 0);
  fs::create_symlink(dir_ / "victima", comun / "propio");
  // Through a second link of the user's own, the planted one is still met.
  fs::create_symlink(comun / "ajeno", dir_ / "hacia_ajeno");
  fs::create_symlink(comun / "carpeta", dir_ / "hacia_carpeta");
  for (const char* nombre : {"comun/ajeno", "hacia_ajeno", "comun/carpeta/victima", "hacia_carpeta/victima",
                             "comun/carpeta/nuevo", "comun/carpeta/sub/../victima"}) {
    SCOPED_TRACE(nombre);
    const std::string path = (dir_ / nombre).string();
    EveryDoorRefuses(path);
    EXPECT_EQ(Lee(dir_ / "victima"), "precious data");
    EXPECT_FALSE(fs::exists(dir_ / "nuevo"));
  }
  EXPECT_EQ(platform::OpenRegularForWritingSignalSafe((comun / "ajeno").c_str(), O_TRUNC, 0666), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(Lee(dir_ / "victima"), "precious data");
  const int fd = platform::OpenRegularForWriting((comun / "propio").string(), O_TRUNC, nullptr);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "mio", 3), 3);
  ::close(fd);
  EXPECT_EQ(Lee(dir_ / "victima"), "mio");
  // The folder's owner may leave links there for others.
  ASSERT_EQ(::chown(comun.c_str(), kOtro, kOtro), 0);
  std::FILE* f = platform::OpenRegularFileForWriting((comun / "ajeno").string(), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("+", f);
  std::fclose(f);
  EXPECT_EQ(Lee(dir_ / "victima"), "mio+");
  EXPECT_TRUE(platform::ReplaceFileContents((comun / "carpeta" / "victima").string(), "suyo"));
  EXPECT_EQ(Lee(dir_ / "victima"), "suyo");
  // There the user's own link is still the user's, and a third user's is
  // planted.
  EXPECT_TRUE(platform::ReplaceFileContents((comun / "propio").string(), "mio otra vez"));
  EXPECT_EQ(Lee(dir_ / "victima"), "mio otra vez");
  fs::create_symlink(dir_ / "victima", comun / "tercero");
  ASSERT_EQ(::lchown((comun / "tercero").c_str(), kOtro + 1, kOtro + 1), 0);
  EveryDoorRefuses((comun / "tercero").string());
  EXPECT_EQ(Lee(dir_ / "victima"), "mio otra vez");
  EXPECT_TRUE(fs::is_symlink(comun / "ajeno"));
  EXPECT_TRUE(fs::is_symlink(comun / "carpeta"));
}

// A folder another user made in a sticky world-writable folder is never
// written through, whatever it holds (a link to the user's file, which is
// no planted link where it stands, or a new name): the path is refused as a
// planted link is, by every door, and the file keeps its bytes. The user's
// own folder there, root's, and another user's folder elsewhere are written
// in. Rows: the folder on the way, its owner, whether it stands in the
// shared folder, whether it is refused.
TEST_F(ReplaceDestination, NothingIsWrittenThroughAFolderAnotherUserMadeInAStickyFolder) {
  constexpr uid_t kOtro = 54321;
  const fs::path comun = Comun();
  const fs::path victima = dir_ / "victima";
  struct Caso {
    const char* carpeta;
    int dueno;  // -1: the user's
    bool en_comun;
    bool rechazado;
  };
  const Caso casos[] = {{"ajena", kOtro, true, true},
                        {"propia", -1, true, false},
                        {"de_root", 0, true, false},
                        {"ajena_no_compartida", kOtro, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.carpeta);
    const fs::path arriba = (c.en_comun ? comun : dir_) / c.carpeta;
    const fs::path carpeta = arriba / "B";
    fs::create_directories(carpeta);
    fs::create_symlink(victima, carpeta / "out");
    for (const fs::path& p : {arriba, carpeta, carpeta / "out"}) {
      if (c.dueno >= 0 && ::lchown(p.c_str(), static_cast<uid_t>(c.dueno), static_cast<gid_t>(c.dueno)) != 0) {
        GTEST_SKIP() << "no folder can be given to another user";
      }
    }
    ASSERT_EQ(::chmod(arriba.c_str(), 0777), 0);
    for (const char* nombre : {"out", "nuevo"}) {
      SCOPED_TRACE(nombre);
      prueba::EscribeFichero(victima, "precious data");
      const std::string path = (carpeta / nombre).string();
      if (c.rechazado) {
        EveryDoorRefuses(path);
      } else {
        EXPECT_TRUE(platform::ReplaceFileContents(path, "[0] OK"));
      }
      const bool por_enlace = std::string(nombre) == "out";
      EXPECT_EQ(Lee(victima), por_enlace && !c.rechazado ? "[0] OK" : "precious data");
      EXPECT_EQ(fs::exists(carpeta / "nuevo"), !por_enlace && !c.rechazado);
    }
    EXPECT_TRUE(fs::is_symlink(carpeta / "out"));
  }
}

// Only a folder both sticky and world-writable is shared that way: in any
// other a link of another user's is followed as the kernel follows it, for
// every kind of open. Rows: the folder's mode, whether the link is refused.
TEST_F(ReplaceDestination, ALinkOfAnotherUserIsRefusedOnlyInAStickyWorldWritableFolder) {
  constexpr uid_t kOtro = 54321;
  struct Caso {
    mode_t carpeta;
    bool rechazado;
  };
  const Caso casos[] = {{01777, true}, {0777, false}, {01755, false}, {01775, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.carpeta));
    const fs::path carpeta = dir_ / ("carpeta_" + std::to_string(c.carpeta));
    fs::create_directories(carpeta);
    ASSERT_EQ(::chmod(carpeta.c_str(), c.carpeta), 0);
    const fs::path victima = dir_ / ("victima_" + std::to_string(c.carpeta));
    std::ofstream(victima) << "precious data";
    fs::create_symlink(victima, carpeta / "enlace");
    if (::lchown((carpeta / "enlace").c_str(), kOtro, kOtro) != 0) GTEST_SKIP() << "no link can be given to another user";
    const std::string path = (carpeta / "enlace").string();
    int error = -1;
    EXPECT_EQ(platform::ResolveReplaceDestination(path, nullptr, &error), !c.rechazado);
    EXPECT_EQ(error, c.rechazado ? EACCES : 0);
    const int fd = platform::OpenRegularForWriting(path, O_APPEND, &error);
    EXPECT_EQ(fd >= 0, !c.rechazado);
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, "+", 1), 1);
      ::close(fd);
    }
    const int seguro = platform::OpenRegularForWritingSignalSafe(path.c_str(), O_APPEND, 0666);
    EXPECT_EQ(seguro >= 0, !c.rechazado);
    if (seguro >= 0) {
      EXPECT_EQ(::write(seguro, "+", 1), 1);
      ::close(seguro);
    }
    platform::ReplacingWrite copia;
    EXPECT_EQ(copia.Open(path, &error) >= 0, !c.rechazado);
    EXPECT_EQ(error, c.rechazado ? EACCES : 0);
    EXPECT_EQ(Lee(victima), c.rechazado ? "precious data" : "precious data++");
    EXPECT_TRUE(fs::is_symlink(carpeta / "enlace"));
  }
}

// A destination the user names for lines may be a FIFO someone reads or a
// device; one that can never take a line (a folder, a socket) or a FIFO
// nobody reads is refused at once, and none of them is replaced. A regular
// file is emptied only when asked.
TEST_F(ReplaceDestination, UserNamedDestinationTakesAReadFifoOrADeviceAndRefusesTheRest) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path enchufe = dir_ / "enchufe";
  const int s = prueba::SocketEnlazadoEn(enchufe);
  ASSERT_GE(s, 0);
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir_ / "nulo", prueba::Dispositivo::kNulo);
  std::ofstream(dir_ / "viejo") << "viejo";
  struct Caso {
    const char* nombre;
    int flags;
    int error;
  };
  std::vector<Caso> casos = {{"fifo", O_APPEND, ENXIO},  {"sub", O_APPEND, EISDIR}, {"enchufe", O_TRUNC, ENOTSUP},
                             {"viejo", O_APPEND, 0},     {"viejo", O_TRUNC, 0},     {"nuevo", O_APPEND, 0}};
  if (sin_dispositivo.empty()) casos.push_back({"nulo", O_TRUNC, 0});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    int error = -1;
    const int fd = platform::OpenUserDestinationForWriting((dir_ / c.nombre).string(), c.flags, &error);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(fd >= 0, c.error == 0);
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, "+", 1), 1);
      ::close(fd);
    }
  }
  EXPECT_EQ(Lee(dir_ / "viejo"), "+");
  EXPECT_EQ(Lee(dir_ / "nuevo"), "+");
  // With a reader the FIFO takes the line, and stays a FIFO.
  const int lector = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(lector, 0);
  int error = -1;
  const int fd = platform::OpenUserDestinationForWriting(fifo.string(), O_TRUNC, &error);
  ASSERT_GE(fd, 0) << std::strerror(error);
  EXPECT_EQ(::write(fd, "linea", 5), 5);
  ::close(fd);
  char leido[8] = {};
  EXPECT_EQ(::read(lector, leido, sizeof leido), 5);
  ::close(lector);
  ::close(s);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(enchufe)));
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// Lines written anew to a destination the user names: an old file is
// deleted and a new one made at the name the links lead to (another hard
// link to the old one keeps its data, the links stay), a missing one is
// made; a device stays the device and a FIFO nobody reads, a folder, a
// socket or a link another user planted in a sticky folder are refused.
TEST_F(ReplaceDestination, UserNamedDestinationWrittenAnewIsANewFileAtTheNameTheLinksLeadTo) {
  std::ofstream(dir_ / "viejo") << "precious data";
  fs::create_hard_link(dir_ / "viejo", dir_ / "copia");
  std::ofstream(dir_ / "sub" / "destino") << "other data";
  fs::create_hard_link(dir_ / "sub" / "destino", dir_ / "copia_destino");
  fs::create_symlink("sub/destino", dir_ / "enlace");
  fs::create_symlink("sub/falta", dir_ / "colgante");
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const fs::path enchufe = dir_ / "enchufe";
  const int s = prueba::SocketEnlazadoEn(enchufe);
  ASSERT_GE(s, 0);
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir_ / "nulo", prueba::Dispositivo::kNulo);
  const fs::path comun = Comun();
  fs::create_symlink(dir_ / "viejo", comun / "ajeno");
  const bool ajeno = ::lchown((comun / "ajeno").c_str(), 54321, 54321) == 0;
  struct Caso {
    const char* nombre;
    const char* destino;  // where the lines go; null: refused
    int error;
  };
  std::vector<Caso> casos = {{"viejo", "viejo", 0},         {"enlace", "sub/destino", 0}, {"colgante", "sub/falta", 0},
                             {"nuevo", "nuevo", 0},         {"fifo", nullptr, ENXIO},     {"sub", nullptr, EISDIR},
                             {"enchufe", nullptr, ENOTSUP}};
  if (sin_dispositivo.empty()) casos.push_back({"nulo", "nulo", 0});
  if (ajeno) casos.push_back({"comun/ajeno", nullptr, EACCES});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::string destino;
    int error = -1;
    const int fd = platform::OpenUserDestinationAnew((dir_ / c.nombre).string(), &destino, &error);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(fd >= 0, c.destino != nullptr);
    if (fd < 0) continue;
    EXPECT_EQ(destino, (dir_ / c.destino).string());
    EXPECT_EQ(::write(fd, "+", 1), 1);
    ::close(fd);
  }
  EXPECT_EQ(Lee(dir_ / "viejo"), "+");
  EXPECT_EQ(Lee(dir_ / "copia"), "precious data");
  EXPECT_EQ(Lee(dir_ / "sub" / "destino"), "+");
  EXPECT_EQ(Lee(dir_ / "copia_destino"), "other data");
  EXPECT_EQ(Lee(dir_ / "sub" / "falta"), "+");
  EXPECT_EQ(Lee(dir_ / "nuevo"), "+");
  EXPECT_TRUE(fs::is_symlink(dir_ / "enlace"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "colgante"));
  EXPECT_TRUE(fs::is_symlink(comun / "ajeno"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir_ / "fifo")));
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(enchufe)));
  ::close(s);
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(dir_ / "nulo")));
  if (!ajeno) GTEST_SKIP() << "no link can be given to another user";
}

// Every write that puts a new file in an old one's place gives it, before it
// takes the name, what the old one had: its permission bits, group (and
// owner, for the superuser), ACL and extended attributes, through a link
// as well; nothing is left wider. A new file follows the umask. Rows: the
// files a user may leave; columns: the doors that replace.
TEST_F(ReplaceDestination, AReplacedFileKeepsItsPermissionsGroupAclAndAttributes) {
  prueba::CarpetaConAtributos carpeta(dir_ / "sub");
  if (!carpeta.motivo().empty()) GTEST_SKIP() << carpeta.motivo();
  struct Puerta {
    const char* nombre;
    std::function<bool(const std::string&)> escribe;  // "nuevo" in the file's place
  };
  const Puerta puertas[] = {
      {"ReplacingWrite",
       [](const std::string& p) {
         platform::ReplacingWrite copia;
         return copia.Open(p) >= 0 && copia.Write("nuevo") && copia.Commit();
       }},
      {"ReplaceFileContents", [](const std::string& p) { return platform::ReplaceFileContents(p, "nuevo"); }},
      {"OpenUserDestinationAnew",
       [](const std::string& p) {
         const int fd = platform::OpenUserDestinationAnew(p, nullptr, nullptr);
         const bool escrito = fd >= 0 && ::write(fd, "nuevo", 5) == 5;
         if (fd >= 0) ::close(fd);
         return escrito;
       }},
  };
  const mode_t mascara = ::umask(027);
  std::vector<std::string> omitidos;
  for (const Puerta& puerta : puertas) {
    for (const prueba::CasoAtributos& c : prueba::CasosAtributos()) {
      for (const bool por_enlace : {false, true}) {
        SCOPED_TRACE(std::string(puerta.nombre) + " " + c.nombre + (por_enlace ? " through a link" : ""));
        const std::string nombre = std::string(puerta.nombre) + "_" + c.nombre + (por_enlace ? "_enlazado" : "");
        const fs::path fichero = dir_ / "sub" / nombre;
        const std::string motivo = prueba::CreaConAtributos(fichero, "viejo", c);
        if (!motivo.empty()) {
          omitidos.push_back(nombre + ": " + motivo);
          continue;
        }
        const prueba::AtributosFichero antes = prueba::LeeAtributos(fichero);
        ASSERT_EQ(antes.acl.empty(), !c.acl);
        ASSERT_EQ(antes.nota.empty(), !c.nota);
        fs::path path = fichero;
        if (por_enlace) {
          path = dir_ / ("a_" + nombre);
          fs::create_symlink(fs::path("sub") / nombre, path);
        }
        ASSERT_TRUE(puerta.escribe(path.string())) << std::strerror(errno);
        EXPECT_EQ(Lee(fichero), "nuevo");
        EXPECT_EQ(prueba::LeeAtributos(fichero), antes);
        if (por_enlace) {
          EXPECT_TRUE(fs::is_symlink(path));
        }
      }
    }
    // A new file follows the umask.
    const fs::path nuevo = dir_ / "sub" / (std::string(puerta.nombre) + "_nuevo");
    ASSERT_TRUE(puerta.escribe(nuevo.string()));
    const prueba::AtributosFichero a = prueba::LeeAtributos(nuevo);
    EXPECT_EQ(a.modo, 0640u) << puerta.nombre;
    EXPECT_EQ(a.dueno, ::geteuid());
  }
  ::umask(mascara);
  // No copy is left beside the files.
  for (const auto& e : fs::directory_iterator(dir_ / "sub")) {
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  // The rows that ran were checked; those that could not be made are named.
  if (!omitidos.empty()) RecordProperty("omitidos", testing::PrintToString(omitidos));
}

// The user's own file is the user's to replace whatever group it has: one
// of a group the user is not in becomes the user's group's, without the old
// group's bits (never wider). One no copy can stand in for is written over
// in place, as editors do, and keeps its owner, group, ACL and mode: a file
// of another owner's whose ACL lets the user write it, one in a folder the
// user may not add to. One the user may not write is refused as the system
// refuses it. Rows: the files; columns: the doors that replace. The user is
// outside every group of the files: another user, as root; else this user
// in a user namespace that maps no group, where a file of another owner's
// cannot be made (those rows are left out).
TEST_F(ReplaceDestination, TheUsersOwnFileIsReplacedWhateverGroupOrOwnerItCannotBeGiven) {
  const prueba::UsuarioSinGrupos usuario = prueba::UsuarioFueraDeLosGrupos();
  const fs::path suya = dir_ / "suya";
  const fs::path cerrada = dir_ / "cerrada";  // the user may not add to it
  fs::create_directories(suya);
  fs::create_directories(cerrada);
  prueba::CarpetaConAtributos carpeta(suya);
  if (!carpeta.motivo().empty()) GTEST_SKIP() << carpeta.motivo();
  if (usuario.otro) {
    ASSERT_EQ(::chown(suya.c_str(), usuario.uid, usuario.gid), 0);
  }
  struct Caso {
    const char* nombre;
    bool en_cerrada;
    bool del_usuario;  // else root's
    mode_t modo;
    bool acl;     // one that lets the user write it
    int error;    // the door's answer
    bool copia;   // a new copy of the user's group, without the group's bits
  };
  const Caso casos[] = {
      {"de_otro_grupo", false, true, 0664, false, 0, true},
      {"ajeno_con_acl", false, false, 0664, true, 0, false},
      {"en_carpeta_cerrada", true, true, 0644, false, 0, false},
      {"ajeno", false, false, 0644, false, EACCES, false},
  };
  struct Puerta {
    const char* nombre;
    std::function<int(const std::string&)> escribe;  // "nuevo" in the file's place: 0 or the reason
  };
  const Puerta puertas[] = {
      {"ReplacingWrite",
       [](const std::string& p) {
         platform::ReplacingWrite copia;
         int error = 0;
         if (copia.Open(p, &error) >= 0 && copia.Write("nuevo", &error)) copia.Commit(&error);
         return error;
       }},
      {"OpenUserDestinationAnew",
       [](const std::string& p) {
         int error = 0;
         const int fd = platform::OpenUserDestinationAnew(p, nullptr, &error);
         if (fd >= 0 && ::write(fd, "nuevo", 5) != 5) error = errno;
         if (fd >= 0) ::close(fd);
         return error;
       }},
  };
  struct Hecho {
    fs::path fichero;
    const Caso* caso;
    const Puerta* puerta;
    prueba::AtributosFichero antes;
  };
  std::vector<Hecho> hechos;
  std::vector<std::string> omitidos;
  for (const Puerta& puerta : puertas) {
    for (const Caso& c : casos) {
      const fs::path fichero = (c.en_cerrada ? cerrada : suya) / (std::string(puerta.nombre) + "_" + c.nombre);
      if (!c.del_usuario && !usuario.otro) {
        omitidos.push_back(fichero.filename().string() + ": no file of another owner's can be made");
        continue;
      }
      prueba::EscribeFichero(fichero, "viejo");
      // Unprivileged, the user's own group is one the namespace does not map.
      if (usuario.otro) {
        ASSERT_EQ(::chown(fichero.c_str(), c.del_usuario ? usuario.uid : 0, 0), 0);
      }
      if (c.acl) {
        const std::string acl = prueba::AclQueDejaEscribir(usuario.uid);
        ASSERT_EQ(::setxattr(fichero.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
      }
      ASSERT_EQ(::chmod(fichero.c_str(), c.modo), 0);
      hechos.push_back({fichero, &c, &puerta, prueba::LeeAtributos(fichero)});
    }
  }
  ASSERT_EQ(::chmod(cerrada.c_str(), 0555), 0);
  std::string respuestas;
  const std::optional<int> fin = prueba::ComoUsuarioFueraDeLosGrupos(
      [&] {
        for (const Hecho& h : hechos) std::fprintf(stderr, "%d\n", h.puerta->escribe(h.fichero.string()));
        return 0;
      },
      &respuestas);
  ASSERT_EQ(fin, 0) << respuestas;
  std::istringstream lineas(respuestas);
  for (const Hecho& h : hechos) {
    SCOPED_TRACE(h.fichero.filename().string());
    int error = -1;
    lineas >> error;
    EXPECT_EQ(error, h.caso->error) << std::strerror(error);
    EXPECT_EQ(Lee(h.fichero), h.caso->error == 0 ? "nuevo" : "viejo");
    prueba::AtributosFichero esperado = h.antes;
    if (h.caso->copia) {
      esperado.grupo = usuario.gid;
      esperado.modo &= ~static_cast<mode_t>(070);
    }
    EXPECT_EQ(prueba::LeeAtributos(h.fichero), esperado);
  }
  // No copy is left beside the files.
  for (const fs::path& f : {suya, cerrada}) {
    for (const auto& e : fs::directory_iterator(f)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
  ::chmod(cerrada.c_str(), 0755);
  // The rows that ran were checked: the case passes or fails on them, and
  // names those it could not make.
  if (!omitidos.empty()) RecordProperty("omitidos", testing::PrintToString(omitidos));
}

// A file written over in place (in a folder the user may not add to) holds
// the room its new bytes take before one is written: where it has none (a
// file size limit stands in for a full disk) the write fails with the reason
// and the file, and so its other link, keeps every old byte; with room both
// take the new ones.
TEST_F(ReplaceDestination, AWriteInPlaceWithoutRoomLeavesTheFileAsItWas) {
  const prueba::UsuarioSinGrupos usuario = prueba::UsuarioFueraDeLosGrupos();
  const fs::path cerrada = dir_ / "cerrada";
  fs::create_directories(cerrada);
  const fs::path fichero = cerrada / "f.txt";
  prueba::EscribeFichero(fichero, "viejo");
  fs::create_hard_link(fichero, cerrada / "enlace.txt");
  if (usuario.otro) {
    ASSERT_EQ(::chown(fichero.c_str(), usuario.uid, usuario.gid), 0);
  }
  ASSERT_EQ(::chmod(cerrada.c_str(), 0555), 0);
  const std::string nuevo(3000, 'n');
  auto escribe = [&](rlim_t limite) {
    return prueba::ComoUsuarioFueraDeLosGrupos([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit tope = {limite, limite};
      if (limite > 0 && ::setrlimit(RLIMIT_FSIZE, &tope) != 0) return 125;
      int error = 0;
      platform::ReplaceWholeFile(fichero.string(), nuevo, &error);
      return error;
    });
  };
  EXPECT_EQ(escribe(2000), std::optional<int>(EFBIG));
  EXPECT_EQ(Lee(fichero), "viejo");
  EXPECT_EQ(Lee(cerrada / "enlace.txt"), "viejo");
  EXPECT_EQ(escribe(0), std::optional<int>(0));
  EXPECT_EQ(Lee(fichero), nuevo);
  EXPECT_EQ(Lee(cerrada / "enlace.txt"), nuevo);
  std::vector<std::string> quedan;
  for (const auto& e : fs::directory_iterator(cerrada)) quedan.push_back(e.path().filename().string());
  std::sort(quedan.begin(), quedan.end());
  EXPECT_EQ(quedan, (std::vector<std::string>{"enlace.txt", "f.txt"}));
  ::chmod(cerrada.c_str(), 0755);
}

// A regular file its owner may not write is neither replaced nor written in
// place, by any door, named straight or through a link, whoever runs the
// program (the mode bits judge, so the superuser is refused too): the
// reason is EACCES and the file keeps its bytes and mode. One its owner may
// write is written, even when nobody may read it.
TEST_F(ReplaceDestination, AFileItsOwnerMayNotWriteIsNeitherReplacedNorWritten) {
  prueba::EscribeFichero(dir_ / "fuente", "nuevo");
  struct Caso {
    const char* nombre;
    mode_t modo;
    bool rechazado;
  };
  const Caso casos[] = {{"r444", 0444, true}, {"r400", 0400, true}, {"r555", 0555, true}, {"r044", 0044, true},
                        {"w200", 0200, false}, {"w644", 0644, false}};
  struct Puerta {
    const char* nombre;
    std::function<int(const std::string&)> escribe;  // 0 or the reason
  };
  auto con_fd = [](int fd, int error) {
    if (fd < 0) return error;
    const int escrito = ::write(fd, "+", 1) == 1 ? 0 : errno;
    ::close(fd);
    return escrito;
  };
  const Puerta puertas[] = {
      {"ResolveReplaceDestination",
       [](const std::string& p) {
         int error = 0;
         platform::ResolveReplaceDestination(p, nullptr, &error);
         return error;
       }},
      {"OpenRegularForWriting O_TRUNC",
       [&](const std::string& p) {
         int error = 0;
         const int fd = platform::OpenRegularForWriting(p, O_TRUNC, &error);
         return con_fd(fd, error);
       }},
      {"OpenRegularForWriting O_APPEND",
       [&](const std::string& p) {
         int error = 0;
         const int fd = platform::OpenRegularForWriting(p, O_APPEND, &error);
         return con_fd(fd, error);
       }},
      {"OpenUserDestinationForWriting",
       [&](const std::string& p) {
         int error = 0;
         const int fd = platform::OpenUserDestinationForWriting(p, O_TRUNC, &error);
         return con_fd(fd, error);
       }},
      {"OpenUserDestinationAnew",
       [&](const std::string& p) {
         int error = 0;
         const int fd = platform::OpenUserDestinationAnew(p, nullptr, &error);
         return con_fd(fd, error);
       }},
      {"OpenRegularForWritingSignalSafe",
       [&](const std::string& p) {
         const int fd = platform::OpenRegularForWritingSignalSafe(p.c_str(), O_TRUNC, 0666);
         return con_fd(fd, errno);
       }},
      {"ReplacingWrite",
       [](const std::string& p) {
         platform::ReplacingWrite copia;
         int error = 0;
         if (copia.Open(p, &error) >= 0) copia.Commit(&error);
         return error;
       }},
      {"ReplaceFileContents", [](const std::string& p) { return platform::ReplaceFileContents(p, "+") ? 0 : errno; }},
      {"CopyToRegularFile",
       [&](const std::string& p) {
         int error = 0;
         platform::CopyToRegularFile((dir_ / "fuente").string(), p, &error);
         return error;
       }},
  };
  for (const Caso& c : casos) {
    for (const bool por_enlace : {false, true}) {
      for (const Puerta& puerta : puertas) {
        SCOPED_TRACE(std::string(c.nombre) + (por_enlace ? " through a link " : " ") + puerta.nombre);
        const fs::path fichero = dir_ / "sub" / c.nombre;
        fs::remove(fichero);
        prueba::EscribeFichero(fichero, "viejo");
        ASSERT_EQ(::chmod(fichero.c_str(), c.modo), 0);
        const fs::path path = por_enlace ? dir_ / "enlace" : fichero;
        if (por_enlace) {
          fs::remove(path);
          fs::create_symlink(fichero, path);
        }
        EXPECT_EQ(platform::IsReadOnlyFile(path.string()), c.rechazado);
        EXPECT_EQ(puerta.escribe(path.string()), c.rechazado ? EACCES : 0);
        struct stat st {};
        ASSERT_EQ(::stat(fichero.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.modo);
        if (c.rechazado) {
          ::chmod(fichero.c_str(), 0600);
          EXPECT_EQ(Lee(fichero), "viejo");
        }
      }
    }
  }
}

// In a sticky world-writable folder a FIFO or a device another user made
// may be waiting there for the lines of the user's run: a destination the
// user names is opened there only when it is the user's own. The same FIFO
// in a folder not shared so is the user's choice and takes the lines.
TEST_F(ReplaceDestination, AFifoOrADeviceAnotherUserMadeInAStickyFolderIsNotOpened) {
  constexpr uid_t kOtro = 54321;
  const fs::path comun = Comun();
  const fs::path privada = dir_ / "privada";
  fs::create_directories(privada);
  ASSERT_EQ(::chmod(privada.c_str(), 0777), 0);
  struct Caso {
    fs::path path;
    bool fifo;  // else a device that takes every write
    bool ajeno;
    bool rechazado;
  };
  std::vector<Caso> casos = {{comun / "fifo_ajena", true, true, true},
                             {comun / "fifo_propia", true, false, false},
                             {privada / "fifo_ajena", true, true, false}};
  const std::string sin_dispositivo = prueba::CreaDispositivo(comun / "nodo_ajeno", prueba::Dispositivo::kNulo);
  if (sin_dispositivo.empty()) {
    ASSERT_TRUE(prueba::CreaDispositivo(comun / "nodo_propio", prueba::Dispositivo::kNulo).empty());
    casos.push_back({comun / "nodo_ajeno", false, true, true});
    casos.push_back({comun / "nodo_propio", false, false, false});
  }
  // Through a link of the user's own the node is met all the same.
  fs::create_symlink(comun / "fifo_ajena", dir_ / "hacia_fifo_ajena");
  for (const Caso& c : casos) {
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0666), 0);
    }
    if (c.ajeno && ::lchown(c.path.c_str(), kOtro, kOtro) != 0) GTEST_SKIP() << "no node can be given to another user";
  }
  casos.push_back({dir_ / "hacia_fifo_ajena", true, true, true});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.path.string());
    // The FIFO's reader, there as whoever made it would be.
    const int lector = c.fifo ? ::open(c.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(lector >= 0, c.fifo);
    for (const bool anew : {false, true}) {
      int error = -1;
      std::string destino;
      const int fd = anew ? platform::OpenUserDestinationAnew(c.path.string(), &destino, &error)
                          : platform::OpenUserDestinationForWriting(c.path.string(), O_APPEND, &error);
      EXPECT_EQ(error, c.rechazado ? EACCES : 0) << anew;
      EXPECT_EQ(fd >= 0, !c.rechazado) << anew;
      if (fd >= 0) {
        EXPECT_EQ(::write(fd, "linea", 5), 5);
        ::close(fd);
      }
    }
    if (lector >= 0) {
      char leido[16] = {};
      const ssize_t n = ::read(lector, leido, sizeof leido);
      EXPECT_EQ(n, c.rechazado ? 0 : 10) << "what the FIFO's reader got";
      ::close(lector);
    }
    if (!fs::is_symlink(c.path)) {
      EXPECT_EQ(fs::is_fifo(fs::symlink_status(c.path)), c.fifo);
    }
  }
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
}

// Every folder the program makes is made through the doors' walk: a link
// another user planted in a sticky folder (as `.local` in a shared home) is
// never followed, a folder another user made there is never gone into, and
// the refusal says which part is whose; the user's own links are followed.
// A making that fails part way (a name the system refuses, deeper down)
// takes back every folder it made, as does one the caller does not keep; a
// relative name is judged as the absolute path it stands for.
TEST_F(ReplaceDestination, FoldersAreMadeThroughTheWalkAndARefusedPathLeavesNone) {
  constexpr uid_t kOtro = 54321;
  const fs::path comun = Comun();
  fs::create_directories(dir_ / "mine2");
  fs::create_symlink(dir_ / "mine2", comun / ".local");
  if (::lchown((comun / ".local").c_str(), kOtro, kOtro) != 0) GTEST_SKIP() << "no link can be given to another user";
  fs::create_directories(comun / "ajena");
  ASSERT_EQ(::chown((comun / "ajena").c_str(), kOtro, kOtro), 0);
  ASSERT_EQ(::chmod((comun / "ajena").c_str(), 0777), 0);
  fs::create_directories(dir_ / "mia");
  fs::create_symlink(dir_ / "mia", comun / "propio");
  const std::string largo(300, 'n');
  struct Caso {
    fs::path carpeta;
    int error;           // 0: made
    fs::path fallida;    // the part refused or not made
    bool de_otro;        // that part is kOtro's
    fs::path hecha;      // made, or, for a failure, never left behind
  };
  const Caso casos[] = {
      {comun / ".local/share/Vantor/Setara", EACCES, comun / ".local", true, dir_ / "mine2/share"},
      {comun / "ajena/nueva/sub", EACCES, comun / "ajena", true, comun / "ajena/nueva"},
      {comun / "propio/a/b", 0, {}, false, dir_ / "mia/a/b"},
      {dir_ / "hecha/a" / largo / "b", ENAMETOOLONG, dir_ / "hecha/a" / largo, false, dir_ / "hecha"},
      {dir_ / "sub/../otra//c/", 0, {}, false, dir_ / "otra/c"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.carpeta.string());
    int error = -1;
    std::string fallida;
    uid_t dueno = 0;
    EXPECT_EQ(platform::MakeFolders(c.carpeta.string(), &error, &fallida, &dueno), c.error == 0);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(fallida, c.fallida.string());
    EXPECT_EQ(dueno, c.de_otro ? kOtro : static_cast<uid_t>(-1));
    EXPECT_EQ(fs::is_directory(c.hecha), c.error == 0);
    if (c.de_otro) {
      std::string parte;
      uid_t suyo = 0;
      EXPECT_TRUE(platform::ForeignPart(c.carpeta.string(), &parte, &suyo));
      EXPECT_EQ(parte, c.fallida.string());
      EXPECT_EQ(suyo, kOtro);
    }
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "mine2"));
  EXPECT_TRUE(fs::is_symlink(comun / ".local"));

  // Folders a caller does not keep (what it meant to put there failed) go.
  {
    platform::FolderMaking sin_guardar;
    EXPECT_TRUE(sin_guardar.Make((dir_ / "tentativa/x/y").string()));
    EXPECT_TRUE(fs::is_directory(dir_ / "tentativa/x/y"));
  }
  EXPECT_FALSE(fs::exists(dir_ / "tentativa"));
  {
    platform::FolderMaking guardada;
    EXPECT_TRUE(guardada.Make((dir_ / "guardada/x").string()));
    guardada.Keep();
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "guardada/x"));

  // From inside another user's folder, a relative name is that folder's.
  const fs::path antes = fs::current_path();
  fs::current_path(comun / "ajena");
  int error = 0;
  std::string fallida;
  const bool hecha = platform::MakeFolders("relativa/sub", &error, &fallida);
  fs::current_path(antes);
  EXPECT_FALSE(hecha);
  EXPECT_EQ(error, EACCES);
  EXPECT_EQ(fallida, (comun / "ajena").string());
  EXPECT_FALSE(fs::exists(comun / "ajena/relativa"));
}

// The paths the mode-change hook swaps: the file judged read only is
// renamed aside and a link to another read-only file of the user's takes
// its name, after the look and before the change.
fs::path g_cambiado;
fs::path g_otro;
void CambiaPorEnlace(const char* path) {
  if (fs::path(path) != g_cambiado) return;
  fs::rename(g_cambiado, g_cambiado.string() + ".antes");
  fs::create_symlink(g_otro, g_cambiado);
}

// The read-only state is cleared through the file that was judged, never
// by its name again: a link put at the name after the look leaves the file
// it names as it was, for a single file, a scan's judged folders and a
// folder's tree alike.
TEST_F(ReplaceDestination, ReadOnlyIsClearedOnTheFileJudgedNeverThroughItsName) {
  const fs::path arbol = dir_ / "arbol";
  fs::create_directories(arbol);
  g_otro = dir_ / "otro";
  g_cambiado = arbol / "a";
  const std::function<bool()> formas[] = {
      [] {
        bool quitado = false;
        int error = 0;
        return platform::ClearReadOnly(g_cambiado.string(), &quitado, &error) && quitado;
      },
      [] {
        platform::JudgedFolders carpetas;
        bool quitado = false;
        int error = 0;
        return carpetas.ClearReadOnly(g_cambiado.string(), &quitado, &error) && quitado;
      },
      [&arbol] {
        std::vector<std::pair<std::string, int>> vistos;
        int error = 0;
        const bool hecho = platform::ClearReadOnlyInTree(
            arbol.string(), 0, [&](const std::string& p, int e) { vistos.emplace_back(p, e); }, &error);
        return hecho && vistos == std::vector<std::pair<std::string, int>>{{g_cambiado.string(), 0}};
      },
  };
  platform::SetBeforeModeChangeForTests(CambiaPorEnlace);
  for (std::size_t i = 0; i < std::size(formas); ++i) {
    SCOPED_TRACE(i);
    fs::remove(g_cambiado);
    fs::remove(g_cambiado.string() + ".antes");
    prueba::EscribeFichero(g_cambiado, "juzgado");
    prueba::EscribeFichero(g_otro, "otro");
    ASSERT_EQ(::chmod(g_cambiado.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(g_otro.c_str(), 0444), 0);
    EXPECT_TRUE(formas[i]());
    EXPECT_EQ(prueba::LeeAtributos(g_otro).modo, 0444u);
    EXPECT_EQ(prueba::LeeAtributos(g_cambiado.string() + ".antes").modo, 0644u);
    EXPECT_TRUE(fs::is_symlink(g_cambiado));
  }
  platform::SetBeforeModeChangeForTests(nullptr);
}

// A crash handler's open makes the folders on its way when asked, with
// system calls only: all that are missing, or those and the file's folder
// and the one above it the user's alone, which are refused (nothing made
// in them) when another may enter or write them or they are no folder.
TEST_F(ReplaceDestination, ACrashHandlersOpenMakesTheFoldersOnItsWayAsAsked) {
  using platform::FoldersOnTheWay;
  fs::create_directories(dir_ / "abierta" / "crash");
  ASSERT_EQ(::chmod((dir_ / "abierta").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir_ / "abierta" / "crash").c_str(), 0700), 0);
  fs::create_directories(dir_ / "propia" / "abierta");
  ASSERT_EQ(::chmod((dir_ / "propia").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((dir_ / "propia" / "abierta").c_str(), 0750), 0);
  fs::create_directories(dir_ / "privada" / "crash");
  ASSERT_EQ(::chmod((dir_ / "privada").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((dir_ / "privada" / "crash").c_str(), 0700), 0);
  fs::create_directories(dir_ / "enlazada");
  ASSERT_EQ(::chmod((dir_ / "enlazada").c_str(), 0700), 0);
  fs::create_directory_symlink(dir_ / "privada" / "crash", dir_ / "enlazada" / "crash");
  struct Caso {
    const char* path;
    FoldersOnTheWay carpetas;
    int error;  // 0: opened
    mode_t modo_carpeta;  // of the file's folder when opened (0: not looked at)
  };
  const Caso casos[] = {
      {"nueva/a/b/DMP", FoldersOnTheWay::kFound, ENOENT, 0},
      {"nueva/a/b/DMP", FoldersOnTheWay::kMade, 0, 0},
      {"setara-1/crash/DMP", FoldersOnTheWay::kMadePrivate, 0, 0700},
      {"privada/crash/DMP", FoldersOnTheWay::kMadePrivate, 0, 0700},
      {"abierta/crash/DMP", FoldersOnTheWay::kMadePrivate, EACCES, 0},
      {"propia/abierta/DMP", FoldersOnTheWay::kMadePrivate, EACCES, 0},
      {"enlazada/crash/DMP", FoldersOnTheWay::kMadePrivate, EACCES, 0},
  };
  const mode_t mascara = ::umask(022);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.path);
    const fs::path path = dir_ / c.path;
    errno = 0;
    const int fd = platform::OpenRegularForWritingSignalSafe(path.c_str(), O_EXCL, 0666, c.carpetas);
    const int error = errno;
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(fd >= 0, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(error, c.error);
      EXPECT_FALSE(fs::exists(path));
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
    if (c.modo_carpeta != 0) {
      EXPECT_EQ(st.st_mode & 0777, c.modo_carpeta);
      ASSERT_EQ(::stat(path.parent_path().parent_path().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, c.modo_carpeta);
    }
    fs::remove(path);
  }
  ::umask(mascara);
  EXPECT_FALSE(fs::exists(dir_ / "nueva" / "a" / "b" / "DMP"));
  EXPECT_TRUE(fs::is_directory(dir_ / "nueva" / "a" / "b"));
}

// A local socket's file is the user's alone from the moment it stands,
// whatever the umask, and binding never takes a name something holds.
TEST_F(ReplaceDestination, ABoundSocketIsTheUsersAloneAndTakesNoNameInUse) {
  const mode_t mascara = ::umask(0);
  struct stat st {};
  const std::string path = (dir_ / "s").string();
  const int fd = platform::MakeBoundSocket(path, 0600, &st);
  ::umask(mascara);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  struct stat otro {};
  EXPECT_EQ(platform::MakeBoundSocket(path, 0600, &otro), -1);
  EXPECT_EQ(errno, EADDRINUSE);
  ::close(fd);
  prueba::EscribeFichero(dir_ / "f", "bytes");
  EXPECT_EQ(platform::MakeBoundSocket((dir_ / "f").string(), 0600, &otro), -1);
  EXPECT_EQ(errno, EADDRINUSE);
  EXPECT_EQ(Lee(dir_ / "f"), "bytes");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
