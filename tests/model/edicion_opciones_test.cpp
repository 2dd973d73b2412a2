// Accepting a choice over the model, without widgets: the width each type
// stores, the settings a selector conditions, the per-table rules of the
// XUM record count, the multi-edit with its question, and an acceptance
// with no option chosen.

#include "model/edicion_opciones.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/orden_bytes.h"
#include "model/lista_elementos.h"
#include "model/valores_ajuste.h"
#include "tests/model/equipo_muestra_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfiles = prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";
const std::string kOpciones = prueba::DirDatos() + "/pruebas/WUD21000_opciones.prp";

// Each test builds its sample devices afresh.
class OpcionesMuestra : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    eq.reset();
    PruebaConEntorno::TearDown();
  }
  void Construye(const std::string& fichero, int32_t tipo_equipo, int32_t n_tablas, const char* identificador) {
    eq.reset();
    eq = std::make_unique<prueba::EquipoMuestra>();
    eq->Construye(fichero, tipo_equipo, n_tablas, identificador);
    ld = eq->ld;
  }
  NODO_AJUSTE* A(const char* acro) { return eq->A(acro); }
  uint8_t* PC(const char* acro, int32_t t) { return eq->PC(acro, t); }
  int32_t Entero(const char* acro, int32_t t = 0) { return LeeEntero32(PC(acro, t)); }
  float Real(const char* acro) { return LeeRealAjuste(PC(acro, 0)); }

  std::unique_ptr<prueba::EquipoMuestra> eq;
  LOGICAL_DEVICE* ld = nullptr;
};

// An answer the test scripts, remembering what it was asked.
struct Pregunta {
  bool respuesta = true;
  std::vector<int> preguntas;
  std::function<bool(int)> Funcion() {
    return [this](int n) {
      preguntas.push_back(n);
      return respuesta;
    };
  }
};

// Each type stores the chosen value in its own width into its table and no
// byte beside it: a wider store would overwrite the next table.
TEST_F(OpcionesMuestra, EachTypeStoresItsWidthIntoItsTable) {
  const std::string lpdf = kPerfiles + "LPDF7200.prp";
  const struct {
    int32_t tipo;
    int32_t ancho;
    const std::string& fichero;
    const char* acro;
  } casos[] = {
      {DBOOL, 1, kOpciones, "OPC_ACTIVA_1"},     {DBITSIMPLE, 1, kOpciones, "I50_HAB"},
      {DBYTEENUM, 1, lpdf, "Z1_DIR"},            {DWORDENUM, 2, kOpciones, "R79_MODO"},
      {DDWORDENUM, 4, kOpciones, "OPC_CURVA"},   {DDWORDENUM_MED, 4, lpdf, "OSC_MAG_DISPARO"},
      {DDWORDENUM_SEN, 4, kOpciones, "SEN_BLOQUEO"}, {DDWORDENUM_RESET, 4, kOpciones, "SEL_INOM"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.acro);
    Construye(c.fichero, c.fichero == lpdf ? TIPO_SEF : TIPO_HAZ, 4, "LPDF72000F010203");
    NODO_AJUSTE* a = A(c.acro);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->tipo_aj, c.tipo);
    EXPECT_EQ(AnchoOpcionAjuste(c.tipo), c.ancho);
    const int32_t t = a->tiene_tablas ? 1 : 0;
    auto* base = static_cast<uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL));
    const int32_t n_bytes = c.ancho * (a->tiene_tablas ? 4 : 1);
    std::vector<uint8_t> antes(base, base + n_bytes);
    const int32_t diffs = ld->tot_diffs;
    const FinOpcion fin = AceptaOpcionAjuste(a, t, 0x7A6B5C4D, nullptr, nullptr);
    EXPECT_TRUE(fin.aceptada);
    EXPECT_FALSE(fin.repinta);
    for (int32_t i = 0; i < n_bytes; ++i) {
      const bool suyo = i >= t * c.ancho && i < (t + 1) * c.ancho;
      const uint8_t esperado = suyo ? static_cast<uint8_t>(0x7A6B5C4D >> (8 * (i - t * c.ancho))) : antes[i];
      EXPECT_EQ(base[i], esperado) << "byte " << i;
    }
    const uint32_t mascara = c.ancho == 4 ? 0xFFFFFFFFu : (1u << (8 * c.ancho)) - 1;
    EXPECT_EQ(LeeOpcionAjuste(a, t), static_cast<int32_t>(0x7A6B5C4Du & mascara));
    // Recorded: it differs where the device holds a value (the lists a
    // session fills hold none here).
    EXPECT_TRUE(a->bits_valor_PC & (1u << t));
    EXPECT_EQ(ld->tot_diffs, diffs + static_cast<int32_t>((a->bits_valor_rele >> t) & 1u));
    // The factor selector's value names no option: the factor is left, and
    // said so.
    EXPECT_EQ(TextosCajas().empty(), c.tipo != DDWORDENUM_RESET) << testing::PrintToString(TextosCajas());
  }
}

// A selector's new choice gives the setting it conditions the chosen
// factor; choosing what is stored changes nothing, even where the
// conditioned value has moved since.
TEST_F(OpcionesMuestra, AChangedSelectorCarriesItsFactorAndAnUnchangedOneDoesNot) {
  const struct {
    const char* nombre;
    int32_t elegido;
    float esperado;
  } casos[] = {
      {"to the primary factor", 0, 1.0f},
      {"chosen again", 1, 3.0f},  // the value put by hand stays
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
    ASSERT_EQ(Entero("SEL_A"), 1);
    EXPECT_FLOAT_EQ(Real("FAC_SEL_A"), 5.0f);
    EscribeRealAjuste(PC("FAC_SEL_A", 0), 3.0f);
    EXPECT_TRUE(AceptaOpcionAjuste(A("SEL_A"), 0, c.elegido, nullptr, nullptr).aceptada);
    EXPECT_EQ(Entero("SEL_A"), c.elegido);
    EXPECT_FLOAT_EQ(Real("FAC_SEL_A"), c.esperado);
    EXPECT_FLOAT_EQ(Real("FAC_SEL_B"), 5.0f);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// The record count of an XUM device bounds the oscillography length of
// every table: choosing it runs the device's rules even unchanged, and
// nothing else does.
TEST_F(OpcionesMuestra, TheXumRecordCountAlwaysRunsTheRules) {
  const struct {
    const char* acro;
    int32_t tipo_equipo;
    int32_t elegido;
    bool reglas;
  } casos[] = {
      {"IAJSOSCNUM", TIPO_XUM, 16, true},  // unchanged
      {"IAJSOSCNUM", TIPO_XUM, 15, true},
      {"IAJSOSCNUM", TIPO_HAZ, 16, false},
      {"IAJSOSCNUX", TIPO_XUM, 16, false},  // another enumeration, unchanged
      {"IAJSOSCNUX", TIPO_XUM, 15, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.acro << " kind " << c.tipo_equipo << " choice " << c.elegido);
    // The entry's code names model 10, sub-model A: 16 records allow 25
    // cycles, 15 allow 27.
    Construye(kPerfiles + "RQMA4000.prp", c.tipo_equipo, 1, "RQA40000D01A0203");
    Escribe32(PC("IAJSOSCNUM", 0), 16);
    Escribe32(PC("IAJSOSCCICPF", 0), 60);
    if (std::string(c.acro) != "IAJSOSCNUM") prueba::Copia(A("IAJSOSCNUM")->acro_aju, c.acro);
    const FinOpcion fin = AceptaOpcionAjuste(A(c.acro), 0, c.elegido, nullptr, nullptr);
    EXPECT_TRUE(fin.aceptada);
    EXPECT_EQ(fin.repinta, c.reglas);
    EXPECT_EQ(Entero("IAJSOSCCICPF"), c.reglas ? (c.elegido == 16 ? 25 : 27) : 60);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// A multi-edit asks first; a refusal, or no option chosen at all, leaves
// every setting, its conditioned settings and the count of differences as
// they were; an acceptance gives each setting the value and its own
// follow-up.
TEST_F(OpcionesMuestra, MultiEditOfBooleansAndOfSelectors) {
  Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
  const struct {
    const char* nombre;
    std::vector<const char*> lista;
    std::optional<int32_t> valor;
    bool respuesta;
    std::vector<int> preguntas;
    bool cambia;
  } casos[] = {
      {"booleans refused", {"OPC_ACTIVA_1", "OPC_ACTIVA_2"}, 1, false, {2}, false},
      {"selectors refused", {"SEL_A", "SEL_B"}, 0, false, {2}, false},
      {"booleans with no option", {"OPC_ACTIVA_1", "OPC_ACTIVA_2"}, std::nullopt, true, {}, false},
      {"selectors with no option", {"SEL_A", "SEL_B"}, std::nullopt, true, {}, false},
      {"single selector with no option", {"SEL_A"}, std::nullopt, true, {}, false},
      {"booleans accepted", {"OPC_ACTIVA_1", "OPC_ACTIVA_2"}, 1, true, {2}, true},
      {"selectors accepted", {"SEL_A", "SEL_B"}, 0, true, {2}, true},
      {"a list of one asks nothing", {"SEL_B"}, 0, false, {}, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
    std::vector<NODO_AJUSTE*> lista;
    for (const char* acro : c.lista) lista.push_back(A(acro));
    const bool booleanos = lista[0]->tipo_aj == DBOOL;
    const int32_t t = lista[0]->tiene_tablas ? 2 : 0;
    Pregunta pregunta;
    pregunta.respuesta = c.respuesta;
    const FinOpcion fin = AceptaOpcionAjuste(lista[0], t, c.valor, &lista, pregunta.Funcion());
    EXPECT_EQ(fin.aceptada, c.cambia);
    EXPECT_EQ(pregunta.preguntas, c.preguntas);
    for (NODO_AJUSTE* a : lista) {
      SCOPED_TRACE(a->acro_aju);
      const int32_t defecto = booleanos ? 0 : 1;
      EXPECT_EQ(LeeOpcionAjuste(a, t), c.cambia ? *c.valor : defecto);
      if (!booleanos) {
        // Each selector carried its own change to its own factor.
        const std::string factor = std::string("FAC_SEL_") + (a->acro_aju[4]);
        EXPECT_FLOAT_EQ(Real(factor.c_str()), c.cambia ? 1.0f : 5.0f);
      }
      // The other tables are never touched.
      if (booleanos) {
        EXPECT_EQ(LeeOpcionAjuste(a, 1), 0);
      }
    }
    EXPECT_EQ(ld->tot_diffs, c.cambia ? static_cast<int32_t>(lista.size()) * (booleanos ? 1 : 2) : 0);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// A setting of another type in the selection is reported and left alone;
// the restarting and the plain 32-bit enumerations count as one type.
TEST_F(OpcionesMuestra, MultiEditSkipsASettingOfAnotherType) {
  Construye(kOpciones, TIPO_HAZ, 4, "WUD210000B010203");
  std::vector<NODO_AJUSTE*> lista{A("SEL_A"), A("SEL_INOM"), A("OPC_ACTIVA_1")};
  Pregunta pregunta;
  EXPECT_TRUE(AceptaOpcionAjuste(lista[0], 0, 0, &lista, pregunta.Funcion()).aceptada);
  EXPECT_EQ(pregunta.preguntas, std::vector<int>{3});
  EXPECT_EQ(Entero("SEL_A"), 0);
  EXPECT_EQ(Entero("SEL_INOM"), 0);
  EXPECT_FLOAT_EQ(Real("I50_INOM"), 1.0f);
  EXPECT_EQ(LeeOpcionAjuste(A("OPC_ACTIVA_1"), 0), 0);
  EXPECT_EQ(A("OPC_ACTIVA_1")->bits_diff, 0u);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("DDWORDENUM_RESET"), std::string::npos) << TextosCajas()[0];
}

// The options of a unit-conditioned enumeration follow the unit its selector
// holds in the table, or the selector's default where the table holds none.
TEST_F(OpcionesMuestra, UnitOptionsFollowTheSelector) {
  Construye(kPerfiles + "AKVE3000.prp", TIPO_KVE, 2, "AKVE30000C010203");
  NODO_AJUSTE* escalon = A("D87_ESCALON");
  NODO_AJUSTE* selector = A("SEL_UNID_I");
  const struct {
    const char* nombre;
    int32_t unidad_t1;     // -1: no PC value in table 1
    int32_t defecto;       // the selector's default
    int32_t esperada;
    const char* primera;
  } casos[] = {
      {"unit 0", 0, 1, 0, "Bajo"},
      {"unit 1", 1, 0, 1, "Bajo (kA)"},
      {"no PC value: the default 0", -1, 0, 0, "Bajo"},
      {"no PC value: the default 1", -1, 1, 1, "Bajo (kA)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    selector->inf_adic.p_adic_dword_enum->val_def = c.defecto;
    if (c.unidad_t1 >= 0) {
      Escribe32(PC("SEL_UNID_I", 1), static_cast<uint32_t>(c.unidad_t1));
      selector->bits_valor_PC |= 2u;
    } else {
      selector->bits_valor_PC &= ~2u;
    }
    const OpcionesUnidad o = DameOpcionesUnidad(escalon, 1);
    EXPECT_EQ(o.unidad, c.esperada);
    ASSERT_EQ(o.num_ops, c.esperada == 0 ? 3 : 2);
    EXPECT_STREQ(o.ops[0].texto, c.primera);
  }
  // Accepting stores the option's full 32-bit value and asks nothing.
  EXPECT_TRUE(AceptaOpcionAjuste(escalon, 1, 11, nullptr, nullptr).aceptada);
  EXPECT_EQ(Entero("D87_ESCALON", 1), 11);
  EXPECT_EQ(Entero("D87_ESCALON", 0), 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
