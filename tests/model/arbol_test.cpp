// Device trees: lookups, element lists, marking, removal, hanging and freeing.
// Every test frees what it builds; the sanitizers report any leak or double
// free.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formato.h"
#include "core/TraceMaker.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AjusteEnum;
using prueba::AjusteFloat;

// AJS
//   PROT: IAJS1 (tables), IAJS2, SUB: IAJSX
//   GEN: IAJSX, IAJSPERIODOINACTIVIDAD, FACT
// EST
//   MED: IA (SA 100), IB (SA 101)
//   ALARM: X
// ACC
//   CMD: ACC1 (echo ECO1), MANDO1 (element ELEM1), SUB: ACC2 (echo ECO2)
class Arbol : public prueba::PruebaConEntorno {
 protected:
  // The table count comes before the settings because IAJS1 sizes its value buffers from it. IAJSX
  // is built twice on purpose, under SUB and under GEN, to show which of the two a look-up meets
  // first.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    prot = prueba::GrupoAju(ld, ld->p_grp_ajs, "PROT");
    iajs1 = AjusteFloat(ld, prot, "IAJS1", true);
    iajs2 = AjusteEnum(ld, prot, "IAJS2", DDWORDENUM, 3);
    sub = prueba::GrupoAju(ld, prot, "SUB");
    iajsx_sub = AjusteFloat(ld, sub, "IAJSX", false);
    gen = prueba::GrupoAju(ld, ld->p_grp_ajs, "GEN");
    iajsx_gen = AjusteFloat(ld, gen, "IAJSX", false);
    AjusteFloat(ld, gen, "IAJSPERIODOINACTIVIDAD", false);
    fact = AjusteFloat(ld, gen, "FACT", false, 3, 0, DFACTOR_DE_FLOAT);

    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    GRUPO_ESTADO* med = prueba::GrupoEst(ld, ld->p_grp_est, "MED");
    prueba::EstadoFloat(ld, med, "IA", 100);
    prueba::EstadoFloat(ld, med, "IB", 101);
    alarm = prueba::GrupoEst(ld, ld->p_grp_est, "ALARM");
    prueba::EstadoFloat(ld, alarm, "X");

    ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACC");
    GRUPO_ACCIONES* cmd = prueba::GrupoAcc(ld, ld->p_grp_acs, "CMD");
    acc1 = prueba::AccionBitEco(ld, cmd, "ACC1", "ECO1", "Reponer", 7);
    mando = prueba::MandoLogico(ld, cmd, "MANDO1", "ELEM1", {0x1, 0x2, 0x3});
    GRUPO_ACCIONES* subacc = prueba::GrupoAcc(ld, cmd, "SUB");
    prueba::AccionBitEco(ld, subacc, "ACC2", "ECO2", "Otra", 0);

    // The lists are flat copies of the tree, so they are built once the nodes are hung. A test
    // that adds nodes later must release and rebuild the list before it searches there.
    IniciaListaAgrAju(ld->p_grp_ajs);
    IniciaListaAgrEst(ld->p_grp_est);
    IniciaListaAgrAcc(ld->p_grp_acs);
  }
  void TearDown() override {
    // Frees the three trees with their records, so whatever a test has hung in the device needs no
    // release of its own.
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // Acronyms of the root settings list, in order.
  std::string ListaAjustes() const {
    std::string s;
    const GRUPO_AJUSTES* raiz = ld->p_grp_ajs;
    for (int32_t i = 0; i < raiz->lista.num_elems; ++i) {
      const ELEM_AGR e = ObtenElemAgrAju(raiz, i);
      if (!s.empty()) s += ",";
      // The element's type says which structure p points to, so it must be checked before the
      // cast.
      s += e.tipo == D_AJUSTE ? static_cast<NODO_AJUSTE*>(e.p)->acro_aju : static_cast<GRUPO_AJUSTES*>(e.p)->acro_agr_ajs;
    }
    return s;
  }

  // The device owns the nodes that the pointers below refer to. Once a test discards one of them,
  // or a group above it, that pointer dangles and must not be read again.
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* prot = nullptr;
  GRUPO_AJUSTES* sub = nullptr;
  GRUPO_AJUSTES* gen = nullptr;
  NODO_AJUSTE* iajs1 = nullptr;
  NODO_AJUSTE* iajs2 = nullptr;
  NODO_AJUSTE* iajsx_sub = nullptr;
  NODO_AJUSTE* iajsx_gen = nullptr;
  NODO_AJUSTE* fact = nullptr;
  GRUPO_ESTADO* alarm = nullptr;
  NODO_ACCION* acc1 = nullptr;
  NODO_ACCION* mando = nullptr;
};

// The search starts at the group passed in, compares that group's own acronym too, and reports
// through tipo whether it met a group or a node.
TEST_F(Arbol, LookupsAreDepthFirstAndFindTheGroupItself) {
  int32_t tipo = -1;
  EXPECT_EQ(BuscaElementoAjustes("AJS", ld->p_grp_ajs, &tipo), ld->p_grp_ajs);
  EXPECT_EQ(tipo, D_GRUPO_AJUSTES);
  EXPECT_EQ(BuscaElementoAjustes("IAJS2", ld->p_grp_ajs, &tipo), iajs2);
  EXPECT_EQ(tipo, D_AJUSTE);
  // Reset so that the next check can show that a failed look-up leaves tipo as it was.
  tipo = -1;
  EXPECT_EQ(BuscaElementoAjustes("iajs2", ld->p_grp_ajs, &tipo), nullptr);  // case counts
  EXPECT_EQ(tipo, -1);
  EXPECT_EQ(BuscaElementoAjustes("IAJS", ld->p_grp_ajs, &tipo), nullptr);   // whole text only
  // The same acronym twice: the one met first depth first, inside PROT/SUB.
  EXPECT_EQ(BuscaAjustePorAcronimo("IAJSX", ld->p_grp_ajs), iajsx_sub);
  // Starting at GEN leaves PROT/SUB out of the search, so the same acronym now gives the other
  // node.
  EXPECT_EQ(BuscaAjustePorAcronimo("IAJSX", gen), iajsx_gen);

  EXPECT_EQ(BuscaElementoEstado("EST", ld->p_grp_est, &tipo), ld->p_grp_est);
  EXPECT_EQ(tipo, D_GRUPO_ESTADO);
  NODO_ESTADO* x = BuscaEstadoPorAcronimo("X", ld->p_grp_est);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(BuscaElementoEstado("X", ld->p_grp_est, &tipo), x);
  EXPECT_EQ(tipo, D_ESTADO);
  EXPECT_EQ(DameSenialSAEstado("IB", ld), 101);
  // MED exists but is a group, which has no signal number, so it reads the same as an acronym that
  // is absent.
  EXPECT_EQ(DameSenialSAEstado("MED", ld), -1);
  EXPECT_EQ(DameSenialSAEstado("NADA", ld), -1);
  // A look-up that finds nothing is a normal result and raises no message box.
  EXPECT_TRUE(host().boxes().empty());
}

// Checks the flat lists against the tree: a group comes right before its children, and sub-groups
// are expanded in place.
TEST_F(Arbol, ElementListsArePreOrderWithTheGroupFirst) {
  EXPECT_EQ(ListaAjustes(), "AJS,PROT,IAJS1,IAJS2,SUB,IAJSX,GEN,IAJSX,IAJSPERIODOINACTIVIDAD,FACT");
  EXPECT_TRUE(ld->p_grp_ajs->grupo_inicializado);
  EXPECT_EQ(ld->p_grp_ajs->lista.capacidad, ld->p_grp_ajs->lista.num_elems);  // shrunk to the count
  // EST, MED, IA, IB, ALARM and X; the actions list likewise holds three groups and three actions.
  EXPECT_EQ(ld->p_grp_est->lista.num_elems, 6);
  EXPECT_EQ(ld->p_grp_acs->lista.num_elems, 6);

  int32_t tipo = -1;
  EXPECT_EQ(BuscaElemAgrAju("IAJSX", ld->p_grp_ajs, &tipo), iajsx_sub);
  EXPECT_EQ(BuscaElemAgrAju("SUB", ld->p_grp_ajs, &tipo), sub);
  EXPECT_EQ(tipo, D_GRUPO_AJUSTES);
  EXPECT_EQ(BuscaElemAgrEst("ALARM", ld->p_grp_est, &tipo), alarm);
  EXPECT_EQ(tipo, D_GRUPO_ESTADO);

  // The status list's acronym index finds what the scan in list order would:
  // the first of two with one acronym, nothing for a part of an acronym, and
  // an element appended after the index was built.
  GRUPO_ESTADO* dup = prueba::GrupoEst(ld, ld->p_grp_est, "X");
  // The new group X hangs after ALARM, so the status X inside ALARM still comes first in the list
  // and the index has to answer with that one.
  IniciaListaAgrEst(ld->p_grp_est);
  EXPECT_EQ(BuscaElemAgrEst("X", ld->p_grp_est, &tipo), BuscaEstadoPorAcronimo("X", ld->p_grp_est));
  EXPECT_EQ(tipo, D_ESTADO);
  EXPECT_EQ(BuscaElemAgrEst("ALAR", ld->p_grp_est, &tipo), nullptr);
  GRUPO_ESTADO* nuevo = prueba::GrupoEst(ld, dup, "NUEVO");
  // Appended straight to the list without a rebuild, so the index must take in the new entry to
  // find it.
  ASSERT_TRUE(AgregaElemAgr(&ld->p_grp_est->lista, D_GRUPO_ESTADO, nuevo));
  EXPECT_EQ(BuscaElemAgrEst("NUEVO", ld->p_grp_est, &tipo), nuevo);

  // A group without children lists only itself.
  GRUPO_AJUSTES* vacio = prueba::GrupoAju(ld, nullptr, "VACIO");
  IniciaListaAgrAju(vacio);
  EXPECT_EQ(vacio->lista.num_elems, 1);
  EXPECT_EQ(ObtenElemAgrAju(vacio, 0).p, vacio);
  // This root was never stored in the device, so it has to be freed here.
  LiberaArbolAjustes(vacio);
}

// The last argument chooses what an action is compared by: 0 for its own acronym, 1 for the
// acronym in its echo record. With 2 an action is not found even by its own acronym.
TEST_F(Arbol, ActionsAreFoundByAcronymOrByTheirEchoText) {
  int32_t tipo = -1;
  EXPECT_EQ(BuscaElemAgrAcc("ACC1", ld->p_grp_acs, &tipo, 0), acc1);
  EXPECT_EQ(tipo, D_ACCION);
  EXPECT_EQ(BuscaElemAgrAcc("ECO1", ld->p_grp_acs, &tipo, 0), nullptr);
  EXPECT_EQ(BuscaElemAgrAcc("ECO1", ld->p_grp_acs, &tipo, 1), acc1);
  EXPECT_EQ(BuscaElemAgrAcc("MANDO1", ld->p_grp_acs, &tipo, 0), mando);
  EXPECT_EQ(BuscaElemAgrAcc("ELEM1", ld->p_grp_acs, &tipo, 1), nullptr);  // logic commands never match by text
  EXPECT_EQ(BuscaElemAgrAcc("ACC1", ld->p_grp_acs, &tipo, 2), nullptr);
  tipo = -1;
  EXPECT_NE(BuscaElemAgrAcc("SUB", ld->p_grp_acs, &tipo, 2), nullptr);  // groups match in every mode
  EXPECT_EQ(tipo, D_GRUPO_ACCIONES);
  // ACC2 lies one group deeper than ACC1, which shows that the echo search covers nested groups
  // too.
  EXPECT_NE(BuscaElemAgrAcc("ECO2", ld->p_grp_acs, &tipo, 1), nullptr);
  EXPECT_EQ(tipo, D_ACCION);
}

// SetUp has already built this list. A second build raises one box but starts afresh, so the
// entries do not appear twice.
TEST_F(Arbol, ListBuiltTwiceWarnsAndIsStillRight) {
  IniciaListaAgrAju(ld->p_grp_ajs);
  EXPECT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("grupo_inicializado=true??, acro_agr_ajs=AJS"), std::string::npos);
  EXPECT_EQ(ListaAjustes(), "AJS,PROT,IAJS1,IAJS2,SUB,IAJSX,GEN,IAJSX,IAJSPERIODOINACTIVIDAD,FACT");
}

// Releasing the list also clears grupo_inicializado. The search then reports the missing list and
// gives up; it does not fall back to walking the tree.
TEST_F(Arbol, SearchOfAListNeverBuiltWarnsAndFindsNothing) {
  LiberaListaAgrAju(ld->p_grp_ajs);
  EXPECT_FALSE(ld->p_grp_ajs->grupo_inicializado);
  int32_t tipo = -1;
  EXPECT_EQ(BuscaElemAgrAju("IAJS1", ld->p_grp_ajs, &tipo), nullptr);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
}

// The root list has 10 elements, so 10 is the first index past the end and -1 the first before the
// start. The failed assertion shows a box and the call still returns, with an empty element.
TEST_F(Arbol, BadIndexIsReportedAndGivesNoElement) {
  const ELEM_AGR e = ObtenElemAgrAju(ld->p_grp_ajs, 10);
  EXPECT_EQ(e.p, nullptr);
  EXPECT_EQ(e.tipo, D_NO_SE_ENCUENTRA);
  EXPECT_EQ(ObtenElemAgrEst(ld->p_grp_est, -1).p, nullptr);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Aserción fallida: indice < num_elems"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: indice >= 0"), std::string::npos);
}

// Marking a group sets its visitado flag, and a flagged group is skipped the next time.
TEST_F(Arbol, MarkingVisitsEachGroupOnce) {
  MarcaAjustesGrupo(prot, 0);
  EXPECT_TRUE(iajs1->seleccionado);
  EXPECT_TRUE(iajs2->seleccionado);
  EXPECT_TRUE(iajsx_sub->seleccionado);
  EXPECT_FALSE(iajsx_gen->seleccionado);

  // Clears the selection but leaves the visited flags, so the second call has something it could
  // mark and must not.
  iajs1->seleccionado = iajs2->seleccionado = iajsx_sub->seleccionado = false;
  MarcaAjustesGrupo(prot, 0);  // visited: marks nothing
  EXPECT_FALSE(iajs1->seleccionado);
  EXPECT_FALSE(iajsx_sub->seleccionado);
}

// The mask limits marking to settings that hold a PC value in a chosen slot. Mask bit 0 stands for
// settings without tables, so table t moves up to bit t + 1, while bits_valor_PC uses bit t
// itself.
TEST_F(Arbol, MarkingWithATableMask) {
  // Table 2 is bit 2 here and bit 3 in the mask: 1 << 3 marks IAJS1, whereas 1 << 2 asks for table
  // 1, where it has no PC value.
  iajs1->bits_valor_PC = 1u << 2;  // PC value in table 2
  iajs2->bits_valor_PC = 1u;       // no tables: slot 0
  struct Caso {
    uint32_t mascara;
    bool marca_iajs1;
    bool marca_iajs2;
  };
  const Caso casos[] = {
      {1u << 3, true, false},   // bit t + 1 for table t
      {1u << 2, false, false},
      {1u, false, true},        // bit 0 for settings without tables
      {(1u << 3) | 1u, true, true},
  };
  for (const Caso& c : casos) {
    // Both flags must be cleared for each case, or the groups would be skipped as visited and the
    // later cases would mark nothing.
    prot->visitado = sub->visitado = false;
    iajs1->seleccionado = iajs2->seleccionado = iajsx_sub->seleccionado = false;
    MarcaAjustesGrupo(prot, c.mascara);
    EXPECT_EQ(iajs1->seleccionado, c.marca_iajs1) << c.mascara;
    EXPECT_EQ(iajs2->seleccionado, c.marca_iajs2) << c.mascara;
    EXPECT_TRUE(iajsx_sub->seleccionado) << "sub-groups are marked whole";
  }
}

// Collecting appends the nodes to the vector in tree order and leaves the groups out, so its size
// agrees with the counting functions.
TEST_F(Arbol, StatusMarkingAndCollection) {
  MarcaEstadosGrupo(ld->p_grp_est);
  std::vector<NODO_ESTADO*> estados;
  RecogeEstadosGrupo(ld->p_grp_est, estados);
  ASSERT_EQ(estados.size(), 3u);
  std::string nombres;
  for (NODO_ESTADO* e : estados) {
    EXPECT_TRUE(e->seleccionado);
    nombres += e->acro_est;
  }
  // IA and IB from MED come first, then X from ALARM; the names are joined without a separator.
  EXPECT_EQ(nombres, "IAIBX");

  std::vector<NODO_AJUSTE*> ajustes;
  RecogeAjustesGrupo(ld->p_grp_ajs, ajustes);
  ASSERT_EQ(ajustes.size(), 6u);
  // IAJS1 and IAJS2 take positions 0 and 1. SUB is a child of PROT, so its IAJSX comes before the
  // one in GEN.
  EXPECT_EQ(ajustes[2], iajsx_sub);
  EXPECT_EQ(ajustes[3], iajsx_gen);
  EXPECT_EQ(CuentaAjustesGrupo(ld->p_grp_ajs), 6);
  EXPECT_EQ(CuentaEstadosGrupo(ld->p_grp_est), 3);
}

// Marks a single setting and tells through the last argument whether sending it resets the device.
// FACT does so with its factor type. IAJSPERIODOINACTIVIDAD is a DFLOAT just like IAJS1, which
// causes no reset, so the type alone does not decide.
TEST_F(Arbol, MarkingOneSettingTellsWhetherSendingItResetsTheDevice) {
  struct Caso {
    const char* acro;
    bool encontrado;
    bool reset;
  };
  const Caso casos[] = {
      {"IAJS1", true, false},
      {"FACT", true, true},  // a factor
      {"IAJSPERIODOINACTIVIDAD", true, true},
      {"NADA", false, false},
  };
  for (const Caso& c : casos) {
    // Declared anew for each case, so a true left by one setting cannot be taken for the answer of
    // the next.
    bool reset = false;
    EXPECT_EQ(MarcaAjustePorAcronimo(ld->p_grp_ajs, c.acro, 0, 1, &reset), c.encontrado) << c.acro;
    EXPECT_EQ(reset, c.reset) << c.acro;
  }
  EXPECT_TRUE(fact->seleccionado);
  bool reset = false;
  // With 0 as the fourth argument the same call takes the mark away again.
  MarcaAjustePorAcronimo(ld->p_grp_ajs, "FACT", 0, 0, &reset);
  EXPECT_FALSE(fact->seleccionado);
}

// Discarding takes the entry out of its parent, frees it with whatever hangs below, and rebuilds
// the root list so that no freed node stays reachable. After the first call sub and iajsx_sub are
// dangling.
TEST_F(Arbol, RemovingAGroupFreesItAndRebuildsTheRootList) {
  EXPECT_EQ(DescartaElementoAjustes("SUB", ld), D_GRUPO_AJUSTES);
  EXPECT_EQ(prot->num_elems_agr_aju, 2);
  EXPECT_EQ(ListaAjustes(), "AJS,PROT,IAJS1,IAJS2,GEN,IAJSX,IAJSPERIODOINACTIVIDAD,FACT");
  // With the first IAJSX gone, the search reaches the one in GEN.
  EXPECT_EQ(BuscaAjustePorAcronimo("IAJSX", ld->p_grp_ajs), iajsx_gen);

  EXPECT_EQ(DescartaElementoAjustes("IAJS1", ld), D_AJUSTE);
  ASSERT_EQ(prot->num_elems_agr_aju, 1);
  EXPECT_EQ(prot->hijos[0].p, iajs2);  // later entries move down
  EXPECT_EQ(DescartaElementoAjustes("IAJS1", ld), D_NO_SE_ENCUENTRA);
  EXPECT_TRUE(host().boxes().empty());

  EXPECT_EQ(DescartaElementoEstado("IA", ld), D_ESTADO);
  EXPECT_EQ(DescartaElementoEstado("ALARM", ld), D_GRUPO_ESTADO);
  // EST, MED and IB remain: IA went alone, and ALARM took X with it.
  EXPECT_EQ(ld->p_grp_est->lista.num_elems, 3);
  EXPECT_EQ(CuentaEstadosGrupo(ld->p_grp_est), 1);
}

// The indexed look-up of bulk operations finds what the depth-first search
// finds, and forgets nodes that a rebuild of the list has dropped.
TEST_F(Arbol, IndexedLookupAgreesWithTheSearchAndFollowsRebuilds) {
  // SUB names a group and NADA names nothing, so the comparison covers acronyms that match no
  // setting as well as those that do.
  for (const char* acro : {"IAJS1", "IAJS2", "IAJSX", "FACT", "IAJSPERIODOINACTIVIDAD", "SUB", "NADA", ""}) {
    SCOPED_TRACE(acro);
    EXPECT_EQ(BuscaAjusteEnLista(acro, ld->p_grp_ajs), BuscaAjustePorAcronimo(acro, ld->p_grp_ajs));
  }
  EXPECT_EQ(BuscaAjusteEnLista("IAJSX", ld->p_grp_ajs), iajsx_sub);
  // The first indexed look-up leaves an index in the root list, which later look-ups can use.
  EXPECT_NE(ld->p_grp_ajs->lista.p_indice, nullptr);
  EXPECT_EQ(BuscaAjusteEnLista(nullptr, ld->p_grp_ajs), nullptr);

  EXPECT_EQ(DescartaElementoAjustes("SUB", ld), D_GRUPO_AJUSTES);  // frees IAJSX of SUB
  // An index kept from before the removal would still lead to the freed IAJSX of SUB. It must be
  // dropped along with the old list.
  EXPECT_EQ(BuscaAjusteEnLista("IAJSX", ld->p_grp_ajs), iajsx_gen);
  EXPECT_EQ(DescartaElementoAjustes("IAJS1", ld), D_AJUSTE);
  EXPECT_EQ(BuscaAjusteEnLista("IAJS1", ld->p_grp_ajs), nullptr);

  // A group whose list is not built is searched directly.
  EXPECT_EQ(BuscaAjusteEnLista("IAJSX", gen), iajsx_gen);
  EXPECT_TRUE(host().boxes().empty());
}

// The root has no parent to be taken out of. The request raises a box, answers as if the acronym
// were absent, and leaves the list intact.
TEST_F(Arbol, TheRootIsNeverRemoved) {
  EXPECT_EQ(DescartaElementoAjustes("AJS", ld), D_NO_SE_ENCUENTRA);
  EXPECT_EQ(DescartaElementoEstado("EST", ld), D_NO_SE_ENCUENTRA);
  EXPECT_EQ(TextosCajas().size(), 2u);
  EXPECT_EQ(ListaAjustes(), "AJS,PROT,IAJS1,IAJS2,SUB,IAJSX,GEN,IAJSX,IAJSPERIODOINACTIVIDAD,FACT");
}

// Hanging a detached group shifts the levels of its whole subtree by the new parent's level plus
// one. NIVEL3 is at level 3, so X goes from 0 to 4, Y from 1 to 5 and Z from 2 to 6.
TEST_F(Arbol, HangingADepthTwoGroupUnderLevelThree) {
  GRUPO_AJUSTES* nivel3 = prueba::GrupoAju(ld, sub, "NIVEL3");
  ASSERT_EQ(nivel3->nivel, 3);
  prueba::AjusteFloat(ld, nivel3, "PREVIO", false);

  // A detached user group: X (0) > Y (1) > Z (2).
  GRUPO_AJUSTES* x = prueba::GrupoAju(ld, nullptr, "X");
  GRUPO_AJUSTES* y = prueba::GrupoAju(ld, x, "Y");
  NODO_AJUSTE* z = prueba::AjusteFloat(ld, y, "Z", false);
  ASSERT_EQ(z->nivel, 2);

  CuelgaGrupoAju(nivel3, x);
  EXPECT_EQ(x->nivel, 4);
  EXPECT_EQ(y->nivel, 5);
  EXPECT_EQ(z->nivel, 6);
  EXPECT_EQ(x->p_padre, nivel3);
  // PREVIO was the one child before, so the order is 2. The GrupoAju helper counts from zero and
  // would have given 1 in the same place.
  EXPECT_EQ(x->orden, 2);  // the parent's child count plus one
  ASSERT_EQ(nivel3->num_elems_agr_aju, 2);
  EXPECT_EQ(nivel3->hijos[1].p, x);
  EXPECT_EQ(x->lista.p_elems, nullptr);  // the child's list is released again
  EXPECT_EQ(DameNivelGrupoAjustes(y), 5);
  EXPECT_TRUE(host().boxes().empty());

  // The caller rebuilds the root list.
  LiberaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrAju(ld->p_grp_ajs);
  int32_t tipo = -1;
  EXPECT_EQ(BuscaElemAgrAju("Z", ld->p_grp_ajs, &tipo), z);

  // The same for status and actions trees.
  GRUPO_ESTADO* e = prueba::GrupoEst(ld, nullptr, "UE");
  NODO_ESTADO* ee = prueba::EstadoFloat(ld, prueba::GrupoEst(ld, e, "UE2"), "UEE");
  CuelgaGrupoEst(alarm, e);
  // ALARM is at level 1, so UE lands at 2, UE2 at 3 and UEE at 4.
  EXPECT_EQ(e->nivel, 2);
  EXPECT_EQ(ee->nivel, 4);
  EXPECT_EQ(DameNivelGrupoEstado(e), 2);
  GRUPO_ACCIONES* a = prueba::GrupoAcc(ld, nullptr, "UA");
  NODO_ACCION* aa = prueba::AccionBitEco(ld, a, "UAA", "UECO", "t", 0);
  CuelgaGrupoAcc(ld->p_grp_acs, a);
  // The actions root is at level 0, so UA becomes 1 and its action 2.
  EXPECT_EQ(a->nivel, 1);
  EXPECT_EQ(aa->nivel, 2);
  EXPECT_EQ(DameNivelGrupoAcciones(a), 1);
  EXPECT_TRUE(host().boxes().empty());
}

// A group to be hung is expected to have level 0 and order 0, as a fresh root has. Each broken
// condition gives its own box and the work goes on, so X ends up in the tree and is freed with the
// device.
TEST_F(Arbol, HangingAGroupThatIsNotDetachedIsReported) {
  GRUPO_AJUSTES* x = prueba::GrupoAju(ld, nullptr, "X");
  x->nivel = 1;
  x->orden = 3;
  CuelgaGrupoAju(gen, x);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("p_hijo->nivel == 0"), std::string::npos);
  EXPECT_NE(cajas[1].find("p_hijo->orden == 0"), std::string::npos);
  EXPECT_EQ(x->p_padre, gen);  // hung all the same
}

// The accessors read whichever record the action type has. The echo record is returned for ACC1
// only, since a logic command keeps a different one, yet the text accessor serves both.
TEST_F(Arbol, ActionAccessors) {
  ASSERT_NE(DameInfoAdicAccion(acc1), nullptr);
  EXPECT_STREQ(DameInfoAdicAccion(acc1)->acro, "ECO1");
  EXPECT_EQ(DameInfoAdicAccion(mando), nullptr);
  EXPECT_STREQ(DameTextoAccion(acc1), "Reponer");
  EXPECT_STREQ(DameTextoAccion(mando), "Mando");
  EXPECT_EQ(DameValorAdicAccion(acc1), 7);
  EXPECT_STREQ(DameAcronimoAccionActual(acc1), "ECO1");

  ADIC_AMANDOLOGICO* m = mando->inf_adic.p_adic_AMandoLogico;
  struct Caso {
    int32_t valor;
    const char* acro;
  };
  // valor is an index into the command's options: 1 gives the second, ELEM1_001. The two named
  // constants mean that there is no current option, and 226 and -1 lie outside the valid range of
  // 0 to 2.
  const Caso casos[] = {{INDICE_VACANTE, nullptr}, {INDICE_NINGUNO, nullptr}, {1, "ELEM1_001"},
                        {226, nullptr}, {-1, nullptr}};
  for (const Caso& c : casos) {
    m->valor = c.valor;
    const char* acro = DameAcronimoAccionActual(mando);
    if (c.acro == nullptr) {
      EXPECT_EQ(acro, nullptr) << c.valor;
    } else {
      EXPECT_STREQ(acro, c.acro);
    }
  }
}

TEST_F(Arbol, OptionsOfALogicCommandOfferedInItsState) {
  // Options with masks 0x1, 0x2, 0x3: option i is offered in the states whose
  // bits its mask has.
  prueba::AnadeRecMando(ld, "ELEM1", {{0x3, 0x1}, {0x3, 0x2}, {0, 0}}, 1);
  ADIC_AMANDOLOGICO* m = mando->inf_adic.p_adic_AMandoLogico;
  struct Caso {
    uint16_t eco;
    int activas;
  };
  // Echo 0x1 is state 0, so the options with bit 0 count: masks 0x1 and 0x3. Echo 0x2 is state 1,
  // which gives 0x2 and 0x3. Echo 0x3 fits neither value and falls to state 2, whose zero mask
  // accepts any echo; no option has bit 2.
  const Caso casos[] = {{0x1, 2}, {0x2, 2}, {0x3, 0}};  // states 0, 1, 2
  for (const Caso& c : casos) {
    m->eco_rele = c.eco;
    EXPECT_EQ(CuentaOpcionesMandoActivas(mando), c.activas) << c.eco;
  }
  // A command record without states offers every option.
  ld->p_rec_mandos[0].num_estados = 0;
  EXPECT_EQ(CuentaOpcionesMandoActivas(mando), 3);
  // The count is put back so that the record describes its three allocated states again before the
  // device is freed.
  ld->p_rec_mandos[0].num_estados = 3;
  EXPECT_TRUE(host().boxes().empty());
}

// IAJS2 has options 0, 10 and 20 with the texts Opcion 0 to Opcion 2. Index 0 can therefore mean
// the first option or an unknown value, while the text look-up shows an unknown value openly, with
// its number.
TEST_F(Arbol, OptionTexts) {
  const ADIC_ENUM* e = iajs2->inf_adic.p_adic_dword_enum;
  EXPECT_EQ(BuscaIndiceOpcion(20, e->num_ops, e->p_ops_enum), 2);
  EXPECT_EQ(BuscaIndiceOpcion(0, e->num_ops, e->p_ops_enum), 0);
  EXPECT_EQ(BuscaIndiceOpcion(99, e->num_ops, e->p_ops_enum), 0);  // absent reads as the first
  EXPECT_EQ(DameTextoOpcionTraducida(e->p_ops_enum, e->num_ops, 10), "Opcion 1");
  EXPECT_EQ(DameTextoOpcionTraducida(e->p_ops_enum, e->num_ops, 7), "<<!!op=7 >>");
  prueba::Copia(e->p_ops_enum[0].texto, "A");
  EXPECT_EQ(DameTextoOpcionTraducida(e->p_ops_enum, e->num_ops, 0), "A");
}

// A scaled setting shows its own decimals plus those of the factors it names, which are looked up
// by acronym in the device.
TEST_F(Arbol, DecimalsOfAFactorScaledSetting) {
  NODO_AJUSTE* a = prueba::Ajuste(ld, gen, "ESCALADO", DFLOAT_CON_FAC, false);
  auto* r = NuevoRegistro<ADIC_FLOAT_FAC>();
  r->lim.num_decs = 2;
  r->num_facs = 2;
  prueba::Copia(r->acros_facs[0], "FACT");    // 3 decimals
  prueba::Copia(r->acros_facs[1], "IAJS1");   // a DFLOAT with 2
  a->inf_adic.p_adic_float_fac = r;
  // 2 of its own, 3 from FACT and 2 from IAJS1.
  EXPECT_EQ(DameDecimalesAjusteConFactor(a), 7);
  ld->valores_por_unidad = true;
  // With per-unit values the factors do not count, so its own 2 decimals remain.
  EXPECT_EQ(DameDecimalesAjusteConFactor(a), 2);
  ld->valores_por_unidad = false;
  prueba::Copia(r->acros_facs[1], "NO_EXISTE");
  // The unknown factor is reported and adds nothing: 2 + 3.
  EXPECT_EQ(DameDecimalesAjusteConFactor(a), 5);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("p_fac != NULL"), std::string::npos);
}

// Clearing wipes the low 17 bits of each entry, keeps the bits above them, and resets the other
// fields.
TEST_F(Arbol, ClearingLogicRecordsKeepsTheOtherBitsOfEachSlot) {
  DATOS_SDS s;
  for (uint32_t& e : s.entradas) e = 0x00F1FFFF;
  s.or_and = 7;
  s.tiempo = 9;
  InicializaDatosSalida(&s, true);
  // 0x00F1FFFF without its low 17 bits (0x1FFFF) is 0x00F00000. The last entry is checked to show
  // that the loop reaches the end.
  EXPECT_EQ(s.entradas[15], 0x00F00000u);
  // The second argument picks the operator: true gives VAL_AND here, and false gives VAL_OR for
  // the inputs below.
  EXPECT_EQ(s.or_and, VAL_AND);
  EXPECT_EQ(s.tiempo, 0);
  DATOS_LEDS l;
  for (uint32_t& e : l.entradas) e = 0x1FFFF;
  l.or_and = l.memorizado = l.tiempo = 1;
  InicializaDatosLed(&l);
  EXPECT_EQ(l.entradas[8], 0u);
  EXPECT_EQ(l.or_and + l.memorizado + l.tiempo, 0);
  DATOS_ED8KVE_FIS k;
  for (uint32_t& e : k.entradas) e = 0x12345;
  InicializaDatosEd8Kve(&k, false);
  // 0x12345 fits within 17 bits, so nothing of it is left.
  EXPECT_EQ(k.entradas[0], 0u);
  EXPECT_EQ(k.or_and, VAL_OR);
}

// Builds one setting for each kind of logic record, with nested allocations and one array owned in
// common. The checks cover text look-up and release; a list freed twice or not at all shows up
// under the sanitizers.
TEST_F(Arbol, LogicSettingsFreeTheirListsAndSharedElementsOnce) {
  GRUPO_AJUSTES* logica = prueba::GrupoAju(ld, ld->p_grp_ajs, "LOGICA");
  // Outputs: 3 per table, 4 tables, each with its own OR and AND lists.
  NODO_AJUSTE* sds = prueba::Ajuste(ld, logica, "SDS", DSDS, true);
  auto* rs = NuevoRegistro<ADIC_SDS>();
  rs->num_SDs_fis = 3;
  rs->num_elems_log = 2;
  rs->p_elem_log = NuevoRegistro<OPCION_ENUM>(2);
  rs->p_elem_log[1].valor = 5;
  prueba::Copia(rs->p_elem_log[1].texto, "Disparo");
  for (SALIDA_LOGICA** copia : {&rs->p_datos_Rele, &rs->p_datos_PC}) {
    *copia = NuevoRegistro<SALIDA_LOGICA>(12);
    // 3 outputs in 4 tables make 12 records per copy, each with two lists of its own.
    for (int i = 0; i < 12; ++i) {
      (*copia)[i].p_B_OR = NuevoRegistro<uint32_t>(32);
      (*copia)[i].p_B_AND = NuevoRegistro<uint32_t>(32);
    }
  }
  sds->inf_adic.p_adic_SDs = rs;
  // LEDs share the outputs' logical elements.
  NODO_AJUSTE* leds = prueba::Ajuste(ld, logica, "LEDS", DLEDS, false);
  auto* rl = NuevoRegistro<ADIC_LEDS>();
  rl->num_LEDs_fis = 2;
  rl->num_elems_log = rs->num_elems_log;
  // Two records now point at one array. Whichever is freed first must leave it alone while the
  // other still uses it.
  rl->p_elem_log = rs->p_elem_log;
  rl->p_datos_Rele = NuevoRegistro<SALIDA_LOGICA>(2);
  rl->p_datos_PC = NuevoRegistro<SALIDA_LOGICA>(2);
  // The other LED lists stay null, so the release also has to cope with records that have none.
  rl->p_datos_PC[1].p_B_OR = NuevoRegistro<uint32_t>(8);
  leds->inf_adic.p_adic_LEDs = rl;
  // Inputs.
  NODO_AJUSTE* eds = prueba::Ajuste(ld, logica, "EDS", DEDS, false);
  auto* re = NuevoRegistro<ADIC_EDS>();
  re->num_EDs_log_real = 1;
  re->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(1);
  re->p_elem_log[0].num_ED_log = 12;
  prueba::Copia(re->p_elem_log[0].texto, "Entrada 12");
  re->p_ED_FIS = NuevoRegistro<ED_FIS>(4);
  eds->inf_adic.p_adic_EDs = re;
  // Outputs and LEDs of one card, and masks.
  NODO_AJUSTE* sl = prueba::Ajuste(ld, logica, "SDSLEDS", DSDSLEDS, false);
  auto* rsl = NuevoRegistro<ADIC_SDSLEDS>();
  rsl->sds_elems_log = NuevoRegistro<OPCION_ENUM>(1);
  rsl->leds_elems_log = NuevoRegistro<OPCION_ENUM>(1);
  rsl->num_leds_elems_log = 1;
  rsl->leds_elems_log[0].valor = 3;
  prueba::Copia(rsl->leds_elems_log[0].texto, "LED 3");
  rsl->p_datos_sds_val_def = NuevoRegistro<DATOS_SDS>(1);
  rsl->p_datos_sds_Rele = NuevoRegistro<DATOS_SDS>(1);
  rsl->p_datos_sds_PC = NuevoRegistro<DATOS_SDS>(1);
  rsl->p_datos_leds_val_def = NuevoRegistro<DATOS_LEDS>(1);
  rsl->p_datos_leds_Rele = NuevoRegistro<DATOS_LEDS>(1);
  rsl->p_datos_leds_PC = NuevoRegistro<DATOS_LEDS>(1);
  sl->inf_adic.p_adic_SdsLeds = rsl;
  NODO_AJUSTE* masc = prueba::Ajuste(ld, logica, "MASC", DMASCS, false);
  auto* rm = NuevoRegistro<ADIC_MASC>();
  rm->num_regs = 2;
  rm->p_mascs = NuevoRegistro<MASCARA>(2);
  // The first mask keeps a null bit list, which covers a partly filled array.
  rm->p_mascs[1].p_bits = NuevoRegistro<OPCION_ENUM>(3);
  rm->p_datos_PC = NuevoRegistro<uint8_t>(8);
  masc->inf_adic.p_adic_masc = rm;
  LiberaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrAju(ld->p_grp_ajs);

  // The look-up goes by value through the array of the setting's own type. For EDS the value
  // compared is num_ED_log, and for SDSLEDS the entry is found among the LED elements.
  EXPECT_STREQ(BuscaTextoElemLogico(sds, 5), "Disparo");
  EXPECT_STREQ(BuscaTextoElemLogico(leds, 5), "Disparo");
  EXPECT_STREQ(BuscaTextoElemLogico(eds, 12), "Entrada 12");
  EXPECT_STREQ(BuscaTextoElemLogico(sl, 3), "LED 3");
  EXPECT_EQ(BuscaTextoElemLogico(sds, 6), nullptr);

  // Freeing the LEDs first must leave the shared list to the outputs.
  EXPECT_EQ(DescartaElementoAjustes("LEDS", ld), D_AJUSTE);
  // Reads the shared array after the LEDs are gone; had it been freed with them, the sanitizer
  // would stop here.
  EXPECT_STREQ(BuscaTextoElemLogico(sds, 5), "Disparo");
  EXPECT_TRUE(host().boxes().empty());
}  // the rest goes with the device, under the sanitizers

// With 0 as the second argument the additional record and its PC copy are released, but the device
// copy and the node itself survive for whoever still holds them.
TEST_F(Arbol, PartialFreeKeepsTheDeviceCopyForTheCopyBuffer) {
  NODO_AJUSTE* b = prueba::AjusteFloat(ld, gen, "COPIA", true);
  // Fetched beforehand, because the record that holds this pointer is freed by the call.
  uint8_t* rele = b->inf_adic.p_adic_float->p_datos_Rele;
  // Without this, the device teardown would reach the node again and free it a second time.
  gen->num_elems_agr_aju -= 1;  // detach it by hand: it is the last child, not in the root list
  LiberaInfoAdicAjuste(b, 0);
  EXPECT_EQ(b->inf_adic.p, nullptr);
  rele[0] = 1;  // still allocated, as is the node: the holder frees them
  std::free(rele);
  std::free(b);
}

// SIN has a known type but no record, and RARO has a record of a type the release does not know.
// Both nodes are still removed, with one box each.
TEST_F(Arbol, MissingOrUnknownRecordsAreReportedAndNothingElseIsFreed) {
  NODO_AJUSTE* sin = prueba::Ajuste(ld, gen, "SIN", DBOOL, false);
  NODO_AJUSTE* raro = prueba::Ajuste(ld, gen, "RARO", 2, false);
  void* registro_raro = std::malloc(16);
  // The test keeps its own pointer, since the node that holds this one is about to be freed.
  raro->inf_adic.p = registro_raro;
  LiberaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrAju(ld->p_grp_ajs);
  EXPECT_EQ(DescartaElementoAjustes("SIN", ld), D_AJUSTE);
  EXPECT_EQ(DescartaElementoAjustes("RARO", ld), D_AJUSTE);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("p_aju->inf_adic.p_adic_bool != NULL"), std::string::npos);
  EXPECT_NE(cajas[1].find("switch-case fallido"), std::string::npos);
  std::free(registro_raro);  // its layout was unknown: it was left
  (void)sin;
}

// The model handles CID_TK through pointers and leaves the release to a registered function, so
// any allocation can pass for an entry as long as that function knows its real type.
struct CidFalso {
  int marca;
};
int g_cid_liberados = 0;
// Casts back to the type used with new, so that delete matches the allocation, and counts the
// calls.
void LiberaCidFalso(CID_TK* p) {
  ++g_cid_liberados;
  delete reinterpret_cast<CidFalso*>(p);
}

// A setting's CID entry is released through the function set with FijaLiberadorCid, once per
// entry. With none registered, the entry is reported and not freed.
TEST_F(Arbol, CidEntriesGoThroughTheExchangesOwnRelease) {
  // The counter is global and would otherwise carry over when the test is repeated in the same
  // process.
  g_cid_liberados = 0;
  FijaLiberadorCid(LiberaCidFalso);
  iajs2->p_cid_tk = reinterpret_cast<CID_TK*>(new CidFalso{1});
  EXPECT_EQ(DescartaElementoAjustes("IAJS2", ld), D_AJUSTE);
  EXPECT_EQ(g_cid_liberados, 1);

  // Also undoes the registration, which outlives the device, so later tests do not inherit it.
  FijaLiberadorCid(nullptr);
  auto* huerfano = new CidFalso{2};
  iajs1->p_cid_tk = reinterpret_cast<CID_TK*>(huerfano);
  EXPECT_EQ(DescartaElementoAjustes("IAJS1", ld), D_AJUSTE);
  EXPECT_EQ(TextosCajas().size(), 1u);  // reported, left alone
  // Nobody else holds the entry once IAJS1 is gone, so the test frees it.
  delete huerfano;
}

// The list owns its vector and its entries, while the nodes they point to belong to the device. A
// null list is accepted.
TEST_F(Arbol, SelectedItemListsAreFreedWithTheirEntries) {
  auto* lista = new std::vector<ITEM_LISTA_ID*>;
  lista->push_back(new ITEM_LISTA_ID{true, D_AJUSTE, iajs1});
  lista->push_back(new ITEM_LISTA_ID{false, D_GRUPO_AJUSTES, prot});
  LiberaListaIds(lista);
  LiberaListaIds(nullptr);
  EXPECT_NE(BuscaAjustePorAcronimo("IAJS1", ld->p_grp_ajs), nullptr);  // the nodes stay
}

// Repeats the main operations on a tree of 40 groups with 100 settings and 100 statuses each. It
// does not use the fixture, so it creates and frees its own device.
TEST(ArbolGrande, ThousandsOfNodesAreBuiltSearchedAndFreed) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
  ld->p_grp_acs = prueba::GrupoAcc(ld, nullptr, "ACC");
  for (int g = 0; g < 40; ++g) {
    // The formatted string lives until the end of the statement, which is enough because the
    // helper copies the text into the node.
    GRUPO_AJUSTES* ga = prueba::GrupoAju(ld, ld->p_grp_ajs, Formato("G%02d", g).c_str());
    GRUPO_AJUSTES* sa = prueba::GrupoAju(ld, ga, Formato("G%02dS", g).c_str());
    GRUPO_ESTADO* ge = prueba::GrupoEst(ld, ld->p_grp_est, Formato("E%02d", g).c_str());
    GRUPO_ACCIONES* gc = prueba::GrupoAcc(ld, ld->p_grp_acs, Formato("C%02d", g).c_str());
    for (int i = 0; i < 100; ++i) {
      // Multiples of 3 go into the sub-group as enumerations and the rest into the group itself as
      // floats, so both depths are filled.
      if (i % 3 == 0) {
        prueba::AjusteEnum(ld, sa, Formato("AJ_%02d_%03d", g, i).c_str(), DDWORDENUM, 4);
      } else {
        prueba::AjusteFloat(ld, ga, Formato("AJ_%02d_%03d", g, i).c_str(), i % 2 == 0);
      }
      prueba::EstadoFloat(ld, ge, Formato("ES_%02d_%03d", g, i).c_str(), g * 100 + i);
      if (i % 4 == 0) {
        prueba::AccionBitEco(ld, gc, Formato("AC_%02d_%03d", g, i).c_str(), Formato("ECO_%02d_%03d", g, i).c_str(),
                             "t", i);
      }
    }
  }
  IniciaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrEst(ld->p_grp_est);
  IniciaListaAgrAcc(ld->p_grp_acs);
  // One root, 40 groups with one sub-group each, and 40 times 100 settings.
  EXPECT_EQ(ld->p_grp_ajs->lista.num_elems, 1 + 80 + 4000);
  EXPECT_EQ(ld->p_grp_est->lista.num_elems, 1 + 40 + 4000);
  EXPECT_EQ(CuentaAjustesGrupo(ld->p_grp_ajs), 4000);

  for (int g = 0; g < 40; g += 3) {
    for (int i = 0; i < 100; i += 7) {
      int32_t tipo = -1;
      auto* a = static_cast<NODO_AJUSTE*>(BuscaElemAgrAju(Formato("AJ_%02d_%03d", g, i).c_str(), ld->p_grp_ajs, &tipo));
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(tipo, D_AJUSTE);
      EXPECT_EQ(a, BuscaAjustePorAcronimo(a->acro_aju, ld->p_grp_ajs));
      // Signal numbers were given as g * 100 + i, which is unique per status, so a match on the
      // wrong node would show.
      EXPECT_EQ(DameSenialSAEstado(Formato("ES_%02d_%03d", g, i).c_str(), ld), g * 100 + i);
    }
    // Actions exist for multiples of 4, and 96 is the last of them. The type output may be null
    // when the caller does not need it.
    EXPECT_NE(BuscaElemAgrAcc(Formato("ECO_%02d_%03d", g, 96).c_str(), ld->p_grp_acs, nullptr, 1), nullptr);
  }
  EXPECT_EQ(DescartaElementoAjustes("G07", ld), D_GRUPO_AJUSTES);
  EXPECT_EQ(CuentaAjustesGrupo(ld->p_grp_ajs), 3900);
  // G07 takes away itself, its sub-group and 100 settings: 80 groups become 78 and 4000 settings
  // become 3900.
  EXPECT_EQ(ld->p_grp_ajs->lista.num_elems, 1 + 78 + 3900);
  LiberaLD(ld);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
