// The records a live session gets from the protocol layer turned into the
// records of the device's lists: faults with their numbers made local,
// historical records, and the record views' request on its way down.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "model/falta_p30.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "profiles/conversion_faltas.h"
#include "tests/support/test_support.h"

namespace {

// The device's tables: signals 300 and 301 are its pickup and trip of unit
// 50, magnitude 3 is a current; 999 and 42 are numbers it does not have.
class ConversionFaltas : public prueba::PruebaConEntorno {
 protected:
  // Each test gets its own device whose tables pair a number of the device with a number of the
  // lists: signal 300 with 1024 and 301 with 1025, magnitude 3 with 500 and 100 with 600. The base
  // class is set up before the device is created.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld_ = CreaLD();
    // A fatal check, since the lines below write through the pointer; when it fails the test body
    // is not run.
    ASSERT_NE(ld_, nullptr);
    ld_->n_rec_sens = 2;
    // The count above and the length of this array have to agree, because the conversions are
    // handed only the device and have no other measure of the table.
    ld_->p_rec_sens = NuevoRegistro<REC_SEN>(2);
    ld_->p_rec_sens[0] = REC_SEN{1024, 300, 'C', 'P', 'A', 16, -1, "ARR50"};
    ld_->p_rec_sens[1] = REC_SEN{1025, 301, 'C', 'P', 'D', 17, -1, "DISP50"};
    ld_->n_rec_mags = 2;
    ld_->p_rec_mags = NuevoRegistro<REC_MAG>(2);
    ld_->p_rec_mags[0].num_univ = 500;
    ld_->p_rec_mags[0].num_part = 3;
    ld_->p_rec_mags[1].num_univ = 600;
    ld_->p_rec_mags[1].num_part = 100;
  }
  // Reverse order of SetUp: the device is released while the base environment is still up.
  void TearDown() override {
    LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

// Takes plain int so that callers need no casts, and narrows each field without any range check. A
// month or day of 0 therefore passes through, which the fault's end date below relies on.
FECHA_HORA Fecha(int anio, int mes, int dia, int hora, int minuto, int segundo, int ms, uint32_t flags = 0) {
  FECHA_HORA f{};
  f.anio = static_cast<uint16_t>(anio);
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = static_cast<uint16_t>(ms);
  f.flags = flags;
  return f;
}

// Stores x in the machine's own byte order; memcpy needs no alignment of the four octets.
void Pon(uint8_t v[4], uint32_t x) {
  std::memcpy(v, &x, 4);
}

// The bit pattern of the float, not its value: 1.5F gives 0x3FC00000, where a cast would give 1.
// The list records hold magnitudes as int32_t, so expected values are compared in this form.
int32_t Bits(float f) {
  int32_t r;
  std::memcpy(&r, &f, 4);
  return r;
}

// A fault as the device numbers it. Each of the three lists mixes numbers the tables have with one
// they lack (signal 999, magnitude 42), so one record covers both the translated and the untouched
// case.
REGFALTA_LOCAL FaltaDeEquipo() {
  REGFALTA_LOCAL f{};
  f.inicio_falta = Fecha(2024, 3, 14, 9, 26, 53, 589, FH_SU);
  f.orden_disparo = Fecha(2024, 3, 14, 9, 26, 53, 612);
  f.fin_falta = Fecha(2000, 0, 0, 0, 0, 0, 0);  // a tag of zeros
  f.num_seniales = 3;
  f.seniales[0] = {300, 1};
  f.seniales[1] = {301, 0};
  f.seniales[2] = {999, 1};
  f.num_mags = 2;
  f.mags[0].num_mag = 3;
  Pon(f.mags[0].prefalta, static_cast<uint32_t>(Bits(1.5F)));
  Pon(f.mags[0].falta, static_cast<uint32_t>(Bits(812.5F)));
  f.mags[1].num_mag = 42;
  Pon(f.mags[1].prefalta, 7);
  // All bits set, which reads back as -1 once the value is an int32_t.
  Pon(f.mags[1].falta, 0xFFFFFFFF);
  f.num_mags_gen = 2;
  f.mags_gen[0].num_mag = 100;
  Pon(f.mags_gen[0].valor, static_cast<uint32_t>(Bits(9.0F)));
  f.mags_gen[1].num_mag = 42;
  Pon(f.mags_gen[1].valor, 5);
  return f;
}

TEST_F(ConversionFaltas, DeviceFaultBecomesTheListRecordWithLocalNumbers) {
  REGFALTA_LOCAL local = FaltaDeEquipo();
  // Numbers are translated first, in place, while the record is still in the protocol's form; the
  // second conversion takes no device and copies the numbers as it finds them.
  ConvierteNumerosFaltaProc(&local, ld_);
  FALTA_COM falta{};
  ConvierteRegistroFaltaProc(&falta, local);

  EXPECT_EQ(FormateaFechaHora(falta.inicio_falta, "%Y-%m-%d %H:%M:%S.%s"), "2024-03-14 09:26:53.589");
  EXPECT_EQ(falta.inicio_falta.flags & FH_SU, FH_SU);
  EXPECT_EQ(FormateaFechaHora(falta.orden_disparo, "%Y-%m-%d %H:%M:%S.%s"), "2024-03-14 09:26:53.612");
  EXPECT_TRUE(FormatoMalo(falta.fin_falta));

  ASSERT_EQ(falta.num_seniales, 3);
  const SENIAL_FALTA_COM seniales[] = {{1024, 1}, {1025, 0}, {999, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(falta.seniales[i].num_senial_univ, seniales[i].num_senial_univ) << i;
    EXPECT_EQ(falta.seniales[i].valor_senial, seniales[i].valor_senial) << i;
  }
  ASSERT_EQ(falta.num_m_a_d, 2);
  EXPECT_EQ(falta.m_a_d[0].num_mag, 500);
  EXPECT_EQ(falta.m_a_d[0].valor_prefalta, Bits(1.5F));
  EXPECT_EQ(falta.m_a_d[0].valor_falta, Bits(812.5F));
  EXPECT_EQ(falta.m_a_d[1].num_mag, 42);  // not the device's: as it came
  EXPECT_EQ(falta.m_a_d[1].valor_prefalta, 7);
  EXPECT_EQ(falta.m_a_d[1].valor_falta, -1);
  ASSERT_EQ(falta.num_m_gen, 2);
  EXPECT_EQ(falta.m_gen[0].num_mag, 600);
  EXPECT_EQ(falta.m_gen[0].valor, Bits(9.0F));
  EXPECT_EQ(falta.m_gen[1].num_mag, 42);
  EXPECT_EQ(falta.m_gen[1].valor, 5);
  // The entry just past the count stays zero.
  EXPECT_EQ(falta.seniales[3].num_senial_univ, 0);
  // A number missing from the tables is passed on without a message box.
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(ConversionFaltas, ListRecordGoesBackToTheProtocolForm) {
  REGFALTA_LOCAL local = FaltaDeEquipo();
  // Replaces the tag of zeros, so that all three dates are real calendar dates on the way there
  // and back.
  local.fin_falta = Fecha(2024, 3, 14, 9, 26, 54, 0);
  FALTA_COM falta{};
  // No number translation here: 300, 301 and 999 travel unchanged, and the test concerns the form
  // alone.
  ConvierteRegistroFaltaProc(&falta, local);
  REGFALTA_LOCAL vuelta{};
  ConvierteRegistroFaltaAProtocoloProc(&vuelta, falta);
  EXPECT_EQ(vuelta.num_seniales, 3u);
  EXPECT_EQ(vuelta.seniales[2].num_senial, 999);
  EXPECT_EQ(vuelta.inicio_falta.milisegundos, 589);
  EXPECT_EQ(vuelta.inicio_falta.flags, FH_SU);
  FALTA_COM otra{};
  ConvierteRegistroFaltaProc(&otra, vuelta);
  // Compares the whole record, entries past the counts included, so both records have to start
  // cleared.
  EXPECT_EQ(std::memcmp(&otra, &falta, sizeof falta), 0);

  // A signal value other than 0 is a set signal.
  falta.seniales[1].valor_senial = 5;
  // Writes over the record of the first pass: entry 1 held 0 there and now comes out as 1, not 5.
  ConvierteRegistroFaltaAProtocoloProc(&vuelta, falta);
  EXPECT_EQ(vuelta.seniales[1].estado, 1);
}

TEST_F(ConversionFaltas, CountsBeyondTheRoomOfEitherRecordAreCut) {
  REGFALTA_LOCAL local{};
  local.num_seniales = 600;
  local.num_mags = 300;
  // As a signed number this would be -1 and could be cut to 0; the expected 128 shows it is taken
  // as a huge count.
  local.num_mags_gen = 0xFFFFFFFF;
  // Fills every entry, so that the last one kept, 511, can prove that translation and copy both
  // reach the end of the list.
  for (auto& s : local.seniales) s.num_senial = 300;
  FALTA_COM falta{};
  ConvierteNumerosFaltaProc(&local, ld_);
  ConvierteRegistroFaltaProc(&falta, local);
  EXPECT_EQ(falta.num_seniales, 512);
  EXPECT_EQ(falta.seniales[511].num_senial_univ, 1024);
  EXPECT_EQ(falta.num_m_a_d, 256);
  EXPECT_EQ(falta.num_m_gen, 128);
  // One box for each of the three cut counts, added up over both calls.
  EXPECT_EQ(host().boxes().size(), 3u);

  // Empties the boxes so that the way back is counted from zero: -1 becomes 0 and 257 becomes 256
  // with a box each, while 4 fits and is silent.
  host().Clear();
  falta.num_seniales = -1;
  falta.num_m_a_d = 257;
  falta.num_m_gen = 4;
  ConvierteRegistroFaltaAProtocoloProc(&local, falta);
  EXPECT_EQ(local.num_seniales, 0u);
  EXPECT_EQ(local.num_mags, 256u);
  EXPECT_EQ(local.num_mags_gen, 4u);
  EXPECT_EQ(host().boxes().size(), 2u);
}

// A historical record of the protocol layer's form, as octets.
std::vector<uint8_t> Historico(uint32_t n, const std::vector<std::vector<uint16_t>>& numeros,
                               const std::vector<std::pair<float, float>>& max_min) {
  // Layout: the date at octet 0, the count at 16, then entries of 16 octets from 20, so entry 1
  // starts at 36. An entry is four 16-bit numbers, the maximum at 8 and the minimum at 12.
  std::vector<uint8_t> r(TAM_REGHISTORICOS, 0);
  EscribeFechaHora(Fecha(2024, 6, 1, 12, 0, 0, 250), r.data());
  // The count is written as given, whatever the number of entries passed, so a record can announce
  // 17 and carry none.
  std::memcpy(&r[16], &n, 4);
  for (std::size_t k = 0; k < numeros.size(); ++k) {
    uint8_t* e = &r[20 + 16 * k];
    // Each inner list must have four numbers, and max_min as many pairs as there are entries.
    for (std::size_t j = 0; j < 4; ++j) std::memcpy(e + 2 * j, &numeros[k][j], 2);
    std::memcpy(e + 8, &max_min[k].first, 4);
    std::memcpy(e + 12, &max_min[k].second, 4);
  }
  return r;
}

TEST_F(ConversionFaltas, HistoricalEntriesOfFourNumbersWithoutMagnitudeAsMinusOne) {
  // 0xFFFF marks an unused number; it has to widen to -1, not to 65535.
  const auto r = Historico(2, {{3, 0xFFFF, 0xFFFF, 0xFFFF}, {3, 100, 42, 0xFFFF}}, {{10.5F, 1.25F}, {7.0F, -2.0F}});
  HISTORICO_REG h{};
  ASSERT_TRUE(ConvierteRegistroHistoricoProc(&h, r.data(), r.size()));
  EXPECT_EQ(FormateaFechaHora(h.fecha, "%d/%m/%Y %H:%M:%S.%s"), "01/06/2024 12:00:00.250");
  ASSERT_EQ(h.n_meds, 2);
  EXPECT_EQ(std::vector<int32_t>(h.meds[0].num_mags, h.meds[0].num_mags + 4), (std::vector<int32_t>{3, -1, -1, -1}));
  EXPECT_EQ(h.meds[0].maximo, 10.5F);
  EXPECT_EQ(h.meds[0].minimo, 1.25F);
  EXPECT_EQ(h.meds[1].minimo, -2.0F);

  // A separate step, in place: 3 becomes 500 and 100 becomes 600, while 42 and the -1 marks stay.
  ConvierteNumerosHistoricoProc(&h, ld_);
  EXPECT_EQ(std::vector<int32_t>(h.meds[0].num_mags, h.meds[0].num_mags + 4),
            (std::vector<int32_t>{500, -1, -1, -1}));
  EXPECT_EQ(std::vector<int32_t>(h.meds[1].num_mags, h.meds[1].num_mags + 4),
            (std::vector<int32_t>{500, 600, 42, -1}));
}

TEST_F(ConversionFaltas, HistoricalRecordsThatDoNotFit) {
  // Short of its octets: refused, the record left as it was.
  HISTORICO_REG h{};
  // A value the conversion would replace with 1, so finding 9 afterwards shows that the refused
  // record was not touched.
  h.n_meds = 9;
  const auto r = Historico(1, {{1, 2, 3, 4}}, {{1, 0}});
  EXPECT_FALSE(ConvierteRegistroHistoricoProc(&h, r.data(), r.size() - 1));
  EXPECT_EQ(h.n_meds, 9);
  EXPECT_TRUE(host().boxes().empty());
  // A count beyond the sixteen entries: reported and cut.
  const auto largo = Historico(17, {}, {});
  // Unlike a short record, an excessive count is still converted and returns true.
  ASSERT_TRUE(ConvierteRegistroHistoricoProc(&h, largo.data(), largo.size()));
  EXPECT_EQ(h.n_meds, 16);
  EXPECT_EQ(host().boxes().size(), 1u);
}

TEST_F(ConversionFaltas, RecordViewsRequestGoesDownWithItsKindAndDates) {
  PETICION_REGISTROS p{};
  // The mode expected below, 11, lacks bit 0x10, so the request's bits are not simply handed down.
  p.tipo_peticion = 0x10 | PET_PENDIENTES | PET_ENTRE_FECHAS;
  FechaAFechaRegistro(&p.fecha_inicial, Fecha(2024, 3, 15, 10, 20, 30, 400));
  FechaAFechaRegistro(&p.fecha_final, Fecha(2024, 3, 16, 0, 0, 1, 0));
  // The outputs start at values that differ from the expected ones, so a field left unwritten
  // fails the test.
  int32_t modo = -1;
  FECHA_HORA desde{};
  FECHA_HORA hasta{};
  ConviertePeticionRegistrosProc(p, &modo, &desde, &hasta);
  EXPECT_EQ(modo, 11);
  EXPECT_EQ(desde.anio, 2024);
  EXPECT_EQ(desde.dia, 15);
  EXPECT_EQ(desde.milisegundos, 400);
  EXPECT_EQ(hasta.dia, 16);
  EXPECT_EQ(hasta.segundo, 1);
}

}  // namespace
