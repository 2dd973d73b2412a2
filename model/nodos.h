#pragma once
// The settings, status and actions trees of a device. A group keeps its
// children as {kind, pointer} pairs in profile order and a flat list of its
// whole subtree (lista_elementos.h). Nodes and their additional information are
// allocated zeroed with the C allocator (NuevoRegistro) and freed only by the
// freeing functions below. Acronyms are compared exactly, byte by byte.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "model/info_adic.h"
#include "model/tipos.h"

struct LOGICAL_DEVICE;

// A {kind, node} pair: a child of a group or an entry of an element list.
struct ELEM_AGR {
  int32_t tipo;
  void* p;
};

struct INDICE_ACRONIMOS;  // lista_elementos.cpp

// Flat element list of a group: the group itself, then every node below it in
// pre-order.
struct LISTA_ELEM_AGR {
  int32_t num_elems;
  int32_t capacidad;
  ELEM_AGR* p_elems;
  INDICE_ACRONIMOS* p_indice;  // settings or states by acronym, built on first use
};

struct GRUPO_AJUSTES {
  LISTA_ELEM_AGR lista;
  bool grupo_inicializado;  // the element list exists
  bool tablas_homogeneas;
  bool sin_ajustes_multitabla;
  bool tiene_inf_colec_UNIDS;
  char buffer_UINDS[256];
  bool tiene_inf_colec_INFADIC;
  char buffer_INFADIC[256];
  bool grupo_usuario;  // hung from the device's CFG file
  int32_t nivel;       // 0 for the root
  int32_t orden;
  GRUPO_AJUSTES* p_padre;
  LOGICAL_DEVICE* p_LD;
  char acro_agr_ajs[96];
  char texto2_agr[128];
  char texto_agr[128];
  int32_t num_elems_agr_aju;
  ELEM_AGR* hijos;  // D_AJUSTE or D_GRUPO_AJUSTES
  int32_t num_ajs_unitabla;
  int32_t num_ajs_multitabla;
  int32_t num_ajs_cid;
  bool visitado;
};

constexpr int MAX_AJUSTES_CONDICIONADOS = 128;

struct NODO_AJUSTE {
  int32_t nivel;  // at least 2
  int32_t orden;
  GRUPO_AJUSTES* p_grp_aju;
  LOGICAL_DEVICE* p_LD;
  char acro_aju[96];
  char texto_prf[128];
  char texto[128];
  char acro_unids[32];
  bool tiene_tablas;
  bool condiciona_unidades;
  bool condiciona_estado;
  bool concatenado;
  bool condiciona_ajustes8KVE;
  int32_t num_ajustes_condicionados8KVE;
  NODO_AJUSTE* p_ajustes_condicionados8KVE[MAX_AJUSTES_CONDICIONADOS];
  int32_t num_ajustes_condicionadosHAZ;
  NODO_AJUSTE* p_ajustes_condicionadosHAZ[MAX_AJUSTES_CONDICIONADOS];
  CID_TK* p_cid_tk;
  int32_t tipo_aj;
  INF_ADIC_AJUSTE inf_adic;
  // Bit t stands for table t (table 0 only for a setting without tables).
  uint32_t bits_valor_rele;  // the device copy holds a value
  uint32_t bits_valor_PC;    // the PC copy holds a value
  uint32_t bits_diff;        // BIT_DIFF
  uint32_t bits_inv;         // BIT_INV
  bool seleccionado;
};

struct GRUPO_ESTADO {
  LISTA_ELEM_AGR lista;
  bool grupo_usuario;
  int32_t nivel;
  int32_t orden;
  GRUPO_ESTADO* p_padre;
  LOGICAL_DEVICE* p_LD;
  char acro_agr_est[96];
  char texto2_agr[128];
  char texto_agr[128];
  int32_t atributo;
  int32_t num_elems_agr_est;
  ELEM_AGR* hijos;  // D_ESTADO or D_GRUPO_ESTADO
  int32_t num_acros_AJUSTE_concatenados;
  char acros_AJUSTE_concatenados[4][96];
  bool flags_AJUSTE_concatenados[4];
  bool visitado;
  bool descartado;
};

struct NODO_ESTADO {
  int32_t nivel;  // at least 2
  GRUPO_ESTADO* p_padre;
  char acro_est[96];
  LOGICAL_DEVICE* p_LD;
  char texto_prf[128];
  char texto[128];
  char acro_Unids_data_est[32];  // "UNIDBIT" and "UNIDGRUPO": chosen by settings
  int32_t atributo;
  int32_t tipo_est;
  char acro_ajuste_unidbit[96];
  int32_t num_acros_UNIDGRUPO;
  char acros_UNIDGRUPO[16][96];
  int32_t num_acros_UNIDGRUPO_referenciados;
  char acros_UNIDGRUPO_referenciados[16][96];
  int32_t num_acros_AJUSTE_concatenados;
  char acros_AJUSTE_concatenados[4][96];
  bool flags_AJUSTE_concatenados[4];
  char texto_bit0[96];
  char texto_bit1[96];
  INF_ADIC_ESTADO inf_adic;
  int32_t num_senial_SA;  // -1 when none
  int32_t num_senial_SD;
  float factor;
  bool recibido;
  bool seleccionado;
  bool descartado;
};

struct GRUPO_ACCIONES {
  LISTA_ELEM_AGR lista;
  bool grupo_usuario;
  int32_t nivel;
  GRUPO_ACCIONES* p_padre;
  LOGICAL_DEVICE* p_LD;
  char acro_agr_acs[96];
  char texto_agr[128];
  int32_t atributo;
  int32_t num_elems_agr_acs;
  ELEM_AGR* hijos;  // D_ACCION or D_GRUPO_ACCIONES
};

struct NODO_ACCION {
  int32_t nivel;  // at least 2
  GRUPO_ACCIONES* p_padre;
  LOGICAL_DEVICE* p_LD;
  char acro_acc[96];
  bool valor_recibido;  // an echo has arrived
  int32_t tipo_acc;     // TIPO_ACCION
  INF_ADIC_ACCION inf_adic;
};

// Entry of a selected-items list (p_L_I_D) of the settings views.
struct ITEM_LISTA_ID {
  bool seleccionado;
  int32_t tipo;  // D_AJUSTE or D_GRUPO_AJUSTES
  void* p_nodo;
};

// A zeroed record or array of records from the C allocator; null when out of
// memory.
template <class T>
T* NuevoRegistro(std::size_t n = 1) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>);
  return static_cast<T*>(std::calloc(n, sizeof(T)));
}

// Appends {tipo, p} to a child array of *num entries; false (nothing changed)
// when out of memory.
bool AnadeHijoAgr(ELEM_AGR** hijos, int32_t* num, int32_t tipo, void* p);

// The groups from a leaf's parent up to the root: the level the leaf must
// have.
template <class G>
int32_t NivelPorPadres(const G* p_padre) {
  int32_t n = 0;
  for (const G* g = p_padre; g != nullptr; g = g->p_padre) ++n;
  return n;
}

// ---- lookups (depth first) -------------------------------------------------

NODO_AJUSTE* BuscaAjustePorAcronimo(const char* acro, GRUPO_AJUSTES* p_grp);
// The group itself when its acronym matches (D_GRUPO_AJUSTES), else the first
// setting below (D_AJUSTE); null with *tipo untouched when absent.
void* BuscaElementoAjustes(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo);
NODO_ESTADO* BuscaEstadoPorAcronimo(const char* acro, GRUPO_ESTADO* p_grp);
void* BuscaElementoEstado(const char* acro, GRUPO_ESTADO* p_grp, int32_t* tipo);
// num_senial_SA of the status element with that acronym, -1 when absent.
int32_t DameSenialSAEstado(const char* acro, const LOGICAL_DEVICE* p_LD);

// ---- walkers ---------------------------------------------------------------

void RecogeAjustesGrupo(GRUPO_AJUSTES* p_grp, std::vector<NODO_AJUSTE*>& ajustes);
void RecogeEstadosGrupo(GRUPO_ESTADO* p_grp, std::vector<NODO_ESTADO*>& estados);
// Marks the settings below a group not yet visited. With a non-zero mask a
// setting directly in the group is marked only when, for some table t, bit t+1
// of the mask and bit t of its PC-value bitmap are set; sub-groups are marked
// whole.
void MarcaAjustesGrupo(GRUPO_AJUSTES* p_grp, uint32_t mascara_tablas);
void MarcaEstadosGrupo(GRUPO_ESTADO* p_grp);
// Clears the visited mark of every group and the mark of every setting of the
// device's settings tree, then marks the settings a selected-items list
// names: a setting itself, a group every setting below it; with todos every
// entry counts, else only the selected ones. The list stays the caller's.
// False (reported) when the tree's element list is not built or is empty.
bool MarcaSeleccionAjustes(LOGICAL_DEVICE* p_LD, const std::vector<ITEM_LISTA_ID*>* p_L_I_D, bool todos);
// Sets seleccionado of the setting to marca. *reset becomes true when sending
// the setting resets the device. False when absent.
bool MarcaAjustePorAcronimo(GRUPO_AJUSTES* p_grp, const char* acro, int ignorado, int marca, bool* reset);

// Removes a setting or settings group (a status element or group) found in the
// device's root element list, frees it and rebuilds the root list. Returns the
// kind removed, or D_NO_SE_ENCUENTRA.
int32_t DescartaElementoAjustes(const char* acro, LOGICAL_DEVICE* p_LD);
int32_t DescartaElementoEstado(const char* acro, LOGICAL_DEVICE* p_LD);

// ---- accessors and small texts ---------------------------------------------

// The status types an element of a status tree may have (the device's and the
// profile's trees alike).
bool EsTipoEstado(int32_t tipo_est);

// The head of the additional information of types A_BIT_ECO to A_SINCRONIZA;
// null for a logic command.
CABECERA_ACCION* DameInfoAdicAccion(NODO_ACCION* p_acc);
const char* DameTextoAccion(const NODO_ACCION* p_acc);
int32_t DameValorAdicAccion(const NODO_ACCION* p_acc);
// The action's acronym; for a logic command the acronym of its current option,
// null when there is none.
const char* DameAcronimoAccionActual(const NODO_ACCION* p_acc);
// Options of a logic command that are offered in its current state.
int CuentaOpcionesMandoActivas(const NODO_ACCION* p_acc);
// Text of the logical element with that number in a logic setting, or null.
const char* BuscaTextoElemLogico(const NODO_AJUSTE* p_aju, int32_t numero);
// Index of the option with that value; 0 when absent (as for the first).
int BuscaIndiceOpcion(int32_t valor, int32_t num_ops, const OPCION_ENUM* ops);
// Translated text of the option with that value; "<<!!op=%d >>" when absent.
std::string DameTextoOpcionTraducida(const OPCION_ENUM* ops, int32_t num_ops, int32_t valor);
// Decimals of a factor-scaled setting: its own, plus those of its factor
// settings unless the device shows values per unit.
int DameDecimalesAjusteConFactor(const NODO_AJUSTE* p_aju);

// Clearing of the logic records: every slot's number and negation bit to 0.
void InicializaDatosEd8Kve(DATOS_ED8KVE_FIS* p, bool con_and);
void InicializaDatosLed(DATOS_LEDS* p);
void InicializaDatosSalida(DATOS_SDS* p, bool con_and);

// ---- freeing ---------------------------------------------------------------

// Frees the option and logical-element lists, the PC copy and the record; with
// completo also the device copy, the default buffers and the node. The CID
// exchange entry goes in both cases.
void LiberaInfoAdicAjuste(NODO_AJUSTE* p_aju, int completo);
void LiberaInfoAdicEstado(NODO_ESTADO* p_est);
void LiberaInfoAdicAccion(NODO_ACCION* p_acc);
// Free a whole tree: every node below, the child arrays, the element lists and
// the group.
void LiberaArbolAjustes(GRUPO_AJUSTES* p_grp);
void LiberaArbolEstado(GRUPO_ESTADO* p_grp);
void LiberaArbolAcciones(GRUPO_ACCIONES* p_grp);

// Free every entry of a vector of pointers (allocated with new), then the
// vector.
void LiberaListaIds(std::vector<ITEM_LISTA_ID*>* p_L_I_D);
template <class T>
void LiberaVectorPunteros(std::vector<T*>* v) {
  if (v == nullptr) return;
  for (T* p : *v) delete p;
  delete v;
}

// The settings exchange registers how its CID entries are freed.
using LiberadorCid = void (*)(CID_TK* p_cid_tk);
void FijaLiberadorCid(LiberadorCid liberador);
