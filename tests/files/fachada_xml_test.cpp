// The facade through which the program reaches its XML documents: one
// document per device entry, the answers when an entry holds none, the
// last-result record, the module's DTD and stylesheet paths and the model
// check of a settings file.
#include "files/fachada_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "model/registros.h"
#include "protocol/peticion_regs.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class FachadaXml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    dtd_anterior_ = PathDtdXml();
    xsl_anterior_ = PathXslXml();
    PathDtdXml() = "docvantor.dtd";
  }
  void TearDown() override {
    DestruyeDocumentoXML(&equipo_);
    PathDtdXml() = dtd_anterior_;
    PathXslXml() = xsl_anterior_;
    PruebaConEntorno::TearDown();
  }
  std::string Fichero(const std::string& nombre, const std::string& texto) {
    const fs::path p = dir() / nombre;
    prueba::EscribeFichero(p, texto);
    return p.string();
  }

  PAR_EQ equipo_;
  std::string dtd_anterior_, xsl_anterior_;
};

// An entry without a document: each function does nothing, answers its
// "none" value and leaves the last-result record as it was.
TEST_F(FachadaXml, EntryWithoutDocument) {
  char nombre[] = "SG0\\A";
  char* nombres[] = {nombre};
  uint8_t valor[4] = {};
  uint8_t* valores[] = {valor};
  uint8_t colocados[1] = {7};
  const FALTA_REG falta{};
  const HISTORICO_REG historico{};
  std::vector<FALTA_REG> faltas(1);
  std::vector<HISTORICO_REG> historicos(1);
  struct Caso {
    const char* funcion;
    std::function<int64_t(PAR_EQ*)> llamada;
    int64_t respuesta;
  };
  const Caso casos[] = {
      {"DestruyeDocumentoXML", [](PAR_EQ* e) { return DestruyeDocumentoXML(e); }, false},
      {"EscribeAjustesXML",
       [&](PAR_EQ* e) { return EscribeAjustesXML(e, 1, nombres, valores, colocados, 1, false); }, false},
      {"EscribeAjustesXML, fileSet",
       [&](PAR_EQ* e) { return EscribeAjustesXML(e, 1, nombres, valores, colocados, 0, true); }, false},
      {"ImportaAjustesXML", [&](PAR_EQ* e) { return ImportaAjustesXML(e, 1, nombres, valores, colocados, ""); },
       false},
      {"ExportaSucesosXML", [](PAR_EQ* e) { return ExportaSucesosXML(e, nullptr, 1); }, false},
      {"ImportaSucesosXML",
       [](PAR_EQ* e) {
         std::vector<SUCESO_REG> r;
         return ImportaSucesosXML(e, PETICION_REGISTROS{}, &r);
       },
       false},
      {"ExportaFaltasXML", [&](PAR_EQ* e) { return ExportaFaltasXML(e, &falta, 1); }, false},
      {"ExportaHistoricosXML", [&](PAR_EQ* e) { return ExportaHistoricosXML(e, &historico, 1); }, false},
      {"ImportaFaltasXML", [&](PAR_EQ* e) { return ImportaFaltasXML(e, PETICION_REGISTROS{}, &faltas); }, false},
      {"ImportaHistoricosXML",
       [&](PAR_EQ* e) { return ImportaHistoricosXML(e, PETICION_REGISTROS{}, &historicos); }, false},
      // The record is the module's, not the entry's: it answers all the same.
      {"DameEstadoXML", [](PAR_EQ* e) { return DameEstadoXML(e, nullptr); }, 42},
  };
  for (PAR_EQ* e : {&equipo_, static_cast<PAR_EQ*>(nullptr)}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(c.funcion) + (e == nullptr ? " without entry" : ""));
      EstadoXML() = ESTADO_XML{};
      EstadoXML().codigo = 42;
      EXPECT_EQ(c.llamada(e), c.respuesta);
      EXPECT_EQ(EstadoXML().codigo, 42u);
      EXPECT_EQ(colocados[0], 7);
      EXPECT_EQ(equipo_.p_xml, nullptr);
      EXPECT_EQ(faltas.size() + historicos.size(), 2u);
    }
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(FachadaXml, CreatingReplacesTheEntrysDocumentUnsaved) {
  const std::string primero = Fichero("primero.xml", "<docvantor><settings/></docvantor>");
  const std::string segundo = Fichero("segundo.xml", "<docvantor><faults/></docvantor>");
  ASSERT_TRUE(CreaDocumentoXML(nullptr, &equipo_, primero.c_str(), XML_MODO_FICHERO, false));
  ASSERT_NE(equipo_.p_xml, nullptr);
  EXPECT_EQ(equipo_.p_xml->path_documento, primero);
  // A change that only a save would write.
  xmlNewChild(equipo_.p_xml->p_raiz, nullptr, BAD_CAST "cambio", nullptr);

  ASSERT_TRUE(CreaDocumentoXML(nullptr, &equipo_, segundo.c_str(), XML_MODO_FICHERO, false));
  EXPECT_EQ(equipo_.p_xml->path_documento, segundo);
  EXPECT_EQ(prueba::LeeFichero(primero), "<docvantor><settings/></docvantor>");

  // Destroying closes without saving either.
  xmlNewChild(equipo_.p_xml->p_raiz, nullptr, BAD_CAST "cambio", nullptr);
  EXPECT_TRUE(DestruyeDocumentoXML(&equipo_));
  EXPECT_EQ(equipo_.p_xml, nullptr);
  EXPECT_EQ(prueba::LeeFichero(segundo), "<docvantor><faults/></docvantor>");
  EXPECT_FALSE(DestruyeDocumentoXML(&equipo_));
}

TEST_F(FachadaXml, DocumentThatDoesNotOpenLeavesTheEntryWithout) {
  const std::string bueno = Fichero("bueno.xml", "<docvantor/>");
  const std::string cortado = Fichero("cortado.xml", "<docvantor><settings>");
  struct Caso {
    const char* nombre;
    std::string path;
    int32_t modo;
    uint32_t codigo;
  };
  const Caso casos[] = {
      {"cut file", cortado, XML_MODO_FICHERO, XML_ERROR_PARSER},
      {"missing file", (dir() / "falta.xml").string(), XML_MODO_FICHERO, XML_ERROR_PARSER},
      {"missing file to copy", (dir() / "falta.xml").string(), XML_MODO_COPIA_TRABAJO, XML_ERROR_PARSER},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(CreaDocumentoXML(nullptr, &equipo_, bueno.c_str(), XML_MODO_FICHERO, false));
    EXPECT_FALSE(CreaDocumentoXML(nullptr, &equipo_, c.path.c_str(), c.modo, false));
    EXPECT_EQ(equipo_.p_xml, nullptr);  // the earlier document went too
    ESTADO_XML estado{};
    EXPECT_EQ(DameEstadoXML(&equipo_, &estado), c.codigo);
    EXPECT_EQ(estado, EstadoXML());
  }

  // No DTD: nothing can be opened.
  PathDtdXml().clear();
  EXPECT_FALSE(CreaDocumentoXML(nullptr, &equipo_, bueno.c_str(), XML_MODO_FICHERO, false));
  EXPECT_EQ(DameEstadoXML(nullptr, nullptr), XML_SIN_DTD);
  EXPECT_EQ(equipo_.p_xml, nullptr);

  // No entry to hold it: refused as a document that is not open.
  PathDtdXml() = "docvantor.dtd";
  EXPECT_FALSE(CreaDocumentoXML(nullptr, nullptr, bueno.c_str(), XML_MODO_FICHERO, false));
  EXPECT_EQ(DameEstadoXML(nullptr, nullptr), XML_NO_ABIERTO);
}

// With a document: no element to write is refused before the document is
// touched (the fileSet form, which takes no elements, is tested with its
// writer).
TEST_F(FachadaXml, SettingsWriteRefusals) {
  const std::string doc = Fichero("doc.xml", "<docvantor><settings/></docvantor>");
  ASSERT_TRUE(CreaDocumentoXML(nullptr, &equipo_, doc.c_str(), XML_MODO_FICHERO, false));
  char nombre[] = "A";
  char* nombres[] = {nombre};
  uint8_t valor[4] = {};
  uint8_t* valores[] = {valor};
  uint8_t colocados[1] = {0};
  EXPECT_FALSE(EscribeAjustesXML(&equipo_, 0, nombres, valores, colocados, 0, false));
  EXPECT_FALSE(EscribeAjustesXML(&equipo_, -3, nombres, valores, colocados, 0, false));
  EXPECT_EQ(colocados[0], 0);
  EXPECT_NE(equipo_.p_xml, nullptr);  // still open for the caller to close
  EXPECT_EQ(prueba::LeeFichero(doc), "<docvantor><settings/></docvantor>");

  // Nor is an empty record list: the document is not saved.
  const FALTA_REG falta{};
  const HISTORICO_REG historico{};
  EXPECT_FALSE(ExportaFaltasXML(&equipo_, &falta, 0));
  EXPECT_FALSE(ExportaHistoricosXML(&equipo_, &historico, -1));
  EXPECT_EQ(prueba::LeeFichero(doc), "<docvantor><settings/></docvantor>");
}

TEST_F(FachadaXml, StateIsTheWholeRecord) {
  FijaEstadoXML(XML_ERROR_SALVAR, -13, "sin permiso");
  ESTADO_XML estado{XML_NO_ABIERTO, 0, 5, "anterior"};
  EXPECT_EQ(DameEstadoXML(nullptr, &estado), XML_ERROR_SALVAR);
  EXPECT_EQ(estado, EstadoXML());
  EXPECT_EQ(estado.texto, "sin permiso");
  EXPECT_EQ(DameEstadoXML(&equipo_, nullptr), XML_ERROR_SALVAR);
}

// The engine's last result in words of its own: the codes it shares with
// the protocol's errors mean other failures there ("no procome section in
// the profile" for a setting the document cannot take).
TEST_F(FachadaXml, StateTextSaysWhatTheDocumentFailed) {
  const struct {
    uint32_t codigo;
    const char* dato;
    const char* texto;
  } casos[] = {
      {XML_SIN_ESCRITOR, "D21_ESQUEMA", "El documento XML no admite el tipo de un ajuste\nAjuste: D21_ESQUEMA"},
      {XML_NO_ES_AJUSTE, "SG1\\NADA", "Se ha pedido un ajuste que no existe en el equipo.\nAjuste: SG1\\NADA"},
      {XML_ERROR_SALVAR, "sin permiso", "No se ha podido guardar el documento XML\nsin permiso"},
      {XML_ERROR_PARSER, "", "No se puede leer el documento XML"},
      {XML_PALABRA_TIPO, "REAL", "Tipo de valor desconocido en el documento XML\nDato: REAL"},
      {XML_GRUPO_DESCONOCIDO, "AJS\\X", "El equipo no tiene un grupo de ajustes del documento XML\nGrupo: AJS\\X"},
      // A detail that looks like a format is shown as it is.
      {99, "%s%n", "Error, no se ha completado la tarea\n%s%n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    FijaEstadoXML(c.codigo, 0, c.dato);
    ESTADO_XML estado{};
    DameEstadoXML(nullptr, &estado);
    EXPECT_EQ(TextoEstadoXML(estado), c.texto);
  }
}

// A path is taken only when its file exists; otherwise it is shown and the
// previous one stays.
TEST_F(FachadaXml, DtdAndStylesheetPaths) {
  const std::string dtd = Fichero("docvantor.dtd", "<!ELEMENT docvantor ANY>");
  const std::string xsl = Fichero("docvantor.xslt", "<xsl:stylesheet/>");
  const std::string falta = (dir() / "falta.dtd").string();
  fs::create_directories(dir() / "carpeta");
  const std::string carpeta = (dir() / "carpeta").string();
  struct Caso {
    const char* nombre;
    bool (*fija)(const char*);
    std::string& (*ruta)();
    std::string valida;
  };
  const Caso casos[] = {
      {"DTD", FijaRutaDTDXML, PathDtdXml, dtd},
      {"stylesheet", FijaRutaHojaEstiloXML, PathXslXml, xsl},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    c.ruta() = "anterior";
    EXPECT_TRUE(c.fija(c.valida.c_str()));
    EXPECT_EQ(c.ruta(), c.valida);
    EXPECT_TRUE(TextosCajas().empty());
    for (const std::string& mala : {falta, carpeta, std::string()}) {
      EXPECT_FALSE(c.fija(mala.c_str()));
      EXPECT_EQ(c.ruta(), c.valida);
    }
    EXPECT_EQ(TextosCajas(), (std::vector<std::string>{falta, carpeta, ""}));
    EXPECT_FALSE(c.fija(nullptr));
    EXPECT_EQ(c.ruta(), c.valida);
  }
}

// The model check with a document of its own: the fileSet schema of the
// configuration and the command line's model decide.
TEST_F(FachadaXml, ModelCheckOfASettingsFile) {
  prueba::ConfiguracionPrueba cfg;
  CLineaComandos linea;
  linea.SetModelo("LPDF7200");
  FijaLineaComandosPrograma(&linea);
  fs::create_directories(fs::path(cfg.cfg().GetFilesetXsd()).parent_path());
  prueba::EscribeFichero(cfg.cfg().GetFilesetXsd(), R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="fileSetVANTOR">
    <xs:complexType><xs:sequence><xs:element name="model" type="xs:string"/></xs:sequence></xs:complexType>
  </xs:element>
</xs:schema>
)");
  struct Caso {
    const char* texto;
    int32_t resultado;
  } casos[] = {
      {"<fileSetVANTOR><model>LPDF7200</model></fileSetVANTOR>", 1},
      {"<fileSetVANTOR><model>LPDF7300</model></fileSetVANTOR>", 2},
      {"<fileSetVANTOR><model>LPDF7200</model><ajeno/></fileSetVANTOR>", 3},
      {"<fileSetVANTOR><model>LPDF7200", 0},
  };
  int i = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string f = Fichero("ajustes" + std::to_string(i++) + ".xml", c.texto);
    EXPECT_EQ(CompruebaModeloFileSet(f.c_str()), c.resultado);
  }
  EXPECT_EQ(DameEstadoXML(nullptr, nullptr), XML_ERROR_PARSER);  // the unreadable file's reason stays
  FijaLineaComandosPrograma(nullptr);
}

}  // namespace
