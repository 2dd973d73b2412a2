#pragma once
// Loading and saving the CID. libxml2 reads it with no network, no entity
// substitution and no DTD loading; the save writes a temporary file beside
// the destination and renames it, so a failed save leaves no destination
// and an existing one as it was.

#include <libxml/tree.h>

#include <string>

// The document, or none with the parser's reason.
xmlDocPtr CargaCID(const std::string& path, std::string& razon);
// The document's text as saved: UTF-8, declared so, whatever the CID was
// read in (libxml2 would write some encodings it cannot read back).
bool TextoCID(xmlDocPtr doc, std::string& texto);
// False with the reason in *error (errno's codes; a device, a FIFO or a
// folder at the path: ENOTSUP or EISDIR) when it is not saved.
bool GuardaCID(xmlDocPtr doc, const std::string& path, int* error = nullptr);
