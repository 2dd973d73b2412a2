// Synchrophasor data frames read into a device's magnitudes: the frame as
// the device sends it (big-endian), the configuration and the magnitude list
// filled by hand as the configuration request leaves them.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/sincrofasores.h"
#include "profiles/datos_sincrofasores.h"
#include "profiles/perfil_procome.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Builds a byte sequence with the most significant byte first, whatever the byte order of the
// machine running the test. Each append returns the object, so a frame is written as a chain in
// field order, with no padding between fields.
class Trama {
 public:
  Trama& U16(uint16_t v) {
    b_.push_back(static_cast<uint8_t>(v >> 8));
    b_.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Trama& U32(uint32_t v) {
    for (int i = 3; i >= 0; --i) b_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Trama& F(float f) {
    // memcpy keeps the bits of the float, so 1.0f goes out as 3F 80 00 00. A cast to an integer
    // would send the number 1 instead.
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return U32(u);
  }
  std::vector<uint8_t>& bytes() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

// A frame of the phasors (magnitude, angle), frequency, ROCOF and analogs
// given; FRAMESIZE is the real size unless one is given.
std::vector<uint8_t> Frame(const std::vector<std::pair<float, float>>& fasores, float freq, float dfreq,
                           const std::vector<float>& analogicas, int framesize = -1) {
  Trama t;
  // 26 is 16 bytes before the phasors, 8 for frequency and ROCOF, and 2 for the checksum. A phasor
  // adds two floats and an analog one, so two phasors and one analog give 26 + 16 + 4 = 46.
  const auto tam = static_cast<uint16_t>(26 + 8 * fasores.size() + 4 * analogicas.size());
  // A given framesize changes the number in the header and not the bytes that follow, which is how
  // the tests get a frame that contradicts its own length. Any negative value means the real size.
  t.U16(0xAA01).U16(framesize >= 0 ? static_cast<uint16_t>(framesize) : tam).U16(7);
  t.U32(1700003600).U32(0x00012345).U16(0);
  for (auto [m, a] : fasores) t.F(m).F(a);
  t.F(freq).F(dfreq);
  for (float v : analogicas) t.F(v);
  t.U16(0xBEEF);  // CHK
  return t.bytes();
}

class DatosSincrofasores : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld_ = CreaLD();
  }
  void TearDown() override {
    // The magnitudes hang from ld_, so they have to go while it still exists. The base class is
    // closed last, the reverse of SetUp.
    LiberaMagnitudesSF(&ld_->sf);
    LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }
  // The configuration of n phasors and m analogs, and its magnitude list.
  void Configura(uint16_t fasores, uint16_t analogicas, uint16_t format = 0x0F) {
    // In FORMAT, 0x01 stands for polar phasors, 0x02 for floating-point phasors, 0x04 for
    // floating-point analogs and 0x08 for floating-point frequency; 0x0F is the layout that Frame
    // writes. The magnitudes go in frame order (phasors, FREQ, DFREQ, analogs) because the reader
    // pairs them with the values by position. They are appended, so a second call needs the old
    // list released first.
    ld_->sf.cfs.FORMAT = format;
    ld_->sf.cfs.PHNMR = fasores;
    ld_->sf.cfs.ANNMR = analogicas;
    char nombre[16];
    for (uint16_t i = 0; i < fasores; ++i) {
      std::snprintf(nombre, sizeof nombre, "F%u", static_cast<unsigned>(i));
      AnadeMagnitudSF(&ld_->sf, M_FASOR, nombre);
    }
    AnadeMagnitudSF(&ld_->sf, M_FREQ, "FREQ");
    AnadeMagnitudSF(&ld_->sf, M_DFREQ, "DFREQ");
    for (uint16_t i = 0; i < analogicas; ++i) {
      std::snprintf(nombre, sizeof nombre, "A%u", static_cast<unsigned>(i));
      AnadeMagnitudSF(&ld_->sf, M_ANALOGICA, nombre);
    }
  }
  std::size_t Muestras() const {
    // The sum covers the whole list, so zero proves that no channel got a value. p_sf must point
    // to a list, which is not the case after a refused configuration.
    std::size_t n = 0;
    for (const MAGNITUD_SF* m : *ld_->sf.p_sf) n += m->p_muestras->size();
    return n;
  }
  const MAGNITUD_SF& M(std::size_t i) const { return *(*ld_->sf.p_sf)[i]; }
  LOGICAL_DEVICE* ld_ = nullptr;
};

TEST_F(DatosSincrofasores, FrameOfTwoPhasorsAndOneAnalogFillsEveryMagnitude) {
  Configura(2, 1);
  const auto trama = Frame({{100.5f, 0.25f}, {230.0f, -0.5f}}, 50.02f, 125.0f, {7.5f});
  ASSERT_EQ(trama.size(), 46u);
  ASSERT_TRUE(LeeTramaDatosSincrofasores(trama.data(), trama.size(), ld_));
  ASSERT_EQ(Muestras(), 5u);
  const MUESTRA_SF& f0 = M(0).p_muestras->back();
  EXPECT_EQ(f0.p_m_sf, &M(0));
  EXPECT_EQ(f0.SOC, 1700000000u);  // SOC - 3600
  EXPECT_EQ(f0.FRACSEC, 0x12345u);
  EXPECT_FLOAT_EQ(f0.valor, 100.5f);
  EXPECT_FLOAT_EQ(f0.angulo, 0.25f);
  EXPECT_FLOAT_EQ(M(1).p_muestras->back().angulo, 5.7832f);
  EXPECT_FLOAT_EQ(M(1).c_m.i_a_m_SF.i_a_f.modulo_max, 230.0f);
  EXPECT_FLOAT_EQ(M(2).p_muestras->back().valor, 50.02f);
  EXPECT_FLOAT_EQ(M(2).c_m.i_a_m_SF.i_a_fr.valor_max, 50.02f);
  EXPECT_FLOAT_EQ(M(2).c_m.i_a_m_SF.i_a_fr.valor_min, 50.02f);
  // The frame carries 125.0 and the sample holds it divided by 1000.
  EXPECT_FLOAT_EQ(M(3).p_muestras->back().valor, 0.125f);  // ROCOF in Hz/s
  EXPECT_FLOAT_EQ(M(4).p_muestras->back().valor, 7.5f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(DatosSincrofasores, MaximaAndMinimaFollowTheFrames) {
  Configura(1, 0);
  for (auto [mod, freq] : {std::pair{10.0f, 49.9f}, {30.0f, 50.1f}, {20.0f, 3.0f}, {5.0f, 49.8f}}) {
    // In the third frame 3.0 would be the lowest frequency if it counted; the fourth, 49.8, shows
    // that the minimum still moves afterwards. The modulus of 30 comes second and must survive the
    // smaller ones that follow.
    const auto t = Frame({{mod, 0}}, freq, 0, {});
    ASSERT_TRUE(LeeTramaDatosSincrofasores(t.data(), t.size(), ld_));
  }
  EXPECT_FLOAT_EQ(M(0).c_m.i_a_m_SF.i_a_f.modulo_max, 30.0f);
  // A frequency of 20 or less is kept as a sample but moves neither bound.
  EXPECT_FLOAT_EQ(M(1).c_m.i_a_m_SF.i_a_fr.valor_max, 50.1f);
  EXPECT_FLOAT_EQ(M(1).c_m.i_a_m_SF.i_a_fr.valor_min, 49.8f);
  EXPECT_EQ(M(1).p_muestras->size(), 4u);
}

TEST_F(DatosSincrofasores, AnglesAreBroughtIntoOneTurnWhateverTheirSize) {
  struct Caso {
    float entrada;
    float esperado;
  };
  // The turn is 6.2832, so -0.5 becomes 5.7832. The last case needs two turns: -7 + 2 * 6.2832 =
  // 5.5664.
  for (const Caso& c : {Caso{-0.5f, 5.7832f}, Caso{0.0f, 0.0f}, Caso{1.0f, 1.0f}, Caso{-6.2832f, 0.0f},
                        Caso{-7.0f, 5.5664f}}) {
    SCOPED_TRACE(c.entrada);
    EXPECT_NEAR(NormalizaAnguloSF(c.entrada), c.esperado, 1e-5);
  }
  // A huge negative angle ends at once, inside the turn.
  const float enorme = NormalizaAnguloSF(-3.0e38f);
  // Adding 6.2832 to a float near -3e38 leaves it unchanged, so adding turns one at a time would
  // never end. The upper limit is slightly above the turn to allow for rounding.
  EXPECT_GE(enorme, 0.0f);
  EXPECT_LT(enorme, 6.2833f);
  EXPECT_TRUE(std::isnan(NormalizaAnguloSF(std::numeric_limits<float>::quiet_NaN())));
}

TEST_F(DatosSincrofasores, BadFramesAppendNothing) {
  struct Caso {
    const char* nombre;
    uint16_t fasores, analogicas, format;
    int quita_magnitudes;  // the list runs out this many short
    std::vector<uint8_t> trama;
    const char* informe;
  };
  // The frames are 46 bytes except in the last row, so declared sizes of 47 and 45 miss by one
  // each way. The third frame agrees with itself, but a second analog would need 26 + 16 + 8 = 50.
  // 0x0D clears bit 0x02 and 0x0E clears bit 0x01.
  const std::vector<Caso> casos = {
      {"FRAMESIZE above the length", 2, 1, 0x0F, 0, Frame({{1, 0}, {1, 0}}, 50, 0, {1}, 47),
       "p_dts->FRAMESIZE == longitud"},
      {"FRAMESIZE below the length", 2, 1, 0x0F, 0, Frame({{1, 0}, {1, 0}}, 50, 0, {1}, 45),
       "p_dts->FRAMESIZE == longitud"},
      {"FRAMESIZE not what the configuration gives", 2, 2, 0x0F, 0, Frame({{1, 0}, {1, 0}}, 50, 0, {1}),
       "p_dts->FRAMESIZE == tam_total_calculado"},
      {"integer phasors", 2, 1, 0x0D, 0, Frame({{1, 0}, {1, 0}}, 50, 0, {1}), "p_LD->sf.cfs.FORMAT & 0x02"},
      {"rectangular phasors", 2, 1, 0x0E, 0, Frame({{1, 0}, {1, 0}}, 50, 0, {1}), "p_LD->sf.cfs.FORMAT & 0x01"},
      {"channel list too short", 2, 1, 0x0F, 1, Frame({{1, 0}, {1, 0}}, 50, 0, {1}), "it != p_LD->sf.p_sf->end()"},
      {"three bytes", 0, 0, 0x0F, 0, {0xAA, 0x01, 0x00}, "p_dts->FRAMESIZE == longitud"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LiberaMagnitudesSF(&ld_->sf);
    Configura(c.fasores, c.analogicas, c.format);
    for (int i = 0; i < c.quita_magnitudes; ++i) {
      // The magnitude is unlinked before it is deleted with its sample list, so the next
      // LiberaMagnitudesSF does not meet it again. Four channels remain for a frame that fills
      // five.
      MAGNITUD_SF* m = ld_->sf.p_sf->back();
      ld_->sf.p_sf->pop_back();
      delete m->p_muestras;
      delete m;
    }
    host().Clear();
    EXPECT_FALSE(LeeTramaDatosSincrofasores(c.trama.data(), c.trama.size(), ld_));
    // The short list runs out at the fifth channel, yet the first four must be left without
    // samples too.
    EXPECT_EQ(Muestras(), 0u);
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), c.informe)) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(DatosSincrofasores, AMagnitudeOfAnotherKindIsReportedAndItsBoundsLeftAlone) {
  // The list has an analog where the frame brings a phasor, and one magnitude too many at the end.
  // Neither fails the read: the value is stored, the phasor maximum is not touched and the surplus
  // magnitude stays empty. A list that is too short, in contrast, refuses the frame.
  ld_->sf.cfs.FORMAT = 0x0F;
  ld_->sf.cfs.PHNMR = 1;
  AnadeMagnitudSF(&ld_->sf, M_ANALOGICA, "MAL");
  AnadeMagnitudSF(&ld_->sf, M_FREQ, "FREQ");
  AnadeMagnitudSF(&ld_->sf, M_DFREQ, "DFREQ");
  AnadeMagnitudSF(&ld_->sf, M_ANALOGICA, "SOBRA");  // one more than the frame
  const auto t = Frame({{99, 0}}, 50, 0, {});
  EXPECT_TRUE(LeeTramaDatosSincrofasores(t.data(), t.size(), ld_));
  EXPECT_EQ(M(0).c_m.i_a_m_SF.i_a_f.modulo_max, 0.0f);
  EXPECT_EQ(M(0).p_muestras->size(), 1u);
  EXPECT_TRUE(M(3).p_muestras->empty());
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_m_sf->c_m.t_m_SF == M_FASOR"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "it == p_LD->sf.p_sf->end()"));
}

// The callback below captures nothing, so the frame it serves and its count of calls are kept at
// file level.
std::vector<uint8_t> g_trama;
int g_peticiones = 0;

TEST_F(DatosSincrofasores, TheDeviceIsAskedForAFrameOnlyWithACompleteFormat) {
  PAR_EQ equipo{};
  std::strcpy(equipo.nombre, "003.SF");
  LISTA_PAR_EQ lista{&equipo};
  SESION_INT sesion;
  sesion.tipo = SES_PROCOME30;
  sesion.p_equipos = &lista;
  std::strcpy(ld_->clave_LD, "003.SF");
  Configura(2, 1);

  // No protocol layer: the request fails.
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
  EXPECT_FALSE(GetDevicePideDatosSincrofasoresProcome(ld_, &sesion));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Petición mal"));

  FACHADA_PERFIL_P30 fachada;
  fachada.PideConfiguracionSincrofasores = [](SESION_INT*, PAR_EQ* e, int32_t selector, int32_t* longitud,
                                               uint8_t* buffer) {
    ++g_peticiones;
    // A wrong device, a wrong selector or no place for the answer makes the request fail, so the
    // success below proves that all of them were right.
    if (std::strcmp(e->nombre, "003.SF") != 0 || selector != kPideDatosSincrofasores) return false;
    if (longitud == nullptr || buffer == nullptr) return false;
    std::copy(g_trama.begin(), g_trama.end(), buffer);
    *longitud = static_cast<int32_t>(g_trama.size());
    return true;
  };
  FijaFachadaPerfilP30(fachada);
  g_trama = Frame({{1, -0.5f}, {2, 0}}, 50, 0, {3});
  EXPECT_TRUE(GetDevicePideDatosSincrofasoresProcome(ld_, &sesion));
  EXPECT_EQ(Muestras(), 5u);
  EXPECT_FLOAT_EQ(M(0).p_muestras->back().angulo, 5.7832f);

  ld_->sf.cfs.FORMAT = 0x07;  // integer frequency
  EXPECT_FALSE(GetDevicePideDatosSincrofasoresProcome(ld_, &sesion));
  // The count is still 1: neither the call without a protocol layer nor the one with the integer
  // format reached the callback.
  EXPECT_EQ(g_peticiones, 1);
  EXPECT_EQ(Muestras(), 5u);
  // The facade is not tied to this test, so it is emptied for those that follow.
  FijaFachadaPerfilP30(FACHADA_PERFIL_P30{});
}

// A CFG-2 frame of one PMU with those phasor and analog names (padded with
// blanks to 16), conversion words 0x100 + i, FNOM 1 and CFGCNT 9; the counts,
// NUM_PMU, FORMAT and DGNMR as given, FRAMESIZE the real size unless given.
struct Cfg2 {
  std::vector<std::string> fasores, analogicas;
  // A negative value means the real number. A given one is written in the header while the vectors
  // still decide the bytes, so a count can promise more than is there. The tests fill these
  // members by position, so their order matters.
  int phnmr = -1, annmr = -1, framesize = -1;
  uint16_t num_pmu = 1, format = 0x0F, dgnmr = 0;

  std::vector<uint8_t> Bytes() const {
    const std::size_t n = fasores.size() + analogicas.size();
    // 54 is 46 bytes before the names and 8 after the conversion words. A channel adds 16 for its
    // name and 4 for its word, so three channels give 54 + 60 = 114.
    const auto tam = static_cast<uint16_t>(54 + 20 * n);
    Trama t;
    t.U16(0xAA31).U16(framesize >= 0 ? static_cast<uint16_t>(framesize) : tam).U16(7);
    t.U32(1700000000).U32(0).U32(1000000).U16(num_pmu);
    auto texto = [&t](const std::string& s) {
      std::string r = s;
      r.resize(16, ' ');
      for (char ch : r) t.bytes().push_back(static_cast<uint8_t>(ch));
    };
    texto("  SUB NORTE");
    t.U16(7).U16(format);
    t.U16(static_cast<uint16_t>(phnmr >= 0 ? phnmr : static_cast<int>(fasores.size())));
    t.U16(static_cast<uint16_t>(annmr >= 0 ? annmr : static_cast<int>(analogicas.size())));
    t.U16(dgnmr);
    for (const auto& f : fasores) texto(f);
    for (const auto& a : analogicas) texto(a);
    // The words follow the order of the names, phasors first. The second also gets a high byte,
    // making 0x01000101, to show that all 32 bits are kept.
    for (std::size_t i = 0; i < n; ++i) t.U32(static_cast<uint32_t>(0x100 + i) | (i == 1 ? 0x01000000u : 0));
    t.U16(1).U16(9).U16(50).U16(0xBEEF);
    return t.bytes();
  }
};

TEST_F(DatosSincrofasores, ConfigurationOfTwoPhasorsAndOneAnalogGivesFiveChannels) {
  const auto trama = Cfg2{{"VA", "IA   x"}, {"P"}}.Bytes();
  ASSERT_EQ(trama.size(), 114u);
  ASSERT_TRUE(LeeTramaCfgSincrofasores(trama.data(), trama.size(), ld_));
  const CFG_SF& c = ld_->sf.cfs;
  EXPECT_EQ(c.FRAMESIZE, 114);
  EXPECT_EQ(c.SYNC, 0xAA31);
  EXPECT_EQ(c.SOC, 1700000000u);
  EXPECT_EQ(c.TIME_BASE, 1000000u);
  EXPECT_EQ(c.PHNMR, 2);
  EXPECT_EQ(c.ANNMR, 1);
  EXPECT_EQ(c.FORMAT, 0x0F);
  EXPECT_STREQ(c.STN, "  SUB NORTE     ");
  EXPECT_EQ(c.FNOM, 1);
  EXPECT_EQ(c.CFGCNT, 9);
  struct Esperado {
    const char* nombre;
    int32_t tipo;
    uint32_t factor;
  };
  // FREQ and DFREQ are not named in the frame: the reader puts them between the phasors and the
  // analogs with factor 0, so the third word, 0x102, belongs to the fifth channel. Channel names
  // lose their trailing blanks and keep the inner ones, while STN keeps its 16 characters.
  const Esperado esperados[] = {{"VA", M_FASOR, 0x100},
                                {"IA   x", M_FASOR, 0x01000101},
                                {"FREQ", M_FREQ, 0},
                                {"DFREQ", M_DFREQ, 0},
                                {"P", M_ANALOGICA, 0x102}};
  ASSERT_EQ(ld_->sf.p_sf->size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(M(i).c_m.nombre, esperados[i].nombre);
    EXPECT_EQ(M(i).c_m.t_m_SF, esperados[i].tipo);
    EXPECT_EQ(M(i).c_m.i_a_m_SF.ANUNIT, esperados[i].factor);
    EXPECT_TRUE(M(i).p_muestras->empty());
    EXPECT_EQ(M(i).p_sf_LD, &ld_->sf);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The data frames that follow are read by this configuration.
  const auto datos = Frame({{1, 0}, {2, 0}}, 50, 0, {3});
  EXPECT_TRUE(LeeTramaDatosSincrofasores(datos.data(), datos.size(), ld_));
  EXPECT_FLOAT_EQ(M(4).p_muestras->back().valor, 3.0f);
}

TEST_F(DatosSincrofasores, OddConfigurationsAreReportedAndStillRead) {
  struct Caso {
    const char* nombre;
    Cfg2 cfg;
    std::size_t extra;  // bytes beyond the frame
    const char* informe;
  };
  // One phasor gives a frame of 74 bytes and three channels. The last row declares 200 and adds
  // 126 bytes, so length and FRAMESIZE agree and what remains is the mismatch with the counts.
  // 0x0B clears bit 0x04.
  const std::vector<Caso> casos = {
      {"longer than FRAMESIZE", Cfg2{{"VA"}, {}}, 3, "p_cfs->FRAMESIZE == longitud"},
      {"two PMUs", Cfg2{{"VA"}, {}, -1, -1, -1, 2}, 0, "p_LD->sf.cfs.NUM_PMU == 1"},
      {"digital words", Cfg2{{"VA"}, {}, -1, -1, -1, 1, 0x0F, 1}, 0, "p_LD->sf.cfs.DGNMR == 0"},
      {"integer analogs", Cfg2{{"VA"}, {}, -1, -1, -1, 1, 0x0B}, 0,
       "esta_a_uno ( (void *) & (p_LD->sf.cfs.FORMAT), 2) == true"},
      {"FRAMESIZE unlike the counts", Cfg2{{"VA"}, {}, -1, -1, 200}, 126, "sizeof (cfg_cola_frame_sc)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LiberaMagnitudesSF(&ld_->sf);
    host().Clear();
    auto trama = c.cfg.Bytes();
    trama.resize(trama.size() + c.extra, 0);
    EXPECT_TRUE(LeeTramaCfgSincrofasores(trama.data(), trama.size(), ld_));
    EXPECT_EQ(ld_->sf.p_sf->size(), 3u);
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), c.informe)) << testing::PrintToString(TextosCajas());
  }
}

// The device's counts are not trusted beyond the bytes that arrived.
TEST_F(DatosSincrofasores, ConfigurationsShorterThanTheirCountsAreRefusedWhole) {
  const auto buena = Cfg2{{"VA", "IA"}, {"P"}}.Bytes();
  struct Caso {
    const char* nombre;
    std::vector<uint8_t> trama;
  };
  auto corta = [&buena](std::size_t n) { return std::vector<uint8_t>(buena.begin(), buena.begin() + n); };
  // The fixed part ends at byte 46, the names at 94, the words at 106 and FNOM at 108, so the cuts
  // at 45 and 107 are one byte short. The inflated rows keep a FRAMESIZE that matches their bytes,
  // and the count alone gives them away: 3000 phasors would need 60000 bytes.
  const std::vector<Caso> casos = {
      {"empty", {}},
      {"fixed part cut", corta(45)},
      {"names cut", corta(70)},
      {"conversion words cut", corta(100)},
      {"FNOM cut", corta(107)},
      {"inflated phasor count", Cfg2{{"VA", "IA"}, {"P"}, 3000}.Bytes()},
      {"inflated analog count", Cfg2{{"VA", "IA"}, {"P"}, -1, 65535}.Bytes()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LiberaMagnitudesSF(&ld_->sf);
    ld_->sf.cfs = CFG_SF{};
    // A marker: if the reader stored the new header before checking the rest, PHNMR would no
    // longer be 4.
    ld_->sf.cfs.PHNMR = 4;
    host().Clear();
    // A copy of exactly the bytes that arrived, so the sanitizers see any read past them.
    std::vector<uint8_t> llegado(c.trama);
    // An empty frame goes in as a null pointer with length 0, which the reader must refuse without
    // reading through it.
    EXPECT_FALSE(LeeTramaCfgSincrofasores(llegado.empty() ? nullptr : llegado.data(), llegado.size(), ld_));
    EXPECT_EQ(ld_->sf.p_sf, nullptr);
    EXPECT_EQ(ld_->sf.cfs.PHNMR, 4) << "the configuration is left as it was";
    EXPECT_FALSE(TextosCajas().empty());
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
