#pragma once
// The logic settings of a device printed as drawings: for every DEDS,
// DSDSLEDS and DEDS8KVE setting holding a PC value, one contact-and-gate
// block per physical input, output, LED or logic input that has terms. The
// printer comes from the UI host's printer set-up dialog. One job at a time.

#include "platform/ui_host.h"

class QPrinter;
struct LOGICAL_DEVICE;

// The print job's state.
constexpr int DESOCUPADO = 1;         // no job
constexpr int IMPRESORA_ELEGIDA = 2;  // printer chosen, nothing printed yet
constexpr int DOCUMENTO_ABIERTO = 3;  // the document has begun

// The name of the print job, which a PDF takes as its title.
constexpr const char* kNombreDocumentoAjustes = "IDS_IMPRESION_DE_AJUSTES";

// True when the printer dialog was accepted and the job ended; false when it
// was cancelled, another job runs or the printer refused the document. With
// nothing to print the user is told and no document is started.
bool ImprimeAjustes(LOGICAL_DEVICE* p_LD);
int EstadoImpresionAjustes();

// The printer an answer of the set-up dialog names, and back. For a PDF file
// the printer is set up as the PDF's layout; the print job writes the file.
void ConfiguraImpresora(const platform::PrinterSetupAnswer& respuesta, QPrinter* impresora);
platform::PrinterSetupAnswer RespuestaDeImpresora(const QPrinter& impresora);
