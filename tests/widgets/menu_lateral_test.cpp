/*
 * Checks a popup menu that draws its own items from records with an image and a text. The fixture
 * fills four records, builds a menu with a separator among them and disables the last item. Tests
 * show the menu with Muestra, take item positions from R and then count or sample pixels of the
 * grabbed image. The menu is given pointers to the records, so a text changed after an item was
 * added still counts at the next showing.
 */
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <string>

#include "widgets/menu_lateral.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

constexpr int kPedir = 250;
constexpr int kDetalles = 510;
constexpr int kVacio = 604;
constexpr int kBorrar = 501;

// A command image: red inside a silver frame, silver being its mask colour.
QImage ImagenComando() {
  QImage imagen(16, 16, QImage::Format_RGB32);
  imagen.fill(QColor(192, 192, 192));
  for (int y = 2; y < 14; ++y) {
    for (int x = 2; x < 14; ++x) imagen.setPixelColor(x, y, Qt::red);
  }
  return imagen;
}

class MenuLateral : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    for (ENTRADA_COMANDO* e : {&pedir_, &detalles_, &vacio_, &borrar_}) e->item.bitmap = ImagenComando();
    pedir_.id = kPedir;
    detalles_.id = kDetalles;
    vacio_.id = kVacio;
    borrar_.id = kBorrar;
    PonTextoItemMenu(&pedir_.item, "Pedir");
    PonTextoItemMenu(&detalles_.item, "Mostrar/Ocultar detalles");
    PonTextoItemMenu(&borrar_.item, "Borrar");
    // vacio_ gets no text above, which makes it the low item without an image. The menu takes the
    // addresses of the records, so they have to live as long as it does.
    menu_ = std::make_unique<CSideBarMenu>();
    a_pedir_ = menu_->AnadeItem(kPedir, &pedir_.item);
    separador_ = menu_->AnadeSeparador();
    a_detalles_ = menu_->AnadeItem(kDetalles, &detalles_.item);
    a_vacio_ = menu_->AnadeItem(kVacio, &vacio_.item);
    a_borrar_ = menu_->AnadeItem(kBorrar, &borrar_.item);
    a_borrar_->setEnabled(false);
  }
  // The menu goes first, while its records and whatever the base fixture set up still exist.
  void TearDown() override {
    menu_.reset();
    PruebaQt::TearDown();
  }
  // popup() returns at once, so pending events are processed before the grab. Item positions are
  // read after this call, since showing the menu is what lays it out with the current texts and
  // font.
  QImage Muestra() {
    menu_->popup(QPoint(10, 10));
    prueba::ProcesaEventos();
    return menu_->grab().toImage();
  }
  QRect R(QAction* a) const { return menu_->actionGeometry(a); }
  // Pixels darker than mid grey: the text of an item not selected.
  static int Oscuros(const QImage& imagen, const QRect& zona) {
    // Pure red counts as dark too, as qGray gives 255 * 11 / 32 = 87 for it. Zones meant to hold
    // text alone therefore start 20 pixels in, to the right of the image.
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
      for (int x = zona.left(); x <= zona.right(); ++x) n += qGray(imagen.pixel(x, y)) < 100;
    }
    return n;
  }
  static int DeColor(const QImage& imagen, const QRect& zona, QRgb color) {
    int n = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y) {
      for (int x = zona.left(); x <= zona.right(); ++x) n += imagen.pixel(x, y) == color;
    }
    return n;
  }

  ENTRADA_COMANDO pedir_, detalles_, vacio_, borrar_;
  std::unique_ptr<CSideBarMenu> menu_;
  QAction* a_pedir_ = nullptr;
  QAction* separador_ = nullptr;
  QAction* a_detalles_ = nullptr;
  QAction* a_vacio_ = nullptr;
  QAction* a_borrar_ = nullptr;
};

TEST_F(MenuLateral, ItemsShowTheirImageAndTextAndAnEmptyOneIs8HighWithoutImage) {
  const QImage imagen = Muestra();
  const int alto_texto = QFontMetrics(menu_->font()).height() + 5;
  EXPECT_EQ(R(a_pedir_).height(), alto_texto);
  EXPECT_EQ(R(a_detalles_).height(), alto_texto);
  EXPECT_EQ(R(a_vacio_).height(), 8);

  const QColor fondo = menu_->palette().color(QPalette::Button);
  const QRect pedir = R(a_pedir_);
  // The image at (left + 1, top + 3), its silver left out.
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 1 + 5, pedir.top() + 3 + 5), QColor(Qt::red));
  // The image's own corner is silver, the mask colour, so the menu's background must show there.
  // Its red starts 2 pixels further in, both across and down.
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 1, pedir.top() + 3), fondo);
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 1 + 2, pedir.top() + 3 + 2), QColor(Qt::red));
  // The text from 20 pixels in.
  EXPECT_GT(Oscuros(imagen, QRect(pedir.left() + 20, pedir.top(), pedir.width() - 20, pedir.height())), 10);
  // The 16-pixel image takes columns 1 to 16 and the text starts at 20, so columns 17 to 19 stay
  // empty.
  EXPECT_EQ(Oscuros(imagen, QRect(pedir.left() + 17, pedir.top(), 3, pedir.height())), 0);

  const QRect vacio = R(a_vacio_);
  EXPECT_EQ(DeColor(imagen, vacio, qRgb(255, 0, 0)), 0);
  EXPECT_EQ(Oscuros(imagen, vacio), 0);

  // The separator: a grey line 3 pixels down, a white one under it, 11
  // pixels in from either side.
  const QRect sep = R(separador_);
  // This is one past the last column, unlike QRect::right(). The line's last pixel is derecha -
  // 12, which leaves 11 columns of background on the right, as columns 0 to 10 do on the left.
  const int derecha = sep.x() + sep.width();
  EXPECT_EQ(imagen.pixelColor(sep.left() + 11, sep.top() + 3), QColor(128, 128, 128));
  EXPECT_EQ(imagen.pixelColor(derecha - 12, sep.top() + 3), QColor(128, 128, 128));
  EXPECT_EQ(imagen.pixelColor(sep.left() + 11, sep.top() + 4), QColor(Qt::white));
  EXPECT_EQ(imagen.pixelColor(sep.left() + 10, sep.top() + 3), fondo);
  EXPECT_EQ(imagen.pixelColor(derecha - 11, sep.top() + 3), fondo);

  // A grayed item's text is white.
  const QRect borrar = R(a_borrar_);
  const QRect texto_borrar(borrar.left() + 20, borrar.top(), borrar.width() - 20, borrar.height());
  EXPECT_EQ(Oscuros(imagen, texto_borrar), 0);
  EXPECT_GT(DeColor(imagen, texto_borrar, qRgb(255, 255, 255)), 5);
}

TEST_F(MenuLateral, TheSelectedItemHasItsBandFrom18PixelsInAndTheHighlightedTextColour) {
  Muestra();
  menu_->setActiveAction(a_pedir_);
  prueba::ProcesaEventos();
  const QImage imagen = menu_->grab().toImage();
  const QRect pedir = R(a_pedir_);
  const QColor resalte = menu_->palette().color(QPalette::Highlight);
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 18, pedir.top()), resalte);
  EXPECT_EQ(imagen.pixelColor(pedir.right(), pedir.bottom()), resalte);
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 17, pedir.top()), menu_->palette().color(QPalette::Button));
  // No dark pixel may remain once the text changes colour. The count of light ones below shows
  // that the text is still drawn and not merely gone.
  EXPECT_EQ(Oscuros(imagen, QRect(pedir.left() + 20, pedir.top(), pedir.width() - 20, pedir.height())), 0);
  int claros = 0;
  for (int y = pedir.top(); y <= pedir.bottom(); ++y) {
    for (int x = pedir.left() + 20; x <= pedir.right(); ++x) claros += qGray(imagen.pixel(x, y)) > 215;
  }
  EXPECT_GT(claros, 5);
  // The image stays on the background.
  EXPECT_EQ(imagen.pixelColor(pedir.left() + 6, pedir.top() + 8), QColor(Qt::red));
}

TEST_F(MenuLateral, TheDefaultCommandIsBoldUntilCleared) {
  const QImage normal = Muestra();
  const QRect fila_normal = R(a_detalles_);
  const QRect pedir_normal = R(a_pedir_);
  const int tinta_normal = Oscuros(normal, fila_normal);
  // The menu is hidden so that the next Muestra opens it anew and measures its items with the bold
  // font.
  menu_->hide();

  menu_->SetBoldItem(kDetalles);
  EXPECT_EQ(menu_->BoldItem(), kDetalles);
  const QImage negrita = Muestra();
  const QRect fila_negrita = R(a_detalles_);
  // The image's 144 red pixels are in both counts, and the row as a whole must still gain more
  // than a quarter.
  EXPECT_GT(Oscuros(negrita, fila_negrita), tinta_normal * 5 / 4);
  // Measured with the bold font: the menu is wider.
  EXPECT_GT(fila_negrita.width(), fila_normal.width());
  // Every other item as it was.
  const QRect pedir = R(a_pedir_);
  // A fixed 90 columns are compared because the whole rows now differ in width.
  EXPECT_EQ(negrita.copy(pedir.left(), pedir.top(), 90, pedir.height()),
            normal.copy(pedir_normal.left(), pedir_normal.top(), 90, pedir_normal.height()));
  menu_->hide();

  menu_->ClearBoldItem();
  EXPECT_EQ(Muestra(), normal);
}

TEST_F(MenuLateral, SetBarTextChangesNoPixel) {
  const QImage antes = Muestra();
  menu_->SetBarText(QStringLiteral("Lista de ajustes"));
  prueba::ProcesaEventos();
  // Compared twice, first while the menu stays open and then after it is hidden and shown again.
  EXPECT_EQ(menu_->grab().toImage(), antes);
  menu_->hide();
  EXPECT_EQ(Muestra(), antes);
}

TEST_F(MenuLateral, AClickGivesTheItemsCommandAndTextsComeFromTheRecordsAtShowing) {
  // The view may fill a record after the item was appended.
  PonTextoItemMenu(&vacio_.item, "Hora - Intervalo");
  Muestra();
  // In SetUp this record had no text, which gives a height of 8. Now that it has one, the item
  // takes the height of a text row.
  EXPECT_EQ(R(a_vacio_).height(), QFontMetrics(menu_->font()).height() + 5);
  QSignalSpy elegido(menu_.get(), &QMenu::triggered);
  QTest::mouseClick(menu_.get(), Qt::LeftButton, {}, R(a_detalles_).center());
  ASSERT_EQ(elegido.count(), 1);
  EXPECT_EQ(elegido.at(0).at(0).value<QAction*>()->data().toInt(), kDetalles);
}

TEST(TextoItemMenu, TheRecordKeeps63CharactersNeverHalfOne) {
  struct Caso {
    std::string texto;
    std::string esperado;
  };
  // In UTF-8 this letter takes two bytes, so 63 of them fill 126 bytes and must all be kept: the
  // limit counts characters. In the fourth case 62 letters and one of these make 63 characters in
  // 64 bytes, and "xyz" is dropped.
  const std::string n = "\xC3\xB1";  // ñ
  std::string ene63;
  for (int i = 0; i < 63; ++i) ene63 += n;
  const Caso casos[] = {
      {"Copiar", "Copiar"},
      {"", ""},
      {std::string(70, 'a'), std::string(63, 'a')},
      {std::string(62, 'a') + n + "xyz", std::string(62, 'a') + n},
      {ene63 + n + n, ene63},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    ITEM_MENU_LATERAL item;
    // Filling the field with '#' first makes a missing terminator visible, since the string read
    // back would then run on. With the empty text the terminator must be the first byte.
    std::memset(item.texto, '#', sizeof item.texto);
    PonTextoItemMenu(&item, caso.texto);
    EXPECT_EQ(std::string(item.texto), caso.esperado);
  }
  // A null record has to be accepted without effect; the call just needs to return.
  PonTextoItemMenu(nullptr, "x");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
