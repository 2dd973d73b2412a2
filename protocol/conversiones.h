#pragma once
// Conversion of one item's value between its local form and its device form:
// the plain conversions by data type and the profile conversions by the
// item's conversion kind. They return false on failure and leave the
// last-error record to their callers. The destination is re-allocated (its
// valido kept); the source is read only within its tamanio, by its data type,
// and never freed.

#include <cstdint>

#include "protocol/dato_ajuste.h"
#include "protocol/def_ajuste.h"

class CProtocoloP30;
struct LOGICAL_DEVICE;

// The numbering of an open protocol object; the universal offsets come from
// its logical device (0 without one).
NUMERACION_P30 NumeracionP30(const CProtocoloP30& protocolo);

bool ConvertirLocal2Remoto(CDatoAjuste* local, CDatoAjuste* remoto, const DEF_AJUSTE& info);
bool ConvertirRemoto2Local(CDatoAjuste* local, CDatoAjuste* remoto, const DEF_AJUSTE& info);
bool fcnConversionLocal2Remoto(const DEF_AJUSTE& info, CDatoAjuste* local, CDatoAjuste* remoto,
                               const NUMERACION_P30& numeracion);
bool fcnConversionRemoto2Local(const DEF_AJUSTE& info, CDatoAjuste* local, CDatoAjuste* remoto,
                               const NUMERACION_P30& numeracion);
