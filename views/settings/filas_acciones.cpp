/*
 * Gives the rows of the actions list their texts, options, icons and depth, and decides whether an
 * action may be executed. AccionItem and GrupoAccionesItem turn a row into its node; from there
 * tipo_acc tells which pointer of inf_adic applies, so the record is tested for null and then read
 * by type. The value to set lives in the action's own record: PonValorAFijarAccion writes it,
 * ValorAFijarAccion and TextoValorAccion read it. A new action type needs its case in each of
 * these switches.
 */
#include "views/settings/filas_acciones.h"

#include <string>

#include "core/avisos.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/fechas.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/predicados.h"
#include "model/rasgos_arbol.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "views/settings/filas_ajustes.h"

namespace {

// A broken parent chain must not loop: no profile nests this deep.
constexpr int kMaxNiveles = 256;

// Goes through the register form because that is what the formatter takes. The pattern is
// translated, so each language can order the date its own way.
std::string TextoFecha(const FECHA_HORA& f) {
  FECHA_HORA_REG reg{};
  FechaAFechaRegistro(&reg, f);
  return FormateaFechaHora(reg, Traduce("%d/%m/%Y %H:%M:%S"));
}

}  // namespace

// The order matters, since IndiceBitmapAccion answers with the position: 228 is at 2. An unknown
// id gives 0, the place of 226.
const int kBitmapsAcciones[kNumBitmapsAcciones] = {226, 217, 228, 250, 224, 218, 219, 239, 256};

// Counts the parents: 0 for a top-level row or null, 1 for its children.
int ProfundidadItemAcc(const ITEM_ACS* item) {
  int d = 0;
  for (const ITEM_ACS* p = item != nullptr ? item->p_item_padre : nullptr; p != nullptr && d < kMaxNiveles;
       p = p->p_item_padre) {
    ++d;
  }
  return d;
}

// tipo says what the untyped pointer p refers to, so the cast is valid only after this test; a
// group row gives null.
NODO_ACCION* AccionItem(const ITEM_ACS* item) {
  if (item == nullptr || item->p_elems_agr_acc == nullptr || item->p_elems_agr_acc->tipo != D_ACCION) return nullptr;
  return static_cast<NODO_ACCION*>(item->p_elems_agr_acc->p);
}

GRUPO_ACCIONES* GrupoAccionesItem(const ITEM_ACS* item) {
  if (item == nullptr || item->p_elems_agr_acc == nullptr || item->p_elems_agr_acc->tipo != D_GRUPO_ACCIONES) {
    return nullptr;
  }
  return static_cast<GRUPO_ACCIONES*>(item->p_elems_agr_acc->p);
}

std::string TextoItemAcc(const ITEM_ACS* item) {
  if (const GRUPO_ACCIONES* g = GrupoAccionesItem(item)) return Campo(g->texto_agr);
  if (const NODO_ACCION* a = AccionItem(item)) {
    const char* t = DameTextoAccion(a);
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // one.
    return t != nullptr ? t : "";
  }
  return {};
}

bool TextoValorAccion(std::string& texto, const NODO_ACCION* p_acc, int cual) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return false;
  const bool actual = cual == VALOR_ACCION_ACTUAL;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO: {
      const ADIC_ABITECO* r = p_acc->inf_adic.p_adic_ABitEco;
      const int32_t v = actual ? r->eco_rele : r->eco_PC;
      // Only the lowest bit counts: 3 shows texto_1 and 2 shows texto_0.
      texto = (v & 1) != 0 ? Campo(r->texto_1) : Campo(r->texto_0);
      return true;
    }
    case A_CONT_CERO_ECO: {
      const ADIC_ACONTCEROECO* r = p_acc->inf_adic.p_adic_AContCeroEco;
      // The current value is the count the device gave, but the value to set is the record's own
      // text, not a number.
      texto = actual ? Formato("%d", r->eco_rele) : Campo(r->texto_valor);
      return true;
    }
    case A_TABLA_ACTIVA: {
      const ADIC_ATABLAACTIVA* r = p_acc->inf_adic.p_adic_ATablaActiva;
      DameTextoTablaActiva(texto, actual ? r->eco_rele : r->eco_PC);
      return true;
    }
    case A_SINCRONIZA: {
      const ADIC_ASINCRONIZA* r = p_acc->inf_adic.p_adic_AdicASincroniza;
      texto = TextoFecha(actual ? r->eco_rele : r->eco_PC);
      return true;
    }
    case A_MANDO_LOGICO:
      // A command with its option left vacant simply has nothing to show.
      if (!actual && p_acc->inf_adic.p_adic_AMandoLogico->valor == INDICE_VACANTE) return false;
      return DameTextoOpcionMando(texto, p_acc, !actual);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool AccionConEleccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr || !p_acc->valor_recibido) return false;
  return p_acc->tipo_acc == A_BIT_ECO || p_acc->tipo_acc == A_TABLA_ACTIVA || p_acc->tipo_acc == A_MANDO_LOGICO;
}

std::vector<std::pair<int32_t, std::string>> OpcionesAccion(const NODO_ACCION* p_acc) {
  std::vector<std::pair<int32_t, std::string>> ops;
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return ops;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO: {
      const ADIC_ABITECO* r = p_acc->inf_adic.p_adic_ABitEco;
      ops.emplace_back(0, Campo(r->texto_0));
      ops.emplace_back(1, Campo(r->texto_1));
      return ops;
    }
    case A_TABLA_ACTIVA: {
      // One option per settings table, valued from 0: four tables give 0 to 3. Without a device
      // the list stays empty.
      const int32_t n = p_acc->p_LD != nullptr ? p_acc->p_LD->n_tablas : 0;
      ASERCION_TEXTO(n > 0, "n_ops > 0");
      for (int32_t i = 0; i < n; ++i) {
        std::string t;
        DameTextoTablaActiva(t, i);
        ops.emplace_back(i, t);
      }
      return ops;
    }
    case A_MANDO_LOGICO: {
      const ADIC_AMANDOLOGICO* m = p_acc->inf_adic.p_adic_AMandoLogico;
      for (int32_t i = 0; i < m->num_mandos && m->p_mandos != nullptr; ++i) {
        // The pair carries the index in p_mandos, not the place in the list: with options 0 and 2
        // enabled the values are 0 and 2, so a stored choice still finds its command.
        if (EsOpcionAccionHabilitada(p_acc, i)) ops.emplace_back(i, Campo(m->p_mandos[i].texto));
      }
      // The list and the count that PuedeEjecutarAccion relies on must agree on which options are
      // enabled.
      ASERCION_TEXTO(static_cast<int>(ops.size()) == CuentaOpcionesMandoActivas(p_acc), "ind_act == p_t_ops->n_ops");
      return ops;
    }
    default:
      // Counters and the clock have nothing to choose.
      ASERCION_TEXTO(false, "FALSE");
      return ops;
  }
}

// 0 is also a real option, so the result alone does not tell a choice from a type that has none;
// AccionConEleccion does.
int32_t ValorAFijarAccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return 0;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO: return p_acc->inf_adic.p_adic_ABitEco->eco_PC;
    case A_TABLA_ACTIVA: return p_acc->inf_adic.p_adic_ATablaActiva->eco_PC;
    case A_MANDO_LOGICO: return p_acc->inf_adic.p_adic_AMandoLogico->valor;
    default: return 0;
  }
}

// valor should be the first member of a pair from OpcionesAccion. Only the local record changes;
// nothing is sent to the device here.
void PonValorAFijarAccion(NODO_ACCION* p_acc, int32_t valor) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO: p_acc->inf_adic.p_adic_ABitEco->eco_PC = valor; return;
    case A_TABLA_ACTIVA: p_acc->inf_adic.p_adic_ATablaActiva->eco_PC = valor; return;
    case A_MANDO_LOGICO: p_acc->inf_adic.p_adic_AMandoLogico->valor = valor; return;
    default: return;
  }
}

bool PuedeEjecutarAccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr) return false;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_SINCRONIZA:
      if (TieneNivelTotal()) return true;
      // Called only once the level is known to be lacking, to tell the user; the refusal stands
      // whatever it does.
      CompruebaPermiso(NIVEL_TOTAL);
      return false;
    case A_TABLA_ACTIVA:
      if (TieneNivelModificacion()) return true;
      CompruebaPermiso(NIVEL_MODIFICACION);
      return false;
    case A_MANDO_LOGICO:
      // The level is tested before the options, so a user without access hears about the access
      // and not about the missing options.
      if (!TieneNivelTotal()) {
        CompruebaPermiso(NIVEL_TOTAL);
        return false;
      }
      if (CuentaOpcionesMandoActivas(p_acc) > 0) return true;
      MensajeBox("%s", Traduce("No se puede ejecutar ninguna acción"));
      return false;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

// A group path "A\B" and the action "C" give "A\B\C". Without a group path there is no leading
// backslash.
std::string DameRutaAccion(const NODO_ACCION* p_acc) {
  if (p_acc == nullptr) return {};
  const char* texto = DameTextoAccion(p_acc);
  std::string ruta = DameRutaAgrupacionAcciones(p_acc->p_padre);
  if (!ruta.empty()) ruta += '\\';
  ruta += texto != nullptr ? texto : "";
  return ruta;
}

int IndiceBitmapAccion(int id) {
  for (int i = 0; i < kNumBitmapsAcciones; ++i) {
    if (kBitmapsAcciones[i] == id) return i;
  }
  return 0;
}

int IdBitmapAccion(const NODO_ACCION* p_acc) {
  // A logic command's record holds its chosen option where the others hold
  // their icon.
  if (p_acc == nullptr || p_acc->tipo_acc == A_MANDO_LOGICO) return 0;
  return DameValorAdicAccion(p_acc);
}

// For a row that is neither group nor action, AccionItem gives null and the result is 0.
int IdBitmapItemAcc(const ITEM_ACS* item) {
  if (const GRUPO_ACCIONES* g = GrupoAccionesItem(item)) return g->atributo;
  return IdBitmapAccion(AccionItem(item));
}
