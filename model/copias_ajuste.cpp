#include "model/copias_ajuste.h"

#include <algorithm>
#include <cstring>

#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "model/diferencias_ajuste.h"
#include "model/logica_com.h"
#include "model/reglas_ajuste.h"
#include "model/valores_ajuste.h"
#include "platform/message_bus.h"
#include "platform/ui_host.h"

namespace {

// Deeper than any profile nests its groups: a broken tree, not a reason to
// exhaust the stack.
constexpr int32_t kProfundidadMaxima = 256;

// The slots a setting's copies hold (the bits of its presence masks).
int32_t TablasAjuste(const NODO_AJUSTE* a) {
  if (!a->tiene_tablas || a->p_LD == nullptr || a->p_LD->n_tablas < 1) return 1;
  return std::min<int32_t>(a->p_LD->n_tablas, 32);
}

// The slots to walk for a table count given by the caller, never past the
// setting's copies.
int32_t Ranuras(const NODO_AJUSTE* a, int32_t n_tablas) {
  if (!a->tiene_tablas) return 1;
  const int32_t tot = TablasAjuste(a);
  ASERCION_TEXTO(n_tablas <= tot, "n_tablas <= tot_tablas");
  return std::clamp<int32_t>(n_tablas, 0, tot);
}

// The types whose copies are arrays of byte elements, one per table.
bool EsTipoSimple(int32_t tipo) {
  switch (tipo) {
    case DBOOL:
    case DBITSIMPLE:
    case DBITS:
    case DFLOAT:
    case DFLOAT_CON_FAC:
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

bool RegistroPresente(const NODO_AJUSTE* a) {
  const bool ok = a != nullptr && a->inf_adic.p != nullptr;
  ASERCION_TEXTO(ok, "p_ajuste != NULL && p_ajuste->inf_adic.p != NULL");
  return ok;
}

// Copies table t's element from one copy to the other; false when a copy is
// missing (reported by the accessor). A mask setting without registers has
// nothing to copy.
bool CopiaElemento(NODO_AJUSTE* a, int32_t t, int32_t desde, int32_t hacia) {
  const int32_t ancho = DameTamElementoAjuste(a);
  if (ancho <= 0) return a->tipo_aj == DMASCS;
  const void* origen = DamePunteroValorAjuste(a, t, desde);
  void* destino = DamePunteroValorAjuste(a, t, hacia);
  if (origen == nullptr || destino == nullptr) return false;
  std::memcpy(destino, origen, static_cast<std::size_t>(ancho));
  return true;
}

void CopiaSalidas(SALIDA_LOGICA* destino, const SALIDA_LOGICA* origen, int32_t n, int32_t n_or, int32_t n_and) {
  if (destino == nullptr || origen == nullptr) return;
  for (int32_t i = 0; i < n; ++i) {
    if (destino[i].p_B_OR != nullptr && origen[i].p_B_OR != nullptr && n_or > 0) {
      std::memcpy(destino[i].p_B_OR, origen[i].p_B_OR, sizeof(uint32_t) * static_cast<std::size_t>(n_or));
    }
    if (destino[i].p_B_AND != nullptr && origen[i].p_B_AND != nullptr && n_and > 0) {
      std::memcpy(destino[i].p_B_AND, origen[i].p_B_AND, sizeof(uint32_t) * static_cast<std::size_t>(n_and));
    }
    destino[i].or_and = origen[i].or_and;
    destino[i].cuarto = origen[i].cuarto;
  }
}

template <class T>
void CopiaRegistros(T* destino, const T* origen, int32_t n) {
  if (destino == nullptr || origen == nullptr || n <= 0) return;
  std::memcpy(destino, origen, sizeof(T) * static_cast<std::size_t>(n));
}

// The logic records, from one copy to the other. DSDS and DLEDS by table;
// the others hold one record, slot 0.
void CopiaLogica(NODO_AJUSTE* a, int32_t t, int32_t desde, int32_t hacia) {
  const INF_ADIC_AJUSTE& i = a->inf_adic;
  const bool al_pc = hacia == LOCAL;
  switch (a->tipo_aj) {
    case DEDS: {
      ADIC_EDS* r = i.p_adic_EDs;
      for (int32_t k = 0; r->p_elem_log != nullptr && k < r->num_EDs_log_real; ++k) {
        ELEM_LOG_ED& e = r->p_elem_log[k];
        if (al_pc) {
          e.ED_fis_PC = e.ED_fis_Rele;
          e.neg_PC = e.neg_Rele;
        } else {
          e.ED_fis_Rele = e.ED_fis_PC;
          e.neg_Rele = e.neg_PC;
        }
      }
      return;
    }
    case DSDS: {
      const ADIC_SDS* r = i.p_adic_SDs;
      CopiaSalidas(DameSalidasTabla(a, t, hacia), DameSalidasTabla(a, t, desde), r->num_SDs_fis, r->num_SDs_B_OR,
                   r->num_SDs_B_AND);
      return;
    }
    case DLEDS: {
      const ADIC_LEDS* r = i.p_adic_LEDs;
      CopiaSalidas(DameSalidasTabla(a, t, hacia), DameSalidasTabla(a, t, desde), r->num_LEDs_fis,
                   r->num_LEDs_B_OR, r->num_LEDs_B_AND);
      return;
    }
    case DSDSLEDS: {
      ADIC_SDSLEDS* r = i.p_adic_SdsLeds;
      if (al_pc) {
        CopiaRegistros(r->p_datos_sds_PC, r->p_datos_sds_Rele, r->num_Sds_fis);
        CopiaRegistros(r->p_datos_leds_PC, r->p_datos_leds_Rele, r->num_Leds_fis);
      } else {
        CopiaRegistros(r->p_datos_sds_Rele, r->p_datos_sds_PC, r->num_Sds_fis);
        CopiaRegistros(r->p_datos_leds_Rele, r->p_datos_leds_PC, r->num_Leds_fis);
      }
      return;
    }
    default: {  // DEDS8KVE
      ADIC_EDS8KVE* r = i.p_adic_Eds8Kve;
      if (al_pc) {
        CopiaRegistros(r->p_datos_eds8kve_PC, r->p_datos_eds8kve_Rele, r->num_Eds8Kve_fis);
      } else {
        CopiaRegistros(r->p_datos_eds8kve_Rele, r->p_datos_eds8kve_PC, r->num_Eds8Kve_fis);
      }
      return;
    }
  }
}

// The slots a copy of the type walks: DSDS and DLEDS every table, the other
// logic records slot 0 alone.
int32_t RanurasLogica(const NODO_AJUSTE* a, int32_t n_tablas) {
  return a->tipo_aj == DSDS || a->tipo_aj == DLEDS ? Ranuras(a, n_tablas) : 1;
}

bool EsLogica(int32_t tipo) {
  return tipo == DEDS || tipo == DSDS || tipo == DLEDS || tipo == DSDSLEDS || tipo == DEDS8KVE;
}

void RecorreGrupo(GRUPO_AJUSTES* g, int32_t n_tablas, int32_t modo, int32_t profundidad) {
  if (g == nullptr || g->hijos == nullptr) return;
  if (profundidad > kProfundidadMaxima) {
    ASERCION_TEXTO(false, "nivel <= 256");
    return;
  }
  for (int32_t k = 0; k < g->num_elems_agr_aju; ++k) {
    const ELEM_AGR& h = g->hijos[k];
    if (h.p == nullptr) continue;
    if (h.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(h.p);
      if (modo == COPIA_PC_A_RELE) {
        CopiaPCARele(a, n_tablas);
      } else {
        CopiaReleAPC(a, n_tablas);
      }
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      RecorreGrupo(static_cast<GRUPO_AJUSTES*>(h.p), n_tablas, modo, profundidad + 1);
    } else {
      SWITCH_FALLIDO();
    }
  }
}

GRUPO_AJUSTES* Raiz(LOGICAL_DEVICE* p_LD) {
  return p_LD != nullptr ? p_LD->p_grp_ajs : nullptr;
}

// Clears the marks and marks every setting of the device.
bool MarcaTodos(LOGICAL_DEVICE* p_LD) {
  if (!MarcaSeleccionAjustes(p_LD, nullptr, false)) return false;
  MarcaAjustesGrupo(Raiz(p_LD), 0);
  return true;
}

// The whole device marked as MarcaTodos marks it (every setting selected,
// every group visited) and table origen copied to destino in the settings
// with tables, in one walk of the root's element list: the copy of a large
// device is a walk over memory, each pass counts.
bool MarcaTodosYCopia(LOGICAL_DEVICE* p_LD, int32_t origen, int32_t destino) {
  GRUPO_AJUSTES* raiz = Raiz(p_LD);
  if (raiz == nullptr || !raiz->grupo_inicializado || raiz->lista.num_elems <= 0) {
    MarcaTodos(p_LD);  // reports it as the marking does
    return false;
  }
  raiz->visitado = true;
  bool copiado = false;
  const LISTA_ELEM_AGR& lista = raiz->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.p == nullptr) continue;
    if (e.tipo == D_GRUPO_AJUSTES) {
      static_cast<GRUPO_AJUSTES*>(e.p)->visitado = true;
    } else if (e.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(e.p);
      a->seleccionado = true;
      if (a->tiene_tablas && CopiaValorEntreTablas(a, origen, destino)) copiado = true;
    }
  }
  return copiado;
}

// Calls f on every marked setting, in the order of the root's element list
// (built and not empty: MarcaSeleccionAjustes checked it).
template <class F>
void ParaCadaMarcado(LOGICAL_DEVICE* p_LD, F f) {
  const LISTA_ELEM_AGR& lista = Raiz(p_LD)->lista;
  for (int32_t i = 0; i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.tipo != D_AJUSTE || e.p == nullptr) continue;
    auto* a = static_cast<NODO_AJUSTE*>(e.p);
    if (a->seleccionado) f(a);
  }
}

void AplicaCondicionesTodasLasTablas(LOGICAL_DEVICE* p_LD) {
  for (int32_t t = 0; t < std::min<int32_t>(p_LD->n_tablas, 32); ++t) AplicaCondicionesPorTabla(p_LD, t);
}

// Bits 0 to n_tablas of a dialog's table mask.
uint64_t MascaraValida(const LOGICAL_DEVICE* p_LD) {
  const int32_t n = std::clamp<int32_t>(p_LD->n_tablas, 0, 32);
  return (uint64_t{2} << n) - 1;
}

// Defaults of one setting in the tables of the mask (bit 0 for a setting
// without tables, bit t + 1 for table t), written a run of tables at a time.
void PonDefectosEnMascara(NODO_AJUSTE* a, uint64_t mascara, bool alternativa) {
  if (!a->tiene_tablas) {
    if ((mascara & 1u) != 0) PonValorPorDefecto(a, 0, 1, true, alternativa);
    return;
  }
  const int32_t n = TablasAjuste(a);
  for (int32_t t = 0; t < n;) {
    if ((mascara >> (t + 1) & 1u) == 0) {
      ++t;
      continue;
    }
    int32_t fin = t + 1;
    while (fin < n && (mascara >> (fin + 1) & 1u) != 0) ++fin;
    PonValorPorDefecto(a, t, fin, true, alternativa);
    t = fin;
  }
}

// Runs the default-values dialog; false when it is cancelled.
bool PideValoresPorDefecto(const LOGICAL_DEVICE* p_LD, platform::DefaultValuesAnswer* respuesta) {
  platform::DefaultValuesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.table_count = p_LD->n_tablas;
  peticion.current_table = p_LD->cur_tab;
  peticion.mode = 0;
  if (platform::CurrentUiHost().AskDefaultValues(peticion, respuesta) != IDOK) return false;
  ASERCION_TEXTO(respuesta->choice != 0, "cuales != VD_NINGUNO");
  return true;
}

void AvisaSinTablas() {
  MensajeBox("%s", Traduce("No hay tablas seleccionadas"));
}

void AvisaNingunAjuste() {
  MensajeBox("%s", Traduce("Ningún ajuste cumple los requisitos"));
}

// One destination of the copy-tables dialog: the scope's settings of table
// origen copied into table destino, whose per-table rules then run again.
bool CopiaTablaElegida(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, int alcance,
                       int origen, int destino) {
  ASERCION_TEXTO(alcance != 0, "htabscop.cuales!=TC_NINGUNO");
  if (alcance == 0) return false;
  const int32_t n = std::min<int32_t>(p_LD->n_tablas, 32);
  const bool tablas_ok = origen >= 0 && origen < n && destino >= 0 && destino < n;
  ASERCION_TEXTO(tablas_ok, "ind_tabla < tot_tablas");
  if (!tablas_ok) return false;
  if (!MarcaAjustesYCopiaTablas(p_LD, p_L_I_D, origen, destino, alcance)) return false;
  AplicaCondicionesPorTabla(p_LD, destino);
  return true;
}

}  // namespace

void CopiaPCARele(NODO_AJUSTE* a, int32_t n_tablas) {
  if (!RegistroPresente(a)) return;
  const bool logica = EsLogica(a->tipo_aj);
  if (!logica && !EsTipoSimple(a->tipo_aj)) {
    SWITCH_FALLIDO();
    return;
  }
  const int32_t n = logica ? RanurasLogica(a, n_tablas) : Ranuras(a, n_tablas);
  for (int32_t t = 0; t < n; ++t) {
    const uint32_t bit = 1u << t;
    // A slot the PC never held keeps the device's value.
    if ((a->bits_valor_PC & bit) == 0) continue;
    if (logica) {
      CopiaLogica(a, t, LOCAL, REMOTO);
    } else if (!CopiaElemento(a, t, LOCAL, REMOTO)) {
      continue;
    }
    // The device copy now holds what was just sent: no longer invalid.
    a->bits_valor_rele |= bit;
    a->bits_inv &= ~bit;
    ActualizaDiferenciaAjuste(a, t);
  }
}

void CopiaReleAPC(NODO_AJUSTE* a, int32_t n_tablas) {
  if (!RegistroPresente(a)) return;
  const bool logica = EsLogica(a->tipo_aj);
  if (!logica && !EsTipoSimple(a->tipo_aj)) {
    SWITCH_FALLIDO();
    return;
  }
  const int32_t n = logica ? RanurasLogica(a, n_tablas) : Ranuras(a, n_tablas);
  for (int32_t t = 0; t < n; ++t) {
    const uint32_t bit = 1u << t;
    // A table never read leaves the user's PC value as it is.
    if ((a->bits_valor_rele & bit) == 0) continue;
    if (logica) {
      CopiaLogica(a, t, REMOTO, LOCAL);
    } else if ((a->bits_inv & bit) != 0 && a->tipo_aj != DMASCS) {
      if ((a->bits_valor_PC & bit) == 0) PonValorPorDefecto(a, t, t + 1, false, false);
    } else if (!CopiaElemento(a, t, REMOTO, LOCAL)) {
      continue;
    }
    a->bits_valor_PC |= bit;
    ActualizaDiferenciaAjuste(a, t);
  }
}

void RecorreAjustesCopiaPCRele(GRUPO_AJUSTES* p_grp, int32_t n_tablas, int32_t modo) {
  const bool modo_ok = modo == COPIA_PC_A_RELE || modo == COPIA_RELE_A_PC;
  ASERCION_TEXTO(modo_ok, "modo == 0 || modo == 1");
  if (!modo_ok) return;
  RecorreGrupo(p_grp, n_tablas, modo, 0);
}

void IgualaValoresPCyRele(LOGICAL_DEVICE* p_LD, int32_t modo) {
  GRUPO_AJUSTES* raiz = Raiz(p_LD);
  ASERCION_TEXTO(raiz != nullptr, "p_LD->p_grp_ajs != NULL");
  if (raiz == nullptr) return;
  const bool modo_ok = modo == COPIA_PC_A_RELE || modo == COPIA_RELE_A_PC;
  ASERCION_TEXTO(modo_ok, "modo == 0 || modo == 1");
  if (!modo_ok) return;
  RecorreAjustesCopiaPCRele(raiz, p_LD->n_tablas, modo);
  if (modo == COPIA_RELE_A_PC) AplicaCondicionesTodasLasTablas(p_LD);
  AvisaAjustesCambiados();
}

bool CopiaValorEntreTablas(NODO_AJUSTE* a, int32_t origen, int32_t destino) {
  if (!RegistroPresente(a)) return false;
  ASERCION_TEXTO(a->tiene_tablas, "p_ajuste->tiene_tablas");
  if (!a->tiene_tablas) return false;
  const int32_t n = TablasAjuste(a);
  const bool tablas_ok = origen >= 0 && origen < n && destino >= 0 && destino < n;
  ASERCION_TEXTO(tablas_ok, "ind_tabla < tot_tablas");
  if (!tablas_ok) return false;
  if ((a->bits_valor_PC & (1u << origen)) == 0) return false;
  // Masks and logic records have no copy between tables.
  if (!EsTipoSimple(a->tipo_aj) || a->tipo_aj == DMASCS) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  const int32_t ancho = DameTamElementoAjuste(a);
  const void* p_origen = DamePunteroValorAjuste(a, origen, LOCAL);
  void* p_destino = DamePunteroValorAjuste(a, destino, LOCAL);
  if (ancho <= 0 || p_origen == nullptr || p_destino == nullptr) return false;
  if (p_origen != p_destino) std::memcpy(p_destino, p_origen, static_cast<std::size_t>(ancho));
  a->bits_valor_PC |= 1u << destino;
  ActualizaDiferenciaAjuste(a, destino);
  return true;
}

bool MarcaAjustesYCopiaTablas(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, int32_t origen,
                              int32_t destino, int32_t alcance) {
  if (alcance == platform::kSettingsAll) return MarcaTodosYCopia(p_LD, origen, destino);
  if (!MarcaSeleccionAjustes(p_LD, p_L_I_D, alcance == platform::kSettingsOfPanel)) return false;
  bool copiado = false;
  ParaCadaMarcado(p_LD, [&](NODO_AJUSTE* a) {
    if (a->tiene_tablas && CopiaValorEntreTablas(a, origen, destino)) copiado = true;
  });
  return copiado;
}

bool AbreDlgCopiaTablas(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D) {
  ASERCION_TEXTO(p_LD != nullptr, "p_LD != NULL");
  if (p_LD == nullptr || !p_LD->hay_ajustes_nuevos) {
    if (p_LD != nullptr) MensajeBoxId(IDS_NO_HAY_AJUSTES_NUEVOS);
    LiberaListaIds(p_L_I_D);
    return false;
  }
  platform::CopyTablesRequest peticion;
  peticion.owner = platform::MainWindow();
  peticion.table_count = p_LD->n_tablas;
  peticion.current_table = p_LD->cur_tab;
  peticion.has_selection = p_L_I_D != nullptr;
  peticion.copy_table = [p_LD, p_L_I_D](int alcance, int origen, int destino) {
    return CopiaTablaElegida(p_LD, p_L_I_D, alcance, origen, destino);
  };
  platform::CopyTablesAnswer respuesta;
  // The dialog copies and says when nothing could be; it ends with OK only
  // once something was copied.
  const bool copiado = platform::CurrentUiHost().AskCopyTables(peticion, &respuesta) == IDOK;
  if (copiado) AvisaAjustesCambiados();
  // Whichever way the dialog ended, the list is not used again.
  LiberaListaIds(p_L_I_D);
  return copiado;
}

bool PonValoresPorDefectoLD(LOGICAL_DEVICE* p_LD) {
  if (!MarcaTodos(p_LD)) return false;
  ParaCadaMarcado(p_LD, [](NODO_AJUSTE* a) {
    if (a->tiene_tablas) ASERCION_TEXTO(a->p_LD != nullptr && a->p_LD->n_tablas > 0, "n_tablas > 0");
    PonValorPorDefecto(a, 0, TablasAjuste(a), true, false);
  });
  AplicaCondicionesTodasLasTablas(p_LD);
  AvisaAjustesCambiados();
  return true;
}

bool PonValoresPorDefectoDlg(LOGICAL_DEVICE* p_LD, NODO_AJUSTE* p_ajuste, bool desatendido) {
  ASERCION_TEXTO(p_LD != nullptr, "p_LD != NULL");
  if (p_LD == nullptr) return false;
  platform::DefaultValuesAnswer r;
  if (desatendido) {
    r.choice = platform::kSettingsSelected;
    r.table_mask = 1;
  } else if (!PideValoresPorDefecto(p_LD, &r)) {
    return false;
  }
  if ((r.table_mask & MascaraValida(p_LD)) == 0) {
    AvisaSinTablas();
    return false;
  }
  if (r.choice == platform::kSettingsSelected || r.choice == platform::kSettingsOfPanel) {
    if ((r.table_mask & 1u) == 0) {
      AvisaNingunAjuste();
      return false;
    }
    if (!RegistroPresente(p_ajuste)) return false;
    PonValorPorDefecto(p_ajuste, 0, 1, true, false);
    AvisaAjustesCambiados();
    return true;
  }
  ASERCION_TEXTO(r.choice == platform::kSettingsAll, "cuales == VD_TODOS_TODOS");
  if (!MarcaTodos(p_LD)) return false;
  ParaCadaMarcado(p_LD, [&](NODO_AJUSTE* a) { PonDefectosEnMascara(a, r.table_mask, false); });
  AvisaAjustesCambiados();
  return true;
}

bool PonValoresPorDefectoSeleccion(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D, bool tabla_actual) {
  // The chord counts as it is when the command starts, not after the dialog.
  const bool alternativa = TeclasEspeciales();
  ASERCION_TEXTO(p_LD != nullptr, "p_LD != NULL");
  if (p_LD == nullptr) {
    LiberaListaIds(p_L_I_D);
    return false;
  }
  platform::DefaultValuesAnswer r;
  if (tabla_actual) {
    r.choice = platform::kSettingsSelected;
    r.table_mask = 1;
    const bool actual_ok = p_LD->cur_tab >= 0 && p_LD->cur_tab < std::min<int32_t>(p_LD->n_tablas, 32);
    ASERCION_TEXTO(actual_ok, "p_LD->cur_tab < p_LD->n_tablas");
    if (actual_ok) r.table_mask |= uint64_t{1} << (p_LD->cur_tab + 1);
  } else if (!PideValoresPorDefecto(p_LD, &r)) {
    LiberaListaIds(p_L_I_D);
    return false;
  }
  if ((r.table_mask & MascaraValida(p_LD)) == 0) {
    AvisaSinTablas();
    LiberaListaIds(p_L_I_D);
    return false;
  }
  const bool marcado = r.choice == platform::kSettingsAll
                           ? MarcaTodos(p_LD)
                           : MarcaSeleccionAjustes(p_LD, p_L_I_D, r.choice == platform::kSettingsOfPanel);
  LiberaListaIds(p_L_I_D);
  if (!marcado) return false;
  ParaCadaMarcado(p_LD, [&](NODO_AJUSTE* a) { PonDefectosEnMascara(a, r.table_mask, alternativa); });
  AplicaCondicionesTodasLasTablas(p_LD);
  AvisaAjustesCambiados();
  return true;
}
