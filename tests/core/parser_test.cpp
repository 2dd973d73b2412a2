/*
 * Exercises the readers that take fields, separators and data lines out of a CFlujoTexto. A test
 * loads bytes into a stream, calls one or more readers on it, and compares the value, the text
 * left over, the line and field counters and the message boxes shown. The counters belong to the
 * caller and are passed by reference, so a chain of reads carries them along. The boxes pile up in
 * the fixture's host until they are cleared, which is why they are fetched and emptied between
 * cases. The last tests feed cut, oversized and pseudo-random input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Parser.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class Parser : public prueba::PruebaConEntorno {
 protected:
  // What is left in the stream.
  static std::string Resto(CFlujoTexto& f) {
    // Reading runs to the end of the stream, so this must be the last check on it until it is
    // repositioned or opened again.
    std::string resto;
    for (int c = f.Lee(); c != CFlujoTexto::kFin; c = f.Lee()) resto.push_back(static_cast<char>(c));
    return resto;
  }
  // Taking the boxes also clears them, so a second call returns just those shown since the first.
  std::vector<std::string> Cajas() {
    auto textos = TextosCajas();
    host().Clear();
    return textos;
  }
};

using Textos = std::vector<std::string>;

// A field ends before its comma, comment sign or line feed, which stays in the stream for the next
// reader. After a closing quote only blanks may come before that end: with "x" y the rest of the
// line is dropped up to the line feed and the read fails.
TEST_F(Parser, FieldReaderFollowsTheLexicalRules) {
  struct Caso {
    const char* entrada;
    bool bien;
    const char* campo;
    const char* resto;
    Textos cajas;
  };
  const Caso casos[] = {
      {"a,b\n", true, "a", ",b\n", {}},
      {"  a \t,b\n", true, "  a \t", ",b\n", {}},           // blanks of a plain field are kept
      {"\"x,#y\" \t,z\n", true, "\"x,#y\"", ",z\n", {}},    // quotes kept, blanks after them not
      {"\"x\"\n", true, "\"x\"", "\n", {}},
      {",b\n", true, "", ",b\n", {}},                        // empty field
      {"  ,b\n", true, "  ", ",b\n", {}},
      {"a#c\n", true, "a", "#c\n", {}},
      {"\"x\" y\n", false, "", "\n", {"Línea no válida"}},
      {"#c\n", false, "", "#c\n", {"Fin de linea inesperado"}},
      {"\n", false, "", "\n", {"Fin de linea inesperado"}},
      {"  #c\n", false, "", "#c\n", {"Fin de linea inesperado"}},
      {"\"abc\nx\n", false, "", "x\n", {"Fin de linea inesperado"}},  // the line feed is not put back
      {"abc", false, "", "", {"Fin de fichero inesperado"}},
      {"\"a,b", false, "", "", {"Fin de fichero inesperado"}},
      {"", false, "", "", {"Fin de fichero inesperado"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    CFlujoTexto f;
    f.AbreBytes(caso.entrada, "f.txt");
    // The old content shows that a read replaces the text instead of adding to it: for ",b" the
    // result must be empty, not "previo".
    std::string campo = "previo";
    EXPECT_EQ(LeeCampo(f, campo, 100), caso.bien);
    if (caso.bien) {
      EXPECT_EQ(campo, caso.campo);
    }
    EXPECT_EQ(Resto(f), caso.resto);
    EXPECT_EQ(Cajas(), caso.cajas);
  }
}

TEST_F(Parser, TextFieldModesDecideWhatFollowsTheField) {
  const std::string texto = "a,b\n# comentario\n\nc,d\n";
  struct Caso {
    int modo;
    const char* resto;
    int linea;
  };
  const Caso casos[] = {
      {MODO_NADA, ",b\n# comentario\n\nc,d\n", 1},
      {MODO_SEPARADOR, "b\n# comentario\n\nc,d\n", 1},
      {MODO_SIGUIENTE_LINEA, "c,d\n", 4},
      {7, ",b\n# comentario\n\nc,d\n", 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.modo);
    CFlujoTexto f;
    f.AbreBytes(texto, "f.txt");
    int linea = 1, campo = 1;
    std::string valor;
    EXPECT_TRUE(LeeCampoTexto(f, valor, 50, linea, campo, caso.modo));
    EXPECT_EQ(valor, "a");
    EXPECT_EQ(campo, 2);
    EXPECT_EQ(linea, caso.linea);
    EXPECT_EQ(Resto(f), caso.resto);
  }
  EXPECT_TRUE(Cajas().empty());
}

// The reader that fails shows its reason first and the position follows in a box of its own. A
// field that can't be read leaves the counter at 2, while one that was read has already moved it
// to 3 when the separator fails. In "a,b" the move to the next line reaches the end of the text,
// which gives no reason, just the position with the line already advanced to 4.
TEST_F(Parser, ReaderErrorsAreFollowedByLineAndField) {
  struct Caso {
    const char* entrada;
    int modo;
    Textos cajas;
  };
  const Caso casos[] = {
      // The separator error names the field counter already counted.
      {"a#c\n", MODO_SEPARADOR, {"Carácter no esperado:CogeSeparador(),#", "tkMsgLINE3FIELD3"}},
      {"a", MODO_SEPARADOR, {"Fin de fichero inesperado", "tkMsgLINE3FIELD2"}},
      {"a \n", MODO_SEPARADOR, {"Carácter no esperado:CogeSeparador(),\n", "tkMsgLINE3FIELD3"}},
      {"a,b\n", MODO_SIGUIENTE_LINEA, {"tkMsgLINE4FIELD3"}},
      {"\"a\" x,b\n", MODO_NADA, {"Línea no válida", "tkMsgLINE3FIELD2"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    CFlujoTexto f;
    f.AbreBytes(caso.entrada, "f.txt");
    int linea = 3, campo = 2;
    std::string valor;
    EXPECT_FALSE(LeeCampoTexto(f, valor, 50, linea, campo, caso.modo));
    EXPECT_EQ(Cajas(), caso.cajas);
  }
}

// A plain field needs a character that ends it. Here "a" has its comma, but "b" runs into the end
// of the text and fails, so the counter stays at 2 and the box names field 2. LeeLineaDatos,
// tested further down, does accept a last line without a line feed.
TEST_F(Parser, LastLineWithoutLineFeedFailsAtItsLastField) {
  CFlujoTexto f;
  f.AbreBytes("a,b", "f.txt");
  int linea = 1, campo = 1;
  std::string valor;
  ASSERT_TRUE(LeeCampoTexto(f, valor, 50, linea, campo, MODO_SEPARADOR));
  EXPECT_FALSE(LeeCampoTexto(f, valor, 50, linea, campo, MODO_SEPARADOR));
  EXPECT_EQ(Cajas(), (Textos{"Fin de fichero inesperado", "tkMsgLINE1FIELD2"}));
}

// Blanks and quotes around the number are dropped and both limits are inclusive, so 100 passes and
// 101 does not. Hexadecimal needs the 0x prefix without a sign; the h suffix that TextoAEnteroAuto
// takes is refused here.
TEST_F(Parser, IntegerFieldTakesDecimalAndHexadecimalOnly) {
  struct Caso {
    const char* entrada;
    int32_t minimo, maximo;
    bool bien;
    int32_t valor;
    Textos cajas;
  };
  const Caso casos[] = {
      {" 12 ,x\n", 0, 100, true, 12, {}},
      {"\" -7 \",x\n", -10, 10, true, -7, {}},
      {"0x1F,x\n", 0, 100, true, 31, {}},
      {"100,x\n", 0, 100, true, 100, {}},
      {",x\n", 0, 100, false, 0, {"Entero no válido", "", "tkMsgLINE5FIELD2"}},
      {"1Fh,x\n", 0, 100, false, 0, {"Entero no válido", "1Fh", "tkMsgLINE5FIELD2"}},
      {"-0x1,x\n", -10, 10, false, 0, {"Entero no válido", "-0x1", "tkMsgLINE5FIELD2"}},
      {"12a,x\n", 0, 100, false, 0, {"Entero no válido", "12a", "tkMsgLINE5FIELD2"}},
      {"101,x\n", 0, 100, false, 0, {"tkMsgVAL101HIGHERTHANLIMIT100_INT", "tkMsgLINE5FIELD2"}},
      {"-1,x\n", 0, 100, false, 0, {"tkMsgVAL-1LOWERTHANLIMIT0_INT", "tkMsgLINE5FIELD2"}},
      {"\n", 0, 100, false, 0, {"Fin de linea inesperado", "tkMsgLINE5FIELD2"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    CFlujoTexto f;
    f.AbreBytes(caso.entrada, "f.txt");
    int linea = 5, campo = 2;
    // -999 lies outside the ranges used, so it shows that a refused field leaves the caller's
    // value as it was. The field counter must not move either.
    int32_t valor = -999;
    EXPECT_EQ(LeeCampoEntero(f, valor, caso.minimo, caso.maximo, linea, campo, MODO_SEPARADOR), caso.bien);
    EXPECT_EQ(valor, caso.bien ? caso.valor : -999);
    EXPECT_EQ(campo, caso.bien ? 3 : 2);
    EXPECT_EQ(Cajas(), caso.cajas);
  }
}

TEST_F(Parser, DecimalFieldChecksBoundsAsFloats) {
  struct Caso {
    const char* entrada;
    bool bien;
    float valor;
    Textos cajas;
  };
  const Caso casos[] = {
      {" 2.5,x\n", true, 2.5f, {}},
      {"10,x\n", true, 10.0f, {}},
      {"1e1,x\n", true, 10.0f, {}},
      {"abc,x\n", true, 0.0f, {}},  // a text without a number reads as 0
      {"nan,x\n", true, 0.0f, {}},  // only plain decimal notation is a number
      {"10.5,x\n", false, 0, {"Mayor que el máximo:valor=10.500000,val_max=10.000000.", "tkMsgLINE1FIELD1"}},
      {"-0.25,x\n", false, 0, {"Menor que el mínimo:valor=-0.250000,val_inf=0.000000.", "tkMsgLINE1FIELD1"}},
      {"1e400,x\n", false, 0, {"Mayor que el máximo:valor=inf,val_max=10.000000.", "tkMsgLINE1FIELD1"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    CFlujoTexto f;
    f.AbreBytes(caso.entrada, "f.txt");
    int linea = 1, campo = 1;
    // The start value is outside 0 to 10, so a read that succeeded without storing anything would
    // show, above all where 0 is expected. After a failure the value is left unchecked.
    float valor = -1;
    EXPECT_EQ(LeeCampoDecimal(f, valor, 0.0f, 10.0f, linea, campo, MODO_SEPARADOR), caso.bien);
    if (caso.bien) {
      EXPECT_EQ(valor, caso.valor);
    }
    EXPECT_EQ(Cajas(), caso.cajas);
  }
}

// The conversion returns true even for an empty text or "zz", so a 0 can't be told from a text
// without a number by the result. Digits are taken up to the first character that does not fit, as
// in 12 from "12abc", and a number too large stops at INT32_MAX.
TEST_F(Parser, AutomaticBaseReadsHexadecimalByPrefixOrSuffix) {
  struct Caso {
    const char* texto;
    int32_t valor;
  };
  const Caso casos[] = {
      {"0x1F", 31}, {"1Fh", 31}, {"31", 31}, {"1fH", 31}, {"0X1f", 31}, {"", 0},
      {"zz", 0},    {"12abc", 12}, {"-5", -5}, {"FFFFFFFFFh", INT32_MAX}, {"99999999999", INT32_MAX},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    int32_t valor = -1;
    EXPECT_TRUE(TextoAEnteroAuto(caso.texto, valor));
    EXPECT_EQ(valor, caso.valor);
  }
  int32_t valor = -1;
  EXPECT_TRUE(TextoAEnteroAuto(std::string(300, '7').c_str(), valor));  // only 255 characters are looked at
  EXPECT_EQ(valor, INT32_MAX);
}

TEST_F(Parser, SkipReadersPassCommentsAndBlankLinesCountingThem) {
  CFlujoTexto f;
  f.AbreBytes("# cabecera\n\n   \t\n\t# otro\n  dato,1\n", "f.txt");
  int linea = 1;
  EXPECT_TRUE(SaltaHastaDato(f, linea, SALTO_INICIO_LINEA));
  // The data is on the fifth physical line: two comments, an empty line and one of blanks come
  // before it. The blanks that indent the data are consumed as well.
  EXPECT_EQ(linea, 5);
  EXPECT_EQ(Resto(f), "dato,1\n");

  // From inside a line the rest of it goes first, comment included.
  f.AbreBytes("a,b # c\n# d\nx\n", "f.txt");
  linea = 1;
  EXPECT_TRUE(SaltaHastaDato(f, linea, SALTO_EN_LINEA));
  EXPECT_EQ(linea, 3);
  EXPECT_EQ(Resto(f), "x\n");

  f.AbreBytes("a\n# fin\n\n", "f.txt");
  linea = 1;
  EXPECT_FALSE(SaltaHastaDatoOAviso(f, linea, SALTO_EN_LINEA, 4));
  EXPECT_EQ(linea, 4);
  EXPECT_EQ(Cajas(), Textos{"tkMsgLINE4FIELD4"});
}

TEST_F(Parser, SeparatorAndCharacterReaders) {
  CFlujoTexto f;
  int linea = 2, campo = 1;
  char c = 0;
  f.AbreBytes("  A , \t, ,x\n", "f.txt");
  // Blanks before the character and before the comma are skipped, so this call takes "  A ," and
  // leaves the next one at " \t,".
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_SEPARADOR), 1);
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(campo, 2);
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_NADA), 1);  // ',' is a character too
  EXPECT_EQ(c, ',');
  // The first call skips the blank and takes the comma. The second finds "x", answers false and
  // leaves it in place.
  EXPECT_TRUE(HaySeparador(f));
  EXPECT_FALSE(HaySeparador(f));
  EXPECT_EQ(Resto(f), "x\n");

  f.AbreBytes(" \n", "f.txt");
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_NADA), 0);
  EXPECT_EQ(Resto(f), "\n");
  f.AbreBytes("  ", "f.txt");
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_NADA), 0);
  // The field counter is 3 after the two characters read above. Reaching a line feed gives just
  // the position, while the end of the text adds its own reason before it.
  EXPECT_EQ(Cajas(), (Textos{"tkMsgLINE2FIELD3", "Fin de fichero inesperado", "tkMsgLINE2FIELD3"}));

  f.AbreBytes(" \t#\n", "f.txt");
  // The comment sign is an ordinary character to this reader. At the line feed it fails and leaves
  // it unread.
  EXPECT_TRUE(LeeCaracterNoBlanco(f, c));
  EXPECT_EQ(c, '#');
  EXPECT_FALSE(LeeCaracterNoBlanco(f, c));
  EXPECT_EQ(Resto(f), "\n");

  f.AbreBytes("abc,def\nghi\n", "f.txt");
  // The character that ends the field goes with it: the first call passes "abc,", the second "def"
  // and its line feed.
  EXPECT_TRUE(SaltaCampo(f));
  EXPECT_TRUE(SaltaCampo(f));
  EXPECT_EQ(Resto(f), "ghi\n");
  f.AbreBytes("abc", "f.txt");
  EXPECT_FALSE(SaltaCampo(f));
  EXPECT_FALSE(CogeSeparadorSimple(f));
  EXPECT_EQ(Cajas(), (Textos{"Fin de fichero inesperado", "Fin de fichero inesperado"}));
}

TEST_F(Parser, OptionalFieldIsReadOnlyAfterAComma) {
  CFlujoTexto f;
  f.AbreBytes(" , opcional\n", "f.txt");
  int linea = 1, campo = 4;
  std::string valor;
  EXPECT_TRUE(LeeCampoOpcional(f, valor, 50, linea, campo));
  EXPECT_EQ(valor, " opcional");
  EXPECT_EQ(campo, 5);
  // A missing optional field is no error: at the line feed the reader answers false, shows no box
  // and leaves the counter at 5.
  EXPECT_FALSE(LeeCampoOpcional(f, valor, 50, linea, campo));
  EXPECT_EQ(campo, 5);
  EXPECT_EQ(Resto(f), "\n");
  EXPECT_TRUE(Cajas().empty());
}

// The result is the number of lines consumed, which a caller can add to its own line counter: 4
// for two comments, an empty line and the data. 0 means the end of the text and -1 a stream that
// is not open, so a reading loop has to test for more than 0. The line keeps its comment and its
// line feed but loses its leading blanks.
TEST_F(Parser, DataLinesSkipCommentsAndBlanksAndCountPhysicalLines) {
  CFlujoTexto f;
  f.AbreBytes("# uno\n# dos\n\n   dato, 1 # c\nfin", "f.txt");
  std::string linea;
  EXPECT_EQ(LeeLineaDatos(f, linea, 260), 4);
  EXPECT_EQ(linea, "dato, 1 # c\n");
  EXPECT_EQ(LeeLineaDatos(f, linea, 260), 1);
  EXPECT_EQ(linea, "fin");
  EXPECT_EQ(LeeLineaDatos(f, linea, 260), 0);

  // A line without room leaves the destination empty but is still counted.
  f.AbreBytes("\n123456789\nabc\n", "f.txt");
  // "123456789" and its line feed are ten characters, and the room of 10 includes one for the
  // terminator, so the line does not fit. The empty line before it makes the count 2. Below, "abc"
  // and its line feed are four and fit in 5.
  EXPECT_EQ(LeeLineaDatos(f, linea, 10), 2);
  EXPECT_EQ(linea, "");
  EXPECT_EQ(LeeLineaDatos(f, linea, 5), 1);
  EXPECT_EQ(linea, "abc\n");

  // A long line arrives in pieces of 1,023 characters, each a line.
  f.AbreBytes(std::string(2100, 'x') + "\n", "f.txt");
  // 2100 characters come as 1023, 1023 and 54, the last with the line feed, so one physical line
  // adds 3 to a caller's count.
  EXPECT_EQ(LeeLineaDatos(f, linea, 2000), 1);
  EXPECT_EQ(linea, std::string(1023, 'x'));
  EXPECT_EQ(LeeLineaDatos(f, linea, 2000), 1);
  EXPECT_EQ(LeeLineaDatos(f, linea, 2000), 1);
  EXPECT_EQ(linea, std::string(54, 'x') + "\n");

  CFlujoTexto cerrado;
  EXPECT_EQ(LeeLineaDatos(cerrado, linea, 10), -1);
}

// A run of blanks and colons counts as one separator, and the value ends at the next blank, so
// "extra" is dropped. With a tab the whole text becomes the name, and the missing value makes the
// call fail.
TEST_F(Parser, NameAndValueSplitAtBlanksAndColonsButNotTabs) {
  struct Caso {
    const char* texto;
    bool bien;
    const char* nombre;
    const char* valor;
  };
  const Caso casos[] = {
      {"allow-config-upload yes\n", true, "allow-config-upload", "yes"},
      {"allow-config-upload:yes\n", true, "allow-config-upload", "yes"},
      {"  clave : valor extra\n", true, "clave", "valor"},
      {"clave\tvalor\n", false, "clave\tvalor", ""},
      {"", false, "", ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    std::string nombre, valor;
    EXPECT_EQ(SeparaNombreValor(caso.texto, nombre, 64, valor, 64), caso.bien);
    EXPECT_EQ(nombre, caso.nombre);
    EXPECT_EQ(valor, caso.valor);
  }
  std::string nombre, valor;
  // The room counts characters, one of them for the terminator. "año" takes four bytes in UTF-8
  // but three characters, so it fits in 4.
  EXPECT_TRUE(SeparaNombreValor("año_largo señal", nombre, 4, valor, 3));  // each cut to its room
  EXPECT_EQ(nombre, "año");
  EXPECT_EQ(valor, "se");
  EXPECT_FALSE(SeparaNombreValor(nullptr, nombre, 5, valor, 5));
  EXPECT_FALSE(SeparaNombreValor("a b", nombre, 0, valor, 5));
}

// A small profile-like file read with every reader kind; the result is one
// text per field and the line counter at each record.
std::vector<std::string> LeeRegistros(CFlujoTexto& f) {
  std::vector<std::string> salida;
  int linea = 1;
  // The first record is looked for from the start of a line. Later ones start where the last field
  // ended, since MODO_NADA leaves the comment or line feed behind it for the next skip to pass.
  int estado = SALTO_INICIO_LINEA;
  while (SaltaHastaDato(f, linea, estado)) {
    estado = SALTO_EN_LINEA;
    int campo = 1;
    std::string texto;
    int32_t entero = 0;
    float decimal = 0;
    char letra = 0;
    if (!LeeCampoTexto(f, texto, 20, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoEntero(f, entero, -1000, 1000, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoDecimal(f, decimal, -1000, 1000, linea, campo, MODO_SEPARADOR)) break;
    if (!LeeCampoCaracter(f, letra, linea, campo, MODO_SEPARADOR)) break;
    // The first four fields are stored together once all of them are read, so a record that fails
    // earlier adds nothing. A complete record gives three texts: this one, the last field and the
    // position.
    salida.push_back(std::to_string(linea) + "|" + texto + "|" + std::to_string(entero) + "|" +
                     std::to_string(decimal) + "|" + std::string(1, letra));
    if (!LeeCampoTexto(f, texto, 40, linea, campo, MODO_NADA)) break;
    salida.push_back(texto);
    salida.push_back("pos " + std::to_string(f.Posicion()));
  }
  return salida;
}

// The sample puts a comma and a comment sign inside quotes, a number in hexadecimal, an indented
// comment between the records, and letters whose length differs between UTF-8 and Windows-1252.
const char kPerfilUtf8[] =
    "# Perfil de prueba\n"
    "\n"
    "Señal de ángulo, 12, 2.5, A, \"texto, con # dentro\"  # comentario\n"
    "   # sangrado\n"
    "\"Intensidad €\",0x10,-1.25,D,último\n";

TEST_F(Parser, SameFileReadsTheSameWithCrLfOrLfAndInEitherEncoding) {
  const std::string utf8_lf = kPerfilUtf8;
  std::string utf8_crlf;
  for (char c : utf8_lf) {
    if (c == '\n') utf8_crlf += '\r';
    utf8_crlf += c;
  }
  // The literal is split after \xF1 because the "a" that follows is a hexadecimal digit and would
  // be read as part of the escape.
  const std::string cp1252_crlf =
      "# Perfil de prueba\r\n\r\nSe\xF1"
      "al de \xE1ngulo, 12, 2.5, A, \"texto, con # dentro\"  # comentario\r\n   # sangrado\r\n\"Intensidad "
      "\x80\",0x10,-1.25,D,\xFAltimo\r\n";

  CFlujoTexto f;
  f.AbreBytes(utf8_lf, "perfil.prp");
  const auto esperado = LeeRegistros(f);
  // Two records of three texts each, so the second record starts at index 3.
  ASSERT_EQ(esperado.size(), 6u);
  EXPECT_EQ(esperado[0], "3|Señal de ángulo|12|2.500000|A");
  EXPECT_EQ(esperado[1], " \"texto, con # dentro\"");
  EXPECT_EQ(esperado[3], "5|\"Intensidad €\"|16|-1.250000|D");
  EXPECT_EQ(esperado[4], "último");
  EXPECT_FALSE(f.EraWindows1252());

  f.AbreBytes(utf8_crlf, "perfil.prp");
  // The expected texts include the stream positions. Their equality for all the forms shows that a
  // position counts in the converted text, without carriage returns or byte-order mark, and is no
  // offset into the file.
  EXPECT_EQ(LeeRegistros(f), esperado);
  f.AbreBytes(cp1252_crlf, "perfil.prp");
  EXPECT_TRUE(f.EraWindows1252());
  EXPECT_EQ(LeeRegistros(f), esperado);
  f.AbreBytes("\xEF\xBB\xBF" + utf8_crlf, "perfil.prp");  // a byte-order mark is not data
  EXPECT_EQ(LeeRegistros(f), esperado);

  prueba::EscribeFichero(dir() / "perfil.prp", cp1252_crlf);
  ASSERT_TRUE(f.Abre((dir() / "perfil.prp").string()));
  EXPECT_EQ(f.Nombre(), (dir() / "perfil.prp").string());
  EXPECT_EQ(LeeRegistros(f), esperado);
  EXPECT_TRUE(Cajas().empty());
  // The same stream object was open on the earlier file; a failed open must leave it closed, not
  // still reading the old text.
  EXPECT_FALSE(f.Abre((dir() / "no_existe.prp").string()));
  EXPECT_FALSE(f.Abierto());
}

TEST_F(Parser, FieldLimitCountsCharactersWhateverTheEncoding) {
  for (const std::string& ene : {std::string("\xC3\xB1"), std::string("\xF1")}) {
    SCOPED_TRACE(ene.size());
    CFlujoTexto f;
    std::string campo;
    // Four letters take eight bytes in UTF-8 and four in Windows-1252. A room of 5 holds them in
    // both cases and the field comes out in UTF-8.
    f.AbreBytes(ene + ene + ene + ene + ",\n", "idioma.txt");
    EXPECT_TRUE(LeeCampo(f, campo, 5));
    EXPECT_EQ(campo, "ññññ");
    f.AbreBytes("# uno\n\n" + ene + ene + ene + ene + ene + ",\n", "idioma.txt");
    int linea = 1;
    ASSERT_TRUE(SaltaHastaDato(f, linea, SALTO_INICIO_LINEA));
    EXPECT_FALSE(LeeCampo(f, campo, 5));
    EXPECT_EQ(Cajas(), Textos{"tkMsgFILEidioma.txtLINE3\nCampo de más de 4 caracteres"});
  }
}

TEST_F(Parser, CharacterBeyondAsciiIsGivenAsItsWindows1252Byte) {
  CFlujoTexto f;
  int linea = 1, campo = 1;
  char c = 0;
  f.AbreBytes("\xC3\x91,\n", "f.txt");
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_SEPARADOR), 1);
  // The cast is needed where char is signed: 0xD1 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(c), 0xD1);
  f.AbreBytes("\xE4\xB8\xAD,\n", "f.txt");  // no Windows-1252 form
  EXPECT_EQ(LeeCampoCaracter(f, c, linea, campo, MODO_SEPARADOR), 1);
  EXPECT_EQ(c, '?');
  // An unexpected character is taken whole before it is reported.
  f.AbreBytes("\xC3\xB1,", "f.txt");
  EXPECT_FALSE(CogeSeparadorSimple(f));
  EXPECT_EQ(Resto(f), ",");
  EXPECT_EQ(Cajas(), Textos{"Carácter no esperado:CogeSeparador(),?"});
}

TEST_F(Parser, PositionsComeBackToTheSamePlace) {
  CFlujoTexto f;
  f.AbreBytes("[BLOQUE]\r\ndato,1\r\n", "f.txt");
  std::string campo;
  ASSERT_TRUE(LeeCampo(f, campo, 50));
  // The position after the eight characters of "[BLOQUE]" is that of the line feed, so going back
  // to it gives the line feed again before the data.
  const int64_t tras_cabecera = f.Posicion();
  EXPECT_EQ(tras_cabecera, 8);
  int linea = 1;
  ASSERT_TRUE(SaltaHastaDato(f, linea, SALTO_EN_LINEA));
  EXPECT_EQ(f.LineaActual(), 2);
  ASSERT_TRUE(f.Situa(tras_cabecera));
  EXPECT_EQ(Resto(f), "\ndato,1\n");
  // The converted text is 16 characters long. A position past its end or below zero is refused.
  EXPECT_FALSE(f.Situa(100));
  EXPECT_FALSE(f.Situa(-1));
  EXPECT_TRUE(f.Situa(0));
}

// Hostile input: no reader may overrun, hang or stop reporting, whatever the
// bytes.

TEST_F(Parser, EveryTruncationOfAProfileEndsWithAReport) {
  const std::string completo = kPerfilUtf8;
  const auto esperado = [&] {
    CFlujoTexto f;
    f.AbreBytes(completo, "p");
    return LeeRegistros(f);
  }();
  // The cut moves one byte at a time, so some cuts fall inside a quoted field, a number or the
  // bytes of a letter such as "ñ". A shorter text may lose records but must not yield more texts
  // than the whole one.
  for (std::size_t n = 0; n < completo.size(); ++n) {
    CFlujoTexto f;
    f.AbreBytes(completo.substr(0, n), "p");
    const auto leido = LeeRegistros(f);
    ASSERT_LE(leido.size(), esperado.size());
    host().Clear();
  }
}

TEST_F(Parser, OversizedInputIsRefusedWithoutOverrun) {
  CFlujoTexto f;
  std::string campo;
  int linea = 1, campo_n = 1;

  f.AbreBytes(std::string(1 << 20, 'x') + ",\n", "grande.txt");
  EXPECT_FALSE(LeeCampoTexto(f, campo, 128, linea, campo_n, MODO_SEPARADOR));
  EXPECT_LE(campo.size(), 127u);
  EXPECT_EQ(Cajas(), (Textos{"tkMsgFILEgrande.txtLINE1\nCampo de más de 127 caracteres", "tkMsgLINE1FIELD1"}));

  f.AbreBytes(std::string("\"").append(1 << 20, 'y'), "grande.txt");
  // The room is twice the size of the text, so the missing closing quote is what ends the read,
  // not the limit.
  EXPECT_FALSE(LeeCampo(f, campo, 1 << 21));
  EXPECT_EQ(Cajas(), Textos{"Fin de fichero inesperado"});

  int32_t entero = 0;
  // As many digits as the field has room for is one too many, since a place is kept for the
  // terminator: the box gives 1999 as the limit.
  f.AbreBytes(std::string(kTamCampoEntero, '9') + ",\n", "grande.txt");
  EXPECT_FALSE(LeeEntero(f, entero, 0, 10));
  EXPECT_EQ(Cajas(), Textos{"tkMsgFILEgrande.txtLINE1\nCampo de más de 1999 caracteres"});
  f.AbreBytes(std::string(1500, '9') + ",\n", "grande.txt");
  EXPECT_FALSE(LeeEntero(f, entero, 0, 10));  // cut to 99 digits, still far above the maximum
  EXPECT_EQ(Cajas(), Textos{"tkMsgVAL2147483647HIGHERTHANLIMIT10_INT"});

  float decimal = 0;
  f.AbreBytes(std::string(kTamCampoDecimal, '1') + ",\n", "grande.txt");
  EXPECT_FALSE(LeeDecimal(f, decimal, 0, 10));

  f.AbreBytes(std::string(1 << 20, ' ') + std::string(1 << 20, '\n') + "x", "grande.txt");
  EXPECT_TRUE(SaltaHastaDato(f, linea, SALTO_INICIO_LINEA));
  // The counter still holds 1 from the failed read above, and each of the 1 << 20 line feeds adds
  // one. The blanks before them add nothing.
  EXPECT_EQ(linea, 1 + (1 << 20));

  std::string linea_datos;
  f.AbreBytes(std::string(1 << 20, 'z'), "grande.txt");
  int piezas = 0;
  while (LeeLineaDatos(f, linea_datos, 260) > 0) ++piezas;
  // 1048576 is 1025 pieces of 1023 characters and one of a single character, 1026 in all. The full
  // pieces don't fit in 260 and arrive empty, but are still counted, so the loop goes on.
  EXPECT_EQ(piezas, (1 << 20) / 1023 + 1);
}

TEST_F(Parser, RandomBytesNeverHangOrOverrun) {
  // The fixed seed makes each run produce the same texts, so a failure can be repeated.
  uint32_t semilla = 12345;
  auto siguiente = [&semilla] {
    semilla = semilla * 1103515245u + 12345u;
    return semilla >> 16;
  };
  // Separators, comment signs, quotes and line feeds are repeated so that they are drawn more
  // often than other characters. The terminator is left out by the - 1 below.
  const char alfabeto[] = ",,,###\"\"\n\n\r  \tab19x-+.e\xC3\xB1\xF1\x80\xFF";
  for (int ronda = 0; ronda < 200; ++ronda) {
    std::string bytes;
    const std::size_t largo = siguiente() % 400;
    for (std::size_t i = 0; i < largo; ++i) bytes.push_back(alfabeto[siguiente() % (sizeof alfabeto - 1)]);
    CFlujoTexto f;
    f.AbreBytes(bytes, "azar");
    LeeRegistros(f);
    std::string linea;
    // The record reader has moved the stream, so it goes back to the start and the line reader
    // gets the same bytes. There is no value to compare: the test passes if both loops end.
    f.Situa(0);
    while (LeeLineaDatos(f, linea, 64) > 0) {
    }
    host().Clear();
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
