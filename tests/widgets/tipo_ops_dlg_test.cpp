/*
 * Checks that CTIPO_OPSDialog lays a combo box over a cell, and that it reports through two caller
 * variables how the popup ended and which value was chosen. The dialog tests build their options
 * with Opciones, wrap them with Tabla and hand the dialog pointers to status and valor, so the
 * outcome is read from those locals after a key or a close. The last test needs no widgets: it
 * checks how PonTextoOpcion shortens a text to the bytes an option can hold.
 */
#include <QComboBox>
#include <QTest>

#include <cstring>
#include <vector>

#include "widgets/tipo_ops_dlg.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class TipoOpsQt : public prueba::PruebaQt {};

// The option starts zeroed and strncpy may fill at most all but its last byte, so even a text that
// is too long ends with a terminator here.
std::vector<ELEM_OPS> Opciones(const std::vector<std::pair<int, const char*>>& pares) {
  std::vector<ELEM_OPS> v;
  for (const auto& [valor, texto] : pares) {
    ELEM_OPS e{};
    e.valor = valor;
    std::strncpy(e.texto, texto, sizeof e.texto - 1);
    v.push_back(e);
  }
  return v;
}

const std::vector<ELEM_OPS> kIdiomas = Opciones({{1034, "Castellano"}, {3082, "Castellano (internacional)"}, {1033, "English"}});

// The table holds a pointer into v, not a copy, so the vector has to outlive every use of the
// table; that is why the tests keep the options in a named vector.
TABLA_OPS Tabla(const std::vector<ELEM_OPS>& v) { return {static_cast<int32_t>(v.size()), v.data()}; }

TEST_F(TipoOpsQt, TheListSitsOnTheCellInTableOrderWithTheCurrentValueSelected) {
  QWidget padre;
  const std::vector<ELEM_OPS> ops = Opciones({{5, "Zeta"}, {1, "Alfa"}, {9, "Media"}});
  // 77 is a start value no check expects, so finding CANCELAR below proves that the constructor
  // wrote to status.
  int status = 77, valor = 1;
  const QRect celda(120, 80, 150, 22);
  CTIPO_OPSDialog d(&padre, celda, &status, Tabla(ops), &valor);
  EXPECT_EQ(d.geometry(), celda);
  EXPECT_EQ(d.Combo()->geometry(), QRect(0, 0, 150, 22));
  ASSERT_EQ(d.Combo()->count(), 3);
  EXPECT_EQ(d.Combo()->itemText(0), "Zeta");  // not sorted
  EXPECT_EQ(d.Combo()->itemData(2).toInt(), 9);
  EXPECT_EQ(d.Combo()->currentIndex(), 1);
  EXPECT_EQ(status, CANCELAR);  // until the user chooses
}

// The language chosen in the configuration list, and how each key ends the
// popup; the arrows accept instead of moving the selection.
TEST_F(TipoOpsQt, EachEndingKeyGivesItsStatusAndTheChosenValue) {
  const struct Caso {
    const char* nombre;
    Qt::Key tecla;
    Qt::KeyboardModifiers mods;
    int status;
    int valor;
  } casos[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, ACEPTAR, 3082},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, ACEPTAR_SIGUIENTE, 3082},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ACEPTAR_ANTERIOR, 3082},
      {"Down", Qt::Key_Down, Qt::NoModifier, ACEPTAR_SIGUIENTE, 3082},
      {"Up", Qt::Key_Up, Qt::NoModifier, ACEPTAR_ANTERIOR, 3082},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, CANCELAR, 1034},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QWidget padre;
    int status = -1, valor = 1034;
    CTIPO_OPSDialog d(&padre, QRect(10, 10, 200, 24), &status, Tabla(kIdiomas), &valor);
    d.show();
    // Index 1 is the option 3082 while valor starts as 1034, so an accepting key must yield 3082
    // and Esc must leave 1034.
    d.Combo()->setCurrentIndex(1);
    QTest::keyClick(d.Combo(), c.tecla, c.mods);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(valor, c.valor);
    // An arrow key that also moved the selection would leave index 2 or 0 here.
    EXPECT_EQ(d.Combo()->currentIndex(), 1);
    EXPECT_EQ(d.result(), c.status == CANCELAR ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
  }
  EXPECT_EQ(CodigoNavegacion(Qt::Key_Tab, true), ACEPTAR_ANTERIOR);
  EXPECT_EQ(CodigoNavegacion(0, false), ACEPTAR);
}

TEST_F(TipoOpsQt, APressOutsideAcceptsAndNothingSelectedChoosesNothing) {
  QWidget padre;
  int status = -1, valor = 1034;
  {
    CTIPO_OPSDialog d(&padre, QRect(10, 10, 200, 24), &status, Tabla(kIdiomas), &valor);
    d.show();
    d.Combo()->setCurrentIndex(2);
    d.close();  // what the popup does on a press outside it
    EXPECT_EQ(status, ACEPTAR);
    EXPECT_EQ(valor, 1033);
  }
  // A current value no option has: nothing selected, and accepting then
  // leaves the caller's value as it was.
  valor = 4242;
  // status still holds ACEPTAR from the block above, so the CANCELAR checked at the end comes from
  // this second dialog.
  CTIPO_OPSDialog d(&padre, QRect(10, 10, 200, 24), &status, Tabla(kIdiomas), &valor);
  EXPECT_EQ(d.Combo()->currentIndex(), -1);
  d.show();
  QTest::keyClick(d.Combo(), Qt::Key_Return);
  EXPECT_EQ(status, CANCELAR);
  EXPECT_EQ(valor, 4242);
}

TEST_F(TipoOpsQt, TheDropDownShowsEveryOptionWithoutScrolling) {
  std::vector<std::pair<int, const char*>> pares;
  const char* textos[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 10; ++i) pares.emplace_back(i, textos[i]);
  const std::vector<ELEM_OPS> ops = Opciones(pares);
  QWidget padre;
  int status = 0, valor = 0;
  CTIPO_OPSDialog d(&padre, QRect(0, 0, 100, 20), &status, Tabla(ops), &valor);
  EXPECT_EQ(d.Combo()->maxVisibleItems(), 10);
  // An option text of 31 characters with no terminator room is read whole.
  ELEM_OPS largo{};
  // Every byte of the text is filled, so no zero marks its end and the reader has to stop at the
  // size of the array, 32.
  std::memset(largo.texto, 'x', sizeof largo.texto);
  CTIPO_OPSDialog l(&padre, QRect(0, 0, 100, 20), &status, TABLA_OPS{1, &largo}, &valor);
  EXPECT_EQ(l.Combo()->itemText(0), QString(32, 'x'));
}

}  // namespace

namespace {

// Texts longer than an option holds are cut before the character that does
// not fit whole.
TEST(TextoOpcion, CutAtACharacterBoundary) {
  // The limit is 31 bytes, not characters. With "ñ" taking two bytes in UTF-8, 30 letters plus "ñ"
  // would need 32, so the whole "ñ" goes and 30 remain; "€" takes three, so it still fits after 28
  // letters but not after 29.
  const struct {
    std::string texto;
    std::string queda;
  } casos[] = {
      {"Castellano (internacional)", "Castellano (internacional)"},
      {std::string(40, 'a'), std::string(31, 'a')},
      {std::string(29, 'a') + "ñ", std::string(29, 'a') + "ñ"},  // 31 bytes: whole
      {std::string(30, 'a') + "ñ", std::string(30, 'a')},
      {std::string(29, 'a') + "€", std::string(29, 'a')},
      {std::string(28, 'a') + "€b", std::string(28, 'a') + "€"},
      {"", ""},
  };
  for (const auto& c : casos) {
    // The text is filled with 'x' beforehand, so a terminator that PonTextoOpcion failed to write
    // would show up as extra characters.
    ELEM_OPS op;
    std::memset(op.texto, 'x', sizeof op.texto);
    PonTextoOpcion(&op, c.texto);
    EXPECT_EQ(std::string(op.texto), c.queda) << c.texto;
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
