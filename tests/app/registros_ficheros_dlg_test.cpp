/*
 * Checks the dialog that exports records by filling its widgets, found by control id or Qt object
 * name, and reading the answer it gives. Most tests build the dialog without showing it, since
 * Respuesta gives an answer without the dialog being accepted. The last one goes through UiHostQt,
 * where a handler registered beforehand acts on the modal dialog. Filter positions count from 0 in
 * the combo box and from 1 in the answer's filter_index.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "app/ajustes_ficheros_dlg.h"
#include "widgets/controles.h"
#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Labels and patterns alternate between bars and a double bar closes the list. Their order fixes
// the positions used below: 0 is XML, 1 is XLS, 2 is SQL.
constexpr const char* kFiltroSucesos = "XML|*.xml|XLS|*.xls|SQL|*.sql||";

class RegistrosFicherosQt : public prueba::PruebaQt {
 protected:
  // The default name carries no extension, and preselect is passed on unchecked so that a test can
  // send a value out of range.
  platform::RecordsExportRequest Peticion(int preselect) {
    platform::RecordsExportRequest p;
    p.filter = kFiltroSucesos;
    p.initial_folder = dir().string();
    p.default_name = "001-LPDF7200_20261213_101500";
    p.preselect = preselect;
    return p;
  }
};

// Gives null when the id is not in the dialog or is not a button; callers use the result directly,
// so the id must exist.
QAbstractButton* Boton(QWidget* d, int id) { return qobject_cast<QAbstractButton*>(ItemDialogo(d, id)); }

void EligeFiltro(QFileDialog* d, int indice) {
  auto* tipos = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(tipos, nullptr);
  tipos->setCurrentIndex(indice);
  // setCurrentIndex does not emit activated or textActivated, which Qt keeps for a user's choice,
  // so both are sent by hand.
  emit tipos->activated(indice);
  emit tipos->textActivated(tipos->itemText(indice));
}

void Escribe(QFileDialog* d, const QString& nombre) {
  d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(nombre);
}

// Presses nothing: it returns the label of the accepting button, whether the dialog has it as Open
// or as Save, and empty text when it has neither.
QString Aceptar(QFileDialog* d) {
  auto* caja = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  QPushButton* ok = caja->button(QDialogButtonBox::Open);
  if (ok == nullptr) ok = caja->button(QDialogButtonBox::Save);
  return ok != nullptr ? ok->text() : QString();
}

// A preselect of 1 marks the selected records; 7, which matches no choice, falls back to all of
// them just as 0 does.
TEST_F(RegistrosFicherosQt, ThePanelStartsOnThePreselectedRecordsWithOverwriteTicked) {
  const struct Caso {
    int preselect;
    int marcado;
    int eleccion;
  } casos[] = {
      {1, ID_RADIO_REGS_SELECCION, platform::kRecordsSelected},
      {0, ID_RADIO_REGS_TODOS, platform::kRecordsAll},
      {7, ID_RADIO_REGS_TODOS, platform::kRecordsAll},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.preselect);
    CElec_regs_exp_Dlg d(nullptr, Peticion(c.preselect));
    EXPECT_EQ(qobject_cast<QGroupBox*>(ItemDialogo(&d, ID_GRUPO_REGISTROS_FICHERO))->title(), "Registros a guardar");
    EXPECT_EQ(Boton(&d, ID_RADIO_REGS_SELECCION)->text(), QString::fromUtf8("Selección"));
    EXPECT_EQ(Boton(&d, ID_RADIO_REGS_TODOS)->text(), "Todos");
    EXPECT_TRUE(Boton(&d, c.marcado)->isChecked());
    EXPECT_TRUE(Boton(&d, ID_SOBREESCRIBIR)->isChecked());
    // The settings dialog's table list and extra options are not here.
    EXPECT_EQ(ItemDialogo(&d, ID_EXTRA_INFO_XML), nullptr);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "001-LPDF7200_20261213_101500");
    const platform::RecordsExportAnswer r = d.Respuesta();
    EXPECT_EQ(r.choice, c.eleccion);
    EXPECT_TRUE(r.overwrite);
  }
  // The user's other choice comes back.
  CElec_regs_exp_Dlg d(nullptr, Peticion(0));
  Boton(&d, ID_RADIO_REGS_SELECCION)->setChecked(true);
  EXPECT_EQ(d.Respuesta().choice, platform::kRecordsSelected);
}

// What each filter does, the user's tick of "Sobreescribir" set first.
TEST_F(RegistrosFicherosQt, EachFileTypeSetsTitleAndButtonAndSqlClearsOverwriteLeftEnabled) {
  const struct Caso {
    int filtro;
    const char* titulo;
    const char* boton;
    bool sobreescribir;
  } casos[] = {
      {0, "Guardar formato XML", "Guardar", true},
      {1, "Exportar formato XLS", "Exportar", true},
      {2, "Exportar formato SQL", "Exportar", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    CElec_regs_exp_Dlg d(nullptr, Peticion(0));
    Boton(&d, ID_SOBREESCRIBIR)->setChecked(true);
    EligeFiltro(&d, c.filtro);
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo));
    EXPECT_EQ(Aceptar(&d), QString::fromUtf8(c.boton));
    EXPECT_EQ(Boton(&d, ID_SOBREESCRIBIR)->isChecked(), c.sobreescribir);
    EXPECT_TRUE(Boton(&d, ID_SOBREESCRIBIR)->isEnabled());
    // The user may tick it again and it holds.
    Boton(&d, ID_SOBREESCRIBIR)->setChecked(true);
    EXPECT_TRUE(d.Respuesta().overwrite);
  }
  // Back from SQL to XML the user's clear choice stays.
  CElec_regs_exp_Dlg d(nullptr, Peticion(0));
  // Position 2 clears the box and position 0 leaves it as it finds it, so it stays clear here and
  // stayed ticked in the XML case above.
  EligeFiltro(&d, 2);
  EligeFiltro(&d, 0);
  EXPECT_FALSE(Boton(&d, ID_SOBREESCRIBIR)->isChecked());

  TIPO_DLG_REGS t{};
  // 1 is refused although it is the combo position of XLS, so this argument must not be taken for
  // a filter position.
  EXPECT_FALSE(DameTipoDlgRegs(1, &t));  // PR3 is a settings format
  EXPECT_FALSE(DameTipoDlgRegs(3, &t));
  EXPECT_FALSE(DameTipoDlgRegs(-1, &t));
}

TEST_F(RegistrosFicherosQt, ThePathTakesTheChosenFiltersExtensionAndThePreviewShowsTheFile) {
  prueba::EscribeFichero(dir() / "antes.xml", "<vantor_Settings/>\n");
  const struct Caso {
    const char* escrito;
    int filtro;
    const char* path;
    int indice;
  } casos[] = {
      {"data.txt", 0, "data.xml", 1},
      {"data", 0, "data.xml", 1},
      {"data.xml", 1, "data.xls", 2},
      {"sub.dir/data", 2, "sub.dir/data.sql", 3},
  };
  // "data.txt" with position 0 has its extension replaced, giving "data.xml" and filter_index 1.
  // In "sub.dir/data" the dot belongs to the folder, so ".sql" is added at the end and the folder
  // name stays whole.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.escrito);
    CElec_regs_exp_Dlg d(nullptr, Peticion(0));
    EligeFiltro(&d, c.filtro);
    Escribe(&d, c.escrito);
    const platform::RecordsExportAnswer r = d.Respuesta();
    EXPECT_EQ(r.path, (dir() / c.path).string());
    EXPECT_EQ(r.filter_index, c.indice);
  }
  CElec_regs_exp_Dlg d(nullptr, Peticion(0));
  Escribe(&d, "antes.xml");
  auto* path = qobject_cast<QLabel*>(ItemDialogo(&d, ID_PATH_FICHERO));
  auto* texto = qobject_cast<QPlainTextEdit*>(ItemDialogo(&d, ID_TEXTO_FICHERO));
  EXPECT_EQ(path->text().toStdString(), (dir() / "antes.xml").string());
  EXPECT_EQ(path->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_EQ(texto->toPlainText().trimmed(), "<vantor_Settings/>");
  EXPECT_TRUE(texto->isReadOnly());
  // No file has this name, so the preview must empty instead of keeping the text of antes.xml.
  Escribe(&d, "nuevo");
  EXPECT_TRUE(texto->toPlainText().isEmpty());
}

TEST_F(RegistrosFicherosQt, TheHostAnswersTheDialogAsClosed) {
  UiHostQt host;
  // Registered before AskExportRecords, because that call does not return until the dialog is
  // closed.
  prueba::AlAbrirModal([](QWidget* w) {
    auto* d = qobject_cast<QFileDialog*>(w);
    Escribe(d, "data.txt");
    Boton(d, ID_RADIO_REGS_SELECCION)->setChecked(true);
    // QFileDialog declares accept as protected, so it is called by name through the meta-object;
    // the direct connection runs it before invokeMethod returns.
    QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
  });
  platform::RecordsExportAnswer r;
  ASSERT_EQ(host.AskExportRecords(Peticion(0), &r), IDOK);
  EXPECT_EQ(r.path, (dir() / "data.xml").string());
  EXPECT_EQ(r.choice, platform::kRecordsSelected);
  EXPECT_TRUE(r.overwrite);

  prueba::AlAbrirModal([](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  platform::RecordsExportAnswer sin_tocar;
  // 9 lies outside the 1 to 3 that these filters give, so finding it afterwards shows that a
  // cancelled dialog left the answer untouched.
  sin_tocar.filter_index = 9;
  EXPECT_EQ(host.AskExportRecords(Peticion(0), &sin_tocar), IDCANCEL);
  EXPECT_EQ(sin_tocar.filter_index, 9);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
