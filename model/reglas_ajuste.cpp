/*
 * Corrects the PC copy of settings whose valid range depends on another setting or on the device
 * model. AplicaCondicionesPorTabla walks the flat list of the root settings group and passes each
 * setting to AplicaReglasAjustePorTabla, which picks the rule by device kind. The oscillography
 * and pair rules look up the conditioning setting by acronym under the same root, overwrite the
 * LOCAL value being checked and then refresh its difference. A value is corrected only in a slot
 * whose PC bit is set. Sorting packed entries and choosing an allowed command option are separate
 * helpers that share no state with these rules.
 */
#include "model/reglas_ajuste.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "comms/sesiones.h"
#include "core/avisos.h"
#include "core/info_ms.h"
#include "core/orden_bytes.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/predicados.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"

namespace {

// Largest "IAJSOSCCICPF" for 2 to 16 records, one row per limit table.
constexpr int32_t kLimitesOscilo[4][15] = {
    {150, 113, 90, 74, 64, 56, 50, 44, 40, 37, 34, 31, 30, 27, 25},
    {135, 102, 81, 67, 58, 50, 45, 40, 36, 33, 30, 28, 27, 24, 23},
    {102, 77, 61, 50, 44, 38, 34, 30, 27, 25, 23, 21, 20, 18, 17},
    {94, 70, 56, 46, 40, 34, 31, 27, 25, 23, 21, 19, 18, 17, 16},
};

// The limit table of a model, -1 when it has none.
int TablaLimitesOscilo(const MODELO_OSC& m) {
  // The letter decides first and the number second, except that 'E' takes row 3 whatever its
  // number. The result indexes kLimitesOscilo, so a caller must rule out -1 before using it.
  switch (m.smod) {
    case 'A':
      if (m.mod == 10 || m.mod == 11) return 0;
      return m.mod == 12 ? 1 : -1;
    case 'C':
      if (m.mod == 11) return 2;
      return m.mod == 12 ? 3 : -1;
    case 'E':
      return 3;
    default:
      return -1;
  }
}

// The slot of a table in the setting's copies: a setting without tables has
// only slot 0, whichever table the rules run for.
int32_t Ranura(const NODO_AJUSTE* a, int32_t ind_tabla) {
  return a->tiene_tablas ? ind_tabla : 0;
}

bool TieneValorPC(const NODO_AJUSTE* a, int32_t ranura) {
  // The range is tested before the shift because a negative shift count is undefined. Slot 3 looks
  // at bit 3 of the mask.
  return ranura >= 0 && ranura < 32 && (a->bits_valor_PC >> ranura & 1u) != 0;
}

GRUPO_AJUSTES* Raiz(const NODO_AJUSTE* a) {
  return a->p_LD != nullptr ? a->p_LD->p_grp_ajs : nullptr;
}

// The PC value of a DFLOAT; false when the slot is not there.
bool LeeRealPC(NODO_AJUSTE* a, int32_t ranura, float* valor) {
  // The four bytes are taken as the bit pattern of a float, not converted from an integer. When
  // there is no pointer, *valor keeps what the caller put in it.
  const auto* e = static_cast<const uint8_t*>(DamePunteroValorAjuste(a, ranura, LOCAL));
  if (e == nullptr) return false;
  *valor = std::bit_cast<float>(Lee32(e));
  return true;
}

struct ParMinMax {
  const char* acro;
  const char* pareja;
  bool es_minimo;
};

// Each pair is listed in both directions, so whichever member is being checked finds a row. The
// setting named in acro is the one that moves; its partner is only read.
constexpr ParMinMax kParesMinMax[] = {
    {"IAJSTENMIN", "IAJSTENMAX", true},
    {"IAJSUMBRALQDESCON", "IAJSUMBRALQCONEX", true},
    {"IAJSTENMAX", "IAJSTENMIN", false},
    {"IAJSUMBRALQCONEX", "IAJSUMBRALQDESCON", false},
};

}  // namespace

void AplicaCondicionesPorTabla(LOGICAL_DEVICE* p_LD, int32_t ind_tabla) {
  if (p_LD == nullptr) return;
  const int32_t tipo = p_LD->tipo_equipo;
  // Other device kinds have conditioned settings only when this flag is set, so they leave here
  // without touching the tree.
  if (tipo != TIPO_SEF && tipo != TIPO_XUM && !p_LD->hay_condicionantes_KVE) return;
  ASERCION_TEXTO(tipo == TIPO_KVE || tipo == TIPO_XUM || tipo == TIPO_SEF,
                 "p_LD->tipo_equipo == TIPO_KVE || p_LD->tipo_equipo == TIPO_XUM || p_LD->tipo_equipo == TIPO_SEF");
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  if (raiz == nullptr || !raiz->grupo_inicializado) {
    MensajeBox("%s", "!No Inicializado!!");
    return;
  }
  for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    // In a badly ordered pair the member that comes first in the list is the one moved. With
    // minimum 10, maximum 5 and step 1, a minimum met first becomes 4 and the maximum then passes
    // unchanged; a maximum met first becomes 11 instead.
    if (e.tipo == D_AJUSTE && e.p != nullptr) AplicaReglasAjustePorTabla(static_cast<NODO_AJUSTE*>(e.p), ind_tabla);
  }
}

void AplicaReglasAjustePorTabla(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr || p_ajuste->p_LD == nullptr) return;
  switch (p_ajuste->p_LD->tipo_equipo) {
    case TIPO_XUM:
      // This setting has no tables, so the pass for table 0 covers it and the passes for other
      // tables would only repeat the work.
      if (ind_tabla == 0 && std::strcmp(p_ajuste->acro_aju, "IAJSOSCCICPF") == 0) AjustaOsciloCicpf(p_ajuste);
      return;
    case TIPO_SEF:
      CompruebaParesMinMax(p_ajuste, ind_tabla);
      return;
    default:
      break;
  }
  const int32_t tipo = p_ajuste->tipo_aj;
  // Settings of other types leave before the assertion, which holds only for these three.
  if (tipo != DFLOAT_CON_UNIDBIT && tipo != DFLOAT_CON_UNID3FASES && tipo != DDWORDENUM_CON_UNIDBIT) return;
  ASERCION_TEXTO(p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == true");
  // Without tables only table 0 is there to check.
  if (!p_ajuste->tiene_tablas && ind_tabla != 0) return;
  if (TieneValorPC(p_ajuste, ind_tabla)) CompruebaUnidadesEnTabla(p_ajuste, ind_tabla);
}

void AjustaOsciloCicpf(NODO_AJUSTE* p_ajuste) {
  if (p_ajuste == nullptr) return;
  ASERCION_TEXTO(!p_ajuste->tiene_tablas, "p_ajuste->tiene_tablas == false");
  ASERCION_TEXTO(p_ajuste->tipo_aj == DINT32, "p_ajuste->tipo_aj == DINT32");
  // The assertions above report but do not replace this test: reading the value as a four-byte
  // integer is only right for DINT32.
  if (p_ajuste->tipo_aj != DINT32 || !TieneValorPC(p_ajuste, 0)) return;
  NODO_AJUSTE* p_num = BuscaAjusteEnLista("IAJSOSCNUM", Raiz(p_ajuste));
  ASERCION_TEXTO(p_num != nullptr, "p_ajuste_condicionante != NULL");
  if (p_num == nullptr) return;
  ASERCION_TEXTO(!p_num->tiene_tablas, "p_ajuste_condicionante->tiene_tablas == false");
  ASERCION_TEXTO(p_num->tipo_aj == DDWORDENUM, "p_ajuste_condicionante->tipo_aj == DDWORDENUM");
  if (p_num->tipo_aj != DDWORDENUM) return;
  const auto* num = static_cast<const uint8_t*>(DamePunteroValorAjuste(p_num, 0, LOCAL));
  auto* ciclos = static_cast<uint8_t*>(DamePunteroValorAjuste(p_ajuste, 0, LOCAL));
  if (num == nullptr || ciclos == nullptr) return;
  // With 4 records on a model of row 0 the limit is 90: a stored 120 is lowered to 90, while 80
  // stays as it is.
  const int32_t limite = DameLimiteOsciloPorModelo(LeeEntero32(num), p_ajuste->p_LD);
  // No limit known: the value stays as the user or the device left it.
  if (limite <= 0 || LeeEntero32(ciclos) <= limite) return;
  Escribe32(ciclos, static_cast<uint32_t>(limite));
  // Comes after the write, so that the difference is worked out from the lowered value.
  ActualizaDiferenciaAjuste(p_ajuste, 0);
}

int32_t DameLimiteOsciloPorModelo(int32_t num_registros, const LOGICAL_DEVICE* p_LD) {
  const PAR_EQ* p_eq = DameEquipoSesionLD(p_LD);
  ASERCION_TEXTO(p_eq != nullptr, "p_par_eq != NULL");
  if (p_eq == nullptr) return 0;
  // Only the entry's identifier names the model. A profile's key (the
  // identifier of an emulated or simulated device) and a normalised code
  // mask character 11 with '*': that device has no known model, hence no
  // limit, and that is no fault.
  char identificador[sizeof p_eq->identificador + 1] = {};
  // The source field may be full with no terminator. The copy has one extra zeroed byte, so strlen
  // always finds an end.
  std::memcpy(identificador, p_eq->identificador, sizeof p_eq->identificador);
  // The length is tested first so that index 11, the twelfth character, lies inside the text.
  if (std::strlen(identificador) > 11 && identificador[11] == '*') return 0;
  MODELO_OSC modelo;
  ObtenModeloOsc(identificador, &modelo);
  const int tabla = TablaLimitesOscilo(modelo);
  ASERCION_TEXTO(tabla >= 0, "FALSE");
  if (tabla < 0) return 0;
  const bool cuenta_ok = num_registros >= 2 && num_registros <= 16;
  ASERCION_TEXTO(cuenta_ok, "FALSE");
  // Column 0 stands for 2 records and column 14 for 16, hence the subtraction; the range test
  // keeps the index inside the row.
  return cuenta_ok ? kLimitesOscilo[tabla][num_registros - 2] : 0;
}

void CompruebaParesMinMax(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr) return;
  const ParMinMax* par = std::find_if(std::begin(kParesMinMax), std::end(kParesMinMax), [&](const ParMinMax& p) {
    return std::strcmp(p_ajuste->acro_aju, p.acro) == 0;
  });
  if (par == std::end(kParesMinMax)) return;
  const int32_t ranura = Ranura(p_ajuste, ind_tabla);
  if (!TieneValorPC(p_ajuste, ranura)) return;
  NODO_AJUSTE* p_pareja = BuscaAjusteEnLista(par->pareja, Raiz(p_ajuste));
  if (p_pareja == nullptr) return;
  // Each setting resolves its own slot, as one may have tables and the other not. For table 2, a
  // minimum with tables uses slot 2 while a maximum without them uses slot 0.
  const int32_t ranura_pareja = Ranura(p_pareja, ind_tabla);
  if (!TieneValorPC(p_pareja, ranura_pareja)) return;
  // Both are reals of four bytes; any other type has no value to compare.
  const bool reales = p_ajuste->tipo_aj == DFLOAT && p_pareja->tipo_aj == DFLOAT;
  ASERCION_TEXTO(reales, "p_ajuste->tipo_aj == DFLOAT");
  // The step used below is the checked setting's own, not its partner's, so its additional data
  // must exist.
  if (!reales || p_ajuste->inf_adic.p_adic_float == nullptr) return;
  float valor = 0;
  float otro = 0;
  if (!LeeRealPC(p_ajuste, ranura, &valor) || !LeeRealPC(p_pareja, ranura_pareja, &otro)) return;
  const float paso = p_ajuste->inf_adic.p_adic_float->lim.incr;
  float nuevo = valor;
  // With step 0.5 and maximum 10 the bound is 9.95: a minimum of 9.9 stays, while 9.96 becomes
  // 9.5. The negated comparison also catches a NaN minimum, which an ordinary "greater or equal"
  // test would let through.
  if (par->es_minimo && !(valor < otro - paso / 10)) nuevo = otro - paso;
  if (!par->es_minimo && !(valor > otro + paso / 10)) nuevo = otro + paso;
  // An unchanged value is not rewritten, and its difference is not refreshed either.
  if (nuevo == valor) return;
  auto* e = static_cast<uint8_t*>(DamePunteroValorAjuste(p_ajuste, ranura, LOCAL));
  Escribe32(e, std::bit_cast<uint32_t>(nuevo));
  ActualizaDiferenciaAjuste(p_ajuste, ranura);
}

void OrdenaEnteros(int32_t n, uint32_t* entradas) {
  if (entradas == nullptr || n <= 0) return;
  // A zero number is an empty entry: after every filled one.
  auto clave = [](uint32_t v) {
    const uint32_t numero = v & 0xFFFFu;
    // 0x10000 is one above the largest 16-bit number, so empty entries sort behind even 0xFFFF.
    return numero == 0 ? 0x10000u : numero;
  };
  // Entries with equal numbers keep their relative order, and the high 16 bits travel along
  // without being compared. For example 0x00010003, 0x00050000, 0x00020001 becomes 0x00020001,
  // 0x00010003, 0x00050000.
  std::stable_sort(entradas, entradas + n, [&](uint32_t a, uint32_t b) { return clave(a) < clave(b); });
}

void AjustaMandoActualAcciones(GRUPO_ACCIONES* p_grp) {
  if (p_grp == nullptr) return;
  for (int32_t i = 0; i < p_grp->lista.num_elems; ++i) {
    const ELEM_AGR& e = p_grp->lista.p_elems[i];
    if (e.tipo != D_ACCION || e.p == nullptr) continue;
    auto* p_acc = static_cast<NODO_ACCION*>(e.p);
    // The type is checked before the additional data is read as a logic command's, because
    // inf_adic holds pointers for different action types.
    if (p_acc->tipo_acc != A_MANDO_LOGICO || !p_acc->valor_recibido || p_acc->inf_adic.p == nullptr) continue;
    ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
    if (EsOpcionAccionHabilitada(p_acc, m->valor)) continue;
    // Stays in force when the loop finds no allowed option, including when the command has no
    // options at all. Otherwise the lowest allowed index wins.
    int32_t elegida = INDICE_NINGUNO;
    for (int32_t k = 0; k < m->num_mandos; ++k) {
      if (EsOpcionAccionHabilitada(p_acc, k)) {
        elegida = k;
        break;
      }
    }
    m->valor = elegida;
  }
}
