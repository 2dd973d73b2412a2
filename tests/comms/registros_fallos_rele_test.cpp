// One late or lost answer of the test relay in each records read (events,
// faults of ASDU 75 and 226, historicals; every selection), over loopback
// TCP and over the serial line, with the relay at 9600 baud: the
// confirmation of the request lost or late, or the first, second, third or
// fourth message of the answer late, so that copies of it follow. Whatever
// the fault, every record the device hands out is given once: by the read
// itself, or, when it failed, by the same read asked again; the pending
// records the device still holds are those no read gave; a read of all the
// records or of those between two dates gives them as the device holds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

using prueba::Hex;
using prueba::ReleProceso;

namespace {

const char kEquipo[] = SETARA_DIR_DATOS "/rele/LPDF7200.txt";

constexpr uint8_t kPrimeroPendiente = 130;
constexpr uint8_t kUltimoPendiente = 131;
constexpr uint8_t kPendientes = 132;
constexpr uint8_t kTodos = 133;
constexpr uint8_t kEntreFechas = 0;  // 133 with two time tags

// How late a late answer comes: past every try of its question.
constexpr int kMsRetardo = 2000;
// What a try waits for an answer: three of them are shorter than the delay.
constexpr int kMsEspera = 500;

// A kind of records of the sample device: its TypeID and INF, its record
// size and how many more pending records make an answer of four messages.
struct Clase {
  const char* nombre;
  uint8_t tipo;
  uint8_t inf;
  std::size_t tam;
  int genera;
};

const Clase kClases[] = {
    {"Sucesos", 72, 20, 13, 60},
    {"Faltas75", 75, 22, 80, 10},
    {"Faltas226", 226, 22, 80, 10},
    {"Historicos", 78, 21, 31, 26},
};

struct CasoRegistros {
  bool serie;
  Clase clase;
  uint8_t seleccion;  // kEntreFechas: 133 with two time tags
  int mensaje;        // 0: the request's confirmation; else the answer's message
  bool perdida;       // lost (the confirmation), else late
};

std::string NombreSeleccion(uint8_t s) {
  switch (s) {
    case kPrimeroPendiente: return "PrimeroPendiente";
    case kUltimoPendiente: return "UltimoPendiente";
    case kPendientes: return "Pendientes";
    case kTodos: return "Todos";
    default: return "EntreFechas";
  }
}

std::string NombreFallo(const CasoRegistros& c) {
  if (c.mensaje == 0) return c.perdida ? "ConfirmacionPerdida" : "ConfirmacionTardia";
  return "Mensaje" + std::to_string(c.mensaje) + "Tardio";
}

void PrintTo(const CasoRegistros& c, std::ostream* os) {
  *os << (c.serie ? "serial" : "TCP") << ", " << c.clase.nombre << ", " << NombreSeleccion(c.seleccion) << ", "
      << NombreFallo(c);
}

std::string NombreCaso(const testing::TestParamInfo<CasoRegistros>& info) {
  const CasoRegistros& c = info.param;
  return std::string(c.clase.nombre) + "_" + NombreSeleccion(c.seleccion) + "_" + NombreFallo(c);
}

// The faults of each selection: every one where records are handed out
// (all pending), the confirmation and the first message where one record
// is, and, for the selections that hand nothing out, a lost confirmation and
// a late message.
std::vector<CasoRegistros> Casos(bool serie) {
  struct Fallo {
    int mensaje;
    bool perdida;
  };
  const Fallo todos[] = {{0, true}, {0, false}, {1, false}, {2, false}, {3, false}, {4, false}};
  std::vector<CasoRegistros> casos;
  for (const Clase& k : kClases) {
    for (const Fallo& f : todos) casos.push_back({serie, k, kPendientes, f.mensaje, f.perdida});
    casos.push_back({serie, k, kPrimeroPendiente, 0, true});
    casos.push_back({serie, k, kPrimeroPendiente, 1, false});
    casos.push_back({serie, k, kUltimoPendiente, 0, false});
    casos.push_back({serie, k, kUltimoPendiente, 1, false});
    casos.push_back({serie, k, kTodos, 0, true});
    casos.push_back({serie, k, kTodos, 2, false});
    casos.push_back({serie, k, kEntreFechas, 1, false});
  }
  return casos;
}

// The records of an answer, each as its octets in hexadecimal, sorted: two
// answers give the same records when these are equal.
std::vector<std::string> Registros(const std::vector<uint8_t>& datos, std::size_t tam) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i + tam <= datos.size(); i += tam) r.push_back(Hex(datos.data() + i, tam));
  std::sort(r.begin(), r.end());
  return r;
}

class FalloRegistrosRele : public prueba::PruebaConEntorno, public testing::WithParamInterface<CasoRegistros> {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    FijaRelojComms(&reloj_);
    const bool serie = GetParam().serie;
    rele_ = std::make_unique<ReleProceso>(serie ? ReleProceso::Linea::Pty : ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    Orden(std::string("equipo 1 ") + kEquipo);
    DatosCom& d = sesion_.datos_com;
    if (serie) {
      prueba::LineaSerieRele(&d, *rele_, "COM29", kMsEspera);
      puerto_ = true;
    } else {
      prueba::LineaTcpRele(&d, *rele_, kMsEspera);
      d.t_primer_caracter = kMsEspera;
    }
    d.n_reintentos = 3;
    d.t_mensaje = kMsEspera;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    FijaRelojComms(nullptr);
    rele_.reset();
    if (puerto_) platform::UnregisterSerialPort("COM29");
    PruebaConEntorno::TearDown();
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  // The records of the kind the device holds ("registros") or still has
  // pending ("pendientes"), as octets.
  std::vector<uint8_t> Estado(const char* que) {
    const Clase& k = GetParam().clase;
    const std::string r =
        rele_->Pregunta(std::string("estado 1 ") + que + " " + std::to_string(k.tipo) + " " + std::to_string(k.inf));
    EXPECT_EQ(r.rfind("ESTADO ", 0), 0u) << r;
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // A read of the kind with the selection (kEntreFechas: 133 between two
  // dates that hold the sample records): its result and records.
  bool Lee(uint8_t seleccion, std::vector<uint8_t>* datos) {
    static const uint8_t kDesde[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x21, 0x03, 0x18};
    static const uint8_t kHasta[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x3f, 0x03, 0x18};
    const bool fechas = seleccion == kEntreFechas;
    const uint8_t codigo = fechas ? kTodos : seleccion;
    const uint8_t* desde = fechas ? kDesde : nullptr;
    const uint8_t* hasta = fechas ? kHasta : nullptr;
    const Clase& k = GetParam().clase;
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    uint16_t tam = 0;
    switch (k.tipo) {
      case 72:
        return PideSucesosCP30_A072(s(), e(), codigo, k.inf, desde, hasta, &o0, &o1, datos, nullptr);
      case 78:
        return PideHistoricosCP30_A078(s(), e(), codigo, k.inf, desde, hasta, &o0, &o1, datos, nullptr, false);
      default:
        return PideFaltasCP30_A075_A226(s(), e(), k.tipo, k.tipo, codigo, k.inf, desde, hasta, &o0, &tam, datos,
                                        nullptr);
    }
  }

  void Fallo() {
    const CasoRegistros& c = GetParam();
    const std::string tipo = std::to_string(c.clase.tipo);
    if (c.mensaje == 0) {
      // Every try of the request (one on the network, three on the serial
      // line) loses its confirmation, or waits past it.
      const std::string silencio = c.serie ? "silencio 3" : "silencio 1";
      Orden("tras 1 " + tipo + " 1 " + (c.perdida ? silencio : "retardo " + std::to_string(kMsRetardo) + " 1"));
    } else {
      Orden("trasmensaje 1 " + tipo + " " + std::to_string(c.mensaje) + " retardo " + std::to_string(kMsRetardo) +
            " 1");
    }
  }

  SESION_INT* s() { return &sesion_; }
  PAR_EQ* e() { return &equipo_; }

  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  bool puerto_ = false;
};

TEST_P(FalloRegistrosRele, EveryRecordHandedOutIsGivenOnce) {
  const CasoRegistros& c = GetParam();
  const std::size_t tam = c.clase.tam;
  Orden("genera 1 " + std::to_string(c.clase.tipo) + " " + std::to_string(c.clase.inf) + " " +
        std::to_string(c.clase.genera));
  const std::vector<uint8_t> todos = Estado("registros");
  const std::vector<uint8_t> pendientes = Estado("pendientes");
  ASSERT_EQ(pendientes.size() % tam, 0u);
  ASSERT_GE(pendientes.size() / tam, static_cast<std::size_t>(c.clase.genera));
  // What the selection gives the device as it is, read at full speed.
  std::vector<uint8_t> referencia;
  if (c.seleccion == kEntreFechas) {
    ASSERT_TRUE(Lee(kEntreFechas, &referencia));
    ASSERT_FALSE(referencia.empty());
  }

  Orden("velocidad 9600");
  Fallo();
  std::vector<uint8_t> primeros;
  const bool leidos = Lee(c.seleccion, &primeros);
  Orden("velocidad 0");
  // The late answer and the copies behind it have all come in, at the
  // line's pace: they wait whole in the line for the next question. The
  // margin is wide enough for a relay slowed by a loaded machine to have sent
  // them all.
  std::this_thread::sleep_for(std::chrono::milliseconds(kMsRetardo + 3000));
  if (!leidos) {
    EXPECT_TRUE(primeros.empty());
  }

  std::vector<uint8_t> segundos;
  ASSERT_TRUE(Lee(c.seleccion, &segundos));
  switch (c.seleccion) {
    case kTodos:
      if (leidos) {
        EXPECT_EQ(Registros(primeros, tam), Registros(todos, tam));
      }
      EXPECT_EQ(Hex(segundos), Hex(todos));
      EXPECT_EQ(Hex(Estado("pendientes")), Hex(pendientes));
      break;
    case kEntreFechas:
      if (leidos) {
        EXPECT_EQ(Hex(primeros), Hex(referencia));
      }
      EXPECT_EQ(Hex(segundos), Hex(referencia));
      EXPECT_EQ(Hex(Estado("pendientes")), Hex(pendientes));
      break;
    default: {
      // The first read gave the chosen records, or the second one gives
      // them; each record the device handed out is given once, and the
      // rest is still pending.
      if (c.seleccion == kPendientes) {
        EXPECT_EQ(Registros(primeros, tam).size() + Registros(segundos, tam).size(), pendientes.size() / tam);
      } else {
        EXPECT_EQ(primeros.size(), leidos ? tam : 0u);
        EXPECT_EQ(segundos.size(), tam);
      }
      std::vector<uint8_t> resto;
      ASSERT_TRUE(Lee(kPendientes, &resto));
      EXPECT_TRUE(Estado("pendientes").empty());
      std::vector<uint8_t> dados = primeros;
      dados.insert(dados.end(), segundos.begin(), segundos.end());
      dados.insert(dados.end(), resto.begin(), resto.end());
      EXPECT_EQ(Registros(dados, tam), Registros(pendientes, tam));
      break;
    }
  }
  EXPECT_EQ(rele_->EnCola(1), 0);
}

// Each line a suite of its own: the two run side by side.
INSTANTIATE_TEST_SUITE_P(Tcp, FalloRegistrosRele, testing::ValuesIn(Casos(false)), NombreCaso);
INSTANTIATE_TEST_SUITE_P(Serie, FalloRegistrosRele, testing::ValuesIn(Casos(true)), NombreCaso);

}  // namespace

}  // namespace SETARA_ID_UNICO
