#pragma once
// Reading a fileSet settings file into a device's request list: each element
// ("ACRO" or "SG<t>\ACRO") is matched to the device's FILESET entry of its
// acronym, the entry's intId to the document's setting, and the value text,
// through the entry's conversion, is written in communication form. Values
// that cannot be read are told in the result file and leave the element
// unanswered.

#include <cstdint>

class CMeltrixXML;
struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// The fileSet form of the settings import, once the document's model has
// been accepted: refused with "Modelo sin fileSet" when the device takes no
// fileSet files and a person is using the program; otherwise the reading.
bool ImportaAjustesFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores,
                           const char* fichero_resultado, uint8_t* leidos, int32_t* rechazados = nullptr);

// Reads the values of the open fileSet document into the n value areas
// (each the setting's Dame_tam_dato_COM bytes); leidos[i] becomes 1 for each
// value written. False when the document is not open (code 1), a setting
// holds something other than "value" elements (code 13 with its name), a
// multi-signal entry names no setting, or the document has no
// "vantor_Settings" (code 14); every leidos flag is then 0, so that nothing
// of a refused document reaches the device's copies.
// Every fault of the document is one line in the result file and counts in
// *rechazados (when given): a value refused, a table its setting does not
// have, a setting's table given twice (neither value is read), an intId the
// profile or the device does not know. A refused value is never read, nor
// read as something else than its text says.
bool ValidaFileSet(CMeltrixXML& doc, int32_t n, char** nombres, uint8_t** valores, const char* fichero_resultado,
                   uint8_t* leidos, int32_t* rechazados = nullptr);

// Converts one value text of FILESET entry indice into the value area of the
// setting (tabla -1 for one without tables), after checking it into the
// result file. True when a value was written; *rechazado (when given) tells
// that the text was refused, with its line. A valid value of a type the
// files do not carry is neither written nor refused.
bool ValorAjusteDeTextoXML(CMeltrixXML& doc, const char* acronimo, int32_t tipo_xml, uint8_t* valor,
                           const char* texto, int32_t tabla, int32_t indice, const char* fichero_resultado,
                           bool* rechazado = nullptr);

// The same reading of one value text, without a document: the file check's
// own reading, for a caller that needs to know what it takes.
bool LeeTextoValorFileSet(LOGICAL_DEVICE* p_LD, const char* acronimo, int32_t tipo_xml, uint8_t* valor,
                          const char* texto, int32_t tabla, int32_t indice, const char* fichero_resultado,
                          bool* rechazado = nullptr);

// Whether a value the device gave (tam octets in communication form), held
// as it is in the PC copy's table tabla, is one a fileSet file can give back:
// the text the writer gives it holds only characters XML carries, and the
// file check reads that text, accepting it, into the same value (a text up
// to its terminator). A setting without a FILESET entry is none.
bool ValorDeVueltaFileSet(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, int32_t tabla, const uint8_t* valor, int32_t tam);

// Result code of a setting element holding something other than values.
constexpr uint32_t XML_HIJO_INESPERADO = 13;
