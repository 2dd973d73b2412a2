// The simulator's made-up answers with a seeded generator: settings by their
// type and limits, states, fixed record counts and dates, and the open points
// that must neither loop nor write out of place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "sessions/simulador.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"

namespace {

class Simulador : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    std::srand(27);
    ld_ = CreaLD();
    ld_->n_tablas = 2;
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
    ld_->p_grp_est = prueba::GrupoEst(ld_, nullptr, "EST");
  }
  void TearDown() override {
    LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }
  std::vector<std::string> Cajas() {
    std::vector<std::string> t = TextosCajas();
    host().Clear();
    return t;
  }
  // The magnitude table of the device: number and kind of each.
  void Magnitudes(std::initializer_list<std::pair<int32_t, int32_t>> mags) {
    ld_->p_rec_mags = NuevoRegistro<REC_MAG>(mags.size());
    for (const auto& [num, tipo] : mags) {
      ld_->p_rec_mags[ld_->n_rec_mags].num_univ = num;
      ld_->p_rec_mags[ld_->n_rec_mags].tipo_mag = tipo;
      ++ld_->n_rec_mags;
    }
  }

  LOGICAL_DEVICE* ld_ = nullptr;
};

// One setting per row, read alone into a slot of its size: the bytes that
// came back, or the flag left 0.
TEST_F(Simulador, SettingsAreMadeUpByTypeWithinTheirLimits) {
  NODO_AJUSTE* texto = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSNOMBRE", DOS8XASCII, false);
  texto->inf_adic.p_adic_OS8XAscii = NuevoRegistro<ADIC_OS8XASCII>();
  texto->inf_adic.p_adic_OS8XAscii->long_max = 5;
  prueba::AjusteFloat(ld_, ld_->p_grp_ajs, "IAJSI", true);
  prueba::AjusteEnum(ld_, ld_->p_grp_ajs, "IAJSMODO", DDWORDENUM, 3);
  NODO_AJUSTE* hora = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSHORA", DHHMM00, false);
  hora->inf_adic.p_adic_hhmm = NuevoRegistro<ADIC_HHMM>();
  NODO_AJUSTE* bits = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSBITS", DBITS, false);
  bits->inf_adic.p_adic_bits = NuevoRegistro<ADIC_BITS>();

  auto lee = [&](const char* nombre, int32_t tam, uint8_t* recibido) {
    std::vector<uint8_t> v(static_cast<std::size_t>(tam), 0xEE);
    char n[64];
    std::snprintf(n, sizeof n, "%s", nombre);
    char* nombres[] = {n};
    uint8_t* valores[] = {v.data()};
    *recibido = 0;
    EXPECT_TRUE(GetDeviceLeerValorAjustesSimula(1, nombres, valores, &tam, recibido, ld_));
    return v;
  };
  uint8_t r = 0;
  std::vector<uint8_t> v = lee("SG1\\IAJSNOMBRE", 5, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(std::string(v.begin(), v.end()), std::string("AAAA\0", 5));
  // A slot shorter than the declared length is filled, never passed.
  v = lee("IAJSNOMBRE", 3, &r);
  EXPECT_EQ(std::string(v.begin(), v.end()), std::string("AA\0", 3));

  for (int i = 0; i < 50; ++i) {
    v = lee("SG2\\IAJSI", 4, &r);
    float f = 0;
    std::memcpy(&f, v.data(), 4);
    EXPECT_TRUE(r == 1 && f >= 0.0F && f <= 100.0F) << f;
    v = lee("IAJSMODO", 4, &r);
    int32_t codigo = 0;
    std::memcpy(&codigo, v.data(), 4);
    EXPECT_TRUE(r == 1 && (codigo == 0 || codigo == 10 || codigo == 20)) << codigo;
    v = lee("IAJSHORA", 3, &r);
    EXPECT_TRUE(r == 1 && v[0] < 24 && v[1] < 60 && v[2] == 0);
  }
  EXPECT_TRUE(Cajas().empty());

  // A type with no value to make up, and an element that is not there.
  v = lee("IAJSBITS", 4, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(v, std::vector<uint8_t>(4, 0xEE));
  EXPECT_TRUE(Cajas().empty());
  v = lee("IAJSNOESTA", 4, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(v, std::vector<uint8_t>(4, 0xEE));
  EXPECT_FALSE(Cajas().empty());
}

// Unknown states take turns: the sine, then the cosine of the same angle
// (one of the twelve multiples of 30 degrees), whatever lies between them.
TEST_F(Simulador, TwoUnknownStatesGetTheSineAndCosineOfOneAngle) {
  prueba::EstadoFloat(ld_, ld_->p_grp_est, "EST_I");
  for (int vuelta = 0; vuelta < 20; ++vuelta) {
    char a[] = "NO1";
    char conocido[] = "EST_I";
    char b[] = "NO2";
    char* nombres[] = {a, conocido, b};
    int16_t seno = 0x7777;
    float medida = 0;
    int16_t coseno = 0x7777;
    uint8_t* valores[] = {reinterpret_cast<uint8_t*>(&seno), reinterpret_cast<uint8_t*>(&medida),
                          reinterpret_cast<uint8_t*>(&coseno)};
    const int32_t tams[] = {2, 4, 2};
    uint8_t recibidos[3] = {};
    ASSERT_TRUE(GetDeviceLeerValorEstadosSimula(3, nombres, valores, tams, recibidos, ld_));
    EXPECT_EQ(recibidos[0] + recibidos[1] + recibidos[2], 3);
    EXPECT_TRUE(medida >= 1.0F && medida <= 1000.0F);
    bool encontrado = false;
    for (int k = 0; k < 12; ++k) {
      const double rad = 30.0 * k * 3.1416 / 180.0;
      encontrado |= static_cast<int16_t>(std::sin(rad) * 1000) == seno &&
                    static_cast<int16_t>(std::cos(rad) * 1000) == coseno;
    }
    EXPECT_TRUE(encontrado) << seno << " " << coseno;
  }
  EXPECT_TRUE(Cajas().empty());
}

TEST_F(Simulador, RecordsHaveTheirFixedCountsAndOneBadDateInTen) {
  Magnitudes({{1, MENTERO}, {2, MFLOAT}, {3, MFLOAT_DIST}});
  std::vector<INFO_OSC> oscilos;
  ASSERT_TRUE(GetDevicePideInfoOscilosSimula(&oscilos, ld_));
  ASSERT_EQ(oscilos.size(), 4u);
  for (const INFO_OSC& o : oscilos) {
    EXPECT_EQ(o.num_analogicos, 8);
    EXPECT_EQ(o.num_digitales, 6);
    EXPECT_STREQ(o.path, "********");
    EXPECT_EQ(o.fecha_disparo.segundo, o.fecha.segundo);
  }

  std::vector<HISTORICO_REG> historicos;
  ASSERT_TRUE(GetDevicePideHistoricosSimula(&historicos, ld_));
  ASSERT_EQ(historicos.size(), 3u);
  for (const HISTORICO_REG& h : historicos) {
    ASSERT_EQ(h.n_meds, 12);
    for (int k = 0; k < h.n_meds; ++k) {
      const MED_HISTORICO& m = h.meds[k];
      EXPECT_TRUE(m.num_mags[0] == 2 || m.num_mags[0] == 3);  // never the integer magnitude
      for (int j = 1; j < 4; ++j) EXPECT_TRUE(m.num_mags[j] == -1 || m.num_mags[j] == 2 || m.num_mags[j] == 3);
      EXPECT_TRUE(m.minimo >= 1000.0F && m.minimo <= m.maximo && m.maximo <= 2000.0F);
    }
  }

  // Dates: 17/05/2003 15:25, or the year 3 marked bad, about one in ten.
  int malas = 0;
  constexpr int kN = 3000;
  for (int i = 0; i < kN; ++i) {
    const FECHA_HORA_REG f = FechaRegistroSimulada();
    EXPECT_TRUE(f.mes == 5 && f.dia == 17 && f.hora == 15 && f.minuto == 25 && f.segundo < 50 &&
                f.milisegundos < 1000);
    if (f.anio == 3) {
      ++malas;
      EXPECT_TRUE(FormatoMalo(f));
    } else {
      EXPECT_EQ(f.anio, 2003);
      EXPECT_FALSE(FormatoMalo(f));
    }
  }
  EXPECT_GT(malas, kN / 20);
  EXPECT_LT(malas, kN * 3 / 20);
  EXPECT_TRUE(Cajas().empty());
}

// A device with no magnitude of kind 91 or 92 gets historical entries that
// name none, and a device without magnitudes a fault without them: neither
// draws for ever.
TEST_F(Simulador, DevicesWithoutMagnitudesToDrawGetRecordsWithoutThem) {
  Magnitudes({{1, MENTERO}});
  std::vector<HISTORICO_REG> historicos;
  ASSERT_TRUE(GetDevicePideHistoricosSimula(&historicos, ld_));
  ASSERT_EQ(historicos.size(), 3u);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(historicos[0].meds[0].num_mags[j], -1);

  std::vector<FALTA_COM> faltas;
  ASSERT_TRUE(GetDevicePideFaltasSimula(&faltas, ld_));
  ASSERT_EQ(faltas.size(), 1u);
  for (int i = 0; i < faltas[0].num_m_a_d; ++i) EXPECT_EQ(faltas[0].m_a_d[i].num_mag, 1);
  EXPECT_EQ(faltas[0].num_m_gen, 3);

  std::free(ld_->p_rec_mags);
  ld_->p_rec_mags = nullptr;
  ld_->n_rec_mags = 0;
  faltas.clear();
  ASSERT_TRUE(GetDevicePideFaltasSimula(&faltas, ld_));
  ASSERT_EQ(faltas.size(), 1u);
  EXPECT_EQ(faltas[0].num_m_a_d, 0);
  EXPECT_EQ(faltas[0].num_m_gen, 0);
  EXPECT_EQ(faltas[0].inicio_falta.mes, 5);
  EXPECT_TRUE(Cajas().empty());
}

}  // namespace
