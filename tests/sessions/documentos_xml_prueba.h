#pragma once
// A stand-in for the XML layer's settings documents, for the tests of the
// batch commands until that layer exists: a document is a text file of one
// line per value, "<name> <hex octets>", the name as the request list holds
// it ("SG<t>\<acronym>" or the acronym). Opening for import needs the file;
// the import fills every list element the file names with octets of the
// element's length, and a value of another length is refused with a line in
// the result file. A line without octets makes the document invalid.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/servicios_sesion.h"
#include "model/logical_device.h"
#include "sessions/documentos_xml.h"

namespace prueba {

inline std::map<PAR_EQ*, std::string>& DocumentosAbiertos() {
  static std::map<PAR_EQ*, std::string> m;
  return m;
}

// The document's values by name; false when a line is not a value.
inline bool LeeDocumentoAjustes(const std::string& path, std::map<std::string, std::vector<uint8_t>>* valores) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::string linea;
  for (int n = 0; std::getline(f, linea) && n < 100000; ++n) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    if (linea.empty()) continue;
    std::istringstream in(linea);
    std::string nombre;
    in >> nombre;
    std::vector<uint8_t> octetos;
    std::string hex;
    while (in >> hex) {
      if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
          !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
        return false;
      }
      octetos.push_back(static_cast<uint8_t>(std::stoi(hex, nullptr, 16)));
    }
    if (octetos.empty()) return false;
    (*valores)[nombre] = octetos;
  }
  return true;
}

inline DOCUMENTOS_XML DocumentosXmlPrueba() {
  DOCUMENTOS_XML d;
  d.CreaDocumentoXML = [](LOGICAL_DEVICE*, PAR_EQ* equipo, const char* path, int32_t modo, bool) -> int32_t {
    if (path == nullptr) return 0;
    if (modo == XML_COPIA_TRABAJO && !std::ifstream(path).good()) return 0;
    DocumentosAbiertos()[equipo] = path;
    return 1;
  };
  d.DestruyeDocumentoXML = [](PAR_EQ* equipo) { DocumentosAbiertos().erase(equipo); };
  // A settings export (the values a send replaces, kept first) leaves the
  // document as it was made: these tests look at what reaches the device.
  d.EscribeAjustesXML = [](PAR_EQ*, LOGICAL_DEVICE*, uint8_t*, int32_t, bool, uint8_t, bool) { return true; };
  d.DameEstadoXML = []() -> int32_t { return 1; };
  d.ImportaAjustesXML = [](PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, const char* resultado, int32_t* rechazados) {
    if (rechazados != nullptr) *rechazados = 0;
    const auto it = DocumentosAbiertos().find(equipo);
    std::map<std::string, std::vector<uint8_t>> valores;
    if (it == DocumentosAbiertos().end() || !LeeDocumentoAjustes(it->second, &valores)) return false;
    CRecEnv& rec = p_LD->rec_env;
    for (int32_t i = 0; i < rec.ind_gen(); ++i) {
      const auto v = valores.find(rec.p_acros()[i]);
      if (v == valores.end()) continue;
      if (static_cast<int32_t>(v->second.size()) != rec.tam_datos()[i]) {
        if (resultado != nullptr) EscribeLineaEnFichero(resultado, "Valor rechazado %s", rec.p_acros()[i]);
        if (rechazados != nullptr) ++*rechazados;
        continue;
      }
      std::memcpy(rec.p_datos()[i], v->second.data(), v->second.size());
      rec.recibidos()[i] = 1;
    }
    return true;
  };
  return d;
}

}  // namespace prueba
