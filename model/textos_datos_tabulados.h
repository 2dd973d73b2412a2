#pragma once
// The text of one value of a tabulated-data row, as the tabulated-data list
// shows it and the settings document writes it.

#include <cstdint>
#include <string>

#include "model/datos_tabulados.h"

struct LOGICAL_DEVICE;

// The value's octets a column type uses: the whole 20 for a date, 2 for a
// 16-bit number, 4 for the others.
int OctetosValorDT(int32_t tipo);

// By column type: 0 a date "%d/%m/%Y %H:%M:%S" (translated format), 1 the
// name of the magnitude its number gives, 2 and 3 the number "%d", 4 a
// duration in seconds as "%03d:%02d:%02d". Not formateado, the value's
// octets (OctetosValorDT) in lowercase hexadecimal. Another type is
// reported and gives an empty text.
std::string TextoCampoDatoTabulado(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor, bool formateado);

// The text mode of the tabulated-data texts, one for the whole program: 1
// (at start) the formatted texts, 0 the octets in hexadecimal. The list
// toggles it.
int& ModoTextoDatosTabulados();
// The text in the current mode.
std::string TextoCampoDatoTabulado(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor);
// The octets in hexadecimal whatever the mode, which stays as it was.
std::string TextoCampoDatoTabuladoFijo(const LOGICAL_DEVICE* p_LD, int32_t tipo, const VALOR_DT& valor);
