#pragma once
// The relay's traffic counters and its account of its own time, for
// benchmarks that compare a transfer with the time its bytes take on the line.

#include <sstream>
#include <string>

#include "tests/protocol/equipo_rele.h"

struct ContadoresRele {
  double entrada = 0;       // octets the relay received
  double salida = 0;        // octets it sent
  double intercambios = 0;  // request and answer pairs
  double repetidos = 0;     // questions heard again: the link tried once more
};

// The relay's counters since the last call.
inline ContadoresRele LeeContadores(prueba::ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("contadores"));
  std::string clave;
  ContadoresRele c;
  in >> clave >> c.entrada >> c.salida >> c.intercambios >> c.repetidos;
  return c;
}

// The relay's time since the last call, in microseconds: its own (from
// waking to read each question to its answer built, and how late each
// answer's last octet was handed to the line), and the line time it gave
// questions and answers.
struct TiemposPropiosRele {
  double propio_us = 0;
  double linea_us = 0;
};

inline TiemposPropiosRele LeeTiemposPropios(prueba::ReleProceso& rele) {
  std::istringstream in(rele.Pregunta("tiempos"));
  std::string clave;
  double respuestas = 0, oidas = 0, salidas = 0, retrasos = 0, despiertos = 0, lineas = 0;
  in >> clave >> respuestas >> oidas >> salidas >> retrasos >> despiertos >> lineas;
  TiemposPropiosRele t;
  t.propio_us = oidas - despiertos + retrasos;
  t.linea_us = lineas;
  return t;
}
