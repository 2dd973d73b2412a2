// Feeds arbitrary bytes to the protocol object as a profile file and, after
// the first NUL, a configuration file: the whole read of the protocol part,
// its configuration blocks and the INFOP30/INFOESTADOP30 blocks. Whatever the
// bytes, the read must succeed or fail with a profile code, never overrun,
// and every item it kept must be found by its name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comms/ErrorP30.h"
#include "fuzz/fuzz_comun.h"
#include "protocol/ProtocoloP30.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);
  const std::size_t nul = bytes.find('\0');
  const std::size_t n_perfil = nul == std::string_view::npos ? n : nul;
  const std::string perfil = entorno.Escribe("fuzz.prp", datos, n_perfil);
  std::string config;
  if (nul != std::string_view::npos) config = entorno.Escribe("fuzz.cfp", datos + nul + 1, n - nul - 1);

  SESION_INT sesion;
  PAR_EQ equipo;
  {
    CProtocoloP30 p;
    const bool abierto = p.AbreConexion(&sesion, &equipo, perfil.c_str(), config.c_str(), 16385, 2, 2049, 4, 0,
                                        nullptr, 0, nullptr);
    if (abierto) {
      const TablasP30& t = p.tablas();
      for (const TablaP30<DEF_AJUSTE>* tabla : {&t.Ajustesequipo, &t.Estadosequipo, &t.Ordenesequipo}) {
        for (const DEF_AJUSTE& d : tabla->v) {
          DEF_AJUSTE copia;
          if (!p.GetAjusteInfo(d.NombreAjuste, &copia, "fuzz", 1)) __builtin_trap();
        }
      }
    } else {
      const int codigo = CProtocoloP30::ObtenUltimoError(nullptr);
      // A configuration that cannot be opened records nothing; a surviving
      // keyword error keeps its own code.
      if (codigo != ERR_TAREA_NO_COMPLETADA && codigo != ERR_PERFIL_SECCION_PROTOCOLO_NO_ENCONTRADA &&
          codigo != ERR_PERFIL_FORMATO_ERRONEO && codigo != ERR_TIPODATODESCONOCIDO &&
          codigo != ERR_FUNCION_CONVERSION_NO_ENCONTRADA) {
        __builtin_trap();
      }
    }
  }
  entorno.Olvida();
  return 0;
}
