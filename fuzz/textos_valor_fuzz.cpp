// Shows arbitrary device bytes held in a setting's copies as the settings
// list, the XML writers, the CID exchange file and the group summaries show
// them. The first byte chooses the setting type; the second the copy (bit 0),
// the list's switch (bit 1), option texts (bit 2), the relay value's invalid
// mark (bit 3) and the table (bits 4-5, one past the copies included); the
// third the CID conversion code and the fourth how many parameters it gets
// (each the text of one of the following bytes). The rest is the value, cut
// or zero-padded to its element, and the unit selector's value. Whatever the
// bytes, every text is read within the value's room and stays short.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/cid_tk.h"
#include "model/logical_device.h"
#include "model/nodos_ajuste.h"
#include "model/texto_info_ajuste.h"
#include "model/textos_valor.h"
#include "model/valores_ajuste.h"
#include "platform/ui_host.h"

namespace {

constexpr int32_t kTablas = 3;

template <class R>
R* Registro(NODO_AJUSTE* a, int32_t ancho) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(kTablas * ancho));
  r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(kTablas * ancho));
  a->inf_adic.p = r;
  return r;
}

// Options 0, 7, 14 with texts that fill their field.
OPCION_ENUM* Opciones(int32_t* num) {
  *num = 3;
  auto* ops = NuevoRegistro<OPCION_ENUM>(3);
  for (int32_t i = 0; i < 3; ++i) {
    ops[i].valor = 7 * i;
    std::memset(ops[i].texto, 'a' + i, sizeof ops[i].texto);
  }
  return ops;
}

NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, const char* acro, int32_t tipo) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  std::strcpy(a->acro_aju, acro);
  a->p_LD = ld;
  a->p_grp_aju = ld->p_grp_ajs;
  a->nivel = 2;
  a->tipo_aj = tipo;
  a->tiene_tablas = true;
  AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_AJUSTE, a);
  const LIMITES_FLOAT lim{0.0f, 10.0f, 0.5f, 3.0f, 2};
  switch (tipo) {
    case DBOOL:
      std::memset(Registro<ADIC_BOOL>(a, 1)->texto_0, 'n', 16);
      break;
    case DFLOAT:
      Registro<ADIC_FLOAT>(a, 4)->lim = lim;
      break;
    case DFLOAT_CON_FAC:
      Registro<ADIC_FLOAT_FAC>(a, 4)->lim = lim;
      break;
    case DFLOAT_CON_UNIDBIT: {
      auto* r = Registro<ADIC_FLOAT_UNIDBIT>(a, 4);
      r->lim[0] = lim;
      r->lim[1] = lim;
      std::strcpy(r->acro_unid_bit, "SEL");
      break;
    }
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM: {
      auto* r = Registro<ADIC_ENUM>(a, tipo == DBYTEENUM ? 1 : tipo == DWORDENUM ? 2 : 4);
      r->p_ops_enum = Opciones(&r->num_ops);
      break;
    }
    case DDWORDENUM_MED: {
      auto* r = Registro<ADIC_ENUM_MED>(a, 4);
      r->p_ops_enum = Opciones(&r->num_ops);
      break;
    }
    case DDWORDENUM_CON_UNIDBIT: {
      auto* r = Registro<ADIC_ENUM_UNIDBIT>(a, 4);
      r->p_ops_enum[0] = Opciones(&r->num_ops[0]);
      r->p_ops_enum[1] = Opciones(&r->num_ops[1]);
      std::strcpy(r->acro_unid_bit, "SEL");
      break;
    }
    case DOS8XASCII:
      Registro<ADIC_OS8XASCII>(a, 128)->long_max = 128;
      break;
    case DHHMM00:
      Registro<ADIC_HHMM>(a, 3);
      break;
    case DINT32:
      Registro<ADIC_INT32>(a, 4);
      break;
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
      r->p_datos_Rele = NuevasSalidasLogicas(kTablas * 2, 5, 32);
      r->p_datos_PC = NuevasSalidasLogicas(kTablas * 2, 5, 32);
      a->inf_adic.p_adic_SDs = r;
      break;
    }
  }
  return a;
}

const int32_t kTipos[] = {DBOOL,       DFLOAT,         DFLOAT_CON_FAC, DFLOAT_CON_UNIDBIT, DBYTEENUM,
                          DWORDENUM,   DDWORDENUM,     DDWORDENUM_MED, DDWORDENUM_CON_UNIDBIT, DOS8XASCII,
                          DHHMM00,     DINT32,         DDIR_IP_ASCII,  DDIR_MAC,           DSDS};

void Comprueba(bool condicion) {
  if (!condicion) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), FijaLiberadorCid([](CID_TK* p) { delete p; }), true);
  (void)instalado;
  if (n < 4) return 0;
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = kTablas;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  NODO_AJUSTE* sel = Ajuste(ld, "SEL", DDWORDENUM);
  NODO_AJUSTE* a = Ajuste(ld, "AJ", kTipos[datos[0] % (sizeof kTipos / sizeof kTipos[0])]);
  const int32_t copia = (datos[1] & 1) != 0 ? LOCAL : REMOTO;
  FijaValoresFormateados((datos[1] >> 1) & 1);
  const bool con_textos = (datos[1] & 4) != 0;
  const int32_t tabla = (datos[1] >> 4) & 3;

  auto* cid = new CID_TK;
  cid->func_conv = static_cast<int32_t>(datos[2] % 11) - 1;
  const std::size_t num_parametros = datos[3] % 6;
  for (std::size_t i = 0; i < num_parametros; ++i) {
    cid->parametros.push_back(std::to_string(4 + i < n ? static_cast<int>(datos[4 + i]) - 2 : 0));
  }
  cid->num_parametros = static_cast<int32_t>(num_parametros);
  a->p_cid_tk = cid;

  // The value in every table of both copies, and the selector's unit.
  const std::size_t inicio = std::min(n, 4 + num_parametros);
  for (int32_t t = 0; t < kTablas; ++t) {
    for (int32_t c : {REMOTO, LOCAL}) {
      auto* p = static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, c));
      const int32_t ancho = DameTamElementoAjuste(a);
      if (p != nullptr && ancho > 0) {
        const std::size_t k = std::min(n - inicio, static_cast<std::size_t>(ancho));
        std::memcpy(p, datos + inicio, k);
      }
      auto* s = static_cast<uint8_t*>(DamePunteroValorAjuste(sel, t, c));
      if (s != nullptr) std::memcpy(s, datos + n - 1, 1);
    }
  }
  a->bits_valor_rele = a->bits_valor_PC = sel->bits_valor_PC = sel->bits_valor_rele = (1u << kTablas) - 1;
  if ((datos[1] & 8) != 0) a->bits_inv = 1u << (tabla % kTablas);

  std::string texto;
  DameTextoValorAjuste(texto, a, con_textos, copia, tabla);
  // The longest: "INV: ", 64 bytes in hexadecimal and a number; a 128-byte
  // text of Windows-1252 in UTF-8.
  Comprueba(texto.size() <= 400);
  texto.clear();
  DameTextoValorEnumAjuste(texto, a, tabla);
  Comprueba(texto.size() <= 128);
  texto.clear();
  ConvierteValorAjusteACID(texto, a, tabla);
  Comprueba(texto.size() <= 400);
  Comprueba(TextoInfoAjuste(a, 0).size() < 4096);
  texto = kTextoComunSinFijar;
  DameTextoComunGrupo(texto, ld->p_grp_ajs, copia, tabla);

  LiberaLD(ld);
  FijaValoresFormateados(1);
  host.Clear();
  return 0;
}
