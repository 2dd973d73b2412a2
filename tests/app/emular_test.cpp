// The "Emular" and "Web Vantor..." commands as the user reaches them: through
// the main frame's menu, with the sample profiles installed and the session
// manager as the program starts it. The companion tool's profile skips the
// dialog; an unknown one is questioned first; no address is refused before
// any session is made; the web page goes to the opener as its one argument.

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "app/cfg_sesion_dlg.h"
#include "widgets/controles.h"
#include "app/arbol_sesiones.h"
#include "app/ventana_principal.h"
#include "core/TarsyCfg.h"
#include "core/TarsyFendral.h"
#include "core/TraceMaker.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "model/logical_device.h"
#include "model/sesion_ext.h"
#include "model/sesiones_ui.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/app/conduce_marco.h"
#include "tests/app/prueba_qt.h"
#include "tests/sessions/gestor_sesiones_prueba.h"

namespace {

namespace fs = std::filesystem;

class EmularQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());
    InicGestorInterno();
    prueba::CopiaMuestrasAUsuario(cfg());
    CreaListaSesiones();
    InicializaGestorExterno();
    ActivaTraza(true, traza_.c_str());
    marco_ = std::make_unique<CVentanaPrincipal>();
    marco_->show();
  }
  void TearDown() override {
    FijaTarsyFendralPrograma(nullptr);
    CVentanaPrincipal::FijaProgramaWeb("xdg-open");
    if (marco_ != nullptr) {
      QTreeWidget* arbol = marco_->Arbol()->Arbol();
      while (arbol->topLevelItemCount() > 0) EliminaSesion(CTreeCtrlEnum::DatoItem(arbol->topLevelItem(0))->p_ses);
    }
    marco_.reset();
    prueba::LimpiaGestorSesiones();
    PruebaQt::TearDown();
  }
  // The command as the menu gives it.
  void Menu(int id) {
    QAction* accion = marco_->Accion(id);
    ASSERT_NE(accion, nullptr) << id;
    ASSERT_TRUE(accion->isEnabled()) << id;
    accion->trigger();
  }
  int Sesiones() const { return marco_->Arbol()->Arbol()->topLevelItemCount(); }
  SESION_EXT* Sesion() const {
    return CTreeCtrlEnum::DatoItem(marco_->Arbol()->Arbol()->topLevelItem(0))->p_ses;
  }
  std::string Traza() const { return prueba::LeeFichero(traza_); }
  bool TextosNuevosEscritos() { return fs::exists(fs::path(cfg().GetPathTmp()) / "textos_perfil_nuevos.txt"); }

  fs::path traza_ = dir() / "traza.txt";
  std::unique_ptr<CVentanaPrincipal> marco_;
};

TEST_F(EmularQt, TheDialogsAssignmentOpensTheSessionBetweenTheCaptureOfNewTexts) {
  const int32_t lpdf = prueba::IndiceModelo("LPDF7200");
  bool abierto = false;
  prueba::AlAbrirModal([&](QWidget* modal) {
    auto* dlg = dynamic_cast<CDlgCfgEmu*>(modal);
    abierto = dlg != nullptr;
    if (dlg == nullptr) {
      modal->close();
      return;
    }
    // LPDF7200 to address 3, as the user assigns it.
    for (int i = 0; i < dlg->Modelos()->count(); ++i) {
      if (dlg->Modelos()->item(i)->data(Qt::UserRole).toInt() == lpdf) dlg->Modelos()->setCurrentRow(i);
    }
    dlg->Direcciones()->setCurrentRow(3);
    qobject_cast<QPushButton*>(ItemDialogo(dlg, IDC_ASIGNA_EMU))->click();
    qobject_cast<QPushButton*>(ItemDialogo(dlg, ID_ACEPTAR))->click();
  });
  Menu(ID_EMULAR);
  ASSERT_TRUE(abierto);
  ASSERT_EQ(Sesiones(), 1) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(Sesion()->p_lds->size(), 1u);
  EXPECT_EQ(std::string(Sesion()->p_lds->front()->clave_LD).substr(0, 4), "003.");
  const std::string traza = Traza();
  const std::size_t inicio = traza.find("Inic AbreSesion");
  ASSERT_NE(inicio, std::string::npos) << traza;
  EXPECT_NE(traza.find("Fin AbreSesion", inicio), std::string::npos) << traza;
  EXPECT_TRUE(TextosNuevosEscritos());
}

TEST_F(EmularQt, NoAddressWithAModelIsRefusedBeforeAnySession) {
  prueba::AlAbrirModal([](QWidget* modal) {
    QWidget* aceptar = ItemDialogo(modal, ID_ACEPTAR);
    if (aceptar == nullptr) {
      modal->close();
      return;
    }
    qobject_cast<QPushButton*>(aceptar)->click();
  });
  Menu(ID_EMULAR);
  EXPECT_EQ(Sesiones(), 0);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No hay direciones seleccionadas"});
  EXPECT_EQ(Traza().find("Inic AbreSesion"), std::string::npos);
  EXPECT_FALSE(TextosNuevosEscritos());
}

TEST_F(EmularQt, TheCompanionToolsProfileIsEmulatedAtAddressZeroWithoutTheDialog) {
  TarsyFendral fendral;
  fendral.SetPerfilCSV("lpdf7200");  // a file name, in any case
  FijaTarsyFendralPrograma(&fendral);
  // Every dialog the command opens is counted and closed; the watcher ends
  // with the command, so a dialog that should not have come fails the test
  // instead of leaving it waiting.
  int dialogos = 0;
  prueba::ConModales(
      [&](QWidget* modal) {
        ++dialogos;
        modal->close();
      },
      [&] { Menu(ID_EMULAR); });
  EXPECT_EQ(dialogos, 0);
  ASSERT_EQ(Sesiones(), 1) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(Sesion()->p_lds->size(), 1u);
  EXPECT_EQ(std::string(Sesion()->p_lds->front()->clave_LD).substr(0, 4), "000.");
  EXPECT_EQ(host().beeps(), 0);
  const std::string traza = Traza();
  const std::string linea = "Emul fendral, p_perfil_fendral=lpdf7200, i=" +
                            std::to_string(prueba::IndiceModelo("LPDF7200"));
  EXPECT_NE(traza.find(linea), std::string::npos) << traza;
  EXPECT_NE(traza.find("Fin AbreSesion"), std::string::npos) << traza;
  // While it is open the command stays off.
  marco_->ActualizaComandos();
  EXPECT_FALSE(marco_->Accion(ID_EMULAR)->isEnabled());
}

TEST_F(EmularQt, AnUnknownCompanionProfileBeepsAndIsQuestionedBeforeTheDialog) {
  TarsyFendral fendral;
  fendral.SetPerfilCSV("NOEXISTE9");
  FijaTarsyFendralPrograma(&fendral);
  std::size_t cajas_antes_del_dialogo = 99;
  int beeps_antes_del_dialogo = -1;
  prueba::AlAbrirModal([&](QWidget* modal) {
    if (dynamic_cast<CDlgCfgEmu*>(modal) != nullptr) {
      cajas_antes_del_dialogo = TextosCajas().size();
      beeps_antes_del_dialogo = host().beeps();
    }
    modal->close();
  });
  Menu(ID_EMULAR);
  EXPECT_EQ(cajas_antes_del_dialogo, 1u);
  EXPECT_EQ(beeps_antes_del_dialogo, 1);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"NOEXISTE9 ?"});
  EXPECT_EQ(Sesiones(), 0);
}

// "Web Vantor..." hands the maker's address to the opener as its only
// argument.
TEST_F(EmularQt, TheWebCommandOpensTheMakersAddress) {
  prueba::DirectorioTemporal otra;
  const fs::path abridor = otra / "abridor";
  const fs::path recibido = otra / "recibido";
  prueba::EscribeFichero(abridor, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + recibido.string() + ".tmp'\nmv '" +
                                      recibido.string() + ".tmp' '" + recibido.string() + "'\n");
  ::chmod(abridor.c_str(), 0755);
  CVentanaPrincipal::FijaProgramaWeb(abridor.string());
  Menu(ID_WEB);
  for (int i = 0; i < 500 && !fs::exists(recibido); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(recibido));
  EXPECT_EQ(prueba::LeeFichero(recibido), std::string(kDireccionWebVantor) + "|");
  EXPECT_EQ(std::string(kDireccionWebVantor), "https://www.vantor.example");
  EXPECT_TRUE(TextosCajas().empty());
}

// Every shipped model emulated with its own configuration, its defaults
// taken for every setting of every table ("Default new settings" › OK,
// All), its whole settings list unfolded and painted: the device's own
// identifier (the profile's key, which names no oscillography model) raises
// no report.
TEST_F(EmularQt, EveryModelEmulatedTakesItsDefaultsAndPaintsItsWholeListWithoutAReport) {
  // A user who may take defaults, as the program's login leaves one.
  FijaUsuarioActual(USUARIO{"Total", {}, NIVEL_TOTAL});
  std::vector<std::string> modelos;
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) modelos.push_back(TablaPerfiles().ObtenEntrada(i).nombre);
  ASSERT_GE(modelos.size(), 9u);
  for (const std::string& modelo : modelos) {
    SCOPED_TRACE(modelo);
    host().Clear();
    ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), modelo.c_str())) << testing::PrintToString(TextosCajas());
    QTreeWidget* arbol = marco_->Arbol()->Arbol();
    arbol->expandAll();
    ASSERT_TRUE(prueba::PulsaNodo(arbol, ITEM_GRP_AJUSTES));
    platform::DefaultValuesAnswer defecto;
    defecto.table_mask = ~uint64_t{0};
    defecto.choice = platform::kSettingsAll;
    host().QueueDefaultValuesAnswer(defecto);
    ASSERT_TRUE(prueba::PulsaBoton(marco_->VistaDerecha(), ID_CMD_AJUSTES_DEFECTO));
    ASSERT_TRUE(Sesion()->p_lds->front()->hay_ajustes_nuevos);
    auto* lista = dynamic_cast<CAjsGrpListCtrl*>(marco_->VistaDerecha()->Panel());
    ASSERT_NE(lista, nullptr);
    // Select all › Expand, until nothing more unfolds.
    for (int pasada = 0, antes = -1; pasada < 20 && lista->NumFilas() != antes; ++pasada) {
      antes = lista->NumFilas();
      lista->OnComandoMenu(600);
      lista->OnComandoMenu(601);
    }
    // Every row painted, a page at a time.
    const int pagina = std::max(1, lista->viewport()->height() / std::max(1, lista->visualItemRect(lista->topLevelItem(0)).height()));
    for (int fila = 0; fila < lista->NumFilas(); fila += pagina) {
      lista->scrollToItem(lista->topLevelItem(fila), QAbstractItemView::PositionAtTop);
      lista->viewport()->grab();
    }
    QApplication::processEvents();
    // The shipped data is whole: nothing is reported.
    EXPECT_EQ(TextosCajas(), std::vector<std::string>());
    EliminaSesion(Sesion());
    ASSERT_EQ(Sesiones(), 0);
  }
}

// Every shipped model's session opened with its own shipped configuration,
// in either shipped language: the data the program ships is whole, and
// nothing is reported (no discarded signal, no missing node, no assertion).
TEST_F(EmularQt, EveryShippedModelOpensWithItsConfigurationWithoutAReportInEitherLanguage) {
  ASSERT_GT(cfg().InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
  ASSERT_TRUE(cfg().PreparaDirectorios());
  // The least a user logs in with: a device with synchrophasors reads their
  // configuration as its session opens.
  FijaUsuarioActual(USUARIO{"Consulta", {}, NIVEL_CONSULTA});
  std::vector<std::string> modelos;
  for (int32_t i = 0; i < TablaPerfiles().Numero(); ++i) modelos.push_back(TablaPerfiles().ObtenEntrada(i).nombre);
  ASSERT_GE(modelos.size(), 9u);
  for (const int idioma : {10, 9}) {
    cfg().SetIdioma(idioma);
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), true));
    for (const std::string& modelo : modelos) {
      SCOPED_TRACE(modelo + (idioma == 10 ? " (Spanish)" : " (English)"));
      host().Clear();
      bool propia = false;
      ASSERT_TRUE(prueba::EmulaModelo(marco_.get(), modelo.c_str(), 1, [&](CElecCfpCptDlg* elec) {
        propia = elec->Lista()->findItems(QString::fromStdString("CFG_" + modelo + "_"), Qt::MatchStartsWith).size() == 1;
      })) << testing::PrintToString(TextosCajas());
      EXPECT_TRUE(propia);
      ASSERT_EQ(Sesiones(), 1);
      EXPECT_TRUE(Sesion()->p_lds->front()->hay_cfp_actual);
      marco_->Arbol()->Arbol()->expandAll();
      QApplication::processEvents();
      EXPECT_EQ(TextosCajas(), std::vector<std::string>());
      EliminaSesion(Sesion());
      ASSERT_EQ(Sesiones(), 0);
    }
  }
}

}  // namespace
