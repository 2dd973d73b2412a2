// The finishing steps of the device build: group summaries (numbering of
// equal rows, common unit and information text, table counts), the settings
// shown with status elements, and the texts that name magnitudes and signals.

#include "model/resumenes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/preguntas_gestor.h"
#include "model/texto_info_ajuste.h"
#include "platform/text_encoding.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Copia;
namespace fs = std::filesystem;

// n counts pieces, not bytes. In UTF-8 "ñ" takes two bytes, so Repite("ñ", 63) gives 126 bytes;
// the length cases below depend on that difference.
std::string Repite(const char* trozo, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += trozo;
  return s;
}

// A device with a settings root "AJS" holding a unit selector SEL and the
// group under test "AJS\G", a status root, and the units V/kV and A.
class Resumenes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    CreaDispositivo();
  }
  // The device goes first. Then the manager questions and the numbering flag, which are set
  // through free functions rather than in the fixture, return to their defaults so that a test
  // that changed them does not affect the next one.
  void TearDown() override {
    LiberaDispositivo();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaNombresEstadoConNumero(false);
    PruebaConEntorno::TearDown();
  }
  // SEL sits in the root and not in the group under test, so a summary of grp does not count it.
  // The unit list is lent by the fixture: each device built here points to the same unidades_, and
  // LiberaDispositivo must take the pointer back.
  void CreaDispositivo() {
    ld = CreaLD();
    ld->n_tablas = 2;
    ld->cur_tab = 0;
    ld->p_unidades = &unidades_;
    Copia(ld->clave_LD, "001.EQUIPO");
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    prueba::AjusteEnum(ld, ld->p_grp_ajs, "SEL", DDWORDENUM, 2);
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    Copia(grp->texto_agr, "Grupo");
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  }
  // Both kinds of borrowed pointer are cleared before LiberaLD: the unit list, which is a member
  // of the fixture, and the CID links, which the table count test points at a plain int. The
  // settings are gathered first because the links hang from nodes that LiberaLD frees.
  void LiberaDispositivo() {
    ld->p_unidades = nullptr;  // the list is the test's
    std::vector<NODO_AJUSTE*> ajustes;
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    for (NODO_AJUSTE* a : ajustes) a->p_cid_tk = nullptr;  // stand-ins, not the exchange's entries
    LiberaLD(ld);
  }
  // A fresh device and no boxes, for the next case of a table.
  void NuevoDispositivo() {
    // The old device is freed before ld is overwritten, and the boxes are cleared last so that
    // none raised by freeing or building counts against the next case. Pointers to groups or nodes
    // of the old tree are dangling after this call.
    LiberaDispositivo();
    CreaDispositivo();
    host().Clear();
  }

  // The settings made here share the acronym "F", which is enough for summaries that go by
  // position. A test that looks settings up by acronym has to rename them, as Concatenados does.
  NODO_AJUSTE* Float(GRUPO_AJUSTES* g, const char* texto, const char* unidad = "V", bool tablas = false,
                     int32_t tipo = DFLOAT) {
    NODO_AJUSTE* a = prueba::AjusteFloat(ld, g, "F", tablas, 2, 0, tipo);
    Copia(a->texto, texto);
    Copia(a->acro_unids, unidad);
    return a;
  }
  // A setting whose unit the selector SEL chooses.
  NODO_AJUSTE* UnidBit(GRUPO_AJUSTES* g) {
    // Limits and units run in parallel: index 0 is V with 0 to 10, index 1 is kV with 0 to 1. The
    // two value buffers hold four bytes for each of two tables, so they must grow if
    // CreaDispositivo sets a larger n_tablas.
    NODO_AJUSTE* a = prueba::Ajuste(ld, g, "UB", DFLOAT_CON_UNIDBIT, true);
    auto* r = NuevoRegistro<ADIC_FLOAT_UNIDBIT>();
    r->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
    r->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.01f, 0.5f, 2};
    Copia(r->acro_unid_bit, "SEL");
    Copia(r->unids[0], "V");
    Copia(r->unids[1], "kV");
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4 * 2);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4 * 2);
    a->inf_adic.p_adic_float_UNIDBIT = r;
    Copia(a->texto, "Umbral");
    return a;
  }
  // Gives the texts of the direct settings in child order. Sub-groups are skipped, so an expected
  // list has no place for them, and an entry of type D_AJUSTE must hold a node.
  std::vector<std::string> Textos(const GRUPO_AJUSTES* g) const {
    std::vector<std::string> t;
    for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
      if (g->hijos[i].tipo == D_AJUSTE) t.push_back(static_cast<NODO_AJUSTE*>(g->hijos[i].p)->texto);
    }
    return t;
  }
  // What the information summary must hold for these settings, whatever
  // their information texts are: the first text (cut to the buffer), common
  // when every text equals it and it is not empty.
  void CompruebaInfo(const GRUPO_AJUSTES* g, const std::vector<NODO_AJUSTE*>& ajustes) {
    // Needs the settings in the order the summary visits them, since the first one supplies the
    // buffer. The texts are compared whole, before the cut: two long texts that differ only beyond
    // the buffer's end are not common. A failed ASSERT here leaves this helper, not the calling
    // test.
    ASSERT_FALSE(ajustes.empty());
    const std::string primero = TextoInfoAjuste(ajustes[0], 0);
    bool iguales = true;
    for (NODO_AJUSTE* a : ajustes) iguales = iguales && TextoInfoAjuste(a, 0) == primero;
    std::string buffer = primero;
    // One byte is kept for the terminator, and the cut falls between characters, so the expected
    // text can be shorter than the buffer allows.
    platform::TruncateUtf8Bytes(buffer, sizeof g->buffer_INFADIC - 1);
    EXPECT_EQ(g->buffer_INFADIC, buffer);
    EXPECT_EQ(g->tiene_inf_colec_INFADIC, iguales && !primero.empty());
  }

  // Both are replaced by NuevoDispositivo; grp is a node of ld's tree and is freed with it.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;

 private:
  // Builds a unit from name and factor pairs, the name also serving as the text. With V at 1 and
  // kV at 1000, a kV range stands for a thousand of the base unit. The list must fit in the tramos
  // array, as it is filled without a bound.
  static UNIDAD_TRAMOS Unidad(std::initializer_list<std::pair<const char*, float>> tramos) {
    UNIDAD_TRAMOS u{};
    for (const auto& [nombre, factor] : tramos) {
      tramo_unidad& t = u.tramos[u.num_tramos++];
      Copia(t.nombre, nombre);
      Copia(t.texto, nombre);
      t.factor = factor;
    }
    return u;
  }
  // unidades_ points into tramos_, and its 2 is the number of entries there; change both together.
  UNIDAD_TRAMOS tramos_[2] = {Unidad({{"V", 1.0f}, {"kV", 1000.0f}}), Unidad({{"A", 1.0f}})};
  LISTA_UNIDADES unidades_{2, tramos_};
};

// ---- numbering of equal rows --------------------------------------------------

TEST_F(Resumenes, FourOrMoreEqualSettingsAreNumbered) {
  // Numbering needs at least four children, all of them settings, with the same type and the same
  // text. One sub-group, before or after the settings, or one different type or text leaves the
  // whole group as it was.
  struct Hijo {
    int32_t tipo;  // -1: a sub-group
    std::string texto;
  };
  struct Caso {
    const char* caso;
    std::vector<Hijo> hijos;
    std::vector<std::string> esperados;
  };
  // These lengths test the two ways a suffix can fail to fit in 127 bytes. With 127 one-byte
  // letters, 125 stay and "|1" fills the field. With 126 bytes of "ñ", cutting at 125 would split
  // a character, so 62 of them (124 bytes) stay and the result has 126 bytes.
  const std::string x127 = Repite("x", 127);
  const std::string n63 = Repite("ñ", 63);  // 126 bytes
  const Caso casos[] = {
      {"four equal",
       {{DFLOAT, "Tiempo"}, {DFLOAT, "Tiempo"}, {DFLOAT, "Tiempo"}, {DFLOAT, "Tiempo"}},
       {"Tiempo|1", "Tiempo|2", "Tiempo|3", "Tiempo|4"}},
      {"five equal",
       {{DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}},
       {"T|1", "T|2", "T|3", "T|4", "T|5"}},
      {"three equal", {{DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}}, {"T", "T", "T"}},
      {"four and a sub-group",
       {{DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {-1, ""}},
       {"T", "T", "T", "T"}},
      {"a sub-group first",
       {{-1, ""}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}},
       {"T", "T", "T", "T"}},
      {"one type differs",
       {{DFLOAT, "T"}, {DFLOAT, "T"}, {DFACTOR_DE_FLOAT, "T"}, {DFLOAT, "T"}},
       {"T", "T", "T", "T"}},
      {"one text differs", {{DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "T"}, {DFLOAT, "U"}}, {"T", "T", "T", "U"}},
      // A full field keeps the number and loses the end of its text.
      {"127 bytes",
       {{DFLOAT, x127}, {DFLOAT, x127}, {DFLOAT, x127}, {DFLOAT, x127}},
       {Repite("x", 125) + "|1", Repite("x", 125) + "|2", Repite("x", 125) + "|3", Repite("x", 125) + "|4"}},
      // ... never inside a character.
      {"126 bytes of two-byte characters",
       {{DFLOAT, n63}, {DFLOAT, n63}, {DFLOAT, n63}, {DFLOAT, n63}},
       {Repite("ñ", 62) + "|1", Repite("ñ", 62) + "|2", Repite("ñ", 62) + "|3", Repite("ñ", 62) + "|4"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    NuevoDispositivo();
    int n = 0;
    for (const Hijo& h : c.hijos) {
      if (h.tipo < 0) {
        prueba::GrupoAju(ld, grp, "AJS\\G\\S");
      } else {
        Float(grp, h.texto.c_str(), "V", false, h.tipo);
      }
      ++n;
    }
    // The summary starts at grp itself, so the selector in the root does not mix with the children
    // of the case.
    InicializaInformacionColectiva(grp);
    EXPECT_EQ(Textos(grp), c.esperados);
    // Strictly less, because the field also holds the terminator.
    for (const std::string& t : Textos(grp)) EXPECT_LT(t.size(), sizeof(NODO_AJUSTE::texto));
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// Starting at the root shows that the walk goes down into sub-groups. Each group is judged by its
// own children: the fifth "Zona" lies beside a sub-group, so it neither takes a number nor
// continues the count of the four below.
TEST_F(Resumenes, NumberedSettingsInASubGroupAreNumberedThere) {
  GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
  for (int i = 0; i < 4; ++i) Float(sub, "Zona");
  Float(grp, "Zona");
  InicializaInformacionColectiva(ld->p_grp_ajs);
  EXPECT_EQ(Textos(sub), (std::vector<std::string>{"Zona|1", "Zona|2", "Zona|3", "Zona|4"}));
  EXPECT_EQ(Textos(grp), std::vector<std::string>{"Zona"});
}

// ---- units and information texts --------------------------------------------

TEST_F(Resumenes, TheGroupKeepsACommonUnitOnlyWhenEverySettingHasIt) {
  // A unit chosen by a selector can change with the selector, so it rules out a common unit and
  // gives no text. In {"SEL", "V", "V"} the buffer therefore takes "V" from the second setting
  // while the flag is false; with selectors alone it ends empty.
  struct Caso {
    const char* caso;
    std::vector<const char*> unidades;  // "SEL": a unit the selector chooses
    bool comun;
    const char* buffer;
  };
  // The buffer keeps the first fixed unit even when a later one differs, so a reader must check
  // the flag before showing it as the group's unit. "Hz" is absent from the device's unit list,
  // and its own text is used.
  const Caso casos[] = {
      {"one unit", {"V", "V", "V"}, true, "V"},
      {"mixed units keep the first", {"V", "A", "V"}, false, "V"},
      {"a different unit last", {"A", "A", "V"}, false, "A"},
      {"a selector's unit", {"SEL", "V", "V"}, false, "V"},
      {"only selectors' units", {"SEL", "SEL"}, false, ""},
      {"a unit without ranges is its own text", {"Hz", "Hz"}, true, "Hz"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    NuevoDispositivo();
    std::vector<NODO_AJUSTE*> ajustes;
    for (const char* u : c.unidades) {
      ajustes.push_back(std::strcmp(u, "SEL") == 0 ? UnidBit(grp) : Float(grp, "T", u));
    }
    InicializaInformacionColectiva(grp);
    EXPECT_EQ(grp->tiene_inf_colec_UNIDS, c.comun);
    EXPECT_STREQ(grp->buffer_UINDS, c.buffer);
    // The information summary is independent of the units, so it is checked in each of these cases
    // too, against the texts the settings really give.
    CompruebaInfo(grp, ajustes);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(Resumenes, SubGroupsPassTheirCommonUnitUp) {
  struct Caso {
    const char* caso;
    std::vector<const char*> sub;    // units of the sub-group's settings
    std::vector<const char*> resto;  // units of the settings after it
    bool comun;
    const char* buffer;
  };
  const Caso casos[] = {
      {"all alike", {"V", "V"}, {"V"}, true, "V"},
      {"the sub-group's unit comes first", {"A"}, {"V"}, false, "A"},
      {"a sub-group without a common unit", {"V", "A"}, {"V"}, false, "V"},
      {"a sub-group of selectors' units", {"SEL"}, {}, false, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    NuevoDispositivo();
    // The sub-group is created before the settings of grp, so it comes first among the children
    // and its unit is met first. That is why {"A"} below and {"V"} after it leave "A" in the
    // buffer.
    GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
    for (const char* u : c.sub) std::strcmp(u, "SEL") == 0 ? UnidBit(sub) : Float(sub, "T", u);
    for (const char* u : c.resto) Float(grp, "T", u);
    InicializaInformacionColectiva(grp);
    EXPECT_EQ(grp->tiene_inf_colec_UNIDS, c.comun);
    EXPECT_STREQ(grp->buffer_UINDS, c.buffer);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// With no setting to contradict it, the unit flag stays true, while the information flag is false
// because it also requires a text that is not empty. A true unit flag can thus come with an empty
// buffer. Unlike a group of null entries, a group without children raises no box.
TEST_F(Resumenes, AnEmptyGroupEndsWithEmptyBuffers) {
  GRUPO_AJUSTES* vacio = prueba::GrupoAju(ld, grp, "AJS\\G\\V");
  Float(grp, "T");
  InicializaInformacionColectiva(grp);
  EXPECT_STREQ(vacio->buffer_UINDS, "");
  EXPECT_STREQ(vacio->buffer_INFADIC, "");
  EXPECT_TRUE(vacio->tiene_inf_colec_UNIDS);
  EXPECT_FALSE(vacio->tiene_inf_colec_INFADIC);
  EXPECT_TRUE(vacio->tablas_homogeneas);
  EXPECT_TRUE(vacio->sin_ajustes_multitabla);
  // The counts are not negative, so a sum of zero means that each one is zero.
  EXPECT_EQ(vacio->num_ajs_unitabla + vacio->num_ajs_multitabla + vacio->num_ajs_cid, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// Flags, buffers and counts must be reset at the start of a run. The second run gives 2 settings
// and not 4, and the third turns the unit flag back to true after the second had made it false.
// Two settings are too few to be numbered, so their texts do not change between runs.
TEST_F(Resumenes, ASummaryRunAgainStartsAfresh) {
  Float(grp, "T", "V");
  NODO_AJUSTE* a = Float(grp, "T", "V");
  InicializaInformacionColectiva(grp);
  Copia(a->acro_unids, "A");
  InicializaInformacionColectiva(grp);
  EXPECT_FALSE(grp->tiene_inf_colec_UNIDS);
  EXPECT_EQ(grp->num_ajs_unitabla, 2);
  Copia(a->acro_unids, "V");
  InicializaInformacionColectiva(grp);
  EXPECT_TRUE(grp->tiene_inf_colec_UNIDS);
  EXPECT_STREQ(grp->buffer_UINDS, "V");
}

// ---- table counts --------------------------------------------------------------

TEST_F(Resumenes, TableCountsAddUpAndTellWhetherTablesAreHomogeneous) {
  // The counts of a sub-group are added to those of its parent. Tables are homogeneous when the
  // settings are all with tables or all without: {false} above {true, true} gives 1 and 2, hence
  // false. A CID link is counted besides the table kind, so two linked settings of different kinds
  // give 1, 1 and 2.
  struct Caso {
    const char* caso;
    std::vector<bool> tablas;      // the group's settings
    std::vector<bool> tablas_sub;  // a sub-group's settings
    // Must be as long as tablas, because both are read with the same index.
    std::vector<bool> cid;         // which of the group's settings have a CID link
    int32_t uni, multi, n_cid;
    bool homogeneas, sin_multi;
  };
  const Caso casos[] = {
      {"without tables", {false, false}, {}, {true, false}, 2, 0, 1, true, true},
      {"with tables", {true, true}, {}, {false, false}, 0, 2, 0, true, false},
      {"both", {true, false}, {}, {true, true}, 1, 1, 2, false, false},
      {"tables below only", {false}, {true, true}, {false}, 1, 2, 0, false, false},
      {"sub-group alike", {true}, {true}, {true}, 0, 2, 1, true, false},
  };
  // Static storage gives the links an address that is not null and outlasts the device.
  // LiberaDispositivo clears them before the tree is freed.
  static int marca;  // what a CID link points to here; never followed
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    NuevoDispositivo();
    for (std::size_t i = 0; i < c.tablas.size(); ++i) {
      NODO_AJUSTE* a = Float(grp, "T", "V", c.tablas[i]);
      if (c.cid[i]) a->p_cid_tk = reinterpret_cast<CID_TK*>(&marca);
    }
    if (!c.tablas_sub.empty()) {
      GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
      for (bool t : c.tablas_sub) Float(sub, "T", "V", t);
    }
    InicializaInformacionColectiva(grp);
    EXPECT_EQ(grp->num_ajs_unitabla, c.uni);
    EXPECT_EQ(grp->num_ajs_multitabla, c.multi);
    EXPECT_EQ(grp->num_ajs_cid, c.n_cid);
    EXPECT_EQ(grp->tablas_homogeneas, c.homogeneas);
    EXPECT_EQ(grp->sin_ajustes_multitabla, c.sin_multi);
  }
}

// The null entry is added after the real setting, so lowering the count to 1 at the end hides
// exactly that entry from the walks that free the tree.
TEST_F(Resumenes, AChildLeftEmptyByTheBuilderIsSkipped) {
  Float(grp, "T", "V");
  AnadeHijoAgr(&grp->hijos, &grp->num_elems_agr_aju, D_AJUSTE, nullptr);
  InicializaInformacionColectiva(grp);
  EXPECT_EQ(grp->num_ajs_unitabla, 1);
  EXPECT_STREQ(grp->buffer_UINDS, "V");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  grp->num_elems_agr_aju = 1;  // the freeing walk expects nodes
}

// Here the group does have a child, but no setting ever fills the buffers. Both are reported, one
// box each, and still end as empty strings, so later readers find ordinary text.
TEST_F(Resumenes, AGroupOfEmptyEntriesIsReportedAndEndsEmpty) {
  AnadeHijoAgr(&grp->hijos, &grp->num_elems_agr_aju, D_AJUSTE, nullptr);
  InicializaInformacionColectiva(grp);
  EXPECT_STREQ(grp->buffer_UINDS, "");
  EXPECT_STREQ(grp->buffer_INFADIC, "");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "buffer_UINDS, CADENA_VACANTE"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "buffer_INFADIC, CADENA_VACANTE"));
  // The count must drop to zero before TearDown, whose walk over the settings expects real nodes.
  grp->num_elems_agr_aju = 0;
}

// ---- concatenated states ----------------------------------------------------------

ESTADO_CONCATENADO Entrada(const char* estado, std::vector<std::pair<const char*, int>> ajustes) {
  // Zeroed first, so unused places hold empty acronyms and zero flags. Pass at most four settings:
  // num_ajustes takes the full size of the list, while the loop copies no more than four.
  ESTADO_CONCATENADO e{};
  Copia(e.acro_estado, estado);
  e.num_ajustes = static_cast<int32_t>(ajustes.size());
  for (std::size_t k = 0; k < ajustes.size() && k < 4; ++k) {
    Copia(e.acros_ajustes[k], ajustes[k].first);
    e.flags[k] = static_cast<uint8_t>(ajustes[k].second);
  }
  return e;
}

// Entries, block and question counter are function statics because the callback installed in SetUp
// captures nothing and can reach only static data. They outlive a test, so SetUp resets the
// entries and the counter.
std::vector<ESTADO_CONCATENADO>& Entradas() {
  static std::vector<ESTADO_CONCATENADO> e;
  return e;
}
// The same object is handed out on each call, which lets the tests compare the returned pointer
// with its address.
CAB_ESTADOS_CONCATENADOS& Bloque() {
  static CAB_ESTADOS_CONCATENADOS b{};
  return b;
}
int& Preguntas() {
  static int n = 0;
  return n;
}

// Runs the joining of settings to status elements against a block the test controls. A test fills
// Entradas, InicializaEstadosConcatenados asks for the block through the installed callback, and
// the acronym lists, flags and marks on the nodes are then compared. Construye must run again
// after each NuevoDispositivo, because sen, ia and ajustes point into the device's trees.
class Concatenados : public Resumenes {
 protected:
  void SetUp() override {
    Resumenes::SetUp();
    Preguntas() = 0;
    Entradas().clear();
    PREGUNTAS_GESTOR g;
    g.EstadosConcatenados = [](const char* clave, SESION_INT*) -> const CAB_ESTADOS_CONCATENADOS* {
      // Counted before the key is checked, so a question about a device without a block counts
      // too; the last test of this group relies on it.
      ++Preguntas();
      if (std::strcmp(clave, "001.EQUIPO") != 0) return nullptr;
      // Size and pointer are taken anew at each question, since assigning to Entradas can move its
      // storage.
      Bloque().num = static_cast<int32_t>(Entradas().size());
      Bloque().p_entradas = Entradas().data();
      return &Bloque();
    };
    FijaPreguntasGestor(g);
    Construye();
  }
  // Status group EST\SEN with element IA; settings Z1 to Z5 in AJS\G.
  void Construye() {
    sen = prueba::GrupoEst(ld, ld->p_grp_est, "EST\\SEN");
    ia = prueba::EstadoFloat(ld, sen, "IA");
    ajustes.clear();
    for (int i = 1; i <= 5; ++i) {
      NODO_AJUSTE* a = Float(grp, "T");
      // The acronym "F" given by Float is replaced by Z1 to Z5, the names by which the entries
      // refer to the settings.
      std::snprintf(a->acro_aju, sizeof a->acro_aju, "Z%d", i);
      ajustes.push_back(a);
    }
  }
  // Serves both elements and groups, whose list fields have the same names. The count must not
  // exceed the length of the array.
  template <class T>
  static std::vector<std::string> Lista(const T* t) {
    const auto& a = t->acros_AJUSTE_concatenados;
    return std::vector<std::string>(a, a + t->num_acros_AJUSTE_concatenados);
  }
  std::vector<bool> Marcados() const {
    std::vector<bool> v;
    for (NODO_AJUSTE* a : ajustes) v.push_back(a->concatenado);
    return v;
  }

  GRUPO_ESTADO* sen = nullptr;
  NODO_ESTADO* ia = nullptr;
  std::vector<NODO_AJUSTE*> ajustes;
};

// An entry can name an element or a group, and entries for the same element continue one list: the
// second for IA puts Z4 third, with its own flag at the same index. Z5 is in no entry and stays
// unmarked.
TEST_F(Concatenados, SettingsJoinTheirStatusElementsAndGroups) {
  Entradas() = {Entrada("IA", {{"Z1", 1}, {"Z2", 0}}), Entrada("EST\\SEN", {{"Z3", 0}}),
                Entrada("IA", {{"Z4", 1}})};
  EXPECT_EQ(InicializaEstadosConcatenados(ld), &Bloque());
  EXPECT_EQ(Lista(ia), (std::vector<std::string>{"Z1", "Z2", "Z4"}));
  EXPECT_TRUE(ia->flags_AJUSTE_concatenados[0]);
  EXPECT_FALSE(ia->flags_AJUSTE_concatenados[1]);
  EXPECT_TRUE(ia->flags_AJUSTE_concatenados[2]);
  EXPECT_EQ(Lista(sen), std::vector<std::string>{"Z3"});
  EXPECT_EQ(Marcados(), (std::vector<bool>{true, true, true, true, false}));
  EXPECT_TRUE(ld->hay_concatenados);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A setting the group's own line in the profile names already, or that an
// earlier entry added, is listed once, with the flag it was first given; it
// is still marked as shown with the states.
TEST_F(Concatenados, ASettingAlreadyListedIsNotAddedAgain) {
  // Z1 is listed beforehand with its flag set, so the entry's flag 0 would show if it overwrote
  // the first one. Z2 and Z3 test the same for a repeat in a later entry and within a single
  // entry.
  sen->num_acros_AJUSTE_concatenados = 1;
  Copia(sen->acros_AJUSTE_concatenados[0], "Z1");
  sen->flags_AJUSTE_concatenados[0] = true;
  Entradas() = {Entrada("EST\\SEN", {{"Z1", 0}, {"Z2", 1}}), Entrada("IA", {{"Z3", 1}, {"Z3", 0}}),
                Entrada("EST\\SEN", {{"Z2", 0}})};
  InicializaEstadosConcatenados(ld);
  EXPECT_EQ(Lista(sen), (std::vector<std::string>{"Z1", "Z2"}));
  EXPECT_TRUE(sen->flags_AJUSTE_concatenados[0]);
  EXPECT_TRUE(sen->flags_AJUSTE_concatenados[1]);
  EXPECT_EQ(Lista(ia), std::vector<std::string>{"Z3"});
  EXPECT_TRUE(ia->flags_AJUSTE_concatenados[0]);
  EXPECT_EQ(Marcados(), (std::vector<bool>{true, true, true, false, false}));
  EXPECT_TRUE(ld->hay_concatenados);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(Concatenados, AFifthSettingForOneElementIsReportedAndLeftOut) {
  // The group's own list from the profile already has three.
  sen->num_acros_AJUSTE_concatenados = 3;
  // The acronym matches no setting and is repeated, yet raises no box: names already in the list
  // are counted but not looked up.
  for (int k = 0; k < 3; ++k) Copia(sen->acros_AJUSTE_concatenados[k], "PRF");
  Entradas() = {Entrada("IA", {{"Z1", 0}, {"Z2", 0}, {"Z3", 0}, {"Z4", 0}}), Entrada("IA", {{"Z5", 1}}),
                Entrada("EST\\SEN", {{"Z5", 1}, {"Z1", 0}})};
  InicializaEstadosConcatenados(ld);
  EXPECT_EQ(Lista(ia), (std::vector<std::string>{"Z1", "Z2", "Z3", "Z4"}));
  EXPECT_EQ(Lista(sen), (std::vector<std::string>{"PRF", "PRF", "PRF", "Z5"}));
  EXPECT_TRUE(sen->flags_AJUSTE_concatenados[3]);
  const std::vector<std::string> cajas = TextosCajas();
  // Two boxes, one for each setting that would need index 4: Z5 for IA, whose places 0 to 3 are
  // taken, and Z1 for the group, where Z5 has just used the last place. Fatal, because the next
  // lines index the vector.
  ASSERT_EQ(cajas.size(), 2u) << testing::PrintToString(cajas);
  EXPECT_TRUE(AlgunaContiene({cajas[0]}, "0 <= ind_acros && ind_acros < 4"));
  EXPECT_TRUE(AlgunaContiene({cajas[1]}, "0 <= ind_acros && ind_acros < 4"));
}

TEST_F(Concatenados, MissingElementsAndSettingsAreReportedAndLeftOut) {
  // A missing name costs only itself. In the last case X1 is reported and Z2 takes the first place
  // without a gap. The device flag is set only if some setting was really joined, so entries that
  // lead nowhere leave it false. "AJS\G" exists in the tree but is a group, which does not count
  // as a setting.
  struct Caso {
    const char* caso;
    std::vector<ESTADO_CONCATENADO> entradas;
    const char* aviso;
    bool hay;
  };
  const Caso casos[] = {
      {"no such status element", {Entrada("IB", {{"Z1", 0}}), Entrada("EST\\OTRO", {{"Z2", 0}})}, "p_result != NULL",
       false},
      {"no such settings", {Entrada("IA", {{"X1", 0}, {"X2", 1}})}, "stat == D_AJUSTE", false},
      {"a settings group", {Entrada("IA", {{"AJS\\G", 0}})}, "stat == D_AJUSTE", false},
      {"one missing among others", {Entrada("IA", {{"X1", 0}, {"Z2", 1}})}, "p_result != NULL", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    NuevoDispositivo();
    Construye();
    Entradas() = c.entradas;
    InicializaEstadosConcatenados(ld);
    EXPECT_EQ(ld->hay_concatenados, c.hay);
    EXPECT_EQ(Lista(ia), c.hay ? std::vector<std::string>{"Z2"} : std::vector<std::string>{});
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), c.aviso)) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(Concatenados, WithoutABlockOrATreeNothingChanges) {
  // An empty block.
  EXPECT_EQ(InicializaEstadosConcatenados(ld), &Bloque());
  EXPECT_FALSE(ld->hay_concatenados);
  // A device the profile has no block for.
  Copia(ld->clave_LD, "002.OTRO");
  // The block now has a valid entry for IA, so it is the key alone that keeps the device
  // unchanged.
  Entradas() = {Entrada("IA", {{"Z1", 0}})};
  EXPECT_EQ(InicializaEstadosConcatenados(ld), nullptr);
  EXPECT_FALSE(ld->hay_concatenados);
  EXPECT_EQ(Preguntas(), 2);
  // A device without a settings tree is not asked.
  Copia(ld->clave_LD, "001.EQUIPO");
  // The root is hidden only for this call and put back at once, since TearDown needs it to reach
  // and free the settings. The counter staying at 2 shows that the callback was not asked.
  GRUPO_AJUSTES* raiz = ld->p_grp_ajs;
  ld->p_grp_ajs = nullptr;
  EXPECT_EQ(InicializaEstadosConcatenados(ld), nullptr);
  ld->p_grp_ajs = raiz;
  EXPECT_EQ(Preguntas(), 2);
  EXPECT_EQ(Lista(ia), std::vector<std::string>{});
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// ---- texts that name magnitudes and signals -----------------------------------------

// The device's own texts: magnitudes 0x0123 and 0x0124 (200 characters), the
// signals 5 and 7 (long: the name is cut to 127 characters).
const char* const kDatosEquipo =
    "0\n"
    "2\n"
    "0x0123, 1, \"Tensión fase A\"\n"
    "0x0124, 2, \"LARGA\"\n"
    "0\n"
    "2\n"
    "5, 0, \"Disparo general\"\n"
    "7, 0, \"LARGA\"\n";
// The program's data dictionary.
const char* const kDiccionario =
    "1\n"
    "1, \"Intensidad\", \"Corriente\"\n"
    "0\n"
    "0\n"
    "0\n";

// Sets up two separate sources of names: the device's own translator, which resolves references to
// magnitudes and signals by number, and the program dictionary, which replaces ordinary words such
// as "Intensidad" by "Corriente". Tests give nodes a raw text, build the list, run a
// ModificaTextos function and compare the texts.
class Textos : public Resumenes {
 protected:
  void SetUp() override {
    Resumenes::SetUp();
    std::string datos = kDatosEquipo;
    const std::string largo = Repite("ñ", 200);
    // Each call replaces the first "LARGA" still present, so the first serves the magnitude and
    // the second the signal. The replacement is 400 bytes long, far beyond the field.
    datos.replace(datos.find("LARGA"), 5, largo);
    datos.replace(datos.find("LARGA"), 5, largo);
    CFlujoTexto f;
    f.AbreBytes(datos, "equipo");
    int linea = 1;
    ASSERT_TRUE(traductor_.LeeFicheroDatos(f, linea));
    ld->p_traductor = &traductor_;

    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    // The language list, the two files it names and the choice of language 9 must be in place
    // before InicTraductor reads them. The number in the list and the one given to SetIdioma have
    // to agree.
    prueba::EscribeWindows(cfg.GetPathIdiomas(),
                           "00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "entorno_en.txt", "0\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "datos_en.txt", kDiccionario);
    cfg.SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
  }
  void TearDown() override {
    // The translator is a member of the fixture, so the device lets go of it before the base class
    // frees the device.
    ld->p_traductor = nullptr;
    configuracion_.reset();
    Resumenes::TearDown();
  }

  TablaTraducciones traductor_{true};

 private:
  // Optional so that it is created after the base environment and destroyed before it, not with
  // the fixture object.
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
};

TEST_F(Textos, StatusTextsThatReferToMagnitudesOrSignalsTakeTheirNames) {
  // The prefix and the 0x are accepted in either case and the number may be short, as in "Sd_0x5".
  // The underscore is required and the digits must be hexadecimal to the end, so "SA_0X12G" is no
  // reference; it is not in the dictionary either and stays as it is.
  struct Caso {
    const char* texto;
    std::string esperado;
    int32_t sa, sd;
  };
  const Caso casos[] = {
      {"SA_0X0123", "Tensión fase A", 0x0123, -1},
      {"sa_0x0123", "Tensión fase A", 0x0123, -1},
      {"SD_0X0005", "Disparo general", -1, 5},
      {"Sd_0x5", "Disparo general", -1, 5},
      {"Intensidad", "Corriente", -1, -1},
      {"SA_0X12G", "SA_0X12G", -1, -1},
      {"SA0X0123", "SA0X0123", -1, -1},
      // Names longer than the field are cut to it, never inside a character.
      {"SA_0X0124", Repite("ñ", 63), 0x0124, -1},
      {"SD_0X0007", Repite("ñ", 63), -1, 7},
  };
  std::vector<NODO_ESTADO*> estados;
  for (const Caso& c : casos) {
    NODO_ESTADO* e = prueba::EstadoFloat(ld, ld->p_grp_est, "E", 99);
    Copia(e->texto, c.texto);
    // Signal 98 and factor 3 are values that no case expects, so the checks prove that both are
    // rewritten for each element, even when its text is not a reference: the signal becomes -1 or
    // the number found, the factor 1.
    e->num_senial_SD = 98;
    e->factor = 3.0f;
    estados.push_back(e);
  }
  IniciaListaAgrEst(ld->p_grp_est);
  ModificaTextos_SA_SD_Estado(ld);
  for (std::size_t i = 0; i < estados.size(); ++i) {
    SCOPED_TRACE(casos[i].texto);
    EXPECT_EQ(std::string(estados[i]->texto), casos[i].esperado);
    EXPECT_EQ(estados[i]->num_senial_SA, casos[i].sa);
    EXPECT_EQ(estados[i]->num_senial_SD, casos[i].sd);
    EXPECT_EQ(estados[i]->factor, 1.0f);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// With the flag on, the name is preceded by the number as 0X and four digits. TearDown of the base
// fixture switches the flag off again.
TEST_F(Textos, StatusNamesCarryTheirNumberWhenTheProgramAsks) {
  NODO_ESTADO* sa = prueba::EstadoFloat(ld, ld->p_grp_est, "E1");
  NODO_ESTADO* sd = prueba::EstadoFloat(ld, ld->p_grp_est, "E2");
  Copia(sa->texto, "SA_0X0123");
  Copia(sd->texto, "SD_0X0005");
  IniciaListaAgrEst(ld->p_grp_est);
  FijaNombresEstadoConNumero(true);
  ModificaTextos_SA_SD_Estado(ld);
  EXPECT_STREQ(sa->texto, "0X0123, Tensión fase A");
  EXPECT_STREQ(sd->texto, "0X0005, Disparo general");
}

TEST_F(Textos, SettingAndLogicalElementTextsTakeNamesWithoutNumbers) {
  FijaNombresEstadoConNumero(true);  // status texts only
  NODO_AJUSTE* f = Float(grp, "SA_0X0123");
  NODO_AJUSTE* t = Float(grp, "Intensidad");

  NODO_AJUSTE* eds = prueba::Ajuste(ld, grp, "EDS", DEDS, false);
  Copia(eds->texto, "SD_0X0005");
  // Three elements for the three outcomes: a signal reference is resolved, a plain word goes
  // through the dictionary, and a magnitude reference is kept.
  auto* r_eds = NuevoRegistro<ADIC_EDS>();
  r_eds->num_EDs_log_real = 3;
  r_eds->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(3);
  Copia(r_eds->p_elem_log[0].texto, "SD_0X0005");
  Copia(r_eds->p_elem_log[1].texto, "Intensidad");
  Copia(r_eds->p_elem_log[2].texto, "SA_0X0123");  // only signals name logical elements
  eds->inf_adic.p_adic_EDs = r_eds;

  // Outputs and LEDs have separate lists in one record, so each gets a signal reference; the first
  // signal has the long name, cut to 63 characters of two bytes.
  NODO_AJUSTE* sl = prueba::Ajuste(ld, grp, "SDSLEDS", DSDSLEDS, false);
  auto* r_sl = NuevoRegistro<ADIC_SDSLEDS>();
  r_sl->num_sds_elems_log = 1;
  r_sl->sds_elems_log = NuevoRegistro<OPCION_ENUM>(1);
  Copia(r_sl->sds_elems_log[0].texto, "SD_0X0007");
  r_sl->num_leds_elems_log = 2;
  r_sl->leds_elems_log = NuevoRegistro<OPCION_ENUM>(2);
  Copia(r_sl->leds_elems_log[0].texto, "Intensidad");
  Copia(r_sl->leds_elems_log[1].texto, "sd_0x0005");
  sl->inf_adic.p_adic_SdsLeds = r_sl;

  // Other logic types keep their elements' texts.
  NODO_AJUSTE* sds = prueba::Ajuste(ld, grp, "SDS", DSDS, false);
  auto* r_sds = NuevoRegistro<ADIC_SDS>();
  r_sds->num_elems_log = 1;
  r_sds->p_elem_log = NuevoRegistro<OPCION_ENUM>(1);
  // This reference would resolve to "Disparo general" if it were looked up, so finding it
  // unchanged proves that elements of this type are skipped.
  Copia(r_sds->p_elem_log[0].texto, "SD_0X0005");
  sds->inf_adic.p_adic_SDs = r_sds;

  // The list is built once the last setting is in the tree, because the texts are changed by
  // walking the list.
  IniciaListaAgrAju(ld->p_grp_ajs);
  ModificaTextos_SA_SD_SC_Ajustes(ld);
  EXPECT_STREQ(f->texto, "Tensión fase A");
  EXPECT_STREQ(t->texto, "Corriente");
  EXPECT_STREQ(eds->texto, "Disparo general");
  EXPECT_STREQ(r_eds->p_elem_log[0].texto, "Disparo general");
  EXPECT_STREQ(r_eds->p_elem_log[1].texto, "Corriente");
  EXPECT_STREQ(r_eds->p_elem_log[2].texto, "SA_0X0123");
  EXPECT_EQ(std::string(r_sl->sds_elems_log[0].texto), Repite("ñ", 63));
  EXPECT_STREQ(r_sl->leds_elems_log[0].texto, "Corriente");
  EXPECT_STREQ(r_sl->leds_elems_log[1].texto, "Disparo general");
  EXPECT_STREQ(r_sds->p_elem_log[0].texto, "SD_0X0005");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(Textos, AnUnknownSettingTypeOrAListNotBuiltIsReported) {
  // Without the list the call raises one box and goes no further. The boxes are then cleared so
  // that the second part sees only its own.
  ModificaTextos_SA_SD_SC_Ajustes(ld);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
  host().Clear();

  NODO_AJUSTE* a = Float(grp, "Intensidad");
  IniciaListaAgrAju(ld->p_grp_ajs);
  // An unknown type stops only the part that depends on it: the setting's own text is still
  // translated and the box comes in addition. The real type is put back straight after the call,
  // so that the setting is freed as the kind it was built as.
  a->tipo_aj = 99;
  ModificaTextos_SA_SD_SC_Ajustes(ld);
  a->tipo_aj = DFLOAT;
  EXPECT_STREQ(a->texto, "Corriente");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "FALSE")) << testing::PrintToString(TextosCajas());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
