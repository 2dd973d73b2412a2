// The oscillography viewer's command line: macros put after the arguments,
// a program chosen among the files that may be run, both texts kept whole
// and stored back only on OK, a text the configuration refuses told.

#include "app/comando_oscilo_dlg.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QAbstractProxyModel>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/ajustes_ficheros_dlg.h"
#include "widgets/controles.h"
#include "platform/ini_file.h"
#include "tests/app/prueba_qt.h"

namespace fs = std::filesystem;

namespace {

class ComandoOscilo : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
  }
};

TEST_F(ComandoOscilo, OpensOnTheCallersTextsWithTheFourMacros) {
  std::string comando = "/usr/bin/visor";
  std::string argumentos = "-f $(Comtrade)";
  CDlgComandoOscilo d(nullptr, &comando, &argumentos);
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Configuración del Visualizador de Oscilos"));
  EXPECT_EQ(TextoControl(ItemDialogo(&d, IDC_COMANDO_VISOR)), "/usr/bin/visor");
  EXPECT_EQ(TextoControl(ItemDialogo(&d, IDC_ARGUMENTOS_VISOR)), "-f $(Comtrade)");
  QComboBox* macros = d.Macros();
  ASSERT_EQ(macros->count(), 4);
  const char* const esperadas[] = {"$(Comtrade)", "$(ComtradeHdr)", "$(ComtradeCfg)", "$(ComtradeDat)"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(macros->itemText(i), esperadas[i]);
    EXPECT_EQ(macros->itemData(i).toInt(), i);
  }
  EXPECT_EQ(macros->currentIndex(), 0);
  EXPECT_EQ(macros->maxVisibleItems(), 4);
}

// "<--" appends a blank and the macro shown, also to empty arguments.
TEST_F(ComandoOscilo, TheArrowAppendsABlankAndTheMacroShown) {
  struct Caso {
    const char* antes;
    int macro;
    const char* despues;
  };
  for (const Caso& c : {Caso{"", 2, " $(ComtradeCfg)"}, Caso{"-f", 2, "-f $(ComtradeCfg)"},
                        Caso{"-a $(Comtrade)", 0, "-a $(Comtrade) $(Comtrade)"}}) {
    std::string comando, argumentos = c.antes;
    CDlgComandoOscilo d(nullptr, &comando, &argumentos);
    d.Macros()->setCurrentIndex(c.macro);
    qobject_cast<QPushButton*>(ItemDialogo(&d, IDC_ANADE_MACRO))->click();
    EXPECT_EQ(d.Argumentos()->text().toStdString(), c.despues);
    EXPECT_EQ(argumentos, c.antes);  // the caller's text waits for OK
  }
}

// "..." asks for a program among the files that may be run, starting at
// the current one; a cancelled choice leaves the command as it was.
TEST_F(ComandoOscilo, TheProgramIsChosenAmongExecutables) {
  std::string comando = "/opt/visor/bin/viejo", argumentos;
  CDlgComandoOscilo d(nullptr, &comando, &argumentos);
  auto* examinar = qobject_cast<QPushButton*>(ItemDialogo(&d, IDC_EXAMINAR_VISOR));
  examinar->click();
  EXPECT_EQ(d.Comando()->text(), "/opt/visor/bin/viejo");
  host().QueueOpenFilesAnswer({{"/usr/local/bin", "visor nuevo"}});
  examinar->click();
  EXPECT_EQ(d.Comando()->text(), "/usr/local/bin/visor nuevo");
  const auto pedidos = host().open_files_requests();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_TRUE(pedidos[0].executables);
  EXPECT_EQ(pedidos[0].initial_folder, "/opt/visor/bin");
  EXPECT_EQ(pedidos[0].file_name, "viejo");
}

// The chooser of a program shows only the files the user may run.
TEST_F(ComandoOscilo, TheExecutableChooserListsOnlyRunnableFiles) {
  const fs::path carpeta = dir() / "programas";
  fs::create_directories(carpeta / "sub");
  for (const auto& [nombre, modo] : {std::pair{"visor", 0755}, std::pair{"notas.txt", 0644},
                                      std::pair{"visor.exe", 0644}}) {
    prueba::EscribeFichero(carpeta / nombre, "#!/bin/sh\n");
    ::chmod((carpeta / nombre).c_str(), static_cast<mode_t>(modo));
  }
  platform::OpenFilesRequest r;
  r.executables = true;
  r.initial_folder = carpeta.string();
  CFECFileDialog dialogo(nullptr, r);
  dialogo.show();
  auto* modelo = dialogo.findChild<QFileSystemModel*>();
  QAbstractProxyModel* mostrado = dialogo.proxyModel();
  ASSERT_NE(modelo, nullptr);
  ASSERT_NE(mostrado, nullptr);
  auto Nombres = [&] {
    QStringList n;
    const QModelIndex raiz = mostrado->mapFromSource(modelo->index(QString::fromStdString(carpeta.string())));
    for (int i = 0; i < mostrado->rowCount(raiz); ++i) n << mostrado->index(i, 0, raiz).data().toString();
    n.sort();
    return n;
  };
  // The folder is read in the background: wait a bounded time.
  const QStringList esperados{"sub", "visor"};
  QElapsedTimer reloj;
  reloj.start();
  while (Nombres() != esperados && reloj.elapsed() < 5000) QTest::qWait(20);
  EXPECT_EQ(Nombres().join(' ').toStdString(), esperados.join(' ').toStdString());
}

TEST_F(ComandoOscilo, OkGivesBothTextsWholeAndCancelGivesNothing) {
  const std::string largo = "/opt/" + std::string(300, 'v');
  for (const bool acepta : {true, false}) {
    std::string comando = "antes", argumentos = "antes";
    CDlgComandoOscilo d(nullptr, &comando, &argumentos);
    d.Comando()->setText(QString::fromStdString(largo));
    d.Argumentos()->setText(QString::fromStdString(largo + " $(Comtrade)"));
    qobject_cast<QPushButton*>(ItemDialogo(&d, acepta ? ID_ACEPTAR : ID_CANCELAR))->click();
    EXPECT_EQ(comando, acepta ? largo : "antes");
    EXPECT_EQ(argumentos, acepta ? largo + " $(Comtrade)" : "antes");
  }
}

// The command stores what the dialog gave in the configuration (and its
// file); a text too long for it is told under its field and the other is
// stored all the same.
TEST_F(ComandoOscilo, TheCommandStoresTheTextsAndTellsWhatWasRefused) {
  ASSERT_TRUE(cfg().SetVisorOscilos("/usr/bin/viejo") == 0 && cfg().SetArgumentosVisor("$(Comtrade)") == 0);
  const std::string largo(300, 'a');
  struct Caso {
    const char* nombre;
    int boton;
    std::string comando;
    std::string argumentos;
    std::string comando_guardado;
    std::string argumentos_guardados;
    std::vector<std::string> titulos;  // of the boxes
  };
  const Caso casos[] = {
      {"cancelled", ID_CANCELAR, "/usr/bin/otro", "-x", "/usr/bin/viejo", "$(Comtrade)", {}},
      {"stored", ID_ACEPTAR, "/usr/bin/nuevo", "-f $(ComtradeCfg)", "/usr/bin/nuevo", "-f $(ComtradeCfg)", {}},
      {"command too long", ID_ACEPTAR, largo, "-g", "/usr/bin/nuevo", "-g", {"Comando:"}},
      {"both too long", ID_ACEPTAR, largo, largo, "/usr/bin/nuevo", "-g", {"Comando:", "Argumentos:"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    QString comando_visto;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* d = static_cast<CDlgComandoOscilo*>(w);
      comando_visto = d->Comando()->text();
      d->Comando()->setText(QString::fromStdString(c.comando));
      d->Argumentos()->setText(QString::fromStdString(c.argumentos));
      qobject_cast<QPushButton*>(ItemDialogo(w, c.boton))->click();
    });
    const std::string antes = cfg().GetVisorOscilos();
    ComandoVisorOscilos(nullptr);
    EXPECT_EQ(comando_visto.toStdString(), antes);
    EXPECT_EQ(cfg().GetVisorOscilos(), c.comando_guardado);
    EXPECT_EQ(cfg().GetArgumentosVisor(), c.argumentos_guardados);
    std::vector<std::string> titulos;
    for (const auto& caja : host().boxes()) {
      titulos.push_back(caja.caption);
      EXPECT_EQ(caja.text, "Texto demasiado largo: 259 caracteres como máximo");
    }
    EXPECT_EQ(titulos, c.titulos);
  }
  platform::IniFile ini;
  ASSERT_TRUE(ini.Load(cfg().GetPathFicheroIni()));
  TarsyCfg leida;
  leida.LeeIni(nullptr);
  EXPECT_STREQ(leida.GetVisorOscilos(), "/usr/bin/nuevo");
  EXPECT_STREQ(leida.GetArgumentosVisor(), "-g");
}

}  // namespace
