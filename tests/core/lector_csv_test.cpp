/*
 * Checks a CSV reader that keeps one current line in state of its own: LeeLineaCSV reads a line
 * from a FILE, then NumCamposCSV and CampoCSV give its fields until the next read. A null line can
 * mean the end of the file or a lack of memory, and FaltaMemoriaCSV tells which. LeeTodo drives
 * this loop for most cases, and the fixture lifts the memory limit and frees the buffers after
 * each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lector_csv.h"
#include "core/memoria.h"
#include "tests/support/test_support.h"

namespace {

using Campos = std::vector<std::string>;

// Every line of the text, as its fields.
std::vector<Campos> LeeTodo(const std::string& texto) {
  std::string copia = texto;
  // fmemopen takes a writable buffer, hence the copy, and may refuse a size of 0, so an empty text
  // is read from /dev/null.
  std::FILE* f = copia.empty() ? std::fopen("/dev/null", "r") : fmemopen(copia.data(), copia.size(), "r");
  std::vector<Campos> lineas;
  while (LeeLineaCSV(f) != nullptr) {
    Campos campos;
    for (int i = 0; i < NumCamposCSV(); ++i) campos.emplace_back(CampoCSV(i));
    lineas.push_back(campos);
  }
  std::fclose(f);
  return lineas;
}

class LectorCSV : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    FijaLimiteMemoria(0);
    LiberaCSV();
    PruebaConEntorno::TearDown();
  }
};

TEST_F(LectorCSV, FieldsOfOneLine) {
  // Text after a closing quote joins the field, a doubled quote inside quotes gives one, an
  // unclosed quote takes in the commas up to the line's end, and a last comma opens one more empty
  // field.
  struct Caso {
    const char* linea;
    Campos campos;
  } casos[] = {
      {"a,\"b,c\",,d", {"a", "b,c", "", "d"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"ab\"cd,e", {"abcd", "e"}},
      {"a,", {"a", ""}},
      {",", {"", ""}},
      {" a , b ", {" a ", " b "}},  // blanks are kept
      {"\"sin cierre,x", {"sin cierre,x"}},
      {"\"\"", {""}},
      {"\"a\"\"\",b", {"a\"", "b"}},
      {"uno,dos,tres,cuatro,cinco,seis,siete,ocho,nueve", {"uno", "dos", "tres", "cuatro", "cinco", "seis", "siete",
                                                          "ocho", "nueve"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    auto lineas = LeeTodo(std::string(c.linea) + "\n");
    ASSERT_EQ(lineas.size(), 1u);
    EXPECT_EQ(lineas[0], c.campos);
  }
}

TEST_F(LectorCSV, LineEnds) {
  EXPECT_EQ(LeeTodo("a\r\nb\rc\nd"), (std::vector<Campos>{{"a"}, {"b"}, {"c"}, {"d"}}));
  EXPECT_EQ(LeeTodo("a\r\r\nb"), (std::vector<Campos>{{"a"}, {}, {"b"}}));  // CR CR gives an empty line
  // An empty line has no fields, which is not the same as one empty field.
  EXPECT_EQ(LeeTodo("\n\n"), (std::vector<Campos>{{}, {}}));
  EXPECT_EQ(LeeTodo("a\r"), (std::vector<Campos>{{"a"}}));
  EXPECT_EQ(LeeTodo(""), std::vector<Campos>{});
}

TEST_F(LectorCSV, LastLineWithoutEndThenNothing) {
  std::string texto = "x,1\ny,2";
  std::FILE* f = fmemopen(texto.data(), texto.size(), "r");
  EXPECT_STREQ(LeeLineaCSV(f), "x,1");
  EXPECT_STREQ(LeeLineaCSV(f), "y,2");
  EXPECT_STREQ(CampoCSV(1), "2");
  EXPECT_EQ(CampoCSV(2), nullptr);
  EXPECT_EQ(CampoCSV(-1), nullptr);
  EXPECT_EQ(LeeLineaCSV(f), nullptr);
  EXPECT_FALSE(FaltaMemoriaCSV());
  EXPECT_EQ(NumCamposCSV(), 0);
  std::fclose(f);
  EXPECT_EQ(LeeLineaCSV(nullptr), nullptr);
}

TEST_F(LectorCSV, LongLinesAndManyFieldsGrowTheBuffers) {
  std::string largo(100000, 'q');
  // 1 + 3000 commas separate 3002 fields, the long text being the first and, in quotes, the last.
  std::string linea = largo + "," + std::string(3000, ',') + "\"" + largo + "\"\n";
  auto lineas = LeeTodo(linea + "corta\n");
  ASSERT_EQ(lineas.size(), 2u);
  ASSERT_EQ(lineas[0].size(), 3002u);
  EXPECT_EQ(lineas[0].front(), largo);
  EXPECT_EQ(lineas[0].back(), largo);
  EXPECT_EQ(lineas[1], Campos{"corta"});
}

TEST_F(LectorCSV, RunningOutOfMemoryIsAnErrorNotTheEndOfTheFile) {
  FijaLimiteMemoria(4096);
  // The line of 10000 bytes cannot fit under the limit of 4096, while "corta" does.
  std::string texto = "corta\n" + std::string(10000, 'x') + "\nsiguiente\n";
  std::FILE* f = fmemopen(texto.data(), texto.size(), "r");
  EXPECT_STREQ(LeeLineaCSV(f), "corta");
  EXPECT_FALSE(FaltaMemoriaCSV());
  EXPECT_EQ(LeeLineaCSV(f), nullptr);
  EXPECT_TRUE(FaltaMemoriaCSV());
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Falta memoria"});
  EXPECT_EQ(NumCamposCSV(), 0);
  EXPECT_EQ(CampoCSV(0), nullptr);
  std::fclose(f);
  // The reader starts afresh afterwards.
  FijaLimiteMemoria(0);
  EXPECT_EQ(LeeTodo("a,b\n"), (std::vector<Campos>{{"a", "b"}}));
  EXPECT_FALSE(FaltaMemoriaCSV());
}

TEST_F(LectorCSV, BytesAreReturnedAsTheyAre) {
  // The length 13 is given because the text holds a NUL, where a plain literal would be cut.
  // CampoCSV returns a C string, so the z after the NUL is not seen.
  auto lineas = LeeTodo(std::string("\xe1rbol,\xc3\xb1u,\0z\n", 13));
  ASSERT_EQ(lineas.size(), 1u);
  EXPECT_EQ(lineas[0][0], "\xe1rbol");
  EXPECT_EQ(lineas[0][1], "\xc3\xb1u");
  EXPECT_EQ(lineas[0][2], "");  // a NUL byte ends the field's text
}

}  // namespace
