#pragma once
// The device form of status values and action echoes: how many bytes each
// takes, where it lives in the element's additional information, and how an
// answer of the device is stored by acronym into the status and actions
// trees. Also the translations between the device's (remote) numbers of
// signals and magnitudes and the program's local universal numbers.
//
// Bytes from the device are stored only when their count is exactly the
// size of what they fill; any other count is reported and stores nothing.

#include <cstdint>

#include "model/nodos.h"

// Status value portions of an EFLOAT_ANG_RE_IM element: its first and
// second 16-bit halves (real and imaginary parts).
constexpr int32_t PORCION_PARTE_1 = 1;
constexpr int32_t PORCION_PARTE_2 = 2;

// Size (0 when the type or portion has no value) and address (null then) of
// a status element's value.
int32_t Dame_tam_dato_COM_Estado(const NODO_ESTADO* p_estado, int32_t porcion);
uint8_t* DameDatosEstado(NODO_ESTADO* p_estado, int32_t porcion);

// Stores the bytes when recibido is set (and sets the received flag). False
// when the size does not match the portion's (reported) and nothing is
// stored.
bool AlmacenaValorEstado(NODO_ESTADO* p_estado, bool recibido, int32_t tamanio, const uint8_t* datos,
                         int32_t porcion);
// The first status element below the group (depth first) whose acronym is
// acro, stored whole, or the part of an EFLOAT_ANG_RE_IM element whose part
// acronym it is. An element of a type that has no value stops the walk
// (reported). True when found and stored.
bool AlmacenaValorRecibidoEstado(GRUPO_ESTADO* p_grp, bool recibido, int32_t tamanio, const char* acro,
                                 const uint8_t* datos);
// The transformation ratio of the element (factor), 4 bytes; another size
// stores nothing. The element finder is true when it found the element.
void AlmacenaFloatEstado(NODO_ESTADO* p_estado, int ignorado, int32_t tamanio, const uint8_t* valor);
bool AlmacenaValorFloatEstado(GRUPO_ESTADO* p_grp, bool recibido, int32_t tamanio, const char* acro,
                              const uint8_t* valor);

// Size and address of an action's echo (loc_rem REMOTO or LOCAL). An
// A_CONT_CERO_ECO action has no PC echo.
int32_t Dame_tam_dato_COM_ECO(const NODO_ACCION* p_accion);
uint8_t* DamePunteroEcoAccion(NODO_ACCION* p_accion, int32_t loc_rem);
// Stores one echo: the relay echo, and the PC echo when it is the first
// (A_SINCRONIZA: the PC echo always takes the PC clock). A missing echo
// (recibido false) is shown to the user.
void PasaAMemoriaEcos(NODO_ACCION* p_accion, bool recibido, int32_t tamanio, const uint8_t* datos);
// Stores an echo into the direct actions of the group: the first echo action
// with that acronym, and the bit of every logic command whose command record
// lists the element acronym. Always true.
bool AlmacenaEcoAccion(GRUPO_ACCIONES* p_grp, bool recibido, int32_t tamanio, const char* acro,
                       const uint8_t* datos);

// Number translations; the number comes back unchanged when no entry has it.
int32_t NumMagnitudRemotoALocal(int32_t num, const LOGICAL_DEVICE* p_LD);
int32_t NumMagnitudLocalARemoto(int32_t num, const LOGICAL_DEVICE* p_LD);
int32_t NumSenialRemotoALocal(int32_t num, const LOGICAL_DEVICE* p_LD);
int32_t NumSenialLocalARemoto(int32_t num, const LOGICAL_DEVICE* p_LD);

struct PAR_SENIAL_REMOTA {  // the local number and where its remote number is
  int32_t num_local;
  const int32_t* p_num_remoto;
};
struct PAR_SENIAL {
  int32_t num_local;
  int32_t num_remoto;
};
int32_t NumSenialRemotoALocalEnTabla(int32_t num, int32_t n, const PAR_SENIAL_REMOTA* pares);
int32_t NumSenialLocalARemotoEnTabla(int32_t num, int32_t n, const PAR_SENIAL* pares);
