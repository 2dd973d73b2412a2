#pragma once
// The "tvalue" texts of the settings document: a setting's PC value of one
// table as the user sees it (an option text, an address with points, a
// number with the setting's decimals), and the look-up of a setting by
// acronym that the settings document writers share.

#include <cstdint>
#include <string>

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// The setting the acronym names in the device's settings tree; null after a
// report when it names a group or nothing.
NODO_AJUSTE* AjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo);

// The display text of the PC value of table tabla (-1 for a setting without
// tables: table 0). valor is not read: the text always shows the PC copy.
// texto is emptied first. False, with no text, for the types that have no
// display text (the output and LED blocks), for an acronym that is not a
// setting and for a table outside the setting's copies (reported, nothing
// read). A value the setting cannot show (a boolean other than 0 and 1, an
// enumeration value without an option) is reported and leaves the text
// empty with a true result.
bool TextoValorAjusteXML(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t tabla, const void* valor,
                         std::string& texto);
