#pragma once
// The leaves of the status and actions trees. Each takes its texts and codes
// from the session manager's profile questions (preguntas_gestor.h) and reads
// its packed additional information into a record of its type; the status
// records hold the value a status request stores, the action records the
// echoes (valores_estado.h).

#include <cstdint>

#include "model/logical_device.h"
#include "model/nodos.h"

// The new node; structural mismatches with the profile (level, parent chain,
// block size) are reported and the node is built all the same.
NODO_ESTADO* ConstruyeEstado(const char* acro, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_ESTADO* p_padre);
// An A_TABLA_ACTIVA action becomes the device's active-table action (a
// second one is reported and replaces the first).
NODO_ACCION* ConstruyeAccion(const char* acro, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_ACCIONES* p_padre);

// The record of a status or action type from its packed block (inf->p null
// for an unknown type, which is reported). A block cut short, a text longer
// than its field or a count beyond the record's room is reported and the
// record keeps what fits; a block not used up exactly is reported. True when
// the block was read whole and exactly.
bool LeeInfoAdicEstado(int32_t tipo_est, const uint8_t* bloque, int32_t tam, INF_ADIC_ESTADO* inf);
// A logic command's text comes from the device's command table (p_LD may be
// null: no table).
bool LeeInfoAdicAccion(int32_t tipo_acc, const uint8_t* bloque, int32_t tam, INF_ADIC_ACCION* inf,
                       const LOGICAL_DEVICE* p_LD);

// The option a logic command starts at: the number of the last three digits
// of its acronym when it ends in '_' and three digits, else 226.
int32_t ValorInicialMandoLogico(const char* acro);
