/*
 * Tests how a setting node gets its type-specific record, first by reading packed blocks directly
 * and then by building whole nodes from a profile's answers. The first fixture fills nodes by
 * hand, runs LeeInfoAdicAjuste on blocks made in the test and checks the record and the exactness
 * result. The second puts a map of answers behind the profile questions, calls ConstruyeAjuste and
 * hangs the nodes from a device tree that LiberaLD frees. The device's n_tablas is shared state:
 * it is set before a read or a build and decides how many copies of the data a record holds.
 * Problems in the data show up as message boxes, so loops that expect them clear the host between
 * cases.
 */
#include "model/nodos_ajuste.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/logica_com.h"
#include "model/preguntas_gestor.h"
#include "tests/model/arbol_prueba.h"
#include "tests/model/bloques_ajuste_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Bloque;

// Packs the limits in the order the reader takes them: inf, sup, incr, def, then decs as an
// integer. Swapping two floats here would put the default in the step's place without changing the
// block's size.
Bloque Limites(float inf, float sup, float incr, float def, int32_t decs) {
  return Bloque().F(inf).F(sup).F(incr).F(def).I(decs);
}

using Fila = prueba::FilaAjuste;
using prueba::Junta;

std::vector<Fila> FilasAjuste() {
  return prueba::FilasAjuste(Limites(0, 10, 0.5f, 1, 1), Limites(0, 10, 0.5f, 1, 1));
}

class BloquesAjuste : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    // A starting value; Lee replaces it on each read.
    ld->n_tablas = 1;
  }
  void TearDown() override {
    // Each node is freed with the table count it was built with.
    for (const auto& [a, n] : nodos) {
      ld->n_tablas = n;
      Libera(a);
    }
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  // Chooses the release by whether the node got a record: p is null after reading an unknown type,
  // and then just the bare node is left. No free follows LiberaInfoAdicAjuste, so with the
  // argument 1 the node itself is left to that call.
  static void Libera(NODO_AJUSTE* a) {
    if (a->inf_adic.p != nullptr) {
      LiberaInfoAdicAjuste(a, 1);
    } else {
      std::free(a);
    }
  }
  // The record of a block read with n copies; the node lives to the end of
  // the test.
  NODO_AJUSTE* Lee(int32_t tipo, const std::vector<uint8_t>& b, bool* exacto = nullptr, int32_t n = 1) {
    auto* a = NuevoRegistro<NODO_AJUSTE>();
    a->tipo_aj = tipo;
    a->p_LD = ld;
    a->tiene_tablas = n > 1;
    // The device and the reader must get the same n. The count stays on the device after the call,
    // so reads with different n in one test leave the last one there.
    ld->n_tablas = n;
    const bool bien = LeeInfoAdicAjuste(tipo, b.data(), static_cast<int32_t>(b.size()), n, &a->inf_adic, ld);
    if (exacto != nullptr) *exacto = bien;
    // Queued whether or not the read was exact, so nodes from cut or unknown blocks are freed as
    // well.
    nodos.emplace_back(a, n);
    return a;
  }
  LOGICAL_DEVICE* ld = nullptr;
  std::vector<std::pair<NODO_AJUSTE*, int32_t>> nodos;
};

TEST_F(BloquesAjuste, EveryTypeReadsItsPackedBlockExactly) {
  for (const Fila& f : FilasAjuste()) {
    SCOPED_TRACE(f.tipo);
    bool exacto = false;
    NODO_AJUSTE* a = Lee(f.tipo, f.bloque.bytes(), &exacto, 3);
    EXPECT_TRUE(exacto);
    EXPECT_NE(a->inf_adic.p, nullptr);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Every prefix of every block is cut short and one more byte is left over:
// both reported, and the sanitizers see no read outside the block.
TEST_F(BloquesAjuste, CutAndOversizedBlocksAreReportedAndReadWithinTheBlock) {
  for (const Fila& f : FilasAjuste()) {
    SCOPED_TRACE(f.tipo);
    const std::vector<uint8_t>& b = f.bloque.bytes();
    // n runs from the empty block to one byte short: a block of 20 bytes gives 20 cuts, of 0 to 19
    // bytes.
    for (std::size_t n = 0; n < b.size(); ++n) {
      std::vector<uint8_t> corto(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
      // Asks for a buffer that ends where the data ends, so that a read one byte too far leaves
      // the allocation instead of landing in spare capacity.
      corto.shrink_to_fit();
      bool exacto = true;
      Lee(f.tipo, corto, &exacto);
      EXPECT_FALSE(exacto) << n;
    }
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), "cortado"));
    host().Clear();
    std::vector<uint8_t> largo = b;
    largo.push_back(0);
    bool exacto = true;
    Lee(f.tipo, largo, &exacto);
    EXPECT_FALSE(exacto);
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), "tam_AdicAj == tam_AdicAj_par"));
    host().Clear();
  }
}

TEST_F(BloquesAjuste, TheRecordsHoldWhatTheBlockSays) {
  {
    // No step: every decimal a float keeps.
    NODO_AJUSTE* a = Lee(DFLOAT, Junta(Limites(0, 10, 0, 1, 2), Bloque().I(5)).bytes());
    // The block asks for 2 decimals, but a step of 0 gives 9. A step of -1 does the same below,
    // while 0.01 keeps the 2.
    EXPECT_EQ(a->inf_adic.p_adic_float->lim.num_decs, 9);
    EXPECT_EQ(a->inf_adic.p_adic_float->atributos, 5u);
    a = Lee(DFLOAT, Junta(Limites(0, 10, -1, 1, 2), Bloque().I(0)).bytes());
    EXPECT_EQ(a->inf_adic.p_adic_float->lim.num_decs, 9);
    a = Lee(DFLOAT, Junta(Limites(0, 10, 0.01f, 1, 2), Bloque().I(0)).bytes());
    EXPECT_EQ(a->inf_adic.p_adic_float->lim.num_decs, 2);
  }
  {
    // The default comes first in the block and last in the record.
    NODO_AJUSTE* a = Lee(DDIR_MAC, Bloque().Relleno(6, 0xAA).Relleno(6, 0xBB).Relleno(6, 0xCC).bytes());
    const ADIC_DIR_MAC* r = a->inf_adic.p_adic_dir_mac;
    EXPECT_EQ(r->mac_min[0], 0xBB);
    EXPECT_EQ(r->mac_max[5], 0xCC);
    EXPECT_EQ(r->mac_def[0], 0xAA);
    // Compares 18 bytes from mac_min on, so minimum, maximum and default must lie side by side in
    // that order with no padding.
    uint8_t esperado[18];
    std::memset(esperado, 0xBB, 6);
    std::memset(esperado + 6, 0xCC, 6);
    std::memset(esperado + 12, 0xAA, 6);
    EXPECT_EQ(std::memcmp(r->mac_min, esperado, 18), 0);
  }
  {
    NODO_AJUSTE* a = Lee(DFLOAT_CON_FAC,
                         Junta(Limites(0, 10, 1, 1, 1), Bloque().F(2.5f).I(1).T("F1").I(1).T("D1").I(3)).bytes());
    const ADIC_FLOAT_FAC* r = a->inf_adic.p_adic_float_fac;
    // The block carries no such text; the reader supplies it.
    EXPECT_STREQ(r->texto, "{{}}");
    EXPECT_EQ(r->factor, 2.5f);
    EXPECT_STREQ(r->acros_facs[0], "F1");
    EXPECT_STREQ(r->acros_divs[0], "D1");
    EXPECT_EQ(r->atributos, 3u);
  }
  {
    // Two cards with 3 and 2 inputs, their total 5, the communications count 6, and two logical
    // entries of number, text and second number. The total has to equal the sum of the cards, or a
    // box would fail the check at the end.
    NODO_AJUSTE* a = Lee(DEDS, Bloque().I(2).I(3).I(2).I(5).I(6).I(2).I(1).T("ED1").I(4).I(2).T("ED2").I(6).bytes());
    const ADIC_EDS* r = a->inf_adic.p_adic_EDs;
    EXPECT_EQ(r->num_EDs_fis, 5);
    EXPECT_EQ(r->num_EDs_log_comms, 6);
    ASSERT_EQ(r->num_EDs_log_real, 2);
    EXPECT_STREQ(r->p_elem_log[1].texto, "ED2");
    EXPECT_EQ(r->p_elem_log[1].num_ED_log, 2);
    EXPECT_EQ(r->p_elem_log[1].num_log, 6);
    // Physical inputs in card order: card 0 has 3, card 1 has 2.
    EXPECT_EQ(r->p_ED_FIS[2].tarjeta, 0);
    EXPECT_EQ(r->p_ED_FIS[2].entrada, 2);
    // Index 3 is past the three inputs of card 0, so it is the first of card 1: input numbers
    // start again at 0 on each card.
    EXPECT_EQ(r->p_ED_FIS[3].tarjeta, 1);
    EXPECT_EQ(r->p_ED_FIS[3].entrada, 0);
  }
  {
    // Picks the row by position, so index 23 must stay the DSDSLEDS row of the shared table. A row
    // inserted before it would pair this type with another type's block.
    NODO_AJUSTE* a = Lee(DSDSLEDS, FilasAjuste()[23].bloque.bytes(), nullptr, 2);
    const ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
    EXPECT_EQ(r->nums_Sds_fis[0], 7);
    EXPECT_EQ(r->nums_Leds_fis[0], 9);
    EXPECT_EQ(r->p_datos_sds_val_def[0].tiempo, 0x01010101);
    EXPECT_EQ(r->p_datos_leds_val_def[0].memorizado, 0x02020202);
    EXPECT_EQ(r->p_datos_sds_val_def[1].tiempo, 0);  // only the first slot holds the defaults
    EXPECT_EQ(r->p_datos_sds_PC[1].tiempo, 0);
  }
  {
    // The length of 3 includes the closing zero after the two letters.
    NODO_AJUSTE* a = Lee(DOS8XASCII, Bloque().I(3).Bs({'x', 'y', 0}).bytes(), nullptr, 4);
    EXPECT_EQ(a->inf_adic.p_adic_OS8XAscii->long_max, 3);
    EXPECT_STREQ(a->inf_adic.p_adic_OS8XAscii->val_def, "xy");
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A count beyond the record's room is reported; the record keeps what fits
// and the rest of the block is still read, so the block is used up.
TEST_F(BloquesAjuste, CountsBeyondTheRoomAreReportedAndTheRecordKeepsWhatFits) {
  // Puts the count in front of n names, so a list can exceed the record's 4 places while the block
  // stays well formed.
  auto acros = [](int n) {
    Bloque b;
    b.I(n);
    for (int i = 0; i < n; ++i) b.T("F");
    return b;
  };
  struct Caso {
    int32_t tipo;
    Bloque bloque;
    const char* asercion;
  };
  // 17 options, one over the room for 16. Each value equals its index, so finding 15 in
  // valores[15] shows that the first 16 were kept in place.
  Bloque selector = Junta(Limites(0, 1, 1, 0, 0), Bloque().T("SEL").I(17));
  for (int i = 0; i < 17; ++i) selector.I(i).T("FAC");
  // Nine cards of one input each, with 9 as the block's total. The record keeps 8 of each, yet the
  // total is right for the block, so the check of the sum has to count the dropped card too.
  Bloque tarjetas = Bloque().I(9);
  for (int i = 0; i < 9; ++i) tarjetas.I(1);
  tarjetas.I(9).I(0).I(0);  // the inputs of all nine cards
  Bloque sdsleds = Bloque().I(65);
  for (int i = 0; i < 65; ++i) sdsleds.I(i);
  // There are no LEDs, and the defaults take 72 bytes for each of the 65 outputs, 4680 in all. The
  // part for the output that finds no room must be consumed as well, or the read would not be
  // exact.
  sdsleds.I(0).I(0).I(0).Relleno(65 * 72, 0);
  Bloque kve = Bloque().I(65);
  for (int i = 0; i < 65; ++i) kve.I(i);
  kve.I(0);
  const std::vector<Caso> casos = {
      {DFLOAT_CON_FAC,
       Junta(Junta(Junta(Limites(0, 1, 1, 0, 0), Bloque().F(1)), acros(5)), Junta(acros(0), Bloque().I(0))),
       "num_ajs_fac <= 4"},
      {DFLOAT_CON_FAC,
       Junta(Junta(Junta(Limites(0, 1, 1, 0, 0), Bloque().F(1)), acros(0)), Junta(acros(6), Bloque().I(0))),
       "num_ajs_fac_div <= 4"},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, selector, "num_ops <= 16"},
      {DEDS, tarjetas, "num_tarjetas <= 8"},
      {DSDS, Bloque().I(257).I(1).I(1).I(0).I(0).I(0).I(0).I(0).I(0), "num_SDs_fis <= 256"},
      {DSDS, Bloque().I(1).I(33).I(1).I(0).I(0).I(0).I(0).I(0).I(0), "num_SDs_B_OR <= 32"},
      {DLEDS, Bloque().I(129).I(1).I(1).I(0), "num_LEDs_fis <= 128"},
      {DLEDS, Bloque().I(1).I(1).I(40).I(0), "num_LEDs_B_AND <= 32"},
      {DSDSLEDS, sdsleds, "num_Sds_fis <= 64"},
      {DEDS8KVE, kve, "num_Eds8Kve_fis <= 64"},
      {DOS8XASCII, Bloque().I(130).Relleno(130, 'a'), "long_max <= 128"},
      {DBITS, Bloque().I(101).I(0), "num_bytes <= 100"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.asercion);
    bool exacto = false;
    NODO_AJUSTE* a = Lee(c.tipo, c.bloque.bytes(), &exacto, 2);
    EXPECT_TRUE(exacto);
    const std::vector<std::string> cajas = TextosCajas();
    EXPECT_TRUE(AlgunaContiene(cajas, c.asercion)) << testing::PrintToString(cajas);
    host().Clear();
    const INF_ADIC_AJUSTE& r = a->inf_adic;
    switch (c.tipo) {
      case DFLOAT_CON_FAC:
        // Two cases share this type, one with too many factors and one with too many divisors, so
        // the checks are upper bounds and not exact counts.
        EXPECT_LE(r.p_adic_float_fac->num_facs, 4);
        EXPECT_LE(r.p_adic_float_fac->num_divs, 4);
        break;
      case DFACTOR_DE_FLOAT_CON_SELECTOR:
        EXPECT_EQ(r.p_adic_float_selector->num_ops, 16);
        EXPECT_EQ(r.p_adic_float_selector->valores[15], 15);
        break;
      case DEDS:
        EXPECT_EQ(r.p_adic_EDs->num_tarjetas, 8);
        EXPECT_EQ(r.p_adic_EDs->num_EDs_fis, 8);
        EXPECT_FALSE(AlgunaContiene(cajas, "num_EDs_fis =="));  // the block's sum was right
        break;
      case DSDS:
        EXPECT_LE(r.p_adic_SDs->num_SDs_fis, 256);
        EXPECT_LE(r.p_adic_SDs->num_SDs_B_OR, 32);
        break;
      case DLEDS:
        EXPECT_LE(r.p_adic_LEDs->num_LEDs_fis, 128);
        EXPECT_LE(r.p_adic_LEDs->num_LEDs_B_AND, 32);
        break;
      case DSDSLEDS:
        EXPECT_EQ(r.p_adic_SdsLeds->num_Sds_fis, 64);
        EXPECT_EQ(r.p_adic_SdsLeds->nums_Sds_fis[63], 63);
        break;
      case DEDS8KVE:
        EXPECT_EQ(r.p_adic_Eds8Kve->num_Eds8Kve_fis, 64);
        break;
      case DOS8XASCII:
        EXPECT_EQ(r.p_adic_OS8XAscii->long_max, 128);
        break;
      case DBITS:
        EXPECT_EQ(r.p_adic_bits->num_bytes, 100);
        break;
      default:
        break;
    }
  }
}

TEST_F(BloquesAjuste, ACountTheBlockCannotHoldStopsAtItsEnd) {
  bool exacto = true;
  // The count claims 2147483647 options and the block holds one. The end of the block has to stop
  // the loop, and the count left in the record is what was read, not what was claimed.
  NODO_AJUSTE* a = Lee(DDWORDENUM, Bloque().I(0x7FFFFFFF).I(0).I(1).T("Uno").bytes(), &exacto);
  EXPECT_FALSE(exacto);
  EXPECT_EQ(a->inf_adic.p_adic_dword_enum->num_ops, 1);
  a = Lee(DMASCS, Bloque().I(1000000).I(1).T("R").I(0x7FFFFFFF).bytes(), &exacto);
  EXPECT_FALSE(exacto);
  a = Lee(DEDS, Bloque().I(1).I(2).I(2).I(3).I(0x7FFFFFFF).bytes(), &exacto);
  EXPECT_FALSE(exacto);
  EXPECT_EQ(a->inf_adic.p_adic_EDs->num_EDs_log_real, 0);
  // A negative count becomes 0 and both integers are still consumed, so this read is exact. The
  // boxes of the three reads above have not been cleared and are still there for the last check.
  a = Lee(DBITS, Bloque().I(-1).I(-3).bytes(), &exacto);
  EXPECT_TRUE(exacto);
  EXPECT_EQ(a->inf_adic.p_adic_bits->num_bytes, 0);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "cortado"));
}

TEST_F(BloquesAjuste, PhysicalInputsThatDisagreeWithTheCardsAreReported) {
  bool exacto = false;
  // The cards add up to 3 + 2 = 5 while the block says 4. The field sizes do not depend on that
  // total, so the read stays exact and the disagreement shows just as a box.
  NODO_AJUSTE* a = Lee(DEDS, Bloque().I(2).I(3).I(2).I(4).I(4).I(0).bytes(), &exacto);
  EXPECT_TRUE(exacto);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_EDs_fis == p_adic_EDs->num_EDs_fis"));
  EXPECT_EQ(a->inf_adic.p_adic_EDs->num_EDs_fis, 5);  // as the cards give them
}

TEST_F(BloquesAjuste, AnUnknownTypeIsReportedWithNoRecord) {
  bool exacto = true;
  // With no record made, Libera takes its plain free path for this node.
  NODO_AJUSTE* a = Lee(99, Bloque().I(1).bytes(), &exacto);
  EXPECT_EQ(a->inf_adic.p, nullptr);
  EXPECT_FALSE(exacto);
  EXPECT_FALSE(TextosCajas().empty());
}

// ---- building nodes through the profile questions ---------------------------

struct Respuesta {
  // Matches the default level of the fixture's Ajuste, so an answer that leaves it alone raises no
  // level mismatch.
  int32_t nivel = 2;
  std::string texto;
  std::string unidad;
  bool tablas = false;
  int32_t tipo = DBOOL;
  std::vector<uint8_t> bloque;
};
// The question functions below capture nothing, so they reach their answers through this static
// map. It outlives a test, which is why SetUp empties it.
std::map<std::string, Respuesta>& Respuestas() {
  static std::map<std::string, Respuesta> r;
  return r;
}
// Uses operator[], so an unknown name adds a default answer: level 2, no tables, DBOOL and an
// empty block.
const Respuesta& R(const char* acro) {
  return Respuestas()[acro];
}

PREGUNTAS_GESTOR GestorDePrueba() {
  PREGUNTAS_GESTOR g;
  g.NivelAjuste = [](const char* a, const char*, SESION_INT*) { return R(a).nivel; };
  g.TextoAjuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    std::snprintf(t, n, "%s", R(a).texto.c_str());
  };
  g.Texto2Ajuste = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    std::snprintf(t, n, "%s", R(a).unidad.c_str());
  };
  g.AjusteTieneTablas = [](const char* a, const char*, SESION_INT*) { return R(a).tablas; };
  g.AtributoAjuste = [](const char* a, const char*, SESION_INT*) { return R(a).tipo; };
  g.AdicAjuste = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    const std::vector<uint8_t>& b = R(a).bloque;
    *tam = static_cast<int32_t>(b.size());
    // Nothing here frees this copy; that is left to the caller. The extra byte keeps the request
    // above zero for an empty block, where malloc(0) could return null.
    auto* p = static_cast<uint8_t*>(std::malloc(b.size() + 1));
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
  };
  return g;
}

class ConstruyeAjustes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    Respuestas().clear();
    FijaPreguntasGestor(GestorDePrueba());
    ld = CreaLD();
    prueba::Copia(ld->clave_LD, "001.EQUIPO");
    raiz = prueba::GrupoAju(ld, nullptr, "AJS");
    grupo = prueba::GrupoAju(ld, raiz, "AJS\\G");
    // Ties the tree to the device, so that LiberaLD reaches the groups and the settings added
    // later.
    ld->p_grp_ajs = raiz;
  }
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  NODO_AJUSTE* Ajuste(const char* acro, int32_t nivel = 2) {
    // The position is the group's count before the node is added: 0 for the first, 1 for the
    // second. AnadeHijoAgr is what puts the node in the tree; a node built without it has to be
    // freed by hand.
    NODO_AJUSTE* a = ConstruyeAjuste(acro, nivel, grupo->num_elems_agr_aju, ld, nullptr, grupo);
    AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, a);
    return a;
  }
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* raiz = nullptr;
  GRUPO_AJUSTES* grupo = nullptr;
};

TEST_F(ConstruyeAjustes, ASettingTakesTheProfilesAnswersAndCopiesPerTable) {
  ld->n_tablas = 4;
  Respuesta& r = Respuestas()["TEMP"];
  r.texto = "Temporización";
  r.unidad = "s";
  r.tablas = true;
  r.tipo = DFLOAT;
  r.bloque = Junta(Limites(0, 10, 0.5f, 1, 1), Bloque().I(0)).bytes();
  // r stays valid although a second name is added here, because std::map does not move its
  // elements.
  Respuesta& u = Respuestas()["UNICA"];
  u.tipo = DINT32;
  u.bloque = Bloque().I(0).I(9).I(1).I(4).bytes();
  NODO_AJUSTE* a = Ajuste("TEMP");
  NODO_AJUSTE* b = Ajuste("UNICA");
  EXPECT_STREQ(a->texto, "Temporización");
  EXPECT_STREQ(a->texto_prf, "Temporización");
  EXPECT_STREQ(a->acro_unids, "s");
  EXPECT_EQ(a->nivel, 2);
  EXPECT_EQ(b->orden, 1);
  EXPECT_EQ(a->p_grp_aju, grupo);
  EXPECT_TRUE(a->tiene_tablas);
  EXPECT_FALSE(b->tiene_tablas);
  EXPECT_EQ(b->inf_adic.p_adic_int32->val_def, 4);
  // Four floats per copy: the last table's slot is there, and zero.
  float ultimo = 1;
  // Tables 0 to 3 take 4 bytes each, so the last value starts at byte 3 * 4 = 12. ultimo starts at
  // 1, so a zero can come just from the copy.
  std::memcpy(&ultimo, a->inf_adic.p_adic_float->p_datos_PC + 12, 4);
  EXPECT_EQ(ultimo, 0.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ConstruyeAjustes, ADeviceWithoutTablesGetsOneAndNoSettingHasTables) {
  for (int32_t n : {0, 1}) {
    SCOPED_TRACE(n);
    // The profile answers yes to tables, but that needs more than one on the device: a count of 0
    // is raised to 1 and the node's flag stays false.
    ld->n_tablas = n;
    Respuesta& r = Respuestas()["T"];
    r.tablas = true;
    r.tipo = DBOOL;
    r.bloque = Bloque().T("No").T("Sí").B(0).bytes();
    NODO_AJUSTE* a = Ajuste("T");
    EXPECT_EQ(ld->n_tablas, 1);
    EXPECT_FALSE(a->tiene_tablas);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ConstruyeAjustes, ALedsSettingSharesTheElementsOfTheLastOutputsSetting) {
  ld->n_tablas = 2;
  // Building order decides the outcome. LEDS0 comes before any outputs setting and gets no
  // elements; LEDS comes after SDS2 and gets its two, B under 5 and C under 6, not the A of SDS1.
  Respuestas()["LEDS0"] = Respuesta{2, "", "", true, DLEDS, Bloque().I(2).I(3).I(1).I(0).bytes()};
  Respuestas()["SDS1"] = Respuesta{2, "", "", true, DSDS,
                                   Bloque().I(2).I(3).I(1).I(0).I(0).I(0).I(0).I(0).I(1).I(1).T("A").bytes()};
  Respuestas()["SDS2"] =
      Respuesta{2, "", "", true, DSDS,
                Bloque().I(1).I(3).I(1).I(0).I(0).I(0).I(0).I(0).I(2).I(5).T("B").I(6).T("C").bytes()};
  Respuestas()["LEDS"] = Respuesta{2, "", "", true, DLEDS, Bloque().I(2).I(3).I(1).I(0).bytes()};
  NODO_AJUSTE* antes = Ajuste("LEDS0");
  Ajuste("SDS1");
  NODO_AJUSTE* sds2 = Ajuste("SDS2");
  NODO_AJUSTE* leds = Ajuste("LEDS");
  EXPECT_EQ(antes->inf_adic.p_adic_LEDs->num_elems_log, 0);
  EXPECT_EQ(antes->inf_adic.p_adic_LEDs->p_elem_log, nullptr);
  EXPECT_EQ(leds->inf_adic.p_adic_LEDs->p_elem_log, sds2->inf_adic.p_adic_SDs->p_elem_log);
  EXPECT_EQ(leds->inf_adic.p_adic_LEDs->num_elems_log, 2);
  EXPECT_STREQ(BuscaTextoElemLogico(leds, 6), "C");
  // Each table's outputs with their own lists.
  const ADIC_LEDS* l = leds->inf_adic.p_adic_LEDs;
  // Two tables of 2 LEDs make 4 entries. The OR lists have 3 places and the AND lists 1, so
  // indexes 2 and 0 write the last place of each list.
  for (int i = 0; i < 2 * l->num_LEDs_fis; ++i) {
    l->p_datos_PC[i].p_B_OR[2] = 0xFFFF;
    l->p_datos_Rele[i].p_B_AND[0] = 1;
  }
  // Freeing the device frees the outputs' list once, the LEDs' never.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The logic records built here are the ones the device form converts: every
// table's outputs have their own lists, and the sizes follow the counts read.
TEST_F(ConstruyeAjustes, LogicNodesConvertToTheirDeviceForm) {
  ld->n_tablas = 2;
  Respuestas()["SDS"] = Respuesta{2, "", "", true, DSDS,
                                  Bloque().I(2).I(5).I(3).I(0).I(0).I(0).I(0).I(0).I(1).I(7).T("S").bytes()};
  Bloque sdsleds = Bloque().I(2).I(1).I(2).I(0).I(3).I(1).I(2).I(3).I(0);
  // Defaults of 72 bytes for each of 2 outputs and 48 for each of 3 LEDs: 144 + 144 = 288.
  sdsleds.Relleno(2 * 72 + 3 * 48, 0);
  Respuestas()["SDSLEDS"] = Respuesta{2, "", "", true, DSDSLEDS, sdsleds.bytes()};
  NODO_AJUSTE* sds = Ajuste("SDS");
  NODO_AJUSTE* sl = Ajuste("SDSLEDS");
  // 70656 is 256 * 276, room for 256 outputs although this record holds 2. The second output
  // therefore starts at byte 276.
  EXPECT_EQ(Dame_tam_dato_COM_Logica(sds), 70656);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(sl), 76);
  std::vector<uint8_t> buffer(70656);
  const uint32_t registro[] = {3, 0x85, 0x86, 0x87};  // an OR count of 3, then three references
  std::memcpy(buffer.data() + 276, registro, sizeof registro);  // the second output
  SALIDA_LOGICA* tabla1 = DameSalidasTabla(sds, 1, LOCAL);
  ASSERT_NE(tabla1, nullptr);
  ASSERT_TRUE(ConvierteSdsCom(tabla1, buffer.data(), sds, 70656, BUFFER_A_DATOS));
  EXPECT_EQ(tabla1[1].p_B_OR[2], 0x87u);
  // The list has 5 places and 3 references came in, so index 4 is unused and has its low 16 bits
  // set.
  EXPECT_EQ(tabla1[1].p_B_OR[4] & 0xFFFFu, 0xFFFFu);
  EXPECT_EQ(DameSalidasTabla(sds, 0, LOCAL)[1].p_B_OR[2], 0u);  // table 0 untouched
  std::vector<uint8_t> b2(76);
  EXPECT_TRUE(ConvierteSdsLedsCom(sl->inf_adic.p_adic_SdsLeds, b2.data(), sl, 76, DATOS_A_BUFFER, LOCAL));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ConstruyeAjustes, AnOutputsSettingFreedIsNoLongerSharedWithLedsBuiltLater) {
  Respuestas()["SDS"] = Respuesta{2, "", "", false, DSDS,
                                  Bloque().I(1).I(1).I(1).I(0).I(0).I(0).I(0).I(0).I(1).I(5).T("B").bytes()};
  Respuestas()["LEDS"] = Respuesta{2, "", "", false, DLEDS, Bloque().I(1).I(1).I(1).I(0).bytes()};
  // Not added to the group, so the test can free it by hand without LiberaLD meeting it again.
  NODO_AJUSTE* sds = ConstruyeAjuste("SDS", 2, 0, ld, nullptr, grupo);
  ASSERT_EQ(ld->p_adic_SDs_ultimo, sds->inf_adic.p_adic_SDs);
  // Freeing the record must also clear the device's pointer to it, or the next LEDs setting would
  // take its list from freed memory.
  LiberaInfoAdicAjuste(sds, 1);
  EXPECT_EQ(ld->p_adic_SDs_ultimo, nullptr);
  NODO_AJUSTE* leds = Ajuste("LEDS");
  EXPECT_EQ(leds->inf_adic.p_adic_LEDs->p_elem_log, nullptr);
  EXPECT_EQ(leds->inf_adic.p_adic_LEDs->num_elems_log, 0);
}

TEST_F(ConstruyeAjustes, StructuralMismatchesAreReportedAndTheNodeIsBuilt) {
  Respuesta& r = Respuestas()["X"];
  // The profile answers 3 while the node is asked for at level 2, which raises both level boxes.
  // The build goes on past them to the block.
  r.nivel = 3;
  r.tipo = DINT32;
  r.bloque = Bloque().I(0).I(1).I(1).bytes();  // one integer short
  NODO_AJUSTE* a = Ajuste("X", 2);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "nivel == nivel_par"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "nivel_loc == p_aju->nivel"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "cortado"));
  EXPECT_NE(a->inf_adic.p, nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
