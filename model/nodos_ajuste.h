#pragma once
// The leaves of the settings tree. Each takes its texts and codes from the
// session manager's profile questions (preguntas_gestor.h) and reads its
// packed additional information into the record of its type, with the device
// and PC value copies (one element per settings table, all zero).

#include <cstdint>

#include "model/logical_device.h"
#include "model/nodos.h"

// The new node; structural mismatches with the profile (level, parent chain,
// block contents and size) are reported and the node is built all the same.
// A device with n_tablas 0 is given one table; with one table no setting has
// tables.
// n outputs or LEDs of a DSDS or DLEDS copy, each with its OR and AND lists
// (at least one entry each); a failed allocation is reported with `asercion`.
SALIDA_LOGICA* NuevasSalidasLogicas(int64_t n, int32_t n_or, int32_t n_and,
                                    const char* asercion = "p_salidas != NULL");

NODO_AJUSTE* ConstruyeAjuste(const char* acro, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_AJUSTES* p_grp);

// The record of a setting type from its packed block, with value copies of
// n_copias elements (inf->p null for an unknown type, which is reported). A
// block cut short, a text longer than its field or a count beyond the
// record's room is reported and the record keeps what fits; a block not used
// up exactly is reported. A DSDS record becomes the device's last one; a
// DLEDS record shares its logical elements (p_LD may be null: none). True
// when the block was read whole and exactly.
bool LeeInfoAdicAjuste(int32_t tipo_aj, const uint8_t* bloque, int32_t tam, int32_t n_copias, INF_ADIC_AJUSTE* inf,
                       LOGICAL_DEVICE* p_LD);
