#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/comunes_ficheros.h"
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

// The batch run's result, held by its descriptor: its lines, the status
// put in front of them and the lines read back all go to the file the run
// made, whatever another file at its name holds meanwhile, and that file
// stays the same one. It can tell a change to come while it takes lines.
TEST_F(LineaEnFichero, TheRunsResultTakesItsLinesThroughTheFileItHolds) {
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  const int fd = ::open(fichero_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  struct stat hecho {};
  ASSERT_EQ(::fstat(fd, &hecho), 0);
  FijaResultadoLote(fichero_, fd);
  EXPECT_TRUE(ResultadoLoteAdmiteCambios(kTamLineaMotivo));
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "primera");
  // Another file takes the name: it is neither written nor read.
  const std::string otro = (dir() / "otro.txt").string();
  prueba::EscribeFichero(otro, "other,data\r\n");
  std::filesystem::rename(otro, fichero_);
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "segunda");
  int lineas = 0;
  EXPECT_EQ(CuentaLineasCSV(fichero_.c_str(), &lineas), 2);
  EXPECT_EQ(AnadeLineaAlPrincipio(fichero_.c_str(), "[0] OK"), 0);
  EXPECT_TRUE(ResultadoLoteAdmiteCambios(kTamLineaMotivo));
  FijaResultadoLote("", -1);
  EXPECT_EQ(prueba::LeeFichero(fichero_), "other,data\r\n");
  std::string leido(64, '\0');
  leido.resize(static_cast<std::size_t>(std::max<ssize_t>(::pread(fd, leido.data(), leido.size(), 0), 0)));
  EXPECT_EQ(leido, "[0] OK\r\nprimera\r\nsegunda\r\n");
  struct stat despues {};
  ASSERT_EQ(::fstat(fd, &despues), 0);
  EXPECT_EQ(despues.st_ino, hecho.st_ino);
  ::close(fd);
  EXPECT_EQ(PrimerFalloEscrituraLinea().error, 0);
}

// A result that cannot take a line says so before anything is changed (a
// full device refuses even an empty write; a file made where nothing more
// fits would refuse the line's end), and once a line is lost that line and
// every later one go to standard error, the first failure kept. A result
// refused before the run takes none.
TEST_F(LineaEnFichero, AResultThatLostALineSendsItsLinesToStandardError) {
  const std::string lleno = (dir() / "lleno").string();
  const std::string sin_lleno = prueba::CreaDispositivo(lleno, prueba::Dispositivo::kLleno);
  struct Caso {
    const char* nombre;
    bool dispositivo;  // the full device held; else a result refused before the run
  };
  std::vector<Caso> casos = {{"refused", false}};
  if (sin_lleno.empty()) casos.push_back({"full device", true});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
    const int fd = c.dispositivo ? ::open(lleno.c_str(), O_WRONLY | O_CLOEXEC) : -1;
    if (c.dispositivo) {
      ASSERT_GE(fd, 0);
    }
    FijaResultadoLote(lleno, fd);
    EXPECT_FALSE(ResultadoLoteAdmiteCambios(kTamLineaMotivo));
    EXPECT_EQ(PrimerFalloEscrituraLinea().error, c.dispositivo ? ENOSPC : 0);
    testing::internal::CaptureStderr();
    EscribeLineaEnFichero(lleno.c_str(), "%s", "Intensidad ñ = 1");
    EscribeLineaEnFichero(lleno.c_str(), "%s", "[0] OK");
    // Another file's lines are not the result's.
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "aparte");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Intensidad ñ = 1\n[0] OK\n");
    EXPECT_FALSE(ResultadoLoteAdmiteCambios(kTamLineaMotivo));
    FijaResultadoLote("", -1);
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(ResultadoLoteAdmiteCambios(kTamLineaMotivo));
  }
  std::string apartes;
  for (std::size_t i = 0; i < casos.size(); ++i) apartes += "aparte\r\n";
  EXPECT_EQ(prueba::LeeFichero(fichero_), apartes);
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  if (!sin_lleno.empty()) GTEST_SKIP() << "the full device was not tried: " << sin_lleno;
}

// Before a change the result holds room on its disk for the lines the
// command can still write and those of the run's end, its size unchanged,
// and gives back what it did not use when the run lets it go. A disk that
// has not that room, or a file size limit below it, refuses the change: the
// lines so far, and those after, go to standard error. A disk that has that
// room takes the change however little more it has.
TEST_F(LineaEnFichero, BeforeAChangeTheResultHoldsRoomForTheLinesAfterIt) {
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
  int fd = ::open(fichero_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  FijaResultadoLote(fichero_, fd, 8 * 1024);
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "primera");
  EXPECT_TRUE(ResultadoLoteAdmiteCambios(24 * 1024));
  struct stat datos {};
  ASSERT_EQ(::fstat(fd, &datos), 0);
  EXPECT_EQ(datos.st_size, 9);
  EXPECT_GE(datos.st_blocks * 512, 9 + 32 * 1024);
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "[0] OK");
  FijaResultadoLote("", -1);
  ASSERT_EQ(::fstat(fd, &datos), 0);
  EXPECT_LT(datos.st_blocks * 512, 32 * 1024);
  ::close(fd);
  EXPECT_EQ(prueba::LeeFichero(fichero_), "primera\r\n[0] OK\r\n");
  EXPECT_EQ(PrimerFalloEscrituraLinea().error, 0);

  // One page free on the disk, which the first line takes: room within it
  // is there, room past it is not. A file size limit below the room refuses
  // it where the disk has it (a file system may hold room past the limit).
  const std::filesystem::path carpeta = dir() / "lleno";
  const std::filesystem::path limitada = dir() / "limitada";
  std::filesystem::create_directories(carpeta);
  std::filesystem::create_directories(limitada);
  const std::size_t pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  prueba::CarpetaLlena llena(carpeta, pagina);
  if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
  struct Caso {
    const char* nombre;
    std::size_t cierre;
    std::size_t por_venir;
    rlim_t limite;  // the file size limit meanwhile, on a disk with room; 0: none, on the full one
    int error;      // 0: the change is taken
  };
  const Caso casos[] = {
      {"the lines to come fit", 100, 200, 0, 0},
      {"the lines to come do not fit", 100, pagina, 0, ENOSPC},
      {"the end's lines do not fit", pagina, 100, 0, ENOSPC},
      {"a file size limit below the room", 100, 200, 256, EFBIG},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
    const std::string lleno = ((c.limite > 0 ? limitada : carpeta) / "r.txt").string();
    std::filesystem::remove(lleno);
    fd = ::open(lleno.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FijaResultadoLote(lleno, fd, c.cierre);
    EscribeLineaEnFichero(lleno.c_str(), "%s", "primera");
    struct rlimit antes {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    // As the program meets the limit: a write past it fails.
    const auto senal = ::signal(SIGXFSZ, SIG_IGN);
    if (c.limite > 0) {
      const struct rlimit limite = {c.limite, antes.rlim_max};
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    }
    testing::internal::CaptureStderr();
    const bool admite = ResultadoLoteAdmiteCambios(c.por_venir);
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::signal(SIGXFSZ, senal);
    EscribeLineaEnFichero(lleno.c_str(), "%s", "ERROR");
    const std::string desviadas = testing::internal::GetCapturedStderr();
    EXPECT_EQ(admite, c.error == 0);
    EXPECT_EQ(desviadas, c.error == 0 ? "" : "primera\nERROR\n");
    EXPECT_EQ(PrimerFalloEscrituraLinea().error, c.error);
    FijaResultadoLote("", -1);
    ::close(fd);
  }
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
}

// The room a line takes counts its CR LF: under a file size limit one byte
// short of the line to come, the change is refused before it is made; with
// the byte, it is taken and the line goes whole.
TEST_F(LineaEnFichero, TheRoomOfALineToComeCountsItsLineEnd) {
  const std::string linea = "[0] OK";
  for (const rlim_t falta : {1, 0}) {
    SCOPED_TRACE(falta);
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
    std::filesystem::remove(fichero_);
    const int fd = ::open(fichero_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FijaResultadoLote(fichero_, fd);
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "primera");
    struct rlimit antes {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto senal = ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limite = {std::string("primera\r\n[0] OK\r\n").size() - falta, antes.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    testing::internal::CaptureStderr();
    const bool admite = ResultadoLoteAdmiteCambios(TamLineaResultado(linea));
    if (admite) EscribeLineaEnFichero(fichero_.c_str(), "%s", linea.c_str());
    ::setrlimit(RLIMIT_FSIZE, &antes);
    ::signal(SIGXFSZ, senal);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(admite, falta == 0);
    EXPECT_EQ(PrimerFalloEscrituraLinea().error, falta == 0 ? 0 : EFBIG);
    if (admite) {
      EXPECT_EQ(prueba::LeeFichero(fichero_), "primera\r\n[0] OK\r\n");
    }
    FijaResultadoLote("", -1);
    ::close(fd);
  }
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
}

// A stream the caller hands as the result (its standard output sent to a
// file of its own) is never started again, however large, nor read back as
// the result; a command whose status goes first holds its lines there until
// the status is known, then writes the status and them. The run's own file
// takes its lines as they come, and past 1 MiB starts again.
TEST_F(LineaEnFichero, AStreamResultIsNeverCutAndTakesItsStatusFirst) {
  const std::string registro(0x100001, 'l');
  prueba::EscribeFichero(fichero_, registro);
  const int fd = ::open(fichero_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FijaResultadoLote(fichero_, fd, 0, false);
  EXPECT_EQ(AbreLecturaResultadoLote(fichero_.c_str()), -1);
  RetieneResultadoLote(fichero_.c_str());
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "una falta");
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "otra falta");
  EXPECT_EQ(prueba::LeeFichero(fichero_), registro);
  EXPECT_TRUE(PonDelanteEnResultadoLote(fichero_.c_str(), "[10] Invalid"));
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "después");
  EXPECT_EQ(prueba::LeeFichero(fichero_), registro + "[10] Invalid\r\nuna falta\r\notra falta\r\ndespu\xE9s\r\n");
  FijaResultadoLote("", -1);
  ::close(fd);

  // Lines held when the result is let go are not lost.
  const int otro = ::open(fichero_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(otro, 0);
  FijaResultadoLote(fichero_, otro, 0, false);
  RetieneResultadoLote(fichero_.c_str());
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "sin estado");
  FijaResultadoLote("", -1);
  ::close(otro);
  EXPECT_EQ(prueba::LeeFichero(fichero_).substr(registro.size()),
            "[10] Invalid\r\nuna falta\r\notra falta\r\ndespu\xE9s\r\nsin estado\r\n");

  // The run's own file.
  std::filesystem::remove(fichero_);
  const int propio = ::open(fichero_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(propio, 0);
  ASSERT_EQ(::write(propio, registro.data(), registro.size()), static_cast<ssize_t>(registro.size()));
  FijaResultadoLote(fichero_, propio);
  RetieneResultadoLote(fichero_.c_str());
  EscribeLineaEnFichero(fichero_.c_str(), "%s", "una falta");
  EXPECT_FALSE(PonDelanteEnResultadoLote(fichero_.c_str(), "[10] Invalid"));
  EXPECT_EQ(prueba::LeeFichero(fichero_), "una falta\r\n");
  FijaResultadoLote("", -1);
  ::close(propio);
}

// Once a line is lost, or the result can no longer be found by its name,
// standard error gets every line the result took, in the file's order (a
// status put in front first), then the lost one and every later one. Only a
// lost line is kept as a failure.
TEST_F(LineaEnFichero, ALostResultGivesEveryLineItTookToStandardErrorInItsOrder) {
  struct Caso {
    const char* nombre;
    bool perdida;  // a line is lost; else the name no longer leads to the file
  };
  for (const Caso& c : {Caso{"a lost line", true}, Caso{"the name lost", false}}) {
    SCOPED_TRACE(c.nombre);
    PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
    std::filesystem::remove(fichero_);
    const int fd = ::open(fichero_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    FijaResultadoLote(fichero_, fd);
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "uno");
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "dos ñ");
    EXPECT_EQ(AnadeLineaAlPrincipio(fichero_.c_str(), "[10] estado"), 0);
    testing::internal::CaptureStderr();
    if (c.perdida) {
      // The descriptor takes no more writes.
      const int lectura = ::open(fichero_.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::dup3(lectura, fd, O_CLOEXEC), fd);
      ::close(lectura);
    } else {
      DesviaResultadoLote();
    }
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "tres");
    EscribeLineaEnFichero(fichero_.c_str(), "%s", "cuatro");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[10] estado\nuno\ndos ñ\ntres\ncuatro\n");
    EXPECT_EQ(PrimerFalloEscrituraLinea().error, c.perdida ? EBADF : 0);
    FijaResultadoLote("", -1);
    ::close(fd);
  }
  PrimerFalloEscrituraLinea() = FalloEscrituraLinea{};
}

}  // namespace
