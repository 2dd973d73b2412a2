// The settings document of every sample device, exported from the shipped
// template with every setting and table and their limits, as the program
// installs it at the first run: valid against the DTD that saving names and
// against the schema, and shown by the stylesheet one row per setting and
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/TarsyCfg.h"
#include "core/globales.h"
#include "files/motor_xml.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/nodos_ajuste.h"
#include "model/preguntas_gestor.h"
#include "model/rec_env.h"
#include "model/recorre_ajustes.h"
#include "model/valores_ajuste.h"
#include "profiles/gestor_procome.h"
#include "profiles/perfil_procome.h"
#include "sessions/envio_ajustes.h"
#include "sessions/gestor_interno.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/model/arbol_prueba.h"
#include "tests/sessions/sesion_emulada_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kPerfiles = SETARA_DIR_DATOS "/programdata/Vantor/Setara-DataBase/PerfilesProcome/";

std::vector<std::string> PerfilesMuestra() {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(kPerfiles)) {
    if (e.path().extension() == ".prp") v.push_back(e.path().string());
  }
  std::sort(v.begin(), v.end());
  return v;
}

// A logic setting's additional information as the device builder reads it:
// 32-bit words, then options of a word and a zero-terminated text.
void Palabra(std::vector<uint8_t>& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

std::size_t Cuenta(const std::string& texto, const std::string& trozo) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(trozo); p != std::string::npos; p = texto.find(trozo, p + trozo.size())) ++n;
  return n;
}

class DocumentosMuestra : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_GT(cfg_->cfg().InstalaDatosPrograma(SETARA_DIR_DATOS "/programdata"), 0);
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    InicGestorInterno();
    PathDtdXml() = cfg_->cfg().GetPathDocDtd();
    PathXslXml() = cfg_->cfg().GetDocXslt();
  }
  void TearDown() override {
    PathDtdXml().clear();
    PathXslXml().clear();
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    FijaFachadaPerfilP30({});
    FijaConexionP30({});
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  // Every setting of the device in every table, with limits, into a new
  // document from the template; the elements placed. The PC copies take
  // their defaults first unless they hold values already.
  int Exporta(LOGICAL_DEVICE* ld, const std::string& destino, bool por_defecto = true) {
    RecorreAjustes(ld->p_grp_ajs, [&](NODO_AJUSTE* a) {
      a->seleccionado = true;
      const int32_t tablas = a->tiene_tablas && ld->n_tablas > 1 ? ld->n_tablas : 1;
      if (por_defecto) PonValorPorDefecto(a, 0, tablas, true, false);
    });
    CRecEnv rec;
    rec.Inicializa();
    PreparaEnviarAjustes(ld->p_grp_ajs, &rec, ~MascaraTablas{0}, false);
    const int32_t n = rec.ind_gen();
    EXPECT_GT(n, 0);
    CMeltrixXML doc;
    EXPECT_TRUE(doc.Abre(ld, nullptr, destino.c_str(), XML_MODO_PLANTILLA, false)) << EstadoXML().texto;
    std::vector<uint8_t> colocados(static_cast<std::size_t>(n), 0);
    // Settings of the types the document has no value form for are refused:
    // the answer is false, the others are written all the same.
    doc.EscribeAjustes(n, const_cast<char**>(rec.p_acros()), const_cast<uint8_t**>(rec.p_datos()), colocados.data(),
                       1);
    doc.Cierra();
    return static_cast<int>(std::count(colocados.begin(), colocados.end(), 1));
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
};

TEST_F(DocumentosMuestra, EverySampleDocumentIsValidAgainstTheDtdAndTheSchema) {
  const std::vector<std::string> perfiles = PerfilesMuestra();
  ASSERT_GE(perfiles.size(), 9u);
  for (const std::string& perfil : perfiles) {
    SCOPED_TRACE(perfil);
    prueba::SesionEmulada s({{1, perfil, ""}});
    ASSERT_TRUE(s.Construye());
    ASSERT_NE(s.ld(), nullptr);
    const std::string destino = (dir() / (fs::path(perfil).stem().string() + ".xml")).string();
    EXPECT_GT(Exporta(s.ld(), destino), 0);
    std::string salida;
    EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", destino, &salida)) << salida;
    EXPECT_TRUE(prueba::ValidaXmllint("--schema", cfg_->cfg().GetDocXsd(), destino, &salida)) << salida;
  }
}

TEST_F(DocumentosMuestra, StylesheetShowsARowForEverySettingAndTableOfTheFullSample) {
  prueba::SesionEmulada s({{1, kPerfiles + "LPDF7200.prp", ""}});
  ASSERT_TRUE(s.Construye());
  LOGICAL_DEVICE* ld = s.ld();
  ASSERT_NE(ld, nullptr);
  ASSERT_EQ(ld->n_tablas, 4);
  const std::string destino = (dir() / "LPDF7200.xml").string();
  const int colocados = Exporta(ld, destino);
  const std::string documento = prueba::LeeFichero(destino);
  // The export asked for limits: both kinds are there.
  EXPECT_GT(Cuenta(documento, "<lims>"), 0u);
  EXPECT_GT(Cuenta(documento, "<enum id=\"0\">"), 0u);

  std::string pagina;
  ASSERT_EQ(prueba::EjecutaHerramienta({"xsltproc", "--nonet", cfg_->cfg().GetDocXslt(), destino}, &pagina), 0)
      << pagina;
  EXPECT_EQ(Cuenta(pagina, "<tr class=\"ajuste\">"), static_cast<std::size_t>(colocados));
  EXPECT_EQ(Cuenta(pagina, "<td class=\"tabla\">Tabla 4</td>"), Cuenta(documento, "<stable id=\"3\">"));
  EXPECT_GT(Cuenta(pagina, "<td class=\"tabla\">Tabla 4</td>"), 0u);
}

// No sample profile can describe output logic, so a device built here
// carries it: outputs and LEDs in two tables, one output programmed.
TEST_F(DocumentosMuestra, OutputAndLedLogicIsValid) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
  GRUPO_AJUSTES* logica = prueba::GrupoAju(ld, ld->p_grp_ajs, "AJS\\LOG");
  prueba::Copia(logica->texto_agr, "Lógica");

  std::vector<uint8_t> salidas;
  for (int32_t v : {2, 3, 2, 0, 0, 0, 0, 0, 2}) Palabra(salidas, v);  // 2 outputs, OR 3, AND 2, 2 signals
  for (const char* senial : {"Disparo", "Arranque"}) {
    Palabra(salidas, senial[0] == 'D' ? 5 : 6);
    salidas.insert(salidas.end(), senial, senial + std::strlen(senial) + 1);
  }
  std::vector<uint8_t> leds;
  for (int32_t v : {2, 2, 2, 0}) Palabra(leds, v);
  NODO_AJUSTE* sds = prueba::Ajuste(ld, logica, "SALIDAS", DSDS, true);
  ASSERT_TRUE(LeeInfoAdicAjuste(DSDS, salidas.data(), static_cast<int32_t>(salidas.size()), 2, &sds->inf_adic, ld));
  NODO_AJUSTE* led = prueba::Ajuste(ld, logica, "LEDS", DLEDS, true);
  ASSERT_TRUE(LeeInfoAdicAjuste(DLEDS, leds.data(), static_cast<int32_t>(leds.size()), 2, &led->inf_adic, ld));
  RecorreAjustes(ld->p_grp_ajs, [](NODO_AJUSTE* a) { PonValorPorDefecto(a, 0, 2, true, false); });
  SALIDA_LOGICA& programada = sds->inf_adic.p_adic_SDs->p_datos_PC[2];  // table 1, first output
  programada.p_B_OR[0] = 5;
  programada.or_and = VAL_AND;

  const std::string destino = (dir() / "logica.xml").string();
  EXPECT_EQ(Exporta(ld, destino, false), 4);
  const std::string documento = prueba::LeeFichero(destino);
  EXPECT_GT(Cuenta(documento, "<o_value "), 0u);
  EXPECT_GT(Cuenta(documento, "<l_value "), 0u);
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", destino, &salida)) << salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", cfg_->cfg().GetDocXsd(), destino, &salida)) << salida;
  std::string pagina;
  ASSERT_EQ(prueba::EjecutaHerramienta({"xsltproc", "--nonet", cfg_->cfg().GetDocXslt(), destino}, &pagina), 0);
  EXPECT_EQ(Cuenta(pagina, "<tr class=\"ajuste\">"), 4u);
  EXPECT_EQ(Cuenta(pagina, ") AND, t = 0</li>"), 1u) << pagina;  // the programmed output alone
  LiberaLD(ld);
}

}  // namespace
