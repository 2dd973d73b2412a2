// Feeds arbitrary device answers to the store of setting values. The first
// byte chooses the setting type and, in bit 7, the copy; the second byte's
// bit 0 says whether the answer keeps its own size (it must be refused unless
// it is exactly the setting's) or is cut or zero-padded to it, bits 1-2 the
// table (one past the copies included, which must be refused). Whatever the
// bytes, a store refuses or stays within both sides; a stored PC value is
// never invalid, and what is stored packs within its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"

namespace {

template <class R>
R* Registro(NODO_AJUSTE* a, int32_t ancho) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(2 * ancho));
  r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(2 * ancho));
  a->inf_adic.p = r;
  return r;
}

OPCION_ENUM* Opciones(int32_t* num) {
  *num = 3;
  auto* ops = NuevoRegistro<OPCION_ENUM>(3);
  for (int32_t i = 0; i < 3; ++i) ops[i].valor = 7 * i;
  return ops;
}

NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, int32_t tipo) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::strcpy(a->acro_aju, "AJ");
  a->p_LD = ld;
  a->p_grp_aju = ld->p_grp_ajs;
  a->nivel = 2;
  a->tipo_aj = tipo;
  a->tiene_tablas = true;
  AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_AJUSTE, a);
  switch (tipo) {
    case DBOOL:
      Registro<ADIC_BOOL>(a, 1);
      break;
    case DFLOAT:
      Registro<ADIC_FLOAT>(a, 4)->lim = LIMITES_FLOAT{0.0f, 10.0f, 0.5f, 3.0f, 1};
      break;
    case DFLOAT_CON_UNIDBIT: {
      auto* r = Registro<ADIC_FLOAT_UNIDBIT>(a, 4);
      r->lim[0] = LIMITES_FLOAT{0.0f, 1.0f, 0.1f, 0.5f, 1};
      r->lim[1] = LIMITES_FLOAT{100.0f, 200.0f, 1.0f, 150.0f, 0};
      break;
    }
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM: {
      auto* r = Registro<ADIC_ENUM>(a, tipo == DBYTEENUM ? 1 : tipo == DWORDENUM ? 2 : 4);
      r->p_ops_enum = Opciones(&r->num_ops);
      break;
    }
    case DDWORDENUM_CON_UNIDBIT: {
      auto* r = Registro<ADIC_ENUM_UNIDBIT>(a, 4);
      r->p_ops_enum[0] = Opciones(&r->num_ops[0]);
      break;
    }
    case DOS8XASCII:
      Registro<ADIC_OS8XASCII>(a, 128)->long_max = 128;
      break;
    case DHHMM00:
      Registro<ADIC_HHMM>(a, 3);
      break;
    case DINT32: {
      auto* r = Registro<ADIC_INT32>(a, 4);
      r->val_inf = -1000;
      r->val_sup = 1000;
      r->incr = 3;
      break;
    }
    case DDIR_IP_ASCII:
      Registro<ADIC_DIR_IP>(a, 4);
      break;
    case DDIR_MAC:
      Registro<ADIC_DIR_MAC>(a, 6);
      break;
    default: {  // DSDS
      auto* r = NuevoRegistro<ADIC_SDS>();
      r->num_SDs_fis = 2;
      r->num_SDs_B_OR = 5;
      r->num_SDs_B_AND = 32;
      r->p_datos_Rele = NuevasSalidasLogicas(2 * 2, 5, 32);
      r->p_datos_PC = NuevasSalidasLogicas(2 * 2, 5, 32);
      a->inf_adic.p_adic_SDs = r;
      break;
    }
  }
  return a;
}

const int32_t kTipos[] = {DBOOL,   DFLOAT, DFLOAT_CON_UNIDBIT, DBYTEENUM,     DWORDENUM, DDWORDENUM,
                          DDWORDENUM_CON_UNIDBIT, DOS8XASCII, DHHMM00, DINT32, DDIR_IP_ASCII, DDIR_MAC, DSDS};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  if (n < 2) return 0;
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  NODO_AJUSTE* a = Ajuste(ld, kTipos[(datos[0] & 0x7F) % (sizeof kTipos / sizeof kTipos[0])]);
  const int32_t copia = (datos[0] & 0x80) != 0 ? LOCAL : REMOTO;
  const int32_t tabla = (datos[1] >> 1) % 3;
  const int32_t tam_bueno = Dame_tam_dato_COM(a);

  std::vector<uint8_t> respuesta(datos + 2, datos + n);
  if ((datos[1] & 1) == 0) respuesta.resize(static_cast<std::size_t>(tam_bueno));
  const auto tam = static_cast<int32_t>(respuesta.size());
  const IndiceAjustes indice(ld->p_grp_ajs);
  if (!AlmacenaValorRecibidoAjuste(indice, true, tam, "AJ", tabla, respuesta.data(), copia)) std::abort();
  const uint32_t presentes = copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele;
  const bool aceptable = tam == tam_bueno && tabla < 2;
  if (((presentes & (1u << tabla)) != 0) != aceptable) std::abort();
  if (copia == LOCAL && a->bits_inv != 0) std::abort();

  if (aceptable) {
    std::vector<uint8_t> salida(static_cast<std::size_t>(tam_bueno));
    if (!ValorAjusteABufferCom(salida.data(), DamePunteroValorAjuste(a, tabla, copia), a, tam_bueno)) std::abort();
  }
  LiberaLD(ld);
  host.Clear();
  return 0;
}
