/*
 * Builds small device trees in memory and checks how a change in one setting moves the settings
 * that depend on it. Two families are covered: KVE devices, where a selector holding 0 or 1 picks
 * the unit of other settings, and HAZ devices, where factors multiply or divide them. A typical
 * test creates settings by acronym, links them with EstableceVinculosAjustes, stores values with
 * Pon or PonEntero, then calls an apply function and reads back the PC copy. Value masks,
 * difference masks, repaint messages and message boxes serve as further evidence. The last tests
 * repeat this on trees unpacked from sample profile files.
 */
#include "model/condicionados.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/TraceMaker.h"
#include "core/comunes_mensajes.h"
#include "core/orden_bytes.h"
#include "core/texto_bits.h"
#include "model/diferencias_ajuste.h"
#include "model/nodos_ajuste.h"
#include "model/sesion_ext.h"
#include "model/valores_ajuste.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;
using prueba::Copias;

// The main window: counts the repaints the settings changes ask for.
class VentanaPrincipal : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam, platform::LParam) override {
    // Other messages are swallowed with the same 0 result, so the counter reflects repaint
    // requests alone.
    if (id == WM_REPINTA_AJUSTES) ++repintados;
    return 0;
  }
  int repintados = 0;
};

// Attaches a type-specific record R to the setting, with separate relay and PC value areas. Both
// areas take four bytes per copy, since the values handled here are 32-bit floats or integers. The
// setting must already know whether it has tables, because Copias(a) sizes the areas.
template <class R>
R* Registro(NODO_AJUSTE* a) {
  auto* r = NuevoRegistro<R>();
  r->p_datos_Rele = NuevoRegistro<uint8_t>(static_cast<std::size_t>(4 * Copias(a)));
  r->p_datos_PC = NuevoRegistro<uint8_t>(static_cast<std::size_t>(4 * Copias(a)));
  a->inf_adic.p = r;
  return r;
}

// Builds the option array of an enum; the caller must store valores.size() as its count, because
// the array carries no length. Values need not match positions: {10, 11} gives option 0 the value
// 10 and the text "Opcion 10".
OPCION_ENUM* Opciones(std::initializer_list<int32_t> valores) {
  auto* ops = NuevoRegistro<OPCION_ENUM>(valores.size());
  int32_t k = 0;
  for (int32_t v : valores) {
    ops[k].valor = v;
    std::snprintf(ops[k].texto, sizeof ops[k].texto, "Opcion %d", v);
    ++k;
  }
  return ops;
}

// Shared address lookup for the writers and readers below; t is the table and copia chooses
// between relay (REMOTO) and PC (LOCAL) storage.
uint8_t* Elem(NODO_AJUSTE* a, int32_t t, int32_t copia) {
  return static_cast<uint8_t*>(DamePunteroValorAjuste(a, t, copia));
}

// Stores a float and marks it present by setting bit t of that copy's mask; t = 2 sets bit value
// 4. Without the bit the code under test treats the table as empty. Neither a repaint nor a
// difference recount is requested here, so tests that check bits_diff call
// ActualizaDiferenciaAjuste themselves.
void Pon(NODO_AJUSTE* a, int32_t t, int32_t copia, float v) {
  EscribeRealAjuste(Elem(a, t, copia), v);
  (copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele) |= 1u << t;
}

// Integer counterpart of Pon, for enums and DINT32 settings, following the same mask rule.
void PonEntero(NODO_AJUSTE* a, int32_t t, int32_t copia, int32_t v) {
  Escribe32(Elem(a, t, copia), static_cast<uint32_t>(v));
  (copia == LOCAL ? a->bits_valor_PC : a->bits_valor_rele) |= 1u << t;
}

// Reads the bytes without consulting bits_valor_PC, so a test that cares whether a value is
// present has to check the mask separately.
float PC(NODO_AJUSTE* a, int32_t t) {
  return LeeRealAjuste(Elem(a, t, LOCAL));
}

int32_t PCEntero(NODO_AJUSTE* a, int32_t t) {
  return LeeEntero32(Elem(a, t, LOCAL));
}

// Returns the acronyms of the settings conditioned by a, in the order in which the links were
// recorded. The flag must choose both the count and the array, since the KVE and HAZ lists are
// kept apart.
std::vector<std::string> Lista(const NODO_AJUSTE* a, bool kve) {
  std::vector<std::string> acros;
  const int32_t n = kve ? a->num_ajustes_condicionados8KVE : a->num_ajustes_condicionadosHAZ;
  for (int32_t k = 0; k < n; ++k) {
    acros.emplace_back((kve ? a->p_ajustes_condicionados8KVE[k] : a->p_ajustes_condicionadosHAZ[k])->acro_aju);
  }
  return acros;
}

// The two defaults, 1.0 and 0.005, differ so that a stored value reveals which unit wrote it. The
// ranges overlap up to 0.01: 0.004 fits both units, while 5.0 fits just unit 0.
const LIMITES_FLOAT kUnidad0{0.0f, 10.0f, 0.1f, 1.0f, 1};
const LIMITES_FLOAT kUnidad1{0.0f, 0.01f, 0.001f, 0.005f, 3};

class Vinculos : public prueba::PruebaConEntorno {
 protected:
  // The window is registered before any setting exists, so repaint requests are counted from the
  // first link or change. The table count is set before settings are created, because their value
  // areas are sized from the copies they need.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    platform::SetMainWindow(ventana.Create());
    ld = CreaLD();
    ld->n_tablas = 3;
    ld->tipo_equipo = TIPO_KVE;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    // Test settings go into this child group while lookups start at p_grp_ajs, so finding them
    // requires descending the tree.
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
  }
  void TearDown() override {
    // A test may have pointed p_ses at a session on its own stack, which is gone by the time
    // TearDown runs; the pointer is dropped before the device is released.
    ld->p_ses = nullptr;
    LiberaLD(ld);
    ventana.Destroy();
    PruebaConEntorno::TearDown();
  }
  // A fresh device, boxes and message count for the next case of a table.
  void NuevoDispositivo() {
    // Node pointers taken from the previous device are invalid from here on, so table-driven tests
    // fetch their settings again after this call.
    LiberaLD(ld);
    ld = CreaLD();
    ld->n_tablas = 3;
    ld->tipo_equipo = TIPO_KVE;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    host().Clear();
    ventana.repintados = 0;
  }

  // val_def is stored as given, without checking that it is among valores; some tests later
  // overwrite it with a value that names no option.
  NODO_AJUSTE* Enum(const char* acro, bool tablas, int32_t val_def, std::initializer_list<int32_t> valores,
                    int32_t tipo = DDWORDENUM) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    auto* r = Registro<ADIC_ENUM>(a);
    r->num_ops = static_cast<int32_t>(valores.size());
    r->p_ops_enum = Opciones(valores);
    r->val_def = val_def;
    return a;
  }
  // A per-table selector whose values 0 and 1 are the unit numbers used as indexes by the
  // unit-conditioned settings.
  NODO_AJUSTE* Selector(const char* acro, int32_t val_def = 0) { return Enum(acro, true, val_def, {0, 1}); }
  // Index 0 or 1 of lim is the unit the selector holds. The selector is kept by acronym, so it may
  // be created later or be missing altogether; the list on the selector's side is filled when
  // EstableceVinculosAjustes runs.
  NODO_AJUSTE* UnidBit(const char* acro, const char* selector) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFLOAT_CON_UNIDBIT, true);
    auto* r = Registro<ADIC_FLOAT_UNIDBIT>(a);
    r->lim[0] = kUnidad0;
    r->lim[1] = kUnidad1;
    Copia(r->acro_unid_bit, selector);
    return a;
  }
  // The two option sets share no value, so a number valid in one unit is invalid in the other: 2
  // belongs to unit 0 and 11 to unit 1. The defaults are 1 and 11.
  NODO_AJUSTE* EnumUnidBit(const char* acro, const char* selector) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDWORDENUM_CON_UNIDBIT, true);
    auto* r = Registro<ADIC_ENUM_UNIDBIT>(a);
    r->num_ops[0] = 3;
    r->p_ops_enum[0] = Opciones({0, 1, 2});
    r->val_def[0] = 1;
    r->num_ops[1] = 2;
    r->p_ops_enum[1] = Opciones({10, 11});
    r->val_def[1] = 11;
    Copia(r->acro_unid_bit, selector);
    return a;
  }
  // Takes name prefixes rather than full acronyms: "F" stands for FA, FB and FC, and "CH" for CH1,
  // CH2 and so on.
  NODO_AJUSTE* TresFases(const char* acro, const char* fases, const char* canales) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFLOAT_CON_UNID3FASES, true);
    auto* r = Registro<ADIC_FLOAT_UNID3FASES>(a);
    r->lim[0] = kUnidad0;
    r->lim[1] = kUnidad1;
    Copia(r->acro_base_fases, fases);
    Copia(r->acro_base_num, canales);
    return a;
  }
  // Phase selectors FA, FB, FC choosing among n channels CH1..CHn, and the
  // three-phase setting P that they condition, linked.
  NODO_AJUSTE* TresFasesConCanales(int32_t n) {
    // A phase's value is the number of the channel it uses, with 0 meaning no channel. The default
    // of 1 sends a phase without a stored value to CH1.
    for (const char* f : {"FA", "FB", "FC"}) Enum(f, true, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (int32_t k = 1; k <= n; ++k) Selector(("CH" + std::to_string(k)).c_str());
    NODO_AJUSTE* p = TresFases("P", "F", "CH");
    // Linking comes after the selectors and P exist, since links are found by looking acronyms up
    // in the tree.
    EstableceVinculosAjustes(ld);
    return p;
  }
  // Factors have no tables, so tests store their value at table 0 even when the settings they
  // scale have several.
  NODO_AJUSTE* Factor(const char* acro, float val_def, int32_t tipo = DFACTOR_DE_FLOAT) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, false);
    Registro<ADIC_FLOAT>(a)->lim = LIMITES_FLOAT{0.0f, 1000.0f, 0.01f, val_def, 2};
    return a;
  }
  // Builds a setting whose value scales with the product of the multipliers over the product of
  // the divisores. The appends below index with num_facs and num_divs, so they rely on the new
  // record starting with both counters at zero.
  NODO_AJUSTE* ConFactor(const char* acro, int32_t tipo, std::initializer_list<const char*> multiplicadores,
                         std::initializer_list<const char*> divisores, const LIMITES_FLOAT& lim,
                         uint32_t atributos = 0, bool tablas = true) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    auto* r = Registro<ADIC_FLOAT_FAC>(a);
    r->lim = lim;
    r->factor = 1.0f;
    r->atributos = atributos;
    for (const char* m : multiplicadores) Copia(r->acros_facs[r->num_facs++], m);
    for (const char* d : divisores) Copia(r->acros_divs[r->num_divs++], d);
    return a;
  }
  // Builds a setting that takes its value from the factor paired with the selector's current
  // value. With {0, "F1A"} and {1, "F5A"}, a selector at 1 means F5A.
  NODO_AJUSTE* ConSelector(const char* acro, const char* selector,
                           std::initializer_list<std::pair<int32_t, const char*>> opciones) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFACTOR_DE_FLOAT_CON_SELECTOR, false);
    auto* r = Registro<ADIC_FLOAT_SELECTOR>(a);
    r->lim = LIMITES_FLOAT{1.0f, 5.0f, 1.0f, 1.0f, 0};
    Copia(r->acro_selector, selector);
    for (const auto& [valor, factor] : opciones) {
      // The count is advanced in the next statement, after both arrays have used it; incrementing
      // it here would shift the factor names one place away from their values.
      r->valores[r->num_ops] = valor;
      Copia(r->acros_facs[r->num_ops++], factor);
    }
    return a;
  }

  // Searches the boxes gathered since the last host().Clear(), so a match may come from an earlier
  // step of the same test.
  bool HayCaja(const std::string& trozo) const { return prueba::AlgunaContiene(TextosCajas(), trozo); }

  VentanaPrincipal ventana;
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
};

// ---- type predicates ----------------------------------------------------------

TEST_F(Vinculos, TypePredicatesNameTheTwoFamilies) {
  struct Caso {
    int32_t tipo;
    bool cond_kve, cond_haz, puede_kve, puede_haz;
  };
  // The two columns per family are independent: DDWORDENUM can condition in both, while
  // DFLOAT_CON_FAC_RG_FIX is itself conditioned and can also condition others, which makes chains
  // of HAZ links possible.
  const Caso casos[] = {
      {DFLOAT_CON_UNIDBIT, true, false, false, false},
      {DFLOAT_CON_UNID3FASES, true, false, false, false},
      {DDWORDENUM_CON_UNIDBIT, true, false, false, false},
      {DFLOAT_CON_FAC, false, true, false, false},
      {DFACTOR_DE_FLOAT_CON_SELECTOR, false, true, false, true},
      {DFLOAT_CON_FAC_RG_FIX, false, true, false, true},
      {DDWORDENUM, false, false, true, true},
      {DDWORDENUM_RESET, false, false, false, true},
      {DFLOAT, false, false, false, true},
      {DFACTOR_DE_FLOAT, false, false, false, true},
      {DBOOL, false, false, false, false},
      {DINT32, false, false, false, false},
      {DEDS8KVE, false, false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    EXPECT_EQ(EsAjusteCondicionado8KVE(c.tipo), c.cond_kve);
    EXPECT_EQ(EsAjusteCondicionadoHAZ(c.tipo), c.cond_haz);
    EXPECT_EQ(PuedeSerCondicionante8KVE(c.tipo), c.puede_kve);
    EXPECT_EQ(PuedeSerCondicionanteHAZ(c.tipo), c.puede_haz);
  }
  EXPECT_TRUE(TextosCajas().empty());
  // An unknown code is no member of either family, and is reported.
  for (int32_t tipo : {2, 99}) {
    EXPECT_FALSE(EsAjusteCondicionado8KVE(tipo));
    EXPECT_FALSE(PuedeSerCondicionanteHAZ(tipo));
  }
  // Two unknown codes asked through two predicates give four boxes, one per call.
  EXPECT_EQ(TextosCajas().size(), 4u);
}

// ---- unit links (KVE) ---------------------------------------------------------

TEST_F(Vinculos, ChannelSelectorsPresentFixTheThreePhaseChannelCount) {
  struct Caso {
    int32_t canales;
    int32_t esperado;  // 0: left as it was, reported
  };
  // Eight and sixteen channels are accepted as counts. With five, the count stays at 0 and one box
  // appears, yet the links checked below are still made.
  for (const Caso& c : {Caso{8, 8}, Caso{16, 16}, Caso{5, 0}}) {
    SCOPED_TRACE(c.canales);
    NuevoDispositivo();
    NODO_AJUSTE* p = TresFasesConCanales(c.canales);
    EXPECT_EQ(p->inf_adic.p_adic_float_UNID3FASES->num_selectores, c.esperado);
    EXPECT_EQ(TextosCajas().size(), c.esperado == 0 ? 1u : 0u);
    EXPECT_EQ(HayCaja("FALSE"), c.esperado == 0);
    // Every phase and channel selector conditions the setting.
    for (const char* sel : {"FA", "FB", "FC", "CH1"}) {
      // Comparing the whole list also proves that P is recorded once per selector, not once for
      // each role it could play.
      EXPECT_EQ(Lista(BuscaAjustePorAcronimo(sel, ld->p_grp_ajs), true), std::vector<std::string>{"P"}) << sel;
    }
    const std::string ultimo = "CH" + std::to_string(c.canales);
    // The highest channel is looked up by number, so with sixteen channels this reaches CH16 and
    // proves the search goes past the eighth.
    EXPECT_TRUE(BuscaAjustePorAcronimo(ultimo.c_str(), ld->p_grp_ajs)->condiciona_ajustes8KVE);
    EXPECT_TRUE(ld->hay_condicionantes_KVE);
    EXPECT_FALSE(ld->hay_vinculos_HAZ);
  }
}

// Covers the path from a selector change to its dependants: new default written, differences
// recounted, window told.
TEST_F(Vinculos, UnitSelectorChangeWritesTheNewUnitDefaultInThatTableOnly) {
  NODO_AJUSTE* sel = Selector("SEL");
  NODO_AJUSTE* real = UnidBit("R", "SEL");
  NODO_AJUSTE* lista = EnumUnidBit("E", "SEL");
  EstableceVinculosAjustes(ld);
  ASSERT_EQ(Lista(sel, true), (std::vector<std::string>{"R", "E"}));
  EXPECT_TRUE(sel->condiciona_ajustes8KVE);
  for (int32_t t : {0, 1}) {
    // Both copies start equal, 7.0 and 2, so the recount that follows leaves no differences and
    // later ones come from the selector change.
    for (int32_t copia : {REMOTO, LOCAL}) {
      Pon(real, t, copia, 7.0f);
      PonEntero(lista, t, copia, 2);
    }
    ActualizaDiferenciaAjuste(real, t);
    ActualizaDiferenciaAjuste(lista, t);
  }
  // Table 2 holds no PC value: left alone, but the window still hears.
  struct Paso {
    // The expected values are those of table 1 whichever table the step changes; repintados is a
    // running total across steps.
    int32_t tabla, viejo, nuevo;
    float real_t1;
    int32_t lista_t1;
    int32_t repintados;
  };
  // Two settings are told per step, hence 2, 4, 6. Changing 0 to 1 writes 0.005 and 11, going back
  // writes 1.0 and 1, and the step in table 2 leaves table 1 at those last values.
  const Paso pasos[] = {
      {1, 0, 1, kUnidad1.val_def, 11, 2},
      {1, 1, 0, kUnidad0.val_def, 1, 4},
      {2, 0, 1, kUnidad0.val_def, 1, 6},
  };
  for (const Paso& p : pasos) {
    // The selector holds its new value before the change is applied, the order used throughout
    // these tests.
    PonEntero(sel, p.tabla, LOCAL, p.nuevo);
    AplicaCondicionante8KVE(sel, p.tabla, LOCAL, p.viejo, p.nuevo);
    EXPECT_FLOAT_EQ(PC(real, 1), p.real_t1);
    EXPECT_EQ(PCEntero(lista, 1), p.lista_t1);
    EXPECT_EQ(ventana.repintados, p.repintados);
  }
  // Table 0 keeps its original values, which shows that the default is not spread over the other
  // tables.
  EXPECT_FLOAT_EQ(PC(real, 0), 7.0f);
  EXPECT_EQ(PCEntero(lista, 0), 2);
  // Mask 3 is tables 0 and 1. Bit value 4 is still clear, so the change in table 2 did not create
  // a value there.
  EXPECT_EQ(real->bits_valor_PC, 3u);
  EXPECT_EQ(lista->bits_valor_PC, 3u);
  // The change was recounted: table 1 now differs from the relay copy.
  EXPECT_EQ(real->bits_diff, 2u);
  EXPECT_EQ(lista->bits_diff, 2u);
  // Table 1 ends with R at 1.0 against 7.0 in the relay copy and E at 1 against 2: one difference
  // for each setting.
  EXPECT_EQ(ld->tot_diffs, 2);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The three-phase setting has an unambiguous unit when the channels chosen by its phases share it;
// otherwise its value must stay as it was.
TEST_F(Vinculos, ThreePhaseSettingFollowsItsPhasesOnlyWhenTheyAgree) {
  struct Caso {
    const char* nombre;
    int32_t fases[3];   // channel chosen by FA, FB, FC (stored, new values)
    int32_t canales[2];  // unit of CH1, CH2 (stored, new values)
    const char* emisor;
    // Just the old value is listed, since the new one is read back from the emitter's stored
    // value.
    int32_t viejo;
    float esperado;
  };
  const float antes = 4.0f;
  // In the second case FA and FB use CH1 in unit 0 while FC uses CH2 in unit 1, so 4.0 stays. In
  // the third, FA moves from CH1 to CH2, all phases reach unit 1, and 0.005 is written. In the
  // fourth, FA has no channel and no common unit exists. In the last, old and new unit are both 1,
  // so nothing is rewritten.
  const Caso casos[] = {
      {"canal comun pasa a 1", {1, 1, 1}, {1, 0}, "CH1", 0, kUnidad1.val_def},
      {"unidades mezcladas", {1, 1, 2}, {0, 1}, "CH2", 0, antes},
      {"fase pasa a un canal de unidad 1", {2, 2, 2}, {0, 1}, "FA", 1, kUnidad1.val_def},
      {"fase sin canal", {0, 2, 2}, {1, 1}, "FA", 1, antes},
      {"sin cambio de unidad", {1, 2, 2}, {1, 1}, "CH1", 1, antes},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    NuevoDispositivo();
    NODO_AJUSTE* p = TresFasesConCanales(8);
    const char* fases[] = {"FA", "FB", "FC"};
    for (int k = 0; k < 3; ++k) PonEntero(BuscaAjustePorAcronimo(fases[k], ld->p_grp_ajs), 1, LOCAL, c.fases[k]);
    PonEntero(BuscaAjustePorAcronimo("CH1", ld->p_grp_ajs), 1, LOCAL, c.canales[0]);
    PonEntero(BuscaAjustePorAcronimo("CH2", ld->p_grp_ajs), 1, LOCAL, c.canales[1]);
    Pon(p, 1, LOCAL, antes);
    NODO_AJUSTE* emisor = BuscaAjustePorAcronimo(c.emisor, ld->p_grp_ajs);
    AplicaCondicionante8KVE(emisor, 1, LOCAL, c.viejo, DameValorEnumEnTabla(emisor, 1, LOCAL));
    EXPECT_FLOAT_EQ(PC(p, 1), c.esperado);
    // One repaint is expected in each case, including those where the value is kept.
    EXPECT_EQ(ventana.repintados, 1);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(Vinculos, SelectorReadersGiveUnitTwoWithoutAValue) {
  NODO_AJUSTE* sel = Selector("SEL");
  NODO_AJUSTE* real = UnidBit("R", "SEL");
  // No links have been established in this test, so the selector is found through its acronym and
  // not through the recorded lists.
  EXPECT_EQ(DameAjusteCondicionante8KVE(real), sel);
  // Two different "no value" results meet here: -1 for the raw enum, because 0 is a real option,
  // and 2 for the unit, because 0 and 1 are real units.
  EXPECT_EQ(DameValorEnumEnTabla(sel, 1, LOCAL), -1);
  EXPECT_EQ(DameValorCondicionanteEnTabla(real, 1, LOCAL), 2);
  // With just the relay copy filled, the LOCAL read still gives 2: these readers do not fall back
  // from one copy to the other.
  PonEntero(sel, 1, REMOTO, 1);
  EXPECT_EQ(DameValorCondicionante8KVE(real, 1, REMOTO), 1);
  EXPECT_EQ(DameValorCondicionante8KVE(real, 1, LOCAL), 2);
  EXPECT_TRUE(TextosCajas().empty());
  // A value other than 0 or 1 is reported and read as unit 0.
  PonEntero(sel, 0, LOCAL, 5);
  // An invalid stored value and an absent one are told apart: 5 is reported and becomes unit 0,
  // whereas an absent value silently gives 2.
  EXPECT_EQ(DameValorCondicionanteEnTabla(real, 0, LOCAL), 0);
  EXPECT_TRUE(HayCaja("valor == 0 || valor == 1"));
  // A missing selector is reported, and gives no unit.
  NODO_AJUSTE* huerfano = UnidBit("H", "NO_HAY");
  EXPECT_EQ(DameAjusteCondicionante8KVE(huerfano), nullptr);
  EXPECT_EQ(DameValorCondicionanteEnTabla(huerfano, 0, LOCAL), 2);
  EXPECT_TRUE(HayCaja("p_result != NULL"));
}

TEST_F(Vinculos, PerTableRecheckMovesAValueThatDoesNotSuitItsUnit) {
  struct Caso {
    int32_t unidad;  // -1: the selector holds no PC value
    float valor, esperado;
  };
  // A value is kept if it suits the current unit, and otherwise replaced by that unit's default:
  // 5.0 under unit 1 exceeds 0.01 and becomes 0.005. Slight overshoot is tolerated, so 10.05 stays
  // against a maximum of 10, while 10.2 becomes 1.0. With no selector value there is no unit to
  // check against and 5.0 stays.
  const Caso casos[] = {
      {0, 5.0f, 5.0f},     {1, 5.0f, kUnidad1.val_def}, {0, 0.004f, 0.004f},
      {1, 0.004f, 0.004f}, {-1, 5.0f, 5.0f},            {0, 10.05f, 10.05f},
      {0, 10.2f, kUnidad0.val_def},
  };
  NODO_AJUSTE* sel = Selector("SEL");
  NODO_AJUSTE* real = UnidBit("R", "SEL");
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.unidad << " " << c.valor);
    // Clearing the mask removes the previous case's selector value, so the case with unit -1
    // really finds none.
    sel->bits_valor_PC = 0;
    if (c.unidad >= 0) PonEntero(sel, 2, LOCAL, c.unidad);
    Pon(real, 2, LOCAL, c.valor);
    CompruebaUnidadesEnTabla(real, 2);
    EXPECT_FLOAT_EQ(PC(real, 2), c.esperado);
  }
  // 10.2 suits neither unit: reported.
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_TRUE(HayCaja("cero_adecuado == true || uno_adecuado == true"));

  NODO_AJUSTE* lista = EnumUnidBit("E", "SEL");
  PonEntero(sel, 0, LOCAL, 1);
  // Relay and PC both hold 1, which is not among the unit 1 options {10, 11}. The recheck writes
  // 11 in the PC copy and leaves the relay copy, hence the difference bit for table 0.
  PonEntero(lista, 0, REMOTO, 1);
  PonEntero(lista, 0, LOCAL, 1);
  CompruebaUnidadesEnTabla(lista, 0);
  EXPECT_EQ(PCEntero(lista, 0), 11);
  EXPECT_EQ(lista->bits_diff, 1u);
  // Without a PC value nothing is written.
  CompruebaUnidadesEnTabla(lista, 1);
  EXPECT_EQ(lista->bits_valor_PC, 1u);
  // Unlike AplicaCondicionante8KVE, the recheck asks for no repaint.
  EXPECT_EQ(ventana.repintados, 0);
}

// ---- default values of the conditioned settings -------------------------------

TEST_F(Vinculos, DefaultsOfUnitConditionedSettingsFollowTheirSelectors) {
  NODO_AJUSTE* sel = Selector("SEL");
  NODO_AJUSTE* real = UnidBit("R", "SEL");
  NODO_AJUSTE* lista = EnumUnidBit("E", "SEL");
  // Table 0: the selector's PC value; table 1: none, so its default (1).
  sel->inf_adic.p_adic_dword_enum->val_def = 1;
  // Table 0 therefore uses unit 0 although the selector's default is 1. Tables 1 and 2 have no PC
  // value and use that default, giving 0.005 and option 11.
  PonEntero(sel, 0, LOCAL, 0);
  PonEntero(sel, 2, REMOTO, 0);  // the relay copy does not choose defaults
  PonValorPorDefecto(real, 0, 3, true, false);
  PonValorPorDefecto(lista, 0, 3, true, true);
  EXPECT_EQ(std::vector<float>({PC(real, 0), PC(real, 1), PC(real, 2)}),
            std::vector<float>({kUnidad0.val_def, kUnidad1.val_def, kUnidad1.val_def}));
  EXPECT_EQ(std::vector<int32_t>({PCEntero(lista, 0), PCEntero(lista, 1), PCEntero(lista, 2)}),
            std::vector<int32_t>({1, 11, 11}));
  // Mask 7 covers tables 0, 1 and 2: writing a default also marks the value as present.
  EXPECT_EQ(real->bits_valor_PC, 7u);

  // Three phases: the selectors when they agree, else the first channel's
  // default.
  NODO_AJUSTE* p = TresFasesConCanales(8);
  NODO_AJUSTE* ch1 = BuscaAjustePorAcronimo("CH1", ld->p_grp_ajs);
  for (const char* f : {"FA", "FB", "FC"}) PonEntero(BuscaAjustePorAcronimo(f, ld->p_grp_ajs), 0, LOCAL, 1);
  PonEntero(ch1, 0, LOCAL, 1);
  // In table 1 the phases have no PC value, so the unit comes from CH1's default. Setting that
  // default to 1 and then to 0 moves P in table 1 from 0.005 to 1.0, while table 0 relies on
  // stored selectors.
  ch1->inf_adic.p_adic_dword_enum->val_def = 1;
  PonValorPorDefecto(p, 0, 2, true, false);
  EXPECT_FLOAT_EQ(PC(p, 0), kUnidad1.val_def);
  EXPECT_FLOAT_EQ(PC(p, 1), kUnidad1.val_def);
  ch1->inf_adic.p_adic_dword_enum->val_def = 0;
  PonValorPorDefecto(p, 1, 2, true, false);
  EXPECT_FLOAT_EQ(PC(p, 1), kUnidad0.val_def);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A selector default that names no unit is reported and writes 0.
  sel->inf_adic.p_adic_dword_enum->val_def = 7;
  PonValorPorDefecto(real, 1, 2, true, false);
  // The 0.0 is distinguishable from the unit 0 default of 1.0, so it shows that no unit was
  // assumed.
  EXPECT_FLOAT_EQ(PC(real, 1), 0.0f);
  EXPECT_TRUE(HayCaja("unidad == 0 || unidad == 1"));
}

// No links are established here: the factors are resolved by acronym when the default is computed.
TEST_F(Vinculos, DefaultOfAFactorScaledSettingIsItsBaseTimesItsFactor) {
  ld->tipo_equipo = TIPO_HAZ;
  NODO_AJUSTE* fac = Factor("FAC", 4.0f);
  NODO_AJUSTE* sec = Factor("SEC", 1.0f);
  NODO_AJUSTE* i50 = ConFactor("I50", DFLOAT_CON_FAC, {"FAC"}, {}, LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 2.0f, 2});
  NODO_AJUSTE* rg =
      ConFactor("RG", DFLOAT_CON_FAC_RG_FIX, {"FAC"}, {"SEC"}, LIMITES_FLOAT{0.5f, 150.0f, 0.01f, 25.0f, 2});
  // The PC copy of the factors counts, then the relay copy, then the default.
  Pon(fac, 0, REMOTO, 3.0f);
  Pon(fac, 0, LOCAL, 5.0f);
  // SEC has no PC value, so its relay 2 is used. The defaults become 2 x 5 = 10 for I50 and 25 x 5
  // / 2 = 62.5 for RG. Asking for the relay side takes FAC's 3 instead, and 3 / 2 gives 1.5.
  Pon(sec, 0, REMOTO, 2.0f);
  PonValorPorDefecto(i50, 0, 3, true, false);
  PonValorPorDefecto(rg, 0, 1, true, true);
  EXPECT_FLOAT_EQ(PC(i50, 2), 10.0f);
  EXPECT_FLOAT_EQ(PC(rg, 0), 62.5f);
  EXPECT_FLOAT_EQ(DameFactorAjuste(rg, REMOTO), 1.5f);
  // With per-unit values the factor no longer applies, so I50 gets its base 2.0 although FAC still
  // holds 5.
  ld->valores_por_unidad = true;
  PonValorPorDefecto(i50, 0, 1, true, false);
  EXPECT_FLOAT_EQ(PC(i50, 0), 2.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(Vinculos, KRealDefaultIsTheRelayValueOnlyOnALiveDeviceThatHoldsOne) {
  SESION_INT ses_int;
  SESION_EXT ses{};
  // The session objects live on this test's stack and the device merely points at them; TearDown
  // detaches the pointer before releasing the device.
  ses.p_ses_int = &ses_int;
  NODO_AJUSTE* k = prueba::AjusteFloat(ld, grp, "K", true, 2, TextoAAtributos("K"));
  k->inf_adic.p_adic_float->lim = LIMITES_FLOAT{1.0f, 8.0f, 0.5f, 2.0f, 1};
  NODO_AJUSTE* sin_k = prueba::AjusteFloat(ld, grp, "SK", true, 2, TextoAAtributos("H"));
  sin_k->inf_adic.p_adic_float->lim = LIMITES_FLOAT{1.0f, 8.0f, 0.5f, 2.0f, 1};
  struct Caso {
    const char* nombre;
    NODO_AJUSTE* ajuste;
    bool con_sesion;
    TIPO_SESION tipo;
    bool rele;
    bool alternativa;
    float esperado;
  };
  // The relay's 6.5 is used when the setting has the K attribute, the session is live, table 2
  // holds a relay value and the alternative is not requested. Removing one condition gives the
  // ordinary default 2.0, except that the alternative gives 1.0, which is the lower limit here.
  const Caso casos[] = {
      {"en linea con valor del rele", k, true, SES_PROCOME30, true, false, 6.5f},
      {"en linea sin valor del rele", k, true, SES_PROCOME30, false, false, 2.0f},
      {"simulacion", k, true, SES_SIMULACION, true, false, 2.0f},
      {"emulacion", k, true, SES_EMULACION, true, false, 2.0f},
      {"sin sesion", k, false, SES_PROCOME30, true, false, 2.0f},
      {"alternativo", k, true, SES_PROCOME30, true, true, 1.0f},
      {"sin atributo K", sin_k, true, SES_PROCOME30, true, false, 2.0f},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ses_int.tipo = c.tipo;
    ld->p_ses = c.con_sesion ? &ses : nullptr;
    // The settings are reused between cases, so a relay value left by an earlier one has to be
    // unmarked first.
    c.ajuste->bits_valor_rele = 0;
    Pon(c.ajuste, 1, REMOTO, 9.0f);  // another table's value never counts
    if (c.rele) Pon(c.ajuste, 2, REMOTO, 6.5f);
    PonValorPorDefecto(c.ajuste, 2, 3, true, c.alternativa);
    EXPECT_FLOAT_EQ(PC(c.ajuste, 2), c.esperado);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

// ---- factor links (HAZ) --------------------------------------------------------

class VinculosHAZ : public Vinculos {
 protected:
  // Sets up three kinds of dependency: FAC multiplies I50, RG and KS, with SEC dividing RG; SEL
  // chooses whether INOM follows F1A or F5A; and INOM in turn multiplies ESC. The last two form a
  // chain, so one selector change has to travel through two levels.
  void SetUp() override {
    Vinculos::SetUp();
    // The family must be set before linking, because a factor link on a KVE device is reported.
    ld->tipo_equipo = TIPO_HAZ;
    fac = Factor("FAC", 5.0f);
    sec = Factor("SEC", 1.0f);
    // I50, RG and KS are created in the order in which the tests expect to find them in FAC's
    // list.
    i50 = ConFactor("I50", DFLOAT_CON_FAC, {"FAC"}, {}, LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2});
    rg = ConFactor("RG", DFLOAT_CON_FAC_RG_FIX, {"FAC"}, {"SEC"}, LIMITES_FLOAT{0.5f, 150.0f, 0.01f, 25.0f, 2});
    ks = ConFactor("KS", DFLOAT_CON_FAC, {"FAC"}, {}, LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2},
                   TextoAAtributos("K"));
    sel = Enum("SEL", false, 0, {0, 1}, DDWORDENUM_RESET);
    f1 = Factor("F1A", 1.0f);
    f5 = Factor("F5A", 5.0f);
    inom = ConSelector("INOM", "SEL", {{0, "F1A"}, {1, "F5A"}});
    esc = ConFactor("ESC", DFLOAT_CON_FAC, {"INOM"}, {}, LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2});
    // Tracing starts before linking so that the link records themselves reach the file that
    // Traza() reads.
    ActivaTraza(true, "traza.txt");
    EstableceVinculosAjustes(ld);
    for (NODO_AJUSTE* a : {fac, sec, f1, f5}) Pon(a, 0, LOCAL, a->inf_adic.p_adic_float->lim.val_def);
    PonEntero(sel, 0, LOCAL, 0);
    // INOM starts at 1.0, the value of F1A, in agreement with the selector at 0; rescaling by
    // ratio needs a consistent starting point.
    Pon(inom, 0, LOCAL, 1.0f);
  }
  // Reads the file anew at each call, so it includes what was traced up to that moment.
  std::string Traza() const { return prueba::LeeFichero(dir() / "traza.txt"); }

  // These point into the device's tree and are not released separately.
  NODO_AJUSTE *fac, *sec, *i50, *rg, *ks, *sel, *f1, *f5, *inom, *esc;
};

TEST_F(VinculosHAZ, LinksAreRecordedOnTheFactorsAndSelectors) {
  EXPECT_EQ(Lista(fac, false), (std::vector<std::string>{"I50", "RG", "KS"}));
  EXPECT_EQ(Lista(sec, false), (std::vector<std::string>{"RG"}));
  EXPECT_EQ(Lista(f1, false), (std::vector<std::string>{"INOM"}));
  EXPECT_EQ(Lista(f5, false), (std::vector<std::string>{"INOM"}));
  // SEL appears as a conditioner alongside F1A and F5A, since INOM has to react both to the choice
  // and to the factor chosen.
  EXPECT_EQ(Lista(sel, false), (std::vector<std::string>{"INOM"}));
  EXPECT_EQ(Lista(inom, false), (std::vector<std::string>{"ESC"}));
  EXPECT_TRUE(ld->hay_vinculos_HAZ);
  EXPECT_FALSE(ld->hay_condicionantes_KVE);
  // The predicate tells the selector from the factors: F5A conditions the same INOM but does not
  // choose among factors.
  EXPECT_TRUE(EsFuenteDeFactorConSelector(sel));
  EXPECT_FALSE(EsFuenteDeFactorConSelector(f5));
  EXPECT_FALSE(EsFuenteDeFactorConSelector(fac));
  const std::string traza = Traza();
  // The traced n_a_c is the list length before the new link is added: 0 for the first setting of
  // SEC, 2 for KS as the third of FAC.
  EXPECT_NE(traza.find("EstableceVinculoHAZ,pac=RG,aac=SEC\r\nn_a_c=0\r\n"), std::string::npos) << traza;
  EXPECT_NE(traza.find("EstableceVinculoHAZ,pac=KS,aac=FAC\r\nn_a_c=2\r\n"), std::string::npos) << traza;
  // Recording again adds no duplicate.
  EXPECT_TRUE(EstableceVinculoHAZ(rg, "FAC"));
  // The repeated link returned true but left the count at 3, so linking can be run more than once.
  // A name that is not found returns false, here without a box.
  EXPECT_EQ(fac->num_ajustes_condicionadosHAZ, 3);
  EXPECT_FALSE(EstableceVinculoHAZ(rg, "NO_HAY"));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // A factor link on a device of another family is reported.
  ld->tipo_equipo = TIPO_KVE;
  ConFactor("OTRO", DFLOAT_CON_FAC, {"FAC"}, {}, LIMITES_FLOAT{0.1f, 30.0f, 0.01f, 1.0f, 2});
  EstableceVinculosAjustes(ld);
  EXPECT_TRUE(HayCaja("p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ"));
}

// Ordinary settings are multiplied by the ratio of new to old factor, or its inverse for a
// divisor, whereas a 'K' setting is given the factor itself.
TEST_F(VinculosHAZ, FactorChangeRescalesByItsRatio) {
  struct Caso {
    const char* nombre;
    NODO_AJUSTE* factor;
    float viejo, nuevo;
    float i50, rg, ks;
  };
  // FAC from 5 to 10 has ratio 2, so I50 goes from 2 to 4 and RG from 50 to 100, while KS becomes
  // 10. From 5 to 20 RG would reach 200 and stops at 150; from 5 to 0 it would be 0 and stops at
  // 0.5, while I50 is left at 0. A zero on the dividing side of the ratio gives ratio 1, so I50
  // and RG keep their values.
  const Caso casos[] = {
      {"multiplicador doble", fac, 5.0f, 10.0f, 4.0f, 100.0f, 10.0f},
      {"desde cero, razon 1", fac, 0.0f, 7.0f, 2.0f, 50.0f, 7.0f},
      {"hasta cero", fac, 5.0f, 0.0f, 0.0f, 0.5f, 0.0f},
      {"mas alla del maximo", fac, 5.0f, 20.0f, 8.0f, 150.0f, 20.0f},
      {"divisor doble", sec, 1.0f, 2.0f, 2.0f, 25.0f, 3.0f},
      {"divisor a cero, razon 1", sec, 1.0f, 0.0f, 2.0f, 50.0f, 3.0f},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (int32_t t : {0, 2}) {
      // Equal relay and PC values make the starting difference masks zero for I50 and RG in each
      // case.
      for (int32_t copia : {REMOTO, LOCAL}) {
        Pon(i50, t, copia, 2.0f);
        Pon(rg, t, copia, 50.0f);
      }
      Pon(ks, t, LOCAL, 3.0f);
      ActualizaDiferenciaAjuste(i50, t);
      ActualizaDiferenciaAjuste(rg, t);
    }
    rg->bits_valor_PC = 5u;  // table 1 stays without a value
    ventana.repintados = 0;
    NODO_AJUSTE* f = c.factor;
    Pon(f, 0, LOCAL, c.nuevo);
    AplicaFactorCondicionadosHAZ(f, 0, LOCAL, c.viejo, c.nuevo);
    for (int32_t t : {0, 2}) {
      EXPECT_FLOAT_EQ(PC(i50, t), c.i50);
      EXPECT_FLOAT_EQ(PC(rg, t), c.rg);
      EXPECT_FLOAT_EQ(PC(ks, t), c.ks);
    }
    EXPECT_EQ(rg->bits_valor_PC, 5u);
    // A 'K' setting takes the factor in every table, with or without value.
    EXPECT_EQ(ks->bits_valor_PC, 7u);
    // FAC reaches three settings and SEC just RG; the count is per setting, not per table.
    EXPECT_EQ(ventana.repintados, f == fac ? 3 : 1);
    // Every table is recounted against the relay copy.
    EXPECT_EQ(i50->bits_diff, c.i50 != 2.0f ? 5u : 0u);
    // Mask 5 is tables 0 and 2. Table 1 has no PC value to compare, and a case that leaves the
    // value unchanged gives 0.
    EXPECT_EQ(rg->bits_diff, c.rg != 50.0f ? 5u : 0u);
  }
  const std::string traza = Traza();
  // These lines come from the cases FAC 5 to 20 and 5 to 0; the numbers show the rescaled value
  // before it is brought back within the limits.
  EXPECT_NE(traza.find("ajuste RG, igualamos por arriba: 200.000000>150.000000"), std::string::npos) << traza;
  EXPECT_NE(traza.find("ajuste RG, igualamos por abajo: 0.000000<0.500000"), std::string::npos) << traza;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(VinculosHAZ, FactorValuesAndTheFactorOfAScaledSetting) {
  EXPECT_FLOAT_EQ(DameFactorAjuste(rg, LOCAL), 5.0f);
  Pon(sec, 0, LOCAL, 2.0f);
  Pon(fac, 0, REMOTO, 4.0f);
  EXPECT_FLOAT_EQ(DameFactorAjuste(rg, LOCAL), 2.5f);
  // The relay copy first: FAC 4 from the relay, SEC 2 from the PC copy.
  EXPECT_FLOAT_EQ(DameFactorAjuste(rg, REMOTO), 2.0f);
  // With both masks cleared FAC has no value in either copy, and its default of 5 is what remains.
  fac->bits_valor_PC = 0;
  fac->bits_valor_rele = 0;
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(fac, LOCAL), 5.0f);
  // Type 9 through the factor its selector chooses.
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(inom, LOCAL), 1.0f);
  PonEntero(sel, 0, LOCAL, 1);
  // INOM still stores 1.0 at this point. The 5.0 shows that its factor is worked out through the
  // selector and F5A, not read from its own value; ESC gets the same result through INOM.
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(inom, LOCAL), 5.0f);
  EXPECT_FLOAT_EQ(DameFactorAjuste(esc, LOCAL), 5.0f);
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(inom, REMOTO), 5.0f);
  // Before this the REMOTO request fell back to the PC selector at 1 and gave 5. Once the relay
  // selector holds 0 it takes precedence and leads to F1A.
  PonEntero(sel, 0, REMOTO, 0);
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(inom, REMOTO), 1.0f);
  // Values per unit: every scaled setting's factor is 1.
  ld->valores_por_unidad = true;
  for (NODO_AJUSTE* a : {i50, rg, ks, esc}) EXPECT_FLOAT_EQ(DameFactorAjuste(a, LOCAL), 1.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Follows a change down the chain SEL, INOM, ESC, with values that make each ratio visible.
TEST_F(VinculosHAZ, SelectorChangeMovesTheTypeNineSettingAndWhatItScales) {
  Pon(esc, 0, LOCAL, 2.0f);
  PonEntero(sel, 0, LOCAL, 1);
  AplicaCondicionanteHAZ(sel, 0, LOCAL, 0, 1);
  EXPECT_FLOAT_EQ(PC(inom, 0), 5.0f);
  // INOM went from 1 to 5, so ESC is multiplied by 5 and goes from 2 to 10. The two repaints are
  // one for each of them.
  EXPECT_FLOAT_EQ(PC(esc, 0), 10.0f);
  EXPECT_EQ(ventana.repintados, 2);

  // The factor now chosen changes: the type-9 setting follows, and so does
  // what it scales; the factor not chosen changes nothing.
  Pon(f5, 0, LOCAL, 6.0f);
  AplicaFactorCondicionadosHAZ(f5, 0, LOCAL, 5.0f, 6.0f);
  EXPECT_FLOAT_EQ(PC(inom, 0), 6.0f);
  // F5A from 5 to 6 is a ratio of 1.2, which takes ESC from 10 to 12.
  EXPECT_FLOAT_EQ(PC(esc, 0), 12.0f);
  // SEL still holds 1, so F1A is not the chosen factor; false tells the caller that INOM did not
  // change and that nothing needs passing on to ESC.
  EXPECT_FALSE(AplicaSelectorFactor(inom, f1, 0, LOCAL, 1.0f, 2.0f));
  AplicaFactorCondicionadosHAZ(f1, 0, LOCAL, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(PC(inom, 0), 6.0f);
  EXPECT_FLOAT_EQ(PC(esc, 0), 12.0f);
  EXPECT_EQ(ventana.repintados, 4);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A selector value no option pairs is reported and changes nothing.
  AplicaCondicionanteHAZ(sel, 0, LOCAL, 1, 7);
  EXPECT_FLOAT_EQ(PC(inom, 0), 6.0f);
  EXPECT_TRUE(HayCaja("acro_val_nue != NULL"));
  // The old selector value 1 does have a paired factor, so the report concerns the new value
  // alone.
  EXPECT_FALSE(HayCaja("acro_val_vie != NULL"));
}

// After an import, scaled settings already hold their final values, so multiplying them again
// would alter them. Values copied from a factor can be set again without that effect.
TEST_F(VinculosHAZ, ReapplicationAfterImportChangesOnlyKAndTypeNineSettings) {
  for (int32_t t = 0; t < 3; ++t) {
    Pon(i50, t, LOCAL, 2.0f);
    Pon(rg, t, LOCAL, 50.0f);
    Pon(ks, t, LOCAL, 3.0f);
  }
  Pon(esc, 0, LOCAL, 2.0f);
  // INOM is deliberately out of step: with SEL at 1 it should match F5A, which is 5.
  Pon(inom, 0, LOCAL, 3.0f);
  PonEntero(sel, 0, LOCAL, 1);

  ReaplicaCondicionadosTrasImportar(ld);  // no fileSet: nothing
  EXPECT_FLOAT_EQ(PC(ks, 1), 3.0f);
  EXPECT_FLOAT_EQ(PC(inom, 0), 3.0f);
  EXPECT_EQ(ventana.repintados, 0);

  ld->con_fileset = true;
  ReaplicaCondicionadosTrasImportar(ld);
  for (int32_t t = 0; t < 3; ++t) {
    EXPECT_FLOAT_EQ(PC(i50, t), 2.0f);
    EXPECT_FLOAT_EQ(PC(rg, t), 50.0f);
    EXPECT_FLOAT_EQ(PC(ks, t), 5.0f);
  }
  EXPECT_FLOAT_EQ(PC(inom, 0), 5.0f);
  // INOM moved from 3 to 5, yet ESC keeps 2.0: reapplication does not pass the ratio on down the
  // chain.
  EXPECT_FLOAT_EQ(PC(esc, 0), 2.0f);
  EXPECT_GT(ventana.repintados, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(VinculosHAZ, StatusFactorsFromTransformationRatioSettings) {
  auto entero = [this](const char* acro) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DINT32, false);
    // The default 99 would stand out in the products below if it were used; NADA, which has no
    // value, has to be skipped instead.
    Registro<ADIC_INT32>(a)->val_def = 99;
    return a;
  };
  NODO_AJUSTE* rt = entero("RT");
  NODO_AJUSTE* div = entero("DIV");
  NODO_AJUSTE* nada = entero("NADA");
  PonEntero(rt, 0, REMOTO, 100);
  PonEntero(div, 0, LOCAL, 4);
  // DIV differs between copies so the result shows which one is used: 2 / 4 = 0.5 comes from the
  // PC copy, while the relay copy would give 0.25.
  PonEntero(div, 0, REMOTO, 8);
  GRUPO_ESTADO* ge = prueba::GrupoEst(ld, nullptr, "EST");
  NODO_ESTADO* e = prueba::EstadoFloat(ld, ge, "I");
  // The float record attached by EstadoFloat is freed before its pointer is replaced, and the type
  // is changed to match the new record.
  std::free(e->inf_adic.p);
  e->tipo_est = EFLOAT_FAC_RTS;
  auto* r = NuevoRegistro<ADIC_EFLOATFAC>();
  e->inf_adic.p_adic_EFloatFac = r;
  r->factor = 2.0f;
  r->num_ajs_fac = 2;
  Copia(r->acros_fac[0], "RT");
  Copia(r->acros_fac[1], "NADA");  // no value in either copy: skipped
  r->num_ajs_fac_div = 2;
  Copia(r->acros_fac_div[0], "DIV");
  Copia(r->acros_fac_div[1], "NADA");
  EXPECT_FLOAT_EQ(DameFactorEstadoFacRTS(e), 0.5f);
  ld->con_rel_transf = true;
  // With con_rel_transf set the multipliers apply and the divisors do not: 2 x 100 = 200. With it
  // unset, the reverse holds.
  EXPECT_FLOAT_EQ(DameFactorEstadoFacRTS(e), 200.0f);
  PonEntero(nada, 0, LOCAL, 0);
  ld->con_rel_transf = false;
  EXPECT_FLOAT_EQ(DameFactorEstadoFacRTS(e), 0.5f);  // a zero divisor is left out

  // EFLOAT_FAC_ENUM: the factors of the option the selector holds in the
  // active table.
  NODO_AJUSTE* tipo_rt = Enum("TIPO_RT", true, 1, {0, 1, 2});
  NODO_AJUSTE* fr = prueba::AjusteFloat(ld, grp, "FR", true);
  fr->inf_adic.p_adic_float->lim.val_def = 3.0f;
  NODO_ESTADO* en = prueba::EstadoFloat(ld, ge, "V");
  std::free(en->inf_adic.p);
  en->tipo_est = EFLOAT_FAC_ENUM;
  auto* re = NuevoRegistro<ADIC_EFLOATFACENUM>();
  en->inf_adic.p_adic_EFloatFacEnum = re;
  re->factor = 2.0f;
  Copia(re->acro_selector, "TIPO_RT");
  // The first index of acros_facs is the option and the second the factor within it. Option values
  // 0, 1 and 2 coincide with their positions here. Slots left without a name add no factor.
  re->num_facs_por_opcion = 2;
  Copia(re->acros_facs[1][0], "RT");
  Copia(re->acros_facs[1][1], "FR");
  Copia(re->acros_facs[2][0], "DIV");
  // Without con_rel_transf the result is the base factor alone, although option 1 names two
  // settings.
  EXPECT_FLOAT_EQ(DameFactorEstadoFacEnum(en), 2.0f);
  ld->con_rel_transf = true;
  // Option 1 (the selector's default) in table 0: RT 100 and FR's default 3.
  EXPECT_FLOAT_EQ(DameFactorEstadoFacEnum(en), 600.0f);
  NODO_ACCION* tabla = prueba::Accion(ld, nullptr, "TABLA", A_TABLA_ACTIVA);
  tabla->inf_adic.p_adic_ATablaActiva = NuevoRegistro<ADIC_ATABLAACTIVA>();
  // Makes table 2 the active one. There the selector holds 1 in the relay copy and FR has its own
  // PC value, so the result becomes 2 x 100 x 0.5 = 100 instead of using FR's default.
  tabla->inf_adic.p_adic_ATablaActiva->eco_rele = 2;
  ld->p_acc_tabla_activa = tabla;
  PonEntero(tipo_rt, 2, REMOTO, 1);
  Pon(fr, 2, LOCAL, 0.5f);
  EXPECT_FLOAT_EQ(DameFactorEstadoFacEnum(en), 100.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // An option without factors: the bare base factor... and an unknown value
  // is reported.
  PonEntero(tipo_rt, 2, LOCAL, 5);
  // The PC value 5 is read ahead of the relay's valid 1; as no option has that value, no factor is
  // applied and the base 2 remains.
  EXPECT_FLOAT_EQ(DameFactorEstadoFacEnum(en), 2.0f);
  EXPECT_TRUE(HayCaja("ind_op >= 0"));
  // The status tree was built here without a parent group, and the test releases it itself.
  LiberaArbolEstado(ge);
}

// A profile whose links loop, whose divisor is 0, whose names point nowhere
// and whose factor conditions more settings than a list holds: every fault is
// reported and nothing runs away.
TEST_F(VinculosHAZ, FaultyProfileIsReportedAndNeverRunsAway) {
  // A and B multiply each other. Their limits, 0 to 1000, are wide enough that a runaway product
  // would show up instead of being held at a maximum.
  NODO_AJUSTE* a = ConFactor("A", DFLOAT_CON_FAC_RG_FIX, {"B"}, {}, LIMITES_FLOAT{0.0f, 1000.0f, 0.01f, 1.0f, 2},
                             0, false);
  NODO_AJUSTE* b = ConFactor("B", DFLOAT_CON_FAC_RG_FIX, {"A"}, {}, LIMITES_FLOAT{0.0f, 1000.0f, 0.01f, 1.0f, 2},
                             0, false);
  // With SEL at 0, S9A resolves to S9B and S9B back to S9A, so evaluating either one never reaches
  // a plain factor.
  NODO_AJUSTE* s9a = ConSelector("S9A", "SEL", {{0, "S9B"}});
  ConSelector("S9B", "SEL", {{0, "S9A"}});
  Factor("CERO", 0.0f);
  NODO_AJUSTE* div0 = ConFactor("DIV0", DFLOAT_CON_FAC, {"FAC"}, {"CERO", "SEC"}, LIMITES_FLOAT{0, 30, 0.01f, 1, 2});
  NODO_AJUSTE* perdido = ConFactor("PERDIDO", DFLOAT_CON_FAC, {"NO_HAY"}, {}, LIMITES_FLOAT{0, 30, 0.01f, 1, 2});
  std::vector<NODO_AJUSTE*> muchos;
  // INOM took the first slot of F1A's list in SetUp, so the settings of this loop up to the next
  // to last fill the list and the final one finds no room.
  for (int k = 0; k < MAX_AJUSTES_CONDICIONADOS; ++k) {
    muchos.push_back(
        ConFactor(("M" + std::to_string(k)).c_str(), DFLOAT_CON_FAC, {"F1A"}, {}, LIMITES_FLOAT{0, 30, 0.01f, 1, 2}));
  }
  EstableceVinculosAjustes(ld);
  // F1A already conditions INOM: the 128th of M is the list's 129th.
  EXPECT_EQ(f1->num_ajustes_condicionadosHAZ, MAX_AJUSTES_CONDICIONADOS);
  EXPECT_EQ(f1->p_ajustes_condicionadosHAZ[MAX_AJUSTES_CONDICIONADOS - 1], muchos[MAX_AJUSTES_CONDICIONADOS - 2]);
  EXPECT_TRUE(HayCaja("num_ajustes_condicionadosHAZ < MAX_AJUSTES_CONDICIONADOS"));
  EXPECT_EQ(Lista(a, false), std::vector<std::string>{"B"});
  EXPECT_EQ(Lista(b, false), std::vector<std::string>{"A"});

  // The loop A -> B -> A stops where it closes.
  Pon(a, 0, LOCAL, 1.0f);
  Pon(b, 0, LOCAL, 1.0f);
  // A is not given its new value beforehand, so the 2.0 read from it later has come round through
  // B. B goes from 1 to 2, A is rescaled by the same ratio, and the chain stops there; another
  // round would take B to 4.
  AplicaFactorCondicionadosHAZ(a, 0, LOCAL, 1.0f, 2.0f);
  EXPECT_FLOAT_EQ(PC(b, 0), 2.0f);
  EXPECT_FLOAT_EQ(PC(a, 0), 2.0f);
  EXPECT_TRUE(HayCaja("ajuste ya presente en la cadena de vinculos"));
  EXPECT_NE(Traza().find("Vinculo circular en el ajuste A"), std::string::npos);

  // Two type-9 settings choosing each other.
  const std::size_t cajas = TextosCajas().size();
  // The cycle yields the neutral factor 1.0 and a single extra box, so the recursion ends at the
  // first repeat.
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(s9a, LOCAL), 1.0f);
  EXPECT_EQ(TextosCajas().size(), cajas + 1);

  // A zero divisor is reported and left out; a missing name is shown.
  EXPECT_FLOAT_EQ(DameFactorAjuste(div0, LOCAL), 5.0f);
  EXPECT_TRUE(HayCaja("fac_aux != 0.0f"));
  EXPECT_FLOAT_EQ(DameFactorAjuste(perdido, LOCAL), 1.0f);
  EXPECT_TRUE(HayCaja("No se encuentra ajuste, acro=NO_HAY"));
  PonValorPorDefecto(div0, 0, 3, true, false);
  // The base 1 is multiplied by FAC's 5 and divided by SEC's 1, with CERO left out of the
  // division.
  EXPECT_FLOAT_EQ(PC(div0, 2), 5.0f);

  // The full list still propagates.
  for (NODO_AJUSTE* m : muchos) Pon(m, 1, LOCAL, 1.0f);
  AplicaFactorCondicionadosHAZ(f1, 0, LOCAL, 1.0f, 3.0f);
  // The last linked setting triples in table 1 although the factor changed at table 0, while the
  // refused one keeps 1.0 because propagation walks the recorded list.
  EXPECT_FLOAT_EQ(PC(muchos[MAX_AJUSTES_CONDICIONADOS - 2], 1), 3.0f);
  EXPECT_FLOAT_EQ(PC(muchos.back(), 1), 1.0f);
}

TEST_F(Vinculos, UnitListRefusesItsHundredTwentyNinthSetting) {
  NODO_AJUSTE* sel = Selector("SEL");
  // The inclusive bound creates one setting more than the list holds.
  for (int k = 0; k <= MAX_AJUSTES_CONDICIONADOS; ++k) UnidBit(("R" + std::to_string(k)).c_str(), "SEL");
  EstableceVinculosAjustes(ld);
  EXPECT_EQ(sel->num_ajustes_condicionados8KVE, MAX_AJUSTES_CONDICIONADOS);
  // The full list, and the link that could not be made.
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_TRUE(HayCaja("num_ajustes_condicionados8KVE < MAX_AJUSTES_CONDICIONADOS"));
  EXPECT_TRUE(HayCaja("FALSE"));
  PonEntero(sel, 0, LOCAL, 1);
  AplicaCondicionante8KVE(sel, 0, LOCAL, 0, 1);
  // None of these settings has a PC value, yet the window is told once for each linked one; the
  // refused setting adds no message.
  EXPECT_EQ(ventana.repintados, MAX_AJUSTES_CONDICIONADOS);
}

// ---- the sample profiles ----------------------------------------------------------

// The settings tree of a sample profile, each setting read from its packed
// block as the device builder reads it.
void CopiaArbol(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* destino, const GRUPO_AJUSTES_PRC* origen) {
  // Walks the packed tree depth first and keeps the profile's order, which also determines the
  // order of the links recorded later.
  for (int32_t k = 0; k < origen->num_elems; ++k) {
    const ELEM_AGR& e = origen->p_elems[k];
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      const auto* g = static_cast<const GRUPO_AJUSTES_PRC*>(e.p);
      // The new group is created before descending, so its children have a parent to hang from.
      CopiaArbol(ld, prueba::GrupoAju(ld, destino, g->acro), g);
      continue;
    }
    const auto* prc = static_cast<const AJUSTE_PRC*>(e.p);
    // Whether the setting has tables must be settled here, because Copias(a) below depends on it
    // for sizing the value areas.
    NODO_AJUSTE* a = prueba::Ajuste(ld, destino, prc->acro_aju, prc->tipo_aj, prc->tiene_tablas != 0);
    std::vector<uint8_t> bloque;
    // The record goes through its byte form and back, so the test covers the packed layout as well
    // as the links. The block lasts for one iteration, with tam as its length.
    const int32_t tam = ConvierteInfoAdicAjustePrc(bloque, prc);
    EXPECT_TRUE(LeeInfoAdicAjuste(prc->tipo_aj, bloque.data(), tam, Copias(a), &a->inf_adic, ld)) << prc->acro_aju;
  }
}

class VinculosMuestra : public prueba::PruebaConEntorno {
 protected:
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  // Family and table count are set before the tree is copied, since the copy sizes values from
  // them, and linking comes last because it looks up names across the whole tree.
  void Construye(const char* perfil, int32_t tipo_equipo, int32_t n_tablas) {
    auto cab = prueba::LeeCabeceraFichero(prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/" +
                                          perfil);
    ASSERT_TRUE(cab);
    ld = CreaLD();
    ld->tipo_equipo = tipo_equipo;
    ld->n_tablas = n_tablas;
    // CopiaArbol copies the contents of a group but not the group itself, so the root is created
    // separately.
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, cab->p_raiz_ajustes->acro);
    CopiaArbol(ld, ld->p_grp_ajs, cab->p_raiz_ajustes);
    EstableceVinculosAjustes(ld);
  }
  NODO_AJUSTE* A(const char* acro) { return BuscaAjustePorAcronimo(acro, ld->p_grp_ajs); }

  LOGICAL_DEVICE* ld = nullptr;
};

TEST_F(VinculosMuestra, KveSampleLinksItsUnitSelectors) {
  Construye("AKVE3000.prp", TIPO_KVE, 2);
  EXPECT_EQ(Lista(A("SEL_UNID_I"), true), (std::vector<std::string>{"D87_ARR", "D87_ESCALON"}));
  for (const char* sel : {"SELFASEA", "SELFASEB", "SELFASEC", "SELCANAL1", "SELCANAL8"}) {
    EXPECT_EQ(Lista(A(sel), true), std::vector<std::string>{"D87_PEND"}) << sel;
  }
  // This selector exists in the profile but no setting names it, so it must not be flagged as a
  // conditioner.
  EXPECT_FALSE(A("SEL_UNID_V")->condiciona_ajustes8KVE);
  EXPECT_EQ(A("D87_PEND")->inf_adic.p_adic_float_UNID3FASES->num_selectores, 8);
  EXPECT_TRUE(ld->hay_condicionantes_KVE);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // Defaults by unit, then a selector change in table 1.
  NODO_AJUSTE* arr = A("D87_ARR");
  NODO_AJUSTE* pend = A("D87_PEND");
  PonValorPorDefecto(arr, 0, 2, true, false);
  PonValorPorDefecto(pend, 0, 2, true, false);
  // No selector value is stored yet, so both settings take the default of the unit their
  // selectors' own defaults lead to.
  EXPECT_FLOAT_EQ(PC(arr, 1), 0.3f);
  EXPECT_FLOAT_EQ(PC(pend, 1), 30.0f);
  NODO_AJUSTE* unid = A("SEL_UNID_I");
  PonEntero(unid, 1, LOCAL, 1);
  AplicaCondicionante8KVE(unid, 1, LOCAL, 0, 1);
  EXPECT_FLOAT_EQ(PC(arr, 0), 0.3f);
  // Changing the unit in table 1 writes that unit's default, 0.0003 in place of 0.3, while table 0
  // keeps its value.
  EXPECT_FLOAT_EQ(PC(arr, 1), 0.0003f);
  EXPECT_EQ(PCEntero(A("D87_ESCALON"), 1), 0);  // no PC value: untouched
  // Every phase on channel 1, whose unit goes to 1.
  for (const char* f : {"SELFASEA", "SELFASEB", "SELFASEC"}) PonEntero(A(f), 1, LOCAL, 1);
  PonEntero(A("SELCANAL1"), 1, LOCAL, 1);
  AplicaCondicionante8KVE(A("SELCANAL1"), 1, LOCAL, 0, 1);
  // With the phases sharing channel 1 the new unit is unambiguous, and D87_PEND goes from 30 to
  // 0.3 in table 1 alone.
  EXPECT_FLOAT_EQ(PC(pend, 1), 0.3f);
  EXPECT_FLOAT_EQ(PC(pend, 0), 30.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(VinculosMuestra, HazSampleLinksItsFactorsAndSelector) {
  // The test stores no values after building the tree, so the factors checked below come from the
  // defaults in the profile.
  Construye("WUD21000.prp", TIPO_HAZ, 4);
  EXPECT_EQ(Lista(A("FAC_INOM"), false), (std::vector<std::string>{"I50_ARR", "I50_ARR_RG"}));
  // I50_ARR_RG appears under both factors, as a multiplied setting of FAC_INOM and a divided one
  // of FAC_SECUNDARIO.
  EXPECT_EQ(Lista(A("FAC_SECUNDARIO"), false), std::vector<std::string>{"I50_ARR_RG"});
  EXPECT_EQ(Lista(A("SEL_INOM"), false), std::vector<std::string>{"I50_INOM"});
  EXPECT_EQ(Lista(A("FAC_INOM_5A"), false), std::vector<std::string>{"I50_INOM"});
  EXPECT_TRUE(ld->hay_vinculos_HAZ);
  EXPECT_FALSE(ld->hay_condicionantes_KVE);
  EXPECT_TRUE(EsFuenteDeFactorConSelector(A("SEL_INOM")));
  // I50_ARR_RG: its default 25 times FAC_INOM 5 over FAC_SECUNDARIO 1.
  EXPECT_FLOAT_EQ(DameFactorAjuste(A("I50_ARR_RG"), LOCAL), 5.0f);
  // I50_INOM: the selector's default 1 chooses FAC_INOM_5A.
  EXPECT_FLOAT_EQ(DameValorFactorAjuste(A("I50_INOM"), LOCAL), 5.0f);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
