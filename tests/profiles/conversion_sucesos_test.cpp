// The protocol layer's event record into the event list record.

#include <gtest/gtest.h>

#include <cstring>

#include "core/orden_bytes.h"
#include "profiles/conversion_sucesos.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Fills every magnitude entry whatever n_mags says, so the count alone decides what gets copied,
// and it may be negative or too large.
REGSUCESOS Registro(int32_t n_mags) {
  REGSUCESOS r{};
  r.fecha = FECHA_HORA{2024, 3, 14, 9, 26, 53, 0, 589, 0, FH_SU | FH_SUCESO_VALOR2};
  r.convertido = 1;
  r.posic_ac_des = -1;
  r.num_suc = 11;
  r.n_mags = n_mags;
  for (int k = 0; k < MAX_MAGS_REGSUCESOS; ++k) {
    r.mags[k].num_mag = 1000 + k;
    // Gives each entry its own value, so a shifted copy shows: entry 1 holds number 1001 and value
    // 0x3FC00001.
    Escribe32(r.mags[k].valor, 0x3FC00000u + static_cast<uint32_t>(k));
  }
  return r;
}

TEST(ConversionSucesos, CopiesTheRecordIntoTheListRecord) {
  SUCESO_REG s;
  // Starts from garbage rather than zeros, so a field the conversion forgets to write cannot pass
  // as clear.
  std::memset(&s, 0xA5, sizeof s);
  ConvierteRegistroSucesoProc(&s, Registro(2));
  EXPECT_EQ(s.fecha.anio, 2024);
  EXPECT_EQ(s.fecha.mes, 3);
  EXPECT_EQ(s.fecha.dia, 14);
  EXPECT_EQ(s.fecha.hora, 9);
  EXPECT_EQ(s.fecha.minuto, 26);
  EXPECT_EQ(s.fecha.segundo, 53);
  EXPECT_EQ(s.fecha.milisegundos, 589);
  // The summer-time flag and the second value's bit 3 go with the date.
  EXPECT_EQ(s.fecha.flags, FH_SU | FH_BIT3);
  EXPECT_EQ(s.convertido, 1);
  EXPECT_EQ(s.posic_ac_des, -1);
  EXPECT_EQ(s.num_suc, 11);
  ASSERT_EQ(s.n_mags, 2);
  EXPECT_EQ(s.mags[1].num_mag, 1001);
  EXPECT_EQ(s.mags[1].valor, 0x3FC00001u);
  // Entries beyond the count and the list marks start clear.
  EXPECT_EQ(s.mags[2].num_mag, 0);
  // The source does hold a value in entry 2, so this zero shows that entries past the count are
  // not copied.
  EXPECT_EQ(s.mags[2].valor, 0u);
  EXPECT_EQ(s.seleccionado, 0);
  EXPECT_EQ(s.guardado, 0);
}

TEST(ConversionSucesos, CopiesAtMostTheSixteenMagnitudesTheListRecordHolds) {
  struct Caso {
    int32_t n_mags;
    int32_t copiadas;
  };
  // Both sides of the limit of 16, counts far above it, and a negative count, which is taken as 0.
  const Caso casos[] = {{0, 0}, {15, 15}, {16, 16}, {17, 16}, {48, 16}, {1000, 16}, {-3, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.n_mags);
    SUCESO_REG s{};
    ConvierteRegistroSucesoProc(&s, Registro(c.n_mags));
    EXPECT_EQ(s.n_mags, c.copiadas);
    // With nothing copied the index below would be -1. Otherwise the last entry is checked: for 17
    // announced, entry 15 holds 1015.
    if (c.copiadas > 0) {
      EXPECT_EQ(s.mags[c.copiadas - 1].num_mag, 1000 + c.copiadas - 1);
    }
  }
}

TEST(ConversionSucesos, AnUnconvertedEventKeepsItsRegisterAndBit) {
  REGSUCESOS r = Registro(0);
  r.convertido = 0;
  r.num_suc = 5;
  r.posic_ac_des = 63;
  r.fecha.mes = 13;  // no calendar date
  SUCESO_REG s{};
  // The bad month only marks the date; the other fields are still copied.
  ConvierteRegistroSucesoProc(&s, r);
  EXPECT_EQ(s.convertido, 0);
  EXPECT_EQ(s.num_suc, 5);
  EXPECT_EQ(s.posic_ac_des, 63);
  EXPECT_TRUE(FormatoMalo(s.fecha));
  // Passes if the call simply returns.
  ConvierteRegistroSucesoProc(nullptr, r);  // no record: nothing done
}

}  // namespace

}  // namespace SETARA_ID_UNICO
