#include "comms/enlace_estados.h"

#include "comms/tramas_ft12.h"

namespace {

using EstE = FaseEnlace;
using EvE = EventoEnlace;
using AcE = AccionEnlace;

// The states in which an answer is missing and its polls keep the FCB.
bool DebeEnEstado(EstE e) {
  return e == EstE::Debida || e == EstE::SilencioTrasCota || e == EstE::ReabiertaDebida ||
         e == EstE::DebidaAntesDeReset || e == EstE::RendidaDebida || e == EstE::ReabiertaSilencio ||
         e == EstE::ReabiertaRendidaDebida;
}

// What an owed state becomes once nothing is owed any more: the same state
// of the device's link, its answer no longer polled for.
EstE SinDebida(EstE e) {
  switch (e) {
    case EstE::Debida:
    case EstE::CotaAlcanzada:
    case EstE::SilencioTrasCota: return EstE::Asentado;
    case EstE::DebidaAntesDeReset: return EstE::Reiniciado;
    case EstE::RendidaDebida: return EstE::Rendida;
    case EstE::ReabiertaDebida:
    case EstE::ReabiertaSilencio:
    case EstE::ReabiertaCota: return EstE::Reabierta;
    case EstE::ReabiertaRendidaDebida: return EstE::ReabiertaRendida;
    default: return e;
  }
}

// The states a question that failed leaves to be asked again: it met a
// line that opened again, or the device's restart, and went nowhere it
// could be answered; the reset and the identification go before it. For a
// question that failed with the restart itself, also while a poll since
// owes its answer (`reinicio`): that is polled for first.
bool PreguntaSinLlegarEnEstado(EstE e, bool reinicio) {
  if (e == EstE::Reiniciado || e == EstE::Reabierta || e == EstE::ReabiertaCota) return true;
  return reinicio && (e == EstE::DebidaAntesDeReset || e == EstE::ReabiertaDebida || e == EstE::ReabiertaSilencio ||
                      e == EstE::ReabiertaRendida || e == EstE::ReabiertaRendidaDebida);
}

// The states of a device whose answer owed was given up: a question that
// fails there fails for its silence, however the line behaved.
bool RendidaEnEstado(EstE e) {
  return e == EstE::Rendida || e == EstE::RendidaDebida || e == EstE::ReabiertaRendida ||
         e == EstE::ReabiertaRendidaDebida;
}

// The states whose next question waits for the link's reset and the
// device's identification.
bool ReinicioDebidoEnEstado(EstE e) {
  return e == EstE::Reabierta || e == EstE::Reiniciado || e == EstE::Rendida || e == EstE::ReabiertaRendida ||
         e == EstE::ReabiertaCota;
}

// What a question's failure leads to: the state stays (the polls' events
// say what is owed), the question is asked again for a fault of the line,
// after a pause for a busy device, and fails for what the device said.
TransicionEnlace TrasFalloDePreguntaEnEstado(EstE e, EvE v) {
  switch (v) {
    case EvE::Ocupado:
      return {e, AcE::RepiteTrasPausa};
    case EvE::Silencio:
    case EvE::Estropeada:
      return {e, AcE::PreguntaDeNuevo};
    default:
      return {e, AcE::Falla};
  }
}

}  // namespace

EventoEnlace EventoDeDebidaTomada(FaseEnlace e) {
  if (e == EstE::SilencioTrasCota || e == EstE::ReabiertaSilencio) return EvE::SilencioTomado;
  return DebeEnEstado(e) ? EvE::DebidaTomada : EvE::kNum;
}

bool FaseReabierta(FaseEnlace e) {
  return e == EstE::Reabierta || e == EstE::ReabiertaDebida || e == EstE::ReabiertaSilencio ||
         e == EstE::ReabiertaCota || e == EstE::ReabiertaRendida || e == EstE::ReabiertaRendidaDebida;
}

TransicionEnlace Transicion(FaseEnlace estado, EventoEnlace evento) {
  const EstE e = estado;
  // Nothing goes to another device, whatever it says, until the line opens
  // again (to the device identified, or not) or a new line is opened.
  if (e == EstE::OtroEquipo) {
    switch (evento) {
      case EvE::Reapertura: return {EstE::Reabierta, AcE::Nada};
      case EvE::LineaNueva: return {EstE::Asentado, AcE::Nada};
      case EvE::Respuesta:
      case EvE::SondeoSinRespuesta:
      case EvE::Cota:
      case EvE::Deja:
      case EvE::NoDebida: return {e, AcE::Nada};
      // What it owed is given up all the same: nothing it held is asked for.
      case EvE::SilencioRinde: return {e, AcE::AbandonaTodo};
      // The line went: the question goes again once it opened again, the
      // device behind it identified first; nothing goes before.
      case EvE::LineaCaida: return {e, AcE::PreguntaDeNuevo};
      // What it holds is no answer of the device identified.
      case EvE::Intercambio: return {e, AcE::Nada, VaciadoEnlace::Pone};
      case EvE::Atendido: return {e, AcE::Nada, VaciadoEnlace::Quita};
      case EvE::DebidaTomada:
      case EvE::SilencioTomado: return {e, AcE::Nada};
      default: return {e, AcE::Rehusa};
    }
  }
  switch (evento) {
    case EvE::Pregunta:
      if (DebeEnEstado(e)) return {e, AcE::Sondea};
      if (ReinicioDebidoEnEstado(e)) return {e, AcE::ReiniciaEIdentifica};
      // At the bound the question moves the FCB on: the device drops the
      // answer it kept saying.
      return {EstE::Asentado, AcE::Pregunta};
    case EvE::Respuesta:
      if (e == EstE::ReabiertaDebida || e == EstE::ReabiertaSilencio || e == EstE::ReabiertaCota) {
        return {EstE::Reabierta, AcE::Nada};
      }
      if (e == EstE::ReabiertaRendidaDebida) return {EstE::ReabiertaRendida, AcE::Nada};
      if (e == EstE::DebidaAntesDeReset) return {EstE::Reiniciado, AcE::Nada};
      if (e == EstE::RendidaDebida) return {EstE::Rendida, AcE::Nada};
      if (ReinicioDebidoEnEstado(e)) return {e, AcE::Nada};
      return {EstE::Asentado, AcE::Nada};
    case EvE::SondeoSinRespuesta:
      if (e == EstE::ReabiertaDebida || e == EstE::Reabierta) return {EstE::ReabiertaDebida, AcE::Sondea};
      // A line opened again in the silence past the bound: its polls still
      // count toward that silence's bound.
      if (e == EstE::ReabiertaSilencio || e == EstE::ReabiertaCota) return {EstE::ReabiertaSilencio, AcE::Sondea};
      if (e == EstE::ReabiertaRendida || e == EstE::ReabiertaRendidaDebida) {
        return {EstE::ReabiertaRendidaDebida, AcE::Sondea};
      }
      // Past the bound the silence's polls count toward a bound of their own.
      if (e == EstE::SilencioTrasCota || e == EstE::CotaAlcanzada) return {EstE::SilencioTrasCota, AcE::Sondea};
      // A restarted device, or one whose answer was given up, owes the
      // answer of a poll sent since: it is polled for before the reset, and
      // what the reset's failure then means stays known.
      if (e == EstE::Reiniciado || e == EstE::DebidaAntesDeReset) return {EstE::DebidaAntesDeReset, AcE::Sondea};
      if (RendidaEnEstado(e)) return {EstE::RendidaDebida, AcE::Sondea};
      return {EstE::Debida, AcE::Sondea};
    case EvE::Cota:
      // On a line that opened again, or to a device to reset, the reset
      // goes: what the device held is dropped with it.
      if (e == EstE::ReabiertaDebida || e == EstE::ReabiertaSilencio || e == EstE::Reabierta) {
        return {EstE::ReabiertaCota, AcE::ReiniciaEIdentifica};
      }
      if (e == EstE::ReabiertaRendidaDebida) return {EstE::ReabiertaRendida, AcE::ReiniciaEIdentifica};
      if (e == EstE::DebidaAntesDeReset) return {EstE::Reiniciado, AcE::ReiniciaEIdentifica};
      if (e == EstE::RendidaDebida) return {EstE::Rendida, AcE::ReiniciaEIdentifica};
      if (ReinicioDebidoEnEstado(e)) return {e, AcE::ReiniciaEIdentifica};
      return {EstE::CotaAlcanzada, AcE::SondeaDejando};
    case EvE::SilencioRinde:
      // On a line opened again the reset and the identification still go
      // first, but the device's silence is what a failure of them says.
      if (e == EstE::ReabiertaDebida || e == EstE::ReabiertaSilencio || e == EstE::ReabiertaRendidaDebida ||
          e == EstE::ReabiertaCota) {
        return {EstE::ReabiertaRendida, AcE::AbandonaTodo};
      }
      if (DebeEnEstado(e) || e == EstE::CotaAlcanzada) return {EstE::Rendida, AcE::AbandonaTodo};
      // Nothing is owed: nothing to give up.
      return {e, AcE::Nada};
    case EvE::Reinicio:
      // The device lost everything it owed; the question that met it is
      // asked again once its link is reset and it identified.
      if (e == EstE::ReabiertaRendida || e == EstE::ReabiertaRendidaDebida) {
        return {EstE::ReabiertaRendida, AcE::PreguntaDeNuevo};
      }
      if (FaseReabierta(e)) return {EstE::Reabierta, AcE::PreguntaDeNuevo};
      return {EstE::Reiniciado, AcE::PreguntaDeNuevo};
    case EvE::ReinicioCierto:
      if (e == EstE::ReabiertaRendida || e == EstE::ReabiertaRendidaDebida) {
        return {EstE::ReabiertaRendida, AcE::CortaIntercambio};
      }
      if (FaseReabierta(e)) return {EstE::Reabierta, AcE::CortaIntercambio};
      return {EstE::Reiniciado, AcE::CortaIntercambio};
    case EvE::Reapertura:
      // Behind it may stand another device: what is owed is polled first,
      // then the reset and the identification go before any question.
      // What it says of the device stays known: a silence past the bound
      // counts on toward its own bound, an answer given up stays given up.
      if (e == EstE::SilencioTrasCota || e == EstE::ReabiertaSilencio) return {EstE::ReabiertaSilencio, AcE::Sondea};
      if (e == EstE::RendidaDebida || e == EstE::ReabiertaRendidaDebida) {
        return {EstE::ReabiertaRendidaDebida, AcE::Sondea};
      }
      if (e == EstE::Rendida || e == EstE::ReabiertaRendida) return {EstE::ReabiertaRendida, AcE::Nada};
      if (e == EstE::CotaAlcanzada || e == EstE::ReabiertaCota) return {EstE::ReabiertaCota, AcE::Nada};
      if (DebeEnEstado(e)) return {EstE::ReabiertaDebida, AcE::Sondea};
      return {EstE::Reabierta, AcE::Nada};
    case EvE::ResetConfirmado:
      // The device dropped everything it held: the open kept answers say so.
      return {EstE::Asentado, AcE::AbandonaTodo, VaciadoEnlace::Quita};
    case EvE::ResetFallido:
      // The question it went before fails; the reset and the identification
      // go again before the next one until the device is identified (after
      // a line opened again) or its reset confirmed (after a restart, or an
      // answer given up). The reset went: the polls' bound is behind it.
      if (e == EstE::ReabiertaCota) return {EstE::Reabierta, AcE::Falla};
      return {e, AcE::Falla};
    case EvE::OtroIdentificado:
      return {EstE::OtroEquipo, AcE::Rehusa};
    case EvE::LineaNueva:
      // A new line takes up what the closed one left owed, and identifies
      // its devices as it opens: the rest is not handed over.
      if (e == EstE::SilencioTrasCota || e == EstE::ReabiertaSilencio) return {EstE::SilencioTrasCota, AcE::Sondea};
      if (DebeEnEstado(e)) return {EstE::Debida, AcE::Sondea};
      return {EstE::Asentado, AcE::Nada};
    case EvE::Intercambio:
      return {e, AcE::Nada, VaciadoEnlace::Pone};
    case EvE::Atendido:
      return {e, AcE::Nada, VaciadoEnlace::Quita};
    case EvE::DebidaTomada:
    case EvE::SilencioTomado: {
      // A line with an answer owed of its own keeps its own; else it polls
      // for the one taken up, what the state says of the device kept (a
      // restart, a give-up, a line opened again), and the device may hold
      // answers of it: it is emptied before the next question.
      if (DebeEnEstado(e) || e == EstE::CotaAlcanzada || e == EstE::ReabiertaCota) return {e, AcE::Nada};
      const bool silencio = evento == EvE::SilencioTomado;
      switch (e) {
        case EstE::Asentado:
          return {silencio ? EstE::SilencioTrasCota : EstE::Debida, AcE::Sondea, VaciadoEnlace::Pone};
        case EstE::Reabierta:
          return {silencio ? EstE::ReabiertaSilencio : EstE::ReabiertaDebida, AcE::Sondea, VaciadoEnlace::Pone};
        case EstE::Reiniciado: return {EstE::DebidaAntesDeReset, AcE::Sondea, VaciadoEnlace::Pone};
        case EstE::Rendida: return {EstE::RendidaDebida, AcE::Sondea, VaciadoEnlace::Pone};
        case EstE::ReabiertaRendida: return {EstE::ReabiertaRendidaDebida, AcE::Sondea, VaciadoEnlace::Pone};
        default: return {e, AcE::Nada};
      }
    }
    case EvE::Deja:
    case EvE::NoDebida: {
      // Past the bound, or with a poll's answer missing: the device drops
      // what it kept saying. Nothing is owed any more.
      const EstE s = SinDebida(e);
      return {s, evento == EvE::Deja && s != e ? AcE::DejaRespuesta : AcE::Nada};
    }
    case EvE::Ocupado:
    case EvE::Silencio:
    case EvE::Estropeada:
    case EvE::SinDatos:
    case EvE::Ajena:
    case EvE::MalFormada:
      return TrasFalloDePreguntaEnEstado(e, evento);
    case EvE::PreguntaFallida:
    case EvE::ReinicioEnPregunta:
      // What the failure left says it: a restart, or a line opened again,
      // leaves the question unsent; in any other state its failure stands (a
      // device given up is silent; one whose reset was confirmed since and
      // did not identify did not come back).
      return {e, PreguntaSinLlegarEnEstado(e, evento == EvE::ReinicioEnPregunta) ? AcE::PreguntaDeNuevo : AcE::Falla};
    case EvE::LineaCaida:
      // The line that went took the question with it: it is asked again
      // once the line opens (the next asking opens it, paced by the line's
      // tries), but not of a device given up.
      return {e, RendidaEnEstado(e) ? AcE::Falla : AcE::PreguntaDeNuevo};
    case EvE::kNum:
      break;
  }
  return {e, AcE::Falla};
}

EventoEnlace EventoDeFallo(uint16_t error) {
  switch (error) {
    case ERRBUSY:
    case ERROCUPADOSIEMPRE: return EvE::Ocupado;
    case ERRTOUT: return EvE::Silencio;
    case ERRLRC: return EvE::Estropeada;
    case ERRNACK: return EvE::SinDatos;
    case ERRAJENA: return EvE::Ajena;
    case ERRFMT:
    case ERRSECUENCIA:
    case ERREXCESO: return EvE::MalFormada;
    case ERRREINICIO: return EvE::Reinicio;
    case ERROTROEQUIPO: return EvE::OtroIdentificado;
    default: return EvE::kNum;
  }
}

bool PerdidaEnLinea(uint16_t error) {
  // Every fault the link knows lost the table on the line, another device
  // at the end of it too: the question went nowhere it was meant to.
  return EventoDeFallo(error) != EvE::kNum;
}

bool PreguntaOtraVezPorFallo(uint16_t error) {
  const EvE v = EventoDeFallo(error);
  if (v == EvE::kNum) return false;
  const AcE a = Transicion(EstE::Asentado, v).accion;
  return a == AcE::PreguntaDeNuevo || a == AcE::RepiteTrasPausa;
}

bool PreguntaNoTomada(uint16_t error) {
  const EvE v = EventoDeFallo(error);
  return v == EvE::Ocupado || v == EvE::Reinicio;
}

AccionEnlace TrasPreguntaFallida(FaseEnlace estado, EventoEnlace evento, int* veces) {
  const AcE a = Transicion(estado, evento).accion;
  if (a != AcE::PreguntaDeNuevo) return a;
  return ++*veces > MAX_REINICIOS_PREGUNTA ? AcE::Falla : a;
}

AccionEnlace TrasLecturaFallida(uint16_t error, LecturaRepetida* r, int intentos_ocupado, int intentos_linea) {
  const EvE v = EventoDeFallo(error);
  if (v == EvE::kNum || v == EvE::Reinicio) return AcE::Falla;
  switch (Transicion(EstE::Asentado, v).accion) {
    case AcE::RepiteTrasPausa: return TrasOcupado(&r->ocupados, intentos_ocupado);
    case AcE::PreguntaDeNuevo: return ++r->fallos >= intentos_linea ? AcE::Falla : AcE::PreguntaDeNuevo;
    default: return AcE::Falla;
  }
}

bool EquipoPerdidoPorFallo(uint16_t error) {
  const EvE v = EventoDeFallo(error);
  return v == EvE::Silencio || v == EvE::Reinicio || v == EvE::OtroIdentificado;
}

bool OcupadoPorFallo(uint16_t error) {
  return EventoDeFallo(error) == EvE::Ocupado;
}

bool NadaRetenidoTrasFallo(uint16_t error) {
  // Busy, the device took nothing: the table's busy answer is a pause and
  // the same question, not a poll for what it may hold.
  return error == ERR_ENLACE_OK || Transicion(EstE::Asentado, EventoDeFallo(error)).accion == AcE::RepiteTrasPausa;
}

bool SondeoRepetidoPorFallo(uint16_t error) {
  const EvE v = EventoDeFallo(error);
  return v != EvE::SinDatos && v != EvE::Ajena;
}

AccionEnlace TrasOcupado(int* ocupados, int intentos) {
  const AcE a = Transicion(EstE::Asentado, EvE::Ocupado).accion;
  if (a != AcE::RepiteTrasPausa) return a;
  return ++*ocupados >= intentos ? AcE::Falla : a;
}

bool DiceRegistrosPerdidos(const CausasRegistrosPerdidos& c) {
  return c.hueco || c.reinicio || c.sin_respuesta || c.rendida || c.otro_equipo;
}

bool OtraRespuestaSinUso(int* sin_uso) {
  return ++*sin_uso < MAX_RESPUESTAS_SIN_USO;
}

const char* NombreFase(FaseEnlace estado) {
  switch (estado) {
    case EstE::Asentado: return "Asentado";
    case EstE::Debida: return "Debida";
    case EstE::CotaAlcanzada: return "CotaAlcanzada";
    case EstE::SilencioTrasCota: return "SilencioTrasCota";
    case EstE::Reiniciado: return "Reiniciado";
    case EstE::Rendida: return "Rendida";
    case EstE::Reabierta: return "Reabierta";
    case EstE::ReabiertaDebida: return "ReabiertaDebida";
    case EstE::DebidaAntesDeReset: return "DebidaAntesDeReset";
    case EstE::OtroEquipo: return "OtroEquipo";
    case EstE::RendidaDebida: return "RendidaDebida";
    case EstE::ReabiertaSilencio: return "ReabiertaSilencio";
    case EstE::ReabiertaCota: return "ReabiertaCota";
    case EstE::ReabiertaRendida: return "ReabiertaRendida";
    case EstE::ReabiertaRendidaDebida: return "ReabiertaRendidaDebida";
    case EstE::kNum: break;
  }
  return "?";
}

const char* NombreEvento(EventoEnlace evento) {
  switch (evento) {
    case EvE::Pregunta: return "Pregunta";
    case EvE::Respuesta: return "Respuesta";
    case EvE::SondeoSinRespuesta: return "SondeoSinRespuesta";
    case EvE::Cota: return "Cota";
    case EvE::SilencioRinde: return "SilencioRinde";
    case EvE::Reinicio: return "Reinicio";
    case EvE::ReinicioCierto: return "ReinicioCierto";
    case EvE::Reapertura: return "Reapertura";
    case EvE::ResetConfirmado: return "ResetConfirmado";
    case EvE::ResetFallido: return "ResetFallido";
    case EvE::OtroIdentificado: return "OtroIdentificado";
    case EvE::LineaNueva: return "LineaNueva";
    case EvE::Ocupado: return "Ocupado";
    case EvE::Silencio: return "Silencio";
    case EvE::Estropeada: return "Estropeada";
    case EvE::SinDatos: return "SinDatos";
    case EvE::Ajena: return "Ajena";
    case EvE::MalFormada: return "MalFormada";
    case EvE::PreguntaFallida: return "PreguntaFallida";
    case EvE::ReinicioEnPregunta: return "ReinicioEnPregunta";
    case EvE::LineaCaida: return "LineaCaida";
    case EvE::Deja: return "Deja";
    case EvE::NoDebida: return "NoDebida";
    case EvE::Intercambio: return "Intercambio";
    case EvE::Atendido: return "Atendido";
    case EvE::DebidaTomada: return "DebidaTomada";
    case EvE::SilencioTomado: return "SilencioTomado";
    case EvE::kNum: break;
  }
  return "?";
}

const char* NombreAccion(AccionEnlace accion) {
  switch (accion) {
    case AcE::Nada: return "Nada";
    case AcE::Pregunta: return "Pregunta";
    case AcE::Sondea: return "Sondea";
    case AcE::SondeaDejando: return "SondeaDejando";
    case AcE::ReiniciaEIdentifica: return "ReiniciaEIdentifica";
    case AcE::RepiteTrasPausa: return "RepiteTrasPausa";
    case AcE::PreguntaDeNuevo: return "PreguntaDeNuevo";
    case AcE::AbandonaTodo: return "AbandonaTodo";
    case AcE::CortaIntercambio: return "CortaIntercambio";
    case AcE::Falla: return "Falla";
    case AcE::Rehusa: return "Rehusa";
    case AcE::DejaRespuesta: return "DejaRespuesta";
    case AcE::kNum: break;
  }
  return "?";
}
