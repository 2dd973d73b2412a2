// What a device sends while a live session opens, read from its bytes: the
// configuration report, the general information's checksum, the
// matriculation and the configuration archive; and the name of the
// configuration file the user chose.

#include "profiles/gestor_procome.h"
#include "profiles/archivo_zip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/profiles/compacto_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;

// Builds the 26 bytes of a report: the identifier padded with zeros or cut to 22 bytes, then
// version and checksum, low byte first. Version 105 becomes 69 00 and checksum 4660 becomes 34 12.
std::vector<uint8_t> Informe(const std::string& identificador, uint16_t version, uint16_t checksum) {
  std::vector<uint8_t> b(identificador.begin(), identificador.end());
  b.resize(22, 0);
  b.push_back(static_cast<uint8_t>(version));
  b.push_back(static_cast<uint8_t>(version >> 8));
  b.push_back(static_cast<uint8_t>(checksum));
  b.push_back(static_cast<uint8_t>(checksum >> 8));
  return b;
}

TEST(InformeConfiguracion, ReadsTheTwentySixBytesAndBuildsTheRegistryKey) {
  struct Caso {
    std::vector<uint8_t> bytes;
    bool leido;
    std::string identificador;
    std::string identidad;
  };
  // The identifier has 29 characters, so it fills its 22 bytes without a terminating zero. The
  // reader must stop after 20 by itself, giving IDENTIFICADOR_DE_VEI.
  std::vector<uint8_t> largo = Informe("IDENTIFICADOR_DE_VEINTE_Y_MAS", 65535, 65535);
  std::copy_n("IDENTIFICADOR_DE_VEINTE_Y_MAS", 22, largo.begin());  // no zero in the first 20 bytes
  std::vector<uint8_t> con_sobrante = Informe("ABC", 105, 4660);
  // A byte beyond the report must be ignored, not refused.
  con_sobrante.push_back(0x99);
  // The version is a count of hundredths, always shown with two decimals: 7 gives 0.07 and 65535
  // gives 655.35. The last two cases lack the high byte of the checksum or hold nothing, and are
  // refused.
  const Caso casos[] = {
      {Informe("ABC", 105, 4660), true, "ABC", "ABC_1.05_4660"},
      {con_sobrante, true, "ABC", "ABC_1.05_4660"},
      {Informe("CFG_X", 7, 0), true, "CFG_X", "CFG_X_0.07_0"},
      {largo, true, "IDENTIFICADOR_DE_VEI", "IDENTIFICADOR_DE_VEI_655.35_65535"},
      {Informe("", 100, 1), true, "", "_1.00_1"},
      {Bytes("41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 69 00 34"), false, "", ""},
      {{}, false, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(prueba::Hex(c.bytes));
    INFORME_CONFIGURACION informe;
    ASSERT_EQ(LeeInformeConfiguracion(c.bytes.data(), c.bytes.size(), &informe), c.leido);
    if (!c.leido) continue;
    EXPECT_EQ(informe.identificador, c.identificador);
    EXPECT_EQ(IdentidadConfiguracion(informe), c.identidad);
  }
}

TEST(InformeConfiguracion, GeneralInformationChecksumNeedsBytes42And43) {
  std::vector<uint8_t> info(44, 0x20);
  // The low byte comes first, so CD AB reads as 0xABCD.
  info[42] = 0xCD;
  info[43] = 0xAB;
  uint16_t checksum = 0;
  ASSERT_TRUE(LeeChecksumInformacionGeneral(info.data(), info.size(), &checksum));
  EXPECT_EQ(checksum, 0xABCD);
  // A marker value: a refused read must leave the caller's variable as it was.
  checksum = 7;
  EXPECT_FALSE(LeeChecksumInformacionGeneral(info.data(), 43, &checksum));
  EXPECT_EQ(checksum, 7);
  EXPECT_FALSE(LeeChecksumInformacionGeneral(nullptr, 0, &checksum));
}

// A fixture is needed because out-of-range values are reported in message boxes, not through a
// return value.
class Matricula : public prueba::PruebaConEntorno {};

TEST_F(Matricula, StoresThe32PositionsAndReportsWhatIsOutOfRange) {
  std::vector<uint8_t> m(128, 0);
  // Each position takes four bytes, with the letter in the first and the number of cards in the
  // third. The 9s in the other two show that those bytes bring no report.
  const uint8_t grupos[][4] = {{'X', 0, 2, 0}, {'I', 9, 1, 9}, {'V', 0, 0, 0}};
  for (int i = 0; i < 3; ++i) std::copy_n(grupos[i], 4, m.begin() + 4 * i);
  POS_INF_MATRICULA pos[NUM_POS_MATRICULA];
  LeeMatricula(m.data(), m.size(), pos);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(pos[0].E_S_L, 'X');
  EXPECT_EQ(pos[0].num_tarjetas, 2);
  EXPECT_EQ(pos[1].E_S_L, 'I');
  EXPECT_EQ(pos[1].num_tarjetas, 1);
  EXPECT_EQ(pos[2].E_S_L, 'V');
  // The positions left at zero are accepted without a report.
  EXPECT_EQ(pos[31].E_S_L, 0);

  // Spoils the letter of position 5 and the card count of position 6, where 2 is the highest
  // allowed. Each must give its own box, in order of position.
  m[4 * 5] = 'Q';
  m[4 * 6 + 2] = 3;
  LeeMatricula(m.data(), m.size(), pos);
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("E_S_L == 'X'"), std::string::npos);
  EXPECT_NE(TextosCajas()[1].find("num_tarjetas <= 2"), std::string::npos);

  // A short answer: reported, and only its whole positions are stored.
  host().Clear();
  // Nine bytes hold two whole positions and one byte of a third. Position 2 must read 0, although
  // that byte is 'V' and the previous call stored 'V' there.
  LeeMatricula(m.data(), 9, pos);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("longitud == 32 * 4"), std::string::npos);
  EXPECT_EQ(pos[1].E_S_L, 'I');
  EXPECT_EQ(pos[2].E_S_L, 0);
}

class ConfiguracionRecibida : public prueba::PruebaConEntorno {
 protected:
  // A received configuration is the 26-byte report with the ZIP archive right behind it.
  std::vector<uint8_t> Fichero(const std::string& zip) {
    std::vector<uint8_t> f = Informe("CFG", 100, 1);
    f.insert(f.end(), zip.begin(), zip.end());
    return f;
  }
  // Leaves the archive's own error code in zr_, so a test can look behind the general result.
  int Extrae(const std::vector<uint8_t>& f) {
    return ExtraeConfiguracionRecibida(f.data(), f.size(), (dir() / "perfil.zip").string(),
                                       (dir() / "destino.cfp").string(), &zr_);
  }
  int zr_ = 0;
};

TEST_F(ConfiguracionRecibida, ExtractsTemp1DatAndNamesEachFailure) {
  // This success comes first so that destino.cfp exists when the failures below are tried.
  ASSERT_EQ(Extrae(Fichero(prueba::Zip("TEMP_1.DAT", "contenido"))), CFG_RECIBIDA_HECHA);
  EXPECT_EQ(prueba::LeeFichero(dir() / "destino.cfp"), "contenido");

  EXPECT_EQ(Extrae(Fichero(prueba::Zip("otro.dat", "x"))), CFG_RECIBIDA_SIN_ENTRADA);
  EXPECT_NE(zr_, 0);
  EXPECT_EQ(Extrae(Fichero("esto no es un zip")), CFG_RECIBIDA_ZIP_MALO);
  EXPECT_EQ(Extrae(Fichero("")), CFG_RECIBIDA_ZIP_MALO);
  // A report with nothing behind it counts as a bad archive, while 25 bytes, too few for the
  // report, count as having no archive.
  EXPECT_EQ(Extrae(Informe("CFG", 1, 1)), CFG_RECIBIDA_ZIP_MALO);
  const std::vector<uint8_t> corto(25, 0);
  EXPECT_EQ(Extrae(corto), CFG_RECIBIDA_SIN_ZIP);
  std::string zip = prueba::Zip("temp_1.dat", std::string(1000, 'a'));
  // Only the central directory's copy of the sum is changed. The check below asks for a failure
  // without fixing which one.
  zip[zip.find("PK\x01\x02") + 16] ^= 0x55;  // the CRC the directory gives for the entry
  EXPECT_NE(Extrae(Fichero(zip)), CFG_RECIBIDA_HECHA);
  // A configuration of about 1 MB that would expand to 1 GiB is not taken out.
  EXPECT_EQ(Extrae(Fichero(prueba::ZipCeros("temp_1.dat", 1024))), CFG_RECIBIDA_NO_EXTRAIDA);
  EXPECT_EQ(zr_, kZipDemasiado);
  // The file there before is kept, and nothing half-written stays beside it.
  EXPECT_EQ(prueba::LeeFichero(dir() / "destino.cfp"), "contenido");
  for (const auto& e : std::filesystem::directory_iterator(dir())) {
    // The intermediate archive may stay, but no other file may.
    EXPECT_TRUE(e.path().filename() == "destino.cfp" || e.path().filename() == "perfil.zip") << e.path();
  }
  const std::vector<uint8_t> bien = Fichero(prueba::Zip("temp_1.dat", "x"));
  // The folder "no" does not exist, so the archive cannot be stored. The result is the same as for
  // an answer too short to hold one, although these bytes are good.
  EXPECT_EQ(ExtraeConfiguracionRecibida(bien.data(), bien.size(), (dir() / "no" / "perfil.zip").string(),
                                        (dir() / "destino.cfp").string()),
            CFG_RECIBIDA_SIN_ZIP);
}

TEST(PathCfpElegido, TheChosenNameAlwaysEndsInCfp) {
  // The match is case-sensitive, so .CFP gets a second extension, as .txt does. In config.cfpx the
  // name is cut after .cfp instead, and a dot in a folder name plays no part.
  const std::pair<const char*, const char*> casos[] = {
      {"/c/config.txt", "/c/config.txt.cfp"}, {"/c/config.CFP", "/c/config.CFP.cfp"},
      {"/c/config.cfp", "/c/config.cfp"},     {"/c/config", "/c/config.cfp"},
      {"/c/config.cfpx", "/c/config.cfp"},    {"/c.d/config", "/c.d/config.cfp"},
      {"/c/config.", "/c/config..cfp"},
  };
  for (const auto& [elegido, esperado] : casos) EXPECT_EQ(PathCfpElegido(elegido), esperado) << elegido;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
