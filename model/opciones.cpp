/*
 * Builds the option lists of enumerated settings from the device's magnitude and signal tables,
 * and compares lists and whole setting definitions. The device-wide fillers walk the root group's
 * list and pass each setting of their type to the single-setting filler, which checks type, record
 * and table and then appends through one shared template. Filling adds to what is already there
 * without looking for duplicates, so a second run on the same setting repeats its options. Pointer
 * and count live in the setting's record and have to change together.
 */
#include "model/opciones.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/servicios_sesion.h"
#include "core/validadores.h"
#include "model/predicados.h"
#include "model/textos_registros.h"
#include "model/rasgos_arbol.h"
#include "platform/text_encoding.h"

namespace {

// A letter of a record among the letters of a fixed field, which need not
// end in a terminator. A record's empty letter is never among them.
template <std::size_t N>
bool LetraEn(const char (&letras)[N], char letra) {
  // strnlen stops at the terminator or at N, so bytes left behind a shorter text do not count: in
  // a field holding "AB", a zero and "C", the letter C is not found.
  return letra != '\0' && std::memchr(letras, letra, strnlen(letras, N)) != nullptr;
}

// Names can be longer than the option's field: cut between characters.
void PonTextoOpcion(OPCION_ENUM& op, std::string texto) {
  EscribeCampo(op.texto, std::move(texto));
}

// A null array is accepted only with a count of 0, which is how a list without options looks. Only
// the sign and the null pointer are tested, whatever the reported text says.
bool ListaLegible(int32_t num_ops, const OPCION_ENUM* p_ops) {
  const bool legible = num_ops >= 0 && (p_ops != nullptr || num_ops == 0);
  ASERCION_TEXTO(legible, "::AfxIsValidAddress (p_ops_enum, num_ops * sizeof (opsenum) )");
  return legible;
}

// The same rule for a source table: null with 0 entries passes and simply adds nothing. The caller
// gives the text to report.
template <class T>
bool TablaLegible(int32_t n, const T* tabla, const char* asercion) {
  const bool legible = n >= 0 && (tabla != nullptr || n == 0);
  ASERCION_TEXTO(legible, asercion);
  return legible;
}

// Appends to *p_ops one option per table entry that cumple accepts, its value
// and text given by opcion. The array is grown once to its final size, so a
// failed allocation leaves the list as it was.
template <class T, class Cumple, class Opcion>
void AnadeOpciones(int32_t* num_ops, OPCION_ENUM** p_ops, int32_t n, const T* tabla, Cumple cumple, Opcion opcion) {
  if (!ListaLegible(*num_ops, *p_ops)) return;
  std::size_t nuevas = 0;
  // This pass only counts. cumple must answer the same in the second pass, which writes without
  // checking against the total: with 3 options present and 2 accepted, the array grows to 5 and
  // entries 3 and 4 are written.
  for (int32_t i = 0; i < n; ++i) nuevas += cumple(tabla[i]) ? 1 : 0;
  if (nuevas == 0) return;
  const std::size_t total = static_cast<std::size_t>(*num_ops) + nuevas;
  // On failure realloc returns null and keeps the old block, so the result goes into its own
  // pointer first; writing it straight to *p_ops would lose the list.
  auto* ops = static_cast<OPCION_ENUM*>(std::realloc(*p_ops, total * sizeof(OPCION_ENUM)));
  if (ops == nullptr) {
    ASERCION_TEXTO(false, "p_ops_enum != NULL");
    return;
  }
  std::size_t k = static_cast<std::size_t>(*num_ops);
  for (int32_t i = 0; i < n; ++i) {
    if (!cumple(tabla[i])) continue;
    // realloc does not clear the added room; anything opcion leaves unset must read as zero.
    std::memset(&ops[k], 0, sizeof ops[k]);
    opcion(tabla[i], ops[k]);
    ++k;
  }
  *p_ops = ops;
  *num_ops = static_cast<int32_t>(total);
}

// Guards the device-wide fillers: with no device, no root group or a root not yet marked as
// initialized, the user gets a message and no list is touched.
bool RaizConstruida(const LOGICAL_DEVICE* p_LD) {
  const GRUPO_AJUSTES* raiz = p_LD != nullptr ? p_LD->p_grp_ajs : nullptr;
  if (raiz == nullptr || !raiz->grupo_inicializado) {
    MensajeBox("%s", "!No Inicializado!!");
    return false;
  }
  return true;
}

// Compares up to the terminator or the full field, so a text that fills its field is still read
// within bounds.
template <std::size_t N>
bool TextosIguales(const char (&a)[N], const char (&b)[N]) {
  return std::strncmp(a, b, N) == 0;
}

// The counts go first because MismasOpciones takes a single count and reads that many entries from
// both arrays.
bool MismaLista(int32_t n_a, const OPCION_ENUM* a, int32_t n_b, const OPCION_ENUM* b) {
  return n_a == n_b && MismasOpciones(n_a, a, b);
}

}  // namespace

void RellenaOpcionesMagnitudes(NODO_AJUSTE* p_ajuste, int32_t n_rec_mags, const REC_MAG* p_rec_mags) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DDWORDENUM_MED) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DDWORDENUM_MED");
    return;
  }
  // The type was checked above because it decides which member of inf_adic may be read.
  ADIC_ENUM_MED* r = p_ajuste->inf_adic.p_adic_dword_enum_Med;
  if (r == nullptr) {
    ASERCION_TEXTO(false, "p_adic_dword_enum_Med != NULL");
    return;
  }
  if (!TablaLegible(n_rec_mags, p_rec_mags, "p_rec_mags != NULL")) return;
  const LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
  AnadeOpciones(
      &r->num_ops, &r->p_ops_enum, n_rec_mags, p_rec_mags, [r](const REC_MAG& m) { return LetraEn(r->clases, m.mod_arg); },
      [p_LD](const REC_MAG& m, OPCION_ENUM& op) {
        op.valor = m.num_univ;
        std::string texto;
        DameTextoMagnitudUniv(p_LD, &texto, m.num_univ, true);
        PonTextoOpcion(op, std::move(texto));
      });
}

// The result is the length of the whole list, options already present included, not the number
// added. An unreadable table is reported and the existing count is returned.
int32_t RellenaOpcionesSeniales(NODO_AJUSTE* p_ajuste, int32_t n_rec_sens, const REC_SEN* p_rec_sens) {
  if (p_ajuste == nullptr || p_ajuste->tipo_aj != DDWORDENUM_SEN) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DDWORDENUM_SEN");
    return 0;
  }
  ADIC_ENUM_SEN* r = p_ajuste->inf_adic.p_adic_dword_enum_Sen;
  if (r == nullptr) {
    ASERCION_TEXTO(false, "p_adic_dword_enum_Sen != NULL");
    return 0;
  }
  if (TablaLegible(n_rec_sens, p_rec_sens, "p_rec_sens != NULL")) {
    const LOGICAL_DEVICE* p_LD = p_ajuste->p_LD;
    AnadeOpciones(
        &r->num_ops, &r->p_ops_enum, n_rec_sens, p_rec_sens,
        [r](const REC_SEN& s) { return LetraEn(r->clases_1, s.conect_sen) && LetraEn(r->clases_2, s.clase_sen); },
        [p_LD](const REC_SEN& s, OPCION_ENUM& op) {
          op.valor = s.num_sen_univ;
          PonTextoOpcion(op, DameTextoSenialUniv(p_LD, s.num_sen_univ, true));
        });
  }
  return r->num_ops;
}

void RellenaOpcionesAjustesMed(LOGICAL_DEVICE* p_LD) {
  if (!RaizConstruida(p_LD)) return;
  const LISTA_ELEM_AGR& lista = p_LD->p_grp_ajs->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    // The tag is tested before the cast because e.p carries no type of its own.
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    // Filtered here because the single-setting filler reports any other type as an error.
    if (a->tipo_aj == DDWORDENUM_MED) RellenaOpcionesMagnitudes(a, p_LD->n_rec_mags, p_LD->p_rec_mags);
  }
}

void RellenaOpcionesAjustesSen(LOGICAL_DEVICE* p_LD) {
  if (!RaizConstruida(p_LD)) return;
  const LISTA_ELEM_AGR& lista = p_LD->p_grp_ajs->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    if (a->tipo_aj == DDWORDENUM_SEN) RellenaOpcionesSeniales(a, p_LD->n_rec_sens, p_LD->p_rec_sens);
  }
}

// Order counts: the same options in another order are different lists. With a positive count, two
// null arrays are equal and one null array is not.
bool MismasOpciones(int32_t num_ops, const OPCION_ENUM* a, const OPCION_ENUM* b) {
  if (num_ops <= 0) return true;
  if (a == nullptr || b == nullptr) return a == b;
  for (int32_t i = 0; i < num_ops; ++i) {
    if (a[i].valor != b[i].valor || !TextosIguales(a[i].texto, b[i].texto)) return false;
  }
  return true;
}

// False means either that the value was already there or that nothing could be added, so it does
// not by itself signal an error. A missing 7 is appended with the text "<<op=7>>".
bool AnadeOpcionSiFalta(int32_t* num_ops, OPCION_ENUM** p_ops_enum, int32_t valor) {
  if (num_ops == nullptr || p_ops_enum == nullptr || !ListaLegible(*num_ops, *p_ops_enum)) return false;
  for (int32_t i = 0; i < *num_ops; ++i) {
    if ((*p_ops_enum)[i].valor == valor) return false;
  }
  const std::size_t total = static_cast<std::size_t>(*num_ops) + 1;
  auto* ops = static_cast<OPCION_ENUM*>(std::realloc(*p_ops_enum, total * sizeof(OPCION_ENUM)));
  if (ops == nullptr) {
    ASERCION_TEXTO(false, "p_ops_enum != NULL");
    return false;
  }
  OPCION_ENUM& op = ops[total - 1];
  std::memset(&op, 0, sizeof op);
  op.valor = valor;
  PonTextoOpcion(op, Formato("<<op=%d>>", valor));
  *p_ops_enum = ops;
  *num_ops = static_cast<int32_t>(total);
  return true;
}

bool ComparaDefinicionAjustes(const NODO_AJUSTE* p_ajuste_patron, const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste_patron == nullptr || p_ajuste == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste_patron != NULL && p_ajuste != NULL");
    return false;
  }
  // These two checks only report; the comparison goes on, and a type without a case ends in the
  // default branch.
  ASERCION_TEXTO(EsAjusteMultieditable(p_ajuste_patron), "EsAjusteMultieditable (p_ajuste_patron)");
  ASERCION_TEXTO(EsAjusteMultieditable(p_ajuste), "EsAjusteMultieditable (p_ajuste)");
  if (p_ajuste_patron->tipo_aj != p_ajuste->tipo_aj) return false;
  const INF_ADIC_AJUSTE& p = p_ajuste_patron->inf_adic;
  const INF_ADIC_AJUSTE& a = p_ajuste->inf_adic;
  if (p.p == nullptr || a.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->inf_adic.p != NULL");
    return false;
  }
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return TextosIguales(p.p_adic_bool->texto_0, a.p_adic_bool->texto_0) &&
             TextosIguales(p.p_adic_bool->texto_1, a.p_adic_bool->texto_1);
    case DFLOAT: {
      const LIMITES_FLOAT& lp = p.p_adic_float->lim;
      const LIMITES_FLOAT& la = a.p_adic_float->lim;
      // The steps are compared first, with a fixed 0.001, because the pattern's step then serves
      // as the tolerance for both limits.
      return FloatIgualesConPaso(lp.incr, la.incr, 0.001f) && FloatIgualesConPaso(lp.val_inf, la.val_inf, lp.incr) &&
             FloatIgualesConPaso(lp.val_sup, la.val_sup, lp.incr);
    }
    // For these types an equal type is enough; nothing in their records is compared.
    case DHHMM00:
    case DDIR_IP:
    case DDIR_IP_ASCII:
    case DDIR_IP_MASK:
      return true;
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return MismaLista(p.p_adic_dword_enum->num_ops, p.p_adic_dword_enum->p_ops_enum, a.p_adic_dword_enum->num_ops,
                        a.p_adic_dword_enum->p_ops_enum);
    case DDWORDENUM_MED:
      return MismaLista(p.p_adic_dword_enum_Med->num_ops, p.p_adic_dword_enum_Med->p_ops_enum,
                        a.p_adic_dword_enum_Med->num_ops, a.p_adic_dword_enum_Med->p_ops_enum);
    case DDWORDENUM_SEN:
      return MismaLista(p.p_adic_dword_enum_Sen->num_ops, p.p_adic_dword_enum_Sen->p_ops_enum,
                        a.p_adic_dword_enum_Sen->num_ops, a.p_adic_dword_enum_Sen->p_ops_enum);
    case DINT32: {
      const ADIC_INT32& ip = *p.p_adic_int32;
      const ADIC_INT32& ia = *a.p_adic_int32;
      // With a single allowed value the step has no effect and is ignored: 5 to 5 by 1 equals 5 to
      // 5 by 10, while 0 to 10 by 1 differs from 0 to 10 by 2.
      return ip.val_inf == ia.val_inf && ip.val_sup == ia.val_sup && (ip.val_inf == ip.val_sup || ip.incr == ia.incr);
    }
    case DDIR_MAC:
      return !SonDistintasMAC(p.p_adic_dir_mac->mac_min, a.p_adic_dir_mac->mac_min) &&
             !SonDistintasMAC(p.p_adic_dir_mac->mac_max, a.p_adic_dir_mac->mac_max);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}
