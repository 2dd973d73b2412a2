#include <QPushButton>
#include <QTreeWidget>

#include "app/controles.h"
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
  EXPECT_EQ(segunda_tabla, "0");
  EXPECT_TRUE(primera_elegida);
}

}  // namespace
