#include "documento.h"

#include "platform/read_regular.h"
#include "platform/replace_destination.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

xmlDocPtr CargaCID(const std::string& path, std::string& razon) {
  razon.clear();
  int error = 0;
  const int fd = platform::OpenRegularForReading(path, &error);
  if (fd < 0) {
    razon = std::strerror(error);
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    ::close(fd);
    razon = "out of memory";
    return nullptr;
  }
  // The descriptor the door opened, under the file's own name.
  xmlDocPtr doc = xmlCtxtReadFd(ctxt, fd, path.c_str(), nullptr, XML_PARSE_NONET);
  ::close(fd);
  if (doc == nullptr) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    if (e != nullptr && e->message != nullptr) razon = e->message;
    while (!razon.empty() && (razon.back() == '\n' || razon.back() == '\r')) razon.pop_back();
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

bool TextoCID(xmlDocPtr doc, std::string& texto) {
  xmlChar* bytes = nullptr;
  int tamano = 0;
  xmlDocDumpMemoryEnc(doc, &bytes, &tamano, "UTF-8");
  const bool bien = bytes != nullptr && tamano >= 0;
  if (bien) {
    try {
      texto.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(tamano));
    } catch (const std::bad_alloc&) {
      xmlFree(bytes);
      return false;
    }
  }
  xmlFree(bytes);
  return bien;
}

bool GuardaCID(xmlDocPtr doc, const std::string& path, int* error) {
  int no_dado = 0;
  if (error == nullptr) error = &no_dado;
  *error = 0;
  std::string texto;
  if (!TextoCID(doc, texto)) {
    *error = ENOMEM;
    return false;
  }
  // A device, a FIFO or a folder at the path is never renamed over; through a
  // symbolic link the file it names is the one replaced. The output replaced
  // keeps its attributes (a private one stays private); a new one gets what
  // the user's umask allows, as fopen would give it.
  return platform::ReplaceWholeFile(path, texto, error);
}
