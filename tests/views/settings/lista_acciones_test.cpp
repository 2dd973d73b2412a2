// The actions list: the texts and options of each action type, the access
// each needs, its rows as a tree whose "Ejecutar" buttons follow their cells
// and go with their rows, the value chosen in the options popup, and,
// against the test relay playing an LPDF7200, the echo read once per device,
// the executions with their confirmation, refusals and follow-ups.

#include "views/settings/lista_acciones.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/controles.h"
#include "widgets/tipo_ops_dlg.h"
#include "core/TraceMaker.h"
#include "core/mensajes_ventana.h"
#include "core/usuarios.h"
#include "model/fechas.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recursos.h"
#include "model/tipos.h"
#include "platform/key_state.h"
#include "tests/app/prueba_qt.h"
#include "tests/views/paneles_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Textos = std::vector<std::string>;

// N is deduced from the field itself, so a longer text is cut to N - 1 bytes and still ends in a
// null. Passing the text through "%s" keeps a percent sign in it from being read as a format.
template <std::size_t N>
void Pon(char (&campo)[N], const char* texto) {
  std::snprintf(campo, N, "%s", texto);
}

// A small actions tree made by hand and owned by the test: groups, and
// actions of every type with their records.
class ArbolPrueba {
 public:
  // The four tables set here are what OpcionesAccion later lists for a table action, "Tabla 1
  // activa" to "Tabla 4 activa".
  ArbolPrueba() : ld_(CreaLD()) {
    ld_->n_tablas = 4;
    // The commands' record, without states: every option is offered.
    Pon(registro_.acro, "SIN_ESTADOS");
    // The device borrows the address of a member, so the tree has to stay where it was built for
    // as long as the device is used.
    ld_->p_rec_mandos = &registro_;
    ld_->n_rec_mandos = 1;
  }
  // The record is a member, not memory of the device, so it is unhooked before LiberaLD runs and
  // the release finds no pointer to it.
  ~ArbolPrueba() {
    ld_->p_rec_mandos = nullptr;
    ld_->n_rec_mandos = 0;
    LiberaLD(ld_);
  }
  // A copy would free the same device a second time, and its nodes would point into the deques of
  // the first tree.
  ArbolPrueba(const ArbolPrueba&) = delete;
  ArbolPrueba& operator=(const ArbolPrueba&) = delete;

  LOGICAL_DEVICE* ld() const { return ld_; }

  // The group starts without children, parent or device. Hijos links it, and a test that opens a
  // list on it sets p_LD itself.
  GRUPO_ACCIONES* Grupo(const char* texto) {
    GRUPO_ACCIONES& g = grupos_.emplace_back();
    Pon(g.texto_agr, texto);
    return &g;
  }
  // The same text becomes the action's title and its acronym, which is why the internal view test
  // expects "acro=Primera" for the action titled "Primera". t0 and t1 are the names shown for the
  // values 0 and 1.
  NODO_ACCION* Bit(const char* texto, const char* t0 = "Cero", const char* t1 = "Uno") {
    ADIC_ABITECO& r = bits_.emplace_back();
    Pon(r.cab.texto, texto);
    Pon(r.texto_0, t0);
    Pon(r.texto_1, t1);
    return Accion(A_BIT_ECO, &r, texto);
  }
  NODO_ACCION* Contador(const char* texto) {
    ADIC_ACONTCEROECO& r = contadores_.emplace_back();
    Pon(r.cab.texto, texto);
    Pon(r.texto_valor, "Cero");
    return Accion(A_CONT_CERO_ECO, &r, texto);
  }
  NODO_ACCION* Tabla() {
    ADIC_ATABLAACTIVA& r = tablas_.emplace_back();
    Pon(r.cab.texto, "Tabla activa");
    return Accion(A_TABLA_ACTIVA, &r, "TABLA");
  }
  NODO_ACCION* Reloj() {
    ADIC_ASINCRONIZA& r = relojes_.emplace_back();
    Pon(r.cab.texto, "Sincronización");
    return Accion(A_SINCRONIZA, &r, "HORA");
  }
  // An empty list gives a command with num_mandos 0, which the tests use for the refusal when
  // there is nothing to choose. The vector gets its final size before data() is taken and is not
  // resized afterwards, so p_mandos stays good.
  NODO_ACCION* Mando(std::vector<std::string> opciones) {
    std::vector<MANDO_ACCION>& v = mandos_.emplace_back(opciones.size());
    for (std::size_t i = 0; i < opciones.size(); ++i) {
      Pon(v[i].acro, opciones[i].c_str());
      Pon(v[i].texto, opciones[i].c_str());
    }
    ADIC_AMANDOLOGICO& r = adic_mandos_.emplace_back();
    Pon(r.texto, "Mando");
    Pon(r.acro, "SIN_ESTADOS");
    r.num_mandos = static_cast<int32_t>(v.size());
    r.p_mandos = v.data();
    return Accion(A_MANDO_LOGICO, &r, "MANDO");
  }
  // Links both ways: g points at a copy of h kept in hijos_, and each child's p_padre is set to g.
  // A second call for the same group replaces its child list, and a child hung from two groups
  // keeps the last one as its parent.
  void Hijos(GRUPO_ACCIONES* g, const std::vector<ELEM_AGR>& h) {
    std::vector<ELEM_AGR>& v = hijos_.emplace_back(h);
    g->hijos = v.data();
    g->num_elems_agr_acs = static_cast<int32_t>(v.size());
    for (ELEM_AGR& e : v) {
      if (e.tipo == D_GRUPO_ACCIONES) static_cast<GRUPO_ACCIONES*>(e.p)->p_padre = g;
      if (e.tipo == D_ACCION) static_cast<NODO_ACCION*>(e.p)->p_padre = g;
    }
  }

 private:
  // The common end of the typed makers. tipo must agree with the record behind adic, because the
  // code that reads the action picks the member of inf_adic by that type.
  NODO_ACCION* Accion(int32_t tipo, void* adic, const char* acro) {
    NODO_ACCION& a = acciones_.emplace_back();
    a.tipo_acc = tipo;
    a.inf_adic.p = adic;
    a.p_LD = ld_;
    Pon(a.acro_acc, acro);
    return &a;
  }

  LOGICAL_DEVICE* ld_;
  REC_MANDO registro_{};
  // Nodes, records and child lists point at one another by address. A deque does not move its
  // elements when it grows at the end, so pointers handed out earlier survive later calls; a plain
  // vector would break them when it reallocates.
  std::deque<GRUPO_ACCIONES> grupos_;
  std::deque<NODO_ACCION> acciones_;
  std::deque<ADIC_ABITECO> bits_;
  std::deque<ADIC_ACONTCEROECO> contadores_;
  std::deque<ADIC_ATABLAACTIVA> tablas_;
  std::deque<ADIC_ASINCRONIZA> relojes_;
  std::deque<std::vector<MANDO_ACCION>> mandos_;
  std::deque<ADIC_AMANDOLOGICO> adic_mandos_;
  std::deque<std::vector<ELEM_AGR>> hijos_;
};

// The tag has to match the real type behind the untyped pointer, since Hijos and RecorreAcciones
// cast by the tag alone.
ELEM_AGR G(GRUPO_ACCIONES* g) { return {D_GRUPO_ACCIONES, g}; }
ELEM_AGR A(NODO_ACCION* a) { return {D_ACCION, a}; }

// The marker tells a refusal by TextoValorAccion from an action whose text is merely empty.
std::string Texto(const NODO_ACCION* a, int cual) {
  std::string t;
  return TextoValorAccion(t, a, cual) ? t : "<none>";
}

// Runs accion once the options popup is open, then presses the key on it.
void EnPopup(const std::function<void(CTIPO_OPSDialog*)>& accion, Qt::Key tecla) {
  // Must be called before the click that opens the popup: that click does not return until the
  // popup closes, and the zero timer fires inside the popup's own event loop. The function is
  // copied into the timer because EnPopup has returned by then, but whatever it captured by
  // reference must still be alive. If no popup is open, the assertion leaves the lambda before a
  // key is sent.
  QTimer::singleShot(0, [accion, tecla] {
    auto* d = dynamic_cast<CTIPO_OPSDialog*>(VentanaDialogoAbierto());
    ASSERT_NE(d, nullptr);
    accion(d);
    QTest::keyClick(d->Combo(), tecla);
  });
}

// These tests call the free functions on hand-made nodes, with no list widget in between.
class FilasAcciones : public prueba::PruebaQt {};

// ---- texts, options, access ------------------------------------------------------

TEST_F(FilasAcciones, EachTypeShowsItsCurrentValueAndTheValueToSet) {
  ArbolPrueba arbol;
  NODO_ACCION* bit = arbol.Bit("Leds", "Sin reponer", "Repuestos");
  // eco_rele feeds the current value and eco_PC the value to set. With 1 and 0 the bit shows its
  // text for 1, "Repuestos", and offers its text for 0, "Sin reponer".
  bit->inf_adic.p_adic_ABitEco->eco_rele = 1;
  bit->inf_adic.p_adic_ABitEco->eco_PC = 0;
  NODO_ACCION* cont = arbol.Contador("Disparos");
  cont->inf_adic.p_adic_AContCeroEco->eco_rele = 17;
  NODO_ACCION* tabla = arbol.Tabla();
  // Tables are stored from zero and shown from one: 0 reads "Tabla 1 activa" and 1 reads "Tabla 2
  // activa".
  tabla->inf_adic.p_adic_ATablaActiva->eco_rele = 0;
  tabla->inf_adic.p_adic_ATablaActiva->eco_PC = 1;
  NODO_ACCION* reloj = arbol.Reloj();
  FECHA_HORA& f = reloj->inf_adic.p_adic_AdicASincroniza->eco_rele;
  f.anio = 2024;
  f.mes = 3;
  f.dia = 1;
  f.hora = 10;
  f.minuto = 20;
  f.segundo = 30;
  NODO_ACCION* mando = arbol.Mando({"Abrir", "Cerrar"});
  // valor is the position of the chosen option, so 1 picks the second one, "Cerrar".
  mando->inf_adic.p_adic_AMandoLogico->valor = 1;
  NODO_ACCION* vacante = arbol.Mando({"Abrir"});
  // The vacant index means that no option is chosen, so there is no text to set either, although
  // the command does have an option.
  vacante->inf_adic.p_adic_AMandoLogico->valor = INDICE_VACANTE;
  const struct {
    const char* nombre;
    const NODO_ACCION* a;
    std::string actual, a_fijar;
  } casos[] = {
      {"bit", bit, "Repuestos", "Sin reponer"},
      {"counter", cont, "17", "Cero"},
      {"table", tabla, "Tabla 1 activa", "Tabla 2 activa"},
      {"clock", reloj, "01/03/2024 10:20:30", Texto(reloj, VALOR_ACCION_A_FIJAR)},
      // A command record without states: no state to show; the chosen
      // option's text.
      {"command", mando, "<none>", "Cerrar"},
      {"command left vacant", vacante, "<none>", "<none>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Texto(c.a, VALOR_ACCION_ACTUAL), c.actual);
    EXPECT_EQ(Texto(c.a, VALOR_ACCION_A_FIJAR), c.a_fijar);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // Working on a copy leaves the real bit's type alone; both share the same record. A type the
  // code does not know gives no text and also raises a box, unlike the command without states
  // above, which gives none in silence.
  NODO_ACCION otro = *bit;
  otro.tipo_acc = 99;
  EXPECT_EQ(Texto(&otro, VALOR_ACCION_ACTUAL), "<none>");
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(FilasAcciones, OptionsOfEachChoosableTypeAndOnlyWithAValueRead) {
  ArbolPrueba arbol;
  NODO_ACCION* bit = arbol.Bit("Leds", "Sin reponer", "Repuestos");
  NODO_ACCION* tabla = arbol.Tabla();
  NODO_ACCION* mando = arbol.Mando({"Abrir", "Cerrar", "Bloquear"});
  using Ops = std::vector<std::pair<int32_t, std::string>>;
  // The first of each pair is the value that would be stored, the second its text.
  EXPECT_EQ(OpcionesAccion(bit), (Ops{{0, "Sin reponer"}, {1, "Repuestos"}}));
  EXPECT_EQ(OpcionesAccion(tabla),
            (Ops{{0, "Tabla 1 activa"}, {1, "Tabla 2 activa"}, {2, "Tabla 3 activa"}, {3, "Tabla 4 activa"}}));
  EXPECT_EQ(OpcionesAccion(mando), (Ops{{0, "Abrir"}, {1, "Cerrar"}, {2, "Bloquear"}}));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The same three actions are tried before and after their value arrives, so the flag alone makes
  // the difference.
  for (NODO_ACCION* a : {bit, tabla, mando}) EXPECT_FALSE(AccionConEleccion(a));
  for (NODO_ACCION* a : {bit, tabla, mando}) a->valor_recibido = true;
  for (NODO_ACCION* a : {bit, tabla, mando}) EXPECT_TRUE(AccionConEleccion(a));
  NODO_ACCION* cont = arbol.Contador("Disparos");
  // A counter can be set to one value only, so it offers no choice even once it has been read.
  cont->valor_recibido = true;
  EXPECT_FALSE(AccionConEleccion(cont));

  // The value to set goes back where each type keeps it.
  PonValorAFijarAccion(tabla, 3);
  EXPECT_EQ(tabla->inf_adic.p_adic_ATablaActiva->eco_PC, 3);
  PonValorAFijarAccion(mando, 2);
  EXPECT_EQ(mando->inf_adic.p_adic_AMandoLogico->valor, 2);
  EXPECT_EQ(ValorAFijarAccion(mando), 2);
}

TEST_F(FilasAcciones, AccessByTypeAndLevel) {
  ArbolPrueba arbol;
  NODO_ACCION* bit = arbol.Bit("Leds");
  NODO_ACCION* cont = arbol.Contador("Disparos");
  NODO_ACCION* tabla = arbol.Tabla();
  NODO_ACCION* reloj = arbol.Reloj();
  NODO_ACCION* mando = arbol.Mando({"Abrir"});
  // Tried at the total level, so that its refusal can come only from the lack of options.
  NODO_ACCION* sin_opciones = arbol.Mando({});
  const std::string total = "Se requiere nivel de acceso Total.";
  // The table is the one type that modification access may execute; the other four need the total
  // level. At consultation level the table is refused with a different text.
  const struct {
    int32_t nivel;
    NODO_ACCION* a;
    bool puede;
    std::string caja;  // a part of the one box, empty for none
  } casos[] = {
      {NIVEL_MODIFICACION, tabla, true, ""},
      {NIVEL_MODIFICACION, bit, false, total},
      {NIVEL_MODIFICACION, cont, false, total},
      {NIVEL_MODIFICACION, reloj, false, total},
      {NIVEL_MODIFICACION, mando, false, total},
      {NIVEL_CONSULTA, tabla, false, "Se requiere nivel de acceso de Consultas y Modificaciones."},
      {NIVEL_TOTAL, bit, true, ""},
      {NIVEL_TOTAL, reloj, true, ""},
      {NIVEL_TOTAL, mando, true, ""},
      {NIVEL_TOTAL, sin_opciones, false, "No se puede ejecutar ninguna acción"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.nivel) + " " + c.a->acro_acc);
    // The boxes add up across cases, so they are emptied on each pass; otherwise the count of one
    // below would include earlier refusals.
    host().Clear();
    FijaUsuarioActual(USUARIO{"U", {}, c.nivel});
    EXPECT_EQ(PuedeEjecutarAccion(c.a), c.puede);
    if (c.caja.empty()) {
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    } else {
      ASSERT_EQ(TextosCajas().size(), 1u);
      EXPECT_NE(TextosCajas()[0].find(c.caja), std::string::npos) << TextosCajas()[0];
    }
  }
  // The current user is shared by the whole process, so it is put back for the tests that follow.
  ReiniciaUsuarios();
}

TEST_F(FilasAcciones, PathsAndIcons) {
  ArbolPrueba arbol;
  GRUPO_ACCIONES* raiz = arbol.Grupo("Acciones");
  GRUPO_ACCIONES* rep = arbol.Grupo("Reposiciones");
  NODO_ACCION* leds = arbol.Bit("Reposición de leds");
  arbol.Hijos(raiz, {G(rep)});
  arbol.Hijos(rep, {A(leds)});
  EXPECT_EQ(DameRutaAccion(leds), "Acciones\\Reposiciones\\Reposición de leds");
  // A very deep chain is built whole, one separator a level.
  std::vector<GRUPO_ACCIONES*> cadena{raiz};
  for (int i = 0; i < 100; ++i) {
    GRUPO_ACCIONES* g = arbol.Grupo("Grupo con un nombre bastante largo");
    arbol.Hijos(cadena.back(), {G(g)});
    cadena.push_back(g);
  }
  // leds is now hung from the deepest group. The group rep still lists it, yet the path changes,
  // because it climbs by p_padre and not by the child lists. The chain holds the root, 100 groups
  // and the action: 102 names, hence 101 separators.
  arbol.Hijos(cadena.back(), {A(leds)});
  const std::string ruta = DameRutaAccion(leds);
  EXPECT_GT(ruta.size(), 512u);
  EXPECT_EQ(std::count(ruta.begin(), ruta.end(), '\\'), 101);
  // The count is in bytes: "Reposición de leds" has 18 letters and spaces, but its accented letter
  // takes two bytes in UTF-8, which makes 19.
  EXPECT_EQ(ruta.substr(ruta.size() - 19), "Reposición de leds");

  // The last two rows are ids outside the known set. They fall back to position 0, which is also
  // the position of 226, so a result of 0 does not prove that the id was found.
  const struct {
    int id;
    int posicion;
  } iconos[] = {{226, 0}, {217, 1}, {228, 2}, {250, 3}, {224, 4}, {218, 5}, {219, 6}, {239, 7}, {256, 8}, {999, 0}, {0, 0}};
  for (const auto& i : iconos) EXPECT_EQ(IndiceBitmapAccion(i.id), i.posicion) << i.id;
  // An action's icon is in its head; a logic command has none there.
  leds->inf_adic.p_adic_ABitEco->cab.valor = 224;
  EXPECT_EQ(IdBitmapAccion(leds), 224);
  NODO_ACCION* mando = arbol.Mando({"Abrir", "Cerrar"});
  // For a command this number is the chosen option, not an icon, so choosing option 1 must not
  // leak into the icon id.
  mando->inf_adic.p_adic_AMandoLogico->valor = 1;
  EXPECT_EQ(IdBitmapAccion(mando), 0);
}

// ---- the list -----------------------------------------------------------------------

class ListaAcciones : public prueba::PruebaQt {
 protected:
  void SetUp() override {
    PruebaQt::SetUp();
    // raiz: [grupo (sub: [a3, a4]), a2], a1; solo: [grupo]
    raiz = arbol.Grupo("Acciones");
    grupo = arbol.Grupo("Grupo");
    sub = arbol.Grupo("Subgrupo");
    a1 = arbol.Bit("Primera");
    a2 = arbol.Bit("Segunda");
    a3 = arbol.Bit("Tercera");
    // The one table among the four actions; with its four options it lets the popup test tell a
    // kept choice from a discarded one.
    a4 = arbol.Tabla();
    arbol.Hijos(sub, {A(a3), A(a4)});
    arbol.Hijos(grupo, {G(sub), A(a2)});
    arbol.Hijos(raiz, {G(grupo), A(a1)});
    solo = arbol.Grupo("Solo");
    // grupo is now in the child lists of both raiz and solo, so either can be opened as a list.
    // Its p_padre is solo, the last one linked.
    arbol.Hijos(solo, {G(grupo)});
    // The echoes are read once per device: this one has been.
    arbol.ld()->ecos_leidos = true;
    // Grupo leaves p_LD empty, so the groups that serve as the root of a list are given their
    // device by hand.
    raiz->p_LD = solo->p_LD = arbol.ld();
    vista.resize(700, 300);
  }

  // Counts the buttons that exist under the viewport rather than asking row by row, so one left
  // behind after its row has gone would still be counted.
  static int Botones(const QTreeWidget& l) {
    return static_cast<int>(l.viewport()->findChildren<QPushButton*>().size());
  }

  // Declared before vista, so it is destroyed after it and the nodes outlive the widgets that
  // point at them.
  ArbolPrueba arbol;
  GRUPO_ACCIONES* raiz = nullptr;
  GRUPO_ACCIONES* grupo = nullptr;
  GRUPO_ACCIONES* sub = nullptr;
  GRUPO_ACCIONES* solo = nullptr;
  NODO_ACCION *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *a4 = nullptr;
  prueba::VistaPrueba vista;
};

TEST_F(ListaAcciones, OpensWithItsColumnsAndButtonsAndLeavesItsWidths) {
  {
    // The inner block matters: the list hands its column widths back when it is destroyed, and the
    // check on Anchos() comes after that.
    CAcsGrpListCtrl lista(&vista, raiz);
    ASSERT_TRUE(lista.Utilizable());
    ASSERT_EQ(lista.columnCount(), 5);
    const QStringList titulos = {"Elemento", "Valor actual", "Acción", "", "Unds."};
    const int anchos[] = {140, 140, 115, 50, 40};
    // At the shared widths, or wider where a title or a row's text needs it.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(lista.headerItem()->text(i), titulos[i]);
      EXPECT_GE(lista.columnWidth(i), anchos[i]);
      EXPECT_GE(lista.columnWidth(i), lista.header()->sectionSizeHint(i));
    }
    ASSERT_EQ(lista.NumFilas(), 2);
    EXPECT_EQ(lista.Boton(0), nullptr);  // a group
    ASSERT_NE(lista.Boton(1), nullptr);
    EXPECT_EQ(lista.Boton(1)->text(), "Ejecutar");
    // Top-level buttons take no tab stop.
    EXPECT_EQ(lista.Boton(1)->focusPolicy(), Qt::ClickFocus);
    EXPECT_TRUE(lista.Item(1)->es_ultimo);
    EXPECT_EQ(lista.currentIndex().row(), 0);
    // Changed by hand to see it come back through Anchos() once the list has gone.
    lista.setColumnWidth(2, 170);
  }
  EXPECT_EQ(CAcsGrpListCtrl::Anchos()[2], 170);
  // The widths are shared by later lists, so the third one returns to its usual 115.
  CAcsGrpListCtrl::Anchos()[2] = 115;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A group whose only child is a group: one row, no button; expanding shows
// the sub-group's actions with their buttons, collapsing destroys them all,
// those of expanded sub-groups too.
TEST_F(ListaAcciones, ExpandingMakesButtonsAndCollapsingDestroysNestedOnes) {
  CAcsGrpListCtrl lista(&vista, solo);
  ASSERT_EQ(lista.NumFilas(), 1);
  EXPECT_EQ(Botones(lista), 0);
  lista.DespliegaGrupo(0);
  ASSERT_EQ(lista.NumFilas(), 3);  // grupo, sub, a2
  EXPECT_TRUE(lista.Item(0)->desplegado);
  EXPECT_EQ(lista.Boton(1), nullptr);
  ASSERT_NE(lista.Boton(2), nullptr);
  EXPECT_EQ(lista.Boton(2)->focusPolicy(), Qt::StrongFocus);
  // The new rows go in right below their group, so a2 moves from row 2 to row 4.
  lista.DespliegaGrupo(1);
  ASSERT_EQ(lista.NumFilas(), 5);  // grupo, sub, a3, a4, a2
  EXPECT_EQ(ProfundidadItemAcc(lista.Item(2)), 2);
  EXPECT_EQ(AccionItem(lista.Item(3)), a4);
  EXPECT_EQ(AccionItem(lista.Item(4)), a2);
  EXPECT_EQ(Botones(lista), 3);
  // A QPointer turns null when its object is destroyed. No events are processed between the
  // collapse and the check, so a hidden button or one whose deletion was only put off would fail
  // it.
  QPointer<QPushButton> anidado = lista.Boton(2);
  lista.ContraeGrupo(0);
  EXPECT_EQ(lista.NumFilas(), 1);
  EXPECT_EQ(lista.topLevelItemCount(), 1);
  EXPECT_FALSE(lista.Item(0)->desplegado);
  EXPECT_TRUE(anidado.isNull());
  EXPECT_EQ(Botones(lista), 0);
  // Once more: nothing left of the first time.
  lista.DespliegaGrupo(0);
  EXPECT_EQ(lista.NumFilas(), 3);
  // The sub-group comes back folded, although it was open when its parent was collapsed, so only
  // a2 has a button.
  EXPECT_FALSE(lista.Item(1)->desplegado);
  EXPECT_EQ(Botones(lista), 1);
}

TEST_F(ListaAcciones, TheExpandBoxOpensAndClosesAGroupRow) {
  CAcsGrpListCtrl lista(&vista, raiz);
  lista.setGeometry(0, 0, 600, 250);
  vista.show();
  const QRect celda = lista.RectCelda(0, 0);
  // The expand box is taken as a square as wide as the row is high, at the left of the cell. A
  // click at h / 2 falls in its middle, one at h + 3 just beyond it.
  const int h = celda.height();
  // Past the box: nothing.
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(celda.left() + h + 3, celda.center().y()));
  EXPECT_EQ(lista.NumFilas(), 2);
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(celda.left() + h / 2, celda.center().y()));
  EXPECT_EQ(lista.NumFilas(), 4);
  const QRect sub_celda = lista.RectCelda(1, 0);
  // The sub-group's box is one level in.
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(sub_celda.left() + h / 2, sub_celda.center().y()));
  EXPECT_EQ(lista.NumFilas(), 4);
  // The indent of one level is also h, so the middle of this box is at h + h / 2. Opening it adds
  // a3 and a4, from 4 rows to 6.
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(sub_celda.left() + h + h / 2, sub_celda.center().y()));
  EXPECT_EQ(lista.NumFilas(), 6);
  // Row 0 does not move when rows are added below it, so the rectangle taken at the start still
  // serves. Closing it removes the sub-group's rows as well.
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, QPoint(celda.left() + h / 2, celda.center().y()));
  EXPECT_EQ(lista.NumFilas(), 2);
  vista.hide();
}

// The buttons are placed on their cells by the posted message after a
// scroll, a size or a column change.
TEST_F(ListaAcciones, ButtonsFollowTheirCellsAfterThePostedMessage) {
  CAcsGrpListCtrl lista(&vista, raiz);
  // The columns need at least 140 + 140 + 115 + 50 + 40 = 485 pixels, so a width of 260 makes the
  // list scroll sideways, with room for the 60 used below.
  lista.setGeometry(0, 0, 260, 200);
  vista.show();
  lista.DespliegaGrupo(0);
  prueba::DespachaCola();
  // Compares each button with the cell of the fourth column, where it belongs, and skips the group
  // rows, which have none.
  auto en_su_celda = [&] {
    for (int i = 0; i < lista.NumFilas(); ++i) {
      if (lista.Boton(i) == nullptr) continue;
      if (lista.Boton(i)->geometry() != lista.RectCelda(i, 3)) return false;
    }
    return true;
  };
  EXPECT_TRUE(en_su_celda());
  ASSERT_GT(lista.horizontalScrollBar()->maximum(), 0);
  ASSERT_NE(lista.Boton(2), nullptr);
  // The rows are now grupo, sub, a2 and a1, so this is the button of a2.
  const QRect antes = lista.Boton(2)->geometry();
  lista.horizontalScrollBar()->setValue(60);
  prueba::DespachaCola();
  EXPECT_TRUE(en_su_celda());
  EXPECT_EQ(lista.Boton(2)->x(), antes.x() - 60);
  lista.setColumnWidth(1, 200);
  // Widening a column to the left shifts the cells at once, while the buttons stay where they were
  // until the queue is run.
  EXPECT_FALSE(en_su_celda());
  prueba::DespachaCola();
  EXPECT_TRUE(en_su_celda());
  vista.hide();
}

TEST_F(ListaAcciones, ThePopupChoosesTheValueToSetAndEscKeepsIt) {
  CAcsGrpListCtrl lista(&vista, raiz);
  lista.setGeometry(0, 0, 600, 250);
  vista.show();
  lista.DespliegaGrupo(0);
  lista.DespliegaGrupo(1);
  // With both groups open the rows are grupo, sub, a3, a4, a2 and a1.
  const int fila_tabla = 3;
  ASSERT_EQ(AccionItem(lista.Item(fila_tabla)), a4);
  const QRect celda = lista.RectCelda(fila_tabla, 2);
  // No value read yet: no choice there and the usual pointer.
  EXPECT_EQ(lista.CursorEnPunto(celda.center()), 0);
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);

  a4->valor_recibido = true;
  EXPECT_EQ(lista.CursorEnPunto(celda.center()), 221);
  // Even with a value read, the column of the current value offers no choice.
  EXPECT_EQ(lista.CursorEnPunto(lista.RectCelda(fila_tabla, 1).center()), 0);
  // Filled from inside the popup. Had none opened, it would still be 0 and the check for 4 options
  // would fail.
  int filas_popup = 0;
  EnPopup([&](CTIPO_OPSDialog* d) {
    filas_popup = d->Combo()->count();
    EXPECT_EQ(d->Combo()->currentIndex(), 0);
    d->Combo()->setCurrentIndex(1);
  }, Qt::Key_Return);
  QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(filas_popup, 4);
  EXPECT_EQ(Texto(a4, VALOR_ACCION_A_FIJAR), "Tabla 2 activa");
  // Choosing writes only the value to set; the current one stays until the device is read again.
  EXPECT_EQ(Texto(a4, VALOR_ACCION_ACTUAL), "Tabla 1 activa");

  // Another option is selected before Escape, so the test shows that the selection is dropped and
  // not merely left untouched: the choice stays at table 2 instead of table 4.
  EnPopup([](CTIPO_OPSDialog* d) { d->Combo()->setCurrentIndex(3); }, Qt::Key_Escape);
  // Called directly, PulsaAccion takes the cell in screen coordinates, hence the mapping from the
  // viewport.
  lista.PulsaAccion(fila_tabla, QRect(lista.viewport()->mapToGlobal(celda.topLeft()), celda.size()));
  EXPECT_EQ(Texto(a4, VALOR_ACCION_A_FIJAR), "Tabla 2 activa");
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  vista.hide();
}

// A logic command with no enabled option offers nothing to choose.
TEST_F(ListaAcciones, ACommandWithoutOptionsIsToldInsteadOfAPopup) {
  NODO_ACCION* mando = arbol.Mando({});
  // Marked as read, so that the box can only be due to the missing options and not to a missing
  // value.
  mando->valor_recibido = true;
  GRUPO_ACCIONES* g = arbol.Grupo("Mandos");
  arbol.Hijos(g, {A(mando)});
  g->p_LD = arbol.ld();
  CAcsGrpListCtrl lista(&vista, g);
  lista.PulsaAccion(0, QRect(0, 0, 100, 20));
  EXPECT_EQ(TextosCajas(), Textos{"No se puede ejecutar ninguna acción"});
  EXPECT_EQ(TipoDialogoAbierto(), DLG_DVACANTE);
}

// Cells of an action without a value are greyed; with one they show it.
TEST_F(ListaAcciones, ValueCellsAreGreyUntilAValueArrives) {
  CAcsGrpListCtrl lista(&vista, raiz);
  lista.setGeometry(0, 0, 600, 250);
  vista.show();
  // Takes one pixel near the right edge of the cell of a1, halfway down, away from where short
  // text at the left would be drawn.
  auto color = [&](int columna) {
    const QImage imagen = lista.viewport()->grab().toImage();
    const QRect r = lista.RectCelda(1, columna);
    return imagen.pixelColor(r.right() - 3, r.center().y());
  };
  EXPECT_EQ(color(1), QColor(160, 160, 160));
  EXPECT_EQ(color(2), QColor(160, 160, 160));
  a1->valor_recibido = true;
  lista.Redibuja();
  EXPECT_EQ(color(1), QColor(255, 255, 255));
  EXPECT_EQ(color(2), QColor(255, 255, 255));
  vista.hide();
}

TEST_F(ListaAcciones, ExecutingAnActionNeverReadSendsNothing) {
  CAcsGrpListCtrl lista(&vista, raiz);
  // With total access the level cannot be the reason for the refusal; what is left is that a1 has
  // no value.
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  lista.Boton(1)->click();
  EXPECT_EQ(TextosCajas(), Textos{"Debe pedir valores"});
  ReiniciaUsuarios();
}

// With Ctrl, Shift and Alt held a header click switches the internal view
// (a logic command's option dump in the units) and a double click tells
// the focused action's acronym; without them neither does anything.
TEST_F(ListaAcciones, TheInternalViewWithTheSpecialKeys) {
  CAcsGrpListCtrl lista(&vista, raiz);
  lista.setGeometry(0, 0, 600, 250);
  vista.show();
  // The view is a static state shared by the lists, so the test starts by checking that it is off
  // and ends by switching it off again.
  ASSERT_FALSE(CAcsGrpListCtrl::VistaInterna());
  lista.OnColumnClick(2);
  EXPECT_FALSE(CAcsGrpListCtrl::VistaInterna());
  const QPoint punto = lista.RectCelda(1, 0).center();
  lista.setCurrentItem(lista.topLevelItem(1));
  QTest::mouseDClick(lista.viewport(), Qt::LeftButton, {}, punto);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  // The keys are held in the program's own key state, not sent to Qt, and stay held until
  // ReleaseAll.
  for (auto k : {platform::ModifierKey::kControl, platform::ModifierKey::kShift, platform::ModifierKey::kAlt}) {
    platform::DefaultKeyState().SetHeld(k, true);
  }
  lista.OnColumnClick(2);
  EXPECT_TRUE(CAcsGrpListCtrl::VistaInterna());
  // The double click reports the focused action, so the focus is set again after the header click.
  lista.setCurrentItem(lista.topLevelItem(1));
  QTest::mouseDClick(lista.viewport(), Qt::LeftButton, {}, punto);
  EXPECT_EQ(TextosCajas(), Textos{"acro=Primera"});
  lista.OnColumnClick(0);
  EXPECT_FALSE(CAcsGrpListCtrl::VistaInterna());
  platform::DefaultKeyState().ReleaseAll();
  vista.hide();
}

// ---- against the relay ----------------------------------------------------------------

void RecorreAcciones(GRUPO_ACCIONES* g, const std::function<void(NODO_ACCION*)>& f) {
  // Goes depth first in list order. A null group simply ends the walk, so callers need not check
  // the device's tree first.
  for (int32_t i = 0; g != nullptr && i < g->num_elems_agr_acs; ++i) {
    const ELEM_AGR& e = g->hijos[i];
    if (e.tipo == D_ACCION) f(static_cast<NODO_ACCION*>(e.p));
    if (e.tipo == D_GRUPO_ACCIONES) RecorreAcciones(static_cast<GRUPO_ACCIONES*>(e.p), f);
  }
}

// The tracer window of a test: every trace line.
class VentanaTrazaPrueba : public VentanaTraza {
 public:
  // The lines are joined in one string, which the test searches for a fragment.
  void Escribe(const std::string& t) override { texto += t; }
  void Restaura() override {}
  std::string texto;
};

const std::string kNoSe = "No se ejecuta la acción\n";

class ListaAccionesEnVivo : public prueba::PanelesEnVivo {
 protected:
  void SetUp() override {
    PanelesEnVivo::SetUp();
    // A failed assertion inside the base SetUp only leaves that function, so it is checked here
    // before the relay is started and the device opened.
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(Rele());
    ld = Abre();
    ASSERT_NE(ld, nullptr) << Cajas();
    vista.resize(800, 400);
  }
  // Runs after a test that stopped at an assertion too, so the trace set up by one test does not
  // reach the next.
  void TearDown() override {
    DestruyeTraceMaker();
    FijaFabricaVentanaTraza(nullptr);
    PanelesEnVivo::TearDown();
  }
  // Returns the first action with that acronym, or null if there is none. The walk goes on after a
  // match, and the null check keeps later ones from replacing it.
  NODO_ACCION* Accion(const char* acro) {
    NODO_ACCION* hallada = nullptr;
    RecorreAcciones(ld->p_grp_acs, [&](NODO_ACCION* a) {
      if (hallada == nullptr && std::strcmp(a->acro_acc, acro) == 0) hallada = a;
    });
    return hallada;
  }
  // The list with every group expanded; the row of each action.
  std::unique_ptr<CAcsGrpListCtrl> Lista() {
    auto l = std::make_unique<CAcsGrpListCtrl>(&vista, ld->p_grp_acs);
    // The row count is asked again on each pass, because opening a group adds rows below it.
    // Nested groups are thus reached by the same loop.
    for (int i = 0; i < l->NumFilas(); ++i) l->DespliegaGrupo(i);
    prueba::DespachaCola();
    return l;
  }
  static int Fila(const CAcsGrpListCtrl& l, const NODO_ACCION* a) {
    for (int i = 0; i < l.NumFilas(); ++i) {
      if (AccionItem(l.Item(i)) == a) return i;
    }
    return -1;
  }
  // Presses the row's button; the confirmation, if any, answered with the
  // button of that id (0: no dialog expected). The dialog's three texts.
  std::vector<QString> Ejecuta(CAcsGrpListCtrl& l, const NODO_ACCION* a, int respuesta) {
    std::vector<QString> textos;
    int dialogos = 0;
    // The click on the button does not return while the confirmation is open, so a timer running
    // in the dialog's own event loop has to read it and answer it.
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (dynamic_cast<CDlgConfirmaAccion*>(w) == nullptr) return;
      ++dialogos;
      // In this order the texts are the action's path, the current value and the value to set.
      // They are read before the click that closes the dialog.
      for (int id : {1059, 1057, 1058}) textos.push_back(TextoControl(ItemDialogo(w, id)));
      // With 0 a dialog is not expected, but if one appears it is cancelled, so the test fails at
      // the count below instead of hanging.
      auto* boton = dynamic_cast<QPushButton*>(ItemDialogo(w, respuesta == 0 ? ID_CANCELAR : respuesta));
      if (boton != nullptr) boton->click();
    });
    vigia.start();
    const int fila = Fila(l, a);
    EXPECT_GE(fila, 0);
    if (fila >= 0) l.Boton(fila)->click();
    vigia.stop();
    EXPECT_EQ(dialogos, respuesta == 0 ? 0 : 1);
    return textos;
  }
  // indice is the position in the popup's list. The popup's answer is prepared first, because
  // PulsaAccion returns only when the popup has closed.
  void Elige(CAcsGrpListCtrl& l, const NODO_ACCION* a, int indice) {
    const int fila = Fila(l, a);
    ASSERT_GE(fila, 0);
    EnPopup([indice](CTIPO_OPSDialog* d) { d->Combo()->setCurrentIndex(indice); }, Qt::Key_Return);
    const QRect r = l.RectCelda(fila, 2);
    l.PulsaAccion(fila, QRect(l.viewport()->mapToGlobal(r.topLeft()), r.size()));
  }
  // Asks the relay itself, so a result can be checked without relying on what the list shows.
  std::string Pregunta(const std::string& que) { return rele_->Pregunta("estado 1 " + que); }

  LOGICAL_DEVICE* ld = nullptr;
  prueba::VistaPrueba vista;
};

TEST_F(ListaAccionesEnVivo, EchoesAreReadOncePerDevice) {
  ASSERT_FALSE(ld->ecos_leidos);
  {
    auto l = Lista();
    // The tests use Tramas() as the count since its last call, so this check also sets the
    // starting point for the second list.
    EXPECT_GT(Tramas(), 0u);
    EXPECT_TRUE(ld->ecos_leidos);
    EXPECT_TRUE(Accion("REP_LEDS")->valor_recibido);
    EXPECT_EQ(Texto(Accion("REP_LEDS"), VALOR_ACCION_ACTUAL), "Repuestos");
  }
  auto otra = Lista();
  EXPECT_EQ(Tramas(), 0u);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();
}

// A device silent when the list opens: the read is not tried again, and an
// action never read is refused before anything goes out.
TEST_F(ListaAccionesEnVivo, AnActionNeverReadIsRefusedAndNothingIsSent) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  // Set before the list is opened, since opening it is what tries to read the echoes.
  Orden("silencio 100000");
  auto l = Lista();
  // The mark records that the read was tried, not that it worked; the action below is still
  // without a value.
  EXPECT_TRUE(ld->ecos_leidos);
  EXPECT_FALSE(Accion("REP_LEDS")->valor_recibido);
  // The relay answers again before the button is pressed, so the refusal cannot be blamed on the
  // silence. The frames and boxes of the failed read are then discarded.
  Orden("silencio 0");
  Tramas();
  host().Clear();
  Ejecuta(*l, Accion("REP_LEDS"), 0);
  EXPECT_EQ(TextosCajas(), Textos{"Debe pedir valores"});
  EXPECT_EQ(Tramas(), 0u);
}

// Modification access: the table may change, a bit may not. The table
// chosen shows before anything is sent, Cancelar keeps it there, Aceptar
// changes the device's table and the value read back.
TEST_F(ListaAccionesEnVivo, TheActiveTableChangesAtModificationLevel) {
  FijaUsuarioActual(USUARIO{"M", {}, NIVEL_MODIFICACION});
  auto l = Lista();
  NODO_ACCION* tabla = Accion("TABLA_ACTIVA");
  NODO_ACCION* leds = Accion("REP_LEDS");
  ASSERT_TRUE(tabla->valor_recibido);
  host().Clear();
  Tramas();

  Ejecuta(*l, leds, 0);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Se requiere nivel de acceso Total."), std::string::npos);
  EXPECT_EQ(Tramas(), 0u);

  Elige(*l, tabla, 1);
  EXPECT_EQ(Texto(tabla, VALOR_ACCION_A_FIJAR), "Tabla 2 activa");
  EXPECT_EQ(Tramas(), 0u);
  host().Clear();
  const std::vector<QString> textos = Ejecuta(*l, tabla, ID_CANCELAR);
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_EQ(textos[0], QString::fromStdString(DameRutaAccion(tabla)));
  EXPECT_TRUE(textos[0].endsWith("Acciones\\Tabla activa")) << textos[0].toStdString();
  EXPECT_EQ(textos[1], "Tabla 1 activa");
  EXPECT_EQ(textos[2], "Tabla 2 activa");
  EXPECT_EQ(Tramas(), 0u);
  // The relay counts tables from zero: 0 here is "Tabla 1 activa", and 1 after accepting is "Tabla
  // 2 activa".
  EXPECT_EQ(Pregunta("tabla"), "ESTADO 0");
  EXPECT_EQ(Texto(tabla, VALOR_ACCION_A_FIJAR), "Tabla 2 activa");

  // Executed without choosing again, since the cancelled confirmation left table 2 as the value to
  // set.
  Ejecuta(*l, tabla, ID_ACEPTAR);
  EXPECT_EQ(TextosCajas(), Textos{"La acción se ha ejecutado correctamente"}) << Cajas();
  EXPECT_EQ(Pregunta("tabla"), "ESTADO 1");
  EXPECT_EQ(Texto(tabla, VALOR_ACCION_ACTUAL), "Tabla 2 activa");
}

// A bit sends the value chosen and its echo comes back changed.
TEST_F(ListaAccionesEnVivo, ABitSendsTheValueChosenAndReadsItsEchoBack) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  auto l = Lista();
  NODO_ACCION* leds = Accion("REP_LEDS");
  ASSERT_EQ(Texto(leds, VALOR_ACCION_ACTUAL), "Repuestos");
  // The device starts at "Repuestos", so choosing option 0 asks for a real change, one the echo
  // can show.
  Elige(*l, leds, 0);
  EXPECT_EQ(Texto(leds, VALOR_ACCION_A_FIJAR), "Sin reponer");
  host().Clear();
  const std::vector<QString> textos = Ejecuta(*l, leds, ID_ACEPTAR);
  ASSERT_EQ(textos.size(), 3u);
  EXPECT_EQ(textos[1], "Repuestos");
  EXPECT_EQ(textos[2], "Sin reponer");
  EXPECT_EQ(TextosCajas(), Textos{"La acción se ha ejecutado correctamente"}) << Cajas();
  EXPECT_NE(Pregunta("ordenes").find("120/20/0"), std::string::npos) << Pregunta("ordenes");
  EXPECT_EQ(Texto(leds, VALOR_ACCION_ACTUAL), "Sin reponer");
}

// The clock goes without a confirmation and sets the device's clock.
TEST_F(ListaAccionesEnVivo, SynchronisationNeedsNoConfirmation) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  auto l = Lista();
  host().Clear();
  Tramas();
  Ejecuta(*l, Accion("SINCRONIZA"), 0);
  ASSERT_FALSE(TextosCajas().empty());
  // Only the first box is compared; the check before it keeps front() from being called on an
  // empty list.
  EXPECT_EQ(TextosCajas().front(), "La acción se ha ejecutado correctamente") << Cajas();
  EXPECT_GT(Tramas(), 0u);
  EXPECT_NE(Pregunta("hora"), "ESTADO -");
}

// A refusal with CIN 37 and COT 152 is told twice; the list stays as it was.
TEST_F(ListaAccionesEnVivo, ARefusalIsToldByItsCinAndItsCot) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  auto l = Lista();
  NODO_ACCION* leds = Accion("REP_LEDS");
  // Ordered once the list is open, so that the echoes have been read normally and the refusal
  // meets the execution.
  Orden("rechaza 1 120 37 1 152");
  host().Clear();
  Ejecuta(*l, leds, ID_ACEPTAR);
  EXPECT_EQ(TextosCajas(), (Textos{kNoSe + "Acción no permitida", kNoSe + "Acción no permitidaAcceso denegado"}))
      << Cajas();
  // A refusal is still an answer, so it must not mark the communication with the device as failed.
  EXPECT_NE(ld->status_comms, COMMS_MAL);
  EXPECT_EQ(Texto(leds, VALOR_ACCION_ACTUAL), "Repuestos");
}

TEST_F(ListaAccionesEnVivo, ACommandWithNoEnabledOptionIsNotExecuted) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  auto l = Lista();
  NODO_ACCION* mando = Accion("MANDO_52");
  ASSERT_NE(mando, nullptr);
  // Its echoes came with the others: its state shows.
  EXPECT_TRUE(mando->valor_recibido);
  EXPECT_NE(Texto(mando, VALOR_ACCION_ACTUAL), "<none>");
  ADIC_AMANDOLOGICO* m = mando->inf_adic.p_adic_AMandoLogico;
  const int32_t n = m->num_mandos;
  // Hides the options of the device's own command instead of building another. The count is put
  // back at the end, and the checks in between do not leave the test early.
  m->num_mandos = 0;
  host().Clear();
  Tramas();
  Ejecuta(*l, mando, 0);
  EXPECT_EQ(TextosCajas(), Textos{"No se puede ejecutar ninguna acción"});
  EXPECT_EQ(Tramas(), 0u);
  m->num_mandos = n;
}

// After a table change a KVE reads again the settings its state units
// depend on.
TEST_F(ListaAccionesEnVivo, AKveTableChangeReadsTheSettingsOfItsStateUnits) {
  FijaUsuarioActual(USUARIO{"T", {}, NIVEL_TOTAL});
  auto l = Lista();
  VentanaTrazaPrueba traza;
  // The factory lends the address of a local window, so tracing is switched off before the test
  // ends and the window goes.
  FijaFabricaVentanaTraza([&traza](bool) { return &traza; });
  ObtenTraceMaker()->Configura(nullptr, 10, 1, true);
  ActivaTraza(true, (dir() / "traza.txt").c_str());
  // Changed after the list was opened, so the first reading of the echoes was done with the
  // device's own type and only the table change is handled as a KVE.
  ld->tipo_equipo = TIPO_KVE;
  NODO_ACCION* tabla = Accion("TABLA_ACTIVA");
  Elige(*l, tabla, 2);
  Ejecuta(*l, tabla, ID_ACEPTAR);
  EXPECT_EQ(Pregunta("tabla"), "ESTADO 2");
  // The trace is the evidence of the second reading, since the list itself does not show those
  // settings.
  EXPECT_NE(traza.texto.find("CollectSettings(to state units-KVE)"), std::string::npos);
  ActivaTraza(false, nullptr);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
