// Setara: the main program.
#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include "core/comunes.h"

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(NombreAplicacion());

  QMainWindow marco;
  marco.setWindowTitle(NombreAplicacion());
  marco.resize(1024, 700);
  marco.statusBar()->showMessage(Traduce("Preparado"));
  marco.show();
  return QApplication::exec();
}
