// Feeds arbitrary packed additional-information blocks to the model's readers
// of setting, status and action records: the first byte chooses the type (and
// for a setting the number of tables), the rest is the block. Whatever the
// block, the reader must refuse or read within it, and never loop on a count
// the block cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/estados_acciones.h"
#include "model/logical_device.h"
#include "model/nodos_ajuste.h"
#include "platform/ui_host.h"

namespace {

const int32_t kTipos[] = {EBIT_BMP,       EFLOAT,          EBIT_TEXTO,      EFECHA_HORA,   EFECHA_HORA_MAXIM,
                          EFLOAT_ANG360,  EENTERO,         EENTERO_ENUM_TEXTO, EFLOAT_ANG_RE_IM, EFLOAT_ANG_ANG,
                          EFLOAT_FAC_RTS, EFLOAT_FAC_ENUM, A_BIT_ECO,       A_CONT_CERO_ECO, A_TABLA_ACTIVA,
                          A_SINCRONIZA,   A_MANDO_LOGICO};
constexpr std::size_t kNumTipos = sizeof kTipos / sizeof kTipos[0];
constexpr std::size_t kPrimeraAccion = 12;

const int32_t kTiposAjuste[] = {DBOOL,
                                DBITS,
                                DFLOAT,
                                DFLOAT_CON_FAC,
                                DBITSIMPLE,
                                DFACTOR_DE_FLOAT,
                                DFLOAT_CON_UNIDBIT,
                                DFLOAT_CON_UNID3FASES,
                                DFACTOR_DE_FLOAT_CON_SELECTOR,
                                DBYTEENUM,
                                DWORDENUM,
                                DDWORDENUM,
                                DDWORDENUM_MED,
                                DDWORDENUM_SEN,
                                DDWORDENUM_RESET,
                                DOS8XASCII,
                                DHHMM00,
                                DMASCS,
                                DFLOAT_CON_FAC_RG_FIX,
                                DEDS,
                                DSDS,
                                DLEDS,
                                DSDSLEDS,
                                DEDS8KVE,
                                DINT32,
                                DDIR_IP,
                                DDIR_MAC,
                                DDIR_IP_ASCII,
                                DDIR_IP_MASK,
                                DDWORDENUM_CON_UNIDBIT};
constexpr std::size_t kNumTiposAjuste = sizeof kTiposAjuste / sizeof kTiposAjuste[0];

// A setting record read with 1 to 4 tables and freed with its node. A LEDs
// setting comes after an outputs setting of two elements, whose list it
// shares.
void LeeAjuste(int32_t tipo, int32_t n_tablas, const uint8_t* p, int32_t tam) {
  LOGICAL_DEVICE* ld = CreaLD();
  if (ld == nullptr) return;
  ld->n_tablas = n_tablas;
  auto nodo = [&](int32_t t, const uint8_t* b, int32_t n) {
    NODO_AJUSTE* a = NuevoRegistro<NODO_AJUSTE>();
    a->p_LD = ld;
    a->tiene_tablas = n_tablas > 1;
    a->tipo_aj = t;
    LeeInfoAdicAjuste(t, b, n, n_tablas, &a->inf_adic, ld);
    return a;
  };
  static const uint8_t kSds[] = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 2, 0, 0, 0, 'B', 0};
  NODO_AJUSTE* sds = tipo == DLEDS ? nodo(DSDS, kSds, static_cast<int32_t>(sizeof kSds)) : nullptr;
  NODO_AJUSTE* a = nodo(tipo, p, tam);
  for (NODO_AJUSTE* n : {a, sds}) {
    if (n == nullptr) continue;
    if (n->inf_adic.p != nullptr) {
      LiberaInfoAdicAjuste(n, 1);
    } else {
      std::free(n);
    }
  }
  LiberaLD(ld);
}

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
  // A first byte with its top bit set chooses a setting: type in the low
  // five bits, tables in the next two.
  if ((datos[0] & 0x80) != 0) {
    LeeAjuste(kTiposAjuste[(datos[0] & 0x1F) % kNumTiposAjuste], 1 + ((datos[0] >> 5) & 3), p, tam);
  } else if (cual < kPrimeraAccion) {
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
