#include "views/records/lista_faltas.h"

#include "files/comandos_registros.h"
#include "views/records/filas_registros.h"

bool CFaltasListCtrl::diagnostico = false;

CFaltasListCtrl::CFaltasListCtrl(QWidget* vista, LOGICAL_DEVICE* p_LD) : CListaRegistros(vista, p_LD) {
  Redibuja();
}
CFaltasListCtrl::~CFaltasListCtrl() = default;
std::vector<FILA_REGISTRO> CFaltasListCtrl::DameFilas() const {
  return FilasFaltas(Equipo());
}
void CFaltasListCtrl::OnGuardar(int preselect) {
  if (GuardaFaltas(Equipo(), Registros<FALTA_REG>(), Seleccionadas(), preselect)) Redibuja();
}
void CFaltasListCtrl::OnAbrir() {
  if (AbreFaltas(Equipo())) Redibuja();
}

FALTA_REG* CFaltasListCtrl::DameFaltaSeleccionada() const {
  for (int i = 0; i < topLevelItemCount() && i < static_cast<int>(Filas().size()); ++i) {
    if (topLevelItem(i)->isSelected()) {
      return const_cast<FALTA_REG*>(static_cast<const FALTA_REG*>(Filas()[static_cast<std::size_t>(i)].registro));
    }
  }
  return nullptr;
}

void CFaltasListCtrl::MuestraSeleccion() {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->isSelected()) {
      scrollToItem(topLevelItem(i));
      return;
    }
  }
}
