// Setara: the main program.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "app/arranque.h"
#include "core/comunes.h"

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(NombreAplicacion());

  ServiciosPrograma servicios;
  if (!ArrancaServicios(servicios, argc, argv)) return 1;

  QMainWindow marco;
  marco.setWindowTitle(NombreAplicacion());
  marco.resize(1024, 700);
  marco.statusBar()->showMessage(Traduce("Preparado"));
  marco.show();
  if (!servicios.modo_cli) ActivaTraza(false, "");
  int resultado = QApplication::exec();
  ParaServicios(servicios);
  return resultado;
}
