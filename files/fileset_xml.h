#pragma once
// The fileSet settings file written from a device: every entry of the
// device's FILESET list becomes a "setting" named by its identifier (intId)
// inside the template's "vantor_Settings", with one "value" per table, each
// value text passed through the entry's conversion. The batch commands
// GETFILESET and GETFILESETWITHDESC write it, the second with descriptive
// attributes for a reader that has no profile.

#include <cstdint>
#include <string>

#include "core/traductor.h"
#include "files/motor_xml.h"

struct LOGICAL_DEVICE;
struct NODO_AJUSTE;

// Writes every selected entry into the open document (opened from the
// fileSet template) and saves it. True when the save succeeded and every
// entry was written or skipped as it should be; false with code 1 when no
// document is open. A setting with tables whose PC copy lacks a table's
// value is left out, or, with tablas_que_hay, written with the tables that
// hold one (the values a send replaces, kept to be sent back).
bool EscribeAjustesFileSet(CMeltrixXML& doc, bool tablas_que_hay = false);

// The same, but the settings the given settings file holds are copied from
// it, and only the others are written from the device. The settings file is
// read, never written. False with code 2 (the parser's reason) when it does
// not parse; the open document is then released and nothing is saved.
bool ExportaFileSet(CMeltrixXML& doc, const char* fichero_ajustes);

// The placeholder of a multi-signal list part whose setting holds no value:
// in a list with at least one real part each becomes "00007fff" (no signal);
// a list of placeholders alone is not written (false, salida untouched).
bool SustituyeGrey(const std::string& lista, std::string& salida);

// The text the file gives the PC value of a setting in one table (-1: a
// setting without tables), through FILESET entry `entrada`'s conversion;
// false when the copy holds no value there.
bool TextoValorFileSet(const LOGICAL_DEVICE* p_LD, NODO_AJUSTE* a, int32_t tabla, int32_t entrada,
                       std::string& texto);

// Whether the UTF-8 text holds only characters an XML 1.0 document can
// carry. A value with any other is never written: no reference or escape
// makes a control character such as ESC well-formed.
bool EsTextoXML(const std::string& texto);
// EsTextoXML of every text below (and including) the node: text, comments,
// instructions and attribute values. libxml2 saves an attribute's control
// character as it is and drops a text's, so neither may reach a save.
bool ArbolEsTextoXML(const xmlNode* raiz);
// Why a value, or a document, is not written: it holds a text EsTextoXML
// refuses; %s names it.
inline constexpr const char* kFueraXML = TEXTO_ENTORNO("%s: lleva caracteres que XML no admite");
