/*
 * Takes event records out to the XML settings document and back, and checks both the saved text
 * and the records read from it. The fixture fixes the time zone and the DTD and XSLT paths for
 * each test, then restores or clears them, because they are process-wide state. A test usually
 * writes a small document to path_, opens it, exports, and opens the saved file with a second
 * CMeltrixXML, so that the comparison rests on what reached the disk. Failures are read from the
 * shared EstadoXML(), whose code is zeroed before a call that is expected to set it.
 */
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/recursos.h"
#include "model/registros.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The record keeps a magnitude's value as the raw bits of a float. memcpy gives those bits without
// breaking the aliasing rules; in IEEE 754 form 1.5f becomes 0x3FC00000.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The inverse of Bits, used to compare values as floats after a round trip.
float Valor(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

SUCESO_REG Suceso(int32_t num, int hora, int minuto, std::vector<std::pair<int32_t, float>> mags = {}) {
  SUCESO_REG s{};
  s.fecha.anio = 2024;
  s.fecha.mes = 3;
  s.fecha.dia = 5;
  s.fecha.hora = static_cast<uint8_t>(hora);
  s.fecha.minuto = static_cast<uint8_t>(minuto);
  s.fecha.milisegundos = 250;
  // A flag other than zero lets the round trip show that flags are kept: the saved time element
  // carries it as "0,1,0".
  s.fecha.flags = FH_IV;
  s.convertido = 1;
  s.num_suc = num;
  for (const auto& [n, v] : mags) {
    // n_mags is both the count and the next free place, so it grows after the place is filled. The
    // loop does not check the array's size; callers pass short lists.
    s.mags[s.n_mags].num_mag = n;
    s.mags[s.n_mags].valor = Bits(v);
    ++s.n_mags;
  }
  return s;
}

// Has the same day and 250 milliseconds as Suceso, so a limit made here falls exactly on an event
// of the same hour and minute. The tests of included and excluded limits depend on that.
FECHA_HORA_REG Hora(int hora, int minuto) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = 5;
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.milisegundos = 250;
  return f;
}

std::vector<int32_t> Numeros(const std::vector<SUCESO_REG>& r) {
  std::vector<int32_t> n;
  for (const SUCESO_REG& s : r) n.push_back(s.num_suc);
  return n;
}

class SucesosXml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // The value is copied into a string before setenv, since changing the environment can
    // invalidate the pointer from getenv. habia_tz_ tells an unset TZ from an empty one, so
    // TearDown can restore either.
    const char* tz = std::getenv("TZ");
    habia_tz_ = tz != nullptr;
    if (habia_tz_) tz_anterior_ = tz;
    setenv("TZ", "UTC", 1);
    // The C library's time functions take up the new TZ after tzset, so it is called here and
    // again once TearDown has put the old value back.
    tzset();
    PathDtdXml() = prueba::DirLocappdat() + "xml/docvantor.dtd";
    PathXslXml() = prueba::DirLocappdat() + "xml/docvantor.xslt";
    path_ = dir() / "doc.xml";
  }
  void TearDown() override {
    // Both paths are shared by the whole process; left set, they would carry over into tests that
    // run later.
    PathDtdXml().clear();
    PathXslXml().clear();
    if (habia_tz_) {
      setenv("TZ", tz_anterior_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    PruebaConEntorno::TearDown();
  }
  void Abre(CMeltrixXML& doc, const std::string& texto) {
    prueba::EscribeFichero(path_, texto);
    // ASSERT_TRUE in a helper returns from the helper alone: the test is marked as failed but goes
    // on with a document that did not open.
    ASSERT_TRUE(doc.Abre(nullptr, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  }
  // Exports the records into a fresh copy of texto and reads them back from
  // the saved file with the selection.
  std::vector<SUCESO_REG> IdaVuelta(const std::vector<SUCESO_REG>& registros, const PETICION_REGISTROS& peticion = {},
                                    bool* importado = nullptr) {
    {
      // The inner block destroys the exporting document before the file is opened again, so the
      // import works from the saved text and not from a tree in memory.
      CMeltrixXML doc;
      Abre(doc, kVacio);
      EXPECT_TRUE(doc.ExportaSucesos(registros.data(), static_cast<int32_t>(registros.size())));
    }
    CMeltrixXML doc;
    EXPECT_TRUE(doc.Abre(nullptr, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
    // Event -7 is a leftover the import has to discard. If ImportaSucesos appended to the vector,
    // or left it alone when it answers false, -7 would show up in the results.
    std::vector<SUCESO_REG> leidos{Suceso(-7, 0, 0)};
    const bool ok = doc.ImportaSucesos(peticion, &leidos);
    if (importado != nullptr) *importado = ok;
    return leidos;
  }

  static constexpr const char* kVacio = "<docvantor><settings/><events/><model>M</model></docvantor>";
  fs::path path_;
  bool habia_tz_ = false;
  std::string tz_anterior_;
};

// One event as people and other programs see it in the saved file: every
// child on its own line, the value with six significant digits.
TEST_F(SucesosXml, WritesEventsWithTheirDateAndMagnitudes) {
  // The two values cover both forms of six significant digits: 0.125 is written plainly, while
  // 1250000 needs seven digits before the point and becomes 1.25E+06.
  const std::vector<SUCESO_REG> registros = {Suceso(12, 9, 7, {{300, 0.125f}, {301, 1250000.0f}}), Suceso(13, 9, 8)};
  bool ok = false;
  const std::vector<SUCESO_REG> leidos = IdaVuelta(registros, {}, &ok);
  const std::string texto = prueba::LeeFichero(path_);
  EXPECT_NE(texto.find("<events><nameevents>Sucesos</nameevents>\n<event><txtevent>Suceso</txtevent>\n<name>"),
            std::string::npos)
      << texto;
  // Hour, minute and second are padded to two digits, while month and day are padded inside
  // datatext but not in their own elements: "05/03/2024" beside 3 and 5.
  EXPECT_NE(texto.find("<time flags=\"0,1,0\"><datatext>05/03/2024</datatext>\n<year>2024</year>\n<month>3</month>\n"
                       "<day>5</day>\n<hour>09</hour>\n<minute>07</minute>\n<second>00</second>\n"
                       "<msecond>250</msecond>\n</time>\n<eventid>12</eventid>\n<magnitude><name>"),
            std::string::npos)
      << texto;
  EXPECT_NE(texto.find("<magnitudeid>300</magnitudeid>\n<value type=\"FLOAT\" tvalue="), std::string::npos);
  EXPECT_NE(texto.find(">0.125</value>\n</magnitude>\n"), std::string::npos) << texto;
  // Children end with a line break but events do not, so one event's end tag touches the next
  // one's start tag.
  EXPECT_NE(texto.find(">1.25E+06</value>\n</magnitude>\n</event><event>"), std::string::npos) << texto;
  // The event without magnitudes ends at its number.
  EXPECT_NE(texto.find("<eventid>13</eventid>\n</event></events>"), std::string::npos) << texto;

  ASSERT_TRUE(ok);
  ASSERT_EQ(leidos.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const SUCESO_REG& a = registros[i];
    const SUCESO_REG& b = leidos[i];
    EXPECT_EQ(b.convertido, 1);
    EXPECT_EQ(b.num_suc, a.num_suc);
    // Compares every byte of the date, flags and milliseconds included.
    EXPECT_EQ(std::memcmp(&b.fecha, &a.fecha, sizeof a.fecha), 0);
    ASSERT_EQ(b.n_mags, a.n_mags);
    for (int32_t m = 0; m < a.n_mags; ++m) {
      EXPECT_EQ(b.mags[m].num_mag, a.mags[m].num_mag);
      EXPECT_EQ(Valor(b.mags[m].valor), Valor(a.mags[m].valor));
    }
  }

  std::string salida;
  // The file is checked twice: --valid uses the DTD the document itself declares, and the schema
  // is named separately on the command line.
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", path_.string(), &salida)) << salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "xml/docvantor.xsd", path_.string(), &salida))
      << salida;
}

TEST_F(SucesosXml, UnconvertedEventsAreNotWritten) {
  SUCESO_REG desconocido = Suceso(5, 9, 0);
  desconocido.convertido = 0;
  bool ok = false;
  // Skipping an unconverted event is not a failure: the export still answers true and writes the
  // section's name. Importing the empty section without a selection answers true as well.
  EXPECT_TRUE(IdaVuelta({desconocido}, {}, &ok).empty());
  EXPECT_TRUE(ok);
  const std::string texto = prueba::LeeFichero(path_);
  EXPECT_NE(texto.find("<events><nameevents>Sucesos</nameevents>\n</events>"), std::string::npos) << texto;
}

// The selection: the earliest or latest (the last of equal ones), or from
// the from-date included to the to-date left out.
TEST_F(SucesosXml, ImportSelectsByKind) {
  const std::vector<SUCESO_REG> registros = {Suceso(1, 10, 0), Suceso(2, 9, 0), Suceso(3, 9, 0), Suceso(4, 11, 0)};
  struct Caso {
    int32_t modo;
    FECHA_HORA_REG desde, hasta;
    bool resultado;
    std::vector<int32_t> numeros;
  };
  // Events 2 and 3 share 09:00, so kind 1 gives 3. From 09:00 to 11:00 leaves out event 4, which
  // lies on the end. From 09:01 to 10:00 misses the 09:00 pair and excludes event 1 at 10:00; a
  // range that finds nothing answers false and leaves the list empty.
  const Caso casos[] = {
      {0, {}, {}, true, {1, 2, 3, 4}},
      {8, {}, {}, true, {1, 2, 3, 4}},  // the pending bit is not looked at
      {1, {}, {}, true, {3}},
      {2, {}, {}, true, {4}},
      {3, Hora(9, 0), Hora(11, 0), true, {1, 2, 3}},
      {3, Hora(10, 0), Hora(12, 0), true, {1, 4}},
      {3, Hora(9, 1), Hora(10, 0), false, {}},
      {3, Hora(12, 0), Hora(13, 0), false, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    const PETICION_REGISTROS p{c.modo, c.desde, c.hasta};
    // Starts as the opposite of the expected answer, so the check below cannot pass unless the
    // import's answer was stored.
    bool ok = !c.resultado;
    EXPECT_EQ(Numeros(IdaVuelta(registros, p, &ok)), c.numeros);
    EXPECT_EQ(ok, c.resultado);
  }
}

// A second export keeps what the document held and adds only new events.
TEST_F(SucesosXml, ExportMergesWithTheEventsAlreadySaved) {
  {
    CMeltrixXML doc;
    Abre(doc, kVacio);
    const SUCESO_REG primeros[] = {Suceso(1, 9, 0, {{300, 1.5f}}), Suceso(2, 9, 1)};
    ASSERT_TRUE(doc.ExportaSucesos(primeros, 2));
  }
  CMeltrixXML doc;
  ASSERT_TRUE(doc.Abre(nullptr, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  // Event 3 is new and goes to the end although its hour is the earliest. The first event 1 equals
  // a saved one and is dropped; the second differs in its value, 2.5 against 1.5, and counts as
  // new. The numbers are therefore 1, 2, 3, 1.
  const SUCESO_REG segundos[] = {Suceso(3, 8, 0), Suceso(1, 9, 0, {{300, 1.5f}}), Suceso(1, 9, 0, {{300, 2.5f}})};
  ASSERT_TRUE(doc.ExportaSucesos(segundos, 3));
  std::vector<SUCESO_REG> leidos;
  ASSERT_TRUE(doc.ImportaSucesos({}, &leidos));
  EXPECT_EQ(Numeros(leidos), (std::vector<int32_t>{1, 2, 3, 1}));
  const std::string texto = prueba::LeeFichero(path_);
  // The first and the last occurrence are at the same place, so the second export did not write
  // the section's name again.
  EXPECT_EQ(texto.find("<nameevents>"), texto.rfind("<nameevents>"));
}

TEST_F(SucesosXml, RefusesWithoutDocumentOrSection) {
  const SUCESO_REG r[] = {Suceso(1, 9, 0)};
  CMeltrixXML cerrado;
  std::vector<SUCESO_REG> leidos;
  // The code outlives the call that set it, so it is zeroed before each call to show that this
  // very call reported the error.
  EstadoXML().codigo = 0;
  EXPECT_FALSE(cerrado.ExportaSucesos(r, 1));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  EstadoXML().codigo = 0;
  EXPECT_FALSE(cerrado.ImportaSucesos({}, &leidos));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);

  // Without an events section the events go nowhere: the file stays as it
  // was, and the record says why, naming the file and the section.
  CMeltrixXML doc;
  const std::string sin_seccion = "<docvantor><settings/><model>M</model></docvantor>";
  Abre(doc, sin_seccion);
  // Empties what the host has recorded, so the check for message boxes below covers this export
  // alone.
  host().Clear();
  EXPECT_FALSE(doc.ExportaSucesos(r, 1));
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_SECCION);
  EXPECT_EQ(TextoEstadoXML(EstadoXML()),
            "El documento XML no tiene la sección pedida\n" + path_.string() + ": events");
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_EQ(prueba::LeeFichero(path_), sin_seccion);
}

// A settings document kept inside another element, whose four events the
// program reads, takes new events beside them; saved, it holds all of them
// and is read back whole.
TEST_F(SucesosXml, EventsAddedToADocumentKeptInsideAnotherElement) {
  {
    CMeltrixXML doc;
    Abre(doc, kVacio);
    const SUCESO_REG cuatro[] = {Suceso(1, 9, 0, {{300, 1.5f}}), Suceso(2, 9, 1), Suceso(3, 9, 2), Suceso(4, 9, 3)};
    ASSERT_TRUE(doc.ExportaSucesos(cuatro, 4));
  }
  // The saved document put inside another element, as a user may keep it.
  std::string texto = prueba::LeeFichero(path_);
  const std::size_t raiz = texto.find("<docvantor>");
  ASSERT_NE(raiz, std::string::npos) << texto;
  // Cutting from the root element drops what stands before it, such as the XML declaration, which
  // is not allowed inside another element. A fresh declaration goes in front of the wrapper.
  texto = "<?xml version=\"1.0\"?>\n<wrapper>" + texto.substr(raiz) + "</wrapper>\n";
  CMeltrixXML doc;
  Abre(doc, texto);
  std::vector<SUCESO_REG> leidos;
  ASSERT_TRUE(doc.ImportaSucesos({}, &leidos));
  ASSERT_EQ(Numeros(leidos), (std::vector<int32_t>{1, 2, 3, 4}));

  host().Clear();
  // Event 4 is already in the document and event 5 is not, so the merge has to find the wrapped
  // section and add just one: 1 to 5 with no repeat.
  const SUCESO_REG nuevos[] = {Suceso(4, 9, 3), Suceso(5, 10, 0)};
  ASSERT_TRUE(doc.ExportaSucesos(nuevos, 2)) << EstadoXML().codigo;
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  CMeltrixXML releido;
  ASSERT_TRUE(releido.Abre(nullptr, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  ASSERT_TRUE(releido.ImportaSucesos({}, &leidos));
  EXPECT_EQ(Numeros(leidos), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  const std::string guardado = prueba::LeeFichero(path_);
  // The export saves the whole tree, so the outer element is still around the settings document.
  EXPECT_NE(guardado.find("<wrapper><docvantor>"), std::string::npos) << guardado;
  EXPECT_EQ(guardado.find("<nameevents>"), guardado.rfind("<nameevents>")) << guardado;
}

// Hand-made or damaged events: nothing is written past a record, a broken
// part is reported and the rest of the event is still taken.
TEST_F(SucesosXml, ReadsDamagedEventsWithinTheRecord) {
  std::string muchas;
  // The numbers run from 100 to 117. The record takes sixteen of them, so the last one kept is 100
  // + 15 = 115, and the two left over are not an error.
  for (int i = 0; i < 18; ++i)
    muchas += "<magnitude><magnitudeid>" + std::to_string(100 + i) + "</magnitudeid><value>" + std::to_string(i) +
              "</value></magnitude>";
  const std::string fecha =
      "<time flags=\"1,0,0\"><year>2024</year><month>3</month><day>5</day><hour>9</hour></time>";
  struct Caso {
    const char* que;
    std::string evento;
    bool lectura;
    int32_t num_suc, n_mags, ultima_mag;
    uint32_t codigo;
  };
  // The reader's answer and the error code are separate. A childless magnitude gives false with a
  // code, a date without attributes gives false with code 0, and in both the event's number is
  // still read.
  const Caso casos[] = {
      {"eighteen magnitudes", "<event>" + fecha + "<eventid>7</eventid>" + muchas + "</event>", true, 7, 16, 115, 0},
      {"a magnitude without children", "<event><eventid>7</eventid><magnitude/></event>", false, 7, 0, 0,
       XML_TABLA_AUSENTE},
      {"a date without attributes", "<event><time><year>2024</year></time><eventid>8</eventid></event>", false, 8, 0,
       0, 0},
      {"children in any order, others ignored",
       "<event><eventid>9</eventid><!-- c --><x/><magnitude><value>2.5</value><name>n</name>"
       "<magnitudeid>4</magnitudeid></magnitude>" + fecha + "</event>",
       true, 9, 1, 4, 0},
      {"an empty event", "<event/>", false, 0, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    CMeltrixXML doc;
    Abre(doc, "<docvantor><events>" + c.evento + "</events><model>M</model></docvantor>");
    // Goes from the root to the events section and then to its first event. This holds because the
    // text has no blanks between the tags; a line break there could become a text node and be the
    // first child instead.
    xmlNodePtr evento = xmlDocGetRootElement(doc.p_documento)->children->children;
    SUCESO_REG r{};
    EstadoXML().codigo = 0;
    EXPECT_EQ(doc.LeeSuceso(&r, evento), c.lectura);
    EXPECT_EQ(EstadoXML().codigo, c.codigo);
    // The import takes the event whatever its reader answered.
    std::vector<SUCESO_REG> leidos;
    ASSERT_TRUE(doc.ImportaSucesos({}, &leidos));
    ASSERT_EQ(leidos.size(), 1u);
    EXPECT_EQ(leidos[0].num_suc, c.num_suc);
    EXPECT_EQ(leidos[0].n_mags, c.n_mags);
    if (c.n_mags > 0) {
      EXPECT_EQ(leidos[0].mags[c.n_mags - 1].num_mag, c.ultima_mag);
    }
  }
}

// The session dispatchers export the given events through the entry's
// document; none writes nothing.
TEST_F(SucesosXml, DispatchersExportTheGivenEvents) {
  prueba::EscribeFichero(path_, kVacio);
  PAR_EQ equipo{};
  LOGICAL_DEVICE* ld = CreaLD();
  const auto exporta = DocumentosXMLFachada().ExportaSucesosXML;
  ASSERT_NE(exporta, nullptr);

  ASSERT_TRUE(CreaDocumentoXML(ld, &equipo, path_.string().c_str(), XML_MODO_FICHERO, false));
  // An empty list answers false, and the file must stay byte for byte as it was written.
  EXPECT_FALSE(exporta(&equipo, ld, {}));
  EXPECT_EQ(prueba::LeeFichero(path_), kVacio);

  EXPECT_TRUE(exporta(&equipo, ld, {Suceso(1, 9, 0), Suceso(2, 9, 1)}));
  // The document made for equipo is destroyed before the file is opened again, and ld, which it
  // was created with, is released after that.
  DestruyeDocumentoXML(&equipo);
  CMeltrixXML doc;
  ASSERT_TRUE(doc.Abre(nullptr, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  std::vector<SUCESO_REG> leidos;
  ASSERT_TRUE(doc.ImportaSucesos({}, &leidos));
  EXPECT_EQ(Numeros(leidos), (std::vector<int32_t>{1, 2}));
  LiberaLD(ld);
}

// The texts of a device are written as plain text: a magnitude named with
// "&" and "<" keeps its name in the saved file.
TEST_F(SucesosXml, NamesAreWrittenAsPlainText) {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_rec_mags = 1;
  ld->p_rec_mags = NuevoRegistro<REC_MAG>(1);
  // The number matches the magnitude of the event exported below, which is how the export comes to
  // this record's name.
  ld->p_rec_mags[0].num_univ = 300;
  ld->p_rec_mags[0].tipo_mag = MFLOAT;
  ld->p_rec_mags[0].factor = 1.0f;
  ld->p_rec_mags[0].mod_arg = 'Z';  // named by its own text, not the language's
  std::snprintf(ld->p_rec_mags[0].texto, sizeof ld->p_rec_mags[0].texto, "I&V <fase>");
  prueba::EscribeFichero(path_, kVacio);
  {
    CMeltrixXML doc;
    ASSERT_TRUE(doc.Abre(ld, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
    const SUCESO_REG s = Suceso(1, 9, 0, {{300, 1.5f}});
    ASSERT_TRUE(doc.ExportaSucesos(&s, 1));
  }
  const std::string texto = prueba::LeeFichero(path_);
  // In the saved text "&" and the angle brackets appear as entities. Written raw, they would make
  // the document malformed and it could not be read back.
  EXPECT_NE(texto.find("<magnitude><name>I&amp;V &lt;fase&gt;</name>\n<magnitudeid>300</magnitudeid>"),
            std::string::npos)
      << texto;
  CMeltrixXML doc;
  ASSERT_TRUE(doc.Abre(ld, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  std::vector<SUCESO_REG> leidos;
  ASSERT_TRUE(doc.ImportaSucesos({}, &leidos));
  ASSERT_EQ(leidos.size(), 1u);
  EXPECT_EQ(leidos[0].mags[0].num_mag, 300);
  // Closed by hand because the document was opened on ld, which is released next, while doc itself
  // lives until the end of the test.
  doc.Cierra();
  LiberaLD(ld);
}

}  // namespace
