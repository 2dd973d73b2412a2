#include "comms/enlace_debido.h"

#include <algorithm>

namespace {

// The address's missing answer is given up: nothing is owed with its FCB.
void OlvidaFalta(EnlaceDebido& d, uint8_t dir) {
  d.falta[dir] = 0;
  d.sondeos_mismo_fcb[dir] = 0;
  d.tras_cota[dir] = 0;
  d.silencio_tras_cota[dir] = 0;
}

}  // namespace

uint8_t EnlaceDebido::FcbTramaNueva(uint8_t dir, bool* deja) {
  if (deja != nullptr) *deja = falta[dir] != 0;
  if (falta[dir] != 0) {
    respuesta_abandonada[dir] = std::max(respuesta_abandonada[dir], ABANDONO_MENSAJE);
  }
  OlvidaFalta(*this, dir);
  fcb[dir] ^= 0x20;
  return fcb[dir];
}

uint8_t EnlaceDebido::FcbSondeo(uint8_t dir) {
  if (RespuestaPendiente(dir)) return fcb[dir];
  const bool cota = CotaAlcanzada(dir);
  const uint8_t nuevo = FcbTramaNueva(dir);
  // The device drops the message it kept saying and hands out the next: the
  // silence that cost it costs nothing more.
  if (cota) tras_cota[dir] = 1;
  return nuevo;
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
  if (pausa > 0) pausa_linea = pausa;
  s.sondeos = sondeos_mismo_fcb[dir];
  s.espera = EsperaAntesDeSondeo(dir, ahora, pausa);
  s.deja = falta[dir] != 0 && !RespuestaPendiente(dir);
  s.repite = RespuestaPendiente(dir);
  s.fcb = FcbSondeo(dir);
  // The tries of a poll that keeps its FCB count toward the bound like any
  // other poll: the bound is never passed by a retry.
  s.intentos = std::min(intentos, MAX_SONDEOS_MISMO_FCB - sondeos_mismo_fcb[dir]);
  return s;
}

void EnlaceDebido::NotaSondeo(uint8_t dir, bool llegada, int tramas, uint64_t ahora, int oidas) {
  NotaTrama(dir, ahora);
  // A poll whose tries met the device's restart (NotaFalloIntentos): it
  // lost what it owed, and its polls would only hear its last answer again.
  if (llegada || repite_ultima) {
    OlvidaFalta(*this, dir);
    return;
  }
  if (falta[dir] == 0) {
    falta[dir] = 1;
    t_primer_sondeo[dir] = ahora;
  }
  const int cuentan = tras_cota[dir] != 0 ? std::max(oidas, 0) : std::max(tramas, 1);
  uint8_t& n = sondeos_mismo_fcb[dir];
  n = static_cast<uint8_t>(std::min(MAX_SONDEOS_MISMO_FCB, n + cuentan));
  if (tras_cota[dir] == 0) return;
  uint8_t& s = silencio_tras_cota[dir];
  s = static_cast<uint8_t>(std::min(MAX_SONDEOS_SILENCIO_DEBIDA, s + std::max(std::max(tramas, 1) - oidas, 0)));
  if (!SilencioRinde(s, t_primer_sondeo[dir], ahora, pausa_linea)) return;
  // Given up: the reset that goes before the next question makes the device
  // drop everything it held, the answer owed with it.
  if (Ante(dir, EventoEnlace::SilencioRinde).accion != AccionEnlace::AbandonaTodo) return;
  OlvidaFalta(*this, dir);
  respuesta_abandonada[dir] = ABANDONO_TODO;
  rendida[dir] = 1;
}

void EnlaceDebido::NoDebida(uint8_t dir) {
  OlvidaFalta(*this, dir);
}

void EnlaceDebido::NotaReinicio(uint8_t dir) {
  respuesta_abandonada[dir] = ABANDONO_TODO;
  reiniciado[dir] = 1;
  OlvidaFalta(*this, dir);
}

bool EnlaceDebido::NotaNoPedida(uint8_t dir, uint8_t esperado, uint8_t recibido) {
  constexpr uint8_t kIdentificacion = 5;
  if (recibido != kIdentificacion || esperado == kIdentificacion) return false;
  NotaReinicio(dir);
  return true;
}

void EnlaceDebido::EmpiezaReinicioEnlace(uint8_t dir) {
  if (falta[dir] != 0) {
    respuesta_abandonada[dir] = std::max(respuesta_abandonada[dir], ABANDONO_MENSAJE);
  }
  fcb[dir] = 0;
  OlvidaFalta(*this, dir);
}

void EnlaceDebido::ReinicioEnlaceConfirmado(uint8_t dir) {
  PorVaciar(dir, false);
  reiniciado[dir] = 0;
  rendida[dir] = 0;
  respuesta_abandonada[dir] = ABANDONO_TODO;
}

uint8_t EnlaceDebido::TomaAbandono(uint8_t dir) {
  const uint8_t a = respuesta_abandonada[dir];
  respuesta_abandonada[dir] = 0;
  return a;
}

void EnlaceDebido::NotaReapertura() {
  for (int dir = 0; dir < NUM_DIRECCIONES_DEBIDAS; ++dir) {
    reabierta[dir] = 1;
    desconocido[dir] = 1;
    otro_equipo[dir] = 0;
    // What the device said for a frame of the line that went stayed with
    // it: no confirmation of such a frame comes late on this one, so a
    // confirmation said to a poll here is the device's last answer said
    // again, as to a poll whose FCB it takes for the one it answered.
    confirmaciones_en_camino[dir] = 0;
  }
}

std::optional<RespuestaDebida> EnlaceDebido::Debida(uint8_t dir) const {
  if (!RespuestaPendiente(dir)) return std::nullopt;
  return RespuestaDebida{fcb[dir], sondeos_mismo_fcb[dir], t_primer_sondeo[dir], t_ultima_trama[dir],
                         tras_cota[dir] != 0, silencio_tras_cota[dir]};
}

bool EnlaceDebido::TomaDebida(uint8_t dir, const RespuestaDebida& debida) {
  if (falta[dir] != 0 || QuedaPorVaciar(dir)) return false;
  fcb[dir] = debida.fcb;
  falta[dir] = 1;
  sondeos_mismo_fcb[dir] = debida.sondeos;
  tras_cota[dir] = debida.tras_cota ? 1 : 0;
  silencio_tras_cota[dir] = debida.silencio;
  t_primer_sondeo[dir] = debida.t_primer_sondeo;
  t_ultima_trama[dir] = debida.t_ultima_trama;
  PorVaciar(dir, true);
  return true;
}

FaseEnlace EnlaceDebido::Fase(uint8_t dir) const {
  if (otro_equipo[dir] != 0) return FaseEnlace::OtroEquipo;
  if (RespuestaPendiente(dir)) {
    if (reabierta[dir] != 0 && rendida[dir] != 0) return FaseEnlace::ReabiertaRendidaDebida;
    if (reabierta[dir] != 0 && tras_cota[dir] != 0) return FaseEnlace::ReabiertaSilencio;
    if (reabierta[dir] != 0) return FaseEnlace::ReabiertaDebida;
    if (reiniciado[dir] != 0) return FaseEnlace::DebidaAntesDeReset;
    if (rendida[dir] != 0) return FaseEnlace::RendidaDebida;
    return tras_cota[dir] != 0 ? FaseEnlace::SilencioTrasCota : FaseEnlace::Debida;
  }
  if (reabierta[dir] != 0 && rendida[dir] != 0) return FaseEnlace::ReabiertaRendida;
  if (reabierta[dir] != 0 && CotaAlcanzada(dir)) return FaseEnlace::ReabiertaCota;
  if (reabierta[dir] != 0) return FaseEnlace::Reabierta;
  if (reiniciado[dir] != 0) return FaseEnlace::Reiniciado;
  if (rendida[dir] != 0) return FaseEnlace::Rendida;
  if (CotaAlcanzada(dir)) return FaseEnlace::CotaAlcanzada;
  return FaseEnlace::Asentado;
}
