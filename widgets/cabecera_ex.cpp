/*
 * Draws the sections of a list header, splitting on the logical column. Column 0 asks the parent
 * window for its second line by message, passing the address of a buffer on the stack; the parent
 * is expected to fill it with EscribeTextoCabecera before the send returns. The other columns take
 * a colour swatch and return early, so both paths must restore the painter saved at the start.
 */
#include "widgets/cabecera_ex.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

#include <cstring>
#include <string>

#include "widgets/dibujo.h"
#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/comunes_dibujo.h"
#include "core/mensajes_ventana.h"
#include "platform/text_encoding.h"

CHeaderCtrlEx::CHeaderCtrlEx(QWidget* padre) : QHeaderView(Qt::Horizontal, padre), bitmap_(BitmapRecurso(kIdBitmap)) {
  ASERCION_TEXTO(!bitmap_.isNull(), "res==TRUE");
}

void CHeaderCtrlEx::paintSection(QPainter* dc, const QRect& rect, int columna) const {
  if (!rect.isValid()) return;
  QString titulo = model() != nullptr ? model()->headerData(columna, orientation(), Qt::DisplayRole).toString()
                                      : QString();
  titulo.truncate(kMaxTitulo);
  dc->save();
  dc->setFont(QApplication::font());
  qDrawWinButton(dc, rect, palette(), false);
  dc->setPen(QColor(0, 0, 255));
  const int derecha = rect.x() + rect.width();
  const int abajo = rect.y() + rect.height();
  dc->drawText(QRect(QPoint(rect.left() + 3, rect.top() + 4), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
               titulo);
  if (columna > 0) {
    // Column 1 takes entry 0, and the colours repeat: with 8 of them column 9 takes entry 0 again.
    const ENTRADA_COLOR* color = EntradaColor((columna - 1) % NumColores());
    if (color != nullptr) {
      // The swatch is 24 by 8 pixels, 3 in from the right and bottom edges.
      dc->fillRect(QRect(QPoint(derecha - 27, abajo - 11), QPoint(derecha - 3 - 1, abajo - 3 - 1)), color->color);
    }
    dc->restore();
    return;
  }
  DibujaBitmapTransparente(derecha - 21, rect.top() + 2, dc, bitmap_, QColor(255, 0, 255));
  // Zeroed, so that a parent that cannot be asked or does not answer gives an empty line.
  char texto[kTamTextoCabecera] = {};
  auto* ventana = dynamic_cast<platform::Window*>(parentWidget());
  if (ventana == nullptr) {
    AsercionFallida(__FILE__, __LINE__, "p_wnd!=NULL");
  } else if (!platform::IsWindowAlive(ventana->handle())) {
    AsercionFallida(__FILE__, __LINE__, "::IsWindow(p_wnd->m_hWnd)");
  } else {
    platform::SendWindowMessage(ventana->handle(), WM_TEXTO_CABECERA, reinterpret_cast<platform::WParam>(texto),
                                kTamTextoCabecera);
  }
  texto[kTamTextoCabecera - 1] = '\0';
  dc->drawText(QRect(QPoint(rect.left() + 6, rect.top() + 21), rect.bottomRight()), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(texto));
  dc->restore();
}

void EscribeTextoCabecera(platform::WParam buffer, platform::LParam tam, std::string_view texto) {
  if (buffer == 0 || tam <= 0) return;
  std::string corto(texto);
  // One byte is kept for the NUL that memcpy takes along: a size of 256 leaves 255 for text.
  platform::TruncateUtf8Bytes(corto, static_cast<std::size_t>(tam) - 1);
  std::memcpy(reinterpret_cast<char*>(buffer), corto.c_str(), corto.size() + 1);
}
