#pragma once
// Units of setting and status values: the range of a unit that suits the
// size of a value.

#include <vector>

#include "model/recursos.h"

// The range with that name (exact) and every range after it in its unit,
// from the first unit that has it; empty when none has it.
std::vector<tramo_unidad> BuscaTramosUnidad(const char* nombre, const LISTA_UNIDADES* lista);

// The range for a value: the first one while |valor| < 1 or the unit has one
// range; otherwise the last range whose scale against the first the value
// still reaches. *escala (chosen factor / first factor) is what the value is
// divided by before it is shown with the range's text. Empty ranges are
// reported and give no range and scale 1.
void EligeTramoUnidad(const std::vector<tramo_unidad>& tramos, double valor, tramo_unidad* elegido, double* escala);
