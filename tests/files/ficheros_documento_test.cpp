// The files the settings documents need, as shipped: the templates, the DTD,
// the schemas, the stylesheet and its pictures, installed at the first run
// where the program looks for them; the schemas and the stylesheet checked
// with the system's own XML tools.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/TarsyCfg.h"
#include "files/espacio_fileset.h"
#include "files/motor_xml.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// Counts matches that do not overlap, since each search starts after the whole previous match. The
// fragment must not be empty, or the search would never advance.
std::size_t Cuenta(const std::string& texto, const std::string& trozo) {
  std::size_t n = 0;
  for (std::size_t p = texto.find(trozo); p != std::string::npos; p = texto.find(trozo, p + trozo.size())) ++n;
  return n;
}

// Names of the element children of a node, in order.
std::vector<std::string> Hijos(xmlNodePtr nodo) {
  std::vector<std::string> nombres;
  // The parser may keep the line breaks between elements as text nodes, and comments are nodes
  // too; only elements enter the list.
  for (xmlNodePtr n = nodo->children; n != nullptr; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) nombres.emplace_back(reinterpret_cast<const char*>(n->name));
  }
  return nombres;
}

// One settings document of every value form the writers give, with limits,
// tables and groups; the cases below break it one way each.
constexpr const char* kCabecera = R"(<?xml version="1.0" encoding="UTF-8"?>
<?xml-stylesheet type="text/xsl" href="docvantor.xslt"?>
<!DOCTYPE docvantor SYSTEM "docvantor.dtd">
)";
// The cases find their place in this text by exact fragments and change the first match, so an
// edit here can move or break them. For example "<step>1</step>" is found only in the setting N,
// because the step of ARR is 0.01. The stylesheet test also counts the settings: two with two
// tables and eight without.
constexpr const char* kDocumento = R"(<docvantor>
<faults/>
<historicals/>
<events/>
<tabbeddatas/>
<model>LPDF72000F010203</model>
<magoffset>2048</magoffset>
<settings><sgroup id="AJS"><name>Ajustes</name><sgroup id="PROT"><name>Protección</name>)"
    R"(<namesettings>Ajustes</namesettings><table1>Tabla 1</table1><table2>Tabla 2</table2>)"
    R"(<setting id="HAB"><name>Habilitación</name>)"
    R"(<stable id="0"><value type="BOOL" tvalue="SI">1</value></stable>)"
    R"(<stable id="1"><value type="BOOL" tvalue="NO">0</value></stable></setting>)"
    R"(<setting id="ARR"><name>Arranque</name><lims><min>0.05</min><max>100.00</max><step>0.01</step></lims>)"
    R"(<stable id="0"><value type="FLOAT" tvalue="0.500" tunits="A">0.500000</value></stable>)"
    R"(<stable id="1"><value type="FLOAT" tvalue="1.000" tunits="A">1.000000</value></stable></setting>)"
    R"(<setting id="CURVA"><enum id="0"><eval id="NO">0</eval><eval id="SI">1</eval></enum><enum id="1"/>)"
    R"(<value type="UINT" tvalue="SI" tunits="">-2147483648</value></setting></sgroup>)"
    R"(<sgroup id="COM"><name>Comunicaciones</name><namesettings>Ajustes</namesettings>)"
    R"(<table1>Tabla 1</table1><table2>Tabla 2</table2>)"
    R"(<setting id="IP"><name>Dirección</name><value type="DIR_IP" tvalue="192.168.0.1" tunits="">c0a80001</value></setting>)"
    R"(<setting id="MAC"><value type="DIR_MAC" tvalue="00-1A-2B-3C-4D-5E" tunits="">001a2b3c4d5e</value></setting>)"
    R"(<setting id="HORA"><value type="TIME24" tvalue="07:05" tunits="hh:mm">)"
    R"(<time24><hour>07</hour><minute>05</minute><second>00</second></time24></value></setting>)"
    R"(<setting id="N"><lims><min>-5</min><max>5</max><step>1</step></lims>)"
    R"(<value type="UINT" tvalue="3" tunits="">3</value></setting></sgroup>)"
    R"(<sgroup id="LOG"><name>Lógica</name><namesettings>Ajustes</namesettings><table1>Tabla 1</table1>)"
    R"(<table2>Tabla 2</table2><setting id="SAL"><name>Salidas</name><value type="OUTPUTS" tunits="">)"
    R"(<o_value id="5"><or_value tvalue="Disparo">12</or_value><or_value>40</or_value>)"
    R"(<operation tvalue="op">OR</operation><time_>0.1</time_></o_value>)"
    R"(<o_value id="6"><operation>AND</operation><time_>1E+06</time_></o_value></value></setting>)"
    R"(<setting id="LEDS"><value type="LEDS" tunits=""><l_value id="0"><and_value>3</and_value>)"
    R"(<operation tvalue="op">AND</operation><memorize tvalue="mem">1</memorize></l_value></value></setting>)"
    R"(<setting id="ENT"><value type="INPUTS">00010203040506070809</value></setting></sgroup></sgroup></settings>
</docvantor>
)";

// Changes the first match only. A fragment that is not found fails the test, because otherwise the
// case would go on with the good document and prove nothing.
std::string Reemplaza(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

// Works on copies of the DTD, schema and stylesheet in the test's own folder. The DOCTYPE in
// kCabecera names the DTD without a folder, so it is looked up beside the document, and each
// document has to be written in that same folder.
class FicherosDocumento : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    for (const char* nombre : {"docvantor.dtd", "docvantor.xsd", "docvantor.xslt"}) {
      fs::copy_file(prueba::DirLocappdat() + "xml/" + nombre, dir() / nombre);
    }
  }
  // The document written beside the DTD; its path.
  std::string Escribe(const std::string& nombre, const std::string& documento) {
    const fs::path path = dir() / nombre;
    prueba::EscribeFichero(path, kCabecera + documento);
    return path.string();
  }
  bool ValidaDtd(const std::string& path) {
    // No DTD is passed because --valid uses the one the document names. The tool's output is
    // dropped here and in ValidaXsd, since many cases expect a refusal.
    std::string salida;
    return prueba::ValidaXmllint("--valid", "", path, &salida);
  }
  bool ValidaXsd(const std::string& path) {
    std::string salida;
    return prueba::ValidaXmllint("--schema", (dir() / "docvantor.xsd").string(), path, &salida);
  }
};

TEST_F(FicherosDocumento, FirstRunInstallsEveryFileWhereTheProgramLooks) {
  prueba::ConfiguracionPrueba cfg;
  ASSERT_GT(cfg.cfg().InstalaDatosPrograma(SETARA_DIR_DATOS "/programdata"), 0);
  ASSERT_TRUE(cfg.cfg().PreparaDirectorios());
  const std::string xml = cfg.cfg().GetPathWorkXml();
  // parent_path drops the final separator, so it is added again before file names are joined. The
  // imported settings schema has no getter of its own and is looked for beside the fileSet schema.
  const std::string esquemas = fs::path(cfg.cfg().GetFilesetXsd()).parent_path().string() + "/";
  const struct {
    std::string instalado;
    const char* enviado;
  } ficheros[] = {
      {cfg.cfg().GetDocXml(), "xml/docvantor.xml"},
      {cfg.cfg().GetDocSet(), "xml/docSET.xml"},
      {cfg.cfg().GetPathDocDtd(), "xml/docvantor.dtd"},
      {cfg.cfg().GetDocXsd(), "xml/docvantor.xsd"},
      {cfg.cfg().GetDocXslt(), "xml/docvantor.xslt"},
      {xml + "apagado.bmp", "xml/apagado.bmp"},
      {xml + "encendido.bmp", "xml/encendido.bmp"},
      {xml + "vantor.bmp", "xml/vantor.bmp"},
      {cfg.cfg().GetFilesetXsd(), "Schema/Others/fileset.xsd"},
      {esquemas + "fileset_ajustes.xsd", "Schema/Others/fileset_ajustes.xsd"},
  };
  for (const auto& f : ficheros) {
    SCOPED_TRACE(f.enviado);
    // A missing file ends the test here, so the comparison below never reads a path that is not
    // there.
    ASSERT_TRUE(fs::is_regular_file(f.instalado)) << f.instalado;
    EXPECT_EQ(prueba::LeeFichero(f.instalado), prueba::LeeFichero(prueba::DirLocappdat() + f.enviado));
  }
}

// 24-bit bitmaps whose headers agree with their size, as a browser needs.
TEST_F(FicherosDocumento, PicturesAreBitmapsOfTheirOwnSize) {
  const struct {
    const char* nombre;
    int32_t ancho, alto;
  } imagenes[] = {{"apagado.bmp", 16, 16}, {"encendido.bmp", 16, 16}, {"vantor.bmp", 120, 32}};
  // Copies the four bytes because a field at offset 2 or 10 need not be aligned for a direct read.
  // The value is taken in the machine's byte order, which has to be little endian like the
  // bitmap's.
  auto lee32 = [](const std::string& b, std::size_t i) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + i, 4);
    return v;
  };
  std::vector<std::string> vistos;
  for (const auto& im : imagenes) {
    SCOPED_TRACE(im.nombre);
    const std::string b = prueba::LeeFichero(prueba::DirLocappdat() + "xml/" + im.nombre);
    // A bitmap starts with a file header of 14 bytes and an information header of 40, so 54 is the
    // least size at which the reads below stay inside the string.
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(lee32(b, 2), b.size());
    // The pixels start right after the two headers, with no palette between them, as fits 24 bits
    // per pixel.
    EXPECT_EQ(lee32(b, 10), 54u);
    EXPECT_EQ(static_cast<int32_t>(lee32(b, 18)), im.ancho);
    // A positive height means that the rows are stored from the bottom up; a negative one would
    // fail here.
    EXPECT_EQ(static_cast<int32_t>(lee32(b, 22)), im.alto);
    EXPECT_EQ(b[28], 24);
    // Each row is padded to a multiple of four bytes. For 16 pixels, 48 + 3 = 51 goes down to 48,
    // giving 54 + 48 * 16 = 822 bytes; for 120 pixels the row is 360, giving 54 + 360 * 32 =
    // 11574.
    const std::size_t fila = (static_cast<std::size_t>(im.ancho) * 3 + 3) / 4 * 4;
    EXPECT_EQ(b.size(), 54 + fila * static_cast<std::size_t>(im.alto));
    vistos.push_back(b);
  }
  // The stylesheet shows a BOOL by one of these two pictures, so equal files would make SI and NO
  // look the same.
  EXPECT_NE(vistos[0], vistos[1]);  // off and on differ
}

// The fileSet schema, or the settings schema it imports, that is not a file
// (a FIFO, a folder, a device node): a valid settings file is not blamed
// for it; the check answers "cannot be read" and the record names the
// schema and why, in the user's language. Nothing waits on the FIFO.
TEST_F(FicherosDocumento, ASchemaThatIsNoFileIsNamedNotTheSettingsFile) {
  const fs::path esquemas = dir() / "Schema" / "Others";
  fs::create_directories(esquemas);
  const fs::path xsd = esquemas / "fileset.xsd";
  const fs::path importado = esquemas / "fileset_ajustes.xsd";
  const std::string origen = prueba::DirLocappdat() + "Schema/Others/";
  const std::string fileset = SETARA_DIR_DATOS "/pruebas/fileset/LPDF7200.xml";
  fs::copy_file(origen + "fileset.xsd", xsd);
  auto pon_importado = [&] { fs::copy_file(origen + "fileset_ajustes.xsd", importado); };
  pon_importado();
  // With both schemas in place the same settings file answers 1, so each 0 below comes from the
  // replaced schema and not from the file.
  EXPECT_EQ(CompruebaModeloFicheroXML(xsd.c_str(), fileset.c_str(), "LPDF7200"), 1);
  struct Caso {
    const char* que;
    fs::path path;  // made not a file
  };
  std::vector<Caso> casos = {{"imported FIFO", importado}, {"imported folder", importado}, {"schema FIFO", xsd}};
  const fs::path ensayo = dir() / "nodo";
  // Creating a device node may need rights the test run lacks. A trial on another path decides it:
  // an empty answer means that the node was made, and only then is the fourth case added.
  const std::string sin_nodo = prueba::CreaDispositivo(ensayo, prueba::Dispositivo::kNulo);
  fs::remove(ensayo);
  if (sin_nodo.empty()) casos.push_back({"imported node", importado});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The regular file has to go first, since mkfifo fails on a name that already exists.
    fs::remove(c.path);
    const std::string que = c.que;
    if (que.find("FIFO") != std::string::npos) {
      ASSERT_EQ(::mkfifo(c.path.c_str(), 0600), 0);
    } else if (que.find("folder") != std::string::npos) {
      fs::create_directory(c.path);
    } else {
      ASSERT_EQ(prueba::CreaDispositivo(c.path, prueba::Dispositivo::kNulo), "");
    }
    // Empties the record, so the code and text checked below can only come from this case's calls.
    EstadoXML() = ESTADO_XML{};
    // Opening a FIFO for reading waits until someone opens it for writing, and here nobody does.
    // The first call therefore runs under a limit of 20 seconds, so a check that waited would fail
    // instead of stopping the whole run.
    EXPECT_EQ(prueba::EnHijoConLimite(
                  [&] { return CompruebaModeloFicheroXML(xsd.c_str(), fileset.c_str(), "LPDF7200"); },
                  std::chrono::seconds(20)),
              0);
    // The call is repeated directly so that the record it leaves can be read in EstadoXML.
    EXPECT_EQ(CompruebaModeloFicheroXML(xsd.c_str(), fileset.c_str(), "LPDF7200"), 0);
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
    // The path named is that of the replaced schema, also when it is the imported one and the
    // caller passed only fileset.xsd.
    EXPECT_EQ(std::string(EstadoXML().texto), c.path.string() + ": no es un fichero regular");
    fs::remove(c.path);
    // Each case starts from two good schemas. Without this step the next one would run with the
    // earlier schema missing and fail for another reason.
    if (c.path == xsd) fs::copy_file(origen + "fileset.xsd", xsd);
    if (c.path == importado) pon_importado();
  }
}

TEST_F(FicherosDocumento, TemplatesHoldTheFrameAndAreValid) {
  const std::string plantilla = prueba::DirLocappdat() + "xml/docvantor.xml";
  const std::string fileset = prueba::DirLocappdat() + "xml/docSET.xml";
  const std::string xsd_fileset = prueba::DirLocappdat() + "Schema/Others/fileset.xsd";
  std::string salida;
  // The DTD is given from outside, so the check uses the copy in the test's folder whatever the
  // template itself names.
  EXPECT_TRUE(prueba::ValidaXmllint("--dtdvalid", (dir() / "docvantor.dtd").string(), plantilla, &salida)) << salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", (dir() / "docvantor.xsd").string(), plantilla, &salida)) << salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", xsd_fileset, fileset, &salida)) << salida;
  EXPECT_EQ(CompruebaModeloFicheroXML(xsd_fileset.c_str(), fileset.c_str(), "LPDF7200"), 1);

  // Reads with the engine's own parser options, so the tree checked here is the one its writers
  // would get.
  xmlDocPtr doc = xmlReadFile(plantilla.c_str(), nullptr, OpcionesParserXML());
  ASSERT_NE(doc, nullptr);
  xmlNodePtr raiz = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(raiz->name), "docvantor");
  EXPECT_EQ(Hijos(raiz), (std::vector<std::string>{"settings", "faults", "historicals", "events", "tabbeddatas",
                                                    "model", "magoffset"}));
  // The nodes belong to the document, so raiz points to freed memory from here until it is set
  // again for the second template.
  xmlFreeDoc(doc);

  // The settings go into an empty vantor_Settings of the settings namespace,
  // whose writers find it through that namespace.
  doc = xmlReadFile(fileset.c_str(), nullptr, OpcionesParserXML());
  ASSERT_NE(doc, nullptr);
  raiz = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(raiz->name), "fileSetVANTOR");
  // The root and its header have no namespace; only the settings element declares one, on itself.
  // A namespace on the root would pass down to the model and change how it has to be searched for.
  EXPECT_EQ(raiz->ns, nullptr);
  EXPECT_EQ(Hijos(raiz), (std::vector<std::string>{"model", "magoffset", "vantor_Settings"}));
  // Passes over the line break that may follow the last element. The list checked just above
  // guarantees that this is vantor_Settings.
  xmlNodePtr ajustes = xmlLastElementChild(raiz);
  ASSERT_NE(ajustes->ns, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(ajustes->ns->href), kEspacioAjustesFileSet);
  // No prefix means a default namespace, which the settings written inside can use with plain
  // names.
  EXPECT_EQ(ajustes->ns->prefix, nullptr);
  // Not even white space is allowed inside, so the writers start from an element with no nodes at
  // all.
  EXPECT_EQ(ajustes->children, nullptr);
  xmlFreeDoc(doc);
}

// The DTD and the schema take every form the writers give, the sections in
// any order; each of the rest breaks the layout one way.
TEST_F(FicherosDocumento, SchemasTakeTheWrittenLayoutAndRefuseOthers) {
  constexpr int kNoDice = -1;  // a DTD cannot say it
  const std::string bueno = kDocumento;
  // In dtd and xsd, 1 means accepted and 0 refused. The two differ where a DTD has no means: it
  // knows no number types, so a minimum of "cinco" passes for text, and a list whose members may
  // come in any order cannot also hold the model to one. Those cases are left to the schema, which
  // has to refuse them.
  const struct {
    const char* caso;
    std::string documento;
    int dtd, xsd;
  } casos[] = {
      {"every value form", bueno, 1, 1},
      {"a rebuilt section moved to the end",
       Reemplaza(Reemplaza(bueno, "<faults/>\n", ""), "</docvantor>", "<faults/></docvantor>"), 1, 1},
      {"no magoffset", Reemplaza(bueno, "<magoffset>2048</magoffset>", ""), 1, 1},
      {"the template's empty header",
       Reemplaza(Reemplaza(bueno, "<magoffset>2048</magoffset>", "<magoffset/>"), ">LPDF72000F010203<", "><"), 1, 1},
      {"a time that is none", Reemplaza(bueno, "<time_>0.1</time_>", "<time_>-NAN</time_>"), 1, 1},
      {"a tabulated section holding rows", Reemplaza(bueno, "<tabbeddatas/>", "<tabbeddatas><t n=\"1\"><a/></t></tabbeddatas>"),
       kNoDice, 1},
      {"an event of another layout", Reemplaza(bueno, "<events/>", "<events><event n=\"1\"><a/></event></events>"), 0,
       0},
      {"a setting outside any group", Reemplaza(bueno, "<settings><sgroup id=\"AJS\">",
                                                "<settings><setting id=\"X\"><value type=\"BOOL\">1</value></setting>"
                                                "<sgroup id=\"AJS\">"),
       0, 0},
      {"a group without id", Reemplaza(bueno, "<sgroup id=\"COM\">", "<sgroup>"), 0, 0},
      {"a table beyond 32", Reemplaza(bueno, "<table2>Tabla 2</table2><setting id=\"SAL\">",
                                      "<table2>Tabla 2</table2><table33>Tabla 33</table33><setting id=\"SAL\">"),
       0, 0},
      {"a table value without its value", Reemplaza(bueno, R"(<stable id="1"><value type="BOOL" tvalue="NO">0</value>)",
                                                    R"(<stable id="1">)"),
       0, 0},
      {"values by table and alone", Reemplaza(bueno, "</stable></setting>",
                                              "</stable><value type=\"BOOL\">1</value></setting>"),
       0, 0},
      {"a type word never written", Reemplaza(bueno, "type=\"UINT\" tvalue=\"SI\"", "type=\"INT\" tvalue=\"SI\""), 0, 0},
      {"options and range together", Reemplaza(bueno, "<enum id=\"1\"/>", "<lims><min>0</min><max>1</max><step>1</step></lims>"),
       0, 0},
      {"a third option list", Reemplaza(bueno, "<enum id=\"1\"/>", "<enum id=\"1\"/><enum id=\"1\"/>"), 0, 0},
      {"a range without step", Reemplaza(bueno, "<step>1</step>", ""), 0, 0},
      {"an output without operation", Reemplaza(bueno, "<operation>AND</operation>", ""), 0, 0},
      {"a LED with a time", Reemplaza(bueno, "<memorize tvalue=\"mem\">1</memorize>", "<time_>1</time_>"), 0, 0},
      {"an unknown element in a group", Reemplaza(bueno, "<sgroup id=\"LOG\">", "<sgroup id=\"LOG\"><nota/>"), 0, 0},
      {"two models", Reemplaza(bueno, "<magoffset>", "<model>OTRO</model><magoffset>"), kNoDice, 0},
      {"a range that is not a number", Reemplaza(bueno, "<min>-5</min>", "<min>cinco</min>"), kNoDice, 0},
      {"an hour of one digit", Reemplaza(bueno, "<hour>07</hour>", "<hour>7</hour>"), kNoDice, 0},
      {"a time that is not a number", Reemplaza(bueno, "<time_>0.1</time_>", "<time_>pronto</time_>"), kNoDice, 0},
      {"an operation other than OR and AND", Reemplaza(bueno, "<operation>AND</operation>", "<operation>XOR</operation>"),
       kNoDice, 0},
      {"a magnitude offset in words", Reemplaza(bueno, "<magoffset>2048</magoffset>", "<magoffset>mucho</magoffset>"),
       kNoDice, 0},
  };
  int i = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // Each case gets a file of its own, numbered in the order of the table, so a failure can be
    // matched with the document that caused it.
    const std::string path = Escribe("caso" + std::to_string(i++) + ".xml", c.documento);
    // Where the DTD cannot decide, its answer is not asked for; the schema has to give one in
    // every case.
    if (c.dtd != kNoDice) {
      EXPECT_EQ(ValidaDtd(path), c.dtd == 1);
    }
    EXPECT_EQ(ValidaXsd(path), c.xsd == 1);
  }
}

// The page: a heading per group holding settings, one row per setting and
// table, the tables by the group's names, values with units and limits.
TEST_F(FicherosDocumento, StylesheetShowsOneRowPerSettingAndTable) {
  const std::string path = Escribe("documento.xml", kDocumento);
  std::string pagina;
  // Here --nonet keeps xsltproc from fetching anything over the network, so the page depends only
  // on the files in the test's folder. An exit code other than 0 prints what the tool said.
  ASSERT_EQ(prueba::EjecutaHerramienta({"xsltproc", "--nonet", (dir() / "docvantor.xslt").string(), path}, &pagina), 0)
      << pagina;
  EXPECT_EQ(Cuenta(pagina, "<tr class=\"ajuste\">"), 12u);  // HAB and ARR in two tables, 8 without
  EXPECT_EQ(Cuenta(pagina, "<h2 class=\"grupo\">"), 3u);    // AJS holds no setting itself
  // Name and limits span the rows of both tables, so they appear once with rowspan 2. The time
  // shows 07:05:00 although its tvalue is 07:05, so the page builds it from the time24 children.
  // In the logic, a signal shows its tvalue when it has one and its number otherwise: OR(Disparo,
  // 40). Output 6 has no signals and starts straight at its operation.
  for (const char* trozo : {
           "Modelo: LPDF72000F010203",
           "Ajustes / Protección",
           "<td class=\"nombre\" rowspan=\"2\">Habilitación</td>",
           "<td class=\"tabla\">Tabla 2</td>",
           "src=\"encendido.bmp\" alt=\"1\">SI",
           "src=\"apagado.bmp\" alt=\"0\">NO",
           "<td class=\"valor\">0.500</td>\n<td class=\"unidades\">A</td>",
           "<td class=\"limites\" rowspan=\"2\">0.05 .. 100.00 (paso 0.01)</td>",
           "<li>0 = NO</li>",
           "<td class=\"nombre\">CURVA</td>",  // no name: the acronym
           "<td class=\"valor\">07:05:00</td>",
           "-5 .. 5 (paso 1)",
           "5: OR(Disparo, 40) OR, t = 0.1",
           "6: AND, t = 1E+06",
           "0: AND(3) AND, mem = 1",
           "<td class=\"valor\">00010203040506070809</td>",
       }) {
    // Does not stop at the first missing fragment, so one run shows all that the page lacks, each
    // with the whole page beside it.
    EXPECT_NE(pagina.find(trozo), std::string::npos) << trozo << "\n" << pagina;
  }
}

// fileSet settings files against the shipped schema, installed as at the
// first run, and the command line's model.
class FicherosFileSet : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    cfg_ = std::make_unique<prueba::ConfiguracionPrueba>();
    // The data has to be installed before the check can find its schemas: LeeModeloFileSet
    // receives only the path of the settings file.
    ASSERT_GT(cfg_->cfg().InstalaDatosPrograma(SETARA_DIR_DATOS "/programdata"), 0);
    ASSERT_TRUE(cfg_->cfg().PreparaDirectorios());
    linea_.SetModelo("LPDF7200");
    // The program keeps a pointer to linea_, not a copy, as far as TearDown is concerned: it is
    // cleared there before the fixture and its member go away.
    FijaLineaComandosPrograma(&linea_);
  }
  void TearDown() override {
    FijaLineaComandosPrograma(nullptr);
    // Undone in the reverse order of SetUp, with the configuration gone before the base fixture
    // closes.
    cfg_.reset();
    PruebaConEntorno::TearDown();
  }

  std::unique_ptr<prueba::ConfiguracionPrueba> cfg_;
  CLineaComandos linea_;
};

TEST_F(FicherosFileSet, ModelAndLayoutDecideTheAnswer) {
  // As the writers leave a file: descriptions, tables from 1, an empty value.
  const std::string bueno = std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<fileSetVANTOR>
	<model>LPDF7200</model>
	<magoffset>2048</magoffset>
	<vantor_Settings xmlns=")") + kEspacioAjustesFileSet + R"(">
		<setting intId="10" desc="\Protección\Arranque" info="0.05 - 100.00" units="A">
			<value sGrp="1">0.50</value>
			<value sGrp="2" desc="">1.00</value>
		</setting>
		<setting intId="150">
			<value>A,00007fff,C</value>
		</setting>
		<setting intId="11">
			<value />
		</setting>
	</vantor_Settings>
</fileSetVANTOR>)";
  // The answer is 1 for a valid file of the run's model, 2 for a valid file of another model and 3
  // for a file that the schema refuses. Layout goes first: two models are a 3 even when both are
  // right. In "no settings element" the start and end tags become the two ends of one comment, so
  // the file still parses and the answer is 3, not that of an unreadable file. An empty xmlns
  // takes a setting out of the namespace its parent declares.
  const struct {
    const char* caso;
    std::string texto;
    int resultado;
  } casos[] = {
      {"the run's model", bueno, 1},
      {"another model", Reemplaza(bueno, ">LPDF7200<", ">LPDF7300<"), 2},
      {"no magoffset", Reemplaza(bueno, "<magoffset>2048</magoffset>", ""), 1},
      {"no setting", bueno.substr(0, bueno.find("\n\t\t<setting")) + bueno.substr(bueno.find("\n\t</vantor_Settings>")),
       1},
      {"a foreign element in the root", Reemplaza(bueno, "<magoffset>", "<nota/><magoffset>"), 3},
      {"a foreign element among the settings", Reemplaza(bueno, "<setting intId=\"150\">", "<nota/><setting intId=\"150\">"),
       3},
      {"a setting outside the namespace", Reemplaza(bueno, "<setting intId=\"150\">", "<setting xmlns=\"\" intId=\"150\">"),
       3},
      {"settings in another namespace", Reemplaza(bueno, kEspacioAjustesFileSet, "urn:otro"), 3},
      {"no settings element",
       Reemplaza(Reemplaza(bueno, "<vantor_Settings", "<!--vantor_Settings"), "</vantor_Settings>", "-->"), 3},
      {"a setting without identifier", Reemplaza(bueno, "<setting intId=\"150\">", "<setting>"), 3},
      {"a setting without value", Reemplaza(bueno, "<value>A,00007fff,C</value>", ""), 3},
      {"a table counted from 0", Reemplaza(bueno, "sGrp=\"1\"", "sGrp=\"0\""), 3},
      {"two models", Reemplaza(bueno, "<magoffset>", "<model>LPDF7200</model><magoffset>"), 3},
      {"a root of another name",
       Reemplaza(Reemplaza(bueno, "<fileSetVANTOR>", "<fileSet>"), "</fileSetVANTOR>", "</fileSet>"), 3},
  };
  int i = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const fs::path path = dir() / ("caso" + std::to_string(i++) + ".xml");
    prueba::EscribeFichero(path, c.texto);
    // A new object for each case, so nothing read from one file can reach the answer for the next.
    CMeltrixXML doc;
    EXPECT_EQ(doc.LeeModeloFileSet(path.c_str()), c.resultado);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
