#pragma once
// Record dates as sort keys: the order of ComparaFechasRegistro from a key
// worked out once per record, for sorting and matching many records without
// converting a date on every comparison.

#include <cstdint>

#include "model/fechas.h"

// rango 0 badly formatted, 1 not a valid date, 2 a date at instante.
struct CLAVE_FECHA_REG {
  int rango;
  int64_t instante;
  bool operator==(const CLAVE_FECHA_REG&) const = default;
};
CLAVE_FECHA_REG ClaveFechaRegistro(const FECHA_HORA_REG& f);
// As ComparaFechasRegistro on the dates the keys come from.
int ComparaClavesFecha(const CLAVE_FECHA_REG& a, const CLAVE_FECHA_REG& b, int ascendente);
