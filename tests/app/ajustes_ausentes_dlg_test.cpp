/*
 * Checks the missing-settings dialog in two ways: opened modally through
 * UiHostQt::ShowMissingSettings, and built directly so that its layout can be measured while it is
 * resized. In the modal case a callback registered beforehand copies what it sees into locals and
 * presses IDOK, and the expectations run after the host call has returned. A separate test loads
 * two language files and looks up the list's header keys in them.
 */
#include <QPushButton>
#include <QTreeWidget>

#include <string>

#include "app/ajustes_ausentes_dlg.h"
#include "core/Parser.h"
#include "core/traductor.h"
#include "widgets/controles.h"
#include "app/host_qt.h"
#include "tests/app/prueba_qt.h"

namespace {

class AjustesAusentesQt : public prueba::PruebaQt {};

TEST_F(AjustesAusentesQt, OneRowPerMissingSettingTheFirstSelected) {
  UiHostQt host;
  platform::MissingSettingsRequest peticion;
  peticion.rows = {{"D21_ESQUEMA", "tipo_remoto=TIPOBYTE,c=002", 3, "Ajustes\\Protección\\Distancia"},
                   {"T_51", "No disponible", 0, "Ajustes\\Protección"}};
  QStringList cabecera;
  QStringList primera;
  QString segunda_tabla;
  // No list has -1 rows, so a callback that never ran fails the count below instead of passing for
  // an empty list.
  int filas = -1;
  bool primera_elegida = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* lista = qobject_cast<QTreeWidget*>(ItemDialogo(w, 1112));
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->columnCount(); ++i) cabecera << lista->headerItem()->text(i);
    filas = lista->topLevelItemCount();
    for (int i = 0; i < 4; ++i) primera << lista->topLevelItem(0)->text(i);
    segunda_tabla = lista->topLevelItem(1)->text(2);
    primera_elegida = lista->currentItem() == lista->topLevelItem(0) && lista->topLevelItem(0)->isSelected();
    qobject_cast<QPushButton*>(ItemDialogo(w, IDOK))->click();
  });
  host.ShowMissingSettings(peticion);
  EXPECT_EQ(cabecera, (QStringList{"Acrónimo", "c, g, o", "T", "Path-Ajuste"}));
  EXPECT_EQ(filas, 2);
  EXPECT_EQ(primera, (QStringList{"D21_ESQUEMA", "tipo_remoto=TIPOBYTE,c=002", "3",
                                  QString::fromUtf8("Ajustes\\Protección\\Distancia")}));
  // Table 0 is written out as a number, not left blank.
  EXPECT_EQ(segunda_tabla, "0");
  EXPECT_TRUE(primera_elegida);
}

// The list's headers read as words in either shipped language: the Spanish
// file gives the program's own shorthand its words too.
TEST(AjustesAusentesTextos, TheHeadersAreUserWordsInBothLanguages) {
  const std::string idiomas = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/idiomas/";
  const struct {
    const char* fichero;
    const char* conjunto_grupo_orden;
    const char* ruta;
    const char* volver_a_leer;
  } casos[] = {
      {"entorno_espanol.txt", "Conjunto, grupo, orden", "Ruta del ajuste", nullptr},
      {"entorno_ingles.txt", "Set, group, order", "Setting path", "Read the settings again to get them all."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fichero);
    CFlujoTexto f;
    ASSERT_TRUE(f.Abre(idiomas + c.fichero));
    // Built anew in each pass, so a text from the Spanish file cannot answer a lookup meant for
    // the English one.
    TablaTraducciones tabla(true);
    int linea = 1;
    ASSERT_TRUE(tabla.LeeFicheroEntorno(f, linea)) << "line " << linea;
    EXPECT_STREQ(tabla.Busca("c, g, o", TRD_ENTORNO), c.conjunto_grupo_orden);
    EXPECT_STREQ(tabla.Busca("Path-Ajuste", TRD_ENTORNO), c.ruta);
    // The key is itself the Spanish sentence, so only the English row asks for a translation.
    if (c.volver_a_leer != nullptr) {
      EXPECT_STREQ(tabla.Busca("Vuelva a leer los ajustes para tenerlos todos.", TRD_ENTORNO), c.volver_a_leer);
    }
  }
}

TEST_F(AjustesAusentesQt, ListFollowsTheDialogAndAceptarItsCorner) {
  platform::MissingSettingsRequest peticion;
  peticion.rows = {{"T_51", "No disponible", 0, "Ajustes"}};
  CDlgAjustesAusentes dlg(nullptr, peticion);
  dlg.show();
  prueba::ProcesaEventos();
  QWidget* aceptar = ItemDialogo(&dlg, IDOK);
  ASSERT_NE(aceptar, nullptr);
  const QSize apertura = dlg.size();
  const QRect lista = dlg.lista()->geometry();
  // Taken in the dialog's coordinates, whichever parent the button has.
  const QPoint esquina = aceptar->mapTo(&dlg, QPoint(0, 0));
  dlg.resize(apertura + QSize(200, 90));
  prueba::ProcesaEventos();
  EXPECT_EQ(dlg.lista()->geometry(), lista.adjusted(0, 0, 200, 90));
  EXPECT_EQ(aceptar->mapTo(&dlg, QPoint(0, 0)), esquina + QPoint(200, 90));
  // The opening size is also the minimum: asking for half of it changes nothing.
  dlg.resize(apertura / 2);
  EXPECT_EQ(dlg.size(), apertura);
}

}  // namespace
