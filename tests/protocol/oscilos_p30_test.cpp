// The oscillography operations of the protocol object end to end against the
// test relay: the record lists as descriptors, the delete and print orders,
// records collected by the kind the profile names, and records sent back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/conversores_oscilos.h"
#include "comms/oscilos_cp30.h"
#include "comms/segmentos_cp30.h"
#include "core/info_ms.h"
#include "core/TarsyCfg.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "platform/cancel_source.h"
#include "platform/message_bus.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/lector_comtrade.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;
using Descriptor = CProtocoloP30::DESCRIPTOR_OSCILO;
using Octetos = std::vector<uint8_t>;

// 1 March 2024 10:20:30.536 (a Friday: day-of-week bits 5-7 set to 5).
const Octetos kHora = {0x48, 0x77, 20, 10, static_cast<uint8_t>(1 | (5 << 5)), 3, 24};
const Octetos kDisparo = {0x50, 0x77, 20, 10, 1, 3, 24};

Octetos Une(Octetos a, const Octetos& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Octetos Relleno(std::size_t n, int semilla) {
  Octetos v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(semilla + i * 13 + (i >> 8));
  return v;
}

class OscilosRele : public prueba::EquipoRele {
 protected:
  // The model's profile with these oscillography entries: list kind, record
  // kind.
  void Inicia(const std::string& modelo, const std::string& lineas = "") {
    std::ifstream in(prueba::kDirPerfiles + modelo + ".prp", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string perfil = ss.str();
    // The profile's own entries give way to these.
    const std::size_t p = perfil.find("# oscilos\r\n");
    ASSERT_NE(p, std::string::npos);
    const std::size_t fin = perfil.find("# datos tabulados", p);
    ASSERT_NE(fin, std::string::npos);
    perfil.replace(p, fin - p,
                   "# oscilos\r\n6\r\n\"OSCILOS\"\r\n\"OSC_123\",123,180\r\n\"OSC_228\",228,229\r\n\"OSC_24\",123,24\r\n"
                   "\"OSC_179\",123,179\r\n\"OSC_RARO\",123,181\r\n");
    const std::string path = (dir() / (modelo + ".prp")).string();
    prueba::EscribeFichero(path, perfil);
    // A case table starts a fresh device each time.
    equipo_en_rele_.Cierra();
    Arranca(Descripcion(path, lineas), path);
    AsdusRecibidos();
    LimpiaErrorP30();
  }
  const ERROR_P30& Error() { return *ObtenErrorP30(); }
  Descriptor DeLista(uint16_t numero) {
    Descriptor d{};
    FechaBinariaAFecha(&d.fecha, kHora.data(), kHora.size());
    d.fecha.flags = 0;
    d.horaDisparo = d.fecha;
    d.numero = numero;
    return d;
  }
};

// --- lists ---

TEST_F(OscilosRele, ListOfKind123GivesDescriptorsWithTheFrequencyOnlyOnXumDevices) {
  struct Caso {
    const char* modelo;
    uint8_t estado;
    uint8_t frecuencia_valida;
    float frecuencia;
  };
  for (const Caso c : {Caso{"RQMA4000", 0x80, 1, 60.0f}, Caso{"RQMA4000", 0x7F, 1, 50.0f},
                       Caso{"LPDF7200", 0x80, 0, 0.0f}}) {
    SCOPED_TRACE(std::string(c.modelo) + " " + std::to_string(c.estado));
    const Octetos entrada1 = Une(Une({7, 1, c.estado}, kHora), Octetos(13, 0xEE));
    const Octetos entrada2 = Une(Une({9, 0, 0}, kDisparo), Octetos(13, 0));
    ASSERT_NO_FATAL_FAILURE(Inicia(c.modelo, "lista_oscilos 123 " + Hex(Une(Une({2}, entrada1), entrada2)) + "\n"));
    std::vector<Descriptor> d;
    ASSERT_TRUE(p30().PideDescriptoresOscilos("OSC_123", &d));
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].numero, 0x107);
    EXPECT_EQ(d[1].numero, 9);
    EXPECT_EQ(d[0].fecha.anio, 2024);
    EXPECT_EQ(d[0].fecha.mes, 3);
    EXPECT_EQ(d[0].fecha.dia, 1);
    EXPECT_EQ(d[0].fecha.hora, 10);
    EXPECT_EQ(d[0].fecha.minuto, 20);
    EXPECT_EQ(d[0].fecha.segundo, 30);
    EXPECT_EQ(d[0].fecha.milisegundos, 536);
    EXPECT_EQ(d[0].horaDisparo_valida, 0);
    EXPECT_EQ(std::memcmp(&d[0].horaDisparo, &d[0].fecha, sizeof d[0].fecha), 0);
    EXPECT_EQ(d[0].num_analogicos, 0u);
    EXPECT_EQ(d[0].frecuencia_valida, c.frecuencia_valida);
    EXPECT_EQ(d[0].frecuencia, c.frecuencia);
    EXPECT_EQ(d[1].frecuencia_valida, c.frecuencia_valida);
    if (c.frecuencia_valida != 0) {
      EXPECT_EQ(d[1].frecuencia, 50.0f);
    }
  }
}

TEST_F(OscilosRele, ListOfKind228GivesTriggerTimeChannelsAndFrequency) {
  float f = 59.94f;
  Octetos frecuencia(4);
  std::memcpy(frecuencia.data(), &f, 4);
  const Octetos entrada = Une(Une(Une(kHora, kDisparo), {12, 0, 0x20, 0x01}), frecuencia);
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "lista_oscilos 228 " + Hex(Une({1}, entrada)) + "\n"));
  std::vector<Descriptor> d;
  ASSERT_TRUE(p30().PideDescriptoresOscilos("OSC_228", &d));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].horaDisparo_valida, 1);
  EXPECT_EQ(d[0].fecha.milisegundos, 536);
  EXPECT_EQ(d[0].horaDisparo.milisegundos, 544);
  EXPECT_EQ(d[0].num_analogicos, 12u);
  EXPECT_EQ(d[0].num_digitales, 0x120u);
  EXPECT_EQ(d[0].frecuencia_valida, 1);
  EXPECT_EQ(d[0].frecuencia, f);
  EXPECT_EQ(d[0].numero, 0);
}

TEST_F(OscilosRele, ListFailuresLeaveTheirCodes) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "lista_oscilos 123 01" + Hex(Octetos(22, 1)) + "\n"));
  struct Caso {
    const char* nombre;
    int codigo;
  };
  // An unknown name, an entry of another kind, a list kind neither 123 nor
  // 228 (an entry with its name alone), a list not made of whole entries.
  for (const Caso c : {Caso{"NO_HAY", ERR_FICHEROCP_NO_ENCONTRADO}, Caso{"OSCILOS", ERR_PETICIONDESCRIPTORESOSCILOS},
                       Caso{"OSC_123", ERR_PETICIONDESCRIPTORESOSCILOS}}) {
    SCOPED_TRACE(c.nombre);
    LimpiaErrorP30();
    std::vector<Descriptor> d(1);
    EXPECT_FALSE(p30().PideDescriptoresOscilos(c.nombre, &d));
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(Error().codigo, c.codigo);
  }
  // A silent device: the link code alone.
  LimpiaErrorP30();
  Orden("silencio 1000");
  std::vector<Descriptor> d;
  EXPECT_FALSE(p30().PideDescriptoresOscilos("OSC_228", &d));
  EXPECT_EQ(Error().codigo, ERR_NOCONEXION);
}

TEST_F(OscilosRele, EmptyListGivesNoDescriptors) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "lista_oscilos 228 00\n"));
  std::vector<Descriptor> d(3);
  EXPECT_TRUE(p30().PideDescriptoresOscilos("OSC_228", &d));
  EXPECT_TRUE(d.empty());
}

// Through the session facade: the list out is emptied before anything else
// and the count is the list's, 0 when the device's list cannot be had.
TEST_F(OscilosRele, TheFacadeGivesTheListWithItsCountAndCarriesTheOrder) {
  const Octetos entrada = Une(Une(Une(kHora, kDisparo), {12, 0, 0x20, 0x01}), Octetos(4, 0));
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "lista_oscilos 228 " + Hex(Une({1}, entrada)) + "\n"));
  std::vector<Descriptor> d(3);
  int32_t n = 9;
  ASSERT_TRUE(PideDescriptoresOscilosP30(&sesion_, &equipo_, "OSC_228", &d, &n));
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(n, 1);
  n = 9;
  EXPECT_FALSE(PideDescriptoresOscilosP30(&sesion_, &equipo_, "NO_HAY", &d, &n));
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(n, 0);
  host().Clear();
  AsdusRecibidos();
  EXPECT_TRUE(OrdenOscilosP30(&sesion_, &equipo_, CProtocoloP30::kImprimeOscilos, {DeLista(0x300)}));
  const auto asdus = AsdusRecibidos();
  ASSERT_FALSE(asdus.empty());
  EXPECT_EQ(asdus.front()[0], 152);
}

// --- orders ---

TEST_F(OscilosRele, OrdersCarryNumberAndTimeTagWithoutDayOfWeek) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  std::vector<Descriptor> d;
  for (uint16_t i = 0; i < 25; ++i) d.push_back(DeLista(static_cast<uint16_t>(0x300 + i)));
  EXPECT_TRUE(p30().OrdenOscilos(CProtocoloP30::kBorraOscilos, d));
  EXPECT_EQ(rele().Pregunta("estado 1 ordenes"), "ESTADO 150/24+1 120/190/2");
  const auto asdus = AsdusRecibidos();
  ASSERT_FALSE(asdus.empty());
  const Octetos& primera = asdus.front();
  ASSERT_EQ(primera[0], 150);
  // The first entry: number, time tag with day 1 and no weekday, one octet.
  const Octetos entrada = Une(Une({0x00, 0x03}, {0x48, 0x77, 20, 10, 1, 3, 24}), {0});
  ASSERT_GE(primera.size(), 10u);
  EXPECT_NE(Hex(primera).find(Hex(entrada)), std::string::npos) << Hex(primera);
}

TEST_F(OscilosRele, RefusedOrdersLeaveTheirCodeOverTheDevicesCode) {
  struct Caso {
    int accion;
    const char* rechazo;
    int codigo;
    int detalle;
  };
  for (const Caso c : {Caso{CProtocoloP30::kImprimeOscilos, "rechaza 1 152 204", ERR_ORDENIMPRIMIROSCILOS, 204},
                       Caso{CProtocoloP30::kBorraOscilos, "rechaza 1 150 207", ERR_ORDENBORRAROSCILOS, 207}}) {
    SCOPED_TRACE(c.rechazo);
    ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
    Orden(c.rechazo);
    EXPECT_FALSE(p30().OrdenOscilos(c.accion, {DeLista(1), DeLista(2)}));
    EXPECT_EQ(Error().codigo, c.codigo);
    EXPECT_EQ(Error().detalle[0], c.detalle);
  }
  Orden("silencio 1000");
  LimpiaErrorP30();
  EXPECT_FALSE(p30().OrdenOscilos(CProtocoloP30::kBorraOscilos, {DeLista(1)}));
  EXPECT_EQ(Error().codigo, ERR_NOCONEXION);
}

// --- records ---

TEST_F(OscilosRele, RecordByDescriptorArrivesAsItsThreeFiles) {
  const Octetos cfg = Relleno(700, 1), dat = Relleno(3000, 2), hdr = Relleno(5, 3);
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "oscilo_parte 7 cfg " + Hex(cfg) + "\noscilo_parte 7 dat " + Hex(dat) +
                                                 "\noscilo_parte 7 hdr " + Hex(hdr) + "\noscilo_parte 8 dat \n"));
  FICHEROS_OSCILO f;
  ASSERT_TRUE(p30().PideOscilo("OSC_123", 1, DeLista(7), &f, nullptr, 0, 50));
  EXPECT_EQ(Hex(f.dat), Hex(dat));
  EXPECT_EQ(Hex(f.cfg), Hex(cfg));
  EXPECT_EQ(Hex(f.hdr), Hex(hdr));
  AsdusRecibidos();
  // An empty .dat: true, nothing more asked.
  ASSERT_TRUE(p30().PideOscilo("OSC_123", 1, DeLista(8), &f, nullptr, 0, 50));
  EXPECT_TRUE(f.dat.empty());
  EXPECT_TRUE(f.cfg.empty());
  int envios = 0;
  for (const auto& a : AsdusRecibidos()) envios += a.size() > 5 && a[0] == 180 ? 1 : 0;
  EXPECT_EQ(envios, 1);
}

TEST_F(OscilosRele, RecordByAsdu229TakesTheDefaultHeader) {
  const Octetos cfg = Relleno(300, 4), dat = Relleno(2000, 5);
  ASSERT_NO_FATAL_FAILURE(
      Inicia("LPDF7200", "oscilo_a229 0 - " + Hex(cfg) + "\noscilo_a229 1 - " + Hex(dat) + "\n"));
  FICHEROS_OSCILO f;
  ASSERT_TRUE(p30().PideOscilo("OSC_228", 1, DeLista(0), &f, nullptr, 0, 50));
  EXPECT_EQ(Hex(f.dat), Hex(dat));
  EXPECT_EQ(Hex(f.cfg), Hex(cfg));
  // The header file holds its text and nothing after it.
  EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "Texto por defecto de HDR de oscilo");
}

TEST_F(OscilosRele, FailedCollectionsLeaveCode43) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "oscilo_a229 1 99999 " + Hex(Relleno(20, 1)) + "\n"));
  FICHEROS_OSCILO f;
  // A part announced beyond what arrived; a record kind nobody collects; a
  // device-kept record on a device of neither family.
  for (const char* nombre : {"OSC_228", "OSC_RARO", "OSC_179"}) {
    SCOPED_TRACE(nombre);
    LimpiaErrorP30();
    EXPECT_FALSE(p30().PideOscilo(nombre, 1, DeLista(3), &f, nullptr, 0, 50));
    EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  }
  LimpiaErrorP30();
  EXPECT_FALSE(p30().PideOscilo("NO_HAY", 1, DeLista(3), &f, nullptr, 0, 50));
  EXPECT_EQ(Error().codigo, ERR_FICHEROCP_NO_ENCONTRADO);
  LimpiaErrorP30();
  Orden("silencio 1000");
  EXPECT_FALSE(p30().PideOscilo("OSC_123", 1, DeLista(3), &f, nullptr, 0, 50));
  EXPECT_EQ(Error().codigo, ERR_NOCONEXION);
}

// --- disturbance records (kind 24) ---

TEST(HoraComtradeOscilo, TheTriggerTimeBorrowsThroughTheCalendar) {
  struct Caso {
    Octetos hora;
    int menos;
    const char* texto;
  };
  const Caso casos[] = {
      {{10, 0, 0, 0, 1, 3, 24}, 40, "29/02/2024,23:59:59.970000"},  // leap day
      {{10, 0, 0, 0, 1, 3, 23}, 40, "28/02/2023,23:59:59.970000"},
      {{20, 0, 0, 0, 1, 1, 24}, 33, "31/12/2023,23:59:59.987000"},  // into the previous year
      {{0x48, 0x77, 20, 10, 0xA1, 3, 24}, 40, "01/03/2024,10:20:30.496000"},  // weekday bits ignored
      {{0x48, 0x77, 20, 10, 1, 3, 24}, 0, "01/03/2024,10:20:30.536000"},
      {{5, 0, 0, 0, 1, 5, 24}, 40, "30/04/2024,23:59:59.965000"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(CProtocoloP30::HoraComtradeOscilo(c.hora.data(), c.menos), c.texto);
  }
}

class PerturbacionP30Rele : public OscilosRele {
 protected:
  void SetUp() override {
    OscilosRele::SetUp();
    configuracion_.emplace();
    ASSERT_TRUE(configuracion_->cfg().PreparaDirectorios());
    tmp_ = configuracion_->cfg().GetPathTmp();
    std::filesystem::create_directories(tmp_);
  }
  void TearDown() override {
    OscilosRele::TearDown();
    configuracion_.reset();
  }
  void Canales(int n) {
    ld()->num_canales_oscilos = n;
    for (int i = 0; i < n; ++i) {
      CANAL_OSCILO& c = ld()->canales_oscilos[i];
      std::snprintf(c.acro, sizeof c.acro, "IA%dXYZ", i + 1);
      c.numero = i + 1;
      c.recibido = 7;
    }
  }
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
  std::filesystem::path tmp_;
};

TEST_F(PerturbacionP30Rele, RecordOfKind24GoesThroughTheOscFileToComtrade) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200",
                                 "perturbacion 7 1389 30000 2\n"
                                 "perturbacion_canal 1 2.5 0.5 1.25\n"
                                 "perturbacion_canal 2 -1 3 0.125\n"));
  Canales(2);
  FICHEROS_OSCILO f;
  ASSERT_TRUE(p30().PideOscilo("OSC_24", 1, DeLista(7), &f, nullptr, 0, 50));
  EXPECT_EQ(ld()->canales_oscilos[0].recibido, 1);
  EXPECT_EQ(ld()->canales_oscilos[1].recibido, 1);
  ASSERT_FALSE(f.cfg.empty());
  ASSERT_FALSE(f.dat.empty());
  // The files hold their text only: a strict reader finds one row a sample
  // and nothing after the configuration's last line.
  const std::string cfg(f.cfg.begin(), f.cfg.end());
  const std::string dat(f.dat.begin(), f.dat.end());
  EXPECT_EQ(cfg, prueba::LeeFichero(tmp_ / "prueba2.cfg"));
  EXPECT_EQ(dat, prueba::LeeFichero(tmp_ / "prueba2.dat"));
  std::string error;
  const auto registro = prueba::comtrade::Lee(cfg, dat, &error);
  ASSERT_TRUE(registro) << error;
  EXPECT_EQ(registro->muestras.size(), 30000u);
  EXPECT_NE(cfg.find("01/03/2024,10:20:30.536000"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("01/03/2024,10:20:30.496000"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("720"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("\r\n60\r\n"), std::string::npos) << cfg;
  EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "Texto por defecto de HDR de oscilo");
  // The .osc: header, no tags (count 0), one header a channel for 30,000
  // samples.
  std::ifstream in(tmp_ / "prueba.osc", std::ios::binary);
  const std::string osc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GT(osc.size(), 2u * 30000u * 2u);
  using namespace std::string_literals;
  EXPECT_EQ(osc.rfind("\0\0\0\3OSC"s, 0), 0u);
  // The channels under their names cut to four characters, unit "A", each
  // header once.
  const std::string ia1 = "\0\0\0\4IA1X\0\0\0\3A  "s, ia2 = "\0\0\0\4IA2X\0\0\0\3A  "s;
  const std::size_t p1 = osc.find(ia1), p2 = osc.find(ia2);
  ASSERT_NE(p1, std::string::npos);
  ASSERT_NE(p2, std::string::npos);
  EXPECT_LT(p1, p2);
  EXPECT_EQ(osc.find(ia1, p1 + 1), std::string::npos);
  EXPECT_EQ(osc.find(ia2, p2 + 1), std::string::npos);
}

// Every value of the collected record, read by a reader that shares nothing
// with the converter, is within half a step of the device's own: a channel
// of range 0.000039, channels whose offset dwarfs their step, a wide one.
TEST_F(PerturbacionP30Rele, RecordOfKind24ValuesReadBackWithinHalfAStep) {
  struct Canal {
    int acc;
    float rpv, rsv, rfa;
  };
  const Canal canales[] = {{1, 250000.0f, 1, 1},
                           {3, 0.000001f, 1, 1},
                           {32, 3.3f, 1, 1},
                           {33, 0.7f, 2, 0.5f}};  // its samples pass 32,767: 33,000 is -32,536
  std::string lineas = "perturbacion 7 1250 40 33\n";
  for (const Canal& c : canales) {
    char linea[96];
    std::snprintf(linea, sizeof linea, "perturbacion_canal %d %.9g %.9g %.9g\n", c.acc, c.rpv, c.rsv, c.rfa);
    lineas += linea;
  }
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", lineas));
  Canales(33);
  FICHEROS_OSCILO f;
  ASSERT_TRUE(p30().PideOscilo("OSC_24", 1, DeLista(7), &f, nullptr, 0, 50));
  std::string error;
  const auto r = prueba::comtrade::Lee(std::string(f.cfg.begin(), f.cfg.end()), std::string(f.dat.begin(), f.dat.end()),
                                       &error);
  ASSERT_TRUE(r) << error;
  ASSERT_EQ(r->analogicos.size(), 33u);
  ASSERT_EQ(r->muestras.size(), 40u);
  for (const Canal& c : canales) {
    SCOPED_TRACE(c.acc);
    const std::size_t i = static_cast<std::size_t>(c.acc - 1);
    const double a = r->analogicos[i].a;
    EXPECT_GT(a, 0.0);
    for (std::size_t m = 0; m < 40; ++m) {
      // The relay's sample k of channel ACC: ACC x 1000 + k in 16 bits.
      const auto bruto = static_cast<int16_t>(static_cast<uint16_t>(c.acc * 1000 + static_cast<int>(m)));
      const long double valor = static_cast<long double>(bruto) * c.rpv / (static_cast<long double>(c.rsv) * c.rfa);
      EXPECT_LE(std::fabs(static_cast<long double>(r->Valor(i, m)) - valor), a / 2 + std::fabs(valor) * 1e-13L)
          << "sample " << m + 1 << " a " << a << " b " << r->analogicos[i].b;
    }
  }
}

TEST_F(PerturbacionP30Rele, RecordOfKind24FailsWithoutTheFaultOrTheChannels) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "perturbacion 7 1389 20 1\nperturbacion_canal 1 1 1 1\n"));
  FICHEROS_OSCILO f;
  // No fault of that number.
  Canales(1);
  EXPECT_FALSE(p30().PideOscilo("OSC_24", 1, DeLista(8), &f, nullptr, 0, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  // A device model without channels.
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200", "perturbacion 7 1389 20 1\nperturbacion_canal 1 1 1 1\n"));
  Canales(0);
  EXPECT_FALSE(p30().PideOscilo("OSC_24", 1, DeLista(7), &f, nullptr, 0, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
}

// --- device-kept records of the XUM and PUQ families (kind 179) ---

void Pon16(Octetos& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void Pon16En(Octetos& b, std::size_t en, uint16_t v) {
  b[en] = static_cast<uint8_t>(v);
  b[en + 1] = static_cast<uint8_t>(v >> 8);
}

// An XUM-kind record as the device sends it: format 38595, 40 samples of 3
// analog values and 11 digital words.
Octetos RegistroXUM() {
  Octetos b(12, 0xEE);
  Pon16(b, 38595);
  b.resize(18, 0xEE);
  for (int i = 0; i < 5; ++i) Pon16(b, 1);
  Pon16(b, 40);
  for (int m = 0; m < 40; ++m) {
    for (int v : {1000 + m, 0, 0}) Pon16(b, static_cast<uint16_t>(v));
    for (int w = 0; w < 11; ++w) Pon16(b, 0);
  }
  return b;
}

class OscilosPropiosRele : public PerturbacionP30Rele {
 protected:
  std::vector<std::filesystem::path> Registros() const {
    std::vector<std::filesystem::path> f;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(configuracion_->cfg().GetPathOsc(), ec)) {
      f.push_back(e.path());
    }
    return f;
  }
  // 1 March 2024 00:00:00.010, trigger 40 ms later.
  static Descriptor DeXUM() {
    Descriptor d{};
    const uint8_t hora[] = {10, 0, 0, 0, 1, 3, 24};
    const uint8_t disparo[] = {50, 0, 0, 0, 1, 3, 24};
    FechaBinariaAFecha(&d.fecha, hora, sizeof hora);
    FechaBinariaAFecha(&d.horaDisparo, disparo, sizeof disparo);
    d.fecha.flags = d.horaDisparo.flags = 0;
    d.horaDisparo_valida = 1;
    d.numero = 3;
    return d;
  }
};

TEST_F(OscilosPropiosRele, XumRecordIsKeptWithItsDatesAndConverted) {
  ASSERT_NO_FATAL_FAILURE(Inicia("RQMA4000", "oscilo_xum " + Hex(RegistroXUM()) + "\n"));
  ASSERT_EQ(ld()->tipo_equipo, TIPO_XUM);
  // A model code whose oscillography row is of kind 3.
  std::snprintf(ld()->matricula_equipo, sizeof ld()->matricula_equipo, "%s", "X1AXXXXXXXX3");
  const Octetos peticion = {0xAB, 0xCD, 1, 0, 0, 0, 0, 0};
  FICHEROS_OSCILO f;
  ASSERT_TRUE(p30().PideOscilo("OSC_179", 1, DeXUM(), &f, peticion.data(), 28, 50));
  EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "VANTOR");
  const std::string cfg(f.cfg.begin(), f.cfg.end());
  EXPECT_EQ(cfg.rfind("Oscilos VANTOR,XUM 1991", 0), 0u) << cfg;
  EXPECT_FALSE(f.dat.empty());
  // The record file: mask, flags, frequency, then the two dates.
  const auto quedan = Registros();
  ASSERT_EQ(quedan.size(), 1u);
  std::ifstream in(quedan[0], std::ios::binary);
  const std::string registro((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(registro.substr(8, 42), "03/01/24,00:00:00.01003/01/24,00:00:00.050");
}

// A trigger time that is no calendar date cannot be written at its fixed
// place in the record file: the record is refused before it is asked for.
TEST_F(OscilosPropiosRele, XumTimeThatIsNoDateIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Inicia("RQMA4000", "oscilo_xum " + Hex(RegistroXUM()) + "\n"));
  std::snprintf(ld()->matricula_equipo, sizeof ld()->matricula_equipo, "%s", "X1AXXXXXXXX3");
  const Octetos peticion = {0xAB, 0xCD, 1, 0, 0, 0, 0, 0};
  Descriptor d = DeXUM();
  d.horaDisparo.dia = 31;
  d.horaDisparo.mes = 2;
  FICHEROS_OSCILO f;
  EXPECT_FALSE(p30().PideOscilo("OSC_179", 1, d, &f, peticion.data(), 28, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  EXPECT_TRUE(Registros().empty());
}

TEST_F(OscilosPropiosRele, XumKeyWithoutModelRowOrWithoutRequestGivesCode43) {
  ASSERT_NO_FATAL_FAILURE(Inicia("RQMA4000", "oscilo_xum " + Hex(RegistroXUM()) + "\n"));
  const Octetos peticion = {0xAB, 0xCD, 1, 0, 0, 0, 0, 0};
  FICHEROS_OSCILO f;
  // The family's own code: "QMA" from the second character finds no row.
  EXPECT_FALSE(p30().PideOscilo("OSC_179", 1, DeXUM(), &f, peticion.data(), 28, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  EXPECT_EQ(Registros().size(), 1u);
  LimpiaErrorP30();
  EXPECT_FALSE(p30().PideOscilo("OSC_179", 1, DeXUM(), &f, nullptr, 28, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  LimpiaErrorP30();
  EXPECT_FALSE(p30().PideOscilo("OSC_179", 1, DeXUM(), &f, peticion.data(), 0, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
}

class AjustesPUQ : public AjustesOsciloPUQ {
 public:
  explicit AjustesPUQ(bool con_nominal) : con_nominal_(con_nominal) {}
  std::string Matricula() const override { return "LPUQ0001"; }
  bool ValorAjuste(const char*, float* valor) override {
    *valor = 1.0f;
    return con_nominal_;
  }
  bool PideAjustes() override { return true; }

 private:
  bool con_nominal_;
};

// A whole PUQ-kind record of 200 blocks, 1600 samples.
Octetos RegistroPUQ() {
  Octetos b(34 + 200 * 66, 0);
  const uint8_t fecha[] = {24, 3, 1, 0, 0, 0};
  std::copy(std::begin(fecha), std::end(fecha), b.begin());
  std::copy(std::begin(fecha), std::end(fecha), b.begin() + 26);
  Pon16En(b, 6, 10);
  for (auto [en, v] : {std::pair<std::size_t, float>{8, 50.0f}, {12, 400.0f}, {16, 50.0f}}) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    Pon16En(b, en, static_cast<uint16_t>(bits));
    Pon16En(b, en + 2, static_cast<uint16_t>(bits >> 16));
  }
  Pon16En(b, 20, 100);
  Pon16En(b, 22, 50);
  Pon16En(b, 24, 1600);
  Pon16En(b, 32, 200);
  return b;
}

TEST_F(OscilosPropiosRele, PuqRecordTakesTheDescriptorsChannelCounts) {
  ASSERT_NO_FATAL_FAILURE(Inicia("PUQ50000", "oscilo_puq - " + Hex(RegistroPUQ()) + "\n"));
  ASSERT_EQ(ld()->tipo_equipo, TIPO_PUQ);
  Descriptor d = DeXUM();
  d.num_analogicos = 4;
  d.num_digitales = 16;
  FICHEROS_OSCILO f;
  // No settings to scale with (not even the device model's, which the
  // session layer gives at start-up): the preparation fails, and so the
  // collection.
  CProtocoloP30::FijaFuenteAjustesOsciloPUQ(nullptr);
  EXPECT_FALSE(p30().PideOscilo("OSC_179", 1, d, &f, nullptr, 0, 50));
  EXPECT_EQ(Error().codigo, ERR_PETICIONOSCILOS);
  AjustesPUQ ajustes(true);
  p30().PonAjustesOsciloPUQ(&ajustes);
  ASSERT_TRUE(p30().PideOscilo("OSC_179", 1, d, &f, nullptr, 0, 50));
  p30().PonAjustesOsciloPUQ(nullptr);
  EXPECT_FALSE(f.hdr.empty());
  const std::string cfg(f.cfg.begin(), f.cfg.end());
  EXPECT_NE(cfg.find("20,4A,16D"), std::string::npos) << cfg;
  EXPECT_EQ(f.dat.size(), 1600u * 18u);
}

// --- the sample devices' own records through their profiles' entries ---

// The sample XUM devices by name: their model codes.
std::map<std::string, std::string> EquiposOscilos() {
  std::ifstream in(prueba::kDirDatos + "/pruebas/equipos_oscilos.txt", std::ios::binary);
  std::map<std::string, std::string> equipos;
  std::string linea;
  while (std::getline(in, linea)) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (linea.empty() || linea[0] == '#') continue;
    const std::size_t a = linea.find(','), b = linea.rfind(',');
    if (a == std::string::npos || a == b) continue;
    equipos[linea.substr(0, a)] = linea.substr(b + 1);
  }
  return equipos;
}

class OscilosMuestra : public OscilosPropiosRele {
 protected:
  // The sample profile as generated, its own oscillography entries included.
  void IniciaMuestra(const std::string& modelo, const std::string& lineas) {
    equipo_en_rele_.Cierra();
    const std::string path = prueba::kDirPerfiles + modelo + ".prp";
    Arranca(Descripcion(path, lineas), path);
    AsdusRecibidos();
    LimpiaErrorP30();
  }
  // Both COMTRADE files of a record, read back by the tests' own reader.
  static prueba::comtrade::Registro Lee(const FICHEROS_OSCILO& f) {
    std::string error;
    auto r = prueba::comtrade::Lee(std::string(f.cfg.begin(), f.cfg.end()), std::string(f.dat.begin(), f.dat.end()),
                                   &error);
    EXPECT_TRUE(r) << error << "\n" << std::string(f.cfg.begin(), f.cfg.end());
    return r.value_or(prueba::comtrade::Registro{});
  }
};

// Each record format of the family, on a sample device whose model code
// selects the converter: kind 3, or the neutral one for the other kinds.
// Samples carry their number plus 1000 in their first analog value, so that a
// start or a count taken wrong shows.
TEST_F(OscilosMuestra, XumRecordOfEachFormatComesOutAsThreeFilesThatLoad) {
  const auto equipos = EquiposOscilos();
  struct Caso {
    const char* equipo;
    uint16_t formato;
    int cabecera;  // 16-bit values after CT and VT: -1 no header, 0, 1 (N) or 1 + R
    uint32_t muestras;
  };
  const Caso casos[] = {
      {"XUM_TIPO3_1A", 15555, -1, 1975}, {"XUM_TIPO3_1A", 27030, 0, 1975}, {"XUM_TIPO12_5A", 38595, 1, 10},
      {"XUM_TIPO11_3", 14700, 29, 3},    {"XUM_TIPO10_2", 25545, 33, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.equipo << " format " << c.formato);
    ASSERT_EQ(equipos.count(c.equipo), 1u);
    const std::string& matricula = equipos.at(c.equipo);
    MODELO_OSC modelo;
    ObtenModeloOsc(matricula.c_str(), &modelo);
    const INFO_MS* ms = BuscaInfoMs(&modelo);
    ASSERT_NE(ms, nullptr);
    const bool neutro = modelo.mod != 3;
    const int fases = neutro ? TamMuestraPorFeat(modelo.feat) : 3;
    // The device's record: its own octets, the format at 12, the format's
    // header from 18, then the samples of feature 1 alone.
    Octetos r(12, 0xEE);
    Pon16(r, c.formato);
    r.resize(18, 0xEE);
    if (c.cabecera >= 0) {
      for (int i = 0; i < 5; ++i) Pon16(r, 1);
      if (c.cabecera >= 1) Pon16(r, static_cast<uint16_t>(c.muestras));
      for (int i = 1; i < c.cabecera; ++i) Pon16(r, 1);
    }
    for (uint32_t m = 0; m < c.muestras; ++m) {
      Pon16(r, static_cast<uint16_t>(1000 + m));
      for (int k = 1; k < fases; ++k) Pon16(r, 0);
      for (int w = 0; w < ms->param4; ++w) Pon16(r, 0);
    }
    ASSERT_NO_FATAL_FAILURE(IniciaMuestra("RQMA4000", "oscilo_xum " + Hex(r) + "\n"));
    ASSERT_EQ(ld()->tipo_equipo, TIPO_XUM);
    std::snprintf(ld()->matricula_equipo, sizeof ld()->matricula_equipo, "%s", matricula.c_str());
    const Octetos peticion = {0xAB, 0xCD, 1, 0, 0, 0, 0, 0};
    FICHEROS_OSCILO f;
    ASSERT_TRUE(p30().PideOscilo("OSC_XUM", 1, DeXUM(), &f, peticion.data(), 2 * (fases + ms->param4), 50));
    EXPECT_EQ(std::string(f.hdr.begin(), f.hdr.end()), "VANTOR");
    const prueba::comtrade::Registro l = Lee(f);
    EXPECT_EQ(l.revision, 1991);
    EXPECT_EQ(l.dispositivo, "XUM 1991");
    EXPECT_EQ(l.tipo, "ASCII");
    ASSERT_GE(l.n_analogicos, fases);
    ASSERT_EQ(l.muestras.size(), c.muestras);
    EXPECT_EQ(l.tasas[0].ultima, static_cast<long>(c.muestras));
    EXPECT_EQ(l.muestras.front().analogicos[0], 1000);
    EXPECT_EQ(l.muestras.back().analogicos[0], static_cast<long>(999 + c.muestras));
    EXPECT_EQ(l.primera, (prueba::comtrade::Instante{1, 3, 24, 0, 0, 0, 10000}));
  }
}

// The full sample profile's entries list by their own kinds: one record in
// the ASDU 123 list, two in the ASDU 228 one.
TEST_F(OscilosMuestra, SampleEntriesListByTheirOwnKinds) {
  const Octetos a123 = Une(Une({1, 7, 0, 0}, kHora), Octetos(13, 0));
  const Octetos e228 = Une(Une(Une(kHora, kDisparo), {4, 0, 16, 0}), {0, 0, 0x48, 0x42});
  ASSERT_NO_FATAL_FAILURE(IniciaMuestra(
      "LPDF7200", "lista_oscilos 123 " + Hex(a123) + "\nlista_oscilos 228 " + Hex(Une(Une({2}, e228), e228)) + "\n"));
  struct Caso {
    const char* nombre;
    std::size_t registros;
  };
  for (const Caso c : {Caso{"OSC_DESCRIPTOR", 1}, Caso{"OSC_PERTURBACION", 1}, Caso{"OSC_PARTES", 2}}) {
    SCOPED_TRACE(c.nombre);
    std::vector<Descriptor> d;
    ASSERT_TRUE(p30().PideDescriptoresOscilos(c.nombre, &d));
    ASSERT_EQ(d.size(), c.registros);
    EXPECT_EQ(d[0].horaDisparo_valida, c.registros == 2 ? 1 : 0);
  }
}

// The rated current a PUQ device's records are scaled with, read as the
// session layer reads it: the device's own setting of the profile.
class AjustesPerfilPUQ : public AjustesOsciloPUQ {
 public:
  AjustesPerfilPUQ(const CProtocoloP30& p30, std::string matricula) : p30_(p30), matricula_(std::move(matricula)) {}
  std::string Matricula() const override { return matricula_; }
  bool ValorAjuste(const char* acronimo, float* valor) override {
    DEF_AJUSTE info{};
    if (!p30_.GetAjusteInfo(acronimo, &info, __FILE__, __LINE__)) return false;
    *valor = 1.0f;
    return true;
  }
  bool PideAjustes() override { return true; }

 private:
  const CProtocoloP30& p30_;
  std::string matricula_;
};

// A whole PUQ-kind record of 200 blocks, its ring position set by pre-trigger
// samples and trigger position. Reading r of block k holds IA = r, IB = -r,
// IC = 1000 + k, IG = 2000 + r mod 9; block k's digital word is 0xA500 + k.
Octetos RegistroPUQMarcado(uint16_t previas, uint16_t posicion, uint16_t muestras) {
  Octetos b = RegistroPUQ();
  Pon16En(b, 20, previas);
  Pon16En(b, 22, posicion);
  Pon16En(b, 24, muestras);
  for (int k = 0; k < 200; ++k) {
    const std::size_t bloque = 34 + static_cast<std::size_t>(k) * 66;
    Pon16En(b, bloque, static_cast<uint16_t>(0xA500 + k));
    for (int j = 1; j <= 8; ++j) {
      const int r = k * 9 + j;
      const std::size_t p = bloque + 2 + static_cast<std::size_t>(j - 1) * 8;
      Pon16En(b, p, static_cast<uint16_t>(r));
      Pon16En(b, p + 2, static_cast<uint16_t>(-r));
      Pon16En(b, p + 4, static_cast<uint16_t>(1000 + k));
      Pon16En(b, p + 6, static_cast<uint16_t>(2000 + j));
    }
  }
  return b;
}

TEST_F(OscilosMuestra, PuqRecordStartsWhereTheRingSaysAndWraps) {
  struct Caso {
    const char* que;
    uint16_t previas, posicion, muestras;
    std::vector<long> ia;   // IA of the samples, in order
    std::vector<int> palabras;  // the digital word of each
  };
  const Caso casos[] = {
      // Sample 2 of block 0: readings 3 to 8 with block 1's word, then block 1.
      {"inside a block", 3, 5, 9, {3, 4, 5, 6, 7, 8, 10, 11, 12},
       {0xA501, 0xA501, 0xA501, 0xA501, 0xA501, 0xA501, 0xA501, 0xA501, 0xA501}},
      // Sample 1599: reading 1799 with block 0's word, then readings 1 and 2.
      {"wrapping after reading 1799", 1, 0, 3, {1799, 1, 2}, {0xA500, 0xA500, 0xA500}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    ASSERT_NO_FATAL_FAILURE(
        IniciaMuestra("PUQ50000", "oscilo_puq - " + Hex(RegistroPUQMarcado(c.previas, c.posicion, c.muestras)) + "\n"));
    ASSERT_EQ(ld()->tipo_equipo, TIPO_PUQ);
    AjustesPerfilPUQ ajustes(p30(), ld()->matricula_equipo);
    p30().PonAjustesOsciloPUQ(&ajustes);
    Descriptor d = DeXUM();
    d.num_analogicos = 4;
    d.num_digitales = 16;
    FICHEROS_OSCILO f;
    const bool bien = p30().PideOscilo("OSC_PUQ", 1, d, &f, nullptr, 0, 50);
    p30().PonAjustesOsciloPUQ(nullptr);
    ASSERT_TRUE(bien);
    const std::string hdr(f.hdr.begin(), f.hdr.end());
    EXPECT_NE(hdr.find("Self Powered Relay / 1A"), std::string::npos) << hdr;
    const prueba::comtrade::Registro l = Lee(f);
    EXPECT_EQ(l.revision, 1999);
    EXPECT_EQ(l.tipo, "BINARY");
    EXPECT_EQ(f.dat.size(), c.muestras * 18u);
    ASSERT_EQ(l.muestras.size(), c.ia.size());
    for (std::size_t m = 0; m < l.muestras.size(); ++m) {
      SCOPED_TRACE(m);
      ASSERT_EQ(l.muestras[m].analogicos.size(), 4u);
      EXPECT_EQ(l.muestras[m].analogicos[0], c.ia[m]);
      EXPECT_EQ(l.muestras[m].analogicos[1], -c.ia[m]);
      int w = 0;
      for (int i = 0; i < 16; ++i) w |= l.muestras[m].digitales[static_cast<std::size_t>(i)] << i;
      EXPECT_EQ(w, c.palabras[m]);
      EXPECT_FALSE(l.muestras[m].tiempo);
    }
  }
}

// --- sends ---

TEST_F(OscilosRele, SendGoesConfigurationThenDataWithTheirLengths) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  const Octetos cfg = Relleno(400, 6), dat = Relleno(900, 7);
  const std::string base = (dir() / "registro").string();
  prueba::EscribeFichero(base + ".cfg", std::string(cfg.begin(), cfg.end()));
  prueba::EscribeFichero(base + ".dat", std::string(dat.begin(), dat.end()));
  envio_cancelado() = 0;
  ASSERT_TRUE(p30().EnviaOscilo(base.c_str()));
  EXPECT_EQ(envio_cancelado(), 0);
  std::vector<int> infs;
  for (const auto& a : AsdusRecibidos()) {
    if (a.size() > 6 && a[0] == 180 && (a[6] & 0x80) == 0) infs.push_back(a[5]);
  }
  ASSERT_FALSE(infs.empty());
  EXPECT_EQ(infs.front(), 18);
  EXPECT_EQ(infs.back(), 19);
  // A .cfg over 4,194,300 octets is refused before anything goes.
  prueba::EscribeFichero(base + ".cfg", std::string(4194301, 'c'));
  EXPECT_FALSE(p30().EnviaOscilo(base.c_str()));
  for (const auto& a : AsdusRecibidos()) EXPECT_NE(a[0], 180);
  prueba::EscribeFichero(base + ".cfg", std::string(cfg.begin(), cfg.end()));
  // No .dat: nothing of it goes, false.
  std::remove((base + ".dat").c_str());
  EXPECT_FALSE(p30().EnviaOscilo(base.c_str()));
  // A refused .cfg: code 57.
  prueba::EscribeFichero(base + ".dat", "x");
  Orden("rechaza 1 180 5");
  LimpiaErrorP30();
  EXPECT_FALSE(p30().EnviaOscilo(base.c_str()));
  EXPECT_EQ(Error().codigo, ERR_ENVIOOSCILO);
  EXPECT_EQ(std::string(Error().texto).rfind("ERR_OSCILOCFG", 0), 0u) << Error().texto;
}

TEST_F(OscilosRele, CancelledDataSendIsTrueWithTheCancelFlag) {
  ASSERT_NO_FATAL_FAILURE(Inicia("LPDF7200"));
  prueba::LineaEstado estado;
  estado.cancela_en = 6;  // amid the .dat
  platform::SetMainWindow(estado.Create());
  platform::ResetCancel();
  const std::string base = (dir() / "registro").string();
  prueba::EscribeFichero(base + ".cfg", "1,2\r\n");
  const Octetos dat = Relleno(20000, 8);
  prueba::EscribeFichero(base + ".dat", std::string(dat.begin(), dat.end()));
  envio_cancelado() = 0;
  EXPECT_TRUE(p30().EnviaOscilo(base.c_str()));
  EXPECT_EQ(envio_cancelado(), 1) << ::testing::PrintToString(estado.textos);
  platform::ResetCancel();
  envio_cancelado() = 0;
}

}  // namespace

}  // namespace SETARA_ID_UNICO
