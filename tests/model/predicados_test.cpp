/*
 * Checks yes/no questions and small lookups over settings, groups, list elements and logic
 * commands, against a small device tree that the fixture builds anew for each test. The tests
 * write table numbers, bit masks, attributes or echo values straight into the nodes and then ask
 * the functions for their answer. Input a function cannot handle must still give a neutral answer
 * (0, false or null), in many cases with a message box. Boxes add up within a test, so the order
 * of the checks matters: the list is seen empty after the ordinary cases and holding one box after
 * the bad one.
 */
#include "model/predicados.h"

#include <gtest/gtest.h>

#include <string>

#include "core/texto_bits.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace {

// The tree is AJS > G > S on a device with 4 tables. CT hangs from G and has one value per table;
// ST hangs from S and has a single value.
class Predicados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grupo = prueba::GrupoAju(ld, ld->p_grp_ajs, "G");
    sub = prueba::GrupoAju(ld, grupo, "S");
    con_tablas = prueba::AjusteFloat(ld, grupo, "CT", true);
    sin_tablas = prueba::AjusteFloat(ld, sub, "ST", false);
    IniciaListaAgrAju(ld->p_grp_ajs);
  }
  void TearDown() override {
    // Reverse order of SetUp: the device goes first, while the environment it was created in still
    // stands.
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // Only ld is released by the fixture; the other pointers lead into its tree and must not be used
  // after LiberaLD.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grupo = nullptr;
  GRUPO_AJUSTES* sub = nullptr;
  NODO_AJUSTE* con_tablas = nullptr;
  NODO_AJUSTE* sin_tablas = nullptr;
};

TEST_F(Predicados, CurrentTableOfASetting) {
  ld->cur_tab = 2;
  EXPECT_EQ(DameTablaActualAjuste(con_tablas), 2);
  EXPECT_EQ(DameTablaActualAjuste(sin_tablas), 0);
  EXPECT_TRUE(host().boxes().empty());
  ld->cur_tab = 4;  // outside the device's tables: reported, and no index past the copies
  EXPECT_EQ(DameTablaActualAjuste(con_tablas), 0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  // The box quotes the failed condition. The comparison is strict: with 4 tables the valid numbers
  // are 0 to 3, and 4 is the first one refused.
  EXPECT_NE(TextosCajas()[0].find("p_ajuste->p_LD->cur_tab < p_ajuste->p_LD->n_tablas"), std::string::npos);
}

TEST_F(Predicados, DifferenceInAnotherTableShowsOnlyWhenAskingForAll) {
  // The mask has one bit per table, so this marks table 3. With table 0 current, the narrow
  // question looks at bit 0 and says no, while the wide one goes through tables 0 to 3 and finds
  // it.
  con_tablas->bits_diff = 1u << 3;
  ld->cur_tab = 0;
  EXPECT_FALSE(TieneBitAjusteEnTablas(con_tablas, BIT_DIFF, false));
  EXPECT_TRUE(TieneBitAjusteEnTablas(con_tablas, BIT_DIFF, true));
  // Differences and invalid values live in separate masks, so a bit in one must not answer for the
  // other.
  EXPECT_FALSE(TieneBitAjusteEnTablas(con_tablas, BIT_INV, true));
  ld->cur_tab = 3;
  EXPECT_TRUE(TieneBitAjusteEnTablas(con_tablas, BIT_DIFF, false));
  // Bits beyond the device's tables do not count.
  con_tablas->bits_diff = 1u << 5;
  EXPECT_FALSE(TieneBitAjusteEnTablas(con_tablas, BIT_DIFF, true));

  // A setting without tables looks at slot 0 whatever the current table.
  sin_tablas->bits_inv = 1u;
  // The current table is still 3 here: a lookup that followed it would test bit 3 and miss the
  // mark in bit 0.
  EXPECT_TRUE(TieneBitAjusteEnTablas(sin_tablas, BIT_INV, false));
  EXPECT_TRUE(host().boxes().empty());
  // 7 is not a kind of bit the function knows, which gives false and the only box of this test.
  EXPECT_FALSE(TieneBitAjusteEnTablas(sin_tablas, 7, true));
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(Predicados, GroupsAndListElementsHoldTheBitsOfTheirSettings) {
  EXPECT_FALSE(TieneBitGrupoEnTablas(ld->p_grp_ajs, BIT_INV));
  sin_tablas->bits_inv = 1u;  // deep inside G/S
  EXPECT_TRUE(TieneBitGrupoEnTablas(ld->p_grp_ajs, BIT_INV));
  EXPECT_TRUE(TieneBitGrupoEnTablas(sub, BIT_INV));
  EXPECT_FALSE(TieneBitGrupoEnTablas(ld->p_grp_ajs, BIT_DIFF));

  // The search returns an untyped pointer and writes the element's kind here. Both must travel
  // together in ELEM_AGR, since the kind decides how the pointer is read.
  int32_t tipo = -1;
  void* p = BuscaElemAgrAju("G", ld->p_grp_ajs, &tipo);
  // G has the bit only through its subgroup S, so a group element is answered by descending; ST
  // below is answered from its own mask.
  EXPECT_TRUE(TieneBitElementoEnTablas(ELEM_AGR{tipo, p}, BIT_INV, false));
  p = BuscaElemAgrAju("ST", ld->p_grp_ajs, &tipo);
  EXPECT_TRUE(TieneBitElementoEnTablas(ELEM_AGR{tipo, p}, BIT_INV, false));
  EXPECT_FALSE(TieneBitElementoEnTablas(ELEM_AGR{D_ESTADO, nullptr}, BIT_INV, false));
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(Predicados, WhichSettingTypesMayBeEditedTogether) {
  struct Caso {
    int32_t tipo;
    bool multi;
  };
  const Caso casos[] = {
      {DBOOL, true},        {DBITSIMPLE, true},      {DBYTEENUM, true},     {DWORDENUM, true},
      {DDWORDENUM, true},   {DDWORDENUM_MED, true},  {DDWORDENUM_SEN, true}, {DDWORDENUM_RESET, true},
      {DHHMM00, true},      {DINT32, true},          {DDIR_IP, true},       {DDIR_MAC, true},
      {DDIR_IP_ASCII, true}, {DDIR_IP_MASK, true},   {DBITS, false},        {DFLOAT_CON_FAC, false},
      {DFACTOR_DE_FLOAT, false}, {DFLOAT_CON_UNIDBIT, false}, {DFLOAT_CON_UNID3FASES, false},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, false}, {DOS8XASCII, false}, {DMASCS, false},
      {DFLOAT_CON_FAC_RG_FIX, false}, {DEDS, false}, {DSDS, false}, {DLEDS, false}, {DSDSLEDS, false},
      {DEDS8KVE, false}, {DDWORDENUM_CON_UNIDBIT, false},
  };
  // Apart from the type the node is empty, so for the types in the table the answer must come from
  // tipo_aj alone, without following inf_adic.
  NODO_AJUSTE a{};
  for (const Caso& c : casos) {
    a.tipo_aj = c.tipo;
    EXPECT_EQ(EsAjusteMultieditable(&a), c.multi) << c.tipo;
  }
  EXPECT_TRUE(host().boxes().empty());
  // A float also depends on its attributes, reached through inf_adic, and so needs a complete
  // node: it is editable as built and with HR, but not with K.
  EXPECT_TRUE(EsAjusteMultieditable(con_tablas));
  con_tablas->inf_adic.p_adic_float->atributos = TextoAAtributos("HR");
  EXPECT_TRUE(EsAjusteMultieditable(con_tablas));
  con_tablas->inf_adic.p_adic_float->atributos = TextoAAtributos("K");  // neither edited nor sent
  EXPECT_FALSE(EsAjusteMultieditable(con_tablas));
  a.tipo_aj = 2;  // not assigned
  EXPECT_FALSE(EsAjusteMultieditable(&a));
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(Predicados, OnlyTheClockActionEchoesADate) {
  EXPECT_TRUE(EsEcoDeFecha(A_SINCRONIZA));
  // Known actions other than the clock one answer false quietly; the unknown number 74 below
  // answers false too, but with a box.
  for (int32_t t : {A_BIT_ECO, A_CONT_CERO_ECO, A_TABLA_ACTIVA, A_MANDO_LOGICO}) EXPECT_FALSE(EsEcoDeFecha(t));
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_FALSE(EsEcoDeFecha(74));
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(Predicados, ChannelAcronyms) {
  struct Caso {
    const char* acro;
    bool canal;
  };
  // Accepted endings are CH with one or two digits, unless a K precedes the CH, and G1 or G2;
  // GRUPOSEC counts inside the name. Rows such as H1, 1 or the empty text are shorter than the
  // ending sought, so the check must not index before the start of the text.
  const Caso casos[] = {
      {"IAJSCH1", true},   {"IAJSKCH1", false}, {"CH1", true},        {"KCH1", false},
      {"IAJSCH12", true},  {"IAJSKCH12", false}, {"CH12", true},      {"XCH123", false},
      {"IAJSG1", true},    {"G2", true},        {"IAJSG3", false},    {"A_GRUPOSEC_B", true},
      {"H1", false},       {"C1", false},       {"", false},          {"CHX", false},
      {"1", false},        {"G", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(EsAcronimoDeCanal(c.acro), c.canal) << c.acro;
  EXPECT_FALSE(EsAcronimoDeCanal(nullptr));

  // The fragment may stand anywhere in the name, but it must be whole and in the same case:
  // ModCana lacks a letter and modcanal differs in capitals.
  const Caso mod_ang[] = {
      {"IModCanal1", true}, {"AngCanal", true}, {"XModSecY", true}, {"AngSec", true}, {"modcanal", false},
      {"ModCana", false},
  };
  for (const Caso& c : mod_ang) EXPECT_EQ(EsAcronimoModAngCanal(c.acro), c.canal) << c.acro;
}

TEST_F(Predicados, PatternWithinADistance) {
  struct Caso {
    const char* patron;
    const char* texto;
    int inicio;
    int distancia;
    bool esperado;
  };
  // The distance bounds where the pattern may begin, counted from the start position. CH begins at
  // index 2 of ABCHD, so from 0 a distance of 2 reaches it and 1 does not, and from 2 a distance
  // of 0 is enough. A start that is negative or past the end finds nothing.
  const Caso casos[] = {
      {"CH", "ABCHD", 0, 2, true},  {"CH", "ABCHD", 0, 1, false}, {"CH", "ABCHD", 2, 0, true},
      {"CH", "ABCHD", 3, 9, false}, {"CH", "ABCHD", 9, 9, false}, {"CH", "ABCHD", -1, 9, false},
      {"CH", nullptr, 0, 9, false}, {nullptr, "CH", 0, 9, false}, {"ABCHDE", "ABCHD", 0, 9, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(BuscaPatronEnRango(c.patron, c.texto, c.inicio, c.distancia), c.esperado)
        << (c.texto ? c.texto : "null") << " " << c.inicio << " " << c.distancia;
  }
}

TEST_F(Predicados, StateOfALogicCommand) {
  ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACC");
  NODO_ACCION* mando = prueba::MandoLogico(ld, ld->p_grp_acs, "M", "ELEM", {0x1});
  // Each state is a mask and a value, and the first state where echo AND mask equals the value
  // wins. Echo 0x6 gives 0x6 & 0x3 = 0x2, state 1; 0xFFFD gives 0x1, state 0. The last pair, {0,
  // 0}, matches any echo and so takes 0x3 and 0x0.
  prueba::AnadeRecMando(ld, "ELEM", {{0x3, 0x1}, {0x3, 0x2}, {0, 0}});
  ADIC_AMANDOLOGICO* m = mando->inf_adic.p_adic_AMandoLogico;
  struct Caso {
    uint16_t eco;
    int estado;
  };
  const Caso casos[] = {{0x1, 0}, {0x2, 1}, {0x3, 2}, {0x0, 2}, {0x6, 1}, {0xFFFD, 0}};
  for (const Caso& c : casos) {
    m->eco_rele = c.eco;
    EXPECT_EQ(DameIndiceOpcionMando(mando), c.estado) << c.eco;
  }
  EXPECT_TRUE(host().boxes().empty());

  ld->p_rec_mandos[0].num_estados = 1;  // fewer than two states
  m->eco_rele = 0x2;
  EXPECT_EQ(DameIndiceOpcionMando(mando), 0);
  // Restored so that the next 0 can only come from the missing record: with echo 0x2 the full
  // record would give 1.
  ld->p_rec_mandos[0].num_estados = 3;

  prueba::Copia(m->acro, "OTRO");  // no command record: reported
  EXPECT_EQ(DameIndiceOpcionMando(mando), 0);
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(Predicados, SmallLookups) {
  ELEM_LOG_ED entradas[3] = {};
  entradas[0].num_ED_log = 4;
  entradas[1].num_ED_log = 9;
  entradas[2].num_ED_log = 9;
  // Key 9 is in positions 1 and 2, and the first one wins. With a count of 0 the array is not
  // searched, although it holds the key.
  EXPECT_EQ(BuscaIndicePorClave(9, 3, entradas), 1);
  EXPECT_EQ(BuscaIndicePorClave(5, 3, entradas), -1);
  EXPECT_EQ(BuscaIndicePorClave(9, 0, entradas), -1);

  OPCION_ENUM ops[2] = {{3, "tres"}, {-1, "menos uno"}};
  // The result points into the caller's array, so it lives only as long as that array. A key of -1
  // is an ordinary value here, not a mark for "none".
  EXPECT_EQ(BuscaOpcionObligatoria(-1, 2, ops), &ops[1]);
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(BuscaOpcionObligatoria(4, 2, ops), nullptr);
  EXPECT_EQ(TextosCajas().size(), 1u);

  MAGNITUD_REG mags[2] = {{7, {1, 2, 3, 4}}, {8, {0, 0, 0, 0}}};
  EXPECT_EQ(BuscaMagnitudRegistro(8, mags, 2), &mags[1]);
  EXPECT_EQ(BuscaMagnitudRegistro(9, mags, 2), nullptr);

  ESTADO_MANDO estados[2] = {};
  prueba::Copia(estados[0].texto, "Abierto");
  prueba::Copia(estados[1].texto, "Cerrado");
  EXPECT_EQ(BuscaIndiceTextoCfg(estados, 2, "Cerrado"), 1);
  // Texts must match in full: neither a beginning of the stored text nor a longer text that starts
  // with it is accepted.
  EXPECT_EQ(BuscaIndiceTextoCfg(estados, 2, "Cerra"), -1);
  EXPECT_EQ(BuscaIndiceTextoCfg(estados, 2, "Cerrado2"), -1);
}

}  // namespace
