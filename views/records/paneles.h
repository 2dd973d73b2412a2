#pragma once
// One way to make any panel of the right-hand view: its kind and the tree
// node it shows give the argument its class takes.

#include <QWidget>

#include "app/nodos_arbol.h"
#include "views/settings/panel.h"

// The panel of that kind for the node, child of the view; null for the kinds
// that have no panel object (empty view, plain list, the fault report and the
// synoptic list that the view adds beside their lists).
CPanel* CreaPanel(TIPO_VISTA_PANEL tipo, QWidget* vista, const ITEM_TREE& item);
