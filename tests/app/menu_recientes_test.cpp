/*
 * Checks how ActualizaMenuRecientes rebuilds the recent-file entries below an anchor command of a
 * popup. The fixture makes a menu of two commands and a list of three files; Abre refreshes the
 * menu from the list, and Menu flattens the result to one string, so a single comparison covers
 * texts, identifiers, order, separators and enabled state. The tests change the list or the menu
 * between refreshes and compare again.
 */
#include <QAction>
#include <QMenu>

#include <string>

#include "app/menu_recientes.h"
#include "tests/app/prueba_qt.h"

namespace {

constexpr int kAncla = 200;
constexpr int kBase = 40500;

class MenuRecientes : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    lista_.id_ancla = kAncla;
    lista_.id_base = kBase;
    lista_.num_ids = 50;
    lista_.entradas = {{"/d/a.sbs", "a.sbs", 0}, {"/d/b.sbs", "b.sbs", 0}, {"/d/c.sbs", "c.sbs", 0}};
    AnadeComandoMenu(&menu_, "Abrir", 100);
    AnadeComandoMenu(&menu_, "Recientes", kAncla);
  }

  // The popup as "text#id" items, "-" for separators, "!" for disabled ones.
  std::string Menu() const {
    std::string s;
    for (const QAction* a : menu_.actions()) {
      if (!s.empty()) s += " | ";
      if (a->isSeparator()) {
        s += "-";
        continue;
      }
      s += a->text().toStdString() + "#" + std::to_string(IdComandoAccion(a));
      if (!a->isEnabled()) s += "!";
    }
    return s;
  }
  void Abre(bool habilitadas = true) { ActualizaMenuRecientes(&menu_, 0, lista_, habilitadas); }

  QMenu menu_;
  LISTA_RECIENTES lista_;
};

TEST_F(MenuRecientes, EntriesAppearOnceBelowTheAnchorBetweenSeparators) {
  menu_.addSeparator();
  AnadeComandoMenu(&menu_, "Salir", 300);
  const std::string con_entradas =
      "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500 | 2- b.sbs#40501 | 3- c.sbs#40502 | - | Salir#300";
  Abre();
  EXPECT_EQ(Menu(), con_entradas);
  Abre();  // the old entries and their separators go first
  EXPECT_EQ(Menu(), con_entradas);

  lista_.entradas.resize(1);
  Abre();
  EXPECT_EQ(Menu(), "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500 | - | Salir#300");
  // An empty list leaves no separator at all, not even the one the test itself put before "Salir":
  // the first refresh took it as part of the old block.
  lista_.entradas.clear();
  Abre();
  EXPECT_EQ(Menu(), "Abrir#100 | Recientes#200 | Salir#300");
}

TEST_F(MenuRecientes, AnchorLastGetsNoClosingSeparator) {
  Abre();
  const std::string esperado = "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500 | 2- b.sbs#40501 | 3- c.sbs#40502";
  EXPECT_EQ(Menu(), esperado);
  Abre();
  EXPECT_EQ(Menu(), esperado);
}

TEST_F(MenuRecientes, EntriesTakeTheEnableFlag) {
  lista_.entradas.resize(2);
  Abre(false);
  EXPECT_EQ(Menu(), "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500! | 2- b.sbs#40501!");
  Abre(true);
  EXPECT_EQ(Menu(), "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500 | 2- b.sbs#40501");
}

TEST_F(MenuRecientes, PopupWithoutTheAnchorIsLeftAlone) {
  QMenu otro;
  AnadeComandoMenu(&otro, "Copiar", 101);
  otro.addSeparator();
  AnadeComandoMenu(&otro, "Pegar", 102);
  // Two commands and a separator make three items; the separator stays because the deletion starts
  // from an anchor and there is none here.
  ActualizaMenuRecientes(&otro, 1, lista_, true);
  EXPECT_EQ(otro.actions().size(), 3);
}

// Only the anchor's first occurrence counts, and the deletion stops at the
// first item that is neither an entry nor a separator.
TEST_F(MenuRecientes, DeletionStopsAtTheFirstOtherItem) {
  // 40507 and 40508 both fall among the 50 identifiers counted from kBase. The first follows the
  // anchor and goes; 300 then ends the deletion, so the second stays.
  AnadeComandoMenu(&menu_, "Viejo", kBase + 7);
  AnadeComandoMenu(&menu_, "Salir", 300);
  AnadeComandoMenu(&menu_, "Otro viejo", kBase + 8);
  lista_.entradas.resize(1);
  Abre();
  EXPECT_EQ(Menu(), "Abrir#100 | Recientes#200 | - | 1- a.sbs#40500 | - | Salir#300 | Otro viejo#40508");
}

}  // namespace
