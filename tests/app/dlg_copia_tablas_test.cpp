/*
 * Drives the table-copying dialog at three levels: the widget over a fake copy callback, the Qt
 * host that runs it modally, and the whole command over a device built in memory. In the first
 * fixture a test sets copiables, picks rows and presses OK, then compares the recorded calls, the
 * message boxes and the answer. The second fixture derives from it, installs a UI host of its own
 * that plays a scripted user on the dialog, and judges the outcome by the value bits left in the
 * settings.
 */
#include "app/dlg_copia_tablas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "widgets/controles.h"
#include "widgets/eleccion_tablas_dlg.h"
#include "app/host_qt.h"
#include "model/copias_ajuste.h"
#include "model/diferencias_ajuste.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/valores_ajuste.h"
#include "tests/app/host_copia_tablas_prueba.h"
#include "tests/app/prueba_qt.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Textos = std::vector<std::string>;

// Reads the rows as displayed, so it serves both before a copy and after it, when a copied
// destination has a different text.
QStringList Entradas(const QListWidget* lista) {
  QStringList r;
  for (int i = 0; i < lista->count(); ++i) r << lista->item(i)->text();
  return r;
}

// Row indices count from zero, as tables do in the request: {2} is the row "Tabla 3". Being a set,
// the result says nothing about the order in which rows were chosen.
std::set<int> Elegidas(const QListWidget* lista) {
  std::set<int> r;
  for (int i = 0; i < lista->count(); ++i) {
    if (lista->item(i)->isSelected()) r.insert(i);
  }
  return r;
}

// The old selection goes first because the dialog opens with the current table selected: without
// that, choosing {1, 3} in a dialog opened on table 0 would leave {0, 1, 3}. An empty list leaves
// nothing selected. The rows must exist, since item() gives null past the end.
void Elige(QListWidget* lista, std::initializer_list<int> filas) {
  lista->clearSelection();
  for (int f : filas) lista->item(f)->setSelected(true);
}

// Gives null when the control is not a button, and callers use the result unchecked, so id has to
// be that of a button.
QAbstractButton* Boton(QWidget* dialogo, int id) { return qobject_cast<QAbstractButton*>(ItemDialogo(dialogo, id)); }

// The dialog over a copy of its own: each call is noted as
// "scope:source->destination" and copies into the tables of copiables.
class DlgCopiaTablas : public prueba::PruebaQt {
 protected:
  // Scope 3 from table 0 into table 1 is noted as "3:0->1" and succeeds if copiables holds 1. The
  // callback looks at copiables when it is called, not when the request is built, so a test can
  // change the set while the dialog is open. It keeps a pointer to the fixture and must not
  // outlive it.
  platform::CopyTablesRequest Peticion(int n_tablas, int actual, bool seleccion) {
    platform::CopyTablesRequest p;
    p.table_count = n_tablas;
    p.current_table = actual;
    p.has_selection = seleccion;
    p.copy_table = [this](int alcance, int origen, int destino) {
      llamadas.push_back(std::to_string(alcance) + ":" + std::to_string(origen) + "->" + std::to_string(destino));
      return copiables.count(destino) > 0;
    };
    return p;
  }

  Textos llamadas;
  // By default tables 0 to 3 accept a copy, enough for the four-table requests; a test narrows the
  // set to make chosen destinations refuse.
  std::set<int> copiables{0, 1, 2, 3};
};

// The third case gives current table 5 of 3: the lists are still filled, but neither has a row
// selected and no message appears.
TEST_F(DlgCopiaTablas, OpensOnEverySettingWithTheCurrentTableInBothLists) {
  const struct {
    bool seleccion;
    int n_tablas, actual;
    QStringList entradas;
    std::set<int> elegida;
  } casos[] = {
      {true, 4, 2, {"Tabla 1", "Tabla 2", "Tabla 3", "Tabla 4"}, {2}},
      // Opened from a form view: only every setting can be chosen.
      {false, 2, 0, {"Tabla 1", "Tabla 2"}, {0}},
      {true, 3, 5, {"Tabla 1", "Tabla 2", "Tabla 3"}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.n_tablas);
    CDlgCopiaTablas dlg(nullptr, Peticion(c.n_tablas, c.actual, c.seleccion));
    dlg.open();
    EXPECT_EQ(dlg.windowTitle(), "Copiar tablas");
    EXPECT_EQ(qobject_cast<QGroupBox*>(ItemDialogo(&dlg, ID_GRUPO_TABLAS))->title(), "Copiar tablas de ajustes");
    EXPECT_EQ(Boton(&dlg, ID_RADIO_SELECCION)->isEnabled(), c.seleccion);
    EXPECT_EQ(Boton(&dlg, ID_RADIO_PANEL)->isEnabled(), c.seleccion);
    EXPECT_TRUE(Boton(&dlg, ID_RADIO_TODOS)->isEnabled());
    EXPECT_TRUE(Boton(&dlg, ID_RADIO_TODOS)->isChecked());
    EXPECT_EQ(Entradas(dlg.origen()), c.entradas);
    EXPECT_EQ(Entradas(dlg.destino()), c.entradas);
    EXPECT_EQ(Elegidas(dlg.origen()), c.elegida);
    EXPECT_EQ(Elegidas(dlg.destino()), c.elegida);
    EXPECT_EQ(dlg.origen()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(dlg.destino()->selectionMode(), QAbstractItemView::ExtendedSelection);
    dlg.reject();
  }
  EXPECT_TRUE(TextosCajas().empty());

  // A device without tables is reported; OK then finds no destination.
  CDlgCopiaTablas vacio(nullptr, Peticion(0, 0, true));
  // Opening reports the failed condition but does not stop the dialog, which is still visible
  // after OK has been refused as well.
  vacio.open();
  EXPECT_TRUE(CajaContiene("n_tablas>0"));
  EXPECT_EQ(vacio.destino()->count(), 0);
  vacio.OnOK();
  EXPECT_TRUE(CajaContiene("Debe seleccionar tabla(s) destino"));
  EXPECT_TRUE(vacio.isVisible());
  EXPECT_TRUE(llamadas.empty());
}

// Without a destination, or when no destination took anything, the dialog
// says so and stays open; the user may then choose again.
TEST_F(DlgCopiaTablas, StaysOpenWithoutDestinationOrWithoutCopy) {
  CDlgCopiaTablas dlg(nullptr, Peticion(4, 0, true));
  dlg.open();
  // Drops table 0, selected on opening as the current one; otherwise OK would find a destination.
  Elige(dlg.destino(), {});
  dlg.OnOK();
  EXPECT_EQ(TextosCajas(), Textos{"Debe seleccionar tabla(s) destino"});
  EXPECT_TRUE(llamadas.empty());
  EXPECT_TRUE(dlg.isVisible());

  host().Clear();
  copiables = {};
  Elige(dlg.destino(), {1, 3});
  dlg.OnOK();
  EXPECT_EQ(TextosCajas(), Textos{"Ningún ajuste cumple los requisitos"});
  // The refusal by table 1 does not stop the loop: table 3 is tried too. Scope 3 comes from the
  // radio button checked on opening, source 0 from the current table.
  EXPECT_EQ(llamadas, (Textos{"3:0->1", "3:0->3"}));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Entradas(dlg.destino()), (QStringList{"Tabla 1", "Tabla 2", "Tabla 3", "Tabla 4"}));

  // Enter (the dialog's accept) goes through the same checks.
  host().Clear();
  llamadas.clear();
  copiables = {3};
  // Source and destinations are still those of the failed attempt, so the same two calls are
  // expected again.
  dlg.accept();
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(llamadas, (Textos{"3:0->1", "3:0->3"}));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Bit n stands for table n: only table 3 took the copy, so 1 << 3 = 0b1000. Table 1 was tried
  // and refused, and leaves no bit.
  EXPECT_EQ(dlg.Respuesta().copied_tables, 0b1000u);
}

// Each selected destination in ascending order, the source too when it is
// chosen as a destination; those copied into read "source --> destination"
// and stay selected, the others keep their plain text.
TEST_F(DlgCopiaTablas, CopiesEachDestinationInOrderAndNamesThoseCopied) {
  CDlgCopiaTablas dlg(nullptr, Peticion(4, 1, true));
  dlg.open();
  // Table 0 will refuse while 2 and 3 accept; one success is enough for the dialog to close as
  // accepted.
  copiables = {2, 3};
  dlg.origen()->setCurrentRow(0);
  // Rows are given out of order on purpose to show that the calls follow the table number, not the
  // order of selection.
  Elige(dlg.destino(), {3, 0, 2});
  dlg.OnOK();
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(llamadas, (Textos{"3:0->0", "3:0->2", "3:0->3"}));
  EXPECT_EQ(Entradas(dlg.destino()),
            (QStringList{"Tabla 1", "Tabla 2", "Tabla 1 --> Tabla 3", "Tabla 1 --> Tabla 4"}));
  EXPECT_EQ(Elegidas(dlg.destino()), (std::set<int>{0, 2, 3}));
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
  const platform::CopyTablesAnswer r = dlg.Respuesta();
  EXPECT_EQ(r.scope, platform::kSettingsAll);
  EXPECT_EQ(r.source_table, 0);
  // Table 0 is reported here although it took no copy; copied_tables alone tells which
  // destinations did, bits 2 and 3, or 4 + 8 = 0b1100.
  EXPECT_EQ(r.destination_table, 0);
  EXPECT_EQ(r.copied_tables, 0b1100u);
}

TEST_F(DlgCopiaTablas, EachRadioButtonGivesItsScope) {
  const struct {
    int radio;
    const char* llamada;
  } casos[] = {{ID_RADIO_SELECCION, "1:1->2"}, {ID_RADIO_PANEL, "2:1->2"}, {ID_RADIO_TODOS, "3:1->2"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.llamada);
    llamadas.clear();
    // The request has a selection, since without one the first two radio buttons are disabled and
    // a click would not change the scope.
    CDlgCopiaTablas dlg(nullptr, Peticion(3, 1, true));
    dlg.open();
    Boton(&dlg, c.radio)->click();
    Elige(dlg.destino(), {2});
    dlg.OnOK();
    EXPECT_EQ(llamadas, Textos{c.llamada});
    // The first character of the expected call is the scope, so '2' - '0' gives 2 and one literal
    // serves both checks.
    EXPECT_EQ(dlg.Respuesta().scope, c.llamada[0] - '0');
  }
}

// The GUI's host runs the dialog modally: IDOK with the copy done, or
// IDCANCEL when it is cancelled (after a message or not).
TEST_F(DlgCopiaTablas, TheHostRunsItModally) {
  UiHostQt qt;
  platform::CopyTablesAnswer r;
  // Registered before AskCopyTables, which does not return until the dialog ends.
  prueba::AlAbrirModal([](QWidget* w) {
    auto* dlg = dynamic_cast<CDlgCopiaTablas*>(w);
    ASSERT_NE(dlg, nullptr);
    Elige(dlg->destino(), {0, 2});
    dlg->OnOK();
    // Should OK leave the dialog open, this ends the modal loop, so the test fails instead of
    // hanging.
    if (dlg->isVisible()) dlg->reject();
  });
  EXPECT_EQ(qt.AskCopyTables(Peticion(3, 1, true), &r), IDOK);
  EXPECT_EQ(llamadas, (Textos{"3:1->0", "3:1->2"}));
  EXPECT_EQ(r.copied_tables, 0b101u);

  llamadas.clear();
  copiables = {};
  prueba::AlAbrirModal([](QWidget* w) {
    auto* dlg = dynamic_cast<CDlgCopiaTablas*>(w);
    ASSERT_NE(dlg, nullptr);
    // The destinations are untouched, so the row selected on opening, table 1, is copied onto
    // itself: "3:1->1". It refuses, and the reject below produces the IDCANCEL.
    dlg->OnOK();
    if (dlg->isVisible()) dlg->reject();
  });
  platform::CopyTablesAnswer cancelada;
  EXPECT_EQ(qt.AskCopyTables(Peticion(3, 1, true), &cancelada), IDCANCEL);
  EXPECT_EQ(llamadas, Textos{"3:1->1"});
  EXPECT_EQ(cancelada.copied_tables, 0u);
  EXPECT_EQ(TextosCajas(), Textos{"Ningún ajuste cumple los requisitos"});
}

// The copy command over a device of four tables: A and B with tables, C
// without; the right panel lists A selected and B not.
class CopiaTablasEquipo : public DlgCopiaTablas {
 protected:
  // Values exist in table 0 alone, a different one per setting, so a copy from the wrong setting
  // would show. The previous UI host is kept for TearDown, which frees the device before putting
  // that host back.
  void SetUp() override {
    DlgCopiaTablas::SetUp();
    anterior_ = platform::SetUiHost(&dialogo);
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->cur_tab = 0;
    ld->hay_ajustes_nuevos = true;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    GRUPO_AJUSTES* g = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\G");
    a = prueba::AjusteFloat(ld, g, "A", true);
    b = prueba::AjusteFloat(ld, g, "B", true);
    c = prueba::AjusteFloat(ld, g, "C", false);
    IniciaListaAgrAju(ld->p_grp_ajs);
    Pon(a, 0, 11.0f);
    Pon(b, 0, 22.0f);
    Pon(c, 0, 33.0f);
  }
  void TearDown() override {
    LiberaLD(ld);
    platform::SetUiHost(anterior_);
    DlgCopiaTablas::TearDown();
  }
  // Stores the raw bytes of the float and marks the table as holding a PC value, table 2 being bit
  // 4 (1 << 2), before the difference is refreshed.
  static void Pon(NODO_AJUSTE* x, int32_t t, float v) {
    std::memcpy(DamePunteroValorAjuste(x, t, LOCAL), &v, sizeof v);
    x->bits_valor_PC |= 1u << t;
    ActualizaDiferenciaAjuste(x, t);
  }
  static float Valor(NODO_AJUSTE* x, int32_t t) {
    float v = 0;
    std::memcpy(&v, DamePunteroValorAjuste(x, t, LOCAL), sizeof v);
    return v;
  }
  // The caller of AbreDlgCopiaTablas gives the list away and does not delete it, so each case
  // needs a new one.
  std::vector<ITEM_LISTA_ID*>* Seleccion() {
    return new std::vector<ITEM_LISTA_ID*>{new ITEM_LISTA_ID{true, D_AJUSTE, a},
                                           new ITEM_LISTA_ID{false, D_AJUSTE, b}};
  }
  // Which of A and B hold a PC value in each table, e.g. "A0B0A2".
  std::string Presentes() const {
    std::string s;
    // Tables go outside and settings inside, which fixes the order of the expected strings:
    // "A0B0A1B1", never "A0A1B0B1". C is left out, as it has no tables.
    for (int t = 0; t < 4; ++t) {
      for (const NODO_AJUSTE* x : {a, b}) {
        if ((x->bits_valor_PC & (1u << t)) != 0) s += std::string(x->acro_aju) + std::to_string(t);
      }
    }
    return s;
  }

  // Despite its name this is the UI host, not the dialog; its usuario member receives the dialog
  // of each case.
  prueba::HostCopiaTablas dialogo;
  LOGICAL_DEVICE* ld = nullptr;
  NODO_AJUSTE* a = nullptr;
  NODO_AJUSTE* b = nullptr;
  NODO_AJUSTE* c = nullptr;

 private:
  platform::UiHost* anterior_ = nullptr;
};

// The list is released whichever way the dialog ends (the sanitizer checks
// it); only a copy that took place answers true.
TEST_F(CopiaTablasEquipo, CopiesTheChosenSettingsIntoTheChosenTables) {
  struct Caso {
    const char* nombre;
    bool con_seleccion;
    std::function<void(CDlgCopiaTablas&)> usuario;
    bool copiado;
    const char* presentes;
    Textos cajas;
  };
  // Case names count tables as the window does, from 1, while rows and presentes count from 0:
  // "into 2 and 4" selects rows 1 and 3 and adds A1B1A3B3. The selection scope adds A alone, as B
  // is not selected, whereas the panel scope adds both.
  const Caso casos[] = {
      {"cancel", true, [](CDlgCopiaTablas& d) { d.reject(); }, false, "A0B0", {}},
      {"no destination, then cancel", true,
       [](CDlgCopiaTablas& d) {
         Elige(d.destino(), {});
         d.OnOK();
       },
       false, "A0B0", Textos{"Debe seleccionar tabla(s) destino"}},
      {"from an empty table, then cancel", true,
       [](CDlgCopiaTablas& d) {
         // Table 3 has no PC value in A or B, so there is nothing to copy and the attempt is
         // refused.
         d.origen()->setCurrentRow(3);
         Elige(d.destino(), {1});
         d.OnOK();
       },
       false, "A0B0", Textos{"Ningún ajuste cumple los requisitos"}},
      {"every setting into 2 and 4", true,
       [](CDlgCopiaTablas& d) {
         Elige(d.destino(), {1, 3});
         d.OnOK();
       },
       true, "A0B0A1B1A3B3", {}},
      {"the selection into 3", true,
       [](CDlgCopiaTablas& d) {
         Boton(&d, ID_RADIO_SELECCION)->click();
         Elige(d.destino(), {2});
         d.OnOK();
       },
       true, "A0B0A2", {}},
      {"every setting of the panel into 3", true,
       [](CDlgCopiaTablas& d) {
         Boton(&d, ID_RADIO_PANEL)->click();
         Elige(d.destino(), {2});
         d.OnOK();
       },
       true, "A0B0A2B2", {}},
      {"from a form view into 2", false,
       [](CDlgCopiaTablas& d) {
         EXPECT_FALSE(Boton(&d, ID_RADIO_SELECCION)->isEnabled());
         Elige(d.destino(), {1});
         d.OnOK();
       },
       true, "A0B0A1B1", {}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nombre);
    // Leaves table 0 alone marked as present. The bytes copied by earlier cases stay in memory; it
    // is the bits that Presentes reads.
    for (NODO_AJUSTE* x : {a, b}) x->bits_valor_PC = 1;
    dialogo.Clear();
    dialogo.usuario = k.usuario;
    EXPECT_EQ(AbreDlgCopiaTablas(ld, k.con_seleccion ? Seleccion() : nullptr), k.copiado);
    EXPECT_EQ(Presentes(), k.presentes);
    EXPECT_EQ(dialogo.boxes().size(), k.cajas.size());
    // Bounded by both sizes, so a wrong number of boxes is reported above without reading past the
    // shorter list.
    for (std::size_t i = 0; i < k.cajas.size() && i < dialogo.boxes().size(); ++i) {
      EXPECT_EQ(dialogo.boxes()[i].text, k.cajas[i]);
    }
  }
  // Table 1 was a destination in two cases, and A and B each received their own value there; C
  // keeps its original one.
  EXPECT_FLOAT_EQ(Valor(a, 1), 11.0f);
  EXPECT_FLOAT_EQ(Valor(b, 1), 22.0f);
  EXPECT_FLOAT_EQ(Valor(c, 0), 33.0f);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
