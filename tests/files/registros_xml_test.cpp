// The fault and historical record sections of a settings document: what an
// export writes, what the readers take back (and refuse to write past), the
// merge with the records a document holds, and the import's selection.
#include <gtest/gtest.h>
#include <libxml/xpath.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globales.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/registros.h"
#include "model/tipos.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// Fixes the day at 13/12/2026 so that tests order records by time of day alone: A(9, 0, 21) is
// 09:00:00.021. The f{} zeroes what is not set here, such as the seconds; EsperaIgual compares
// dates byte by byte, so a field left unset would show up as a difference.
FECHA_HORA_REG A(int hora, int minuto = 0, int ms = 0) {
  FECHA_HORA_REG f{};
  f.anio = 2026;
  f.mes = 12;
  f.dia = 13;
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.milisegundos = ms;
  return f;
}

// Fault records keep float magnitudes as int32_t holding the float's bit pattern, so tests build
// and compare such values through this. The copy keeps the bits as they are, where a cast would
// convert the number: 12.5f gives 0x41480000, not 12.
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, sizeof v);
  return v;
}

// Magnitudes of the test device: float, float distance, integer, and one
// whose name lookup answers false.
constexpr int32_t kFloat = 100;
constexpr int32_t kDist = 101;
constexpr int32_t kEntera = 200;
constexpr int32_t kSinNombre = 300;
// A number the device does not know: written as an integer, read back as one.
constexpr int32_t kDesconocida = 999;

// Fixture that gives a test a device with four known magnitudes and one document, doc, kept in the
// file Fichero() names. The paths and EstadoXML() are reached through functions returning
// references to state that outlives a test, so SetUp sets them anew and TearDown clears the paths.
// A test calls Abre first, then exports, then Reabre before it checks the result.
class RegistrosXML : public prueba::DispositivoXML {
 public:
  void SetUp() override {
    DispositivoXML::SetUp();
    // The count must match the array allocated on the next line and the loop that fills it; a
    // magnitude added to mags needs all three changed.
    ld->n_rec_mags = 4;
    ld->p_rec_mags = NuevoRegistro<REC_MAG>(4);
    const std::pair<int32_t, int32_t> mags[] = {{kFloat, MFLOAT}, {kDist, MFLOAT_DIST}, {kEntera, MENTERO},
                                                {kSinNombre, MENTERO}};
    for (int i = 0; i < 4; ++i) {
      ld->p_rec_mags[i].num_univ = mags[i].first;
      ld->p_rec_mags[i].tipo_mag = mags[i].second;
      ld->p_rec_mags[i].factor = 1.0f;
      std::snprintf(ld->p_rec_mags[i].texto, sizeof ld->p_rec_mags[i].texto, "M%d", mags[i].first);
    }
    // This magnitude alone gets an argument mode. The export test expects its texto to come out as
    // ***** and not as the M300 written in the loop, while its values are still exported.
    ld->p_rec_mags[3].mod_arg = 'Z';
    const fs::path fuentes = dir() / "fuentes";
    fs::create_directories(fuentes);
    for (const char* nombre : {"docvantor.dtd", "docvantor.xslt", "apagado.bmp", "encendido.bmp", "vantor.bmp"})
      prueba::EscribeFichero(fuentes / nombre, "<x/>");
    // These two have a path to set; the pictures are expected in the same folder. The contents are
    // stubs, so a test that validates the saved file must point the path at the real DTD.
    PathDtdXml() = (fuentes / "docvantor.dtd").string();
    PathXslXml() = (fuentes / "docvantor.xslt").string();
    // The state keeps the code and text of an earlier failure, so it starts blank here; tests that
    // provoke several failures reset it again between them.
    EstadoXML() = ESTADO_XML{};
  }
  void TearDown() override {
    // The document was opened on ld, so it is closed before the base class takes the device down.
    doc.Cierra();
    PathDtdXml().clear();
    PathXslXml().clear();
    DispositivoXML::TearDown();
  }

  fs::path Fichero() const { return dir() / "doc.xml"; }
  // Replaces the file with texto and opens it, closing whatever was open so that one test can go
  // through many documents. The default text has no events section and no white space between
  // elements. A failed ASSERT_TRUE here leaves this helper but not the calling test.
  void Abre(const std::string& texto = "<docvantor><settings/><faults/><historicals/><model/></docvantor>") {
    doc.Cierra();
    prueba::EscribeFichero(Fichero(), texto);
    ASSERT_TRUE(doc.Abre(ld, nullptr, Fichero().string().c_str(), XML_MODO_FICHERO, false));
  }
  // The document as saved, reopened.
  void Reabre() {
    // Parsing the file again makes the checks that follow see what reached the disk, not the tree
    // the export left in memory.
    doc.Cierra();
    ASSERT_TRUE(doc.Abre(ld, nullptr, Fichero().string().c_str(), XML_MODO_FICHERO, false));
  }
  // Every result is turned into a string, so one table of cases can mix count(), name() and
  // string(): a count of two is "2", and string() of a path that matches nothing is empty. When a
  // path matches several nodes, string() takes the first in document order. A document must be
  // open.
  std::string XP(const std::string& expr) const {
    xmlXPathContextPtr c = xmlXPathNewContext(doc.p_documento);
    xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), c);
    xmlChar* s = xmlXPathCastToString(o);
    std::string r = reinterpret_cast<const char*>(s);
    xmlFree(s);
    xmlXPathFreeObject(o);
    xmlXPathFreeContext(c);
    return r;
  }
  std::vector<FALTA_REG> ImportaFaltas(int32_t tipo = PET_TODOS, FECHA_HORA_REG desde = {},
                                       FECHA_HORA_REG hasta = {}) {
    std::vector<FALTA_REG> r;
    // Success is checked here, so a test that expects the import to fail calls doc.ImportaFaltas
    // itself.
    EXPECT_TRUE(doc.ImportaFaltas(PETICION_REGISTROS{tipo, desde, hasta}, &r));
    return r;
  }
  // One fault element read from its markup inside a faults section.
  FALTA_REG LeeFalta(const std::string& contenido, bool* bien = nullptr) {
    Abre("<docvantor><faults><fault>" + contenido + "</fault></faults></docvantor>");
    // Goes from the root to the faults section and on to its fault by first children. That works
    // because the markup built above has no white space between those tags; a line break there
    // would put a text node in the way.
    xmlNodePtr falta = xmlDocGetRootElement(doc.p_documento)->children->children;
    FALTA_REG r{};
    const bool b = doc.LeeFalta(&r, falta);
    if (bien != nullptr) *bien = b;
    return r;
  }

  CMeltrixXML doc;
};

// Builds a fault that fills every kind of list a record has, with values chosen to tell the cases
// apart: signals with and without a number, float, integer, unnamed and unknown magnitudes. Tests
// change a few fields when they need something simpler.
FALTA_REG Falta(FECHA_HORA_REG inicio) {
  FALTA_REG r{};
  r.fecha_inicio = inicio;
  r.fecha_disparo = inicio;
  // The trip comes 20 ms after the start so that a selection by dates shows which of the two times
  // it looks at.
  r.fecha_disparo.milisegundos += 20;
  r.fecha_fin = inicio;
  r.fecha_fin.segundo = 1;
  std::strcpy(r.texto_tipo_falta, "AN");
  r.mag_tipo_falta = kEntera;
  r.valor_tipo_falta = 3;
  std::strcpy(r.texto_tipo_disparo, "Trifásico");
  r.mag_tipo_disparo = -1;
  r.valor_tipo_disparo = 255;
  r.num_s_a_d = 2;
  // Index 0 is the pickup and index 1 the trip: the export test finds this -1 under
  // senial_arranque and the 7 of the next line under senial_disparo.
  r.s_a_d[0].ss_a_d[0] = {-1, 0};
  r.s_a_d[0].ss_a_d[1] = {7, 1};
  r.s_a_d[1].ss_a_d[0] = {8, 1};
  r.s_a_d[1].ss_a_d[1] = {9, 0};
  r.num_s_gen = 1;
  r.s_gen[0] = {10, 1};
  r.num_m_a_d = 3;
  // Both float values go in as bit patterns, while the integer magnitude below takes its numbers
  // as they are. The export has to look up the type in the device to write 12.500000 here and -7
  // there.
  r.m_a_d[0] = {kFloat, static_cast<int32_t>(Bits(12.5f)), static_cast<int32_t>(Bits(-0.25f))};
  r.m_a_d[1] = {kEntera, -7, 70000};
  r.m_a_d[2] = {kSinNombre, 1, 2};
  r.num_m_gen = 2;
  r.m_gen[0] = {kDist, static_cast<int32_t>(Bits(3.5f))};
  // The device has no entry for this magnitude, so nothing says its value is a float and it must
  // be written as the plain integer.
  r.m_gen[1] = {kDesconocida, 1092616192};
  return r;
}

// The fields an import gives back, flags aside.
void EsperaIgual(const FALTA_REG& a, const FALTA_REG& b) {
  // The dates are compared as raw bytes, which covers every field at once but needs both records
  // to start zeroed, as the helpers here do with their empty braces.
  EXPECT_EQ(std::memcmp(&a.fecha_inicio, &b.fecha_inicio, sizeof a.fecha_inicio), 0);
  EXPECT_EQ(std::memcmp(&a.fecha_disparo, &b.fecha_disparo, sizeof a.fecha_disparo), 0);
  EXPECT_EQ(std::memcmp(&a.fecha_fin, &b.fecha_fin, sizeof a.fecha_fin), 0);
  EXPECT_STREQ(a.texto_tipo_falta, b.texto_tipo_falta);
  EXPECT_EQ(a.mag_tipo_falta, b.mag_tipo_falta);
  EXPECT_EQ(a.valor_tipo_falta, b.valor_tipo_falta);
  EXPECT_STREQ(a.texto_tipo_disparo, b.texto_tipo_disparo);
  EXPECT_EQ(a.mag_tipo_disparo, b.mag_tipo_disparo);
  EXPECT_EQ(a.valor_tipo_disparo, b.valor_tipo_disparo);
  // The counts are asserted before the loops, since a loop over a.num_s_a_d entries means nothing
  // if b has fewer. A failure leaves this helper, so the lists after it go uncompared, but the
  // calling test carries on.
  ASSERT_EQ(a.num_s_a_d, b.num_s_a_d);
  for (int i = 0; i < a.num_s_a_d; ++i)
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(a.s_a_d[i].ss_a_d[k].num_senial_univ, b.s_a_d[i].ss_a_d[k].num_senial_univ);
      EXPECT_EQ(a.s_a_d[i].ss_a_d[k].valor_senial, b.s_a_d[i].ss_a_d[k].valor_senial);
    }
  ASSERT_EQ(a.num_s_gen, b.num_s_gen);
  for (int i = 0; i < a.num_s_gen; ++i) {
    EXPECT_EQ(a.s_gen[i].num_senial_univ, b.s_gen[i].num_senial_univ);
    EXPECT_EQ(a.s_gen[i].valor_senial, b.s_gen[i].valor_senial);
  }
  ASSERT_EQ(a.num_m_a_d, b.num_m_a_d);
  for (int i = 0; i < a.num_m_a_d; ++i) {
    EXPECT_EQ(a.m_a_d[i].num_mag_univ, b.m_a_d[i].num_mag_univ);
    // The values are compared as integers, so a float has to come back bit for bit and not just
    // close.
    EXPECT_EQ(a.m_a_d[i].valor_prefalta, b.m_a_d[i].valor_prefalta);
    EXPECT_EQ(a.m_a_d[i].valor_falta, b.m_a_d[i].valor_falta);
  }
  ASSERT_EQ(a.num_m_gen, b.num_m_gen);
  for (int i = 0; i < a.num_m_gen; ++i) {
    EXPECT_EQ(a.m_gen[i].num_mag_univ, b.m_gen[i].num_mag_univ);
    EXPECT_EQ(a.m_gen[i].valor, b.m_gen[i].valor);
  }
}

// Checks the export twice over: by the names, positions and texts in the saved file, then by
// reading the record back. The positions pin the order of the children, with txtstarttime first,
// txtvalue nineteenth and start_time right after it, so a new element placed before them breaks
// these cases.
TEST_F(RegistrosXML, FaultExportWritesEveryPartAndImportGivesTheSameRecord) {
  Abre();
  const FALTA_REG f = Falta(A(10));
  ASSERT_TRUE(doc.ExportaFaltas(&f, 1)) << EstadoXML().codigo;
  Reabre();
  const std::string fa = "/docvantor/faults/fault[1]";
  struct {
    std::string expr, esperado;
  } casos[] = {
      {"count(/docvantor/faults/namefaults)", "1"},
      {"name(" + fa + "/*[1])", "txtstarttime"},
      {"name(" + fa + "/*[19])", "txtvalue"},
      {"name(" + fa + "/*[20])", "start_time"},
      {"string(" + fa + "/tipo_disparo/texto)", "Trifásico"},
      {"string(" + fa + "/tipo_disparo/num_senial_univ)", "-1"},
      {"string(" + fa + "/tipo_disparo/valor_senial)", "255"},
      {"count(" + fa + "/senial_AD)", "2"},
      // A pickup of -1 has no name to show.
      {"string(" + fa + "/senial_AD[1]/senial_arranque/texto)", "******"},
      {"string(" + fa + "/senial_AD[1]/senial_arranque/num_senial_univ)", "-1"},
      {"string(" + fa + "/senial_AD[1]/senial_disparo/num_senial_univ)", "7"},
      {"string(" + fa + "/magnitud_PFF[1]/valor_PF)", "12.500000"},
      {"string(" + fa + "/magnitud_PFF[1]/valor_F)", "-0.250000"},
      {"string(" + fa + "/magnitud_PFF[2]/valor_PF)", "-7"},
      {"string(" + fa + "/magnitud_PFF[2]/valor_F)", "70000"},
      {"string(" + fa + "/magnitud_PFF[3]/texto)", "*****"},
      {"name(" + fa + "/magnitud_PFF[1]/*[7])", "valor_F"},
      {"string(" + fa + "/magnitud_GEN/valor_GEN)", "3.500000"},
      {"name(" + fa + "/magnitud_GEN/*[2])", "texto_valor_GEN"},
      {"string(" + fa + "/magnitud_GEN[2]/valor_GEN)", "1092616192"},
  };
  for (const auto& c : casos) EXPECT_EQ(XP(c.expr), c.esperado) << c.expr;

  const std::vector<FALTA_REG> leidas = ImportaFaltas();
  ASSERT_EQ(leidas.size(), 1u);
  EsperaIgual(leidas[0], f);
  // Falta leaves both flags at zero, so the ones seen here were set by the import; EsperaIgual
  // does not look at them.
  EXPECT_EQ(leidas[0].marcado, 1);
  EXPECT_EQ(leidas[0].guardado, 1);
  // Importing faults leaves this at 1; importing historical records leaves it at 3, as the
  // historical test checks.
  EXPECT_EQ(doc.modofuncionamiento, 1);
}

// The file already holds the 09:00 fault when 09:00 and 11:00 are exported. Three records go in
// over the two exports, two must remain, and the title element must not be written a second time.
TEST_F(RegistrosXML, FaultExportMergesWithTheSectionAndWritesEachFaultOnce) {
  Abre();
  const FALTA_REG primera = Falta(A(9));
  ASSERT_TRUE(doc.ExportaFaltas(&primera, 1));
  Reabre();
  const FALTA_REG dos[] = {Falta(A(9)), Falta(A(11))};
  ASSERT_TRUE(doc.ExportaFaltas(dos, 2));
  Reabre();
  EXPECT_EQ(XP("count(//namefaults)"), "1");
  EXPECT_EQ(XP("count(//fault)"), "2");
  const std::vector<FALTA_REG> leidas = ImportaFaltas();
  ASSERT_EQ(leidas.size(), 2u);
  EsperaIgual(leidas[0], dos[0]);
  EsperaIgual(leidas[1], dos[1]);
}

// A magnitude the device does not know is written as an integer and read
// back as one, so that the merges of later exports, which read the section
// and write it again, keep its value.
TEST_F(RegistrosXML, UnknownMagnitudeKeepsItsValueAcrossMerges) {
  Abre();
  FALTA_REG f = Falta(A(9));
  f.num_m_a_d = 1;
  f.m_a_d[0] = {999, 1234, -5};
  f.num_m_gen = 1;
  f.m_gen[0] = {998, 40};
  // The second and third rounds merge the fault with its own copy read from the file. If a value
  // changed on the way, the copy would no longer match and the section would end with more than
  // one fault.
  for (int vez = 0; vez < 3; ++vez) {
    ASSERT_TRUE(doc.ExportaFaltas(&f, 1));
    Reabre();
  }
  EXPECT_EQ(XP("string(//magnitud_PFF/valor_PF)"), "1234");
  const std::vector<FALTA_REG> leidas = ImportaFaltas();
  ASSERT_EQ(leidas.size(), 1u);
  EsperaIgual(leidas[0], f);
}

// The faults are exported out of order, 10, 9, 11, and come back by time, so the first and the
// last are the earliest and the latest. In the selection by dates the 09:00 fault trips at
// 09:00:00.020, one millisecond before the from-date, and stays out; the 11:00 one trips exactly
// at the to-date and is taken.
TEST_F(RegistrosXML, FaultImportBySelection) {
  Abre();
  const FALTA_REG faltas[] = {Falta(A(10)), Falta(A(9)), Falta(A(11))};
  ASSERT_TRUE(doc.ExportaFaltas(faltas, 3));
  Reabre();
  auto horas = [](const std::vector<FALTA_REG>& v) {
    std::string s;
    for (const FALTA_REG& f : v) s += std::to_string(f.fecha_inicio.hora) + " ";
    return s;
  };
  EXPECT_EQ(horas(ImportaFaltas(PET_TODOS)), "9 10 11 ");
  EXPECT_EQ(horas(ImportaFaltas(PET_PRIMERO)), "9 ");
  EXPECT_EQ(horas(ImportaFaltas(PET_ULTIMO)), "11 ");
  // Trip times are 20 ms after each start: the to-date is in.
  EXPECT_EQ(horas(ImportaFaltas(PET_ENTRE_FECHAS, A(9, 0, 21), A(11, 0, 20))), "10 11 ");
}

TEST_F(RegistrosXML, FaultReaderEdgeCases) {
  bool bien = false;
  // A value before its number is converted as a float, whatever the type.
  FALTA_REG r = LeeFalta("<magnitud_PFF><valor_PF>3.75</valor_PF><num_mag_univ>200</num_mag_univ>"
                         "<valor_F>3.75</valor_F></magnitud_PFF>",
                         &bien);
  EXPECT_TRUE(bien);
  ASSERT_EQ(r.num_m_a_d, 1);
  EXPECT_EQ(static_cast<uint32_t>(r.m_a_d[0].valor_prefalta), Bits(3.75f));
  // By now the number 200 has been read, so the same text is converted as an integer and 3.75
  // loses its fraction. The value before the number was kept as the bits of 3.75f.
  EXPECT_EQ(r.m_a_d[0].valor_falta, 3);

  // The count of reports below must cover this one reading, so earlier ones are dropped first.
  host().Clear();
  r = LeeFalta("<senial_AD><otro/></senial_AD>", &bien);
  // A signal pair with no child the reader knows still takes a place in the list, with both
  // numbers at -1, and leaves one report.
  ASSERT_EQ(r.num_s_a_d, 1);
  EXPECT_EQ(r.s_a_d[0].ss_a_d[0].num_senial_univ, -1);
  EXPECT_EQ(r.s_a_d[0].ss_a_d[1].num_senial_univ, -1);
  ASSERT_EQ(Informes().size(), 1u);
  EXPECT_NE(Informes()[0].find("ss_a_d[0].num_senial_univ != -1 ||"), std::string::npos);

  // No start time: zero and no error. An empty one: code 12 and its text.
  r = LeeFalta("<txtvalue>x</txtvalue>", &bien);
  EXPECT_TRUE(bien);
  EXPECT_EQ(r.fecha_inicio.anio, 0);
  // The next reading must fail by itself: the code and text checked below cannot be left over from
  // before.
  EstadoXML() = ESTADO_XML{};
  r = LeeFalta("<start_time>sin fecha</start_time><tipo_falta><texto>AB</texto></tipo_falta>", &bien);
  EXPECT_FALSE(bien);
  EXPECT_EQ(EstadoXML().codigo, 12u);
  EXPECT_EQ(EstadoXML().tipo, XML_TIPO_DETALLES);
  EXPECT_EQ(EstadoXML().texto, "start_time__sin fecha");
  // A start time that cannot be read makes the result false but does not stop the reading; the
  // fault type that follows it is still taken.
  EXPECT_STREQ(r.texto_tipo_falta, "AB");
  // The time node is the first child element, after any text or comment.
  r = LeeFalta("<start_time>\n<!-- c --></start_time>", &bien);
  EXPECT_FALSE(bien);
}

TEST_F(RegistrosXML, FaultReaderNeverWritesPastTheRecord) {
  struct Caso {
    const char* elemento;
    int repeticiones;
    // A pointer to member lets one loop check four different counters, each against its own
    // maximum.
    int32_t FALTA_REG::*contador;
    int32_t maximo;
  } casos[] = {
      {"<senial_AD><senial_arranque><num_senial_univ>1</num_senial_univ></senial_arranque></senial_AD>", 600,
       &FALTA_REG::num_s_a_d, MAX_S_A_D},
      {"<senial_GEN><num_senial_univ>1</num_senial_univ></senial_GEN>", 600, &FALTA_REG::num_s_gen, MAX_S_GEN},
      {"<magnitud_PFF><num_mag_univ>1</num_mag_univ></magnitud_PFF>", 300, &FALTA_REG::num_m_a_d, MAX_MAG_A_D},
      {"<magnitud_GEN><num_mag_univ>1</num_mag_univ></magnitud_GEN>", 200, &FALTA_REG::num_m_gen, MAX_MAG_GEN},
  };
  for (const Caso& c : casos) {
    std::string contenido;
    // The repetitions have to stay above the maximum of the case, or the list would never fill and
    // the limit would go untested. If a maximum grows, its repetitions must grow too.
    for (int i = 0; i < c.repeticiones; ++i) contenido += c.elemento;
    const FALTA_REG r = LeeFalta(contenido);
    EXPECT_EQ(r.*c.contador, c.maximo) << c.elemento;
  }
  // Type texts are cut to 31 bytes, never inside a character.
  const FALTA_REG r = LeeFalta("<tipo_falta><texto>" + std::string(40, 'x') +
                               "</texto></tipo_falta><tipo_disparo><texto>" + std::string(30, 'y') +
                               "ñ</texto></tipo_disparo>");
  EXPECT_EQ(std::string(r.texto_tipo_falta), std::string(31, 'x'));
  // The ñ takes two bytes in UTF-8, so the text is 32 bytes long and a cut at 31 would keep half
  // of it. The whole character is dropped and 30 bytes remain.
  EXPECT_EQ(std::string(r.texto_tipo_disparo), std::string(30, 'y'));
}

TEST_F(RegistrosXML, FaultSectionMissingEmptyOrNoDocument) {
  // No document has been opened yet, so both the import and the export must refuse.
  std::vector<FALTA_REG> r(1);
  EXPECT_FALSE(doc.ImportaFaltas(PETICION_REGISTROS{}, &r));
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  const FALTA_REG f = Falta(A(9));
  EXPECT_FALSE(doc.ExportaFaltas(&f, 1));

  Abre("<docvantor><faults><namefaults>Faltas</namefaults></faults></docvantor>");
  // The list starts with one record so that finding it empty proves the import cleared it. A
  // section that holds no faults is still a good import.
  r.assign(1, FALTA_REG{});
  EXPECT_TRUE(doc.ImportaFaltas(PETICION_REGISTROS{}, &r));
  EXPECT_TRUE(r.empty());

  // Without a section for them the records go nowhere: the file stays as it
  // was, and the record says why, with no report a record.
  const std::string sin_seccion = "<docvantor><settings/></docvantor>";
  const FALTA_REG tres[] = {Falta(A(9)), Falta(A(10)), Falta(A(11))};
  // One record and several go through the same check, since the failure must be told once for the
  // export and not once for each record.
  for (int32_t n : {1, 3}) {
    SCOPED_TRACE(n);
    Abre(sin_seccion);
    host().Clear();
    EstadoXML() = ESTADO_XML{};
    EXPECT_FALSE(doc.ExportaFaltas(tres, n));
    EXPECT_EQ(EstadoXML().codigo, XML_SIN_SECCION);
    EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
    EXPECT_EQ(prueba::LeeFichero(Fichero()), sin_seccion);
  }
}

// ---- historical records ----

HISTORICO_REG Historico(FECHA_HORA_REG fecha) {
  // Two groups that exercise different things: the first has numbers whose printed form reads back
  // exactly, the second a place of 65535 and a maximum of one third, which the text of the file
  // cannot hold in full.
  HISTORICO_REG r{};
  r.fecha = fecha;
  r.n_meds = 2;
  r.meds[0] = {{kFloat, kDist, -1, -1}, 0.5f, 1250000.0f};
  r.meds[1] = {{kEntera, 65535, -1, -1}, -2.0f, 1.0f / 3.0f};
  return r;
}

TEST_F(RegistrosXML, HistoricalExportWritesGroupsAndImportReadsThemBack) {
  Abre();
  const HISTORICO_REG h = Historico(A(10));
  ASSERT_TRUE(doc.ExportaHistoricos(&h, 1));
  Reabre();
  const std::string g1 = "/docvantor/historicals/historical/hmagnitudesgrp[1]";
  const std::string g2 = "/docvantor/historicals/historical/hmagnitudesgrp[2]";
  struct {
    std::string expr, esperado;
  } casos[] = {
      {"count(//namehistorylogs)", "1"},
      {"name(/docvantor/historicals/historical/*[1])", "time"},
      {"count(" + g1 + "/name)", "2"},
      {"count(" + g1 + "/magnitudeid)", "4"},
      {"string(" + g1 + "/magnitudeid[3])", "-1"},
      {"string(" + g1 + "/minvalue/value)", "0.5"},
      {"string(" + g1 + "/minvalue/value/@type)", "FLOAT"},
      {"string(" + g1 + "/maxvalue/value)", "1.25E+06"},
      {"name(" + g1 + "/*[last()])", "maxvalue"},
      // 65535 has a name but no identifier.
      {"count(" + g2 + "/name)", "2"},
      {"count(" + g2 + "/magnitudeid)", "3"},
      {"string(" + g2 + "/maxvalue/value)", "0.333333"},
  };
  for (const auto& c : casos) EXPECT_EQ(XP(c.expr), c.esperado) << c.expr;

  std::vector<HISTORICO_REG> r;
  ASSERT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{}, &r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].fecha.hora, 10);
  ASSERT_EQ(r[0].n_meds, 2);
  EXPECT_EQ(std::vector<int32_t>(r[0].meds[0].num_mags, r[0].meds[0].num_mags + 4),
            (std::vector<int32_t>{kFloat, kDist, -1, -1}));
  // The place of 65535 was written with a name but no identifier, so the reader finds one
  // identifier in this group and leaves the other places at -1.
  EXPECT_EQ(std::vector<int32_t>(r[0].meds[1].num_mags, r[0].meds[1].num_mags + 4),
            (std::vector<int32_t>{kEntera, -1, -1, -1}));
  EXPECT_EQ(r[0].meds[0].minimo, 0.5f);
  EXPECT_EQ(r[0].meds[0].maximo, 1250000.0f);
  // Values are written with six significant digits, so one third comes back as 0.333333f, while
  // 1250000 survives as 1.25E+06.
  EXPECT_EQ(r[0].meds[1].maximo, 0.333333f);
  EXPECT_EQ(doc.modofuncionamiento, 3);

  // Exported again with a new one: the old record once. (A place of 65535
  // reads back as -1, so such a record is no repeat of its own export.)
  HISTORICO_REG dos[] = {Historico(A(10)), Historico(A(11))};
  // Brings the record to the form it has after reading. The maximum stays at one third although
  // the file says 0.333333, and the count below still expects the two to be taken as the same
  // record.
  dos[0].meds[1].num_mags[1] = -1;
  ASSERT_TRUE(doc.ExportaHistoricos(dos, 2));
  Reabre();
  EXPECT_EQ(XP("count(//historical)"), "2");
  EXPECT_EQ(XP("count(//namehistorylogs)"), "1");
}

// Covers two rules that differ from a quick guess: with two records at the same earliest time,
// PET_PRIMERO gives the one exported last, and the to-date of a range is left out, where the fault
// import takes it in.
TEST_F(RegistrosXML, HistoricalImportBySelection) {
  Abre();
  // The two 09:00 records told apart by their minimum (equal ones would merge).
  HISTORICO_REG hs[] = {Historico(A(10)), Historico(A(9)), Historico(A(9))};
  hs[2].meds[0].minimo = 7.0f;
  ASSERT_TRUE(doc.ExportaHistoricos(hs, 3));
  Reabre();
  EXPECT_EQ(XP("count(//historical)"), "3");

  std::vector<HISTORICO_REG> r;
  ASSERT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{PET_PRIMERO, {}, {}}, &r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].meds[0].minimo, 7.0f);  // the second 09:00
  ASSERT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{PET_ENTRE_FECHAS, A(9), A(10)}, &r));
  EXPECT_EQ(r.size(), 2u);  // 10:00 is the to-date: out
  // The list is filled beforehand to show that a range with no records in it empties it as well as
  // answering false.
  r.resize(3);
  EXPECT_FALSE(doc.ImportaHistoricos(PETICION_REGISTROS{PET_ENTRE_FECHAS, A(12), A(13)}, &r));
  EXPECT_TRUE(r.empty());
}

TEST_F(RegistrosXML, HistoricalReaderEdgeCases) {
  std::string diecisiete;
  // Seventeen groups are one more than the sixteen a record takes; the extra one is dropped and
  // the reading still counts as good.
  for (int i = 0; i < 17; ++i) diecisiete += "<hmagnitudesgrp/>";
  struct Caso {
    std::string contenido;
    bool bien;
    int32_t grupos;
    std::vector<int32_t> lugares;  // of the first group
    float minimo;
  } casos[] = {
      // No time: a zero date, and the reading is still good.
      {"<hmagnitudesgrp><magnitudeid>5</magnitudeid><minvalue><value>x</value></minvalue></hmagnitudesgrp>", true, 1,
       {5, -1, -1, -1}, 0.0f},
      {"<hmagnitudesgrp/>", true, 1, {-1, -1, -1, -1}, 0.0f},
      {"<hmagnitudesgrp><magnitudeid>1</magnitudeid><magnitudeid>2</magnitudeid><magnitudeid>3</magnitudeid>"
       "<magnitudeid>4</magnitudeid><magnitudeid>5</magnitudeid><minvalue><a>1.5</a><b>2.5</b></minvalue>"
       "</hmagnitudesgrp>",
       true, 1, {1, 2, 3, 4}, 2.5f},
      {diecisiete, true, 16, {-1, -1, -1, -1}, 0.0f},
      // A time it cannot read leaves the date cleared.
      {"<time/><hmagnitudesgrp/>", false, 1, {-1, -1, -1, -1}, 0.0f},
  };
  for (const Caso& c : casos) {
    Abre("<docvantor><historicals><historical>" + c.contenido + "</historical></historicals></docvantor>");
    HISTORICO_REG r{};
    // A date set beforehand shows that the reader clears it: the year must be 0 both when there is
    // no time element and when there is one it cannot read.
    r.fecha = A(5);
    EXPECT_EQ(doc.LeeHistorico(&r, xmlDocGetRootElement(doc.p_documento)->children->children), c.bien)
        << c.contenido;
    EXPECT_EQ(r.fecha.anio, 0) << c.contenido;
    ASSERT_EQ(r.n_meds, c.grupos) << c.contenido;
    // With five identifiers in a group the first four are kept in order and the fifth is ignored.
    EXPECT_EQ(std::vector<int32_t>(r.meds[0].num_mags, r.meds[0].num_mags + 4), c.lugares) << c.contenido;
    // A text that is not a number reads as 0, and with several children under minvalue the last
    // one wins: 1.5 and then 2.5 gives 2.5.
    EXPECT_EQ(r.meds[0].minimo, c.minimo) << c.contenido;
    std::vector<HISTORICO_REG> todos;
    // The import answers true and gives the record even in the case where LeeHistorico answered
    // false.
    EXPECT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{}, &todos));
    EXPECT_EQ(todos.size(), 1u);
  }
}

// Records added to a document holding one its readers cannot take whole:
// the import into a list still takes such a record (a date it cannot read
// left cleared), but rewritten by a merge it would come back invented and
// what the user had written would be gone. The merge writes nothing, the
// file stays byte for byte, and the record names the element and its line.
TEST_F(RegistrosXML, AMergeThatWouldRewriteARecordItCouldNotReadLeavesTheFileAsItWas) {
  const std::string tiempo =
      "<time flags=\"0,0,0\"><datatext>13/12/2026</datatext><year>2026</year><month>12</month><day>13</day>"
      "<hour>09</hour><minute>00</minute><second>00</second><msecond>000</msecond></time>";
  // Gives the good time with one piece changed, the first place where de appears. That text must
  // be present, or replace throws. The angle brackets in pieces such as >12< make it hit the month
  // and not the 12 inside the readable date.
  auto con = [&](const std::string& de, const std::string& a) {
    std::string t = tiempo;
    return t.replace(t.find(de), de.size(), a);
  };
  const std::string grupo = "<hmagnitudesgrp><magnitudeid>100</magnitudeid><minvalue><value>0.5</value></minvalue>"
                            "<maxvalue><value>1.5</value></maxvalue></hmagnitudesgrp>";
  const std::string bueno = "<historical>" + tiempo + grupo + "</historical>";
  const std::string falta = "<fault><start_time>" + tiempo + "</start_time><trigger_time>" + tiempo +
                            "</trigger_time><end_time>" + tiempo + "</end_time></fault>";
  auto historicos = [](const std::string& dentro) {
    return "<docvantor>\n<settings/>\n<historicals>\n<namehistorylogs>H</namehistorylogs>\n" + dentro +
           "\n</historicals>\n<model/>\n</docvantor>\n";
  };
  auto faltas = [](const std::string& dentro) { return "<docvantor>\n<faults>\n" + dentro + "\n</faults>\n</docvantor>\n"; };
  auto sucesos = [](const std::string& dentro) { return "<docvantor>\n<events>\n" + dentro + "\n</events>\n</docvantor>\n"; };
  enum Clase { kHistorico, kFalta, kSuceso };
  struct Caso {
    const char* que;
    Clase clase;
    std::string documento;
    std::string registro;  // as the record names it; empty: merged
  } casos[] = {
      {"no date, another element", kHistorico, historicos("<historical><basura/></historical>"), "historical 1, línea 5"},
      {"year not a number", kHistorico,
       historicos(bueno + "\n<historical>" + con("<year>2026", "<year>abc") + grupo + "</historical>"),
       "historical 2, línea 6"},
      {"readable text not the date's", kHistorico,
       historicos("<historical>" + con("13/12/2026", "x") + grupo + "</historical>"), ""},
      {"a field missing", kHistorico, historicos("<historical>" + con("<day>13</day>", "") + "</historical>"),
       "historical 1, línea 5"},
      {"month past its field", kHistorico, historicos("<historical>" + con(">12<", ">300<") + "</historical>"),
       "historical 1, línea 5"},
      {"no flags", kHistorico, historicos("<historical>" + con(" flags=\"0,0,0\"", "") + "</historical>"),
       "historical 1, línea 5"},
      {"two dates", kHistorico, historicos("<historical>" + tiempo + tiempo + "</historical>"),
       "historical 1, línea 5"},
      {"identifier not a number", kHistorico,
       historicos("<historical>" + tiempo + "<hmagnitudesgrp><magnitudeid>x</magnitudeid></hmagnitudesgrp></historical>"),
       "historical 1, línea 5"},
      {"value not a number", kHistorico,
       historicos("<historical>" + tiempo +
                  "<hmagnitudesgrp><minvalue><value>abc</value></minvalue></hmagnitudesgrp></historical>"),
       "historical 1, línea 5"},
      {"%G's infinity", kHistorico,
       historicos("<historical>" + tiempo +
                  "<hmagnitudesgrp><minvalue><value>-INF</value></minvalue><maxvalue><value>NAN</value>"
                  "</maxvalue></hmagnitudesgrp></historical>"),
       ""},
      {"another element in the section", kHistorico, historicos(bueno + "\n<basura/>"), "basura, línea 6"},
      {"fault without its trigger time", kFalta,
       faltas(falta + "\n<fault><start_time>" + tiempo + "</start_time><end_time>" + tiempo + "</end_time></fault>"),
       "fault 2, línea 4"},
      {"fault day not a number", kFalta,
       faltas("<fault><start_time>" + tiempo + "</start_time><trigger_time>" + con(">13<", "> 1x<") +
              "</trigger_time><end_time>" + tiempo + "</end_time></fault>"),
       "fault 1, línea 3"},
      {"fault read whole", kFalta, faltas(falta), ""},
      {"event number not a number", kSuceso, sucesos("<event>" + tiempo + "<eventid>abc</eventid></event>"),
       "event 1, línea 3"},
      {"event without date", kSuceso, sucesos("<event><eventid>5</eventid></event>"), "event 1, línea 3"},
      {"event read whole", kSuceso,
       sucesos("<event>" + tiempo + "<eventid>5</eventid><magnitude><magnitudeid>100</magnitudeid>"
               "<value type=\"FLOAT\">0.5</value></magnitude></event>"),
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Abre(c.documento);
    host().Clear();
    EstadoXML() = ESTADO_XML{};
    bool escrito = false;
    if (c.clase == kHistorico) {
      // The import still takes every record, as it always did.
      std::vector<HISTORICO_REG> leidos;
      EXPECT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{}, &leidos));
      EXPECT_FALSE(leidos.empty());
      // No document in the table has a record at 12:00, so there is something new to add and the
      // export cannot succeed by having nothing to do.
      const HISTORICO_REG h = Historico(A(12));
      escrito = doc.ExportaHistoricos(&h, 1);
    } else if (c.clase == kFalta) {
      const FALTA_REG f = Falta(A(12));
      escrito = doc.ExportaFaltas(&f, 1);
    } else {
      SUCESO_REG s{};
      s.fecha = A(12);
      s.convertido = 1;
      s.num_suc = 7;
      escrito = doc.ExportaSucesos(&s, 1);
    }
    // These cases look odd but lose nothing when rewritten, as with a readable date text that
    // disagrees with the fields, or -INF and NAN as values. The merge must go through, and the
    // file must have changed.
    if (c.registro.empty()) {
      EXPECT_TRUE(escrito) << EstadoXML().codigo << " " << EstadoXML().texto;
      EXPECT_NE(prueba::LeeFichero(Fichero()), c.documento);
      continue;
    }
    EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
    EXPECT_FALSE(escrito);
    EXPECT_EQ(EstadoXML().codigo, XML_REGISTRO_ILEGIBLE);
    // The text gives the element, its position among the records and its line, such as historical
    // 2, línea 6. An element that is no record, like basura, is named with its line alone.
    EXPECT_EQ(std::string(EstadoXML().texto), c.registro);
    EXPECT_EQ(TextoEstadoXML(EstadoXML()),
              "No se ha guardado el fichero: un registro suyo no se puede leer entero\nRegistro: " + c.registro);
    EXPECT_EQ(prueba::LeeFichero(Fichero()), c.documento);
  }
}

// A device's fault type text holding a control character: the save would
// drop or break it, so nothing is written and the record says which file
// could not take it.
TEST_F(RegistrosXML, ARecordTextXMLCannotCarryLeavesTheFileAsItWas) {
  const std::string antes = "<docvantor><settings/><faults/><historicals/><model/></docvantor>";
  // The first literal is split in two because a hexadecimal escape takes every hex digit after it:
  // written together, \x01B would be a single character and not \x01 followed by B.
  for (const char* texto : {"A\x01" "B", "\x1B[1m"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(texto)));
    Abre(antes);
    FALTA_REG f = Falta(A(9));
    std::strcpy(f.texto_tipo_disparo, texto);
    EXPECT_FALSE(doc.ExportaFaltas(&f, 1));
    EXPECT_EQ(EstadoXML().codigo, XML_ERROR_SALVAR);
    // The text carries the full path of the file and the reason, and the check just below confirms
    // that the file kept its contents.
    EXPECT_EQ(std::string(EstadoXML().texto), Fichero().string() + ": lleva caracteres que XML no admite");
    EXPECT_EQ(prueba::LeeFichero(Fichero()), antes);
  }
}

// What the exports write passes the shipped DTD and schema.
TEST_F(RegistrosXML, ExportedRecordsPassTheDtdAndTheSchema) {
  const std::string xml = prueba::DirLocappdat() + "xml/";
  // Replaces the stub DTD path the fixture set, because the stub declares nothing to validate
  // against. TearDown clears the path afterwards.
  PathDtdXml() = xml + "docvantor.dtd";
  Abre();
  const FALTA_REG faltas[] = {Falta(A(9)), Falta(A(10))};
  ASSERT_TRUE(doc.ExportaFaltas(faltas, 2));
  const HISTORICO_REG h = Historico(A(10));
  // The second export goes into the document still open from the first, so the validated file
  // holds both kinds of record.
  ASSERT_TRUE(doc.ExportaHistoricos(&h, 1));
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", Fichero().string(), &salida)) << salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", xml + "docvantor.xsd", Fichero().string(), &salida)) << salida;
}

// A settings document kept inside another element, whose records the
// program reads: records added to it go with the ones it holds, in the
// section they were read from, and the document is saved as it came (no
// DOCTYPE names a root it does not have). A section the program reads but
// no docvantor element holds is not one records go into: the file stays as
// it was.
TEST_F(RegistrosXML, RecordsAddedToADocumentKeptInsideAnotherElement) {
  const std::string dentro =
      "<wrapper>\n<docvantor><settings/><faults/><historicals/><model>M</model></docvantor>\n</wrapper>";
  Abre(dentro);
  const FALTA_REG primeras[] = {Falta(A(9)), Falta(A(10))};
  const HISTORICO_REG h1 = Historico(A(9));
  ASSERT_TRUE(doc.ExportaFaltas(primeras, 2)) << EstadoXML().codigo;
  Reabre();
  ASSERT_TRUE(doc.ExportaHistoricos(&h1, 1)) << EstadoXML().codigo;
  Reabre();
  EXPECT_EQ(ImportaFaltas().size(), 2u);

  // Appended again: the records it held stay, the new ones join them.
  const FALTA_REG otras[] = {Falta(A(10)), Falta(A(11))};
  const HISTORICO_REG h2 = Historico(A(12));
  host().Clear();
  ASSERT_TRUE(doc.ExportaFaltas(otras, 2)) << EstadoXML().codigo;
  Reabre();
  ASSERT_TRUE(doc.ExportaHistoricos(&h2, 1)) << EstadoXML().codigo;
  for (const std::string& i : Informes()) EXPECT_EQ(i.find("encontrado"), std::string::npos) << i;
  Reabre();
  EXPECT_EQ(XP("count(/wrapper/docvantor/faults/fault)"), "3");
  EXPECT_EQ(XP("count(/wrapper/docvantor/historicals/historical)"), "2");
  // Counts in the whole document, so a second faults section created anywhere else, such as
  // directly under the wrapper, would be noticed.
  EXPECT_EQ(XP("count(//faults)"), "1");
  std::vector<HISTORICO_REG> historicos;
  EXPECT_TRUE(doc.ImportaHistoricos(PETICION_REGISTROS{}, &historicos));
  EXPECT_EQ(historicos.size(), 2u);
  const std::string texto = prueba::LeeFichero(Fichero());
  EXPECT_EQ(texto.find("<!DOCTYPE"), std::string::npos) << texto;

  // Records read from a section outside any docvantor element.
  const std::string fuera =
      "<wrapper><faults><fault><start_time><time year=\"2024\"/></start_time></fault></faults></wrapper>";
  Abre(fuera);
  // The import finds the fault in this section although no docvantor surrounds it; the export
  // further down must still refuse to write there.
  EXPECT_EQ(ImportaFaltas().size(), 1u);
  host().Clear();
  EXPECT_FALSE(doc.ExportaFaltas(otras, 2));
  EXPECT_EQ(EstadoXML().codigo, XML_SIN_SECCION);
  EXPECT_TRUE(Informes().empty()) << testing::PrintToString(Informes());
  EXPECT_EQ(prueba::LeeFichero(Fichero()), fuera);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
