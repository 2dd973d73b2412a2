// Where the messages a device gives after a failed read go in the answer
// kept for its question, driven by scripts of messages (number, more-follows
// bit) and of the polls that missed them on a clock the script gives: a gap
// after a message the device dropped (within the bound of messages lost, and
// only where the messages before it tell the size of the one lost), a copy
// (only of a message taken lately, past number 127 too), a first message
// dropped, a single-record selection, a restart, a settings answer that lost
// a message or answers another pass of its read, and the device that handed
// the answer out.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "comms/enlace_debido.h"
#include "comms/respuestas_guardadas.h"
#include "comms/segmentos_cp30.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

constexpr uint8_t kDir = 7;
constexpr uint8_t kInf = 20;
constexpr uint32_t kPausa = 1000;
constexpr uint8_t kEventos = 72;
constexpr char kIdentidad[] = "RELE-A 1.0";

enum class Op {
  Mensaje,    // the device's message `numero` (more behind it when `mas`) comes to a poll
  Falta,      // `tramas` polls miss the answer, the FCB kept
  Deja,       // polls miss it up to the bound; the next poll moves on and the device drops it
  Reinicio,   // the device restarted
  Rinde,      // polls miss it past the bound of the silence: the answer is given up
  Identidad,  // the device of the address identifies as `identidad`
};

struct Paso {
  Op op;
  uint8_t numero = 0;
  bool mas = false;
  Anadido anadido = Anadido::Ajeno;  // where the message went
  int perdidos = 0;                  // placed past that many dropped messages
  bool pedido = true;                // a records read's test of the message passes it
  uint8_t relleno = 0;               // the records' octets, to tell a copy from another message
  uint8_t registros = 1;             // the records a records message carries
  uint8_t inf = kInf;
  int tramas = 0;
  Abandono abandono = Abandono::Nada;  // what the device's drop did to the answer
  const char* identidad = nullptr;
  bool otro = false;  // the kept answer is another device's
};

struct Guion {
  const char* nombre;
  uint8_t seleccion;  // records: 130 first, 131 last, 132 all pending
  std::vector<Paso> pasos;
  std::vector<uint32_t> posiciones;  // the places of the messages kept
  bool completa;
  bool cerrada;
  bool guardada;  // still in the store once it is cleaned
};

Paso M(uint8_t numero, bool mas, Anadido anadido, int perdidos = 0, bool pedido = true) {
  Paso p{Op::Mensaje, numero, mas, anadido, perdidos, pedido};
  return p;
}
Paso MOtro(uint8_t numero, bool mas, Anadido anadido, uint8_t relleno, uint8_t inf = kInf) {
  Paso p = M(numero, mas, anadido);
  p.relleno = relleno;
  p.inf = inf;
  return p;
}
// A records message of `registros` records.
Paso MRegistros(uint8_t numero, bool mas, Anadido anadido, uint8_t registros) {
  Paso p = M(numero, mas, anadido);
  p.registros = registros;
  return p;
}
// `n` messages of the records answer, all with more behind them, taken in
// their places from `desde` on: numbered 1 to 127, then 1 again.
std::vector<Paso> Serie(uint32_t desde, uint32_t n) {
  std::vector<Paso> pasos;
  for (uint32_t i = desde; i < desde + n; ++i) {
    pasos.push_back(M(static_cast<uint8_t>(i % 127 + 1), true, Anadido::Anadido));
  }
  return pasos;
}
std::vector<uint32_t> Lugares(uint32_t desde, uint32_t n) {
  std::vector<uint32_t> lugares;
  for (uint32_t i = desde; i < desde + n; ++i) lugares.push_back(i);
  return lugares;
}
template <typename T>
std::vector<T> Une(std::initializer_list<std::vector<T>> partes) {
  std::vector<T> todo;
  for (const std::vector<T>& p : partes) todo.insert(todo.end(), p.begin(), p.end());
  return todo;
}
Paso Falta(int tramas) {
  Paso p{Op::Falta};
  p.tramas = tramas;
  return p;
}
// The device drops (Op::Deja, Op::Reinicio), and what that does to the answer.
Paso Cae(Op op, Abandono abandono) {
  Paso p{op};
  p.abandono = abandono;
  return p;
}
Paso Identidad(const char* identidad, bool otro) {
  Paso p{Op::Identidad};
  p.identidad = identidad;
  p.otro = otro;
  return p;
}

constexpr bool MAS = true;
constexpr bool ULTIMO = false;

const Guion kGuiones[] = {
    {"WithinTheBoundNothingIsLostAndNoGapIsTaken",
     132,
     {M(1, MAS, Anadido::Anadido), Falta(20), M(3, MAS, Anadido::Ajeno), M(2, MAS, Anadido::Anadido),
      M(3, ULTIMO, Anadido::Anadido)},
     {0, 1, 2},
     true,
     false,
     true},
    {"AfterADroppedMessageTheNextIsKeptPastTheGap",
     132,
     {M(1, MAS, Anadido::Anadido), M(2, MAS, Anadido::Anadido), Cae(Op::Deja, Abandono::MensajePerdido),
      M(4, MAS, Anadido::Anadido, 1), M(5, ULTIMO, Anadido::Anadido)},
     {0, 1, 3, 4},
     true,
     false,
     true},
    // A gap of 63 messages at most is taken; one past that is a message of
    // another answer. The same for the messages lost at the answer's start.
    {"AGapPastTheBoundOfMessagesLostIsAnotherAnswers",
     132,
     {M(1, MAS, Anadido::Anadido), M(2, MAS, Anadido::Anadido), Cae(Op::Deja, Abandono::MensajePerdido),
      M(67, MAS, Anadido::Ajeno), M(66, MAS, Anadido::Anadido, 63), M(67, ULTIMO, Anadido::Anadido)},
     {0, 1, 65, 66},
     true,
     false,
     true},
    {"TheFirstMessagesLostAreBoundLikeAnyGap",
     132,
     {Cae(Op::Deja, Abandono::MensajePerdido), M(65, MAS, Anadido::Ajeno), M(64, MAS, Anadido::Anadido, 63),
      M(65, ULTIMO, Anadido::Anadido)},
     {63, 64},
     true,
     false,
     true},
    // The place of the next message is known only from the size of the one
    // the device dropped: messages before it of different sizes leave it
    // unknown, and nothing is taken past the gap.
    {"NoGapIsTakenWhereTheMessagesBeforeItDifferInSize",
     132,
     {MRegistros(1, MAS, Anadido::Anadido, 1), MRegistros(2, MAS, Anadido::Anadido, 2),
      Cae(Op::Deja, Abandono::MensajePerdido), MRegistros(4, MAS, Anadido::Ajeno, 2),
      MRegistros(4, ULTIMO, Anadido::Ajeno, 1)},
     {0, 1},
     false,
     false,
     true},
    // Past message 127 the numbers start again at 1: the message after one
    // the device dropped is no copy of one taken 126 places back, whose
    // number and octets it has; a copy is only of a message taken lately.
    {"ALongAnswerTakesTheMessageAfterADroppedOnePastNumber127",
     132,
     Une<Paso>({Serie(0, 130), {Cae(Op::Deja, Abandono::MensajePerdido), M(5, MAS, Anadido::Anadido, 1),
                                M(6, ULTIMO, Anadido::Anadido)}}),
     Une<uint32_t>({Lugares(0, 130), {131, 132}}),
     true,
     false,
     true},
    {"ACopyIsDroppedAndAnotherMessageWithATakenNumberIsForeign",
     132,
     {M(1, MAS, Anadido::Anadido), M(2, MAS, Anadido::Anadido), M(2, MAS, Anadido::Copia), M(1, MAS, Anadido::Copia),
      MOtro(2, MAS, Anadido::Ajeno, 9), M(3, ULTIMO, Anadido::Anadido)},
     {0, 1, 2},
     true,
     false,
     true},
    {"AMessageOfAnotherInfIsAnotherQuestionsAnswer",
     132,
     {MOtro(1, ULTIMO, Anadido::Ajeno, 0, kInf + 1), M(1, ULTIMO, Anadido::Anadido)},
     {0},
     true,
     false,
     true},
    {"OnlyAFirstMessageTheDeviceDroppedLetsALaterOneStartTheAnswer",
     132,
     {M(3, MAS, Anadido::Ajeno), Cae(Op::Deja, Abandono::MensajePerdido), M(3, MAS, Anadido::Anadido, 2),
      M(4, ULTIMO, Anadido::Anadido)},
     {2, 3},
     true,
     false,
     true},
    // Messages are numbered 1 to 127: one numbered 0, past a first message
    // or any other the device dropped, is no message of the answer and
    // takes no place (before its first one, nor as number 127).
    {"AMessageNumberedZeroTakesNoPlace",
     132,
     {Cae(Op::Deja, Abandono::MensajePerdido), M(0, MAS, Anadido::Ajeno), M(1, MAS, Anadido::Anadido),
      M(0, MAS, Anadido::Ajeno), M(2, ULTIMO, Anadido::Anadido)},
     {0, 1},
     true,
     false,
     true},
    {"AMessageNumberedZeroIsNotNumber127PastADroppedOne",
     132,
     Une<Paso>({Serie(0, 126), {Cae(Op::Deja, Abandono::MensajePerdido), M(0, MAS, Anadido::Ajeno),
                                M(1, ULTIMO, Anadido::Anadido, 1)}}),
     Une<uint32_t>({Lugares(0, 126), {127}}),
     true,
     false,
     true},
    // The answer to the last pending record is one message with one record:
    // message 2 belongs to another question's answer, first message dropped
    // or not.
    {"ASingleRecordSelectionNeverTakesMessageTwo",
     131,
     {M(1, MAS, Anadido::Ajeno, 0, false), M(2, ULTIMO, Anadido::Ajeno, 0, false),
      Cae(Op::Deja, Abandono::MensajePerdido),
      M(2, ULTIMO, Anadido::Ajeno, 0, false), M(1, ULTIMO, Anadido::Anadido)},
     {0},
     true,
     false,
     true},
    {"ARestartClosesTheAnswerKeepingWhatCame",
     132,
     {M(1, MAS, Anadido::Anadido), Cae(Op::Reinicio, Abandono::CerradaPorReinicio), M(2, MAS, Anadido::Ajeno)},
     {0},
     false,
     true,
     true},
    // Nothing of it came, but the device may have handed records out for
    // it: the empty answer stays, for the next read of the question to say
    // that they may be lost.
    {"ARestartBeforeAnyMessageLeavesAnEmptyAnswerThatSaysSo",
     132,
     {Cae(Op::Reinicio, Abandono::CerradaPorReinicio), M(1, ULTIMO, Anadido::Ajeno)},
     {},
     false,
     true,
     true},
    // Given up, it is said by the read under which that came: nothing stays
    // for the next read of the question to say it again, even after a
    // message the bound made the device drop; what came stays, with its gap.
    {"AGivenUpAnswerOfWhichNothingCameLeavesNothingBehind",
     132,
     {Cae(Op::Deja, Abandono::MensajePerdido), Cae(Op::Rinde, Abandono::CerradaPorReinicio), M(1, ULTIMO, Anadido::Ajeno)},
     {},
     false,
     true,
     false},
    {"AGivenUpAnswerKeepsWhatCame",
     132,
     {M(1, MAS, Anadido::Anadido), Cae(Op::Deja, Abandono::MensajePerdido), Cae(Op::Rinde, Abandono::CerradaPorReinicio)},
     {0},
     false,
     true,
     true},
    // A device replaced at the same end point and address identifies as
    // another: what the first one handed out is not its records.
    {"KeptRecordsBelongToTheDeviceThatHandedThemOut",
     132,
     {M(1, ULTIMO, Anadido::Anadido), Identidad(kIdentidad, false), Identidad("RELE-B 1.0", true)},
     {0},
     true,
     false,
     true},
};

void PrintTo(const Guion& g, std::ostream* os) {
  *os << g.nombre;
}

// The records question.
std::vector<uint8_t> Pregunta(uint8_t seleccion) {
  return {kEventos + 100, 0x81, 20, kDir, 0, kInf, seleccion};
}

// The variable frame of message `numero` of the answer: a records message
// holds its records of ten octets.
std::vector<uint8_t> Trama(uint8_t esperado, const Paso& p) {
  std::vector<uint8_t> asdu = {esperado, 0x81, esperado, kDir, 0, p.inf,
                               static_cast<uint8_t>(p.numero | (p.mas ? BIT_MAS_MENSAJES : 0))};
  asdu.insert(asdu.end(), {p.registros, 10});
  asdu.insert(asdu.end(), std::size_t{10} * p.registros, p.relleno);
  const uint8_t l = static_cast<uint8_t>(asdu.size() + 2);
  std::vector<uint8_t> v = {0x68, l, l, 0x68, 0x08, kDir};
  v.insert(v.end(), asdu.begin(), asdu.end());
  uint8_t suma = 0x08 + kDir;
  for (uint8_t o : asdu) suma = static_cast<uint8_t>(suma + o);
  v.insert(v.end(), {suma, 0x16});
  return v;
}

class RespuestasGuardadasGuion : public testing::TestWithParam<Guion> {};

TEST_P(RespuestasGuardadasGuion, EachMessageGoesToItsPlaceAndOnlyTheDroppedOneIsLost) {
  const Guion& guion = GetParam();
  RespuestaRegistros g;
  g.dir = kDir;
  g.pregunta = Pregunta(guion.seleccion);
  g.esperado = kEventos;
  g.identidad = kIdentidad;
  // The link of the read that gave the answer up: its last poll missed it.
  EnlaceDebido d;
  uint64_t t = 10000;
  d.FcbTramaNueva(kDir);
  d.FcbSondeo(kDir);
  d.NotaSondeo(kDir, false, 1, t);
  const auto sondea = [&](bool llega) {
    t += d.EsperaAntesDeSondeo(kDir, t, kPausa);
    d.FcbSondeo(kDir);
    d.NotaSondeo(kDir, llega, 1, t);
  };
  int i = 0;
  for (const Paso& p : guion.pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case Op::Mensaje: {
        sondea(true);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), Abandono::Nada);
        const std::vector<uint8_t> v = Trama(g.esperado, p);
        const Colocacion c = ColocaEnGuardada(&g, v.data(), static_cast<int>(v.size()));
        EXPECT_EQ(c.anadido, p.anadido);
        EXPECT_EQ(c.perdidos, p.perdidos);
        const int n_pregunta = static_cast<int>(g.pregunta.size());
        EXPECT_EQ(MensajeRegistrosPedido(v.data() + 6, v[1] - 2, g.pregunta.data(), n_pregunta), p.pedido);
        break;
      }
      case Op::Falta:
        for (int n = 0; n < p.tramas; ++n) sondea(false);
        EXPECT_TRUE(d.RespuestaPendiente(kDir));
        break;
      case Op::Deja: {
        const uint64_t desde = t;
        sondea(false);
        for (int n = 0; n < 2 * MAX_SONDEOS_MISMO_FCB && d.RespuestaPendiente(kDir); ++n) sondea(false);
        // The polls kept the FCB as long as the line's tries take.
        EXPECT_GE(t - desde, uint64_t{kPausa} * (MAX_SONDEOS_MISMO_FCB - 2));
        sondea(false);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), p.abandono);
        break;
      }
      case Op::Reinicio:
        d.NotaReinicio(kDir);
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), p.abandono);
        break;
      case Op::Rinde:
        for (int n = 0; n < 4 * MAX_SONDEOS_SILENCIO_DEBIDA && !d.Rendida(kDir); ++n) sondea(false);
        ASSERT_TRUE(d.Rendida(kDir));
        EXPECT_EQ(AplicaAbandonoA(&g, d.TomaAbandono(kDir)), p.abandono);
        break;
      case Op::Identidad: {
        EXPECT_EQ(DeOtroEquipo(g, kDir, p.identidad), p.otro);
        // Another address's device, or an answer kept before any device
        // identified, says nothing of it.
        EXPECT_FALSE(DeOtroEquipo(g, kDir + 1, p.identidad));
        RespuestaRegistros sin_identidad = g;
        sin_identidad.identidad.clear();
        EXPECT_FALSE(DeOtroEquipo(sin_identidad, kDir, p.identidad));
        break;
      }
    }
  }
  std::vector<uint32_t> posiciones;
  for (const MensajeGuardado& m : g.mensajes) posiciones.push_back(m.posicion);
  EXPECT_EQ(posiciones, guion.posiciones);
  EXPECT_EQ(g.completa, guion.completa);
  EXPECT_EQ(g.cerrada, guion.cerrada);
  std::vector<RespuestaRegistros> lista = {g};
  Limpia(&lista);
  EXPECT_EQ(lista.size() == 1, guion.guardada);
}

INSTANTIATE_TEST_SUITE_P(Guiones, RespuestasGuardadasGuion, testing::ValuesIn(kGuiones),
                         [](const testing::TestParamInfo<Guion>& i) { return std::string(i.param.nombre); });

// An events answer the device handed out in part before its line went away,
// kept for the question; then the line opens again. Scripts of what comes:
// the messages the polls get before the reset, and the device that
// identifies there. After each step: whether the answer is held (no read
// takes it).
enum class OpReabierta {
  Reabre,      // the line opens again
  Mensaje,     // a poll gets the device's message `numero`
  Identifica,  // the device identifies as `identidad`
};

struct PasoReabierta {
  OpReabierta op;
  uint8_t numero = 0;
  bool mas = false;
  const char* identidad = nullptr;
  Identificacion identificacion = Identificacion::Nada;  // what the identification did to the answer
  bool retenida = false;
};

struct GuionReabierta {
  const char* nombre;
  std::vector<PasoReabierta> pasos;
};

PasoReabierta Reabre() {
  return {OpReabierta::Reabre, 0, false, nullptr, Identificacion::Nada, true};
}
PasoReabierta Polled(uint8_t numero, bool mas, bool retenida) {
  return {OpReabierta::Mensaje, numero, mas, nullptr, Identificacion::Nada, retenida};
}
PasoReabierta Identifica(const char* identidad, Identificacion identificacion) {
  // One given up goes from the store as it was.
  return {OpReabierta::Identifica, 0, false, identidad, identificacion, identificacion == Identificacion::Dejada};
}

const GuionReabierta kGuionesReabierta[] = {
    {"WhatIsPolledBeforeTheResetGoesToTheDeviceThatHandedItOut",
     {Reabre(), Polled(2, MAS, true), Polled(3, ULTIMO, true), Identifica(kIdentidad, Identificacion::Suelta)}},
    {"AnotherDevicesIdentificationGivesUpWhatWasHeld",
     {Reabre(), Polled(2, MAS, true), Identifica("RELE-B 1.0", Identificacion::Dejada)}},
    // What was kept before the line went is held as well.
    {"WhatWasKeptBeforeTheLineWentIsHeldToo",
     {Reabre(), Identifica("RELE-B 1.0", Identificacion::Dejada)}},
    {"OnALineThatNeverOpenedAgainNothingIsHeld",
     {Polled(2, ULTIMO, false), Identifica(kIdentidad, Identificacion::Nada)}},
};

void PrintTo(const GuionReabierta& g, std::ostream* os) {
  *os << g.nombre;
}

class RespuestasRetenidasGuion : public testing::TestWithParam<GuionReabierta> {};

TEST_P(RespuestasRetenidasGuion, WhatIsPolledOnALineOpenedAgainIsHeldForTheDeviceThatIdentifies) {
  RespuestaRegistros g;
  g.dir = kDir;
  g.pregunta = Pregunta(132);
  g.esperado = kEventos;
  g.identidad = kIdentidad;
  const std::vector<uint8_t> primero = Trama(kEventos, M(1, MAS, Anadido::Anadido));
  ASSERT_EQ(ColocaEnGuardada(&g, primero.data(), static_cast<int>(primero.size())).anadido, Anadido::Anadido);
  EnlaceDebido d;
  int i = 0;
  for (const PasoReabierta& p : GetParam().pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case OpReabierta::Reabre:
        d.NotaReapertura();
        RetieneSiDesconocido(&g, d);
        break;
      case OpReabierta::Mensaje: {
        const std::vector<uint8_t> v = Trama(kEventos, M(p.numero, p.mas, Anadido::Anadido));
        EXPECT_EQ(ColocaEnGuardada(&g, v.data(), static_cast<int>(v.size())).anadido, Anadido::Anadido);
        RetieneSiDesconocido(&g, d);
        break;
      }
      case OpReabierta::Identifica: {
        d.EmpiezaIdentificacion(kDir);
        d.NotaIdentificado(kDir);
        // Another address's identification does nothing to it.
        RespuestaRegistros otra = g;
        EXPECT_EQ(AplicaIdentidadA(&otra, kDir + 1, p.identidad), Identificacion::Nada);
        EXPECT_EQ(AplicaIdentidadA(&g, kDir, p.identidad), p.identificacion);
        RetieneSiDesconocido(&g, d);
        break;
      }
    }
    EXPECT_EQ(g.retenida, p.retenida);
  }
}

INSTANTIATE_TEST_SUITE_P(Guiones, RespuestasRetenidasGuion, testing::ValuesIn(kGuionesReabierta),
                         [](const testing::TestParamInfo<GuionReabierta>& i) { return std::string(i.param.nombre); });

}  // namespace SETARA_ID_UNICO

namespace SETARA_ID_UNICO {

// A kept answer of the records question of selection `seleccion` and INF
// `inf`, asked `orden`-th, with `tomados` of its messages taken (their
// octets `relleno`).
RespuestaRegistros Guardada(uint64_t orden, uint8_t inf, int tomados, uint8_t relleno = 0) {
  RespuestaRegistros g;
  g.dir = kDir;
  g.orden = orden;
  g.pregunta = {kEventos + 100, 0x81, 20, kDir, 0, inf, 132};
  g.esperado = kEventos;
  for (int i = 0; i < tomados; ++i) {
    Paso p = MOtro(static_cast<uint8_t>(i + 1), MAS, Anadido::Anadido, relleno, inf);
    const std::vector<uint8_t> v = Trama(kEventos, p);
    EXPECT_EQ(ColocaEnGuardada(&g, v.data(), static_cast<int>(v.size())).anadido, Anadido::Anadido);
  }
  return g;
}

// A message the device gives goes among the open kept answers of the
// address and the read's own: the continuation of one being filled first,
// a copy of a taken one nowhere, a first message to the read's own question
// before the oldest one it answers; one being filled that a new first
// message does not continue loses its rest, and a last message with nothing
// more in the device closes the questions asked before it.
TEST(ColocaEnAbiertas, EachMessageGoesToTheOpenQuestionItAnswers) {
  struct Caso {
    const char* nombre;
    uint8_t numero;
    bool mas;
    uint8_t relleno;
    bool acd;
    Anadido anadido;
    int tomada;  // 0 the one being filled, 1 an older empty one, 2 the read's own; -1 none
    std::vector<std::size_t> sin_resto;
    std::vector<std::size_t> cerradas;
  };
  const Caso casos[] = {
      {"TheContinuationGoesToTheAnswerBeingFilled", 3, ULTIMO, 0, false, Anadido::Anadido, 0, {}, {}},
      {"ACopyGoesNowhere", 2, MAS, 0, false, Anadido::Copia, -1, {}, {}},
      {"AnotherMessageOfATakenNumberIsForeign", 5, MAS, 0, false, Anadido::Ajeno, -1, {}, {}},
      {"AFirstMessageGoesToTheReadsOwnAndEndsTheOthers", 1, ULTIMO, 9, false, Anadido::Anadido, 2, {2}, {0}},
      {"WithMoreInTheDeviceTheEarlierQuestionsStayOpen", 1, ULTIMO, 9, true, Anadido::Anadido, 2, {2}, {}},
      {"AFirstMessageWithMoreBehindItClosesNothing", 1, MAS, 9, false, Anadido::Anadido, 2, {2}, {}},
  };
  for (const Caso& c : casos) {
    for (const bool tomada : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (tomada ? ", the older question taken" : ""));
      std::vector<RespuestaRegistros> g = {Guardada(1, kInf, 2), Guardada(2, kInf, 0), Guardada(3, kInf, 0)};
      g[1].tomada = tomada;
      const std::vector<RespuestaRegistros*> abiertas = {&g[0], &g[1], &g[2]};
      Paso p = MOtro(c.numero, c.mas, c.anadido, c.relleno);
      const std::vector<uint8_t> v = Trama(kEventos, p);
      const DestinoMensaje d = ColocaEnAbiertas(abiertas, &g[2], v.data(), static_cast<int>(v.size()), c.acd);
      EXPECT_EQ(d.anadido, c.anadido);
      EXPECT_EQ(d.sin_resto, c.sin_resto);
      EXPECT_EQ(d.cerradas, c.cerradas);
      const std::size_t antes[] = {2, 0, 0};
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("kept answer " + std::to_string(i));
        EXPECT_EQ(g[static_cast<std::size_t>(i)].mensajes.size(), antes[i] + (i == c.tomada ? 1 : 0));
    }
    // The answer being filled that lost its rest keeps what came, with a gap;
    // an empty earlier one closed has none.
    EXPECT_EQ(g[0].cerrada, !c.sin_resto.empty());
    EXPECT_EQ(g[0].abandonada, !c.sin_resto.empty());
    EXPECT_EQ(g[1].cerrada, !c.cerradas.empty());
    EXPECT_FALSE(g[1].abandonada);
    // Closed with nothing, a question the device took lost what it handed
    // out for it; one it may never have taken, nothing heard tells.
    EXPECT_EQ(PerdidaSinNada(g[1]), !c.cerradas.empty() && tomada);
    }
  }
}

// A kept answer of one pending selection answers a read of the same
// records under another only when it is "all pending"'s; never a read of
// other records.
TEST(ContestaSeleccion, AnAllPendingAnswerAnswersEverySelectionTheOthersOnlyTheirOwn) {
  const struct {
    uint8_t guardada;
    uint8_t pregunta;
    bool contesta;
  } casos[] = {
      {132, 132, true}, {132, 130, true},  {132, 131, true},  {130, 130, true}, {131, 131, true},
      {130, 131, false}, {130, 132, false}, {131, 130, false}, {131, 132, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.guardada) + " for " + std::to_string(c.pregunta));
    EXPECT_EQ(ContestaSeleccion(Pregunta(c.guardada), Pregunta(c.pregunta)), c.contesta);
    std::vector<uint8_t> otra = Pregunta(c.pregunta);
    otra[5] = kInf + 1;
    EXPECT_FALSE(ContestaSeleccion(Pregunta(c.guardada), otra)) << "another INF's records";
  }
}

// The emptying of a link polls until the device has nothing more: a fixed
// frame ends it, so do two data answers without ACD; an answer still on its
// way is polled for twice more while one is awaited; a device that keeps
// saying what no question asked is polled MAX_RESPUESTAS_SIN_USO times.
TEST(Vaciado, PollsUntilTheDeviceHasNothingMore) {
  struct Sondeo {
    bool respuesta;
    bool fija;
    bool anadido;
    bool acd;
    bool esperando;
  };
  constexpr Sondeo kFija{true, true, false, false, false};
  constexpr Sondeo kUltimo{true, false, true, false, false};
  constexpr Sondeo kConAcd{true, false, true, true, false};
  constexpr Sondeo kAjenoConAcd{true, false, false, true, false};
  constexpr Sondeo kSilencioEsperado{false, false, false, false, true};
  constexpr Sondeo kSilencio{false, false, false, false, false};
  struct Caso {
    const char* nombre;
    std::vector<Sondeo> sondeos;  // the last one again for ever
    int polls;
  };
  const Caso casos[] = {
      {"AFixedFrameEndsIt", {kFija}, 1},
      {"TwoDataAnswersWithoutAcdEndIt", {kUltimo}, 2},
      {"AcdKeepsItGoing", {kConAcd, kConAcd, kConAcd, kUltimo, kConAcd, kFija}, 6},
      {"DataWithAcdBetweenStartsTheCountAgain", {kUltimo, kConAcd, kUltimo, kUltimo}, 4},
      {"AnAwaitedAnswerIsPolledForTwiceMore", {kSilencioEsperado}, 1 + kRepeticionesRegistros},
      {"RepeatsAreCountedOverTheWholeEmptying", {kSilencioEsperado, kConAcd, kSilencioEsperado}, 4},
      {"SilenceWithNothingAwaitedEndsIt", {kConAcd, kSilencio}, 2},
      {"UselessAnswersForEverAreBounded", {kAjenoConAcd}, MAX_RESPUESTAS_SIN_USO},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Vaciado vaciado;
    int polls = 0;
    bool sigue = true;
    while (sigue && polls < 1000) {
      const Sondeo& s = c.sondeos[std::min<std::size_t>(static_cast<std::size_t>(polls), c.sondeos.size() - 1)];
      ++polls;
      sigue = vaciado.TrasSondeo(s.respuesta, s.fija, s.anadido, s.acd, s.esperando);
    }
    EXPECT_EQ(polls, c.polls);
  }
}

}  // namespace SETARA_ID_UNICO
