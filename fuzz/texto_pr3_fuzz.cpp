// Reads a settings text the input gives, as an import of a ".pr3" file does:
// first its lines alone, then the values of every setting and logic block of
// the test profile (and of a few table prefixes), and writes what was read
// back to a text of its own, which must read again. Whatever the bytes,
// nothing is read or written outside a slot or a value, and a refused file
// changes no value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "fuzz/perfil_protocolo_fuzz.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/tablas_p30.h"

namespace {

// Two bits of one bit string and a configuration block numbered past 255,
// besides the test profile's items.
constexpr const char kAnadidos[] =
    "\"AJ_BIT3\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,3,NULL,\"\"\n"
    "\"AJ_BIT9\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,9,NULL,\"\"\n"
    "\"CONF_E300\",BYTE4ARRAY,BYTE4ARRAY,TPAJLOGICACONAVISO,0,0,300\n";

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

CProtocoloP30& Objeto() {
  static std::unique_ptr<CProtocoloP30> p =
      fuzz::AbrePerfilProtocolo("texto_pr3.prp", fuzz::PerfilProtocoloPrueba(kAnadidos, 3));
  return *p;
}

// Every setting and logic block, bare and under the prefixes of tables 0 and
// 5, each name with a value the reading replaces or leaves.
void Nombres(const CProtocoloP30& p, CIdentificadorAjustes& lista) {
  std::vector<std::string> nombres;
  for (const DEF_AJUSTE& d : p.tablas().Ajustesequipo.v) {
    nombres.push_back(d.NombreAjuste);
    if (d.TipoAjuste == claves_p30::TPAJNORMAL) {
      nombres.push_back(std::string("SG0\\") + d.NombreAjuste);
      nombres.push_back(std::string("SG5\\") + d.NombreAjuste);
    }
  }
  Comprueba(lista.Inicializa(static_cast<int32_t>(nombres.size())));
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    std::snprintf(lista.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s", nombres[i].c_str());
    CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    d.Reserva(1);
    d.datos[0] = 0xEE;
    d.valido = 1;
  }
  lista.numeroajustes = static_cast<int32_t>(nombres.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  CProtocoloP30& p = Objeto();
  const std::string path = entorno.Escribe("entrada.pr3", datos, n);

  std::vector<CProtocoloP30::AJUSTE_PR3_MEM> ranuras;
  const bool bien = CProtocoloP30::LeeFicheroPR3(&ranuras, path.c_str());
  Comprueba(bien || ranuras.empty());
  Comprueba(ranuras.size() <= static_cast<std::size_t>(CProtocoloP30::kMaxLineasPR3));
  for (const CProtocoloP30::AJUSTE_PR3_MEM& r : ranuras) {
    Comprueba(!r.aj.empty() && r.aj.size() <= static_cast<std::size_t>(CProtocoloP30::kMaxTamAjustePR3));
    Comprueba(r.n_conjunto == 0 || (r.n_orden >= 0 && r.n_orden <= 255));
  }

  LimpiaErrorP30();
  CIdentificadorAjustes lista;
  Nombres(p, lista);
  Comprueba(p.LeeFicheroAjustes(lista, path.c_str()) == bien);
  for (int32_t i = 0; i < lista.numeroajustes; ++i) {
    const CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    // A refused file leaves every value; a read one is whole or invalid.
    if (!bien) Comprueba(d.valido == 1 && d.tamanio == 1 && d.datos[0] == 0xEE);
    if (bien && d.valido != 0) Comprueba(d.datos != nullptr && d.tamanio > 0);
  }

  // What was read, written again: the reader takes whatever the writer writes.
  if (bien) {
    const std::string salida = (entorno.Carpeta() / "salida.pr3").string();
    Comprueba(p.VuelcaAjustes(lista, salida.c_str(), true));
    Comprueba(CProtocoloP30::LeeFicheroPR3(&ranuras, salida.c_str()));
  }
  entorno.Olvida();
  return 0;
}
