#pragma once
// The record request that enters the protocol layer (events, faults,
// historicals) and its selection code on the wire.

#include <cstdint>

#include "comms/libCP30.h"
#include "model/fechas.h"
#include "protocol/def_ajuste.h"

class CProtocoloP30;

// Bits 0-2 of modo: 0 all, 1 the first, 2 the last, 3 between two dates;
// bit 3: pending records only. desde and hasta are read only between dates.
struct PETICION_REGS {
  int32_t modo = 0;
  int32_t reservado = 0;
  FECHA_HORA desde{};
  FECHA_HORA hasta{};
};

// The selection codes of a record request.
constexpr uint8_t SELECCION_TODOS = 133;               // with two zero time tags, or between the two dates
constexpr uint8_t SELECCION_PENDIENTES = 132;          // every pending record
constexpr uint8_t SELECCION_PRIMERO_PENDIENTE = 130;   // the first pending one
constexpr uint8_t SELECCION_ULTIMO_PENDIENTE = 131;    // the last pending one

// The selection code and the two time tags of a request: "all" and the
// pending selections send two tags of seven zero octets, "between dates" the
// two dates in device form. False for the selections a device does not take
// (first, last, pending between dates and every value beyond bit 3).
bool SeleccionPeticionRegs(const PETICION_REGS& peticion, uint8_t* codigo, uint8_t desde[TAM_CP56TIME2A],
                           uint8_t hasta[TAM_CP56TIME2A]);

// The device forms a record kind can name: TPFICHEROCP30, TPFICHEROCP127 and
// TPFICHEROPRO.
bool EsFormaRegistro(int32_t tipo);

// The start of an event or fault request: the object open with its profile
// read (code 1 or 2 otherwise), the record kind of that name of a device form
// (code 27 otherwise) and a selection the device takes (codigo_incompatible
// otherwise); the errors are recorded at the caller's line. Gives the kind,
// the selection code and the two time tags.
bool PreparaPeticionRegs(const CProtocoloP30& p, const char* nombre, const PETICION_REGS& peticion,
                         int codigo_incompatible, int linea, DEF_AJUSTE* info, uint8_t* codigo,
                         uint8_t desde[TAM_CP56TIME2A], uint8_t hasta[TAM_CP56TIME2A]);
