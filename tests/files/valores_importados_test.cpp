// Checks of imported setting values and the lines they leave in the result
// file; the short float text of the fileSet documents.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/valores_importados.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/tipos.h"
#include "platform/text_encoding.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Lineas = std::vector<std::string>;

TEST(TextoFloatCorto, SevenSignificantDigitsAtMost) {
  struct Caso {
    float valor;
    const char* texto;
  } casos[] = {
      {123.456f, "123.456"}, {0.5f, "0.5"},         {0.05f, "0.05"},         {1200.0f, "1200"},
      {0.0f, "0"},           {-2.5f, "-2.5"},       {8.123453f, "8.12346"},  {4.123453f, "4.12345"},
      {2.123453f, "2.123453"}, {9.9999999f, "10"},   {0.000125f, "0.000125"}, {1.0e7f, "10000000"},
      {-0.0f, "0"},          {99999.99f, "100000"}, {3.0f, "3"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    std::string texto = "antes";
    EXPECT_EQ(TextoFloatCorto(texto, c.valor), c.texto);
  }
}

// Acceptance does not promise a usable number: the empty text, a lone minus and a lone point all
// pass as decimal, and a lone minus passes as a signed integer. A plus sign, an exponent, a space
// on either side or a second point is refused, so 1e3 and +1 fail.
TEST(TextosNumericos, DecimalWithSignAndInteger) {
  struct Caso {
    const char* texto;
    bool decimal;
    bool entero_con_signo;
    bool entero_sin_signo;
  } casos[] = {
      {"", true, false, false},       {"-", true, true, false},        {".", true, false, false},
      {"12", true, true, true},       {"-12", true, true, false},      {"1.5", true, false, false},
      {"-0.25", true, false, false},  {"1.2.3", false, false, false},  {"+1", false, false, false},
      {"1e3", false, false, false},   {" 1", false, false, false},     {"1 ", false, false, false},
      {"1a", false, false, false},    {"--1", false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(EsTextoDecimalConSigno(c.texto), c.decimal);
    EXPECT_EQ(EsTextoEntero(c.texto, true), c.entero_con_signo);
    EXPECT_EQ(EsTextoEntero(c.texto, false), c.entero_sin_signo);
  }
}

// AJS (root) \ PROT "Protección" \ Z1 "Zona 1", with one setting per type; the
// FILESET names only B ("F0007").
class ValoresImportados : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 4;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    // The root's text must not show up in a reported path: the expected lines begin at Protección.
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    GRUPO_AJUSTES* prot = prueba::GrupoAju(ld, ld->p_grp_ajs, "PROT");
    prueba::Copia(prot->texto_agr, "Protección");
    zona = prueba::GrupoAju(ld, prot, "Z1");
    prueba::Copia(zona->texto_agr, "Zona 1");
    ld->n_fileset = 1;
    ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(1);
    prueba::Copia(ld->p_fileset[0].codigo, "F0007");
    prueba::Copia(ld->p_fileset[0].acro_ajuste, "B");
    ld->n_rec_mags = 1;
    ld->p_rec_mags = NuevoRegistro<REC_MAG>(1);
    // Ties number 20 to the text 0C0014: the M setting offers option 20 and takes either 20 or
    // 0C0014, while 0C0015, which no entry has, is refused.
    ld->p_rec_mags[0].num_univ = 20;
    prueba::Copia(ld->p_rec_mags[0].identificador, "0C0014");
  }
  void TearDown() override {
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }

  // Hangs a setting under zona together with a record of type R. The record goes into an untyped
  // pointer, so nothing checks that R matches tipo; the caller must pair them, as ADIC_BOOL with
  // DBOOL.
  template <class R>
  R* Nuevo(const char* acro, int32_t tipo, const char* texto) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, zona, acro, tipo, true);
    prueba::Copia(a->texto, texto);
    auto* r = NuevoRegistro<R>();
    a->inf_adic.p = r;
    return r;
  }
  // The search goes by acronym alone over the tree under the root, so two settings of one test
  // must not share one.
  NODO_AJUSTE* Busca(const char* acro) { return BuscaAjustePorAcronimo(acro, ld->p_grp_ajs); }

  // The lines the checks left, in UTF-8; the file is removed.
  Lineas Resultado() {
    Lineas lineas;
    if (!std::filesystem::exists(resultado)) return lineas;
    const std::string texto = platform::Cp1252ToUtf8(prueba::LeeFichero(resultado));
    // Reading consumes the file, so the next call sees just the lines written since; without this
    // a refusal would also turn up in the following cases.
    std::filesystem::remove(resultado);
    std::size_t desde = 0;
    // Splits at each CR LF pair and skips its two bytes. A tail without that ending is not
    // returned, so a line must be closed to count.
    for (std::size_t fin; (fin = texto.find("\r\n", desde)) != std::string::npos; desde = fin + 2) {
      lineas.push_back(texto.substr(desde, fin - desde));
    }
    return lineas;
  }
  std::vector<std::string> Aserciones() {
    std::vector<std::string> informes;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      if (p != std::string::npos) informes.push_back(t.substr(p + marca.size()));
    }
    return informes;
  }

  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* zona = nullptr;
  // Set while the fixture is being constructed, before SetUp runs, so dir() must already answer by
  // then.
  std::string resultado = (dir() / "ResultFile.txt").string();
};

TEST_F(ValoresImportados, EachTypeAcceptsItsTextsAndRefusesWithOneLine) {
  Nuevo<ADIC_BOOL>("B", DBOOL, "Habilitación");
  auto* f = Nuevo<ADIC_FLOAT>("F", DFLOAT, "Alcance");
  // Minimum 0.05, maximum 250 and step 0.01 come first, as the messages show. 12.34 is 1229 steps
  // above the minimum and passes; 0.055 lies in range but half a step off, and 300 is over the
  // maximum, each with its own message.
  f->lim = LIMITES_FLOAT{0.05f, 250.0f, 0.01f, 1.0f, 2};
  auto* e = Nuevo<ADIC_ENUM>("E", DBYTEENUM, "Dirección");
  e->num_ops = 2;
  e->p_ops_enum = NuevoRegistro<OPCION_ENUM>(2);
  e->p_ops_enum[0].valor = 1;
  e->p_ops_enum[1].valor = 2;
  // 10 to 50 in steps of 5: 35 is five steps up and passes, 37 falls between steps and 55 is past
  // the maximum; the last two get the same message.
  auto* i = Nuevo<ADIC_INT32>("I", DINT32, "Ciclos");
  *i = ADIC_INT32{10, 50, 5, 10, nullptr, nullptr};
  auto* t = Nuevo<ADIC_OS8XASCII>("T", DOS8XASCII, "Nombre");
  // Counts characters, not UTF-8 bytes: Añil has four letters in five bytes and is accepted.
  t->long_max = 4;
  Nuevo<ADIC_HHMM>("H", DHHMM00, "Hora");
  Nuevo<ADIC_DIR_IP>("IP", DDIR_IP, "IP");
  // Unlike IP, this type reports by acronym instead of by path, and cuts the value it shows to 16
  // characters: 192.168.1.2000000000 appears as 192.168.1.200000.
  Nuevo<ADIC_DIR_IP>("IPA", DDIR_IP_ASCII, "Pasarela");
  Nuevo<ADIC_DIR_MAC>("MAC", DDIR_MAC, "MAC");
  auto* m = Nuevo<ADIC_ENUM_MED>("M", DDWORDENUM_MED, "Magnitud");
  m->num_ops = 1;
  m->p_ops_enum = NuevoRegistro<OPCION_ENUM>(1);
  m->p_ops_enum[0].valor = 20;
  auto* u = Nuevo<ADIC_FLOAT_UNIDBIT>("U", DFLOAT_CON_UNIDBIT, "Unidades");
  // Two separate ranges, and a value has to suit one of them: 150 suits the second, while 50 lies
  // in the gap between 10 and 100 and is refused.
  u->lim[0] = LIMITES_FLOAT{1, 10, 0.1f, 1, 1};
  u->lim[1] = LIMITES_FLOAT{100, 200, 1, 100, 0};
  auto* u3 = Nuevo<ADIC_FLOAT_UNID3FASES>("U3", DFLOAT_CON_UNID3FASES, "Tres fases");
  u3->lim[0] = u->lim[0];
  u3->lim[1] = u->lim[1];

  const std::string ruta = "????\t\\Protección\\Zona 1\\";
  const std::string largo(4000, 'n');
  struct Caso {
    const char* acro;
    int tabla;
    const char* valor;
    // Empty when the value is accepted; the loop derives the expected return value from that as
    // well.
    Lineas lineas;
  } casos[] = {
      {"B", 0, "1", {}},
      {"B", 1, "2", {"F0007\t\\Protección\\Zona 1\\Habilitación\tValor:2\tTabla:1\tValor inválido"}},
      {"B", 2, "-1", {"F0007\t\\Protección\\Zona 1\\Habilitación\tValor:-1\tTabla:2\tTipo inválido"}},
      {"B", -1, "", {"F0007\t\\Protección\\Zona 1\\Habilitación\tValor:\tTabla:0\tTipo inválido"}},
      {"F", 0, "12.34", {}},
      {"F", 0, "250", {}},
      {"F", 0, "1e2", {ruta + "Alcance\tValor:1e2\tTabla:0\tTipo inválido"}},
      {"F", 3, "300",
       {ruta + "Alcance\tValor:300\tTabla:3\tFuera de rango: tkMsgMIN0.050000MAX250.000000INC0.010000"}},
      {"F", 1, "0.055", {ruta + "Alcance\tValor:0.055\tTabla:1\tNo es un valor válido: 0.055. "
                                "tkMsgMIN0.050000MAX250.000000INC0.010000"}},
      {"E", 0, "2", {}},
      {"E", 0, "3", {ruta + "Dirección\tValor:3\tTabla:0\tenumerado no presente"}},
      {"E", 0, "dos", {ruta + "Dirección\tValor:dos\tTabla:0\tTipo inválido"}},
      {"I", 0, "35", {}},
      {"I", 0, "50", {}},
      {"I", 0, "37", {ruta + "Ciclos\tValor:37\tTabla:0\ttkMsgMIN10.000000MAX50.000000INC5.000000"}},
      {"I", 0, "55", {ruta + "Ciclos\tValor:55\tTabla:0\ttkMsgMIN10.000000MAX50.000000INC5.000000"}},
      {"I", 0, "3.5", {ruta + "Ciclos\tValor:3.5\tTabla:0\tTipo inválido"}},
      {"T", 0, "Añil", {}},
      {"T", 0, "Añiles", {ruta + "Nombre\tValor:Añiles\tTabla:0\tLongitud inválida"}},
      // A value too long to show is shown by its start.
      {"T", 0, largo.c_str(), {ruta + "Nombre\tValor:" + largo.substr(0, 64) + "...\tTabla:0\tLongitud inválida"}},
      {"H", 0, "24:00", {}},
      {"H", 0, "7:45", {ruta + "Hora\tValor:7:45\tTabla:0\t"}},
      {"H", 0, "24:01", {ruta + "Hora\tValor:24:01\tTabla:0\t"}},
      {"IP", 0, "10.20.30.40", {}},
      {"IP", 0, "10.20.300.40", {ruta + "IP\tValor:10.20.300.40\tTabla:0\t"}},
      {"IPA", 2, "192.168.001.254", {}},
      {"IPA", 2, "192.168.1", {"????\tIPA\tValue: 192.168.1\tTabla 2"}},
      {"IPA", 2, "192.168.1.2000000000", {"????\tIPA\tValue: 192.168.1.200000\tTabla 2"}},
      {"MAC", 0, "00-1A-2B-10-20-30", {}},
      {"MAC", 0, "00.1A.2B.10.20.30", {}},
      {"MAC", 0, "00:1A:2B:10:20:30", {}},
      {"MAC", 0, "00:1A:2B:10:20", {ruta + "MAC\tValor:00:1A:2B:10:20\tTabla:0\t"}},
      {"M", 0, "20", {}},
      {"M", 0, "0C0014", {}},
      {"M", 0, "0C0015", {ruta + "Magnitud\tValor:0C0015\tTabla:0\tTipo inválido"}},
      {"U", 0, "10.04", {}},
      {"U", 0, "150", {}},
      {"U", 1, "50", {"????\tU,Valor: 50.000000\tTabla: 1\tAjustes fuera de rango"}},
      {"U3", 1, "50", {ruta + "Tres fases\tValor:50.000000\tTabla:1\tFuera de rango"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.acro) + " " + c.valor);
    // Refused exactly when a line says so.
    EXPECT_EQ(ValidaValorImportado(Busca(c.acro), 1, c.tabla, c.valor, resultado.c_str()), c.lineas.empty());
    EXPECT_EQ(Resultado(), c.lineas);
  }
  // The device copy is never checked.
  ValidaValorImportado(Busca("B"), 0, 0, "7", resultado.c_str());
  EXPECT_TRUE(Resultado().empty());
  EXPECT_TRUE(Aserciones().empty());
}

// A profile with a zero step, or limits whose difference passes 32 bits,
// must neither divide by zero nor overflow.
TEST_F(ValoresImportados, IntegerWithoutStepOrAtTheEdgesOfItsRange) {
  auto* sin_paso = Nuevo<ADIC_INT32>("I0", DINT32, "Sin paso");
  *sin_paso = ADIC_INT32{0, 100, 0, 0, nullptr, nullptr};
  // The span from minimum to maximum is 4294967295, more than a signed 32-bit integer holds, and
  // equals 3 times 1431655765, so both ends lie on a step.
  auto* amplio = Nuevo<ADIC_INT32>("IW", DINT32, "Amplio");
  *amplio = ADIC_INT32{INT32_MIN, INT32_MAX, 3, 0, nullptr, nullptr};

  ValidaValorImportado(Busca("I0"), 1, 0, "37", resultado.c_str());
  EXPECT_TRUE(Resultado().empty());
  EXPECT_EQ(Aserciones(), Lineas{"p_adic_int32->incr != 0"});

  ValidaValorImportado(Busca("IW"), 1, 0, "2147483647", resultado.c_str());  // 2^32 - 1 steps of 3 from the minimum
  ValidaValorImportado(Busca("IW"), 1, 0, "-2147483648", resultado.c_str());
  EXPECT_TRUE(Resultado().empty());
  // One below the maximum is 4294967294 above the minimum, which leaves 2 when divided by 3, so it
  // is refused as off the step.
  ValidaValorImportado(Busca("IW"), 1, 0, "2147483646", resultado.c_str());
  ValidaValorImportado(Busca("IW"), 1, 0, "99999999999", resultado.c_str());
  EXPECT_EQ(Resultado().size(), 2u);
}

TEST_F(ValoresImportados, MissingRecordsAndUnknownTypesAreReported) {
  NODO_AJUSTE* b = prueba::Ajuste(ld, zona, "SIN", DBOOL, false);
  NODO_AJUSTE* raro = prueba::Ajuste(ld, zona, "RARO", 99, false);
  ValidaValorImportado(b, 1, 0, "5", resultado.c_str());
  ValidaValorImportado(raro, 1, 0, "5", resultado.c_str());
  // Hung directly from the root, this one breaks the level check first and, since checking goes
  // on, its unknown type is reported too: hence the last two of the four assertions.
  NODO_AJUSTE* raiz = prueba::Ajuste(ld, ld->p_grp_ajs, "RAIZ", 99, false);
  ValidaValorImportado(raiz, 1, 0, "5", resultado.c_str());
  EXPECT_EQ(Aserciones(), (Lineas{"p_adic_bool != NULL", "FALSE", "p_grp_aju->nivel >= 1", "FALSE"}));
  EXPECT_TRUE(Resultado().empty());
}

}  // namespace

}  // namespace SETARA_ID_UNICO
