/*
 * Checks drawing helpers without a screen. Text shortening receives its measuring function as an
 * argument, and arrows, tree nodes and phasor grids are returned as lists of strokes. Those lists
 * are compared by position, so a change in drawing order fails here even if the picture is the
 * same. The rest covers the colour table, the look of trace lines and the limits on their text.
 */
#include "core/comunes_dibujo.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// Every character 10 units wide.
int Mide(std::string_view s) {
  int n = 0;
  for (char c : s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and add no width, so "ñ", two bytes long,
    // measures 10 like "a".
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) n += 10;
  }
  return n;
}

TEST(TextoCompactado, TextThatFitsIsKeptAndLongTextLosesItsEndOrItsBeginning) {
  EXPECT_EQ(CompactaTexto("abcd", 50, 0, PUNTOS_DER, Mide), "abcd");
  EXPECT_EQ(CompactaTexto("", 0, 0, PUNTOS_DER, Mide), "");
  // 40 + 30 for "..." must be under 75: four characters are left.
  EXPECT_EQ(CompactaTexto("abcdefghij", 75, 0, PUNTOS_DER, Mide), "abcd...");
  EXPECT_EQ(CompactaTexto("abcdefghij", 75, 0, PUNTOS_IZQ, Mide), "...ghij");
  // The third argument counts against the width: 75 - 20 leaves 55, enough for the dots (30) and
  // two characters (20).
  EXPECT_EQ(CompactaTexto("abcdefghij", 75, 20, PUNTOS_IZQ, Mide), "...ij");
  // Never less than one character, and never half of one.
  EXPECT_EQ(CompactaTexto("abcdefghij", 5, 0, PUNTOS_DER, Mide), "a...");
  // Three characters and the dots take 60, under 65. They fill five bytes, so the cut has to
  // respect character boundaries.
  EXPECT_EQ(CompactaTexto("ñañañaña", 65, 0, PUNTOS_DER, Mide), "ñañ...");
}

class DibujoAvisos : public prueba::PruebaConEntorno {};

TEST_F(DibujoAvisos, BadModesAndIndicesAreReported) {
  // An unknown mode leaves the text whole, an index past the table falls back to colour 0, and a
  // colour not found gives -1; each of the three is reported.
  EXPECT_EQ(CompactaTexto("abcdefghij", 5, 0, 7, Mide), "abcdefghij");
  EXPECT_EQ(ColorTabla(8), ColorTabla(0));
  EXPECT_EQ(BuscaColorTabla(COLOR_RGB{1, 2, 3}), -1);
  ASSERT_EQ(TextosCajas().size(), 3u);
  EXPECT_NE(TextosCajas()[0].find("modo == PUNTOS_DER || modo == PUNTOS_IZQ"), std::string::npos);
  EXPECT_NE(TextosCajas()[1].find("0 <= posic && posic < tam_array (colores)"), std::string::npos);
}

TEST(TablaColores, EightColoursInTheirOrder) {
  ASSERT_EQ(NumColores(), 8);
  EXPECT_EQ(ColorTabla(0), (COLOR_RGB{128, 0, 0}));
  EXPECT_EQ(ColorTabla(3), (COLOR_RGB{128, 128, 0}));
  EXPECT_EQ(ColorTabla(7), (COLOR_RGB{255, 255, 0}));
  EXPECT_EQ(BuscaColorTabla(COLOR_RGB{0, 0, 255}), 5);
}

// The leading false marks a line; a stroke with true there is a box given by two corners.
TRAZO L(int x1, int y1, int x2, int y2, int pluma = 0) {
  return TRAZO{false, {x1, y1}, {x2, y2}, pluma};
}

TEST(NodoArbol, ConnectorsLeavesAndBoxes) {
  // The last expanded node: no line below, the box and a '-'.
  std::vector<TRAZO> esperado = {L(0, -4, 0, -9), L(4, 0, 8, 0), TRAZO{true, {-4, -4}, {4, 4}, 1}, L(-2, 0, 3, 0, 1)};
  // The flags mean last sibling, has children and expanded. For size 16 the box reaches 4 from the
  // centre and the right connector ends at 8.
  EXPECT_EQ(TrazosNodoArbol(16, true, true, true), esperado);
  // Collapsed and not last: the line below and a '+'.
  esperado = {L(0, -4, 0, -9), L(4, 0, 8, 0), L(0, 4, 0, 9), TRAZO{true, {-4, -4}, {4, 4}, 1}, L(-2, 0, 3, 0, 1),
              L(0, -2, 0, 3, 1)};
  EXPECT_EQ(TrazosNodoArbol(16, false, true, false), esperado);
  // A leaf gets the short arms instead of a box.
  esperado = {L(0, -4, 0, -9), L(4, 0, 8, 0), L(0, 4, 0, 9), L(0, 0, 0, -4), L(0, 0, 4, 0), L(0, 0, 0, 4)};
  EXPECT_EQ(TrazosNodoArbol(16, false, false, false), esperado);
}

TEST(Flecha, TowardsTheCurrentPositionOnlyASquare) {
  // With no length there is no direction to give a head, so a square one pixel around the point is
  // drawn.
  std::vector<TRAZO> t = TrazosFlecha({10, 10}, {10, 10}, CABEZA_FLECHA{8, 0.5f});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], (TRAZO{true, {9, 9}, {11, 11}, 0}));
}

TEST(Flecha, LineThenHeadWithBarbsAroundTheBase) {
  // Along x, head 8 pixels at 45 degrees: base 8 before the point, barbs 4 aside.
  std::vector<TRAZO> t = TrazosFlecha({0, 0}, {100, 0}, CABEZA_FLECHA{8, 0.785398f});
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], L(0, 0, 100, 0));
  EXPECT_EQ(t[1], L(92, 4, 100, 0));
  // The first barb ends at the point and the second starts there, so the head is drawn as one
  // continuous path.
  EXPECT_EQ(t[2], L(100, 0, 92, -4));
}

TEST(RejillaFasores, SegmentsMirrorBelowAndLabelsGoRoundOnce) {
  std::vector<TRAZO> t = TrazosRejillaFasores(100, 100, 10, 50, 90);
  ASSERT_EQ(t.size(), 6u);  // 0, 90 and 180 degrees, each mirrored
  // From centre 100, the inner radius 10 and the outer 50 give x from 110 to 150.
  EXPECT_EQ(t[0], L(110, 100, 150, 100));
  EXPECT_EQ(t[2], L(100, 90, 100, 50));  // 90 degrees is up on the screen
  EXPECT_EQ(t[3], L(100, 110, 100, 150));
  EXPECT_EQ(t[4], L(90, 100, 50, 100));
  std::vector<ETIQUETA_REJILLA> e = EtiquetasRejillaFasores(100, 100, 60, 90);
  // Labels cover the full circle at 0, 90, 180 and 270 degrees; 360 would repeat the first.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].texto, "0º");
  EXPECT_EQ(e[1].posicion, (PUNTO{100, 40}));
  EXPECT_EQ(e[3].texto, "270º");
  EXPECT_EQ(PuntoEnCirculo(0, 0, 100, 0), (PUNTO{100, 0}));
}

TEST(LineasTraza, LookByContent) {
  struct Caso {
    const char* linea;
    EstiloLineaTraza estilo;
  };
  // "TX=" and '+' count only at the start of the line, as the last two cases show, whereas
  // "ERRTOUT" is found inside it and "COMMS:" after line ends and a tab.
  const Caso casos[] = {
      {"TX=68 01 16 ", EstiloLineaTraza::kTransmision},
      {"RX=10 5b ", EstiloLineaTraza::kRecepcion},
      {"NACK recibido", EstiloLineaTraza::kRecepcion},
      {"Falla ERRTOUT 3", EstiloLineaTraza::kRecepcion},
      {"||| marca", EstiloLineaTraza::kMarca},
      {"MESSAGEBOX===> hola", EstiloLineaTraza::kDestacada},
      {"\r\n\tCOMMS: 01/02/24 10:00:00  abre", EstiloLineaTraza::kDestacada},
      {"+LeeAjustes()", EstiloLineaTraza::kFuncion},
      {"-LeeAjustes()", EstiloLineaTraza::kFuncion},
      {"a + b", EstiloLineaTraza::kNormal},
      {" TX=no al principio", EstiloLineaTraza::kNormal},
  };
  for (const Caso& c : casos) EXPECT_EQ(EstiloDeLineaTraza(c.linea), c.estilo) << c.linea;
  EXPECT_EQ(FormatoLineaTraza(EstiloLineaTraza::kRecepcion).color, (COLOR_RGB{255, 0, 0}));
  EXPECT_EQ(FormatoLineaTraza(EstiloLineaTraza::kDestacada).puntos, 12);
  EXPECT_FALSE(FormatoLineaTraza(EstiloLineaTraza::kNormal).negrita);
}

TEST(LineasTraza, EveryLineEndsInALineFeedAndLongOnesAreCut) {
  std::vector<std::string> l = LineasTraza("uno\r\ndos\n" + std::string(2000, 'x'));
  // The 2000 characters make one line cut at 1024; the rest is dropped, not carried into a fourth
  // line.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "uno\n");
  EXPECT_EQ(l[1], "dos\n");
  EXPECT_EQ(l[2], std::string(1024, 'x') + "\n");
}

TEST(TextoEdit, CommasForAtsAndALimit) {
  // The line feed stays, and only the '@' changes.
  EXPECT_EQ(TextoParaEdit("a@b\nc"), "a,b\nc");
  EXPECT_EQ(TextoParaEdit(std::string(3000, 'z')).size(), 1000u);
}

}  // namespace
