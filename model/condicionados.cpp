/*
 * Links settings whose values depend on other settings and keeps the dependents' PC values in step
 * when a source changes. EstableceVinculosAjustes must run first: it finds the sources by acronym
 * in the device's tree and appends each dependent to a fixed-size list held by its source. The
 * Aplica functions then walk those lists in two families: 8KVE selectors, which pick between two
 * units (0 or 1) for a table, and HAZ factors, which rescale or replace reals. The readers go the
 * other way, from a dependent to its sources by acronym, and work out the unit or factor in force.
 * Propagation writes PC copies only, and a written value is marked present and its difference
 * recounted.
 */
#include "model/condicionados.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"
#include "model/valores_ajuste.h"

namespace {

// Lies outside 0 and 1 on purpose: those two index the pairs of limits, options and defaults, so a
// unit must be tested for 0 or 1 before it is used as an index.
constexpr int32_t kUnidadDesconocida = 2;
// Upper bound of the search for numbered channel selectors, which otherwise stops at the first
// number missing from the tree.
constexpr int32_t kMaxCanales = 32;

// The type number is checked first: an unknown one is reported and answers false, whatever the
// comparison in cierto gave.
bool Predicado(int32_t tipo, bool cierto) {
  if (!EsTipoAjuste(tipo)) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  return cierto;
}

// Compares the acronym text, not the node addresses. A null on either side gives false, which lets
// callers pass a null emitter to mean "no value to replace".
bool MismoAcronimo(const NODO_AJUSTE* a, const NODO_AJUSTE* b) {
  return a != nullptr && b != nullptr && Campo(a->acro_aju) == Campo(b->acro_aju);
}

GRUPO_AJUSTES* Raiz(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? p_LD->p_grp_ajs : nullptr;
}

// Silent on failure: a null device, a device without a settings tree and an acronym not found all
// give null.
NODO_AJUSTE* Busca(const LOGICAL_DEVICE* p_LD, const std::string& acro) {
  GRUPO_AJUSTES* raiz = Raiz(p_LD);
  return raiz != nullptr ? BuscaAjusteEnLista(acro.c_str(), raiz) : nullptr;
}

// The lookup of a factor chain: a missing setting is shown to the user.
NODO_AJUSTE* BuscaOAvisa(const LOGICAL_DEVICE* p_LD, const std::string& acro) {
  NODO_AJUSTE* a = Busca(p_LD, acro);
  if (a == nullptr) MensajeBox(TraduceFormato("No se encuentra ajuste, acro=%s"), acro.c_str());
  return a;
}

// Gives 1 for a setting without tables, and also when the device is missing or declares none. The
// limit of 32 matches the presence masks, which hold one bit per table in a 32-bit word.
int32_t NumTablas(const NODO_AJUSTE* a) {
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  return std::min<int32_t>(a->p_LD->n_tablas, 32);
}

// For a setting without tables only 0 passes, so an index that may belong to another setting has
// to go through Slot first.
bool TablaValida(const NODO_AJUSTE* a, int32_t t) {
  const bool ok = t >= 0 && t < NumTablas(a);
  ASERCION_TEXTO(ok, "ind_tabla < tot_tablas");
  return ok;
}

// A setting without tables holds one value for every table.
int32_t Slot(const NODO_AJUSTE* a, int32_t t) {
  return a->tiene_tablas ? t : 0;
}

// Keeps a stored count within the capacity of the link arrays, so that loops over them cannot run
// past the end.
int32_t NumLista(int32_t n) {
  return std::clamp<int32_t>(n, 0, MAX_AJUSTES_CONDICIONADOS);
}

// A slot outside 0 to 31 counts as absent, which also keeps the shift within the word. A loc_rem
// other than REMOTO reads the PC bits.
bool Presente(const NODO_AJUSTE* a, int32_t slot, int32_t loc_rem) {
  if (slot < 0 || slot >= 32) return false;
  const uint32_t bits = loc_rem == REMOTO ? a->bits_valor_rele : a->bits_valor_PC;
  return (bits & (1u << slot)) != 0;
}

// Reinterprets the 32 bits without converting the number: 0x3F800000 gives 1.0, not 1065353216.0.
// The copy through memcpy avoids reading an integer object through a float pointer.
float Real(int32_t crudo) {
  float f = 0;
  std::memcpy(&f, &crudo, sizeof f);
  return f;
}

// The inverse of Real: 1.0 gives 0x3F800000. Reals travel in this form wherever integers and reals
// share a path.
int32_t Crudo(float f) {
  int32_t v = 0;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

// The stored value of a slot as 32 bits, read with the setting's width.
bool LeeCrudo(NODO_AJUSTE* a, int32_t slot, int32_t loc_rem, int32_t* valor) {
  // Other widths do not fit the 32-bit result and are refused, leaving *valor untouched. A
  // one-byte value is widened without sign, so 0xFF reads as 255 and not as -1.
  const int32_t ancho = DameTamElementoAjuste(a);
  if (ancho != 1 && ancho != 2 && ancho != 4) return false;
  const auto* e = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, slot, loc_rem));
  if (e == nullptr) return false;
  *valor = ancho == 1 ? e[0] : ancho == 2 ? Lee16(e) : LeeEntero32(e);
  return true;
}

// The profile's default of the types that select or scale others.
int32_t DefectoCrudo(const NODO_AJUSTE* a) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  // Without a record there is no default to read. The 0 returned also reads as 0.0 through Real.
  if (i.p == nullptr) return 0;
  switch (a->tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
      return i.p_adic_bool->val_def;
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
      // Real defaults are returned as their bit pattern, the same form LeeCrudo gives, so a caller
      // treats a default and a stored value alike.
      return Crudo(i.p_adic_float->lim.val_def);
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      return Crudo(i.p_adic_float_fac->lim.val_def);
    case DFLOAT_CON_UNIDBIT:
      // The types with two units have two sets of limits. The default of unit 0 is taken here,
      // whatever unit is in force.
      return Crudo(i.p_adic_float_UNIDBIT->lim[0].val_def);
    case DFLOAT_CON_UNID3FASES:
      return Crudo(i.p_adic_float_UNID3FASES->lim[0].val_def);
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      return Crudo(i.p_adic_float_selector->lim.val_def);
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_RESET:
      return i.p_adic_dword_enum->val_def;
    case DDWORDENUM_MED:
      return i.p_adic_dword_enum_Med->val_def;
    case DDWORDENUM_SEN:
      return i.p_adic_dword_enum_Sen->val_def;
    case DINT32:
      return i.p_adic_int32->val_def;
    default:
      return 0;
  }
}

// The value of a slot from the copy asked first, else the other copy, else
// the default.
int32_t LeeCrudoPorOrden(NODO_AJUSTE* a, int32_t slot, int32_t primera) {
  // The order matters where the copies differ: with 5 on the PC and 7 in the relay, asking LOCAL
  // first gives 5 and REMOTO first gives 7.
  const int32_t segunda = primera == REMOTO ? LOCAL : REMOTO;
  int32_t v = 0;
  for (int32_t copia : {primera, segunda}) {
    // The presence bit is tested before the bytes, so a stored value that is not marked present is
    // passed over and the next copy is tried.
    if (Presente(a, slot, copia) && LeeCrudo(a, slot, copia, &v)) return v;
  }
  return DefectoCrudo(a);
}

// Writes a PC value and marks it present; false when the slot is refused.
bool EscribePC(NODO_AJUSTE* a, int32_t slot, int32_t crudo) {
  // Four bytes are written whatever the setting's width, so the target must be a four-byte setting
  // and the slot must be below 32. The difference is not recounted here: the caller has to do it.
  auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(a, slot, LOCAL));
  if (e == nullptr) return false;
  Escribe32(e, static_cast<uint32_t>(crudo));
  a->bits_valor_PC |= 1u << slot;
  return true;
}

// Writes, recounts and tells the main window.
void CambiaPC(NODO_AJUSTE* a, int32_t slot, int32_t crudo) {
  // A refused slot changes nothing, so there is nothing to recount and no notice to send.
  if (!EscribePC(a, slot, crudo)) return;
  ActualizaDiferenciaAjuste(a, slot);
  AvisaAjustesCambiados();
}

// The propagation functions call this as a check alone: another loc_rem is reported, and their
// writes still go to the PC copy.
bool EsLocal(int32_t loc_rem) {
  ASERCION_TEXTO(loc_rem == LOCAL, "loc_rem == LOCAL");
  return loc_rem == LOCAL;
}

// Settings already on the chain of a recursion over factor links. A profile
// whose links close a loop is reported and the loop is cut there, instead of
// recursing until the stack runs out.
using Cadena = std::vector<const NODO_AJUSTE*>;

// Compares node addresses along the current path only. Callers push a setting before going deeper
// and pop it on return, so one reached by two separate branches is not taken for a loop.
bool CierraCiclo(const Cadena& cadena, const NODO_AJUSTE* a) {
  if (std::find(cadena.begin(), cadena.end(), a) == cadena.end()) return false;
  TrazaPrintf("Vinculo circular en el ajuste %s", Campo(a->acro_aju).c_str());
  ASERCION_TEXTO(false, "ajuste ya presente en la cadena de vinculos");
  return true;
}

// ---- links ------------------------------------------------------------------

// A link the profile names but that cannot be made is reported; the build
// goes on without it.
void Vincula8KVE(NODO_AJUSTE* a, const std::string& acro) {
  if (!EstableceVinculo8KVE(a, acro.c_str())) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  // p_LD can be used without a test here, because the link could only be made by searching that
  // device's tree.
  ASERCION_TEXTO(a->p_LD->tipo_equipo == TIPO_KVE, "p_LD->tipo_equipo == TIPO_KVE");
  a->p_LD->hay_condicionantes_KVE = true;
}

void VinculaHAZ(NODO_AJUSTE* a, const std::string& acro) {
  if (!EstableceVinculoHAZ(a, acro.c_str())) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  ASERCION_TEXTO(a->p_LD->tipo_equipo == TIPO_HAZ || a->p_LD->tipo_equipo == TIPO_PUQ,
                 "p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ");
  // Marks the device as a whole: one link made is enough, and a link that could not be made
  // returns before reaching this line.
  a->p_LD->hay_vinculos_HAZ = true;
}

// A three-phase setting depends on its phase selectors and on the channel selectors they point to.
// It is linked to all of them, because a change in any one can change its unit.
void VinculaTresFases(NODO_AJUSTE* a) {
  ADIC_FLOAT_UNID3FASES* r = a->inf_adic.p_adic_float_UNID3FASES;
  const std::string fases = Campo(r->acro_base_fases);
  for (const char* f : {"A", "B", "C"}) Vincula8KVE(a, fases + f);
  // The channel selectors are counted by their presence: a full list must not
  // change the count.
  const std::string canal = Campo(r->acro_base_num);
  int32_t n = 0;
  // Numbering starts at 1 and a gap ends the count: with selectors 1 to 8 and 10 in the tree, n
  // ends as 8 and number 10 is not linked.
  while (n < kMaxCanales && Busca(a->p_LD, canal + std::to_string(n + 1)) != nullptr) {
    Vincula8KVE(a, canal + std::to_string(n + 1));
    ++n;
  }
  ASERCION_TEXTO(n == 8 || n == 16, "FALSE");
  // num_selectores is the highest channel number DameValorCondicionanteFase accepts from a phase.
  // An unexpected count leaves it as it was.
  if (n == 8 || n == 16) r->num_selectores = n;
}

// The dependent's record names its sources, but the link is stored in the source, so that a change
// can be pushed out without searching the tree. Types that depend on nothing fall through the
// switch.
void VinculaAjuste(NODO_AJUSTE* a) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  if (i.p == nullptr || a->p_LD == nullptr) return;
  switch (a->tipo_aj) {
    case DFLOAT_CON_UNIDBIT:
      Vincula8KVE(a, Campo(i.p_adic_float_UNIDBIT->acro_unid_bit));
      break;
    case DDWORDENUM_CON_UNIDBIT:
      Vincula8KVE(a, Campo(i.p_adic_dword_enum_UNIDBIT->acro_unid_bit));
      break;
    case DFLOAT_CON_UNID3FASES:
      VinculaTresFases(a);
      break;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX: {
      const ADIC_FLOAT_FAC* r = i.p_adic_float_fac;
      // Multipliers and divisors are linked alike. Which of the two a source is gets decided again
      // by acronym when a change arrives, in AplicaFactorEmisorReceptor.
      for (int32_t k = 0; k < std::clamp(r->num_facs, 0, 4); ++k) VinculaHAZ(a, Campo(r->acros_facs[k]));
      for (int32_t k = 0; k < std::clamp(r->num_divs, 0, 4); ++k) VinculaHAZ(a, Campo(r->acros_divs[k]));
      break;
    }
    case DFACTOR_DE_FLOAT_CON_SELECTOR: {
      const ADIC_FLOAT_SELECTOR* r = i.p_adic_float_selector;
      // The factors of all the options are linked, not just the selected one, since the selection
      // can change later. AplicaSelectorFactor ignores a change in a factor that is not the
      // selected one.
      for (int32_t k = 0; k < std::clamp(r->num_ops, 0, 16); ++k) VinculaHAZ(a, Campo(r->acros_facs[k]));
      VinculaHAZ(a, Campo(r->acro_selector));
      break;
    }
    default:
      break;
  }
}

// ---- units ------------------------------------------------------------------

int32_t UnidadDeSelector(NODO_AJUSTE* a, int32_t t, int32_t loc_rem) {
  // An absent selector or an absent value gives kUnidadDesconocida, but a value present other than
  // 0 or 1 is reported and taken as unit 0.
  NODO_AJUSTE* sel = DameAjusteCondicionante8KVE(a);
  if (sel == nullptr) return kUnidadDesconocida;
  ASERCION_TEXTO(sel->tipo_aj == DDWORDENUM && sel->tiene_tablas,
                 "p_selector->tipo_aj == DDWORDENUM && p_selector->tiene_tablas == true");
  const int32_t v = DameValorEnumEnTabla(sel, t, loc_rem);
  if (v == -1) return kUnidadDesconocida;
  if (v == 0 || v == 1) return v;
  ASERCION_TEXTO(false, "valor == 0 || valor == 1");
  return 0;
}

bool EsDe3Fases(const NODO_AJUSTE* a) {
  const bool ok = a != nullptr && a->inf_adic.p != nullptr && a->tipo_aj == DFLOAT_CON_UNID3FASES;
  ASERCION_TEXTO(ok, "p_ajuste->tipo_aj == DFLOAT_CON_UNID3FASES");
  return ok;
}

// A value suits a unit when it lies within half a step (and a margin) of the
// unit's range.
bool Adecuado(float v, const LIMITES_FLOAT& lim) {
  // With limits 1 to 10 and a step of 0.1 the margin is 0.051, so 0.95 and 10.05 are accepted and
  // 0.94 is not. The slight excess over half a step absorbs rounding at the edges.
  const double margen = 0.51 * static_cast<double>(lim.incr);
  return static_cast<double>(v) >= static_cast<double>(lim.val_inf) - margen &&
         static_cast<double>(v) <= static_cast<double>(lim.val_sup) + margen;
}

// ---- factors ----------------------------------------------------------------

bool EsSelectorHAZ(int32_t tipo) {
  // Narrower than PuedeSerCondicionanteHAZ, which also admits settings that act as factors without
  // selecting anything.
  return tipo == DFLOAT || tipo == DFACTOR_DE_FLOAT || tipo == DDWORDENUM || tipo == DDWORDENUM_RESET;
}

// The option of a type-9 setting with that selector value; -1 when none.
int32_t OpcionDeValor(const ADIC_FLOAT_SELECTOR* r, int32_t valor) {
  // valor holds the selector's raw 32 bits, so for a real selector the match is on the bit pattern
  // and not on the number. When two options share a value the first one wins.
  for (int32_t k = 0; k < std::clamp(r->num_ops, 0, 16); ++k) {
    if (r->valores[k] == valor) return k;
  }
  return -1;
}

// A factor setting's value for a selector change: PC, else relay, else
// default.
bool ValorDeFactor(NODO_AJUSTE* f, float* valor) {
  // Reads the factor's own stored value, even for one with a selector, where ValorFactor would
  // follow the selector instead. A type that cannot be a factor is reported and leaves *valor
  // untouched.
  switch (f->tipo_aj) {
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
    case DFLOAT_CON_FAC_RG_FIX:
      *valor = Real(LeeCrudoPorOrden(f, 0, LOCAL));
      return true;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// Goes depth first through the dependents of a changed factor. Each receiver is updated before its
// own dependents are visited, and the same old and new values are handed down the branch.
void FactorCondicionados(NODO_AJUSTE* fac, int32_t t, int32_t loc_rem, float viejo, float nuevo, Cadena& cadena) {
  if (CierraCiclo(cadena, fac)) return;
  ASERCION_TEXTO((fac->tipo_aj == DFACTOR_DE_FLOAT || fac->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR ||
                  fac->tipo_aj == DFLOAT_CON_FAC_RG_FIX) &&
                     !fac->tiene_tablas,
                 "PuedeSerFactor (p_factor) && p_factor->tiene_tablas == false");
  cadena.push_back(fac);
  for (int32_t k = 0; k < NumLista(fac->num_ajustes_condicionadosHAZ); ++k) {
    NODO_AJUSTE* r = fac->p_ajustes_condicionadosHAZ[k];
    if (r == nullptr) continue;
    switch (r->tipo_aj) {
      case DFLOAT_CON_FAC:
      case DFLOAT_CON_FAC_RG_FIX:
        AplicaFactorEmisorReceptor(r, fac, t, loc_rem, viejo, nuevo);
        break;
      case DFACTOR_DE_FLOAT_CON_SELECTOR:
        // False means the receiver's selector points to another factor. Its value has not changed,
        // so the settings below it must not be rescaled, and continue skips the descent.
        if (!AplicaSelectorFactor(r, fac, t, loc_rem, viejo, nuevo)) continue;
        break;
      default:
        ASERCION_TEXTO(false, "EsAjusteCondicionadoHAZ (p_aj->tipo_aj)");
        continue;
    }
    if (r->num_ajustes_condicionadosHAZ > 0) FactorCondicionados(r, t, loc_rem, viejo, nuevo, cadena);
  }
  // Taken off on the way out, so that a sibling branch may reach the same setting without being
  // reported as a loop.
  cadena.pop_back();
}

// Failures give 1.0, which leaves a product or a quotient unchanged in DameFactorAjuste.
float ValorFactor(NODO_AJUSTE* a, int32_t loc_rem, Cadena& cadena) {
  if (a == nullptr || a->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL");
    return 1.0f;
  }
  ASERCION_TEXTO(!a->tiene_tablas, "p_ajuste->tiene_tablas == false");
  const bool copia_ok = loc_rem == REMOTO || loc_rem == LOCAL;
  ASERCION_TEXTO(copia_ok, "loc_rem == REMOTO || loc_rem == LOCAL");
  if (!copia_ok) return 1.0f;
  switch (a->tipo_aj) {
    case DFACTOR_DE_FLOAT:
    case DFLOAT_CON_FAC_RG_FIX:
      // loc_rem only sets which copy is asked first: the other copy and then the default stand in
      // for a missing value.
      return Real(LeeCrudoPorOrden(a, 0, loc_rem));
    // The setting's own stored value is not used: the selector's value picks an option, the option
    // names a factor, and that factor's value is the result.
    case DFACTOR_DE_FLOAT_CON_SELECTOR: {
      if (CierraCiclo(cadena, a)) return 1.0f;
      const ADIC_FLOAT_SELECTOR* r = a->inf_adic.p_adic_float_selector;
      NODO_AJUSTE* sel = BuscaOAvisa(a->p_LD, Campo(r->acro_selector));
      if (sel == nullptr) return 1.0f;
      // A selector of a type outside this range, or without a record, is read as 0, and that 0 is
      // then looked up among the options like any other value.
      const bool legible = sel->tipo_aj >= DFLOAT && sel->tipo_aj <= DDWORDENUM_RESET && sel->inf_adic.p != nullptr;
      const int32_t v = legible ? LeeCrudoPorOrden(sel, 0, loc_rem) : 0;
      const int32_t op = OpcionDeValor(r, v);
      ASERCION_TEXTO(op >= 0, "acro_seleccionado != NULL");
      if (op < 0) return 1.0f;
      NODO_AJUSTE* f = BuscaOAvisa(a->p_LD, Campo(r->acros_facs[op]));
      if (f == nullptr) return 1.0f;
      // The selected factor may itself have a selector, hence the recursion below.
      const bool tipo_ok = f->tipo_aj == DFACTOR_DE_FLOAT || f->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR ||
                           f->tipo_aj == DFLOAT_CON_FAC_RG_FIX;
      ASERCION_TEXTO(tipo_ok, "p_factor->tipo_aj == 6 || p_factor->tipo_aj == 9 || p_factor->tipo_aj == 24");
      if (!tipo_ok) return 1.0f;
      // Pushed only around the recursive call, so the early returns above leave the chain as they
      // found it.
      cadena.push_back(a);
      const float valor = ValorFactor(f, loc_rem, cadena);
      cadena.pop_back();
      return valor;
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return 1.0f;
  }
}

// The value of a DINT32 of a status factor: PC, else relay; false when
// neither copy holds one.
bool ValorEnteroFactorEstado(const LOGICAL_DEVICE* p_LD, const std::string& acro, float* valor) {
  // The profile's default is not used here, unlike in LeeCrudoPorOrden. On false *valor is
  // untouched and the caller leaves the term out of its factor.
  NODO_AJUSTE* a = Busca(p_LD, acro);
  ASERCION_TEXTO(a != nullptr, "p_ajuste != NULL");
  if (a == nullptr) return false;
  const bool ok = a->tipo_aj == DINT32 && !a->tiene_tablas && a->inf_adic.p != nullptr;
  ASERCION_TEXTO(ok, "p_ajuste->tipo_aj == DINT32 && p_ajuste->tiene_tablas == false");
  if (!ok) return false;
  int32_t v = 0;
  for (int32_t copia : {LOCAL, REMOTO}) {
    if (Presente(a, 0, copia) && LeeCrudo(a, 0, copia, &v)) {
      *valor = static_cast<float>(v);
      return true;
    }
  }
  return false;
}

// The table the device is working on: the one its active-table action last
// reported, else the table shown, else the first.
int32_t TablaActiva(const LOGICAL_DEVICE* p_LD) {
  // -1 stands for "not reported". It remains when the device has no active-table action, when that
  // action is of another type, or when it has no record.
  int32_t t = -1;
  const NODO_ACCION* acc = p_LD->p_acc_tabla_activa;
  if (acc != nullptr && acc->tipo_acc == A_TABLA_ACTIVA && acc->inf_adic.p != nullptr) {
    t = acc->inf_adic.p_adic_ATablaActiva->eco_rele;
  }
  if (t < 0) t = p_LD->cur_tab;
  // The range is checked after the source is chosen: a reported table 6 on a device with 4 tables
  // gives 0, not the table shown. A device that declares no tables counts as having one.
  return t >= 0 && t < std::max<int32_t>(p_LD->n_tablas, 1) ? t : 0;
}

}  // namespace

// ---- type predicates --------------------------------------------------------

bool EsAjusteCondicionado8KVE(int32_t tipo) {
  // These are the types VinculaAjuste links through Vincula8KVE. A type added to one place has to
  // be added to the other, or AplicaCondicionante8KVE will skip it.
  return Predicado(tipo, tipo == DFLOAT_CON_UNIDBIT || tipo == DFLOAT_CON_UNID3FASES || tipo == DDWORDENUM_CON_UNIDBIT);
}

bool EsAjusteCondicionadoHAZ(int32_t tipo) {
  // These are the types VinculaAjuste links through VinculaHAZ, and the two must be kept in
  // agreement.
  return Predicado(tipo,
                   tipo == DFLOAT_CON_FAC || tipo == DFACTOR_DE_FLOAT_CON_SELECTOR || tipo == DFLOAT_CON_FAC_RG_FIX);
}

bool PuedeSerCondicionante8KVE(int32_t tipo) {
  return Predicado(tipo, tipo == DDWORDENUM);
}

bool PuedeSerCondicionanteHAZ(int32_t tipo) {
  return Predicado(tipo, tipo == DFLOAT || tipo == DFACTOR_DE_FLOAT || tipo == DFACTOR_DE_FLOAT_CON_SELECTOR ||
                             tipo == DDWORDENUM || tipo == DDWORDENUM_RESET || tipo == DFLOAT_CON_FAC_RG_FIX);
}

// ---- links ------------------------------------------------------------------

bool EstableceVinculo8KVE(NODO_AJUSTE* p_condicionado, const char* acro_selector) {
  // Appends the dependent to the selector's list. False means a null argument, a name not in the
  // tree or a full list. No search is made for an existing entry, so the same pair linked twice is
  // applied twice.
  if (p_condicionado == nullptr || acro_selector == nullptr) return false;
  NODO_AJUSTE* sel = Busca(p_condicionado->p_LD, acro_selector);
  if (sel == nullptr) return false;
  // These checks only report: the link is made even for a selector of an unexpected kind.
  ASERCION_TEXTO(sel->tiene_tablas && PuedeSerCondicionante8KVE(sel->tipo_aj),
                 "p_selector->tiene_tablas == true && PuedeSerCondicionante8KVE (p_selector->tipo_aj)");
  ASERCION_TEXTO((sel->num_ajustes_condicionados8KVE == 0) == !sel->condiciona_ajustes8KVE,
                 "(num_ajustes_condicionados8KVE == 0) == (condiciona_ajustes8KVE == false)");
  const int32_t n = NumLista(sel->num_ajustes_condicionados8KVE);
  if (n >= MAX_AJUSTES_CONDICIONADOS) {
    TrazaPrintf("EstableceVinculo8KVE, lista llena: sel=%s, aju=%s", Campo(sel->acro_aju).c_str(),
                Campo(p_condicionado->acro_aju).c_str());
    ASERCION_TEXTO(false, "num_ajustes_condicionados8KVE < MAX_AJUSTES_CONDICIONADOS");
    return false;
  }
  sel->p_ajustes_condicionados8KVE[n] = p_condicionado;
  // The count and the flag change together, which keeps the rule checked above: the flag is false
  // exactly when the list is empty.
  sel->num_ajustes_condicionados8KVE = n + 1;
  sel->condiciona_ajustes8KVE = true;
  return true;
}

// False means a null argument, a name not in the tree or a full list. A pair already linked counts
// as success.
bool EstableceVinculoHAZ(NODO_AJUSTE* p_condicionado, const char* acro_condicionante) {
  if (p_condicionado == nullptr || acro_condicionante == nullptr) return false;
  TrazaPrintf("EstableceVinculoHAZ,pac=%s,aac=%s", Campo(p_condicionado->acro_aju).c_str(), acro_condicionante);
  NODO_AJUSTE* c = Busca(p_condicionado->p_LD, acro_condicionante);
  if (c == nullptr) return false;
  ASERCION_TEXTO(!c->tiene_tablas, "p_aj_condicionante->tiene_tablas == false");
  ASERCION_TEXTO(PuedeSerCondicionanteHAZ(c->tipo_aj), "PuedeSerCondicionanteHAZ (p_aj_condicionante->tipo_aj)");
  TrazaPrintf("n_a_c=%d", c->num_ajustes_condicionadosHAZ);
  const int32_t n = NumLista(c->num_ajustes_condicionadosHAZ);
  // One dependent can name the same factor more than once, for instance under two options. A
  // second entry would apply the ratio twice: a value of 10 with a factor going from 1 to 2 would
  // end as 40 instead of 20.
  for (int32_t k = 0; k < n; ++k) {
    if (c->p_ajustes_condicionadosHAZ[k] == p_condicionado) return true;
  }
  if (n >= MAX_AJUSTES_CONDICIONADOS) {
    TrazaPrintf("EstableceVinculoHAZ, lista llena: aac=%s", acro_condicionante);
    ASERCION_TEXTO(false, "num_ajustes_condicionadosHAZ < MAX_AJUSTES_CONDICIONADOS");
    return false;
  }
  c->p_ajustes_condicionadosHAZ[n] = p_condicionado;
  c->num_ajustes_condicionadosHAZ = n + 1;
  return true;
}

void EstableceVinculosAjuste(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste != nullptr) VinculaAjuste(p_ajuste);
}

// The settings tree must be complete by now, since each source is searched for in the whole tree
// and one not yet added would not be found.
void EstableceVinculosAjustes(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_ajs == nullptr) return;
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(p_LD->p_grp_ajs, ajustes);
  for (NODO_AJUSTE* a : ajustes) EstableceVinculosAjuste(a);
}

// ---- selector readers -------------------------------------------------------

NODO_AJUSTE* DameAjusteCondicionante8KVE(NODO_AJUSTE* p_ajuste) {
  // Works from the acronym in the dependent's record, so it does not need the links to have been
  // made. Three-phase settings are refused because they depend on several selectors, not on one.
  const int32_t tipo = p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr ? p_ajuste->tipo_aj : -1;
  if (tipo != DFLOAT_CON_UNIDBIT && tipo != DDWORDENUM_CON_UNIDBIT) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT || p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT");
    return nullptr;
  }
  const std::string acro = tipo == DFLOAT_CON_UNIDBIT ? Campo(p_ajuste->inf_adic.p_adic_float_UNIDBIT->acro_unid_bit)
                                                      : Campo(p_ajuste->inf_adic.p_adic_dword_enum_UNIDBIT->acro_unid_bit);
  int32_t stat = D_NO_SE_ENCUENTRA;
  GRUPO_AJUSTES* raiz = Raiz(p_ajuste->p_LD);
  void* p = nullptr;
  // The root group's own acronym is compared first: a name that matches it means a group and not a
  // setting, and the result is then null.
  if (raiz != nullptr && IgualCampo(raiz->acro_agr_ajs, acro.c_str())) {
    stat = D_GRUPO_AJUSTES;
  } else if (raiz != nullptr && (p = BuscaAjusteEnLista(acro.c_str(), raiz)) != nullptr) {
    stat = D_AJUSTE;
  }
  ASERCION_TEXTO(stat == D_AJUSTE, "stat == D_AJUSTE");
  auto* res = stat == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
  ASERCION_TEXTO(res != nullptr, "p_result != NULL");
  if (res == nullptr) return nullptr;
  ASERCION_TEXTO(PuedeSerCondicionante8KVE(res->tipo_aj), "PuedeSerCondicionante8KVE (p_result->tipo_aj)");
  return res;
}

// Reads just the copy asked for, with no fallback to the other copy or to the default. -1 means
// absent, so a stored -1 cannot be told apart from a missing value.
int32_t DameValorEnumEnTabla(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem) {
  if (p_selector == nullptr || p_selector->inf_adic.p == nullptr) {
    ASERCION_TEXTO(false, "p_selector != NULL");
    return -1;
  }
  const int32_t slot = Slot(p_selector, ind_tabla);
  int32_t v = -1;
  if (!Presente(p_selector, slot, loc_rem) || !LeeCrudo(p_selector, slot, loc_rem, &v)) return -1;
  return v;
}

// Gives the unit in force for any 8KVE dependent: one selector for the two UNIDBIT types,
// agreement of the three phases for the other. 0 and 1 are units and 2 means it cannot be told.
int32_t DameValorCondicionanteEnTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem) {
  const int32_t tipo = p_ajuste != nullptr ? p_ajuste->tipo_aj : -1;
  if (tipo == DFLOAT_CON_UNIDBIT || tipo == DDWORDENUM_CON_UNIDBIT) return UnidadDeSelector(p_ajuste, ind_tabla, loc_rem);
  if (tipo == DFLOAT_CON_UNID3FASES) return DameValorSelectorUnid3Fases(p_ajuste, ind_tabla, loc_rem, nullptr, 0);
  ASERCION_TEXTO(false, "FALSE");
  return kUnidadDesconocida;
}

int32_t DameValorCondicionante8KVE(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem) {
  const int32_t tipo = p_ajuste != nullptr ? p_ajuste->tipo_aj : -1;
  if (tipo == DFLOAT_CON_UNIDBIT || tipo == DDWORDENUM_CON_UNIDBIT) return UnidadDeSelector(p_ajuste, ind_tabla, loc_rem);
  ASERCION_TEXTO(false, "FALSE");
  return kUnidadDesconocida;
}

// Resolves one phase in two steps: the phase selector holds a channel number, and that channel's
// selector holds the unit. If phase A holds 3, the selector named with the channel base plus "3"
// is read. Where either of them is p_emisor, valor_emisor replaces its stored value, which lets a
// caller ask for the unit before a change.
int32_t DameValorCondicionanteFase(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, const char* acro_fase,
                                   const NODO_AJUSTE* p_emisor, int32_t valor_emisor) {
  if (!EsDe3Fases(p_ajuste) || acro_fase == nullptr) return kUnidadDesconocida;
  const ADIC_FLOAT_UNID3FASES* r = p_ajuste->inf_adic.p_adic_float_UNID3FASES;
  NODO_AJUSTE* fase = Busca(p_ajuste->p_LD, acro_fase);
  ASERCION_TEXTO(fase != nullptr, "p_selector_fase != NULL");
  if (fase == nullptr) return kUnidadDesconocida;
  const int32_t d = MismoAcronimo(fase, p_emisor) ? valor_emisor : DameValorEnumEnTabla(fase, ind_tabla, loc_rem);
  // Channels count from 1. The test also catches -1, given for an absent value, and numbers above
  // the count VinculaTresFases stored, so the links must be made before this is called.
  if (d <= 0 || d > r->num_selectores) return kUnidadDesconocida;
  NODO_AJUSTE* canal = Busca(p_ajuste->p_LD, Campo(r->acro_base_num) + std::to_string(d));
  ASERCION_TEXTO(canal != nullptr, "p_selector_canal != NULL");
  if (canal == nullptr) return kUnidadDesconocida;
  const int32_t u = MismoAcronimo(canal, p_emisor) ? valor_emisor : DameValorEnumEnTabla(canal, ind_tabla, loc_rem);
  if (u == -1) return kUnidadDesconocida;
  if (u == 0 || u == 1) return u;
  ASERCION_TEXTO(false, "valor == 0 || valor == 1");
  return kUnidadDesconocida;
}

int32_t DameValorSelectorUnid3Fases(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem,
                                    const NODO_AJUSTE* p_emisor, int32_t valor_emisor) {
  if (!EsDe3Fases(p_ajuste)) return kUnidadDesconocida;
  ASERCION_TEXTO(p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == true");
  const std::string base = Campo(p_ajuste->inf_adic.p_adic_float_UNID3FASES->acro_base_fases);
  int32_t unos = 0;
  int32_t ceros = 0;
  for (const char* f : {"A", "B", "C"}) {
    const int32_t u = DameValorCondicionanteFase(p_ajuste, ind_tabla, loc_rem, (base + f).c_str(), p_emisor, valor_emisor);
    if (u == 1) ++unos;
    if (u == 0) ++ceros;
  }
  // The unit is known only when the three phases agree: 1,1,1 gives 1 and 0,0,0 gives 0, while
  // 1,1,0 or one unresolved phase gives kUnidadDesconocida.
  return unos == 3 ? 1 : ceros == 3 ? 0 : kUnidadDesconocida;
}

// Answers with a default where the other readers would say unknown: the selector's PC value, else
// its profile default, else 0 when the selector cannot be used. The relay copy is not consulted.
int32_t DameValorSelectorUnidad(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  const int32_t tipo = p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr ? p_ajuste->tipo_aj : -1;
  if (tipo == DFLOAT_CON_UNID3FASES) {
    // Three-phase settings take the profile default of channel 1's selector, without looking at
    // the phases or at stored values.
    const std::string acro = Campo(p_ajuste->inf_adic.p_adic_float_UNID3FASES->acro_base_num) + "1";
    NODO_AJUSTE* canal = Busca(p_ajuste->p_LD, acro);
    ASERCION_TEXTO(canal != nullptr, "p_selector_canal != NULL");
    if (canal == nullptr) return 0;
    const int32_t d = DefectoCrudo(canal);
    ASERCION_TEXTO(d == 0 || d == 1, "val_def == 0 || val_def == 1");
    return d;
  }
  if (tipo != DFLOAT_CON_UNIDBIT && tipo != DDWORDENUM_CON_UNIDBIT) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  NODO_AJUSTE* sel = DameAjusteCondicionante8KVE(p_ajuste);
  if (sel == nullptr || sel->inf_adic.p == nullptr) return 0;
  if (sel->tipo_aj != DDWORDENUM && sel->tipo_aj != DBOOL) {
    ASERCION_TEXTO(false, "FALSE");
    return 0;
  }
  const int32_t slot = Slot(sel, ind_tabla);
  int32_t v = 0;
  if (Presente(sel, slot, LOCAL) && LeeCrudo(sel, slot, LOCAL, &v)) return v;
  return DefectoCrudo(sel);
}

// ---- propagation ------------------------------------------------------------

void AplicaCondicionante8KVE(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem, int32_t valor_viejo,
                             int32_t valor_nuevo) {
  // The selector's PC value must already be the new one when this is called, because three-phase
  // dependents read it back to work out their unit.
  if (p_selector == nullptr) return;
  EsLocal(loc_rem);
  for (int32_t k = 0; k < NumLista(p_selector->num_ajustes_condicionados8KVE); ++k) {
    NODO_AJUSTE* r = p_selector->p_ajustes_condicionados8KVE[k];
    if (r == nullptr) continue;
    const bool ok = EsAjusteCondicionado8KVE(r->tipo_aj) && r->tiene_tablas;
    ASERCION_TEXTO(ok, "EsAjusteCondicionado8KVE (p_aj->tipo_aj) && p_aj->tiene_tablas == true");
    // An unsuitable dependent is skipped by itself, and the rest of the list is still served.
    if (!ok) continue;
    AplicaEmisorAReceptorUnidBit(r, p_selector, ind_tabla, loc_rem, valor_viejo, valor_nuevo);
  }
}

// A change of unit does not convert the dependent's value: it replaces it, in this table only,
// with the default of the new unit. Going from unit 0 to 1 writes the default of limits 1,
// whatever the value was.
void AplicaEmisorAReceptorUnidBit(NODO_AJUSTE* p_receptor, NODO_AJUSTE* p_emisor, int32_t ind_tabla,
                                  int32_t loc_rem, int32_t valor_viejo, int32_t valor_nuevo) {
  if (p_receptor == nullptr || p_receptor->inf_adic.p == nullptr || p_emisor == nullptr) {
    ASERCION_TEXTO(false, "p_receptor != NULL && p_emisor != NULL");
    return;
  }
  EsLocal(loc_rem);
  if (!TablaValida(p_receptor, ind_tabla)) return;
  const INF_ADIC_AJUSTE& i = p_receptor->inf_adic;
  bool cambiado = false;
  // A table without a PC value is left so, since writing the default would mark as present a value
  // the PC never held.
  if (Presente(p_receptor, ind_tabla, LOCAL)) {
    switch (p_receptor->tipo_aj) {
      case DFLOAT_CON_UNIDBIT:
        ASERCION_TEXTO(Campo(i.p_adic_float_UNIDBIT->acro_unid_bit) == Campo(p_emisor->acro_aju),
                       "strcmp (acro_unid_bit, p_emisor->acro_aju) == 0");
        if (valor_nuevo == 0 || valor_nuevo == 1) {
          cambiado = EscribePC(p_receptor, ind_tabla, Crudo(i.p_adic_float_UNIDBIT->lim[valor_nuevo].val_def));
        } else {
          ASERCION_TEXTO(false, "valor_nuevo == 0 || valor_nuevo == 1");
        }
        break;
      case DDWORDENUM_CON_UNIDBIT:
        ASERCION_TEXTO(Campo(i.p_adic_dword_enum_UNIDBIT->acro_unid_bit) == Campo(p_emisor->acro_aju),
                       "strcmp (acro_unid_bit, p_emisor->acro_aju) == 0");
        if (valor_nuevo == 0 || valor_nuevo == 1) {
          cambiado = EscribePC(p_receptor, ind_tabla, i.p_adic_dword_enum_UNIDBIT->val_def[valor_nuevo]);
        } else {
          ASERCION_TEXTO(false, "valor_nuevo == 0 || valor_nuevo == 1");
        }
        break;
      case DFLOAT_CON_UNID3FASES: {
        // The selector already holds the new value: the old unit is what the
        // phases gave with the old one in its place.
        const int32_t antes = DameValorSelectorUnid3Fases(p_receptor, ind_tabla, loc_rem, p_emisor, valor_viejo);
        const int32_t ahora = DameValorSelectorUnid3Fases(p_receptor, ind_tabla, loc_rem, nullptr, 0);
        // Written only when the agreed unit changes to a known one. Phases going from 0,1,1 to
        // 1,1,1 pass from 2 to 1 and take the default of unit 1. The reverse ends in 2, and the
        // value stays.
        if (antes != ahora && (ahora == 0 || ahora == 1)) {
          cambiado = EscribePC(p_receptor, ind_tabla, Crudo(i.p_adic_float_UNID3FASES->lim[ahora].val_def));
        }
        break;
      }
      default:
        ASERCION_TEXTO(false, "FALSE");
        break;
    }
  }
  if (cambiado) ActualizaDiferenciaAjuste(p_receptor, ind_tabla);
  AvisaAjustesCambiados();
}

// A selector has moved to another option. Each dependent takes the value of the newly selected
// factor, and its own receivers are rescaled from the old factor to the new one. valor_viejo and
// valor_nuevo are raw 32-bit values, compared as such with the options.
void AplicaCondicionanteHAZ(NODO_AJUSTE* p_selector, int32_t ind_tabla, int32_t loc_rem, int32_t valor_viejo,
                            int32_t valor_nuevo) {
  if (p_selector == nullptr) return;
  EsLocal(loc_rem);
  ASERCION_TEXTO(EsSelectorHAZ(p_selector->tipo_aj) && !p_selector->tiene_tablas,
                 "EsSelectorHAZ (p_selector->tipo_aj) && p_selector->tiene_tablas == false");
  const std::string acro_selector = Campo(p_selector->acro_aju);
  for (int32_t k = 0; k < NumLista(p_selector->num_ajustes_condicionadosHAZ); ++k) {
    NODO_AJUSTE* h = p_selector->p_ajustes_condicionadosHAZ[k];
    if (h == nullptr) continue;
    // The list can also hold settings that use this one as a plain factor. Only those that name it
    // as their selector are handled here, and the others are reported and passed over.
    const bool ok = h->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR && h->inf_adic.p != nullptr &&
                    Campo(h->inf_adic.p_adic_float_selector->acro_selector) == acro_selector;
    ASERCION_TEXTO(ok, "p_aj->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR && strcmp (acro_selector, acro_aju) == 0");
    if (!ok) continue;
    const ADIC_FLOAT_SELECTOR* r = h->inf_adic.p_adic_float_selector;
    const int32_t op_vie = OpcionDeValor(r, valor_viejo);
    const int32_t op_nue = OpcionDeValor(r, valor_nuevo);
    ASERCION_TEXTO(op_vie >= 0, "acro_val_vie != NULL");
    ASERCION_TEXTO(op_nue >= 0, "acro_val_nue != NULL");
    // Both options are needed: the new one gives the value to store and the old one the base for
    // the ratio.
    if (op_vie < 0 || op_nue < 0) continue;
    NODO_AJUSTE* f_vie = BuscaOAvisa(h->p_LD, Campo(r->acros_facs[op_vie]));
    NODO_AJUSTE* f_nue = BuscaOAvisa(h->p_LD, Campo(r->acros_facs[op_nue]));
    float vie = 0;
    float nue = 0;
    if (f_vie == nullptr || f_nue == nullptr || !ValorDeFactor(f_vie, &vie) || !ValorDeFactor(f_nue, &nue)) continue;
    if (!TablaValida(h, Slot(h, ind_tabla))) continue;
    // The selected factor's value is copied into the dependent itself, where ValorDeFactor later
    // reads it.
    CambiaPC(h, Slot(h, ind_tabla), Crudo(nue));
    for (int32_t j = 0; j < NumLista(h->num_ajustes_condicionadosHAZ); ++j) {
      NODO_AJUSTE* receptor = h->p_ajustes_condicionadosHAZ[j];
      // With the old factor at 100 and the new one at 200, a receiver that multiplies by it goes
      // from 5 to 10.
      if (receptor != nullptr) AplicaFactorEmisorReceptor(receptor, h, ind_tabla, loc_rem, vie, nue);
    }
  }
}

// Expects the factor's new value to be stored already: this updates its dependents and does not
// write the factor itself. The empty chain starts a fresh search for loops.
void AplicaFactorCondicionadosHAZ(NODO_AJUSTE* p_factor, int32_t ind_tabla, int32_t loc_rem, float valor_viejo,
                                  float valor_nuevo) {
  if (p_factor == nullptr) return;
  EsLocal(loc_rem);
  Cadena cadena;
  FactorCondicionados(p_factor, ind_tabla, loc_rem, valor_viejo, valor_nuevo, cadena);
}

// Passes a factor's change on to a setting that selects among factors, and returns true only if
// that factor is the one now selected. The new value is copied and not scaled, so the old one is
// not needed.
bool AplicaSelectorFactor(NODO_AJUSTE* p_ajuste, NODO_AJUSTE* p_factor, int32_t ind_tabla, int32_t loc_rem,
                          float /*valor_viejo*/, float valor_nuevo) {
  if (p_ajuste == nullptr || p_ajuste->inf_adic.p == nullptr || p_ajuste->tipo_aj != DFACTOR_DE_FLOAT_CON_SELECTOR ||
      p_factor == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR");
    return false;
  }
  EsLocal(loc_rem);
  const ADIC_FLOAT_SELECTOR* r = p_ajuste->inf_adic.p_adic_float_selector;
  NODO_AJUSTE* sel = BuscaOAvisa(p_ajuste->p_LD, Campo(r->acro_selector));
  if (sel == nullptr || sel->inf_adic.p == nullptr) return false;
  const bool sel_ok = (sel->tipo_aj == DDWORDENUM_RESET || sel->tipo_aj == DFLOAT || sel->tipo_aj == DDWORDENUM ||
                       sel->tipo_aj == DFACTOR_DE_FLOAT) &&
                      !sel->tiene_tablas;
  ASERCION_TEXTO(sel_ok, "EsSelectorHAZ (p_selector->tipo_aj) && p_selector->tiene_tablas == false");
  const int32_t v = LeeCrudoPorOrden(sel, 0, LOCAL);
  const std::string acro_factor = Campo(p_factor->acro_aju);
  for (int32_t k = 0; k < std::clamp(r->num_ops, 0, 16); ++k) {
    // Value and name are tested together, so an option with the selector's value but another
    // factor does not end the search.
    if (r->valores[k] != v || Campo(r->acros_facs[k]) != acro_factor) continue;
    const int32_t slot = Slot(p_ajuste, ind_tabla);
    if (!TablaValida(p_ajuste, slot)) return false;
    CambiaPC(p_ajuste, slot, Crudo(valor_nuevo));
    return true;
  }
  return false;
}

// Rescales the receiver so that it follows its factor. The receiver's tables are all treated, not
// just the one where the change arose, since a factor has no tables and serves them all.
void AplicaFactorEmisorReceptor(NODO_AJUSTE* p_receptor, NODO_AJUSTE* p_emisor, int32_t /*ind_tabla*/,
                                int32_t loc_rem, float valor_viejo, float valor_nuevo) {
  if (p_receptor == nullptr || p_receptor->inf_adic.p == nullptr || p_emisor == nullptr) {
    ASERCION_TEXTO(false, "p_receptor != NULL && p_emisor != NULL");
    return;
  }
  EsLocal(loc_rem);
  // A type-9 receiver follows its selector (AplicaSelectorFactor).
  if (p_receptor->tipo_aj == DFACTOR_DE_FLOAT_CON_SELECTOR) return;
  if (p_receptor->tipo_aj != DFLOAT_CON_FAC && p_receptor->tipo_aj != DFLOAT_CON_FAC_RG_FIX) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  const ADIC_FLOAT_FAC* r = p_receptor->inf_adic.p_adic_float_fac;
  const std::string acro_emisor = Campo(p_emisor->acro_aju);
  bool multiplica = false;
  bool divide = false;
  for (int32_t k = 0; k < std::clamp(r->num_facs, 0, 4); ++k) multiplica = multiplica || Campo(r->acros_facs[k]) == acro_emisor;
  for (int32_t k = 0; k < std::clamp(r->num_divs, 0, 4); ++k) divide = divide || Campo(r->acros_divs[k]) == acro_emisor;
  float ratio = 1.0f;
  // For a factor going from 100 to 200, a value of 5 becomes 10 if the factor multiplies and 2.5
  // if it divides. A zero denominator leaves the ratio at 1 and so the value as it was. A setting
  // named in both lists counts as a multiplier.
  if (multiplica) {
    if (valor_viejo != 0.0f) ratio = valor_nuevo / valor_viejo;
  } else if (divide) {
    if (valor_nuevo != 0.0f) ratio = valor_viejo / valor_nuevo;
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  const bool copia_factor = TieneAtributo(r->atributos, 'K');
  for (int32_t t = 0; t < NumTablas(p_receptor); ++t) {
    auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(p_receptor, t, LOCAL));
    if (e == nullptr) continue;
    // With attribute K the receiver takes the factor's value itself. The table is marked present
    // even if it had no PC value, whereas scaling needs an existing one.
    if (copia_factor) {
      EscribeRealAjuste(e, valor_nuevo);
      p_receptor->bits_valor_PC |= 1u << t;
    } else if (Presente(p_receptor, t, LOCAL)) {
      float v = LeeRealAjuste(e) * ratio;
      // Only this type is held within its fixed limits: with an upper limit of 50, a value of 40
      // doubled to 80 is stored as 50. A DFLOAT_CON_FAC keeps the scaled result.
      if (p_receptor->tipo_aj == DFLOAT_CON_FAC_RG_FIX) {
        if (v > r->lim.val_sup) {
          TrazaPrintf("ajuste %s, igualamos por arriba: %f>%f", Campo(p_receptor->acro_aju).c_str(),
                      static_cast<double>(v), static_cast<double>(r->lim.val_sup));
          v = r->lim.val_sup;
        } else if (v < r->lim.val_inf) {
          TrazaPrintf("ajuste %s, igualamos por abajo: %f<%f", Campo(p_receptor->acro_aju).c_str(),
                      static_cast<double>(v), static_cast<double>(r->lim.val_inf));
          v = r->lim.val_inf;
        }
      }
      EscribeRealAjuste(e, v);
    }
    ActualizaDiferenciaAjuste(p_receptor, t);
  }
  // One notice after the last table, not one for each.
  AvisaAjustesCambiados();
}

// Decides from the first dependent in the list alone: it must choose among more than one factor
// and name this setting as its selector.
bool EsFuenteDeFactorConSelector(const NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr || p_ajuste->num_ajustes_condicionadosHAZ <= 0) return false;
  const NODO_AJUSTE* primero = p_ajuste->p_ajustes_condicionadosHAZ[0];
  if (primero == nullptr || primero->tipo_aj != DFACTOR_DE_FLOAT_CON_SELECTOR || primero->inf_adic.p == nullptr) {
    return false;
  }
  const ADIC_FLOAT_SELECTOR* r = primero->inf_adic.p_adic_float_selector;
  return r->num_ops > 1 && Campo(r->acro_selector) == Campo(p_ajuste->acro_aju);
}

// Brings dependents back in line after an import by passing each source's value as both old and
// new. The ratio is then 1, so scaled values stay as imported, while copied factors are refreshed
// and fixed limits applied again. Devices without con_fileset are left alone, and 8KVE links are
// not treated.
void ReaplicaCondicionadosTrasImportar(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || !p_LD->con_fileset || p_LD->p_grp_ajs == nullptr) return;
  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(p_LD->p_grp_ajs, ajustes);
  for (NODO_AJUSTE* a : ajustes) {
    if (a == nullptr || a->num_ajustes_condicionadosHAZ <= 0) continue;
    int32_t v = 0;
    if (a->tipo_aj == DFACTOR_DE_FLOAT) {
      if (!LeeCrudo(a, 0, LOCAL, &v)) continue;
      // A setting of this type can act as a selector or as a plain factor, and the two need
      // different propagation.
      if (EsFuenteDeFactorConSelector(a)) {
        AplicaCondicionanteHAZ(a, 0, LOCAL, v, v);
      } else {
        AplicaFactorCondicionadosHAZ(a, 0, LOCAL, Real(v), Real(v));
      }
    } else if (a->tipo_aj == DDWORDENUM || a->tipo_aj == DDWORDENUM_RESET) {
      if (LeeCrudo(a, 0, LOCAL, &v)) AplicaCondicionanteHAZ(a, 0, LOCAL, v, v);
    }
  }
}

// ---- factor values ----------------------------------------------------------

float DameValorFactorAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem) {
  // Each call from outside starts with an empty chain, so loops are detected within one evaluation
  // only.
  Cadena cadena;
  return ValorFactor(p_ajuste, loc_rem, cadena);
}

float DameFactorAjuste(NODO_AJUSTE* p_ajuste, int32_t loc_rem) {
  const bool ok = p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr &&
                  (p_ajuste->tipo_aj == DFLOAT_CON_FAC || p_ajuste->tipo_aj == DFLOAT_CON_FAC_RG_FIX);
  ASERCION_TEXTO(ok, "p_ajuste->tipo_aj == DFLOAT_CON_FAC || p_ajuste->tipo_aj == DFLOAT_CON_FAC_RG_FIX");
  if (!ok) return 1.0f;
  // With per-unit values no scaling applies, neither the profile's fixed factor nor the linked
  // ones.
  if (p_ajuste->p_LD != nullptr && p_ajuste->p_LD->valores_por_unidad) return 1.0f;
  const ADIC_FLOAT_FAC* r = p_ajuste->inf_adic.p_adic_float_fac;
  // Starts from the fixed factor: 0.5 with multipliers 100 and 2 and a divisor 4 gives 0.5 * 100 *
  // 2 / 4 = 25. A setting that cannot be found is shown to the user and left out of the product.
  float factor = r->factor;
  for (int32_t k = 0; k < std::clamp(r->num_facs, 0, 4); ++k) {
    NODO_AJUSTE* m = BuscaOAvisa(p_ajuste->p_LD, Campo(r->acros_facs[k]));
    if (m != nullptr) factor *= DameValorFactorAjuste(m, loc_rem);
  }
  for (int32_t k = 0; k < std::clamp(r->num_divs, 0, 4); ++k) {
    NODO_AJUSTE* d = BuscaOAvisa(p_ajuste->p_LD, Campo(r->acros_divs[k]));
    if (d == nullptr) continue;
    // A zero divisor would give an infinite factor, and then an infinite
    // default: it is reported and left out.
    const float fac_aux = DameValorFactorAjuste(d, loc_rem);
    ASERCION_TEXTO(fac_aux != 0.0f, "fac_aux != 0.0f");
    if (fac_aux != 0.0f) factor /= fac_aux;
  }
  return factor;
}

// A null device gives table 0, the same answer as a device with no usable active table.
int32_t DameTablaActivaEquipo(const LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? TablaActiva(p_LD) : 0;
}

float DameFactorEstadoFacRTS(const NODO_ESTADO* p_estado) {
  const bool ok = p_estado != nullptr && p_estado->inf_adic.p != nullptr && p_estado->tipo_est == EFLOAT_FAC_RTS;
  ASERCION_TEXTO(ok, "p_est->tipo_est == EFLOAT_FAC_RTS");
  if (!ok) return 1.0f;
  const ADIC_EFLOATFAC* r = p_estado->inf_adic.p_adic_EFloatFac;
  ASERCION_TEXTO(r->num_ajs_fac > 0 || r->num_ajs_fac_div > 0, "num_ajs_fac > 0 || num_ajs_fac_div > 0");
  float factor = r->factor;
  const LOGICAL_DEVICE* p_LD = p_estado->p_LD;
  if (p_LD == nullptr) return factor;
  float v = 0;
  // The flag picks one list and the other is ignored. With a fixed factor of 1 and a setting worth
  // 120 in each list, the result is 120 when the flag is set and 1/120 when it is not. A missing
  // value, or a zero divisor, is left out.
  if (p_LD->con_rel_transf) {
    for (int32_t k = 0; k < std::clamp(r->num_ajs_fac, 0, 4); ++k) {
      if (ValorEnteroFactorEstado(p_LD, Campo(r->acros_fac[k]), &v)) factor *= v;
    }
  } else {
    for (int32_t k = 0; k < std::clamp(r->num_ajs_fac_div, 0, 4); ++k) {
      if (ValorEnteroFactorEstado(p_LD, Campo(r->acros_fac_div[k]), &v) && v != 0.0f) factor /= v;
    }
  }
  return factor;
}

// The factor depends on which option of a selector is in force: the fixed factor is multiplied by
// the settings listed for that option. Without con_rel_transf, or when the selector or its option
// cannot be used, the fixed factor is returned alone.
float DameFactorEstadoFacEnum(const NODO_ESTADO* p_estado) {
  const bool ok = p_estado != nullptr && p_estado->inf_adic.p != nullptr && p_estado->tipo_est == EFLOAT_FAC_ENUM;
  ASERCION_TEXTO(ok, "p_est->tipo_est == EFLOAT_FAC_ENUM");
  if (!ok) return 1.0f;
  const ADIC_EFLOATFACENUM* r = p_estado->inf_adic.p_adic_EFloatFacEnum;
  const LOGICAL_DEVICE* p_LD = p_estado->p_LD;
  if (p_LD == nullptr || !p_LD->con_rel_transf) return r->factor;
  NODO_AJUSTE* sel = Busca(p_LD, Campo(r->acro_selector));
  const bool sel_ok = sel != nullptr && sel->inf_adic.p != nullptr && sel->tipo_aj == DDWORDENUM;
  ASERCION_TEXTO(sel_ok, "p_selector->tipo_aj == DDWORDENUM");
  if (!sel_ok) return r->factor;
  const int32_t tabla = TablaActiva(p_LD);
  // Read at the active table if the selector has tables, else at slot 0, from the PC first, then
  // the relay, then the default.
  const int32_t v = LeeCrudoPorOrden(sel, Slot(sel, tabla), LOCAL);
  const ADIC_ENUM* ops = sel->inf_adic.p_adic_dword_enum;
  int32_t ind_op = -1;
  // The option's position, not its value, picks the row of factors: if value 5 is the third
  // option, row 2 is used.
  for (int32_t k = 0; ops->p_ops_enum != nullptr && k < ops->num_ops; ++k) {
    if (ops->p_ops_enum[k].valor == v) {
      ind_op = k;
      break;
    }
  }
  ASERCION_TEXTO(ind_op >= 0, "ind_op >= 0");
  // The record holds the factors of 8 options.
  ASERCION_TEXTO(ind_op < 8, "ind_op < 8");
  if (ind_op < 0 || ind_op >= 8) return r->factor;
  float factor = r->factor;
  for (int32_t k = 0; k < std::clamp(r->num_facs_por_opcion, 0, 8); ++k) {
    NODO_AJUSTE* f = Busca(p_LD, Campo(r->acros_facs[ind_op][k]));
    ASERCION_TEXTO(f != nullptr, "p_ajuste != NULL");
    if (f == nullptr || f->inf_adic.p == nullptr) continue;
    const int32_t crudo = LeeCrudoPorOrden(f, Slot(f, tabla), LOCAL);
    if (f->tipo_aj == DFLOAT) {
      // The raw bits are reinterpreted for a real, but converted as a number for an integer below.
      // Swapping the two would give meaningless factors.
      factor *= Real(crudo);
    } else if (f->tipo_aj == DINT32) {
      factor *= static_cast<float>(crudo);
    } else {
      ASERCION_TEXTO(false, "p_ajuste->tipo_aj == DFLOAT || p_ajuste->tipo_aj == DINT32");
    }
  }
  return factor;
}

// ---- per-table re-check -----------------------------------------------------

void CompruebaUnidadesEnTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  // Checks that a table's PC value suits the unit in force and, if it does not, replaces it with
  // that unit's default. It does not notify the main window.
  const bool ok = p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr &&
                  (p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT || p_ajuste->tipo_aj == DFLOAT_CON_UNID3FASES ||
                   p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT);
  ASERCION_TEXTO(ok, "EsAjusteCondicionado8KVE (p_ajuste->tipo_aj)");
  if (!ok) return;
  ASERCION_TEXTO(p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == true");
  if (!TablaValida(p_ajuste, ind_tabla) || !Presente(p_ajuste, ind_tabla, LOCAL)) return;
  const auto* e = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_ajuste, ind_tabla, LOCAL));
  if (e == nullptr) return;
  // Taken from PC values alone, like the value being checked. An absent selector value gives 2,
  // and the setting is then left as it is.
  const int32_t u = DameValorCondicionanteEnTabla(p_ajuste, ind_tabla, LOCAL);
  const INF_ADIC_AJUSTE& i = p_ajuste->inf_adic;
  bool adecuado[2] = {false, false};
  int32_t defecto[2] = {0, 0};
  if (p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT) {
    const ADIC_ENUM_UNIDBIT* r = i.p_adic_dword_enum_UNIDBIT;
    for (int k = 0; k < 2; ++k) {
      // An enumerated value suits a unit only if it is one of that unit's options, while reals are
      // allowed the margin of Adecuado.
      adecuado[k] = ExisteOpcion(r->num_ops[k], r->p_ops_enum[k], LeeEntero32(e));
      defecto[k] = r->val_def[k];
    }
  } else {
    const LIMITES_FLOAT* lim = p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT ? i.p_adic_float_UNIDBIT->lim
                                                                       : i.p_adic_float_UNID3FASES->lim;
    for (int k = 0; k < 2; ++k) {
      adecuado[k] = Adecuado(LeeRealAjuste(e), lim[k]);
      defecto[k] = Crudo(lim[k].val_def);
    }
  }
  // A value that suits neither unit is reported, but it is still replaced below when the unit is
  // known.
  ASERCION_TEXTO(adecuado[0] || adecuado[1], "cero_adecuado == true || uno_adecuado == true");
  // u must be tested first, since it indexes both arrays and may be 2. With unit 1 in force, a
  // value that suits only unit 0 becomes the default of unit 1, and one that suits both is kept.
  if ((u == 0 || u == 1) && !adecuado[u] && EscribePC(p_ajuste, ind_tabla, defecto[u])) {
    ActualizaDiferenciaAjuste(p_ajuste, ind_tabla);
  }
}
