#pragma once
// Drawing for the owner-drawn lists, the session tree, the status bar, the
// phasor diagram and the trace viewer: shortened texts, transparent bitmaps,
// the image lists of the tree and of three lists, the table of eight pens,
// lines, tree connectors, arrows, the polar grid, and texts loaded into edit
// and rich-text controls.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

#include "core/comunes_dibujo.h"

class QPlainTextEdit;
class QTextEdit;

// The pen table: entry i is a solid pen of width 1 in colour i.
struct ENTRADA_COLOR {
  QColor color;
  QPen pluma;
};
// Builds the eight pens once; they live until the process ends.
void CreaPlumasColores();
QPen* ObtenPlumaColor(int posicion);
QPen* BuscaPlumaColor(const QColor& color);
const ENTRADA_COLOR* EntradaColor(int posicion);

// An image list: images of one size, each masked by the list's colour.
class ListaImagenes {
 public:
  ListaImagenes() = default;
  ListaImagenes(QSize tam, QColor mascara) : tam_(tam), mascara_(mascara) {}
  // Adds the images of a bitmap (a strip of as many images as fit its
  // width); false when the program has no bitmap of that id (reported).
  bool AnadeBitmap(int id);
  void Anade(const QImage& imagen);
  int Numero() const { return static_cast<int>(imagenes_.size()); }
  QSize Tam() const { return tam_; }
  QColor Mascara() const { return mascara_; }
  // The image with its mask colour made transparent.
  QPixmap Imagen(int indice) const;
  QIcon Icono(int indice) const;
  // The image as drawn, mask colour included.
  const QImage& Original(int indice) const;

 private:
  QSize tam_;
  QColor mascara_;
  std::vector<QImage> imagenes_;
};

ListaImagenes CreaImageListArbol();
ListaImagenes CreaImageListSeniales();
ListaImagenes CreaImageListUsuarios();
ListaImagenes CreaImageListBloques();

// Texts.
QString CompactaTexto(const QFontMetrics& medida, const QString& texto, int ancho, int margen, int modo);
void DibujaTextoCompactado(QPainter* dc, const QRect& rect, const QString& texto, bool derecha);
void DibujaTexto(QPainter* dc, int x, int y, const QString& texto);
void DibujaTextoDerecha(QPainter* dc, int x, int y, const QString& texto);
void DibujaTextoDerechaAbajo(QPainter* dc, int x, int y, const QString& texto);
void DibujaTextoDerechaCentro(QPainter* dc, int x, int y, const QString& texto);

// Bitmaps.
void DibujaBitmapTransparente(int x, int y, QPainter* dc, const QImage& bitmap, const QColor& transparente);
void DibujaBitmapArribaIzq(QPainter* dc, const QImage& bitmap, const QRect& rect);
void DibujaBitmapAbajoIzq(QPainter* dc, const QImage& bitmap, const QRect& rect);
void DibujaBitmapCentrado(QPainter* dc, const QImage& bitmap, const QRect& rect);
// With its bottom-right corner on the rectangle's, composed with the mode.
void DibujaBitmapEsquina(QPainter* dc, const QImage& bitmap, const QRect& rect, QPainter::CompositionMode modo);
// Copies the IEC 61850 mark over the bitmap's top-left corner.
void CopiaBitmapRecurso(QImage* bitmap);
QImage CreaBitmapDeImagen(const ListaImagenes& lista, int imagen);
void BitmapAGris(QImage* bitmap);
// The bitmap made a mask: white where it has the colour, black elsewhere.
void MascaraDeColor(QImage* bitmap, const QColor& color);

// Lines and figures; a given pen is used for the figure only.
QPoint DibujaLinea(QPainter* dc, int x1, int y1, int x2, int y2);
void DibujaLineaVertical(QPainter* dc, int x, int y1, int ignorado, int y2, int dx, const QPen* pluma);
void DibujaLineaMedia(QPainter* dc, int x1, int y1, int x2, int y2, const QPen* pluma);
void DibujaLineaInferior(QPainter* dc, int x1, int ignorado, int x2, int y, const QPen* pluma);
void DibujaMarcoDoble(QPainter* dc, int izquierda, int arriba, int derecha, int abajo, const QPen* pluma);
// Around the painter's origin, the node's connection point.
void DibujaNodoArbol(QPainter* dc, int alto_fila, bool ultimo, bool expandible, bool expandido, const QPen* linea,
                     const QPen* caja);
// From the current position (which ends at the point).
void DibujaFlecha(QPainter* dc, QPoint* posicion, const QPoint& punto, const CABEZA_FLECHA& cabeza);
void DibujaRejillaFasores(QPainter* dc, const QPen* pluma, int cx, int cy, int radio_etiquetas, int radio_interior,
                          int radio_exterior, int paso, bool lineas, bool etiquetas);

// Loads into destino[i] the bitmap ids[i] of every entry not loaded yet,
// magenta made transparent; the position of the first one missing, or -1.
int CargaBitmapsMagenta(const int* ids, int n, QPixmap* destino);

// Owner-drawn tree lists: the vertical guides of a row, one under each
// ancestor that has siblings below it (items with p_item_padre and es_ultimo;
// profundidad gives an item's depth).
template <class I, class F>
void DibujaGuiasArbol(QPainter* dc, const QRect& r, const I* item, F profundidad, const QPen& pluma) {
  const int h = r.height();
  dc->setPen(pluma);
  for (const I* a = item->p_item_padre; a != nullptr; a = a->p_item_padre) {
    if (a->es_ultimo) continue;
    const int x = r.left() + profundidad(a) * h + h / 2;
    dc->drawLine(x, r.top(), x, r.bottom());
  }
}
// The height of a row of the owner-drawn lists: the font's line, its leading
// and 6 pixels.
int AltoFilaLista(const QFont& fuente);
// The grid lines along a cell's bottom and right edges.
void DibujaRejillaCelda(QPainter* dc, const QRect& r, const QColor& color);

// Edit and rich-text controls.
void PonTextoEdit(QPlainTextEdit* edit, const QString& texto, bool reemplaza);
void AnadeTextoRichEdit(QTextEdit* edit, const QString& texto, const QColor& color, bool negrita, bool cursiva);
// The trace viewer's text: plain, or each line in the look of its kind,
// with progress in the status line.
void CargaTrazasEnVentana(QPlainTextEdit* edit, const QString& texto, bool color);
