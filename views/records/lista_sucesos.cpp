#include "views/records/lista_sucesos.h"

#include "files/comandos_registros.h"

CSucesosListCtrl::CSucesosListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CSucesosListCtrl::~CSucesosListCtrl() = default;
std::vector<FILA_REGISTRO> CSucesosListCtrl::DameFilas() const {
  return FilasSucesos(Equipo());
}
void CSucesosListCtrl::OnGuardar(int preselect) {
  if (GuardaSucesos(Equipo(), Registros<SUCESO_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CSucesosListCtrl::OnAbrir() {
  if (AbreSucesos(Equipo())) Redibuja();
}
