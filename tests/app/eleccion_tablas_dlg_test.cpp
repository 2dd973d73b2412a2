/*
 * Tests the dialog that chooses which tables and which settings an action covers, first through
 * the functions that compute its rows, mask and scope, then through the host's AskDefaultValues
 * with a scripted user. Row 0 is for settings without tables and row n for table n, and a row's
 * index is also its bit in the answer's mask. The call blocks while the window is open, so the
 * user's actions are registered beforehand; they copy what the window shows into locals, which are
 * checked once the call returns.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>
#include <vector>

#include "widgets/controles.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"

namespace {

// Adds nothing to the common Qt fixture; it gives these tests their suite name.
class EleccionTablasQt : public prueba::PruebaQt {};

TEST_F(EleccionTablasQt, TheListHasTheSettingsWithoutTablesThenOneEntryPerTable) {
  using V = std::vector<std::string>;
  EXPECT_EQ(EntradasTablas(0), V{"Tabla única"});
  // A device of one table keeps every setting without tables.
  EXPECT_EQ(EntradasTablas(1), V{"Tabla única"});
  // The extra parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ(EntradasTablas(3), (V{"Tabla única", "Tabla 1", "Tabla 2", "Tabla 3"}));
  // A mask holds 32 tables: no entry is offered whose tick would be lost.
  const V muchas = EntradasTablas(40);
  // Row 0 plus tables 1 to 32 makes 33 entries; tables 33 to 40 are not offered.
  ASSERT_EQ(muchas.size(), 33u);
  EXPECT_EQ(muchas.back(), "Tabla 32");

  // The current table counts from 0 and its row is one further on: 2 becomes row 3. Row 0 is the
  // fallback for a number outside the device (3 of 3, or -1), for a one-table device, and for a
  // table that exists but has no row (35 of 40).
  const struct {
    int n_tablas, actual, entrada;
  } actuales[] = {{3, 0, 1}, {3, 2, 3}, {3, 3, 0}, {3, -1, 0}, {1, 0, 0}, {40, 31, 32}, {40, 35, 0}};
  for (const auto& c : actuales) {
    EXPECT_EQ(EntradaTablaActual(c.n_tablas, c.actual), c.entrada) << c.n_tablas << " tables, current " << c.actual;
  }

  EXPECT_EQ(MascaraDeMarcas({}), 0u);
  // The first mark is the lowest bit: 1 + 4 + 8 = 0b1101.
  EXPECT_EQ(MascaraDeMarcas({true, false, true, true}), 0b1101u);
  std::vector<bool> todas(33, true);
  // With 33 marks the result needs more than 32 bits, hence the 64-bit constant.
  EXPECT_EQ(MascaraDeMarcas(todas), (uint64_t{1} << 33) - 1);  // table 32 is bit 32

  EXPECT_EQ(AlcanceDeRadios(true, false, false), platform::kSettingsSelected);
  EXPECT_EQ(AlcanceDeRadios(false, true, false), platform::kSettingsOfPanel);
  EXPECT_EQ(AlcanceDeRadios(false, false, true), platform::kSettingsAll);
  // No button checked gives 0, distinct from the three scopes.
  EXPECT_EQ(AlcanceDeRadios(false, false, false), 0);
}

// What the user sees on opening, per mode; closing with Cancel answers
// IDCANCEL and leaves the answer alone.
TEST_F(EleccionTablasQt, EachModeShowsItsCaptionsEveryTableTickedAndAllSettingsChosen) {
  const struct {
    int modo;
    const char* titulo;
    const char* grupo;
  } modos[] = {{0, "Ajustes por defecto", "Poner ajustes por defecto"},
               {3, "Envío selectivo de ajustes", "Ajustes a enviar"}};
  for (const auto& m : modos) {
    SCOPED_TRACE(m.modo);
    UiHostQt host;
    platform::DefaultValuesRequest peticion;
    peticion.table_count = 3;
    peticion.current_table = 1;
    peticion.mode = m.modo;
    QString titulo, grupo;
    QStringList entradas;
    int marcadas = 0;
    // This and the other locals start at values the checks below reject, so a window that never
    // opened cannot pass.
    int fila_actual = -1;
    bool diferencias_visible = true;
    std::vector<int> radios;
    prueba::AlAbrirModal([&](QWidget* w) {
      titulo = w->windowTitle();
      grupo = qobject_cast<QGroupBox*>(ItemDialogo(w, ID_GRUPO_TABLAS))->title();
      auto* lista = qobject_cast<QListWidget*>(ItemDialogo(w, ID_LISTA_TABLAS));
      for (int i = 0; i < lista->count(); ++i) {
        entradas << lista->item(i)->text();
        if (lista->item(i)->checkState() == Qt::Checked) ++marcadas;
      }
      fila_actual = lista->currentRow();
      // Asks for the control's own hidden state, not whether it can currently be seen on screen.
      diferencias_visible = !ItemDialogo(w, ID_SOLO_DIFERENCIAS)->isHidden();
      for (int id : {ID_RADIO_SELECCION, ID_RADIO_PANEL, ID_RADIO_TODOS}) {
        if (qobject_cast<QRadioButton*>(ItemDialogo(w, id))->isChecked()) radios.push_back(id);
      }
      qobject_cast<QPushButton*>(ItemDialogo(w, ID_CANCELAR))->click();
    });
    // Recognisable values, so any write to the mask or the choice on Cancel would show.
    platform::DefaultValuesAnswer respuesta{0xABC, 7, true};
    EXPECT_EQ(host.AskDefaultValues(peticion, &respuesta), IDCANCEL);
    EXPECT_EQ(titulo, QString::fromUtf8(m.titulo));
    EXPECT_EQ(grupo, QString::fromUtf8(m.grupo));
    EXPECT_EQ(entradas, (QStringList{QString::fromUtf8("Tabla única"), "Tabla 1", "Tabla 2", "Tabla 3"}));
    // All four rows, the one without tables included.
    EXPECT_EQ(marcadas, 4);
    // Current table 1 is row 2, after the row for settings without tables.
    EXPECT_EQ(fila_actual, 2);
    EXPECT_FALSE(diferencias_visible);
    EXPECT_EQ(radios, std::vector<int>{ID_RADIO_TODOS});
    EXPECT_EQ(respuesta.table_mask, 0xABCu);
    EXPECT_EQ(respuesta.choice, 7);
    EXPECT_TRUE(TextosCajas().empty());
  }
}

TEST_F(EleccionTablasQt, TheAnswerFollowsTheTicksAndTheRadioButtons) {
  // Each unticked row clears its bit: without row 2, 0b1111 becomes 0b1011; without row 0, 0b1110.
  // Unticking everything is still a valid answer: IDOK with an empty mask and no message.
  const struct {
    const char* nombre;
    std::vector<int> desmarcar;  // entries the user unticks
    int radio;
    uint64_t mascara;
    int alcance;
  } casos[] = {
      {"everything", {}, ID_RADIO_TODOS, 0b1111, platform::kSettingsAll},
      {"selection without table 2", {2}, ID_RADIO_SELECCION, 0b1011, platform::kSettingsSelected},
      {"panel, tables only", {0}, ID_RADIO_PANEL, 0b1110, platform::kSettingsOfPanel},
      {"nothing ticked", {0, 1, 2, 3}, ID_RADIO_TODOS, 0, platform::kSettingsAll},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    UiHostQt host;
    platform::DefaultValuesRequest peticion;
    peticion.table_count = 3;
    peticion.mode = kModoEnvioSelectivo;
    prueba::AlAbrirModal([&](QWidget* w) {
      auto* lista = qobject_cast<QListWidget*>(ItemDialogo(w, ID_LISTA_TABLAS));
      for (int i : c.desmarcar) lista->item(i)->setCheckState(Qt::Unchecked);
      qobject_cast<QRadioButton*>(ItemDialogo(w, c.radio))->click();
      qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
    });
    // The last field starts as true, so the check for false proves that OK writes it.
    platform::DefaultValuesAnswer respuesta{0, 0, true};
    ASSERT_EQ(host.AskDefaultValues(peticion, &respuesta), IDOK);
    EXPECT_EQ(respuesta.table_mask, c.mascara);
    EXPECT_EQ(respuesta.choice, c.alcance);
    EXPECT_FALSE(respuesta.only_differences);
    EXPECT_TRUE(TextosCajas().empty());
  }
}

TEST_F(EleccionTablasQt, AOneTableDeviceAnswersTheSettingsWithoutTablesAlone) {
  UiHostQt host;
  platform::DefaultValuesRequest peticion;
  peticion.table_count = 1;
  int entradas = -1;
  prueba::AlAbrirModal([&](QWidget* w) {
    entradas = qobject_cast<QListWidget*>(ItemDialogo(w, ID_LISTA_TABLAS))->count();
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
  });
  platform::DefaultValuesAnswer respuesta;
  ASSERT_EQ(host.AskDefaultValues(peticion, &respuesta), IDOK);
  EXPECT_EQ(entradas, 1);
  // Bit 0 alone, for the single row "Tabla única".
  EXPECT_EQ(respuesta.table_mask, 1u);
  EXPECT_EQ(respuesta.choice, platform::kSettingsAll);
}

TEST_F(EleccionTablasQt, AModeTheDialogDoesNotOfferIsReportedAndCancelledWithoutAWindow) {
  for (int modo : {4, -1}) {
    SCOPED_TRACE(modo);
    // Drops the message of the previous mode, which would otherwise satisfy the check for this
    // one.
    host().Clear();
    UiHostQt qt;
    platform::DefaultValuesRequest peticion;
    peticion.table_count = 2;
    peticion.mode = modo;
    // A window that opened all the same is closed, so that the test ends.
    bool abierto = false;
    QTimer vigia;
    // Works only while an event loop runs, which during the call below means that a window did
    // open.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        abierto = true;
        w->close();
      }
    });
    vigia.start(5);
    platform::DefaultValuesAnswer respuesta{5, 3, false};
    EXPECT_EQ(qt.AskDefaultValues(peticion, &respuesta), IDCANCEL);
    prueba::ProcesaEventos();
    EXPECT_FALSE(abierto);
    EXPECT_TRUE(CajaContiene("FALSE"));
    // The mask keeps the value set before the call, as with an ordinary Cancel.
    EXPECT_EQ(respuesta.table_mask, 5u);
  }
}

TEST_F(EleccionTablasQt, TheButtonsAreTranslated) {
  // Loaded before the dialog is created, so its buttons are built with the English texts.
  CargaIngles();
  UiHostQt host;
  platform::DefaultValuesRequest peticion;
  peticion.table_count = 2;
  QString aceptar, cancelar;
  prueba::AlAbrirModal([&](QWidget* w) {
    aceptar = qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->text();
    cancelar = qobject_cast<QPushButton*>(ItemDialogo(w, ID_CANCELAR))->text();
    // The texts are read first, because this click ends the dialog and with it the blocked call.
    qobject_cast<QPushButton*>(ItemDialogo(w, ID_CANCELAR))->click();
  });
  platform::DefaultValuesAnswer respuesta;
  EXPECT_EQ(host.AskDefaultValues(peticion, &respuesta), IDCANCEL);
  EXPECT_EQ(aceptar, "OK");
  EXPECT_EQ(cancelar, "Cancel");
}

}  // namespace
