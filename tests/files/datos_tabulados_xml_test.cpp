/*
 * Checks that tables of device values are written to the tabbeddatas section of an XML document
 * and read back octet for octet. Value builders make the cells, TablaPrueba supplies a table with
 * five column types, and the fixture supplies a device, a file path and a fixed time zone. Exporta
 * seeds the file, opens it and exports; Importa opens the same file in a new document, so it sees
 * just what was saved. The engine's last code and the boxes shown are shared state, so cases that
 * check them clear them first. The later tests feed the reader damaged, misplaced and cut input,
 * then go through the facade.
 */
#include <libxml/tree.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/globales.h"
#include "core/orden_bytes.h"
#include "files/documentos_xml_fachada.h"
#include "files/fachada_xml.h"
#include "files/motor_xml.h"
#include "model/datos_tabulados.h"
#include "model/fechas.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;

// The array size is deduced from the destination, so this takes real char arrays and not pointers.
// Longer text is cut to N - 1 characters and still terminated.
template <std::size_t N>
void Copia(char (&destino)[N], const char* texto) {
  std::snprintf(destino, N, "%s", texto);
}

// Builds the date through EscribeFechaHoraReg, the record layout the engine reads. For 2024-03-05
// 09:07:03.045 with FH_IV the octets are e8070000 (year), 03 05 09 07 03, three zero octets,
// 2d000000 (45 ms) and 02000000 (flags): 20 in all.
VALOR_DT Fecha(int anio, int mes, int dia, int hora, int minuto, int segundo, int ms, uint32_t flags) {
  FECHA_HORA_REG f{};
  f.anio = anio;
  f.mes = static_cast<uint8_t>(mes);
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = static_cast<uint8_t>(minuto);
  f.segundo = static_cast<uint8_t>(segundo);
  f.milisegundos = ms;
  f.flags = flags;
  VALOR_DT v;
  EscribeFechaHoraReg(f, v.octetos);
  return v;
}

// Fills only the first four octets, low octet first: 300 is 2c 01 00 00. Comparisons through Hex
// cover the whole value, so the octets after the number count as well.
VALOR_DT N32(uint32_t n) {
  VALOR_DT v;
  Escribe32(v.octetos, n);
  return v;
}

VALOR_DT N16(uint16_t n) {
  VALOR_DT v;
  Escribe16(v.octetos, n);
  return v;
}

// Copies the octets from the start of the value without checking the count, so the list must not
// be longer than VALOR_DT's octet array.
VALOR_DT Octetos(std::initializer_list<uint8_t> o) {
  VALOR_DT v;
  std::size_t i = 0;
  for (uint8_t b : o) v.octetos[i++] = b;
  return v;
}

// Prints every octet of every value, with a bar after each. A row with too many or too few values
// therefore compares unequal, and a failed assertion shows readable text.
std::string Hex(const std::vector<VALOR_DT>& valores) {
  std::string t;
  for (const VALOR_DT& v : valores) t += prueba::Hex(v.octetos, sizeof v.octetos) + "|";
  return t;
}

// A table of one column of each type, as a device profile gives it.
struct TablaPrueba {
  // The acronym is a parameter because it becomes the table's element name: tests pass another one
  // to get a second table, a name equal to a column's, or a name that must be refused.
  TablaPrueba(const char* acro = "DT_MAXIMETROS") {
    Copia(tabla.acro_DT, acro);
    Copia(tabla.texto_DT, "Maxímetros");
    // One column for each type from 0 to 4: date, magnitude, 16-bit count, signed 32-bit count and
    // duration in seconds. The line break, the ampersand and the less-than sign in the texts are
    // there to be escaped when they are written as attributes.
    const struct {
      const char* acro;
      const char* corto;
      const char* largo;
      const char* unidad;
      int32_t tipo;
    } columnas[] = {
        {"DT_HORA", "Hora", "Fecha\nhora", "", 0},         {"DT_MAG", "Mag", "Magnitud", "", 1},
        {"DT_N16", "N16", "Cuenta corta", "", 2},           {"DT_CUENTA", "Cuenta", "Cuenta & total", "A<B", 3},
        {"DT_DURACION", "Dur", "Duración", "s", 4},
    };
    // The vector takes its final size before its data pointer is stored in the table below.
    // Growing it later could move the elements and leave p_elems dangling.
    elems.resize(std::size(columnas));
    for (std::size_t i = 0; i < elems.size(); ++i) {
      Copia(elems[i].acro_elem_DT, columnas[i].acro);
      Copia(elems[i].texto_corto, columnas[i].corto);
      Copia(elems[i].texto_largo, columnas[i].largo);
      Copia(elems[i].texto_cuarto, columnas[i].unidad);
      elems[i].tipo = columnas[i].tipo;
    }
    // The table points into this object's own vector, so a copied TablaPrueba would still point at
    // the original's columns. Tests may edit elems in place, and the table sees the change.
    tabla.num_elems = static_cast<int32_t>(elems.size());
    tabla.p_elems = elems.data();
  }
  // Makes a row with its values in column order. The row keeps a pointer to this object's table,
  // so the TablaPrueba must outlive the rows made from it.
  reg_y_selec Fila(const VALOR_DT& fecha, int32_t mag, uint16_t n16, uint32_t cuenta, uint32_t segundos,
                   uint8_t seleccionado = 1) {
    reg_y_selec f;
    f.r_DT = {fecha, N32(static_cast<uint32_t>(mag)), N16(n16), N32(cuenta), N32(segundos)};
    f.seleccionado = seleccionado;
    f.p_contenedor = &tabla;
    return f;
  }
  TABLA_DT tabla{};
  std::vector<ELEM_DT> elems;
};

// Fixture that gives each test its own device and document path. It changes process-wide state,
// namely the TZ variable and the DTD and XSLT paths, and puts the time zone back and empties the
// paths when the test ends.
class DatosTabuladosXml : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    const char* tz = std::getenv("TZ");
    habia_tz_ = tz != nullptr;
    // The text is copied before setenv runs, because the pointer from getenv may stop being valid
    // once the variable is changed.
    if (habia_tz_) tz_anterior_ = tz;
    // A fixed zone keeps date handling independent of the machine running the tests; tzset makes
    // the C library take the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    PathDtdXml() = prueba::DirLocappdat() + "xml/docvantor.dtd";
    PathXslXml() = prueba::DirLocappdat() + "xml/docvantor.xslt";
    path_ = dir() / "doc.xml";
    // A magnitude whose name the device's own table gives.
    ld_ = CreaLD();
    ld_->n_rec_mags = 1;
    ld_->p_rec_mags = NuevoRegistro<REC_MAG>(1);
    // Rows with magnitude 0x105 match this record, which is why their cell text reads "Intensidad
    // fase A" while valhex holds 05010000.
    ld_->p_rec_mags[0].num_univ = 0x105;
    ld_->p_rec_mags[0].mod_arg = 'Z';
    Copia(ld_->p_rec_mags[0].texto, "Intensidad fase A");
    // The export puts this name in the document's model element, in place of the M that the seed
    // document carries.
    Copia(ld_->nombre_asteriscos_x, "LPDF72000F");
  }
  void TearDown() override {
    LiberaLD(ld_);
    PathDtdXml().clear();
    PathXslXml().clear();
    // An unset TZ and an empty one mean different things to the C library, so the variable is
    // removed when it did not exist before. tzset has to come after either branch.
    if (habia_tz_) {
      setenv("TZ", tz_anterior_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    PruebaConEntorno::TearDown();
  }
  // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
  // recorded.
  void Abre(CMeltrixXML& doc, const std::string& texto) {
    prueba::EscribeFichero(path_, texto);
    ASSERT_TRUE(doc.Abre(ld_, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
  }
  // Answers -2 when the seed file does not open, which keeps that apart from the engine's own -1
  // for a refused export. Otherwise it returns the number of rows written.
  int32_t Exporta(const std::string& inicial, const TABLA_DT& tabla, const std::vector<reg_y_selec>& filas,
                  bool todas) {
    CMeltrixXML doc;
    prueba::EscribeFichero(path_, inicial);
    if (!doc.Abre(ld_, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false)) return -2;
    return doc.ExportaDatosTabulados(tabla, filas, todas);
  }
  // The rows of the saved file's table, read back.
  std::vector<reg_y_selec> Importa(TABLA_DT* tabla, int32_t* n = nullptr) {
    CMeltrixXML doc;
    std::vector<reg_y_selec> filas;
    EXPECT_TRUE(doc.Abre(ld_, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
    const int32_t r = doc.ImportaDatosTabulados(tabla, &filas);
    if (n != nullptr) *n = r;
    return filas;
  }

  // The smallest seed document the tests export into: it has an empty tabbeddatas section, without
  // which the export is refused.
  static constexpr const char* kVacio =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<docvantor><settings/><tabbeddatas/><model>M</model></docvantor>";
  LOGICAL_DEVICE* ld_ = nullptr;
  fs::path path_;
  bool habia_tz_ = false;
  std::string tz_anterior_;
};

// Each value twice: its octets, which are read back, and its text for
// people. The columns come once per export, before the rows.
TEST_F(DatosTabuladosXml, WritesColumnsAndRowsAndReadsTheValuesBack) {
  TablaPrueba t;
  const std::vector<reg_y_selec> filas = {
      t.Fila(Fecha(2024, 3, 5, 9, 7, 3, 45, FH_IV), 0x105, 65535, 300, 3725),
      t.Fila(Fecha(2024, 12, 31, 23, 59, 59, 999, 0), 0x105, 7, static_cast<uint32_t>(-2), 0, 0),
  };
  ASSERT_EQ(Exporta(kVacio, t.tabla, filas, true), 2);
  const std::string texto = prueba::LeeFichero(path_);
  EXPECT_NE(texto.find("<tabbeddatas><DT_MAXIMETROS>Maxímetros<fields>"
                       "<field txc=\"Hora\" txl=\"Fecha&#10;hora\" tunits=\"\">DT_HORA</field>"
                       "<field txc=\"Mag\" txl=\"Magnitud\" tunits=\"\">DT_MAG</field>"
                       "<field txc=\"N16\" txl=\"Cuenta corta\" tunits=\"\">DT_N16</field>"
                       "<field txc=\"Cuenta\" txl=\"Cuenta &amp; total\" tunits=\"A&lt;B\">DT_CUENTA</field>"
                       "<field txc=\"Dur\" txl=\"Duración\" tunits=\"s\">DT_DURACION</field></fields>"
                       "<tabbedregister>"
                       "<DT_HORA valhex=\"e807000003050907030000002d00000002000000\">05/03/2024 09:07:03</DT_HORA>\n"
                       "<DT_MAG valhex=\"05010000\">Intensidad fase A</DT_MAG>\n"
                       "<DT_N16 valhex=\"ffff\">65535</DT_N16>\n"
                       "<DT_CUENTA valhex=\"2c010000\">300</DT_CUENTA>\n"
                       "<DT_DURACION valhex=\"8d0e0000\">001:02:05</DT_DURACION>\n"
                       "</tabbedregister>\n<tabbedregister>"),
            std::string::npos)
      << texto;
  // The count column is signed in its text: the octets feffffff are shown as -2, not as
  // 4294967294.
  EXPECT_NE(texto.find("<DT_CUENTA valhex=\"feffffff\">-2</DT_CUENTA>\n"
                       "<DT_DURACION valhex=\"00000000\">000:00:00</DT_DURACION>\n"
                       "</tabbedregister>\n</DT_MAXIMETROS></tabbeddatas>"),
            std::string::npos)
      << texto;
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "xml/docvantor.xsd", path_.string(), &salida))
      << salida;
  // Valid against its own DTD too: the profile's acronyms, which the DTD
  // cannot know, are declared in the document's DOCTYPE.
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", path_.string(), &salida)) << salida;
  EXPECT_NE(texto.find("<!DOCTYPE docvantor SYSTEM \"docvantor.dtd\" [\n"
                       "<!ELEMENT DT_MAXIMETROS (#PCDATA | fields | tabbedregister)*>\n"
                       "<!ELEMENT DT_HORA (#PCDATA)>\n<!ATTLIST DT_HORA valhex CDATA #REQUIRED>\n"),
            std::string::npos)
      << texto;
  // And it names its model.
  EXPECT_NE(texto.find("<model>LPDF72000F</model>"), std::string::npos) << texto;

  int32_t n = -1;
  const std::vector<reg_y_selec> leidas = Importa(&t.tabla, &n);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(leidas.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Comparing all the octets proves that the import reads valhex and not the text, since the
    // text of the date has neither milliseconds nor flags.
    EXPECT_EQ(Hex(leidas[i].r_DT), Hex(filas[i].r_DT));
    // Whatever they were when written, imported rows come back selected.
    EXPECT_EQ(leidas[i].seleccionado, 1);
    EXPECT_EQ(leidas[i].guardado, 1);
    EXPECT_EQ(leidas[i].p_contenedor, &t.tabla);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

// "Todos" writes every row, "Selección" only the selected ones; with none
// selected the table and its columns are still written.
TEST_F(DatosTabuladosXml, ExportWritesEveryRowOrTheSelectedOnes) {
  TablaPrueba t;
  const VALOR_DT f = Fecha(2024, 3, 5, 9, 0, 0, 0, 0);
  // One case: the selection mark of each row, whether all rows are asked for, and the counts
  // expected back.
  struct Caso {
    std::vector<uint8_t> seleccionadas;
    bool todas;
    std::vector<uint32_t> cuentas;
  };
  const Caso casos[] = {
      {{1, 0, 1}, true, {1, 2, 3}},
      {{1, 0, 1}, false, {1, 3}},
      {{0, 0, 0}, false, {}},
      {{0, 2, 0}, false, {}},  // only the mark 1 selects
      {{}, true, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.todas << " " << c.seleccionadas.size());
    std::vector<reg_y_selec> filas;
    // Each row's count is its position plus one, so the counts read back tell which rows were
    // written: marks 1, 0, 1 give 1 and 3 when only the selected are asked for.
    for (std::size_t i = 0; i < c.seleccionadas.size(); ++i)
      filas.push_back(t.Fila(f, 0, 0, static_cast<uint32_t>(i + 1), 0, c.seleccionadas[i]));
    EXPECT_EQ(Exporta(kVacio, t.tabla, filas, c.todas), static_cast<int32_t>(c.cuentas.size()));
    const std::string texto = prueba::LeeFichero(path_);
    EXPECT_NE(texto.find("<DT_MAXIMETROS>Maxímetros<fields><field "), std::string::npos) << texto;
    std::vector<uint32_t> cuentas;
    // Index 3 is the 32-bit count column, which serves as the row's identity here and in later
    // tests.
    for (const reg_y_selec& r : Importa(&t.tabla)) cuentas.push_back(Lee32(r.r_DT[3].octetos));
    EXPECT_EQ(cuentas, c.cuentas);
  }
}

// A row holding another count of values than its table has columns is
// reported and written within both: never a value past the row, never a
// column past the table; the reader gives the missing ones 0.
TEST_F(DatosTabuladosXml, RowsOfAnotherLengthAreWrittenWithinTheTable) {
  TablaPrueba t;
  const VALOR_DT f = Fecha(2024, 3, 5, 9, 0, 0, 0, 0);
  reg_y_selec corta = t.Fila(f, 0, 1, 2, 3);
  // Keeps the date and the magnitude only, so three of the five columns have no value.
  corta.r_DT.resize(2);
  reg_y_selec larga = t.Fila(f, 0, 1, 2, 3);
  larga.r_DT.push_back(N32(77));
  larga.r_DT.push_back(N32(78));
  ASSERT_EQ(Exporta(kVacio, t.tabla, {corta, larga}, true), 2);
  // A row whose length does not match shows a box, yet both rows count as written.
  EXPECT_FALSE(TextosCajas().empty());
  const std::string texto = prueba::LeeFichero(path_);
  EXPECT_NE(texto.find("<DT_MAG valhex=\"00000000\">"), std::string::npos) << texto;
  // The short row's element closes right after its second cell: no empty cells are written for the
  // missing columns.
  EXPECT_NE(texto.find("</DT_MAG>\n</tabbedregister>"), std::string::npos) << texto;
  // 4d000000 is the 77 added past the last column of the long row, so finding it would mean a
  // sixth value had been written.
  EXPECT_EQ(texto.find("4d000000"), std::string::npos) << texto;
  const std::vector<reg_y_selec> leidas = Importa(&t.tabla);
  ASSERT_EQ(leidas.size(), 2u);
  EXPECT_EQ(Hex(leidas[0].r_DT), Hex({f, N32(0), VALOR_DT{}, VALOR_DT{}, VALOR_DT{}}));
  EXPECT_EQ(Hex(leidas[1].r_DT), Hex({f, N32(0), N16(1), N32(2), N32(3)}));
}

// A table already in the document is reused: its columns and rows are
// appended under it, and it moves to the end of its section.
TEST_F(DatosTabuladosXml, ExportReusesTheTableAndMovesItLast) {
  TablaPrueba t;
  TablaPrueba otra("DT_OTRA");
  const VALOR_DT f = Fecha(2024, 3, 5, 9, 0, 0, 0, 0);
  ASSERT_EQ(Exporta(kVacio, t.tabla, {t.Fila(f, 0, 0, 1, 0)}, true), 1);
  {
    // Both exports run on one open document, so the second has to find its table in a tree that
    // the first has already changed.
    CMeltrixXML doc;
    ASSERT_TRUE(doc.Abre(ld_, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false));
    ASSERT_EQ(doc.ExportaDatosTabulados(otra.tabla, {otra.Fila(f, 0, 0, 9, 0)}, true), 1);
    ASSERT_EQ(doc.ExportaDatosTabulados(t.tabla, {t.Fila(f, 0, 0, 2, 0), t.Fila(f, 0, 0, 3, 0)}, true), 2);
  }
  const std::string texto = prueba::LeeFichero(path_);
  const std::size_t otra_pos = texto.find("<DT_OTRA>");
  const std::size_t mia = texto.find("<DT_MAXIMETROS>");
  ASSERT_NE(otra_pos, std::string::npos);
  EXPECT_LT(otra_pos, mia);
  // The first and the last match being the same position means the tag occurs once.
  EXPECT_EQ(mia, texto.rfind("<DT_MAXIMETROS>"));  // one element for the table
  EXPECT_NE(texto.find("</tabbedregister>\n<fields>"), std::string::npos) << texto;  // the columns twice
  EXPECT_NE(texto.find("</DT_MAXIMETROS></tabbeddatas>"), std::string::npos) << texto;

  std::vector<uint32_t> cuentas;
  for (const reg_y_selec& r : Importa(&t.tabla)) cuentas.push_back(Lee32(r.r_DT[3].octetos));
  // The row from the first export comes before the two appended later, so reuse keeps the old rows
  // and their order.
  EXPECT_EQ(cuentas, (std::vector<uint32_t>{1, 2, 3}));
  const std::vector<reg_y_selec> de_otra = Importa(&otra.tabla);
  ASSERT_EQ(de_otra.size(), 1u);
  EXPECT_EQ(Lee32(de_otra[0].r_DT[3].octetos), 9u);
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--schema", prueba::DirLocappdat() + "xml/docvantor.xsd", path_.string(), &salida))
      << salida;
  // Saved again and again: one DOCTYPE, declaring both tables once.
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", path_.string(), &salida)) << salida;
  EXPECT_EQ(texto.find("<!DOCTYPE"), texto.rfind("<!DOCTYPE"));
  EXPECT_EQ(texto.find("<!ELEMENT DT_MAXIMETROS "), texto.rfind("<!ELEMENT DT_MAXIMETROS "));
}

// A column of another table with the table's acronym is not the table.
TEST_F(DatosTabuladosXml, ExportDoesNotTakeAColumnForTheTable) {
  // The table takes the acronym of its own fourth column, and the seed already holds a cell with
  // that name inside a row of DT_A.
  TablaPrueba t("DT_CUENTA");
  const std::string inicial =
      "<docvantor><tabbeddatas><DT_A>a<tabbedregister><DT_CUENTA valhex=\"01000000\">1</DT_CUENTA>"
      "</tabbedregister></DT_A></tabbeddatas><model>M</model></docvantor>";
  ASSERT_EQ(Exporta(inicial, t.tabla, {t.Fila(Fecha(2024, 1, 1, 0, 0, 0, 0, 0), 0, 0, 5, 0)}, true), 1);
  const std::string texto = prueba::LeeFichero(path_);
  // The cell in DT_A is left untouched and a new element for the table follows DT_A, directly
  // under the section.
  EXPECT_NE(texto.find("<DT_CUENTA valhex=\"01000000\">1</DT_CUENTA></tabbedregister></DT_A><DT_CUENTA>Max"),
            std::string::npos)
      << texto;
  // The name that is a table and a column is declared for both.
  std::string salida;
  EXPECT_TRUE(prueba::ValidaXmllint("--valid", "", path_.string(), &salida)) << salida;
}

// The refusals: no document, no section, an acronym that cannot name an
// element, a save that fails. The file is not changed by a refusal made
// before writing.
TEST_F(DatosTabuladosXml, RefusesWithTheEnginesCode) {
  TablaPrueba t;
  const std::vector<reg_y_selec> filas = {t.Fila(Fecha(2024, 1, 1, 0, 0, 0, 0, 0), 0, 0, 1, 0)};
  CMeltrixXML cerrado;
  std::vector<reg_y_selec> leidas;
  // The code is set to 0 before each call, so that the value checked afterwards comes from that
  // call and not from an earlier one.
  EstadoXML().codigo = 0;
  EXPECT_EQ(cerrado.ExportaDatosTabulados(t.tabla, filas, true), -1);
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);
  EstadoXML().codigo = 0;
  // On a document that was not opened the import answers 0 rows where the export answers -1; only
  // the engine's code tells this from an import that found nothing.
  EXPECT_EQ(cerrado.ImportaDatosTabulados(&t.tabla, &leidas), 0);
  EXPECT_EQ(EstadoXML().codigo, XML_NO_ABIERTO);

  TablaPrueba espacio("DT MAX");
  TablaPrueba cifra;
  // Changing one column is enough: the acronym is valid for the table itself, so the refusal shows
  // that the columns' names are checked too.
  Copia(cifra.elems[2].acro_elem_DT, "1N16");
  TablaPrueba dos_puntos;
  Copia(dos_puntos.elems[4].acro_elem_DT, "x:DUR");
  struct Caso {
    const char* que;
    const char* inicial;
    const TABLA_DT* tabla;
    uint32_t codigo;
    // Whether a box is expected: the missing section shows one, while an invalid name is reported
    // by its code alone.
    bool aviso;
  };
  const std::string sin_seccion = "<docvantor><settings/><model>M</model></docvantor>";
  const Caso casos[] = {
      {"no section", sin_seccion.c_str(), &t.tabla, XML_SIN_SECCION, true},
      {"a blank in the table's acronym", kVacio, &espacio.tabla, XML_NOMBRE_NO_VALIDO, false},
      {"a column's acronym starting with a digit", kVacio, &cifra.tabla, XML_NOMBRE_NO_VALIDO, false},
      {"a prefix in a column's acronym", kVacio, &dos_puntos.tabla, XML_NOMBRE_NO_VALIDO, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    host().Clear();
    EstadoXML().codigo = 0;
    EXPECT_EQ(Exporta(c.inicial, *c.tabla, filas, true), -1);
    EXPECT_EQ(EstadoXML().codigo, c.codigo);
    if (c.codigo == XML_SIN_SECCION) {
      EXPECT_EQ(TextoEstadoXML(EstadoXML()),
                "El documento XML no tiene la sección pedida\n" + path_.string() + ": tabbeddatas");
    }
    // The file must be identical to the seed, which also shows that no DOCTYPE or model name was
    // saved on the way to the refusal.
    EXPECT_EQ(prueba::LeeFichero(path_), c.inicial);
    EXPECT_EQ(!TextosCajas().empty(), c.aviso);
  }
  // Without a section the import finds nothing.
  CMeltrixXML doc;
  Abre(doc, sin_seccion);
  EXPECT_EQ(doc.ImportaDatosTabulados(&t.tabla, &leidas), 0);
  EXPECT_TRUE(leidas.empty());

  // The save fails: nothing counts as written.
  CMeltrixXML guarda;
  Abre(guarda, kVacio);
  // A directory with the document's name sits at the save path, so the file cannot be written
  // there. The path is swapped after opening, which lets the export get as far as saving.
  fs::create_directories(dir() / "ocupado" / "doc.xml");
  guarda.path_documento = (dir() / "ocupado" / "doc.xml").string();
  EXPECT_EQ(guarda.ExportaDatosTabulados(t.tabla, filas, true), -1);
  EXPECT_EQ(EstadoXML().codigo, XML_ERROR_SALVAR);
}

// Hand-made or damaged rows: a row takes exactly one value per column,
// nothing is written past a value, and what cannot be a value reads 0.
TEST_F(DatosTabuladosXml, ReadsDamagedRowsWithinTheRecord) {
  // Two 32-bit columns.
  TablaPrueba t;
  // The vector keeps five elements, but the table now declares two, and the reader must go by
  // num_elems.
  t.tabla.num_elems = 2;
  t.elems[0] = t.elems[3];
  Copia(t.elems[0].acro_elem_DT, "A");
  t.elems[1] = t.elems[3];
  Copia(t.elems[1].acro_elem_DT, "B");
  // Forty hex digits are 20 octets, exactly a full value; forty-two are one octet more. The pair
  // tests both sides of the limit.
  const std::string hex40(40, 'a');
  const std::string hex42(42, 'b');
  std::string muchas;
  // Adds 300 surplus cells to a two-column row, to show that the reader stops at the column count
  // however many elements follow.
  for (int i = 0; i < 300; ++i) muchas += "<A valhex=\"0" + std::to_string(i % 10) + "\"/>";
  struct Caso {
    const char* que;
    std::string fila;
    // The expected answer of the row reader. It is false only for the row without elements;
    // damaged cells and missing columns still answer true.
    bool lectura;
    std::vector<VALOR_DT> valores;
    bool aviso;
  };
  const Caso casos[] = {
      {"both columns", "<A valhex=\"2c010000\">999</A><B valhex=\"01000000\"/>", true, {N32(300), N32(1)}, false},
      {"blanks, comments and text between", "\n <!-- c --> <A valhex=\"2C010000\"/>\n x <B valhex=\"02000000\"/>",
       true, {N32(300), N32(2)}, false},
      {"a short value is padded", "<A valhex=\"2c01\"/><B valhex=\"\"/>", true, {N32(300), N32(0)}, false},
      {"forty digits fill the value", "<A valhex=\"" + hex40 + "\"/><B valhex=\"01\"/>", true,
       {Octetos({0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa,
                 0xaa, 0xaa, 0xaa, 0xaa}),
        N32(1)},
       false},
      {"more than forty digits read 0", "<A valhex=\"" + hex42 + "\"/><B valhex=\"01\"/>", true, {N32(0), N32(1)},
       false},
      {"an odd count of digits", "<A valhex=\"2c0\"/><B valhex=\"01\"/>", true, {N32(0x2c), N32(1)}, true},
      {"no valhex", "<A>300</A><B valhex=\"01\"/>", true, {N32(0), N32(1)}, false},
      {"a missing column", "<A valhex=\"05\"/>", true, {N32(5), N32(0)}, true},
      {"more elements than columns", "<A valhex=\"05\"/><B valhex=\"06\"/><C valhex=\"07\"/>" + muchas, true,
       {N32(5), N32(6)}, true},
      {"a column of another name is still taken", "<X valhex=\"05\"/><B valhex=\"06\"/>", true, {N32(5), N32(6)},
       true},
      {"an empty row", "", false, {N32(0), N32(0)}, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    host().Clear();
    CMeltrixXML doc;
    Abre(doc, "<docvantor><tabbeddatas><DT_MAXIMETROS>x<fields/><tabbedregister>" + c.fila +
                  "</tabbedregister></DT_MAXIMETROS></tabbeddatas><model>M</model></docvantor>");
    // Walks from the root to tabbeddatas, to the table's element and to its last child, the row.
    // This relies on the text above having no blanks between those tags, as a blank would be a
    // text node of its own.
    xmlNodePtr registro = xmlDocGetRootElement(doc.p_documento)->children->children->last;
    // Starts with seven values, more than the two columns, so the comparison below also checks
    // that the reader brings the vector down to the table's size.
    std::vector<VALOR_DT> valores(7);
    EXPECT_EQ(doc.LeeDatoTabuladoHex(t.tabla, &valores, registro), c.lectura);
    EXPECT_EQ(Hex(valores), Hex(c.valores));
    EXPECT_EQ(!TextosCajas().empty(), c.aviso);
    // The import takes the row whatever its reader answered.
    std::vector<reg_y_selec> filas;
    // Even the row without elements is imported, as two zero values, although its reader answered
    // false.
    ASSERT_EQ(doc.ImportaDatosTabulados(&t.tabla, &filas), 1);
    EXPECT_EQ(Hex(filas[0].r_DT), Hex(c.valores));
  }
}

// Which rows the import takes: those of the table's elements inside a
// tabulated-data section of the document, in document order, appended to
// the rows the caller already holds.
TEST_F(DatosTabuladosXml, ImportTakesTheRowsOfTheTableOnly) {
  TablaPrueba t;
  t.tabla.num_elems = 1;
  t.elems[0] = t.elems[3];
  Copia(t.elems[0].acro_elem_DT, "A");
  // The number follows a literal 0 to form one octet, so n must be a single digit.
  auto fila = [](int n) { return "<tabbedregister><A valhex=\"0" + std::to_string(n) + "\"/></tabbedregister>"; };
  CMeltrixXML doc;
  // Each row's digit marks where it stands: 9 directly under the root, 8 in another table, 7
  // inside the columns' element, 1 as a direct child, 2 nested one level deeper, 3 in a second
  // element of the same table, 6 in that table outside a section, and 4 in a section nested under
  // events.
  Abre(doc, "<docvantor><tabbedregister><A valhex=\"09\"/></tabbedregister>"
            "<tabbeddatas><DT_OTRA>" + fila(8) + "</DT_OTRA>"
            "<DT_MAXIMETROS>x<fields><field txc=\"\" txl=\"\" tunits=\"\">A</field>" + fila(7) + "</fields>" +
                fila(1) + "<g>" + fila(2) + "</g></DT_MAXIMETROS>"
            "<DT_MAXIMETROS>" + fila(3) + "</DT_MAXIMETROS></tabbeddatas>"
            "<DT_MAXIMETROS>" + fila(6) + "</DT_MAXIMETROS>"
            "<events><tabbeddatas><DT_MAXIMETROS>" + fila(4) + "</DT_MAXIMETROS></tabbeddatas></events>"
            "<model>M</model></docvantor>");
  // One empty row is already in the vector. The answer counts only the five rows added, so the
  // imported ones start at index 1.
  std::vector<reg_y_selec> filas(1);
  ASSERT_EQ(doc.ImportaDatosTabulados(&t.tabla, &filas), 5);
  std::vector<uint32_t> leidos;
  for (std::size_t i = 1; i < filas.size(); ++i) leidos.push_back(Lee32(filas[i].r_DT[0].octetos));
  // A row anywhere below the table's element is the table's, a row inside
  // its columns' element included; none outside a section.
  EXPECT_EQ(leidos, (std::vector<uint32_t>{7, 1, 2, 3, 4}));
  EXPECT_TRUE(filas[0].r_DT.empty());
}

// A cut file does not open (code 2); one that opens is read within its rows.
TEST_F(DatosTabuladosXml, CutDocumentsAreRefusedOrReadWithinTheRecords) {
  TablaPrueba t;
  const VALOR_DT f = Fecha(2024, 3, 5, 9, 0, 0, 0, 0);
  ASSERT_EQ(Exporta(kVacio, t.tabla, {t.Fila(f, 0x105, 1, 2, 3), t.Fila(f, 0x105, 4, 5, 6)}, true), 2);
  const std::string completo = prueba::LeeFichero(path_);
  // Tries a prefix of the saved file every five octets, starting with an empty file, so that cuts
  // fall inside tags, attributes and text.
  for (std::size_t corte = 0; corte < completo.size(); corte += 5) {
    SCOPED_TRACE(corte);
    prueba::EscribeFichero(path_, completo.substr(0, corte));
    CMeltrixXML doc;
    if (!doc.Abre(ld_, nullptr, path_.string().c_str(), XML_MODO_FICHERO, false)) {
      EXPECT_EQ(EstadoXML().codigo, XML_ERROR_PARSER);
      continue;
    }
    std::vector<reg_y_selec> filas;
    // The answer is not checked, since how many rows survive depends on the cut. What must hold is
    // that each imported row has one value for each of the five columns.
    doc.ImportaDatosTabulados(&t.tabla, &filas);
    for (const reg_y_selec& r : filas) EXPECT_EQ(r.r_DT.size(), 5u);
  }
}

// The facade and the session layer's table reach the same engine; without
// a document they answer -1.
TEST_F(DatosTabuladosXml, FacadeAndSessionTableExportAndImport) {
  TablaPrueba t;
  const VALOR_DT f = Fecha(2024, 3, 5, 9, 0, 0, 0, 0);
  // The first row is unselected and the second selected, so an export of the selection alone must
  // write just the row with count 2.
  const std::vector<reg_y_selec> filas = {t.Fila(f, 0, 0, 1, 0, 0), t.Fila(f, 0, 0, 2, 0, 1)};
  // A zeroed PAR_EQ has no document attached, which is the state the first two calls must refuse;
  // a null pointer is refused the same way.
  PAR_EQ equipo{};
  std::vector<reg_y_selec> leidas;
  EXPECT_EQ(ExportaDatosTabuladosXML(&equipo, t.tabla, filas, true), -1);
  EXPECT_EQ(ImportaDatosTabuladosXML(&equipo, &t.tabla, &leidas), -1);
  EXPECT_EQ(ExportaDatosTabuladosXML(nullptr, t.tabla, filas, true), -1);

  const DOCUMENTOS_XML d = DocumentosXMLFachada();
  // These are function pointers, so the test stops here if one is null instead of calling through
  // it further down.
  ASSERT_NE(d.ExportaDatosTabuladosXML, nullptr);
  ASSERT_NE(d.ImportaDatosTabuladosXML, nullptr);
  prueba::EscribeFichero(path_, kVacio);
  ASSERT_TRUE(CreaDocumentoXML(ld_, &equipo, path_.string().c_str(), XML_MODO_FICHERO, false));
  // The session table passes the data table and the rows by pointer, and a null table is answered
  // with -1 even though a document is open.
  EXPECT_EQ(d.ExportaDatosTabuladosXML(&equipo, ld_, nullptr, &filas, true), -1);
  EXPECT_EQ(d.ExportaDatosTabuladosXML(&equipo, ld_, &t.tabla, &filas, false), 1);
  // The document is destroyed and created again from the path, so the import below reads what the
  // export saved and not a tree still in memory.
  DestruyeDocumentoXML(&equipo);

  ASSERT_TRUE(CreaDocumentoXML(ld_, &equipo, path_.string().c_str(), XML_MODO_FICHERO, false));
  // With no vector to receive the rows the import answers -1, unlike the 0 of an import that finds
  // none.
  EXPECT_EQ(d.ImportaDatosTabuladosXML(&equipo, ld_, &t.tabla, nullptr), -1);
  EXPECT_EQ(d.ImportaDatosTabuladosXML(&equipo, ld_, &t.tabla, &leidas), 1);
  DestruyeDocumentoXML(&equipo);
  ASSERT_EQ(leidas.size(), 1u);
  EXPECT_EQ(Lee32(leidas[0].r_DT[3].octetos), 2u);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
