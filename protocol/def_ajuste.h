#pragma once
// The record of one device item of the protocol part of a profile: setting,
// state, order, record kind or oscillography kind.

#include <cstdint>

struct DEF_AJUSTE {
  char NombreAjuste[512];
  int32_t TipoAjuste;
  int32_t IDTipoDatoLocal;
  int32_t IDTipoDatoRemoto;
  int32_t numero1;
  int32_t numero2;
  uint8_t n_conjunto;
  uint8_t n_grupo;
  uint8_t n_unidad;
  int32_t n_Orden;
  int32_t num_reg;
  int32_t ind_bit;
  int32_t offset;
  int32_t TipoConversion;
  int32_t idESL;
  char Parametros[1024];
  uint8_t ajuste_pedido;
  uint8_t PeticionAjusteCursada;
  int32_t tamanioajusteRemoto;
  int32_t tamanioajusteLocal;
  uint8_t inf_peticion;
  int32_t numero3;
};
