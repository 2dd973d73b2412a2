/*
 * Runs the text and bit helpers on small literal inputs and compares both what they return and
 * what they leave in the caller's buffer, since many of them edit in place. Refused input is
 * watched through the fixture's host(), which collects the boxes raised; a box's text is searched
 * for the failed condition as written in the helper, so rewording a condition breaks a test here.
 * Boxes add up within a test, hence the Clear() calls before a new count. An empty list at the end
 * of a run of cases proves that none of them was reported.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/texto_bits.h"
#include "tests/support/test_support.h"

namespace {

class TextoBits : public prueba::PruebaConEntorno {};

// The size counts the terminator: with 5, the blanks go first, then the quotes, and abcdef is cut
// to the 4 characters of abcd. The result is size minus one, not the length of the text: 19 for
// the 17 characters of "valor con blancos", and 19 even for an empty pair of quotes. Text that is
// all blanks gives 0.
TEST_F(TextoBits, CleaningTrimsUnquotesAndCuts) {
  struct Caso {
    int tam;
    const char* entrada;
    const char* salida;
    int resultado;
  };
  const Caso casos[] = {
      {5, "  \"abcdef\"  ", "abcd", 4},
      {5, "   \t ", "", 0},
      {20, "\tvalor con blancos \r\n", "valor con blancos", 19},
      {20, "\"\"", "", 19},
      {20, "\"abc", "\"abc", 19},  // only one quote: kept
      {3, "abcdef", "ab", 2},
  };
  for (const Caso& c : casos) {
    char buffer[64];
    std::strcpy(buffer, c.entrada);
    EXPECT_EQ(LimpiaCadena(c.tam, buffer), c.resultado) << c.entrada;
    EXPECT_STREQ(buffer, c.salida) << c.entrada;
  }
  EXPECT_TRUE(host().boxes().empty());
}

// A run of asterisks goes only when it is stuck to the end of a word and followed by a blank or
// the end of the text. Between two letters, after a blank or with nothing before it, it stays.
TEST_F(TextoBits, AnIdentifiersPaddingAsterisksGo) {
  const std::pair<const char*, const char*> casos[] = {
      {"001.LPDF7300********", "001.LPDF7300"},
      {"001.LPDF7300******** + CFG_LPDF7300", "001.LPDF7300 + CFG_LPDF7300"},
      {"001.PDVF1000", "001.PDVF1000"},
      {"A*B", "A*B"},
      {"***", "***"},
      {"x *** y", "x *** y"},
      {"", ""},
  };
  for (const auto& [dado, esperado] : casos) EXPECT_EQ(SinRellenoAsteriscos(dado), esperado) << dado;
}

// Once trimmed, the quote is both first and last character, so only the length test (1 against 2)
// tells it from a quoted text.
TEST_F(TextoBits, LoneQuoteIsReported) {
  char buffer[8] = " \" ";
  LimpiaCadena(10, buffer);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("len >= 2 && cadena[0] == '\"' && cadena[len - 1] == '\"'"),
            std::string::npos);
}

TEST_F(TextoBits, BlanksAndEscapes) {
  EXPECT_TRUE(EsCadenaVacia(""));
  EXPECT_TRUE(SoloBlancos(" \t"));
  EXPECT_FALSE(SoloBlancos(" a "));
  EXPECT_TRUE(EntreComillas("\"x\""));
  EXPECT_FALSE(EntreComillas("x\""));

  // The doubled backslashes put real backslash pairs in the array. N and T work in either case; an
  // unknown escape such as \x keeps its backslash.
  char texto[] = "a\\nb\\Tc\\N\\x";
  InterpretaEscapes(texto);
  EXPECT_STREQ(texto, "a\nb\tc\n\\x");
}

TEST_F(TextoBits, GroupPrefixAndFirstWord) {
  char resto[32];
  int grupo = -1;
  EXPECT_TRUE(SeparaPrefijoGrupo(resto, &grupo, "SG2\\AJS\\X"));
  EXPECT_EQ(grupo, 2);
  EXPECT_STREQ(resto, "AJS\\X");
  // With no digit after SG the group is set to 0, not left at the earlier 2, and the whole text is
  // copied to the rest.
  EXPECT_FALSE(SeparaPrefijoGrupo(resto, &grupo, "SGA\\X"));
  EXPECT_EQ(grupo, 0);
  EXPECT_STREQ(resto, "SGA\\X");

  char primera[32], despues[32];
  SeparaPrimeraPalabra("GETMEAS uno dos", primera, despues);
  EXPECT_STREQ(primera, "GETMEAS");
  EXPECT_STREQ(despues, "uno dos");
  SeparaPrimeraPalabra("sola", primera, despues);
  EXPECT_STREQ(primera, "sola");
  EXPECT_STREQ(despues, "");
}

TEST_F(TextoBits, CharacterReplacementAndCase) {
  char a[] = "a,b,c";
  EXPECT_EQ(*CambiaCaracter(a, ',', ';'), '\0');
  EXPECT_STREQ(a, "a;b;c");

  char b[] = "a@b#c";
  // The second argument is read in pairs, old character then new: @ becomes a comma and # a full
  // stop.
  SustituyeCaracteres(b, "@,#.");
  EXPECT_STREQ(b, "a,b.c");
  EXPECT_EQ(SustituyeCaracteres(nullptr, "ab"), nullptr);

  char nombre[] = "Rele 1/2:(A)_b#c.prp";
  // Blank, slash and colon each become one hyphen, so the length stays 20.
  EXPECT_EQ(NormalizaNombreFichero(nombre), 20);
  EXPECT_STREQ(nombre, "Rele-1-2-(A)_b#c.prp");
  EXPECT_EQ(NormalizaNombreFichero(nullptr), 0);

  char m[] = "abcXYZ1";
  EXPECT_EQ(AMayusculas(m), 7);
  EXPECT_STREQ(m, "ABCXYZ1");
  EXPECT_EQ(AMinusculas(m), 7);
  EXPECT_STREQ(m, "abcxyz1");

  EXPECT_EQ(CompararSinMayusculas("Hola", "hOLA"), 0);
  EXPECT_LT(CompararSinMayusculas("abc", "abd"), 0);
  EXPECT_EQ(CompararNSinMayusculas("ABCx", "abcy", 3), 0);
  EXPECT_STREQ(BuscaSinMayusculas("uno DOS tres", "dos"), "DOS tres");
  EXPECT_EQ(BuscaSinMayusculas("uno", "x"), nullptr);
  const char* t = "abc";
  // An empty search text matches at the start, so the very same pointer must come back.
  EXPECT_EQ(BuscaSinMayusculas(t, ""), t);
}

TEST_F(TextoBits, PrependingStaysWithinTheBuffer) {
  // Five characters before five need 11 bytes with the terminator; in 10, the last letter of the
  // old text is lost and the returned pointer is at the terminator.
  char texto[10] = "mundo";
  char* fin = AntePonTexto("hola ", texto, sizeof texto);
  EXPECT_STREQ(texto, "hola mund");
  EXPECT_EQ(fin, texto + 9);
}

// The width includes the ending mark: 6 leaves four letters and two dots. Width 0 means no limit,
// while 2 is refused because it must exceed the mark's own length.
TEST_F(TextoBits, FixedWidthColumns) {
  EXPECT_EQ(std::string(AjustaTextoAncho("abc", 6, "..")), "abc   ");
  EXPECT_EQ(std::string(AjustaTextoAncho("abcdefgh", 6, "..")), "abcd..");
  EXPECT_EQ(std::string(AjustaTextoAncho("abcdefgh", 0, "..")), "abcdefgh");
  EXPECT_TRUE(host().boxes().empty());
  AjustaTextoAncho("abc", 2, "..");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("ancho > (int)strlen (cad_fin)"), std::string::npos);
}

TEST_F(TextoBits, CodesAndLists) {
  const PAR_CODIGO pares[] = {{0, "RS232"}, {2, "LAN"}};
  const TABLA_CODIGOS tabla{0, 2, pares};
  EXPECT_STREQ(TextoDeCodigo(2, tabla), "LAN");
  // The escaped question marks stop the compiler from reading a trigraph in the expected text.
  EXPECT_STREQ(TextoDeCodigo(9, tabla), "<<?\?\?>>");
  EXPECT_EQ(UneCadenasComa({"a", "b", "c"}), "a,b,c");
  CONVERSION_CSV conv;
  std::strcpy(conv.path_en_csv, "x.csv");
  conv.func_conv = 3;
  conv.parametros = {"1", "2"};
  EXPECT_EQ(TextoConversionCSV(conv), "Path_en_csv=x.csv, func_conv=3, num_parametros=2, pars=1,2");
  EXPECT_TRUE(IdentificadorIncompleto("ab\0d", 4));
  EXPECT_FALSE(IdentificadorIncompleto("abcd", 4));
  // The power is strictly greater than the length: 3 gives 4, but 4 gives 8.
  EXPECT_EQ(PotenciaDosMayor(""), 1);
  EXPECT_EQ(PotenciaDosMayor("abcd"), 8);
  EXPECT_EQ(PotenciaDosMayor("abc"), 4);
  char campo[128] = "texto";
  EXPECT_EQ(CopiaTexto128(campo), "texto");
  void* p = std::malloc(4);
  LiberaPuntero(&p);
  EXPECT_EQ(p, nullptr);
  LiberaPuntero(&p);
}

TEST_F(TextoBits, HexadecimalBothWays) {
  const uint8_t dos[] = {0x0A, 0xFF};
  // Separators go between bytes and a blank closes the text; without them, neither appears.
  EXPECT_EQ(BytesAHex(dos, 2, true, '-'), "0a-ff ");
  EXPECT_EQ(BytesAHex(dos, 2, false, '-'), "0aff");
  const uint8_t tres[] = {0x68, 0x01, 0x16};
  EXPECT_EQ(BytesAHex(tres, 3, true, ' '), "68 01 16 ");
  EXPECT_EQ(BytesAHex(tres, -1, true, ' '), "");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("tam_mem >= 0"), std::string::npos);
  host().Clear();

  uint8_t bytes[4] = {9, 9, 9, 9};
  HexABytesRelleno("A1", bytes, 4);
  EXPECT_EQ(prueba::Hex(bytes, 4), "a1 00 00 00");

  uint8_t exactos[3] = {};
  HexABytes("0aFf10", exactos, 3);
  EXPECT_EQ(prueba::Hex(exactos, 3), "0a ff 10");
  EXPECT_TRUE(host().boxes().empty());

  uint8_t cortos[3] = {7, 7, 7};
  HexABytes("0a", cortos, 3);  // shorter than asked: reported, only what is there is read
  EXPECT_EQ(prueba::Hex(cortos, 3), "0a 07 07");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("(int)strlen (buffer) >= (tam_mem * 2)"), std::string::npos);
  host().Clear();

  uint8_t malos[1] = {5};
  HexABytes("zz", malos, 1);
  EXPECT_EQ(malos[0], 0);
  EXPECT_NE(host().boxes()[0].text.find("res == 1"), std::string::npos);

  char sucio[] = "12-ab:CD xyz9";
  DejaSoloHex(sucio);
  EXPECT_STREQ(sucio, "12abCD9");
  EXPECT_EQ(DigitoHexAValor('f'), 15);
  EXPECT_EQ(DigitoHexAValor('7'), 7);
}

TEST_F(TextoBits, SignalCodes) {
  struct Caso {
    const char* texto;
    long sa, sd, sc;
  };
  // Each text goes through all three readers, so a prefix must be refused by the other two. The 0x
  // is required, a bad digit spoils the whole code, and no digits at all count as 0.
  const Caso casos[] = {
      {"sa_0x1f", 31, -1, -1},
      {"SA_0X1F", 31, -1, -1},
      {"sa_1f", -1, -1, -1},
      {"SD_0x0100", -1, 256, -1},
      {"sc_0x", -1, -1, 0},
      {"SA_0x1g", -1, -1, -1},
      {"", -1, -1, -1},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(TextoACodigoSA(c.texto), c.sa) << c.texto;
    EXPECT_EQ(TextoACodigoSD(c.texto), c.sd) << c.texto;
    EXPECT_EQ(TextoACodigoSC(c.texto), c.sc) << c.texto;
  }
}

TEST_F(TextoBits, ByteReversal) {
  uint8_t b[] = {1, 2, 3, 4, 5};
  InvierteBytes(b, 5);
  EXPECT_EQ(prueba::Hex(b, 5), "05 04 03 02 01");
  InvierteBytes(b, 1);
  EXPECT_EQ(b[0], 5);
  InvierteBytes(b, -2);
  EXPECT_EQ(host().boxes().size(), 1u);
}

TEST_F(TextoBits, AttributeLetters) {
  EXPECT_EQ(TextoAAtributos("KR"), 5u);
  // Letters add up as bits, and unknown ones add nothing.
  EXPECT_EQ(TextoAAtributos("xHx"), 2u);
  EXPECT_EQ(TextoAAtributos(nullptr), 0u);
  EXPECT_FALSE(TieneAtributo(5, 'H'));
  EXPECT_TRUE(TieneAtributo(5, 'R'));
  EXPECT_FALSE(TieneAtributo(7, 'Z'));
}

TEST_F(TextoBits, BitArrays) {
  uint8_t bits[3] = {};
  EXPECT_EQ(PonBit(bits, 0), 0x01);
  EXPECT_EQ(PonBit(bits, 9), 0x02);
  // Bits are numbered from the lowest of each byte: 23 is byte 2, bit 7, hence 0x80.
  EXPECT_EQ(PonBit(bits, 23), 0x80);
  EXPECT_EQ(prueba::Hex(bits, 3), "01 02 80");
  EXPECT_EQ(LeeBit(bits, 9), 1);
  EXPECT_EQ(LeeBit(bits, 8), 0);
  EXPECT_EQ(CuentaBitsActivos(bits, 24), 3);
  EXPECT_EQ(CuentaBitsActivos(bits, 10), 2);
  EXPECT_EQ(QuitaBit(bits, 9), 1);
  EXPECT_EQ(prueba::Hex(bits, 3), "01 00 80");

  uint8_t otros[3] = {0x01, 0xFE, 0x80};
  // The second bytes, 0x00 and 0xFE, agree in bit 8 and first differ in bit 9, so comparing 9 bits
  // passes and 10 fails.
  EXPECT_TRUE(BitsIguales(bits, otros, 9));
  EXPECT_FALSE(BitsIguales(bits, otros, 10));

  const int array[] = {4, 8, 8};
  EXPECT_EQ(BuscaEntero(array, 3, 8), 1);
  EXPECT_EQ(BuscaEntero(array, 3, 5), -1);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(TextoBits, BitArraysRefuseNegativePositionsAndNullArrays) {
  uint8_t bits[1] = {0xFF};
  EXPECT_EQ(LeeBit(bits, -1), 0);
  EXPECT_EQ(PonBit(bits, -3), 0);
  EXPECT_EQ(bits[0], 0xFF);
  ASSERT_EQ(host().boxes().size(), 2u);
  EXPECT_NE(host().boxes()[0].text.find("posic >= 0"), std::string::npos);
  host().Clear();
  // Counting over a null array reports once, not once per bit: two calls, two boxes.
  EXPECT_EQ(LeeBit(nullptr, 3), 0);
  EXPECT_EQ(CuentaBitsActivos(nullptr, 8), 0);
  ASSERT_EQ(host().boxes().size(), 2u);
  EXPECT_NE(host().boxes()[0].text.find("Dirección no válida"), std::string::npos);
}

}  // namespace
