#pragma once
// Status values as text: what the status lists and the synoptic grid show for
// the received value of a status element, by its type, and the texts of the
// additional-information column.
//
// A value that cannot be shown is a marker: "****" infinite, an angle near
// 360 or a reference phasor too small; "*****" NaN; "***" a phasor too
// small; "-**" a reference absent; "--*" a reference that is no phasor;
// "**.**" a power factor without active and reactive power. Unexpected types
// and counts are reported through the assertion reporter and the text goes
// on with what it has. Texts go into the caller's std::string.

#include <cstdint>
#include <string>

#include "model/nodos.h"

// EFLOAT, EFLOAT_ANG360: raw value times the scale factor (and the
// transformation ratio of an analogue signal on a device showing primary
// values), in the range of its unit, with its decimals.
void TextoValorFloatEstado(std::string& texto, NODO_ESTADO* p_est);
// EFLOAT_FAC_RTS: raw value times the factor of its settings.
void TextoValorFacRTSEstado(std::string& texto, NODO_ESTADO* p_est);
// EFLOAT_FAC_ENUM: raw value times the factor its selector chooses.
void TextoValorFacEnumEstado(std::string& texto, NODO_ESTADO* p_est);
// EENTERO: raw integer times the scale factor; "COSFI" on a TIPO_SEF device
// is "**.**" while "POTA" and "POTR" are both zero or without a value.
void TextoValorEnteroEstado(std::string& texto, NODO_ESTADO* p_est);
// EENTERO_ENUM_TEXTO: the text of the first option with the current value,
// its index into *indice (when given); without a match the value's four
// bytes, least significant first, in lowercase hexadecimal, and *indice -1.
void TextoValorEnumTextoEstado(std::string& texto, NODO_ESTADO* p_est, int32_t* indice = nullptr);
// EFECHA_HORA_MAXIM: 1 January 2000 00:00:00 local time plus the seconds.
void TextoValorFechaMaximEstado(std::string& texto, NODO_ESTADO* p_est);
// EFLOAT_ANG_RE_IM: the angle from its reference phasor in whole degrees.
void TextoValorFasorEstado(std::string& texto, NODO_ESTADO* p_est);
// EFLOAT_ANG_ANG: the angle less its reference phasor's angle, 0 to 360.
void TextoValorAnguloRefEstado(std::string& texto, NODO_ESTADO* p_est);
// EBIT_TEXTO: the element's own text.
void TextoValorBitTextoEstado(std::string& texto, NODO_ESTADO* p_est);

// The value text of an element of any type with a value text (types 51, 53,
// 54 and 58 to 91 but 50 and 52), followed by a blank and its unit text when
// it has one: what a value cell shows in the normal view. False, with an
// empty text, for the types drawn otherwise or unknown.
bool TextoCeldaValorEstado(std::string& texto, NODO_ESTADO* p_est);

// Additional information of an EFLOAT_FAC_RTS element: its multiplier
// settings as "text=value", joined by ", ", ended by ".".
void TextoValorFactorEstado(std::string& texto, NODO_ESTADO* p_est);
// Additional information of an EFLOAT_FAC_ENUM element: the factor settings
// of the option its selector holds, as "text=value", joined by ", ".
void TextoValorFactorEnumEstado(std::string& texto, NODO_ESTADO* p_est);
