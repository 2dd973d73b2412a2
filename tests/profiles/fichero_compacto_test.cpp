/*
 * Builds compact files in memory, whole or damaged in one place, and checks what reading them
 * returns, extracts, traces and shows. Bueno supplies a good file, Lee writes its bytes to c.cpt
 * and reads them back, and the outputs arrive in a Leido. Besides the return value, the tests look
 * at the files left in the work folder, the text of traza.txt and the message boxes gathered by
 * the test environment. Successive reads in one test share these names, so several cases remove a
 * file or clear the boxes before reading again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/LineaComandos.h"
#include "core/TraceMaker.h"
#include "profiles/fichero_compacto.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

class FicheroCompacto : public prueba::PruebaConEntorno {
 protected:
  // The base environment comes up before the trace starts, and TearDown undoes the two in reverse,
  // so tracing is on only while the environment exists.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ActivaTraza(true, "traza.txt");
  }
  void TearDown() override {
    ActivaTraza(false, "");
    PruebaConEntorno::TearDown();
  }
  // Reads the whole trace afresh at each call. Lines of earlier reads stay in it until a test
  // removes the file.
  static std::string Traza() { return prueba::LeeFichero("traza.txt"); }

  // The identity is name, version and checksum parted by commas, and it goes into the zipped
  // configuration text. The other fields keep their defaults, so a test that changes one field
  // knows nothing else differs from a good file.
  static prueba::Compacto Bueno(const std::string& identidad = "CFG_PDVF1000,1.05,4660") {
    prueba::Compacto c;
    c.zip = prueba::Zip("temp_1.dat", prueba::Configuracion(identidad));
    return c;
  }
  // Holds the outputs of one read by value, so they can still be checked after a later read has
  // overwritten c.cpt.
  struct Leido {
    bool bien;
    FICHERO_COMPACTO fichero;
    std::string ident, version, checksum, extraido;
  };
  // Each call replaces c.cpt. The name for the compiled configuration is null unless the test
  // wants that file written.
  static Leido Lee(const std::string& bytes, const char* compilado = nullptr) {
    prueba::EscribeFichero("c.cpt", bytes);
    Leido l{};
    l.bien = ObtenerDatosConfiguracionHAZdeCPT("c.cpt", l.fichero, l.ident, l.version, l.checksum, compilado,
                                               &l.extraido);
    return l;
  }
};

TEST_F(FicheroCompacto, GoodFileYieldsItsConfigurationAndIdentity) {
  const auto c = Bueno();
  const auto l = Lee(c.Bytes(), "compilado.bin");
  ASSERT_TRUE(l.bien) << Traza();
  EXPECT_EQ(l.ident, "CFG_PDVF1000");
  EXPECT_EQ(l.version, "1.05");
  EXPECT_EQ(l.checksum, "4660");
  // The entry is stored as temp_1.dat but lands on disk as temp_1.cfp.
  EXPECT_EQ(l.extraido, "temp_1.cfp");
  EXPECT_EQ(prueba::LeeFichero("temp_1.cfp"), prueba::Configuracion("CFG_PDVF1000,1.05,4660"));
  EXPECT_EQ(l.fichero.size_nomperfil, 8);
  EXPECT_EQ(l.fichero.nomperfil, "PDVF1000");
  EXPECT_EQ(l.fichero.numchks, 2);
  EXPECT_EQ(l.fichero.lista_checksums, (std::vector<uint32_t>{0x123456, 0xABCD}));
  EXPECT_EQ(l.fichero.fich_compilado.tipofichero, 'C');
  EXPECT_EQ(l.fichero.fich_configuracion.tipofichero, 'Z');
  // The compiled configuration is written without its 6-byte head.
  EXPECT_EQ(prueba::LeeFichero("compilado.bin"), c.compilado);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  const std::string traza = Traza();
  // The trace gives each checksum in decimal and in eight hex digits: 0x123456 is 1193046.
  EXPECT_NE(traza.find("fich_compacto->lista_checksums[0]=1193046, 0x00123456"), std::string::npos);
  EXPECT_NE(traza.find("ObtenIdentConfiguracion proporciona ident_configuracion=CFG_PDVF1000, version=1.05, "
                       "chechsum=4660"),
            std::string::npos);

  std::string ident, version, checksum;
  // A second way in that returns the identity alone. It reads the c.cpt that Lee left behind.
  EXPECT_TRUE(ObtenIdentCPT("c.cpt", ident, version, checksum, nullptr));
  EXPECT_EQ(ident + "_" + version + "_" + checksum, "CFG_PDVF1000_1.05_4660");
  EXPECT_NE(Traza().find("-ObtenIdentCPT"), std::string::npos);
}

TEST_F(FicheroCompacto, LanguageKindAndAnEntryNameInOtherCaseAreTaken) {
  auto c = Bueno();
  // Kind 'I' must be taken just as 'Z' is, while the bad heads below show 'X' refused.
  c.tipo_configuracion = 'I';
  c.zip = prueba::Zip("TEMP_1.DAT", prueba::Configuracion("CFG_X,2.00,1"));
  // With no checksums the count is 0 and the next block follows it at once, so the reader must go
  // on with an empty list.
  c.checksums.clear();
  const auto l = Lee(c.Bytes());
  ASSERT_TRUE(l.bien) << Traza();
  // The identity comes from the text inside the ZIP entry: only that text was changed to CFG_X,
  // and c.identificador was left alone.
  EXPECT_EQ(l.ident, "CFG_X");
  EXPECT_EQ(l.fichero.numchks, 0);
}

// Each case departs from a good file in one respect. The trace line tells which check refused it,
// which a bare false would not show.
TEST_F(FicheroCompacto, BadHeadsAreRefusedWithTheirTraceLines) {
  struct Caso {
    const char* nombre;
    std::string bytes;
    const char* traza;
  };
  // Applies one change to a fresh good file and returns its bytes, so no case inherits the damage
  // of another.
  auto con = [](auto cambio) {
    auto c = Bueno();
    cambio(c);
    return c.Bytes();
  };
  const std::string bueno = Bueno().Bytes();
  const Caso casos[] = {
      {"nombre de tamaño 0", con([](prueba::Compacto& c) { c.nomperfil = ""; }), "size_nomperfil=0??"},
      {"nombre de tamaño 49", con([](prueba::Compacto& c) { c.nomperfil = std::string(49, 'N'); }),
       "size_nomperfil=49??"},
      {"tipo X", con([](prueba::Compacto& c) { c.tipo_configuracion = 'X'; }),
       "fich_compacto->fich_configuracion.tipofichero=X!!??"},
      {"un byte de más", bueno + "\x01", "offset_loc!=LongitudCom, ("},
      {"zip roto", con([](prueba::Compacto& c) { c.zip = "no es un zip"; }), "Formato ZIP de CFG comprimido incorrecto"},
      {"sin temp_1.dat", con([](prueba::Compacto& c) { c.zip = prueba::Zip("otro.dat", "x"); }),
       "no contiene temp_1.dat"},
      {"entrada en una carpeta", con([](prueba::Compacto& c) { c.zip = prueba::Zip("../temp_1.dat", "x"); }),
       "no contiene temp_1.dat"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Without this, a line traced by an earlier case could satisfy the search. It relies on the
    // trace file being created again when the next line is traced.
    std::filesystem::remove("traza.txt");
    const auto l = Lee(caso.bytes);
    EXPECT_FALSE(l.bien);
    EXPECT_NE(Traza().find(caso.traza), std::string::npos) << Traza();
  }
  EXPECT_NE(Traza().find("no contiene temp_1.dat"), std::string::npos);
  // The entry named ../temp_1.dat must neither pass for temp_1.dat nor be written to the parent
  // folder.
  EXPECT_FALSE(std::filesystem::exists("../temp_1.dat"));

  // The compiled part must hold its head: a smaller size is refused.
  auto c = Bueno();
  std::string corto = c.Bytes();
  // Offset of the compiled part's length: name size 4, name 8, checksum count 4, two checksums 8
  // and the kind byte 1 make 25.
  const std::size_t tam = 4 + c.nomperfil.size() + 4 + 4 * c.checksums.size() + 1;
  // Writes the length 5, low byte first, which is one less than the 6-byte head needs.
  corto[tam] = 5;
  corto[tam + 1] = corto[tam + 2] = corto[tam + 3] = 0;
  std::filesystem::remove("traza.txt");
  EXPECT_FALSE(Lee(corto).bien);
  EXPECT_NE(Traza().find("tamaniofich=5??"), std::string::npos);
}

// A block that disagrees with its own head is damaged: refused with its
// trace line and the reason a caller shows, before the compiled
// configuration is written anywhere; an entry whose bytes do not match its
// CRC likewise.
TEST_F(FicheroCompacto, BlocksThatDisagreeWithTheirHeadsAreRefusedAndNothingIsWritten) {
  const auto c = Bueno();
  const std::string bueno = c.Bytes();
  // Start of the compiled block, just behind its length field: 4 + 8 + 4 + 8 + 1 + 4 = 29. Its
  // head holds a 4-byte length at 29 and a 2-byte sum at 33, and the data begin at 35.
  const std::size_t compilado = 4 + c.nomperfil.size() + 4 + 4 * c.checksums.size() + 1 + 4;
  // Steps over the compiled head and data, then over the kind byte and length of the
  // configuration, to the first byte of the configuration block's own head.
  const std::size_t configuracion = compilado + 6 + c.compilado.size() + 1 + 4;
  // The first byte of the entry's stored data: behind the local header and
  // its name.
  const std::size_t datos_zip = configuracion + 30 + 30 + std::string("temp_1.dat").size();
  struct Caso {
    const char* nombre;
    std::size_t offset;
    const char* traza;
    const char* motivo;
  };
  const Caso casos[] = {
      {"compiled length one more", compilado, "longitud del compilado=", "sus bloques no son como dice su cabecera"},
      {"compiled sum off", compilado + 4, "suma del compilado=", "la suma de su configuración compilada no coincide"},
      {"compiled byte changed", compilado + 6, "suma del compilado=",
       "la suma de su configuración compilada no coincide"},
      {"configuration length one more", configuracion, "longitud en la cabecera del bloque de configuración=",
       "sus bloques no son como dice su cabecera"},
      {"zipped byte changed", datos_zip + 2, "Error al descomprimir configuración",
       "el archivo de su configuración está dañado"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    std::string bytes = bueno;
    // Adding 1 changes the byte whatever it held, since even 0xFF wraps to 0.
    bytes[caso.offset] = static_cast<char>(bytes[caso.offset] + 1);
    std::filesystem::remove("traza.txt");
    // A compiled file left by an earlier case would make the check for its absence fail.
    std::filesystem::remove("compilado.bin");
    prueba::EscribeFichero("c.cpt", bytes);
    FICHERO_COMPACTO f{};
    std::string i, v, k, motivo;
    EXPECT_FALSE(ObtenerDatosConfiguracionHAZdeCPT("c.cpt", f, i, v, k, "compilado.bin", nullptr, &motivo));
    EXPECT_EQ(motivo, caso.motivo);
    EXPECT_NE(Traza().find(caso.traza), std::string::npos) << Traza();
    // Applies to damage inside the compiled block. For damage in the configuration block, the
    // cases say nothing about the compiled file.
    if (caso.offset < configuracion) {
      EXPECT_FALSE(std::filesystem::exists("compilado.bin"));
    }
  }
  // The same file whole reads, and says nothing of a reason.
  prueba::EscribeFichero("c.cpt", bueno);
  FICHERO_COMPACTO f{};
  std::string i, v, k, motivo;
  EXPECT_TRUE(ObtenerDatosConfiguracionHAZdeCPT("c.cpt", f, i, v, k, "compilado.bin", nullptr, &motivo)) << Traza();
  EXPECT_EQ(motivo, "");
  EXPECT_EQ(prueba::LeeFichero("compilado.bin"), c.compilado);
}

TEST_F(FicheroCompacto, SizesBeyondTheFileAreRefusedBeforeTheyAreRead) {
  const auto c = Bueno();
  const std::string bueno = c.Bytes();
  // These offsets point at the size fields themselves, not behind them as in the test above: 12
  // for the checksum count, 25 for the compiled length and 36 plus the compiled data for the
  // configuration length.
  const std::size_t numchks = 4 + c.nomperfil.size();
  const std::size_t compilado = numchks + 4 + 4 * c.checksums.size() + 1;
  const std::size_t configuracion = compilado + 4 + c.compilado.size() + 6 + 1;
  for (std::size_t offset : {numchks, compilado, configuracion}) {
    // The largest positive int32, the smallest negative one, -1, and the file's own size, which
    // cannot fit behind the bytes already used. As a checksum count, 0x80000000 times 4 would wrap
    // to 0 in 32 bits and slip past a careless bound.
    for (uint32_t valor : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, static_cast<uint32_t>(bueno.size())}) {
      SCOPED_TRACE(offset);
      SCOPED_TRACE(valor);
      std::string bytes = bueno;
      // Stores the value low byte first, so 0x7FFFFFFF becomes FF FF FF 7F.
      for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(valor >> (8 * i));
      EXPECT_FALSE(Lee(bytes).bien);
    }
  }
}

TEST_F(FicheroCompacto, TruncatedAndEmptyFilesAreRefused) {
  const std::string bueno = Bueno().Bytes();
  // Tries every cut from one byte up to one short of the whole. Length 0 is kept apart because an
  // empty file also brings up a message box, while a truncated one is refused without any.
  for (std::size_t corte = 1; corte < bueno.size(); ++corte) {
    EXPECT_FALSE(Lee(bueno.substr(0, corte)).bien) << corte;
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_FALSE(Lee("").bien);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Fichero c.cpt vacío"));

  host().Clear();
  FICHERO_COMPACTO f{};
  std::string i, v, k;
  EXPECT_FALSE(ObtenerDatosConfiguracionHAZdeCPT("no_existe.cpt", f, i, v, k, nullptr, nullptr));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No se puede abrir el fichero no_existe.cpt"));
  // A batch command hears nothing of it.
  host().Clear();
  CLineaComandos linea;
  linea.SetComando("SENDCONF");
  // Hands over the address of a local, so it must be set back to null before linea goes out of
  // scope and before a later test runs.
  FijaLineaComandosPrograma(&linea);
  EXPECT_FALSE(ObtenerDatosConfiguracionHAZdeCPT("no_existe.cpt", f, i, v, k, nullptr, nullptr));
  FijaLineaComandosPrograma(nullptr);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(FicheroCompacto, ConfigurationThatIsNoConfigurationIsReported) {
  auto c = Bueno();
  // The file and its ZIP are sound here and only the extracted text is wrong. That brings up a
  // box, unlike a damaged block.
  c.zip = prueba::Zip("temp_1.dat", "sin cabecera de configuración\n");
  EXPECT_FALSE(Lee(c.Bytes()).bien);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Formato no válido al descomprimir"));
}

// A compact file of about 1 MB whose configuration entry expands to 1 GiB is
// refused without extracting it, and no part of it is left in the work
// folder; the same for the archive reader of the imports.
TEST_F(FicheroCompacto, ConfigurationBeyondAnyRealSizeIsRefusedAndLeavesNothing) {
  ASSERT_TRUE(Lee(Bueno().Bytes()).bien);  // a configuration of an earlier reading is there
  auto c = Bueno();
  // The size is in MiB, so 1024 gives 1 GiB. Zeros deflate about a thousand to one, which keeps
  // the file near 1 MB.
  c.zip = prueba::ZipCeros("temp_1.dat", 1024);
  ASSERT_LT(c.zip.size(), 2u << 20);
  host().Clear();
  EXPECT_FALSE(Lee(c.Bytes()).bien);
  // The good read at the top left a temp_1.cfp, so its absence shows that a refused read also
  // removes the old one.
  EXPECT_FALSE(std::filesystem::exists("temp_1.cfp"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Formato no válido al descomprimir"))
      << testing::PrintToString(TextosCajas());
  EXPECT_NE(Traza().find("temp_1.dat pasa de 16777216 bytes"), std::string::npos);

  prueba::EscribeFichero("a.zip", c.zip);
  host().Clear();
  EXPECT_EQ(DescomprimeConfiguracion("a.zip", "destino.cfp"), 1);
  EXPECT_FALSE(std::filesystem::exists("destino.cfp"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Error al descomprimir configuración"));

  // Just past the bound is refused too; a real configuration is far below it.
  c.zip = prueba::ZipCeros("temp_1.dat", 17);
  host().Clear();
  EXPECT_FALSE(Lee(c.Bytes()).bien);
  EXPECT_FALSE(std::filesystem::exists("temp_1.cfp"));
}

TEST_F(FicheroCompacto, SecondReadingLeavesOnlyTheSecondConfiguration) {
  // The first identity is the longer one, so a file overwritten without being cut would keep a
  // tail of it and fail the comparison below.
  ASSERT_TRUE(Lee(Bueno("CFG_LARGA_CONFIGURACION,1.05,4660").Bytes()).bien);
  const auto l = Lee(Bueno("CFG_B,2.00,1").Bytes());
  ASSERT_TRUE(l.bien);
  EXPECT_EQ(l.ident, "CFG_B");
  EXPECT_EQ(prueba::LeeFichero("temp_1.cfp"), prueba::Configuracion("CFG_B,2.00,1"));
}

TEST_F(FicheroCompacto, CompanionConfigurationMayBeCompactOrPlain) {
  prueba::EscribeFichero("c.cpt", Bueno().Bytes());
  std::string path;
  std::string ident;
  ASSERT_TRUE(ObtenIdentFicheroConfiguracion("c.cpt", path, ident));
  // For a compact file the path returned is that of the extracted configuration; a plain file
  // gives back its own.
  EXPECT_EQ(path, "temp_1.cfp");
  EXPECT_EQ(ident, "CFG_PDVF1000_1.05_4660");

  prueba::EscribeFichero("plana.cfp", prueba::Configuracion("CFG_P,1.00,9"));
  // The path must be empty on entry, as the last check of this test shows, so it is cleared
  // between calls.
  path.clear();
  ident.clear();
  ASSERT_TRUE(ObtenIdentFicheroConfiguracion("plana.cfp", path, ident));
  EXPECT_EQ(path, "plana.cfp");
  EXPECT_EQ(ident, "CFG_P_1.00_9");

  // A mixed-case extension is no compact file: it is read as plain text.
  prueba::EscribeFichero("x.Cpt", Bueno().Bytes());
  path.clear();
  ident.clear();
  std::filesystem::remove("traza.txt");
  EXPECT_FALSE(ObtenIdentFicheroConfiguracion("x.Cpt", path, ident));
  // The missing trace text shows that the compact branch was not entered, not merely that it
  // failed.
  EXPECT_EQ(Traza().find("es CPT"), std::string::npos);

  EXPECT_FALSE(ObtenIdentFicheroConfiguracion("no_existe.cfp", path, ident));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "No se puede abrir el fichero no_existe.cfp"));
  host().Clear();
  path = "lleno";
  EXPECT_FALSE(ObtenIdentFicheroConfiguracion("no_existe.cfp", path, ident));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "path_cfg_argc_8==NULL"));
}

TEST_F(FicheroCompacto, ArchiveOnDiskGivesItsConfigurationEntry) {
  prueba::EscribeFichero("a.zip", prueba::Zip("Temp_1.dat", "contenido"));
  prueba::EscribeFichero("destino.cfp", "anterior");
  // Returns 0 when the entry was extracted and 1 on failure. An existing destination is replaced.
  EXPECT_EQ(DescomprimeConfiguracion("a.zip", "destino.cfp"), 0);
  EXPECT_EQ(prueba::LeeFichero("destino.cfp"), "contenido");
  EXPECT_TRUE(TextosCajas().empty());

  struct Caso {
    std::string zip;
    const char* aviso;
  };
  const Caso casos[] = {{"roto", "Formato ZIP de la configuración incorrecto"},
                        {prueba::Zip("otro.dat", "x"), "Fichero ZIP no contiene temp_1.dat"}};
  for (const auto& caso : casos) {
    host().Clear();
    prueba::EscribeFichero("a.zip", caso.zip);
    // Puts a destination in place so that its absence afterwards proves a failed extraction
    // deletes it.
    prueba::EscribeFichero("destino.cfp", "anterior");
    EXPECT_EQ(DescomprimeConfiguracion("a.zip", "destino.cfp"), 1);
    EXPECT_FALSE(std::filesystem::exists("destino.cfp"));
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
  // An entry whose stored sum does not match its bytes is not extracted.
  std::string zip = prueba::Zip("temp_1.dat", std::string(1000, 'x'));
  const std::size_t crc = 14;  // the sum in the local header
  zip[crc] = static_cast<char>(zip[crc] ^ 0xFF);
  const std::size_t central = zip.rfind(std::string("PK\x01\x02", 4));
  // The central directory keeps its copy of the sum at offset 16. Both copies get the same change,
  // so the headers still agree with each other and only the data can reveal the mismatch.
  zip[central + 16] = static_cast<char>(zip[central + 16] ^ 0xFF);
  prueba::EscribeFichero("a.zip", zip);
  host().Clear();
  EXPECT_EQ(DescomprimeConfiguracion("a.zip", "destino.cfp"), 1);
  EXPECT_FALSE(std::filesystem::exists("destino.cfp"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Error al descomprimir configuración"));
}

TEST_F(FicheroCompacto, SampleConfigurationsTravelInCompactFiles) {
  for (const char* nombre : {"PDVF1000", "WUD21000", "AKVE3000", "RQMA4000", "PUQ50000", "LPDF7200"}) {
    SCOPED_TRACE(nombre);
    const std::string cfp = prueba::LeeFichero(prueba::DirDatos() + "/configs/CFG_" + nombre + ".cfp");
    prueba::Compacto c;
    c.nomperfil = nombre;
    c.identificador = std::string("CFG_") + nombre;
    c.zip = prueba::Zip("temp_1.dat", cfp);
    const auto l = Lee(c.Bytes());
    ASSERT_TRUE(l.bien);
    EXPECT_EQ(l.ident, c.identificador);
    // The sample must come out byte for byte as it went in.
    EXPECT_EQ(prueba::LeeFichero("temp_1.cfp"), cfp);
  }
}

}  // namespace
