#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>
#include <thread>

#include "app/aplicacion.h"
#include "app/arbol_sesiones.h"
#include "app/arranque.h"
#include "app/barra_estado.h"
#include "app/idiomas.h"
#include "widgets/controles.h"
#include "app/usuarios_dlg.h"
#include "app/ventana_principal.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "platform/ini_file.h"
#include "tests/app/prueba_qt.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

class Aplicacion : public prueba::PruebaQt {};

// A box the program showed, as the user met it.
struct CajaVista {
  std::string texto;
  QMessageBox::Icon icono = QMessageBox::NoIcon;
  std::vector<std::string> botones;
};

// Run from a timer while the program starts: the login window, the first
// time it waits, is answered as "quandrel" and its title kept in `titulo`
// (its OK pressed from the event loop when `diferido`); any other window
// that waits is noted in `otras` by its text and closed, and each box, given
// `vistas`, with its icon and buttons there too.
void AtiendeLogin(QString* titulo, QStringList* otras, bool diferido, std::vector<CajaVista>* vistas = nullptr) {
  QWidget* w = QApplication::activeModalWidget();
  if (w == nullptr) return;
  auto* nombre = qobject_cast<QLineEdit*>(ItemDialogo(w, 1028));
  auto* codigo = qobject_cast<QLineEdit*>(ItemDialogo(w, 1029));
  if (titulo->isEmpty() && nombre != nullptr && codigo != nullptr) {
    *titulo = w->windowTitle();
    nombre->setText("quandrel");
    codigo->setText("qox");
    auto* aceptar = qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR));
    if (diferido) {
      QTimer::singleShot(0, aceptar, &QPushButton::click);
    } else {
      aceptar->click();
    }
    return;
  }
  auto* caja = qobject_cast<QMessageBox*>(w);
  *otras << (caja != nullptr ? caja->text() : w->windowTitle());
  if (caja != nullptr && vistas != nullptr) {
    CajaVista vista{caja->text().toStdString(), caja->icon(), {}};
    for (QAbstractButton* b : caja->buttons()) vista.botones.push_back(b->text().toStdString());
    vistas->push_back(std::move(vista));
  }
  w->close();
}

TEST_F(Aplicacion, GlobalsAreBuiltOnceInTheirOrder) {
  ConstruyeGlobalesPrograma();
  ConstruyeGlobalesPrograma();
  const std::vector<std::string> esperado = {
      "WM_XHYPERLINK_CLICKED", "WM_DD_DRAGENTER", "WM_DD_DRAGOVER", "WM_DD_DRAGDROP", "WM_DD_DRAGABORT",
      "tabla de perfiles", "tabla de configuraciones", "tabla de CPT", "tabla de curvas de usuario", "path HTML",
      "PrintHtmlSema", "CTraceMaker", "TablaTraducciones", "usuarios", "path DTD", "path XSL", "CApp"};
  EXPECT_EQ(PasosGlobalesConstruidos(), esperado);
  EXPECT_EQ(TablaPerfiles().Numero(), 0);
  EXPECT_EQ(TablaCurvasUsuario().Numero(), 0);
  EXPECT_TRUE(PathHtmlImpresion().empty());
  EXPECT_TRUE(SemaforoImpresionHtml().IsOpen());
  EXPECT_EQ(SemaforoImpresionHtml().system_name(), platform::NamedSemaphore::SystemNameFor("PrintHtmlSema"));
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_STREQ(Traduce("Usuarios"), "Usuarios");  // no language yet
  EXPECT_TRUE(ObtenUsuarios().usuarios.empty());
  EXPECT_FALSE(TieneNivelConsulta());
}

TEST_F(Aplicacion, StatusTextsReachTheFramesStatusBarAndItsTitleWhileItIsBehind) {
  CargaIngles();
  CVentanaPrincipal marco;  // never shown: a text also goes to its title
  const QString titulo = marco.windowTitle();
  TextoEstado(3, 10, "Leyendo ajustes");
  EXPECT_EQ(marco.Barra()->Progreso().estado, 1);
  EXPECT_EQ(marco.Barra()->Progreso().total, 10);
  EXPECT_EQ(marco.Barra()->ProgresoDibujado().permille, 300);
  EXPECT_EQ(marco.windowTitle().toStdString(), marco.Barra()->ProgresoDibujado().texto);
  EXPECT_NE(marco.windowTitle(), titulo);
  BorraTextoEstado();
  EXPECT_EQ(marco.Barra()->Progreso().estado, 0);
  EXPECT_EQ(marco.windowTitle(), titulo);
}

// A window of the bus that counts what reaches it.
class Contador : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    recibidos.push_back({id, w});
    return 0;
  }
  std::vector<std::pair<unsigned, platform::WParam>> recibidos;
};

TEST_F(Aplicacion, PostedMessagesAreDispatchedFromTheEventLoopAndAQuitEndsIt) {
  InstalaBusMensajesQt();
  Contador ventana;
  ventana.Create();
  std::thread hilo([&] { platform::PostWindowMessage(ventana.handle(), platform::kMsgUser + 130, 7, 0); });
  hilo.join();
  prueba::ProcesaEventos();
  ASSERT_EQ(ventana.recibidos.size(), 1u);
  EXPECT_EQ(ventana.recibidos[0].second, 7u);

  QTimer::singleShot(0, [] { platform::PostQuitMessage(3); });
  EXPECT_EQ(QCoreApplication::exec(), 3);
  QuitaBusMensajesQt();
}

TEST_F(Aplicacion, StartUpCreatesTheUsersFileAndTheCompanionToolLogsInToo) {
  // The user's INI file as the first run copies it, with the initial accounts.
  std::filesystem::create_directories(std::filesystem::path(cfg().GetPathFicheroIni()).parent_path());
  prueba::EscribeFichero(cfg().GetPathFicheroIni(),
                         "[USUARIOS]\r\nusuario_inicial_1=quandrel\r\ncodigo_inicial_1=qox\r\n"
                         "usuario_inicial_2=7351\r\ncodigo_inicial_2=7351\r\n");
  FijaTarsyCfg(nullptr);
  ServiciosPrograma s;
  char programa[] = "Setara";
  char idioma[] = "0x0C0A";
  char perfil[] = "perfil";
  char ident[] = "ident";
  char* argv[] = {programa, idioma, perfil, ident, nullptr};
  ASSERT_TRUE(ArrancaServicios(s, 4, argv));
  ASSERT_TRUE(s.fendral->LanzadoPorFendral());
  ArrancaTraductor(s);
  bool dialogo = false;
  FijaDialogoIdentificacion([&] { return dialogo = true; });
  EXPECT_TRUE(ArrancaUsuarios(s));
  EXPECT_EQ(s.cfg->LecturasIni(), 1);  // read, written back and asked again: read once
  // The hand-over grants nothing: the login ran, and nobody logged in here.
  EXPECT_TRUE(dialogo);
  EXPECT_FALSE(TieneNivelConsulta());
  EXPECT_EQ(prueba::LeeFichero(s.cfg->GetPathUsuarios()).size(), 2u + 2u * 52u);
  ParaServicios(s);

  // Without the hand-over the login runs, and cancelling it ends the start.
  ReiniciaUsuarios();
  ServiciosPrograma t;
  char* solo[] = {programa, nullptr};
  ASSERT_TRUE(ArrancaServicios(t, 1, solo));
  FijaDialogoIdentificacion([&] { return false; });
  EXPECT_FALSE(ArrancaUsuarios(t));
  EXPECT_EQ(ObtenUsuarios().usuarios.size(), 2u);
  FijaDialogoIdentificacion(nullptr);
  ParaServicios(t);
  FijaTarsyCfg(&cfg());
}

// A start on a home whose disk is full: the box that says its work folder
// has no room for the picture's copy comes before the language file is
// read, and is in the configured language's words, never a raw key; the
// copy that failed for it is no failed assertion.
TEST_F(Aplicacion, AStartOnAFullHomeHeadsItsBoxInTheConfiguredLanguage) {
  FijaTarsyCfg(nullptr);
  char programa[] = "Setara";
  char* argv[] = {programa, nullptr};
  std::string xml;
  {
    // A first start lays the home out.
    ServiciosPrograma s;
    ASSERT_TRUE(ArrancaServicios(s, 1, argv));
    xml = s.cfg->GetPathWorkXml();
    ParaServicios(s);
  }
  prueba::EscribeFichero(xml + "meltrixvantor.png", "png");
  for (const auto& [idioma, cabecera, asercion] :
       {std::tuple{10, "La carpeta " + xml + " no tiene sitio: ", "Fichero core/TarsyCfg.cpp"},
        std::tuple{9, "The folder " + xml + " has no room: ", "File core/TarsyCfg.cpp"}}) {
    SCOPED_TRACE(idioma);
    OlvidaMensajeSinSitio();
    platform::IniFile ini;
    ASSERT_TRUE(ini.Load(cfg().GetPathFicheroIni()));
    ini.Set("GENERAL", "idioma", std::to_string(idioma));
    ASSERT_TRUE(ini.Save(cfg().GetPathFicheroIni()));
    ReiniciaTraductor();
    host().Clear();
    {
      prueba::CarpetaLlena llena(xml);
      if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
      ServiciosPrograma s;
      ASSERT_TRUE(ArrancaServicios(s, 1, argv));
      ParaServicios(s);
    }
    const std::vector<std::string> cajas = TextosCajas();
    EXPECT_TRUE(std::any_of(cajas.begin(), cajas.end(), [&](const std::string& c) { return c.rfind(cabecera, 0) == 0; }))
        << testing::PrintToString(cajas);
    for (const std::string& c : cajas) {
      EXPECT_EQ(c.find("tkMsg"), std::string::npos) << c;
      EXPECT_NE(c.rfind(asercion, 0), 0u) << c;
    }
  }
  OlvidaMensajeSinSitio();
  ReiniciaTraductor();
  FijaTarsyCfg(&cfg());
}

// A window start on a home whose disk is full, and its exit, in Spanish and
// in English: one box, once, says in the configured language which folder
// has no room, a failure's box (the warning icon) whose button is in that
// language too, and nothing more is shown for the same full disk: not the
// picture's copy nor the two caches as failed assertions, not the recent
// list at the exit as the system's error.
TEST_F(Aplicacion, AStartOnAFullHomeSaysOnceWhichFolderHasNoRoom) {
  namespace fs = std::filesystem;
  ASSERT_GT(cfg().InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
  ASSERT_TRUE(cfg().PreparaDirectorios());
  const fs::path ini = cfg().GetPathFicheroIni();
  const std::string xml = cfg().GetPathWorkXml();
  FijaTarsyCfg(nullptr);
  const fs::path aqui = fs::current_path();
  // What the starts found and left stays with them, skipped or not.
  struct AlAcabar {
    fs::path traza;
    bool habia_traza;
    TarsyCfg* cfg;
    ~AlAcabar() {
      std::error_code ec;
      if (!habia_traza) fs::remove(traza, ec);
      TablaPerfiles().Vacia();
      TablaConfiguraciones().Vacia();
      TablaCpts().Vacia();
      TablaCurvasUsuario().Vacia();
      ReiniciaTraductor();
      OlvidaMensajeSinSitio();
      FijaTarsyCfg(cfg);
    }
  };
  const fs::path traza_programa = fs::path(cfg().GetPathExe()) / "_TraceLog.txt";
  const AlAcabar al_acabar{traza_programa, fs::exists(traza_programa), &cfg()};
  // A start, its login answered and every other window noted and closed;
  // it finds nothing an earlier start of this process found.
  const auto arranca = [&](QStringList* otras, std::vector<CajaVista>* vistas) {
    TablaPerfiles().Vacia();
    TablaConfiguraciones().Vacia();
    TablaCpts().Vacia();
    TablaCurvasUsuario().Vacia();
    ReiniciaTraductor();
    ReiniciaUsuarios();
    OlvidaMensajeSinSitio();
    QString titulo;
    QTimer atento;
    atento.setInterval(5);
    QObject::connect(&atento, &QTimer::timeout, [&] { AtiendeLogin(&titulo, otras, false, vistas); });
    atento.start();
    char programa[] = "Setara";
    char* argv[] = {programa, nullptr};
    CApp& app = ObtenAplicacion();
    const bool iniciada = app.InitInstance(1, argv);
    app.ExitInstance(0);
    atento.stop();
    fs::current_path(aqui);
    EXPECT_TRUE(iniciada);
    EXPECT_FALSE(titulo.isEmpty());
  };
  for (const int idioma : {10, 9}) {
    SCOPED_TRACE(idioma);
    const bool espanol = idioma == 10;
    prueba::EscribeFichero(ini, "[GENERAL]\r\nidioma=" + std::to_string(idioma) +
                                    "\r\n[USUARIOS]\r\nusuario_inicial_1=quandrel\r\ncodigo_inicial_1=qox\r\n");
    QStringList otras;
    std::vector<CajaVista> vistas;
    // A first start lays the home out, with room.
    arranca(&otras, &vistas);
    ASSERT_TRUE(otras.isEmpty()) << otras.join("\n").toStdString();
    prueba::CarpetaLlena llena(Home());
    if (!llena.motivo().empty()) GTEST_SKIP() << "no full folder could be made: " << llena.motivo();
    arranca(&otras, &vistas);
    std::vector<std::string> cajas;
    for (const QString& o : otras) cajas.push_back(o.toStdString());
    const std::string sin_sitio = espanol ? "La carpeta " + xml + " no tiene sitio: No queda espacio en el dispositivo"
                                          : "The folder " + xml + " has no room: No space left on device";
    EXPECT_EQ(cajas, std::vector<std::string>{sin_sitio});
    ASSERT_EQ(vistas.size(), 1u) << testing::PrintToString(cajas);
    EXPECT_EQ(vistas[0].icono, QMessageBox::Warning);
    EXPECT_EQ(vistas[0].botones, std::vector<std::string>{espanol ? "Aceptar" : "OK"});
  }
}

// The start-up's translator step gives Qt's own texts (the standard buttons
// of a question) the program's language too: Spanish from Qt's translation
// files; English, Qt's own, needs none.
TEST_F(Aplicacion, TheStartUpGivesQtsOwnTextsTheProgramsLanguage) {
  CargaIngles();
  ServiciosPrograma s;
  s.cfg = std::make_unique<TarsyCfg>();
  for (const auto& [idioma, si] : {std::pair{10, "&Sí"}, std::pair{9, "&Yes"}}) {
    SCOPED_TRACE(idioma);
    ReiniciaTraductor();
    cfg().SetIdioma(idioma);
    ArrancaTraductor(s);
    ASSERT_EQ(IdiomaActual(), idioma);
    QMessageBox caja(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(caja.button(QMessageBox::Yes)->text(), QString::fromUtf8(si));
  }
  CargaTraduccionesQt(-1);
}

// The companion tool's hand-over, as a first argument "0x" and four
// hexadecimal digits or as a "ParamsTools.txt" read at a start without
// arguments, keeps its parameters but is no login: the login window comes
// up and the level is the one of the account typed into it.
TEST_F(Aplicacion, TheCompanionToolsHandOverShowsTheLoginAndTakesTheAccountsLevel) {
  std::filesystem::create_directories(std::filesystem::path(cfg().GetPathFicheroIni()).parent_path());
  prueba::EscribeFichero(cfg().GetPathFicheroIni(),
                         "[USUARIOS]\r\nusuario_inicial_1=quandrel\r\ncodigo_inicial_1=qox\r\n");
  const std::string params_tools = std::string(cfg().GetPathTmp()) + "ParamsTools.txt";
  FijaTarsyCfg(nullptr);
  struct Caso {
    const char* nombre;
    std::vector<std::string> argumentos;
    const char* params_tools;  // the simulated table; none when null
  };
  const Caso casos[] = {
      {"first argument", {"Setara", "0x0009"}, nullptr},
      {"ParamsTools.txt", {"Setara"}, "Setara\r\n0x0C0A\r\nLPDF7200\r\nident\r\na.csv\r\nb.csv\r\np6\r\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::filesystem::remove(params_tools);
    if (c.params_tools != nullptr) prueba::EscribeFichero(params_tools, c.params_tools);
    ReiniciaUsuarios();
    std::vector<std::string> copia = c.argumentos;
    std::vector<char*> argv;
    for (std::string& a : copia) argv.push_back(a.data());
    argv.push_back(nullptr);
    ServiciosPrograma s;
    ASSERT_TRUE(ArrancaServicios(s, static_cast<int>(copia.size()), argv.data()));
    ASSERT_TRUE(s.fendral->LanzadoPorFendral());
    ArrancaTraductor(s);
    // A reader's account beside the initial one.
    USUARIO lector;
    lector.nombre = "ana";
    lector.codigo = CifraCodigo("lee");
    lector.nivel_acceso = NIVEL_CONSULTA;
    CONJUNTO_USUARIOS conjunto;
    conjunto.path = s.cfg->GetPathUsuarios();
    std::filesystem::create_directories(std::filesystem::path(conjunto.path).parent_path());
    ASSERT_TRUE(GuardaUsuarios(&conjunto, {lector}));

    InstalaDialogoIdentificacion();
    QString titulo;
    int nivel_antes = 0;
    prueba::AlAbrirModal([&](QWidget* w) {
      titulo = w->windowTitle();
      nivel_antes = UsuarioActual().nivel_acceso;
      qobject_cast<QLineEdit*>(ItemDialogo(w, 1028))->setText("ana");
      qobject_cast<QLineEdit*>(ItemDialogo(w, 1029))->setText("lee");
      qobject_cast<QPushButton*>(ItemDialogo(w, ID_ACEPTAR))->click();
    });
    EXPECT_TRUE(ArrancaUsuarios(s));
    EXPECT_FALSE(titulo.isEmpty());  // the login window was shown
    EXPECT_EQ(nivel_antes, -1);
    EXPECT_EQ(CopiaNombreUsuario(), "ana");
    EXPECT_EQ(UsuarioActual().nivel_acceso, NIVEL_CONSULTA);
    EXPECT_FALSE(TieneNivelModificacion());
    EXPECT_FALSE(EsSuperusuario());
    // The hand-over's other effects stay: its parameters are the program's.
    EXPECT_EQ(TarsyFendralPrograma(), s.fendral.get());
    EXPECT_TRUE(TarsyFendralPrograma()->LanzadoPorFendral());
    FijaDialogoIdentificacion(nullptr);
    ParaServicios(s);
  }
  std::filesystem::remove(params_tools);
  ReiniciaUsuarios();
  FijaTarsyCfg(&cfg());
}

// The interactive start-up in this process: a user known to the users file
// logs in, and the frame comes up titled with the versions, the tree alone.
TEST_F(Aplicacion, AnInteractiveStartLogsInAndShowsTheFrameWithTheTreeAlone) {
  std::filesystem::create_directories(std::filesystem::path(cfg().GetPathFicheroIni()).parent_path());
  prueba::EscribeFichero(cfg().GetPathFicheroIni(),
                         "[USUARIOS]\r\nusuario_inicial_1=quandrel\r\ncodigo_inicial_1=qox\r\n");
  // The first run's copy of the program's data is not there in a test: the
  // language index, the profiles folder and the files the configuration and
  // the XML documents insist on stand for it.
  CargaIngles();
  std::filesystem::create_directories(cfg().GetPathPrp());
  std::filesystem::create_directories(cfg().GetPathWorkXml());
  for (const char* f : {"meltrixvantor.png", "docvantor.dtd", "docvantor.xslt"}) {
    prueba::EscribeFichero(std::string(cfg().GetPathWorkXml()) + f, "");
  }

  // Where the frame was left at the last exit: the frame's own rectangle,
  // without the window manager's border, which the screen holds too. Run
  // again on a screen of 1280 by 800, after a run on a larger one: it comes
  // back within that screen.
  const bool pequena = std::getenv("SETARA_PRUEBA_PANTALLA_ANCHA") != nullptr;
  if (pequena) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 800));
  }
  const QRect dejada = pequena ? QRect(0, 0, 1280, 800) : QRect(100, 80, 600, 400);
  const std::string guardada = pequena ? "0, 0, 1600, 981\n" : "100, 80, 600, 400\n";
  std::filesystem::create_directories(std::filesystem::path(cfg().GetPathPosicion()).parent_path());
  prueba::EscribeFichero(cfg().GetPathPosicion(), guardada);

  FijaTarsyCfg(nullptr);
  // The start-up goes to the program's folder and leaves its default trace
  // there: the test takes it away again.
  const std::filesystem::path aqui = std::filesystem::current_path();
  const std::filesystem::path traza_programa = std::filesystem::path(cfg().GetPathExe()) / "_TraceLog.txt";
  const bool habia_traza = std::filesystem::exists(traza_programa);

  // The login is answered; any other window that waits is noted and closed.
  QString titulo_login;
  QStringList otras;
  QTimer atento;
  atento.setInterval(5);
  QObject::connect(&atento, &QTimer::timeout, [&] { AtiendeLogin(&titulo_login, &otras, false); });
  atento.start();
  char programa[] = "Setara";
  char* argv[] = {programa, nullptr};
  CApp& app = ObtenAplicacion();
  const bool iniciada = app.InitInstance(1, argv);
  EXPECT_TRUE(iniciada);
  atento.stop();
  EXPECT_FALSE(titulo_login.isEmpty());
  EXPECT_TRUE(otras.isEmpty()) << otras.join("\n").toStdString();
  EXPECT_EQ(CopiaNombreUsuario(), "quandrel");
  ASSERT_NE(app.marco(), nullptr);
  const std::string titulo = std::string("Setara-") + app.servicios().cfg->GetVersionPrograma() + " db[" +
                             app.servicios().cfg->GetVersionBaseDatos() + "]";
  EXPECT_EQ(app.marco()->windowTitle().toStdString(), titulo);
  EXPECT_TRUE(app.marco()->isVisible());
  EXPECT_TRUE(app.marco()->Arbol()->isVisible());
  EXPECT_FALSE(app.marco()->VistaDerecha()->isVisible());
  EXPECT_EQ(app.marco()->Arbol()->Arbol()->topLevelItemCount(), 0);
  // Put back exactly, and written back as it was: no start moves a frame
  // the screen holds. One left on a larger screen fills the smaller one,
  // the border the window manager puts around it within it too.
  const std::string posicion = app.servicios().cfg->GetPathPosicion();
  EXPECT_EQ(posicion, std::string(cfg().GetPathPosicion()));
  if (!pequena) {
    EXPECT_EQ(app.marco()->geometry(), dejada);
  }
  prueba::ProcesaEventos();
  const QRect puesta = app.marco()->geometry();
  if (pequena) {
    const QRect borde = app.marco()->frameGeometry();
    EXPECT_TRUE(dejada.contains(borde)) << borde.x() << ", " << borde.y() << ", " << borde.width() << ", "
                                        << borde.height();
    EXPECT_EQ(borde.size(), dejada.size());
  } else {
    EXPECT_EQ(puesta, dejada);
  }
  app.ExitInstance(0);
  EXPECT_EQ(prueba::LeeFichero(posicion), std::to_string(puesta.x()) + ", " + std::to_string(puesta.y()) + ", " +
                                              std::to_string(puesta.width()) + ", " +
                                              std::to_string(puesta.height()) + "\n");
  if (!pequena) {
    EXPECT_EQ(prueba::LeeFichero(posicion), guardada);
  }

  std::filesystem::current_path(aqui);
  if (!habia_traza) std::filesystem::remove(traza_programa);
  FijaTarsyCfg(&cfg());
  if (!pequena) {
    prueba::RepiteEnPantalla(dir(), 1280, 800, "Aplicacion.AnInteractiveStartLogsInAndShowsTheFrameWithTheTreeAlone");
  }
}

// Run as the superuser where another user put links at the names a window
// start keeps (the window's place, the companion tool's parameters, the
// trace, the two caches of the profiles and the recent installations), each
// to a file of the superuser's that only it may read: a window start (log
// in, File › Exit) reads none of them through the links, replaces none,
// appends to none, and takes no parameters or place from them; it says
// once for each name why it left it. First the links alone are the other
// user's (the user logs in and leaves by File › Exit, and the program's
// loop ends), then the whole home is (laid out by that user's run): the
// start goes on without what it leaves, as far as it can.
TEST_F(Aplicacion, AWindowStartFollowsNoLinkOfAnotherUserAtTheNamesItKeeps) {
  constexpr uid_t kOtro = 54321;
  namespace fs = std::filesystem;
  {
    // Only a user who may give a file away can lay out another user's link.
    const fs::path prueba = dir() / "dueno";
    fs::create_symlink("nada", prueba);
    const int error = ::lchown(prueba.c_str(), kOtro, kOtro) == 0 ? 0 : errno;
    fs::remove(prueba);
    if (error == EPERM || error == EINVAL) {
      GTEST_SKIP() << "another user's link cannot be laid out here: " << std::strerror(error);
    }
    ASSERT_EQ(error, 0) << std::strerror(error);
  }
  fs::create_directories(fs::path(cfg().GetPathFicheroIni()).parent_path());
  prueba::EscribeFichero(cfg().GetPathFicheroIni(),
                         "[USUARIOS]\r\nusuario_inicial_1=quandrel\r\ncodigo_inicial_1=qox\r\n");
  CargaIngles();
  fs::create_directories(cfg().GetPathPrp());
  fs::create_directories(cfg().GetPathWorkXml());
  for (const char* f : {"meltrixvantor.png", "docvantor.dtd", "docvantor.xslt"}) {
    prueba::EscribeFichero(std::string(cfg().GetPathWorkXml()) + f, "");
  }
  ASSERT_TRUE(cfg().PreparaDirectorios());
  // The superuser's files, each as the program would take it at that name.
  const fs::path raiz = dir() / "raiz";
  fs::create_directories(raiz);
  ASSERT_EQ(::chmod(raiz.c_str(), 0755), 0);
  struct Victima {
    fs::path nombre;   // the name the program keeps
    fs::path fichero;  // the superuser's file the link names
    std::string bytes;
    ino_t inodo = 0;
  };
  std::vector<Victima> victimas = {
      {cfg().GetPathPosicion(), raiz / "posicion.txt", "10, 20, 300, 200\n"},
      {fs::path(cfg().GetPathTmp()) / "ParamsTools.txt", raiz / "params.txt",
       "Setara\r\n0x0C0A\r\nperfil\r\nident\r\n"},
      {cfg().GetPathTraceLog(), raiz / "traza.txt", "la traza de la raiz\r\n"},
      {cfg().GetCachePerfiles(), raiz / "perfiles.txt", "los perfiles de la raiz\r\n"},
      {cfg().GetCacheConfiguraciones(), raiz / "configuraciones.txt", "las configuraciones de la raiz\r\n"},
      {fs::path(cfg().GetPathSubstations()) / "sbs.ult", raiz / "sbs.ult", "las instalaciones de la raiz\r\n"},
  };
  const auto inodo = [](const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  for (Victima& v : victimas) {
    prueba::EscribeFichero(v.fichero, v.bytes);
    ASSERT_EQ(::chmod(v.fichero.c_str(), 0600), 0);
    v.inodo = inodo(v.fichero);
    fs::create_directories(v.nombre.parent_path());
    fs::remove(v.nombre);
    fs::create_symlink(v.fichero, v.nombre);
    ASSERT_EQ(::lchown(v.nombre.c_str(), kOtro, kOtro), 0) << std::strerror(errno);
  }
  const fs::path aqui = fs::current_path();
  const fs::path traza_programa = fs::path(cfg().GetPathExe()) / "_TraceLog.txt";
  const bool habia_traza = fs::exists(traza_programa);
  for (const bool casa_ajena : {false, true}) {
    SCOPED_TRACE(casa_ajena ? "the home is the other user's" : "the links are the other user's");
    if (casa_ajena) {
      ASSERT_EQ(::lchown(Home().c_str(), kOtro, kOtro), 0) << std::strerror(errno);
      for (const auto& e : fs::recursive_directory_iterator(Home())) {
        ASSERT_EQ(::lchown(e.path().c_str(), kOtro, kOtro), 0) << e.path() << ": " << std::strerror(errno);
      }
    }
    ReiniciaUsuarios();
    FijaTarsyCfg(nullptr);
    // The login is answered once; any other window that waits is noted and
    // closed.
    QString titulo_login;
    QStringList otras;
    QTimer atento;
    atento.setInterval(5);
    QObject::connect(&atento, &QTimer::timeout, [&] { AtiendeLogin(&titulo_login, &otras, true); });
    atento.start();
    char programa[] = "Setara";
    char* argv[] = {programa, nullptr};
    CApp& app = ObtenAplicacion();
    ::testing::internal::CaptureStderr();
    const bool iniciada = app.InitInstance(1, argv);
    // Not handed over by the superuser's file: the user's own login.
    EXPECT_FALSE(app.servicios().simulados_leidos);
    EXPECT_TRUE(app.servicios().parametros_simulados.empty());
    if (app.servicios().fendral != nullptr) {
      EXPECT_FALSE(app.servicios().fendral->LanzadoPorFendral());
    }
    if (!casa_ajena) {
      EXPECT_FALSE(titulo_login.isEmpty());
      EXPECT_TRUE(iniciada) << otras.join("\n").toStdString();
    }
    if (iniciada && app.marco() != nullptr) {
      EXPECT_NE(app.marco()->geometry(), QRect(10, 20, 300, 200));
      // File › Exit, in the program's loop as the program runs it: the
      // quit it asks for ends that loop, and no later loop meets it.
      QAction* salir = app.marco()->Accion(ID_SALIR);
      EXPECT_NE(salir, nullptr);
      if (salir != nullptr) {
        QTimer::singleShot(0, salir, &QAction::trigger);
        EXPECT_EQ(QApplication::exec(), 0);
      }
    }
    app.ExitInstance(0);
    atento.stop();
    const std::string dicho = ::testing::internal::GetCapturedStderr();
    // What it left was said on standard error, once: no box at the start
    // or at the exit tells it again.
    if (!casa_ajena) {
      EXPECT_TRUE(otras.isEmpty()) << otras.join("\n").toStdString();
    }
    fs::current_path(aqui);
    FijaTarsyCfg(&cfg());
    for (const Victima& v : victimas) {
      SCOPED_TRACE(v.nombre.string());
      EXPECT_EQ(inodo(v.fichero), v.inodo);
      EXPECT_EQ(prueba::LeeFichero(v.fichero), v.bytes);
      EXPECT_EQ(prueba::LeeAtributos(v.fichero).modo, 0600u);
      EXPECT_TRUE(fs::is_symlink(v.nombre));
      if (!casa_ajena) {
        // Said once, with whose the link is.
        const std::string linea = v.nombre.string() + " is left as it is: " + v.nombre.string() +
                                  " belongs to " + std::to_string(kOtro) + ", not to the user the program runs as\n";
        const std::size_t primera = dicho.find(linea);
        EXPECT_NE(primera, std::string::npos) << dicho;
        EXPECT_EQ(dicho.find(linea, primera + 1), std::string::npos) << dicho;
      }
    }
  }
  if (!habia_traza) fs::remove(traza_programa);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
