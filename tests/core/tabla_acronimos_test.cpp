#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tabla_acronimos.h"

namespace {

// The table grows many times over while it is filled: every answer must
// still be the value first added under its exact key, whichever growth
// came between the two additions.
TEST(TablaAcronimos, FirstValueOfEachExactKeyStaysThroughEveryGrowth) {
  std::vector<std::string> claves;
  for (int i = 0; i < 3000; ++i) claves.push_back("AJ" + std::to_string(i));
  claves.push_back("aj7");   // differs from "AJ7" in case only
  claves.push_back("AJ7 ");  // and with a trailing blank
  claves.push_back("");
  claves.push_back("AJ");  // a prefix of every other key

  for (const bool reservada : {false, true}) {
    SCOPED_TRACE(reservada ? "reserved" : "grown");
    TablaAcronimos<int> t;
    if (reservada) t.Reserva(claves.size());
    for (std::size_t i = 0; i < claves.size(); ++i) EXPECT_TRUE(t.Agrega(claves[i], static_cast<int>(i)));
    // A key added again, early or late in the filling, keeps its first value.
    for (const std::size_t i : {std::size_t{0}, std::size_t{7}, std::size_t{2999}, claves.size() - 2}) {
      EXPECT_FALSE(t.Agrega(std::string(claves[i]), -1));
    }
    EXPECT_EQ(t.size(), claves.size());

    struct Caso {
      const char* clave;
      int valor;  // -1: absent
    };
    const Caso casos[] = {{"AJ0", 0},     {"AJ7", 7},     {"aj7", 3000}, {"AJ7 ", 3001},
                          {"", 3002},     {"AJ", 3003},   {"AJ2999", 2999}, {"AJ3000", -1},
                          {"Aj7", -1},    {"AJ07", -1},   {"A", -1}};
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.clave);
      const int* v = t.Busca(c.clave);
      if (c.valor < 0) {
        EXPECT_EQ(v, nullptr);
      } else {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, c.valor);
      }
    }
    for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(*t.Busca(claves[i]), static_cast<int>(i)) << claves[i];
  }
}

// A read asks in tree order, each key once per table, but may skip keys,
// go back or ask for one that is not there: the hint of the last answer
// never changes which value is found.
TEST(TablaAcronimos, LookupsWithTheLastPositionAnswerAsThePlainOnes) {
  const std::vector<std::string> claves = {"A", "B", "C", "D", "E"};
  TablaAcronimos<int> t;
  for (std::size_t i = 0; i < claves.size(); ++i) t.Agrega(claves[i], static_cast<int>(i));
  t.Agrega("C", 99);  // repeated: not added

  const char* const preguntas[] = {"A", "A", "A", "B", "B", "C", "E", "E", "D", "a",
                                   "D", "A", "E", "",  "F", "E", "C", "C", "B"};
  std::size_t pista = 0;
  for (const char* p : preguntas) {
    SCOPED_TRACE(p);
    const int* con = t.Busca(p, pista);
    const int* sin = t.Busca(p);
    EXPECT_EQ(con, sin);
    if (sin != nullptr) {
      EXPECT_EQ(*sin, static_cast<int>(std::string("ABCDE").find(p[0])));
    }
  }
  std::size_t vacia = 0;
  EXPECT_EQ(TablaAcronimos<int>().Busca("A", vacia), nullptr);
  EXPECT_EQ(vacia, 0u);
}

TEST(TablaAcronimos, EmptyTableFindsNothing) {
  const TablaAcronimos<int> t;
  EXPECT_EQ(t.Busca("X"), nullptr);
  EXPECT_EQ(t.Busca(""), nullptr);
  EXPECT_EQ(t.size(), 0u);
}

}  // namespace
