// The session-open dialogs offscreen: the emulation dialog's filter, the
// models the program is too old for, the assignment it hands back and the
// companion tool's profile; the installation dialog's single address of a
// PROCOME30 line and its cancel.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "app/cfg_sesion_dlg.h"
#include "core/globales.h"
#include "core/texto_bits.h"
#include "tests/app/prueba_qt.h"

namespace {

// The dialog writes its results through pointers to this fixture's members: listo_ as it is built,
// indices_ when OnOK runs. Each test fills the shared profile table through Catalogo(), builds the
// dialog from the list it returns and then drives its handlers directly.
class CfgSesionQt : public prueba::PruebaQt {
 protected:
  void TearDown() override {
    // The table outlives the test, so profiles left in it would shift the indices the next test
    // expects from 0.
    TablaPerfiles().Vacia();
    PruebaQt::TearDown();
  }
  // Models on existing ".prp" files: name, identifier, minimum version.
  std::vector<MODELO_EMULACION> Catalogo() {
    // The order of the rows fixes the catalogue indices, so LPDF7300 is 1. Versions are in
    // hundredths: 205 shows as "2.05", and 9999 lies above the 300 the tests give as the program's
    // version.
    const std::tuple<const char*, const char*, int> filas[] = {
        {"LPDF7200", "LPDF7200***", 0}, {"LPDF7300", "LPDF7300****", 205}, {"RQMA4000", "RQX41000******03", 9999}};
    for (const auto& [nombre, id, version] : filas) {
      const std::string path = (dir() / (std::string(nombre) + ".prp")).string();
      prueba::EscribeFichero(path, "x");
      TablaPerfiles().Anade(id, path.c_str(), nombre, version, 0, 0);
    }
    // A null name lists the whole table; a profile's name narrows it to that one.
    return ModelosEmulacion(nullptr);
  }
  int32_t indices_[kNumDireccionesSimuladas];
  bool listo_ = false;
};

TEST_F(CfgSesionQt, AcceptingWithNothingAssignedGivesNoModelEverywhere) {
  // 5 is no index of the three-model catalogue, so an entry OnOK failed to write would show up.
  std::fill(std::begin(indices_), std::end(indices_), 5);
  CDlgCfgEmu dlg(nullptr, indices_, &listo_, Catalogo(), 300);
  EXPECT_TRUE(listo_);
  EXPECT_EQ(dlg.Direcciones()->count(), 255);
  EXPECT_EQ(dlg.Valor(IDC_NUM_MODELOS_EMU)->text(), QStringLiteral("(3)"));
  EXPECT_EQ(dlg.Valor(IDC_VERSION_PROGRAMA_EMU)->text(), QStringLiteral("3.00"));
  dlg.OnOK();
  EXPECT_TRUE(std::all_of(std::begin(indices_), std::end(indices_), [](int32_t v) { return v == SIN_MODELO; }));
}

TEST_F(CfgSesionQt, AssignRemoveAndDoubleClickGiveTheCatalogueIndex) {
  CDlgCfgEmu dlg(nullptr, indices_, &listo_, Catalogo(), 300);
  // OnAsigna joins the current address to the current model, so both rows are set first.
  dlg.Direcciones()->setCurrentRow(7);
  dlg.Modelos()->setCurrentRow(1);
  EXPECT_EQ(dlg.Valor(IDC_VERSION_MINIMA_EMU)->text(), QStringLiteral("2.05"));
  dlg.OnAsigna();
  EXPECT_EQ(dlg.Direcciones()->item(7)->text(), QStringLiteral("7 - LPDF7300"));
  // A double click on a model fills the first address without one.
  dlg.Modelos()->setCurrentRow(0);
  dlg.OnDblclkModelo();
  EXPECT_EQ(dlg.Direcciones()->currentRow(), 0);
  EXPECT_EQ(dlg.Direcciones()->item(0)->text(), QStringLiteral("0 - LPDF7200"));
  dlg.Direcciones()->setCurrentRow(0);
  dlg.OnQuita();
  EXPECT_EQ(dlg.Direcciones()->item(0)->text(), QStringLiteral("0"));
  dlg.OnOK();
  // Row 7 got the second model, hence index 1; address 0, assigned and then removed, is back to
  // SIN_MODELO.
  EXPECT_EQ(indices_[7], 1);
  EXPECT_EQ(indices_[0], SIN_MODELO);
}

TEST_F(CfgSesionQt, AModelTooNewForTheProgramCannotBeAssigned) {
  CDlgCfgEmu dlg(nullptr, indices_, &listo_, Catalogo(), 300);
  dlg.Modelos()->setCurrentRow(2);
  EXPECT_FALSE(dlg.Asigna()->isEnabled());
  EXPECT_EQ(dlg.Valor(IDC_VERSION_MINIMA_EMU)->text(), QStringLiteral("99.99"));
  EXPECT_EQ(dlg.Valor(IDC_VERSION_MINIMA_EMU)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  EXPECT_EQ(dlg.Valor(IDC_IDENT_EMU)->text(), QStringLiteral("RQX41000"));
  // The identifier is split after its eighth character: "RQX41000" goes to one label and the
  // remaining "******03" is shown in pairs, each followed by a space.
  EXPECT_EQ(dlg.Valor(IDC_VER_EMU)->text(), QStringLiteral("** ** ** 03 "));
  // Calling the handlers directly bypasses the disabled button, so they have to refuse the model
  // themselves. A bare number in every row then shows that nothing was assigned.
  dlg.OnAsigna();
  dlg.OnDblclkModelo();
  for (int d = 0; d < dlg.Direcciones()->count(); ++d) {
    ASSERT_EQ(dlg.Direcciones()->item(d)->text(), QString::number(d));
  }
  dlg.Modelos()->setCurrentRow(0);
  EXPECT_TRUE(dlg.Asigna()->isEnabled());
  EXPECT_EQ(dlg.Valor(IDC_VERSION_MINIMA_EMU)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(CfgSesionQt, TypedFilterCompletesAndAnUnmatchedOneIsTakenBack) {
  CDlgCfgEmu dlg(nullptr, indices_, &listo_, Catalogo(), 300);
  // The "l" matches LPDF7200 and LPDF7300 regardless of case, and the text is extended to their
  // common beginning, "LPDF7".
  QTest::keyClicks(dlg.Filtro(), QStringLiteral("l"));
  EXPECT_EQ(dlg.Filtro()->text(), QStringLiteral("LPDF7"));
  EXPECT_EQ(dlg.Modelos()->count(), 2);
  EXPECT_EQ(dlg.Valor(IDC_NUM_MODELOS_EMU)->text(), QStringLiteral("(2)"));
  // Deleting must not complete again, or the "7" would come straight back and the user could never
  // shorten the filter.
  QTest::keyClick(dlg.Filtro(), Qt::Key_Backspace);
  EXPECT_EQ(dlg.Filtro()->text(), QStringLiteral("LPDF"));
  // No model begins with "LPDFZ", so the letter is dropped and the cursor stays at the end, after
  // four characters.
  QTest::keyClicks(dlg.Filtro(), QStringLiteral("Z"));
  EXPECT_EQ(dlg.Filtro()->text(), QStringLiteral("LPDF"));
  EXPECT_EQ(dlg.Filtro()->cursorPosition(), 4);
  EXPECT_EQ(dlg.Modelos()->count(), 2);
}

TEST_F(CfgSesionQt, TheCompanionToolsProfileIsTheOnlyModelListed) {
  // Called only to fill the table; the list it returns is not needed here.
  Catalogo();
  const std::vector<MODELO_EMULACION> solo = ModelosEmulacion("lpdf7300");
  ASSERT_EQ(solo.size(), 1u);
  EXPECT_EQ(solo[0].nombre, "LPDF7300");
  EXPECT_EQ(solo[0].indice, 1);
  CDlgCfgEmu dlg(nullptr, indices_, &listo_, solo, 300);
  EXPECT_EQ(dlg.Modelos()->count(), 1);
  // No row is selected first: the double click relies on the dialog already having its only model
  // current.
  dlg.OnDblclkModelo();
  dlg.OnOK();
  EXPECT_EQ(indices_[0], 1);  // the catalogue's index, not the list's
}

class CfgSesQt : public prueba::PruebaQt {
 protected:
  // Writes an installation with default values except its name and protocol, and returns its path.
  // Every call in a test overwrites the same file.
  std::string Instalacion(int32_t protocolo) {
    INSTALACION_SBS sbs;
    PonValoresPorDefectoSbs(&sbs);
    std::snprintf(sbs.texto_subestacion, sizeof sbs.texto_subestacion, "%s", "Subestación Oeste");
    sbs.protocolo = protocolo;
    const std::string path = (dir() / "oeste.sbs").string();
    EXPECT_TRUE(EscribeFicheroSbs(&sbs, path));
    return path;
  }
  // One bit per address, 256 in all: address 4 is bit 4.
  uint8_t mascara_[32] = {};
  // A starting value that is no address, so a test can tell that a refused OK wrote nothing.
  int direccion_ = -2;
  bool hilos_ = false;
  bool listo_ = false;
};

TEST_F(CfgSesQt, Procome30LineAcceptsExactlyOneAddress) {
  CDlgCfgSes dlg(nullptr, Instalacion(PROTOCOLO_PROCOME30), mascara_, &direccion_, &hilos_, &listo_);
  ASSERT_TRUE(listo_);
  EXPECT_TRUE(dlg.VistaPrevia()->toPlainText().contains(QStringLiteral("Subestación Oeste")));
  // Shown without exec(), so that isVisible() can later tell whether the refused OK left the
  // dialog open.
  dlg.show();
  dlg.Direcciones()->item(3)->setSelected(true);
  dlg.Direcciones()->item(4)->setSelected(true);
  dlg.OnOK();
  EXPECT_TRUE(CajaContiene("Seleccione una única dirección"));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(direccion_, -2);

  dlg.Direcciones()->clearSelection();
  dlg.Direcciones()->item(4)->setSelected(true);
  dlg.Hilos()->setChecked(true);
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(direccion_, 4);
  EXPECT_TRUE(hilos_);
  // A single bit also proves that address 3, selected in the refused attempt, left no trace in the
  // mask.
  EXPECT_EQ(CuentaBitsActivos(mascara_, 256), 1);
  EXPECT_EQ(LeeBit(mascara_, 4), 1);
}

// The preview holds the whole installation, the port line the user edits
// and the lines after it included (the dialog's translation walk once cut it
// to a caption's length).
TEST_F(CfgSesQt, ThePreviewShowsTheWholeInstallationItsPortLineIncluded) {
  CDlgCfgSes dlg(nullptr, std::string(SETARA_DIR_DATOS) + "/instalaciones/lan_rele.sbs", mascara_, &direccion_,
                 &hilos_, &listo_);
  ASSERT_TRUE(listo_);
  const QString texto = dlg.VistaPrevia()->toPlainText();
  EXPECT_TRUE(texto.contains(QStringLiteral("24000\t, 2000 # Puerto TCPIP, t mensaje red"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("1000\t# time negotiation"))) << texto.toStdString();
}

TEST_F(CfgSesQt, NoProtocolTakesSeveralAddressesAndCancelEndsWithMinusOne) {
  CDlgCfgSes dlg(nullptr, Instalacion(PROTOCOLO_NINGUNO), mascara_, &direccion_, &hilos_, &listo_);
  for (int d : {1, 2, 200}) dlg.Direcciones()->item(d)->setSelected(true);
  // Deselected explicitly so that the count is three whether or not the dialog opens with address
  // 0 selected.
  dlg.Direcciones()->item(0)->setSelected(false);
  dlg.OnOK();
  EXPECT_EQ(CuentaBitsActivos(mascara_, 256), 3);
  EXPECT_FALSE(hilos_);

  CDlgCfgSes cancela(nullptr, Instalacion(PROTOCOLO_PROCOME30), mascara_, &direccion_, &hilos_, &listo_);
  // Has to be set before exec(), which blocks until the dialog closes.
  prueba::AlAbrirModal([](QWidget* w) {
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
      if (b->text() == QStringLiteral("Cancelar")) b->click();
    }
  });
  // Cancelling returns -1, not the 0 of QDialog::Rejected, so callers must not compare with that
  // constant.
  EXPECT_EQ(cancela.exec(), -1);

  // A file that cannot be read is reported through listo_ alone, so it must be checked before the
  // dialog is used.
  CDlgCfgSes falta(nullptr, (dir() / "no_existe.sbs").string(), mascara_, &direccion_, &hilos_, &listo_);
  EXPECT_FALSE(listo_);
}

}  // namespace
