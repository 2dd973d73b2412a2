/*
 * Answers questions about settings, groups and actions and does small table lookups, without
 * changing what it inspects. The bit queries descend from element to group to setting and end in a
 * 32-bit map where bit t stands for settings table t. The type predicates are plain switches, so a
 * new type code has to be placed in each one that should know it. For commands, the echo word is
 * first turned into a state index, which then selects the bit that enables an option.
 */
#include "model/predicados.h"

#include <cctype>
#include <cstring>

#include "core/avisos.h"
#include "core/hightime.h"
#include "core/texto_bits.h"
#include "model/logical_device.h"

namespace {

// The cast matters because isdigit is undefined for negative values, which accented letters have
// where char is signed.
bool EsDigito(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The bitmap of a bit kind; false and reported for another kind.
bool BitsDe(const NODO_AJUSTE* p_ajuste, int32_t tipo_bit, uint32_t* bits) {
  switch (tipo_bit) {
    case BIT_DIFF:
      *bits = p_ajuste->bits_diff;
      return true;
    case BIT_INV:
      *bits = p_ajuste->bits_inv;
      return true;
    default:
      SWITCH_FALLIDO();
      return false;
  }
}

}  // namespace

// Gives an index fit for the value copies: the device's current table, or 0 for a setting without
// tables or without a device. With 4 tables and cur_tab 4, the assertion reports it and the result
// is 0.
int DameTablaActualAjuste(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || !p_ajuste->tiene_tablas || p_ajuste->p_LD == nullptr) return 0;
  const LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
  ASERCION(p_ajuste->p_LD->cur_tab >= 0);
  ASERCION(p_ajuste->p_LD->cur_tab < p_ajuste->p_LD->n_tablas);
  // A table outside the device would index past the value copies.
  if (p_LD->cur_tab < 0 || p_LD->cur_tab >= p_LD->n_tablas || p_LD->cur_tab >= 32) return 0;
  return p_LD->cur_tab;
}

// A setting without tables uses bit 0 only. Otherwise todas asks for the bit in at least one of
// the device's tables, not in all of them: with bits 0x4, 4 tables and current table 1, todas
// gives true through bit 2, and without it bit 1 gives false.
bool TieneBitAjusteEnTablas(const NODO_AJUSTE* p_ajuste, int32_t tipo_bit, bool todas) {
  if (p_ajuste == nullptr) return false;
  uint32_t bits = 0;
  if (!BitsDe(p_ajuste, tipo_bit, &bits)) return false;
  if (!p_ajuste->tiene_tablas) return (bits & 1u) != 0;
  if (todas) {
    int32_t n = p_ajuste->p_LD != nullptr ? p_ajuste->p_LD->n_tablas : 1;
    // Shifting a 32-bit value by 32 or more is undefined, so the loop must stop at bit 31.
    if (n > 32) n = 32;
    for (int32_t t = 0; t < n; ++t) {
      if ((bits >> t & 1u) != 0) return true;
    }
    return false;
  }
  // A current table outside 0 to 31 gives false here instead of falling back to table 0.
  const int32_t t = p_ajuste->p_LD != nullptr ? p_ajuste->p_LD->cur_tab : 0;
  return t >= 0 && t < 32 && (bits >> t & 1u) != 0;
}

// Walks the tree depth first and stops at the first setting found with the bit, looking in all its
// tables. An empty group gives false; a child of unknown kind is reported and the walk continues.
bool TieneBitGrupoEnTablas(const GRUPO_AJUSTES* p_grp, int32_t tipo_bit) {
  if (p_grp == nullptr) return false;
  for (int32_t i = 0; i < p_grp->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    if (h.tipo == D_AJUSTE) {
      if (TieneBitAjusteEnTablas(static_cast<const NODO_AJUSTE*>(h.p), tipo_bit, true)) return true;
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      if (TieneBitGrupoEnTablas(static_cast<const GRUPO_AJUSTES*>(h.p), tipo_bit)) return true;
    } else {
      SWITCH_FALLIDO();
    }
  }
  return false;
}

// todas only affects settings; a group is searched across all tables whatever its value.
bool TieneBitElementoEnTablas(const ELEM_AGR& elem, int32_t tipo_bit, bool todas) {
  switch (elem.tipo) {
    case D_AJUSTE:
      return TieneBitAjusteEnTablas(static_cast<const NODO_AJUSTE*>(elem.p), tipo_bit, todas);
    case D_GRUPO_AJUSTES:
      return TieneBitGrupoEnTablas(static_cast<const GRUPO_AJUSTES*>(elem.p), tipo_bit);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// An unlisted code is an ordinary false and is not reported, so this can be asked about any
// element type.
bool EsTipoAjuste(int32_t tipo) {
  switch (tipo) {
    case DBOOL:
    case DBITS:
    case DFLOAT:
    case DFLOAT_CON_FAC:
    case DBITSIMPLE:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DOS8XASCII:
    case DHHMM00:
    case DMASCS:
    case DFLOAT_CON_FAC_RG_FIX:
    case DEDS:
    case DSDS:
    case DLEDS:
    case DSDSLEDS:
    case DEDS8KVE:
    case DINT32:
    case DDIR_IP:
    case DDIR_MAC:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
    case DDWORDENUM_CON_UNIDBIT:
      return true;
    default:
      return false;
  }
}

// The attribute 'K' decides, read from the record member that belongs to the type. A setting with
// no record, or of a type without a case here, gives false.
bool EsAjusteNoEnviable(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return false;
  switch (p_ajuste->tipo_aj) {
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      return p_ajuste->inf_adic.p_adic_float != nullptr &&
             TieneAtributo(p_ajuste->inf_adic.p_adic_float->atributos, 'K');
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return p_ajuste->inf_adic.p_adic_float_fac != nullptr &&
             TieneAtributo(p_ajuste->inf_adic.p_adic_float_fac->atributos, 'K');
    default:
      return false;
  }
}

// ComparaDefinicionAjustes has a case for each type accepted here; a type added to this list needs
// one there too, or its comparison is reported and fails. A DFLOAT with no record is refused.
bool EsAjusteMultieditable(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return false;
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DHHMM00:
    case DINT32:
    case DDIR_IP:
    case DDIR_MAC:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return true;
    case DFLOAT:
      return p_ajuste->inf_adic.p_adic_float != nullptr &&
             !TieneAtributo(p_ajuste->inf_adic.p_adic_float->atributos, 'K');
    // Listed one by one so that the default branch reports only codes that are not known setting
    // types.
    case DBITS:
    case DFLOAT_CON_FAC:
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DOS8XASCII:
    case DMASCS:
    case DFLOAT_CON_FAC_RG_FIX:
    case DEDS:
    case DSDS:
    case DLEDS:
    case DSDSLEDS:
    case DEDS8KVE:
    case DDWORDENUM_CON_UNIDBIT:
      return false;
    default:
      SWITCH_FALLIDO();
      return false;
  }
}

// The other known action kinds are listed so that only an unknown one is reported.
bool EsEcoDeFecha(int32_t tipo_acc) {
  switch (tipo_acc) {
    case A_SINCRONIZA:
      return true;
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_TABLA_ACTIVA:
    case A_MANDO_LOGICO:
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// Works on the end of the acronym: "IACH3" and "CH12" are channels, "KCH3" is not. Each length
// test comes before its indexing because n is unsigned and a short text would be read outside its
// bounds.
bool EsAcronimoDeCanal(const char* acro) {
  if (acro == nullptr) return false;
  const std::size_t n = std::strlen(acro);
  // "CH" and one digit, not preceded by 'K'.
  if (n >= 3 && EsDigito(acro[n - 1]) && acro[n - 3] == 'C' && acro[n - 2] == 'H' && (n < 4 || acro[n - 4] != 'K')) {
    return true;
  }
  // "CH" and two digits, not preceded by 'K'.
  if (n >= 4 && EsDigito(acro[n - 1]) && EsDigito(acro[n - 2]) && acro[n - 4] == 'C' && acro[n - 3] == 'H' &&
      (n < 5 || acro[n - 5] != 'K')) {
    return true;
  }
  // Two further forms: an ending in G1 or G2, and GRUPOSEC anywhere in the text.
  if (n >= 2 && acro[n - 2] == 'G' && (acro[n - 1] == '1' || acro[n - 1] == '2')) return true;
  return std::strstr(acro, "GRUPOSEC") != nullptr;
}

bool EsAcronimoModAngCanal(const char* acro) {
  if (acro == nullptr) return false;
  return std::strstr(acro, "ModCanal") != nullptr || std::strstr(acro, "AngCanal") != nullptr ||
         std::strstr(acro, "ModSec") != nullptr || std::strstr(acro, "AngSec") != nullptr;
}

// The distance runs from inicio to the start of the match: with inicio 4 and distancia 3, a match
// at 7 is accepted and one at 8 is not.
bool BuscaPatronEnRango(const char* patron, const char* texto, int inicio, int distancia) {
  if (patron == nullptr || texto == nullptr) return false;
  const int pos = BuscaDesde(texto, patron, inicio);
  return pos >= 0 && pos - inicio <= distancia;
}

// Returns the first state whose masked echo equals its value. The last state is never tested and
// stands for no match: with three states, the first two having mask 3 and values 1 and 2, echo 2
// gives 1 and echo 0 gives 2. A result of 0 can also mean that there was no usable command or
// state table.
int DameIndiceOpcionMando(const NODO_ACCION* p_accion) {
  if (p_accion == nullptr || p_accion->inf_adic.p == nullptr) return 0;
  if (p_accion->tipo_acc != A_MANDO_LOGICO) {
    SWITCH_FALLIDO();
    return 0;
  }
  const ADIC_AMANDOLOGICO* m = p_accion->inf_adic.p_adic_AMandoLogico;
  const REC_MANDO* rec = DameREC_MANDOdeAcronimo(m->acro, p_accion->p_LD);
  if (rec == nullptr || rec->num_estados < 2 || rec->estados_mando == nullptr) return 0;
  const uint32_t v = m->eco_rele;
  for (int32_t i = 0; i < rec->num_estados - 1; ++i) {
    if ((rec->estados_mando[i].mascara & v) == rec->estados_mando[i].valor) return i;
  }
  return rec->num_estados - 1;
}

bool EsOpcionAccionHabilitada(const NODO_ACCION* p_accion, int32_t indice) {
  if (p_accion == nullptr || p_accion->inf_adic.p == nullptr) return false;
  if (p_accion->tipo_acc != A_MANDO_LOGICO) {
    SWITCH_FALLIDO();
    return false;
  }
  if (indice == INDICE_VACANTE || indice == INDICE_NINGUNO) return false;
  const ADIC_AMANDOLOGICO* m = p_accion->inf_adic.p_adic_AMandoLogico;
  // An index the command does not have names no option.
  if (indice < 0 || indice >= m->num_mandos || m->p_mandos == nullptr) return false;
  const REC_MANDO* rec = DameREC_MANDOdeAcronimo(m->acro, p_accion->p_LD);
  // Only a command with echo elements has its options enabled by state.
  if (rec == nullptr || rec->num_opciones <= 0) return true;
  // Bit i of the option's mask enables it in state i: mask 5 allows states 0 and 2, so in state 1
  // the shift leaves 2, its low bit is 0 and the option is disabled.
  const int estado = DameIndiceOpcionMando(p_accion);
  return estado >= 0 && estado < 16 && (static_cast<uint32_t>(m->p_mandos[indice].mascara) >> estado & 1u) != 0;
}

int BuscaIndicePorClave(int32_t clave, int32_t n, const ELEM_LOG_ED* entradas) {
  for (int32_t i = 0; entradas != nullptr && i < n; ++i) {
    if (entradas[i].num_ED_log == clave) return i;
  }
  return -1;
}

// For values that must be in the list: a missing one is reported as well as returned as null. The
// result points into ops and is valid only while that array is neither grown nor freed.
const OPCION_ENUM* BuscaOpcionObligatoria(int32_t valor, int32_t n, const OPCION_ENUM* ops) {
  for (int32_t i = 0; ops != nullptr && i < n; ++i) {
    if (ops[i].valor == valor) return &ops[i];
  }
  ASERCION_TEXTO(false, "FALSE");
  return nullptr;
}

// Here a missing number is a normal outcome and is not reported.
const MAGNITUD_REG* BuscaMagnitudRegistro(int32_t numero, const MAGNITUD_REG* mags, int32_t n) {
  for (int32_t i = 0; mags != nullptr && i < n; ++i) {
    if (mags[i].numero == numero) return &mags[i];
  }
  return nullptr;
}

// The match must be exact. Requiring the length to be below the field size keeps both the
// comparison and the terminator check inside the field, so a longer text gives -1.
int BuscaIndiceTextoCfg(const ESTADO_MANDO* estados, int32_t n, const char* texto) {
  if (texto == nullptr) return -1;
  const std::size_t largo = std::strlen(texto);
  for (int32_t i = 0; estados != nullptr && i < n; ++i) {
    const char* t = estados[i].texto;
    if (largo < sizeof estados[i].texto && std::memcmp(t, texto, largo) == 0 && t[largo] == '\0') return i;
  }
  return -1;
}
