#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "core/comunes_mensajes.h"
#include "core/mensajes_ventana.h"
#include "core/servicios_sesion.h"
#include "core/traductor.h"
#include "platform/message_bus.h"
#include "platform/string_table.h"
#include "platform/ui_loop.h"
#include "tests/support/test_support.h"

namespace {

class MainWindowStub : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned, platform::WParam, platform::LParam) override { return 0; }
};

class Avisos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ActivaTraza(true, "traza.txt");
    marca_ = prueba::LeeFichero(dir() / "traza.txt").size();
  }
  // What the trace received since the test began.
  std::string Traza() const { return prueba::LeeFichero(dir() / "traza.txt").substr(marca_); }

  std::size_t marca_ = 0;
};

TEST_F(Avisos, AssertionShowsExpressionLiterallyTracesItAndGoesOn) {
  MainWindowStub main;
  platform::SetMainWindow(main.Create());
  int despues = 0;
  AsercionFallida("fuente.cpp", 12, "a % b && x[0] == '%s'");
  despues = 1;  // execution continues after the report
  EXPECT_EQ(despues, 1);

  auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  const std::string esperado = "tkMsgFILEfuente.cppLINE12\n\nAserción fallida: a % b && x[0] == '%s'";
  EXPECT_EQ(cajas[0].text, esperado);
  EXPECT_EQ(cajas[0].caption, "Setara");
  EXPECT_EQ(cajas[0].style, MB_SYSTEMMODAL | MB_OK | MB_ICONWARNING);
  EXPECT_EQ(cajas[0].owner, main.handle());
  EXPECT_EQ(Traza(), esperado + "\r\n");
}

// The work a loop runs later, kept until the test lets it run.
std::vector<std::function<void()>>& Encargos() {
  static std::vector<std::function<void()>> encargos;
  return encargos;
}
void Encarga(std::function<void()> trabajo) {
  Encargos().push_back(std::move(trabajo));
}

// A report raised while a list fills or paints is traced at once, its box
// waits for the loop after the outermost work, and a place opens one box
// for the run however often the work raises it; outside the work a report
// opens its box as before.
TEST_F(Avisos, AReportDuringListWorkOpensAfterItOncePerPlace) {
  Encargos().clear();
  platform::SetLaterRunner(Encarga);
  {
    TrabajoLista fuera;
    EXPECT_TRUE(EnTrabajoLista());
    for (int vez = 0; vez < 3; ++vez) {
      TrabajoLista dentro;
      AsercionFallida("core/info_ms.cpp", 248, "FALSE");
      AsercionFallida("core/info_ms.cpp", 255, "FALSE");
    }
    // Nothing opens inside the work, nor when an inner work ends.
    EXPECT_TRUE(host().boxes().empty());
    EXPECT_TRUE(Encargos().empty());
  }
  EXPECT_FALSE(EnTrabajoLista());
  const std::string primero = "tkMsgFILEcore/info_ms.cppLINE248\n\nAserción fallida: FALSE";
  const std::string segundo = "tkMsgFILEcore/info_ms.cppLINE255\n\nAserción fallida: FALSE";
  // Every report traced when raised.
  EXPECT_EQ(Traza(), primero + "\r\n" + segundo + "\r\n" + primero + "\r\n" + segundo + "\r\n" + primero + "\r\n" +
                         segundo + "\r\n");
  // Handed to the loop once, and not opened before it runs.
  ASSERT_EQ(Encargos().size(), 1u);
  EXPECT_TRUE(host().boxes().empty());
  auto trabajo = Encargos().front();
  Encargos().clear();
  trabajo();
  ASSERT_EQ(host().boxes().size(), 2u);
  EXPECT_EQ(host().boxes()[0].text, primero);
  EXPECT_EQ(host().boxes()[1].text, segundo);
  EXPECT_EQ(host().boxes()[0].style, MB_SYSTEMMODAL | MB_OK | MB_ICONWARNING);

  // The same places raised by later work open nothing more.
  {
    TrabajoLista otra;
    AsercionFallida("core/info_ms.cpp", 248, "FALSE");
  }
  EXPECT_TRUE(Encargos().empty());
  EXPECT_EQ(host().boxes().size(), 2u);
  // Outside any work a report opens at once.
  AsercionFallida("core/info_ms.cpp", 248, "FALSE");
  EXPECT_EQ(host().boxes().size(), 3u);
  platform::SetLaterRunner(nullptr);
}

TEST_F(Avisos, AssertionMacroReportsOnlyWhenFalse) {
  int x = 3;
  ASERCION(x == 3);
  EXPECT_TRUE(host().boxes().empty());
  ASERCION(x == 4);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("\nAserción fallida: x == 4"), std::string::npos);
}

// The build machine's folders never reach a report: a source is named from
// the root of the tree, whether the test or the library made the report.
TEST_F(Avisos, AssertionTextsNameTheSourceFromTheTreeRoot) {
  ASERCION(1 + 1 == 3);
  CargaCadena(65000);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[0].rfind("tkMsgFILEtests/core/avisos_test.cppLINE", 0), 0u) << cajas[0];
  EXPECT_EQ(cajas[1].rfind("tkMsgFILEcore/avisos.cppLINE", 0), 0u) << cajas[1];
}

TEST_F(Avisos, SwitchFailureNamesItself) {
  SwitchFallido("a.cpp", 7);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"tkMsgFILEa.cppLINE7\nswitch-case fallido"});
}

TEST_F(Avisos, IdMessageShowsOnlyTheMessageButTracesTheHeaderToo) {
  platform::SetStringResource(9001, "Valor %d fuera de %s");
  MensajeFicheroLineaId("f.cpp", 3, 9001, 7, "rango");
  platform::RemoveStringResource(9001);  // the string table is the whole process's
  auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].text, "Valor 7 fuera de rango");
  EXPECT_EQ(cajas[0].owner, platform::kNoWindow);
  EXPECT_EQ(cajas[0].style, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(Traza(), "MESSAGEBOX===> tkMsgFILEf.cppLINE3\nValor 7 fuera de rango\r\n");
}

TEST_F(Avisos, LineAndFieldMessagesLeaveNoTrace) {
  platform::SetStringResource(9002, "Campo %s mal");
  MensajeLineaCampoId(4, 2, 9002, "X");
  platform::RemoveStringResource(9002);
  MensajeLineaCampo(5, 1, "texto con % suelto");
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{"tkMsgLINE4FIELD2\nCampo X mal",
                                                     "tkMsgLINE5FIELD1\ntexto con % suelto"}));
  EXPECT_EQ(Traza(), "");
}

TEST_F(Avisos, MessageBoxIsTracedAndAnsweredWithoutBlocking) {
  host().QueueAnswer(IDCANCEL);  // not offered by an OK box: the default answers
  EXPECT_EQ(MensajeBox("Hola %d", 5), IDOK);
  auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_EQ(cajas[0].style, MB_SYSTEMMODAL | MB_ICONINFORMATION);
  EXPECT_EQ(Traza(), "MESSAGEBOX===> Hola 5\r\n");
}

TEST_F(Avisos, FinishedTextIsShownUnchanged) {
  EXPECT_EQ(MensajeBoxCadena("100% %s %d"), 0);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"100% %s %d"});
}

TEST_F(Avisos, ReadOnlyMessageNamesTheFile) {
  MensajeSoloLectura("/tmp/a.txt");
  EXPECT_EQ(TextosCajas(),
            std::vector<std::string>{"No se puede escribir en el fichero /tmp/a.txt\n\t¿Es de solo lectura?"});
}

// After a failed write the box says read only only for a file its owner may
// not write refused as such (judged by its mode bits: the tests run as the
// superuser); any other failure is left to the caller, with nothing shown.
TEST_F(Avisos, AFailedWriteIsSaidReadOnlyOnlyForAFileItsOwnerMayNotWrite) {
  const std::string protegido = (dir() / "protegido.txt").string();
  const std::string escribible = (dir() / "escribible.txt").string();
  prueba::EscribeFichero(protegido, "x");
  prueba::EscribeFichero(escribible, "x");
  ASSERT_EQ(::chmod(protegido.c_str(), 0444), 0);
  const struct {
    const char* nombre;
    std::string path;
    int error;
    bool solo_lectura;
  } casos[] = {
      {"refused, read only", protegido, EACCES, true},
      {"another reason, read only", protegido, ENOSPC, false},
      {"refused, writable", escribible, EACCES, false},
      {"refused, missing", (dir() / "falta.txt").string(), EACCES, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    EXPECT_EQ(MensajeSiSoloLectura(c.path, c.error), c.solo_lectura);
    EXPECT_EQ(TextosCajas(), c.solo_lectura ? std::vector<std::string>{"No se puede escribir en el fichero " + c.path +
                                                                       "\n\t¿Es de solo lectura?"}
                                            : std::vector<std::string>{});
  }
}

TEST_F(Avisos, MissingStringIsReportedAndGivesPlaceholder) {
  EXPECT_STREQ(CargaCadena(411), "tkMsgFILE%sLINE%d");
  EXPECT_TRUE(host().boxes().empty());

  EXPECT_STREQ(CargaCadena(65000), "NO CARGADA");
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("No carga cadena"), std::string::npos);

  char destino[16] = "intacto";
  CargaCadenaEn(destino, sizeof destino, 65000);
  EXPECT_STREQ(destino, "intacto");
  EXPECT_NE(host().boxes().back().text.find("No carga cadena:id_cad=65000"), std::string::npos);

  CargaCadenaEn(destino, 6, 409);  // cut to the destination
  EXPECT_STREQ(destino, "Enter");
}

TEST_F(Avisos, ErrorVerboseWithCodeZero) {
  ErrorVerbose(0, "x.cpp", 1, false);
  EXPECT_EQ(Traza(), "\t+ErrorVerbose()\r\n");
  EXPECT_TRUE(host().boxes().empty());
  ErrorVerbose(0, nullptr, 1, true);
  EXPECT_EQ(Traza(), "\t+ErrorVerbose()\r\n\t+ErrorVerbose()\r\nGetLastError() devuelve cero, no error\r\n");
}

// The system's text, in the program's words (no language is loaded here:
// its Spanish source), then the place.
TEST_F(Avisos, ErrorVerboseShowsSystemTextAndPosition) {
  ErrorVerbose(ENOENT, "x.cpp", 9, false);
  auto cajas = host().boxes();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_EQ(cajas[0].text, "No existe el fichero o la carpeta, GetLastError=2");
  EXPECT_EQ(cajas[0].caption, "Error");
  EXPECT_EQ(cajas[1].text, "tkMsgFILEx.cppLINE9");
  std::string traza = Traza();
  EXPECT_NE(traza.find("No existe el fichero o la carpeta, GetLastError=2\n\r\n"), std::string::npos);
  EXPECT_NE(traza.find("\tfichero:x.cpp, linea:9\n\r\n"), std::string::npos);
  EXPECT_NE(traza.find("\t-ErrorVerbose()\r\n"), std::string::npos);

  host().Clear();
  ErrorVerbose(ENOENT, nullptr, 0, true);  // silent: traced only
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_NE(Traza().find("No existe el fichero o la carpeta (error=2)"), std::string::npos);
}

// The reasons the system gives for a failed read, write or folder are said
// in the run's language, whatever the system's locale: in English the
// system's own words, in Spanish the program's. In the boxes that carry
// them too: the system's error, a write refused.
TEST_F(Avisos, TheSystemsReasonsAreSaidInTheRunsLanguage) {
  prueba::ConfiguracionPrueba configuracion;
  TarsyCfg& cfg = configuracion.cfg();
  ASSERT_GT(cfg.InstalaDatosPrograma((std::filesystem::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
  ASSERT_TRUE(cfg.PreparaDirectorios());
  const struct {
    int error;
    const char* espanol;
  } casos[] = {
      {EFBIG, "Fichero demasiado grande"},
      {ENOSPC, "No queda espacio en el dispositivo"},
      {EROFS, "Sistema de ficheros de solo lectura"},
      {EACCES, "Permiso denegado"},
      {ENOENT, "No existe el fichero o la carpeta"},
      {EEXIST, "El fichero ya existe"},
      {ENOTDIR, "No es una carpeta"},
      {ELOOP, "Demasiados niveles de enlaces simbólicos"},
      {EMLINK, "Demasiados enlaces"},
      {EDQUOT, "Cuota de disco superada"},
      {EIO, "Error de entrada/salida"},
      {ENAMETOOLONG, "Nombre de fichero demasiado largo"},
      {ECONNREFUSED, "Conexión rehusada"},
  };
  for (const int idioma : {9, 10}) {
    SCOPED_TRACE(idioma);
    ReiniciaTraductor();
    cfg.SetIdioma(idioma);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), idioma);
    for (const auto& c : casos) {
      SCOPED_TRACE(c.error);
      const std::string esperado = idioma == 9 ? std::string(std::strerror(c.error)) : c.espanol;
      EXPECT_EQ(MotivoSistema(c.error), esperado);
      EXPECT_EQ(MotivoFalloEscritura(c.error), esperado);
    }
    host().Clear();
    ErrorVerbose(ENOSPC, nullptr, 0, false);
    ErrorVerbose(EROFS, nullptr, 0, false, "/casa/ajustes.xml");
    EXPECT_EQ(TextosCajas(), (std::vector<std::string>{
                                 (idioma == 9 ? "No space left on device" : "No queda espacio en el dispositivo") +
                                     std::string(" (error=28)"),
                                 std::string("/casa/ajustes.xml: ") +
                                     (idioma == 9 ? "Read-only file system" : "Sistema de ficheros de solo lectura") +
                                     " (error=30)"}));
  }
  // A code the program keeps no words for is the system's.
  EXPECT_EQ(MotivoSistema(ENOTSOCK), std::strerror(ENOTSOCK));
  ReiniciaTraductor();
}

TEST_F(Avisos, CommsFailureDialog) {
  MensajeFalloComms("", "detalles");
  EXPECT_TRUE(host().failure_dialogs().empty());
  EXPECT_EQ(Traza(), "");

  MensajeFalloComms("Sin respuesta", "linea 1@ puerto\nlinea 2");
  auto dialogos = host().failure_dialogs();
  ASSERT_EQ(dialogos.size(), 1u);
  EXPECT_EQ(dialogos[0].message, "Sin respuesta");
  EXPECT_EQ(dialogos[0].details, "linea 1, puerto\r\nlinea 2");
  EXPECT_NE(Traza().find("MensajeFalloComms\r\nSin respuesta\r\nlinea 1@ puerto\nlinea 2\r\n"), std::string::npos);

  MensajeFalloComms("Otro", "");
  EXPECT_EQ(host().failure_dialogs().back().details, "");
}

TEST_F(Avisos, WarningsFollowTheConfiguredLevels) {
  struct Caso {
    uint32_t aviso, registro, categoria;
    bool caja, traza;
  };
  const Caso casos[] = {
      {0, 0, 0xFFFFFFFFu, true, true},         // category -1 always shows and traces
      {0x4, 0xFFFFFFFFu, 0x4, true, true},     // shares a bit; top bit of logging set
      {0x4, 0x7FFFFFFFu, 0x2, false, false},   // no shared bit; logging top bit clear
      {0x0, 0x80000000u, 0x1, false, true},
  };
  for (const Caso& c : casos) {
    host().Clear();
    std::size_t antes = Traza().size();
    FijaNivelesAviso(c.aviso, c.registro, "2.14.0.3");
    EXPECT_EQ(MensajeAviso(true, c.categoria, "/src/dir/avisos.cpp", 77, "cuidado %d", 1), 0);
    EXPECT_EQ(host().boxes().size(), c.caja ? 1u : 0u) << c.categoria;
    if (c.caja) {
      EXPECT_EQ(host().boxes()[0].caption, "Warning");
    }
    std::string nuevo = Traza().substr(antes);
    EXPECT_EQ(nuevo, c.traza ? "Warning@avisos.cpp/77 (v2.14.0.3) --> cuidado 1 \r\n" : "") << c.categoria;
  }
  host().Clear();
  EXPECT_EQ(MensajeAviso(false, 0xFFFFFFFFu, "a", 1, "x"), 0);
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(Avisos, TraceLevelWritesOnlySharedCategories) {
  FijaNivelesAviso(0, 0x10, "1");
  TrazaNivel(0x01, "no");
  TrazaNivel(0x10, "si %d", 2);
  EXPECT_EQ(Traza(), "si 2\r\n");
}

TEST_F(Avisos, AddressCheckRefusesNull) {
  int x = 0;
  EXPECT_TRUE(CompruebaDireccion("a.cpp", 1, &x, 4));
  EXPECT_FALSE(CompruebaDireccion("a.cpp", 2, nullptr, 4));
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_NE(host().boxes()[0].text.find("Dirección no válida: lp="), std::string::npos);
  EXPECT_NE(host().boxes()[0].text.find("nBytes=4\nfile=a.cpp line=2"), std::string::npos);
}

// The status line as the main window gets it: each text, in order.
class MarcoConEstado : public platform::Window {
 public:
  platform::LResult HandleMessage(unsigned id, platform::WParam w, platform::LParam) override {
    if (id == WM_TEXTO_ESTADO) textos.emplace_back(reinterpret_cast<const char*>(w));
    return 0;
  }
  std::vector<std::string> textos;
};

// Notes, for each box and failure dialog, the last status text the window
// had when it opened.
class HostQueMiraEstado : public platform::RecordingUiHost {
 public:
  explicit HostQueMiraEstado(const MarcoConEstado* marco) : marco_(marco) {}
  int ShowMessageBox(const platform::MessageBoxRequest& r) override {
    Mira();
    return RecordingUiHost::ShowMessageBox(r);
  }
  void ShowFailureDialog(const platform::FailureDialogRequest& r) override {
    Mira();
    RecordingUiHost::ShowFailureDialog(r);
  }
  std::vector<std::string> vistos;

 private:
  void Mira() { vistos.push_back(marco_->textos.empty() ? "(nada)" : marco_->textos.back()); }
  const MarcoConEstado* marco_;
};

// A box that tells a failure carries the warning icon (a system error's the
// error icon) and is met with the status line cleared: the progress of the
// work that failed is not left under it. A notice keeps the information
// icon and a question the progress, whose work its answer may go on with.
TEST_F(Avisos, AFailureBoxCarriesItsIconAndClearsTheProgressFirst) {
  MarcoConEstado marco;
  platform::SetMainWindow(marco.Create());
  HostQueMiraEstado mira(&marco);
  platform::UiHost* anterior = platform::SetUiHost(&mira);
  const std::string solo_lectura = (dir() / "solo.txt").string();
  const struct {
    const char* nombre;
    std::function<void()> caja;
    unsigned icono;
    bool fallo;
  } casos[] = {
      {"notice", [] { MensajeBox("%s", "Ajustes exportados"); }, MB_ICONINFORMATION, false},
      {"failure", [] { MensajeFallo("%s", "Falla envío ajustes"); }, MB_ICONWARNING, true},
      {"read only", [&] { MensajeSoloLectura(solo_lectura.c_str()); }, MB_ICONWARNING, true},
      {"failed write", [&] { MensajeFalloEscritura(solo_lectura, ENOSPC, "No se puede exportar", nullptr, 0); },
       MB_ICONERROR, true},
      {"system error", [] { ErrorVerbose(ENOENT, nullptr, 0, false); }, MB_ICONERROR, true},
      {"assertion", [] { AsercionFallida("a.cpp", 3, "x != 0"); }, MB_ICONWARNING, true},
      {"file line", [] { MensajeLineaCampo(4, 2, "Campo mal"); }, MB_ICONWARNING, true},
      {"built elsewhere",
       [] {
         platform::MessageBoxRequest r;
         r.text = "Los modelos son incompatibles";
         r.style = MB_OK | MB_ICONWARNING;
         MuestraCajaMensaje(r);
       },
       MB_ICONWARNING, true},
      {"question",
       [] {
         platform::MessageBoxRequest r;
         r.text = "¿Confiar en el certificado?";
         r.style = MB_YESNO | MB_ICONWARNING;
         MuestraCajaMensaje(r);
       },
       MB_ICONWARNING, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    mira.Clear();
    mira.vistos.clear();
    TextoEstado(4, 8, "Enviando ajustes");
    c.caja();
    const auto cajas = mira.boxes();
    ASSERT_FALSE(cajas.empty());
    EXPECT_EQ(cajas[0].style & MB_ICONMASK, c.icono) << cajas[0].text;
    ASSERT_EQ(mira.vistos.size(), cajas.size());
    EXPECT_EQ(mira.vistos[0], c.fallo ? "" : ".4:8Enviando ajustes");
  }
  // The communications-failure dialog is a failure's too.
  mira.vistos.clear();
  TextoEstado(4, 8, "Pet.ajustes");
  MensajeFalloComms("No se obtiene identificador", "detalles");
  ASSERT_EQ(mira.failure_dialogs().size(), 1u);
  EXPECT_EQ(mira.vistos, std::vector<std::string>{""});
  platform::SetUiHost(anterior);
}

}  // namespace
