// Reading a settings document back into a request list: request names,
// the value of each type, the output and LED records, the combined logic
// block of another number of outputs, user signals whose names changed, the
// questions about logic from another model, and documents the program never
// writes.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/LineaComandos.h"
#include "core/globales.h"
#include "core/orden_bytes.h"
#include "files/ajustes_xml.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "files/textos_valor_xml.h"
#include "model/logica_com.h"
#include "model/textos_registros.h"
#include "platform/message_bus.h"
#include "platform/text_encoding.h"
#include "platform/ui_host.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The expected value area of a four-byte setting, laid out by the same Escribe32 that builds the
// expected records further down.
Bytes Cuatro(uint32_t v) {
  Bytes b(4);
  Escribe32(b.data(), v);
  return b;
}

std::string Hex(const Bytes& b) {
  std::string s;
  // Two digits and the terminating null that snprintf adds; the byte 10 gives "0a", so each byte
  // stays two characters wide.
  char h[3];
  for (uint8_t c : b) {
    std::snprintf(h, sizeof h, "%02x", c);
    s += h;
  }
  return s;
}

// One request element: its name and the size of its value area.
struct Elemento {
  // Either the acronym alone or "SG", the table number, a backslash and the acronym, as in
  // "SG12\A".
  std::string nombre;
  int32_t tam;
};

// What an import left: the result, each element's answered flag and value
// area (filled with '*' before, as a request list leaves its slots).
struct Importacion {
  bool resultado = false;
  // Filled with 7 before the call. A 1 means the value was read, a 0 that the element was looked
  // at and not read, and a 7 that the import left before reaching it.
  std::vector<uint8_t> respondidos;
  std::vector<Bytes> valores;
};

// Fixture for imports into a small hand-built device. A test adds its settings to the device,
// writes a document with Documento, runs Importa on it and, where refusals matter, reads the
// report with Lineas. Documento can be called again within a test; the report file is not emptied
// by it.
class ImportaXML : public prueba::DispositivoXML {
 public:
  void SetUp() override {
    DispositivoXML::SetUp();
    // The same model as the default one in Documento, so a test that names no other model gets no
    // question about it.
    prueba::Copia(ld->nombre_asteriscos_x, "LPDF7200");
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    // This text is what the report lines show as the setting's path, "\Grupo G\".
    prueba::Copia(grp->texto_agr, "Grupo G");
    prueba::EscribeFichero(dir() / "docvantor.dtd", "<!ELEMENT docvantor ANY>");
    PathDtdXml() = (dir() / "docvantor.dtd").string();
  }
  void TearDown() override {
    // The document was opened on the device, so it goes before the base class takes the device
    // down.
    p_doc.reset();
    // The path is shared by the whole program and points into this test's directory, so it is
    // cleared for the tests that follow.
    PathDtdXml().clear();
    DispositivoXML::TearDown();
  }

  // A settings document holding the given setting elements, in a new
  // document object (the logic answers live as long as the object).
  void Documento(const std::string& ajustes, const std::string& modelo = "<model>LPDF7200</model>") {
    // Replacing the object also drops the document opened before. The model argument is inserted
    // as it stands: an empty string leaves the document with no model element, while "<model/>"
    // gives it an empty one, and the import treats the two differently.
    p_doc = std::make_unique<CMeltrixXML>();
    const fs::path path = dir() / "doc.xml";
    // The settings text goes in unescaped, so a caller that puts free text in an attribute has to
    // pass it through Escapa first.
    prueba::EscribeFichero(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docvantor>\n<settings>\n" + ajustes +
                                     "\n</settings>\n" + modelo + "\n</docvantor>\n");
    // A failed ASSERT returns from this function and not from the test, which would go on with an
    // unopened document; the parser's text in the message tells why.
    ASSERT_TRUE(doc().Abre(ld, nullptr, path.string().c_str(), XML_MODO_FICHERO, false)) << EstadoXML().texto;
  }
  // Turns the elements into the parallel arrays ImportaAjustes takes: names, value areas and
  // answered flags, all in the order of the list. The returned vectors keep that order, so index i
  // in a test is the i-th element requested.
  Importacion Importa(const std::vector<Elemento>& elementos) {
    Importacion r;
    std::vector<std::string> nombres;
    for (const Elemento& e : elementos) {
      nombres.push_back(e.nombre);
      r.valores.emplace_back(static_cast<std::size_t>(e.tam), '*');
    }
    // The pointers are taken in a second pass, once both vectors have their final size. Growing
    // the vector of names moves its strings, and the characters of a short one move with it, so a
    // pointer taken earlier could dangle.
    std::vector<char*> p_nombres;
    std::vector<uint8_t*> p_valores;
    for (std::string& n : nombres) p_nombres.push_back(n.data());
    for (Bytes& v : r.valores) p_valores.push_back(v.data());
    // 7 is neither of the flags the import writes, so an element it did not reach can be told from
    // one it answered with 0.
    r.respondidos.assign(elementos.size(), 7);
    r.resultado = doc().ImportaAjustes(static_cast<int32_t>(elementos.size()), p_nombres.data(), p_valores.data(),
                                     resultado_.c_str(), r.respondidos.data());
    return r;
  }
  // The lines the import appended to its result file.
  std::vector<std::string> Lineas() const {
    // Splits at each "\r\n". With "a\r\nb\r\n" the breaks are found at 1 and 4, p goes 0, 3, 6 and
    // the loop ends at the size, so the closing break adds no empty line. A file that does not
    // exist gives no lines.
    std::vector<std::string> v;
    // Brought to UTF-8 so that accented messages compare equal to the literals of this source.
    const std::string t = fs::exists(resultado_) ? platform::FileTextToUtf8(prueba::LeeFichero(resultado_)) : "";
    for (std::size_t p = 0; p < t.size();) {
      const std::size_t f = t.find("\r\n", p);
      // Without a closing break f is npos and the count is larger than what is left, so substr
      // takes the rest and the next line ends the loop.
      v.push_back(t.substr(p, f - p));
      if (f == std::string::npos) break;
      p = f + 2;
    }
    return v;
  }

  // Adds a logic setting together with the additional record its type needs. The record's counts
  // fix the size of the value area, which the tests must request exactly.
  NODO_AJUSTE* Logica(const char* acro, int32_t tipo) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, acro, tipo, false);
    switch (tipo) {
      case DSDS:
        a->inf_adic.p = NuevoRegistro<ADIC_SDS>();
        break;
      case DLEDS:
        a->inf_adic.p = NuevoRegistro<ADIC_LEDS>();
        break;
      case DSDSLEDS: {
        auto* r = NuevoRegistro<ADIC_SDSLEDS>();
        // Each output takes 20 bytes and 24 more follow the outputs, so this record gives 8 x 20 +
        // 24 = 184.
        r->num_Sds_fis = 8;
        r->num_Leds_fis = 2;
        a->inf_adic.p = r;
        break;
      }
      case DEDS8KVE: {
        auto* r = NuevoRegistro<ADIC_EDS8KVE>();
        r->num_Eds8Kve_fis = 1;  // 18 bytes
        a->inf_adic.p = r;
        break;
      }
      // DEDS comes here, and so would any type without a case of its own; a new logic type with
      // another record needs its case above, or it would get an ADIC_EDS.
      default: {
        auto* r = NuevoRegistro<ADIC_EDS>();
        r->num_EDs_log_comms = 8;  // 10 bytes
        a->inf_adic.p = r;
        break;
      }
    }
    return a;
  }

  CMeltrixXML& doc() { return *p_doc; }
  // Starts as a document that was not opened, so Importa can be called before Documento and meets
  // a closed document instead of a null pointer.
  std::unique_ptr<CMeltrixXML> p_doc = std::make_unique<CMeltrixXML>();
  // Set while the fixture is constructed, before SetUp runs, so dir() has to be usable by then.
  // Imports append to this file; a test that checks the lines of several imports removes it in
  // between.
  const std::string resultado_ = (dir() / "resultado.txt").string();
};

// A text as an attribute value.
std::string Escapa(const std::string& t) {
  // Each character is looked at once, so the ampersand of an entity just added is not escaped
  // again. Valid for attributes in double quotes, since an apostrophe passes unchanged: a"b
  // becomes a&quot;b.
  std::string s;
  for (char c : t) {
    if (c == '<') s += "&lt;";
    else if (c == '&') s += "&amp;";
    else if (c == '"') s += "&quot;";
    else s += c;
  }
  return s;
}

// One setting element. The second argument is the value element, or one stable element for each
// table, and goes in unescaped. The name before it makes sure the value is not simply the first
// child.
std::string Valor(const std::string& id, const std::string& valor) {
  return "<setting id=\"" + id + "\"><name>x</name>" + valor + "</setting>";
}

// ---- request names ---------------------------------------------------------------------

TEST_F(ImportaXML, RequestNamesGiveTheTableAndTheAcronym) {
  ld->n_tablas = 16;
  // Only the numbers of tables 3 and 12 are allowed. If "SG12" were cut to table 1, the value 101
  // would be refused instead of passing unnoticed.
  Enum("A", DDWORDENUM, {103, 112}, true);
  Enum("B", DDWORDENUM, {7});
  // Every table of A holds its own number.
  std::string tablas;
  // Table t holds 100 + t, so the value read tells which table it came from: 112 for "SG12\A" and
  // 103 for "SG3\A".
  for (int t = 0; t < 16; ++t)
    tablas += "<stable id=\"" + std::to_string(t) + "\"><value type=\"UINT\">" + std::to_string(100 + t) +
              "</value></stable>";
  Documento(Valor("A", tablas) + Valor("B", "<value type=\"UINT\">7</value>"));
  struct Caso {
    const char* nombre;
    bool leido;
    uint32_t valor;
  };
  // Up to two digits are taken as a table. With "SG123\A" or "SG1x\A" the whole text is looked up
  // as an acronym, the device has none of that name, and the element stays unread.
  const Caso casos[] = {
      {"SG12\\A", true, 112},
      {"SG3\\A", true, 103},
      {"B", true, 7},
      // Not "SG", digits and a backslash: the whole name is the acronym.
      {"SG1x\\A", false, 0},
      {"SG123\\A", false, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Importacion r = Importa({{c.nombre, 4}});
    EXPECT_EQ(r.respondidos[0], c.leido ? 1 : 0);
    EXPECT_EQ(r.resultado, c.leido);  // a name the device lacks fails the import
    if (c.leido) {
      EXPECT_EQ(r.valores[0], Cuatro(c.valor));
    }
  }
}

TEST_F(ImportaXML, SettingsMissingFromTheDocumentAreSkippedUnknownNamesFailTheImport) {
  Enum("A", DDWORDENUM, {9});
  Enum("B", DDWORDENUM, {9});
  Documento(Valor("B", "<value type=\"UINT\">9</value>"));
  // Both settings exist in the device but A is not in the document: its flag is 0, its area keeps
  // the filling and the import still succeeds.
  Importacion r = Importa({{"A", 4}, {"B", 4}});
  EXPECT_TRUE(r.resultado);
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{0, 1}));
  EXPECT_EQ(r.valores[0], Bytes(4, '*'));

  // No setting of the device has this name, which makes the result false, yet B after it is still
  // read. The failure does not stop the list, and it leaves no line in the report.
  r = Importa({{"NADA", 4}, {"B", 4}});
  EXPECT_FALSE(r.resultado);
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{0, 1}));
  EXPECT_TRUE(Lineas().empty());
}

TEST_F(ImportaXML, TheFirstSettingOfAnIdInDocumentOrderIsRead) {
  Enum("A", DDWORDENUM, {1, 2});
  // The first A is nested in a group and the second lies directly under the settings, so the
  // search has to go down into a group before moving on to what follows it. Both values are
  // allowed, so the check of the setting cannot be what decides.
  Documento("<sgroup id=\"G\">" + Valor("A", "<value type=\"UINT\">1</value>") + "</sgroup>" +
            Valor("A", "<value type=\"UINT\">2</value>"));
  EXPECT_EQ(Importa({{"A", 4}}).valores[0], Cuatro(1));
}

// ---- one value of each type -----------------------------------------------------------

TEST_F(ImportaXML, ValuesByType) {
  Bool("BO");
  Bool("BI", DBITSIMPLE);
  Enum("U", DDWORDENUM, {0, 1, 5});
  // Any integer: what is looked at is how the text is read.
  auto* entero = Simple("I", DINT32, 4)->inf_adic.p_adic_int32;
  // With the full range and a step of one, the limits refuse no integer and a case can fail only
  // by how its text is read.
  entero->val_inf = INT32_MIN;
  entero->val_sup = INT32_MAX;
  entero->incr = 1;
  Float("F", DFLOAT, LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 1.0f, 1});
  Simple("H", DHHMM00, 3);
  Simple("IP", DDIR_IP, 4);
  Simple("MK", DDIR_IP_MASK, 4);
  Simple("MAC", DDIR_MAC, 6);
  Simple("IPA", DDIR_IP_ASCII, 16);
  // The value area follows long_max: eight bytes, or sixteen hexadecimal digits. That is why
  // "414200", three bytes, is refused.
  Simple("T", DOS8XASCII, 128)->inf_adic.p_adic_OS8XAscii->long_max = 8;
  Logica("E", DEDS);
  Logica("K", DEDS8KVE);
  struct Caso {
    const char* nombre;
    const char* acro;
    std::string valor;  // the value element
    Bytes esperado;     // empty: not read
  };
  // Eighteen bytes, two digits each; dropping the first two characters leaves seventeen.
  const std::string hex18 = "0102030405060708090a0b0c0d0e0f101112";
  // Short input is treated by type. Inputs "8102" fill two of ten bytes and the rest become zero,
  // while the 8KVE inputs need exactly their eighteen. An address text is followed by zeros:
  // "100.100.100.1000" has 16 characters, which would leave no zero in an area of 16, and is
  // refused. A float takes its display text, so 13 wins over 12.500000. The ñ of a plain text is
  // stored as the single byte F1.
  const Caso casos[] = {
      {"bool 1", "BO", "<value type=\"BOOL\" tvalue=\"Si\">1</value>", {1}},
      {"bool 0", "BO", "<value type=\"BOOL\">0</value>", {0}},
      {"bool 2", "BO", "<value type=\"BOOL\">2</value>", {}},
      {"bit 1", "BI", "<value type=\"BIT\">1</value>", {1}},
      {"type word in any case", "BI", "<value type=\"bit\">1</value>", {1}},
      {"uint", "U", "<value type=\"UINT\" tvalue=\"Opcion 5\">5</value>", Cuatro(5)},
      {"uint minus one", "I", "<value type=\"UINT\">-1</value>", Cuatro(0xFFFFFFFFu)},
      {"uint as atoi reads it", "I", "<value type=\"UINT\"> 42abc</value>", Cuatro(42)},
      {"uint with a float's word", "U", "<value type=\"FLOAT\">5</value>", {}},
      {"float from its display text", "F", "<value type=\"FLOAT\" tvalue=\"12.5\">12.500000</value>",
       prueba::Real(12.5f)},
      {"float: the display text wins", "F", "<value type=\"FLOAT\" tvalue=\"13\">12.500000</value>",
       prueba::Real(13.0f)},
      {"float without a number", "F", "<value type=\"FLOAT\" tvalue=\"x\">12.5</value>", {}},
      {"time: only the hour", "H",
       "<value type=\"TIME24\"><time24><hour>07</hour></time24></value>", {7, 0, 0}},
      {"time: all three", "H",
       "<value type=\"TIME24\"><time24><hour>23</hour><minute>59</minute><second>58</second></time24></value>",
       {23, 59, 58}},
      {"ip", "IP", "<value type=\"DIR_IP\">C0a80101</value>", {0xC0, 0xA8, 1, 1}},
      {"ip too short", "IP", "<value type=\"DIR_IP\">c0a801</value>", {}},
      {"ip not hexadecimal", "IP", "<value type=\"DIR_IP\">c0a8010g</value>", {}},
      {"mask", "MK", "<value type=\"DIR_IP_MASK\">ffffff00</value>", {0xFF, 0xFF, 0xFF, 0}},
      {"mac", "MAC", "<value type=\"DIR_MAC\">0a1b2c3d4e5f</value>", {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}},
      // Zeros after the text, never the request list's filling.
      {"ip text", "IPA", "<value type=\"DIR_IP_ASCII\">10.0.0.1</value>",
       {'1', '0', '.', '0', '.', '0', '.', '1', 0, 0, 0, 0, 0, 0, 0, 0}},
      {"ip text that does not fit", "IPA", "<value type=\"DIR_IP_ASCII\">100.100.100.1000</value>", {}},
      {"text as hexadecimal", "T", "<value type=\"OS8XASCII\" tvalue=\"AB\">4142000000000000</value>",
       {'A', 'B', 0, 0, 0, 0, 0, 0}},
      {"plain text", "T", "<value type=\"OS8XASCII\" tvalue=\"Caño\">Caño</value>",
       {'C', 'a', static_cast<uint8_t>(0xF1), 'o', 0, 0, 0, 0}},
      {"empty text", "T", "<value type=\"OS8XASCII\" tvalue=\"\"></value>", Bytes(8, 0)},
      {"text hexadecimal of another length", "T", "<value type=\"OS8XASCII\" tvalue=\"AB\">414200</value>", {}},
      {"inputs", "E", "<value type=\"INPUTS\">8102030405060708feff</value>",
       {0x81, 2, 3, 4, 5, 6, 7, 8, 0xFE, 0xFF}},
      {"inputs of a smaller device", "E", "<value type=\"INPUTS\">8102</value>", {0x81, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"inputs odd", "E", "<value type=\"INPUTS\">810</value>", {}},
      {"inputs of the 8KVE", "K", "<value type=\"INTUTS8KVE\">" + hex18 + "</value>",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {"inputs of the 8KVE short", "K", "<value type=\"INTUTS8KVE\">" + hex18.substr(2) + "</value>", {}},
      {"unknown type word", "U", "<value type=\"WORD\">5</value>", {}},
      {"value without attributes", "U", "<value>5</value>", {}},
      {"no value element: the last one says no type", "U", "<other>5</other>", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Documento(Valor(c.acro, c.valor));
    NODO_AJUSTE* a = AjusteXML(ld, c.acro);
    ASSERT_NE(a, nullptr);
    // The area gets the size the setting itself reports; the sessions' table test below shows that
    // a slot of another length is not written.
    const Importacion r = Importa({{c.acro, Dame_tam_dato_COM(a)}});
    // A value that cannot be read does not fail the import; only its flag tells.
    EXPECT_TRUE(r.resultado);
    EXPECT_EQ(r.respondidos[0], c.esperado.empty() ? 0 : 1);
    // A refused value must leave the whole area as it was, with no bytes written before the fault
    // was found.
    EXPECT_EQ(r.valores[0], c.esperado.empty() ? Bytes(r.valores[0].size(), '*') : c.esperado);
  }
  // Checked once after all cases: unreadable values are reported without a message box.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{});
}

// Values the program never writes leave a line each; values it writes but
// that the setting refuses leave the check's line and are not read either.
TEST_F(ImportaXML, RefusedValuesAreToldInTheResultFile) {
  Bool("BO");
  Enum("U", DDWORDENUM, {0, 1});
  Simple("IP", DDIR_IP, 4);
  Documento(Valor("BO", "<value type=\"BOOL\">2</value>") + Valor("U", "<value type=\"DWORD\">1</value>") +
            Valor("IP", "<value type=\"DIR_IP\">c0a8</value>"));
  Importacion r = Importa({{"BO", 1}, {"U", 4}, {"IP", 4}});
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{0, 0, 0}));
  // The code is the one set by the type word of U, although IP was refused after it: a wrong
  // length writes its line but leaves the code alone.
  EXPECT_EQ(EstadoXML().codigo, XML_PALABRA_TIPO);
  // The lines come in request order. Table 0 stands for a setting without tables, and a refused
  // type puts the type word where the value would go.
  EXPECT_EQ(Lineas(), (std::vector<std::string>{
                          "????\t\\Grupo G\\\tValor:2\tTabla:0\tValor inválido",
                          "????\t\\Grupo G\\\tValor:DWORD\tTabla:0\tTipo inválido",
                          "????\t\\Grupo G\\\tValor:c0a8\tTabla:0\tLongitud inválida",
                      }));
  // The file still holds the three lines above, and the next import would append to them.
  fs::remove(resultado_);
  // Well formed, but 3 is not in the list {0, 1}, so it is the setting's own check that refuses it
  // and writes the reason.
  Documento(Valor("U", "<value type=\"UINT\">3</value>"));
  r = Importa({{"U", 4}});
  EXPECT_EQ(r.respondidos[0], 0);
  EXPECT_EQ(r.valores[0], Bytes(4, '*'));
  EXPECT_EQ(Lineas(), (std::vector<std::string>{"????\t\\Grupo G\\\tValor:3\tTabla:0\tenumerado no presente"}));
}

TEST_F(ImportaXML, TablesTheDocumentLacksAndValuesWithoutTypeSetTheCode) {
  Enum("A", DDWORDENUM, {}, true);
  // Only table 0 is in the document, and its value has no type. Table 1 therefore ends at the
  // missing table and table 0 one step later, at the value, each with its own code.
  Documento(Valor("A", "<stable id=\"0\"><value>1</value></stable>"));
  EXPECT_EQ(Importa({{"SG1\\A", 4}}).respondidos[0], 0);
  EXPECT_EQ(EstadoXML().codigo, XML_TABLA_AUSENTE);
  EXPECT_EQ(std::string(EstadoXML().texto), "setting__x1");
  EXPECT_TRUE(Lineas().empty());  // a table not exported is no fault
  EXPECT_EQ(Importa({{"SG0\\A", 4}}).respondidos[0], 0);
  EXPECT_EQ(EstadoXML().codigo, XML_VALOR_SIN_TIPO);
  EXPECT_EQ(std::string(EstadoXML().texto), "value__1");
}

// ---- user references --------------------------------------------------------------------

TEST_F(ImportaXML, UserSignalsAndMagnitudesWhoseNamesChangedBecomeNone) {
  // User signals start at 16384 and user magnitudes at 2048. So 16400 and 2050 are user references
  // whose names are compared, while 100 and 20 belong to the device and keep their number whatever
  // the text says.
  ld->UserSD_UniversalOffset = 16384;
  ld->UserSA_UniversalOffset = 2048;
  ld->n_rec_sens = 2;
  ld->p_rec_sens = NuevoRegistro<REC_SEN>(2);
  ld->p_rec_sens[0].num_sen_univ = 100;
  ld->p_rec_sens[1].num_sen_univ = 16400;
  ld->n_rec_mags = 2;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(2);
  ld->p_rec_mags[0].num_univ = 2050;
  prueba::Copia(ld->p_rec_mags[0].texto, "Mi magnitud");
  ld->p_rec_mags[1].num_univ = 20;
  prueba::Copia(ld->p_rec_mags[1].texto, "Corriente");
  // The list also has 32767 and 511, the numbers that a renamed signal and a renamed magnitude
  // turn into, so the setting's check cannot be what refuses them. It has 16500 too, for which
  // there is no record.
  Enum("U", DDWORDENUM, {32767, 16400, 511, 2050, 100, 20, 16500});
  // The names are asked of the device, so the "as named" cases carry the very text the import
  // compares with.
  const std::string senial = DameTextoSenialUniv(ld, 16400, true);
  std::string magnitud;
  DameTextoMagnitudUniv(ld, &magnitud, 2050, true);
  // This line has its own form, without tabs and with the path at the end, unlike those of refused
  // values.
  const std::string linea_16400 = "Valor no encontrado: Vieja [id:16400] \\Grupo G\\";
  struct Caso {
    const char* nombre;
    int32_t n;
    // The display text in the document, against which the present name is checked.
    std::string mostrado;
    int32_t guardado;
    // Empty when the import should write nothing.
    std::string linea;
  };
  // Only a reference that has a record under another name is replaced and reported. The number
  // 16500 lies in the user range but has no record to compare with, so it is kept and no line is
  // written.
  const Caso casos[] = {
      {"user signal renamed", 16400, "Vieja", 32767, linea_16400},
      {"user signal as named", 16400, senial, 16400, ""},
      {"user magnitude renamed", 2050, "Otra", 511, "Valor no encontrado: Otra [id:2050] \\Grupo G\\"},
      {"user magnitude as named", 2050, magnitud, 2050, ""},
      {"device signal below the user range", 100, "Otra", 100, ""},
      {"device magnitude below the user range", 20, "Otra", 20, ""},
      {"none", 32767, "Otra", 32767, ""},
      {"a number the device lacks", 16500, "Otra", 16500, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(resultado_);
    // Names given by the device may hold characters that would break the attribute.
    Documento(Valor("U", "<value type=\"UINT\" tvalue=\"" + Escapa(c.mostrado) + "\">" + std::to_string(c.n) +
                             "</value>"));
    const Importacion r = Importa({{"U", 4}});
    // A renamed reference counts as read: what is stored is the number for none, and the line is
    // the only trace of the change.
    EXPECT_EQ(r.respondidos[0], 1);
    EXPECT_EQ(r.valores[0], Cuatro(static_cast<uint32_t>(c.guardado)));
    EXPECT_EQ(Lineas(), c.linea.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.linea});
  }
}

// ---- output and LED records ----------------------------------------------------------

Bytes RegistroDe(const Bytes& bloque, int32_t r) {
  // Copies record r of a block of equal records; the caller must keep r within the block, as
  // nothing is checked here.
  const auto* p = bloque.data() + static_cast<std::size_t>(r) * TAM_REG_SDS_LEDS;
  return Bytes(p, p + TAM_REG_SDS_LEDS);
}

// Builds a record by hand. The OR count is at 0 and its signals from 4, the AND count at 132 and
// its signals from 136, the operation at 264, four bytes of the record's own at 268 and the
// identifier at 272. Each list has room for 32 signals, since 4 + 32 x 4 = 132 and 136 + 32 x 4 =
// 264; a longer one would run into the next field.
Bytes RegistroEsperado(int32_t id, std::vector<int32_t> ors, std::vector<int32_t> ands, int32_t op,
                       const Bytes& cuarto) {
  Bytes r(TAM_REG_SDS_LEDS, 0);
  Escribe32(r.data(), static_cast<uint32_t>(ors.size()));
  for (std::size_t k = 0; k < ors.size(); ++k) Escribe32(r.data() + 4 + 4 * k, static_cast<uint32_t>(ors[k]));
  Escribe32(r.data() + 132, static_cast<uint32_t>(ands.size()));
  for (std::size_t k = 0; k < ands.size(); ++k) Escribe32(r.data() + 136 + 4 * k, static_cast<uint32_t>(ands[k]));
  Escribe32(r.data() + 264, static_cast<uint32_t>(op));
  // The delay of an output as a float, or the memorize flag of a LED; it must be four bytes long
  // or it would reach the identifier.
  std::memcpy(r.data() + 268, cuarto.data(), cuarto.size());
  Escribe32(r.data() + 272, static_cast<uint32_t>(id));
  return r;
}

TEST_F(ImportaXML, OutputRecordsGoToTheRecordTheirIdentifierNames) {
  Logica("S", DSDS);
  Logica("L", DLEDS);
  // The identifier picks the record: 5 and 40 go to their own places. The second 5 finds its place
  // taken and 300 is outside the block, so they go to the free records 0 and 1, in document order.
  Documento(Valor("S",
                  "<value type=\"OUTPUTS\" tunits=\"\">"
                  "<o_value id=\"5\"><or_value tvalue=\"a\">12</or_value><or_value>40</or_value>"
                  "<operation tvalue=\"x\">OR</operation><time_>0.1</time_></o_value>\n"
                  "<o_value id=\"40\"><and_value>3</and_value><operation>or</operation><time_>1E+06</time_>"
                  "<other>9</other></o_value>\n"
                  // Named by the same place again, and by none of the block's: the first free ones.
                  "<o_value id=\"5\"><or_value>6</or_value><operation>OR</operation><time_>2</time_></o_value>"
                  "<o_value id=\"300\"><or_value>1</or_value><operation>OR</operation><time_>0</time_></o_value>"
                  "</value>") +
            Valor("L",
                  "<value type=\"LEDS\"><l_value id=\"3\"><and_value>7</and_value><and_value>8</and_value>"
                  "<operation>AND</operation><memorize>2</memorize></l_value></value>"));
  const Importacion r = Importa({{"S", MAX_REGS_SDS * TAM_REG_SDS_LEDS}, {"L", MAX_REGS_LEDS * TAM_REG_SDS_LEDS}});
  ASSERT_EQ(r.respondidos, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(RegistroDe(r.valores[0], 5), RegistroEsperado(5, {12, 40}, {}, 0, prueba::Real(0.1f)));
  // The operation word "or" in lower case gives 1, the same as AND, where "OR" gives 0. The
  // element the record does not know is passed over.
  EXPECT_EQ(RegistroDe(r.valores[0], 40), RegistroEsperado(40, {}, {3}, 1, prueba::Real(1e6f)));
  EXPECT_EQ(RegistroDe(r.valores[0], 0), RegistroEsperado(5, {6}, {}, 0, prueba::Real(2)));
  // The record keeps the identifier of the document, 300, and not the place it was put in.
  EXPECT_EQ(RegistroDe(r.valores[0], 1), RegistroEsperado(300, {1}, {}, 0, prueba::Real(0)));
  const Bytes cero(TAM_REG_SDS_LEDS, 0);
  // Records no element went to must be zero, not the '*' the area was filled with, so the import
  // clears the block.
  for (int32_t k : {2, 3, 4, 6, 39, 41, 255}) EXPECT_EQ(RegistroDe(r.valores[0], k), cero) << k;
  // A memorize of 2 is stored as 1.
  EXPECT_EQ(RegistroDe(r.valores[1], 3), RegistroEsperado(3, {}, {7, 8}, 1, {1, 0, 0, 0}));
  EXPECT_EQ(RegistroDe(r.valores[1], 0), cero);
}

// Records the block cannot hold, and elements that are no record, refuse the
// whole setting: a part of the logic would lose the rest.
TEST_F(ImportaXML, RecordsTheBlockCannotHoldRefuseTheSetting) {
  Logica("S", DSDS);
  Logica("L", DLEDS);
  std::string ors;
  // One more than the 32 signals a list has room for.
  for (int k = 0; k < 33; ++k) ors += "<or_value>" + std::to_string(k) + "</or_value>";
  std::string leds;
  for (int k = 0; k < 129; ++k) leds += "<l_value id=\"" + std::to_string(k) + "\"><or_value>1</or_value></l_value>";
  std::string salidas;
  // All with the same identifier: repeated ones would move to free records, so it is the number of
  // elements that refuses the value.
  for (int k = 0; k < 257; ++k) salidas += "<o_value id=\"0\"><or_value>1</or_value></o_value>";
  struct Caso {
    const char* nombre;
    const char* acro;
    std::string valor;
    // The end of the line, after the path that all the cases share.
    std::string linea;
  };
  // In the last two cases a good record comes first, which shows that it is not kept when a later
  // element is refused. Their lines give the name of the offending element instead of a count.
  const Caso casos[] = {
      {"33 OR signals", "S", "<value type=\"OUTPUTS\"><o_value id=\"1\">" + ors + "</o_value></value>",
       "Valor:33\tTabla:0\tFuera de rango"},
      {"257 outputs", "S", "<value type=\"OUTPUTS\">" + salidas + "</value>", "Valor:257\tTabla:0\tFuera de rango"},
      {"129 LEDs", "L", "<value type=\"LEDS\">" + leds + "</value>", "Valor:129\tTabla:0\tFuera de rango"},
      {"a foreign element", "S", "<value type=\"OUTPUTS\"><o_value id=\"1\"/><comment id=\"1\"/></value>",
       "Valor:comment\tTabla:0\tTipo inválido"},
      {"a record without identifier", "S", "<value type=\"OUTPUTS\"><o_value id=\"1\"/><o_value/></value>",
       "Valor:o_value\tTabla:0\tTipo inválido"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(resultado_);
    Documento(Valor(c.acro, c.valor));
    // The first letter of the acronym tells the two settings apart, so a new case must use S or L.
    const int32_t tam = (c.acro[0] == 'S' ? MAX_REGS_SDS : MAX_REGS_LEDS) * TAM_REG_SDS_LEDS;
    const Importacion r = Importa({{c.acro, tam}});
    EXPECT_TRUE(r.resultado);
    EXPECT_EQ(r.respondidos[0], 0);
    EXPECT_EQ(r.valores[0], Bytes(static_cast<std::size_t>(tam), '*'));
    EXPECT_EQ(Lineas(), std::vector<std::string>{"????\t\\Grupo G\\\t" + c.linea});
  }
}

// ---- the combined outputs-and-LEDs block -----------------------------------------------

TEST_F(ImportaXML, CombinedBlockOfTenOutputsIntoADeviceOfEight) {
  Logica("SL", DSDSLEDS);  // 8 outputs, 2 LEDs: 184 bytes
  // Ten outputs whose bytes run from 0 to 199, then the 24 bytes that follow the outputs, 224 in
  // all. A block cut or shifted at the wrong place shows at once.
  Bytes origen;
  for (int j = 0; j < 10; ++j)
    for (int k = 0; k < 20; ++k) origen.push_back(static_cast<uint8_t>(j * 20 + k));
  for (int k = 0; k < 24; ++k) origen.push_back(static_cast<uint8_t>(0xC0 + k));
  struct Caso {
    const char* nombre;
    std::string texto;
    Bytes esperado;
  };
  // The first eight outputs, 160 bytes, then the tail taken from the end of the source: 184. The
  // outputs left out are 8 and 9, and the tail moves up to where the device expects it.
  Bytes ocho(origen.begin(), origen.begin() + 160);
  ocho.insert(ocho.end(), origen.end() - 24, origen.end());
  // Six outputs: the last two of the device stay 0.
  Bytes seis(origen.begin(), origen.begin() + 120);
  // Six outputs give 120 bytes, 40 zeros stand for the two not given, and the tail stays at 160.
  seis.insert(seis.end(), 40, 0);
  seis.insert(seis.end(), origen.end() - 24, origen.end());
  Bytes texto_seis(origen.begin(), origen.begin() + 120);
  texto_seis.insert(texto_seis.end(), origen.end() - 24, origen.end());
  // The number of outputs follows from the length: 144 bytes less the tail of 24 is 120, six
  // outputs. Dropping one byte of 224 leaves 199 after the tail, which is no multiple of 20, and
  // the value is refused.
  const Caso casos[] = {
      {"ten into eight", Hex(origen), ocho},
      {"six into eight", Hex(texto_seis), seis},
      {"not whole outputs", Hex(origen).substr(2), {}},
      {"not hexadecimal", "zz" + Hex(origen).substr(2), {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Documento(Valor("SL", "<value type=\"OUTPUTSLEDS\" tvalue=\"********\">" + c.texto + "</value>"));
    const Importacion r = Importa({{"SL", 184}});
    EXPECT_EQ(r.respondidos[0], c.esperado.empty() ? 0 : 1);
    EXPECT_EQ(r.valores[0], c.esperado.empty() ? Bytes(184, '*') : c.esperado);
  }
}

// ---- logic from another model -----------------------------------------------------------

class ImportaXMLQMA : public ImportaXML {
 public:
  void SetUp() override {
    ImportaXML::SetUp();
    prueba::Copia(ld->nombre_asteriscos_x, "RQMA410000011");  // hardware version 11
    Logica("E1", DEDS);
    Logica("E2", DEDS);
    Logica("SL", DSDSLEDS);
    // A setting that is not logic, to show that refusing the logic leaves the rest of the import
    // alone.
    Enum("U", DDWORDENUM, {4});
  }
  // Every value fits the device exactly, 368 digits being 184 bytes of 0x11, so what is left
  // unread in these tests is due to the model and the answers.
  std::string Ajustes() const {
    return Valor("E1", "<value type=\"INPUTS\">01020304050607080910</value>") +
           Valor("E2", "<value type=\"INPUTS\">11121314151617181920</value>") +
           Valor("SL", "<value type=\"OUTPUTSLEDS\">" + std::string(368, '1') + "</value>") +
           Valor("U", "<value type=\"UINT\">4</value>");
  }
  // The flags in the tests below follow this order: the two inputs, the combined block, the plain
  // setting.
  Importacion ImportaTodo() { return Importa({{"E1", 10}, {"E2", 10}, {"SL", 184}, {"U", 4}}); }
};

TEST_F(ImportaXMLQMA, AnotherHardwareVersionIsAskedAboutAndItsLogicRefused) {
  Documento(Ajustes(), "<model>RQMA410000012</model>");
  // Boxes are answered from this queue in the order they appear.
  host().QueueAnswer(IDCANCEL);
  Importacion r = ImportaTodo();
  // Cancelling is not a failure: the result is true and the flags still at 7 tell that no element
  // was reached.
  EXPECT_TRUE(r.resultado);
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{7, 7, 7, 7}));  // nothing read, nothing touched
  ASSERT_EQ(host().boxes().size(), 1u);
  EXPECT_EQ(host().boxes()[0].caption, "WARNING");
  EXPECT_EQ(host().boxes()[0].style, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);
  EXPECT_EQ(host().boxes()[0].text,
            "Los ajustes del modelo\n\nRQMA410000012\n\nvan a ser importados al modelo\n\nRQMA410000011");

  host().Clear();
  host().QueueAnswer(IDOK);
  // The question about the model comes with each import, even on the same document object. After
  // OK, version 12 against 11 makes the logic incompatible.
  r = ImportaTodo();
  EXPECT_TRUE(r.resultado);
  // The logic is refused once for each kind, and stays the device's own.
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(r.valores[0], Bytes(10, '*'));
  EXPECT_EQ(r.valores[2], Bytes(184, '*'));
  // The model question and one notice for each kind, INPUTS and OUTPUTSLEDS. E2 is of the same
  // kind as E1 and takes its answer without a box.
  ASSERT_EQ(host().boxes().size(), 3u);
  EXPECT_EQ(host().boxes()[1].text,
            "RQMA410000012 - RQMA410000011\n\nLos modelos son incompatibles\nNO se van a importar: INPUTS");
  EXPECT_EQ(host().boxes()[1].style, MB_OK | MB_ICONWARNING);
  EXPECT_NE(host().boxes()[2].text.find("NO se van a importar: OUTPUTSLEDS"), std::string::npos);

  // The same document object does not ask again about the logic.
  host().Clear();
  host().QueueAnswer(IDOK);
  r = ImportaTodo();
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(host().boxes().size(), 1u);
}

TEST_F(ImportaXMLQMA, DocumentWithoutModelAsksTwiceBeforeImportingLogic) {
  struct Caso {
    const char* nombre;
    // Given for INPUTS first and for OUTPUTSLEDS after it; the second input setting uses no
    // answer.
    std::vector<int> respuestas;  // after the first OK
    std::vector<uint8_t> respondidos;
    std::size_t cajas;
  };
  // The number of boxes is the model question plus one or two for each kind. A no to the first
  // ends that kind, 1 + 1 + 1 = 3; a yes brings the second question, 1 + 2 + 2 = 5.
  const Caso casos[] = {
      {"no to the first", {IDNO, IDNO}, {0, 0, 0, 1}, 3},
      {"no to the second", {IDYES, IDNO, IDYES, IDNO}, {0, 0, 0, 1}, 5},
      {"yes to both", {IDYES, IDYES, IDYES, IDYES}, {1, 1, 1, 1}, 5},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The model element is there but empty, which the messages show as "#empty#". Without the
    // element nothing would be asked.
    Documento(Ajustes(), "<model/>");
    host().Clear();
    host().QueueAnswer(IDOK);
    for (int a : c.respuestas) host().QueueAnswer(a);
    const Importacion r = ImportaTodo();
    EXPECT_EQ(r.respondidos, c.respondidos);
    EXPECT_EQ(host().boxes().size(), c.cajas);
    ASSERT_GE(host().boxes().size(), 2u);
    EXPECT_EQ(host().boxes()[1].text,
              "#empty# - RQMA410000011\n\nLos modelos pueden ser incompatibles!\nDesea importar: INPUTS?");
    EXPECT_EQ(host().boxes()[1].style, MB_YESNO | MB_ICONWARNING);
    // The confirmation appears only after a yes to the first question, so with three boxes the one
    // at index 2 belongs to the other kind.
    if (c.cajas == 5) {
      const std::string iguales(37, '=');
      EXPECT_EQ(host().boxes()[2].text, "\n\n\n#empty# - RQMA410000011\n\n\n" + iguales +
                                            "\nLOS MODELOS PUEDEN SER INCOMPATIBLES!\n" + iguales +
                                            "\n\n\nPor favor confirme que desea importar: INPUTS\n\n");
    }
    if (c.respondidos[0] == 1) {
      EXPECT_EQ(r.valores[0], (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 0x10}));
      EXPECT_EQ(r.valores[1], (Bytes{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x20}));
      EXPECT_EQ(r.valores[2], Bytes(184, 0x11));
    }
  }
}

// Any other model named by the document is asked about, Cancel the default:
// a file picked by mistake is not read. OK reads it as the device's own,
// logic included, when the hardware versions do not differ.
TEST_F(ImportaXMLQMA, AnotherModelIsAskedAboutAndCancelReadsNothing) {
  for (const char* modelo : {"RQMA410000001", "LPDF7200"}) {
    SCOPED_TRACE(modelo);
    Documento(Ajustes(), std::string("<model>") + modelo + "</model>");
    host().Clear();
    // No answer is queued here, so the box is closed with its default button, and the recorded
    // answer below must be Cancel.
    Importacion r = ImportaTodo();
    EXPECT_TRUE(r.resultado);
    EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{7, 7, 7, 7}));
    ASSERT_EQ(host().boxes().size(), 1u);
    EXPECT_EQ(host().boxes()[0].text, std::string("Los ajustes del modelo\n\n") + modelo +
                                          "\n\nvan a ser importados al modelo\n\nRQMA410000011");
    EXPECT_EQ(platform::DefaultButtonOf(host().boxes()[0].style), IDCANCEL);
    EXPECT_EQ(host().answers(), std::vector<int>{IDCANCEL});

    host().Clear();
    host().QueueAnswer(IDOK);
    r = ImportaTodo();
    EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_TRUE(doc().modelos_compatibles);
    // Only the model question: once it is accepted, the logic of both kinds is read without a box
    // of its own.
    EXPECT_EQ(host().boxes().size(), 1u);
  }
}

// A batch run has refused a file of another model than the run's before it
// imports: the import reads it with no question, as it always has.
TEST_F(ImportaXMLQMA, ABatchRunIsNotAskedAboutAnotherModel) {
  CLineaComandos linea;
  linea.SetModoApp("cli");
  // The program keeps a pointer to this local object, so it must be withdrawn before the object
  // ends.
  FijaLineaComandosPrograma(&linea);
  // Declared after the command line, so it is destroyed first, and it runs also when a failed
  // ASSERT leaves the test early. Later tests then do not run as a batch.
  struct Quita {
    ~Quita() { FijaLineaComandosPrograma(nullptr); }
  } quita;
  Documento(Ajustes(), "<model>LPDF7200</model>");
  const Importacion r = ImportaTodo();
  EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{1, 1, 1, 1}));
  EXPECT_TRUE(host().boxes().empty());
}

TEST_F(ImportaXMLQMA, TheDevicesOwnModelAndADocumentWithoutOneAskNothing) {
  // An empty string means no model element at all, which is read as compatible, unlike the empty
  // element that asks twice.
  for (const char* modelo : {"<model>RQMA410000011</model>", ""}) {
    SCOPED_TRACE(modelo);
    Documento(Ajustes(), modelo);
    host().Clear();
    const Importacion r = ImportaTodo();
    EXPECT_EQ(r.respondidos, (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_TRUE(doc().modelos_compatibles);
    EXPECT_TRUE(host().boxes().empty());
  }
}

TEST_F(ImportaXMLQMA, TheQuestionIsOnlyForTheFourLogicKinds) {
  Documento(Ajustes(), "<model>RQMA410000012</model>");
  // For a type outside 30 to 33 the method answers false without a box, even though this document
  // names another hardware version.
  for (int32_t tipo : {29, 34, 44}) EXPECT_FALSE(doc().ConfirmaModelosCompatibles(tipo)) << tipo;
  // Set by hand in place of an import. With it the four kinds are accepted without a question,
  // although the model in the document differs.
  doc().modelos_compatibles = true;
  for (int32_t tipo : {30, 31, 32, 33}) EXPECT_TRUE(doc().ConfirmaModelosCompatibles(tipo)) << tipo;
  // One remembered answer for each kind, 30 to 33 in order; this is what spares a second question
  // about the same kind.
  EXPECT_EQ(std::vector<int32_t>(doc().respuesta_importar, doc().respuesta_importar + 4),
            (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_TRUE(host().boxes().empty());
}

// ---- documents ----------------------------------------------------------------------------

TEST_F(ImportaXML, NothingIsReadFromAClosedDocumentOrForAnEmptyList) {
  Enum("U", DDWORDENUM, {1});
  // Documento has not been called yet, so this runs on the unopened document the fixture starts
  // with.
  Importacion r = Importa({{"U", 4}});
  EXPECT_FALSE(r.resultado);
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  EXPECT_EQ(r.respondidos[0], 7);
  Documento(Valor("U", "<value type=\"UINT\">1</value>"));
  EXPECT_TRUE(Importa({}).resultado);
}

TEST_F(ImportaXML, ProgressShowsTheTotalThenAboutTwentySteps) {
  Enum("U", DDWORDENUM, {1});
  Documento(Valor("U", "<value type=\"UINT\">1</value>"));
  // Stands in for the main window and collects the texts of the status line.
  prueba::LineaEstado estado;
  platform::SetMainWindow(estado.Create());
  // The result is kept and checked later, so that no assertion comes between setting the main
  // window and clearing it.
  const bool resultado = Importa(std::vector<Elemento>(200, Elemento{"U", 4})).resultado;
  // Cleared before the first ASSERT: the window is local, and an early return would leave the
  // program pointing at one that is gone.
  platform::SetMainWindow(platform::kNoWindow);
  EXPECT_TRUE(resultado);
  // With 200 elements a position is shown every ten, from 0 to 190: twenty texts and the total
  // before them.
  ASSERT_EQ(estado.textos.size(), 21u);  // the total and twenty positions
  EXPECT_EQ(estado.textos[0], ":200");
  EXPECT_EQ(estado.textos[1], ".0");
  EXPECT_EQ(estado.textos[20], ".190");
}

// ---- through the entry's document ---------------------------------------------------

// The sessions' table reads the device's request list: names and value
// slots, its status bytes taking the answered flags. A slot whose length is
// not the setting's is never written.
TEST_F(ImportaXML, TheSessionsTableFillsTheDevicesRequestList) {
  Enum("U", DDWORDENUM, {5});
  Float("F", DFLOAT, LIMITES_FLOAT{0.0f, 100.0f, 0.5f, 1.0f, 1});
  Documento(Valor("U", "<value type=\"UINT\">5</value>") +
            Valor("F", "<value type=\"FLOAT\" tvalue=\"2.5\">2.5</value>"));
  PAR_EQ equipo;
  // Opens the file Documento wrote a second time, in a document of its own tied to this entry and
  // apart from the fixture's.
  ASSERT_TRUE(CreaDocumentoXML(ld, &equipo, (dir() / "doc.xml").c_str(), XML_MODO_COPIA_TRABAJO, false));
  CRecEnv& rec = ld->rec_env;
  rec.Inicializa();
  rec.AnadeElemento("U", 4, nullptr);
  rec.AnadeElemento("F", 2, nullptr);  // too short for a float
  rec.AnadeElemento("F", 4, nullptr);
  ASSERT_TRUE(DocumentosXMLFachada().ImportaAjustesXML(&equipo, ld, resultado_.c_str(), nullptr));
  // The same setting F is asked for twice. The slot of two bytes is passed over and the one of
  // four is read, so a short slot does not spoil the next.
  EXPECT_EQ(std::vector<uint8_t>(rec.recibidos(), rec.recibidos() + 3), (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(Bytes(rec.p_datos()[0], rec.p_datos()[0] + 4), Cuatro(5));
  EXPECT_EQ(Bytes(rec.p_datos()[1], rec.p_datos()[1] + 2), Bytes(2, '*'));
  EXPECT_EQ(Bytes(rec.p_datos()[2], rec.p_datos()[2] + 4), prueba::Real(2.5f));
  // Destroyed before the entry is used again below, so the failed opening leaves it with no
  // document to import from.
  EXPECT_TRUE(DestruyeDocumentoXML(&equipo));

  // A file that is not XML never opens: the list stays as it was.
  prueba::EscribeFichero(dir() / "roto.xml", "<docvantor><settings>");
  EXPECT_FALSE(CreaDocumentoXML(ld, &equipo, (dir() / "roto.xml").c_str(), XML_MODO_COPIA_TRABAJO, false));
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
  // The entry has no document, so the import fails without touching the flags of the earlier one.
  EXPECT_FALSE(DocumentosXMLFachada().ImportaAjustesXML(&equipo, ld, resultado_.c_str(), nullptr));
  EXPECT_EQ(std::vector<uint8_t>(rec.recibidos(), rec.recibidos() + 3), (std::vector<uint8_t>{1, 0, 1}));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
