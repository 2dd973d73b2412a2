#pragma once
// The print of a form view's setting as the whole program does it: the XML
// documents layer installed over the configuration's work folder (the
// shipped DTD and stylesheet copied there), the print job recording the
// files it is handed and their devices.

#include <filesystem>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "files/comandos_ajustes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "sessions/documentos_xml.h"

namespace prueba {

inline std::vector<std::string>& FicherosImpresos() {
  static std::vector<std::string> f;
  return f;
}
// The device handed with each file.
inline std::vector<const LOGICAL_DEVICE*>& EquiposImpresos() {
  static std::vector<const LOGICAL_DEVICE*> e;
  return e;
}

class CapaXmlImpresion {
 public:
  explicit CapaXmlImpresion(TarsyCfg& cfg) : dtd_(PathDtdXml()), xsl_(PathXslXml()) {
    cfg.PreparaDirectorios();
    std::filesystem::create_directories(cfg.GetPathWorkXml());
    std::filesystem::copy(std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml",
                          cfg.GetPathWorkXml(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    bien_ = FijaRutaDTDXML(cfg.GetPathDocDtd()) && FijaRutaHojaEstiloXML(cfg.GetDocXslt());
    FijaDocumentosXML(DocumentosXMLFachada());
    FicherosImpresos().clear();
    EquiposImpresos().clear();
    SALIDAS_AJUSTES s = SalidasAjustes();
    s.ImprimeFicheroHtml = [](const char* path, const LOGICAL_DEVICE* p_LD) {
      FicherosImpresos().emplace_back(path);
      EquiposImpresos().push_back(p_LD);
    };
    FijaSalidasAjustes(s);
  }
  ~CapaXmlImpresion() {
    FijaSalidasAjustes({});
    FijaDocumentosXML({});
    PathDtdXml() = dtd_;
    PathXslXml() = xsl_;
  }
  CapaXmlImpresion(const CapaXmlImpresion&) = delete;
  CapaXmlImpresion& operator=(const CapaXmlImpresion&) = delete;
  bool bien() const { return bien_; }

 private:
  std::string dtd_;
  std::string xsl_;
  bool bien_ = false;
};

}  // namespace prueba
