/*
 * Converts an oscillography record between the list's form and the protocol layer's descriptor,
 * field by field and without shared state. The two directions mirror each other except for the
 * frequency, which is a code in the list and a value in hertz in the descriptor.
 */
#include "profiles/conversion_oscilos.h"

#include "core/avisos.h"

void ConvierteDescriptorOsciloProc(DESCRIPTOR_OSCILO* destino, const INFO_OSC& origen) {
  if (destino == nullptr) return;
  FechaRegistroAFecha(&destino->fecha, origen.fecha);
  destino->horaDisparo_valida = origen.disparo_valido;
  FechaRegistroAFecha(&destino->horaDisparo, origen.fecha_disparo);
  destino->num_analogicos = static_cast<uint32_t>(origen.num_analogicos);
  destino->num_digitales = static_cast<uint32_t>(origen.num_digitales);
  destino->frecuencia_valida = origen.frecuencia_valida;
  if (origen.frecuencia == 1) {
    destino->frecuencia = 60.0f;
  } else if (origen.frecuencia == 0) {
    destino->frecuencia = 50.0f;
  } else {
    ASERCION_TEXTO(false, "FALSE");
  }
  destino->numero = static_cast<uint16_t>(origen.numero);
}

void ConvierteDescriptorOsciloAListaProc(INFO_OSC* destino, const DESCRIPTOR_OSCILO& origen) {
  if (destino == nullptr) return;
  FechaAFechaRegistro(&destino->fecha, origen.fecha);
  destino->disparo_valido = origen.horaDisparo_valida;
  FechaAFechaRegistro(&destino->fecha_disparo, origen.horaDisparo);
  destino->num_analogicos = static_cast<int32_t>(origen.num_analogicos);
  destino->num_digitales = static_cast<int32_t>(origen.num_digitales);
  destino->frecuencia_valida = origen.frecuencia_valida;
  // The limit lies halfway between the two nominal values, so 49.9 gives 0 and 59.9 gives 1.
  destino->frecuencia = origen.frecuencia >= 55.0f ? 1 : 0;
  // Numbers above 32767 turn negative here, and the cast to uint16_t in the other direction
  // restores them: 40000 is held as -25536.
  destino->numero = static_cast<int16_t>(origen.numero);
}
