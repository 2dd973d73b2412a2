#include "model/unidades.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_support.h"

namespace {

UNIDAD_TRAMOS Unidad(std::initializer_list<std::pair<const char*, float>> tramos) {
  UNIDAD_TRAMOS u{};
  for (const auto& [nombre, factor] : tramos) {
    tramo_unidad& t = u.tramos[u.num_tramos++];
    std::snprintf(t.nombre, sizeof t.nombre, "%s", nombre);
    std::snprintf(t.texto, sizeof t.texto, "%s", nombre);
    t.factor = factor;
  }
  return u;
}

class Unidades : public prueba::PruebaConEntorno {
 protected:
  UNIDAD_TRAMOS unidades[2] = {Unidad({{"A", 1.0f}, {"kA", 1000.0f}}),
                               Unidad({{"V", 1.0f}, {"kV", 1000.0f}, {"MV", 1e6f}})};
  LISTA_UNIDADES lista{2, unidades};
};

TEST_F(Unidades, RangesRunFromTheNamedOneToTheEndOfItsUnit) {
  auto nombres = [&](const char* n) {
    std::string s;
    for (const tramo_unidad& t : BuscaTramosUnidad(n, &lista)) s += std::string(t.nombre) + ",";
    return s;
  };
  EXPECT_EQ(nombres("V"), "V,kV,MV,");
  EXPECT_EQ(nombres("kV"), "kV,MV,");
  EXPECT_EQ(nombres("kA"), "kA,");
  EXPECT_EQ(nombres("v"), "");  // case counts
  EXPECT_EQ(nombres(nullptr), "");
  EXPECT_TRUE(BuscaTramosUnidad("V", nullptr).empty());
}

TEST_F(Unidades, TheRangeSuitsTheSizeOfTheValue) {
  const auto tramos = BuscaTramosUnidad("V", &lista);
  const struct {
    double valor;
    const char* tramo;
    double escala;
  } casos[] = {
      {0.5, "V", 1.0},   {999.0, "V", 1.0},  {1000.0, "kV", 1000.0}, {-1500.0, "kV", 1000.0},
      {2.5e9, "MV", 1e6}, {-0.9, "V", 1.0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    tramo_unidad elegido{};
    double escala = 0;
    EligeTramoUnidad(tramos, c.valor, &elegido, &escala);
    EXPECT_STREQ(elegido.nombre, c.tramo);
    EXPECT_DOUBLE_EQ(escala, c.escala);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(Unidades, NoRangesAreReported) {
  tramo_unidad elegido{};
  double escala = 0;
  EligeTramoUnidad({}, 5.0, &elegido, &escala);
  EXPECT_DOUBLE_EQ(escala, 1.0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_tramo_unidad->size() > 0"), std::string::npos);
}

}  // namespace
