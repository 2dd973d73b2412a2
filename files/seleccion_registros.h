#pragma once
// Which of a document's records an import hands over, by the kind of the
// list's request selection (its low three bits: all, first, last, between
// dates) and its two dates.

#include <vector>

#include "model/registros.h"

// Faults come sorted by start time (badly formatted dates first); the first
// and the last are taken from that order, and between dates keeps those
// whose trip time lies in the range, both ends included.
std::vector<FALTA_REG> SeleccionaFaltas(std::vector<FALTA_REG> faltas, const PETICION_REGISTROS& peticion);

// Historical records and events keep document order. The first is the
// earliest date, the last the latest, each the last in the document among
// equals; between dates keeps from <= date < to. Dates compare field by
// field, flags aside.
std::vector<HISTORICO_REG> SeleccionaHistoricos(const std::vector<HISTORICO_REG>& historicos,
                                                const PETICION_REGISTROS& peticion);
std::vector<SUCESO_REG> SeleccionaSucesos(const std::vector<SUCESO_REG>& sucesos, const PETICION_REGISTROS& peticion);
// <0, 0 or >0 as a is before, at or after b, field by field as unsigned.
int ComparaCamposFecha(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b);
