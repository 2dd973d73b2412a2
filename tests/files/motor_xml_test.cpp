/*
 * Checks how CMeltrixXML opens and closes documents, what the shared error record holds after a
 * refusal, and how a version is taken from a model code. The fixture lays out the configured
 * templates, the work folder and one good document, since each open mode takes its content from a
 * different place. Most tests then call Abre with a path and a mode and look at the object, at
 * EstadoXML and at the texts of the message boxes. EstadoXML and the DTD path outlive each object,
 * so tests plant or reset values in them before the call under test. Two plain tests need no
 * fixture, because they only call free functions.
 */
#include "files/motor_xml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/TarsyCfg.h"
#include "core/comunes_ficheros.h"
#include "core/globales.h"
#include "files/fachada_xml.h"
#include "platform/system_error.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// libxml2 allocates the buffer, and it is released with xmlFree after the string has taken its own
// copy of n bytes.
std::string Volcado(xmlDocPtr doc) {
  xmlChar* texto = nullptr;
  int n = 0;
  xmlDocDumpMemory(doc, &texto, &n);
  std::string s(reinterpret_cast<const char*>(texto), static_cast<std::size_t>(n));
  xmlFree(texto);
  return s;
}

// libxml2 names are unsigned characters, hence the cast. The node must exist; callers assert that
// first.
std::string Nombre(xmlNodePtr nodo) { return reinterpret_cast<const char*>(nodo->name); }

class MotorXml : public prueba::PruebaConEntorno {
 protected:
  // Order matters: the configuration supplies the paths, the folders must exist before anything is
  // written in them, and the DTD path must be set before the first open.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    PathDtdXml() = "docvantor.dtd";
    fs::create_directories(DirectorioTrabajo());
    fs::create_directories(fs::path(cfg_->cfg().GetDocXml()).parent_path());
    fs::create_directories(fs::path(cfg_->cfg().GetTemporalXml()).parent_path());
    // The two templates have different roots, so a test can tell from the root's name which of
    // them was loaded.
    prueba::EscribeFichero(cfg_->cfg().GetDocXml(), "<docvantor>\n  <settings/>\n</docvantor>\n");
    prueba::EscribeFichero(cfg_->cfg().GetDocSet(), "<fileSetVANTOR><model/></fileSetVANTOR>");
    prueba::EscribeFichero(dir() / "equipo.xml", "<docvantor>\n  <model>LPDF7200</model>\n</docvantor>\n");
  }
  // Undone in reverse: the DTD path and the configuration go before the environment they were
  // built on.
  void TearDown() override {
    PathDtdXml().clear();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }
  // Gives the string by value. Where c_str() is needed, the tests keep it in a local so that the
  // pointer stays good through the call.
  std::string Ruta(const char* nombre) const { return (dir() / nombre).string(); }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

// Which file each mode loads, and that the given path is always the one
// saving writes to.
TEST_F(MotorXml, EachModeLoadsItsFileAndKeepsTheGivenPath) {
  struct Caso {
    const char* fichero;
    int32_t modo;
    // Chooses between the two templates. In work-copy mode the last row sets it and still gets the
    // given file's docvantor root.
    bool fileset;
    const char* raiz;
  } casos[] = {
      {"equipo.xml", XML_MODO_FICHERO, false, "docvantor"},
      {"nuevo.xml", XML_MODO_PLANTILLA, false, "docvantor"},
      {"nuevo.xml", XML_MODO_PLANTILLA, true, "fileSetVANTOR"},
      {"equipo.xml", XML_MODO_COPIA_TRABAJO, false, "docvantor"},
      {"equipo.xml", XML_MODO_COPIA_TRABAJO, true, "docvantor"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + " mode " + std::to_string(c.modo) + (c.fileset ? " fileSet" : ""));
    // Not a value an open leaves on success, so XML_OK below must have been written by this call.
    EstadoXML().codigo = 99;
    CMeltrixXML doc;
    const std::string path = Ruta(c.fichero);
    ASSERT_TRUE(doc.Abre(nullptr, nullptr, path.c_str(), c.modo, c.fileset));
    EXPECT_EQ(EstadoXML().codigo, XML_OK);
    EXPECT_TRUE(doc.abierto);
    // The path kept is the given one even when the content came from a template or a work copy;
    // saving to the source instead would overwrite the template.
    EXPECT_EQ(doc.path_documento, path);
    ASSERT_NE(doc.p_raiz, nullptr);
    EXPECT_EQ(Nombre(doc.p_raiz), c.raiz);
    EXPECT_EQ(doc.offset_mag, 2048);
  }
  // A template load never touches the file it will be saved as.
  EXPECT_FALSE(fs::exists(dir() / "nuevo.xml"));
}

TEST_F(MotorXml, WorkCopyIsLoadedFromTheGivenFileAndRemoved) {
  // Whatever an earlier import left in the configured work file is not read.
  prueba::EscribeFichero(cfg_->cfg().GetTemporalXml(), "<otro>ANTERIOR</otro>");
  CMeltrixXML doc;
  const std::string path = Ruta("equipo.xml");
  ASSERT_TRUE(doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_COPIA_TRABAJO, false));
  EXPECT_EQ(Volcado(doc.p_documento).find("ANTERIOR"), std::string::npos);
  EXPECT_NE(Volcado(doc.p_documento).find("LPDF7200"), std::string::npos);
  // rfind with position 0 is a prefix test: it gives 0 for a name starting with trabajo and npos
  // otherwise. No such file may be left behind once the load is done.
  for (const auto& e : fs::directory_iterator(DirectorioTrabajo()))
    EXPECT_EQ(e.path().filename().string().rfind("trabajo", 0), std::string::npos) << e.path();
}

TEST_F(MotorXml, FailedWorkCopyEndsTheOpenWithTheSystemReason) {
  // This file would load without trouble, so an open that went on after the failed copy would
  // succeed with the wrong content and be noticed.
  prueba::EscribeFichero(cfg_->cfg().GetTemporalXml(), "<docvantor>ANTERIOR</docvantor>");
  CMeltrixXML doc;
  const std::string path = Ruta("no_existe.xml");
  EXPECT_FALSE(doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_COPIA_TRABAJO, false));
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
  EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
  EXPECT_EQ(EstadoXML().numero, ENOENT);
  // The system's reason in the program's words (no language is loaded: its
  // Spanish source).
  EXPECT_EQ(std::string(EstadoXML().texto), path + ": No existe el fichero o la carpeta");
  // A failed open leaves nothing half set: no tree, no root, no path to save to, and the flag
  // still false.
  EXPECT_EQ(doc.p_documento, nullptr);
  EXPECT_EQ(doc.p_raiz, nullptr);
  EXPECT_TRUE(doc.path_documento.empty());
  EXPECT_FALSE(doc.abierto);
  // The user was told at once.
  EXPECT_FALSE(TextosCajas().empty());
}

// A FIFO deep in a long folder is refused, and what the box shows names it
// whole with the reason: the file's name is never lost to the folder's.
TEST_F(MotorXml, AFifoAtALongPathIsNamedWholeWithItsReason) {
  fs::path carpeta = dir();
  while (carpeta.string().size() < 1000) carpeta /= std::string(100, 'c');
  // Components of 100 characters are added until the folder passes 1000, so each name stays within
  // the usual limit of 255 while the whole path grows long.
  fs::create_directories(carpeta);
  const fs::path tubo = carpeta / "tubo_al_final.xml";
  // Opening a FIFO for reading normally waits for a writer, and there is none here. The refusal
  // must come from checking the kind of file first, or the test would hang.
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0600), 0);
  const std::string refusal = tubo.string() + ": no es un fichero regular";
  for (int32_t modo : {XML_MODO_FICHERO, XML_MODO_COPIA_TRABAJO}) {
    SCOPED_TRACE(modo);
    CMeltrixXML doc;
    EXPECT_FALSE(doc.Abre(nullptr, nullptr, tubo.c_str(), modo, false));
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    EXPECT_EQ(EstadoXML().texto, refusal);
    // The box shows a heading, a line break and the record's text, uncut.
    EXPECT_EQ(TextoEstadoXML(EstadoXML()), "No se puede leer el documento XML\n" + refusal);
  }
}

// Failures that leave the object closed, with the record saying why.
TEST_F(MotorXml, RefusedLoadsLeaveTheObjectClosed) {
  prueba::EscribeFichero(dir() / "cortado.xml", "<docvantor>\n  <settings>\n    <setting id=\"A");
  prueba::EscribeFichero(dir() / "vacio.xml", "");
  prueba::EscribeFichero(dir() / "basura.xml", "\x00\x01\x02\xff garbage");
  std::string profundo;
  // 5000 open elements go far beyond the depth libxml2 accepts by default, so the file is refused
  // although it is well formed.
  for (int i = 0; i < 5000; ++i) profundo += "<a>";
  for (int i = 0; i < 5000; ++i) profundo += "</a>";
  prueba::EscribeFichero(dir() / "profundo.xml", profundo);
  struct Caso {
    const char* fichero;
    int32_t modo;
    int numero;  // 0: any parser error
  } casos[] = {
      {"cortado.xml", XML_MODO_FICHERO, 0},
      {"cortado.xml", XML_MODO_COPIA_TRABAJO, 0},
      {"vacio.xml", XML_MODO_FICHERO, XML_ERR_DOCUMENT_EMPTY},
      {"basura.xml", XML_MODO_FICHERO, 0},
      {"profundo.xml", XML_MODO_FICHERO, 0},
      {"no_existe.xml", XML_MODO_FICHERO, 0},
      {"equipo.xml", 3, 0},
      {"equipo.xml", 0, 0},
  };
  // The last two rows name a good file with modes that do not exist, so the mode alone must cause
  // the refusal.
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + " mode " + std::to_string(c.modo));
    // The record is emptied first, so a number or text left by the previous row cannot satisfy the
    // checks.
    EstadoXML() = ESTADO_XML{};
    CMeltrixXML doc;
    // An object already open is released by the new open.
    const std::string bueno = Ruta("equipo.xml");
    // With a good document already loaded, the null pointers and empty path below prove that the
    // failing open let go of it rather than leaving the old content in place.
    ASSERT_TRUE(doc.Abre(nullptr, nullptr, bueno.c_str(), XML_MODO_FICHERO, false));
    const std::string path = Ruta(c.fichero);
    EXPECT_FALSE(doc.Abre(nullptr, nullptr, path.c_str(), c.modo, false));
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
    if (c.numero != 0) {
      EXPECT_EQ(EstadoXML().numero, c.numero);
    } else {
      EXPECT_NE(EstadoXML().numero, 0);
    }
    EXPECT_NE(std::string(EstadoXML().texto), "");
    EXPECT_EQ(doc.p_documento, nullptr);
    EXPECT_EQ(doc.p_raiz, nullptr);
    EXPECT_TRUE(doc.path_documento.empty());
  }
}

// The same file loads in the other tests, so only the empty DTD path can be the reason here. It
// has its own code, XML_SIN_DTD, apart from parser errors.
TEST_F(MotorXml, EmptyDtdPathRefusesAFileThatWouldLoad) {
  PathDtdXml().clear();
  EstadoXML() = ESTADO_XML{};
  EstadoXML().numero = 77;
  CMeltrixXML doc;
  const std::string path = Ruta("equipo.xml");
  EXPECT_FALSE(doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false));
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_DTD);
  EXPECT_EQ(doc.p_documento, nullptr);
  EXPECT_FALSE(doc.abierto);
  EXPECT_FALSE(TextosCajas().empty());  // the assertion was reported
}

TEST_F(MotorXml, CloseForgetsTheDocumentButNotTheFlag) {
  CMeltrixXML doc;
  const std::string path = Ruta("equipo.xml");
  ASSERT_TRUE(doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false));
  doc.Cierra();
  EXPECT_EQ(doc.p_documento, nullptr);
  EXPECT_EQ(doc.p_raiz, nullptr);
  EXPECT_TRUE(doc.path_documento.empty());
  // The flag says that an open once succeeded, not that a document is loaded now. Code that needs
  // the tree must look at p_documento.
  EXPECT_TRUE(doc.abierto);
}

TEST_F(MotorXml, WhiteSpaceIsKept) {
  CMeltrixXML doc;
  const std::string path = Ruta("equipo.xml");
  ASSERT_TRUE(doc.Abre(nullptr, nullptr, path.c_str(), XML_MODO_FICHERO, false));
  // The root's first child is the line break and two spaces before model. A parser told to drop
  // blanks would put model here, and a saved document would lose its layout.
  xmlNodePtr primero = doc.p_raiz->children;
  ASSERT_NE(primero, nullptr);
  ASSERT_EQ(primero->type, XML_TEXT_NODE);
  EXPECT_STREQ(reinterpret_cast<const char*>(primero->content), "\n  ");
}

// A document never makes the program read another file or the network:
// external entities stay unread references and no DTD is loaded.
TEST_F(MotorXml, ExternalEntitiesAndDtdsAreNeverRead) {
  const fs::path secreto = dir() / "secreto.txt";
  prueba::EscribeFichero(secreto, "CLAVE-SECRETA");
  // The DTD defines both an entity and a default attribute, because loading it could show in
  // either way.
  prueba::EscribeFichero(dir() / "local.dtd",
                         "<!ENTITY e \"DEFINIDA-EN-DTD\">\n<!ATTLIST docvantor extra CDATA \"ATRIBUTO-DTD\">\n");
  const std::string url = "file://" + secreto.string();
  // The rows reach outside by absolute URL, relative name, network address, external DTD and
  // parameter entity, as each may take its own way through the parser.
  struct Caso {
    const char* nombre;
    std::string texto;
  } casos[] = {
      {"entidad_local.xml", "<!DOCTYPE docvantor [<!ENTITY s SYSTEM \"" + url + "\">]>\n<docvantor>&s;</docvantor>"},
      {"entidad_relativa.xml", "<!DOCTYPE docvantor [<!ENTITY s SYSTEM \"secreto.txt\">]>\n<docvantor>&s;</docvantor>"},
      {"entidad_remota.xml",
       "<!DOCTYPE docvantor [<!ENTITY s SYSTEM \"http://192.0.2.1/s.txt\">]>\n<docvantor>&s;</docvantor>"},
      {"dtd_local.xml", "<!DOCTYPE docvantor SYSTEM \"local.dtd\">\n<docvantor>&e;</docvantor>"},
      {"dtd_remota.xml", "<!DOCTYPE docvantor SYSTEM \"http://192.0.2.1/docvantor.dtd\">\n<docvantor/>"},
      {"parametro.xml",
       "<!DOCTYPE docvantor [<!ENTITY % p SYSTEM \"local.dtd\"> %p;]>\n<docvantor/>"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::EscribeFichero(dir() / c.nombre, c.texto);
    for (int32_t modo : {XML_MODO_FICHERO, XML_MODO_COPIA_TRABAJO}) {
      CMeltrixXML doc;
      const std::string path = Ruta(c.nombre);
      // Such a document is not refused: it loads, with the reference left unresolved.
      ASSERT_TRUE(doc.Abre(nullptr, nullptr, path.c_str(), modo, false)) << EstadoXML().texto;
      const std::string volcado = Volcado(doc.p_documento);
      EXPECT_EQ(volcado.find("CLAVE-SECRETA"), std::string::npos) << volcado;
      EXPECT_EQ(volcado.find("DEFINIDA-EN-DTD"), std::string::npos) << volcado;
      EXPECT_EQ(volcado.find("ATRIBUTO-DTD"), std::string::npos) << volcado;
      // The dump may show only a reference where the content function expands the entity's text,
      // so both are searched. The returned string is the caller's to free and may be null.
      xmlChar* contenido = xmlNodeGetContent(doc.p_raiz);
      const std::string texto = contenido != nullptr ? reinterpret_cast<const char*>(contenido) : "";
      xmlFree(contenido);
      EXPECT_EQ(texto.find("CLAVE-SECRETA"), std::string::npos);
      EXPECT_EQ(texto.find("DEFINIDA-EN-DTD"), std::string::npos);
    }
  }
}

// The record keeps its text whole, however long: a refusal's path and reason
// reach the box, a multi-byte character is never split.
TEST(EstadoXml, TextsAreKeptWhole) {
  std::string acentos;
  // Each round adds a two-byte and a three-byte character, 2000 bytes in all, so a cut at a fixed
  // size could easily fall inside one.
  for (int i = 0; i < 400; ++i) acentos += "é€";
  for (const std::string& texto : {std::string(), std::string(267, 'a'), std::string(5000, 'a'), acentos}) {
    SCOPED_TRACE(texto.size());
    FijaEstadoXML(XML_ERROR_PARSER, 5, texto.c_str());
    EXPECT_EQ(EstadoXML().texto, texto);
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
    EXPECT_EQ(EstadoXML().numero, 5);
  }
  // A null text is stored as an empty one, replacing the text before it.
  FijaEstadoXML(XML_ERROR_SALVAR, 0, nullptr);
  EXPECT_EQ(EstadoXML().texto, "");
}

// Places count from zero at the start of the family code, not of the string: in XQMA000012 the
// version's 1 is at index 8 but at place 7. After that 1, a 0 or 1 gives version 11, a 2 gives 12
// and a 3 gives 0. With more than 12 characters places 10 and 11 are tried first; if place 10 is
// not 1, as in QMA00001200000, places 7 and 8 decide and give 12.
TEST(VersionModelo, ReadsOnlyThePlacesTheCodeHas) {
  struct Caso {
    const char* modelo;
    int version;
  } casos[] = {
      {nullptr, 0},
      {"", 0},
      {"LPDF7200", 0},          // no family code
      {"XXQMA000012", 0},       // family code from the third character
      {"QMA000012", 12},        // places 7 and 8
      {"QMA000011", 11},
      {"QMA000010", 11},
      {"QMA000013", 0},
      {"QMA000002", 0},         // place 7 is not '1'
      {"XQMA000012", 12},       // family code at the second character
      {"QMA(0012", 12},         // with '(': places 6 and 7
      {"QMA(0002", 0},
      {"QMA00001", 0},          // shorter than the version place
      {"QMA(001", 0},
      {"QMA", 0},
      {"QMA0000", 0},
      {"QMA00000001" "2X", 12},  // longer than 12: places 10 and 11
      {"QMA00000001" "2", 0},    // exactly 12: the short rule, place 7 is '0'
      {"QMA00001200000", 12},    // longer, place 10 not '1': the short rule
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modelo != nullptr ? c.modelo : "(null)");
    EXPECT_EQ(VersionModeloQMA(c.modelo), c.version);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
