// The consistency check of a built device: every reference the trees make to
// settings and status elements, with the exact report of each check, the
// marks and flags it leaves, and the checks that need the device's session.

#include "model/consistencia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "comms/sesiones.h"
#include "model/datos_tabulados.h"
#include "model/familia.h"
#include "model/lista_elementos.h"
#include "model/estados_acciones.h"
#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"
#include "model/sesion_ext.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Copia;
using Informes = std::vector<std::string>;

// A field filled to its end with no terminator, as a hostile profile could
// leave it.
template <std::size_t N>
void Lleno(char (&campo)[N], char c) {
  // N is deduced from the array itself, so the whole field is written and no null byte is left in
  // it. Code that reads such a field has to be bounded by the field's size, since a plain string
  // read would run on into the next member.
  std::memset(campo, c, N);
}

// Holds one hand-built device at a time. A test adds nodes with the helpers, calls Listas once the
// trees are complete, runs the check and collects what it reported with Toma. The helpers write
// through ld, grp and gest, so they need a device made by Nuevo.
class Consistencia : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Gives each test a KVE device to start from. Tests that need another kind, or several devices
    // in turn, call Nuevo again and this one is released.
    Nuevo(TIPO_KVE);
  }
  void TearDown() override {
    // Puts back an empty set of answers, so the functions a test installed are not still in place
    // when the next test runs.
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    Libera();
    PruebaConEntorno::TearDown();
  }
  // A fresh device of that kind: a settings root with group G, a status root
  // with group G, no reports yet.
  void Nuevo(int32_t tipo_equipo) {
    // Releasing first lets a loop over cases call this once per case. On the first call ld is null
    // and Libera returns at once.
    Libera();
    ld = CreaLD();
    ld->tipo_equipo = tipo_equipo;
    ld->n_tablas = 2;
    Copia(ld->nombre, "001-MODELO");
    Copia(ld->clave_LD, "001.MODELO");
    // A null parent makes this the root. Group names are full paths, and some cases use "AJS\\G"
    // or "EST\\G" as a reference that is found but is a group instead of a setting or status
    // element.
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    grp = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    gest = prueba::GrupoEst(ld, ld->p_grp_est, "EST\\G");
    // Drops whatever was reported while building, so the first Toma of a case sees only what came
    // later.
    host().Clear();
  }
  void Libera() {
    if (ld == nullptr) return;
    // The session and the tabulated data are local objects of the tests, already destroyed when
    // TearDown runs. Both pointers are detached so that LiberaLD cannot follow them.
    ld->p_ses = nullptr;
    ld->p_datos_tabulados = nullptr;
    LiberaLD(ld);
    // Null marks that there is nothing to release, which makes a second call harmless. grp and
    // gest are not reset here and stay invalid until Nuevo assigns them.
    ld = nullptr;
  }
  // The element lists, as the device builder leaves them before the check.
  void Listas() {
    // Either tree can be absent: a sample profile may come without one, so each list is built only
    // for a root that exists.
    if (ld->p_grp_ajs != nullptr) IniciaListaAgrAju(ld->p_grp_ajs);
    if (ld->p_grp_est != nullptr) IniciaListaAgrEst(ld->p_grp_est);
  }
  // The reports since the last call: an assertion by its expression, a
  // message by its text.
  Informes Toma() {
    Informes r;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      // For an assertion, only what follows the mark is kept: a box ending in "Aserción fallida:
      // FALSE" becomes "FALSE". A text without the mark is kept whole, which is how the messages
      // on concatenated settings are compared.
      r.push_back(p == std::string::npos ? t : t.substr(p + marca.size()));
    }
    // Emptying the host here is what makes each call return only the reports made since the one
    // before.
    host().Clear();
    return r;
  }

  // R has to be the record that belongs to the node's type, because the pointer is stored untyped
  // and later read through the member for that type. Nothing here checks that the two agree.
  template <class R>
  R* Registro(NODO_AJUSTE* a) {
    auto* r = NuevoRegistro<R>();
    a->inf_adic.p = r;
    return r;
  }
  // Always attaches a plain ADIC_FLOAT, whatever type is passed. The cases also use it for
  // DFACTOR_DE_FLOAT and for the unknown type 99.
  NODO_AJUSTE* Real(const char* acro, bool tablas, int32_t tipo = DFLOAT) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    Registro<ADIC_FLOAT>(a);
    return a;
  }
  NODO_AJUSTE* Enum(const char* acro, bool tablas) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DDWORDENUM, tablas);
    Registro<ADIC_ENUM>(a);
    return a;
  }
  // Two setting types can take their unit from a selector, and each has its own record with the
  // same field name. Any type other than DFLOAT_CON_UNIDBIT gets the enumerated record, so
  // DDWORDENUM_CON_UNIDBIT is the other value to pass.
  NODO_AJUSTE* UnidBit(const char* acro, const char* selector, bool tablas = true, int32_t tipo = DFLOAT_CON_UNIDBIT) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, tablas);
    if (tipo == DFLOAT_CON_UNIDBIT) {
      Copia(Registro<ADIC_FLOAT_UNIDBIT>(a)->acro_unid_bit, selector);
    } else {
      Copia(Registro<ADIC_ENUM_UNIDBIT>(a)->acro_unid_bit, selector);
    }
    return a;
  }
  // Both texts are bases of names, not whole acronyms: with "F" and "CH" the setting refers to FA,
  // FB and FC and to CH1, CH2 and so on.
  NODO_AJUSTE* TresFases(const char* acro, const char* fases, const char* canales) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFLOAT_CON_UNID3FASES, true);
    auto* r = Registro<ADIC_FLOAT_UNID3FASES>(a);
    Copia(r->acro_base_fases, fases);
    Copia(r->acro_base_num, canales);
    return a;
  }
  // The same record serves DFLOAT_CON_FAC and DFLOAT_CON_FAC_RG_FIX. Each count doubles as the
  // index of the next free place, which relies on NuevoRegistro handing over a record with its
  // counts at zero.
  NODO_AJUSTE* ConFactor(const char* acro, std::initializer_list<const char*> facs,
                         std::initializer_list<const char*> divs, int32_t tipo = DFLOAT_CON_FAC) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, true);
    auto* r = Registro<ADIC_FLOAT_FAC>(a);
    for (const char* f : facs) Copia(r->acros_facs[r->num_facs++], f);
    for (const char* d : divs) Copia(r->acros_divs[r->num_divs++], d);
    return a;
  }
  NODO_AJUSTE* ConSelector(const char* acro, const char* selector, std::initializer_list<const char*> facs) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, DFACTOR_DE_FLOAT_CON_SELECTOR, false);
    auto* r = Registro<ADIC_FLOAT_SELECTOR>(a);
    Copia(r->acro_selector, selector);
    for (const char* f : facs) {
      // Option k is tied to selector value k. For {"F1", "FAC"} the values are 0 and 1 and num_ops
      // ends at 2; the count must not advance until the acronym on the next line has been stored
      // at the same index.
      r->valores[r->num_ops] = r->num_ops;
      Copia(r->acros_facs[r->num_ops++], f);
    }
    return a;
  }

  NODO_ESTADO* Estado(const char* acro, int32_t tipo, const char* unids = "") {
    NODO_ESTADO* e = prueba::EstadoFloat(ld, gest, acro);
    // The node arrives with a float record already attached. It is freed here because the switch
    // below overwrites the pointer with a new record that suits the requested type.
    std::free(e->inf_adic.p);
    e->tipo_est = tipo;
    // The unit text also selects a check: "UNIDBIT" and "UNIDGRUPO" make the unit depend on
    // settings, while the empty default asks for no such check.
    Copia(e->acro_Unids_data_est, unids);
    switch (tipo) {
      case EFLOAT_ANG_ANG:
        e->inf_adic.p = NuevoRegistro<ADIC_EFLOATANGANG>();
        break;
      case EFLOAT_ANG_RE_IM:
        e->inf_adic.p = NuevoRegistro<ADIC_EFLOATANGREIM>();
        break;
      case EFLOAT_FAC_RTS:
        e->inf_adic.p = NuevoRegistro<ADIC_EFLOATFAC>();
        break;
      case EFLOAT_FAC_ENUM:
        e->inf_adic.p = NuevoRegistro<ADIC_EFLOATFACENUM>();
        break;
      case EENTERO:
        e->inf_adic.p = NuevoRegistro<ADIC_EENTERO>();
        break;
      default:
        e->inf_adic.p = NuevoRegistro<ADIC_EFLOAT>();
        break;
    }
    return e;
  }
  NODO_ESTADO* FacRts(const char* acro, std::initializer_list<const char*> facs,
                      std::initializer_list<const char*> divs) {
    NODO_ESTADO* e = Estado(acro, EFLOAT_FAC_RTS);
    ADIC_EFLOATFAC* r = e->inf_adic.p_adic_EFloatFac;
    for (const char* f : facs) Copia(r->acros_fac[r->num_ajs_fac++], f);
    for (const char* d : divs) Copia(r->acros_fac_div[r->num_ajs_fac_div++], d);
    return e;
  }
  // Takes one inner list per selector option. With {{"F1", "F2"}, {"F3", "F1"}} the record ends
  // with two options of two factors each; with an empty outer list both counts stay at zero, which
  // is itself a reported case.
  NODO_ESTADO* FacEnum(const char* acro, std::initializer_list<std::initializer_list<const char*>> opciones) {
    NODO_ESTADO* e = Estado(acro, EFLOAT_FAC_ENUM);
    ADIC_EFLOATFACENUM* r = e->inf_adic.p_adic_EFloatFacEnum;
    for (const auto& facs : opciones) {
      int32_t k = 0;
      for (const char* f : facs) Copia(r->acros_facs[r->num_opciones_selector][k++], f);
      // The record keeps a single count for all options, and each pass overwrites it, so the inner
      // lists of one call need the same length.
      r->num_facs_por_opcion = k;
      ++r->num_opciones_selector;
    }
    return e;
  }
  // The selectors are the settings that choose the unit and the referenced ones are a second list
  // with its own count and its own limit. Passing both empty gives the node used for the two range
  // reports.
  NODO_ESTADO* UnidGrupo(const char* acro, std::initializer_list<const char*> selectores,
                         std::initializer_list<const char*> referidos) {
    NODO_ESTADO* e = Estado(acro, EFLOAT, "UNIDGRUPO");
    for (const char* s : selectores) Copia(e->acros_UNIDGRUPO[e->num_acros_UNIDGRUPO++], s);
    for (const char* s : referidos) Copia(e->acros_UNIDGRUPO_referenciados[e->num_acros_UNIDGRUPO_referenciados++], s);
    return e;
  }
  // Concatenated settings belong to a status group, not to an element. The names are appended
  // after those already there, and the group's count is the next free index.
  void Concatena(GRUPO_ESTADO* g, std::initializer_list<const char*> acros) {
    for (const char* a : acros) Copia(g->acros_AJUSTE_concatenados[g->num_acros_AJUSTE_concatenados++], a);
  }

  // Searches the whole settings tree from its root and gives null for an unknown acronym, as the
  // last step of the links test relies on.
  NODO_AJUSTE* A(const char* acro) { return BuscaAjustePorAcronimo(acro, ld->p_grp_ajs); }
  // The acronyms of the settings that carry a mark.
  std::vector<std::string> Marcados(bool NODO_AJUSTE::*marca) {
    std::vector<std::string> r;
    std::vector<NODO_AJUSTE*> ajustes;
    // The expected lists are compared in order, so they follow the order in which the settings
    // were added, for example S1, S2, R1.
    RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
    for (NODO_AJUSTE* a : ajustes) {
      if (a->*marca) r.emplace_back(a->acro_aju);
    }
    return r;
  }
  // Names the settings recorded as depending on this one for a KVE link, in the order they were
  // linked. The acronym must exist, because the result of the look-up is used without a test for
  // null.
  std::vector<std::string> ListaKVE(const char* acro) {
    std::vector<std::string> r;
    const NODO_AJUSTE* a = A(acro);
    for (int32_t k = 0; k < a->num_ajustes_condicionados8KVE; ++k) r.emplace_back(a->p_ajustes_condicionados8KVE[k]->acro_aju);
    return r;
  }
  // The counterpart of ListaKVE for the HAZ links, which are kept in a separate list and count of
  // the same node. The acronym must exist here too.
  std::vector<std::string> ListaHAZ(const char* acro) {
    std::vector<std::string> r;
    const NODO_AJUSTE* a = A(acro);
    for (int32_t k = 0; k < a->num_ajustes_condicionadosHAZ; ++k) r.emplace_back(a->p_ajustes_condicionadosHAZ[k]->acro_aju);
    return r;
  }

  // Owned by the fixture and released in Libera. The two group pointers below are borrowed from
  // its trees and live only as long as it does.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* grp = nullptr;
  GRUPO_ESTADO* gest = nullptr;
};

using Nombres = std::vector<std::string>;

// ---- the start values --------------------------------------------------------

TEST_F(Consistencia, StartsFromClearedFlagsAndPendingReads) {
  // Every flag is set to the opposite of what is expected afterwards, so the test fails if the
  // check merely leaves one untouched.
  ld->hay_estados_con_factor = ld->hay_concatenados = ld->hay_condicionantes_KVE = ld->hay_vinculos_HAZ = true;
  ld->vista_avanzada = ld->hay_ajustes_remotos = ld->hay_ajustes_nuevos = ld->ajustes_pendientes_cid = true;
  ld->pendiente_estados_con_factor = ld->pendiente_concatenados = ld->pendiente_sinop = false;
  Listas();
  TesteaYEstableceVinculaciones(ld);
  EXPECT_FALSE(ld->hay_estados_con_factor || ld->hay_concatenados || ld->hay_condicionantes_KVE ||
               ld->hay_vinculos_HAZ || ld->vista_avanzada || ld->hay_ajustes_remotos || ld->hay_ajustes_nuevos ||
               ld->ajustes_pendientes_cid);
  EXPECT_TRUE(ld->pendiente_estados_con_factor && ld->pendiente_concatenados && ld->pendiente_sinop);
  EXPECT_EQ(Toma(), Informes{});
}

// ---- the status tree's references ---------------------------------------------

TEST_F(Consistencia, StatusReferencesAreCheckedAndMarkTheSettingsTheyNeed) {
  struct Caso {
    const char* nombre;
    int32_t tipo_equipo;
    std::function<void()> construye;
    Informes informes;
    Nombres condiciona_estado, condiciona_unidades, concatenados;
    bool hay_estados_con_factor, hay_concatenados;
  };
  // The builders capture by reference and run only when called, so they see the ld and gest of the
  // device Nuevo has just made, even though the table is written before those devices exist.
  const Caso casos[] = {
      {"angle of a status element",
       TIPO_KVE,
       [&] {
         Estado("V1", EFLOAT);
         Copia(Estado("ANG", EFLOAT_ANG_ANG)->inf_adic.p_adic_EFloatAngAng->acro_ref, "V1");
         Copia(Estado("RI", EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm->acro_ref, "V1");
       },
       {}, {}, {}, {}, false, false},
      {"angle of nothing, complex value of a group",
       TIPO_KVE,
       [&] {
         // A name that is found nowhere and a name that is found but is a group fail the same
         // assertion, so this case expects the same text twice.
         Copia(Estado("ANG", EFLOAT_ANG_ANG)->inf_adic.p_adic_EFloatAngAng->acro_ref, "NADA");
         Copia(Estado("RI", EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm->acro_ref, "EST\\G");
       },
       {"tipo == D_ESTADO", "tipo == D_ESTADO"}, {}, {}, {}, false, false},
      {"factors by option on a SEF device",
       TIPO_SEF,
       [&] {
         // F1 is named by both options, yet it appears once among the marked settings: the mark is
         // a flag on the setting, not a count of references.
         for (const char* a : {"F1", "F2", "F3"}) Real(a, true);
         FacEnum("IE", {{"F1", "F2"}, {"F3", "F1"}});
       },
       {}, {"F1", "F2", "F3"}, {}, {}, true, false},
      {"factors by option: wrong kind, none given",
       TIPO_KVE,
       [&] { FacEnum("IE", {}); },
       {"pLD->tipo_equipo == TIPO_SEF",
        "p_adic_EFloatFacEnum->num_opciones_selector || p_adic_EFloatFacEnum->num_facs_por_opcion > 0"},
       {}, {}, {}, false, false},
      {"factors by option naming nothing and a group",
       TIPO_SEF,
       [&] {
         // NADA fails two assertions, not found and not a setting, while the group fails only the
         // second. F1 is still marked and the device flag still set, so a bad reference does not
         // stop the ones after it.
         Real("F1", true);
         FacEnum("IE", {{"NADA", "AJS\\G", "F1"}});
       },
       {"tipo >= 0", "tipo == D_AJUSTE", "tipo == D_AJUSTE"}, {"F1"}, {}, {}, true, false},
      {"transformation-ratio factors on an XUM device",
       TIPO_XUM,
       [&] {
         // A factor is expected to have no tables. RT meets that; RTD has tables and brings the
         // one report, but both end up marked as conditioning a status element.
         Real("RT", false);
         Real("RTD", true);
         FacRts("I", {"RT"}, {"RTD"});
       },
       {"p_ajuste->tiene_tablas == false"}, {"RT", "RTD"}, {}, {}, true, false},
      {"transformation-ratio factors: wrong kind, none given",
       TIPO_HAZ,
       [&] { FacRts("I", {}, {}); },
       {"pLD->tipo_equipo == TIPO_SEF || pLD->tipo_equipo == TIPO_XUM",
        "p_adic_EFloatFac->num_ajs_fac > 0 || p_adic_EFloatFac->num_ajs_fac_div > 0"},
       {}, {}, {}, false, false},
      {"unit chosen by a selector",
       TIPO_KVE,
       [&] {
         Enum("SEL", true);
         // The selector's acronym goes in the element's own field, not in its extra record. The
         // setting it names gets the units mark and not the status mark.
         Copia(Estado("V", EFLOAT, "UNIDBIT")->acro_ajuste_unidbit, "SEL");
       },
       {}, {}, {"SEL"}, {}, false, false},
      {"unit chosen by a missing selector, on an integer",
       TIPO_KVE,
       [&] { Copia(Estado("V", EENTERO, "UNIDBIT")->acro_ajuste_unidbit, "NADA"); },
       {"p_estado->tipo_est == EFLOAT", "tipo >= 0", "tipo == D_AJUSTE", "p_ajuste != NULL"}, {}, {}, {}, false,
       false},
      {"unit chosen by a selector without tables, on a HAZ device",
       TIPO_HAZ,
       [&] {
         // Both the missing tables and the device kind are reported, and SEL is marked all the
         // same: these assertions report without abandoning the link.
         Enum("SEL", false);
         Copia(Estado("V", EFLOAT, "UNIDBIT")->acro_ajuste_unidbit, "SEL");
       },
       {"p_ajuste->tiene_tablas == true", "p_ajuste->p_LD->tipo_equipo == TIPO_KVE"}, {}, {"SEL"}, {}, false, false},
      {"unit chosen by a group of selectors",
       TIPO_KVE,
       [&] {
         // The referenced setting R1 is marked just like the two selectors, so both lists of the
         // group count as conditioning units.
         for (const char* a : {"S1", "S2", "R1"}) Enum(a, true);
         UnidGrupo("V", {"S1", "S2"}, {"R1"});
       },
       {}, {}, {"S1", "S2", "R1"}, {}, false, false},
      {"unit group without selectors",
       TIPO_KVE,
       [&] { UnidGrupo("V", {}, {}); },
       {"p_estado->num_acros_UNIDGRUPO > 0 && p_estado->num_acros_UNIDGRUPO < 8",
        "p_estado->num_acros_UNIDGRUPO_referenciados > 0 && p_estado->num_acros_UNIDGRUPO_referenciados <= 16"},
       {}, {}, {}, false, false},
      {"unit group of eight selectors",
       TIPO_KVE,
       [&] {
         // Eight is the first count beyond the accepted range of one to seven. The count is
         // reported once and all eight settings are still looked up and marked.
         for (const char* a : {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}) Enum(a, true);
         UnidGrupo("V", {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"}, {"S1"});
       },
       {"p_estado->num_acros_UNIDGRUPO > 0 && p_estado->num_acros_UNIDGRUPO < 8"}, {}, {"S1", "S2", "S3", "S4", "S5",
       "S6", "S7", "S8"}, {}, false, false},
      {"concatenated settings, one missing",
       TIPO_KVE,
       [&] {
         // The message carries the group's count, the index of the missing name and the name
         // itself. C1, at index 0, is found and marked, and that one success is enough to set
         // hay_concatenados.
         Real("C1", false);
         Concatena(gest, {"C1", "NADA"});
       },
       {"num_acros_AJUSTE_concatenados=2\n\tj=1\n\tacro=NADA"}, {}, {}, {"C1"}, false, true},
      {"concatenated settings, all missing",
       TIPO_KVE,
       [&] { Concatena(ld->p_grp_est, {"N1", "N2"}); },
       {"num_acros_AJUSTE_concatenados=2\n\tj=0\n\tacro=N1", "num_acros_AJUSTE_concatenados=2\n\tj=1\n\tacro=N2"}, {},
       {}, {}, false, false},
      {"oscillography channels, one missing",
       TIPO_KVE,
       [&] {
         Estado("V1", EFLOAT);
         // The channel list is checked only when this flag is set. V1 resolves silently; NADA
         // gives two reports, one for the missing element and one for its kind.
         ld->con_lista_canales_oscilos = true;
         ld->num_canales_oscilos = 2;
         Copia(ld->canales_oscilos[0].acro, "V1");
         Copia(ld->canales_oscilos[1].acro, "NADA");
       },
       {"p_aux != NULL", "tipo == D_ESTADO"}, {}, {}, {}, false, false},
      {"oscillography channel list without channels",
       TIPO_KVE,
       [&] { ld->con_lista_canales_oscilos = true; },
       {"pLD->num_canales_oscilos > 0"}, {}, {}, {}, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Nuevo(c.tipo_equipo);
    c.construye();
    // The lists have to be built after the case has added its nodes and before the check, which
    // works from them.
    Listas();
    TesteaYEstableceVinculaciones(ld);
    EXPECT_EQ(Toma(), c.informes);
    EXPECT_EQ(Marcados(&NODO_AJUSTE::condiciona_estado), c.condiciona_estado);
    EXPECT_EQ(Marcados(&NODO_AJUSTE::condiciona_unidades), c.condiciona_unidades);
    EXPECT_EQ(Marcados(&NODO_AJUSTE::concatenado), c.concatenados);
    EXPECT_EQ(ld->hay_estados_con_factor, c.hay_estados_con_factor);
    EXPECT_EQ(ld->hay_concatenados, c.hay_concatenados);
  }
}

// Without a settings tree the status references are not followed; the
// channel list still is.
TEST_F(Consistencia, StatusReferencesNeedBothTrees) {
  // Both this selector and the concatenated name below are missing, so either would bring a report
  // if it were followed. Silence shows that they were not.
  Copia(Estado("V", EFLOAT, "UNIDBIT")->acro_ajuste_unidbit, "NADA");
  Concatena(gest, {"NADA"});
  ld->con_lista_canales_oscilos = true;
  ld->num_canales_oscilos = 1;
  Copia(ld->canales_oscilos[0].acro, "V");
  Listas();
  // The tree is freed by hand after the lists are built, and the pointer is cleared next so that
  // LiberaLD is not given a freed tree.
  LiberaArbolAjustes(ld->p_grp_ajs);
  ld->p_grp_ajs = nullptr;
  TesteaYEstableceVinculaciones(ld);
  EXPECT_EQ(Toma(), Informes{});
}

// ---- the links between settings ------------------------------------------------

TEST_F(Consistencia, SettingsLinksAreRecordedWithTheirReports) {
  // kve and haz are the expected device flags. The two tables give, for a setting, the names that
  // should hang from it; a setting left out of them is not examined.
  struct Caso {
    const char* nombre;
    int32_t tipo_equipo;
    std::function<void()> construye;
    Informes informes;
    bool kve, haz;
    std::vector<std::pair<const char*, Nombres>> listas_kve, listas_haz;
  };
  const Caso casos[] = {
      {"unit selectors",
       TIPO_KVE,
       [&] {
         // R and E hang from the same selector although their types and records differ, and they
         // are listed in the order they were added.
         Enum("SEL", true);
         UnidBit("R", "SEL");
         UnidBit("E", "SEL", true, DDWORDENUM_CON_UNIDBIT);
       },
       {}, true, false, {{"SEL", {"R", "E"}}}, {}},
      {"unit-conditioned setting without tables",
       TIPO_KVE,
       [&] {
         // Missing tables on the conditioned setting are reported, yet R is still recorded under
         // SEL and the device flag is set.
         Enum("SEL", true);
         UnidBit("R", "SEL", false);
       },
       {"p_ajuste->tiene_tablas == true"}, true, false, {{"SEL", {"R"}}}, {}},
      {"missing unit selector",
       TIPO_KVE,
       [&] { UnidBit("E", "NADA", true, DDWORDENUM_CON_UNIDBIT); },
       {"FALSE"}, false, false, {}, {}},
      {"unit selector on a HAZ device",
       TIPO_HAZ,
       [&] {
         // This link belongs to KVE devices. On a HAZ device the kind is reported but the link is
         // recorded all the same, and it is the KVE flag that is set.
         Enum("SEL", true);
         UnidBit("R", "SEL");
       },
       {"p_LD->tipo_equipo == TIPO_KVE"}, true, false, {{"SEL", {"R"}}}, {}},
      {"factors, divisors and a factor chosen by a selector",
       TIPO_HAZ,
       [&] {
         Real("FAC", false, DFACTOR_DE_FLOAT);
         Real("DIV", false, DFACTOR_DE_FLOAT);
         Real("F1", false, DFACTOR_DE_FLOAT);
         Enum("SEL", false);
         ConFactor("I", {"FAC"}, {"DIV"});
         ConFactor("RG", {"FAC"}, {}, DFLOAT_CON_FAC_RG_FIX);
         ConSelector("IN", "SEL", {"F1", "FAC"});
       },
       {}, false, true, {}, {{"FAC", {"I", "RG", "IN"}}, {"DIV", {"I"}}, {"F1", {"IN"}}, {"SEL", {"IN"}}}},
      {"missing divisor on a PUQ device",
       TIPO_PUQ,
       [&] {
         Real("FAC", false, DFACTOR_DE_FLOAT);
         ConFactor("I", {"FAC"}, {"NADA"});
       },
       {"FALSE"}, false, true, {}, {{"FAC", {"I"}}}},
      {"factor link on a KVE device",
       TIPO_KVE,
       [&] {
         Real("FAC", false, DFACTOR_DE_FLOAT);
         ConFactor("I", {"FAC"}, {});
       },
       {"p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ"}, false, true, {}, {{"FAC", {"I"}}}},
      {"unknown setting type",
       TIPO_KVE,
       [&] { Real("X", false, 99); },
       {"FALSE"}, false, false, {}, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Nuevo(c.tipo_equipo);
    c.construye();
    Listas();
    TesteaYEstableceVinculaciones(ld);
    EXPECT_EQ(Toma(), c.informes);
    EXPECT_EQ(ld->hay_condicionantes_KVE, c.kve);
    EXPECT_EQ(ld->hay_vinculos_HAZ, c.haz);
    // The lists are compared only after the flags; on a mismatch the acronym printed tells which
    // setting is wrong.
    for (const auto& [acro, lista] : c.listas_kve) EXPECT_EQ(ListaKVE(acro), lista) << acro;
    for (const auto& [acro, lista] : c.listas_haz) EXPECT_EQ(ListaHAZ(acro), lista) << acro;
    // Only the case with the unknown type has a setting X. Its record is a plain float, so the
    // type is put back before the next Nuevo or TearDown releases the tree.
    if (NODO_AJUSTE* x = A("X")) x->tipo_aj = DFLOAT;  // freed as what it is
  }
}

// The channel selectors are found by trying CH1, CH2 and so on, and their number has to be 8 or
// 16. Another total is reported and not stored, but the links already made to the setting remain.
TEST_F(Consistencia, NumberedChannelSelectorsGiveEightOrSixteen) {
  struct Caso {
    int32_t canales;
    int32_t esperado;  // 3: left as it was
    Informes informes;
  };
  // 5 and 17 cover a total below the first accepted value and one above the last.
  for (const Caso& c : {Caso{8, 8, {}}, Caso{16, 16, {}}, Caso{5, 3, {"FALSE"}}, Caso{17, 3, {"FALSE"}}}) {
    SCOPED_TRACE(c.canales);
    Nuevo(TIPO_KVE);
    for (const char* f : {"FA", "FB", "FC"}) Enum(f, true);
    for (int32_t k = 1; k <= c.canales; ++k) Enum(("CH" + std::to_string(k)).c_str(), true);
    NODO_AJUSTE* p = TresFases("P", "F", "CH");
    // Starts from 3, a value the check does not store, so a count left alone can be told from one
    // that was written.
    p->inf_adic.p_adic_float_UNID3FASES->num_selectores = 3;
    Listas();
    TesteaYEstableceVinculaciones(ld);
    EXPECT_EQ(Toma(), c.informes);
    EXPECT_EQ(p->inf_adic.p_adic_float_UNID3FASES->num_selectores, c.esperado);
    EXPECT_EQ(ListaKVE("FC"), Nombres{"P"});
    // Looks at the last channel of each case. With 17 selectors CH17 is linked as well, so the
    // search does not stop at sixteen.
    EXPECT_EQ(ListaKVE(("CH" + std::to_string(c.canales)).c_str()), Nombres{"P"});
    EXPECT_TRUE(ld->hay_condicionantes_KVE);
  }
}

TEST_F(Consistencia, SettingsListNotBuiltIsShownAndNothingIsLinked) {
  Enum("SEL", true);
  UnidBit("R", "SEL");
  // Only the status list is built; the settings list is left out on purpose.
  IniciaListaAgrEst(ld->p_grp_est);
  TesteaYEstableceVinculaciones(ld);
  EXPECT_EQ(Toma(), Informes{"!No Inicializado!!"});
  EXPECT_EQ(ListaKVE("SEL"), Nombres{});
  // The final checks meet the same unbuilt list and show the same message once more.
  TesteaFinal(ld);
  EXPECT_EQ(Toma(), Informes{"!No Inicializado!!"});
}

// ---- the final checks -------------------------------------------------------------

// The set each setting belongs to, as the protocol profile describes it; a
// setting it lacks is not described.
std::map<std::string, int32_t> g_conjuntos;
// The hooks are lambdas without captures, so what they read and count is kept at file scope. It is
// set to zero before each session.
int g_preguntas_conjunto = 0;

TEST_F(Consistencia, SettingsOfASetMustAgreeOnTablesInSimulationOnly) {
  // Set 1 holds A, B and D, and set 2 holds C and E. SIN is left out, so the hook answers false
  // for it and it must not be compared with anything.
  g_conjuntos = {{"A", 1}, {"B", 1}, {"C", 2}, {"D", 1}, {"E", 2}};
  PREGUNTAS_GESTOR g;
  // Returning false means the setting is not described, and conjunto is then left unwritten.
  g.ConjuntoAjuste = [](int32_t* conjunto, const char* acro, const char* clave, SESION_INT*) {
    ++g_preguntas_conjunto;
    EXPECT_STREQ(clave, "001.MODELO");
    const auto it = g_conjuntos.find(acro);
    if (it == g_conjuntos.end()) return false;
    *conjunto = it->second;
    return true;
  };
  FijaPreguntasGestor(g);
  Real("A", true);
  Real("B", false);
  Real("SIN", false);  // not described
  Real("C", false);
  Real("D", true);
  Real("E", true);
  Listas();
  // One report for each set, naming the first setting and the one that differs from it. D differs
  // from B but agrees with A, and brings no report of its own.
  const Informes simulacion = {
      "Modelo: 001-MODELO\ncontablas/sintablas!!??\nConjunto=1\nacro1=A, tiene_tablas=1\nacro2=B, tiene_tablas=0",
      "Modelo: 001-MODELO\ncontablas/sintablas!!??\nConjunto=2\nacro1=C, tiene_tablas=0\nacro2=E, tiene_tablas=1",
  };
  struct Caso {
    int32_t tipo;  // -1: no session
    Informes informes;
    int preguntas;
  };
  SESION_INT ses_int;
  SESION_EXT ses{};
  ses.p_ses_int = &ses_int;
  // In simulation the hook is asked six times, once per setting including SIN. In the other
  // sessions, and without one, it must not be asked at all, hence the zero counts.
  for (const Caso& c : {Caso{SES_SIMULACION, simulacion, 6}, Caso{SES_PROCOME30, {}, 0}, Caso{SES_EMULACION, {}, 0},
                        Caso{-1, {}, 0}}) {
    SCOPED_TRACE(c.tipo);
    ses_int.tipo = static_cast<TIPO_SESION>(c.tipo);
    // For -1 the device gets no session, so the odd value cast into ses_int.tipo cannot be reached
    // through it.
    ld->p_ses = c.tipo >= 0 ? &ses : nullptr;
    g_preguntas_conjunto = 0;
    TesteaFinal(ld);
    EXPECT_EQ(Toma(), c.informes);
    EXPECT_EQ(g_preguntas_conjunto, c.preguntas);
  }
}

TEST_F(Consistencia, BlankTextDefaultIsClearedOnHazAndPuqDevices) {
  struct Caso {
    int32_t tipo_equipo;
    const char* defecto;
    int32_t long_max;
    std::string esperado;  // the whole 128-byte field
  };
  const std::string blancos(128, ' ');
  // The first character decides: " abc" is cleared and "x abc" is kept. What is cleared is the
  // declared length less one, so a length of 2 clears one byte and leaves "\0abc", while a length
  // of 8 clears seven and removes the whole text.
  const Caso casos[] = {
      {TIPO_HAZ, " abc", 8, std::string(128, '\0')},
      {TIPO_PUQ, "  ", 3, std::string(128, '\0')},
      // The declared length less one: the last byte of a full field stays.
      {TIPO_HAZ, nullptr, 128, std::string(127, '\0') + " "},
      {TIPO_HAZ, " abc", 2, std::string("\0abc", 4) + std::string(124, '\0')},
      {TIPO_HAZ, "x abc", 8, std::string("x abc") + std::string(123, '\0')},
      {TIPO_KVE, " abc", 8, std::string(" abc") + std::string(124, '\0')},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.tipo_equipo << " '" << (c.defecto ? c.defecto : "full") << "'");
    Nuevo(c.tipo_equipo);
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "TXT", DOS8XASCII, false);
    auto* r = Registro<ADIC_OS8XASCII>(a);
    r->long_max = c.long_max;
    if (c.defecto != nullptr) {
      // Copies the characters without a terminator; the bytes after them keep the value the new
      // record came with, which the expected strings take to be zero.
      std::memcpy(r->val_def, c.defecto, std::strlen(c.defecto));
    } else {
      // Fills the field to its last byte, so this default has no terminator.
      std::memcpy(r->val_def, blancos.data(), sizeof r->val_def);
    }
    Listas();
    TesteaFinal(ld);
    // The string is built with an explicit size so that the bytes behind a null are compared too.
    EXPECT_EQ(std::string(r->val_def, sizeof r->val_def), c.esperado);
    EXPECT_EQ(Toma(), Informes{});
  }
}

std::vector<std::string> g_preguntados;

// The hooks note each question in order, which lets the test check both what is asked and in what
// sequence. The answers are fixed: DT1 is the only table that exists and MAL the only element that
// does not.
TEST_F(Consistencia, ProtocolProfileIsAskedAboutComplexPartsAndTabulatedData) {
  PREGUNTAS_GESTOR g;
  g.OffsetAjuste = [](char* texto, std::size_t tam, const char* acro, const char*, SESION_INT*) {
    g_preguntados.push_back(std::string("offset ") + acro);
    std::snprintf(texto, tam, "%s", "Offset=1");
    return int32_t{1};
  };
  g.ExisteDatoTabulado = [](const char* dt, const char*, SESION_INT*) {
    g_preguntados.push_back(std::string("dt ") + dt);
    return std::strcmp(dt, "DT1") == 0;
  };
  g.ExisteElemDatoTabulado = [](const char* dt, const char* elem, const char*, SESION_INT*) {
    g_preguntados.push_back(std::string("elem ") + dt + " " + elem);
    return std::strcmp(elem, "MAL") != 0;
  };
  FijaPreguntasGestor(g);
  g_preguntados.clear();
  ADIC_EFLOATANGREIM* ri = Estado("Z", EFLOAT_ANG_RE_IM)->inf_adic.p_adic_EFloatAngReIm;
  Copia(ri->acro_re, "ZRE");
  Copia(ri->acro_im, "ZIM");
  Estado("V", EFLOAT);
  // One array serves both tables: DT1 takes the first two elements and DT2 points at the third.
  // The vectors outlive the check, and the device only borrows them.
  std::vector<ELEM_DT> elems(3);
  Copia(elems[0].acro_elem_DT, "E1");
  Copia(elems[1].acro_elem_DT, "MAL");
  Copia(elems[2].acro_elem_DT, "E3");
  std::vector<TABLA_DT> tablas(2);
  Copia(tablas[0].acro_DT, "DT1");
  tablas[0].num_elems = 2;
  tablas[0].p_elems = elems.data();
  Copia(tablas[1].acro_DT, "DT2");
  tablas[1].num_elems = 1;
  tablas[1].p_elems = elems.data() + 2;
  ld->n_datos_tabulados = 2;
  ld->p_datos_tabulados = tablas.data();
  Listas();
  TesteaFinal(ld);
  // DT2 is answered as missing, yet its element E3 is still asked about. The two reports below
  // come from MAL and from DT2.
  EXPECT_EQ(g_preguntados, (std::vector<std::string>{"offset ZRE", "offset ZIM", "dt DT1", "elem DT1 E1",
                                                     "elem DT1 MAL", "dt DT2", "elem DT2 E3"}));
  EXPECT_EQ(Toma(), (Informes{"FALSE", "FALSE"}));
}

// ---- a hostile profile -------------------------------------------------------------

// A tree whose every count is beyond its record's room, whose every text
// field is full with no terminator and whose every reference points nowhere:
// each check reports, nothing is read or written past a field.
TEST_F(Consistencia, DanglingReferencesAndFullFieldsAreReportedWithinTheirFields) {
  // A HAZ device accepts factor links, so the settings side adds no report about the kind, whereas
  // the factors by option on the status side do.
  Nuevo(TIPO_HAZ);
  NODO_ESTADO* fe = FacEnum("IE", {});
  ADIC_EFLOATFACENUM* re = fe->inf_adic.p_adic_EFloatFacEnum;
  // Both counts are raised far above what the record holds, after FacEnum has left them at zero.
  // The check has to limit them itself instead of trusting the record.
  re->num_opciones_selector = 50;
  re->num_facs_por_opcion = 50;
  for (auto& op : re->acros_facs) {
    for (auto& a : op) Lleno(a, 'F');
  }
  NODO_ESTADO* fr = FacRts("I", {}, {});
  fr->inf_adic.p_adic_EFloatFac->num_ajs_fac = 9;
  // A negative count goes with the oversized one above, so both ends of the range are tried in the
  // same record.
  fr->inf_adic.p_adic_EFloatFac->num_ajs_fac_div = -3;
  for (auto& a : fr->inf_adic.p_adic_EFloatFac->acros_fac) Lleno(a, 'R');
  NODO_ESTADO* ug = UnidGrupo("U", {}, {});
  ug->num_acros_UNIDGRUPO = 100;
  ug->num_acros_UNIDGRUPO_referenciados = 1000;
  for (auto& a : ug->acros_UNIDGRUPO) Lleno(a, 'S');
  for (auto& a : ug->acros_UNIDGRUPO_referenciados) Lleno(a, 'T');
  NODO_ESTADO* ub = Estado("B", EFLOAT);
  Lleno(ub->acro_Unids_data_est, 'U');  // no unit name fits: no unit check
  NODO_ESTADO* ub2 = Estado("B2", EFLOAT, "UNIDBIT");
  Lleno(ub2->acro_ajuste_unidbit, 'B');
  NODO_ESTADO* ri = Estado("Z", EFLOAT_ANG_RE_IM);
  Lleno(ri->inf_adic.p_adic_EFloatAngReIm->acro_ref, 'Z');
  Lleno(ri->inf_adic.p_adic_EFloatAngReIm->acro_re, 'Z');
  Lleno(ri->inf_adic.p_adic_EFloatAngReIm->acro_im, 'Z');
  gest->num_acros_AJUSTE_concatenados = 9;
  for (auto& a : gest->acros_AJUSTE_concatenados) Lleno(a, 'C');
  ld->con_lista_canales_oscilos = true;
  // Of these 200 channels 64 are looked up, as the count of "p_aux != NULL" shows further down.
  ld->num_canales_oscilos = 200;
  for (auto& c : ld->canales_oscilos) Lleno(c.acro, 'O');

  NODO_AJUSTE* tres = TresFases("P", "", "");
  Lleno(tres->inf_adic.p_adic_float_UNID3FASES->acro_base_fases, 'P');
  Lleno(tres->inf_adic.p_adic_float_UNID3FASES->acro_base_num, 'N');
  NODO_AJUSTE* fac = ConFactor("K", {}, {});
  fac->inf_adic.p_adic_float_fac->num_facs = 40;
  fac->inf_adic.p_adic_float_fac->num_divs = 40;
  for (auto& a : fac->inf_adic.p_adic_float_fac->acros_facs) Lleno(a, 'M');
  NODO_AJUSTE* sel = ConSelector("S9", "", {});
  sel->inf_adic.p_adic_float_selector->num_ops = 400;
  Lleno(sel->inf_adic.p_adic_float_selector->acro_selector, 'Q');
  NODO_AJUSTE* txt = prueba::Ajuste(ld, grp, "TXT", DOS8XASCII, false);
  auto* rt = Registro<ADIC_OS8XASCII>(txt);
  // Far longer than the text field. The clearing has to stop at the field's 128 bytes, which the
  // last comparison confirms by finding all of them zero.
  rt->long_max = 100000;
  Lleno(rt->val_def, ' ');
  Lleno(txt->acro_aju, 'X');

  std::vector<ELEM_DT> elems(1);
  Lleno(elems[0].acro_elem_DT, 'E');
  std::vector<TABLA_DT> tablas(1);
  Lleno(tablas[0].acro_DT, 'D');
  tablas[0].num_elems = 1;
  tablas[0].p_elems = elems.data();
  ld->n_datos_tabulados = 1;
  ld->p_datos_tabulados = tablas.data();
  Listas();
  // An entry of another kind in the status list, in place of the last one.
  ELEM_AGR& ultimo = ld->p_grp_est->lista.p_elems[ld->p_grp_est->lista.num_elems - 1];
  // Makes sure that the entry about to be altered is Z, the last status element added. If the
  // order of the list changed, the counts below would no longer apply.
  ASSERT_EQ(ultimo.p, ri);
  // Only the kind in the list changes; the pointer still leads to a status node. The entry must be
  // rejected by its kind, without its node being read as a setting.
  ultimo.tipo = D_AJUSTE;

  TesteaYEstableceVinculaciones(ld);
  const Informes informes = Toma();
  // Counts the reports whose whole text is equal, so a longer assertion that merely contains the
  // same words is not counted.
  auto cuenta = [&informes](const std::string& texto) {
    return std::count(informes.begin(), informes.end(), texto);
  };
  // The entry's kind, and again each time a channel look-up passes over it;
  // three phases and the count; four multipliers and four divisors; sixteen
  // options and the selector.
  EXPECT_EQ(cuenta("FALSE"), 1 + 64 + 4 + 8 + 17);
  // The count is shown as stored, 9, while j=3 is the fourth name. The acronym is cut at the 96
  // bytes of its field, since no terminator ends it.
  EXPECT_EQ(cuenta("num_acros_AJUSTE_concatenados=9\n\tj=3\n\tacro=" + std::string(96, 'C')), 1);
  EXPECT_EQ(cuenta("p_aux != NULL"), 64);
  // One from the selector of B2, then sixteen selectors and sixteen referenced names from U: its
  // counts of 100 and 1000 are both held to sixteen.
  EXPECT_EQ(cuenta("p_ajuste != NULL"), 1 + 16 + 16);
  EXPECT_EQ(cuenta("p_estado->num_acros_UNIDGRUPO > 0 && p_estado->num_acros_UNIDGRUPO < 8"), 1);
  EXPECT_EQ(cuenta("pLD->tipo_equipo == TIPO_SEF"), 1);
  // These flags need at least one reference that resolves, and here none does.
  EXPECT_FALSE(ld->hay_estados_con_factor || ld->hay_concatenados || ld->hay_vinculos_HAZ);

  TesteaFinal(ld);
  EXPECT_EQ(Toma(), (Informes{"FALSE", "FALSE"}));
  EXPECT_EQ(std::string(rt->val_def, sizeof rt->val_def), std::string(128, '\0'));
  // Gives the entry its true kind again before TearDown releases the device.
  ultimo.tipo = D_ESTADO;
}

// ---- the sample profiles -----------------------------------------------------------

// The trees of a sample profile, each node read from its packed block as the
// device builder reads it, with the group's concatenated settings and the
// status units the profile gives.
void CopiaAjustes(LOGICAL_DEVICE* ld, GRUPO_AJUSTES* destino, const GRUPO_AJUSTES_PRC* origen) {
  // Walks the elements in the profile's order and calls itself for each subgroup, so the copied
  // tree has the same shape and order as the original.
  for (int32_t k = 0; k < origen->num_elems; ++k) {
    const ELEM_AGR& e = origen->p_elems[k];
    if (e.tipo == D_GRUPO_AJUSTES_PRC) {
      // The element holds an untyped pointer, and its kind is what tells whether it leads to a
      // group or to a setting.
      const auto* g = static_cast<const GRUPO_AJUSTES_PRC*>(e.p);
      CopiaAjustes(ld, prueba::GrupoAju(ld, destino, g->acro), g);
      continue;
    }
    const auto* prc = static_cast<const AJUSTE_PRC*>(e.p);
    NODO_AJUSTE* a = prueba::Ajuste(ld, destino, prc->acro_aju, prc->tipo_aj, prc->tiene_tablas != 0);
    std::vector<uint8_t> bloque;
    // The extra data is packed into bytes and then read back by LeeInfoAdicAjuste, so the node
    // gets a record that went through the real reading code instead of a direct copy.
    const int32_t tam = ConvierteInfoAdicAjustePrc(bloque, prc);
    EXPECT_TRUE(LeeInfoAdicAjuste(prc->tipo_aj, bloque.data(), tam, prueba::Copias(a), &a->inf_adic, ld));
  }
}

void CopiaEstados(LOGICAL_DEVICE* ld, GRUPO_ESTADO* destino, const GRUPO_ESTADO_PRC* origen) {
  // The group's count is taken as the profile gives it, while the copying below stops at four
  // names, so the check still sees the original number.
  destino->num_acros_AJUSTE_concatenados = origen->num_concatenados;
  for (int32_t j = 0; j < origen->num_concatenados && j < 4; ++j) {
    Copia(destino->acros_AJUSTE_concatenados[j], origen->acros_concatenados[j]);
  }
  for (int32_t k = 0; k < origen->num_elems; ++k) {
    const ELEM_AGR& e = origen->p_elems[k];
    if (e.tipo == D_GRUPO_ESTADO_PRC) {
      const auto* g = static_cast<const GRUPO_ESTADO_PRC*>(e.p);
      CopiaEstados(ld, prueba::GrupoEst(ld, destino, g->acro), g);
      continue;
    }
    const auto* prc = static_cast<const ESTADO_PRC*>(e.p);
    NODO_ESTADO* n = prueba::EstadoFloat(ld, destino, prc->acro);
    std::free(n->inf_adic.p);
    // The float record has just been freed. Clearing the pointer keeps the node from holding it if
    // the reading further down does not supply a new one.
    n->inf_adic.p = nullptr;
    n->tipo_est = prc->tipo_est;
    Copia(n->acro_Unids_data_est, prc->texto_unids);
    Copia(n->acro_ajuste_unidbit, prc->acro_unid_bit);
    n->num_acros_UNIDGRUPO = prc->num_acros_unid_grupo;
    for (int32_t j = 0; j < prc->num_acros_unid_grupo; ++j) Copia(n->acros_UNIDGRUPO[j], prc->acros_unid_grupo[j]);
    n->num_acros_UNIDGRUPO_referenciados = prc->num_acros_unid_grupo_refs;
    for (int32_t j = 0; j < prc->num_acros_unid_grupo_refs; ++j) {
      Copia(n->acros_UNIDGRUPO_referenciados[j], prc->acros_unid_grupo_refs[j]);
    }
    std::vector<uint8_t> bloque;
    const int32_t tam = ConvierteInfoAdicEstadoPrc(bloque, prc);
    EXPECT_TRUE(LeeInfoAdicEstado(prc->tipo_est, bloque.data(), tam, &n->inf_adic)) << prc->acro;
  }
}

// Expected reports by file name, for samples that would have some. It is empty, so every sample
// has to pass without a report.
const std::map<std::string, Informes> kInformesMuestras = {};

TEST_F(Consistencia, SampleProfilesAreConsistent) {
  const std::filesystem::path carpeta =
      std::filesystem::path(prueba::DirDatos()) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  int perfiles = 0;
  // These four gather over all the profiles, since a single sample is not required to use every
  // kind of link.
  bool con_factor = false;
  bool con_unidades = false;
  bool con_kve = false;
  bool con_haz = false;
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta)) {
    if (entrada.path().extension() != ".prp") continue;
    SCOPED_TRACE(entrada.path().filename().string());
    auto cab = prueba::LeeCabeceraFichero(entrada.path().string());
    ASSERT_TRUE(cab);
    ++perfiles;
    Libera();
    ld = CreaLD();
    // The kind of device is worked out from the name on the next line, so the name has to be
    // complete first, with its numeric prefix.
    std::snprintf(ld->nombre, sizeof ld->nombre, "001-%s", cab->nombre);
    ld->tipo_equipo = DameTipoEquipo(ld->nombre, nullptr, 0);
    ld->n_tablas = cab->n_tablas;
    // Either root may be absent from a profile; the device then keeps no tree on that side, and
    // Listas skips it.
    if (cab->p_raiz_ajustes != nullptr) {
      ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, cab->p_raiz_ajustes->acro);
      CopiaAjustes(ld, ld->p_grp_ajs, cab->p_raiz_ajustes);
    }
    if (cab->p_raiz_estado != nullptr) {
      ld->p_grp_est = prueba::GrupoEst(ld, nullptr, cab->p_raiz_estado->acro);
      CopiaEstados(ld, ld->p_grp_est, cab->p_raiz_estado);
    }
    ld->con_lista_canales_oscilos = cab->con_lista_canales != 0;
    ld->num_canales_oscilos = cab->num_canales_oscilos;
    std::memcpy(ld->canales_oscilos, cab->canales_oscilos, sizeof ld->canales_oscilos);
    Listas();
    // Building the trees may leave reports of its own. They are dropped so that the comparison
    // covers the consistency check alone.
    host().Clear();
    TesteaYEstableceVinculaciones(ld);
    const auto esperados = kInformesMuestras.find(entrada.path().filename().string());
    EXPECT_EQ(Toma(), esperados != kInformesMuestras.end() ? esperados->second : Informes{});
    con_factor = con_factor || ld->hay_estados_con_factor;
    con_unidades = con_unidades || !Marcados(&NODO_AJUSTE::condiciona_unidades).empty();
    con_kve = con_kve || ld->hay_condicionantes_KVE;
    con_haz = con_haz || ld->hay_vinculos_HAZ;
  }
  // Guards against a loop that found few or no profiles and so compared next to nothing.
  EXPECT_GE(perfiles, 7);
  // The samples between them use every kind of link.
  EXPECT_TRUE(con_factor);
  EXPECT_TRUE(con_unidades);
  EXPECT_TRUE(con_kve);
  EXPECT_TRUE(con_haz);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
