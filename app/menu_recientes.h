#pragma once
// The recent installation files as numbered commands of a popup menu. Menu
// actions carry their command id in their data; separators have none.

#include "core/recientes.h"

class QAction;
class QMenu;
class QString;

// The command id of an action; 0 for a separator or an action without one.
int IdComandoAccion(const QAction* accion);
QAction* AnadeComandoMenu(QMenu* menu, const QString& texto, int id);

// Rebuilds the entries below the anchor command: the old entries and the
// separators around them go, then a separator, one command per entry
// (enabled as given) and, when other items follow, a closing separator.
// Nothing happens when the popup has no anchor.
void ActualizaMenuRecientes(QMenu* menu, int indice_popup, const LISTA_RECIENTES& lista, bool habilitadas);
