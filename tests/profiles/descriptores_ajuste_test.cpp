/*
 * Checks the reader of setting descriptors, the part of a profile line whose layout depends on the
 * setting's type, together with the packer that turns the result into bytes. Text goes through
 * CFlujoTexto into LeeInfoAdicAjustePrc, which leaves a record behind the inf_adic pointer;
 * ConvierteInfoAdicAjustePrc then packs that record, and LiberaDescriptorAjustePrc frees it. The
 * same type has to be used in all three steps, because it tells which record the pointer leads to.
 * One table holds descriptors that must be read, another those that must be refused with nothing
 * left allocated.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/descriptores_ajuste.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bloque;
using Textos = std::vector<std::string>;

class DescriptoresAjuste : public prueba::PruebaConEntorno {
 protected:
  // Takes everything still unread, so a second call on the same stream would give nothing. c is an
  // int so that the end mark need not fit in a character.
  static std::string Resto(CFlujoTexto& f) {
    std::string resto;
    for (int c = f.Lee(); c != CFlujoTexto::kFin; c = f.Lee()) resto.push_back(static_cast<char>(c));
    return resto;
  }
};

struct Fila {
  const char* nombre;
  int32_t tipo;
  // The separator is included because the reader expects to take it first. A trailing # comment,
  // as in the DFACTOR_DE_FLOAT row, is passed over.
  std::string texto;  // the descriptor from its separator on, with its lines
  bool bien;
  // The packed order is not always that of the text: DBYTEENUM is written default, count and
  // packed count, default, so ",1,3" starts with 3 and 1. A default outside the options becomes
  // the first one: in DDWORDENUM_CON_UNIDBIT, 5 is not among the first two options and turns into
  // 0, while 10 is the option of the second group and stays. The DLEDS names are read but do not
  // appear in the block.
  Bloque bloque;      // packed form of what was read
  // A box here does not mean a refusal: DINT32 from 0 to 10 with step 3 leaves a remainder of 1,
  // so it is reported and kept as written. The full range, INT32_MAX - INT32_MIN, is 4294967295
  // and does not fit in a signed 32-bit integer.
  Textos avisos;      // parts of the boxes shown; none at all when empty
};

// Every setting type a profile can describe, read from its line and packed.
std::vector<Fila> Filas() {
  const std::vector<uint8_t> cero72(72, 0);
  // Some packed values are derived. The step gives the decimals: 0.01 and 0.25 give 2, 0.1 and 0.5
  // give 1, and 1 gives 0. Attribute letters add up to a number: KH gives 3, R gives 4. In DEDS
  // the group sizes 8 and 4 are followed by their sum, 12, which the text does not contain. A
  // DOS8XASCII length counts the terminator, so length 5 keeps "abcd" out of "abcdef" and packs to
  // 4 + 5 = 9 bytes.
  return {
      {"DBOOL with two-letter texts packs to 7 bytes", DBOOL, ",No,Sí,1\n", true,
       Bloque().T("No").T("Sí").B(1), {}},
      {"DBITSIMPLE", DBITSIMPLE, ",Abierto,Cerrado,0\n", true, Bloque().T("Abierto").T("Cerrado").B(0), {}},
      {"DBITS", DBITS, ",2,3\n0,Arranque,No,Sí,1\n3,Disparo,No,Sí,0\n15,Alarma,N,S,1\n", true,
       Bloque().I(2).I(3).I(0).T("Arranque").T("No").T("Sí").B(1).I(3).T("Disparo").T("No").T("Sí").B(0).I(15)
           .T("Alarma").T("N").T("S").B(1),
       {}},
      {"DFLOAT with attributes", DFLOAT, ",0.05,40,0.01,1,KH\n", true,
       Bloque().F(0.05f).F(40).F(0.01f).F(1).I(2).I(3), {}},
      {"DFLOAT step 0 becomes 0.000001", DFLOAT, ",0,10,0,5\n", true,
       Bloque().F(0).F(10).F(0.000001f).F(5).I(0).I(0), {}},
      {"DFACTOR_DE_FLOAT step 0.25 has 2 decimals", DFACTOR_DE_FLOAT, ",0,10,0.25,1 # comentario\n", true,
       Bloque().F(0).F(10).F(0.25f).F(1).I(2).I(0), {}},
      {"DFLOAT_CON_FAC with factors and ranges", DFLOAT_CON_FAC, ",0.1,30,0.01,5,2,2,FAC1,FAC2,1,RNG1\n", true,
       Bloque().F(0.1f).F(30).F(0.01f).F(5).I(2).F(2).I(2).T("FAC1").T("FAC2").I(1).T("RNG1").I(0), {}},
      {"DFLOAT_CON_FAC without optional parts", DFLOAT_CON_FAC, ",0,1,0.1,0.5,1\n", true,
       Bloque().F(0).F(1).F(0.1f).F(0.5f).I(1).F(1).I(0).I(0).I(0), {}},
      {"DFLOAT_CON_FAC_RG_FIX with attributes", DFLOAT_CON_FAC_RG_FIX, ",0,1,0.5,0.5,1,0,0,R\n", true,
       Bloque().F(0).F(1).F(0.5f).F(0.5f).I(1).F(1).I(0).I(0).I(4), {}},
      {"DFLOAT_CON_FAC with factor 0 is reported and kept", DFLOAT_CON_FAC, ",0,1,0.1,0.5,0\n", true,
       Bloque().F(0).F(1).F(0.1f).F(0.5f).I(1).F(0).I(0).I(0).I(0), {"f_aux > 0.0001 || f_aux < -0.0001"}},
      {"DFLOAT_CON_UNIDBIT", DFLOAT_CON_UNIDBIT, ",0.1,5,0.01,0.3,0.0001,0.005,0.00001,0.0003,A,kA,SEL\n", true,
       Bloque().F(0.1f).F(5).F(0.01f).F(0.3f).I(2).F(0.0001f).F(0.005f).F(0.00001f).F(0.0003f).I(5).T("A").T("kA")
           .T("SEL"),
       {}},
      {"DFLOAT_CON_UNID3FASES", DFLOAT_CON_UNID3FASES, ",10,100,1,30,0.1,1,0.01,0.3,%,pu,SELFASE,SELCANAL\n", true,
       Bloque().F(10).F(100).F(1).F(30).I(0).F(0.1f).F(1).F(0.01f).F(0.3f).I(2).T("%").T("pu").T("SELFASE")
           .T("SELCANAL"),
       {}},
      {"DFACTOR_DE_FLOAT_CON_SELECTOR", DFACTOR_DE_FLOAT_CON_SELECTOR, ",1,5,1,5,SEL_INOM,2,0,F1A,1,F5A\n", true,
       Bloque().F(1).F(5).F(1).F(5).I(0).T("SEL_INOM").I(2).I(0).T("F1A").I(1).T("F5A"), {}},
      {"DBYTEENUM", DBYTEENUM, ",1,3\n0,Uno\n1,Dos\n5,Tres\n", true,
       Bloque().I(3).I(1).I(0).T("Uno").I(1).T("Dos").I(5).T("Tres"), {}},
      {"DWORDENUM default 7 becomes the first option", DWORDENUM, ",7,3\n0,a\n1,b\n2,c\n", true,
       Bloque().I(3).I(0).I(0).T("a").I(1).T("b").I(2).T("c"), {}},
      {"DDWORDENUM", DDWORDENUM, ",2,2\n0,No\n2,Sí\n", true, Bloque().I(2).I(2).I(0).T("No").I(2).T("Sí"), {}},
      {"DDWORDENUM_RESET", DDWORDENUM_RESET, ",0,1\n0,Reponer\n", true, Bloque().I(1).I(0).I(0).T("Reponer"), {}},
      {"DDWORDENUM_MED", DDWORDENUM_MED, ",MA,1\n", true, Bloque().T("MA").I(0).I(1), {}},
      {"DDWORDENUM_SEN", DDWORDENUM_SEN, ",AD,EY,1025\n", true, Bloque().T("AD").T("EY").I(0).I(1025), {}},
      {"DDWORDENUM_CON_UNIDBIT", DDWORDENUM_CON_UNIDBIT, ",5,10,2,1,A,kA,SEL\n0,Bajo\n1,Alto\n10,Alto kA\n", true,
       Bloque().I(2).I(1).I(0).I(10).I(0).T("Bajo").I(1).T("Alto").I(10).T("Alto kA").T("A").T("kA").T("SEL"), {}},
      {"DOS8XASCII of length 5 packs to 9 bytes", DOS8XASCII, ",5,abcdef\n", true, Bloque().I(5).T("abcd"), {}},
      {"DOS8XASCII without a default is blank-filled", DOS8XASCII, ",5\n", true, Bloque().I(5).T("    "), {}},
      {"DOS8XASCII short default", DOS8XASCII, ",6,ab\n", true, Bloque().I(6).T("ab   "), {}},
      {"DHHMM00", DHHMM00, ",23:30\n", true, Bloque().B(23).B(30), {}},
      {"DHHMM00 24:00", DHHMM00, ",24:00\n", true, Bloque().B(24).B(0), {}},
      {"DMASCS", DMASCS, ",2\n1,Prot,2\n0,Arr\n1,Disp\n2,Ctrl,1\n31,Alarma\n", true,
       Bloque().I(2).I(1).T("Prot").I(2).I(0).T("Arr").I(1).T("Disp").I(2).T("Ctrl").I(1).I(31).T("Alarma"), {}},
      {"DEDS", DEDS, ",2,8,4,16,2\n1,Entrada 1,0\n2,Entrada 2,16\n", true,
       Bloque().I(2).I(8).I(4).I(12).I(16).I(2).I(1).T("Entrada 1").I(0).I(2).T("Entrada 2").I(16), {}},
      {"DLEDS", DLEDS, ",2,8,8\nDisparo\nAlarma\n", true, Bloque().I(2).I(8).I(8).I(0), {}},
      {"DSDSLEDS", DSDSLEDS, ",2,8,8,2,1,8,1\n0,Salida 0\n1,Salida 1\n0,Led 0\n", true,
       Bloque().I(2).I(8).I(8).I(2).I(1).I(8).I(1).I(0).T("Salida 0").I(1).T("Salida 1").I(0).T("Led 0")
           .Relleno(2 * 72 + 48, 0),
       {}},
      {"DEDS8KVE", DEDS8KVE, ",2,4,4,2\n0,Bloqueo\n1,Disparo\n", true,
       Bloque().I(2).I(4).I(4).I(2).I(0).T("Bloqueo").I(1).T("Disparo"), {}},
      {"DINT32", DINT32, ",-10,10,2,0\n", true, Bloque().I(-10).I(10).I(2).I(0), {}},
      {"DINT32 step 3 is reported and kept", DINT32, ",0,10,3,5\n", true, Bloque().I(0).I(10).I(3).I(5),
       {"% p_adic_int32->incr) == 0"}},
      {"DINT32 step 0 is kept without dividing by zero", DINT32, ",0,10,0,5\n", true, Bloque().I(0).I(10).I(0).I(5),
       {}},
      {"DINT32 over the full range does not overflow", DINT32, ",-2147483648,2147483647,-1,0\n", true,
       Bloque().I(INT32_MIN).I(INT32_MAX).I(-1).I(0), {}},
      {"DINT32 out of order is reported and kept", DINT32, ",10,0,1,5\n", true, Bloque().I(10).I(0).I(1).I(5),
       {"val_inf <= p_adic_int32->val_sup", "val_inf <= p_adic_int32->val_def"}},
      {"DDIR_IP", DDIR_IP, ",192.168.1.100\n", true, Bloque().Bs({192, 168, 1, 100}), {}},
      {"DDIR_IP_ASCII", DDIR_IP_ASCII, ",10.0.0.1\n", true, Bloque().Bs({10, 0, 0, 1}), {}},
      {"DDIR_IP_MASK", DDIR_IP_MASK, ",255.255.255.0\n", true, Bloque().Bs({255, 255, 255, 0}), {}},
      {"DDIR_MAC packs the default first", DDIR_MAC, ",00-1A-2B-3C-4D-5E,00-1A-2B-00-00-00,00-1A-2B-FF-FF-FF\n",
       true,
       Bloque().Bs({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}).Bs({0x00, 0x1A, 0x2B, 0, 0, 0})
           .Bs({0x00, 0x1A, 0x2B, 0xFF, 0xFF, 0xFF}),
       {}},
      {"DDIR_MAC with a single address takes the widest limits", DDIR_MAC, ",00-1A-2B-3C-4D-5E\n", true,
       Bloque().Bs({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}).Relleno(6, 0x00).Relleno(6, 0xFF), {}},
  };
}

TEST_F(DescriptoresAjuste, EverySettingTypeIsReadAndPacked) {
  for (const auto& fila : Filas()) {
    SCOPED_TRACE(fila.nombre);
    CFlujoTexto f;
    // FIN plays the next data line: a reader that took too little or too much would change what
    // Resto gives.
    f.AbreBytes(fila.texto + "FIN\n", "p.prp");
    int linea = 1;
    int campo = 7;
    AJUSTE_PRC aju{};
    aju.tipo_aj = fila.tipo;
    // This and the next check stop the test on failure, because the lines below use the record
    // through the pointer.
    ASSERT_TRUE(LeeInfoAdicAjustePrc(f, fila.tipo, &aju.inf_adic, linea, campo));
    ASSERT_NE(aju.inf_adic.p, nullptr);
    EXPECT_EQ(Resto(f), "FIN\n");  // the stream is left on the next data line
    std::vector<uint8_t> bloque;
    // The block starts empty, so the packer's result must equal its whole size.
    EXPECT_EQ(ConvierteInfoAdicAjustePrc(bloque, &aju), static_cast<int32_t>(fila.bloque.bytes().size()));
    EXPECT_EQ(prueba::Hex(bloque), prueba::Hex(fila.bloque.bytes()));
    const auto cajas = TextosCajas();
    if (fila.avisos.empty()) {
      EXPECT_TRUE(cajas.empty()) << testing::PrintToString(cajas);
    }
    for (const auto& aviso : fila.avisos) EXPECT_TRUE(prueba::AlgunaContiene(cajas, aviso)) << aviso;
    host().Clear();
    // Packing does not release the record. It is the caller's to free, after the last use and with
    // the type it was read with.
    LiberaDescriptorAjustePrc(fila.tipo, aju.inf_adic.p);
  }
}

TEST_F(DescriptoresAjuste, EveryTypeButDSDSHasARow) {
  std::vector<int32_t> con_fila;
  for (const auto& fila : Filas()) con_fila.push_back(fila.tipo);
  // The scan ends at 100, so a setting type with a higher number would need the limit raised to be
  // covered. DSDS is left out because the reader refuses it, as the faulty table shows.
  for (int32_t tipo = 0; tipo <= 100; ++tipo) {
    if (!EsTipoAjustePrc(tipo) || tipo == DSDS) continue;
    EXPECT_NE(std::find(con_fila.begin(), con_fila.end(), tipo), con_fila.end()) << tipo;
  }
}

TEST_F(DescriptoresAjuste, FaultyDescriptorsAreRefusedWithTheirMessages) {
  struct Caso {
    const char* nombre;
    int32_t tipo;
    const char* texto;
    Textos avisos;
  };
  const Caso casos[] = {
      {"DBITS bit numbers must increase", DBITS, ",1,2\n3,a,b,c,0\n3,d,e,f,1\n",
       {"tkMsgVAL3LOWERTHANLIMIT4_INT", "tkMsgLINE3FIELD"}},
      {"DBITS bit beyond its bytes", DBITS, ",1,1\n8,a,b,c,0\n", {"tkMsgVAL8HIGHERTHANLIMIT7_INT"}},
      {"DHHMM00 24:30", DHHMM00, ",24:30\n", {"Formato no válido (00:00 a 24:00)"}},
      {"DHHMM00 without a time", DHHMM00, ",2330\n", {"Formato no válido (00:00 a 24:00)"}},
      {"DSDS cannot be described", DSDS, ",1,2,3\n", {"Aserción fallida: FALSE"}},
      {"DFLOAT_CON_FAC empty range acronym", DFLOAT_CON_FAC, ",0,1,0.1,0.5,1,0,1,\"\"\n", {"Acrónimo vacío."}},
      {"DFLOAT above its limit", DFLOAT, ",0,10,1,2000000000\n", {"Mayor que el máximo:"}},
      {"selector pairs beyond the record's room", DFACTOR_DE_FLOAT_CON_SELECTOR,
       ",1,5,1,5,S,17,0,a,1,b\n", {"tkMsgVAL17HIGHERTHANLIMIT16_INT"}},
      {"DEDS groups beyond the record's room", DEDS, ",9,1,1,1,1,1,1,1,1,1,10,1\n1,a,0\n",
       {"tkMsgVAL9HIGHERTHANLIMIT8_INT"}},
      {"DSDSLEDS groups beyond the record's room", DSDSLEDS, ",65,1\n", {"tkMsgVAL65HIGHERTHANLIMIT64_INT"}},
      {"DEDS8KVE groups beyond the record's room", DEDS8KVE, ",65,1\n", {"tkMsgVAL65HIGHERTHANLIMIT64_INT"}},
      {"DEDS value above its maximum", DEDS, ",1,8,4,1\n1,a,5\n", {"tkMsgVAL5HIGHERTHANLIMIT4_INT"}},
      {"DBYTEENUM values must increase", DBYTEENUM, ",0,2\n1,a\n1,b\n", {"tkMsgVAL1LOWERTHANLIMIT2_INT"}},
      {"DWORDENUM value above 2047", DWORDENUM, ",0,1\n2048,a\n", {"tkMsgVAL2048HIGHERTHANLIMIT2047_INT"}},
      {"DDWORDENUM without options", DDWORDENUM, ",0,0\n", {"tkMsgVAL0LOWERTHANLIMIT1_INT"}},
      {"DMASCS bit 32", DMASCS, ",1\n1,m,1\n32,x\n", {"tkMsgVAL32HIGHERTHANLIMIT31_INT"}},
      {"DOS8XASCII of length 1", DOS8XASCII, ",1\n", {"tkMsgVAL1LOWERTHANLIMIT2_INT"}},
      {"DOS8XASCII of length 129", DOS8XASCII, ",129\n", {"tkMsgVAL129HIGHERTHANLIMIT128_INT"}},
      {"DDIR_IP out of range", DDIR_IP, ",300.1.1.1\n", {"Formato no válido 0.0.0.0 a 255.255.255.255"}},
      {"DDIR_IP_MASK not a mask", DDIR_IP_MASK, ",255.0.255.0\n",
       {"La máscara no puede pasar de cero a uno", "tkMsgLINE1FIELD8"}},
      {"DDIR_MAC minimum above default", DDIR_MAC, ",00-00-00-00-00-05,00-00-00-00-00-06,FF-FF-FF-FF-FF-FF\nFIN\n",
       {"DIR MAC  val_inf<val_def"}},
      {"DDIR_MAC default above maximum", DDIR_MAC, ",00-00-00-00-00-05,00-00-00-00-00-00,00-00-00-00-00-04\nFIN\n",
       {"DIR MAC  val_def<val_sup"}},
      {"DDIR_MAC not an address", DDIR_MAC, ",00-00-00\n", {"Formato no válido 00-00-00-00-00-00"}},
      {"DBOOL without its separator", DBOOL, "X,No,Sí,1\n", {"Carácter no esperado:CogeSeparador(),X"}},
      {"DBOOL cut by the end of the file", DBOOL, ",No,S", {"Fin de fichero inesperado"}},
      {"DBITS cut before its bit lines", DBITS, ",1,2\n0,a,b,c,1\n", {"tkMsgLINE3FIELD"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    CFlujoTexto f;
    // No line is added after the text here, so the rows cut short reach the end of the data in the
    // middle of a descriptor.
    f.AbreBytes(caso.texto, "p.prp");
    int linea = 1;
    // The reader moves both counters as it goes, and its messages use them: the descriptor follows
    // field 7, so a bad mask right after the separator is reported at LINE1FIELD8.
    int campo = 7;
    INF_ADIC_AJUSTE_PRC inf{};
    EXPECT_FALSE(LeeInfoAdicAjustePrc(f, caso.tipo, &inf, linea, campo));
    EXPECT_EQ(inf.p, nullptr);  // nothing is left allocated
    const auto cajas = TextosCajas();
    for (const auto& aviso : caso.avisos) {
      EXPECT_TRUE(prueba::AlgunaContiene(cajas, aviso)) << aviso << " | " << testing::PrintToString(cajas);
    }
    // Without this, a message expected by one case could be supplied by an earlier one.
    host().Clear();
  }
}

TEST_F(DescriptoresAjuste, TypeWithoutDescriptorIsReportedAndItsLineSkipped) {
  CFlujoTexto f;
  f.AbreBytes(",1,2,3\nFIN\n", "p.prp");
  int linea = 1;
  int campo = 7;
  INF_ADIC_AJUSTE_PRC inf{};
  // The result is true although the pointer stays null, so success alone does not mean that there
  // is a record to use. The line is consumed and counted, which lets reading go on at the next
  // one.
  EXPECT_TRUE(LeeInfoAdicAjustePrc(f, 2, &inf, linea, campo));
  EXPECT_EQ(inf.p, nullptr);
  EXPECT_EQ(Resto(f), "FIN\n");
  EXPECT_EQ(linea, 2);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 1u);
  EXPECT_NE(cajas[0].find("Aserción fallida: FALSE"), std::string::npos);
}

TEST_F(DescriptoresAjuste, TextsLongerThanTheirFieldAreCut) {
  CFlujoTexto f;
  // The first text is 14 one-byte letters, then ñ, which takes two bytes in UTF-8, and an o. The
  // cut falls between whole characters, and what is left before the comma is dropped without
  // failing the read.
  f.AbreBytes(",Abcdefghijklmnño,B,0\nFIN\n", "p.prp");
  int linea = 1;
  int campo = 7;
  INF_ADIC_AJUSTE_PRC inf{};
  ASSERT_TRUE(LeeInfoAdicAjustePrc(f, DBOOL, &inf, linea, campo));
  EXPECT_STREQ(inf.p_adic_bool->texto_0, "Abcdefghijklmn");  // the 15th byte would split the 'ñ'
  LiberaDescriptorAjustePrc(DBOOL, inf.p);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
