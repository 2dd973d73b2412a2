#include <QFileDialog>

#include <filesystem>
#include <string>

#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"

namespace {

class GuardarQt : public prueba::PruebaQt {};

TEST_F(GuardarQt, SaveFileDialogOffersTheNameAndFolderAndGivesTheChosenPath) {
  UiHostQt host;
  platform::SaveFileRequest peticion;
  peticion.filter = "(*.cfp)|*.cfp||";
  peticion.default_name = "ABC_1.05_4660";
  peticion.initial_folder = dir().string();
  QStringList filtros;
  QString carpeta;
  QString titulo;
  QStringList elegidos;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* dialogo = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialogo, nullptr);
    filtros = dialogo->nameFilters();
    carpeta = dialogo->directory().absolutePath();
    titulo = dialogo->windowTitle();
    elegidos = dialogo->selectedFiles();
    dialogo->selectFile(QString::fromStdString((dir() / "config.txt").string()));
    static_cast<QDialog*>(dialogo)->accept();  // the Save button
  });
  std::string path;
  ASSERT_EQ(host.AskSaveFile(peticion, &path), IDOK);
  EXPECT_EQ(path, (dir() / "config.txt").string());
  EXPECT_EQ(filtros, QStringList{"(*.cfp)"});
  EXPECT_EQ(carpeta.toStdString(), std::filesystem::canonical(dir()).string());
  EXPECT_EQ(titulo, QString::fromUtf8("Guardar"));
  ASSERT_EQ(elegidos.size(), 1);
  EXPECT_TRUE(elegidos[0].endsWith("ABC_1.05_4660")) << elegidos[0].toStdString();

  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  path = "sin tocar";
  EXPECT_EQ(host.AskSaveFile(peticion, &path), IDCANCEL);
  EXPECT_EQ(path, "sin tocar");
}

}  // namespace
