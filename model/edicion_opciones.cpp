#include "model/edicion_opciones.h"

#include <cstring>

#include "core/avisos.h"
#include "core/orden_bytes.h"
#include "model/condicionados.h"
#include "model/diferencias_ajuste.h"
#include "model/logical_device.h"
#include "model/reglas_ajuste.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"

namespace {

bool EsSelectorEnum(int32_t tipo) { return tipo == DDWORDENUM || tipo == DDWORDENUM_RESET; }

// The selection's settings a choice may go to: the restarting and plain
// 32-bit enumerations count as one type.
bool MismoTipoOpcion(int32_t a, int32_t b) { return a == b || (EsSelectorEnum(a) && EsSelectorEnum(b)); }

const char* TextoTipoOpcion(int32_t tipo) {
  switch (tipo) {
    case DBOOL: return "p_ajuste_aux->tipo_aj == DBOOL";
    case DBITSIMPLE: return "p_ajuste_aux->tipo_aj == DBITSIMPLE";
    case DDWORDENUM:
    case DDWORDENUM_RESET: return "p_ajuste_aux->tipo_aj == DDWORDENUM || p_ajuste_aux->tipo_aj == DDWORDENUM_RESET";
    default: return "p_ajuste_aux->tipo_aj == p_ajuste->tipo_aj";
  }
}

uint8_t* Elemento(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t ancho) {
  // An element narrower than the type's width is never written past.
  if (ancho <= 0 || DameTamElementoAjuste(p_ajuste) < ancho) return nullptr;
  return static_cast<uint8_t*>(DamePunteroValorAjuste(p_ajuste, ind_tabla, LOCAL));
}

int32_t LeeAncho(const uint8_t* p, int32_t ancho) {
  switch (ancho) {
    case 1: return p[0];
    case 2: return Lee16(p);
    default: return static_cast<int32_t>(Lee32(p));
  }
}

void EscribeAncho(uint8_t* p, int32_t ancho, int32_t valor) {
  switch (ancho) {
    case 1: p[0] = static_cast<uint8_t>(valor); break;
    case 2: Escribe16(p, static_cast<uint16_t>(valor)); break;
    default: Escribe32(p, static_cast<uint32_t>(valor)); break;
  }
}

// Stores, records and follows up one setting; true when the device's
// per-table rules ran.
bool GuardaOpcion(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, int32_t valor, bool editado) {
  const int32_t ancho = AnchoOpcionAjuste(p_ajuste->tipo_aj);
  uint8_t* p = Elemento(p_ajuste, ind_tabla, ancho);
  if (p == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    return false;
  }
  const int32_t viejo = LeeAncho(p, ancho);
  EscribeAncho(p, ancho, valor);
  const int32_t nuevo = LeeAncho(p, ancho);
  if (ind_tabla >= 0 && ind_tabla < 32) p_ajuste->bits_valor_PC |= 1u << ind_tabla;
  ActualizaDiferenciaAjuste(p_ajuste, ind_tabla);
  if (!EsSelectorEnum(p_ajuste->tipo_aj)) return false;
  if (nuevo != viejo) {
    if (p_ajuste->condiciona_ajustes8KVE) AplicaCondicionante8KVE(p_ajuste, ind_tabla, LOCAL, viejo, nuevo);
    if (p_ajuste->num_ajustes_condicionadosHAZ > 0) AplicaCondicionanteHAZ(p_ajuste, ind_tabla, LOCAL, viejo, nuevo);
  }
  // The number of records bounds other settings of every table, so the
  // rules run even when the count was chosen again unchanged.
  LOGICAL_DEVICE* ld = p_ajuste->p_LD;
  if (editado && ld != nullptr && ld->tipo_equipo == TIPO_XUM && std::strcmp(p_ajuste->acro_aju, "IAJSOSCNUM") == 0) {
    AplicaCondicionesPorTabla(ld, 0);
    return true;
  }
  return false;
}

}  // namespace

int32_t AnchoOpcionAjuste(int32_t tipo_aj) {
  switch (tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DBYTEENUM: return 1;
    case DWORDENUM: return 2;
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DDWORDENUM_CON_UNIDBIT: return 4;
    default: return 0;
  }
}

std::optional<int32_t> LeeOpcionAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  if (p_ajuste == nullptr) return std::nullopt;
  const int32_t ancho = AnchoOpcionAjuste(p_ajuste->tipo_aj);
  const uint8_t* p = Elemento(p_ajuste, ind_tabla, ancho);
  if (p == nullptr) return std::nullopt;
  return LeeAncho(p, ancho);
}

OpcionesUnidad DameOpcionesUnidad(NODO_AJUSTE* p_ajuste, int32_t ind_tabla) {
  OpcionesUnidad r;
  if (p_ajuste == nullptr) return r;
  int32_t u = DameValorCondicionanteEnTabla(p_ajuste, ind_tabla, LOCAL);
  if (u == 2) u = DameValorSelectorUnidad(p_ajuste, ind_tabla);
  if (u != 0 && u != 1) {
    AsercionFallida(__FILE__, __LINE__, "valor_condicionante == 0 || valor_condicionante == 1");
    u = 1;
  }
  r.unidad = u;
  const ADIC_ENUM_UNIDBIT* ia = p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT ? p_ajuste->inf_adic.p_adic_dword_enum_UNIDBIT
                                                                            : nullptr;
  if (ia == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_ajuste->inf_adic.p_adic_dword_enum_UNIDBIT != NULL");
    return r;
  }
  r.ops = ia->p_ops_enum[u];
  r.num_ops = ia->num_ops[u];
  return r;
}

FinOpcion AceptaOpcionAjuste(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, std::optional<int32_t> valor,
                             const std::vector<NODO_AJUSTE*>* p_vec_ajs, const std::function<bool(int)>& confirma) {
  FinOpcion fin;
  // With no option chosen the list would give its error value, which no
  // option has: nothing is stored and the edit ends as cancelled.
  if (p_ajuste == nullptr || !valor) return fin;
  if (AnchoOpcionAjuste(p_ajuste->tipo_aj) == 0) {
    AsercionFallida(__FILE__, __LINE__, "FALSE");
    fin.aceptada = true;
    return fin;
  }
  std::vector<NODO_AJUSTE*> otros;
  if (p_vec_ajs != nullptr && !p_vec_ajs->empty()) {
    ASERCION_TEXTO((*p_vec_ajs)[0] == p_ajuste, "(*p_vec_ajs) [0] == p_ajuste");
    const int n = static_cast<int>(p_vec_ajs->size());
    // Asked before anything is stored: a refusal leaves every setting, its
    // conditioned settings and the count of differences as they were.
    if (n >= 2 && confirma && !confirma(n)) return fin;
    for (int i = 1; i < n; ++i) {
      NODO_AJUSTE* otro = (*p_vec_ajs)[static_cast<std::size_t>(i)];
      if (otro == nullptr || otro == p_ajuste) continue;
      const bool mismo = MismoTipoOpcion(otro->tipo_aj, p_ajuste->tipo_aj);
      ASERCION_TEXTO(mismo, TextoTipoOpcion(p_ajuste->tipo_aj));
      if (mismo) otros.push_back(otro);
    }
  }
  fin.repinta = GuardaOpcion(p_ajuste, ind_tabla, *valor, true);
  for (NODO_AJUSTE* otro : otros) GuardaOpcion(otro, ind_tabla, *valor, false);
  fin.aceptada = true;
  return fin;
}
