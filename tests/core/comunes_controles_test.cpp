/*
 * Checks helpers for common controls and dialogs: filter lists, ordered search, toolbar records
 * and dialog templates held in memory. The template test inspects the words written and then
 * parses the same buffer, which ties writer and reader to one layout. Where a failed condition
 * must be reported, the fixture records the message boxes and TextosCajas() returns their texts.
 */
#include "core/comunes_controles.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

using namespace std::string_literals;

// The s suffix keeps the embedded NULs, where a plain literal would end at the first. A NUL closes
// each name and each pattern, and one more closes the list.
const std::string kFiltro = "XML\0*.xml\0Text\0*.txt\0\0"s;

TEST(FiltrosFichero, ExtensionOfTheNthPattern) {
  struct Caso {
    int n;
    const char* esperado;
  };
  // Patterns are counted from 1; zero, negative numbers and numbers past the last pair give a null
  // pointer.
  const Caso casos[] = {{1, ".xml"}, {2, ".txt"}, {3, nullptr}, {0, nullptr}, {128, nullptr}, {-1, nullptr}};
  for (const Caso& c : casos) {
    const char* e = ExtensionDeFiltro(kFiltro, c.n);
    if (c.esperado == nullptr) {
      EXPECT_EQ(e, nullptr) << c.n;
    } else {
      EXPECT_STREQ(e, c.esperado) << c.n;
    }
  }
  // A list cut before its end, and a text of 128 characters.
  EXPECT_EQ(ExtensionDeFiltro("XML\0*.xml"s, 1), nullptr);
  const std::string largo = "L\0*."s + std::string(126, 'x') + "\0\0"s;
  EXPECT_EQ(ExtensionDeFiltro(largo, 1), nullptr);
  // One character less makes a pattern of 127, '*' included, which is accepted; the returned
  // extension drops the '*'.
  const std::string justo = "L\0*."s + std::string(125, 'x') + "\0\0"s;
  EXPECT_EQ(std::string(ExtensionDeFiltro(justo, 1)), "." + std::string(125, 'x'));
}

TEST(FiltrosFichero, PathTakesTheExtensionOfTheChosenFilter) {
  EXPECT_EQ(RutaConFiltro("/d/ajustes.xml", kFiltro, 2), "/d/ajustes.txt");
  EXPECT_EQ(RutaConFiltro("/d/ajustes", kFiltro, 1), "/d/ajustes.xml");
  // A dot in a folder name starts no extension, so ".xml" is added rather than replacing
  // "v2/ajustes".
  EXPECT_EQ(RutaConFiltro("/d.v2/ajustes", kFiltro, 1), "/d.v2/ajustes.xml");
  EXPECT_EQ(RutaConFiltro("/d/a.b.c", kFiltro, 1), "/d/a.b.xml");
  auto pares = ParesDeFiltro(kFiltro);
  ASSERT_EQ(pares.size(), 2u);
  EXPECT_EQ(pares[1].first, "Text");
  EXPECT_EQ(pares[1].second, "*.txt");
}

class ListaOrdenada : public prueba::PruebaConEntorno {};

TEST_F(ListaOrdenada, FindsTheFirstEntryNotLessWithoutRegardToCase) {
  const std::vector<std::string> lista = {"b", "D"};
  EXPECT_EQ(BuscaEntradaOrdenada(lista, "a"), 0);
  EXPECT_EQ(BuscaEntradaOrdenada(lista, "c"), 1);
  // A text beyond the last entry gives the last index, 1, not the size, so the result alone does
  // not tell whether the entry is less.
  EXPECT_EQ(BuscaEntradaOrdenada(lista, "z"), 1);
  EXPECT_EQ(BuscaEntradaOrdenada(lista, "d"), 1);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(BuscaEntradaOrdenada({}, "a"), -1);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("n_elems>0"), std::string::npos);
}

TEST(BotonesBarra, RecordsOfButtonsAndSeparators) {
  BOTON_BARRA b;
  InicializaBotonBarra(&b, 3, 40044, TBSTYLE_BUTTON);
  EXPECT_EQ(b.i_bitmap, 3);
  EXPECT_EQ(b.id_comando, 40044);
  EXPECT_EQ(b.estado, TBSTATE_ENABLED);
  EXPECT_EQ(b.dato, 0);
  // The same record is reused on purpose: i_bitmap has to go from 3 back to 0.
  InicializaBotonBarraDato(&b, 77, 501, TBSTYLE_BUTTON);
  EXPECT_EQ(b.i_bitmap, 0);
  EXPECT_EQ(b.dato, 77);
  InicializaSeparadorBarra(&b, 8);
  EXPECT_EQ(b.i_bitmap, 8);
  EXPECT_EQ(b.id_comando, 0);
  EXPECT_EQ(b.estilo, TBSTYLE_SEP);
}

class PlantillaDialogo : public prueba::PruebaConEntorno {};

TEST_F(PlantillaDialogo, WritesTheWindowsLayoutAndReadsItBack) {
  CPlantillaDialogo p(1024);
  p.Comienza(WS_POPUP | WS_CAPTION, RECT_DLG{0, 0, 200, 59}, "Añadir!", 0);
  // Header: style, extended style, count, rectangle, menu, class, title.
  EXPECT_EQ(prueba::Hex(reinterpret_cast<const uint8_t*>(p.Buffer()), 2 * 19),
            "00 00 c0 80 00 00 00 00 00 00 00 00 00 00 c8 00 3b 00 00 00 00 00 "
            "41 00 f1 00 61 00 64 00 69 00 72 00 21 00 00 00");
  // Nine words for styles, count and rectangle, two for menu and class, and eight for the title
  // with its terminator make 19.
  EXPECT_EQ(p.Usadas(), 19u);
  p.AnadeItemRecurso(CLASE_ESTATICO, WS_CHILD | WS_VISIBLE | SS_ICON, RECT_DLG{7, 7, 193, 52}, 0, 1, 0);
  // The item starts on a 4-byte boundary: one word of padding.
  EXPECT_EQ(p.Buffer()[19], 0x0000);
  EXPECT_EQ(p.Buffer()[20], SS_ICON);
  EXPECT_EQ(p.Buffer()[28], 1);  // id
  // 0xFFFF says that the next word is a class number and not the start of a class name.
  EXPECT_EQ(p.Buffer()[29], 0xFFFF);
  EXPECT_EQ(p.Buffer()[30], CLASE_ESTATICO);
  p.AnadeItemTexto(CLASE_EDIT, WS_CHILD | WS_BORDER, RECT_DLG{7, 20, 193, 32}, "valor", 2, 0);
  EXPECT_EQ(p.Buffer()[4], 2);  // item count
  EXPECT_TRUE(TextosCajas().empty());

  PLANTILLA_DIALOGO leida;
  ASSERT_TRUE(LeePlantillaDialogo(p.Buffer(), p.Usadas(), &leida));
  EXPECT_EQ(leida.titulo, "Añadir!");
  EXPECT_EQ(leida.rect.derecha, 200);
  EXPECT_EQ(leida.rect.abajo, 59);
  ASSERT_EQ(leida.items.size(), 2u);
  EXPECT_TRUE(leida.items[0].titulo_es_recurso);
  EXPECT_EQ(leida.items[0].id, 1);
  EXPECT_EQ(leida.items[0].estilo & SS_ICON, SS_ICON);
  EXPECT_EQ(leida.items[1].clase, CLASE_EDIT);
  EXPECT_EQ(leida.items[1].titulo, "valor");
  EXPECT_EQ(leida.items[1].rect.arriba, 20);
  // The Windows layout stores a height, here 12, so the lower edge is 20 + 12 = 32.
  EXPECT_EQ(leida.items[1].rect.abajo, 32);
  // Cut anywhere, the words are no template.
  for (std::size_t n = 0; n < p.Usadas() - 1; ++n) {
    EXPECT_FALSE(LeePlantillaDialogo(p.Buffer(), n, &leida)) << n;
  }
}

TEST_F(PlantillaDialogo, OverflowAndASecondStartAreReported) {
  CPlantillaDialogo p(12);
  // The header takes 11 words before the title, and the title 16 more, so this cannot fit.
  p.Comienza(WS_POPUP, RECT_DLG{0, 0, 10, 10}, "un título largo", 0);
  ASSERT_FALSE(TextosCajas().empty());
  EXPECT_NE(TextosCajas().back().find("m_pNext < m_pEndBuf"), std::string::npos);
  EXPECT_LE(p.Usadas(), p.Capacidad());
  host().Clear();
  // A template can be started once: this call finds the write position already moved. The boxes
  // were cleared above, so front() is its first report.
  p.Comienza(WS_POPUP, RECT_DLG{0, 0, 10, 10}, "", 0);
  EXPECT_NE(TextosCajas().front().find("m_pBuffer == m_pNext"), std::string::npos);
}

}  // namespace
