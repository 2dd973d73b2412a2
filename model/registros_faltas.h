#pragma once
// The faults list's records apart from its widget: a device's fault record
// (FALTA_COM) turned into the record the list, the report and the exports
// show (FALTA_REG), and the list's order.

#include <cstdint>

#include "model/registros.h"

struct LOGICAL_DEVICE;

// The device's fault record as the list shows it: magnitudes the device
// does not know are dropped, the fault-type and trip-type magnitudes become
// the record's two types, and the signals are paired (pickup, trip) by the
// device's signal table; the rest are the other signals. A count beyond its
// array is cut to it. The record comes marked, not saved.
void ConvierteFaltaCom(const LOGICAL_DEVICE* p_LD, FALTA_REG* p_falta, const FALTA_COM& com);

// Order of two fault records by the list's sort key (-5 the saved mark, -4
// start, -3 trip order, -2 end, -1 fault-type text); equal marks or texts go
// by start time, always ascending. Negative when a goes first.
int ComparaFaltas(const FALTA_REG& a, const FALTA_REG& b, int32_t campo, bool ascendente);
