/*
 * Builds the state and action nodes of a device, taking level, type and texts from the functions
 * of PreguntasGestor and the type's own details from a byte block. ConstruyeEstado and
 * ConstruyeAccion set the type first, since it selects the record and the layout with which
 * LeeEstado or LeeAccion decodes the block. The reading goes through one LectorBloqueAdic, field
 * after field, and ends with a check that the block was consumed exactly. Disagreements are
 * reported through assertions while the node keeps being built; a null node is returned when its
 * own allocation fails.
 */
#include "model/estados_acciones.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/avisos.h"
#include "model/bloque_adic.h"
#include "model/preguntas_gestor.h"

namespace {

// These limits guard writes into fixed arrays inside the records, so none may exceed the size its
// array is declared with.
constexpr int32_t kMaxOpcionesEnumEstado = 16;
constexpr int32_t kMaxAcrosFactor = 4;
constexpr int32_t kMaxFacEnum = 8;
constexpr int32_t kValorMandoSinNumero = 226;
constexpr uint32_t kMascaraMandoInicial = 0x400000;
// The least a logic command's state takes in a block: two empty texts and
// its integer.
constexpr std::size_t kMinBytesMando = 6;

// Reports a failed allocation with the given text and still returns null, so callers must test the
// pointer before using it.
template <class T>
T* Nuevo(const char* asercion) {
  T* p = NuevoRegistro<T>();
  if (p == nullptr) ASERCION_TEXTO(false, asercion);
  return p;
}

// The field's size is deduced from the array, so a long text is cut and stays terminated; a null
// text leaves the field empty.
template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto) {
  std::snprintf(campo, N, "%s", texto != nullptr ? texto : "");
}

// The four fields open the block of each action type that has a header, and must be read before
// the fields of the type itself.
void LeeCabecera(LectorBloqueAdic& b, CABECERA_ACCION& cab) {
  b.Texto(cab.acro);
  b.Texto(cab.texto);
  b.Texto(cab.unidades);
  b.Entero(&cab.valor);
}

// The order of the reads is the layout of the block: moving, adding or dropping one shifts every
// later field. Each record is hung on inf->p before its fields are read, so a cut block still
// leaves a record there, partly filled.
void LeeEstado(LectorBloqueAdic& b, int32_t tipo_est, INF_ADIC_ESTADO* inf) {
  switch (tipo_est) {
    case EBIT_BMP: {
      auto* r = Nuevo<ADIC_EBITBMP>("p_adic_EBitBmp != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Entero(&r->id_bmp_0);
      b.Entero(&r->id_bmp_1);
      return;
    }
    case EFLOAT:
    case EFLOAT_ANG360: {
      auto* r = Nuevo<ADIC_EFLOAT>("p_adic_EFloat != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Real(&r->factor);
      b.Entero(&r->num_decs);
      return;
    }
    case EENTERO: {
      auto* r = Nuevo<ADIC_EENTERO>("p_adic_EEntero != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Real(&r->factor);
      b.Entero(&r->num_decs);
      return;
    }
    // This type and the two date types take nothing from the block; they just get their record.
    case EBIT_TEXTO:
      inf->p = Nuevo<ADIC_EBITTEXTO>("p_adic_EBitTexto != NULL");
      return;
    case EFECHA_HORA:
      inf->p = Nuevo<ADIC_EFECHAHORA>("p_adic_EFechaHora != NULL");
      return;
    case EFECHA_HORA_MAXIM:
      inf->p = Nuevo<ADIC_EFECHAHORAMAXIM>("p_adic_EFechaHoraMaxim != NULL");
      return;
    case EENTERO_ENUM_TEXTO: {
      auto* r = Nuevo<ADIC_EENTEROENUMTEXTO>("p_adic_EEnteroEnumTexto != NULL");
      if ((inf->p = r) == nullptr) return;
      int32_t n = 0;
      b.Entero(&n);
      // The stored count is limited, but the loop runs on the count read, so that surplus options
      // are consumed and the reader stays aligned. With 18 options, 16 are kept and the last two
      // are read and dropped.
      r->num_ops = LimitaCuenta(n, kMaxOpcionesEnumEstado, "num_ops <= 16");
      for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
        int32_t valor = 0;
        b.Entero(&valor);
        if (i < kMaxOpcionesEnumEstado) {
          r->ops[i].valor = valor;
          b.Texto(r->ops[i].texto);
        } else {
          b.SaltaTexto();
        }
      }
      return;
    }
    case EFLOAT_ANG_RE_IM: {
      auto* r = Nuevo<ADIC_EFLOATANGREIM>("p_adic_EFloatAngReIm != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->acro_ref);
      b.Texto(r->acro_re);
      b.Texto(r->acro_im);
      b.Entero(&r->num_decs);
      return;
    }
    case EFLOAT_ANG_ANG: {
      auto* r = Nuevo<ADIC_EFLOATANGANG>("p_adic_EFloatAngAng != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->acro_ref);
      b.Entero(&r->num_decs);
      return;
    }
    case EFLOAT_FAC_RTS: {
      auto* r = Nuevo<ADIC_EFLOATFAC>("p_adic_EFloatFac != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Real(&r->factor);
      LeeAcronimos(b, &r->num_ajs_fac, r->acros_fac, kMaxAcrosFactor, "num_ajs_fac <= 4");
      LeeAcronimos(b, &r->num_ajs_fac_div, r->acros_fac_div, kMaxAcrosFactor, "num_ajs_fac_div <= 4");
      b.Entero(&r->num_decs);
      return;
    }
    case EFLOAT_FAC_ENUM: {
      auto* r = Nuevo<ADIC_EFLOATFACENUM>("p_adic_EFloatFacEnum != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Real(&r->factor);
      b.Texto(r->acro_selector);
      int32_t opciones = 0;
      int32_t facs = 0;
      b.Entero(&opciones);
      b.Entero(&facs);
      // Both counts precede the table of acronyms. The limited values are stored while the loops
      // use the values read: 10 options of 3 factors mean 30 acronyms consumed, 24 stored and 6
      // skipped, and the decimals are then found in their place.
      r->num_opciones_selector = LimitaCuenta(opciones, kMaxFacEnum, "num_opciones_selector <= 8");
      r->num_facs_por_opcion = LimitaCuenta(facs, kMaxFacEnum, "num_facs_por_opcion <= 8");
      // Every acronym takes at least its zero byte, so a block ends the loops.
      for (int32_t i = 0; facs > 0 && i < opciones && !b.Cortado(); ++i) {
        for (int32_t j = 0; j < facs && !b.Cortado(); ++j) {
          if (i < kMaxFacEnum && j < kMaxFacEnum) {
            b.Texto(r->acros_facs[i][j]);
          } else {
            b.SaltaTexto();
          }
        }
      }
      b.Entero(&r->num_decs);
      return;
    }
    default:
      SWITCH_FALLIDO();
      return;
  }
}

void LeeAccion(LectorBloqueAdic& b, int32_t tipo_acc, INF_ADIC_ACCION* inf, const LOGICAL_DEVICE* p_LD) {
  switch (tipo_acc) {
    case A_BIT_ECO: {
      auto* r = Nuevo<ADIC_ABITECO>("p_adic_ABitEco != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeCabecera(b, r->cab);
      // The profile gives the text of the set state first.
      b.Texto(r->texto_1);
      b.Texto(r->texto_0);
      return;
    }
    case A_CONT_CERO_ECO: {
      auto* r = Nuevo<ADIC_ACONTCEROECO>("p_adic_AContCeroEco != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeCabecera(b, r->cab);
      b.Texto(r->texto_valor);
      return;
    }
    case A_TABLA_ACTIVA: {
      auto* r = Nuevo<ADIC_ATABLAACTIVA>("p_adic_ATablaActiva != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeCabecera(b, r->cab);
      // These three fields are not in the block and get their starting values here.
      r->eco_rele = -1;
      r->datos_CID = -1;
      r->p_cid_tk = nullptr;
      return;
    }
    case A_SINCRONIZA: {
      auto* r = Nuevo<ADIC_ASINCRONIZA>("p_adic_AdicASincroniza != NULL");
      if ((inf->p = r) == nullptr) return;
      LeeCabecera(b, r->cab);
      return;
    }
    case A_MANDO_LOGICO: {
      auto* r = Nuevo<ADIC_AMANDOLOGICO>("p_adic_AMandoLogico != NULL");
      if ((inf->p = r) == nullptr) return;
      b.Texto(r->acro);
      // The block carries no text for the command: it is looked up from the acronym and the
      // device, so the acronym must have been read already. The starting value comes from the
      // acronym too.
      DameTextoRecMando(r->texto, sizeof r->texto, r->acro, p_LD);
      r->valor = ValorInicialMandoLogico(r->acro);
      r->mascara = kMascaraMandoInicial;
      int32_t n = 0;
      b.Entero(&n);
      // With INT32_MAX as the limit, what this really corrects is a negative count, which would
      // otherwise become huge in the unsigned comparison below.
      n = LimitaCuenta(n, INT32_MAX, "num_mandos >= 0");
      // No more states than the rest of the block can hold: a count beyond
      // it is a cut block, reported when the reading runs out.
      const std::size_t caben = b.Restantes() / kMinBytesMando;
      const auto reservados = static_cast<int32_t>(static_cast<std::size_t>(n) < caben ? n : caben);
      if (reservados > 0) {
        r->p_mandos = NuevoRegistro<MANDO_ACCION>(static_cast<std::size_t>(reservados));
        if (r->p_mandos == nullptr) {
          ASERCION_TEXTO(false, "p_mandos != NULL");
          return;
        }
      }
      // States beyond the reserved ones are read into this spare record, which keeps the writes
      // inside p_mandos while the block is consumed until it runs out.
      MANDO_ACCION sobrante{};
      for (int32_t i = 0; i < n && !b.Cortado(); ++i) {
        MANDO_ACCION& m = i < reservados ? r->p_mandos[i] : sobrante;
        b.Texto(m.acro);
        b.Texto(m.texto);
        b.Entero(&m.mascara);
        // The count grows after a state has been read whole, so a block cut in the middle of one
        // leaves that state out of num_mandos.
        if (!b.Cortado() && i < reservados) r->num_mandos = i + 1;
      }
      return;
    }
    default:
      SWITCH_FALLIDO();
      return;
  }
}

}  // namespace

// Takes the number from an acronym ending in an underscore and exactly three digits: "AB_012"
// gives 12, while "AB_12" and "AB_1X2" give kValorMandoSinNumero. The length test comes first
// because n - 4 is unsigned and would wrap for a shorter acronym. Three digits reach 999 at most,
// so the sum cannot overflow.
int32_t ValorInicialMandoLogico(const char* acro) {
  if (acro == nullptr) return kValorMandoSinNumero;
  const std::size_t n = std::strlen(acro);
  if (n < 4 || acro[n - 4] != '_') return kValorMandoSinNumero;
  int32_t v = 0;
  for (std::size_t i = n - 3; i < n; ++i) {
    if (acro[i] < '0' || acro[i] > '9') return kValorMandoSinNumero;
    v = v * 10 + (acro[i] - '0');
  }
  return v;
}

bool LeeInfoAdicEstado(int32_t tipo_est, const uint8_t* bloque, int32_t tam, INF_ADIC_ESTADO* inf) {
  // Cleared first, so that an unknown type or a failed allocation leaves null. The result tells
  // about the block's length, not about the record: check inf->p separately.
  inf->p = nullptr;
  LectorBloqueAdic b(bloque, tam);
  LeeEstado(b, tipo_est, inf);
  return ConsumidoExacto(b, tam, "tam_AdicEst == tam_AdicEst_par");
}

bool LeeInfoAdicAccion(int32_t tipo_acc, const uint8_t* bloque, int32_t tam, INF_ADIC_ACCION* inf,
                       const LOGICAL_DEVICE* p_LD) {
  inf->p = nullptr;
  LectorBloqueAdic b(bloque, tam);
  // The device is passed on for the text of a logic command; the other action types do not use it.
  LeeAccion(b, tipo_acc, inf, p_LD);
  return ConsumidoExacto(b, tam, "tam_AdicAcc == tam_AdicAcc_par");
}

NODO_ESTADO* ConstruyeEstado(const char* acro, int32_t nivel_par, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_ESTADO* p_padre) {
  auto* p_est = Nuevo<NODO_ESTADO>("p_est != NULL");
  if (p_est == nullptr) return nullptr;
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  const char* clave = p_LD != nullptr ? p_LD->clave_LD : "";
  CopiaTexto(p_est->acro_est, acro);
  // From here on the queries use the node's own copy, so they ask for the acronym as stored, cut
  // to its field if it was longer.
  acro = p_est->acro_est;
  p_est->p_padre = p_padre;
  p_est->p_LD = p_LD;
  p_est->num_senial_SA = -1;
  p_est->num_senial_SD = -1;
  p_est->factor = 1.0f;

  // The level is known from three sources: this answer, the caller's nivel_par and the chain of
  // parents. The answer is the one kept; a disagreement with either of the others is reported.
  const int32_t nivel = g.NivelEstado(acro, clave, ses);
  ASERCION(nivel == nivel_par);
  ASERCION(nivel >= 2);
  p_est->nivel = nivel;
  const int32_t nivel_loc = NivelPorPadres(p_padre);
  ASERCION(nivel_loc == p_est->nivel);

  g.TextoEstado(p_est->texto_prf, sizeof p_est->texto_prf, acro, clave, ses);
  // The shown text starts out equal to texto_prf, so that one has to be filled first.
  CopiaTexto(p_est->texto, p_est->texto_prf);
  g.Texto2Estado(p_est->acro_Unids_data_est, sizeof p_est->acro_Unids_data_est, acro, clave, ses);
  p_est->atributo = g.AtributoEstado(acro, clave, ses);
  p_est->tipo_est = g.TipoEstado(acro, clave, ses);

  // The unit acronym read above decides which further texts are asked for: here the setting's
  // acronym and one text for each value of the bit.
  if (std::strcmp(p_est->acro_Unids_data_est, "UNIDBIT") == 0) {
    ASERCION(p_est->tipo_est == EFLOAT);
    g.TextoAdicEstado(p_est->acro_ajuste_unidbit, sizeof p_est->acro_ajuste_unidbit, acro, clave, ses);
    g.TextoBitEstado(0, p_est->texto_bit0, sizeof p_est->texto_bit0, acro, clave, ses);
    g.TextoBitEstado(1, p_est->texto_bit1, sizeof p_est->texto_bit1, acro, clave, ses);
  }

  constexpr auto kRoom = static_cast<int32_t>(sizeof p_est->acros_UNIDGRUPO / sizeof p_est->acros_UNIDGRUPO[0]);
  const int32_t num_textos = g.NumTextosEstado(acro, clave, ses);
  // More than 7 texts are reported, yet the count kept is limited by the room in the array, not by
  // 7.
  ASERCION(num_textos >= 0 && num_textos <= 7);
  p_est->num_acros_UNIDGRUPO = LimitaCuenta(num_textos, kRoom, "num_acros_UNIDGRUPO <= 16");
  p_est->num_acros_UNIDGRUPO_referenciados =
      LimitaCuenta(g.NumAcrosUnidGrupoEstado(acro, clave, ses), kRoom, "num_acros_UNIDGRUPO_referenciados <= 16");

  // Both counts were limited to the arrays' room above, and they tell the two list queries how
  // many entries to fill, so they must be set before this point.
  if (std::strcmp(p_est->acro_Unids_data_est, "UNIDGRUPO") == 0) {
    ASERCION(p_est->num_acros_UNIDGRUPO > 0);
    ASERCION(p_est->num_acros_UNIDGRUPO_referenciados > 0);
    ASERCION(p_est->tipo_est == EFLOAT);
    g.TextosEstado(p_est->acros_UNIDGRUPO, p_est->num_acros_UNIDGRUPO, acro, clave, ses);
    g.AcrosUnidGrupoEstado(p_est->acros_UNIDGRUPO_referenciados, p_est->num_acros_UNIDGRUPO_referenciados, acro,
                           clave, ses);
    g.TextoBitEstado(0, p_est->texto_bit0, sizeof p_est->texto_bit0, acro, clave, ses);
    g.TextoBitEstado(1, p_est->texto_bit1, sizeof p_est->texto_bit1, acro, clave, ses);
  }

  int32_t tam = 0;
  uint8_t* p_AdicEst = g.AdicEstado(&tam, acro, clave, ses);
  ASERCION(p_AdicEst != NULL || tam == 0);
  // The type and the block must belong together: reading with another type would take the bytes
  // for other fields.
  LeeInfoAdicEstado(p_est->tipo_est, p_AdicEst, tam, &p_est->inf_adic);
  // The block returned by AdicEstado is released here with free, once its fields have been read
  // into the record; free accepts the null pointer of a state without a block.
  std::free(p_AdicEst);

  p_est->recibido = false;
  p_est->descartado = false;
  return p_est;
}

NODO_ACCION* ConstruyeAccion(const char* acro, int32_t nivel_par, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                             GRUPO_ACCIONES* p_padre) {
  auto* p_acc = Nuevo<NODO_ACCION>("p_acc != NULL");
  if (p_acc == nullptr) return nullptr;
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  const char* clave = p_LD != nullptr ? p_LD->clave_LD : "";
  CopiaTexto(p_acc->acro_acc, acro);
  acro = p_acc->acro_acc;
  p_acc->p_padre = p_padre;
  p_acc->p_LD = p_LD;

  // As for a state, the answer is kept and compared with the caller's level and the parents, but
  // no minimum level is required.
  const int32_t nivel = g.NivelAccion(acro, clave, ses);
  ASERCION(nivel == nivel_par);
  p_acc->nivel = nivel;
  const int32_t nivel_loc = NivelPorPadres(p_padre);
  ASERCION(nivel_loc == p_acc->nivel);

  // Must precede the reading of the block, which uses the type to choose the record.
  p_acc->tipo_acc = g.CodigoAccion(acro, clave, ses);
  int32_t tam = 0;
  uint8_t* p_AdicAcc = g.AdicAccion(&tam, acro, clave, ses);
  ASERCION(p_AdicAcc != NULL || tam == 0);
  LeeInfoAdicAccion(p_acc->tipo_acc, p_AdicAcc, tam, &p_acc->inf_adic, p_LD);
  std::free(p_AdicAcc);

  // The device keeps a direct pointer to its active-table action, set when the action has its
  // record. One per device is expected: a second is reported and takes the place of the first.
  if (p_acc->tipo_acc == A_TABLA_ACTIVA && p_LD != nullptr && p_acc->inf_adic.p != nullptr) {
    ASERCION(p_LD->p_acc_tabla_activa == NULL);
    p_LD->p_acc_tabla_activa = p_acc;
  }
  p_acc->valor_recibido = false;
  return p_acc;
}
