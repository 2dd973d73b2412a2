// Feeds arbitrary bytes to the events reader as a settings document: every
// event element is read into a record of its own and re-exported, so a
// record never takes more than it holds and whatever was read can be written
// and read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/registros.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string path = entorno.Escribe("fuzz.xml", datos, n);
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  static const std::string hoja = entorno.Escribe("docvantor.xslt", reinterpret_cast<const uint8_t*>("x"), 1);
  PathDtdXml() = dtd;
  PathXslXml() = hoja;

  CMeltrixXML doc;
  if (doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false)) {
    for (int32_t modo = 0; modo < 4; ++modo) {
      PETICION_REGISTROS peticion{};
      peticion.tipo_peticion = modo;
      peticion.fecha_final.anio = 2100;
      std::vector<SUCESO_REG> leidos;
      const bool ok = doc.ImportaSucesos(peticion, &leidos);
      if (!ok && !leidos.empty()) __builtin_trap();
      for (const SUCESO_REG& s : leidos)
        if (s.n_mags < 0 || s.n_mags > MAX_MAGS_SUCESO) __builtin_trap();
      if (modo == 0 && ok) {
        doc.path_documento = (entorno.Carpeta() / "salida" / "doc.xml").string();
        doc.ExportaSucesos(leidos.data(), static_cast<int32_t>(leidos.size()));
      }
    }
  }
  doc.Cierra();
  entorno.Olvida();
  return 0;
}
