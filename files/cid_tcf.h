#pragma once
// A device's configuration taken out of an IEC 61850 configured-IED file: a
// CID (SCL XML) or a TCF (a gzip-compressed container holding the SCL of the
// device, file type "PrtCtrlConf", and its description, file type "DPF").
// The configuration is a ZIP archive holding "temp_1.dat", carried as
// hexadecimal text in "vantor_PRF" Private elements of the access point of
// the IED whose "type" is the model asked for; the profile layer takes the
// entry out of the joined archive.

#include <cstddef>
#include <string>

// The SCL 2003 namespace and ours, as the import's selections name them
// ("shr" and "vantor").
constexpr const char* kNamespaceSCL = "http://www.iec.ch/61850/2003/SCL";
// The maker's namespace: its bare web domain name, no scheme and no path,
// the same in the merge tool and in the import that reads what it merges.
constexpr const char* kNamespaceVantorSCL = "vantor.example";

// The most a TCF container may hold once decompressed.
constexpr std::size_t kMaxContenedorTCF = 256u << 20;
// The most a CID file may hold: the merge tool puts at most 1 MiB of
// configuration into one (some 4 MiB of elements), and with the description
// of its devices a CID stays far below. A larger one is refused unread.
constexpr std::size_t kMaxCID = 32u << 20;
// The most bytes one Private element carries.
constexpr int kMaxTrozoCIDTCF = 256;

// Where the import finds its schemas and leaves its work files.
struct RUTAS_CID_TCF {
  std::string scl_xsd;
  std::string dpf_xsd;
  std::string carpeta;  // the work folder, ending in a separator
};

// Extracts the configuration of the IED of type modelo into destino; true
// when done. tipo "TCF" (exactly) reads path as a TCF container, anything
// else as a CID. For a TCF, path becomes the decompressed container's path.
// The work files have names of their own on each call, so that two imports
// can run at once; all but the container are removed before returning.
// Failures are shown (outside batch mode) as the failure table says; a file
// that does not load (larger than kMaxCID, not well-formed, unreadable)
// leaves code 2 and "path: reason" in EstadoXML().
bool ImportaCIDTCFCon(std::string& path, const std::string& destino, const std::string& tipo,
                      const std::string& modelo, const RUTAS_CID_TCF& rutas);

// The configuration's schemas and work folder.
RUTAS_CID_TCF RutasCIDTCFConfiguracion();
