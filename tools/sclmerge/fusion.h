#pragma once
// Merging a compact configuration file (".cpt") and a variable map into the
// loaded CID: "Private" elements of the root's namespace, their attributes
// in the maker's namespace, inserted before the first IED access point's
// "Server". The CPT is read and checked whole before the document is
// touched.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kNamespaceSCL = "http://www.iec.ch/61850/2003/SCL";
// The maker's namespace: its bare web domain name, no scheme and no path,
// the same in the merge tool and in the import that reads what it merges.
constexpr const char* kNamespaceVantor = "vantor.example";

// The most bytes a CPT or a variable map may hold. Each 64 bytes become an
// element of the CID, some 250 bytes of text and more in memory: a larger
// input is refused (result 3) rather than blowing the CID up.
constexpr std::size_t kMaxEntradaSCL = std::size_t{1} << 20;

// Results of the run (the exit code and the result file).
constexpr int kSclSinCID = -1;           // argument count, CID missing or not loaded, no access point or Server
constexpr int kSclFusionado = 0;
constexpr int kSclSinCPT = 1;
constexpr int kSclOtroTipo = 2;          // CPT made for another device type than the IED's
constexpr int kSclCorto = 3;             // CPT or map short, bad or missing; a failed document operation
constexpr int kSclNoGuardado = 4;        // the destination could not be written
constexpr int kSclSinDocumento = 5;

// Fresh: a = 0, b = 0x55; continued: from the previous value.
uint16_t CalculaLRC(uint16_t previo, std::size_t longitud, const uint8_t* datos, bool continua);

// The "type" of the first IED of the SCL, none without one; `sin_memoria`
// is set when its value is there but could not be read.
std::optional<std::string> LeeTipoIED(xmlDocPtr doc, bool* sin_memoria);

int FusionaCPTenCID(const std::string& path_cpt, xmlDocPtr doc, const std::string& path_mapa);
// The same on the files' bytes; mapa none: the map file is missing.
int FusionaDatosEnCID(const std::vector<uint8_t>& cpt, xmlDocPtr doc, const std::vector<uint8_t>* mapa,
                      const std::string& path_mapa);

// The trace line of a load or a selection that found nothing: the caption,
// a blank and the parser's reason.
void InformaErrorCarga(const char* titulo, const std::string& razon);
