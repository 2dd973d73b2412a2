#pragma once
// The terms of the logic settings as they are printed and listed: which
// logical inputs a physical input of a DEDS setting carries, and how many of
// the OR and AND slots of a DSDSLEDS output or LED and of a DEDS8KVE logic
// input hold a signal. Always the PC copy: what the user is about to send.
//
// A term is a 32-bit slot: the option value in its low 16 bits (0 an empty
// slot) and the negated flag in bit 16.

#include <cstdint>
#include <string>
#include <vector>

#include "model/info_adic.h"

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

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

// ---- the terms as a printout shows them --------------------------------------------

struct TERMINO_LOGICA {
  bool negado = false;
  std::string texto;  // "07-<signal's text>"
};

// One programmed input, output, LED or logic input: its label, its OR terms
// and, for an equation, the AND terms and the gate joining both with what
// follows it (the time or memory). A physical input of a DEDS setting is an
// OR of logical inputs and nothing more.
constexpr int BLOQUE_ENTRADA_FISICA = 0;  // DEDS
constexpr int BLOQUE_SALIDA = 1;          // DSDSLEDS
constexpr int BLOQUE_LED = 2;             // DSDSLEDS
constexpr int BLOQUE_ENTRADA_LOGICA = 3;  // DEDS8KVE
struct BLOQUE_LOGICA {
  int clase = BLOQUE_ENTRADA_FISICA;
  std::string etiqueta;
  std::vector<TERMINO_LOGICA> terminos_or;
  std::vector<TERMINO_LOGICA> terminos_and;
  bool ecuacion = false;
  bool es_and = false;
  std::string detras;
};

// The blocks of a DEDS, DSDSLEDS or DEDS8KVE setting's PC copy that hold
// terms, in the order they print; none for another type.
std::vector<BLOQUE_LOGICA> BloquesLogicaPC(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* p_ajuste);
// The same of a value in the device form (the bytes a settings document
// carries in hexadecimal), read with the setting's texts and never stored in
// it. False when the bytes are not the setting's size or the type is
// another.
bool BloquesLogicaCom(const LOGICAL_DEVICE* p_LD, const NODO_AJUSTE* p_ajuste, const uint8_t* bytes,
                      int32_t tamanio, std::vector<BLOQUE_LOGICA>* bloques);
