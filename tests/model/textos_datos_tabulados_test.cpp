/*
 * Checks the text a tabulated data column gives for a raw value, both formatted and as hexadecimal
 * octets. Small builders lay dates, numbers and loose octets into a VALOR_DT, and one table runs
 * each through both modes. Types 0 to 4 must raise no message box, even for a bad date, while
 * types just outside that range give empty text and a box.
 */
#include "model/textos_datos_tabulados.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "tests/support/test_support.h"

namespace {

VALOR_DT Octetos(const std::vector<uint8_t>& o) {
  VALOR_DT v;
  for (std::size_t i = 0; i < o.size() && i < TAM_VALOR_DT; ++i) v.octetos[i] = o[i];
  return v;
}

// Builds 09:07:03.045 on the given day of 2024 without checking the date, so 30 February can be
// passed in. In octets the year 2024 comes first, low byte first, as e8070000, and the flags fill
// the last four.
VALOR_DT Fecha(int mes, int dia, uint32_t flags) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = 9;
  f.minuto = 7;
  f.segundo = 3;
  f.milisegundos = 45;
  f.flags = flags;
  VALOR_DT v;
  EscribeFechaHoraReg(f, v.octetos);
  return v;
}

VALOR_DT N32(uint32_t n) {
  VALOR_DT v;
  Escribe32(v.octetos, n);
  return v;
}

class TextoCampoDatoTabuladoTest : public prueba::PruebaConEntorno {};

// Each column type shows its value for people, or its octets in
// hexadecimal; only the octets the type uses count.
TEST_F(TextoCampoDatoTabuladoTest, ShowsEachTypeFormattedOrAsItsOctets) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_rec_mags = 1;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(1);
  ld->p_rec_mags[0].num_univ = 0x105;
  ld->p_rec_mags[0].mod_arg = 'Z';
  std::snprintf(ld->p_rec_mags[0].texto, sizeof ld->p_rec_mags[0].texto, "Intensidad fase A");
  struct Caso {
    int32_t tipo;
    VALOR_DT valor;
    const char* formateado;
    const char* octetos;
  };
  // Type 4 counts unsigned seconds: 3725 is 1 h, 2 min and 5 s, and 0xffffffff is 1193046 h, 28
  // min and 15 s.
  const Caso casos[] = {
      {0, Fecha(3, 5, FH_IV), "05/03/2024 09:07:03", "e807000003050907030000002d00000002000000"},
      {0, Fecha(3, 5, FHR_FORMATO_MALO), "******", "e807000003050907030000002d00000010000000"},
      {0, Fecha(2, 30, 0), "***-***", "e8070000021e0907030000002d00000000000000"},
      {1, N32(0x105), "Intensidad fase A", "05010000"},
      {2, Octetos({0xff, 0xff, 0x01, 0x02}), "65535", "ffff"},
      {3, Octetos({0x2c, 0x01, 0x00, 0x00, 0x07}), "300", "2c010000"},
      {3, N32(0xffffffff), "-1", "ffffffff"},
      {4, N32(3725), "001:02:05", "8d0e0000"},
      {4, N32(0), "000:00:00", "00000000"},
      {4, N32(360000), "100:00:00", "407e0500"},
      {4, N32(0xffffffff), "1193046:28:15", "ffffffff"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.formateado);
    EXPECT_EQ(TextoCampoDatoTabulado(ld, c.tipo, c.valor, true), c.formateado);
    EXPECT_EQ(TextoCampoDatoTabulado(ld, c.tipo, c.valor, false), c.octetos);
  }
  EXPECT_TRUE(TextosCajas().empty());
  for (int32_t tipo : {-1, 5}) {
    SCOPED_TRACE(tipo);
    // Cleared for each type, so a box left by type -1 cannot satisfy the check for type 5.
    host().Clear();
    EXPECT_EQ(TextoCampoDatoTabulado(ld, tipo, N32(1), true), "");
    EXPECT_EQ(TextoCampoDatoTabulado(ld, tipo, N32(1), false), "");
    EXPECT_FALSE(TextosCajas().empty());
  }
  LiberaLD(ld);
}

}  // namespace
