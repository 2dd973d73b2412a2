/*
 * Checks the readers that turn profile text into a TablasP30: first the table parts (sets, state
 * types, magnitudes, event, historical and fault forms), then the item parts that define single
 * settings, states, orders and records. A CursorP30 carries the text and the position reached, so
 * consecutive parts must be read in the order in which the text holds them. Several readers take a
 * second cursor with a configuration block, whose entries go after the profile's. A reader that
 * fails returns false and leaves its place in pos_error; AnotaFalloParteP30 then puts that place
 * and a part number in the error record that ObtenErrorP30 returns. The record outlasts a reader
 * call, so both fixtures clear it before each test.
 */
#include "protocol/tablas_p30.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "comms/ErrorP30.h"
#include "tests/support/test_support.h"

namespace {

using namespace claves_p30;

class TablasP30Test : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    // Without this, an error left by an earlier test would break the checks that expect
    // ERR_TAREA_NO_COMPLETADA, the code the record shows while no reader has reported anything.
    LimpiaErrorP30();
  }
};

// The six table parts of a protocol block, in their order, followed by the
// first line of the next part.
const std::string kTablas =
    "2\n"                       // settings sets
    "1\n1\n3\n1\n3\nUI16\nUI16\nCPISUC\n"
    "2\n1\n0\n2\n1\nFLOAT\n"
    "3\nUI16\nBS16ARRAY\nOS832ASCII\n"  // state element types
    "1\n7,FLOAT,UI16,OFFSETESCALADO,\"10,0.5\"\n"  // non-standard magnitudes
    "1\n0\n2\nCP56TIME2A,SUCHORA,0\nUI16,SUCREGISTRO,3\n"  // event forms
    "2\n10,0,1,100\n10,33,0,101\n"                         // event conversions
    "1\n4\n1\nCP56TIME2A,HISHORA,1,2,3,4\n"                // historical forms
    "1\n3\n1\nUI8,FALUNIDADES,0\n1\n5,17\n"                // fault forms and units
    "SIGUIENTE\n";

// Reads the six parts as the profile reader does: the first that fails
// records its part number.
bool LeeTablas(std::string_view texto, TablasP30& t, std::size_t* pos = nullptr) {
  CursorP30 c(texto);
  bool ok = true;
  int valor = 0;
  // Returns ok, so the && chain below stops at the first failure: later readers are not called,
  // the cursor stays where that reader left it, and valor keeps that reader's part number.
  auto parte = [&](int v, bool r) {
    if (ok && !r) {
      ok = false;
      valor = v;
    }
    return ok;
  };
  // The calls follow the order of the text, not of the part numbers: magnitudes (4) come before
  // events (3), and the fault forms are part 11. Swapping two calls would make a reader take
  // another part's lines.
  parte(1, LeerAjustesProcomedePerfil(c, {}, t)) && parte(2, LeerEstadosProcomedePerfil(c, {}, t)) &&
      parte(4, LeerMagnitudesNoEstandardePerfil(c, t)) && parte(3, LeerSucesosProcomedePerfil(c, {}, t)) &&
      parte(5, LeerHistoricosProcomedePerfil(c, t)) && parte(11, LeerFaltasProcomedePerfil(c, t));
  if (!ok) AnotaFalloParteP30(t, valor, __LINE__);
  // Checked on failures too, so each shortened text passed through here also proves that the
  // position never goes beyond its end.
  EXPECT_LE(c.pos, texto.size());
  if (pos != nullptr) *pos = c.pos;
  return ok;
}

// A second cursor, started at the position the six readers reached, must find SIGUIENTE as its
// first line. This shows that they consumed their own lines exactly, neither leaving one behind
// nor taking one too many.
TEST_F(TablasP30Test, ReadsEveryTablePartInOrderAndStopsBeforeTheNext) {
  TablasP30 t;
  std::size_t pos = 0;
  ASSERT_TRUE(LeeTablas(kTablas, t, &pos));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  std::string_view resto(kTablas);
  resto.remove_prefix(pos);
  std::string_view linea;
  CursorP30 c(resto);
  ASSERT_TRUE(TomaLineaP30(c, linea));
  EXPECT_EQ(linea, "SIGUIENTE");

  ASSERT_EQ(t.conjuntos.num, 2);
  // The first set's lines "1 1 3 1 3" are, in order: set number 1, one group, group number 3, one
  // unit, three settings. The type keywords of those settings follow, one a line.
  const GRUPO_PROCOME& g = t.conjuntos.v[0].grupoUnidad.at(0);
  EXPECT_EQ(t.conjuntos.v[0].n_conjunto, 1);
  EXPECT_EQ(g.n_grupo, 3);
  EXPECT_EQ(g.n_unidades, 1);
  EXPECT_EQ(g.numAjustes, 3);
  // Two UI16 and an event-enabling setting: 2 + 2 + 41.
  EXPECT_EQ(g.long_g_u, 45);
  EXPECT_EQ(g.Ajuste[2].IDTipoDato, ID_CPiSuc);
  EXPECT_EQ(g.Ajuste[2].n_orden, 2);
  // The arguments are set, group and order. The results match the byte sizes of the types: 2 for
  // the UI16 at order 0 of group 3 and 4 for the FLOAT of set 2. The CPISUC setting at order 2
  // gives -1, and so does group 1, which set 2 does not have.
  EXPECT_EQ(BuscaConversionSuceso(t, 1, 3, 0), 2);
  EXPECT_EQ(BuscaConversionSuceso(t, 1, 3, 2), -1);
  EXPECT_EQ(BuscaConversionSuceso(t, 2, 0, 0), 4);
  EXPECT_EQ(BuscaConversionSuceso(t, 2, 1, 0), -1);

  EXPECT_EQ(t.estados.numEstados, 3);
  // The reserve is twice the number of types read, here 2 * 3. State items of a configuration
  // block use the spare half, since each new key appends two types.
  EXPECT_EQ(t.estados.reservados, 6);
  EXPECT_EQ(t.estados.Tipodatos_est[1].IDTipoDato, ID_BSARRAY);
  EXPECT_EQ(t.estados.Tipodatos_est[1].tamanio_elem_est, 2);
  EXPECT_EQ(t.estados.Tipodatos_est[2].tamanio_elem_est, 32);

  ASSERT_EQ(t.magnitudes.num, 1);
  const MAGNITUD_NO_ESTANDAR& m = t.magnitudes.v[0];
  EXPECT_EQ(m.n_magnitud, 7);
  EXPECT_EQ(m.IDTipoDatoLocal, ID_FLOAT);
  EXPECT_EQ(m.tamanioLocal, 4);
  EXPECT_EQ(m.IDTipoDatoRemoto, ID_UI16);
  EXPECT_EQ(m.tamanioRemoto, 2);
  // OFFSETESCALADO gives 2; a keyword that is not known gives 0 and leaves an error in the record.
  EXPECT_EQ(m.TipoConversion, 2);
  // The comma inside the quotes belongs to the text and does not split the field.
  EXPECT_STREQ(m.texto, "10,0.5");

  ASSERT_EQ(t.campos_sucesos.num, 2);
  EXPECT_EQ(t.campos_sucesos.v[1].IDTipoDato, ID_UI16);
  EXPECT_EQ(t.campos_sucesos.v[1].campo, 1);
  EXPECT_EQ(t.campos_sucesos.v[1].numero, 3);
  ASSERT_EQ(t.conversion_sucesos.num, 2);
  // The line "10,33,0,101" gives register, bit, valor2 and event number, in that order.
  const CONVERSION_SUCESO& s = t.conversion_sucesos.v[1];
  EXPECT_EQ(s.num_reg, 10);
  EXPECT_EQ(s.bit, 33);
  EXPECT_EQ(s.valor2, 0);
  EXPECT_EQ(s.n_suceso, 101);
  // The line carries no set number. It stays 0 until CompletarTblSucesosProcomedePerfil ties the
  // entry to a setting.
  EXPECT_EQ(s.n_conjunto, 0);

  ASSERT_EQ(t.campos_historicos.num, 1);
  EXPECT_EQ(t.campos_historicos.v[0].n_formato, 4);
  EXPECT_EQ(t.campos_historicos.v[0].magnitud[0], 1);
  EXPECT_EQ(t.campos_historicos.v[0].magnitud[3], 4);

  ASSERT_EQ(t.campos_faltas.num, 1);
  EXPECT_EQ(t.campos_faltas.v[0].campo, 1);
  ASSERT_EQ(t.unidades_faltas.num, 1);
  // A unit line holds just the bit and the unit, "5,17"; the form number 3 comes from the form
  // read before it.
  EXPECT_EQ(t.unidades_faltas.v[0].n_formato, 3);
  EXPECT_EQ(t.unidades_faltas.v[0].bit, 5);
  EXPECT_EQ(t.unidades_faltas.v[0].n_unidad, 17);
}

// Each group number leads to its first group in the set, a number out of the
// byte range to none.
TEST_F(TablasP30Test, GroupNumbersLeadToTheirFirstGroup) {
  TablasP30 t;
  // One set, number 7, with four groups numbered 4, 2, 4 and 300, each of one unit and one
  // setting.
  CursorP30 c("1\n7\n4\n4\n1\n1\nUI8\n2\n1\n1\nUI8\n4\n1\n1\nUI16\n300\n1\n1\nUI8\n");
  ASSERT_TRUE(LeerAjustesProcomedePerfil(c, CursorP30(""), t));
  ASSERT_EQ(t.conjuntos.v.size(), 1u);
  const CONJUNTO_PROCOME& cj = t.conjuntos.v[0];
  ASSERT_EQ(cj.primer_grupo.size(), 256u);
  // Group 4 appears at places 0 and 2, and the first must win. Number 44 is checked because 300
  // cut to a byte is 300 - 256 = 44: it must stay at -1, or group 300 would be reachable under a
  // number that is not its own.
  const struct {
    int n_grupo;
    int32_t lugar;
  } casos[] = {{4, 0}, {2, 1}, {0, -1}, {44, -1}, {255, -1}};
  for (const auto& caso : casos) EXPECT_EQ(cj.primer_grupo[static_cast<std::size_t>(caso.n_grupo)], caso.lugar) << caso.n_grupo;
}

TEST_F(TablasP30Test, ConfigurationBlocksAddEntriesAndARepeatedSetIsSkipped) {
  TablasP30 t;
  CursorP30 c("1\n1\n1\n0\n1\n1\nUI8\nX");
  // The block repeats set 1 (skipped whole) and adds set 5.
  CursorP30 bloque("2\n1\n1\n0\n1\n2\nUI8\nUI8\n5\n1\n0\n1\n1\nUI32\n");
  // The profile is read first and the block after it, so on a repeated set number the profile's
  // version stays. The block's set 1 has two settings, yet the set kept has one.
  ASSERT_TRUE(LeerAjustesProcomedePerfil(c, bloque, t));
  ASSERT_EQ(t.conjuntos.num, 2);
  ASSERT_EQ(t.conjuntos.v.size(), 2u);
  EXPECT_EQ(t.conjuntos.v[0].grupoUnidad[0].numAjustes, 1);  // the profile's set
  EXPECT_EQ(t.conjuntos.v[1].n_conjunto, 5);
  EXPECT_EQ(t.conjuntos.v[1].grupoUnidad[0].long_g_u, 4);

  // A repeated set and then a set cut short: the part fails, and the table
  // still holds as many entries as it counts.
  TablasP30 roto;
  // Three sets are announced: set 1, set 1 again, and set 7, which ends after its unit count with
  // no setting count. Dropping the repeat leaves two entries, and num and v.size() must agree on
  // that even though the reader fails.
  CursorP30 c2("3\n1\n1\n0\n1\n1\nUI8\n1\n1\n0\n1\n1\nUI8\n7\n1\n0\n1\n");
  EXPECT_FALSE(LeerAjustesProcomedePerfil(c2, {}, roto));
  EXPECT_EQ(roto.conjuntos.num, 2);
  EXPECT_EQ(roto.conjuntos.v.size(), 2u);

  // Three state types of the profile and two of the configuration reserve ten.
  CursorP30 e("3\nUI8\nUI16\nBOL\n");
  ASSERT_TRUE(LeerEstadosProcomedePerfil(e, CursorP30("2\nUI32\nBS8ARRAY\n"), t));
  EXPECT_EQ(t.estados.numEstados, 5);
  // Profile and block are added before doubling: 2 * (3 + 2) = 10.
  EXPECT_EQ(t.estados.reservados, 10);
  EXPECT_EQ(t.estados.Tipodatos_est[4].IDTipoDato, ID_BSARRAY);
  EXPECT_EQ(t.estados.Tipodatos_est[4].tamanio_elem_est, 1);

  CursorP30 s("1\n0\n1\nUI8,SUCREGISTRO,0\n1\n10,0,0,100\n");
  // Forms and conversions of the block are appended to the profile's, each to its own table, so
  // index 1 in both is the block's entry.
  ASSERT_TRUE(LeerSucesosProcomedePerfil(s, CursorP30("1\n1\n1\nUI8,SUCINFCH,2\n1\n32000,1,5,200\n"), t));
  ASSERT_EQ(t.campos_sucesos.num, 2);
  EXPECT_EQ(t.campos_sucesos.v[1].n_formato, 1);
  EXPECT_EQ(t.campos_sucesos.v[1].campo, 5);
  ASSERT_EQ(t.conversion_sucesos.num, 2);
  EXPECT_EQ(t.conversion_sucesos.v[1].num_reg, 32000);
  EXPECT_EQ(t.conversion_sucesos.v[1].valor2, 5);
  EXPECT_EQ(t.conversion_sucesos.v[1].n_suceso, 200);
}

TEST_F(TablasP30Test, DataTypeKeywords) {
  // Keywords match in either case. An array's size comes from the number in its name: BS16ARRAY is
  // 16 bits, so 2 bytes; BS12ARRAY gives 12 / 8 = 1, rounded down; UI164ARRAY is UI16 with 4
  // elements, 4 * 2 = 8; OS832ASCII is OS8 with 32 characters, 32 bytes. CPISUC is a known type
  // without a fixed size, so its size is -1 while its code is valid.
  struct Caso {
    const char* clave;
    int32_t codigo;
    int32_t tamanio;
  } casos[] = {
      {"BOL", ID_BOL, 1},          {"ui16", ID_UI16, 2},         {"UI32", ID_UI32, 4},
      {"CPISUC", ID_CPiSuc, -1},   {"HORA24", ID_HORA24, 3},     {"BS16ARRAY", ID_BSARRAY, 2},
      {"BS12ARRAY", ID_BSARRAY, 1}, {"OS832ASCII", ID_OS8ASCII, 32}, {"UI164ARRAY", ID_UI16ARRAY, 8},
      {"BYTE6ARRAY", ID_BYTEARRAY, 6}, {"INT16", ID_INT16, 2},   {"FLOAT", ID_FLOAT, 4},
      {"REGHISTORICOSPPR", ID_REGHISTORICOSPPR, 264}, {"DIRMAC", ID_DIRMAC, 6}, {"EDIG", ID_EDIG, 34816},
  };
  for (const Caso& k : casos) {
    int32_t tam = 0;
    EXPECT_EQ(DameTipoDato(k.clave, &tam), k.codigo) << k.clave;
    EXPECT_EQ(tam, k.tamanio) << k.clave;
  }
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);

  // Unknown, and counts that give no size (negative, beyond 32 bits).
  for (const char* clave : {"UI64", "BYTE-4ARRAY", "UI161500000000ARRAY"}) {
    // Cleared in each round, or the error of the previous keyword would satisfy the checks for
    // this one.
    LimpiaErrorP30();
    int32_t tam = 0;
    // For UI161500000000ARRAY the size would be 1,500,000,000 * 2 = 3,000,000,000, above the
    // 2,147,483,647 an int32_t holds, so the keyword is refused as unknown instead of returning a
    // wrapped size.
    EXPECT_EQ(DameTipoDato(clave, &tam), -1) << clave;
    EXPECT_EQ(tam, -1);
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TIPODATODESCONOCIDO);
    EXPECT_NE(std::strstr(ObtenErrorP30()->texto, (std::string("ERR_TIPODATODESCONOCIDO, dato=") + clave).c_str()),
              nullptr)
        << ObtenErrorP30()->texto;
  }
}

TEST_F(TablasP30Test, UnknownKeywordsAreAcceptedButLeaveTheirError) {
  TablasP30 t;
  CursorP30 c("1\n7,FLOAT,UI16,Escalado,\"\"\n");
  // The reader returns true here, so a caller that wants to notice the unknown keyword must look
  // at the error record as well as at the result.
  ASSERT_TRUE(LeerMagnitudesNoEstandardePerfil(c, t));
  EXPECT_EQ(t.magnitudes.v[0].TipoConversion, 0);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_FUNCION_CONVERSION_NO_ENCONTRADA);
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the keyword as it was written.
  EXPECT_EQ(std::string(ObtenErrorP30()->texto).rfind("Escalado, (Lin=", 0), 0u) << ObtenErrorP30()->texto;

  EXPECT_EQ(DameCampoSuceso("sucunidades"), 6);
  EXPECT_EQ(DameCampoHistorico("HISMINMAGNITUD"), 2);
  EXPECT_EQ(DameCampoFalta("NOUSADA"), 8);
  // Each kind of record has its own keywords: SUCHORA names an event field, so the fault lookup
  // answers -1.
  EXPECT_EQ(DameCampoFalta("SUCHORA"), -1);
  EXPECT_EQ(DameTipoAjuste("tpajlogicaconaviso"), TPAJLOGICACONAVISO);
}

TEST_F(TablasP30Test, StateKeysAndStateRequestBlocks) {
  TablasP30 t;
  ASSERT_TRUE(LeerInfoEstadodeProcome(CursorP30("99\n3\n10,1\n11,2\n10,3\n"), t));
  ASSERT_EQ(t.mapa_estados.size(), 2u);
  EXPECT_EQ(t.mapa_estados.at(10), std::make_pair(10, 1));  // the first line of a key wins
  EXPECT_EQ(t.mapa_estados.at(11), std::make_pair(11, 2));
  // An empty text is accepted, unlike a text that announces two lines and gives the second without
  // its value.
  EXPECT_TRUE(LeerInfoEstadodeProcome(CursorP30(""), t));
  EXPECT_FALSE(LeerInfoEstadodeProcome(CursorP30("99\n2\n10,1\n11\n"), t));
  // The position is a zero-based line index: "11" is the second line.
  EXPECT_EQ(t.pos_error[0], 1);

  ASSERT_TRUE(LeerInfoASDUSEstadoProcome(CursorP30("258\n127,20,160,1,5,6,40,8,9\n227,1,2,3,4,5,6,7,0x10\n"), t));
  ASSERT_EQ(t.bloques_estado.size(), 2u);  // the low byte of 258
  EXPECT_EQ(t.bloques_estado[0].tipo_id, 127);
  EXPECT_EQ(t.bloques_estado[0].les, 40);
  // Numbers may be hexadecimal: the ninth field, 0x10, is read as 16.
  EXPECT_EQ(t.bloques_estado[1].parametro, 16);
  EXPECT_TRUE(LeerInfoASDUSEstadoProcome(CursorP30("0\n"), t));
  // Reading replaces the previous blocks instead of adding to them, so a count of 0 empties the
  // list.
  EXPECT_TRUE(t.bloques_estado.empty());
  // A line needs exactly nine numbers: these have eight, ten, and eight with a trailing comma that
  // leaves the ninth empty.
  for (const char* linea : {"1,2,3,4,5,6,7,8", "1,2,3,4,5,6,7,8,9,10", "1,2,3,4,5,6,7,8,"}) {
    EXPECT_FALSE(LeerInfoASDUSEstadoProcome(CursorP30(std::string("1\n") + linea + "\n"), t)) << linea;
  }
}

TEST_F(TablasP30Test, EmptyTextFailsOnAFreshTable) {
  TablasP30 t;
  CursorP30 vacio("");
  EXPECT_FALSE(LeerAjustesProcomedePerfil(vacio, {}, t));
  EXPECT_FALSE(LeerEstadosProcomedePerfil(vacio, {}, t));
  EXPECT_FALSE(LeerSucesosProcomedePerfil(vacio, {}, t));
  EXPECT_FALSE(LeerMagnitudesNoEstandardePerfil(vacio, t));
  // With the item counts at 0 the same empty cursor is accepted by the three readers below, which
  // refused it on the fresh table. Their answer to an empty text therefore depends on what the
  // table already holds.
  t.Ajustesequipo.num = 0;
  t.Estadosequipo.num = 0;
  t.Sucesosequipo.num = 0;
  EXPECT_TRUE(LeerAjustesProcomedePerfil(vacio, {}, t));
  EXPECT_TRUE(LeerEstadosProcomedePerfil(vacio, {}, t));
  EXPECT_TRUE(LeerSucesosProcomedePerfil(vacio, {}, t));
}

// Every cut of the text that drops its last line fails a part with code 4 and
// the reader's position, and no reader looks past the text.
TEST_F(TablasP30Test, ACutTextFailsWithThePosition) {
  const std::size_t ultima = kTablas.rfind("5,17");
  for (std::size_t n = 0; n < ultima; ++n) {
    LimpiaErrorP30();
    // A new table in each round: the first round passes an empty text, which is sure to be refused
    // only on a fresh table, and no round may build on entries read by another.
    TablasP30 t;
    const std::string cortado = kTablas.substr(0, n);
    EXPECT_FALSE(LeeTablas(cortado, t)) << n;
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PERFIL_FORMATO_ERRONEO) << n;
  }
  // Cut inside the first set: set 1, group 3, its third setting.
  TablasP30 t;
  EXPECT_FALSE(LeeTablas(kTablas.substr(0, kTablas.find("CPISUC")), t));
  EXPECT_EQ(ObtenErrorP30()->valor, 1);
  // The details identify set and group by their numbers, 1 and 3, but the setting by its
  // zero-based index, so its third setting is 2.
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 1);
  EXPECT_EQ(ObtenErrorP30()->detalle[1], 3);
  EXPECT_EQ(ObtenErrorP30()->detalle[2], 2);
  // Cut in the fault units of form 3.
  TablasP30 f;
  EXPECT_FALSE(LeeTablas(kTablas.substr(0, ultima), f));
  EXPECT_EQ(ObtenErrorP30()->valor, 11);
  // Again the form's number, 3, and not its index, which would be 0.
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 3);
  EXPECT_EQ(ObtenErrorP30()->detalle[1], 1);
  EXPECT_EQ(ObtenErrorP30()->detalle[2], 0);
}

TEST_F(TablasP30Test, OversizedCountsAndTextsFailTheirPart) {
  struct Caso {
    const char* texto;
    int parte;
  } casos[] = {
      {"2147483647\n1\n", 1},
      {"-1\n", 1},
      {"1\n1\n2147483647\n", 1},
      {"1\n1\n1\n0\n1\n2147483647\nUI8\n", 1},
      {"1\n1\n1\n0\n1\n2\nBYTE2000000000ARRAY\nBYTE2000000000ARRAY\n", 1},  // a group of more than 2 GiB
  };
  // The huge counts must be refused although the text holds almost no lines for them, and a
  // negative count is no empty table. In the last case each size fits in 32 bits but the sum does
  // not: 2 * 2,000,000,000 = 4,000,000,000.
  for (const Caso& k : casos) {
    TablasP30 t;
    CursorP30 c(k.texto);
    EXPECT_FALSE(LeerAjustesProcomedePerfil(c, {}, t)) << k.texto;
  }
  TablasP30 t;
  CursorP30 e("99999999\nUI8\n");
  EXPECT_FALSE(LeerEstadosProcomedePerfil(e, {}, t));

  // A magnitude text of 1,023 bytes fits its 1,024; one more does not.
  const std::string cabe = "2\n1,UI8,UI8,NULL,\"" + std::string(1023, 'a') + "\"\n";
  const std::string texto1 = cabe + "2,UI8,UI8,NULL,\"\"\n";
  CursorP30 m1(texto1);
  ASSERT_TRUE(LeerMagnitudesNoEstandardePerfil(m1, t));
  EXPECT_EQ(std::strlen(t.magnitudes.v[0].texto), 1023u);
  const std::string texto2 = "2\n1,UI8,UI8,NULL,\"\"\n2,UI8,UI8,NULL,\"" + std::string(1024, 'a') + "\"\n";
  CursorP30 m2(texto2);
  EXPECT_FALSE(LeerMagnitudesNoEstandardePerfil(m2, t));
  // Index 1 is the second magnitude; the first, with an empty text, was read without trouble.
  EXPECT_EQ(t.pos_error[0], 1);
  // The quote opened before abc is never closed, so the text has no end.
  CursorP30 m3("1\n1,UI8,UI8,NULL,\"abc\n");
  EXPECT_FALSE(LeerMagnitudesNoEstandardePerfil(m3, t));
}

}  // namespace

namespace {

using namespace claves_p30;

class ItemsP30Test : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
    // Start of the device's own signal numbers. The expected offsets below are built on it, such
    // as 1000 + 5 = 1005.
    num_.primera_senial_part = 1000;
  }
  NUMERACION_P30 num_;
};

TEST_F(ItemsP30Test, SettingLines) {
  TablasP30 t;
  CursorP30 c(
      "3,S\n"
      "\"TEXTO\",FLOAT,OS816ASCII,TPAJNORMAL,1,2,3,4,5,6,7,NULL,\"\"\n"
      "\"LOG\",EDIG,LOGICA,TPAJLOGICA,1,2,17\n"
      "\"OTRO\",INT,UI32,TPFICHEROCP30,8,9\n"
      "SIGUE\n");
  // After the count, the first line carries an S, which sets cfg_por_senales. The number of fields
  // that follow depends on the setting kind: the normal one has seven numbers, a conversion and a
  // text, the logic one three numbers and the file one two.
  ASSERT_TRUE(LeerAjustesEquipodePerfil(c, {}, num_, t));
  EXPECT_EQ(t.cfg_por_senales, 1);
  ASSERT_EQ(t.Ajustesequipo.num, 3);
  const DEF_AJUSTE& a = t.Ajustesequipo.v[0];
  EXPECT_STREQ(a.NombreAjuste, "TEXTO");
  // The line declares FLOAT as local type, but a device text forces a local text: ID_ASCII with 16
  // + 1 = 17 bytes, the extra one for the terminator.
  EXPECT_EQ(a.IDTipoDatoLocal, ID_ASCII);
  EXPECT_EQ(a.tamanioajusteLocal, 17);
  EXPECT_EQ(a.tamanioajusteRemoto, 16);
  EXPECT_EQ(a.n_conjunto, 3);
  EXPECT_EQ(a.n_Orden, 6);
  EXPECT_EQ(a.offset, 7);
  // Register and bit are unknown at this stage; for event settings
  // CompletarTblSucesosProcomedePerfil fills them in later.
  EXPECT_EQ(a.num_reg, -1);
  EXPECT_EQ(a.ind_bit, -1);
  const DEF_AJUSTE& l = t.Ajustesequipo.v[1];
  EXPECT_EQ(l.TipoAjuste, TPAJLOGICA);
  EXPECT_EQ(l.idESL, 17);
  // A logic setting is addressed by its idESL alone, the last number of its line. Set, group and
  // unit take 255 and the order -1, so that they are not mistaken for a real place in a set.
  EXPECT_EQ(l.n_conjunto, 255);
  EXPECT_EQ(l.n_grupo, 255);
  EXPECT_EQ(l.n_unidad, 255);
  EXPECT_EQ(l.n_Orden, -1);
  EXPECT_EQ(t.Ajustesequipo.v[2].numero2, 9);
  std::string_view linea;
  ASSERT_TRUE(TomaLineaP30(c, linea));
  EXPECT_EQ(linea, "SIGUE");
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);

  // An unknown conversion keyword is accepted and leaves its error.
  CursorP30 u("1\n\"A\",UI8,UI8,TPAJNORMAL,0,0,1,0,0,0,0,Rara,\"\"\n");
  ASSERT_TRUE(LeerAjustesEquipodePerfil(u, {}, num_, t));
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_FUNCION_CONVERSION_NO_ENCONTRADA);
}

TEST_F(ItemsP30Test, ConfigurationSettingsTakeTheDeviceNumbering) {
  // For the CFG_ names, 0x8005 becomes 1000 + 5 = 1005. In the parameters the leading count stays,
  // and 0x8001 becomes 1001, written 0x3E9. The first high address takes that base plus 0x800,
  // which is 0xBE9, whether it was 0xC001 or 0xC005. A second one keeps its distance from the
  // first: 0xC005 - 0xC001 = 4 gives 0xBED.
  struct Caso {
    const char* linea;
    int32_t offset;
    const char* parametros;
  } casos[] = {
      {"\"CFG_SUC_1\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0x8005,NULL,\"\"", 1005, ""},
      {"\"CFG_SUC_2\",BS32ARRAY,BS32ARRAY,TPAJNORMAL,0,0,1,0,0,0,0xC010,NULL,\"\"", 1032, ""},
      {"\"CFG_SUC_3\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"2,0x8001,0xC001\"", 0, "2,0x3E9,0xBE9"},
      {"\"CFG_MSOE_4\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"2,0x8001,0xC005\"", 0, "2,0x3E9,0xBE9"},
      {"\"CFG_MFCLT_5\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"3,0x8001,0xC001,0xC005\"", 0,
       "3,0x3E9,0xBE9,0xBED"},
      // Other names keep their numbers.
      {"\"OTRO\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0x8005,NULL,\"2,0x8001,0xC001\"", 0x8005, "2,0x8001,0xC001"},
  };
  for (const Caso& k : casos) {
    TablasP30 t;
    // The profile brings no settings, so entry 0 comes from the block, where the renumbering is
    // expected.
    CursorP30 perfil("0\n");
    const std::string bloque = std::string("1\n") + k.linea + "\n";
    ASSERT_TRUE(LeerAjustesEquipodePerfil(perfil, CursorP30(bloque), num_, t)) << k.linea;
    EXPECT_EQ(t.Ajustesequipo.v[0].offset, k.offset) << k.linea;
    EXPECT_STREQ(t.Ajustesequipo.v[0].Parametros, k.parametros) << k.linea;
  }
  // A high address with no low address before it has no base.
  TablasP30 t;
  CursorP30 perfil("1\n\"P\",UI8,UI8,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"\"\n");
  const std::string bloque = "1\n\"CFG_SUC_X\",UI16,UI16,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"1,0xC001\"\n";
  EXPECT_FALSE(LeerAjustesEquipodePerfil(perfil, CursorP30(bloque), num_, t));
  // The reader leaves only the place in the table; the caller supplies the part number, here 6,
  // and this call writes both to the record.
  AnotaFalloParteP30(t, 6, __LINE__);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_PERFIL_FORMATO_ERRONEO);
  EXPECT_EQ(ObtenErrorP30()->valor, 6);
  // Items of profile and block share one count: the profile's setting is 0, so the block's first
  // is 1.
  EXPECT_EQ(ObtenErrorP30()->detalle[0], 1);
}

TEST_F(ItemsP30Test, NamesAndParametersMustFitTheirRecord) {
  const auto linea = [](std::size_t nombre, std::size_t param) {
    return "1\n\"" + std::string(nombre, 'N') + "\",UI8,UI8,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"" +
           std::string(param, 'p') + "\"\n";
  };
  struct Caso {
    // The limits include the terminator: a name has 512 bytes and a parameter text 1024, so 511
    // and 1023 characters are the longest accepted. One more must fail, not be cut short.
    std::size_t nombre, param;
    bool ok;
  } casos[] = {{511, 1023, true}, {512, 1, false}, {1, 1024, false}};
  for (const Caso& k : casos) {
    TablasP30 t;
    const std::string texto = linea(k.nombre, k.param);
    CursorP30 c(texto);
    EXPECT_EQ(LeerAjustesEquipodePerfil(c, {}, num_, t), k.ok) << k.nombre << " " << k.param;
    if (k.ok) {
      EXPECT_EQ(std::strlen(t.Ajustesequipo.v[0].NombreAjuste), 511u);
    } else {
      EXPECT_EQ(t.pos_error[0], 0);
    }
  }
  // No line end after the item, or no closing quote of the name.
  for (const char* texto : {"1\n\"A\",UI8,UI8,TPAJNORMAL,0,0,1,0,0,0,0,NULL,\"\"", "1\n\"A,UI8\n", "1\nA\n"}) {
    TablasP30 t;
    CursorP30 c(texto);
    EXPECT_FALSE(LeerAjustesEquipodePerfil(c, {}, num_, t)) << texto;
  }
}

TEST_F(ItemsP30Test, StateLinesOfTheProfileAndOfTheConfiguration) {
  TablasP30 t;
  CursorP30 tipos("1\nUI8\n");
  ASSERT_TRUE(LeerEstadosProcomedePerfil(tipos, CursorP30("1\nUI16\n"), t));  // two types, reserve four
  // Signal 5 has number 77 in the resources. The array must outlive the reader calls below,
  // because num_ refers to it instead of holding the records.
  const REC_SEN seniales[] = {{5, 77, 0, 0, 'A', -1, -1, ""}};
  num_.offset_universal_sens = 100;
  num_.n_seniales = 1;
  num_.seniales = seniales;
  CursorP30 c("1\n\"E0\",BIT,UI8,TPESNORMAL,1,0,42,NULL,\"t\"\n");
  // E1 and E2 ask for a place with order -1 and share key 900. E3 and E4 give their order and a
  // signal number, one below and one above the 100 set as offset_universal_sens. E5 is of the
  // table kind, whose line has neither order nor offset.
  CursorP30 bloque(
      "5\n"
      "\"E1\",BIT,BS8ARRAY,TPESNORMAL,1,-1,900,NULL,\"\"\n"
      "\"E2\",BIT,BS8ARRAY,TPESNORMAL,1,-1,900,NULL,\"\"\n"
      "\"E3\",BIT,UI8,TPESNORMAL,1,1,5,NULL,\"\"\n"
      "\"E4\",BIT,UI8,TPESNORMAL,1,1,130,NULL,\"\"\n"
      "\"E5\",BIT,UI8,TPESTABLA,1,NULL,\"x\"\n");
  ASSERT_TRUE(LeerEstadosEquipodePerfil(c, bloque, num_, t));
  ASSERT_EQ(t.Estadosequipo.num, 6);
  // The profile's offset is kept as written; only items of the block are renumbered.
  EXPECT_EQ(t.Estadosequipo.v[0].offset, 42);
  EXPECT_EQ(t.Estadosequipo.v[0].n_Orden, 0);
  EXPECT_STREQ(t.Estadosequipo.v[0].Parametros, "t");
  // A new key adds two types and takes the first; the same key reuses it.
  EXPECT_EQ(t.Estadosequipo.v[1].n_Orden, 2);
  EXPECT_EQ(t.Estadosequipo.v[2].n_Orden, 2);
  // The 900 served as key and is not kept as offset.
  EXPECT_EQ(t.Estadosequipo.v[1].offset, 0);
  EXPECT_EQ(t.estados.numEstados, 4);
  // Types 0 and 1 were there before, so the new pair takes places 2 and 3: a UI16 first, then the
  // BS8ARRAY named by the item. The item's order points to the UI16.
  EXPECT_EQ(t.estados.Tipodatos_est[2].IDTipoDato, ID_UI16);
  EXPECT_EQ(t.estados.Tipodatos_est[3].IDTipoDato, ID_BSARRAY);
  EXPECT_EQ(t.estados.Tipodatos_est[3].tamanio_elem_est, 1);
  EXPECT_EQ(t.Estadosequipo.v[3].offset, 77);    // below the own signals: the resources' number
  EXPECT_EQ(t.Estadosequipo.v[4].offset, 1030);  // 130 - 100 + 1000
  EXPECT_STREQ(t.Estadosequipo.v[5].Parametros, "x");

  // A further new key finds the reserve full.
  CursorP30 c2("0\n");
  // The reserve was 2 * 2 = 4 and all four places are taken, so key 901 has no room for its pair
  // and the part fails.
  EXPECT_FALSE(LeerEstadosEquipodePerfil(c2, CursorP30("1\n\"E9\",BIT,UI8,TPESNORMAL,1,-1,901,NULL,\"\"\n"), num_,
                                         t));
}

TEST_F(ItemsP30Test, OrdersRecordKindsAndOscillography) {
  TablasP30 t;
  CursorP30 o("2\n\"O1\",UI8,UI8,TPORNORMAL,20,5,NULL,\"a\"\n\"O2\",UI8,UI8,TPORHORA,21,NULL,\"b\"\n");
  ASSERT_TRUE(LeerOrdenesEquipodePerfil(o, {}, t));
  EXPECT_EQ(t.Ordenesequipo.v[0].numero2, 20);
  EXPECT_EQ(t.Ordenesequipo.v[0].n_Orden, 5);
  // TPORHORA has no order field: the conversion follows directly after numero2.
  EXPECT_EQ(t.Ordenesequipo.v[1].numero2, 21);
  EXPECT_STREQ(t.Ordenesequipo.v[1].Parametros, "b");

  CursorP30 s("2\n\"S1\",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,201\n"
              "\"S2\",REGSUCESOS,REGSUCESOSPPR,TPFICHEROCP30,1,202,\"TT,PT\"\n");
  ASSERT_TRUE(LeerSucesosEquipodePerfil(s, t));
  EXPECT_EQ(t.Sucesosequipo.v[0].inf_peticion, 201);
  // Events and faults without a field list get this default order in the map; a list on the line,
  // as for S2, replaces it. Historical records have another default, kept in Parametros, and no
  // map entry.
  EXPECT_EQ(t.mapa_orden_campos.at("S1"), "PT,TT,TF,PP,PU");
  EXPECT_EQ(t.mapa_orden_campos.at("S2"), "TT,PT");
  CursorP30 h("1\n\"H1\",REGHISTORICOS,REGHISTORICOSPPR,TPFICHEROCP30,1,203\n");
  ASSERT_TRUE(LeerHistoricosEquipodePerfil(h, t));
  EXPECT_STREQ(t.Historicosequipo.v[0].Parametros, "TT,TF,PT,PP,PU");
  EXPECT_EQ(t.mapa_orden_campos.count("H1"), 0u);
  CursorP30 f("1\n\"F1\",REGFALTAS,REGFALTASPPR,TPFICHEROCP30,1,204\n");
  ASSERT_TRUE(LeerFaltasEquipodePerfil(f, t));
  EXPECT_EQ(t.mapa_orden_campos.at("F1"), "PT,TT,TF,PP,PU");
  CursorP30 vacio("");
  // An empty text is accepted for events but not for historical records, though both were already
  // read into this table.
  EXPECT_TRUE(LeerSucesosEquipodePerfil(vacio, t));
  EXPECT_FALSE(LeerHistoricosEquipodePerfil(vacio, t));

  CursorP30 osc("2\n\"OSC1\"\n\"OSC2\",3,4\n");
  ASSERT_TRUE(LeerOscilosdePerfil(osc, t));
  EXPECT_EQ(t.Oscilosequipo.v[0].TipoAjuste, TPOSCILO);
  // Without numbers, numero3 and numero1 take 0x4F and 0x50. When given, the first number goes to
  // numero3 and the second to numero1.
  EXPECT_EQ(t.Oscilosequipo.v[0].numero3, 0x4F);
  EXPECT_EQ(t.Oscilosequipo.v[0].numero1, 0x50);
  EXPECT_EQ(t.Oscilosequipo.v[1].numero3, 3);
  EXPECT_EQ(t.Oscilosequipo.v[1].numero1, 4);
  CursorP30 osc_cortado("2\n\"OSC1\"\n\"OSC2");
  EXPECT_FALSE(LeerOscilosdePerfil(osc_cortado, t));
  EXPECT_EQ(t.pos_error[0], 1);
}

TEST_F(ItemsP30Test, CompletionTiesEventSettingsToTheConversionTable) {
  TablasP30 t;
  // An ordinal counts distinct registers, starting again at the second zone: 10 is 0 and 11 is 1,
  // then 32000 is 0 and 32001 is 1. Register 10 fills two entries, so ordinal 1 leads to entry 2,
  // not 1.
  for (int32_t reg : {10, 10, 11, 32000, 32001, 12}) t.conversion_sucesos.v.push_back({reg, 2, 0, 0, 0, 0, 0, 0});
  // The entries were pushed straight into v, so the count has to be set by hand to match it.
  t.conversion_sucesos.num = 6;
  // Ordinals 0, 1 in the first zone; 0, 1 in the second (set above 128);
  // then a register given by the parameters (12, outside both counts).
  struct Caso {
    uint8_t conjunto;
    int32_t ordinal;
    const char* parametros;
    int32_t entrada;
  } casos[] = {{1, 0, "", 0}, {1, 1, "", 2}, {200, 0, "", 3}, {200, 1, "", 4}, {1, 0, "12", 5}};
  t.Ajustesequipo.v.resize(std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    DEF_AJUSTE& d = t.Ajustesequipo.v[i];
    d.IDTipoDatoRemoto = ID_CPiSuc;
    d.n_conjunto = casos[i].conjunto;
    d.n_grupo = 7;
    d.n_Orden = static_cast<int32_t>(i);
    // The high byte of the offset is the bit and the low byte the ordinal: 0x201 is bit 2, ordinal
    // 1.
    d.offset = 0x200 | casos[i].ordinal;  // bit 2
    std::strcpy(d.Parametros, casos[i].parametros);
  }
  CompletarTblSucesosProcomedePerfil(t);
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    const CONVERSION_SUCESO& s = t.conversion_sucesos.v[static_cast<std::size_t>(casos[i].entrada)];
    // The tie goes both ways: the conversion entry receives the set and order of its setting, and
    // the setting receives the register and bit of the entry.
    EXPECT_EQ(s.n_conjunto, casos[i].conjunto) << i;
    EXPECT_EQ(s.n_orden, static_cast<int32_t>(i)) << i;
    EXPECT_EQ(t.Ajustesequipo.v[i].num_reg, s.num_reg) << i;
    EXPECT_EQ(t.Ajustesequipo.v[i].ind_bit, 2) << i;
  }
  EXPECT_EQ(t.conversion_sucesos.v[1].n_conjunto, 0);  // the second entry of register 10 was never an ordinal
}

}  // namespace
