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

// The owed-answer part driven by its own calls, as the link makes them for
// each event: its state after each is the one the table says follows.
constexpr uint8_t kDirMaquina = 9;
constexpr uint32_t kPausaMaquina = 1000;

void AplicaEnMaquina(EnlaceDebido& d, EventoEnlace v, uint64_t t) {
  switch (v) {
    case EventoEnlace::Pregunta:
      if (d.Ante(kDirMaquina, v).accion == AccionEnlace::Pregunta) d.FcbTramaNueva(kDirMaquina);
      break;
    case EventoEnlace::Respuesta:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, true, 1, t);
      break;
    case EventoEnlace::SondeoSinRespuesta:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, false, 1, t);
      break;
    case EventoEnlace::Cota:  // polls that heard something, up to the bound
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, false, MAX_SONDEOS_MISMO_FCB, t, MAX_SONDEOS_MISMO_FCB);
      break;
    case EventoEnlace::SilencioRinde:
      d.Sondeo(kDirMaquina, t, kPausaMaquina, 3);
      d.NotaSondeo(kDirMaquina, false, MAX_SONDEOS_SILENCIO_DEBIDA, t);
      break;
    case EventoEnlace::Reinicio:
      d.NotaReinicio(kDirMaquina);
      break;
    case EventoEnlace::Reapertura:
      d.NotaReapertura();
      break;
    case EventoEnlace::ResetConfirmado:
      d.EmpiezaReinicioEnlace(kDirMaquina);
      d.ReinicioEnlaceConfirmado(kDirMaquina);
      d.EmpiezaIdentificacion(kDirMaquina);
      d.NotaIdentificado(kDirMaquina);
      break;
    case EventoEnlace::ResetFallido:
      d.EmpiezaReinicioEnlace(kDirMaquina);
      d.EmpiezaIdentificacion(kDirMaquina);
      d.IdentificacionFallida(kDirMaquina);
      break;
    case EventoEnlace::OtroIdentificado:
      d.otro_equipo[kDirMaquina] = 1;
      break;
    case EventoEnlace::LineaNueva: {
      const std::optional<RespuestaDebida> debida = d.Debida(kDirMaquina);
      d = EnlaceDebido{};
      d.pausa_linea = kPausaMaquina;
      if (debida) d.TomaDebida(kDirMaquina, *debida);
      break;
    }
    default:
      break;
  }
}

struct GuionMaquina {
  const char* nombre;
  std::vector<EventoEnlace> eventos;
};

using EvM = EventoEnlace;
const GuionMaquina kGuionesMaquina[] = {
    {"AnAnswerOwedComesOrIsDroppedAtTheBound",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::SondeoSinRespuesta, EvM::Pregunta, EvM::Respuesta, EvM::Pregunta,
      EvM::SondeoSinRespuesta, EvM::Cota, EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Respuesta}},
    {"ASilencePastTheBoundIsGivenUpAndTheLinkReset",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::SondeoSinRespuesta,
      EvM::SilencioRinde, EvM::Pregunta, EvM::ResetFallido, EvM::Pregunta, EvM::ResetConfirmado, EvM::Pregunta}},
    {"ARestartedDeviceOwingAPollIsPolledThenReset",
     {EvM::Pregunta, EvM::Reinicio, EvM::SondeoSinRespuesta, EvM::Pregunta, EvM::Respuesta, EvM::Pregunta,
      EvM::ResetConfirmado, EvM::Pregunta}},
    {"ALineOpenedAgainPollsWhatIsOwedThenResets",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Reapertura, EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Respuesta,
      EvM::Pregunta, EvM::ResetConfirmado, EvM::Pregunta}},
    {"ALineOpenedAgainPastTheBoundResets",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Reapertura, EvM::Cota, EvM::Pregunta, EvM::ResetFallido,
      EvM::Pregunta}},
    {"AnotherDeviceIsAskedNothingUntilTheLineOpensAgain",
     {EvM::Reapertura, EvM::OtroIdentificado, EvM::Pregunta, EvM::Reinicio, EvM::Pregunta, EvM::Reapertura, EvM::Pregunta,
      EvM::ResetConfirmado, EvM::Pregunta}},
    {"ANewLineTakesUpTheSilencePastTheBound",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::LineaNueva, EvM::Pregunta,
      EvM::SondeoSinRespuesta, EvM::Respuesta, EvM::LineaNueva, EvM::Pregunta}},
    // Owing after a give-up is not owing after a restart: once the poll's
    // answer came, the device is still the one given up, and a question
    // that fails before its reset is not asked again.
    {"AGivenUpDeviceOwingAPollStaysGivenUp",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::SilencioRinde,
      EvM::SondeoSinRespuesta, EvM::PreguntaFallida, EvM::Respuesta, EvM::Pregunta, EvM::PreguntaFallida,
      EvM::ResetConfirmado, EvM::Pregunta}},
    {"ARestartedDeviceOwingAPollIsAskedAgainAfterTheRestart",
     {EvM::Pregunta, EvM::Reinicio, EvM::SondeoSinRespuesta, EvM::ReinicioEnPregunta, EvM::Respuesta,
      EvM::ReinicioEnPregunta, EvM::PreguntaFallida, EvM::ResetConfirmado, EvM::ReinicioEnPregunta, EvM::Pregunta}},
    {"ALineThatWentUnderAQuestionAsksItAgain",
     {EvM::Pregunta, EvM::LineaCaida, EvM::Reapertura, EvM::PreguntaFallida, EvM::ResetFallido, EvM::LineaCaida,
      EvM::ResetConfirmado, EvM::Pregunta}},
    // A line opened again in the silence past the bound: its polls count on
    // toward that silence's bound, and a new line takes the silence up.
    {"ASilencePastTheBoundOnALineOpenedAgainIsTakenUpByANewLine",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::Reapertura,
      EvM::SondeoSinRespuesta, EvM::Pregunta, EvM::LineaNueva, EvM::Pregunta, EvM::Respuesta, EvM::Pregunta}},
    // Given up there, the reset and the identification still go first, and
    // a question that fails before them fails for the silence.
    {"AnAnswerGivenUpOnALineOpenedAgainIsNotAskedAgain",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::Reapertura,
      EvM::SilencioRinde, EvM::PreguntaFallida, EvM::LineaCaida, EvM::Pregunta, EvM::ResetFallido,
      EvM::PreguntaFallida, EvM::SondeoSinRespuesta, EvM::Respuesta, EvM::ReinicioEnPregunta, EvM::ResetConfirmado,
      EvM::Pregunta}},
    {"AGivenUpDeviceOnALineThatOpensAgainStaysGivenUp",
     {EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::SondeoSinRespuesta, EvM::SilencioRinde,
      EvM::Reapertura, EvM::PreguntaFallida, EvM::SondeoSinRespuesta, EvM::Reapertura, EvM::Respuesta,
      EvM::ResetConfirmado, EvM::Pregunta}},
    {"ALineOpenedAgainAtTheBoundPollsPastItThenResets",
     {EvM::Reapertura, EvM::Pregunta, EvM::SondeoSinRespuesta, EvM::Cota, EvM::PreguntaFallida,
      EvM::SondeoSinRespuesta, EvM::Respuesta, EvM::Cota, EvM::ResetFallido, EvM::ResetConfirmado, EvM::Pregunta}},
    {"ARestartOnALineOpenedAgainStillResetsFirst",
     {EvM::Reapertura, EvM::Reinicio, EvM::Pregunta, EvM::ResetConfirmado, EvM::Reinicio, EvM::Pregunta,
      EvM::SondeoSinRespuesta, EvM::Reapertura, EvM::Respuesta, EvM::ResetConfirmado}},
};

void PrintTo(const GuionMaquina& g, std::ostream* os) {
  *os << g.nombre;
}

class MaquinaEnlaceGuion : public testing::TestWithParam<GuionMaquina> {};

TEST_P(MaquinaEnlaceGuion, TheOwedPartsStateFollowsTheTable) {
  EnlaceDebido d;
  d.pausa_linea = kPausaMaquina;
  uint64_t t = 1000;
  int i = 0;
  for (const EventoEnlace v : GetParam().eventos) {
    const FaseEnlace antes = d.Fase(kDirMaquina);
    SCOPED_TRACE("step " + std::to_string(i++) + ": " + CasoMaquina(antes, v));
    const TransicionEnlace esperada = Transicion(antes, v);
    AplicaEnMaquina(d, v, t);
    t += 5000;
    EXPECT_EQ(d.Fase(kDirMaquina), esperada.siguiente)
        << NombreFase(d.Fase(kDirMaquina)) << " instead of " << NombreFase(esperada.siguiente);
    // The decisions the link asks of the owed part are the table's.
    const AccionEnlace a = d.Ante(kDirMaquina, EventoEnlace::Pregunta).accion;
    EXPECT_EQ(d.ReinicioAntesDePregunta(kDirMaquina), a == AccionEnlace::ReiniciaEIdentifica);
    EXPECT_EQ(d.OtroEquipo(kDirMaquina), a == AccionEnlace::Rehusa);
    // Whether a question that fails now goes again, as the link asks it.
    for (const EventoEnlace f : {EventoEnlace::PreguntaFallida, EventoEnlace::ReinicioEnPregunta}) {
      int veces = 0;
      EXPECT_EQ(d.PreguntaDeNuevoTrasReinicio(kDirMaquina, &veces, f),
                Transicion(esperada.siguiente, f).accion == AccionEnlace::PreguntaDeNuevo)
          << NombreEvento(f);
    }
    if (a == AccionEnlace::Sondea) {
      EXPECT_TRUE(d.RespuestaPendiente(kDirMaquina));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Guiones, MaquinaEnlaceGuion, testing::ValuesIn(kGuionesMaquina),
                         [](const testing::TestParamInfo<GuionMaquina>& i) { return std::string(i.param.nombre); });

}  // namespace
