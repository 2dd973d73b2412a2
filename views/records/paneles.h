#pragma once
// One way to make any panel of the right-hand view: its kind and the tree
// node it shows give the argument its class takes.

#include <QWidget>

#include "widgets/nodos_arbol.h"
#include "views/settings/panel.h"

// The panel of that kind for the node, child of the view; null for the kinds
// that have no panel object (empty view, plain list). Panels 12 and 65 give
// their list; the view adds the fault report (CFaltaScrollView) and the
// synoptic list (CEstSinopListCtrl) beside it. The caller deletes the panel.
CPanel* CreaPanel(TIPO_VISTA_PANEL tipo, QWidget* vista, const ITEM_TREE& item);
