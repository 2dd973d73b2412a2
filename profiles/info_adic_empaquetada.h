#pragma once
// The additional information of a profile element packed as one block for the
// device model: the record's fields one after the other, no gaps, no
// alignment; integers as 4 bytes little-endian, reals as 4-byte IEEE single
// precision, texts as their characters and one zero byte, bytes as they are,
// lists as their count followed by their entries. Each block holds the fields
// in the order in which the model reads them.

#include <cstdint>
#include <vector>

#include "profiles/arboles_perfil.h"

// Each replaces the block's contents and returns its size; a missing record
// or a type without a rule is reported and gives an empty block (size 0).
int32_t ConvierteInfoAdicAjustePrc(std::vector<uint8_t>& bloque, const AJUSTE_PRC* p_aju);
int32_t ConvierteInfoAdicEstadoPrc(std::vector<uint8_t>& bloque, const ESTADO_PRC* p_est);
int32_t ConvierteInfoAdicAccionPrc(std::vector<uint8_t>& bloque, const ACCION_PRC* p_acc);
