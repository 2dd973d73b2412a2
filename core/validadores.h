#pragma once
// Checks of typed, read and imported values. A check warns the user only
// when its warn flag is set.

#include <cstddef>
#include <cstdint>

// Integers: optional blanks, then a decimal number with an optional sign or
// "0x"/"0X" and hexadecimal digits, then optional blanks; minimo <= value <=
// maximo. The step is not used. Values beyond 32 bits are taken as the
// nearest 32-bit value (hexadecimal as 32-bit patterns: "0xFFFFFFFF" is -1).
bool CogeEntero(const char* texto, int32_t& resultado, int32_t minimo, int32_t maximo, int32_t paso, bool aviso);

// The decimal number at the start of texto (after blanks) in plain decimal
// notation, whatever the locale: digits, an optional point and decimals, an
// optional exponent. 0 when there is none; *fin (when given) points just
// after what was taken, or at texto when nothing was.
double TextoADecimal(const char* texto, const char** fin = nullptr);
