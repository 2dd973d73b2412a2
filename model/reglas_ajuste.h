#pragma once
// Rules that bring the PC copy of some settings back into the ranges other
// settings allow, by device kind: the oscillography length of XUM devices,
// the ordered threshold pairs of SEF devices and the unit-conditioned ranges
// of devices with KVE-style selectors. They run after values of a table
// change in bulk and after single edits.

#include <cstdint>

#include "model/logical_device.h"

// Applies the rules of the device's kind to every setting for one table.
void AplicaCondicionesPorTabla(LOGICAL_DEVICE* p_LD, int32_t ind_tabla);
// The rule of the device's kind for one setting and table.
void AplicaReglasAjustePorTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// Lowers the PC value of "IAJSOSCCICPF" to the largest length the number of
// records ("IAJSOSCNUM") allows on the device's model. A limit of 0 (model
// or count unknown) leaves the value.
void AjustaOsciloCicpf(NODO_AJUSTE* p_ajuste);
// The largest oscillography length in cycles for num_registros records on the
// device's model, from the model code of its session entry; 0 (reported) for
// a model without a limit table or a count outside 2 to 16.
int32_t DameLimiteOsciloPorModelo(int32_t num_registros, const LOGICAL_DEVICE* p_LD);

// Keeps the PC values of the threshold pairs ordered: a minimum at least a
// tenth of its step below its maximum, else one step below it; a maximum the
// same above its minimum. Other settings are left alone.
void CompruebaParesMinMax(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// Sorts n entries by their low 16 bits, ascending, those whose low 16 bits
// are 0 last.
void OrdenaEnteros(int32_t n, uint32_t* entradas);

// Gives every logic command of the group's element list whose echo has
// arrived and whose current option is not allowed in its state the first
// option that is, or none (INDICE_NINGUNO).
void AjustaMandoActualAcciones(GRUPO_ACCIONES* p_grp);
