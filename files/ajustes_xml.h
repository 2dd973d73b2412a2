#pragma once
// The settings of a device as elements of the settings document: one
// "setting" element per setting, its value per table as a "value" element
// whose form depends on the setting's XML type, and the type words of those
// values in both directions.

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

class CMeltrixXML;
struct LOGICAL_DEVICE;

// XML type codes of the values. Several setting types share one; "INT" and
// "DATE" are only read.
constexpr int32_t XML_BOOL = 0;
constexpr int32_t XML_FLOAT = 3;
constexpr int32_t XML_BIT = 5;
constexpr int32_t XML_DATE = 15;
constexpr int32_t XML_OS8XASCII = 16;
constexpr int32_t XML_TIME24 = 17;
constexpr int32_t XML_INPUTS = 30;
constexpr int32_t XML_OUTPUTS = 31;
constexpr int32_t XML_LEDS = 32;
constexpr int32_t XML_OUTPUTSLEDS = 33;
constexpr int32_t XML_INTUTS8KVE = 34;
constexpr int32_t XML_INT = 43;
constexpr int32_t XML_UINT = 44;
constexpr int32_t XML_DIR_IP = 45;
constexpr int32_t XML_DIR_MAC = 46;
constexpr int32_t XML_DIR_IP_ASCII = 47;
constexpr int32_t XML_DIR_IP_MASK = 48;

// Fills a new setting element (not yet in the document) for one table
// (-1: a setting without tables): its name, "id", the limits when asked for
// the first table, and the value from valor (communication form) under a
// "stable" element or directly. False with code 1 (no document), 3 (no
// value writer for the type) or 6 (a table outside the setting's).
bool CreaNodoAjusteXML(CMeltrixXML* doc, const char* acronimo, int32_t tipo_xml, const uint8_t* valor,
                       xmlNodePtr ajuste, int32_t tabla, uint8_t con_limites);

// The XML type code of a type word in any letter case; -1 and code 9 for a
// word it does not know.
int32_t CodigoTipoAjusteXML(const char* palabra);
// Table index and acronym of a request name: "SG<d>\\ACRO" and "SG<dd>\\ACRO"
// name a table, anything else is the acronym itself (table -1).
const char* SeparaNombreAjusteXML(const char* nombre, int32_t* tabla);
// The word a value of that code is written with; null when none is written.
const char* PalabraTipoAjusteXML(int32_t tipo_xml);

// A value writer: appends to padre_valor the "value" element of the setting
// for the table, built from valor (communication form). True once appended.
using EscritorValorXML = bool (*)(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, xmlNodePtr ajuste,
                                  xmlNodePtr padre_valor, int32_t tabla);
// The writer of an XML type code; null when the type is not written.
EscritorValorXML EscritorValorAjusteXML(int32_t tipo_xml);
// The XML type code of a setting type.
int32_t TipoXMLDeAjuste(int32_t tipo_aj);
// Takes out of the device's request list the entries of the settings whose
// type the document has no value writer for; their acronyms, each once, in
// the list's order. The other entries keep their order and values.
std::vector<std::string> QuitaAjustesSinEscritorXML(LOGICAL_DEVICE* p_LD);

bool CreaValorBoolXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorGenericoXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorUintXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorFloatXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorDirIPXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorDirIPMaskXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorDirMACXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorDirIPAsciiXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorTime24XML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorOS8XAsciiXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
// The logic settings: three keep their block as hexadecimal text, outputs
// and LEDs unfold into one element per programmed record.
bool CreaValorInputsXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorIntuts8XML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorOutputsLedsXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorOutputsXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
bool CreaValorLedsXML(CMeltrixXML*, const char*, const uint8_t*, xmlNodePtr, xmlNodePtr, int32_t);
