/*
 * Walks the flat element lists of the status and settings roots, looks up the acronyms the nodes
 * refer to, and writes marks on the settings found and flags on the device. Two entry points share
 * the helpers. The first clears the device flags and then only sets them during its walks, so the
 * clearing must stay ahead of them. The second asks the profile about parts and tabulated data and
 * compares settings of the same set. Neither returns a result: problems go out as assertions or
 * message boxes and the walk goes on.
 */
#include "model/consistencia.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "comms/sesiones.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "model/condicionados.h"
#include "model/datos_tabulados.h"
#include "model/lista_elementos.h"
#include "model/predicados.h"
#include "model/preguntas_gestor.h"
#include "model/rasgos_arbol.h"
#include "model/sesion_ext.h"

namespace {

// Counts come from the profile: a walk never goes past the room its record
// has for them.
int32_t Hasta(int32_t n, int32_t room) {
  // A count of -1 gives 0 and a count of 12 against a room of 8 gives 8. The room must not be
  // negative, as std::clamp needs its lower bound not to exceed the upper one.
  return std::clamp(n, 0, room);
}

// N is deduced from the array's declared size, so the loop bounds follow the record if its arrays
// change. A pointer does not compile here.
template <class T, std::size_t N>
constexpr int32_t Room(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

// Null for a device without a session; the callers pass that null on to the profile's questions
// unchanged.
SESION_INT* Sesion(const LOGICAL_DEVICE* p_LD) {
  return p_LD->p_ses != nullptr ? p_LD->p_ses->p_ses_int : nullptr;
}

// The setting an acronym names in the settings root's element list; null,
// reported, when it names nothing or a group.
NODO_AJUSTE* AjusteReferido(LOGICAL_DEVICE* p_LD, const std::string& acro) {
  GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  if (raiz == nullptr) return nullptr;
  if (raiz->grupo_inicializado) {
    // With the root initialised its list is tried first, and a hit there returns without any
    // report. Only a miss, or a root not yet initialised, goes on to the general search.
    if (NODO_AJUSTE* a = BuscaAjusteEnLista(acro.c_str(), raiz)) return a;
  }
  // Starts at -1 so that a search that leaves it untouched fails both assertions below.
  int32_t tipo = -1;
  void* p = BuscaElemAgrAju(acro.c_str(), raiz, &tipo);
  ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
  ASERCION_TEXTO(tipo == D_AJUSTE, "tipo == D_AJUSTE");
  // The general search gives an untyped pointer, so the cast waits until the type is known to be a
  // setting.
  return tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(p) : nullptr;
}

// The callers in this file drop the result and make the call for its reports. A wrong type is
// reported in both modes; avisa_nulo adds a separate report for an acronym that finds nothing.
bool EsEstadoReferido(LOGICAL_DEVICE* p_LD, const std::string& acro, bool avisa_nulo) {
  int32_t tipo = -1;
  const void* p = BuscaElemAgrEst(acro.c_str(), p_LD->p_grp_est, &tipo);
  if (avisa_nulo) ASERCION_TEXTO(p != nullptr, "p_aux != NULL");
  ASERCION_TEXTO(tipo == D_ESTADO, "tipo == D_ESTADO");
  return p != nullptr && tipo == D_ESTADO;
}

// A status value scaled by a setting: the setting is read before the status.
void MarcaFactorEstado(LOGICAL_DEVICE* p_LD, const std::string& acro, bool sin_tablas) {
  NODO_AJUSTE* a = AjusteReferido(p_LD, acro);
  if (a == nullptr) return;
  // Only a report: a setting with tables is still marked below.
  if (sin_tablas) ASERCION_TEXTO(!a->tiene_tablas, "p_ajuste->tiene_tablas == false");
  a->condiciona_estado = true;
  // CompletaRegistro reads this flag after the check to decide whether con_RT_pulsado may be
  // cleared.
  p_LD->hay_estados_con_factor = true;
}

// A status value whose unit a setting chooses, table by table.
void MarcaSelectorUnidades(LOGICAL_DEVICE* p_LD, const std::string& acro) {
  NODO_AJUSTE* a = AjusteReferido(p_LD, acro);
  ASERCION_TEXTO(a != nullptr, "p_ajuste != NULL");
  if (a == nullptr) return;
  // This condition and the next are reported but do not stop the mark. Only a setting that was not
  // found goes unmarked.
  ASERCION_TEXTO(a->tiene_tablas, "p_ajuste->tiene_tablas == true");
  ASERCION_TEXTO(a->p_LD != nullptr && a->p_LD->tipo_equipo == TIPO_KVE, "p_ajuste->p_LD->tipo_equipo == TIPO_KVE");
  a->condiciona_unidades = true;
}

// Two independent checks: first the additional record, whose pointer member is the one tipo_est
// selects, then the unit acronym, which is looked at even when there is no additional record.
void TesteaEstado(LOGICAL_DEVICE* p_LD, const NODO_ESTADO* e) {
  const INF_ADIC_ESTADO& i = e->inf_adic;
  if (i.p != nullptr) {
    switch (e->tipo_est) {
      case EFLOAT_ANG_ANG:
        EsEstadoReferido(p_LD, Campo(i.p_adic_EFloatAngAng->acro_ref), false);
        break;
      case EFLOAT_ANG_RE_IM:
        EsEstadoReferido(p_LD, Campo(i.p_adic_EFloatAngReIm->acro_ref), false);
        break;
      case EFLOAT_FAC_ENUM: {
        ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_SEF, "pLD->tipo_equipo == TIPO_SEF");
        const ADIC_EFLOATFACENUM* r = i.p_adic_EFloatFacEnum;
        ASERCION_TEXTO(r->num_opciones_selector || r->num_facs_por_opcion > 0,
                       "p_adic_EFloatFacEnum->num_opciones_selector || p_adic_EFloatFacEnum->num_facs_por_opcion > 0");
        // Two options with three factors each give six settings to mark. Both counts are bounded
        // by their own dimension of the array.
        for (int32_t op = 0; op < Hasta(r->num_opciones_selector, Room(r->acros_facs)); ++op) {
          for (int32_t k = 0; k < Hasta(r->num_facs_por_opcion, Room(r->acros_facs[op])); ++k) {
            // Factors picked through a selector may have tables, so no report is asked for; the
            // two lists of EFLOAT_FAC_RTS pass true instead.
            MarcaFactorEstado(p_LD, Campo(r->acros_facs[op][k]), false);
          }
        }
        break;
      }
      case EFLOAT_FAC_RTS: {
        ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_SEF || p_LD->tipo_equipo == TIPO_XUM,
                       "pLD->tipo_equipo == TIPO_SEF || pLD->tipo_equipo == TIPO_XUM");
        const ADIC_EFLOATFAC* r = i.p_adic_EFloatFac;
        ASERCION_TEXTO(r->num_ajs_fac > 0 || r->num_ajs_fac_div > 0,
                       "p_adic_EFloatFac->num_ajs_fac > 0 || p_adic_EFloatFac->num_ajs_fac_div > 0");
        for (int32_t k = 0; k < Hasta(r->num_ajs_fac, Room(r->acros_fac)); ++k) {
          MarcaFactorEstado(p_LD, Campo(r->acros_fac[k]), true);
        }
        // Marked just like the first list: the mark only says that a status value depends on the
        // setting, not how the value is combined.
        for (int32_t k = 0; k < Hasta(r->num_ajs_fac_div, Room(r->acros_fac_div)); ++k) {
          MarcaFactorEstado(p_LD, Campo(r->acros_fac_div[k]), true);
        }
        break;
      }
      default:
        break;
    }
  }
  // UNIDBIT and UNIDGRUPO are reserved values that lead to settings, one for the first and two
  // lists for the second. Any other unit text needs no check.
  if (IgualCampo(e->acro_Unids_data_est, "UNIDBIT")) {
    ASERCION_TEXTO(e->tipo_est == EFLOAT, "p_estado->tipo_est == EFLOAT");
    MarcaSelectorUnidades(p_LD, Campo(e->acro_ajuste_unidbit));
  } else if (IgualCampo(e->acro_Unids_data_est, "UNIDGRUPO")) {
    ASERCION_TEXTO(e->tipo_est == EFLOAT, "p_estado->tipo_est == EFLOAT");
    // The limits asserted here are 1 to 7 and then 1 to 16. The loops below do not use them: they
    // are bounded by the room of the arrays, so a count out of range is reported and still walked
    // as far as the array allows.
    ASERCION_TEXTO(e->num_acros_UNIDGRUPO > 0 && e->num_acros_UNIDGRUPO < 8,
                   "p_estado->num_acros_UNIDGRUPO > 0 && p_estado->num_acros_UNIDGRUPO < 8");
    ASERCION_TEXTO(e->num_acros_UNIDGRUPO_referenciados > 0 && e->num_acros_UNIDGRUPO_referenciados <= 16,
                   "p_estado->num_acros_UNIDGRUPO_referenciados > 0 && "
                   "p_estado->num_acros_UNIDGRUPO_referenciados <= 16");
    for (int32_t k = 0; k < Hasta(e->num_acros_UNIDGRUPO, Room(e->acros_UNIDGRUPO)); ++k) {
      MarcaSelectorUnidades(p_LD, Campo(e->acros_UNIDGRUPO[k]));
    }
    for (int32_t k = 0; k < Hasta(e->num_acros_UNIDGRUPO_referenciados, Room(e->acros_UNIDGRUPO_referenciados)); ++k) {
      MarcaSelectorUnidades(p_LD, Campo(e->acros_UNIDGRUPO_referenciados[k]));
    }
  }
}

// Settings shown concatenated in a status group; one the device lacks is
// shown and left out.
void TesteaGrupoEstado(LOGICAL_DEVICE* p_LD, const GRUPO_ESTADO* g) {
  // Kept unclamped so that the message shows the count the profile gave; only the loop bound is
  // clamped.
  const int32_t n = g->num_acros_AJUSTE_concatenados;
  for (int32_t j = 0; j < Hasta(n, Room(g->acros_AJUSTE_concatenados)); ++j) {
    const std::string acro = Campo(g->acros_AJUSTE_concatenados[j]);
    // Looks in the settings root without checking it, so the caller must have made sure that the
    // device has a settings tree.
    NODO_AJUSTE* a = BuscaAjusteEnLista(acro.c_str(), p_LD->p_grp_ajs);
    if (a == nullptr) {
      MensajeBox(TraduceFormato("num_acros_AJUSTE_concatenados=%d\n\tj=%d\n\tacro=%s"), n, j, acro.c_str());
      continue;
    }
    a->concatenado = true;
    p_LD->hay_concatenados = true;
  }
}

// No recursion is needed, since the root's list also holds the elements of nested groups. An
// element of a known type with a null pointer ends in the same assertion as an unknown type.
void TesteaArbolEstado(LOGICAL_DEVICE* p_LD) {
  const LISTA_ELEM_AGR& lista = p_LD->p_grp_est->lista;
  for (int32_t i = 0; lista.p_elems != nullptr && i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.tipo == D_ESTADO && e.p != nullptr) {
      TesteaEstado(p_LD, static_cast<const NODO_ESTADO*>(e.p));
    } else if (e.tipo == D_GRUPO_ESTADO && e.p != nullptr) {
      TesteaGrupoEstado(p_LD, static_cast<const GRUPO_ESTADO*>(e.p));
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

// For devices that declare a channel list: an empty one is reported, and each acronym must name a
// status element, with missing ones reported too.
void TesteaCanalesOscilos(LOGICAL_DEVICE* p_LD) {
  ASERCION_TEXTO(p_LD->num_canales_oscilos > 0, "pLD->num_canales_oscilos > 0");
  for (int32_t k = 0; k < Hasta(p_LD->num_canales_oscilos, Room(p_LD->canales_oscilos)); ++k) {
    EsEstadoReferido(p_LD, Campo(p_LD->canales_oscilos[k].acro), true);
  }
}

// A type outside the known ones is reported and gets no links. The KVE conditioned types are also
// expected to have tables, but their links are recorded even when they have none.
void TesteaAjuste(NODO_AJUSTE* a) {
  const int32_t tipo = a->tipo_aj;
  if (!EsTipoAjuste(tipo)) {
    ASERCION_TEXTO(false, "FALSE");
    return;
  }
  if (EsAjusteCondicionado8KVE(tipo)) {
    ASERCION_TEXTO(a->tiene_tablas, "p_ajuste->tiene_tablas == true");
    EstableceVinculosAjuste(a);
  } else if (EsAjusteCondicionadoHAZ(tipo)) {
    EstableceVinculosAjuste(a);
  }
}

// The settings root's element list, or null after telling the user it is
// not built.
const LISTA_ELEM_AGR* ListaAjustes(const LOGICAL_DEVICE* p_LD) {
  // The root is used without a null check; both callers test p_grp_ajs first.
  const GRUPO_AJUSTES* raiz = p_LD->p_grp_ajs;
  if (!raiz->grupo_inicializado) {
    MensajeBox("%s", "!No Inicializado!!");
    return nullptr;
  }
  return &raiz->lista;
}

// Groups and empty entries are skipped without a report. Settings arrive in list order, which
// decides which one ConjuntosAjustes takes as the reference of its set.
template <class F>
void ParaCadaAjuste(const LISTA_ELEM_AGR& lista, F f) {
  for (int32_t i = 0; lista.p_elems != nullptr && i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.tipo == D_AJUSTE && e.p != nullptr) f(static_cast<NODO_AJUSTE*>(e.p));
  }
}

// ---- final checks -------------------------------------------------------------

void PreguntaPartesComplejas(LOGICAL_DEVICE* p_LD) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  const LISTA_ELEM_AGR& lista = p_LD->p_grp_est->lista;
  for (int32_t i = 0; lista.p_elems != nullptr && i < lista.num_elems; ++i) {
    const ELEM_AGR& e = lista.p_elems[i];
    if (e.tipo != D_ESTADO || e.p == nullptr) continue;
    const auto* est = static_cast<const NODO_ESTADO*>(e.p);
    if (est->tipo_est != EFLOAT_ANG_RE_IM || est->inf_adic.p == nullptr) continue;
    // The profile side reports a part it lacks; the position is not kept.
    char texto[256] = "";
    for (const std::string& parte :
         {Campo(est->inf_adic.p_adic_EFloatAngReIm->acro_re), Campo(est->inf_adic.p_adic_EFloatAngReIm->acro_im)}) {
      g.OffsetAjuste(texto, sizeof texto, parte.c_str(), p_LD->clave_LD, Sesion(p_LD));
    }
  }
}

// A default text of a single blank stands for none.
void LimpiaTextoEnBlanco(NODO_AJUSTE* a) {
  ADIC_OS8XASCII* r = a->inf_adic.p_adic_OS8XAscii;
  // Only the first character is tested, so a text with more characters after a leading blank is
  // cleared as well.
  if (r == nullptr || r->val_def[0] != ' ') return;
  // With long_max 21 the first 20 characters are cleared if the field holds that many; with
  // long_max 0 the result is -1, clamped to 0, and nothing is touched.
  const int32_t n = Hasta(r->long_max - 1, Room(r->val_def));
  std::memset(r->val_def, 0, static_cast<std::size_t>(n));
}

// The device sends a settings set as one unit, with or without tables: the
// first setting of each set fixes what the rest must be.
class ConjuntosAjustes {
 public:
  explicit ConjuntosAjustes(LOGICAL_DEVICE* p_LD) : p_LD_(p_LD) {}

  void Comprueba(const NODO_AJUSTE* a) {
    int32_t conjunto = -1;
    const std::string acro = Campo(a->acro_aju);
    // Settings for which the profile gives no set take no part in the comparison.
    if (!PreguntasGestor().ConjuntoAjuste(&conjunto, acro.c_str(), p_LD_->clave_LD, Sesion(p_LD_))) return;
    // Must come before the array access: set 255 is the last valid one and 256 is ignored.
    if (conjunto < 0 || conjunto >= static_cast<int32_t>(primeros_.size())) return;
    std::optional<Primero>& primero = primeros_[static_cast<std::size_t>(conjunto)];
    if (!primero) {
      // Later settings are compared with this first one, not with each other: a first setting with
      // tables followed by three without gives three messages.
      primero = Primero{acro, a->tiene_tablas};
      return;
    }
    if (primero->tiene_tablas == a->tiene_tablas) return;
    MensajeBox(TraduceFormato("Modelo: %s\ncontablas/sintablas!!??\nConjunto=%d\nacro1=%s, tiene_tablas=%d\nacro2=%s, "
                              "tiene_tablas=%d"),
               Campo(p_LD_->nombre).c_str(), conjunto, primero->acro.c_str(), primero->tiene_tablas ? 1 : 0,
               acro.c_str(), a->tiene_tablas ? 1 : 0);
  }

 private:
  struct Primero {
    std::string acro;
    bool tiene_tablas;
  };
  LOGICAL_DEVICE* p_LD_;
  std::array<std::optional<Primero>, 256> primeros_;  // a set is one byte
};

void TesteaDatosTabulados(LOGICAL_DEVICE* p_LD) {
  if (p_LD->p_datos_tabulados == nullptr) return;
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  SESION_INT* ses = Sesion(p_LD);
  // The elements of a table are asked about even when the table itself was just reported as
  // unknown.
  for (int32_t k = 0; k < p_LD->n_datos_tabulados; ++k) {
    const TABLA_DT& dt = p_LD->p_datos_tabulados[k];
    const std::string acro = Campo(dt.acro_DT);
    ASERCION_TEXTO(g.ExisteDatoTabulado(acro.c_str(), p_LD->clave_LD, ses), "FALSE");
    for (int32_t j = 0; dt.p_elems != nullptr && j < dt.num_elems; ++j) {
      const std::string elem = Campo(dt.p_elems[j].acro_elem_DT);
      ASERCION_TEXTO(g.ExisteElemDatoTabulado(acro.c_str(), elem.c_str(), p_LD->clave_LD, ses), "FALSE");
    }
  }
}

}  // namespace

void TesteaYEstableceVinculaciones(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  TrazaPrintf("TesteaYEstableceVinculaciones");
  // The walks below set flags and never clear them, so a second call on the same device depends on
  // these resets.
  p_LD->hay_estados_con_factor = false;
  p_LD->pendiente_estados_con_factor = true;
  p_LD->hay_concatenados = false;
  p_LD->pendiente_concatenados = true;
  p_LD->hay_condicionantes_KVE = false;
  p_LD->hay_vinculos_HAZ = false;
  p_LD->pendiente_sinop = true;
  p_LD->vista_avanzada = false;
  // CompletaRegistro sets this flag and hay_ajustes_nuevos to true after this call; the other way
  // round they would end up false.
  p_LD->hay_ajustes_remotos = false;
  p_LD->hay_ajustes_nuevos = false;
  p_LD->ajustes_pendientes_cid = false;

  // Needs both trees, because status nodes name settings by acronym. A device without settings
  // skips the status check altogether.
  if (p_LD->p_grp_est != nullptr && p_LD->p_grp_ajs != nullptr) TesteaArbolEstado(p_LD);
  if (p_LD->con_lista_canales_oscilos) TesteaCanalesOscilos(p_LD);
  if (p_LD->p_grp_ajs != nullptr) {
    if (const LISTA_ELEM_AGR* lista = ListaAjustes(p_LD)) ParaCadaAjuste(*lista, TesteaAjuste);
  }
}

void TesteaFinal(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  if (p_LD->p_grp_est != nullptr && p_LD->p_grp_ajs != nullptr) PreguntaPartesComplejas(p_LD);
  if (p_LD->p_grp_ajs != nullptr) {
    if (const LISTA_ELEM_AGR* lista = ListaAjustes(p_LD)) {
      const bool limpia_textos = p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ;
      const bool simulacion = DameTipoSesionLD(p_LD) == SES_SIMULACION;
      // Lives for one pass over one device, so the sets of different devices are never compared.
      ConjuntosAjustes conjuntos(p_LD);
      ParaCadaAjuste(*lista, [&](NODO_AJUSTE* a) {
        if (limpia_textos && a->tipo_aj == DOS8XASCII) LimpiaTextoEnBlanco(a);
        if (simulacion) conjuntos.Comprueba(a);
      });
    }
  }
  // Stands outside the settings branch, so the tabulated data are checked even when the device has
  // no settings tree.
  TesteaDatosTabulados(p_LD);
}
