#pragma once
// The device family, read from fixed positions of the model code, and the
// pruning of modular (XUM) devices by the card positions they report: the
// branches of absent positions are discarded or removed, and those of half
// fitted ones lose their second board, so that nothing is asked of or sent
// to hardware that is not there.
//
// The pruning frees nodes. Every look-up goes through the rebuilt root lists;
// no node pointer is kept across a removal.

#include <cstddef>
#include <cstdint>

#include "model/logical_device.h"
#include "model/nodos.h"

// The device kind (TIPO_*) of a text laid out like nombre: the model code
// from position 4 on. familia (tam bytes, may be null) becomes "x_x", then
// the family code of the first matching row (three letters, or "57"). -1
// with no text or when no row matches; a code too short for a row's position
// does not match that row.
int32_t DameTipoEquipo(const char* nombre, char* familia, std::size_t tam);

// Copies the card positions of the device's entry in its session into
// pos_inf_matricula. A device without an entry is reported and keeps its
// table.
void CogeMatricula(LOGICAL_DEVICE* p_LD);

// Prunes the status and settings trees by pos_inf_matricula; a simulated
// device takes the pattern of index n mod 3 instead (absent, one board, both
// boards; letters 'I', 'V', 'X'). Unexpected kinds, types and card counts are
// reported and the pruning goes on.
void DescartaSegunMatricula(LOGICAL_DEVICE* p_LD);

// Position index n (0 to 31) keeps one board: the inputs and outputs 8 to 15
// of its status group are discarded, its input setting counts one card and
// its output setting drops the outputs above 8, whose new device size goes to
// the session manager. A position without its status group is left whole.
void DescartaRamaParcialmenteSiProcede(LOGICAL_DEVICE* p_LD, int32_t n);

// Position index n is absent: its status group and everything in it are
// discarded (skipped with solo_ajustes) and its logic settings group is
// removed.
void DescartaPosicion(LOGICAL_DEVICE* p_LD, int32_t n, bool solo_ajustes);

// Tells the session manager a setting's new device size.
void CambiaTamanioAjuste(NODO_AJUSTE* p_aju, int32_t tam);

// The consecutive positions 1, 2, ... whose settings group exists, at most
// 32.
int32_t CuentaPosiciones(LOGICAL_DEVICE* p_LD);
