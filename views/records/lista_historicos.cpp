#include "views/records/lista_historicos.h"

#include "files/comandos_registros.h"
#include "model/logical_device.h"

CHistoricosListCtrl::CHistoricosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CHistoricosListCtrl::~CHistoricosListCtrl() = default;
std::vector<FILA_REGISTRO> CHistoricosListCtrl::DameFilas() const {
  return FilasHistoricos(Equipo());
}
void CHistoricosListCtrl::OnGuardar(int preselect) {
  if (GuardaHistoricos(Equipo(), Registros<HISTORICO_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CHistoricosListCtrl::OnAbrir() {
  if (AbreHistoricos(Equipo())) Redibuja();
}
