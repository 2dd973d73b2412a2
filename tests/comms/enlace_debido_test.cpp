// What the link owes an address, driven by scripts of frames and their
// outcomes on a clock the script gives: which FCB each frame carries, how
// long a repeat waits, when a missing answer stops holding questions back,
// what the device is taken to have dropped, what a silence past the bound
// costs, when the failed tries of an exchange are the device's restart, and
// what a line that closes owing an answer hands to the next line to the
// device.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comms/enlace_debido.h"

namespace {

constexpr uint8_t kDir = 7;
constexpr uint32_t kPausa = 1000;  // a LAN's pause between tries

enum class Op {
  Pregunta,    // a new question goes (its FCB toggled)
  Sondeo,      // a class 1 poll goes at `t` after the wait it is told; `n` frames, `oidas` of them heard
               // something, `llega` its answer
  Reinicio,    // the device restarted
  ResetEnlace, // the link's reset goes, and is confirmed when `llega`
  Respuesta,   // a frame took the device's answer of mark `huella`, of kind `tomada`
  NoPedida,    // an answer of TypeID `n` came to an events read's poll; `reinicio`: a restart
  Intercambio, // an exchange starts
  Intento,     // one of its tries ends: it read past a late answer of mark `huella` (0 none), one that cannot
               // answer its frame when `ajena`, and heard its own when `llega`; `cierto`: the restart is
               // certain, and no try follows
  SinConfirmar,  // a try of a frame that a confirmation answers heard none
  // The line closes and a new one to the same end point opens (its own
  // exchange left there when `propio`) and takes up what the closed one
  // handed over: `llega` something was, `mismo_fcb` the new line polls with
  // the closed one's FCB.
  LineaNueva,
  Trama,       // a frame to address `dir` (a question, a try) ended at `t`
  Repite,      // at `t`, a repeat to the address waits `espera` of a pause of `n` ms
  TrasCota,    // the read polls once more past the bound (`sigue`); an exchange starts a new read
  Reanuda,     // the device restarted and is back: the question goes again (`sigue`)
  Rendida,     // the answer owed was given up (`sigue`): the link's reset goes before the next question
  Silencio,    // `n` polls of one frame each, from `t` a second apart, that heard nothing
};

struct Paso {
  Op op;
  uint64_t t = 0;
  int n = 1;
  bool llega = false;
  // What is expected: the frame repeats the last one's FCB, the wait before
  // it, the answer still held for after the step, what the device dropped.
  bool mismo_fcb = false;
  uint32_t espera = 0;
  bool pendiente = false;
  uint8_t abandono = 0;
  bool sigue = false;
  uint32_t huella = 0;
  // After an exchange's step: were every try so far failed, a restart.
  bool reinicio = false;
  bool propio = false;
  int oidas = 0;
  uint8_t dir = kDir;
  EnlaceDebido::Tomada tomada = EnlaceDebido::Tomada::Otra;
  bool ajena = false;
  bool cierto = false;
  bool a_sondeo = false;  // the answer read past is a confirmation, the frame a poll
};

struct Guion {
  const char* nombre;
  std::vector<Paso> pasos;
};

Paso Pregunta(uint8_t abandono = 0) {
  return {Op::Pregunta, 0, 1, false, false, 0, false, abandono};
}
Paso Sondeo(uint64_t t, int n, bool llega, bool mismo, uint32_t espera, bool pendiente, uint8_t abandono = 0) {
  return {Op::Sondeo, t, n, llega, mismo, espera, pendiente, abandono};
}
Paso LineaNueva(bool entregada, bool tomada, bool pendiente, bool propio = false) {
  Paso p{Op::LineaNueva};
  p.llega = entregada;
  p.mismo_fcb = tomada;
  p.pendiente = pendiente;
  p.propio = propio;
  return p;
}
// A poll of `n` frames that all missed their answer, `oidas` of them
// hearing something (a spoiled answer, or one said again).
Paso Oidas(uint64_t t, int n, int oidas, bool mismo, bool pendiente, uint8_t abandono = 0) {
  Paso p = Sondeo(t, n, false, mismo, 0, pendiente, abandono);
  p.oidas = oidas;
  return p;
}
Paso Respuesta(uint32_t huella, EnlaceDebido::Tomada tomada = EnlaceDebido::Tomada::Otra) {
  Paso p{Op::Respuesta};
  p.huella = huella;
  p.tomada = tomada;
  return p;
}
// A confirmation the first try of its frame took.
Paso Confirmacion(uint32_t huella) {
  return Respuesta(huella, EnlaceDebido::Tomada::Confirmacion);
}
// A request's answer.
Paso DeDatos(uint32_t huella) {
  return Respuesta(huella, EnlaceDebido::Tomada::DeDatos);
}
Paso SinConfirmar() {
  return {Op::SinConfirmar};
}
Paso Intercambio() {
  return {Op::Intercambio};
}
Paso Intento(uint32_t tardia, bool llega, bool reinicio) {
  Paso p{Op::Intento};
  p.huella = tardia;
  p.llega = llega;
  p.reinicio = reinicio;
  return p;
}
// A try of a request that read past an answer of mark `tardia`, which
// cannot answer it, and heard nothing of its own.
Paso IntentoAjeno(uint32_t tardia, bool reinicio, bool cierto) {
  Paso p = Intento(tardia, false, reinicio);
  p.ajena = true;
  p.cierto = cierto;
  return p;
}
// A try of a poll that read past a confirmation of mark `tardia` and heard
// nothing of its own: whether that is the device's restart, should every
// try end so.
Paso SondeoConConfirmacion(uint32_t tardia, bool reinicio) {
  Paso p = IntentoAjeno(tardia, reinicio, false);
  p.a_sondeo = true;
  return p;
}
// A try of a poll that read past a confirmation of mark `tardia`, then
// heard its own answer.
Paso ConfirmacionYRespuestaDelSondeo(uint32_t tardia) {
  Paso p = Intento(tardia, true, false);
  p.ajena = true;
  p.a_sondeo = true;
  return p;
}
Paso NoPedida(int type_id, bool reinicio, bool pendiente, uint8_t abandono = 0) {
  Paso p{Op::NoPedida};
  p.n = type_id;
  p.reinicio = reinicio;
  p.pendiente = pendiente;
  p.abandono = abandono;
  return p;
}
constexpr uint32_t kConfirmacion = 0x10200021;  // the marks of two answers
constexpr uint32_t kOtra = 0x4411;

Paso Trama(uint64_t t, uint8_t dir = kDir) {
  Paso p{Op::Trama, t};
  p.dir = dir;
  return p;
}
Paso Repite(uint64_t t, uint32_t pausa, uint32_t espera, bool pendiente = false) {
  Paso p{Op::Repite, t, static_cast<int>(pausa)};
  p.espera = espera;
  p.pendiente = pendiente;
  return p;
}
Paso TrasCota(bool sigue, bool pendiente) {
  Paso p{Op::TrasCota};
  p.sigue = sigue;
  p.pendiente = pendiente;
  return p;
}
Paso Rendida(bool rendida, bool pendiente) {
  Paso p{Op::Rendida};
  p.sigue = rendida;
  p.pendiente = pendiente;
  return p;
}
// `n` polls that heard nothing, the answer still owed after them
// (`pendiente`), what the device dropped meanwhile.
Paso Silencio(uint64_t t, int n, bool pendiente, uint8_t abandono = 0) {
  Paso p{Op::Silencio, t, n};
  p.pendiente = pendiente;
  p.abandono = abandono;
  return p;
}
Paso Reanuda(bool sigue) {
  Paso p{Op::Reanuda};
  p.sigue = sigue;
  p.abandono = ABANDONO_TODO;
  return p;
}

const Guion kGuiones[] = {
    // Every repeat waits the rest of its pause since the address's last
    // frame ended, whatever frame it was: another try of a frame, a poll
    // after the device said it had nothing yet. Another address's frames
    // do not pace it.
    {"EveryRepeatIsPacedFromTheAddresssLastFrame",
     {Pregunta(), Trama(1000), Repite(1000, kPausa, kPausa), Repite(1400, kPausa, 600), Trama(1500, kDir + 1),
      Repite(1500, kPausa, 500), Repite(2000, kPausa, 0), Repite(2600, kPausa, 0), Trama(3000),
      Repite(3100, PAUSA_SIN_DATOS_MS, 400), Sondeo(4000, 1, false, false, 0, true),
      Repite(4000, PAUSA_SIN_DATOS_MS, PAUSA_SIN_DATOS_MS, true), Repite(4200, kPausa, 800, true)}},
    // A read whose answer is still missing at the bound polls once more
    // (that poll toggles the FCB), and only once; the next read once more.
    {"AReadPollsOncePastTheBound",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), TrasCota(false, true),
      Sondeo(5000, 29, false, true, 0, false), TrasCota(true, false), TrasCota(false, false), Intercambio(),
      TrasCota(true, false), Sondeo(40000, 1, false, false, 0, true, ABANDONO_MENSAJE), TrasCota(false, true)}},
    // A question is asked again after each of two restarts; the third
    // gives the device up. A new question counts afresh.
    {"AQuestionGoesAgainAfterTwoRestartsAtMost",
     {Pregunta(), Reanuda(true), Reanuda(true), Reanuda(false), Pregunta(), Reanuda(true)}},

    {"AnswerAfterLossesKeepsTheFcbThenMovesOn",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(3000, 3, false, true, 0, true),
      Sondeo(6000, 1, true, true, 0, false), Sondeo(6100, 1, true, false, 0, false)}},
    {"RepeatsArePacedWhateverTheLineAnswered",
     {Pregunta(), Sondeo(0, 1, false, false, 0, true), Sondeo(10, 1, false, true, 990, true),
      Sondeo(2000, 1, false, true, 0, true), Sondeo(2400, 1, true, true, 600, false),
      Sondeo(2410, 1, true, false, 0, false)}},
    {"TheBoundTogglesTheFcbAndTheDeviceDropsTheAnswer",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(5000, 28, false, true, 0, true),
      Sondeo(9000, 1, false, true, 0, false), Sondeo(12000, 3, false, false, 0, true, ABANDONO_MENSAJE)}},
    {"AQuestionWhileAnAnswerIsMissingDropsIt",
     {Pregunta(), Sondeo(0, 2, false, false, 0, true), Pregunta(ABANDONO_MENSAJE),
      Sondeo(5000, 1, true, false, 0, false)}},
    {"ARestartLosesEverythingOwed",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), {Op::Reinicio, 0, 0, false, false, 0, false, ABANDONO_TODO},
      Sondeo(100, 1, true, false, 0, false)}},
    {"AConfirmedLinkResetLosesEverythingHeld",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true),
      {Op::ResetEnlace, 0, 0, true, false, 0, false, ABANDONO_TODO}, Sondeo(100, 1, true, false, 0, false)}},
    {"AnUnconfirmedLinkResetStillEndsTheKeptFcb",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true),
      {Op::ResetEnlace, 0, 0, false, false, 0, false, ABANDONO_MENSAJE}, Sondeo(100, 1, true, false, 0, false)}},
    // The last try heard only the device's last answer said again: the
    // device restarted, though an earlier try met silence while it started.
    {"TheLastAnswerSaidAgainToTheLastTryIsARestart",
     {Respuesta(kConfirmacion), Intercambio(), Intento(0, false, false), Intento(kConfirmacion, false, true),
      Intento(kConfirmacion, false, true)}},
    // What the last exchange heard says nothing of the next, met by silence.
    {"AFreshExchangeForgetsWhatTheLastOneHeard",
     {Respuesta(kConfirmacion), Intercambio(), Intento(kConfirmacion, false, true), Intercambio(),
      Intento(0, false, false), Intento(0, false, false)}},
    // An answer said again, then silence, in a try that is not the last:
    // silence after it is no restart. Nor is an answer that came late for
    // an earlier frame (not the last one the device gave), nor a late one
    // followed by the frame's own.
    {"ALateAnswerThenSilenceIsNoRestart",
     {Respuesta(kConfirmacion), Intercambio(), Intento(kConfirmacion, false, true), Intento(0, false, false),
      Intento(0, false, false), Intercambio(), Intento(kOtra, false, false), Intento(kOtra, false, false),
      Intercambio(), Intento(kConfirmacion, true, false)}},
    // The device's last confirmation said again to a request, which it
    // cannot answer, where no copy of it nor another confirmation can be on
    // its way: the restart is certain at that try, though the try before
    // met silence while the device started. The next exchange starts afresh.
    {"TheLastConfirmationSaidAgainToARequestIsARestartAtOnce",
     {Confirmacion(kConfirmacion), Intercambio(), Intento(0, false, false), IntentoAjeno(kConfirmacion, true, true),
      Intercambio(), Intento(0, false, false)}},
    // Not at once when a confirmation like it may still come late: one a
    // later try took (the device may say it again to that try), one
    // behind a frame that went unconfirmed before or after it, until a
    // request is answered (the device answers in order). Nor when the frame
    // is one a confirmation answers. The last try still tells.
    {"AConfirmationThatMayStillComeIsARestartOnlyAtTheLastTry",
     {Respuesta(kConfirmacion), Intercambio(), IntentoAjeno(kConfirmacion, true, false), Intento(0, false, false),
      Confirmacion(kConfirmacion), SinConfirmar(), Intercambio(), IntentoAjeno(kConfirmacion, true, false),
      Intento(0, false, false), Confirmacion(kConfirmacion), Intercambio(), IntentoAjeno(kConfirmacion, true, false),
      Intercambio(), DeDatos(kOtra), Confirmacion(kConfirmacion), Intercambio(), Intento(kConfirmacion, false, true),
      IntentoAjeno(kConfirmacion, true, true)}},
    // A confirmation read past by a poll came late only while a try of a
    // frame a confirmation answers went unconfirmed, one for each such
    // try, until a frame takes an answer (the device answers in order):
    // past them, a try that then hears nothing met the device saying its
    // last answer again to the poll's FCB, having lost the frame count (it
    // would say it to every poll that keeps it): when every try ends so,
    // that is its restart. A try that goes on to hear its own answer met
    // a stray confirmation, and no restart.
    {"AConfirmationSaidToAPollPastThoseThatMayComeLateIsARestart",
     {DeDatos(kOtra), SinConfirmar(), Intercambio(), SondeoConConfirmacion(kConfirmacion, false),
      SondeoConConfirmacion(kConfirmacion, true), Intercambio(), Intento(0, false, false)}},
    {"EachUnconfirmedTryMayBringOneLateConfirmationToAPoll",
     {DeDatos(kOtra), SinConfirmar(), SinConfirmar(), SinConfirmar(), Intercambio(),
      SondeoConConfirmacion(kConfirmacion, false), SondeoConConfirmacion(kConfirmacion, false),
      SondeoConConfirmacion(kConfirmacion, false), Intercambio(), SondeoConConfirmacion(kConfirmacion, true)}},
    {"AnAnswerTakenEndsTheConfirmationsThatMayComeLate",
     {SinConfirmar(), Respuesta(kOtra), Intercambio(), SondeoConConfirmacion(kConfirmacion, true)}},
    {"AStrayConfirmationBeforeThePollsOwnAnswerIsNoRestart",
     {DeDatos(kOtra), Intercambio(), ConfirmacionYRespuestaDelSondeo(kConfirmacion)}},
    // An identification no question asked for is a restart too.
    {"AnUnaskedIdentificationIsARestart",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), NoPedida(65, false, true), NoPedida(5, true, false, ABANDONO_TODO),
      Sondeo(100, 1, true, false, 0, false)}},
    // A silence past the bound, within its own bound, costs the one message
    // the bound made the device drop: the polls of that silence keep the
    // FCB, and the answer that ends it is the next message's.
    {"ASilenceWithinItsBoundLosesOneMessageAtMost",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(5000, 29, false, true, 0, false),
      Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE), Sondeo(50000, 30, false, true, 0, true),
      Sondeo(90000, 30, false, true, 0, true), Sondeo(130000, 32, false, true, 0, true), Rendida(false, true),
      Sondeo(170000, 1, true, true, 0, false), Sondeo(171000, 3, false, false, 0, true)}},
    // Past the silence's own bound, in polls that heard nothing (each poll
    // one, whatever its tries), the answer is given up: nothing is owed, the
    // device is taken to drop everything (its link's reset goes before the
    // next question), until the reset is confirmed. The next question starts
    // afresh.
    {"ASilencePastItsBoundInPollsGivesTheAnswerUp",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Sondeo(41000, 3, false, true, 0, true), Silencio(42000, MAX_SONDEOS_SILENCIO_DEBIDA - 3, true),
      Rendida(false, true), Sondeo(200000, 1, false, true, 0, false, ABANDONO_RENDIDA), Rendida(true, false),
      Sondeo(201000, 1, false, false, 0, true), Rendida(true, true),
      {Op::ResetEnlace, 0, 0, true, false, 0, false, ABANDONO_TODO}, Rendida(false, false), Pregunta(),
      Sondeo(202000, 3, false, false, 0, true)}},
    // Never in time: a silence of a few polls a long while apart (each read
    // of a window left alone polls a few times) is no bound of polls.
    {"NoClockGivesASilenceUp",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Sondeo(40000 + uint64_t{kPausa} * 10 * MAX_SONDEOS_SILENCIO_DEBIDA, 3, false, true, 0, true),
      Sondeo(40000 + uint64_t{kPausa} * 100 * MAX_SONDEOS_SILENCIO_DEBIDA, 1, false, true, 0, true),
      Rendida(false, true), Sondeo(50000000, 1, true, true, 0, false)}},
    // Answers heard past the bound count toward another bound, not toward
    // the silence's; an answer that arrives ends the silence and its count.
    {"OnlySilentPollsCountTowardTheSilencesBound",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Oidas(41000, 60, 30, true, true), Oidas(42000, 60, 0, true, true), Rendida(false, true),
      Sondeo(43000, 1, true, true, 0, false), Pregunta(), Sondeo(44000, 32, false, false, 0, false),
      Sondeo(45000, 3, false, false, 0, true, ABANDONO_MENSAJE), Sondeo(46000, 60, false, true, 0, true),
      Rendida(false, true)}},
    // A new line takes up the answer owed, but the silence's count starts
    // afresh on it: a device silent on the line that went is not given up
    // at the new line's first silent poll.
    {"ANewLineStartsTheSilencesCountAfresh",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Silencio(41000, MAX_SONDEOS_SILENCIO_DEBIDA - 2, true), LineaNueva(true, true, true),
      Sondeo(200000, 1, false, true, 0, true), Silencio(201000, MAX_SONDEOS_SILENCIO_DEBIDA - 2, true),
      Rendida(false, true), Sondeo(400000, 1, false, true, 0, false, ABANDONO_RENDIDA), Rendida(true, false)}},
    // Past the bound only a poll that heard something counts toward
    // another: a device that keeps spoiling the next message loses it too.
    {"PastTheBoundOnlyAnswersHeardCountTowardAnother",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Oidas(50000, 40, 0, true, true), Oidas(90000, 3, 2, true, true), Oidas(95000, 29, 29, true, true),
      Oidas(130000, 30, 1, true, false), Oidas(170000, 3, 0, false, true, ABANDONO_MENSAJE),
      Oidas(175000, 60, 0, true, true)}},
    // A question after the answer that ended the silence starts afresh: its
    // first silence counts every frame toward the bound.
    {"AnAnswerEndsTheSilencePastTheBound",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Sondeo(50000, 1, true, true, 0, false), Pregunta(), Sondeo(60000, 32, false, false, 0, false),
      Sondeo(90000, 3, false, false, 0, true, ABANDONO_MENSAJE)}},
    // The new line's first poll repeats the closed line's, so the device
    // says the answer again, paced from the closed line's last frame; no
    // question goes while it is missing.
    {"ANewLineTakesTheOwedAnswerAndPollsWithItsFcb",
     {Pregunta(), Sondeo(4000, 3, false, false, 0, true), LineaNueva(true, true, true),
      Sondeo(4300, 1, false, true, 700, true), Sondeo(6000, 1, true, true, 0, false),
      Sondeo(6100, 1, true, false, 0, false)}},
    {"TheTakenPollsCountTowardTheSameBound",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(5000, 28, false, true, 0, true),
      LineaNueva(true, true, true), Sondeo(9000, 1, false, true, 0, false),
      Sondeo(12000, 1, true, false, 0, false, ABANDONO_MENSAJE)}},
    // A silence past the bound goes on on the new line: its polls keep the
    // FCB still.
    {"ANewLineTakesUpTheSilencePastTheBound",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), Sondeo(40000, 3, false, false, 0, true, ABANDONO_MENSAJE),
      Sondeo(45000, 20, false, true, 0, true), LineaNueva(true, true, true), Sondeo(90000, 60, false, true, 0, true),
      Sondeo(150000, 1, true, true, 0, false)}},
    {"ALineOwingNothingHandsNothingOver",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(3000, 1, true, true, 0, false),
      LineaNueva(false, false, false), Sondeo(5000, 1, true, false, 0, false)}},
    {"AnAnswerGivenUpAtTheBoundIsNotHandedOver",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), LineaNueva(false, false, false),
      Sondeo(5000, 1, true, false, 0, false)}},
    {"ANewLineWithAnExchangeOfItsOwnLeftKeepsItsOwn",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), LineaNueva(true, false, false, true),
      Sondeo(5000, 1, true, false, 0, false)}},
};

void PrintTo(const Guion& g, std::ostream* os) {
  *os << g.nombre;
}

class EnlaceDebidoGuion : public testing::TestWithParam<Guion> {};

TEST_P(EnlaceDebidoGuion, EveryFrameCarriesTheRightFcbAfterTheRightWait) {
  EnlaceDebido d;
  bool tras_cota = false;  // the read's poll past the bound went
  int reinicios = 0;       // the restarts the question met
  d.Fcb(kDir) = 0x20;
  d.AbreIntercambio(kDir);
  int i = 0;
  for (const Paso& p : GetParam().pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case Op::Pregunta: {
        const uint8_t antes = d.Fcb(kDir);
        const bool pendiente = d.Falta(kDir);
        bool deja = false;
        EXPECT_NE(d.FcbTramaNueva(kDir, &deja), antes);
        // The link traces that the device drops the missing answer.
        EXPECT_EQ(deja, pendiente);
        reinicios = 0;
        break;
      }
      case Op::Trama:
        d.NotaTrama(p.dir, p.t);
        break;
      case Op::Repite:
        EXPECT_EQ(d.EsperaAntesDeRepetir(kDir, p.t, static_cast<uint32_t>(p.n)), p.espera);
        break;
      case Op::TrasCota:
        EXPECT_EQ(d.SondeaTrasCota(kDir, &tras_cota), p.sigue);
        break;
      case Op::Rendida:
        EXPECT_EQ(d.Rendida(kDir), p.sigue);
        // Once nothing is missing any more (a new question's answer may be).
        EXPECT_EQ(d.ReinicioAntesDePregunta(kDir), p.sigue && !p.pendiente);
        break;
      case Op::Reanuda:
        d.NotaReinicio(kDir);
        // Reset and identified before the question goes again.
        EXPECT_TRUE(d.ReinicioAntesDePregunta(kDir));
        EXPECT_EQ(d.PreguntaDeNuevoTrasReinicio(kDir, &reinicios), p.sigue);
        break;
      case Op::Silencio:
        for (int k = 0; k < p.n; ++k) {
          const uint64_t t = p.t + 1000u * static_cast<uint64_t>(k);
          const uint8_t fcb = d.Fcb(kDir);
          EXPECT_EQ(d.FcbSondeo(kDir), fcb);
          d.NotaSondeo(kDir, false, 1, t + d.EsperaAntesDeSondeo(kDir, t, kPausa), 0);
        }
        break;
      case Op::Sondeo: {
        const uint8_t antes = d.Fcb(kDir);
        EXPECT_EQ(d.EsperaAntesDeSondeo(kDir, p.t, kPausa), p.espera);
        EXPECT_EQ(d.FcbSondeo(kDir) == antes, p.mismo_fcb);
        d.NotaSondeo(kDir, p.llega, p.n, p.t + p.espera, p.oidas);
        break;
      }
      case Op::Respuesta:
        d.NotaRespuesta(kDir, p.huella, p.tomada);
        break;
      case Op::SinConfirmar:
        d.NotaSinConfirmar(kDir);
        break;
      case Op::NoPedida:
        EXPECT_EQ(d.NotaNoPedida(kDir, 72, static_cast<uint8_t>(p.n)), p.reinicio);
        break;
      case Op::Reinicio:
        d.NotaReinicio(kDir);
        break;
      case Op::ResetEnlace:
        d.EmpiezaReinicioEnlace(kDir);
        EXPECT_EQ(d.Fcb(kDir), 0);
        if (p.llega) {
          d.ReinicioEnlaceConfirmado(kDir);
          EXPECT_FALSE(d.QuedaPorVaciar(kDir));
        }
        break;
      case Op::Intercambio:
        d.EmpiezaIntercambio();
        tras_cota = false;
        break;
      case Op::Intento:
        d.EmpiezaIntento();
        if (p.huella != 0) {
          EXPECT_EQ(d.NotaTardia(kDir, p.huella, p.ajena, p.a_sondeo), p.cierto);
        }
        d.NotaIntento(!p.llega);
        EXPECT_EQ(d.ReinicioCierto(), p.cierto);
        break;
      case Op::LineaNueva: {
        const std::optional<RespuestaDebida> debida = d.Debida(kDir);
        EXPECT_EQ(debida.has_value(), p.llega);
        const uint8_t fcb_cerrada = d.Fcb(kDir);
        d = EnlaceDebido{};
        d.Fcb(kDir) = fcb_cerrada ^ 0x20;
        if (p.propio) d.AbreIntercambio(kDir);
        if (debida) {
          EXPECT_EQ(d.TomaDebida(kDir, *debida), p.mismo_fcb);
        }
        EXPECT_EQ(d.Fcb(kDir) == fcb_cerrada, p.mismo_fcb);
        // What was taken may still be on its way: the line empties its link.
        EXPECT_EQ(d.QuedaPorVaciar(kDir), p.mismo_fcb || p.propio);
        break;
      }
    }
    if (p.op == Op::Respuesta || p.op == Op::Intercambio || p.op == Op::Intento) {
      EXPECT_EQ(d.ReinicioTrasIntentos(), p.reinicio);
    }
    EXPECT_EQ(d.RespuestaPendiente(kDir), p.pendiente);
    EXPECT_EQ(d.TomaAbandono(kDir), p.abandono);
  }
}

INSTANTIATE_TEST_SUITE_P(Guiones, EnlaceDebidoGuion, testing::ValuesIn(kGuiones),
                         [](const testing::TestParamInfo<Guion>& i) { return std::string(i.param.nombre); });

// A device that the line says at once did not answer: the polls for its
// missing answer, each asked for its wait, span the bound's frames at the
// line's pace, not the instant the line took to say so; and so they do when
// the line closes after some of them and a new one to the device takes the
// answer up at once (its first poll waits out the closed line's pause, and
// the time since the first poll runs on).
TEST(EnlaceDebido, PollsForAMissingAnswerSpanTheBoundAtTheLinesPace) {
  for (const int linea_nueva : {0, 1, 20}) {  // the frame after which a new line takes over; 0 none
    SCOPED_TRACE("new line after frame " + std::to_string(linea_nueva));
    EnlaceDebido d;
    d.FcbTramaNueva(kDir);
    const uint64_t t0 = 5000;  // the clock has run a while
    uint64_t t = t0;
    int tramas = 0;
    d.FcbSondeo(kDir);
    d.NotaSondeo(kDir, false, 1, t);
    for (++tramas; d.RespuestaPendiente(kDir) && tramas < 100; ++tramas) {
      if (tramas == linea_nueva) {
        const std::optional<RespuestaDebida> debida = d.Debida(kDir);
        ASSERT_TRUE(debida.has_value());
        d = EnlaceDebido{};
        ASSERT_TRUE(d.TomaDebida(kDir, *debida));
      }
      t += d.EsperaAntesDeSondeo(kDir, t, kPausa);
      d.FcbSondeo(kDir);
      d.NotaSondeo(kDir, false, 1, t);
    }
    EXPECT_EQ(tramas, MAX_SONDEOS_MISMO_FCB);
    EXPECT_EQ(d.Direccion(kDir).t_primer_sondeo, t0);
    EXPECT_EQ(t - t0, uint64_t{kPausa} * (MAX_SONDEOS_MISMO_FCB - 1));
  }
}

// A line that opens again under a run of questions (its far end had gone):
// scripts of the frames to an address and of what the line did, on the
// script's clock. After each step: whether an answer is still owed, whether
// the link's reset and the identification go before the next question, and
// whether what the device hands out is held for the device that identifies.
enum class OpReabierta {
  Pregunta,    // a new question goes
  Sondeo,      // a poll at `t`, its answer arrived when `llega`
  Reabre,      // the line opens again
  Identifica,  // the reset goes (confirmed when `llega`), then the identification, given when `identificado`
  LineaNueva,  // a new session's line to the device, taking up what the closed one left owed
  Reinicia,    // the device restarted
};

struct PasoReabierta {
  OpReabierta op;
  uint64_t t = 0;
  int tramas = 3;  // a poll's frames that count toward the bound
  bool llega = false;
  bool identificado = false;
  bool pendiente = false;
  bool antes = false;
  bool retenido = false;
};

struct GuionReabierta {
  const char* nombre;
  std::vector<PasoReabierta> pasos;
};

PasoReabierta R(OpReabierta op, bool pendiente, bool antes, bool retenido) {
  return {op, 0, 3, false, false, pendiente, antes, retenido};
}
PasoReabierta RSondeo(uint64_t t, bool llega, bool pendiente, bool antes, bool retenido, int tramas = 3) {
  return {OpReabierta::Sondeo, t, tramas, llega, false, pendiente, antes, retenido};
}
PasoReabierta RIdentifica(bool confirmado, bool identificado, bool antes, bool retenido) {
  return {OpReabierta::Identifica, 0, 3, confirmado, identificado, false, antes, retenido};
}

const GuionReabierta kGuionesReabierta[] = {
    // The answer owed when the line went is polled for first, with its FCB;
    // once it came, the reset and the identification go before the next
    // question, and what the polls got is held until the device said who
    // it is.
    {"TheOwedPollsThenTheResetAndTheIdentificationGoBeforeTheNextQuestion",
     {R(OpReabierta::Pregunta, false, false, false), RSondeo(0, false, true, false, false),
      R(OpReabierta::Reabre, true, false, true), RSondeo(3000, false, true, false, true),
      RSondeo(6000, true, false, true, true), RIdentifica(true, true, false, false),
      R(OpReabierta::Pregunta, false, false, false)}},
    // Nothing owed: the reset and the identification go at once.
    {"WithNothingOwedTheResetGoesFirst",
     {R(OpReabierta::Reabre, false, true, true), RIdentifica(true, true, false, false),
      RSondeo(100, true, false, false, false)}},
    // An answer the bound made the device drop no longer holds the reset back.
    {"PastTheBoundTheResetGoes",
     {R(OpReabierta::Pregunta, false, false, false), RSondeo(0, false, true, false, false),
      R(OpReabierta::Reabre, true, false, true),
      RSondeo(5000, false, false, true, true, MAX_SONDEOS_MISMO_FCB)}},
    // A reset or an identification that fails leaves nobody identified
    // there: the question it went before fails, and the next one goes behind
    // them again, never straight to whatever answers at the address; what
    // was held stays held until a device identifies.
    {"AFailedResetGoesAgainBeforeTheNextQuestionAndTheRecordsStayHeld",
     {R(OpReabierta::Reabre, false, true, true), RIdentifica(false, false, true, true),
      RSondeo(100, true, false, true, true), RIdentifica(true, true, false, false),
      R(OpReabierta::Pregunta, false, false, false)}},
    {"AnIdentificationThatFailsAfterTheResetGoesAgain",
     {R(OpReabierta::Reabre, false, true, true), RIdentifica(true, false, true, true),
      RIdentifica(true, true, false, false)}},
    // The line opening again in the middle of the identification has the
    // next question wait for another.
    {"ALineThatOpensAgainAfterTheResetResetsAgain",
     {R(OpReabierta::Reabre, false, true, true), RIdentifica(true, true, false, false),
      R(OpReabierta::Reabre, false, true, true), RIdentifica(true, true, false, false)}},
    // A new session's line identifies its devices as it opens: it takes up
    // what the closed line left owed, polled for with its FCB, but neither
    // the reset before the next question nor the holding of what comes is
    // the closed line's to hand over.
    {"ANewLineIsNoLineOpenedAgain",
     {R(OpReabierta::Pregunta, false, false, false), RSondeo(0, false, true, false, false),
      R(OpReabierta::Reabre, true, false, true), R(OpReabierta::LineaNueva, true, false, false),
      RSondeo(3000, true, false, false, false), R(OpReabierta::Pregunta, false, false, false)}},
    // A device that restarted is reset and identified before its next
    // question too, until its reset is confirmed; it holds nothing back.
    {"ARestartedDeviceIsResetAndIdentifiedBeforeItsNextQuestion",
     {R(OpReabierta::Reinicia, false, true, false), RIdentifica(false, false, true, false),
      RIdentifica(true, true, false, false), R(OpReabierta::Pregunta, false, false, false)}},
};

void PrintTo(const GuionReabierta& g, std::ostream* os) {
  *os << g.nombre;
}

class LineaReabiertaGuion : public testing::TestWithParam<GuionReabierta> {};

TEST_P(LineaReabiertaGuion, WhatIsOwedIsPolledThenTheDeviceIsResetAndIdentifiedBeforeItIsAsked) {
  EnlaceDebido d;
  d.Fcb(kDir) = 0x20;
  int i = 0;
  for (const PasoReabierta& p : GetParam().pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case OpReabierta::Pregunta:
        d.FcbTramaNueva(kDir);
        break;
      case OpReabierta::Sondeo:
        d.FcbSondeo(kDir);
        d.NotaSondeo(kDir, p.llega, p.tramas, p.t);
        break;
      case OpReabierta::Reabre:
        d.NotaReapertura();
        // Every device behind the line, not only the one asked.
        EXPECT_TRUE(d.Retenido(kDir + 1));
        EXPECT_TRUE(d.ReinicioAntesDePregunta(kDir + 1));
        break;
      case OpReabierta::Identifica:
        d.EmpiezaIdentificacion(kDir);
        d.EmpiezaReinicioEnlace(kDir);
        d.ReinicioEnlaceTerminado(kDir, p.llega);
        if (p.identificado) {
          d.NotaIdentificado(kDir);
        } else {
          d.IdentificacionFallida(kDir);
        }
        d.TerminaIdentificacion(kDir);
        break;
      case OpReabierta::LineaNueva: {
        const std::optional<RespuestaDebida> debida = d.Debida(kDir);
        d = EnlaceDebido{};
        if (debida) {
          EXPECT_TRUE(d.TomaDebida(kDir, *debida));
        }
        break;
      }
      case OpReabierta::Reinicia:
        d.NotaReinicio(kDir);
        break;
    }
    EXPECT_EQ(d.RespuestaPendiente(kDir), p.pendiente);
    EXPECT_EQ(d.ReinicioAntesDePregunta(kDir), p.antes);
    EXPECT_EQ(d.Retenido(kDir), p.retenido);
  }
}

INSTANTIATE_TEST_SUITE_P(Guiones, LineaReabiertaGuion, testing::ValuesIn(kGuionesReabierta),
                         [](const testing::TestParamInfo<GuionReabierta>& i) { return std::string(i.param.nombre); });

}  // namespace
