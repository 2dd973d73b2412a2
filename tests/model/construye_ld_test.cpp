// The tree builders against profile answers made up here, so that the
// answers can disagree with the structure: a child of another kind, a level
// that does not match, a root below level 0, more concatenated settings than
// a group holds. The builders report each and build what they can.

#include "model/construye_ld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/TarsyFendral.h"
#include "model/ajustes_cid.h"
#include "model/preguntas_gestor.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// One made-up element: its kind, the level the profile gives it and its
// children.
struct Nodo {
  // Compared by the builders with the kinds they expect, such as D_GRUPO_AJUSTES or D_AJUSTE; a
  // test sets a wrong one on purpose.
  int32_t tipo;
  int32_t nivel;
  // Acronyms in profile order. An acronym may be listed here without an entry of its own in the
  // map, as "Y" is in one case below.
  std::vector<std::string> hijos;
};
// Read by the answers at the moment they are called, so a test can replace the tree after SetUp
// has installed them.
std::map<std::string, Nodo> g_arbol;
std::string g_raiz;
// The count the profile claims, which may exceed the four entries a group has room for.
int32_t g_num_concatenados = 0;

// The pointer leads into g_arbol, so it holds only until the map is replaced or cleared. An
// acronym without an entry gives nullptr, which each answer turns into its own default.
const Nodo* N(const char* acro) {
  auto it = g_arbol.find(acro);
  return it != g_arbol.end() ? &it->second : nullptr;
}
// An unknown acronym answers -1, a value below all real kinds, which is what sets off the "tipo >=
// 0" report.
int32_t Tipo(const char* a, const char*, SESION_INT*) {
  return N(a) != nullptr ? N(a)->tipo : -1;
}
// An unknown acronym answers 0, the level a root should have, so a missing root is reported for
// its kind alone and not for its level too.
int32_t Nivel(const char* a, const char*, SESION_INT*) {
  return N(a) != nullptr ? N(a)->nivel : 0;
}
int32_t NumHijos(const char* a, const char*, SESION_INT*) {
  return N(a) != nullptr ? static_cast<int32_t>(N(a)->hijos.size()) : 0;
}
// Packs the acronyms one after another, each closed by a NUL, with one more NUL ending the list:
// "G1" and "G2" give 7 bytes, and a group without children gives a single NUL. The buffer comes
// from malloc and passes to the caller.
char* Hijos(const char* a, const char*, SESION_INT*) {
  std::string b;
  if (N(a) != nullptr) {
    for (const std::string& h : N(a)->hijos) b.append(h).push_back('\0');
  }
  auto* p = static_cast<char*>(std::malloc(b.size() + 1));
  std::memcpy(p, b.data(), b.size());
  p[b.size()] = '\0';
  return p;
}
// An empty g_raiz writes an empty acronym and returns false, which is how a test says that the
// profile has no root.
bool Raiz(char* a, std::size_t n, const char*, SESION_INT*) {
  std::snprintf(a, n, "%s", g_raiz.c_str());
  return !g_raiz.empty();
}
// The two prefixes differ so that a builder that swapped the texts would be caught.
void Textos(char* t, std::size_t n, char* t2, std::size_t n2, const char* a, const char*, SESION_INT*) {
  std::snprintf(t, n, "T:%s", a);
  std::snprintf(t2, n2, "L:%s", a);
}
uint8_t* Copia(const prueba::Bloque& b, int32_t* tam) {
  *tam = static_cast<int32_t>(b.bytes().size());
  // The extra byte keeps the request above zero even for an empty block; it is not counted in tam.
  auto* p = static_cast<uint8_t*>(std::malloc(b.bytes().size() + 1));
  std::memcpy(p, b.bytes().data(), b.bytes().size());
  return p;
}

// One set of functions serves the settings, status and action trees alike. Only the kinds stored
// in g_arbol tell them apart, so a test must fill the map with the kinds of the tree it builds.
PREGUNTAS_GESTOR Inventadas() {
  PREGUNTAS_GESTOR g;
  g.RaizAjustes = Raiz;
  g.RaizEstado = Raiz;
  g.RaizAcciones = Raiz;
  g.TipoElementoAjustes = Tipo;
  g.TipoElementoEstado = Tipo;
  g.TipoElementoAcciones = Tipo;
  g.NivelAjuste = Nivel;
  g.NivelEstado = Nivel;
  g.NivelAccion = Nivel;
  g.NumHijosGrupoAjustes = NumHijos;
  g.NumHijosGrupoEstado = NumHijos;
  g.NumHijosGrupoAcciones = NumHijos;
  g.HijosGrupoAjustes = Hijos;
  g.HijosGrupoEstado = Hijos;
  g.HijosGrupoAcciones = Hijos;
  g.TextosGrupoAjustes = Textos;
  g.TextosGrupoEstado = Textos;
  g.TextoGrupoAcciones = [](char* t, std::size_t n, const char* a, const char*, SESION_INT*) {
    std::snprintf(t, n, "T:%s", a);
  };
  // Differs from the 6 of the action groups, so an attribute taken from the wrong answer would
  // show.
  g.AtributoGrupoEstado = [](const char*, const char*, SESION_INT*) { return int32_t{5}; };
  g.AtributoGrupoAcciones = [](const char*, const char*, SESION_INT*) { return int32_t{6}; };
  g.ElementosGrupoEstado = [](int32_t* num, char (*acros)[96], uint8_t* flags, const char*, const char*,
                              SESION_INT*) {
    // Never more than the four a group holds are written.
    for (int32_t i = 0; i < g_num_concatenados && i < 4; ++i) {
      // The names C0 to C3 and the alternating flags 0, 1, 0, 1 let a test check each position
      // separately.
      std::snprintf(acros[i], 96, "C%d", i);
      flags[i] = static_cast<uint8_t>(i % 2);
    }
    *num = g_num_concatenados;
  };
  g.AtributoAjuste = [](const char*, const char*, SESION_INT*) { return int32_t{DBOOL}; };
  g.AdicAjuste = [](int32_t* tam, const char*, const char*, SESION_INT*) {
    return Copia(prueba::Bloque().T("No").T("Sí").B(1), tam);
  };
  g.TipoEstado = [](const char*, const char*, SESION_INT*) { return int32_t{EBIT_BMP}; };
  g.AdicEstado = [](int32_t* tam, const char*, const char*, SESION_INT*) {
    return Copia(prueba::Bloque().I(1).I(2), tam);
  };
  g.CodigoAccion = [](const char*, const char*, SESION_INT*) { return int32_t{A_BIT_ECO}; };
  g.AdicAccion = [](int32_t* tam, const char* a, const char*, SESION_INT*) {
    return Copia(prueba::Bloque().T(a).T("Texto").T("").I(0).T("Uno").T("Cero"), tam);
  };
  return g;
}

class ConstruyeArboles : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    FijaPreguntasGestor(Inventadas());
    ld_ = CreaLD();
    std::snprintf(ld_->clave_LD, sizeof ld_->clave_LD, "%s", "001.X");
    ld_->n_tablas = 1;
  }
  // The answers and the tree are globals, so whatever a test leaves in them would reach the next
  // one. The program pointer is reset because a test may have registered a local object, which is
  // already gone when this runs.
  void TearDown() override {
    LiberaLD(ld_);
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    g_arbol.clear();
    g_raiz.clear();
    g_num_concatenados = 0;
    FijaTarsyFendralPrograma(nullptr);
    PruebaConEntorno::TearDown();
  }
  // Returns the condition of each assertion box shown since the last call, in order, and then
  // clears the host so that the next call starts from none. A box without the marker is returned
  // whole, so an unexpected message makes the comparison fail instead of vanishing.
  std::vector<std::string> Aserciones() {
    std::vector<std::string> a;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& c : TextosCajas()) {
      const std::size_t i = c.find(marca);
      a.push_back(i != std::string::npos ? c.substr(i + marca.size()) : c);
    }
    host().Clear();
    return a;
  }
  LOGICAL_DEVICE* ld_ = nullptr;
};

// "AJS" with its groups and settings as a text: acronym, order and level of
// each node, children in brackets.
std::string Describe(const GRUPO_AJUSTES* g) {
  std::string s = std::string(g->acro_agr_ajs) + "/" + std::to_string(g->orden) + "/" + std::to_string(g->nivel) + "[";
  for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
    const ELEM_AGR& h = g->hijos[i];
    if (i > 0) s += " ";
    // The child pointer carries no type, so tipo must be read before the cast.
    if (h.tipo == D_GRUPO_AJUSTES) {
      s += Describe(static_cast<const GRUPO_AJUSTES*>(h.p));
    } else {
      const auto* a = static_cast<const NODO_AJUSTE*>(h.p);
      s += std::string(a->acro_aju) + "/" + std::to_string(a->orden) + "/" + std::to_string(a->nivel);
      // A wrong back pointer changes the text, so comparing the descriptions checks the parents of
      // the settings as well.
      if (a->p_grp_aju != g) s += "!padre";
    }
  }
  return s + "]";
}

TEST_F(ConstruyeArboles, SettingsTreesAsTheAnswersGiveThem) {
  struct Caso {
    const char* nombre;
    std::map<std::string, Nodo> arbol;
    const char* arbol_hecho;
    std::vector<std::string> informes;
  };
  // In "child of another kind", X and Y each stand first in their group and are dropped, yet G1
  // and A1 keep order 1, their place in the profile. In "group at another level", G1 answers 3
  // where 1 is expected; the node keeps the 3, and A1, with the 2 its depth calls for, adds no
  // report.
  const Caso casos[] = {
      {"whole",
       {{"AJS", {D_GRUPO_AJUSTES, 0, {"G1", "G2"}}},
        {"G1", {D_GRUPO_AJUSTES, 1, {"A1", "A2"}}},
        {"G2", {D_GRUPO_AJUSTES, 1, {}}},
        {"A1", {D_AJUSTE, 2, {}}},
        {"A2", {D_AJUSTE, 2, {}}}},
       "AJS/0/0[G1/0/1[A1/0/2 A2/1/2] G2/1/1[]]",
       {}},
      // A child of another kind is reported and not hung; the others keep
      // their places in the profile as their order.
      {"child of another kind",
       {{"AJS", {D_GRUPO_AJUSTES, 0, {"X", "G1"}}},
        {"X", {D_ESTADO, 1, {}}},
        {"G1", {D_GRUPO_AJUSTES, 1, {"Y", "A1"}}},
        {"A1", {D_AJUSTE, 2, {}}}},
       "AJS/0/0[G1/1/1[A1/1/2]]",
       {"FALSE", "FALSE"}},
      {"group at another level",
       {{"AJS", {D_GRUPO_AJUSTES, 0, {"G1"}}},
        {"G1", {D_GRUPO_AJUSTES, 3, {"A1"}}},
        {"A1", {D_AJUSTE, 2, {}}}},
       "AJS/0/0[G1/0/3[A1/0/2]]",
       {"nivel == nivel_par", "nivel_loc == p_grp_ajs->nivel"}},
      {"root below level 0",
       {{"AJS", {D_GRUPO_AJUSTES, 1, {}}}},
       "AJS/0/1[]",
       {"nivel == nivel_par", "nivel == 0", "nivel_loc == p_grp_ajs->nivel"}},
      {"root of a setting's kind",
       {{"AJS", {D_AJUSTE, 0, {}}}},
       "AJS/0/0[]",
       {"tipo == D_GRUPO_AJUSTES"}},
      {"root the profile lacks",
       {},
       "/0/0[]",
       {"tipo >= 0", "tipo == D_GRUPO_AJUSTES"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Must be set before the build, because the answers look in these globals while the tree is
    // being built.
    g_arbol = c.arbol;
    g_raiz = "AJS";
    GRUPO_AJUSTES* raiz = ConstruyeArbolAjustes(ld_, nullptr);
    ASSERT_NE(raiz, nullptr);
    // "root the profile lacks" names its root acronym all the same.
    std::string hecho = Describe(raiz);
    // Drops the three letters of "AJS", so "AJS/0/0[]" becomes the expected "/0/0[]".
    if (std::string(c.nombre) == "root the profile lacks") hecho = hecho.substr(3);
    EXPECT_EQ(hecho, c.arbol_hecho);
    // Compares order as well as content, and empties the boxes so that the next case starts clean.
    EXPECT_EQ(Aserciones(), c.informes);
    EXPECT_EQ(raiz->p_padre, nullptr);
    EXPECT_EQ(raiz->p_LD, ld_);
    EXPECT_STREQ(raiz->texto_agr, "T:AJS");
    EXPECT_STREQ(raiz->texto2_agr, "L:AJS");
    EXPECT_FALSE(raiz->grupo_inicializado);
    LiberaArbolAjustes(raiz);
  }
  // Without a root there is no tree, and nothing to report.
  g_raiz.clear();
  EXPECT_EQ(ConstruyeArbolAjustes(ld_, nullptr), nullptr);
  EXPECT_TRUE(Aserciones().empty());
}

TEST_F(ConstruyeArboles, StatusGroupsTakeTheirAttributeAndConcatenatedSettings) {
  g_arbol = {{"EST", {D_GRUPO_ESTADO, 0, {"G1"}}},
             {"G1", {D_GRUPO_ESTADO, 1, {"E1", "E2"}}},
             {"E1", {D_ESTADO, 2, {}}},
             {"E2", {D_ESTADO, 2, {}}}};
  g_raiz = "EST";
  // None, some, exactly as many as fit, and one too many.
  for (int32_t n : {0, 2, 4, 5}) {
    SCOPED_TRACE(n);
    g_num_concatenados = n;
    GRUPO_ESTADO* raiz = ConstruyeArbolEstado(ld_, nullptr);
    ASSERT_NE(raiz, nullptr);
    // Stops the test before the cast below reads a child that might not be there.
    ASSERT_EQ(raiz->num_elems_agr_est, 1);
    const auto* g1 = static_cast<const GRUPO_ESTADO*>(raiz->hijos[0].p);
    EXPECT_EQ(g1->orden, 0);
    EXPECT_EQ(g1->atributo, 5);
    EXPECT_STREQ(g1->texto_agr, "T:G1");
    ASSERT_EQ(g1->num_elems_agr_est, 2);
    EXPECT_STREQ(static_cast<const NODO_ESTADO*>(g1->hijos[1].p)->acro_est, "E2");
    // A fifth is more than the group holds: reported, four kept.
    EXPECT_EQ(g1->num_acros_AJUSTE_concatenados, n > 4 ? 4 : n);
    for (int32_t i = 0; i < g1->num_acros_AJUSTE_concatenados; ++i) {
      EXPECT_EQ(std::string(g1->acros_AJUSTE_concatenados[i]), "C" + std::to_string(i));
      EXPECT_EQ(g1->flags_AJUSTE_concatenados[i], i % 2 == 1);
    }
    const std::vector<std::string> a = Aserciones();
    // At 5 both EST and G1 receive the same excessive count, hence two reports.
    EXPECT_EQ(a.size(), n > 4 ? 2u : 0u) << testing::PrintToString(a);  // once per group
    LiberaArbolEstado(raiz);
  }
}

TEST_F(ConstruyeArboles, ActionGroupsTakeTheirTextAndAttribute) {
  // A plain action stands before a group, so the checks below show that mixed children keep their
  // order and their kinds.
  g_arbol = {{"ACS", {D_GRUPO_ACCIONES, 0, {"R1", "G1"}}},
             {"R1", {D_ACCION, 1, {}}},
             {"G1", {D_GRUPO_ACCIONES, 1, {"R2"}}},
             {"R2", {D_ACCION, 2, {}}}};
  g_raiz = "ACS";
  GRUPO_ACCIONES* raiz = ConstruyeArbolAcciones(ld_, nullptr);
  ASSERT_NE(raiz, nullptr);
  EXPECT_STREQ(raiz->texto_agr, "T:ACS");
  EXPECT_EQ(raiz->atributo, 6);
  ASSERT_EQ(raiz->num_elems_agr_acs, 2);
  EXPECT_EQ(raiz->hijos[0].tipo, D_ACCION);
  EXPECT_EQ(raiz->hijos[1].tipo, D_GRUPO_ACCIONES);
  const auto* g1 = static_cast<const GRUPO_ACCIONES*>(raiz->hijos[1].p);
  EXPECT_EQ(g1->p_padre, raiz);
  EXPECT_EQ(g1->nivel, 1);
  EXPECT_STREQ(static_cast<const NODO_ACCION*>(g1->hijos[0].p)->acro_acc, "R2");
  EXPECT_TRUE(Aserciones().empty());
  LiberaArbolAcciones(raiz);
}

// Running out of memory inside a group frees what the group had built.
TEST_F(ConstruyeArboles, AGroupThatRunsOutOfMemoryLeavesNothing) {
  g_arbol = {{"AJS", {D_GRUPO_AJUSTES, 0, {"G1", "G2"}}},
             {"G1", {D_GRUPO_AJUSTES, 1, {"A1"}}},
             {"G2", {D_GRUPO_AJUSTES, 1, {"A2"}}},
             {"A1", {D_AJUSTE, 2, {}}},
             {"A2", {D_AJUSTE, 2, {}}}};
  g_raiz = "AJS";
  // The root, its children, G1, its children, G2, its children.
  for (int64_t n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // Set again on each pass, so that the nth allocation of this build is the one that fails.
    FijaFalloAsignacionConstruccion(n);
    EXPECT_EQ(ConstruyeArbolAjustes(ld_, nullptr), nullptr);
    EXPECT_EQ(Aserciones().size(), 1u);
  }
  // One past the six allocations the tree needs, so the build completes; this also shows that the
  // loop above covered them all.
  FijaFalloAsignacionConstruccion(7);
  GRUPO_AJUSTES* raiz = ConstruyeArbolAjustes(ld_, nullptr);
  // Switched off before the assertion, so that a failure there cannot leave it armed for later
  // tests.
  FijaFalloAsignacionConstruccion(0);
  ASSERT_NE(raiz, nullptr);
  LiberaArbolAjustes(raiz);
}

// The companion CID tool's settings are the device's only while the tool's
// full parameter set is in force.
TEST_F(ConstruyeArboles, CidSettingsFollowTheCompanionToolsParameters) {
  // No program is registered yet, and the flag stays false.
  LeeAjustesDesdeCSVdeCID(ld_);
  EXPECT_FALSE(ld_->leidos_ajustes_cid);
  TarsyFendral fendral;
  FijaTarsyFendralPrograma(&fendral);
  fendral.PonSoloIdioma();
  // Raised by hand, so that the check below proves the call lowers it and does not merely leave it
  // alone.
  ld_->leidos_ajustes_cid = true;
  LeeAjustesDesdeCSVdeCID(ld_);
  EXPECT_FALSE(ld_->leidos_ajustes_cid);
  fendral.PonParametrosCompletos();
  LeeAjustesDesdeCSVdeCID(ld_);
  EXPECT_TRUE(ld_->leidos_ajustes_cid);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
