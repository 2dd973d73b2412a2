#pragma once
// The records a live session receives from the protocol layer turned into
// the records of the device's lists, and back: fault records, historical
// records and the request of the record views. Numbers of the device's own
// numbering become local through the device's signal and magnitude tables;
// a number those tables lack stays as it was.

#include <cstddef>
#include <cstdint>

#include "model/falta_p30.h"
#include "model/fechas.h"
#include "model/registros.h"

struct LOGICAL_DEVICE;

// The fault record into the list's form: the three dates, the signals, the
// magnitudes and the general magnitudes. Counts beyond the room of either
// record are reported and cut.
void ConvierteRegistroFaltaProc(FALTA_COM* falta, const REGFALTA_LOCAL& local);
// The device's signal numbers and magnitude numbers (both lists) made local.
void ConvierteNumerosFaltaProc(REGFALTA_LOCAL* falta, const LOGICAL_DEVICE* p_LD);
// The list's fault record back into the protocol layer's form.
void ConvierteRegistroFaltaAProtocoloProc(REGFALTA_LOCAL* local, const FALTA_COM& falta);

// The size of the protocol layer's historical record (profile data type
// REGHISTORICOS): its date (16 octets), its entry count (32 bits), then 16
// entries of four 16-bit magnitude numbers, the maximum and the minimum.
constexpr std::size_t TAM_REGHISTORICOS = 276;
// The historical record of `tam` octets in the protocol layer's form into the
// list's record: the date, the count, and per entry the four numbers (0xFFFF,
// no magnitude, as -1) and the minimum and maximum. False, the record left
// as it was, for fewer octets than the record takes; a count beyond 16 is
// reported and cut.
bool ConvierteRegistroHistoricoProc(HISTORICO_REG* hist, const uint8_t* registro, std::size_t tam);
// The device's magnitude numbers of the record's entries made local; -1
// stays -1.
void ConvierteNumerosHistoricoProc(HISTORICO_REG* hist, const LOGICAL_DEVICE* p_LD);

// The record views' request in the protocol layer's form: the low four bits
// of its kind and its two dates.
void ConviertePeticionRegistrosProc(const PETICION_REGISTROS& peticion, int32_t* modo, FECHA_HORA* desde,
                                    FECHA_HORA* hasta);
