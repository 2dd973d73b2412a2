#include "sessions/copias_rele.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "comms/segmentos_cp30.h"
#include "core/texto_bits.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/valores_ajuste.h"

namespace {

// The tables of each setting whose device copy is known to be unknown, by
// the setting's identity. A setting freed with its session may leave its
// entry: it counts only while its device copy holds no value, when there
// is no difference to send anyway.
std::unordered_map<const NODO_AJUSTE*, uint32_t>& CopiasPerdidas() {
  static std::unordered_map<const NODO_AJUSTE*, uint32_t> perdidas;
  return perdidas;
}

}  // namespace

void OlvidaCopiaRele(NODO_AJUSTE* p_aju, int32_t t) {
  if (p_aju == nullptr || t < 0 || t >= 32) return;
  const uint32_t bit = 1u << t;
  if ((p_aju->bits_valor_rele & bit) != 0) CopiasPerdidas()[p_aju] |= bit;
  p_aju->bits_valor_rele &= ~bit;
  ActualizaDiferenciaAjuste(p_aju, t);
}

bool CopiaReleDesconocida(const NODO_AJUSTE* p_aju, int32_t t) {
  if (p_aju == nullptr || t < 0 || t >= 32 || (p_aju->bits_valor_rele >> t & 1u) != 0) return false;
  const auto p = CopiasPerdidas().find(p_aju);
  return p != CopiasPerdidas().end() && (p->second >> t & 1u) != 0;
}

void CopiaReleLeida(const NODO_AJUSTE* p_aju, int32_t t) {
  if (p_aju == nullptr || t < 0 || t >= 32) return;
  const auto p = CopiasPerdidas().find(p_aju);
  if (p == CopiasPerdidas().end()) return;
  p->second &= ~(1u << t);
  if (p->second == 0) CopiasPerdidas().erase(p);
}

void OlvidaCopiasEnviadas(LOGICAL_DEVICE* p_LD, const std::vector<std::string>& nombres) {
  const ENVIO_TABLAS_AJUSTES& envio = EnvioTablasAjustes();
  const IndiceAjustes indice(p_LD->p_grp_ajs);
  for (const std::string& nombre : nombres) {
    std::string acro(nombre);
    int tabla = 0;
    SeparaPrefijoGrupo(acro.data(), &tabla, nombre.c_str());
    acro.resize(std::strlen(acro.c_str()));
    NODO_AJUSTE* a = indice.Busca(acro.c_str());
    if (a == nullptr) continue;
    const int32_t t = a->tiene_tablas ? tabla : 0;
    const auto clave = static_cast<uint8_t>(a->tiene_tablas ? t + 1 : 0);
    const auto e = std::find_if(envio.tablas.begin(), envio.tablas.end(),
                                [&](const ENVIO_TABLAS_AJUSTES::Tabla& x) { return x.tabla == clave; });
    if (e == envio.tablas.end() || e->estado == TABLA_SIN_CAMBIO) continue;
    OlvidaCopiaRele(a, t);
  }
}
