// Feeds arbitrary bytes to the profile readers as a profile file: the block
// index, the "61850" block with its trees, and the packing of every element
// read; and, taking the first byte as a setting type, the descriptor reader on
// the rest. Whatever the bytes, the readers must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui_host.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/descriptores_ajuste.h"
#include "profiles/formato_perfil.h"
#include "profiles/info_adic_empaquetada.h"

namespace {

template <class G>
void Empaqueta(const G* g, int32_t tipo_grupo, std::vector<uint8_t>& bloque) {
  if (g == nullptr) return;
  for (int32_t i = 0; i < g->num_elems; ++i) {
    const ELEM_AGR& e = g->p_elems[i];
    if (e.tipo == tipo_grupo) {
      Empaqueta(static_cast<const G*>(e.p), tipo_grupo, bloque);
    } else if (e.tipo == D_AJUSTE_PRC) {
      ConvierteInfoAdicAjustePrc(bloque, static_cast<const AJUSTE_PRC*>(e.p));
    } else if (e.tipo == D_ESTADO_PRC) {
      ConvierteInfoAdicEstadoPrc(bloque, static_cast<const ESTADO_PRC*>(e.p));
    } else if (e.tipo == D_ACCION_PRC) {
      ConvierteInfoAdicAccionPrc(bloque, static_cast<const ACCION_PRC*>(e.p));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  const std::string_view bytes(reinterpret_cast<const char*>(datos), n);

  CFlujoTexto f;
  f.AbreBytes(bytes, "fuzz.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  std::vector<uint8_t> bloque;
  for (int32_t i = 0; i < indice.num_bloques; ++i) {
    if (std::string_view(indice.nombres.ObtenCadena(i)) != "61850") continue;
    CabeceraPerfil cab(LeeCabeceraPerfil(f, UbicacionBloque(indice, i)));
    if (!cab) continue;
    Empaqueta(cab->p_raiz_ajustes, D_GRUPO_AJUSTES_PRC, bloque);
    Empaqueta(cab->p_raiz_estado, D_GRUPO_ESTADO_PRC, bloque);
    Empaqueta(cab->p_raiz_acciones, D_GRUPO_ACCIONES_PRC, bloque);
  }

  std::string nombre;
  EsCabeceraBloque(std::string(bytes.substr(0, bytes.find('\0'))).c_str(), nombre);

  if (n > 0) {
    CFlujoTexto d;
    d.AbreBytes(bytes.substr(1), "fuzz.prp");
    AJUSTE_PRC aju{};
    aju.tipo_aj = datos[0] % 64;
    int linea = 1;
    int campo = 1;
    if (LeeInfoAdicAjustePrc(d, aju.tipo_aj, &aju.inf_adic, linea, campo)) {
      if (aju.inf_adic.p != nullptr) ConvierteInfoAdicAjustePrc(bloque, &aju);
      LiberaDescriptorAjustePrc(aju.tipo_aj, aju.inf_adic.p);
    }
  }
  host.Clear();
  return 0;
}
