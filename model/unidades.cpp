/*
 * Turns the unit codes held by settings, status elements and actions into the text printed beside
 * a value. A unit is a list of ranges: a lookup by name returns the tail of that list from the
 * matched range on, and the magnitude of the value then picks a range and a divisor. UNIDBIT and
 * UNIDGRUPO status units, and settings of types 7, 8 and 62, are first resolved through selector
 * settings, whose stored values choose between two names or two sets of limits. Selector reads
 * depend on the presence bits of the stored copies, so such a unit stays unresolved until a value
 * is there.
 */
#include "model/unidades.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/condicionados.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/rasgos_arbol.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"

namespace {

// It travels like any unit name: DameTextoUnidadesAjuste hands it to DameTextoUnidad, where it
// goes to the dictionary as it stands unless the profile has a range so named.
constexpr char kSinUnidad[] = "***";
constexpr char kUnidBit[] = "UNIDBIT";
constexpr char kUnidGrupo[] = "UNIDGRUPO";
constexpr int32_t kMaxAcrosUnidGrupo = 16;  // room of the element's acronym arrays

// A unit text from the profile through the data dictionary, as shown.
std::string Traducido(const std::string& clave) {
  return TextoDeSalida(TraduceDato(clave.c_str()));
}

// A missing list is reported and still returned as null. BuscaTramosUnidad accepts null as a list
// without units, so the callers go on and show the bare name.
const LISTA_UNIDADES* Unidades(const LOGICAL_DEVICE* p_LD) {
  const LISTA_UNIDADES* lista = p_LD != nullptr ? p_LD->p_unidades : nullptr;
  ASERCION_TEXTO(lista != nullptr, "p_unidades != NULL");
  return lista;
}

// Limits the stored count to 0..MAX_TRAMOS_UNIDAD, so a bad count in the record cannot drive a
// loop beyond that many ranges, and a negative one reads as none.
int32_t NumTramos(const UNIDAD_TRAMOS& unidad) {
  return std::clamp<int32_t>(unidad.num_tramos, 0, MAX_TRAMOS_UNIDAD);
}

// The name of the first range whose text is that one; the text itself when
// none has it.
std::string NombreDeTexto(const std::string& texto, const LOGICAL_DEVICE* p_LD) {
  // Read directly rather than through Unidades: here a missing list is no reason for a report, the
  // text just comes back unchanged.
  const LISTA_UNIDADES* lista = p_LD != nullptr ? p_LD->p_unidades : nullptr;
  if (lista == nullptr || lista->p_unidades == nullptr) return texto;
  for (int32_t u = 0; u < lista->num_unidades; ++u) {
    const UNIDAD_TRAMOS& unidad = lista->p_unidades[u];
    for (int32_t t = 0; t < NumTramos(unidad); ++t) {
      // When several units share the same text, the earliest in list order wins, so the order of
      // the list decides the name.
      if (IgualCampo(unidad.tramos[t].texto, texto.c_str())) return Campo(unidad.tramos[t].nombre);
    }
  }
  return texto;
}

// ---- selector-driven units of status elements --------------------------------

// The table whose selector values choose the unit: the one the active-table
// action last echoed, else the one shown; -1 when neither is known.
int32_t TablaDeUnidades(const LOGICAL_DEVICE* p_LD) {
  // p_LD must not be null; DameNombreUnidadEstado checks it before calling. The action type is
  // tested before inf_adic is read as the active-table record, because the member to read depends
  // on the type.
  const NODO_ACCION* acc = p_LD->p_acc_tabla_activa;
  if (acc != nullptr && acc->tipo_acc == A_TABLA_ACTIVA && acc->inf_adic.p != nullptr &&
      acc->inf_adic.p_adic_ATablaActiva->eco_rele >= 0) {
    return acc->inf_adic.p_adic_ATablaActiva->eco_rele;
  }
  // Any negative cur_tab is reduced to -1, while 0 is a real table.
  return p_LD->cur_tab >= 0 ? p_LD->cur_tab : -1;
}

// A selector that is not found gives null, which PrimerByteSelector turns into "no value". One
// without tables is reported but still returned, and its single value is then read.
NODO_AJUSTE* BuscaSelector(const LOGICAL_DEVICE* p_LD, const std::string& acro) {
  NODO_AJUSTE* a = p_LD->p_grp_ajs != nullptr ? BuscaAjusteEnLista(acro.c_str(), p_LD->p_grp_ajs) : nullptr;
  ASERCION_TEXTO(a != nullptr, "p_ajuste != NULL");
  if (a != nullptr) ASERCION_TEXTO(a->tiene_tablas, "p_ajuste->tiene_tablas == true");
  return a;
}

// The first byte of a selector's value in a table: the PC copy's when it
// holds one, else the relay copy's. False when neither holds one.
bool PrimerByteSelector(NODO_AJUSTE* a, int32_t tabla, uint8_t* byte) {
  // The size test also keeps the logic settings out: their element size is 0, and
  // DamePunteroValorAjuste would return a record for them instead of value bytes.
  if (a == nullptr || a->inf_adic.p == nullptr || DameTamElementoAjuste(a) <= 0) return false;
  // A setting without tables keeps its one value in slot 0, whatever table was asked for.
  const int32_t slot = a->tiene_tablas ? tabla : 0;
  // Presence is one bit per table in a 32-bit word, so a shift by 32 or more would be undefined.
  if (slot < 0 || slot >= 32) return false;
  for (int32_t copia : {LOCAL, REMOTO}) {
    const uint32_t bits = copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele;
    // The shift binds before the mask: with bits 0101, slot 2 gives 1 and slot 1 gives 0. A clear
    // bit means the bytes of that slot hold no value yet.
    if ((bits >> slot & 1u) == 0) continue;
    const auto* e = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, slot, copia));
    // The pointer is null for a slot beyond the device's table count even if its presence bit is
    // set, so the other copy is tried next.
    if (e == nullptr) continue;
    *byte = e[0];
    return true;
  }
  return false;
}

// Summary of the reference bits met so far in a group. Mixto is final: once a member disagrees or
// cannot be resolved, no later bit brings back a single name.
enum class EstadoGrupo { Vacio, Ceros, Unos, Mixto };

// One step of that summary. Bits 1, 1, 0 go Vacio, Unos, Unos, Mixto; bits 0, 0 end in Ceros.
EstadoGrupo ConBit(EstadoGrupo e, int bit) {
  switch (e) {
    case EstadoGrupo::Vacio:
      return bit != 0 ? EstadoGrupo::Unos : EstadoGrupo::Ceros;
    case EstadoGrupo::Ceros:
      return bit != 0 ? EstadoGrupo::Mixto : EstadoGrupo::Ceros;
    case EstadoGrupo::Unos:
      return bit != 0 ? EstadoGrupo::Unos : EstadoGrupo::Mixto;
    case EstadoGrupo::Mixto:
      break;
  }
  return EstadoGrupo::Mixto;
}

// "[u1,u2,...][t]": per selector the unit text its referenced setting's bit
// chooses, "?" without a selector value (or one that names no reference),
// "-" for 0 and "*" when the reference holds no value.
bool NombreUnidGrupo(std::string& texto, NODO_ESTADO* p_est, int32_t tabla) {
  // An element that lists group selectors under another acronym also gets here; it is reported and
  // then resolved in the same way.
  ASERCION_TEXTO(Campo(p_est->acro_Unids_data_est) == kUnidGrupo,
                 "strcmp (p_est->acro_Unids_data_est, U_UNIDGRUPO) == 0");
  const LOGICAL_DEVICE* p_LD = p_est->p_LD;
  // Both counts come from the record and are limited to the size of the acronym arrays before they
  // index them; surplus entries are ignored.
  const int32_t n = std::clamp<int32_t>(p_est->num_acros_UNIDGRUPO, 0, kMaxAcrosUnidGrupo);
  const int32_t n_refs = std::clamp<int32_t>(p_est->num_acros_UNIDGRUPO_referenciados, 0, kMaxAcrosUnidGrupo);
  // The summary and the bracketed text are built in one pass, because it is not known until the
  // last selector whether one name is enough.
  EstadoGrupo estado = EstadoGrupo::Vacio;
  std::string t = "[";
  for (int32_t k = 0; k < n; ++k) {
    if (k > 0) t += ',';
    uint8_t v = 0;
    if (!PrimerByteSelector(BuscaSelector(p_LD, Campo(p_est->acros_UNIDGRUPO[k])), tabla, &v)) {
      t += '?';
      estado = EstadoGrupo::Mixto;
      continue;
    }
    // A value from the device may name a reference the element does not have.
    if (v > n_refs) {
      ASERCION_TEXTO(false, "valor >= 0 && valor <= p_est->num_acros_UNIDGRUPO_referenciados");
      t += '?';
      estado = EstadoGrupo::Mixto;
      continue;
    }
    // References count from 1, which leaves 0 for "none"; such a member still prevents a single
    // name for the group.
    if (v == 0) {
      t += '-';
      estado = EstadoGrupo::Mixto;
      continue;
    }
    uint8_t b = 0;
    // A selector value of 3 reads entry 2 of the referenced acronyms. The setting found there
    // supplies the bit in the same table.
    if (!PrimerByteSelector(BuscaSelector(p_LD, Campo(p_est->acros_UNIDGRUPO_referenciados[v - 1])), tabla, &b)) {
      t += '*';
      estado = EstadoGrupo::Mixto;
      continue;
    }
    const int bit = b & 1;
    // The bracketed text is final, so each unit is translated here, whereas the single names
    // returned below stay raw for the range lookup of the caller.
    t += DameTextoUnidad(Campo(bit != 0 ? p_est->texto_bit1 : p_est->texto_bit0).c_str(), p_LD->p_unidades);
    estado = ConBit(estado, bit);
  }
  t += ']';
  t += Formato("[%d]", tabla);
  // Two selectors whose references both hold 1 give texto_bit1 and true, and the bracketed text is
  // dropped. With bits 1 and 0 in table 2 the result is "[u1,u0][2]" and false.
  switch (estado) {
    case EstadoGrupo::Ceros:
      texto = Campo(p_est->texto_bit0);
      return true;
    case EstadoGrupo::Unos:
      texto = Campo(p_est->texto_bit1);
      return true;
    // Reached when the group has no selectors at all: after the report the text is "[]" followed
    // by the table, returned as unresolved.
    case EstadoGrupo::Vacio:
      ASERCION_TEXTO(false, "estado_gen != ELOC_VACIO");
      break;
    case EstadoGrupo::Mixto:
      break;
  }
  texto = t;
  return false;
}

// ---- settings conditioned by unit selectors ----------------------------------

using NombreUnidad = char[96];

// The two unit names of a type 7, 8 or 62 setting; null for another type.
const NombreUnidad* UnidadesCondicionadas(const NODO_AJUSTE* a) {
  // The result points at the first of two names of 96 bytes each inside the record, so it is valid
  // as long as the setting is. A record with another name length would not compile here.
  if (a == nullptr || a->inf_adic.p == nullptr) return nullptr;
  switch (a->tipo_aj) {
    case DFLOAT_CON_UNIDBIT:
      return a->inf_adic.p_adic_float_UNIDBIT->unids;
    case DFLOAT_CON_UNID3FASES:
      return a->inf_adic.p_adic_float_UNID3FASES->unids;
    case DDWORDENUM_CON_UNIDBIT:
      return a->inf_adic.p_adic_dword_enum_UNIDBIT->unids;
    default:
      return nullptr;
  }
}

// The unit whose limits apply: the one the copy's selectors give, else the
// one they fall back on. Anything but 0 or 1 is reported and gives -1.
int32_t UnidadDeLimites(NODO_AJUSTE* a, int32_t ind_tabla, int32_t loc_rem) {
  // 2 says that the copy holds no selector value. A unit name may then stay unknown, but a limit
  // needs a number, so the selectors' fallback is asked.
  int32_t u = DameValorCondicionanteEnTabla(a, ind_tabla, loc_rem);
  if (u == 2) u = DameValorSelectorUnidad(a, ind_tabla);
  if (u == 0 || u == 1) return u;
  ASERCION_TEXTO(false, "valor_condicionante == 0 || valor_condicionante == 1");
  return -1;
}

bool TipoLimiteValido(int32_t tipo_val) {
  const bool ok = tipo_val == T_VAL_INF || tipo_val == T_VAL_SUP || tipo_val == T_INCR || tipo_val == T_VAL_DEF ||
                  tipo_val == T_NUM_DECS;
  ASERCION_TEXTO(ok, "tipo_val == T_VAL_INF || tipo_val == T_VAL_SUP || tipo_val == T_INCR || tipo_val == T_VAL_DEF "
                     "|| tipo_val == T_NUM_DECS");
  return ok;
}

// Decimals are converted to float so that all five limits share one return type.
float Limite(const LIMITES_FLOAT& lim, int32_t tipo_val) {
  switch (tipo_val) {
    case T_VAL_INF:
      return lim.val_inf;
    case T_VAL_SUP:
      return lim.val_sup;
    case T_INCR:
      return lim.incr;
    case T_VAL_DEF:
      return lim.val_def;
    case T_NUM_DECS:
      return static_cast<float>(lim.num_decs);
    default:
      return 0.0f;
  }
}

// Shared path of types 7 and 8. The setting is checked against tipo first, since the record is
// chosen by tipo; then the limit code; and the selectors are read last, so a bad request does not
// touch them.
float LimiteCondicionado(NODO_AJUSTE* a, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val, int32_t tipo,
                         const char* asercion_tipo) {
  const bool ok = a != nullptr && a->inf_adic.p != nullptr && a->tipo_aj == tipo;
  ASERCION_TEXTO(ok, asercion_tipo);
  if (!ok || !TipoLimiteValido(tipo_val)) return 0.0f;
  const int32_t u = UnidadDeLimites(a, ind_tabla, loc_rem);
  if (u < 0) return 0.0f;
  // Both records hold an array of two limit sets, indexed by the unit number 0 or 1.
  const LIMITES_FLOAT* lim =
      tipo == DFLOAT_CON_UNIDBIT ? a->inf_adic.p_adic_float_UNIDBIT->lim : a->inf_adic.p_adic_float_UNID3FASES->lim;
  return Limite(lim[u], tipo_val);
}

}  // namespace

// Returns copies, so the result does not depend on the list afterwards. For a unit with ranges A,
// B and C, asking for B gives B and C: a value is never shown in a range smaller than the one its
// unit names.
std::vector<tramo_unidad> BuscaTramosUnidad(const char* nombre, const LISTA_UNIDADES* lista) {
  std::vector<tramo_unidad> tramos;
  if (nombre == nullptr || lista == nullptr || lista->p_unidades == nullptr) return tramos;
  for (int32_t u = 0; u < lista->num_unidades; ++u) {
    const UNIDAD_TRAMOS& unidad = lista->p_unidades[u];
    const int32_t n = NumTramos(unidad);
    for (int32_t t = 0; t < n; ++t) {
      if (!IgualCampo(unidad.tramos[t].nombre, nombre)) continue;
      tramos.assign(unidad.tramos + t, unidad.tramos + n);
      return tramos;
    }
  }
  return tramos;
}

// With factors 1, 1000 and 1000000, the value 25000 reaches 1000 (25) but not 1000000 (0.025), so
// the second range is chosen with scale 1000. The search stops at the first range not reached, so
// the factors have to rise along the list.
void EligeTramoUnidad(const std::vector<tramo_unidad>& tramos, double valor, tramo_unidad* elegido, double* escala) {
  // Set before the empty check so the caller can divide by it in every case; *elegido, in
  // contrast, is left untouched when there are no ranges.
  if (escala != nullptr) *escala = 1.0;
  if (tramos.empty()) {
    ASERCION_TEXTO(false, "p_tramo_unidad->size() > 0");
    return;
  }
  const double f0 = tramos.front().factor;
  // The sign plays no part in the choice. NaN fails the comparison with 1 below and keeps the
  // first range.
  const double v = std::fabs(valor);
  std::size_t i = 0;
  // A first factor of 0 cannot scale anything: the first range stays.
  if (v >= 1.0 && tramos.size() > 1 && f0 != 0.0 && std::isfinite(f0)) {
    while (i + 1 < tramos.size() && v / (tramos[i + 1].factor / f0) >= 1.0) ++i;
    if (escala != nullptr) *escala = tramos[i].factor / f0;
  }
  if (elegido != nullptr) *elegido = tramos[i];
}

const char* DameTextoUnidad(const char* nombre, const LISTA_UNIDADES* lista) {
  thread_local std::string buffer;
  // Copied before the buffer is written, so passing the previous result of this function back in
  // still works. A null name becomes the empty text.
  const std::string n = nombre != nullptr ? nombre : "";
  const std::vector<tramo_unidad> tramos = BuscaTramosUnidad(n.c_str(), lista);
  buffer = Traducido(tramos.empty() ? n : Campo(tramos.front().texto));
  return buffer.c_str();
}

bool DameTextoUnidadesAjuste(std::string& texto, NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem) {
  texto.clear();
  if (p_ajuste == nullptr) {
    ASERCION_TEXTO(false, "p_ajuste != NULL");
    return false;
  }
  const LISTA_UNIDADES* lista = Unidades(p_ajuste->p_LD);
  const std::string acro = Campo(p_ajuste->acro_unids);
  // The enumerated, bit, text, address and logic types have no magnitude to scale, so their
  // acronym goes straight to the dictionary without a range lookup.
  switch (p_ajuste->tipo_aj) {
    case DBOOL:
    case DBITS:
    case DBITSIMPLE:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DOS8XASCII:
    case DHHMM00:
    case DMASCS:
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
      texto = Traducido(acro);
      return true;
    case DFLOAT_CON_FAC:
    case DFLOAT_CON_FAC_RG_FIX:
      // When the device shows values per unit, the unit text comes from the setting's factor
      // record. Otherwise the case falls through and uses the acronym, as the plain reals do.
      if (p_ajuste->p_LD != nullptr && p_ajuste->p_LD->valores_por_unidad && p_ajuste->inf_adic.p != nullptr) {
        texto = DameTextoUnidad(Campo(p_ajuste->inf_adic.p_adic_float_fac->texto).c_str(), lista);
        return true;
      }
      [[fallthrough]];
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DFACTOR_DE_FLOAT_CON_SELECTOR:
      texto = DameTextoUnidad(acro.c_str(), lista);
      return true;
    case DFLOAT_CON_UNIDBIT:
    case DFLOAT_CON_UNID3FASES:
    case DDWORDENUM_CON_UNIDBIT:
      // Two lookups in a row: the selectors give a unit name, and that name gives the text of its
      // range.
      texto = DameTextoUnidad(DameUnidadAjusteUnidBit(p_ajuste, ind_tabla, loc_rem).c_str(), lista);
      return true;
    default:
      ASERCION_TEXTO(false, "FALSE");
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool DameNombreUnidadEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (p_est == nullptr) {
    ASERCION_TEXTO(false, "p_est != NULL");
    return false;
  }
  const std::string acro = Campo(p_est->acro_Unids_data_est);
  const bool unid_bit = acro == kUnidBit;
  // Listing group selectors is enough to count as a group, even when the acronym differs; UNIDBIT
  // is tested first and wins.
  const bool unid_grupo = !unid_bit && (p_est->num_acros_UNIDGRUPO > 0 || acro == kUnidGrupo);
  if (!unid_bit && !unid_grupo) {
    texto = acro;
    return true;
  }
  const LOGICAL_DEVICE* p_LD = p_est->p_LD;
  const int32_t tabla = p_LD != nullptr ? TablaDeUnidades(p_LD) : -1;
  if (tabla < 0) {
    // The selectors cannot be read without a table, so the text shows the unknown table as "?".
    texto = unid_bit ? "?[?]" : "?[?...]";
    return false;
  }
  ASERCION_TEXTO(p_est->tipo_est == EFLOAT, "p_est->tipo_est == EFLOAT");
  if (unid_grupo) return NombreUnidGrupo(texto, p_est, tabla);
  uint8_t v = 0;
  if (!PrimerByteSelector(BuscaSelector(p_LD, Campo(p_est->acro_ajuste_unidbit)), tabla, &v)) {
    // The table is known but the selector holds no value: table 3 gives "3[?]".
    texto = Formato("%d[?]", tabla);
    return false;
  }
  texto = Campo((v & 1) != 0 ? p_est->texto_bit1 : p_est->texto_bit0);
  return true;
}

bool DameTextoUnidadesEstado(std::string& texto, NODO_ESTADO* p_est) {
  texto.clear();
  if (p_est == nullptr) {
    ASERCION_TEXTO(false, "p_est != NULL");
    return false;
  }
  switch (p_est->tipo_est) {
    case EBIT_BMP:
    case EBIT_TEXTO:
    case EFECHA_HORA:
    case EFECHA_HORA_MAXIM:
    case EENTERO:
    case EENTERO_ENUM_TEXTO:
      // These types have no real magnitude, so the acronym is translated without looking for a
      // range.
      texto = Traducido(Campo(p_est->acro_Unids_data_est));
      return true;
    case EFLOAT:
    case EFLOAT_ANG360:
    case EFLOAT_ANG_RE_IM:
    case EFLOAT_ANG_ANG:
    case EFLOAT_FAC_RTS:
    case EFLOAT_FAC_ENUM:
      break;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
  const LISTA_UNIDADES* lista = Unidades(p_est->p_LD);
  std::string nombre;
  // The composed text already holds translated parts and is shown as it stands. The result is
  // still true, because there is something to show.
  if (!DameNombreUnidadEstado(nombre, p_est)) {
    texto = nombre;
    return true;
  }
  const std::vector<tramo_unidad> tramos = BuscaTramosUnidad(nombre.c_str(), lista);
  // A name missing from the unit list is its own text, so nothing depends on the value and the
  // data is not read.
  if (tramos.empty()) {
    texto = Traducido(nombre);
    return true;
  }
  const uint8_t* datos = p_est->recibido ? DameDatosEstado(p_est, PORCION_COMPLETA) : nullptr;
  // The bytes are read as one 32-bit real below, so any other size, like a value not yet received,
  // gives the first range.
  if (datos == nullptr || Dame_tam_dato_COM_Estado(p_est, PORCION_COMPLETA) != 4) {
    texto = Traducido(Campo(tramos.front().texto));
    return true;
  }
  float v = 0.0f;
  std::memcpy(&v, datos, sizeof v);
  // Scaling precedes the choice because the range follows the scaled size: a raw 0.5 with factor
  // 4000 is 2000, which reaches a second range of ratio 1000, while 0.5 alone would stay in the
  // first.
  if (p_est->tipo_est == EFLOAT_FAC_RTS) v *= DameFactorEstadoFacRTS(p_est);
  if (p_est->tipo_est == EFLOAT_FAC_ENUM) v *= DameFactorEstadoFacEnum(p_est);
  // An infinite value would pass every comparison and pick the last range, so non-finite values
  // are given the first one.
  if (!std::isfinite(v)) {
    texto = Traducido(Campo(tramos.front().texto));
    return true;
  }
  if (p_est->tipo_est != EFLOAT_FAC_RTS && p_est->tipo_est != EFLOAT_FAC_ENUM) {
    // Only the real types of one record carry a scale factor.
    if (p_est->tipo_est == EFLOAT || p_est->tipo_est == EFLOAT_ANG360) v *= p_est->inf_adic.p_adic_EFloat->factor;
    // The second factor applies when the element has a signal number other than -1 and
    // con_RT_pulsado is set on its device; both conditions are needed.
    if (p_est->num_senial_SA != -1 && p_est->p_LD != nullptr && p_est->p_LD->con_RT_pulsado) v *= p_est->factor;
  }
  tramo_unidad elegido{};
  double escala = 1.0;
  // The scale is discarded here, since the text needs just the range.
  EligeTramoUnidad(tramos, v, &elegido, &escala);
  texto = Traducido(Campo(elegido.texto));
  return true;
}

// Works backwards: the acronym is taken as the text of a range and that range's name is returned,
// without passing the dictionary.
void DameTextoUnidadAjuste(std::string& texto, const NODO_AJUSTE* p_ajuste) {
  texto.clear();
  if (p_ajuste == nullptr) return;
  texto = TextoDeSalida(NombreDeTexto(Campo(p_ajuste->acro_unids), p_ajuste->p_LD));
}

void DameTextoUnidadEstado(std::string& texto, const NODO_ESTADO* p_est) {
  texto.clear();
  if (p_est == nullptr) return;
  texto = TextoDeSalida(NombreDeTexto(Campo(p_est->acro_Unids_data_est), p_est->p_LD));
}

std::string DameUnidadAjusteUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem) {
  const NombreUnidad* unids = UnidadesCondicionadas(p_ajuste);
  if (unids == nullptr) {
    ASERCION_TEXTO(false, "FALSE");
    return kSinUnidad;
  }
  const int32_t u = DameValorCondicionanteEnTabla(p_ajuste, ind_tabla, loc_rem);
  // The raw name, which the caller has to pass through DameTextoUnidad before showing it.
  if (u == 0 || u == 1) return Campo(unids[u]);
  // 2: the copy holds no selector value.
  if (u != 2) ASERCION_TEXTO(false, "valor_condicionante == 0 || valor_condicionante == 1");
  return kSinUnidad;
}

float DameLimiteAjusteUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val) {
  return LimiteCondicionado(p_ajuste, ind_tabla, loc_rem, tipo_val, DFLOAT_CON_UNIDBIT,
                            "p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT");
}

float DameLimiteAjusteUnid3Fases(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val) {
  return LimiteCondicionado(p_ajuste, ind_tabla, loc_rem, tipo_val, DFLOAT_CON_UNID3FASES,
                            "p_ajuste->tipo_aj == DFLOAT_CON_UNID3FASES");
}

int32_t DameDefectoEnumUnidBit(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t loc_rem, int32_t tipo_val) {
  const bool ok = p_ajuste != nullptr && p_ajuste->inf_adic.p != nullptr && p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT;
  ASERCION_TEXTO(ok, "p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT");
  if (!ok) return 0;
  // The record of this type is asked for nothing but its default, so other limit codes are
  // reported and give 0 before any selector is read.
  ASERCION_TEXTO(tipo_val == T_VAL_DEF, "tipo_val == T_VAL_DEF");
  if (tipo_val != T_VAL_DEF) return 0;
  const int32_t u = UnidadDeLimites(p_ajuste, ind_tabla, loc_rem);
  return u < 0 ? 0 : p_ajuste->inf_adic.p_adic_dword_enum_UNIDBIT->val_def[u];
}

std::string DameUnidadesAccion(const NODO_ACCION* p_acc, bool volcado) {
  if (p_acc == nullptr) return std::string();
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_TABLA_ACTIVA:
    case A_SINCRONIZA: {
      // The lookup takes a non-const action; the record it returns is just read here. Without a
      // record the text is empty.
      const CABECERA_ACCION* cab = DameInfoAdicAccion(const_cast<NODO_ACCION*>(p_acc));
      return cab != nullptr ? Campo(cab->unidades) : std::string();
    }
    case A_MANDO_LOGICO: {
      const ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
      // The dump is meant for volcado callers; in normal use a logic command yields the empty
      // text.
      if (!volcado || m == nullptr) return std::string();
      std::string volcado_texto = Formato("acro_elem_logico=%s\n", Campo(m->acro).c_str());
      // The null list is tested in the loop condition, so an element without options still gives
      // its heading line. Masks are printed in hexadecimal: 31 reads masc=1f.
      for (int32_t i = 0; m->p_mandos != nullptr && i < m->num_mandos; ++i) {
        const MANDO_ACCION& op = m->p_mandos[i];
        volcado_texto += Formato("[acro=%s,masc=%x,texto=%s]\n", Campo(op.acro).c_str(),
                                 static_cast<unsigned>(op.mascara), Campo(op.texto).c_str());
      }
      return volcado_texto;
    }
    default:
      ASERCION_TEXTO(false, "FALSE");
      return std::string();
  }
}
