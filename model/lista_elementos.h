#pragma once
// Flat element lists of the tree groups: element 0 is the group itself, then
// every node below it in pre-order. Whole-tree walks iterate the root's list by
// index and lookups by acronym scan it; the list is rebuilt after the tree
// changes.

#include <cstdint>

#include "model/nodos.h"

// Build the list of a group (a list already there is replaced).
void IniciaListaAgrAju(GRUPO_AJUSTES* p_grp);
void IniciaListaAgrEst(GRUPO_ESTADO* p_grp);
void IniciaListaAgrAcc(GRUPO_ACCIONES* p_grp);
// Append every descendant of a group (the recursive step of the builders).
void AgregaDescendientesAgrAju(GRUPO_AJUSTES* p_grp, LISTA_ELEM_AGR* lista);
void AgregaDescendientesAgrEst(GRUPO_ESTADO* p_grp, LISTA_ELEM_AGR* lista);
void AgregaDescendientesAgrAcc(GRUPO_ACCIONES* p_grp, LISTA_ELEM_AGR* lista);
// Appends one element, growing the array by 5; false when out of memory.
bool AgregaElemAgr(LISTA_ELEM_AGR* lista, int32_t tipo, void* p);

// Checked access: a bad index is reported and gives {D_NO_SE_ENCUENTRA, null}.
ELEM_AGR ObtenElemAgrAju(const GRUPO_AJUSTES* p_grp, int32_t indice);
ELEM_AGR ObtenElemAgrEst(const GRUPO_ESTADO* p_grp, int32_t indice);
ELEM_AGR ObtenElemAgrAcc(const GRUPO_ACCIONES* p_grp, int32_t indice);

// First element of the list with that acronym, its kind in *tipo (untouched
// when absent).
void* BuscaElemAgrAju(const char* acro, GRUPO_AJUSTES* p_grp, int32_t* tipo);
void* BuscaElemAgrEst(const char* acro, GRUPO_ESTADO* p_grp, int32_t* tipo);
// modo 0: actions by acronym; modo 1: by the text that begins their additional
// information (logic commands never match then). Groups match on their
// acronym in both modes.
void* BuscaElemAgrAcc(const char* texto, GRUPO_ACCIONES* p_grp, int32_t* tipo, int modo);

// The first setting with that acronym in the group's element list, which is
// the one a depth-first search finds. An acronym index is built on the first
// look-up and dropped whenever the list is rebuilt or freed, so bulk
// operations find linked settings at once on devices of any size. A group
// whose list is not built is searched directly.
NODO_AJUSTE* BuscaAjusteEnLista(const char* acro, GRUPO_AJUSTES* p_grp);

// Frees a list's array and its index (the list is left empty).
void LiberaElementosLista(LISTA_ELEM_AGR* lista);

void LiberaListaAgrAju(GRUPO_AJUSTES* p_grp);
void LiberaListaAgrEst(GRUPO_ESTADO* p_grp);
void LiberaListaAgrAcc(GRUPO_ACCIONES* p_grp);

// Hang a detached group (level 0, order 0, no parent, same device) as the
// parent's last child; its nodes' levels move down by the parent's level + 1.
// The caller rebuilds the root list.
void CuelgaGrupoAju(GRUPO_AJUSTES* p_padre, GRUPO_AJUSTES* p_hijo);
void CuelgaGrupoEst(GRUPO_ESTADO* p_padre, GRUPO_ESTADO* p_hijo);
void CuelgaGrupoAcc(GRUPO_ACCIONES* p_padre, GRUPO_ACCIONES* p_hijo);

// Add n to the level of every node in the group's list.
void DesplazaNivelesAgrAju(GRUPO_AJUSTES* p_grp, int32_t n);
void DesplazaNivelesAgrEst(GRUPO_ESTADO* p_grp, int32_t n);
void DesplazaNivelesAgrAcc(GRUPO_ACCIONES* p_grp, int32_t n);

int32_t CuentaAjustesGrupo(const GRUPO_AJUSTES* p_grp);
int32_t CuentaEstadosGrupo(const GRUPO_ESTADO* p_grp);
// Number of parent links up to the root.
int32_t DameNivelGrupoAjustes(const GRUPO_AJUSTES* p_grp);
int32_t DameNivelGrupoEstado(const GRUPO_ESTADO* p_grp);
int32_t DameNivelGrupoAcciones(const GRUPO_ACCIONES* p_grp);
