// The merge tool's readers: the compact file, the variable map and the CID,
// as the tool takes them. Input: the CPT's and the map's lengths (32-bit
// little-endian each), the CPT, the map, then the CID text. A merged
// document must save.

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "documento.h"
#include "fusion.h"
#include "registro.h"

namespace {
void Calla(void*, const char*, ...) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FijaRegistroActivo(false);
  xmlSetGenericErrorFunc(nullptr, Calla);
  if (size < 8) return 0;
  uint32_t l_cpt = 0;
  uint32_t l_mapa = 0;
  std::memcpy(&l_cpt, data, 4);
  std::memcpy(&l_mapa, data + 4, 4);
  data += 8;
  size -= 8;
  if (l_cpt > size || l_mapa > size - l_cpt) return 0;
  const std::vector<uint8_t> cpt(data, data + l_cpt);
  const std::vector<uint8_t> mapa(data + l_cpt, data + l_cpt + l_mapa);
  const char* cid = reinterpret_cast<const char*>(data + l_cpt + l_mapa);
  const int l_cid = static_cast<int>(size - l_cpt - l_mapa);
  xmlDocPtr doc = xmlReadMemory(cid, l_cid, nullptr, nullptr, XML_PARSE_NONET);
  if (doc == nullptr) return 0;
  if (FusionaDatosEnCID(cpt, doc, &mapa, "Map.bin") == kSclFusionado) {
    std::string texto;
    if (!TextoCID(doc, texto)) __builtin_trap();
    // What is saved loads again.
    xmlDocPtr otra = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (otra == nullptr) __builtin_trap();
    xmlFreeDoc(otra);
  }
  xmlFreeDoc(doc);
  return 0;
}
