#pragma once
// The session facade of the protocol operations: free functions that take
// the session and the device entry, find the entry's protocol object and
// hand the call on. They also create and delete the protocol objects and
// give out the protocol stack's last-error record.

#include <cstdint>

#include "comms/ErrorP30.h"
#include "comms/sesiones.h"
#include "model/recursos.h"

// Deletes a protocol object the entry still holds, creates a new one for it
// and connects it with the profile and the entry's configuration file. On
// failure the object is deleted again and the entry holds none; the reason
// is in the last-error record.
bool AbreConexionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial,
                     int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales,
                     int32_t n_mags, const REC_MAG* mags);
// Closes and deletes the entry's protocol object; false in every case (also
// when the entry had none).
bool CierraConexionP30(SESION_INT* sesion, PAR_EQ* equipo);
// Copies the last-error record when given a buffer; its code.
int ObtenUltimoErrorP30(ERROR_P30* error);
// The same record: there is one for every device.
int ObtenUltimoErrorEquipoP30(SESION_INT* sesion, PAR_EQ* equipo, ERROR_P30* error);

// Gives the opening and closing of live sessions (profiles/gestor_procome.h)
// these members; the program's start-up calls it.
void InstalaConexionP30();
