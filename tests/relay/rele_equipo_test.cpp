// The relay's device model on its own: the description file and the
// profile it names, the cutting of its multi-message answers, and the checks
// it makes of what it receives (the CRC of a logic block, the groups of a
// settings set, the numbering of a send).

#include "tests/relay/rele_equipo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rele::Bytes;

Bytes B(const std::string& hex) {
  Bytes b;
  EXPECT_TRUE(rele::DeHex(hex, &b)) << hex;
  return b;
}

std::string Consulta(rele::Equipo& e, const std::string& q) {
  std::istringstream in(q);
  return e.Consulta(in);
}

class EquipoRele : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(equipo_.Carga(SETARA_DIR_DATOS "/rele/LPDF7200.txt", &error)) << error;
  }
  rele::Equipo equipo_;
};

TEST_F(EquipoRele, ImagesTakeTheirSizesFromTheProfilesSettingsSets) {
  // Set 1 (24 settings) without tables; set 2 (64 and 11 settings) in tables
  // 1 to 4; one unit a group, unit 0.
  const std::pair<const char*, size_t> casos[] = {
      {"imagen 1 0 1 0", 136}, {"imagen 2 1 1 0", 181}, {"imagen 2 4 2 0", 34}, {"imagen 2 5 1 0", 0},
      {"imagen 1 0 1 1", 0}};
  for (const auto& [q, tam] : casos) {
    const std::string r = Consulta(equipo_, q);
    if (tam == 0) {
      EXPECT_EQ(r, "ESTADO -") << q;
    } else {
      EXPECT_EQ(B(r.substr(7)).size(), tam) << q;
    }
  }
  EXPECT_EQ(rele::TamTipoDispositivo("BS16ARRAY"), 2);
  EXPECT_EQ(rele::TamTipoDispositivo("OS817ASCII"), 17);
  EXPECT_EQ(rele::TamTipoDispositivo("UI16ARRAY"), -1);
  EXPECT_EQ(rele::TamTipoDispositivo("ZZZ"), -1);
}

TEST_F(EquipoRele, BadDescriptionLineIsRefusedWithItsNumber) {
  const std::string path = ::testing::TempDir() + "equipo_malo.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("# comment\ntabla_activa 1\nfichero 10 4x\n", f);
  std::fclose(f);
  rele::Equipo e;
  std::string error;
  EXPECT_FALSE(e.Carga(path, &error));
  EXPECT_NE(error.find(":3:"), std::string::npos);
}

TEST(TroceaRespuestaRele, RepeatsTheHeadAndNumbersAgainAfter127) {
  Bytes cuerpo = {0xA1, 0xA2, 0xA3};
  for (int i = 0; i < 130 * 243; ++i) cuerpo.push_back(static_cast<uint8_t>(i));
  const std::vector<Bytes> m = rele::TroceaRespuesta(B("e2 81 e2 01 fe 16"), cuerpo, 3);
  ASSERT_EQ(m.size(), 130u);
  EXPECT_EQ(m[0][6], 0x81);
  EXPECT_EQ(m[126][6], 0xFF);
  EXPECT_EQ(m[127][6], 0x81);
  EXPECT_EQ(m[129][6], 0x03);
  EXPECT_EQ(m[0].size(), 7u + 246u);
  EXPECT_EQ(Bytes(m[1].begin() + 7, m[1].begin() + 10), B("a1 a2 a3"));
  // An empty body is one message numbered 1 with nothing behind it.
  EXPECT_EQ(rele::TroceaRespuesta(B("b3 81 b3 01 ff 0a"), {}, 0), std::vector<Bytes>{B("b3 81 b3 01 ff 0a 01")});
}

TEST_F(EquipoRele, LogicBlockIsTakenOnlyWithItsCrc) {
  // "123456789" in its block: CRC-16/ARC 0xBB3D.
  const std::string cabecera = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 30 30 30 30 09 00";
  const std::string digitos = " 31 32 33 34 35 36 37 38 39";
  EXPECT_EQ(equipo_.Atiende(B("e0 81 e0 01 fe 04 01 " + cabecera + " 3d bb" + digitos)),
            std::vector<Bytes>{B("e0 81 e0 01 fe 04 d0")});
  EXPECT_EQ(Consulta(equipo_, "logica 4"), "ESTADO" + digitos);
  EXPECT_EQ(equipo_.Atiende(B("e0 81 e0 01 fe 05 01 " + cabecera + " 3d bc" + digitos)),
            std::vector<Bytes>{B("e0 81 e0 01 fe 05 cd")});
  EXPECT_EQ(Consulta(equipo_, "logica 5"), "ESTADO -");
}

TEST_F(EquipoRele, SettingsSetIsCheckedBeforeTheDeviceTakesIt) {
  // A group the device does not have: refused naming it.
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 01 02 01 07 01 01 00 aa")),
            std::vector<Bytes>{B("42 81 42 01 fe 00 ce 07 01 00")});
  // Messages out of sequence: format not recognised.
  EXPECT_TRUE(equipo_.Atiende(B("41 81 41 01 fe 00 81 02 01")).empty());
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 03 02 01")), std::vector<Bytes>{B("42 81 42 01 fe 00 cd 00 00 00")});
  // A group of the device's length waits for the settings-change order.
  std::string imagen;
  for (int i = 0; i < 34; ++i) imagen += " 5a";
  EXPECT_EQ(equipo_.Atiende(B("41 81 41 01 fe 00 01 02 01 02 00 22 00" + imagen)),
            std::vector<Bytes>{B("42 81 42 01 fe 00 d0 00 00 00")});
  EXPECT_EQ(Consulta(equipo_, "pendiente 2 1 2 0"), "ESTADO" + imagen);
  EXPECT_NE(Consulta(equipo_, "imagen 2 1 2 0"), "ESTADO" + imagen);
  equipo_.Atiende(B("78 81 78 01 ff a5 02 50"));
  EXPECT_EQ(Consulta(equipo_, "imagen 2 1 2 0"), "ESTADO" + imagen);
}

}  // namespace

namespace {

// The device of a live session: its identification, the configuration
// report, the general information and the configuration file built from the
// description; a file refused by its number.
TEST(EquipoSesionRele, SessionFilesAreBuiltFromTheDescription) {
  rele::Equipo e;
  std::string error;
  ASSERT_TRUE(e.Carga(SETARA_DIR_DATOS "/rele/sesion_PDVF1000.txt", &error)) << error;
  ASSERT_TRUE(e.Identidad());
  EXPECT_EQ(rele::AHex(*e.Identidad()), "02 50 44 56 46 31 30 30 30 0a 01 02 03");

  const std::string informe = "43 46 47 5f 50 44 56 46 31 30 30 30 00 00 00 00 00 00 00 00 00 00 69 00 34 12";
  EXPECT_EQ(Consulta(e, "fichero 10"), "ESTADO " + informe);  // CFG_PDVF1000, 105, 4660
  const Bytes general = B(Consulta(e, "fichero 17").substr(7));
  ASSERT_EQ(general.size(), 44u);
  EXPECT_EQ(rele::AHex(Bytes(general.begin() + 42, general.end())), "cd ab");
  const Bytes configuracion = B(Consulta(e, "fichero 12").substr(7));
  ASSERT_GT(configuracion.size(), 26u + 22u);
  EXPECT_EQ(rele::AHex(Bytes(configuracion.begin(), configuracion.begin() + 26)), informe);
  EXPECT_EQ(rele::AHex(Bytes(configuracion.begin() + 26, configuracion.begin() + 30)), "50 4b 03 04");  // a ZIP

  // ASDU 179 asking INF 12 of address 2: refused once, then served.
  const Bytes peticion = B("b3 81 b3 02 fe 0c");
  e.RechazaFichero(12, 1);
  std::vector<Bytes> r = e.Atiende(peticion);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(rele::AHex(r[0]), "b3 81 15 02 ff 0c");
  r = e.Atiende(peticion);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(rele::AHex(Bytes(r[0].begin(), r[0].begin() + 6)), "b3 81 b3 02 ff 0c");
}

// The XUM model with "QX" in its identifier: it identifies as RQX41000 and
// gives its matriculation (INF 101, without a length) with no card at
// position 1, one board of an 'I' card at position 2 and both boards of a 'V'
// card at position 3.
TEST(EquipoSesionRele, TheQxXumModelGivesItsCardPositions) {
  rele::Equipo e;
  std::string error;
  ASSERT_TRUE(e.Carga(SETARA_DIR_DATOS "/rele/sesion_RQMA4100.txt", &error)) << error;
  ASSERT_TRUE(e.Identidad());
  EXPECT_EQ(rele::AHex(*e.Identidad()), "02 52 51 58 34 31 30 30 30 11 01 02 03");
  EXPECT_EQ(Consulta(e, "fichero 10"),
            "ESTADO 43 46 47 5f 52 51 4d 41 34 31 30 30 00 00 00 00 00 00 00 00 00 00 64 00 15 00");

  const std::vector<Bytes> r = e.Atiende(B("b3 81 b3 03 fe 65"));
  ASSERT_FALSE(r.empty());
  Bytes matricula;
  for (const Bytes& m : r) {
    ASSERT_GE(m.size(), 7u);
    EXPECT_EQ(rele::AHex(Bytes(m.begin(), m.begin() + 6)), "b3 81 b3 03 ff 65");
    matricula.insert(matricula.end(), m.begin() + 7, m.end());
  }
  ASSERT_EQ(matricula.size(), 129u);
  EXPECT_EQ(rele::AHex(Bytes(matricula.begin(), matricula.begin() + 13)),
            "20 00 00 00 00 49 00 01 00 56 00 02 00");
  EXPECT_TRUE(std::all_of(matricula.begin() + 13, matricula.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
