// What the link owes an address, driven by scripts of frames and their
// outcomes on a clock the script gives: which FCB each frame carries, how
// long a repeat waits, when a missing answer stops holding questions back,
// what the device is taken to have dropped, when the failed tries of an
// exchange are the device's restart, and what a line that closes owing an
// answer hands to the next line to the device.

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
// A LAN's three tries of a 2,000 ms answer wait and its pause, and a records
// read's repeats of a poll: a read waits 27 s for a missing answer, 18 s
// after the first poll that missed it.
constexpr uint64_t kIntentosMs = 3 * (2000 + kPausa);
constexpr int kRepeticiones = 2;

enum class Op {
  Pregunta,    // a new question goes (its FCB toggled)
  Sondeo,      // a class 1 poll goes at `t` after the wait it is told; `n` frames, `llega` its answer
  Reinicio,    // the device restarted
  ResetEnlace, // the link's reset goes, and is confirmed when `llega`
  Intercambio, // an exchange starts
  Intento,     // one of its tries ends: it read past late answers when `tardias`, heard its own when `llega`
  // The line closes and a new one to the same end point opens (its own
  // exchange left there when `propio`) and takes up what the closed one
  // handed over: `llega` something was, `mismo_fcb` the new line polls with
  // the closed one's FCB.
  LineaNueva,
  Sigue,       // at `t`, whether a read still waits for the missing answer (`sigue`), or
               // gives up at once, polling nothing (`sin_sondeo`)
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
  bool sin_sondeo = false;
  bool tardias = false;
  // After an exchange's step: were every try so far failed, a restart.
  bool reinicio = false;
  bool propio = false;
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
Paso Intercambio() {
  return {Op::Intercambio};
}
Paso Intento(bool tardias, bool llega, bool reinicio) {
  Paso p{Op::Intento};
  p.tardias = tardias;
  p.llega = llega;
  p.reinicio = reinicio;
  return p;
}
Paso Sigue(uint64_t t, bool sigue, bool pendiente, bool sin_sondeo = false) {
  return {Op::Sigue, t, 0, false, false, 0, pendiente, 0, sigue, sin_sondeo};
}

const Guion kGuiones[] = {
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
    // A try that heard only the device's earlier answer: the device restarted,
    // though the next tries meet silence while it starts.
    {"ATryThatHeardOnlyAnEarlierAnswerIsARestart",
     {Intercambio(), Intento(false, false, false), Intento(true, false, true), Intento(false, false, true)}},
    // What the last exchange heard says nothing of the next, met by silence.
    {"AFreshExchangeForgetsWhatTheLastOneHeard",
     {Intercambio(), Intento(true, false, true), Intercambio(), Intento(false, false, false),
      Intento(false, false, false)}},
    {"LateAnswersThenItsOwnOrSilenceAloneIsNoRestart",
     {Intercambio(), Intento(true, true, false), Intercambio(), Intento(false, false, false)}},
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
    {"ALineOwingNothingHandsNothingOver",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(3000, 1, true, true, 0, false),
      LineaNueva(false, false, false), Sondeo(5000, 1, true, false, 0, false)}},
    {"AnAnswerGivenUpAtTheBoundIsNotHandedOver",
     {Pregunta(), Sondeo(0, 32, false, false, 0, false), LineaNueva(false, false, false),
      Sondeo(5000, 1, true, false, 0, false)}},
    {"ANewLineWithAnExchangeOfItsOwnLeftKeepsItsOwn",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), LineaNueva(true, false, false, true),
      Sondeo(5000, 1, true, false, 0, false)}},
    // The wait for a missing answer lasts what a records read's polls take,
    // from the first poll that missed it, whatever frames are left before
    // the bound; the next asking's draining still polls for it. Past both,
    // a question right after a frame gives up unpolled; one a poll's tries
    // later polls again.
    {"TheWaitForAMissingAnswerEndsAtARecordsReadsSpan",
     {Pregunta(), Sigue(0, false, false), Sondeo(5000, 3, false, false, 0, true), Sigue(5000, true, true),
      Sondeo(14000, 3, false, true, 0, true), Sigue(5000 + 18000 - 1, true, true), Sigue(5000 + 18000, false, true),
      Sondeo(30000, 3, false, true, 0, true), Sigue(5000 + 27000 - 1, false, true),
      Sigue(5000 + 27000, false, true, true), Sigue(30000 + 9000 - 1, false, true, true),
      Sigue(30000 + 9000, false, true), Sondeo(39000, 1, true, true, 0, false), Sigue(39000, false, false)}},
    // Each missing answer has its own span: one that arrived ends the wait,
    // and the next one missing starts it again.
    {"EachMissingAnswerHasItsOwnSpan",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(20000, 1, true, true, 0, false),
      Sigue(20000, false, false), Sondeo(60000, 3, false, false, 0, true), Sigue(60000 + 17999, true, true),
      Sigue(60000 + 18000, false, true)}},
    // The bound ends the wait before its time: the device dropped the answer.
    {"TheBoundEndsTheWaitBeforeItsSpan",
     {Pregunta(), Sondeo(0, 3, false, false, 0, true), Sondeo(1000, 29, false, true, 0, false),
      Sigue(2000, false, false), Sigue(40000, false, false)}},
};

void PrintTo(const Guion& g, std::ostream* os) {
  *os << g.nombre;
}

class EnlaceDebidoGuion : public testing::TestWithParam<Guion> {};

TEST_P(EnlaceDebidoGuion, EveryFrameCarriesTheRightFcbAfterTheRightWait) {
  EnlaceDebido d;
  d.fcb[kDir] = 0x20;
  d.enlace_por_vaciar[kDir] = 1;
  int i = 0;
  for (const Paso& p : GetParam().pasos) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (p.op) {
      case Op::Pregunta: {
        const uint8_t antes = d.fcb[kDir];
        EXPECT_NE(d.FcbTramaNueva(kDir), antes);
        break;
      }
      case Op::Sondeo: {
        const uint8_t antes = d.fcb[kDir];
        EXPECT_EQ(d.EsperaAntesDeSondeo(kDir, p.t, kPausa), p.espera);
        EXPECT_EQ(d.FcbSondeo(kDir) == antes, p.mismo_fcb);
        d.NotaSondeo(kDir, p.llega, p.n, p.t + p.espera);
        break;
      }
      case Op::Reinicio:
        d.NotaReinicio(kDir);
        break;
      case Op::Sigue:
        EXPECT_EQ(d.SigueEsperaDebida(kDir, p.t, kIntentosMs, kRepeticiones), p.sigue);
        EXPECT_EQ(d.DebidaSinSondeo(kDir, p.t, kIntentosMs, kRepeticiones), p.sin_sondeo);
        break;
      case Op::ResetEnlace:
        d.EmpiezaReinicioEnlace(kDir);
        EXPECT_EQ(d.fcb[kDir], 0);
        if (p.llega) {
          d.ReinicioEnlaceConfirmado(kDir);
          EXPECT_EQ(d.enlace_por_vaciar[kDir], 0);
        }
        break;
      case Op::Intercambio:
        d.EmpiezaIntercambio();
        break;
      case Op::Intento:
        d.NotaIntento(p.tardias, !p.llega);
        break;
      case Op::LineaNueva: {
        const std::optional<RespuestaDebida> debida = d.Debida(kDir);
        EXPECT_EQ(debida.has_value(), p.llega);
        const uint8_t fcb_cerrada = d.fcb[kDir];
        d = EnlaceDebido{};
        d.fcb[kDir] = fcb_cerrada ^ 0x20;
        d.enlace_por_vaciar[kDir] = p.propio ? 1 : 0;
        if (debida) {
          EXPECT_EQ(d.TomaDebida(kDir, *debida), p.mismo_fcb);
        }
        EXPECT_EQ(d.fcb[kDir] == fcb_cerrada, p.mismo_fcb);
        // What was taken may still be on its way: the line empties its link.
        EXPECT_EQ(d.enlace_por_vaciar[kDir] != 0, p.mismo_fcb || p.propio);
        break;
      }
    }
    if (p.op == Op::Intercambio || p.op == Op::Intento) {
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
    EXPECT_EQ(d.t_primer_sondeo[kDir], t0);
    EXPECT_EQ(t - t0, uint64_t{kPausa} * (MAX_SONDEOS_MISMO_FCB - 1));
  }
}

}  // namespace
