// The simulator's made-up answers with a seeded generator: settings by their
// type and limits, states, fixed record counts and dates, and the open points
// that must neither loop nor write out of place.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "model/logica_com.h"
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

// The logic settings in their device form, each into a slot of its size
// filled with 0xEE: what the made-up value leaves alone stays 0xEE.
TEST_F(Simulador, LogicSettingsAreMadeUpInTheirDeviceForm) {
  NODO_AJUSTE* eds = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSEDS", DEDS, false);
  ADIC_EDS* a_eds = eds->inf_adic.p_adic_EDs = NuevoRegistro<ADIC_EDS>();
  a_eds->num_EDs_log_comms = 4;
  a_eds->num_EDs_fis = 3;
  a_eds->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(2);
  a_eds->num_EDs_log_real = 2;
  a_eds->p_elem_log[0].num_log = 1;
  a_eds->p_elem_log[1].num_log = 3;
  NODO_AJUSTE* sds = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSSDS", DSDS, true);
  ADIC_SDS* a_sds = sds->inf_adic.p_adic_SDs = NuevoRegistro<ADIC_SDS>();
  a_sds->num_SDs_fis = 2;
  a_sds->num_SDs_B_OR = 3;
  a_sds->num_SDs_B_AND = 1;
  a_sds->otros[0] = 7;
  NODO_AJUSTE* leds = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSLEDS", DLEDS, true);
  ADIC_LEDS* a_leds = leds->inf_adic.p_adic_LEDs = NuevoRegistro<ADIC_LEDS>();
  a_leds->num_LEDs_fis = 1;
  a_leds->num_LEDs_B_OR = 2;
  a_leds->num_LEDs_B_AND = 2;
  NODO_AJUSTE* sdsleds = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSSDSLEDS", DSDSLEDS, false);
  ADIC_SDSLEDS* a_sl = sdsleds->inf_adic.p_adic_SdsLeds = NuevoRegistro<ADIC_SDSLEDS>();
  a_sl->num_Sds_fis = 2;
  a_sl->num_Leds_fis = 2;
  NODO_AJUSTE* kve = prueba::Ajuste(ld_, ld_->p_grp_ajs, "IAJSEDS8", DEDS8KVE, false);
  ADIC_EDS8KVE* a_kve = kve->inf_adic.p_adic_Eds8Kve = NuevoRegistro<ADIC_EDS8KVE>();
  a_kve->num_Eds8Kve_fis = 5;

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
  auto palabra = [](const std::vector<uint8_t>& v, std::size_t registro, std::size_t k) {
    uint32_t w = 0;
    std::memcpy(&w, v.data() + registro * TAM_REG_SDS_LEDS + 4 * k, 4);
    return w;
  };
  uint8_t r = 0;
  for (int vez = 0; vez < 20; ++vez) {
    // The count, then a physical input for logical inputs 1 and 3 only.
    std::vector<uint8_t> v = lee("IAJSEDS", 6, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(v[0] | v[1] << 8, 4);
    EXPECT_TRUE(v[2] >= 1 && v[2] <= 3 && v[3] == 0 && v[4] >= 1 && v[4] <= 3 && v[5] == 0) << prueba::Hex(v);

    v = lee("IAJSSDSLEDS", 64, &r);
    ASSERT_EQ(r, 1);
    for (int i = 0; i < 2; ++i) {
      const uint8_t* o = v.data() + 20 * i;
      for (int k = 0; k < 16; ++k) EXPECT_TRUE(k == i ? o[k] <= 7 : o[k] == 0) << i << " " << k;
      EXPECT_EQ(o[16] | o[17] << 8, 0);
      EXPECT_EQ(o[18] | o[19] << 8, i + 10);
      const uint8_t* l = v.data() + 40 + 12 * i;
      EXPECT_EQ(std::vector<uint8_t>(l, l + 9), std::vector<uint8_t>(9, 0));
      EXPECT_EQ(l[9], i == 1 ? 0x80 : 0);
      EXPECT_EQ(l[10] | l[11] << 8, i + 20);
    }

    v = lee("IAJSEDS8", 90, &r);
    ASSERT_EQ(r, 1);
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < 9; ++k) {
        const int w = v[18 * i + 2 * k] | v[18 * i + 2 * k + 1] << 8;
        EXPECT_TRUE(k == i && i < 4 ? w <= 7 : w == 0) << i << " " << k;
      }
    }
  }

  // Each output: both lists' counts with as many empty references, the
  // rest of a list as it was, word 66 zero and word 67 the third count.
  std::vector<uint8_t> v = lee("SG1\\IAJSSDS", MAX_REGS_SDS * TAM_REG_SDS_LEDS, &r);
  ASSERT_EQ(r, 1);
  for (std::size_t o = 0; o < 2; ++o) {
    EXPECT_EQ(palabra(v, o, 0), 3u);
    for (std::size_t k = 1; k <= 3; ++k) EXPECT_EQ(palabra(v, o, k), 0xFFFFu);
    EXPECT_EQ(palabra(v, o, 4), 0xEEEEEEEEu);
    EXPECT_EQ(palabra(v, o, 33), 1u);
    EXPECT_EQ(palabra(v, o, 34), 0xFFFFu);
    EXPECT_EQ(palabra(v, o, 35), 0xEEEEEEEEu);
    EXPECT_EQ(palabra(v, o, 66), 0u);
    EXPECT_EQ(palabra(v, o, 67), 7u);
  }
  EXPECT_EQ(palabra(v, 2, 0), 0xEEEEEEEEu) << "only the setting's outputs";
  // A LED: its flag byte set, the word's other bytes as they were.
  v = lee("SG0\\IAJSLEDS", MAX_REGS_LEDS * TAM_REG_SDS_LEDS, &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(palabra(v, 0, 0), 2u);
  EXPECT_EQ(palabra(v, 0, 33), 2u);
  EXPECT_EQ(palabra(v, 0, 67), 0xEEEEEE01u);
  EXPECT_EQ(palabra(v, 1, 0), 0xEEEEEEEEu);

  // A slot too small for the setting's records gets nothing.
  for (const auto& [nombre, tam] : std::vector<std::pair<const char*, int32_t>>{
           {"IAJSEDS", 5}, {"IAJSSDSLEDS", 63}, {"IAJSEDS8", 89}, {"SG0\\IAJSSDS", TAM_REG_SDS_LEDS}}) {
    v = lee(nombre, tam, &r);
    EXPECT_EQ(r, 0) << nombre;
    EXPECT_EQ(v, std::vector<uint8_t>(static_cast<std::size_t>(tam), 0xEE)) << nombre;
  }
  EXPECT_TRUE(Cajas().empty());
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

// A FIFO at the sample record's name is refused at once and named: the
// record is not given, and the call never waits. It runs in a child
// process, so that one that waits is ended instead of the test.
TEST_F(Simulador, AFifoAtTheSampleRecordIsRefusedAtOnceAndNamed) {
  const TarsyCfg* cfg = ObtenTarsyCfg();
  const std::string carpeta = cfg != nullptr ? cfg->GetPathOsc() : "";
  if (!carpeta.empty()) std::filesystem::create_directories(carpeta);
  const std::string fifo = carpeta + kCfgOsciloSimulado;
  prueba::EscribeFichero(carpeta + kDatOsciloSimulado, "1,0,0,0,0\r\n");
  prueba::CompruebaFifoRechazada(fifo, [] {
    FICHEROS_OSCILO oscilo;
    return GetDevicePideOsciloSimula(&oscilo) == 1 && oscilo.cfg.empty();
  });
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
