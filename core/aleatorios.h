#pragma once
// Values the simulated sessions make up: settings within their limits and on
// their step grid, states, faults and records. All draw from the C run-time
// generator rand(), so a run with the same seed repeats the same values.

#include <cstddef>
#include <cstdint>

// minimo + rand() mod (maximo - minimo + 1); the limit itself when both are
// equal, without drawing. A minimum above the maximum is reported and gives
// the minimum.
int32_t AleatorioEntre(int32_t minimo, int32_t maximo);
// As AleatorioEntre, the drawn offset rounded down to a multiple of paso (a
// step of 0 leaves it as drawn).
int32_t AleatorioEntrePaso(int32_t minimo, int32_t maximo, int32_t paso);
// True with probability 1 / n; n below 1 is reported and counts as 1.
bool AleatorioUnoDe(int32_t n);
// One of the n values; n below 1 is reported and gives 0.
float AleatorioDeLista(int32_t n, const float* valores);
// A value on the grid minimo + k * paso (k from 0 to n - 1) with at most five
// decimals; a step below 1e-9 becomes a hundredth of the range. The minimum
// when the grid holds no step.
float AleatorioDecimal(float minimo, float maximo, float paso);
// "%02d.%02d", 00.00 to 09.99, into texto of tam bytes.
void VersionAleatoria(char* texto, std::size_t tam);
// A character of the text; an empty text is reported and gives 0.
char CaracterAleatorio(const char* texto);

// Index rand() mod n for the lookups below; -1 (reported) for n below 1.
int32_t IndiceAleatorio(int32_t n);

// The value of one of the n options of an enumerated setting (records with a
// member valor); n below 1 is reported and gives 0.
template <typename Opcion>
int32_t AleatorioDeTabla(int32_t n, const Opcion* opciones) {
  const int32_t i = IndiceAleatorio(n);
  return i < 0 ? 0 : opciones[i].valor;
}
