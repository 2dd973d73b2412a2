/*
 * Exercises ActualizaDiferenciaAjuste, which recounts one table of a setting: bit t of bits_diff
 * tells whether the device (REMOTO) and PC (LOCAL) copies of table t differ, and the device's
 * tot_diffs follows every change of those bits. The Diferencias fixture builds settings from
 * hand-made byte blocks; the tests then write raw values into the copies, mark them present in
 * bits_valor_rele and bits_valor_PC, and recount through Difiere. Writing bytes updates neither
 * the bits nor the count, so a recount of the same table has to follow. Focused tests cover the
 * kinds of comparison one by one, and two long random walks check that tot_diffs and the set bits
 * never part.
 */
#include "model/diferencias_ajuste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "model/logica_com.h"
#include "model/nodos_ajuste.h"
#include "model/valores_ajuste.h"
#include "tests/model/bloques_ajuste_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Bloque;

// Tables of the device and of settings built with tables, so valid table indices, and bit
// positions in the masks, are 0 to 2.
constexpr int32_t kTablas = 3;

// The third float is the step, the one value the tests vary: two reals are taken as equal when
// they lie within half of it.
Bloque Limites(float incr) {
  return Bloque().F(0).F(100).F(incr).F(1).I(2);
}

using Fila = prueba::FilaAjuste;
using prueba::Junta;

// The rows that the walks build settings from. Steps of 0.5 and 2 give tolerances of 0.25 and 1,
// wide enough for some of the unequal reals written later to count as equal.
std::vector<Fila> FilasAjuste() {
  return prueba::FilasAjuste(Limites(0.5f), Limites(2));
}

// Bytes of one table's element in the simple copies.
std::size_t TamElemento(const NODO_AJUSTE* a) {
  // Two sizes depend on the setting's own record: a bit field takes num_bytes, and a mask takes 4
  // bytes per register, so byte 5 of a mask element lies in its second register. Types not named
  // here, the reals among them, take 4 bytes; that includes the logic types, whose copies are not
  // flat elements, so this size means something only for types Elemento knows.
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM:
      return 1;
    case DWORDENUM:
      return 2;
    case DBITS:
      return static_cast<std::size_t>(a->inf_adic.p_adic_bits->num_bytes);
    case DOS8XASCII:
      return 128;
    case DHHMM00:
      return 3;
    case DMASCS:
      return 4 * static_cast<std::size_t>(a->inf_adic.p_adic_masc->num_regs);
    case DDIR_MAC:
      return 6;
    default:
      return 4;
  }
}

// The copy of a simple record: every record of those types starts with its
// own fields and ends with the two copy pointers.
uint8_t* Elemento(NODO_AJUSTE* a, int32_t t, int32_t loc_rem) {
  uint8_t* base = nullptr;
  switch (a->tipo_aj) {
// The break is part of the macro, so the case groups below need none of their own and do not fall
// through. REMOTO picks the device copy; any other value picks the PC copy.
#define COPIA(campo)                                                                   \
  base = loc_rem == REMOTO ? a->inf_adic.campo->p_datos_Rele : a->inf_adic.campo->p_datos_PC; \
  break
    case DBOOL:
    case DBITSIMPLE:
      COPIA(p_adic_bool);
    case DBITS:
      COPIA(p_adic_bits);
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      COPIA(p_adic_float);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      COPIA(p_adic_float_fac);
    case DFLOAT_CON_UNIDBIT:
      COPIA(p_adic_float_UNIDBIT);
    case DFLOAT_CON_UNID3FASES:
      COPIA(p_adic_float_UNID3FASES);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      COPIA(p_adic_float_selector);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      COPIA(p_adic_dword_enum);
    case DDWORDENUM_MED:
      COPIA(p_adic_dword_enum_Med);
    case DDWORDENUM_SEN:
      COPIA(p_adic_dword_enum_Sen);
    case DDWORDENUM_CON_UNIDBIT:
      COPIA(p_adic_dword_enum_UNIDBIT);
    case DOS8XASCII:
      COPIA(p_adic_OS8XAscii);
    case DHHMM00:
      COPIA(p_adic_hhmm);
    case DMASCS:
      COPIA(p_adic_masc);
    case DINT32:
      COPIA(p_adic_int32);
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      COPIA(p_adic_dir_ip);
    case DDIR_MAC:
      COPIA(p_adic_dir_mac);
#undef COPIA
    // The logic types end here and get null before any offset is added. Callers write through the
    // result without a check, so they must use the record's own arrays for those types.
    default:
      return nullptr;
  }
  // The tables of one copy lie one after another without gaps: table 2 of a MAC starts at byte 12.
  return base + static_cast<std::size_t>(t) * TamElemento(a);
}

// Writes the bytes only: the caller still has to set the presence bit and recount table t. The
// copies are plain bytes, hence memcpy rather than a float pointer.
void PonFloat(NODO_AJUSTE* a, int32_t t, int32_t loc_rem, float v) {
  std::memcpy(Elemento(a, t, loc_rem), &v, 4);
}

// One device and the settings created on it. Since tot_diffs is shared by all the settings of the
// device, a test with several settings sees the sum of their differences.
class Diferencias : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = kTablas;
  }
  void TearDown() override {
    // The LEDs share the outputs' elements: they go first.
    for (auto it = nodos.rbegin(); it != nodos.rend(); ++it) LiberaInfoAdicAjuste(*it, 1);
    // After the settings, because each of them points to the device through p_LD.
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  // Builds a setting from the bytes of b with kTablas tables, or with a single one when tablas is
  // false. The fixture keeps it in nodos and releases it in TearDown, so tests must not free it.
  NODO_AJUSTE* Nodo(int32_t tipo, const Bloque& b, bool tablas = true) {
    auto* a = NuevoRegistro<NODO_AJUSTE>();
    a->tipo_aj = tipo;
    a->p_LD = ld;
    a->tiene_tablas = tablas;
    const auto& bytes = b.bytes();
    // EXPECT and not ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value. After a failed read the node is still stored, so TearDown releases it too.
    EXPECT_TRUE(LeeInfoAdicAjuste(tipo, bytes.data(), static_cast<int32_t>(bytes.size()), tablas ? kTablas : 1,
                                  &a->inf_adic, ld));
    nodos.push_back(a);
    return a;
  }
  // Both bits are needed before a pair is compared at all. Neither bits_diff nor the count moves
  // until the next recount.
  static void Presentes(NODO_AJUSTE* a, int32_t t) {
    a->bits_valor_rele |= 1u << t;
    a->bits_valor_PC |= 1u << t;
  }
  // BIT_DIFF of table t after a recount.
  static bool Difiere(NODO_AJUSTE* a, int32_t t) {
    // Not a plain query: the recount updates bits_diff and tot_diffs, for table t alone. A change
    // made in another table stays unseen until that table is recounted.
    ActualizaDiferenciaAjuste(a, t);
    return (a->bits_diff >> t & 1u) != 0;
  }
  // The reference for tot_diffs, computed afresh from the masks of every setting of the fixture.
  // It takes the whole mask, so a stray bit beyond the last table would be counted as well.
  int32_t BitsDiff() const {
    int32_t n = 0;
    for (const NODO_AJUSTE* a : nodos) n += std::popcount(a->bits_diff);
    return n;
  }
  LOGICAL_DEVICE* ld = nullptr;
  // In order of creation, which TearDown walks backwards.
  std::vector<NODO_AJUSTE*> nodos;
};

// The count goes 0, 1, 1, 2, 1, 0 through this test: a recount may add or subtract only when the
// bit of its table really changes, not on each call.
TEST_F(Diferencias, APairWithoutBothValuesNeverDiffersAndTheCountFollowsEveryChange) {
  NODO_AJUSTE* a = Nodo(DFLOAT, Junta(Limites(0.1f), Bloque().I(0)));
  PonFloat(a, 2, LOCAL, 7.0f);
  a->bits_valor_PC |= 1u << 2;
  EXPECT_FALSE(Difiere(a, 2));
  EXPECT_EQ(ld->tot_diffs, 0);

  // The device value arrives with another value.
  PonFloat(a, 2, REMOTO, 3.0f);
  a->bits_valor_rele |= 1u << 2;
  EXPECT_TRUE(Difiere(a, 2));
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_EQ(a->bits_diff, 1u << 2);
  // A second recount changes nothing.
  EXPECT_TRUE(Difiere(a, 2));
  EXPECT_EQ(ld->tot_diffs, 1);

  // Another table of the same setting counts apart.
  PonFloat(a, 0, LOCAL, 1.0f);
  // The device element of table 0 has not been written; the difference rests on its initial value
  // not being within 0.05 of 1.0.
  Presentes(a, 0);
  EXPECT_TRUE(Difiere(a, 0));
  EXPECT_EQ(ld->tot_diffs, 2);

  PonFloat(a, 2, LOCAL, 3.0f);
  EXPECT_FALSE(Difiere(a, 2));
  EXPECT_EQ(ld->tot_diffs, 1);
  // A copy losing its value clears the difference.
  a->bits_valor_rele &= ~1u;
  // The bytes of table 0 still differ; the missing device bit alone takes the count from 1 to 0.
  EXPECT_FALSE(Difiere(a, 0));
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_EQ(a->bits_diff, 0u);
}

TEST_F(Diferencias, AnInvalidDeviceValueDiffersEvenWithEqualBytes) {
  NODO_AJUSTE* a = Nodo(DFLOAT, Junta(Limites(0.5f), Bloque().I(0)));
  PonFloat(a, 1, REMOTO, 10.3f);
  PonFloat(a, 1, LOCAL, 10.3f);
  Presentes(a, 1);
  // The invalid mark outweighs the comparison: both copies hold 10.3 and are present, yet the pair
  // counts as different until the mark goes.
  a->bits_inv |= 1u << 1;
  EXPECT_TRUE(Difiere(a, 1));
  EXPECT_EQ(ld->tot_diffs, 1);
  a->bits_inv = 0;
  EXPECT_FALSE(Difiere(a, 1));
  EXPECT_EQ(ld->tot_diffs, 0);
}

// With a step of 0.1 the tolerance is 0.05, so 1.00 and 1.04 are equal and 1.00 and 1.06 are not.
// A step of 0 asks for exact equality: 1.0000001f is the next float after 1.0f and already
// differs.
TEST_F(Diferencias, RealsAreEqualWithinHalfTheirStep) {
  struct Caso {
    int32_t tipo;
    Bloque bloque;
    float rele;
    float pc;
    bool iguales;
  };
  // Two ranges with steps 0.01 and 1, that is tolerances 0.005 and 0.5. The pair 5.0 and 5.3 fails
  // the first and passes the second, 5.004 passes both, and 5.6 fails both.
  const Bloque dos = Junta(Limites(0.01f), Limites(1));
  const Caso casos[] = {
      {DFLOAT, Junta(Limites(0.1f), Bloque().I(0)), 1.00f, 1.04f, true},
      {DFLOAT, Junta(Limites(0.1f), Bloque().I(0)), 1.00f, 1.06f, false},
      {DFLOAT, Junta(Limites(0), Bloque().I(0)), 1.0f, 1.0f, true},
      {DFLOAT, Junta(Limites(0), Bloque().I(0)), 1.0f, 1.0000001f, false},
      {DFACTOR_DE_FLOAT, Junta(Limites(0.1f), Bloque().I(0)), 1.00f, 1.06f, false},
      {DFLOAT_CON_FAC, Junta(Limites(0.1f), Bloque().F(1).I(0).I(0).I(0)), 1.00f, 1.04f, true},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, Junta(Limites(1), Bloque().T("SEL").I(0)), 4.0f, 4.6f, false},
      // Either range of the unit selector takes the pair as equal.
      {DFLOAT_CON_UNIDBIT, Junta(dos, Bloque().T("A").T("%In").T("SEL")), 5.0f, 5.3f, true},
      {DFLOAT_CON_UNIDBIT, Junta(dos, Bloque().T("A").T("%In").T("SEL")), 5.0f, 5.6f, false},
      {DFLOAT_CON_UNID3FASES, Junta(dos, Bloque().T("A").T("%In").T("F").T("N")), 5.0f, 5.3f, true},
      {DFLOAT_CON_UNID3FASES, Junta(dos, Bloque().T("A").T("%In").T("F").T("N")), 5.0f, 5.004f, true},
      {DFLOAT_CON_UNID3FASES, Junta(dos, Bloque().T("A").T("%In").T("F").T("N")), 5.0f, 6.0f, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tipo << ": " << c.rele << " / " << c.pc);
    // A new setting for each row, all on the same device, so the differences of earlier rows stay
    // in the count.
    NODO_AJUSTE* a = Nodo(c.tipo, c.bloque);
    PonFloat(a, 1, REMOTO, c.rele);
    PonFloat(a, 1, LOCAL, c.pc);
    Presentes(a, 1);
    EXPECT_EQ(Difiere(a, 1), !c.iguales);
  }
  // Six rows hold unequal pairs, and each leaves one bit set in its own setting.
  EXPECT_EQ(ld->tot_diffs, BitsDiff());
}

TEST_F(Diferencias, ByteValuesCompareOnlyWhatTheDeviceHolds) {
  struct Caso {
    const char* nombre;
    int32_t tipo;
    std::size_t byte;  // the byte of the PC element changed
    bool difiere;
  };
  const Caso casos[] = {
      {"boolean", DBOOL, 0, true},
      {"last byte of a bit field", DBITS, 1, true},
      {"high byte of a word", DWORDENUM, 1, true},
      {"high byte of an integer", DINT32, 3, true},
      {"hour and minute", DHHMM00, 1, true},
      {"the third byte of a time is not the device's", DHHMM00, 2, false},
      {"second mask register", DMASCS, 5, true},
      {"last byte of an address", DDIR_IP_ASCII, 3, true},
      {"last byte of a MAC", DDIR_MAC, 5, true},
      {"a text within its element", DOS8XASCII, 127, true},
  };
  // Kept in a variable for the whole test, because b points into one of these rows.
  std::vector<Fila> filas = FilasAjuste();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Bloque* b = nullptr;
    for (const Fila& f : filas) {
      // Without a break, the last row of a type wins if there are several.
      if (f.tipo == c.tipo) b = &f.bloque;
    }
    ASSERT_NE(b, nullptr);
    NODO_AJUSTE* a = Nodo(c.tipo, *b);
    const std::size_t tam = TamElemento(a);
    // Guards the writes below against a row too small for the case: the bit field needs at least 2
    // bytes and the mask at least 2 registers.
    ASSERT_LT(c.byte, tam);
    // A full text element has no terminating zero: equal texts of 128
    // characters still compare equal.
    std::memset(Elemento(a, 2, REMOTO), 'x', tam);
    std::memset(Elemento(a, 2, LOCAL), 'x', tam);
    Presentes(a, 2);
    EXPECT_FALSE(Difiere(a, 2));
    // Turns 'x' (0x78) into 'y' (0x79). Neither is zero, so a text stays full, and a boolean
    // differs although both of its bytes are nonzero: the bytes are compared, not their truth.
    Elemento(a, 2, LOCAL)[c.byte] ^= 0x01;
    EXPECT_EQ(Difiere(a, 2), c.difiere);
    // Tables 0 and 1 around it are untouched.
    Presentes(a, 1);
    EXPECT_FALSE(Difiere(a, 1));
  }
  EXPECT_EQ(ld->tot_diffs, BitsDiff());
}

TEST_F(Diferencias, ATextEndsAtItsZero) {
  // Built without tables, so table 0 is the only one it has.
  NODO_AJUSTE* a = Nodo(DOS8XASCII, Bloque().I(5).Bs({'a', 'b', 0, 0, 0}), false);
  // The length is given by hand, 5 letters, the zero and 3 more, because a string function would
  // stop at the zero and never copy the tails that must be ignored.
  std::memcpy(Elemento(a, 0, REMOTO), "Linea\0AAA", 9);
  std::memcpy(Elemento(a, 0, LOCAL), "Linea\0BBB", 9);
  Presentes(a, 0);
  EXPECT_FALSE(Difiere(a, 0));
  // Index 4 is the last letter before the zero, so "Lineo" against "Linea" is a real difference.
  Elemento(a, 0, LOCAL)[4] = 'o';
  EXPECT_TRUE(Difiere(a, 0));
}

TEST_F(Diferencias, LogicOutputsAndLedsCompareTheirReferencesAndFields) {
  // Two outputs here and three LEDs below, so indices 1 and 2 used further down are the last of
  // each: the comparison has to reach the end of the list.
  NODO_AJUSTE* sds = Nodo(DSDS, Bloque().I(2).I(5).I(3).I(0).I(0).I(0).I(0).I(0).I(2).I(1).T("S1").I(2).T("S2"));
  NODO_AJUSTE* leds = Nodo(DLEDS, Bloque().I(3).I(4).I(2).I(0));
  for (int32_t t = 0; t < kTablas; ++t) {
    Presentes(sds, t);
    Presentes(leds, t);
    EXPECT_FALSE(Difiere(sds, t));
    EXPECT_FALSE(Difiere(leds, t));
  }
  // The bits the encoders add are not part of a reference.
  DameSalidasTabla(sds, 1, REMOTO)[1].p_B_AND[2] = 7 | REF_BITS_20_23;
  DameSalidasTabla(sds, 1, LOCAL)[1].p_B_AND[2] = 7;
  EXPECT_FALSE(Difiere(sds, 1));
  // Unlike the encoders' bits, REF_FLAG belongs to the reference and makes the pair differ. Table
  // 1 of sds is left that way for the final count.
  DameSalidasTabla(sds, 1, LOCAL)[1].p_B_AND[2] = 7 | REF_FLAG;
  EXPECT_TRUE(Difiere(sds, 1));
  EXPECT_FALSE(Difiere(sds, 0));
  EXPECT_FALSE(Difiere(sds, 2));
  // One LED's or_and.
  DameSalidasTabla(leds, 2, LOCAL)[2].or_and = VAL_AND;
  EXPECT_TRUE(Difiere(leds, 2));
  EXPECT_FALSE(Difiere(leds, 1));
  DameSalidasTabla(leds, 2, REMOTO)[2].or_and = VAL_AND;
  DameSalidasTabla(leds, 0, REMOTO)[0].cuarto = 1;
  // Table 2 is equal again now that both copies hold VAL_AND, while table 0 differs by its cuarto
  // field alone.
  EXPECT_FALSE(Difiere(leds, 2));
  EXPECT_TRUE(Difiere(leds, 0));
  // What remains is table 1 of sds and table 0 of leds.
  EXPECT_EQ(ld->tot_diffs, 2);
}

TEST_F(Diferencias, LogicRecordsCompareBothCopiesTheyHold) {
  NODO_AJUSTE* eds = Nodo(DEDS, Bloque().I(2).I(3).I(2).I(5).I(6).I(2).I(1).T("ED1").I(1).I(2).T("ED2").I(2), false);
  NODO_AJUSTE* sl = Nodo(DSDSLEDS, Junta(Junta(Bloque().I(1).I(7).I(1).I(1).I(9).I(1).I(0).T("SAL").I(0).T("LED"),
                                               Bloque().Relleno(72, 1)),
                                         Bloque().Relleno(48, 2)), false);
  NODO_AJUSTE* kve = Nodo(DEDS8KVE, Bloque().I(2).I(1).I(2).I(1).I(3).T("E3"), false);
  for (NODO_AJUSTE* a : {eds, sl, kve}) {
    Presentes(a, 0);
    // Freshly read records must start with equal copies; otherwise the differences below could not
    // be put down to the test's own writes.
    EXPECT_FALSE(Difiere(a, 0));
  }
  // Here the two copies are not separate arrays: each element holds its _PC and _Rele fields side
  // by side. The negation is made equal before the input number is changed, so each field is seen
  // to count by itself.
  ELEM_LOG_ED& e = eds->inf_adic.p_adic_EDs->p_elem_log[1];
  e.neg_PC = true;
  EXPECT_TRUE(Difiere(eds, 0));
  e.neg_Rele = true;
  e.ED_fis_PC = 3;
  EXPECT_TRUE(Difiere(eds, 0));
  e.ED_fis_Rele = 3;
  EXPECT_FALSE(Difiere(eds, 0));

  ADIC_SDSLEDS* r = sl->inf_adic.p_adic_SdsLeds;
  // Only the memorised flag's low byte is the device's.
  r->p_datos_leds_PC[0].memorizado = 0x100;
  EXPECT_FALSE(Difiere(sl, 0));
  // The low byte of 0x100 is 0, the same as the device's, so the flag stayed equal; the time is a
  // compared field and does not. It goes back to 0 below so that the next difference comes from
  // the output.
  r->p_datos_leds_PC[0].tiempo = 20;
  EXPECT_TRUE(Difiere(sl, 0));
  r->p_datos_leds_PC[0].tiempo = 0;
  // The last of the 16 terms of an output, to show that the whole list is compared.
  r->p_datos_sds_Rele[0].entradas[15] = REF_FLAG;
  EXPECT_TRUE(Difiere(sl, 0));
  r->p_datos_sds_PC[0].entradas[15] = REF_FLAG | REF_BITS_20_23;
  EXPECT_FALSE(Difiere(sl, 0));

  kve->inf_adic.p_adic_Eds8Kve->p_datos_eds8kve_Rele[1].or_and = VAL_AND;
  EXPECT_TRUE(Difiere(kve, 0));
  // eds and sl ended equal; only kve still differs.
  EXPECT_EQ(ld->tot_diffs, 1);
}

TEST_F(Diferencias, ATableOutsideTheSettingIsRefused) {
  NODO_AJUSTE* con = Nodo(DBOOL, Bloque().T("No").T("Sí").B(1));
  NODO_AJUSTE* sin = Nodo(DBOOL, Bloque().T("No").T("Sí").B(1), false);
  Elemento(con, 0, LOCAL)[0] = 1;
  // Every presence bit is set, even beyond the last table, so a missing value cannot be the reason
  // why nothing is counted. For sin the invalid bits are set too: without the refusal, table 1
  // would count as a difference.
  con->bits_valor_rele = con->bits_valor_PC = ~0u;
  sin->bits_valor_rele = sin->bits_valor_PC = ~0u;
  sin->bits_inv = ~0u;
  ActualizaDiferenciaAjuste(con, kTablas);
  ActualizaDiferenciaAjuste(con, -1);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "ind_tabla < tot_tablas"));
  ActualizaDiferenciaAjuste(sin, 1);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "ind_tabla == 0"));
  // Table 0 of con does hold a changed byte, but it was never recounted, so its bit stays clear.
  EXPECT_EQ(con->bits_diff, 0u);
  EXPECT_EQ(sin->bits_diff, 0u);
  EXPECT_EQ(ld->tot_diffs, 0);
  // The same setting still accepts its one valid table, which differs by its invalid mark.
  EXPECT_TRUE(Difiere(sin, 0));
  EXPECT_EQ(ld->tot_diffs, 1);
}

// Random writes into both copies of every type, with and without tables,
// values that come and go and invalid device values: after every recount
// the device's count is the number of set difference bits.
TEST_F(Diferencias, TheCountStaysExactOverRandomChangesOfEveryType) {
  // Every type enters twice, with tables and without, except that DEDS is built without tables
  // both times.
  for (bool tablas : {true, false}) {
    for (const Fila& f : FilasAjuste()) Nodo(f.tipo, f.bloque, tablas && f.tipo != DEDS);
  }
  // The fixed seed and a plain modulo give the same walk everywhere, since the standard fixes the
  // output of mt19937 but not that of its distributions. The step number in a failure message is
  // therefore enough to find it again.
  std::mt19937 rng(20261212);
  auto azar = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
  int32_t vistos_dif = 0;
  for (int paso = 0; paso < 20000; ++paso) {
    NODO_AJUSTE* a = nodos[static_cast<std::size_t>(azar(static_cast<uint32_t>(nodos.size())))];
    const int32_t t = a->tiene_tablas ? azar(kTablas) : 0;
    const int32_t copia = azar(2) == 0 ? REMOTO : LOCAL;
    const uint32_t bit = 1u << t;
    // Of six draws, one removes a value, one flips the invalid mark and the other four write.
    switch (azar(6)) {
      case 0:  // a value goes
        (copia == REMOTO ? a->bits_valor_rele : a->bits_valor_PC) &= ~bit;
        break;
      case 1:  // the device value arrives invalid or valid
        a->bits_inv ^= bit;
        a->bits_valor_rele |= bit;
        break;
      default: {  // a value is written, from a few so that pairs often match
        (copia == REMOTO ? a->bits_valor_rele : a->bits_valor_PC) |= bit;
        const int32_t v = azar(2);
        // Half of the references carry the encoders' bits, which must not create a difference by
        // themselves.
        const uint32_t ref = static_cast<uint32_t>(v) | (azar(2) == 0 ? REF_BITS_20_23 : 0u);
        INF_ADIC_AJUSTE& inf = a->inf_adic;
        switch (a->tipo_aj) {
          case DEDS: {
            ELEM_LOG_ED& e = inf.p_adic_EDs->p_elem_log[azar(2)];
            (copia == REMOTO ? e.ED_fis_Rele : e.ED_fis_PC) = v;
            break;
          }
          case DSDS:
          case DLEDS: {
            const int32_t n = a->tipo_aj == DSDS ? 2 : 3;
            SALIDA_LOGICA& s = DameSalidasTabla(a, t, copia)[azar(static_cast<uint32_t>(n))];
            if (azar(2) == 0) {
              s.p_B_OR[azar(4)] = ref;
            } else {
              s.or_and = v;
            }
            break;
          }
          case DSDSLEDS: {
            ADIC_SDSLEDS* r = inf.p_adic_SdsLeds;
            if (azar(2) == 0) {
              (copia == REMOTO ? r->p_datos_sds_Rele : r->p_datos_sds_PC)[0].entradas[azar(16)] = ref;
            } else {
              (copia == REMOTO ? r->p_datos_leds_Rele : r->p_datos_leds_PC)[0].memorizado = v;
            }
            break;
          }
          case DEDS8KVE: {
            DATOS_ED8KVE_FIS* d = copia == REMOTO ? inf.p_adic_Eds8Kve->p_datos_eds8kve_Rele
                                                  : inf.p_adic_Eds8Kve->p_datos_eds8kve_PC;
            d[azar(2)].entradas[azar(8)] = ref;
            break;
          }
          default: {
            uint8_t* e = Elemento(a, t, copia);
            const std::size_t tam = TamElemento(a);
            if (tam == 4 && azar(2) == 0) {
              // With a step of 0.5 the tolerance is 0.25: 1.0 and 1.1 are equal, 1.0 and 1.3
              // differ, and 1.1 and 1.3 are equal again.
              const float reales[] = {1.0f, 1.1f, 1.3f, 5.0f};
              std::memcpy(e, &reales[azar(4)], 4);
            } else {
              e[static_cast<std::size_t>(azar(static_cast<uint32_t>(tam)))] = static_cast<uint8_t>(v);
            }
            break;
          }
        }
      }
    }
    // Only t is recounted. The DEDS, DSDSLEDS and DEDS8KVE writes above do not depend on t, so
    // what is checked is that the count matches the bits, not that every bit is up to date.
    ActualizaDiferenciaAjuste(a, t);
    // ASSERT, so that the walk stops at the first step that breaks the count instead of repeating
    // the failure thousands of times.
    ASSERT_EQ(ld->tot_diffs, BitsDiff()) << "step " << paso;
    vistos_dif = std::max(vistos_dif, ld->tot_diffs);
  }
  // The walk did go through many differing pairs.
  EXPECT_GT(vistos_dif, 20);
  EXPECT_FALSE(AlgunaContiene(TextosCajas(), "tot_diffs"));
}

// The same walk through the checked stores a settings read makes: values of
// every type into both copies and every table, invalid ones, wrong sizes,
// tables outside the copies and values not received among them. Every store
// recounts its own table, so the count must hold after each one unaided.
TEST_F(Diferencias, TheCountStaysExactOverRandomStoresOfEveryType) {
  for (bool tablas : {true, false}) {
    for (const Fila& f : FilasAjuste()) Nodo(f.tipo, f.bloque, tablas && f.tipo != DEDS);
  }
  std::mt19937 rng(20261213);
  auto azar = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
  std::vector<uint8_t> valor;
  int32_t vistos_dif = 0;
  int32_t invalidos = 0;
  for (int paso = 0; paso < 20000; ++paso) {
    NODO_AJUSTE* a = nodos[static_cast<std::size_t>(azar(static_cast<uint32_t>(nodos.size())))];
    const int32_t n_tablas = a->tiene_tablas ? kTablas : 1;
    int32_t t = azar(static_cast<uint32_t>(n_tablas));
    const int32_t copia = azar(2) == 0 ? REMOTO : LOCAL;
    // Stores take the size of the value as communicated, which is asked of the setting itself and
    // not of TamElemento.
    const int32_t tam_com = Dame_tam_dato_COM(a);
    ASSERT_GT(tam_com, 0) << a->tipo_aj;
    int32_t tam = tam_com;
    bool recibido = true;
    bool rechazo = false;
    switch (azar(12)) {
      case 0:  // a value goes: no store takes it away, the recount does
        (copia == REMOTO ? a->bits_valor_rele : a->bits_valor_PC) &= ~(1u << t);
        ActualizaDiferenciaAjuste(a, t);
        ASSERT_EQ(ld->tot_diffs, BitsDiff()) << "step " << paso;
        continue;
      case 1:
        recibido = false;
        break;
      case 2:
        // One byte too many or too few. For a one-byte type this can give 0, which is why the
        // buffer below never has fewer than 1 byte: azar would otherwise divide by zero.
        tam = tam_com + (azar(2) == 0 ? 1 : -1);
        rechazo = true;
        break;
      case 3:
        // The nearest indices outside, on either side. From here on t goes only to the store,
        // never into a shift.
        t = azar(2) == 0 ? -1 : n_tablas;
        rechazo = true;
        break;
      default:
        break;
    }
    // Mostly zeros with a few small bytes, so that pairs often match; reals
    // from a short list that includes one out of range.
    valor.assign(static_cast<std::size_t>(std::max(tam, 1)), 0);
    if (tam == 4 && azar(2) == 0) {
      const float reales[] = {1.0f, 1.1f, 1.3f, 5.0f, 250.0f};
      std::memcpy(valor.data(), &reales[azar(5)], 4);
    } else {
      // In an assignment the right side is evaluated first, so the byte value is drawn before its
      // position; swapping them would change the walk.
      for (int k = azar(3); k > 0; --k) valor[static_cast<std::size_t>(azar(static_cast<uint32_t>(valor.size())))] =
          static_cast<uint8_t>(azar(3));
    }
    // Taken just before the store, to prove that a refused or unreceived value leaves all four
    // masks alone.
    const uint32_t antes[] = {a->bits_valor_rele, a->bits_valor_PC, a->bits_inv, a->bits_diff};
    const ResultadoAlmacena r = AlmacenaValorAjuste(a, recibido, tam, t, valor.data(), copia);
    if (!recibido) {
      EXPECT_EQ(r, ResultadoAlmacena::NoRecibido);
    } else if (rechazo) {
      EXPECT_EQ(r, ResultadoAlmacena::Rechazado) << a->tipo_aj << " step " << paso;
    }
    if (r == ResultadoAlmacena::NoRecibido || r == ResultadoAlmacena::Rechazado) {
      const uint32_t despues[] = {a->bits_valor_rele, a->bits_valor_PC, a->bits_inv, a->bits_diff};
      EXPECT_TRUE(std::equal(std::begin(antes), std::end(antes), std::begin(despues))) << "step " << paso;
    }
    if (r == ResultadoAlmacena::Invalido) ++invalidos;
    ASSERT_EQ(ld->tot_diffs, BitsDiff()) << a->tipo_aj << " step " << paso;
    vistos_dif = std::max(vistos_dif, ld->tot_diffs);
  }
  EXPECT_GT(vistos_dif, 20);
  // Makes sure that the invalid path was really taken often, and not just the easy stores.
  EXPECT_GT(invalidos, 100);
  // A recount of everything finds the count already right.
  for (NODO_AJUSTE* a : nodos) {
    for (int32_t t = 0; t < (a->tiene_tablas ? kTablas : 1); ++t) ActualizaDiferenciaAjuste(a, t);
  }
  EXPECT_EQ(ld->tot_diffs, BitsDiff());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
#undef COPIA
