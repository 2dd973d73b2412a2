/*
 * Checks how CMeltrixXML turns a FECHA_HORA_REG into a "time" element and back. The writing tests
 * build a record with Fecha, pass it to EscribeFechaXML and compare the element as text through
 * VolcadoNodo; the reading tests parse a literal with Lee and compare the record field by field.
 * The fixture puts the process in UTC and gives doc_ an empty document, which the last test saves
 * to disk to validate it against the DTD. An element belongs to no document tree until a test
 * makes it the root, so the other tests free theirs with xmlFreeNode.
 */
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>

#include "files/motor_xml.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "model/fechas.h"
#include "tests/support/test_support.h"

namespace {

// Dumps one node with no indentation or added line breaks, so the tests can compare exact text.
// The string is copied before xmlBufferFree because xmlBufferContent only points into the buffer.
std::string VolcadoNodo(xmlDocPtr doc, xmlNodePtr nodo) {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, doc, nodo, 0, 0);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)));
  xmlBufferFree(buf);
  return s;
}

// Values are narrowed but not checked, so a test can build a date such as 30 February. Month to
// second are cut to 8 bits.
FECHA_HORA_REG Fecha(int anio, int mes, int dia, int hora, int minuto, int segundo, int ms, uint32_t flags) {
  FECHA_HORA_REG f{};
  f.anio = anio;
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = ms;
  f.flags = flags;
  return f;
}

// Local time is UTC for these tests, so that the 1970 edge is the same
// instant on every machine.
class FechaXml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    const char* tz = std::getenv("TZ");
    // Unset and empty are different states to restore, hence the separate flag. The text is copied
    // before setenv, which may invalidate the storage that getenv pointed to.
    habia_tz_ = tz != nullptr;
    if (habia_tz_) tz_anterior_ = tz;
    setenv("TZ", "UTC", 1);
    // Makes the C library take the new zone at once; not every time function is bound to read TZ
    // again by itself.
    tzset();
    doc_.p_documento = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  }
  void TearDown() override {
    // Puts back exactly what SetUp found, so that tests run later in the same process keep their
    // own zone.
    if (habia_tz_) {
      setenv("TZ", tz_anterior_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    PruebaConEntorno::TearDown();
  }
  // Reads the "time" element of texto into reg.
  bool Lee(const std::string& texto, FECHA_HORA_REG* reg) {
    xmlDocPtr d = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, 0);
    EXPECT_NE(d, nullptr) << texto;
    // EXPECT_NE reports the text that does not parse but does not leave the function, so the null
    // document has to be stopped here.
    if (d == nullptr) return false;
    const bool ok = CMeltrixXML::LeeFechaNodo(reg, xmlDocGetRootElement(d));
    xmlFreeDoc(d);
    return ok;
  }

  CMeltrixXML doc_;
  bool habia_tz_ = false;
  std::string tz_anterior_;
};

TEST_F(FechaXml, WritesOneAttributeAndEightChildrenInOrder) {
  xmlNodePtr time = nullptr;
  ASSERT_TRUE(doc_.EscribeFechaXML(Fecha(2024, 3, 5, 9, 7, 3, 45, FH_RES1 | FH_SU | FH_BIT3),
                                   &time));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->parent, nullptr);  // the caller places it
  // The attribute holds three flags in the order FH_RES1, FH_IV, FH_SU: with the first and third
  // set it reads 1,0,1, and FH_BIT3 leaves no trace. Month and day are not padded, hour to second
  // take two digits and milliseconds three, so 45 becomes 045.
  EXPECT_EQ(VolcadoNodo(doc_.p_documento, time),
            "<time flags=\"1,0,1\"><datatext>05/03/2024</datatext><year>2024</year><month>3</month><day>5</day>"
            "<hour>09</hour><minute>07</minute><second>03</second><msecond>045</msecond></time>");
  xmlFreeNode(time);
}

TEST_F(FechaXml, WritesBadDatesForPeopleAsTheListsShowThem) {
  xmlNodePtr time = nullptr;
  ASSERT_TRUE(doc_.EscribeFechaXML(Fecha(2024, 2, 30, 0, 0, 0, 0, FHR_FORMATO_MALO), &time));
  // Only the text for people turns into asterisks. The numbers are written as held, day 30
  // included, and the bad-format flag is not among the three of the attribute.
  EXPECT_EQ(VolcadoNodo(doc_.p_documento, time),
            "<time flags=\"0,0,0\"><datatext>******</datatext><year>2024</year><month>2</month><day>30</day>"
            "<hour>00</hour><minute>00</minute><second>00</second><msecond>000</msecond></time>");
  xmlFreeNode(time);
}

TEST_F(FechaXml, WritesANewlineAfterEachChildWhenAsked) {
  xmlNodePtr time = nullptr;
  ASSERT_TRUE(doc_.EscribeFechaXML(Fecha(2024, 3, 5, 9, 7, 3, 45, 0), &time, true));
  EXPECT_EQ(VolcadoNodo(doc_.p_documento, time),
            "<time flags=\"0,0,0\"><datatext>05/03/2024</datatext>\n<year>2024</year>\n<month>3</month>\n"
            "<day>5</day>\n<hour>09</hour>\n<minute>07</minute>\n<second>03</second>\n<msecond>045</msecond>\n"
            "</time>");
  // The newlines are text nodes between the children. The reader has to pass over them and still
  // reach the last field.
  FECHA_HORA_REG leida{};
  ASSERT_TRUE(CMeltrixXML::LeeFechaNodo(&leida, time));
  EXPECT_EQ(leida.milisegundos, 45);
  EXPECT_EQ(leida.flags, 0u);
  xmlFreeNode(time);
}

TEST_F(FechaXml, ReadsBackWhatItWrote) {
  const FECHA_HORA_REG escrita = Fecha(2024, 3, 5, 9, 7, 3, 45, FH_RES1 | FH_SU);
  xmlNodePtr time = nullptr;
  ASSERT_TRUE(doc_.EscribeFechaXML(escrita, &time));
  // Starts with other values in every field and with FH_IV set, so a field or flag that the reader
  // left alone would show.
  FECHA_HORA_REG leida = Fecha(1, 1, 1, 1, 1, 1, 1, FH_IV | FHR_FORMATO_MALO | FHR_BIT4_FH);
  ASSERT_TRUE(CMeltrixXML::LeeFechaNodo(&leida, time));
  xmlFreeNode(time);
  EXPECT_EQ(leida.anio, 2024);
  EXPECT_EQ(leida.mes, 3);
  EXPECT_EQ(leida.dia, 5);
  EXPECT_EQ(leida.hora, 9);
  EXPECT_EQ(leida.minuto, 7);
  EXPECT_EQ(leida.segundo, 3);
  EXPECT_EQ(leida.milisegundos, 45);
  // Bits 0-2 from the document, bad-format cleared, the higher bits kept.
  EXPECT_EQ(leida.flags, FH_RES1 | FH_SU | FHR_BIT4_FH);
}

TEST_F(FechaXml, ReadsDatesAndMarksThoseThatAreNoCalendarTimeFrom1970) {
  const std::string hijos = "<year>2024</year><month>3</month><day>5</day><hour>09</hour><minute>07</minute>"
                            "<second>03</second><msecond>045</msecond>";
  auto T = [](const std::string& atributos, const std::string& cuerpo) {
    return "<time" + atributos + ">" + cuerpo + "</time>";
  };
  // Milliseconds are fixed at 0 here; the cases that need another value write their children out.
  auto D = [](const char* y, const char* mo, const char* d, const char* h, const char* mi, const char* s) {
    return std::string("<year>") + y + "</year><month>" + mo + "</month><day>" + d + "</day><hour>" + h +
           "</hour><minute>" + mi + "</minute><second>" + s + "</second><msecond>0</msecond>";
  };
  struct Caso {
    const char* que;
    std::string texto;
    int anio, mes, dia, hora, minuto, segundo, ms;
    uint32_t flags;
  };
  // The numbers are kept even when they make no date, and only the flag tells: month 13 stays 13.
  // Year 65537 loses 65536 and leaves 1, which is before 1970. Texts stop at the first character
  // that is no digit, so "5.9" gives 5. The attribute counts whatever its name, and a lone "3"
  // sets the first flag and leaves the other two at 0.
  const Caso casos[] = {
      {"another attribute name", T(" x=\"0,1,0\"", hijos), 2024, 3, 5, 9, 7, 3, 45, FH_IV},
      {"flags with one number", T(" flags=\"3\"", hijos), 2024, 3, 5, 9, 7, 3, 45, FH_RES1},
      {"flags not numbers", T(" flags=\"a,b,c\"", hijos), 2024, 3, 5, 9, 7, 3, 45, 0},
      {"other order, extras, comments",
       T(" flags=\"0,0,1\"",
         "<msecond>045</msecond><!-- c --><other>7</other><second>03</second><minute>07</minute><hour>09</hour>"
         "<day>5</day>text<month>3</month><year>2024</year>"),
       2024, 3, 5, 9, 7, 3, 45, FH_SU},
      {"datatext is not read", T(" flags=\"0,0,0\"", "<datatext>01/01/1999</datatext>" + hijos), 2024, 3, 5, 9, 7,
       3, 45, 0},
      {"a repeated name overwrites", T(" flags=\"0,0,0\"", hijos + "<day>6</day>"), 2024, 3, 6, 9, 7, 3, 45, 0},
      {"texts as atoi reads them", T(" flags=\"0,0,0\"", D(" 2024x", "+3", "5.9", "09", "07", "03")), 2024, 3, 5, 9,
       7, 3, 0, 0},
      {"a missing field reads 0", T(" flags=\"0,0,0\"", "<year>2024</year><month>3</month><day>5</day>"), 2024, 3,
       5, 0, 0, 0, 0, 0},
      {"no fields at all", T(" flags=\"0,0,0\"", ""), 0, 0, 0, 0, 0, 0, 0, FHR_FORMATO_MALO},
      {"year 65537 is kept in 16 bits", T(" flags=\"0,0,0\"", D("65537", "3", "5", "09", "07", "03")), 1, 3, 5, 9,
       7, 3, 0, FHR_FORMATO_MALO},
      {"month 13", T(" flags=\"0,0,0\"", D("2024", "13", "5", "09", "07", "03")), 2024, 13, 5, 9, 7, 3, 0,
       FHR_FORMATO_MALO},
      {"31 April", T(" flags=\"0,0,0\"", D("2024", "4", "31", "09", "07", "03")), 2024, 4, 31, 9, 7, 3, 0,
       FHR_FORMATO_MALO},
      {"29 February of a leap year", T(" flags=\"0,0,0\"", D("2024", "2", "29", "09", "07", "03")), 2024, 2, 29, 9,
       7, 3, 0, 0},
      {"hour 24", T(" flags=\"0,0,0\"", D("2024", "3", "5", "24", "00", "00")), 2024, 3, 5, 24, 0, 0, 0,
       FHR_FORMATO_MALO},
      {"minute 60", T(" flags=\"0,0,0\"", D("2024", "3", "5", "09", "60", "00")), 2024, 3, 5, 9, 60, 0, 0,
       FHR_FORMATO_MALO},
      {"second 60", T(" flags=\"0,0,0\"", D("2024", "3", "5", "09", "07", "60")), 2024, 3, 5, 9, 7, 60, 0,
       FHR_FORMATO_MALO},
      {"millisecond 1000",
       T(" flags=\"0,0,0\"", "<year>2024</year><month>3</month><day>5</day><msecond>1000</msecond>"), 2024, 3, 5, 0,
       0, 0, 1000, FHR_FORMATO_MALO},
      {"the last second before 1970", T(" flags=\"0,0,0\"", D("1969", "12", "31", "23", "59", "59")), 1969, 12, 31,
       23, 59, 59, 0, FHR_FORMATO_MALO},
      {"two seconds before 1970", T(" flags=\"0,0,0\"", D("1969", "12", "31", "23", "59", "58")), 1969, 12, 31, 23,
       59, 58, 0, FHR_FORMATO_MALO},
      {"the first moment of 1970", T(" flags=\"0,0,0\"", D("1970", "1", "1", "00", "00", "00")), 1970, 1, 1, 0, 0, 0,
       0, 0},
  };
  // In UTC the last second of 1969 is time -1, the value mktime also gives for a failure, while
  // the second before it is -2. Testing both, and then 0, shows that the limit is 1970 itself and
  // not just that one value.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    // The sevens and the old flags must not survive: a missing field has to read 0, and a good
    // date has to clear the bad-format mark.
    FECHA_HORA_REG r = Fecha(7, 7, 7, 7, 7, 7, 7, FH_BIT3 | FHR_FORMATO_MALO);
    ASSERT_TRUE(Lee(c.texto, &r));
    EXPECT_EQ(r.anio, c.anio);
    EXPECT_EQ(r.mes, c.mes);
    EXPECT_EQ(r.dia, c.dia);
    EXPECT_EQ(r.hora, c.hora);
    EXPECT_EQ(r.minuto, c.minuto);
    EXPECT_EQ(r.segundo, c.segundo);
    EXPECT_EQ(r.milisegundos, c.ms);
    EXPECT_EQ(r.flags, c.flags);
  }
}

TEST_F(FechaXml, RefusesATimeElementWithoutAttributes) {
  const FECHA_HORA_REG antes = Fecha(2020, 1, 2, 3, 4, 5, 6, FH_IV);
  FECHA_HORA_REG r = antes;
  EXPECT_FALSE(Lee("<time><year>2024</year><month>3</month><day>5</day><hour>09</hour><minute>07</minute>"
                   "<second>03</second><msecond>045</msecond></time>",
                   &r));
  // The refusal comes before anything is stored, so the record still equals its copy byte for
  // byte. A null node gets the same answer.
  EXPECT_EQ(std::memcmp(&r, &antes, sizeof r), 0);
  EXPECT_FALSE(CMeltrixXML::LeeFechaNodo(&r, nullptr));
}

TEST_F(FechaXml, WrittenElementIsValidForTheShippedDtd) {
  xmlNodePtr time = nullptr;
  ASSERT_TRUE(doc_.EscribeFechaXML(Fecha(2024, 3, 5, 9, 7, 3, 45, FH_IV), &time, true));
  // From here the document owns the element, so this test has no xmlFreeNode of its own.
  xmlDocSetRootElement(doc_.p_documento, time);
  const std::string fichero = (dir() / "time.xml").string();
  ASSERT_EQ(xmlSaveFileEnc(fichero.c_str(), doc_.p_documento, "UTF-8") > 0, true);
  std::string salida;
  // The saved file has no DOCTYPE, so the DTD is given from outside with --dtdvalid. The element
  // was written with newlines, which puts that form to the test too.
  EXPECT_TRUE(prueba::ValidaXmllint("--dtdvalid", prueba::DirLocappdat() + "xml/docvantor.dtd", fichero, &salida))
      << salida;
}

}  // namespace
