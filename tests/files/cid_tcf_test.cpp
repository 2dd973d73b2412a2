// A device's configuration taken out of a CID or TCF file: the sample files
// written by data/genera_cid_tcf.py from CFG_PDVF1000.cfp, checked against
// the shipped schemas as the program installs them, and the bad files, one
// fault each.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "files/cid_tcf.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "sessions/equipos_simulados.h"
#include "sessions/gestor_interno.h"
#include "sessions/lista_sesiones.h"
#include "tests/sessions/gestor_sesiones_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMuestras = SETARA_DIR_DATOS "/pruebas/cid_tcf";
const fs::path kCfp = SETARA_DIR_DATOS "/configs/CFG_PDVF1000.cfp";

std::string Reemplaza(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

void EscribeGzip(const fs::path& path, const std::string& texto) {
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, texto.data(), static_cast<unsigned>(texto.size())), static_cast<int>(texto.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
}

// The work folder's files whose names start so.
std::vector<std::string> Trabajo(const std::string& carpeta, const std::string& prefijo) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(carpeta)) {
    const std::string nombre = e.path().filename().string();
    if (nombre.rfind(prefijo, 0) == 0) v.push_back(nombre);
  }
  return v;
}

class ImportaCidTcf : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    ASSERT_GT(cfg_->cfg().InstalaDatosPrograma(SETARA_DIR_DATOS "/programdata"), 0);
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    ASSERT_TRUE(fs::exists(cfg_->cfg().GetSclXsd()));
    ASSERT_TRUE(fs::exists(cfg_->cfg().GetDpfXsd()));
    FijaLineaComandosPrograma(&linea_);
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  // Through the facade, as the simulator's preset configuration calls it.
  bool Importa(std::string& path, const char* tipo, const char* modelo = "PDVF1000") {
    fs::remove(Destino());
    return ExtraeConfiguracionDeCIDTCF(path, Destino().c_str(), tipo, modelo);
  }
  bool Importa(const fs::path& fichero, const char* tipo, const char* modelo = "PDVF1000") {
    std::string path = fichero.string();
    return Importa(path, tipo, modelo);
  }
  std::string Destino() const { return (dir() / "temp_1.dat").string(); }
  std::string Tmp() const { return cfg_->cfg().GetPathTmp(); }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  CLineaComandos linea_;
};

// Both kinds of file give the sample configuration byte for byte: chunks of
// up to 256 bytes (one of exactly 256) with a Private element of another
// type among them, the SCL of a TCF with its namespaces declared on the
// container's root. Only the decompressed container is left behind, and a
// TCF's path becomes its path.
TEST_F(ImportaCidTcf, CidAndTcfYieldTheSampleConfiguration) {
  const std::string cfp = prueba::LeeFichero(kCfp);
  struct Caso {
    const char* fichero;
    const char* tipo;
    bool contenedor;
  } casos[] = {
      {"PDVF1000.cid", "CID", false},
      {"PDVF1000.cid", "cid", false},  // anything but "TCF" is a CID
      {"PDVF1000.cid", "", false},
      {"PDVF1000.tcf", "TCF", true},
      {"PDVF1000_prefijos.tcf", "TCF", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.fichero) + " " + c.tipo);
    host().Clear();
    std::string path = (kMuestras / c.fichero).string();
    ASSERT_TRUE(Importa(path, c.tipo)) << EstadoXML().texto << testing::PrintToString(TextosCajas());
    EXPECT_EQ(prueba::LeeFichero(Destino()), cfp);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    EXPECT_TRUE(Trabajo(Tmp(), "fichTMP").empty());
    const std::vector<std::string> temporales = Trabajo(Tmp(), "temp");
    if (c.contenedor) {
      ASSERT_EQ(temporales.size(), 1u) << testing::PrintToString(temporales);
      EXPECT_EQ(path, Tmp() + temporales[0]);
      EXPECT_EQ(fs::path(path).extension(), ".stcf");
      EXPECT_EQ(prueba::LeeFichero(path).rfind("<?xml", 0), 0u);
      fs::remove(path);
    } else {
      EXPECT_TRUE(temporales.empty()) << testing::PrintToString(temporales);
      EXPECT_EQ(path, (kMuestras / c.fichero).string());
    }
  }
}

// Every bad file gets its row of the failure table: the message when the
// program is interactive (none in batch mode, but for the profile layer's
// own), the last-result record only for what does not load.
TEST_F(ImportaCidTcf, EachBadFileGetsItsRowOfTheFailureTable) {
  const fs::path cortado = dir() / "cortado.cid";
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  prueba::EscribeFichero(cortado, cid.substr(0, cid.size() / 2));
  const std::string ausente = (dir() / "no_existe.tcf").string();
  // A FIFO nobody writes would hold a plain open for ever.
  const std::string fifo = (dir() / "fifo.tcf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string xpath_cid = "/descendant::shr:SCL/shr:IED[@type=\"PDVF1000\"]/shr:AccessPoint";
  struct Caso {
    std::string fichero;
    const char* tipo;
    std::string caja;      // the start of the box shown; empty for none
    bool del_perfil;       // the profile layer's own message, shown in batch mode too
    uint32_t codigo;       // the last-result record's code
  };
  auto m = [](const char* f) { return (kMuestras / f).string(); };
  const Caso casos[] = {
      {m("otro_modelo.cid"), "CID", "Error al buscar en el CID/TCF: " + xpath_cid, false, XML_OK},
      // The walk ends at the first child that is no Private: a Text
      // before the chunks leaves an empty archive; a Server before them or
      // another element among them is no valid SCL.
      {m("texto_primero.cid"), "CID", "Formato ZIP de la configuración incorrecto", true, XML_OK},
      {m("server_primero.cid"), "CID", "ERROR: " + m("server_primero.cid") + " \nReason: ", false, XML_OK},
      {m("elemento_entre_trozos.cid"), "CID", "ERROR: " + m("elemento_entre_trozos.cid") + " \nReason: ", false,
       XML_OK},
      {m("basura_en_ied.cid"), "CID", "ERROR: " + m("basura_en_ied.cid") + " \nReason: ", false, XML_OK},
      {m("sin_temp_1.cid"), "CID", "Fichero ZIP no contiene temp_1.dat", true, XML_OK},
      {m("tamano_0.cid"), "CID", "", false, XML_OK},
      {m("tamano_257.cid"), "CID", "", false, XML_OK},
      {m("data_corto.cid"), "CID", "", false, XML_OK},
      {m("scl_no_valido.cid"), "CID", "ERROR: " + m("scl_no_valido.cid") + " \nReason: ", false, XML_OK},
      {m("scl_no_valido.tcf"), "TCF", "ERROR: CID " + m("scl_no_valido.tcf") + "\nReason: ", false, XML_OK},
      {m("dpf_no_valido.tcf"), "TCF", "ERROR: DPF " + m("dpf_no_valido.tcf") + "\nReason: ", false, XML_OK},
      {m("sin_gzip.tcf"), "TCF", "Error: Failed to gzopen " + m("sin_gzip.tcf") + "\n", false, XML_OK},
      {ausente, "TCF", "Error: Failed to gzopen " + ausente + "\n", false, XML_OK},
      {fifo, "TCF", "Error: Failed to gzopen " + fifo + "\n", false, XML_OK},
      {m("PDVF1000.tcf"), "tcf", "", false, XML_ERROR_PARSER},  // the CID route: gzip data is no XML
      {cortado.string(), "CID", "", false, XML_ERROR_PARSER},
      {(dir() / "no_existe.cid").string(), "CID", "", false, XML_ERROR_PARSER},
  };
  for (const char* modo : {static_cast<const char*>(nullptr), "CLI"}) {
    linea_.SetModoApp(modo);
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.fichero + " " + c.tipo + (modo != nullptr ? " batch" : ""));
      host().Clear();
      EXPECT_FALSE(Importa(fs::path(c.fichero), c.tipo));
      EXPECT_FALSE(fs::exists(Destino()));
      EXPECT_EQ(EstadoXML().codigo, c.codigo) << EstadoXML().texto;
      if (c.codigo == XML_ERROR_PARSER) {
        EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
        EXPECT_NE(EstadoXML().numero, 0);
        EXPECT_NE(EstadoXML().texto, "");
      }
      const std::vector<std::string> cajas = TextosCajas();
      if (c.caja.empty() || (modo != nullptr && !c.del_perfil)) {
        EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
      } else {
        ASSERT_EQ(cajas.size(), 1u) << testing::PrintToString(cajas);
        EXPECT_EQ(cajas[0].substr(0, c.caja.size()), c.caja);
        // A schema refusal says why.
        if (c.caja.find("Reason: ") != std::string::npos) {
          EXPECT_GT(cajas[0].size(), c.caja.size());
        }
      }
      EXPECT_TRUE(Trabajo(Tmp(), "fichTMP").empty());
    }
  }
  linea_.SetModoApp(nullptr);
}

// A CID larger than any CID file is refused unread, however large it is on
// disk, and one nested past the parser's depth is refused by the parser:
// each leaves code 2 with the file as the user named it and the true reason,
// and shows no box in batch mode.
TEST_F(ImportaCidTcf, ACidTooLargeOrTooDeepIsRefusedNamingTheFileAndTheReason) {
  const std::string inicio = "<?xml version=\"1.0\"?>\n<SCL xmlns=\"http://www.iec.ch/61850/2003/SCL\">";
  const fs::path grande = dir() / "grande.cid";
  prueba::EscribeFichero(grande, inicio);
  fs::resize_file(grande, kMaxCID + 1);
  const fs::path enorme = dir() / "enorme.cid";
  prueba::EscribeFichero(enorme, inicio);
  fs::resize_file(enorme, std::uintmax_t{1} << 30);
  std::string anidado = inicio;
  for (int i = 0; i < 10000; ++i) anidado += "<Private>";
  for (int i = 0; i < 10000; ++i) anidado += "</Private>";
  const fs::path hondo = dir() / "hondo.cid";
  prueba::EscribeFichero(hondo, anidado + "</SCL>\n");
  const std::string demasiado = ": demasiado grande para un fichero CID (más de " + std::to_string(kMaxCID) + " octetos)";
  const struct {
    fs::path cid;
    std::string texto;  // the start of the record's text
  } casos[] = {
      {grande, grande.string() + demasiado},
      {enorme, enorme.string() + demasiado},
      {hondo, hondo.string() + ": Excessive depth in document"},
  };
  linea_.SetModoApp("CLI");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cid.string());
    host().Clear();
    EXPECT_FALSE(Importa(c.cid, "CID"));
    EXPECT_FALSE(fs::exists(Destino()));
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    EXPECT_EQ(std::string(EstadoXML().texto).rfind(c.texto, 0), 0u) << EstadoXML().texto;
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
  linea_.SetModoApp(nullptr);
}

// A TCF larger than any container it may hold, on disk a gigabyte sparse or
// just past the bound, is refused unread as a CID is: code 2 with the file as
// the user named it and the reason, no box in batch mode, no work file left.
// Each import runs in a child that could not take the file into memory.
TEST_F(ImportaCidTcf, ATcfTooLargeIsRefusedUnreadNamingTheFileAndTheReason) {
  const fs::path enorme = dir() / "enorme.tcf";
  const fs::path justo = dir() / "justo.tcf";
  for (const auto& [tcf, tam] : {std::pair{enorme, std::uintmax_t{1} << 30},
                                 std::pair{justo, std::uintmax_t{kMaxContenedorTCF} + 1}}) {
    EscribeGzip(tcf, "<?xml version=\"1.0\"?>\n<TCF>");
    fs::resize_file(tcf, tam);
  }
  const std::string razon =
      ": demasiado grande para un fichero TCF (más de " + std::to_string(kMaxContenedorTCF) + " octetos)";
  linea_.SetModoApp("CLI");
  for (const fs::path& tcf : {enorme, justo}) {
    SCOPED_TRACE(tcf.string());
    host().Clear();
    std::string errores;
    const std::optional<int> r = prueba::EnHijoConPocaMemoria(
        [&] {
          const bool hecho = Importa(tcf, "TCF");
          // What the parent checks, on standard error.
          std::fprintf(stderr, "%u\n%s\n%zu\n", EstadoXML().codigo, EstadoXML().texto.c_str(), TextosCajas().size());
          return hecho ? 1 : 0;
        },
        std::size_t{64} << 20, &errores);
    ASSERT_EQ(r, std::optional<int>(0)) << errores;
    EXPECT_EQ(errores, std::to_string(XML_ERROR_PARSER) + "\n" + tcf.string() + razon + "\n0\n");
    EXPECT_FALSE(fs::exists(Destino()));
    EXPECT_TRUE(Trabajo(Tmp(), "temp").empty()) << testing::PrintToString(Trabajo(Tmp(), "temp"));
    EXPECT_TRUE(Trabajo(Tmp(), "fichTMP").empty());
  }
  linea_.SetModoApp(nullptr);
}

// The sample is complete SCL of the edition its root states (2007B4), and
// the shipped schema checks the path the import walks with the standard's
// content models: each change below, one fault each, is refused before any
// chunk is read.
TEST_F(ImportaCidTcf, TheSchemaChecksTheWalkedPathOfACompleteCid) {
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  for (const char* parte : {"version=\"2007\" revision=\"B\" release=\"4\">", "<Header ", "<Communication>", "<ConnectedAP iedName=\"PDVF1000_1\" apName=\"S1\"/>",
                            "<LDevice inst=\"PROT\">", "<LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"VANTOR_LLN0\"/>",
                            "<LNodeType id=\"VANTOR_LLN0\" lnClass=\"LLN0\">", "<DOType id=\"VANTOR_ENS_Beh\" cdc=\"ENS\">",
                            "<EnumType id=\"BehaviourModeKind\">"}) {
    EXPECT_NE(cid.find(parte), std::string::npos) << parte;
  }
  // Only the sample's own IED, the one imported, is changed.
  const std::size_t ied = cid.find("<IED name=\"PDVF1000_1\"");
  ASSERT_NE(ied, std::string::npos);
  const std::string ln0 = "<LN0 lnClass=\"LLN0\" inst=\"\" lnType=\"VANTOR_LLN0\"/>";
  const std::string lphd = "<LN lnClass=\"LPHD\" inst=\"1\" lnType=\"VANTOR_LPHD\"/>";
  const std::size_t plantillas = cid.find("  <DataTypeTemplates>");
  const std::size_t fin_plantillas = cid.find("</DataTypeTemplates>");
  ASSERT_NE(plantillas, std::string::npos);
  ASSERT_NE(fin_plantillas, std::string::npos);
  const std::string bloque_plantillas = cid.substr(plantillas, fin_plantillas + 21 - plantillas);
  std::string sin_plantillas = cid;
  sin_plantillas.replace(plantillas, bloque_plantillas.size(), "  <DataTypeTemplates/>\n");
  std::string plantillas_antes = cid;
  plantillas_antes.erase(plantillas, bloque_plantillas.size());
  plantillas_antes.insert(plantillas_antes.find("  <IED "), bloque_plantillas);
  // The text from the first de after ied to the end of the first hasta
  // after it, removed.
  auto sin = [&](const std::string& de, const std::string& hasta) {
    std::string texto = cid;
    const std::size_t p = texto.find(de, ied);
    const std::size_t q = p == std::string::npos ? p : texto.find(hasta, p);
    EXPECT_NE(q, std::string::npos) << de;
    if (q != std::string::npos) texto.erase(p, q + hasta.size() - p);
    return texto;
  };
  std::string ln0_despues = sin(ln0, ln0);
  ln0_despues.insert(ln0_despues.find(lphd, ied) + lphd.size(), ln0);
  auto en_ied = [&](const std::string& de, const std::string& a) {
    std::string texto = cid;
    const std::size_t p = texto.find(de, ied);
    EXPECT_NE(p, std::string::npos) << de;
    if (p != std::string::npos) texto.replace(p, de.size(), a);
    return texto;
  };
  struct Caso {
    const char* fallo;
    std::string texto;
  };
  const Caso casos[] = {
      {"junk element in the IED", en_ied("<Services/>", "<Services/>\n    <Basura/>")},
      {"junk element in the access point", en_ied("<Server>", "<Basura/>\n      <Server>")},
      {"junk element in the server", en_ied("<Authentication none=\"true\"/>", "<Authentication/><Basura/>")},
      {"logical device without LN0", en_ied(ln0, "")},
      {"LN0 after another node", ln0_despues},
      {"LN0 of another class", en_ied("lnClass=\"LLN0\"", "lnClass=\"LPHD\"")},
      {"LN0 without its type", en_ied(" lnType=\"VANTOR_LLN0\"", "")},
      {"LN0 of a type the templates lack", en_ied("lnType=\"VANTOR_LLN0\"", "lnType=\"OTRO_LLN0\"")},
      {"server without logical device", sin("<LDevice ", "</LDevice>")},
      {"logical device without inst", en_ied("<LDevice inst=\"PROT\">", "<LDevice>")},
      {"server without authentication", en_ied("<Authentication none=\"true\"/>", "")},
      {"Private without type", en_ied("<Private type=\"vantor_INFO\">", "<Private>")},
      {"Private with an empty type", en_ied("<Private type=\"vantor_INFO\">", "<Private type=\"\">")},
      {"access point without name", en_ied("<AccessPoint name=\"S1\">", "<AccessPoint>")},
      {"IED without access point", sin("<AccessPoint ", "</AccessPoint>")},
      {"Header without id", Reemplaza(cid, "<Header id=\"Subestacion_ejemplo\"", "<Header")},
      {"SCL without version", Reemplaza(cid, " version=\"2007\"", "")},
      {"Communication without subnetwork",
       Reemplaza(cid, cid.substr(cid.find("<SubNetwork "), cid.find("</SubNetwork>") + 13 - cid.find("<SubNetwork ")), "")},
      {"the maker's prefix never declared", Reemplaza(cid, " xmlns:evantor=\"" + std::string(kNamespaceVantorSCL) + "\"", "")},
      {"empty templates", sin_plantillas},
      {"templates before the IEDs", plantillas_antes},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fallo);
    const fs::path fichero = dir() / "caso.cid";
    prueba::EscribeFichero(fichero, c.texto);
    host().Clear();
    EXPECT_FALSE(Importa(fichero, "CID"));
    const std::vector<std::string> cajas = TextosCajas();
    ASSERT_EQ(cajas.size(), 1u) << testing::PrintToString(cajas);
    const std::string esperada = "ERROR: " + fichero.string() + " \nReason: ";
    EXPECT_EQ(cajas[0].substr(0, esperada.size()), esperada) << cajas[0];
  }
  // The unchanged sample, written the same way, imports.
  prueba::EscribeFichero(dir() / "caso.cid", cid);
  EXPECT_TRUE(Importa(dir() / "caso.cid", "CID")) << testing::PrintToString(TextosCajas());
}

// The chunk attributes are found by their names as written, prefix
// included; the size reads as a leading decimal number and must be 1 to
// 256 with two characters of text per byte, more being ignored; the walk
// passes over what is not an element.
TEST_F(ImportaCidTcf, ChunkAttributesAreReadAsWritten) {
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  const std::string ns = "xmlns:evantor=";
  // The sample's own declaration of the prefix, whatever namespace it names.
  const std::size_t decl = cid.find(" " + ns + "\"");
  ASSERT_NE(decl, std::string::npos);
  const std::string declaracion = cid.substr(decl, cid.find('"', decl + ns.size() + 2) + 1 - decl);
  const std::string otro_prefijo =
      Reemplaza(cid, ns, "xmlns:ev=" + declaracion.substr(1 + ns.size()) + " " + ns);
  // Two characters more after the 100-byte chunk's 200.
  std::string mas_texto = cid;
  const std::string cien = "evantor:size=\"100\" evantor:Data=\"";
  const std::size_t p = mas_texto.find(cien);
  ASSERT_NE(p, std::string::npos);
  ASSERT_EQ(mas_texto[p + cien.size() + 200], '"');
  mas_texto.insert(p + cien.size() + 200, "AB");
  struct Caso {
    const char* caso;
    std::string texto;
    bool resultado;
  } casos[] = {
      {"leading blanks and a sign", Reemplaza(cid, "evantor:size=\"256\"", "evantor:size=\" +256\""), true},
      {"text after the number", Reemplaza(cid, "evantor:size=\"256\"", "evantor:size=\"256x\""), true},
      {"more text than the size", mas_texto, true},
      {"a comment between chunks",
       Reemplaza(cid, "<Private type=\"vantor_INFO\">", "<!-- nota -->\n <Private type=\"vantor_INFO\">"), true},
      {"the namespace under one more prefix", otro_prefijo, true},
      {"a size beyond any int", Reemplaza(cid, "evantor:size=\"256\"", "evantor:size=\"99999999999999999999\""),
       false},
      {"a negative size", Reemplaza(cid, "evantor:size=\"256\"", "evantor:size=\"-256\""), false},
      {"a size that is no number", Reemplaza(cid, "evantor:size=\"256\"", "evantor:size=\"x\""), false},
      {"no size", Reemplaza(cid, "evantor:size=\"256\"", ""), false},
      {"no text", Reemplaza(cid, "evantor:size=\"256\" evantor:Data=", "evantor:size=\"256\" evantor:Datos="), false},
      {"the size under the other prefix",
       Reemplaza(otro_prefijo, "evantor:size=\"256\"", "ev:size=\"256\""), false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    host().Clear();
    const fs::path fichero = dir() / "caso.cid";
    prueba::EscribeFichero(fichero, c.texto);
    EXPECT_EQ(Importa(fichero, "CID"), c.resultado) << testing::PrintToString(TextosCajas());
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// The model is compared with each IED's type as text: a quote in it
// changes nothing of the search.
TEST_F(ImportaCidTcf, TheModelIsComparedAsText) {
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  prueba::EscribeFichero(dir() / "comillas.cid",
                         Reemplaza(cid, "type=\"PDVF1000\"", "type=\"PD&quot;VF1000\""));
  struct Caso {
    const char* modelo;
    bool resultado;
  } casos[] = {
      {"PD\"VF1000", true},
      {"PDVF1000", false},
      {"x\" or @type!=\"", false},
      {"PD\"VF1000 ", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modelo);
    host().Clear();
    EXPECT_EQ(Importa(dir() / "comillas.cid", "CID", c.modelo), c.resultado);
    if (!c.resultado) {
      EXPECT_EQ(TextosCajas(), std::vector<std::string>{"Error al buscar en el CID/TCF: /descendant::shr:SCL/"
                                                        "shr:IED[@type=\"" + std::string(c.modelo) +
                                                        "\"]/shr:AccessPoint"});
    }
  }
}

// A TCF without its SCL or its device description, or not a container at
// all, fails on loading the missing part; a gzip stream that breaks off
// ends the container there.
TEST_F(ImportaCidTcf, IncompleteContainersDoNotLoad) {
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  std::string contenedor;
  {
    gzFile gz = gzopen((kMuestras / "PDVF1000.tcf").c_str(), "rb");
    ASSERT_NE(gz, nullptr);
    char b[4096];
    for (int n; (n = gzread(gz, b, sizeof b)) > 0;) contenedor.append(b, static_cast<std::size_t>(n));
    gzclose(gz);
  }
  struct Caso {
    const char* caso;
    std::string texto;
  } casos[] = {
      {"no SCL part", Reemplaza(contenedor, "type=\"PrtCtrlConf\"", "type=\"Otro\"")},
      {"no device description", Reemplaza(contenedor, "type=\"DPF\"", "type=\"Otro\"")},
      {"a CID compressed", cid},
      {"cut", contenedor.substr(0, contenedor.size() - 20)},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    host().Clear();
    EscribeGzip(dir() / "caso.tcf", c.texto);
    EXPECT_FALSE(Importa(dir() / "caso.tcf", "TCF"));
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  }
}

// Files cut anywhere, or grown past what they say, are refused or read,
// never read past (the sanitizers watch).
TEST_F(ImportaCidTcf, CutFilesAreRefusedWithoutOverrun) {
  linea_.SetModoApp("CLI");
  for (const char* muestra : {"PDVF1000.cid", "PDVF1000.tcf"}) {
    const std::string datos = prueba::LeeFichero(kMuestras / muestra);
    const char* tipo = fs::path(muestra).extension() == ".tcf" ? "TCF" : "CID";
    for (std::size_t n = 0; n < datos.size(); n += 61) {
      SCOPED_TRACE(std::string(muestra) + " " + std::to_string(n));
      prueba::EscribeFichero(dir() / "cortado", datos.substr(0, n));
      EXPECT_FALSE(Importa(dir() / "cortado", tipo));
    }
  }
  // A last chunk that says 256 bytes over a text of a million digits: 256
  // bytes more after the archive, which its reader passes over.
  const std::string cid = prueba::LeeFichero(kMuestras / "PDVF1000.cid");
  const std::string largo = "<Private type=\"vantor_PRF\" evantor:size=\"256\" evantor:Data=\"";
  // Before the server of the sample's own IED, the second one.
  std::string texto = cid;
  const std::size_t servidor = texto.find("<Server>", texto.find("<IED name=\"PDVF1000_1\""));
  ASSERT_NE(servidor, std::string::npos);
  texto.insert(servidor, largo + std::string(1 << 20, 'F') + "\"/>");
  prueba::EscribeFichero(dir() / "largo.cid", texto);
  linea_.SetModoApp(nullptr);
  EXPECT_TRUE(Importa(dir() / "largo.cid", "CID")) << testing::PrintToString(TextosCajas());
  EXPECT_EQ(prueba::LeeFichero(Destino()), prueba::LeeFichero(kCfp));
  linea_.SetModoApp(nullptr);
}

// A schema that cannot be compiled refuses every file, with no message
// and the record untouched.
TEST_F(ImportaCidTcf, AnUnusableSchemaRefusesTheFile) {
  prueba::EscribeFichero(dir() / "roto.xsd", "<xs:schema");
  for (const char* muestra : {"PDVF1000.cid", "PDVF1000.tcf"}) {
    SCOPED_TRACE(muestra);
    for (int roto = 0; roto < 2; ++roto) {
      RUTAS_CID_TCF rutas = RutasCIDTCFConfiguracion();
      (roto == 0 ? rutas.scl_xsd : rutas.dpf_xsd) = (dir() / (roto == 0 ? "roto.xsd" : "ausente.xsd")).string();
      const bool tcf = fs::path(muestra).extension() == ".tcf";
      if (!tcf && roto == 1) continue;
      std::string path = (kMuestras / muestra).string();
      EstadoXML() = ESTADO_XML{};
      host().Clear();
      EXPECT_FALSE(ImportaCIDTCFCon(path, Destino(), tcf ? "TCF" : "CID", "PDVF1000", rutas));
      EXPECT_EQ(EstadoXML().codigo, XML_OK);
      EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    }
  }
}

// Imports at the same time never share a work file.
TEST_F(ImportaCidTcf, ImportsAtTheSameTimeKeepTheirWorkFilesApart) {
  const std::string cfp = prueba::LeeFichero(kCfp);
  const RUTAS_CID_TCF rutas = RutasCIDTCFConfiguracion();
  xmlInitParser();
  constexpr int kHilos = 4;
  bool hechos[kHilos] = {};
  std::vector<std::thread> hilos;
  for (int i = 0; i < kHilos; ++i) {
    hilos.emplace_back([&, i] {
      for (int vuelta = 0; vuelta < 5; ++vuelta) {
        std::string path = (kMuestras / (i % 2 == 0 ? "PDVF1000.cid" : "PDVF1000.tcf")).string();
        const std::string destino = (dir() / ("destino" + std::to_string(i))).string();
        hechos[i] = ImportaCIDTCFCon(path, destino, i % 2 == 0 ? "CID" : "TCF", "PDVF1000", rutas) &&
                    prueba::LeeFichero(destino) == cfp;
        if (!hechos[i]) return;
        if (i % 2 != 0) fs::remove(path);
      }
    });
  }
  for (std::thread& h : hilos) h.join();
  for (int i = 0; i < kHilos; ++i) EXPECT_TRUE(hechos[i]) << i;
  EXPECT_TRUE(Trabajo(Tmp(), "fichTMP").empty());
  EXPECT_TRUE(Trabajo(Tmp(), "temp").empty());
}

// A simulated session whose command line names a TCF (in any case) or a CID
// file takes the configuration extracted from it, through what start-up
// installs.
TEST_F(ImportaCidTcf, TheCommandLinesConfigurationComesOutOfACidOrTcf) {
  InicGestorInterno();
  InicializaGestorExterno();
  FijaEleccionConfiguracion([](const ELECCION_CONFIGURACION&, std::string*) { return false; });
  FijaExtraccionCIDTCF(ExtraccionCIDTCFFachada());
  fs::copy_file(kMuestras / "PDVF1000.tcf", dir() / "sub.tcf");
  fs::copy_file(kMuestras / "PDVF1000.cid", dir() / "sub.CID");
  fs::copy_file(kMuestras / "otro_modelo.cid", dir() / "otro.cid");
  const std::string extraido = Tmp() + "temp_cfp.cfp";
  struct Caso {
    const char* fichero;
    bool sesion;
  } casos[] = {{"sub.tcf", true}, {"sub.CID", true}, {"otro.cid", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fichero);
    fs::remove(extraido);
    const std::string config = (dir() / c.fichero).string();
    linea_.SetModelo("PDVF1000");
    linea_.SetConfig(config.c_str());
    std::vector<int32_t> indices(kNumDireccionesSimuladas, -1);
    indices[4] = prueba::IndiceModelo("PDVF1000");
    SESION_INT* ses = CreaSesionSimulada(indices.data(), SES_SIMULACION);
    if (!c.sesion) {
      EXPECT_EQ(ses, nullptr);
      continue;
    }
    ASSERT_NE(ses, nullptr) << testing::PrintToString(TextosCajas());
    ASSERT_EQ(ses->p_equipos->size(), 1u);
    EXPECT_STREQ(ses->p_equipos->front()->path_cfp, extraido.c_str());
    EXPECT_EQ(prueba::LeeFichero(extraido), prueba::LeeFichero(kCfp));
    CloseSes(ses, COMMS_EMULA);
  }
  linea_.SetConfig(nullptr);
  FijaExtraccionCIDTCF(nullptr);
  prueba::LimpiaGestorSesiones();
}

}  // namespace
