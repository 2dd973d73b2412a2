// The oscillography list record into the protocol's descriptor and back.

#include <gtest/gtest.h>

#include <cstring>

#include "profiles/conversion_oscilos.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class ConversionOscilos : public prueba::PruebaConEntorno {};

// Only the frequency code varies between records. The two dates differ in milliseconds (10 and 50)
// and in the summer-time flag, so mixing them up would show.
INFO_OSC Lista(int32_t frecuencia) {
  INFO_OSC o{};
  o.fecha = FECHA_HORA_REG{2024, 3, 1, 0, 0, 0, {}, 10, FH_SU};
  o.disparo_valido = 1;
  o.fecha_disparo = FECHA_HORA_REG{2024, 3, 1, 0, 0, 0, {}, 50, 0};
  o.num_analogicos = 8;
  o.num_digitales = 32;
  o.frecuencia_valida = 1;
  o.frecuencia = frecuencia;
  o.numero = 7;
  o.estado = OSC_EN_EQUIPO;
  // The path field must have room for the constant and its terminator.
  std::strcpy(o.path, kPathOsciloEnEquipo);
  return o;
}

TEST_F(ConversionOscilos, ListRecordIntoDescriptorByFrequencyCode) {
  struct Caso {
    int32_t codigo;
    float hz;
    size_t cajas;
  };
  // An unknown code leaves the frequency the descriptor had.
  const Caso casos[] = {{0, 50.0f, 0}, {1, 60.0f, 0}, {2, 12.5f, 1}, {-1, 12.5f, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.codigo);
    // Boxes pile up over the cases of this one test, so each case counts only those added since
    // this point.
    const size_t antes = TextosCajas().size();
    DESCRIPTOR_OSCILO d{};
    // Neither 50 nor 60, so a frequency left alone can be told from one that was set.
    d.frecuencia = 12.5f;
    ConvierteDescriptorOsciloProc(&d, Lista(c.codigo));
    EXPECT_EQ(d.frecuencia, c.hz);
    // Fatal, because the last box is read below and has to exist.
    ASSERT_EQ(TextosCajas().size() - antes, c.cajas);
    if (c.cajas != 0) {
      EXPECT_NE(TextosCajas().back().find("FALSE"), std::string::npos);
    }
    EXPECT_EQ(d.fecha.anio, 2024);
    EXPECT_EQ(d.fecha.milisegundos, 10);
    EXPECT_EQ(d.fecha.flags, FH_SU);
    EXPECT_EQ(d.horaDisparo_valida, 1);
    EXPECT_EQ(d.horaDisparo.milisegundos, 50);
    EXPECT_EQ(d.num_analogicos, 8u);
    EXPECT_EQ(d.num_digitales, 32u);
    EXPECT_EQ(d.frecuencia_valida, 1);
    EXPECT_EQ(d.numero, 7);
  }
}

TEST_F(ConversionOscilos, DescriptorIntoListRecordTakesSixtyHertzFrom55Up) {
  struct Caso {
    float hz;
    int32_t codigo;
  };
  // The limit is halfway between 50 and 60: 54.99 still gives code 0 and 55 gives 1. A frequency
  // of 0 also becomes code 0.
  const Caso casos[] = {{50.0f, 0}, {54.99f, 0}, {55.0f, 1}, {60.0f, 1}, {0.0f, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.hz);
    DESCRIPTOR_OSCILO d{};
    // Borrows the forward conversion to fill the descriptor; its 60 Hz is replaced at once by the
    // case's frequency.
    ConvierteDescriptorOsciloProc(&d, Lista(1));
    d.frecuencia = c.hz;
    INFO_OSC o = Lista(0);
    // State, path and mark are given values other than those of Lista, so that an overwrite by the
    // conversion would be noticed.
    o.estado = OSC_COMPLETO;
    std::strcpy(o.path, "/datos/osc000001");
    o.marcado = 1;
    ConvierteDescriptorOsciloAListaProc(&o, d);
    EXPECT_EQ(o.frecuencia, c.codigo);
    // The round trip keeps the record; the list's own fields stay.
    const INFO_OSC esperado = Lista(c.codigo);
    EXPECT_EQ(o.fecha.milisegundos, esperado.fecha.milisegundos);
    EXPECT_EQ(o.fecha.flags, esperado.fecha.flags);
    EXPECT_EQ(o.fecha_disparo.milisegundos, 50);
    EXPECT_EQ(o.num_digitales, 32);
    EXPECT_EQ(o.numero, 7);
    EXPECT_EQ(o.estado, OSC_COMPLETO);
    EXPECT_STREQ(o.path, "/datos/osc000001");
    EXPECT_EQ(o.marcado, 1);
  }
}

TEST_F(ConversionOscilos, DeviceDateThatIsNoCalendarDateIsMarkedInTheList) {
  DESCRIPTOR_OSCILO d{};
  // 2023 is not a leap year, so 29 February does not exist, while the 28th below does. Each date
  // is judged by itself: one bad date does not mark the other.
  d.fecha = FECHA_HORA{2023, 2, 29, 0, 0, 0, 0, 0, 0, 0};
  d.horaDisparo = FECHA_HORA{2023, 2, 28, 0, 0, 0, 0, 0, 0, 0};
  INFO_OSC o{};
  ConvierteDescriptorOsciloAListaProc(&o, d);
  EXPECT_TRUE(FormatoMalo(o.fecha));
  EXPECT_FALSE(FormatoMalo(o.fecha_disparo));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
