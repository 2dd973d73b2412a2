// The settings exchange with the companion CID tool: its CSV read into the
// PC copies with each conversion, hostile lines reported and skipped, the CSV
// written back byte for byte, the fileSet value conversions and the SCL
// address of a CID path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "core/TarsyFendral.h"
#include "files/intercambio_cid.h"
#include "model/ajustes_cid.h"
#include "model/cid_tk.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "model/valores_ajuste.h"
#include "platform/text_encoding.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using Textos = std::vector<std::string>;

// A live device of four tables: AJS "Ajustes" \ PROT "Protección" with one
// setting per conversion; signal 3 is the device's 12 and the user signals
// start at universal 16385 (particular 1) above the offset 0x4000 and the
// communication base 2048; magnitude 20 is the device's 5.
class IntercambioCID : public prueba::PruebaConEntorno {
 protected:
  // The base environment comes up first. The live session type set here is what lets the
  // active-table line be read, as the emulation session in a later test shows by contrast.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    ld = CreaLD();
    ld->n_tablas = 4;
    ses_int.tipo = SES_PROCOME30;
    ses_ext.p_ses_int = &ses_int;
    ld->p_ses = &ses_ext;
    ld->p_grp_ajs = prueba::GrupoAju(ld, nullptr, "AJS");
    prueba::Copia(ld->p_grp_ajs->texto_agr, "Ajustes");
    prot = prueba::GrupoAju(ld, ld->p_grp_ajs, "PROT");
    prueba::Copia(prot->texto_agr, "Protección");

    // The second argument of limits is shared by X and F1, but X keeps a value for each of four
    // tables while F1 keeps a single one, so the pair covers both storage layouts of the same
    // type.
    Nuevo<ADIC_FLOAT>("X", DFLOAT, true, 4)->lim = LIMITES_FLOAT{0, 250, 0.01f, 0, 2};
    Nuevo<ADIC_FLOAT>("F1", DFLOAT, false, 4)->lim = LIMITES_FLOAT{0, 250, 0.01f, 0, 2};
    Nuevo<ADIC_HHMM>("H3", DHHMM00, false, 3);
    Nuevo<ADIC_INT32>("I6", DINT32, false, 4);
    auto* e = Nuevo<ADIC_ENUM>("E8", DBYTEENUM, true, 1);
    e->num_ops = 3;
    e->p_ops_enum = NuevoRegistro<OPCION_ENUM>(3);
    // Option values are 0, 10 and 20, so a stored value can be confused neither with its position
    // (0, 1, 2) nor with the tool's codes (7, 8, 9).
    for (int i = 0; i < 3; ++i) e->p_ops_enum[i].valor = 10 * i;
    Nuevo<ADIC_BOOL>("B8", DBOOL, false, 1);
    auto* sen = Nuevo<ADIC_ENUM_SEN>("SEN", DDWORDENUM_SEN, false, 4);
    sen->num_ops = 3;
    sen->p_ops_enum = NuevoRegistro<OPCION_ENUM>(3);
    // Option 3 has an entry in the signal table below, while 0x4010 has none and can only be
    // converted by arithmetic. Option 0 keeps the zero of a new record.
    sen->p_ops_enum[1].valor = 3;
    sen->p_ops_enum[2].valor = 0x4010;
    auto* mag = Nuevo<ADIC_ENUM_MED>("MAG", DDWORDENUM_MED, false, 4);
    mag->num_ops = 2;
    mag->p_ops_enum = NuevoRegistro<OPCION_ENUM>(2);
    mag->p_ops_enum[1].valor = 20;
    // The limit of 8 characters is smaller than the 128 bytes reserved. "Línea, 1" fills it
    // exactly in Windows-1252, where í takes one byte; in UTF-8 the same text takes 9.
    Nuevo<ADIC_OS8XASCII>("NOM", DOS8XASCII, false, 128)->long_max = 8;
    Nuevo<ADIC_DIR_IP>("IP", DDIR_IP, false, 4);
    Nuevo<ADIC_DIR_MAC>("MAC", DDIR_MAC, false, 6);
    Nuevo<ADIC_FLOAT>("C7", DFLOAT, false, 4);
    Nuevo<ADIC_FLOAT>("SINCID", DFLOAT, false, 4);
    IniciaListaAgrAju(ld->p_grp_ajs);

    // A user signal without a table entry is converted as universal - 0x4000 + 2048, so 0x4010
    // (16400) becomes 2064 on the device.
    ld->UserSD_UniversalOffset = 0x4000;
    ld->dir_com_sens = 2048;
    ld->n_rec_sens = 2;
    ld->p_rec_sens = NuevoRegistro<REC_SEN>(2);
    ld->p_rec_sens[0] = REC_SEN{3, 12, 'C', 'N', 'C', -1, -1, "0401"};
    ld->p_rec_sens[1] = REC_SEN{0x4001, 1, 'C', 'N', 'Z', -1, -1, "0400F"};
    // The same rule for magnitudes uses 0x800 and 256: universal 0x805 (2053) becomes 2053 - 2048
    // + 256 = 261.
    ld->UserSA_UniversalOffset = 0x800;
    ld->dir_com_mags = 256;
    ld->n_rec_mags = 1;
    ld->p_rec_mags = NuevoRegistro<REC_MAG>(1);
    ld->p_rec_mags[0].num_univ = 20;
    ld->p_rec_mags[0].num_part = 5;
    prueba::Copia(ld->p_rec_mags[0].identificador, "0C0014");

    ld->p_acc_tabla_activa = prueba::Accion(ld, nullptr, "TA", A_TABLA_ACTIVA);
    tabla_activa = NuevoRegistro<ADIC_ATABLAACTIVA>();
    // -1 means that no table is known: neither the one the device uses nor the one the tool has
    // given. Table indexes start at 0, so 0 would name a real table.
    tabla_activa->eco_rele = -1;
    tabla_activa->datos_CID = -1;
    ld->p_acc_tabla_activa->inf_adic.p_adic_ATablaActiva = tabla_activa;
  }
  // ses_ext is a member of the fixture, not an allocated record, so the device drops its pointer
  // before it is released. The base class goes last, as its SetUp ran first.
  void TearDown() override {
    ld->p_ses = nullptr;
    LiberaLD(ld);
    FijaLiberadorCid(nullptr);
    FijaTarsyFendralPrograma(nullptr);
    PruebaConEntorno::TearDown();
  }

  // A setting of PROT whose PC copy holds a zero value in every table.
  template <class R>
  R* Nuevo(const char* acro, int32_t tipo, bool tablas, std::size_t ancho) {
    NODO_AJUSTE* a = prueba::Ajuste(ld, prot, acro, tipo, tablas);
    prueba::Copia(a->texto, acro);
    // The 4 has to match n_tablas in SetUp. Both buffers hold one element of ancho bytes per
    // table, and bits_valor_PC has one bit per table: X gets 16 bytes and 0xF, NOM gets 128 bytes
    // and 0x1.
    const std::size_t n = tablas ? 4 : 1;
    auto* r = NuevoRegistro<R>();
    r->p_datos_Rele = NuevoRegistro<uint8_t>(ancho * n);
    r->p_datos_PC = NuevoRegistro<uint8_t>(ancho * n);
    a->inf_adic.p = r;
    a->bits_valor_PC = tablas ? 0xF : 0x1;
    return r;
  }
  NODO_AJUSTE* Busca(const char* acro) { return BuscaAjustePorAcronimo(acro, ld->p_grp_ajs); }
  // Dumps the PC copy of one table as hexadecimal pairs separated by spaces, over the element's
  // whole size. The first n bytes take 3n - 1 characters, which is why the tests cut NOM at 26 for
  // 9 bytes.
  std::string Hex(const char* acro, int32_t tabla = 0) {
    NODO_AJUSTE* a = Busca(acro);
    return prueba::Hex(static_cast<const uint8_t*>(DamePunteroValorAjuste(a, tabla, LOCAL)),
                       static_cast<std::size_t>(DameTamElementoAjuste(a)));
  }
  float Real(const char* acro, int32_t tabla = 0) {
    return LeeRealAjuste(static_cast<const uint8_t*>(DamePunteroValorAjuste(Busca(acro), tabla, LOCAL)));
  }

  // The CSV given read as the tool's file.
  int32_t Lee(const std::string& csv) {
    // The file is opened in binary so that the reader meets the line ends exactly as the test
    // wrote them. The result is the reader's count of lines, which takes in comments, blank lines
    // and rejected lines.
    const std::string path = (dir() / "cid2setara.csv").string();
    prueba::EscribeFichero(path, csv);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const int32_t lineas = LeeCSVdeCID(ld, f);
    std::fclose(f);
    return lineas;
  }
  // Assertions reach the test as message boxes. This keeps the expression after the marker and
  // then empties the host, so each call returns just what was reported since the last one; boxes
  // of another kind are discarded with them.
  Textos Aserciones() {
    Textos informes;
    const std::string marca = "Aserción fallida: ";
    for (const std::string& t : TextosCajas()) {
      const std::size_t p = t.find(marca);
      if (p != std::string::npos) informes.push_back(t.substr(p + marca.size()));
    }
    host().Clear();
    return informes;
  }
  // Exports to a file in the test's directory and returns its raw bytes, so padding, line ends and
  // Windows-1252 characters can be compared exactly. It also expects the export to succeed.
  std::string Escribe(bool diagnostico = false) {
    const std::string path = (dir() / "setara2cid.csv").string();
    EXPECT_TRUE(EscribeCSVparaCID(ld, path.c_str(), diagnostico));
    return prueba::LeeFichero(path);
  }

  SESION_INT ses_int;
  SESION_EXT ses_ext{};
  LOGICAL_DEVICE* ld = nullptr;
  GRUPO_AJUSTES* prot = nullptr;
  ADIC_ATABLAACTIVA* tabla_activa = nullptr;
};

// Every conversion code from the tool's side, one line each, as a Windows
// tool writes them (CR LF; quotes; a comment and a blank line).
const char* const kCsvConversiones =
    "##########\r\n"
    "# Path en CSV, nºtabla, valor, acrónimo\r\n"
    "\r\n"
    " LD0/PDIS1$SP$X$setMag$f , 2, 12.5, X, 0, 0\r\n"
    "LD0/PDIS1$SP$F1$setMag$f,0,2500,F1,1,1,1000\r\n"
    "LD0/GAPC1$SP$H3$setVal$i,0,465,H3,3,0\r\n"
    "LD0/GAPC1$SP$I6$setVal$i,0,5,I6,6,0\r\n"
    "LD0/PDIS1$SP$E8$setVal$i,3,8,E8,8,4,3,7,8,9\r\n"
    "LD0/PDIS1$SP$B8$setVal$i,0,\"2\",B8,8,3,2,1,2\r\n"
    "LD0/GAPC1$SP$SEN$setVal$i,0,12,SEN,0,0\r\n"
    "LD0/GAPC1$SP$MAG$setVal$i,0,5,MAG,0,0\r\n"
    "LD0/LPHD1$DC$NOM$d$txt,0,\"Línea, 1\",NOM,2,0\r\n"
    "LD0/LPHD1$SP$IP$setVal$ip,0,10.20.30.40,IP,4,0\r\n"
    "LD0/LPHD1$SP$MAC$setVal$mac,0,00-1A-2B-10-20-30,MAC,5,0\r\n"
    "LD0/LLN0$SP$ActSG$setVal$i,-1,3,ID_TABLAACTIVA,0,0\r\n";

// The 15 lines are 12 settings plus two comments and a blank. The source literal is UTF-8, so it
// is converted first to give the reader a Windows-1252 file.
TEST_F(IntercambioCID, EachConversionStoresItsValue) {
  EXPECT_EQ(Lee(platform::Utf8ToCp1252(kCsvConversiones)), 15);
  EXPECT_EQ(Aserciones(), Textos{});
  // The spaces around the fields of this line are dropped, and only table 2 changes; table 0 keeps
  // its zero.
  EXPECT_FLOAT_EQ(Real("X", 2), 12.5f);
  EXPECT_FLOAT_EQ(Real("X", 0), 0.0f);
  // Code 1 divides by its parameter: 2500 / 1000 = 2.5.
  EXPECT_FLOAT_EQ(Real("F1"), 2.5f);
  EXPECT_EQ(Hex("H3"), "07 2d 00");  // 465 minutes: 07:45
  // Code 6 stores one less than the tool's number, so 5 becomes 4, and the export adds the one
  // back.
  EXPECT_EQ(Hex("I6"), "04 00 00 00");
  EXPECT_EQ(Hex("E8", 3), "0a");  // CID code 8 is the second option, value 10
  // The parameters 2, 1, 2 are the number of codes and then the codes. The value 2 is the second
  // code, position 1, which is true; the quotes around it are not part of the value.
  EXPECT_EQ(Hex("B8"), "01");
  // The file carries the device's number 12 and the setting stores the universal 3. The magnitude
  // below goes from 5 to 20 (0x14) in the same way.
  EXPECT_EQ(Hex("SEN"), "03 00 00 00");
  EXPECT_EQ(Hex("MAG"), "14 00 00 00");
  // The comma inside the quotes belongs to the text instead of ending the field. The ninth byte
  // checked is the terminating zero.
  EXPECT_EQ(Hex("NOM").substr(0, 26), "4c ed 6e 65 61 2c 20 31 00");  // Windows-1252 on the device
  EXPECT_EQ(Hex("IP"), "0a 14 1e 28");
  EXPECT_EQ(Hex("MAC"), "00 1a 2b 10 20 30");
  // The tool counts tables from 1 and the record from 0, so 3 is kept as 2.
  EXPECT_EQ(tabla_activa->datos_CID, 2);
  ASSERT_NE(tabla_activa->p_cid_tk, nullptr);
  EXPECT_STREQ(tabla_activa->p_cid_tk->PathEnCsvCID, "LD0/LLN0$SP$ActSG$setVal$i");

  const CID_TK* e8 = Busca("E8")->p_cid_tk;
  ASSERT_NE(e8, nullptr);
  EXPECT_STREQ(e8->PathEnCsvCID, "LD0/PDIS1$SP$E8$setVal$i");
  EXPECT_EQ(e8->func_conv, 8);
  // The record keeps the parameters as text, without their count (4). The leading 3 is itself a
  // parameter: the number of codes that follow it.
  EXPECT_EQ(e8->parametros, (Textos{"3", "7", "8", "9"}));
  // A setting that no line names gets no record, and without one it is left out of the export.
  EXPECT_EQ(Busca("SINCID")->p_cid_tk, nullptr);
}

// The same file saved as UTF-8 with LF ends and its byte order mark.
TEST_F(IntercambioCID, ReadsUtf8WithLfAsWell) {
  std::string csv = std::string("\xEF\xBB\xBF") + kCsvConversiones;
  // Erasing one character at the match removes just the CR and leaves the LF. Each pass takes away
  // one CR LF pair, so the loop ends.
  for (std::size_t p; (p = csv.find("\r\n")) != std::string::npos;) csv.erase(p, 1);
  EXPECT_EQ(Lee(csv), 15);
  EXPECT_EQ(Aserciones(), Textos{});
  EXPECT_EQ(Hex("NOM").substr(0, 26), "4c ed 6e 65 61 2c 20 31 00");
  EXPECT_FLOAT_EQ(Real("X", 2), 12.5f);
}

// The table entry wins over the arithmetic: 0x4001 would give 2049 by the offset rule, but its
// entry says 1. The DFLOAT row shows that the type decides whether anything is converted, since 3
// stays 3 although signal 3 has an entry.
TEST_F(IntercambioCID, SignalAndMagnitudeNumbersBetweenNumberings) {
  struct Caso {
    int32_t tipo;
    int32_t universal;
    int32_t del_equipo;
  } casos[] = {
      {DDWORDENUM_SEN, 3, 12},         // a table entry, both ways
      {DDWORDENUM_SEN, 7, 7},          // none: the number itself
      {DDWORDENUM_SEN, 0x4001, 1},     // the first user signal is an entry
      {DDWORDENUM_SEN, 0x4010, 2064},  // a user signal moves by base - offset
      {DDWORDENUM_MED, 20, 5},
      {DDWORDENUM_MED, 0x805, 261},
      {DFLOAT, 3, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.universal);
    EXPECT_EQ(NumeroACID(ld, c.tipo, c.universal, 0x4001), c.del_equipo);
    EXPECT_EQ(NumeroDesdeCID(ld, c.tipo, c.del_equipo, 1), c.universal);
  }
  // With an entry of class 'Z' the range is that entry's pair of numbers. Without one, fixed
  // defaults are returned: 511 and 255 for magnitudes, 32767 and 2047 for signals.
  int32_t univ = 0, part = 0;
  DameRangoSenialesUsuario(ld, &univ, &part);
  EXPECT_EQ(univ, 0x4001);
  EXPECT_EQ(part, 1);
  DameRangoMagnitudesUsuario(ld, &univ, &part);  // no magnitude of class 'Z'
  EXPECT_EQ(univ, 511);
  EXPECT_EQ(part, 255);
  // Lowering the count hides the 'Z' entry, which is the second one, without touching the array.
  ld->n_rec_sens = 1;
  DameRangoSenialesUsuario(ld, &univ, &part);
  EXPECT_EQ(univ, 32767);
  EXPECT_EQ(part, 2047);
}

// Values the tool gives that cannot be read leave the setting's value.
TEST_F(IntercambioCID, UnreadableValuesLeaveTheSetting) {
  // This line gives F1 the value 7 and also its record, whose parameters the loop below replaces.
  // The conversion needs that record for its divisor.
  const std::string antes = "LD0/GAPC1$SP$F1$setMag$f,0,7,F1,1,1,1\r\n";
  ASSERT_EQ(Lee(antes), 1);
  ASSERT_FLOAT_EQ(Real("F1"), 7.0f);
  // The rows cover text that is no number, a divisor that is no number or is zero, a value beyond
  // the range of a float (about 3.4e38), and the infinity and NaN spellings that C conversion
  // functions accept.
  struct Caso {
    const char* valor;
    const char* divisor;
  } casos[] = {{"null", "1"}, {"NULL", "1"}, {"abc", "1"}, {"5", "x"}, {"5", "0"}, {"5", "0.0"}, {"1e39", "1"},
               {"inf", "1"},  {"nan", "1"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.valor) + " / " + c.divisor);
    // Replacing the parameter in the record hands the divisor straight to the conversion, without
    // the line checks in between.
    Busca("F1")->p_cid_tk->parametros = {c.divisor};
    ConvierteValorDeCSVdeCID(c.valor, Busca("F1"), 0);
    if (std::strcmp(c.valor, "null") == 0 || std::strcmp(c.valor, "NULL") == 0) {
      // The null spellings also go through the line reader. Path, code and parameter count match
      // the record from the first line, so the agreement checks raise no report.
      Lee(std::string("LD0/GAPC1$SP$F1$setMag$f,0,") + c.valor + ",F1,1,1,1\r\n");
    }
    EXPECT_FLOAT_EQ(Real("F1"), 7.0f);
  }
  // An unreadable value is passed over silently, unlike a malformed line, which is reported.
  EXPECT_EQ(Aserciones(), Textos{});
}

// Lines that do not fit the device are reported and skipped; the lines
// around them are read.
TEST_F(IntercambioCID, HostileLinesAreReportedAndSkipped) {
  // Each row gives a line and the reports it must cause. The path must split into at least 5
  // tokens at "/" and "$"; "LD0/X" gives 2. Six empty fields pass the field count and fail there.
  // A count of 2147483647 would overflow if 6 were simply added in 32 bits, yet must still be
  // reported. An acronym the device lacks is skipped with no report. For the active table, 9
  // becomes index 8, outside the 4 tables. Code 7 is inside the accepted range, so its report is a
  // different one.
  struct Caso {
    const char* linea;
    Textos aserciones;
  } casos[] = {
      {"LD0/PDIS1$SP$X$setMag$f,0,1,X", {"n_fields >= 6"}},
      {"LD0/PDIS1$SP$X$setMag$f,0,1,X,0", {"n_fields >= 6"}},
      {"LD0/X,0,1,X,0,0", {"n_tokens >= 5"}},
      {"LD0/PDIS1$SP$X$setMag$f,4,1,X,0,0", {"n_tabla >= 0 && n_tabla < pLD->n_tablas"}},
      {"LD0/PDIS1$SP$X$setMag$f,-2,1,X,0,0", {"n_tabla >= 0 && n_tabla < pLD->n_tablas"}},
      {"LD0/GAPC1$SP$F1$setMag$f,1,1,F1,0,0", {"n_tabla == 0"}},
      {"LD0/GAPC1$SP$F1$setMag$f,0,1,F1,1,2147483647,7", {"6 + num_parametros <= n_fields"}},
      {"LD0/GAPC1$SP$F1$setMag$f,0,1,F1,1,99999999999999999999,7", {"6 + num_parametros <= n_fields"}},
      {"LD0/GAPC1$SP$F1$setMag$f,0,1,F1,1,-3,7", {"num_parametros >= 0"}},
      {"LD0/GAPC1$SP$F1$setMag$f,0,1,F1,0,-3", {"num_parametros >= 0"}},
      {"LD0/GAPC1$SP$F1$setMag$f,0,1,F1,9,0", {"func_conv >= -1 && func_conv <= 8"}},
      {"LD0/GAPC1$SP$NADA$setMag$f,0,1,NADA,0,0", {}},
      {"LD0/LLN0$SP$ActSG$setVal$i,0,1,ID_TABLAACTIVA,0,0", {"n_tabla == -1"}},
      {"LD0/LLN0$SP$ActSG$setVal$i,-1,9,ID_TABLAACTIVA,0,0", {"datos_CID >= 0 && datos_CID < pLD->n_tablas"}},
      {",,,,,", {"n_tokens >= 5"}},
      {"LD0/GAPC1$SP$C7$setMag$f,0,1,C7,7,1,5", {"FALSE"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    // The records are removed so that each row is the first line of its setting. A record left by
    // an earlier row would bring in the agreement checks and their reports.
    for (NODO_AJUSTE* a : {Busca("X"), Busca("F1"), Busca("C7")}) {
      delete a->p_cid_tk;
      a->p_cid_tk = nullptr;
    }
    if (tabla_activa->p_cid_tk != nullptr) {
      delete tabla_activa->p_cid_tk;
      tabla_activa->p_cid_tk = nullptr;
    }
    // The bad line sits between two good ones, and the count of 3 includes it. The IP and MAC
    // values show that reading went on past it.
    EXPECT_EQ(Lee(std::string("LD0/PDIS1$SP$IP$setVal$ip,0,1.2.3.4,IP,0,0\r\n") + c.linea +
                  "\r\nLD0/PDIS1$SP$MAC$setVal$m,0,01-02-03-04-05-06,MAC,0,0\r\n"),
              3);
    EXPECT_EQ(Aserciones(), c.aserciones);
    EXPECT_EQ(Hex("IP"), "01 02 03 04");
    EXPECT_EQ(Hex("MAC"), "01 02 03 04 05 06");
    // A rejected line must leave no record behind, or the setting would be exported with a path
    // that was not accepted.
    EXPECT_EQ(Busca("X")->p_cid_tk, nullptr);
    EXPECT_EQ(Busca("F1")->p_cid_tk, nullptr);
  }
}

// A second line of a setting must agree with the record of the first.
TEST_F(IntercambioCID, LinesOfOneSettingMustAgree) {
  const std::string primera = "LD0/PDIS1$SP$X$setMag$f,0,1,X,0,0\r\n";
  // Each row departs from the first line in one respect: the path, the conversion code or the
  // number of parameters.
  struct Caso {
    const char* linea;
    const char* asercion;
  } casos[] = {
      {"LD0/PDIS1$SP$Y$setMag$f,1,2,X,0,0", "strcmp(PathEnCsvCID, p_ajuste->p_cid_tk->PathEnCsvCID) == 0"},
      {"LD0/PDIS1$SP$X$setMag$f,1,2,X,4,0", "func_conv == p_ajuste->p_cid_tk->func_conv"},
      {"LD0/PDIS1$SP$X$setMag$f,1,2,X,0,1", "num_parametros == p_ajuste->p_cid_tk->num_parametros"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.linea);
    Lee(primera + c.linea + "\r\n");
    Textos a = Aserciones();
    ASSERT_FALSE(a.empty());
    // Only the last report is compared because a line may cause more than one: the third row also
    // announces a parameter that it does not carry.
    EXPECT_EQ(a.back(), c.asercion);
    // The line that disagrees does not store its value 2; table 1 keeps its zero. The agreeing
    // line at the end does store it.
    EXPECT_FLOAT_EQ(Real("X", 1), 0.0f);
  }
  Lee(primera + "LD0/PDIS1$SP$X$setMag$f,1,2,X,0,0\r\n");
  EXPECT_EQ(Aserciones(), Textos{});
  EXPECT_FLOAT_EQ(Real("X", 1), 2.0f);
}

// The active-table line is a live device's only.
TEST_F(IntercambioCID, ActiveTableOnlyFromALiveSession) {
  ses_int.tipo = SES_EMULACION;
  // Under emulation the line is passed over without a record and without a report.
  Lee("LD0/LLN0$SP$ActSG$setVal$i,-1,3,ID_TABLAACTIVA,0,0\r\n");
  EXPECT_EQ(tabla_activa->p_cid_tk, nullptr);
  ses_int.tipo = SES_PROCOME30;
  tabla_activa->tabla_normalizada = true;
  // In a live session, null still creates the record, so the path is known for the export, and
  // clears tabla_normalizada. Only the table number stays at -1.
  Lee("LD0/LLN0$SP$ActSG$setVal$i,-1,null,ID_TABLAACTIVA,0,0\r\n");
  ASSERT_NE(tabla_activa->p_cid_tk, nullptr);
  EXPECT_EQ(tabla_activa->datos_CID, -1);
  EXPECT_FALSE(tabla_activa->tabla_normalizada);
  EXPECT_EQ(Aserciones(), Textos{});
}

const std::string kAlmohadillas = std::string(108, '#') + "\r\n";
// The escapes are Windows-1252 bytes. A hexadecimal escape in C++ takes in every hexadecimal digit
// after it, so these work because the next letters are t and n; before a letter from a to f the
// literal would have to be split. kAlmohadillas must stay defined above, as this is initialised
// from it.
const std::string kCabecera = kAlmohadillas +
                              "# Path en CSV                                              , n\xBAtabla, "
                              "valor en formato CID  , acr\xF3nimo en Setara\r\n" +
                              kAlmohadillas;

TEST_F(IntercambioCID, OutgoingFileByteForByte) {
  ASSERT_EQ(Lee(platform::Utf8ToCp1252(kCsvConversiones)), 15);
  // The path and the code repeat those of the earlier SEN line, so this one is accepted and
  // replaces 3 with 0x4010.
  ASSERT_EQ(Lee("LD0/GAPC1$SP$SEN$setVal$i,0,2064,SEN,0,0\r\n"), 1);  // a user signal
  ASSERT_EQ(Aserciones(), Textos{});
  // Both indexes count from 0. The "$SP$" paths take table 1 of X and E8, which still holds zeros:
  // X gives 0 rather than the 12.5 of table 2, and E8 gives 7, the code of its first option. The
  // ID_TABLAACTIVA line comes from eco_PC instead: 3 + 1 = 4.
  tabla_activa->eco_rele = 1;  // the device uses table 2, the program chose 4
  tabla_activa->eco_PC = 3;
  // Conversions run backwards here: 2.5 * 1000 = 2500, 7 * 60 + 45 = 465 and 4 + 1 = 5. Codes 1
  // and 6 write six decimals. The form is not always the one read: the text with a comma goes out
  // without quotes, and the MAC address with dots instead of dashes.
  const std::string esperado =
      kCabecera +
      " LD0/PDIS1$SP$X$setMag$f                                         , 0, 0                     , X\r\n"
      " LD0/PDIS1$SP$F1$setMag$f                                        , 0, 2500.000000           , F1\r\n"
      " LD0/GAPC1$SP$H3$setVal$i                                        , 0, 465                   , H3\r\n"
      " LD0/GAPC1$SP$I6$setVal$i                                        , 0, 5.000000              , I6\r\n"
      " LD0/PDIS1$SP$E8$setVal$i                                        , 0, 7                     , E8\r\n"
      " LD0/PDIS1$SP$B8$setVal$i                                        , 0, 2                     , B8\r\n"
      " LD0/GAPC1$SP$SEN$setVal$i                                       , 0, 2064                  , SEN\r\n"
      " LD0/GAPC1$SP$MAG$setVal$i                                       , 0, 5                     , MAG\r\n"
      " LD0/LPHD1$DC$NOM$d$txt                                          , 0, L\xEDnea, 1              , NOM\r\n"
      " LD0/LPHD1$SP$IP$setVal$ip                                       , 0, 10.20.30.40           , IP\r\n"
      " LD0/LPHD1$SP$MAC$setVal$mac                                     , 0, 00.1A.2B.10.20.30     , MAC\r\n"
      " LD0/LLN0$SP$ActSG$setVal$i                                      , -1, 4                     , ID_TABLAACTIVA\r\n";
  EXPECT_EQ(Escribe(), esperado);
  EXPECT_EQ(Aserciones(), Textos{});
  EXPECT_TRUE(TextosCajas().empty());
}

// Without "$SP$" every table goes, each with its number; the signal read
// back from the device's 12 is written as 12 again.
TEST_F(IntercambioCID, EveryTableOfAPathWithoutActiveTable) {
  ASSERT_EQ(Lee("LD0/PDIS1$ST$X$setMag$f,1,2.5,X,0,0\r\nLD0/GAPC1$SP$SEN$setVal$i,0,12,SEN,0,0\r\n"), 2);
  EXPECT_EQ(Hex("SEN"), "03 00 00 00");
  // 0xB is binary 1011, so the table with index 2 is the one left out and the rows carry 0, 1 and
  // 3.
  Busca("X")->bits_valor_PC = 0xB;  // table 3 holds no value
  EXPECT_EQ(Escribe(),
            kCabecera +
                " LD0/PDIS1$ST$X$setMag$f                                         , 0, 0                     , X\r\n"
                " LD0/PDIS1$ST$X$setMag$f                                         , 1, 2.5                   , X\r\n"
                " LD0/PDIS1$ST$X$setMag$f                                         , 3, 0                     , X\r\n"
                " LD0/GAPC1$SP$SEN$setVal$i                                       , 0, 12                    , SEN\r\n");
}

// "$SP$": the device's table, else the current one, else every table; each
// line says table 0.
TEST_F(IntercambioCID, ActiveTablePathWritesOneTable) {
  ASSERT_EQ(Lee("LD0/PDIS1$SP$X$setMag$f,1,1.5,X,0,0\r\nLD0/PDIS1$SP$X$setMag$f,2,2.5,X,0,0\r\n"), 2);
  // With 1 and 2 the device's table wins and 1.5 is written. With -1 and 2 the current table gives
  // 2.5. With both at -1 the four tables follow in order, and the two that were not read give 0.
  struct Caso {
    int32_t eco_rele;
    int32_t cur_tab;
    Textos valores;
  } casos[] = {{1, 2, {"1.5"}}, {-1, 2, {"2.5"}}, {-1, -1, {"0", "1.5", "2.5", "0"}}};
  for (const Caso& c : casos) {
    tabla_activa->eco_rele = c.eco_rele;
    ld->cur_tab = c.cur_tab;
    std::string esperado = kCabecera;
    for (const std::string& v : c.valores) {
      // The value column is 22 characters wide, so the padding depends on the length of the value.
      esperado += " LD0/PDIS1$SP$X$setMag$f                                         , 0, " + v +
                  std::string(22 - v.size(), ' ') + ", X\r\n";
    }
    if (c.eco_rele != -1) {
      // The 1 is eco_PC + 1; eco_PC still has the zero of a new record and is separate from the
      // eco_rele that picked the table for X.
      esperado += " LD0/LLN0$SP$ActSG$setVal$i                                      , -1, 1                     , "
                  "ID_TABLAACTIVA\r\n";
    }
    if (c.eco_rele != -1) {
      // The record is made by hand, since no active-table line was read. It is deleted after the
      // export so that the next row starts without one.
      tabla_activa->p_cid_tk = new CID_TK;
      std::strcpy(tabla_activa->p_cid_tk->PathEnCsvCID, "LD0/LLN0$SP$ActSG$setVal$i");
    }
    EXPECT_EQ(Escribe(), esperado);
    delete tabla_activa->p_cid_tk;
    tabla_activa->p_cid_tk = nullptr;
  }
}

TEST_F(IntercambioCID, DiagnosticLinesAndAnEmptyExport) {
  // No setting has a record yet, so the file holds just the header and a notice is shown, but the
  // export still counts as successful.
  EXPECT_EQ(Escribe(), kCabecera);
  EXPECT_EQ(TextosCajas(), Textos{"Ningún ajuste cumple las condiciones de exportación"});
  host().Clear();
  ASSERT_EQ(Lee("LD0/XPDIS1$SP$X$setMag$f,1,2.5,X,0,0\r\n"), 1);
  tabla_activa->eco_rele = 1;
  // The diagnostic mode puts a blank line and a comment before the setting, with its SCL address
  // and its place in the tree of groups. The value is that of table 1, although the line says 0.
  EXPECT_EQ(Escribe(true),
            kCabecera + "\r\n# IED/AccessPoint/Server/LDevice/LN[@prefix='X' and @lnClass='PDIS' and @inst='1']"
                        "/DOI[@name='X']/SDI[@name='setMag']/DAI[@name='f'], Ajustes\\Protecci\xF3n\\X\r\n"
                        " LD0/XPDIS1$SP$X$setMag$f                                        , 0, 2.5                   , X\r\n");
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(IntercambioCID, AFileThatCannotBeWrittenIsReported) {
  // The directory "no" does not exist, so the file cannot be opened, and the export must not
  // create it.
  const std::string path = (dir() / "no" / "existe.csv").string();
  EXPECT_FALSE(EscribeCSVparaCID(ld, path.c_str(), false));
  const Textos cajas = TextosCajas();
  ASSERT_FALSE(cajas.empty());
  EXPECT_EQ(cajas[0], "No se pueden salvar los ajustes para el CID\n(no se puede escribir en " + path + ")");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(XPathSCL, PathsOfTheCidFile) {
  // The logical node name splits into a free prefix, a class of four letters and an instance
  // number: "ABCPTOC12" gives ABC, PTOC and 12. Of the names after "SP", the first is the DOI, the
  // last the DAI and those between are SDI. Without a prefix, the attribute is left out of the
  // address but its part stays as an empty text. The failing rows lack the DAI, a four-letter
  // class or the number, and must leave both results empty.
  struct Caso {
    const char* path;
    bool bien;
    const char* xpath;
    Textos partes;
  } casos[] = {
      {"LD0/XPTOC1$SP$StrVal$setMag$f", true,
       "IED/AccessPoint/Server/LDevice/LN[@prefix='X' and @lnClass='PTOC' and @inst='1']/DOI[@name='StrVal']"
       "/SDI[@name='setMag']/DAI[@name='f']",
       {"LDevice", "X", "PTOC", "1", "StrVal", "setMag", "f"}},
      {"LD0/PTOC1$SP$StrVal$f", true,
       "IED/AccessPoint/Server/LDevice/LN[@lnClass='PTOC' and @inst='1']/DOI[@name='StrVal']/DAI[@name='f']",
       {"LDevice", "", "PTOC", "1", "StrVal", "f"}},
      {"LD0/ABCPTOC12$SP$Str$a$b$c", true,
       "IED/AccessPoint/Server/LDevice/LN[@prefix='ABC' and @lnClass='PTOC' and @inst='12']/DOI[@name='Str']"
       "/SDI[@name='a']/SDI[@name='b']/DAI[@name='c']",
       {"LDevice", "ABC", "PTOC", "12", "Str", "a", "b", "c"}},
      {"LD0/PTOC1$SP$StrVal", false, "", {}},
      {"LD0/PTO1$SP$StrVal$f", false, "", {}},
      {"LD0/PTOCX$SP$StrVal$f", false, "", {}},
      {"LD0/P12345$SP$StrVal$f", false, "", {}},
      {"", false, "", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.path);
    std::string xpath;
    Textos partes;
    EXPECT_EQ(CreaXPathSCL(xpath, c.path, &partes), c.bien);
    EXPECT_EQ(xpath, c.xpath);
    EXPECT_EQ(partes, c.partes);
  }
}

TEST(TrocearCadena, SplitsAtAnyDelimiterSkippingEmptyTokens) {
  Textos t{"antes"};
  // The pieces are added after what the vector already holds. Each character of the last argument
  // is a delimiter by itself, so "$$" and the slashes at both ends give no empty pieces.
  TrocearCadena(t, "//LD0/PTOC1$$SP$f/", "/$");
  EXPECT_EQ(t, (Textos{"antes", "LD0", "PTOC1", "SP", "f"}));
  Textos vacio;
  TrocearCadena(vacio, "$$$", "$");
  // With no delimiters the whole text is a single piece. The "$$$" before it added nothing.
  TrocearCadena(vacio, "abc", "");
  EXPECT_EQ(vacio, Textos{"abc"});
}

// FILESET entries: 0 SETFLOATNUMDEC, 1 CONVERTMAGTOINTID, 2
// CONVERTSIGNALTOINTID, 3 CONVERTMULTISIGUID, 4 NULL.
TEST_F(IntercambioCID, FileSetConversionsByEntry) {
  ld->n_fileset = 5;
  ld->p_fileset = NuevoRegistro<ENTRADA_FILESET>(5);
  const char* conversiones[] = {"SETFLOATNUMDEC", "CONVERTMAGTOINTID", "CONVERTSIGNALTOINTID", "CONVERTMULTISIGUID",
                                "NULL"};
  for (int i = 0; i < 5; ++i) prueba::Copia(ld->p_fileset[i].conversion, conversiones[i]);

  // aplica tells whether the conversion takes the text, and "antes" in valor means that the output
  // was left alone. Both can hold at once: "0C0099" has the form of an identifier but is not in
  // the table. "0800001F" is read as 0x1F = 31, and "0C0014" is looked up and gives 20. For
  // signals, "0400F" is found as an identifier, while "0401" is refused even though an entry has
  // it.
  struct Caso {
    int32_t entrada;
    const char* texto;
    bool aplica;
    const char* valor;
  } a_valor[] = {
      {1, "0800001F", true, "31"},   {1, "0C0014", true, "20"},    {1, "0C0099", true, "antes"},
      {1, "0C", false, "antes"},     {1, "0800", false, "antes"},  {1, "12", false, "antes"},
      {2, "00000003", true, "3"},    {2, "04000010", true, "16"},  {2, "0400F", true, "16385"},
      {2, "0401", false, "antes"},   {2, "04011", true, "antes"},  {2, "0000", false, "antes"},
      {0, "1.5", false, "antes"},    {4, "1", false, "antes"},
      // A number is taken only as the profiles write it: the prefix and four
      // hexadecimal digits, nothing before, after or between them. Anything
      // else is no number (a text with "04" is looked up as an acronym).
      {1, "0800001f", true, "31"},   {1, "08000001zz", false, "antes"}, {1, "XX08000001", false, "antes"},
      {1, "0800 001", false, "antes"}, {1, "08000x82", false, "antes"}, {1, "08000001\n", false, "antes"},
      {2, "00004020zz", true, "antes"}, {2, "AA0000004020", true, "antes"}, {2, "00004020 ", true, "antes"},
      {2, "0000 020", false, "antes"},
      // Exactly four digits: one more, hexadecimal too, is no number either.
      {1, "080000001", false, "antes"}, {1, "0800001F0", false, "antes"}, {2, "000000003", false, "antes"},
  };
  for (const Caso& c : a_valor) {
    SCOPED_TRACE(c.texto);
    std::string salida = "antes";
    EXPECT_EQ(ConvierteTextoAValorCID(ld, salida, c.texto, c.entrada), c.aplica);
    EXPECT_EQ(salida, c.valor);
  }
  ld->p_rec_sens[1].num_sen_univ = 0x4001;
  // The way back looks the number up and writes the identifier of its entry; 21 and 32767 have
  // none, so the output stays as it was although the conversion applies. The two decimal rows fix
  // the exact text with five decimals, the last digit going up for 8.123453 and staying for
  // 4.123453.
  Caso a_texto[] = {
      {0, "8.123453", true, "8.12346"}, {0, "4.123453", true, "4.12345"}, {1, "20", true, "0C0014"},
      {1, "21", true, "antes"},         {2, "3", true, "0401"},           {3, "16385", true, "0400F"},
      {3, "32767", true, "antes"},      {4, "3", false, "antes"},
  };
  for (const Caso& c : a_texto) {
    SCOPED_TRACE(c.texto);
    std::string salida = "antes";
    EXPECT_EQ(ConvierteValorATextoCID(ld, salida, c.texto, c.entrada), c.aplica);
    EXPECT_EQ(salida, c.valor);
  }
  std::string salida;
  // Index 5 is the first one past the five entries. As the reports were not collected earlier in
  // this test, the single one expected below also shows that the rows above caused none.
  EXPECT_FALSE(ConvierteValorATextoCID(ld, salida, "1", 5));
  EXPECT_EQ(Aserciones(), Textos{"indice >= 0 && indice < pLD->n_fileset"});
}

}  // namespace

}  // namespace SETARA_ID_UNICO
