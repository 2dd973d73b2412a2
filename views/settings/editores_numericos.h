#pragma once
// Numbers and times typed into the settings list: the text an editor shows,
// the check of a typed text against the setting's limits by type, and the
// follow-ups a changed real sets off in the settings it conditions. The same
// functions serve the in-place editors and code without widgets.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_items.h"

struct NODO_AJUSTE;

// The PC value of table ind_tabla as the editor of the setting's type shows
// it; empty for a type these editors do not handle or a missing value.
std::string TextoEditorNumerico(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// Checks the text of control id_control against the setting's limits (its
// messages shown when con_mensajes) and gives one table's element to store.
// A real on a step grid is moved onto it and written back into the control.
bool LeeValorNumerico(platform::DialogItems& dlg, int id_control, NODO_AJUSTE* p_ajuste, int32_t ind_tabla,
                      bool con_mensajes, std::vector<uint8_t>* valor);

// What a stored real changes elsewhere: a factor or a factor selector whose
// value changed passes the change on to the settings it conditions.
void ConsecuenciasNumericas(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, float viejo);

// On the kind of device that has them, keeps the threshold pairs ordered
// after one member was edited.
void CompruebaParesEditados(NODO_AJUSTE* p_ajuste, int32_t ind_tabla);

// The whole acceptance of a typed text, without widgets: checks it (with its
// messages), asks confirma(n) before a multi-edit of n >= 2 settings where the
// type asks, stores the value into table ind_tabla of every setting of the
// selection (or of p_ajuste alone), records each change and runs the
// follow-ups. *texto becomes the text as the editor shows it after the check.
// False when the text fails or the confirmation is refused: nothing changed.
bool AceptaTextoNumerico(NODO_AJUSTE* p_ajuste, int32_t ind_tabla, std::vector<NODO_AJUSTE*>* p_vec_ajs,
                         std::string* texto, const std::function<bool(int)>& confirma);
