/*
 * Checks the lookup that turns a model code into a key of mod, smod and feat, finds the row for
 * that key and numbers the named channels of its digital table. ObtenModeloOsc fills the key,
 * which the other lookups take by pointer. Several keys lead to one shared table, whose numbers
 * stay in memory from call to call, so the fixture resets that state around each test. Failed
 * checks are read back from the recorded message boxes.
 */
#include "core/info_ms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "tests/support/test_support.h"

namespace {

class InfoMs : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Numbers and counts left by an earlier test would otherwise be reused, since a second count
    // does not walk the table again.
    ReiniciaInfoMs();
  }
  void TearDown() override {
    ReiniciaInfoMs();
    PruebaConEntorno::TearDown();
  }

  // The expressions of the assertions reported so far, in order.
  std::vector<std::string> Informes() const {
    std::vector<std::string> informes;
    const std::string marca = "Aserción fallida: ";
    // A box without the marker is kept whole, so an unexpected message makes the comparison fail
    // instead of vanishing.
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      informes.push_back(p == std::string::npos ? t : t.substr(p + marca.size()));
    }
    return informes;
  }

  static std::string Nombre(int32_t fila, const MODELO_OSC& m) {
    // A refused row gives "<ninguna>" and a row without a name gives "", so the table test can
    // tell them apart.
    const DIGITAL_MS* d = ObtenDigitalInfoMs(fila, &m);
    return d != nullptr ? d->nombre : "<ninguna>";
  }
};

MODELO_OSC Modelo(int32_t mod, char smod, int32_t feat) {
  MODELO_OSC m;
  m.mod = mod;
  m.smod = smod;
  m.feat = feat;
  return m;
}

TEST_F(InfoMs, ModelCodeGivesTheKeyFromCharactersElevenTwoAndZero) {
  // Characters count from 0. In "RQA40000D01A0203" character 11 is 'A', giving mod 10; character 2
  // is 'A', taken as smod unchanged; character 0 is 'R', giving feat 0. At 11, 'B', 'C' and '3'
  // give 11, 12 and 3; at 0, 'D', 'E' and 'F' give feat 3. An unknown character at 11 or at 2 adds
  // one report and leaves -1.
  const struct {
    const char* codigo;
    int32_t mod;
    int32_t smod;
    int32_t feat;
    int informes;
  } casos[] = {
      {"RQA40000D01A0203", 10, 'A', 0, 0},
      {"DQE40000D01B0203", 11, 'E', 3, 0},
      {"FQC40000D01C0203", 12, 'C', 3, 0},
      {"EQC40000D0130203", 3, 'C', 3, 0},
      {"RQM40000D01X0203", -1, -1, 0, 2},  // neither character names a model
      {"RQMA4000********", -1, -1, 0, 2},  // a normalised identifier
      {"RQA40000D0A", -1, 'A', 0, 1},      // ends at character 11
      {"RQ", -1, -1, 0, 2},                // too short for either
      {"", -1, -1, 0, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    // Boxes add up over the cases, so they are cleared to count this code's reports alone.
    host().Clear();
    MODELO_OSC m;
    ObtenModeloOsc(c.codigo, &m);
    EXPECT_EQ(m.mod, c.mod);
    EXPECT_EQ(m.smod, c.smod);
    EXPECT_EQ(m.feat, c.feat);
    EXPECT_EQ(Informes(), std::vector<std::string>(static_cast<std::size_t>(c.informes), "FALSE"));
  }
}

TEST_F(InfoMs, UnknownCharactersLeaveWhatTheCallerHad) {
  MODELO_OSC m = Modelo(12, 'E', 3);
  // 'X' is no smod and the code ends before character 11, so 12 and 'E' stay; 'A' gives feat 0 in
  // place of the 3.
  ObtenModeloOsc("AQX", &m);
  EXPECT_EQ(m.mod, 12);
  EXPECT_EQ(m.smod, 'E');
  EXPECT_EQ(m.feat, 0);  // character 0 always gives a feature
}

TEST_F(InfoMs, EveryModelHasItsRow) {
  const struct {
    int32_t mod;
    char smod;
    int32_t feat;
    // A group is 16 rows, and a model's groups fit in its table: 11 * 16 = 176 and 46 * 16 = 736
    // fill it, while 28 * 16 = 448 leaves rows over. For mod 10 and 11 the groups are 14 plus one
    // per position, as 14 + 28 = 42; for mod 12 they are 16 plus one per position, as 16 + 28 =
    // 44.
    int32_t barras, posiciones, grupos, filas_tabla;
  } filas[] = {
      {3, 'A', 0, 4, 14, 11, 176},  {3, 'C', 0, 4, 28, 11, 176},  {10, 'A', 0, 4, 14, 28, 736},
      {10, 'C', 0, 4, 28, 42, 736}, {10, 'E', 3, 4, 32, 46, 736}, {11, 'A', 0, 4, 14, 28, 736},
      {11, 'C', 0, 4, 28, 42, 736}, {11, 'C', 3, 4, 28, 42, 736}, {11, 'E', 3, 4, 32, 46, 736},
      {12, 'A', 0, 5, 14, 30, 704}, {12, 'C', 0, 5, 28, 44, 704},
  };
  for (const auto& f : filas) {
    SCOPED_TRACE(testing::Message() << f.mod << "/" << f.smod << "/" << f.feat);
    const MODELO_OSC m = Modelo(f.mod, f.smod, f.feat);
    const INFO_MS* ms = BuscaInfoMs(&m);
    // The lines below read through ms, so a missing row has to end the test here.
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(ms->tam_tabla_digs, f.filas_tabla);
    EXPECT_EQ(InfoMsParam1(&m), f.barras);
    EXPECT_EQ(InfoMsParam2(&m), f.posiciones);
    EXPECT_EQ(InfoMsNumDigitales(&m), f.posiciones);
    EXPECT_EQ(InfoMsParam4(&m), f.grupos);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(InfoMs, ModelWithoutRowIsTracedReportedAndGivesZero) {
  ActivaTraza(true, "traza.txt");
  MODELO_OSC m;
  // Gives 3/'C'/3; there is a row for 3/'C' with feat 0, but none with feat 3.
  ObtenModeloOsc("EQC40000D0130203", &m);
  EXPECT_EQ(BuscaInfoMs(&m), nullptr);
  // smod is traced as a number: 67 is the code of 'C'.
  EXPECT_NE(prueba::LeeFichero(dir() / "traza.txt").find("No se encuentra info_ms para mod/smod/feat: 3/67/3\n"),
            std::string::npos);
  EXPECT_EQ(Informes(), std::vector<std::string>{"FALSE"});

  host().Clear();
  EXPECT_EQ(InfoMsParam1(&m), 0);
  EXPECT_EQ(InfoMsParam2(&m), 0);
  EXPECT_EQ(InfoMsNumDigitales(&m), 0);
  EXPECT_EQ(InfoMsParam4(&m), 0);
  EXPECT_EQ(InfoMsNumDigsReal(&m), 0);
  EXPECT_EQ(ObtenDigitalInfoMs(0, &m), nullptr);
  std::vector<std::string> esperados;
  // Six calls were made above, and each reports twice: the search fails with FALSE, then its
  // caller finds no row to work with.
  for (int i = 0; i < 6; ++i) esperados.insert(esperados.end(), {"FALSE", "MS != NULL"});
  EXPECT_EQ(Informes(), esperados);

  // The feature is part of the key.
  host().Clear();
  const MODELO_OSC sin_fila = Modelo(10, 'A', 3);
  EXPECT_EQ(BuscaInfoMs(&sin_fila), nullptr);
  EXPECT_EQ(Informes(), std::vector<std::string>{"FALSE"});
}

TEST_F(InfoMs, NamedChannelsAreNumberedOnceAndTheCountKept) {
  const MODELO_OSC m = Modelo(10, 'A', 0);
  // 28 groups of 16 are 448 rows; the seven listed below have no name, so 448 - 7 = 441.
  EXPECT_EQ(InfoMsNumDigsReal(&m), 441);
  // 28 groups: rows 0 to 447 walked, the empty ones left without a number.
  EXPECT_EQ(ObtenDigitalInfoMs(0, &m)->num_dig, 1);
  EXPECT_EQ(ObtenDigitalInfoMs(14, &m)->num_dig, 15);
  for (int32_t vacia : {15, 204, 205, 206, 207, 222, 223}) {
    EXPECT_EQ(ObtenDigitalInfoMs(vacia, &m)->num_dig, 0) << vacia;
  }
  // Row 15 uses up no number, so row 16 goes on from the 15 of row 14.
  EXPECT_EQ(ObtenDigitalInfoMs(16, &m)->num_dig, 16);
  EXPECT_EQ(ObtenDigitalInfoMs(447, &m)->num_dig, 441);
  // Row 448 is inside the table of 736 but past this model's groups, so the walk did not reach it.
  EXPECT_EQ(ObtenDigitalInfoMs(448, &m)->num_dig, 0);

  // The second call does not walk the table again.
  DIGITAL_MS* primera = ObtenDigitalInfoMs(0, &m);
  // The lookup hands out the row itself, not a copy, so an impossible number can be planted; a new
  // walk would put 1 back. The test restores it at the end because the row is shared.
  primera->num_dig = 999;
  EXPECT_EQ(InfoMsNumDigsReal(&m), 441);
  EXPECT_EQ(primera->num_dig, 999);
  primera->num_dig = 1;
  EXPECT_TRUE(TextosCajas().empty());
}

// Models share tables and number them from row 0, so a row gets one number
// whichever model numbers it first; only a number that would change is
// reported.
TEST_F(InfoMs, ModelsSharingATableNumberItAlike) {
  // A count is the rows walked less the empty ones. 10/A walks 448 and 10/C walks 672 rows of one
  // table, both meeting 7 empty: 441 and 665. The feat 3 table names rows 204 to 207 and has 3
  // empty: 736 - 3 = 733 and 672 - 3 = 669. Mod 3 has 1 empty in 176; mod 12 has 15, giving 704 -
  // 15 = 689 and 480 - 15 = 465.
  const struct {
    int32_t mod;
    char smod;
    int32_t feat;
    int32_t con_nombre;
  } filas[] = {
      {10, 'A', 0, 441}, {10, 'C', 0, 665}, {11, 'A', 0, 441}, {11, 'C', 0, 665},
      {3, 'A', 0, 175},  {3, 'C', 0, 175},  {10, 'E', 3, 733}, {11, 'C', 3, 669},
      {11, 'E', 3, 733}, {12, 'C', 0, 689}, {12, 'A', 0, 465},
  };
  for (const auto& f : filas) {
    const MODELO_OSC m = Modelo(f.mod, f.smod, f.feat);
    EXPECT_EQ(InfoMsNumDigsReal(&m), f.con_nombre) << f.mod << "/" << f.smod << "/" << f.feat;
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  ReiniciaInfoMs();
  const MODELO_OSC a = Modelo(10, 'A', 0);
  const MODELO_OSC c = Modelo(10, 'C', 0);
  EXPECT_EQ(InfoMsNumDigsReal(&a), 441);
  ObtenDigitalInfoMs(20, &a)->num_dig = 5;  // a number the table cannot give
  // 10/C has no kept count since the reset, so it walks the table that 10/A has numbered. Row 20
  // is due 20, because row 15 takes no number, but holds 5: that one difference is reported and
  // overwritten, while equal numbers pass in silence.
  EXPECT_EQ(InfoMsNumDigsReal(&c), 665);
  EXPECT_EQ(Informes(), std::vector<std::string>{"digitales[i].num_dig == 0"});
  EXPECT_EQ(ObtenDigitalInfoMs(20, &a)->num_dig, 20);
}

TEST_F(InfoMs, DigitalTablesNameTheirChannelsRowByRow) {
  // A name is a pattern with its values after the bars, one per {} in order: "MsgED_{}-Pos{}|16|1"
  // has 16 for the first and 1 for the second. For mod 10 and 11 that pair sits at row 224 + 16 *
  // (second - 1) + (first - 1), so 16 and 32 give 224 + 496 + 15 = 735. Mod 12 starts at 256, so
  // 16 and 28 give 703. Rows at the ends of runs are picked because a shifted or missing entry
  // shows there.
  const struct {
    MODELO_OSC modelo;
    int32_t fila;
    const char* nombre;
  } filas[] = {
      // T1
      {Modelo(3, 'A', 0), 0, "MsgAct87_B{}_A|1"},
      {Modelo(3, 'A', 0), 11, "MsgAct87_B{}_C|4"},
      {Modelo(3, 'A', 0), 12, "MsgAct87_sup_A"},
      {Modelo(3, 'A', 0), 14, "MsgAct87_sup_C"},
      {Modelo(3, 'A', 0), 15, ""},
      {Modelo(3, 'A', 0), 16, "MsgFalloIntpos{}|1"},
      {Modelo(3, 'A', 0), 47, "MsgFalloIntpos{}|32"},
      {Modelo(3, 'A', 0), 48, "MsgDISP_87_B{}|1"},
      {Modelo(3, 'A', 0), 51, "MsgBL87_ALR_B{}|1"},
      {Modelo(3, 'A', 0), 52, "MsgDISP_87_B{}|2"},
      {Modelo(3, 'A', 0), 63, "MsgBL87_ALR_B{}|4"},
      {Modelo(3, 'A', 0), 64, "MsgDisp pos{}|1"},
      {Modelo(3, 'A', 0), 95, "MsgDisp pos{}|32"},
      {Modelo(3, 'A', 0), 96, "Msg52-cerr pos{}|1"},
      {Modelo(3, 'A', 0), 127, "Msg52-cerr pos{}|32"},
      {Modelo(3, 'A', 0), 128, "MsgIni falta_B{}_A|1"},
      {Modelo(3, 'A', 0), 139, "MsgIni falta_B{}_C|4"},
      {Modelo(3, 'A', 0), 140, "MsgBL_DIR_B{}_A|1"},
      {Modelo(3, 'A', 0), 143, "MsgBL_DIR_B{}_A|4"},
      {Modelo(3, 'A', 0), 144, "MsgF_ext_B{}_A|1"},
      {Modelo(3, 'A', 0), 155, "MsgF_ext_B{}_C|4"},
      {Modelo(3, 'A', 0), 156, "MsgBL_DIR_B{}_B|1"},
      {Modelo(3, 'A', 0), 160, "MsgSat_B{}_{}|1|A"},
      {Modelo(3, 'A', 0), 163, "MsgSat_B{}_{}|2|A"},
      {Modelo(3, 'A', 0), 171, "MsgSat_B{}_{}|4|C"},
      {Modelo(3, 'A', 0), 172, "MsgBL_DIR_B{}_C|1"},
      {Modelo(3, 'C', 0), 175, "MsgBL_DIR_B{}_C|4"},
      // T2
      {Modelo(10, 'A', 0), 95, "MsgDisp pos{}|32"},
      {Modelo(10, 'A', 0), 96, "MsgZDoED-deshab pos{}|1"},
      {Modelo(10, 'A', 0), 127, "MsgZDoED-deshab pos{}|32"},
      {Modelo(10, 'A', 0), 128, "MsgIni falta_B{}_A|1"},
      {Modelo(10, 'A', 0), 159, "MsgBL_DIR_B{}_B|4"},
      {Modelo(10, 'A', 0), 160, "MsgAcop{}_Transf{}|1|2"},
      {Modelo(10, 'A', 0), 164, "MsgAcop{}_Transf{}|1|1"},
      {Modelo(10, 'A', 0), 167, "MsgAcop{}_Transf{}|4|1"},
      {Modelo(10, 'A', 0), 168, "MsgBL87_B{}_Byp_CC|1"},
      {Modelo(10, 'A', 0), 172, "MsgBL_DIR_B{}_C|1"},
      {Modelo(10, 'A', 0), 176, "MsgB. única {}-{}|3|4"},
      {Modelo(10, 'A', 0), 178, "MsgB. única {}-{}|2|3"},
      {Modelo(10, 'A', 0), 181, "MsgB. única {}-{}|1|2"},
      {Modelo(10, 'A', 0), 182, "MsgBLQ_FI_ED_B{}|1"},
      {Modelo(10, 'A', 0), 186, "MsgBLQ_87_B{}|1"},
      {Modelo(10, 'A', 0), 190, "MsgBLQ_87_COM"},
      {Modelo(10, 'A', 0), 193, "MsgBL_FI&REDISP (QMA)"},
      {Modelo(10, 'A', 0), 194, "MsgFI_SELLADO"},
      {Modelo(10, 'A', 0), 195, "MsgP_CIEGO_Acop{}|1"},
      {Modelo(10, 'A', 0), 199, "MsgBLQ_CIERRE"},
      {Modelo(10, 'A', 0), 200, "MsgALR87_B{}|1"},
      {Modelo(10, 'A', 0), 203, "MsgALR87_B{}|4"},
      {Modelo(10, 'A', 0), 204, ""},
      {Modelo(10, 'A', 0), 207, ""},
      {Modelo(10, 'A', 0), 208, "MsgED_{}|1"},
      {Modelo(10, 'A', 0), 221, "MsgED_{}|14"},
      {Modelo(10, 'A', 0), 223, ""},
      {Modelo(10, 'A', 0), 224, "MsgED_{}-Pos{}|1|1"},
      {Modelo(10, 'A', 0), 239, "MsgED_{}-Pos{}|16|1"},
      {Modelo(10, 'A', 0), 240, "MsgED_{}-Pos{}|1|2"},
      {Modelo(11, 'C', 0), 735, "MsgED_{}-Pos{}|16|32"},
      // T3: T2 with the inrush channels
      {Modelo(10, 'E', 3), 203, "MsgALR87_B{}|4"},
      {Modelo(10, 'E', 3), 204, "MsgInrush_B1"},
      {Modelo(11, 'C', 3), 207, "MsgInrush_B4"},
      {Modelo(11, 'E', 3), 208, "MsgED_{}|1"},
      {Modelo(11, 'E', 3), 735, "MsgED_{}-Pos{}|16|32"},
      // T4
      {Modelo(12, 'A', 0), 0, "MsgAct87_B{}_A|1"},
      {Modelo(12, 'A', 0), 14, "MsgAct87_B{}_C|5"},
      {Modelo(12, 'A', 0), 15, ""},
      {Modelo(12, 'A', 0), 16, "MsgFalloIntpos{}|1"},
      {Modelo(12, 'A', 0), 48, "MsgDISP_87_B{}|1"},
      {Modelo(12, 'A', 0), 67, "MsgBL87_ALR_B{}|5"},
      {Modelo(12, 'A', 0), 68, "MsgAct87_sup_A"},
      {Modelo(12, 'A', 0), 70, "MsgAct87_sup_C"},
      {Modelo(12, 'A', 0), 71, "MsgALR87_B{}|1"},
      {Modelo(12, 'A', 0), 75, "MsgALR87_B{}|5"},
      {Modelo(12, 'A', 0), 76, ""},
      {Modelo(12, 'A', 0), 79, ""},
      {Modelo(12, 'A', 0), 80, "MsgDisp pos{}|1"},
      {Modelo(12, 'A', 0), 111, "MsgDisp pos{}|32"},
      {Modelo(12, 'A', 0), 112, "MsgZDoED-deshab pos{}|1"},
      {Modelo(12, 'A', 0), 143, "MsgZDoED-deshab pos{}|32"},
      {Modelo(12, 'A', 0), 144, "MsgIni falta_B{}_A|1"},
      {Modelo(12, 'A', 0), 158, "MsgIni falta_B{}_C|5"},
      {Modelo(12, 'A', 0), 159, ""},
      {Modelo(12, 'A', 0), 160, "MsgF_ext_B{}_A|1"},
      {Modelo(12, 'A', 0), 174, "MsgF_ext_B{}_C|5"},
      {Modelo(12, 'A', 0), 175, ""},
      {Modelo(12, 'A', 0), 176, "MsgBL_DIR_B{}_A|1"},
      {Modelo(12, 'A', 0), 177, "MsgBL_DIR_B{}_B|1"},
      {Modelo(12, 'A', 0), 190, "MsgBL_DIR_B{}_C|5"},
      {Modelo(12, 'A', 0), 191, ""},
      {Modelo(12, 'A', 0), 192, "MsgAcop{}_Transf{}|1|2"},
      {Modelo(12, 'A', 0), 199, "MsgAcop{}_Transf{}|4|1"},
      {Modelo(12, 'A', 0), 200, "MsgBL87_B{}_Byp_CC|1"},
      {Modelo(12, 'A', 0), 204, "MsgBL87_B{}_Byp_CC|5"},
      {Modelo(12, 'A', 0), 205, ""},
      {Modelo(12, 'A', 0), 207, ""},
      {Modelo(12, 'A', 0), 208, "MsgB. única {}-{}|4|5"},
      {Modelo(12, 'A', 0), 209, "MsgB. única {}-{}|3|5"},
      {Modelo(12, 'A', 0), 217, "MsgB. única {}-{}|1|2"},
      {Modelo(12, 'A', 0), 218, "MsgBLQ_FI_ED_B{}|1"},
      {Modelo(12, 'A', 0), 222, "MsgBLQ_FI_ED_B{}|5"},
      {Modelo(12, 'A', 0), 223, ""},
      {Modelo(12, 'A', 0), 224, "MsgBLQ_87_B{}|1"},
      {Modelo(12, 'A', 0), 228, "MsgBLQ_87_B{}|5"},
      {Modelo(12, 'A', 0), 229, "MsgBLQ_87_COM"},
      {Modelo(12, 'A', 0), 233, "MsgFI_SELLADO"},
      {Modelo(12, 'A', 0), 234, "MsgP_CIEGO_Acop{}|1"},
      {Modelo(12, 'A', 0), 237, "MsgP_CIEGO_Acop{}|4"},
      {Modelo(12, 'A', 0), 238, "MsgBLQ_CIERRE"},
      {Modelo(12, 'A', 0), 239, ""},
      {Modelo(12, 'A', 0), 240, "MsgED_{}|1"},
      {Modelo(12, 'A', 0), 253, "MsgED_{}|14"},
      {Modelo(12, 'A', 0), 255, ""},
      {Modelo(12, 'A', 0), 256, "MsgED_{}-Pos{}|1|1"},
      {Modelo(12, 'C', 0), 703, "MsgED_{}-Pos{}|16|28"},
  };
  for (const auto& f : filas) {
    EXPECT_EQ(Nombre(f.fila, f.modelo), f.nombre)
        << f.modelo.mod << "/" << static_cast<char>(f.modelo.smod) << " fila " << f.fila;
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(InfoMs, RowsBeyondTheTableAreRefused) {
  // The limit is the size of the table, not the model's groups: 10/A walks 448 rows, yet row 735
  // is given. A negative row is refused with the same text as one past the end.
  for (const auto& [modelo, filas] : {std::pair{Modelo(3, 'A', 0), 176}, std::pair{Modelo(10, 'A', 0), 736},
                                      std::pair{Modelo(10, 'E', 3), 736}, std::pair{Modelo(12, 'C', 0), 704}}) {
    host().Clear();
    EXPECT_NE(ObtenDigitalInfoMs(filas - 1, &modelo), nullptr);
    EXPECT_EQ(ObtenDigitalInfoMs(filas, &modelo), nullptr);
    EXPECT_EQ(ObtenDigitalInfoMs(-1, &modelo), nullptr);
    EXPECT_EQ(Informes(), (std::vector<std::string>{"posicion < ms->tam_tabla_digs", "posicion < ms->tam_tabla_digs"}));
  }
}

TEST_F(InfoMs, WordsPerSampleFollowBitZeroOfTheFeature) {
  // 3 and 1 have bit 0 set and give 4 words; 0 and 2 have it clear and give 3, so bit 1 makes no
  // difference.
  EXPECT_EQ(TamMuestraPorFeat(3), 4);
  EXPECT_EQ(TamMuestraPorFeat(0), 3);
  EXPECT_EQ(TamMuestraPorFeat(1), 4);
  EXPECT_EQ(TamMuestraPorFeat(2), 3);
}

TEST_F(InfoMs, AGivenTableIsNumberedWithinTheCountGiven) {
  std::vector<DIGITAL_MS> tabla(32, DIGITAL_MS{"Msg", 0});
  tabla[0].nombre = "";
  tabla[17].nombre = "";
  // Rows 0 and 17 are empty, so 32 - 2 = 30; row 1 takes the first number and row 31 the last.
  EXPECT_EQ(NumeraTablaDigitales(32, tabla.data()), 30);
  EXPECT_EQ(tabla[1].num_dig, 1);
  EXPECT_EQ(tabla[31].num_dig, 30);
  EXPECT_TRUE(TextosCajas().empty());

  std::vector<DIGITAL_MS> corta(32, DIGITAL_MS{"Msg", 0});
  // 10 is not a whole number of 16-row groups, which is reported, but the ten rows are still
  // numbered and row 10 keeps its 0.
  EXPECT_EQ(NumeraTablaDigitales(10, corta.data()), 10);
  EXPECT_EQ(corta[10].num_dig, 0);
  EXPECT_EQ(Informes(), std::vector<std::string>{"num_elems % 16 == 0"});
}

}  // namespace
