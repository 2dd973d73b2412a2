#pragma once
// The device's language information, asked before a protocol object exists
// for the language choice.

#include <cstdint>

#include "comms/libCP30.h"
#include "comms/sesiones.h"

// The language record (ASDU 179, INF 16) of the device, with a status text
// while it comes; the service's result (true with the default record when
// the device gives none for another reason than a time-out).
bool PideIdiomaEquipo(SESION_INT* sesion, PAR_EQ* equipo, uint8_t registro[TAM_REGISTRO_IDIOMA]);

// What the link left of the last configuration send: the link's failure
// (ErrorEnlace) that stopped it, ERR_ENLACE_OK when none did (a refusal),
// and whether the device may hold the new configuration: the link failed
// once the compiled file's last message had gone out (at its confirmation,
// at the compressed file or at the change order), so the device may have
// taken part of the configuration or all of it; a refusal's code: the TOO
// of a file the device refused, the CIN of the change order it refused (0
// for none).
struct FALLO_ENVIO_CONFIGURACION {
  uint16_t error = 0;
  bool puede_tenerla = false;
  int too = 0;
  uint16_t cin = 0;
};
FALLO_ENVIO_CONFIGURACION& FalloEnvioConfiguracion();
