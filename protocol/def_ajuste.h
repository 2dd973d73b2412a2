#pragma once
// The record of one device item of the protocol part of a profile: setting,
// state, order, record kind or oscillography kind.

#include <cstddef>
#include <cstdint>

// Room of the texts of the tables, terminator included.
constexpr std::size_t kTamNombreAjuste = 512;
constexpr std::size_t kTamParametros = 1024;
constexpr std::size_t kTamTextoMagnitud = 1024;

// One device item: a setting, state, order, record kind or oscillography kind.
struct DEF_AJUSTE {
  char NombreAjuste[kTamNombreAjuste] = {};
  int32_t TipoAjuste = -1;
  int32_t IDTipoDatoLocal = -1;
  int32_t IDTipoDatoRemoto = -1;
  int32_t numero1 = 0;
  int32_t numero2 = 0;
  uint8_t n_conjunto = 0;
  uint8_t n_grupo = 0;
  uint8_t n_unidad = 0;
  int32_t n_Orden = 0;
  int32_t num_reg = -1;
  int32_t ind_bit = -1;
  int32_t offset = 0;
  int32_t TipoConversion = 0;
  int32_t idESL = 0;
  char Parametros[kTamParametros] = {};
  uint8_t ajuste_pedido = 0;
  uint8_t PeticionAjusteCursada = 0;
  int32_t tamanioajusteRemoto = -1;
  int32_t tamanioajusteLocal = -1;
  uint8_t inf_peticion = 0;
  int32_t numero3 = 0;
};
