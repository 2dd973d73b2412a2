/*
 * Builds small logic settings by hand, runs them through the Convierte...Com functions in both
 * directions and compares exact bytes and fields. The fixture's builders fill a setting's record,
 * and Dame_tam_dato_COM_Logica then gives the one buffer length its converter accepts. Settings
 * hold a relay copy and a PC copy: for DSDS and DLEDS the caller picks copy and table through
 * DameSalidasTabla, while the other converters take REMOTO or LOCAL. A refusal shows in the return
 * value and usually also as an assertion text among the host's boxes, so tests clear the boxes
 * before looking for a new text.
 */
#include "model/logica_com.h"
#include "model/nodos_ajuste.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// Matches trozo as a substring, so a test can name just the failed condition and not the whole
// message. An empty list gives false, so a report that never came fails the test.
bool Alguna(const std::vector<std::string>& textos, const char* trozo) {
  for (const auto& t : textos) {
    if (t.find(trozo) != std::string::npos) return true;
  }
  return false;
}

// Each test gets its own device with a root group and a LOGICA group below it, from which the four
// builders hang their settings. The builders fill the counts and arrays that the converters work
// on. LiberaLD in TearDown releases the tree with the device, so the tests free no setting
// themselves.
class LogicaCom : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    // Two tables make 0 and 1 the valid indexes for DameSalidasTabla and 2 the first one refused.
    // The count has to be in place before Sds runs, because its arrays must hold both tables.
    ld->n_tablas = 2;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\LOGICA");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // Logical inputs with the slots on the wire given, on a device with
  // num_fis physical inputs and n_log slots.
  NODO_AJUSTE* Eds(int32_t num_fis, int32_t n_log, std::vector<int32_t> slots) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "EDS", DEDS, false);
    auto* r = NuevoRegistro<ADIC_EDS>();
    r->num_tarjetas = 1;
    r->num_EDs_tarjeta[0] = num_fis;
    r->num_EDs_fis = num_fis;
    r->p_ED_FIS = NuevoRegistro<ED_FIS>(num_fis);
    // These two counts need not agree: num_EDs_log_comms is the number of slots on the wire and
    // sets the buffer size, while num_EDs_log_real is the number of entries in the array. Eds(8,
    // 4, {2, 0, 5, 4, -1}) has five entries on a wire of four.
    r->num_EDs_log_comms = n_log;
    r->num_EDs_log_real = static_cast<int32_t>(slots.size());
    r->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      r->p_elem_log[i].num_ED_log = static_cast<int32_t>(i + 1);
      // The wire slot counts from 1 and picks the byte at index num_log - 1, whatever the entry's
      // place in the array. With slots {3, 1}, entry 0 uses byte 2 and entry 1 uses byte 0.
      r->p_elem_log[i].num_log = slots[i];
    }
    a->inf_adic.p_adic_EDs = r;
    return a;
  }
  NODO_AJUSTE* Sds(int32_t tipo, int32_t num_fis, int32_t num_or, int32_t num_and) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, tipo == DSDS ? "SDS" : "LEDS", tipo, true);
    // The outputs of all tables lie in one array, num_fis per table, so table t starts at t *
    // num_fis. With three outputs, table 1 starts three elements after table 0.
    const int32_t n = prueba::Copias(a) * num_fis;
    if (tipo == DSDS) {
      auto* r = NuevoRegistro<ADIC_SDS>();
      r->num_SDs_fis = num_fis;
      r->num_SDs_B_OR = num_or;
      r->num_SDs_B_AND = num_and;
      // The list lengths allocated here must equal the counts stored just above, since those
      // counts limit how many references of each output are converted.
      r->p_datos_Rele = NuevasSalidasLogicas(n, num_or, num_and);
      r->p_datos_PC = NuevasSalidasLogicas(n, num_or, num_and);
      a->inf_adic.p_adic_SDs = r;
    } else {
      auto* r = NuevoRegistro<ADIC_LEDS>();
      r->num_LEDs_fis = num_fis;
      r->num_LEDs_B_OR = num_or;
      r->num_LEDs_B_AND = num_and;
      r->p_datos_Rele = NuevasSalidasLogicas(n, num_or, num_and);
      r->p_datos_PC = NuevasSalidasLogicas(n, num_or, num_and);
      a->inf_adic.p_adic_LEDs = r;
    }
    return a;
  }
  NODO_AJUSTE* SdsLeds(int32_t num_sds, int32_t num_leds) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "SDSLEDS", DSDSLEDS, false);
    auto* r = NuevoRegistro<ADIC_SDSLEDS>();
    r->num_Sds_fis = num_sds;
    r->num_Leds_fis = num_leds;
    // There are no tables in this type: each copy is a plain array with one element per output.
    // That is why its converter takes the whole record plus REMOTO or LOCAL instead of a pointer
    // to one table's outputs.
    r->p_datos_sds_Rele = NuevoRegistro<DATOS_SDS>(num_sds);
    r->p_datos_sds_PC = NuevoRegistro<DATOS_SDS>(num_sds);
    r->p_datos_leds_Rele = NuevoRegistro<DATOS_LEDS>(num_leds);
    r->p_datos_leds_PC = NuevoRegistro<DATOS_LEDS>(num_leds);
    a->inf_adic.p_adic_SdsLeds = r;
    return a;
  }
  NODO_AJUSTE* Eds8Kve(int32_t num) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "EDS8KVE", DEDS8KVE, false);
    auto* r = NuevoRegistro<ADIC_EDS8KVE>();
    r->num_Eds8Kve_fis = num;
    r->p_datos_eds8kve_Rele = NuevoRegistro<DATOS_ED8KVE_FIS>(num);
    r->p_datos_eds8kve_PC = NuevoRegistro<DATOS_ED8KVE_FIS>(num);
    a->inf_adic.p_adic_Eds8Kve = r;
    return a;
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

// DEDS takes one byte per wire slot plus two, so 10 slots give 12. DSDS and DLEDS have a fixed
// size whatever their output count: 256 * 276 = 70656 and 128 * 276 = 35328. DSDSLEDS takes 20
// bytes per SDS and 12 per LED, so 2 and 3 give 76. DEDS8KVE takes 18 per input, so 4 give 72.
TEST_F(LogicaCom, SizesInACommunicationBuffer) {
  EXPECT_EQ(Dame_tam_dato_COM_Logica(Eds(4, 10, {1})), 12);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(Sds(DSDS, 3, 5, 4)), 70656);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(Sds(DLEDS, 2, 5, 4)), 35328);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(SdsLeds(2, 3)), 76);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(SdsLeds(0, 5)), 60);
  EXPECT_EQ(Dame_tam_dato_COM_Logica(Eds8Kve(4)), 72);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Counts beyond the records' room and other types have no size.
  NODO_AJUSTE* grande = SdsLeds(1, 1);
  // The arrays still have one element; the count alone, one above the limit of 64, is enough to
  // get size 0 and a report.
  grande->inf_adic.p_adic_SdsLeds->num_Sds_fis = 65;
  EXPECT_EQ(Dame_tam_dato_COM_Logica(grande), 0);
  EXPECT_TRUE(Alguna(TextosCajas(), "num_Sds_fis <= 64"));
  NODO_AJUSTE* negativo = Eds(4, 1, {1});
  negativo->inf_adic.p_adic_EDs->num_EDs_log_comms = -3;
  EXPECT_EQ(Dame_tam_dato_COM_Logica(negativo), 0);
  // Dropping the earlier reports ensures that the FALSE looked for next comes from the float
  // setting, a type with no size here.
  host().Clear();
  EXPECT_EQ(Dame_tam_dato_COM_Logica(prueba::AjusteFloat(ld, grp, "F", false)), 0);
  EXPECT_TRUE(Alguna(TextosCajas(), "FALSE"));
}

// The low seven bits of an answer byte are the input number and the top bit is the negation, so
// 0x85 is input 5 negated. In the PC copy a number above num_EDs_fis clears both number and
// negation, while the relay copy stores it as received. Zero is not out of range, so 0x80 keeps
// its negation.
TEST_F(LogicaCom, DedsAnswerByteGoesToTheCopyAsked) {
  struct Caso {
    uint8_t byte;
    int32_t copia;
    int32_t num_fis;
    int32_t numero;
    bool flag;
  };
  const Caso casos[] = {
      {0x85, REMOTO, 4, 5, true},   // the device's copy keeps what it said
      {0x85, LOCAL, 4, 0, false},   // an input this device lacks is dropped from the PC copy
      {0x85, LOCAL, 5, 5, true},    // the last physical input is one it has
      {0x04, LOCAL, 4, 4, false},
      {0x80, LOCAL, 4, 0, true},    // no input, negated
      {0xFF, REMOTO, 4, 127, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "byte " << int(c.byte) << " copia " << c.copia << " fis " << c.num_fis);
    NODO_AJUSTE* a = Eds(c.num_fis, 3, {3, 1});
    ADIC_EDS* r = a->inf_adic.p_adic_EDs;
    // Starting from 2 makes the 0 expected at the end proof that the zero byte of slot 1 was
    // stored, and not just left over from allocation.
    r->p_elem_log[1].ED_fis_PC = 2;  // slot 1 gets 0 below
    r->p_elem_log[1].ED_fis_Rele = 2;
    std::vector<uint8_t> b = {0x00, 0x00, c.byte, 0xAA, 0xAA};
    ASSERT_TRUE(ConvierteEdsCom(r, b.data(), a, 5, BUFFER_A_DATOS, c.copia));
    const ELEM_LOG_ED& e = r->p_elem_log[0];
    EXPECT_EQ(c.copia == REMOTO ? e.ED_fis_Rele : e.ED_fis_PC, c.numero);
    EXPECT_EQ(c.copia == REMOTO ? e.neg_Rele : e.neg_PC, c.flag);
    EXPECT_EQ(c.copia == REMOTO ? e.ED_fis_PC : e.ED_fis_Rele, 0);  // the other copy untouched
    EXPECT_EQ(c.copia == REMOTO ? r->p_elem_log[1].ED_fis_Rele : r->p_elem_log[1].ED_fis_PC, 0);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(LogicaCom, DedsPacksThePcAssignmentByWireSlotAndSkipsEntriesWithoutOne) {
  // Slots 0 and 5 do not exist on a wire of 4: those entries are skipped,
  // never written before the buffer or into its last two bytes.
  NODO_AJUSTE* a = Eds(8, 4, {2, 0, 5, 4, -1});
  ADIC_EDS* r = a->inf_adic.p_adic_EDs;
  // Entry 0 goes to slot 2 as 3 with bit 7 set, 0x83. Entry 3 goes to slot 4 as 0x85 cut to seven
  // bits, 0x05, so that a large number cannot pass for a negation. Slots 1 and 3 have no entry and
  // are sent as 0, over the old 0x11 and 0x33.
  const int32_t pc[][2] = {{3, 1}, {7, 1}, {6, 1}, {0x85, 0}, {1, 1}};
  for (int i = 0; i < 5; ++i) {
    r->p_elem_log[i].ED_fis_PC = pc[i][0];
    r->p_elem_log[i].neg_PC = pc[i][1] != 0;
    r->p_elem_log[i].ED_fis_Rele = 9;  // packing always takes the PC copy
  }
  std::vector<uint8_t> b = Bytes("11 22 33 44 AA BB");
  ASSERT_TRUE(ConvierteEdsCom(r, b.data(), a, 6, DATOS_A_BUFFER, REMOTO));
  EXPECT_EQ(Hex(b), "00 83 00 05 aa bb");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // An answer for a slot no entry has changes nothing.
  std::vector<uint8_t> c = Bytes("81 82 83 84 00 00");
  ASSERT_TRUE(ConvierteEdsCom(r, c.data(), a, 6, BUFFER_A_DATOS, LOCAL));
  EXPECT_EQ(r->p_elem_log[0].ED_fis_PC, 2);
  EXPECT_EQ(r->p_elem_log[3].ED_fis_PC, 4);
  EXPECT_EQ(r->p_elem_log[1].ED_fis_PC, 7);
  EXPECT_EQ(r->p_elem_log[2].ED_fis_PC, 6);
}

// The count inside a received record is held between 0 and the setting's own list length: 40
// copies five references and -2 copies none. Slots past the count get 0xFFFF in their low 16 bits,
// so no old reference survives. DSDS also clears REF_FLAG there, while DLEDS leaves it as it was.
TEST_F(LogicaCom, SdsAndLedsRecordCountsBoundTheListsRead) {
  struct Caso {
    int32_t tipo;
    int32_t cuenta;
    int copiadas;
    bool flag_queda;
  };
  const Caso casos[] = {
      {DSDS, 3, 3, false}, {DLEDS, 3, 3, true}, {DSDS, 40, 5, false},
      {DSDS, -2, 0, false}, {DLEDS, 0, 0, true}, {DLEDS, 5, 5, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << "tipo " << c.tipo << " cuenta " << c.cuenta);
    NODO_AJUSTE* a = Sds(c.tipo, 2, 5, 4);
    SALIDA_LOGICA* s = DameSalidasTabla(a, 0, LOCAL);
    ASSERT_NE(s, nullptr);
    // The preset high bits tell the two paths apart: a copied reference replaces the whole word,
    // giving exactly 10 + i, whereas an emptied slot keeps bits 31 and 20.
    for (int i = 0; i < 5; ++i) s[0].p_B_OR[i] = 0x80010000u | (1u << 20);  // flag, a high bit, bits 20-23
    const int32_t tam = Dame_tam_dato_COM_Logica(a);
    std::vector<uint8_t> b(static_cast<std::size_t>(tam));
    b[0] = static_cast<uint8_t>(c.cuenta);
    // The count is a signed 32-bit value, low byte first, so -2 needs 0xFF in its upper three
    // bytes.
    b[1] = b[2] = b[3] = c.cuenta < 0 ? 0xFF : 0;
    for (int i = 0; i < 32; ++i) b[4 + 4 * i] = static_cast<uint8_t>(10 + i);
    // Each list takes a 4-byte count and 32 slots of 4 bytes, 132 in all. The AND list therefore
    // starts at 132, or_and at 264 and the fourth field at 268, and the record ends at 276.
    b[264] = 1;                  // or_and
    b[268] = 7;                  // fourth field
    b[269] = 1;
    ASSERT_TRUE(c.tipo == DSDS ? ConvierteSdsCom(s, b.data(), a, tam, BUFFER_A_DATOS)
                               : ConvierteLedsCom(s, b.data(), a, tam, BUFFER_A_DATOS));
    for (int i = 0; i < 5; ++i) {
      if (i < c.copiadas) {
        EXPECT_EQ(s[0].p_B_OR[i], static_cast<uint32_t>(10 + i)) << i;
      } else {
        const uint32_t esperado = 0x8000FFFFu | (1u << 20) | (c.flag_queda ? REF_FLAG : 0u);
        EXPECT_EQ(s[0].p_B_OR[i], esperado) << i;
      }
    }
    EXPECT_EQ(s[0].or_and, 1);
    EXPECT_EQ(s[0].cuarto, c.tipo == DSDS ? 0x107 : 7);  // a LED takes one byte
    // The second record is all zero: no references, every slot none.
    EXPECT_EQ(s[1].p_B_AND[3], REF_NINGUNA);
  }
}

// Packing also changes its source: bits 20-23 are set on every listed reference in memory as well
// as on the wire, even on an empty one, so 0xFFFF becomes 0xF0FFFF.
TEST_F(LogicaCom, PackingSdsMarksEveryReferenceAndLaysOutTheRecords) {
  NODO_AJUSTE* a = Sds(DSDS, 3, 2, 1);
  SALIDA_LOGICA* s = DameSalidasTabla(a, 1, LOCAL);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 3; ++i) {
    s[i].p_B_OR[0] = 0x10005;
    s[i].p_B_OR[1] = 0xFFFF;
    s[i].p_B_AND[0] = static_cast<uint32_t>(i);
    s[i].or_and = VAL_AND;
    s[i].cuarto = 0x1234;
  }
  const int32_t tam = Dame_tam_dato_COM_Logica(a);
  // The 0xEE filling shows that packing itself writes the zeros in unused list slots and in the
  // records after the third, and does not rely on a cleared buffer.
  std::vector<uint8_t> b(static_cast<std::size_t>(tam), 0xEE);
  ASSERT_TRUE(ConvierteSdsCom(s, b.data(), a, tam, DATOS_A_BUFFER));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s[i].p_B_OR[0], 0xF10005u);
    EXPECT_EQ(s[i].p_B_OR[1], 0xF0FFFFu);
    EXPECT_EQ(s[i].p_B_AND[0] & REF_BITS_20_23, REF_BITS_20_23);
  }
  EXPECT_EQ(Hex(b.data(), 16), "02 00 00 00 05 00 f1 00 ff ff f0 00 00 00 00 00");
  EXPECT_EQ(Hex(b.data() + 132, 8), "01 00 00 00 00 00 f0 00");
  EXPECT_EQ(Hex(b.data() + 264, 12), "01 00 00 00 34 12 00 00 00 00 00 00");
  EXPECT_EQ(b[276 + 136], 1);
  // Records beyond the setting's outputs stay zero.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 3 * 276, b.end()), std::vector<uint8_t>(b.size() - 3 * 276, 0));
  // Table 0 sits before table 1 and was not touched.
  SALIDA_LOGICA* t0 = DameSalidasTabla(a, 0, LOCAL);
  EXPECT_EQ(t0 + 3, s);
  EXPECT_EQ(t0[2].p_B_OR[0], 0u);

  NODO_AJUSTE* leds = Sds(DLEDS, 1, 1, 1);
  SALIDA_LOGICA* l = DameSalidasTabla(leds, 0, REMOTO);
  // The low byte of 0x300 is zero, so copying just that byte would send 0; the 01 expected below
  // needs a test of the whole value.
  l->cuarto = 0x300;  // memorised: any value but 0
  std::vector<uint8_t> bl(static_cast<std::size_t>(Dame_tam_dato_COM_Logica(leds)));
  ASSERT_TRUE(ConvierteLedsCom(l, bl.data(), leds, static_cast<int32_t>(bl.size()), DATOS_A_BUFFER));
  EXPECT_EQ(Hex(bl.data() + 264, 12), "00 00 00 00 01 00 00 00 00 00 00 00");
  EXPECT_EQ(l->p_B_OR[0], REF_BITS_20_23);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  EXPECT_EQ(DameSalidasTabla(a, 2, LOCAL), nullptr);
  EXPECT_TRUE(Alguna(TextosCajas(), "ind_tabla < tot_tablas"));
}

// An SDS record has 16 input bytes, two bytes carrying or_and and a 16-bit time. A LED record has
// nine input bytes, one byte of flags and a 16-bit time. Bit 16 of an input in memory travels as
// bit 7 of its byte, so 0x1007F is sent as 0xFF.
TEST_F(LogicaCom, SdsLedsPacksByteFormAndComesBackTheSame) {
  NODO_AJUSTE* a = SdsLeds(2, 3);
  ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds;
  for (int k = 0; k < 16; ++k) r->p_datos_sds_PC[0].entradas[k] = static_cast<uint32_t>(k);
  r->p_datos_sds_PC[0].entradas[15] = 0x10000u | 0x7F;
  r->p_datos_sds_PC[1].or_and = VAL_AND;
  r->p_datos_sds_PC[1].tiempo = 0x10203;  // only the low 16 bits travel
  r->p_datos_leds_PC[2].entradas[8] = 0x10000u | 3;
  r->p_datos_leds_PC[2].or_and = 1;
  r->p_datos_leds_PC[2].memorizado = 1;
  r->p_datos_leds_PC[2].tiempo = 500;
  r->p_datos_leds_PC[1].memorizado = 2;  // not 1: no bit
  std::vector<uint8_t> b(76);
  ASSERT_TRUE(ConvierteSdsLedsCom(r, b.data(), a, 76, DATOS_A_BUFFER, LOCAL));
  EXPECT_EQ(Hex(b.data(), 20), "00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e ff 00 00 00 00");
  EXPECT_EQ(Hex(b.data() + 36, 4), "01 00 03 02");
  // The third LED starts at 40 + 2 * 12 = 64. Its ninth input, 0x10003, becomes 0x83, or_and and
  // memorizado together give 0xC0, and 500 = 0x01F4 goes out low byte first.
  EXPECT_EQ(Hex(b.data() + 40 + 24, 12), "00 00 00 00 00 00 00 00 83 c0 f4 01");
  EXPECT_EQ(b[40 + 12 + 9], 0);

  // Decoded into a fresh copy it packs to the same bytes.
  NODO_AJUSTE* fresco = SdsLeds(2, 3);
  ADIC_SDSLEDS* f = fresco->inf_adic.p_adic_SdsLeds;
  ASSERT_TRUE(ConvierteSdsLedsCom(f, b.data(), fresco, 76, BUFFER_A_DATOS, LOCAL));
  EXPECT_EQ(f->p_datos_sds_PC[0].entradas[15], 0x1007Fu);
  EXPECT_EQ(f->p_datos_sds_PC[1].tiempo, 0x0203);
  EXPECT_EQ(f->p_datos_leds_PC[2].memorizado, 1);
  std::vector<uint8_t> otra(76);
  ASSERT_TRUE(ConvierteSdsLedsCom(f, otra.data(), fresco, 76, DATOS_A_BUFFER, LOCAL));
  // Bytes are compared and not fields, because the time 0x10203 comes back as 0x0203: the records
  // differ although they mean the same on the wire.
  EXPECT_EQ(Hex(otra), Hex(b));

  // Into the relay copy: references keep their bits 17-31, the PC copy stays.
  f->p_datos_sds_Rele[0].entradas[15] = 0xABC00000u;
  ASSERT_TRUE(ConvierteSdsLedsCom(f, b.data(), fresco, 76, BUFFER_A_DATOS, REMOTO));
  EXPECT_EQ(f->p_datos_sds_Rele[0].entradas[15], 0xABC1007Fu);
  EXPECT_EQ(f->p_datos_leds_Rele[2].or_and, 1);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A record is eight 16-bit inputs followed by a 16-bit or_and, so the second record's or_and sits
// at 18 + 16 = 34. Bit 16 in memory travels as bit 15: 0x11234 is sent as 0x9234. An input of
// 0xFFFF without that flag loses its own bit 15 and goes out as 0x7FFF.
TEST_F(LogicaCom, Eds8KvePacksWordFormAndComesBackTheSame) {
  NODO_AJUSTE* a = Eds8Kve(2);
  ADIC_EDS8KVE* r = a->inf_adic.p_adic_Eds8Kve;
  r->p_datos_eds8kve_PC[0].entradas[0] = 0x10000u | 0x1234;
  r->p_datos_eds8kve_PC[0].entradas[7] = 0xFFFF;  // bit 15 is the flag's on the wire
  r->p_datos_eds8kve_PC[1].or_and = VAL_AND;
  std::vector<uint8_t> b(36);
  ASSERT_TRUE(ConvierteEds8KveCom(r, b.data(), a, 36, DATOS_A_BUFFER, LOCAL));
  EXPECT_EQ(Hex(b.data(), 18), "34 92 00 00 00 00 00 00 00 00 00 00 00 00 ff 7f 00 00");
  EXPECT_EQ(Hex(b.data() + 34, 2), "01 00");

  NODO_AJUSTE* fresco = Eds8Kve(2);
  ADIC_EDS8KVE* f = fresco->inf_adic.p_adic_Eds8Kve;
  ASSERT_TRUE(ConvierteEds8KveCom(f, b.data(), fresco, 36, BUFFER_A_DATOS, LOCAL));
  EXPECT_EQ(f->p_datos_eds8kve_PC[0].entradas[0], 0x11234u);
  EXPECT_EQ(f->p_datos_eds8kve_PC[1].or_and, 1);
  std::vector<uint8_t> otra(36);
  ASSERT_TRUE(ConvierteEds8KveCom(f, otra.data(), fresco, 36, DATOS_A_BUFFER, LOCAL));
  EXPECT_EQ(Hex(otra), Hex(b));
  ASSERT_TRUE(ConvierteEds8KveCom(f, b.data(), fresco, 36, BUFFER_A_DATOS, REMOTO));
  EXPECT_EQ(f->p_datos_eds8kve_Rele[0].entradas[0], 0x11234u);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Another direction does nothing, silently.
  EXPECT_FALSE(ConvierteEds8KveCom(f, b.data(), fresco, 36, 2, LOCAL));
  EXPECT_TRUE(TextosCajas().empty());
}

// A buffer one byte short or long, or empty, is refused before anything is
// read or written; the buffers are exactly the size given, so the sanitizers
// would see any overrun.
TEST_F(LogicaCom, MisSizedBuffersAreRefusedUntouched) {
  NODO_AJUSTE* eds = Eds(4, 3, {1, 2, 3});
  NODO_AJUSTE* sds = Sds(DSDS, 2, 3, 3);
  NODO_AJUSTE* leds = Sds(DLEDS, 2, 3, 3);
  NODO_AJUSTE* sl = SdsLeds(2, 3);
  NODO_AJUSTE* kve = Eds8Kve(2);
  for (NODO_AJUSTE* a : {eds, sds, leds, sl, kve}) {
    const int32_t bueno = Dame_tam_dato_COM_Logica(a);
    for (int32_t tam : {bueno - 1, bueno + 1, 0}) {
      for (int dir : {BUFFER_A_DATOS, DATOS_A_BUFFER}) {
        SCOPED_TRACE(testing::Message() << a->acro_aju << " tam " << tam << " dir " << dir);
        // Without this, the text of the first refusal would satisfy the search in all later
        // combinations.
        host().Clear();
        // For DEDS, 0x81 means input 1 negated, which this device has, so a byte wrongly let
        // through would turn ED_fis_PC from 0 into 1.
        std::vector<uint8_t> b(static_cast<std::size_t>(tam) + 1, 0x81);  // +1: data() never null
        bool ok = true;
        switch (a->tipo_aj) {
          case DEDS: ok = ConvierteEdsCom(a->inf_adic.p_adic_EDs, b.data(), a, tam, dir, LOCAL); break;
          case DSDS: ok = ConvierteSdsCom(DameSalidasTabla(a, 0, LOCAL), b.data(), a, tam, dir); break;
          case DLEDS: ok = ConvierteLedsCom(DameSalidasTabla(a, 0, LOCAL), b.data(), a, tam, dir); break;
          case DSDSLEDS: ok = ConvierteSdsLedsCom(a->inf_adic.p_adic_SdsLeds, b.data(), a, tam, dir, LOCAL); break;
          default: ok = ConvierteEds8KveCom(a->inf_adic.p_adic_Eds8Kve, b.data(), a, tam, dir, LOCAL); break;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(Alguna(TextosCajas(), "tamanio == Dame_tam_dato_COM (p_ajuste)"));
        EXPECT_EQ(b, std::vector<uint8_t>(b.size(), 0x81));
      }
    }
  }
  // Nothing reached the data either.
  EXPECT_EQ(eds->inf_adic.p_adic_EDs->p_elem_log[0].ED_fis_PC, 0);
  EXPECT_EQ(DameSalidasTabla(sds, 0, LOCAL)->p_B_OR[0], 0u);
  EXPECT_EQ(DameSalidasTabla(sds, 0, LOCAL)->or_and, 0);
  EXPECT_EQ(sl->inf_adic.p_adic_SdsLeds->p_datos_sds_PC[0].entradas[0], 0u);
  EXPECT_EQ(kve->inf_adic.p_adic_Eds8Kve->p_datos_eds8kve_PC[0].entradas[0], 0u);
}

TEST_F(LogicaCom, WrongDirectionTypeOrCopyIsReported) {
  NODO_AJUSTE* eds = Eds(4, 1, {1});
  NODO_AJUSTE* sds = Sds(DSDS, 1, 1, 1);
  std::vector<uint8_t> b(3);
  // Direction 2 leaves a report here, whereas ConvierteEds8KveCom just returns false for it.
  EXPECT_FALSE(ConvierteEdsCom(eds->inf_adic.p_adic_EDs, b.data(), eds, 3, 2, LOCAL));
  EXPECT_TRUE(Alguna(TextosCajas(), "FALSE"));
  host().Clear();
  EXPECT_FALSE(ConvierteEdsCom(eds->inf_adic.p_adic_EDs, b.data(), sds, 3, BUFFER_A_DATOS, LOCAL));
  EXPECT_TRUE(Alguna(TextosCajas(), "p_ajuste->tipo_aj == DEDS"));
  host().Clear();
  EXPECT_FALSE(ConvierteEdsCom(eds->inf_adic.p_adic_EDs, b.data(), eds, 3, BUFFER_A_DATOS, 7));
  EXPECT_TRUE(Alguna(TextosCajas(), "loc_rem == REMOTO || loc_rem == LOCAL"));
  host().Clear();
  // This is the exact size for the DSDS setting, which leaves the type as the reason for the
  // refusal.
  std::vector<uint8_t> grande(70656);
  EXPECT_FALSE(ConvierteLedsCom(DameSalidasTabla(sds, 0, LOCAL), grande.data(), sds, 70656, BUFFER_A_DATOS));
  EXPECT_TRUE(Alguna(TextosCajas(), "p_ajuste->tipo_aj == DLEDS"));
  host().Clear();
  // A list longer than a record's 32 slots is never written past them.
  sds->inf_adic.p_adic_SDs->num_SDs_B_OR = 33;
  EXPECT_FALSE(ConvierteSdsCom(DameSalidasTabla(sds, 0, LOCAL), grande.data(), sds, 70656, DATOS_A_BUFFER));
  EXPECT_TRUE(Alguna(TextosCajas(), "num_SDs_B_OR <= 32"));
  sds->inf_adic.p_adic_SDs->num_SDs_B_OR = 1;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
