/*
 * Checks the application's main frame from outside: where it is placed, which commands are
 * enabled, its panes, its status bar, its polling tick, its printing and its list of recent
 * installations. Free functions such as the placement reader and the enable rules are tested on
 * tables of cases, without a frame. The other tests build a real frame per test through a fixture
 * that plugs in a session count and a settable clock, and drive it by commands, by window messages
 * or by Qt signals. Modal dialogs block the command that opens them, so a handler or timer that
 * closes them is in place before the command runs. The recent-list tests derive from the same
 * fixture but rebuild the frame once a list is on disk.
 */
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/acerca_de_dlg.h"
#include "app/arbol_sesiones.h"
#include "widgets/controles.h"
#include "app/barra_estado.h"
#include "app/menu_recientes.h"
#include "app/busqueda_rele_dlg.h"
#include "app/comando_oscilo_dlg.h"
#include "app/validar_dlg.h"
#include "app/ventana_principal.h"
#include "core/TarsyFendral.h"
#include "core/comunes_mensajes.h"
#include "core/mensajes_ventana.h"
#include "model/sesiones_ui.h"
#include "model/sesion_ext.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// A session manager that only counts: the frame asks how many sessions are
// open, nothing more.
int32_t g_sesiones = 0;
// Plugged into the session manager table in SetUp as a plain function, so it reads a namespace
// variable rather than a fixture member. A test assigns g_sesiones and the next query sees the new
// count.
int32_t NumeroSesionesPrueba() {
  return g_sesiones;
}

// Gives each test a shown frame over a fresh message bus. The frame is built last in SetUp and
// destroyed first in TearDown, because it uses the session table, the bus and the configured
// directories throughout its life.
class VentanaPrincipalPrueba : public prueba::PruebaQt {
 protected:
  // The session table and both directories must be ready before the frame is constructed;
  // g_sesiones goes back to 0 here since it outlives any single test.
  void SetUp() override {
    PruebaQt::SetUp();
    platform::ResetMessageBus();
    g_sesiones = 0;
    GESTOR_SESIONES gestor;
    gestor.NumeroSesiones = &NumeroSesionesPrueba;
    FijaGestorSesiones(gestor);
    fs::create_directories(fs::path(cfg().GetPathPosicion()).parent_path());
    fs::create_directories(cfg().GetPathSubstations());  // the recent list is saved there
    // The clock is a lambda that reads ahora_ at each call, so a test moves the frame's time just
    // by assigning the member.
    marco_ = std::make_unique<CVentanaPrincipal>([this] { return ahora_; });
    marco_->show();
  }
  // The frame goes while the session table and the bus it talks to still stand; only then is the
  // table emptied, so no pointer to the test's function is left for a later test.
  void TearDown() override {
    marco_.reset();
    FijaGestorSesiones(GESTOR_SESIONES{});
    platform::ResetMessageBus();
    PruebaQt::TearDown();
  }
  // Sends straight to the frame's window and hands back its answer, so the effect can be checked
  // on the next line without running the event loop.
  platform::LResult Envia(unsigned id, platform::WParam w = 0, platform::LParam l = 0) {
    return platform::SendWindowMessage(marco_->handle(), id, w, l);
  }
  // Takes messages off the queue until it meets the quit message. Whatever was queued ahead of it
  // is used up too, so a false answer means the queue has been emptied, and a quit already found
  // is not found twice.
  bool SalidaPedida() {
    platform::Message m;
    while (platform::PeekQueuedMessage(&m, true)) {
      if (m.id == platform::kMsgQuit) return true;
    }
    return false;
  }

  // Declared before marco_ so that it is destroyed after it: the frame's clock lambda reads this
  // member. The value is even, which decides the phase in the blinking test.
  int64_t ahora_ = 1'700'000'000;
  std::unique_ptr<CVentanaPrincipal> marco_;
};

// The default leaves a tenth of the screen free on each side: for 1000 by 800 that is an offset of
// 100 and 80, and a size of 1000 - 200 = 800 by 800 - 160 = 640.
TEST(PosicionVentana, DefaultPlacementUnlessTheFileHoldsFourNumbersOfAVisibleFrame) {
  prueba::DirectorioTemporal dir;
  const std::string path = (dir.path() / "posicion.txt").string();
  const QSize pantalla(1000, 800);
  const QRect defecto(100, 80, 800, 640);
  struct Caso {
    const char* contenido;  // null: no file
    QRect esperado;
  };
  // The limit for either coordinate lies at -30000: that value still gives the default, while
  // -29999 is taken as a real position. A negative coordinate as such is valid, and a trailing
  // line break does no harm.
  const Caso casos[] = {
      {nullptr, defecto},
      {"", defecto},
      {"10, 20", defecto},
      {"10, 20, 800", defecto},
      {"-32000, -32000, 800, 600", defecto},  // a minimised frame
      {"-30000, 5, 800, 600", defecto},
      {"5, -30000, 800, 600", defecto},
      {"10, 20, 800, 600", QRect(10, 20, 800, 600)},
      {"-29999, 5, 300, 200\n", QRect(-29999, 5, 300, 200)},
  };
  for (const Caso& c : casos) {
    // Removing the file first makes the null case a missing file and keeps one case's text from
    // reaching the next.
    fs::remove(path);
    if (c.contenido != nullptr) prueba::EscribeFichero(path, c.contenido);
    EXPECT_EQ(LeePosicionVentana(path, pantalla), c.esperado) << (c.contenido ? c.contenido : "(no file)");
  }
  // The placement written is read back as it was.
  ASSERT_TRUE(EscribePosicionVentana(path, QRect(-7, 12, 640, 480)));
  // The file is one line, x, y, width, height, parted by a comma and a space and ended by a line
  // feed; the reader above depends on this form.
  EXPECT_EQ(prueba::LeeFichero(path), "-7, 12, 640, 480\n");
  EXPECT_EQ(LeePosicionVentana(path, pantalla), QRect(-7, 12, 640, 480));
  // The directory "no" does not exist: the writer reports failure instead of creating it.
  EXPECT_FALSE(EscribePosicionVentana((dir.path() / "no" / "posicion.txt").string(), QRect(1, 2, 3, 4)));
}

// The frame with the window manager's border around it goes within the
// screen's work area: the title bar too, never above the screen where it
// cannot be taken. The frame's own rectangle is what comes back.
TEST(PosicionVentana, TheFrameWithItsBorderIsPlacedWithinTheWorkArea) {
  // QMargins takes left, top, right, bottom, so the 20 is the title bar's height and the other
  // sides are 2 wide.
  const QMargins titulo(2, 20, 2, 2);  // a window manager's border and title bar
  const struct Caso {
    const char* nombre;
    QRect marco;
    QMargins borde;
    QRect area;
    QRect esperado;
  } casos[] = {
      {"left at 300,150 on a larger screen, started at 1280x800", QRect(300, 150, 1280, 800), titulo,
       QRect(0, 0, 1280, 800), QRect(2, 20, 1276, 778)},
      {"the whole screen, the title bar above it", QRect(0, 0, 1280, 800), titulo, QRect(0, 0, 1280, 800),
       QRect(2, 20, 1276, 778)},
      {"within: stays", QRect(100, 80, 600, 400), titulo, QRect(0, 0, 1280, 800), QRect(100, 80, 600, 400)},
      {"a panel on top of the screen", QRect(10, 0, 600, 400), titulo, QRect(0, 30, 1280, 770),
       QRect(10, 50, 600, 400)},
      {"off the left and bottom edges", QRect(-200, 700, 600, 400), titulo, QRect(0, 0, 1280, 800),
       QRect(2, 398, 600, 400)},
      {"no border", QRect(-5, -5, 2000, 900), QMargins(), QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 800)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The rectangle passed and returned excludes the border; the fit is made with it. A frame as
    // large as the 1280 by 800 area shrinks to 1280 - 2 - 2 = 1276 by 800 - 20 - 2 = 778. One that
    // fits keeps its size and only moves: 600 by 400 at -200,700 goes to x = 2 and y = 800 - 2 -
    // 400 = 398. With a panel 30 high on top, y becomes 30 + 20 = 50.
    const QRect puesto = ColocaMarcoEnArea(c.marco, c.borde, c.area);
    EXPECT_EQ(puesto, c.esperado);
    // Holds for whatever the expected rectangle says: once the border is added back, nothing may
    // stick out of the area.
    EXPECT_TRUE(c.area.contains(puesto.marginsAdded(c.borde)));
  }
}

// At its start the frame is shown, and only once the window manager has
// framed it is its border known: wherever the manager leaves it until the
// frame is first active (the title bar above the screen), the frame with
// its border is put within the work area.
TEST_F(VentanaPrincipalPrueba, AtItsStartTheFrameIsKeptWithinTheScreenUntilItIsFirstActive) {
  // The available area of the frame's own screen is used, and the first rectangle is set as an
  // offset from its corner, so the test does not depend on the screen's size or origin.
  const QRect area = marco_->screen()->availableGeometry();
  marco_->setGeometry(QRect(area.topLeft() + QPoint(40, 40), QSize(400, 300)));
  prueba::ProcesaEventos();
  // From this call on the frame corrects its own placement. The first rectangle lies well inside
  // the area, so it has to stay untouched while the correcting mode remains on.
  marco_->ColocaAlMostrar();
  prueba::ProcesaEventos();
  EXPECT_TRUE(marco_->ColocandoAlMostrar());
  EXPECT_EQ(marco_->geometry(), QRect(area.topLeft() + QPoint(40, 40), QSize(400, 300)));
  // The manager leaves the frame's own rectangle over the whole screen, its
  // border beyond it.
  marco_->setGeometry(area);
  // The correction is looked for only after events have run, since the new geometry reaches the
  // frame through them.
  prueba::ProcesaEventos();
  EXPECT_TRUE(area.contains(marco_->frameGeometry()))
      << marco_->frameGeometry().x() << ", " << marco_->frameGeometry().y() << ", "
      << marco_->frameGeometry().width() << ", " << marco_->frameGeometry().height();
  // The frame was given the full area, so with its border it must fill that area exactly: it is
  // shrunk by the border and no further.
  EXPECT_EQ(marco_->frameGeometry().size(), area.size());
}

TEST(ComandosMarco, EnableRules) {
  // A default state has no sessions, no emulation and no profile; each state below changes only
  // the fields its rows need, so a failing row points to one rule.
  ESTADO_COMANDOS libre;  // no session, no companion tool
  ESTADO_COMANDOS sesion;
  sesion.sesiones = 1;
  ESTADO_COMANDOS emulando_con_perfil;
  emulando_con_perfil.sesiones = 1;
  emulando_con_perfil.sesiones_emulacion = 1;
  emulando_con_perfil.perfil_fendral = true;
  ESTADO_COMANDOS perfil_sin_emular;
  perfil_sin_emular.perfil_fendral = true;
  ESTADO_COMANDOS idioma_fendral;
  idioma_fendral.idioma_fendral = true;
  struct Caso {
    int id;
    const ESTADO_COMANDOS* estado;
    bool habilitado;
  };
  // ID_EMULAR stays on with a session alone and with the profile alone; it goes off in the row
  // that joins the profile with an emulation session. ID_INSTALACIONES, ID_VALIDAR_AJUSTES and the
  // recent entries go off with any session open. The last recent id, base plus kIdsUltimasSbs - 1,
  // checks that the rule covers the range to its end.
  const Caso casos[] = {
      {ID_INSTALACIONES, &libre, true},
      {ID_INSTALACIONES, &sesion, false},
      {ID_EMULAR, &libre, true},
      {ID_EMULAR, &sesion, true},
      {ID_EMULAR, &perfil_sin_emular, true},
      {ID_EMULAR, &emulando_con_perfil, false},
      {ID_IDIOMA, &libre, true},
      {ID_IDIOMA, &sesion, true},  // refused when run, with string 453
      {ID_IDIOMA, &idioma_fendral, false},
      {ID_SALIR, &sesion, true},
      {ID_PANEL_IZQUIERDO, &libre, true},
      {ID_BARRA_ESTADO, &sesion, true},
      {ID_USUARIOS, &sesion, true},
      {ID_WEB, &libre, true},
      {ID_VOLCADO_PANTALLA, &sesion, true},
      {ID_ACERCA_DE, &sesion, true},
      {ID_VISOR_OSCILOS, &sesion, true},
      {ID_VALIDAR_AJUSTES, &libre, true},
      {ID_VALIDAR_AJUSTES, &sesion, false},
      // A recent installation opens as "Instalaciones" does.
      {IDM_ULT_SBS_0, &libre, true},
      {IDM_ULT_SBS_0, &sesion, false},
      {IDM_ULT_SBS_0 + kIdsUltimasSbs - 1, &sesion, false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ComandoHabilitado(c.id, *c.estado), c.habilitado) << c.id << " sesiones=" << c.estado->sesiones;
  }
}

TEST_F(VentanaPrincipalPrueba, TheAboutCommandShowsTheAboutBox) {
  bool abierto = false;
  // Installed before the command because the command does not return while the box is open;
  // pressing the accept button from inside the handler is what lets it go on.
  prueba::AlAbrirModal([&](QWidget* modal) {
    abierto = dynamic_cast<CDlgAcercaDe*>(modal) != nullptr;
    qobject_cast<QPushButton*>(ItemDialogo(modal, ID_ACEPTAR))->click();
  });
  marco_->EjecutaComando(ID_ACERCA_DE);
  EXPECT_TRUE(abierto);
}

// The tools menu's commands open their dialogs; cancelled, they change
// nothing.
TEST_F(VentanaPrincipalPrueba, TheViewerAndValidationCommandsOpenTheirDialogs) {
  // Kept before any dialog opens, to be compared after both have been cancelled.
  const std::string visor = cfg().GetVisorOscilos();
  for (const int id : {ID_VISOR_OSCILOS, ID_VALIDAR_AJUSTES}) {
    bool abierto = false;
    prueba::AlAbrirModal([&](QWidget* modal) {
      // Each id must bring up its own dialog type, so a swap of the two commands fails although a
      // dialog does open.
      abierto = id == ID_VISOR_OSCILOS ? dynamic_cast<CDlgComandoOscilo*>(modal) != nullptr
                                       : dynamic_cast<CDlgValidar*>(modal) != nullptr;
      qobject_cast<QPushButton*>(ItemDialogo(modal, ID_CANCELAR))->click();
    });
    marco_->EjecutaComando(id);
    EXPECT_TRUE(abierto) << id;
  }
  EXPECT_EQ(cfg().GetVisorOscilos(), visor);
}

TEST_F(VentanaPrincipalPrueba, StartsTitledWithTheTreeAloneAndTheMenuFollowsTheRules) {
  const std::string titulo =
      std::string("Setara-") + cfg().GetVersionPrograma() + " db[" + cfg().GetVersionBaseDatos() + "]";
  EXPECT_EQ(marco_->windowTitle().toStdString(), titulo);
  // The bus must know the frame as the main window, since code elsewhere may reach it by that
  // handle and not by a pointer.
  EXPECT_EQ(platform::MainWindow(), marco_->handle());
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_FALSE(marco_->VistaDerecha()->isVisible());
  // The answer is 1 only while the tree and the right-hand view are both shown; at the start the
  // tree stands alone.
  EXPECT_EQ(Envia(WM_PANELES_VISIBLES), 0);
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "Preparado");

  QStringList menus;
  for (QAction* a : marco_->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"&Archivo", "&Ver", "&Herramientas", "Ay&uda"}));
  EXPECT_TRUE(marco_->Accion(ID_INSTALACIONES)->isEnabled());
  g_sesiones = 1;
  // The count changed without the frame being told, so the actions are brought up to date by hand
  // before their state is read.
  marco_->ActualizaComandos();
  EXPECT_FALSE(marco_->Accion(ID_INSTALACIONES)->isEnabled());
  EXPECT_TRUE(marco_->Accion(ID_SALIR)->isEnabled());

  // A highlighted command shows what it does in pane 0.
  marco_->Accion(ID_SALIR)->hover();
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "Sale de la aplicación");
}

// Started by the companion tool, the frame's title shows what it handed
// over; a device password among the arguments is masked there as in the
// trace.
TEST_F(VentanaPrincipalPrueba, TheHandOverTitleMasksADevicePassword) {
  struct Caso {
    std::vector<std::string> argumentos;
    std::string titulo;
  };
  // The title shows the arguments at index 2 and 3, and after "New Chk:" the one at index 9 when
  // there are that many. A password is hidden in three places: after a separate -PWS, after -PWS=
  // in the same argument, and, in the third row, at index 9 because index 8 is the option in lower
  // case. The last row has no password and must pass unchanged.
  const Caso casos[] = {
      {{"Setara", "0x0009", "-PWS", "Gu1 Pw9x", "-U", "opx", "p6", "c", "cfg", "Nuevo"},
       " [Vantor Rivo tool ,-PWS ,**** ,New Chk: Nuevo]"},
      {{"Setara", "0x0009", "-PWS=Gu1 Pw9x", "ident", "a", "b", "p6"}, " [Vantor Rivo tool ,-PWS=**** ,ident]"},
      {{"Setara", "0x0009", "perfil", "ident", "a", "b", "p6", "c", "-pws", "Gu1 Pw9x"},
       " [Vantor Rivo tool ,perfil ,ident ,New Chk: ****]"},
      {{"Setara", "0x0009", "perfil", "ident", "a", "b", "p6"}, " [Vantor Rivo tool ,perfil ,ident]"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    TarsyFendral fendral(c.argumentos);
    ASSERT_TRUE(fendral.LanzadoPorFendral());
    // The program-wide pointer refers to this loop's local object, so it is put back to null
    // before the object ends with the iteration.
    FijaTarsyFendralPrograma(&fendral);
    EXPECT_EQ(TituloVentanaPrincipal(), c.titulo);
    FijaTarsyFendralPrograma(nullptr);
  }
}

TEST_F(VentanaPrincipalPrueba, LeftPaneTogglesOnlyWithASessionOpen) {
  // A known size gives the splitter room for both panes; the events must run before its widths
  // mean anything.
  marco_->resize(800, 600);
  prueba::ProcesaEventos();
  // Without a session neither way of asking, the message or the command, may change the panes.
  Envia(WM_ALTERNA_PANEL_IZQUIERDO);
  marco_->EjecutaComando(ID_PANEL_IZQUIERDO);
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_FALSE(marco_->VistaDerecha()->isVisible());
  EXPECT_EQ(Envia(WM_PANELES_VISIBLES), 0);

  // With a session the toggle goes from the tree alone to both panes, then to the right-hand view
  // alone, then back to both. The menu command, the key command and the message each make one of
  // these steps, which shows that they share one state.
  g_sesiones = 1;
  marco_->EjecutaComando(ID_PANEL_IZQUIERDO);  // the right-hand view beside the tree
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_TRUE(marco_->VistaDerecha()->isVisible());
  EXPECT_EQ(marco_->Divisor()->sizes().value(0), 225);  // the tree keeps its width
  EXPECT_GT(marco_->Divisor()->sizes().value(1), 0);
  EXPECT_EQ(Envia(WM_PANELES_VISIBLES), 1);
  marco_->EjecutaComando(ID_PANEL_IZQUIERDO_TECLA);  // the tree hidden
  EXPECT_FALSE(marco_->Arbol()->isVisible());
  EXPECT_TRUE(marco_->VistaDerecha()->isVisible());
  EXPECT_EQ(Envia(WM_PANELES_VISIBLES), 0);
  Envia(WM_ALTERNA_PANEL_IZQUIERDO);  // and shown again, as wide as it was
  EXPECT_TRUE(marco_->Arbol()->isVisible());
  EXPECT_TRUE(marco_->VistaDerecha()->isVisible());
  // Hiding the tree must not lose its width: it comes back at 225, not at a share of the splitter
  // worked out anew.
  EXPECT_EQ(marco_->Divisor()->sizes().value(0), 225);
  EXPECT_EQ(Envia(WM_PANELES_VISIBLES), 1);
}

TEST_F(VentanaPrincipalPrueba, ExitAndCloseAreRefusedWhileASessionIsOpen) {
  g_sesiones = 1;
  // Both ways out are tried, the exit handler and the window's own close, and each must refuse
  // with its own box; hence the two equal texts expected below.
  EXPECT_FALSE(marco_->OnSalir());
  EXPECT_FALSE(marco_->close());
  EXPECT_EQ(TextosCajas(), std::vector<std::string>(2, "Debe cerrar previamente las sesiones abiertas\nPara cerrar una "
                                                       "sesión, elíjala en el árbol de la izquierda y pulse «Eliminar "
                                                       "sesión» en la barra del árbol, o la tecla Supr."));
  EXPECT_TRUE(marco_->isVisible());
  EXPECT_FALSE(SalidaPedida());
  // A refused exit writes no placement either, so the file seen later can only come from the exit
  // that goes through.
  EXPECT_FALSE(fs::exists(cfg().GetPathPosicion()));

  // With none the frame goes, its placement written, and the program ends.
  g_sesiones = 0;
  marco_->move(30, 40);
  marco_->resize(700, 500);
  marco_->EjecutaComando(ID_SALIR);
  EXPECT_FALSE(marco_->isVisible());
  EXPECT_TRUE(SalidaPedida());
  // The frame's own rectangle, without the border the window system adds.
  const QRect escrito = LeePosicionVentana(cfg().GetPathPosicion(), QSize(1000, 800));
  // The position is compared with geometry() and not with 30, 40: move() places the frame
  // including its border, while the file holds the rectangle without it.
  EXPECT_EQ(escrito, QRect(marco_->geometry().topLeft(), QSize(700, 500)));
  // Still the two boxes from before, so the exit that succeeded asked nothing.
  EXPECT_EQ(TextosCajas().size(), 2u);
}

// The window's close takes the same path as the exit command: the placement is saved and the quit
// message queued, without a box.
TEST_F(VentanaPrincipalPrueba, ClosingWithNoSessionEndsTheProgram) {
  EXPECT_TRUE(marco_->close());
  EXPECT_TRUE(SalidaPedida());
  EXPECT_TRUE(fs::exists(cfg().GetPathPosicion()));
  EXPECT_TRUE(TextosCajas().empty());
}

// A window of the bus that counts its polling ticks, and may leave the
// polled list from inside one.
class Sondeada : public platform::Window {
 public:
  // Creates its bus window at once, so handle() can be registered straight after construction. It
  // joins no list by itself; the test does that.
  explicit Sondeada(CVentanaPrincipal* marco, bool se_quita = false) : marco_(marco), se_quita_(se_quita) {
    Create();
  }
  // The tick is recorded before the window asks to leave, so a window that leaves still counts the
  // tick it left in. Its request arrives while the frame is still handing out that tick, so the
  // frame's walk over its list must bear a removal.
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id != WM_SONDEO) return 0;
    segundos.push_back(w);
    if (se_quita_) platform::SendWindowMessage(marco_->handle(), WM_QUITA_SONDEO, handle(), 0);
    return 0;
  }
  std::vector<platform::WParam> segundos;

 private:
  CVentanaPrincipal* marco_;
  bool se_quita_;
};

TEST_F(VentanaPrincipalPrueba, TheTickReachesTheLiveRegisteredWindowsOnly) {
  // Registered first on purpose: its removal in mid-tick must not make the frame skip the windows
  // after it.
  Sondeada primera(marco_.get(), true);  // leaves the list in its own tick
  Sondeada ida(marco_.get());
  Sondeada ultima(marco_.get());
  Sondeada sin_registrar(marco_.get());
  for (Sondeada* v : {&primera, &ida, &ultima}) Envia(WM_REGISTRA_SONDEO, v->handle());
  ida.Destroy();  // gone without telling the frame

  // The tick carries the time in 32 bits, so the leading 1 is lost and 0x2345'6789 arrives.
  ahora_ = 0x1'2345'6789;  // the low 32 bits travel
  marco_->OnTimer();
  EXPECT_EQ(primera.segundos, std::vector<platform::WParam>{0x2345'6789u});
  EXPECT_TRUE(ida.segundos.empty());
  EXPECT_EQ(ultima.segundos, std::vector<platform::WParam>{0x2345'6789u});
  EXPECT_TRUE(sin_registrar.segundos.empty());

  // On the second tick the window that left stays at one and the last one reaches two; the
  // destroyed window raises no box.
  marco_->OnTimer();
  EXPECT_EQ(primera.segundos.size(), 1u);
  EXPECT_EQ(ultima.segundos.size(), 2u);
  EXPECT_TRUE(TextosCajas().empty());

  // Leaving the list without having joined it is reported.
  Envia(WM_QUITA_SONDEO, sin_registrar.handle());
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("pos != NULL"), std::string::npos);
  // Three joined and one left. The destroyed window's handle is still counted here: it is passed
  // over at each tick, not taken off the list.
  EXPECT_EQ(marco_->VentanasSondeadas().size(), 2u);
}

TEST_F(VentanaPrincipalPrueba, TheAccessLevelMarkBlinksForSevenSeconds) {
  EXPECT_FALSE(marco_->MarcaConOr());
  // The frame sets the end of the blinking from its clock when the message arrives, hence the
  // check for the current time plus 7.
  Envia(WM_PARPADEO_NIVEL, 1);
  const int64_t inicio = ahora_;
  EXPECT_EQ(marco_->FinParpadeo(), inicio + 7);
  std::vector<bool> modos;
  for (int s = 0; s < 9; ++s) {
    ahora_ = inicio + s;
    modos.push_back(marco_->MarcaConOr());
  }
  // OR every other second while it blinks, copied from the seventh second on.
  const bool impar = (inicio % 2) != 0;
  // The mode follows the parity of the clock, not the seconds since the start: OR is on when the
  // absolute second is odd. From 1,700,000,000, which is even, it is on at s = 1, 3 and 5; the
  // formula also holds should the start become odd.
  for (int s = 0; s < 7; ++s) EXPECT_EQ(modos[s], impar != (s % 2 == 1)) << s;
  // Second 7 is an odd one and would show OR by parity, so a false here proves that the end time
  // itself is already outside the blinking.
  EXPECT_FALSE(modos[7]);
  EXPECT_FALSE(modos[8]);
  EXPECT_EQ(marco_->menuBar()->cornerWidget(Qt::TopRightCorner), marco_->Marca());
}

TEST_F(VentanaPrincipalPrueba, StatusTextsReachTheStatusBarAndAnEmptyOneResetsTheProgress) {
  const QString titulo = marco_->windowTitle();
  // A text with a position and a total starts the progress: the state becomes 1 and the total is
  // taken over. Clearing the text puts the state back to 0.
  TextoEstado(3, 10, "Leyendo ajustes");
  EXPECT_EQ(marco_->Barra()->Progreso().estado, 1);
  EXPECT_EQ(marco_->Barra()->Progreso().total, 10);
  BorraTextoEstado();
  EXPECT_EQ(marco_->Barra()->Progreso().estado, 0);
  // Status texts belong to the bar and must leave the window's title alone.
  EXPECT_EQ(marco_->windowTitle(), titulo);
  // The message carries a pointer to the text, not the text itself; a literal stays valid for as
  // long as anyone may read it.
  Envia(WM_TEXTO_PANEL_CERO, reinterpret_cast<platform::WParam>("Panel de ajustes"));
  EXPECT_EQ(marco_->Barra()->TextoPanel0(), "Panel de ajustes");
  // The lamps go on and off as the channel tells the frame.
  Envia(MSG_CANAL_ANTES_TX, 2);
  EXPECT_TRUE(marco_->Barra()->LamparaTx());
  Envia(MSG_CANAL_DESPUES_TX, 0);
  EXPECT_FALSE(marco_->Barra()->LamparaTx());
}

TEST_F(VentanaPrincipalPrueba, TheRightHandViewLearnsTheTreesSelection) {
  // A session node without devices: the plain list, empty.
  SESION_EXT sesion{};
  // The item points to the local session above, so both have to live until the view has been sent
  // its null item.
  ITEM_TREE item;
  item.tipo = ITEM_SESION;
  item.p_ses = &sesion;
  // Goes to the view's own window and not through the frame, so only the view's handling is under
  // test.
  platform::SendWindowMessage(marco_->VistaDerecha()->handle(), WM_ITEM_ARBOL_ELEGIDO,
                              reinterpret_cast<platform::WParam>(&item), 0);
  EXPECT_EQ(marco_->VistaDerecha()->TipoVistaPanel(), LISTA_NORMAL);
  EXPECT_EQ(marco_->VistaDerecha()->palette().color(QPalette::Window), QColor(Qt::white));
  // A null item means that nothing is selected, and the view goes back to its empty kind.
  platform::SendWindowMessage(marco_->VistaDerecha()->handle(), WM_ITEM_ARBOL_ELEGIDO, 0, 0);
  EXPECT_EQ(marco_->VistaDerecha()->TipoVistaPanel(), VISTA_VACIA);
}

TEST_F(VentanaPrincipalPrueba, TheScreenDumpCoversTheWholePage) {
  marco_->resize(640, 480);
  prueba::ProcesaEventos();
  // Taken before printing, as the reference that the printed page is compared with.
  const QImage ventana = marco_->grab().toImage();
  const fs::path pdf = dir() / "volcado.pdf";
  QPrinter impresora(QPrinter::ScreenResolution);
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(QString::fromStdString(pdf.string()));
  marco_->ImprimeVentana(&impresora);
  ASSERT_TRUE(fs::exists(pdf));

  const fs::path png = dir() / "pagina";
  QProcess pdftoppm;
  // With -singlefile the tool adds ".png" to the name itself, so the name is passed without
  // extension and the extension is added only when the image is read.
  pdftoppm.start("pdftoppm", {"-r", "30", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                              QString::fromStdString(png.string())});
  ASSERT_TRUE(pdftoppm.waitForFinished(30000));
  ASSERT_EQ(pdftoppm.exitCode(), 0);
  const QImage pagina(QString::fromStdString(png.string() + ".png"));
  ASSERT_FALSE(pagina.isNull());
  // The page's corners show the window's corners: nothing of the paper is left.
  auto parecido = [](QColor a, QColor b) {
    // Scaling and rasterising shift colours a little, so each channel may differ by up to 23.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
  };
  // The last column and row, one less than the size. Page and window have different sizes, so each
  // uses its own corner indices.
  const int w = pagina.width() - 1, h = pagina.height() - 1;
  const int vw = ventana.width() - 1, vh = ventana.height() - 1;
  EXPECT_TRUE(parecido(pagina.pixelColor(0, 0), ventana.pixelColor(0, 0)));
  EXPECT_TRUE(parecido(pagina.pixelColor(w, 0), ventana.pixelColor(vw, 0)));
  EXPECT_TRUE(parecido(pagina.pixelColor(0, h), ventana.pixelColor(0, vh)));
  EXPECT_TRUE(parecido(pagina.pixelColor(w, h), ventana.pixelColor(vw, vh)));
  // White would be bare paper, so this rules out that the corners matched merely because both were
  // white.
  EXPECT_NE(pagina.pixelColor(0, 0), QColor(Qt::white));
}

// The frame over a recent installations file: an installation that reads
// and one whose file went.
class UltimasInstalaciones : public VentanaPrincipalPrueba {
 protected:
  // The base class has already built a frame without a list. It is destroyed before sbs.ult is
  // written, because a frame saves its list as it goes and would replace the file; the new frame
  // then loads the prepared one.
  void SetUp() override {
    VentanaPrincipalPrueba::SetUp();
    marco_.reset();
    const fs::path carpeta = cfg().GetPathSubstations();
    existe_ = (carpeta / "norte.sbs").string();
    fs::copy_file(fs::path(SETARA_DIR_DATOS) / "instalaciones/lan_rele.sbs", existe_);
    falta_ = (carpeta / "borrada.sbs").string();
    // The list has a heading line, the number of entries, one line per entry with path, name and
    // time of use, and a closing line. The first time, 4000000000, does not fit a signed 32-bit
    // integer and is later than the test clock, so any rewrite of it would show.
    prueba::EscribeFichero(carpeta / "sbs.ult", "A\n2\n" + existe_ + ", Norte, 4000000000\n" + falta_ +
                                                    ", Borrada, 1700000000\nf\n");
    marco_ = std::make_unique<CVentanaPrincipal>([this] { return ahora_; });
    marco_->show();
  }
  QMenu* Archivo() const { return marco_->menuBar()->actions().front()->menu(); }
  // Turns the menu into plain strings, "--" for a separator and " (off)" after a disabled entry,
  // so that order, texts and state are compared in one go.
  std::vector<std::string> Entradas() const {
    std::vector<std::string> textos;
    for (QAction* a : Archivo()->actions()) {
      if (a->isSeparator()) textos.push_back("--");
      else textos.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (off)"));
    }
    return textos;
  }
  std::string existe_, falta_;
};

TEST_F(UltimasInstalaciones, EntriesAppearBelowInstallationsAndTellTheirTimeAndPath) {
  ASSERT_EQ(marco_->Ultimos().entradas.size(), 2u);
  // Emitting the signal makes the menu fill itself without a popup being opened, which would need
  // closing again.
  Q_EMIT Archivo()->aboutToShow();
  Q_EMIT Archivo()->aboutToShow();  // shown once however often it opens
  const std::vector<std::string> esperado = {"&Instalaciones", "--", "1- Norte", "2- Borrada", "--", "&Emular", "--",
                                             "&Volcado pantalla...", "--", "&Salir"};
  EXPECT_EQ(Entradas(), esperado);
  // Index 3 follows from the order just checked: installations, separator, first entry, second
  // entry.
  QAction* segunda = Archivo()->actions()[3];
  // Entry ids count up from 40500, so the second entry has 40501.
  EXPECT_EQ(IdComandoAccion(segunda), 40501);
  Q_EMIT Archivo()->hovered(segunda);
  const std::string texto = marco_->Barra()->TextoPanel0().toStdString();
  EXPECT_NE(texto.find(", " + falta_), std::string::npos) << texto;
  EXPECT_NE(texto.find("2023"), std::string::npos) << texto;  // 1700000000 is November 2023
}

TEST_F(UltimasInstalaciones, AnEntryWhoseFileWentIsDroppedAndTheListIsSavedAtTheEnd) {
  Q_EMIT Archivo()->aboutToShow();
  // The entries exist only after aboutToShow, so the signal comes first. Choosing the one whose
  // file is missing shows a box and drops it from the list.
  Archivo()->actions()[3]->trigger();
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"La subestación elegida no existe"});
  ASSERT_EQ(marco_->Ultimos().entradas.size(), 1u);
  EXPECT_EQ(marco_->Ultimos().entradas[0].path, existe_);
  Q_EMIT Archivo()->aboutToShow();
  // With one entry left, the place of the second is taken by the closing separator.
  EXPECT_EQ(Entradas()[3], "--");
  // Destroying the frame is what saves the list. The written file has the new count, 1, and CR LF
  // line ends, although the one read had plain line feeds.
  marco_.reset();
  EXPECT_EQ(prueba::LeeFichero(fs::path(cfg().GetPathSubstations()) / "sbs.ult"),
            "A\r\n1\r\n" + existe_ + ", Norte, 4000000000\r\nf\r\n");
}

// While a session is open "Instalaciones" is off, and so are the recent
// entries: neither the menu nor the command opens the session dialog.
TEST_F(UltimasInstalaciones, WithASessionOpenTheEntriesAreOffAsInstallationsIs) {
  g_sesiones = 1;
  // Every dialog that opens is counted and closed.
  int dialogos = 0;
  // A repeating timer is used because the test must notice any dialog, even one it does not
  // expect. It also fires in a modal dialog's own event loop, so an unwanted dialog is counted and
  // closed and does not hang the test.
  QTimer atento;
  atento.setInterval(5);
  QObject::connect(&atento, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogos;
      d->reject();
    }
  });
  atento.start();
  Q_EMIT Archivo()->aboutToShow();
  const std::vector<std::string> apagadas = {"&Instalaciones (off)", "--", "1- Norte (off)", "2- Borrada (off)", "--",
                                             "&Emular", "--", "&Volcado pantalla...", "--", "&Salir"};
  EXPECT_EQ(Entradas(), apagadas);
  // Triggering a disabled QAction does nothing, so this covers the menu. The next line goes past
  // the action, so the frame has to refuse the command by itself.
  Archivo()->actions()[2]->trigger();
  marco_->EjecutaComando(40500);
  QApplication::processEvents();
  EXPECT_EQ(dialogos, 0);
  EXPECT_TRUE(TextosCajas().empty());
  // An entry that was refused keeps its time of use.
  EXPECT_EQ(marco_->Ultimos().entradas[0].hora_uso, 4000000000);
  // The session closed: both are on again.
  g_sesiones = 0;
  Q_EMIT Archivo()->aboutToShow();
  EXPECT_EQ(Entradas()[0], "&Instalaciones");
  EXPECT_EQ(Entradas()[2], "1- Norte");
  // The same command as before now opens a dialog. This also shows that the timer does count, so
  // the earlier 0 has meaning.
  marco_->EjecutaComando(40500);
  EXPECT_EQ(dialogos, 1);
}

TEST_F(UltimasInstalaciones, AnEntryThatReadsOpensTheSessionDialogAndCancelAddsNothing) {
  bool dialogo = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) {
      dialogo = true;
      d->reject();
    }
  });
  // Command 40500 stands for the first entry, whose file was copied in SetUp and can be read, so
  // the session dialog opens instead of the missing-file box.
  marco_->EjecutaComando(40500);
  EXPECT_TRUE(dialogo);
  EXPECT_TRUE(TextosCajas().empty());
  ASSERT_EQ(marco_->Ultimos().entradas.size(), 2u);
  // Cancelling counts as no use: the stored time stays and the list keeps its length.
  EXPECT_EQ(marco_->Ultimos().entradas[0].hora_uso, 4000000000);
}

}  // namespace

// A double-click on the session view outside its tree runs the relay search
// on the frame's ports, and the port pane shows from then on.
TEST_F(VentanaPrincipalPrueba, DoubleClickOnTheSessionViewOpensTheRelaySearch) {
  MAPA_PUERTOS puertos;
  puertos[3] = PuertoCOM(3, 0, "Communications Port (COM3)");
  puertos[5] = PuertoCOM(5, 0, "USB Serial Port (COM5)");
  marco_->ActualizaPanelPuertos(puertos);
  // Knowing the ports is not enough to show the port pane; its width stays 0 until a search has
  // been made.
  EXPECT_EQ(marco_->Barra()->Anchos().com, 0);
  std::vector<std::string> filas;
  bool es_busqueda = false;
  prueba::AlAbrirModal([&](QWidget* w) {
    auto* dlg = dynamic_cast<CDlgSearchRele*>(w);
    es_busqueda = dlg != nullptr;
    // Another kind of dialog is only noted here, and the check after the double-click fails; its
    // list must not be read through a null pointer.
    if (dlg == nullptr) return;
    for (int i = 0; i < dlg->puertos()->count(); ++i) filas.push_back(dlg->puertos()->item(i)->text().toStdString());
    dlg->boton_salir()->click();
  });
  // Without a position QTest clicks the centre of the widget. The call comes back only after the
  // search dialog has been closed by the handler above.
  QTest::mouseDClick(marco_->Arbol(), Qt::LeftButton);
  EXPECT_TRUE(es_busqueda);
  EXPECT_EQ(filas, (std::vector<std::string>{"Communications Port (COM3)", "USB Serial Port (COM5)"}));
  EXPECT_GT(marco_->Barra()->Anchos().com, 0);
}

}  // namespace SETARA_ID_UNICO
