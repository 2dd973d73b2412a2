// Feeds arbitrary bytes as a settings document to the fault and historical
// record imports, with every kind of request selection, for a device with a
// float and an integer magnitude. Whatever the bytes, every record handed
// over keeps its counts within its arrays and its type texts terminated
// inside their fields, and a between-dates import that answers false hands
// over nothing. The records read are then exported into the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/registros.h"
#include "model/tipos.h"

namespace {

LOGICAL_DEVICE* Dispositivo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_rec_mags = 2;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(2);
  ld->p_rec_mags[0].num_univ = 100;
  ld->p_rec_mags[0].tipo_mag = MFLOAT;
  ld->p_rec_mags[1].num_univ = 200;
  ld->p_rec_mags[1].tipo_mag = MENTERO;
  return ld;
}

void Comprueba(bool condicion) {
  if (!condicion) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  PathDtdXml() = dtd;
  static LOGICAL_DEVICE* ld = Dispositivo();
  const std::string path = entorno.Escribe("registros.xml", datos, n);
  CMeltrixXML doc;
  if (doc.Abre(ld, nullptr, path.c_str(), XML_MODO_FICHERO, false)) {
    FECHA_HORA_REG desde{};
    desde.anio = 2000;
    FECHA_HORA_REG hasta{};
    hasta.anio = 2100;
    for (int32_t tipo = 0; tipo < 8; ++tipo) {
      const PETICION_REGISTROS peticion{tipo, desde, hasta};
      std::vector<FALTA_REG> faltas;
      Comprueba(doc.ImportaFaltas(peticion, &faltas));
      for (const FALTA_REG& f : faltas) {
        Comprueba(f.num_s_a_d >= 0 && f.num_s_a_d <= MAX_S_A_D);
        Comprueba(f.num_s_gen >= 0 && f.num_s_gen <= MAX_S_GEN);
        Comprueba(f.num_m_a_d >= 0 && f.num_m_a_d <= MAX_MAG_A_D);
        Comprueba(f.num_m_gen >= 0 && f.num_m_gen <= MAX_MAG_GEN);
        Comprueba(std::memchr(f.texto_tipo_falta, 0, sizeof f.texto_tipo_falta) != nullptr);
        Comprueba(std::memchr(f.texto_tipo_disparo, 0, sizeof f.texto_tipo_disparo) != nullptr);
      }
      std::vector<HISTORICO_REG> historicos;
      const bool bien = doc.ImportaHistoricos(peticion, &historicos);
      Comprueba(bien || historicos.empty());
      for (const HISTORICO_REG& h : historicos) Comprueba(h.n_meds >= 0 && h.n_meds <= MAX_MEDS_HISTORICO);
    }
    // Whatever was read is written back into the same document, as a save
    // of the records into an existing file does.
    const PETICION_REGISTROS todos{0, desde, hasta};
    std::vector<FALTA_REG> faltas;
    std::vector<HISTORICO_REG> historicos;
    doc.ImportaFaltas(todos, &faltas);
    doc.ImportaHistoricos(todos, &historicos);
    doc.path_documento = (entorno.Carpeta() / "salida" / "registros.xml").string();
    doc.ExportaFaltas(faltas.data(), static_cast<int32_t>(faltas.size()));
    doc.ExportaHistoricos(historicos.data(), static_cast<int32_t>(historicos.size()));
  }
  doc.Cierra();
  entorno.Olvida();
  return 0;
}
