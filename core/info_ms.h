#pragma once
// The layouts of the XUM family's own oscillography records: for each model
// (number, sub-model letter, feature code) the bars, positions and recorded
// digital-channel groups, and the names of the digital channels. The
// converters to COMTRADE and the channel choice read them.

#include <cstdint>

// The model of a device as its oscillography records know it. Callers start
// from an unknown model: a character of the model code that names no model
// leaves its field as it was.
struct MODELO_OSC {
  int32_t mod = -1;   // 3, 10, 11 or 12
  int32_t smod = -1;  // the sub-model letter 'A', 'C' or 'E'
  int32_t feat = 0;   // 3 for the models that carry a fourth word per sample
};

// A digital channel: its name key for the translator ("Key {}|arg|arg"),
// empty when the channel is not in use, and its number among the named
// channels once its table is numbered (0 before).
struct DIGITAL_MS {
  const char* nombre;
  int32_t num_dig;
};

struct INFO_MS {
  int32_t mod;
  int32_t smod;
  int32_t feat;
  int32_t param1;         // bars
  int32_t param2;         // positions
  int32_t num_digitales;  // digital count (equal to the positions)
  int32_t param4;         // 16-channel groups of the digital table in use
  int32_t num_digs_real;  // named channels among those groups; 0 until counted
  DIGITAL_MS* digitales;
  int32_t tam_tabla_digs;  // rows of the digital table, a multiple of 16
};

// The model from the device's model code: character 11 the number ('3' 3,
// 'A' 10, 'B' 11, 'C' 12), character 2 the sub-model ('A', 'C', 'E'),
// character 0 the feature ('D', 'E', 'F' give 3, anything else 0). A number
// or sub-model character that is another one, or that the text is too short
// to hold, is reported and leaves its field.
void ObtenModeloOsc(const char* matricula, MODELO_OSC* modelo);

// The row of the model; traced, reported and null when there is none.
INFO_MS* BuscaInfoMs(const MODELO_OSC* modelo);

// The fields of the model's row; 0 (reported) for a model without a row.
int32_t InfoMsParam1(const MODELO_OSC* modelo);
int32_t InfoMsParam2(const MODELO_OSC* modelo);
int32_t InfoMsNumDigitales(const MODELO_OSC* modelo);
int32_t InfoMsParam4(const MODELO_OSC* modelo);

// The named channels among the groups the model uses. The first call numbers
// them in its table (1, 2, ... in row order, the empty rows skipped) and keeps
// the count; later calls give the count kept.
int32_t InfoMsNumDigsReal(const MODELO_OSC* modelo);

// Row posicion of the model's digital table; null (reported) beyond it.
DIGITAL_MS* ObtenDigitalInfoMs(int32_t posicion, const MODELO_OSC* modelo);

// 16-bit words per sample: 4 when bit 0 of feat is set, else 3.
int32_t TamMuestraPorFeat(int32_t feat);

// Numbers the named rows among the first num_elems of a digital table (a
// count that is not a multiple of 16 is reported) and gives their count.
int32_t NumeraTablaDigitales(int32_t num_elems, DIGITAL_MS* tabla);

// The counts and numbers back to their state at start-up (for tests).
void ReiniciaInfoMs();
