/*
 * Builds and paints a popup menu whose items come from records the caller owns. TablaComandosMenu
 * has the view fill a table of records, and the menu turns entries into actions that carry only
 * the record's address, which is followed again at each showing and each painting. Measuring and
 * painting are separate paths: Qt asks the private style, which comes back to MideItem, while
 * paintEvent passes the items to DibujaItem. Both rely on the same text margin and bold font, so a
 * change in one has to be matched in the other.
 */
#include "widgets/menu_lateral.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "widgets/dibujo.h"
#include "core/mensajes_ventana.h"
#include "platform/text_encoding.h"

namespace {

constexpr const char* kPropiedadRegistro = "registroMenuLateral";
// The text starts this far into its item.
constexpr int kMargenTexto = 20;

QString TextoRegistro(const ITEM_MENU_LATERAL& registro) {
  // The length is bounded by the array, so a text that fills it without a NUL is still read within
  // its room.
  return QString::fromUtf8(registro.texto, static_cast<qsizetype>(::strnlen(registro.texto, sizeof registro.texto)));
}

// Gives each item the size its record asks for. A separator is measured as
// an empty item: the style's own separator is too thin for its two lines.
class EstiloMenuLateral : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType tipo, const QStyleOption* opcion, const QSize& tam,
                         const QWidget* widget) const override {
    const auto* menu = dynamic_cast<const CSideBarMenu*>(widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(opcion);
    // Other widgets and other kinds of content keep the base style's size, as this style only
    // knows how to measure the items of a CSideBarMenu.
    if (tipo == CT_MenuItem && menu != nullptr && item != nullptr) {
      if (item->menuItemType == QStyleOptionMenuItem::Separator) return menu->MideItem(QString(), false);
      return menu->MideItem(item->text, item->font.bold());
    }
    return QProxyStyle::sizeFromContents(tipo, opcion, tam, widget);
  }
  // Room for the raised edge the menu draws around its items.
  int pixelMetric(PixelMetric metrica, const QStyleOption* opcion, const QWidget* widget) const override {
    if (metrica == PM_MenuPanelWidth) return 2;
    return QProxyStyle::pixelMetric(metrica, opcion, widget);
  }
};

}  // namespace

void PonTextoItemMenu(ITEM_MENU_LATERAL* item, std::string_view texto) {
  if (item == nullptr) return;
  std::string corto(texto);
  platform::TruncateUtf8(corto, ITEM_MENU_LATERAL::kMaxTexto);
  // The second cut counts bytes and leaves one for the NUL: the field has 63 * 4 + 1 = 253 bytes,
  // so at most 252 of text. The copy below then takes size() + 1 bytes, terminator included.
  platform::TruncateUtf8Bytes(corto, sizeof item->texto - 1);
  std::memcpy(item->texto, corto.c_str(), corto.size() + 1);
}

std::vector<ENTRADA_COMANDO> TablaComandosMenu(platform::WindowHandle vista, std::initializer_list<int> ids,
                                               std::initializer_list<int> con_puntos) {
  // Sized once, before any address is taken: the message carries a pointer into the table, and the
  // menu's actions later keep such pointers too.
  std::vector<ENTRADA_COMANDO> tabla(ids.size());
  std::size_t i = 0;
  for (const int id : ids) {
    ENTRADA_COMANDO& e = tabla[i++];
    e.id = id;
    // The view has to write the record before this call returns, since the text is read back right
    // after it.
    platform::SendWindowMessage(vista, WM_ITEM_MENU_CONTEXTO, static_cast<platform::WParam>(id),
                                reinterpret_cast<platform::LParam>(&e.item));
    if (std::find(con_puntos.begin(), con_puntos.end(), id) != con_puntos.end()) {
      // The dots stay: a text that fills the record gives up its end for them.
      std::string texto(e.item.texto);
      // Cut to 60 characters, so that with the three dots the text is exactly the 63 that
      // PonTextoItemMenu lets through.
      platform::TruncateUtf8(texto, ITEM_MENU_LATERAL::kMaxTexto - 3);
      PonTextoItemMenu(&e.item, texto + "...");
    }
  }
  return tabla;
}

CSideBarMenu::CSideBarMenu(QWidget* padre)
    : QMenu(padre),
      pluma_(QColor(128, 128, 128), 1),
      color_fondo_(palette().color(QPalette::Button)),
      color_resalte_(palette().color(QPalette::Highlight)),
      color_texto_(palette().color(QPalette::WindowText)),
      color_texto_gris_(255, 255, 255),
      // The caption text of the system colours; Qt's nearest is the
      // highlighted text.
      color_texto_resaltado_(palette().color(QPalette::HighlightedText)) {
  fuente_negrita_ = font();
  fuente_negrita_.setBold(true);
  auto* estilo = new EstiloMenuLateral;
  // setStyle does not take ownership of a style, so the menu is made its parent and deletes it.
  estilo->setParent(this);
  setStyle(estilo);
  // The records may have changed since the items were added, and the item size is taken from the
  // action's text, so the texts are refreshed before each showing.
  connect(this, &QMenu::aboutToShow, this, [this] { ActualizaTextos(); });
}

QAction* CSideBarMenu::AnadeItem(int id, const ITEM_MENU_LATERAL* registro) {
  if (registro == nullptr) return AnadeSeparador();
  QAction* accion = addAction(TextoRegistro(*registro));
  accion->setData(id);
  accion->setProperty(kPropiedadRegistro, QVariant::fromValue(reinterpret_cast<quintptr>(registro)));
  // Covers an item added after SetBoldItem; SetBoldItem itself covers those already there, so the
  // two can be called in either order.
  if (id == item_negrita_) accion->setFont(fuente_negrita_);
  return accion;
}

QAction* CSideBarMenu::AnadeSeparador() { return addSeparator(); }

QAction* CSideBarMenu::AnadeComando(const std::vector<ENTRADA_COMANDO>& tabla, int id) {
  for (const ENTRADA_COMANDO& e : tabla) {
    if (e.id == id) return AnadeItem(id, &e.item);
  }
  return nullptr;
}

void CSideBarMenu::SetBoldItem(int id) {
  item_negrita_ = id;
  // The measure tells the bold item by its action's font.
  for (QAction* accion : actions()) {
    // Separators carry no id, and their empty data would read as 0 and match a command 0.
    if (Registro(accion) == nullptr) continue;
    accion->setFont(accion->data().toInt() == id ? fuente_negrita_ : QFont());
  }
  update();
}

void CSideBarMenu::SetBarText(const QString& /*texto*/) {}

const ITEM_MENU_LATERAL* CSideBarMenu::Registro(const QAction* accion) {
  if (accion == nullptr) return nullptr;
  // An action without the property gives 0 here, hence null; that is how separators are told apart
  // everywhere in this class.
  return reinterpret_cast<const ITEM_MENU_LATERAL*>(accion->property(kPropiedadRegistro).value<quintptr>());
}

// With a 16-pixel font height, 10 characters of average width 7 and a real advance of 64, the
// width is 20 + max(70, 64) + 5 = 95 and the height 16 + 5 = 21. An empty text gives 25 x 8, the
// size of a separator. The height comes from the normal font even for the bold item.
QSize CSideBarMenu::MideItem(const QString& texto, bool negrita) const {
  const int largo = static_cast<int>(texto.size());
  const QFontMetrics medida(font());
  const int alto = largo > 0 ? medida.height() + 5 : 8;
  const QFontMetrics medida_item = negrita ? QFontMetrics(fuente_negrita_) : medida;
  // Characters times their average width, but never less than the text
  // itself: a wide text is not cut.
  const int ancho = std::max(largo * medida_item.averageCharWidth(), medida_item.horizontalAdvance(texto));
  return QSize(kMargenTexto + ancho + 5, alto);
}

void CSideBarMenu::ActualizaTextos() {
  for (QAction* accion : actions()) {
    const ITEM_MENU_LATERAL* registro = Registro(accion);
    if (registro != nullptr) accion->setText(TextoRegistro(*registro));
  }
}

void CSideBarMenu::paintEvent(QPaintEvent* evento) {
  QPainter dc(this);
  dc.setClipRegion(evento->region());
  const QBrush fondo(color_fondo_);
  qDrawWinPanel(&dc, rect(), palette(), false, &fondo);
  for (QAction* accion : actions()) {
    if (!accion->isVisible()) continue;
    const QRect r = actionGeometry(accion);
    if (r.isValid() && evento->region().intersects(r)) DibujaItem(&dc, accion, r);
  }
}

void CSideBarMenu::DibujaItem(QPainter* dc, const QAction* accion, const QRect& r) const {
  const ITEM_MENU_LATERAL* registro = Registro(accion);
  // One past the last column, unlike QRect::right(). In a separator 100 wide starting at 0 the
  // lines run from 11 to 88, which leaves 11 columns free on both sides.
  const int derecha = r.x() + r.width();
  if (registro == nullptr) {
    dc->fillRect(r, color_fondo_);
    dc->setPen(pluma_);
    dc->drawLine(r.left() + 11, r.top() + 3, derecha - 11 - 1, r.top() + 3);
    dc->setPen(QPen(Qt::white, 1));
    dc->drawLine(r.left() + 11, r.top() + 4, derecha - 11 - 1, r.top() + 4);
    return;
  }
  QRect rect_texto = r;
  rect_texto.setLeft(r.left() + kMargenTexto);
  QRect rect_resalte = r;
  // The band starts 2 pixels before the text and right of the image, which is drawn from column 1
  // and is 16 wide, so the image keeps the plain background when its item is selected.
  rect_resalte.setLeft(r.left() + 18);
  dc->fillRect(r, color_fondo_);
  QColor color = color_texto_;
  if (accion == activeAction()) {
    dc->fillRect(rect_resalte, color_resalte_);
    color = color_texto_resaltado_;
  }
  // Tested after the selection so that a disabled item keeps its grey-text colour even under the
  // band.
  if (!accion->isEnabled()) color = color_texto_gris_;
  const QString texto = TextoRegistro(*registro);
  // An item with an empty text is only 8 pixels high, too low for the image, so none is drawn.
  if (!texto.isEmpty()) DibujaBitmapTransparente(r.left() + 1, r.top() + 3, dc, registro->bitmap, QColor(192, 192, 192));
  dc->save();
  // The font is chosen by id here but by the action's font when measuring; SetBoldItem and
  // AnadeItem keep the two in step.
  dc->setFont(accion->data().toInt() == item_negrita_ ? fuente_negrita_ : font());
  dc->setPen(color);
  dc->drawText(rect_texto, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
  dc->restore();
}
