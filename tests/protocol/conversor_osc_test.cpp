// A disturbance record kept in "prueba.osc" to COMTRADE, from files built
// here octet by octet (most significant octet first) and read back with the
// tests' own COMTRADE reader.

#include "protocol/conversor_osc.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::comtrade::Instante;
using prueba::comtrade::Registro;

const char kDisparo[] = "01/03/2024,00:00:00.010000";
const char kInicio[] = "29/02/2024,23:59:59.970000";

void Pon16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}

void Pon32(std::vector<uint8_t>& b, uint32_t v) {
  Pon16(b, static_cast<uint16_t>(v >> 16));
  Pon16(b, static_cast<uint16_t>(v));
}

void PonReal(std::vector<uint8_t>& b, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  Pon32(b, static_cast<uint32_t>(bits >> 32));
  Pon32(b, static_cast<uint32_t>(bits));
}

struct Marca {
  uint16_t tap;
  uint8_t inf, dpi;
};

struct Canal {
  std::string nombre = "IA  ";
  std::string unidad = "A  ";
  double rpv = 1, rsv = 1, rfa = 1;
  std::vector<int16_t> muestras;
};

// A record file: header, the initial tags, the changes and their end (when
// there are digital channels), the channels.
struct Osc {
  std::string texto = "OSC";
  uint16_t intervalo = 1389;
  uint16_t noe = 0;
  std::vector<Marca> iniciales;
  std::vector<Marca> cambios;
  bool con_fin = true;
  std::vector<Canal> canales;
  std::optional<uint16_t> noc;  // what the header says, when not the channels'

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b;
    Pon32(b, static_cast<uint32_t>(texto.size()));
    b.insert(b.end(), texto.begin(), texto.end());
    PonReal(b, 1.0);
    const uint16_t n = noc.value_or(static_cast<uint16_t>(canales.size()));
    Pon16(b, n);
    Pon16(b, static_cast<uint16_t>(iniciales.size()));
    Pon16(b, noe);
    Pon16(b, intervalo);
    Pon16(b, intervalo == 1389 ? 60 : 50);
    Pon32(b, n);
    auto marca = [&b](const Marca& m) {
      Pon16(b, m.tap);
      b.push_back(m.inf);
      b.push_back(m.dpi);
    };
    for (const Marca& m : iniciales) marca(m);
    for (const Marca& m : cambios) marca(m);
    if (!iniciales.empty() && con_fin) marca({0, 0, 0});
    for (const Canal& c : canales) {
      Pon32(b, static_cast<uint32_t>(c.nombre.size()));
      b.insert(b.end(), c.nombre.begin(), c.nombre.end());
      Pon32(b, static_cast<uint32_t>(c.unidad.size()));
      b.insert(b.end(), c.unidad.begin(), c.unidad.end());
      PonReal(b, c.rpv);
      PonReal(b, c.rsv);
      PonReal(b, c.rfa);
      Pon32(b, static_cast<uint32_t>(c.muestras.size()));
      for (int16_t s : c.muestras) Pon16(b, static_cast<uint16_t>(s));
    }
    return b;
  }
};

class ConversorOsc : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld_ = CreaLD();
    // The device's channels: the second was not received in the last collection.
    CanalEquipo("IA", "A", true);
    CanalEquipo("IB", "A", false);
    CanalEquipo("IC", "A", true);
    CanalEquipo("VA", "kV", true);
    // Its first DSDSLEDS setting names the digital signals by INF.
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJUSTES");
    NODO_AJUSTE* a = prueba::Ajuste(ld_, ld_->p_grp_ajs, "SDSLEDS", DSDSLEDS, false);
    auto* r = NuevoRegistro<ADIC_SDSLEDS>();
    r->num_sds_elems_log = 3;
    r->sds_elems_log = NuevoRegistro<OPCION_ENUM>(3);
    const char* textos[] = {"Disparo", "Arranque", "Cierre ñ"};
    for (int i = 0; i < 3; ++i) {
      r->sds_elems_log[i].valor = 5 + i;
      prueba::Copia(r->sds_elems_log[i].texto, textos[i]);
    }
    a->inf_adic.p_adic_SdsLeds = r;
    IniciaListaAgrAju(ld_->p_grp_ajs);
  }
  void TearDown() override {
    LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }

  void CanalEquipo(const char* nombre, const char* unidad, bool recibido) {
    CANAL_OSCILO& c = ld_->canales_oscilos[ld_->num_canales_oscilos++];
    prueba::Copia(c.acro, nombre);
    c.numero = ld_->num_canales_oscilos;
    prueba::Copia(c.texto, unidad);
    c.recibido = recibido ? 1 : 0;
  }

  // The pair of the record, read back; fails the test when a side refuses.
  Registro Convierte(const Osc& osc) {
    const std::vector<uint8_t> b = osc.Bytes();
    EXPECT_TRUE(ConvierteDatosOscAComtrade(b.data(), b.size(), ld_, kDisparo, kInicio, &par_));
    std::string error;
    auto l = prueba::comtrade::Lee(par_.cfg, par_.dat, &error);
    EXPECT_TRUE(l) << error << "\n" << par_.cfg;
    return l.value_or(Registro{});
  }

  bool Reportado(const std::string& expresion) const {
    const std::string fin = "Aserción fallida: " + expresion;
    for (const std::string& t : TextosCajas()) {
      if (t.size() >= fin.size() && t.compare(t.size() - fin.size(), fin.size(), fin) == 0) return true;
    }
    return false;
  }

  // Digital states of every sample, one text each.
  static std::vector<std::string> Estados(const Registro& r) {
    std::vector<std::string> e;
    for (const auto& m : r.muestras) {
      std::string s;
      for (int d : m.digitales) s += static_cast<char>('0' + d);
      e.push_back(s);
    }
    return e;
  }

  LOGICAL_DEVICE* ld_ = nullptr;
  PAR_COMTRADE par_;
};

TEST_F(ConversorOsc, RecordGivesRescaledChannelsDigitalStatesAndTimes) {
  Osc osc;
  osc.noe = 8;
  osc.iniciales = {{0, 5, 1}, {0, 6, 2}};
  // Sample 3: channel 2's change before channel 1's. Sample 5: a signal no
  // channel carries. Sample 6: channel 1 back.
  osc.cambios = {{3, 6, 1}, {3, 5, 2}, {5, 99, 2}, {6, 5, 1}};
  Canal ia;
  ia.muestras = {-100, 0, 100, 300, 200, 50, -50, 0};
  Canal ic;
  ic.nombre = "ICxx";
  ic.rpv = 2.0;
  ic.rsv = 0.5;
  ic.rfa = 2.0;
  ic.muestras = {1, 2, 3, 4, 5, 6, 7, 8};
  Canal va;
  va.nombre = "VA  ";
  va.unidad = "kV ";
  va.rpv = 3.0;
  va.muestras = std::vector<int16_t>(8, 11);
  osc.canales = {ia, ic, va};
  const Registro r = Convierte(osc);

  EXPECT_EQ(r.revision, 1999);
  EXPECT_EQ(r.estacion, "prueba2.cfg");
  EXPECT_EQ(r.dispositivo, "3");
  EXPECT_EQ(r.total, 5);
  ASSERT_EQ(r.analogicos.size(), 3u);
  // The file's channels take the device's received channels in order.
  EXPECT_EQ(r.analogicos[0].id, "IA");
  EXPECT_EQ(r.analogicos[1].id, "IC");
  EXPECT_EQ(r.analogicos[2].id, "VA");
  EXPECT_EQ(r.analogicos[1].fase, "C");  // second character of the file's channel name
  EXPECT_EQ(r.analogicos[0].componente, "");
  EXPECT_EQ(r.analogicos[2].unidad, "kV");
  // 1999 channel lines: the record's RPV and RSV, values in primary.
  EXPECT_EQ(r.analogicos[0].primario, 1.0);
  EXPECT_EQ(r.analogicos[0].secundario, 1.0);
  EXPECT_EQ(r.analogicos[1].primario, 2.0);
  EXPECT_EQ(r.analogicos[1].secundario, 0.5);
  EXPECT_EQ(r.analogicos[2].primario, 3.0);
  EXPECT_EQ(r.analogicos[1].ps, "P");
  EXPECT_EQ(r.multiplicador_tiempo, 1.0);
  EXPECT_NEAR(r.analogicos[0].a, 400.0 / 8192, 1e-6);
  EXPECT_NEAR(r.analogicos[0].b, -100.0, 1e-6);
  EXPECT_EQ(r.analogicos[0].minimo, 0);
  EXPECT_EQ(r.analogicos[0].maximo, 8192);
  // v = raw x RPV / (RSV x RFA): 2 x raw.
  EXPECT_NEAR(r.analogicos[1].b, 2.0, 1e-6);
  EXPECT_NEAR(r.analogicos[1].a, 14.0 / 8192, 1e-6);
  // All equal: multiplier 0, offset the value, every sample 0.
  EXPECT_EQ(r.analogicos[2].a, 0.0);
  EXPECT_NEAR(r.analogicos[2].b, 33.0, 1e-6);
  EXPECT_EQ(r.analogicos[2].maximo, 0);

  ASSERT_EQ(r.digitales.size(), 2u);
  EXPECT_EQ(r.digitales[0].id, "Disparo");
  EXPECT_EQ(r.digitales[0].estado_normal, 0);
  EXPECT_EQ(r.digitales[1].id, "Arranque");
  EXPECT_EQ(r.digitales[1].estado_normal, 1);

  EXPECT_EQ(r.frecuencia, 60.0);
  EXPECT_EQ(r.tasas[0].muestras_segundo, 720.0);
  EXPECT_EQ(r.tasas[0].ultima, 8);
  EXPECT_EQ(r.primera, (Instante{29, 2, 2024, 23, 59, 59, 970000}));
  EXPECT_EQ(r.disparo, (Instante{1, 3, 2024, 0, 0, 0, 10000}));
  EXPECT_EQ(r.tipo, "ASCII");

  ASSERT_EQ(r.muestras.size(), 8u);
  for (std::size_t m = 0; m < 8; ++m) {
    EXPECT_EQ(r.muestras[m].numero, static_cast<long>(m + 1));
    EXPECT_EQ(r.muestras[m].tiempo, static_cast<long>(m * 1389));
    EXPECT_NEAR(r.Valor(0, m), ia.muestras[m], r.analogicos[0].a / 2 + 1e-4) << m;
    EXPECT_NEAR(r.Valor(1, m), 2.0 * ic.muestras[m], r.analogicos[1].a / 2 + 1e-4) << m;
    EXPECT_EQ(r.muestras[m].analogicos[2], 0);
  }
  EXPECT_EQ(r.muestras[0].analogicos[0], 0);
  EXPECT_EQ(r.muestras[3].analogicos[0], 8192);
  EXPECT_EQ(r.muestras[1].analogicos[0], 2048);
  EXPECT_EQ(Estados(r), (std::vector<std::string>{"01", "01", "10", "10", "10", "00", "00", "00"}));

  EXPECT_EQ(par_.cfg.substr(0, par_.cfg.find("\r\n", 30) + 2), "prueba2.cfg, 3, 1999\r\n5, 3A, 2D\r\n");
  EXPECT_NE(par_.cfg.find("\r\n1,IA,A, ,A,0.048828125,-100,0,0,8192,1,1,P\r\n"), std::string::npos);
  EXPECT_EQ(par_.cfg.substr(par_.cfg.size() - 12), "\r\nASCII\r\n1\r\n");
  EXPECT_EQ(par_.dat.substr(0, par_.dat.find("\r\n")), "1,0,0,0,0,0,1");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The configuration as a strict COMTRADE 1999 reader takes it: every line
// split at its commas, each field where IEEE C37.111-1999 puts it and
// nothing more: 13 fields an analog channel, 5 a digital one, the time
// multiplier after the file type, and nothing after it.
TEST_F(ConversorOsc, ConfigurationIsComtrade1999FieldByField) {
  Osc osc;
  osc.noe = 3;
  osc.iniciales = {{0, 5, 1}, {0, 7, 2}};
  Canal ia;
  ia.rpv = 2000.0;
  ia.rsv = 5.0;
  ia.rfa = 0.25;
  ia.muestras = {-8, 0, 8};
  Canal va;
  va.nombre = "VA  ";
  va.unidad = "kV ";
  va.rpv = 132.0;
  va.rsv = 0.5;
  va.muestras = {1, 1, 1};
  osc.canales = {ia, va};
  const std::vector<uint8_t> b = osc.Bytes();
  PAR_COMTRADE par;
  ASSERT_TRUE(ConvierteDatosOscAComtrade(b.data(), b.size(), ld_, kDisparo, kInicio, &par));

  ASSERT_GE(par.cfg.size(), 2u);
  EXPECT_EQ(par.cfg.substr(par.cfg.size() - 2), "\r\n");  // every line ends in CR LF
  std::vector<std::vector<std::string>> lineas;
  for (std::size_t p = 0; p < par.cfg.size();) {
    const std::size_t f = par.cfg.find("\r\n", p);
    ASSERT_NE(f, std::string::npos) << par.cfg.substr(p);
    const std::string linea = par.cfg.substr(p, f - p);
    ASSERT_EQ(linea.find('\n'), std::string::npos);
    std::vector<std::string> campos;
    for (std::size_t q = 0;;) {
      const std::size_t coma = linea.find(',', q);
      campos.push_back(linea.substr(q, coma == std::string::npos ? std::string::npos : coma - q));
      if (coma == std::string::npos) break;
      q = coma + 1;
    }
    lineas.push_back(campos);
    p = f + 2;
  }
  using Campos = std::vector<std::string>;
  const std::vector<Campos> esperadas = {
      {"prueba2.cfg", " 2", " 1999"},
      {"4", " 2A", " 2D"},
      // An, ch_id, ph, ccbm, uu, a, b, skew, min, max, primary, secondary, PS
      {"1", "IA", "A", " ", "A", "3.125", "-12800", "0", "0", "8192", "2000", "5", "P"},
      // The device's second received channel, the phase from the file's name.
      {"2", "IC", "A", " ", "A", "0", "264", "0", "0", "0", "132", "0.5", "P"},
      // Dn, ch_id, ph, ccbm, y
      {"1", "Disparo", "", "", "0"},
      {"2", "Cierre \xF1", "", "", "1"},
      {"60"},
      {"1"},
      {"720", "3"},
      {"29/02/2024", "23:59:59.970000"},
      {"01/03/2024", "00:00:00.010000"},
      {"ASCII"},
      {"1"},
  };
  EXPECT_EQ(lineas, esperadas);
  // v = raw x RPV / (RSV x RFA): a x + b is the primary value.
  const Registro r = Convierte(osc);
  ASSERT_EQ(r.muestras.size(), 3u);
  EXPECT_NEAR(r.Valor(0, 0), -8 * 2000.0 / (5.0 * 0.25), 0.01);
  EXPECT_NEAR(r.Valor(0, 2), 8 * 2000.0 / (5.0 * 0.25), 0.01);
}

// Sample x of a channel reads a x + b, and the value read is within half a
// step (a / 2) of the device's own, raw x RPV / (RSV x RFA): for ranges far
// below 0.004 (a multiplier that six decimals write as 0), for offsets that
// dwarf the step (16-bit samples rescaled to 0..8192 need more digits than a
// float holds), and for ranges near a float's limit.
TEST_F(ConversorOsc, EveryValueReadsBackWithinHalfAStep) {
  auto rampa = [](int desde, int n) {
    std::vector<int16_t> m;
    for (int k = 0; k < n; ++k) m.push_back(static_cast<int16_t>(desde + k));
    return m;
  };
  // The device sends its factors as 32-bit reals.
  auto f32 = [](double d) { return static_cast<double>(static_cast<float>(d)); };
  struct Caso {
    const char* que;
    double rpv, rsv, rfa;
    std::vector<int16_t> muestras;
  };
  const Caso casos[] = {
      {"0.003000 to 0.003039", f32(0.000001), 1, 1, rampa(3000, 40)},
      {"a range of 1e-9", f32(1e-12), 1, 1, {-500, 0, 500, 250, -1, 1}},
      {"offset of 32,768 steps of 3.3", f32(3.3), 1, 1, rampa(-32768, 40)},
      {"offset of 32,000 steps of 0.1001", f32(0.1001), 1, 1, rampa(32000, 40)},
      {"ratio 2 / (0.5 x 2)", 2.0, 0.5, 2.0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"negative ratio", -1.0, 3.0, 0.125, {-7, 1001, 4039, -20000, 3}},
      {"the whole 16 bits", f32(1.7), 1, 1, {-32768, 32767, 0, -1, 1, 12345, -23456}},
      {"near a float's limit", 1.0e34, 1, 1, {-32768, 32767, 0, 7, -7}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Osc osc;
    osc.noe = static_cast<uint16_t>(c.muestras.size());
    Canal ia;
    ia.rpv = c.rpv;
    ia.rsv = c.rsv;
    ia.rfa = c.rfa;
    ia.muestras = c.muestras;
    osc.canales = {ia};
    const Registro r = Convierte(osc);
    ASSERT_EQ(r.muestras.size(), c.muestras.size());
    const double a = r.analogicos[0].a;
    EXPECT_GT(a, 0.0) << par_.cfg;
    for (std::size_t m = 0; m < c.muestras.size(); ++m) {
      const long double valor = static_cast<long double>(c.muestras[m]) * c.rpv / (static_cast<long double>(c.rsv) * c.rfa);
      // What double arithmetic in the reader adds is some 1e-16 of the value.
      EXPECT_LE(std::fabs(static_cast<long double>(r.Valor(0, m)) - valor), a / 2 + std::fabs(valor) * 1e-13L)
          << "sample " << m << " raw " << c.muestras[m] << " a " << a << " b " << r.analogicos[0].b;
    }
  }
}

// Each change applies at its own sample, whatever order the file gives;
// one that names no channel, or a sample beyond the record, changes nothing.
TEST_F(ConversorOsc, TagsApplyAtTheirOwnSample) {
  struct Caso {
    const char* que;
    std::vector<Marca> cambios;
    std::vector<std::string> estados;
  };
  const Caso casos[] = {
      {"in sample order", {{2, 5, 2}, {4, 6, 1}}, {"01", "11", "11", "10"}},
      {"out of sample order", {{4, 6, 1}, {2, 5, 2}}, {"01", "11", "11", "10"}},
      {"same sample, second channel first", {{2, 6, 1}, {2, 5, 2}}, {"01", "10", "10", "10"}},
      {"same signal twice in a sample: the later wins", {{3, 5, 2}, {3, 5, 1}}, {"01", "01", "01", "01"}},
      {"a signal of no channel", {{2, 99, 2}, {3, 5, 2}}, {"01", "01", "11", "11"}},
      {"position 0 before the first sample", {{0, 6, 1}}, {"00", "00", "00", "00"}},
      {"beyond the last sample", {{9, 5, 2}}, {"01", "01", "01", "01"}},
  };
  for (const Caso& c : casos) {
    Osc osc;
    osc.noe = 4;
    osc.iniciales = {{0, 5, 1}, {0, 6, 2}};
    osc.cambios = c.cambios;
    Canal ia;
    ia.muestras = {1, 2, 3, 4};
    osc.canales = {ia};
    EXPECT_EQ(Estados(Convierte(osc)), c.estados) << c.que;
  }
  // No digital channels: no tags are read, no digital lines are written.
  Osc osc;
  osc.noe = 2;
  Canal ia;
  ia.muestras = {1, 2};
  osc.canales = {ia};
  const Registro r = Convierte(osc);
  EXPECT_EQ(r.n_digitales, 0);
  EXPECT_EQ(r.muestras[1].digitales.size(), 0u);
}

TEST_F(ConversorOsc, SampleIntervalGivesRateAndLineFrequency) {
  const struct {
    uint16_t intervalo;
    double tasa, frecuencia;
  } casos[] = {{1389, 720, 60}, {1667, 600, 50}, {1000, 1000, 83}, {65535, 15, 1}};
  for (const auto& c : casos) {
    Osc osc;
    osc.intervalo = c.intervalo;
    osc.noe = 3;
    Canal ia;
    ia.muestras = {1, 2, 3};
    osc.canales = {ia};
    const Registro r = Convierte(osc);
    EXPECT_EQ(r.tasas[0].muestras_segundo, c.tasa) << c.intervalo;
    EXPECT_EQ(r.frecuencia, c.frecuencia) << c.intervalo;
    EXPECT_EQ(r.muestras[2].tiempo, 2L * c.intervalo);
  }
}

// Files that are cut, claim more than they hold or carry no usable values:
// refused with the reason reported, nothing converted.
TEST_F(ConversorOsc, FaultyRecordsAreRefused) {
  auto base = [] {
    Osc osc;
    osc.noe = 3;
    osc.iniciales = {{0, 5, 1}};
    Canal ia;
    ia.muestras = {1, 2, 3};
    osc.canales = {ia};
    return osc;
  };
  struct Caso {
    const char* que;
    std::vector<uint8_t> bytes;
    const char* reporte;  // null: refused without a word
  };
  std::vector<Caso> casos;
  {
    Osc o = base();
    o.texto = "OSD";
    casos.push_back({"header text OSD", o.Bytes(), nullptr});
  }
  {
    std::vector<uint8_t> b = base().Bytes();
    b.resize(20);
    casos.push_back({"header cut", b, "n == 1"});
  }
  {
    Osc o = base();
    o.intervalo = 0;
    casos.push_back({"interval 0", o.Bytes(), "intervalo != 0"});
  }
  {
    Osc o = base();
    o.canales[0].rsv = 0.0;
    casos.push_back({"RSV x RFA of 0", o.Bytes(), "rsv * rfa != 0"});
  }
  {
    Osc o = base();
    o.canales[0].rpv = std::numeric_limits<double>::quiet_NaN();
    casos.push_back({"RPV not a number", o.Bytes(), "rsv * rfa != 0"});
  }
  {
    Osc o = base();
    o.canales[0].rpv = 3.0e38;
    o.canales[0].muestras = {-32768, 0, 32767};
    casos.push_back({"values beyond a float's range", o.Bytes(), "rsv * rfa != 0"});
  }
  {
    Osc o = base();
    o.iniciales.assign(257, Marca{0, 5, 1});
    casos.push_back({"more digital channels than signals", o.Bytes(), "n_digitales <= 256"});
  }
  {
    Osc o = base();
    o.noe = 60000;
    casos.push_back({"samples beyond the file", o.Bytes(), "n == 1"});
  }
  {
    Osc o = base();
    o.noc = 65535;
    casos.push_back({"channels beyond the file", o.Bytes(), "n == 1"});
  }
  {
    Osc o = base();
    o.canales.clear();
    o.con_fin = false;
    casos.push_back({"tags without their end", o.Bytes(), "n == 1"});
  }
  {
    Osc o = base();
    for (int i = 0; i < 2; ++i) o.canales.push_back(o.canales[0]);
    o.canales[0].nombre = "IA";
    casos.push_back({"channel name of 2 characters", o.Bytes(), "n == 1"});
  }
  {
    Osc o = base();
    for (int i = 0; i < 3; ++i) o.canales.push_back(o.canales[0]);
    casos.push_back({"more channels than the device received", o.Bytes(), "canal != NULL"});
  }
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    host().Clear();
    PAR_COMTRADE par{"x", "y"};
    EXPECT_FALSE(ConvierteDatosOscAComtrade(c.bytes.data(), c.bytes.size(), ld_, kDisparo, kInicio, &par));
    EXPECT_TRUE(par.cfg.empty() && par.dat.empty());
    if (c.reporte == nullptr) {
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      EXPECT_TRUE(Reportado(c.reporte)) << testing::PrintToString(TextosCajas());
    }
  }
}

TEST_F(ConversorOsc, DigitalNamesWithoutTheDeviceSettings) {
  Osc osc;
  osc.noe = 1;
  osc.iniciales = {{0, 6, 2}, {0, 42, 1}};
  Canal ia;
  ia.muestras = {1};
  osc.canales = {ia};
  // An INF the setting does not list.
  Registro r = Convierte(osc);
  EXPECT_EQ(r.digitales[1].id, "<<!!op=42 >>");

  // A device without a DSDSLEDS setting: reported, the channels named by INF.
  LOGICAL_DEVICE* sin = CreaLD();
  sin->num_canales_oscilos = ld_->num_canales_oscilos;
  std::memcpy(sin->canales_oscilos, ld_->canales_oscilos, sizeof sin->canales_oscilos);
  sin->p_grp_ajs = prueba::GrupoAju(sin, nullptr, "AJUSTES");
  prueba::AjusteFloat(sin, sin->p_grp_ajs, "IAJSNOMINAL_IABC", false);
  IniciaListaAgrAju(sin->p_grp_ajs);
  std::swap(ld_, sin);
  host().Clear();
  r = Convierte(osc);
  EXPECT_EQ(r.digitales[0].id, "INF 6");
  EXPECT_TRUE(Reportado("p_ajuste != NULL && sds_elems_log != NULL"));

  // Settings not built: the user is told.
  ld_->p_grp_ajs->grupo_inicializado = false;
  host().Clear();
  r = Convierte(osc);
  EXPECT_EQ(r.digitales[1].id, "INF 42");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
  ld_->p_grp_ajs->grupo_inicializado = true;
  std::swap(ld_, sin);
  LiberaLD(sin);
}

// The files of the program's temporary folder.
class ConversorOscFicheros : public ConversorOsc {
 protected:
  void SetUp() override {
    ConversorOsc::SetUp();
    configuracion_.emplace();
    ASSERT_TRUE(configuracion_->cfg().PreparaDirectorios());
    tmp_ = configuracion_->cfg().GetPathTmp();
    fs::create_directories(tmp_);
  }
  void TearDown() override {
    configuracion_.reset();
    ConversorOsc::TearDown();
  }
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
  fs::path tmp_;
};

// A record of two samples of one channel and one state.
Osc OscDosMuestras() {
  Osc osc;
  osc.noe = 2;
  osc.iniciales = {{0, 7, 2}};
  Canal ia;
  ia.muestras = {-5, 5};
  osc.canales = {ia};
  return osc;
}

TEST_F(ConversorOscFicheros, ReadsPruebaOscAndWritesTheWindowsPairBesideIt) {
  Osc osc = OscDosMuestras();
  const std::vector<uint8_t> b = osc.Bytes();
  prueba::EscribeFichero(tmp_ / "prueba.osc", std::string(b.begin(), b.end()));
  ASSERT_TRUE(ConvierteOscAComtrade(kDisparo, kInicio, ld_));
  const std::string cfg = prueba::LeeFichero(tmp_ / "prueba2.cfg");
  const std::string dat = prueba::LeeFichero(tmp_ / "prueba2.dat");
  EXPECT_NE(cfg.find("\r\n1,Cierre \xF1,,,1\r\n"), std::string::npos);  // Windows-1252
  EXPECT_EQ(dat, "1,0,0,1\r\n2,1389,8192,1\r\n");
  std::string error;
  EXPECT_TRUE(prueba::comtrade::Lee(cfg, dat, &error)) << error;
  EXPECT_TRUE(TextosCajas().empty());

  // A header that does not read "OSC": false without a word, nothing written.
  fs::remove(tmp_ / "prueba2.cfg");
  fs::remove(tmp_ / "prueba2.dat");
  osc.texto = "OSD";
  const std::vector<uint8_t> d = osc.Bytes();
  prueba::EscribeFichero(tmp_ / "prueba.osc", std::string(d.begin(), d.end()));
  EXPECT_FALSE(ConvierteOscAComtrade(kDisparo, kInicio, ld_));
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_FALSE(fs::exists(tmp_ / "prueba2.cfg"));
  EXPECT_FALSE(fs::exists(tmp_ / "prueba2.dat"));

  // No record file.
  fs::remove(tmp_ / "prueba.osc");
  EXPECT_FALSE(ConvierteOscAComtrade(kDisparo, kInicio, ld_));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Fichero .osc no se puede abrir"});
}

// The pair is written over the old one whole, file by file.
TEST_F(ConversorOscFicheros, ThePairReplacesTheOldFilesWhole) {
  const std::vector<uint8_t> b = OscDosMuestras().Bytes();
  prueba::EscribeFichero(tmp_ / "prueba.osc", std::string(b.begin(), b.end()));
  for (const char* nombre : {"prueba2.cfg", "prueba2.dat"}) {
    SCOPED_TRACE(nombre);
    prueba::CompruebaSustitucionEntera(tmp_ / nombre, [&] { ConvierteOscAComtrade(kDisparo, kInicio, ld_); });
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
