#pragma once
// "Copiar" and "Pegar" of settings: one in-process buffer of full copies of
// setting nodes, never the system clipboard. The buffer belongs to the
// process, not to a session, so a copy can be pasted on another device, even
// one of a session opened after the source device was closed.
//
// A buffered copy owns its additional-information record, the option and
// logical-element arrays of its type and a PC value copy of every table its
// device had (freed by LiberaInfoAdicAjuste (copy, 0) and the node). It has
// no device copy, and shares only the default records of a DSDSLEDS setting
// with its source (never read or freed through the copy). It keeps nothing
// that points into the source device: its device and group links, linked
// settings and CID entry are cleared, and its PC-present bits name only the
// tables it holds.

#include <cstdint>
#include <vector>

#include "model/logical_device.h"
#include "model/nodos.h"

// Numbered text shown when a copy command finds no setting to copy.
constexpr int IDS_NINGUN_AJUSTE_EXPORTABLE = 472;  // "Ningún ajuste cumple las condiciones de exportación"

// Start-up: the buffer must be empty (reported otherwise, and emptied).
void InicCopyPaste();
// Exit: frees every buffered copy and empties the buffer.
void FinCopyPaste();
// The same as FinCopyPaste; every copy command calls it before copying.
void VaciaAjustesCP();

// Fills a copy node from its setting: every field of the node, with datos as
// its additional information and without the links into the source device.
void RellenaCopiaAjuste(NODO_AJUSTE* p_copia, const NODO_AJUSTE* p_ajuste, INF_ADIC_AJUSTE datos);

// Appends a deep copy of the setting to the buffer and returns it. DSDS,
// DLEDS and unknown types are reported and not buffered (null), as is a
// copy that runs out of memory.
NODO_AJUSTE* CopiaAjusteCP(const NODO_AJUSTE* p_ajuste);
// Buffered element ind, null when there is none.
NODO_AJUSTE* DameAjusteCP(int32_t ind);

// Whether the buffered setting can be pasted on the destination: the same
// type and table kind, and the same limits (reals within their steps),
// options, texts or layout that its values depend on.
bool CopyPasteAjustesCompatibles(const NODO_AJUSTE* p_ajuste_dest, const NODO_AJUSTE* p_ajuste_orig);
// Pastes the buffered new values on the destination, table by table where
// the copy holds one, and recounts each table's difference. Callers test the
// compatibility first; a pair of different types is reported and refused,
// and arrays of different lengths are copied only as far as both reach.
void PegaAjusteCP(NODO_AJUSTE* p_ajuste_dest, const NODO_AJUSTE* p_ajuste_orig);

// Paste in a form view: buffered element 0 exists and is compatible.
bool EsAjustePegable(const NODO_AJUSTE* p_ajuste);

// The list commands take the selected-items list and free it. The i-th
// selected setting, in the order of the device's settings list (a selected
// group stands for every setting below it), pairs with buffered element i.

// True when every selected setting has a compatible buffered element (extra
// elements are ignored); false when none is selected.
bool PuedenPegarseAjustes(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D);
// Pastes each pair, re-applies the device's rules on every table and tells
// the main window. True when something was pasted.
bool PegaAjustesCompatibles(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D);
// Empties the buffer and copies the selected settings into it. An empty list
// only beeps; a selection with no setting leaves the buffer as it was and
// says so. True when the buffer was filled.
bool CopiaAjustesSeleccionados(LOGICAL_DEVICE* p_LD, std::vector<ITEM_LISTA_ID*>* p_L_I_D);
