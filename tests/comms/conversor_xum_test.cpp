// XUM-kind records to COMTRADE 1991 ASCII, from records built here octet by
// octet and read back with the tests' own COMTRADE reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comms/conversores_oscilos.h"
#include "core/TarsyCfg.h"
#include "core/info_ms.h"
#include "core/traductor.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::comtrade::Instante;
using prueba::comtrade::Registro;

void Pon16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void Pon32(std::vector<uint8_t>& b, uint32_t v) {
  Pon16(b, static_cast<uint16_t>(v));
  Pon16(b, static_cast<uint16_t>(v >> 16));
}

// A record as the device and the fetch leave it: the 68-octet common part,
// the format's header, then the samples.
struct RegistroXUM {
  uint16_t banderas = 0;
  uint32_t mascara = 0;
  uint16_t frecuencia = 50;
  std::string inicio = "03/01/24,00:00:00.010";
  std::string disparo = "03/01/24,00:00:00.050";
  uint16_t formato = 15555;
  std::vector<uint8_t> cabecera;  // from octet 68
  std::vector<uint8_t> muestras;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    Pon16(b, banderas);
    Pon32(b, mascara);
    Pon16(b, frecuencia);
    for (const std::string* t : {&inicio, &disparo}) {
      std::string h = *t;
      h.resize(21, '\0');
      b.insert(b.end(), h.begin(), h.end());
    }
    b.resize(62, 0xEE);  // device octets nobody reads
    Pon16(b, formato);
    b.resize(68, 0xEE);
    b.insert(b.end(), cabecera.begin(), cabecera.end());
    b.insert(b.end(), muestras.begin(), muestras.end());
    return b;
  }
};

// One sample: the analog values, the differential and restraint values
// (kept more significant half first) and the digital words.
void PonMuestra(std::vector<uint8_t>& b, const std::vector<int16_t>& analogicos, const std::vector<uint32_t>& dobles,
                const std::vector<uint16_t>& palabras) {
  for (int16_t v : analogicos) Pon16(b, static_cast<uint16_t>(v));
  for (uint32_t v : dobles) {
    Pon16(b, static_cast<uint16_t>(v >> 16));
    Pon16(b, static_cast<uint16_t>(v));
  }
  for (uint16_t w : palabras) Pon16(b, w);
}

// The analog value k of sample m, easy to tell apart.
int16_t Valor(uint32_t m, std::size_t k) {
  return static_cast<int16_t>(static_cast<int>(m % 97) * (static_cast<int>(k) + 1) - 40 * static_cast<int>(k));
}

INFO_MS* Fila(int mod, int smod, int feat) {
  MODELO_OSC m{mod, smod, feat};
  INFO_MS* ms = BuscaInfoMs(&m);
  EXPECT_NE(ms, nullptr);
  return ms;
}

class ConversorXUM : public prueba::PruebaConEntorno {
 protected:
  // The converted pair, read back; fails the test when either side refuses.
  Registro Convierte(const RegistroXUM& r, const INFO_MS* ms, char codigo, bool neutro) {
    const std::vector<uint8_t> bytes = r.Bytes();
    PAR_COMTRADE par;
    EXPECT_TRUE(ConvierteRegistroXUM(bytes.data(), bytes.size(), *ms, codigo, neutro, &par));
    par_ = par;
    std::string error;
    auto leido = prueba::comtrade::Lee(par.cfg, par.dat, &error);
    EXPECT_TRUE(leido) << error << "\n" << par.cfg;
    return leido.value_or(Registro{});
  }

  bool Reportado(const std::string& expresion) const {
    for (const std::string& t : TextosCajas()) {
      const std::string fin = "Aserción fallida: " + expresion;
      if (t.size() >= fin.size() && t.compare(t.size() - fin.size(), fin.size(), fin) == 0) return true;
    }
    return false;
  }

  PAR_COMTRADE par_;
};

// A FIFO given as the record a converter reads is refused at once and
// named: the conversion fails as for a file that cannot be opened, and never
// waits. Each runs in a child process, so that one that waits is ended
// instead of the test.
TEST_F(ConversorXUM, AFifoGivenAsTheRecordIsRefusedAtOnceAndNamed) {
  const struct Caso {
    const char* fifo;
    std::function<bool(const char*)> convierte;  // true: it failed
  } casos[] = {
      {"tubo.xum",
       [](const char* path) {
         INFO_MS ms{};
         return ConvierteOsciloXUMAComtrade(path, &ms, 0) == 0;
       }},
      {"tubo_cfg.puq",
       [](const char* path) {
         std::vector<uint8_t> cfg;
         return GeneraCFGComtradePUQ(path, 1, 1, &cfg, 1.0, 0) == -10;
       }},
      {"tubo_dat.puq",
       [](const char* path) {
         std::vector<uint8_t> dat;
         return GeneraDATComtradePUQ(path, 1, 1, &dat) == -10;
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fifo);
    const std::string fifo = (dir() / c.fifo).string();
    prueba::CompruebaFifoRechazada(fifo, [&] { return c.convierte(fifo.c_str()); });
  }
}

// Kind 3, format 27030: features 1 (a current) and 29 (a voltage), group 2 of
// the differential flags, 1975 samples.
TEST_F(ConversorXUM, KindThreeRecordGivesEveryChannelScaledAndTimed) {
  INFO_MS* ms = Fila(3, 'A', 0);
  ASSERT_NE(ms, nullptr);
  RegistroXUM r;
  r.banderas = 0x0002 | 0x0100;  // group 2; bits above the fourth are no group for kind 3
  r.mascara = (1u << 0) | (1u << 28);
  r.formato = 27030;
  Pon16(r.cabecera, 200);  // CT
  for (uint16_t vt : {1000, 2000, 3000, 4000}) Pon16(r.cabecera, vt);
  const int analogicos = 6;
  int16_t minimo[analogicos];
  int16_t maximo[analogicos];
  for (int k = 0; k < analogicos; ++k) minimo[k] = 32767, maximo[k] = -32768;
  for (uint32_t m = 0; m < 1975; ++m) {
    std::vector<int16_t> a;
    for (int k = 0; k < analogicos; ++k) {
      a.push_back(Valor(m, static_cast<std::size_t>(k)));
      minimo[k] = std::min(minimo[k], a.back());
      maximo[k] = std::max(maximo[k], a.back());
    }
    // The first differential value of the first sample: halves 0x8000 and 0x0001.
    std::vector<uint32_t> dobles = {m == 0 ? 0x80000001u : m, 7, 8, 9, 10, 11};
    std::vector<uint16_t> palabras(11, 0);
    if (m == 1) palabras[0] = 0x0001, palabras[1] = 0x0001;  // positions 0 and 16
    PonMuestra(r.muestras, a, dobles, palabras);
  }
  const Registro c = Convierte(r, ms, '1', false);

  EXPECT_EQ(c.revision, 1991);
  EXPECT_EQ(c.estacion, "Oscilos VANTOR");
  EXPECT_EQ(c.dispositivo, "XUM 1991");
  ASSERT_EQ(c.n_analogicos, 12);
  EXPECT_EQ(c.n_digitales, 175);
  // Phase A of each feature, then B, then C; then differential, then restraint.
  const char* ids[] = {"MsgIXUM_A_R 1", "MsgAjsCanalVA 29", "MsgIXUM_B_S 1", "MsgAjsCanalVB 29", "MsgIXUM_C_T 1",
                       "MsgAjsCanalVC 29", "MsgIDIF_A_B2", "MsgIDIF_B_B2", "MsgIDIF_C_B2", "MsgIFREN_A_B2",
                       "MsgIFREN_B_B2", "MsgIFREN_C_B2"};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(c.analogicos[i].numero, i + 1);
    EXPECT_EQ(c.analogicos[i].id, ids[i]);
  }
  EXPECT_EQ(c.analogicos[0].fase, "MsgLetraFaseA");
  EXPECT_EQ(c.analogicos[0].componente, "MsgP_Intensidad");
  EXPECT_EQ(c.analogicos[0].unidad, "Msg_AMPERIOS");
  EXPECT_EQ(c.analogicos[3].fase, "MsgLetraFaseB");
  EXPECT_EQ(c.analogicos[3].componente, "MsgP_Tension");
  EXPECT_EQ(c.analogicos[3].unidad, "Msg_VOLTIOS");
  // Single-precision factors, as the kind-3 devices' own tools compute them:
  // 1/460 x CT for the current, 1/75 x VT1 for feature 29, 1/460 for the rest.
  const float corriente = (1.0f / 460.0f) * 200.0f;
  const float tension = 0.013333333656191826f * 1000.0f;
  EXPECT_NEAR(c.analogicos[0].a, corriente, 1e-10);
  EXPECT_NEAR(c.analogicos[1].a, tension, 1e-9);
  EXPECT_NEAR(c.analogicos[5].a, tension, 1e-9);
  EXPECT_NEAR(c.analogicos[6].a, 1.0f / 460.0f, 1e-13);
  EXPECT_NEAR(c.analogicos[11].a, 1.0f / 460.0f, 1e-13);
  for (int k = 0; k < analogicos; ++k) {
    EXPECT_EQ(c.analogicos[k].minimo, minimo[k]) << k;
    EXPECT_EQ(c.analogicos[k].maximo, maximo[k]) << k;
  }
  EXPECT_EQ(c.analogicos[6].minimo, 0);
  EXPECT_EQ(c.analogicos[6].maximo, 0x80000001L);
  EXPECT_EQ(c.analogicos[9].maximo, 9);

  EXPECT_EQ(c.digitales[0].numero, 1);
  EXPECT_EQ(c.digitales[0].id, "MsgAct87_B1_A");
  EXPECT_EQ(c.digitales[15].id, "MsgFalloIntpos1");  // position 15 names nothing
  EXPECT_EQ(c.frecuencia, 50.0);
  EXPECT_EQ(c.tasas[0].muestras_segundo, 2400.0);
  EXPECT_EQ(c.tasas[0].ultima, 1975);
  EXPECT_EQ(c.primera, (Instante{1, 3, 24, 0, 0, 0, 10000}));
  EXPECT_EQ(c.disparo, (Instante{1, 3, 24, 0, 0, 0, 50000}));

  ASSERT_EQ(c.muestras.size(), 1975u);
  EXPECT_EQ(c.muestras[1].tiempo, 416);  // 1e6 / 2400 = 416.67 us, truncated
  EXPECT_EQ(c.muestras[1974].tiempo, static_cast<long>(1974.0f * (1000000.0f / 2400.0f)));
  EXPECT_EQ(c.muestras[0].analogicos[6], 2147483649L);
  for (uint32_t m : {0u, 500u, 1974u}) {
    for (int k = 0; k < analogicos; ++k) EXPECT_EQ(c.muestras[m].analogicos[k], Valor(m, k));
  }
  EXPECT_EQ(c.muestras[1].digitales[0], 1);
  EXPECT_EQ(c.muestras[1].digitales[15], 1);
  EXPECT_EQ(std::count(c.muestras[1].digitales.begin(), c.muestras[1].digitales.end(), 1), 2);
  EXPECT_EQ(std::count(c.muestras[0].digitales.begin(), c.muestras[0].digitales.end(), 1), 0);

  // The text as written: fixed widths, CR LF, and no line end after "ASCII".
  EXPECT_EQ(par_.dat.substr(0, par_.dat.find("\r\n")).substr(0, 81),
            "   1,       0,     0,   -40,   -80,  -120,  -160,  -200,2147483649,     7,     8,");
  EXPECT_EQ(par_.cfg.substr(par_.cfg.size() - 7), "\r\nASCII");
  char linea[160];
  std::snprintf(linea, sizeof linea, "\r\n  1,MsgIXUM_A_R 1,MsgLetraFaseA,MsgP_Intensidad,Msg_AMPERIOS,%0.10e,0,0,%d,%d\r\n",
                static_cast<double>(corriente), minimo[0], maximo[0]);
  EXPECT_NE(par_.cfg.find(linea), std::string::npos) << linea;
  EXPECT_EQ(par_.cfg.find("\n\n"), std::string::npos);
  EXPECT_FALSE(Reportado("FALSE"));
}


// The format's header and the sample count it gives. Samples carry their
// number plus 1000 in their first analog value, so that a start taken at the
// wrong octet shows.
TEST_F(ConversorXUM, EachFormatPlacesTheSamplesAndCountsThem) {
  struct Caso {
    bool neutro;
    int mod, smod;
    uint16_t formato;
    int ratios;     // 16-bit values after CT and VT: 0, 1 (N) or 1 + R
    uint32_t n;     // N in the header, or the samples put in the record
    uint32_t muestras;
    bool sin_cabecera;  // reported as a format with nothing to read
  };
  const Caso casos[] = {
      {false, 3, 'A', 15555, -1, 1975, 1975, true},  {false, 3, 'A', 27030, 0, 1975, 1975, false},
      {false, 3, 'A', 38595, 1, 10, 10, false},       {false, 3, 'A', 14700, -1, 1975, 1975, true},
      {true, 10, 'A', 27030, 0, 1241, 1241, false},   {true, 10, 'A', 38595, 1, 4, 4, false},
      {true, 10, 'A', 14700, 29, 3, 3, false},        {true, 10, 'A', 25545, 33, 3, 3, false},
      {true, 10, 'A', 15555, -1, 7, 7, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << (c.neutro ? "neutral " : "kind 3 ") << c.formato);
    INFO_MS* ms = Fila(c.mod, c.smod, 0);
    ASSERT_NE(ms, nullptr);
    RegistroXUM r;
    r.mascara = 1;
    r.formato = c.formato;
    if (c.ratios >= 0) {
      for (int i = 0; i < 5; ++i) Pon16(r.cabecera, 1);
      if (c.ratios >= 1) Pon16(r.cabecera, static_cast<uint16_t>(c.n));
      for (int i = 1; i < c.ratios; ++i) Pon16(r.cabecera, 1);
    }
    for (uint32_t m = 0; m < c.n; ++m) {
      PonMuestra(r.muestras, {static_cast<int16_t>(1000 + m), 0, 0}, {},
                 std::vector<uint16_t>(static_cast<std::size_t>(ms->param4), 0));
    }
    host().Clear();
    const Registro l = Convierte(r, ms, '1', c.neutro);
    ASSERT_EQ(l.muestras.size(), c.muestras);
    EXPECT_EQ(l.tasas[0].ultima, static_cast<long>(c.muestras));
    EXPECT_EQ(l.muestras.front().analogicos[0], 1000);
    EXPECT_EQ(l.muestras.back().analogicos[0], static_cast<long>(999 + c.muestras));
    EXPECT_EQ(Reportado("FALSE"), c.sin_cabecera);
    EXPECT_FALSE(Reportado("tot_osc == tot_seek"));
  }
}

// A record that claims more than it holds, or gives no period, is refused
// whole: no file is left beside it.
TEST_F(ConversorXUM, RecordsThatCannotBeConvertedLeaveNoFile) {
  INFO_MS* ms = Fila(3, 'A', 0);
  ASSERT_NE(ms, nullptr);
  auto con_muestras = [&](uint16_t formato, uint32_t cuenta, uint32_t puestas) {
    RegistroXUM r;
    r.mascara = 1;
    r.formato = formato;
    if (formato == 38595) {
      for (int i = 0; i < 5; ++i) Pon16(r.cabecera, 1);
      Pon16(r.cabecera, static_cast<uint16_t>(cuenta));
    }
    for (uint32_t m = 0; m < puestas; ++m) PonMuestra(r.muestras, {1, 2, 3}, {}, std::vector<uint16_t>(11, 0));
    return r.Bytes();
  };
  RegistroXUM sin_frecuencia;
  sin_frecuencia.frecuencia = 0;
  sin_frecuencia.formato = 38595;
  for (int i = 0; i < 6; ++i) Pon16(sin_frecuencia.cabecera, 0);
  struct Caso {
    const char* que;
    std::vector<uint8_t> registro;
    const char* reporte;
  };
  std::vector<uint8_t> cortado = con_muestras(38595, 0, 0);
  cortado.resize(50);
  std::vector<uint8_t> cabecera_cortada = con_muestras(38595, 0, 0);
  cabecera_cortada.resize(75);
  const Caso casos[] = {
      {"common header cut", cortado, "n_read == 1"},
      {"format header cut", cabecera_cortada, "n_read == 1"},
      {"count beyond the samples", con_muestras(38595, 10, 9), "tot_osc == tot_seek"},
      {"fixed count beyond the samples", con_muestras(15555, 1975, 1974), "tot_osc == tot_seek"},
      {"line frequency 0", sin_frecuencia.Bytes(), "frecuencia != 0"},
  };
  const fs::path osc = dir() / "1700000000TK.osc";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    host().Clear();
    prueba::EscribeFichero(osc, std::string(c.registro.begin(), c.registro.end()));
    EXPECT_EQ(ConvierteOsciloXUMAComtrade(osc.c_str(), ms, '1'), 0);
    EXPECT_TRUE(Reportado(c.reporte));
    EXPECT_FALSE(fs::exists(dir() / "1700000000TK.cfg"));
    EXPECT_FALSE(fs::exists(dir() / "1700000000TK.dat"));
  }
  EXPECT_EQ(ConvierteOsciloXUMAComtrade((dir() / "no_hay.osc").c_str(), ms, '1'), 0);

  // Octets after the last sample are reported and left; the pair is written.
  std::vector<uint8_t> largo = con_muestras(38595, 2, 2);
  largo.push_back(0);
  prueba::EscribeFichero(osc, std::string(largo.begin(), largo.end()));
  host().Clear();
  EXPECT_EQ(ConvierteOsciloXUMAComtrade(osc.c_str(), ms, '1'), 1);
  EXPECT_TRUE(Reportado("tot_osc == tot_seek"));
  std::string error;
  EXPECT_TRUE(prueba::comtrade::Lee(prueba::LeeFichero(dir() / "1700000000TK.cfg"),
                                    prueba::LeeFichero(dir() / "1700000000TK.dat"), &error))
      << error;
}

// The rated-current code gives the counts per ampere of the current channels.
TEST_F(ConversorXUM, RatedCurrentCodeSelectsTheCurrentBase) {
  INFO_MS* ms = Fila(3, 'A', 0);
  ASSERT_NE(ms, nullptr);
  RegistroXUM r;
  r.mascara = 1;
  r.formato = 38595;
  for (int i = 0; i < 6; ++i) Pon16(r.cabecera, i == 0 ? 1 : 0);  // CT 1, no samples
  const struct {
    char codigo;
    float base;
    bool reportado;
  } casos[] = {{'1', 460, false}, {'2', 115, false}, {'3', 115, false}, {'5', 115, false},
               {'4', 115, true},  {'X', 115, true}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    host().Clear();
    const Registro l = Convierte(r, ms, c.codigo, false);
    ASSERT_EQ(l.analogicos.size(), 3u);
    EXPECT_NEAR(l.analogicos[0].a, 1.0f / c.base, 1e-13);
    EXPECT_EQ(Reportado("FALSE"), c.reportado);
  }
}

// The neutral converter: per-feature ratios, voltages beyond the model's
// current features, the neutral phase and wider group flags.
TEST_F(ConversorXUM, NeutralConverterTakesRatiosPerFeatureAndTheNeutralPhase) {
  struct Caso {
    int mod, smod, feat;
    uint16_t formato;
    uint16_t banderas;
    uint32_t mascara;
    std::vector<std::string> ids;  // per channel, phase A first
    std::vector<double> a;
  };
  const double g = 1.0 / 460;
  const double v = 0.013333333333333334;
  // Ratios: R[k-1] = 10 + k; VT1-VT4 = 100, 200, 300, 400; CT = 7.
  const Caso casos[] = {
      {10, 'A', 0, 14700, 0, (1u << 1) | (1u << 14) | (1u << 28),
       {"MsgIXUM_A_R 2", "MsgAjsCanalVA 15", "MsgAjsCanalVA 29", "MsgIXUM_B_S 2"},
       {g * 12, v, v * 100, g * 12}},
      {10, 'A', 0, 25545, 0, (1u << 1) | (1u << 28), {"MsgIXUM_A_R 2", "MsgAjsCanalVA 29"}, {g * 12, v}},
      {10, 'A', 0, 38595, 0, (1u << 1) | (1u << 29), {"MsgIXUM_A_R 2", "MsgAjsCanalVA 30"}, {g * 7, v * 200}},
      {10, 'E', 3, 25545, 0, (1u << 28),
       {"MsgIXUM_A_R 29", "MsgIXUM_B_S 29", "MsgIXUM_C_T 29", "MsgIXUM_N_G 29"},
       {g * 39, g * 39, g * 39, g * 39}},
      {12, 'A', 0, 38595, 0x0031, 1u,
       {"MsgIXUM_A_R 1", "MsgIXUM_B_S 1", "MsgIXUM_C_T 1", "MsgIDIF_A_B1", "MsgIDIF_B_B1", "MsgIDIF_C_B1",
        "MsgIDIF_A_B5", "MsgIDIF_B_B5", "MsgIDIF_C_B5", "MsgIFREN_A_B1"},
       {g * 7, g * 7, g * 7, g, g, g, g, g, g, g}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.mod << static_cast<char>(c.smod) << c.feat << " " << c.formato);
    INFO_MS* ms = Fila(c.mod, c.smod, c.feat);
    ASSERT_NE(ms, nullptr);
    RegistroXUM r;
    r.banderas = c.banderas;
    r.mascara = c.mascara;
    r.formato = c.formato;
    Pon16(r.cabecera, 7);
    for (uint16_t vt : {100, 200, 300, 400}) Pon16(r.cabecera, vt);
    Pon16(r.cabecera, 0);  // N
    const int n_r = c.formato == 14700 ? 28 : c.formato == 25545 ? 32 : 0;
    for (int k = 1; k <= n_r; ++k) Pon16(r.cabecera, static_cast<uint16_t>(10 + k));
    host().Clear();
    const Registro l = Convierte(r, ms, '1', true);
    ASSERT_GE(l.analogicos.size(), c.ids.size());
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(l.analogicos[i].id, c.ids[i]) << i;
      EXPECT_NEAR(l.analogicos[i].a, c.a[i], c.a[i] * 1e-10) << i;
    }
    if (c.feat == 3) {
      EXPECT_EQ(l.analogicos[3].fase, "MsgLetraFaseN");
    }
    EXPECT_FALSE(Reportado("FALSE"));
  }
}

// The sample language files name every channel of the converters.
class ConversorXUMIdiomas : public ConversorXUM {
 protected:
  void SetUp() override {
    ConversorXUM::SetUp();
    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    ASSERT_GT(cfg.InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
    ASSERT_TRUE(cfg.PreparaDirectorios());
  }
  void TearDown() override {
    configuracion_.reset();
    ConversorXUM::TearDown();
  }
  void CargaIdioma(int id) {
    ReiniciaTraductor();
    configuracion_->cfg().SetIdioma(id);
    ASSERT_TRUE(InicTraductor(configuracion_->cfg().GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), id);
  }

  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(ConversorXUMIdiomas, EveryDigitalChannelKeyOfEveryModelHasItsRow) {
  const MODELO_OSC modelos[] = {{3, 'A', 0},  {3, 'C', 0},  {10, 'A', 0}, {10, 'C', 0}, {10, 'E', 3}, {11, 'A', 0},
                                {11, 'C', 0}, {11, 'C', 3}, {11, 'E', 3}, {12, 'A', 0}, {12, 'C', 0}};
  for (int idioma : {9, 10}) {
    CargaIdioma(idioma);
    std::set<std::string> faltan;
    for (const MODELO_OSC& m : modelos) {
      INFO_MS* ms = BuscaInfoMs(&m);
      ASSERT_NE(ms, nullptr);
      for (int32_t i = 0; i < ms->tam_tabla_digs; ++i) {
        const std::string nombre = ms->digitales[i].nombre;
        if (nombre.empty()) continue;
        const std::string clave = nombre.substr(0, nombre.find('|'));
        if (ObtenTraductor().BuscaEncontrado(clave.c_str(), TRD_DATOS) == nullptr) faltan.insert(clave);
      }
    }
    EXPECT_TRUE(faltan.empty()) << "language " << idioma << ": " << testing::PrintToString(faltan);
  }
}

TEST_F(ConversorXUMIdiomas, EnglishNamesTheChannels) {
  CargaIdioma(9);
  INFO_MS* ms = Fila(3, 'A', 0);
  ASSERT_NE(ms, nullptr);
  RegistroXUM r;
  r.banderas = 0x0002;
  r.mascara = 1u | (1u << 28);
  r.formato = 38595;
  for (int i = 0; i < 6; ++i) Pon16(r.cabecera, 0);
  const Registro l = Convierte(r, ms, '1', false);
  ASSERT_EQ(l.analogicos.size(), 12u);
  EXPECT_EQ(l.analogicos[0].id, "IA 1");
  EXPECT_EQ(l.analogicos[0].componente, "Current");
  EXPECT_EQ(l.analogicos[0].unidad, "A");
  EXPECT_EQ(l.analogicos[3].id, "VB 29");
  EXPECT_EQ(l.analogicos[3].fase, "B");
  EXPECT_EQ(l.analogicos[3].unidad, "V");
  EXPECT_EQ(l.analogicos[7].id, "IDIF B bar 2");
  EXPECT_EQ(l.analogicos[11].id, "IREST C bar 2");
  EXPECT_EQ(l.digitales[0].id, "87 pickup bar 1 A");
  EXPECT_EQ(l.digitales[15].id, "Breaker failure bay 1");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
