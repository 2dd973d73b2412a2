#pragma once
// Dates of device records: the 7-byte time tag of IEC 60870-5 (CP56Time2a),
// the 16-byte date record the protocol side fills, the 20-byte record date the
// record lists keep, their texts and the orderings of the record lists.
//
// The wire and file forms are read and written byte by byte (little-endian);
// the structures below are the in-memory records.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/hightime.h"

constexpr std::size_t TAM_ETIQUETA_TIEMPO = 7;
constexpr std::size_t TAM_FECHA_HORA = 16;
constexpr std::size_t TAM_FECHA_HORA_REG = 20;

// Flag bits of FECHA_HORA.
constexpr uint32_t FH_RES1 = 1u << 0;  // RES1 of the tag's minute octet
constexpr uint32_t FH_IV = 1u << 1;    // invalid
constexpr uint32_t FH_SU = 1u << 2;    // summer time
constexpr uint32_t FH_BIT3 = 1u << 3;
constexpr uint32_t FH_BIT4 = 1u << 4;
// Flag bits of FECHA_HORA_REG: bits 0-3 as FECHA_HORA, then these.
constexpr uint32_t FHR_FORMATO_MALO = 1u << 4;  // the date cannot be a calendar date
constexpr uint32_t FHR_BIT4_FH = 1u << 5;       // bit 4 of FECHA_HORA

// Date record (16 bytes on the wire).
struct FECHA_HORA {
  uint16_t anio;  // full year, such as 2024
  uint8_t mes;
  uint8_t dia;
  uint8_t hora;
  uint8_t minuto;
  uint8_t segundo;
  uint8_t no_usado1;
  uint16_t milisegundos;
  uint16_t no_usado2;
  uint32_t flags;
};

// Record date (20 bytes in record files).
struct FECHA_HORA_REG {
  int32_t anio;
  uint8_t mes;
  uint8_t dia;
  uint8_t hora;
  uint8_t minuto;
  uint8_t segundo;
  uint8_t no_usado[3];
  int32_t milisegundos;
  uint32_t flags;
};

inline bool FormatoMalo(const FECHA_HORA_REG& f) {
  return (f.flags & FHR_FORMATO_MALO) != 0;
}

// Remote description of a setting, as the settings dump sorts it: setting
// type, address bytes set (c), unit (u), group (g) and order (o), and the
// offset of the value.
struct DESC_REMOTA_AJUSTE {
  int32_t tipo_aj;
  uint8_t c;
  uint8_t u;
  uint8_t g;
  uint8_t o;
  uint32_t off;
};

// Byte forms. The readers take the bytes and how many there are, and refuse
// (false, record untouched) fewer than the record needs; extra bytes are not
// read.
bool LeeFechaHora(const uint8_t* bytes, std::size_t tam, FECHA_HORA* f);
void EscribeFechaHora(const FECHA_HORA& f, uint8_t bytes[TAM_FECHA_HORA]);
bool LeeFechaHoraReg(const uint8_t* bytes, std::size_t tam, FECHA_HORA_REG* f);
void EscribeFechaHoraReg(const FECHA_HORA_REG& f, uint8_t bytes[TAM_FECHA_HORA_REG]);

// Decodes a time tag into the date record without validating it (month 0 or
// 65535 milliseconds decode as they are); flag bits 0-2 come from the tag,
// the others keep their values. False, record untouched, for fewer than 7
// bytes.
bool FechaBinariaAFecha(FECHA_HORA* f, const uint8_t* etiqueta, std::size_t tam);

// Copies between the two forms with their flag bits. FechaAFechaRegistro also
// sets formato_malo when the fields are not a calendar date.
void FechaRegistroAFecha(FECHA_HORA* f, const FECHA_HORA_REG& reg);
void FechaAFechaRegistro(FECHA_HORA_REG* reg, const FECHA_HORA& f);
// The device date of a record into the record date that prints its times:
// the fields and the four low flag bits; formato_malo set when the fields
// are not a local calendar time, cleared when they are. Other flag bits are
// kept.
void FechaEquipoAMarcaTiempo(FECHA_HORA_REG* reg, const FECHA_HORA& f);

// Year to millisecond of a date-time into the date record (flags untouched);
// false, record untouched, when the date-time cannot be split.
bool FechaHoraAFecha(const CHighTime& t, FECHA_HORA* f);

// True when the fields are a calendar date (day within its month, hour,
// minute, second and milliseconds in range) that CHighTime accepts.
bool EsFechaCalendario(int anio, int mes, int dia, int hora, int minuto, int segundo, int milisegundos);
bool EsFechaRegistroValida(const FECHA_HORA_REG& f);
bool EsFechaComValida(const FECHA_HORA& f);
// The record date as a date-time (invalid when it is not a calendar date).
CHighTime FechaRegistroAHighTime(const FECHA_HORA_REG& f);

// "******" when formato_malo is set, "***-***" when the date is not valid,
// otherwise the date written with the format (CHighTime::Formato codes).
std::string FormateaFechaHora(const FECHA_HORA_REG& f, const char* formato);
// The record's date relative to an origin: "%c%03d.%03d" (sign, seconds,
// milliseconds) or, in clock form, the sign and "%H:%M:%S" rounded to the
// second.
std::string FormateaFechaRegistro(const FECHA_HORA_REG& f, const FECHA_HORA_REG& origen, bool forma_reloj);

// Record date order: badly formatted dates first, then dates that are not
// valid, in both orders; otherwise by instant, earlier first when ascendente
// is 1 and later first for any other value.
int ComparaFechasRegistro(const FECHA_HORA_REG& a, const FECHA_HORA_REG& b, int ascendente);
// The low bytes of two values, unsigned; with descendente 1 the larger first.
int ComparaBytes(uint32_t a, uint32_t b, int descendente);
bool PrecedeTexto(const char* a, const char* b);
int ComparaCadenas(const char* a, const char* b);
int ComparaNumerosSenial(uint16_t a, uint16_t b);
// By the low 16 bits, a 0 last.
int ComparaNumerosSenialCeroAlFinal(uint32_t a, uint32_t b);
bool PrecedeDireccionRemota(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b);
bool PrecedeRegistroRemoto(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b);
bool MismaDireccionRemota(const DESC_REMOTA_AJUSTE& a, const DESC_REMOTA_AJUSTE& b);
