// The batch front end's helpers: the language and result-file choices, the
// command's road, the configuration file's extension, the trace merge and
// the measures file reader.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/lote.h"
#include "app/medidas_lote.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class LoteAyudas : public prueba::PruebaConEntorno {};

TEST_F(LoteAyudas, LanguageIsReadAsHexadecimalAndDefaultsToEnglish) {
  struct Caso {
    const char* l;
    int id;
  };
  const Caso casos[] = {{nullptr, 9}, {"", 9}, {"XYZ", 9}, {"A", 10}, {"0X0C0A", 0x0C0A}, {"9", 9}, {"10", 16}};
  for (const Caso& c : casos) EXPECT_EQ(IdiomaLote(c.l), c.id) << (c.l ? c.l : "(none)");
}

TEST_F(LoteAyudas, ResultFileIsTheROptionMadeAbsoluteOrResultadoInTheWorkFolder) {
  EXPECT_EQ(FicheroResultadoLote(nullptr, "/w/tmp/"), "/w/tmp/Resultado.txt");
  // An empty -R would name the current folder itself.
  EXPECT_EQ(FicheroResultadoLote("", "/w/tmp/"), "/w/tmp/Resultado.txt");
  EXPECT_EQ(FicheroResultadoLote("/x/y/r.txt", "/w/tmp/"), "/x/y/r.txt");
  // A relative -R is the caller's folder, not wherever the program works.
  EXPECT_EQ(FicheroResultadoLote("out/r.txt", "/w/tmp/"), (fs::current_path() / "out/r.txt").string());
}

TEST_F(LoteAyudas, OnlyTheThreeDeviceCommandsTakeTheSessionRoad) {
  for (const char* c : {"SENDSETTINGS", "GETMEAS", "SENDCONF"}) EXPECT_TRUE(EsComandoSesionLote(c)) << c;
  for (const char* c : {"GETFILESET", "CHECKFILESET", "getmeas", "GETMEAS2", ""}) {
    EXPECT_FALSE(EsComandoSesionLote(c)) << c;
  }
}

TEST_F(LoteAyudas, ConfigurationFileNeedsTheCptExtensionInAnyCase) {
  for (const char* p : {"a.cpt", "/d/CFG.CPT", "/d.x/b.Cpt", "x.y.cpt"}) EXPECT_TRUE(EsFicheroCpt(p)) << p;
  for (const char* p : {"a.cfp", "/d.cpt/b", "cpt", "/d/a.cpt.bak", "/d/.cptx", ""}) EXPECT_FALSE(EsFicheroCpt(p)) << p;
}

TEST_F(LoteAyudas, TraceMergeAppendsTheProcessTraceAndDeletesIt) {
  const fs::path proceso = dir() / "_Tracelog77.txt";
  const fs::path principal = dir() / "_TraceLog.txt";
  prueba::EscribeFichero(principal, "antes\r\n");
  // More than one block of the copy.
  std::string largo;
  for (int i = 0; i < 1000; ++i) largo += "linea " + std::to_string(i) + "\r\n";
  prueba::EscribeFichero(proceso, largo);
  std::string fallido;
  ASSERT_TRUE(FusionaTrazas(proceso.c_str(), principal.c_str(), &fallido));
  EXPECT_EQ(prueba::LeeFichero(principal), "antes\r\n" + largo);
  EXPECT_FALSE(fs::exists(proceso));

  // A trace that cannot be opened: the process trace stays, and the line
  // names the file that failed and the system's reason.
  prueba::EscribeFichero(proceso, "mio\r\n");
  const fs::path sin_carpeta = dir() / "no" / "_TraceLog.txt";
  fs::create_directory(dir() / "carpeta.txt");
  const struct {
    fs::path proceso, principal;
    fs::path fallido;
    int error;
  } casos[] = {
      {proceso, sin_carpeta, sin_carpeta, ENOENT},
      {dir() / "no" / "p.txt", principal, dir() / "no" / "p.txt", ENOENT},
      {proceso, dir() / "carpeta.txt", dir() / "carpeta.txt", EISDIR},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.principal.string());
    int error = 0;
    EXPECT_FALSE(FusionaTrazas(c.proceso.c_str(), c.principal.c_str(), &fallido, &error));
    EXPECT_EQ(fallido, c.fallido.string());
    EXPECT_EQ(error, c.error) << std::strerror(error);
    EXPECT_EQ(prueba::LeeFichero(proceso), "mio\r\n");
  }

  // A main trace the file size limit does not let take it all (as a full
  // disk): none of it goes, and the process trace is gone all the same, so
  // that no run leaves one behind.
  prueba::EscribeFichero(proceso, largo);
  const std::optional<int> unida = prueba::EnHijoConLimite([&] {
    ::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limite = {4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
    std::string fallo;
    int error = 0;
    if (FusionaTrazas(proceso.c_str(), principal.c_str(), &fallo, &error)) return 1;
    return fallo == principal.string() && error == EFBIG ? 0 : 2;
  });
  EXPECT_EQ(unida, std::optional<int>(0));
  EXPECT_EQ(prueba::LeeFichero(principal), "antes\r\n" + largo);
  EXPECT_FALSE(fs::exists(proceso));
}

struct CasoMedidas {
  const char* nombre;
  std::string contenido;
  LecturaMedidas esperado;
  std::vector<std::pair<std::string, int32_t>> medidas;
};

std::string Lineas(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "M" + std::to_string(i) + ",1\r\n";
  return t;
}

TEST_F(LoteAyudas, MeasuresFileReader) {
  const std::string nombre95(95, 'N');
  const CasoMedidas casos[] = {
      {"two fields a line, empty lines skipped", "IMED1,1\r\n\r\nIMED2, 2\nB,0", LecturaMedidas::kBien,
       {{"IMED1", 1}, {"IMED2", 2}, {"B", 0}}},
      {"quoted name with a comma", "\"A,B\",2\r\n", LecturaMedidas::kBien, {{"A,B", 2}}},
      // A list of nothing would ask for nothing and still succeed.
      {"empty file", "", LecturaMedidas::kIncorrecto, {}},
      {"empty lines only", "\r\n\r\n", LecturaMedidas::kIncorrecto, {}},
      {"three fields", "IMED1,1\r\nIMED2,1,7\r\n", LecturaMedidas::kIncorrecto, {}},
      {"one field", "IMED1\r\n", LecturaMedidas::kIncorrecto, {}},
      // A kind the command has no size for, or one that is not a number as
      // written, after a good line.
      {"kind 9", "IMED1,1\r\nIA,9\r\n", LecturaMedidas::kIncorrecto, {}},
      {"kind 3", "IA,3\r\n", LecturaMedidas::kIncorrecto, {}},
      {"negative kind", "IA,-1\r\n", LecturaMedidas::kIncorrecto, {}},
      {"kind with a tail", "IA,1x\r\n", LecturaMedidas::kIncorrecto, {}},
      {"kind not a number", "IA,abc\r\n", LecturaMedidas::kIncorrecto, {}},
      {"kind empty", "IA,\r\n", LecturaMedidas::kIncorrecto, {}},
      {"kind far past the int", "IA,4294967297\r\n", LecturaMedidas::kIncorrecto, {}},
      {"no name", ",1\r\n", LecturaMedidas::kIncorrecto, {}},
      // A byte-order mark would be read into the first name.
      {"UTF-8 byte-order mark", "\xEF\xBB\xBFIA,1\r\n", LecturaMedidas::kIncorrecto, {}},
      {"UTF-16 byte-order mark", "\xFF\xFEIA,1\r\n", LecturaMedidas::kIncorrecto, {}},
      {"the mark's octets inside a name", "IA,1\r\nB\xEF\xBB\xBF,0\r\n", LecturaMedidas::kBien,
       {{"IA", 1}, {"B\xEF\xBB\xBF", 0}}},
      {"blanks around the kind", "IA,\t0 \r\n", LecturaMedidas::kBien, {{"IA", 0}}},
      {"longest name", nombre95 + ",1\r\n", LecturaMedidas::kBien, {{nombre95, 1}}},
      {"name past the 96 bytes", nombre95 + "X,1\r\n", LecturaMedidas::kIncorrecto, {}},
      {"the 256 the list holds", Lineas(256), LecturaMedidas::kBien, {}},
      {"one more than the list holds", Lineas(257), LecturaMedidas::kIncorrecto, {}},
  };
  for (const CasoMedidas& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path path = dir() / "medidas.csv";
    prueba::EscribeFichero(path, c.contenido);
    std::vector<MEDIDA_CLI> leidas(3);
    EXPECT_EQ(LeeFicheroMedidas(path.c_str(), &leidas), c.esperado);
    if (c.esperado != LecturaMedidas::kBien) {
      EXPECT_TRUE(leidas.empty()) << "a refused file leaves no half list";
    } else if (std::string(c.nombre) == "the 256 the list holds") {
      ASSERT_EQ(leidas.size(), 256u);
      EXPECT_STREQ(leidas[255].nombre, "M255");
    } else {
      ASSERT_EQ(leidas.size(), c.medidas.size());
      for (std::size_t i = 0; i < leidas.size(); ++i) {
        EXPECT_EQ(leidas[i].nombre, c.medidas[i].first);
        EXPECT_EQ(leidas[i].tipo, c.medidas[i].second);
      }
    }
  }
}

TEST_F(LoteAyudas, MeasuresFileThatIsNoRegularFileOrTooLargeIsRefused) {
  std::vector<MEDIDA_CLI> leidas;
  EXPECT_EQ(LeeFicheroMedidas((dir() / "falta.csv").c_str(), &leidas), LecturaMedidas::kNoAbre);
  // A device without end, a folder and a FIFO nobody writes to are no
  // measures files; the FIFO is refused without waiting for a writer.
  EXPECT_EQ(LeeFicheroMedidas("/dev/zero", &leidas), LecturaMedidas::kIncorrecto);
  EXPECT_EQ(LeeFicheroMedidas(dir().c_str(), &leidas), LecturaMedidas::kIncorrecto);
  const fs::path fifo = dir() / "fifo.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LeeFicheroMedidas(fifo.c_str(), &leidas), LecturaMedidas::kIncorrecto);
  const fs::path grande = dir() / "grande.csv";
  prueba::EscribeFichero(grande, "A,1\r\n" + std::string(kMaxFicheroMedidas, '\n'));
  EXPECT_EQ(LeeFicheroMedidas(grande.c_str(), &leidas), LecturaMedidas::kIncorrecto);
  EXPECT_TRUE(leidas.empty());
}

}  // namespace
