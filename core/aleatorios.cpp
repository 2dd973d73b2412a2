#include "core/aleatorios.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/avisos.h"

namespace {

// rand() mod (maximo - minimo + 1), worked out in 64 bits: the full 32-bit
// range holds 2^32 values.
int64_t DesplazamientoAleatorio(int32_t minimo, int32_t maximo) {
  const int64_t rango = static_cast<int64_t>(maximo) - minimo + 1;
  return std::rand() % rango;
}

}  // namespace

int32_t AleatorioEntre(int32_t minimo, int32_t maximo) {
  if (minimo == maximo) return minimo;
  if (minimo > maximo) {
    AsercionFallida(__FILE__, __LINE__, "max > min");
    return minimo;
  }
  return static_cast<int32_t>(minimo + DesplazamientoAleatorio(minimo, maximo));
}

int32_t AleatorioEntrePaso(int32_t minimo, int32_t maximo, int32_t paso) {
  if (minimo == maximo) return minimo;
  if (minimo > maximo) {
    AsercionFallida(__FILE__, __LINE__, "max > min");
    return minimo;
  }
  int64_t r = DesplazamientoAleatorio(minimo, maximo);
  if (paso != 0) r -= r % paso;
  return static_cast<int32_t>(minimo + r);
}

bool AleatorioUnoDe(int32_t n) {
  if (n < 1) {
    AsercionFallida(__FILE__, __LINE__, "denom >= 1");
    n = 1;
  }
  return std::rand() % n == 0;
}

int32_t IndiceAleatorio(int32_t n) {
  if (n < 1) {
    AsercionFallida(__FILE__, __LINE__, "n >= 1");
    return -1;
  }
  return std::rand() % n;
}

float AleatorioDeLista(int32_t n, const float* valores) {
  const int32_t i = IndiceAleatorio(n);
  return i < 0 ? 0.0f : valores[i];
}

float AleatorioDecimal(float minimo, float maximo, float paso) {
  if (paso < 1e-9f) paso = (maximo - minimo) / 100;
  const float pasos = (paso / 3 + maximo - minimo) / paso;
  // Equal limits with no step give 0/0; limits the wrong way round a
  // negative count: no grid to draw from.
  if (!(pasos >= 1)) return minimo;
  // Any count above the generator's range draws the same as rand() itself.
  const int64_t n = pasos > 2147483648.0f ? int64_t{2147483648} : static_cast<int64_t>(pasos);
  const int64_t k = std::rand() % n;
  double valor = minimo;
  for (int64_t i = 0; i < k; ++i) valor += paso;

  // Five decimals at most: the sixth printed one is dropped.
  char texto[64];
  std::snprintf(texto, sizeof texto, "%f", static_cast<double>(static_cast<float>(valor)));
  const std::size_t largo = std::strlen(texto);
  if (largo > 0 && texto[largo - 1] >= '0' && texto[largo - 1] <= '9') texto[largo - 1] = '0';
  return std::strtof(texto, nullptr);
}

void VersionAleatoria(char* texto, std::size_t tam) {
  const int r = std::rand() % 1000;
  if (texto == nullptr || tam == 0) return;
  std::snprintf(texto, tam, "%02d.%02d", r / 100, r % 100);
}

char CaracterAleatorio(const char* texto) {
  const std::size_t largo = texto == nullptr ? 0 : std::strlen(texto);
  if (largo == 0) {
    AsercionFallida(__FILE__, __LINE__, "len > 0");
    return 0;
  }
  return texto[static_cast<std::size_t>(std::rand()) % largo];
}
