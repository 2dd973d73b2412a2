// A line whose far end went away in the middle of a run, opened again by
// the next question, against the test relay over loopback TCP: what the
// device still owed is polled for first, then its link is reset and it
// identifies before anything new is asked; and the records polled on the
// line opened again go only to the device that identifies there. A
// forwarder in front of the relays stands for a terminal server whose line
// may lead to another device once the connection was cut.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "comms/Proco30s.h"
#include "comms/libCP30.h"
#include "comms/libComBajoNivel.h"
#include "comms/reloj_comms.h"
#include "comms/servicios_enlace.h"
#include "tests/relay/linea_rele.h"
#include "tests/relay/reenviador.h"
#include "tests/relay/rele_cliente.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

using prueba::ReleProceso;
using prueba::Reenviador;

namespace {

const char kEquipo[] = SETARA_DIR_DATOS "/rele/LPDF7200.txt";
const std::string kIdentidad = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 03";
const std::string kOtra = "05 81 04 01 ff 00 02 4c 50 44 46 37 33 30 30 0f 01 02 03";
// The same model as the device identified, with other software octets.
const std::string kOtroSoftware = "05 81 04 01 ff 00 02 4c 50 44 46 37 32 30 30 0f 01 02 04";
constexpr uint8_t kPendientes = 132;

// The text of an identification after its compatibility level: the model
// and the software octets.
std::string TextoIdentidad(const std::string& asdu) {
  const std::vector<uint8_t> b = prueba::Bytes(asdu);
  return std::string(b.begin() + 7, b.end());
}

// The records of an answer, each as its octets in hexadecimal, sorted.
std::vector<std::string> Registros(const std::vector<uint8_t>& datos, std::size_t tam = 13) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i + tam <= datos.size(); i += tam) r.push_back(prueba::Hex(datos.data() + i, tam));
  std::sort(r.begin(), r.end());
  return r;
}

using prueba::QueEs;

class LineaReabiertaRele : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ReiniciaEstadoEnlace();
    ReiniciaAreasAsdu();
    IniciaRecepcionCP30();
    FijaRelojComms(&reloj_);
    for (auto* r : {&rele_a_, &rele_b_}) {
      *r = std::make_unique<ReleProceso>(ReleProceso::Linea::TcpPrefijo, "1");
      ASSERT_TRUE((*r)->Listo());
      ASSERT_TRUE((*r)->Orden(std::string("equipo 1 ") + kEquipo));
    }
    ASSERT_TRUE(rele_a_->Orden("identidad 1 " + kIdentidad));
    ASSERT_TRUE(rele_b_->Orden("identidad 1 " + kOtra));
    equipo_.dir = 1;
  }
  void TearDown() override {
    CierraCanalDeComunicaciones(&sesion_.datos_com);
    rele_a_.reset();
    rele_b_.reset();
    FijaRelojComms(nullptr);
    PruebaConEntorno::TearDown();
  }

  // The line to `puerto`, opened, and the device identified.
  void Abre(uint16_t puerto) {
    DatosCom& d = sesion_.datos_com;
    prueba::LineaTcpRele(&d, *rele_a_, 500);
    d.puerto_tcp = puerto;
    d.t_primer_caracter = 500;
    ASSERT_TRUE(AbreCanalCOM(&d, false));
    char identificacion[64];
    ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  }

  std::vector<uint8_t> LeeSucesos(bool* resultado) {
    uint8_t o0 = 0;
    uint8_t o1 = 0;
    std::vector<uint8_t> datos;
    *resultado =
        PideSucesosCP30_A072(&sesion_, &equipo_, kPendientes, 20, nullptr, nullptr, &o0, &o1, &datos, nullptr);
    return datos;
  }

  static std::vector<uint8_t> Pendientes(ReleProceso& rele) {
    const std::string r = rele.Pregunta("estado 1 pendientes 72 20");
    return r.size() > 7 && r.substr(7) != "-" ? prueba::Bytes(r.substr(7)) : std::vector<uint8_t>{};
  }

  // An events read of device A gives up once the device handed out the
  // first message of its answer: that message is kept, the rest owed.
  void LecturaRendida() {
    ASSERT_TRUE(rele_a_->Orden("trasmensaje 1 72 2 silencio siempre"));
    bool bien = true;
    LeeSucesos(&bien);
    EXPECT_FALSE(bien);
    ASSERT_EQ(RespuestasGuardadas(&sesion_.datos_com), 1);
    ASSERT_TRUE(rele_a_->Orden("silencio 0"));
  }

  prueba::RelojSinPausas reloj_;
  std::unique_ptr<ReleProceso> rele_a_;
  std::unique_ptr<ReleProceso> rele_b_;
  SESION_INT sesion_;
  PAR_EQ equipo_;
};

// The connection is cut while the device owes the rest of an events
// answer. The next question (the active table's) opens the line again: the
// polls for what is owed go first, with the FCB they kept, then the link's
// reset and the identification, and only then the question. The device
// identifies as the one that handed the records out: the next events read
// gives every one of them once.
TEST_F(LineaReabiertaRele, WhatIsOwedIsPolledThenTheLinkIsResetAndTheDeviceIdentifiedBeforeTheQuestion) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());
  ASSERT_TRUE(rele_a_->Orden("cierra"));
  rele_a_->Registro();

  uint8_t tabla = 0;
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  std::vector<std::string> orden;
  for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
  const auto reset = std::find(orden.begin(), orden.end(), "reset");
  const auto pregunta = std::find(orden.begin(), orden.end(), "asdu 69");
  ASSERT_NE(pregunta, orden.end()) << testing::PrintToString(orden);
  ASSERT_LT(reset, pregunta) << testing::PrintToString(orden);
  EXPECT_EQ(orden.front(), "sondeo") << testing::PrintToString(orden);
  // The identification is polled for between the reset and the question.
  EXPECT_NE(std::find(reset, pregunta, "sondeo"), pregunta) << testing::PrintToString(orden);
  EXPECT_EQ(std::count(orden.begin(), orden.end(), "reset"), 1) << testing::PrintToString(orden);

  bool bien = false;
  EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_a));
  EXPECT_TRUE(bien);
  EXPECT_TRUE(Pendientes(*rele_a_).empty());
  // Nothing more is reset: the line opened again once.
  rele_a_->Registro();
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  for (const std::string& t : rele_a_->Registro()) EXPECT_NE(QueEs(t), "reset");
}

// The far end closes the line under an events read: as the device takes
// the question, the line then down for a while (a connect is refused), or
// as it hands out the first or the second message of its answer. The
// read's next frame opens the line again once it is up, paced by the
// line's tries on the real clock: what the device owes is polled for, its
// link is reset and it identifies before the question goes again, and the
// read gives every record the device handed out, once.
TEST_F(LineaReabiertaRele, ALineClosedUnderARecordsReadIsOpenedAgainAndTheReadGivesEveryRecord) {
  FijaRelojComms(nullptr);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  for (const char* orden : {"tras 1 72 1 cierra", "tras 1 72 1 cierra 300", "tras 1 72 1 cierra 3000",
                            "trasmensaje 1 72 1 cierra", "trasmensaje 1 72 2 cierra 300"}) {
    SCOPED_TRACE(orden);
    ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
    const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
    ASSERT_TRUE(rele_a_->Orden(orden));
    rele_a_->Registro();
    bool bien = false;
    EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_a));
    EXPECT_TRUE(bien);
    EXPECT_TRUE(Pendientes(*rele_a_).empty());
    EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
    // The question, then the line opened again: a reset before the
    // question goes again, if it goes again.
    std::vector<std::string> tramas;
    for (const std::string& t : rele_a_->Registro()) tramas.push_back(QueEs(t));
    const auto pregunta = std::find(tramas.begin(), tramas.end(), "asdu 72");
    ASSERT_NE(pregunta, tramas.end()) << testing::PrintToString(tramas);
    const auto reset = std::find(pregunta, tramas.end(), "reset");
    EXPECT_NE(reset, tramas.end()) << testing::PrintToString(tramas);
    EXPECT_EQ(std::find(pregunta + 1, reset, "asdu 72"), reset) << testing::PrintToString(tramas);
  }
}

// The far end closes the line as the device takes a change order or a
// settings set, before its confirmation goes out, the line down a while or
// not. The order (the set) is not sent again: the line opened again is
// polled for its answer, held until the device identifies after its reset,
// and then taken: the order was carried out, once, and the send goes on.
TEST_F(LineaReabiertaRele, AnOrdersAnswerThatComesOnTheLineOpenedAgainIsTheOrdersOnce) {
  FijaRelojComms(nullptr);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  for (const char* cierre : {"cierra", "cierra 300"}) {
    SCOPED_TRACE(cierre);
    const std::size_t antes = rele_a_->OrdenesCambioAjustes(1).size();
    ASSERT_TRUE(rele_a_->Orden(std::string("tras 1 120 1 ") + cierre));
    rele_a_->Registro();
    int codigo = 0;
    EXPECT_EQ(EnviaOrdenCambioAjustes_A120(&sesion_, &equipo_, &codigo), 0);
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(rele_a_->OrdenesCambioAjustes(1).size(), antes + 1) << "the order carried out once";
    std::vector<std::string> orden;
    for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
    EXPECT_EQ(std::count(orden.begin(), orden.end(), "asdu 120"), 1) << testing::PrintToString(orden);
    const auto reset = std::find(orden.begin(), orden.end(), "reset");
    EXPECT_NE(reset, orden.end()) << testing::PrintToString(orden);
    // The next question works, with no reset before it.
    rele_a_->Registro();
    uint8_t tabla = 0;
    EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
    for (const std::string& t : rele_a_->Registro()) EXPECT_NE(QueEs(t), "reset");
  }
}

// The same with another device behind the line opened again: its answer
// is nobody's, the order fails saying which device the line led to, and
// nothing is sent to it.
TEST_F(LineaReabiertaRele, AnAnswerOnALineOpenedAgainToAnotherDeviceIsNotTheOrders) {
  FijaRelojComms(nullptr);
  Reenviador reenviador(rele_a_->puerto());
  ASSERT_TRUE(reenviador.Listo());
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  reenviador.Dirige(rele_b_->puerto());
  ASSERT_TRUE(rele_a_->Orden("tras 1 120 1 cierra"));
  rele_b_->Registro();
  int codigo = 0;
  EXPECT_NE(EnviaOrdenCambioAjustes_A120(&sesion_, &equipo_, &codigo), 0);
  EXPECT_EQ(ErrorEnlace(), ERROTROEQUIPO);
  for (const std::string& t : rele_b_->Registro()) {
    const std::string que = QueEs(t);
    EXPECT_TRUE(que == "reset" || que == "sondeo") << "another device was sent " << que;
  }
  EXPECT_TRUE(rele_b_->OrdenesCambioAjustes(1).empty());
}

// Device B identifies as another model, or as A's model with other
// software octets: either is another device than A.
class LineaReabiertaOtroEquipo : public LineaReabiertaRele, public testing::WithParamInterface<std::string> {};

// Device A behind the forwarder hands out the first message of its events
// answer and falls silent; the forwarder then leads to device B (another
// identification, events of its own) and the connection is cut. The next
// events read opens the line again: what its polls get is held until the
// device identifies; B identifies, and is asked nothing: the read fails
// saying which device the line led to (and that records may not have
// come), and so does every question after it, with nothing sent. A's
// records stay held for A. The line led back to A and cut: the first
// frames to A are the polls for what it owes, with the FCB they had, and
// only then its link's reset; A identifies as itself, and the next events
// read gives every record A handed out, once, with nothing lost.
TEST_P(LineaReabiertaOtroEquipo, ALineOpenedAgainThatLeadsToAnotherDeviceAsksItNothing) {
  ASSERT_TRUE(rele_b_->Orden("identidad 1 " + GetParam()));
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  ASSERT_TRUE(rele_b_->Orden("genera 1 72 20 3"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  const std::vector<uint8_t> de_b = Pendientes(*rele_b_);
  ASSERT_FALSE(de_b.empty());
  Reenviador reenviador(rele_a_->puerto());
  ASSERT_TRUE(reenviador.Listo());
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());

  reenviador.Dirige(rele_b_->puerto());
  ASSERT_TRUE(reenviador.Corta());
  rele_b_->Registro();
  bool bien = true;
  EXPECT_TRUE(LeeSucesos(&bien).empty());
  EXPECT_FALSE(bien);
  EXPECT_EQ(ErrorEnlace(), ERROTROEQUIPO);
  EXPECT_TRUE(RegistrosEntregadosPerdidos());
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 1);
  const OTRO_EQUIPO_EN_LINEA& otro = OtroEquipoEnLinea();
  EXPECT_TRUE(otro.hay);
  EXPECT_EQ(otro.dir, 1);
  EXPECT_EQ(otro.identificado, TextoIdentidad(kIdentidad));
  EXPECT_EQ(otro.encontrado, TextoIdentidad(GetParam()));
  uint8_t tabla = 0;
  EXPECT_FALSE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  EXPECT_EQ(ErrorEnlace(), ERROTROEQUIPO);
  // B heard its link's reset and the polls for its identification, and
  // not one question.
  std::vector<std::string> orden;
  for (const std::string& t : rele_b_->Registro()) orden.push_back(QueEs(t));
  EXPECT_EQ(std::count(orden.begin(), orden.end(), "reset"), 1) << testing::PrintToString(orden);
  for (const std::string& q : orden) EXPECT_TRUE(q == "reset" || q == "sondeo") << testing::PrintToString(orden);
  EXPECT_EQ(Registros(Pendientes(*rele_b_)), Registros(de_b));

  // The line led back to A and opened again: what A owes is polled for
  // before its reset, A identifies as itself, and is asked again.
  reenviador.Dirige(rele_a_->puerto());
  ASSERT_TRUE(reenviador.Corta());
  rele_a_->Registro();
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  std::vector<std::string> a_a;
  for (const std::string& t : rele_a_->Registro()) a_a.push_back(QueEs(t));
  const auto reset = std::find(a_a.begin(), a_a.end(), "reset");
  ASSERT_NE(reset, a_a.end()) << testing::PrintToString(a_a);
  EXPECT_EQ(a_a.front(), "sondeo") << testing::PrintToString(a_a);
  EXPECT_LT(std::find(a_a.begin(), a_a.end(), "asdu 69"), a_a.end()) << testing::PrintToString(a_a);
  EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_a));
  EXPECT_TRUE(bien);
  EXPECT_FALSE(RegistrosEntregadosPerdidos());
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
  EXPECT_TRUE(Pendientes(*rele_a_).empty());
}

// Device A owes the rest of an events answer when its session closes; a
// new session to the same end point finds device B there (the terminal
// server's line leads to it now) and opens on it, B's records read too;
// then a third session finds A again. B's session polls what A owed only to
// hold it: B identifies as another device, and what A handed out stays
// A's, never given to B's reads nor dropped by B's reset. A's session polls
// what A owes with the FCB A's polls kept before A's link is reset, and
// the next events read gives every record A handed out, once; else it says
// that records may be lost.
TEST_P(LineaReabiertaOtroEquipo, ANewSessionThatFindsAnotherDeviceLeavesTheFirstOnesRecordsToIt) {
  ASSERT_TRUE(rele_b_->Orden("identidad 1 " + GetParam()));
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 63"));
  ASSERT_TRUE(rele_b_->Orden("genera 1 72 20 3"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  const std::vector<uint8_t> de_b = Pendientes(*rele_b_);
  Reenviador reenviador(rele_a_->puerto());
  ASSERT_TRUE(reenviador.Listo());
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());
  CierraCanalDeComunicaciones(&sesion_.datos_com);
  ASSERT_TRUE(reenviador.Corta());

  // A new session, on B.
  reenviador.Dirige(rele_b_->puerto());
  sesion_ = SESION_INT{};
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  bool bien = false;
  EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_b));
  EXPECT_TRUE(bien);
  CierraCanalDeComunicaciones(&sesion_.datos_com);
  ASSERT_TRUE(reenviador.Corta());

  // A new session, on A again.
  reenviador.Dirige(rele_a_->puerto());
  sesion_ = SESION_INT{};
  rele_a_->Registro();
  ASSERT_NO_FATAL_FAILURE(Abre(reenviador.puerto()));
  std::vector<std::string> a_a;
  for (const std::string& t : rele_a_->Registro()) a_a.push_back(QueEs(t));
  ASSERT_FALSE(a_a.empty());
  EXPECT_EQ(a_a.front(), "sondeo") << testing::PrintToString(a_a);
  const std::vector<uint8_t> llegados = LeeSucesos(&bien);
  const bool aviso = RegistrosEntregadosPerdidos();
  if (!aviso) {
    EXPECT_EQ(Registros(llegados), Registros(de_a));
  }
  EXPECT_EQ(Registros(llegados), Registros(de_a)) << "the records A handed out were lost";
  EXPECT_TRUE(Pendientes(*rele_a_).empty());
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
}

INSTANTIATE_TEST_SUITE_P(Identificaciones, LineaReabiertaOtroEquipo, testing::Values(kOtra, kOtroSoftware),
                         [](const testing::TestParamInfo<std::string>& i) {
                           return i.param == kOtra ? "OtherModel" : "SameModelOtherSoftware";
                         });

// The line opens again under a records read whose answer is kept while its
// device owes the rest, and no entry of the session stands for the
// address, so no device identifies there: the polls take up the rest, but
// the kept answer stays held, and the question goes to the device afresh.
// A reset of the link that the device confirms, with no identification
// after it, knows no device either: the next read still takes nothing
// held. Once A identifies, the next read gives every record it handed out.
TEST_F(LineaReabiertaRele, AKeptAnswerHeldOnALineOpenedAgainIsTakenOnlyOnceItsDeviceIdentified) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  ASSERT_NO_FATAL_FAILURE(LecturaRendida());
  ASSERT_TRUE(rele_a_->Orden("cierra"));
  DatosCom& d = sesion_.datos_com;
  OlvidaEquipoEnLinea(&d, &equipo_);

  // The events question as PideSucesosCP30_A072 asks it.
  uint8_t parametros[15] = {kPendientes};
  std::vector<uint8_t> destino(65536);
  uint32_t recibidos = 0;
  procome_30s_peticion_datos_mono_multi_mensaje(&d, 72, 0x81, 72, 1, 254, 20, parametros, sizeof parametros,
                                                destino.data(), static_cast<uint32_t>(destino.size()), &recibidos,
                                                nullptr, 72, false, 0);
  EXPECT_EQ(RespuestasGuardadas(&d), 1);

  // The reset is confirmed, and the identification it queued never comes:
  // every poll finds no data, then the device loses it.
  char identificacion[64];
  ASSERT_TRUE(rele_a_->Orden("sindatos siempre"));
  EXPECT_NE(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  ASSERT_EQ(rele_a_->EnCola(1), 1);
  ASSERT_TRUE(rele_a_->Orden("olvida 1 1"));
  ASSERT_TRUE(rele_a_->Orden("sindatos 0"));
  bool bien = false;
  EXPECT_EQ(Registros(LeeSucesos(&bien)), std::vector<std::string>{});
  EXPECT_EQ(RespuestasGuardadas(&d), 1);

  ASSERT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  EXPECT_EQ(Registros(LeeSucesos(&bien)), Registros(de_a));
  EXPECT_TRUE(bien);
}

// The device owes the rest of an events answer and stays silent past the
// bound of the polls with one FCB, and past the bound of the silence after
// it. Every read meanwhile asks the device (its polls for what is owed go,
// and no question), and fails; once the silence's bound passed the owed
// answer is given up: the device's link is reset before anything else, and
// once it answers again the next read of another kind works, after the
// reset and the identification. The events read that follows gives the
// records that came, saying that records may have been lost.
TEST_F(LineaReabiertaRele, AnAnswerOwedPastEveryBoundIsGivenUpAndTheLinkResetBeforeTheNextQuestion) {
  ASSERT_TRUE(rele_a_->Orden("genera 1 72 20 60"));
  const std::vector<uint8_t> de_a = Pendientes(*rele_a_);
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  ASSERT_TRUE(rele_a_->Orden("trasmensaje 1 72 2 silencio siempre"));
  bool bien = true;
  LeeSucesos(&bien);
  EXPECT_FALSE(bien);
  ASSERT_EQ(RespuestasGuardadas(&sesion_.datos_com), 1);

  // The device is silent throughout: its gateway's wait for each answer
  // need not be long.
  sesion_.datos_com.t_mensaje_red = 50;
  uint8_t tabla = 0;
  int lecturas = 0;
  bool reset = false;
  // The bound is the link's: well within this many reads of a few polls each.
  for (; !reset && lecturas < 4 * MAX_SONDEOS_SILENCIO_DEBIDA; ++lecturas) {
    rele_a_->Registro();
    EXPECT_FALSE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
    std::vector<std::string> orden;
    for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
    // Every read asks: at least a poll goes; never a question.
    ASSERT_FALSE(orden.empty()) << "read " << lecturas;
    for (const std::string& q : orden) {
      ASSERT_TRUE(q == "sondeo" || q == "reset") << "read " << lecturas << " " << testing::PrintToString(orden);
    }
    reset = std::find(orden.begin(), orden.end(), "reset") != orden.end();
  }
  ASSERT_TRUE(reset) << lecturas << " reads";
  EXPECT_GT(lecturas, 1);

  // The device answers again: the next question goes after the reset and
  // the identification.
  ASSERT_TRUE(rele_a_->Orden("silencio 0"));
  sesion_.datos_com.t_mensaje_red = 500;
  rele_a_->Registro();
  EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
  std::vector<std::string> orden;
  for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
  const auto primer_reset = std::find(orden.begin(), orden.end(), "reset");
  const auto pregunta = std::find(orden.begin(), orden.end(), "asdu 69");
  ASSERT_NE(pregunta, orden.end()) << testing::PrintToString(orden);
  EXPECT_LT(primer_reset, pregunta) << testing::PrintToString(orden);

  // What came of the events answer is given once, with the warning.
  const std::vector<std::string> todos = Registros(de_a);
  const std::vector<std::string> llegados = Registros(LeeSucesos(&bien));
  EXPECT_TRUE(RegistrosEntregadosPerdidos());
  EXPECT_FALSE(llegados.empty());
  for (const std::string& r : llegados) EXPECT_TRUE(std::binary_search(todos.begin(), todos.end(), r)) << r;
  EXPECT_EQ(RespuestasGuardadas(&sesion_.datos_com), 0);
  // And the next read works, with nothing more to say.
  LeeSucesos(&bien);
  EXPECT_TRUE(bien);
  EXPECT_FALSE(RegistrosEntregadosPerdidos());
}

// The device restarts, and what it says next comes late, past the wait of
// the frame it answers: the identification that says it restarted arrives
// behind an answer said again, and is read past with it as late. The
// restart is known all the same: before any further question the device's
// link is reset and it identifies, the read it met is asked again, and the
// reads that follow are answered.
TEST_F(LineaReabiertaRele, ARestartSaidPastAWaitIsKnownBeforeTheNextQuestion) {
  ASSERT_NO_FATAL_FAILURE(Abre(rele_a_->puerto()));
  DatosCom& d = sesion_.datos_com;
  for (const int intentos : {1, 3}) {
    SCOPED_TRACE(std::to_string(intentos) + " tries");
    d.n_reintentos = intentos;
    uint8_t tabla = 0;
    ASSERT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr));
    ASSERT_TRUE(rele_a_->Orden("notas"));
    prueba::VigiaReset vigia;
    rele_a_->Registro();
    ASSERT_TRUE(rele_a_->Orden("reinicia 1 0 0 identifica"));
    ASSERT_TRUE(rele_a_->Orden("retardo 1500 1"));
    // The read the restart meets may fail; those after it are answered.
    PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr);
    std::vector<std::string> vistos = rele_a_->Registro();
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(PideTablaActivaCP30_A069(&sesion_, &equipo_, &tabla, nullptr)) << i;
      const std::vector<std::string> mas = rele_a_->Registro();
      vistos.insert(vistos.end(), mas.begin(), mas.end());
    }
    std::vector<std::string> orden;
    for (const std::string& t : vistos) orden.push_back(t.rfind("REINICIO", 0) == 0 ? t : QueEs(t));
    for (const std::string& f : vigia.Mira(vistos)) ADD_FAILURE() << f;
    const auto reset = std::find(orden.begin(), orden.end(), "reset");
    ASSERT_NE(reset, orden.end()) << testing::PrintToString(orden);
    // The read the restart met, asked again, and the two after it.
    EXPECT_EQ(std::count(reset, orden.end(), "asdu 69"), 3) << testing::PrintToString(orden);
    ASSERT_TRUE(rele_a_->Orden("retardo 0 0"));
  }
}

// A device that restarts during a session's opening (its identification,
// the profile report, the general information) and says so with its
// identification unasked (ASDU 5, cause 5), silent while it starts; in
// place, or with the connection cut as it restarts. Before any question
// after the restart the device's link is reset and it identifies, the
// question the restart lost is asked again, and the opening ends with
// every answer. `orden` names where the restart falls: at the k-th profile
// question as the device takes it (tras), or as it hands out its answer
// (trasmensaje); the identification's own poll (trasmensaje 1 5 1).
// The device may also restart right after it confirmed the opening's reset
// of its link (tras 1 reset 1), silent or not while it starts: the first
// poll for its identification hears that confirmation said again, and the
// reset goes again, as after any restart.
struct CasoReinicioApertura {
  const char* nombre;
  const char* orden;  // what sets the restart off: "tras 1 179 1", ...
  bool cierra;        // the connection is cut with the restart
  int perdidas;       // the profile questions the restart lost
  const char* reinicio = "reinicia 1 2000 0 identifica";
};

class ReinicioEnApertura : public LineaReabiertaRele, public testing::WithParamInterface<CasoReinicioApertura> {};

TEST_P(ReinicioEnApertura, TheDeviceIsResetBeforeAnyQuestionAndTheLostQuestionAskedAgain) {
  const CasoReinicioApertura& c = GetParam();
  DatosCom& d = sesion_.datos_com;
  prueba::LineaTcpRele(&d, *rele_a_, 500);
  d.t_primer_caracter = 500;
  d.n_reintentos = 3;
  ASSERT_TRUE(AbreCanalCOM(&d, false));
  ASSERT_TRUE(rele_a_->Orden(std::string(c.orden) + " " + c.reinicio));
  if (c.cierra) {
    ASSERT_TRUE(rele_a_->Orden(std::string(c.orden) + " cierra"));
  }
  rele_a_->Registro();
  const auto inicio = std::chrono::steady_clock::now();
  char identificacion[64];
  EXPECT_EQ(procome_30s_identifica(&d, &equipo_, identificacion, sizeof identificacion), IDENTIFICA_HECHO);
  std::vector<uint8_t> informe;
  int time_out = 0;
  EXPECT_TRUE(PideFicheroPerfilInformeCP30_A179_INF10(&d, 1, &informe, &time_out));
  EXPECT_FALSE(informe.empty());
  std::vector<uint8_t> informacion;
  EXPECT_TRUE(PideFicheroInformacionGeneralCP30_A179_INF11(&d, 1, &informacion, &time_out));
  EXPECT_FALSE(informacion.empty());
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  std::vector<std::string> orden;
  for (const std::string& t : rele_a_->Registro()) orden.push_back(QueEs(t));
  std::printf("[ apertura ] %s: %lld ms %s\n", c.nombre, static_cast<long long>(ms),
              testing::PrintToString(orden).c_str());
  // The opening's reset, then one after the restart.
  ASSERT_EQ(std::count(orden.begin(), orden.end(), "reset"), 2) << testing::PrintToString(orden);
  const auto reset = std::find(std::next(std::find(orden.begin(), orden.end(), "reset")), orden.end(), "reset");
  // Between the last question before the restart and the reset only polls.
  const auto antes = std::find_if(std::make_reverse_iterator(reset), orden.rend(),
                                  [](const std::string& q) { return q != "sondeo"; });
  EXPECT_TRUE(antes == orden.rend() || *antes == "asdu 179" || *antes == "reset") << testing::PrintToString(orden);
  // Both profile questions answered after the restart's reset or before it,
  // the one the restart lost asked again: three in all.
  EXPECT_EQ(std::count(orden.begin(), orden.end(), "asdu 179"), 2 + c.perdidas)
      << testing::PrintToString(orden);
  EXPECT_NE(std::find(reset, orden.end(), "asdu 179"), orden.end()) << testing::PrintToString(orden);
}

// With the connection cut as the device hands out its answer, the answer is
// lost with it.
const CasoReinicioApertura kReiniciosApertura[] = {
    {"AtTheIdentificationsPoll", "trasmensaje 1 5 1", false, 0},
    {"AtTheReportsQuestion", "tras 1 179 1", false, 1},
    {"AtTheGeneralInformationsQuestion", "tras 1 179 2", false, 1},
    {"AtTheReportsAnswerLineClosed", "trasmensaje 1 179 1", true, 1},
    {"AtTheGeneralInformationsAnswerLineClosed", "trasmensaje 1 179 2", true, 1},
    {"RightAfterTheOpeningsReset", "tras 1 reset 1", false, 0, "reinicia 1 0 0"},
    {"RightAfterTheOpeningsResetIdentifying", "tras 1 reset 1", false, 0, "reinicia 1 0 0 identifica"},
    {"RightAfterTheOpeningsResetSilentAWhile", "tras 1 reset 1", false, 0, "reinicia 1 800 0"},
};

INSTANTIATE_TEST_SUITE_P(Tcp, ReinicioEnApertura, testing::ValuesIn(kReiniciosApertura),
                         [](const testing::TestParamInfo<CasoReinicioApertura>& i) {
                           return std::string(i.param.nombre);
                         });

}  // namespace

}  // namespace SETARA_ID_UNICO
