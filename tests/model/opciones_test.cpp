/*
 * Tests the option lists of enumerated settings: filling them from a device's magnitudes and
 * signals, appending a missing value, comparing lists, and deciding whether two settings share a
 * definition. The first fixture loads a program language and a device translator and gives the
 * device its two tables. A filler then picks the rows whose letters match the setting, takes their
 * texts through the translators and appends them behind the options already in the record. The
 * second fixture needs just a device with a root group, because definitions are compared on
 * records made in the test. Settings hang from the device's tree, so LiberaLD frees them.
 */
#include "model/opciones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Parser.h"
#include "core/TarsyCfg.h"
#include "core/texto_bits.h"
#include "core/traductor.h"
#include "model/lista_elementos.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

namespace fs = std::filesystem;
using prueba::Copia;
using Opciones = std::vector<std::pair<int32_t, std::string>>;

// The program's language: the texts a device's own table lacks.
const char* const kDatosGlobales =
    "0\n"
    "2\n"
    "0x0131, 1, \"\"\n"
    "0x0132, 2, \"Texto global\"\n"
    "0\n"
    "1\n"
    "0x0208, 0, \"Señal global\"\n";

// The device's own texts; LARGO_M and LARGO_S become names longer than an
// option's field.
const char* const kDatosEquipo =
    "0\n"
    "9\n"
    "0x0101, 1, \"Intensidad fase A\"\n"
    "0x0102, 2, \"Tensión fase A\"\n"
    "0x0103, 3, \"Frecuencia\"\n"
    "0x0104, 4, \"Intensidad neutro\"\n"
    "0x0105, 5, \"Traducida de la propia\"\n"
    "0x0106, 6, \"LARGO_M\"\n"
    "0x0131, 7, \"a <<<< b\"\n"
    "0x0132, 8, \"x <<<< y\"\n"
    "0x0133, 9, \"100 %% útil\"\n"
    "0\n"
    "5\n"
    "0x0201, 0, \"Entrada 1\"\n"
    "0x0202, 0, \"Entrada 2\"\n"
    "0x0203, 0, \"Salida 1\"\n"
    "0x0204, 0, \"LARGO_S\"\n"
    "0x0208, 0, \"z <<<< z\"\n";

// clase is stored in REC_MAG::mod_arg and is the letter sought in a setting's classes. An empty
// texto leaves the name to the translators.
struct DefMag {
  int32_t num;
  char clase;
  const char* texto;
};

// The magnitude table, in the order the options must follow.
const DefMag kMagnitudes[] = {
    {0x0101, 'A', ""},
    {0x0102, 'V', ""},
    {0x0103, 'M', ""},
    {0x0104, 'A', ""},
    {0x0105, 'Z', "Magnitud propia"},
    {0x0106, 'V', ""},
    {0x0131, 'Q', ""},
    {0x0132, 'Q', ""},
    {0x0133, 'Q', ""},
};

// The two letters are matched apart, conect against clases_1 and clase against clases_2, so the
// same letter means different things in each place.
struct DefSen {
  int32_t num;
  char conect;
  char clase;
};

// The mix lets a case single out a row: 0x0202 is the one with connection 'N', 0x0203 the one with
// class 'S' and 0x0208 the one with class 'X'.
const DefSen kSeniales[] = {
    {0x0201, 'C', 'E'}, {0x0202, 'N', 'E'}, {0x0203, 'C', 'S'}, {0x0204, 'C', 'E'}, {0x0208, 'C', 'X'},
};

// n counts pieces and not bytes: 63 times "ñ" is 126 bytes in UTF-8.
std::string Cadena(int n, const char* pieza) {
  std::string s;
  for (int i = 0; i < n; ++i) s += pieza;
  return s;
}

// Turns a list into pairs that gtest can compare and print whole. n must not exceed the entries
// present; with 0 a null ops is never read.
Opciones Lista(int32_t n, const OPCION_ENUM* ops) {
  Opciones lista;
  for (int32_t i = 0; i < n; ++i) lista.emplace_back(ops[i].valor, ops[i].texto);
  return lista;
}

// Makes a list the tested code can grow: a heap array with its count, or null with 0 when there
// are no options. It belongs to the record it is put in; a test that holds it in local variables
// ends with std::free.
void PonOpciones(int32_t* num_ops, OPCION_ENUM** p_ops, const Opciones& ops) {
  *num_ops = static_cast<int32_t>(ops.size());
  *p_ops = ops.empty() ? nullptr : NuevoRegistro<OPCION_ENUM>(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    (*p_ops)[i].valor = ops[i].first;
    Copia((*p_ops)[i].texto, ops[i].second.c_str());
  }
}

class OpcionesAjuste : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Comes before the language files, because it supplies the paths they are written to.
    configuracion_.emplace();
    TarsyCfg& cfg = configuracion_->cfg();
    // The index offers language 9 and names its two files. SetIdioma must choose that same number
    // before InicTraductor loads them.
    prueba::EscribeWindows(cfg.GetPathIdiomas(),
                           "00.00\n1\n9, 0, \"English\", \"entorno_en.txt\", \"datos_en.txt\"\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "entorno_en.txt", "0\n");
    prueba::EscribeWindows(fs::path(cfg.GetPathIdm()) / "datos_en.txt", kDatosGlobales);
    cfg.SetIdioma(9);
    ASSERT_TRUE(InicTraductor(cfg.GetPathIdiomas(), true));

    std::string datos = kDatosEquipo;
    // 200 letters of two bytes make 400, well beyond an option's text field. A cut at an odd byte
    // would leave half a letter, which the expected texts would reveal.
    datos.replace(datos.find("LARGO_M"), 7, Cadena(200, "ñ"));
    datos.replace(datos.find("LARGO_S"), 7, Cadena(200, "é"));
    CFlujoTexto f;
    f.AbreBytes(datos, "equipo");
    int linea = 1;
    // A failed assertion leaves SetUp with ld still null, which is why TearDown tests it before
    // use.
    ASSERT_TRUE(traductor_.LeeFicheroDatos(f, linea)) << (host().boxes().empty() ? "" : host().boxes()[0].text);

    ld = CreaLD();
    ASSERT_NE(ld, nullptr);
    ld->p_traductor = &traductor_;
    ld->n_rec_mags = static_cast<int32_t>(std::size(kMagnitudes));
    // Both tables are allocated for the device and not freed by the fixture; their counts must
    // match, as the fillers receive the two together.
    ld->p_rec_mags = NuevoRegistro<REC_MAG>(std::size(kMagnitudes));
    for (std::size_t i = 0; i < std::size(kMagnitudes); ++i) {
      REC_MAG& m = ld->p_rec_mags[i];
      m.num_univ = kMagnitudes[i].num;
      m.tipo_mag = MFLOAT;
      m.mod_arg = kMagnitudes[i].clase;
      m.factor = 1.0f;
      Copia(m.texto, kMagnitudes[i].texto);
    }
    ld->n_rec_sens = static_cast<int32_t>(std::size(kSeniales));
    ld->p_rec_sens = NuevoRegistro<REC_SEN>(std::size(kSeniales));
    for (std::size_t i = 0; i < std::size(kSeniales); ++i) {
      REC_SEN& s = ld->p_rec_sens[i];
      s.num_sen_univ = kSeniales[i].num;
      // A running number from 1. Options take num_sen_univ as their value, so this one must not
      // appear in the expected lists.
      s.num_sen_part = static_cast<int32_t>(i + 1);
      s.conect_sen = kSeniales[i].conect;
      s.nivel_pulso = 'N';
      s.clase_sen = kSeniales[i].clase;
      s.num_rel_1 = s.num_rel_2 = -1;
    }
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  }

  void TearDown() override {
    // The mark is a static switch: left on, it would change the texts in the tests that run
    // afterwards.
    TablaTraducciones::FijaMarcaTraduccion(false);
    if (ld != nullptr) {
      // The translator is a member of the fixture and not the device's own, so the device lets go
      // of it before being freed.
      ld->p_traductor = nullptr;
      LiberaLD(ld);
    }
    configuracion_.reset();
    PruebaConEntorno::TearDown();
  }

  // Settings hang from the root, so the device frees them.
  NODO_AJUSTE* AjusteMed(const char* clases, const Opciones& propias = {}) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "MED", DDWORDENUM_MED, false);
    auto* r = NuevoRegistro<ADIC_ENUM_MED>();
    std::strncpy(r->clases, clases, sizeof r->clases);  // a full field keeps no terminator
    PonOpciones(&r->num_ops, &r->p_ops_enum, propias);
    // The setting has no tables, so one value of 4 bytes on each side is enough.
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4);
    a->inf_adic.p_adic_dword_enum_Med = r;
    return a;
  }

  // clases_1 takes the connection letters and clases_2 the signal classes. Swapping them raises no
  // error; the filler just finds nothing.
  NODO_AJUSTE* AjusteSen(const char* clases_1, const char* clases_2, const Opciones& propias = {}) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "SEN", DDWORDENUM_SEN, false);
    auto* r = NuevoRegistro<ADIC_ENUM_SEN>();
    std::strncpy(r->clases_1, clases_1, sizeof r->clases_1);
    std::strncpy(r->clases_2, clases_2, sizeof r->clases_2);
    PonOpciones(&r->num_ops, &r->p_ops_enum, propias);
    r->p_datos_Rele = NuevoRegistro<uint8_t>(4);
    r->p_datos_PC = NuevoRegistro<uint8_t>(4);
    a->inf_adic.p_adic_dword_enum_Sen = r;
    return a;
  }

  // A type other than DDWORDENUM_MED is read as a signal record, so the setting must be one of
  // those two kinds.
  static Opciones OpcionesDe(const NODO_AJUSTE* a) {
    if (a->tipo_aj == DDWORDENUM_MED) {
      return Lista(a->inf_adic.p_adic_dword_enum_Med->num_ops, a->inf_adic.p_adic_dword_enum_Med->p_ops_enum);
    }
    return Lista(a->inf_adic.p_adic_dword_enum_Sen->num_ops, a->inf_adic.p_adic_dword_enum_Sen->p_ops_enum);
  }

  void RellenaMed(NODO_AJUSTE* a) { RellenaOpcionesMagnitudes(a, ld->n_rec_mags, ld->p_rec_mags); }

  LOGICAL_DEVICE* ld = nullptr;

 private:
  std::optional<prueba::ConfiguracionPrueba> configuracion_;
  TablaTraducciones traductor_{true};
};

const Opciones kPropias = {{0, "Ninguna"}, {7, "Externa"}};

// The letters a setting lists matter, but not their order: "AV" and "VA" both give 0x0101 (A),
// 0x0102 (V), 0x0104 (A) and 0x0106 (V). Letters that match no row add nothing and raise no box.
TEST_F(OpcionesAjuste, MagnitudesOfTheSettingsClassesFollowTheProfilesOptionsInTableOrder) {
  struct Caso {
    const char* clases;
    Opciones propias;
    Opciones esperadas;
  };
  const std::string largo = Cadena(63, "ñ");  // 126 bytes: a 64th would not fit the field
  const Caso casos[] = {
      {"AV",
       kPropias,
       {{0, "Ninguna"},
        {7, "Externa"},
        {0x0101, "Intensidad fase A"},
        {0x0102, "Tensión fase A"},
        {0x0104, "Intensidad neutro"},
        {0x0106, largo}}},
      {"VA", {}, {{0x0101, "Intensidad fase A"}, {0x0102, "Tensión fase A"}, {0x0104, "Intensidad neutro"}, {0x0106, largo}}},
      {"M", kPropias, {{0, "Ninguna"}, {7, "Externa"}, {0x0103, "Frecuencia"}}},
      {"", kPropias, kPropias},
      {"XY", kPropias, kPropias},
      // Eight letters fill the field with no terminator: the last one still counts.
      {"XXXXXXXM", {}, {{0x0103, "Frecuencia"}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clases);
    NODO_AJUSTE* a = AjusteMed(c.clases, c.propias);
    RellenaMed(a);
    EXPECT_EQ(OpcionesDe(a), c.esperadas);
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(OpcionesAjuste, MagnitudeOptionTextsAndTheTranslatorsMark) {
  NODO_AJUSTE* a = AjusteMed("ZQ");
  RellenaMed(a);
  // The device texts of 0x0131 and 0x0132 hold "<<<<" and are passed over for the program's. That
  // one is empty for 0x0131, so a notice with the number in decimal, 305, takes its place; for
  // 0x0132 it is used. In 0x0133 the doubled percent sign comes out as one.
  const Opciones esperadas = {
      {0x0105, "Magnitud propia"},  // class 'Z' keeps its own text though the device translates it
      {0x0131, "num_mag_univ=305 existe pero está vacía"},
      {0x0132, "Texto global"},
      {0x0133, "100 % útil"},
  };
  EXPECT_EQ(OpcionesDe(a), esperadas);

  TablaTraducciones::FijaMarcaTraduccion(true);
  // A new setting is needed because the texts are copied into the list when it is filled; lists
  // filled before the switch keep theirs unmarked.
  NODO_AJUSTE* marcado = AjusteMed("AZ");
  RellenaMed(marcado);
  // The mark shows the number in hexadecimal. The 'Z' row is not translated and so has none.
  const Opciones marcadas = {
      {0x0101, "=(sa_0101)Intensidad fase A"}, {0x0104, "=(sa_0104)Intensidad neutro"}, {0x0105, "Magnitud propia"}};
  EXPECT_EQ(OpcionesDe(marcado), marcadas);
  // The mark lengthens a long name; it is still cut to the field.
  NODO_AJUSTE* largo = AjusteMed("V");
  RellenaMed(largo);
  ASSERT_EQ(OpcionesDe(largo).size(), 2u);
  // The mark takes 10 bytes and 58 letters take 116, which makes 126. Another letter would make
  // 128 and leave no place for the terminator.
  EXPECT_EQ(OpcionesDe(largo)[1].second, "=(sa_0106)" + Cadena(58, "ñ"));
  EXPECT_TRUE(TextosCajas().empty());
}

// Both conditions have to hold for the same signal. With "N" and "ES", 0x0203 has class 'S' but
// connection 'C', so 0x0202 is the one left.
TEST_F(OpcionesAjuste, SignalsNeedTheirConnectionLetterInTheFirstTextAndClassInTheSecond) {
  struct Caso {
    const char* clases_1;
    const char* clases_2;
    Opciones propias;
    Opciones esperadas;
  };
  const std::string largo = Cadena(63, "é");
  const Caso casos[] = {
      {"C", "E", kPropias, {{0, "Ninguna"}, {7, "Externa"}, {0x0201, "Entrada 1"}, {0x0204, largo}}},
      {"CN", "E", {}, {{0x0201, "Entrada 1"}, {0x0202, "Entrada 2"}, {0x0204, largo}}},
      {"N", "ES", {}, {{0x0202, "Entrada 2"}}},
      {"C", "SX", {}, {{0x0203, "Salida 1"}, {0x0208, "Señal global"}}},
      // The letters are not swapped: no signal has class 'C' or connection 'E'.
      {"E", "C", kPropias, kPropias},
      {"C", "", kPropias, kPropias},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.clases_1) + "/" + c.clases_2);
    NODO_AJUSTE* a = AjusteSen(c.clases_1, c.clases_2, c.propias);
    // The result is the length of the whole list and not the number added: for "C" and "E", 2
    // profile options plus 2 signals give 4.
    EXPECT_EQ(RellenaOpcionesSeniales(a, ld->n_rec_sens, ld->p_rec_sens), static_cast<int32_t>(c.esperadas.size()));
    EXPECT_EQ(OpcionesDe(a), c.esperadas);
  }
  TablaTraducciones::FijaMarcaTraduccion(true);
  NODO_AJUSTE* marcado = AjusteSen("C", "S");
  RellenaOpcionesSeniales(marcado, ld->n_rec_sens, ld->p_rec_sens);
  // Signals are marked with sd and magnitudes with sa, so the same number in the two tables can be
  // told apart.
  EXPECT_EQ(OpcionesDe(marcado), (Opciones{{0x0203, "=(sd_0203)Salida 1"}}));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(OpcionesAjuste, FillingAgainAppendsToTheGrownList) {
  NODO_AJUSTE* med = AjusteMed("M", kPropias);
  RellenaMed(med);
  // The filler does not look for values already there, so a second call repeats the rows. Code
  // that wants each option once must fill a setting once.
  RellenaMed(med);
  EXPECT_EQ(OpcionesDe(med),
            (Opciones{{0, "Ninguna"}, {7, "Externa"}, {0x0103, "Frecuencia"}, {0x0103, "Frecuencia"}}));

  NODO_AJUSTE* sen = AjusteSen("N", "E");
  EXPECT_EQ(RellenaOpcionesSeniales(sen, ld->n_rec_sens, ld->p_rec_sens), 1);
  EXPECT_EQ(RellenaOpcionesSeniales(sen, ld->n_rec_sens, ld->p_rec_sens), 2);
  EXPECT_EQ(OpcionesDe(sen), (Opciones{{0x0202, "Entrada 2"}, {0x0202, "Entrada 2"}}));

  // An empty table adds nothing and keeps the list.
  EXPECT_EQ(RellenaOpcionesSeniales(sen, 0, nullptr), 2);
  // A null table is valid with a count of 0. With a larger count it is reported, as the next test
  // shows for signals.
  RellenaOpcionesMagnitudes(med, 0, nullptr);
  EXPECT_EQ(OpcionesDe(med).size(), 4u);
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(OpcionesAjuste, SettingsTheFillersCannotTakeAreReportedAndLeftAlone) {
  // Five calls in this test are refused with one box each: the wrong type for either filler, a
  // setting without a record, a null list that claims 3 entries, and a null signal table that
  // claims 4.
  NODO_AJUSTE* enumerado = prueba::AjusteEnum(ld, ld->p_grp_ajs, "E", DDWORDENUM, 2);
  RellenaOpcionesMagnitudes(enumerado, ld->n_rec_mags, ld->p_rec_mags);
  // This 0 marks the refusal and is not the list's length, which stays at 2.
  EXPECT_EQ(RellenaOpcionesSeniales(enumerado, ld->n_rec_sens, ld->p_rec_sens), 0);
  EXPECT_EQ(enumerado->inf_adic.p_adic_dword_enum->num_ops, 2);

  NODO_AJUSTE* sin_registro = prueba::Ajuste(ld, ld->p_grp_ajs, "NR", DDWORDENUM_MED, false);
  RellenaMed(sin_registro);

  // A list whose count claims entries it has not.
  NODO_AJUSTE* roto = AjusteMed("A");
  roto->inf_adic.p_adic_dword_enum_Med->num_ops = 3;
  RellenaMed(roto);
  EXPECT_EQ(roto->inf_adic.p_adic_dword_enum_Med->p_ops_enum, nullptr);
  // Makes the count agree with the null list again before the device frees this record.
  roto->inf_adic.p_adic_dword_enum_Med->num_ops = 0;

  NODO_AJUSTE* sen = AjusteSen("C", "E");
  EXPECT_EQ(RellenaOpcionesSeniales(sen, 4, nullptr), 0);

  EXPECT_EQ(TextosCajas().size(), 5u);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_ajuste->tipo_aj == DDWORDENUM_MED"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_ajuste->tipo_aj == DDWORDENUM_SEN"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_adic_dword_enum_Med != NULL"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "AfxIsValidAddress"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_rec_sens != NULL"));
}

TEST_F(OpcionesAjuste, DeviceFillersWalkTheSettingsList) {
  // Hangs from the root, so MED2 below is filled just if the walk also goes down into sub-groups.
  GRUPO_AJUSTES* grupo = prueba::GrupoAju(ld, ld->p_grp_ajs, "G");
  NODO_AJUSTE* med = AjusteMed("A", kPropias);
  NODO_AJUSTE* sen = AjusteSen("C", "S");
  NODO_AJUSTE* enumerado = prueba::AjusteEnum(ld, grupo, "E", DDWORDENUM, 2);
  // One more of each in a sub-group.
  NODO_AJUSTE* med2 = prueba::Ajuste(ld, grupo, "MED2", DDWORDENUM_MED, false);
  // Starts with no options, so the filler has to create this list and not extend one.
  med2->inf_adic.p_adic_dword_enum_Med = NuevoRegistro<ADIC_ENUM_MED>();
  Copia(med2->inf_adic.p_adic_dword_enum_Med->clases, "M");

  RellenaOpcionesAjustesMed(ld);
  // Before IniciaListaAgrAju has run there is no list to walk. The call reports that and leaves
  // the settings as they were.
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
  EXPECT_EQ(OpcionesDe(med), kPropias);
  host().Clear();

  // Run once the tree is complete and before both fillers, which depend on the list it prepares.
  IniciaListaAgrAju(ld->p_grp_ajs);
  RellenaOpcionesAjustesMed(ld);
  RellenaOpcionesAjustesSen(ld);
  EXPECT_EQ(OpcionesDe(med), (Opciones{{0, "Ninguna"},
                                       {7, "Externa"},
                                       {0x0101, "Intensidad fase A"},
                                       {0x0104, "Intensidad neutro"}}));
  EXPECT_EQ(OpcionesDe(med2), (Opciones{{0x0103, "Frecuencia"}}));
  EXPECT_EQ(OpcionesDe(sen), (Opciones{{0x0203, "Salida 1"}}));
  // The device walk passes over a plain enumerated setting without a box, whereas handing it
  // straight to a filler is reported.
  EXPECT_EQ(enumerado->inf_adic.p_adic_dword_enum->num_ops, 2);
  EXPECT_TRUE(TextosCajas().empty());

  RellenaOpcionesAjustesSen(nullptr);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"!No Inicializado!!"});
}

TEST_F(OpcionesAjuste, OptionListsCompareByValueAndText) {
  OPCION_ENUM a[2] = {{1, "Uno"}, {2, "Dos"}};
  OPCION_ENUM b[2] = {{1, "Uno"}, {2, "Dos"}};
  EXPECT_TRUE(MismasOpciones(2, a, b));
  b[1].valor = 3;
  EXPECT_FALSE(MismasOpciones(2, a, b));
  EXPECT_TRUE(MismasOpciones(1, a, b));  // only the entries below the count
  b[1].valor = 2;
  // Texts are compared exactly: a difference in letter case is enough.
  Copia(b[1].texto, "dos");
  EXPECT_FALSE(MismasOpciones(2, a, b));
  // With 0 entries neither pointer is read, so null is accepted.
  EXPECT_TRUE(MismasOpciones(0, nullptr, nullptr));
}

TEST_F(OpcionesAjuste, AMissingValueIsAppendedOnce) {
  int32_t n = 0;
  OPCION_ENUM* ops = nullptr;
  PonOpciones(&n, &ops, kPropias);
  // Count and list go by address, because appending changes both and may move the array. The
  // result is true when an entry was added, so false here means that 7 was already present.
  EXPECT_FALSE(AnadeOpcionSiFalta(&n, &ops, 7));
  EXPECT_TRUE(AnadeOpcionSiFalta(&n, &ops, -12));
  EXPECT_FALSE(AnadeOpcionSiFalta(&n, &ops, -12));
  EXPECT_TRUE(AnadeOpcionSiFalta(&n, &ops, 2147483647));
  // The added text is made from the value in decimal, sign included, and fits the largest 32-bit
  // value too.
  EXPECT_EQ(Lista(n, ops), (Opciones{{0, "Ninguna"}, {7, "Externa"}, {-12, "<<op=-12>>"}, {2147483647, "<<op=2147483647>>"}}));
  std::free(ops);

  int32_t vacia = 0;
  OPCION_ENUM* nada = nullptr;
  // Null with a count of 0 is a proper empty list; the first entry allocates it.
  EXPECT_TRUE(AnadeOpcionSiFalta(&vacia, &nada, 5));
  EXPECT_EQ(Lista(vacia, nada), (Opciones{{5, "<<op=5>>"}}));
  std::free(nada);
  EXPECT_TRUE(TextosCajas().empty());

  // A count without an array is refused with a box. The result is false as for a value already
  // present, so a caller cannot tell the two apart from it.
  int32_t falsa = 2;
  OPCION_ENUM* sin_lista = nullptr;
  EXPECT_FALSE(AnadeOpcionSiFalta(&falsa, &sin_lista, 5));
  EXPECT_EQ(falsa, 2);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("::AfxIsValidAddress (p_ops_enum, num_ops * sizeof (opsenum) )"), std::string::npos);
}

// ---- definitions of settings edited together

class DefinicionAjustes : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // The default follows inf, so two floats with slightly different lower limits also differ in
  // their default, and that alone does not make the definitions differ.
  NODO_AJUSTE* Float(float inf, float sup, float paso, uint32_t atributos = 0) {
    NODO_AJUSTE* a = prueba::AjusteFloat(ld, ld->p_grp_ajs, "F", false, 2, atributos);
    a->inf_adic.p_adic_float->lim = LIMITES_FLOAT{inf, sup, paso, inf, 2};
    return a;
  }
  // Both data pointers are null: comparing definitions needs no stored values.
  NODO_AJUSTE* Entero(int32_t inf, int32_t sup, int32_t paso) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "I", DINT32, false);
    a->inf_adic.p_adic_int32 = NuevoRegistro<ADIC_INT32>();
    *a->inf_adic.p_adic_int32 = ADIC_INT32{inf, sup, paso, inf, nullptr, nullptr};
    return a;
  }
  NODO_AJUSTE* Bool(int32_t tipo, const char* t0, const char* t1) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "B", tipo, false);
    a->inf_adic.p_adic_bool = NuevoRegistro<ADIC_BOOL>();
    Copia(a->inf_adic.p_adic_bool->texto_0, t0);
    Copia(a->inf_adic.p_adic_bool->texto_1, t1);
    return a;
  }
  // Sets just the last byte of each address, so a comparison that stopped before the sixth byte
  // would miss the differences.
  NODO_AJUSTE* Mac(uint8_t min_ultimo, uint8_t max_ultimo, uint8_t def_ultimo) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "MAC", DDIR_MAC, false);
    auto* r = NuevoRegistro<ADIC_DIR_MAC>();
    r->mac_min[5] = min_ultimo;
    r->mac_max[5] = max_ultimo;
    r->mac_def[5] = def_ultimo;
    a->inf_adic.p_adic_dir_mac = r;
    return a;
  }
  // Magnitude, signal and plain enumerations keep their lists in different record types, so the
  // record must follow tipo. The last branch serves the byte, word, double word and reset kinds.
  NODO_AJUSTE* Enum(int32_t tipo, const Opciones& ops) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "EN", tipo, false);
    if (tipo == DDWORDENUM_MED) {
      a->inf_adic.p_adic_dword_enum_Med = NuevoRegistro<ADIC_ENUM_MED>();
      PonOpciones(&a->inf_adic.p_adic_dword_enum_Med->num_ops, &a->inf_adic.p_adic_dword_enum_Med->p_ops_enum, ops);
    } else if (tipo == DDWORDENUM_SEN) {
      a->inf_adic.p_adic_dword_enum_Sen = NuevoRegistro<ADIC_ENUM_SEN>();
      PonOpciones(&a->inf_adic.p_adic_dword_enum_Sen->num_ops, &a->inf_adic.p_adic_dword_enum_Sen->p_ops_enum, ops);
    } else {
      a->inf_adic.p_adic_dword_enum = NuevoRegistro<ADIC_ENUM>();
      PonOpciones(&a->inf_adic.p_adic_dword_enum->num_ops, &a->inf_adic.p_adic_dword_enum->p_ops_enum, ops);
    }
    return a;
  }
  // Any tipo other than DHHMM00 gets an IP record, so pass just the time or IP types. The casts
  // give both arms of the conditional the common type void*.
  NODO_AJUSTE* Simple(int32_t tipo) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, ld->p_grp_ajs, "S", tipo, false);
    a->inf_adic.p = tipo == DHHMM00 ? static_cast<void*>(NuevoRegistro<ADIC_HHMM>())
                                    : static_cast<void*>(NuevoRegistro<ADIC_DIR_IP>());
    return a;
  }

  LOGICAL_DEVICE* ld = nullptr;
};

TEST_F(DefinicionAjustes, SameDefinitionByType) {
  // patron is the first argument of the comparison. Its step sets the margin for float limits, so
  // the two settings are not interchangeable.
  struct Caso {
    const char* nombre;
    NODO_AJUSTE* patron;
    NODO_AJUSTE* ajuste;
    bool iguales;
  };
  // Differs from tres just in the accent of "Sí", so the same count and values are not enough to
  // be equal.
  const Opciones tres = {{0, "No"}, {1, "Si"}, {2, "Auto"}};
  const Opciones otro_texto = {{0, "No"}, {1, "Sí"}, {2, "Auto"}};
  const Opciones dos = {{0, "No"}, {1, "Si"}};
  // Float limits may differ by half the pattern's step: 0.1 gives 0.05, so 0.04 and 9.96 pass
  // while 0.06 does not. The steps have a tighter margin, where 0.0004 passes and 0.002 fails.
  // Integer steps are ignored when the limits are 0 to 0, and a MAC default is not part of the
  // definition.
  const Caso casos[] = {
      {"float steps 0.1 and 0.1004", Float(0, 10, 0.1f), Float(0, 10, 0.1004f), true},
      {"float steps 0.1 and 0.102", Float(0, 10, 0.1f), Float(0, 10, 0.102f), false},
      {"float limits within half the pattern's step", Float(0, 10, 0.1f), Float(0.04f, 9.96f, 0.1f), true},
      {"float lower limit off by half a step", Float(0, 10, 0.1f), Float(0.06f, 10, 0.1f), false},
      {"float upper limit off", Float(0, 10, 0.1f), Float(0, 11, 0.1f), false},
      {"int limits 0 to 0, other steps", Entero(0, 0, 1), Entero(0, 0, 5), true},
      {"int same limits and step", Entero(1, 9, 2), Entero(1, 9, 2), true},
      {"int same limits, other steps", Entero(1, 9, 2), Entero(1, 9, 3), false},
      {"int other upper limit", Entero(1, 9, 2), Entero(1, 8, 2), false},
      {"bool same texts", Bool(DBOOL, "No", "Si"), Bool(DBOOL, "No", "Si"), true},
      {"bool other text", Bool(DBOOL, "No", "Si"), Bool(DBOOL, "No", "Sí"), false},
      {"single bit other text", Bool(DBITSIMPLE, "Off", "On"), Bool(DBITSIMPLE, "Apagado", "On"), false},
      {"bool against single bit", Bool(DBOOL, "No", "Si"), Bool(DBITSIMPLE, "No", "Si"), false},
      {"time", Simple(DHHMM00), Simple(DHHMM00), true},
      {"ip", Simple(DDIR_IP), Simple(DDIR_IP), true},
      {"ip mask", Simple(DDIR_IP_MASK), Simple(DDIR_IP_MASK), true},
      {"ip text", Simple(DDIR_IP_ASCII), Simple(DDIR_IP_ASCII), true},
      {"mac same range, other default", Mac(1, 9, 2), Mac(1, 9, 3), true},
      {"mac other minimum", Mac(1, 9, 2), Mac(0, 9, 2), false},
      {"mac other maximum", Mac(1, 9, 2), Mac(1, 8, 2), false},
      {"byte enum same options", Enum(DBYTEENUM, tres), Enum(DBYTEENUM, tres), true},
      {"word enum other text", Enum(DWORDENUM, tres), Enum(DWORDENUM, otro_texto), false},
      {"dword enum fewer options", Enum(DDWORDENUM, tres), Enum(DDWORDENUM, dos), false},
      {"reset enum same options", Enum(DDWORDENUM_RESET, dos), Enum(DDWORDENUM_RESET, dos), true},
      {"magnitude enum", Enum(DDWORDENUM_MED, tres), Enum(DDWORDENUM_MED, tres), true},
      {"magnitude enum other", Enum(DDWORDENUM_MED, tres), Enum(DDWORDENUM_MED, otro_texto), false},
      {"signal enum", Enum(DDWORDENUM_SEN, dos), Enum(DDWORDENUM_SEN, dos), true},
      {"signal enum other count", Enum(DDWORDENUM_SEN, dos), Enum(DDWORDENUM_SEN, tres), false},
      {"empty enums", Enum(DDWORDENUM, {}), Enum(DDWORDENUM, {}), true},
      {"enum against int", Enum(DDWORDENUM, dos), Entero(0, 1, 1), false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(ComparaDefinicionAjustes(c.patron, c.ajuste), c.iguales) << c.nombre;
  }
  // Different definitions are a normal answer and not an error, so even the unequal pairs must
  // raise no box.
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(DefinicionAjustes, SettingsThatCannotBeEditedTogetherAreReported) {
  // A 'K' float is not edited together: reported, then compared all the same.
  NODO_AJUSTE* k = Float(0, 10, 0.1f, TextoAAtributos("K"));
  // The attribute raises the box about the pattern but does not enter the comparison of limits and
  // step, so the result is still true.
  EXPECT_TRUE(ComparaDefinicionAjustes(k, Float(0, 10, 0.1f)));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("EsAjusteMultieditable (p_ajuste_patron)"), std::string::npos);
  host().Clear();

  // A type with no same-definition rule.
  NODO_AJUSTE* texto = prueba::Ajuste(ld, ld->p_grp_ajs, "T", DOS8XASCII, false);
  texto->inf_adic.p_adic_OS8XAscii = NuevoRegistro<ADIC_OS8XASCII>();
  // The setting is compared with itself, so the false result comes from its type and not from a
  // difference.
  EXPECT_FALSE(ComparaDefinicionAjustes(texto, texto));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "EsAjusteMultieditable (p_ajuste)"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "FALSE"));
  host().Clear();

  // A setting without its record is never read.
  NODO_AJUSTE* vacio = prueba::Ajuste(ld, ld->p_grp_ajs, "V", DINT32, false);
  // The pattern is complete and the second argument lacks its record, so the check has to cover
  // both sides and not just the pattern.
  EXPECT_FALSE(ComparaDefinicionAjustes(Entero(0, 0, 1), vacio));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "inf_adic.p != NULL"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
