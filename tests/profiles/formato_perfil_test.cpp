/*
 * Checks how the text of a profile is indexed by its block headers and then read back from the
 * indexed positions. Indexing records a name, number, line and position for each header; a lookup
 * turns a name into an index, and the reader is placed on the first data line of that block before
 * fields are read. The remaining tests cover the looser recognition of a single header line and
 * the cleaning and cutting of text fields. Most inputs are opened from memory, and a few are
 * written to disk to exercise the calls that take a path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/campos_perfil.h"
#include "profiles/formato_perfil.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Adds nothing to the base, but gives the tests its work folder and its record of message boxes.
class FormatoPerfil : public prueba::PruebaConEntorno {};

// One index entry gathered from the parallel arrays of the index, so a test can compare it as a
// unit.
struct Bloque {
  std::string nombre;
  int32_t numero;
  int32_t linea;
  std::string tras_cabecera;  // what follows the header's ']' on its line
};

// Indexes the text, then sends the same reader back to each recorded position and reads to the end
// of that line. A wrong position therefore shows up in tras_cabecera.
std::vector<Bloque> Indexa(const std::string& texto) {
  CFlujoTexto f;
  f.AbreBytes(texto, "p.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  std::vector<Bloque> bloques;
  for (int32_t i = 0; i < indice.num_bloques; ++i) {
    f.Situa(indice.posiciones[i]);
    std::string resto;
    // The character stays an int until it has been compared with kFin, so the end of the data is
    // not confused with a byte.
    for (int c = f.Lee(); c != CFlujoTexto::kFin && c != '\n'; c = f.Lee()) resto.push_back(static_cast<char>(c));
    bloques.push_back({indice.nombres.ObtenCadena(i), indice.numeros[i], indice.lineas[i], resto});
  }
  return bloques;
}

TEST_F(FormatoPerfil, IndexKeepsNameNumberLineAndPositionOfEveryHeader) {
  const std::string texto =
      "# perfil\n"
      "[{CABECERA]\n"
      "x\n"
      "[}CABECERA]\n"
      "  \t[{61850.305] # cabecera con versión\n"
      "[{CFG_RECURSOS]resto\n"
      "[{61850]\n";
  const auto bloques = Indexa(texto);
  // Seven lines give four blocks: the end line and the plain text are not indexed. Lines count
  // from 1, and a header without a number gets 0.
  ASSERT_EQ(bloques.size(), 4u);
  EXPECT_EQ(bloques[0].nombre, "CABECERA");
  EXPECT_EQ(bloques[0].linea, 2);
  EXPECT_EQ(bloques[1].nombre, "61850");
  EXPECT_EQ(bloques[1].numero, 305);
  EXPECT_EQ(bloques[1].linea, 5);
  EXPECT_EQ(bloques[1].tras_cabecera, " # cabecera con versión");
  EXPECT_EQ(bloques[2].nombre, "CFG_RECURSOS");
  EXPECT_EQ(bloques[2].numero, 0);
  EXPECT_EQ(bloques[2].tras_cabecera, "resto");
  // Two blocks of one name are both indexed; a lookup takes the first.
  EXPECT_EQ(bloques[3].nombre, "61850");
  EXPECT_EQ(bloques[3].numero, 0);

  CFlujoTexto f;
  f.AbreBytes(texto, "p.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  // 61850 stands at indexes 1 and 3, and the first wins. A name that is not there gives -1.
  EXPECT_EQ(BuscaBloqueIndice(indice, "61850"), 1);
  EXPECT_EQ(BuscaBloqueIndice(indice, "cabecera"), -1);  // names are case-sensitive
  EXPECT_EQ(BuscaBloqueIndice(indice, "FILESET"), -1);
}

TEST_F(FormatoPerfil, LinesThatAreNoBlockHeaderAreNotIndexed) {
  const char* casos[] = {
      "x [{A]\n",           // something before the '['
      "[{A B]\n",           // a blank inside the name
      "[}A]\n",             // an end line
      "[{A#]\n",            // a comment before the ']'
      "#[{A]\n",            // a comment line
      "[{A.3x]\n",          // not a number
      "[{Ñ]\n",             // a letter beyond ASCII
      "[{A\n",              // no ']' on the line
      "[ {A]\n",            // the '{' must follow the '['
      "[{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456]\n",  // 32 characters
  };
  for (const char* caso : casos) {
    SCOPED_TRACE(caso);
    EXPECT_TRUE(Indexa(caso).empty());
  }
  // 31 characters are a name.
  EXPECT_EQ(Indexa("[{ABCDEFGHIJKLMNOPQRSTUVWXYZ01234]\n").size(), 1u);
}

TEST_F(FormatoPerfil, BrokenHeaderDoesNotHideTheNextLine) {
  // The scan must stop at the line end of a broken header without eating the next line. The 12
  // read for C must not leak into D either, whose number is 7.
  const auto bloques = Indexa("[{A\n[{B]\n[{C.12\n[{D.7]\n");
  ASSERT_EQ(bloques.size(), 2u);
  EXPECT_EQ(bloques[0].nombre, "B");
  EXPECT_EQ(bloques[0].linea, 2);
  EXPECT_EQ(bloques[1].nombre, "D");
  EXPECT_EQ(bloques[1].numero, 7);
}

TEST_F(FormatoPerfil, HugeBlockNumberIsClippedInsteadOfOverflowing) {
  const auto bloques = Indexa("[{61850.99999999999999999999]\n");
  ASSERT_EQ(bloques.size(), 1u);
  // Twenty nines are far beyond 32 bits, so the number stays at 2147483647.
  EXPECT_EQ(bloques[0].numero, INT32_MAX);
}

TEST_F(FormatoPerfil, BlocksBeyondTheIndexRoomAreLeftOut) {
  std::string texto;
  // Writes ten headers too many. The first 256, B0 to B255, are kept and the last ten dropped.
  for (int i = 0; i < kMaxBloquesPerfil + 10; ++i) texto += "[{B" + std::to_string(i) + "]\n";
  const auto bloques = Indexa(texto);
  ASSERT_EQ(bloques.size(), static_cast<std::size_t>(kMaxBloquesPerfil));
  EXPECT_EQ(bloques.back().nombre, "B255");
}

TEST_F(FormatoPerfil, IndexOfMissingFileFailsAndOfEmptyFileIsEmpty) {
  INDICE_BLOQUES_PERFIL indice;
  // A missing file gives false and an empty one gives true with no blocks. Neither brings up a
  // message box, so telling the user is left to the caller.
  EXPECT_FALSE(IndexaBloquesPerfil((dir() / "no_existe.prp").string(), indice));
  prueba::EscribeFichero(dir() / "vacio.prp", "");
  EXPECT_TRUE(IndexaBloquesPerfil((dir() / "vacio.prp").string(), indice));
  EXPECT_EQ(indice.num_bloques, 0);
  EXPECT_TRUE(TextosCajas().empty());
}

// This check is looser than the index on purpose of the cases below: text may precede the header,
// and a name of 36 characters is cut to 31 where the index refuses an overlong one.
TEST_F(FormatoPerfil, HeaderLineRecognition) {
  struct Caso {
    const char* linea;
    bool es;
    const char* nombre;
  };
  const Caso casos[] = {
      {"[{CFG_TEXTOS]", true, "CFG_TEXTOS"},
      {"   [{A1_b] resto", true, "A1_b"},
      {"x [{A]", true, "A"},          // unlike the index, text before the '[' is allowed
      {"[x [{A]", true, "A"},         // the search goes on after a '[' without '{'
      {"[{A x] [{B]", true, "B"},     // any other character restarts the search
      {"[{61850.305]", false, ""},    // a number is not recognised here
      {"# [{A]", false, ""},
      {"[{A#]", false, ""},
      {"[}A]", false, ""},
      {"[{A", false, ""},
      {"", false, ""},
      {"[{ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789]", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linea);
    std::string nombre = "previo";
    EXPECT_EQ(EsCabeceraBloque(caso.linea, nombre), caso.es);
    // The name is compared only for a recognised header; what it holds after a refusal is left
    // open.
    if (caso.es) {
      EXPECT_EQ(nombre, caso.nombre);
    }
  }
}

TEST_F(FormatoPerfil, ReaderIsSetOnTheFirstDataLineOfItsBlock) {
  const std::string texto =
      "[{A]\n"
      "uno\n"
      "[}A]\n"
      "[{B] comentario, no datos\n"
      "\n"
      "# comentario\n"
      "   dos,tres\n";
  CFlujoTexto f;
  f.AbreBytes(texto, "p.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  int linea = 0;
  ASSERT_TRUE(SituaEnBloque(f, UbicacionBloque(indice, 1), linea));
  EXPECT_EQ(linea, 7);
  std::string campo;
  int campo_n = 1;
  ASSERT_TRUE(LeeCampoTexto(f, campo, 100, linea, campo_n, MODO_NADA));
  EXPECT_EQ(campo, "dos");

  // A block header on the last line has no data: the end of the file is told.
  f.AbreBytes("[{A]", "p.prp");
  IndexaBloquesPerfil(f, indice);
  EXPECT_FALSE(SituaEnBloque(f, UbicacionBloque(indice, 0), linea));
  // Comparing the whole list also rules out a second message for the same failure.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"tkMsgLINE1FIELD1"});
}

TEST_F(FormatoPerfil, ReaderOpensTheFileAnewAtItsBlock) {
  prueba::EscribeFichero(dir() / "p.prp", "[{A]\r\nx\r\n[}A]\r\n[{B]\r\ny,z\r\n");
  INDICE_BLOQUES_PERFIL indice;
  ASSERT_TRUE(IndexaBloquesPerfil((dir() / "p.prp").string(), indice));
  CFlujoTexto f;
  int linea = 0;
  ASSERT_TRUE(AbreEnBloque(f, (dir() / "p.prp").string(), UbicacionBloque(indice, 1), linea));
  EXPECT_EQ(linea, 5);
  EXPECT_EQ(f.Lee(), 'y');
  EXPECT_FALSE(AbreEnBloque(f, (dir() / "otro.prp").string(), UbicacionBloque(indice, 1), linea));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(FormatoPerfil, TextFieldsAreCleanedAndAtSignsConverted) {
  struct Caso {
    const char* entrada;
    Arroba arroba;
    const char* salida;
  };
  // Outer blanks go first and then one pair of quotes, so blanks outside the quotes do not protect
  // them. A lone quote is kept as text, and a pair with nothing between gives an empty field.
  const Caso casos[] = {
      {"  A@B  ", Arroba::Coma, "A,B"},
      {"A@B", Arroba::Almohadilla, "A#B"},
      {"A@B", Arroba::Ninguna, "A@B"},
      {" \"x, y\" ", Arroba::Coma, "x, y"},
      {"\"", Arroba::Coma, "\""},
      {"\"\"", Arroba::Coma, ""},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.entrada);
    std::string texto = caso.entrada;
    LimpiaTextoPerfil(texto, caso.arroba);
    EXPECT_EQ(texto, caso.salida);
  }
  // Cut at 99 characters, never inside one.
  std::string largo(98, 'a');
  largo += "ññ";
  LimpiaTextoPerfil(largo);
  // The input has 100 characters in 102 bytes. Keeping 99 characters leaves the 98 letters and one
  // whole ñ.
  EXPECT_EQ(largo, std::string(98, 'a') + "ñ");
}

TEST_F(FormatoPerfil, NameAndIdentifierReadAtSignsAsHashes) {
  const std::string texto =
      "[{61850.305]\n"
      "  \"MOD@1\",2,ID@X\n"
      "[}61850]\n"
      "[{PROCOME30] # protocolo\n"
      "QX1@2345CDEF0102 ,resto\n";
  CFlujoTexto f;
  f.AbreBytes(texto, "p.prp");
  INDICE_BLOQUES_PERFIL indice;
  IndexaBloquesPerfil(f, indice);
  std::string nombre, identificador, texto_normal;
  ASSERT_TRUE(LeePrimerCampoBloque(f, UbicacionBloque(indice, 0), nombre, Arroba::Almohadilla));
  ASSERT_TRUE(LeePrimerCampoBloque(f, UbicacionBloque(indice, 1), identificador, Arroba::Almohadilla));
  // Reads the same block a second time with the other conversion, which works because each call
  // places the reader anew.
  ASSERT_TRUE(LeePrimerCampoBloque(f, UbicacionBloque(indice, 1), texto_normal, Arroba::Coma));
  EXPECT_EQ(nombre, "MOD#1");
  EXPECT_EQ(identificador, "QX1#2345CDEF0102");
  EXPECT_EQ(texto_normal, "QX1,2345CDEF0102");
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(FormatoPerfil, TextIsCutToItsRecordFieldAtACharacterBoundary) {
  // Room for four bytes and the terminator. The result is false whenever something had to be cut,
  // though the part that fits is still stored.
  char campo[5];
  EXPECT_TRUE(CopiaTextoCampo(campo, "abcd"));
  EXPECT_STREQ(campo, "abcd");
  EXPECT_FALSE(CopiaTextoCampo(campo, "abcde"));
  EXPECT_STREQ(campo, "abcd");
  EXPECT_FALSE(CopiaTextoCampo(campo, "abcñ"));  // 'ñ' takes two bytes: it does not fit
  EXPECT_STREQ(campo, "abc");
}

}  // namespace

}  // namespace SETARA_ID_UNICO
