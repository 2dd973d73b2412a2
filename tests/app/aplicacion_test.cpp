#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "app/aplicacion.h"
#include "app/arranque.h"
#include "app/controles.h"
#include "core/comunes_mensajes.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "core/usuarios.h"
#include "tests/app/prueba_qt.h"

namespace {

class Aplicacion : public prueba::PruebaQt {};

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
  EXPECT_EQ(SemaforoImpresionHtml().system_name(), "/PrintHtmlSema." + std::to_string(::getuid()));
  EXPECT_EQ(IdiomaActual(), -1);
  EXPECT_STREQ(Traduce("Usuarios"), "Usuarios");  // no language yet
  EXPECT_TRUE(ObtenUsuarios().usuarios.empty());
  EXPECT_FALSE(TieneNivelConsulta());
}

TEST_F(Aplicacion, StatusTextsReachTheStatusBarWithTheirProgress) {
  CargaIngles();
  QMainWindow marco;
  marco.setWindowTitle("Setara");
  MarcoEstado estado(&marco);
  TextoEstado(3, 10, "Leyendo ajustes");
  EXPECT_EQ(estado.TextoActual(), "Leyendo ajustes");
  EXPECT_FALSE(estado.Progreso()->isHidden());
  EXPECT_EQ(estado.Progreso()->value(), 3);
  EXPECT_EQ(estado.Progreso()->maximum(), 10);
  EXPECT_EQ(marco.windowTitle(), "Leyendo ajustes");  // the window is not active
  BorraTextoEstado();
  EXPECT_EQ(estado.TextoActual(), "Preparado");
  EXPECT_TRUE(estado.Progreso()->isHidden());
  EXPECT_EQ(marco.windowTitle(), "Setara");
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

TEST_F(Aplicacion, StartUpCreatesTheUsersFileAndTheCompanionToolSkipsTheLogin) {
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
  EXPECT_FALSE(dialogo);
  EXPECT_TRUE(EsSuperusuario());
  EXPECT_EQ(CopiaNombreUsuario(), "NomDef");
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

}  // namespace
