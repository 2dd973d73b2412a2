#pragma once
// Editing the logic blocks of a DSDSLEDS setting (its outputs and LEDs) and
// of a DEDS8KVE setting (its logic inputs) the way the logic-blocks form
// does it, without any window: which block is shown, what it holds in
// either copy, and each edit of the PC copy. The form calls these and then
// repaints; every edit function answers whether it changed the record, and
// touches nothing when the setting, the block or the term does not exist.
//
// A term is a 32-bit word: the signal number in bits 0 to 15 (0 an empty
// term) and the negation in bit 16.

#include <cstdint>
#include <string>
#include <vector>

#include "model/info_adic.h"
#include "model/nodos.h"

// What the form shows: cur_tipo of a DSDSLEDS setting.
constexpr int32_t en_sds = 0;
constexpr int32_t en_leds = 1;

enum class ClaseBloque { Ninguno, Salida, Led, Entrada };

// One block record of one copy, seen through its fields; the pointers go
// into the setting's record. Null pointers for the fields the kind lacks.
struct BLOQUE_LOGICO {
  ClaseBloque clase = ClaseBloque::Ninguno;
  uint32_t* terminos_or = nullptr;
  int32_t num_or = 0;
  uint32_t* terminos_and = nullptr;
  int32_t num_and = 0;
  int32_t* or_and = nullptr;
  int32_t* tiempo = nullptr;      // tenths of a second; outputs and LEDs
  int32_t* memorizado = nullptr;  // LEDs
};

// True for the two setting types the form edits, with their record.
bool EsAjusteBloques(const NODO_AJUSTE* p_ajuste);
// Whether the copy (REMOTO, LOCAL) of the setting's single value exists.
bool HayValorBloques(const NODO_AJUSTE* p_ajuste, int32_t copia);

// The kind of block shown: the inputs of a DEDS8KVE setting, else the
// outputs or LEDs by cur_tipo. Ninguno for another setting.
ClaseBloque ClaseActual(const NODO_AJUSTE* p_ajuste);
// How many blocks of the kind the setting has (0 for a kind it has not).
int32_t NumBloques(const NODO_AJUSTE* p_ajuste, ClaseBloque clase);
// The number of block ind of the kind (the output, LED or input number).
int32_t NumeroBloque(const NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind);
// The stored index of the block shown of the kind; -1 when it names no
// block of the setting.
int32_t IndiceBloque(const NODO_AJUSTE* p_ajuste, ClaseBloque clase);
int32_t IndiceBloqueActual(const NODO_AJUSTE* p_ajuste);
// Puts back into range what a record may hold from elsewhere: an unknown
// cur_tipo shows outputs, an index outside the blocks the first one.
void CompruebaCursorBloques(NODO_AJUSTE* p_ajuste);
// Shows block ind of the kind (a LED of a DSDSLEDS switches it to LEDs);
// false, touching nothing, for a block the setting has not.
bool EligeBloque(NODO_AJUSTE* p_ajuste, ClaseBloque clase, int32_t ind);

// Block ind of the kind in the copy; false (and *bloque empty) when the
// setting has no such block or no record for the copy.
bool DameBloque(NODO_AJUSTE* p_ajuste, int32_t copia, ClaseBloque clase, int32_t ind, BLOQUE_LOGICO* bloque);
// The block shown, in the copy.
bool DameBloqueActual(NODO_AJUSTE* p_ajuste, int32_t copia, BLOQUE_LOGICO* bloque);

// The signals the terms of the kind shown may name: the input options of a
// DEDS8KVE, the output or LED options of a DSDSLEDS by cur_tipo.
const OPCION_ENUM* OpcionesSenialActuales(const NODO_AJUSTE* p_ajuste, int32_t* num);
// "%02d-%s": the term's signal number and its option text among the kind
// shown ("<<!!op=%d >>" for a number without option).
std::string TextoSenialBloque(const NODO_AJUSTE* p_ajuste, int32_t senial);

// The time choices of the kind: outputs 0 to 200, LEDs 0 to 50 (tenths);
// text "%d.%d" seconds, the LEDs' 0 "NO" (untranslated); none for inputs.
struct OPCION_TIEMPO {
  int32_t valor;
  std::string texto;
};
std::vector<OPCION_TIEMPO> OpcionesTiempoBloque(ClaseBloque clase);

// ---- edits of the PC copy of the block shown ------------------------------
// Each needs the PC copy (HayValorBloques LOCAL) and the block shown.

// The gate: VAL_OR or VAL_AND; another value is refused.
bool PonPuertaBloque(NODO_AJUSTE* p_ajuste, int32_t or_and);
// The time of the output or LED shown; a value outside its choices is refused.
bool PonTiempoBloque(NODO_AJUSTE* p_ajuste, int32_t tiempo);
// The memorised flag of the LED shown.
bool PonMemorizadoBloque(NODO_AJUSTE* p_ajuste, bool memorizado);
// A double click on term indice of the OR (en_and false) or AND list: a
// term that names a signal is emptied, an empty one takes senial (refused
// when senial is not above 0). The negation stays.
bool AlternaTerminoBloque(NODO_AJUSTE* p_ajuste, bool en_and, int32_t indice, int32_t senial);
// A drop of senial on the terms of a list: each takes the number and keeps
// its negation. Indices outside the list are skipped; false when none is in.
bool PonSenialTerminosBloque(NODO_AJUSTE* p_ajuste, bool en_and, const std::vector<int32_t>& indices,
                             int32_t senial);
// A press on the negation of term pulsado: it is inverted; when the term is
// among the selected ones, every selected term takes its new negation.
bool InvierteNegacionBloque(NODO_AJUSTE* p_ajuste, bool en_and, int32_t pulsado,
                            const std::vector<int32_t>& seleccionados);

// On TIPO_XUM and TIPO_SEF devices the terms of a DSDSLEDS setting stay
// sorted (ascending signal, empty terms last): every output's OR and AND
// terms and every LED's OR terms and AND term, in each copy that exists.
// True when the device is of such a kind and the setting a DSDSLEDS.
bool OrdenaTerminosSdsLeds(NODO_AJUSTE* p_ajuste);
