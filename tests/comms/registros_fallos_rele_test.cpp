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
#include <cstring>
#include <iterator>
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
#include "tests/relay/certificados_prueba.h"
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

// The link and the records' reception started afresh, on a clock that
// never pauses, for each test.
class RegistrosEnlazados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    FijaRelojComms(&reloj_);
  }
  void TearDown() override {
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  prueba::RelojSinPausas reloj_;
};

class FalloRegistrosRele : public RegistrosEnlazados, public testing::WithParamInterface<CasoRegistros> {
 protected:
  void SetUp() override {
    RegistrosEnlazados::SetUp();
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
    rele_.reset();
    if (puerto_) platform::UnregisterSerialPort("COM29");
    RegistrosEnlazados::TearDown();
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
  // line's pace: they wait whole in the line for the next question.
  ASSERT_TRUE(rele_->EsperaSalida(120000));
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

// Longer faults, over loopback TCP, TLS and the serial line (at full
// speed): outages of 9 to 31 answers at the request's confirmation or at
// the answer's first or second message, the same read asked until it gets
// its answer; outages of 15, 20 and 31 answers at the second message
// followed by a question of another kind (faults, values, a settings set),
// asked until the device answers it; an outage that reaches the bound of
// the polls with the same FCB, the messages after the one lost arriving;
// the first message, or the confirmation before it, lost past that bound,
// the same read asked again, or faults read meanwhile, their polls meeting
// the rest of the events;
// a device that keeps saying it has data and answers every poll with a copy
// of the first message after it lost the rest; a stray first message in
// front of the answer; late answers of two selections; a failed read of
// another kind in between; an answer the device dropped, and then another
// selection's that comes late; two questions of one TypeID with different
// INFs. Whatever the fault, every read ends, every record the device hands
// out arrives once or a read that may have lost it says so, a part is never
// given as the whole, and the relay's pending lists end empty.
enum class LineaCorte { Tcp, Tls, Serie };
enum class Guion {
  Silencio,
  Copias,
  Extraviado,
  Tardias,
  OtraLectura,
  OtraPregunta,
  Cota,
  PrimeroTrasCota,
  PrimeroPerdidoYFaltas,
  PreguntaVacia,
  DosInf,
  UnoTrasRespuestaDejada,
  TodosTrasUnoSinRespuesta,
  UnoDejadoYTodosPasadaLaCota,
  Lento,
  Mudo,
  LineaCerrada,
  ReinicioSinIdentidad,
  ReinicioSinDeber,
  AcuseEstropeado,
  Seleccion
};
// The question of another kind asked after a failed read.
enum class Otra { Ninguna, Faltas, Valores, Ajustes, PrimeroPendiente };

struct CasoCorte {
  LineaCorte linea;
  Guion guion;
  Clase clase;
  int mensaje;    // Silencio: 0 the confirmation, else the answer's message
  int silencios;  // Silencio, OtraPregunta, Cota: answers lost in a row
  Otra otra = Otra::Ninguna;
  // The selection of the read that fails (ReinicioSinIdentidad, Seleccion)
  // and of the read after it (Seleccion: kEntreFechas a read of all the
  // records between two dates).
  uint8_t seleccion = kPendientes;
  uint8_t siguiente = kPendientes;
};

void PrintTo(const CasoCorte& c, std::ostream* os) {
  *os << static_cast<int>(c.linea) << "/" << static_cast<int>(c.guion) << " " << c.clase.nombre << " " << c.mensaje
      << " " << c.silencios;
}

std::string NombreCorte(const testing::TestParamInfo<CasoCorte>& info) {
  const CasoCorte& c = info.param;
  const char* linea = c.linea == LineaCorte::Tcp ? "Tcp" : c.linea == LineaCorte::Tls ? "Tls" : "Serie";
  std::string guion;
  switch (c.guion) {
    case Guion::Silencio:
      guion = (c.mensaje == 0 ? std::string("Confirmacion") : "Mensaje" + std::to_string(c.mensaje)) + "Sin" +
              std::to_string(c.silencios);
      break;
    case Guion::Copias: guion = "CopiasConAcdSiempre"; break;
    case Guion::Extraviado: guion = "PrimerMensajeExtraviado"; break;
    case Guion::Tardias: guion = "TardiaDeOtraSeleccion"; break;
    case Guion::OtraLectura: guion = "OtraLecturaFallidaEntre"; break;
    case Guion::OtraPregunta: {
      const char* otra = c.otra == Otra::Faltas ? "Faltas" : c.otra == Otra::Valores ? "Valores" : "Ajustes";
      guion = std::string("Pregunta") + otra + "TrasMensaje2Sin" + std::to_string(c.silencios);
      break;
    }
    case Guion::Cota:
      guion = "CotaDelFcbConMensajesDetras" + (c.silencios == 32 ? std::string() : "Sin" + std::to_string(c.silencios));
      break;
    case Guion::PrimeroTrasCota:
      guion = std::string(c.mensaje == 0 ? "Confirmacion" : "Mensaje1") + "Sin" + std::to_string(c.silencios) +
              "PasadaLaCota";
      break;
    case Guion::PrimeroPerdidoYFaltas:
      guion = std::string(c.mensaje == 0 ? "Confirmacion" : "Mensaje1") + "Sin" + std::to_string(c.silencios) +
              (c.otra == Otra::Valores ? "YValoresEntre" : "YFaltasEntre");
      break;
    case Guion::PreguntaVacia: guion = "RespuestaPerdidaYOtraSeleccion"; break;
    case Guion::DosInf: guion = "DosInfDeUnTypeId"; break;
    case Guion::UnoTrasRespuestaDejada: guion = "RespuestaEnteraCierraLaPreguntaAnterior"; break;
    case Guion::TodosTrasUnoSinRespuesta: guion = "RespuestaDeVariosRegistrosNoEsDeUno"; break;
    case Guion::UnoDejadoYTodosPasadaLaCota:
      guion = std::string("UnoDejadoYTodosPasadaLaCotaCon") + (c.otra == Otra::Valores ? "Valores" : "PrimeroPendiente") + std::to_string(c.silencios);
      break;
    case Guion::Lento: guion = "EquipoLentoSin" + std::to_string(c.silencios); break;
    case Guion::Mudo: guion = "EquipoMudo"; break;
    case Guion::LineaCerrada:
      guion = "LineaCerradaEnMensaje" + std::to_string(c.mensaje) + "Durante" + std::to_string(c.silencios) + "s";
      break;
    case Guion::ReinicioSinIdentidad: guion = "ReinicioSinIdentidadTras" + NombreSeleccion(c.seleccion) + "Fallido"; break;
    case Guion::ReinicioSinDeber: guion = "ReinicioSinNadaDebido"; break;
    case Guion::AcuseEstropeado: guion = "AcuseEstropeado" + std::to_string(c.silencios); break;
    case Guion::Seleccion:
      guion = NombreSeleccion(c.seleccion) + "FallidoY" + NombreSeleccion(c.siguiente);
      break;
  }
  return std::string(linea) + "_" + c.clase.nombre + "_" + guion;
}

// The rows of a line. Over TCP the relay's gateway says at once that the
// device did not answer (the prefix's mark), so that outages of any length
// cost no waiting: every outage, those just within the bound of the polls
// with the same FCB and the one that reaches it, and every question of
// another kind. The serial line and TLS wait for each answer they lose: the
// shortest and longest outages at the confirmation and at the second
// message, and a question of another kind after one of them, well within
// the bound.
std::vector<CasoCorte> CasosCorte(LineaCorte l) {
  const Clase& sucesos = kClases[0];
  const Clase& faltas = kClases[1];
  std::vector<CasoCorte> casos;
  const bool tcp = l == LineaCorte::Tcp;
  for (const int silencios : {9, 12, 20}) {
    for (const int mensaje : {0, 1, 2}) {
      if (l == LineaCorte::Serie && (silencios == 12 || mensaje == 1)) continue;
      if (l == LineaCorte::Tls && silencios != 12) continue;
      casos.push_back({l, Guion::Silencio, sucesos, mensaje, silencios});
      if (tcp || (mensaje == 0 && silencios == 20)) casos.push_back({l, Guion::Silencio, faltas, mensaje, silencios});
    }
  }
  if (tcp) {
    // Outages just within the bound, the same read asked until it gets its
    // answer.
    for (const int silencios : {27, 31}) {
      casos.push_back({l, Guion::Silencio, sucesos, 2, silencios});
      casos.push_back({l, Guion::Silencio, sucesos, 0, silencios});
    }
    for (const int silencios : {15, 20, 31}) {
      for (const Otra o : {Otra::Faltas, Otra::Valores, Otra::Ajustes}) {
        casos.push_back({l, Guion::OtraPregunta, sucesos, 2, silencios, o});
      }
    }
    // The bound itself, as a count: it follows no constant of the link;
    // and outages that outlast it by far, past twice the bound too: the
    // polls of the silence after it keep their FCB.
    for (const int silencios : {32, 40, 45, 60, 64, 80, 100}) casos.push_back({l, Guion::Cota, sucesos, 2, silencios});
  } else {
    casos.push_back({l, Guion::OtraPregunta, sucesos, 2, 15, Otra::Faltas});
    // Past twice the bound on a line that waits for each answer it loses:
    // the second message, or the confirmation of the question, silent 70
    // times costs the one message the device dropped.
    casos.push_back({l, l == LineaCorte::Tls ? Guion::Cota : Guion::PrimeroTrasCota, sucesos,
                     l == LineaCorte::Tls ? 2 : 0, 70});
  }
  if (l != LineaCorte::Serie) {
    // The first message, or the confirmation before it, lost past the
    // bound: the device drops that message and hands out the rest.
    for (const Clase* k : {&sucesos, &faltas, &kClases[2], &kClases[3]}) {
      if (tcp || k == &sucesos) casos.push_back({l, Guion::PrimeroTrasCota, *k, 1, 33});
      if (tcp || k == &faltas) casos.push_back({l, Guion::PrimeroTrasCota, *k, 0, 33});
    }
    if (tcp) {
      // However long past the bound the device stays silent, only the
      // message it dropped is lost: the same read asked again, or reads of
      // other kinds between.
      for (const int silencios : {40, 45, 60, 64, 80, 100}) {
        for (const int mensaje : {0, 1}) {
          casos.push_back({l, Guion::PrimeroTrasCota, sucesos, mensaje, silencios});
          if (silencios <= 60) casos.push_back({l, Guion::PrimeroTrasCota, faltas, mensaje, silencios});
        }
        if (silencios > 60) continue;
        casos.push_back({l, Guion::PrimeroTrasCota, kClases[2], 1, silencios});
        casos.push_back({l, Guion::PrimeroPerdidoYFaltas, sucesos, 1, silencios, Otra::Faltas});
        casos.push_back({l, Guion::PrimeroPerdidoYFaltas, sucesos, 0, silencios, Otra::Valores});
      }
    }
  }
  if (tcp) {
    casos.push_back({l, Guion::UnoTrasRespuestaDejada, sucesos, 0, 0});
    casos.push_back({l, Guion::TodosTrasUnoSinRespuesta, sucesos, 0, 0});
    // Where the bound passes, under the other question's polls or under
    // the emptying before it, follows from the outage's length.
    casos.push_back({l, Guion::UnoDejadoYTodosPasadaLaCota, sucesos, 1, 40, Otra::Valores});
    for (const int silencios : {33, 45}) {
      casos.push_back({l, Guion::UnoDejadoYTodosPasadaLaCota, sucesos, 1, silencios, Otra::PrimeroPendiente});
    }
  }
  // A slow device, silent far past the bound and then answering again,
  // is never given up: it loses the one message the bound dropped. One
  // silent for good is, once.
  if (l != LineaCorte::Serie) {
    for (const int silencios : {70, 110, 150}) {
      if (tcp || silencios == 70) casos.push_back({l, Guion::Lento, sucesos, 1, silencios});
    }
    if (tcp) casos.push_back({l, Guion::Mudo, sucesos, 1, 0});
  }
  for (const Guion g : {Guion::Copias, Guion::Extraviado, Guion::Tardias, Guion::OtraLectura, Guion::PreguntaVacia,
                        Guion::DosInf}) {
    casos.push_back({l, g, sucesos, 0, 0});
  }
  return casos;
}

// The rows of the causes a read may say records are lost on, and of the
// selections, apart from the others: each line's a suite of its own.
std::vector<CasoCorte> CasosCausas(LineaCorte l) {
  const Clase& sucesos = kClases[0];
  const Clase& faltas = kClases[1];
  std::vector<CasoCorte> casos;
  const bool tcp = l == LineaCorte::Tcp;
  // The line closed by its far end as a message of an "all pending" answer
  // goes out, and refused for 2 to 20 s of the line's time.
  if (l != LineaCorte::Serie) {
    for (const int mensaje : {1, 2, 3, 4}) {
      for (const int segundos : {2, 12, 20}) {
        if (tcp || (mensaje == 3 && segundos == 12)) casos.push_back({l, Guion::LineaCerrada, sucesos, mensaje, segundos});
      }
    }
    for (const int segundos : {4, 16}) {
      if (tcp || segundos == 16) casos.push_back({l, Guion::LineaCerrada, faltas, 2, segundos});
    }
    if (tcp) casos.push_back({l, Guion::LineaCerrada, kClases[2], 1, 12});
    if (tcp) casos.push_back({l, Guion::LineaCerrada, kClases[3], 2, 20});
  }
  // A failed read's answer still owed when the device restarts without
  // saying so, under each pending selection.
  for (const Clase* k : {&sucesos, &faltas, &kClases[3]}) {
    for (const uint8_t seleccion : {kPendientes, kPrimeroPendiente, kUltimoPendiente}) {
      if (tcp || (k == &sucesos && seleccion != kUltimoPendiente) || (k == &faltas && seleccion == kUltimoPendiente)) {
        casos.push_back({l, Guion::ReinicioSinIdentidad, *k, 1, 12, Otra::Ninguna, seleccion});
      }
    }
  }
  // A restart while the device owes nothing.
  casos.push_back({l, Guion::ReinicioSinDeber, sucesos, 0, 0});
  // The request's confirmation spoiled once or twice, and no restart.
  for (const Clase& k : kClases) {
    for (const int estropeadas : {1, 2}) casos.push_back({l, Guion::AcuseEstropeado, k, 0, estropeadas});
  }
  // A read that failed under one selection, and the next under another:
  // every pair of pending selections, and "All" or a read between dates
  // between them.
  if (tcp) {
    const uint8_t pendientes[] = {kPendientes, kPrimeroPendiente, kUltimoPendiente};
    for (const uint8_t fallida : pendientes) {
      for (const uint8_t siguiente : {kPendientes, kPrimeroPendiente, kUltimoPendiente, kTodos, kEntreFechas}) {
        casos.push_back({l, Guion::Seleccion, sucesos, 1, 12, Otra::Ninguna, fallida, siguiente});
      }
    }
    for (const Clase* k : {&faltas, &kClases[2], &kClases[3]}) {
      casos.push_back({l, Guion::Seleccion, *k, 1, 12, Otra::Ninguna, kUltimoPendiente, kPendientes});
      casos.push_back({l, Guion::Seleccion, *k, 1, 12, Otra::Ninguna, kPendientes, kPrimeroPendiente});
    }
  }
  return casos;
}

// One read's outcome.
struct Lectura {
  bool resultado = false;
  bool aviso = false;  // it failed, saying records may have been handed out and not come
  bool dice = false;   // it said so, whatever its result
  std::vector<uint8_t> registros;
};

class CorteRegistrosRele : public RegistrosEnlazados, public testing::WithParamInterface<CasoCorte> {
 protected:
  // What a try waits for an answer: a relay slowed by a loaded machine
  // still answers within it. Over TCP a lost answer costs no waiting (see
  // Silencio), so the wait can be long. An outage past twice the bound on
  // the other lines waits for each of its answers: a shorter wait, still
  // far above the relay's answer on the loopback or the pseudo-terminal (a
  // try that missed one more answer only adds a silent poll).
  int MsCorte() const {
    if (GetParam().linea == LineaCorte::Tcp) return 3000;
    if (GetParam().guion == Guion::ReinicioSinIdentidad) return 500;
    return GetParam().silencios > 60 ? 500 : 1500;
  }
  // The relay's command that loses the next n answers: on the prefixed TCP
  // line its gateway says at once that the device did not answer.
  std::string Silencio(int n) const {
    return (GetParam().linea == LineaCorte::Tcp ? "sinrespuesta " : "silencio ") + std::to_string(n);
  }

  void SetUp() override {
    RegistrosEnlazados::SetUp();
    const LineaCorte linea = GetParam().linea;
    DatosCom& d = sesion_.datos_com;
    if (linea == LineaCorte::Tls) {
      ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
      rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1",
                                            std::vector<std::string>{"--tls", "--cert", cert_.rele_cert, "--key",
                                                                     cert_.rele_clave});
    } else {
      rele_ = std::make_unique<ReleProceso>(linea == LineaCorte::Serie ? ReleProceso::Linea::Pty
                                                                      : ReleProceso::Linea::TcpPrefijo);
    }
    ASSERT_TRUE(rele_->Listo());
    Orden(std::string("equipo 1 ") + kEquipo);
    if (linea == LineaCorte::Serie) {
      prueba::LineaSerieRele(&d, *rele_, "COM28", MsCorte());
      puerto_ = true;
    } else {
      prueba::LineaTcpRele(&d, *rele_, MsCorte(), linea == LineaCorte::Tls ? COM_LAN_TLS : COM_LAN);
      d.t_primer_caracter = MsCorte();
      if (linea == LineaCorte::Tls) {
        d.t_negociacion = 40;
        std::strcpy(d.tls_fichero_ca, cert_.ca.c_str());
        std::strcpy(d.tls_certificado, cert_.cliente_cert.c_str());
        std::strcpy(d.tls_clave_privada, cert_.cliente_clave.c_str());
      }
    }
    d.n_reintentos = 3;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    ASSERT_TRUE(procome_30s_reset_remote_link(&d, 1));
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_.reset();
    if (puerto_) platform::UnregisterSerialPort("COM28");
    RegistrosEnlazados::TearDown();
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  std::vector<uint8_t> Estado(const char* que, const Clase& k) {
    const std::string r =
        rele_->Pregunta(std::string("estado 1 ") + que + " " + std::to_string(k.tipo) + " " + std::to_string(k.inf));
    EXPECT_EQ(r.rfind("ESTADO ", 0), 0u) << r;
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // A read of the kind with the selection, as the records panels make it.
  // kEntreFechas: all the records between two dates that hold the sample's.
  Lectura Lee(const Clase& k, uint8_t seleccion) {
    static const uint8_t kDesde[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x21, 0x03, 0x18};
    static const uint8_t kHasta[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x3f, 0x03, 0x18};
    const bool fechas = seleccion == kEntreFechas;
    const uint8_t codigo = fechas ? kTodos : seleccion;
    const uint8_t* desde = fechas ? kDesde : nullptr;
    const uint8_t* hasta = fechas ? kHasta : nullptr;
    Lectura l;
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    uint16_t tam = 0;
    if (k.tipo == 72) {
      l.resultado = PideSucesosCP30_A072(s(), e(), codigo, k.inf, desde, hasta, &o0, &o1, &l.registros, nullptr);
    } else if (k.tipo == 78) {
      l.resultado =
          PideHistoricosCP30_A078(s(), e(), codigo, k.inf, desde, hasta, &o0, &o1, &l.registros, nullptr, false);
    } else {
      l.resultado = PideFaltasCP30_A075_A226(s(), e(), k.tipo, k.tipo, codigo, k.inf, desde, hasta, &o0, &tam,
                                             &l.registros, nullptr);
    }
    l.dice = RegistrosEntregadosPerdidos();
    l.aviso = !l.resultado && l.dice;
    // A part is never the whole: records that came with a failure are those
    // of an answer with a gap, and the read says the rest may be lost.
    if (!l.resultado && !l.registros.empty()) {
      EXPECT_TRUE(RespuestaGuardadaCortada());
      EXPECT_TRUE(l.aviso);
    }
    EXPECT_EQ(l.registros.size() % k.tam, 0u);
    lecturas_.push_back(l);
    return l;
  }

  // The pending records of the kind are given whole, each once, by the
  // reads, or a read that failed said that some may be lost.
  void CompruebaUnaVez(const Clase& k, const std::vector<uint8_t>& pendientes, bool todos) {
    std::vector<uint8_t> dados;
    bool aviso = false;
    for (const Lectura& l : lecturas_) {
      dados.insert(dados.end(), l.registros.begin(), l.registros.end());
      aviso = aviso || l.aviso;
    }
    std::vector<std::string> dados_r = Registros(dados, k.tam);
    std::vector<std::string> pendientes_r = Registros(pendientes, k.tam);
    std::vector<std::string> de_mas;
    std::set_difference(dados_r.begin(), dados_r.end(), pendientes_r.begin(), pendientes_r.end(),
                        std::back_inserter(de_mas));
    EXPECT_TRUE(de_mas.empty()) << de_mas.size() << " records given twice or never pending";
    if (todos || !aviso) {
      EXPECT_EQ(dados_r, pendientes_r);
    }
    EXPECT_TRUE(Estado("pendientes", k).empty());
    EXPECT_EQ(rele_->EnCola(1), 0);
  }

  // The pending records after those the first message of their answer
  // carries, whole or in part: its information after the numbering octet
  // holds the answer's head and the first records.
  static std::vector<uint8_t> TrasPrimerMensaje(const Clase& k, const std::vector<uint8_t>& pendientes) {
    const std::size_t cabecera = k.tipo == 226 ? 3 : 2;
    const std::size_t tocados = (246 - cabecera - 1) / k.tam + 1;
    if (pendientes.size() <= tocados * k.tam) return {};
    return std::vector<uint8_t>(pendientes.begin() + static_cast<long>(tocados * k.tam), pendientes.end());
  }

  SESION_INT* s() { return &sesion_; }
  PAR_EQ* e() { return &equipo_; }

  prueba::CertificadosPrueba cert_;
  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  bool puerto_ = false;
  std::vector<Lectura> lecturas_;
};

TEST_P(CorteRegistrosRele, EveryReadEndsAndEveryRecordArrivesOnceOrIsSaidLost) {
  const CasoCorte& c = GetParam();
  const Clase& k = c.clase;
  const std::string tipo = std::to_string(k.tipo);
  const std::string genera = "genera 1 " + tipo + " " + std::to_string(k.inf) + " ";
  switch (c.guion) {
    case Guion::Silencio: {
      // The device keeps what it handed out while the polls keep their
      // FCB: every outage within the bound loses nothing.
      Orden(genera + std::to_string(k.genera));
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      const std::string silencio = Silencio(c.silencios);
      Orden(c.mensaje == 0 ? "tras 1 " + tipo + " 1 " + silencio
                           : "trasmensaje 1 " + tipo + " " + std::to_string(c.mensaje) + " " + silencio);
      for (int i = 0; i < 3; ++i) Lee(k, kPendientes);
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::OtraPregunta: {
      // The events read fails with its second message missing. A question
      // of another kind does not go while the device still owes it: each
      // try polls for it with the same FCB and fails, the device counted as
      // not answering, until the device says it again; then the question
      // goes and is answered, and the events read takes what was kept.
      Orden(genera + std::to_string(k.genera));
      if (c.otra == Otra::Faltas) Orden("genera 1 75 22 3");
      const Clase& faltas = kClases[1];
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      const std::vector<uint8_t> pendientes_faltas = Estado("pendientes", faltas);
      Orden("trasmensaje 1 " + tipo + " 2 " + Silencio(c.silencios));
      EXPECT_FALSE(Lee(k, kPendientes).resultado);
      bool contestada = false;
      int intentos = 0;
      CNJAJS conjunto;
      std::vector<uint8_t> valores;
      for (; !contestada && intentos < 12; ++intentos) {
        switch (c.otra) {
          case Otra::Faltas: {
            const Lectura l = Lee(faltas, kPendientes);
            lecturas_.pop_back();
            contestada = l.resultado;
            if (contestada) {
              EXPECT_EQ(Registros(l.registros, faltas.tam), Registros(pendientes_faltas, faltas.tam));
            }
            break;
          }
          case Otra::Valores:
            contestada = PideValoresAjustesCP30_A127_A227(s(), e(), &valores, 127, 127, 254, 220, nullptr, 0);
            break;
          default: {
            conjunto = CNJAJS{};
            conjunto.conjunto = 2;
            conjunto.tabla = 1;
            GRUPO_UNIDAD_CNJ g;
            g.grupo = 2;
            conjunto.grupoUnidad.push_back(g);
            conjunto.ngruposUnidad = 1;
            contestada = PideConjuntoAjustesCP30_A067(s(), e(), &conjunto, nullptr);
            break;
          }
        }
      }
      ASSERT_TRUE(contestada) << intentos << " questions";
      if (c.otra == Otra::Faltas) {
        // The first faults read found the events' answer still owed.
        EXPECT_GT(intentos, 1);
        EXPECT_TRUE(Estado("pendientes", faltas).empty());
      }
      if (c.otra == Otra::Valores) {
        EXPECT_FALSE(valores.empty());
      }
      if (c.otra == Otra::Ajustes) {
        const std::string imagen = rele_->Pregunta("estado 1 imagen 2 1 2 0");
        EXPECT_EQ("ESTADO " + Hex(conjunto.grupoUnidad[0].imagen), imagen);
      }
      const Lectura sucesos = Lee(k, kPendientes);
      EXPECT_TRUE(sucesos.resultado);
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::Cota: {
      // The second message lost until the bound of the polls with the same
      // FCB: then the FCB goes on and the device drops it, but what follows
      // it comes and joins the part shown, with the warning. Only the
      // records that message carried, whole or in part, are lost.
      Orden(genera + std::to_string(k.genera));
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("trasmensaje 1 " + tipo + " 2 " + Silencio(c.silencios));
      Lectura parte;
      for (int i = 0; i < 20 && (i < 4 || parte.registros.empty()); ++i) {
        const Lectura l = Lee(k, kPendientes);
        if (!l.registros.empty()) parte = l;
      }
      EXPECT_FALSE(parte.resultado);
      EXPECT_TRUE(parte.aviso);
      // The first message holds the head and 244 octets of records; the
      // second the next 244: the records that touch those lose.
      const std::size_t primero = (246 - 2) / k.tam;
      const std::size_t ultimo = (246 + 244 - 1 - 2) / k.tam;
      std::vector<uint8_t> esperados;
      for (std::size_t i = 0; i * k.tam < pendientes.size(); ++i) {
        if (i >= primero && i <= ultimo) continue;
        esperados.insert(esperados.end(), pendientes.begin() + static_cast<long>(i * k.tam),
                         pendientes.begin() + static_cast<long>((i + 1) * k.tam));
      }
      EXPECT_EQ(Registros(parte.registros, k.tam), Registros(esperados, k.tam));
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::PrimeroTrasCota: {
      // The first message lost (or the confirmation before it, and then
      // that message) until the bound of the polls with the same FCB is
      // passed: the device drops it when the FCB goes on and hands out the
      // rest. What came is kept for the question, and the same read asked
      // again shows it with the warning: only the records the message that
      // never came carried, whole or in part, are lost.
      Orden(genera + std::to_string(k.genera));
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden((c.mensaje == 0 ? "tras 1 " : "trasmensaje 1 ") + tipo + " 1 " + Silencio(c.silencios));
      Lectura parte;
      for (int i = 0; i < 20 && parte.registros.empty(); ++i) parte = Lee(k, kPendientes);
      EXPECT_FALSE(parte.resultado);
      EXPECT_TRUE(parte.aviso);
      EXPECT_EQ(Registros(parte.registros, k.tam), Registros(TrasPrimerMensaje(k, pendientes), k.tam));
      // Nothing of it is given twice: the next read asks the device.
      const Lectura despues = Lee(k, kPendientes);
      EXPECT_TRUE(despues.resultado);
      EXPECT_TRUE(despues.registros.empty());
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::Lento: {
      // The first message of the answer of 63 events lost for that many
      // answers, then the device answers again: the polls of the silence
      // past the bound keep their FCB, every read polls, and the device is
      // never given up (its link is not reset). The read that gets the rest
      // gives it with the warning: only the records of the message the
      // bound dropped are lost.
      Orden(genera + "63");
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      rele_->Registro();
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(c.silencios));
      Lectura parte;
      int lecturas = 0;
      for (; lecturas < 200 && parte.registros.empty(); ++lecturas) parte = Lee(k, kPendientes);
      EXPECT_EQ(RespuestasRendidas(&sesion_.datos_com, 1), 0u) << "the slow device was given up";
      for (const std::string& t : rele_->Registro()) EXPECT_NE(prueba::QueEs(t), "reset") << "its link was reset";
      EXPECT_FALSE(parte.resultado);
      EXPECT_TRUE(parte.aviso);
      EXPECT_EQ(Registros(parte.registros, k.tam), Registros(TrasPrimerMensaje(k, pendientes), k.tam));
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::Mudo: {
      // The device silent for good at the first message: the reads poll
      // until the silence past the bound reaches its own bound; the read
      // under which that comes says once that records may be lost, and the
      // device's link is reset before anything is asked again. Once the
      // device answers again, the next read works with no warning.
      Orden(genera + "63");
      // It identifies after a reset of its link, as a device of a session.
      Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(1000000));
      int avisos = 0;
      int lecturas = 0;
      for (; lecturas < 200 && RespuestasRendidas(&sesion_.datos_com, 1) == 0; ++lecturas) {
        const uint32_t antes = RespuestasRendidas(&sesion_.datos_com, 1);
        const Lectura l = Lee(k, kPendientes);
        EXPECT_FALSE(l.resultado);
        EXPECT_EQ(RegistrosEntregadosPerdidos(), RespuestasRendidas(&sesion_.datos_com, 1) != antes)
            << "read " << lecturas << ": the warning belongs to the read that gives up";
        if (RegistrosEntregadosPerdidos()) ++avisos;
      }
      EXPECT_EQ(RespuestasRendidas(&sesion_.datos_com, 1), 1u) << lecturas << " reads";
      EXPECT_EQ(avisos, 1);
      Orden(Silencio(0));
      Orden("sintras");
      rele_->Registro();
      lecturas_.clear();
      const Lectura despues = Lee(k, kPendientes);
      EXPECT_TRUE(despues.resultado);
      EXPECT_FALSE(RegistrosEntregadosPerdidos());
      const std::vector<std::string> tramas = rele_->Registro();
      ASSERT_FALSE(tramas.empty());
      EXPECT_EQ(prueba::QueEs(tramas.front()), "reset") << testing::PrintToString(tramas);
      EXPECT_EQ(RespuestasRendidas(&sesion_.datos_com, 1), 1u);
      break;
    }
    case Guion::LineaCerrada: {
      // The far end closes the line as the k-th message of an "all
      // pending" answer goes out, and refuses connections for a while (the
      // line's pauses, and the outage with them, pass ten times faster
      // here). The device keeps what it handed out, whoever meets the line
      // again (the read, asked again, or a read after it): every record
      // comes once, the head of the answer once, and nothing is said lost.
      prueba::RelojAcelerado acelerado(10);
      FijaRelojComms(&acelerado);
      Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
      Orden(genera + std::to_string(k.genera));
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("trasmensaje 1 " + tipo + " " + std::to_string(c.mensaje) + " cierra " + std::to_string(c.silencios * 100));
      for (int i = 0; i < 40 && (lecturas_.empty() || !lecturas_.back().resultado); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Lee(k, kPendientes);
      }
      FijaRelojComms(&reloj_);
      ASSERT_TRUE(lecturas_.back().resultado) << lecturas_.size() << " reads";
      for (const Lectura& l : lecturas_) EXPECT_FALSE(l.dice) << "nothing was lost";
      CompruebaUnaVez(k, pendientes, true);
      EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
      break;
    }
    case Guion::ReinicioSinIdentidad: {
      // The device takes the request, and the first message of its answer
      // is silent until the read fails, the answer kept and still owed.
      // Then the device restarts without saying so: what it handed out is
      // gone with its queue. The next read of those records, whichever
      // selection it makes, says records may be lost (it saw the device
      // answer its poll as a new one and a later question while the one it
      // took got nothing); the reads after it say nothing more. Every
      // record the device handed out is shown once or said lost, and none
      // is shown twice.
      Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
      Orden(genera + std::to_string(k.genera));
      const std::vector<std::string> antes = Registros(Estado("pendientes", k), k.tam);
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(c.silencios));
      const Lectura fallida = Lee(k, c.seleccion);
      EXPECT_FALSE(fallida.resultado);
      EXPECT_FALSE(fallida.dice) << "nothing is lost while the answer is owed";
      EXPECT_TRUE(fallida.registros.empty());
      const std::vector<std::string> quedan = Registros(Estado("pendientes", k), k.tam);
      ASSERT_LT(quedan.size(), antes.size()) << "the device handed records out";
      Orden("sintras");
      Orden(Silencio(0));
      Orden("reinicia 1 0 0");
      const Lectura siguiente = Lee(k, c.seleccion);
      EXPECT_TRUE(siguiente.resultado);
      EXPECT_TRUE(siguiente.dice) << "the records handed out are lost";
      for (int i = 0; i < 2; ++i) {
        const Lectura otra = Lee(k, c.seleccion);
        EXPECT_TRUE(otra.resultado);
        EXPECT_FALSE(otra.dice);
      }
      // What the reads gave was pending before, each once, and is no more.
      std::vector<uint8_t> dados;
      for (const Lectura& l : lecturas_) dados.insert(dados.end(), l.registros.begin(), l.registros.end());
      std::vector<std::string> de_mas;
      const std::vector<std::string> dados_r = Registros(dados, k.tam);
      std::set_difference(dados_r.begin(), dados_r.end(), antes.begin(), antes.end(), std::back_inserter(de_mas));
      EXPECT_TRUE(de_mas.empty()) << de_mas.size() << " records given twice or never pending";
      EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
      break;
    }
    case Guion::ReinicioSinDeber: {
      // Every record read, nothing owed nor kept: the device restarts
      // without saying so. The next read meets the restart at its request
      // (the device says its last answer again to it) before the device
      // took it: the read is asked again behind the link's reset, gives
      // what the device has, and says nothing lost, for nothing was.
      Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
      Orden(genera + "5");
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      const Lectura primera = Lee(k, kPendientes);
      EXPECT_TRUE(primera.resultado);
      EXPECT_FALSE(primera.dice);
      Orden("reinicia 1 0 0");
      Orden(genera + "2");
      const std::vector<uint8_t> nuevos = Estado("pendientes", k);
      const Lectura segunda = Lee(k, kPendientes);
      EXPECT_TRUE(segunda.resultado);
      EXPECT_FALSE(segunda.dice) << "nothing handed out was lost";
      EXPECT_EQ(Registros(segunda.registros, k.tam), Registros(nuevos, k.tam));
      std::vector<uint8_t> todos = pendientes;
      todos.insert(todos.end(), nuevos.begin(), nuevos.end());
      CompruebaUnaVez(k, todos, true);
      break;
    }
    case Guion::AcuseEstropeado: {
      // The request's confirmation is spoiled on its way once or twice,
      // and the device does not restart: it takes the request once (a try
      // again is a repeat to it), and its answer comes whole. Nothing is
      // said lost: no restart, closed line, gap or give-up was seen.
      Orden(genera + std::to_string(k.genera));
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("tras 1 " + tipo + " 1 checksum " + std::to_string(c.silencios));
      const Lectura l = Lee(k, kPendientes);
      EXPECT_TRUE(l.resultado);
      EXPECT_FALSE(l.dice) << "a spoiled confirmation lost nothing";
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::Seleccion: {
      // A read of pending records fails once the device took its request
      // and handed records out (the first message of the answer silent). The
      // next read shows those records once, first, whatever its selection,
      // and says how many and under which selection they were handed out;
      // then, unless that answer answers its own selection too (an "all
      // pending" one answers every one), it asks its own: it answers its
      // own selection. "All" and a read between dates take no kept answer:
      // the read of a pending selection after them does.
      Orden(genera + "5");
      const std::vector<uint8_t> antes = Estado("pendientes", k);
      const std::size_t n = antes.size() / k.tam;
      ASSERT_GE(n, 3u);
      auto registro = [&](std::size_t i) { return std::vector<uint8_t>(antes.begin() + i * k.tam, antes.begin() + (i + 1) * k.tam); };
      // What a pending selection hands out of the records [desde, hasta).
      auto elige = [&](uint8_t seleccion, std::size_t desde, std::size_t hasta, std::size_t* nuevo_desde, std::size_t* nuevo_hasta) {
        std::vector<uint8_t> r;
        *nuevo_desde = desde;
        *nuevo_hasta = hasta;
        if (desde >= hasta) return r;
        if (seleccion == kPrimeroPendiente) {
          r = registro(desde);
          ++*nuevo_desde;
        } else if (seleccion == kUltimoPendiente) {
          r = registro(hasta - 1);
          --*nuevo_hasta;
        } else {
          r.assign(antes.begin() + desde * k.tam, antes.begin() + hasta * k.tam);
          *nuevo_desde = hasta;
        }
        return r;
      };
      std::size_t desde = 0;
      std::size_t hasta = n;
      const std::vector<uint8_t> entregados = elige(c.seleccion, 0, n, &desde, &hasta);
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(c.silencios));
      const Lectura fallida = Lee(k, c.seleccion);
      EXPECT_FALSE(fallida.resultado);
      EXPECT_FALSE(fallida.dice);
      Orden("sintras");
      Orden(Silencio(0));
      ASSERT_EQ(Registros(Estado("pendientes", k), k.tam),
                Registros(std::vector<uint8_t>(antes.begin() + desde * k.tam, antes.begin() + hasta * k.tam), k.tam));
      const bool pendiente = c.siguiente != kTodos && c.siguiente != kEntreFechas;
      const Lectura siguiente = Lee(k, c.siguiente);
      EXPECT_TRUE(siguiente.resultado);
      EXPECT_FALSE(siguiente.dice);
      const RegistrosDeOtraSeleccion nota = RegistrosDeLecturaAnteriorCP30();
      if (!pendiente) {
        // The device's records as it holds them, the kept answer left for
        // the next pending read.
        EXPECT_EQ(Registros(siguiente.registros, k.tam), Registros(Estado("registros", k), k.tam));
        EXPECT_EQ(nota.seleccion, 0);
        const Lectura despues = Lee(k, c.seleccion);
        EXPECT_TRUE(despues.resultado);
        EXPECT_FALSE(despues.dice);
        EXPECT_EQ(Registros(despues.registros, k.tam), Registros(entregados, k.tam));
        break;
      }
      std::vector<uint8_t> esperados = entregados;
      const bool contesta = c.seleccion == kPendientes || c.seleccion == c.siguiente;
      if (!contesta) {
        const std::vector<uint8_t> propios = elige(c.siguiente, desde, hasta, &desde, &hasta);
        esperados.insert(esperados.end(), propios.begin(), propios.end());
      }
      EXPECT_EQ(Registros(siguiente.registros, k.tam), Registros(esperados, k.tam));
      EXPECT_EQ(Registros(Estado("pendientes", k), k.tam),
                Registros(std::vector<uint8_t>(antes.begin() + desde * k.tam, antes.begin() + hasta * k.tam), k.tam))
          << "the read answers its own selection";
      // Beyond its selection: the records handed out to the failed read,
      // under its selection; the same selection asked again is no more.
      if (c.seleccion != c.siguiente) {
        EXPECT_EQ(nota.seleccion, c.seleccion);
        EXPECT_EQ(nota.registros, entregados.size() / k.tam);
      } else {
        EXPECT_EQ(nota.seleccion, 0);
      }
      EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
      break;
    }
    case Guion::PrimeroPerdidoYFaltas: {
      // The events read gives up while its first message (or the
      // confirmation before it) is still owed; faults or values reads are
      // asked until one goes: the bound passes under their polls, the
      // device drops that message and hands out the rest of the events
      // there, and the question asked comes to its own read. The events
      // read after shows the events that came, with the warning.
      Orden(genera + std::to_string(k.genera));
      Orden("genera 1 75 22 3");
      const Clase& faltas = kClases[1];
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      const std::vector<uint8_t> pendientes_faltas = Estado("pendientes", faltas);
      Orden((c.mensaje == 0 ? "tras 1 " : "trasmensaje 1 ") + tipo + " 1 " + Silencio(c.silencios));
      const Lectura primera = Lee(k, kPendientes);
      EXPECT_FALSE(primera.resultado);
      EXPECT_TRUE(primera.registros.empty());
      bool contestada = false;
      int intentos = 0;
      for (; !contestada && intentos < 24; ++intentos) {
        if (c.otra == Otra::Valores) {
          std::vector<uint8_t> valores;
          contestada = PideValoresAjustesCP30_A127_A227(s(), e(), &valores, 127, 127, 254, 220, nullptr, 0);
          if (contestada) {
            EXPECT_FALSE(valores.empty());
          }
          continue;
        }
        const Lectura l = Lee(faltas, kPendientes);
        lecturas_.pop_back();
        contestada = l.resultado;
        if (contestada) {
          EXPECT_EQ(Registros(l.registros, faltas.tam), Registros(pendientes_faltas, faltas.tam));
        }
      }
      ASSERT_TRUE(contestada) << intentos << " questions";
      if (c.otra != Otra::Valores) {
        EXPECT_TRUE(Estado("pendientes", faltas).empty());
      }
      const Lectura parte = Lee(k, kPendientes);
      EXPECT_FALSE(parte.resultado);
      EXPECT_TRUE(parte.aviso);
      EXPECT_EQ(Registros(parte.registros, k.tam), Registros(TrasPrimerMensaje(k, pendientes), k.tam));
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::PreguntaVacia: {
      // "All pending" while the device drops its answer: the polls find no
      // data. Then three records; "first pending" loses nine answers of its
      // one message and still gets it, with no warning; "all pending" asks
      // the device and gets the other two.
      Orden(genera + "20");
      Orden("tras 1 " + tipo + " 1 olvida 1 100");
      EXPECT_TRUE(Lee(k, kPendientes).registros.empty());
      lecturas_.clear();
      Orden(genera + "3");
      const std::vector<uint8_t> tres = Estado("pendientes", k);
      ASSERT_EQ(tres.size(), 3 * k.tam);
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(9));
      const Lectura primero = Lee(k, kPrimeroPendiente);
      EXPECT_TRUE(primero.resultado);
      EXPECT_FALSE(primero.aviso);
      EXPECT_EQ(primero.registros.size(), k.tam);
      const Lectura resto = Lee(k, kPendientes);
      EXPECT_TRUE(resto.resultado);
      EXPECT_EQ(resto.registros.size(), 2 * k.tam);
      CompruebaUnaVez(k, tres, true);
      break;
    }
    case Guion::UnoTrasRespuestaDejada:
    case Guion::TodosTrasUnoSinRespuesta: {
      // "First pending" while the device drops its answer: the polls find
      // no data and the question stays open. Then "all pending":
      // - its answer comes whole to its own read, with nothing more in the
      //   device: the device answers in order, so the question before it
      //   will get nothing more. A later "all pending" whose one record
      //   comes late, to a values read, is that question's: the same read
      //   asked again gives it.
      // - the device has no data for it yet; its answer, one message of
      //   several records, comes late to a values read: it answers no
      //   question of one record, and the same read asked again gives it.
      // Only the record the device dropped is lost.
      Orden(genera + "3");
      std::vector<uint8_t> pendientes = Estado("pendientes", k);
      ASSERT_GE(pendientes.size(), 3 * k.tam);
      Orden("tras 1 " + tipo + " 1 olvida 1 1");
      EXPECT_TRUE(Lee(k, kPrimeroPendiente).registros.empty());
      lecturas_.clear();
      pendientes.erase(pendientes.begin(), pendientes.begin() + static_cast<long>(k.tam));
      uint8_t tabla = 0;
      if (c.guion == Guion::UnoTrasRespuestaDejada) {
        EXPECT_TRUE(Lee(k, kPendientes).resultado);
        Orden(genera + "1");
        const std::vector<uint8_t> nuevo = Estado("pendientes", k);
        ASSERT_EQ(nuevo.size(), k.tam);
        pendientes.insert(pendientes.end(), nuevo.begin(), nuevo.end());
      }
      Orden("sindatos 20");
      EXPECT_TRUE(Lee(k, kPendientes).registros.empty());
      Orden("sindatos 0");
      EXPECT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
      const Lectura tardia = Lee(k, kPendientes);
      EXPECT_TRUE(tardia.resultado);
      EXPECT_FALSE(tardia.registros.empty());
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::UnoDejadoYTodosPasadaLaCota: {
      // "First pending" loses its one message past the bound: the device
      // drops it, and with it that one record. "All pending" then loses its
      // first message past the bound, while values reads, or "first
      // pending" reads, are asked: what the device hands out after the
      // message it dropped is the "all pending" answer's, never the answer
      // of one record whose message was dropped too. Only the two dropped
      // messages' records are lost.
      Orden(genera + std::to_string(k.genera));
      std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(MAX_SONDEOS_MISMO_FCB + 1));
      int lecturas = 0;
      do {
        EXPECT_TRUE(Lee(k, kPrimeroPendiente).registros.empty());
      } while (++lecturas < 8 && RespuestaPendiente(&sesion_.datos_com, 1));
      lecturas_.clear();
      pendientes = Estado("pendientes", k);
      Orden("trasmensaje 1 " + tipo + " 1 " + Silencio(c.silencios));
      EXPECT_FALSE(Lee(k, kPendientes).resultado);
      bool contestada = false;
      for (int intentos = 0; !contestada && intentos < 24; ++intentos) {
        if (c.otra == Otra::Valores) {
          std::vector<uint8_t> valores;
          contestada = PideValoresAjustesCP30_A127_A227(s(), e(), &valores, 127, 127, 254, 220, nullptr, 0);
        } else {
          const Lectura uno = Lee(k, kPrimeroPendiente);
          EXPECT_LE(uno.registros.size(), k.tam);
          contestada = uno.resultado;
          if (uno.registros.empty()) lecturas_.pop_back();
        }
      }
      ASSERT_TRUE(contestada);
      Lectura parte;
      for (int i = 0; i < 4 && parte.registros.empty(); ++i) parte = Lee(k, kPendientes);
      EXPECT_TRUE(parte.aviso);
      EXPECT_EQ(Registros(parte.registros, k.tam), Registros(TrasPrimerMensaje(k, pendientes), k.tam));
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::DosInf: {
      // Events of INF 20, whose answer the device drops, then of INF 23,
      // whose answer comes late, to a values read: it is the INF 23
      // question's, which takes it; the INF 20 one gets nothing of it.
      const Clase otras = {"Sucesos23", 72, 23, 30, 5};
      Orden(genera + "5");
      Orden("genera 1 72 23 5");
      const std::vector<uint8_t> pendientes_23 = Estado("pendientes", otras);
      Orden("tras 1 72 1 olvida 1 100");
      EXPECT_TRUE(Lee(k, kPendientes).registros.empty());
      Orden("sindatos 20");
      EXPECT_TRUE(Lee(otras, kPendientes).registros.empty());
      Orden("sindatos 0");
      uint8_t tabla = 0;
      EXPECT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
      lecturas_.clear();
      const Lectura de_23 = Lee(otras, kPendientes);
      EXPECT_TRUE(de_23.resultado);
      EXPECT_EQ(Registros(de_23.registros, otras.tam), Registros(pendientes_23, otras.tam));
      const Lectura de_20 = Lee(k, kPendientes);
      EXPECT_TRUE(de_20.resultado);
      EXPECT_TRUE(de_20.registros.empty());
      EXPECT_TRUE(Estado("pendientes", otras).empty());
      EXPECT_EQ(rele_->EnCola(1), 0);
      break;
    }
    case Guion::Copias: {
      // The rest of the answer lost in the device, which then answers every
      // poll with a copy of the first message and says it has more.
      Orden(genera + "20");
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("trasmensaje 1 72 1 olvida 1 1");
      Orden("acd siempre");
      Orden("respuesta 1 48 81 48 01 fe 14 81 01 0d fa 00 14 09 0a 03 18 02 00 01 00 00 00");
      // The device answers, but never with the rest: the part that came is
      // given at once, as a failure, and the question is free again.
      const Lectura primera = Lee(k, kPendientes);
      EXPECT_FALSE(primera.resultado);
      EXPECT_TRUE(primera.aviso);
      EXPECT_FALSE(primera.registros.empty());
      Orden("acd 0");
      Orden("respuesta 1 -");
      const Lectura segunda = Lee(k, kPendientes);
      EXPECT_TRUE(segunda.resultado);
      CompruebaUnaVez(k, pendientes, false);
      break;
    }
    case Guion::Extraviado: {
      // A message numbered 1 of another cause in front of the answer is
      // no answer to the question: it is dropped and the read takes its own,
      // whole, with no warning. The next read asks the device again.
      Orden(genera + "3");
      std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("clase1 1 48 81 49 01 fe 14 01 00 0d fa 00 14 09 0a 03 18 02 00 01 00 00 00");
      const Lectura primera = Lee(k, kPendientes);
      EXPECT_TRUE(primera.resultado);
      EXPECT_FALSE(primera.aviso);
      EXPECT_EQ(Registros(primera.registros, k.tam), Registros(pendientes, k.tam));
      Orden(genera + "2");
      const std::vector<uint8_t> nuevos = Estado("pendientes", k);
      ASSERT_FALSE(nuevos.empty());
      const Lectura segunda = Lee(k, kPendientes);
      EXPECT_TRUE(segunda.resultado);
      EXPECT_EQ(Registros(segunda.registros, k.tam), Registros(nuevos, k.tam));
      pendientes.insert(pendientes.end(), nuevos.begin(), nuevos.end());
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::Tardias: {
      // "All pending" finds no data, and so does the "first pending" read
      // after it, which polls for that answer, still owed, instead of
      // asking. The answer comes later, kept, and is owed to the next read
      // of pending events, whatever its selection: "first pending" takes
      // it, and the read after asks the device, which has nothing more.
      Orden(genera + "5");
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      Orden("tras 1 72 1 sindatos 20");
      EXPECT_TRUE(Lee(k, kPendientes).registros.empty());
      EXPECT_TRUE(Lee(k, kPrimeroPendiente).registros.empty());
      Orden("sindatos 0");
      Lectura todos = Lee(k, kTodos);
      EXPECT_TRUE(todos.resultado);
      EXPECT_EQ(Registros(todos.registros, k.tam), Registros(Estado("registros", k), k.tam));
      lecturas_.pop_back();  // "All" gives again what was handed out
      const Lectura primero = Lee(k, kPrimeroPendiente);
      EXPECT_TRUE(primero.resultado);
      EXPECT_EQ(Registros(primero.registros, k.tam), Registros(pendientes, k.tam)) << "the answer to \"all pending\"";
      const Lectura luego = Lee(k, kPendientes);
      EXPECT_TRUE(luego.resultado);
      EXPECT_TRUE(luego.registros.empty());
      CompruebaUnaVez(k, pendientes, true);
      break;
    }
    case Guion::OtraLectura: {
      // A pending events read finds no data, so does a pending faults read,
      // a values read follows: the events reach the events' read and the
      // faults the faults'.
      Orden(genera + "5");
      Orden("genera 1 226 22 2");
      const std::vector<uint8_t> pendientes = Estado("pendientes", k);
      const Clase& faltas = kClases[2];
      const std::vector<uint8_t> pendientes_faltas = Estado("pendientes", faltas);
      Orden("tras 1 72 1 sindatos 20");
      EXPECT_TRUE(Lee(k, kPendientes).registros.empty());
      EXPECT_TRUE(Lee(faltas, kPendientes).registros.empty());
      Orden("sindatos 0");
      uint8_t tabla = 0;
      EXPECT_TRUE(PideTablaActivaCP30_A069(s(), e(), &tabla, nullptr));
      EXPECT_TRUE(Lee(k, kPendientes).resultado);
      CompruebaUnaVez(k, pendientes, true);
      lecturas_.clear();
      EXPECT_TRUE(Lee(faltas, kPendientes).resultado);
      CompruebaUnaVez(faltas, pendientes_faltas, true);
      break;
    }
  }
}

// The bound of a silence past the bound of the polls with one FCB, met
// exactly: the frames the link sends to a device silent for good before it
// gives its answer up and resets its link (counted first), then the same
// device answering again one poll before that, at it, and one poll after
// it. Back before the give-up, it loses only the message the bound dropped
// and the part comes with the warning; at it or after, the answer is given
// up once, by the read under which it came, which alone says so, and the
// device's link is reset before the next question, which works.
class SilencioLargoRele : public RegistrosEnlazados {
 protected:
  void TearDown() override {
    Cierra();
    RegistrosEnlazados::TearDown();
  }
  void Abre() {
    Cierra();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo);
    ASSERT_TRUE(rele_->Listo());
    Orden(std::string("equipo 1 ") + kEquipo);
    Orden("identidad 1 05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03");
    sesion_ = SESION_INT{};
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_, 3000);
    d.t_primer_caracter = 3000;
    d.n_reintentos = 3;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    char identificacion[64];
    ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
    Orden("genera 1 72 20 63");
    pendientes_ = Pendientes();
    rele_->Registro();
  }
  void Cierra() {
    if (rele_) CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_.reset();
  }
  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }
  std::vector<uint8_t> Pendientes() {
    const std::string r = rele_->Pregunta("estado 1 pendientes 72 20");
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }
  // An events read of the pending records: what it gave, and whether it
  // said that records may be lost.
  Lectura Lee() {
    Lectura l;
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    l.resultado = PideSucesosCP30_A072(&sesion_, &equipo_, kPendientes, 20, nullptr, nullptr, &o0, &o1, &l.registros,
                                       nullptr);
    l.aviso = RegistrosEntregadosPerdidos();
    return l;
  }
  uint32_t Rendidas() { return RespuestasRendidas(&sesion_.datos_com, 1); }

  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  std::vector<uint8_t> pendientes_;
};

TEST_F(SilencioLargoRele, ADeviceBackOnePollBeforeTheGiveUpLosesOneMessageAndAtItOrAfterIsGivenUpOnce) {
  // Silent for good from the first message's poll: the frames until the
  // reset of the link are those the silence may take.
  ASSERT_NO_FATAL_FAILURE(Abre());
  Orden("trasmensaje 1 72 1 sinrespuesta 1000000");
  std::vector<std::string> tramas;
  for (int i = 0; i < 200 && Rendidas() == 0; ++i) {
    Lee();
    for (const std::string& t : rele_->Registro()) tramas.push_back(t);
  }
  ASSERT_EQ(Rendidas(), 1u);
  const auto pregunta = std::find_if(tramas.begin(), tramas.end(), [](const std::string& t) {
    return prueba::QueEs(t) != "sondeo" && prueba::QueEs(t) != "reset";
  });
  const auto reset = std::find_if(pregunta, tramas.end(), [](const std::string& t) { return prueba::QueEs(t) == "reset"; });
  ASSERT_NE(pregunta, tramas.end());
  ASSERT_NE(reset, tramas.end());
  const int silencio = static_cast<int>(reset - pregunta) - 1;
  // Well past the bound of the polls with one FCB: every poll of the
  // silence after it counts once, whatever its tries.
  EXPECT_GT(silencio, MAX_SONDEOS_MISMO_FCB + MAX_SONDEOS_SILENCIO_DEBIDA - 1);

  for (const int desfase : {-1, 0, 1}) {
    SCOPED_TRACE("silent " + std::to_string(silencio + desfase) + " answers");
    ASSERT_NO_FATAL_FAILURE(Abre());
    Orden("trasmensaje 1 72 1 sinrespuesta " + std::to_string(silencio + desfase));
    Lectura parte;
    int avisos = 0;
    std::vector<std::string> oidas;
    for (int i = 0; i < 200 && parte.registros.empty() && (desfase < 0 || Rendidas() == 0); ++i) {
      const uint32_t antes = Rendidas();
      parte = Lee();
      for (const std::string& t : rele_->Registro()) oidas.push_back(t);
      const bool rendida = Rendidas() != antes;
      if (parte.aviso) ++avisos;
      // Only the read that gets the part, or the one under which the answer
      // was given up, says that records may be lost.
      if (parte.registros.empty()) {
        EXPECT_EQ(parte.aviso, rendida) << "read " << i;
      }
    }
    EXPECT_EQ(avisos, 1);
    if (desfase < 0) {
      EXPECT_EQ(Rendidas(), 0u);
      EXPECT_FALSE(parte.resultado);
      EXPECT_EQ(Registros(parte.registros, 13), Registros(std::vector<uint8_t>(pendientes_.begin() + 19 * 13,
                                                                               pendientes_.end()), 13));
    } else {
      EXPECT_EQ(Rendidas(), 1u);
    }
    // The next question works; when the answer was given up, the link was
    // reset before any question went after the first.
    Orden("sinrespuesta 0");
    Orden("sintras");
    const Lectura despues = Lee();
    EXPECT_TRUE(despues.resultado);
    EXPECT_FALSE(despues.aviso);
    EXPECT_TRUE(despues.registros.empty());
    for (const std::string& t : rele_->Registro()) oidas.push_back(t);
    std::vector<std::string> que;
    for (const std::string& t : oidas) {
      if (prueba::QueEs(t) != "sondeo") que.push_back(prueba::QueEs(t));
    }
    ASSERT_GE(que.size(), 2u) << testing::PrintToString(que);
    EXPECT_EQ(que[1], desfase < 0 ? "asdu 72" : "reset") << testing::PrintToString(que);
    EXPECT_TRUE(Pendientes().empty());
  }
}

// What a failed records read kept is the device's as the line reaches it:
// a second line to the same relay takes it, a line to another relay, or to
// another address of the same relay, never does. Here the answer of a read
// the device had no data for yet comes late, to a values read on the first
// line.
class GuardadasPorExtremo : public RegistrosEnlazados {
 protected:
  static constexpr int kMsEspera = 3000;

  void SetUp() override {
    RegistrosEnlazados::SetUp();
    for (auto* r : {&rele_a_, &rele_b_}) {
      *r = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1,2");
      ASSERT_TRUE((*r)->Listo());
      ASSERT_TRUE((*r)->Orden(std::string("equipo 1 ") + kEquipo));
      ASSERT_TRUE((*r)->Orden(std::string("equipo 2 ") + kEquipo));
    }
  }

  void TearDown() override {
    for (SESION_INT& s : sesiones_) CierraCanalDeComunicaciones(&s.datos_com);
    rele_a_.reset();
    rele_b_.reset();
    RegistrosEnlazados::TearDown();
  }

  // A line of its own to the relay, opened, the device's link reset. The
  // relay serves one connection at a time: the caller closes the line
  // before another to the same relay opens.
  SESION_INT* Linea(const ReleProceso& rele, uint8_t dir) {
    SESION_INT& s = sesiones_[n_++];
    prueba::LineaTcpRele(&s.datos_com, rele, kMsEspera);
    s.datos_com.t_primer_caracter = kMsEspera;
    EXPECT_TRUE(AbreCanalCOM(&s.datos_com, false));
    EXPECT_TRUE(procome_30s_reset_remote_link(&s.datos_com, dir));
    return &s;
  }

  static std::vector<uint8_t> Pendientes(ReleProceso& rele, int dir) {
    const std::string r = rele.Pregunta("estado " + std::to_string(dir) + " pendientes 72 20");
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // A pending events read of the first relay's device at address 1 finds
  // no data yet; its answer comes late, to a values read, and is kept.
  void RespuestaTardiaGuardada(SESION_INT* s) {
    PAR_EQ equipo;
    equipo.dir = 1;
    ASSERT_TRUE(rele_a_->Orden("tras 1 72 1 sindatos 20"));
    bool bien = false;
    EXPECT_TRUE(Lee(s, 1, &bien).empty());
    ASSERT_TRUE(rele_a_->Orden("sindatos 0"));
    uint8_t tabla = 0;
    EXPECT_TRUE(PideTablaActivaCP30_A069(s, &equipo, &tabla, nullptr));
  }

  static std::vector<uint8_t> Lee(SESION_INT* s, uint8_t dir, bool* resultado) {
    PAR_EQ equipo;
    equipo.dir = dir;
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> datos;
    *resultado = PideSucesosCP30_A072(s, &equipo, kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
    return datos;
  }

  std::unique_ptr<ReleProceso> rele_a_;
  std::unique_ptr<ReleProceso> rele_b_;
  SESION_INT sesiones_[4];
  int n_ = 0;
};

TEST_F(GuardadasPorExtremo, KeptRecordsGoOnlyToTheDeviceTheyCameFrom) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 8"));
  ASSERT_TRUE(rele_a_->Orden("genera 2 72 20 2"));
  ASSERT_TRUE(rele_b_->Orden("genera 1 72 20 3"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_, 1);
  const std::vector<uint8_t> de_a2 = Pendientes(*rele_a_, 2);
  const std::vector<uint8_t> de_b = Pendientes(*rele_b_, 1);

  // The first relay's answer comes late, to a values read: it is kept.
  SESION_INT* a = Linea(*rele_a_, 1);
  RespuestaTardiaGuardada(a);
  EXPECT_TRUE(Pendientes(*rele_a_, 1).empty());
  bool bien = false;
  CierraCanalDeComunicaciones(&a->datos_com);

  // The same read on the other relay asks it: its own records, none of
  // the first's.
  SESION_INT* b = Linea(*rele_b_, 1);
  EXPECT_EQ(Registros(Lee(b, 1, &bien), 13), Registros(de_b, 13));
  EXPECT_TRUE(bien);
  EXPECT_TRUE(Pendientes(*rele_b_, 1).empty());
  // Another address of the first relay asks its own device.
  SESION_INT* a2 = Linea(*rele_a_, 2);
  EXPECT_EQ(Registros(Lee(a2, 2, &bien), 13), Registros(de_a2, 13));
  EXPECT_TRUE(bien);
  CierraCanalDeComunicaciones(&a2->datos_com);
  // A second line to the first relay's device takes what was kept, once.
  SESION_INT* otra_a = Linea(*rele_a_, 1);
  EXPECT_EQ(Registros(Lee(otra_a, 1, &bien), 13), Registros(de_a, 13));
  EXPECT_TRUE(bien);
  EXPECT_TRUE(Lee(otra_a, 1, &bien).empty());
  EXPECT_TRUE(bien);
}

// A device replaced at the same end point and address (another one
// identifies there): what the old one handed out and was kept is not the
// new one's; its read asks the new device and says records may have been
// lost. The same device identifying again gets what was kept.
TEST_F(GuardadasPorExtremo, KeptRecordsGoOnlyToADeviceThatIdentifiesAsTheOneThatHandedThemOut) {
  const std::string kIdentidad = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
  const std::string kOtra = "05 81 04 01 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 03";
  PAR_EQ equipo;
  equipo.dir = 1;
  char identificacion[64];
  for (const bool mismo : {true, false}) {
    SCOPED_TRACE(mismo ? "same device" : "replaced device");
    ASSERT_TRUE(rele_a_->Orden("identidad 1 " + kIdentidad));
    ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 8"));
    const std::vector<uint8_t> de_a = Pendientes(*rele_a_, 1);
    SESION_INT* a = Linea(*rele_a_, 1);
    ASSERT_EQ(procome_30s_identifica(&a->datos_com, &equipo, identificacion, sizeof identificacion),
              IDENTIFICA_HECHO);
    RespuestaTardiaGuardada(a);
    ASSERT_EQ(RespuestasGuardadas(&a->datos_com), 1);
    CierraCanalDeComunicaciones(&a->datos_com);

    if (!mismo) {
      ASSERT_TRUE(rele_a_->Orden("identidad 1 " + kOtra));
    }
    SESION_INT* otra = Linea(*rele_a_, 1);
    ASSERT_EQ(procome_30s_identifica(&otra->datos_com, &equipo, identificacion, sizeof identificacion),
              IDENTIFICA_HECHO);
    bool bien = false;
    const std::vector<uint8_t> leidos = Lee(otra, 1, &bien);
    EXPECT_TRUE(bien);
    if (mismo) {
      EXPECT_EQ(Registros(leidos, 13), Registros(de_a, 13));
      EXPECT_FALSE(RegistrosEntregadosPerdidos());
    } else {
      EXPECT_TRUE(leidos.empty());
      EXPECT_TRUE(RegistrosEntregadosPerdidos());
    }
    EXPECT_EQ(RespuestasGuardadas(&otra->datos_com), 0);
    CierraCanalDeComunicaciones(&otra->datos_com);
  }
}

// A device that restarts once it took a question identifies itself to the
// poll for the answer, and has nothing more: the question was lost to the
// restart, whatever answer showed it. Its link is reset, it identifies, and
// the question is asked again and answered: the restart fails nothing.
TEST_F(GuardadasPorExtremo, AnUnaskedIdentificationIsARestart) {
  const std::string kIdentidad = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
  PAR_EQ equipo;
  equipo.dir = 1;
  char identificacion[64];
  ASSERT_TRUE(rele_a_->Orden("identidad 1 " + kIdentidad));
  SESION_INT* a = Linea(*rele_a_, 1);
  ASSERT_EQ(procome_30s_identifica(&a->datos_com, &equipo, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  ASSERT_TRUE(rele_a_->Orden("tras 1 69 1 olvida 1 1"));
  ASSERT_TRUE(rele_a_->Orden("tras 1 69 1 clase1 1 " + kIdentidad));
  uint8_t tabla = 0;
  rele_a_->Registro();
  EXPECT_TRUE(PideTablaActivaCP30_A069(a, &equipo, &tabla, nullptr));
  const std::vector<std::string> tramas = rele_a_->Registro();
  // The question, the reset of the link, the question again.
  auto es_pregunta = [](const std::string& t) { return t.find("45 81 45 01") != std::string::npos; };
  auto es_reset = [](const std::string& t) { return t.size() >= 14 && t.substr(t.size() - 14) == "10 40 01 41 16"; };
  const auto primera = std::find_if(tramas.begin(), tramas.end(), es_pregunta);
  const auto reset = std::find_if(primera, tramas.end(), es_reset);
  ASSERT_NE(reset, tramas.end()) << testing::PrintToString(tramas);
  EXPECT_NE(std::find_if(reset, tramas.end(), es_pregunta), tramas.end()) << testing::PrintToString(tramas);
}

// A device that restarts in the middle of a records answer (events, faults
// of ASDU 75, historicals), once it handed out k of its messages, as one
// whose power failed: what it still held of the answer is gone. It says so
// by its identification (ASDU 5, cause 5) to the next poll, or only by its
// last answer said again. Whatever the restart says, the records of the
// messages that came whole are given once, by the read, with the warning
// that the rest may be lost; a restart as the device takes the request
// says that what it held may be lost. The next reads give nothing more.
// The far end may close the line at the restart too: the question is then
// asked again on the line opened again, where the emptied device has
// nothing for it, and the records it handed out before are said lost all
// the same. So are they when the request's confirmation was spoiled on its
// way, once or twice, before the restart, which the device says: it took
// the later try as a new request, with nothing left to hand out. (A device
// that says nothing of that restart answers the later try exactly as one
// that took the first and whose confirmation the line spoiled: nothing on
// the line tells the two apart, and the read says nothing of the records of
// the first try.)
struct CasoReinicio {
  Clase clase;
  int mensajes;     // messages handed out before the restart; 0: the request's
  bool identifica;  // the device identifies itself after the restart
  bool cierra = false;  // the far end closes the line as the device restarts
  bool tls = false;     // over TLS
  int estropeadas = 0;  // confirmations of the request spoiled on the line
  bool serie = false;   // over a serial line, which tries a request as often as a poll
};

void PrintTo(const CasoReinicio& c, std::ostream* os) {
  *os << c.clase.nombre << " " << c.mensajes << (c.identifica ? " identifica" : "") << (c.cierra ? " cierra" : "")
      << (c.estropeadas > 0 ? " checksum " + std::to_string(c.estropeadas) : "");
}

std::string NombreReinicio(const testing::TestParamInfo<CasoReinicio>& info) {
  const CasoReinicio& c = info.param;
  return std::string(c.clase.nombre) + "_" +
         (c.mensajes == 0 ? std::string("EnLaPeticion") : "TrasMensaje" + std::to_string(c.mensajes)) +
         (c.identifica ? "_Identificado" : "_Callado") + (c.cierra ? "_LineaCerrada" : "") + (c.tls ? "_Tls" : "") +
         (c.estropeadas > 0 ? "_AcuseEstropeado" + std::to_string(c.estropeadas) : "") + (c.serie ? "_Serie" : "");
}

std::vector<CasoReinicio> CasosReinicio() {
  std::vector<CasoReinicio> casos;
  for (const Clase* k : {&kClases[0], &kClases[1], &kClases[3]}) {
    for (const int mensajes : {0, 1, 2, 3}) {
      for (const bool identifica : {true, false}) casos.push_back({*k, mensajes, identifica});
    }
  }
  for (const Clase& k : kClases) {
    for (const int mensajes : {0, 1, 2}) casos.push_back({k, mensajes, false, true});
  }
  casos.push_back({kClases[0], 1, true, true});
  for (const Clase& k : kClases) casos.push_back({k, 1, false, true, true});
  for (const Clase* k : {&kClases[0], &kClases[1], &kClases[3]}) {
    // A network line tries a request once; a serial one as often as a poll.
    for (const int estropeadas : {1, 2}) casos.push_back({*k, 0, true, false, false, estropeadas, true});
  }
  return casos;
}

class ReinicioRegistrosRele : public RegistrosEnlazados, public testing::WithParamInterface<CasoReinicio> {
 protected:
  static constexpr char kIdentidad[] = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";

  void SetUp() override {
    RegistrosEnlazados::SetUp();
    if (GetParam().tls) {
      ASSERT_TRUE(prueba::CreaCertificadosPrueba(dir(), &cert_));
      rele_ = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpTransparente, "1",
                                            std::vector<std::string>{"--tls", "--cert", cert_.rele_cert, "--key",
                                                                     cert_.rele_clave});
    } else {
      rele_ = std::make_unique<ReleProceso>(GetParam().serie ? ReleProceso::Linea::Pty : ReleProceso::Linea::TcpPrefijo);
    }
    ASSERT_TRUE(rele_->Listo());
    Orden(std::string("equipo 1 ") + kEquipo);
    Orden(std::string("identidad 1 ") + kIdentidad);
    DatosCom& d = sesion_.datos_com;
    if (GetParam().serie) {
      prueba::LineaSerieRele(&d, *rele_, "COM44", kMsEspera);
      puerto_ = true;
    } else {
      prueba::LineaTcpRele(&d, *rele_, kMsEspera, GetParam().tls ? COM_LAN_TLS : COM_LAN);
      d.t_primer_caracter = kMsEspera;
    }
    if (GetParam().tls) {
      d.t_negociacion = 40;
      std::strcpy(d.tls_fichero_ca, cert_.ca.c_str());
      std::strcpy(d.tls_certificado, cert_.cliente_cert.c_str());
      std::strcpy(d.tls_clave_privada, cert_.cliente_clave.c_str());
    }
    d.n_reintentos = 3;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    equipo_.dir = 1;
    char identificacion[64];
    ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  }

  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_.reset();
    if (puerto_) platform::UnregisterSerialPort("COM44");
    RegistrosEnlazados::TearDown();
  }

  void Orden(const std::string& orden) { ASSERT_TRUE(rele_->Orden(orden)) << orden; }

  std::vector<uint8_t> Pendientes() {
    const Clase& k = GetParam().clase;
    const std::string r =
        rele_->Pregunta("estado 1 pendientes " + std::to_string(k.tipo) + " " + std::to_string(k.inf));
    EXPECT_EQ(r.rfind("ESTADO ", 0), 0u) << r;
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // A pending records read: its result, records, and whether it says that
  // records the device handed out may be lost.
  Lectura Lee() {
    const Clase& k = GetParam().clase;
    Lectura l;
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    uint16_t tam = 0;
    if (k.tipo == 72) {
      l.resultado = PideSucesosCP30_A072(&sesion_, &equipo_, kPendientes, k.inf, nullptr, nullptr, &o0, &o1,
                                         &l.registros, nullptr);
    } else if (k.tipo == 78) {
      l.resultado = PideHistoricosCP30_A078(&sesion_, &equipo_, kPendientes, k.inf, nullptr, nullptr, &o0, &o1,
                                            &l.registros, nullptr, false);
    } else {
      l.resultado = PideFaltasCP30_A075_A226(&sesion_, &equipo_, k.tipo, k.tipo, kPendientes, k.inf, nullptr,
                                             nullptr, &o0, &tam, &l.registros, nullptr);
    }
    l.aviso = RegistrosEntregadosPerdidos();
    EXPECT_EQ(l.registros.size() % k.tam, 0u);
    return l;
  }

  prueba::CertificadosPrueba cert_;
  std::unique_ptr<ReleProceso> rele_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
  bool puerto_ = false;
};

TEST_P(ReinicioRegistrosRele, TheRecordsThatCameWholeAreGivenOnceWithTheWarning) {
  const CasoReinicio& c = GetParam();
  const Clase& k = c.clase;
  const std::string tipo = std::to_string(k.tipo);
  Orden("genera 1 " + tipo + " " + std::to_string(k.inf) + " " + std::to_string(k.genera));
  const std::vector<uint8_t> pendientes = Pendientes();
  // Each message carries 243 octets of records after the answer's head:
  // the records of the first messages that came whole.
  // The line that closes takes the k-th message with it.
  const int enteros_msj = c.cierra ? std::max(c.mensajes - 1, 0) : c.mensajes;
  const std::size_t enteros = static_cast<std::size_t>(enteros_msj) * 243 / k.tam;
  ASSERT_GT(pendientes.size(), static_cast<std::size_t>(c.mensajes) * 243) << "the answer goes on past the restart";
  const std::vector<uint8_t> llegados(pendientes.begin(), pendientes.begin() + static_cast<long>(enteros * k.tam));
  const std::string reinicia = std::string(" reinicia 1 0 0") + (c.identifica ? " identifica" : "");
  const std::string donde =
      c.mensajes == 0 ? "tras 1 " + tipo + " 1" : "trasmensaje 1 " + tipo + " " + std::to_string(c.mensajes);
  Orden(donde + reinicia);
  if (c.cierra) Orden(donde + " cierra");
  if (c.estropeadas > 0) Orden("checksum " + std::to_string(c.estropeadas));

  const Lectura primera = Lee();
  EXPECT_EQ(Registros(primera.registros, k.tam), Registros(llegados, k.tam));
  EXPECT_TRUE(primera.aviso) << "the rest, or what the device held, may be lost";
  // Nothing more: the device lost it, and what came was given.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("read " + std::to_string(i + 2));
    const Lectura otra = Lee();
    EXPECT_TRUE(otra.resultado);
    EXPECT_TRUE(otra.registros.empty()) << otra.registros.size() / k.tam << " records";
    EXPECT_FALSE(otra.aviso);
  }
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
  EXPECT_TRUE(Pendientes().empty());
  EXPECT_EQ(rele_->EnCola(1), 0);
}

INSTANTIATE_TEST_SUITE_P(Tcp, ReinicioRegistrosRele, testing::ValuesIn(CasosReinicio()), NombreReinicio);

// Each line a suite of its own: the three run side by side.
INSTANTIATE_TEST_SUITE_P(Tcp, CorteRegistrosRele, testing::ValuesIn(CasosCorte(LineaCorte::Tcp)), NombreCorte);
INSTANTIATE_TEST_SUITE_P(Serie, CorteRegistrosRele, testing::ValuesIn(CasosCorte(LineaCorte::Serie)), NombreCorte);
INSTANTIATE_TEST_SUITE_P(Tls, CorteRegistrosRele, testing::ValuesIn(CasosCorte(LineaCorte::Tls)), NombreCorte);
INSTANTIATE_TEST_SUITE_P(TcpCausas, CorteRegistrosRele, testing::ValuesIn(CasosCausas(LineaCorte::Tcp)), NombreCorte);
INSTANTIATE_TEST_SUITE_P(SerieCausas, CorteRegistrosRele, testing::ValuesIn(CasosCausas(LineaCorte::Serie)),
                         NombreCorte);
INSTANTIATE_TEST_SUITE_P(TlsCausas, CorteRegistrosRele, testing::ValuesIn(CasosCausas(LineaCorte::Tls)), NombreCorte);

}  // namespace

}  // namespace SETARA_ID_UNICO
