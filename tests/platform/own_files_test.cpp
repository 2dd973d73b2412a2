#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <latch>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "platform/door_notices.h"
#include "platform/folder_making.h"
#include "platform/open_for_writing.h"
#include "platform/own_files.h"
#include "platform/read_regular.h"
#include "platform/replace_destination.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

class OwnFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ForgetOwnFilesForTests();
    dir_ = fs::temp_directory_path() /
           ("setara_propios_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
  }
  void TearDown() override {
    platform::ForgetOwnFilesForTests();
    fs::remove_all(dir_);
  }

  struct Caso {
    std::string destino;  // relative to the test's folder
    bool propio;
  };
  // Each destination judged where its write lands; the folders made for the
  // look are gone again, whatever the answer.
  void Comprueba(const std::vector<Caso>& casos) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.destino);
      const auto antes = Arbol();
      platform::Landing llegada;
      int error = -1;
      ASSERT_TRUE(platform::JudgeDestination((dir_ / c.destino).string(), &llegada, &error)) << error;
      EXPECT_EQ(llegada.own, c.propio) << llegada.own_path;
      if (c.propio) {
        EXPECT_FALSE(llegada.own_path.empty());
      }
      EXPECT_EQ(Arbol(), antes);
    }
  }

  std::vector<std::string> Arbol() const {
    std::vector<std::string> nombres;
    for (auto it = fs::recursive_directory_iterator(dir_); it != fs::recursive_directory_iterator(); ++it) {
      nombres.push_back(it->path().string());
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  fs::path dir_;
};

// What the doors opened by the program's own names is the program's, by
// what it is (another hard link, a link to it) and by its name in its
// folder, however the destination reaches them: through folders that are
// not there yet and "..", which the judgement makes and takes back. A file
// a replacing write put in the place of another stands for it; the old one,
// kept by another hard link, is the program's no more. The same name in
// another folder, or another name beside them, is the user's.
TEST_F(OwnFiles, WhatTheDoorsOpenIsTheProgramsWhereverTheWriteLands) {
  int error = 0;
  const int escrito = platform::OpenRegularForWriting((dir_ / "propio.txt").string(), O_TRUNC, &error);
  ASSERT_GE(escrito, 0) << error;
  ::close(escrito);
  prueba::EscribeFichero(dir_ / "leido.txt", "read");
  const int leido = platform::OpenRegularForReading((dir_ / "leido.txt").string(), &error);
  ASSERT_GE(leido, 0) << error;
  ::close(leido);
  fs::create_hard_link(dir_ / "propio.txt", dir_ / "sub" / "duro.txt");
  fs::create_symlink("../propio.txt", dir_ / "sub" / "enlace.txt");
  fs::create_symlink(dir_ / "sub", dir_ / "atajo");
  Comprueba({
      {"propio.txt", true},
      {"sub/duro.txt", true},
      {"sub/enlace.txt", true},
      {"sub/nueva/../../propio.txt", true},
      {"nueva/otra/../../propio.txt", true},
      {"atajo/nueva/../duro.txt", true},
      {"leido.txt", true},
      {"nueva/../leido.txt", true},
      {"otro.txt", false},
      {"sub/propio.txt", false},
      {"nueva/otro.txt", false},
  });
  // Replaced: the new file is the program's, the old one only the user's.
  ASSERT_TRUE(platform::ReplaceWholeFile((dir_ / "propio.txt").string(), "new", &error)) << error;
  Comprueba({{"propio.txt", true}, {"nueva/../propio.txt", true}, {"sub/duro.txt", false}});
}

// What the program names as its own before it opens it: a kept file by its
// name where no file stands yet, and where a link of the user's at that
// name leads (the program's own write goes there); every name, at any
// depth and whether a file stands there or not, in a kept folder, through
// a bind mount of a folder inside it too, and another hard link to one of
// its files. What is no regular file there (a FIFO) is not a file of the
// program's; a folder beside them is the user's.
TEST_F(OwnFiles, KeptFilesAndEveryNameInAKeptFolderAreTheProgramsWhereNoneStandsYet) {
  fs::create_directories(dir_ / "carpeta" / "interior");
  fs::create_directories(dir_ / "carpeta_no");
  prueba::EscribeFichero(dir_ / "carpeta" / "interior" / "f.txt", "kept");
  fs::create_hard_link(dir_ / "carpeta" / "interior" / "f.txt", dir_ / "sub" / "duro.txt");
  ASSERT_EQ(::mkfifo((dir_ / "carpeta" / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "sub" / "lejos.txt", dir_ / "reciente.txt");
  platform::KeepOwnFile((dir_ / "guardado.txt").string());
  platform::KeepOwnFile((dir_ / "reciente.txt").string());
  platform::KeepOwnFolder((dir_ / "carpeta").string());
  Comprueba({
      {"guardado.txt", true},
      {"sub/nueva/../../guardado.txt", true},
      {"sub/lejos.txt", true},
      {"carpeta/zz.txt", true},
      {"carpeta/interior/f.txt", true},
      {"carpeta/nueva/honda/zz.txt", true},
      {"sub/nueva/../../carpeta/interior/zz.txt", true},
      {"sub/duro.txt", true},
      {"carpeta/fifo", false},
      {"carpeta_no/zz.txt", false},
      {"sub/guardado.txt", false},
      {"sub/otro.txt", false},
  });
  prueba::EspacioMontajePropio espacio;
  std::string motivo;
  if (!espacio.Entra(&motivo)) GTEST_SKIP() << motivo;
  for (const auto& [carpeta, montado] : {std::pair{"carpeta/interior", "montado"}, std::pair{"carpeta_no", "otro"}}) {
    fs::create_directories(dir_ / montado);
    if (::mount((dir_ / carpeta).c_str(), (dir_ / montado).c_str(), nullptr, MS_BIND, nullptr) != 0) {
      GTEST_SKIP() << "bind mount: " << std::strerror(errno);
    }
    espacio.Montado((dir_ / montado).string());
  }
  Comprueba({
      {"montado/zz.txt", true},
      {"montado/nueva/../zz.txt", true},
      {"montado/f.txt", true},
      {"otro/zz.txt", false},
  });
}

// A destination the write itself would refuse is not judged: the walk's
// reason, and no folder made.
TEST_F(OwnFiles, ADestinationTheWriteRefusesIsNotJudged) {
  prueba::EscribeFichero(dir_ / "fichero", "x");
  platform::KeepOwnFolder(dir_.string());
  platform::Landing llegada;
  int error = 0;
  EXPECT_FALSE(platform::JudgeDestination((dir_ / "fichero" / "nueva" / "x.txt").string(), &llegada, &error));
  EXPECT_EQ(error, ENOTDIR);
  EXPECT_FALSE(llegada.own);
  EXPECT_FALSE(platform::JudgeDestination((dir_ / "sub").string() + "/", &llegada, &error));
  EXPECT_EQ(error, EISDIR);
}

// A work file's name, declared by its maker as a pattern, is the program's
// in the work folder only, made yet or not, and however the destination
// reaches that folder; the same name elsewhere is the user's.
const platform::WorkFileName kTrabajoPrueba("prueba*.tmp");

TEST_F(OwnFiles, AWorkFilesNameIsTheProgramsInTheWorkFolderOnly) {
  fs::create_directories(dir_ / "tmp");
  platform::KeepWorkFolder((dir_ / "tmp").string() + "/");
  EXPECT_TRUE(platform::IsKeptName((dir_ / "tmp" / "pruebaAbC123.tmp").string()));
  EXPECT_TRUE(platform::IsKeptName((dir_ / "tmp" / ".." / "tmp" / "prueba1.tmp").string()));
  EXPECT_FALSE(platform::IsKeptName((dir_ / "sub" / "pruebaAbC123.tmp").string()));
  EXPECT_FALSE(platform::IsKeptName((dir_ / "tmp" / "otra.tmp").string()));
  Comprueba({{"tmp/pruebaAbC123.tmp", true},
             {"sub/../tmp/prueba1.tmp", true},
             {"nueva/../tmp/prueba.tmp", true},
             {"tmp/otra.tmp", false},
             {"sub/pruebaAbC123.tmp", false}});
}

// At a name the program keeps, a symbolic link is followed only when it and
// the file it leads to are the user's: the superuser running in a home
// another user laid out neither reads, replaces nor appends to a file of
// its own through that user's links. The name is said once, with whose the
// link is; the user's own link to the user's file is followed.
TEST_F(OwnFiles, AKeptNameFollowsOnlyTheUsersLinksToTheUsersFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  constexpr uid_t kOtro = 54321;
  const fs::path privado = dir_ / "privado.txt";
  prueba::EscribeFichero(privado, "root's");
  ASSERT_EQ(::chmod(privado.c_str(), 0600), 0);
  const fs::path ajeno = dir_ / "sub" / "ajeno.txt";
  const fs::path propio = dir_ / "sub" / "propio.txt";
  const fs::path a_ajeno = dir_ / "sub" / "a_ajeno.txt";  // the user's link to another user's file
  fs::create_symlink(privado, ajeno);
  ASSERT_EQ(::lchown(ajeno.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
  fs::create_symlink(privado, propio);
  const fs::path del_otro = dir_ / "del_otro.txt";
  prueba::EscribeFichero(del_otro, "theirs");
  ASSERT_EQ(::chown(del_otro.c_str(), kOtro, kOtro), 0);
  fs::create_symlink(del_otro, a_ajeno);
  for (const fs::path& p : {ajeno, propio, a_ajeno}) platform::KeepOwnFile(p.string());
  for (const fs::path& p : {ajeno, a_ajeno}) {
    SCOPED_TRACE(p.string());
    int error = 0;
    EXPECT_LT(platform::OpenRegularForReading(p.string(), &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_FALSE(platform::ReplaceWholeFile(p.string(), "replaced", &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_LT(platform::OpenRegularForWriting(p.string(), O_APPEND, &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(platform::LeftAsAnotherUsers(p.string()));
    EXPECT_TRUE(fs::is_symlink(p));
  }
  EXPECT_EQ(prueba::LeeFichero(privado), "root's");
  EXPECT_EQ(prueba::LeeFichero(del_otro), "theirs");
  // The same link at a name the program does not keep is the user's way.
  const fs::path suelto = dir_ / "sub" / "suelto.txt";
  fs::create_symlink(privado, suelto);
  ASSERT_EQ(::lchown(suelto.c_str(), kOtro, kOtro), 0);
  int error = 0;
  const int fd = platform::OpenRegularForReading(suelto.string(), &error);
  EXPECT_GE(fd, 0) << error;
  if (fd >= 0) ::close(fd);
  // The user's own link to the user's own file.
  EXPECT_TRUE(platform::ReplaceWholeFile(propio.string(), "replaced", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(propio));
  EXPECT_EQ(prueba::LeeFichero(privado), "replaced");
  EXPECT_FALSE(platform::LeftAsAnotherUsers(propio.string()));
}

// A destination judged in one folder is made there or not at all: the
// folder swapped since for a link to a folder of the program's own, the
// write is refused (ESTALE) and nothing lands in either.
TEST_F(OwnFiles, ADestinationIsMadeOnlyInTheFolderJudged) {
  fs::create_directories(dir_ / "propia");
  platform::KeepOwnFolder((dir_ / "propia").string());
  fs::create_directories(dir_ / "d");
  fs::create_directory_symlink(dir_ / "propia", dir_ / "l");
  const std::string destino = (dir_ / "d" / "x").string();
  platform::Landing llegada;
  int error = 0;
  ASSERT_TRUE(platform::JudgeDestination(destino, &llegada, &error)) << error;
  EXPECT_FALSE(llegada.own);
  ASSERT_EQ(::renameat2(AT_FDCWD, (dir_ / "d").c_str(), AT_FDCWD, (dir_ / "l").c_str(), RENAME_EXCHANGE), 0)
      << std::strerror(errno);
  std::string target;
  EXPECT_LT(platform::OpenUserDestinationAnew(destino, &target, &error, &llegada), 0);
  EXPECT_EQ(error, ESTALE);
  EXPECT_FALSE(fs::exists(dir_ / "propia" / "x"));
  EXPECT_FALSE(fs::exists(dir_ / "l" / "x"));
  // Swapped back, it is made where it was judged.
  ASSERT_EQ(::renameat2(AT_FDCWD, (dir_ / "d").c_str(), AT_FDCWD, (dir_ / "l").c_str(), RENAME_EXCHANGE), 0);
  const int fd = platform::OpenUserDestinationAnew(destino, &target, &error, &llegada);
  EXPECT_GE(fd, 0) << error;
  if (fd >= 0) ::close(fd);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "d" / "x"));
  EXPECT_FALSE(fs::exists(dir_ / "propia" / "x"));
}

// A folder of the program's own (the work folder, a kept folder) reached
// through another user's link is not the program's: nothing is read,
// written, made or made unique in it through that link, the name is said
// once with whose the link is, and the folder making names the link and
// its owner. Through the user's own link the same folders are used.
TEST_F(OwnFiles, AProgramFolderIsReachedThroughNoLinkOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs the superuser to make it";
  constexpr uid_t kOtro = 54321;
  const fs::path privada = dir_ / "privada";
  fs::create_directories(privada);
  ASSERT_EQ(::chmod(privada.c_str(), 0700), 0);
  prueba::EscribeFichero(privada / "imagen.png", "root's");
  const fs::path trabajo = dir_ / "casa" / "tmp";
  const fs::path plantillas = dir_ / "casa" / "xml";
  fs::create_directories(dir_ / "casa");
  platform::KeepWorkFolder(trabajo.string() + "/");
  platform::KeepOwnFolder(plantillas.string());
  for (const fs::path& carpeta : {trabajo, plantillas}) {
    SCOPED_TRACE(carpeta.string());
    fs::create_symlink(privada, carpeta);
    ASSERT_EQ(::lchown(carpeta.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
    int error = 0;
    const std::string imagen = (carpeta / "imagen.png").string();
    EXPECT_LT(platform::OpenRegularForReading(imagen, &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(platform::LeftAsAnotherUsers(imagen));
    EXPECT_LT(platform::OpenRegularForWriting((carpeta / "nuevo.txt").string(), O_TRUNC, &error), 0);
    EXPECT_EQ(error, EACCES);
    std::string hecho;
    EXPECT_LT(platform::MakeUniqueFile(carpeta.string(), "trabajo", ".xml", &hecho, &error), 0);
    EXPECT_EQ(error, EACCES);
    EXPECT_LT(platform::MakeUniqueFile(carpeta.string(), "tem_DTs_", "", &hecho, &error, true), 0);
    EXPECT_EQ(error, EACCES);
    std::string fallida;
    uid_t dueno = 0;
    EXPECT_FALSE(platform::MakeFolders((carpeta / "tem_DTs_x").string(), &error, &fallida, &dueno));
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(fallida, carpeta.string());
    EXPECT_EQ(dueno, kOtro);
    std::string parte;
    ASSERT_TRUE(platform::ForeignPart(carpeta.string(), &parte, &dueno));
    EXPECT_EQ(parte, carpeta.string());
    EXPECT_EQ(dueno, kOtro);
    // The user's own link to the same folder is the user's way there.
    ASSERT_EQ(::lchown(carpeta.c_str(), 0, 0), 0);
    const int leido = platform::OpenRegularForReading(imagen, &error);
    EXPECT_GE(leido, 0) << error;
    if (leido >= 0) ::close(leido);
    const int unico = platform::MakeUniqueFile(carpeta.string(), "trabajo", ".xml", &hecho, &error);
    EXPECT_GE(unico, 0) << error;
    if (unico >= 0) ::close(unico);
    fs::remove(hecho);
    const int carpeta_unica = platform::MakeUniqueFile(carpeta.string(), "tem_DTs_", "", &hecho, &error, true);
    EXPECT_GE(carpeta_unica, 0) << error;
    if (carpeta_unica >= 0) ::close(carpeta_unica);
    EXPECT_TRUE(fs::is_directory(hecho)) << hecho;
    EXPECT_EQ(fs::status(hecho).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::path(hecho).filename().string().rfind("tem_DTs_", 0), 0u) << hecho;
    fs::remove(hecho);
    fs::remove(carpeta);
  }
  std::vector<std::string> dentro;
  for (const auto& f : fs::directory_iterator(privada)) dentro.push_back(f.path().filename().string());
  EXPECT_EQ(dentro, std::vector<std::string>{"imagen.png"});
  EXPECT_EQ(prueba::LeeFichero(privada / "imagen.png"), "root's");
}

// Two runs that start at once make the same program folders: each finds
// at every step the folder the other made first, and both have the whole
// tree, however often they meet on the way.
TEST_F(OwnFiles, TwoMakersOfTheSameFoldersAtOnceBothHaveThem) {
  fs::path hondo = dir_ / "casa";
  for (int i = 0; i < 24; ++i) hondo /= "c" + std::to_string(i);
  for (int vuelta = 0; vuelta < 100; ++vuelta) {
    SCOPED_TRACE("round " + std::to_string(vuelta));
    fs::remove_all(dir_ / "casa");
    std::latch salida(2);
    bool hecha[2] = {false, false};
    int error[2] = {0, 0};
    std::string fallida[2];
    auto hace = [&](int i) {
      salida.arrive_and_wait();
      hecha[i] = platform::MakeFolders(hondo.string(), &error[i], &fallida[i], nullptr);
    };
    std::thread otro(hace, 1);
    hace(0);
    otro.join();
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(hecha[i]) << std::strerror(error[i]) << " " << fallida[i];
    ASSERT_TRUE(fs::is_directory(hondo));
    if (!hecha[0] || !hecha[1]) break;
  }
}

// A file the program writes beside one of the user's is made only where the
// write lands on nothing of the program's own: a name in a kept folder (also
// through the user's link to it) and a work file's name in the work folder
// are refused, naming the program's path, and nothing is made there; the
// same names elsewhere are made.
TEST_F(OwnFiles, AWriteBesideTheUsersFileNeverLandsOnTheProgramsOwn) {
  fs::create_directories(dir_ / "xml");
  fs::create_directories(dir_ / "tmp");
  platform::KeepOwnFolder((dir_ / "xml").string());
  platform::KeepWorkFolder((dir_ / "tmp").string() + "/");
  fs::create_directory_symlink(dir_ / "xml", dir_ / "sub" / "atajo");
  const struct {
    const char* destino;
    bool propio;
  } casos[] = {
      {"xml/mio_anterior.xml", true},
      {"sub/atajo/mio_anterior.xml", true},
      {"tmp/pruebaAbC123_anterior.tmp", true},
      {"sub/../tmp/pruebaAbC123_anterior.tmp", true},
      {"tmp/mio_anterior.xml", false},
      {"sub/pruebaAbC123_anterior.tmp", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.destino);
    const auto antes = Arbol();
    int error = 0;
    std::string propio = "stale";
    const int fd = platform::OpenRegularForWriting((dir_ / c.destino).string(), O_EXCL, &error, 0666, &propio);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(fd < 0, c.propio) << error;
    EXPECT_EQ(!propio.empty(), c.propio) << propio;
    if (c.propio) {
      EXPECT_EQ(error, EACCES);
      EXPECT_EQ(Arbol(), antes);
    } else {
      EXPECT_TRUE(fs::is_regular_file(dir_ / c.destino));
    }
  }
}

// A name kept as a relative one (the trace a window starts in its folder)
// is the file of the folder it was named in, judged by its full path.
TEST_F(OwnFiles, ARelativeKeptNameIsTheFileOfTheFolderItWasNamedIn) {
  const fs::path antes = fs::current_path();
  fs::current_path(dir_ / "sub");
  platform::KeepOwnFile("_TraceLog.txt");
  fs::current_path(dir_);
  EXPECT_TRUE(platform::IsKeptName((dir_ / "sub" / "_TraceLog.txt").string()));
  EXPECT_FALSE(platform::IsKeptName("_TraceLog.txt"));
  EXPECT_TRUE(platform::IsKeptName("sub/_TraceLog.txt"));
  Comprueba({{"sub/_TraceLog.txt", true}, {"_TraceLog.txt", false}});
  fs::current_path(antes);
}

// What the doors tell of the files they leave alone waits, once the program
// said so at its start, until it sets the words of the run's language: the
// lines held are then told with them, in their order, and the later ones at
// once; without words, the doors' own.
TEST(DoorNotices, WaitForTheRunsWordsAndAreToldInTheirOrder) {
  const std::string programa = std::string(program_invocation_short_name) + ": ";
  platform::DoorNotice dejado;
  dejado.path = "/casa/tmp/_TraceLog.txt";
  dejado.part = "/casa/tmp";
  dejado.owner = "otro";
  platform::DoorNotice carpeta;
  carpeta.kind = platform::DoorNotice::Kind::kFolderNotRead;
  carpeta.path = "/casa/ini/meltrix.ini";
  testing::internal::CaptureStderr();
  platform::HoldDoorNotices();
  platform::TellDoorNotice(dejado);
  platform::TellDoorNotice(carpeta);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  platform::SetDoorNoticeTeller([](const platform::DoorNotice& n) { return "<" + n.path + "|" + n.owner + ">"; });
  platform::TellDoorNotice(dejado);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            programa + "</casa/tmp/_TraceLog.txt|otro>\n" + programa + "</casa/ini/meltrix.ini|>\n" + programa +
                "</casa/tmp/_TraceLog.txt|otro>\n");
  testing::internal::CaptureStderr();
  platform::SetDoorNoticeTeller(nullptr);
  platform::TellDoorNotice(dejado);
  platform::TellDoorNotice(carpeta);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            programa +
                "/casa/tmp/_TraceLog.txt is left as it is: /casa/tmp belongs to otro, not to the user the program "
                "runs as\n" +
                programa + "/casa/ini/meltrix.ini is not a regular file (a folder): not read\n");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
