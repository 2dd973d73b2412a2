#include "views/records/lista_oscilos.h"

COscilosListCtrl::COscilosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
COscilosListCtrl::~COscilosListCtrl() = default;
std::vector<FILA_REGISTRO> COscilosListCtrl::DameFilas() const {
  return FilasOscilos(Equipo());
}
void COscilosListCtrl::OnEnviar() {}
void COscilosListCtrl::OnImprimirRemoto() {}
void COscilosListCtrl::OnBorrarRemoto() {}
