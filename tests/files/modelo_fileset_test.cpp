// Whether a settings file suits the run's model, checked against a small
// schema of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "files/motor_xml.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Two roots: the settings file's and another, both holding model elements.
constexpr const char* kEsquema = R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:complexType name="contenido">
    <xs:sequence>
      <xs:element name="model" type="xs:string" minOccurs="0" maxOccurs="2"/>
      <xs:element name="magoffset" type="xs:int" minOccurs="0"/>
    </xs:sequence>
  </xs:complexType>
  <xs:element name="fileSetVANTOR" type="contenido"/>
  <xs:element name="otro" type="contenido"/>
</xs:schema>
)";

class ModeloFileSet : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    fs::create_directories(fs::path(cfg_->cfg().GetFilesetXsd()).parent_path());
    prueba::EscribeFichero(cfg_->cfg().GetFilesetXsd(), kEsquema);
    FijaLineaComandosPrograma(&linea_);
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  CLineaComandos linea_;
};

TEST_F(ModeloFileSet, AnswersByValidityModelAndRoot) {
  struct Caso {
    const char* texto;
    const char* modelo;  // the command line's
    int resultado;
  } casos[] = {
      {"<fileSetVANTOR/>", "LPDF7200", 1},  // no model element
      {"<fileSetVANTOR><model>LPDF7200</model></fileSetVANTOR>", "LPDF7200", 1},
      {"<fileSetVANTOR><model>LPDF7300</model></fileSetVANTOR>", "LPDF7200", 2},
      {"<fileSetVANTOR><model>lpdf7200</model></fileSetVANTOR>", "LPDF7200", 2},  // case counts
      {"<otro><model>LPDF7300</model></otro>", "LPDF7200", 2},                    // whatever the root
      {"<otro><model>LPDF7200</model></otro>", "LPDF7200", 3},
      {"<otro/>", "LPDF7200", 3},
      {"<fileSetVANTOR><model></model></fileSetVANTOR>", "LPDF7200", 1},  // empty: the root decides
      {"<fileSetVANTOR><model>A</model><model>B</model></fileSetVANTOR>", "LPDF7200", 1},  // several
      {"<fileSetVANTOR><model>LPDF7300</model></fileSetVANTOR>", nullptr, 1},  // no model named
      {"<fileSetVANTOR><model>LPDF7300</model></fileSetVANTOR>", "", 1},
      {"<fileSetVANTOR><ajeno/></fileSetVANTOR>", "LPDF7200", 3},  // not of the schema
      {"<otro><model>LPDF7300</model></otro>", nullptr, 1},         // valid, nothing more asked
  };
  int i = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const fs::path fichero = dir() / ("caso" + std::to_string(i++) + ".xml");
    prueba::EscribeFichero(fichero, c.texto);
    linea_.SetModelo(c.modelo);
    CMeltrixXML doc;
    EXPECT_EQ(doc.LeeModeloFileSet(fichero.c_str()), c.resultado);
  }
}

TEST_F(ModeloFileSet, UnreadableFileOrSchemaGivesZero) {
  linea_.SetModelo("LPDF7200");
  prueba::EscribeFichero(dir() / "cortado.xml", "<fileSetVANTOR><model>LPDF");
  CMeltrixXML doc;
  EstadoXML() = ESTADO_XML{};
  EXPECT_EQ(doc.LeeModeloFileSet((dir() / "cortado.xml").c_str()), 0);
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
  EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
  EXPECT_NE(EstadoXML().numero, 0);
  EXPECT_NE(std::string(EstadoXML().texto), "");

  prueba::EscribeFichero(dir() / "bueno.xml", "<fileSetVANTOR/>");
  fs::remove(cfg_->cfg().GetFilesetXsd());
  EXPECT_EQ(doc.LeeModeloFileSet((dir() / "bueno.xml").c_str()), 0);
  prueba::EscribeFichero(cfg_->cfg().GetFilesetXsd(), "<xs:schema");
  EXPECT_EQ(doc.LeeModeloFileSet((dir() / "bueno.xml").c_str()), 0);
}

// An entity naming another file is never read to decide the model: the
// reference stays, and a value holding one is not of the schema (read, it
// would make another model).
TEST_F(ModeloFileSet, ExternalEntityIsNotRead) {
  linea_.SetModelo("OTRO");
  prueba::EscribeFichero(dir() / "secreto.txt", "SECRETO");
  prueba::EscribeFichero(dir() / "entidad.xml",
                         "<!DOCTYPE fileSetVANTOR [<!ENTITY s SYSTEM \"secreto.txt\">]>"
                         "<fileSetVANTOR><model>OTRO&s;</model></fileSetVANTOR>");
  CMeltrixXML doc;
  EXPECT_EQ(doc.LeeModeloFileSet((dir() / "entidad.xml").c_str()), 3);
}

}  // namespace
