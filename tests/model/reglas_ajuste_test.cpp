#include "model/reglas_ajuste.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/orden_bytes.h"
#include "model/buffer_copia.h"
#include "model/copias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/predicados.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

std::vector<uint8_t> Entero(int32_t v) {
  std::vector<uint8_t> b(4);
  Escribe32(b.data(), static_cast<uint32_t>(v));
  return b;
}

std::vector<uint8_t> Real(float f) {
  return Entero(std::bit_cast<int32_t>(f));
}

// A model code with the oscillography key: sub-model at character 2, model
// number at character 11.
std::string Codigo(char smod, char mod) {
  std::string c = "RQM40000D0100203";
  c[2] = smod;
  c[11] = mod;
  return c;
}

// A device of one kind in a session of its own, whose entry carries the model
// code; its settings tree is built by each test and then listed.
class ReglasAjuste : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 2;
    prueba::Copia(ld->clave_LD, "001.RQMA4000");
    prueba::Copia(equipo.nombre, ld->clave_LD);
    equipos.push_back(&equipo);
    ses_int.p_equipos = &equipos;
    ses.p_ses_int = &ses_int;
    ld->p_ses = &ses;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  void Identificador(const std::string& codigo) { prueba::Copia(equipo.identificador, codigo.c_str()); }
  void Lista() { IniciaListaAgrAju(ld->p_grp_ajs); }

  NODO_AJUSTE* Int32(const char* acro, int32_t inf, int32_t sup, int32_t def) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DINT32, false);
    auto* r = NuevoRegistro<ADIC_INT32>();
    *r = ADIC_INT32{inf, sup, 1, def, NuevoRegistro<uint8_t>(4), NuevoRegistro<uint8_t>(4)};
    a->inf_adic.p_adic_int32 = r;
    return a;
  }
  // The number of records, with options 0 to 20 so that counts outside the
  // limit tables can be stored.
  NODO_AJUSTE* Registros() {
    NODO_AJUSTE* a = prueba::AjusteEnum(ld, grp, "IAJSOSCNUM", DDWORDENUM, 21);
    for (int32_t i = 0; i < 21; ++i) a->inf_adic.p_adic_dword_enum->p_ops_enum[i].valor = i;
    return a;
  }
  NODO_AJUSTE* AjusteReal(const char* acro, float paso) {
    NODO_AJUSTE* a = prueba::AjusteFloat(ld, grp, acro, true);
    a->inf_adic.p_adic_float->lim = LIMITES_FLOAT{0.0f, 200.0f, paso, 50.0f, 2};
    return a;
  }

  // The value stored in both copies, so that only a rule makes them differ.
  static void Pon(NODO_AJUSTE* a, int32_t t, const std::vector<uint8_t>& v) {
    ASSERT_EQ(AlmacenaValorAjuste(a, true, 4, t, v.data(), REMOTO), ResultadoAlmacena::Valido) << a->acro_aju;
    ASSERT_EQ(AlmacenaValorAjuste(a, true, 4, t, v.data(), LOCAL), ResultadoAlmacena::Valido) << a->acro_aju;
  }
  static int32_t EnteroPC(NODO_AJUSTE* a) {
    return LeeEntero32(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, 0, LOCAL)));
  }
  static float RealPC(NODO_AJUSTE* a, int32_t t) {
    return std::bit_cast<float>(Lee32(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, t, LOCAL))));
  }

  // The expressions of the assertions reported so far.
  std::vector<std::string> Informes() const {
    std::vector<std::string> informes;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      informes.push_back(p == std::string::npos ? t : t.substr(p + marca.size()));
    }
    return informes;
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  PAR_EQ equipo;
  LISTA_PAR_EQ equipos;
  SESION_INT ses_int;
  SESION_EXT ses{};
};

TEST_F(ReglasAjuste, OscillographyLengthIsLimitedByTheRecordsTheModelKeeps) {
  const struct {
    char smod;
    char mod;
    int32_t registros;
    int32_t ciclos;
    int32_t esperado;
  } casos[] = {
      {'A', 'A', 16, 60, 25},   // table 1
      {'A', 'B', 2, 200, 150},  // table 1
      {'A', 'C', 3, 200, 102},  // table 2
      {'A', 'C', 16, 60, 23},
      {'C', 'B', 5, 60, 50},    // table 3
      {'C', 'B', 10, 60, 27},
      {'C', 'C', 4, 60, 56},    // table 4
      {'E', '3', 7, 60, 34},    // table 4 for every model
      {'E', 'A', 16, 60, 16},
      {'A', 'A', 16, 25, 25},   // at the limit
      {'A', 'A', 16, 20, 20},   // below it
  };
  ld->tipo_equipo = TIPO_XUM;
  NODO_AJUSTE* ciclos = Int32("IAJSOSCCICPF", 1, 200, 50);
  NODO_AJUSTE* registros = Registros();
  Lista();
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.smod << c.mod << " " << c.registros << " " << c.ciclos);
    Identificador(Codigo(c.smod, c.mod));
    Pon(ciclos, 0, Entero(c.ciclos));
    Pon(registros, 0, Entero(c.registros));
    ASSERT_EQ(ld->tot_diffs, 0);
    AplicaCondicionesPorTabla(ld, 0);
    EXPECT_EQ(EnteroPC(ciclos), c.esperado);
    // Recounted: the device still holds the old value.
    EXPECT_EQ(ld->tot_diffs, c.esperado != c.ciclos ? 1 : 0);
    EXPECT_EQ(ciclos->bits_diff, c.esperado != c.ciclos ? 1u : 0u);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ReglasAjuste, WithoutALimitTheOscillographyLengthStays) {
  const struct {
    std::string codigo;
    int32_t registros;
    std::vector<std::string> informes;
  } casos[] = {
      {Codigo('A', 'A'), 1, {"FALSE"}},
      {Codigo('A', 'A'), 17, {"FALSE"}},
      {Codigo('C', 'A'), 8, {"FALSE"}},               // sub-model C has no table for model 10
      {Codigo('M', 'A'), 8, {"FALSE", "FALSE"}},      // an unknown sub-model
      // A normalised identifier, as an emulation gives the profile's key:
      // its model character is masked, so no model is known and that is no
      // fault.
      {"RQMA4000********", 8, {}},
      {"RQA40000D01", 8, {"FALSE", "FALSE"}},         // normalised, ending at character 11
  };
  ld->tipo_equipo = TIPO_XUM;
  NODO_AJUSTE* ciclos = Int32("IAJSOSCCICPF", 1, 200, 50);
  NODO_AJUSTE* registros = Registros();
  Lista();
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.codigo << " " << c.registros);
    host().Clear();
    Identificador(c.codigo);
    Pon(ciclos, 0, Entero(200));
    Pon(registros, 0, Entero(c.registros));
    EXPECT_EQ(DameLimiteOsciloPorModelo(c.registros, ld), 0);
    host().Clear();
    AplicaCondicionesPorTabla(ld, 0);
    EXPECT_EQ(EnteroPC(ciclos), 200);
    EXPECT_EQ(ld->tot_diffs, 0);
    EXPECT_EQ(Informes(), c.informes);
  }

  // A device without its session entry.
  host().Clear();
  equipos.clear();
  EXPECT_EQ(DameLimiteOsciloPorModelo(16, ld), 0);
  EXPECT_EQ(Informes(), std::vector<std::string>{"p_par_eq != NULL"});
}

TEST_F(ReglasAjuste, OscillographyRuleOnlyForTableZeroAndAPcValue) {
  ld->tipo_equipo = TIPO_XUM;
  Identificador(Codigo('A', 'A'));
  NODO_AJUSTE* ciclos = Int32("IAJSOSCCICPF", 1, 200, 50);
  NODO_AJUSTE* registros = Registros();
  Lista();
  Pon(registros, 0, Entero(16));
  // No PC value: nothing is written, not even a value of the limit.
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(ciclos->bits_valor_PC, 0u);
  EXPECT_EQ(EnteroPC(ciclos), 0);

  Pon(ciclos, 0, Entero(60));
  AplicaCondicionesPorTabla(ld, 1);
  EXPECT_EQ(EnteroPC(ciclos), 60);
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(EnteroPC(ciclos), 25);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The rule on its own, as the length dialog applies it.
  Pon(ciclos, 0, Entero(60));
  AjustaOsciloCicpf(ciclos);
  EXPECT_EQ(EnteroPC(ciclos), 25);
}

TEST_F(ReglasAjuste, OscillographyRuleNeedsTheRecordsSetting) {
  ld->tipo_equipo = TIPO_XUM;
  Identificador(Codigo('A', 'A'));
  NODO_AJUSTE* ciclos = Int32("IAJSOSCCICPF", 1, 200, 50);
  Lista();
  Pon(ciclos, 0, Entero(60));
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(EnteroPC(ciclos), 60);
  EXPECT_EQ(Informes(), std::vector<std::string>{"p_ajuste_condicionante != NULL"});
}

TEST_F(ReglasAjuste, ThresholdPairsStayOrderedByTheSettingsOwnStep) {
  const struct {
    const char* acro;
    float valor;
    float pareja;
    float esperado;
  } casos[] = {
      {"IAJSTENMIN", 100.0f, 100.0f, 99.5f},  // equal: one step below
      {"IAJSTENMIN", 120.0f, 100.0f, 99.5f},
      {"IAJSTENMIN", 99.96f, 100.0f, 99.5f},  // less than a tenth of a step below
      {"IAJSTENMIN", 99.9f, 100.0f, 99.9f},
      {"IAJSTENMAX", 100.0f, 100.0f, 101.0f},
      {"IAJSTENMAX", 50.0f, 100.0f, 101.0f},
      {"IAJSTENMAX", 100.2f, 100.0f, 100.2f},
      {"IAJSUMBRALQDESCON", 5.0f, 5.0f, 4.9f},
      {"IAJSUMBRALQDESCON", 4.0f, 5.0f, 4.0f},
      {"IAJSUMBRALQCONEX", 5.0f, 5.0f, 5.1f},
      {"IAJSUMBRALQCONEX", 7.0f, 5.0f, 7.0f},
  };
  ld->tipo_equipo = TIPO_SEF;
  NODO_AJUSTE* ten_min = AjusteReal("IAJSTENMIN", 0.5f);
  NODO_AJUSTE* ten_max = AjusteReal("IAJSTENMAX", 1.0f);
  NODO_AJUSTE* q_descon = AjusteReal("IAJSUMBRALQDESCON", 0.1f);
  NODO_AJUSTE* q_conex = AjusteReal("IAJSUMBRALQCONEX", 0.1f);
  Lista();
  auto pareja_de = [&](NODO_AJUSTE* a) {
    return a == ten_min ? ten_max : a == ten_max ? ten_min : a == q_descon ? q_conex : q_descon;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.acro << " " << c.valor << " " << c.pareja);
    NODO_AJUSTE* a = BuscaAjustePorAcronimo(c.acro, ld->p_grp_ajs);
    ASSERT_NE(a, nullptr);
    Pon(a, 1, Real(c.valor));
    Pon(pareja_de(a), 1, Real(c.pareja));
    Pon(a, 0, Real(c.valor));
    Pon(pareja_de(a), 0, Real(c.pareja));
    ASSERT_EQ(ld->tot_diffs, 0);
    CompruebaParesMinMax(a, 1);
    EXPECT_FLOAT_EQ(RealPC(a, 1), c.esperado);
    EXPECT_FLOAT_EQ(RealPC(a, 0), c.valor);  // other tables untouched
    EXPECT_FLOAT_EQ(RealPC(pareja_de(a), 1), c.pareja);
    EXPECT_EQ(a->bits_diff, c.esperado != c.valor ? 2u : 0u);
    EXPECT_EQ(ld->tot_diffs, c.esperado != c.valor ? 1 : 0);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ReglasAjuste, SefDeviceAppliesThePairsToEveryTableAsked) {
  ld->tipo_equipo = TIPO_SEF;
  NODO_AJUSTE* ten_min = AjusteReal("IAJSTENMIN", 0.5f);
  NODO_AJUSTE* ten_max = AjusteReal("IAJSTENMAX", 1.0f);
  NODO_AJUSTE* otro = AjusteReal("Z1_ALC", 0.5f);
  Lista();
  for (int32_t t : {0, 1}) {
    Pon(ten_min, t, Real(100.0f));
    Pon(ten_max, t, Real(100.0f));
    Pon(otro, t, Real(100.0f));
  }
  AplicaCondicionesPorTabla(ld, 1);
  // The minimum comes first in the list and moves; the maximum is then above it.
  EXPECT_FLOAT_EQ(RealPC(ten_min, 1), 99.5f);
  EXPECT_FLOAT_EQ(RealPC(ten_max, 1), 100.0f);
  EXPECT_FLOAT_EQ(RealPC(ten_min, 0), 100.0f);
  EXPECT_FLOAT_EQ(RealPC(otro, 1), 100.0f);
  EXPECT_EQ(ld->tot_diffs, 1);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The bulk operations that change whole tables bring every table back into
// the rules: a paste, taking the relay values and the defaults.
TEST_F(ReglasAjuste, BulkOperationsApplyTheRulesToEveryTable) {
  ld->tipo_equipo = TIPO_SEF;
  ld->n_tablas = 3;
  NODO_AJUSTE* ten_min = AjusteReal("IAJSTENMIN", 0.5f);
  NODO_AJUSTE* ten_max = AjusteReal("IAJSTENMAX", 0.5f);  // the same step: pastable
  Lista();

  // Paste of the maximum on the minimum: equal in every table, so the
  // minimum moves one step below in each.
  for (int32_t t = 0; t < 3; ++t) {
    Pon(ten_min, t, Real(10.0f));
    Pon(ten_max, t, Real(20.0f + t));
  }
  VaciaAjustesCP();
  ASSERT_NE(CopiaAjusteCP(ten_max), nullptr);
  auto* lista = new std::vector<ITEM_LISTA_ID*>{new ITEM_LISTA_ID{true, D_AJUSTE, ten_min}};
  EXPECT_TRUE(PegaAjustesCompatibles(ld, lista));
  for (int32_t t = 0; t < 3; ++t) EXPECT_FLOAT_EQ(RealPC(ten_min, t), 19.5f + t) << t;
  VaciaAjustesCP();

  // Relay values equal in tables 0 and 2 are taken into the PC copy: both
  // tables are corrected, table 1 stays.
  for (int32_t t = 0; t < 3; ++t) {
    Pon(ten_min, t, Real(t == 1 ? 5.0f : 30.0f));
    Pon(ten_max, t, Real(30.0f));
  }
  IgualaValoresPCyRele(ld, 0);
  EXPECT_FLOAT_EQ(RealPC(ten_min, 0), 29.5f);
  EXPECT_FLOAT_EQ(RealPC(ten_min, 1), 5.0f);
  EXPECT_FLOAT_EQ(RealPC(ten_min, 2), 29.5f);

  // Defaults: both settings default to 50, so every table's minimum ends one
  // step below.
  EXPECT_TRUE(PonValoresPorDefectoLD(ld));
  for (int32_t t = 0; t < 3; ++t) {
    EXPECT_FLOAT_EQ(RealPC(ten_min, t), 49.5f) << t;
    EXPECT_FLOAT_EQ(RealPC(ten_max, t), 50.0f) << t;
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ReglasAjuste, PairWithoutBothValuesIsLeft) {
  ld->tipo_equipo = TIPO_SEF;
  NODO_AJUSTE* q_descon = AjusteReal("IAJSUMBRALQDESCON", 0.1f);
  Lista();
  // No partner in the tree.
  Pon(q_descon, 0, Real(5.0f));
  CompruebaParesMinMax(q_descon, 0);
  EXPECT_FLOAT_EQ(RealPC(q_descon, 0), 5.0f);

  // A partner without a PC value in the table.
  NODO_AJUSTE* q_conex = AjusteReal("IAJSUMBRALQCONEX", 0.1f);
  LiberaListaAgrAju(ld->p_grp_ajs);
  Lista();
  ASSERT_EQ(AlmacenaValorAjuste(q_conex, true, 4, 0, Real(5.0f).data(), REMOTO), ResultadoAlmacena::Valido);
  CompruebaParesMinMax(q_descon, 0);
  EXPECT_FLOAT_EQ(RealPC(q_descon, 0), 5.0f);

  // The setting itself without a PC value in the table.
  Pon(q_conex, 1, Real(5.0f));
  CompruebaParesMinMax(q_descon, 1);
  EXPECT_EQ(q_descon->bits_valor_PC, 1u);
  EXPECT_FLOAT_EQ(RealPC(q_descon, 1), 0.0f);
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The kind decides: a HAZ device without KVE-style selectors has no rules,
// whatever its settings are called.
TEST_F(ReglasAjuste, HazDeviceWithoutSelectorsIsUntouched) {
  ld->tipo_equipo = TIPO_HAZ;
  Identificador(Codigo('A', 'A'));
  NODO_AJUSTE* ten_min = AjusteReal("IAJSTENMIN", 0.5f);
  NODO_AJUSTE* ten_max = AjusteReal("IAJSTENMAX", 1.0f);
  NODO_AJUSTE* ciclos = Int32("IAJSOSCCICPF", 1, 200, 50);
  NODO_AJUSTE* registros = Registros();
  Lista();
  for (int32_t t : {0, 1}) {
    Pon(ten_min, t, Real(100.0f));
    Pon(ten_max, t, Real(100.0f));
  }
  Pon(ciclos, 0, Entero(60));
  Pon(registros, 0, Entero(16));
  for (int32_t t : {0, 1}) AplicaCondicionesPorTabla(ld, t);
  for (int32_t t : {0, 1}) {
    EXPECT_FLOAT_EQ(RealPC(ten_min, t), 100.0f);
    EXPECT_FLOAT_EQ(RealPC(ten_max, t), 100.0f);
  }
  EXPECT_EQ(EnteroPC(ciclos), 60);
  EXPECT_EQ(ld->tot_diffs, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // With selectors the device is reported as of an unexpected kind, and its
  // settings get the unit re-check, not the rules of other kinds.
  ld->hay_condicionantes_KVE = true;
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(Informes(), std::vector<std::string>{"p_LD->tipo_equipo == TIPO_KVE || p_LD->tipo_equipo == TIPO_XUM || "
                                                 "p_LD->tipo_equipo == TIPO_SEF"});
  EXPECT_FLOAT_EQ(RealPC(ten_min, 0), 100.0f);
  EXPECT_EQ(EnteroPC(ciclos), 60);
}

TEST_F(ReglasAjuste, TreeWithoutItsListIsReported) {
  ld->tipo_equipo = TIPO_SEF;
  AplicaCondicionesPorTabla(ld, 0);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
}

TEST_F(ReglasAjuste, EntriesSortByTheirNumberWithEmptyOnesLast) {
  std::vector<uint32_t> e = {5, 0, 3, 0x10000, 0x20003, 1, 0xFFFF};
  OrdenaEnteros(static_cast<int32_t>(e.size()), e.data());
  EXPECT_EQ(e, (std::vector<uint32_t>{1, 3, 0x20003, 5, 0xFFFF, 0, 0x10000}));
  OrdenaEnteros(0, e.data());
  OrdenaEnteros(3, nullptr);
}

// A logic command on the breaker: its echo (bits of the two element echoes)
// gives the state, each option's mask the states it is offered in.
class MandosLogicos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACC");
    // States: 0 open (echo 01), 1 closed (echo 10), 2 anything else.
    prueba::AnadeRecMando(ld, "INTERRUPTOR", {{3, 1}, {3, 2}, {3, 0}}, 2);
    prueba::AnadeRecMando(ld, "SIN_ESTADOS", {}, 0);
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  ADIC_AMANDOLOGICO* Mando(NODO_ACCION* a) { return a->inf_adic.p_adic_AMandoLogico; }

  LOGICAL_DEVICE* ld = nullptr;
};

TEST_F(MandosLogicos, AnOptionIsEnabledInTheStatesOfItsMask) {
  // Close in state 0, open in state 1, reset in state 2.
  NODO_ACCION* a = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_52", "INTERRUPTOR", {0b010, 0b001, 0b100});
  const struct {
    uint16_t eco;
    bool habilitadas[3];
  } casos[] = {
      {1, {false, true, false}},
      {2, {true, false, false}},
      {3, {false, false, true}},
      {0, {false, false, true}},
  };
  for (const auto& c : casos) {
    Mando(a)->eco_rele = c.eco;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(EsOpcionAccionHabilitada(a, i), c.habilitadas[i]) << c.eco << " " << i;
  }
  for (int32_t fuera : {INDICE_VACANTE, INDICE_NINGUNO, 3, -1}) EXPECT_FALSE(EsOpcionAccionHabilitada(a, fuera));

  // A record without states offers every option.
  NODO_ACCION* b = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_X", "SIN_ESTADOS", {0, 0});
  EXPECT_TRUE(EsOpcionAccionHabilitada(b, 0));
  EXPECT_TRUE(EsOpcionAccionHabilitada(b, 1));
  EXPECT_FALSE(EsOpcionAccionHabilitada(b, INDICE_NINGUNO));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(MandosLogicos, CurrentOptionMovesToTheFirstOneAllowed) {
  NODO_ACCION* a = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_52", "INTERRUPTOR", {0b010, 0b001, 0b011});
  NODO_ACCION* nada = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_N", "INTERRUPTOR", {0b010, 0b010});
  NODO_ACCION* sin_eco = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_E", "INTERRUPTOR", {0b001});
  NODO_ACCION* libre = prueba::MandoLogico(ld, ld->p_grp_acs, "MANDO_L", "SIN_ESTADOS", {0, 0});
  GRUPO_ACCIONES* sub = prueba::GrupoAcc(ld, ld->p_grp_acs, "ACC\\SUB");
  NODO_ACCION* abajo = prueba::MandoLogico(ld, sub, "MANDO_S", "INTERRUPTOR", {0b010, 0b001});
  IniciaListaAgrAcc(ld->p_grp_acs);
  for (NODO_ACCION* x : {a, nada, libre, abajo}) x->valor_recibido = true;
  for (NODO_ACCION* x : {a, nada, sin_eco, abajo}) Mando(x)->eco_rele = 1;  // state 0
  Mando(a)->valor = 0;        // not offered in state 0
  Mando(nada)->valor = 1;     // no option offered in state 0
  Mando(sin_eco)->valor = 5;  // no echo yet: left as it is
  Mando(libre)->valor = INDICE_VACANTE;
  Mando(abajo)->valor = INDICE_VACANTE;

  AjustaMandoActualAcciones(ld->p_grp_acs);
  EXPECT_EQ(Mando(a)->valor, 1);
  EXPECT_EQ(Mando(nada)->valor, INDICE_NINGUNO);
  EXPECT_EQ(Mando(sin_eco)->valor, 5);
  EXPECT_EQ(Mando(libre)->valor, 0);
  EXPECT_EQ(Mando(abajo)->valor, 1);

  // An allowed option stays.
  Mando(a)->valor = 2;
  AjustaMandoActualAcciones(ld->p_grp_acs);
  EXPECT_EQ(Mando(a)->valor, 2);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
