#pragma once
// Steps the value writers share: the "value" element with its type word,
// display text and units, and the hexadecimal form of a value block.

#include <libxml/tree.h>

#include <cstdint>
#include <string>

class CMeltrixXML;

// A new element of the document, not yet placed.
xmlNodePtr NuevoElementoXML(CMeltrixXML* doc, const char* nombre);
// A new element holding texto as plain text, appended to padre.
xmlNodePtr AnadeHijoTextoXML(CMeltrixXML* doc, xmlNodePtr padre, const char* nombre, const std::string& texto);
// Sets an attribute; the value is taken as text, never as markup.
void PonAtributoXML(xmlNodePtr nodo, const char* nombre, const std::string& valor);
// Replaces the element's content by texto as plain text.
void PonTextoXML(xmlNodePtr nodo, const std::string& texto);

// The "value" element with "type", then "tvalue" when the setting's value
// has a display text, then "tunits" when asked. *texto_valor, when given,
// receives the display text (empty when none).
xmlNodePtr NuevoValorXML(CMeltrixXML* doc, const char* acronimo, int32_t tabla, const char* palabra,
                         const uint8_t* valor, bool con_unidades, std::string* texto_valor = nullptr);

// The setting's whole value block in lowercase hexadecimal, its size that
// of the setting's node; the node must be a setting of type tipo_aj (the
// assertion texto reports otherwise).
std::string BloqueHexXML(CMeltrixXML* doc, const char* acronimo, const uint8_t* valor, int32_t tipo_aj,
                         const char* texto);
