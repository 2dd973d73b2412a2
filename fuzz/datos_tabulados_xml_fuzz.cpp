// Feeds arbitrary bytes as a settings document to the tabulated-data import
// of two tables, one of a column of each type and one of a single column,
// and shows every value read both ways. Whatever the bytes, every row read
// holds exactly one value per column of its table and names that table, and
// the count answered is the rows appended.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/motor_xml.h"
#include "fuzz/fuzz_comun.h"
#include "model/datos_tabulados.h"
#include "model/logical_device.h"
#include "model/textos_datos_tabulados.h"

namespace {

void Comprueba(bool condicion) {
  if (!condicion) std::abort();
}

struct Tabla {
  Tabla(const char* acro, std::vector<int32_t> tipos) : elems(tipos.size()) {
    std::snprintf(tabla.acro_DT, sizeof tabla.acro_DT, "%s", acro);
    for (std::size_t i = 0; i < tipos.size(); ++i) {
      std::snprintf(elems[i].acro_elem_DT, sizeof elems[i].acro_elem_DT, "C%zu", i);
      elems[i].tipo = tipos[i];
    }
    tabla.num_elems = static_cast<int32_t>(elems.size());
    tabla.p_elems = elems.data();
  }
  TABLA_DT tabla{};
  std::vector<ELEM_DT> elems;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static const std::string dtd =
      entorno.Escribe("docvantor.dtd", reinterpret_cast<const uint8_t*>("<!ELEMENT docvantor ANY>"), 24);
  PathDtdXml() = dtd;
  static LOGICAL_DEVICE* ld = CreaLD();
  static Tabla completa("DT_MAXIMETROS", {0, 1, 2, 3, 4});
  static Tabla una("A", {3});
  const std::string path = entorno.Escribe("datos_tabulados.xml", datos, n);
  CMeltrixXML doc;
  if (doc.Abre(ld, nullptr, path.c_str(), XML_MODO_FICHERO, false)) {
    for (Tabla* t : {&completa, &una}) {
      std::vector<reg_y_selec> filas(1);
      const int32_t leidas = doc.ImportaDatosTabulados(&t->tabla, &filas);
      Comprueba(leidas >= 0 && filas.size() == static_cast<std::size_t>(leidas) + 1);
      for (std::size_t i = 1; i < filas.size(); ++i) {
        const reg_y_selec& f = filas[i];
        Comprueba(f.r_DT.size() == t->elems.size() && f.p_contenedor == &t->tabla && f.seleccionado == 1);
        for (std::size_t c = 0; c < f.r_DT.size(); ++c) {
          TextoCampoDatoTabulado(ld, t->elems[c].tipo, f.r_DT[c], true);
          TextoCampoDatoTabulado(ld, t->elems[c].tipo, f.r_DT[c], false);
        }
      }
    }
  }
  doc.Cierra();
  entorno.Olvida();
  return 0;
}
