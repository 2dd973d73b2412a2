// Compact configuration files written by the library and read back field by
// field, by its own extraction and by the program's compact-file reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "profiles/fichero_compacto.h"
#include "tests/libs/fichero/fichero_prueba.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// CABECERA carries two free lines and then a count with that many checksums, here 26 (0x1A) and
// 33. The first PROCOME30 line gives the profile identifier up to the comma, and its @ is stored
// as #, so the compact file holds ab#c.
const char kPerfil[] =
    "[{CABECERA]\r\nPerfil de prueba\r\nGenerado a mano\r\n2, 0x1A, 33\r\n[}CABECERA]\r\n"
    "[{PROCOME30]\r\nab@c,PERFIL\r\n2\r\n[}PROCOME30]\r\n";

// The fields of a compact file, read with every length checked.
struct Compacto {
  // Becomes true when each length fits and no byte is left over. While it is false the other
  // fields may be half filled, so tests assert it first.
  bool bien = false;
  std::string nomperfil;
  std::vector<uint32_t> checksums;
  // Size of compilado in bytes. The C block's own length must be 6 more, for this field's four
  // bytes and the two of suma.
  uint32_t s1 = 0;
  uint16_t suma = 0;
  std::string compilado;
  uint32_t cabeza_zip = 0;
  std::string identificador;  // 21 bytes
  char cero = 1;
  uint16_t version = 0;
  uint16_t checksum = 0;
  std::string zip;
};

// Walks the layout once, front to back: name length and name, checksum count and checksums, then a
// C block with the compiled file and a Z block with the identifier, version, checksum and archive.
// Each reader moves p after checking what remains, so p never passes the end and b.size() - p
// cannot wrap below zero. On the first mismatch the result goes back with bien still false.
Compacto Lee(const std::string& b) {
  Compacto c;
  std::size_t p = 0;
  auto u32 = [&](uint32_t& v) {
    if (b.size() - p < 4) return false;
    v = 0;
    // Little-endian. The step through uint8_t matters: a char of 0xFF may be negative, and
    // widening it directly would set the higher bits as well.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[p + i])) << (8 * i);
    p += 4;
    return true;
  };
  auto u16 = [&](uint16_t& v) {
    if (b.size() - p < 2) return false;
    v = static_cast<uint16_t>(static_cast<uint8_t>(b[p]) | static_cast<uint8_t>(b[p + 1]) << 8);
    p += 2;
    return true;
  };
  auto trozo = [&](std::size_t n, std::string& s) {
    if (b.size() - p < n) return false;
    s = b.substr(p, n);
    p += n;
    return true;
  };
  uint32_t n = 0, k = 0, l1 = 0, l2 = 0;
  std::string tipo;
  if (!u32(n) || !trozo(n, c.nomperfil) || !u32(k)) return c;
  for (uint32_t i = 0; i < k; ++i) {
    uint32_t v;
    if (!u32(v)) return c;
    c.checksums.push_back(v);
  }
  if (!trozo(1, tipo) || tipo != "C" || !u32(l1) || !u32(c.s1) || !u16(c.suma) || l1 != c.s1 + 6 ||
      !trozo(c.s1, c.compilado))
    return c;
  std::string cero;
  // The 30 bytes ahead of the archive are the repeated length (4), the identifier (21), the zero
  // (1), the version (2) and the checksum (2). The test for l2 below 30 has to come before l2 -
  // 30, which is unsigned and would wrap.
  if (!trozo(1, tipo) || tipo != "Z" || !u32(l2) || !u32(c.cabeza_zip) || c.cabeza_zip != l2 ||
      !trozo(21, c.identificador) || !trozo(1, cero) || !u16(c.version) || !u16(c.checksum) || l2 < 30 ||
      !trozo(l2 - 30, c.zip))
    return c;
  c.cero = cero[0];
  c.bien = p == b.size();
  return c;
}

// Brings a text to the field's 21 bytes: ID gains 19 zeros, and a text of 25 is cut, leaving no
// zero inside the field.
std::string Ident(std::string s) {
  s.resize(21, '\0');
  return s;
}

class CompactoFichero : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    fs::create_directory("tmp");
    // Points temporary files at a folder of this test's own, so that TearDown can tell whether a
    // call left something there.
    tmpdir_ = std::make_unique<prueba::VariableEntorno>("TMPDIR", (dir() / "tmp").c_str());
    prueba::EscribeFichero("perfil.prp", kPerfil);
    prueba::EscribeFichero("cfg.cfp", prueba::Configuracion("CFG_PDVF1000,1.02.3,4660"));
    prueba::EscribeFichero("cfg.cmp", "compilado\xff");
  }
  void TearDown() override {
    // Every call leaves the temporary folder as it found it.
    EXPECT_TRUE(fs::is_empty(dir() / "tmp"));
    tmpdir_.reset();
    PruebaConEntorno::TearDown();
  }
  // The defaults repeat the identifier, version and checksum written in cfg.cfp. The compiled file
  // is not passed: the library finds it beside the configuration under the same name with .cmp,
  // and puts the result there with .cpt.
  int Genera(const char* cfp, const char* perfil = "perfil.prp", const char* ident = "CFG_PDVF1000",
             const char* version = "1.02.3", const char* checksum = "4660") {
    return lib.GenerarFicheroCompacto(cfp, perfil, ident, version, checksum);
  }
  static std::vector<std::string> Ficheros() {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(".")) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
  prueba::LibFichero lib;
  std::unique_ptr<prueba::VariableEntorno> tmpdir_;
};

TEST_F(CompactoFichero, WritesEveryFieldAndTheProgramReadsIt) {
  ASSERT_EQ(Genera("cfg.cfp"), 0);
  const Compacto c = Lee(prueba::LeeFichero("cfg.cpt"));
  ASSERT_TRUE(c.bien);
  EXPECT_EQ(c.nomperfil, "ab#c");
  EXPECT_EQ(c.checksums, (std::vector<uint32_t>{26, 33}));
  EXPECT_EQ(c.s1, 10u);
  // The letters add up to 952 and the last byte counts as 255, so the sum is 1207; taken as a
  // signed char it would give 951.
  EXPECT_EQ(c.suma, ('c' + 'o' + 'm' + 'p' + 'i' + 'l' + 'a' + 'd' + 'o' + 0xFF) & 0xFFFF);
  EXPECT_EQ(c.compilado, "compilado\xff");
  EXPECT_EQ(c.identificador, Ident("CFG_PDVF1000"));
  EXPECT_EQ(c.cero, '\0');
  EXPECT_EQ(c.version, 1023);
  EXPECT_EQ(c.checksum, 4660);

  // The archive holds the configuration as "temp_1.dat".
  prueba::EscribeFichero("solo.zip", c.zip);
  ASSERT_EQ(lib.ExtraerCFPdeZIP("solo.zip", "extraido.cfp"), 0);
  EXPECT_EQ(prueba::LeeFichero("extraido.cfp"), prueba::LeeFichero("cfg.cfp"));

  std::string ident, version, checksum;
  // The program's reader has to return the dotted version, although the numeric field just holds
  // 1023, and to unpack the compiled file to the path given last.
  ASSERT_TRUE(ObtenIdentCPT("cfg.cpt", ident, version, checksum, "leido.cmp"));
  EXPECT_EQ(ident + "_" + version + "_" + checksum, "CFG_PDVF1000_1.02.3_4660");
  EXPECT_EQ(prueba::LeeFichero("leido.cmp"), "compilado\xff");
}

TEST_F(CompactoFichero, TheBenchProfileGivesItsIdentifierAndChecksums) {
  ASSERT_EQ(Genera("cfg.cfp", SETARA_DIR_DATOS "/bench/LPDF9900.prp"), 0);
  const Compacto c = Lee(prueba::LeeFichero("cfg.cpt"));
  ASSERT_TRUE(c.bien);
  EXPECT_EQ(c.nomperfil, "LPDF99000A0B0C0D");
  EXPECT_EQ(c.checksums, (std::vector<uint32_t>{1193046, 43981}));
  std::string ident, version, checksum;
  EXPECT_TRUE(ObtenIdentCPT("cfg.cpt", ident, version, checksum, nullptr));
}

TEST_F(CompactoFichero, FieldsFollowTheirTexts) {
  struct Caso {
    const char* nombre;
    std::string perfil;
    const char* ident;
    const char* version;
    const char* checksum;
    std::string nomperfil;
    // Prefixes choose the base: 010 is 8 and 0x10 is 16. When the line has fewer values than its
    // count, the last one repeats, so a count of 4 gives 8, 16, 16, 16.
    std::vector<uint32_t> checksums;
    // With 1_2 as the version, the part before the underscore ends up in the identifier, as ID_1,
    // and the version still reads 12.
    std::string identificador;
    uint16_t v;
    // Kept modulo 65536: 70001 becomes 4465 and -1 becomes 0xFFFF.
    uint16_t chk;
  };
  const std::string largo(25, 'L');
  const std::string perfil_largo = "[{PROCOME30]\r\n" + std::string(60, 'P') + "\r\n[}PROCOME30]\r\n";
  std::string muchos = "[{CABECERA]\r\na\r\nb\r\n300";
  // Values 0 to 299 under a count of 300; the library keeps the first 256, so the last one stored
  // is 255.
  for (int i = 0; i < 300; ++i) muchos += "," + std::to_string(i);
  muchos += "\r\n[}CABECERA]\r\n[{PROCOME30]\r\nP\r\n[}PROCOME30]\r\n";
  const Caso casos[] = {
      {"versión vacía", kPerfil, "ID", "", "70001", "ab#c", {26, 33}, Ident("ID"), 0, 4465},
      {"versión 2.19.3", kPerfil, "ID", "v2.19.3", "-1", "ab#c", {26, 33}, Ident("ID"), 2193, 0xFFFF},
      // The version's digits as one number, modulo 65536.
      {"versión 7.00.01", kPerfil, "ID", "7.00.01", "1", "ab#c", {26, 33}, Ident("ID"), 4465, 1},
      {"versión de 24 cifras", kPerfil, "ID", "1.23456.78901.23456.78901.234", "1", "ab#c", {26, 33}, Ident("ID"),
       45042, 1},
      {"identificador de 25", kPerfil, largo.c_str(), "1", "1", "ab#c", {26, 33}, Ident(largo.substr(0, 21)), 1, 1},
      {"perfil largo sin cortar", perfil_largo, "ID", "1", "1", std::string(60, 'P'), {}, Ident("ID"), 1, 1},
      {"guion en la versión", kPerfil, "ID", "1_2", "3", "ab#c", {26, 33}, Ident("ID_1"), 12, 3},
      {"menos campos que la cuenta",
       "[{CABECERA]\r\na\r\nb\r\n4,010,0x10\r\n[}CABECERA]\r\n[{PROCOME30]\r\nP,x\r\n[}PROCOME30]\r\n",
       "ID", "1", "1", "P", {8, 16, 16, 16}, Ident("ID"), 1, 1},
      {"como mucho 256", muchos, "ID", "1", "1", "P", {}, Ident("ID"), 1, 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero("perfil.prp", c.perfil);
    ASSERT_EQ(Genera("cfg.cfp", "perfil.prp", c.ident, c.version, c.checksum), 0);
    const Compacto l = Lee(prueba::LeeFichero("cfg.cpt"));
    ASSERT_TRUE(l.bien);
    EXPECT_EQ(l.nomperfil, c.nomperfil);
    if (std::string(c.nombre) == "como mucho 256") {
      ASSERT_EQ(l.checksums.size(), 256u);
      EXPECT_EQ(l.checksums.back(), 255u);
    } else {
      EXPECT_EQ(l.checksums, c.checksums);
    }
    EXPECT_EQ(l.identificador, c.identificador);
    EXPECT_EQ(l.version, c.v);
    EXPECT_EQ(l.checksum, c.chk);
  }
}

TEST_F(CompactoFichero, UpperCaseExtensionNamesTheCompactAndCompiledFiles) {
  fs::rename("cfg.cfp", "CFG.CFP");
  fs::rename("cfg.cmp", "CFG.CMP");
  // The names follow the case of the extension: .CFP leads to .CMP and .CPT, while a mixed .Cfp is
  // refused in the failures test.
  ASSERT_EQ(Genera("CFG.CFP"), 0);
  EXPECT_TRUE(Lee(prueba::LeeFichero("CFG.CPT")).bien);
}

TEST_F(CompactoFichero, FailuresAnswerOneWithTheirMessagesAndLeaveNoFile) {
  // 1100 KiB is 1,126,400 bytes against a limit of 1,048,576. The content has to resist
  // compression, or the archive would fall under the limit and the case would succeed.
  prueba::EscribeFichero("grande.cfp", prueba::BytesRevueltos(1100 * 1024));
  prueba::EscribeFichero("grande.cmp", "c");
  prueba::EscribeFichero("solo.cfp", "x");
  prueba::EscribeFichero("sincfg.cmp", "c");
  // Profiles that open but give no identifier: a file with N = 0 no reader
  // takes.
  prueba::EscribeFichero("sin_secciones.prp", "nada\r\n");
  prueba::EscribeFichero("vacio.prp", "");
  prueba::EscribeFichero("solo_cabecera.prp", "[{CABECERA]\r\na\r\nb\r\n1,7\r\n[}CABECERA]\r\n");
  prueba::EscribeFichero("campo_vacio.prp",
                         "[{CABECERA]\r\na\r\nb\r\n1,7\r\n[}CABECERA]\r\n[{PROCOME30]\r\n,P\r\n[}PROCOME30]\r\n");
  const std::string crea = "FICHERO: No se puede crear el fichero compacto de configuraciones\n";
  struct Caso {
    const char* nombre;
    const char* cfp;
    const char* perfil;
    std::string mensajes;
  };
  const Caso casos[] = {
      {"extensión en otra caja", "cfg.Cfp", "perfil.prp", crea},
      {"sin extensión", "cfg", "perfil.prp", crea},
      {"sin compilado", "solo.cfp", "perfil.prp", "FICHERO: Fichero compilado no existe\n" + crea},
      {"sin configuración", "sincfg.cfp", "perfil.prp", crea},
      {"perfil ilegible", "cfg.cfp", "no_existe.prp",
       "no_existe.prp: No se ha podido abrir el fichero de configuración\n" + crea},
      {"archivo de más de 1 MiB", "grande.cfp", "perfil.prp", crea},
      {"perfil sin secciones", "cfg.cfp", "sin_secciones.prp", crea},
      {"perfil vacío", "cfg.cfp", "vacio.prp", crea},
      {"perfil sin PROCOME30", "cfg.cfp", "solo_cabecera.prp", crea},
      {"identificador vacío", "cfg.cfp", "campo_vacio.prp", crea},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto antes = Ficheros();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Genera(c.cfp, c.perfil), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mensajes);
    EXPECT_EQ(Ficheros(), antes);
  }

  // An earlier compact file stays as it was.
  prueba::EscribeFichero("cfg.cpt", "anterior");
  for (const char* perfil : {"no_existe.prp", "sin_secciones.prp"}) {
    SCOPED_TRACE(perfil);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Genera("cfg.cfp", perfil), 1);
    // Ends the capture, its text unused; GoogleTest allows one stderr capture at a time, so the
    // next round could not start otherwise.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(prueba::LeeFichero("cfg.cpt"), "anterior");
  }
}

// A compiled file, a configuration or a profile of a gigabyte is refused at
// once, unread (the call runs in a child that may not take it into memory):
// the call fails as for a file that cannot be used, and no compact file is
// written.
TEST_F(CompactoFichero, AGigabyteInputIsRefusedUnread) {
  const std::string crea = "FICHERO: No se puede crear el fichero compacto de configuraciones\n";
  const struct {
    const char* fichero;
    // The genuine start of the file, so the opening bytes look right and size is the only thing
    // wrong.
    std::string inicio;
    std::string mensajes;
  } casos[] = {
      {"cfg.cmp", "compilado", crea},
      {"cfg.cfp", prueba::Configuracion("CFG_PDVF1000,1.02.3,4660"), crea},
      {"perfil.prp", kPerfil, "perfil.prp: No se ha podido abrir el fichero de configuración\n" + crea},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    // Saved before the file grows and written back at the end of the round, so each case has a
    // single oversized input.
    const std::string antes = prueba::LeeFichero(c.fichero);
    ASSERT_TRUE(prueba::FicheroDisperso(dir() / c.fichero, c.inicio, off_t{1} << 30));
    const auto ficheros = Ficheros();
    std::string errores;
    // The child may use 256 MiB, a quarter of the file's gigabyte, so a call that loaded it whole
    // would fail differently.
    const std::optional<int> respuesta =
        prueba::EnHijoConPocaMemoria([&] { return Genera("cfg.cfp"); }, std::size_t{256} << 20, &errores);
    ASSERT_TRUE(respuesta.has_value()) << "the call did not end";
    EXPECT_EQ(*respuesta, 1) << errores;
    EXPECT_EQ(errores, c.mensajes);
    EXPECT_EQ(Ficheros(), ficheros);
    prueba::EscribeFichero(c.fichero, antes);
  }
}

// A FIFO, or a link to one, where the compact file goes is left as it is and
// the call fails; through a link to an earlier compact file that file is the
// one replaced.
TEST_F(CompactoFichero, ACompactFileNeverReplacesWhatIsNotAFile) {
  ASSERT_EQ(::mkfifo("tubo", 0600), 0);
  fs::create_symlink("tubo", "cfg.cpt");
  testing::internal::CaptureStderr();
  // Opening a FIFO to write normally waits for a reader, and there is none here, so the call must
  // notice it and return. The code is 6, not the 1 of the other failures, with a message of its
  // own.
  EXPECT_EQ(Genera("cfg.cfp"), 6);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "FICHERO: No se puede cerrar el fichero compacto de configuración\n");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status("tubo")));
  // symlink_status looks at the link itself; status would follow it to the FIFO and is_symlink
  // could not hold.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("cfg.cpt")));

  fs::remove("cfg.cpt");
  prueba::EscribeFichero("anterior.cpt", "anterior");
  fs::create_symlink("anterior.cpt", "cfg.cpt");
  ASSERT_EQ(Genera("cfg.cfp"), 0);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status("cfg.cpt")));
  EXPECT_TRUE(Lee(prueba::LeeFichero("anterior.cpt")).bien);
  EXPECT_EQ(Ficheros(), (std::vector<std::string>{"anterior.cpt", "cfg.cfp", "cfg.cmp", "cfg.cpt", "perfil.prp", "tmp",
                                                   "tubo"}));
}

// The CID merge tool takes a compact file of up to 1,048,576 bytes: one of
// exactly that size is written, one a byte larger is refused with the
// library's message and leaves the earlier file as it was.
TEST_F(CompactoFichero, ACompactFileTheMergeToolWouldRefuseIsNotWritten) {
  constexpr std::size_t kMaxFusion = 1048576;
  ASSERT_EQ(Genera("cfg.cfp"), 0);
  // Everything but the compiled file has a fixed size while the configuration, profile and texts
  // stay the same. With that overhead known, a compiled file of tam - cabeza bytes yields a
  // compact file of exactly tam.
  const std::size_t cabeza = prueba::LeeFichero("cfg.cpt").size() - prueba::LeeFichero("cfg.cmp").size();
  const std::string crea = "FICHERO: No se puede crear el fichero compacto de configuraciones\n";
  for (const std::size_t tam : {kMaxFusion, kMaxFusion + 1}) {
    SCOPED_TRACE(tam);
    prueba::EscribeFichero("cfg.cpt", "anterior");
    prueba::EscribeFichero("cfg.cmp", std::string(tam - cabeza, 'c'));
    testing::internal::CaptureStderr();
    const int resultado = Genera("cfg.cfp");
    const std::string mensajes = testing::internal::GetCapturedStderr();
    if (tam == kMaxFusion) {
      EXPECT_EQ(resultado, 0);
      EXPECT_EQ(mensajes, "");
      EXPECT_EQ(prueba::LeeFichero("cfg.cpt").size(), kMaxFusion);
    } else {
      EXPECT_EQ(resultado, 1);
      EXPECT_EQ(mensajes, crea);
      EXPECT_EQ(prueba::LeeFichero("cfg.cpt"), "anterior");
    }
  }
}

TEST_F(CompactoFichero, ExtractionFindsTheEntryInAnyCaseAndRefusesBadArchives) {
  prueba::EscribeFichero("mayus.zip", prueba::Zip("TEMP_1.DAT", "configuración"));
  EXPECT_EQ(lib.ExtraerCFPdeZIP("mayus.zip", "salida.cfp"), 0);
  EXPECT_EQ(prueba::LeeFichero("salida.cfp"), "configuración");
  fs::remove("salida.cfp");

  std::string roto = prueba::Zip("temp_1.dat", std::string(5000, 'a') + "fin");
  // The stored CRC no longer matches the data.
  const std::size_t crc = 14;
  roto[crc] = static_cast<char>(roto[crc] ^ 0xFF);
  const std::size_t central = roto.rfind(std::string("PK\x01\x02", 4));
  roto[central + 16] = static_cast<char>(roto[central + 16] ^ 0xFF);
  prueba::EscribeFichero("roto.zip", roto);
  prueba::EscribeFichero("otro.zip", prueba::Zip("otro.dat", "x"));
  prueba::EscribeFichero("no_zip.zip", "esto no es un zip");
  prueba::EscribeFichero("enorme.zip", prueba::ZipCeros("temp_1.dat", 17));
  prueba::EscribeFichero("bueno.zip", prueba::Zip("temp_1.dat", "x"));
  struct Caso {
    const char* nombre;
    const char* zip;
    const char* salida;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"no es zip", "no_zip.zip", "salida.cfp", "FICHERO: Formato ZIP de la configuración incorrecto\n"},
      {"no existe", "no_existe.zip", "salida.cfp", "FICHERO: Formato ZIP de la configuración incorrecto\n"},
      {"sin temp_1.dat", "otro.zip", "salida.cfp", "FICHERO: Fichero ZIP no contiene temp_1.dat\n"},
      {"crc roto", "roto.zip", "salida.cfp", "FICHERO: Error al descomprimir configuración\n"},
      {"más de 16 MiB", "enorme.zip", "salida.cfp", "FICHERO: Error al descomprimir configuración\n"},
      {"salida imposible", "bueno.zip", "no_hay/salida.cfp", "FICHERO: Error al descomprimir configuración\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    testing::internal::CaptureStderr();
    EXPECT_EQ(lib.ExtraerCFPdeZIP(c.zip, c.salida), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mensaje);
    // Holds for the broken CRC too, where the mismatch can show only after the data is unpacked:
    // no partial output may remain.
    EXPECT_FALSE(fs::exists(c.salida));
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
