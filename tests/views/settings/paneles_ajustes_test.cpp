// The settings panels: one row per child of the group with the device's and
// the PC's value of the current table, the title paths, and the first read
// of a device's settings when a panel first shows, live against the relay.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/texto_bits.h"
#include "model/preguntas_gestor.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "model/copias_ajuste.h"
#include "model/nodos.h"
#include "model/textos_valor.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "sessions/textos_ajuste_remoto.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/settings/paneles_ajustes.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

// Keeps its trailing slash because the tests append a bare file name, as in kPerfiles +
// "LPDF7200.prp".
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// Directory iteration has no fixed order, so the paths are sorted to keep runs comparable. The
// extension match is case sensitive, and a missing directory throws instead of giving an empty
// list.
std::vector<std::string> PerfilesMuestra() {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(kPerfiles)) {
    if (e.path().extension() == ".prp") v.push_back(e.path().string());
  }
  std::sort(v.begin(), v.end());
  return v;
}

// Calls f on a group before going down into its subgroups. A null group or a null child array ends
// that branch quietly, and tipo is checked before the cast because it decides which struct p
// points to.
void RecorreGrupos(GRUPO_AJUSTES* g, const std::function<void(GRUPO_AJUSTES*)>& f) {
  if (g == nullptr) return;
  f(g);
  for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo == D_GRUPO_AJUSTES) RecorreGrupos(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p), f);
  }
}

// Returns the first match in walk order, or null. A group's own settings are tried before those of
// its subgroups: with children [subgroup, setting], the setting is tested first. The walk is not
// cut short after a hit; hallado merely stops further tests.
NODO_AJUSTE* PrimerAjuste(GRUPO_AJUSTES* raiz, const std::function<bool(NODO_AJUSTE*)>& cumple) {
  NODO_AJUSTE* hallado = nullptr;
  RecorreGrupos(raiz, [&](GRUPO_AJUSTES* g) {
    for (int32_t i = 0; hallado == nullptr && g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
      // The pointer is cast before its kind is known, so it may only be used after the tipo test
      // on the next line, which short-circuits before cumple sees it.
      auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
      if (g->hijos[i].tipo == D_AJUSTE && cumple(a)) hallado = a;
    }
  });
  return hallado;
}

// Turns "no value" into an empty string, so the expected text can be compared directly with a cell
// that was left empty.
std::string Valor(NODO_AJUSTE* a, int32_t copia) {
  std::string t;
  return DameTextoValorAjuste(t, a, true, copia, -1) ? t : std::string();
}

// The device models of emulated sessions, built by the internal session
// manager.
class PanelesAjustes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
  }
  // These hooks are set through free functions and would outlive the fixture, so they are emptied
  // before the base class takes its environment down.
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
};

// Every group of every sample device: one collapsed row per child in order,
// each setting's value cells those of the current table in both copies.
TEST_F(PanelesAjustes, EveryGroupOfTheSampleDevicesListsItsChildrenWithCurrentTableValues) {
  const std::vector<std::string> perfiles = PerfilesMuestra();
  // Guards against a missing or thinned sample set, with which the loop below would pass having
  // checked little or nothing.
  ASSERT_GE(perfiles.size(), 9u);
  for (const std::string& perfil : perfiles) {
    SCOPED_TRACE(perfil);
    prueba::SesionEmulada s({{1, perfil, ""}});
    ASSERT_TRUE(s.Construye());
    LOGICAL_DEVICE* ld = s.ld();
    ASSERT_NE(ld, nullptr);
    // Picks the last table: 4 tables give index 3. A device with one table or none stays at 0,
    // since n_tablas - 1 would be -1 for none.
    ld->cur_tab = ld->n_tablas > 1 ? ld->n_tablas - 1 : 0;
    int grupos = 0;
    RecorreGrupos(ld->p_grp_ajs, [&](GRUPO_AJUSTES* g) {
      ++grupos;
      prueba::VistaPrueba vista;
      CAjsGrpListCtrl lista(&vista, g);
      // A failed ASSERT in here returns from the lambda only, so the walk goes on with the next
      // group. The count checks come before the row loop because it indexes both the rows and
      // hijos up to the same limit.
      ASSERT_TRUE(lista.Utilizable());
      ASSERT_EQ(lista.topLevelItemCount(), g->num_elems_agr_aju) << g->acro_agr_ajs;
      ASSERT_EQ(lista.NumFilas(), g->num_elems_agr_aju);
      for (int32_t i = 0; i < g->num_elems_agr_aju; ++i) {
        const ITEM_AJS* f = lista.Item(i);
        EXPECT_EQ(f->p_elems_agr_aju->p, g->hijos[i].p);
        EXPECT_EQ(f->p_item_padre, nullptr);
        EXPECT_FALSE(f->desplegado);
        EXPECT_EQ(f->es_ultimo, i == g->num_elems_agr_aju - 1);
        EXPECT_FALSE(TextoElementoAjuste(f).empty()) << g->acro_agr_ajs << " row " << i;
        // Subgroup rows need a label but have no value cells to compare, and their p is not a
        // NODO_AJUSTE.
        if (g->hijos[i].tipo != D_AJUSTE) continue;
        auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
        // Both start empty, so for a setting without a value in one copy the comparison below is
        // "" against "", which requires a false return to leave the string untouched or empty.
        std::string pc, equipo;
        const bool con_pc = TextoValorItemAjuste(pc, f, LOCAL);
        const bool con_equipo = TextoValorItemAjuste(equipo, f, REMOTO);
        if (!PuedeTenerValor(a->tipo_aj)) {
          EXPECT_FALSE(con_pc || con_equipo) << a->acro_aju;
          continue;
        }
        EXPECT_EQ(pc, Valor(a, LOCAL)) << a->acro_aju;
        EXPECT_EQ(equipo, Valor(a, REMOTO)) << a->acro_aju;
      }
    });
    // More than one group proves that the walk got below the root.
    EXPECT_GT(grupos, 1);
  }
}

// A setting with tables shows the value of the table chosen, not table 0's.
TEST_F(PanelesAjustes, ValuesFollowTheCurrentTable) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  ASSERT_EQ(ld->n_tablas, 4);
  // Defaults go in before the 77 so that the write below is the last change to the PC copy. Table
  // 0 also needs a value of its own for the final comparison.
  PonValoresPorDefectoLD(ld);
  NODO_AJUSTE* a = PrimerAjuste(ld->p_grp_ajs, [](NODO_AJUSTE* x) { return x->tipo_aj == DFLOAT && x->tiene_tablas; });
  ASSERT_NE(a, nullptr);
  EscribeRealAjuste(static_cast<uint8_t*>(DamePunteroValorAjuste(a, 2, LOCAL)), 77.0f);
  // Bit n of these masks says whether table n holds a value in that copy. For index 2 the mask is
  // 1 << 2 = 4: set for the PC, cleared for the device, so one row shows a value on one side only.
  a->bits_valor_PC |= 1u << 2;
  a->bits_valor_rele &= ~(1u << 2);

  prueba::VistaPrueba vista;
  CAjsGrpListCtrl lista(&vista, a->p_grp_aju);
  int fila = -1;
  for (int i = 0; i < lista.NumFilas(); ++i) {
    if (NodoAjusteItem(lista.Item(i)) == a) fila = i;
  }
  ASSERT_GE(fila, 0);
  // Only cur_tab changes between the two readings and the list is not rebuilt, so the text has to
  // be worked out from the device's current table at each call. Index 2 is the "table 3" of the
  // message below.
  ld->cur_tab = 2;
  std::string pc2, equipo2;
  ASSERT_TRUE(TextoValorItemAjuste(pc2, lista.Item(fila), LOCAL));
  EXPECT_NE(pc2.find("77"), std::string::npos) << pc2 << " " << a->acro_aju;
  EXPECT_FALSE(TextoValorItemAjuste(equipo2, lista.Item(fila), REMOTO)) << "the device copy holds no value in table 3";
  ld->cur_tab = 0;
  std::string pc0;
  ASSERT_TRUE(TextoValorItemAjuste(pc0, lista.Item(fila), LOCAL));
  EXPECT_NE(pc0, pc2);
}

// One entry per element row, registers left out, each with its selection.
TEST_F(PanelesAjustes, SelectionVectorHasOneEntryPerElementRowWithItsSelection) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  NODO_AJUSTE* masc = PrimerAjuste(s.ld()->p_grp_ajs, [](NODO_AJUSTE* x) { return x->tipo_aj == DMASCS; });
  ASSERT_NE(masc, nullptr);
  prueba::VistaPrueba vista;
  CAjsGrpListCtrl lista(&vista, masc->p_grp_aju);
  int fila = -1;
  for (int i = 0; i < lista.NumFilas(); ++i) {
    if (NodoAjusteItem(lista.Item(i)) == masc) fila = i;
  }
  // Row 0 would not do: its registers would open at row 1, which is selected below as an ordinary
  // element. From row 1 on, the rows up to fila keep their places when it expands.
  ASSERT_GE(fila, 1);
  lista.DespliegaItem(fila, false);
  const int registros = masc->inf_adic.p_adic_masc->num_regs;
  // Expanding adds one row per register directly below the setting, so fila + 1 is the first
  // register.
  ASSERT_EQ(lista.NumFilas(), masc->p_grp_aju->num_elems_agr_aju + registros);
  lista.clearSelection();
  lista.topLevelItem(1)->setSelected(true);
  lista.topLevelItem(fila + 1)->setSelected(true);  // a register: not an element
  std::vector<ITEM_LISTA_ID*>* v = lista.DameVectorSeleccion();
  ASSERT_EQ(static_cast<int>(v->size()), masc->p_grp_aju->num_elems_agr_aju);
  // With registers left out, entry i lines up with child i again even though the list rows have
  // shifted. Only entry 1 may be selected; the selected register must not mark any element.
  for (std::size_t i = 0; i < v->size(); ++i) {
    EXPECT_EQ((*v)[i]->seleccionado, i == 1);
    EXPECT_EQ((*v)[i]->p_nodo, masc->p_grp_aju->hijos[i].p);
  }
  // The caller owns the returned vector and its entries, so they are released only after the last
  // comparison.
  LiberaListaIds(v);
}

// Checks that row i points at child i and has a label. The widget's own item count and the list's
// row count are compared separately, as either could drift from the group.
TEST_F(PanelesAjustes, ActionRowsAreTheGroupsChildren) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  GRUPO_ACCIONES* g = s.ld()->p_grp_acs;
  ASSERT_NE(g, nullptr);
  prueba::VistaPrueba vista;
  CAcsGrpListCtrl lista(&vista, g);
  ASSERT_EQ(lista.topLevelItemCount(), g->num_elems_agr_acs);
  ASSERT_EQ(lista.NumFilas(), g->num_elems_agr_acs);
  for (int32_t i = 0; i < g->num_elems_agr_acs; ++i) {
    EXPECT_EQ(lista.Item(i)->p_elems_agr_acc->p, g->hijos[i].p);
    EXPECT_FALSE(TextoItemAcc(lista.Item(i)).empty()) << i;
  }
}

// Titles: the groups from the top down, the session and the device in front
// with one separator each.
TEST_F(PanelesAjustes, PathsRunFromTheDeviceDownWithSingleSeparators) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  std::snprintf(s.ext().nombre_ses, sizeof s.ext().nombre_ses, "%s", "Sur");
  // The group must lie this deep because the test reads its parent's text and builds a path from
  // its grandparent.
  NODO_AJUSTE* a = PrimerAjuste(ld->p_grp_ajs, [](NODO_AJUSTE* x) { return x->p_grp_aju->nivel >= 2; });
  ASSERT_NE(a, nullptr);
  const GRUPO_AJUSTES* g = a->p_grp_aju;
  const std::string grupo = std::string(g->p_padre->texto_agr) + "\\" + g->texto_agr;
  const std::string raiz = DameRutaAgrupacionAjustes(g->p_padre->p_padre, false);
  const std::string equipo = "\\Sur\\" + std::string(ld->nombre) + "\\";

  // An empty upper path must not leave a leading separator. With upper path "A", parent "B" and
  // group "C" the result is "A\B\C"; with an empty one it is "B\C".
  EXPECT_EQ(DameRutaAgrupacionAjustes(g, false), raiz.empty() ? grupo : raiz + "\\" + grupo);
  EXPECT_EQ(DameRutaAjuste(a, false), DameRutaAgrupacionAjustes(g, false) + "\\" + a->texto);
  EXPECT_EQ(DameRutaAjuste(a, true), equipo + DameRutaAjuste(a, false));
  EXPECT_EQ(DameRutaAgrupacionAjustes(g, true), equipo + DameRutaAgrupacionAjustes(g, false));
  EXPECT_EQ(DameRutaAjuste(a, true).find("\\\\"), std::string::npos);

  GRUPO_ACCIONES* acs = ld->p_grp_acs;
  ASSERT_NE(acs, nullptr);
  EXPECT_EQ(DameRutaAgrupacionAcciones(acs), equipo + acs->texto_agr);
  // A null setting gives an empty path even when the session and device prefix is asked for.
  EXPECT_EQ(DameRutaAjuste(nullptr, true), "");
}

// ---- first read, live ---------------------------------------------------------

class PrimeraLectura : public prueba::PanelesEnVivo {
 protected:
  // Each panel kind that reads on WM_USER+133, made for the device.
  struct Panel {
    const char* nombre;
    // Returns a panel made with new, which the test deletes itself before closing the session.
    std::function<CPanel*(QWidget*, LOGICAL_DEVICE*)> crea;
  };
  static std::vector<Panel> Paneles() {
    return {
        {"settings list", [](QWidget* v, LOGICAL_DEVICE* ld) { return new CAjsGrpListCtrl(v, ld->p_grp_ajs); }},
        {"inputs form",
         [](QWidget* v, LOGICAL_DEVICE* ld) {
           // Accepts any setting, so the form may be given a kind it does not handle. The read
           // under test concerns the device, not this setting.
           NODO_AJUSTE* a = PrimerAjuste(ld->p_grp_ajs, [](NODO_AJUSTE*) { return true; });
           return new CEDsFormView(v, a);
         }},
        {"logic form",
         [](QWidget* v, LOGICAL_DEVICE* ld) {
           NODO_AJUSTE* a = PrimerAjuste(ld->p_grp_ajs, [](NODO_AJUSTE*) { return true; });
           return new CBloquesAndOrFormView(v, a);
         }},
    };
  }
  // Collects every setting of one type across the whole tree, in walk order; the result is empty
  // if there is none.
  std::vector<NODO_AJUSTE*> AjustesDeTipo(LOGICAL_DEVICE* ld, int32_t tipo) {
    std::vector<NODO_AJUSTE*> v;
    RecorreGrupos(ld->p_grp_ajs, [&](GRUPO_AJUSTES* g) {
      for (int32_t i = 0; g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
        auto* a = static_cast<NODO_AJUSTE*>(g->hijos[i].p);
        if (g->hijos[i].tipo == D_AJUSTE && a->tipo_aj == tipo) v.push_back(a);
      }
    });
    return v;
  }
};

// Each panel reads the factor settings once, marks the device read and
// tells the view the active table.
TEST_F(PrimeraLectura, ReadsTheFactorSettingsMarksTheDeviceAndReportsTheActiveTable) {
  for (const Panel& p : Paneles()) {
    SCOPED_TRACE(p.nombre);
    // Each panel kind gets a fresh relay and session, because the read flag on the device would
    // otherwise still be set from the previous round.
    ASSERT_NO_FATAL_FAILURE(Rele("tablaactiva 1 2"));
    LOGICAL_DEVICE* ld = Abre();
    ASSERT_NE(ld, nullptr) << Cajas();
    ASSERT_EQ(ld->n_tablas, 4);
    ASSERT_FALSE(ld->ajustes_leidos_al_mostrar);
    const std::vector<NODO_AJUSTE*> factores = AjustesDeTipo(ld, DFACTOR_DE_FLOAT);
    ASSERT_FALSE(factores.empty());
    // Clears the device copy's value bits, so that bit 0 found set at the end can only come from
    // the read.
    for (NODO_AJUSTE* a : factores) a->bits_valor_rele = 0;

    prueba::VistaPrueba vista;
    CPanel* panel = p.crea(&vista, ld);
    host().Clear();  // a form given a setting of another kind says so
    // Goes through the message queue instead of calling the handler, so the panel's own dispatch
    // is covered too. Nothing runs until DespachaCola.
    ASSERT_TRUE(platform::PostWindowMessage(panel->handle(), WM_LEE_AJUSTES_PANEL, 0, 0));
    prueba::DespachaCola();
    EXPECT_TRUE(ld->ajustes_leidos_al_mostrar);
    EXPECT_GT(Tramas(), 0u);
    EXPECT_TRUE(TextosCajas().empty()) << Cajas();
    // Compares the whole list of parameters, so it demands exactly one notice, carrying 2, the
    // table number given to the relay above.
    EXPECT_EQ(vista.Parametros(WM_TABLA_ACTIVA), std::vector<platform::WParam>{2});
    for (NODO_AJUSTE* a : factores) EXPECT_NE(a->bits_valor_rele & 1u, 0u) << a->acro_aju;
    // The panel goes first because it was built on the device's nodes, then the session, then the
    // relay. The session pointer is cleared so that it does not dangle into the next round.
    delete panel;
    EliminaSesion(avisos_.ses);
    avisos_.ses = nullptr;
    rele_.reset();
  }
}

// The user is lowered to one level below NIVEL_CONSULTA only after the session is open. The
// refusal must come before any frame is sent, leave the flag and the view alone, and show a box.
TEST_F(PrimeraLectura, WithoutReadAccessNothingIsAskedAndTheUserIsTold) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  FijaUsuarioActual(USUARIO{"Nadie", {}, NIVEL_CONSULTA - 1});
  prueba::VistaPrueba vista;
  CAjsGrpListCtrl lista(&vista, ld->p_grp_ajs);
  lista.OnLeeAjustesEquipo();
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_FALSE(ld->ajustes_leidos_al_mostrar);
  EXPECT_EQ(vista.Cuenta(WM_TABLA_ACTIVA), 0);
  EXPECT_FALSE(TextosCajas().empty());
}

// The tree moved on before the posted read came: the panel is gone and the
// device is not asked.
TEST_F(PrimeraLectura, APanelGoneBeforeItsPostedReadArrivesReadsNothing) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  prueba::VistaPrueba vista;
  auto* lista = new CAjsGrpListCtrl(&vista, ld->p_grp_ajs);
  ASSERT_TRUE(platform::PostWindowMessage(lista->handle(), WM_LEE_AJUSTES_PANEL, 0, 0));
  // Deleted while its message is still queued, so the dispatch below meets a handle whose panel no
  // longer exists.
  delete lista;
  prueba::DespachaCola();
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_FALSE(ld->ajustes_leidos_al_mostrar);
  EXPECT_EQ(vista.Cuenta(WM_TABLA_ACTIVA), 0);
}

// A read the device does not answer leaves the flag clear, so the next
// layout asks again; that one succeeds.
TEST_F(PrimeraLectura, AFailedReadLeavesTheFlagClearAndTheNextOneReads) {
  ASSERT_NO_FATAL_FAILURE(Rele());
  LOGICAL_DEVICE* ld = Abre();
  ASSERT_NE(ld, nullptr) << Cajas();
  prueba::VistaPrueba vista;
  CAjsGrpListCtrl lista(&vista, ld->p_grp_ajs);
  // The relay is silenced only after the session has opened, so the read is the step that fails.
  Orden("silencio siempre");
  lista.OnLeeAjustesEquipo();
  EXPECT_FALSE(ld->ajustes_leidos_al_mostrar);
  EXPECT_EQ(vista.Cuenta(WM_TABLA_ACTIVA), 0);
  Orden("silencio 0");
  // Drops the boxes from the failed attempt, so the text printed on a failure below belongs to the
  // second read alone.
  host().Clear();
  lista.OnLeeAjustesEquipo();
  EXPECT_TRUE(ld->ajustes_leidos_al_mostrar) << Cajas();
  // The view's count covers both attempts: none from the failed read and one from the good one.
  EXPECT_EQ(vista.Cuenta(WM_TABLA_ACTIVA), 1);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
