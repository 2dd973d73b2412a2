// The disturbance-data transfer against the test relay: the steps in the
// order the oscillography operation runs them, and the ".osc" file they
// write compared octet by octet with the layout built here from the file's
// description (big-endian, reals widened to 64 bits). Then answers cut or
// lying about their counts, which must fail without reading past them.

#include "comms/perturbacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"
#include "comms/tramas_ft12.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/relay/rele_equipo.h"
#include "tests/support/test_support.h"

using prueba::ReleProceso;

namespace {

using Octetos = std::vector<uint8_t>;

// The file as its description gives it, written apart from the program's code.
struct Osc {
  Octetos b;
  void U8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void Real(double d) {
    uint64_t x = 0;
    std::memcpy(&x, &d, sizeof x);
    U32(static_cast<uint32_t>(x >> 32));
    U32(static_cast<uint32_t>(x));
  }
  void Texto(const std::string& t) {
    U32(static_cast<uint32_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  }
  void Cabecera(int noc, int marcas, int noe, int intervalo, int frecuencia) {
    Texto("OSC");
    Real(1.0);
    U16(noc);
    U16(marcas);
    U16(noe);
    U16(intervalo);
    U16(frecuencia);
    U32(static_cast<uint32_t>(noc));
  }
  void Canal(const std::string& nombre, const std::string& unidad, float rpv, float rsv, float rfa, int acc, int noe) {
    Texto(nombre);
    Texto(unidad);
    Real(rpv);
    Real(rsv);
    Real(rfa);
    U32(static_cast<uint32_t>(noe));
    for (int k = 0; k < noe; ++k) U16(rele::Equipo::MuestraPerturbacion(acc, k));
  }
};

Octetos LeeBinario(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Octetos(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class Perturbacion : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    prueba::LineaTcpRele(&sesion_.datos_com, *rele_, 300);
    ASSERT_TRUE(AbreCanalCOM(&sesion_.datos_com, false));
    muestras_.resize(CAPACIDAD_CANAL_OSC);
  }

  void TearDown() override {
    if (f_ != nullptr) std::fclose(f_);
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_.reset();
    PruebaConEntorno::TearDown();
  }

  // The device behind address 1, described by these lines.
  void Equipo(const std::string& lineas) {
    const std::filesystem::path p = dir() / "equipo.txt";
    std::ofstream(p) << lineas;
    ASSERT_TRUE(rele_->Orden("equipo 1 " + p.string()));
  }

  FILE* Abre() {
    f_ = std::fopen((dir() / "prueba.osc").c_str(), "wb");
    return f_;
  }

  Octetos Cierra() {
    std::fclose(f_);
    f_ = nullptr;
    return LeeBinario(dir() / "prueba.osc");
  }

  CANAL_PERTURBACION NuevoCanal(uint16_t noe) {
    CANAL_PERTURBACION c;
    c.num_muestras = noe;
    c.capacidad = CAPACIDAD_CANAL_OSC;
    c.muestras = muestras_.data();
    c.escribe = EscribeCanalOsc;
    return c;
  }

  // The whole transfer in the operation's order; false at the first step
  // that fails (its name in `paso`).
  bool Transfiere(uint16_t fan, std::string* paso) {
    uint8_t datos[TAM_DATOS_FALTA] = {};
    *paso = "selección";
    if (!SeleccionaFaltaPerturbacion(&sesion_, 1, fan, datos)) return false;
    FILE* f = Abre();
    CABECERA_OSC cab;
    cab.noc = datos[4];
    cab.noe = static_cast<uint16_t>(datos[5] | (datos[6] << 8));
    cab.intervalo = static_cast<uint16_t>(datos[7] | (datos[8] << 8));
    cab.frecuencia = FrecuenciaOsc(cab.intervalo);
    *paso = "datos";
    if (!PideDatosPerturbacion(&sesion_, 1, fan, nullptr)) return false;
    *paso = "marcas";
    if (!PideDatosDigitalesPerturbacion(f, &sesion_, 1, fan, &cab, nullptr, &marcas_)) return false;
    if (cab.n_marcas == MARCAS_DESCONOCIDAS) {
      cab.n_marcas = 0;
      if (!EscribeCabeceraOsc(f, cab)) return false;
    }
    CANAL_PERTURBACION canal = NuevoCanal(static_cast<uint16_t>(cab.noe));
    uint8_t acc = 0;
    *paso = "reconoce";
    if (!ReconoceCanalAnalogico(&sesion_, 1, fan, &acc, &canal, nullptr)) return false;
    for (int c = 1; c <= cab.noc; ++c) {
      *paso = "canal " + std::to_string(c);
      const std::string nombre = "IA" + std::to_string(c) + " ";
      if (!PideCanalPerturbacion(f, &sesion_, 1, fan, static_cast<uint8_t>(c), &canal, nombre.c_str(), "A  ")) {
        return false;
      }
    }
    *paso = "";
    return true;
  }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  FILE* f_ = nullptr;
  std::vector<int16_t> muestras_;
  LISTA_MARCAS marcas_;
};

TEST_F(Perturbacion, RecordWithTagsInTwoAsdusAndLongChannelsMakesTheOscFile) {
  // 30,000 samples a channel pass the 27,000-sample buffer: two flushes,
  // one channel header.
  Equipo(
      "perturbacion 7 1389 30000 2 119\n"
      "perturbacion_canal 1 2.5 0.5 1.25\n"
      "perturbacion_canal 2 -1 3 0.125\n"
      "perturbacion_marcas 0 a0 10 02 a0 11 01\n"
      "perturbacion_marcas 40 a0 12 02\n");
  std::string paso;
  ASSERT_TRUE(Transfiere(7, &paso)) << paso;
  Osc esperado;
  esperado.Cabecera(2, 2, 30000, 1389, 60);  // the count is the first ASDU's NOT
  const int marcas[][3] = {{0, 0x10, 2}, {0, 0x11, 1}, {40, 0x12, 2}, {0, 0, 0}};  // TAP, INF, DPI; the end
  for (const auto& m : marcas) {
    esperado.U16(m[0]);
    esperado.U8(m[1]);
    esperado.U8(m[2]);
  }
  esperado.Canal("IA1 ", "A  ", 2.5f, 0.5f, 1.25f, 1, 30000);
  esperado.Canal("IA2 ", "A  ", -1, 3, 0.125f, 2, 30000);
  const Octetos osc = Cierra();
  ASSERT_EQ(osc.size(), esperado.b.size());
  EXPECT_EQ(std::mismatch(osc.begin(), osc.end(), esperado.b.begin()).first - osc.begin(),
            static_cast<long>(osc.size()));  // the offset of the first difference
}

TEST_F(Perturbacion, RecordWithoutTagsHasACountOfZeroAndNoZeroEntry) {
  struct Caso {
    int intervalo;
    int frecuencia;
  } casos[] = {{1250, 50}, {1389, 60}, {1000, 50}};
  for (const Caso& c : casos) {
    Equipo("perturbacion 3 " + std::to_string(c.intervalo) + " 250 1\nperturbacion_canal 1 1 1 1\n");
    std::string paso;
    ASSERT_TRUE(Transfiere(3, &paso)) << paso;
    Osc esperado;
    esperado.Cabecera(1, 0, 250, c.intervalo, c.frecuencia);
    esperado.Canal("IA1 ", "A  ", 1, 1, 1, 1, 250);
    EXPECT_TRUE(Cierra() == esperado.b) << c.intervalo;
  }
}

// A step that fails after the device took its order leaves the device's
// answers to it: they are emptied before the next question, so the record
// asked again is whole and nothing of the failed step is read into it.
TEST_F(Perturbacion, AFailedStepLeavesNothingForTheNextTransfer) {
  Equipo("perturbacion 3 1250 250 1\nperturbacion_canal 1 1 1 1\n");
  // The first poll for channel 1 finds no data yet: the step fails.
  ASSERT_TRUE(rele_->Orden("tras 1 24 4 sindatos 1"));
  std::string paso;
  EXPECT_FALSE(Transfiere(3, &paso));
  EXPECT_EQ(paso, "canal 1");
  EXPECT_GT(rele_->EnCola(1), 0u);
  Cierra();
  ASSERT_TRUE(Transfiere(3, &paso)) << paso;
  Osc esperado;
  esperado.Cabecera(1, 0, 250, 1250, 50);
  esperado.Canal("IA1 ", "A  ", 1, 1, 1, 1, 250);
  EXPECT_TRUE(Cierra() == esperado.b);
  EXPECT_EQ(rele_->EnCola(1), 0u);
}

TEST_F(Perturbacion, ChannelEndedWithAnotherTypeOfOrderFails) {
  Equipo("perturbacion 3 1250 20 1\nperturbacion_fin 36\n");
  std::string paso;
  EXPECT_FALSE(Transfiere(3, &paso));
  EXPECT_EQ(paso, "canal 1");
  // What came is in the file, and no acknowledgement of the channel was sent.
  Osc esperado;
  esperado.Cabecera(1, 0, 20, 1250, 50);
  esperado.Canal("IA1 ", "A  ", 1, 1, 1, 1, 20);
  EXPECT_TRUE(Cierra() == esperado.b);
  bool acuse_canal = false;
  bool acuse_marcas = false;
  for (const std::string& m : rele_->Registro()) {
    acuse_canal = acuse_canal || m.find("19 81 1f 01 ff 00 42") != std::string::npos;
    acuse_marcas = acuse_marcas || m.find("19 81 1f 01 ff 00 44") != std::string::npos;
  }
  EXPECT_TRUE(acuse_marcas);
  EXPECT_FALSE(acuse_canal);
}

// Answers queued on a link-only address: each names more than it holds, or
// more than was announced.
TEST_F(Perturbacion, AnswersThatOverstateTheirCountsAreRefused) {
  struct Caso {
    const char* nombre;
    const char* asdu;
    bool canal;  // a channel request, else the tags
    uint16_t error;
  } casos[] = {
      {"NOT past the ASDU", "1d 81 1f 01 ff 00 07 00 05 00 00 a0 10 02", false, ERRFMT},
      {"ASDU 29 without TAP", "1d 81 1f 01 ff 00 07 00 01", false, ERRFMT},
      {"NDV past the ASDU", "1e 81 1f 01 ff 00 00 01 07 00 01 0a 00 00 01 00 02 00", true, ERRFMT},
      {"ASDU 30 without NFE", "1e 81 1f 01 ff 00 00 01 07 00 01 00", true, ERRFMT},
      {"more values than NOE", "1e 81 1f 01 ff 00 00 01 07 00 01 03 00 00 01 00 02 00 03 00", true, ERREXCESO},
  };
  for (const Caso& c : casos) {
    ReiniciaEstadoEnlace();
    // Each case stands alone: the link reset drops what the last one's
    // failure left to be emptied, which would take the answer queued here.
    ASSERT_TRUE(procome_30s_reset_remote_link(&sesion_.datos_com, 1));
    ASSERT_TRUE(rele_->Orden(std::string("clase1 1 ") + c.asdu));
    FILE* f = Abre();
    bool ok;
    if (c.canal) {
      CANAL_PERTURBACION canal = NuevoCanal(2);
      ok = PideCanalPerturbacion(f, &sesion_, 1, 7, 1, &canal, "IA1 ", "A  ");
    } else {
      CABECERA_OSC cab;
      ok = PideDatosDigitalesPerturbacion(f, &sesion_, 1, 7, &cab, nullptr, &marcas_);
    }
    EXPECT_FALSE(ok) << c.nombre;
    EXPECT_EQ(ErrorEnlace(), c.error) << c.nombre;
    EXPECT_TRUE(Cierra().empty()) << c.nombre;
  }
}

TEST_F(Perturbacion, ShortReadyAnswerLeavesTheCallersOctets) {
  ASSERT_TRUE(rele_->Orden("clase1 1 1a 81 1f 01 ff 00 00 01 07 00"));
  uint8_t datos[TAM_DATOS_FALTA];
  std::memset(datos, 0xee, sizeof datos);
  EXPECT_TRUE(SeleccionaFaltaPerturbacion(&sesion_, 1, 7, datos));
  for (uint8_t o : datos) EXPECT_EQ(o, 0xee);
}

TEST_F(Perturbacion, ProgressAnswerOfThreeTurnsTheRequestsIntoTheirAborts) {
  ASSERT_TRUE(rele_->Orden("clase1 1 1c 81 1f 01 ff 00 00 00 07 00"));
  static std::vector<std::string> pasos;
  pasos.clear();
  auto aborta = [](const char* texto, int modo) {
    pasos.push_back(std::string(texto) + " " + std::to_string(modo));
    return 3;
  };
  EXPECT_TRUE(PideDatosPerturbacion(&sesion_, 1, 7, aborta));
  CABECERA_OSC cab;
  FILE* f = Abre();
  ASSERT_TRUE(rele_->Orden("clase1 1 1f 81 1f 01 ff 00 26 00 07 00 00"));
  EXPECT_TRUE(PideDatosDigitalesPerturbacion(f, &sesion_, 1, 7, &cab, aborta, &marcas_));
  EXPECT_EQ(pasos, (std::vector<std::string>{"Petición Datos Perturbación 1", "Petición Datos Digitales 1"}));
  std::vector<std::string> ordenes;
  for (const std::string& m : rele_->Registro()) {
    if (m.find("18 81 1f 01 ff 00") != std::string::npos) ordenes.push_back(m.substr(m.find("18 81 1f 01 ff 00")));
  }
  ASSERT_EQ(ordenes.size(), 2u);
  EXPECT_EQ(ordenes[0].substr(0, 32), "18 81 1f 01 ff 00 03 01 07 00 00");
  EXPECT_EQ(ordenes[1].substr(0, 32), "18 81 1f 01 ff 00 11 01 07 00 00");
}

TEST_F(Perturbacion, FileThatRefusesAWriteFailsTheStep) {
  Equipo("perturbacion 3 1250 20 1\nperturbacion_marcas 0 a0 10 02\n");
  std::fclose(Abre());
  f_ = std::fopen((dir() / "prueba.osc").c_str(), "rb");  // open for reading only: every write fails
  ASSERT_NE(f_, nullptr);
  uint8_t datos[TAM_DATOS_FALTA] = {};
  ASSERT_TRUE(SeleccionaFaltaPerturbacion(&sesion_, 1, 3, datos));
  ASSERT_TRUE(PideDatosPerturbacion(&sesion_, 1, 3, nullptr));
  CANAL_PERTURBACION canal = NuevoCanal(20);
  uint8_t acc = 0;
  ASSERT_TRUE(ReconoceCanalAnalogico(&sesion_, 1, 3, &acc, &canal, nullptr));
  EXPECT_EQ(acc, 1);
  EXPECT_FALSE(PideCanalPerturbacion(f_, &sesion_, 1, 3, 1, &canal, "IA1 ", "A  "));
  CABECERA_OSC cab;
  EXPECT_FALSE(PideDatosDigitalesPerturbacion(f_, &sesion_, 1, 3, &cab, nullptr, &marcas_));
}

// The relay's own description lines: what cannot make a record is refused
// when the description is read, not when a test runs it.
TEST(PerturbacionRele, DescriptionLinesThatMakeNoRecordAreRefused) {
  const char* malas[] = {
      "perturbacion 1 1250 70000 1",      // NOE past 16 bits
      "perturbacion 1 1250 10 0",         // no channels
      "perturbacion 1 1250 10 1 120",     // more values than an ASDU 30 holds
      "perturbacion_marcas 0 a0 10",      // not whole triples
      "perturbacion_canal 1 1.0 x 1.0",
      "perturbacion_fin",
  };
  prueba::DirectorioTemporal tmp;
  for (const char* linea : malas) {
    const std::filesystem::path p = tmp.path() / "equipo.txt";
    std::ofstream(p) << linea << "\n";
    rele::Equipo e;
    std::string error;
    EXPECT_FALSE(e.Carga(p.string(), &error)) << linea;
    EXPECT_NE(error.find("línea no válida"), std::string::npos) << linea;
  }
}

}  // namespace
