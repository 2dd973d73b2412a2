/*
 * Builds the settings, status and actions trees of a LOGICAL_DEVICE from the top down. A group
 * made without a parent is a root at level 0; later calls take it as padre, derive their own level
 * from it and append themselves to its hijos. The typed setting and action builders get a hung
 * node from Ajuste or Accion and then attach the record that matches its type. The caller stores
 * the roots in the device, sets n_tablas before it builds settings with tables, and builds the
 * element lists once the tree is complete.
 */
#pragma once
// Small builders of device trees for the tests: nodes are made as the device
// builder makes them (zeroed C allocations with their additional information
// and value copies) and hung in their parent's child array.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"

namespace prueba {

// N is deduced from the field, so the bound follows its declared size. Text longer than N - 1
// characters is cut silently.
template <std::size_t N>
void Copia(char (&campo)[N], const char* texto) {
  std::strncpy(campo, texto, N - 1);
  // strncpy writes no terminator when the text fills the whole count, so the last byte is set by
  // hand.
  campo[N - 1] = '\0';
}

inline GRUPO_AJUSTES* GrupoAju(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES>();
  Copia(g->acro_agr_ajs, acro);
  g->p_LD = ld;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    // Read before the child is appended, which makes it a zero-based position: the third child
    // gets 2.
    g->orden = padre->num_elems_agr_aju;
    g->p_padre = padre;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_GRUPO_AJUSTES, g);
  }
  return g;
}

// Unlike GrupoAju, this needs a parent. The additional information stays null, so the caller must
// attach a record of the layout that tipo calls for.
inline NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, int32_t tipo, bool tablas) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  Copia(a->acro_aju, acro);
  a->p_LD = ld;
  a->p_grp_aju = padre;
  a->nivel = padre->nivel + 1;
  a->orden = padre->num_elems_agr_aju;
  a->tiene_tablas = tablas;
  a->tipo_aj = tipo;
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_aju, D_AJUSTE, a);
  return a;
}

// Number of value slots a setting holds: one per table, or a single one when it has no tables or
// the device declares none. With n_tablas = 4 a setting with tables gets 4.
inline int32_t Copias(const NODO_AJUSTE* a) {
  return a->tiene_tablas && a->p_LD->n_tablas > 0 ? a->p_LD->n_tablas : 1;
}

inline NODO_AJUSTE* AjusteFloat(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, bool tablas,
                                int32_t decimales = 2, uint32_t atributos = 0, int32_t tipo = DFLOAT) {
  NODO_AJUSTE* a = Ajuste(ld, padre, acro, tipo, tablas);
  auto* r = NuevoRegistro<ADIC_FLOAT>();
  r->lim = LIMITES_FLOAT{0.0f, 100.0f, 0.01f, 1.0f, decimales};
  r->atributos = atributos;
  // Four bytes per slot, so a setting with tables on a four-table device gets 16 bytes in the
  // device copy and 16 in the PC copy. Changing n_tablas afterwards would leave these buffers with
  // the wrong size.
  r->p_datos_Rele = NuevoRegistro<uint8_t>(4 * Copias(a));
  r->p_datos_PC = NuevoRegistro<uint8_t>(4 * Copias(a));
  a->inf_adic.p_adic_float = r;
  return a;
}

inline NODO_AJUSTE* AjusteEnum(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* padre, const char* acro, int32_t tipo,
                               int32_t num_ops) {
  NODO_AJUSTE* a = Ajuste(ld, padre, acro, tipo, false);
  auto* r = NuevoRegistro<ADIC_ENUM>();
  r->num_ops = num_ops;
  r->p_ops_enum = NuevoRegistro<OPCION_ENUM>(num_ops);
  for (int32_t i = 0; i < num_ops; ++i) {
    // Values run 0, 10, 20 and so on, so that a test can tell an option's value from its index.
    r->p_ops_enum[i].valor = 10 * i;
    std::snprintf(r->p_ops_enum[i].texto, sizeof r->p_ops_enum[i].texto, "Opcion %d", i);
  }
  r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
  r->p_datos_PC = NuevoRegistro<uint8_t>(4);
  a->inf_adic.p_adic_dword_enum = r;
  return a;
}

inline GRUPO_ESTADO* GrupoEst(LOGICAL_DEVICE* ld, GRUPO_ESTADO* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_ESTADO>();
  Copia(g->acro_agr_est, acro);
  g->p_LD = ld;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    g->orden = padre->num_elems_agr_est;
    g->p_padre = padre;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_est, D_GRUPO_ESTADO, g);
  }
  return g;
}

// The parent is required. Without senial_SA the status has -1, the same number that a failed
// signal look-up gives.
inline NODO_ESTADO* EstadoFloat(LOGICAL_DEVICE* ld, GRUPO_ESTADO* padre, const char* acro, int32_t senial_SA = -1) {
  auto* e = NuevoRegistro<NODO_ESTADO>();
  Copia(e->acro_est, acro);
  e->p_LD = ld;
  e->p_padre = padre;
  e->nivel = padre->nivel + 1;
  e->tipo_est = EFLOAT;
  e->num_senial_SA = senial_SA;
  e->num_senial_SD = -1;
  e->factor = 1.0f;
  e->inf_adic.p_adic_EFloat = NuevoRegistro<ADIC_EFLOAT>();
  AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_est, D_ESTADO, e);
  return e;
}

inline GRUPO_ACCIONES* GrupoAcc(LOGICAL_DEVICE* ld, GRUPO_ACCIONES* padre, const char* acro) {
  auto* g = NuevoRegistro<GRUPO_ACCIONES>();
  Copia(g->acro_agr_acs, acro);
  g->p_LD = ld;
  if (padre != nullptr) {
    g->nivel = padre->nivel + 1;
    g->p_padre = padre;
    AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_acs, D_GRUPO_ACCIONES, g);
  }
  return g;
}

inline NODO_ACCION* Accion(LOGICAL_DEVICE* ld, GRUPO_ACCIONES* padre, const char* acro, int32_t tipo) {
  auto* a = NuevoRegistro<NODO_ACCION>();
  Copia(a->acro_acc, acro);
  a->p_LD = ld;
  a->p_padre = padre;
  // Without a parent the action is not hung anywhere: it gets level 2, and the caller has to free
  // it.
  a->nivel = padre != nullptr ? padre->nivel + 1 : 2;
  a->tipo_acc = tipo;
  if (padre != nullptr) AnadeHijoAgr(&padre->hijos, &padre->num_elems_agr_acs, D_ACCION, a);
  return a;
}

inline NODO_ACCION* AccionBitEco(LOGICAL_DEVICE* ld, GRUPO_ACCIONES* padre, const char* acro, const char* acro_adic,
                                 const char* texto, int32_t valor) {
  NODO_ACCION* a = Accion(ld, padre, acro, A_BIT_ECO);
  auto* r = NuevoRegistro<ADIC_ABITECO>();
  Copia(r->cab.acro, acro_adic);
  Copia(r->cab.texto, texto);
  r->cab.valor = valor;
  a->inf_adic.p_adic_ABitEco = r;
  return a;
}

// A logic command on the element acro_elem with one option per mask given.
inline NODO_ACCION* MandoLogico(LOGICAL_DEVICE* ld, GRUPO_ACCIONES* padre, const char* acro, const char* acro_elem,
                                std::initializer_list<int32_t> mascaras) {
  NODO_ACCION* a = Accion(ld, padre, acro, A_MANDO_LOGICO);
  auto* r = NuevoRegistro<ADIC_AMANDOLOGICO>();
  Copia(r->acro, acro_elem);
  Copia(r->texto, "Mando");
  r->num_mandos = static_cast<int32_t>(mascaras.size());
  r->p_mandos = NuevoRegistro<MANDO_ACCION>(mascaras.size());
  int32_t i = 0;
  for (int32_t m : mascaras) {
    // Option acronyms carry the zero-based index, such as ELEM1_001 for the second mask.
    std::snprintf(r->p_mandos[i].acro, sizeof r->p_mandos[i].acro, "%s_%03d", acro_elem, i);
    r->p_mandos[i].mascara = m;
    ++i;
  }
  r->valor = INDICE_VACANTE;
  r->mascara = 0x400000;
  a->inf_adic.p_adic_AMandoLogico = r;
  return a;
}

// Command table entry with the states given as {mask, value} pairs.
inline void AnadeRecMando(LOGICAL_DEVICE* ld, const char* acro, std::initializer_list<std::pair<uint32_t, uint32_t>> estados,
                          int32_t num_opciones = 0) {
  // The table grows by one record per call and may move, so pointers into it from before the call
  // must not be kept.
  auto* tabla = static_cast<REC_MANDO*>(std::realloc(ld->p_rec_mandos, (ld->n_rec_mandos + 1) * sizeof(REC_MANDO)));
  ld->p_rec_mandos = tabla;
  REC_MANDO& r = tabla[ld->n_rec_mandos++];
  // realloc leaves the added bytes unset, so the new record is cleared before its fields are
  // filled.
  std::memset(&r, 0, sizeof r);
  Copia(r.acro, acro);
  r.num_opciones = num_opciones;
  r.num_estados = static_cast<int32_t>(estados.size());
  r.estados_mando = estados.size() > 0 ? NuevoRegistro<ESTADO_MANDO>(estados.size()) : nullptr;
  int32_t i = 0;
  for (const auto& [mascara, valor] : estados) {
    std::snprintf(r.estados_mando[i].texto, sizeof r.estados_mando[i].texto, "Estado %d", i);
    r.estados_mando[i].mascara = mascara;
    r.estados_mando[i].valor = valor;
    ++i;
  }
}

}  // namespace prueba
