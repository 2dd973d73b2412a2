/*
 * Reads a profile's "61850" header block and its "CABECERA" options block from text built in
 * memory, and checks the values, defaults and messages that come out. For the header, Lineas
 * supplies a well-formed block, a case replaces some of its lines, and the joined text goes
 * through the test helper. For the options, Lee wraps a block in a small profile, indexes its
 * blocks and reads the first. Message boxes pile up in the test host, so a loop that checks them
 * case by case has to clear them first. The two cut tests feed the prefixes of a valid text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/cabecera_perfil.h"
#include "tests/profiles/perfil_prueba.h"
#include "tests/support/test_support.h"

namespace {

// The lines after the trees of a "61850" block, one field per line kind, so
// that a case changes one of them.
struct Lineas {
  // Fields are model name, table count and identifier. The name comes out with '#' for its '@'
  // ("MODELO#1"), while the identifier keeps its '@'.
  std::string nombre = "MODELO@1,2,IDENT@0001";
  std::string sucesos = "CONSUCESOS,Sucesos";
  std::string faltas = "CONFALTAS,Informes de falta";
  std::string magnitudes = "100,101";
  // A count on its own line, then that many numbers, one per line: here 2, then 1 and 20.
  std::string tipos_sucesos = "CONTIPOSUCESOS\n2\n1\n20";
  // Two lists in a row: 3 pairs, one per line, then 2 single numbers. The middle pair of two -1
  // brings a message box, so cases that expect no boxes have to replace this field.
  std::string tipos_seniales = "CONTIPOSENIALES\n3\n1,2\n-1,-1\n3,4\n2\n5\n6";
  std::string historicos = "CONHISTORICOS,Históricos";
  // This form is followed by a channel count and that many lines of acronym, number and text.
  std::string oscilos = "CONOSCILOSSEF,Oscilografía\n2\nIA,1,Canal A\nIB,2,Canal B";
  std::string configuracion = "CONCONFIGURACION";
  std::string curva = "SINCURVADEUSUARIO";
  // Optional lines in their fixed order. The table line gives acronym, text, number of elements
  // (2) and the main order field counted from 0 (1); one line per element follows with acronym,
  // short text, long text, fourth text and type.
  std::string cola =
      "CONRELTRANSF\nCONIDIOMAS\nCONENVIOOSCILOS,Envío de oscilos\n"
      "CONDATOSTABULADOS,1\n"
      "DT_MAX,Maxímetros,2,1\n"
      "DT_HORA,Fecha,Fecha-del registro,HORA,0\n"
      "DT_IMAX,I máx,Intensidad-máxima,FLOAT,3\n"
      "CONSINCROFASORES\nHMICHARSUPPORT,7\nIEDRESETWAITMS,0";

  // Fields carry no final newline because it is added here; a field of several lines holds its own
  // inner ones. An empty field therefore still leaves an empty line. The start of another block
  // follows the end mark, as in a whole profile.
  std::string Texto() const {
    return "[{61850.2]\n" + nombre + "\nSINESTADO,\nSINAJUSTES,\nSINACCIONES,\n" + sucesos + "\n" + faltas + "\n" +
           magnitudes + "\n" + tipos_sucesos + "\n" + tipos_seniales + "\n" + historicos + "\n" + oscilos + "\n" +
           configuracion + "\n" + curva + "\n" + cola + "\n[}61850]\n[{CFG_RECURSOS]\n";
  }
};

class CabeceraPerfil61850 : public prueba::PruebaConEntorno {};

TEST_F(CabeceraPerfil61850, FullHeaderKeepsEveryRecordKindTypeAndFlag) {
  Lineas l;
  auto cab = prueba::LeeCabeceraTexto(l.Texto());
  ASSERT_TRUE(cab);
  // One box in all: the skipped pair is the sole thing reported in an otherwise valid header.
  EXPECT_TRUE(TextosCajas().size() == 1 && TextosCajas()[0].find("-1,-1") != std::string::npos)
      << testing::PrintToString(TextosCajas());
  EXPECT_STREQ(cab->nombre, "MODELO#1");
  EXPECT_STREQ(cab->identificador, "IDENT@0001");
  EXPECT_EQ(cab->n_tablas, 2);
  EXPECT_EQ(cab->con_sucesos, 1);
  EXPECT_STREQ(cab->texto_sucesos, "Sucesos");
  EXPECT_EQ(cab->con_faltas, 1);
  EXPECT_STREQ(cab->texto_faltas, "Informes de falta");
  EXPECT_EQ(cab->num_mag_tipofalta, 100);
  EXPECT_EQ(cab->num_mag_tipodisparo, 101);
  ASSERT_EQ(cab->n_tipos_sucesos, 2);
  EXPECT_EQ(cab->p_tipos_sucesos[0].num_suceso, 1);
  EXPECT_EQ(cab->p_tipos_sucesos[1].num_suceso, 20);
  // The block gives just the number 20, so the text has to be filled in by the reader.
  EXPECT_NE(cab->p_tipos_sucesos[1].texto[0], '\0');
  // The pair of two -1 is reported and the next pair takes its slot; the
  // count stays as read.
  ASSERT_EQ(cab->n_pares_tipos_seniales, 3);
  EXPECT_EQ(cab->p_pares_tipos_seniales[0].primero, 1);
  EXPECT_EQ(cab->p_pares_tipos_seniales[0].segundo, 2);
  EXPECT_EQ(cab->p_pares_tipos_seniales[1].primero, 3);
  EXPECT_EQ(cab->p_pares_tipos_seniales[1].segundo, 4);
  // With a count of 3 and two pairs stored, the last slot stays at 0,0; code that loops up to the
  // count meets this empty pair.
  EXPECT_EQ(cab->p_pares_tipos_seniales[2].primero, 0);
  EXPECT_EQ(cab->p_pares_tipos_seniales[2].segundo, 0);
  // The list is found in its place because the skipped pair still used up its line: three lines
  // are read for the count of 3.
  ASSERT_EQ(cab->n_lista_tipos_seniales, 2);
  EXPECT_EQ(cab->p_lista_tipos_seniales[1], 6);
  EXPECT_EQ(cab->con_historicos, 1);
  EXPECT_EQ(cab->con_oscilos, 1);
  EXPECT_EQ(cab->con_lista_canales, 1);
  EXPECT_STREQ(cab->texto_oscilos, "Oscilografía");
  ASSERT_EQ(cab->num_canales_oscilos, 2);
  EXPECT_STREQ(cab->canales_oscilos[1].acro, "IB");
  EXPECT_EQ(cab->canales_oscilos[1].numero, 2);
  EXPECT_STREQ(cab->canales_oscilos[1].texto, "Canal B");
  EXPECT_EQ(cab->con_configuracion, 1);
  EXPECT_EQ(cab->con_curvadeusuario, 0);
  EXPECT_EQ(cab->con_reltransf, 1);
  EXPECT_EQ(cab->con_idiomas, 1);
  EXPECT_EQ(cab->envia_oscilos, 1);
  EXPECT_STREQ(cab->texto_envia_oscilos, "Envío de oscilos");
  EXPECT_EQ(cab->con_sincrofasores, 1);
  EXPECT_EQ(cab->HmiCharSupport, 7);
  EXPECT_EQ(cab->ied_reset_wait_ms, 18);  // 0 stands for the default

  ASSERT_EQ(cab->con_datos_tabulados, 1);
  ASSERT_EQ(cab->num_datos_tabulados, 1);
  const TABLA_DT& dt = cab->p_tablas_d_t[0];
  EXPECT_STREQ(dt.acro_DT, "DT_MAX");
  EXPECT_STREQ(dt.texto_DT, "Maxímetros");
  ASSERT_EQ(dt.num_elems, 2);
  EXPECT_EQ(dt.campo_orden_principal, 2);  // 1 as read, stored 1-based
  EXPECT_EQ(dt.campo_orden, 2);
  EXPECT_EQ(dt.orden_ascendente, 1);
  EXPECT_EQ(dt.ancho_columna0, 30);
  EXPECT_STREQ(dt.p_elems[0].acro_elem_DT, "DT_HORA");
  // A '-' in the long text of an element becomes a line break.
  EXPECT_STREQ(dt.p_elems[0].texto_largo, "Fecha\ndel registro");
  EXPECT_STREQ(dt.p_elems[0].texto_cuarto, "HORA");
  // Five characters in "Fecha" at 7 each plus 12 give 47.
  EXPECT_EQ(dt.p_elems[0].ancho, 7 * 5 + 12);
  EXPECT_EQ(dt.p_elems[1].tipo, 3);
  // If the two UTF-8 bytes of "á" were counted apart, the width would be 7 * 6 + 12 = 54.
  EXPECT_EQ(dt.p_elems[1].ancho, 7 * 5 + 12);  // "I máx" counts five characters

  // Without options the copied option fields take their fixed values.
  EXPECT_EQ(cab->allow_config_upload, 0);
  // The offsets are the same as in the default options, but the upload flag is not: it is 0 for a
  // header read with no options and 1 in the defaults that the options tests check.
  EXPECT_EQ(cab->UserSA_UniversalOffset, 2048);
  EXPECT_EQ(cab->UserSD_UniversalOffset, 16384);
  EXPECT_EQ(cab->accept_fileSET, 0);
}

TEST_F(CabeceraPerfil61850, OptionsAreCopiedIntoTheHeader) {
  CFlujoTexto f;
  f.AbreBytes(Lineas().Texto(), "prueba.prp");
  INDICE_BLOQUES_PERFIL indice;
  // The index has to be filled before UbicacionBloque can give the place of the block, which is
  // the first one in this text.
  IndexaBloquesPerfil(f, indice);
  // These four values differ from the fixed ones of a header read without options, so finding them
  // in the header proves the copy.
  OPCIONES_PERFIL opciones{1, 4096, 32768, 1, 0};
  CabeceraPerfil cab(LeeCabeceraPerfil(f, UbicacionBloque(indice, 0), &opciones));
  ASSERT_TRUE(cab);
  EXPECT_EQ(cab->allow_config_upload, 1);
  EXPECT_EQ(cab->UserSA_UniversalOffset, 4096);
  EXPECT_EQ(cab->UserSD_UniversalOffset, 32768);
  EXPECT_EQ(cab->accept_fileSET, 1);
}

TEST_F(CabeceraPerfil61850, OptionalTailTakesItsDefaultsFromTheFirstLineThatIsNoneOfItsForms) {
  // The numbers of a row follow this order, which is not quite the order of the lines: the
  // synchrophasor flag stands before the count of tabulated data.
  struct Caso {
    const char* cola;
    uint8_t reltransf, idiomas, envia, sincro;
    int32_t datos_tabulados, hmi, espera;
  };
  // In the first row the end mark comes where the line about sending records could stand; it
  // matches none of the forms, so that flag and what follows keep their defaults, with a wait of
  // 18. The last two rows take the wait at 255 and 1, the ends of the range that is kept as read.
  const Caso casos[] = {
      // The block ends after the languages line.
      {"SINRELTRANSF\nCONIDIOMAS", 0, 1, 0, 0, 0, 0, 18},
      {"", 0, 0, 0, 0, 0, 0, 18},
      {"CONRELTRANSF\nSINIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\nSINSINCROFASORES", 1, 0, 0, 0, 0, 0, 18},
      {"CONRELTRANSF\nSINIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\nCONSINCROFASORES\nHMICHARSUPPORT,255", 1, 0, 0,
       1, 0, 255, 18},
      {"CONRELTRANSF\nSINIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\nCONSINCROFASORES\nHMICHARSUPPORT,1\n"
       "IEDRESETWAITMS,255",
       1, 0, 0, 1, 0, 1, 255},
      {"CONRELTRANSF\nSINIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\nCONSINCROFASORES\nHMICHARSUPPORT,1\n"
       "IEDRESETWAITMS,1",
       1, 0, 0, 1, 0, 1, 1},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.cola);
    // Boxes left by an earlier case would break the check for none further down.
    host().Clear();
    Lineas l;
    // The usual text holds the pair of two -1, whose message would make the check for no boxes
    // fail.
    l.tipos_seniales = "SINTIPOSENIALES";
    l.cola = caso.cola;
    auto cab = prueba::LeeCabeceraTexto(l.Texto());
    ASSERT_TRUE(cab);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    EXPECT_EQ(cab->con_reltransf, caso.reltransf);
    EXPECT_EQ(cab->con_idiomas, caso.idiomas);
    EXPECT_EQ(cab->envia_oscilos, caso.envia);
    EXPECT_EQ(cab->con_sincrofasores, caso.sincro);
    EXPECT_EQ(cab->num_datos_tabulados, caso.datos_tabulados);
    // No table is allocated when the count is 0, so the pointer must not be followed without
    // looking at the count.
    EXPECT_EQ(cab->p_tablas_d_t, nullptr);
    EXPECT_EQ(cab->HmiCharSupport, caso.hmi);
    EXPECT_EQ(cab->ied_reset_wait_ms, caso.espera);
  }
}

TEST_F(CabeceraPerfil61850, EachLineOutsideItsFormsFailsWithItsMessage) {
  struct Caso {
    const char* nombre;
    // A pointer to member lets the table say which line of Lineas each case replaces.
    std::string Lineas::*linea;
    const char* texto;
    const char* aviso;  // empty: refused without a message
  };
  // Limits are tried one step outside: 33 channels for 32, a wait of 256 for 255, 11 tables for
  // 10. In the short list of event types the count is 3 with two numbers, so the third read meets
  // "CONTIPOSENIALES" and reports an invalid integer. An order field of 1 fails in a table of one
  // element, whose only valid index is 0.
  const Caso casos[] = {
      {"sucesos", &Lineas::sucesos, "SUCESOS,x", "CONSUCESOS/SINSUCESOS"},
      {"sucesos sin texto", &Lineas::sucesos, "CONSUCESOS", "tkMsgLINE"},
      {"faltas", &Lineas::faltas, "CONFALTA,x", "CONFALTAS/SINFALTAS"},
      {"magnitud de falta", &Lineas::magnitudes, "10001,1", "HIGHERTHANLIMIT10000_INT"},
      {"tipos de sucesos", &Lineas::tipos_sucesos, "TIPOSUCESOS", "CONTIPOSUCESOS/SINTIPOSUCESOS"},
      {"tipos de sucesos cortos", &Lineas::tipos_sucesos, "CONTIPOSUCESOS\n3\n1\n2", "Entero no válido"},
      {"tipos de señales", &Lineas::tipos_seniales, "NADA", "CONTIPOSENIALES/SINTIPOSENIALES"},
      {"par de señales", &Lineas::tipos_seniales, "CONTIPOSENIALES\n1\n-2,3\n0", "LOWERTHANLIMIT-1_INT"},
      {"históricos", &Lineas::historicos, "HISTORICOS", "CONHISTORICOS/SINHISTORICOS"},
      {"oscilos", &Lineas::oscilos, "OSCILOS,x", "CONOSCILOSSEF/CONOSCILOSIMPRIMIRBORRAR/CONOSCILOS/SINOSCILOS"},
      {"canales de más", &Lineas::oscilos, "CONOSCILOSSEF,x\n33", "HIGHERTHANLIMIT32_INT"},
      {"sin canales", &Lineas::oscilos, "CONOSCILOSSEF,x\n0", "LOWERTHANLIMIT1_INT"},
      {"espera de más", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\n"
                                       "SINSINCROFASORES\nHMICHARSUPPORT,0\nIEDRESETWAITMS,256",
       "tkMsgVAL256HIGHERTHANLIMIT255_INT"},
      {"hmi de más", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nSINDATOSTABULADOS\n"
                                    "SINSINCROFASORES\nHMICHARSUPPORT,256",
       "HIGHERTHANLIMIT255_INT"},
      {"datos tabulados de más", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nCONDATOSTABULADOS,11",
       "HIGHERTHANLIMIT10_INT"},
      {"elemento de tipo 5", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nCONDATOSTABULADOS,1\n"
                                            "DT,Tabla,1,0\nE,Corto,Largo,X,5",
       "tipo válido dato tabulado?"},
      {"tipo ilegible", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nCONDATOSTABULADOS,1\n"
                                       "DT,Tabla,1,0\nE,Corto,Largo,X,tipo",
       "tipo dato tabulado?"},
      {"orden fuera de los elementos", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\n"
                                                      "CONDATOSTABULADOS,1\nDT,Tabla,1,1\nE,Corto,Largo,X,0",
       "campo_orden_principal datos tabulados?"},
      {"sin elementos", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\nCONDATOSTABULADOS,1\n"
                                       "DT,Tabla,0,0",
       "num_elems datos tabulados?"},
      {"elemento sin texto largo", &Lineas::cola, "CONRELTRANSF\nCONIDIOMAS\nSINENVIOOSCILOS\n"
                                                  "CONDATOSTABULADOS,1\nDT,Tabla,1,0\nE,Corto",
       "texto corto dato tabulado?"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    host().Clear();
    Lineas l;
    // The other lines stay well formed, so the refusal comes from the replaced one.
    l.*caso.linea = caso.texto;
    EXPECT_FALSE(prueba::LeeCabeceraTexto(l.Texto()));
    // The message is searched for among the boxes and not compared with the whole list: in cases
    // that fail after the signal types, the pair of two -1 has already left a box of its own.
    EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), caso.aviso)) << testing::PrintToString(TextosCajas());
  }
}

TEST_F(CabeceraPerfil61850, RecordKindsAndFlagLinesTakeEachOfTheirForms) {
  struct Caso {
    const char* oscilos;
    // Same order as leidos below: has records, prints them, deletes them, has a channel list.
    uint8_t flags[4];
    int32_t canales;
  };
  // "CONOSCILOS" is also the start of two longer forms, so these rows check that the longer ones
  // are not taken for the short one. Only the form with a channel list reads a count and channel
  // lines after it.
  const Caso oscilos[] = {{"CONOSCILOSIMPRIMIRBORRAR,Oscilos", {1, 1, 1, 0}, 0},
                          {"CONOSCILOS,Oscilos", {1, 0, 0, 0}, 0},
                          {"SINOSCILOS,resto", {0, 0, 0, 0}, 0},
                          {"CONOSCILOSSEF,Oscilos\n1\nIA,1,A", {1, 0, 0, 1}, 1}};
  for (const auto& caso : oscilos) {
    SCOPED_TRACE(caso.oscilos);
    Lineas l;
    // Text after the comma of a "SIN" form is accepted and has no effect.
    l.sucesos = "SINSUCESOS,resto";
    l.faltas = "SINFALTAS";
    l.tipos_sucesos = "SINTIPOSUCESOS";
    l.tipos_seniales = "SINTIPOSENIALES";
    l.historicos = "SINHISTORICOS";
    l.oscilos = caso.oscilos;
    l.configuracion = "CONFIGURACION";  // any other text is accepted and gives 0
    l.curva = "CONCURVADEUSUARIO";
    auto cab = prueba::LeeCabeceraTexto(l.Texto());
    ASSERT_TRUE(cab);
    EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
    EXPECT_EQ(cab->con_sucesos, 0);
    EXPECT_EQ(cab->con_faltas, 0);
    EXPECT_EQ(cab->n_tipos_sucesos, 0);
    EXPECT_EQ(cab->p_tipos_sucesos, nullptr);
    EXPECT_EQ(cab->n_pares_tipos_seniales, 0);
    EXPECT_EQ(cab->con_historicos, 0);
    EXPECT_EQ(cab->con_configuracion, 0);
    EXPECT_EQ(cab->con_curvadeusuario, 1);
    const uint8_t leidos[4] = {cab->con_oscilos, cab->imprime_oscilos, cab->borra_oscilos, cab->con_lista_canales};
    // Vectors are compared element by element and printed on failure; comparing the plain arrays
    // would compare their addresses.
    EXPECT_EQ(std::vector<uint8_t>(leidos, leidos + 4), std::vector<uint8_t>(caso.flags, caso.flags + 4));
    EXPECT_EQ(cab->num_canales_oscilos, caso.canales);
  }
}

TEST_F(CabeceraPerfil61850, NameLineWithoutIdentifierGetsNineStars) {
  Lineas l;
  l.nombre = "MODELO,0";
  auto cab = prueba::LeeCabeceraTexto(l.Texto());
  ASSERT_TRUE(cab);
  EXPECT_STREQ(cab->identificador, "*********");
  // A comment after the second field must not be taken for an identifier either.
  l.nombre = "MODELO,0 # comentario";
  cab = prueba::LeeCabeceraTexto(l.Texto());
  ASSERT_TRUE(cab);
  EXPECT_STREQ(cab->identificador, "*********");
}

TEST_F(CabeceraPerfil61850, HeaderCutAnywhereIsRefusedOrReadWithoutOverrun) {
  // The loop stops one byte short of the whole text, which the first test already reads. A cut may
  // also fall inside a multi-byte character.
  const std::string texto = Lineas().Texto();
  for (std::size_t corte = 0; corte < texto.size(); ++corte) {
    // Whether a header comes back is left open, since a cut in the optional tail can still be
    // readable; the read just has to end normally.
    auto cab = prueba::LeeCabeceraTexto(std::string_view(texto).substr(0, corte));
    host().Clear();
  }
}

// ---- "CABECERA" ----------------------------------------------------------------

class OpcionesPerfil : public prueba::PruebaConEntorno {
 protected:
  struct Leido {
    bool bien;
    int32_t num_chks;
    std::vector<uint32_t> chks;
    OPCIONES_PERFIL opciones;
  };
  // The text passed in must end with a newline, since the end mark is added right after it. A
  // comment before the block and another block after it make the reader depend on the index and
  // stop at the end mark. The capacity may not exceed kMaxChecksumsCompatibles, the size of the
  // buffer given.
  static Leido Lee(const std::string& bloque, std::size_t capacidad = kMaxChecksumsCompatibles) {
    CFlujoTexto f;
    f.AbreBytes("# perfil\n[{CABECERA]\n" + bloque + "[}CABECERA]\n[{61850]\n", "prueba.prp");
    INDICE_BLOQUES_PERFIL indice;
    IndexaBloquesPerfil(f, indice);
    Leido l{};
    // Options that the block does not set show their default in the result.
    PonOpcionesPorDefecto(&l.opciones);
    // A value no count can have, to tell "not written" from "written as 0".
    l.num_chks = -1;
    l.chks.assign(kMaxChecksumsCompatibles, 0);
    l.bien = LeeOpcionesCabecera(f, UbicacionBloque(indice, 0), &l.num_chks, l.chks.data(), capacidad, &l.opciones);
    // Keeps the checksums that were counted; a count of 0 or the untouched -1 gives an empty list.
    l.chks.resize(l.num_chks > 0 ? static_cast<std::size_t>(l.num_chks) : 0);
    return l;
  }
};

TEST_F(OpcionesPerfil, ChecksumsThenKeyLinesInTheirOrder) {
  // The third line is a count followed by that many checksums. Key lines work with or without the
  // colon, numbers may be written 0x1000 (4096) or 8000h (32768), and comments and unknown keys
  // are passed over without a message.
  const auto l = Lee(
      "Descripción@ del perfil\nOrigen\n2,1193046,43981\n"
      "allow-config-upload: no\n"
      "# comentario\n"
      "UserSA_UniversalOffset: 0x1000\n"
      "UserSD_UniversalOffset 8000h\n"
      "accept-fileSET yes\n"
      "extended-texts: yes\n"
      "indexed-language: yes\n"
      "clave-desconocida 1\n");
  EXPECT_TRUE(l.bien);
  EXPECT_EQ(l.num_chks, 2);
  EXPECT_EQ(l.chks, (std::vector<uint32_t>{1193046, 43981}));
  EXPECT_EQ(l.opciones.allow_config_upload, 0);
  EXPECT_EQ(l.opciones.UserSA_UniversalOffset, 4096);
  EXPECT_EQ(l.opciones.UserSD_UniversalOffset, 32768);
  EXPECT_EQ(l.opciones.accept_fileSET, 1);
  EXPECT_EQ(l.opciones.extended_texts, 1);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(OpcionesPerfil, ThirdLineWithoutChecksumsReadsNoKeyLines) {
  // A leading 0 or a word gives no checksums, which is no failure, but the key lines below are
  // then left unread, so the "no" for uploads has no effect.
  for (const char* tercera : {"0", "ninguno", "0,1"}) {
    SCOPED_TRACE(tercera);
    const auto l = Lee(std::string("D\nO\n") + tercera + "\nallow-config-upload: no\nUserSA_UniversalOffset 1\n");
    EXPECT_TRUE(l.bien);
    EXPECT_EQ(l.num_chks, -1);  // untouched: the caller's count stays
    EXPECT_EQ(l.opciones.allow_config_upload, 1);
    EXPECT_EQ(l.opciones.UserSA_UniversalOffset, 2048);
  }
}

TEST_F(OpcionesPerfil, BadChecksumLeavesNoChecksumsAndNoOptions) {
  // 16777216 is one above the limit of 24 bits. The good first checksum is dropped as well, and
  // the key line after it is not applied.
  const auto l = Lee("D\nO\n2,1,16777216\nallow-config-upload: no\n");
  EXPECT_FALSE(l.bien);
  EXPECT_EQ(l.num_chks, 0);
  EXPECT_EQ(l.opciones.allow_config_upload, 1);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "HIGHERTHANLIMIT16777215_INT"));
  host().Clear();
  const auto cuenta = Lee("D\nO\n256,1\n");
  EXPECT_FALSE(cuenta.bien);
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "HIGHERTHANLIMIT255_INT"));
}

TEST_F(OpcionesPerfil, ChecksumsBeyondTheCallersRoomAreReportedAndCut) {
  // Three checksums for room of two: the first two are kept, the count is cut to 2 and the read
  // still succeeds.
  const auto l = Lee("D\nO\n3,1,2,3\n", 2);
  EXPECT_TRUE(l.bien);
  EXPECT_EQ(l.num_chks, 2);
  EXPECT_EQ(l.chks, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(prueba::AlgunaContiene(TextosCajas(), "Aserción fallida"));
}

TEST_F(OpcionesPerfil, ProfileWithoutTheBlockGivesTheDefaults) {
  prueba::EscribeFichero("sin_cabecera.prp", "[{61850]\nP,0\n");
  // The count and the options start with values other than the defaults, so the checks show that
  // the call writes them even when the block is missing.
  int32_t num = 7;
  uint32_t chks[4] = {};
  OPCIONES_PERFIL opciones{0, 1, 2, 1, 0};
  ObtenOpcionesPerfil(&num, chks, 4, "sin_cabecera.prp", &opciones);
  EXPECT_EQ(num, 0);
  EXPECT_EQ(opciones.allow_config_upload, 1);
  EXPECT_EQ(opciones.UserSA_UniversalOffset, 2048);
  EXPECT_EQ(opciones.UserSD_UniversalOffset, 16384);
  EXPECT_EQ(opciones.accept_fileSET, 0);

  const std::string muestra = prueba::DirDatos() + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/PDVF1000.prp";
  ObtenOpcionesPerfil(&num, chks, 4, muestra, &opciones);
  // The two checksums show that the sample's block was read and not replaced by defaults.
  EXPECT_EQ(num, 2);
  EXPECT_EQ(chks[0], 0x123456u);
  EXPECT_EQ(chks[1], 0xABCDu);
  EXPECT_EQ(opciones.UserSA_UniversalOffset, 0x800);
  EXPECT_EQ(opciones.UserSD_UniversalOffset, 0x4000);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(OpcionesPerfil, BlockCutAnywhereIsReadOrRefusedWithoutOverrun) {
  const std::string bloque = "D\nO\n2,1193046,43981\nallow-config-upload: no\nUserSA_UniversalOffset 0x1000\n";
  // The last round takes the whole block, which still lacks its end mark.
  for (std::size_t corte = 0; corte <= bloque.size(); ++corte) {
    CFlujoTexto f;
    f.AbreBytes("[{CABECERA]\n" + bloque.substr(0, corte), "prueba.prp");
    INDICE_BLOQUES_PERFIL indice;
    IndexaBloquesPerfil(f, indice);
    // Starts at 0 because a read that gets no checksums may leave the count untouched.
    int32_t num = 0;
    uint32_t chks[2];
    OPCIONES_PERFIL opciones{};
    LeeOpcionesCabecera(f, UbicacionBloque(indice, 0), &num, chks, 2, &opciones);
    EXPECT_LE(num, 2);
    host().Clear();
  }
}

}  // namespace
