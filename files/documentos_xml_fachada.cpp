#include "files/documentos_xml_fachada.h"

#include <vector>

#include "files/fachada_xml.h"
#include "model/logical_device.h"

namespace {

int32_t Crea(LOGICAL_DEVICE* p_LD, PAR_EQ* equipo, const char* path, int32_t modo, bool fileset) {
  return CreaDocumentoXML(p_LD, equipo, path, modo, fileset) ? 1 : 0;
}

void Destruye(PAR_EQ* equipo) { DestruyeDocumentoXML(equipo); }

int32_t Estado() { return static_cast<int32_t>(DameEstadoXML(nullptr, nullptr)); }

// The request list as the session filled it: its names and value slots are
// written, and its status bytes take each element's placed flag.
bool EscribeAjustes(PAR_EQ* equipo, LOGICAL_DEVICE* p_LD, uint8_t* /*buffer*/, int32_t /*tam*/, bool fileset,
                    uint8_t con_limites) {
  if (p_LD == nullptr) return false;
  CRecEnv& rec = p_LD->rec_env;
  const int32_t n = rec.ind_gen();
  std::vector<char*> nombres(rec.p_acros(), rec.p_acros() + n);
  std::vector<uint8_t*> valores(rec.p_datos(), rec.p_datos() + n);
  return EscribeAjustesXML(equipo, n, nombres.data(), valores.data(), rec.recibidos(), con_limites, fileset);
}

}  // namespace

DOCUMENTOS_XML DocumentosXMLFachada() {
  DOCUMENTOS_XML d;
  d.CreaDocumentoXML = Crea;
  d.DestruyeDocumentoXML = Destruye;
  d.DameEstadoXML = Estado;
  d.EscribeAjustesXML = EscribeAjustes;
  d.ExportaFileSetXML = ExportaFileSetXML;
  d.CompruebaModeloFileSet = CompruebaModeloFileSet;
  return d;
}
