#include "comms/enlace_debido.h"

#include <algorithm>

#include "comms/tramas_ft12.h"

namespace {

// Nothing is counted toward the bounds with the FCB any more.
void OlvidaCuentas(EnlaceDireccion& a) {
  a.sondeos_mismo_fcb = 0;
  a.silencio = 0;
}

// The states in which the polls keep counting a silence past the bound:
// the bound made the device drop a message, and only a poll that hears
// something counts toward another.
bool TrasCota(FaseEnlace f) {
  return f == FaseEnlace::CotaAlcanzada || f == FaseEnlace::ReabiertaCota || f == FaseEnlace::SilencioTrasCota ||
         f == FaseEnlace::ReabiertaSilencio;
}

}  // namespace

AccionEnlace EnlaceDebido::Aplica(uint8_t dir, EventoEnlace evento) {
  EnlaceDireccion& a = d_[dir];
  const TransicionEnlace t = Transicion(a.fase, evento);
  if (Observador o = ObservadorTransiciones()) o(dir, a.fase, evento, t);
  a.fase = t.siguiente;
  if (t.vaciado != VaciadoEnlace::Queda) a.por_vaciar = t.vaciado == VaciadoEnlace::Pone;
  // What the device dropped, the open kept answers learn (TomaAbandono).
  if (t.accion == AccionEnlace::AbandonaTodo) {
    a.abandono = std::max(a.abandono, evento == EventoEnlace::SilencioRinde ? ABANDONO_RENDIDA : ABANDONO_TODO);
  }
  if (t.accion == AccionEnlace::DejaRespuesta) a.abandono = std::max(a.abandono, ABANDONO_MENSAJE);
  return t.accion;
}

void EnlaceDebido::DejaFalta(uint8_t dir, bool* deja) {
  const bool falta = Falta(dir);
  if (deja != nullptr) *deja = falta;
  if (falta) Aplica(dir, EventoEnlace::Deja);
  OlvidaCuentas(d_[dir]);
}

bool EnlaceDebido::NotaTardia(uint8_t dir, uint32_t huella, bool ajena, bool confirmacion_a_sondeo) {
  EnlaceDireccion& a = d_[dir];
  tardia_repetida_ = EsUltimaRespuesta(dir, huella);
  if (tardia_repetida_ && ajena && a.confirmacion_unica &&
      Ante(dir, EventoEnlace::ReinicioCierto).accion == AccionEnlace::CortaIntercambio) {
    reinicio_cierto_ = true;
  }
  if (confirmacion_a_sondeo) {
    if (a.confirmaciones_en_camino > 0) {
      --a.confirmaciones_en_camino;
    } else {
      tardia_repetida_ = true;
    }
  }
  return reinicio_cierto_;
}

void EnlaceDebido::NotaRespuesta(uint8_t dir, uint32_t huella, Tomada tomada) {
  EnlaceDireccion& a = d_[dir];
  a.huella_ultima = huella;
  // The device answers in order: no earlier frame's confirmation comes now.
  a.confirmaciones_en_camino = 0;
  if (tomada == Tomada::DeDatos) a.sin_confirmar = false;
  a.confirmacion_unica = tomada == Tomada::Confirmacion && !a.sin_confirmar;
}

void EnlaceDebido::NotaSinConfirmar(uint8_t dir) {
  EnlaceDireccion& a = d_[dir];
  a.sin_confirmar = true;
  a.confirmacion_unica = false;
  if (a.confirmaciones_en_camino < UINT8_MAX) ++a.confirmaciones_en_camino;
}

bool EnlaceDebido::Rendida(uint8_t dir) const {
  const FaseEnlace f = Fase(dir);
  return f == FaseEnlace::Rendida || f == FaseEnlace::RendidaDebida || f == FaseEnlace::ReabiertaRendida ||
         f == FaseEnlace::ReabiertaRendidaDebida;
}

bool EnlaceDebido::Reiniciado(uint8_t dir) const {
  return Fase(dir) == FaseEnlace::Reiniciado || Fase(dir) == FaseEnlace::DebidaAntesDeReset;
}

uint8_t EnlaceDebido::FcbTramaNueva(uint8_t dir, bool* deja) {
  DejaFalta(dir, deja);
  d_[dir].fcb ^= 0x20;
  return d_[dir].fcb;
}

uint8_t EnlaceDebido::FcbSondeo(uint8_t dir) {
  EnlaceDireccion& a = d_[dir];
  if (RespuestaPendiente(dir)) return a.fcb;
  if (!CotaAlcanzada(dir)) return FcbTramaNueva(dir);
  // At the bound the poll moves the FCB on: the device drops the message it
  // kept saying and hands out the next. The poll's outcome moves the state
  // (its answer, or the silence past the bound).
  a.abandono = std::max(a.abandono, ABANDONO_MENSAJE);
  OlvidaCuentas(a);
  a.fcb ^= 0x20;
  return a.fcb;
}

uint32_t EnlaceDebido::RestoDePausa(uint64_t desde, uint64_t ahora, uint32_t pausa) {
  const uint64_t pasado = ahora > desde ? ahora - desde : 0;
  return pasado >= pausa ? 0 : static_cast<uint32_t>(pausa - pasado);
}

uint32_t EnlaceDebido::EsperaAntesDeSondeo(uint8_t dir, uint64_t ahora, uint32_t pausa) const {
  if (!RespuestaPendiente(dir)) return 0;
  return EsperaAntesDeRepetir(dir, ahora, pausa);
}

SondeoDebido EnlaceDebido::Sondeo(uint8_t dir, uint64_t ahora, uint32_t pausa, int intentos) {
  SondeoDebido s;
  s.sondeos = d_[dir].sondeos_mismo_fcb;
  s.espera = EsperaAntesDeSondeo(dir, ahora, pausa);
  s.deja = CotaAlcanzada(dir);
  s.repite = RespuestaPendiente(dir);
  s.fcb = FcbSondeo(dir);
  // The tries of a poll that keeps its FCB count toward the bound like any
  // other poll: the bound is never passed by a retry.
  s.intentos = std::min(intentos, MAX_SONDEOS_MISMO_FCB - d_[dir].sondeos_mismo_fcb);
  return s;
}

void EnlaceDebido::NotaSondeo(uint8_t dir, bool llegada, int tramas, uint64_t ahora, int oidas) {
  NotaTrama(dir, ahora);
  EnlaceDireccion& a = d_[dir];
  // A poll whose tries met the device's restart (NotaFalloIntentos): it
  // lost what it owed, and its polls would only hear its last answer again.
  if (llegada || repite_ultima_) {
    Aplica(dir, EventoEnlace::Respuesta);
    OlvidaCuentas(a);
    return;
  }
  const FaseEnlace antes = a.fase;
  if (!RespuestaPendiente(dir)) a.t_primer_sondeo = ahora;
  const bool tras_cota = TrasCota(antes);
  const int cuentan = tras_cota ? std::max(oidas, 0) : std::max(tramas, 1);
  a.sondeos_mismo_fcb = static_cast<uint8_t>(std::min(MAX_SONDEOS_MISMO_FCB, a.sondeos_mismo_fcb + cuentan));
  Aplica(dir, EventoEnlace::SondeoSinRespuesta);
  if (tras_cota && oidas <= 0) {
    a.silencio = static_cast<uint8_t>(std::min(MAX_SONDEOS_SILENCIO_DEBIDA, a.silencio + 1));
    // Given up: the reset that goes before the next question makes the
    // device drop everything it held, the answer owed with it.
    if (a.silencio >= MAX_SONDEOS_SILENCIO_DEBIDA &&
        Ante(dir, EventoEnlace::SilencioRinde).accion == AccionEnlace::AbandonaTodo) {
      Aplica(dir, EventoEnlace::SilencioRinde);
      OlvidaCuentas(a);
      ++a.rendidas;
      return;
    }
  }
  if (a.sondeos_mismo_fcb >= MAX_SONDEOS_MISMO_FCB) Aplica(dir, EventoEnlace::Cota);
}

void EnlaceDebido::NoDebida(uint8_t dir) {
  if (Falta(dir)) Aplica(dir, EventoEnlace::NoDebida);
  OlvidaCuentas(d_[dir]);
}

void EnlaceDebido::NotaReinicio(uint8_t dir) {
  EnlaceDireccion& a = d_[dir];
  a.abandono = std::max(a.abandono, ABANDONO_TODO);
  ++a.reinicios;
  Aplica(dir, EventoEnlace::Reinicio);
  OlvidaCuentas(a);
}

bool EnlaceDebido::NotaNoPedida(uint8_t dir, uint8_t esperado, uint8_t recibido) {
  constexpr uint8_t kIdentificacion = 5;
  if (recibido != kIdentificacion || esperado == kIdentificacion) return false;
  NotaReinicio(dir);
  return true;
}

void EnlaceDebido::EmpiezaReinicioEnlace(uint8_t dir) {
  DejaFalta(dir);
  d_[dir].fcb = 0;
}

void EnlaceDebido::ReinicioEnlaceTerminado(uint8_t dir, bool confirmado) {
  Aplica(dir, confirmado ? EventoEnlace::ResetConfirmado : EventoEnlace::ResetFallido);
}

uint8_t EnlaceDebido::TomaAbandono(uint8_t dir) {
  const uint8_t a = d_[dir].abandono;
  d_[dir].abandono = 0;
  return a;
}

void EnlaceDebido::NotaReapertura() {
  ++reaperturas_;
  for (int i = 0; i < NUM_DIRECCIONES_DEBIDAS; ++i) {
    const uint8_t dir = static_cast<uint8_t>(i);
    Aplica(dir, EventoEnlace::Reapertura);
    d_[dir].desconocido = true;
    // What the device said for a frame of the line that went stayed with
    // it: no confirmation of such a frame comes late on this one, so a
    // confirmation said to a poll here is the device's last answer said
    // again, as to a poll whose FCB it takes for the one it answered.
    d_[dir].confirmaciones_en_camino = 0;
  }
}

void EnlaceDebido::IdentificacionFallida(uint8_t dir) {
  // Nobody identified behind the line opened again: as it was when it
  // opened, the reset and the identification go before the next question.
  if (d_[dir].desconocido) Aplica(dir, EventoEnlace::Reapertura);
}

void EnlaceDebido::NotaOtroEquipo(uint8_t dir) {
  Aplica(dir, EventoEnlace::OtroIdentificado);
}

std::optional<RespuestaDebida> EnlaceDebido::Debida(uint8_t dir) const {
  if (!RespuestaPendiente(dir)) return std::nullopt;
  const EnlaceDireccion& a = d_[dir];
  return RespuestaDebida{a.fase, a.fcb, a.sondeos_mismo_fcb, a.t_primer_sondeo, a.t_ultima_trama};
}

bool EnlaceDebido::TomaDebida(uint8_t dir, const RespuestaDebida& debida) {
  EnlaceDireccion& a = d_[dir];
  // A line with an exchange of its own left there keeps its own.
  if (QuedaPorVaciar(dir)) return false;
  // The state the closed line left the answer owed in says how it is taken
  // up (a silence past the bound counts on), and the table what follows
  // from this line's state: the polls keep its FCB, or this line keeps an
  // answer of its own.
  const EventoEnlace evento = EventoDeDebidaTomada(debida.fase);
  if (evento == EventoEnlace::kNum || Ante(dir, evento).accion != AccionEnlace::Sondea) return false;
  Aplica(dir, evento);
  a.fcb = debida.fcb;
  a.sondeos_mismo_fcb = debida.sondeos;
  a.silencio = 0;
  a.t_primer_sondeo = debida.t_primer_sondeo;
  a.t_ultima_trama = debida.t_ultima_trama;
  return true;
}

void EnlaceDebido::NotaPregunta(uint8_t dir, bool confirmada, uint16_t error) {
  EnlaceDireccion& a = d_[dir];
  if (confirmada) {
    a.pregunta_tomada = true;
  } else if (error == ERRTOUT && a.respondio) {
    a.pregunta_sin_acuse = true;
  }
}

bool EnlaceDebido::VaciaTrasSilencio(uint8_t dir, uint16_t error) const {
  const EnlaceDireccion& a = d_[dir];
  if (error != ERRTOUT || (!a.pregunta_tomada && !a.pregunta_sin_acuse)) return false;
  return a.por_vaciar && !Reiniciado(dir) && !RespuestaPendiente(dir);
}
