#pragma once
// The page a printout hands to the desktop's program. A report is written as
// an XML document that names its stylesheet; the programs a desktop
// associates with XML seldom apply it, so the print applies it here
// (libxslt, no network, no external entities) and hands over the HTML.
//
// The stylesheet is a file the user can replace, so it is not trusted: it
// may read no file but the document and itself (no document() of another
// file, no import or include of one), and it is applied by a program of its
// own (files/transformacion/), started afresh for each page and stopped when
// it runs longer or takes more memory than the limits below.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

struct LOGICAL_DEVICE;

// Whether the file is a document the print turns into a page (".xml", any
// case); any other file is handed over as it is.
bool EsDocumentoImpresionXML(const std::string& path);

// What a stylesheet may spend on one page.
struct LIMITES_PAGINA {
  std::chrono::milliseconds tiempo{30000};
  std::size_t memoria = std::size_t{512} << 20;  // bytes the transform may hold
};
void FijaLimitesPaginaImpresion(const LIMITES_PAGINA& limites);
LIMITES_PAGINA LimitesPaginaImpresion();

// A document read and ready to become its page.
struct DocumentoImpresion;

// The first half of a page, on the caller's thread while the device is sure
// to be there: the document read, its stylesheet found and, with the device,
// the logic settings' blocks (INPUTS, INTUTS8KVE, OUTPUTSLEDS), which the
// document keeps as bytes, spelled out as terms with the device's texts, and
// what the page says of the printout (installation, address, model, date and
// time, the program's version, its headings in the user's language). The
// document itself is not changed. Null, with the reason for the user in
// error, when the document cannot be read or names no stylesheet there is.
std::shared_ptr<DocumentoImpresion> PreparaPaginaImpresionXML(const std::string& path_xml,
                                                              const LOGICAL_DEVICE* p_LD, std::string* error);

// The second half, on any thread: the stylesheet applied within the limits
// and the page written beside the document (the pictures the page names are
// there) under the same name with ".html". False, with the reason for the
// user in error, when the stylesheet is not valid, reads another file, runs
// out of time or memory, or the page cannot be written.
bool HazPaginaImpresionXML(const DocumentoImpresion& documento, std::string* path_html, std::string* error);

// Both halves, one after the other.
bool PaginaImpresionXML(const std::string& path_xml, const LOGICAL_DEVICE* p_LD, std::string* path_html,
                        std::string* error);
