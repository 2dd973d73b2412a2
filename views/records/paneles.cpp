#include "views/records/paneles.h"

CPanel* CreaPanel(TIPO_VISTA_PANEL, QWidget*, const ITEM_TREE&) {
  return nullptr;
}
