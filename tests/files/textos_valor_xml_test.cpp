// The "tvalue" texts of the settings document: the PC value of one table of
// a setting of each type as the user sees it, and what a setting, table or
// value the text cannot come from gives.

#include "files/textos_valor_xml.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "model/lista_elementos.h"
#include "tests/files/dispositivo_xml_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Entero;
using prueba::Real;
using prueba::Textos;

class TextosValorXML : public prueba::DispositivoXML {};

// One row of the type table. The informes field holds the condition texts the call is expected to
// report, in order; an empty list means that nothing may be reported.
struct Fila {
  const char* nombre;
  std::function<void(TextosValorXML&)> crea;  // makes "AJ" with its PC value in table 0
  const char* texto;
  bool resultado;
  Textos informes;
};

TEST_F(TextosValorXML, EveryTypeShowsItsPcValue) {
  // lim3 shows three decimals and lim2 two: 0.5 is "0.500" under the first where zeros are kept,
  // and 12.504 rounds to 12.50 under the second, shown as "12.5" where they are dropped.
  const LIMITES_FLOAT lim3{0.0f, 100.0f, 0.001f, 1.0f, 3};
  const LIMITES_FLOAT lim2{0.0f, 100.0f, 0.01f, 1.0f, 2};
  // Gives back a function that builds the setting later, once the row's own device exists. The
  // maker and the bytes are captured by copy, because the helpers below have returned by the time
  // the row runs.
  const auto valor = [](std::function<NODO_AJUSTE*(TextosValorXML&)> crea, std::vector<uint8_t> v) {
    return [=](TextosValorXML& f) { Pon(crea(f), 0, v); };
  };
  const auto bool_ = [&](uint8_t v, int32_t tipo = DBOOL) {
    return valor([=](TextosValorXML& f) { return f.Bool("AJ", tipo); }, {v});
  };
  const auto real = [&](int32_t tipo, const LIMITES_FLOAT& lim, float v) {
    return valor([=](TextosValorXML& f) { return f.Float("AJ", tipo, lim); }, Real(v));
  };
  // The options suit the widths under test: 20 fits in one byte, 300 needs two and -3 needs a
  // signed value. The bytes 0x2C, 0x01 are low byte first, 0x2C + 256 = 300.
  const auto enumerado = [&](int32_t tipo, std::vector<uint8_t> v) {
    return valor([=](TextosValorXML& f) { return f.Enum("AJ", tipo, {-3, 0, 20, 300}); }, v);
  };
  const auto simple = [&](int32_t tipo, int32_t ancho, std::vector<uint8_t> v) {
    return valor([=](TextosValorXML& f) { return f.Simple("AJ", tipo, ancho); }, v);
  };
  // The logic settings hold records, never a value: none is made.
  const auto logica = [](int32_t tipo) {
    return [=](TextosValorXML& f) { prueba::Ajuste(f.ld, f.grp, "AJ", tipo, false); };
  };
  // With no terminator in the slot, the reader has to stop at the slot's width of 128.
  std::vector<uint8_t> texto_lleno(128, 'A');  // a full slot has no terminator
  const std::string lleno(128, 'A');
  // 0xF1 is "ñ" in Windows-1252, so the stored bytes have to be converted to give the expected
  // "Señal".
  std::vector<uint8_t> texto_1252 = {'S', 'e', 0xF1, 'a', 'l', 0};
  const Fila filas[] = {
      {"DBOOL 0", bool_(0), "No", true, {}},
      {"DBOOL 1", bool_(1), "Si", true, {}},
      {"DBOOL neither 0 nor 1", bool_(2), "", true, {"FALSE"}},
      {"DBITSIMPLE", bool_(1, DBITSIMPLE), "Si", true, {}},
      {"DBYTEENUM", enumerado(DBYTEENUM, {20}), "Opcion 20", true, {}},
      {"DBYTEENUM without the option", enumerado(DBYTEENUM, {5}), "", true, {"i != p_adic_dword_enum->num_ops"}},
      {"DWORDENUM", enumerado(DWORDENUM, {0x2C, 0x01}), "Opcion 300", true, {}},
      {"DDWORDENUM", enumerado(DDWORDENUM, Entero(-3)), "Opcion -3", true, {}},
      {"DDWORDENUM_RESET", enumerado(DDWORDENUM_RESET, Entero(0)), "Opcion 0", true, {}},
      {"DDWORDENUM without the option", enumerado(DDWORDENUM, Entero(7)), "", true,
       {"i != p_adic_dword_enum->num_ops"}},
      {"DDWORDENUM_MED", enumerado(DDWORDENUM_MED, Entero(300)), "Opcion 300", true, {}},
      {"DDWORDENUM_MED without the option", enumerado(DDWORDENUM_MED, Entero(4)), "", true,
       {"i != p_adic_dword_enum_Med->num_ops"}},
      {"DDWORDENUM_SEN", enumerado(DDWORDENUM_SEN, Entero(20)), "Opcion 20", true, {}},
      {"DDWORDENUM_SEN without the option", enumerado(DDWORDENUM_SEN, Entero(4)), "", true,
       {"i != p_adic_dword_enum_Sen->num_ops"}},
      {"DDIR_IP", simple(DDIR_IP, 4, {192, 168, 0, 1}), "192.168.0.1", true, {}},
      {"DDIR_IP_ASCII", simple(DDIR_IP_ASCII, 4, {10, 0, 0, 254}), "10.0.0.254", true, {}},
      {"DDIR_IP_MASK", simple(DDIR_IP_MASK, 4, {255, 255, 255, 0}), "255.255.255.0", true, {}},
      {"DDIR_MAC upper case", simple(DDIR_MAC, 6, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E", true,
       {}},
      {"DHHMM00 without seconds", simple(DHHMM00, 3, {7, 5, 30}), "07:05", true, {}},
      {"DINT32", simple(DINT32, 4, Entero(-5)), "-5", true, {}},
      {"DINT32 lowest", simple(DINT32, 4, Entero(INT32_MIN)), "-2147483648", true, {}},
      {"DOS8XASCII full slot", simple(DOS8XASCII, 128, texto_lleno), lleno.c_str(), true, {}},
      {"DOS8XASCII Windows-1252", simple(DOS8XASCII, 128, texto_1252), "Señal", true, {}},
      {"DFLOAT drops zeros", real(DFLOAT, lim3, 0.5f), "0.5", true, {}},
      {"DFLOAT drops the point", real(DFLOAT, lim3, 3.0f), "3", true, {}},
      {"DFLOAT rounds to its decimals", real(DFLOAT, lim2, 12.504f), "12.5", true, {}},
      {"DFACTOR_DE_FLOAT", real(DFACTOR_DE_FLOAT, lim2, 2.25f), "2.25", true, {}},
      {"DFACTOR_DE_FLOAT_CON_SELECTOR", real(DFACTOR_DE_FLOAT_CON_SELECTOR, lim2, 7.0f), "7", true, {}},
      {"DFLOAT_CON_FAC keeps zeros", real(DFLOAT_CON_FAC, lim3, 0.5f), "0.500", true, {}},
      {"DFLOAT_CON_FAC_RG_FIX keeps zeros", real(DFLOAT_CON_FAC_RG_FIX, lim2, 1.0f), "1.00", true, {}},
      {"DEDS", logica(DEDS), "********", true, {}},
      {"DSDSLEDS", logica(DSDSLEDS), "********", true, {}},
      {"DEDS8KVE", logica(DEDS8KVE), "********", true, {}},
      {"DSDS has no text", logica(DSDS), "", false, {}},
      {"DLEDS has no text", logica(DLEDS), "", false, {}},
      {"DBITS has no text", logica(DBITS), "", false, {}},
      {"DMASCS has no text", logica(DMASCS), "", false, {}},
  };
  for (const Fila& f : filas) {
    SCOPED_TRACE(f.nombre);
    // Each row makes a setting with the same name "AJ", so it needs a new device; otherwise the
    // lookup could find an earlier row's setting.
    NuevoDispositivo();
    f.crea(*this);
    // The earlier text has to be replaced even when the call fails: the rows without a text expect
    // "" and not "previo".
    std::string texto = "previo";
    // The value handed in is never the one shown.
    const uint8_t otro[128] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Table -1 stands for the first table here, which is where valor put the bytes.
    EXPECT_EQ(TextoValorAjusteXML(ld, "AJ", -1, otro, texto), f.resultado);
    EXPECT_EQ(texto, f.texto);
    EXPECT_EQ(Informes(), f.informes);
  }
}

TEST_F(TextosValorXML, EachTableShowsItsOwnValueAndNothingOutsideIsRead) {
  NODO_AJUSTE* a = Simple("T", DINT32, 4, true);
  // Each table holds a different number, 100 to 103, so the text shows which table was read.
  for (int32_t t = 0; t < 4; ++t) Pon(a, t, Entero(100 + t));
  NODO_AJUSTE* sin = Simple("S", DINT32, 4, false);
  Pon(sin, 0, Entero(7));
  struct Caso {
    const char* acro;
    int32_t tabla;
    const char* texto;
    bool resultado;
    Textos informes;
  } casos[] = {
      {"T", 0, "100", true, {}},
      {"T", 3, "103", true, {}},
      {"T", -1, "100", true, {}},
      {"S", -1, "7", true, {}},
      {"S", 0, "7", true, {}},
      // A table the device lacks, and a negative one.
      {"T", 4, "", false, {"NumeroDeTabla < p_aj->p_LD->n_tablas"}},
      {"T", 11, "", false, {"NumeroDeTabla < p_aj->p_LD->n_tablas"}},
      {"T", -2, "", false, {"NumeroDeTabla >= 0"}},
      // A setting without tables has one copy.
      {"S", 2, "", false, {"ind_tabla == 0"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.acro << " " << c.tabla);
    host().Clear();
    std::string texto = "previo";
    EXPECT_EQ(TextoValorAjusteXML(ld, c.acro, c.tabla, nullptr, texto), c.resultado);
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(Informes(), c.informes);
  }
}

TEST_F(TextosValorXML, OnlySettingsHaveTexts) {
  // DUP lies in AJS\G and again in a later group: the first one is shown,
  // whether or not the device's element list is built.
  NODO_AJUSTE* primero = Simple("DUP", DINT32, 4);
  Pon(primero, 0, Entero(1));
  GRUPO_AJUSTES* otro = prueba::GrupoAju(ld, ld->p_grp_ajs, "OTRO");
  NODO_AJUSTE* segundo = prueba::Ajuste(ld, otro, "DUP", DINT32, false);
  // The second setting is put together by hand because it has to lie in another group. Its value 2
  // would show in the text if the search did not stop at the first match.
  Registro<ADIC_INT32>(segundo, 4);
  Pon(segundo, 0, Entero(2));
  // A setting named as the root group is not reached by that name.
  Pon(Simple("AJS", DINT32, 4), 0, Entero(3));
  // The name "AJS" finds the root group before the setting, so the call fails on the kind of
  // element, while "NADA" finds nothing and fails earlier.
  struct Caso {
    const char* acro;
    const char* texto;
    bool resultado;
    Textos informes;
  } casos[] = {
      {"DUP", "1", true, {}},
      {"AJS", "", false, {"stat == D_AJUSTE"}},
      {"NADA", "", false, {"p_result != NULL"}},
  };
  // The run without the list has to come first: once IniciaListaAgrAju has built it, the test does
  // not take it away again.
  for (bool lista : {false, true}) {
    if (lista) IniciaListaAgrAju(ld->p_grp_ajs);
    for (const Caso& c : casos) {
      SCOPED_TRACE(testing::Message() << c.acro << (lista ? " with the list" : " without the list"));
      host().Clear();
      std::string texto = "previo";
      EXPECT_EQ(TextoValorAjusteXML(ld, c.acro, -1, nullptr, texto), c.resultado);
      EXPECT_EQ(texto, c.texto);
      EXPECT_EQ(Informes(), c.informes);
    }
  }
  host().Clear();
  std::string texto = "previo";
  // Without a device the call gives the same report as for an unknown name, and still empties the
  // text.
  EXPECT_FALSE(TextoValorAjusteXML(nullptr, "DUP", -1, nullptr, texto));
  EXPECT_EQ(texto, "");
  EXPECT_EQ(Informes(), Textos{"p_result != NULL"});
}

// Tables 0 and 1 hold the selector SEL at 0 and 1; tables 2 and 3 hold no
// selector value, and its default (1) applies.
TEST_F(TextosValorXML, UnitSelectorChoosesTheOptionListAndTheDecimals) {
  NODO_AJUSTE* sel = Enum("SEL", DDWORDENUM, {0, 1}, true);
  // The default differs from the selector's value in table 0, so the rows for tables 2 and 3 show
  // the default at work and not a zero.
  sel->inf_adic.p_adic_dword_enum->val_def = 1;
  PonPresente(sel, 0, Entero(0));
  PonPresente(sel, 1, Entero(1));
  // Option 1 is in both lists, while 0 and 2 are in the first alone and 10 and 11 in the second
  // alone. The rows can therefore test a shared option, one found only in the list not selected,
  // and one in neither.
  NODO_AJUSTE* e = EnumUnidBit("E", {0, 1, 2}, {1, 10, 11});
  // Renames option 1 of the second list. Under its usual name "Opcion 1" both lists would give the
  // same text, and the choice between them could not be seen.
  prueba::Copia(e->inf_adic.p_adic_dword_enum_UNIDBIT->p_ops_enum[1][0].texto, "Uno en la lista 1");
  NODO_AJUSTE* f = prueba::Ajuste(ld, grp, "F", DFLOAT_CON_UNIDBIT, true);
  auto* rf = Registro<ADIC_FLOAT_UNIDBIT>(f, 4);
  // The same 0.125 is stored in every table of F, so the text depends on the limits chosen: one
  // decimal gives "0.1" and three give "0.125".
  rf->lim[0] = LIMITES_FLOAT{0.0f, 10.0f, 0.1f, 1.0f, 1};
  rf->lim[1] = LIMITES_FLOAT{0.0f, 1.0f, 0.001f, 0.5f, 3};
  // F refers to its selector by name, so this text has to match the setting "SEL" made above.
  prueba::Copia(rf->acro_unid_bit, "SEL");
  for (int32_t t = 0; t < 4; ++t) Pon(f, t, Real(0.125f));

  // A value in neither list is reported, yet the call still answers true and the text shows the
  // number: "<<!!op=7 >>".
  struct Caso {
    const char* acro;
    int32_t tabla;
    int32_t valor;  // of E
    const char* texto;
    Textos informes;
  } casos[] = {
      {"E", 0, 1, "Opcion 1", {}},             // in both lists: the selector's
      {"E", 1, 1, "Uno en la lista 1", {}},
      {"E", 0, 11, "Opcion 11", {}},           // only in the other list
      {"E", 1, 2, "Opcion 2", {}},
      {"E", 2, 1, "Uno en la lista 1", {}},    // the selector's default
      {"E", 0, 7, "<<!!op=7 >>", {"esta_en_cero == true || esta_en_uno == true"}},
      {"F", 0, 0, "0.1", {}},
      {"F", 1, 0, "0.125", {}},
      {"F", 3, 0, "0.125", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.acro << " " << c.tabla << " " << c.valor);
    host().Clear();
    // The rows for F also write here, but that changes E alone and leaves F's value as it was.
    Pon(e, c.tabla, Entero(c.valor));
    std::string texto = "previo";
    EXPECT_TRUE(TextoValorAjusteXML(ld, c.acro, c.tabla, nullptr, texto));
    EXPECT_EQ(texto, c.texto);
    EXPECT_EQ(Informes(), c.informes);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
