#pragma once
// What the record lists over a device's pointer list with a start-time
// column share beyond the common list base (the faults and the
// oscillography lists): the records in the list's order with their marks,
// as the base's refill takes them, and the time column's start/interval
// toggle.

#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "model/fechas.h"

// The records in the order given and, per row, whether its record is marked.
template <class R, class Marcado>
void RegistrosConMarcas(const std::vector<R*>& orden, Marcado marcado, std::vector<const void*>* registros,
                        std::vector<bool>* marcas) {
  registros->clear();
  marcas->clear();
  registros->reserve(orden.size());
  marcas->reserve(orden.size());
  for (const R* r : orden) {
    registros->push_back(r);
    marcas->push_back(marcado(*r));
  }
}

// The records of the device's list in the list's order (a stable sort with
// the list's "goes first" test) and, per row, whether its record is marked.
template <class R, class Precede, class Marcado>
void OrdenaConMarcas(const std::vector<R*>* lista, Precede precede, Marcado marcado,
                     std::vector<const void*>* registros, std::vector<bool>* marcas) {
  registros->clear();
  marcas->clear();
  if (lista == nullptr) return;
  std::vector<R*> orden(lista->begin(), lista->end());
  std::stable_sort(orden.begin(), orden.end(), precede);
  RegistrosConMarcas(orden, marcado, registros, marcas);
}

// The start/interval toggle of a time column. In interval mode it goes back
// to start times. Otherwise it goes to interval mode only with a focused
// record whose start time is valid (not badly formatted, a calendar date),
// which becomes the origin. False when nothing changed.
bool CambiaModoHora(bool* intervalo, FECHA_HORA_REG* origen, const FECHA_HORA_REG* inicio_foco);

// The header of the time column: the translated "Intervalo", right-aligned,
// in interval mode; otherwise the translated start header, left-aligned.
// The rows' cells follow the header's alignment.
void PonCabeceraHora(QTreeWidget* lista, int columna, bool intervalo, const char* cabecera_inicio);

// The cell text of a start time: "%d/%m/%Y %H:%M:%S.%s", or the time
// relative to the origin in interval mode.
std::string TextoHoraInicio(const FECHA_HORA_REG& f, bool intervalo, const FECHA_HORA_REG& origen);
