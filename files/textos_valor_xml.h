#pragma once
// Display texts of setting values for the settings document.

#include <cstdint>
#include <string>

struct LOGICAL_DEVICE;

// The value of the setting's PC copy for the table as the user reads it;
// false for a type that has none.
bool TextoValorAjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t tabla, const void* valor,
                         std::string& texto);
