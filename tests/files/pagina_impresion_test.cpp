// The page a print makes of a document: the document's own stylesheet
// applied, written beside it as ".html", the document untouched; and every
// way the page cannot be made said, never taken for a page.
#include "files/pagina_impresion.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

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

// The cells of each row of the page's settings tables, by class.
std::vector<std::map<std::string, std::string>> FilasAjustes(const fs::path& html) {
  std::vector<std::map<std::string, std::string>> filas;
  htmlDocPtr doc = htmlReadFile(html.c_str(), "UTF-8", HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  if (doc == nullptr) return filas;
  std::vector<xmlNodePtr> pendientes{xmlDocGetRootElement(doc)};
  while (!pendientes.empty()) {
    xmlNodePtr n = pendientes.back();
    pendientes.pop_back();
    if (n == nullptr) continue;
    for (xmlNodePtr c = n->children; c != nullptr; c = c->next) pendientes.push_back(c);
    if (n->type != XML_ELEMENT_NODE || std::string(reinterpret_cast<const char*>(n->name)) != "tr") continue;
    std::map<std::string, std::string> fila;
    for (xmlNodePtr td = n->children; td != nullptr; td = td->next) {
      if (td->type != XML_ELEMENT_NODE) continue;
      xmlChar* clase = xmlGetProp(td, reinterpret_cast<const xmlChar*>("class"));
      xmlChar* texto = xmlNodeGetContent(td);
      if (clase != nullptr && texto != nullptr) {
        fila[reinterpret_cast<const char*>(clase)] = reinterpret_cast<const char*>(texto);
      }
      xmlFree(clase);
      xmlFree(texto);
    }
    if (fila.count("nombre") != 0) filas.push_back(fila);
  }
  xmlFreeDoc(doc);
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
  EXPECT_EQ(filas[0].at("nombre"), "Arranque & disparo");
  EXPECT_EQ(filas[0].at("valor"), "0.500");
  EXPECT_EQ(filas[0].at("unidades"), "A");
  EXPECT_EQ(filas[1].at("nombre"), "Habilitación");
  EXPECT_NE(filas[1].at("valor").find("SI"), std::string::npos);
  EXPECT_NE(prueba::LeeFichero(html).find("<title>Ajustes LPDF72000F010203</title>"), std::string::npos);
  // The document stays as it was written.
  EXPECT_EQ(prueba::LeeFichero(xml), kAjustes);

  // A second print replaces the page.
  std::string texto = kAjustes;
  texto.replace(texto.find("0.500\""), 5, "0.750");
  Documento(texto);
  ASSERT_TRUE(PaginaImpresionXML(xml.string(), nullptr, &html, &error)) << error;
  EXPECT_EQ(FilasAjustes(html).at(0).at("valor"), "0.750");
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

}  // namespace
