// The fileSet settings file written from a device into the shipped
// template: its layout, the multi-signal groups and their placeholder, the
// described form, a given settings file completed with the device's values,
// and the failures (no document, a settings file that does not parse).

#include "files/fileset_xml.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/LineaComandos.h"
#include "core/globales.h"
#include "files/fachada_xml.h"
#include "files/indice_xml.h"
#include "files/motor_xml.h"
#include "model/recursos.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMulti = "CONVERTMULTISIGUID";

struct Entrada {
  const char* codigo;
  const char* acro;
  const char* conversion;
  int32_t numero;
};

// Each setting of a saved file: its intId and its values "sGrp:text", or
// the bare text of a value without sGrp, joined by "|".
using Escritos = std::vector<std::pair<std::string, std::string>>;

Escritos LeeEscritos(const std::string& path) {
  Escritos escritos;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, OpcionesParserXML());
  if (doc == nullptr) return {{"no se lee", path}};
  for (xmlNodePtr s = xmlDocGetRootElement(doc)->children; s != nullptr; s = s->next) {
    if (!EsElementoXML(s, "vantor_Settings")) continue;
    for (xmlNodePtr a = s->children; a != nullptr; a = a->next) {
      if (!EsElementoXML(a, "setting")) continue;
      xmlChar* id = xmlGetProp(a, reinterpret_cast<const xmlChar*>("intId"));
      std::string valores;
      for (xmlNodePtr v = a->children; v != nullptr; v = v->next) {
        if (!EsElementoXML(v, "value")) continue;
        xmlChar* grupo = xmlGetProp(v, reinterpret_cast<const xmlChar*>("sGrp"));
        xmlChar* texto = xmlNodeGetContent(v);
        if (!valores.empty()) valores += "|";
        if (grupo != nullptr) valores += std::string(reinterpret_cast<const char*>(grupo)) + ":";
        valores += reinterpret_cast<const char*>(texto);
        xmlFree(grupo);
        xmlFree(texto);
      }
      escritos.emplace_back(reinterpret_cast<const char*>(id), valores);
      xmlFree(id);
    }
  }
  xmlFreeDoc(doc);
  return escritos;
}

class FileSetXML : public prueba::DispositivoXML {
 protected:
  void SetUp() override {
    DispositivoXML::SetUp();
    dtd_anterior_ = PathDtdXml();
    PathDtdXml() = "docvantor.dtd";  // the engine opens nothing without one
    Dispositivo();
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    PathDtdXml() = dtd_anterior_;
    DispositivoXML::TearDown();
  }

  // The model, its signals A, B, C (0x101 to 0x103) and the settings the
  // cases use: F (float, tables), B (bool), S1 to S3 (signal choices).
  void Dispositivo() {
    NuevoDispositivo();
    prueba::Copia(ld->nombre_asteriscos_x, "LPDF7200");
    ld->UserSA_UniversalOffset = 2048;
    ld->cur_tab = 0;
    ld->n_rec_sens = 3;
    ld->p_rec_sens = NuevoRegistro<REC_SEN>(3);
    for (int32_t k = 0; k < 3; ++k) {
      ld->p_rec_sens[k].num_sen_univ = 0x101 + k;
      prueba::Copia(ld->p_rec_sens[k].acronimo, std::string(1, static_cast<char>('A' + k)).c_str());
    }
    f = Float("F", DFLOAT, {0, 100, 0.01f, 1, 2}, true);
    for (int32_t t = 0; t < 4; ++t) PonPresente(f, t, prueba::Real(1.5f + static_cast<float>(t)));
    b = Bool("B");
    PonPresente(b, 0, {1});
    for (int32_t k = 0; k < 3; ++k) s[k] = Enum(("S" + std::to_string(k + 1)).c_str(), DDWORDENUM_SEN, {0x101, 0x102, 0x103, 0x7FFF});
    for (NODO_AJUSTE* a : {f, b, s[0], s[1], s[2]}) a->seleccionado = true;
  }

  void Entradas(std::initializer_list<Entrada> entradas) {
    ld->n_fileset = static_cast<int32_t>(entradas.size());
    ld->p_fileset = entradas.size() > 0 ? NuevoRegistro<ENTRADA_FILESET>(entradas.size()) : nullptr;
    int32_t i = 0;
    for (const Entrada& e : entradas) {
      prueba::Copia(ld->p_fileset[i].codigo, e.codigo);
      prueba::Copia(ld->p_fileset[i].acro_ajuste, e.acro);
      prueba::Copia(ld->p_fileset[i].conversion, e.conversion);
      ld->p_fileset[i].numero = e.numero;
      ++i;
    }
  }

  // The shipped template opened for the device, saved on destino.
  void Abre(CMeltrixXML& doc, const fs::path& destino) {
    ASSERT_TRUE(doc.Abre(ld, nullptr, (prueba::DirLocappdat() + "xml/docSET.xml").c_str(), XML_MODO_FICHERO, true));
    doc.path_documento = destino.string();
  }

  fs::path Salida() const { return dir() / "salida.xml"; }

  bool Escribe() {
    CMeltrixXML doc;
    Abre(doc, Salida());
    return EscribeAjustesFileSet(doc);
  }

  NODO_AJUSTE* f = nullptr;
  NODO_AJUSTE* b = nullptr;
  NODO_AJUSTE* s[3] = {};
  std::string dtd_anterior_;
};

// One setting per entry, a value per table, the white space of the layout
// and no line end after the root; the entries with nothing to write leave
// no trace.
TEST_F(FileSetXML, LayoutOfTheWrittenFile) {
  NODO_AJUSTE* sin_marcar = Bool("SIN_MARCAR");
  PonPresente(sin_marcar, 0, {1});
  NODO_AJUSTE* sin_valor = Bool("SIN_VALOR");
  sin_valor->seleccionado = true;
  NODO_AJUSTE* tabla_sin_valor = Float("T", DFLOAT, {0, 100, 0.01f, 1, 2}, true);
  tabla_sin_valor->seleccionado = true;
  for (int32_t t : {0, 1, 3}) PonPresente(tabla_sin_valor, t, prueba::Real(2));
  Entradas({{"10", "F", "", 0},
            {"11", "B", "NULL", 0},
            {"12", "SIN_MARCAR", "", 0},
            {"13", "NO_EXISTE", "", 0},
            {"14", "SIN_VALOR", "", 0},
            {"15", "T", "", 0}});
  ASSERT_TRUE(Escribe());
  EXPECT_EQ(prueba::LeeFichero(Salida()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fileSetVANTOR>\n"
            "\t<model>LPDF7200</model>\n"
            "\t<magoffset>2048</magoffset>\n"
            "\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n"
            "\t\t<setting intId=\"10\">\n"
            "\t\t\t<value sGrp=\"1\">1.5</value>\n"
            "\t\t\t<value sGrp=\"2\">2.5</value>\n"
            "\t\t\t<value sGrp=\"3\">3.5</value>\n"
            "\t\t\t<value sGrp=\"4\">4.5</value>\n"
            "\t\t</setting>\n"
            "\t\t<setting intId=\"11\">\n"
            "\t\t\t<value>1</value>\n"
            "\t\t</setting>\n"
            "\t</vantor_Settings>\n"
            "</fileSetVANTOR>");
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "Schema/Others/fileset.xsd",
                                    Salida().string(), &salida))
      << salida;
  EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
}

// Entries of CONVERTMULTISIGUID sharing an intId write one list of signal
// acronyms; a setting without a value is the placeholder. The list is
// written whole when any of its settings is selected, and not at all when
// none is.
TEST_F(FileSetXML, MultiSignalGroups) {
  struct Caso {
    const char* nombre;
    std::vector<int32_t> valores;  // of S1 to S3, 0 for none
    std::vector<Entrada> entradas;
    Escritos escritos;
    std::vector<int> sin_elegir = {};  // of S1 to S3 (0 to 2), not selected
  };
  const Caso casos[] = {
      {"A, none, C", {0x101, 0, 0x103},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"150", "S3", kMulti, 2}},
       {{"150", "A,00007fff,C"}}},
      {"all without a value", {0, 0, 0},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"150", "S3", kMulti, 2}, {"20", "B", "", 0}},
       {{"20", "1"}}},
      {"one entry", {0x101, 0, 0}, {{"150", "S1", kMulti, 0}}, {{"150", "A"}}},
      {"one entry without a value", {0, 0, 0}, {{"150", "S1", kMulti, 0}}, {}},
      {"closed by the next intId", {0x101, 0x102, 0x103},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"151", "S3", kMulti, 0}, {"20", "B", "", 0}},
       {{"150", "A,B"}, {"151", "C"}, {"20", "1"}}},
      // An entry naming no setting neither closes nor joins the group.
      {"unknown setting inside", {0x101, 0x102, 0},
       {{"150", "S1", kMulti, 0}, {"150", "NO_EXISTE", kMulti, 1}, {"150", "S2", kMulti, 2}},
       {{"150", "A,B"}}},
      // A number no signal has stays a number.
      {"no such signal", {0x101, 0x7FFF, 0}, {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}}, {{"150", "A,32767"}}},
      {"the middle one alone selected", {0x101, 0x102, 0x103},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"150", "S3", kMulti, 2}, {"20", "B", "", 0}},
       {{"150", "A,B,C"}, {"20", "1"}}, {0, 2}},
      {"the last one alone selected, the first without a value", {0, 0x102, 0x103},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"150", "S3", kMulti, 2}},
       {{"150", "00007fff,B,C"}}, {0, 1}},
      {"none of the list selected", {0x101, 0x102, 0x103},
       {{"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}, {"150", "S3", kMulti, 2}, {"20", "B", "", 0}},
       {{"20", "1"}}, {0, 1, 2}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dispositivo();
    for (std::size_t k = 0; k < c.valores.size(); ++k) {
      if (c.valores[k] != 0) PonPresente(s[k], 0, prueba::Entero(c.valores[k]));
    }
    for (int k : c.sin_elegir) s[k]->seleccionado = false;
    ld->n_fileset = static_cast<int32_t>(c.entradas.size());
    ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(c.entradas.size());
    for (std::size_t i = 0; i < c.entradas.size(); ++i) {
      prueba::Copia(ld->p_fileset[i].codigo, c.entradas[i].codigo);
      prueba::Copia(ld->p_fileset[i].acro_ajuste, c.entradas[i].acro);
      prueba::Copia(ld->p_fileset[i].conversion, c.entradas[i].conversion);
      ld->p_fileset[i].numero = c.entradas[i].numero;
    }
    EXPECT_TRUE(Escribe());
    EXPECT_EQ(LeeEscritos(Salida().string()), c.escritos);
  }
}

// A text is written as XML carries it (markup escaped, line ends and tabs
// kept, a device's Windows-1252 in UTF-8). One holding a character no XML
// 1.0 document can carry, even as a reference (ESC, a control character),
// cannot be written: the export answers false, writes nothing (a file the
// destination names stays as it was) and names the value.
TEST_F(FileSetXML, TextsXmlCannotCarryAreNotWritten) {
  struct Caso {
    const char* nombre;
    std::string octetos;  // the device's text
    const char* escrito;  // as the file gives it back; null: not written
  };
  const Caso casos[] = {
      {"plain", "Linea 1", "Linea 1"},
      {"markup characters", "a<b&c>\"'", "a<b&c>\"'"},
      {"line break, tab and carriage return", "A\nB\tC\rD", "A\nB\tC\rD"},
      {"Windows-1252", "L\xednea", "L\xc3\xadnea"},
      {"escape", std::string("A\nB\x1b" "C"), nullptr},
      {"a control character alone", "\x01", nullptr},
      {"a delete among letters", "AB\x7f", "AB\x7f"},
  };
  const std::string anterior = "<?xml version=\"1.0\"?>\n<fileSetVANTOR><model>LPDF7200</model></fileSetVANTOR>";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dispositivo();
    NODO_AJUSTE* texto = Simple("N", DOS8XASCII, 128);
    texto->seleccionado = true;
    std::vector<uint8_t> v(c.octetos.begin(), c.octetos.end());
    v.push_back(0);
    PonPresente(texto, 0, v);
    Entradas({{"30", "N", "NULL", 0}, {"11", "B", "", 0}});
    prueba::EscribeFichero(Salida(), anterior);
    EXPECT_EQ(Escribe(), c.escrito != nullptr);
    if (c.escrito != nullptr) {
      EXPECT_EQ(LeeEscritos(Salida().string()), (Escritos{{"30", c.escrito}, {"11", "1"}}));
      continue;
    }
    EXPECT_EQ(prueba::LeeFichero(Salida()), anterior);
    EXPECT_EQ(EstadoXML().codigo, XML_VALOR_NO_ESCRITO);
    EXPECT_EQ(AjustesSinEscritorXML(), std::vector<std::string>{"N (intId 30): lleva caracteres que XML no admite"});
    for (const auto& e : fs::directory_iterator(dir())) {
      EXPECT_EQ(e.path().filename().string().find(".salida.xml"), std::string::npos) << "left behind: " << e.path();
    }
  }
}

// A value the file check would refuse (out of its limits) is no value of a
// file the program writes to be read back: the export writes nothing and
// names each value left out, table by table, with the others it could not
// carry.
TEST_F(FileSetXML, ValuesTheFileCheckRefusesAreNamedAndNothingIsWritten) {
  PonPresente(f, 1, prueba::Real(150.0f));
  PonPresente(f, 3, prueba::Real(-1.0f));
  NODO_AJUSTE* texto = Simple("N", DOS8XASCII, 128);
  texto->seleccionado = true;
  PonPresente(texto, 0, {'A', 0x1b, 0});
  Entradas({{"10", "F", "", 0}, {"30", "N", "NULL", 0}, {"11", "B", "", 0}});
  EXPECT_FALSE(Escribe());
  EXPECT_FALSE(fs::exists(Salida()));
  EXPECT_EQ(EstadoXML().codigo, XML_VALOR_NO_ESCRITO);
  EXPECT_EQ(AjustesSinEscritorXML(), (std::vector<std::string>{
                                         "F, tabla 2 (intId 10): la comprobación del fichero no admite su valor",
                                         "F, tabla 4 (intId 10): la comprobación del fichero no admite su valor",
                                         "N (intId 30): lleva caracteres que XML no admite",
                                     }));
  EXPECT_EQ(TextoEstadoXML(EstadoXML(), AjustesSinEscritorXML()),
            "No se ha guardado el fichero " + Salida().string() + ": no puede llevar estos valores\n"
            "F, tabla 2 (intId 10): la comprobación del fichero no admite su valor\n"
            "F, tabla 4 (intId 10): la comprobación del fichero no admite su valor\n"
            "N (intId 30): lleva caracteres que XML no admite");

  // Back within its limits, the same device's file is written whole.
  PonPresente(f, 1, prueba::Real(2.5f));
  PonPresente(f, 3, prueba::Real(4.5f));
  PonPresente(texto, 0, {'A', 0});
  EXPECT_TRUE(Escribe());
  EXPECT_EQ(LeeEscritos(Salida().string()), (Escritos{{"10", "1:1.5|2:2.5|3:3.5|4:4.5"}, {"30", "A"}, {"11", "1"}}));
}

TEST_F(FileSetXML, GreyPlaceholder) {
  struct Caso {
    const char* lista;
    bool escrita;
    const char* salida;
  } casos[] = {
      {"A,GREY,C", true, "A,00007fff,C"}, {"GREY,B", true, "00007fff,B"}, {"A,B", true, "A,B"},
      {"A", true, "A"},                   {"GREY", false, "antes"},       {"GREY,GREY", false, "antes"},
      {"grey,A", true, "grey,A"},  // the placeholder is exact
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lista);
    std::string salida = "antes";
    EXPECT_EQ(SustituyeGrey(c.lista, salida), c.escrita);
    EXPECT_EQ(salida, c.salida);
  }
}

// GETFILESETWITHDESC: the setting's path, limits and units; each value of a
// choice its option, of a list its signals' names; a number none.
TEST_F(FileSetXML, DescribedForm) {
  CLineaComandos linea;
  linea.SetComando("GETFILESETWITHDESC");
  FijaLineaComandosPrograma(&linea);
  prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
  prueba::Copia(grp->texto_agr, "Grupo");
  grp->nivel = 1;
  for (NODO_AJUSTE* a : {f, b, s[0], s[1]}) a->nivel = 2;
  prueba::Copia(f->texto, "Real");
  prueba::Copia(b->texto, "Booleano");
  NODO_AJUSTE* hab = prueba::Ajuste(ld, grp, "HAB", DBOOL, true);
  auto* textos = Registro<ADIC_BOOL>(hab, 1);
  prueba::Copia(textos->texto_0, "No");
  prueba::Copia(textos->texto_1, "Si");
  hab->nivel = 2;
  prueba::Copia(hab->texto, "Habilitado");
  hab->seleccionado = true;
  for (int32_t t = 0; t < 4; ++t) PonPresente(hab, t, {static_cast<uint8_t>(t % 2)});
  PonPresente(s[0], 0, prueba::Entero(0x101));
  Entradas({{"10", "F", "", 0}, {"11", "HAB", "", 0}, {"150", "S1", kMulti, 0}, {"150", "S2", kMulti, 1}});
  ASSERT_TRUE(Escribe());
  const std::string texto = prueba::LeeFichero(Salida());
  for (const char* trozo : {
           "<setting intId=\"10\" desc=\"\\Grupo\\Real\" info=\"min=0, max=100, inc=0.01, def=1\" units=\"\">\n"
           "\t\t\t<value sGrp=\"1\">1.5</value>",
           "<setting intId=\"11\" desc=\"\\Grupo\\Habilitado\" info=\"0=No, 1=Si, def=No\" units=\"\">\n"
           "\t\t\t<value sGrp=\"1\" desc=\"No\">0</value>\n\t\t\t<value sGrp=\"2\" desc=\"Si\">1</value>",
           "<value desc=\"",
           "\">A,00007fff</value>",
       }) {
    EXPECT_NE(texto.find(trozo), std::string::npos) << trozo << "\n" << texto;
  }
  EXPECT_EQ(LeeEscritos(Salida().string()).back(), (std::pair<std::string, std::string>{"150", "A,00007fff"}));
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "Schema/Others/fileset.xsd",
                                    Salida().string(), &salida))
      << salida;
}

// The settings the given file holds are copied as they stand, the others
// written from the device; the file is only read.
TEST_F(FileSetXML, CompletesAGivenSettingsFile) {
  const std::string fuente =
      "<?xml version=\"1.0\"?>\n<fileSetVANTOR><model>LPDF7200</model>"
      "<s:vantor_Settings xmlns:s=\"urn:vantor:setara:settings\">\n"
      "<s:setting intId=\"10\"><s:value sGrp=\"1\">7</s:value><s:value sGrp=\"2\">8</s:value></s:setting>\n"
      "<s:setting intId=\"11\"><s:value>0</s:value></s:setting>\n"
      "<s:setting intId=\"10\"><s:value sGrp=\"1\">99</s:value></s:setting>\n"
      "<s:setting intId=\"77\"><s:value>5</s:value></s:setting>\n"
      "</s:vantor_Settings></fileSetVANTOR>\n";
  const fs::path path = dir() / "fuente.xml";
  prueba::EscribeFichero(path, fuente);
  NODO_AJUSTE* otro = Bool("OTRO");
  otro->seleccionado = true;
  PonPresente(otro, 0, {1});
  Entradas({{"10", "F", "", 0}, {"11", "B", "", 0}, {"12", "OTRO", "", 0}});
  CMeltrixXML doc;
  Abre(doc, Salida());
  ASSERT_TRUE(ExportaFileSet(doc, path.c_str()));
  EXPECT_EQ(LeeEscritos(Salida().string()),
            (Escritos{{"10", "1:7|2:8"}, {"11", "0"}, {"12", "1"}}));
  EXPECT_EQ(prueba::LeeFichero(path), fuente);
  const std::string texto = prueba::LeeFichero(Salida());
  // The copies take the section's namespace declaration.
  EXPECT_NE(texto.find("<setting intId=\"10\"><value sGrp=\"1\">7</value>"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("xmlns:s"), std::string::npos) << texto;
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "Schema/Others/fileset.xsd",
                                    Salida().string(), &salida))
      << salida;
}

// A written file given back as the settings file, round after round, is
// written again byte for byte, from the first round: the settings of a
// multi-signal group (three entries, one intId) go in once, with their own
// white space only, and the section closes on its own line as the device's
// own file does.
TEST_F(FileSetXML, OwnOutputGivenBackIsWrittenUnchanged) {
  for (int32_t k = 0; k < 3; ++k) PonPresente(s[k], 0, prueba::Entero(0x101 + k));
  Entradas({{"10", "F", "", 0},
            {"150", "S1", kMulti, 0},
            {"150", "S2", kMulti, 1},
            {"150", "S3", kMulti, 2},
            {"11", "B", "", 0}});
  ASSERT_TRUE(Escribe());
  std::string anterior = prueba::LeeFichero(Salida());
  fs::path entrada = Salida();
  for (int vuelta = 1; vuelta <= 5; ++vuelta) {
    SCOPED_TRACE(vuelta);
    const fs::path salida = dir() / ("vuelta" + std::to_string(vuelta) + ".xml");
    CMeltrixXML doc;
    Abre(doc, salida);
    ASSERT_TRUE(ExportaFileSet(doc, entrada.c_str()));
    const std::string texto = prueba::LeeFichero(salida);
    EXPECT_EQ(LeeEscritos(salida.string()),
              (Escritos{{"10", "1:1.5|2:2.5|3:3.5|4:4.5"}, {"150", "A,B,C"}, {"11", "1"}}));
    EXPECT_EQ(texto.find("\n\t\t\n"), std::string::npos) << texto;
    // The device's own file and each copy are the same bytes, to the white
    // space that closes the settings' section.
    EXPECT_EQ(texto, anterior);
    anterior = texto;
    entrada = salida;
  }
}

TEST_F(FileSetXML, SettingsFileThatDoesNotParse) {
  const fs::path path = dir() / "roto.xml";
  prueba::EscribeFichero(path, "<fileSetVANTOR><model>");
  Entradas({{"11", "B", "", 0}});
  CMeltrixXML doc;
  Abre(doc, Salida());
  EXPECT_FALSE(ExportaFileSet(doc, path.c_str()));
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
  EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
  EXPECT_NE(EstadoXML().numero, 0);
  EXPECT_NE(EstadoXML().texto, "");
  EXPECT_FALSE(fs::exists(Salida()));
  EXPECT_EQ(doc.p_documento, nullptr);
  EXPECT_TRUE(doc.path_documento.empty());
}

// Without FILESET entries only the model goes in; the folders of the
// destination are made first.
TEST_F(FileSetXML, NoEntriesIntoNewFolders) {
  Entradas({});
  const fs::path destino = dir() / "a" / "b" / "c" / "salida.xml";
  CMeltrixXML doc;
  Abre(doc, destino);
  ASSERT_TRUE(EscribeAjustesFileSet(doc));
  EXPECT_EQ(prueba::LeeFichero(destino),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fileSetVANTOR>\n\t<model>LPDF7200</model>\n"
            "\t<magoffset>2048</magoffset>\n\t<vantor_Settings xmlns=\"urn:vantor:setara:settings\">\n\t"
            "</vantor_Settings>\n</fileSetVANTOR>");
}

TEST_F(FileSetXML, NothingWithoutAnOpenDocument) {
  Entradas({{"11", "B", "", 0}});
  const fs::path path = dir() / "fuente.xml";
  prueba::EscribeFichero(path, "<fileSetVANTOR/>");
  CMeltrixXML doc;
  EXPECT_FALSE(EscribeAjustesFileSet(doc));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  EstadoXML() = ESTADO_XML{};
  EXPECT_FALSE(ExportaFileSet(doc, path.c_str()));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
