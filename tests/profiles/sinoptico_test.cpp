/*
 * Tests the reading of a synoptic, the grid of cells kept in an .S00 file beside a .prp profile.
 * The fixture builds a device with a few settings and states, and most tests then write or pick a
 * synoptic file, pass the profile path to ObtenSinopticoEstado and look at what it leaves: the
 * grid in p_sinop, the hay_sinoptico flag and the message boxes recorded by the host. The device's
 * element names matter, because a cell that names an element the device lacks is emptied.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "profiles/sinoptico_perfil.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

// A device with the settings and status elements the synoptics name.
class SinopticoEstado : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld_ = CreaLD();
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
    prueba::AjusteFloat(ld_, ld_->p_grp_ajs, "Z1_X", false);
    prueba::AjusteFloat(ld_, ld_->p_grp_ajs, "Z1_HAB", false);
    ld_->p_grp_est = prueba::GrupoEst(ld_, nullptr, "EST");
    for (const char* acro : {"IA", "IB", "IC", "DISP_21"}) prueba::EstadoFloat(ld_, ld_->p_grp_est, acro);
  }
  void TearDown() override {
    // The pointer is cleared after the release so that LiberaLD does not meet a synoptic that is
    // already gone. After a refused file it is null here, and LiberaSinoptico gets that null.
    LiberaSinoptico(ld_->p_sinop);
    ld_->p_sinop = nullptr;
    LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(SinopticoEstado, SampleSynopticEmptiesCellsOfMissingElementsAndLocksStatusColumns) {
  const std::string perfil = prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";
  ASSERT_TRUE(ObtenSinopticoEstado(ld_, perfil));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_TRUE(ld_->hay_sinoptico);
  const SINOPTICO* s = ld_->p_sinop;
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->n_columnas, 4);
  ASSERT_EQ(s->n_filas, 3);
  EXPECT_EQ(s->anchos_sinop[0], 120);
  EXPECT_EQ(s->anchos_sinop[3], 90);
  // Cells are stored row by row: row 1, column 3 of this four-column grid is index 1 * 4 + 3 = 7.
  const CELDA_SINOPTICO& disp = s->tags_sinop[1 * 4 + 3];
  EXPECT_EQ(disp.tipo, CELDA_ELEM_EST);
  EXPECT_STREQ(disp.nombre, "DISP_21");
  ASSERT_EQ(disp.num_valores, 4);
  EXPECT_EQ(disp.valores[3], 0xFF0000);
  // Cells naming no element of the device become empty cells.
  for (int celda : {2 * 4 + 1, 2 * 4 + 3}) {
    // Indexes 9 and 11 are columns 1 and 3 of the last row. Emptied cells keep their place, so the
    // indexes of the others do not shift.
    const CELDA_SINOPTICO& c = s->tags_sinop[celda];
    EXPECT_EQ(c.tipo, CELDA_TXT_FIJO) << celda;
    EXPECT_STREQ(c.nombre, "");
    ASSERT_EQ(c.num_valores, 2);
    EXPECT_EQ(c.valores[0], 15790320);
    EXPECT_EQ(c.valores[1], 15790320);
  }
  // Column 3 holds status cells and an emptied one only.
  EXPECT_EQ(std::vector<uint8_t>(s->bloqueos_sinop, s->bloqueos_sinop + 4), (std::vector<uint8_t>{0, 0, 0, 1}));
}

// A column is locked when it holds status elements and empty cells alone; one other cell unlocks
// it. IA with ELEM_AJU,Z1_X gives 0, but IA with ELEM_AJU,NADA gives 1, because the device has no
// NADA and that cell counts as empty.
TEST_F(SinopticoEstado, ColumnLocksFollowTheirCells) {
  struct Caso {
    const char* celdas;  // one column of two rows
    uint8_t bloqueada;
  };
  const Caso casos[] = {
      {"ELEM_EST,IA,1,0\nelem_est,IB,1,0\n", 1},
      {"ELEM_EST,IA,1,0\nTXT_FIJO,,1,0\n", 1},
      {"ELEM_EST,IA,1,0\nTXT_AJU,Z1_HAB,1,0\n", 0},
      {"ELEM_EST,IA,1,0\nTXT_FIJO,Texto,1,0\n", 0},
      {"ELEM_EST,IA,1,0\nELEM_AJU,Z1_X,1,0\n", 0},
      {"ELEM_EST,IA,1,0\nELEM_AJU,NADA,1,0\n", 1},
      {"Tabla_Activa,T,1,0\nTXT_D,D,1,0\n", 0},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.celdas);
    // The file starts with columns and rows, here 1 and 2, then one width per column, then the
    // cells.
    prueba::EscribeFichero("R.S00", std::string("1,2\n100\n") + caso.celdas);
    // From the second pass on the device already holds a synoptic, so the call must also replace
    // the earlier one.
    ASSERT_TRUE(ObtenSinopticoEstado(ld_, "R.prp"));
    EXPECT_EQ(ld_->p_sinop->bloqueos_sinop[0], caso.bloqueada);
  }
}

TEST_F(SinopticoEstado, BadSynopticIsReportedAndLeavesNone) {
  // The third field of a cell announces how many values follow, 16 at most. TXT_FIJO,X,2,0 fails
  // because it announces two and gives one; the 2,2 grid fails because it has one cell of its
  // four.
  struct Caso {
    const char* texto;
    const char* aviso;
  };
  const Caso casos[] = {
      {"1,1\n100\nCELDA_RARA,X,1,0\n", "CELDA_RARA ??"},
      {"0,1\n", "LOWERTHANLIMIT1_INT"},
      {"1,101\n", "HIGHERTHANLIMIT100_INT"},
      {"1,1\n1001\n", "HIGHERTHANLIMIT1000_INT"},
      {"1,1\n100\nTXT_FIJO,X,17,0\n", "HIGHERTHANLIMIT16_INT"},
      {"1,1\n100\nTXT_FIJO,X,1,16777216\n", "HIGHERTHANLIMIT16777215_INT"},
      {"1,1\n100\nTXT_FIJO,X,2,0\n", "Carácter no esperado"},
      {"2,2\n100\n100\nTXT_FIJO,X,1,0\n", "tkMsgFILER.S00LINE"},
      {"", "tkMsgFILER.S00LINE1"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    // Without this, a box left by an earlier row could satisfy the search for this row's message.
    host().Clear();
    prueba::EscribeFichero("R.S00", caso.texto);
    EXPECT_FALSE(ObtenSinopticoEstado(ld_, "R.prp"));
    EXPECT_EQ(ld_->p_sinop, nullptr);
    EXPECT_FALSE(ld_->hay_sinoptico);
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
  host().Clear();
  // A profile with no synoptic file returns false without a box, whereas an empty file is
  // reported.
  std::filesystem::remove("R.S00");
  EXPECT_FALSE(ObtenSinopticoEstado(ld_, "R.prp"));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(SinopticoEstado, SynopticFileIsBesideTheProfileWithItsName) {
  EXPECT_EQ(PathSinoptico("/datos/perfiles/LPDF7200.prp"), "/datos/perfiles/LPDF7200.S00");
  EXPECT_EQ(PathSinoptico("LPDF7200.prp"), "LPDF7200.S00");
}

TEST_F(SinopticoEstado, SynopticCutAnywhereIsReadOrRefusedWithoutOverrun) {
  const std::string texto = prueba::LeeFichero(
      prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.S00");
  // The result is ignored on purpose, since a cut may leave a readable file or a broken one. The
  // test asks only that the reader gets through each prefix, so an overrun shows as a crash or in
  // a memory checker.
  for (std::size_t corte = 0; corte < texto.size(); ++corte) {
    prueba::EscribeFichero("R.S00", texto.substr(0, corte));
    ObtenSinopticoEstado(ld_, "R.prp");
    host().Clear();
  }
}

TEST(TipoCeldaSinoptico, KeywordsWithoutRegardToCase) {
  // The types are written as plain numbers, so renumbering them breaks this test.
  const std::pair<const char*, int> casos[] = {{"TXT_FIJO", 0}, {"txt_d", 1},     {"Txt_Aju", 2},
                                               {"TXT_EST", 3},  {"ELEM_AJU", 4},  {"elem_est", 5},
                                               {"TABLA_ACTIVA", 6}};
  for (const auto& [clave, tipo] : casos) EXPECT_EQ(TipoCeldaSinoptico(clave), tipo) << clave;
}

}  // namespace
