#pragma once
// Building the device models of a session: one LOGICAL_DEVICE per device of
// the session manager's session, filled from the profile questions
// (preguntas_gestor.h), the device's CFG file and the program's
// configuration, with its settings, status and actions trees built group by
// group.
//
// Memory that cannot be had ends a build cleanly: what was built for it is
// freed, nothing is left half built, and the caller is told (false).

#include <cstdint>

#include "model/logical_device.h"
#include "model/sesion_ext.h"

// Builds every device of the session record (its session name and
// description first) and appends them to p_lds in device order; modo is the
// value the session's opener passes. False when memory ran out: every device
// this call built is freed again, and no record is left in p_lds.
bool AnadeLDsSesion(SESION_EXT* p_ses, int32_t modo);
// Fills one allocated device record. False when memory ran out: what the
// record holds then is freed as any device's (LiberaEquipoLD, sesiones_ui.h).
bool InicializaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_EXT* p_ses);

// The signal selection table of a HAZ or PUQ device (p_s_m, num_s_m): a
// row per signal and then per magnitude, in table order, each tied to the
// first status element of the root's list that shows it, with its sort
// state and muestra_seniales (simulations, and live sessions opened with
// modo 1). False, with no table, when it could not be had.
bool ConstruyeTablaSeleccion(LOGICAL_DEVICE* p_LD, SESION_INT* ses, int32_t modo);

// ---- the trees

// The whole tree from its root (level 0, no parent); null when the profile
// has no such tree, or when memory ran out.
GRUPO_ESTADO* ConstruyeArbolEstado(LOGICAL_DEVICE* p_LD, SESION_INT* ses);
GRUPO_AJUSTES* ConstruyeArbolAjustes(LOGICAL_DEVICE* p_LD, SESION_INT* ses);
GRUPO_ACCIONES* ConstruyeArbolAcciones(LOGICAL_DEVICE* p_LD, SESION_INT* ses);

// One group and, recursively, its children in profile order. A kind, level
// or parent chain the profile does not bear out is reported and the group
// built all the same; null only when memory ran out (nothing of the group is
// left then).
GRUPO_ESTADO* ConstruyeGrupoEstado(const char* acro, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                                   SESION_INT* ses, GRUPO_ESTADO* p_padre);
GRUPO_AJUSTES* ConstruyeGrupoAjustes(const char* acro, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                                     SESION_INT* ses, GRUPO_AJUSTES* p_padre);
GRUPO_ACCIONES* ConstruyeGrupoAcciones(const char* acro, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                                       GRUPO_ACCIONES* p_padre);

// One child of a group into *hijo, by the kind the session manager gives its
// acronym: a group or a leaf. Any other kind is reported ("FALSE") and the
// entry stays empty ({0, null}); the group builders do not hang such an
// entry. False only when memory ran out.
bool ConstruyeHijoEstado(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                         SESION_INT* ses, GRUPO_ESTADO* p_padre);
bool ConstruyeHijoAjustes(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                          SESION_INT* ses, GRUPO_AJUSTES* p_padre);
bool ConstruyeHijoAcciones(const char* acro, ELEM_AGR* hijo, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                           GRUPO_ACCIONES* p_padre);

// For tests of the paths above: the n-th allocation the build makes from now
// on fails (0: none does). Covers the build's own records: device records,
// groups, child arrays, the stand-alone active-table action, the record
// lists, the event types and the selection table.
void FijaFalloAsignacionConstruccion(int64_t n);
