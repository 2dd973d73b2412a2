/*
 * Exercises how unit names become the texts shown for settings, status elements and actions, and
 * how a selector's value picks both the unit and the limits of another setting. A fixture builds a
 * small device by hand, sharing one unit list, and its helpers write raw values into the relay or
 * PC copy together with the bit that marks them as present. The tests then ask for a unit, limit
 * or name and compare the answer, and afterwards many check which message boxes were raised. A
 * derived fixture loads a translation dictionary on top, so that the same texts can be followed
 * through translation. Boxes pile up until they are cleared, so the order of calls and box checks
 * matters.
 */
#include "model/unidades.h"

#include <gtest/gtest.h>

#include "model/texto_info_ajuste.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/orden_bytes.h"
#include "core/traductor.h"
#include "model/valores_ajuste.h"
#include "model/valores_estado.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Copia;
using prueba::Copias;

// One range as written in the test tables; the factor is the size from which the range takes over,
// so kV with 1000 starts at 1000 V.
struct DefTramo {
  const char* nombre;
  const char* texto;  // null: the name
  float factor;
};

// Value-initialising the unit sets num_tramos to 0, which then serves as the write index; the list
// must fit the unit's array of ranges and go from the smallest factor to the largest.
UNIDAD_TRAMOS Unidad(std::initializer_list<DefTramo> tramos) {
  UNIDAD_TRAMOS u{};
  for (const DefTramo& d : tramos) {
    tramo_unidad& t = u.tramos[u.num_tramos++];
    Copia(t.nombre, d.nombre);
    Copia(t.texto, d.texto != nullptr ? d.texto : d.nombre);
    t.factor = d.factor;
  }
  return u;
}

// The fields are lower limit, upper limit, step, default and number of decimals. The two sets
// differ in all but the lower limit, so a wrong choice of unit shows up in the result.
const LIMITES_FLOAT kLim0{0.0f, 10.0f, 0.1f, 1.0f, 1};
const LIMITES_FLOAT kLim1{0.0f, 0.01f, 0.001f, 0.005f, 3};

// A device with tables 0-2, a settings group for the selectors and the
// settings they drive, a status group, and a unit list: A/kA, V/kV/MV, and
// units whose texts differ from their names.
class Unidades : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    CreaDispositivo();
  }
  void TearDown() override {
    LiberaDispositivo();
    PruebaConEntorno::TearDown();
  }
  // Leaves cur_tab at -1, meaning that no table is known, so a test that needs the current table
  // must set it or call TablaActiva.
  void CreaDispositivo() {
    ld = CreaLD();
    ld->n_tablas = 3;
    ld->tipo_equipo = TIPO_KVE;
    ld->cur_tab = -1;
    ld->p_unidades = &lista;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  }
  void LiberaDispositivo() {
    ld->p_unidades = nullptr;  // the list is the test's
    LiberaLD(ld);
  }
  // A fresh device and no boxes, for the next case of a table.
  void NuevoDispositivo() {
    // The old device has to go before ld is overwritten, and the boxes are cleared last so that
    // nothing raised along the way reaches the next case.
    LiberaDispositivo();
    CreaDispositivo();
    host().Clear();
  }

  // ---- settings ----
  template <class R>
  R* Registro(NODO_AJUSTE* a) {
    // Gives both copies one zeroed 4-byte slot per value that Copias counts. The setting must
    // already know whether it has tables, because that count sizes the blocks.
    auto* r = NuevoRegistro<R>();
    r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(4 * Copias(a)));
    r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(4 * Copias(a)));
    a->inf_adic.p = r;
    return r;
  }
  // The value bits stay clear after this, so until Pon is called the selector counts as having no
  // value and readers that fall back use val_def.
  NODO_AJUSTE* Enum(const char* acro, int32_t val_def = 0, bool tablas = true) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDWORDENUM, tablas);
    Registro<ADIC_ENUM>(a)->val_def = val_def;
    return a;
  }
  // Index 0 of the limits and of the unit names belongs to selector value 0, index 1 to value 1.
  // The selector is named by acronym and looked up when asked, so it need not exist yet.
  NODO_AJUSTE* UnidBit(const char* acro, const char* selector) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFLOAT_CON_UNIDBIT, true);
    auto* r = Registro<ADIC_FLOAT_UNIDBIT>(a);
    r->lim[0] = kLim0;
    r->lim[1] = kLim1;
    Copia(r->acro_unid_bit, selector);
    Copia(r->unids[0], "V");
    Copia(r->unids[1], "kV");
    return a;
  }
  // The defaults 7 and 70 are far apart so that the result alone tells which unit was used.
  NODO_AJUSTE* EnumUnidBit(const char* acro, const char* selector) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDWORDENUM_CON_UNIDBIT, true);
    auto* r = Registro<ADIC_ENUM_UNIDBIT>(a);
    r->val_def[0] = 7;
    r->val_def[1] = 70;
    Copia(r->acro_unid_bit, selector);
    Copia(r->unids[0], "A");
    Copia(r->unids[1], "kA");
    return a;
  }
  // Phase selectors FA, FB, FC naming channels CH1 and CH2, whose values
  // (0 or 1) give the unit of the three-phase setting P.
  NODO_AJUSTE* TresFases(int32_t defecto_canal_1 = 0) {
    // A phase selector holds a channel number counted from 1, so the default 1 means CH1 and a
    // written 2 means CH2.
    for (const char* f : {"FA", "FB", "FC"}) Enum(f, 1);
    Enum("CH1", defecto_canal_1);
    Enum("CH2");
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "P", DFLOAT_CON_UNID3FASES, true);
    auto* r = Registro<ADIC_FLOAT_UNID3FASES>(a);
    r->lim[0] = kLim0;
    r->lim[1] = kLim1;
    // Two channels, reached by joining the base CH with the number: a phase value of 2 leads to
    // CH2, whose value 1 gives kA.
    r->num_selectores = 2;
    Copia(r->acro_base_fases, "F");
    Copia(r->acro_base_num, "CH");
    Copia(r->unids[0], "A");
    Copia(r->unids[1], "kA");
    return a;
  }
  // A setting of any type whose unit text needs no values: a zeroed block
  // larger than every record stands for its record.
  NODO_AJUSTE* AjusteTipo(int32_t tipo, const char* unidad) {
    // All settings made here share the acronym X and have no tables, so tests use the returned
    // pointer instead of a lookup.
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "X", tipo, false);
    Copia(a->acro_unids, unidad);
    a->inf_adic.p = NuevoRegistro<uint8_t>(8192);
    return a;
  }
  static NODO_AJUSTE* Busca(LOGICAL_DEVICE* ld, const char* acro) {
    return BuscaAjustePorAcronimo(acro, ld->p_grp_ajs);
  }
  NODO_AJUSTE* Busca(const char* acro) const { return Busca(ld, acro); }
  // Writes the value and then its presence bit. Without the bit the reader treats the slot as
  // empty however its bytes look; a value for table 1 sets bit 1, which is 2.
  static void Pon(NODO_AJUSTE* a, int32_t t, int32_t copia, uint32_t v) {
    Escribe32(static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia)), v);
    (copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele) |= 1u << t;
  }
  void Pon(const char* acro, int32_t t, int32_t copia, uint32_t v) const { Pon(Busca(acro), t, copia, v); }

  // ---- status elements ----
  // Every status record is one zeroed block: the largest serves any type.
  NODO_ESTADO* Estado(const char* acro, const char* unidad, int32_t tipo = EFLOAT) {
    // EstadoFloat brings its own record, which is released and replaced by a larger zeroed one so
    // that the same element can be given another type.
    NODO_ESTADO* e = prueba::EstadoFloat(ld, ld->p_grp_est, acro);
    std::free(e->inf_adic.p);
    e->inf_adic.p = NuevoRegistro<ADIC_EFLOATFACENUM>();
    e->tipo_est = tipo;
    Copia(e->acro_Unids_data_est, unidad);
    // The received value is multiplied by this factor, so the zero left by the blank record would
    // turn each value into 0 and keep the text at the first range.
    if (tipo == EFLOAT || tipo == EFLOAT_ANG360) e->inf_adic.p_adic_EFloat->factor = 1.0f;
    if (tipo == EFLOAT_FAC_ENUM) e->inf_adic.p_adic_EFloatFacEnum->factor = 1.0f;
    return e;
  }
  // Goes through the real storing routine so that the element is marked as received. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  static void Recibe(NODO_ESTADO* e, float v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    ASSERT_TRUE(AlmacenaValorEstado(e, true, 4, b, PORCION_COMPLETA));
  }
  // UNIDGRUPO element: selectors S1.., references R1..; texts V for 0, kV for 1.
  NODO_ESTADO* EstadoGrupo(std::initializer_list<const char*> selectores, std::initializer_list<const char*> refs) {
    // Both counts start at 0 in a new element and grow as the names are copied, so the position in
    // the list is the position in the element: the first reference is the one a selector value of
    // 1 names.
    NODO_ESTADO* e = Estado("EG", "UNIDGRUPO");
    for (const char* s : selectores) Copia(e->acros_UNIDGRUPO[e->num_acros_UNIDGRUPO++], s);
    for (const char* r : refs) Copia(e->acros_UNIDGRUPO_referenciados[e->num_acros_UNIDGRUPO_referenciados++], r);
    Copia(e->texto_bit0, "V");
    Copia(e->texto_bit1, "kV");
    return e;
  }
  void TablaActiva(int32_t eco) {
    // The action is made on the first call only; later calls just change the echoed table, where
    // -1 hands the choice back to cur_tab.
    if (ld->p_acc_tabla_activa == nullptr) {
      NODO_ACCION* a = prueba::Accion(ld, nullptr, "TABLA", A_TABLA_ACTIVA);
      a->inf_adic.p_adic_ATablaActiva = NuevoRegistro<ADIC_ATABLAACTIVA>();
      ld->p_acc_tabla_activa = a;
    }
    ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva->eco_rele = eco;
  }

  // Checks the boxes shown since the last call: none, or one holding each text.
  void Avisos(std::initializer_list<const char*> esperados) {
    // An empty list demands that no box was shown. Otherwise each given text must be found in some
    // box, and further boxes do not make it fail. Clearing at the end makes the next call cover
    // only what follows it.
    const auto cajas = TextosCajas();
    if (esperados.size() == 0) {
      EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
    }
    for (const char* e : esperados) {
      EXPECT_TRUE(AlgunaContiene(cajas, e)) << e << " in " << testing::PrintToString(cajas);
    }
    host().Clear();
  }

  // The texts with percent signs tell printing from formatting: "%%" comes out as "%", while "%d"
  // and "%s%n" must come out untouched.
  UNIDAD_TRAMOS unidades[6] = {
      Unidad({{"A", nullptr, 1.0f}, {"kA", nullptr, 1000.0f}}),
      Unidad({{"V", nullptr, 1.0f}, {"kV", nullptr, 1000.0f}, {"MV", nullptr, 1e6f}}),
      Unidad({{"OHM", "Ohm", 1.0f}}),
      Unidad({{"PCT", "%%", 1.0f}}),
      Unidad({{"PORC", "%", 1.0f}}),
      Unidad({{"FMT", "%d", 1.0f}, {"FMT2", "%s%n", 1000.0f}}),
  };
  // Points into the array above and repeats its length, so a unit added there needs the count here
  // raised too.
  LISTA_UNIDADES lista{6, unidades};
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

// ---- ranges ------------------------------------------------------------------

TEST_F(Unidades, RangesRunFromTheNamedOneToTheEndOfItsUnit) {
  // Joins the names of the ranges found, each followed by a comma, so that one string checks their
  // order and their number; an unknown name gives an empty string.
  auto nombres = [&](const char* n) {
    std::string s;
    for (const tramo_unidad& t : BuscaTramosUnidad(n, &lista)) s += std::string(t.nombre) + ",";
    return s;
  };
  EXPECT_EQ(nombres("V"), "V,kV,MV,");
  EXPECT_EQ(nombres("kV"), "kV,MV,");
  EXPECT_EQ(nombres("kA"), "kA,");
  EXPECT_EQ(nombres("v"), "");  // case counts
  EXPECT_EQ(nombres("Ohm"), "");  // a text is no name
  EXPECT_EQ(nombres(nullptr), "");
  EXPECT_TRUE(BuscaTramosUnidad("V", nullptr).empty());
}

// A range is taken from its own factor upwards and by magnitude: 999 stays in V, 1000 is already
// kV and -1500 is kV as well. Below the first factor, as with 0.5, the first range is kept.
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
    // Both outputs are reset for every case, so a result left over from the previous one cannot
    // pass.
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
  // With no range to choose from, the scale must still come back as 1, so a caller that divides by
  // it leaves the value as it was, and exactly one box names the failed condition.
  EligeTramoUnidad({}, 5.0, &elegido, &escala);
  EXPECT_DOUBLE_EQ(escala, 1.0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_tramo_unidad->size() > 0"), std::string::npos);
}

// ---- unit texts ----------------------------------------------------------------

TEST_F(Unidades, UnitTextIsTheRangesTextShownAsPrintedNeverAsAFormat) {
  // The name is looked up first and the range's text replaces it; a name that no range has is used
  // as the text itself. Either way a doubled percent sign is shown as one, so "100%%" gives
  // "100%", and null gives an empty text.
  const struct {
    const char* nombre;
    const char* texto;
  } casos[] = {
      {"kV", "kV"},   {"OHM", "Ohm"},  {"Vueltas", "Vueltas"},  // no unit has it: the name itself
      {"PCT", "%"},   {"PORC", "%"},   {"FMT", "%d"},           {"FMT2", "%s%n"},
      {"100%%", "100%"}, {"", ""},     {nullptr, ""},
  };
  for (const auto& c : casos) EXPECT_STREQ(DameTextoUnidad(c.nombre, &lista), c.texto) << c.texto;
  // Without a list there are no ranges to search, so the name comes back instead of its text
  // "Ohm", and no box is raised.
  EXPECT_STREQ(DameTextoUnidad("OHM", nullptr), "OHM");
  Avisos({});
}

TEST_F(Unidades, UnitTextOfASettingFollowsItsType) {
  const struct {
    int32_t tipo;
    const char* unidad;
    const char* texto;
  } casos[] = {
      // Types without ranges show their acronym, even one a range is named by.
      {DBOOL, "OHM", "OHM"},       {DDWORDENUM, "OHM", "OHM"},  {DINT32, "PCT", "PCT"},
      {DDIR_MAC, "100%%", "100%"}, {DEDS8KVE, "FMT", "FMT"},    {DMASCS, "%", "%"},
      // Real types show their range's text.
      {DFLOAT, "OHM", "Ohm"},      {DFACTOR_DE_FLOAT, "PCT", "%"}, {DFACTOR_DE_FLOAT_CON_SELECTOR, "FMT", "%d"},
      {DFLOAT_CON_FAC, "OHM", "Ohm"}, {DFLOAT_CON_FAC_RG_FIX, "Vueltas", "Vueltas"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    NODO_AJUSTE* a = AjusteTipo(c.tipo, c.unidad);
    // The old content proves that the call replaces the string instead of adding to it.
    std::string texto = "viejo";
    EXPECT_TRUE(DameTextoUnidadesAjuste(texto, a, 0, LOCAL));
    EXPECT_EQ(texto, c.texto);
  }
  Avisos({});

  // A factor-scaled setting shown per unit takes its per-unit text.
  NODO_AJUSTE* fac = AjusteTipo(DFLOAT_CON_FAC, "OHM");
  Copia(fac->inf_adic.p_adic_float_fac->texto, "PCT");
  // The same setting is asked twice with this switch flipped: on, it shows the text of PCT, "%";
  // off, it goes back to the text of its own unit, "Ohm".
  ld->valores_por_unidad = true;
  std::string texto;
  EXPECT_TRUE(DameTextoUnidadesAjuste(texto, fac, 0, LOCAL));
  EXPECT_EQ(texto, "%");
  ld->valores_por_unidad = false;
  EXPECT_TRUE(DameTextoUnidadesAjuste(texto, fac, 0, LOCAL));
  EXPECT_EQ(texto, "Ohm");

  // A type with no units: reported, no text.
  texto = "viejo";
  NODO_AJUSTE* ajeno = AjusteTipo(2, "V");
  // The string must be emptied even though the call fails, so no caller shows the text of an
  // earlier setting.
  EXPECT_FALSE(DameTextoUnidadesAjuste(texto, ajeno, 0, LOCAL));
  ajeno->tipo_aj = DFLOAT;  // so that the device frees its record
  EXPECT_EQ(texto, "");
  EXPECT_EQ(TextosCajas().size(), 2u);
  Avisos({"FALSE"});

  // Without a unit list: reported, the name is shown.
  ld->p_unidades = nullptr;
  EXPECT_TRUE(DameTextoUnidadesAjuste(texto, AjusteTipo(DFLOAT, "OHM"), 0, LOCAL));
  EXPECT_EQ(texto, "OHM");
  Avisos({"p_unidades != NULL"});
}

// The selector is read in the same table and the same copy as the setting that is asked about. A
// missing value there is not filled in from the other copy: table 1 has a PC value only, so the
// relay side answers "***".
TEST_F(Unidades, UnitOfASelectorDrivenSettingFollowsTheSelectorInThatCopy) {
  Enum("SEL");
  NODO_AJUSTE* ub = UnidBit("UB", "SEL");
  NODO_AJUSTE* eub = EnumUnidBit("EUB", "SEL");
  Pon("SEL", 0, LOCAL, 0);
  Pon("SEL", 0, REMOTO, 1);
  Pon("SEL", 1, LOCAL, 1);  // no relay value in table 1
  const struct {
    NODO_AJUSTE* a;
    int32_t tabla;
    int32_t copia;
    const char* unidad;
  } casos[] = {
      {ub, 0, LOCAL, "V"},  {ub, 0, REMOTO, "kV"}, {ub, 1, LOCAL, "kV"}, {ub, 1, REMOTO, "***"},
      {ub, 2, LOCAL, "***"}, {eub, 0, LOCAL, "A"},  {eub, 0, REMOTO, "kA"}, {eub, 1, REMOTO, "***"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.a->acro_aju) + " " + std::to_string(c.tabla) + " " + std::to_string(c.copia));
    EXPECT_EQ(DameUnidadAjusteUnidBit(c.a, c.tabla, c.copia), c.unidad);
    std::string texto;
    EXPECT_TRUE(DameTextoUnidadesAjuste(texto, c.a, c.tabla, c.copia));
    EXPECT_EQ(texto, c.unidad);
  }
  Avisos({});

  NODO_AJUSTE* p = TresFases();
  // All three phases name channel 2, whose value 1 then selects the second unit, kA; a unit needs
  // the phases to agree and the channel to hold a value.
  for (const char* f : {"FA", "FB", "FC"}) Pon(f, 0, LOCAL, 2);
  Pon("CH2", 0, LOCAL, 1);
  EXPECT_EQ(DameUnidadAjusteUnidBit(p, 0, LOCAL), "kA");
  Pon("FC", 0, LOCAL, 1);  // phase C on channel 1, which holds no value
  EXPECT_EQ(DameUnidadAjusteUnidBit(p, 0, LOCAL), "***");
  Avisos({});

  // A type whose unit follows no selector gets the same "***" as an undecided one, but here a box
  // is raised.
  EXPECT_EQ(DameUnidadAjusteUnidBit(AjusteTipo(DFLOAT, "V"), 0, LOCAL), "***");
  Avisos({"FALSE"});
}

// Unlike the unit text, a limit has to be a number, so a missing selector value is looked for in
// the PC copy and then in the selector's default. With relay values 1, 0 and none in tables 0 to
// 2, the upper limits are 0.01, 10 and, through the PC value 0, again 10.
TEST_F(Unidades, LimitsFollowTheSelectorOrItsFallback) {
  NODO_AJUSTE* sel = Enum("SEL", 1);
  NODO_AJUSTE* ub = UnidBit("UB", "SEL");
  Pon(sel, 0, REMOTO, 1);
  Pon(sel, 1, REMOTO, 0);
  Pon(sel, 2, LOCAL, 0);  // the relay copy of table 2 has none: the PC value decides
  const struct {
    int32_t tabla;
    int32_t tipo_val;
    float limite;
  } casos[] = {
      {0, T_VAL_INF, 0.0f}, {0, T_VAL_SUP, 0.01f}, {0, T_INCR, 0.001f}, {0, T_VAL_DEF, 0.005f}, {0, T_NUM_DECS, 3.0f},
      {1, T_VAL_SUP, 10.0f}, {1, T_NUM_DECS, 1.0f}, {2, T_VAL_SUP, 10.0f}, {2, T_VAL_DEF, 1.0f},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.tabla) + " " + std::to_string(c.tipo_val));
    EXPECT_FLOAT_EQ(DameLimiteAjusteUnidBit(ub, c.tabla, REMOTO, c.tipo_val), c.limite);
  }
  Avisos({});
  // Dropping the presence bits is enough; the bytes written before stay in place and must be
  // ignored.
  sel->bits_valor_PC = 0;  // no value anywhere: the selector's default (1)
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnidBit(ub, 2, REMOTO, T_VAL_SUP), 0.01f);
  Avisos({});

  // Checks: type, limit selector; each gives 0 after its report.
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnidBit(ub, 0, REMOTO, 5), 0.0f);
  Avisos({"tipo_val == T_VAL_INF || tipo_val == T_VAL_SUP"});
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnidBit(AjusteTipo(DFLOAT, "V"), 0, REMOTO, T_VAL_SUP), 0.0f);
  Avisos({"p_ajuste->tipo_aj == DFLOAT_CON_UNIDBIT"});
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnid3Fases(ub, 0, REMOTO, T_VAL_SUP), 0.0f);
  Avisos({"p_ajuste->tipo_aj == DFLOAT_CON_UNID3FASES"});
  // A present but impossible value leads to the limits of unit 0, hence 10, and not to the
  // selector's default 1, which would give 0.01.
  Pon(sel, 0, REMOTO, 5);  // a selector value no unit has
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnidBit(ub, 0, REMOTO, T_VAL_SUP), 10.0f);
  Avisos({"valor == 0 || valor == 1"});
}

TEST_F(Unidades, ThreePhaseLimitsFallBackOnTheFirstChannelsDefault) {
  // CH1 defaults to 1 and never gets a value, so a result of 0.01 can come only from that default.
  NODO_AJUSTE* p = TresFases(/*defecto_canal_1=*/1);
  for (const char* f : {"FA", "FB", "FC"}) Pon(f, 0, LOCAL, 2);
  Pon("CH2", 0, LOCAL, 0);
  // The three phases agree on channel 2 and its value 0 selects the first set of limits, whose
  // upper limit is 10.
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnid3Fases(p, 0, LOCAL, T_VAL_SUP), 10.0f);
  Pon("FA", 0, LOCAL, 1);  // the phases disagree: channel 1's default, unit 1
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnid3Fases(p, 0, LOCAL, T_VAL_SUP), 0.01f);
  EXPECT_FLOAT_EQ(DameLimiteAjusteUnid3Fases(p, 0, LOCAL, T_NUM_DECS), 3.0f);
  Avisos({});
}

TEST_F(Unidades, EnumDefaultFollowsTheSelector) {
  Enum("SEL");
  NODO_AJUSTE* eub = EnumUnidBit("EUB", "SEL");
  // Table 0 holds a 1 and gives the second default, 70; table 1 stays empty, so the selector's own
  // default 0 leads to 7.
  Pon("SEL", 0, LOCAL, 1);
  EXPECT_EQ(DameDefectoEnumUnidBit(eub, 0, LOCAL, T_VAL_DEF), 70);
  EXPECT_EQ(DameDefectoEnumUnidBit(eub, 1, LOCAL, T_VAL_DEF), 7);  // no value: the selector's default 0
  Avisos({});
  // This type has nothing but a default to offer, so asking for an upper limit gives 0 and a box.
  EXPECT_EQ(DameDefectoEnumUnidBit(eub, 0, LOCAL, T_VAL_SUP), 0);
  Avisos({"tipo_val == T_VAL_DEF"});
  EXPECT_EQ(DameDefectoEnumUnidBit(UnidBit("UB", "SEL"), 0, LOCAL, T_VAL_DEF), 0);
  Avisos({"p_ajuste->tipo_aj == DDWORDENUM_CON_UNIDBIT"});
}

// ---- status elements -----------------------------------------------------------

TEST_F(Unidades, StatusUnitTextFollowsTheReceivedValue) {
  // Infinity and NaN have no size to choose a range by, and the text must then stay at the named
  // range.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* unidad;
    bool recibido;
    float valor;
    float escala;  // the scale factor of the element's record
    const char* texto;
  } casos[] = {
      {"V", false, 0, 1, "V"},        {"kV", false, 0, 1, "kV"},  // before any value: the named range
      {"V", true, 0.5f, 1, "V"},      {"V", true, 999, 1, "V"},     {"V", true, 1000, 1, "kV"},
      {"V", true, -2.5e9f, 1, "MV"},  {"kV", true, 5e6f, 1, "MV"},  {"V", true, inf, 1, "V"},
      {"V", true, nan, 1, "V"},       {"V", true, 2, 1000, "kV"},   {"V", true, 2e6f, 0.001f, "kV"},
      {"Vueltas", true, 5e6f, 1, "Vueltas"},  // no ranges: the name
      {"PCT", true, 1, 1, "%"},       {"FMT", true, 1, 1, "%d"},    {"FMT", true, 1e4f, 1, "%s%n"},
  };
  // The range is chosen for the value times the factor: 2 with factor 1000 is 2000 and gives kV,
  // and 2e6 with factor 0.001 is 2000 too. The search starts at the named range, so an element in
  // kV that receives 5e6 moves up to MV.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.unidad) + " " + std::to_string(c.valor));
    NODO_ESTADO* e = Estado("E", c.unidad);
    e->inf_adic.p_adic_EFloat->factor = c.escala;
    if (c.recibido) Recibe(e, c.valor);
    std::string texto;
    EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
    EXPECT_EQ(texto, c.texto);
  }
  Avisos({});
}

TEST_F(Unidades, TransformationRatioCountsOnlyWhenAppliedToAnAnalogueSignal) {
  // The received 5 becomes 5000, and so kV, only when the element has a signal number and the
  // ratio is switched on. With either missing it stays 5 and shows V.
  const struct {
    int32_t senial_SA;
    bool con_RT;
    const char* texto;
  } casos[] = {{7, true, "kV"}, {7, false, "V"}, {-1, true, "V"}};
  for (const auto& c : casos) {
    NODO_ESTADO* e = Estado("E", "V");
    e->num_senial_SA = c.senial_SA;
    e->factor = 1000.0f;
    ld->con_RT_pulsado = c.con_RT;
    Recibe(e, 5.0f);
    std::string texto;
    EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
    EXPECT_EQ(texto, c.texto) << c.senial_SA << " " << c.con_RT;
  }
}

TEST_F(Unidades, FactorTypesTakeTheirSettingsFactorInstead) {
  // The factor of an EFLOAT_FAC_ENUM element without transformation ratio is
  // its base factor; the record's scale and the element's ratio do not count.
  NODO_ESTADO* e = Estado("E", "V", EFLOAT_FAC_ENUM);
  // The value 2 times 1000 is 2000, which gives kV. Applying the element's ratio of 1e6 as well
  // would end in MV, so the text tells which factor was used.
  e->inf_adic.p_adic_EFloatFacEnum->factor = 1000.0f;
  e->num_senial_SA = 7;
  e->factor = 1e6f;
  ld->con_RT_pulsado = true;
  Recibe(e, 2.0f);
  std::string texto;
  EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
  EXPECT_EQ(texto, "kV");
  Avisos({});
}

TEST_F(Unidades, StatusTypesWithoutRangesShowTheirAcronym) {
  // Even OHM, which names a range with another text, is shown as it stands for these types; only
  // the doubled percent sign is reduced.
  for (int32_t tipo : {EBIT_BMP, EBIT_TEXTO, EFECHA_HORA, EFECHA_HORA_MAXIM, EENTERO, EENTERO_ENUM_TEXTO}) {
    std::string texto;
    EXPECT_TRUE(DameTextoUnidadesEstado(texto, Estado("E", "OHM", tipo)));
    EXPECT_EQ(texto, "OHM") << tipo;
    EXPECT_TRUE(DameTextoUnidadesEstado(texto, Estado("E", "100%%", tipo)));
    EXPECT_EQ(texto, "100%") << tipo;
  }
  std::string texto = "viejo";
  NODO_ESTADO* ajeno = Estado("E", "V", 99);
  EXPECT_FALSE(DameTextoUnidadesEstado(texto, ajeno));
  ajeno->tipo_est = EFLOAT;  // so that the device frees its record
  EXPECT_EQ(texto, "");
  Avisos({"FALSE"});
}

// The table comes from the device's echo if there is one, else from cur_tab; the selector is then
// read in that table, PC copy before relay copy. When a step fails, the text shows how far it got:
// "?[?]" without a table, "1[?]" without a value in table 1.
TEST_F(Unidades, UnitBitFollowsTheSelectorInTheActiveTable) {
  NODO_AJUSTE* sel = Enum("SEL");
  NODO_ESTADO* e = Estado("EB", "UNIDBIT");
  Copia(e->acro_ajuste_unidbit, "SEL");
  Copia(e->texto_bit0, "V");
  Copia(e->texto_bit1, "kV");
  // Hands back the text and stores the success flag through the pointer, so both can be checked
  // after one call.
  auto nombre = [&](bool* ok) {
    std::string t;
    *ok = DameNombreUnidadEstado(t, e);
    return t;
  };
  bool ok = true;
  EXPECT_EQ(nombre(&ok), "?[?]");  // no table known
  EXPECT_FALSE(ok);
  ld->cur_tab = 1;
  EXPECT_EQ(nombre(&ok), "1[?]");  // no value in that table
  EXPECT_FALSE(ok);
  Pon(sel, 1, REMOTO, 1);
  EXPECT_EQ(nombre(&ok), "kV");
  EXPECT_TRUE(ok);
  // The first byte of 0x100 is 0, so the answer falls back to V although the whole number is not
  // 0.
  Pon(sel, 1, LOCAL, 0x100);  // the PC copy first, and its first byte only
  EXPECT_EQ(nombre(&ok), "V");
  TablaActiva(2);  // the table the device echoed comes before the one shown
  EXPECT_EQ(nombre(&ok), "2[?]");
  TablaActiva(-1);
  EXPECT_EQ(nombre(&ok), "V");
  Avisos({});

  // The name goes on to the unit list like any other, and the composed texts
  // are shown as they stand.
  std::string texto;
  // The selector gives V at this point, and the value 2500 then moves it up to kV in the unit
  // list.
  Recibe(e, 2500.0f);
  EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
  EXPECT_EQ(texto, "kV");
  // Table 0 has no selector value, so the composed text is shown and the received 2500 has no say
  // in it.
  ld->cur_tab = 0;
  EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
  EXPECT_EQ(texto, "0[?]");
  Avisos({});

  // A missing selector, and a selector-driven element that is no EFLOAT.
  Copia(e->acro_ajuste_unidbit, "NADA");
  EXPECT_EQ(nombre(&ok), "0[?]");
  Avisos({"p_ajuste != NULL"});
  // The wrong type is reported, yet the selector is still followed and gives its unit.
  e->tipo_est = EFLOAT_ANG360;
  Pon(sel, 0, LOCAL, 1);
  Copia(e->acro_ajuste_unidbit, "SEL");
  EXPECT_EQ(nombre(&ok), "kV");
  Avisos({"p_est->tipo_est == EFLOAT"});
}

// Two steps lead to a unit: the selector's first byte picks a reference, whose bit 0 picks the
// text. With S1=1, S2=2, R1=0 and R2=1 the units are V and kV, which differ, so the call fails
// with "[V,kV][0]", the last bracket being the table. Agreement gives the bare name and success.
TEST_F(Unidades, UnitGroupComposesTheUnitsOfItsSelectors) {
  // Selectors S1, S2 name references R1..R3 (1-based, 0 none); each
  // reference's bit 0 picks the text for 0 (V) or for 1 (kV).
  struct Caso {
    const char* nombre;
    std::optional<uint32_t> s1, s2, r1, r2;
    const char* texto;
    bool ok;
  };
  // The marks tell where a selector stopped: "?" without a selector value, "-" when it names no
  // reference, "*" when the reference has no value or no setting. Of the wide values only the
  // first byte counts: 0x201 names reference 1, and 0x103 has bit 0 set.
  const Caso casos[] = {
      {"bits 0 and 1", 1, 2, 0, 1, "[V,kV][0]", false},
      {"both 1", 2, 2, 0, 1, "kV", true},
      {"both 0", 1, 1, 0, 1, "V", true},
      {"bit 0 of the first byte", 1, 2, 0x10, 0x103, "[V,kV][0]", false},
      {"first byte of the selector", 0x201, 0x102, 0, 1, "[V,kV][0]", false},
      {"no reference", 0, 2, 0, 1, "[-,kV][0]", false},
      {"no selector value", std::nullopt, 2, 0, 1, "[?,kV][0]", false},
      {"no reference value", 1, 2, std::nullopt, 1, "[*,kV][0]", false},
      {"reference with no setting", 3, 2, 0, 1, "[*,kV][0]", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // R3 is named by the element but never created, which is what the case of a reference with no
    // setting needs.
    for (const char* s : {"S1", "S2", "R1", "R2"}) Enum(s);
    NODO_ESTADO* e = EstadoGrupo({"S1", "S2"}, {"R1", "R2", "R3"});
    ld->cur_tab = 0;
    const std::pair<const char*, std::optional<uint32_t>> valores[] = {
        {"S1", c.s1}, {"S2", c.s2}, {"R1", c.r1}, {"R2", c.r2}};
    for (const auto& [acro, v] : valores) {
      // An absent value is left unwritten, so its presence bit stays clear.
      if (v) Pon(acro, 0, REMOTO, *v);
    }
    std::string texto;
    EXPECT_EQ(DameNombreUnidadEstado(texto, e), c.ok);
    EXPECT_EQ(texto, c.texto);
    if (std::strcmp(c.nombre, "reference with no setting") == 0) {
      Avisos({"p_ajuste != NULL"});
    } else {
      Avisos({});
    }
    // What the status list shows: the composed text as it stands, or the
    // single name through the unit list.
    Recibe(e, 1.5e6f);
    EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
    EXPECT_EQ(texto, c.ok ? "MV" : c.texto);
    // Without a new device the next round would add settings with the same acronyms, and the
    // values of this round would still be there.
    NuevoDispositivo();
  }
}

TEST_F(Unidades, UnitGroupNeverReadsPastItsReferences) {
  for (const char* s : {"S1", "S2", "R1", "R2"}) Enum(s);
  NODO_ESTADO* e = EstadoGrupo({"S1", "S2"}, {"R1", "R2"});
  // Both selectors lie beyond the two references, 200 by far and 3 by one, and each must give "?"
  // without an access to the array of names.
  Pon("S1", 0, REMOTO, 200);  // a selector byte beyond the two references
  Pon("S2", 0, REMOTO, 3);
  Pon("R2", 0, REMOTO, 1);
  TablaActiva(0);
  std::string texto;
  EXPECT_FALSE(DameNombreUnidadEstado(texto, e));
  EXPECT_EQ(texto, "[?,?][0]");
  Avisos({"valor >= 0 && valor <= p_est->num_acros_UNIDGRUPO_referenciados"});

  // A reference count beyond the room of the element is held to it.
  e->num_acros_UNIDGRUPO_referenciados = 40;
  Pon("S1", 0, REMOTO, 17);
  Pon("S2", 0, REMOTO, 2);
  EXPECT_FALSE(DameNombreUnidadEstado(texto, e));
  EXPECT_EQ(texto, "[?,kV][0]");
  Avisos({"valor >= 0 && valor <= p_est->num_acros_UNIDGRUPO_referenciados"});
  e->num_acros_UNIDGRUPO = 40;  // and so is the selector count
  EXPECT_FALSE(DameNombreUnidadEstado(texto, e));
  // Compares only the start of the text, since the number of selectors that fit decides how long
  // the rest is.
  EXPECT_EQ(texto.rfind("[?,kV,?,", 0), 0u) << texto;
  host().Clear();

  // No table known; then a group with no selectors at all.
  TablaActiva(-1);
  // Both sources of the table are now empty, so the selectors are not followed and one fixed text
  // stands for all of them.
  ld->cur_tab = -1;
  EXPECT_FALSE(DameNombreUnidadEstado(texto, e));
  EXPECT_EQ(texto, "?[?...]");
  Avisos({});
  ld->cur_tab = 2;
  // An empty group counts as a failure and is reported, with nothing between its brackets.
  e->num_acros_UNIDGRUPO = 0;
  EXPECT_FALSE(DameNombreUnidadEstado(texto, e));
  EXPECT_EQ(texto, "[][2]");
  Avisos({"estado_gen != ELOC_VACIO"});
  // Selector acronyms under another unit acronym are reported and followed.
  e->num_acros_UNIDGRUPO = 1;
  Copia(e->acro_Unids_data_est, "V");
  // The table is now 2, taken from cur_tab. S1 names R2, whose 0 there gives V; the value 1 that
  // R2 holds in table 0 plays no part.
  Pon("S1", 2, LOCAL, 2);
  Pon("R2", 2, LOCAL, 0);
  EXPECT_TRUE(DameNombreUnidadEstado(texto, e));
  EXPECT_EQ(texto, "V");
  Avisos({"strcmp (p_est->acro_Unids_data_est, U_UNIDGRUPO) == 0"});
}

TEST_F(Unidades, PlainStatusUnitNameIsItsAcronym) {
  std::string texto;
  EXPECT_TRUE(DameNombreUnidadEstado(texto, Estado("E", "kV")));
  EXPECT_EQ(texto, "kV");
  EXPECT_TRUE(DameNombreUnidadEstado(texto, Estado("E", "")));
  EXPECT_EQ(texto, "");
  Avisos({});
}

// Goes the opposite way from the unit text: the stored unit is compared with the range texts and
// the range's name is shown. "%" therefore finds PORC, whose text is exactly that, and not PCT,
// whose text is "%%".
TEST_F(Unidades, ListingShowsTheRangeNameOfAUnitText) {
  const struct {
    const char* unidad;
    const char* texto;
  } casos[] = {{"Ohm", "OHM"}, {"%", "PORC"}, {"%d", "FMT"}, {"kV", "kV"}, {"Vueltas", "Vueltas"}, {"100%%", "100%"}};
  // A setting and a status element go through the same cases, as both listings must agree.
  for (const auto& c : casos) {
    std::string texto;
    DameTextoUnidadAjuste(texto, AjusteTipo(DFLOAT, c.unidad));
    EXPECT_EQ(texto, c.texto) << c.unidad;
    DameTextoUnidadEstado(texto, Estado("E", c.unidad));
    EXPECT_EQ(texto, c.texto) << c.unidad;
  }
  ld->p_unidades = nullptr;
  std::string texto;
  DameTextoUnidadEstado(texto, Estado("E", "Ohm"));
  EXPECT_EQ(texto, "Ohm");
  Avisos({});
}

// ---- actions -------------------------------------------------------------------

TEST_F(Unidades, ActionUnitsAndTheDumpOfALogicCommand) {
  NODO_ACCION* eco = prueba::AccionBitEco(ld, nullptr, "ECO", "ECO", "Reposición", 1);
  Copia(eco->inf_adic.p_adic_ABitEco->cab.unidades, "ud");
  EXPECT_EQ(DameUnidadesAccion(eco, false), "ud");
  EXPECT_EQ(DameUnidadesAccion(eco, true), "ud");

  // The two numbers are the masks of the two commands and are listed in hexadecimal without a
  // prefix, so 0x10 appears as 10.
  NODO_ACCION* mando = prueba::MandoLogico(ld, nullptr, "M52", "INT", {0x3, 0x10});
  Copia(mando->inf_adic.p_adic_AMandoLogico->p_mandos[0].texto, "Abrir %s");
  // With the flag off, a logic command gives no units; the dump appears with it on, and a "%s" in
  // a command's text is copied as it stands.
  EXPECT_EQ(DameUnidadesAccion(mando, false), "");
  EXPECT_EQ(DameUnidadesAccion(mando, true),
            "acro_elem_logico=INT\n"
            "[acro=INT_000,masc=3,texto=Abrir %s]\n"
            "[acro=INT_001,masc=10,texto=]\n");
  Avisos({});

  NODO_ACCION ajena{};
  // This type has no units, so the answer is empty and a box is raised.
  ajena.tipo_acc = 74;
  EXPECT_EQ(DameUnidadesAccion(&ajena, true), "");
  Avisos({"FALSE"});
  LiberaInfoAdicAccion(eco);
  LiberaInfoAdicAccion(mando);
}

// ---- translation ---------------------------------------------------------------

class UnidadesTraducidas : public Unidades {
 protected:
  // The configuration must exist before its folders can be asked for, and the files must be
  // written before the translator starts, since it reads them then. The 9 in the language list is
  // the number selected afterwards.
  void SetUp() override {
    Unidades::SetUp();
    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    const std::filesystem::path idm = cfg.GetPathIdm();
    prueba::EscribeWindows(cfg.GetPathIdiomas(),
                           "00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
    prueba::EscribeWindows(idm / "entorno_en.txt", "0\n");
    // The first line gives the number of entries and has to match the four that follow; the entry
    // for "%d" translates one format-like text into another.
    prueba::EscribeWindows(idm / "datos_en.txt",
                           "4\n"
                           "1, \"Vueltas\", \"Turns\"\n"
                           "2, \"kV\", \"kilovolt\"\n"
                           "3, \"OHM\", \"ohm %%\"\n"
                           "4, \"%d\", \"%s\"\n"
                           "0\n0\n0\n");
    cfg.SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
    // Stops the set-up unless the language really changed; otherwise the tests would fail for a
    // less obvious reason.
    ASSERT_EQ(IdiomaActual(), 9);
  }
  void TearDown() override {
    // Takes things down in the reverse order of SetUp, the configuration before the device.
    configuracion_.reset();
    Unidades::TearDown();
  }

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

// The translation comes after the range has been found: FMT gives "%d", which the dictionary turns
// into "%s". A received 1500 in V first becomes kV and only then "kilovolt".
TEST_F(UnidadesTraducidas, UnitTextsPassTheDataDictionary) {
  EXPECT_STREQ(DameTextoUnidad("Vueltas", &lista), "Turns");  // no range has it
  EXPECT_STREQ(DameTextoUnidad("kV", &lista), "kilovolt");
  EXPECT_STREQ(DameTextoUnidad("FMT", &lista), "%s");
  std::string texto;
  EXPECT_TRUE(DameTextoUnidadesAjuste(texto, AjusteTipo(DBOOL, "OHM"), 0, LOCAL));
  // The dictionary holds "ohm %%", so the percent sign is reduced after the translation.
  EXPECT_EQ(texto, "ohm %");
  NODO_ESTADO* e = Estado("E", "V");
  Recibe(e, 1500.0f);
  EXPECT_TRUE(DameTextoUnidadesEstado(texto, e));
  EXPECT_EQ(texto, "kilovolt");
  EXPECT_TRUE(DameTextoUnidadesEstado(texto, Estado("E", "Vueltas")));
  EXPECT_EQ(texto, "Turns");
  // The listing shows names, untranslated.
  DameTextoUnidadAjuste(texto, AjusteTipo(DFLOAT, "kV"));
  EXPECT_EQ(texto, "kV");
}

}  // namespace

namespace {

// The list's units column: both copies' units for a setting whose unit
// follows a selector, the PC copy's for the others, in the current table.
TEST_F(Unidades, AdditionalInformationShowsTheUnitsOfTheCurrentTable) {
  // Table 1 is made the current one, and the opposite relay value written to table 0 would show V
  // if the wrong table were read.
  ld->cur_tab = 1;
  NODO_AJUSTE* sel = Enum("SEL", 0);
  NODO_AJUSTE* ub = UnidBit("UB", "SEL");
  Pon(sel, 1, REMOTO, 1);
  Pon(sel, 1, LOCAL, 0);
  Pon(sel, 0, REMOTO, 0);
  // The relay copy's unit comes before the PC copy's: relay value 1 gives kV, PC value 0 gives V.
  EXPECT_EQ(TextoInfoAdicionalAjuste(ub), "kV,V");
  Pon(sel, 1, LOCAL, 1);
  EXPECT_EQ(TextoInfoAdicionalAjuste(ub), "kV,kV");
  EXPECT_EQ(TextoInfoAdicionalAjuste(AjusteTipo(DFLOAT, "V")), "V");
  EXPECT_EQ(TextoInfoAdicionalAjuste(nullptr), "");
  Avisos({});
}

}  // namespace

}  // namespace SETARA_ID_UNICO
