#include <filesystem>
#include <string>
#include <vector>

#include "app/arranque.h"
#include "app/impresion_html.h"
#include "files/listados_ajustes.h"
#include "core/TraceMaker.h"
#include "core/TarsyFendral.h"
#include "core/globales.h"
#include "sessions/documentos_xml.h"
#include "tests/support/test_support.h"

namespace {

class FicherosIntercambio : public prueba::PruebaConEntorno {};

// The companion tool's exchange paths at an interactive start: the checks in
// their order, the first failing one traced, and then neither path kept.
TEST_F(FicherosIntercambio, TheFirstFailingCheckIsTracedAndBothPathsAreDropped) {
  const std::string legible = (dir() / "cid2tarsy.csv").string();
  prueba::EscribeFichero(legible, "a,b\r\n");
  const std::string falta = (dir() / "no_esta.csv").string();
  const std::string carpeta = dir().string();
  const std::string salida = (dir() / "tarsy2cid.csv").string();  // written by us later: need not exist

  using F = FalloIntercambioCsv;
  struct Caso {
    const char* nombre;
    int argc;
    bool simulados;
    const char* cid2tarsy;
    const char* tarsy2cid;
    F fallo;
    std::string traza;  // the line traced; empty for none
    std::string caja;   // the box shown; empty for none
  };
  const Caso casos[] = {
      {"all pass", 9, false, legible.c_str(), salida.c_str(), F::kNinguno, "", ""},
      {"first null", 7, false, nullptr, salida.c_str(), F::kCid2TarsyNulo, "p_CSVCID2Tarsy es null!", ""},
      {"second null", 7, false, legible.c_str(), nullptr, F::kTarsy2CidNulo, "p_CSVTarsy2CID es null", ""},
      {"first blank", 7, false, " \t", salida.c_str(), F::kCid2TarsyBlanco, "p_CSVCID2Tarsy es cadena blanca", ""},
      {"second blank", 7, false, legible.c_str(), "", F::kTarsy2CidBlanco, "p_CSVTarsy2CID es cadena blanca", ""},
      {"first missing", 7, false, falta.c_str(), salida.c_str(), F::kCid2TarsyIlegible,
       "p_CSVCID2Tarsy=" + falta + " no se puede leer", "No se puede leer el fichero " + falta},
      {"first a folder", 7, false, carpeta.c_str(), salida.c_str(), F::kCid2TarsyIlegible,
       "p_CSVCID2Tarsy=" + carpeta + " no se puede leer", "No se puede leer el fichero " + carpeta},
      // The order decides which one is told.
      {"first null, second blank", 7, false, nullptr, " ", F::kCid2TarsyNulo, "p_CSVCID2Tarsy es null!", ""},
      {"first missing, second blank", 7, false, falta.c_str(), " ", F::kTarsy2CidBlanco,
       "p_CSVTarsy2CID es cadena blanca", ""},
      // Only the simulated table counts when there is no argument.
      {"simulated start", 1, true, nullptr, salida.c_str(), F::kCid2TarsyNulo, "p_CSVCID2Tarsy es null!", ""},
      {"no hand-over: no argument", 1, false, nullptr, " ", F::kSinComprobar, "", ""},
      {"no hand-over: six arguments", 6, true, falta.c_str(), nullptr, F::kSinComprobar, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string traza = (dir() / (std::string(c.nombre) + ".txt")).string();
    ActivaTraza(true, traza.c_str());
    host().Clear();
    TarsyFendral fendral;
    fendral.SetCSVCID2Tarsy(c.cid2tarsy);
    fendral.SetCSVTarsy2CID(c.tarsy2cid);
    EXPECT_EQ(CompruebaFicherosIntercambio(fendral, c.argc, c.simulados), c.fallo);
    ActivaTraza(false, "");
    const bool caidos = c.fallo != F::kNinguno && c.fallo != F::kSinComprobar;
    EXPECT_EQ(fendral.GetCSVCID2Tarsy(), caidos ? nullptr : c.cid2tarsy);
    EXPECT_EQ(fendral.GetCSVTarsy2CID(), caidos ? nullptr : c.tarsy2cid);
    const std::string escrito = std::filesystem::exists(traza) ? prueba::LeeFichero(traza) : "";
    for (const char* linea : {"p_CSVCID2Tarsy es", "p_CSVTarsy2CID es", "no se puede leer"}) {
      const bool esperada = !c.traza.empty() && c.traza.find(linea) != std::string::npos;
      EXPECT_EQ(escrito.find(linea) != std::string::npos, esperada) << linea << "\n" << escrito;
    }
    if (!c.traza.empty()) {
      EXPECT_NE(escrito.find(c.traza), std::string::npos) << escrito;
    }
    EXPECT_EQ(TextosCajas(), c.caja.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.caja});
  }
}

// Start-up hands the XML layer the configuration's DTD and stylesheet (a
// missing one is shown and the earlier path kept) and installs the sessions'
// table of XML documents.
class ArranqueXml : public prueba::PruebaConEntorno {};

void ImprimeNada(const char*, const LOGICAL_DEVICE*) {}

TEST_F(ArranqueXml, StartUpHandsTheXmlLayerItsFilesAndTable) {
  prueba::ConfiguracionPrueba cfg;
  std::filesystem::create_directories(cfg.cfg().GetPathWorkXml());
  // The picture the configuration insists on, and the DTD; no stylesheet.
  prueba::EscribeFichero(std::string(cfg.cfg().GetPathWorkXml()) + "meltrixvantor.png", "");
  prueba::EscribeFichero(cfg.cfg().GetPathDocDtd(), "<!ELEMENT docvantor ANY>");
  const std::string dtd_antes = PathDtdXml();
  const std::string xsl_antes = PathXslXml();
  PathDtdXml().clear();
  PathXslXml() = "anterior.xslt";
  FijaDocumentosXML({});
  FijaTarsyCfg(nullptr);
  FijaSalidasAjustes({nullptr, nullptr, ImprimeNada});

  ServiciosPrograma s;
  char programa[] = "Setara";
  char* argv[] = {programa, nullptr};
  ASSERT_TRUE(ArrancaServicios(s, 1, argv));
  EXPECT_EQ(PathDtdXml(), s.cfg->GetPathDocDtd());
  EXPECT_EQ(PathXslXml(), "anterior.xslt");
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{s.cfg->GetDocXslt()});
  const DOCUMENTOS_XML& d = DocumentosXML();
  EXPECT_NE(d.CreaDocumentoXML, nullptr);
  EXPECT_NE(d.DestruyeDocumentoXML, nullptr);
  EXPECT_NE(d.DameEstadoXML, nullptr);
  EXPECT_NE(d.EscribeAjustesXML, nullptr);
  EXPECT_NE(d.CompruebaModeloFileSet, nullptr);
  // The settings export reaches the listings and the print job.
  EXPECT_EQ(SalidasAjustes().ExportaAjustesXLS, &ExportaAjustesXLS);
  EXPECT_EQ(SalidasAjustes().ExportaAjustesSQL, &ExportaAjustesSQL);
  EXPECT_EQ(SalidasAjustes().ImprimeFicheroHtml, &ImprimeFicheroHtml);
  ParaServicios(s);
  FijaSalidasAjustes({});

  FijaDocumentosXML({});
  PathDtdXml() = dtd_antes;
  PathXslXml() = xsl_antes;
  FijaTarsyCfg(&cfg.cfg());
}

}  // namespace
