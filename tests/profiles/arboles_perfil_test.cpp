/*
 * Checks how the state, settings and action trees of a profile are read from text, packed to bytes
 * and released. A text goes in either as a whole header through prueba::LeeCabeceraTexto or as one
 * element through LeeEstadoPrc or LeeAccionPrc; the records that come out are compared field by
 * field, and their additional information is packed by the ConvierteInfoAdic functions and
 * compared with a block built by hand. Refusals and failed assertions are seen as the texts in
 * TextosCajas(), so tests that look for the message of one step call host().Clear() before it.
 * Elements read singly are released by the test itself with LiberaEstadoPrc or LiberaAccionPrc.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "profiles/arboles_perfil.h"
#include "profiles/info_adic_empaquetada.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bloque;
using Textos = std::vector<std::string>;

class ArbolesPerfil : public prueba::PruebaConEntorno {};

// An action's lines after its keyword, read at level 2 without a parent; "FIN"
// follows them in the stream.
ACCION_PRC* LeeAccionDeTexto(CFlujoTexto& f, const std::string& lineas) {
  // The stream belongs to the caller, which can go on reading after the action: a reader that
  // stops at the right place leaves the F of FIN as the next character.
  f.AbreBytes(lineas + "\nFIN\n", "p.prp");
  int linea = 1;
  int campo = 1;
  ConjuntoAcronimos acros;
  return LeeAccionPrc(f, acros, linea, campo, 2, nullptr);
}

// The number of children is written in the group's own line, so adding or removing an element
// means changing its parent's count too: AJS\PROT says 3 for I_ARR, the group T and IA, while
// T_ARR counts for T alone. In EST\MED the 7 is the attribute, the first 2 counts its two states,
// and the second 2 announces two pairs of flag and acronym, 1,I_ARR and 0,T_ARR. The comma
// separates fields, so a comma inside a text is written as '@'.
const char kPerfil[] =
    "[{61850.12] # perfil de prueba\n"
    "RELÉ@1,4,REL@0001020304\n"
    "GRUPOESTADO,EST,Estado,0,2\n"
    "  GRUPOESTADO,EST\\MED,Medidas@ primario,7,2,2,1,I_ARR,0,T_ARR\n"
    "    ESTADO,IA,Intensidad A,A,3,51,1,2\n"
    "    ESTADO,T_ULT,Último disparo,,0,60,1,0,UNID_FECHA_SEGUNDOS\n"
    "  GRUPOESTADO,EST\\SEN,Señales,0,1\n"
    "    ESTADO,DISP,Disparo,,0,50,10,11\n"
    "GRUPOAJUSTES,AJS,Ajustes,1\n"
    "  GRUPOAJUSTES,AJS\\PROT,Protección,3\n"
    "    AJUSTE,I_ARR,Arranque,A,1,3,0.1,20,0.01,1.2\n"
    "    GRUPOAJUSTES,AJS\\PROT\\T,Tiempos,1\n"
    "      AJUSTE,T_ARR,Tiempo,s,1,3,0,10,0.01,0.5\n"
    "    AJUSTE,IA,Mismo acrónimo que un estado,,0,0,No,Sí,0\n"
    "GRUPOACCIONES,ACC,Acciones,0,2\n"
    "  GRUPOACCIONES,ACC\\VACIO,Sin acciones,0,0\n"
    "  ACCION,TABLA,72,ECO_TABLA,Tabla activa,,0\n"
    "CONSUCESOS,Sucesos\n"
    "SINFALTAS\n0,0\nSINTIPOSUCESOS\nSINTIPOSENIALES\nSINHISTORICOS\nSINOSCILOS\nSINCONFIGURACION\n"
    "SINCURVADEUSUARIO\n"
    "[}61850]\n";

// Reads the whole of kPerfil once and follows the links both ways, from the roots down through
// p_elems and from the leaves up through p_padre.
TEST_F(ArbolesPerfil, HeaderTreesKeepLevelsParentsAndTexts) {
  auto cab = prueba::LeeCabeceraTexto(kPerfil);
  ASSERT_TRUE(cab);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_STREQ(cab->nombre, "RELÉ#1");             // '@' is '#' in the name
  EXPECT_STREQ(cab->identificador, "REL@0001020304");  // and kept in the identifier
  EXPECT_EQ(cab->n_tablas, 4);

  // A root has level 0 and no parent, and each step down adds one: EST is 0, EST\MED is 1 and the
  // state IA is 2.
  const GRUPO_ESTADO_PRC* est = cab->p_raiz_estado;
  ASSERT_NE(est, nullptr);
  EXPECT_EQ(est->nivel, 0);
  EXPECT_EQ(est->p_padre, nullptr);
  ASSERT_EQ(est->num_elems, 2);
  // An element is an untyped pointer with its type code beside it; the cast holds only for
  // D_GRUPO_ESTADO_PRC, the code expected on the next line.
  const auto* med = static_cast<GRUPO_ESTADO_PRC*>(est->p_elems[0].p);
  EXPECT_EQ(est->p_elems[0].tipo, D_GRUPO_ESTADO_PRC);
  EXPECT_EQ(med->nivel, 1);
  EXPECT_EQ(med->p_padre, est);
  EXPECT_STREQ(med->texto_leido, "Medidas, primario");
  EXPECT_STREQ(med->texto, "Medidas, primario");
  EXPECT_EQ(med->atributo, 7);
  ASSERT_EQ(med->num_concatenados, 2);
  EXPECT_STREQ(med->acros_concatenados[0], "I_ARR");
  EXPECT_EQ(med->flags_concatenados[0], 1);
  EXPECT_STREQ(med->acros_concatenados[1], "T_ARR");
  EXPECT_EQ(med->flags_concatenados[1], 0);
  const ESTADO_PRC* ia = prueba::BuscaEstadoPrc(cab.get(), "IA");
  ASSERT_NE(ia, nullptr);
  EXPECT_EQ(ia->nivel, 2);
  EXPECT_EQ(ia->p_padre, med);
  EXPECT_EQ(ia->atributo, 3);
  EXPECT_STREQ(ia->texto_unids, "A");
  // Units given as plain text leave the selector field with this filler text instead of an empty
  // string, so code that tests for emptiness would take it for a real acronym.
  EXPECT_STREQ(ia->acro_unid_bit, "NO acro_unid_bit!");

  // T_ARR lies under AJS, AJS\PROT and AJS\PROT\T, at levels 0, 1 and 2, which gives it level 3
  // and makes the root its parent's parent's parent.
  const AJUSTE_PRC* t_arr = prueba::BuscaAjustePrc(cab.get(), "T_ARR");
  ASSERT_NE(t_arr, nullptr);
  EXPECT_EQ(t_arr->nivel, 3);
  EXPECT_STREQ(t_arr->p_padre->acro, "AJS\\PROT\\T");
  EXPECT_EQ(t_arr->p_padre->p_padre->p_padre, cab->p_raiz_ajustes);
  EXPECT_EQ(t_arr->tiene_tablas, 1);
  EXPECT_STREQ(t_arr->texto_unids, "s");
  const AJUSTE_PRC* ia_aju = prueba::BuscaAjustePrc(cab.get(), "IA");
  ASSERT_NE(ia_aju, nullptr);  // acronyms are unique within a tree only
  EXPECT_EQ(ia_aju->tipo_aj, DBOOL);

  const GRUPO_ACCIONES_PRC* acc = cab->p_raiz_acciones;
  ASSERT_EQ(acc->num_elems, 2);
  EXPECT_EQ(static_cast<GRUPO_ACCIONES_PRC*>(acc->p_elems[0].p)->num_elems, 0);  // an empty actions group
  const ACCION_PRC* tabla = prueba::BuscaAccionPrc(cab.get(), "TABLA");
  ASSERT_NE(tabla, nullptr);
  // An action may hang directly from the root: level 1 raises no message here, whereas a state or
  // a setting at that level does.
  EXPECT_EQ(tabla->nivel, 1);
  EXPECT_EQ(tabla->tipo_acc, A_TABLA_ACTIVA);
}

// The line of T_ULT has type 60, which otherwise reads as EENTERO with a factor and a number to
// pack. The units UNID_FECHA_SEGUNDOS turn it into a date type, and the 1 and 0 before them are
// not kept as additional information.
TEST_F(ArbolesPerfil, CountOfSecondsBecomesADateWithoutAdditionalInformation) {
  auto cab = prueba::LeeCabeceraTexto(kPerfil);
  ASSERT_TRUE(cab);
  const ESTADO_PRC* t = prueba::BuscaEstadoPrc(cab.get(), "T_ULT");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tipo_est, EFECHA_HORA_MAXIM);
  EXPECT_EQ(t->inf_adic.p, nullptr);
  // The block starts with bytes in it, so finding it empty shows that packing replaces the
  // contents and does not append to them.
  std::vector<uint8_t> bloque{1, 2, 3};
  EXPECT_EQ(ConvierteInfoAdicEstadoPrc(bloque, t), 0);
  EXPECT_TRUE(bloque.empty());
  EXPECT_TRUE(TextosCajas().empty());
}

// Each tree's line must be either its group or the SIN keyword that says the tree is absent, and
// one bad line refuses the whole header.
TEST_F(ArbolesPerfil, TreeLinesTakeTheirKeywordOrItsAbsence) {
  struct Caso {
    const char* estado;
    const char* ajustes;
    const char* acciones;
    bool bien;
  };
  // What follows the separator is ignored, as "SINESTADO,x" shows, but the separator itself must
  // be there. The last row fails by one letter: GRUPOAJUSTE lacks the final S of the keyword.
  const Caso casos[] = {
      {"SINESTADO,x", "SINAJUSTES,", "SINACCIONES, resto", true},
      {"SINESTADO", "SINAJUSTES,", "SINACCIONES,", false},   // the keyword needs its separator
      {"NADA,x", "SINAJUSTES,", "SINACCIONES,", false},      // refused without a message
      {"SINESTADO,", "GRUPOAJUSTE,x", "SINACCIONES,", false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.estado);
    host().Clear();
    const std::string texto = std::string("[{61850]\nP,0\n") + caso.estado + "\n" + caso.ajustes + "\n" +
                              caso.acciones + "\n" + prueba::kColaCabecera;
    auto cab = prueba::LeeCabeceraTexto(texto);
    EXPECT_EQ(static_cast<bool>(cab), caso.bien);
    if (cab) {
      EXPECT_EQ(cab->p_raiz_estado, nullptr);
      EXPECT_EQ(cab->p_raiz_ajustes, nullptr);
      EXPECT_EQ(cab->p_raiz_acciones, nullptr);
      // The line "P,0" has a name and a table count but no third field, and the identifier is then
      // filled with asterisks.
      EXPECT_STREQ(cab->identificador, "*********");
    }
  }
  // The refused line is the last one of this text, so the header fails at the state tree, and the
  // boxes cleared just before show that it does so silently.
  host().Clear();
  EXPECT_FALSE(prueba::LeeCabeceraTexto("[{61850]\nP,0\nNADA,x\n"));
  EXPECT_TRUE(TextosCajas().empty());
}

// Takes one line for each status type through reader and packer; the expected block lists the
// packed values in the order they go out.
TEST_F(ArbolesPerfil, EveryStatusTypeIsReadAndPacked) {
  struct Fila {
    const char* linea;  // after the keyword
    int32_t tipo;
    Bloque bloque;
    const char* unidades;
  };
  // Units come from the last field when the line has it, and otherwise from the third:
  // "R,Complejo,V,...,2,kV" gives kV, while the row ending in "# sin unidades" gives A because the
  // remark is dropped. Lists are packed behind their count, so the second P row, with two empty
  // lists, packs 1, 0, 0, 3 and no texts.
  const Fila filas[] = {
      {"B,Bit,,0,50,3,4", EBIT_BMP, Bloque().I(3).I(4), ""},
      {"F,Medida,,0,51,10,2,kV", EFLOAT, Bloque().F(10).I(2), "kV"},
      {"F,Medida,A,0,51,0.001,2 # sin unidades", EFLOAT, Bloque().F(0.001f).I(2), "A"},
      {"T,Texto,,0,52", EBIT_TEXTO, Bloque(), ""},
      {"H,Fecha,,0,53", EFECHA_HORA, Bloque(), ""},
      {"M,Fecha,,0,54", EFECHA_HORA_MAXIM, Bloque(), ""},
      {"G,Ángulo,º,0,58,1,1", EFLOAT_ANG360, Bloque().F(1).I(1), "º"},
      {"N,Entero,,0,60,1,0,ud", EENTERO, Bloque().F(1).I(0), "ud"},
      {"N,Entero,,0,60,2,1", EENTERO, Bloque().F(2).I(1), ""},
      {"E,Enumerado,,0,61,2,0,Off,1,On", EENTERO_ENUM_TEXTO, Bloque().I(2).I(0).T("Off").I(1).T("On"), ""},
      {"R,Complejo,V,0,62,REF,RE,IM,2,kV", EFLOAT_ANG_RE_IM, Bloque().T("REF").T("RE").T("IM").I(2), "kV"},
      {"A,Ángulo,,0,63,REF,1", EFLOAT_ANG_ANG, Bloque().T("REF").I(1), ""},
      {"P,Potencia,MW,0,70,0.5,2,F1,F2,1,D1,2,MW", EFLOAT_FAC_RTS,
       Bloque().F(0.5f).I(2).T("F1").T("F2").I(1).T("D1").I(2), "MW"},
      {"P,Potencia,,0,70,1,0,0,3", EFLOAT_FAC_RTS, Bloque().F(1).I(0).I(0).I(3), ""},
      {"V,Tensión,,0,91,1,SEL,2,2,A1,A2,B1,B2,1,V", EFLOAT_FAC_ENUM,
       Bloque().F(1).T("SEL").I(2).I(2).T("A1").T("A2").T("B1").T("B2").I(1), "V"},
  };
  for (const auto& fila : filas) {
    SCOPED_TRACE(fila.linea);
    CFlujoTexto f;
    f.AbreBytes(std::string(fila.linea) + "\nFIN\n", "p.prp");
    int linea = 1;
    int campo = 1;
    // A fresh set for every row, since acronyms may not repeat within a tree and F, N and P each
    // appear in two rows.
    ConjuntoAcronimos acros;
    ESTADO_PRC* e = LeeEstadoPrc(f, acros, linea, campo, 2, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tipo_est, fila.tipo);
    EXPECT_STREQ(e->texto_unids, fila.unidades);
    EXPECT_EQ(linea, 2);
    std::vector<uint8_t> bloque;
    // The packer returns the size of the block in bytes, which must agree with the bytes really
    // written.
    EXPECT_EQ(ConvierteInfoAdicEstadoPrc(bloque, e), static_cast<int32_t>(fila.bloque.bytes().size()));
    EXPECT_EQ(prueba::Hex(bloque), prueba::Hex(fila.bloque.bytes()));
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    LiberaEstadoPrc(e);
  }
}

// Covers units that depend on a setting's value. UNIDBIT names one selector and two texts;
// UNIDGRUPO names a counted list of selectors, a counted list of references and then two texts.
// Both forms keep their pair of texts in textos_bit.
TEST_F(ArbolesPerfil, UnitsChosenBySettingsKeepTheirSelectors) {
  CFlujoTexto f;
  f.AbreBytes(
      "U,Bit,,0,51,1,3,UNIDBIT,SEL_I,A,kA\n"
      "G,Grupo,,0,51,1,1,UNIDGRUPO,2,S1,S2,3,R1,R2,R3,V,kV # comentario\n"
      "FIN\n",
      "p.prp");
  int linea = 1;
  int campo = 1;
  ConjuntoAcronimos acros;
  ESTADO_PRC* bit = LeeEstadoPrc(f, acros, linea, campo, 2, nullptr);
  ASSERT_NE(bit, nullptr);
  EXPECT_STREQ(bit->texto_unids, "UNIDBIT");
  EXPECT_STREQ(bit->acro_unid_bit, "SEL_I");
  EXPECT_STREQ(bit->textos_bit[0], "A");
  EXPECT_STREQ(bit->textos_bit[1], "kA");
  EXPECT_EQ(bit->num_acros_unid_grupo, 0);
  EXPECT_STREQ(bit->acros_unid_grupo[0], "NO acros_unid_grupo!");
  // The second element starts on a new line, so the field count goes back to 1; the line count
  // carries on and ends at 3 after two lines.
  campo = 1;
  ESTADO_PRC* grupo = LeeEstadoPrc(f, acros, linea, campo, 2, nullptr);
  ASSERT_NE(grupo, nullptr);
  EXPECT_STREQ(grupo->texto_unids, "UNIDGRUPO");
  ASSERT_EQ(grupo->num_acros_unid_grupo, 2);
  EXPECT_STREQ(grupo->acros_unid_grupo[1], "S2");
  // The slot after the last one used holds a filler text, so the number of real entries has to be
  // taken from num_acros_unid_grupo and not from the contents.
  EXPECT_STREQ(grupo->acros_unid_grupo[2], "NO acros_unid_grupo!");
  ASSERT_EQ(grupo->num_acros_unid_grupo_refs, 3);
  EXPECT_STREQ(grupo->acros_unid_grupo_refs[2], "R3");
  EXPECT_STREQ(grupo->acros_unid_grupo_refs[3], "NO acros_unid_grupo refs!");
  EXPECT_STREQ(grupo->textos_bit[1], "kV");
  EXPECT_EQ(linea, 3);
  LiberaEstadoPrc(bit);
  LiberaEstadoPrc(grupo);
  EXPECT_TRUE(TextosCajas().empty());
}

// Packs each action type from its text. An action of type 80 spans several lines: M52 gives a
// count of 2 and then one line for each command, so the reader has to consume three lines in all.
// INT32_MAX checks that the largest value passes unchanged.
TEST_F(ArbolesPerfil, EveryActionTypeIsReadAndPacked) {
  struct Fila {
    std::string lineas;  // after the keyword
    Bloque bloque;
  };
  const Fila filas[] = {
      {"REP,70,ECO,Reposición,ud,5,Repuestos,Activos", Bloque().T("ECO").T("Reposición").T("ud").I(5)
                                                           .T("Repuestos").T("Activos")},
      {"CERO,71,N,Poner a cero,,0,Cero", Bloque().T("N").T("Poner a cero").T("").I(0).T("Cero")},
      {"TABLA,72,ECO_T,Tabla activa,,0", Bloque().T("ECO_T").T("Tabla activa").T("").I(0)},
      {"HORA,73,ECO_H,Hora,,0", Bloque().T("ECO_H").T("Hora").T("").I(0)},
      {"M52,80,INTERRUPTOR,2\nABRIR,Abrir,1\nCERRAR,Cerrar,2147483647",
       Bloque().T("INTERRUPTOR").I(2).T("ABRIR").T("Abrir").I(1).T("CERRAR").T("Cerrar").I(INT32_MAX)},
  };
  for (const auto& fila : filas) {
    SCOPED_TRACE(fila.lineas);
    CFlujoTexto f;
    ACCION_PRC* a = LeeAccionDeTexto(f, fila.lineas);
    ASSERT_NE(a, nullptr);
    std::vector<uint8_t> bloque;
    EXPECT_EQ(ConvierteInfoAdicAccionPrc(bloque, a), static_cast<int32_t>(fila.bloque.bytes().size()));
    EXPECT_EQ(prueba::Hex(bloque), prueba::Hex(fila.bloque.bytes()));
    // The next character is the start of FIN, so the reader took every line of the action, its
    // last line break included, and nothing beyond.
    EXPECT_EQ(f.Lee(), 'F');
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    LiberaAccionPrc(a);
  }
}

// Types 70 to 73 share a head with acronym and value, from which the text and units can be shown;
// type 80 has a list of commands instead, so its head is null and a fixed text stands in for both.
TEST_F(ArbolesPerfil, ActionHeadAndTextFollowTheActionType) {
  struct Fila {
    std::string lineas;  // after the keyword
    const char* acro;    // of the head; null when the action has none
    int32_t valor;
    const char* texto;
    const char* unidades;
  };
  const Fila filas[] = {
      {"REP,70,ECO,Reposición,ud,5,Repuestos,Activos", "ECO", 5, "Reposición", "ud"},
      {"CERO,71,N,Poner a cero,,0,Cero", "N", 0, "Poner a cero", ""},
      {"TABLA,72,ECO_T,Tabla activa,%%,3", "ECO_T", 3, "Tabla activa", "%%"},
      {"HORA,73,ECO_H,Hora,,0", "ECO_H", 0, "Hora", ""},
      {"M52,80,INTERRUPTOR,1\nABRIR,Abrir,1", nullptr, 0, "NO-SE-TIENE-QUE-VER", "NO-SE-TIENE-QUE-VER"},
  };
  for (const auto& fila : filas) {
    SCOPED_TRACE(fila.lineas);
    CFlujoTexto f;
    ACCION_PRC* a = LeeAccionDeTexto(f, fila.lineas);
    ASSERT_NE(a, nullptr);
    const CABECERA_ACCION* cab = DameInfoAdicAccionPrc(a);
    if (fila.acro == nullptr) {
      EXPECT_EQ(cab, nullptr);
    } else {
      ASSERT_NE(cab, nullptr);
      EXPECT_STREQ(cab->acro, fila.acro);
      EXPECT_EQ(cab->valor, fila.valor);
    }
    EXPECT_STREQ(DameTextoAccionPrc(a), fila.texto);
    EXPECT_STREQ(DameUnidadesAccionPrc(a), fila.unidades);
    LiberaAccionPrc(a);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // No record, no head; a logic command keeps its fixed text.
  EXPECT_EQ(DameInfoAdicAccionPrc(nullptr), nullptr);
  EXPECT_STREQ(DameTextoAccionPrc(nullptr), "");
  EXPECT_STREQ(DameUnidadesAccionPrc(nullptr), "");
  // Zeroed, so its additional information is a null pointer. For A_BIT_ECO that gives empty texts
  // without a message; for A_MANDO_LOGICO the fixed text comes out all the same, as it does not
  // depend on the record.
  ACCION_PRC sin_registro{};
  sin_registro.tipo_acc = A_BIT_ECO;
  EXPECT_EQ(DameInfoAdicAccionPrc(&sin_registro), nullptr);
  EXPECT_STREQ(DameTextoAccionPrc(&sin_registro), "");
  EXPECT_STREQ(DameUnidadesAccionPrc(&sin_registro), "");
  sin_registro.tipo_acc = A_MANDO_LOGICO;
  EXPECT_STREQ(DameTextoAccionPrc(&sin_registro), "NO-SE-TIENE-QUE-VER");
  EXPECT_STREQ(DameUnidadesAccionPrc(&sin_registro), "NO-SE-TIENE-QUE-VER");
  EXPECT_TRUE(TextosCajas().empty());

  // A type that is no action's is reported and shows nothing.
  CABECERA_ACCION cabecera{};
  // A record is attached on purpose: the empty answers then come from the unknown type and not
  // from a null pointer.
  ACCION_PRC ajena{};
  ajena.tipo_acc = 74;
  ajena.inf_adic.p = &cabecera;
  EXPECT_EQ(DameInfoAdicAccionPrc(&ajena), nullptr);
  EXPECT_STREQ(DameTextoAccionPrc(&ajena), "");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "switch-case fallido"));
  // Clearing here makes the assertion below belong to the units call alone, apart from the
  // messages left by the head and text calls.
  host().Clear();
  EXPECT_STREQ(DameUnidadesAccionPrc(&ajena), "");
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: FALSE"));
}

// E1 and A1 hang directly from their roots, which puts them at level 1. The assertion only
// reports, so reading goes on: one message comes from each tree, the state's first, and both
// elements can still be found.
TEST_F(ArbolesPerfil, ElementsAboveLevelTwoAreReportedAndKept) {
  auto cab = prueba::LeeCabeceraTexto(
      "[{61850]\nP,0\n"
      "GRUPOESTADO,EST,Estado,0,1\n  ESTADO,E1,Arriba,,0,52\n"
      "GRUPOAJUSTES,AJS,Ajustes,1\n  AJUSTE,A1,Arriba,,0,0,No,Sí,0\n"
      "SINACCIONES,\n" + prueba::kColaCabecera);
  ASSERT_TRUE(cab);
  const auto cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Aserción fallida: nivel >= 2"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aserción fallida: nivel >= 2"), std::string::npos);
  EXPECT_NE(prueba::BuscaEstadoPrc(cab.get(), "E1"), nullptr);
  EXPECT_NE(prueba::BuscaAjustePrc(cab.get(), "A1"), nullptr);
}

// The extra group G puts the setting at level 2, so no message about levels mixes in. Of the 120
// letters the report shows at least 99, while the setting itself is looked up by the first 95.
TEST_F(ArbolesPerfil, LongAcronymIsReportedAndCutToItsField) {
  const std::string largo(120, 'L');
  auto cab = prueba::LeeCabeceraTexto("[{61850]\nP,0\nSINESTADO,\nGRUPOAJUSTES,AJS,Ajustes,1\n  GRUPOAJUSTES,G,G,1\n"
                                      "    AJUSTE," + largo + ",Largo,,0,0,No,Sí,0\nSINACCIONES,\n" + prueba::kColaCabecera);
  ASSERT_TRUE(cab);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "acronimo muy largo:" + std::string(99, 'L')));
  EXPECT_NE(prueba::BuscaAjustePrc(cab.get(), std::string(95, 'L').c_str()), nullptr);
}

// Every group holds just the next one, so 5000 lines would mean 5000 nested levels.
TEST_F(ArbolesPerfil, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  std::string texto = "[{61850]\nP,0\nSINESTADO,\n";
  for (int i = 0; i < 5000; ++i) texto += "GRUPOAJUSTES,G" + std::to_string(i) + ",G,1\n";
  texto += "AJUSTE,A,A,,0,0,No,Sí,0\nSINACCIONES,\n";
  EXPECT_FALSE(prueba::LeeCabeceraTexto(texto));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Agrupación demasiado profunda"));
  host().Clear();
  // Nesting to the limit is read.
  texto = "[{61850]\nP,0\nSINESTADO,\n";
  // Groups G0 to G63 take levels 0 to 63, and the setting inside the last one is at level 64. The
  // refused text is far deeper, so these two cases do not fix the first level that fails.
  for (int i = 0; i < 64; ++i) texto += "GRUPOAJUSTES,G" + std::to_string(i) + ",G,1\n";
  texto += "AJUSTE,A,A,,0,0,No,Sí,0\nSINACCIONES,\n" + prueba::kColaCabecera;
  auto cab = prueba::LeeCabeceraTexto(texto);
  ASSERT_TRUE(cab);
  EXPECT_EQ(prueba::BuscaAjustePrc(cab.get(), "A")->nivel, 64);
}

// Builds a settings tree by hand with one element of its own and one tagged as a state. The
// records come from NuevoRegistro because LiberaArbolAjustesPrc releases them, from the group down
// to the additional information of its setting.
TEST_F(ArbolesPerfil, ReleaseReportsAnElementOfAnotherTree) {
  auto* g = NuevoRegistro<GRUPO_AJUSTES_PRC>();
  g->p_elems = NuevoRegistro<ELEM_AGR>(2);
  g->num_elems = 2;
  auto* a = NuevoRegistro<AJUSTE_PRC>();
  a->tipo_aj = DBOOL;
  a->inf_adic.p = NuevoRegistro<ADIC_BOOL_PRC>();
  g->p_elems[0] = {D_AJUSTE_PRC, a};
  // A local variable, which must never reach the release of a record; the type code has to be
  // checked before the pointer is used.
  int ajeno = 0;
  g->p_elems[1] = {D_ESTADO_PRC, &ajeno};  // not freed: it is not of this tree
  LiberaArbolAjustesPrc(g);
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: FALSE"), std::string::npos);
}

// Packs zeroed records, whose additional information is null. The result must be an empty block, a
// size of 0 and a message that tells which case was met.
TEST_F(ArbolesPerfil, MissingRecordsPackToEmptyBlocksWithTheirReport) {
  struct Caso {
    int32_t tipo;
    const char* asercion;
  };
  // The first four types name the missing record in their assertion. DSDS and the value 2 end in
  // other reports, a plain FALSE and the failed switch.
  const Caso ajustes[] = {{DBOOL, "p_adic_bool != NULL"}, {DOS8XASCII, "p_adic_OS8XAscii != NULL"},
                          {DMASCS, "p_adic_masc != NULL"}, {DSDSLEDS, "p_adic_SdsLeds != NULL"},
                          {DSDS, "Aserción fallida: FALSE"}, {2, "switch-case fallido"}};
  for (const auto& caso : ajustes) {
    SCOPED_TRACE(caso.asercion);
    host().Clear();
    AJUSTE_PRC aju{};
    aju.tipo_aj = caso.tipo;
    // One byte is put in beforehand, so an empty block afterwards shows that it is cleared on
    // failure too.
    std::vector<uint8_t> bloque{9};
    EXPECT_EQ(ConvierteInfoAdicAjustePrc(bloque, &aju), 0);
    EXPECT_TRUE(bloque.empty());
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.asercion));
  }
  host().Clear();
  ESTADO_PRC est{};
  est.tipo_est = EFLOAT_FAC_ENUM;
  std::vector<uint8_t> bloque;
  EXPECT_EQ(ConvierteInfoAdicEstadoPrc(bloque, &est), 0);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_adic_EFloatFacEnumPrc != NULL"));
  host().Clear();
  ACCION_PRC acc{};
  acc.tipo_acc = A_MANDO_LOGICO;
  EXPECT_EQ(ConvierteInfoAdicAccionPrc(bloque, &acc), 0);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "p_adic_AMandoLogicoPrc != NULL"));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
