/*
 * Builds the model of each device of a session by questioning the protocol profile: the status,
 * settings and actions trees, then the record lists, the tables, the configuration and the CFG
 * file. One template grows the three trees, with a specialisation per tree supplying the
 * questions, and recurses through the exported child builders. AnadeLDsSesion drives it: it
 * creates a device, initialises it, hangs it from the session and completes it there. The phases
 * depend on their order, since the later ones use the trees, lists and merged tables of the
 * earlier ones. A failure travels up as null or false, and the session then drops the devices
 * added by that call.
 */
#include "model/construye_ld.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/CPath.h"
#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/ajustes_cid.h"
#include "model/consistencia.h"
#include "model/estados_acciones.h"
#include "model/familia.h"
#include "model/lista_elementos.h"
#include "model/nodos_ajuste.h"
#include "model/opciones.h"
#include "model/preguntas_gestor.h"
#include "model/rasgos_arbol.h"
#include "model/registros.h"
#include "model/resumenes.h"
#include "model/sesiones_ui.h"
#include "platform/ui_host.h"
#include "model/sincrofasores.h"
#include "model/textos_registros.h"
#include "platform/text_encoding.h"

namespace {

// ---- allocation

int64_t g_fallo_asignacion = 0;

// The test hook: true for the allocation that is set to fail.
bool FallaAsignacion() {
  // With the counter at 3 the first two calls leave 2 and 1 and the third reaches 0 and answers
  // true. From then on the first test stops the count, so a setting makes exactly one allocation
  // fail.
  return g_fallo_asignacion > 0 && --g_fallo_asignacion == 0;
}

// Null when the hook fires. Records obtained here are released with std::free, as
// CreaAccionTablaActivaFicticia does, not with delete.
template <class T>
T* Asigna(std::size_t n = 1) {
  if (FallaAsignacion()) return nullptr;
  return NuevoRegistro<T>(n);
}

// The list object is made with new, so unlike the records from Asigna it must be released with
// delete. A failure is reported here, and the caller only has to return.
template <class V>
V* NuevaLista(const char* asercion) {
  V* v = FallaAsignacion() ? nullptr : new (std::nothrow) V();
  ASERCION_TEXTO(v != nullptr, asercion);
  return v;
}

// ---- texts

template <std::size_t N>
void CopiaTexto(char (&campo)[N], std::string texto) {
  EscribeCampo(campo, std::move(texto));
}

// A text that may be missing (null) into a fixed field.
template <std::size_t N>
void CopiaTexto(char (&campo)[N], const char* texto) {
  // A std::string must not be built from a null pointer, so null becomes an empty text first.
  EscribeCampo(campo, std::string(texto != nullptr ? texto : ""));
}

// The build's timed marks in the trace.
void Marca(const char* marca) {
  TrazaPrintfHora("%s", marca);
}

// Each step of the build is shown in the status line, translated.
void Paso(const char* traducido) {
  TextoEstado(-1, -1, traducido);
}

// A missing command line object or a missing command counts as no. The comparison is exact, upper
// case included.
bool EsComandoGETMEAS() {
  const CLineaComandos* linea = LineaComandosPrograma();
  const char* comando = linea != nullptr ? linea->GetComando() : nullptr;
  return comando != nullptr && std::strcmp(comando, "GETMEAS") == 0;
}

// ---- what differs between the three trees

template <class G>
struct Arbol;

// The assertion texts carry the name of the tree's own pointer, so that a report from the shared
// template still tells which tree it came from.
template <>
struct Arbol<GRUPO_AJUSTES> {
  static constexpr const char* kAsercionGrupo = "p_grp_ajs != NULL";
  static constexpr const char* kAsercionTipo = "tipo == D_GRUPO_AJUSTES";
  static constexpr const char* kAsercionNivel = "nivel_loc == p_grp_ajs->nivel";
  // Returns the array by reference, not a pointer, so that CopiaTexto can deduce the field's size.
  static char (&Acro(GRUPO_AJUSTES* g))[96] { return g->acro_agr_ajs; }
  static bool Raiz(char* a, std::size_t n, const char* c, SESION_INT* s) {
    return PreguntasGestor().RaizAjustes(a, n, c, s);
  }
  static int32_t Tipo(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().TipoElementoAjustes(a, c, s);
  }
  static int32_t Nivel(const char* a, const char* c, SESION_INT* s) { return PreguntasGestor().NivelAjuste(a, c, s); }
  static int32_t NumHijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().NumHijosGrupoAjustes(a, c, s);
  }
  // The block returned belongs to the caller: ConstruyeGrupo frees it with std::free once the
  // children are built.
  static char* Hijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().HijosGrupoAjustes(a, c, s);
  }
  static void Textos(GRUPO_AJUSTES* g, const char* a, const char* c, SESION_INT* s) {
    PreguntasGestor().TextosGrupoAjustes(g->texto_agr, sizeof g->texto_agr, g->texto2_agr, sizeof g->texto2_agr, a, c,
                                         s);
  }
  static void Libera(GRUPO_AJUSTES* g) { LiberaArbolAjustes(g); }
};

// Besides its two texts, a status group carries an attribute and the settings shown with it, so
// Textos does more here than in the other two trees.
template <>
struct Arbol<GRUPO_ESTADO> {
  static constexpr const char* kAsercionGrupo = "p_grp_est != NULL";
  static constexpr const char* kAsercionTipo = "tipo == D_GRUPO_ESTADO";
  static constexpr const char* kAsercionNivel = "nivel_loc == p_grp_est->nivel";
  static char (&Acro(GRUPO_ESTADO* g))[96] { return g->acro_agr_est; }
  static bool Raiz(char* a, std::size_t n, const char* c, SESION_INT* s) {
    return PreguntasGestor().RaizEstado(a, n, c, s);
  }
  static int32_t Tipo(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().TipoElementoEstado(a, c, s);
  }
  static int32_t Nivel(const char* a, const char* c, SESION_INT* s) { return PreguntasGestor().NivelEstado(a, c, s); }
  static int32_t NumHijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().NumHijosGrupoEstado(a, c, s);
  }
  static char* Hijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().HijosGrupoEstado(a, c, s);
  }
  static void Textos(GRUPO_ESTADO* g, const char* a, const char* c, SESION_INT* s) {
    const PREGUNTAS_GESTOR& p = PreguntasGestor();
    p.TextosGrupoEstado(g->texto_agr, sizeof g->texto_agr, g->texto2_agr, sizeof g->texto2_agr, a, c, s);
    g->atributo = p.AtributoGrupoEstado(a, c, s);
    // The settings shown with the group: at most four.
    int32_t num = 0;
    // The answers go into local arrays first and reach the group only after the count has been
    // bounded.
    char acros[4][96] = {};
    uint8_t flags[4] = {};
    p.ElementosGrupoEstado(&num, acros, flags, a, c, s);
    ASERCION_TEXTO(num >= 0 && num <= 4, "num_acros_AJUSTE_concatenados <= 4");
    // A count of 6 is reported and taken as 4, and -1 is taken as 0, so the copy below stays
    // within both arrays.
    num = num < 0 ? 0 : (num > 4 ? 4 : num);
    g->num_acros_AJUSTE_concatenados = num;
    for (int32_t i = 0; i < num; ++i) {
      // The terminator is forced before the acronym is read as a C string, since an answer that
      // filled all 96 characters would have none.
      acros[i][95] = '\0';
      CopiaTexto(g->acros_AJUSTE_concatenados[i], acros[i]);
      g->flags_AJUSTE_concatenados[i] = flags[i] != 0;
    }
  }
  static void Libera(GRUPO_ESTADO* g) { LiberaArbolEstado(g); }
};

// Action groups have a single text and an attribute, with no second text and no settings to show.
template <>
struct Arbol<GRUPO_ACCIONES> {
  static constexpr const char* kAsercionGrupo = "p_grp_acs != NULL";
  static constexpr const char* kAsercionTipo = "tipo == D_GRUPO_ACCIONES";
  static constexpr const char* kAsercionNivel = "nivel_loc == p_grp_acs->nivel";
  static char (&Acro(GRUPO_ACCIONES* g))[96] { return g->acro_agr_acs; }
  static bool Raiz(char* a, std::size_t n, const char* c, SESION_INT* s) {
    return PreguntasGestor().RaizAcciones(a, n, c, s);
  }
  static int32_t Tipo(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().TipoElementoAcciones(a, c, s);
  }
  static int32_t Nivel(const char* a, const char* c, SESION_INT* s) { return PreguntasGestor().NivelAccion(a, c, s); }
  static int32_t NumHijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().NumHijosGrupoAcciones(a, c, s);
  }
  static char* Hijos(const char* a, const char* c, SESION_INT* s) {
    return PreguntasGestor().HijosGrupoAcciones(a, c, s);
  }
  static void Textos(GRUPO_ACCIONES* g, const char* a, const char* c, SESION_INT* s) {
    const PREGUNTAS_GESTOR& p = PreguntasGestor();
    p.TextoGrupoAcciones(g->texto_agr, sizeof g->texto_agr, a, c, s);
    g->atributo = p.AtributoGrupoAcciones(a, c, s);
  }
  static void Libera(GRUPO_ACCIONES* g) { LiberaArbolAcciones(g); }
};

// The type of p_padre picks the overload, which lets ConstruyeGrupo build children without knowing
// which tree it is in. The exported builder called here comes back to ConstruyeGrupo for a nested
// group, and that closes the recursion.
bool ConstruyeHijo(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                   SESION_INT* ses, GRUPO_AJUSTES* p_padre) {
  return ConstruyeHijoAjustes(acro, hijo, nivel, orden, p_LD, ses, p_padre);
}
bool ConstruyeHijo(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                   SESION_INT* ses, GRUPO_ESTADO* p_padre) {
  return ConstruyeHijoEstado(acro, hijo, nivel, orden, p_LD, ses, p_padre);
}
// The position is dropped: neither the action child builder nor the action groups take one.
bool ConstruyeHijo(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t /*orden*/, LOGICAL_DEVICE* p_LD,
                   SESION_INT* ses, GRUPO_ACCIONES* p_padre) {
  return ConstruyeHijoAcciones(acro, hijo, nivel, p_LD, ses, p_padre);
}

// One group: its node, its answers, then its children in order. Null only
// when memory ran out; whatever was built of the group is freed then.
template <class G>
G* ConstruyeGrupo(const char* acro, int32_t nivel_par, int32_t orden, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                  G* p_padre) {
  using A = Arbol<G>;
  using R = RasgosArbol<G>;
  // A null return tells the caller to undo its own group too, so each step below that cannot get
  // memory must end in null, while wrong answers from the profile are only reported.
  G* p_grp = Asigna<G>();
  if (p_grp == nullptr) {
    ASERCION_TEXTO(false, A::kAsercionGrupo);
    return nullptr;
  }
  // The node came zeroed: not initialised, no element list.
  CopiaTexto(A::Acro(p_grp), acro);
  // From here on the questions use the acronym as stored in the node, so they match what later
  // look-ups will read from it.
  acro = A::Acro(p_grp);
  p_grp->p_LD = p_LD;
  const char* clave = p_LD != nullptr ? p_LD->clave_LD : "";

  // A wrong kind or level is reported but does not stop the build.
  const int32_t tipo = A::Tipo(acro, clave, ses);
  ASERCION_TEXTO(tipo >= 0, "tipo >= 0");
  ASERCION_TEXTO(tipo == R::kGrupo, A::kAsercionTipo);

  const int32_t nivel = A::Nivel(acro, clave, ses);
  ASERCION_TEXTO(nivel == nivel_par, "nivel == nivel_par");
  // The node keeps the level the profile answered, while the children are built with nivel_par +
  // 1: for a group expected at level 1 the children are expected at 2, even if the profile said 3.
  p_grp->nivel = nivel;
  // The constant condition discards the assignment for action groups at compile time.
  if constexpr (!std::is_same_v<G, GRUPO_ACCIONES>) p_grp->orden = orden;
  p_grp->p_padre = p_padre;
  if (p_padre == nullptr) ASERCION_TEXTO(nivel == 0, "nivel == 0");
  // A second check of the level, made from the chain of parents instead of the number handed down.
  ASERCION_TEXTO(NivelPorPadres(p_padre) == nivel, A::kAsercionNivel);

  A::Textos(p_grp, acro, clave, ses);

  const int32_t num_hijos = A::NumHijos(acro, clave, ses);
  char* acros_hijos = A::Hijos(acro, clave, ses);
  // Stays true for a group without children, where a missing acronym list and a missing array are
  // normal.
  bool memoria = true;
  if (num_hijos > 0) {
    // The acronyms come with their count; without them memory ran out.
    ASERCION_TEXTO(acros_hijos != nullptr, "p_acros_hijos != NULL");
    p_grp->hijos = acros_hijos != nullptr ? Asigna<ELEM_AGR>(static_cast<std::size_t>(num_hijos)) : nullptr;
    ASERCION_TEXTO(acros_hijos == nullptr || p_grp->hijos != nullptr, "hijos != NULL");
    memoria = p_grp->hijos != nullptr;
  }
  const char* p = acros_hijos;
  for (int32_t i = 0; memoria && i < num_hijos; ++i) {
    ELEM_AGR hijo{};
    // The child is built in a local entry and hung only when complete, so the group's count covers
    // whole entries only. With three acronyms, the second of an unknown kind, the group ends with
    // two children, built with orders 0 and 2.
    memoria = ConstruyeHijo(p, &hijo, nivel_par + 1, i, p_LD, ses, p_grp);
    // An entry left empty (a kind that is neither) is not hung.
    if (memoria && hijo.p != nullptr) p_grp->hijos[(p_grp->*R::kNumHijos)++] = hijo;
    // The acronyms lie one after another, each with its terminator: in AB, CDE the second starts
    // at offset 2 + 1 = 3. The step is also taken for a child that was not hung.
    p += std::strlen(p) + 1;
  }
  // Reached on success and on failure alike, so the acronym list is released just once.
  std::free(acros_hijos);
  if (!memoria) {
    // Frees the group with the children hung so far. The child that failed has already freed
    // itself and was never hung, so nothing is freed twice, and the null returned makes the parent
    // do the same, up to the root.
    A::Libera(p_grp);
    return nullptr;
  }
  return p_grp;
}

// The tree from its root; *raiz tells whether the profile has one, so that a
// null tree with a root is a build that ran out of memory.
template <class G>
G* ConstruyeArbol(LOGICAL_DEVICE* p_LD, SESION_INT* ses, bool* raiz) {
  char acro[96] = {};
  *raiz = Arbol<G>::Raiz(acro, sizeof acro, p_LD != nullptr ? p_LD->clave_LD : "", ses);
  if (!*raiz) return nullptr;
  // Forced before use, in case the answer filled the whole buffer.
  acro[sizeof acro - 1] = '\0';
  // The root is expected at level 0, with order 0 and no parent.
  return ConstruyeGrupo<G>(acro, 0, 0, p_LD, ses, nullptr);
}

// Groups and nodes below a group, the group itself counted: what its element
// list must hold.
template <class G>
int32_t CuentaElementos(const G* p_grp) {
  using R = RasgosArbol<G>;
  // A root with one node and one group of two nodes counts 1 + 1 + (1 + 2) = 5.
  int32_t n = 1;
  for (int32_t i = 0; i < p_grp->*R::kNumHijos; ++i) {
    const ELEM_AGR& h = p_grp->hijos[i];
    n += h.tipo == R::kGrupo ? CuentaElementos(static_cast<const G*>(h.p)) : 1;
  }
  return n;
}

// The three overloads give the list builders a common name, so that IniciaListaRaiz can be written
// once for all trees.
void IniciaLista(GRUPO_AJUSTES* g) {
  IniciaListaAgrAju(g);
}
void IniciaLista(GRUPO_ESTADO* g) {
  IniciaListaAgrEst(g);
}
void IniciaLista(GRUPO_ACCIONES* g) {
  IniciaListaAgrAcc(g);
}

// Builds the root's element list; a list that could not hold every element
// is a build out of memory. A new tree's groups are all the profile's, so
// they are marked so.
template <class G>
bool IniciaListaRaiz(G* p_raiz, bool grupos_de_perfil = true) {
  using R = RasgosArbol<G>;
  IniciaLista(p_raiz);
  const LISTA_ELEM_AGR& lista = p_raiz->lista;
  // Comparing with a fresh count of the tree catches a list that was built only in part, not just
  // one that is missing.
  if (lista.p_elems == nullptr || lista.num_elems != CuentaElementos(p_raiz)) {
    MensajeBox("%s", "!No Inicializado!!");
    return false;
  }
  // When a list is rebuilt for an existing tree the caller passes false, and the marks the groups
  // already have are left alone.
  for (int32_t i = 0; grupos_de_perfil && i < lista.num_elems; ++i) {
    if (lista.p_elems[i].tipo == R::kGrupo) static_cast<G*>(lista.p_elems[i].p)->grupo_usuario = false;
  }
  return true;
}

// ---- the stand-alone active-table action

// For a profile without an active-table action: one that hangs from no tree
// and stands for table 0.
bool CreaAccionTablaActivaFicticia(LOGICAL_DEVICE* p_LD) {
  auto* p_acc = Asigna<NODO_ACCION>();
  // The second record is asked for only if the first was obtained, so one test on p_adic covers
  // both failures; freeing a null p_acc is harmless.
  auto* p_adic = p_acc != nullptr ? Asigna<ADIC_ATABLAACTIVA>() : nullptr;
  if (p_adic == nullptr) {
    ASERCION_TEXTO(false, "p_adic_ATablaActiva != NULL");
    std::free(p_acc);
    return false;
  }
  CopiaTexto(p_adic->cab.acro, "IAJSNRELEP30");
  CopiaTexto(p_adic->cab.texto, "[texto_tabla_activa_ficticio]");
  CopiaTexto(p_adic->cab.unidades, "[unids_t_act_fic]");
  p_adic->eco_rele = 0;
  p_adic->eco_PC = 0;
  p_adic->datos_CID = -1;
  p_adic->p_cid_tk = nullptr;
  p_acc->tipo_acc = A_TABLA_ACTIVA;
  p_acc->inf_adic.p_adic_ATablaActiva = p_adic;
  // Assigned only when the action is complete. As no tree holds it, this pointer is the only way
  // to reach it and to release it.
  p_LD->p_acc_tabla_activa = p_acc;
  return true;
}

// ---- the signal selection table of HAZ and PUQ devices

// The first status element of the root's list that shows each signal
// (num_senial_SD) and each magnitude (num_senial_SA), by universal number:
// one pass, so that every row finds its element at once.
struct INDICE_SENIALES_ESTADO {
  // The values are positions in the root's list, not pointers, because the rows store a position
  // too.
  std::unordered_map<int32_t, int32_t> sd;
  std::unordered_map<int32_t, int32_t> sa;
};

INDICE_SENIALES_ESTADO IndexaSenialesEstado(const LOGICAL_DEVICE* p_LD) {
  INDICE_SENIALES_ESTADO indice;
  const GRUPO_ESTADO* raiz = p_LD->p_grp_est;
  // Without a status list both maps stay empty, and every row later ends up without an element.
  if (raiz == nullptr || raiz->lista.p_elems == nullptr) return indice;
  for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
    const ELEM_AGR& e = raiz->lista.p_elems[i];
    if (e.tipo != D_ESTADO) continue;
    const auto* p_est = static_cast<const NODO_ESTADO*>(e.p);
    // -1 means that the element shows no signal. emplace does not replace an existing key, so if
    // the elements at positions 4 and 9 show the same signal, position 4 is kept.
    if (p_est->num_senial_SD != -1) indice.sd.emplace(p_est->num_senial_SD, i);
    if (p_est->num_senial_SA != -1) indice.sa.emplace(p_est->num_senial_SA, i);
  }
  return indice;
}

// The row's status element: its index in the root's list (-1 when none),
// and its unit text and acronym copied into the row.
void EnlazaFilaSeleccionEstado(FILA_SENIAL* fila, const LOGICAL_DEVICE* p_LD, const INDICE_SENIALES_ESTADO& indice) {
  int32_t num_univ = -1;
  const std::unordered_map<int32_t, int32_t>* mapa = nullptr;
  // Type 0 is a signal and anything else a magnitude. The type chooses both the table the index
  // refers to and the map to search.
  if (fila->tipo == 0) {
    ASERCION_TEXTO(fila->ind_sen_o_mag < p_LD->n_rec_sens, "p_ind_s_m->ind_sen_o_mag < p_LD->n_rec_sens");
    // An index outside the table has been reported; it leaves num_univ at -1, and so the row
    // without an element.
    if (fila->ind_sen_o_mag < p_LD->n_rec_sens) num_univ = p_LD->p_rec_sens[fila->ind_sen_o_mag].num_sen_univ;
    mapa = &indice.sd;
  } else {
    ASERCION_TEXTO(fila->ind_sen_o_mag < p_LD->n_rec_mags, "p_ind_s_m->ind_sen_o_mag < p_LD->n_rec_mags");
    if (fila->ind_sen_o_mag < p_LD->n_rec_mags) num_univ = p_LD->p_rec_mags[fila->ind_sen_o_mag].num_univ;
    mapa = &indice.sa;
  }
  // Written before the search, so a row that finds nothing still holds a definite value, which
  // ConstruyeTablaSeleccion tests.
  fila->ind_estado = -1;
  const auto it = num_univ != -1 ? mapa->find(num_univ) : mapa->end();
  if (it == mapa->end()) return;
  fila->ind_estado = it->second;
  // The root and its list are used without a check: a position can only have come from an index
  // filled from that same list.
  const auto* p_est = static_cast<const NODO_ESTADO*>(p_LD->p_grp_est->lista.p_elems[it->second].p);
  CopiaTexto(fila->unidades, Campo(p_est->acro_Unids_data_est));
  CopiaTexto(fila->acronimo, Campo(p_est->acro_est));
}

// ---- one device

// The device record's identity, its three trees and its record lists.
bool ConstruyeIdentidadYArboles(LOGICAL_DEVICE* p_LD, const char* clave_dada, SESION_EXT* p_ses, SESION_INT* ses) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  // The key and the session go into the record first, since the calls below take the record itself
  // or its own copy of the key.
  CopiaTexto(p_LD->clave_LD, clave_dada);
  Marca("aa");
  p_LD->p_ses = p_ses;
  const char* clave = p_LD->clave_LD;

  g.NombreLD(p_LD->nombre, sizeof p_LD->nombre, p_LD->matricula_equipo, sizeof p_LD->matricula_equipo, clave, ses);
  // Each text answered by the profile gets its last character forced to zero before anything reads
  // it as a C string.
  p_LD->nombre[sizeof p_LD->nombre - 1] = '\0';
  p_LD->matricula_equipo[sizeof p_LD->matricula_equipo - 1] = '\0';
  CopiaTexto(p_LD->nombre_sin_asteriscos, CopiaSinAsteriscos(p_LD->nombre, 4));
  CopiaTexto(p_LD->nombre_asteriscos_x, CopiaAsteriscosAX(p_LD->nombre, 4));
  g.IdentCabecera(p_LD->ident_cabecera, sizeof p_LD->ident_cabecera, clave, ses);
  p_LD->ident_cabecera[sizeof p_LD->ident_cabecera - 1] = '\0';
  if (const PAR_EQ* e = DameEquipoSesionLD(p_LD)) CopiaTexto(p_LD->ident_equipo, Campo(e->identificador));
  // Derived from the name, so it must come after NombreLD. The selection table, the card handling
  // and the checks later branch on this type.
  p_LD->tipo_equipo = DameTipoEquipo(p_LD->nombre, nullptr, 0);
  p_LD->n_tablas = g.NumTablas(clave, ses);

  // Rewritten by each of the three tree builds below, so it must be tested before the next one.
  bool raiz = false;
  Paso(Traduce("Construye estado"));
  p_LD->p_grp_est = ConstruyeArbol<GRUPO_ESTADO>(p_LD, ses, &raiz);
  // Without a root the device just has no status tree and the build goes on. With a root, a null
  // tree or an incomplete list means that memory ran out.
  if (raiz) {
    ASERCION_TEXTO(p_LD->p_grp_est != nullptr, "p_loc != NULL");
    if (p_LD->p_grp_est == nullptr || !IniciaListaRaiz(p_LD->p_grp_est)) return false;
  }
  p_LD->estado_leido = false;
  p_LD->peticion_estado_en_proceso = false;
  TrazaPrintf("peticion_estado_en_proceso a false,line=%d", __LINE__);
  p_LD->reltrans_HAZ_pendientes = true;
  // Provisional: CompletaRegistro clears this flag and the pending one above when the device turns
  // out not to need them.
  p_LD->con_RT_pulsado = true;
  p_LD->hay_sinoptico = false;
  p_LD->con_sinoptico_pulsado = false;
  p_LD->idioma_conocido = false;
  Marca("bb");

  Paso(Traduce("Construye Ajustes"));
  p_LD->p_grp_ajs = ConstruyeArbol<GRUPO_AJUSTES>(p_LD, ses, &raiz);
  if (raiz) {
    ASERCION_TEXTO(p_LD->p_grp_ajs != nullptr, "p_loc != NULL");
    if (p_LD->p_grp_ajs == nullptr) return false;
  }
  // Asked only when there is a status tree. The call receives the whole record, so the synoptic
  // flags are given their starting values before it, not after.
  if (p_LD->p_grp_est != nullptr) {
    const PAR_EQ* e = DameEquipoSesionLD(p_LD);
    g.ObtenSinopticoEstado(p_LD, e != nullptr ? e->path_prp : nullptr);
  }
  if (p_LD->p_grp_ajs != nullptr && !IniciaListaRaiz(p_LD->p_grp_ajs)) return false;
  Marca("cc");
  p_LD->valores_por_unidad = false;
  p_LD->ajustes_leidos_al_mostrar = false;
  p_LD->p_rec_mandos = g.RecMandos(&p_LD->n_rec_mandos, clave, ses);

  Paso(Traduce("Construye acciones"));
  // Cleared before the actions tree is built, because the test after it takes a non-null pointer
  // to mean that an active-table action was found.
  p_LD->p_acc_tabla_activa = nullptr;
  p_LD->p_grp_acs = ConstruyeArbol<GRUPO_ACCIONES>(p_LD, ses, &raiz);
  if (raiz) {
    ASERCION_TEXTO(p_LD->p_grp_acs != nullptr, "p_loc != NULL");
    if (p_LD->p_grp_acs == nullptr) return false;
  }
  Marca("dd");
  if (p_LD->p_grp_acs != nullptr && !IniciaListaRaiz(p_LD->p_grp_acs)) return false;
  // Also covers a profile with no actions tree at all, so a device that gets past this point
  // always has an active-table action.
  if (p_LD->p_acc_tabla_activa == nullptr && !CreaAccionTablaActivaFicticia(p_LD)) return false;
  p_LD->ecos_leidos = false;

  Paso(Traduce("Construye registros"));
  g.ConSucesos(&p_LD->recoge_sucesos, p_LD->texto_sucesos, sizeof p_LD->texto_sucesos, clave, ses);
  // Events, faults and historical records follow one pattern: ask whether the device keeps them
  // and under which text, and only then create the list, set the sorting and interval state and
  // read the order of the columns from that text.
  if (p_LD->recoge_sucesos) {
    if ((p_LD->p_sucesos = NuevaLista<std::vector<SUCESO_REG*>>("p_sucesos != NULL")) == nullptr) return false;
    p_LD->campo_orden_sucs = -2;
    p_LD->orden_ascendente_sucs = true;
    p_LD->con_intervalo_sucs = false;
    g.OrdenCampos(p_LD->orden_campos_sucs, p_LD->texto_sucesos, clave, ses);
  }
  Marca("ee");
  g.ConFaltas(&p_LD->recoge_faltas, p_LD->texto_faltas, sizeof p_LD->texto_faltas, clave, ses);
  if (p_LD->recoge_faltas) {
    if ((p_LD->p_faltas = NuevaLista<std::vector<FALTA_REG*>>("p_faltas != NULL")) == nullptr) return false;
    p_LD->campo_orden_faltas = -4;
    p_LD->orden_ascendente_faltas = true;
    p_LD->con_intervalo_faltas = false;
    p_LD->detalle_faltas = false;
    g.OrdenCampos(p_LD->orden_campos_faltas, p_LD->texto_faltas, clave, ses);
  }
  g.ConHistoricos(&p_LD->recoge_historicos, p_LD->texto_historicos, sizeof p_LD->texto_historicos, clave, ses);
  if (p_LD->recoge_historicos) {
    if ((p_LD->p_historicos = NuevaLista<std::vector<HISTORICO_REG*>>("p_historicos != NULL")) == nullptr) return false;
    p_LD->campo_orden_historicos = -1;
    p_LD->orden_ascendente_historicos = true;
    p_LD->con_intervalo_historicos = false;
    g.OrdenCampos(p_LD->orden_campos_historicos, p_LD->texto_historicos, clave, ses);
  }
  g.ConOscilos(&p_LD->recoge_oscilos, &p_LD->imprime_oscilos_remoto, &p_LD->borra_oscilos_remoto,
               &p_LD->con_lista_canales_oscilos, p_LD->texto_oscilos, sizeof p_LD->texto_oscilos,
               &p_LD->num_canales_oscilos, p_LD->canales_oscilos, 64, clave, ses);
  // The channel array was offered with room for 64. A count of 70 is reported and cut to 64, and a
  // negative one becomes 0, so later walks over the channels stay inside the array.
  if (p_LD->num_canales_oscilos < 0 || p_LD->num_canales_oscilos > 64) {
    ASERCION_TEXTO(false, "num_canales_oscilos <= 64");
    p_LD->num_canales_oscilos = p_LD->num_canales_oscilos < 0 ? 0 : 64;
  }
  g.ConEnvioOscilos(&p_LD->envia_oscilos, p_LD->texto_envia_oscilos, sizeof p_LD->texto_envia_oscilos, clave, ses);
  // Collecting and sending share one list, so either ability is enough to create it.
  if (p_LD->recoge_oscilos || p_LD->envia_oscilos) {
    if ((p_LD->p_oscilos = NuevaLista<std::vector<INFO_OSC*>>("p_oscilos != NULL")) == nullptr) return false;
    p_LD->campo_orden_oscilos = 1;
    p_LD->orden_ascendente_oscilos = true;
    p_LD->con_intervalo_oscilos = false;
  }
  p_LD->recoge_sincrofasores = g.ConSincrofasores(clave, ses);
  // Set to null first, so that a device without synchrophasors does not hold a stray pointer.
  p_LD->sf.p_sf = nullptr;
  if (p_LD->recoge_sincrofasores) {
    if ((p_LD->sf.p_sf = NuevaLista<std::vector<MAGNITUD_SF*>>("p_sf != NULL")) == nullptr) return false;
  }
  return true;
}

// The profile's options and tables, the configuration and the CFG file
// merged into the trees and tables.
bool ConstruyeTablasYConfiguracion(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  const char* clave = p_LD->clave_LD;

  Paso(Traduce("Config. y curva"));
  p_LD->allow_config_upload = g.AllowConfigUpload(clave, ses);
  p_LD->UserSA_UniversalOffset = g.UserSAUniversalOffset(clave, ses);
  p_LD->UserSD_UniversalOffset = g.UserSDUniversalOffset(clave, ses);
  p_LD->con_fileset = g.ConFileSet(clave, ses);
  p_LD->contempla_configuracion = g.ConConfiguracion(clave, ses);
  // Must follow both answers: a profile that does not handle configurations cannot allow their
  // upload, whatever it said about it.
  if (!p_LD->contempla_configuracion) p_LD->allow_config_upload = false;
  p_LD->contempla_curvadeusuario = g.ConCurvaDeUsuario(clave, ses);
  p_LD->hay_crv_actual = false;
  p_LD->hay_crv_nuevo = false;
  p_LD->con_rel_transf = g.ConRelTransf(clave, ses);
  p_LD->contempla_idiomas = g.ConIdiomas(clave, ses);
  p_LD->HmiCharSupport = g.HmiCharSupport(clave, ses);
  p_LD->ied_reset_wait_ms = g.IedResetWaitMs(clave, ses);
  p_LD->hay_idioma_actual = false;
  p_LD->id_language_nuevo = -1;
  p_LD->idioma_validado = false;
  p_LD->idiomas_pedidos = false;
  p_LD->cfp_validado = false;
  p_LD->idioma_nuevo_enviado = false;
  // The program configuration may be missing. Then the language text is empty and the language
  // path is just the file name.
  const TarsyCfg* cfg = ObtenTarsyCfg();
  CopiaTexto(p_LD->idioma_programa, cfg != nullptr ? cfg->GetMiIdioma() : "");
  CopiaTexto(p_LD->path_language_nuevo_validado,
             std::string(cfg != nullptr ? cfg->GetPathIdm() : "") + "miidioma.idb");

  Paso(Traduce("Sucs tipo y numero"));
  int32_t n_tipos = 0;
  const TIPO_SUCESO* tipos = g.TiposSucesos(&n_tipos, clave, ses);
  // The profile hands out its event types as read-only data, so the device takes its own copy. The
  // count is stored only after the copy, so it never announces entries that are not there.
  if (tipos != nullptr && n_tipos > 0) {
    p_LD->p_tipos_sucesos = Asigna<TIPO_SUCESO>(static_cast<std::size_t>(n_tipos));
    if (p_LD->p_tipos_sucesos == nullptr) {
      ASERCION_TEXTO(false, "p_tipos_sucesos != NULL");
      return false;
    }
    std::memcpy(p_LD->p_tipos_sucesos, tipos, sizeof(TIPO_SUCESO) * static_cast<std::size_t>(n_tipos));
    p_LD->n_tipos_sucesos = n_tipos;
  }
  p_LD->p_datos_tabulados = g.DatosTabulados(&p_LD->n_datos_tabulados, p_LD, clave, ses);

  Paso(Traduce("Sens tipo y numero"));
  p_LD->p_rec_sens = g.TiposSeniales(&p_LD->n_rec_sens, clave, ses);
  Paso(Traduce("Sens grps"));
  p_LD->p_grupos_sens = g.GruposSeniales(&p_LD->n_grupos_sens, clave, ses);
  Paso(Traduce("Mags tipo y numero"));
  p_LD->p_rec_mags =
      g.Magnitudes(&p_LD->num_mag_tipofalta, &p_LD->num_mag_tipodisparo, &p_LD->n_rec_mags, clave, ses);
  p_LD->p_unidades = g.ListaRecursos(clave, ses);
  g.ContadoresRecursos(p_LD, ses);
  // Found here from the tables as the profile gave them; CompletaRegistro searches again once the
  // CFG file has been merged, since the magnitudes may then be different ones.
  p_LD->p_mag_tipofalta = BuscaMagnitudPorNumUniv(p_LD, p_LD->num_mag_tipofalta);
  p_LD->p_mag_tipodisparo = BuscaMagnitudPorNumUniv(p_LD, p_LD->num_mag_tipodisparo);
  Paso(Traduce("FILESET"));
  g.EntradasFileSet(&p_LD->p_fileset, &p_LD->n_fileset, clave, ses);
  Paso(Traduce("RelatedSettingsValidationFns"));
  g.ValidacionesRelacionadas(&p_LD->p_validaciones, &p_LD->n_validaciones, clave, ses);

  Paso(Traduce("Configuración"));
  bool hay = false;
  g.FicheroConfiguracion(&hay, p_LD->path_cfp_actual, sizeof p_LD->path_cfp_actual, clave, ses);
  p_LD->path_cfp_actual[sizeof p_LD->path_cfp_actual - 1] = '\0';
  p_LD->hay_cfp_actual = hay;
  // The current file is also taken as the new one, so both identifications start from the same
  // path. Failing to read the current identification is reported but does not stop the build.
  if (hay) {
    const bool res = g.ObtenIdentConfiguracion(p_LD->path_cfp_actual, &p_LD->config_actual);
    ASERCION_TEXTO(res, "res == true");
    p_LD->hay_cfp_cpt_nuevo = true;
    CopiaTexto(p_LD->path_cfp_cpt_nuevo, p_LD->path_cfp_actual);
    g.ObtenIdentConfiguracion(p_LD->path_cfp_cpt_nuevo, &p_LD->config_nueva);
    // The compiled file is expected next to the configuration, with the same name and the
    // extension cmp.
    const CPath path(p_LD->path_cfp_cpt_nuevo);
    CopiaTexto(p_LD->path_cfp_compilado, path.Carpeta() + path.Nombre() + ".cmp");
  } else {
    p_LD->hay_cfp_cpt_nuevo = false;
  }
  p_LD->config_nueva_enviada = false;
  Marca("ff");

  // Besides a failed copy of the event types, this is the only step of the phase that makes the
  // build fail.
  const bool leido = g.IncorporaFicheroCfg(p_LD);
  ASERCION_TEXTO(leido, "p_LD_CFP != NULL");
  return leido;
}

// What needs the merged tables; then the protocol object gets the record.
void CompletaRegistro(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  // Replaces the pointers found before the merge, which may no longer match the tables.
  p_LD->p_mag_tipofalta = BuscaMagnitudPorNumUniv(p_LD, p_LD->num_mag_tipofalta);
  p_LD->p_mag_tipodisparo = BuscaMagnitudPorNumUniv(p_LD, p_LD->num_mag_tipodisparo);
  // Only a warning: faults are still collected, and the pointer stays null, so whoever uses it has
  // to test it.
  if (p_LD->recoge_faltas && p_LD->p_mag_tipofalta == nullptr) {
    MensajeBox("recoge_faltas pero num_mag_tipofalta=%d no existe!!", p_LD->num_mag_tipofalta);
  }
  if (p_LD->recoge_faltas && p_LD->p_mag_tipodisparo == nullptr) {
    MensajeBox("recoge_faltas pero num_mag_tipodisparo=%d no existe!!", p_LD->num_mag_tipodisparo);
  }

  // The batch measurement command reads no settings: their option lists from
  // the device's tables are not needed.
  if (!EsComandoGETMEAS()) {
    RellenaOpcionesAjustesMed(p_LD);
    RellenaOpcionesAjustesSen(p_LD);
  }

  TrazaPrintf("ModificaTextos_SA_SD_Estado");
  ModificaTextos_SA_SD_Estado(p_LD);
  // Once per signal: the look-up reports a signal without a text.
  for (int32_t i = 0; p_LD->p_rec_sens != nullptr && i < p_LD->n_rec_sens; ++i) {
    DameTextoSenialUniv(p_LD, p_LD->p_rec_sens[i].num_sen_univ, false);
  }

  // Must run before the lines below: it works out hay_estados_con_factor, which they read, and
  // clears two flags that they set again.
  TesteaYEstableceVinculaciones(p_LD);
  TrazaPrintf("Sale de TesteaYEstableceVinculaciones");

  // Without con_rel_transf nothing is left pending. con_RT_pulsado is cleared only if, in
  // addition, no status value is scaled by a setting; otherwise it keeps the true it was given at
  // the start of the build.
  if (!p_LD->con_rel_transf) {
    p_LD->reltrans_HAZ_pendientes = false;
    TrazaPrintf("reltrans_HAZ_pendientes");
    if (!p_LD->hay_estados_con_factor) {
      p_LD->con_RT_pulsado = false;
      TrazaPrintf("con_RT_pulsado");
    }
  }
  p_LD->cur_tab = 0;
  p_LD->tot_diffs = 0;
  p_LD->hay_ajustes_remotos = true;
  p_LD->hay_ajustes_nuevos = true;
  // A missing session counts as normal communications; only an emulation session gets the emulated
  // state.
  p_LD->status_comms = ses != nullptr && ses->tipo == SES_EMULACION ? COMMS_EMULA : COMMS_BIEN;

  TrazaPrintf("A GetDevicePasaAConexion_pLD");
  // Done once the record is filled in and the links are set, so that the protocol object never
  // sees a half-built device. DescartaLD undoes it.
  g.AsignaLD(p_LD, p_LD->clave_LD, ses);
  TrazaPrintf("D GetDevicePasaAConexion_pLD");

  LeeAjustesDesdeCSVdeCID(p_LD);

  BorraTextoEstado();
  Marca("ii");
  TrazaPrintf("BorraCartelComms");
  TrazaPrintf("BorraCartelComms 2");
}

bool ConstruyeLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_EXT* p_ses) {
  SESION_INT* ses = p_ses != nullptr ? p_ses->p_ses_int : nullptr;
  // The second phase runs only if the first one succeeded, as it works on the trees and the key
  // stored there. On failure the partly filled record is left for the caller to release.
  const bool hecho = ConstruyeIdentidadYArboles(p_LD, clave, p_ses, ses) && ConstruyeTablasYConfiguracion(p_LD, ses);
  if (hecho) {
    CompletaRegistro(p_LD, ses);
  } else {
    BorraTextoEstado();
  }
  return hecho;
}

// What the session needs of a device once it is in the session's list.
bool CompletaEnSesion(LOGICAL_DEVICE* p_LD, SESION_INT* ses, int32_t modo) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  if (p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ) {
    if (!ConstruyeTablaSeleccion(p_LD, ses, modo)) return false;
  } else {
    // Other device types have no selection table; the empty values are written out so that count
    // and pointer agree.
    p_LD->num_s_m = 0;
    p_LD->p_s_m = nullptr;
    p_LD->muestra_seniales = false;
  }

  TrazaPrintf("InicializaInformacionColectiva");
  if (p_LD->p_grp_ajs != nullptr) {
    TextoEstado(-1, -1, Traduce("Inicializa información colectiva"));
    InicializaInformacionColectiva(p_LD->p_grp_ajs);
    BorraTextoEstado();
  }
  TrazaPrintf("TesteaFinal");
  // Runs only now because it questions the profile through the session, after the record was
  // handed to the protocol object. It also comes before the settings texts are modified.
  TesteaFinal(p_LD);
  if (p_LD->p_grp_ajs != nullptr) ModificaTextos_SA_SD_SC_Ajustes(p_LD);
  TrazaPrintf("InicializaEstadosConcatenados");
  InicializaEstadosConcatenados(p_LD);

  // Emulated modular devices keep every card position: nothing is there to
  // report which are fitted.
  if (p_LD->tipo_equipo == TIPO_XUM && (ses == nullptr || ses->tipo != SES_EMULACION)) {
    CogeMatricula(p_LD);
    DescartaSegunMatricula(p_LD);
    if (p_LD->p_grp_ajs != nullptr) {
      // The flat list was made before cards were discarded and may still point to elements that
      // are gone, so it is released and built again from what remains. Passing false keeps the
      // group marks as they were.
      LiberaListaAgrAju(p_LD->p_grp_ajs);
      if (!IniciaListaRaiz(p_LD->p_grp_ajs, false)) return false;
    }
  }

  if (p_LD->recoge_sincrofasores) {
    // The request is made only for users with the consultation level. Otherwise the permission
    // check is called and its result ignored: the device is completed without that configuration.
    if (TieneNivelConsulta()) {
      // The wait cursor lasts until the end of this block, including the request to the device.
      const platform::ScopedCursor cursor(platform::kCursorEspera);
      char texto[128];
      std::snprintf(texto, sizeof texto, "%s-%d", Traduce("Pet.syncrophasors"), 5);
      TextoEstado(-1, -1, texto);
      TrazaPrintf("%s", texto);
      g.TieneCfgSincrofasores(5, p_LD->clave_LD, ses);
      BorraTextoEstado();
    } else {
      CompruebaPermiso(NIVEL_CONSULTA);
    }
  }
  return true;
}

// A device being dropped is taken back from its protocol object first.
void DescartaLD(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  // The key is read from the record, so the protocol object must be told before the record is
  // released. The call is skipped when the session has no device entry or no protocol object.
  const PAR_EQ* e = DameEquipoSesionLD(p_LD);
  if (e != nullptr && e->p_protocolo != nullptr) PreguntasGestor().AsignaLD(nullptr, p_LD->clave_LD, ses);
  LiberaEquipoLD(p_LD);
}

}  // namespace

// ---- trees

GRUPO_ESTADO* ConstruyeArbolEstado(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  // The answer about the root is dropped, so for callers of these three functions null may mean a
  // profile without that tree or a lack of memory.
  bool raiz = false;
  return ConstruyeArbol<GRUPO_ESTADO>(p_LD, ses, &raiz);
}

// Gives the bare tree: the root's element list is not built here, unlike in the device build.
GRUPO_AJUSTES* ConstruyeArbolAjustes(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  bool raiz = false;
  return ConstruyeArbol<GRUPO_AJUSTES>(p_LD, ses, &raiz);
}

GRUPO_ACCIONES* ConstruyeArbolAcciones(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  bool raiz = false;
  return ConstruyeArbol<GRUPO_ACCIONES>(p_LD, ses, &raiz);
}

GRUPO_ESTADO* ConstruyeGrupoEstado(const char* acro, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                                   SESION_INT* ses, GRUPO_ESTADO* p_padre) {
  return ConstruyeGrupo<GRUPO_ESTADO>(acro, nivel, orden, p_LD, ses, p_padre);
}

GRUPO_AJUSTES* ConstruyeGrupoAjustes(const char* acro, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                                     SESION_INT* ses, GRUPO_AJUSTES* p_padre) {
  return ConstruyeGrupo<GRUPO_AJUSTES>(acro, nivel, orden, p_LD, ses, p_padre);
}

// Takes no order, as action groups do not keep one; the template gets a fixed 0.
GRUPO_ACCIONES* ConstruyeGrupoAcciones(const char* acro, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                                       GRUPO_ACCIONES* p_padre) {
  return ConstruyeGrupo<GRUPO_ACCIONES>(acro, nivel, 0, p_LD, ses, p_padre);
}

// The profile's answer decides between a group and a single node. False is kept for lack of
// memory. An unknown kind is reported and gives true with an empty entry, so that the caller skips
// that child and carries on with its siblings.
bool ConstruyeHijoEstado(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                         SESION_INT* ses, GRUPO_ESTADO* p_padre) {
  *hijo = ELEM_AGR{};
  const int32_t tipo = PreguntasGestor().TipoElementoEstado(acro, p_LD != nullptr ? p_LD->clave_LD : "", ses);
  void* p = nullptr;
  if (tipo == D_GRUPO_ESTADO) {
    p = ConstruyeGrupoEstado(acro, nivel, orden, p_LD, ses, p_padre);
  } else if (tipo == D_ESTADO) {
    p = ConstruyeEstado(acro, nivel, p_LD, ses, p_padre);
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return true;
  }
  // The entry is written only after this test, so on failure the caller sees an empty one and
  // hangs nothing.
  if (p == nullptr) return false;
  *hijo = ELEM_AGR{tipo, p};
  return true;
}

// Same contract as the status version, but here the position among the siblings is also passed to
// single settings, not just to groups.
bool ConstruyeHijoAjustes(const char* acro, ELEM_AGR* hijo, int32_t nivel, int32_t orden, LOGICAL_DEVICE* p_LD,
                          SESION_INT* ses, GRUPO_AJUSTES* p_padre) {
  *hijo = ELEM_AGR{};
  const int32_t tipo = PreguntasGestor().TipoElementoAjustes(acro, p_LD != nullptr ? p_LD->clave_LD : "", ses);
  void* p = nullptr;
  if (tipo == D_GRUPO_AJUSTES) {
    p = ConstruyeGrupoAjustes(acro, nivel, orden, p_LD, ses, p_padre);
  } else if (tipo == D_AJUSTE) {
    p = ConstruyeAjuste(acro, nivel, orden, p_LD, ses, p_padre);
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return true;
  }
  if (p == nullptr) return false;
  *hijo = ELEM_AGR{tipo, p};
  return true;
}

// Same contract again, without a position.
bool ConstruyeHijoAcciones(const char* acro, ELEM_AGR* hijo, int32_t nivel, LOGICAL_DEVICE* p_LD, SESION_INT* ses,
                           GRUPO_ACCIONES* p_padre) {
  *hijo = ELEM_AGR{};
  const int32_t tipo = PreguntasGestor().TipoElementoAcciones(acro, p_LD != nullptr ? p_LD->clave_LD : "", ses);
  void* p = nullptr;
  if (tipo == D_GRUPO_ACCIONES) {
    p = ConstruyeGrupoAcciones(acro, nivel, p_LD, ses, p_padre);
  } else if (tipo == D_ACCION) {
    p = ConstruyeAccion(acro, nivel, p_LD, ses, p_padre);
  } else {
    ASERCION_TEXTO(false, "FALSE");
    return true;
  }
  if (p == nullptr) return false;
  *hijo = ELEM_AGR{tipo, p};
  return true;
}

// ---- devices

bool ConstruyeTablaSeleccion(LOGICAL_DEVICE* p_LD, SESION_INT* ses, int32_t modo) {
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  TrazaPrintf("D indice_mudo");
  // A missing table counts as empty, whatever its count says.
  const int32_t n_sens = p_LD->p_rec_sens != nullptr && p_LD->n_rec_sens > 0 ? p_LD->n_rec_sens : 0;
  const int32_t n_mags = p_LD->p_rec_mags != nullptr && p_LD->n_rec_mags > 0 ? p_LD->n_rec_mags : 0;
  // Signals come first and magnitudes after them: with 30 signals and 10 magnitudes there are 40
  // rows, row 30 is magnitude 0 and row 39 is magnitude 9.
  p_LD->num_s_m = n_sens + n_mags;
  ASERCION_TEXTO(p_LD->num_s_m != 0, "pLD->num_s_m != 0");
  p_LD->p_s_m = nullptr;
  if (p_LD->num_s_m > 0) {
    p_LD->p_s_m = Asigna<FILA_SENIAL>(static_cast<std::size_t>(p_LD->num_s_m));
    if (p_LD->p_s_m == nullptr) {
      ASERCION_TEXTO(false, "pLD->p_s_m != NULL");
      // Put back to 0 so that the count does not announce rows that were never allocated.
      p_LD->num_s_m = 0;
      return false;
    }
  }
  TrazaPrintf("D2 indice_mudo");
  // Built once before the loop, which then needs no walk of the status list for each row.
  const INDICE_SENIALES_ESTADO indice = IndexaSenialesEstado(p_LD);
  for (int32_t k = 0; k < p_LD->num_s_m; ++k) {
    FILA_SENIAL& fila = p_LD->p_s_m[k];
    const bool es_senial = k < n_sens;
    fila.tipo = es_senial ? 0 : 1;
    fila.ind_sen_o_mag = es_senial ? k : k - n_sens;
    // Filler that is replaced when the row has a status element. It must be written before the
    // link, which would otherwise lose its acronym.
    CopiaTexto(fila.acronimo, "********************");
    EnlazaFilaSeleccionEstado(&fila, p_LD, indice);
    if (es_senial) {
      ASERCION_TEXTO(fila.ind_sen_o_mag < p_LD->n_rec_sens, "indice < pLD->n_rec_sens");
      const REC_SEN& s = p_LD->p_rec_sens[fila.ind_sen_o_mag];
      fila.num_univ = s.num_sen_univ;
      fila.num_part = s.num_sen_part;
      CopiaTexto(fila.texto, DameTextoSenialUniv(p_LD, s.num_sen_univ, true));
    } else {
      ASERCION_TEXTO(fila.ind_sen_o_mag < p_LD->n_rec_mags, "indice < pLD->n_rec_mags");
      const REC_MAG& m = p_LD->p_rec_mags[fila.ind_sen_o_mag];
      fila.num_univ = m.num_univ;
      fila.num_part = m.num_part;
      fila.valores_mag[0] = m.tipo_mag;
      fila.valores_mag[1] = m.num_decs;
      std::string texto;
      DameTextoMagnitudUniv(p_LD, &texto, m.num_univ, true);
      CopiaTexto(fila.texto, texto);
    }
    // Rows without a status element get their acronym from the profile instead, by universal
    // number, so num_univ has to be filled in above first.
    if (fila.ind_estado == -1) {
      g.NombreAjuste(fila.acronimo, sizeof fila.acronimo, fila.num_univ, p_LD->clave_LD, ses);
      fila.acronimo[sizeof fila.acronimo - 1] = '\0';
    }
    if (k + 1 == n_sens) TrazaPrintf("D3 indice_mudo");
  }
  TrazaPrintf("D4 indice_mudo");
  p_LD->campo_orden_s_m = 1;
  p_LD->orden_ascendente_s_m = true;
  const int32_t tipo_sesion = ses != nullptr ? ses->tipo : -1;
  // Shown in every simulation session, and in a PROCOME30 session only with modo 1; an empty table
  // is never shown.
  p_LD->muestra_seniales =
      p_LD->num_s_m != 0 && (tipo_sesion == SES_SIMULACION || (tipo_sesion == SES_PROCOME30 && modo == 1));
  return true;
}

// On false the record is not released; that is left to the caller, as AnadeLDsSesion does with
// DescartaLD.
bool InicializaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_EXT* p_ses) {
  if (p_LD == nullptr) return false;
  return ConstruyeLD(p_LD, clave, p_ses);
}

// Works as all or nothing: either every device of the session is added and completed, or the list
// goes back to the size it had.
bool AnadeLDsSesion(SESION_EXT* p_ses, int32_t modo) {
  if (p_ses == nullptr) return false;
  const PREGUNTAS_GESTOR& g = PreguntasGestor();
  SESION_INT* ses = p_ses->p_ses_int;
  g.NombreSesion(p_ses->nombre_ses, sizeof p_ses->nombre_ses, ses);
  p_ses->nombre_ses[sizeof p_ses->nombre_ses - 1] = '\0';
  g.DescripcionSesion(p_ses->descripcion_ses, sizeof p_ses->descripcion_ses, ses);
  p_ses->descripcion_ses[sizeof p_ses->descripcion_ses - 1] = '\0';
  ASERCION_TEXTO(p_ses->p_lds != nullptr, "p_ses->p_lds != NULL");
  if (p_ses->p_lds == nullptr) return false;

  const int32_t num = g.NumLDs(ses);
  char* claves = g.ListaLDs(ses);
  // A session without devices is a success even when no key list came back; a missing list is an
  // error only if devices were announced.
  bool hecho = num <= 0 || claves != nullptr;
  ASERCION_TEXTO(hecho, "LDsRef != NULL");
  // Marks where this call's devices begin, so that a failure leaves the earlier ones alone.
  const std::size_t previos = p_ses->p_lds->size();
  const char* clave = claves;
  // The keys are packed one after another like the children's acronyms. The condition on hecho
  // also ends the loop when completing the last device failed.
  for (int32_t i = 0; hecho && i < num; ++i, clave += std::strlen(clave) + 1) {
    LOGICAL_DEVICE* p_LD = FallaAsignacion() ? nullptr : CreaLD();
    if (p_LD == nullptr) {
      ASERCION_TEXTO(false, "pLD != NULL");
      hecho = false;
      break;
    }
    hecho = InicializaLD(p_LD, clave, p_ses);
    TrazaPrintf("D InicializaLD");
    if (!hecho) {
      // This device is not in the session's list yet, so the clean-up at the end would miss it and
      // it has to be dropped here.
      DescartaLD(p_LD, ses);
      break;
    }
    p_LD->rec_env.Inicializa();
    try {
      // Growing the list can throw, and the device would then belong to no one, so the exception
      // is caught here and turned into an ordinary failure.
      p_ses->p_lds->push_back(p_LD);
    } catch (const std::bad_alloc&) {
      ASERCION_TEXTO(false, "push_back");
      DescartaLD(p_LD, ses);
      hecho = false;
      break;
    }
    TrazaPrintf("D push_back");
    // The device is already in the list, so a failure here needs no release of its own: the loop
    // ends and the clean-up below reaches it.
    hecho = CompletaEnSesion(p_LD, ses, modo);
  }
  TrazaPrintf("A free(LDsRef)");
  std::free(claves);
  TrazaPrintf("D free(LDsRef)");

  if (!hecho) {
    // If the list held 2 devices, one was added and the next failed, previos is 2: the device at
    // index 2 is dropped and the list is cut back to 2. Shrinking only removes the pointers, so
    // the devices must be released first.
    for (std::size_t i = previos; i < p_ses->p_lds->size(); ++i) DescartaLD((*p_ses->p_lds)[i], ses);
    p_ses->p_lds->resize(previos);
  }
  return hecho;
}

// Counts the allocations that consult the hook, which are those of Asigna, NuevaLista and the
// creation of devices. Zero or a negative number turns it off. The counter is global and is not
// reset by a build, so one that was not reached carries over to the next build.
void FijaFalloAsignacionConstruccion(int64_t n) {
  g_fallo_asignacion = n > 0 ? n : 0;
}
