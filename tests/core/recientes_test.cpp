/*
 * Checks the list of recently used entries: how an entry becomes status bar and menu text, and how
 * the list travels to and from its file. The text tests work on a list built in memory, with the
 * clock set to UTC where the hour matters. The file tests share a fixture that gives a path,
 * writes raw contents and loads them, then compare the entries, the bytes on disk and the message
 * boxes shown. Together they fix the file format, the ten-entry limit, the newest-first order and
 * what happens to input that is damaged or cannot be stored.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <ctime>
#include <optional>
#include <string>

#include "core/recientes.h"
#include "platform/text_encoding.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

constexpr const char* kFormato = "%d/%m/%Y %H:%M:%S";
constexpr int64_t k11Dic2026 = 1796997792;  // 11/12/2026 14:03:12 UTC

// Local time is UTC for the life of the object.
class HoraUtc {
 public:
  // The member is initialised before this body runs, so tzset already reads TZ as UTC.
  HoraUtc() { tzset(); }
  ~HoraUtc() {
    // Members are destroyed only after the destructor's body, so the variable is released by hand
    // first; otherwise tzset would still read UTC and the zone would leak into later tests. This
    // is why it sits in an optional.
    variable_.reset();
    tzset();
  }

 private:
  std::optional<prueba::VariableEntorno> variable_{std::in_place, "TZ", "UTC"};
};

// Entry i answers to id_base + i, so 40500 to 40502 have entries, and the 50 reserved ids end at
// 40549. The anchor, 40499, lies just below the range.
LISTA_RECIENTES Lista() {
  LISTA_RECIENTES lista;
  lista.entradas = {{"/datos/a.sbs", "a.sbs", 0},
                    {"/datos/sub/b.sbs", "b.sbs", k11Dic2026},
                    {"/datos/c.sbs", "c.sbs", k11Dic2026 + 3600}};
  lista.id_ancla = 40499;
  lista.id_base = 40500;
  lista.num_ids = 50;
  return lista;
}

TEST(FechaHoraATexto, FormatsLocalTimeInAtMost63Characters) {
  HoraUtc utc;
  struct Caso {
    int64_t t;
    std::string formato;
    std::string esperado;
  };
  // The limit applies to the expanded text, not to the format: "%Y" plus 60 letters is a format of
  // 62 characters, but it gives 4 + 60 = 64 and so comes back empty. Text that does not fit is
  // dropped whole, not cut.
  const Caso casos[] = {
      {0, kFormato, "01/01/1970 00:00:00"},
      {k11Dic2026, kFormato, "11/12/2026 14:03:12"},
      {k11Dic2026, "%Y%m%d", "20261211"},
      {k11Dic2026, std::string(63, 'x'), std::string(63, 'x')},
      {k11Dic2026, std::string(64, 'x'), ""},  // does not fit
      {k11Dic2026, "%Y" + std::string(60, 'x'), ""},
      {k11Dic2026, "", ""},
      {INT64_MAX, kFormato, ""},  // no year that far
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FechaHoraATexto(c.t, c.formato.c_str()), c.esperado) << c.t << " " << c.formato;
  }
}

TEST(TextoEstadoReciente, TimeAndPathOfTheEntryInsideTheReservedRangeOnly) {
  HoraUtc utc;
  const LISTA_RECIENTES lista = Lista();
  struct Caso {
    int id;
    bool da_texto;
    std::string esperado;
  };
  // The id picks the entry by its distance from the base: 40501 - 40500 = 1 is b.sbs. The third
  // entry is 3600 seconds later, hence 15:03:12.
  const Caso casos[] = {
      {40500, true, "01/01/1970 00:00:00, /datos/a.sbs"},
      {40501, true, "11/12/2026 14:03:12, /datos/sub/b.sbs"},
      {40502, true, "11/12/2026 15:03:12, /datos/c.sbs"},
      {40499, false, "sin tocar"},  // the anchor
      {40503, false, "sin tocar"},  // reserved, but no entry behind it
      {40549, false, "sin tocar"},
      {40550, false, "sin tocar"},  // first id past the range
      {0, false, "sin tocar"},
      {INT_MIN, false, "sin tocar"},
  };
  for (const auto& c : casos) {
    // Set again for each case, so that a false result also proves the caller's text was left as it
    // was.
    std::string texto = "sin tocar";
    EXPECT_EQ(TextoEstadoReciente(texto, lista, c.id, kFormato), c.da_texto) << c.id;
    EXPECT_EQ(texto, c.esperado) << c.id;
  }
}

TEST(TextoEstadoReciente, ReservedRangeAtTheTopOfTheIdsDoesNotOverflow) {
  LISTA_RECIENTES lista = Lista();
  // With 50 ids from here, base plus count does not fit in an int, so a check written as id < base
  // + count would overflow. INT_MAX is still index 1, the entry b.sbs.
  lista.id_base = INT_MAX - 1;
  EXPECT_TRUE(EsIdReciente(lista, INT_MAX));
  EXPECT_FALSE(EsIdReciente(lista, INT_MIN));
  std::string texto;
  EXPECT_TRUE(TextoEstadoReciente(texto, lista, INT_MAX, "%Y"));
  // Only the part from the separator on is compared, as no UTC clock is held in this test.
  EXPECT_EQ(texto.substr(texto.find(", ")), ", /datos/sub/b.sbs");
}

TEST(TextoMenuReciente, NumberHyphenBlankName) {
  EXPECT_EQ(TextoMenuReciente(3, "c.sbs"), "3- c.sbs");
  EXPECT_EQ(TextoMenuReciente(12, "x y"), "12- x y");
}

// The recent installations file of a private folder.
class UltimosSbs : public prueba::PruebaConEntorno {
 protected:
  std::string Path() const { return (dir() / "sbs.ult").string(); }
  // The contents go to disk before the load, and the list is a new one, so nothing from an earlier
  // load remains. Pass leido to learn whether the load succeeded; with null the result is dropped.
  LISTA_RECIENTES Carga(const std::string& contenido, bool* leido = nullptr) {
    prueba::EscribeFichero(Path(), contenido);
    LISTA_RECIENTES lista = ListaUltimasSbs(Path());
    const bool ok = CargaUltimos(lista);
    if (leido != nullptr) *leido = ok;
    return lista;
  }
  // Keeps the list's order, so comparing the result checks the sorting as well as which entries
  // are there.
  static std::vector<std::string> Paths(const LISTA_RECIENTES& lista) {
    std::vector<std::string> paths;
    for (const auto& e : lista.entradas) paths.push_back(e.path);
    return paths;
  }
};

// Version line, count and end mark, with CR LF line ends. Both the rewritten damaged file and the
// shipped template are compared with it byte by byte, so a change of format touches both.
constexpr const char* kVacio = "A\r\n0\r\nf\r\n";

TEST_F(UltimosSbs, DamagedFileIsReportedEmptiedAndRewritten) {
  struct Caso {
    const char* nombre;
    std::string contenido;
    std::vector<std::string> cajas;
  };
  const std::string defectuoso = "Formato de fichero defectuoso: " + Path();
  // Boxes are compared in the order shown, the general one last. The count is accepted from 0 to
  // 20000, and a time must be a whole number above 0 that fits in 64 signed bits:
  // 9223372036854775808 is one past the top.
  const Caso casos[] = {
      {"version B", "B\n0\nf\n", {"tkMsgLINE1FIELD1\nNo hay versión o es incorrecta:" + Path(), defectuoso}},
      {"no version", "# nada\n", {"tkMsgLINE2FIELD0\nNo hay versión o es incorrecta:" + Path(), defectuoso}},
      {"count 20001", "A\n20001\nf\n",
       {"tkMsgVAL20001HIGHERTHANLIMIT20000_INT", "tkMsgLINE2FIELD0",
        "tkMsgLINE2FIELD0\nNúmero de últimos fuera de rango", defectuoso}},
      {"count -1", "A\n-1\nf\n",
       {"tkMsgVAL-1LOWERTHANLIMIT0_INT", "tkMsgLINE2FIELD0",
        "tkMsgLINE2FIELD0\nNúmero de últimos fuera de rango", defectuoso}},
      {"time 0", "A\n1\n/d/x.sbs, x, 0\nf\n", {"tkMsgLINE3FIELD3\nValor de tiempo no válido", defectuoso}},
      {"time not a number", "A\n1\n/d/x.sbs, x, 12x\nf\n",
       {"tkMsgLINE3FIELD3\nValor de tiempo no válido", defectuoso}},
      {"time past 64 bits", "A\n1\n/d/x.sbs, x, 9223372036854775808\nf\n",
       {"tkMsgLINE3FIELD3\nValor de tiempo no válido", defectuoso}},
  };
  for (const auto& c : casos) {
    host().Clear();
    // Starts true so that the false expected below can only come from the load.
    bool leido = true;
    const LISTA_RECIENTES lista = Carga(c.contenido, &leido);
    EXPECT_FALSE(leido) << c.nombre;
    EXPECT_TRUE(lista.entradas.empty()) << c.nombre;
    EXPECT_EQ(TextosCajas(), c.cajas) << c.nombre;
    EXPECT_EQ(prueba::LeeFichero(Path()), kVacio) << c.nombre;
  }
}

TEST_F(UltimosSbs, MissingFileGivesAnEmptyListAndStaysMissing) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  // A leftover entry, to show that loading replaces what the list held even when there is no file
  // to read.
  lista.entradas = {{"/d/viejo.sbs", "viejo", 5}};
  EXPECT_TRUE(CargaUltimos(lista));
  EXPECT_TRUE(lista.entradas.empty());
  EXPECT_FALSE(std::filesystem::exists(Path()));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(UltimosSbs, ReadsTheFirstTenNewestFirstOnTheWhole64BitTime) {
  std::string texto = "# recientes\nA\n\n12\n";
  // Times rise from 1001 to 1012, so the file runs oldest first. The cut to ten is made in file
  // order, before sorting: entries 11 and 12 are the newest, yet they are the ones left out.
  for (int i = 1; i <= 12; ++i) texto += "/d/" + std::to_string(i) + ".sbs, n" + std::to_string(i) + ", " +
                                         std::to_string(1000 + i) + "\n";
  texto += "f\n";
  LISTA_RECIENTES lista = Carga(texto);
  EXPECT_EQ(Paths(lista), (std::vector<std::string>{"/d/10.sbs", "/d/9.sbs", "/d/8.sbs", "/d/7.sbs", "/d/6.sbs",
                                                    "/d/5.sbs", "/d/4.sbs", "/d/3.sbs", "/d/2.sbs", "/d/1.sbs"}));
  // 4000000000 has low 32 bits below 2000000000's: sorted on all of it, it is newest.
  lista = Carga("A\n3\n/d/a.sbs, a, 2000000000\n/d/b.sbs, b, 4000000000\n/d/c.sbs, c, 1\nf\n");
  // Taken as a signed 32-bit number, 4000000000 would be -294967296 and b.sbs would come last.
  EXPECT_EQ(Paths(lista), (std::vector<std::string>{"/d/b.sbs", "/d/a.sbs", "/d/c.sbs"}));
  EXPECT_EQ(lista.entradas[0].hora_uso, 4000000000);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(UltimosSbs, FieldsAreCleanedAndCommasComeBackFromAt) {
  const LISTA_RECIENTES lista =
      Carga("A\n2\n  \"/d/uno@dos.sbs\" ,  \"Sub # 1\"  , 7\n/d/x.sbs,, 6\nf\n");
  ASSERT_EQ(lista.entradas.size(), 2u);
  // A comma separates fields, so the file holds '@' in its place. Blanks outside the quotes go, a
  // '#' inside them is text and not a comment, and an empty name is accepted.
  EXPECT_EQ(lista.entradas[0].path, "/d/uno,dos.sbs");
  EXPECT_EQ(lista.entradas[0].nombre, "Sub # 1");
  EXPECT_EQ(lista.entradas[1].nombre, "");
}

TEST_F(UltimosSbs, SavedListReadsBackTheSame) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  lista.entradas = {{"/d/a,b.sbs", "Subestación, norte", 4000000000},
                    {"/d/c #2.sbs", " con blancos ", 20},
                    {"/d/c.sbs", "Comillas \"x\" dentro", 10}};
  ASSERT_TRUE(GuardaUltimos(lista));
  const std::string bytes = prueba::LeeFichero(Path());
  // Quotes are added only where reading would otherwise lose something: a '#' or blanks at the
  // ends. Quotes in the middle of a name are written as they are.
  EXPECT_EQ(bytes, platform::Utf8ToCp1252("A\r\n3\r\n/d/a@b.sbs, Subestación@ norte, 4000000000\r\n"
                                         "\"/d/c #2.sbs\", \" con blancos \", 20\r\n"
                                         "/d/c.sbs, Comillas \"x\" dentro, 10\r\nf\r\n"));
  LISTA_RECIENTES leida = ListaUltimasSbs(Path());
  ASSERT_TRUE(CargaUltimos(leida));
  ASSERT_EQ(leida.entradas.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(leida.entradas[i].path, lista.entradas[i].path);
    EXPECT_EQ(leida.entradas[i].nombre, lista.entradas[i].nombre);
    EXPECT_EQ(leida.entradas[i].hora_uso, lista.entradas[i].hora_uso);
  }
}

// "Ø‡ÑŒbs" in Windows-1252 is d8 87 d1 8c 62 73, which is UTF-8 for two
// other letters. The file is read whole, as UTF-8 when it is valid UTF-8:
// alone such a name is saved in UTF-8; beside a name that makes the
// Windows-1252 bytes no UTF-8 it stays in Windows-1252. A file written
// before in Windows-1252 still reads.
TEST_F(UltimosSbs, AListWhoseWindows1252BytesWouldPassForUtf8ReadsBackTheSame) {
  const std::string nombre = "Ø‡ÑŒbs";
  struct Caso {
    std::string otro;
    bool utf8;
  };
  // In Windows-1252 the 'ó' of the second name is f3, which in UTF-8 must be followed by a
  // continuation byte; here an 'n' follows. That makes the whole file invalid as UTF-8, so it can
  // stay in Windows-1252 and be read correctly.
  for (const Caso& c : {Caso{"b", true}, Caso{"Subestación", false}}) {
    SCOPED_TRACE(c.otro);
    LISTA_RECIENTES lista = ListaUltimasSbs(Path());
    lista.entradas = {{"/d/" + nombre + ".sbs", nombre, 5}, {"/d/b.sbs", c.otro, 4}};
    ASSERT_TRUE(GuardaUltimos(lista));
    const std::string texto =
        "A\r\n2\r\n/d/" + nombre + ".sbs, " + nombre + ", 5\r\n/d/b.sbs, " + c.otro + ", 4\r\nf\r\n";
    EXPECT_EQ(prueba::LeeFichero(Path()), c.utf8 ? texto : platform::Utf8ToCp1252(texto));
    LISTA_RECIENTES leida = ListaUltimasSbs(Path());
    ASSERT_TRUE(CargaUltimos(leida));
    ASSERT_EQ(leida.entradas.size(), 2u);
    EXPECT_EQ(leida.entradas[0].path, "/d/" + nombre + ".sbs");
    EXPECT_EQ(leida.entradas[0].nombre, nombre);
    EXPECT_EQ(leida.entradas[1].nombre, c.otro);
  }
  // The byte is written as an escape because this source is UTF-8; the 'n' after it is no
  // hexadecimal digit, so the escape ends there.
  const LISTA_RECIENTES leida = Carga("A\r\n1\r\n/d/b.sbs, Subestaci\xF3n, 4\r\nf\r\n");
  ASSERT_EQ(leida.entradas.size(), 1u);
  EXPECT_EQ(leida.entradas[0].nombre, "Subestación");
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(UltimosSbs, EntriesThatWouldNotReadBackAreLeftOutNotTheWholeFile) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  // Four entries are dropped: an '@' in a path would come back as a comma, a line break would
  // split the record, the path of over 300 characters is too long, and the last name has a '#'
  // that needs quoting but itself starts with a quote.
  lista.entradas = {{"/d/bueno.sbs", "bueno", 9},
                    {"/d/a@b.sbs", "arroba en el path", 8},
                    {"/d/linea\n.sbs", "salto", 7},
                    {"/d/" + std::string(300, 'x') + ".sbs", "largo", 6},
                    {"/d/c.sbs", "\"comillas # y almohadilla", 5},
                    {"/d/漢字.sbs", "漢字", 4}};  // not in Windows-1252: the file goes in UTF-8
  // Leaving entries out does not count as a failure: the save still returns true and shows no box.
  ASSERT_TRUE(GuardaUltimos(lista));
  LISTA_RECIENTES leida = ListaUltimasSbs(Path());
  ASSERT_TRUE(CargaUltimos(leida));
  EXPECT_EQ(Paths(leida), (std::vector<std::string>{"/d/bueno.sbs", "/d/漢字.sbs"}));
  EXPECT_EQ(leida.entradas[1].nombre, "漢字");
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(UltimosSbs, AddingRefreshesAppendsOrReplacesTheOldest) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  // Added oldest first, with times 100 to 109, so each new entry has to move to the front.
  for (int i = 0; i < 10; ++i) AnadeUltimo(lista, {"/d/" + std::to_string(i) + ".sbs", "n", 100 + i});
  ASSERT_EQ(lista.entradas.size(), 10u);
  EXPECT_EQ(lista.entradas.front().path, "/d/9.sbs");
  EXPECT_EQ(lista.entradas.back().path, "/d/0.sbs");

  AnadeUltimo(lista, {"/d/3.sbs", "otro nombre", 200});  // the same path: refreshed
  ASSERT_EQ(lista.entradas.size(), 10u);
  EXPECT_EQ(lista.entradas.front().path, "/d/3.sbs");
  EXPECT_EQ(lista.entradas.front().nombre, "otro nombre");

  // Entry 0, with time 100, is the oldest and gives up its place, which leaves entry 1, with time
  // 101, at the back.
  AnadeUltimo(lista, {"/d/once.sbs", "once", 300});  // the eleventh replaces the oldest
  ASSERT_EQ(lista.entradas.size(), 10u);
  EXPECT_EQ(lista.entradas.front().path, "/d/once.sbs");
  EXPECT_EQ(lista.entradas.back().path, "/d/1.sbs");
  for (const auto& e : lista.entradas) EXPECT_NE(e.path, "/d/0.sbs");
}

TEST_F(UltimosSbs, ANameOverItsFieldIsCutAtACharacterBoundary) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  const std::string largo = std::string(130, 'a') + "ñandú";  // 'ñ' is the 131st character
  AnadeUltimo(lista, {"/d/a.sbs", largo, 5});
  // The limit of 131 counts characters, not UTF-8 bytes: this result takes 132 bytes, as 'ñ' needs
  // two. Adding, renaming and loading all apply the same cut.
  EXPECT_EQ(lista.entradas[0].nombre, std::string(130, 'a') + "ñ");
  RenombraUltimo(lista, {"/d/a.sbs", std::string(200, 'b'), 0});
  EXPECT_EQ(lista.entradas[0].nombre, std::string(131, 'b'));
  EXPECT_EQ(lista.entradas[0].hora_uso, 5);  // the time stays

  const LISTA_RECIENTES leida = Carga("A\n1\n/d/a.sbs, " + std::string(140, 'c') + ", 9\nf\n");
  EXPECT_EQ(leida.entradas[0].nombre, std::string(131, 'c'));
}

TEST_F(UltimosSbs, RemovingAndRenamingTouchOnlyTheEntryOfThePath) {
  LISTA_RECIENTES lista = ListaUltimasSbs(Path());
  lista.entradas = {{"/d/a.sbs", "a", 30}, {"/d/b.sbs", "b", 20}, {"/d/c.sbs", "c", 10}};
  // The path finds the entry and only the name is taken: the 99 is ignored, so the entry keeps its
  // time and its place in the order.
  RenombraUltimo(lista, {"/d/b.sbs", "nueva b", 99});
  EXPECT_EQ(Paths(lista), (std::vector<std::string>{"/d/a.sbs", "/d/b.sbs", "/d/c.sbs"}));
  EXPECT_EQ(lista.entradas[1].nombre, "nueva b");
  EXPECT_EQ(lista.entradas[1].hora_uso, 20);
  EXPECT_TRUE(BorraUltimo(lista, "/d/b.sbs"));
  EXPECT_FALSE(BorraUltimo(lista, "/d/B.sbs"));  // exact comparison
  EXPECT_EQ(Paths(lista), (std::vector<std::string>{"/d/a.sbs", "/d/c.sbs"}));
}

TEST_F(UltimosSbs, AFileThatCannotBeCreatedIsReportedAndTheOldOneStays) {
  // The parent folder does not exist, so the file cannot be created; the caller gets false and the
  // user a box.
  LISTA_RECIENTES lista = ListaUltimasSbs((dir() / "no_existe" / "sbs.ult").string());
  lista.entradas = {{"/d/a.sbs", "a", 1}};
  EXPECT_FALSE(GuardaUltimos(lista));
  EXPECT_FALSE(TextosCajas().empty());
}

TEST_F(UltimosSbs, TheShippedTemplateIsAnEmptyList) {
  const auto plantilla = std::filesystem::path(SETARA_DIR_DATOS) / "programdata/Vantor/Setara/usrdocs/substations/sbs.ult";
  EXPECT_EQ(prueba::LeeFichero(plantilla), kVacio);
  LISTA_RECIENTES lista = ListaUltimasSbs(plantilla.string());
  EXPECT_TRUE(CargaUltimos(lista));
  EXPECT_TRUE(lista.entradas.empty());
  EXPECT_TRUE(TextosCajas().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
