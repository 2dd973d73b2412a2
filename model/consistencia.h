#pragma once
// Consistency check of a built device model. The profile ties the trees
// together by acronym (status values scaled by settings or with units chosen
// by them, settings shown concatenated in a status group, settings scaled by
// or with units chosen by other settings); these references are checked once,
// when the device is built, and turned into the marks and device flags the
// status request and the views rely on. Every inconsistency is reported and
// the build goes on.

#include "model/logical_device.h"

// Resets the device's pending-read flags, then checks the status tree's
// references to settings and status elements, the oscillography channel list,
// and records the links between settings (condicionados.h). Sets
// condiciona_estado, condiciona_unidades and concatenado on the settings
// referred to, and hay_estados_con_factor, hay_concatenados,
// hay_condicionantes_KVE and hay_vinculos_HAZ on the device.
void TesteaYEstableceVinculaciones(LOGICAL_DEVICE* p_LD);
// The checks that need the device's session: the protocol profile is asked
// about the real and imaginary parts of complex status values and about the
// tabulated data; in simulation sessions every settings set must agree on
// tables. A DOS8XASCII default that begins with a blank (HAZ and PUQ
// devices) is cleared.
void TesteaFinal(LOGICAL_DEVICE* p_LD);
