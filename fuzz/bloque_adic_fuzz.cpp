// Feeds arbitrary packed additional-information blocks to the model's readers
// of status and action records: the first byte chooses the type, the rest is
// the block. Whatever the block, the reader must refuse or read within it,
// and never loop on a count the block cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/estados_acciones.h"
#include "model/logical_device.h"
#include "platform/ui_host.h"

namespace {

const int32_t kTipos[] = {EBIT_BMP,       EFLOAT,          EBIT_TEXTO,      EFECHA_HORA,   EFECHA_HORA_MAXIM,
                          EFLOAT_ANG360,  EENTERO,         EENTERO_ENUM_TEXTO, EFLOAT_ANG_RE_IM, EFLOAT_ANG_ANG,
                          EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM, A_BIT_ECO,       A_CONT_CERO_ECO, A_TABLA_ACTIVA,
                          A_SINCRONIZA,   A_MANDO_LOGICO};
constexpr std::size_t kNumTipos = sizeof kTipos / sizeof kTipos[0];
constexpr std::size_t kPrimeraAccion = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  if (n == 0) return 0;
  const std::size_t cual = datos[0] % kNumTipos;
  // The block in a buffer of exactly its size.
  const std::vector<uint8_t> bloque(datos + 1, datos + n);
  const uint8_t* p = bloque.empty() ? nullptr : bloque.data();
  const auto tam = static_cast<int32_t>(bloque.size());
  if (cual < kPrimeraAccion) {
    INF_ADIC_ESTADO inf{};
    LeeInfoAdicEstado(kTipos[cual], p, tam, &inf);
    std::free(inf.p);
  } else {
    NODO_ACCION* a = NuevoRegistro<NODO_ACCION>();
    a->tipo_acc = kTipos[cual];
    LeeInfoAdicAccion(a->tipo_acc, p, tam, &a->inf_adic, nullptr);
    if (a->inf_adic.p == nullptr) a->tipo_acc = A_BIT_ECO;  // nothing to free but the node
    LiberaInfoAdicAccion(a);
  }
  host.Clear();
  return 0;
}
