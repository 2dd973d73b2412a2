// Writing a device's settings into the settings section of a settings
// document: request names, the layout of groups, settings and tables, the
// replacement of an old copy, failures that skip an element, the value
// element of each type and the progress shown on the way.

#include "files/ajustes_xml.h"

#include <gtest/gtest.h>
#include <libxml/xpath.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/comunes_mensajes.h"
#include "core/globales.h"
#include "core/orden_bytes.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/logica_com.h"
#include "platform/message_bus.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

const xmlChar* X(const char* t) { return reinterpret_cast<const xmlChar*>(t); }

// An element as a line: name, [attributes], =text or (children).
std::string Forma(xmlNodePtr n) {
  // Attributes print in document order and are not sorted, so the order in which the writer adds
  // them is part of what the tests compare. `<value type="BOOL" tvalue="Si">1</value>` becomes
  // value[type=BOOL,tvalue=Si]=1.
  std::string s = reinterpret_cast<const char*>(n->name);
  if (n->properties != nullptr) {
    s += '[';
    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
      // The string is allocated by libxml2 and has to be released with xmlFree. An attribute with
      // empty text can give null here; it prints as "tvalue=" with nothing after the sign.
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      s += std::string(reinterpret_cast<const char*>(a->name)) + "=" + (v != nullptr ? reinterpret_cast<char*>(v) : "");
      xmlFree(v);
      if (a->next != nullptr) s += ',';
    }
    s += ']';
  }
  // Child elements win over text: when there are any, the text beside them is dropped, so
  // indentation between elements does not show. An element with neither prints as its bare name,
  // as "lims" does in the old copy test.
  std::string hijos;
  std::string texto;
  for (xmlNodePtr c = n->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) hijos += (hijos.empty() ? "" : " ") + Forma(c);
    if (c->type == XML_TEXT_NODE) texto += reinterpret_cast<const char*>(c->content);
  }
  if (!hijos.empty()) return s + "(" + hijos + ")";
  if (!texto.empty()) return s + "=" + texto;
  return s;
}

// A logic block of 276-byte records.
struct Bloque {
  std::vector<uint8_t> bytes;
  // Zero filling makes each record start with empty OR and AND lists and identifier 0, which is
  // how an unused record looks to the export.
  explicit Bloque(int32_t registros) : bytes(static_cast<std::size_t>(registros) * TAM_REG_SDS_LEDS, 0) {}
  // Record layout: OR count at 0 with room for 32 entries from 4, AND count at 132 with 32 entries
  // from 136, operation at 264, four bytes of time or memory at 268, identifier at 272. Nothing is
  // checked here: r must be below the block's count, each list must have at most 32 entries and
  // tiempo_memoria must be four bytes, or the neighbouring field is overwritten.
  void Registro(int32_t r, int32_t id, std::vector<int32_t> ors, std::vector<int32_t> ands, int32_t op,
                const std::vector<uint8_t>& tiempo_memoria) {
    uint8_t* p = bytes.data() + static_cast<std::size_t>(r) * TAM_REG_SDS_LEDS;
    Escribe32(p, static_cast<uint32_t>(ors.size()));
    for (std::size_t k = 0; k < ors.size(); ++k) Escribe32(p + 4 + 4 * k, static_cast<uint32_t>(ors[k]));
    Escribe32(p + 132, static_cast<uint32_t>(ands.size()));
    for (std::size_t k = 0; k < ands.size(); ++k) Escribe32(p + 136 + 4 * k, static_cast<uint32_t>(ands[k]));
    Escribe32(p + 264, static_cast<uint32_t>(op));
    std::memcpy(p + 268, tiempo_memoria.data(), tiempo_memoria.size());
    Escribe32(p + 272, static_cast<uint32_t>(id));
  }
};

// One entry of an export: the requested name, with or without its "SGn\" table prefix, and the
// value bytes handed over with it.
struct Peticion {
  std::string nombre;
  std::vector<uint8_t> valor;
};

// Fixture for exports into a small document. A test adds settings to the device, fills their PC
// copy with Pon when the display text matters, opens a document with Abre, calls Exporta and reads
// the result with XP. The display text and the value bytes come from different places, so a test
// can make them disagree on purpose.
class AjustesXML : public prueba::DispositivoXML {
 public:
  void SetUp() override {
    DispositivoXML::SetUp();
    // One unit with a single range of factor 1, so a displayed number is the same as the stored
    // one.
    tramo_.num_tramos = 1;
    prueba::Copia(tramo_.tramos[0].nombre, "V");
    prueba::Copia(tramo_.tramos[0].texto, "V");
    tramo_.tramos[0].factor = 1;
    unidades_ = {1, &tramo_};
    Dispositivo();
    const fs::path fuentes = dir() / "fuentes";
    fs::create_directories(fuentes);
    for (const char* nombre : {"docvantor.dtd", "docvantor.xslt", "apagado.bmp", "encendido.bmp", "vantor.bmp"})
      prueba::EscribeFichero(fuentes / nombre, "<x/>");
    // Both paths are process-wide settings, so TearDown clears them; otherwise later tests would
    // see files of a directory that belonged to this one.
    PathDtdXml() = (fuentes / "docvantor.dtd").string();
    PathXslXml() = (fuentes / "docvantor.xslt").string();
  }
  void TearDown() override {
    // The document is closed while the device it was opened with still exists, before the base
    // class takes the device down.
    doc.Cierra();
    PathDtdXml().clear();
    PathXslXml().clear();
    ld->p_unidades = nullptr;  // the list is the test's
    DispositivoXML::TearDown();
  }
  // A new device of four tables with the units list "V".
  void Dispositivo() {
    // The old device has to let go of the units list before it is replaced, because the list is a
    // member of this fixture. The new device then gets the same list. Tests with several cases
    // call this for each one, so that settings of an earlier case do not remain.
    if (ld != nullptr) ld->p_unidades = nullptr;
    NuevoDispositivo();
    ld->p_unidades = &unidades_;
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    prueba::Copia(grp->texto_agr, "Grupo G");
  }

  fs::path Fichero() const { return dir() / "doc.xml"; }
  // The text is written first and then opened from disk, so a later read of Fichero() shows
  // whether the export saved. The ASSERT leaves only this helper, not the calling test. Loops call
  // doc.Cierra() before opening again.
  void Abre(const std::string& texto = "<docvantor><settings/><model/></docvantor>") {
    prueba::EscribeFichero(Fichero(), texto);
    ASSERT_TRUE(doc.Abre(ld, nullptr, Fichero().string().c_str(), XML_MODO_FICHERO, false));
  }
  // EscribeAjustes takes parallel arrays of writable pointers, so names and values are copied
  // first and the constant requests stay untouched.
  bool Exporta(const std::vector<Peticion>& peticiones, uint8_t con_limites = 1) {
    std::vector<char*> nombres;
    std::vector<uint8_t*> valores;
    std::vector<std::vector<uint8_t>> copias;
    nombres_.clear();
    for (const Peticion& p : peticiones) nombres_.push_back(p.nombre);
    for (const Peticion& p : peticiones) copias.push_back(p.valor);
    // Pointers are taken only after both vectors are full. Taking them while still adding could
    // leave them dangling, since growth moves the strings, and short strings keep their characters
    // inside the object.
    for (std::string& n : nombres_) nombres.push_back(n.data());
    for (auto& v : copias) valores.push_back(v.data());
    // 7 is neither of the two answers the export gives, so a flag it failed to set stands out in a
    // comparison with 0 or 1.
    colocados.assign(peticiones.size(), 7);
    return doc.EscribeAjustes(static_cast<int32_t>(peticiones.size()), nombres.data(), valores.data(),
                              colocados.data(), con_limites);
  }
  // The value of an XPath expression on the open document, as a string.
  std::string XP(const std::string& expr) const {
    // A node set prints each node through Forma, joined by " | "; a number or string prints as its
    // text, so count(//setting) gives "1". An empty node set and an expression that cannot be
    // evaluated both give "".
    xmlXPathContextPtr c = xmlXPathNewContext(doc.p_documento);
    xmlXPathObjectPtr o = xmlXPathEvalExpression(X(expr.c_str()), c);
    std::string s;
    if (o != nullptr) {
      if (o->type == XPATH_NODESET) {
        for (int i = 0; o->nodesetval != nullptr && i < o->nodesetval->nodeNr; ++i)
          s += (i > 0 ? " | " : "") + Forma(o->nodesetval->nodeTab[i]);
      } else {
        xmlChar* t = xmlXPathCastToString(o);
        s = reinterpret_cast<const char*>(t);
        xmlFree(t);
      }
    }
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(c);
    return s;
  }

  // Builds a logic setting without tables, with the extra record its type needs. Types other than
  // DSDS and DLEDS get the input record, so a new kind of logic needs its own case here.
  NODO_AJUSTE* Logica(const char* acro, int32_t tipo) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, false);
    switch (tipo) {
      case DSDS:
        a->inf_adic.p = NuevoRegistro<ADIC_SDS>();
        break;
      case DLEDS:
        a->inf_adic.p = NuevoRegistro<ADIC_LEDS>();
        break;
      default: {
        auto* r = NuevoRegistro<ADIC_EDS>();
        r->num_EDs_log_comms = 8;  // 10 bytes
        a->inf_adic.p = r;
        break;
      }
    }
    return a;
  }

  CMeltrixXML doc;
  std::vector<uint8_t> colocados;

 private:
  // Keeps the request names alive after Exporta returns, until the next export replaces them.
  std::vector<std::string> nombres_;
  UNIDAD_TRAMOS tramo_{};
  LISTA_UNIDADES unidades_{};
};

// ---- request names and tables ----------------------------------------------------------

TEST_F(AjustesXML, RequestNamesGiveTheTableOrTheWholeName) {
  // The table number is one or two digits between "SG" and the backslash, counted from 0. With 16
  // tables "SG12\F" is table 12 of F; with four tables the same name fails. A name that does not
  // resolve is reported whole, prefix included.
  struct Caso {
    const char* nombre;
    int32_t tablas;
    bool resultado;
    const char* ajustes;  // the settings written, as the section holds them
    const char* texto;    // the failure's text
  } casos[] = {
      {"SG0\\F", 4, true, "setting[id=F](name=Fase stable[id=0](value[type=FLOAT,tvalue=0,tunits=V]=1.500000))", ""},
      {"SG3\\F", 4, true, "setting[id=F](name=Fase stable[id=3](value[type=FLOAT,tvalue=0,tunits=V]=1.500000))", ""},
      {"SG12\\F", 16, true, "setting[id=F](name=Fase stable[id=12](value[type=FLOAT,tvalue=0,tunits=V]=1.500000))",
       ""},
      {"SGX\\F", 4, false, "", "SGX\\F"},     // no table: looked up whole
      {"SG1", 4, false, "", "SG1"},           // a short name never matches past its end
      {"SG123\\F", 4, false, "", "SG123\\F"},  // three digits are no table
      {"SG12\\F", 4, false, "", "SG12\\F"},    // a table the device does not have
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dispositivo();
    ld->n_tablas = c.tablas;
    NODO_AJUSTE* f = Float("F", DFLOAT, LIMITES_FLOAT{0, 100, 0.5f, 1, 1}, true);
    prueba::Copia(f->texto, "Fase");
    prueba::Copia(f->acro_unids, "V");
    Abre();
    // The record is global and keeps the last failure, so it is reset for each case; a success
    // would otherwise still show the previous case's code.
    EstadoXML() = ESTADO_XML{};
    // The value bytes a table's copy would give; nothing past the setting's
    // copies is read for a table it lacks.
    EXPECT_EQ(Exporta({{c.nombre, prueba::Real(1.5f)}}, 0), c.resultado);
    EXPECT_EQ(colocados[0], c.resultado ? 1 : 0);
    // tvalue is 0 while the text is 1.500000: the display text comes from the PC copy, which this
    // test does not fill, and the element's text comes from the request bytes.
    EXPECT_EQ(XP("//setting"), c.ajustes);
    EXPECT_EQ(EstadoXML().codigo, c.resultado ? XML_OK : XML_NO_ES_AJUSTE);
    EXPECT_EQ(EstadoXML().texto, c.texto);
    // Saved whatever was refused.
    EXPECT_NE(prueba::LeeFichero(Fichero()).find("xml-stylesheet"), std::string::npos);
    doc.Cierra();
  }
}

TEST_F(AjustesXML, ATableTheDeviceLacksIsReported) {
  Float("F", DFLOAT, LIMITES_FLOAT{0, 100, 0.5f, 1, 1}, true);
  Abre();
  // The prefix is well formed and gives table 12, but the device has four. The condition 12 < 4
  // fails and its own text is what gets reported.
  EXPECT_FALSE(Exporta({{"SG12\\F", prueba::Real(1.5f)}}));
  EXPECT_EQ(Informes(), prueba::Textos{"ind_tabla < tot_tablas"});
}

TEST_F(AjustesXML, NoRequestsLeaveTheDocumentAndItsFileAlone) {
  Abre("<docvantor><settings/><model>X</model></docvantor>");
  // With a count of 0 the arrays may be null. The call answers true and does not save: the file
  // keeps its exact text and gains no stylesheet line.
  EXPECT_TRUE(doc.EscribeAjustes(0, nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(XP("string(//model)"), "X");
  EXPECT_EQ(prueba::LeeFichero(Fichero()), "<docvantor><settings/><model>X</model></docvantor>");

  CMeltrixXML cerrado;
  // 99 is a marker, so the code seen afterwards must have been set by this call. A closed document
  // is refused even when there is nothing to write.
  EstadoXML().codigo = 99;
  EXPECT_FALSE(cerrado.EscribeAjustes(0, nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
}

// ---- layout ---------------------------------------------------------------------------

TEST_F(AjustesXML, GroupsNestFromTheRootWithTableHeadsWhereTheyHoldSettings) {
  NODO_AJUSTE* b = Bool("B");
  prueba::Copia(b->texto, "Be");
  Pon(b, 0, {1});
  GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
  prueba::Copia(sub->texto_agr, "Sub");
  NODO_AJUSTE* s = prueba::Ajuste(ld, sub, "S1", DBOOL, false);
  prueba::Copia(s->texto, "Ese");
  // The extra record is built by hand because S1 belongs to the subgroup. No texts for its two
  // states are set, hence the empty tvalue in the expected element.
  s->inf_adic.p = NuevoRegistro<ADIC_BOOL>();
  static_cast<ADIC_BOOL*>(s->inf_adic.p)->p_datos_PC = NuevoRegistro<uint8_t>(1);
  static_cast<ADIC_BOOL*>(s->inf_adic.p)->p_datos_Rele = NuevoRegistro<uint8_t>(1);
  Abre();
  // S1 goes first so that AJS\G is created only as a step towards AJS\G\S. B must then reuse that
  // element, and its setting lands after the subgroup.
  ASSERT_TRUE(Exporta({{"S1", {0}}, {"B", {1}}}));
  const std::string tablas = "namesettings=Ajustes table1=Tabla 1 table2=Tabla 2 table3=Tabla 3 table4=Tabla 4";
  // The root holds only a group: no table heads. AJS\G is found again for B.
  EXPECT_EQ(XP("/docvantor/settings"),
            "settings(sgroup[id=AJS](name=Ajustes sgroup[id=AJS\\G](name=Grupo G " + tablas +
            " sgroup[id=AJS\\G\\S](name=Sub " + tablas +
            " setting[id=S1](name=Ese value[type=BOOL,tvalue=]=0)) setting[id=B](name=Be value[type=BOOL,tvalue=Si]=1))))");
}

TEST_F(AjustesXML, ADeviceWithoutTablesGetsNoTableHeads) {
  ld->n_tablas = 0;
  NODO_AJUSTE* b = Bool("B");
  prueba::Copia(b->texto, "Be");
  Pon(b, 0, {1});
  Abre();
  ASSERT_TRUE(Exporta({{"B", {1}}}));
  EXPECT_EQ(XP("//sgroup[@id='AJS\\G']"),
            "sgroup[id=AJS\\G](name=Grupo G namesettings=Ajustes setting[id=B](name=Be value[type=BOOL,tvalue=Si]=1))");
}

TEST_F(AjustesXML, TablesOfOneExportShareOneSettingAndOneLimitsNode) {
  NODO_AJUSTE* f = Float("F", DFLOAT, LIMITES_FLOAT{0, 100, 0.5f, 1, 1}, true);
  prueba::Copia(f->texto, "Fase");
  prueba::Copia(f->acro_unids, "V");
  Abre();
  // The second table finds the setting made by the first and adds only its own stable element.
  // Name and limits are written once, ahead of the tables.
  ASSERT_TRUE(Exporta({{"SG0\\F", prueba::Real(1)}, {"SG1\\F", prueba::Real(2)}}));
  EXPECT_EQ(XP("count(//setting)"), "1");
  EXPECT_EQ(XP("count(//setting/lims)"), "1");
  EXPECT_EQ(XP("//setting/*"), "name=Fase | lims(min=0.0 max=100.0 step=0.5) | "
                               "stable[id=0](value[type=FLOAT,tvalue=0,tunits=V]=1.000000) | "
                               "stable[id=1](value[type=FLOAT,tvalue=0,tunits=V]=2.000000)");
}

// A document that already holds the setting keeps what the export does not
// replace.
TEST_F(AjustesXML, AnOldCopyIsReplacedTableByTable) {
  prueba::Copia(Float("F", DFLOAT, LIMITES_FLOAT{0, 100, 0.5f, 1, 1}, true)->acro_unids, "V");
  prueba::Copia(Bool("B")->texto, "Be");
  // F has tables and B does not, so the two show both ways of replacing. The empty lims and the
  // names "Antes" and "Viejo" are there to show what survives.
  const std::string viejo =
      "<docvantor><settings><sgroup id=\"AJS\"><name>Ajustes</name><sgroup id=\"AJS\\G\"><name>Viejo</name>"
      "<setting id=\"F\"><name>Antes</name><lims/><stable id=\"0\"><value>A</value></stable>"
      "<stable id=\"1\"><value>B</value></stable></setting>"
      "<setting id=\"B\"><name>Antes</name><value>5</value></setting>"
      "</sgroup></sgroup></settings><model/></docvantor>";
  Abre(viejo);
  ASSERT_TRUE(Exporta({{"SG1\\F", prueba::Real(2)}, {"B", {1}}}));
  // For F only table 1 changes: its name, empty lims and table 0 stay. B is replaced whole, name
  // included. The group element is reused with its old name, although the device calls it "Grupo
  // G".
  EXPECT_EQ(XP("//sgroup[@id='AJS\\G']/*"),
            "name=Viejo | setting[id=F](name=Antes lims stable[id=0](value=A) "
            "stable[id=1](value[type=FLOAT,tvalue=0,tunits=V]=2.000000)) | "
            "setting[id=B](name=Be value[type=BOOL,tvalue=No]=1)");
}

TEST_F(AjustesXML, TheFirstCopyInDocumentOrderIsTheOneReplaced) {
  Bool("B");
  // Copies outside the section, and one inside a value that goes with it.
  Abre("<docvantor><faults><setting id=\"B\"><value>viejo</value></setting></faults>"
       "<settings><setting id=\"A\"><stable id=\"0\"><setting id=\"B\"/></stable></setting></settings>"
       "<model/></docvantor>");
  // Removing A also takes the B nested in it, so the next search must not return to that node. The
  // first copy of B is then the one under faults.
  ASSERT_TRUE(doc.BorraAjuste("A", 0));  // takes A, and the B inside it
  // The first request removes the copy under faults and writes B into the section; the second
  // replaces that new copy. One setting remains, with the last value, 0.
  ASSERT_TRUE(Exporta({{"B", {1}}, {"B", {0}}}));
  EXPECT_EQ(XP("//setting"), "setting[id=B](name value[type=BOOL,tvalue=No]=0)");
  EXPECT_EQ(XP("count(/docvantor/faults/*)"), "0");
}

// ---- failures -------------------------------------------------------------------------

TEST_F(AjustesXML, ATypeWithoutWriterIsSkippedAndTheRestSaved) {
  Enum("E", DBYTEENUM, {0, 1});
  Bool("B");
  Abre();
  // The setting without a writer comes first, which shows that the loop goes on after a failure
  // and that B's success does not wipe the failure from the record.
  EXPECT_FALSE(Exporta({{"E", {1}}, {"B", {1}}}));
  EXPECT_EQ(colocados, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_ESCRITOR);
  EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
  EXPECT_EQ(XP("//setting/@id"), "id=B");
  EXPECT_NE(prueba::LeeFichero(Fichero()).find("<setting id=\"B\">"), std::string::npos);
}

// A text the document cannot carry (a control character in a device's
// name, or in a profile's text) never reaches the file: nothing is saved,
// the user's file stays byte for byte, and the record names each setting
// the file could not take, as the fileSet save does.
TEST_F(AjustesXML, ATextXMLCannotCarryLeavesTheFileAsItWasAndIsNamed) {
  // A text setting of 16 characters.
  auto texto = [](AjustesXML& f, const char* acro, bool tablas = false) {
    NODO_AJUSTE* t = f.Simple(acro, DOS8XASCII, 128, tablas);
    // The value is 16 bytes long, which is why the requests for these settings carry 16 bytes.
    t->inf_adic.p_adic_OS8XAscii->long_max = 16;
    return t;
  };
  struct Caso {
    const char* nombre;
    std::function<void(AjustesXML&)> prepara;  // makes "T" (and "C")
    std::vector<std::string> fuera;
  } casos[] = {
      {"value text",
       [&](AjustesXML& f) { f.Pon(texto(f, "T"), 0, {'A', 'B', 0x01, 'C', 'D', 0}); },
       {"T: lleva caracteres que XML no admite"}},
      {"escape in a table's text",
       [&](AjustesXML& f) {
         NODO_AJUSTE* t = texto(f, "T", true);
         f.Pon(t, 0, {'O', 'K', 0});
         // Table index 1 holds the escape character and the message calls it "tabla 2": requests
         // count tables from 0, messages from 1.
         f.Pon(t, 1, {'A', 0x1B, 0});
       },
       {"T, tabla 2: lleva caracteres que XML no admite"}},
      {"profile's name",
       [&](AjustesXML& f) {
         NODO_AJUSTE* t = texto(f, "T");
         // The literal is split because a hexadecimal escape takes every hex digit that follows;
         // joined, the "b" of "bre" would become part of the escape. The value itself is fine
         // here, so only the name can cause the refusal.
         prueba::Copia(t->texto, "Nom\x02" "bre");
         f.Pon(t, 0, {'O', 'K', 0});
       },
       {"T: lleva caracteres que XML no admite"}},
      {"two settings",
       [&](AjustesXML& f) {
         // XML 1.0 admits 0x7F, so it is the 0x08 after it that keeps this text out.
         f.Pon(texto(f, "T"), 0, {0x7F, 0x08, 0});
         f.Pon(texto(f, "C"), 0, {0x0C, 0});
       },
       {"T: lleva caracteres que XML no admite", "C: lleva caracteres que XML no admite"}},
  };
  const std::string antes = "<docvantor><settings><setting id=\"B\"><value>viejo</value></setting></settings>"
                            "<model>X</model></docvantor>";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dispositivo();
    Bool("B");
    Enum("E", DBYTEENUM, {0, 1});  // no value writer: not the reason named
    c.prepara(*this);
    Abre(antes);
    std::vector<Peticion> peticiones = {{"B", {1}}, {"E", {1}}};
    // The case's name chooses the requests: one containing "table" asks for tables 0 and 1 of T.
    // Renaming a case can therefore change what it tests.
    const bool con_tablas = std::string(c.nombre).find("table") != std::string::npos;
    if (con_tablas) {
      // The request bytes are all zero. The forbidden character is in the device's PC copy and
      // reaches the document through the display text, not through the value, which is written as
      // hexadecimal.
      peticiones.push_back({"SG0\\T", std::vector<uint8_t>(16, 0)});
      peticiones.push_back({"SG1\\T", std::vector<uint8_t>(16, 0)});
    } else {
      peticiones.push_back({"T", std::vector<uint8_t>(16, 0)});
    }
    // A second expected line means that prepara also made "C", so it is requested too.
    if (c.fuera.size() > 1) peticiones.push_back({"C", std::vector<uint8_t>(16, 0)});
    EstadoXML() = ESTADO_XML{};
    EXPECT_FALSE(Exporta(peticiones));
    // Flags are withdrawn for the whole export: even B, which has a writer and a good value, ends
    // at 0 because nothing reached the file.
    EXPECT_EQ(colocados, std::vector<uint8_t>(peticiones.size(), 0));
    // This code takes the place of the missing writer of E, and the list names only the settings
    // whose text was refused.
    EXPECT_EQ(EstadoXML().codigo, XML_VALOR_NO_ESCRITO);
    EXPECT_EQ(AjustesSinEscritorXML(), c.fuera);
    std::string caja = "No se ha guardado el fichero " + Fichero().string() + ": no puede llevar estos valores";
    for (const std::string& f : c.fuera) caja += "\n" + f;
    EXPECT_EQ(TextoEstadoXML(EstadoXML(), AjustesSinEscritorXML()), caja);
    EXPECT_EQ(prueba::LeeFichero(Fichero()), antes);
    // The listing is not recursive, so the originals in "fuentes" are not seen. It looks for
    // leftovers named after doc.xml and for stylesheet files placed beside a document that was not
    // saved.
    for (const auto& e : fs::directory_iterator(dir())) {
      const std::string f = e.path().filename().string();
      EXPECT_TRUE(f == "doc.xml" || f.rfind("doc.xml", 0) != 0) << f;  // no copy left beside it
      EXPECT_FALSE(f == "docvantor.dtd" || f == "docvantor.xslt") << f;
    }
    doc.Cierra();
  }
}

TEST_F(AjustesXML, WithoutASettingsSectionNothingIsPlacedAndTheExportStillSucceeds) {
  Bool("B");
  Bool("C");
  Abre("<docvantor><setting id=\"B\"><value>viejo</value></setting><model/></docvantor>");
  // A true answer does not mean that the settings were placed; here only the flags and the record
  // tell. The old B sits outside any settings section and stays, so a copy is not removed before
  // there is a place for the new one.
  EXPECT_TRUE(Exporta({{"B", {1}}, {"C", {0}}}));
  EXPECT_EQ(colocados, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_SECCION);
  EXPECT_EQ(EstadoXML().numero, 0);
  EXPECT_EQ(Informes(), prueba::Textos{"FALSE"});  // once, not per element
  // What could not be placed never costs the copy already there.
  EXPECT_EQ(XP("//setting"), "setting[id=B](value=viejo)");
}

TEST_F(AjustesXML, TypeWordsReadBackInAnyCase) {
  struct Caso {
    const char* palabra;
    int32_t codigo;
  } casos[] = {
      {"BOOL", 0},          {"bool", 0},          {"Float", 3},        {"bit", 5},
      {"DATE", 15},         {"os8xascii", 16},    {"time24", 17},      {"inputs", 30},
      {"OutPuts", 31},      {"leds", 32},         {"outputsleds", 33}, {"intuts8kve", 34},
      {"INT", 43},          {"uint", 44},         {"dir_ip", 45},      {"dir_mac", 46},
      {"dir_ip_ascii", 47}, {"dir_ip_mask", 48},  {"", -1},            {"BOOLX", -1},
      {"INT32", -1},
  };
  // Whole words are compared without regard to case, so "BOOLX" and "INT32" are unknown although
  // they begin like known ones. An unknown or empty word gives -1 and is kept in the record as it
  // was given.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.palabra);
    EstadoXML() = ESTADO_XML{};
    EXPECT_EQ(CodigoTipoAjusteXML(c.palabra), c.codigo);
    EXPECT_EQ(EstadoXML().codigo, c.codigo == -1 ? XML_PALABRA_TIPO : XML_OK);
    if (c.codigo == -1) {
      EXPECT_EQ(EstadoXML().texto, c.palabra);
    }
    // Every code written has its word, and the word reads back as it.
    if (const char* p = PalabraTipoAjusteXML(c.codigo); p != nullptr) {
      EXPECT_EQ(CodigoTipoAjusteXML(p), c.codigo);
    }
  }
  // The mapping is not symmetric: "INT" and "DATE" are understood when read but have no word for
  // writing, so the loop above skips the return trip for them.
  EXPECT_EQ(PalabraTipoAjusteXML(XML_INT), nullptr);
  EXPECT_EQ(PalabraTipoAjusteXML(XML_DATE), nullptr);
}

// ---- value elements -------------------------------------------------------------------

TEST_F(AjustesXML, ValueElementsByType) {
  // Each case pins the type word, the display text and the value text together. The UINT cases
  // print as signed numbers: all 32 bits set gives -1 in both places.
  struct Caso {
    const char* nombre;
    std::function<NODO_AJUSTE*(AjustesXML&)> crea;  // makes "V"
    std::vector<uint8_t> valor;
    const char* forma;
  } casos[] = {
      {"bool", [](AjustesXML& f) { return f.Bool("V"); }, {1}, "value[type=BOOL,tvalue=Si]=1"},
      {"bit", [](AjustesXML& f) { return f.Bool("V", DBITSIMPLE); }, {0}, "value[type=BIT,tvalue=No,tunits=]=0"},
      {"uint top bit", [](AjustesXML& f) { return f.Simple("V", DINT32, 4); }, prueba::Entero(INT32_MIN),
       "value[type=UINT,tvalue=-2147483648,tunits=]=-2147483648"},
      {"uint all bits", [](AjustesXML& f) { return f.Simple("V", DINT32, 4); }, prueba::Entero(-1),
       "value[type=UINT,tvalue=-1,tunits=]=-1"},
      {"float",
       [](AjustesXML& f) {
         NODO_AJUSTE* a = f.Float("V", DFLOAT, LIMITES_FLOAT{0, 1, 0.1f, 0, 1});
         // The setting's unit name fills tunits; cases that leave it unset expect the attribute to
         // be present but empty.
         prueba::Copia(a->acro_unids, "V");
         return a;
       },
       prueba::Real(0.1f), "value[type=FLOAT,tvalue=0.1,tunits=V]=0.100000"},
      {"float six decimals", [](AjustesXML& f) { return f.Float("V", DFLOAT, LIMITES_FLOAT{0, 20, 0.5f, 0, 2}); },
       prueba::Real(12.5f), "value[type=FLOAT,tvalue=12.5,tunits=]=12.500000"},
      {"ip", [](AjustesXML& f) { return f.Simple("V", DDIR_IP, 4); }, {0xC0, 0xA8, 0x00, 0x01},
       "value[type=DIR_IP,tvalue=192.168.0.1,tunits=]=c0a80001"},
      {"mask", [](AjustesXML& f) { return f.Simple("V", DDIR_IP_MASK, 4); }, {0xFF, 0xFF, 0xFF, 0x00},
       "value[type=DIR_IP_MASK,tvalue=255.255.255.0,tunits=]=ffffff00"},
      {"mac", [](AjustesXML& f) { return f.Simple("V", DDIR_MAC, 6); }, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
       "value[type=DIR_MAC,tvalue=00-1A-2B-3C-4D-5E,tunits=]=001a2b3c4d5e"},
      {"ip text", [](AjustesXML& f) { return f.Simple("V", DDIR_IP_ASCII, 4); }, {10, 0, 0, 7},
       "value[type=DIR_IP_ASCII,tvalue=10.0.0.7,tunits=]=10.0.0.7"},
      {"time", [](AjustesXML& f) { return f.Simple("V", DHHMM00, 3); }, {7, 5, 0},
       "value[type=TIME24,tvalue=07:05,tunits=](time24(hour=07 minute=05 second=00))"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dispositivo();
    NODO_AJUSTE* a = c.crea(*this);
    // The display text comes from the PC copy; the value from the bytes.
    std::vector<uint8_t> pc = c.valor;
    if (a->tipo_aj == DDIR_IP_ASCII) pc.resize(4);
    Pon(a, 0, pc);
    Abre();
    std::vector<uint8_t> com = c.valor;
    if (a->tipo_aj == DDIR_IP_ASCII) com.assign(16, 0);  // the value element shows the display text
    ASSERT_TRUE(Exporta({{"V", com}}));
    EXPECT_EQ(XP("//setting[@id='V']/value"), c.forma);
    EXPECT_EQ(Informes(), prueba::Textos{});
    doc.Cierra();
  }
}

TEST_F(AjustesXML, TextBlocksAreLowercaseHexadecimalOfTheWholeValue) {
  NODO_AJUSTE* t = Simple("T", DOS8XASCII, 128);
  t->inf_adic.p_adic_OS8XAscii->long_max = 16;
  Logica("I", DEDS);
  Abre();
  std::vector<uint8_t> texto(16);
  // Bytes from A0 to AF have their top bit set, so a byte widened with its sign would show as
  // extra f digits. The 16 bytes must give exactly 32 digits.
  for (int i = 0; i < 16; ++i) texto[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
  // Small values such as 2 check the leading zero: each byte takes two digits, giving "02" and not
  // "2".
  const std::vector<uint8_t> entradas = {0x81, 2, 3, 4, 5, 6, 7, 8, 0xFE, 0xFF};
  ASSERT_TRUE(Exporta({{"T", texto}, {"I", entradas}}));
  EXPECT_EQ(XP("//setting[@id='T']/value/@type"), "type=OS8XASCII");
  EXPECT_EQ(XP("string(//setting[@id='T']/value)"), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
  EXPECT_EQ(XP("//setting[@id='I']/value"), "value[type=INPUTS,tvalue=********]=8102030405060708feff");
}

TEST_F(AjustesXML, OutputAndLedRecordsUnfoldByTheirIdentifiersOrPlaces) {
  Logica("S", DSDS);
  Logica("L", DLEDS);
  Bloque salidas(MAX_REGS_SDS);
  // Operation 0 is written as OR; the 2 and the 1 used further down are written as AND. Untouched
  // records between the filled ones give no element.
  salidas.Registro(0, 5, {12, 40}, {}, 0, prueba::Real(0.1f));
  // The device form leaves the identifier 0: the position names the output.
  salidas.Registro(4, 0, {6}, {}, 0, prueba::Real(2));
  // A nonzero identifier wins over the place: position 7 is written as id 9. Times print with six
  // significant digits, so 1000000 turns into 1E+06 while 100000 stays plain.
  salidas.Registro(7, 9, {}, {3}, 2, prueba::Real(1000000));
  salidas.Registro(255, 300, {1}, {}, 0, prueba::Real(100000));
  Bloque leds(MAX_REGS_LEDS);
  // In a LED record the four bytes that hold an output's time hold the memory flag instead, so 1
  // becomes memorize=1.
  leds.Registro(3, 2, {}, {7, 8}, 1, {1, 0, 0, 0});
  Bloque vacio(MAX_REGS_SDS);
  Abre();
  ASSERT_TRUE(Exporta({{"S", salidas.bytes}, {"L", leds.bytes}}));
  const std::string op = "operation[tvalue=soy la operacion_CAMBIADO]=";
  EXPECT_EQ(XP("//setting[@id='S']/value"),
            "value[type=OUTPUTS,tunits=](o_value[id=5](or_value=12 or_value=40 " + op + "OR time_=0.1) "
            "o_value[id=4](or_value=6 " + op + "OR time_=2) o_value[id=9](and_value=3 " + op + "AND time_=1E+06) o_value[id=300](or_value=1 " + op +
            "OR time_=100000))");
  EXPECT_EQ(XP("//setting[@id='L']/value"),
            "value[type=LEDS,tunits=](l_value[id=2](and_value=7 and_value=8 " + op +
            "AND memorize[tvalue=soy la memoria_CAMBIADO]=1))");

  doc.Cierra();
  Abre();
  // A block with no used records still gives a value element with its type, just without children,
  // and the export succeeds.
  ASSERT_TRUE(Exporta({{"S", vacio.bytes}}));
  EXPECT_EQ(XP("//setting[@id='S']/value"), "value[type=OUTPUTS,tunits=]");
}

TEST_F(AjustesXML, ListsLongerThanTheRecordHoldsStopAtItsRoom) {
  Logica("S", DSDS);
  Bloque salidas(MAX_REGS_SDS);
  // Registro ties each count to its list, so the impossible counts are written over it afterwards.
  salidas.Registro(0, 1, {}, {}, 0, prueba::Real(0));
  // The list has 128 bytes before the AND count, room for 32 entries. A count of 1000 is cut to
  // 32, and the entries are written even though they are zero.
  Escribe32(salidas.bytes.data(), 1000);  // OR count
  // Read as signed, -4 means no entries. Read as unsigned it would be a huge count, cut to 32 like
  // the other list.
  Escribe32(salidas.bytes.data() + 132, static_cast<uint32_t>(-4));  // AND count
  Abre();
  ASSERT_TRUE(Exporta({{"S", salidas.bytes}}));
  EXPECT_EQ(XP("count(//o_value/or_value)"), "32");
  EXPECT_EQ(XP("count(//o_value/and_value)"), "0");
}

// ---- progress -------------------------------------------------------------------------

TEST_F(AjustesXML, ProgressShowsTheTotalThenAboutTwentySteps) {
  // The text with ":" is the total and those with "." are request indexes from 0. With 100
  // requests every fifth index shows, with 50 every tenth, with 3 each one; the total itself never
  // shows as an index.
  struct Caso {
    int32_t n;
    std::vector<std::string> textos;
  } casos[] = {
      {100, {":100", ".0", ".5", ".10", ".15", ".20", ".25", ".30", ".35", ".40", ".45", ".50", ".55", ".60", ".65",
             ".70", ".75", ".80", ".85", ".90", ".95"}},
      {50, {":50", ".0", ".10", ".20", ".30", ".40"}},
      {3, {":3", ".0", ".1", ".2"}},
  };
  Bool("B");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.n);
    Abre();
    prueba::LineaEstado estado;
    // The window is set after the document is opened, so it collects only what the export shows.
    // It is local to the loop and has to be withdrawn before it goes out of scope.
    platform::SetMainWindow(estado.Create());
    // The same setting is requested n times. Each request replaces the previous copy but still
    // counts as a step of progress.
    ASSERT_TRUE(Exporta(std::vector<Peticion>(static_cast<std::size_t>(c.n), {"B", {1}})));
    platform::SetMainWindow(platform::kNoWindow);
    EXPECT_EQ(estado.textos, c.textos);
    doc.Cierra();
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
