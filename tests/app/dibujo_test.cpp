/*
 * Checks the drawing helpers by painting on small images and reading single pixels back, and the
 * text helpers by loading edits and reading their blocks. The last test runs the tracer window
 * through its whole life: installed, fed from another thread, emptied when too full, and removed.
 * Failed preconditions are seen through TextosCajas, which holds the texts of the message boxes
 * raised during the test.
 */
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

#include <iterator>
#include <thread>

#include "widgets/dibujo.h"
#include "app/ventana_traza.h"
#include "core/TraceMaker.h"
#include "tests/app/prueba_qt.h"

namespace {

class Dibujo : public prueba::PruebaQt {};

TEST_F(Dibujo, ImageListsHoldTheirBitmapsAtTheirSizes) {
  ListaImagenes arbol = CreaImageListArbol();
  EXPECT_EQ(arbol.Numero(), 23);
  EXPECT_EQ(arbol.Tam(), QSize(24, 16));
  // Image 22 is the plain group (image 2) with the IEC 61850 mark in its corner.
  EXPECT_NE(arbol.Original(22), arbol.Original(2));
  // The mark recolours the corner pixel (0, 0), while (20, 12) lies outside it and must still
  // match image 2.
  EXPECT_EQ(arbol.Original(22).pixelColor(0, 0), QColor(0, 90, 170));
  EXPECT_EQ(arbol.Original(22).pixelColor(20, 12), arbol.Original(2).pixelColor(20, 12));
  ListaImagenes seniales = CreaImageListSeniales();
  EXPECT_EQ(seniales.Numero(), 4);
  EXPECT_EQ(seniales.Tam(), QSize(20, 14));
  EXPECT_EQ(seniales.Mascara(), QColor(255, 0, 255));
  EXPECT_EQ(CreaImageListUsuarios().Numero(), 4);
  ListaImagenes bloques = CreaImageListBloques();
  EXPECT_EQ(bloques.Numero(), 2);
  EXPECT_EQ(bloques.Tam(), QSize(46, 16));
  // The mask colour is transparent.
  EXPECT_EQ(arbol.Imagen(0).toImage().pixelColor(0, 0).alpha(), 0);
  EXPECT_TRUE(TextosCajas().empty());

  // A bitmap that cannot be loaded gives false and also a box naming the failed condition; the
  // list was checked empty just before, so that box is the first one.
  ListaImagenes falta(QSize(16, 16), Qt::white);
  EXPECT_FALSE(falta.AnadeBitmap(9999));
  EXPECT_NE(TextosCajas().at(0).find("carga == TRUE"), std::string::npos);
}

// White canvas for the pixel checks: a point that nothing was drawn on reads back white.
QImage Lienzo() {
  QImage lienzo(40, 40, QImage::Format_RGB32);
  lienzo.fill(Qt::white);
  return lienzo;
}

TEST_F(Dibujo, TheLastExpandedNodeHasNoLineBelowAndAMinusInItsBox) {
  QImage lienzo = Lienzo();
  {
    // The painter lives in its own block so that it has finished before the pixels are read.
    QPainter p(&lienzo);
    // With the origin at (20, 20), the checks below fall 6 pixels above it, 7 below it and 4 to
    // its left, where the box has its edge.
    p.translate(20, 20);
    QPen linea(Qt::gray);
    QPen caja(Qt::black);
    DibujaNodoArbol(&p, 16, true, true, true, &linea, &caja);
  }
  EXPECT_EQ(lienzo.pixelColor(20, 14), QColor(Qt::gray));    // line up
  EXPECT_EQ(lienzo.pixelColor(20, 27), QColor(Qt::white));   // nothing below
  EXPECT_EQ(lienzo.pixelColor(16, 20), QColor(Qt::black));   // the box
  EXPECT_EQ(lienzo.pixelColor(21, 20), QColor(Qt::black));   // '-'
  EXPECT_EQ(lienzo.pixelColor(20, 18), QColor(Qt::white));   // no '|'

  QImage plus = Lienzo();
  {
    QPainter p(&plus);
    p.translate(20, 20);
    // Without pens the lines come out black; (20, 18) now belongs to the upright stroke of the
    // '+'.
    DibujaNodoArbol(&p, 16, false, true, false, nullptr, nullptr);
  }
  EXPECT_EQ(plus.pixelColor(20, 27), QColor(Qt::black));
  EXPECT_EQ(plus.pixelColor(20, 18), QColor(Qt::black));
}

TEST_F(Dibujo, AnArrowTowardsTheCurrentPositionIsASmallSquare) {
  QImage lienzo = Lienzo();
  QPoint posicion(20, 20);
  {
    QPainter p(&lienzo);
    // Start and target are the same point, so there is no direction for a head. Only the outline
    // of a square is drawn: (19, 19) is black, while its centre and (25, 20) stay white.
    DibujaFlecha(&p, &posicion, QPoint(20, 20), CABEZA_FLECHA{8, 0.5f});
  }
  EXPECT_EQ(lienzo.pixelColor(19, 19), QColor(Qt::black));
  EXPECT_EQ(lienzo.pixelColor(20, 20), QColor(Qt::white));
  EXPECT_EQ(lienzo.pixelColor(25, 20), QColor(Qt::white));
  EXPECT_EQ(posicion, QPoint(20, 20));
}

TEST_F(Dibujo, TransparentBitmapsLeaveTheMaskColourUntouched) {
  QImage bitmap(4, 4, QImage::Format_RGB32);
  bitmap.fill(QColor(255, 0, 255));
  bitmap.setPixelColor(1, 1, Qt::blue);
  QImage lienzo = Lienzo();
  {
    QPainter p(&lienzo);
    // The bitmap keeps its size in the larger rectangle: its pixel (1, 1) lands on (11, 11).
    // Stretched from 4 to 20 pixels, the blue would start at 15 and (11, 11) would stay white.
    DibujaBitmapArribaIzq(&p, bitmap, QRect(10, 10, 20, 20));
  }
  EXPECT_EQ(lienzo.pixelColor(11, 11), QColor(Qt::blue));
  EXPECT_EQ(lienzo.pixelColor(10, 10), QColor(Qt::white));
  // The image is turned in place into a one-bit mask, with 1 where the pixel had the given colour
  // and 0 elsewhere.
  MascaraDeColor(&bitmap, Qt::blue);
  EXPECT_EQ(bitmap.format(), QImage::Format_Mono);
  EXPECT_EQ(bitmap.pixelIndex(1, 1), 1);
  EXPECT_EQ(bitmap.pixelIndex(0, 0), 0);
}

TEST_F(Dibujo, PensOfTheColourTable) {
  CreaPlumasColores();
  ASSERT_NE(ObtenPlumaColor(3), nullptr);
  EXPECT_EQ(ObtenPlumaColor(3)->color(), QColor(128, 128, 0));
  EXPECT_EQ(ObtenPlumaColor(3)->width(), 1);
  // The search must hand back the very pen of the table, not an equal one: the pointers are
  // compared.
  EXPECT_EQ(BuscaPlumaColor(QColor(0, 255, 0)), ObtenPlumaColor(6));
  // Index 8 is past the end of the table: the answer is null and a box tells the broken range
  // condition.
  EXPECT_EQ(ObtenPlumaColor(8), nullptr);
  EXPECT_NE(TextosCajas().at(0).find("0 <= posic && posic < tam_array (colores)"), std::string::npos);
}

// Every line keeps its text, its place and the look of its kind, alone or
// among lines of its own kind: runs of one kind, an empty line, carriage
// returns, text beyond ASCII, a long line cut, a last line without its line
// feed. Plain, the same text in the edit's own look. Both end at the end.
TEST_F(Dibujo, TraceLinesTakeTheLookOfTheirKind) {
  // 3 + 1100 = 1103 characters, so the coloured load cuts this line to its first 1024, "TX=" and
  // 1021 'x'.
  const std::string largo = "TX=" + std::string(1100, 'x');
  const QString texto = QString::fromStdString(
      "TX=68 01\r\nTX=10 5b\nRX=10 5b\n+LeeAjustes()\n\tCOMMS: abre\n\nnormal \xC3\xB1\r\notra\n|||marca\n" + largo +
      "\nNACK\nFalla ERRTOUT 2\nfin");
  const QColor verde(0, 128, 0), rojo(255, 0, 0), azul(0, 0, 255), negro(0, 0, 0), gris(128, 128, 128);
  struct Linea {
    QString texto;
    QColor color;
    bool negrita;
    double puntos;  // 0: the edit's own size
  };
  const Linea lineas[] = {
      {"TX=68 01", verde, true, 0},
      {"TX=10 5b", verde, true, 0},
      {"RX=10 5b", rojo, true, 0},
      {"+LeeAjustes()", negro, true, 0},
      {"\tCOMMS: abre", negro, true, 12},
      {"", gris, false, 0},
      {QString::fromUtf8("normal \xC3\xB1"), gris, false, 0},
      {"otra", gris, false, 0},
      {"|||marca", azul, true, 0},
      {QString::fromStdString(largo.substr(0, 1024)), verde, true, 0},
      {"NACK", rojo, true, 0},
      {"Falla ERRTOUT 2", rojo, true, 0},
      {"fin", gris, false, 0},
      {"", gris, false, 0},
  };
  QPlainTextEdit edit;
  const double puntos_edit = edit.font().pointSizeF();
  CargaTrazasEnVentana(&edit, texto, true);
  QTextDocument* doc = edit.document();
  // The text has 12 line feeds and so 13 lines. The coloured load ends "fin" with a line feed too,
  // which adds the empty 14th block; the plain load below stays at 13.
  ASSERT_EQ(doc->blockCount(), static_cast<int>(std::size(lineas)));
  for (int i = 0; i < doc->blockCount(); ++i) {
    SCOPED_TRACE(i);
    const QTextBlock bloque = doc->findBlockByNumber(i);
    const Linea& l = lineas[i];
    EXPECT_EQ(bloque.text(), l.texto);
    int fragmentos = 0;
    for (QTextBlock::iterator f = bloque.begin(); !f.atEnd(); ++f, ++fragmentos) {
      const QTextCharFormat formato = f.fragment().charFormat();
      EXPECT_EQ(formato.foreground().color(), l.color);
      EXPECT_EQ(formato.fontWeight(), l.negrita ? QFont::Bold : QFont::Normal);
      EXPECT_EQ(formato.fontPointSize(), l.puntos > 0 ? l.puntos : puntos_edit);
    }
    // One fragment means one look from the first character to the last; an empty line has none, so
    // its colour in the table is not compared.
    EXPECT_EQ(fragmentos, l.texto.isEmpty() ? 0 : 1);
  }
  EXPECT_TRUE(edit.textCursor().atEnd());
  EXPECT_FALSE(doc->isUndoAvailable());

  QPlainTextEdit plano;
  CargaTrazasEnVentana(&plano, texto, false);
  // The plain load cuts nothing: only the carriage returns go, and the long line keeps its 1103
  // characters.
  EXPECT_EQ(plano.toPlainText(), QString(texto).replace("\r\n", "\n"));
  EXPECT_EQ(plano.document()->blockCount(), 13);
  for (QTextBlock b = plano.document()->begin(); b.isValid(); b = b.next()) {
    for (QTextBlock::iterator f = b.begin(); !f.atEnd(); ++f) {
      // With no foreground of its own, the text takes the colour of the edit.
      EXPECT_FALSE(f.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush)) << b.text().toStdString();
    }
  }
  EXPECT_TRUE(plano.textCursor().atEnd());

  // Loading again replaces the coloured lines instead of adding to them.
  CargaTrazasEnVentana(&edit, "solo texto", false);
  EXPECT_EQ(edit.toPlainText(), "solo texto");
}

TEST_F(Dibujo, EditTextsReadAtAsCommaAndReplaceOrInsert) {
  QPlainTextEdit edit;
  PonTextoEdit(&edit, "a@b", true);
  EXPECT_EQ(edit.toPlainText(), "a,b");
  // With false the text goes in at the cursor, which the previous call left at the end; with true
  // it replaces everything.
  PonTextoEdit(&edit, "c", false);
  EXPECT_EQ(edit.toPlainText(), "a,bc");
  PonTextoEdit(&edit, "nuevo", true);
  EXPECT_EQ(edit.toPlainText(), "nuevo");
}

TEST_F(Dibujo, ShortTextsStayAndLongOnesAreShortened) {
  QFontMetrics medida(QApplication::font());
  EXPECT_EQ(CompactaTexto(medida, "ab", 500, 0, PUNTOS_DER), "ab");
  // 200 characters cannot fit in 60 pixels, so the start is dropped and the dots take its place.
  const QString corto = CompactaTexto(medida, QString(200, QChar('x')), 60, 0, PUNTOS_IZQ);
  EXPECT_TRUE(corto.startsWith("..."));
  EXPECT_LT(medida.horizontalAdvance(corto), 60);
}

TEST_F(Dibujo, TheTracerWindowMirrorsLinesFromAnyThreadAndCannotBeClosed) {
  InstalaVentanaTraza();
  ObtenTraceMaker()->Configura("", 1, 1, false);
  VentanaTrazaQt* ventana = VentanaTrazaPrograma();
  ASSERT_NE(ventana, nullptr);
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  // Emptied after the trace is turned on, so that what turning it on may write is not in the edit.
  ventana->Edit()->clear();
  std::thread hilo([] { TrazaPrintf("desde el hilo"); });
  hilo.join();
  // Widgets belong to the GUI thread, so the line written by the other thread reaches the edit
  // once the pending events are run; join() alone is not enough.
  prueba::ProcesaEventos();
  EXPECT_TRUE(ventana->Edit()->toPlainText().contains("desde el hilo"));
  EXPECT_TRUE(ventana->windowTitle().startsWith("Tracer: "));
  // The 1200 characters stay until the next write finds the edit over its limit and empties it
  // first, so "y" is left alone and the title counts 1.
  ventana->Escribe(std::string(1200, 'x'));
  ventana->Escribe("y");
  EXPECT_EQ(ventana->Edit()->toPlainText(), "y");  // emptied past 1,000 characters
  EXPECT_EQ(ventana->windowTitle(), "Tracer: 1 caracteres");
  // The window refuses to close while installed; QuitaVentanaTraza is what takes it away.
  EXPECT_FALSE(ventana->close());
  ActivaTraza(false, "");
  QuitaVentanaTraza();
  TrazaPrintf("tras cerrar");  // the trace goes on without its window
  EXPECT_EQ(VentanaTrazaPrograma(), nullptr);
}

}  // namespace
