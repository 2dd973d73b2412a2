#pragma once
// Synchrophasor configuration and data frames of a device, by the kind of
// its session. A live device is asked through the session's protocol
// object; a simulated one gets its configuration from its settings and
// made-up frames; an emulated one has no device to ask.

#include <cstdint>

#include "comms/sesiones.h"

struct LOGICAL_DEVICE;

// Builds p_LD->sf.cfs and appends the channel list. Live: the device's
// configuration frame; simulated: the device's settings. Other kinds are
// reported and refused.
bool GetDevicePideCfgSincrofasores(LOGICAL_DEVICE* p_LD, SESION_INT* ses);
// Appends one sample to every channel; n_trama counts the caller's frames.
// Live: a data frame checked against the configuration; simulated: a
// made-up frame. Other kinds are reported and refused.
bool GetDevicePideDatosSincrofasores(LOGICAL_DEVICE* p_LD, int32_t n_trama, SESION_INT* ses);
// Live devices are asked for their synchrophasor configuration; simulated
// and emulated ones have it without asking.
bool GetDeviceTieneCfgSincrofasores(int32_t inf, const char* clave, SESION_INT* ses);

// The simulated side, for a device of a simulated session.
bool CfgSincrofasoresSimulada(LOGICAL_DEVICE* p_LD);
bool DatosSincrofasoresSimulados(LOGICAL_DEVICE* p_LD, int32_t n_trama);
