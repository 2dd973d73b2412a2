// The records of the sample devices (data/rele/registros_*.txt, described
// there) through the protocol object, and their conversion to the records
// of the device's lists: faults of every form by ASDU 75 and 226 and
// historicals of both forms arrive with their documented values; signal and
// magnitude numbers become local where the device's tables know them and
// stay as they were where not.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/falta_p30.h"
#include "model/fechas.h"
#include "model/registros.h"
#include "model/registros_historicos.h"
#include "profiles/conversion_faltas.h"
#include "protocol/peticion_regs.h"
#include "tests/protocol/equipo_rele_prueba.h"

namespace {

std::string Fecha(const FECHA_HORA& f) {
  char t[40];
  std::snprintf(t, sizeof t, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.anio, f.mes, f.dia, f.hora, f.minuto, f.segundo,
                f.milisegundos);
  return t;
}

float Float(const uint8_t v[4]) {
  float f = 0;
  std::memcpy(&f, v, 4);
  return f;
}

class RegistrosMuestra : public prueba::EquipoRele {
 protected:
  void Inicia() {
    Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", prueba::kDirPerfiles + "LPDF7200.prp");
    host().Clear();
  }
  std::vector<REGFALTA_LOCAL> Faltas(const char* nombre) {
    PETICION_REGS todos;
    REGFALTA_LOCAL* faltas = nullptr;
    int32_t n = 0;
    EXPECT_TRUE(p30().PideFaltas(nombre, 1, todos, &faltas, &n)) << ObtenErrorP30()->texto;
    std::vector<REGFALTA_LOCAL> v(faltas, faltas + (faltas == nullptr ? 0 : n));
    delete[] faltas;
    return v;
  }
  std::vector<REGHISTORICOS> Historicos(const char* nombre) {
    PETICION_REGS todos;
    REGHISTORICOS* registros = nullptr;
    int32_t n = 0;
    EXPECT_TRUE(p30().PideHistoricos(nombre, 1, &todos, &registros, &n, false)) << ObtenErrorP30()->texto;
    std::vector<REGHISTORICOS> v(registros, registros + (registros == nullptr ? 0 : n));
    delete[] registros;
    return v;
  }
};

// The format-0 faults by both ASDUs: times, signals and magnitudes as sent;
// in the list's form the inputs become universal 0x101.., the unit signals
// 0x400 and 0x401 (the second record gives the trip first), magnitude 41
// universal 21; signal 999 stays 999.
TEST_F(RegistrosMuestra, FaultsOfTheSampleDeviceArriveByBothAsdusAndBecomeListRecords) {
  Inicia();
  for (const char* nombre : {"FALTAS", "FALTAS_A226"}) {
    SCOPED_TRACE(nombre);
    const std::vector<REGFALTA_LOCAL> f = Faltas(nombre);
    const auto asdus = AsdusRecibidos();
    ASSERT_FALSE(asdus.empty());
    EXPECT_EQ(asdus[0][0], std::string(nombre) == "FALTAS" ? 75 : 226);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(Fecha(f[0].inicio_falta), "2024-03-10 09:22:00.250");
    EXPECT_EQ(Fecha(f[0].orden_disparo), "2024-03-10 09:22:00.270");
    EXPECT_EQ(Fecha(f[0].fin_falta), "2024-03-10 09:22:00.330");
    ASSERT_EQ(f[0].num_seniales, 9u);
    ASSERT_GE(f[0].num_mags, 2u);
    EXPECT_EQ(f[0].mags[0].num_mag, 1);
    EXPECT_FLOAT_EQ(Float(f[0].mags[0].prefalta), 1.25F);
    EXPECT_FLOAT_EQ(Float(f[0].mags[0].falta), 12.5F);

    REGFALTA_LOCAL local = f[0];
    ConvierteNumerosFaltaProc(&local, ld());
    FALTA_COM com{};
    ConvierteRegistroFaltaProc(&com, local);
    ASSERT_EQ(com.num_seniales, 9);
    const int estados[9] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(com.seniales[i].num_senial_univ, i < 7 ? 0x101 + i : 0x400) << i;
      EXPECT_EQ(com.seniales[i].valor_senial, estados[i]) << i;
    }
    EXPECT_EQ(com.seniales[8].num_senial_univ, 999);
    EXPECT_EQ(com.m_a_d[0].num_mag, 1);
    EXPECT_EQ(com.m_a_d[1].num_mag, 21);

    REGFALTA_LOCAL segundo = f[1];
    ConvierteNumerosFaltaProc(&segundo, ld());
    ASSERT_EQ(segundo.num_seniales, 2u);
    EXPECT_EQ(segundo.seniales[0].num_senial, 0x401);
    EXPECT_EQ(segundo.seniales[0].estado, 1);
    EXPECT_EQ(segundo.seniales[1].num_senial, 0x400);
    EXPECT_EQ(segundo.seniales[1].estado, 0);
  }
}

// The other two forms: format 127 by ASDU 226 and the device's own format 4
// by ASDU 75, each with its two records and their times.
TEST_F(RegistrosMuestra, FaultsOfTheOtherFormsArriveWithTheirTimes) {
  Inicia();
  struct Caso {
    const char* nombre;
    int asdu;
    const char* inicio[2];
  };
  const Caso casos[] = {
      {"FALTAS_CP127", 226, {"2024-03-10 09:28:00.250", "2024-03-11 09:28:01.250"}},
      {"FALTAS_PRO", 75, {"2024-03-10 09:29:00.250", "2024-03-11 09:29:01.250"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::vector<REGFALTA_LOCAL> f = Faltas(c.nombre);
    const auto asdus = AsdusRecibidos();
    ASSERT_FALSE(asdus.empty());
    EXPECT_EQ(asdus[0][0], c.asdu);
    ASSERT_EQ(f.size(), 2u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Fecha(f[i].inicio_falta), c.inicio[i]);
    host().Clear();
  }
}

// Both historical forms: the device's form 1 (three pairs) and format 0;
// in the list's form magnitudes 41 and 42 become 21 and 22, 77 stays.
TEST_F(RegistrosMuestra, HistoricalsOfBothFormsArriveAndBecomeListRecords) {
  Inicia();
  const std::vector<REGHISTORICOS> h = Historicos("HISTORICOS");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(Fecha(h[0].hora), "2024-03-10 09:21:00.250");
  ASSERT_EQ(h[0].n, 3);
  EXPECT_EQ(h[0].entradas[0].num_mags[0], 1);
  EXPECT_FLOAT_EQ(h[0].entradas[0].maximo, 410.5F);
  EXPECT_FLOAT_EQ(h[0].entradas[0].minimo, 12.25F);
  EXPECT_FLOAT_EQ(h[0].entradas[2].maximo, 55.0F);

  const std::vector<REGHISTORICOS> p = Historicos("HISTORICOS_PPR0");
  ASSERT_EQ(p.size(), 2u);
  ASSERT_EQ(p[0].n, 3);
  EXPECT_EQ(Fecha(p[0].hora), "2024-03-10 09:27:00.250");
  EXPECT_FLOAT_EQ(p[0].entradas[2].maximo, 57.5F);
  EXPECT_EQ(p[1].n, 1);

  HISTORICO_REG lista{};
  ASSERT_TRUE(ConvierteRegistroHistoricoProc(&lista, reinterpret_cast<const uint8_t*>(&p[0]), sizeof p[0]));
  ConvierteNumerosHistoricoProc(&lista, ld());
  ASSERT_EQ(lista.n_meds, 3);
  EXPECT_EQ(lista.meds[2].num_mags[0], 21);
  EXPECT_EQ(lista.meds[2].num_mags[1], 22);
  EXPECT_EQ(lista.meds[2].num_mags[2], 77);
  EXPECT_FLOAT_EQ(lista.meds[2].maximo, 57.5F);
  EXPECT_FLOAT_EQ(lista.meds[2].minimo, 2.0F);
}

// The sample device's own orders: a plain one goes by ASDU 120 with its INF
// and the value as the command; the clock by ASDU 6.
TEST_F(RegistrosMuestra, TheSampleDevicesOrdersReachTheRelay) {
  Inicia();
  CDatoAjuste uno;
  uno.Reserva(1);
  uno.datos[0] = 1;
  uno.tipo = ID_BIT;
  uno.valido = 1;
  EXPECT_EQ(p30().EjecutaOrden("REP_LEDS", 1, &uno), 0) << ObtenErrorP30()->texto;
  EXPECT_EQ(rele().Pregunta("estado 1 ordenes"), "ESTADO 120/20/1");

  FECHA_HORA hora{2024, 3, 15, 10, 20, 30, 0, 250, 0, 0};
  CDatoAjuste reloj;
  reloj.Apunta(reinterpret_cast<uint8_t*>(&hora), static_cast<int32_t>(sizeof hora), ID_HORA);
  reloj.valido = 1;
  EXPECT_EQ(p30().EjecutaOrden("SINCRONIZA", 1, &reloj), 0) << ObtenErrorP30()->texto;
  const std::vector<uint8_t> recibida = Estado("hora");
  ASSERT_EQ(recibida.size(), 7u);
  EXPECT_EQ(recibida[4], 0xCF);  // Friday the 15th
}

}  // namespace
