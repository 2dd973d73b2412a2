// Edits of the logic blocks as the logic-blocks form makes them, on small
// hand-made settings: which block is shown, each edit of the PC copy, the
// sort of XUM and SEF devices, and what is refused without touching a record.

#include "model/edicion_bloques.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "model/logical_device.h"
#include "model/tipos.h"

namespace {

// The negation bit of a term. The signal number lies in the 16 bits below it, so NEG | 9 is signal
// 9 negated.
constexpr uint32_t NEG = 1u << 16;

// A DSDSLEDS setting of 2 outputs and 2 LEDs, both copies present.
struct SdsLeds {
  // The records point into the object itself, so it must stay where it was built. The cursor
  // starts at zero, which shows the first output. TIPO_HAZ does not sort its terms, so the edit
  // tests find each term where they put it.
  SdsLeds() {
    ld->tipo_equipo = TIPO_HAZ;
    a.p_LD = ld.get();
    a.tipo_aj = DSDSLEDS;
    a.inf_adic.p_adic_SdsLeds = &r;
    a.bits_valor_rele = a.bits_valor_PC = 1;
    r.num_Sds_fis = 2;
    r.nums_Sds_fis[0] = 3;
    r.nums_Sds_fis[1] = 4;
    r.num_Leds_fis = 2;
    r.nums_Leds_fis[0] = 1;
    r.nums_Leds_fis[1] = 2;
    r.num_sds_elems_log = 2;
    r.sds_elems_log = ops_sds;
    r.num_leds_elems_log = 1;
    r.leds_elems_log = ops_leds;
    r.p_datos_sds_Rele = sds_rele;
    r.p_datos_sds_PC = sds_pc;
    r.p_datos_leds_Rele = leds_rele;
    r.p_datos_leds_PC = leds_pc;
  }
  std::unique_ptr<LOGICAL_DEVICE> ld = std::make_unique<LOGICAL_DEVICE>();
  NODO_AJUSTE a{};
  ADIC_SDSLEDS r{};
  // Outputs and LEDs have separate lists of signals: 5 and 12 have a name only for outputs, 7 only
  // for LEDs.
  OPCION_ENUM ops_sds[2] = {{5, "Disparo"}, {12, "Arranque"}};
  OPCION_ENUM ops_leds[1] = {{7, "Alarma"}};
  DATOS_SDS sds_rele[2] = {};
  DATOS_SDS sds_pc[2] = {};
  DATOS_LEDS leds_rele[2] = {};
  DATOS_LEDS leds_pc[2] = {};
};

// A DEDS8KVE setting of 3 logic inputs.
struct Eds8Kve {
  // p_LD stays null: the edits of these blocks must work without a device.
  Eds8Kve() {
    a.tipo_aj = DEDS8KVE;
    a.inf_adic.p_adic_Eds8Kve = &r;
    a.bits_valor_rele = a.bits_valor_PC = 1;
    r.num_Eds8Kve_fis = 3;
    for (int i = 0; i < 3; ++i) r.nums_Eds8Kve_fis[i] = 10 + i;
    r.num_elems_log = 1;
    r.eds8kve_elems_log = ops;
    r.p_datos_eds8kve_Rele = rele;
    r.p_datos_eds8kve_PC = pc;
  }
  NODO_AJUSTE a{};
  ADIC_EDS8KVE r{};
  OPCION_ENUM ops[1] = {{9, "Bloqueo"}};
  DATOS_ED8KVE_FIS rele[3] = {};
  DATOS_ED8KVE_FIS pc[3] = {};
};

TEST(EdicionBloques, TheBlockShownFollowsTheRecordAndItsListsHaveTheKindsLengths) {
  SdsLeds s;
  BLOQUE_LOGICO b;
  ASSERT_TRUE(DameBloqueActual(&s.a, LOCAL, &b));
  EXPECT_EQ(b.clase, ClaseBloque::Salida);
  // The block points into the record's own arrays, so an edit through it changes the copy
  // directly. Both lists share entradas, OR terms first: 8 and 8 for an output, 8 and 1 for a LED,
  // 4 and 4 for an input.
  EXPECT_EQ(b.terminos_or, s.sds_pc[0].entradas);
  EXPECT_EQ(b.num_or, 8);
  EXPECT_EQ(b.terminos_and, s.sds_pc[0].entradas + 8);
  EXPECT_EQ(b.num_and, 8);
  EXPECT_EQ(b.memorizado, nullptr);

  ASSERT_TRUE(EligeBloque(&s.a, ClaseBloque::Led, 1));
  EXPECT_EQ(s.r.cur_tipo, en_leds);
  EXPECT_EQ(s.r.ind_led_actual, 1);
  ASSERT_TRUE(DameBloqueActual(&s.a, REMOTO, &b));
  EXPECT_EQ(b.terminos_or, s.leds_rele[1].entradas);
  EXPECT_EQ(b.num_and, 1);
  EXPECT_EQ(b.memorizado, &s.leds_rele[1].memorizado);
  int32_t n = 0;
  EXPECT_EQ(OpcionesSenialActuales(&s.a, &n), s.ops_leds);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(TextoSenialBloque(&s.a, 7), "07-Alarma");
  // Signal 5 exists in the outputs' list but a LED is shown now, so the text falls back to the
  // placeholder with the number.
  EXPECT_EQ(TextoSenialBloque(&s.a, 5), "05-<<!!op=5 >>");
  EXPECT_EQ(NumeroBloque(&s.a, ClaseBloque::Led, 1), 2);

  // Back on the outputs the output last shown is shown again.
  ASSERT_TRUE(EligeBloque(&s.a, ClaseBloque::Salida, 0));
  // Outputs and LEDs keep an index each, so going back to the outputs does not lose the LED.
  EXPECT_EQ(s.r.ind_led_actual, 1);
  EXPECT_EQ(TextoSenialBloque(&s.a, 12), "12-Arranque");

  Eds8Kve k;
  ASSERT_TRUE(DameBloqueActual(&k.a, LOCAL, &b));
  EXPECT_EQ(b.clase, ClaseBloque::Entrada);
  EXPECT_EQ(b.num_or, 4);
  EXPECT_EQ(b.terminos_and, k.pc[0].entradas + 4);
  EXPECT_EQ(b.num_and, 4);
  // A null pointer marks a field that the class does not have: the time for inputs, as the
  // memorised flag for outputs.
  EXPECT_EQ(b.tiempo, nullptr);
  EXPECT_EQ(NumBloques(&k.a, ClaseBloque::Led), 0);
  EXPECT_FALSE(EligeBloque(&k.a, ClaseBloque::Led, 0));
}

// Indices from elsewhere (a record, a file) are checked before use.
TEST(EdicionBloques, IndicesOutsideTheBlocksNameNoneUntilPutBack) {
  SdsLeds s;
  // 2 is one past the last output, -1 lies before the first LED and 7 is no known kind, so all
  // three cursor fields are wrong at once. Reads and edits must refuse until
  // CompruebaCursorBloques sets them back to the first output and LED.
  s.r.ind_sd_actual = 2;
  s.r.ind_led_actual = -1;
  s.r.cur_tipo = 7;
  BLOQUE_LOGICO b;
  EXPECT_FALSE(DameBloqueActual(&s.a, LOCAL, &b));
  EXPECT_EQ(IndiceBloque(&s.a, ClaseBloque::Led), -1);
  EXPECT_FALSE(PonPuertaBloque(&s.a, VAL_AND));
  EXPECT_FALSE(EligeBloque(&s.a, ClaseBloque::Salida, 2));
  EXPECT_EQ(NumeroBloque(&s.a, ClaseBloque::Salida, 2), 0);
  CompruebaCursorBloques(&s.a);
  EXPECT_EQ(s.r.cur_tipo, en_sds);
  EXPECT_EQ(s.r.ind_sd_actual, 0);
  EXPECT_EQ(s.r.ind_led_actual, 0);
  EXPECT_TRUE(DameBloqueActual(&s.a, LOCAL, &b));

  // A setting without LEDs keeps no LED to show.
  s.r.num_Leds_fis = 0;
  EXPECT_FALSE(EligeBloque(&s.a, ClaseBloque::Led, 0));
  // Sets the kind directly, as EligeBloque refuses it, to show that the edits check the number of
  // LEDs for themselves.
  s.r.cur_tipo = en_leds;
  EXPECT_FALSE(DameBloqueActual(&s.a, LOCAL, &b));
  EXPECT_FALSE(PonMemorizadoBloque(&s.a, true));
  EXPECT_FALSE(AlternaTerminoBloque(&s.a, false, 0, 5));

  NODO_AJUSTE otro{};
  otro.tipo_aj = DBOOL;
  EXPECT_EQ(ClaseActual(&otro), ClaseBloque::Ninguno);
  EXPECT_FALSE(DameBloqueActual(&otro, LOCAL, &b));
  EXPECT_FALSE(DameBloqueActual(nullptr, LOCAL, &b));
}

TEST(EdicionBloques, GateTimeAndMemorisedGoToTheBlockShownOfThePcCopy) {
  SdsLeds s;
  ASSERT_TRUE(EligeBloque(&s.a, ClaseBloque::Salida, 1));
  EXPECT_TRUE(PonPuertaBloque(&s.a, VAL_AND));
  // A gate is VAL_OR or VAL_AND; 2 is refused and leaves the gate set just above.
  EXPECT_FALSE(PonPuertaBloque(&s.a, 2));
  EXPECT_TRUE(PonTiempoBloque(&s.a, 200));
  // Times are in tenths of a second: an output takes up to 200 (20.0) and a LED up to 50 (5.0). A
  // larger value is refused, not cut down to the limit.
  EXPECT_FALSE(PonTiempoBloque(&s.a, 201));
  EXPECT_FALSE(PonMemorizadoBloque(&s.a, true));  // outputs have none
  EXPECT_EQ(s.sds_pc[1].or_and, VAL_AND);
  EXPECT_EQ(s.sds_pc[1].tiempo, 200);
  EXPECT_EQ(s.sds_rele[1].or_and, VAL_OR);
  EXPECT_EQ(s.sds_pc[0].tiempo, 0);

  ASSERT_TRUE(EligeBloque(&s.a, ClaseBloque::Led, 0));
  EXPECT_FALSE(PonTiempoBloque(&s.a, 51));
  EXPECT_TRUE(PonTiempoBloque(&s.a, 50));
  EXPECT_TRUE(PonMemorizadoBloque(&s.a, true));
  EXPECT_EQ(s.leds_pc[0].tiempo, 50);
  EXPECT_EQ(s.leds_pc[0].memorizado, 1);
  EXPECT_TRUE(PonMemorizadoBloque(&s.a, false));
  EXPECT_EQ(s.leds_pc[0].memorizado, 0);

  Eds8Kve k;
  EXPECT_TRUE(PonPuertaBloque(&k.a, VAL_AND));
  // Inputs have no time, so even 0 is refused.
  EXPECT_FALSE(PonTiempoBloque(&k.a, 0));
  EXPECT_EQ(k.pc[0].or_and, VAL_AND);

  // Without a new value nothing is edited.
  s.a.bits_valor_PC = 0;
  // Only the PC bit was cleared. The device value is still there, but edits go to the PC copy and
  // need that one.
  EXPECT_FALSE(PonPuertaBloque(&s.a, VAL_AND));
  EXPECT_FALSE(AlternaTerminoBloque(&s.a, false, 0, 5));
  EXPECT_FALSE(PonSenialTerminosBloque(&s.a, false, {0}, 5));
  EXPECT_FALSE(InvierteNegacionBloque(&s.a, false, 0, {}));
  EXPECT_EQ(s.leds_pc[0].or_and, VAL_OR);
}

TEST(EdicionBloques, DoubleClickEmptiesANamedTermOrFillsAnEmptyOneKeepingTheNegation) {
  Eds8Kve k;
  k.pc[0].entradas[5] = NEG | 9;  // AND term 1
  EXPECT_TRUE(AlternaTerminoBloque(&k.a, true, 1, 3));
  // An emptied term is number 0 with its negation kept, which is why filling it with 3 next gives
  // NEG | 3.
  EXPECT_EQ(k.pc[0].entradas[5], NEG);
  EXPECT_TRUE(AlternaTerminoBloque(&k.a, true, 1, 3));
  EXPECT_EQ(k.pc[0].entradas[5], NEG | 3);
  // No signal to put, or a term outside the list: untouched.
  EXPECT_FALSE(AlternaTerminoBloque(&k.a, false, 0, 0));
  EXPECT_FALSE(AlternaTerminoBloque(&k.a, false, 0, -1));
  EXPECT_FALSE(AlternaTerminoBloque(&k.a, false, 4, 3));
  EXPECT_FALSE(AlternaTerminoBloque(&k.a, true, -1, 3));
  // The whole list is compared, so a refused call that wrote to a neighbouring term would show up
  // as well.
  const uint32_t esperado[8] = {0, 0, 0, 0, 0, NEG | 3, 0, 0};
  EXPECT_EQ(std::memcmp(k.pc[0].entradas, esperado, sizeof esperado), 0);
  EXPECT_EQ(k.rele[0].entradas[5], 0u);
}

TEST(EdicionBloques, ADropSetsEveryTargetTermsNumberAndKeepsItsNegation) {
  SdsLeds s;
  s.sds_pc[0].entradas[8] = NEG | 5;
  s.sds_pc[0].entradas[9] = 0xFF0000 | 7;  // bits above the negation stay
  // Positions count within the AND list, so 0 and 1 are entradas[8] and [9]. 8 and -1 fall outside
  // and are skipped; the call still succeeds because other targets were set.
  EXPECT_TRUE(PonSenialTerminosBloque(&s.a, true, {0, 1, 8, -1}, 12));
  EXPECT_EQ(s.sds_pc[0].entradas[8], NEG | 12);
  EXPECT_EQ(s.sds_pc[0].entradas[9], 0xFF0000u | 12);
  EXPECT_EQ(s.sds_pc[0].entradas[0], 0u);
  // 0x10000 does not fit in the 16 bits of the number and would land on the negation bit.
  EXPECT_FALSE(PonSenialTerminosBloque(&s.a, true, {8}, 0x10000));
  EXPECT_FALSE(PonSenialTerminosBloque(&s.a, false, {}, 3));
  // The LED's AND list is a single term.
  ASSERT_TRUE(EligeBloque(&s.a, ClaseBloque::Led, 1));
  EXPECT_FALSE(PonSenialTerminosBloque(&s.a, true, {1}, 7));
  EXPECT_TRUE(PonSenialTerminosBloque(&s.a, true, {0}, 7));
  EXPECT_EQ(s.leds_pc[1].entradas[8], 7u);
}

TEST(EdicionBloques, ANegationPressOnASelectedTermGivesItsNewNegationToTheSelection) {
  struct Caso {
    const char* nombre;
    int32_t pulsado;
    std::vector<int32_t> seleccion;
    std::vector<uint32_t> antes;
    std::vector<uint32_t> despues;
  };
  // The new state is worked out once, from the pressed term, and then given to the selection;
  // terms are not flipped one by one. In the second case term 0 becomes negated, and term 2,
  // negated already, stays so. In the first, term 2 is outside the selection and keeps its
  // negation.
  const std::vector<Caso> casos = {
      {"negated and selected: the selection loses it", 1, {0, 1, 3},
       {NEG | 1, NEG | 2, NEG | 3, 4}, {1, 2, NEG | 3, 4}},
      {"plain and selected: the selection takes it", 0, {0, 2},
       {1, NEG | 2, NEG | 3, 4}, {NEG | 1, NEG | 2, NEG | 3, 4}},
      {"not selected: only the term", 2, {0, 1},
       {1, 2, NEG | 3, 4}, {1, 2, 3, 4}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Eds8Kve k;
    for (int i = 0; i < 4; ++i) k.pc[0].entradas[i] = c.antes[static_cast<std::size_t>(i)];
    EXPECT_TRUE(InvierteNegacionBloque(&k.a, false, c.pulsado, c.seleccion));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(k.pc[0].entradas[i], c.despues[static_cast<std::size_t>(i)]) << i;
    // The OR list of an input has positions 0 to 3; 4 is already the first AND term in the array
    // and must not be reached from here.
    EXPECT_FALSE(InvierteNegacionBloque(&k.a, false, 4, c.seleccion));
  }
}

TEST(EdicionBloques, OnXumAndSefDevicesEveryBlockOfBothCopiesStaysSorted) {
  for (const int32_t tipo : {TIPO_XUM, TIPO_SEF, TIPO_HAZ}) {
    SCOPED_TRACE(tipo);
    SdsLeds s;
    s.ld->tipo_equipo = tipo;
    // Sorting gives 5, 12, 20 with the empty terms at the end, so a zero counts as last and not as
    // the lowest number.
    const uint32_t o[8] = {5, 20, 12, 0, 0, 0, 0, 0};
    std::memcpy(s.sds_pc[0].entradas, o, sizeof o);
    // The AND list is sorted apart from the OR list, and a term moves together with its negation:
    // NEG | 3 goes up from the second place to the first.
    s.sds_rele[1].entradas[8] = 0;
    s.sds_rele[1].entradas[9] = NEG | 3;
    s.leds_pc[1].entradas[0] = 0;
    s.leds_pc[1].entradas[1] = 9;
    const bool ordena = tipo != TIPO_HAZ;
    EXPECT_EQ(OrdenaTerminosSdsLeds(&s.a), ordena);
    const uint32_t ordenado[8] = {5, 12, 20, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.sds_pc[0].entradas, ordena ? ordenado : o, sizeof o), 0);
    EXPECT_EQ(s.sds_rele[1].entradas[8], ordena ? NEG | 3 : 0u);
    EXPECT_EQ(s.leds_pc[1].entradas[0], ordena ? 9u : 0u);
  }
  // A copy that does not exist is left as it is.
  SdsLeds s;
  s.ld->tipo_equipo = TIPO_XUM;
  s.a.bits_valor_rele = 0;
  s.sds_rele[0].entradas[0] = 0;
  s.sds_rele[0].entradas[1] = 4;
  // The result tells that the device sorts, not that both copies were touched: it is true although
  // the device copy keeps its 0, 4.
  EXPECT_TRUE(OrdenaTerminosSdsLeds(&s.a));
  EXPECT_EQ(s.sds_rele[0].entradas[1], 4u);
  Eds8Kve k;
  EXPECT_FALSE(OrdenaTerminosSdsLeds(&k.a));
}

TEST(EdicionBloques, TimeChoicesOfOutputsAndLeds) {
  const auto salidas = OpcionesTiempoBloque(ClaseBloque::Salida);
  // One choice for each tenth from 0 to 200, so index and value coincide and the list ends at the
  // limit PonTiempoBloque accepts. The LED list does the same up to 50, but shows 0 as "NO".
  ASSERT_EQ(salidas.size(), 201u);
  EXPECT_EQ(salidas[0].texto, "0.0");
  EXPECT_EQ(salidas[200].texto, "20.0");
  EXPECT_EQ(salidas[15].valor, 15);
  EXPECT_EQ(salidas[15].texto, "1.5");
  const auto leds = OpcionesTiempoBloque(ClaseBloque::Led);
  ASSERT_EQ(leds.size(), 51u);
  EXPECT_EQ(leds[0].texto, "NO");
  EXPECT_EQ(leds[1].texto, "0.1");
  EXPECT_EQ(leds[50].texto, "5.0");
  EXPECT_TRUE(OpcionesTiempoBloque(ClaseBloque::Entrada).empty());
}

}  // namespace
