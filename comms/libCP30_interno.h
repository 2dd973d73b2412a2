#pragma once
// Helpers shared by the application services of libCP30.cpp and
// libCP30_registros.cpp; not for other callers.

#include <cstdint>

#include "comms/DatosCom.h"
#include "comms/enlace_estados.h"
#include "comms/sesiones.h"
#include "core/orden_bytes.h"

namespace cp30 {

// ASDU header values the services share.
constexpr uint8_t VSQ_81 = 0x81;
constexpr uint8_t FUN_GLOBAL = 255;
constexpr uint8_t FUN_EQUIPO = 254;

// Octets kept for the information of one single answer.
constexpr int TAM_RESPUESTA_SIMPLE = 256;

// Extra time allowed to each answer while a long send is under way.
constexpr uint32_t T_EXTRA_ENVIO_MS = 4000;

// The channel block of a session and the link address of a device entry;
// false (reported) when either is missing.
bool Destino(SESION_INT* sesion, PAR_EQ* equipo, DatosCom** datos, uint8_t* dir);

// After a failed exchange: 1 into the time-out out when the device was lost.
void AnotaTimeOut(int* time_out);
// An answer that cannot be used: traced, link error ERRFMT; always false.
bool RespuestaMala(const char* texto, const char* fichero, int linea);

// Room for at least `tam` octets of a multi-message answer, kept by the
// calling thread from one request to the next: neither allocated nor cleared
// for each. An answer fills it from the start; a caller reads only the
// octets the answer brought, never past them.
uint8_t* BufferRespuesta(uint32_t tam);

// The last exchange failed because the device had no data for it (link
// error 13).
bool EsOcupado();

// A read the device can answer again that failed with the link's error is
// asked again as the link's table says (TrasLecturaFallida): after the
// pause a busy device gets, or at once for a fault of the line; true then.
// A busy device whose requests are spent is said to have stayed busy.
bool LecturaOtraVez(DatosCom* datos, uint8_t dir, LecturaRepetida* r, int intentos_ocupado, int intentos_linea);

// Raises a time of the channel block for the life of the object.
class TiempoAmpliado {
 public:
  TiempoAmpliado(uint32_t* tiempo, uint32_t extra) : tiempo_(tiempo), original_(*tiempo) { *tiempo_ += extra; }
  ~TiempoAmpliado() { *tiempo_ = original_; }
  TiempoAmpliado(const TiempoAmpliado&) = delete;
  TiempoAmpliado& operator=(const TiempoAmpliado&) = delete;

 private:
  uint32_t* tiempo_;
  uint32_t original_;
};

}  // namespace cp30
