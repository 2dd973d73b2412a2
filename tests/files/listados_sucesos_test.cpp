// The events list's spreadsheet text and SQL script: what each writes for
// known and unknown events, the magnitude columns, the bytes on disk
// (Windows-1252 and CR LF; the script UTF-8) read back by other readers (the
// sqlite3 shell, and Python's sqlite3, which takes only UTF-8, for the
// script), and the failures to write.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/listados_sucesos.h"
#include "model/logical_device.h"
#include "model/recursos.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

FECHA_HORA_REG Fecha(int dia, int hora, int ms) {
  FECHA_HORA_REG f{};
  f.anio = 2024;
  f.mes = 3;
  f.dia = static_cast<uint8_t>(dia);
  f.hora = static_cast<uint8_t>(hora);
  f.minuto = 20;
  f.segundo = 5;
  f.milisegundos = ms;
  return f;
}

SUCESO_REG Suceso(int num, int dia, const std::vector<int32_t>& mags) {
  SUCESO_REG s{};
  s.fecha = Fecha(dia, 9, 250);
  s.convertido = 1;
  s.posic_ac_des = -1;
  s.num_suc = num;
  s.n_mags = static_cast<int32_t>(mags.size());
  for (std::size_t i = 0; i < mags.size(); ++i) s.mags[i] = {mags[i], static_cast<uint32_t>(i + 1)};
  return s;
}

std::string Lee(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> v;
  std::size_t inicio = 0;
  for (std::size_t p = texto.find("\r\n"); p != std::string::npos; p = texto.find("\r\n", inicio)) {
    v.push_back(texto.substr(inicio, p - inicio));
    inicio = p + 2;
  }
  if (inicio < texto.size()) v.push_back(texto.substr(inicio));
  return v;
}

std::string Ejecuta(const std::string& orden) {
  std::string salida;
  FILE* p = popen(orden.c_str(), "r");
  if (p == nullptr) return "";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, p) != nullptr) salida += buffer;
  const int estado = pclose(p);
  return estado == 0 ? salida : "FALLO " + salida;
}

class ListadosSucesos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    std::snprintf(ld_.nombre, sizeof ld_.nombre, "%s", "007-LPDF#72*00");
    tipos_[0] = {1, "Arranque fase A"};
    tipos_[1] = {2, "Disparo de O'Donnell en línea"};
    tipos_[2] = {3, "Apertura interruptor"};
    ld_.n_tipos_sucesos = 3;
    ld_.p_tipos_sucesos = tipos_;
    ld_.p_sucesos = &lista_;
  }
  void TearDown() override {
    for (SUCESO_REG* s : lista_) delete s;
    PruebaConEntorno::TearDown();
  }
  void Pon(const std::vector<SUCESO_REG>& v) {
    for (SUCESO_REG* s : lista_) delete s;
    lista_.clear();
    for (const SUCESO_REG& s : v) lista_.push_back(new SUCESO_REG(s));
  }
  std::vector<SUCESO_REG> Copias() const {
    std::vector<SUCESO_REG> v;
    for (const SUCESO_REG* s : lista_) v.push_back(*s);
    return v;
  }
  HEXPORT_REGS Destino(const std::string& nombre) {
    HEXPORT_REGS h;
    h.cuales = R_TODOS;
    h.sobreescribir = 1;
    h.path = (dir() / nombre).string();
    return h;
  }

  bool CajaContiene(const std::string& texto) const {
    for (const std::string& c : TextosCajas()) {
      if (c.find(texto) != std::string::npos) return true;
    }
    return false;
  }

  LOGICAL_DEVICE ld_{};
  TIPO_SUCESO tipos_[3] = {};
  std::vector<SUCESO_REG*> lista_;
};

TEST(MagnitudesSucesos, ColumnsAreTheDistinctNumbersAscendingAtMost128) {
  LOGICAL_DEVICE ld{};
  std::vector<SUCESO_REG*> lista;
  ld.p_sucesos = &lista;
  SUCESO_REG a = Suceso(1, 10, {40, 12, 25});
  SUCESO_REG b = Suceso(2, 11, {12, 7});
  // Only the first n_mags count.
  b.mags[2] = {99, 0};
  lista = {&a, &b};
  EXPECT_EQ(NumerosMagnitudesSucesos(&ld), (std::vector<int32_t>{7, 12, 25, 40}));
  lista = {&b};
  EXPECT_EQ(NumerosMagnitudesSucesos(&ld), (std::vector<int32_t>{7, 12}));

  std::vector<SUCESO_REG> muchos(10);
  lista.clear();
  for (int i = 0; i < 10; ++i) {
    std::vector<int32_t> m;
    for (int k = 0; k < 16; ++k) m.push_back(1000 - (i * 16 + k));
    muchos[static_cast<std::size_t>(i)] = Suceso(1, 10, m);
    lista.push_back(&muchos[static_cast<std::size_t>(i)]);
  }
  const std::vector<int32_t> cols = NumerosMagnitudesSucesos(&ld);
  ASSERT_EQ(cols.size(), 128u);
  EXPECT_TRUE(std::is_sorted(cols.begin(), cols.end()));
  EXPECT_EQ(cols.back(), 1000);
}

// Three events of which one is unknown: two event lines, in the order
// given, each with its mark, time, text and magnitude values.
TEST_F(ListadosSucesos, SpreadsheetTextSkipsUnknownEventsAndIsWindows1252WithCrLf) {
  SUCESO_REG desconocido = Suceso(77, 11, {});
  desconocido.convertido = 0;
  SUCESO_REG guardado = Suceso(2, 12, {12});
  guardado.guardado = 1;
  Pon({Suceso(1, 10, {40, 12}), desconocido, guardado});
  const HEXPORT_REGS h = Destino("sucesos.xls");
  ASSERT_TRUE(ExportaSucesosXLS(&ld_, Copias(), h));
  EXPECT_TRUE(CajaContiene("Se han exportado 3 sucesos"));

  const std::string bytes = Lee(h.path);
  // Every line ends CR LF; the apostrophe and accents are single bytes.
  for (std::size_t p = bytes.find('\n'); p != std::string::npos; p = bytes.find('\n', p + 1)) {
    ASSERT_GT(p, 0u);
    EXPECT_EQ(bytes[p - 1], '\r');
  }
  const std::vector<std::string> l = Lineas(bytes);
  ASSERT_EQ(l.size(), 6u) << bytes;
  EXPECT_EQ(l[1], "\\\\007-LPDF#72*00\\Registros\\Sucesos: 3 elementos") << l[1];
  EXPECT_TRUE(l[2].empty());
  EXPECT_EQ(l[3].substr(0, 20), "RegsSals\tHora\tSuceso");
  EXPECT_EQ(std::count(l[3].begin(), l[3].end(), '\t'), 4);
  EXPECT_EQ(l[4].substr(0, 2), " \t");
  EXPECT_NE(l[4].find("10/03/2024 09:20:05.250 ms\tArranque fase A\t"), std::string::npos) << l[4];
  EXPECT_EQ(l[5].substr(0, 2), "#\t");
  EXPECT_NE(l[5].find("Disparo de O'Donnell"), std::string::npos);
  // Two magnitude columns: a cell for each (numbers the device's table
  // lacks say so).
  EXPECT_EQ(std::count(l[5].begin(), l[5].end(), '\t'), 4);
  EXPECT_NE(l[4].find("\t<<num_mag=12>>\t<<num_mag=40>>"), std::string::npos) << l[4];
}

TEST_F(ListadosSucesos, SqlScriptLoadsInSqliteWithEveryEventAndItsQuotesIntact) {
  std::string version;
  if (prueba::EjecutaHerramienta({"sqlite3", "-version"}, &version) != 0) GTEST_SKIP() << "sqlite3 not installed";
  struct Caso {
    const char* nombre;
    int n_mags;
    int nulos;  // NULL pairs per statement
  } casos[] = {{"twenty magnitude columns", 20, 0}, {"two magnitude columns", 2, 14}, {"none", 0, 16}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // An event carries 16 magnitudes at most: the columns come from two.
    std::vector<int32_t> primeras;
    std::vector<int32_t> resto;
    for (int i = 0; i < c.n_mags; ++i) (i < 16 ? primeras : resto).push_back(100 + i);
    SUCESO_REG desconocido = Suceso(77, 11, resto);
    desconocido.convertido = 0;
    Pon({Suceso(1, 10, primeras), desconocido, Suceso(2, 12, primeras)});
    const HEXPORT_REGS h = Destino(std::string("sucesos_") + std::to_string(c.n_mags) + ".sql");
    ASSERT_TRUE(ExportaSucesosSQL(&ld_, Copias(), h));
    const std::string texto = Lee(h.path);
    std::size_t inserts = 0;
    for (const std::string& l : Lineas(texto)) {
      if (l.rfind("INSERT INTO \"events\" VALUES(", 0) != 0) continue;
      ++inserts;
      std::size_t nulos = 0;
      for (std::size_t p = l.find(",NULL,NULL"); p != std::string::npos; p = l.find(",NULL,NULL", p + 10)) ++nulos;
      EXPECT_EQ(nulos, static_cast<std::size_t>(c.nulos)) << l;
    }
    EXPECT_EQ(inserts, 3u);
    const fs::path base = dir() / (std::string("db_") + std::to_string(c.n_mags));
    std::string orden = "sqlite3 -bail '";
    orden += base.string();
    orden += "' < '";
    orden += h.path;
    orden += "' && sqlite3 '";
    orden += base.string();
    orden += "' \"SELECT count(*), sum(Dir), max(Model) FROM events; SELECT Txt FROM events WHERE Id = 2; "
             "SELECT Stamp FROM events WHERE Id = 1;\"";
    const std::string salida = Ejecuta(orden);
    EXPECT_EQ(salida, "3|21|LPDF_72_00\nDisparo de O'Donnell en línea\n2024-03-10 09:20:05.250\n") << salida;
    // SQLite's text is UTF-8: every text reads back through a client that
    // takes nothing else.
    if (prueba::EjecutaHerramienta({"python3", "--version"}, &version) != 0) continue;
    std::vector<std::string> filas;
    ASSERT_EQ(prueba::ConsultaSqliteUtf8(base.string(), "SELECT * FROM events ORDER BY Stamp", &filas), 0) << filas.at(0);
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_NE(filas[2].find("|2|Disparo de O'Donnell en línea|"), std::string::npos) << filas[2];
  }
}

// A name that is not "%03d-%s" gives address -1 and the whole name.
TEST_F(ListadosSucesos, ANameThatDoesNotSplitGivesAddressMinusOne) {
  std::snprintf(ld_.nombre, sizeof ld_.nombre, "%s", "SINDIRECCION");
  const std::string t = TextoSucesosSQL(&ld_, {Suceso(1, 10, {})});
  EXPECT_NE(t.find("VALUES('SINDIRECCION',-1,'2024-03-10 09:20:05.250',1,'Arranque fase A'"), std::string::npos) << t;
  EXPECT_EQ(LiteralSQL("a'b''c"), "'a''b''''c'");
}

// A new listing replaces the file whole, never writing over the old one.
TEST_F(ListadosSucesos, ANewListingReplacesTheFileWhole) {
  Pon({Suceso(1, 10, {})});
  for (const bool sql : {false, true}) {
    SCOPED_TRACE(sql ? "sql" : "xls");
    const HEXPORT_REGS h = Destino(sql ? "sucesos.sql" : "sucesos.xls");
    prueba::CompruebaSustitucionEntera(h.path, [&] {
      if (sql) {
        ExportaSucesosSQL(&ld_, Copias(), h);
      } else {
        ExportaSucesosXLS(&ld_, Copias(), h);
      }
    });
  }
}

// A file that cannot be opened: the system's error, the message, no count.
TEST_F(ListadosSucesos, AFileThatCannotBeWrittenIsToldAndNotCounted) {
  Pon({Suceso(1, 10, {})});
  HEXPORT_REGS h = Destino("no_existe/sucesos.xls");
  EXPECT_FALSE(ExportaSucesosXLS(&ld_, Copias(), h));
  EXPECT_TRUE(CajaContiene("No se puede exportar a Excel"));
  EXPECT_FALSE(CajaContiene("Se han exportado 1 sucesos"));
  h.path = (dir() / "no_existe" / "sucesos.sql").string();
  EXPECT_FALSE(ExportaSucesosSQL(&ld_, Copias(), h));
  EXPECT_TRUE(CajaContiene("No se puede exportar a SQL"));
  EXPECT_FALSE(fs::exists(dir() / "no_existe"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
