#pragma once
// Process-wide objects that several subsystems share and that the start of
// the program builds before anything else, each reached through one
// accessor: the registered message numbers of drag and drop and of
// hyperlinks, the key tables of profiles, configurations, compact
// configuration files and user curves, the path of the HTML report being
// printed with its semaphore, and the DTD and stylesheet paths of saved XML
// settings documents.

#include <string>

#include "core/clave_cadena.h"
#include "platform/named_semaphore.h"

struct MENSAJES_REGISTRADOS {
  unsigned xhyperlink_clicked = 0;  // "WM_XHYPERLINK_CLICKED"
  unsigned dd_dragenter = 0;        // "WM_DD_DRAGENTER"
  unsigned dd_dragover = 0;         // "WM_DD_DRAGOVER"
  unsigned dd_dragdrop = 0;         // "WM_DD_DRAGDROP"
  unsigned dd_dragabort = 0;        // "WM_DD_DRAGABORT"
};
// Registered on first use, in the order of the fields.
const MENSAJES_REGISTRADOS& MensajesRegistrados();
unsigned WM_XHYPERLINK_CLICKED();
unsigned WM_DD_DRAGENTER();
unsigned WM_DD_DRAGOVER();
unsigned WM_DD_DRAGDROP();
unsigned WM_DD_DRAGABORT();

// Device profiles, configurations, compact configuration files and user
// curves by identifier; empty until the start-up scans fill them.
CClaveCadena& TablaPerfiles();
CClaveCadena& TablaConfiguraciones();
CClaveCadena& TablaCpts();
CClaveCadena& TablaCurvasUsuario();

// The HTML report being printed, and the semaphore that lets one print job
// run at a time across the user's processes: "PrintHtmlSema", opened (free
// unless a job runs) on first use, dropped with the process that holds it.
std::string& PathHtmlImpresion();
constexpr const char* kNombreSemaforoImpresion = "PrintHtmlSema";
platform::NamedSemaphore& SemaforoImpresionHtml();

// The DTD and the XSL stylesheet that saved XML settings documents name.
std::string& PathDtdXml();
std::string& PathXslXml();
