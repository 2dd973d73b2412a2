#pragma once
// The synchrophasor list's header: each column's title in blue on a push-
// button face; the first column also shows a picture and a second line that
// the list gives on WM_TEXTO_CABECERA, every other column a swatch of its
// phasor's colour.

#include <QHeaderView>
#include <QImage>

#include <string_view>

#include "platform/message_bus.h"

class CHeaderCtrlEx : public QHeaderView {
 public:
  explicit CHeaderCtrlEx(QWidget* padre = nullptr);

  // The buffer WM_TEXTO_CABECERA carries (wParam), its size in lParam.
  static constexpr int kTamTextoCabecera = 256;
  static constexpr int kMaxTitulo = 256;
  static constexpr int kIdBitmap = 374;

 protected:
  void paintSection(QPainter* dc, const QRect& rect, int columna) const override;

 private:
  QImage bitmap_;
};

// How the header's parent answers WM_TEXTO_CABECERA: the text into the
// buffer, cut to its size (NUL included), never inside a character.
void EscribeTextoCabecera(platform::WParam buffer, platform::LParam tam, std::string_view texto);
