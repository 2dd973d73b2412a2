// Feeds arbitrary bytes to the readers of the protocol part of a profile as
// the profile reader calls them: the bytes up to the first NUL are the
// protocol text, the next run the configuration block that each part may
// add, then the INFOP30 and INFOESTADOP30 blocks. Whatever the bytes, each
// reader must read or refuse, never look past its text, and stop.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/tablas_p30.h"

namespace {

std::string_view Trozo(std::string_view& resto) {
  const std::size_t nul = resto.find('\0');
  const std::string_view trozo = resto.substr(0, nul);
  resto.remove_prefix(nul == std::string_view::npos ? resto.size() : nul + 1);
  return trozo;
}

void Comprueba(const CursorP30& c) {
  if (c.pos > c.texto.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  std::string_view resto(reinterpret_cast<const char*>(datos), n);
  const std::string_view protocolo = Trozo(resto);
  const std::string_view bloque = Trozo(resto);
  const std::string_view info = Trozo(resto);
  const std::string_view info_estado = Trozo(resto);

  LimpiaErrorP30();
  TablasP30 t;
  NUMERACION_P30 num;
  num.primera_senial_part = 16385;
  num.offset_universal_sens = 1000;
  CursorP30 c(protocolo);
  CursorP30 b(bloque);
  // Each part starts where the previous one stopped, failed or not, so that
  // every reader meets every kind of text.
  LeerAjustesProcomedePerfil(c, b, t);
  Comprueba(c);
  LeerEstadosProcomedePerfil(c, b, t);
  Comprueba(c);
  LeerMagnitudesNoEstandardePerfil(c, t);
  Comprueba(c);
  LeerSucesosProcomedePerfil(c, b, t);
  Comprueba(c);
  LeerHistoricosProcomedePerfil(c, t);
  Comprueba(c);
  LeerFaltasProcomedePerfil(c, t);
  Comprueba(c);
  LeerAjustesEquipodePerfil(c, b, num, t);
  Comprueba(c);
  LeerInfoEstadodeProcome(CursorP30(info), t);
  LeerInfoASDUSEstadoProcome(CursorP30(info_estado), t);
  LeerEstadosEquipodePerfil(c, b, num, t);
  Comprueba(c);
  LeerOrdenesEquipodePerfil(c, b, t);
  Comprueba(c);
  LeerSucesosEquipodePerfil(c, t);
  LeerHistoricosEquipodePerfil(c, t);
  LeerFaltasEquipodePerfil(c, t);
  LeerOscilosdePerfil(c, t);
  Comprueba(c);
  CompletarTblSucesosProcomedePerfil(t);
  if (t.estados.numEstados > t.estados.reservados) __builtin_trap();
  if (t.bloques_estado.size() > 255) __builtin_trap();
  if (t.conjuntos.num >= 0 && static_cast<std::size_t>(t.conjuntos.num) != t.conjuntos.v.size()) __builtin_trap();
  entorno.Olvida();
  return 0;
}
