/*
 * Prepares the finished device trees for display. Resume works up from the leaves of the settings
 * tree: each group gathers its children's counts and texts and hands its own whole texts to its
 * parent, so cut buffers never take part in a comparison. InicializaEstadosConcatenados links
 * status nodes to settings by acronym and marks both the settings and the device. The two
 * ModificaTextos functions walk the flat lists of the root groups instead of the trees and
 * overwrite texts in place, so a reference is gone once it has been replaced by its name.
 */
#include "model/resumenes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/formato.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/condicionados.h"
#include "model/predicados.h"
#include "model/preguntas_gestor.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"
#include "model/textos_registros.h"
#include "model/texto_info_ajuste.h"
#include "model/unidades.h"
#include "platform/text_encoding.h"

namespace {

// Read when the status texts are rewritten. Changing it later has no effect on texts that already
// hold a name.
bool g_nombres_estado_con_numero = false;

// ---- group summaries --------------------------------------------------------

// A common text of a group's children: the first one met, and whether every
// later one equals it. Whole texts are kept, whatever room the buffer has.
struct TextoComun {
  // Empty means that no text has been added yet, which differs from having added an empty text;
  // the checks at the end of Resume depend on that.
  std::optional<std::string> texto;
  bool comun = true;

  // The first text is kept even after a mismatch: "A", "A", "V" leaves texto at "A" and comun
  // false.
  void Suma(const std::string& otro) {
    if (!texto) {
      texto = otro;
    } else if (*texto != otro) {
      comun = false;
    }
  }
};

// At least 4 children, every one a setting of the first one's type and text.
bool SeNumera(const GRUPO_AJUSTES* g) {
  if (g->num_elems_agr_aju < 4 || g->hijos == nullptr) return false;
  const NODO_AJUSTE* primero = nullptr;
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = g->hijos[i];
    // One subgroup or one unfilled entry is enough to rule out numbering for the whole group.
    if (h.tipo != D_AJUSTE || h.p == nullptr) return false;
    const auto* a = static_cast<const NODO_AJUSTE*>(h.p);
    if (primero == nullptr) {
      primero = a;
    } else if (a->tipo_aj != primero->tipo_aj || Campo(a->texto) != Campo(primero->texto)) {
      return false;
    }
  }
  return true;
}

// Appends "|n"; a text too long for both keeps the number and loses its end,
// so the rows can still be told apart.
void Numera(NODO_AJUSTE* a, int32_t n) {
  const std::string sufijo = Formato("|%d", n);
  std::string texto = Campo(a->texto);
  // Room is set aside for the terminator and the suffix before cutting. The suffix "|12" takes 3
  // bytes, so the text may keep at most the field size minus 4.
  platform::TruncateUtf8Bytes(texto, sizeof a->texto - 1 - sufijo.size());
  EscribeCampo(a->texto, texto + sufijo);
}

// Summarises g and the groups below it; *unidad and *info receive the whole
// texts behind its two buffers.
void Resume(GRUPO_AJUSTES* g, std::string* unidad, std::string* info) {
  // The counters and flags start afresh, so summarising a group again does not add to the earlier
  // counts.
  g->num_ajs_unitabla = 0;
  g->num_ajs_multitabla = 0;
  g->num_ajs_cid = 0;
  g->tiene_inf_colec_UNIDS = true;
  EscribeCampo(g->buffer_UINDS, CADENA_VACANTE);
  g->tiene_inf_colec_INFADIC = true;
  EscribeCampo(g->buffer_INFADIC, CADENA_VACANTE);

  // Decided before the loop, because Numera changes the very texts being compared. Once numbered
  // the texts differ, so a second run does not number them again.
  const bool numerar = SeNumera(g);
  if (numerar) TrazaPrintf("+-+-+-+-+-+-+-+-\tNumerar:%s", Campo(g->texto_agr).c_str());

  TextoComun unidades;
  TextoComun infos;
  bool sin_unidad = false;  // a child without one common unit
  const int32_t n = g->hijos != nullptr ? g->num_elems_agr_aju : 0;
  for (int32_t i = 0; i < n; ++i) {
    const ELEM_AGR& h = g->hijos[i];
    if (h.p == nullptr) continue;  // an entry the builder could not fill, reported there
    if (h.tipo == D_AJUSTE) {
      auto* a = static_cast<NODO_AJUSTE*>(h.p);
      // When numbering applies every child is a filled setting, so the numbers run from 1 without
      // gaps.
      if (numerar) Numera(a, i + 1);
      if (a->tiene_tablas) {
        ++g->num_ajs_multitabla;
      } else {
        ++g->num_ajs_unitabla;
      }
      if (a->p_cid_tk != nullptr) ++g->num_ajs_cid;
      // The unit of such a setting depends on a selector, so it contributes no text and by itself
      // denies the group a common unit.
      if (EsAjusteCondicionado8KVE(a->tipo_aj)) {
        sin_unidad = true;
      } else {
        std::string texto;
        DameTextoUnidadesAjuste(texto, a, 0, REMOTO);
        unidades.Suma(texto);
      }
      infos.Suma(TextoInfoAjuste(a, 0));
    } else if (h.tipo == D_GRUPO_AJUSTES) {
      auto* sub = static_cast<GRUPO_AJUSTES*>(h.p);
      std::string unidad_sub;
      std::string info_sub;
      // The subgroup must be complete before its counts and flags are read below. Numbering, if it
      // applies there, is decided for that subgroup alone.
      Resume(sub, &unidad_sub, &info_sub);
      g->num_ajs_unitabla += sub->num_ajs_unitabla;
      g->num_ajs_multitabla += sub->num_ajs_multitabla;
      g->num_ajs_cid += sub->num_ajs_cid;
      unidades.Suma(unidad_sub);
      // A subgroup with mixed units still hands over its first text. One holding "A" and "V"
      // passes "A", which would match a sibling in "A" and look common if the flag were ignored.
      if (!sub->tiene_inf_colec_UNIDS) sin_unidad = true;
      infos.Suma(info_sub);
      // The same holds for the information text. A subgroup whose text is empty also arrives with
      // this flag off, so the parent has no common information either.
      if (!sub->tiene_inf_colec_INFADIC) infos.comun = false;
    } else {
      SWITCH_FALLIDO();
    }
  }
  // Both flags were set to true at the start and are lowered only once all children have been
  // seen.
  if (sin_unidad || !unidades.comun) g->tiene_inf_colec_UNIDS = false;
  if (!infos.comun) g->tiene_inf_colec_INFADIC = false;

  // Three settings with tables and two without make the group mixed. A group with no settings at
  // all falls into the last branch: homogeneous and without multi-table settings.
  if (g->num_ajs_multitabla > 0 && g->num_ajs_unitabla > 0) {
    g->tablas_homogeneas = false;
    g->sin_ajustes_multitabla = false;
  } else if (g->num_ajs_multitabla > 0) {
    g->tablas_homogeneas = true;
    g->sin_ajustes_multitabla = false;
  } else {
    g->tablas_homogeneas = true;
    g->sin_ajustes_multitabla = true;
  }

  // A group without children has no texts to gather, so the checks below do not apply to it.
  if (n > 0) {
    // Settings that all take their unit from a selector leave no unit text;
    // the group is sound and simply has no common unit.
    if (!unidades.texto && !sin_unidad) {
      ASERCION_TEXTO(false, "strcmp (p_grp_ajs->buffer_UINDS, CADENA_VACANTE) != 0");
    }
    if (!infos.texto) ASERCION_TEXTO(false, "strcmp (p_grp_ajs->buffer_INFADIC, CADENA_VACANTE) != 0");
  }
  *unidad = unidades.texto.value_or("");
  *info = infos.texto.value_or("");
  // The buffer gets the first text met even when the children differ, so it can be shown as shared
  // only while the flag is true. The uncut texts go to the parent through the two output strings.
  EscribeCampo(g->buffer_UINDS, *unidad);
  EscribeCampo(g->buffer_INFADIC, *info);
  // An empty text may well be common to all the children, but it leaves no information to show for
  // the group.
  if (info->empty()) g->tiene_inf_colec_INFADIC = false;
}

// ---- texts that name magnitudes and signals ----------------------------------

enum class Referencia { Ninguna, Magnitud, Senial };

// Rewrites a text: a magnitude or signal reference becomes its name (*numero
// the universal number), any other text its data-dictionary translation.
template <std::size_t N>
Referencia ReescribeTexto(char (&texto)[N], const LOGICAL_DEVICE* p_LD, bool sin_prefijo, int32_t* numero) {
  // The text is copied out first because the same field is overwritten with the result.
  const std::string actual = Campo(texto);
  long codigo = TextoACodigoSA(actual.c_str());
  // A negative code means the text is no such reference; 0 is a valid number. Magnitudes are tried
  // before signals, and *numero is written only when one of the two matches.
  if (codigo >= 0) {
    std::string nombre;
    DameTextoMagnitudUniv(p_LD, &nombre, static_cast<int32_t>(codigo), sin_prefijo);
    EscribeCampo(texto, std::move(nombre));
    *numero = static_cast<int32_t>(codigo);
    return Referencia::Magnitud;
  }
  codigo = TextoACodigoSD(actual.c_str());
  if (codigo >= 0) {
    EscribeCampo(texto, DameTextoSenialUniv(p_LD, static_cast<int32_t>(codigo), sin_prefijo));
    *numero = static_cast<int32_t>(codigo);
    return Referencia::Senial;
  }
  EscribeCampo(texto, TraduceDato(actual.c_str()));
  return Referencia::Ninguna;
}

// A logical element's text: a signal reference becomes the signal's name,
// anything else its translation.
template <std::size_t N>
void ReescribeElementoLogico(char (&texto)[N], const LOGICAL_DEVICE* p_LD) {
  const std::string actual = Campo(texto);
  const long codigo = TextoACodigoSD(actual.c_str());
  if (codigo >= 0) {
    EscribeCampo(texto, DameTextoSenialUniv(p_LD, static_cast<int32_t>(codigo), true));
  } else {
    EscribeCampo(texto, TraduceDato(actual.c_str()));
  }
}

void ReescribeOpciones(OPCION_ENUM* ops, int32_t n, const LOGICAL_DEVICE* p_LD) {
  for (int32_t i = 0; ops != nullptr && i < n; ++i) ReescribeElementoLogico(ops[i].texto, p_LD);
}

void ReescribeAjuste(NODO_AJUSTE* a, const LOGICAL_DEVICE* p_LD) {
  int32_t numero = -1;
  // The number is not kept for settings; only the name is used.
  ReescribeTexto(a->texto, p_LD, true, &numero);
  switch (a->tipo_aj) {
    case DEDS:
      TrazaPrintf("ModificaTextos_SA_SD_SC_Ajustes, DEDS");
      if (ADIC_EDS* r = a->inf_adic.p_adic_EDs) {
        // The loop is bounded by the real count of logical inputs and does nothing when the
        // element array is missing.
        for (int32_t i = 0; r->p_elem_log != nullptr && i < r->num_EDs_log_real; ++i) {
          ReescribeElementoLogico(r->p_elem_log[i].texto, p_LD);
        }
      }
      break;
    case DSDSLEDS:
      if (ADIC_SDSLEDS* r = a->inf_adic.p_adic_SdsLeds) {
        TrazaPrintf("ModificaTextos_SA_SD_SC_Ajustes, DSDSLEDS-SDS");
        ReescribeOpciones(r->sds_elems_log, r->num_sds_elems_log, p_LD);
        TrazaPrintf("ModificaTextos_SA_SD_SC_Ajustes, DSDSLEDS-LEDS");
        ReescribeOpciones(r->leds_elems_log, r->num_leds_elems_log, p_LD);
      }
      break;
    default:
      // Other known types have no element texts to rewrite. Only a value that is no setting type
      // at all is reported.
      if (!EsTipoAjuste(a->tipo_aj)) ASERCION_TEXTO(false, "FALSE");
      break;
  }
}

// ---- concatenated states ------------------------------------------------------

// The status group or element of that acronym, the group before its
// children, depth first: entries name sub-groups as well as elements.
void* BuscaEstadoOGrupo(const char* acro, GRUPO_ESTADO* g, int32_t* tipo) {
  // *tipo is written only on a match, so a failed search leaves the caller's starting value in
  // place, and callers rely on that to detect it.
  if (IgualCampo(g->acro_agr_est, acro)) {
    *tipo = D_GRUPO_ESTADO;
    return g;
  }
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_est; ++i) {
    const ELEM_AGR& h = g->hijos[i];
    if (h.p == nullptr) continue;
    if (h.tipo == D_ESTADO && IgualCampo(static_cast<NODO_ESTADO*>(h.p)->acro_est, acro)) {
      *tipo = D_ESTADO;
      return h.p;
    }
    if (h.tipo == D_GRUPO_ESTADO) {
      // The search goes down into a subgroup before looking at the next sibling and stops at the
      // first match, so among repeated acronyms the earliest in tree order is returned.
      if (void* r = BuscaEstadoOGrupo(acro, static_cast<GRUPO_ESTADO*>(h.p), tipo)) return r;
    }
  }
  return nullptr;
}

}  // namespace

void InicializaInformacionColectiva(GRUPO_AJUSTES* p_grp) {
  if (p_grp == nullptr) {
    ASERCION_TEXTO(false, "p_grp_ajs != NULL");
    return;
  }
  // Resume hands its whole texts to a parent; the root has none, so these two are dropped.
  std::string unidad;
  std::string info;
  Resume(p_grp, &unidad, &info);
}

const CAB_ESTADOS_CONCATENADOS* InicializaEstadosConcatenados(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr || p_LD->p_grp_est == nullptr || p_LD->p_grp_ajs == nullptr) return nullptr;
  SESION_INT* ses = p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
  const CAB_ESTADOS_CONCATENADOS* bloque = PreguntasGestor().EstadosConcatenados(p_LD->clave_LD, ses);
  // A block without entries is still returned as it is: it exists, but there is nothing to link.
  if (bloque == nullptr || bloque->num <= 0 || bloque->p_entradas == nullptr) return bloque;

  for (int32_t i = 0; i < bloque->num; ++i) {
    const ESTADO_CONCATENADO& e = bloque->p_entradas[i];
    const std::string acro_est = Campo(e.acro_estado);
    int32_t stat = D_NO_SE_ENCUENTRA;
    void* p_result = BuscaEstadoOGrupo(acro_est.c_str(), p_LD->p_grp_est, &stat);
    ASERCION_TEXTO(stat == D_ESTADO || stat == D_GRUPO_ESTADO, "stat == D_ESTADO || stat == D_GRUPO_ESTADO");
    ASERCION_TEXTO(p_result != nullptr, "p_result != NULL");
    if (p_result == nullptr || (stat != D_ESTADO && stat != D_GRUPO_ESTADO)) continue;

    // Elements and groups carry the same three fields. Pointing at them here lets one loop below
    // serve both kinds.
    int32_t* num_acros = nullptr;
    char (*acros)[96] = nullptr;
    bool* flags = nullptr;
    if (stat == D_ESTADO) {
      auto* est = static_cast<NODO_ESTADO*>(p_result);
      num_acros = &est->num_acros_AJUSTE_concatenados;
      acros = est->acros_AJUSTE_concatenados;
      flags = est->flags_AJUSTE_concatenados;
    } else {
      auto* grp = static_cast<GRUPO_ESTADO*>(p_result);
      num_acros = &grp->num_acros_AJUSTE_concatenados;
      acros = grp->acros_AJUSTE_concatenados;
      flags = grp->flags_AJUSTE_concatenados;
    }

    // A count outside the range is pulled in: 6 reads four settings and -1 reads none.
    const int32_t num_ajustes = std::clamp<int32_t>(e.num_ajustes, 0, 4);
    for (int32_t k = 0; k < num_ajustes; ++k) {
      const std::string acro_aju = Campo(e.acros_ajustes[k]);
      // The group's or element's own line in the profile may name the
      // setting already: it is shown once, as that line names it.
      const int32_t ya = std::clamp<int32_t>(*num_acros, 0, 4);
      // Only the places in use are compared, at most four. A setting already listed keeps its flag
      // and its place and is merely marked, both on its node and on the device.
      if (std::any_of(acros, acros + ya, [&](const char(&a)[96]) { return IgualCampo(a, acro_aju.c_str()); })) {
        int32_t stat_aju = D_NO_SE_ENCUENTRA;
        if (auto* a = static_cast<NODO_AJUSTE*>(BuscaElementoAjustes(acro_aju.c_str(), p_LD->p_grp_ajs, &stat_aju));
            a != nullptr && stat_aju == D_AJUSTE) {
          a->concatenado = true;
          p_LD->hay_concatenados = true;
        }
        continue;
      }
      const int32_t ind_acros = *num_acros;
      // A full list skips this setting but not the rest of the entry, since a later one may
      // already be listed and still need its mark.
      if (!(0 <= ind_acros && ind_acros < 4)) {
        ASERCION_TEXTO(false, "0 <= ind_acros && ind_acros < 4");
        continue;
      }
      int32_t stat_aju = D_NO_SE_ENCUENTRA;
      void* p_aju = BuscaElementoAjustes(acro_aju.c_str(), p_LD->p_grp_ajs, &stat_aju);
      ASERCION_TEXTO(stat_aju == D_AJUSTE, "stat == D_AJUSTE");
      ASERCION_TEXTO(p_aju != nullptr, "p_result != NULL");
      // A list never names a setting the tree does not hold.
      if (p_aju == nullptr || stat_aju != D_AJUSTE) continue;

      EscribeCampo(acros[ind_acros], acro_aju);
      // The flag takes the same place as the name. If one setting was already listed, the entry's
      // setting 0 lands in place 1 together with its own flag.
      flags[ind_acros] = e.flags[k] != 0;
      *num_acros = ind_acros + 1;
      p_LD->hay_concatenados = true;
      static_cast<NODO_AJUSTE*>(p_aju)->concatenado = true;
    }
  }
  return bloque;
}

void ModificaTextos_SA_SD_Estado(LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("ModificaTextos_SA_SD_Estado");
  GRUPO_ESTADO* raiz = p_LD != nullptr ? p_LD->p_grp_est : nullptr;
  if (raiz == nullptr || raiz->lista.p_elems == nullptr) return;
  // The program-wide option says "with number" while the name functions take "without prefix",
  // hence the negation.
  const bool sin_prefijo = !g_nombres_estado_con_numero;
  for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    if (e.tipo != D_ESTADO || e.p == nullptr) continue;
    auto* est = static_cast<NODO_ESTADO*>(e.p);
    // Both numbers are cleared first, so at most one is set afterwards. A second pass would find
    // the name instead of the reference and leave both at -1.
    est->num_senial_SA = -1;
    est->num_senial_SD = -1;
    est->factor = 1.0f;
    int32_t numero = -1;
    switch (ReescribeTexto(est->texto, p_LD, sin_prefijo, &numero)) {
      case Referencia::Magnitud:
        est->num_senial_SA = numero;
        break;
      case Referencia::Senial:
        est->num_senial_SD = numero;
        break;
      case Referencia::Ninguna:
        break;
    }
  }
}

void ModificaTextos_SA_SD_SC_Ajustes(LOGICAL_DEVICE* p_LD) {
  TrazaPrintf("ENTRA EN ModificaTextos_SA_SD_SC_Ajustes");
  GRUPO_AJUSTES* raiz = p_LD != nullptr ? p_LD->p_grp_ajs : nullptr;
  if (raiz == nullptr || !raiz->grupo_inicializado) {
    // The failure is shown to the user and the function still reaches its closing trace.
    MensajeBox("%s", "!No Inicializado!!");
  } else {
    for (int32_t i = 0; raiz->lista.p_elems != nullptr && i < raiz->lista.num_elems; ++i) {
      const ELEM_AGR& e = raiz->lista.p_elems[i];
      if (e.tipo == D_AJUSTE && e.p != nullptr) ReescribeAjuste(static_cast<NODO_AJUSTE*>(e.p), p_LD);
    }
  }
  TrazaPrintf("SALE DE ModificaTextos_SA_SD_SC_Ajustes");
}

bool NombresEstadoConNumero() {
  return g_nombres_estado_con_numero;
}

void FijaNombresEstadoConNumero(bool con_numero) {
  // Must be set before ModificaTextos_SA_SD_Estado runs to take effect on a device.
  g_nombres_estado_con_numero = con_numero;
}
