#pragma once
// The tables a settings request or send takes.

#include <cstdint>

// Table masks: bit 0 the settings without tables, bit t + 1 table t.
using MascaraTablas = uint64_t;
