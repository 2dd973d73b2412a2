#pragma once
// The page a printout hands to the desktop's program. A report is written as
// an XML document that names its stylesheet; the programs a desktop
// associates with XML seldom apply it, so the print applies it here
// (libxslt, no network, no external entities) and hands over the HTML.

#include <string>

struct LOGICAL_DEVICE;

// Whether the file is a document the print turns into a page (".xml", any
// case); any other file is handed over as it is.
bool EsDocumentoImpresionXML(const std::string& path);

// The page of the document: its stylesheet applied, written beside it (the
// pictures the page names are there) under the same name with ".html". With
// the device, the logic settings' blocks (INPUTS, INTUTS8KVE, OUTPUTSLEDS),
// which the document keeps as bytes, show their terms with the device's
// texts; the document itself is not changed. False, with the reason for the
// user in error, when the document or its stylesheet cannot be read or the
// page cannot be made or written.
bool PaginaImpresionXML(const std::string& path_xml, const LOGICAL_DEVICE* p_LD, std::string* path_html,
                        std::string* error);
