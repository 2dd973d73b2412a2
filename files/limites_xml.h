#pragma once
// The admissible values of a setting in the settings document.

#include <libxml/tree.h>

class CMeltrixXML;

// Appends the setting's option lists or range to its element.
void CreaLimitesAjusteXML(CMeltrixXML* doc, const char* acronimo, xmlNodePtr ajuste);
