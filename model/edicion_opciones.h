#pragma once
// Accepting a choice for a setting of an option list (booleans, single bits,
// enumerations and unit-conditioned enumerations): the option's value goes
// into one table of the PC copy in the type's width, is recorded, and the
// settings a selector conditions follow it. Several settings of one type can
// take the same choice at once.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/info_adic.h"
#include "model/nodos.h"

// Width in bytes of the value a choice stores for the type: 1, 2 or 4;
// 0 for a type that is not chosen from a list.
int32_t AnchoOpcionAjuste(int32_t tipo_aj);

// The PC value of table ind_tabla read in the type's width (unsigned); none
// when the type or the table has none.
std::optional<int32_t> LeeOpcionAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// The options a unit-conditioned enumeration lists in a table: those of the
// unit its selector holds in the PC copy, or the selector's fallback when the
// copy holds none there. A unit other than 0 or 1 is reported and lists set 1.
struct OpcionesUnidad {
  int32_t unidad = 1;
  const OPCION_ENUM* ops = nullptr;
  int32_t num_ops = 0;
};
OpcionesUnidad DameOpcionesUnidad(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

struct FinOpcion {
  bool aceptada = false;
  // The per-table rules of the whole device ran: the owner must repaint.
  bool repinta = false;
};

// Accepts the option of value `valor` (none when the list holds no
// selection) for p_ajuste in table ind_tabla of the PC copy. With a
// selection of two settings or more `confirma(n)` is asked first; a refusal
// or a missing option stores and records nothing in any setting and the
// edit ends as cancelled. Otherwise each setting of the selection of the
// same type (the edited one first) takes the value in its width, is
// recorded, and a changed enumeration selector carries the change to the
// settings it conditions; "IAJSOSCNUM" on an XUM device re-applies the
// per-table rules whether it changed or not.
FinOpcion AceptaOpcionAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, std::optional<int32_t> valor,
                             const std::vector<NODO_AJUSTE*>* p_vec_ajs, const std::function<bool(int)>& confirma);
