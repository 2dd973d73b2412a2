#include <libxml/parser.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/comunes_ficheros.h"
#include "core/globales.h"
#include "core/servicios_sesion.h"
#include "files/motor_xml.h"
#include "platform/replace_destination.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

std::size_t Cuenta(const std::string& texto, const std::string& trozo) {
  std::size_t n = 0;
  for (std::size_t i = texto.find(trozo); i != std::string::npos; i = texto.find(trozo, i + 1)) ++n;
  return n;
}

bool EsXmlBienFormado(const std::string& texto) {
  xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, OpcionesParserXML());
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

const char* kPI = "<?xml-stylesheet type=\"text/xsl\" href=\"estilo.xslt\"?>";
const char* kDoctype = "<!DOCTYPE docvantor SYSTEM \"docvantor.dtd\">";

class GuardadoXml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    fs::create_directories(DirectorioTrabajo());
    fs::create_directories(fs::path(cfg_->cfg().GetDocXml()).parent_path());
    prueba::EscribeFichero(cfg_->cfg().GetDocXml(),
                           "<docvantor>\n  <settings/>\n  <faults/>\n  <model>LPDF7200</model>\n</docvantor>\n");
    const fs::path fuentes = dir() / "fuentes";
    fs::create_directories(fuentes);
    for (const char* nombre : {"docvantor.dtd", "estilo.xslt", "apagado.bmp", "encendido.bmp", "vantor.bmp"})
      prueba::EscribeFichero(fuentes / nombre, std::string("contenido de ") + nombre);
    PathDtdXml() = (fuentes / "docvantor.dtd").string();
    PathXslXml() = (fuentes / "estilo.xslt").string();
  }
  void TearDown() override {
    PathDtdXml().clear();
    PathXslXml().clear();
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }
  // Opens the configuration's template to be saved as destino.
  void AbrePlantilla(CMeltrixXML& doc, const fs::path& destino) {
    ASSERT_TRUE(doc.Abre(nullptr, nullptr, destino.string().c_str(), XML_MODO_PLANTILLA, false));
  }
  // Saves the given file's content through a document opened on it.
  bool GuardaFichero(const fs::path& path, const std::string& contenido) {
    prueba::EscribeFichero(path, contenido);
    CMeltrixXML doc;
    if (!doc.Abre(nullptr, nullptr, path.string().c_str(), XML_MODO_FICHERO, false)) return false;
    return doc.Guarda();
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

// A document saved into a folder that does not exist yet: the folder is
// made, the file carries the instruction, then the DOCTYPE, then the root,
// and the browser finds every presentation file beside it.
TEST_F(GuardadoXml, SavesFrameAndPresentationFilesIntoNewFolder) {
  const fs::path carpeta = dir() / "salida" / "equipo 1";
  const fs::path destino = carpeta / "doc.xml";
  CMeltrixXML doc;
  AbrePlantilla(doc, destino);
  ASSERT_TRUE(doc.Guarda());

  const std::string texto = prueba::LeeFichero(destino);
  const std::size_t pi = texto.find(kPI);
  const std::size_t doctype = texto.find(kDoctype);
  const std::size_t raiz = texto.find("<docvantor>");
  ASSERT_NE(pi, std::string::npos) << texto;
  ASSERT_NE(doctype, std::string::npos) << texto;
  ASSERT_NE(raiz, std::string::npos) << texto;
  EXPECT_LT(pi, doctype);
  EXPECT_LT(doctype, raiz);
  EXPECT_NE(texto.find("<model>LPDF7200</model>"), std::string::npos);
  EXPECT_TRUE(EsXmlBienFormado(texto)) << texto;

  struct Copia {
    const char* destino;
    const char* origen;
  } copias[] = {
      {"docvantor.dtd", "docvantor.dtd"}, {"docvantor.xslt", "estilo.xslt"}, {"estilo.xslt", "estilo.xslt"},
      {"apagado.bmp", "apagado.bmp"},     {"encendido.bmp", "encendido.bmp"}, {"vantor.bmp", "vantor.bmp"},
  };
  for (const Copia& c : copias) {
    SCOPED_TRACE(c.destino);
    EXPECT_EQ(prueba::LeeFichero(carpeta / c.destino), std::string("contenido de ") + c.origen);
  }
  // Nothing but the document and its companions is left in the folder.
  int ficheros = 0;
  for (const auto& e : fs::directory_iterator(carpeta)) {
    (void)e;
    ++ficheros;
  }
  EXPECT_EQ(ficheros, 7);
  EXPECT_TRUE(TextosCajas().empty());
}

// The companions are copied over the old ones whole: a copy failing part way
// leaves the old file whole, another hard link to it keeps the old bytes.
TEST_F(GuardadoXml, CompanionsReplaceTheOldFilesWhole) {
  const fs::path carpeta = dir() / "salida";
  fs::create_directories(carpeta);
  for (const char* nombre : {"docvantor.dtd", "docvantor.xslt", "estilo.xslt", "vantor.bmp"}) {
    SCOPED_TRACE(nombre);
    prueba::CompruebaSustitucionEntera(carpeta / nombre, [&] {
      CMeltrixXML doc;
      AbrePlantilla(doc, carpeta / "doc.xml");
      doc.Guarda();
    });
  }
}

// Saving again, by the same object or after reading the file back, keeps one
// instruction (with the new stylesheet name) and one DOCTYPE, and whatever
// followed the root's end tag is gone.
TEST_F(GuardadoXml, SavingAgainKeepsOneInstructionAndOneDoctype) {
  const fs::path destino = dir() / "doc.xml";
  {
    CMeltrixXML doc;
    AbrePlantilla(doc, destino);
    ASSERT_TRUE(doc.Guarda());
    ASSERT_TRUE(doc.Guarda());
  }
  std::string texto = prueba::LeeFichero(destino);
  EXPECT_EQ(Cuenta(texto, "<?xml-stylesheet"), 1u) << texto;
  EXPECT_EQ(Cuenta(texto, "<!DOCTYPE"), 1u) << texto;

  prueba::EscribeFichero(dir() / "fuentes" / "otra.xslt", "otra");
  PathXslXml() = (dir() / "fuentes" / "otra.xslt").string();
  ASSERT_TRUE(GuardaFichero(destino, texto + "<!-- despues -->\n<?traza fin?>\n"));
  texto = prueba::LeeFichero(destino);
  EXPECT_EQ(Cuenta(texto, "<?xml-stylesheet"), 1u) << texto;
  EXPECT_NE(texto.find("href=\"otra.xslt\""), std::string::npos) << texto;
  EXPECT_EQ(Cuenta(texto, "<!DOCTYPE"), 1u) << texto;
  EXPECT_EQ(texto.find("despues"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("traza"), std::string::npos) << texto;
  EXPECT_EQ(texto.substr(texto.size() - 12), "</docvantor>");
  EXPECT_TRUE(EsXmlBienFormado(texto)) << texto;
}

// How the DOCTYPE step treats what the file already declares.
TEST_F(GuardadoXml, DoctypeStepByDocument) {
  struct Caso {
    const char* nombre;
    const char* contenido;
    bool resultado;
    bool con_pi;
    bool con_doctype;
  } casos[] = {
      {"plain root", "<docvantor><model>A</model></docvantor>", true, true, true},
      {"old doctype replaced", "<!DOCTYPE docvantor SYSTEM \"viejo.dtd\">\n<docvantor><model/></docvantor>", true,
       true, true},
      // An internal subset holds '>' of its own: the whole declaration goes.
      {"internal subset replaced",
       "<!DOCTYPE docvantor [\n<!ELEMENT docvantor ANY>\n<!ATTLIST docvantor a CDATA \"x>y\">\n]>\n"
       "<docvantor><model/></docvantor>",
       true, true, true},
      // The DOCTYPE names a docvantor root: a document under another one
      // (a docvantor document kept inside it) is saved as it came.
      {"other root, no doctype", "<otro><model/></otro>", true, false, false},
      {"other root with doctype", "<!DOCTYPE otro SYSTEM \"o.dtd\">\n<otro><model/></otro>", true, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const fs::path destino = dir() / "caso.xml";
    EXPECT_EQ(GuardaFichero(destino, c.contenido), c.resultado);
    const std::string texto = prueba::LeeFichero(destino);
    EXPECT_EQ(texto.find("<?xml-stylesheet") != std::string::npos, c.con_pi) << texto;
    EXPECT_EQ(texto.find(kDoctype) != std::string::npos, c.con_doctype) << texto;
    EXPECT_LE(Cuenta(texto, "<!DOCTYPE"), 1u) << texto;
    EXPECT_EQ(texto.find("viejo.dtd"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("ELEMENT"), std::string::npos) << texto;
    EXPECT_TRUE(EsXmlBienFormado(texto)) << texto;
  }
}

// Markup quoted in an instruction or a comment before the root is neither
// the DOCTYPE nor the root: the document is saved whole, the quote kept.
TEST_F(GuardadoXml, MarkupQuotedBeforeTheRootIsLeftAlone) {
  struct Caso {
    const char* contenido;
    const char* cita;
  } casos[] = {
      {"<?nota <docvantor>x</docvantor> ?>\n<docvantor><model>A</model></docvantor>", "<docvantor>x</docvantor> ?>"},
      {"<?nota <!DOCTYPE x> </docvantor>?>\n<!DOCTYPE docvantor [<!ENTITY s \"t\">]>\n"
       "<docvantor><model>A</model></docvantor>",
       "<!DOCTYPE x> </docvantor>?>"},
      {"<!-- <!DOCTYPE x> <docvantor></docvantor> -->\n<docvantor><model>A</model></docvantor>",
       "<!DOCTYPE x> <docvantor></docvantor> -->"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contenido);
    const fs::path destino = dir() / "caso.xml";
    EXPECT_TRUE(GuardaFichero(destino, c.contenido));
    const std::string texto = prueba::LeeFichero(destino);
    EXPECT_TRUE(EsXmlBienFormado(texto)) << texto;
    EXPECT_NE(texto.find(c.cita), std::string::npos) << texto;
    // One DOCTYPE, ours, before the root; the quoted one stays in its quote.
    const std::size_t doctype = texto.find(kDoctype);
    ASSERT_NE(doctype, std::string::npos) << texto;
    EXPECT_EQ(Cuenta(texto, "<!DOCTYPE docvantor"), 1u) << texto;
    EXPECT_LT(doctype, texto.find("<docvantor><model>A</model></docvantor>")) << texto;
    EXPECT_EQ(texto.substr(texto.size() - 12), "</docvantor>");
  }
}

// Missing module paths: the document is saved all the same, the answer is
// false with the code that says which path is missing.
TEST_F(GuardadoXml, MissingStylesheetOrDtdSavesAndAnswersFalse) {
  struct Caso {
    const char* nombre;
    bool sin_hoja;
    bool sin_dtd;
    uint32_t codigo;
    bool con_pi;
    bool con_doctype;
  } casos[] = {
      {"no stylesheet", true, false, XML_SIN_HOJA_ESTILO, false, true},
      {"no DTD", false, true, XML_SIN_DTD, true, false},
  };
  const std::string dtd = PathDtdXml();
  const std::string hoja = PathXslXml();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    PathDtdXml() = dtd;
    PathXslXml() = hoja;
    const std::size_t cajas = TextosCajas().size();
    const fs::path destino = dir() / c.nombre / "doc.xml";
    CMeltrixXML doc;
    AbrePlantilla(doc, destino);
    if (c.sin_hoja) PathXslXml().clear();
    if (c.sin_dtd) PathDtdXml().clear();
    EstadoXML().codigo = 99;
    EXPECT_FALSE(doc.Guarda());
    EXPECT_EQ(EstadoXML().codigo, c.codigo);
    EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
    const std::string texto = prueba::LeeFichero(destino);
    EXPECT_NE(texto.find("<model>LPDF7200</model>"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("<?xml-stylesheet") != std::string::npos, c.con_pi) << texto;
    EXPECT_EQ(texto.find("<!DOCTYPE") != std::string::npos, c.con_doctype) << texto;
    // The other companions are still put beside it.
    EXPECT_TRUE(fs::exists(destino.parent_path() / "vantor.bmp") || c.sin_dtd);
    EXPECT_GT(TextosCajas().size(), cajas);  // the missing copy or the assertion was reported
  }
}

// A file that cannot be written: code 7 with the system's reason, and its
// folder left as it was: no companion copied, no temporary file left, a file
// already there keeping its content and mode (the user's read-only document,
// whose refusal the read-only box tells).
TEST_F(GuardadoXml, ARefusedSaveLeavesItsFolderAsItWas) {
  prueba::EscribeFichero(dir() / "fichero", "no soy carpeta");
  fs::create_directories(dir() / "ocupado" / "doc.xml");
  fs::create_directories(dir() / "protegido");
  prueba::EscribeFichero(dir() / "protegido" / "doc.xml", "<docvantor/>");
  ASSERT_EQ(::chmod((dir() / "protegido" / "doc.xml").c_str(), 0444), 0);
  struct Caso {
    const char* nombre;
    fs::path destino;
    bool solo_lectura;
  } casos[] = {
      {"folder is a file", dir() / "fichero" / "doc.xml", false},
      {"target is a folder", dir() / "ocupado" / "doc.xml", false},
      {"target is read only", dir() / "protegido" / "doc.xml", true},
  };
  // Every file of the destinations' folders, by path, with its bytes and mode.
  auto foto = [&] {
    std::vector<std::string> todo;
    for (const char* carpeta : {"fichero", "ocupado", "protegido"}) {
      todo.push_back(carpeta + std::string(fs::is_regular_file(dir() / carpeta) ? " fichero" : ""));
      if (!fs::is_directory(dir() / carpeta)) continue;
      for (const auto& e : fs::recursive_directory_iterator(dir() / carpeta)) {
        std::string linea = e.path().string();
        if (e.is_regular_file()) {
          linea += " " + prueba::LeeFichero(e.path()) + " " + std::to_string(prueba::LeeAtributos(e.path()).modo);
        }
        todo.push_back(linea);
      }
    }
    std::sort(todo.begin(), todo.end());
    return todo;
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CMeltrixXML doc;
    AbrePlantilla(doc, c.destino);
    const std::vector<std::string> antes = foto();
    EXPECT_FALSE(doc.Guarda());
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_SALVAR);
    EXPECT_NE(EstadoXML().numero, 0);
    EXPECT_NE(EstadoXML().texto[0], '\0');
    EXPECT_NE(doc.hr_ultimo, 0);
    EXPECT_EQ(EstadoXML().solo_lectura, c.solo_lectura) << EstadoXML().texto;
    EXPECT_EQ(foto(), antes);
  }
}

// Saving into a sticky world-writable folder where another user planted
// the side files' names as links to a read-only file of the user's: that
// file keeps its mode and bytes (the read-only state is cleared only on the
// file the write door finds, and a planted link is refused there). The
// user's own read-only side files are made writable and replaced.
TEST_F(GuardadoXml, APlantedSideFileNeverMakesTheUsersReadOnlyFileWritable) {
  const fs::path comun = dir() / "comun";
  fs::create_directories(comun);
  ASSERT_EQ(::chmod(comun.c_str(), 01777), 0);
  const fs::path mio = dir() / "mio.txt";
  prueba::EscribeFichero(mio, "mio");
  ASSERT_EQ(::chmod(mio.c_str(), 0444), 0);
  for (const char* nombre : {"docvantor.dtd", "docvantor.xslt"}) {
    fs::create_symlink(mio, comun / nombre);
    if (::lchown((comun / nombre).c_str(), 54321, 54321) != 0) GTEST_SKIP() << "no link can be given to another user";
  }
  {
    CMeltrixXML doc;
    AbrePlantilla(doc, comun / "doc.xml");
    doc.Guarda();
  }
  EXPECT_EQ(prueba::LeeAtributos(mio).modo, 0444u);
  EXPECT_EQ(prueba::LeeFichero(mio), "mio");
  for (const char* nombre : {"docvantor.dtd", "docvantor.xslt"}) EXPECT_TRUE(fs::is_symlink(comun / nombre));

  const fs::path propia = dir() / "propia";
  fs::create_directories(propia);
  for (const char* nombre : {"docvantor.dtd", "docvantor.xslt"}) {
    prueba::EscribeFichero(propia / nombre, "viejo");
    ASSERT_EQ(::chmod((propia / nombre).c_str(), 0444), 0);
  }
  CMeltrixXML doc;
  AbrePlantilla(doc, propia / "doc.xml");
  EXPECT_TRUE(doc.Guarda());
  EXPECT_EQ(prueba::LeeFichero(propia / "docvantor.dtd"), "contenido de docvantor.dtd");
  EXPECT_EQ(prueba::LeeFichero(propia / "docvantor.xslt"), "contenido de estilo.xslt");
  EXPECT_EQ(prueba::LeeAtributos(propia / "docvantor.dtd").modo, 0644u);
}

// A save into folders that do not exist yet makes them through the doors'
// walk, and a refused save leaves none of them: under a folder another user
// made in a sticky folder nothing is made, and the status says whose that
// folder is; a name the system refuses, under folders the save made, takes
// them back.
TEST_F(GuardadoXml, ARefusedSaveMakesNoFolder) {
  const fs::path comun = dir() / "comun";
  fs::path ajena;
  const std::string sin_otro = prueba::CreaCarpetaAjenaEnComun(comun, {}, dir() / "victima", &ajena);
  if (!sin_otro.empty()) GTEST_SKIP() << sin_otro;
  const struct {
    fs::path destino;
    fs::path sin_hacer;
    std::string motivo;
  } casos[] = {
      {ajena / "nueva/otra/x.xml", ajena / "nueva",
       MotivoFalloEscritura(EACCES, (ajena / "nueva").string())},
      {dir() / "hecha/otra" / (std::string(300, 'x') + ".xml"), dir() / "hecha", MotivoFalloEscritura(ENAMETOOLONG)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.destino.string());
    CMeltrixXML doc;
    AbrePlantilla(doc, c.destino);
    EXPECT_FALSE(doc.Guarda());
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_SALVAR);
    EXPECT_NE(EstadoXML().texto.find(c.motivo), std::string::npos) << EstadoXML().texto;
    // Whose the folder is, in any language.
    if (c.sin_hacer == ajena / "nueva") {
      EXPECT_NE(c.motivo.find((comun / "ajena").string()), std::string::npos) << c.motivo;
      EXPECT_NE(c.motivo.find(platform::UserName(54321)), std::string::npos) << c.motivo;
    }
    EXPECT_FALSE(fs::exists(c.sin_hacer));
  }
  // A save that goes keeps the folders it made.
  CMeltrixXML doc;
  AbrePlantilla(doc, dir() / "hecha/otra/x.xml");
  EXPECT_TRUE(doc.Guarda());
  EXPECT_TRUE(fs::exists(dir() / "hecha/otra/x.xml"));
}

TEST_F(GuardadoXml, NothingToSaveOrNoDocument) {
  CMeltrixXML sin_nombre;
  ASSERT_TRUE(sin_nombre.Abre(nullptr, nullptr, "", XML_MODO_PLANTILLA, false));
  EXPECT_TRUE(sin_nombre.Guarda());

  const fs::path destino = dir() / "cerrado.xml";
  CMeltrixXML cerrado;
  AbrePlantilla(cerrado, destino);
  cerrado.Cierra();
  EXPECT_TRUE(cerrado.Guarda());  // closing forgets the file name
  cerrado.path_documento = destino.string();
  EXPECT_FALSE(cerrado.Guarda());
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  EXPECT_FALSE(fs::exists(destino));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
