/*
 * Checks how packed blocks of extra information become typed records, and how status and action
 * nodes are built around those records. The first fixture passes hand-made blocks straight to the
 * readers: whole, cut short, one byte too long, or with counts and texts beyond the record's room.
 * The second answers the session manager's questions from a static map keyed by acronym, so a test
 * fills in an answer, builds the node and looks at its fields. Problems show up as message boxes
 * in TextosCajas(), which pile up until host().Clear(), so tests clear them between cases.
 */
#include "model/estados_acciones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/preguntas_gestor.h"
#include "tests/model/arbol_prueba.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::AlgunaContiene;
using prueba::Bloque;

// A numbered name, made without string concatenation (gcc 12 warns on some).
std::string Nombre(const char* formato, int n) {
  char texto[32];
  std::snprintf(texto, sizeof texto, formato, n);
  return texto;
}

class BloquesAdic : public prueba::PruebaConEntorno {
 protected:
  // One status record and one action record are kept at a time: a new read frees the one before,
  // so a pointer taken from est or acc is good only until the next call of Estado or Accion.
  INF_ADIC_ESTADO est{};
  INF_ADIC_ACCION acc{};
  // Type of the last action read. Only a logic command has a second allocation, p_mandos, and this
  // says whether acc has one to free.
  int32_t tipo_acc = 0;
  void TearDown() override {
    std::free(est.p);
    if (tipo_acc == A_MANDO_LOGICO && acc.p != nullptr) std::free(acc.p_adic_AMandoLogico->p_mandos);
    std::free(acc.p);
    PruebaConEntorno::TearDown();
  }
  bool Estado(int32_t tipo, const std::vector<uint8_t>& b, int32_t tam = -1) {
    // The old record goes before the read, so the reader must set est.p again even when it fails,
    // or TearDown would free the same record twice. A negative tam stands for the size of the
    // block.
    std::free(est.p);
    return LeeInfoAdicEstado(tipo, b.data(), tam < 0 ? static_cast<int32_t>(b.size()) : tam, &est);
  }
  bool Accion(int32_t tipo, const std::vector<uint8_t>& b, const LOGICAL_DEVICE* ld = nullptr) {
    // tipo_acc still holds the type of the previous read here; it may change only after that
    // record is freed.
    if (tipo_acc == A_MANDO_LOGICO && acc.p != nullptr) std::free(acc.p_adic_AMandoLogico->p_mandos);
    std::free(acc.p);
    tipo_acc = tipo;
    return LeeInfoAdicAccion(tipo, b.data(), static_cast<int32_t>(b.size()), &acc, ld);
  }
};

struct FilaEstado {
  int32_t tipo;
  Bloque bloque;
};
// A block of every status type, as the profile side packs it.
std::vector<FilaEstado> BloquesEstado() {
  // Tests pick rows by position (7, 8, 10 and 11), so a new row belongs at the end. In row 10 the
  // values are the factor 0.5, a count of 2 with F1 and F2, a count of 1 with D1, and 3 decimals.
  return {
      {EBIT_BMP, Bloque().I(3).I(4)},
      {EFLOAT, Bloque().F(0.001f).I(2)},
      {EFLOAT_ANG360, Bloque().F(1).I(1)},
      {EENTERO, Bloque().F(1000000).I(0)},
      {EBIT_TEXTO, Bloque()},
      {EFECHA_HORA, Bloque()},
      {EFECHA_HORA_MAXIM, Bloque()},
      {EENTERO_ENUM_TEXTO, Bloque().I(2).I(0).T("Off").I(1).T("On")},
      {EFLOAT_ANG_RE_IM, Bloque().T("REF").T("RE").T("IM").I(2)},
      {EFLOAT_ANG_ANG, Bloque().T("REF").I(1)},
      {EFLOAT_FAC_RTS, Bloque().F(0.5f).I(2).T("F1").T("F2").I(1).T("D1").I(3)},
      {EFLOAT_FAC_ENUM, Bloque().F(2).T("SEL").I(2).I(2).T("A1").T("A2").T("B1").T("B2").I(1)},
  };
}

struct FilaAccion {
  int32_t tipo;
  Bloque bloque;
};
std::vector<FilaAccion> BloquesAccion() {
  // Rows 0, 2 and 4 are taken by position in other tests. The last texts of row 0 come in the
  // order texto_1, texto_0, so "Activos" goes to texto_1.
  return {
      {A_BIT_ECO, Bloque().T("ECO").T("Reposición").T("ud").I(5).T("Activos").T("Repuestos")},
      {A_CONT_CERO_ECO, Bloque().T("N").T("Poner a cero").T("").I(0).T("Cero")},
      {A_TABLA_ACTIVA, Bloque().T("ECO_T").T("Tabla activa").T("").I(0)},
      {A_SINCRONIZA, Bloque().T("ECO_H").T("Hora").T("").I(0)},
      {A_MANDO_LOGICO, Bloque().T("INTERRUPTOR").I(2).T("ABRIR").T("Abrir").I(1).T("CERRAR").T("Cerrar").I(6)},
  };
}

TEST_F(BloquesAdic, EveryStatusTypeReadsItsBlockWhole) {
  for (const auto& f : BloquesEstado()) {
    SCOPED_TRACE(f.tipo);
    // True means the block was used up exactly, with no byte left or lacking.
    EXPECT_TRUE(Estado(f.tipo, f.bloque.bytes()));
    EXPECT_NE(est.p, nullptr);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A scale factor below 1 survives: it is a real, not an integer.
  ASSERT_TRUE(Estado(EFLOAT, Bloque().F(0.001f).I(2).bytes()));
  EXPECT_FLOAT_EQ(est.p_adic_EFloat->factor, 0.001f);
  EXPECT_EQ(est.p_adic_EFloat->num_decs, 2);
  ASSERT_TRUE(Estado(EENTERO, Bloque().F(0.25f).I(3).bytes()));
  EXPECT_FLOAT_EQ(est.p_adic_EEntero->factor, 0.25f);
  EXPECT_EQ(est.p_adic_EEntero->num_decs, 3);
  // The packed block is a temporary, gone before the fields are looked at, so the record must hold
  // copies of the texts.
  ASSERT_TRUE(Estado(EFLOAT_FAC_RTS, BloquesEstado()[10].bloque.bytes()));
  const ADIC_EFLOATFAC* rts = est.p_adic_EFloatFac;
  EXPECT_FLOAT_EQ(rts->factor, 0.5f);
  EXPECT_EQ(rts->num_decs, 3);
  ASSERT_EQ(rts->num_ajs_fac, 2);
  EXPECT_STREQ(rts->acros_fac[1], "F2");
  ASSERT_EQ(rts->num_ajs_fac_div, 1);
  EXPECT_STREQ(rts->acros_fac_div[0], "D1");
  ASSERT_TRUE(Estado(EFLOAT_FAC_ENUM, BloquesEstado()[11].bloque.bytes()));
  const ADIC_EFLOATFACENUM* fe = est.p_adic_EFloatFacEnum;
  EXPECT_FLOAT_EQ(fe->factor, 2.0f);
  EXPECT_STREQ(fe->acro_selector, "SEL");
  EXPECT_EQ(fe->num_opciones_selector, 2);
  EXPECT_EQ(fe->num_facs_por_opcion, 2);
  // The texts come option by option: with 2 factors each, A1 and A2 fill row 0 and B1, the third,
  // opens row 1.
  EXPECT_STREQ(fe->acros_facs[1][0], "B1");
  EXPECT_EQ(fe->num_decs, 1);
  ASSERT_TRUE(Estado(EFLOAT_ANG_RE_IM, BloquesEstado()[8].bloque.bytes()));
  EXPECT_STREQ(est.p_adic_EFloatAngReIm->acro_ref, "REF");
  EXPECT_STREQ(est.p_adic_EFloatAngReIm->acro_im, "IM");
  EXPECT_EQ(est.p_adic_EFloatAngReIm->num_decs, 2);
  ASSERT_TRUE(Estado(EENTERO_ENUM_TEXTO, BloquesEstado()[7].bloque.bytes()));
  EXPECT_EQ(est.p_adic_EEnteroEnumTexto->num_ops, 2);
  EXPECT_EQ(est.p_adic_EEnteroEnumTexto->ops[1].valor, 1);
  EXPECT_STREQ(est.p_adic_EEnteroEnumTexto->ops[1].texto, "On");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(BloquesAdic, EveryActionTypeReadsItsBlockWhole) {
  for (const auto& f : BloquesAccion()) {
    SCOPED_TRACE(f.tipo);
    EXPECT_TRUE(Accion(f.tipo, f.bloque.bytes()));
    ASSERT_NE(acc.p, nullptr);
    if (f.tipo == A_BIT_ECO) {
      EXPECT_STREQ(acc.p_adic_ABitEco->cab.acro, "ECO");
      EXPECT_EQ(acc.p_adic_ABitEco->cab.valor, 5);
      EXPECT_STREQ(acc.p_adic_ABitEco->texto_1, "Activos");
      EXPECT_STREQ(acc.p_adic_ABitEco->texto_0, "Repuestos");
    } else if (f.tipo == A_TABLA_ACTIVA) {
      // These three are not in the block; the reader gives them their starting values.
      EXPECT_EQ(acc.p_adic_ATablaActiva->eco_rele, -1);
      EXPECT_EQ(acc.p_adic_ATablaActiva->datos_CID, -1);
      EXPECT_EQ(acc.p_adic_ATablaActiva->p_cid_tk, nullptr);
    } else if (f.tipo == A_MANDO_LOGICO) {
      const ADIC_AMANDOLOGICO* m = acc.p_adic_AMandoLogico;
      EXPECT_STREQ(m->acro, "INTERRUPTOR");
      EXPECT_STREQ(m->texto, "<< INTERRUPTOR >>");  // no command table
      // INTERRUPTOR does not end in an underscore and three digits, so it gets the default start
      // value.
      EXPECT_EQ(m->valor, 226);
      EXPECT_EQ(m->mascara, 0x400000u);
      ASSERT_EQ(m->num_mandos, 2);
      EXPECT_STREQ(m->p_mandos[1].acro, "CERRAR");
      EXPECT_STREQ(m->p_mandos[1].texto, "Cerrar");
      EXPECT_EQ(m->p_mandos[1].mascara, 6);
    }
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(BloquesAdic, ALogicCommandTakesItsTextFromTheCommandTable) {
  LOGICAL_DEVICE* ld = CreaLD();
  prueba::AnadeRecMando(ld, "INTERRUPTOR", {});
  prueba::Copia(ld->p_rec_mandos[0].texto, "Interruptor 52");
  // The block has no text for the command as a whole, so the reader looks up its acronym in the
  // table of ld; the test above shows the fallback without a table.
  EXPECT_TRUE(Accion(A_MANDO_LOGICO, BloquesAccion()[4].bloque.bytes(), ld));
  EXPECT_STREQ(acc.p_adic_AMandoLogico->texto, "Interruptor 52");
  LiberaLD(ld);
}

TEST(MandoLogico, StartingOptionFromTheAcronymsLastDigits) {
  // The number counts only as an underscore and exactly three digits at the very end: INT_012
  // gives 12, X_1234 has a digit where the underscore should be, and "X_01 " ends in a space.
  // Anything else gives 226, so X_000 shows that 0 is a real value and not a failure.
  const std::pair<const char*, int32_t> casos[] = {
      {"INT_012", 12}, {"_012", 12},     {"INT_A12", 226}, {"_A12", 226}, {"MANDO_52", 226}, {"X_999", 999},
      {"X_000", 0},    {"X_1234", 226},  {"X012", 226},    {"012", 226},  {"", 226},         {"X_01 ", 226},
  };
  for (const auto& [acro, valor] : casos) {
    EXPECT_EQ(ValorInicialMandoLogico(acro), valor) << acro;
  }
}

// Every block cut anywhere is reported and read no further than its end.
TEST_F(BloquesAdic, CutBlocksAreReportedNeverOverrun) {
  for (const auto& f : BloquesEstado()) {
    const auto& b = f.bloque.bytes();
    // Tries each shorter length from 0 to size - 1. The three status types with an empty block
    // have nothing to cut and go straight to the test with one extra byte.
    for (std::size_t n = 0; n < b.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "estado " << f.tipo << " cortado en " << n);
      // Boxes pile up, so each cut starts with none; otherwise an earlier report would satisfy the
      // check.
      host().Clear();
      // Only the bytes kept: the sanitizer sees any read past them.
      const std::vector<uint8_t> corto(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(Estado(f.tipo, corto));
      EXPECT_FALSE(TextosCajas().empty());
      EXPECT_NE(est.p, nullptr);  // the record exists with what fitted
    }
    host().Clear();
    // One byte too many is the opposite error: the fields are read in full, but the sizes no
    // longer agree.
    std::vector<uint8_t> largo = b;
    largo.push_back(0);
    EXPECT_FALSE(Estado(f.tipo, largo));
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), "tam_AdicEst == tam_AdicEst_par"));
  }
  for (const auto& f : BloquesAccion()) {
    const auto& b = f.bloque.bytes();
    for (std::size_t n = 0; n < b.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "accion " << f.tipo << " cortada en " << n);
      host().Clear();
      const std::vector<uint8_t> corto(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(Accion(f.tipo, corto));
      EXPECT_TRUE(AlgunaContiene(TextosCajas(), "bloque de información adicional cortado"));
    }
    host().Clear();
    std::vector<uint8_t> largo = b;
    largo.push_back(0);
    EXPECT_FALSE(Accion(f.tipo, largo));
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), "tam_AdicAcc == tam_AdicAcc_par"));
  }
  // An empty block for a type that needs one: the record still exists.
  host().Clear();
  EXPECT_FALSE(Estado(EFLOAT, {}, 0));
  ASSERT_NE(est.p, nullptr);
  EXPECT_FLOAT_EQ(est.p_adic_EFloat->factor, 0.0f);
}

TEST_F(BloquesAdic, CountsBeyondTheRecordsRoomKeepWhatFits) {
  Bloque enumerado;
  // Says 17 options where the record has room for 16. The reader must still walk over op16, since
  // a return of true needs the block used up.
  enumerado.I(17);
  for (int i = 0; i < 17; ++i) enumerado.I(i).T(Nombre("op%d", i));
  EXPECT_TRUE(Estado(EENTERO_ENUM_TEXTO, enumerado.bytes()));  // used up, the rest dropped
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_ops <= 16"));
  EXPECT_EQ(est.p_adic_EEnteroEnumTexto->num_ops, 16);
  EXPECT_STREQ(est.p_adic_EEnteroEnumTexto->ops[15].texto, "op15");

  host().Clear();
  Bloque rts;
  // Both lists are longer than their 4 places and are followed by more fields. Reading D0 and the
  // 2 decimals correctly depends on stepping over the texts that were dropped.
  rts.F(1).I(5);
  for (int i = 0; i < 5; ++i) rts.T(Nombre("F%d", i));
  rts.I(6);
  for (int i = 0; i < 6; ++i) rts.T(Nombre("D%d", i));
  rts.I(2);
  EXPECT_TRUE(Estado(EFLOAT_FAC_RTS, rts.bytes()));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_ajs_fac <= 4"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_ajs_fac_div <= 4"));
  EXPECT_EQ(est.p_adic_EFloatFac->num_ajs_fac, 4);
  EXPECT_EQ(est.p_adic_EFloatFac->num_ajs_fac_div, 4);
  EXPECT_STREQ(est.p_adic_EFloatFac->acros_fac_div[3], "D3");
  EXPECT_EQ(est.p_adic_EFloatFac->num_decs, 2);

  host().Clear();
  Bloque fe;
  fe.F(1).T("SEL").I(9).I(9);
  // The 81 texts are numbered by option and factor, so 10 is option 1, factor 0. Finding it at
  // [1][0] shows that the ninth factor of option 0, text 8, was skipped and not moved into the
  // next row.
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) fe.T(Nombre("%d", i * 10 + j));
  }
  fe.I(4);
  EXPECT_TRUE(Estado(EFLOAT_FAC_ENUM, fe.bytes()));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_opciones_selector <= 8"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_facs_por_opcion <= 8"));
  EXPECT_EQ(est.p_adic_EFloatFacEnum->num_opciones_selector, 8);
  EXPECT_EQ(est.p_adic_EFloatFacEnum->num_facs_por_opcion, 8);
  EXPECT_STREQ(est.p_adic_EFloatFacEnum->acros_facs[7][7], "77");
  EXPECT_STREQ(est.p_adic_EFloatFacEnum->acros_facs[1][0], "10");
  EXPECT_EQ(est.p_adic_EFloatFacEnum->num_decs, 4);

  // Negative counts, and counts far beyond what the block holds.
  host().Clear();
  EXPECT_FALSE(Estado(EENTERO_ENUM_TEXTO, Bloque().I(-1).I(0).T("x").bytes()));
  EXPECT_EQ(est.p_adic_EEnteroEnumTexto->num_ops, 0);
  host().Clear();
  Estado(EFLOAT_FAC_ENUM, Bloque().F(1).T("S").I(INT32_MAX).I(0).I(1).bytes());  // no factor to loop over
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_opciones_selector <= 8"));
  // The product of the two counts does not fit an int32_t, and the block holds a single text: the
  // reader has to stop at the end of the block.
  EXPECT_FALSE(Estado(EFLOAT_FAC_ENUM, Bloque().F(1).T("S").I(INT32_MAX).I(INT32_MAX).T("a").bytes()));
  EXPECT_FALSE(Accion(A_MANDO_LOGICO, Bloque().T("M").I(INT32_MAX).T("A").T("a").I(1).bytes()));
  // The block promises 2147483647 commands and carries one; the record counts the commands read,
  // not the number promised.
  EXPECT_EQ(acc.p_adic_AMandoLogico->num_mandos, 1);
  host().Clear();
  Accion(A_MANDO_LOGICO, Bloque().T("M").I(-5).bytes());
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_mandos >= 0"));
  EXPECT_EQ(acc.p_adic_AMandoLogico->num_mandos, 0);
  EXPECT_EQ(acc.p_adic_AMandoLogico->p_mandos, nullptr);
}

TEST_F(BloquesAdic, TextsLongerThanTheirFieldAreCut) {
  // 127 characters and the terminator fill the field, which makes 128 the shortest text that is
  // cut.
  const std::string a127(127, 'a');
  const std::string b128(128, 'b');
  EXPECT_TRUE(Estado(EFLOAT_ANG_RE_IM, Bloque().T(a127).T(a127).T(a127).I(1).bytes()));
  EXPECT_EQ(std::string(est.p_adic_EFloatAngReIm->acro_im), a127);
  EXPECT_TRUE(TextosCajas().empty());
  EXPECT_TRUE(Estado(EFLOAT_ANG_ANG, Bloque().T(b128).I(1).bytes()));
  EXPECT_EQ(std::string(est.p_adic_EFloatAngAng->acro_ref), std::string(127, 'b'));
  // The decimals come after the cut text: 1 is read here only if the reader passed all 128
  // characters and not just the 127 kept.
  EXPECT_EQ(est.p_adic_EFloatAngAng->num_decs, 1);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "strlen (texto) < sizeof (campo)"));
  host().Clear();
  EXPECT_TRUE(Accion(A_BIT_ECO, Bloque().T("E").T("t").T("u").I(0).T(std::string(40, 'x')).T("0").bytes()));
  EXPECT_EQ(std::string(acc.p_adic_ABitEco->texto_1), std::string(15, 'x'));
  EXPECT_STREQ(acc.p_adic_ABitEco->texto_0, "0");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "strlen (texto) < sizeof (campo)"));
}

TEST_F(BloquesAdic, AnUnknownTypeHasNoRecord) {
  EXPECT_FALSE(Estado(57, Bloque().I(1).bytes()));
  EXPECT_EQ(est.p, nullptr);
  EXPECT_FALSE(Accion(74, Bloque().T("A").bytes()));
  EXPECT_EQ(acc.p, nullptr);
  EXPECT_FALSE(TextosCajas().empty());
}

// ---- building nodes through the session manager's questions

struct RespuestaElemento {
  // The level fits a leaf under the fixture's groups, which are at level 1, so a test sets only
  // what it is about.
  int32_t nivel = 2;
  std::string texto = "Texto";
  std::string unidad;
  int32_t atributo = 0;
  // Answers both TipoEstado and CodigoAccion, so a test of an action must replace the status type
  // it starts with.
  int32_t tipo = EFLOAT;
  std::string selector;
  std::string bits[2];
  std::vector<std::string> grupo;
  std::vector<std::string> referencias;
  std::vector<uint8_t> bloque;
  // False makes the answer a null pointer, which is not the same as an empty block: that one has
  // an address and size 0.
  bool con_bloque = true;
};
// A std::map keeps its elements in place when others are added, so tests may hold a reference to
// one answer while they create more.
std::map<std::string, RespuestaElemento>& Respuestas() {
  static std::map<std::string, RespuestaElemento> r;
  return r;
}
std::vector<std::string>& Claves() {
  static std::vector<std::string> c;
  return c;
}
const RespuestaElemento& R(const char* acro, const char* clave) {
  // Each question leaves its key, so a test can check what device was asked about. An acronym
  // nobody filled in is not an error: operator[] creates it with the default answers.
  Claves().push_back(clave);
  return Respuestas()[acro];
}
void Pon(char* texto, std::size_t tam, const std::string& s) {
  std::snprintf(texto, tam, "%s", s.c_str());
}
int32_t Acronimos(char (*acros)[96], int32_t max, const std::vector<std::string>& v) {
  int32_t n = 0;
  for (; n < max && n < static_cast<int32_t>(v.size()); ++n) Pon(acros[n], 96, v[n]);
  return n;
}
uint8_t* Bloque_(int32_t* tam, const RespuestaElemento& r) {
  *tam = static_cast<int32_t>(r.bloque.size());
  if (!r.con_bloque) return nullptr;
  auto* p = static_cast<uint8_t*>(std::malloc(r.bloque.size() + 1));
  if (!r.bloque.empty()) std::memcpy(p, r.bloque.data(), r.bloque.size());
  return p;
}

PREGUNTAS_GESTOR GestorDePrueba() {
  PREGUNTAS_GESTOR g;
  g.NivelEstado = [](const char* a, const char* c, SESION_INT*) { return R(a, c).nivel; };
  g.TextoEstado = [](char* t, std::size_t n, const char* a, const char* c, SESION_INT*) { Pon(t, n, R(a, c).texto); };
  g.Texto2Estado = [](char* t, std::size_t n, const char* a, const char* c, SESION_INT*) {
    Pon(t, n, R(a, c).unidad);
  };
  g.AtributoEstado = [](const char* a, const char* c, SESION_INT*) { return R(a, c).atributo; };
  g.TipoEstado = [](const char* a, const char* c, SESION_INT*) { return R(a, c).tipo; };
  g.TextoAdicEstado = [](char* t, std::size_t n, const char* a, const char* c, SESION_INT*) {
    Pon(t, n, R(a, c).selector);
  };
  g.TextoBitEstado = [](int v, char* t, std::size_t n, const char* a, const char* c, SESION_INT*) {
    Pon(t, n, R(a, c).bits[v & 1]);
  };
  g.NumTextosEstado = [](const char* a, const char* c, SESION_INT*) {
    return static_cast<int32_t>(R(a, c).grupo.size());
  };
  g.NumAcrosUnidGrupoEstado = [](const char* a, const char* c, SESION_INT*) {
    return static_cast<int32_t>(R(a, c).referencias.size());
  };
  g.TextosEstado = [](char (*t)[96], int32_t max, const char* a, const char* c, SESION_INT*) {
    return Acronimos(t, max, R(a, c).grupo);
  };
  g.AcrosUnidGrupoEstado = [](char (*t)[96], int32_t max, const char* a, const char* c, SESION_INT*) {
    return Acronimos(t, max, R(a, c).referencias);
  };
  g.AdicEstado = [](int32_t* tam, const char* a, const char* c, SESION_INT*) { return Bloque_(tam, R(a, c)); };
  g.NivelAccion = [](const char* a, const char* c, SESION_INT*) { return R(a, c).nivel; };
  g.CodigoAccion = [](const char* a, const char* c, SESION_INT*) { return R(a, c).tipo; };
  g.AdicAccion = [](int32_t* tam, const char* a, const char* c, SESION_INT*) { return Bloque_(tam, R(a, c)); };
  return g;
}

class ConstruyeNodos : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    Respuestas().clear();
    Claves().clear();
    FijaPreguntasGestor(GestorDePrueba());
    ld = CreaLD();
    prueba::Copia(ld->clave_LD, "001.EQUIPO");
    // The root is at level 0 and the group below at level 1, which makes 2 the right level for the
    // leaves.
    raiz_est = prueba::GrupoEst(ld, nullptr, "EST");
    grupo_est = prueba::GrupoEst(ld, raiz_est, "EST\\MED");
    raiz_acc = prueba::GrupoAcc(ld, nullptr, "ACS");
    grupo_acc = prueba::GrupoAcc(ld, raiz_acc, "ACS\\G");
    ld->p_grp_est = raiz_est;
    ld->p_grp_acs = raiz_acc;
  }
  void TearDown() override {
    FijaPreguntasGestor(PREGUNTAS_GESTOR());
    LiberaLD(ld);
    PruebaConEntorno::TearDown();
  }
  NODO_ESTADO* Estado(const char* acro, int32_t nivel = 2) {
    // ConstruyeEstado sets the parent but does not add the node to its children. Adding it here
    // lets LiberaLD release it, so tests do not free nodes made this way.
    NODO_ESTADO* e = ConstruyeEstado(acro, nivel, ld, nullptr, grupo_est);
    AnadeHijoAgr(&grupo_est->hijos, &grupo_est->num_elems_agr_est, D_ESTADO, e);
    return e;
  }
  NODO_ACCION* Accion(const char* acro, int32_t nivel = 2) {
    NODO_ACCION* a = ConstruyeAccion(acro, nivel, ld, nullptr, grupo_acc);
    AnadeHijoAgr(&grupo_acc->hijos, &grupo_acc->num_elems_agr_acs, D_ACCION, a);
    return a;
  }
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_ESTADO* raiz_est = nullptr;
  GRUPO_ESTADO* grupo_est = nullptr;
  GRUPO_ACCIONES* raiz_acc = nullptr;
  GRUPO_ACCIONES* grupo_acc = nullptr;
};

TEST_F(ConstruyeNodos, AStatusElementTakesTheProfilesAnswers) {
  RespuestaElemento& r = Respuestas()["IA"];
  r.texto = "Intensidad A";
  r.unidad = "A";
  r.atributo = 7;
  r.bloque = Bloque().F(0.001f).I(2).bytes();
  NODO_ESTADO* e = Estado("IA");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_STREQ(e->acro_est, "IA");
  EXPECT_EQ(e->nivel, 2);
  EXPECT_EQ(e->p_padre, grupo_est);
  EXPECT_EQ(e->p_LD, ld);
  EXPECT_STREQ(e->texto_prf, "Intensidad A");
  EXPECT_STREQ(e->texto, "Intensidad A");
  EXPECT_STREQ(e->acro_Unids_data_est, "A");
  EXPECT_EQ(e->atributo, 7);
  EXPECT_EQ(e->tipo_est, EFLOAT);
  EXPECT_FLOAT_EQ(e->inf_adic.p_adic_EFloat->factor, 0.001f);
  // The node has a factor of its own, which starts at 1 and is separate from the 0.001 in the
  // record.
  EXPECT_FLOAT_EQ(e->factor, 1.0f);
  EXPECT_EQ(e->num_senial_SA, -1);
  EXPECT_FALSE(e->recibido);
  EXPECT_FALSE(e->descartado);
  // Whatever the question, the key passed is ld's clave_LD.
  for (const auto& c : Claves()) EXPECT_EQ(c, "001.EQUIPO");
}

TEST_F(ConstruyeNodos, UnitsChosenBySettingsBringTheirSelectors) {
  RespuestaElemento& bit = Respuestas()["U"];
  // UNIDBIT and UNIDGRUPO are markers, not units: the first makes the builder ask for one selector
  // and two texts, the second for the two lists of acronyms as well as the two texts.
  bit.unidad = "UNIDBIT";
  bit.selector = "SEL_I";
  bit.bits[0] = "A";
  bit.bits[1] = "kA";
  bit.bloque = Bloque().F(1).I(1).bytes();
  RespuestaElemento& grupo = Respuestas()["G"];
  grupo.unidad = "UNIDGRUPO";
  grupo.grupo = {"S1", "S2"};
  grupo.referencias = {"R1", "R2", "R3"};
  grupo.bits[0] = "V";
  grupo.bits[1] = "kV";
  grupo.bloque = Bloque().F(1).I(1).bytes();
  NODO_ESTADO* u = Estado("U");
  EXPECT_STREQ(u->acro_ajuste_unidbit, "SEL_I");
  EXPECT_STREQ(u->texto_bit1, "kA");
  NODO_ESTADO* g = Estado("G");
  EXPECT_EQ(g->num_acros_UNIDGRUPO, 2);
  EXPECT_STREQ(g->acros_UNIDGRUPO[1], "S2");
  EXPECT_EQ(g->num_acros_UNIDGRUPO_referenciados, 3);
  EXPECT_STREQ(g->acros_UNIDGRUPO_referenciados[2], "R3");
  EXPECT_STREQ(g->texto_bit0, "V");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // A selected unit on an element that is not a real, and more unit-group
  // settings than the element holds: reported, kept within its room.
  RespuestaElemento& malo = Respuestas()["M"];
  // The copy keeps the UNIDGRUPO answers with 3 references; 20 more make 23, above the 16 places
  // of the element.
  malo = grupo;
  malo.tipo = EENTERO;
  for (int i = 0; i < 20; ++i) malo.referencias.push_back(Nombre("X%d", i));
  NODO_ESTADO* m = Estado("M");
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_est->tipo_est == EFLOAT"));
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "num_acros_UNIDGRUPO_referenciados <= 16"));
  EXPECT_EQ(m->num_acros_UNIDGRUPO_referenciados, 16);
}

TEST_F(ConstruyeNodos, StructuralMismatchesAreReportedAndTheNodeBuilt) {
  struct Caso {
    int32_t nivel_perfil;
    int32_t nivel_pasado;
    std::vector<uint8_t> bloque;
    const char* aviso;
  };
  // The first row has profile and caller disagree, the second is below the lowest level a leaf can
  // have, and in the third both say 3 while the parent makes it 2. The last two have one integer
  // too many and one too few.
  const Caso casos[] = {
      {3, 2, Bloque().F(1).I(1).bytes(), "nivel == nivel_par"},
      {1, 1, Bloque().F(1).I(1).bytes(), "nivel >= 2"},
      {3, 3, Bloque().F(1).I(1).bytes(), "nivel_loc == p_est->nivel"},
      {2, 2, Bloque().F(1).I(1).I(0).bytes(), "tam_AdicEst == tam_AdicEst_par"},
      {2, 2, Bloque().F(1).bytes(), "bloque de información adicional cortado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.aviso);
    host().Clear();
    RespuestaElemento& r = Respuestas()["E"];
    r.nivel = c.nivel_perfil;
    r.bloque = c.bloque;
    NODO_ESTADO* e = ConstruyeEstado("E", c.nivel_pasado, ld, nullptr, grupo_est);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->inf_adic.p, nullptr);
    EXPECT_TRUE(AlgunaContiene(TextosCajas(), c.aviso)) << testing::PrintToString(TextosCajas());
    LiberaInfoAdicEstado(e);
  }
  // No block at all for a type that has an empty one is accepted.
  host().Clear();
  RespuestaElemento& fecha = Respuestas()["F"];
  fecha.tipo = EFECHA_HORA;
  fecha.con_bloque = false;
  NODO_ESTADO* f = Estado("F");
  EXPECT_NE(f->inf_adic.p_adic_EFechaHora, nullptr);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(ConstruyeNodos, ActionsAndTheActiveTableAction) {
  RespuestaElemento& eco = Respuestas()["REP"];
  eco.tipo = A_BIT_ECO;
  eco.bloque = BloquesAccion()[0].bloque.bytes();
  RespuestaElemento& tabla = Respuestas()["TABLA"];
  tabla.tipo = A_TABLA_ACTIVA;
  tabla.bloque = BloquesAccion()[2].bloque.bytes();
  Respuestas()["TABLA2"] = tabla;
  RespuestaElemento& mando = Respuestas()["M52"];
  mando.tipo = A_MANDO_LOGICO;
  // The acronym ends in _012, so the starting value is 12 and not 226.
  mando.bloque = Bloque().T("INT_012").I(1).T("A").T("Abrir").I(1).bytes();

  NODO_ACCION* rep = Accion("REP");
  EXPECT_EQ(rep->tipo_acc, A_BIT_ECO);
  EXPECT_EQ(DameValorAdicAccion(rep), 5);
  EXPECT_FALSE(rep->valor_recibido);
  NODO_ACCION* primera = Accion("TABLA");
  EXPECT_EQ(ld->p_acc_tabla_activa, primera);
  NODO_ACCION* m = Accion("M52");
  EXPECT_EQ(m->inf_adic.p_adic_AMandoLogico->valor, 12);
  EXPECT_STREQ(DameTextoAccion(m), "<< INT_012 >>");
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  NODO_ACCION* segunda = Accion("TABLA2");
  // A second active-table action is reported, yet it takes the place of the first in ld.
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "p_LD->p_acc_tabla_activa == NULL"));
  EXPECT_EQ(ld->p_acc_tabla_activa, segunda);

  host().Clear();
  Respuestas()["X"] = eco;
  // The caller passes 3 too, so the two levels agree and only the parent, at level 1, contradicts
  // them.
  Respuestas()["X"].nivel = 3;
  NODO_ACCION* x = Accion("X", 3);
  EXPECT_TRUE(AlgunaContiene(TextosCajas(), "nivel_loc == p_acc->nivel"));
  EXPECT_NE(x->inf_adic.p, nullptr);
}

TEST_F(ConstruyeNodos, WithoutASessionManagerEveryAnswerIsEmpty) {
  FijaPreguntasGestor(PREGUNTAS_GESTOR());
  NODO_ESTADO* e = Estado("E");
  EXPECT_EQ(e->tipo_est, 0);
  EXPECT_EQ(e->inf_adic.p, nullptr);
  EXPECT_FALSE(TextosCajas().empty());  // level 0 and the unknown type are reported
  NODO_ACCION* a = ConstruyeAccion("A", 2, ld, nullptr, grupo_acc);
  EXPECT_EQ(a->inf_adic.p, nullptr);
  // Built directly and not hung from the group, and without a record, so freeing the node is
  // enough.
  std::free(a);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
