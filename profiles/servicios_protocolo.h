#pragma once
// What the profiles need of the protocol operations before those exist: the
// integer conversion the protocol layer applies to the numbers of its tables.

#include <cstdint>

// A text as an integer: hexadecimal after "0x" or "0X", decimal otherwise;
// blanks at both ends and one pair of surrounding quotes are removed first,
// and a ',' ends the text. A character that belongs to no number is reported
// with the caller's source file and line (then the assertion "FALSE"); the
// value of the leading number is returned in every case.
int32_t miatoi(const char* fichero, int linea, const char* texto);
