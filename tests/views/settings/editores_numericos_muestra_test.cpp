// The number editors' acceptance on the settings of a sample profile, as
// the profile reader gives their limits, decimals and factor.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "tests/support/test_support.h"
#include "views/settings/editores_numericos.h"

namespace {

const std::string kNumericos = std::string(SETARA_DIR_DATOS) + "/pruebas/PDVF1000_numericos.prp";

class EditoresNumericosMuestra : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    eq = std::make_unique<prueba::EquipoMuestra>();
    eq->Construye(kNumericos, TIPO_SEF, 2, "PDVF10000A010203");
  }
  void TearDown() override {
    eq.reset();
    PruebaConEntorno::TearDown();
  }
  static float Real(NODO_AJUSTE* a, int32_t t) {
    float v = 0;
    std::memcpy(&v, DamePunteroValorAjuste(a, t, LOCAL), sizeof v);
    return v;
  }
  static int32_t Entero(NODO_AJUSTE* a, int32_t t) {
    int32_t v = 0;
    std::memcpy(&v, DamePunteroValorAjuste(a, t, LOCAL), sizeof v);
    return v;
  }

  std::unique_ptr<prueba::EquipoMuestra> eq;
};

// Typed into table 1: what passes, what is stored and what the box then
// reads, or the start of the message of a failure.
TEST_F(EditoresNumericosMuestra, SampleNumbersCheckTheirProfileLimits) {
  struct Caso {
    const char* acro;
    const char* texto;
    bool valido;
    double guardado;
    const char* en_caja;
    const char* mensaje;
  };
  const Caso casos[] = {
      // 0 to 10 in halves, one decimal.
      {"NUM_MEDIOS", "10.2", true, 10.0, "10.0", nullptr},
      {"NUM_MEDIOS", "10.3", false, 0, "10.3", "Fuera de rango: 10.3.\n"},
      {"NUM_MEDIOS", "3.3", true, 3.5, "3.5", nullptr},
      {"NUM_MEDIOS", " 4 ", true, 4.0, "4.0", nullptr},
      {"NUM_MEDIOS", "4a", false, 0, "4a", "No es un decimal válido: 4a.\n"},
      // 1 to 5 times a factor of 2: 2 to 10 in (unscaled) halves.
      {"NUM_CON_FAC", "10", true, 10.0, nullptr, nullptr},
      {"NUM_CON_FAC", "7.2", true, 7.0, nullptr, nullptr},
      {"NUM_CON_FAC", "1.7", false, 0, nullptr, "Fuera de rango"},
      // Integers: 3 to 3, and 1 to 20 in fours.
      {"NUM_FIJO", "3", true, 3, "3", nullptr},
      {"NUM_FIJO", "4", false, 0, nullptr, "tkMsgVAL4HIGHERTHANLIMIT3_INT"},
      {"NUM_CUATROS", "5", true, 5, "5", nullptr},
      {"NUM_CUATROS", "6", false, 0, nullptr, "6 no es compatible con Max=20, min=1, inc=4"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.acro) + " '" + c.texto + "'");
    NODO_AJUSTE* a = eq->A(c.acro);
    ASSERT_NE(a, nullptr);
    const bool entero = a->tipo_aj == DINT32;
    const double antes = entero ? Entero(a, 1) : Real(a, 1);
    const std::size_t cajas = TextosCajas().size();
    std::string texto = c.texto;
    EXPECT_EQ(AceptaTextoNumerico(a, 1, nullptr, &texto, [](int) { return true; }), c.valido);
    const double ahora = entero ? Entero(a, 1) : Real(a, 1);
    EXPECT_DOUBLE_EQ(ahora, c.valido ? c.guardado : antes);
    if (c.en_caja != nullptr) {
      EXPECT_EQ(texto, c.en_caja);
    }
    if (c.valido) {
      EXPECT_EQ(TextosCajas().size(), cajas);
    } else {
      const auto textos = TextosCajas();
      ASSERT_GT(textos.size(), cajas);
      EXPECT_EQ(textos[cajas].rfind(c.mensaje, 0), 0u) << textos[cajas];
    }
  }
}

}  // namespace
