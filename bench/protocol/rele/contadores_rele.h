#pragma once
// The relay's traffic counters, for benchmarks that compare a transfer with
// the time its bytes take on the line.

#include <sstream>
#include <string>

#include "tests/protocol/equipo_rele.h"

struct ContadoresRele {
  double entrada = 0;       // octets the relay received
  double salida = 0;        // octets it sent
  double intercambios = 0;  // request and answer pairs
};

// The relay's counters since the last call.
inline ContadoresRele LeeContadores(prueba::ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("contadores"));
  std::string clave;
  ContadoresRele c;
  in >> clave >> c.entrada >> c.salida >> c.intercambios;
  return c;
}
