/*
 * Serves list views with header tips, sort marks, divider hits, the empty-list message, titles and
 * listing output. A sort mark is kept twice on the header item: as the picture shown and as its
 * image number, which is what gets read back. The picture is cut from the program's bitmap strip
 * when that is wide enough and drawn otherwise.
 */
#include "views/records/ayudas_listas.h"

#include <QHeaderView>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QTreeWidget>


#include "widgets/recursos.h"
#include "core/comunes_ficheros.h"
#include "core/formato.h"
#include "core/traductor.h"
#include "model/textos_registros.h"
#include "platform/text_encoding.h"

namespace {

constexpr int kBitmapMarcasOrden = 244;
constexpr int kAnchoMarca = 10;
constexpr int kAltoMarca = 16;
constexpr int kAnchoTip = 300;
// How far from a divider a double-click still counts as on it.
constexpr int kMargenDivisor = 4;

QString Escapa(const std::string& texto) {
  // Escaping comes before the line feeds are replaced, or the break tags would be escaped too:
  // "a<b", a line feed and "c" give "a&lt;b<br>c".
  return QString::fromStdString(texto).toHtmlEscaped().replace('\n', "<br>");
}

// The mark from the header strip, or the same triangle drawn when the
// program has no strip.
QPixmap ImagenMarca(int imagen) {
  const QImage tira = BitmapRecurso(kBitmapMarcasOrden);
  // The strip must hold the whole cell: image 1 needs at least 20 pixels of width.
  if (!tira.isNull() && tira.width() >= (imagen + 1) * kAnchoMarca) {
    QImage parte = tira.copy(imagen * kAnchoMarca, 0, kAnchoMarca, std::min(kAltoMarca, tira.height()))
                       .convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < parte.height(); ++y) {
      for (int x = 0; x < parte.width(); ++x) {
        // Magenta is the strip's transparent colour. The mask leaves alpha out of the comparison,
        // and writing 0 clears alpha too, which needs the ARGB32 format set above.
        if ((parte.pixel(x, y) & 0xFFFFFF) == 0xFF00FF) parte.setPixel(x, y, 0);
      }
    }
    return QPixmap::fromImage(parte);
  }
  QPixmap p(kAnchoMarca, kAltoMarca);
  p.fill(Qt::transparent);
  QPainter dc(&p);
  dc.setRenderHint(QPainter::Antialiasing);
  QPainterPath t;
  // Odd images point down: y grows downwards, so the base lies at 6 and the tip at 10. Images from
  // 2 up repeat the shapes in white.
  const bool abajo = imagen % 2 == 1;
  const double y0 = abajo ? 6 : 10;
  const double y1 = abajo ? 10 : 6;
  t.moveTo(1, y0);
  t.lineTo(9, y0);
  t.lineTo(5, y1);
  t.closeSubpath();
  dc.fillPath(t, imagen >= 2 ? QColor(Qt::white) : QColor(128, 128, 128));
  return p;
}

}  // namespace

QString TextoTipCabecera(const std::string& texto, const std::string& titulo) {
  QString html = QStringLiteral("<table width=\"%1\"><tr><td><font color=\"#0000ff\">").arg(kAnchoTip);
  if (!titulo.empty()) html += "<b>" + Escapa(titulo) + "</b><br>";
  html += Escapa(texto) + "</font></td></tr></table>";
  return html;
}

bool EnDivisorCabecera(const QHeaderView* cabecera, const QPoint& punto) {
  if (cabecera == nullptr) return false;
  const int x = punto.x();
  // Walks the sections in the order shown, since the user may have moved them, and tests right
  // edges only. A section starting at 0 and 100 wide matches x from 96 to 104.
  for (int v = 0; v < cabecera->count(); ++v) {
    const int logico = cabecera->logicalIndex(v);
    if (cabecera->isSectionHidden(logico)) continue;
    const int borde = cabecera->sectionViewportPosition(logico) + cabecera->sectionSize(logico);
    if (x >= borde - kMargenDivisor && x <= borde + kMargenDivisor) return true;
  }
  return false;
}

void PonMarcaOrden(QTreeWidget* lista, int columna, int imagen) {
  QTreeWidgetItem* cabecera = lista != nullptr ? lista->headerItem() : nullptr;
  if (cabecera == nullptr || columna < 0 || columna >= lista->columnCount()) return;
  // Both roles are cleared together, so that MarcaOrden answers -1 once the picture is gone.
  if (imagen < 0) {
    cabecera->setData(columna, Qt::DecorationRole, QVariant());
    cabecera->setData(columna, Qt::UserRole, QVariant());
    return;
  }
  cabecera->setData(columna, Qt::DecorationRole, ImagenMarca(imagen));
  cabecera->setData(columna, Qt::UserRole, imagen);
}

int MarcaOrden(const QTreeWidget* lista, int columna) {
  const QTreeWidgetItem* cabecera = lista != nullptr ? lista->headerItem() : nullptr;
  if (cabecera == nullptr) return -1;
  const QVariant v = cabecera->data(columna, Qt::UserRole);
  // Validity is tested first because an empty variant converts to 0, which is also a real image
  // number.
  return v.isValid() ? v.toInt() : -1;
}

void PintaMensajeListaVacia(QPainter* dc, const QWidget* area, const char* texto) {
  dc->save();
  const QRect r = area->rect();
  dc->fillRect(r, area->palette().color(QPalette::Base));
  dc->setPen(area->palette().color(QPalette::Text));
  dc->setBackground(area->palette().color(QPalette::Base));
  dc->drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8(texto));
  dc->restore();
}

std::string TituloRegistros(const LOGICAL_DEVICE* p_LD, const std::string& tipo, int n) {
  std::string titulo = Traduce("Registros");
  titulo += "\\";
  titulo += tipo;
  titulo += ":";
  // With no translation and n = 3, the tail reads "Registros\", the kind and ": 3 elementos".
  titulo += Formato(" %d ", n);
  titulo += Traduce("elementos");
  DamePathElemento(p_LD, &titulo);
  return titulo;
}

bool EscribeListadoRegistros(const std::string& path, bool nuevo, const std::string& utf8, int* error) {
  return EscribeListado(path, nuevo, platform::Utf8ToCp1252(utf8), error);
}
