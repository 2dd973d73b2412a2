/*
 * Exercises the choice of a configuration file: the list dialog over the registered files, the
 * file chooser, and the function that returns a handed-over path or else asks the user. The
 * fixture writes small files into the test's folder and registers them in program-wide tables,
 * which has to happen before a list dialog is built, as its rows come from there. Those tables,
 * the list's sort order and the handed-over program object are shared beyond a single test, so the
 * fixture resets them on the way out.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "widgets/controles.h"
#include "widgets/titulo_tip.h"
#include "app/eleccion_cfg_dlg.h"
#include "core/TarsyFendral.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "core/TarsyCfg.h"
#include "tests/app/prueba_qt.h"
#include "tests/profiles/compacto_prueba.h"
#include "tests/sessions/eleccion_prueba.h"

namespace {

namespace fs = std::filesystem;

// With ofrece true, a configuration handed over by the program may be taken without asking; the
// default goes to the list dialog.
ELECCION_CONFIGURACION Eleccion(bool ofrece = false) {
  return prueba::EleccionPDVF(SES_SIMULACION, ofrece);
}

class EleccionCfgQt : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    ASSERT_TRUE(cfg().PreparaDirectorios());  // compact files are read through the work folder
    OrdenCfpCpt() = ORDEN_CFP_CPT{};  // as in the first list of a run
  }
  // The first test registers the address of a local object, so that pointer has to be dropped
  // here, along with the table entries, whose files belong to this test's folder, and the sort
  // order, which the next dialog would otherwise inherit.
  void TearDown() override {
    FijaEleccionConfiguracion(nullptr);
    FijaTarsyFendralPrograma(nullptr);
    TablaConfiguraciones().Vacia();
    TablaCpts().Vacia();
    OrdenCfpCpt() = ORDEN_CFP_CPT{};
    PruebaQt::TearDown();
  }
  // A registered CPT for the models text, with its configuration's identifier.
  std::string Cpt(const std::string& nombre, const std::string& modelos, const std::string& identificador) {
    prueba::Compacto c;
    c.nomperfil = modelos;
    c.identificador = identificador;
    // The configuration travels inside the archive with the same three fields that form the
    // identity: "CFG_B,1.05,4660" within the file becomes "CFG_B_1.05_4660" in the table.
    c.zip = prueba::Zip("temp_1.dat", prueba::Configuracion(identificador + ",1.05,4660"));
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, c.Bytes());
    const std::string identidad = identificador + "_1.05_4660";
    TablaCpts().Anade(identidad.c_str(), path.c_str(), identidad.c_str(), 0, 0, 0);
    return path;
  }
  // Writes a plain configuration, its header followed by an empty section, and registers it: CFG_A
  // gives the identity "CFG_A_1.00_1". The name may include folders, which must already exist. The
  // returned path is what the list's second column and the chosen result are compared with.
  std::string Cfp(const std::string& nombre, const std::string& identificador) {
    const std::string path = (dir() / nombre).string();
    prueba::EscribeFichero(path, prueba::Configuracion(identificador + ",1.00,1") +
                                     "[{CFG_BRIMWELL]\r\n[}CFG_BRIMWELL]\r\n");
    const std::string identidad = identificador + "_1.00_1";
    TablaConfiguraciones().Anade(identidad.c_str(), path.c_str(), identidad.c_str(), 0, 0, 0);
    return path;
  }
  // Goes through the rows in displayed order, so comparing the result with a list checks the
  // sorting as well as the content.
  static std::vector<std::string> Columna(const QTreeWidget* lista, int columna) {
    std::vector<std::string> r;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) r.push_back(lista->topLevelItem(i)->text(columna).toStdString());
    return r;
  }
  // Clicks the middle of a header section, in the coordinates of the header's viewport: a section
  // starting at 100 and 50 wide is hit at x = 125. The tests show the dialog first, so that the
  // header has its real geometry.
  static void PulsaCabecera(QTreeWidget* lista, int columna) {
    QHeaderView* cabecera = lista->header();
    const QPoint punto(cabecera->sectionViewportPosition(columna) + cabecera->sectionSize(columna) / 2,
                       cabecera->height() / 2);
    QTest::mouseClick(cabecera->viewport(), Qt::LeftButton, {}, punto);
  }
};

TEST_F(EleccionCfgQt, HandedOverConfigurationIsChosenWithoutAnyDialog) {
  TarsyFendral fendral;
  // No such file is created: the path comes back exactly as handed over.
  fendral.SetPathCfg("/fendral/entregada.cfp");
  FijaTarsyFendralPrograma(&fendral);
  // Gives the list dialog a row to accept in the second choice; the first must not return it.
  Cfp("otra.cfp", "CFG_OTRA");
  // One watcher for the whole test: it answers the first modal dialog
  // that opens, which must be the second choice's.
  int dialogos = 0;
  prueba::AlAbrirModal([&](QWidget* modal) {
    ++dialogos;
    auto* d = dynamic_cast<CElecCfpCptDlg*>(modal);
    // An unexpected window is closed too, so the modal loop ends and the checks below can report
    // it.
    if (d != nullptr) d->OnOK();
    else modal->close();
  });
  std::string path;
  EXPECT_TRUE(EligeFicheroCfpCpt(Eleccion(true), &path, DialogoEleccionCfpCptQt));
  EXPECT_EQ(path, "/fendral/entregada.cfp");
  EXPECT_EQ(dialogos, 0);
  // Not offered: the list dialog answers.
  EXPECT_TRUE(EligeFicheroCfpCpt(Eleccion(false), &path, DialogoEleccionCfpCptQt));
  // The count goes from 0 to 1, so the dialog belongs to the second call, and its path replaces
  // the one left by the first.
  EXPECT_EQ(dialogos, 1);
  EXPECT_EQ(path, (dir() / "otra.cfp").string());
}

TEST_F(EleccionCfgQt, CompactFileOfAnotherModelIsNeitherListedNorAccepted) {
  // Models text in lower case, with an x where the device's name has a digit, still counts as a
  // match.
  const std::string bueno = Cpt("bueno.cpt", "pdvfx000", "CFG_B");
  const std::string malo = Cpt("malo.cpt", "LPDF7200", "CFG_M");
  const std::string cfp = Cfp("propia.cfp", "CFG_A");
  std::string salida;
  // The device's name as a live session has it, padded with asterisks: the
  // title names it without them.
  ELECCION_CONFIGURACION eleccion = Eleccion();
  eleccion.nombre = "001.PDVF1000********";
  CElecCfpCptDlg dialogo(nullptr, eleccion, &salida);
  // Sorted by identity, CFG_A before CFG_B, although the compact file was registered first. The
  // one for another model is registered too, yet has no row.
  EXPECT_EQ(Columna(dialogo.Lista(), 1), (std::vector<std::string>{cfp, bueno}));
  EXPECT_EQ(dialogo.windowTitle().toStdString(), "Elección de configuración (001.PDVF1000)");
  EXPECT_TRUE(dialogo.Aceptar()->isEnabled());
  // Nothing was clicked: OK takes the first row, which is current from the start.
  dialogo.OnOK();
  EXPECT_EQ(salida, cfp);

  CFileCfpCptDialog fichero(nullptr, Eleccion(), FiltroExaminarCfpCpt(SES_SIMULACION), dir().string());
  fichero.show();
  // The object name Qt gives the name field of its own file dialog; a native system dialog would
  // have no such child.
  auto* nombre = fichero.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nombre, nullptr);
  fichero.selectFile(QString::fromStdString(malo));
  EXPECT_EQ(nombre->text().toStdString(), "malo.cpt");
  EXPECT_FALSE(fichero.Aceptable());
  ASSERT_NE(fichero.Aceptar(), nullptr);
  EXPECT_FALSE(fichero.Aceptar()->isEnabled());
  // The file's models text comes first, then the models that would have been accepted.
  EXPECT_EQ(fichero.Valor(IDC_VALOR_MENSAJE_CFP_CPT)->text().toStdString(),
            "Modelo no coincidente(LPDF7200; IDCAB, PDVF000)");
  EXPECT_EQ(fichero.Valor(IDC_VALOR_PATH_CFP_CPT)->text().toStdString(), malo);
  // Calling accept directly goes past the disabled button, so the refusal has to be in accept
  // itself.
  fichero.accept();
  EXPECT_TRUE(fichero.isVisible());
  EXPECT_NE(fichero.result(), QDialog::Accepted);

  fichero.selectFile(QString::fromStdString(bueno));
  EXPECT_TRUE(fichero.Aceptar()->isEnabled());
  // Moving to a valid file also clears the message left by the rejected one.
  EXPECT_EQ(fichero.Valor(IDC_VALOR_MENSAJE_CFP_CPT)->text().toStdString(), "");
  fichero.accept();
  EXPECT_EQ(fichero.result(), QDialog::Accepted);
  ASSERT_EQ(fichero.selectedFiles().size(), 1);
  EXPECT_EQ(fichero.selectedFiles().first().toStdString(), bueno);
}

// The list's titles in the user's language, with the shipped language
// files: a Spanish window shows no English word.
TEST_F(EleccionCfgQt, TheListsTitlesFollowTheUsersLanguage) {
  // Installs the shipped data, language files included, and expects a positive result; without
  // them the translator started below would have nothing to load.
  ASSERT_GT(cfg().InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
  ASSERT_TRUE(cfg().PreparaDirectorios());
  const struct {
    int idioma;
    std::vector<std::string> titulos;
  } casos[] = {
      {9, {"Identifier", "Configuration path", "Compatible models", "Format"}},
      {10, {"Identificador", "Ruta de configuración", "Modelos compatibles", "Formato"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    cfg().SetIdioma(c.idioma);
    // The translator is reloaded before the dialog is built, so the headings are created in the
    // language under test.
    ASSERT_TRUE(InicTraductor(cfg().GetPathIdiomas(), false));
    std::string salida;
    CElecCfpCptDlg dialogo(nullptr, Eleccion(), &salida);
    std::vector<std::string> titulos;
    for (int i = 0; i < dialogo.Lista()->columnCount(); ++i) {
      titulos.push_back(dialogo.Lista()->headerItem()->text(i).toStdString());
    }
    // Comparing whole vectors also pins the number and order of the columns.
    EXPECT_EQ(titulos, c.titulos);
  }
}

TEST_F(EleccionCfgQt, ListFollowsTheDialogAndTheButtonsItsCorner) {
  std::string salida;
  CElecCfpCptDlg dialogo(nullptr, Eleccion(), &salida);
  dialogo.show();
  // Lets pending layout work finish, so the positions recorded next are the final ones for the
  // opening size.
  prueba::ProcesaEventos();
  const QSize apertura = dialogo.size();
  const QRect lista = dialogo.Lista()->geometry();
  std::vector<QRect> botones;
  for (int id : {IDC_EXAMINAR_CFP_CPT, 1, 2}) botones.push_back(ItemDialogo(&dialogo, id)->geometry());
  dialogo.resize(apertura + QSize(120, 60));
  // The list keeps its top left corner and grows by the whole difference: one of 400 x 200 would
  // become 520 x 260. The buttons keep their size and move by the same 120 and 60.
  EXPECT_EQ(dialogo.Lista()->geometry(), lista.adjusted(0, 0, 120, 60));
  std::size_t i = 0;
  // Relies on the ids being in the same order as in the loop that filled botones.
  for (int id : {IDC_EXAMINAR_CFP_CPT, 1, 2}) EXPECT_EQ(ItemDialogo(&dialogo, id)->geometry(), botones[i++].translated(120, 60));
  // Not below the opening size.
  dialogo.resize(apertura - QSize(300, 200));
  // The opening size is the minimum, so shrinking from the enlarged state ends exactly where the
  // dialog began, list included.
  EXPECT_EQ(dialogo.size(), apertura);
  EXPECT_EQ(dialogo.Lista()->geometry(), lista);
}

TEST_F(EleccionCfgQt, IdentityClicksReverseAndRestoreTheOrderFormatClickChangesNothing) {
  // Registered out of order and with both kinds of file mixed, so the ascending list can come only
  // from sorting by identity.
  Cfp("1.cfp", "CFG_C");
  Cfp("2.cfp", "CFG_A");
  Cpt("3.cpt", "PDVF1000", "CFG_B");
  std::string salida;
  CElecCfpCptDlg dialogo(nullptr, Eleccion(), &salida);
  dialogo.show();
  const std::vector<std::string> ascendente = {"CFG_A_1.00_1", "CFG_B_1.05_4660", "CFG_C_1.00_1"};
  const std::vector<std::string> descendente(ascendente.rbegin(), ascendente.rend());
  EXPECT_EQ(Columna(dialogo.Lista(), 0), ascendente);
  EXPECT_EQ(dialogo.Lista()->currentItem(), dialogo.Lista()->topLevelItem(0));
  PulsaCabecera(dialogo.Lista(), 0);
  EXPECT_EQ(Columna(dialogo.Lista(), 0), descendente);
  // The format column is tried in both directions, since a click that quietly restored ascending
  // order would go unnoticed in an ascending list.
  PulsaCabecera(dialogo.Lista(), 3);
  EXPECT_EQ(Columna(dialogo.Lista(), 0), descendente);
  PulsaCabecera(dialogo.Lista(), 0);
  EXPECT_EQ(Columna(dialogo.Lista(), 0), ascendente);
  PulsaCabecera(dialogo.Lista(), 3);
  EXPECT_EQ(Columna(dialogo.Lista(), 0), ascendente);
  // The order is the run's: the next list opens as this one was left.
  PulsaCabecera(dialogo.Lista(), 0);
  // The order is already applied on construction; this second dialog is never shown.
  CElecCfpCptDlg otro(nullptr, Eleccion(), &salida);
  EXPECT_EQ(Columna(otro.Lista(), 0), descendente);
}

TEST_F(EleccionCfgQt, TextFileClearsTheIdentificationAndKeepsOkDisabled) {
  Cpt("bueno.cpt", "PDVF1000", "CFG_B");
  prueba::EscribeFichero(dir() / "nota.txt", "texto");
  CFileCfpCptDialog fichero(nullptr, Eleccion(), FiltroExaminarCfpCpt(SES_EMULACION), dir().string());
  fichero.show();
  auto* nombre = fichero.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nombre, nullptr);
  // Setting the text is enough to have the file identified: OK is enabled and the path filled,
  // which gives the later check something to clear.
  nombre->setText(QStringLiteral("bueno.cpt"));
  ASSERT_TRUE(fichero.Aceptar()->isEnabled());
  ASSERT_FALSE(fichero.Valor(IDC_VALOR_PATH_CFP_CPT)->text().isEmpty());
  nombre->clear();
  // Typed key by key, so the dialog passes through partial names such as "not" before reaching a
  // file that exists but is no configuration.
  QTest::keyClicks(nombre, QStringLiteral("nota.txt"));
  // Walks the value fields by number, which requires the ids from the path to the message to be
  // consecutive.
  for (int id = IDC_VALOR_PATH_CFP_CPT; id <= IDC_VALOR_MENSAJE_CFP_CPT; ++id) {
    EXPECT_TRUE(fichero.Valor(id)->text().isEmpty()) << id;
  }
  EXPECT_FALSE(fichero.Aceptar()->isEnabled());
  // Enter in the name field is another way to accept, and must be refused like the disabled
  // button.
  QTest::keyClick(nombre, Qt::Key_Return);
  EXPECT_TRUE(fichero.isVisible());
  EXPECT_NE(fichero.result(), QDialog::Accepted);
}

// A path its column cuts shows whole over its cell while the mouse is on
// it, where the cell's text starts; one that fits, if only just, shows none.
TEST_F(EleccionCfgQt, APathTheListCutsShowsWholeInATipOverItsCell) {
  const std::string path = Cfp("propia.cfp", "CFG_A");
  std::string salida;
  CElecCfpCptDlg dialogo(nullptr, Eleccion(), &salida);
  dialogo.show();
  dialogo.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
  QTreeWidget* lista = dialogo.Lista();
  ASSERT_EQ(Columna(lista, 1), std::vector<std::string>{path});
  // The margin the list's items keep on either side of their text.
  const int margen = lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lista) + 1;
  // A text needs its own width plus the margin on both sides. With a text of 300 and a margin of
  // 3, a column of 306 fits it and one of 305 cuts it, which are the last two cases.
  const int ancho = QFontMetrics(lista->font()).horizontalAdvance(QString::fromStdString(path));
  const struct {
    const char* nombre;
    int columna;  // the column's width
    bool visible;
  } casos[] = {
      {"cortada", 100, true},
      {"un pixel corta", ancho + 2 * margen - 1, true},
      {"cabe justo", ancho + 2 * margen, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    lista->setColumnWidth(1, c.columna);
    // Taken after the width change, as the cell's rectangle follows the column.
    const QRect r = lista->visualRect(lista->model()->index(0, 1));
    const QPoint punto(r.left() + 3, r.center().y());
    // The event is sent straight to the viewport, so the test does not depend on where the real
    // pointer is.
    QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), QPointF(lista->viewport()->mapToGlobal(punto)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(lista->viewport(), &mueve);
    const CTitleTip* tip = lista->viewport()->findChild<CTitleTip*>();
    // The tip object exists even when nothing is cut; what varies is whether it is visible.
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(tip->isVisible(), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(tip->Texto().toStdString(), path);
    // Shifted right by the margin, so the tip's text lies over the cell's own text.
    EXPECT_EQ(tip->pos(), lista->viewport()->mapToGlobal(r.topLeft()) + QPoint(margen, 0));
    EXPECT_GT(tip->width(), ancho);
    // A key takes it away (one the dialog does nothing with).
    QTest::keyClick(lista, Qt::Key_Shift);
    // With the tip hidden again, the next case starts clean, and the one that fits proves that no
    // tip appears.
    EXPECT_FALSE(tip->isVisible());
    ASSERT_TRUE(dialogo.isVisible());
  }
}

// With a home deep in folders the file chooser of a configuration opens
// within the screen: its buttons within reach, the chosen file's path
// wrapped to the dialog's width.
TEST_F(EleccionCfgQt, WithADeepHomeTheChooserFitsTheScreen) {
  // Grows in steps of 26 characters until the path reaches 200. It is a single folder name, and
  // stopping there keeps it at 225 at most, below the usual limit of 255 for one name.
  std::string hondo;
  while (dir().string().size() + hondo.size() < 200) hondo += "carpeta_de_la_instalacion_";
  const fs::path configs = fs::path(hondo) / "Documents" / "Vantor" / "Setara" / "configs";
  // The folders come first because Cfp writes its file inside them.
  fs::create_directories(dir() / configs);
  const std::string cfp = Cfp((configs / "propia.cfp").string(), "CFG_A");
  CFileCfpCptDialog fichero(nullptr, Eleccion(), FiltroExaminarCfpCpt(SES_SIMULACION), (dir() / configs).string());
  fichero.show();
  fichero.selectFile(QString::fromStdString(cfp));
  // Selecting the file changes the path shown, so the layout has to settle before positions are
  // measured against the screen.
  prueba::ProcesaEventos();
  EXPECT_TRUE(fichero.Aceptar()->isEnabled());
  prueba::DentroDePantalla(&fichero, fichero.Valor(IDC_VALOR_PATH_CFP_CPT), cfp);
}

}  // namespace
