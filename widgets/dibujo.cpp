/*
 * Turns resource bitmaps, pens and precomputed strokes into QPainter output, and loads text into
 * edit controls. Strokes, shortened text and trace line styles are worked out by plain functions
 * that return data, and the code here only converts them to Qt types and draws them. Pens come
 * from one process-wide table, filled on first use and handed out by pointer. Image lists keep
 * opaque images with a background colour, which becomes transparency only when an image is asked
 * for. Apart from DibujaRejillaCelda, the drawing helpers that change the painter's pen or
 * composition mode put it back.
 */
#include "widgets/dibujo.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <array>
#include <cmath>

#include "widgets/recursos.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"

namespace {

// Allocated once and never freed, so the pen pointers handed out stay valid until the process
// ends. The size is fixed: NumColores() must not exceed 8, or CreaPlumasColores writes past the
// end.
std::array<ENTRADA_COLOR, 8>& TablaPlumas() {
  static std::array<ENTRADA_COLOR, 8>* tabla = new std::array<ENTRADA_COLOR, 8>();
  return *tabla;
}

QColor ColorQt(const COLOR_RGB& c) {
  return QColor(c.rojo, c.verde, c.azul);
}

// Runs a drawing with a pen given for it, then puts the painter's pen back.
template <typename F>
void ConPluma(QPainter* dc, const QPen* pluma, F&& dibuja) {
  const QPen anterior = dc->pen();
  if (pluma != nullptr) dc->setPen(*pluma);
  dibuja();
  dc->setPen(anterior);
}

// Stroke pen 0 takes p0 and any other number p1. A null pen means the one the painter had on
// entry, not the one the previous stroke left.
void DibujaTrazos(QPainter* dc, const std::vector<TRAZO>& trazos, const QPen* p0, const QPen* p1) {
  const QPen anterior = dc->pen();
  for (const TRAZO& t : trazos) {
    const QPen* p = t.pluma == 0 ? p0 : p1;
    dc->setPen(p != nullptr ? *p : anterior);
    if (t.rectangulo) {
      // drawRect paints one pixel beyond the QRect's width and height, so one is taken off each.
      // Corners 2 and 10 give a width of 9, reduced to 8, and the outline then runs exactly
      // through columns 2 and 10.
      dc->drawRect(QRect(QPoint(t.a.x, t.a.y), QPoint(t.b.x, t.b.y)).normalized().adjusted(0, 0, -1, -1));
    } else {
      dc->drawLine(t.a.x, t.a.y, t.b.x, t.b.y);
    }
  }
  dc->setPen(anterior);
}

// MaskInColor makes the pixels of exactly that colour transparent; a shade one step away stays
// visible.
QPixmap ConTransparencia(const QImage& imagen, const QColor& transparente) {
  QPixmap pixmap = QPixmap::fromImage(imagen);
  pixmap.setMask(pixmap.createMaskFromColor(transparente, Qt::MaskInColor));
  return pixmap;
}

// Background colour of the signal images and of the DibujaBitmap helpers that take no colour.
const QColor kMagenta(255, 0, 255);

}  // namespace

// Entries are overwritten in place, so a repeated call refreshes the colours without invalidating
// pointers already handed out.
void CreaPlumasColores() {
  auto& tabla = TablaPlumas();
  for (int i = 0; i < NumColores(); ++i) {
    const QColor color = ColorQt(ColorTabla(i));
    tabla[static_cast<std::size_t>(i)] = ENTRADA_COLOR{color, QPen(color, 1, Qt::SolidLine)};
  }
}

const ENTRADA_COLOR* EntradaColor(int posicion) {
  if (posicion < 0 || posicion >= NumColores()) {
    AsercionFallida(__FILE__, __LINE__, "0 <= posic && posic < tam_array (colores)");
    return nullptr;
  }
  auto& tabla = TablaPlumas();
  // A default QColor is invalid, so an invalid first entry means that the table has not been
  // filled yet.
  if (!tabla[0].color.isValid()) CreaPlumasColores();
  return &tabla[static_cast<std::size_t>(posicion)];
}

// EntradaColor checks the range and fills the table first. The pen returned belongs to the table
// and is shared: a change made through the pointer shows wherever that colour is used, and the
// caller must not delete it.
QPen* ObtenPlumaColor(int posicion) {
  const ENTRADA_COLOR* e = EntradaColor(posicion);
  return e != nullptr ? &TablaPlumas()[static_cast<std::size_t>(posicion)].pluma : nullptr;
}

// Only red, green and blue are compared, alpha being ignored. A colour outside the table gives
// null, which ConPluma and DibujaTrazos take as the painter's own pen.
QPen* BuscaPlumaColor(const QColor& color) {
  const int i = BuscaColorTabla(COLOR_RGB{static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                                          static_cast<uint8_t>(color.blue())});
  return i >= 0 ? ObtenPlumaColor(i) : nullptr;
}

bool ListaImagenes::AnadeBitmap(int id) {
  const QImage bitmap = BitmapRecurso(id);
  if (bitmap.isNull()) {
    AsercionFallida(__FILE__, __LINE__, "carga == TRUE");
    return false;
  }
  // The bitmap is a horizontal strip cut into images of the list's width. With a width of 24, a
  // strip of 72 gives 3 images and one of 60 gives 2, its last 12 columns being dropped; a strip
  // narrower than 24 still counts as one.
  const int n = std::max(1, bitmap.width() / std::max(1, tam_.width()));
  for (int i = 0; i < n; ++i) Anade(bitmap.copy(i * tam_.width(), 0, tam_.width(), tam_.height()));
  return true;
}

// Each stored image has exactly the list's size; what sticks out on the right or below is cropped.
void ListaImagenes::Anade(const QImage& imagen) {
  // Whatever the bitmap lacks of the list's size is background.
  QImage lienzo(tam_, QImage::Format_RGB32);
  lienzo.fill(mascara_);
  QPainter p(&lienzo);
  p.drawImage(0, 0, imagen);
  p.end();
  imagenes_.push_back(lienzo);
}

// An index out of range gives a null pixmap without an assertion. The mask is built again on each
// call, so a caller painting often does well to keep the result.
QPixmap ListaImagenes::Imagen(int indice) const {
  if (indice < 0 || indice >= Numero()) return {};
  return ConTransparencia(imagenes_[static_cast<std::size_t>(indice)], mascara_);
}

QIcon ListaImagenes::Icono(int indice) const {
  return QIcon(Imagen(indice));
}

// The reference points into the list's own storage, so adding another image may invalidate it.
const QImage& ListaImagenes::Original(int indice) const {
  static const QImage vacia;
  if (indice < 0 || indice >= Numero()) return vacia;
  return imagenes_[static_cast<std::size_t>(indice)];
}

// Callers pick images by position, so the order of the identifiers matters. The 22 bitmaps take
// indices 0 to 21 only if each loads and yields a single image, that is, if none is 48 pixels wide
// or more; otherwise the images after it shift.
ListaImagenes CreaImageListArbol() {
  ListaImagenes lista(QSize(24, 16), Qt::white);
  for (int id : {135, 134, 131, 139, 144, 179, 180, 181, 182, 193, 223, 110, 257, 262, 269, 301, 300, 336, 349, 361,
                 370, 141}) {
    lista.AnadeBitmap(id);
  }
  // Image 22: the plain group with the IEC 61850 mark.
  QImage marcado = BitmapRecurso(131);
  if (marcado.isNull()) AsercionFallida(__FILE__, __LINE__, "carga == TRUE");
  else {
    // Painting detaches this copy from any shared pixels, so the plain group at index 2, made from
    // the same resource, keeps its look.
    CopiaBitmapRecurso(&marcado);
    lista.Anade(marcado);
  }
  return lista;
}

// The background here is magenta, unlike the white of the other lists, so white pixels in these
// images are drawn.
ListaImagenes CreaImageListSeniales() {
  ListaImagenes lista(QSize(20, 14), kMagenta);
  for (int id : {243, 258, 372, 373}) lista.AnadeBitmap(id);
  return lista;
}

ListaImagenes CreaImageListUsuarios() {
  ListaImagenes lista(QSize(24, 16), Qt::white);
  for (int id : {321, 322, 323, 324}) lista.AnadeBitmap(id);
  return lista;
}

ListaImagenes CreaImageListBloques() {
  ListaImagenes lista(QSize(46, 16), Qt::white);
  for (int id : {351, 352}) lista.AnadeBitmap(id);
  return lista;
}

// The overload on UTF-8 strings does the shortening and calls the lambda for the pixel width of
// each candidate in this font.
QString CompactaTexto(const QFontMetrics& medida, const QString& texto, int ancho, int margen, int modo) {
  const std::string resultado = CompactaTexto(texto.toStdString(), ancho, margen, modo, [&](std::string_view s) {
    return medida.horizontalAdvance(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
  });
  return QString::fromStdString(resultado);
}

// The shortening mode follows the alignment: PUNTOS_IZQ for right-aligned text, PUNTOS_DER for
// left-aligned.
void DibujaTextoCompactado(QPainter* dc, const QRect& rect, const QString& texto, bool derecha) {
  const QString corto = CompactaTexto(dc->fontMetrics(), texto, rect.width(), 0, derecha ? PUNTOS_IZQ : PUNTOS_DER);
  const int alineacion = (derecha ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  dc->drawText(rect, alineacion | Qt::TextSingleLine | Qt::TextDontClip, corto);
}

// The y given is the top of the text while drawText wants the baseline, hence the ascent: top 20
// with ascent 11 draws at 31.
void DibujaTexto(QPainter* dc, int x, int y, const QString& texto) {
  dc->drawText(x, y + dc->fontMetrics().ascent(), texto);
}

void DibujaTextoDerecha(QPainter* dc, int x, int y, const QString& texto) {
  const QFontMetrics m = dc->fontMetrics();
  dc->drawText(x - m.horizontalAdvance(texto), y + m.ascent(), texto);
}

// Here x is the right edge and y the bottom of the text, so the baseline lies one descent above y.
void DibujaTextoDerechaAbajo(QPainter* dc, int x, int y, const QString& texto) {
  const QFontMetrics m = dc->fontMetrics();
  dc->drawText(x - m.horizontalAdvance(texto), y - m.descent(), texto);
}

// Centres the text vertically on y: with y 100, height 16 and ascent 12 the text starts at 92 and
// its baseline is 104.
void DibujaTextoDerechaCentro(QPainter* dc, int x, int y, const QString& texto) {
  const QFontMetrics m = dc->fontMetrics();
  dc->drawText(x - m.horizontalAdvance(texto), y - m.height() / 2 + m.ascent(), texto);
}

void DibujaBitmapTransparente(int x, int y, QPainter* dc, const QImage& bitmap, const QColor& transparente) {
  if (bitmap.isNull()) return;
  dc->drawPixmap(x, y, ConTransparencia(bitmap, transparente));
}

void DibujaBitmapArribaIzq(QPainter* dc, const QImage& bitmap, const QRect& rect) {
  DibujaBitmapTransparente(rect.left(), rect.top(), dc, bitmap, kMagenta);
}

// QRect::bottom() is the last row inside, hence the added 1. A rect with top 10 and height 20 has
// bottom 29, so a bitmap 8 high starts at 22 and ends on row 29.
void DibujaBitmapAbajoIzq(QPainter* dc, const QImage& bitmap, const QRect& rect) {
  DibujaBitmapTransparente(rect.left(), rect.bottom() + 1 - bitmap.height(), dc, bitmap, kMagenta);
}

// A bitmap larger than the rect gets a negative offset and spills over both sides; nothing clips
// it here.
void DibujaBitmapCentrado(QPainter* dc, const QImage& bitmap, const QRect& rect) {
  DibujaBitmapTransparente(rect.left() + (rect.width() - bitmap.width()) / 2,
                           rect.top() + (rect.height() - bitmap.height()) / 2, dc, bitmap, kMagenta);
}

// No colour is made transparent here: the composition mode alone decides how the bitmap mixes with
// what lies below.
void DibujaBitmapEsquina(QPainter* dc, const QImage& bitmap, const QRect& rect, QPainter::CompositionMode modo) {
  if (bitmap.isNull()) {
    AsercionFallida(__FILE__, __LINE__, "p_bitmap_vie != NULL");
    return;
  }
  const QPainter::CompositionMode anterior = dc->compositionMode();
  dc->setCompositionMode(modo);
  dc->drawImage(rect.right() + 1 - bitmap.width(), rect.bottom() + 1 - bitmap.height(), bitmap);
  dc->setCompositionMode(anterior);
}

// The mark goes over the top-left corner of the caller's image, which must be in a format QPainter
// can paint on; 8-bit indexed is not one.
void CopiaBitmapRecurso(QImage* bitmap) {
  const QImage marca = BitmapRecurso(IDB_MARCA_61850);
  if (bitmap == nullptr || bitmap->isNull() || marca.isNull()) {
    AsercionFallida(__FILE__, __LINE__, "carga == TRUE");
    return;
  }
  QPainter p(bitmap);
  p.drawImage(0, 0, marca);
}

// The background colour shows again where the image is transparent. An index out of range gives a
// bitmap of plain background.
QImage CreaBitmapDeImagen(const ListaImagenes& lista, int imagen) {
  QImage bitmap(lista.Tam(), QImage::Format_RGB32);
  bitmap.fill(lista.Mascara());
  QPainter p(&bitmap);
  p.drawPixmap(0, 0, lista.Imagen(imagen));
  return bitmap;
}

void BitmapAGris(QImage* bitmap) {
  if (bitmap == nullptr || bitmap->isNull()) return;
  *bitmap = bitmap->convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < bitmap->height(); ++y) {
    // Reading the row as QRgb relies on the conversion to 32 bits above.
    auto* fila = reinterpret_cast<QRgb*>(bitmap->scanLine(y));
    for (int x = 0; x < bitmap->width(); ++x) {
      // The weights add up to 1, so white stays 255. Pure green gives 0.59 * 255 = 150.45, rounded
      // to 150.
      const int gris = static_cast<int>(
          std::lround(0.3 * qRed(fila[x]) + 0.59 * qGreen(fila[x]) + 0.11 * qBlue(fila[x])));
      fila[x] = qRgb(gris, gris, gris);
    }
  }
}

// Replaces the image with a one-bit mask of the same size: white where the pixel has the colour,
// black elsewhere.
void MascaraDeColor(QImage* bitmap, const QColor& color) {
  if (bitmap == nullptr || bitmap->isNull()) return;
  const QImage fuente = bitmap->convertToFormat(QImage::Format_RGB32);
  QImage mascara(fuente.size(), QImage::Format_Mono);
  mascara.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mascara.fill(0);
  // The top byte is alpha, cleared on both sides so that only red, green and blue are compared.
  const QRgb buscado = color.rgb() & 0xFFFFFF;
  for (int y = 0; y < fuente.height(); ++y) {
    const auto* fila = reinterpret_cast<const QRgb*>(fuente.constScanLine(y));
    for (int x = 0; x < fuente.width(); ++x) {
      if ((fila[x] & 0xFFFFFF) == buscado) mascara.setPixel(x, y, 1);
    }
  }
  *bitmap = mascara;
}

// Returns the end point, so that a caller can start the next segment from it.
QPoint DibujaLinea(QPainter* dc, int x1, int y1, int x2, int y2) {
  dc->drawLine(x1, y1, x2, y2);
  return QPoint(x2, y2);
}

void DibujaLineaVertical(QPainter* dc, int x, int y1, int, int y2, int dx, const QPen* pluma) {
  ConPluma(dc, pluma, [&] { dc->drawLine(x + dx, y1, x + dx, y2); });
}

// The line is horizontal, halfway between both heights and rounded by integer division: 10 and 21
// give 15.
void DibujaLineaMedia(QPainter* dc, int x1, int y1, int x2, int y2, const QPen* pluma) {
  const int y = y1 + (y2 - y1) / 2;
  ConPluma(dc, pluma, [&] { dc->drawLine(x1, y, x2, y); });
}

// The bottom y counts as just outside the area, so the line goes on the row above it.
void DibujaLineaInferior(QPainter* dc, int x1, int, int x2, int y, const QPen* pluma) {
  ConPluma(dc, pluma, [&] { dc->drawLine(x1, y - 1, x2, y - 1); });
}

// The right and bottom limits are exclusive. From 0 to 10 the outer frame uses columns 0 and 9 and
// the inner one 1 and 8. drawRect also fills with the painter's brush, so an empty frame needs a
// painter with no brush.
void DibujaMarcoDoble(QPainter* dc, int izquierda, int arriba, int derecha, int abajo, const QPen* pluma) {
  ConPluma(dc, pluma, [&] {
    dc->drawRect(QRect(QPoint(izquierda, arriba), QPoint(derecha - 2, abajo - 2)));
    dc->drawRect(QRect(QPoint(izquierda + 1, arriba + 1), QPoint(derecha - 3, abajo - 3)));
  });
}

// No position is passed, so the node lands at the painter's origin and the caller translates to
// the row first.
void DibujaNodoArbol(QPainter* dc, int alto_fila, bool ultimo, bool expandible, bool expandido, const QPen* linea,
                     const QPen* caja) {
  DibujaTrazos(dc, TrazosNodoArbol(alto_fila, ultimo, expandible, expandido), linea, caja);
}

// Works like a current drawing position: the arrow starts at *posicion, which then moves to its
// tip so that calls can be chained. With a null posicion the start and the tip coincide.
void DibujaFlecha(QPainter* dc, QPoint* posicion, const QPoint& punto, const CABEZA_FLECHA& cabeza) {
  const QPoint origen = posicion != nullptr ? *posicion : punto;
  DibujaTrazos(dc, TrazosFlecha(PUNTO{origen.x(), origen.y()}, PUNTO{punto.x(), punto.y()}, cabeza), nullptr,
               nullptr);
  if (posicion != nullptr) *posicion = punto;
}

void DibujaRejillaFasores(QPainter* dc, const QPen* pluma, int cx, int cy, int radio_etiquetas, int radio_interior,
                          int radio_exterior, int paso, bool lineas, bool etiquetas) {
  if (lineas) DibujaTrazos(dc, TrazosRejillaFasores(cx, cy, radio_interior, radio_exterior, paso), pluma, pluma);
  if (etiquetas) {
    const QPen anterior = dc->pen();
    dc->setPen(Qt::black);
    for (const ETIQUETA_REJILLA& e : EtiquetasRejillaFasores(cx, cy, radio_etiquetas, paso)) {
      DibujaTexto(dc, e.posicion.x, e.posicion.y, QString::fromStdString(e.texto));
    }
    dc->setPen(anterior);
  }
}

// Without reemplaza the text goes in at the cursor, over any selection. Replacing selects
// everything and inserts instead of calling setPlainText, which would clear the undo history.
void PonTextoEdit(QPlainTextEdit* edit, const QString& texto, bool reemplaza) {
  if (edit == nullptr) return;
  const QString copia = QString::fromStdString(TextoParaEdit(texto.toStdString()));
  edit->ensureCursorVisible();
  if (reemplaza) edit->selectAll();
  edit->insertPlainText(copia);
  edit->ensureCursorVisible();
}

void AnadeTextoRichEdit(QTextEdit* edit, const QString& texto, const QColor& color, bool negrita, bool cursiva) {
  if (edit == nullptr) return;
  // textCursor() returns a copy: moving it changes nothing on screen until setTextCursor, which
  // also drops the user's selection.
  QTextCursor cursor = edit->textCursor();
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat formato;
  formato.setForeground(color);
  formato.setFontWeight(negrita ? QFont::Bold : QFont::Normal);
  formato.setFontItalic(cursiva);
  cursor.insertText(texto, formato);
  edit->setTextCursor(cursor);
}

// A plain-text edit lays out only what it shows: a rich-text edit lays out
// the whole document at once and slows down far faster than the trace grows.
// Plain, the text goes in through the document's own setter: the edit's
// would go over every line a second time to give it the cursor's format.
// Coloured, the six looks are made once, and each run of lines of one kind
// goes in with its look in one insertion.
void CargaTrazasEnVentana(QPlainTextEdit* edit, const QString& texto, bool color) {
  if (edit == nullptr) return;
  QTextDocument* documento = edit->document();
  if (!color) {
    documento->setPlainText(texto);
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
    return;
  }
  const std::string bytes = texto.toStdString();
  // Progress is measured in UTF-8 bytes, as are the line sizes added up below.
  const int total = static_cast<int>(bytes.size());
  TextoEstado(-1, total, "Cargando Trazas");
  edit->clear();
  // kNormal has to stay the last style: one added after it would index past the end of the array.
  constexpr std::size_t kEstilos = static_cast<std::size_t>(EstiloLineaTraza::kNormal) + 1;
  // pointSizeF() is -1 for a font sized in pixels; the 9 below covers that case.
  const double puntos_base = edit->font().pointSizeF();
  std::array<QTextCharFormat, kEstilos> formatos;
  for (std::size_t i = 0; i < kEstilos; ++i) {
    const FORMATO_LINEA_TRAZA f = FormatoLineaTraza(static_cast<EstiloLineaTraza>(i));
    formatos[i].setForeground(ColorQt(f.color));
    formatos[i].setFontWeight(f.negrita ? QFont::Bold : QFont::Normal);
    formatos[i].setFontPointSize(f.puntos > 0 ? f.puntos : (puntos_base > 0 ? puntos_base : 9));
  }
  // A viewer has nothing to undo: the lines are not kept twice for it.
  const bool deshacer = documento->isUndoRedoEnabled();
  documento->setUndoRedoEnabled(false);
  QTextCursor cursor(documento);
  cursor.movePosition(QTextCursor::End);
  // One edit block around the insertions puts off the document's layout until endEditBlock.
  cursor.beginEditBlock();
  QString tramo;
  EstiloLineaTraza estilo_tramo = EstiloLineaTraza::kNormal;
  int cargados = 0;
  int numero = 0;
  for (const std::string& linea : LineasTraza(bytes)) {
    const EstiloLineaTraza estilo = EstiloDeLineaTraza(linea);
    // A change of style writes out the run gathered so far. Two normal lines, one of another style
    // and one normal give three insertions, the last after the loop. The empty check covers a
    // first line that is not normal.
    if (estilo != estilo_tramo && !tramo.isEmpty()) {
      cursor.insertText(tramo, formatos[static_cast<std::size_t>(estilo_tramo)]);
      // Unlike clear(), truncate(0) keeps the buffer for the next run.
      tramo.truncate(0);
    }
    estilo_tramo = estilo;
    // Nothing is added between lines, so each one must carry its own line end.
    tramo += QString::fromStdString(linea);
    cargados += static_cast<int>(linea.size());
    if (numero++ % 1000 == 0) TextoEstado(cargados, total, "Cargando Trazas");
  }
  if (!tramo.isEmpty()) cursor.insertText(tramo, formatos[static_cast<std::size_t>(estilo_tramo)]);
  cursor.endEditBlock();
  documento->setUndoRedoEnabled(deshacer);
  edit->moveCursor(QTextCursor::End);
  BorraTextoEstado();
}

int AltoFilaLista(const QFont& fuente) {
  const QFontMetrics m(fuente);
  return m.height() + m.leading() + 6;
}

// The lines use the last column and row inside the cell, so neighbours do not overlap. The painter
// keeps this pen afterwards.
void DibujaRejillaCelda(QPainter* dc, const QRect& r, const QColor& color) {
  dc->setPen(color);
  dc->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  dc->drawLine(r.right(), r.top(), r.right(), r.bottom());
}

// Returns the index of the first bitmap that fails to load, or -1 when none does. Pixmaps already
// loaded are skipped, so a call after a failure resumes where it stopped. Both arrays need at
// least n elements.
int CargaBitmapsMagenta(const int* ids, int n, QPixmap* destino) {
  for (int i = 0; i < n; ++i) {
    if (!destino[i].isNull()) continue;
    const QImage imagen = BitmapRecurso(ids[i]);
    if (imagen.isNull()) return i;
    QPixmap p = QPixmap::fromImage(imagen);
    p.setMask(p.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    destino[i] = p;
  }
  return -1;
}
