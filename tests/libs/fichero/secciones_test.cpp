// Sections of configuration files, hexadecimal sections, checksums, bits and
// number texts, through the exports as an outside program calls them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "libs/fichero/nucleo.h"
#include "tests/libs/exportados_prueba.h"
#include "tests/libs/fichero/fichero_prueba.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::Cadena;
using prueba::Texto;

class Fichero : public prueba::PruebaConEntorno {
 protected:
  prueba::LibFichero lib;
};

TEST(FicheroBinario, ExportsExactlyItsFourteenNamesAndNeedsNoSuiteLibrary) {
  const std::set<std::string> esperados = {"LeerSeccion",       "EliminarChar",     "PasarFicheroAHexadecimal",
                                           "LeerSecBrimwell",   "BitIntTest",       "BitInt",
                                           "DecC8Hex",          "DecC4Hex",         "CalculaCRCFichero",
                                           "BMP_Monocromo",     "PasarBmpALst",     "GenerarFicheroCompacto",
                                           "ExtraerCFPdeZIP",   "PasarBuffHexABin"};
  EXPECT_EQ(prueba::Exportados(FICHERO_SO), esperados);
  prueba::EsperaSinBibliotecasDeLaSuite(FICHERO_SO);
}

const char kSeccionConComentarios[] =
    "cabecera\r\n[{SEC]\r\n  x = 1 # note\r\n#all\r\n\ty\r\n[}SEC]\r\nfin\r\n";

TEST_F(Fichero, SectionsAreReadWithBlanksAndCommentsRemoved) {
  struct Caso {
    const char* nombre;
    std::string contenido;
    const char* inicio;
    const char* fin;
    const char* esperado;  // null: no section
  };
  const Caso casos[] = {
      {"comentarios y blancos", kSeccionConComentarios, "[{SEC]", "[}SEC]", "x=1\r\n\r\ny\r\n"},
      {"marca de fin primero", "[}SEC]\r\nantes\r\n[{SEC]\r\nx\r\n", "[{SEC]", "[}SEC]", ""},
      {"marca con blanco", kSeccionConComentarios, "[{ SEC]", "[}SEC]", nullptr},
      {"sin marca de fin", "[{SEC]\r\nx\r\n", "[{SEC]", "[}SEC]", nullptr},
      {"marca vacía", kSeccionConComentarios, "", "[}SEC]", nullptr},
      {"comentario al final sin salto", "[{S]x#resto[}S]", "[{S]", "[}S]", "x"},
      {"solo LF", "[{S]\n\n a \n#b\nc\n[}S]", "[{S]", "[}S]", "a\n\nc\n"},
      {"primera aparición", "[{S]1\n[}S][{S]2\n[}S]", "[{S]", "[}S]", "1\n"},
      {"fin que empieza dentro del inicio", "[S]x1]x", "[S]", "]x", ""},
      {"principio falso del fin", "[S]1 aaab", "[S]", "aab", "1a"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("perfil.txt", c.contenido);
    Texto t(lib.LeerSeccion("perfil.txt", c.inicio, c.fin, 0));
    if (c.esperado == nullptr) {
      EXPECT_EQ(t, nullptr) << Cadena(t);
    } else {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(Cadena(t), c.esperado);
    }
  }
}

TEST_F(Fichero, UnreadableFilesGiveNoSectionAndOnlyAMissingOneIsTold) {
  prueba::EscribeFichero("vacio.txt", "");
  testing::internal::CaptureStderr();
  Texto vacio(lib.LeerSeccion("vacio.txt", "[{S]", "[}S]", 0));
  Texto falta(lib.LeerSeccion("no_existe.txt", "[{S]", "[}S]", 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "no_existe.txt: No se ha podido abrir el fichero de configuración\n");
  EXPECT_EQ(vacio, nullptr);
  EXPECT_EQ(falta, nullptr);
}

// No configuration file is larger than the library's cap (the text the
// program itself extracts or sends at most, with the hexadecimal section of
// the largest binary file the library writes as one): a larger one, however
// large on disk, is refused at once, unread, as a file that cannot be
// opened, by LeerSeccion in either mode and by LeerSecBrimwell; one at the
// cap is still read to its end, where its section lies. The calls run in a
// child that may not take a large file into memory.
TEST_F(Fichero, ConfigurationFilesOverTheCapAreRefusedUnread) {
  const std::string seccion = "[{CFG_BRIMWELL]\r\n2\r\n0102\r\n[}CFG_BRIMWELL]\r\n";
  struct Caso {
    const char* nombre;
    off_t tamano;
    bool leido;
  };
  // The cap as the library documents it, not as the code computes it.
  const off_t cap = 51'380'268;
  const Caso casos[] = {
      {"en el límite", cap, true},
      {"un octeto más", cap + 1, false},
      {"1 GiB disperso", off_t{1} << 30, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(prueba::FicheroDisperso(dir() / "cfg.txt", "", c.tamano, seccion));
    fs::remove("bdBrimwell.zip");
    fs::remove("tablafich.ttp");
    std::string errores;
    const std::optional<int> respuesta = prueba::EnHijoConPocaMemoria(
        [&] {
          Texto texto(lib.LeerSeccion("cfg.txt", "[{CFG_BRIMWELL]", "[}CFG_BRIMWELL]", 0));
          char* tabla = lib.LeerSeccion("cfg.txt", "[{CFG_BRIMWELL]", "[}CFG_BRIMWELL]", 1);
          const bool con_tabla = tabla != nullptr && std::string(tabla) == "tablafich.ttp";
          if (con_tabla) std::free(tabla);  // the constant empty text is not the caller's
          const int brimwell = lib.LeerSecBrimwell("cfg.txt");
          return (Cadena(texto) == "2\r\n0102\r\n" ? 1 : 0) | (con_tabla ? 2 : 0) | (brimwell == 1 ? 4 : 0);
        },
        std::size_t{32} << 20, &errores);
    ASSERT_TRUE(respuesta.has_value()) << "the calls did not end";
    EXPECT_EQ(*respuesta, c.leido ? 7 : 0) << errores;
    EXPECT_EQ(fs::exists("tablafich.ttp"), c.leido);
    EXPECT_EQ(fs::exists("bdBrimwell.zip"), c.leido);
    if (c.leido) {
      EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), "\x01\x02");
      EXPECT_EQ(errores, "");
    } else {
      const std::string linea = "cfg.txt: No se ha podido abrir el fichero de configuración\n";
      EXPECT_EQ(errores, linea + linea + linea);
    }
  }
}

// The other exports that read a file whole refuse a gigabyte one at once,
// unread, as a file that cannot be opened: no marker deletion, no
// hexadecimal section written.
TEST_F(Fichero, AGigabyteInputIsRefusedUnreadByTheWholeFileReaders) {
  ASSERT_TRUE(prueba::FicheroDisperso(dir() / "enorme.txt", "a;1\r\n", off_t{1} << 30));
  prueba::EscribeFichero("cfg.txt", "previo\r\n");
  std::string errores;
  const std::optional<int> respuesta = prueba::EnHijoConPocaMemoria(
      [&] {
        Texto sin_marcas(lib.EliminarChar("enorme.txt", ";", "salida.txt"));
        const char* cfg = "cfg.txt";
        const bool hex = lib.PasarFicheroAHexadecimal("enorme.txt", cfg) == cfg;
        return sin_marcas == nullptr && hex ? 0 : 1;
      },
      std::size_t{256} << 20, &errores);
  ASSERT_TRUE(respuesta.has_value()) << "the calls did not end";
  EXPECT_EQ(*respuesta, 0) << errores;
  const std::string linea = "enorme.txt: No se ha podido abrir el fichero\n";
  EXPECT_EQ(errores, linea + linea);
  EXPECT_FALSE(fs::exists("salida.txt"));
  EXPECT_EQ(prueba::LeeFichero("cfg.txt"), "previo\r\n");
}

TEST_F(Fichero, FileModeWritesTheTableFileOrAnswersTheConstantEmptyText) {
  prueba::EscribeFichero("perfil.txt", kSeccionConComentarios);
  Texto t(lib.LeerSeccion("perfil.txt", "[{SEC]", "[}SEC]", 1));
  EXPECT_EQ(Cadena(t), "tablafich.ttp");
  EXPECT_EQ(prueba::LeeFichero("tablafich.ttp"), "x=1\r\n\r\ny\r\n");

  fs::remove("tablafich.ttp");
  prueba::EscribeFichero("perfil.txt", "[{SEC]\r\nx\r\n");
  const char* vacio = lib.LeerSeccion("perfil.txt", "[{SEC]", "[}SEC]", 1);
  ASSERT_NE(vacio, nullptr);  // the library's constant: not freed
  EXPECT_STREQ(vacio, "");
  EXPECT_FALSE(fs::exists("tablafich.ttp"));

  // An empty section still gives the file, empty.
  prueba::EscribeFichero("perfil.txt", "[}SEC][{SEC]");
  Texto t2(lib.LeerSeccion("perfil.txt", "[{SEC]", "[}SEC]", 1));
  EXPECT_EQ(Cadena(t2), "tablafich.ttp");
  EXPECT_EQ(prueba::LeeFichero("tablafich.ttp"), "");
}

TEST_F(Fichero, MarkersAreDeletedUpToTheLineBreak) {
  struct Caso {
    const char* nombre;
    std::string entrada;
    const char* marca;
    std::string salida;
  };
  const Caso casos[] = {
      {"cada marca, tras el espacio inicial", "\r\n  a;1\r\nb;2;3\r\nc\r\n", ";", "a\r\nb\r\nc\r\n"},
      {"marca al final", "a//x", "//", "a"},
      {"marca seguida", "a##\nb#\n", "#", "a\nb\n"},
      {"marca vacía no borra nada", " \na;b\n", "", "a;b\n"},
      {"sin marca", "abc", "#", "abc"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("entrada.txt", c.entrada);
    Texto t(lib.EliminarChar("entrada.txt", c.marca, "salida.txt"));
    EXPECT_EQ(Cadena(t), "salida.txt");
    EXPECT_EQ(prueba::LeeFichero("salida.txt"), c.salida);
  }
}

TEST_F(Fichero, MarkerDeletionFailuresAnswerTheirTexts) {
  testing::internal::CaptureStderr();
  Texto sin_entrada(lib.EliminarChar("no_existe.txt", "#", "salida.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "no_existe.txt: No se ha podido abrir el fichero\n");
  EXPECT_EQ(sin_entrada, nullptr);
  EXPECT_FALSE(fs::exists("salida.txt"));

  prueba::EscribeFichero("entrada.txt", "a#b\n");
  const char* sin_salida = lib.EliminarChar("entrada.txt", "#", "no_hay_carpeta/salida.txt");
  EXPECT_STREQ(sin_salida, "Error.ttp");  // the library's constant: not freed
}

// An outside caller that keeps the library's ownership rules: it frees the
// new texts, leaves the constant empty text and "Error.ttp" alone, and tells
// the hexadecimal export's answer by comparing it with its own argument.
// A copy where a constant belongs would leak here (two live copies never
// share an address); a constant where a copy belongs would fail its free.
// A folder another user made in a sticky world-writable folder is never
// written through: the output at a link of that user's there to the user's
// file, or at a new name, fails as an unwritable one does and the file
// keeps its bytes. The user's own folder there takes the output.
TEST_F(Fichero, MarkerDeletionNeverWritesThroughAFolderAnotherUserMadeInASharedFolder) {
  prueba::EscribeFichero("entrada.txt", "a#b\n");
  prueba::EscribeFichero("mio.txt", "precious data");
  fs::path ajena;
  const std::string motivo = prueba::CreaCarpetaAjenaEnComun("comun", {"salida.txt"}, fs::absolute("mio.txt"), &ajena);
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  for (const char* nombre : {"salida.txt", "nueva.txt"}) {
    SCOPED_TRACE(nombre);
    EXPECT_STREQ(lib.EliminarChar("entrada.txt", "#", (ajena / nombre).c_str()), "Error.ttp");
  }
  EXPECT_EQ(prueba::LeeFichero("mio.txt"), "precious data");
  EXPECT_FALSE(fs::exists(ajena / "nueva.txt"));
  fs::create_directories("comun/mia/B");
  Texto t(lib.EliminarChar("entrada.txt", "#", "comun/mia/B/salida.txt"));
  EXPECT_EQ(Cadena(t), "comun/mia/B/salida.txt");
  EXPECT_EQ(prueba::LeeFichero("comun/mia/B/salida.txt"), "a\n");
}

// A relative output is judged as the path it stands for: from a current
// folder another user made in a shared folder, that user's link there to the
// user's file is refused as it is when named in full, and the file keeps its
// bytes; a relative name in the user's own folder is written as ever.
TEST_F(Fichero, ARelativeOutputFromAFolderAnotherUserMadeInASharedFolderIsNeverWrittenThrough) {
  prueba::EscribeFichero("entrada.txt", "a#b\n");
  prueba::EscribeFichero("mio.txt", "precious data");
  const fs::path entrada = fs::absolute("entrada.txt");
  fs::path ajena;
  const std::string motivo = prueba::CreaCarpetaAjenaEnComun("comun", {"o.txt"}, fs::absolute("mio.txt"), &ajena);
  if (!motivo.empty()) GTEST_SKIP() << motivo;
  const fs::path aqui = fs::current_path();
  struct Vuelta {
    fs::path a;
    ~Vuelta() { fs::current_path(a); }
  } vuelta{aqui};
  for (const fs::path& desde : {ajena, ajena / "..", fs::path("comun")}) {
    SCOPED_TRACE(desde.string());
    fs::current_path(aqui);
    fs::current_path(desde);
    const fs::path nombre = (aqui / ajena / "o.txt").lexically_relative(fs::current_path());
    EXPECT_STREQ(lib.EliminarChar(entrada.c_str(), "#", nombre.c_str()), "Error.ttp") << nombre;
    EXPECT_EQ(prueba::LeeFichero(aqui / "mio.txt"), "precious data");
  }
  fs::current_path(aqui);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ajena / "o.txt")));
  fs::create_directories("comun/mia/B");
  fs::current_path("comun/mia/B");
  Texto t(lib.EliminarChar(entrada.c_str(), "#", "o.txt"));
  EXPECT_EQ(Cadena(t), "o.txt");
  EXPECT_EQ(prueba::LeeFichero("o.txt"), "a\n");
}

TEST_F(Fichero, CallerKeepingTheOwnershipRulesNeitherLeaksNorMissesItsComparison) {
  prueba::EscribeFichero("perfil.txt", "[{SEC]\r\nx\r\n");  // no end marker
  const char* vacio1 = lib.LeerSeccion("perfil.txt", "[{SEC]", "[}SEC]", 1);
  const char* vacio2 = lib.LeerSeccion("no_existe.txt", "[{SEC]", "[}SEC]", 1);
  ASSERT_NE(vacio1, nullptr);
  EXPECT_STREQ(vacio1, "");
  EXPECT_EQ(vacio1, vacio2);
  prueba::EscribeFichero("perfil.txt", kSeccionConComentarios);
  char* tabla = lib.LeerSeccion("perfil.txt", "[{SEC]", "[}SEC]", 1);
  ASSERT_NE(tabla, nullptr);
  EXPECT_STREQ(tabla, "tablafich.ttp");
  EXPECT_NE(tabla, vacio1);
  std::free(tabla);

  prueba::EscribeFichero("entrada.txt", "a#b\n");
  const char* error1 = lib.EliminarChar("entrada.txt", "#", "no_hay_carpeta/salida.txt");
  const char* error2 = lib.EliminarChar("entrada.txt", "#", nullptr);
  EXPECT_STREQ(error1, "Error.ttp");
  EXPECT_EQ(error1, error2);
  const char* salida = "salida.txt";
  char* copia = lib.EliminarChar("entrada.txt", "#", salida);
  ASSERT_NE(copia, nullptr);
  EXPECT_STREQ(copia, salida);
  EXPECT_NE(copia, salida);
  EXPECT_NE(copia, error1);
  std::free(copia);

  // The output path comes back as given, whether the file was written or not.
  prueba::EscribeFichero("datos.bin", "\x01\x02");
  testing::internal::CaptureStderr();
  for (const char* entrada : {"datos.bin", "no_existe.bin"}) {
    SCOPED_TRACE(entrada);
    const std::string destino = std::string("hex_") + entrada + ".txt";
    EXPECT_EQ(lib.PasarFicheroAHexadecimal(entrada, destino.c_str()), destino.c_str());
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lib.PasarFicheroAHexadecimal("datos.bin", nullptr), nullptr);
}

std::string Bytes(std::size_t n) {
  std::string b(n, '\0');
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 37 + 11) & 0xFF);
  return b;
}

TEST_F(Fichero, HexSectionsAreAppendedWithCrLfLinesOf64Digits) {
  prueba::EscribeFichero("b33.bin", std::string(32, '\xAB') + "\x01");
  prueba::EscribeFichero("cfg.txt", "previo\r\n");
  const char* cfg = "cfg.txt";
  EXPECT_EQ(lib.PasarFicheroAHexadecimal("b33.bin", cfg), cfg);
  std::string digitos;
  for (int i = 0; i < 32; ++i) digitos += "AB";
  EXPECT_EQ(prueba::LeeFichero("cfg.txt"),
            "previo\r\n[{CFG_BRIMWELL]\r\n33\r\n" + digitos + "\r\n01\r\n[}CFG_BRIMWELL]\r\n");

  prueba::EscribeFichero("vacio.bin", "");
  const char* nuevo = "nuevo.txt";
  EXPECT_EQ(lib.PasarFicheroAHexadecimal("vacio.bin", nuevo), nuevo);
  EXPECT_EQ(prueba::LeeFichero("nuevo.txt"), "[{CFG_BRIMWELL]\r\n0\r\n\r\n[}CFG_BRIMWELL]\r\n");

  // A missing input writes nothing; the output path still comes back.
  testing::internal::CaptureStderr();
  const char* otro = "otro.txt";
  const char* t3 = lib.PasarFicheroAHexadecimal("no_existe.bin", otro);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "no_existe.bin: No se ha podido abrir el fichero\n");
  EXPECT_EQ(t3, otro);
  EXPECT_FALSE(fs::exists("otro.txt"));
}

// The section is added only to a regular file, or through a link to the
// file it names: a FIFO nobody reads, a device or a folder at the output is
// left as it was, unwritten, and never holds the call up. Each call runs in a
// child process, so that a call that waits is ended instead of the test.
TEST_F(Fichero, HexSectionsGoOnlyToARegularFile) {
  prueba::EscribeFichero("datos.bin", "\x01\x02");
  ASSERT_EQ(::mkfifo("tubo", 0600), 0);
  fs::create_symlink("tubo", "a_tubo");
  fs::create_directory("carpeta");
  const std::string sin_dispositivo = prueba::CreaDispositivo(dir() / "nulo", prueba::Dispositivo::kNulo);
  prueba::VigiaEscritura vigia(dir() / "nulo");
  fs::create_symlink("nulo", "a_nulo");
  prueba::EscribeFichero("real.txt", "previo\r\n");
  fs::create_symlink("real.txt", "a_real");
  std::vector<const char*> salidas = {"tubo", "a_tubo", "carpeta", "a_real"};
  if (sin_dispositivo.empty()) salidas.insert(salidas.end(), {"nulo", "a_nulo"});
  for (const char* salida : salidas) {
    SCOPED_TRACE(salida);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(lib.PasarFicheroAHexadecimal("datos.bin", salida) == salida ? 0 : 1);
    const std::optional<int> estado = prueba::EsperaProceso(pid, std::chrono::seconds(30));
    EXPECT_TRUE(estado.has_value()) << "the call did not end";
    if (estado) {
      EXPECT_TRUE(WIFEXITED(*estado) && WEXITSTATUS(*estado) == 0);
    }
  }
  EXPECT_EQ(prueba::LeeFichero("real.txt"), "previo\r\n[{CFG_BRIMWELL]\r\n2\r\n0102\r\n[}CFG_BRIMWELL]\r\n");
  EXPECT_TRUE(fs::is_symlink("a_real"));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status("tubo")));
  EXPECT_TRUE(fs::is_empty("carpeta"));
  if (!sin_dispositivo.empty()) GTEST_SKIP() << "a device was not tried: " << sin_dispositivo;
  EXPECT_FALSE(vigia.Escrito());
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("nulo")));
}

// A section that cannot all go (a file size limit stands in for a full
// disk, in a child whose limit keeps its signal at the default, as a caller
// may) is taken back: the configuration file and its other link keep their
// bytes, the answer is none and the caller is not ended. Below the limit the
// section is refused at once; past its first block it is cut back off.
TEST_F(Fichero, AHexSectionThatCannotAllGoLeavesTheFileAsItWas) {
  struct Caso {
    std::size_t binario;
    rlim_t limite;
  };
  for (const Caso c : {Caso{3000, 2000}, Caso{100000, 100000}}) {
    SCOPED_TRACE(c.binario);
    const std::string previo = "# config\n";
    prueba::EscribeFichero("cfg.txt", previo);
    fs::remove("enlace.txt");
    fs::create_hard_link("cfg.txt", "enlace.txt");
    prueba::EscribeFichero("original.bin", Bytes(c.binario));
    ASSERT_GT(previo.size() + fichero::TamanoSeccionHex(c.binario), c.limite);
    const std::optional<int> respuesta = prueba::EnHijoConLimite([&] {
      ::signal(SIGXFSZ, SIG_DFL);
      const struct rlimit limite = {c.limite, c.limite};
      if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
      return lib.PasarFicheroAHexadecimal("original.bin", "cfg.txt") == nullptr ? 0 : 1;
    });
    EXPECT_EQ(respuesta, std::optional<int>(0)) << "the call answered its path, or was ended";
    EXPECT_EQ(prueba::LeeFichero("cfg.txt"), previo);
    EXPECT_EQ(prueba::LeeFichero("enlace.txt"), previo);
    EXPECT_EQ(lib.LeerSecBrimwell("cfg.txt"), 0);
    // With room, the section goes.
    const char* cfg = "cfg.txt";
    EXPECT_EQ(lib.PasarFicheroAHexadecimal("original.bin", cfg), cfg);
    EXPECT_EQ(lib.LeerSecBrimwell("cfg.txt"), 1);
    EXPECT_EQ(prueba::LeeFichero("enlace.txt"), prueba::LeeFichero("cfg.txt"));
  }
}

// A hexadecimal section for a file not there yet is appended to a file
// made for it; when nothing of the section can go (a file size limit of 0
// or 1 byte, its signal ignored or not, a full disk) the call answers its
// failure and leaves no file behind.
TEST_F(Fichero, AHexSectionThatCannotGoToANewFileLeavesNoFile) {
  prueba::EscribeFichero("original.bin", Bytes(100));
  for (const rlim_t tope : {rlim_t{0}, rlim_t{1}}) {
    for (const bool ignorada : {true, false}) {
      SCOPED_TRACE(std::to_string(tope) + (ignorada ? " ignored" : " default"));
      const std::optional<int> respuesta = prueba::EnHijoConLimite([&] {
        ::signal(SIGXFSZ, ignorada ? SIG_IGN : SIG_DFL);
        const struct rlimit limite = {tope, tope};
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
        return lib.PasarFicheroAHexadecimal("original.bin", "nuevo.txt") == nullptr ? 0 : 1;
      });
      EXPECT_EQ(respuesta, std::optional<int>(0)) << "the call answered its path, or was ended";
      EXPECT_FALSE(fs::exists(fs::symlink_status("nuevo.txt")));
    }
  }
  fs::create_directories("lleno");
  {
    prueba::CarpetaLlena llena(dir() / "lleno");
    if (!llena.motivo().empty()) GTEST_SKIP() << llena.motivo();
    EXPECT_EQ(lib.PasarFicheroAHexadecimal("original.bin", "lleno/nuevo.txt"), nullptr);
    EXPECT_FALSE(fs::exists(fs::symlink_status("lleno/nuevo.txt")));
  }
  // With room, the file is made and takes the section.
  const char* nuevo = "nuevo.txt";
  EXPECT_EQ(lib.PasarFicheroAHexadecimal("original.bin", nuevo), nuevo);
  EXPECT_EQ(lib.LeerSecBrimwell("nuevo.txt"), 1);
  EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), Bytes(100));
}

// Under a file size limit (ulimit -f) that the output passes, every export
// that writes a whole file answers its failure, as on a full disk, instead
// of being ended by the limit's signal: the old output keeps its bytes and
// no copy of the new one is left beside it. With no limit each writes it.
TEST_F(Fichero, UnderAFileSizeLimitEveryWholeFileWriterAnswersItsFailureAndLeavesNoCopy) {
  constexpr rlim_t kLimite = 1000;
  const std::string texto(3000, 't');
  prueba::EscribeFichero("entrada.txt", texto);
  prueba::EscribeFichero("config.zip", prueba::Zip("temp_1.dat", texto));
  prueba::EscribeFichero("original.bin", Bytes(3000));
  const char* cfg = "cfg.txt";
  ASSERT_EQ(lib.PasarFicheroAHexadecimal("original.bin", cfg), cfg);
  struct Caso {
    const char* nombre;
    const char* salida;
    std::function<bool()> llamada;  // true when it answered its failure
    std::string escrito;           // the output with no limit
  };
  const Caso casos[] = {
      {"EliminarChar", "salida.txt",
       [&] {
         Texto t(lib.EliminarChar("entrada.txt", "#", "salida.txt"));
         const bool error = t != nullptr && Cadena(t) == "Error.ttp";
         if (error) (void)t.release();  // the library's constant: not freed
         return error;
       },
       texto},
      {"ExtraerCFPdeZIP", "salida.cfp", [&] { return lib.ExtraerCFPdeZIP("config.zip", "salida.cfp") == 1; }, texto},
      {"LeerSecBrimwell", "bdBrimwell.zip", [&] { return lib.LeerSecBrimwell("cfg.txt") == 0; }, Bytes(3000)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero(c.salida, "viejo");
    std::set<std::string> antes;
    for (const auto& e : fs::directory_iterator(".")) antes.insert(e.path().filename().string());
    std::string errores;
    const std::optional<int> respuesta = prueba::EnHijoConLimite(
        [&] {
          ::signal(SIGXFSZ, SIG_DFL);
          const struct rlimit limite = {kLimite, kLimite};
          if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 125;
          return c.llamada() ? 0 : 1;
        },
        std::chrono::seconds(30), &errores);
    EXPECT_EQ(respuesta, std::optional<int>(0)) << "the call did not answer its failure, or was ended: " << errores;
    EXPECT_EQ(prueba::LeeFichero(c.salida), "viejo");
    std::set<std::string> despues;
    for (const auto& e : fs::directory_iterator(".")) despues.insert(e.path().filename().string());
    EXPECT_EQ(despues, antes) << "a copy was left beside the output";
    testing::internal::CaptureStderr();
    const bool fallo = c.llamada();
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fallo);
    EXPECT_EQ(prueba::LeeFichero(c.salida), c.escrito);
  }
}

TEST_F(Fichero, HexSectionsGiveBackTheirFileForAnySize) {
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 64u, 96u, 1000u, 70000u}) {
    SCOPED_TRACE(n);
    const std::string original = Bytes(n);
    prueba::EscribeFichero("original.bin", original);
    const std::string previo = "# configuración\r\n";
    prueba::EscribeFichero("cfg.txt", previo);
    lib.PasarFicheroAHexadecimal("original.bin", "cfg.txt");
    // The size the readers' cap is reckoned with.
    EXPECT_EQ(fs::file_size("cfg.txt"), previo.size() + fichero::TamanoSeccionHex(n));
    ASSERT_EQ(lib.LeerSecBrimwell("cfg.txt"), 1);
    EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), original);

    // A file whose line ends were turned into LF alone decodes alike.
    std::string lf = prueba::LeeFichero("cfg.txt");
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    prueba::EscribeFichero("cfg_lf.txt", lf);
    fs::remove("bdBrimwell.zip");
    ASSERT_EQ(lib.LeerSecBrimwell("cfg_lf.txt"), 1);
    EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), original);
  }
}

// The largest binary file the library writes as a hexadecimal section, and
// one half as large, come back whole from the section; the configuration
// file that carries it is still one the readers take: a section after it,
// its markers deleted. The calls run in a child that may hold the binary
// file, not its section (twice as large) besides: the section is written
// and read back a block at a time.
TEST_F(Fichero, TheLargestHexSectionsComeBackWithinBoundedMemory) {
  const std::string despues = "[{SEC]\r\nx = 1 ;nota\r\n[}SEC]\r\n";
  for (std::size_t n : {fichero::kMaxLectura / 2, fichero::kMaxLectura}) {
    SCOPED_TRACE(n);
    const std::string original = prueba::BytesRevueltos(n);
    prueba::EscribeFichero("original.bin", original);
    prueba::EscribeFichero("cfg.txt", "# configuración\r\n");
    fs::remove("bdBrimwell.zip");
    fs::remove("sin_notas.txt");
    std::string errores;
    const std::optional<int> respuesta = prueba::EnHijoConPocaMemoria(
        [&] {
          const char* cfg = "cfg.txt";
          if (lib.PasarFicheroAHexadecimal("original.bin", cfg) != cfg) return 1;
          std::ofstream(cfg, std::ios::binary | std::ios::app) << despues;
          if (lib.LeerSecBrimwell(cfg) != 1) return 2;
          Texto seccion(lib.LeerSeccion(cfg, "[{SEC]", "[}SEC]", 0));
          if (Cadena(seccion) != "x=1;nota\r\n") return 3;
          return 0;
        },
        std::size_t{40} << 20, &errores);
    ASSERT_TRUE(respuesta.has_value()) << "the calls did not end";
    EXPECT_EQ(*respuesta, 0) << errores;
    EXPECT_TRUE(prueba::LeeFichero("bdBrimwell.zip") == original) << "another file came back";
    // Deleting markers takes the whole file, section and all.
    Texto salida(lib.EliminarChar("cfg.txt", ";", "sin_notas.txt"));
    EXPECT_EQ(Cadena(salida), "sin_notas.txt");
    const std::string sin_notas = prueba::LeeFichero("sin_notas.txt");
    const std::string cola = "x = 1 \r\n[}SEC]\r\n";
    ASSERT_EQ(sin_notas.size(), fs::file_size("cfg.txt") - std::string(";nota").size());
    EXPECT_EQ(sin_notas.substr(sin_notas.size() - cola.size()), cola);
  }
}

// A section whose every character could begin the end marker ("[" is its
// first) is still handed on a block at a time: "[[" is the byte 0xBB.
TEST_F(Fichero, SectionsOfEndMarkerFalseStartsComeBackWithinBoundedMemory) {
  const std::size_t n = std::size_t{4} << 20;
  prueba::EscribeFichero("cfg.txt", "[{CFG_BRIMWELL]\r\n" + std::to_string(n) + "\r\n" + std::string(2 * n, '[') +
                                        "\r\n[}CFG_BRIMWELL]\r\n");
  fs::remove("bdBrimwell.zip");
  std::string errores;
  const std::optional<int> respuesta =
      prueba::EnHijoConPocaMemoria([&] { return lib.LeerSecBrimwell("cfg.txt"); }, std::size_t{4} << 20, &errores);
  ASSERT_TRUE(respuesta.has_value()) << "the call did not end";
  EXPECT_EQ(*respuesta, 1) << errores;
  EXPECT_TRUE(prueba::LeeFichero("bdBrimwell.zip") == std::string(n, '\xBB')) << "another file came back";
}

// The file is read a block at a time: markers, a false start of the end
// marker and the line breaks between digits that straddle one block and
// the next are read as within one.
TEST_F(Fichero, SectionsStraddlingTheReadBlocksReadAsAnyOther) {
  const std::string seccion = "[{CFG_BRIMWELL]\r\n3\r\n#[}CFG_BRIMWEL\r\n01\r\n02 03\r\n[}CFG_BRIMWELL]\r\n";
  constexpr std::size_t kBloque = 64 * 1024;
  for (std::size_t inicio = kBloque - seccion.size(); inicio <= kBloque; ++inicio) {
    SCOPED_TRACE(inicio);
    prueba::EscribeFichero("cfg.txt", std::string(inicio - 2, 'a') + "\r\n" + seccion);
    Texto t(lib.LeerSeccion("cfg.txt", "[{CFG_BRIMWELL]", "[}CFG_BRIMWELL]", 0));
    EXPECT_EQ(Cadena(t), "3\r\n\r\n01\r\n0203\r\n");
    fs::remove("bdBrimwell.zip");
    ASSERT_EQ(lib.LeerSecBrimwell("cfg.txt"), 1);
    EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), "\x01\x02\x03");
  }
}

TEST_F(Fichero, BadHexSectionsWriteNothingAndKeepTheOldArchive) {
  struct Caso {
    const char* nombre;
    std::string seccion;
  };
  const Caso casos[] = {
      {"faltan dígitos", "[{CFG_BRIMWELL]\r\n3\r\nABCD\r\n[}CFG_BRIMWELL]\r\n"},
      {"cuenta enorme", "[{CFG_BRIMWELL]\r\n99999999999999999999999\r\nAB\r\n[}CFG_BRIMWELL]\r\n"},
      {"cuenta negativa", "[{CFG_BRIMWELL]\r\n-2\r\nABCD\r\n[}CFG_BRIMWELL]\r\n"},
      {"sin salto de línea", "[{CFG_BRIMWELL]2[}CFG_BRIMWELL]"},
      {"sin sección", "nada\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("bdBrimwell.zip", "anterior");
    prueba::EscribeFichero("cfg.txt", c.seccion);
    EXPECT_EQ(lib.LeerSecBrimwell("cfg.txt"), 0);
    EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), "anterior");
  }
  EXPECT_EQ(lib.LeerSecBrimwell(nullptr), 0);
  // Digits beyond the count are ignored; lower case decodes by its low bits.
  prueba::EscribeFichero("cfg.txt", "[{CFG_BRIMWELL]\r\n2\r\n0a1fFF\r\n[}CFG_BRIMWELL]\r\n");
  EXPECT_EQ(lib.LeerSecBrimwell("cfg.txt"), 1);
  EXPECT_EQ(prueba::LeeFichero("bdBrimwell.zip"), std::string("\x01\x16", 2));
}

TEST_F(Fichero, BitsAndNumberTexts) {
  EXPECT_EQ(lib.BitIntTest(static_cast<int>(0x80000000u), 31), 1);
  EXPECT_EQ(lib.BitIntTest(1, 32), 1);
  EXPECT_EQ(lib.BitIntTest(1, 1), 0);
  EXPECT_EQ(lib.BitInt(5, 0, 0), 4);
  EXPECT_EQ(lib.BitInt(0, 3, 2), 0);
  EXPECT_EQ(lib.BitInt(0, 3, 1), 8);
  EXPECT_EQ(lib.BitInt(0, 35, 1), 8);
  EXPECT_EQ(static_cast<unsigned>(lib.BitInt(0, 31, 1)), 0x80000000u);

  struct Caso {
    int valor;
    const char* c8;
    const char* c4;
  };
  const Caso casos[] = {{255, "0x000000FF", "0x00FF"},
                        {0x12345, "0x00012345", "0x12345"},
                        {0, "0x00000000", "0x0000"},
                        {-1, "0xFFFFFFFF", "0xFFFFFFFF"}};
  for (const auto& c : casos) {
    Texto t8(lib.DecC8Hex(c.valor));
    Texto t4(lib.DecC4Hex(c.valor));
    EXPECT_EQ(Cadena(t8), c.c8);
    EXPECT_EQ(Cadena(t4), c.c4);
  }
}

TEST_F(Fichero, FileChecksumIsCrc16ArcOverUnsignedBytes) {
  const std::pair<std::string, int> casos[] = {{"123456789", 0xBB3D}, {"\x80", 0xA001}, {"", 0}};
  for (const auto& [contenido, crc] : casos) {
    prueba::EscribeFichero("f.bin", contenido);
    EXPECT_EQ(lib.CalculaCRCFichero("f.bin"), crc) << contenido;
  }
  EXPECT_EQ(lib.CalculaCRCFichero("no_existe.bin"), 0);
}

// The checksum runs over a stream: a file of any size is read a block at a
// time, never whole (the call runs in a child that may not take it into
// memory), and the checksum is still that of every byte.
TEST_F(Fichero, FileChecksumOfALargeFileIsTakenBlockByBlock) {
  const off_t tamano = off_t{128} << 20;
  ASSERT_TRUE(prueba::FicheroDisperso(dir() / "grande.bin", "123456789", tamano));
  // 0xBB3D, the CRC of the nine digits, carried over the zeros after them.
  uint16_t tabla[256];
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = static_cast<uint16_t>(i);
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    tabla[i] = crc;
  }
  uint16_t esperado = 0xBB3D;
  for (off_t i = 9; i < tamano; ++i) esperado = static_cast<uint16_t>((esperado >> 8) ^ tabla[esperado & 0xFF]);
  ASSERT_NE(esperado, 0);
  const std::optional<int> respuesta = prueba::EnHijoConPocaMemoria(
      [&] { return lib.CalculaCRCFichero("grande.bin") == esperado ? 0 : 1; }, std::size_t{32} << 20);
  ASSERT_TRUE(respuesta.has_value()) << "the call did not end";
  EXPECT_EQ(*respuesta, 0) << "another checksum, or no answer";
}

TEST_F(Fichero, HexBuffersDecodeWholePairsOnly) {
  char salida[4] = {'\x55', '\x55', '\x55', '\x55'};
  EXPECT_EQ(lib.PasarBuffHexABin("0A1f", salida, 4), 1);
  EXPECT_EQ(salida[0], '\x0A');
  EXPECT_EQ(salida[1], '\x16');
  EXPECT_EQ(salida[2], '\x55');

  // An odd length leaves its last digit alone: nothing past length / 2.
  char impar[3] = {'\x55', '\x55', '\x55'};
  EXPECT_EQ(lib.PasarBuffHexABin("FF017", impar, 5), 1);
  EXPECT_EQ(impar[0], '\xFF');
  EXPECT_EQ(impar[1], '\x01');
  EXPECT_EQ(impar[2], '\x55');

  EXPECT_EQ(lib.PasarBuffHexABin("00", salida, 0), 0);
  EXPECT_EQ(lib.PasarBuffHexABin("00", salida, -2), 0);
  EXPECT_EQ(lib.PasarBuffHexABin("0", salida, 1), 1);  // no whole pair: nothing written
  EXPECT_EQ(salida[0], '\x0A');
}

}  // namespace

}  // namespace SETARA_ID_UNICO
