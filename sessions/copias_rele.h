#pragma once
// The device copies of settings that were known and no longer are: a read
// that did not get them, or a send whose outcome is unknown. Such a copy
// shows as not read; a send of the differences cannot tell whether the PC
// value differs there, and waits for a read that stores the copy again.

#include <cstdint>
#include <string>
#include <vector>

#include "model/nodos.h"

struct LOGICAL_DEVICE;

// The device copy of table t no longer holds a value; when it held one it
// is known to be unknown. The setting's difference is recounted.
void OlvidaCopiaRele(NODO_AJUSTE* p_aju, int32_t t);
// Table t's device copy held a value that is no longer known.
bool CopiaReleDesconocida(const NODO_AJUSTE* p_aju, int32_t t);
// A read stored table t's device copy: it is known again.
void CopiaReleLeida(const NODO_AJUSTE* p_aju, int32_t t);
// A send that stopped at a failure: in every table it may have changed
// (the tables of EnvioTablasAjustes not left as they were), the device copy
// of each value it sent there (the names of its list) is no longer known.
void OlvidaCopiasEnviadas(LOGICAL_DEVICE* p_LD, const std::vector<std::string>& nombres);
