// The settings document of every sample profile and of the bench profile:
// every setting and table of the device, with limits, written into the
// template and saved. Each setting of a type the document holds is placed
// once, with one value per table; the others are left out and make the
// export answer false.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/ajustes_xml.h"
#include "files/motor_xml.h"
#include "model/nodos.h"
#include "platform/ui_host.h"
#include "sessions/gestor_interno.h"
#include "tests/files/peticion_ajustes_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

class AjustesMuestraXML : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    prueba::FicherosPresentacion(dir() / "xml");
  }
  void TearDown() override {
    PathDtdXml().clear();
    PathXslXml().clear();
    PruebaConEntorno::TearDown();
  }
};

double Evalua(xmlDocPtr doc, const char* expr) {
  xmlXPathContextPtr c = xmlXPathNewContext(doc);
  xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr), c);
  const double n = o != nullptr ? xmlXPathCastToNumber(o) : -1;
  xmlXPathFreeObject(o);
  xmlXPathFreeContext(c);
  return n;
}

TEST_F(AjustesMuestraXML, EverySettingAndTableOfEverySampleProfile) {
  InicGestorInterno();
  const fs::path carpeta = fs::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara-DataBase/PerfilesProcome";
  int perfiles = 0;
  std::size_t total = 0;
  std::vector<fs::path> rutas = {fs::path(SETARA_DIR_DATOS) / "bench/LPDF9900.prp"};
  for (const auto& entrada : fs::directory_iterator(carpeta))
    if (entrada.path().extension() == ".prp") rutas.push_back(entrada.path());
  for (const fs::path& ruta : rutas) {
    SCOPED_TRACE(ruta.filename().string());
    ++perfiles;
    prueba::SesionEmulada s({{1, ruta.string(), ""}});
    ASSERT_TRUE(s.Construye());
    LOGICAL_DEVICE* ld = s.ld();
    ASSERT_NE(ld, nullptr);
    if (ld->p_grp_ajs == nullptr) continue;
    prueba::PeticionXML p = prueba::PeticionTodosLosAjustes(ld);
    host().Clear();

    const fs::path salida = dir() / (ruta.stem().string() + ".xml");
    prueba::EscribeFichero(dir() / "plantilla.xml", prueba::kPlantillaXML);
    CMeltrixXML doc;
    ASSERT_TRUE(doc.Abre(ld, nullptr, (dir() / "plantilla.xml").string().c_str(), XML_MODO_FICHERO, false));
    doc.path_documento = salida.string();
    const bool resultado = doc.EscribeAjustes(p.n(), p.p_nombres.data(), p.p_valores.data(), p.colocados.data(), 1);

    std::set<std::string> escritos;
    int32_t tablas = 0;
    bool todos = true;
    for (int32_t i = 0; i < p.n(); ++i) {
      int32_t tipo = -1;
      ASSERT_TRUE(doc.DameTipoAjusteLD(p.ajustes[static_cast<std::size_t>(i)]->acro_aju, &tipo));
      const bool con_escritor = EscritorValorAjusteXML(tipo) != nullptr;
      todos = todos && con_escritor;
      EXPECT_EQ(p.colocados[static_cast<std::size_t>(i)], con_escritor ? 1 : 0) << p.nombres[static_cast<std::size_t>(i)];
      if (!con_escritor) continue;
      escritos.insert(p.ajustes[static_cast<std::size_t>(i)]->acro_aju);
      if (p.ajustes[static_cast<std::size_t>(i)]->tiene_tablas) ++tablas;
    }
    EXPECT_EQ(resultado, todos);
    total += escritos.size();
    EXPECT_EQ(Evalua(doc.p_documento, "count(//setting)"), static_cast<double>(escritos.size()));
    EXPECT_EQ(Evalua(doc.p_documento, "count(//setting/stable)"), static_cast<double>(tablas));
    EXPECT_EQ(Evalua(doc.p_documento, "count(//setting/stable/value) + count(//setting/value)"),
              static_cast<double>(Evalua(doc.p_documento, "count(//setting/stable)") +
                                  Evalua(doc.p_documento, "count(//setting[not(stable)])")));
    // Each group element holds its device group once.
    EXPECT_EQ(Evalua(doc.p_documento, "count(//sgroup[@id = preceding-sibling::sgroup/@id])"), 0);
    // Every value has its text: the defaults of the magnitude and signal
    // lists are among the options the device's tables give them.
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

    // The file saved reads back as the same document.
    xmlDocPtr leido = xmlReadFile(salida.string().c_str(), nullptr, OpcionesParserXML());
    ASSERT_NE(leido, nullptr);
    EXPECT_EQ(Evalua(leido, "count(//setting)"), static_cast<double>(escritos.size()));
    xmlFreeDoc(leido);
    doc.Cierra();
  }
  EXPECT_GE(perfiles, 8);
  EXPECT_GT(total, 300u) << total;
  platform::DefaultRecordingUiHost().Clear();
}

}  // namespace
