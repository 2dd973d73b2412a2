/*
 * Reads the settings, status and action trees of a profile from a text stream and frees them
 * again. A group's line carries the number of its children; its reader then takes that many keyed
 * entries, recursing for nested groups, and returns either the finished node or null after freeing
 * what it had built. The line and field counters travel by reference through the readers for use
 * in messages, and one acronym set is shared across a tree to catch repeats. Nodes and their extra
 * records are released with std::free, so they must stay plain data with no destructors to run.
 */
#include "profiles/arboles_perfil.h"

#include <cstdlib>
#include <cstring>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/traductor.h"
#include "profiles/campos_perfil.h"
#include "profiles/descriptores_ajuste.h"

namespace {

// Groups nest one per line, and the readers recurse once per level: a file
// nesting deeper than this is refused before the stack could run out.
constexpr int32_t kMaxNivelArbol = 64;

// Level 64 still passes and 65 is refused. The group readers ask before allocating their node, so
// a refusal leaves nothing to free at that level; the groups above free themselves as the null
// travels up.
bool NivelAdmitido(int32_t nivel, int linea) {
  if (nivel <= kMaxNivelArbol) return true;
  MensajeFallo(TraduceFormato("Agrupación demasiado profunda en la línea %d (nivel %d)"), linea, nivel);
  return false;
}

// Adds the acronym to the tree's set; a repeated one is refused with its
// message.
bool AnadeAcronimo(ConjuntoAcronimos& acros, const char* acro) {
  // The acronym enters the set at once and stays there, even when the rest of its element fails to
  // read or the element is dropped afterwards.
  if (acros.insert(acro).second) return true;
  MensajeBox(TraduceFormato("Acrónimo repetido:%s"), acro);
  return false;
}

ELEM_AGR* NuevosElementos(int32_t num) {
  // Null is also the right answer for an empty group, so callers that allow zero children must
  // test num > 0 as well before taking null for lack of memory.
  if (num == 0) return nullptr;
  ELEM_AGR* p = NuevoRegistro<ELEM_AGR>(static_cast<std::size_t>(num));
  if (p == nullptr) ASERCION_TEXTO(false, "p_agr_prc->p_elems != NULL");
  return p;
}

// A key opens its line, so the field counter restarts here. This holds only if the element read
// before it consumed its own line to the end, which is why the last field of a line is read with
// MODO_SIGUIENTE_LINEA or followed by SaltaRestoLinea.
bool LeeClave(CFlujoTexto& f, std::string& clave, int& linea, int& campo) {
  campo = 0;
  return LeeTextoPrc(f, clave, linea, campo, MODO_SEPARADOR);
}

// A tree node of its own, zeroed, at its level under its parent; none, after
// the assertion, when out of memory.
template <class T, class G>
T* NuevoNodo(int32_t nivel, G* p_padre, const char* asercion) {
  T* p = NuevoRegistro<T>();
  if (p == nullptr) {
    ASERCION_TEXTO(false, asercion);
    return nullptr;
  }
  p->nivel = nivel;
  // The parent link is a back pointer and owns nothing: freeing walks only downwards through the
  // child arrays.
  p->p_padre = p_padre;
  return p;
}

// Frees every node below a group, the group's child array and the group.
template <class G, class E>
void LiberaArbolPrc(G* p_grp, int32_t tipo_grupo, int32_t tipo_elem, void (*libera_elem)(E*)) {
  if (p_grp == nullptr) return;
  // num_elems counts the children already attached, not the number announced in the file. A group
  // that fails halfway can therefore be freed here: with 5 announced and 2 attached, the three
  // unfilled slots are not visited.
  for (int32_t i = 0; p_grp->p_elems != nullptr && i < p_grp->num_elems; ++i) {
    const ELEM_AGR& e = p_grp->p_elems[i];
    if (e.tipo == tipo_grupo) {
      LiberaArbolPrc(static_cast<G*>(e.p), tipo_grupo, tipo_elem, libera_elem);
    } else if (e.tipo == tipo_elem) {
      libera_elem(static_cast<E*>(e.p));
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
  // The array holds the only links used to reach the children, so it goes after them and before
  // the group that points to it.
  std::free(p_grp->p_elems);
  std::free(p_grp);
}

// The null returned after this call makes each enclosing settings group fail in turn, so one bad
// line deep in the tree gives this message once for every enclosing group, from the inside out.
void LiberaGrupoAjustesFallido(GRUPO_AJUSTES_PRC* g, int linea) {
  MensajeBox("LeeAgrAju falla: n_lin=%d", linea);
  LiberaArbolAjustesPrc(g);
}

// ---- status tails ----------------------------------------------------------

bool LeeUnidadOpcional(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo, int modo, bool& leida) {
  // leida separates an absent unit from one that was read, as both return true. When it is absent
  // the rest of the line is still unread and the caller has to finish it. A unit that is present
  // overwrites the texto_unids that LeeEstadoPrc took from the common fields.
  leida = false;
  const int hay = HayParteOpcional(f, linea, campo);
  if (hay < 0) return false;
  if (hay == 0) return true;
  leida = true;
  return LeeTextoPrc(f, e->texto_unids, linea, campo, modo);
}

// Two reserved unit words bring further fields; any other unit returns true and consumes nothing.
// The word itself was read with MODO_NADA, so its separator is still pending and has to be taken
// first.
bool LeeUnidadesPorAjustes(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  if (std::strcmp(e->texto_unids, "UNIDBIT") == 0) {
    return CogeSeparador(f, linea, campo) && LeeTextoPrc(f, e->acro_unid_bit, linea, campo, MODO_SEPARADOR) &&
           LeeTextoPrc(f, e->textos_bit[0], linea, campo, MODO_SEPARADOR) &&
           LeeTextoPrc(f, e->textos_bit[1], linea, campo, MODO_NADA);
  }
  if (std::strcmp(e->texto_unids, "UNIDGRUPO") == 0) {
    // The fields UNIDGRUPO, 2, A, B, 1, R, x, y give two group acronyms (A, B), one reference (R)
    // and the texts x and y. n is reused for both lists, and each count is stored only once its
    // list is complete, so a stored count covers only acronyms that were read.
    int32_t n = 0;
    if (!CogeSeparador(f, linea, campo) ||
        !LeeCampoEntero(f, n, 1, kMaxAcrosUnidGrupo, linea, campo, MODO_SEPARADOR)) {
      return false;
    }
    for (int32_t i = 0; i < n; ++i) {
      if (!LeeTextoPrc(f, e->acros_unid_grupo[i], linea, campo, MODO_SEPARADOR)) return false;
    }
    e->num_acros_unid_grupo = n;
    if (!LeeCampoEntero(f, n, 1, kMaxAcrosUnidGrupoRefs, linea, campo, MODO_SEPARADOR)) return false;
    for (int32_t i = 0; i < n; ++i) {
      if (!LeeTextoPrc(f, e->acros_unid_grupo_refs[i], linea, campo, MODO_SEPARADOR)) return false;
    }
    e->num_acros_unid_grupo_refs = n;
    return LeeTextoPrc(f, e->textos_bit[0], linea, campo, MODO_SEPARADOR) &&
           LeeTextoPrc(f, e->textos_bit[1], linea, campo, MODO_NADA);
  }
  return true;
}

// Callers hang the result on the element before testing it or reading into it.
// LeeInfoAdicEstadoPrc and LeeInfoAdicAccionPrc then release it from that one place when any later
// field fails.
template <class T>
T* NuevoAdic(const char* asercion) {
  T* p = NuevoRegistro<T>();
  if (p == nullptr) ASERCION_TEXTO(false, asercion);
  return p;
}

// The factor and decimals that open a float or integer status tail, into a
// record of the element's own.
bool LeeFactorYDecimales(CFlujoTexto& f, ESTADO_PRC* e, const char* asercion, int& linea, int& campo) {
  // The factor must lie between 0.001 and 1000000, and the decimals between 0 and 10. The decimals
  // are read with MODO_NADA because an optional unit may follow them, and the caller looks for it
  // next.
  auto* r = NuevoAdic<ADIC_EFLOAT_PRC>(asercion);
  e->inf_adic.p = r;
  return r != nullptr && LeeCampoDecimal(f, r->factor, 0.001f, 1000000.0f, linea, campo, MODO_SEPARADOR) &&
         LeeCampoEntero(f, r->num_decs, 0, 10, linea, campo, MODO_NADA);
}

bool LeeEstadoFloat(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  if (!LeeFactorYDecimales(f, e, "p_adic_EFloatPrc != NULL", linea, campo)) return false;
  bool leida = false;
  // The unit is read with MODO_NADA, since UNIDBIT or UNIDGRUPO may carry more fields on the same
  // line. Whatever remains after them is skipped in every case.
  if (!LeeUnidadOpcional(f, e, linea, campo, MODO_NADA, leida)) return false;
  if (leida && !LeeUnidadesPorAjustes(f, e, linea, campo)) return false;
  return SaltaRestoLinea(f, linea, campo);
}

bool LeeEstadoEntero(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  if (!LeeFactorYDecimales(f, e, "p_adic_EEnteroPrc != NULL", linea, campo)) return false;
  bool leida = false;
  // A unit read here already ends the line, so the rest is skipped only when there was none; a
  // second skip would swallow the next element's line.
  if (!LeeUnidadOpcional(f, e, linea, campo, MODO_SIGUIENTE_LINEA, leida)) return false;
  if (!leida) return SaltaRestoLinea(f, linea, campo);
  if (std::strcmp(e->texto_unids, "UNID_FECHA_SEGUNDOS") == 0) {
    // A count of seconds shown as a date: no scale, no decimals.
    std::free(e->inf_adic.p);
    // The result matches a status whose type is EFECHA_HORA_MAXIM in the file itself: no extra
    // record and a null pointer. Clearing the pointer also keeps LiberaEstadoPrc from freeing the
    // record a second time.
    e->inf_adic.p = nullptr;
    e->tipo_est = EFECHA_HORA_MAXIM;
  }
  return true;
}

bool LeeEstadoEnumTexto(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  auto* r = NuevoAdic<ADIC_EENTEROENUMTEXTO_PRC>("p_adic_EEnteroEnumTextoPrc != NULL");
  e->inf_adic.p = r;
  if (r == nullptr) return false;
  int32_t n = 0;
  if (!LeeCampoEntero(f, n, 1, kMaxTextosEnumEstado, linea, campo, MODO_SEPARADOR)) return false;
  // Only the last text ends the line. For the fields 2, 0, Off, 1, On, the first pass sees 1 < 2
  // and expects a separator after Off; the second sees 2 < 2 fail and moves on after On.
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeCampoEntero(f, r->pares[i].valor, 0, 1024, linea, campo, MODO_SEPARADOR) ||
        !LeeTextoTraducidoPrc(f, r->pares[i].texto, linea, campo,
                              i + 1 < n ? MODO_SEPARADOR : MODO_SIGUIENTE_LINEA)) {
      return false;
    }
  }
  // Set only after every pair has been read, so the count covers no half-filled pair.
  r->num_textos = n;
  return true;
}

bool LeeEstadoReIm(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  auto* r = NuevoAdic<ADIC_EFLOATANGREIM_PRC>("p_adic_EFloatAngReImPrc != NULL");
  e->inf_adic.p = r;
  if (r == nullptr) return false;
  // The number of acronyms is not in the file: the size of the record's array fixes how many
  // fields are expected.
  for (auto& acro : r->acros) {
    if (!LeeTextoPrc(f, acro, linea, campo, MODO_SEPARADOR)) return false;
  }
  if (!LeeCampoEntero(f, r->num_decs, 0, 10, linea, campo, MODO_NADA)) return false;
  bool leida = false;
  if (!LeeUnidadOpcional(f, e, linea, campo, MODO_SIGUIENTE_LINEA, leida)) return false;
  // With a unit the reader already stands on the next line; without one the rest of this line
  // still has to be skipped.
  return leida || SaltaRestoLinea(f, linea, campo);
}

bool LeeEstadoAngAng(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  auto* r = NuevoAdic<ADIC_EFLOATANGANG_PRC>("p_adic_EFloatAngAngPrc != NULL");
  e->inf_adic.p = r;
  if (r == nullptr) return false;
  if (!LeeTextoPrc(f, r->acro, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, r->num_decs, 0, 10, linea, campo, MODO_NADA)) {
    return false;
  }
  bool leida = false;
  if (!LeeUnidadOpcional(f, e, linea, campo, MODO_SIGUIENTE_LINEA, leida)) return false;
  return leida || SaltaRestoLinea(f, linea, campo);
}

// Reads a count from 0 to 4 and that many acronyms, so the caller's array must have room for four
// entries of 96 characters. A count of 0 is valid and takes no further fields. num is written only
// on success.
bool LeeListaAcronimos(CFlujoTexto& f, int32_t& num, char (*acros)[96], int& linea, int& campo) {
  int32_t n = 0;
  if (!LeeCampoEntero(f, n, 0, 4, linea, campo, MODO_SEPARADOR)) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!LeeTextoPrc(f, acros[i], linea, campo, MODO_SEPARADOR)) return false;
  }
  num = n;
  return true;
}

bool LeeEstadoFacRTS(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  auto* r = NuevoAdic<ADIC_EFLOATFAC_PRC>("p_adic_EFloatFacPrc != NULL");
  e->inf_adic.p = r;
  if (r == nullptr) return false;
  // Two counted lists follow one another. The fields 1.0, 2, A, B, 0, 3 give factor 1.0, factors A
  // and B, no divisors and 3 decimals.
  if (!LeeCampoDecimal(f, r->factor, 0.001f, 1000000.0f, linea, campo, MODO_SEPARADOR) ||
      !LeeListaAcronimos(f, r->num_facs, r->acros_facs, linea, campo) ||
      !LeeListaAcronimos(f, r->num_divs, r->acros_divs, linea, campo) ||
      !LeeCampoEntero(f, r->num_decs, 0, 10, linea, campo, MODO_NADA)) {
    return false;
  }
  bool leida = false;
  if (!LeeUnidadOpcional(f, e, linea, campo, MODO_NADA, leida)) return false;
  // leida needs no test: the unit was read with MODO_NADA, so the line is still open whether or
  // not there was one.
  return SaltaRestoLinea(f, linea, campo);
}

bool LeeEstadoFacEnum(CFlujoTexto& f, ESTADO_PRC* e, int& linea, int& campo) {
  auto* r = NuevoAdic<ADIC_EFLOATFACENUM_PRC>("p_adic_EFloatFacEnumPrc != NULL");
  e->inf_adic.p = r;
  if (r == nullptr) return false;
  int32_t filas = 0;
  int32_t columnas = 0;
  if (!LeeCampoDecimal(f, r->factor, 0.001f, 1000000.0f, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, r->acro_selector, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, filas, 1, kMaxFilasFacEnum, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, columnas, 1, kMaxFilasFacEnum, linea, campo, MODO_SEPARADOR)) {
    return false;
  }
  // The table comes row by row. With 2 rows and 3 columns, six acronyms are read and the fourth
  // lands in acros[1][0]. Both sizes are checked against the same constant before anything is
  // stored.
  for (int32_t i = 0; i < filas; ++i) {
    for (int32_t j = 0; j < columnas; ++j) {
      if (!LeeTextoPrc(f, r->acros[i][j], linea, campo, MODO_SEPARADOR)) return false;
    }
  }
  r->num_filas = filas;
  r->num_columnas = columnas;
  // Unlike the other tails, the unit is required here: it is read straight after the decimals and
  // ends the line.
  return LeeCampoEntero(f, r->num_decs, 0, 10, linea, campo, MODO_SEPARADOR) &&
         LeeTextoPrc(f, e->texto_unids, linea, campo, MODO_SIGUIENTE_LINEA);
}

// ---- action tails ----------------------------------------------------------

bool LeeCabeceraAccion(CFlujoTexto& f, CABECERA_ACCION& cab, int modo_valor, int& linea, int& campo) {
  // modo_valor tells whether the value closes the line. A_TABLA_ACTIVA and A_SINCRONIZA have
  // nothing after it, while A_BIT_ECO and A_CONT_CERO_ECO go on with their texts.
  return LeeTextoPrc(f, cab.acro, linea, campo, MODO_SEPARADOR) &&
         LeeTextoTraducidoPrc(f, cab.texto, linea, campo, MODO_SEPARADOR) &&
         LeeTextoTraducidoPrc(f, cab.unidades, linea, campo, MODO_SEPARADOR) &&
         LeeCampoEntero(f, cab.valor, 0, 10000, linea, campo, modo_valor);
}

void LiberaInfoAdicAccionPrc(int32_t tipo_acc, void* p) {
  if (p == nullptr) return;
  // The command array hangs from the record, so it has to go first. It may still be null when
  // reading failed before it was allocated, which std::free accepts.
  if (tipo_acc == A_MANDO_LOGICO) std::free(static_cast<ADIC_AMANDOLOGICO_PRC*>(p)->p_mandos);
  std::free(p);
}

}  // namespace

// ---- settings ----------------------------------------------------------------

AJUSTE_PRC* LeeAjuste(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                      GRUPO_AJUSTES_PRC* p_padre) {
  // Reads one setting after its key. The type is not checked against EsTipoAjustePrc here: a
  // setting of a type that function does not know may be returned complete, and LeeAgrupacionAjs
  // decides to drop it.
  auto* p_aju = NuevoNodo<AJUSTE_PRC>(nivel, p_padre, "p_aju != NULL");
  if (p_aju == nullptr) return nullptr;
  ASERCION_TEXTO(nivel >= 2, "nivel >= 2");
  int32_t tablas = 0;
  if (!LeeAcronimoPrc(f, p_aju->acro_aju, linea, campo, MODO_SEPARADOR) || !AnadeAcronimo(acros, p_aju->acro_aju) ||
      !LeeTextoPrc(f, p_aju->texto, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, p_aju->texto_unids, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, tablas, 0, 1, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_aju->tipo_aj, 0, 100, linea, campo, MODO_NADA)) {
    std::free(p_aju);
    return nullptr;
  }
  // Read through a full integer because LeeCampoEntero fills an int32_t; the range 0 to 1 makes
  // the narrowing lossless.
  p_aju->tiene_tablas = static_cast<uint8_t>(tablas);
  if (!LeeInfoAdicAjustePrc(f, p_aju->tipo_aj, &p_aju->inf_adic, linea, campo)) {
    MensajeBox("acr=%s", p_aju->acro_aju);
    std::free(p_aju);
    return nullptr;
  }
  return p_aju;
}

// Reads a settings group after its key, then its announced children one level deeper. The group's
// own acronym does not enter the set, so groups may share one; only the settings are held to
// unique acronyms.
GRUPO_AJUSTES_PRC* LeeAgrupacionAjs(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo,
                                    int32_t nivel, GRUPO_AJUSTES_PRC* p_padre) {
  if (!NivelAdmitido(nivel, linea)) return nullptr;
  auto* p_agr = NuevoNodo<GRUPO_AJUSTES_PRC>(nivel, p_padre, "p_agr_prc != NULL");
  if (p_agr == nullptr) return nullptr;
  int32_t num = 0;
  if (!LeeAcronimoPrc(f, p_agr->acro, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, p_agr->texto_leido, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num, 0, kMaxElementosGrupoAjustes, linea, campo, MODO_SIGUIENTE_LINEA)) {
    std::free(p_agr);
    return nullptr;
  }
  // The text as read is kept beside its translation, so the source wording remains available.
  CopiaTextoCampo(p_agr->texto, TraduceDato(p_agr->texto_leido));
  p_agr->p_elems = NuevosElementos(num);
  if (num > 0 && p_agr->p_elems == nullptr) {
    std::free(p_agr);
    return nullptr;
  }
  for (int32_t i = 0; i < num; ++i) {
    std::string clave;
    if (!LeeClave(f, clave, linea, campo)) {
      LiberaArbolAjustesPrc(p_agr);
      return nullptr;
    }
    if (clave == "GRUPOAJUSTES") {
      GRUPO_AJUSTES_PRC* p_sub = LeeAgrupacionAjs(f, acros, linea, campo, nivel + 1, p_agr);
      // A failed subgroup has already freed itself and was not yet attached, so freeing this group
      // cannot reach it again.
      if (p_sub == nullptr) {
        MensajeBox("%s", "LeeAgrupacionAjs");
        LiberaGrupoAjustesFallido(p_agr, linea);
        return nullptr;
      }
      p_agr->p_elems[p_agr->num_elems++] = {D_GRUPO_AJUSTES_PRC, p_sub};
    } else if (clave == "AJUSTE") {
      AJUSTE_PRC* p_aju = LeeAjuste(f, acros, linea, campo, nivel + 1, p_agr);
      if (p_aju == nullptr) {
        MensajeBox("LeeAjuste, n_lin=%d, n_campo=%d", linea, campo);
        LiberaGrupoAjustesFallido(p_agr, linea);
        return nullptr;
      }
      if (!EsTipoAjustePrc(p_aju->tipo_aj)) {
        // Dropped with its report; the group keeps its other elements.
        LiberaInfoAdicAjustePrc(p_aju);
        // A dropped setting still uses up one of the announced children but takes no slot. With 3
        // announced and the second dropped, the third goes into slot 1 and num_elems ends at 2, so
        // later code must go by num_elems.
        continue;
      }
      p_agr->p_elems[p_agr->num_elems++] = {D_AJUSTE_PRC, p_aju};
    } else {
      MensajeFicheroLinea(__FILE__, __LINE__, "AJUSTE/GRUPOAJUSTES, %s,%d", clave.c_str(), linea);
      LiberaArbolAjustesPrc(p_agr);
      return nullptr;
    }
  }
  return p_agr;
}

// Frees the setting itself as well as its extra data, so the pointer is dead afterwards. For an
// unknown type only the node is freed, after the failure report, because nothing tells how its
// data is laid out.
void LiberaInfoAdicAjustePrc(AJUSTE_PRC* p_aju) {
  if (p_aju == nullptr) return;
  if (EsTipoAjustePrc(p_aju->tipo_aj)) {
    LiberaDescriptorAjustePrc(p_aju->tipo_aj, p_aju->inf_adic.p);
  } else {
    SWITCH_FALLIDO();
  }
  std::free(p_aju);
}

void LiberaArbolAjustesPrc(GRUPO_AJUSTES_PRC* p_grp) {
  LiberaArbolPrc(p_grp, D_GRUPO_AJUSTES_PRC, D_AJUSTE_PRC, LiberaInfoAdicAjustePrc);
}

// ---- status ------------------------------------------------------------------

bool LeeInfoAdicEstadoPrc(CFlujoTexto& f, int32_t tipo_est, ESTADO_PRC* p_est, int& linea, int& campo) {
  p_est->inf_adic.p = nullptr;
  bool bien = false;
  switch (tipo_est) {
    case EBIT_TEXTO:
    case EFECHA_HORA:
    case EFECHA_HORA_MAXIM:
      return SaltaRestoLinea(f, linea, campo);
    case EBIT_BMP: {
      if (!CogeSeparador(f, linea, campo)) return false;
      auto* r = NuevoAdic<ADIC_EBITBMP_PRC>("p_adic_EBitBmpPrc != NULL");
      p_est->inf_adic.p = r;
      bien = r != nullptr && LeeCampoEntero(f, r->bmp_0, 0, 30000, linea, campo, MODO_SEPARADOR) &&
             LeeCampoEntero(f, r->bmp_1, 0, 30000, linea, campo, MODO_SIGUIENTE_LINEA);
      break;
    }
    case EFLOAT:
    case EFLOAT_ANG360:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoFloat(f, p_est, linea, campo);
      break;
    case EENTERO:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoEntero(f, p_est, linea, campo);
      break;
    case EENTERO_ENUM_TEXTO:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoEnumTexto(f, p_est, linea, campo);
      break;
    case EFLOAT_ANG_RE_IM:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoReIm(f, p_est, linea, campo);
      break;
    case EFLOAT_ANG_ANG:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoAngAng(f, p_est, linea, campo);
      break;
    case EFLOAT_FAC_RTS:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoFacRTS(f, p_est, linea, campo);
      break;
    case EFLOAT_FAC_ENUM:
      bien = CogeSeparador(f, linea, campo) && LeeEstadoFacEnum(f, p_est, linea, campo);
      break;
    default:
      SWITCH_FALLIDO();
      return false;
  }
  if (!bien) {
    std::free(p_est->inf_adic.p);
    p_est->inf_adic.p = nullptr;
  }
  return bien;
}

ESTADO_PRC* LeeEstadoPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                         GRUPO_ESTADO_PRC* p_padre) {
  auto* p_est = NuevoNodo<ESTADO_PRC>(nivel, p_padre, "p_est != NULL");
  if (p_est == nullptr) return nullptr;
  // These markers stay in place unless the unit is UNIDBIT or UNIDGRUPO, whose readers overwrite
  // them. A marker showing up later means that an acronym was used which the file did not give.
  CopiaTextoCampo(p_est->acro_unid_bit, "NO acro_unid_bit!");
  for (auto& acro : p_est->acros_unid_grupo) CopiaTextoCampo(acro, "NO acros_unid_grupo!");
  for (auto& acro : p_est->acros_unid_grupo_refs) CopiaTextoCampo(acro, "NO acros_unid_grupo refs!");
  ASERCION_TEXTO(nivel >= 2, "nivel >= 2");
  if (!LeeAcronimoPrc(f, p_est->acro, linea, campo, MODO_SEPARADOR) || !AnadeAcronimo(acros, p_est->acro) ||
      !LeeTextoPrc(f, p_est->texto, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoPrc(f, p_est->texto_unids, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_est->atributo, 0, 10000, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_est->tipo_est, 0, 100, linea, campo, MODO_NADA)) {
    std::free(p_est);
    return nullptr;
  }
  // Checked before the tail is read, since the type decides which fields to expect and a wrong
  // guess would leave the reader at an unknown place in the line.
  if (!EsTipoEstado(p_est->tipo_est)) {
    MensajeBox(TraduceFormato("Tipo de elemento de estado desconocido: %d"), p_est->tipo_est);
    std::free(p_est);
    return nullptr;
  }
  // The type goes in by value although the node holds it too: LeeEstadoEntero may change the
  // node's type while the tail is being read.
  if (!LeeInfoAdicEstadoPrc(f, p_est->tipo_est, p_est, linea, campo)) {
    std::free(p_est);
    return nullptr;
  }
  return p_est;
}

// Reads a status group after its key. Unlike the settings and action groups, its own acronym must
// be unique in the tree, and at least one child is required.
GRUPO_ESTADO_PRC* LeeAgrEst(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                            GRUPO_ESTADO_PRC* p_padre) {
  if (!NivelAdmitido(nivel, linea)) return nullptr;
  auto* p_agr = NuevoNodo<GRUPO_ESTADO_PRC>(nivel, p_padre, "p_agr_prc != NULL");
  if (p_agr == nullptr) return nullptr;
  int32_t num = 0;
  if (!LeeAcronimoPrc(f, p_agr->acro, linea, campo, MODO_SEPARADOR) || !AnadeAcronimo(acros, p_agr->acro) ||
      !LeeTextoPrc(f, p_agr->texto_leido, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_agr->atributo, 0, 10000, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num, 0, kMaxElementosGrupoEstado, linea, campo, MODO_NADA)) {
    std::free(p_agr);
    return nullptr;
  }
  if (num == 0) {
    // An empty status group is refused without a message of its own.
    SaltaRestoLinea(f, linea, campo);
    std::free(p_agr);
    return nullptr;
  }
  CopiaTextoCampo(p_agr->texto, TraduceDato(p_agr->texto_leido));
  const int hay = HayParteOpcional(f, linea, campo);
  bool bien = hay >= 0;
  if (hay == 1) {
    // The optional part is a count from 0 to 4 and that many pairs of flag and acronym. The fields
    // 2, 1, A, 0, B give the flags {1, 0} and the acronyms A and B. A count of 0 leaves the line
    // open, so its rest is skipped before the children are read.
    int32_t n = 0;
    bien = LeeCampoEntero(f, n, 0, 4, linea, campo, MODO_NADA);
    if (bien && n > 0) {
      bien = CogeSeparador(f, linea, campo);
      for (int32_t j = 0; bien && j < n; ++j) {
        int32_t marca = 0;
        bien = LeeCampoEntero(f, marca, 0, 1, linea, campo, MODO_SEPARADOR) &&
               LeeTextoPrc(f, p_agr->acros_concatenados[j], linea, campo,
                           j + 1 < n ? MODO_SEPARADOR : MODO_SIGUIENTE_LINEA);
        p_agr->flags_concatenados[j] = static_cast<uint8_t>(marca);
      }
      if (bien) p_agr->num_concatenados = n;
    } else if (bien) {
      bien = SaltaRestoLinea(f, linea, campo);
    }
  } else if (hay == 0) {
    bien = SaltaRestoLinea(f, linea, campo);
  }
  if (bien) {
    // num is at least 1 here, so a null array can only mean that memory ran out. Up to this point
    // the group owns nothing else, and freeing the node alone is enough.
    p_agr->p_elems = NuevosElementos(num);
    bien = p_agr->p_elems != nullptr;
  }
  if (!bien) {
    std::free(p_agr);
    return nullptr;
  }
  for (int32_t i = 0; i < num; ++i) {
    std::string clave;
    if (!LeeClave(f, clave, linea, campo)) {
      LiberaArbolEstadoPrc(p_agr);
      return nullptr;
    }
    // The empty element is the common failure value: an unknown key leaves it as it is, and a
    // child that failed to read puts a null in p. Both then leave through the same test, which
    // frees the group with the children attached so far.
    ELEM_AGR elem{0, nullptr};
    if (clave == "GRUPOESTADO") {
      elem = {D_GRUPO_ESTADO_PRC, LeeAgrEst(f, acros, linea, campo, nivel + 1, p_agr)};
    } else if (clave == "ESTADO") {
      elem = {D_ESTADO_PRC, LeeEstadoPrc(f, acros, linea, campo, nivel + 1, p_agr)};
    } else {
      TrazaPrintf("LeeAgrEst() falla, cadena errónea=%s, n_lin=%d, nivel=%d", clave.c_str(), linea, nivel);
      TrazaPrintf("p_padre->acro_agr=%s", p_agr->acro);
    }
    if (elem.p == nullptr) {
      LiberaArbolEstadoPrc(p_agr);
      return nullptr;
    }
    p_agr->p_elems[p_agr->num_elems++] = elem;
  }
  return p_agr;
}

void LiberaEstadoPrc(ESTADO_PRC* p_est) {
  if (p_est == nullptr) return;
  if (!EsTipoEstado(p_est->tipo_est)) SWITCH_FALLIDO();
  // No status record points to further memory.
  std::free(p_est->inf_adic.p);
  std::free(p_est);
}

void LiberaArbolEstadoPrc(GRUPO_ESTADO_PRC* p_grp) {
  LiberaArbolPrc(p_grp, D_GRUPO_ESTADO_PRC, D_ESTADO_PRC, LiberaEstadoPrc);
}

// ---- actions -----------------------------------------------------------------

bool EsTipoAccionPrc(int32_t tipo_acc) {
  switch (tipo_acc) {
    case A_BIT_ECO:
    case A_CONT_CERO_ECO:
    case A_TABLA_ACTIVA:
    case A_SINCRONIZA:
    case A_MANDO_LOGICO:
      return true;
    default:
      return false;
  }
}

// Reads the fields after the type. No separator has to be taken first, as LeeAccionPrc read the
// type with MODO_SEPARADOR. On failure the record goes through LiberaInfoAdicAccionPrc, which also
// releases a command array that was already allocated.
bool LeeInfoAdicAccionPrc(CFlujoTexto& f, int32_t tipo_acc, INF_ADIC_ACCION_PRC* inf, int& linea, int& campo) {
  inf->p = nullptr;
  bool bien = false;
  switch (tipo_acc) {
    case A_BIT_ECO: {
      auto* r = NuevoAdic<ADIC_ABITECO_PRC>("p_adic_ABitEcoPrc != NULL");
      inf->p = r;
      bien = r != nullptr && LeeCabeceraAccion(f, r->cab, MODO_SEPARADOR, linea, campo) &&
             LeeTextoTraducidoPrc(f, r->texto_1, linea, campo, MODO_SEPARADOR) &&
             LeeTextoTraducidoPrc(f, r->texto_0, linea, campo, MODO_SIGUIENTE_LINEA);
      break;
    }
    case A_CONT_CERO_ECO: {
      auto* r = NuevoAdic<ADIC_ACONTCEROECO_PRC>("p_adic_AContCeroEcoPrc != NULL");
      inf->p = r;
      bien = r != nullptr && LeeCabeceraAccion(f, r->cab, MODO_SEPARADOR, linea, campo) &&
             LeeTextoTraducidoPrc(f, r->texto, linea, campo, MODO_SIGUIENTE_LINEA);
      break;
    }
    case A_TABLA_ACTIVA:
    case A_SINCRONIZA: {
      // These two types have nothing beyond the common header, so the header is the whole record.
      auto* r = NuevoAdic<CABECERA_ACCION>(tipo_acc == A_TABLA_ACTIVA ? "p_adic_ATabActPrc != NULL"
                                                                      : "p_adic_ASincronizaPrc != NULL");
      inf->p = r;
      bien = r != nullptr && LeeCabeceraAccion(f, *r, MODO_SIGUIENTE_LINEA, linea, campo);
      break;
    }
    case A_MANDO_LOGICO: {
      auto* r = NuevoAdic<ADIC_AMANDOLOGICO_PRC>("p_adic_AMandoLogicoPrc != NULL");
      inf->p = r;
      int32_t n = 0;
      bien = r != nullptr && LeeTextoPrc(f, r->acro, linea, campo, MODO_SEPARADOR) &&
             LeeCampoEntero(f, n, 1, kMaxMandosAccion, linea, campo, MODO_SIGUIENTE_LINEA);
      if (bien) {
        r->p_mandos = NuevoRegistro<MANDO_PRC>(static_cast<std::size_t>(n));
        if (r->p_mandos == nullptr) ASERCION_TEXTO(false, "p_adic_AMandoLogicoPrc->p_mandos != NULL");
        bien = r->p_mandos != nullptr;
      }
      if (bien) r->num_mandos = n;
      // This action spans several lines: its own with the number of commands, then one line per
      // command. With n = 3 it consumes four lines, yet counts as a single child of its group.
      for (int32_t i = 0; bien && i < n; ++i) {
        MANDO_PRC& m = r->p_mandos[i];
        bien = LeeTextoPrc(f, m.acro, linea, campo, MODO_SEPARADOR) &&
               LeeTextoTraducidoPrc(f, m.texto, linea, campo, MODO_SEPARADOR) &&
               LeeCampoEntero(f, m.valor, 0, INT32_MAX, linea, campo, MODO_SIGUIENTE_LINEA);
      }
      break;
    }
    default:
      SWITCH_FALLIDO();
      return false;
  }
  if (!bien) {
    LiberaInfoAdicAccionPrc(tipo_acc, inf->p);
    inf->p = nullptr;
  }
  return bien;
}

ACCION_PRC* LeeAccionPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                         GRUPO_ACCIONES_PRC* p_padre) {
  auto* p_acc = NuevoNodo<ACCION_PRC>(nivel, p_padre, "p_acc != NULL");
  if (p_acc == nullptr) return nullptr;
  if (!LeeAcronimoPrc(f, p_acc->acro, linea, campo, MODO_SEPARADOR) || !AnadeAcronimo(acros, p_acc->acro) ||
      !LeeCampoEntero(f, p_acc->tipo_acc, 0, 100, linea, campo, MODO_SEPARADOR)) {
    std::free(p_acc);
    return nullptr;
  }
  if (!EsTipoAccionPrc(p_acc->tipo_acc)) {
    SWITCH_FALLIDO();
    std::free(p_acc);
    return nullptr;
  }
  if (!LeeInfoAdicAccionPrc(f, p_acc->tipo_acc, &p_acc->inf_adic, linea, campo)) {
    std::free(p_acc);
    return nullptr;
  }
  return p_acc;
}

// Reads one child of an action group: its key, then the group or action that the key names. It and
// LeeArbolAccionesPrc call each other to walk the tree. The field counter is local, so only the
// line number goes back to the caller. When it returns false, elem holds nothing that needs
// freeing.
bool LeeGrupoAccionesPrc(ELEM_AGR* elem, CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int32_t nivel,
                         GRUPO_ACCIONES_PRC* p_padre) {
  int campo = 0;
  std::string clave;
  if (!LeeClave(f, clave, linea, campo)) return false;
  if (clave == "GRUPOACCIONES") {
    *elem = {D_GRUPO_ACCIONES_PRC, LeeArbolAccionesPrc(f, acros, linea, campo, nivel, p_padre)};
  } else if (clave == "ACCION") {
    *elem = {D_ACCION_PRC, LeeAccionPrc(f, acros, linea, campo, nivel, p_padre)};
  } else {
    return false;
  }
  return elem->p != nullptr;
}

GRUPO_ACCIONES_PRC* LeeArbolAccionesPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo,
                                        int32_t nivel, GRUPO_ACCIONES_PRC* p_padre) {
  if (!NivelAdmitido(nivel, linea)) return nullptr;
  auto* p_agr = NuevoNodo<GRUPO_ACCIONES_PRC>(nivel, p_padre, "p_agr_prc != NULL");
  if (p_agr == nullptr) return nullptr;
  int32_t num = 0;
  if (!LeeAcronimoPrc(f, p_agr->acro, linea, campo, MODO_SEPARADOR) ||
      !LeeTextoTraducidoPrc(f, p_agr->texto, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, p_agr->atributo, 0, 10000, linea, campo, MODO_SEPARADOR) ||
      !LeeCampoEntero(f, num, 0, kMaxElementosGrupoAcciones, linea, campo, MODO_SIGUIENTE_LINEA)) {
    std::free(p_agr);
    return nullptr;
  }
  // Group acronyms join the set, but a repeated one is not refused.
  acros.insert(p_agr->acro);
  p_agr->p_elems = NuevosElementos(num);
  if (num > 0 && p_agr->p_elems == nullptr) {
    std::free(p_agr);
    return nullptr;
  }
  for (int32_t i = 0; i < num; ++i) {
    ELEM_AGR elem{0, nullptr};
    if (!LeeGrupoAccionesPrc(&elem, f, acros, linea, nivel + 1, p_agr)) {
      LiberaArbolAccionesPrc(p_agr);
      return nullptr;
    }
    p_agr->p_elems[p_agr->num_elems++] = elem;
  }
  return p_agr;
}

// Gives the header that the simple actions share, wherever their record keeps it. A command action
// has none and gives null without a failure report, so callers must expect null. The pointer leads
// into the action's own record and dies with it.
CABECERA_ACCION* DameInfoAdicAccionPrc(ACCION_PRC* p_acc) {
  if (p_acc == nullptr || p_acc->inf_adic.p == nullptr) return nullptr;
  switch (p_acc->tipo_acc) {
    case A_BIT_ECO:
      return &p_acc->inf_adic.p_adic_ABitEcoPrc->cab;
    case A_CONT_CERO_ECO:
      return &p_acc->inf_adic.p_adic_AContCeroEcoPrc->cab;
    case A_TABLA_ACTIVA:
      return p_acc->inf_adic.p_adic_ATabActPrc;
    case A_SINCRONIZA:
      return p_acc->inf_adic.p_adic_ASincronizaPrc;
    case A_MANDO_LOGICO:
      return nullptr;
    default:
      SWITCH_FALLIDO();
      return nullptr;
  }
}

const char* DameTextoAccionPrc(const ACCION_PRC* p_acc) {
  if (p_acc == nullptr) return "";
  // A command action has one text per command and no text of its own, so a fixed marker stands in
  // for it.
  if (p_acc->tipo_acc == A_MANDO_LOGICO) return "NO-SE-TIENE-QUE-VER";
  // The cast only lets a const action use the shared getter, which changes nothing.
  const CABECERA_ACCION* cab = DameInfoAdicAccionPrc(const_cast<ACCION_PRC*>(p_acc));
  return cab != nullptr ? cab->texto : "";
}

const char* DameUnidadesAccionPrc(const ACCION_PRC* p_acc) {
  if (p_acc == nullptr) return "";
  if (p_acc->tipo_acc == A_MANDO_LOGICO) return "NO-SE-TIENE-QUE-VER";
  // Command actions were answered above, so the remaining types must lie between A_BIT_ECO and
  // A_SINCRONIZA. A type added outside that range would trip the assertion and give an empty text.
  if (p_acc->tipo_acc < A_BIT_ECO || p_acc->tipo_acc > A_SINCRONIZA) {
    ASERCION_TEXTO(false, "FALSE");
    return "";
  }
  const CABECERA_ACCION* cab = DameInfoAdicAccionPrc(const_cast<ACCION_PRC*>(p_acc));
  return cab != nullptr ? cab->unidades : "";
}

void LiberaAccionPrc(ACCION_PRC* p_acc) {
  if (p_acc == nullptr) return;
  // The type selects how the record is released. For an unknown one the failure is reported and
  // only the node is freed.
  if (EsTipoAccionPrc(p_acc->tipo_acc)) {
    LiberaInfoAdicAccionPrc(p_acc->tipo_acc, p_acc->inf_adic.p);
  } else {
    SWITCH_FALLIDO();
  }
  std::free(p_acc);
}

void LiberaArbolAccionesPrc(GRUPO_ACCIONES_PRC* p_grp) {
  LiberaArbolPrc(p_grp, D_GRUPO_ACCIONES_PRC, D_ACCION_PRC, LiberaAccionPrc);
}
