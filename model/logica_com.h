#pragma once
// The device form of the logic settings (DEDS, DSDS, DLEDS, DSDSLEDS,
// DEDS8KVE): their size in a communication buffer and the converters between
// that byte layout and the structured records of the setting, in both
// directions. A buffer whose size is not the setting's is reported and
// refused before anything is read or written, so a device answer can never
// make a converter run past either side.

#include <cstdint>

#include "model/nodos.h"

// Direction of a converter.
constexpr int BUFFER_A_DATOS = 0;
constexpr int DATOS_A_BUFFER = 1;

// Records of the DSDS and DLEDS buffers and their size.
constexpr int32_t MAX_REGS_SDS = 256;
constexpr int32_t MAX_REGS_LEDS = 128;
constexpr int32_t TAM_REG_SDS_LEDS = 276;
// Room of each OR and AND list, and of the outputs, LEDs and inputs of the
// DSDSLEDS and DEDS8KVE records.
constexpr int32_t MAX_REFS_LISTA = 32;
constexpr int32_t MAX_ELEMS_LOGICA = 64;

// Reference of a logic list: signal number, its flag, and the bits the
// DSDS and DLEDS encoders set.
constexpr uint32_t REF_NUMERO = 0xFFFFu;
constexpr uint32_t REF_NINGUNA = 0xFFFFu;
constexpr uint32_t REF_FLAG = 1u << 16;
constexpr uint32_t REF_BITS_20_23 = 0x00F00000u;

// Size in a communication buffer of a logic setting's value: DEDS
// num_EDs_log_comms + 2, DSDS 70,656, DLEDS 35,328, DSDSLEDS 20 x outputs +
// 12 x LEDs, DEDS8KVE 18 x inputs. 0 (reported) for another type, a missing
// record or a count outside the record's room.
int32_t Dame_tam_dato_COM_Logica(const NODO_AJUSTE* p_ajuste);

// The outputs (LEDs) of table ind_tabla in one copy of a DSDS or DLEDS
// setting. Each copy holds the tables one after another, every table all the
// outputs of the setting, so tables never overlap. Null (reported) for a
// table outside the copies or another type.
SALIDA_LOGICA* DameSalidasTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem);

// The converters. tamanio must be Dame_tam_dato_COM_Logica of the setting;
// direccion is DATOS_A_BUFFER or BUFFER_A_DATOS; loc_rem (REMOTO or LOCAL)
// chooses the copy to decode into (DEDS, DSDSLEDS and DEDS8KVE always encode
// from the PC data). False, nothing touched, when refused.
//
// DEDS: byte L - 1 carries the input assigned to the logical input whose
// num_log is L, bit 7 its flag. Decoding into the PC copy keeps only inputs
// the device has.
bool ConvierteEdsCom(ADIC_EDS* p_adic_EDs, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                     int direccion, int32_t loc_rem);
// DSDS and DLEDS: p_datos is the table's block of outputs (LEDs), one
// 276-byte record each. Encoding sets bits 20-23 of every reference in the
// data itself; decoding fills the references past the record's count with
// 0xFFFF (DSDS also clears their flag).
bool ConvierteSdsCom(SALIDA_LOGICA* p_datos, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                     int direccion);
bool ConvierteLedsCom(SALIDA_LOGICA* p_datos, uint8_t* buffer, const NODO_AJUSTE* p_ajuste, int32_t tamanio,
                      int direccion);
// DSDSLEDS: 20 bytes per output, then 12 per LED, references in byte form.
bool ConvierteSdsLedsCom(ADIC_SDSLEDS* p_adic_SdsLeds, uint8_t* buffer, const NODO_AJUSTE* p_ajuste,
                         int32_t tamanio, int direccion, int32_t loc_rem);
// DEDS8KVE: nine 16-bit words per input, references in word form. Another
// direction does nothing.
bool ConvierteEds8KveCom(ADIC_EDS8KVE* p_adic_Eds8Kve, uint8_t* buffer, const NODO_AJUSTE* p_ajuste,
                         int32_t tamanio, int direccion, int32_t loc_rem);
