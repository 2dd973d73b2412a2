#pragma once
// What the window tests share: one QApplication on the offscreen platform
// for the whole test program, and a fixture with the program's folders under
// a private SETARA_HOME, a configuration and English loaded from a small
// language index.

#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/TarsyCfg.h"
#include "tests/app/modal_prueba.h"
#include "tests/support/test_support.h"

namespace prueba {

class PruebaQt : public PruebaConEntorno {
 protected:
  void SetUp() override;
  void TearDown() override;

  TarsyCfg& cfg() { return *cfg_; }
  std::filesystem::path Home() const { return home_.path(); }
  // Loads the index (English 9, Spanish 10) with these English texts.
  void CargaIngles();
  bool CajaContiene(const std::string& texto) const;

 private:
  DirectorioTemporal home_;
  std::optional<VariableEntorno> variable_home_;
  std::optional<TarsyCfg> cfg_;
};

// Lets queued events run.
void ProcesaEventos();

// Everything of a dialog is within the screen it is shown on: the dialog,
// each button shown; the path its label shows is there whole (breaks
// aside), and no line of it is wider than the label.
void DentroDePantalla(QWidget* dialogo, QLabel* etiqueta, const std::string& ruta);

// Runs that test of this program again in a child whose only screen is
// `ancho` by `alto`, with SETARA_PRUEBA_PANTALLA_ANCHA set; the test fails
// unless it passed there.
void RepiteEnPantalla(const std::filesystem::path& carpeta, int ancho, int alto, const std::string& prueba);

}  // namespace prueba
