#include "views/records/lista_datos_tabulados.h"

CDTsListCtrl::CDTsListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD, TABLA_DT* p_tabla)
    : CListaRegistros(vista, p_LD), p_tabla_(p_tabla) {
  Redibuja();
}
CDTsListCtrl::~CDTsListCtrl() = default;
std::vector<FILA_REGISTRO> CDTsListCtrl::DameFilas() const {
  // The table's rows come with its request.
  return {};
}
