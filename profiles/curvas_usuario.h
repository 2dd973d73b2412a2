#pragma once
// User curve files (".crv"), in one of two forms chosen by the device kind:
// a record of 1067 bytes ("CRV", a version, the curve name and the curve
// data) for TIPO_SEF and TIPO_XUM devices, or a run of 16-bit points for
// TIPO_HAZ and TIPO_PUQ devices (a file of 30 + 2 n bytes, one more byte
// tolerated, n a multiple of 64).

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kTamRegistroCurva = 1067;
constexpr int32_t kCabeceraPuntosCurva = 30;
constexpr int32_t kOffsetNombreRegistroCurva = 8;

// The device kind -1: unknown, taken from the size of the file.
constexpr int32_t kTipoEquipoDesconocido = -1;

// 0 when a record was read (the 1067 bytes), 1 when points were read (the
// first 2 n bytes of the file), -1 on failure after its message.
int LeeFicheroCurvaUsuario(const std::string& path, std::vector<uint8_t>& buffer, int32_t tipo_equipo);
// The name a curve is registered under: the text at byte 8 of a record, or
// at byte 0 of the points read (never beyond them). False when the file is
// not a curve.
bool LeeNombreCurvaUsuario(const std::string& path, std::string& nombre);
