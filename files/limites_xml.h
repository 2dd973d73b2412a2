#pragma once
// The admissible values of a setting in the settings document: the option
// lists of an enumeration ("enum" with "eval" children) or the minimum,
// maximum and step of a number ("lims"), appended to its "setting" element.

#include <libxml/tree.h>

class CMeltrixXML;

// Appends the limits node of the setting the acronym names to ajuste. Types
// without limits get nothing; an acronym that is not a setting is reported
// and nothing is written.
void CreaLimitesAjusteXML(CMeltrixXML* doc, const char* acronimo, xmlNodePtr ajuste);
