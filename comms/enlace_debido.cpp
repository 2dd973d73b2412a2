#include "comms/enlace_debido.h"

#include <algorithm>

uint8_t EnlaceDebido::FcbTramaNueva(uint8_t dir) {
  if (sondeos_mismo_fcb[dir] != 0) {
    respuesta_abandonada[dir] = std::max(respuesta_abandonada[dir], ABANDONO_MENSAJE);
  }
  sondeos_mismo_fcb[dir] = 0;
  fcb[dir] ^= 0x20;
  return fcb[dir];
}

uint8_t EnlaceDebido::FcbSondeo(uint8_t dir) {
  return RespuestaPendiente(dir) ? fcb[dir] : FcbTramaNueva(dir);
}

uint32_t EnlaceDebido::EsperaAntesDeSondeo(uint8_t dir, uint64_t ahora, uint32_t pausa) const {
  if (!RespuestaPendiente(dir)) return 0;
  const uint64_t pasado = ahora > t_ultima_trama[dir] ? ahora - t_ultima_trama[dir] : 0;
  return pasado >= pausa ? 0 : static_cast<uint32_t>(pausa - pasado);
}

bool EnlaceDebido::SigueEsperaDebida(uint8_t dir, uint64_t ahora, uint64_t t_intentos, int repeticiones) const {
  if (!RespuestaPendiente(dir)) return false;
  const uint64_t pasado = ahora > t_primer_sondeo[dir] ? ahora - t_primer_sondeo[dir] : 0;
  // The first poll's own tries went before it was noted: its repeats' are left.
  return pasado < t_intentos * static_cast<uint64_t>(std::max(repeticiones, 0));
}

bool EnlaceDebido::DebidaSinSondeo(uint8_t dir, uint64_t ahora, uint64_t t_intentos, int repeticiones) const {
  if (!RespuestaPendiente(dir) || SigueEsperaDebida(dir, ahora, t_intentos, repeticiones + 1)) return false;
  return ahora < t_ultima_trama[dir] + t_intentos;
}

void EnlaceDebido::NotaSondeo(uint8_t dir, bool llegada, int tramas, uint64_t ahora) {
  uint8_t& n = sondeos_mismo_fcb[dir];
  if (llegada) {
    n = 0;
  } else {
    if (n == 0) t_primer_sondeo[dir] = ahora;
    n = static_cast<uint8_t>(std::min(MAX_SONDEOS_MISMO_FCB, n + std::max(tramas, 1)));
  }
  t_ultima_trama[dir] = ahora;
}

void EnlaceDebido::NotaReinicio(uint8_t dir) {
  respuesta_abandonada[dir] = ABANDONO_TODO;
  sondeos_mismo_fcb[dir] = 0;
}

void EnlaceDebido::EmpiezaReinicioEnlace(uint8_t dir) {
  if (sondeos_mismo_fcb[dir] != 0) {
    respuesta_abandonada[dir] = std::max(respuesta_abandonada[dir], ABANDONO_MENSAJE);
  }
  fcb[dir] = 0;
  sondeos_mismo_fcb[dir] = 0;
}

void EnlaceDebido::ReinicioEnlaceConfirmado(uint8_t dir) {
  enlace_por_vaciar[dir] = 0;
  respuesta_abandonada[dir] = ABANDONO_TODO;
}

uint8_t EnlaceDebido::TomaAbandono(uint8_t dir) {
  const uint8_t a = respuesta_abandonada[dir];
  respuesta_abandonada[dir] = 0;
  return a;
}

void EnlaceDebido::NotaIntento(bool tardias, bool sin_respuesta) {
  if (tardias && sin_respuesta) solo_tardias = true;
}

std::optional<RespuestaDebida> EnlaceDebido::Debida(uint8_t dir) const {
  if (!RespuestaPendiente(dir)) return std::nullopt;
  return RespuestaDebida{fcb[dir], sondeos_mismo_fcb[dir], t_primer_sondeo[dir], t_ultima_trama[dir]};
}

bool EnlaceDebido::TomaDebida(uint8_t dir, const RespuestaDebida& debida) {
  if (sondeos_mismo_fcb[dir] != 0 || enlace_por_vaciar[dir] != 0) return false;
  fcb[dir] = debida.fcb;
  sondeos_mismo_fcb[dir] = debida.sondeos;
  t_primer_sondeo[dir] = debida.t_primer_sondeo;
  t_ultima_trama[dir] = debida.t_ultima_trama;
  enlace_por_vaciar[dir] = 1;
  return true;
}
