// The machine of the link as a table: every state by every event, what
// follows and what the link does; that every state has its way out; that no
// question goes before the reset a restart or a reopened line calls for,
// nor while an answer is owed; how the link's errors are read; and that the
// owed-answer part's state follows the table under scripts of its events.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comms/enlace_debido.h"
#include "comms/enlace_estados.h"
#include "comms/tramas_ft12.h"

namespace {

constexpr int kFasesMaquina = static_cast<int>(FaseEnlace::kNum);
constexpr int kEventosMaquina = static_cast<int>(EventoEnlace::kNum);

FaseEnlace FaseN(int i) {
  return static_cast<FaseEnlace>(i);
}
EventoEnlace EventoMaquinaN(int i) {
  return static_cast<EventoEnlace>(i);
}

std::string CasoMaquina(FaseEnlace e, EventoEnlace v) {
  return std::string(NombreFase(e)) + " + " + NombreEvento(v);
}

// The states reached from `desde` by any run of `eventos`.
std::vector<bool> FasesAlcanzables(FaseEnlace desde, const std::vector<EventoEnlace>& eventos) {
  std::vector<bool> visto(kFasesMaquina, false);
  std::deque<FaseEnlace> cola{desde};
  visto[static_cast<int>(desde)] = true;
  while (!cola.empty()) {
    const FaseEnlace e = cola.front();
    cola.pop_front();
    for (const EventoEnlace v : eventos) {
      const FaseEnlace s = Transicion(e, v).siguiente;
      if (!visto[static_cast<int>(s)]) {
        visto[static_cast<int>(s)] = true;
        cola.push_back(s);
      }
    }
  }
  return visto;
}

std::vector<EventoEnlace> EventosTodos() {
  std::vector<EventoEnlace> v;
  for (int i = 0; i < kEventosMaquina; ++i) v.push_back(EventoMaquinaN(i));
  return v;
}

std::vector<EventoEnlace> EventosMenos(std::initializer_list<EventoEnlace> fuera) {
  std::vector<EventoEnlace> v;
  for (const EventoEnlace e : EventosTodos()) {
    bool esta = false;
    for (const EventoEnlace f : fuera) esta = esta || f == e;
    if (!esta) v.push_back(e);
  }
  return v;
}

// Every state by every event gives a state and an action of the machine,
// with a name (none is left undefined).
TEST(MaquinaEnlace, EveryStateByEveryEventIsDefined) {
  for (int i = 0; i < kFasesMaquina; ++i) {
    EXPECT_STRNE(NombreFase(FaseN(i)), "?");
    for (int j = 0; j < kEventosMaquina; ++j) {
      SCOPED_TRACE(CasoMaquina(FaseN(i), EventoMaquinaN(j)));
      const TransicionEnlace t = Transicion(FaseN(i), EventoMaquinaN(j));
      EXPECT_LT(static_cast<int>(t.siguiente), kFasesMaquina);
      EXPECT_LT(static_cast<int>(t.accion), static_cast<int>(AccionEnlace::kNum));
      EXPECT_STRNE(NombreAccion(t.accion), "?");
      EXPECT_STRNE(NombreEvento(EventoMaquinaN(j)), "?");
    }
  }
}

// From every state the settled one is reached: by the events the line and
// the device bring on the line as it is (no new session), and, for every
// state but another device's, by a silent device and the link's own reset
// alone (a silence never holds the link for ever). Another device's way
// out is the line opening again, or a new line.
TEST(MaquinaEnlace, EveryStateHasItsWayOut) {
  const std::vector<EventoEnlace> en_linea = EventosMenos({EventoEnlace::LineaNueva});
  const std::vector<EventoEnlace> silencio = {EventoEnlace::Pregunta, EventoEnlace::SondeoSinRespuesta,
                                              EventoEnlace::Cota, EventoEnlace::SilencioRinde,
                                              EventoEnlace::ResetConfirmado};
  const int asentado = static_cast<int>(FaseEnlace::Asentado);
  for (int i = 0; i < kFasesMaquina; ++i) {
    SCOPED_TRACE(NombreFase(FaseN(i)));
    EXPECT_TRUE(FasesAlcanzables(FaseN(i), EventosTodos())[asentado]);
    EXPECT_TRUE(FasesAlcanzables(FaseN(i), en_linea)[asentado]);
    if (FaseN(i) == FaseEnlace::OtroEquipo) {
      EXPECT_FALSE(FasesAlcanzables(FaseN(i), silencio)[asentado]);
      EXPECT_TRUE(FasesAlcanzables(FaseN(i), {EventoEnlace::Reapertura, EventoEnlace::ResetConfirmado})[asentado]);
      EXPECT_EQ(Transicion(FaseN(i), EventoEnlace::LineaNueva).siguiente, FaseEnlace::Asentado);
    } else {
      EXPECT_TRUE(FasesAlcanzables(FaseN(i), silencio)[asentado]);
    }
  }
}

// Every read asks the device: in every state but another device's, a
// question is met with the question, a poll, or the reset and the
// identification; never with nothing. Another device is asked nothing.
TEST(MaquinaEnlace, EveryQuestionAsksTheDeviceOrIsRefusedForAnotherDevice) {
  for (int i = 0; i < kFasesMaquina; ++i) {
    SCOPED_TRACE(NombreFase(FaseN(i)));
    const AccionEnlace a = Transicion(FaseN(i), EventoEnlace::Pregunta).accion;
    if (FaseN(i) == FaseEnlace::OtroEquipo) {
      EXPECT_EQ(a, AccionEnlace::Rehusa);
    } else {
      EXPECT_TRUE(a == AccionEnlace::Pregunta || a == AccionEnlace::Sondea || a == AccionEnlace::ReiniciaEIdentifica)
          << NombreAccion(a);
    }
  }
}

// After a restart or a line opened again no question goes until the link
// is reset (or a new line identifies the devices), whatever else comes;
// nor while an answer is owed, until it comes or is dropped.
TEST(MaquinaEnlace, NoQuestionGoesBeforeTheResetARestartOrAReopeningCallsFor) {
  const std::vector<EventoEnlace> sin_reset =
      EventosMenos({EventoEnlace::ResetConfirmado, EventoEnlace::ResetFallido, EventoEnlace::LineaNueva});
  for (const FaseEnlace desde : {FaseEnlace::Reiniciado, FaseEnlace::Reabierta, FaseEnlace::Rendida,
                                   FaseEnlace::ReabiertaDebida, FaseEnlace::DebidaAntesDeReset,
                                   FaseEnlace::RendidaDebida, FaseEnlace::ReabiertaSilencio, FaseEnlace::ReabiertaCota,
                                   FaseEnlace::ReabiertaRendida, FaseEnlace::ReabiertaRendidaDebida}) {
    const std::vector<bool> alcanzados = FasesAlcanzables(desde, sin_reset);
    for (int i = 0; i < kFasesMaquina; ++i) {
      if (!alcanzados[i]) continue;
      SCOPED_TRACE(std::string(NombreFase(desde)) + " -> " + NombreFase(FaseN(i)));
      EXPECT_NE(Transicion(FaseN(i), EventoEnlace::Pregunta).accion, AccionEnlace::Pregunta);
    }
  }
  // A restart met anywhere leaves the question to go again after the reset.
  for (int i = 0; i < kFasesMaquina; ++i) {
    if (FaseN(i) == FaseEnlace::OtroEquipo) continue;
    SCOPED_TRACE(NombreFase(FaseN(i)));
    for (const EventoEnlace v : {EventoEnlace::Reinicio, EventoEnlace::ReinicioCierto, EventoEnlace::Reapertura}) {
      const FaseEnlace s = Transicion(FaseN(i), v).siguiente;
      const AccionEnlace a = Transicion(s, EventoEnlace::Pregunta).accion;
      EXPECT_TRUE(a == AccionEnlace::ReiniciaEIdentifica || a == AccionEnlace::Sondea) << NombreAccion(a);
    }
  }
  for (const FaseEnlace e : {FaseEnlace::Debida, FaseEnlace::SilencioTrasCota, FaseEnlace::ReabiertaDebida,
                               FaseEnlace::DebidaAntesDeReset, FaseEnlace::RendidaDebida, FaseEnlace::ReabiertaSilencio,
                               FaseEnlace::ReabiertaRendidaDebida}) {
    SCOPED_TRACE(NombreFase(e));
    EXPECT_EQ(Transicion(e, EventoEnlace::Pregunta).accion, AccionEnlace::Sondea);
    EXPECT_EQ(Transicion(e, EventoEnlace::SondeoSinRespuesta).accion, AccionEnlace::Sondea);
  }
}

// Whether the device may hold answers of a failed exchange moves by the
// table alone: an exchange that went leaves it so, one answered whole (or
// emptied) and a confirmed reset leave nothing; a line takes up an answer
// another left owed only where it owes none of its own, keeping what its
// state says of the device (a restart, a give-up, a line opened again),
// and empties its link before the next question.
TEST(MaquinaEnlace, WhatTheDeviceMayHoldAndAnAnswerTakenUpFollowTheTable) {
  for (int i = 0; i < kFasesMaquina; ++i) {
    const FaseEnlace e = FaseN(i);
    SCOPED_TRACE(NombreFase(e));
    EXPECT_EQ(Transicion(e, EventoEnlace::Intercambio).vaciado, VaciadoEnlace::Pone);
    EXPECT_EQ(Transicion(e, EventoEnlace::Intercambio).siguiente, e);
    EXPECT_EQ(Transicion(e, EventoEnlace::Atendido).vaciado, VaciadoEnlace::Quita);
    EXPECT_EQ(Transicion(e, EventoEnlace::Atendido).siguiente, e);
    if (e != FaseEnlace::OtroEquipo) {
      EXPECT_EQ(Transicion(e, EventoEnlace::ResetConfirmado).vaciado, VaciadoEnlace::Quita);
    }
    for (const EventoEnlace v : {EventoEnlace::DebidaTomada, EventoEnlace::SilencioTomado}) {
      SCOPED_TRACE(NombreEvento(v));
      const TransicionEnlace t = Transicion(e, v);
      const bool propia = Transicion(e, EventoEnlace::Pregunta).accion == AccionEnlace::Sondea ||
                          e == FaseEnlace::CotaAlcanzada || e == FaseEnlace::ReabiertaCota;
      if (propia || e == FaseEnlace::OtroEquipo) {
        EXPECT_EQ(t.siguiente, e);
        EXPECT_EQ(t.accion, AccionEnlace::Nada);
        continue;
      }
      EXPECT_EQ(t.accion, AccionEnlace::Sondea);
      EXPECT_EQ(t.vaciado, VaciadoEnlace::Pone);
      EXPECT_EQ(Transicion(t.siguiente, EventoEnlace::Pregunta).accion, AccionEnlace::Sondea);
      // Behind the owed answer, what the state said still stands.
      EXPECT_EQ(FaseReabierta(t.siguiente), FaseReabierta(e));
      const FaseEnlace llegada = Transicion(t.siguiente, EventoEnlace::Respuesta).siguiente;
      EXPECT_EQ(llegada, e) << NombreFase(llegada);
    }
  }
  EXPECT_EQ(Transicion(FaseEnlace::Asentado, EventoEnlace::SilencioTomado).siguiente, FaseEnlace::SilencioTrasCota);
  EXPECT_EQ(Transicion(FaseEnlace::Reabierta, EventoEnlace::SilencioTomado).siguiente, FaseEnlace::ReabiertaSilencio);
  EXPECT_EQ(EventoDeDebidaTomada(FaseEnlace::ReabiertaSilencio), EventoEnlace::SilencioTomado);
  EXPECT_EQ(EventoDeDebidaTomada(FaseEnlace::ReabiertaDebida), EventoEnlace::DebidaTomada);
  EXPECT_EQ(EventoDeDebidaTomada(FaseEnlace::CotaAlcanzada), EventoEnlace::kNum);
}

// What each of the link's errors is to a question: the event, whether the
// table was lost on the line (not refused for another device), and whether
// a read is asked again for it (a fault of the line, busy, a restart), and
// whether the device did not take the question (busy, restarted).
TEST(MaquinaEnlace, TheLinksErrorsAreReadAsOneList) {
  struct Fila {
    uint16_t error;
    EventoEnlace evento;
    bool perdida;
    bool otra_vez;
    bool no_tomada;
    bool nada_retenido;      // the device holds nothing more for the exchange
    bool sondeo_repetido;    // a records poll asks the device to say its answer again
  };
  const Fila filas[] = {
      {ERR_ENLACE_OK, EventoEnlace::kNum, false, false, false, true, true},
      {ERRBUSY, EventoEnlace::Ocupado, true, true, true, true, true},
      {ERROCUPADOSIEMPRE, EventoEnlace::Ocupado, true, true, true, true, true},
      {ERRTOUT, EventoEnlace::Silencio, true, true, false, false, true},
      {ERRLRC, EventoEnlace::Estropeada, true, true, false, false, true},
      {ERRFMT, EventoEnlace::MalFormada, true, false, false, false, true},
      {ERRSECUENCIA, EventoEnlace::MalFormada, true, false, false, false, true},
      {ERREXCESO, EventoEnlace::MalFormada, true, false, false, false, true},
      {ERRAJENA, EventoEnlace::Ajena, true, false, false, false, false},
      {ERRNACK, EventoEnlace::SinDatos, true, false, false, false, false},
      {ERRREINICIO, EventoEnlace::Reinicio, true, true, true, false, true},
      {ERROTROEQUIPO, EventoEnlace::OtroIdentificado, true, false, false, false, true},
      {1, EventoEnlace::kNum, false, false, false, false, true},
      {99, EventoEnlace::kNum, false, false, false, false, true},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE("error " + std::to_string(f.error));
    EXPECT_EQ(EventoDeFallo(f.error), f.evento);
    EXPECT_EQ(PerdidaEnLinea(f.error), f.perdida);
    EXPECT_EQ(PreguntaOtraVezPorFallo(f.error), f.otra_vez);
    EXPECT_EQ(PreguntaNoTomada(f.error), f.no_tomada);
    EXPECT_EQ(NadaRetenidoTrasFallo(f.error), f.nada_retenido);
    EXPECT_EQ(SondeoRepetidoPorFallo(f.error), f.sondeo_repetido);
  }
}

// A question that failed goes again only where the state its failure left
// says it went nowhere: behind a restart (the failure was the restart), a
// line opened again, or a line that went under it; never to a device given
// up (its silence is the reason), nor after the reset it went behind
// failed, nor, for a restart, once the device's reset was confirmed and it
// did not come back. These events change no state.
TEST(MaquinaEnlace, AFailedQuestionGoesAgainOnlyWhereItWentNowhere) {
  using Ev = EventoEnlace;
  using F = FaseEnlace;
  using Ac = AccionEnlace;
  struct Fila {
    F estado;
    Ac fallida, reinicio, caida;  // PreguntaFallida, ReinicioEnPregunta, LineaCaida
  };
  const Fila filas[] = {
      {F::Asentado, Ac::Falla, Ac::Falla, Ac::PreguntaDeNuevo},
      {F::Debida, Ac::Falla, Ac::Falla, Ac::PreguntaDeNuevo},
      {F::CotaAlcanzada, Ac::Falla, Ac::Falla, Ac::PreguntaDeNuevo},
      {F::SilencioTrasCota, Ac::Falla, Ac::Falla, Ac::PreguntaDeNuevo},
      {F::Reiniciado, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::DebidaAntesDeReset, Ac::Falla, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::Rendida, Ac::Falla, Ac::Falla, Ac::Falla},
      {F::RendidaDebida, Ac::Falla, Ac::Falla, Ac::Falla},
      {F::Reabierta, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::ReabiertaDebida, Ac::Falla, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::OtroEquipo, Ac::Rehusa, Ac::Rehusa, Ac::PreguntaDeNuevo},
      {F::ReabiertaSilencio, Ac::Falla, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::ReabiertaCota, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo, Ac::PreguntaDeNuevo},
      {F::ReabiertaRendida, Ac::Falla, Ac::PreguntaDeNuevo, Ac::Falla},
      {F::ReabiertaRendidaDebida, Ac::Falla, Ac::PreguntaDeNuevo, Ac::Falla},
  };
  ASSERT_EQ(std::size(filas), static_cast<std::size_t>(kFasesMaquina));
  for (const Fila& f : filas) {
    SCOPED_TRACE(NombreFase(f.estado));
    for (const auto& [v, a] : {std::pair{Ev::PreguntaFallida, f.fallida}, std::pair{Ev::ReinicioEnPregunta, f.reinicio},
                               std::pair{Ev::LineaCaida, f.caida}}) {
      SCOPED_TRACE(NombreEvento(v));
      EXPECT_EQ(Transicion(f.estado, v).accion, a) << NombreAccion(Transicion(f.estado, v).accion);
      EXPECT_EQ(Transicion(f.estado, v).siguiente, f.estado);
      // Asked again MAX_REINICIOS_PREGUNTA times at most; then it fails.
      int veces = 0;
      int otra_vez = 0;
      while (TrasPreguntaFallida(f.estado, v, &veces) == Ac::PreguntaDeNuevo) ASSERT_LE(++otra_vez, MAX_REINICIOS_PREGUNTA);
      EXPECT_EQ(otra_vez, a == Ac::PreguntaDeNuevo ? MAX_REINICIOS_PREGUNTA : 0);
    }
    // Behind the reset it went after, the reset's failure is its reason.
    EXPECT_NE(Transicion(f.estado, Ev::ResetFallido).accion, Ac::PreguntaDeNuevo);
  }
}

// A busy device is asked again after a pause until the question's tries
// are spent: `intentos` requests in all.
TEST(MaquinaEnlace, ABusyDeviceIsAskedAgainWithinTheQuestionsTries) {
  for (const int intentos : {1, 2, 10, 20}) {
    SCOPED_TRACE("tries " + std::to_string(intentos));
    int ocupados = 0;
    int repetidas = 0;
    while (TrasOcupado(&ocupados, intentos) == AccionEnlace::RepiteTrasPausa) {
      ++repetidas;
      ASSERT_LE(repetidas, intentos);
    }
    EXPECT_EQ(repetidas, intentos - 1);
    EXPECT_EQ(ocupados, intentos);
  }
}

// The owed-answer part driven through the calls the link makes of it, one
// a step (the last of `veces`, the earlier ones alike): the transitions each
// makes are the events the step names, in order, each what the table says,
// and the state after it is the last one's next state, moved by nothing
// else. After each step the decisions the link asks of it are the table's.
constexpr uint8_t kDirMaquina = 9;
constexpr uint32_t kPausaMaquina = 1000;

enum class Llamada {
  Pregunta,               // a new frame (a question) goes: FcbTramaNueva
  Respondido,             // a poll whose answer arrived whole
  SinRespuesta,           // a poll of one frame that heard nothing
  OidosHastaCota,         // a poll of the bound's frames that heard something, its answer missing
  Reinicio,               // the device restarted: NotaReinicio
  Reapertura,             // the line opened again: NotaReapertura
  ResetConfirmado,        // the link's reset goes and is confirmed
  ResetFallido,           // the link's reset goes and is not confirmed
  IdentificacionFallida,  // the identification behind the reset failed
  Identificado,           // the device identified as the one before
  OtroIdentificado,       // another device identified there: NotaOtroEquipo
  NoDebida,               // the answer missing is one asked again: NoDebida
  LineaNueva,             // a new line takes up what the closed one owed: Debida, TomaDebida
};

struct PasoMaquina {
  Llamada llamada;
  std::vector<EventoEnlace> eventos;  // the transitions of the (last) call
  int veces = 1;
};

std::vector<std::pair<FaseEnlace, EventoEnlace>>& TransicionesVistas() {
  static std::vector<std::pair<FaseEnlace, EventoEnlace>> vistas;
  return vistas;
}

void AnotaTransicion(uint8_t dir, FaseEnlace antes, EventoEnlace evento, TransicionEnlace t) {
  if (dir != kDirMaquina) return;
  EXPECT_EQ(t.siguiente, Transicion(antes, evento).siguiente);
  EXPECT_EQ(t.accion, Transicion(antes, evento).accion);
  EXPECT_EQ(t.vaciado, Transicion(antes, evento).vaciado);
  TransicionesVistas().emplace_back(antes, evento);
}

void Llama(EnlaceDebido& d, Llamada l, uint64_t t) {
  switch (l) {
    case Llamada::Pregunta:
      d.FcbTramaNueva(kDirMaquina);
      break;
    case Llamada::Respondido:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, true, 1, t);
      break;
    case Llamada::SinRespuesta:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, false, 1, t);
      break;
    case Llamada::OidosHastaCota:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, false, MAX_SONDEOS_MISMO_FCB, t, MAX_SONDEOS_MISMO_FCB);
      break;
    case Llamada::Reinicio:
      d.NotaReinicio(kDirMaquina);
      break;
    case Llamada::Reapertura:
      d.NotaReapertura();
      break;
    case Llamada::ResetConfirmado:
    case Llamada::ResetFallido:
      d.EmpiezaReinicioEnlace(kDirMaquina);
      d.ReinicioEnlaceTerminado(kDirMaquina, l == Llamada::ResetConfirmado);
      break;
    case Llamada::IdentificacionFallida:
      d.IdentificacionFallida(kDirMaquina);
      break;
    case Llamada::Identificado:
      d.NotaIdentificado(kDirMaquina);
      break;
    case Llamada::OtroIdentificado:
      d.NotaOtroEquipo(kDirMaquina);
      break;
    case Llamada::NoDebida:
      d.NoDebida(kDirMaquina);
      break;
    case Llamada::LineaNueva: {
      const std::optional<RespuestaDebida> debida = d.Debida(kDirMaquina);
      d = EnlaceDebido{};
      if (debida) d.TomaDebida(kDirMaquina, *debida);
      break;
    }
  }
}

struct GuionMaquina {
  const char* nombre;
  std::vector<PasoMaquina> pasos;
};

using EvM = EventoEnlace;
using L = Llamada;
constexpr int kSilencio = MAX_SONDEOS_SILENCIO_DEBIDA;
const GuionMaquina kGuionesMaquina[] = {
    {"AnAnswerOwedComesOrIsDroppedAtTheBound",
     {{L::Pregunta, {}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::Pregunta, {EvM::Deja}}, {L::Respondido, {EvM::Respuesta}}, {L::Pregunta, {}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Respondido, {EvM::Respuesta}}}},
    // Past the bound only polls that heard nothing count toward the
    // silence's own bound, one a poll; at it the answer is given up and the
    // link reset before the next question.
    {"ASilencePastTheBoundIsGivenUpAndTheLinkReset",
     {{L::Pregunta, {}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 1},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta, EvM::SilencioRinde}}, {L::ResetFallido, {EvM::ResetFallido}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Pregunta, {}}}},
    {"AnAnswerHeardPastTheBoundEndsTheSilence",
     {{L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 1}, {L::Respondido, {EvM::Respuesta}},
      {L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 1}}},
    {"ARestartedDeviceOwingAPollIsPolledThenReset",
     {{L::Pregunta, {}}, {L::Reinicio, {EvM::Reinicio}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::Respondido, {EvM::Respuesta}}, {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Pregunta, {}}}},
    {"ALineOpenedAgainPollsWhatIsOwedThenResets",
     {{L::Pregunta, {}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Reapertura, {EvM::Reapertura}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Respondido, {EvM::Respuesta}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Identificado, {}}, {L::Pregunta, {}}}},
    {"ALineOpenedAgainPastTheBoundResets",
     {{L::Pregunta, {}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Reapertura, {EvM::Reapertura}},
      {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}}, {L::ResetFallido, {EvM::Deja, EvM::ResetFallido}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::IdentificacionFallida, {EvM::Reapertura}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Identificado, {}}}},
    {"AnotherDeviceIsAskedNothingUntilTheLineOpensAgain",
     {{L::Reapertura, {EvM::Reapertura}}, {L::OtroIdentificado, {EvM::OtroIdentificado}},
      {L::Reinicio, {EvM::Reinicio}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::Reapertura, {EvM::Reapertura}}, {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Pregunta, {}}}},
    // A new line takes up the answer owed and its silence past the bound,
    // but counts the silence afresh.
    {"ANewLineTakesUpTheSilencePastTheBoundAndCountsItAfresh",
     {{L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 1}, {L::LineaNueva, {EvM::SilencioTomado}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 1},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta, EvM::SilencioRinde}}, {L::LineaNueva, {}}, {L::Pregunta, {}}}},
    // Owing after a give-up is not owing after a restart: once the poll's
    // answer came, the device is still the one given up.
    {"AGivenUpDeviceOwingAPollStaysGivenUp",
     {{L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta, EvM::SilencioRinde}, kSilencio},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Respondido, {EvM::Respuesta}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Pregunta, {}}}},
    {"AGivenUpDeviceOnALineThatOpensAgainStaysGivenUp",
     {{L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta, EvM::SilencioRinde}, kSilencio},
      {L::Reapertura, {EvM::Reapertura}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::Reapertura, {EvM::Reapertura}}, {L::Respondido, {EvM::Respuesta}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Pregunta, {}}}},
    // A line opened again in the silence past the bound: its polls count
    // on toward that silence's bound.
    {"ASilencePastTheBoundOnALineOpenedAgainCountsOn",
     {{L::Pregunta, {}}, {L::OidosHastaCota, {EvM::SondeoSinRespuesta, EvM::Cota}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Reapertura, {EvM::Reapertura}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}, kSilencio - 2},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta, EvM::SilencioRinde}}, {L::ResetFallido, {EvM::ResetFallido}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Identificado, {}}, {L::Pregunta, {}}}},
    {"ARestartOnALineOpenedAgainStillResetsFirst",
     {{L::Reapertura, {EvM::Reapertura}}, {L::Reinicio, {EvM::Reinicio}},
      {L::ResetConfirmado, {EvM::ResetConfirmado}}, {L::Reinicio, {EvM::Reinicio}},
      {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::Reapertura, {EvM::Reapertura}},
      {L::Respondido, {EvM::Respuesta}}, {L::ResetConfirmado, {EvM::ResetConfirmado}}}},
    // An answer missing that is asked again is not owed: the next question
    // moves the FCB on with nothing to drop.
    {"AnAnswerAskedAgainIsNotOwed",
     {{L::Pregunta, {}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}}, {L::NoDebida, {EvM::NoDebida}},
      {L::Pregunta, {}}, {L::Reinicio, {EvM::Reinicio}}, {L::SinRespuesta, {EvM::SondeoSinRespuesta}},
      {L::NoDebida, {EvM::NoDebida}}, {L::ResetConfirmado, {EvM::ResetConfirmado}}}},
};

void PrintTo(const GuionMaquina& g, std::ostream* os) {
  *os << g.nombre;
}

std::string Nombres(const std::vector<EventoEnlace>& eventos) {
  std::string r;
  for (const EventoEnlace e : eventos) r += std::string(r.empty() ? "" : ", ") + NombreEvento(e);
  return "[" + r + "]";
}

class MaquinaEnlaceGuion : public testing::TestWithParam<GuionMaquina> {
 protected:
  void SetUp() override { EnlaceDebido::ObservadorTransiciones() = AnotaTransicion; }
  void TearDown() override { EnlaceDebido::ObservadorTransiciones() = nullptr; }
};

TEST_P(MaquinaEnlaceGuion, TheLinksCallsMoveTheStateOnlyByTheTable) {
  EnlaceDebido d;
  uint64_t t = 1000;
  int i = 0;
  for (const PasoMaquina& p : GetParam().pasos) {
    SCOPED_TRACE("step " + std::to_string(i++) + " from " + NombreFase(d.Fase(kDirMaquina)));
    std::vector<EventoEnlace> vistos;
    for (int vez = 0; vez < p.veces; ++vez) {
      TransicionesVistas().clear();
      const FaseEnlace antes = d.Fase(kDirMaquina);
      Llama(d, p.llamada, t);
      t += 5000;
      vistos.clear();
      for (const auto& [desde, evento] : TransicionesVistas()) vistos.push_back(evento);
      // The state moves by those transitions alone, one after the other; a
      // new line starts settled, and takes up what the closed one owed by
      // the table too.
      FaseEnlace f = p.llamada == Llamada::LineaNueva ? FaseEnlace::Asentado : antes;
      for (const auto& [desde, evento] : TransicionesVistas()) {
        EXPECT_EQ(desde, f);
        f = Transicion(desde, evento).siguiente;
      }
      EXPECT_EQ(d.Fase(kDirMaquina), f) << NombreFase(d.Fase(kDirMaquina)) << " instead of " << NombreFase(f);
      // The earlier calls of a step met the same silence.
      if (vez + 1 < p.veces) {
        ASSERT_EQ(Nombres(vistos), Nombres({EventoEnlace::SondeoSinRespuesta})) << "call " << vez;
      }
    }
    EXPECT_EQ(Nombres(vistos), Nombres(p.eventos));
    // The decisions the link asks of the owed part are the table's.
    const AccionEnlace a = d.Ante(kDirMaquina, EventoEnlace::Pregunta).accion;
    EXPECT_EQ(d.ReinicioAntesDePregunta(kDirMaquina), a == AccionEnlace::ReiniciaEIdentifica);
    EXPECT_EQ(d.OtroEquipo(kDirMaquina), a == AccionEnlace::Rehusa);
    EXPECT_EQ(d.RespuestaPendiente(kDirMaquina), a == AccionEnlace::Sondea);
    for (const EventoEnlace f : {EventoEnlace::PreguntaFallida, EventoEnlace::ReinicioEnPregunta}) {
      int veces = 0;
      EXPECT_EQ(d.PreguntaDeNuevoTrasReinicio(kDirMaquina, &veces, f),
                Transicion(d.Fase(kDirMaquina), f).accion == AccionEnlace::PreguntaDeNuevo)
          << NombreEvento(f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Guiones, MaquinaEnlaceGuion, testing::ValuesIn(kGuionesMaquina),
                         [](const testing::TestParamInfo<GuionMaquina>& i) { return std::string(i.param.nombre); });

}  // namespace
