/*
 * Indexes the named blocks of a CFG text file, reads the known ones into an LD_CFP record and
 * merges that record into a LOGICAL_DEVICE. Reading goes from the index to a block's position,
 * then to the readers of user groups, texts, resources and file set; a block the file lacks leaves
 * its members of the record unset. Merging appends or overwrites resource records in the device's
 * tables, then copies the user groups into new nodes hung from the state, settings and action
 * trees. The order matters twice: texts are read before the resources that receive them, and the
 * resources are merged before the action groups, whose logic commands look in the device's command
 * table. The tables grow through realloc and the nodes are released with free, while LD_CFP and
 * its text table use new and delete.
 */
#include "profiles/fichero_cfg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/estados_acciones.h"
#include "model/fechas.h"
#include "model/lista_elementos.h"
#include "model/nodos_ajuste.h"
#include "profiles/campos_perfil.h"
#include "profiles/formato_perfil.h"
#include "profiles/info_adic_empaquetada.h"

namespace {

// A longer line is indexed in pieces of this many characters, each taken as
// a line of its own.
constexpr std::size_t kCaracteresLineaCfg = 249;
// Whatever its acronym, a logic command of a user group starts at this
// option.
constexpr int32_t kValorMandoUsuario = 226;

// The length is bounded by the field because a name that fills it completely may have no
// terminating null.
std::string_view Nombre(const BLOQUE_CFG& b) { return std::string_view(b.nombre, strnlen(b.nombre, sizeof b.nombre)); }

// The position of a block and the number of its header line, counted in the
// stream itself. False, after the assertion, when the stream ends before the
// position (an index of another, longer version of the file).
bool UbicaBloqueCfg(CFlujoTexto& f, const BLOQUE_CFG& b, UBICACION_BLOQUE& ubicacion) {
  // A negative position is treated like one past the end: same assertion, same false, and the
  // output argument is left as it was.
  if (!f.Situa(0) || b.posicion < 0) {
    ASERCION_TEXTO(false, "!feof(fp)");
    return false;
  }
  int32_t linea = 1;
  for (int64_t i = 0; i < b.posicion; ++i) {
    const int c = f.Lee();
    if (c == CFlujoTexto::kFin) {
      ASERCION_TEXTO(false, "!feof(fp)");
      return false;
    }
    if (c == '\n') ++linea;
  }
  ubicacion = {b.posicion, linea};
  return true;
}

// Sets the stream on the first data character of the named block; false
// when the file lacks the block or it cannot be reached.
bool SituaBloqueCfg(CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice, const char* nombre, int& linea) {
  const BLOQUE_CFG* b = BuscaBloqueCfg(indice, nombre);
  UBICACION_BLOQUE ubicacion{};
  // The test for null must come first, since the block is dereferenced to locate it. An absent
  // block gives false without any message from here.
  if (b == nullptr || !UbicaBloqueCfg(f, *b, ubicacion)) return false;
  return SituaEnBloque(f, ubicacion, linea);
}

// The position of the named block for the readers that place themselves.
bool UbicacionCfg(CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice, const char* nombre, UBICACION_BLOQUE& u) {
  const BLOQUE_CFG* b = BuscaBloqueCfg(indice, nombre);
  // On false the caller must not use u: it is filled only when the position was reached.
  return b != nullptr && UbicaBloqueCfg(f, *b, u);
}

// The keyword that opens a user group line; false (after the separator's
// messages, if any) when the line does not start with it.
bool LeeClaveGrupo(CFlujoTexto& f, const char* clave, int& linea, int& campo) {
  std::string texto;
  // The comparison is exact and the text has already been consumed, so after a false the caller
  // cannot try another keyword on the same line.
  return LeeTextoPrc(f, texto, linea, campo, MODO_SEPARADOR) && texto == clave;
}

// Groups are recognised by position, not by name: the first GRUPOESTADO goes to p_grp_est_1 and
// the second to p_grp_est_2. The first line without the keyword ends the reading and keeps what
// was read so far.
void LeeEstado61850(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice) {
  int linea = 0;
  if (!SituaBloqueCfg(f, indice, "ESTADO_61850", linea)) return;
  ConjuntoAcronimos acros;
  int campo = 1;
  for (GRUPO_ESTADO_PRC** g : {&p->p_grp_est_1, &p->p_grp_est_2}) {
    if (!LeeClaveGrupo(f, "GRUPOESTADO", linea, campo)) return;
    *g = LeeAgrEst(f, acros, linea, campo, 2, nullptr);
    // The two groups may share acronyms.
    acros.clear();
  }
}

// Fills the groups in file order: 1 and 2, then 3, 4 and 5 if the block goes on. The member number
// therefore says where the group stood in the block, and IncorporaFicheroCfg ties each one to its
// path in the settings tree.
void LeeAjustes61850(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice) {
  int linea = 0;
  if (!SituaBloqueCfg(f, indice, "AJUSTES_61850", linea)) return;
  ConjuntoAcronimos acros;
  int campo = 1;
  for (GRUPO_AJUSTES_PRC** g : {&p->p_grp_ajs_1, &p->p_grp_ajs_2}) {
    if (!LeeClaveGrupo(f, "GRUPOAJUSTES", linea, campo)) return;
    *g = LeeAgrupacionAjs(f, acros, linea, campo, 2, nullptr);
    // Each group starts with an empty acronym set, so an acronym may appear again in another
    // group.
    acros.clear();
  }
  // Two groups may close the block; a third one makes five.
  std::string texto;
  // The keyword is read here as a bare field instead of through LeeClaveGrupo, because a block
  // that ends after two groups is normal and must not produce the separator's messages.
  if (!LeeCampo(f, texto, kTamCampoPerfil)) return;
  LimpiaTextoPerfil(texto);
  // The order of the test matters: the separator is taken only after the keyword has matched, so
  // other text returns before a separator is looked for.
  if (texto != "GRUPOAJUSTES" || !CogeSeparador(f, linea, campo)) return;
  // The keyword, field 1, was read by hand, so the field number is set by hand to the one that
  // follows it.
  campo = 2;
  p->p_grp_ajs_3 = LeeAgrupacionAjs(f, acros, linea, campo, 2, nullptr);
  acros.clear();
  // Having found a third group, the reader expects two more, and for these a missing keyword goes
  // through LeeClaveGrupo with its usual messages.
  for (GRUPO_AJUSTES_PRC** g : {&p->p_grp_ajs_4, &p->p_grp_ajs_5}) {
    if (!LeeClaveGrupo(f, "GRUPOAJUSTES", linea, campo)) return;
    *g = LeeAgrupacionAjs(f, acros, linea, campo, 2, nullptr);
    acros.clear();
  }
}

// Reads up to two action groups. Unlike the state and settings readers it never clears the acronym
// set between them.
void LeeManiobras61850(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice) {
  int linea = 0;
  if (!SituaBloqueCfg(f, indice, "MANIOBRAS_61850", linea)) return;
  // One acronym set for both groups: an action may not be in the two.
  ConjuntoAcronimos acros;
  int campo = 1;
  if (!LeeClaveGrupo(f, "GRUPOACCIONES", linea, campo)) return;
  p->p_grp_acs_1 = LeeArbolAccionesPrc(f, acros, linea, campo, 0, nullptr);
  // The second group opens a new line, so the field count starts again at 1 for its messages.
  campo = 1;
  if (!LeeClaveGrupo(f, "GRUPOACCIONES", linea, campo)) return;
  p->p_grp_acs_2 = LeeArbolAccionesPrc(f, acros, linea, campo, 0, nullptr);
}

// The record becomes the owner of the text table; LiberaFicheroCfg deletes it unless
// IncorporaFicheroCfg has handed it to the device first.
void LeeTextosCfg(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice) {
  UBICACION_BLOQUE u{};
  if (UbicacionCfg(f, indice, "CFG_TEXTOS", u)) p->p_textos = LeeBloqueTextos(f, u).release();
}

// Passes the record's text table to the resource reader, so LeeTextosCfg has to run before on the
// same record; without a CFG_TEXTOS block that pointer is whatever the record already held.
void LeeRecursosCfg(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice, bool fileset) {
  UBICACION_BLOQUE u{};
  if (UbicacionCfg(f, indice, "CFG_RECURSOS", u)) p->p_recursos = LeeBloqueRecursos(f, u, p->p_textos, fileset);
}

void LeeFileSetCfg(LD_CFP* p, CFlujoTexto& f, const INDICE_BLOQUES_CFG& indice) {
  UBICACION_BLOQUE u{};
  if (UbicacionCfg(f, indice, "FILESET", u)) p->p_fileset = LeeBloqueFileSet(f, u);
}

// Runs a block reader on the file at path, opened anew.
template <class Lector>
void ConFicheroCfg(const std::string& path, Lector lector) {
  // The stream lives only for the call to the reader. If the file does not open, the reader is not
  // run, nothing is reported here and the record stays unchanged.
  CFlujoTexto f;
  if (f.Abre(path)) lector(f);
}

// ---- building device nodes from user groups

bool EsTipoAjusteUsuario(int32_t tipo_aj) {
  // The list must stay in step with the types that ConvierteInfoAdicAjustePrc and
  // LeeInfoAdicAjuste can handle for a user group, since CreaNodoAjuste sends them exactly the
  // types accepted here.
  switch (tipo_aj) {
    case DBOOL:
    case DBITSIMPLE:
    case DFLOAT:
    case DFACTOR_DE_FLOAT:
    case DBYTEENUM:
    case DWORDENUM:
    case DDWORDENUM:
    case DDWORDENUM_MED:
    case DDWORDENUM_SEN:
    case DDWORDENUM_RESET:
    case DOS8XASCII:
    case DINT32:
      return true;
    default:
      return false;
  }
}

// Builds a device setting from a profile setting. The common fields are copied directly; the
// type's descriptor is packed into a byte block and read back from it into the node. The result is
// null when the type is not accepted, memory runs out or no descriptor comes out, and
// CopiaArbolAjustes then goes on without that setting.
NODO_AJUSTE* CreaNodoAjuste(const AJUSTE_PRC* a, int32_t orden, GRUPO_AJUSTES* p_grp) {
  // The model has no value rules for the other types in a user group: such a
  // setting is reported and left out rather than kept without its record.
  if (!EsTipoAjusteUsuario(a->tipo_aj)) {
    ASERCION_TEXTO(false, "FALSE");
    return nullptr;
  }
  auto* n = NuevoRegistro<NODO_AJUSTE>();
  if (n == nullptr) {
    ASERCION_TEXTO(false, "p_aju != NULL");
    return nullptr;
  }
  LOGICAL_DEVICE* p_LD = p_grp->p_LD;
  n->nivel = p_grp->nivel + 1;
  n->orden = orden;
  n->p_grp_aju = p_grp;
  n->p_LD = p_LD;
  CopiaTextoCampo(n->acro_aju, a->acro_aju);
  // The profile's own text is kept in texto_prf; texto gets the translation, or the same profile
  // text when there is none.
  CopiaTextoCampo(n->texto_prf, a->texto);
  const char* traducido = TraduceDato(a->texto);
  CopiaTextoCampo(n->texto, traducido != nullptr ? traducido : a->texto);
  CopiaTextoCampo(n->acro_unids, a->texto_unids);
  n->tiene_tablas = a->tiene_tablas != 0;
  n->tipo_aj = a->tipo_aj;
  // A setting with tables needs one value record per table: with n_tablas = 4 the descriptor is
  // read for 4 copies. Without tables, or after the assertion when the device is null or has no
  // tables, it is 1.
  int32_t copias = 1;
  if (n->tiene_tablas) {
    const int32_t n_tablas = p_LD != nullptr ? p_LD->n_tablas : 0;
    ASERCION_TEXTO(n_tablas > 0, "n_tablas > 0");
    if (n_tablas > 0) copias = n_tablas;
  }
  std::vector<uint8_t> bloque;
  // The block is a local buffer, needed only until LeeInfoAdicAjuste has filled the node's
  // descriptor.
  const int32_t tam = ConvierteInfoAdicAjustePrc(bloque, a);
  LeeInfoAdicAjuste(n->tipo_aj, bloque.data(), tam, copias, &n->inf_adic, p_LD);
  // A node without a descriptor must not reach the tree. Nothing hangs from it yet, so freeing the
  // record itself is enough.
  if (n->inf_adic.p == nullptr) {
    std::free(n);
    return nullptr;
  }
  return n;
}

// Builds a device state in the same way as CreaNodoAjuste: common fields first, then the type's
// data through a packed block. Null means that the state is left out of its group.
NODO_ESTADO* CreaNodoEstado(const ESTADO_PRC* e, GRUPO_ESTADO* p_grp) {
  // This type is refused before anything is allocated, so there is nothing to free on this path.
  if (e->tipo_est == EENTERO_ENUM_TEXTO) {
    ASERCION_TEXTO(false, "tipo_est != EENTERO_ENUM_TEXTO");
    return nullptr;
  }
  auto* n = NuevoRegistro<NODO_ESTADO>();
  if (n == nullptr) {
    ASERCION_TEXTO(false, "p_est != NULL");
    return nullptr;
  }
  n->nivel = p_grp->nivel + 1;
  n->p_padre = p_grp;
  n->p_LD = p_grp->p_LD;
  CopiaTextoCampo(n->acro_est, e->acro);
  // Both text fields receive the profile text as it stands; unlike a setting, a state is not
  // translated here.
  CopiaTextoCampo(n->texto_prf, e->texto);
  CopiaTextoCampo(n->texto, e->texto);
  CopiaTextoCampo(n->acro_Unids_data_est, e->texto_unids);
  n->atributo = e->atributo;
  n->tipo_est = e->tipo_est;
  n->num_senial_SA = -1;
  n->num_senial_SD = -1;
  n->factor = 1.0f;
  // Two unit texts are not real units but keywords that say where the unit comes from: UNIDBIT
  // uses a single acronym, UNIDGRUPO two lists of them. With other units those acronyms and the
  // bit texts are not copied.
  const bool unid_bit = std::strcmp(e->texto_unids, "UNIDBIT") == 0;
  const bool unid_grupo = std::strcmp(e->texto_unids, "UNIDGRUPO") == 0;
  if (unid_bit) CopiaTextoCampo(n->acro_ajuste_unidbit, e->acro_unid_bit);
  // The counts are limited to the size of the node's arrays because the loops below index with
  // them: a count of -3 becomes 0, and one above the maximum becomes the maximum.
  n->num_acros_UNIDGRUPO = std::clamp(e->num_acros_unid_grupo, 0, kMaxAcrosUnidGrupo);
  n->num_acros_UNIDGRUPO_referenciados = std::clamp(e->num_acros_unid_grupo_refs, 0, kMaxAcrosUnidGrupoRefs);
  if (unid_grupo) {
    for (int32_t i = 0; i < n->num_acros_UNIDGRUPO; ++i) CopiaTextoCampo(n->acros_UNIDGRUPO[i], e->acros_unid_grupo[i]);
    for (int32_t i = 0; i < n->num_acros_UNIDGRUPO_referenciados; ++i) {
      CopiaTextoCampo(n->acros_UNIDGRUPO_referenciados[i], e->acros_unid_grupo_refs[i]);
    }
  }
  // The two keywords share this pair of texts, one for the bit at 0 and one for the bit at 1.
  if (unid_bit || unid_grupo) {
    CopiaTextoCampo(n->texto_bit0, e->textos_bit[0]);
    CopiaTextoCampo(n->texto_bit1, e->textos_bit[1]);
  }
  std::vector<uint8_t> bloque;
  const int32_t tam = ConvierteInfoAdicEstadoPrc(bloque, e);
  LeeInfoAdicEstado(n->tipo_est, bloque.data(), tam, &n->inf_adic);
  if (n->inf_adic.p == nullptr) {
    std::free(n);
    return nullptr;
  }
  return n;
}

// Builds a device action from a profile action, again through a packed block. The group must
// already have its p_LD, because the reader of the action's data is given that device.
NODO_ACCION* CreaNodoAccion(const ACCION_PRC* a, GRUPO_ACCIONES* p_grp) {
  auto* n = NuevoRegistro<NODO_ACCION>();
  if (n == nullptr) {
    ASERCION_TEXTO(false, "p_acc != NULL");
    return nullptr;
  }
  n->nivel = p_grp->nivel + 1;
  n->p_padre = p_grp;
  n->p_LD = p_grp->p_LD;
  CopiaTextoCampo(n->acro_acc, a->acro);
  n->tipo_acc = a->tipo_acc;
  std::vector<uint8_t> bloque;
  const int32_t tam = ConvierteInfoAdicAccionPrc(bloque, a);
  // A logic command takes its text from the device's command table here.
  LeeInfoAdicAccion(n->tipo_acc, bloque.data(), tam, &n->inf_adic, n->p_LD);
  if (n->inf_adic.p == nullptr) {
    std::free(n);
    return nullptr;
  }
  // This replaces the value the reader has just set, so it must come after the read. The check on
  // the type also guards the access, since inf_adic is reached through the member for logic
  // commands.
  if (n->tipo_acc == A_MANDO_LOGICO) n->inf_adic.p_adic_AMandoLogico->valor = kValorMandoUsuario;
  return n;
}

// Appends a child; a child that cannot be appended is freed.
template <class Nodo, class Libera>
void AnadeHijo(ELEM_AGR** hijos, int32_t* num, int32_t tipo, Nodo* p, Libera libera) {
  // A null child has already been reported by the function that should have created it; skipping
  // it here lets the caller continue with its siblings.
  if (p == nullptr) return;
  // Once appended, the child belongs to the list and libera must not be called on it.
  if (AnadeHijoAgr(hijos, num, tipo, p)) return;
  ASERCION_TEXTO(false, "hijos != NULL");
  libera(p);
}

// ---- hanging user groups

void* BuscaPadre(GRUPO_AJUSTES* r, const char* acro, int32_t* tipo) { return BuscaElemAgrAju(acro, r, tipo); }
void* BuscaPadre(GRUPO_ESTADO* r, const char* acro, int32_t* tipo) { return BuscaElemAgrEst(acro, r, tipo); }
void* BuscaPadre(GRUPO_ACCIONES* r, const char* acro, int32_t* tipo) { return BuscaElemAgrAcc(acro, r, tipo, 0); }

// These overloads give the three trees one set of names, so that InsertaGrupoUsuario and
// MarcaGrupoUsuario can be written once and the pointer type selects the tree's own function. A
// new kind of tree needs an overload of each.
void IniciaLista(GRUPO_AJUSTES* g) { IniciaListaAgrAju(g); }
void IniciaLista(GRUPO_ESTADO* g) { IniciaListaAgrEst(g); }
void IniciaLista(GRUPO_ACCIONES* g) { IniciaListaAgrAcc(g); }
void LiberaLista(GRUPO_AJUSTES* g) { LiberaListaAgrAju(g); }
void LiberaLista(GRUPO_ESTADO* g) { LiberaListaAgrEst(g); }
void LiberaLista(GRUPO_ACCIONES* g) { LiberaListaAgrAcc(g); }
void Cuelga(GRUPO_AJUSTES* p, GRUPO_AJUSTES* h) { CuelgaGrupoAju(p, h); }
void Cuelga(GRUPO_ESTADO* p, GRUPO_ESTADO* h) { CuelgaGrupoEst(p, h); }
void Cuelga(GRUPO_ACCIONES* p, GRUPO_ACCIONES* h) { CuelgaGrupoAcc(p, h); }
// A user group is created at level 0, with no parent; its place in the tree is settled later by
// Cuelga.
GRUPO_AJUSTES* CreaNodo(const GRUPO_AJUSTES_PRC* p, LOGICAL_DEVICE* ld) { return CreaNodoAgrAju(p, 0, 0, nullptr, ld); }
GRUPO_ESTADO* CreaNodo(const GRUPO_ESTADO_PRC* p, LOGICAL_DEVICE* ld) { return CreaNodoAgrEst(p, 0, 0, nullptr, ld); }
GRUPO_ACCIONES* CreaNodo(const GRUPO_ACCIONES_PRC* p, LOGICAL_DEVICE* ld) { return CreaNodoAgrAcc(p, 0, nullptr, ld); }
// The pointer serves only to choose the overload and is not dereferenced.
constexpr int32_t TipoGrupo(const GRUPO_AJUSTES*) { return D_GRUPO_AJUSTES; }
constexpr int32_t TipoGrupo(const GRUPO_ESTADO*) { return D_GRUPO_ESTADO; }
constexpr int32_t TipoGrupo(const GRUPO_ACCIONES*) { return D_GRUPO_ACCIONES; }

// Marks every group of a group's element list as hung from the CFG file.
template <class G>
void MarcaGrupoUsuario(G* g) {
  // The list must have been built by IniciaLista beforehand; with no list the loop does not run
  // and nothing is marked.
  for (int32_t i = 0; g->lista.p_elems != nullptr && i < g->lista.num_elems; ++i) {
    const ELEM_AGR& e = g->lista.p_elems[i];
    // Groups and leaf nodes are mixed in the list behind a void pointer, so the type has to be
    // checked before the cast.
    if (e.tipo == TipoGrupo(g)) static_cast<G*>(e.p)->grupo_usuario = true;
  }
}

// raiz_defecto null: no fall-back, sin_padre is shown instead.
template <class G, class P>
void InsertaGrupoUsuario(G* p_raiz, const P* p_usr, const char* path, const char* raiz_defecto, const char* sin_padre,
                         const char* no_grupo) {
  // Finds the parent by path or by the fall-back root, checks that it is a group, copies the user
  // group into new nodes and hangs them there. The user group is only read: it still belongs to
  // the caller, who may free it afterwards.
  if (p_usr == nullptr) return;
  int32_t tipo = D_NO_SE_ENCUENTRA;
  void* padre = p_raiz != nullptr ? BuscaPadre(p_raiz, path, &tipo) : nullptr;
  if (padre == nullptr) {
    // For example, settings whose path AJS\COMS\PROTOCOL\SYSLOG\MSOE is not in the device are hung
    // directly from AJS. Actions have no such fall-back and stop here with a message.
    if (raiz_defecto == nullptr) {
      MensajeBox("%s", Traduce(sin_padre));
      return;
    }
    padre = p_raiz != nullptr ? BuscaPadre(p_raiz, raiz_defecto, &tipo) : nullptr;
    if (padre == nullptr) {
      MensajeBox(TraduceFormato("tkMsgERRUSRSTATNODE_ACRO%s"), raiz_defecto);
      return;
    }
  }
  // The search can also end on a leaf node. The cast of padre further down is valid only because
  // this test has passed.
  if (tipo != TipoGrupo(p_raiz)) {
    MensajeBox("%s", Traduce(no_grupo));
    return;
  }
  // The root cannot be null at this point, because a null root finds no parent and has returned
  // above.
  G* nuevo = CreaNodo(p_usr, p_raiz->p_LD);
  if (nuevo == nullptr) return;
  // The new tree gets a temporary list of its own so that its groups can be marked while it is
  // still apart; after hanging, a list would take in the device's own groups as well. It is
  // released before the tree is hung.
  IniciaLista(nuevo);
  MarcaGrupoUsuario(nuevo);
  LiberaLista(nuevo);
  Cuelga(static_cast<G*>(padre), nuevo);
  // Later look-ups go through the root's list: it must hold the new nodes.
  LiberaLista(p_raiz);
  IniciaLista(p_raiz);
}

// ---- merging

// A copy of n records of the C allocator (none for 0); null after the
// assertion when out of memory.
template <class T>
T* CopiaTabla(const T* origen, int32_t n, const char* asercion) {
  // Callers cannot tell an empty source from a failed allocation, as both give null; they set the
  // record's count to 0 in either case.
  if (origen == nullptr || n <= 0) return nullptr;
  T* p = NuevoRegistro<T>(static_cast<std::size_t>(n));
  if (p == nullptr) {
    ASERCION_TEXTO(false, asercion);
    return nullptr;
  }
  // The copy is byte by byte, so pointers inside the records would still lead to the source's
  // data.
  std::memcpy(p, origen, static_cast<std::size_t>(n) * sizeof(T));
  return p;
}

// Resizes a table of the C allocator to n records, the new ones zeroed; false
// (the table as it was) when out of memory.
template <class T>
bool RedimensionaTabla(T*& tabla, int32_t anterior, int32_t n) {
  // Zero records means no table: it is freed and the pointer nulled, and this counts as success.
  if (n <= 0) {
    std::free(tabla);
    tabla = nullptr;
    return true;
  }
  // The result goes to a separate pointer because realloc returns null on failure and leaves the
  // old block alive; assigning it directly would lose the table.
  auto* p = static_cast<T*>(std::realloc(tabla, static_cast<std::size_t>(n) * sizeof(T)));
  if (p == nullptr) return false;
  // Only the added tail is cleared: from 10 to 13 records, numbers 10, 11 and 12. When the table
  // shrinks there is nothing to clear.
  if (n > anterior)
    std::memset(static_cast<void*>(p + anterior), 0, static_cast<std::size_t>(n - anterior) * sizeof(T));
  tabla = p;
  return true;
}

// The count to use in loops: 0 when the table is null or the count is negative, so that callers
// need no separate checks.
int32_t Cuenta(int32_t n, const void* tabla) { return tabla != nullptr && n > 0 ? n : 0; }

// A particular number moved by a base; computed wide, as the device's 32 bits
// keep it.
int32_t Desplaza(int32_t numero, int32_t base, int32_t offset) {
  // With number 0x0105, base 0x2000 and offset 0x0100 the result is 0x2005. The sum is made in 64
  // bits, where it cannot overflow, and then cut to its low 32 bits.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(numero) + base - offset));
}

}  // namespace

// ---- block index

bool OrdenBloquesCfg::operator()(const BLOQUE_CFG& a, const BLOQUE_CFG& b) const { return Nombre(a) < Nombre(b); }
// Together with the next overload this lets BuscaBloqueCfg search with a plain text, without
// filling a BLOQUE_CFG. All three overloads must order by name alone, or the searches would miss
// blocks.
bool OrdenBloquesCfg::operator()(const BLOQUE_CFG& a, std::string_view b) const { return Nombre(a) < b; }
bool OrdenBloquesCfg::operator()(std::string_view a, const BLOQUE_CFG& b) const { return a < Nombre(b); }

// Walks the whole stream and records the name and position of each header found; the first block
// of a repeated name wins. The stream is left at its end, so the block readers have to place
// themselves.
bool IndexaBloquesCfg(CFlujoTexto& f, INDICE_BLOQUES_CFG& indice) {
  indice.clear();
  f.Situa(0);
  std::string trozo;
  while (LeeTrozoLinea(f, trozo, kCaracteresLineaCfg)) {
    std::string nombre;
    if (!EsCabeceraBloque(trozo.c_str(), nombre)) continue;
    // A name of exactly the maximum length is either complete or cut. If the piece does not
    // contain it followed at once by the closing bracket, it was cut: this is traced, and the
    // block is indexed under the shortened name.
    if (nombre.size() == kMaxNombreBloque && trozo.find("[{" + nombre + "]") == std::string::npos) {
      TrazaPrintf("Nombre de bloque de más de %zu caracteres en %s, cortado: %s", kMaxNombreBloque, f.Nombre().c_str(),
                  nombre.c_str());
    }
    BLOQUE_CFG b{};
    CopiaTextoCampo(b.nombre, nombre);
    // The last character of the header line, whose end was just read.
    b.posicion = f.Posicion() - 1;
    indice.insert(b);  // a name already there keeps its first block
  }
  // A file with no block at all is reported and gives false; LeeFicheroCfg then returns its record
  // with nothing read into it.
  if (indice.empty()) {
    MensajeBox("%s", Traduce("No ha ningun bloque"));
    return false;
  }
  return true;
}

bool IndexaBloquesCfg(const std::string& path, INDICE_BLOQUES_CFG& indice) {
  // The index is emptied before the file is opened, so a failed opening cannot leave the blocks of
  // an earlier file in it.
  indice.clear();
  CFlujoTexto f;
  if (!f.Abre(path)) {
    MensajeUltimoError(__FILE__, __LINE__, true);
    MensajeBox(TraduceFormato("No se puede abrir el fichero de lectura:%s"), path.c_str());
    return false;
  }
  return IndexaBloquesCfg(f, indice);
}

// The pointer leads into the index itself and is valid only while the index lives and is not
// cleared or refilled.
const BLOQUE_CFG* BuscaBloqueCfg(const INDICE_BLOQUES_CFG& indice, const char* nombre) {
  if (nombre == nullptr) return nullptr;
  const auto it = indice.find(std::string_view(nombre));
  return it != indice.end() ? &*it : nullptr;
}

// A file that cannot be opened or has no blocks triggers the assertion and then yields false,
// since its index is empty.
bool TieneBloqueCfgBrimwell(const std::string& path) {
  INDICE_BLOQUES_CFG indice;
  const bool res = IndexaBloquesCfg(path, indice);
  ASERCION(res == true);
  return BuscaBloqueCfg(indice, "CFG_BRIMWELL") != nullptr;
}

// ---- reading

void LiberaFicheroCfg(LD_CFP* p) {
  // Frees the record and whatever it still owns. Code that takes or frees a member earlier must
  // set it to null, as IncorporaFicheroCfg does, or it would be freed a second time here.
  if (p == nullptr) return;
  LiberaArbolEstadoPrc(p->p_grp_est_1);
  LiberaArbolEstadoPrc(p->p_grp_est_2);
  for (GRUPO_AJUSTES_PRC* g : {p->p_grp_ajs_1, p->p_grp_ajs_3, p->p_grp_ajs_4, p->p_grp_ajs_5, p->p_grp_ajs_2}) {
    LiberaArbolAjustesPrc(g);
  }
  LiberaArbolAccionesPrc(p->p_grp_acs_1);
  LiberaArbolAccionesPrc(p->p_grp_acs_2);
  LiberadorRecursos{}(p->p_recursos);
  LiberadorRecursos{}(p->p_fileset);
  delete p->p_textos;
  delete p;
}

// Null is returned only when memory runs out; a file without blocks gives an empty record. Each
// reader finds its own block through the index, so the order of the blocks in the file does not
// matter.
LD_CFP* LeeFicheroCfg(CFlujoTexto& f, bool fileset) {
  auto* p = new (std::nothrow) LD_CFP();
  if (p == nullptr) {
    ASERCION_TEXTO(false, "p_LD_CFP != NULL");
    return nullptr;
  }
  INDICE_BLOQUES_CFG indice;
  if (!IndexaBloquesCfg(f, indice)) return p;
  // The texts come first because LeeRecursosCfg hands p_textos to the resource reader.
  LeeTextosCfg(p, f, indice);
  LeeEstado61850(p, f, indice);
  LeeAjustes61850(p, f, indice);
  LeeManiobras61850(p, f, indice);
  LeeRecursosCfg(p, f, indice, fileset);
  LeeFileSetCfg(p, f, indice);
  return p;
}

LD_CFP* LeeFicheroCfg(const char* path, bool fileset) {
  // No path is a normal case, a device without a CFG file: it gives an empty record and no
  // message.
  if (path == nullptr) {
    auto* p = new (std::nothrow) LD_CFP();
    if (p == nullptr) ASERCION_TEXTO(false, "p_LD_CFP != NULL");
    return p;
  }
  CFlujoTexto f;
  // A file that does not open is reported, but the caller still gets an empty record, so null
  // keeps its single meaning of no memory.
  if (!f.Abre(path)) {
    MensajeUltimoError(__FILE__, __LINE__, true);
    MensajeBox(TraduceFormato("No se puede abrir el fichero de lectura:%s"), path);
    auto* p = new (std::nothrow) LD_CFP();
    if (p == nullptr) ASERCION_TEXTO(false, "p_LD_CFP != NULL");
    return p;
  }
  return LeeFicheroCfg(f, fileset);
}

// These versions open the file for one block only; the call inside the lambda picks the stream
// version above by its argument type. The index must have been made from the same file, since its
// positions are used as they are. With a null record the file is not even opened.
void LeeEstado61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeEstado61850(p, f, indice); });
}
void LeeAjustes61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeAjustes61850(p, f, indice); });
}
void LeeManiobras61850(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeManiobras61850(p, f, indice); });
}
void LeeTextosCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeTextosCfg(p, f, indice); });
}
// The resources are read against the record's current p_textos, so LeeTextosCfg must have been
// called on this record before.
void LeeRecursosCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice, bool fileset) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeRecursosCfg(p, f, indice, fileset); });
}
void LeeFileSetCfg(LD_CFP* p, const std::string& path, const INDICE_BLOQUES_CFG& indice) {
  if (p != nullptr) ConFicheroCfg(path, [&](CFlujoTexto& f) { LeeFileSetCfg(p, f, indice); });
}

// ---- merging into the device

bool IncorporaFicheroCfg(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return true;
  // The path field may be full and lack a terminating null, hence the bounded length.
  const std::string path(p_LD->path_cfp_actual, strnlen(p_LD->path_cfp_actual, sizeof p_LD->path_cfp_actual));
  // cfp owns the record and frees, on leaving the function, whatever has not been merged or handed
  // over.
  FicheroCfg cfp(LeeFicheroCfg(p_LD->hay_cfp_actual ? path.c_str() : nullptr, p_LD->con_fileset));
  // This is the only false result: a missing or unreadable file gives an empty record and the
  // merge continues.
  if (!cfp) return false;
  // The device build's timed marks: read, then merged up to the FILESET.
  TrazaPrintfHora("gg");

  // Resources go in before the groups because CreaNodoAccion is given the device, whose command
  // table must already hold the file's commands when a logic command looks for its text.
  if (const CAB_BLOQUE_PRC_RECURSOS* r = cfp->p_recursos) {
    if (Cuenta(r->n_rec_sens, r->p_rec_sens) > 0) EmpalmaSeniales(p_LD, r);
    if (Cuenta(r->n_rec_mags, r->p_rec_mags) > 0) EmpalmaMagnitudes(p_LD, r);
    if (Cuenta(r->n_rec_mandos, r->p_rec_mandos) > 0) EmpalmaMandos(p_LD, r);
    LiberadorRecursos{}(cfp->p_recursos);
    // Without this, cfp would free the resources again at the end.
    cfp->p_recursos = nullptr;
  }

  const struct {
    GRUPO_ESTADO_PRC** grupo;
    const char* path;
  } estados[] = {{&cfp->p_grp_est_1, "EST\\MEDS"}, {&cfp->p_grp_est_2, "EST\\UNIDS"}};
  // A group that is skipped, because it is empty or the device has no state tree, stays in the
  // record and is freed with it. One that is inserted has been copied, so it is freed at once,
  // even if the insertion only showed a message.
  for (const auto& e : estados) {
    if (*e.grupo == nullptr || (*e.grupo)->num_elems <= 0 || p_LD->p_grp_est == nullptr) continue;
    InsertaGrupoUsuarioEstado(p_LD->p_grp_est, *e.grupo, e.path);
    LiberaArbolEstadoPrc(*e.grupo);
    *e.grupo = nullptr;
  }
  const struct {
    GRUPO_AJUSTES_PRC** grupo;
    const char* path;
  } ajustes[] = {{&cfp->p_grp_ajs_1, "AJS\\AJSREGS\\ASUCS\\MSUC"},
                 {&cfp->p_grp_ajs_3, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSOE"},
                 {&cfp->p_grp_ajs_4, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MFCLT"},
                 {&cfp->p_grp_ajs_5, "AJS\\COMS\\PROTOCOL\\SYSLOG\\MSVRT"},
                 {&cfp->p_grp_ajs_2, "AJS"}};
  // Each settings group has a path of its own, tried before the fall-back AJS; the block's second
  // group, last in the table, goes straight to AJS.
  for (const auto& a : ajustes) {
    if (*a.grupo == nullptr || (*a.grupo)->num_elems <= 0) continue;
    InsertaGrupoUsuarioAjustes(p_LD->p_grp_ajs, *a.grupo, a.path);
    LiberaArbolAjustesPrc(*a.grupo);
    *a.grupo = nullptr;
  }
  // Both action groups hang from ACS. If the device lacks that node, each one shows its message
  // and is dropped.
  for (GRUPO_ACCIONES_PRC** g : {&cfp->p_grp_acs_1, &cfp->p_grp_acs_2}) {
    if (*g == nullptr || (*g)->num_elems <= 0) continue;
    InsertaGrupoUsuarioAcciones(p_LD->p_grp_acs, *g, "ACS");
    LiberaArbolAccionesPrc(*g);
    *g = nullptr;
  }

  TrazaPrintfHora("hh");
  if (cfp->p_fileset != nullptr && Cuenta(cfp->p_fileset->num, cfp->p_fileset->p_entradas) > 0) {
    EmpalmaFileSet(p_LD, cfp->p_fileset);
  }
  // The whole table is sorted by code, even if the file added nothing. Being stable, the sort
  // keeps the device's own entries ahead of the file's when codes are equal, as the new ones were
  // appended behind. An empty table gives an empty range.
  const int32_t n_fileset = Cuenta(p_LD->n_fileset, p_LD->p_fileset);
  std::stable_sort(
      p_LD->p_fileset, p_LD->p_fileset + n_fileset,
      [](const ENTRADA_FILESET& a, const ENTRADA_FILESET& b) { return ComparaCadenas(a.codigo, b.codigo) < 0; });

  // The device's translator is the file's text table from now on.
  delete p_LD->p_traductor;
  p_LD->p_traductor = cfp->p_textos;
  // The device owns the text table now, so the record must forget it before cfp is destroyed.
  cfp->p_textos = nullptr;
  return true;
}

// Looks for the file's signal k among the device's signals by universal number and stops at the
// first match. False means an index out of range or, after a message, a signal the device does not
// have.
bool SobreescribeSenial(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec, int32_t k) {
  if (p_LD == nullptr || p_rec == nullptr || k < 0 || k >= Cuenta(p_rec->n_rec_sens, p_rec->p_rec_sens)) return false;
  const REC_SEN& s = p_rec->p_rec_sens[k];
  const int32_t n = Cuenta(p_LD->n_rec_sens, p_LD->p_rec_sens);
  for (int32_t i = 0; i < n; ++i) {
    REC_SEN& d = p_LD->p_rec_sens[i];
    if (d.num_sen_univ != s.num_sen_univ) continue;
    TrazaPrintf("SobreescribeSenial(), ind_senial_prp=%d, num_sen_univ=0x%04X", i,
                static_cast<unsigned>(s.num_sen_univ));
    // Only the connection is taken from the file; the numbers, class and pulse level of the
    // device's signal stay as they were.
    d.conect_sen = s.conect_sen;
    return true;
  }
  MensajeBox(TraduceFormato("Se descarta señal no usable en este perfil: num_sen_univ=0x%04X"),
             static_cast<unsigned>(s.num_sen_univ));
  return false;
}

// Makes room for all the file's signals, appends those of class C, uses the others to overwrite
// existing ones, and then trims the table. With 100 signals and 8 in the file, 3 of them of class
// C, it grows to 108, fills 100 to 102 and ends at 103.
void EmpalmaSeniales(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec) {
  if (p_LD == nullptr || p_rec == nullptr) return;
  const int32_t previas = Cuenta(p_LD->n_rec_sens, p_LD->p_rec_sens);
  const int32_t nuevas = Cuenta(p_rec->n_rec_sens, p_rec->p_rec_sens);
  TrazaPrintf("EmpalmaSeniales(), pLD->n_rec_sens=%d,\tp_cab_bloque_prc_recursos_cfg->n_rec_sens=%d", previas, nuevas);
  if (!RedimensionaTabla(p_LD->p_rec_sens, previas, previas + nuevas)) {
    ASERCION_TEXTO(false, "pLD->p_rec_sens != NULL");
    return;
  }
  // The count stays at the previous number during the loop, which keeps SobreescribeSenial from
  // searching the signals being appended and the still unused records.
  p_LD->n_rec_sens = previas;
  int32_t aniadidas = 0;
  char texto[96];
  char resultado[64];
  for (int32_t k = 0; k < nuevas; ++k) {
    const REC_SEN& s = p_rec->p_rec_sens[k];
    std::snprintf(texto, sizeof texto, "\tcfp[%03d] univ=0x%04X / part=0x%04X", k,
                  static_cast<unsigned>(s.num_sen_univ), static_cast<unsigned>(s.num_sen_part));
    resultado[0] = '\0';
    if (s.clase_sen == 'C') {
      // Appended even when the profile has the universal number: the device
      // numbers its user signals after its own.
      REC_SEN& d = p_LD->p_rec_sens[previas + aniadidas++];
      d = s;
      // Only the particular number is moved to the device's range; the universal number is kept as
      // the file gives it.
      d.num_sen_part = Desplaza(s.num_sen_part, p_LD->dir_com_sens, p_LD->UserSD_UniversalOffset);
      std::snprintf(resultado, sizeof resultado, " --> añadido (part=0x%04X)", static_cast<unsigned>(d.num_sen_part));
    } else {
      // Only the signals the device had before are searched.
      SobreescribeSenial(p_LD, p_rec, k);
    }
    TrazaPrintf("%s %s", texto, resultado);
  }
  TrazaPrintf("ind_aniadidas=%d", aniadidas);
  p_LD->n_rec_sens = previas + aniadidas;
  // The result may be ignored: if the trimming fails, the table is merely larger than its count.
  // With no signals left at all, the table is freed.
  RedimensionaTabla(p_LD->p_rec_sens, previas + nuevas, p_LD->n_rec_sens);
}

// Appends all the file's magnitudes behind the device's, with no search for repeated ones, and
// moves their particular numbers as is done for signals.
void EmpalmaMagnitudes(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec) {
  if (p_LD == nullptr || p_rec == nullptr) return;
  const int32_t previas = Cuenta(p_LD->n_rec_mags, p_LD->p_rec_mags);
  const int32_t nuevas = Cuenta(p_rec->n_rec_mags, p_rec->p_rec_mags);
  if (nuevas == 0) return;
  // The fault-type and trip-type magnitudes point into the table: they follow
  // it when it moves.
  auto indice = [&](const REC_MAG* m) -> int64_t {
    // Gives -1 for a null pointer or one outside the table, and such pointers are then left
    // untouched.
    if (m == nullptr || p_LD->p_rec_mags == nullptr || m < p_LD->p_rec_mags || m >= p_LD->p_rec_mags + previas)
      return -1;
    return m - p_LD->p_rec_mags;
  };
  // The positions must be taken before the table is resized, because realloc may move it and the
  // old addresses would no longer mean anything.
  const int64_t ind_falta = indice(p_LD->p_mag_tipofalta);
  const int64_t ind_disparo = indice(p_LD->p_mag_tipodisparo);
  if (!RedimensionaTabla(p_LD->p_rec_mags, previas, previas + nuevas)) {
    ASERCION_TEXTO(false, "pLD->p_rec_mags != NULL");
    return;
  }
  if (ind_falta >= 0) p_LD->p_mag_tipofalta = p_LD->p_rec_mags + ind_falta;
  if (ind_disparo >= 0) p_LD->p_mag_tipodisparo = p_LD->p_rec_mags + ind_disparo;
  for (int32_t k = 0; k < nuevas; ++k) {
    REC_MAG m = p_rec->p_rec_mags[k];
    m.num_part = Desplaza(m.num_part, p_LD->dir_com_mags, p_LD->UserSA_UniversalOffset);
    // The options are duplicated because the record copied from the file still points to the
    // file's own table, which IncorporaFicheroCfg releases right after merging.
    m.p_ops = CopiaTabla(m.p_ops, m.num_ops, "p_ops != NULL");
    // The count follows the pointer, so a failed or empty copy leaves a magnitude with no options
    // rather than a count without a table.
    if (m.p_ops == nullptr) m.num_ops = 0;
    p_LD->p_rec_mags[previas + k] = m;
  }
  p_LD->n_rec_mags = previas + nuevas;
}

// Appends the file's commands to the device's, without renumbering them or looking for repeated
// ones. If the table cannot grow, the device keeps the commands it had.
void EmpalmaMandos(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_RECURSOS* p_rec) {
  if (p_LD == nullptr || p_rec == nullptr) return;
  const int32_t previos = Cuenta(p_LD->n_rec_mandos, p_LD->p_rec_mandos);
  const int32_t nuevos = Cuenta(p_rec->n_rec_mandos, p_rec->p_rec_mandos);
  if (nuevos == 0) return;
  if (!RedimensionaTabla(p_LD->p_rec_mandos, previos, previos + nuevos)) {
    ASERCION_TEXTO(false, "pLD->p_rec_mandos != NULL");
    return;
  }
  for (int32_t k = 0; k < nuevos; ++k) {
    REC_MANDO m = p_rec->p_rec_mandos[k];
    // As with the options of a magnitude, the device needs its own copy of the states, because the
    // file's resources are freed after the merge.
    m.estados_mando = CopiaTabla(m.estados_mando, m.num_estados, "estados_mando != NULL");
    if (m.estados_mando == nullptr) m.num_estados = 0;
    p_LD->p_rec_mandos[previos + k] = m;
  }
  p_LD->n_rec_mandos = previos + nuevos;
}

// Appends the entries just as they are and leaves them unsorted; IncorporaFicheroCfg sorts the
// whole table afterwards.
void EmpalmaFileSet(LOGICAL_DEVICE* p_LD, const CAB_BLOQUE_PRC_FILESET* p_fileset) {
  if (p_LD == nullptr || p_fileset == nullptr) return;
  const int32_t previas = Cuenta(p_LD->n_fileset, p_LD->p_fileset);
  const int32_t nuevas = Cuenta(p_fileset->num, p_fileset->p_entradas);
  if (nuevas == 0) return;
  if (!RedimensionaTabla(p_LD->p_fileset, previas, previas + nuevas)) {
    ASERCION_TEXTO(false, "pLD->p_fileset != NULL");
    return;
  }
  std::memcpy(p_LD->p_fileset + previas, p_fileset->p_entradas,
              static_cast<std::size_t>(nuevas) * sizeof(ENTRADA_FILESET));
  p_LD->n_fileset = previas + nuevas;
}

// Writes the device's signals to the trace and changes nothing. The count is traced as stored,
// while the loop uses Cuenta, so a null table lists no signals whatever the count says.
void VuelcaSeniales(const LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return;
  TrazaPrintf("=======================");
  TrazaPrintf("{VuelcaSeniales()******");
  TrazaPrintf("\tpLD->n_rec_sens=%d", p_LD->n_rec_sens);
  TrazaPrintf("\tOFFSETUNIVERSAL_SENALES=%x", static_cast<unsigned>(p_LD->UserSD_UniversalOffset));
  TrazaPrintf("\tpLD->dir_com_sens=%x", static_cast<unsigned>(p_LD->dir_com_sens));
  const int32_t n = Cuenta(p_LD->n_rec_sens, p_LD->p_rec_sens);
  for (int32_t i = 0; i < n; ++i) {
    const REC_SEN& s = p_LD->p_rec_sens[i];
    TrazaPrintf("\tnum_sen_part=%04x, num_sen_univ=%04x, conect_sen=%c, nivel_pulso=%c, clase_sen=%c",
                static_cast<unsigned>(s.num_sen_part), static_cast<unsigned>(s.num_sen_univ), s.conect_sen,
                s.nivel_pulso, s.clase_sen);
  }
  TrazaPrintf("}VuelcaSeniales()******");
  TrazaPrintf("=======================");
}

// If the path is missing, the group goes under EST. The null argument is the message for trees
// without a fall-back, which is not reached here.
void InsertaGrupoUsuarioEstado(GRUPO_ESTADO* p_raiz, const GRUPO_ESTADO_PRC* p_usr, const char* path) {
  InsertaGrupoUsuario(p_raiz, p_usr, path, "EST", nullptr,
                      TEXTO_ENTORNO("El nodo de estado de usuario no es un grupo"));
}

void InsertaGrupoUsuarioAjustes(GRUPO_AJUSTES* p_raiz, const GRUPO_AJUSTES_PRC* p_usr, const char* path) {
  InsertaGrupoUsuario(p_raiz, p_usr, path, "AJS", nullptr,
                      TEXTO_ENTORNO("El nodo de ajustes de usuario no es un grupo"));
}

// With no fall-back root, a missing path shows the first of the two messages and the group is not
// inserted.
void InsertaGrupoUsuarioAcciones(GRUPO_ACCIONES* p_raiz, const GRUPO_ACCIONES_PRC* p_usr, const char* path) {
  InsertaGrupoUsuario(p_raiz, p_usr, path, nullptr, TEXTO_ENTORNO("No se encuentra el nodo de acciones de usuario"),
                      TEXTO_ENTORNO("El nodo de acciones de usuario no es un grupo"));
}

// Creates a group and, through CopiaArbolEstado, everything below it; the two functions call each
// other once per level of nesting. The parent is only noted in the node: appending it to the
// parent's children is left to the caller.
GRUPO_ESTADO* CreaNodoAgrEst(const GRUPO_ESTADO_PRC* p_prc, int32_t nivel, int32_t orden, GRUPO_ESTADO* p_padre,
                             LOGICAL_DEVICE* p_LD) {
  if (p_prc == nullptr) return nullptr;
  auto* g = NuevoRegistro<GRUPO_ESTADO>();
  if (g == nullptr) {
    ASERCION_TEXTO(false, "p_grp_est != NULL");
    return nullptr;
  }
  g->nivel = nivel;
  g->orden = orden;
  g->p_padre = p_padre;
  g->p_LD = p_LD;
  CopiaTextoCampo(g->acro_agr_est, p_prc->acro);
  CopiaTextoCampo(g->texto_agr, p_prc->texto);
  CopiaTextoCampo(g->texto2_agr, p_prc->texto_leido);
  g->atributo = p_prc->atributo;
  // The children come last because they take their level and device from this group.
  CopiaArbolEstado(g, p_prc);
  return g;
}

// The settings counterpart of CreaNodoAgrEst, with the same recursion through CopiaArbolAjustes.
// The device must be given here, since each setting below takes its number of tables from it.
GRUPO_AJUSTES* CreaNodoAgrAju(const GRUPO_AJUSTES_PRC* p_prc, int32_t nivel, int32_t orden, GRUPO_AJUSTES* p_padre,
                              LOGICAL_DEVICE* p_LD) {
  if (p_prc == nullptr) return nullptr;
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  if (g == nullptr) {
    ASERCION_TEXTO(false, "p_grp_aju != NULL");
    return nullptr;
  }
  g->nivel = nivel;
  g->orden = orden;
  g->p_padre = p_padre;
  g->p_LD = p_LD;
  CopiaTextoCampo(g->acro_agr_ajs, p_prc->acro);
  CopiaTextoCampo(g->texto_agr, p_prc->texto);
  CopiaTextoCampo(g->texto2_agr, p_prc->texto_leido);
  CopiaArbolAjustes(g, p_prc);
  return g;
}

// The actions counterpart. It takes no order number, so an action group's place is given just by
// its position among the children.
GRUPO_ACCIONES* CreaNodoAgrAcc(const GRUPO_ACCIONES_PRC* p_prc, int32_t nivel, GRUPO_ACCIONES* p_padre,
                               LOGICAL_DEVICE* p_LD) {
  if (p_prc == nullptr) return nullptr;
  auto* g = NuevoRegistro<GRUPO_ACCIONES>();
  if (g == nullptr) {
    ASERCION_TEXTO(false, "p_grp_acc != NULL");
    return nullptr;
  }
  g->nivel = nivel;
  g->p_padre = p_padre;
  g->p_LD = p_LD;
  CopiaTextoCampo(g->acro_agr_acs, p_prc->acro);
  CopiaTextoCampo(g->texto_agr, p_prc->texto);
  g->atributo = p_prc->atributo;
  CopiaArbolAcciones(g, p_prc);
  return g;
}

// Appends copies of the profile group's elements to p_grp in their original order, turning the
// profile's element types into the device's. A child that cannot be created is left out and the
// rest are still copied.
void CopiaArbolEstado(GRUPO_ESTADO* p_grp, const GRUPO_ESTADO_PRC* p_prc) {
  if (p_grp == nullptr || p_prc == nullptr || p_prc->p_elems == nullptr) return;
  for (int32_t i = 0; i < p_prc->num_elems; ++i) {
    const ELEM_AGR& e = p_prc->p_elems[i];
    if (e.tipo == D_GRUPO_ESTADO_PRC) {
      GRUPO_ESTADO* g = CreaNodoAgrEst(static_cast<const GRUPO_ESTADO_PRC*>(e.p), p_grp->nivel + 1,
                                       p_grp->num_elems_agr_est, p_grp, p_grp->p_LD);
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_est, D_GRUPO_ESTADO, g, LiberaArbolEstado);
    } else if (e.tipo == D_ESTADO_PRC) {
      NODO_ESTADO* n = CreaNodoEstado(static_cast<const ESTADO_PRC*>(e.p), p_grp);
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_est, D_ESTADO, n, LiberaInfoAdicEstado);
    } else {
      // An element of another type is asserted and skipped; the loop goes on with the next one.
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

void CopiaArbolAjustes(GRUPO_AJUSTES* p_grp, const GRUPO_AJUSTES_PRC* p_prc) {
  if (p_grp == nullptr || p_prc == nullptr || p_prc->p_elems == nullptr) return;
  for (int32_t i = 0; i < p_prc->num_elems; ++i) {
    const ELEM_AGR& e = p_prc->p_elems[i];
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      // The order number is the count of children already appended, not the index i, so a child
      // left out makes no gap: if the second of three is rejected, the others get 0 and 1.
      GRUPO_AJUSTES* g = CreaNodoAgrAju(static_cast<const GRUPO_AJUSTES_PRC*>(e.p), p_grp->nivel + 1,
                                        p_grp->num_elems_agr_aju, p_grp, p_grp->p_LD);
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_aju, D_GRUPO_AJUSTES, g, LiberaArbolAjustes);
    } else if (e.tipo == D_AJUSTE_PRC) {
      NODO_AJUSTE* n = CreaNodoAjuste(static_cast<const AJUSTE_PRC*>(e.p), p_grp->num_elems_agr_aju, p_grp);
      // The lambda is there because AnadeHijo calls its release function with the node alone,
      // while this one takes a second argument.
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_aju, D_AJUSTE, n,
                [](NODO_AJUSTE* a) { LiberaInfoAdicAjuste(a, 1); });
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}

// Same scheme as for states and settings. Subgroups bring their own children through
// CreaNodoAgrAcc, so if one cannot be appended its whole branch is released by
// LiberaArbolAcciones.
void CopiaArbolAcciones(GRUPO_ACCIONES* p_grp, const GRUPO_ACCIONES_PRC* p_prc) {
  if (p_grp == nullptr || p_prc == nullptr || p_prc->p_elems == nullptr) return;
  for (int32_t i = 0; i < p_prc->num_elems; ++i) {
    const ELEM_AGR& e = p_prc->p_elems[i];
    if (e.tipo == D_GRUPO_ACCIONES_PRC) {
      GRUPO_ACCIONES* g =
          CreaNodoAgrAcc(static_cast<const GRUPO_ACCIONES_PRC*>(e.p), p_grp->nivel + 1, p_grp, p_grp->p_LD);
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_acs, D_GRUPO_ACCIONES, g, LiberaArbolAcciones);
    } else if (e.tipo == D_ACCION_PRC) {
      NODO_ACCION* n = CreaNodoAccion(static_cast<const ACCION_PRC*>(e.p), p_grp);
      AnadeHijo(&p_grp->hijos, &p_grp->num_elems_agr_acs, D_ACCION, n, LiberaInfoAdicAccion);
    } else {
      ASERCION_TEXTO(false, "FALSE");
    }
  }
}
