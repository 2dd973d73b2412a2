/*
 * Checks how two copies of a block are compared and how tabulated keys are ordered. The block
 * tests start from equal structures, change one thing and expect the comparison to notice it, or
 * to ignore it when it lies in bits that don't count. The final test works one level up: it builds
 * settings nodes with a relay and a PC copy and asks BloqueDifiere by block class and index.
 */
#include "sessions/comparaciones_logica.h"

#include <gtest/gtest.h>

namespace {

TEST(ComparacionesLogica, SlotsCountByNumberAndNegationOnly) {
  DATOS_ED8KVE_FIS e1{}, e2{};
  DATOS_LEDS l1{}, l2{};
  DATOS_SDS s1{}, s2{};
  // Both values hold number 5 in the low 16 bits and have bit 16, the negation, set, so the blocks
  // must count as equal.
  e1.entradas[7] = l1.entradas[8] = s1.entradas[15] = 0x0001'0005;
  e2.entradas[7] = l2.entradas[8] = s2.entradas[15] = 0xFFFF'0005;  // bits 17 to 31 differ
  EXPECT_FALSE(DifiereBloqueEntradas(e1, e2));
  EXPECT_FALSE(DifiereBloqueLed(l1, l2));
  EXPECT_FALSE(DifiereBloqueSalida(s1, s2));

  for (uint32_t otro : {0x0000'0005u, 0x0001'0004u, 0x0001'8005u}) {  // negation, number, top bit of the number
    SCOPED_TRACE(otro);
    e2.entradas[7] = l2.entradas[8] = s2.entradas[15] = otro;
    EXPECT_TRUE(DifiereBloqueEntradas(e1, e2));
    EXPECT_TRUE(DifiereBloqueLed(l1, l2));
    EXPECT_TRUE(DifiereBloqueSalida(s1, s2));
  }
}

TEST(ComparacionesLogica, FieldsAfterTheSlotsCompareWhole) {
  // e1 keeps a zeroed or_and, so this expectation needs VAL_AND to be non-zero.
  DATOS_ED8KVE_FIS e1{}, e2{};
  e2.or_and = VAL_AND;
  EXPECT_TRUE(DifiereBloqueEntradas(e1, e2));

  const DATOS_LEDS base_led{{1, 2, 3}, VAL_OR, 0, 100};
  // Each copy departs from the base in a single field, so a field left out of the comparison fails
  // its own expectation below.
  DATOS_LEDS tiempo = base_led, memoria = base_led, or_and = base_led;
  tiempo.tiempo = 101;
  memoria.memorizado = 1;
  or_and.or_and = VAL_AND;
  EXPECT_FALSE(DifiereBloqueLed(base_led, base_led));
  EXPECT_TRUE(DifiereBloqueLed(base_led, tiempo));
  EXPECT_TRUE(DifiereBloqueLed(base_led, memoria));
  EXPECT_TRUE(DifiereBloqueLed(base_led, or_and));

  const DATOS_SDS base_sd{{7}, VAL_OR, 5};
  DATOS_SDS t = base_sd, o = base_sd;
  t.tiempo = 6;
  o.or_and = VAL_AND;
  EXPECT_TRUE(DifiereBloqueSalida(base_sd, t));
  EXPECT_TRUE(DifiereBloqueSalida(base_sd, o));
}

TEST(ComparacionesLogica, TabulatedKeysSortByWordThenEachByteUnsigned) {
  struct Caso {
    CLAVE_DATO_TABULADO a, b;
    bool menor;
  };
  // A signed comparison would make 0x80000000 a negative word and 0x80 a negative byte, which
  // flips the last two rows.
  const Caso casos[] = {
      {{1, {0, 0, 0, 0, 0}}, {1, {0, 0, 0, 0, 0}}, false},            // equal keys: strict
      {{1, {0, 0, 0, 0, 1}}, {1, {0, 0, 0, 0, 2}}, true},             // only the last byte differs
      {{1, {0, 0, 0, 0, 2}}, {1, {0, 0, 0, 0, 1}}, false},
      {{1, {0xFF, 0, 0, 0, 0}}, {2, {0, 0, 0, 0, 0}}, true},          // the word decides first
      {{0x8000'0000u, {0}}, {1, {0}}, false},                          // unsigned word
      {{1, {0x7F, 9, 9, 9, 9}}, {1, {0x80, 0, 0, 0, 0}}, true},       // unsigned bytes, first difference
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(MenorClaveDatoTabulado(c.a, c.b), c.menor);
  }
}

}  // namespace

namespace {

// The red mark of a block: both copies present and the block differing.
TEST(ComparacionesLogica, ABlockIsMarkedOnlyWhenBothCopiesExistAndDiffer) {
  DATOS_SDS sds_rele[2] = {}, sds_pc[2] = {};
  DATOS_LEDS leds_rele[1] = {}, leds_pc[1] = {};
  ADIC_SDSLEDS r{};
  r.num_Sds_fis = 2;
  r.num_Leds_fis = 1;
  r.p_datos_sds_Rele = sds_rele;
  r.p_datos_sds_PC = sds_pc;
  r.p_datos_leds_Rele = leds_rele;
  r.p_datos_leds_PC = leds_pc;
  NODO_AJUSTE a{};
  a.tipo_aj = DSDSLEDS;
  a.inf_adic.p_adic_SdsLeds = &r;
  a.bits_valor_rele = a.bits_valor_PC = 1;
  sds_pc[1].tiempo = 5;
  leds_pc[0].memorizado = 1;
  EXPECT_FALSE(BloqueDifiere(&a, ClaseBloque::Salida, 0));
  EXPECT_TRUE(BloqueDifiere(&a, ClaseBloque::Salida, 1));
  EXPECT_TRUE(BloqueDifiere(&a, ClaseBloque::Led, 0));
  // Index 1 is past the single LED block, and a DSDSLEDS node is asked for an input block next;
  // both must answer false.
  EXPECT_FALSE(BloqueDifiere(&a, ClaseBloque::Led, 1));
  EXPECT_FALSE(BloqueDifiere(&a, ClaseBloque::Entrada, 0));
  // Block 1 still holds 5 against 0, yet without the relay copy it is no longer marked.
  a.bits_valor_rele = 0;
  EXPECT_FALSE(BloqueDifiere(&a, ClaseBloque::Salida, 1));

  DATOS_ED8KVE_FIS rele[1] = {}, pc[1] = {};
  ADIC_EDS8KVE k{};
  k.num_Eds8Kve_fis = 1;
  k.p_datos_eds8kve_Rele = rele;
  k.p_datos_eds8kve_PC = pc;
  NODO_AJUSTE e{};
  e.tipo_aj = DEDS8KVE;
  e.inf_adic.p_adic_Eds8Kve = &k;
  e.bits_valor_rele = e.bits_valor_PC = 1;
  EXPECT_FALSE(BloqueDifiere(&e, ClaseBloque::Entrada, 0));
  pc[0].entradas[7] = 1u << 16;
  EXPECT_TRUE(BloqueDifiere(&e, ClaseBloque::Entrada, 0));
}

}  // namespace
