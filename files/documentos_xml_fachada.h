#pragma once
// The session dispatchers' table of XML documents (sessions/documentos_xml.h)
// filled with the facade, for start-up to install. The members the facade
// does not serve yet stay empty and fail as the dispatchers expect.

#include "sessions/documentos_xml.h"
#include "sessions/equipos_simulados.h"

DOCUMENTOS_XML DocumentosXMLFachada();

// The extraction of a command-line configuration from a CID or TCF file
// (-CONFIG), served by the facade, for start-up to install.
ExtraccionCIDTCF ExtraccionCIDTCFFachada();
