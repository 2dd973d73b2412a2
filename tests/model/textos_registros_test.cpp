/*
 * Checks how numeric records of a protective-relay style device become text: names of magnitudes,
 * signals and events, formatted values, units, tree paths, and the deletion of a recording's
 * files. The main fixture writes a small language on disk and starts the program's translator from
 * it, then loads a second translator for one device and fills that device's tables by hand. Tests
 * then call the free functions with that device and compare exact strings, so precedence between
 * the two sources and the device's own tables shows up as a different text. Problems reported by
 * the code land in the host's message boxes, which tests read back, often after first requiring
 * that there were none. A derived fixture adds setting and status trees for the path tests, while
 * the file tests need only the temporary folder of the common base.
 */
#include "model/textos_registros.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "model/sesion_ext.h"
#include "platform/key_state.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::AlgunaContiene;
using prueba::Copia;

// Infinity and NaN are kept apart because they print differently: the tests expect four asterisks
// for an infinity of either sign and five for a NaN.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Magnitude numbers of the test device.
constexpr int32_t kTension = 0x0123;     // float, V/kV ranges
constexpr int32_t kCorriente = 0x0124;   // float, unit without ranges
constexpr int32_t kAngulo = 0x0125;      // float of class 'A'
constexpr int32_t kContador = 0x0126;    // integer, factor 0.5
constexpr int32_t kTipoFalta = 0x0127;   // integer with options, 6 decimals
constexpr int32_t kEstado = 0x0128;      // float with options
constexpr int32_t kDistancia = 0x0129;   // distance, 3 decimals
constexpr int32_t kNula = 0x012A;        // class 'Z'
constexpr int32_t kMala = 0x012B;        // a type no magnitude has
constexpr int32_t kPorcentaje = 0x012C;  // "%d" as its name and unit
constexpr int32_t kSinRegistro = 0x0200;

// Records hold a magnitude as a bare 32-bit word whose meaning depends on the magnitude's type.
// The two overloads let a test write either kind by its value: 1.0f becomes 0x3F800000, which a
// little-endian dump shows as 0000803f.
uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// The cast keeps the two's complement pattern, so -2 becomes 0xFFFFFFFE and is dumped as feffffff.
uint32_t Bits(int32_t i) {
  return static_cast<uint32_t>(i);
}

// One row of the device's magnitude table in a form that can be written as a literal. SetUp copies
// it into a REC_MAG, whose texts are fixed arrays and whose options are a separate allocation.
struct DefMag {
  int32_t num;
  int32_t tipo;
  char clase;
  float factor;
  int32_t decs;
  const char* unidades;
  std::vector<std::pair<int32_t, const char*>> opciones;
  // Last and with a default, so that rows leave it out; only kNula gives its record a text of its
  // own.
  const char* texto = "";
};

// The program's language: its data file gives the texts a device's own table
// does not have.
const char* const kDatosGlobales =
    "0\n"
    "3\n"
    "0x0130, 1, \"Frecuencia global\"\n"
    "0x0131, 2, \"\"\n"
    "0x0132, 3, \"Texto global\"\n"
    "1\n"
    "0x0600, 1, \"Suceso global\"\n"
    "1\n"
    "8, 0, \"Señal global\"\n";

// The device's own texts (a profile's texts block).
const char* const kDatosEquipo =
    "1\n"
    "1, \"grados\", \"degrees\"\n"
    "12\n"
    "0x0123, 1, \"Tensión fase A\"\n"
    "0x0124, 2, \"Corriente\"\n"
    "0x0125, 3, \"Ángulo\"\n"
    "0x0126, 4, \"Contador\"\n"
    "0x0127, 5, \"Tipo de falta\"\n"
    "0x0128, 6, \"Estado\"\n"
    "0x0129, 7, \"Distancia\"\n"
    "0x012A, 8, \"Traducida de la nula\"\n"
    "0x012C, 9, \"%d\"\n"
    "0x0131, 10, \"a <<<< b\"\n"
    "0x0132, 11, \"x <<<< y\"\n"
    "0x0133, 12, \"100 %% útil\"\n"
    "3\n"
    "0x0500, 1, \"Disparo\"\n"
    "0x0501, 2, \"Arranque\"\n"
    "0x0503, 3, \"\"\n"
    "3\n"
    "5, 0, \"Disparo general\"\n"
    "6, 0, \"\"\n"
    "7, 0, \"LARGO\"\n";

// Owns the translator and the unit list that the device merely points to, together with the
// configuration behind the program's language. The device is built in SetUp and must let go of
// those borrowed pointers before it is freed.
class TextosRegistros : public prueba::PruebaConEntorno {
 protected:
  // The order matters: the configuration supplies the language paths, the files must exist before
  // InicTraductor reads them, and the device comes last because it points to the translator loaded
  // just before it.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    // The index file names language 9 and its two files. The same number is selected with
    // SetIdioma and checked through IdiomaActual, so a change to one needs the others changed too.
    prueba::EscribeWindows(cfg.GetPathIdiomas(),
                           "00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "entorno_en.txt", "0\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "datos_en.txt", kDatosGlobales);
    cfg.SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));
    ASSERT_EQ(IdiomaActual(), 9);

    std::string datos = kDatosEquipo;
    std::string largo;
    // Each "ñ" takes two bytes in UTF-8, so signal 7 gets 200 characters in 400 bytes. A limit
    // counted in bytes and one counted in characters then give different cuts.
    for (int i = 0; i < 200; ++i) largo += "ñ";
    // If the placeholder were missing from the data, find would give npos and replace would throw,
    // so the test cannot run on with the short text.
    datos.replace(datos.find("LARGO"), 5, largo);
    CFlujoTexto f;
    f.AbreBytes(datos, "equipo");
    int linea = 1;
    // The streamed message is evaluated only when the assertion fails; it shows the first box,
    // where the loader explains what it rejected.
    ASSERT_TRUE(traductor_.LeeFicheroDatos(f, linea)) << (host().boxes().empty() ? "" : host().boxes()[0].text);

    ld = CreaLD();
    ASSERT_NE(ld, nullptr);
    // Borrowed pointers to members of the fixture. TearDown clears both before LiberaLD.
    ld->p_traductor = &traductor_;
    ld->p_unidades = &unidades_;
    ld->tipo_equipo = TIPO_KVE;
    Copia(ld->nombre, "001-AKVE3000");
    Copia(ld->matricula_equipo, "AKVE3000A");
    const DefMag mags[] = {
        {kTension, MFLOAT, 'M', 1.0f, 2, "V", {}},
        {kCorriente, MFLOAT, 'M', 1.0f, 1, "A", {}},
        {kAngulo, MFLOAT, 'A', 1.0f, 2, "grados", {}},
        {kContador, MENTERO, 'M', 0.5f, 2, "V", {}},
        {kTipoFalta, MENTERO, 'M', 1.0f, 6, "", {{0, "Ninguna"}, {1, "Fase A"}}},
        {kEstado, MFLOAT, 'M', 1.0f, 2, "V", {{2, "Dos"}, {INT_MIN, "Mínimo"}}},
        {kDistancia, MFLOAT_DIST, 'M', 100.0f, 3, "%%", {}},
        {kNula, MFLOAT, 'Z', 1.0f, 2, "V", {}, "Magnitud nula"},
        {kMala, 95, 'M', 1.0f, 2, "V", {}},
        {kPorcentaje, MFLOAT, 'M', 1.0f, 2, "%d", {}},
    };
    // Taken from the array itself, so a row added to mags needs no count changed.
    ld->n_rec_mags = static_cast<int32_t>(std::size(mags));
    ld->p_rec_mags = NuevoRegistro<REC_MAG>(std::size(mags));
    for (std::size_t i = 0; i < std::size(mags); ++i) {
      REC_MAG& m = ld->p_rec_mags[i];
      const DefMag& d = mags[i];
      m.num_univ = d.num;
      m.tipo_mag = d.tipo;
      m.mod_arg = d.clase;
      m.factor = d.factor;
      m.num_decs = d.decs;
      Copia(m.unidades, d.unidades);
      Copia(m.texto, d.texto);
      m.num_ops = static_cast<int32_t>(d.opciones.size());
      // A magnitude without options gets a null pointer and a count of zero.
      m.p_ops = m.num_ops > 0 ? NuevoRegistro<OPCION_MAG>(d.opciones.size()) : nullptr;
      for (int32_t k = 0; k < m.num_ops; ++k) {
        m.p_ops[k].valor = d.opciones[k].first;
        Copia(m.p_ops[k].texto, d.opciones[k].second);
      }
    }
    // Event 0x0500 is also in the device's translator as "Disparo", so the text returned tells
    // which source won. Event 0x0502 is present with an empty text, which is a different case from
    // being absent.
    const TIPO_SUCESO sucesos[] = {{0x0500, "Disparo de la tabla"}, {0x0502, ""}};
    ld->n_tipos_sucesos = 2;
    ld->p_tipos_sucesos = NuevoRegistro<TIPO_SUCESO>(2);
    std::memcpy(ld->p_tipos_sucesos, sucesos, sizeof sucesos);
  }

  void TearDown() override {
    // Key state is reached through a free function and not through the fixture, so keys held by a
    // test that ended early would otherwise still be down for the next one.
    platform::DefaultKeyState().ReleaseAll();
    // TearDown also runs when an assertion stopped SetUp halfway, and then there may be no device
    // yet.
    if (ld != nullptr) {
      ld->p_traductor = nullptr;
      ld->p_unidades = nullptr;
      LiberaLD(ld);
    }
    // Undone in the reverse order of SetUp: the device first, then the configuration, then the
    // base environment.
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  // Builds one unit with its ranges in ascending factor. The value-initialised record starts with
  // num_tramos at 0, which then serves as the write index; the list must fit the record's array.
  static UNIDAD_TRAMOS Unidad(std::initializer_list<std::pair<const char*, float>> tramos) {
    UNIDAD_TRAMOS u{};
    for (const auto& [nombre, factor] : tramos) {
      tramo_unidad& t = u.tramos[u.num_tramos++];
      Copia(t.nombre, nombre);
      Copia(t.texto, nombre);
      t.factor = factor;
    }
    return u;
  }

  // Starts from a text that no name can equal, so a call that returns without writing is caught by
  // the comparison.
  std::string Nombre(int32_t num, bool sin_prefijo, bool* resultado = nullptr) {
    std::string texto = "sin escribir";
    const bool r = DameTextoMagnitudUniv(ld, &texto, num, sin_prefijo);
    if (resultado != nullptr) *resultado = r;
    return texto;
  }

  LOGICAL_DEVICE* ld = nullptr;

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
  TablaTraducciones traductor_{true};
  // Declared before unidades_, which is built from it, because members are initialised in
  // declaration order. Only "V" has ranges, so 2500 turns into 2.50 with scale 1000 for volts,
  // while amperes keep 2500.
  UNIDAD_TRAMOS tramos_[1] = {Unidad({{"V", 1.0f}, {"kV", 1000.0f}})};
  LISTA_UNIDADES unidades_{1, tramos_};
};

TEST_F(TextosRegistros, MagnitudeNamesComeFromTheDeviceThenTheProgram) {
  struct Caso {
    int32_t num;
    bool sin_prefijo;
    const char* esperado;
    bool resultado;
  };
  // Number 0x0131 passes through both sources: the device's text holds "<<<<" and is refused, then
  // the program's entry exists but is empty, hence the message with 305, the decimal form of
  // 0x0131. Number 0x0132 is refused in the same way and finds a usable program text. The row for
  // kNula returns false even though the device's translator has a text for it.
  const Caso casos[] = {
      {kTension, false, "0X0123, Tensión fase A", true},
      {kTension, true, "Tensión fase A", true},
      // A class 'Z' magnitude keeps the text of its own record.
      {kNula, true, "Magnitud nula", false},
      {kNula, false, "0X012A, Magnitud nula", false},
      // Texts from files are never formats.
      {kPorcentaje, true, "%d", true},
      {0x0133, true, "100 % útil", true},
      // The program's texts when the device has none, or one holding "<<<<".
      {0x0130, true, "Frecuencia global", true},
      {0x0132, true, "Texto global", true},
      {0x0131, true, "num_mag_univ=305 existe pero está vacía", true},
      {0x0777, false, "0X0777, <<<<(ausente)SA=0X000777>>>>", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.num);
    // Starts as the opposite of what is expected, so a result that was not written fails the
    // second check.
    bool r = !c.resultado;
    EXPECT_EQ(Nombre(c.num, c.sin_prefijo, &r), c.esperado);
    EXPECT_EQ(r, c.resultado);
  }

  // A static switch of the class, not a property of one table, so it has to be switched off again
  // or later tests would see the "=(sa_0123)" mark in their names.
  TablaTraducciones::FijaMarcaTraduccion(true);
  EXPECT_EQ(Nombre(kTension, false), "0X0123, =(sa_0123)Tensión fase A");
  TablaTraducciones::FijaMarcaTraduccion(false);
  EXPECT_TRUE(host().boxes().empty());
}

// Signal 5 comes from the device, 8 only from the program, and 9 from neither. Signal 6 exists
// with an empty text and gets a message with its number in place of a blank.
TEST_F(TextosRegistros, SignalNamesAreCleanedAndCut) {
  EXPECT_EQ(DameTextoSenialUniv(ld, 5, false), "0X0005, Disparo general");
  EXPECT_EQ(DameTextoSenialUniv(ld, 5, true), "Disparo general");
  // 127 of the 200 characters remain, that is 254 bytes, so the cut falls on a character boundary.
  std::string cortado;
  for (int i = 0; i < 127; ++i) cortado += "ñ";
  EXPECT_EQ(DameTextoSenialUniv(ld, 7, true), cortado);  // 127 characters, whatever their bytes
  EXPECT_EQ(DameTextoSenialUniv(ld, 6, true), "num_senial_univ=6 existe pero está vacía");
  EXPECT_EQ(DameTextoSenialUniv(ld, 8, true), "Señal global");
  EXPECT_EQ(DameTextoSenialUniv(ld, 9, true), "<<<<(ausente)SD=0X000009 >>>>");
  TablaTraducciones::FijaMarcaTraduccion(true);
  EXPECT_EQ(DameTextoSenialUniv(ld, 5, true), "=(sd_0005)Disparo general");
  TablaTraducciones::FijaMarcaTraduccion(false);
}

// The device's event table is asked first, then its translator, then the program's. An empty text
// gives a different message by source: 0x0502 (1282) is empty in the table and 0x0503 (1283) in
// the translator.
TEST_F(TextosRegistros, EventTextsComeFromTheEventTableThenTheTranslators) {
  struct Caso {
    int32_t num;
    const char* esperado;
  };
  const Caso casos[] = {
      {0x0500, "Disparo de la tabla"},
      {0x0502, "(vacio)->num_suc=1282"},
      {0x0501, "Arranque"},
      {0x0600, "Suceso global"},
      {0x0503, "(vacío, NO ausente)->num_suc=1283,0x0503"},
  };
  for (const Caso& c : casos) {
    // Both functions must agree for each number, so the same expected text serves the two.
    EXPECT_EQ(DameTextoSuceso(ld, c.num), c.esperado) << c.num;
    EXPECT_EQ(DameTextoSucesoLD(ld, c.num), c.esperado) << c.num;
  }
}

// A converted record gives the event's name; one with convertido at 0 gives a line with its raw
// numbers, since its event number is not looked up.
TEST_F(TextosRegistros, EventRecordsAndTheirDiagnosticLines) {
  SUCESO_REG reg{};
  reg.convertido = 1;
  reg.num_suc = 0x0501;
  // With -1 the position is left out of the dump, while 5 appears further down as
  // "posic_ac_des=05".
  reg.posic_ac_des = -1;
  reg.n_mags = 2;
  reg.mags[0] = {kTension, Bits(1.0f)};
  reg.mags[1] = {kContador, Bits(int32_t{-2})};
  EXPECT_EQ(DameTextoSucesoRegistro(ld, reg), "Arranque");
  // Magnitude numbers are dumped in decimal (0x0123 is 291) and values as their bytes in memory
  // order, so 1.0f reads 0000803f.
  EXPECT_EQ(VuelcaSucesoRegistro(reg), "num_suc=001281,0x0501, n_mags=2|0:nº=291,fb=0000803f|1:nº=294,fb=feffffff");

  reg.convertido = 0;
  reg.num_suc = 12;
  reg.posic_ac_des = 5;
  reg.n_mags = 0;
  EXPECT_EQ(DameTextoSucesoRegistro(ld, reg), "<<< NC, num_suc=000012, posic_ac_des=05 >>>");
  EXPECT_EQ(VuelcaSucesoRegistro(reg), "!!NC, num_suc=000012,0x000c, posic_ac_des=05, n_mags=0");

  // A count beyond the record's room dumps the room and no further.
  reg.n_mags = 1000;
  // The record has room for 16 entries, so the dump prints the false count as it stands but ends
  // with index 15.
  const std::string volcado = VuelcaSucesoRegistro(reg);
  EXPECT_NE(volcado.find("n_mags=1000|0:"), std::string::npos);
  EXPECT_NE(volcado.find("|15:"), std::string::npos);
  EXPECT_EQ(volcado.find("|16:"), std::string::npos);

  // Only the exact value 1 gives the mark; 2 counts as unmarked although it is not zero.
  EXPECT_EQ(TextoMarcaRegistro(1), "#");
  EXPECT_EQ(TextoMarcaRegistro(0), " ");
  EXPECT_EQ(TextoMarcaRegistro(2), " ");
}

// Values are looked up by magnitude number within the event, then given factor, decimals, option
// text and unit from the device's record. With the factor 0.5, the integer 7 becomes "3.50 V".
TEST_F(TextosRegistros, EventMagnitudeValues) {
  SUCESO_REG reg{};
  reg.convertido = 1;
  const MAG_SUCESO mags[] = {{kTension, Bits(1234.5f)}, {kContador, Bits(int32_t{7})}, {kTipoFalta, Bits(int32_t{1})},
                             {kEstado, Bits(2.0f)},     {kCorriente, Bits(kInf)},     {kAngulo, Bits(kNaN)},
                             {kDistancia, Bits(0.5f)},  {kPorcentaje, Bits(3.0f)}};
  reg.n_mags = static_cast<int32_t>(std::size(mags));
  std::copy(std::begin(mags), std::end(mags), reg.mags);

  struct Caso {
    int32_t num;
    bool formateado;
    bool con_unidad;
    const char* esperado;
  };
  // A number with no record in the device is reported by its number before the event is searched,
  // which sets it apart from kNula, known to the device but not carried by the event. Unformatted
  // output is the bytes alone: 1234.5f is 0x449A5000 and reads 00509a44, with no unit although one
  // was asked for.
  const Caso casos[] = {
      {kSinRegistro, true, true, "<<num_mag=512>>"},
      {kNula, true, true, "***"},  // a magnitude the event does not carry
      {kTension, false, true, "00509a44"},
      {kTension, true, false, "1234.50"},
      {kTension, true, true, "1234.50 V"},
      {kContador, true, true, "3.50 V"},
      {kTipoFalta, true, true, "Fase A"},  // an option text takes no unit
      {kEstado, true, true, "Dos"},
      {kCorriente, true, true, "**** A"},
      {kAngulo, true, true, "***** degrees"},
      {kPorcentaje, true, true, "3.00 %d"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(FormateaMagnitudSuceso(ld, c.num, reg, c.formateado, c.con_unidad), c.esperado) << c.num;
  }
  EXPECT_TRUE(host().boxes().empty());

  // Distances are not event values.
  EXPECT_EQ(FormateaMagnitudSuceso(ld, kDistancia, reg, true, true), "");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "FALSE"));

  // A count beyond the record's room is never read past it.
  reg.n_mags = -3;
  EXPECT_EQ(FormateaMagnitudSuceso(ld, kTension, reg, true, true), "***");
  reg.n_mags = 500;
  EXPECT_EQ(FormateaMagnitudSuceso(ld, kTension, reg, true, false), "1234.50");
}

// Here the unit flag scales the number by the unit's range and hands the scale back, without
// adding the unit to the text: 2500 volts gives "2.50" and 1000.
TEST_F(TextosRegistros, FaultMagnitudeValues) {
  struct Caso {
    int32_t tipo_equipo;
    int32_t num;
    uint32_t valor;
    bool con_unidad;
    const char* esperado;
    double escala;
  };
  // Distances are a fraction multiplied by the factor 100: 0.25 gives 25.000, while -0.1 and 1.5
  // fall outside 0 to 100 and give "< 0" and "> 100". The kEstado rows work against the option
  // whose value is INT_MIN: on x86 a conversion of infinity, NaN or 3e9 to a 32-bit integer yields
  // just that number, so without a range check those values would all read "Mínimo". Only
  // -2147483648 itself may match it.
  const Caso casos[] = {
      {TIPO_KVE, kSinRegistro, 0x1234, true, "00001234", 1},
      {TIPO_KVE, kContador, Bits(int32_t{-7}), true, "-3.50", 1},
      {TIPO_KVE, kTipoFalta, Bits(int32_t{1}), true, "Fase A", 1},
      {TIPO_KVE, kTipoFalta, Bits(int32_t{26}), true, "!!0X=1a¡¡", 1},
      {TIPO_KVE, kDistancia, Bits(-0.1f), true, "< 0", 1},
      {TIPO_KVE, kDistancia, Bits(1.5f), true, "> 100", 1},
      {TIPO_KVE, kDistancia, Bits(0.25f), true, "25.000", 1},
      {TIPO_KVE, kTension, Bits(1.5e10f), false, "1.500000e+10", 1},
      {TIPO_KVE, kTension, Bits(1500.0f), false, "1500.00", 1},
      {TIPO_KVE, kTension, Bits(2500.0f), true, "2.50", 1000},
      {TIPO_KVE, kCorriente, Bits(2500.0f), true, "2500.0", 1},  // a unit without ranges
      {TIPO_KVE, kEstado, Bits(2.7f), true, "Dos", 1},           // options match the value cut to an integer
      {TIPO_KVE, kEstado, Bits(3.0f), false, "3.00", 1},
      // A value that is not finite, or beyond 32 bits, matches no option.
      {TIPO_KVE, kEstado, Bits(kInf), true, "****", 1},
      {TIPO_KVE, kEstado, Bits(-kInf), true, "****", 1},
      {TIPO_KVE, kEstado, Bits(kNaN), true, "*****", 1},
      {TIPO_KVE, kEstado, Bits(3.0e9f), false, "3.000000e+09", 1},
      {TIPO_KVE, kEstado, Bits(-3.0e9f), false, "-3.000000e+09", 1},
      {TIPO_KVE, kEstado, Bits(-2147483648.0f), false, "Mínimo", 1},
      // A whole turn of an angle is no value on these devices.
      {TIPO_SEF, kAngulo, Bits(360.0f), true, "****", 1},
      {TIPO_XUM, kAngulo, Bits(360.05f), true, "****", 1},
      {TIPO_KVE, kAngulo, Bits(360.0f), true, "360.00", 1},
      {TIPO_SEF, kTension, Bits(360.0f), false, "360.00", 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.esperado);
    // The device type is changed row by row because the 360 degree rule depends on it, as well as
    // on the magnitude being of class 'A'.
    ld->tipo_equipo = c.tipo_equipo;
    // A scale of -1 is not a possible answer, so the check proves the scale is written even when
    // it is just 1.
    double escala = -1;
    EXPECT_EQ(FormateaValorMagnitudFalta(ld, c.num, c.valor, c.con_unidad, &escala), c.esperado);
    EXPECT_EQ(escala, c.escala);
  }
  // The scale is optional: a null pointer is accepted and the text is the same.
  EXPECT_EQ(FormateaValorMagnitudFalta(ld, kTension, Bits(1.0f), true, nullptr), "1.00");
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(FormateaValorMagnitudFalta(ld, kMala, 0, true, nullptr), "");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "FALSE"));
}

// Raw values take neither factor, decimals nor unit: the distance stays 0.25 and the counter stays
// -9. A number without a record is read as an integer.
TEST_F(TextosRegistros, RawMagnitudeValues) {
  EXPECT_EQ(FormateaValorMagnitudUniv(ld, kTension, Bits(1.5f)), "1.500000");
  EXPECT_EQ(FormateaValorMagnitudUniv(ld, kDistancia, Bits(0.25f)), "0.250000");
  EXPECT_EQ(FormateaValorMagnitudUniv(ld, kContador, Bits(int32_t{-9})), "-9");
  EXPECT_EQ(FormateaValorMagnitudUniv(ld, kSinRegistro, Bits(int32_t{77})), "77");
  EXPECT_TRUE(host().boxes().empty());
  EXPECT_EQ(FormateaValorMagnitudUniv(ld, kMala, 1), "");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "FALSE"));
}

// Each entry has up to four magnitude numbers, filled up with -1, then its minimum and its
// maximum. An entry is found by its whole list: the first two both start with kTension, so
// comparing only the first number would return the wrong pair.
TEST_F(TextosRegistros, HistoricalValues) {
  HISTORICO_REG reg{};
  reg.n_meds = 3;
  reg.meds[0] = {{kTension, -1, -1, -1}, 1.0f, 2.0f};
  reg.meds[1] = {{kTension, kDistancia, kTipoFalta, -1}, 0.125f, 10.5f};
  reg.meds[2] = {{kCorriente, -1, -1, -1}, kNaN, kInf};
  reg.meds[3] = {{kAngulo, -1, -1, -1}, 5.0f, 6.0f};  // beyond n_meds
  const int32_t tension[4] = {kTension, -1, -1, -1};
  const int32_t grupo[4] = {kTension, kDistancia, kTipoFalta, -1};
  const int32_t corriente[4] = {kCorriente, -1, -1, -1};
  const int32_t angulo[4] = {kAngulo, -1, -1, -1};

  // This function gets no device, so it cannot look up decimals; it prints the maximum with two,
  // padded to eight places. The asterisks are not padded.
  EXPECT_EQ(FormateaValorHistorico(reg, tension), "    2.00");
  EXPECT_EQ(FormateaValorHistorico(reg, angulo), "****");

  std::string max, min;
  // The most decimals of the float magnitudes: 3 of the distance, not the
  // integer's 6.
  FormateaMagnitudesHistorico(ld, &max, &min, reg, grupo, true);
  EXPECT_EQ(max, "  10.500");
  EXPECT_EQ(min, "   0.125");
  FormateaMagnitudesHistorico(ld, &max, &min, reg, corriente, true);
  EXPECT_EQ(max, "****");
  EXPECT_EQ(min, "*****");
  // Unformatted, the maximum is preceded by the four magnitude numbers in hexadecimal and the
  // minimum has its bytes alone.
  FormateaMagnitudesHistorico(ld, &max, &min, reg, tension, false);
  EXPECT_EQ(max, "(123),(ffffffff),(ffffffff),(ffffffff),00000040");
  EXPECT_EQ(min, "0000803f");
  FormateaMagnitudesHistorico(ld, &max, &min, reg, angulo, true);
  EXPECT_EQ(max, "****");
  EXPECT_EQ(min, "****");
  EXPECT_TRUE(host().boxes().empty());

  // An entry that includes a type neither integer nor float is reported, yet still formatted with
  // the decimals of the magnitudes that can be used, here the 2 of kTension.
  reg.meds[0].num_mags[1] = kMala;
  const int32_t con_mala[4] = {kTension, kMala, -1, -1};
  FormateaMagnitudesHistorico(ld, &max, &min, reg, con_mala, true);
  EXPECT_EQ(max, "    2.00");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_mag->tipo_mag == MENTERO || p_mag->tipo_mag == MFLOAT"));

  // A count beyond the record's room is never read past it.
  reg.n_meds = 99;
  // Entry 3 lies past the earlier count of 3 but inside the record's room, so with the count
  // limited to that room it is now found.
  EXPECT_EQ(FormateaValorHistorico(reg, angulo), "    6.00");
}

// Unit names go through the device's translator ("grados" becomes "degrees") and "%%" is reduced
// to "%", while "%d" comes out as it is. The value only picks the range.
TEST_F(TextosRegistros, UnitTexts) {
  struct Caso {
    int32_t num;
    float valor;
    const char* esperado;
  };
  const Caso casos[] = {
      {kTension, 1.0f, "V"},         {kTension, 2500.0f, "kV"},   {kCorriente, 2500.0f, "A"},
      {kAngulo, 1.0f, "degrees"},    {kDistancia, 1.0f, "%"},     {kPorcentaje, 1.0f, "%d"},
      {kSinRegistro, 1.0f, "*"},
  };
  for (const Caso& c : casos) EXPECT_EQ(DameTextoUnidadMagnitud(ld, c.num, 0, c.valor), c.esperado) << c.num;

  // Lists end with -1. These three differ in type and factor but share the unit name, and only the
  // name decides whether there is a common unit.
  const int32_t iguales[] = {kTension, kContador, kEstado, -1};
  const int32_t distintas[] = {kTension, kCorriente, -1};
  const int32_t sin_registro[] = {kTension, kSinRegistro, -1};
  const int32_t quinto_distinto[] = {kTension, kContador, kEstado, kTension, kCorriente, -1};
  EXPECT_EQ(DameTextoUnidadMagnitudes(ld, iguales), "V");
  EXPECT_EQ(DameTextoUnidadMagnitudes(ld, distintas), "***");
  EXPECT_EQ(DameTextoUnidadMagnitudes(ld, sin_registro), "***");
  EXPECT_EQ(DameTextoUnidadMagnitudes(ld, quinto_distinto), "V");  // only four are compared

  // The class 'Z' magnitude in the middle is left out of the names and does not spoil the common
  // unit.
  const int32_t con_nula[] = {kTension, kNula, kContador, -1};
  EXPECT_EQ(TextoListaMagnitudesHistorico(ld, con_nula), "(Tensión fase A,Contador) V");
  EXPECT_EQ(TextoListaMagnitudesHistorico(ld, distintas), "(Tensión fase A,Corriente) ***");
  EXPECT_EQ(TextoMagnitudesHistorico(ld, con_nula), "Tensión fase A\nContador\nV");
  EXPECT_EQ(TextoMagnitudConUnidad(ld, kAngulo), "Ángulo (degrees)");
  EXPECT_EQ(TextoMagnitudConUnidad(ld, kPorcentaje), "%d (%d)");
  EXPECT_TRUE(host().boxes().empty());

  // Without a unit list the unit name stands, reported.
  ld->p_unidades = nullptr;
  EXPECT_EQ(DameTextoUnidadMagnitud(ld, kTension, 0, 2500.0f), "V");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_unidades != NULL"));
}

// Adds two trees to the device: settings AJS, G1, G2 with A1 at the bottom and A0 right under the
// root, and status EST, MEDS with IA, and below MEDS two long groups leading to IB. The nodes hang
// from the device, so no further TearDown is needed.
class PathsRegistros : public TextosRegistros {
 protected:
  void SetUp() override {
    TextosRegistros::SetUp();
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    GRUPO_AJUSTES* g1 = prueba::GrupoAju(ld, ld->p_grp_ajs, "G1");
    Copia(g1->texto_agr, "group 1 text");
    GRUPO_AJUSTES* g2 = prueba::GrupoAju(ld, g1, "G2");
    Copia(g2->texto_agr, "group 2 text");
    ajuste = prueba::AjusteFloat(ld, g2, "A1", false);
    Copia(ajuste->texto, "setting text");
    ajuste_raiz = prueba::AjusteFloat(ld, ld->p_grp_ajs, "A0", false);
    Copia(ajuste_raiz->texto, "bajo la raíz");

    ld->p_grp_est = prueba::GrupoEst(ld, nullptr, "EST");
    Copia(ld->p_grp_est->texto_agr, "Estado");
    GRUPO_ESTADO* e1 = prueba::GrupoEst(ld, ld->p_grp_est, "MEDS");
    Copia(e1->texto_agr, "Medidas");
    estado = prueba::EstadoFloat(ld, e1, "IA");
    Copia(estado->texto, "Corriente A");
    // Two groups of 63 two-byte characters: their path does not fit a row.
    std::string largo;
    for (int i = 0; i < 63; ++i) largo += "ñ";
    grupo_largo = prueba::GrupoEst(ld, e1, "LARGO1");
    Copia(grupo_largo->texto_agr, largo.c_str());
    GRUPO_ESTADO* e3 = prueba::GrupoEst(ld, grupo_largo, "LARGO2");
    Copia(e3->texto_agr, largo.c_str());
    estado_largo = prueba::EstadoFloat(ld, e3, "IB");
    // Must come after the last node is added: rows refer to elements by their index in this flat
    // list, which is also what Indice searches.
    IniciaListaAgrEst(ld->p_grp_est);
  }

  // Finds the list position of a group or element by its address. An absent one gives -2, because
  // -1 already means a row without a status element.
  int32_t Indice(const void* p) const {
    for (int32_t i = 0; i < ld->p_grp_est->lista.num_elems; ++i) {
      if (ld->p_grp_est->lista.p_elems[i].p == p) return i;
    }
    return -2;
  }

  NODO_AJUSTE* ajuste = nullptr;
  NODO_AJUSTE* ajuste_raiz = nullptr;
  GRUPO_ESTADO* grupo_largo = nullptr;
  NODO_ESTADO* estado = nullptr;
  NODO_ESTADO* estado_largo = nullptr;
};

// The root's text is not part of a path. A setting directly under the root still gets its path,
// but the level check reports it.
TEST_F(PathsRegistros, PathsRunFromTheFirstLevelDown) {
  EXPECT_EQ(DamePathAjuste(ajuste), "\\group 1 text\\group 2 text\\setting text");
  EXPECT_EQ(DamePathEstado(estado), "\\Medidas\\Corriente A");
  EXPECT_TRUE(host().boxes().empty());

  EXPECT_EQ(DamePathAjuste(ajuste_raiz), "\\bajo la raíz");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_grp_aju->nivel >= 1"));
}

// The row shows the groups above the element and not the element's own text. This row belongs to
// no device, so the test frees it itself.
TEST_F(PathsRegistros, SelectionRowsShowTheGroupsOfTheirStatusElement) {
  auto* fila = NuevoRegistro<FILA_SENIAL>();
  fila->ind_estado = -1;
  PonTextoFilaSeleccionEstado(fila, ld);
  EXPECT_STREQ(fila->texto_estado, "********************");

  fila->ind_estado = Indice(estado);
  PonTextoFilaSeleccionEstado(fila, ld);
  EXPECT_STREQ(fila->texto_estado, "\\Medidas");
  EXPECT_TRUE(host().boxes().empty());

  // A path that does not fit the row is cut, never inside a character.
  fila->ind_estado = Indice(estado_largo);
  PonTextoFilaSeleccionEstado(fila, ld);
  std::string ns;
  for (int i = 0; i < 63; ++i) ns += "ñ";
  // The whole path would take 9 + 126 + 1 + 126 = 262 bytes. Of the last group 61 characters
  // remain, giving 258 bytes; one more would need 260.
  EXPECT_EQ(std::string(fila->texto_estado), "\\Medidas\\" + ns + "\\" + ns.substr(0, 122));
  EXPECT_EQ(std::strlen(fila->texto_estado), 258u);

  // An index that names a group is reported and leaves the row as it was.
  fila->ind_estado = Indice(grupo_largo);
  PonTextoFilaSeleccionEstado(fila, ld);
  EXPECT_EQ(std::strlen(fila->texto_estado), 258u);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_sel_grp_est->grp_o_est == D_ESTADO"));
  std::free(fila);
}

// The function puts the session's name and the device's name in front of the text it receives. A
// text that already starts with a backslash ends up with two.
TEST_F(PathsRegistros, ElementPathsNameTheSessionAndTheDevice) {
  SESION_EXT ses{};
  Copia(ses.nombre_ses, "Subestación A");
  // The session is a local of this test and dies before TearDown frees the device, so the pointer
  // has to be cleared before the end; the last case does that.
  ld->p_ses = &ses;
  std::string path = "\\group 1 text";
  DamePathElemento(ld, &path);
  EXPECT_EQ(path, "\\Subestación A\\001-AKVE3000\\\\group 1 text");

  platform::SettableKeyState& teclas = platform::DefaultKeyState();
  teclas.SetHeld(platform::ModifierKey::kControl, true);
  teclas.SetHeld(platform::ModifierKey::kShift, true);
  path = "Sucesos";
  DamePathElemento(ld, &path);
  EXPECT_EQ(path, "\\Subestación A\\001-AKVE3000\\Sucesos");  // all three keys are needed
  teclas.SetHeld(platform::ModifierKey::kAlt, true);
  path = "Sucesos";
  DamePathElemento(ld, &path);
  EXPECT_EQ(path, "\\Subestación A\\001-AKVE3000[[AKVE3000A]]\\Sucesos");
  teclas.ReleaseAll();

  // At most 255 bytes of the previous text are kept.
  path = std::string(300, 'p');
  DamePathElemento(ld, &path);
  EXPECT_EQ(path, "\\Subestación A\\001-AKVE3000\\" + std::string(255, 'p'));
  // Without a session its name is simply empty, which leaves two backslashes at the start.
  ld->p_ses = nullptr;
  path = "x";
  DamePathElemento(ld, &path);
  EXPECT_EQ(path, "\\\\001-AKVE3000\\x");
}

// Needs only the temporary folder and the recorded boxes of the base, and no device.
class FicherosOscilo : public prueba::PruebaConEntorno {
 protected:
  static void Crea(const fs::path& p) { prueba::EscribeFichero(p, "x"); }
};

// The ".txt" file with the same base name shows that the deletion goes by a fixed set of
// extensions and not by a pattern.
TEST_F(FicherosOscilo, TheThreeFilesOfARecordAreDeleted) {
  const std::string base = (dir() / "osc_001").string();
  for (const char* ext : {".hdr", ".cfg", ".dat"}) Crea(base + ext);
  Crea(base + ".txt");
  BorraFicherosOscilo(base);
  EXPECT_TRUE(host().boxes().empty());
  for (const char* ext : {".hdr", ".cfg", ".dat"}) EXPECT_FALSE(fs::exists(base + ext)) << ext;
  EXPECT_TRUE(fs::exists(base + ".txt"));
}

// A missing ".hdr" passes in silence, whereas a missing ".cfg" or ".dat" is reported. A failure
// with one file does not stop the work on the next.
TEST_F(FicherosOscilo, MissingAndUndeletableFilesAreToldApart) {
  const std::string base = (dir() / "osc_002").string();
  // No ".hdr" and no ".cfg"; a ".dat" that is a folder with something in it
  // cannot be removed.
  fs::create_directories(base + ".dat/dentro");
  BorraFicherosOscilo(base);
  // The comparison is of the whole list, so it also fixes the order of the reports and that
  // nothing is said about the ".hdr".
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{base + ".cfg no existe ??", base + ".dat no se borra"}));
  EXPECT_TRUE(fs::exists(base + ".dat"));

  host().Clear();
  fs::create_directories(base + ".hdr/dentro");
  Crea(base + ".cfg");
  fs::remove_all(base + ".dat");
  BorraFicherosOscilo(base);
  EXPECT_EQ(TextosCajas(), (std::vector<std::string>{base + ".hdr no se borra", base + ".dat no existe ??"}));
  EXPECT_FALSE(fs::exists(base + ".cfg"));
}

TEST_F(FicherosOscilo, ALongBasePathDeletesItsOwnFilesAndNothingElse) {
  // A 298-byte base: its file names cut to 299 bytes would all be base + ".".
  fs::path carpeta = dir() / std::string(150, 'd');
  // The 1 stands for the separator. With a 191-byte folder the name gets 298 - 191 - 1 = 106
  // bytes.
  const std::size_t resto = 298 - carpeta.string().size() - 1;
  // Keeps the name within the usual 255-byte limit of a path component. It also catches a
  // temporary folder that is too long, because the unsigned subtraction would then wrap to a huge
  // number.
  ASSERT_LT(resto, 255u);
  ASSERT_GT(resto, 0u);
  fs::create_directories(carpeta);
  const std::string base = (carpeta / std::string(resto, 'b')).string();
  ASSERT_EQ(base.size(), 298u);
  // There is no ".hdr", which is not reported. The files ending in "." and ".hd" are what
  // shortened names would hit, so both must survive.
  for (const char* ext : {".cfg", ".dat", "."}) Crea(base + ext);
  Crea(base + ".hd");
  BorraFicherosOscilo(base);
  EXPECT_TRUE(host().boxes().empty()) << TextosCajas()[0];
  EXPECT_FALSE(fs::exists(base + ".cfg"));
  EXPECT_FALSE(fs::exists(base + ".dat"));
  EXPECT_TRUE(fs::exists(base + "."));
  EXPECT_TRUE(fs::exists(base + ".hd"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
