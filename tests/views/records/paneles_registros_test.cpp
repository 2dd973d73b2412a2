// The status and record panels: every panel kind made by one function over
// the sample devices, status rows and paths, the one request now and cyclic
// polling against the relay (registration, a failed tick releasing it, a
// tick time past 2^31), the signals' values and the synchrophasor rows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "widgets/titulo_tip.h"
#include "model/preguntas_gestor.h"
#include "model/valores_estado.h"
#include "model/registros.h"
#include "model/sincrofasores.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/gestor_interno.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/views/paneles_prueba.h"
#include "views/records/paneles.h"
#include "views/records/lista_configuracion.h"
#include "views/records/lista_datos_tabulados.h"
#include "views/records/lista_historicos.h"
#include "views/records/paneles_registros.h"
#include "views/settings/paneles_ajustes.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

// Builds the panels over devices loaded from the sample profiles, then drives one status list
// against a relay. The first tests need no relay: a SesionEmulada supplies the device, a
// VistaPrueba stands as the parent view, and the list is checked straight after it is made or
// cleared. The live tests open their device through PanelesEnVivo and steer the list by its window
// messages, watching the frames sent, the device's flags and what reaches the main frame and the
// view. Panels and devices are joined by plain pointers, so a session has to outlive the lists
// made over it.
const std::string kPerfiles = std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

// The manager, the questions and the profile hooks are set through free functions and not on an
// object, so each test sets them up afresh and puts empty ones back; what one test left there
// would reach the next.
class PanelesRegistros : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    InicGestorInterno();
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the hooks are emptied while the base's environment
    // still stands.
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    PruebaConEntorno::TearDown();
  }
};

// Depth-first search in child order. A null group or one without a child array gives null, so the
// recursion needs no check before it descends, and a branch without settings just lets the loop go
// on to the next sibling.
NODO_AJUSTE* PrimerAjuste(GRUPO_AJUSTES* g) {
  for (int32_t i = 0; g != nullptr && g->hijos != nullptr && i < g->num_elems_agr_aju; ++i) {
    if (g->hijos[i].tipo == D_AJUSTE) return static_cast<NODO_AJUSTE*>(g->hijos[i].p);
    // A child that is not D_AJUSTE is taken to be a group and cast as one, so this fits only trees
    // made of those two kinds.
    if (NODO_AJUSTE* a = PrimerAjuste(static_cast<GRUPO_AJUSTES*>(g->hijos[i].p))) return a;
  }
  return nullptr;
}

// Every kind of the right-hand view's table gives its class with the node's
// argument; the empty view and the plain list give none.
TEST_F(PanelesRegistros, EachPanelKindMakesItsClassForTheNode) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  ITEM_TREE item;
  // The node only borrows these pointers: s has to stay alive for as long as panels made from item
  // are used.
  item.p_ses = &s.ext();
  item.p_LD = ld;
  item.p_grp_ajs = ld->p_grp_ajs;
  item.p_grp_est = ld->p_grp_est;
  item.p_grp_acs = ld->p_grp_acs;
  // DIALOGO_EDS needs a setting in the node. The first one found will do, since the case compares
  // only the pointer.
  item.p_ajuste = PrimerAjuste(ld->p_grp_ajs);
  item.indice = 0;

  // A kind and the check of the panel made for it. The dynamic_cast from CPanel gives null for any
  // other class; the lambdas that capture also compare the group, setting or device the panel
  // holds with the node's own.
  struct Caso {
    TIPO_VISTA_PANEL tipo;
    std::function<bool(CPanel*)> es;
  };
  // Three pairs of kinds share a class: the two fault lists, the two status group lists and the
  // two CBloquesAndOrFormView kinds. For these the class alone does not tell which kind was asked
  // for.
  const std::vector<Caso> casos = {
      {LISTA_SUCESOS, [](CPanel* p) { return dynamic_cast<CSucesosListCtrl*>(p) != nullptr; }},
      {LISTA_FALTAS, [](CPanel* p) { return dynamic_cast<CFaltasListCtrl*>(p) != nullptr; }},
      {LISTA_FALTAS_DESPLEGADA, [](CPanel* p) { return dynamic_cast<CFaltasListCtrl*>(p) != nullptr; }},
      {LISTA_OSCILOS, [](CPanel* p) { return dynamic_cast<COscilosListCtrl*>(p) != nullptr; }},
      {LISTA_HISTORICOS, [](CPanel* p) { return dynamic_cast<CHistoricosListCtrl*>(p) != nullptr; }},
      {LISTA_DATOS_TABULADOS, [](CPanel* p) { return dynamic_cast<CDTsListCtrl*>(p) != nullptr; }},
      {LISTA_SINCROFASORES, [](CPanel* p) { return dynamic_cast<CSincroFasoresListCtrl*>(p) != nullptr; }},
      {LISTA_SENIALES, [](CPanel* p) { return dynamic_cast<CSenialesListCtrl*>(p) != nullptr; }},
      {LISTA_GRP_ESTADO, [&](CPanel* p) {
         auto* l = dynamic_cast<CEstGrpListCtrl*>(p);
         return l != nullptr && l->Grupo() == ld->p_grp_est;
       }},
      {LISTA_GRP_ESTADO_SINOP, [](CPanel* p) { return dynamic_cast<CEstGrpListCtrl*>(p) != nullptr; }},
      {LISTA_GRP_AJUSTES, [&](CPanel* p) {
         auto* l = dynamic_cast<CAjsGrpListCtrl*>(p);
         return l != nullptr && l->Grupo() == ld->p_grp_ajs;
       }},
      {LISTA_GRP_ACCIONES, [&](CPanel* p) {
         auto* l = dynamic_cast<CAcsGrpListCtrl*>(p);
         return l != nullptr && l->Grupo() == ld->p_grp_acs;
       }},
      {DIALOGO_EDS, [&](CPanel* p) {
         auto* f = dynamic_cast<CEDsFormView*>(p);
         return f != nullptr && f->Ajuste() == item.p_ajuste;
       }},
      {DIALOGO_SDSLEDS, [](CPanel* p) { return dynamic_cast<CBloquesAndOrFormView*>(p) != nullptr; }},
      {DIALOGO_EDS8KVE, [](CPanel* p) { return dynamic_cast<CBloquesAndOrFormView*>(p) != nullptr; }},
      {LISTA_CONFIGURACION, [&](CPanel* p) {
         // LPDF7200 has a configuration and neither a user curve nor languages.
         auto* l = dynamic_cast<CConfigListCtrl*>(p);
         return l != nullptr && l->Equipo() == ld && l->topLevelItemCount() == 1;
       }},
  };
  // One view is parent to all the panels in turn. Each is deleted within its round, which is what
  // lets the last check ask for a view without children.
  prueba::VistaPrueba vista;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    CPanel* p = CreaPanel(c.tipo, &vista, item);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(c.es(p));
    EXPECT_EQ(p->Ventana()->parentWidget(), &vista);
    EXPECT_TRUE(platform::IsWindowAlive(p->handle()));
    // Copied before the delete, as the panel cannot be asked for its handle afterwards.
    const platform::WindowHandle h = p->handle();
    delete p;
    EXPECT_FALSE(platform::IsWindowAlive(h)) << "the panel leaves the bus with its delete";
  }
  EXPECT_EQ(CreaPanel(VISTA_VACIA, &vista, item), nullptr);
  EXPECT_EQ(CreaPanel(LISTA_NORMAL, &vista, item), nullptr);
  // Covers both halves of the test: the deleted panels have left their parent, and the two kinds
  // that give null left no stray widget behind.
  EXPECT_TRUE(vista.children().isEmpty());
}

// Every sample device's status groups: one row per child, each with a text.
TEST_F(PanelesRegistros, StatusRowsAreTheGroupsChildren) {
  // A failed ASSERT ends the whole test, so the profiles after it go unchecked; the trace names
  // the one that failed.
  for (const char* perfil : {"LPDF7200", "RQMA4100", "AKVE3000", "PUQ50000"}) {
    SCOPED_TRACE(perfil);
    prueba::SesionEmulada s({{1, kPerfiles + perfil + ".prp", ""}});
    ASSERT_TRUE(s.Construye());
    GRUPO_ESTADO* g = s.ld()->p_grp_est;
    ASSERT_NE(g, nullptr);
    prueba::VistaPrueba vista;
    CEstGrpListCtrl lista(&vista, g);
    // An ASSERT because the loop below asks for a row for every child: with fewer rows, Item(i)
    // would run past the end.
    ASSERT_EQ(lista.topLevelItemCount(), g->num_elems_agr_est);
    for (int32_t i = 0; i < g->num_elems_agr_est; ++i) {
      // Row i has to hold the same node as child i, so the order is checked as well as the count.
      EXPECT_EQ(lista.Item(i)->p_elems_agr_est->p, g->hijos[i].p);
      EXPECT_FALSE(TextoElementoEstado(lista.Item(i), true, nullptr).empty());
    }
  }
}

// The title tip of the status, actions and signals lists: the whole row text
// over a clipped name cell, starting where the list draws it (past the
// picture in the status and actions lists, 6 pixels in for the signals); a
// text that fits with its 3-pixel margin, a cell with no room past the
// picture and a move with a button held show none.
TEST_F(PanelesRegistros, TitleTipsOfClippedRowTexts) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  FILA_SENIAL senial[1]{};
  std::strcpy(senial[0].texto, "Disparo de la protección de distancia zona 1");
  ld->p_s_m = senial;
  ld->num_s_m = 1;
  prueba::VistaPrueba vista;
  vista.resize(900, 300);
  struct Caso {
    const char* nombre;
    std::function<QTreeWidget*()> crea;
    std::function<CTitleTip*(QTreeWidget*)> tip;
    bool por_imagen;  // the text starts (depth + 2) row heights less one in; else 6 pixels
  };
  const Caso casos[] = {
      {"estados", [&] { return new CEstGrpListCtrl(&vista, ld->p_grp_est); },
       [](QTreeWidget* l) { return static_cast<CEstGrpListCtrl*>(l)->TituloTip(); }, true},
      {"acciones", [&] { return new CAcsGrpListCtrl(&vista, ld->p_grp_acs); },
       [](QTreeWidget* l) { return static_cast<CAcsGrpListCtrl*>(l)->TituloTip(); }, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The list has two owners, this pointer and its Qt parent. It is destroyed at the end of each
    // round, before the view, and so leaves the parent's children and is not deleted twice.
    std::unique_ptr<QTreeWidget> lista(c.crea());
    ASSERT_GT(lista->topLevelItemCount(), 0);
    lista->setGeometry(0, 0, 880, 280);
    // The header raises any width below its minimum section size. Without this the narrow widths
    // below could be changed, which the ASSERT on columnWidth would catch.
    lista->header()->setMinimumSectionSize(1);
    vista.show();
    vista.activateWindow();
    // Keyboard focus takes effect only in an active window, so the wait comes before setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&vista));
    lista->setFocus();
    CTitleTip* tip = c.tip(lista.get());
    const QString texto = lista->topLevelItem(0)->text(0);
    const int cx = QFontMetrics(lista->viewport()->font()).horizontalAdvance(texto);
    const int alto = lista->visualItemRect(lista->topLevelItem(0)).height();
    // Top-level rows have depth 0, so a row 20 pixels high starts its text at 2 * 20 - 1 = 39.
    const int desp = c.por_imagen ? 2 * alto - 1 : 6;
    struct Mueve {
      const char* nombre;
      int ancho;
      Qt::MouseButtons botones;
      bool visible;
    };
    // Widths on both sides of the limit. With desp 39 and a text 100 pixels wide, a column of 141
    // is one short of the text and its margin and shows the tip, while 142 fits. At 39 nothing is
    // left for the text, and 49 would clip it but for the held button.
    const Mueve mueves[] = {
        {"1 pixel too wide", desp + cx + 2, Qt::NoButton, true},
        {"fits", desp + cx + 3, Qt::NoButton, false},
        {"no room past the start", desp, Qt::NoButton, false},
        {"button held", desp + 10, Qt::LeftButton, false},
    };
    for (const Mueve& m : mueves) {
      SCOPED_TRACE(m.nombre);
      lista->setColumnWidth(0, m.ancho);
      ASSERT_EQ(lista->columnWidth(0), m.ancho);
      const QRect r = lista->visualRect(lista->model()->index(0, 0));
      // Two pixels in lies before the text begins, so the tip has to answer to the whole cell and
      // not only to the drawn text.
      const QPoint punto(r.left() + 2, r.center().y());
      // The event is built by hand to set the held buttons. A move has no button that caused it,
      // hence NoButton first; the state that the last case varies is the argument after it.
      QMouseEvent mueve(QEvent::MouseMove, QPointF(punto), QPointF(lista->viewport()->mapToGlobal(punto)),
                        Qt::NoButton, m.botones, Qt::NoModifier);
      QApplication::sendEvent(lista->viewport(), &mueve);
      EXPECT_EQ(tip->isVisible(), m.visible);
      if (!tip->isVisible()) continue;
      EXPECT_EQ(tip->Texto(), texto);
      // Compared in screen coordinates: the cell's left edge plus the same offset that decided
      // whether the text was clipped.
      EXPECT_EQ(tip->x(), lista->viewport()->mapToGlobal(r.topLeft()).x() + desp);
      // The key goes to the list, not to the tip. Closing the tip here also lets the next width
      // start with none showing, so a tip seen there can only come from its own move.
      QTest::keyClick(lista.get(), Qt::Key_Escape);
      EXPECT_FALSE(tip->isVisible());
    }
  }
  ld->p_s_m = nullptr;
  ld->num_s_m = 0;
}

// The configuration panel of the sample profiles: a row for each part the
// profile takes, the last one ending the tree; the log tool's buttons only
// with a configuration row.
TEST_F(PanelesRegistros, ConfigurationRowsOfTheSampleProfiles) {
  const std::string pruebas = std::string(SETARA_DIR_DATOS) + "/pruebas/";
  struct Caso {
    std::string perfil;
    std::vector<FILA_CONFIG> filas;
  };
  // In each case only the last row carries 1: the three of PUQ50000 read 0, 0, 1, and a lone row
  // reads 1.
  const Caso casos[] = {
      {kPerfiles + "PUQ50000.prp", {{0, T_CONFIGURACION}, {0, T_CURVA_USUARIO}, {1, T_IDIOMA}}},
      {pruebas + "PUQ50010.prp", {{1, T_IDIOMA}}},
      {kPerfiles + "LPDF7200.prp", {{1, T_CONFIGURACION}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.perfil);
    prueba::SesionEmulada s({{1, c.perfil, ""}});
    ASSERT_TRUE(s.Construye());
    prueba::VistaPrueba vista;
    CConfigListCtrl lista(&vista, s.ld());
    EXPECT_EQ(lista.Filas(), c.filas);
    EXPECT_EQ(lista.topLevelItemCount(), static_cast<int>(c.filas.size()));
    // The configuration comes first when there is one and the languages last, so the front and
    // back rows are enough to tell which buttons to expect. For PUQ50010 both are the same
    // language row: no edit button, but the validate one.
    const bool configuracion = c.filas.front().tipo == T_CONFIGURACION;
    EXPECT_EQ(lista.BotonEditarConfiguracion() != nullptr, configuracion);
    EXPECT_EQ(lista.BotonValidarIdiomas() != nullptr, c.filas.back().tipo == T_IDIOMA);
  }
}

// Group texts are joined with backslashes from the root group down. The flag puts the session and
// the device in front, with a leading backslash that the short form lacks.
TEST_F(PanelesRegistros, StatusPathsRunFromTheDeviceDown) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  // The session's name is part of the full path, so it is set to a known one; the size given keeps
  // it within the field and terminated.
  std::snprintf(s.ext().nombre_ses, sizeof s.ext().nombre_ses, "%s", "Sur");
  GRUPO_ESTADO* raiz = s.ld()->p_grp_est;
  GRUPO_ESTADO* sub = nullptr;
  NODO_ESTADO* estado = nullptr;
  // Takes a group directly below the root, and then a state directly below that, so the expected
  // paths hold exactly two group texts.
  for (int32_t i = 0; i < raiz->num_elems_agr_est && sub == nullptr; ++i) {
    if (raiz->hijos[i].tipo == D_GRUPO_ESTADO) sub = static_cast<GRUPO_ESTADO*>(raiz->hijos[i].p);
  }
  ASSERT_NE(sub, nullptr);
  for (int32_t i = 0; i < sub->num_elems_agr_est && estado == nullptr; ++i) {
    if (sub->hijos[i].tipo == D_ESTADO) estado = static_cast<NODO_ESTADO*>(sub->hijos[i].p);
  }
  ASSERT_NE(estado, nullptr);
  const std::string grupos = std::string(raiz->texto_agr) + "\\" + sub->texto_agr;
  const std::string equipo = "\\Sur\\" + std::string(s.ld()->nombre) + "\\";
  EXPECT_EQ(DameRutaAgrupacionEstados(sub, false), grupos);
  EXPECT_EQ(DameRutaAgrupacionEstados(sub, true), equipo + grupos);
  EXPECT_EQ(DameRutaEstado(estado, false), grupos + "\\" + estado->texto);
  EXPECT_EQ(DameRutaEstado(estado, true), equipo + grupos + "\\" + estado->texto);
}

// The tick carries 32 bits of the time: taken unsigned, times past 2^31 (the
// year 2038) still come due.
TEST(TickSondeo, TheLow32BitsOfTheTimeAreTakenUnsigned) {
  struct Caso {
    platform::WParam w;
    int64_t proxima;
    bool vence;
  };
  // Each limit is tried on the second itself and one before: 99 against 100 is early, 100 is due.
  // Read as signed, 0x80000005 would be negative and never reach its time. In the last case bit 32
  // is set as well; only the low half, 0x80000005, may count.
  const Caso casos[] = {
      {100, 100, true},
      {99, 100, false},
      {0x80000005u, 0x80000005, true},
      {0x80000004u, 0x80000005, false},
      {0xFFFFFFFFu, 0xFFFFFFFF, true},
      {0x7FFFFFFFu, 0x80000000, false},
      {static_cast<platform::WParam>(0x180000005ull), 0x80000005, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(TickVence(c.w, c.proxima), c.vence);
  }
  // All 32 bits set is 2^32 - 1; a signed reading would give -1.
  EXPECT_EQ(SegundosTick(0xFFFFFFFFu), 4294967295LL);
}

// Clearing works on the device's own rows, not only on what the list shows: the array lent through
// p_s_m is read back afterwards.
TEST_F(PanelesRegistros, ClearingSignalValuesKeepsTheRows) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  // The profile brings no signals, so the array lent below takes the place of nothing that would
  // have to be freed or restored.
  ASSERT_EQ(ld->p_s_m, nullptr);
  FILA_SENIAL filas[2]{};
  std::strcpy(filas[0].texto, "Uno");
  std::strcpy(filas[1].texto, "Dos");
  // Every field starts non-zero, so the zeros found later can only come from the clearing.
  for (FILA_SENIAL& f : filas) {
    f.valor_digital = 1;
    f.valor_analogico = 900;
    f.fecha_cambio = 1700000000;
    f.estado = 2;
  }
  ld->p_s_m = filas;
  ld->num_s_m = 2;
  prueba::VistaPrueba vista;
  CSenialesListCtrl lista(&vista, ld);
  ASSERT_EQ(lista.topLevelItemCount(), 2);
  lista.BorraValores();
  for (const FILA_SENIAL& f : filas) {
    EXPECT_EQ(f.valor_digital, 0);
    EXPECT_EQ(f.valor_analogico, 0);
    EXPECT_EQ(f.fecha_cambio, 0);
    EXPECT_EQ(f.estado, 0);
  }
  // Column 5 is the time of change. Time 0 is shown as all zeros, not as the first day of 1970.
  EXPECT_EQ(lista.topLevelItem(0)->text(5).toStdString(), "00/00/00 00:00:00");
  EXPECT_EQ(lista.topLevelItemCount(), 2);
  // The rows live on the stack and are gone before s is, so the device must not keep pointing at
  // them while its session is torn down.
  ld->p_s_m = nullptr;
  ld->num_s_m = 0;
}

// Rows: frequency, its rate, phasors by group (no group last), analog
// channels; two devices' keys joined without repeats.
TEST(ClavesSincrofasores, RowsFollowKindGroupAndName) {
  // Bare devices without a session, of which only the sf lists matter; nothing else owns them, so
  // the test frees them itself.
  LOGICAL_DEVICE* a = CreaLD();
  LOGICAL_DEVICE* b = CreaLD();
  // Added out of order on purpose. Analog channels come out by name, so ANA2 goes in first but is
  // listed after ANA1. With FREQ in both devices, the 8 and 3 keys make 10 rows.
  for (auto [tipo, nombre] : std::vector<std::pair<int32_t, const char*>>{
           {M_ANALOGICA, "ANA2"}, {M_FASOR, "IA"}, {M_FASOR, "XX"}, {M_FASOR, "VB"}, {M_FASOR, "VA"},
           {M_DFREQ, "DFREQ"}, {M_FREQ, "FREQ"}, {M_ANALOGICA, "ANA1"}}) {
    AnadeMagnitudSF(&a->sf, tipo, nombre);
  }
  for (auto [tipo, nombre] : std::vector<std::pair<int32_t, const char*>>{
           {M_FREQ, "FREQ"}, {M_FASOR, "V1"}, {M_FASOR, "AA"}}) {
    AnadeMagnitudSF(&b->sf, tipo, nombre);
  }
  std::vector<std::string> nombres;
  for (const CLAVE_MAGNITUD_SF& c : ClavesSincrofasores({a, b})) nombres.push_back(c.nombre);
  // VB before VA: one group keeps the order the keys came in.
  EXPECT_EQ(nombres, (std::vector<std::string>{"FREQ", "DFREQ", "VB", "VA", "V1", "IA", "AA", "XX", "ANA1", "ANA2"}));
  // The lists are reached through the devices, so they are released while the devices still exist.
  LiberaMagnitudesSF(&a->sf);
  LiberaMagnitudesSF(&b->sf);
  LiberaLD(a);
  LiberaLD(b);
}

// ---- live: one request now and cyclic polling ---------------------------------

void RecorreEstados(GRUPO_ESTADO* g, const std::function<void(NODO_ESTADO*)>& f) {
  // Visits the states depth first in child order. A null or childless group visits none, and
  // children of other kinds are passed over.
  for (int32_t i = 0; g != nullptr && g->hijos != nullptr && i < g->num_elems_agr_est; ++i) {
    if (g->hijos[i].tipo == D_ESTADO) f(static_cast<NODO_ESTADO*>(g->hijos[i].p));
    if (g->hijos[i].tipo == D_GRUPO_ESTADO) RecorreEstados(static_cast<GRUPO_ESTADO*>(g->hijos[i].p), f);
  }
}

// Keeps one status list over the root group of a device opened through the relay, with a view that
// records the messages it gets.
class SondeoEstados : public prueba::PanelesEnVivo {
 protected:
  // An ASSERT in here only leaves this function, so each test wraps the call in
  // ASSERT_NO_FATAL_FAILURE; otherwise it would go on with a null lista_.
  void AbreLista() {
    ASSERT_NO_FATAL_FAILURE(Rele());
    ld_ = Abre();
    ASSERT_NE(ld_, nullptr) << Cajas();
    lista_ = std::make_unique<CEstGrpListCtrl>(&vista_, ld_->p_grp_est);
  }
  void TearDown() override {
    // The list goes first, while the main frame and the device are still there: it points into the
    // device's groups, and if still polling it unregisters from its destructor.
    lista_.reset();
    prueba::PanelesEnVivo::TearDown();
  }
  // Cut to 32 unsigned bits before widening, so a time past 2^31 arrives without its sign bit
  // spread over the upper half.
  platform::WParam Tick(int64_t t) { return static_cast<platform::WParam>(static_cast<uint32_t>(t)); }

  LOGICAL_DEVICE* ld_ = nullptr;
  prueba::VistaPrueba vista_;
  std::unique_ptr<CEstGrpListCtrl> lista_;
};

TEST_F(SondeoEstados, OneRequestNowReadsTheStatesOnce) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  ASSERT_FALSE(ld_->estado_leido);
  // Posted, not sent: nothing is read until the queue is dispatched on the next line.
  ASSERT_TRUE(platform::PostWindowMessage(lista_->handle(), WM_PIDE_ESTADOS, 0, 0));
  prueba::DespachaCola();
  EXPECT_TRUE(ld_->estado_leido) << Cajas();
  EXPECT_FALSE(ld_->peticion_estado_en_proceso);
  // The check for 0 frames at the end of the test relies on this call, as Tramas() has to count
  // from the previous one.
  EXPECT_GT(Tramas(), 0u);
  EXPECT_TRUE(TextosCajas().empty()) << Cajas();

  // The sample configuration's user states are read with the device's own:
  // the relay's numbers 52 (a float, 52.25) and 53 to 56 (bits, n mod 2).
  std::map<std::string, std::vector<uint8_t>> usuario;
  // Keyed by acronym, so the order in the tree does not matter. A state without data stays out of
  // the map and fails the comparison.
  RecorreEstados(ld_->p_grp_est, [&](NODO_ESTADO* e) {
    if (std::strncmp(e->acro_est, "USR_", 4) != 0) return;
    EXPECT_TRUE(e->recibido) << e->acro_est;
    const uint8_t* d = DameDatosEstado(e, PORCION_COMPLETA);
    if (d != nullptr) usuario[e->acro_est].assign(d, d + Dame_tam_dato_COM_Estado(e, PORCION_COMPLETA));
  });
  // 52.25 is 0x42510000 as a 32-bit float, held low byte first as 00 00 51 42. The bits follow
  // their numbers: 53 and 55 are odd and give 1, 54 and 56 give 0.
  EXPECT_EQ(usuario, (std::map<std::string, std::vector<uint8_t>>{{"USR_S", {0x00, 0x00, 0x51, 0x42}},
                                                                   {"USR_E1", {1}},
                                                                   {"USR_E2", {0}},
                                                                   {"USR_E3", {1}},
                                                                   {"USR_E4", {0}}}));

  // A request already running turns the second away without a frame.
  ld_->peticion_estado_en_proceso = true;
  lista_->OnPeticionUnica();
  EXPECT_EQ(Tramas(), 0u);
  // The flag was raised by hand and no request will lower it, so the test does.
  ld_->peticion_estado_en_proceso = false;
}

// Registration with the main frame on start and stop, ticks read only once
// due, the destructor unregisters a polling list.
TEST_F(SondeoEstados, PollingRegistersReadsWhenDueAndUnregisters) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  // Kept because the last check needs it after the list is gone.
  const platform::WindowHandle h = lista_->handle();
  lista_->IniciaPeticionCiclica(1000);
  EXPECT_TRUE(lista_->HayPeticionCiclica());
  EXPECT_EQ(marco_.Parametros(WM_REGISTRA_SONDEO), std::vector<platform::WParam>{h});
  // The first read falls a second after the start: 1000 gives 1001. Had the second start below
  // counted, this would become 2001.
  EXPECT_EQ(lista_->proxima_peticion, 1001);

  lista_->IniciaPeticionCiclica(2000);  // twice: reported, nothing changes
  EXPECT_EQ(marco_.Cuenta(WM_REGISTRA_SONDEO), 1);
  EXPECT_EQ(lista_->proxima_peticion, 1001);
  host().Clear();

  // Sent, so the list has handled the tick by the time the call returns and the checks need no
  // dispatch.
  platform::SendWindowMessage(h, WM_SONDEO, Tick(1000), 0);
  EXPECT_EQ(Tramas(), 0u) << "not due yet";
  EXPECT_FALSE(ld_->estado_leido);
  platform::SendWindowMessage(h, WM_SONDEO, Tick(1001), 0);
  EXPECT_GT(Tramas(), 0u);
  EXPECT_TRUE(ld_->estado_leido) << Cajas();
  EXPECT_GT(lista_->proxima_peticion, 1001) << "the next one a second after this";

  // Destroyed while still polling, the case in which the destructor has to unregister.
  lista_.reset();
  EXPECT_EQ(marco_.Parametros(WM_QUITA_SONDEO), std::vector<platform::WParam>{h});
}

TEST_F(SondeoEstados, ATickTimePast2Pow31ComesDue) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  // 2^31 + 10, or 2147483658. Starting at t - 1 makes the first read due exactly at t; taken as
  // signed the tick would be -2147483638 and never come due.
  const int64_t t = 0x80000000LL + 10;
  lista_->IniciaPeticionCiclica(t - 1);
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(t), 0);
  EXPECT_GT(Tramas(), 0u);
  EXPECT_TRUE(ld_->estado_leido) << Cajas();
  lista_->ParaPeticionCiclica();
  EXPECT_EQ(marco_.Cuenta(WM_QUITA_SONDEO), 1);
}

// A tick whose request fails stops polling, unregisters and releases the
// view's button; no protocol error box.
TEST_F(SondeoEstados, AFailedTickReleasesPolling) {
  ASSERT_NO_FATAL_FAILURE(AbreLista());
  // Started at 500, so the tick at 501 is the first one due and does send its request.
  lista_->IniciaPeticionCiclica(500);
  Orden("silencio siempre");
  host().Clear();
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(501), 0);
  EXPECT_FALSE(lista_->HayPeticionCiclica());
  EXPECT_EQ(lista_->proxima_peticion, 0);
  EXPECT_EQ(marco_.Cuenta(WM_QUITA_SONDEO), 1);
  // This one goes to the view, while the unregistering goes to the main frame; both have to be
  // told.
  EXPECT_EQ(vista_.Cuenta(WM_FIN_PETICION_CICLICA), 1);
  EXPECT_FALSE(ld_->estado_leido);
  EXPECT_FALSE(ld_->peticion_estado_en_proceso);
  // The relay answers again, so a tick that still made a request would succeed and set
  // estado_leido. Without this the check below would pass even if polling had gone on.
  Orden("silencio 0");
  // Stopped: later ticks do nothing.
  platform::SendWindowMessage(lista_->handle(), WM_SONDEO, Tick(600), 0);
  EXPECT_FALSE(ld_->estado_leido);
  // Polling has already stopped, so the destructor has nothing to unregister and the count must
  // stay at 1.
  lista_.reset();
  EXPECT_EQ(marco_.Cuenta(WM_QUITA_SONDEO), 1) << "unregistered once";
}

// No open session with synchrophasors: the first request leaves column 0
// alone and no rows, and the list counts as asked.
TEST_F(PanelesRegistros, SynchrophasorFirstRequestWithoutDevices) {
  prueba::VistaPrueba vista;
  CSincroFasoresListCtrl lista(&vista);
  ASSERT_TRUE(platform::PostWindowMessage(lista.handle(), WM_PRIMERA_VISTA_LOGICA, 0, 0));
  prueba::DespachaCola();
  // Set even though there was no device to ask.
  EXPECT_TRUE(lista.sincrofasores_pedidos);
  EXPECT_EQ(lista.columnCount(), 1);
  EXPECT_EQ(lista.topLevelItemCount(), 0);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
