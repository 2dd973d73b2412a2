// Takes settings out of and writes them into a group image the input gives,
// as a settings read or send does with what a device returned: the setting
// (one of the test profile's, every device type) and its place come from the
// input too. Octet 0 picks the setting, 1 its conversion kind (0 as the
// profile says, then none, BITMOVE, enumerated), 2 to 5 a new offset when
// octet 6 is odd, 7 the length of a parameter text that follows; then the
// announced image length beyond the bytes (octet), then the image. Whatever
// they are, nothing is read or written outside the image or the value, the
// image keeps its size and a refusal leaves the value invalid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "fuzz/fuzz_comun.h"
#include "fuzz/perfil_protocolo_fuzz.h"
#include "protocol/ProtocoloP30.h"

namespace {


void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

CProtocoloP30& Objeto() {
  static std::unique_ptr<CProtocoloP30> p = fuzz::AbrePerfilProtocolo("colocacion.prp", fuzz::PerfilProtocoloPrueba());
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  CProtocoloP30& p = Objeto();
  if (n < 9) return 0;
  std::vector<DEF_AJUSTE> ajustes;
  for (const DEF_AJUSTE& d : p.tablas().Ajustesequipo.v) {
    if (d.TipoAjuste == claves_p30::TPAJNORMAL) ajustes.push_back(d);
  }
  DEF_AJUSTE info = ajustes[datos[0] % ajustes.size()];
  switch (datos[1] % 4) {
    case 1: info.TipoConversion = CONV_NULL; break;
    case 2: info.TipoConversion = BITMOVE; break;
    case 3: info.TipoConversion = CONVERSIONENUMERADA; break;
    default: break;
  }
  if ((datos[6] & 1) != 0) {
    uint32_t offset = 0;
    std::memcpy(&offset, datos + 2, 4);
    info.offset = static_cast<int32_t>(offset);
  }
  std::size_t i = 8;
  const std::size_t l = std::min<std::size_t>(datos[7], n - i);
  if (l > 0) {
    const std::size_t k = std::min(l, sizeof info.Parametros - 1);
    std::memcpy(info.Parametros, datos + i, k);
    info.Parametros[k] = '\0';
  }
  i += l;
  const int extra = i < n ? datos[i++] % 4 : 0;
  const std::vector<uint8_t> recibida(datos + i, datos + n);

  CNJAJS cnj;
  cnj.conjunto = info.n_conjunto;
  GRUPO_UNIDAD_CNJ e;
  e.grupo = info.n_grupo;
  e.unidad = info.n_unidad;
  e.imagen = recibida;
  e.long_g_u = static_cast<int32_t>(recibida.size()) + extra;
  e.recibido = 1;
  cnj.grupoUnidad.push_back(e);
  cnj.ngruposUnidad = 1;

  LimpiaErrorP30();
  CDatoAjuste dato;
  dato.valido = 1;
  const bool leido = p.ExtraeAjuste(cnj, info, &dato);
  Comprueba(leido == (dato.valido != 0));
  Comprueba(dato.tamanio <= 0 || dato.datos != nullptr || !leido);
  Comprueba(cnj.grupoUnidad[0].imagen == recibida);

  // The value written back: what was read, or the image's first bytes.
  const int32_t tam = info.tamanioajusteLocal > 0 ? info.tamanioajusteLocal : 8;
  std::unique_ptr<uint8_t[]> valor(new uint8_t[static_cast<std::size_t>(tam)]());
  if (leido && dato.datos != nullptr) {
    std::memcpy(valor.get(), dato.datos, static_cast<std::size_t>(std::min(tam, dato.tamanio)));
  } else if (!recibida.empty()) {
    std::memcpy(valor.get(), recibida.data(), std::min<std::size_t>(static_cast<std::size_t>(tam), recibida.size()));
  }
  CDatoAjuste nuevo;
  nuevo.Apunta(valor.get(), tam, info.IDTipoDatoLocal);
  nuevo.valido = 1;
  const bool escrito = p.ColocaAjuste(cnj, info, &nuevo);
  Comprueba(escrito == (nuevo.valido != 0));
  Comprueba(cnj.grupoUnidad[0].imagen.size() == recibida.size());
  Comprueba(nuevo.datos == valor.get() || nuevo.datos == nullptr || nuevo.propio == 1);
  entorno.Olvida();
  return 0;
}
