// The page a print makes of a document: the document's own stylesheet
// applied, written beside it as ".html", the document untouched; and every
// way the page cannot be made said, never taken for a page.
#include "files/pagina_impresion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/transformacion/transformacion_pagina.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kHojaPrograma = fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/locappdat/xml/docvantor.xslt";

constexpr const char* kAjustes = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="docvantor.xslt"?>
<docvantor>
<model>LPDF72000F010203</model>
<settings><sgroup id="AJS"><name>Ajustes</name><sgroup id="PROT"><name>Protección</name>)"
                                 R"(<setting id="HAB"><name>Habilitación</name><value type="BOOL" tvalue="SI">1</value></setting>)"
                                 R"(<setting id="ARR"><name>Arranque &amp; disparo</name>)"
                                 R"(<value type="FLOAT" tvalue="0.500" tunits="A">0.500000</value></setting>)"
                                 R"(</sgroup></sgroup></settings>
</docvantor>
)";

// A stylesheet that runs for ever: each call calls itself twice, 2^60 calls.
constexpr const char* kHojaExponencial =
    R"x(<?xml version="1.0"?><xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)x"
    R"x(<xsl:template match="/"><xsl:call-template name="e"/></xsl:template>)x"
    R"x(<xsl:template name="e"><xsl:param name="n" select="60"/><xsl:if test="$n &gt; 0">)x"
    R"x(<xsl:call-template name="e"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)x"
    R"x(<xsl:call-template name="e"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)x"
    R"x(</xsl:if></xsl:template></xsl:stylesheet>)x";

// A stylesheet whose page outgrows any memory: 2^26 <p> elements by a
// recursion 26 deep.
constexpr const char* kHojaDesbordante =
    R"x(<?xml version="1.0"?><xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)x"
    R"x(<xsl:template match="/"><html><body><xsl:call-template name="p"/></body></html></xsl:template>)x"
    R"x(<xsl:template name="p"><xsl:param name="n" select="26"/><xsl:choose><xsl:when test="$n &gt; 0">)x"
    R"x(<xsl:call-template name="p"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)x"
    R"x(<xsl:call-template name="p"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>)x"
    R"x(</xsl:when><xsl:otherwise><p/></xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>)x";

// A stylesheet whose text doubles at each call, 2^64 characters, and
// whose page is the text's length.
constexpr const char* kHojaTextoDoblado =
    R"x(<?xml version="1.0"?><xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)x"
    R"x(<xsl:template match="/"><xsl:call-template name="d"/></xsl:template>)x"
    R"x(<xsl:template name="d"><xsl:param name="s" select="'x'"/><xsl:param name="n" select="64"/>)x"
    R"x(<xsl:choose><xsl:when test="$n &gt; 0"><xsl:call-template name="d">)x"
    R"x(<xsl:with-param name="s" select="concat($s, $s)"/><xsl:with-param name="n" select="$n - 1"/>)x"
    R"x(</xsl:call-template></xsl:when><xsl:otherwise><html><xsl:value-of select="string-length($s)"/></html>)x"
    R"x(</xsl:otherwise></xsl:choose></xsl:template></xsl:stylesheet>)x";

// What the page's program answers a request, and how it ended.
struct FinPrograma {
  std::string respuesta;
  int estado = -1;
};

// The program run on the request; with limite_kib, under that limit on its
// address space, set by a shell as a user's "ulimit -v" sets it.
FinPrograma EjecutaProgramaPagina(const std::string& peticion,
                                  const std::string& programa = SETARA_PROGRAMA_PAGINA_IMPRESION,
                                  unsigned long limite_kib = 0) {
  FinPrograma fin;
  int entrada[2];
  int salida[2];
  if (::pipe2(entrada, O_CLOEXEC) != 0) return fin;
  if (::pipe2(salida, O_CLOEXEC) != 0) {
    ::close(entrada[0]);
    ::close(entrada[1]);
    return fin;
  }
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, entrada[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&acciones, salida[1], STDOUT_FILENO);
  const std::string kib = std::to_string(limite_kib);
  std::vector<char*> argv = {const_cast<char*>(programa.c_str()), nullptr};
  if (limite_kib != 0) {
    argv = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
            const_cast<char*>("ulimit -v \"$1\" && exec \"$0\""), const_cast<char*>(programa.c_str()),
            const_cast<char*>(kib.c_str()), nullptr};
  }
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  ::close(entrada[0]);
  ::close(salida[1]);
  if (error != 0) {
    ::close(entrada[1]);
    ::close(salida[0]);
    return fin;
  }
  // The request is small: the program reads it whole before it answers.
  const bool enviada = ::write(entrada[1], peticion.data(), peticion.size()) == static_cast<ssize_t>(peticion.size());
  ::close(entrada[1]);
  // A program that neither answers nor ends in two minutes is a fault too.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    pollfd p{salida[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buffer[4096];
      const ssize_t n = ::read(salida[0], buffer, sizeof buffer);
      if (n <= 0) break;
      fin.respuesta.append(buffer, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(salida[0]);
  ::waitpid(pid, &fin.estado, 0);
  if (!enviada) fin.estado = -1;
  return fin;
}

// The page's settings rows, in order: each cell's text by its class.
std::vector<std::map<std::string, std::string>> FilasAjustes(const fs::path& html) {
  std::vector<std::map<std::string, std::string>> filas;
  for (const auto& f : prueba::FilasTablaHtml(prueba::LeeFichero(html))) {
    if (f.count("nombre") != 0) filas.push_back(f);
  }
  return filas;
}

class PaginaImpresion : public prueba::PruebaConEntorno {
 protected:
  fs::path Documento(const std::string& texto, const std::string& nombre = "toprint_ajs.xml") {
    const fs::path p = dir() / nombre;
    prueba::EscribeFichero(p, texto);
    return p;
  }
  void HojaDelPrograma() { fs::copy_file(kHojaPrograma, dir() / "docvantor.xslt"); }
};

TEST_F(PaginaImpresion, ASettingsDocumentBecomesThePageOfItsStylesheetBesideIt) {
  HojaDelPrograma();
  const fs::path xml = Documento(kAjustes);
  std::string html;
  std::string error;
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  EXPECT_EQ(html, (dir() / "toprint_ajs.html").string());
  EXPECT_TRUE(error.empty());
  const auto filas = FilasAjustes(html);
  ASSERT_EQ(filas.size(), 2u) << prueba::LeeFichero(html);
  EXPECT_EQ(filas[0].at("nombre"), "Habilitación");
  EXPECT_NE(filas[0].at("valor").find("SI"), std::string::npos);
  EXPECT_EQ(filas[1].at("nombre"), "Arranque & disparo");
  EXPECT_EQ(filas[1].at("valor"), "0.500");
  EXPECT_EQ(filas[1].at("unidades"), "A");
  EXPECT_NE(prueba::LeeFichero(html).find("<title>Ajustes LPDF72000F010203</title>"), std::string::npos);
  // The document stays as it was written.
  EXPECT_EQ(prueba::LeeFichero(xml), kAjustes);

  // A second print replaces the page.
  std::string texto = kAjustes;
  texto.replace(texto.find("0.500\""), 5, "0.750");
  Documento(texto);
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  EXPECT_EQ(FilasAjustes(html).at(1).at("valor"), "0.750");
}

TEST_F(PaginaImpresion, OnlyXmlDocumentsAreMadeIntoPages) {
  for (const char* p : {"/a/toprint_ajs.xml", "toprint_suc.XML", "x.Xml"}) EXPECT_TRUE(EsDocumentoImpresionXML(p)) << p;
  for (const char* p : {"/a/toprint_dt.xls", "/a/xml", "/a.xml/b.txt", ""}) EXPECT_FALSE(EsDocumentoImpresionXML(p)) << p;
}

// Every way the page cannot be made gives the reason and no page.
TEST_F(PaginaImpresion, ADocumentOrStylesheetThatCannotGiveAPageSaysWhy) {
  const std::string sin_pi = std::string(kAjustes).erase(std::string(kAjustes).find("<?xml-stylesheet"),
                                                         std::string(kAjustes).find("<docvantor>") -
                                                             std::string(kAjustes).find("<?xml-stylesheet"));
  auto con_hoja = [](const std::string& href) {
    std::string t = kAjustes;
    t.replace(t.find("docvantor.xslt"), 14, href);
    return t;
  };
  const std::string xsl_cabecera =
      R"(<?xml version="1.0"?><xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";
  struct Caso {
    const char* que;
    std::string documento;
    std::string hoja;  // written as "hoja.xslt" when not empty
    std::string dice;
  };
  const std::vector<Caso> casos = {
      {"not XML", "<docvantor><model>", "", "No se puede leer"},
      {"no stylesheet named", sin_pi, "", "no nombra hoja de estilo"},
      {"stylesheet missing", con_hoja("hoja.xslt"), "", "No se encuentra la hoja de estilo"},
      {"stylesheet on the network", con_hoja("http://127.0.0.1:9/hoja.xslt"), "", "No se encuentra la hoja de estilo"},
      {"stylesheet not XML", con_hoja("hoja.xslt"), "<xsl:stylesheet", "no es válida"},
      {"stylesheet not XSLT", con_hoja("hoja.xslt"), "<html><body/></html>", "no es válida"},
      {"stylesheet with a bad expression", con_hoja("hoja.xslt"),
       xsl_cabecera + R"(<xsl:template match="/"><xsl:value-of select="(("/></xsl:template></xsl:stylesheet>)",
       "no es válida"},
      {"stylesheet that stops", con_hoja("hoja.xslt"),
       xsl_cabecera + R"(<xsl:template match="/"><xsl:message terminate="yes">alto</xsl:message></xsl:template>)"
                      R"(</xsl:stylesheet>)",
       "no se puede aplicar"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove(dir() / "hoja.xslt");
    fs::remove(dir() / "toprint_ajs.html");
    if (!c.hoja.empty()) prueba::EscribeFichero(dir() / "hoja.xslt", c.hoja);
    const fs::path xml = Documento(c.documento);
    std::string html = "antes";
    std::string error;
    EXPECT_FALSE(PaginaImpresionXML(xml.string(), nullptr, &html, &error));
    EXPECT_NE(error.find(c.dice), std::string::npos) << error;
    EXPECT_TRUE(html.empty());
    EXPECT_FALSE(fs::exists(dir() / "toprint_ajs.html"));
  }
}

// A value or option whose text neither the profile nor the languages have
// (the translator's "<<<<..." and the option list's "<<!!op=...") prints as
// its number; the document keeps its texts.
TEST_F(PaginaImpresion, AValueWithoutItsTextPrintsAsItsNumber) {
  HojaDelPrograma();
  std::string texto = kAjustes;
  texto.insert(texto.find("</sgroup></sgroup>"),
               R"x(<setting id="MAG"><name>Magnitud de usuario</name><enum id="0">)x"
               R"x(<eval id="Intensidad fase A">1</eval><eval id="&lt;&lt;&lt;&lt;(ausente)SA=0X000820&gt;&gt;&gt;&gt;">2080</eval>)x"
               R"x(</enum><value type="UINT" tvalue="&lt;&lt;&lt;&lt;(ausente)SA=0X000820&gt;&gt;&gt;&gt;">2080</value></setting>)x"
               R"x(<setting id="OP"><name>Opción</name><value type="UINT" tvalue="&lt;&lt;!!op=7 &gt;&gt;">7</value></setting>)x");
  const fs::path xml = Documento(texto);
  std::string html;
  std::string error;
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  const std::string pagina = prueba::LeeFichero(html);
  EXPECT_EQ(pagina.find("&lt;&lt;"), std::string::npos) << pagina;
  std::map<std::string, std::map<std::string, std::string>> por_nombre;
  for (const auto& f : FilasAjustes(html)) por_nombre[f.at("nombre")] = f;
  EXPECT_EQ(por_nombre["Magnitud de usuario"]["valor"], "2080");
  EXPECT_NE(por_nombre["Magnitud de usuario"]["limites"].find("2080 = 2080"), std::string::npos);
  EXPECT_NE(por_nombre["Magnitud de usuario"]["limites"].find("1 = Intensidad fase A"), std::string::npos);
  EXPECT_EQ(por_nombre["Opción"]["valor"], "7");
  EXPECT_EQ(prueba::LeeFichero(xml), texto);
}

// The document's entities stay references: a file an entity names is never
// read into the page, and no DTD is fetched.
TEST_F(PaginaImpresion, TheDocumentsExternalEntitiesAreNotRead) {
  HojaDelPrograma();
  prueba::EscribeFichero(dir() / "secreto.txt", "SECRETO");
  std::string texto = kAjustes;
  texto.insert(texto.find("<docvantor>"),
               "<!DOCTYPE docvantor [<!ENTITY sec SYSTEM \"secreto.txt\">]>\n");
  texto.replace(texto.find("Habilitación"), std::string("Habilitación").size(), "&sec;");
  const fs::path xml = Documento(texto);
  std::string html;
  std::string error;
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  EXPECT_EQ(prueba::LeeFichero(html).find("SECRETO"), std::string::npos);
}

// A stylesheet is a file the user can replace: it reads no file but the
// document being printed and itself. Another file, named by document(), an
// import or an include, ends the page with the reason; nothing of it reaches
// a page.
TEST_F(PaginaImpresion, TheStylesheetReadsNoFileButTheDocumentAndItself) {
  prueba::EscribeFichero(dir() / "ajeno.xml", "<ajeno>AJENO</ajeno>");
  prueba::EscribeFichero(dir() / "otra.xslt",
                         R"x(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)x"
                         R"x(<xsl:template name="otra">AJENO</xsl:template></xsl:stylesheet>)x");
  const std::string ajeno = (dir() / "ajeno.xml").string();
  auto hoja = [](const std::string& arriba, const std::string& cuerpo) {
    return R"x(<?xml version="1.0" encoding="UTF-8"?>)x"
           R"x(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:t="urn:t">)x" +
           arriba + R"x(<t:tabla><t:fila>PROPIA</t:fila></t:tabla><xsl:template match="/"><html><body>)x" + cuerpo +
           "</body></html></xsl:template></xsl:stylesheet>";
  };
  struct Caso {
    const char* que;
    std::string hoja;
    const char* dice;  // null: the page is made
    const char* muestra;
  };
  const std::vector<Caso> casos = {
      {"another file beside it", hoja("", R"x(<xsl:copy-of select="document('ajeno.xml')"/>)x"), "no se puede aplicar",
       "ajeno.xml"},
      {"another file by its path", hoja("", "<xsl:copy-of select=\"document('" + ajeno + "')\"/>"),
       "no se puede aplicar", "ajeno.xml"},
      {"another file by its address", hoja("", "<xsl:copy-of select=\"document('file://" + ajeno + "')\"/>"),
       "no se puede aplicar", "ajeno.xml"},
      {"another file through the document's folder",
       hoja("", R"x(<xsl:copy-of select="document('../)x" + dir().filename().string() + R"x(/ajeno.xml', /)"/>)x"),
       "no se puede aplicar", "ajeno.xml"},
      {"an include", hoja(R"x(<xsl:include href="otra.xslt"/>)x", ""), "no es válida", "otra.xslt"},
      {"an import", hoja(R"x(<xsl:import href="otra.xslt"/>)x", ""), "no es válida", "otra.xslt"},
      // Its own tables, and the document itself, are read.
      {"itself", hoja("", R"x(<p><xsl:value-of select="document('')//t:fila"/></p>)x"), nullptr, "PROPIA"},
      {"the document", hoja("", R"x(<p><xsl:value-of select="document('toprint_ajs.xml')//model"/></p>)x"), nullptr,
       "LPDF72000F010203"},
  };
  std::string texto = kAjustes;
  texto.replace(texto.find("docvantor.xslt"), 14, "hoja.xslt");
  const fs::path xml = Documento(texto);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    fs::remove(dir() / "toprint_ajs.html");
    prueba::EscribeFichero(dir() / "hoja.xslt", c.hoja);
    std::string html;
    std::string error;
    const bool hecha = PaginaImpresionXML(xml.string(), nullptr, &html, &error);
    if (c.dice == nullptr) {
      ASSERT_TRUE(hecha) << error;
      EXPECT_NE(prueba::LeeFichero(html).find(c.muestra), std::string::npos) << prueba::LeeFichero(html);
      continue;
    }
    EXPECT_FALSE(hecha);
    EXPECT_NE(error.find(c.dice), std::string::npos) << error;
    EXPECT_NE(error.find(c.muestra), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir() / "toprint_ajs.html"));
  }
}

// A stylesheet that would run for ever or fill the memory is stopped at the
// limits, with the reason; the page it was making is not written, and the
// next page is made as ever.
TEST_F(PaginaImpresion, AStylesheetThatRunsTooLongOrTakesTooMuchIsStopped) {
  const std::string cabecera =
      R"x(<?xml version="1.0"?><xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)x";
  struct Caso {
    const char* que;
    std::string hoja;
    LIMITES_PAGINA limites;
    const char* dice;
  };
  std::string anidada = "count(//*)";
  for (int i = 0; i < 9; ++i) anidada = "count(//*[" + anidada + " &gt; 0])";
  const auto rapido = LIMITES_PAGINA{std::chrono::milliseconds(300), std::size_t{256} << 20};
  const auto escaso = LIMITES_PAGINA{std::chrono::seconds(120), std::size_t{16} << 20};
  const std::vector<Caso> casos = {
      {"an exponential template", kHojaExponencial, rapido, "no terminó en 1 s"},
      // One expression that walks the document's elements to the tenth power.
      {"one endless expression",
       cabecera + R"x(<xsl:template match="/"><xsl:value-of select=")x" + anidada + R"x("/>)x"
                  R"x(</xsl:template></xsl:stylesheet>)x",
       rapido, "no terminó en 1 s"},
      {"a text doubled", kHojaTextoDoblado, escaso, "necesita más de 16 MiB de memoria"},
  };
  std::string texto = kAjustes;
  texto.replace(texto.find("docvantor.xslt"), 14, "hoja.xslt");
  const fs::path xml = Documento(texto);
  const LIMITES_PAGINA antes = LimitesPaginaImpresion();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    prueba::EscribeFichero(dir() / "hoja.xslt", c.hoja);
    FijaLimitesPaginaImpresion(c.limites);
    std::string html;
    std::string error;
    EXPECT_FALSE(PaginaImpresionXML(xml.string(), nullptr, &html, &error));
    FijaLimitesPaginaImpresion(antes);
    EXPECT_NE(error.find("no se puede aplicar: " + std::string(c.dice)), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir() / "toprint_ajs.html"));
  }
  fs::copy_file(kHojaPrograma, dir() / "hoja.xslt", fs::copy_options::overwrite_existing);
  std::string html;
  std::string error;
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  EXPECT_EQ(FilasAjustes(html).size(), 2u);
}

// Wherever the memory runs out, the page's program answers that it did and
// ends cleanly, never on a signal: its libraries have paths that would use
// a refused block without a look (XPath evaluation among them). The
// stylesheet's page outgrows any limit; each limit here refuses another of
// its allocations (from the stylesheet's reading to the page's tree), with
// and without parameters, and one the limit of a print.
TEST_F(PaginaImpresion, TheProgramSaysThePageNeedsMoreMemoryWhereverItRunsOut) {
  const fs::path xml = Documento("<?xml version=\"1.0\"?><informe>x</informe>", "informe.xml");
  prueba::EscribeFichero(dir() / "hoja.xslt", kHojaDesbordante);
  std::vector<PeticionPagina> peticiones;
  for (std::uint64_t memoria = 4 << 10; memoria < (100 << 10); memoria += 397) {
    for (const int parametros : {0, 2}) {
      PeticionPagina p;
      p.path_xml = xml.string();
      p.hoja = (dir() / "hoja.xslt").string();
      p.documento = prueba::LeeFichero(xml);
      p.memoria = memoria;
      if (parametros > 0) p.parametros = {{"impreso", "14/12/2024 18:06:00"}, {"programa", "Setara 1.0"}};
      peticiones.push_back(p);
    }
  }
  peticiones.back().memoria = std::uint64_t{512} << 20;
  std::vector<FinPrograma> fines(peticiones.size());
  std::atomic<std::size_t> siguiente{0};
  std::vector<std::thread> hilos;
  for (int h = 0; h < 4; ++h) {
    hilos.emplace_back([&] {
      for (std::size_t i; (i = siguiente++) < peticiones.size();) {
        // The print's own limit is reached through half a gigabyte of real
        // allocations: under the sanitizers that takes minutes on a busy
        // machine, so that run is the program built without them.
        const bool limite_impresion = i + 1 == peticiones.size();
        fines[i] = EjecutaProgramaPagina(CodificaPeticionPagina(peticiones[i]),
                                         limite_impresion ? SETARA_PROGRAMA_PAGINA_SIN_SANITIZAR
                                                          : SETARA_PROGRAMA_PAGINA_IMPRESION);
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  int malos = 0;
  for (std::size_t i = 0; i < peticiones.size(); ++i) {
    const FinPrograma& f = fines[i];
    const bool bien = f.respuesta == kRespuestaSinMemoria + std::to_string(peticiones[i].memoria) &&
                      WIFEXITED(f.estado) && WEXITSTATUS(f.estado) == 0;
    if (!bien && ++malos <= 10) {
      ADD_FAILURE() << "memory " << peticiones[i].memoria << ", " << peticiones[i].parametros.size()
                    << " parameters: answer \"" << f.respuesta.substr(0, 40) << "\", "
                    << (WIFSIGNALED(f.estado) ? "signal " + std::to_string(WTERMSIG(f.estado))
                                              : "code " + std::to_string(WEXITSTATUS(f.estado)));
    }
  }
  EXPECT_EQ(malos, 0) << "of " << peticiones.size() << " runs";
}

// A process may map less than a page's memory (a shell's "ulimit -v"
// below it): the program then holds what the process may, and a stylesheet
// that outgrows that gets the answer that the memory ran out, with what it
// could hold, never a page made of refused blocks nor an abort. A page that
// fits is made as ever.
TEST_F(PaginaImpresion, UnderALowerProcessLimitTheProgramSaysThePageNeedsMoreMemory) {
  HojaDelPrograma();
  const fs::path xml = Documento(kAjustes);
  prueba::EscribeFichero(dir() / "desbordante.xslt", kHojaDesbordante);
  prueba::EscribeFichero(dir() / "doblado.xslt", kHojaTextoDoblado);
  const std::uint64_t memoria = std::uint64_t{512} << 20;
  for (const unsigned long limite_mib : {150ul, 250ul, 400ul}) {
    for (const char* hoja : {"desbordante.xslt", "doblado.xslt", "docvantor.xslt"}) {
      SCOPED_TRACE(testing::Message() << "ulimit -v " << limite_mib << " MiB, " << hoja);
      PeticionPagina p;
      p.path_xml = xml.string();
      p.hoja = (dir() / hoja).string();
      p.documento = prueba::LeeFichero(xml);
      p.memoria = memoria;
      p.parametros = {{"impreso", "14/12/2024 18:06:00"}, {"programa", "Setara 1.0"}};
      const FinPrograma f =
          EjecutaProgramaPagina(CodificaPeticionPagina(p), SETARA_PROGRAMA_PAGINA_SIN_SANITIZAR, limite_mib << 10);
      ASSERT_TRUE(WIFEXITED(f.estado)) << "signal " << WTERMSIG(f.estado) << ", answer " << f.respuesta.substr(0, 40);
      EXPECT_EQ(WEXITSTATUS(f.estado), 0);
      ASSERT_FALSE(f.respuesta.empty());
      if (std::string(hoja) == "docvantor.xslt") {
        EXPECT_EQ(f.respuesta[0], kRespuestaPagina) << f.respuesta.substr(0, 200);
        EXPECT_NE(f.respuesta.find("Arranque &amp; disparo"), std::string::npos) << f.respuesta.substr(0, 200);
        continue;
      }
      ASSERT_EQ(f.respuesta[0], kRespuestaSinMemoria) << f.respuesta.substr(0, 200);
      const std::string cifras = f.respuesta.substr(1);
      ASSERT_TRUE(!cifras.empty() && cifras.find_first_not_of("0123456789") == std::string::npos) << cifras;
      EXPECT_LT(std::stoull(cifras), std::uint64_t{limite_mib} << 20);
      EXPECT_GT(std::stoull(cifras), std::uint64_t{limite_mib} << 18);
    }
  }
}

// A lock another thread of the program holds when a copy of the process is
// made stays taken in the copy for good: the allocator's, libxml2's, or, here,
// the test's own, which such a copy tries and, finding it taken, ends with
// code 97 instead of waiting for ever as it would for the others. The page is
// made by a program started afresh, which inherits none of them, while
// other threads keep libxml2 and the allocator busy.
std::atomic<bool> g_vigila_copias{false};
std::mutex g_cerrojo_de_otro_hilo;

void AlCopiarElProceso() {
  if (g_vigila_copias.load() && !g_cerrojo_de_otro_hilo.try_lock()) ::_exit(97);
}

TEST_F(PaginaImpresion, APageIsMadeWhileOtherThreadsHoldTheirLocks) {
  static const bool vigilado = ::pthread_atfork(nullptr, nullptr, AlCopiarElProceso) == 0;
  ASSERT_TRUE(vigilado);
  HojaDelPrograma();
  const fs::path xml = Documento(kAjustes);

  std::mutex m;
  std::condition_variable cv;
  bool tomado = false;
  bool hecho = false;
  std::thread dueno([&] {
    std::lock_guard<std::mutex> cerrojo(g_cerrojo_de_otro_hilo);
    std::unique_lock<std::mutex> l(m);
    tomado = true;
    cv.notify_all();
    cv.wait(l, [&] { return hecho; });
  });
  std::atomic<bool> parar{false};
  std::vector<std::thread> ocupados;
  for (int i = 0; i < 2; ++i) {
    ocupados.emplace_back([&parar] {
      while (!parar.load()) {
        xmlDocPtr doc = xmlReadMemory(kAjustes, static_cast<int>(std::char_traits<char>::length(kAjustes)),
                                      "ocupado.xml", nullptr, XML_PARSE_NONET);
        xmlFreeDoc(doc);
      }
    });
  }
  {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return tomado; });
  }
  g_vigila_copias = true;
  std::string html;
  std::string error;
  const bool hecha = PaginaImpresionXML(xml.string(), nullptr, &html, &error);
  g_vigila_copias = false;
  parar = true;
  for (std::thread& t : ocupados) t.join();
  {
    std::lock_guard<std::mutex> l(m);
    hecho = true;
  }
  cv.notify_all();
  dueno.join();
  ASSERT_TRUE(hecha) << error;
  EXPECT_EQ(FilasAjustes(html).size(), 2u);
}

// The processes this one started that are still there.
std::vector<pid_t> Hijos() {
  std::vector<pid_t> hijos;
  const std::string padre = "PPid:\t" + std::to_string(::getpid());
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string nombre = e.path().filename().string();
    if (nombre.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream estado(e.path() / "status");
    for (std::string linea; std::getline(estado, linea);) {
      if (linea == padre) hijos.push_back(static_cast<pid_t>(std::stol(nombre)));
    }
  }
  return hijos;
}

std::set<std::string> Descriptores(pid_t pid) {
  std::set<std::string> fds;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec)) {
    fds.insert(e.path().filename().string());
  }
  return fds;
}

// The transform's program holds its standard streams and nothing else of
// the program that prints, not even a file it left open to the programs it
// starts. The stylesheet runs until the test has looked and ends it.
TEST_F(PaginaImpresion, TheTransformGetsNoOtherFileOfTheProgram) {
  std::string texto = kAjustes;
  texto.replace(texto.find("docvantor.xslt"), 14, "hoja.xslt");
  const fs::path xml = Documento(texto);
  prueba::EscribeFichero(dir() / "hoja.xslt", kHojaExponencial);
  const int abierto = ::open(xml.c_str(), O_RDONLY);
  ASSERT_GE(abierto, 0);
  const LIMITES_PAGINA antes = LimitesPaginaImpresion();
  FijaLimitesPaginaImpresion({std::chrono::seconds(60), antes.memoria});
  const std::vector<pid_t> ya = Hijos();  // the test relay's, if it runs
  std::string error;
  std::thread trabajo([&] {
    std::string html;
    EXPECT_FALSE(PaginaImpresionXML(xml.string(), nullptr, &html, &error));
  });
  pid_t hijo = 0;
  std::set<std::string> fds;
  const std::set<std::string> estandar = {"0", "1", "2"};
  // A file it opens for a moment (the stylesheet while it is read) goes.
  for (int i = 0; i < 1000 && fds != estandar; ++i) {
    if (hijo == 0) {
      for (pid_t p : Hijos()) {
        if (std::find(ya.begin(), ya.end(), p) == ya.end()) hijo = p;
      }
    }
    if (hijo != 0) fds = Descriptores(hijo);
    if (fds != estandar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (hijo != 0) ::kill(hijo, SIGKILL);
  trabajo.join();
  FijaLimitesPaginaImpresion(antes);
  ::close(abierto);
  ASSERT_NE(hijo, 0);
  EXPECT_EQ(fds, estandar);
  EXPECT_NE(error.find("no se puede aplicar: se detuvo con la señal 9"), std::string::npos) << error;
}

}  // namespace
