#pragma once
// The settings, status and actions trees of a device profile: their group and
// element records, the readers of their lines (recursive, one group line
// followed by one line per element) and their release. The "61850" block
// holds one root of each tree; the CFG profile files add user groups of the
// same grammar.
//
// Records are zeroed C allocations (NuevoRegistro); a group keeps its
// children as {kind, pointer} pairs in file order. Acronyms must be unique
// within a tree: the readers of one tree share one acronym set.

#include <cstdint>
#include <set>
#include <string>

#include "core/Parser.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "profiles/info_adic_prc.h"

using ConjuntoAcronimos = std::set<std::string>;

constexpr int32_t kMaxElementosGrupoAjustes = 1200;
constexpr int32_t kMaxElementosGrupoEstado = 1024;
constexpr int32_t kMaxElementosGrupoAcciones = 100;

struct GRUPO_AJUSTES_PRC {
  int32_t nivel;  // the root's is given by its reader's caller
  GRUPO_AJUSTES_PRC* p_padre;
  char acro[96];
  char texto_leido[128];
  char texto[128];  // translated
  int32_t num_elems;
  ELEM_AGR* p_elems;  // D_AJUSTE_PRC or D_GRUPO_AJUSTES_PRC
};

struct AJUSTE_PRC {
  int32_t nivel;  // at least 2
  GRUPO_AJUSTES_PRC* p_padre;
  char acro_aju[96];
  char texto[128];
  char texto_unids[32];
  uint8_t tiene_tablas;
  int32_t tipo_aj;
  INF_ADIC_AJUSTE_PRC inf_adic;
};

struct GRUPO_ESTADO_PRC {
  int32_t nivel;
  GRUPO_ESTADO_PRC* p_padre;
  char acro[96];
  char texto_leido[128];
  char texto[128];  // translated
  int32_t atributo;
  int32_t num_elems;
  ELEM_AGR* p_elems;  // D_ESTADO_PRC or D_GRUPO_ESTADO_PRC
  int32_t num_concatenados;
  char acros_concatenados[4][96];
  uint8_t flags_concatenados[4];
};

constexpr int32_t kMaxAcrosUnidGrupo = 8;
constexpr int32_t kMaxAcrosUnidGrupoRefs = 16;

struct ESTADO_PRC {
  int32_t nivel;  // at least 2
  GRUPO_ESTADO_PRC* p_padre;
  char acro[96];
  char texto[128];
  char texto_unids[32];  // "UNIDBIT" and "UNIDGRUPO": chosen by settings
  int32_t atributo;
  int32_t tipo_est;
  char acro_unid_bit[96];
  int32_t num_acros_unid_grupo;
  char acros_unid_grupo[kMaxAcrosUnidGrupo][96];
  int32_t num_acros_unid_grupo_refs;
  char acros_unid_grupo_refs[kMaxAcrosUnidGrupoRefs][96];
  char textos_bit[2][96];  // texts of the selector's values 0 and 1
  INF_ADIC_ESTADO_PRC inf_adic;
};

struct GRUPO_ACCIONES_PRC {
  int32_t nivel;
  GRUPO_ACCIONES_PRC* p_padre;
  char acro[96];
  char texto[128];  // translated
  int32_t atributo;
  int32_t num_elems;
  ELEM_AGR* p_elems;  // D_ACCION_PRC or D_GRUPO_ACCIONES_PRC
};

struct ACCION_PRC {
  int32_t nivel;
  GRUPO_ACCIONES_PRC* p_padre;
  char acro[96];
  int32_t tipo_acc;  // TIPO_ACCION
  INF_ADIC_ACCION_PRC inf_adic;
};

// Group readers: called after the keyword of the group line ("GRUPOAJUSTES",
// "GRUPOESTADO", "GRUPOACCIONES"); they read the rest of the line and one line
// per element, recursively. None on failure, after the messages; what was
// read is freed.
GRUPO_AJUSTES_PRC* LeeAgrupacionAjs(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo,
                                    int32_t nivel, GRUPO_AJUSTES_PRC* p_padre);
GRUPO_ESTADO_PRC* LeeAgrEst(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                            GRUPO_ESTADO_PRC* p_padre);
GRUPO_ACCIONES_PRC* LeeArbolAccionesPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo,
                                        int32_t nivel, GRUPO_ACCIONES_PRC* p_padre);
// One element line of an actions group (its keyword included) into *elem.
bool LeeGrupoAccionesPrc(ELEM_AGR* elem, CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int32_t nivel,
                         GRUPO_ACCIONES_PRC* p_padre);

// Element readers: called after the keyword ("AJUSTE", "ESTADO", "ACCION").
AJUSTE_PRC* LeeAjuste(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                      GRUPO_AJUSTES_PRC* p_padre);
ESTADO_PRC* LeeEstadoPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                         GRUPO_ESTADO_PRC* p_padre);
ACCION_PRC* LeeAccionPrc(CFlujoTexto& f, ConjuntoAcronimos& acros, int& linea, int& campo, int32_t nivel,
                         GRUPO_ACCIONES_PRC* p_padre);

// The type-dependent tails of status and action lines; the status types are
// those of EsTipoEstado (model/nodos.h).
bool EsTipoAccionPrc(int32_t tipo_acc);
bool LeeInfoAdicEstadoPrc(CFlujoTexto& f, int32_t tipo_est, ESTADO_PRC* p_est, int& linea, int& campo);
bool LeeInfoAdicAccionPrc(CFlujoTexto& f, int32_t tipo_acc, INF_ADIC_ACCION_PRC* inf, int& linea, int& campo);

// The head of the additional information of an action of types A_BIT_ECO to
// A_SINCRONIZA; none for a logic command, for an action without its record
// and, after the report, for an unknown type.
CABECERA_ACCION* DameInfoAdicAccionPrc(ACCION_PRC* p_acc);
// The text of that head; "NO-SE-TIENE-QUE-VER" for a logic command, which
// has none to show; empty when there is no head.
const char* DameTextoAccionPrc(const ACCION_PRC* p_acc);
// The units text of that head; "NO-SE-TIENE-QUE-VER" for a logic command;
// empty when there is no head, and after the report for another type.
const char* DameUnidadesAccionPrc(const ACCION_PRC* p_acc);

// Releases: a whole tree (null allowed); a setting with its descriptor; a
// status element or an action with its additional information.
void LiberaArbolAjustesPrc(GRUPO_AJUSTES_PRC* p_grp);
void LiberaArbolEstadoPrc(GRUPO_ESTADO_PRC* p_grp);
void LiberaArbolAccionesPrc(GRUPO_ACCIONES_PRC* p_grp);
void LiberaInfoAdicAjustePrc(AJUSTE_PRC* p_aju);
void LiberaEstadoPrc(ESTADO_PRC* p_est);
void LiberaAccionPrc(ACCION_PRC* p_acc);
