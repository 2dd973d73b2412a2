/*
 * Checks what CMeltrixXML does to an open document's record sections, model header and settings.
 * Each test writes a small document to a file, opens it through the fixture, calls the operation
 * and looks at the dumped tree or the object's fields. Expected texts are searched for in the dump
 * as they stand, so element order and white space count. The DTD path is shared state: it is set
 * before a document is opened and cleared afterwards.
 */
#include <libxml/tree.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/comunes_ficheros.h"
#include "core/globales.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The buffer comes from libxml2 and goes back through xmlFree; the string is copied from it first,
// by the reported length.
std::string Volcado(xmlDocPtr doc) {
  xmlChar* texto = nullptr;
  int n = 0;
  xmlDocDumpMemory(doc, &texto, &n);
  std::string s(reinterpret_cast<const char*>(texto), static_cast<std::size_t>(n));
  xmlFree(texto);
  return s;
}

class MarcoXml : public prueba::PruebaConEntorno {
 protected:
  // The path is set once the base has prepared its environment; an open refuses to load while it
  // is empty.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    PathDtdXml() = "docvantor.dtd";
  }
  void TearDown() override {
    PathDtdXml().clear();
    PruebaConEntorno::TearDown();
  }
  // Opens a document holding texto.
  void Abre(CMeltrixXML& doc, const std::string& texto, LOGICAL_DEVICE* ld = nullptr) {
    const fs::path path = dir() / "doc.xml";
    prueba::EscribeFichero(path, texto);
    ASSERT_TRUE(doc.Abre(ld, nullptr, path.string().c_str(), XML_MODO_FICHERO, false));
  }
};

TEST_F(MarcoXml, RecordSectionsAreEmptiedAndMovedToTheEnd) {
  CMeltrixXML doc;
  Abre(doc,
       "<docvantor><settings/><faults><fault n=\"1\"/></faults><historicals><h/></historicals>"
       "<events><e/></events><tabbeddatas/></docvantor>");
  ASSERT_TRUE(doc.CreaSeccionFaltas());
  ASSERT_TRUE(doc.CreaSeccionHistoricos());
  ASSERT_TRUE(doc.CreaSeccionSucesos());
  // The old records are gone and the emptied sections stand in the order of the calls, each behind
  // a line break; tabbeddatas, once last, now comes before them.
  EXPECT_NE(Volcado(doc.p_documento)
                .find("<docvantor><settings/><tabbeddatas/>\n<faults/>\n<historicals/>\n<events/></docvantor>"),
            std::string::npos)
      << Volcado(doc.p_documento);
}

TEST_F(MarcoXml, RecordSectionMissingOrNoDocument) {
  CMeltrixXML doc;
  Abre(doc, "<docvantor><settings/></docvantor>");
  EXPECT_TRUE(doc.CreaSeccionFaltas());
  EXPECT_EQ(Volcado(doc.p_documento).find("faults"), std::string::npos);  // a missing section is not made

  doc.Cierra();
  for (auto crea : {&CMeltrixXML::CreaSeccionFaltas, &CMeltrixXML::CreaSeccionHistoricos,
                    &CMeltrixXML::CreaSeccionSucesos}) {
    // A marker code is planted before each call, so one call's XML_NO_ABIERTO cannot pass for the
    // next one's.
    EstadoXML().codigo = 99;
    EXPECT_FALSE((doc.*crea)());
    EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  }
}

// The model header both ways: the device's code and offset go in, a read
// takes them back; not exactly one model element writes and reads nothing.
TEST_F(MarcoXml, ModelHeaderByDocument) {
  struct Caso {
    const char* nombre;
    const char* documento;
    bool resultado;
    const char* modelo_leido;  // null: modelo_documento untouched
    int32_t offset_leido;
  } casos[] = {
      {"model and offset", "<docvantor><model>OLD</model><magoffset>7</magoffset></docvantor>", true, "PDVFx100",
       -5},
      {"model only", "<docvantor><model/></docvantor>", true, "PDVFx100", 2048},
      {"two models", "<docvantor><model/><settings><model/></settings></docvantor>", false, nullptr, 2048},
      {"no model", "<docvantor><magoffset>7</magoffset></docvantor>", false, nullptr, -5},
  };
  LOGICAL_DEVICE ld{};
  std::strcpy(ld.nombre_asteriscos_x, "PDVFx100");
  ld.UserSA_UniversalOffset = -5;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CMeltrixXML doc;
    Abre(doc, c.documento, &ld);
    // Writing comes first, so the read sees the device's values: OLD and 7 come back as PDVFx100
    // and -5. A missing magoffset is not added, and the field stays at 2048. With no model element
    // both calls return false, yet the offset is still exchanged, 7 becoming -5.
    EXPECT_EQ(doc.EscribeModelo(), c.resultado);
    std::strcpy(doc.modelo_documento, "antes");
    EXPECT_EQ(doc.LeeModelo(), c.resultado);
    EXPECT_STREQ(doc.modelo_documento, c.modelo_leido != nullptr ? c.modelo_leido : "antes");
    EXPECT_EQ(doc.offset_mag, c.offset_leido);
  }
}

TEST_F(MarcoXml, ModelHeaderReading) {
  // Offsets are read as decimal or as hexadecimal, marked by a leading 0x or a trailing h: 20h
  // gives 32. An empty model element reads as #empty#.
  struct Caso {
    const char* documento;
    const char* modelo;
    int32_t offset;
  } casos[] = {
      {"<docvantor><model></model><magoffset>0x10</magoffset></docvantor>", "#empty#", 16},
      {"<docvantor><model>A&amp;B</model><magoffset>20h</magoffset></docvantor>", "A&B", 32},
      {"<docvantor><model>LPDF7200</model><magoffset>-12</magoffset></docvantor>", "LPDF7200", -12},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.documento);
    CMeltrixXML doc;
    Abre(doc, c.documento);
    EXPECT_TRUE(doc.LeeModelo());
    EXPECT_STREQ(doc.modelo_documento, c.modelo);
    EXPECT_EQ(doc.offset_mag, c.offset);
  }
  // A code longer than the field is cut before a character, never inside.
  CMeltrixXML doc;
  // 126 letters and one two-byte character make 128 bytes; the result stops at the letters, since
  // half a character would be broken UTF-8.
  Abre(doc, "<docvantor><model>" + std::string(126, 'a') + "\xC3\xB1</model></docvantor>");
  EXPECT_TRUE(doc.LeeModelo());
  EXPECT_EQ(std::string(doc.modelo_documento), std::string(126, 'a'));

  doc.Cierra();
  EXPECT_FALSE(doc.LeeModelo());
  EXPECT_FALSE(doc.EscribeModelo());
}

// The device's code is written as text, never taken as markup.
TEST_F(MarcoXml, ModelCodeIsWrittenAsText) {
  LOGICAL_DEVICE ld{};
  std::strcpy(ld.nombre_asteriscos_x, "A&B<C>");
  CMeltrixXML doc;
  Abre(doc, "<docvantor><model/></docvantor>", &ld);
  ASSERT_TRUE(doc.EscribeModelo());
  EXPECT_NE(Volcado(doc.p_documento).find("<model>A&amp;B&lt;C&gt;</model>"), std::string::npos);
}

// A table number of -1 asks for the whole setting, the others for one stable inside it. A stands
// twice, so the rows can tell the first match from a later one: table 3 is only in the second A,
// and asking for it changes nothing.
TEST_F(MarcoXml, RemovingASetting) {
  const std::string documento =
      "<docvantor><settings>"
      "<setting id=\"A\"><stable id=\"1\"/><stable id=\"2\"/></setting>"
      "<setting id=\"B\"><stable id=\"1\"/></setting>"
      "<setting id=\"C\"/>"
      "<setting id=\"A\"><stable id=\"3\"/></setting>"
      "</settings></docvantor>";
  struct Caso {
    const char* nombre;
    const char* acronimo;
    int32_t tabla;
    // Null means the document must come out as it went in.
    const char* queda;  // the settings section afterwards
  } casos[] = {
      {"whole setting, first match only", "A", -1,
       "<setting id=\"B\"><stable id=\"1\"/></setting><setting id=\"C\"/><setting id=\"A\"><stable id=\"3\"/></setting>"},
      {"one table", "A", 2,
       "<setting id=\"A\"><stable id=\"1\"/></setting><setting id=\"B\"><stable id=\"1\"/></setting><setting id=\"C\"/>"
       "<setting id=\"A\"><stable id=\"3\"/></setting>"},
      {"last table takes the setting", "B", 1,
       "<setting id=\"A\"><stable id=\"1\"/><stable id=\"2\"/></setting><setting id=\"C\"/>"
       "<setting id=\"A\"><stable id=\"3\"/></setting>"},
      {"table the first match lacks", "A", 3, nullptr},
      {"no stable at all", "C", 1, nullptr},
      {"unknown acronym", "Z", -1, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CMeltrixXML doc;
    Abre(doc, documento);
    // True also when nothing matched; only the tree shows whether something was removed.
    EXPECT_TRUE(doc.BorraAjuste(c.acronimo, c.tabla));
    const std::string esperado =
        c.queda != nullptr ? std::string("<docvantor><settings>") + c.queda + "</settings></docvantor>" : documento;
    EXPECT_NE(Volcado(doc.p_documento).find(esperado), std::string::npos) << Volcado(doc.p_documento);
  }
  // The root is never taken for a setting; no document is no fault.
  CMeltrixXML doc;
  Abre(doc, "<setting id=\"A\"/>");
  EXPECT_TRUE(doc.BorraAjuste("A", -1));
  EXPECT_EQ(xmlDocGetRootElement(doc.p_documento), doc.p_raiz);
  doc.Cierra();
  EXPECT_TRUE(doc.BorraAjuste("A", -1));
}

}  // namespace
