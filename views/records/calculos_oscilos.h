#pragma once
// What the oscillography list works out without a window: the samples an
// XUM-kind device keeps per record, the start time of its records (it gives
// the trigger), the bytes a sample of a channel choice takes, the list's
// order, the merge of new records, the save name and the viewer's start.

#include <cstdint>
#include <string>
#include <vector>

#include "core/info_ms.h"
#include "model/oscilos.h"

// Samples per record of an XUM-kind device keeping n records, by its model
// (mod 3 its own row, else the row of the sub-model letter, A and C split by
// mod 12). A count or a letter outside the table is reported and gives 0.
int32_t MuestrasOscXUM(const MODELO_OSC& modelo, int32_t n);

// The device gave the trigger as the record's start: the trigger takes it
// (known), and the start moves back by the samples before the trigger,
// c = 96 while the cycles P are unknown (-1), else S - 48 x P; nothing moves
// when c <= 0. 48 samples a cycle, at 60 Hz for frequency code 1, else 50.
void InicioOscXUM(INFO_OSC* osc, int32_t muestras, int32_t ciclos);

// Bytes per sample of an XUM-kind request: 2 x (P4 + p x (3 + (feat & 1)) +
// b x 12), p and b the positions and bars chosen among the model's.
int32_t BytesMuestraOsc(const SEL_CANALES_OSC& sel, const MODELO_OSC& modelo);

// The list's order by sort key (0 state, 1 start, 2 trigger, 3 frequency
// code, 4 base path); descending reverses the key, not the ties of keys 0
// and 3, which go by start time ascending.
int ComparaOscilos(const INFO_OSC& a, const INFO_OSC& b, int32_t campo, bool ascendente);
// The records in that order (stable: equal records keep their places), each
// date worked out once per record rather than on every comparison.
std::vector<INFO_OSC*> OrdenaOscilos(const std::vector<INFO_OSC*>& lista, int32_t campo, bool ascendente);

// Copies of the new records join the list unless a listed record starts at
// the same time (two invalid starts are the same); every listed record is
// unmarked first, the new ones keep their mark. How many were repeats.
int AnadeOscilosLista(std::vector<INFO_OSC*>* lista, const std::vector<INFO_OSC>& nuevos);

// A saved name without its extension: cut at the last '.' after the last
// folder separator.
std::string QuitaExtensionOsc(const std::string& path);

// The viewer that takes no arguments on XUM-kind records: "Wavescope.exe"
// as the program's file name, case ignored.
bool EsVisorSinArgumentos(const std::string& programa);

// Starts the program with its argument vector (no shell), detached: nothing
// waits for it, it leaves no zombie and inherits no open files beyond the
// standard ones. 0, or the system error number when it cannot be started.
int LanzaVisor(const std::string& programa, const std::vector<std::string>& argumentos);
