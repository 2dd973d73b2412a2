/*
 * Tests the language dialog, the launch of the language editor and the hidden runs of lmCallCtrl.
 * The dialog tests first load the shipped language data with Spanish as the current language, then
 * call the dialog's handlers directly and read its widgets, its result and the message boxes
 * raised. The editor's program is replaced by ordinary system commands or a path that does not
 * exist. The last test needs no language data: it collects the status texts sent to a main window
 * of its own.
 */
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>

#include <filesystem>

#include "widgets/controles.h"
#include "app/host_qt.h"
#include "app/idiomas.h"
#include "core/TraceMaker.h"
#include "core/comunes_mensajes.h"
#include "core/traductor.h"
#include "platform/key_state.h"
#include "tests/app/prueba_qt.h"

namespace {

namespace fs = std::filesystem;

fs::path DatosPrograma() {
  return fs::path(SETARA_DIR_DATOS) / "programdata";
}

class Idiomas : public prueba::PruebaQt {
 protected:
  // The shipped language index and files.
  void CargaIdiomasProgramados() {
    ASSERT_GT(cfg().InstalaDatosPrograma(DatosPrograma().c_str()), 0);
    ASSERT_TRUE(cfg().PreparaDirectorios());
    // Language 10 is Español in the index, so the dialog tests start from row 1 and a result of
    // 10.
    cfg().SetIdioma(10);
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
    ASSERT_EQ(IdiomaActual(), 10);
  }
};

TEST_F(Idiomas, TheDialogListsTheLanguagesOfTheIndexAndOnlyActualChangesTheChoice) {
  CargaIdiomasProgramados();
  bool utilizable = false;
  CDlgIdiomas d(nullptr, &utilizable);
  EXPECT_TRUE(utilizable);
  QListWidget* lista = d.Lista();
  ASSERT_EQ(lista->count(), 2);
  EXPECT_EQ(lista->item(0)->text(), "English");
  EXPECT_EQ(lista->item(0)->data(Qt::UserRole).toInt(), 9);
  EXPECT_EQ(lista->item(1)->text(), "Español");
  EXPECT_EQ(lista->currentRow(), 1);
  auto* actual = qobject_cast<QLabel*>(ItemDialogo(&d, 1001));
  EXPECT_EQ(actual->text(), "Español");
  EXPECT_EQ(actual->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_TRUE(ItemDialogo(&d, 1003)->isHidden());
  EXPECT_EQ(qobject_cast<QLabel*>(ItemDialogo(&d, 1002))->text(), "Elija un idioma de la lista y pulse Actual.");

  lista->setCurrentRow(0);  // selecting alone chooses nothing
  d.OnOK();
  EXPECT_EQ(d.Resultado(), 10);
  lista->setCurrentRow(0);
  d.OnActual();
  EXPECT_EQ(actual->text(), "English");
  d.OnOK();
  EXPECT_EQ(d.Resultado(), 9);
  // Cancelling discards even a choice already confirmed: the result goes from 9 to -1.
  d.OnCancel();
  EXPECT_EQ(d.Resultado(), -1);
}

TEST_F(Idiomas, EditingNeedsTheThreeKeysAndAManagerThatStarts) {
  CargaIdiomasProgramados();
  prueba::EscribeFichero(cfg().GetPathFicheroIni(), "[LINGOTOOL]\r\ncodigo=6384\r\n");
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  lmCallCtrl ausente((dir() / "no-existe").c_str());
  FijaLmCallCtrl(&ausente);
  CDlgIdiomas d(nullptr, nullptr);
  // With no key held nothing is shown, not even the failure to start, so the keys are checked
  // before any launch.
  d.OnEditar();
  EXPECT_TRUE(TextosCajas().empty());

  auto& teclas = platform::DefaultKeyState();
  for (auto k : {platform::ModifierKey::kShift, platform::ModifierKey::kControl, platform::ModifierKey::kAlt}) {
    teclas.SetHeld(k, true);
  }
  d.OnEditar();
  EXPECT_TRUE(CajaContiene("No se ejecuta Lingotool"));
  const std::string traza = prueba::LeeFichero(dir() / "traza.txt");
  EXPECT_NE(traza.find("EditaIdiomaLM (e.idm), command_line= -c **** -e "), std::string::npos);
  // The code from the ini file reaches the trace only as ****, never as its digits.
  EXPECT_EQ(traza.find("6384"), std::string::npos);

  host().Clear();
  lmCallCtrl presente("/bin/true");
  FijaLmCallCtrl(&presente);
  d.OnEditar();
  EXPECT_TRUE(CajaContiene("So you are a developer!"));
  // The control registered is a local of this test, so it is unregistered before it goes out of
  // scope.
  FijaLmCallCtrl(nullptr);
}

// The status texts the main window receives.
class VentanaEstado : public platform::Window {
 public:
  VentanaEstado() { platform::SetMainWindow(Create()); }
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    // The WParam carries a pointer to the text, which is copied into a string here.
    if (id == WM_TEXTO_ESTADO) textos.push_back(reinterpret_cast<const char*>(w));
    return 0;
  }
  std::vector<std::string> textos;
};

TEST_F(Idiomas, OneHiddenRunAtATimeWatchedWithProgressUntilItsLimit) {
  VentanaEstado estado;
  lmCallCtrl lm("/bin/sleep");
  EXPECT_EQ(lm.EjecutaOculto({"1"}, false), 0);
  EXPECT_TRUE(lm.HayEjecucionOculta());
  EXPECT_EQ(lm.Sondeos(), 0);
  EXPECT_EQ(lm.EjecutaOculto({"1"}, false), STG_E_INUSE);
  EXPECT_EQ(lm.SondeaProceso(), 0);
  EXPECT_EQ(estado.textos.back(), "LngMng: 1");

  // Steps of 50 ms against a limit of 120: 50 and 100 are still below it, 150 is past it, hence
  // three progress texts and a last empty one. The run itself outlives the timeout, and the next
  // wait picks it up.
  EXPECT_EQ(lm.EsperaConProgreso(50, 120, true), RPC_E_TIMEOUT);
  EXPECT_EQ(estado.textos, (std::vector<std::string>{"LngMng: 1", "Validando idioma: 0.05 s",
                                                      "Validando idioma: 0.10 s", "Validando idioma: 0.15 s", ""}));
  EXPECT_EQ(lm.Sondeos(), -1);

  // Without a limit the wait lasts until the run ends.
  EXPECT_EQ(lm.EsperaConProgreso(100, 0, false), 0);
  EXPECT_FALSE(lm.HayEjecucionOculta());
  EXPECT_EQ(lm.EsperaConProgreso(100, 0, false), 0);  // nothing to wait for

  lmCallCtrl ausente((dir() / "no-existe").c_str());
  // A program that cannot start gives an error both ways and leaves no hidden run registered.
  EXPECT_NE(ausente.Ejecuta({"-x"}, false), 0);
  EXPECT_NE(ausente.EjecutaOculto({"-x"}, false), 0);
  EXPECT_FALSE(ausente.HayEjecucionOculta());
}

}  // namespace
