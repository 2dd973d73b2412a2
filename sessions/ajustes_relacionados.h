#pragma once
// Checks of settings that are valid only together (port numbers, RSTP timers,
// voltage bands, winding and current-group assignments). A device profile
// names the checks of its model and the settings each one reads; every check
// reads the PC copy (table 0), so it judges what the user is about to send or
// save, and never changes a setting.
//
// Outcomes the checks' rules leave open, fixed here:
// - CHKRECWINDOWFRAME with a window frame of 0: the interval passes only when
//   it is 0 too (0 is the only multiple of 0); nothing is divided by 0.
// - CHKSETTINGSWINDING with a value outside its winding's table: that
//   winding takes no current group, as the tables' own "0" entries do.
// - CHKSTATICROUTESETTINGS, ISGREATERTHAN and ISGREATERTHANOREQUALTO with an
//   absent setting: the pair is not compared (their messages name both).
// - CHKLDCPORTRXCURRSETTINGS reads 0 for an absent setting, as the checks do
//   by default; 0 is never a group it compares, so such a pair passes.
// - A value is read by the kind of the setting: a setting of another type
//   reads 0 (false), as an absent one does; reals are truncated with clamping
//   and a NaN counts as 0.

#include <cstddef>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recursos.h"

constexpr std::size_t TAM_MENSAJE_RELACIONADOS = 512;

// Runs one check against a settings tree: 1 passed, 0 failed, -1 could not
// run (the first parameter names a setting with no PC value in any table). On
// 0 and -1 the message (TAM_MENSAJE_RELACIONADOS bytes, the caller's) holds
// the translated reason, cut to the buffer at a character boundary; a name
// that is no known check passes.
int CompruebaAjustesRelacionados(const VALIDACION_RELACIONADA* p_val, GRUPO_AJUSTES* p_raiz, char* mensaje);

// Every check of the device in order, as the "Validar" command runs them: a
// check that fails adds "ERROR <check>: <reason>" and the next one runs; one
// that cannot run adds "ERROR: <reason>" and ends the run. True when every
// check passed.
bool ValidaAjustesRelacionados(LOGICAL_DEVICE* p_LD, std::vector<std::string>* errores);
