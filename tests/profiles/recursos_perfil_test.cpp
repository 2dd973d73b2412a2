/*
 * Feeds small blocks written as text to the readers of resources, auxiliary blocks and texts, and
 * checks the fields or the messages that result. The text becomes a stream, its blocks are indexed
 * and the chosen reader is run on the first one; the structure it returns goes to an owner that
 * frees it. Messages gather in a list shared by the whole test, so a test with several inputs
 * clears it before each one whose messages it checks. The last tests cover the signal list written
 * to disk and the integer parser.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/comunes_ficheros.h"
#include "platform/text_encoding.h"
#include "profiles/recursos_perfil.h"
#include "profiles/servicios_protocolo.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

class RecursosPerfil : public prueba::PruebaConEntorno {
 protected:
  // The first block of the text, read by the given reader from a stream.
  template <class Lector>
  static auto Lee(const std::string& texto, Lector lector) {
    // The stream and the index live only during this call, so the reader must return something
    // that does not refer to them.
    CFlujoTexto f;
    f.AbreBytes(texto, "prueba.prp");
    INDICE_BLOQUES_PERFIL indice;
    // The result of the indexing is not checked here, which lets tests pass text without an end
    // line and see how the reader itself answers.
    IndexaBloquesPerfil(f, indice);
    // Takes the block by position, not by name, so one helper serves each kind of block; lines
    // before the header do no harm.
    return lector(f, UbicacionBloque(indice, 0));
  }
  static BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS> Recursos(const std::string& cuerpo, TablaTraducciones* trd = nullptr,
                                                          bool fileset = false) {
    // Adds the header and end line around the body and takes ownership of the raw pointer the
    // reader returns; the holder is empty when the block fails.
    return BloqueRecursos<CAB_BLOQUE_PRC_RECURSOS>(
        Lee("[{CFG_RECURSOS]\n" + cuerpo + "[}CFG_RECURSOS]\n", [&](CFlujoTexto& f, UBICACION_BLOQUE b) {
          return LeeBloqueRecursos(f, b, trd, fileset);
        }));
  }
};

// Signals, magnitudes, the four integers and the commands, with nothing after
// them.
std::string Cuerpo(const std::string& seniales = "2\n257,1,C,N,E\n258,2,C,N,Q\n",
                   const std::string& magnitudes = "1\n1,1,91,A,1,M,A,2,0\n",
                   const std::string& mandos = "0\n") {
  // The order of the parts is fixed, and each list starts with its own count. The four integers
  // end up in contadores, 0 to 3 in order. Text appended to the result is read as the optional
  // sections: unit ranges, replaced units and signal groups. The # lines can be left out, as other
  // tests append sections without them.
  return "# señales\n" + seniales + "# magnitudes\n" + magnitudes + "0,1\n2,3\n# mandos\n" + mandos;
}

// After the five fixed fields, a signal of class A or D may carry up to two more that count, each
// either a number or an acronym. A number goes to the field of its place, and text becomes the
// acronym.
TEST_F(RecursosPerfil, SignalsOfClassesAAndDTakeTheirNumbersOrAcronym) {
  auto r = Recursos(Cuerpo("6\n"
                           "1024,300,C,P,A,0x0010,ARR50\n"
                           "1025,301,Cx,Px,D,0x0011,0x0012\n"
                           "1026,302,C,N,A,DISP50\n"
                           "1027,303,C,N,D\n"
                           "1028,304,C,N,E,IGNORADO\n"
                           "1029,305,C,N,D,DISP51,0x0013,resto\n"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(r->n_rec_sens, 6);
  const REC_SEN* s = r->p_rec_sens;
  EXPECT_EQ(s[0].num_sen_univ, 1024);
  EXPECT_EQ(s[0].num_sen_part, 300);
  EXPECT_EQ(s[0].conect_sen, 'C');
  EXPECT_EQ(s[0].nivel_pulso, 'P');
  EXPECT_EQ(s[0].clase_sen, 'A');
  EXPECT_EQ(s[0].num_rel_1, 16);
  // -1 stands for a related number that was not given; here the second place holds the acronym
  // instead.
  EXPECT_EQ(s[0].num_rel_2, -1);
  EXPECT_STREQ(s[0].acronimo, "ARR50");
  EXPECT_EQ(s[1].conect_sen, 'C');  // the first character of the text
  EXPECT_EQ(s[1].num_rel_1, 17);
  EXPECT_EQ(s[1].num_rel_2, 18);
  EXPECT_EQ(s[2].num_rel_1, -1);
  EXPECT_STREQ(s[2].acronimo, "DISP50");
  EXPECT_EQ(s[3].num_rel_1, -1);
  EXPECT_EQ(s[3].num_rel_2, -1);
  EXPECT_STREQ(s[4].acronimo, "");  // without fileSet files other classes take no acronym
  EXPECT_STREQ(s[5].acronimo, "DISP51");  // an acronym first, then the second number
  // The acronym used up the first place, so the first number stays -1 and 0x0013, which is 19,
  // goes to the second. The text after it is ignored.
  EXPECT_EQ(s[5].num_rel_1, -1);
  EXPECT_EQ(s[5].num_rel_2, 19);
}

TEST_F(RecursosPerfil, FileSetProfilesGiveSignalsAcronymsAndMagnitudesIdentifiers) {
  // The last argument turns on the fileSet form: signals of classes other than A and D may carry
  // an acronym, and a magnitude has an identifier after its option count. The option lines still
  // follow the magnitude they belong to.
  auto r = Recursos(Cuerpo("2\n257,1,C,N,E,ENTRADA_LARGA_1\n258,2,C,N,S\n", "1\n1,1,91,A,1,M,A,2,1,MAG_IA\n7,Siete\n"),
                    nullptr, true);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->p_rec_sens[0].acronimo, "ENTRADA_L");  // cut to nine characters
  EXPECT_STREQ(r->p_rec_sens[1].acronimo, "");
  EXPECT_STREQ(r->p_rec_mags[0].identificador, "MAG_IA");
  ASSERT_EQ(r->p_rec_mags[0].num_ops, 1);
  EXPECT_STREQ(r->p_rec_mags[0].p_ops[0].texto, "Siete");
}

TEST_F(RecursosPerfil, MagnitudesKeepTheirFieldsAndOptions) {
  // The fields are the universal number, own number, type, units, factor, two letters, decimals
  // and option count. Only the third magnitude announces options, so the two lines after it belong
  // to it and are not taken as magnitudes.
  auto r = Recursos(Cuerpo("0\n", "3\n"
                                  "1,11,91,A,0.5,M,A,2,0\n"
                                  "8,18,92,km,1000, , ,3,0\n"
                                  "100,110,90,,1, , ,0,2\n"
                                  "0,Sin falta\n"
                                  "1,Fase A\n"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(r->n_rec_mags, 3);
  const REC_MAG* m = r->p_rec_mags;
  EXPECT_EQ(m[0].num_part, 11);
  EXPECT_EQ(m[0].tipo_mag, MFLOAT);
  EXPECT_STREQ(m[0].unidades, "A");
  EXPECT_FLOAT_EQ(m[0].factor, 0.5f);
  EXPECT_EQ(m[0].mod_arg, 'M');
  EXPECT_EQ(m[0].fase, 'A');
  EXPECT_EQ(m[0].num_decs, 2);
  // No options means a null pointer, not an empty array.
  EXPECT_EQ(m[0].p_ops, nullptr);
  EXPECT_EQ(m[1].tipo_mag, MFLOAT_DIST);
  EXPECT_EQ(m[1].fase, ' ');  // a blank letter
  ASSERT_EQ(m[2].num_ops, 2);
  EXPECT_EQ(m[2].p_ops[1].valor, 1);
  EXPECT_STREQ(m[2].p_ops[1].texto, "Fase A");
  EXPECT_NE(m[2].texto[0], '\0');  // the magnitude text of its universal number
  // The integers "0,1" and "2,3" of the body, in reading order.
  EXPECT_EQ(r->contadores[0], 0);
  EXPECT_EQ(r->contadores[3], 3);
}

TEST_F(RecursosPerfil, MagnitudeOfAnUnknownTypeFailsTheBlock) {
  // 93 lies just past the accepted types 90, 91 and 92, which the loop below reads with the rest
  // of the line unchanged.
  EXPECT_FALSE(Recursos(Cuerpo("0\n", "1\n1,1,93,A,1,M,A,2,0\n")));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: FALSE"));
  for (const char* tipo : {"90", "91", "92"}) {
    host().Clear();
    EXPECT_TRUE(Recursos(Cuerpo("0\n", std::string("1\n1,1,") + tipo + ",A,1,M,A,2,0\n"))) << tipo;
  }
}

TEST_F(RecursosPerfil, CommandStatesKeepOnlyTheirOptionAndMaskBits) {
  // A state line gives its text, mask and value. Two options leave two usable bits, so the mask
  // 255 becomes 255 & 3 = 3. The value is then limited by the mask: in the last line, 3 & 2 = 2.
  auto r = Recursos(Cuerpo("0\n", "0\n",
                           "1\nINTERRUPTOR,Interruptor\n2\nECO_ABIERTO\nECO_CERRADO\n3\n"
                           "Abierto,1,1\n"
                           "Raro,255,255\n"   // bits beyond the two options
                           "Medio,2,3\n"));   // a value outside its mask
  ASSERT_TRUE(r);
  ASSERT_EQ(r->n_rec_mandos, 1);
  const REC_MANDO& m = r->p_rec_mandos[0];
  EXPECT_STREQ(m.acro, "INTERRUPTOR");
  EXPECT_STREQ(m.texto, "Interruptor");
  ASSERT_EQ(m.num_opciones, 2);
  EXPECT_STREQ(m.opciones[1], "ECO_CERRADO");
  ASSERT_EQ(m.num_estados, 3);
  EXPECT_EQ(m.estados_mando[0].mascara, 1u);
  EXPECT_EQ(m.estados_mando[0].valor, 1u);
  EXPECT_EQ(m.estados_mando[1].mascara, 3u);
  EXPECT_EQ(m.estados_mando[1].valor, 3u);
  EXPECT_EQ(m.estados_mando[2].mascara, 2u);
  EXPECT_EQ(m.estados_mando[2].valor, 2u);
  EXPECT_STREQ(m.estados_mando[2].texto, "Medio");
}

TEST_F(RecursosPerfil, ProfileWithoutGroupsTakesTheDefaultsAndChecksEverySignal) {
  auto r = Recursos(Cuerpo());
  ASSERT_TRUE(r);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  EXPECT_EQ(r->unidades.num_unidades, 0);
  EXPECT_EQ(r->unidades.p_unidades, nullptr);
  // Without a section of its own groups, the block gets one group per letter from A to Z.
  ASSERT_EQ(r->n_grupos_sens, 26);
  EXPECT_EQ(r->p_grupos_sens[0].clase_sen, 'A');
  EXPECT_STREQ(r->p_grupos_sens[0].texto_clase_sen, "MsgP_SigGrp_ProtectionPickupOutput");
  EXPECT_EQ(r->p_grupos_sens[25].clase_sen, 'Z');

  host().Clear();
  // Class 5 is not one of the default letters, so the whole block fails. The message prints the
  // universal number in hexadecimal, 255 as 00ff.
  EXPECT_FALSE(Recursos(Cuerpo("2\n257,1,C,N,E\n255,2,C,N,5\n")));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Tipo de senial no válida: clase_sen=5, num_sen_univ=00ff"))
      << testing::PrintToString(TextosCajas());
}

TEST_F(RecursosPerfil, OptionalSectionsRangesOverridesAndOwnGroups) {
  // The three optional sections come in a fixed order. The first holds two units, with two ranges
  // and one range. The second replaces the units of magnitude 1, and the third starts with a count
  // that may be hexadecimal.
  auto r = Recursos(Cuerpo("2\n257,1,C,N,E\n258,2,C,N,K\n") +
                    "# rangos\n2\n2\nA,A,1\nA,kA,1000\n1\nV" + std::string(50, 'v') + ",V,1\n"
                    "# unidades sustituidas\n1\n1,Amperios\n"
                    "# grupos\n0x2\nE,Entradas\nK,Reposiciones\n");
  ASSERT_TRUE(r);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
  ASSERT_EQ(r->unidades.num_unidades, 2);
  ASSERT_EQ(r->unidades.p_unidades[0].num_tramos, 2);
  EXPECT_STREQ(r->unidades.p_unidades[0].tramos[1].texto, "kA");
  EXPECT_FLOAT_EQ(r->unidades.p_unidades[0].tramos[1].factor, 1000.0f);
  // The name in the text has 51 characters, one V and fifty v. Exceeding this length shortens the
  // name without a message and does not fail the block.
  EXPECT_EQ(std::strlen(r->unidades.p_unidades[1].tramos[0].nombre), 41u);  // cut to 41 characters
  EXPECT_STREQ(r->p_rec_mags[0].unidades, "Amperios");
  ASSERT_EQ(r->n_grupos_sens, 2);
  EXPECT_EQ(r->p_grupos_sens[1].clase_sen, 'K');
  EXPECT_STREQ(r->p_grupos_sens[1].texto_clase_sen, "Reposiciones");

  // A signal whose class is not among the block's own groups fails.
  host().Clear();
  // The two zeros are empty range and unit sections; they have to be there so that the next count
  // is taken as that of the groups.
  EXPECT_FALSE(Recursos(Cuerpo("1\n257,1,C,N,Q\n") + "0\n0\n1\nE,Entradas\n"));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "clase_sen=Q"));
}

TEST_F(RecursosPerfil, ConfigurationResourcesUseTheirTextsAndKeepSignalsUnchecked) {
  // Built from a stream holding only the data, magnitude, event and unit sections, of which just
  // the magnitudes have an entry. The table is passed on as a plain pointer, so it must stay alive
  // while the block is read.
  TablaTraducciones textos(true);
  CFlujoTexto datos;
  datos.AbreBytes("0\n1\n2049,1,Potencia aparente\n0\n0\n", "textos");
  int linea = 1;
  ASSERT_TRUE(textos.LeeFicheroDatos(datos, linea));
  auto r = Recursos(Cuerpo("1\n16385,1,C,N,C\n", "1\n2049,1,91,MVA,1,M, ,2,0\n"), &textos);
  ASSERT_TRUE(r);
  // -1 tells a block read with a table of texts, where groups do not apply, from one that has a
  // number of groups.
  EXPECT_EQ(r->n_grupos_sens, -1);
  EXPECT_EQ(r->p_grupos_sens, nullptr);
  EXPECT_STREQ(r->p_rec_mags[0].texto, "Potencia aparente");
  host().Clear();
  // Class 5 fails a profile's block in the test of the default groups, but passes here because
  // signals are not checked against groups when a table is given.
  EXPECT_TRUE(Recursos(Cuerpo("1\n1,1,C,N,5\n"), &textos));
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(RecursosPerfil, CountsAndFieldsOutOfRangeFailTheBlock) {
  struct Caso {
    std::string cuerpo;
    const char* aviso;
  };
  // Mostly values just outside a limit, such as 10001 signals, 17 options or 257 states for a
  // command, and 17 or 0 ranges for a unit. The count of groups goes through miatoi, so "1x" is
  // reported with that function's message. The last case shows that a field far too long is
  // refused, unlike the range name that is merely cut.
  const Caso casos[] = {
      {Cuerpo("10001\n"), "HIGHERTHANLIMIT10000_INT"},
      {Cuerpo("1\n65536,1,C,N,E\n"), "HIGHERTHANLIMIT65535_INT"},
      {Cuerpo("1\n1,1,C,N,A,0x10000\n"), "HIGHERTHANLIMIT65535_INT"},
      {Cuerpo("1\n1,1,C,N,A X\n"), "Caracter no esperado"},
      {Cuerpo("0\n", "1\n1,1,91,A,0.0001,M,A,2,0\n"), "Menor que el mínimo"},
      {Cuerpo("0\n", "1\n1,1,91,A,1,M,A,2,101\n"), "HIGHERTHANLIMIT100_INT"},
      {Cuerpo("0\n", "0\n", "1\nM,Mando\n17\n"), "HIGHERTHANLIMIT16_INT"},
      {Cuerpo("0\n", "0\n", "1\nM,Mando\n0\n257\n"), "HIGHERTHANLIMIT256_INT"},
      {Cuerpo() + "1\n17\n", "HIGHERTHANLIMIT16_INT"},
      {Cuerpo() + "1\n0\n", "LOWERTHANLIMIT1_INT"},
      {Cuerpo() + "x\n", "Entero no válido"},
      {Cuerpo() + "0\n0\n-1\n", "LOWERTHANLIMIT0_INT"},
      {Cuerpo() + "0\n0\n1x\n", "se llama a miatoi() con la cadena 1x"},
      {Cuerpo() + "1\n1\nA," + std::string(3000, 'a') + ",1\n", "Campo de más de"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.aviso);
    // Several cases expect the same kind of message, so one left over from an earlier case would
    // hide a missing report.
    host().Clear();
    EXPECT_FALSE(Recursos(caso.cuerpo));
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(RecursosPerfil, BlockCutAnywhereIsRefusedWithoutOverrun) {
  // Uses each part and each optional section once, so the cuts fall inside all of them. It has no
  // end line, which is why even the longest prefix must be refused.
  const std::string texto = "[{CFG_RECURSOS]\n" +
                            Cuerpo("2\n1024,300,C,P,A,0x0010,ARR50\n258,2,C,N,E\n",
                                   "1\n100,110,90,,1, , ,0,2\n0,Sin falta\n1,Fase A\n",
                                   "1\nM,Mando\n1\nECO\n1\nA,1,1\n") +
                            "1\n1\nA,A,1\n1\n1,U\n1\nE,Entradas\n";
  for (std::size_t corte = 0; corte < texto.size(); ++corte) {
    // Calls the reader directly because Recursos would add the end line and so close the cut
    // block.
    auto r = Lee(texto.substr(0, corte),
                 [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeBloqueRecursos(f, b, nullptr, false); });
    EXPECT_EQ(r, nullptr) << corte;
    // The expectation above does not stop the test, so a block returned by mistake is still freed
    // here. In the normal case the pointer is null.
    LiberadorRecursos()(r);
    host().Clear();
  }
}

TEST_F(RecursosPerfil, AuxiliaryBlocksReadTheirEntries) {
  // Each entry has an acronym, a count and then that many pairs of flag and acronym. With a count
  // of 0, the rest of the line is ignored.
  BloqueRecursos<CAB_ESTADOS_CONCATENADOS> concatenados(
      Lee("[{ESTADOS_CONCATENADOS]\n2\nEST\\SEN,2,1,Z1_HAB,0,I51_HAB\nEST\\MED,0,resto\n[}ESTADOS_CONCATENADOS]\n",
          [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeEstadosConcatenados(f, b); }));
  ASSERT_TRUE(concatenados);
  ASSERT_EQ(concatenados->num, 2);
  const ESTADO_CONCATENADO& c = concatenados->p_entradas[0];
  EXPECT_STREQ(c.acro_estado, "EST\\SEN");
  ASSERT_EQ(c.num_ajustes, 2);
  EXPECT_EQ(c.flags[0], 1);
  EXPECT_STREQ(c.acros_ajustes[1], "I51_HAB");
  EXPECT_EQ(c.flags[1], 0);
  EXPECT_EQ(concatenados->p_entradas[1].num_ajustes, 0);

  // The type after the conversion name decides what follows: nothing that counts for 0, a number
  // for 1 and 4, a text and a number for 2. Conversion names are stored in capitals whatever the
  // case in the file.
  BloqueRecursos<CAB_BLOQUE_PRC_FILESET> fileset(Lee(
      "[{FILESET]\n4\nF0001,Z1_X,setFloatNumDec,1,2\nF0002,I51_CURVA,NULL,0,lo que sea\n"
      "F0003,OSC_MAG,ConvertMagToIntId,2,MA,1\nF0004,S,CONVERTSIGNALTOINTID,4,9\n[}FILESET]\n",
      [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeBloqueFileSet(f, b); }));
  ASSERT_TRUE(fileset);
  ASSERT_EQ(fileset->num, 4);
  const ENTRADA_FILESET* e = fileset->p_entradas;
  EXPECT_STREQ(e[0].codigo, "F0001");
  EXPECT_STREQ(e[0].conversion, "SETFLOATNUMDEC");
  EXPECT_EQ(e[0].numero, 2);
  EXPECT_EQ(e[1].tipo, 0);
  EXPECT_EQ(e[1].numero, 0);
  EXPECT_STREQ(e[2].conversion, "CONVERTMAGTOINTID");
  EXPECT_STREQ(e[2].texto, "MA");
  EXPECT_EQ(e[2].numero, 1);
  EXPECT_EQ(e[3].tipo, 4);
  EXPECT_EQ(e[3].numero, 9);

  // A count of 0 is valid: the reader returns a block with no entries and a null array, which
  // callers can tell from the null block of a failure.
  BloqueRecursos<CAB_BLOQUE_PRC_FILESET> vacio(
      Lee("[{FILESET]\n0\n[}FILESET]\n", [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeBloqueFileSet(f, b); }));
  ASSERT_TRUE(vacio);
  EXPECT_EQ(vacio->num, 0);
  EXPECT_EQ(vacio->p_entradas, nullptr);

  // Names and acronyms are turned into capitals here too, so z3_x is stored as Z3_X.
  BloqueRecursos<CAB_BLOQUE_PRC_RELATEDSETTINGS> relacionados(
      Lee("[{RelatedSettingsValidationFns]\n2\nZonas_Crecientes,3,z1_x,Z2_X,z3_x\nNinguna,0\n[}RelatedSettingsValidationFns]\n",
          [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeRelatedSettings(f, b); }));
  ASSERT_TRUE(relacionados);
  ASSERT_EQ(relacionados->num, 2);
  EXPECT_STREQ(relacionados->p_entradas[0].nombre, "ZONAS_CRECIENTES");
  ASSERT_EQ(relacionados->p_entradas[0].num_ajustes, 3);
  EXPECT_STREQ(relacionados->p_entradas[0].acros[2], "Z3_X");
  EXPECT_EQ(relacionados->p_entradas[1].num_ajustes, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(RecursosPerfil, AuxiliaryBlocksRefuseBadEntriesNumberingLinesFromTheirHeader) {
  struct Caso {
    const char* texto;
    const char* aviso;
  };
  const Caso casos[] = {
      {"[{ESTADOS_CONCATENADOS]\n1\nE,5,1,A\n", "HIGHERTHANLIMIT4_INT"},
      {"[{ESTADOS_CONCATENADOS]\n1\nE,1 1,A\n", "Entero no válido"},
      {"[{ESTADOS_CONCATENADOS]\n1\nE,1,2,A\n", "HIGHERTHANLIMIT1_INT"},
      {"\n\n\n[{FILESET]\n1\nF,A,C,5,1\n", "tkMsgLINE3FIELD4"},
      {"[{FILESET]\n1\nF,A,C,1\n", "Carácter no esperado"},
      {"[{FILESET]\n20001\n", "HIGHERTHANLIMIT20000_INT"},
      {"[{RelatedSettingsValidationFns]\n1\nR,25,A\n", "HIGHERTHANLIMIT24_INT"},
      {"[{RelatedSettingsValidationFns]\n1\nR,2,A\n", "tkMsgLINE"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    host().Clear();
    const std::string texto = caso.texto;
    // The three readers return different types, so only the address is kept. Each owner frees its
    // block at the end of its branch, and p may then be compared with null but not followed.
    void* p = nullptr;
    // The reader is picked from the block name within the text; a case for another kind of block
    // needs a branch here, or it goes to the last one.
    if (texto.find("CONCATENADOS") != std::string::npos) {
      BloqueRecursos<CAB_ESTADOS_CONCATENADOS> b(
          Lee(texto, [](CFlujoTexto& f, UBICACION_BLOQUE u) { return LeeEstadosConcatenados(f, u); }));
      p = b.get();
    } else if (texto.find("FILESET") != std::string::npos) {
      BloqueRecursos<CAB_BLOQUE_PRC_FILESET> b(
          Lee(texto, [](CFlujoTexto& f, UBICACION_BLOQUE u) { return LeeBloqueFileSet(f, u); }));
      p = b.get();
    } else {
      BloqueRecursos<CAB_BLOQUE_PRC_RELATEDSETTINGS> b(
          Lee(texto, [](CFlujoTexto& f, UBICACION_BLOQUE u) { return LeeRelatedSettings(f, u); }));
      p = b.get();
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
}

// Five sections in the order the reader expects, each with its count. A signal row holds a number,
// two texts and an acronym; the last one has 65535, the highest number a signal can have, to test
// the end of the list.
const char kTextos[] =
    "[{TEXTOS]\n"
    "# textos de datos\n2\n1,Ajustes,Settings\n2,Estado,Status\n"
    "# magnitudes\n1\n1,1,IA\n"
    "# sucesos\n1\n5,1,Disparo\n"
    "# unidades\n1\n1,0,A\n"
    "# señales\n3\n"
    "1025,Disparo 50,Trip 50,DISP50\n"
    "1026,Alarma,Alarm,ALARMA\n"
    "65535,Última,Last,ULTIMA\n"
    "[}TEXTOS]\n";

TEST_F(RecursosPerfil, TextsBlockBecomesTheProfilesOwnTable) {
  auto tabla = Lee(kTextos, [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeBloqueTextos(f, b); });
  ASSERT_TRUE(tabla);
  EXPECT_TRUE(tabla->TextosPropios());
  // Data texts are looked up by their first text and give the second, while the other sections are
  // looked up by number.
  EXPECT_STREQ(tabla->Busca("Ajustes", TRD_DATOS), "Settings");
  EXPECT_STREQ(tabla->TextoPorIndice(1, TRD_MAGNITUD), "IA");
  EXPECT_STREQ(tabla->TextoPorIndice(1, TRD_UNIDAD), "A");
  // An x where the first count belongs gives an empty result, not a table with no texts.
  EXPECT_FALSE(Lee("[{TEXTOS]\nx\n", [](CFlujoTexto& f, UBICACION_BLOQUE b) { return LeeBloqueTextos(f, b); }));
}

// Every signal of the table is listed, the last one too.
TEST_F(RecursosPerfil, SignalListHoldsEverySignalOfTheTextsBlock) {
  ASSERT_TRUE(Lee(kTextos, [](CFlujoTexto& f, UBICACION_BLOQUE b) { return ExportaSenialesXls(f, b); }));
  // The list is written in Windows-1252, so the expected text is converted before comparing. Each
  // signal shows its number as four hexadecimal digits and five decimal ones: 1025 gives
  // 0401-01025.
  const std::string esperado = platform::Utf8ToCp1252(
      "\r\nNº SEÑAL UNIV.\tACRÓNIMO\t\r\n**xxxx-ddddd**\t********\t\r\n"
      "0401-01025\tDISP50\t\r\n0402-01026\tALARMA\t\r\nffff-65535\tULTIMA\t\r\n");
  EXPECT_EQ(prueba::LeeFichero("seniales.xls"), esperado);

  // A bad row ends the listing with the rows before it.
  std::string roto = kTextos;
  // Spoils the number of the second signal only, so the first is still written and the third is
  // never reached.
  roto.replace(roto.find("1026"), 4, "xxxx");
  EXPECT_FALSE(Lee(roto, [](CFlujoTexto& f, UBICACION_BLOQUE b) { return ExportaSenialesXls(f, b); }));
  EXPECT_NE(prueba::LeeFichero("seniales.xls").find("DISP50"), std::string::npos);
  // The first export left this acronym in the file, so its absence also shows that the old
  // contents were replaced.
  EXPECT_EQ(prueba::LeeFichero("seniales.xls").find("ULTIMA"), std::string::npos);
}

// The list replaces the work file whole: a write failing part way leaves
// the old one whole, another hard link to it keeps the old bytes.
TEST_F(RecursosPerfil, TheSignalListReplacesTheWorkFileWhole) {
  // The helper receives the path of the list and the action that writes it. The action drops the
  // result of the export, as the check is about the file.
  prueba::CompruebaSustitucionEntera(DirectorioTrabajo() + "seniales.xls", [] {
    Lee(kTextos, [](CFlujoTexto& f, UBICACION_BLOQUE b) { return ExportaSenialesXls(f, b); });
  });
}

TEST_F(RecursosPerfil, IntegerTextsOfTheProtocolTables) {
  struct Caso {
    const char* texto;
    int32_t valor;
    bool aviso;
  };
  // Quotes and blanks around the number are dropped, and 0x or 0X selects hexadecimal. A comma
  // ends the number silently, empty text gives 0, and a value too large stays at INT32_MAX, none
  // of them with a message. Any other stray character keeps the digits read so far, so "1a2" gives
  // 1, and is reported.
  const Caso casos[] = {
      {"12", 12, false},         {" \"0x1F\" ", 31, false}, {"0X1f", 31, false},   {"-7", -7, false},
      {"12,5", 12, false},       {"", 0, false},            {"1a2", 1, true},      {"0x1G", 1, true},
      {"99999999999", INT32_MAX, false},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    host().Clear();
    EXPECT_EQ(miatoi("fuente.cpp", 42, caso.texto), caso.valor);
    // The file name and line passed by the caller appear in the message, so that it points to the
    // call and not to the parser.
    EXPECT_EQ(prueba::AlgunaContiene(TextosCajas(), "En fuente.cpp,línea 42\nse llama a miatoi() con la cadena"),
              caso.aviso);
    // A bad text gives two messages, the one with the string and a failed assertion; neither may
    // appear for the valid ones.
    EXPECT_EQ(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida: FALSE"), caso.aviso);
  }
}

}  // namespace
