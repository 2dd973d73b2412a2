#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <optional>
#include <string>

#include "core/recientes.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* kFormato = "%d/%m/%Y %H:%M:%S";
constexpr int64_t k11Dic2026 = 1796997792;  // 11/12/2026 14:03:12 UTC

// Local time is UTC for the life of the object.
class HoraUtc {
 public:
  HoraUtc() { tzset(); }
  ~HoraUtc() {
    variable_.reset();
    tzset();
  }

 private:
  std::optional<prueba::VariableEntorno> variable_{std::in_place, "TZ", "UTC"};
};

LISTA_RECIENTES Lista() {
  LISTA_RECIENTES lista;
  lista.entradas = {{"/datos/a.sbs", "a.sbs", 0},
                    {"/datos/sub/b.sbs", "b.sbs", k11Dic2026},
                    {"/datos/c.sbs", "c.sbs", k11Dic2026 + 3600}};
  lista.id_ancla = 40499;
  lista.id_base = 40500;
  lista.num_ids = 50;
  return lista;
}

TEST(FechaHoraATexto, FormatsLocalTimeInAtMost63Characters) {
  HoraUtc utc;
  struct Caso {
    int64_t t;
    std::string formato;
    std::string esperado;
  };
  const Caso casos[] = {
      {0, kFormato, "01/01/1970 00:00:00"},
      {k11Dic2026, kFormato, "11/12/2026 14:03:12"},
      {k11Dic2026, "%Y%m%d", "20261211"},
      {k11Dic2026, std::string(63, 'x'), std::string(63, 'x')},
      {k11Dic2026, std::string(64, 'x'), ""},  // does not fit
      {k11Dic2026, "%Y" + std::string(60, 'x'), ""},
      {k11Dic2026, "", ""},
      {INT64_MAX, kFormato, ""},  // no year that far
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FechaHoraATexto(c.t, c.formato.c_str()), c.esperado) << c.t << " " << c.formato;
  }
}

TEST(TextoEstadoReciente, TimeAndPathOfTheEntryInsideTheReservedRangeOnly) {
  HoraUtc utc;
  const LISTA_RECIENTES lista = Lista();
  struct Caso {
    int id;
    bool da_texto;
    std::string esperado;
  };
  const Caso casos[] = {
      {40500, true, "01/01/1970 00:00:00, /datos/a.sbs"},
      {40501, true, "11/12/2026 14:03:12, /datos/sub/b.sbs"},
      {40502, true, "11/12/2026 15:03:12, /datos/c.sbs"},
      {40499, false, "sin tocar"},  // the anchor
      {40503, false, "sin tocar"},  // reserved, but no entry behind it
      {40549, false, "sin tocar"},
      {40550, false, "sin tocar"},  // first id past the range
      {0, false, "sin tocar"},
      {INT_MIN, false, "sin tocar"},
  };
  for (const auto& c : casos) {
    std::string texto = "sin tocar";
    EXPECT_EQ(TextoEstadoReciente(texto, lista, c.id, kFormato), c.da_texto) << c.id;
    EXPECT_EQ(texto, c.esperado) << c.id;
  }
}

TEST(TextoEstadoReciente, ReservedRangeAtTheTopOfTheIdsDoesNotOverflow) {
  LISTA_RECIENTES lista = Lista();
  lista.id_base = INT_MAX - 1;
  EXPECT_TRUE(EsIdReciente(lista, INT_MAX));
  EXPECT_FALSE(EsIdReciente(lista, INT_MIN));
  std::string texto;
  EXPECT_TRUE(TextoEstadoReciente(texto, lista, INT_MAX, "%Y"));
  EXPECT_EQ(texto.substr(texto.find(", ")), ", /datos/sub/b.sbs");
}

TEST(TextoMenuReciente, NumberHyphenBlankName) {
  EXPECT_EQ(TextoMenuReciente(3, "c.sbs"), "3- c.sbs");
  EXPECT_EQ(TextoMenuReciente(12, "x y"), "12- x y");
}

}  // namespace
