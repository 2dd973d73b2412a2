#pragma once
// The context menu of the settings and record lists: each item shows its
// command's 16-pixel toolbar image and text from a record the right-hand view
// fills (WM_ITEM_MENU_CONTEXTO), a coloured band behind the selected item,
// and the default action in bold.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPen>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/message_bus.h"

// The record of one item, owned by the list that builds the menu; the
// right-hand view draws the command's image into the bitmap and writes its
// text (PonTextoItemMenu).
struct ITEM_MENU_LATERAL {
  static constexpr int kMaxTexto = 63;  // characters
  QImage bitmap;
  // UTF-8, NUL-terminated: room for kMaxTexto characters of any length.
  char texto[kMaxTexto * 4 + 1] = {};
};

// One command of a list's context menu; the list sends the right-hand view
// the address of `item`.
struct ENTRADA_COMANDO {
  int id = 0;
  ITEM_MENU_LATERAL item;
};

// The text into the record, cut to its kMaxTexto characters.
void PonTextoItemMenu(ITEM_MENU_LATERAL* item, std::string_view texto);

// A panel's context-menu commands in order, each entry's image and text asked
// of the view (WM_ITEM_MENU_CONTEXTO); "..." goes behind the texts of the
// commands in con_puntos, which open a dialog. The menu points into the
// entries: the table is never resized.
std::vector<ENTRADA_COMANDO> TablaComandosMenu(platform::WindowHandle vista, std::initializer_list<int> ids,
                                               std::initializer_list<int> con_puntos);

class CSideBarMenu : public QMenu {
 public:
  explicit CSideBarMenu(QWidget* padre = nullptr);

  // An item drawn from the record (which must outlive the menu's showing);
  // the action's data is the command id, which exec() gives back.
  QAction* AnadeItem(int id, const ITEM_MENU_LATERAL* registro);
  QAction* AnadeSeparador();
  // The item of command id from a table; null when the table lacks it.
  QAction* AnadeComando(const std::vector<ENTRADA_COMANDO>& tabla, int id);

  void SetBoldItem(int id);
  void ClearBoldItem() { SetBoldItem(-1); }
  int BoldItem() const { return item_negrita_; }
  // The lists give their names as the menu's title; the menu shows none.
  void SetBarText(const QString& texto);

  // The record of an item; null for a separator.
  static const ITEM_MENU_LATERAL* Registro(const QAction* accion);
  // The size of an item with a record of this text.
  QSize MideItem(const QString& texto, bool negrita) const;

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  void DibujaItem(QPainter* dc, const QAction* accion, const QRect& r) const;
  // Copies each record's text into its action, which the size is taken from.
  void ActualizaTextos();

  QFont fuente_negrita_;
  QPen pluma_;
  int item_negrita_ = -1;
  QColor color_fondo_;
  QColor color_resalte_;
  QColor color_texto_;
  QColor color_texto_gris_;
  QColor color_texto_resaltado_;
};
