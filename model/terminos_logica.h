#pragma once
// The terms of the logic settings as they are printed and listed: which
// logical inputs a physical input of a DEDS setting carries, and how many of
// the OR and AND slots of a DSDSLEDS output or LED and of a DEDS8KVE logic
// input hold a signal. Always the PC copy: what the user is about to send.
//
// A term is a 32-bit slot: the option value in its low 16 bits (0 an empty
// slot) and the negated flag in bit 16.

#include <cstdint>

#include "model/info_adic.h"

// OR and AND slots of each record.
constexpr int32_t TERMINOS_OR_SALIDA = 8;
constexpr int32_t TERMINOS_AND_SALIDA = 8;
constexpr int32_t TERMINOS_OR_LED = 8;
constexpr int32_t TERMINOS_AND_LED = 1;
constexpr int32_t TERMINOS_OR_EDS8KVE = 4;
constexpr int32_t TERMINOS_AND_EDS8KVE = 4;

inline int32_t ValorTermino(uint32_t termino) {
  return static_cast<int32_t>(termino & 0xFFFFu);
}
inline bool TerminoNegado(uint32_t termino) {
  return (termino & (1u << 16)) != 0;
}

// The logical inputs assigned to physical input num_ED_fis (1-based); 0 for
// a number the setting has not.
int32_t CuentaFisicasDeLogica(const ADIC_EDS* p_adic_EDs, int32_t num_ED_fis);
// The filled slots of the record ind (0-based); both 0 for an index outside
// the setting.
void CuentaTerminosEds8Kve(const ADIC_EDS8KVE* p_adic_Eds8Kve, int32_t ind, int32_t* num_or, int32_t* num_and);
void CuentaTerminosLed(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and);
void CuentaTerminosSalida(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and);
