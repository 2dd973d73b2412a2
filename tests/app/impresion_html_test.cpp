#include "app/impresion_html.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/barra_estado.h"
#include "app/host_qt.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "files/pagina_impresion.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// The print lock is shared by every run of the user: tests running side by
// side in other processes must not take it from this one. Each test process
// keeps its lock file in a runtime folder of its own, set before the lock is
// first opened and removed when the process ends.
const std::string& CarpetaCerrojoPropia() {
  static const struct Carpeta {
    std::string ruta;
    Carpeta() {
      char plantilla[] = "/tmp/setara-impresion-XXXXXX";
      if (::mkdtemp(plantilla) != nullptr) ruta = plantilla;
    }
    ~Carpeta() {
      std::error_code ec;
      if (!ruta.empty()) fs::remove_all(ruta, ec);
    }
  } carpeta;
  return carpeta.ruta;
}

// The opener is a script of the test: it writes down the file it was given
// and keeps running until the test lets it go or its folder goes (a viewer
// left behind by a killed run must not outlive the test).
class ImpresionHtml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ASSERT_FALSE(CarpetaCerrojoPropia().empty());
    runtime_.emplace("XDG_RUNTIME_DIR", CarpetaCerrojoPropia().c_str());
    ASSERT_EQ(SemaforoImpresionHtml().system_name(), CarpetaCerrojoPropia() + "/PrintHtmlSema.lock");
    ASSERT_TRUE(EsperaLibre());
    visor_ = dir() / "visor";
    prueba::EscribeFichero(visor_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Registro().string() +
                                       "'\ni=0\nwhile [ ! -e '" + Libera().string() + "' ] && [ -e '" +
                                       Registro().string() +
                                       "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n");
    ::chmod(visor_.c_str(), 0755);
    FijaProgramaAbrirFichero(visor_.string());
    // The reports: XML documents naming a stylesheet beside them.
    prueba::EscribeFichero(dir() / "hoja.xslt",
                           "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                           "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><p>"
                           "<xsl:value-of select=\"informe\"/></p></body></html></xsl:template></xsl:stylesheet>");
    for (const char* nombre : {"ajustes", "faltas"}) {
      prueba::EscribeFichero(dir() / (std::string(nombre) + ".xml"),
                             "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/xsl\" href=\"hoja.xslt\"?>"
                             "<informe>" + std::string(nombre) + "</informe>");
    }
    ajustes_ = (dir() / "ajustes.xml").string();
    faltas_ = (dir() / "faltas.xml").string();
    pagina_ajustes_ = (dir() / "ajustes.html").string() + "\n";
    pagina_faltas_ = (dir() / "faltas.html").string() + "\n";
  }
  void TearDown() override {
    prueba::EscribeFichero(Libera(), "");
    EsperaLibre();
    FijaProgramaAbrirFichero("xdg-open");
    runtime_.reset();
    PruebaConEntorno::TearDown();
  }
  fs::path Registro() const { return dir() / "abiertos"; }
  fs::path Libera() const { return dir() / "libera"; }
  std::string Abiertos() const { return fs::exists(Registro()) ? prueba::LeeFichero(Registro()) : ""; }
  // The worker runs on its own: wait for it a bounded time.
  void EsperaAbiertos(const std::string& esperado) const {
    for (int i = 0; i < 600 && Abiertos() != esperado; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  static bool EsperaLibre() {
    for (int i = 0; i < 600; ++i) {
      if (SemaforoImpresionHtml().Wait(50)) {
        SemaforoImpresionHtml().Release();
        return true;
      }
    }
    return false;
  }
  fs::path visor_;
  std::optional<prueba::VariableEntorno> runtime_;
  std::string ajustes_;
  std::string faltas_;
  // What the opener is handed for each: the page, a line each.
  std::string pagina_ajustes_;
  std::string pagina_faltas_;
};

TEST_F(ImpresionHtml, ASecondJobWaitsForTheViewerOfTheFirst) {
  ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
  EsperaAbiertos(pagina_ajustes_);
  ASSERT_EQ(Abiertos(), pagina_ajustes_);
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].text, "Please wait until current print job has finished.");
  EXPECT_EQ(host().boxes()[0].caption, "Printer busy");
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONINFORMATION);

  prueba::EscribeFichero(Libera(), "");
  ASSERT_TRUE(EsperaLibre());
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_ajustes_ + pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_ajustes_ + pagina_faltas_);
  EXPECT_EQ(host().boxes().size(), 1u);
}

// The print's boxes speak the run's language, their titles too: the busy
// print's, a report whose page cannot be made (told on the window's
// thread) and an opener that opens nothing (told by the job).
TEST_F(ImpresionHtml, ThePrintsBoxesAreTitledInTheRunsLanguage) {
  prueba::ConfiguracionPrueba configuracion;
  TarsyCfg& cfg = configuracion.cfg();
  ASSERT_GT(cfg.InstalaDatosPrograma((fs::path(SETARA_DIR_DATOS) / "programdata").c_str()), 0);
  ASSERT_TRUE(cfg.PreparaDirectorios());
  const fs::path falla = dir() / "falla";
  prueba::EscribeFichero(falla, "#!/bin/sh\nexit 3\n");
  ::chmod(falla.c_str(), 0755);
  const std::string hoja = prueba::LeeFichero(dir() / "hoja.xslt");
  const struct {
    int idioma;
    const char* ocupada;
    const char* espere;
    const char* fallida;
  } casos[] = {
      {9, "Printer busy", "Please wait until current print job has finished.", "Printing failed"},
      {10, "Impresora ocupada", "Espere a que termine la impresión en curso.", "Falla impresión"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.idioma);
    ReiniciaTraductor();
    cfg.SetIdioma(c.idioma);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), c.idioma);
    host().Clear();
    fs::remove(Registro());
    fs::remove(Libera());
    FijaProgramaAbrirFichero(visor_.string());
    ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
    EsperaAbiertos(pagina_ajustes_);
    ImprimeFicheroHtml(faltas_.c_str(), nullptr);
    prueba::EscribeFichero(Libera(), "");
    ASSERT_TRUE(EsperaLibre());

    fs::remove(dir() / "hoja.xslt");
    ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
    ASSERT_TRUE(EsperaLibre());
    prueba::EscribeFichero(dir() / "hoja.xslt", hoja);

    FijaProgramaAbrirFichero(falla.string());
    ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
    for (int i = 0; i < 600 && host().boxes().size() < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(EsperaLibre());
    const auto cajas = host().boxes();
    ASSERT_EQ(cajas.size(), 3u);
    EXPECT_EQ(cajas[0].caption, c.ocupada);
    EXPECT_EQ(cajas[0].text, c.espere);
    EXPECT_EQ(cajas[1].caption, c.fallida);
    EXPECT_EQ(cajas[2].caption, c.fallida);
  }
  ReiniciaTraductor();
}

// An opener that hands the file to a viewer already running returns at once,
// and so does the job.
TEST_F(ImpresionHtml, AnOpenerThatReturnsAtOnceFreesTheNextJob) {
  prueba::EscribeFichero(visor_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + Registro().string() + "'\n");
  ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
  EsperaAbiertos(pagina_ajustes_);
  ASSERT_TRUE(EsperaLibre());
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_ajustes_ + pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_ajustes_ + pagina_faltas_);
  EXPECT_TRUE(host().boxes().empty());
}

// Another run holds the job and is killed while its viewer is still open:
// the job goes with it. The other run is flock(1) holding the same lock file,
// its viewer started without the lock, as ours is.
TEST_F(ImpresionHtml, ARunKilledMidJobBlocksNoLaterJob) {
  const std::string cerrojo = SemaforoImpresionHtml().system_name();
  ASSERT_FALSE(cerrojo.empty());
  std::vector<std::string> args = {"flock", "-o", "-x", cerrojo, visor_.string(), ajustes_.substr(0, ajustes_.size() - 4) + ".html"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t otro = 0;
  ASSERT_EQ(::posix_spawnp(&otro, "flock", nullptr, nullptr, argv.data(), environ), 0);
  struct Mata {
    pid_t pid;
    ~Mata() {
      ::kill(pid, SIGKILL);
      int estado = 0;
      ::waitpid(pid, &estado, 0);
    }
  } mata{otro};
  EsperaAbiertos(pagina_ajustes_);
  ASSERT_EQ(Abiertos(), pagina_ajustes_);
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "Printer busy");

  ::kill(otro, SIGKILL);
  int estado = 0;
  ::waitpid(otro, &estado, 0);
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_ajustes_ + pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_ajustes_ + pagina_faltas_);
  EXPECT_EQ(host().boxes().size(), 1u);
}

// The opener is handed the page the report's stylesheet makes, beside the
// report; a report whose page cannot be made is not opened, the user is told
// why, and the next job runs.
TEST_F(ImpresionHtml, TheOpenerGetsTheStylesheetsPageAndAReportWithoutOneSaysWhy) {
  const std::string hoja = prueba::LeeFichero(dir() / "hoja.xslt");
  fs::remove(dir() / "hoja.xslt");
  ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "Printing failed");
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_NE(host().boxes()[0].text.find("No se encuentra la hoja de estilo"), std::string::npos)
      << host().boxes()[0].text;
  EXPECT_NE(host().boxes()[0].text.find((dir() / "hoja.xslt").string()), std::string::npos) << host().boxes()[0].text;
  ASSERT_TRUE(EsperaLibre());
  EXPECT_EQ(Abiertos(), "");
  EXPECT_FALSE(fs::exists(dir() / "ajustes.html"));

  prueba::EscribeFichero(dir() / "hoja.xslt", hoja);
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_faltas_);
  EXPECT_NE(prueba::LeeFichero(dir() / "faltas.html").find("<p>faltas</p>"), std::string::npos);
  EXPECT_EQ(host().boxes().size(), 1u);
}

// The report's stylesheet is applied by the job, not on the window's thread:
// one that would run for ever leaves the window free, is stopped at its time
// with the reason, nothing is opened, and the next job runs.
TEST_F(ImpresionHtml, AStylesheetThatRunsForEverIsStoppedAwayFromTheWindow) {
  const std::string hoja = prueba::LeeFichero(dir() / "hoja.xslt");
  prueba::EscribeFichero(
      dir() / "hoja.xslt",
      R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
      R"(<xsl:template match="/"><xsl:call-template name="e"/></xsl:template>)"
      R"(<xsl:template name="e"><xsl:param name="n" select="60"/><xsl:if test="$n &gt; 0">)"
      R"(<xsl:call-template name="e"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)"
      R"(<xsl:call-template name="e"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)"
      R"(</xsl:if></xsl:template></xsl:stylesheet>)");
  const LIMITES_PAGINA antes = LimitesPaginaImpresion();
  FijaLimitesPaginaImpresion({std::chrono::milliseconds(1000), antes.memoria});
  ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
  // Back at once, the job still holding the print.
  EXPECT_TRUE(host().boxes().empty());
  const bool libre = SemaforoImpresionHtml().Wait(1);
  if (libre) SemaforoImpresionHtml().Release();
  EXPECT_FALSE(libre);
  for (int i = 0; i < 600 && host().boxes().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(EsperaLibre());
  FijaLimitesPaginaImpresion(antes);
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "Printing failed");
  EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
  EXPECT_NE(host().boxes()[0].text.find("no se puede aplicar: no terminó en 1 s"), std::string::npos)
      << host().boxes()[0].text;
  EXPECT_EQ(Abiertos(), "");

  prueba::EscribeFichero(dir() / "hoja.xslt", hoja);
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_faltas_);
  EXPECT_EQ(host().boxes().size(), 1u);
}

// A stylesheet whose page outgrows the memory (2^26 <p> elements by a
// recursion 26 deep) is refused with the memory it would need, wherever its
// memory runs out: at the print's limit, and at limits that refuse other of
// its allocations (the XPath evaluation's among them), never stopped on a
// signal. Nothing is opened, and the next job runs.
TEST_F(ImpresionHtml, AStylesheetThatOutgrowsTheMemoryAlwaysSaysSo) {
  const std::string hoja = prueba::LeeFichero(dir() / "hoja.xslt");
  prueba::EscribeFichero(
      dir() / "hoja.xslt",
      R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
      R"(<xsl:template match="/"><html><body><xsl:call-template name="p"/></body></html></xsl:template>)"
      R"(<xsl:template name="p"><xsl:param name="n" select="26"/><xsl:choose><xsl:when test="$n &gt; 0">)"
      R"(<xsl:call-template name="p"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)"
      R"(<xsl:call-template name="p"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)"
      R"(</xsl:when><xsl:otherwise><p/></xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>)");
  const LIMITES_PAGINA antes = LimitesPaginaImpresion();
  // The print's own limit, then limits that run out where the transform
  // begins, where the stylesheet's first evaluations are.
  std::vector<std::size_t> limites = {antes.memoria};
  for (std::size_t m = 48 << 10; m < (66 << 10); m += 1201) limites.push_back(m);
  for (const std::size_t memoria : limites) {
    SCOPED_TRACE(testing::Message() << "memory " << memoria);
    host().Clear();
    // Time enough to fill the memory in a sanitized build on a busy machine.
    FijaLimitesPaginaImpresion({std::chrono::minutes(3), memoria});
    ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
    for (int i = 0; i < 4000 && host().boxes().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(EsperaLibre());
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].caption, "Printing failed");
    const std::string mib = std::to_string((memoria + (1u << 20) - 1) >> 20);
    EXPECT_NE(host().boxes()[0].text.find("no se puede aplicar: necesita más de " + mib + " MiB de memoria"),
              std::string::npos)
        << host().boxes()[0].text;
    EXPECT_EQ(Abiertos(), "");
  }
  FijaLimitesPaginaImpresion(antes);

  prueba::EscribeFichero(dir() / "hoja.xslt", hoja);
  host().Clear();
  ImprimeFicheroHtml(faltas_.c_str(), nullptr);
  EsperaAbiertos(pagina_faltas_);
  EXPECT_EQ(Abiertos(), pagina_faltas_);
  EXPECT_TRUE(host().boxes().empty());
}

// A file that is no XML document (the tabulated data's spreadsheet) goes as
// it is.
TEST_F(ImpresionHtml, AFileThatIsNoXmlDocumentGoesAsItIs) {
  const std::string xls = (dir() / "toprint_dt.xls").string();
  prueba::EscribeFichero(xls, "#\t 1\r\n");
  ImprimeFicheroHtml(xls.c_str(), nullptr);
  EsperaAbiertos(xls + "\n");
  EXPECT_EQ(Abiertos(), xls + "\n");
  EXPECT_TRUE(host().boxes().empty());
}

// An opener that does not start, or that finds no program for the page
// (xdg-open's status 3), ends the job at once, and the user is told so and
// where the page is; an opener that ends well says nothing.
TEST_F(ImpresionHtml, AnOpenerThatOpensNothingEndsTheJobSayingWhereThePageIs) {
  const fs::path falla = dir() / "falla";
  prueba::EscribeFichero(falla, "#!/bin/sh\nexit 3\n");
  ::chmod(falla.c_str(), 0755);
  const struct {
    fs::path programa;
    bool aviso;
  } casos[] = {{dir() / "no_existe", true}, {falla, true}, {"true", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.programa.string());
    host().Clear();
    FijaProgramaAbrirFichero(c.programa.string());
    ImprimeFicheroHtml(ajustes_.c_str(), nullptr);
    EXPECT_TRUE(EsperaLibre());
    if (!c.aviso) {
      EXPECT_TRUE(host().boxes().empty());
      continue;
    }
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].text, "Ningún programa ha podido abrir el fichero para imprimir. El fichero está en " +
                                          (dir() / "ajustes.html").string());
    EXPECT_EQ(host().boxes()[0].caption, "Printing failed");
    EXPECT_EQ(host().boxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
  }
}

// The job's failure box comes from its thread while the window pumps its
// status line (a settings export writing its progress): it opens only once
// the pump is over, never inside it, and its OK closes it. Twenty prints in
// a row with no program able to open the page. A box that would hold the
// window for good ends the run instead of hanging it.
TEST_F(ImpresionHtml, TheFailureBoxOfAPrintNeverOpensInsideTheStatusPumpAndItsOkClosesIt) {
  UiHostQt qt;
  platform::UiHost* anterior = platform::SetUiHost(&qt);
  FijaProgramaAbrirFichero((dir() / "no_existe").string());
  const std::string pagina = (dir() / "pagina.html").string();
  prueba::EscribeFichero(pagina, "<html><body>ajustes</body></html>");

  std::mutex m;
  std::condition_variable fin;
  bool terminado = false;
  std::thread guardia([&] {
    std::unique_lock<std::mutex> l(m);
    if (!fin.wait_for(l, std::chrono::minutes(3), [&] { return terminado; })) {
      std::fprintf(stderr, "A print failure box held the window: the run is ended\n");
      std::_Exit(1);
    }
  });

  int vistas = 0;
  int en_bombeo = 0;
  int atascadas = 0;
  QTimer vigia;
  vigia.setInterval(10);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* caja = qobject_cast<QMessageBox*>(w);
      if (caja == nullptr || !caja->isVisible() || caja->windowTitle() != QStringLiteral("Printing failed")) continue;
      const int vueltas = caja->property("vueltas").toInt();
      caja->setProperty("vueltas", vueltas + 1);
      if (vueltas == 0) {
        ++vistas;
        if (BombeoImpresionEnCurso()) ++en_bombeo;
        QTest::mouseClick(caja->button(QMessageBox::Ok), Qt::LeftButton);
      } else if (vueltas == 200) {
        // Two seconds after its OK was pressed: closed by force.
        ++atascadas;
        caja->done(QMessageBox::Ok);
      }
    }
  });
  vigia.start();
  for (int vez = 0; vez < 20; ++vez) {
    SCOPED_TRACE(vez);
    const int antes = vistas;
    ImprimeFicheroHtml(pagina.c_str(), nullptr);
    QElapsedTimer reloj;
    reloj.start();
    // The export's pump first, while the job finds no program.
    while (reloj.elapsed() < 300 && vistas == antes) BombeaMensajesImpresion();
    // Then the window's loop, until the box has come and the job is over.
    while (reloj.elapsed() < 30000 && vistas == antes) QTest::qWait(10);
    ASSERT_EQ(vistas, antes + 1);
    ASSERT_TRUE(EsperaLibre());
  }
  vigia.stop();
  {
    std::lock_guard<std::mutex> l(m);
    terminado = true;
  }
  fin.notify_one();
  guardia.join();
  platform::SetUiHost(anterior);
  EXPECT_EQ(en_bombeo, 0);
  EXPECT_EQ(atascadas, 0);
}

}  // namespace
