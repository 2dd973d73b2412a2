// The SQL, spreadsheet and text listings of a small device of three tables,
// read back the way their users read them: the SQL script loaded by the
// sqlite3 program into a fresh database and its texts read through Python's
// sqlite3 (UTF-8 only), the listings decoded from Windows-1252 by iconv and
// split at CR LF and tabs.

#include "files/listados_ajustes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/formato.h"
#include "model/lista_elementos.h"
#include "model/recursos.h"
#include "model/sesion_ext.h"
#include "model/terminos_logica.h"
#include "model/texto_info_ajuste.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/files/herramientas_xml_prueba.h"
#include "tests/support/id_unico.h"
#include "tests/support/test_support.h"

namespace SETARA_ID_UNICO {

namespace fs = std::filesystem;

namespace {

using prueba::Copia;
using prueba::Real;
using Textos = std::vector<std::string>;

bool HayPrograma(const char* programa, const char* opcion) {
  std::string salida;
  return prueba::EjecutaHerramienta({programa, opcion}, &salida) == 0;
}

// The listing as a Windows text: decoded by iconv, split at CR LF (a bare
// LF is a fault), the last CR LF ending the file.
Textos LineasWindows(const fs::path& path) {
  std::string texto;
  EXPECT_EQ(prueba::EjecutaHerramienta({"iconv", "-f", "CP1252", "-t", "UTF-8", path.string()}, &texto), 0) << texto;
  Textos lineas;
  std::size_t p = 0;
  while (p < texto.size()) {
    const std::size_t f = texto.find("\r\n", p);
    if (f == std::string::npos) {
      ADD_FAILURE() << "the file does not end with CR LF: " << texto.substr(p);
      break;
    }
    lineas.push_back(texto.substr(p, f - p));
    EXPECT_EQ(lineas.back().find('\n'), std::string::npos) << lineas.back();
    p = f + 2;
  }
  return lineas;
}

// "dd/mm/yy hh:mm:ss".
bool EsFechaHora(const std::string& texto) {
  const std::string patron = "00/00/00 00:00:00";
  if (texto.size() != patron.size()) return false;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (patron[i] == '0' ? !std::isdigit(static_cast<unsigned char>(texto[i])) : texto[i] != patron[i]) return false;
  }
  return true;
}

Textos Celdas(const std::string& linea) {
  Textos celdas;
  std::size_t p = 0;
  for (;;) {
    const std::size_t f = linea.find('\t', p);
    celdas.push_back(linea.substr(p, f == std::string::npos ? std::string::npos : f - p));
    if (f == std::string::npos) return celdas;
    p = f + 1;
  }
}

// The device: "007-MOD#A*B" of the session "Subestación", kind KVE, three
// tables, under Ajustes\Protección:
//   F1 real without tables 1.50; F2 real with tables 2.25, -, 10.00;
//   F3 real with tables 3.00, -, -; E1 enumeration option 2; B1 bool with no
//   PC value; T1 text O'Brien; L1 outputs and LEDs; N1 real not chosen.
class ListadosAjustes : public prueba::DispositivoXML {
 protected:
  void SetUp() override {
    DispositivoXML::SetUp();
    ParametrosExpTXT() = PARAMETROS_EXP_TXT{};
    Construye(3);
  }

  void TearDown() override {
    if (ld != nullptr) ld->p_unidades = nullptr;
    DispositivoXML::TearDown();
  }

  void Construye(int32_t n_tablas) {
    if (ld != nullptr) ld->p_unidades = nullptr;
    NuevoDispositivo();
    ld->p_unidades = &unidades_;
    ld->n_tablas = n_tablas;
    ld->tipo_equipo = TIPO_KVE;
    Copia(ld->nombre, "007-MOD#A*B");
    Copia(ses_.nombre_ses, "Subestación");
    ld->p_ses = &ses_;
    Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    Copia(grp->texto_agr, "Protección");
    const LIMITES_FLOAT lim{0.0f, 100.0f, 0.01f, 1.0f, 2};
    f1 = Nombrado(Float("F1", DFLOAT, lim), "Distancia");
    PonPresente(f1, 0, Real(1.5f));
    f2 = Nombrado(Float("F2", DFLOAT, lim, true), "Alcance");
    PonPresente(f2, 0, Real(2.25f));
    if (n_tablas > 2) PonPresente(f2, 2, Real(10.0f));
    f3 = Nombrado(Float("F3", DFLOAT, lim, true), "Tiempo");
    PonPresente(f3, 0, Real(3.0f));
    e1 = Nombrado(Enum("E1", DDWORDENUM, {1, 2}), "Modo");
    PonPresente(e1, 0, prueba::Entero(2));
    b1 = Nombrado(Bool("B1"), "Bloqueo");
    t1 = Nombrado(Simple("T1", DOS8XASCII, 128), "Titular");
    const char titular[] = "O'Brien";
    PonPresente(t1, 0, std::vector<uint8_t>(titular, titular + sizeof titular));
    l1 = Nombrado(Logica(), "Lógica");
    n1 = Nombrado(Float("N1", DFLOAT, lim), "No elegido");
    PonPresente(n1, 0, Real(7.0f));
    n1->seleccionado = false;
    IniciaListaAgrAju(ld->p_grp_ajs);
  }

  NODO_AJUSTE* Nombrado(NODO_AJUSTE* a, const char* texto) {
    Copia(a->texto, texto);
    a->seleccionado = true;
    return a;
  }

  // Output 5: OR 03-Disparo and NOT 07-Arranque, AND signal 99 (not in the
  // list), AND gate, 2.5 s; output 6 empty. LED 1: OR NOT 04-Alarma, AND
  // 04-Alarma, OR gate, memorised, blink 2.5 s.
  NODO_AJUSTE* Logica() {
    NODO_AJUSTE* a = prueba::Ajuste(ld, grp, "L1", DSDSLEDS, false);
    auto* r = NuevoRegistro<ADIC_SDSLEDS>();
    a->inf_adic.p = r;
    r->num_Sds_fis = 2;
    r->nums_Sds_fis[0] = 5;
    r->nums_Sds_fis[1] = 6;
    r->num_sds_elems_log = 2;
    r->sds_elems_log = NuevoRegistro<OPCION_ENUM>(2);
    r->sds_elems_log[0] = {3, "Disparo"};
    r->sds_elems_log[1] = {7, "Arranque"};
    r->p_datos_sds_PC = NuevoRegistro<DATOS_SDS>(2);
    DATOS_SDS& s = r->p_datos_sds_PC[0];
    s.entradas[0] = 3;
    s.entradas[2] = 7 | (1u << 16);
    s.entradas[TERMINOS_OR_SALIDA + 1] = 99;
    s.or_and = VAL_AND;
    s.tiempo = 25;
    r->num_Leds_fis = 1;
    r->nums_Leds_fis[0] = 1;
    r->num_leds_elems_log = 1;
    r->leds_elems_log = NuevoRegistro<OPCION_ENUM>(1);
    r->leds_elems_log[0] = {4, "Alarma"};
    r->p_datos_leds_PC = NuevoRegistro<DATOS_LEDS>(1);
    DATOS_LEDS& l = r->p_datos_leds_PC[0];
    l.entradas[0] = 4 | (1u << 16);
    l.entradas[TERMINOS_OR_LED] = 4;
    l.or_and = VAL_OR;
    l.memorizado = 1;
    l.tiempo = 25;
    a->bits_valor_PC = 1;
    return a;
  }

  HEXPORT Peticion(const char* nombre, uint32_t tablas, uint8_t sobreescribir = 1) {
    HEXPORT h;
    h.cuales = E_SELECCION;
    h.tablas_exportar = tablas;
    h.sobreescribir = sobreescribir;
    h.path_export = (dir() / nombre).string();
    return h;
  }

  SESION_EXT ses_{};
  LISTA_UNIDADES unidades_{};
  NODO_AJUSTE *f1 = nullptr, *f2 = nullptr, *f3 = nullptr, *e1 = nullptr, *b1 = nullptr, *t1 = nullptr,
              *l1 = nullptr, *n1 = nullptr;
};

// ---- SQL -------------------------------------------------------------------

class ListadosSQL : public ListadosAjustes {
 protected:
  void SetUp() override {
    ListadosAjustes::SetUp();
    if (!HayPrograma("sqlite3", "-version")) GTEST_SKIP() << "sqlite3 is not installed";
  }
  // Loads the script into a fresh database; sqlite3's messages when it fails.
  bool Carga(const fs::path& script, std::string* mensajes) {
    const fs::path base = dir() / "nueva.db";
    fs::remove(base);
    return prueba::EjecutaHerramienta({"sqlite3", "-bail", base.string(), ".read " + script.string()}, mensajes) == 0;
  }
  // One text per row, the columns joined by '|', NULL as NULL.
  Textos Consulta(const std::string& sql) {
    std::string salida;
    EXPECT_EQ(prueba::EjecutaHerramienta(
                  {"sqlite3", "-nullvalue", "NULL", "-separator", "|", (dir() / "nueva.db").string(), sql}, &salida),
              0)
        << salida;
    Textos filas;
    std::size_t p = 0;
    while (p < salida.size()) {
      const std::size_t f = salida.find('\n', p);
      filas.push_back(salida.substr(p, f - p));
      p = f == std::string::npos ? salida.size() : f + 1;
    }
    return filas;
  }
};

// One row per chosen setting but the logic ones: the model without '#' and
// '*', the address, the path, 'n/a' where a column has no table, NULL where
// the PC copy has no value, reals without their trailing zeros, a quote kept.
// This device belongs to no session, so its protocol descriptions are zero
// (the commands' tests check them on a session's device).
TEST_F(ListadosSQL, TheScriptLoadsOneRowPerChosenSettingWithItsValues) {
  HEXPORT h = Peticion("ajustes.sql", 0xF);
  ExportaAjustesSQL(ld->p_grp_ajs, &h, TIPO_SQL);
  std::string mensajes;
  ASSERT_TRUE(Carga(h.path_export, &mensajes)) << mensajes;
  EXPECT_EQ(Consulta("SELECT Model, Dir, Id, Cnj, Grs, Unt, Ord, Txt, SGrp0, SGrp1, SGrp2, SGrp3, SGrp4, SGrp5, SGrp6 "
                     "FROM settings ORDER BY Id"),
            (Textos{
                "MOD_A_B|7|B1|0|0|0|0|Ajustes\\Protección\\Bloqueo|NULL|n/a|n/a|n/a|n/a|n/a|n/a",
                "MOD_A_B|7|E1|0|0|0|0|Ajustes\\Protección\\Modo|Opcion 2|n/a|n/a|n/a|n/a|n/a|n/a",
                "MOD_A_B|7|F1|0|0|0|0|Ajustes\\Protección\\Distancia|1.5|n/a|n/a|n/a|n/a|n/a|n/a",
                "MOD_A_B|7|F2|0|0|0|0|Ajustes\\Protección\\Alcance|n/a|2.25|NULL|10|n/a|n/a|n/a",
                "MOD_A_B|7|F3|0|0|0|0|Ajustes\\Protección\\Tiempo|n/a|3|NULL|NULL|n/a|n/a|n/a",
                "MOD_A_B|7|T1|0|0|0|0|Ajustes\\Protección\\Titular|O'Brien|n/a|n/a|n/a|n/a|n/a|n/a",
            }));
  // SQLite's text is UTF-8, and so is the script: every text of every row
  // reads back through a client that takes nothing else, as the shell shows
  // it.
  const std::string bytes = prueba::LeeFichero(h.path_export);
  EXPECT_NE(bytes.find("Protección"), std::string::npos);
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  if (!HayPrograma("python3", "--version")) GTEST_SKIP() << "python3 is not installed";
  Textos utf8;
  const std::string todo = "SELECT * FROM settings ORDER BY Id";
  ASSERT_EQ(prueba::ConsultaSqliteUtf8((dir() / "nueva.db").string(), todo, &utf8), 0) << utf8.at(0);
  EXPECT_EQ(utf8, Consulta(todo));
  EXPECT_EQ(utf8.size(), 6u);
}

// Appending writes the table's definition again; a second device's rows load
// beside the first's, and a name that is not an address and a model gives
// address -1 with the whole name as the model.
TEST_F(ListadosSQL, AnotherDevicesExportAppendedToTheFileLoadsToo) {
  HEXPORT h = Peticion("ajustes.sql", 0xF);
  ExportaAjustesSQL(ld->p_grp_ajs, &h, TIPO_SQL);
  Copia(ld->nombre, "EQUIPO#SIN*DIR");
  HEXPORT otra = Peticion("ajustes.sql", 0xF, 0);
  ExportaAjustesSQL(ld->p_grp_ajs, &otra, TIPO_SQL);
  std::string mensajes;
  ASSERT_TRUE(Carga(h.path_export, &mensajes)) << mensajes;
  EXPECT_EQ(Consulta("SELECT Model, Dir, count(*) FROM settings GROUP BY Model, Dir ORDER BY Dir"),
            (Textos{"EQUIPO_SIN_DIR|-1|6", "MOD_A_B|7|6"}));
  std::string script = prueba::LeeFichero(h.path_export);
  int definiciones = 0;
  for (std::size_t p = 0; (p = script.find("CREATE TABLE IF NOT EXISTS \"settings\" (\r\n", p)) != std::string::npos; ++p) {
    ++definiciones;
  }
  EXPECT_EQ(definiciones, 2);

  // A new export replaces the file.
  ExportaAjustesSQL(ld->p_grp_ajs, &h, TIPO_SQL);
  ASSERT_TRUE(Carga(h.path_export, &mensajes)) << mensajes;
  EXPECT_EQ(Consulta("SELECT count(*) FROM settings"), Textos{"6"});
}

// A device of more tables than the six columns gets a column per table, so
// that its rows fit; a device of fewer keeps the six.
TEST_F(ListadosSQL, EveryTableOfTheDeviceHasItsColumn) {
  const struct {
    int32_t n_tablas;
    const char* f2;
  } casos[] = {{2, "n/a|2.25|NULL|n/a|n/a|n/a|n/a"}, {8, "n/a|2.25|NULL|10|NULL|NULL|NULL|NULL|NULL"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.n_tablas);
    Construye(c.n_tablas);
    HEXPORT h = Peticion("tablas.sql", 0x1FF);
    ExportaAjustesSQL(ld->p_grp_ajs, &h, TIPO_SQL);
    std::string mensajes;
    ASSERT_TRUE(Carga(h.path_export, &mensajes)) << mensajes;
    std::string columnas = "SGrp0";
    for (int i = 1; i <= std::max(6, c.n_tablas); ++i) columnas += Formato(", SGrp%d", i);
    EXPECT_EQ(Consulta("SELECT " + columnas + " FROM settings WHERE Id = 'F2'"), Textos{c.f2});
  }
}

// A panel's group, whose list is not built, is walked all the same: its
// settings are listed, and no list is left behind.
TEST_F(ListadosSQL, APanelsGroupListsItsSettings) {
  ASSERT_FALSE(grp->grupo_inicializado);
  HEXPORT h = Peticion("grupo.sql", 0xF);
  ExportaAjustesSQL(grp, &h, TIPO_SQL);
  EXPECT_FALSE(grp->grupo_inicializado);
  std::string mensajes;
  ASSERT_TRUE(Carga(h.path_export, &mensajes)) << mensajes;
  EXPECT_EQ(Consulta("SELECT count(*) FROM settings"), Textos{"6"});
}

TEST_F(ListadosSQL, AFileThatCannotBeWrittenIsTold) {
  HEXPORT h = Peticion("no_existe/ajustes.sql", 0xF);
  ExportaAjustesSQL(ld->p_grp_ajs, &h, TIPO_SQL);
  const Textos cajas = TextosCajas();
  ASSERT_FALSE(cajas.empty());
  EXPECT_EQ(cajas.back(), "No se puede exportar a SQL");
  EXPECT_FALSE(fs::exists(dir() / "no_existe"));
}

// A listing added to the end of what stands at its name writes only into a
// regular file: a FIFO there is refused at once, untouched, and the user is
// told; it never holds the program up (a run that waited would be killed).
TEST_F(ListadosAjustes, AListingAddedToAFifoIsRefusedAtOnce) {
  for (const int tipo : {TIPO_SQL, TIPO_XLS}) {
    SCOPED_TRACE(tipo);
    HEXPORT h = Peticion(tipo == TIPO_SQL ? "ajustes.sql" : "ajustes.xls", 0xF, 0);
    ASSERT_EQ(::mkfifo(h.path_export.c_str(), 0600), 0);
    const std::optional<int> estado = prueba::EnHijoConLimite([&] {
      host().Clear();
      if (tipo == TIPO_SQL) {
        ExportaAjustesSQL(ld->p_grp_ajs, &h, tipo);
      } else {
        ExportaAjustesXLS(ld->p_grp_ajs, &h, tipo);
      }
      return TextosCajas().empty() ? 1 : 0;
    });
    ASSERT_TRUE(estado.has_value()) << "the listing waited on the FIFO";
    EXPECT_EQ(*estado, 0) << "the user was not told";
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(h.path_export)));
  }
}

// ---- spreadsheet -----------------------------------------------------------

class ListadosXLS : public ListadosAjustes {
 protected:
  void SetUp() override {
    ListadosAjustes::SetUp();
    if (!HayPrograma("iconv", "--version")) GTEST_SKIP() << "iconv is not installed";
  }
};

// The head of the listing, the group lines, one row per setting with a value
// in the columns used, "xxxxxx" where the column is not the setting's and
// "******" where its table has no value, the units and the information.
TEST_F(ListadosXLS, TheSpreadsheetListsTheChosenSettingsInTheColumnsUsed) {
  HEXPORT h = Peticion("ajustes.xls", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  EXPECT_EQ(TextosCajas(), Textos{});
  // No setting has a value of table 1: its column is left out.
  EXPECT_EQ(h.tablas_exportar, 0b1011u);
  EXPECT_EQ(h.ancho_texto, 0);
  EXPECT_EQ(h.ancho_tabla, 0);
  EXPECT_EQ(h.enumerados_texto, 1);

  const Textos lineas = LineasWindows(h.path_export);
  ASSERT_GE(lineas.size(), 6u);
  EXPECT_TRUE(EsFechaHora(lineas[0])) << lineas[0];
  EXPECT_EQ(lineas[1], "\\Subestación\\007-MOD#A*B\\");
  EXPECT_EQ(lineas[2], "");
  EXPECT_EQ(Celdas(lineas[3]), (Textos{"Texto", "Tabla 0", "Tabla 1", "Tabla 3", "Unds.", "Información adicional", ""}));
  EXPECT_EQ(lineas[4], "Ajustes");
  EXPECT_EQ(lineas[5], "|  Protección");
  auto fila = [&](const char* texto) {
    for (const std::string& l : lineas) {
      if (l.rfind(std::string("|  |--") + texto + "\t", 0) == 0) return Celdas(l);
    }
    return Textos{};
  };
  const Textos f1_fila = fila("Distancia");
  ASSERT_EQ(f1_fila.size(), 7u);
  EXPECT_EQ(Textos(f1_fila.begin() + 1, f1_fila.begin() + 4), (Textos{"1.5", "xxxxxx", "xxxxxx"}));
  EXPECT_EQ(f1_fila[5], TextoInfoAjuste(f1, 0));
  EXPECT_EQ(f1_fila[6], "");
  const Textos f2_fila = fila("Alcance");
  ASSERT_EQ(f2_fila.size(), 7u);
  EXPECT_EQ(Textos(f2_fila.begin() + 1, f2_fila.begin() + 4), (Textos{"xxxxxx", "2.25", "10"}));
  const Textos f3_fila = fila("Tiempo");
  ASSERT_EQ(f3_fila.size(), 7u);
  EXPECT_EQ(Textos(f3_fila.begin() + 1, f3_fila.begin() + 4), (Textos{"xxxxxx", "3", "******"}));
  EXPECT_EQ(fila("Modo")[1], "Opcion 2");
  EXPECT_EQ(fila("Titular")[1], "O'Brien");
  // Not chosen, or without a value in any column written.
  EXPECT_TRUE(fila("No elegido").empty());
  EXPECT_TRUE(fila("Bloqueo").empty());
  EXPECT_FALSE(b1->seleccionado);
  EXPECT_FALSE(n1->seleccionado);
}

// A program is a tree of lines under its setting: each output and LED with
// terms, its blocks, its terms (negated, or a signal the list lacks), and its
// closing lines; an element without terms is left out.
TEST_F(ListadosXLS, TheLogicSettingsProgramIsDescribedUnderItsRow) {
  HEXPORT h = Peticion("logica.xls", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  const Textos lineas = LineasWindows(h.path_export);
  auto it = std::find(lineas.begin(), lineas.end(), "|  |--Lógica\t");
  ASSERT_NE(it, lineas.end());
  const Textos esperadas = {
      "|  |  |--Salida física 5",
      "|  |  |  |--Bloque OR",
      "|  |  |  |  \t\t03-Disparo",
      "|  |  |  |  \tNOT\t07-Arranque",
      "|  |  |  |--Bloque AND",
      "|  |  |  |  \t\t99-<<!!op=99 >>",
      "|  |  |------Salida Bloques\tAND",
      "|  |  |----------T. habilitación(s):\t 2.5",
      "|  |  |--Led 1",
      "|  |  |  |--Bloque OR",
      "|  |  |  |  \tNOT\t04-Alarma",
      "|  |  |  |--Bloque AND",
      "|  |  |  |  \t\t04-Alarma",
      "|  |  |------Salida Bloques\tOR",
      "|  |  |----------Memorizado:\t Sí",
      "|  |  |--------------T. intermitencia(s):\t 2.5",
  };
  ASSERT_GE(static_cast<std::size_t>(lineas.end() - it), esperadas.size() + 1);
  EXPECT_EQ(Textos(it + 1, it + 1 + static_cast<std::ptrdiff_t>(esperadas.size())), esperadas);

  // A pulse device shows the output's time as a pulse and no blink time.
  ld->tipo_equipo = TIPO_XUM;
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  const Textos xum = LineasWindows(h.path_export);
  EXPECT_NE(std::find(xum.begin(), xum.end(), "|  |  |----------Pulso(s):\t 2.5"), xum.end());
  EXPECT_EQ(std::find_if(xum.begin(), xum.end(),
                         [](const std::string& l) { return l.find("intermitencia") != std::string::npos; }),
            xum.end());
}

// The physical inputs with their logical inputs, by card and input on a
// device of cards (GOOSE for the GOOSE setting), and the logic inputs.
TEST_F(ListadosXLS, InputsAndLogicInputsAreDescribedToo) {
  ld->tipo_equipo = TIPO_XUM;
  for (const char* acro : {"IAJSEDS", "IAJSUCGOOSE"}) {
    NODO_AJUSTE* a = Nombrado(prueba::Ajuste(ld, grp, acro, DEDS, false), acro);
    auto* r = NuevoRegistro<ADIC_EDS>();
    a->inf_adic.p = r;
    r->num_EDs_fis = 2;
    r->p_ED_FIS = NuevoRegistro<ED_FIS>(2);
    r->p_ED_FIS[0] = {1, 4};
    r->num_EDs_log_real = 3;
    r->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(3);
    r->p_elem_log[0] = {"Reset", 3, 0, 0, false, 1, true};
    r->p_elem_log[1] = {"Bloqueo", 12, 1, 1, false, 1, false};
    r->p_elem_log[2] = {"Suelta", 14, 2, 2, false, 0, false};  // wired in the device only
    a->bits_valor_PC = 1;
  }
  NODO_AJUSTE* k = Nombrado(prueba::Ajuste(ld, grp, "IAJSLOG", DEDS8KVE, false), "IAJSLOG");
  auto* r = NuevoRegistro<ADIC_EDS8KVE>();
  k->inf_adic.p = r;
  r->num_Eds8Kve_fis = 2;
  r->nums_Eds8Kve_fis[1] = 2;
  r->num_elems_log = 1;
  r->eds8kve_elems_log = NuevoRegistro<OPCION_ENUM>(1);
  r->eds8kve_elems_log[0] = {6, "Cierre"};
  r->p_datos_eds8kve_PC = NuevoRegistro<DATOS_ED8KVE_FIS>(2);
  r->p_datos_eds8kve_PC[1].entradas[1] = 5;
  r->p_datos_eds8kve_PC[1].entradas[TERMINOS_OR_EDS8KVE] = 6 | (1u << 16);
  k->bits_valor_PC = 1;
  LiberaListaAgrAju(ld->p_grp_ajs);
  IniciaListaAgrAju(ld->p_grp_ajs);

  HEXPORT h = Peticion("entradas.xls", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  const Textos lineas = LineasWindows(h.path_export);
  const struct {
    const char* fila;
    Textos siguientes;
  } casos[] = {
      {"|  |--IAJSEDS\t",
       {"|  |  |--Tarjeta 2 - Entrada 5", "|  |  |  |--Bloque OR", "|  |  |  |  \tNOT\t03-Reset",
        "|  |  |  |  \t\t12-Bloqueo", "|  |--IAJSUCGOOSE\t"}},
      {"|  |--IAJSUCGOOSE\t",
       {"|  |  |--GOOSE 5 ", "|  |  |  |--Bloque OR", "|  |  |  |  \tNOT\t03-Reset", "|  |  |  |  \t\t12-Bloqueo",
        "|  |--IAJSLOG\t"}},
      {"|  |--IAJSLOG\t",
       {"|  |  |--Entrada lógica 2", "|  |  |  |--Bloque OR", "|  |  |  |  \t\t05-<<!!op=5 >>",
        "|  |  |  |--Bloque AND", "|  |  |  |  \tNOT\t06-Cierre", "|  |  |------Salida Bloques\tOR"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fila);
    auto it = std::find(lineas.begin(), lineas.end(), c.fila);
    ASSERT_NE(it, lineas.end());
    ASSERT_GE(static_cast<std::size_t>(lineas.end() - it), c.siguientes.size() + 1);
    EXPECT_EQ(Textos(it + 1, it + 1 + static_cast<std::ptrdiff_t>(c.siguientes.size())), c.siguientes);
  }
}

// Only the tables 1 and 3 asked: the settings without tables drop out and
// the titles name the two tables.
TEST_F(ListadosXLS, TheTitlesNameTheColumnsOfTheRewrittenMask) {
  HEXPORT h = Peticion("tablas.xls", 0b1010);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  EXPECT_EQ(h.tablas_exportar, 0b1010u);
  const Textos lineas = LineasWindows(h.path_export);
  ASSERT_GE(lineas.size(), 8u);
  EXPECT_EQ(Celdas(lineas[3]), (Textos{"Texto", "Tabla 1", "Tabla 3", "Unds.", "Información adicional", ""}));
  EXPECT_EQ(Textos(lineas.begin() + 4, lineas.begin() + 6), (Textos{"Ajustes", "|  Protección"}));
  EXPECT_EQ(Celdas(lineas[6]).size(), 6u);
  EXPECT_EQ(Celdas(lineas[6])[0], "|  |--Alcance");
  EXPECT_EQ(Celdas(lineas[7])[0], "|  |--Tiempo");
  EXPECT_EQ(lineas.size(), 8u);
  EXPECT_FALSE(f1->seleccionado);
  EXPECT_FALSE(l1->seleccionado);
}

// Nothing left to list: the user is told and no file is written, nor is
// anything asked.
TEST_F(ListadosXLS, NoSettingWithAValueWritesNothing) {
  for (int tipo : {TIPO_XLS, TIPO_TXT}) {
    SCOPED_TRACE(tipo);
    host().Clear();
    HEXPORT h = Peticion("nada.txt", 0b0100);
    ExportaAjustesXLS(ld->p_grp_ajs, &h, tipo);
    EXPECT_EQ(TextosCajas(), Textos{"Ningún ajuste cumple las condiciones de exportación"});
    EXPECT_TRUE(host().text_listing_requests().empty());
    EXPECT_FALSE(fs::exists(h.path_export));
  }
}

TEST_F(ListadosXLS, APanelsGroupListsItsSettingsUnderItsOwnLine) {
  HEXPORT h = Peticion("grupo.xls", 0xF);
  ExportaAjustesXLS(grp, &h, TIPO_XLS);
  EXPECT_FALSE(grp->grupo_inicializado);
  const Textos lineas = LineasWindows(h.path_export);
  ASSERT_GE(lineas.size(), 6u);
  EXPECT_EQ(lineas[4], "|  Protección");
  EXPECT_EQ(Celdas(lineas[5])[0], "|  |--Distancia");
}

TEST_F(ListadosXLS, AFileThatCannotBeWrittenIsTold) {
  HEXPORT h = Peticion("no_existe/ajustes.xls", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_XLS);
  const Textos cajas = TextosCajas();
  ASSERT_FALSE(cajas.empty());
  EXPECT_EQ(cajas.back(), "No se puede exportar a Excel");
  EXPECT_FALSE(fs::exists(dir() / "no_existe"));
}

// A write that fails once the file is open (a full disk) is told as a file
// that cannot be opened is, by both writers.
TEST_F(ListadosXLS, AWriteThatFailsIsTold) {
  // A full device made in the test's folder stands for the full disk.
  const fs::path lleno = dir() / "lleno";
  const std::string sin_lleno = prueba::CreaDispositivo(lleno, prueba::Dispositivo::kLleno);
  if (!sin_lleno.empty()) GTEST_SKIP() << "no full disk to write to: " << sin_lleno;
  const struct {
    int tipo;
    const char* caja;
  } casos[] = {{TIPO_SQL, "No se puede exportar a SQL"}, {TIPO_XLS, "No se puede exportar a Excel"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caja);
    host().Clear();
    HEXPORT h;
    h.tablas_exportar = 0xF;
    h.sobreescribir = 0;  // appended: the device itself is never replaced
    h.path_export = lleno.string();
    for (NODO_AJUSTE* a : {f1, f2, f3, e1, t1, l1}) a->seleccionado = true;
    if (c.tipo == TIPO_SQL) {
      ExportaAjustesSQL(ld->p_grp_ajs, &h, c.tipo);
    } else {
      ExportaAjustesXLS(ld->p_grp_ajs, &h, c.tipo);
    }
    const Textos cajas = TextosCajas();
    ASSERT_FALSE(cajas.empty());
    EXPECT_EQ(cajas.back(), c.caja);
  }
}

// ---- text ------------------------------------------------------------------

// The dialog gets the remembered widths and the columns; its answer sets the
// widths: a text longer than its cell is cut with '*' as its last
// character, every cell is padded (in characters of the file), reals lose
// their trailing zeros, enumerations are numbers when the user asks.
TEST_F(ListadosXLS, TheTextListingHasTheWidthsTheUserChose) {
  host().QueueTextListingAnswer({12, 6, false});
  HEXPORT h = Peticion("ajustes.txt", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_TXT);
  const auto peticiones = host().text_listing_requests();
  ASSERT_EQ(peticiones.size(), 1u);
  EXPECT_EQ(peticiones[0].text_width, 32);
  EXPECT_EQ(peticiones[0].table_width, 8);
  EXPECT_TRUE(peticiones[0].enums_as_text);
  EXPECT_EQ(peticiones[0].columns, 3);
  EXPECT_EQ(h.ancho_texto, 12);
  EXPECT_EQ(h.ancho_tabla, 6);
  EXPECT_EQ(h.enumerados_texto, 0);

  const Textos lineas = LineasWindows(h.path_export);
  ASSERT_GE(lineas.size(), 6u);
  EXPECT_EQ(lineas[3], "Texto        Tabla* Tabla* Tabla* ");
  EXPECT_EQ(lineas[4], "Ajustes     ");
  EXPECT_EQ(lineas[5], "|Protección ");
  const Textos filas(lineas.begin() + 6, lineas.end());
  EXPECT_EQ(filas, (Textos{
                       "||--Distanc* 1.5    xxxxxx xxxxxx ",
                       "||--Alcance  xxxxxx 2.25   10     ",
                       "||--Tiempo   xxxxxx 3      ****** ",
                       "||--Modo     2      xxxxxx xxxxxx ",
                       "||--Titular  O'Bri* xxxxxx xxxxxx ",
                       "||--Lógica   ",
                   }));
}

// Cancel writes nothing; OK is remembered for the next listing.
TEST_F(ListadosXLS, TheTextDialogsChoiceIsRememberedAndCancelStops) {
  host().QueueTextListingCancel();
  HEXPORT h = Peticion("cancelado.txt", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &h, TIPO_TXT);
  EXPECT_FALSE(fs::exists(h.path_export));

  host().QueueTextListingAnswer({40, 10, false});
  HEXPORT otra = Peticion("primero.txt", 0xF);
  ExportaAjustesXLS(ld->p_grp_ajs, &otra, TIPO_TXT);
  host().QueueTextListingCancel();
  ExportaAjustesXLS(ld->p_grp_ajs, &otra, TIPO_TXT);
  const auto peticiones = host().text_listing_requests();
  ASSERT_EQ(peticiones.size(), 3u);
  EXPECT_EQ(peticiones[2].text_width, 40);
  EXPECT_EQ(peticiones[2].table_width, 10);
  EXPECT_FALSE(peticiones[2].enums_as_text);
}

// ---- marks and term counts -------------------------------------------------

TEST_F(ListadosAjustes, AGroupHasAMarkWhenItOrAGroupBelowHoldsOne) {
  GRUPO_AJUSTES* sub = prueba::GrupoAju(ld, grp, "AJS\\G\\S");
  NODO_AJUSTE* a = prueba::Ajuste(ld, sub, "S1", DBOOL, false);
  Registro<ADIC_BOOL>(a, 1);
  for (NODO_AJUSTE* n : {f1, f2, f3, e1, b1, t1, l1, n1}) n->seleccionado = false;
  EXPECT_FALSE(HayAjusteMarcado(ld->p_grp_ajs));
  a->seleccionado = true;
  EXPECT_TRUE(HayAjusteMarcado(ld->p_grp_ajs));
  EXPECT_TRUE(HayAjusteMarcado(grp));
  a->seleccionado = false;
  sub->visitado = true;
  EXPECT_TRUE(HayAjusteMarcado(grp));
  EXPECT_FALSE(HayAjusteMarcado(nullptr));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
