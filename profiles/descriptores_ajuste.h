#pragma once
// The setting-type descriptors of a profile: the part of a setting line that
// follows the fields common to all settings, whose grammar depends on the
// setting type (option texts, bits, limits and step, options, masks, logic
// elements, addresses, a time of day).

#include <cstdint>

#include "core/Parser.h"
#include "profiles/info_adic_prc.h"

// True for the setting types a profile line may name; DSDS is one of them,
// although no profile can describe it.
bool EsTipoAjustePrc(int32_t tipo_aj);

// Reads the separator and the type's part of the line into a new record and
// leaves the stream at the start of the next data line. A type without a
// descriptor is reported, its line skipped, and the result is true with no
// record. On failure nothing is left allocated.
bool LeeInfoAdicAjustePrc(CFlujoTexto& f, int32_t tipo_aj, INF_ADIC_AJUSTE_PRC* inf, int& linea, int& campo);

// Frees a descriptor of that type with everything it points to (null allowed;
// a record read only in part is freed as well).
void LiberaDescriptorAjustePrc(int32_t tipo_aj, void* p);
