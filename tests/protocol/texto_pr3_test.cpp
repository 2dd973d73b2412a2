// The settings text written from named values and read back into them, on
// the test profile of data/pruebas (every device type of a settings set) and
// on the sample profile LPDF7200.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "platform/text_encoding.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "protocol/logica_p30.h"
#include "protocol/tablas_p30.h"
#include "tests/protocol/celdas_logica_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilPruebas = std::string(SETARA_DIR_DATOS) + "/pruebas/perfil_protocolo_p30.prp";
const std::string kPerfilMuestra =
    std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";

// Settings the test profile lacks: three bits of the bit string of set 1
// order 10 (plain, so that they share its slot), one with a name beyond
// ASCII, an input configuration block whose identifier passes 255, and an
// enumeration of two options (0 is device 10, 1 is device 20).
const char kAjustesExtra[] =
    "\"AJ_BIT3\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,3,NULL,\"\"\r\n"
    "\"AJ_BIT9\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,9,NULL,\"\"\r\n"
    "\"AÑO_BIT0\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,0,NULL,\"\"\r\n"
    "\"CONF_E300\",BYTE4ARRAY,BYTE4ARRAY,TPAJLOGICACONAVISO,0,0,300\r\n"
    "\"AJ_ENUM\",UIT,UI8,TPAJNORMAL,0,0,1,0,0,4,0x0000,CONVERSIONENUMERADA,\"2,0,10,1,20\"\r\n";

struct Valor {
  std::string nombre;
  std::vector<uint8_t> bytes;
};

// The list of named values, each owning its bytes and valid.
void Llena(CIdentificadorAjustes& lista, const std::vector<Valor>& valores) {
  ASSERT_TRUE(lista.Inicializa(static_cast<int32_t>(valores.size())));
  for (std::size_t i = 0; i < valores.size(); ++i) {
    const auto k = static_cast<int32_t>(i);
    std::snprintf(lista.Nombre(k), CIdentificadorAjustes::kTamNombre, "%s", valores[i].nombre.c_str());
    CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    d.Reserva(static_cast<int32_t>(valores[i].bytes.size()));
    if (!valores[i].bytes.empty()) std::memcpy(d.datos, valores[i].bytes.data(), valores[i].bytes.size());
    d.valido = 1;
  }
  lista.numeroajustes = static_cast<int32_t>(valores.size());
}

// Names only, each with a value the reading must replace or leave.
void LlenaNombres(CIdentificadorAjustes& lista, const std::vector<std::string>& nombres) {
  std::vector<Valor> v;
  for (const std::string& n : nombres) v.push_back({n, {0xEE}});
  Llena(lista, v);
}

std::string HexDe(const CDatoAjuste& d) {
  return d.datos == nullptr || d.tamanio <= 0 ? "" : Hex(d.datos, static_cast<std::size_t>(d.tamanio));
}

std::vector<uint8_t> Float(float f) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}

class TextoPR3 : public prueba::PruebaConEntorno {
 protected:
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
  }
  void TearDown() override {
    CierraConexionP30(&sesion_, &equipo_);
    PruebaConEntorno::TearDown();
  }

  void Abre(const std::string& perfil) {
    ASSERT_TRUE(AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0, nullptr))
        << ObtenErrorP30()->texto;
  }
  // The test profile with kAjustesExtra before its logic settings, saved as
  // UTF-8.
  void AbreAmpliado() {
    std::string t = platform::Cp1252ToUtf8(prueba::LeeFichero(kPerfilPruebas));
    const auto cambia = [&](const std::string& de, const std::string& a) {
      const std::size_t p = t.find(de);
      ASSERT_NE(p, std::string::npos) << de;
      t.replace(p, de.size(), a);
    };
    cambia("\r\n20\r\n\"AJ_UI16\"", "\r\n25\r\n\"AJ_UI16\"");
    cambia("\"LOG_EDIG\"", std::string(kAjustesExtra) + "\"LOG_EDIG\"");
    const std::string path = (dir() / "perfil.prp").string();
    prueba::EscribeFichero(path, t);
    Abre(path);
  }
  CProtocoloP30& p30() { return *equipo_.p_protocolo; }
  std::string Ruta(const char* nombre) const { return (dir() / nombre).string(); }
  // A settings text written by hand.
  std::string Fichero(const std::string& texto) {
    const std::string path = Ruta("a_mano.pr3");
    prueba::EscribeFichero(path, texto);
    return path;
  }

  SESION_INT sesion_;
  PAR_EQ equipo_;
};

TEST_F(TextoPR3, WritesOneLinePerSlotInDeviceOrder) {
  AbreAmpliado();
  CIdentificadorAjustes lista;
  Llena(lista, {
                   {"AJ_UI16", Bytes("34 12")},
                   {"SG2\\AJ_R32", Float(1.0f)},
                   {"AJ_BIT9", {1}},
                   {"AÑO_BIT0", {1}},
                   {"AJ_BIT3", {0}},
                   {"HAB_SUC_REGISTRO", {1}},
                   {"CONF_E300", Bytes("de ad be ef")},
                   {"EST_BOL", {1}},           // a state: not a setting of the text
                   {"SG12\\AJ_UI16", {1, 2}},  // a two-digit prefix is no prefix: no such name
               });
  const std::string cabecera =
      "    5 # num items \r\n"
      "\t# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]\r\n";
  struct Linea {
    const char* comentario;
    const char* datos;
  };
  const Linea lineas[] = {
      {"# CONF_E300                     , tl= 16, tr= 16, (1)\r\n", "   0, 0,   0,   0, 300,   4, deadbeef\r\n"},
      {"# AJ_UI16                       , tl=  3, tr=  3, (1)\r\n", "   1, 0,   0,   0,   0,   2, 3412\r\n"},
      // One item per register of the list (register 11), flag bit 0.
      {"# HAB_SUC_REGISTRO              , tl=101, tr=  8, (1)\r\n",
       "   1, 0,   0,   0,   2,   8, 01000b0001000000\r\n"},
      // Three bits of one string: one line, bits 0 and 9 set; the name in
      // Windows-1252, its width in its characters.
      {"# A\xD1O_BIT0                      , tl=101, tr=  5, (3)\r\n", "   1, 0,   0,   0,  10,   2, 0102\r\n"},
      // Table 2 of the prefix: column 3.
      {"# AJ_R32                        , tl=103, tr=  4, (1)\r\n", "   1, 3,   0,   0,   7,   4, 0000803f\r\n"},
  };
  std::string con_comentarios = cabecera;
  std::string sin_comentarios = cabecera;
  for (const Linea& l : lineas) {
    con_comentarios += std::string(l.comentario) + l.datos;
    sin_comentarios += l.datos;
  }
  const std::string path = Ruta("ajustes.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), true));
  EXPECT_EQ(prueba::LeeFichero(path), con_comentarios);
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 1u) << testing::PrintToString(cajas);
  EXPECT_EQ(cajas[0].rfind("GetAjusteInfo falla: SG12\\AJ_UI16\n", 0), 0u) << cajas[0];

  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), false));
  EXPECT_EQ(prueba::LeeFichero(path), sin_comentarios);
}

TEST_F(TextoPR3, ReadsEachNameFromItsOwnSlot) {
  AbreAmpliado();
  CIdentificadorAjustes escrita;
  Llena(escrita, {
                     {"AJ_UI16", Bytes("34 12")},
                     {"SG2\\AJ_R32", Float(1.0f)},
                     {"AJ_BIT9", {1}},
                     {"AJ_BIT3", {0}},
                     {"HAB_SUC_REGISTRO", {1}},
                     {"CONF_E300", Bytes("de ad be ef")},
                 });
  const std::string path = Ruta("ajustes.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(escrita, path.c_str(), true));

  CIdentificadorAjustes leida;
  LlenaNombres(leida, {"AJ_R32", "SG1\\AJ_R32", "SG2\\AJ_R32", "CONF_E300", "AJ_BIT3", "AJ_BIT9", "AÑO_BIT0",
                       "HAB_SUC_REGISTRO", "SG0\\AJ_UI16", "AJ_UI16", "AJ_BOL", "EST_BOL", "NO_EXISTE"});
  ASSERT_TRUE(p30().LeeFicheroAjustes(leida, path.c_str()));
  struct Esperado {
    int valido;
    const char* hex;
  };
  const Esperado esperados[] = {
      {0, ""},             // AJ_R32: only under the prefix it was written with
      {0, ""},             // SG1\AJ_R32
      {1, "00 00 80 3f"},  // SG2\AJ_R32
      {1, "de ad be ef"},  // CONF_E300: its bytes as they are
      {1, "00"},           // AJ_BIT3
      {1, "01"},           // AJ_BIT9
      {1, "00"},           // AÑO_BIT0: a bit of a slot written for others
      {1, "01"},           // HAB_SUC_REGISTRO
      {0, ""},             // SG0\AJ_UI16: column 1, not 0
      {1, "34 12"},        // AJ_UI16
      {0, ""},             // AJ_BOL: no line
      {0, ""},             // EST_BOL: a state
      {0, ""},             // NO_EXISTE
  };
  for (int32_t i = 0; i < leida.numeroajustes; ++i) {
    SCOPED_TRACE(leida.Nombre(i));
    const CDatoAjuste& d = leida.DatosAjuste[i].Ajuste;
    EXPECT_EQ(d.valido, esperados[i].valido);
    if (d.valido != 0) {
      EXPECT_EQ(HexDe(d), esperados[i].hex);
    }
  }
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_AJUSTE_PEDIDO_NO_ENCONTRADO);  // NO_EXISTE, shown
}

// Every device type of the test profile, alone in a list: its data line and
// the value read back from it.
TEST_F(TextoPR3, EachDeviceTypeGoesToItsSlotAndBack) {
  Abre(kPerfilPruebas);
  struct Caso {
    const char* nombre;
    const char* valor;
    const char* linea;
    const char* leido;
  };
  const Caso casos[] = {
      {"AJ_UI16", "34 12", "   1, 0,   0,   0,   0,   2, 3412", "34 12"},
      {"AJ_BOL", "01", "   1, 0,   0,   0,   3,   1, 01", "01"},
      {"AJ_R32", "00 00 20 41", "   1, 0,   0,   0,   7,   4, 00002041", "00 00 20 41"},
      {"AJ_HORA24", "17 3b 3b", "   1, 0,   0,   0,   8,   3, 173b3b", "17 3b 3b"},
      {"AJ_IP", "01 02 03 04", "   1, 0,   0,   0,  11,   4, 04030201", "01 02 03 04"},
      // A text one byte longer in local form: the device's 16 bytes.
      {"AJ_TEXTO", "41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "   1, 0,   0,   0,  13,  16, 41424300000000000000000000000000",
       "41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // A text from a request-list slot, its 16 characters without the
      // terminator: read back in local form, terminated.
      {"AJ_TEXTO", "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50",
       "   1, 0,   0,   0,  13,  16, 4142434445464748494a4b4c4d4e4f50",
       "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00"},
      // A word array setting is its word of the array (word 0 here).
      {"AJ_UI164", "01 02 03 04 05 06 07 08", "   1, 0,   0,   0,  12,   8, 0102000000000000", "01 02"},
      {"AJ_MAC", "01 02 03 04 05 06", "   1, 0,   0,   0,  15,   6, 060504030201", "01 02 03 04 05 06"},
      // Event flags: a list of one item per register placed in the slot,
      // the flag at item L, bit H of the offset.
      {"HAB_SUC_REGISTRO", "01", "   1, 0,   0,   0,   2,   8, 01000b0001000000", "01"},
      {"HAB_SUC_ORDINAL", "01", "   1, 0,   0,   0,  14,   8, 01000a0002000000", "01"},
      // Item 1 of a list that has one: no place, no line.
      {"HAB_SUC_ZONA2", "01", nullptr, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LimpiaErrorP30();
    CIdentificadorAjustes lista;
    Llena(lista, {{c.nombre, Bytes(c.valor)}});
    const std::string path = Ruta("uno.pr3");
    ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), false));
    const std::string texto = prueba::LeeFichero(path);
    const std::string cabecera = "\t# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]\r\n";
    if (c.linea == nullptr) {
      EXPECT_EQ(texto, "    0 # num items \r\n" + cabecera);
      EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 0);
      EXPECT_EQ(ObtenErrorP30()->codigo, ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE);
      continue;
    }
    EXPECT_EQ(texto, "    1 # num items \r\n" + cabecera + c.linea + "\r\n");
    CIdentificadorAjustes leida;
    LlenaNombres(leida, {c.nombre});
    ASSERT_TRUE(p30().LeeFicheroAjustes(leida, path.c_str()));
    const CDatoAjuste& d = leida.DatosAjuste[0].Ajuste;
    EXPECT_EQ(d.valido, 1) << ObtenErrorP30()->texto;
    EXPECT_EQ(HexDe(d), c.leido);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

}  // namespace

namespace {

// Files written by hand against the reader's rules: what is accepted, and
// what ends the parse with its report and no value changed.
TEST_F(TextoPR3, ReaderBoundsAndSyntax) {
  AbreAmpliado();
  struct Caso {
    const char* que;
    std::string texto;
    bool bien;
    const char* ui16;  // AJ_UI16 afterwards; null: not read
    const char* conf;  // CONF_E300 afterwards
    std::vector<std::string> cajas;
  };
  const std::string uno = "1\r\n";
  const std::string ee = "ee";  // a value left as it was
  const Caso casos[] = {
      // Rejected: nothing is read.
      {"one character more", uno + " 1, 0, 0, 0, 0, 2, 34120\r\n", false, "ee", "ee",
       {"tkMsgLINE2FIELD7\nTamaño de texto no válido"}},
      {"one character less", uno + " 1, 0, 0, 0, 0, 2, 341\r\n", false, "ee", "ee",
       {"tkMsgLINE2FIELD7\nTamaño de texto no válido"}},
      {"table above 6", uno + " 1, 7, 0, 0, 0, 2, 3412\r\n", false, "ee", "ee",
       {"tkMsgVAL7HIGHERTHANLIMIT6_INT", "tkMsgLINE2FIELD2"}},
      {"order above 255 in a set", uno + " 1, 0, 0, 0, 256, 2, 3412\r\n", false, "ee", "ee",
       {"tkMsgVAL256HIGHERTHANLIMIT255_INT", "tkMsgLINE2FIELD5"}},
      {"negative order in a set", uno + " 1, 0, 0, 0, -1, 2, 3412\r\n", false, "ee", "ee",
       {"tkMsgVAL-1LOWERTHANLIMIT0_INT", "tkMsgLINE2FIELD5"}},
      {"set above 255", uno + " 256, 0, 0, 0, 0, 2, 3412\r\n", false, "ee", "ee",
       {"tkMsgVAL256HIGHERTHANLIMIT255_INT", "tkMsgLINE2FIELD1"}},
      {"size 0", uno + " 1, 0, 0, 0, 0, 0, \r\n", false, "ee", "ee",
       {"tkMsgVAL0LOWERTHANLIMIT1_INT", "tkMsgLINE2FIELD6"}},
      {"size above 100000", uno + " 1, 0, 0, 0, 0, 100001, 00\r\n", false, "ee", "ee",
       {"tkMsgVAL100001HIGHERTHANLIMIT100000_INT", "tkMsgLINE2FIELD6"}},
      {"count above 100000", "100001\r\n", false, "ee", "ee",
       {"tkMsgVAL100001HIGHERTHANLIMIT100000_INT", "tkMsgLINE1FIELD1"}},
      {"fewer lines than the count", "2\r\n 1, 0, 0, 0, 0, 2, 3412\r\n", false, "ee", "ee", {"tkMsgLINE3FIELD1"}},
      {"a digit that is not hexadecimal", uno + " 1, 0, 0, 0, 0, 2, 34g2\r\n", false, "ee", "ee",
       {"Carácter no esperado:LeeFicheroPR3,g", "tkMsgLINE2FIELD7"}},
      {"no bytes field", uno + " 1, 0, 0, 0, 0, 2\r\n", false, "ee", "ee",
       {"Carácter no esperado:CogeSeparador(),\n", "tkMsgLINE2FIELD7"}},
      {"a last line without its line end", uno + " 1, 0, 0, 0, 0, 2, 3412", false, "ee", "ee",
       {"Fin de fichero inesperado", "tkMsgLINE2FIELD7"}},
      {"no count", "# nada\r\n", false, "ee", "ee", {"tkMsgLINE2FIELD1"}},
      // Set 0 with a table, group or unit: reported, and read.
      {"a set-0 line with a table", uno + " 0, 1, 0, 0, 300, 4, 01020304\r\n", true, nullptr, nullptr,
       {"tkMsgFILEprotocol/texto_pr3.cppLINE0\n\nAserción fallida: ajuste_pr3_mem_aux.n_tabla == 0"}},
      {"a set-0 line with a group", uno + " 0, 0, 1, 0, 300, 4, 01020304\r\n", true, nullptr, nullptr,
       {"tkMsgFILEprotocol/texto_pr3.cppLINE0\n\nAserción fallida: ajuste_pr3_mem_aux.n_grp == 0"}},
      {"a set-0 line with a unit", uno + " 0, 0, 0, 1, 300, 4, 01020304\r\n", true, nullptr, nullptr,
       {"tkMsgFILEprotocol/texto_pr3.cppLINE0\n\nAserción fallida: ajuste_pr3_mem_aux.n_uni == 0"}},
      // Accepted.
      {"no lines", "    0 # num items \r\n", true, nullptr, nullptr, {}},
      {"a block identifier past 255 in set 0", uno + "   0, 0,   0,   0, 300,   4, DEADBEEF\r\n", true, nullptr,
       "de ad be ef", {}},
      {"comments, blank lines, tabs, quotes, LF line ends and hexadecimal numbers",
       "# cabecera\n\n  2 # dos\n# c\n\n\t0x1,\t0x0 , 0, 0, 0, 2, \"CDAB\" # fin\n# otro\n 0,0,0,0,0x12C,4,01020304\n",
       true, "cd ab", "01 02 03 04", {}},
      {"a stray carriage return is a blank", uno + " 1, 0,\r 0, 0, 0, 2, 3412\r\r\n", true, "34 12", nullptr, {}},
      {"the first line of an address counts", "2\r\n 1,0,0,0,0,2,3412\r\n 1,0,0,0,0,2,5678\r\n", true, "34 12",
       nullptr, {}},
      {"lines past the count are not read", uno + " 1,0,0,0,0,2,3412\r\n 1,x\r\n", true, "34 12", nullptr, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    host().Clear();
    CIdentificadorAjustes lista;
    LlenaNombres(lista, {"AJ_UI16", "CONF_E300"});
    EXPECT_EQ(p30().LeeFicheroAjustes(lista, Fichero(c.texto).c_str()), c.bien);
    const CDatoAjuste& ui16 = lista.DatosAjuste[0].Ajuste;
    const CDatoAjuste& conf = lista.DatosAjuste[1].Ajuste;
    EXPECT_EQ(ui16.valido, c.ui16 != nullptr ? 1 : 0);
    if (c.ui16 != nullptr) {
      EXPECT_EQ(HexDe(ui16), c.ui16);
    }
    EXPECT_EQ(conf.valido, c.conf != nullptr ? 1 : 0);
    if (c.conf != nullptr) {
      EXPECT_EQ(HexDe(conf), c.conf);
    }
    std::vector<std::string> cajas = TextosCajas();
    // The source line of an assertion is not part of what is checked.
    for (std::string& t : cajas) {
      const std::size_t p = t.find("texto_pr3.cppLINE");
      if (p != std::string::npos) t.replace(p + 17, t.find('\n', p) - p - 17, "0");
    }
    EXPECT_EQ(cajas, c.cajas);
  }
}

}  // namespace

namespace {

const char kCabecera[] = "\t# cto, tbl, grp, uni, ord, tam_aj, [aj_hex...]\r\n";

TEST_F(TextoPR3, AnEmptyListWritesTheHeaderAloneAndFindsNothing) {
  Abre(kPerfilPruebas);
  CIdentificadorAjustes vacia;
  const std::string path = Ruta("vacio.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(vacia, path.c_str(), true));
  EXPECT_EQ(prueba::LeeFichero(path), std::string("    0 # num items \r\n") + kCabecera);
  CIdentificadorAjustes leida;
  LlenaNombres(leida, {"AJ_UI16", "LOG_EDIG"});
  EXPECT_TRUE(p30().LeeFicheroAjustes(leida, path.c_str()));
  EXPECT_EQ(leida.DatosAjuste[0].Ajuste.valido, 0);
  EXPECT_EQ(leida.DatosAjuste[1].Ajuste.valido, 0);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(TextoPR3, FilesThatCannotBeOpenedAreReportedAndChangeNothing) {
  Abre(kPerfilPruebas);
  CIdentificadorAjustes lista;
  Llena(lista, {{"AJ_UI16", Bytes("34 12")}});
  const std::string sin_carpeta = Ruta("no_hay/ajustes.pr3");
  EXPECT_FALSE(p30().VuelcaAjustes(lista, sin_carpeta.c_str(), true));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("Aserción fallida: fp != NULL"), std::string::npos) << TextosCajas()[0];
  host().Clear();

  EXPECT_FALSE(p30().LeeFicheroAjustes(lista, sin_carpeta.c_str()));
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"No se puede abrir el fichero de lectura:" + sin_carpeta});
  EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 1);
  EXPECT_EQ(HexDe(lista.DatosAjuste[0].Ajuste), "34 12");
}

// A value that does not convert or does not hold its local form is left out
// with code 13 and its valid flag cleared; the others are written.
TEST_F(TextoPR3, ValuesThatDoNotGoInAreLeftOut) {
  AbreAmpliado();
  CIdentificadorAjustes lista;
  Llena(lista, {
                   {"AJ_UI16", Bytes("34 12")},
                   {"AJ_ENUM", Bytes("05 00 00 00")},       // no such option
                   {"AJ_R32", Bytes("00 00")},              // half a float
                   {"LOG_EDIG", std::vector<uint8_t>(10)},  // a logic block of 34,816 bytes
               });
  const std::string path = Ruta("ajustes.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), false));
  EXPECT_EQ(prueba::LeeFichero(path),
            std::string("    1 # num items \r\n") + kCabecera + "   1, 0,   0,   0,   0,   2, 3412\r\n");
  EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 1);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(lista.DatosAjuste[i].Ajuste.valido, 0) << lista.Nombre(i);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_ERROR_LOCAL2REMOTO);
  EXPECT_EQ(TextosCajas(), std::vector<std::string>{"fcnConversionLocal2Remoto es false??"});

  // The enumeration with an option it has.
  Llena(lista, {{"AJ_ENUM", Bytes("01 00 00 00")}});
  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), false));
  EXPECT_EQ(prueba::LeeFichero(path),
            std::string("    1 # num items \r\n") + kCabecera + "   1, 0,   0,   0,   4,   1, 14\r\n");
}

// Logic blocks travel whole: the largest (70,656 bytes) on one line, and a
// block identifier past 255 read back as written.
TEST_F(TextoPR3, LogicBlocksGoWholeUnderTheirBlockIdentifier) {
  Abre(kPerfilPruebas);
  std::vector<uint8_t> salidas(kTamLogicaSalidas);
  std::vector<uint8_t> leds(kTamLogicaLeds);
  for (std::size_t i = 0; i < salidas.size(); ++i) salidas[i] = static_cast<uint8_t>(i * 7 + 3);
  for (std::size_t i = 0; i < leds.size(); ++i) leds[i] = static_cast<uint8_t>(i * 11 + 5);
  CIdentificadorAjustes lista;
  Llena(lista, {{"LOG_LEDS", leds}, {"LOG_SDIG", salidas}});
  const std::string path = Ruta("logica.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), true));
  const std::string texto = prueba::LeeFichero(path);
  const std::string sdig = "   0, 0,   0,   0,  17, 70656, ";
  const std::string led = "   0, 0,   0,   0, 256, 35328, ";
  const std::size_t p_sdig = texto.find(sdig);
  const std::size_t p_led = texto.find(led);
  ASSERT_NE(p_sdig, std::string::npos);
  ASSERT_NE(p_led, std::string::npos);
  EXPECT_LT(p_sdig, p_led);  // in order of identifier
  EXPECT_EQ(texto.find("\r\n", p_sdig), p_sdig + sdig.size() + 2 * kTamLogicaSalidas);
  EXPECT_EQ(texto.find("\r\n", p_led), p_led + led.size() + 2 * kTamLogicaLeds);
  EXPECT_NE(texto.find("# LOG_SDIG                      , tl=111, tr= 11, (1)\r\n"), std::string::npos);

  CIdentificadorAjustes leida;
  LlenaNombres(leida, {"LOG_SDIG", "LOG_LEDS", "LOG_EDIG"});
  ASSERT_TRUE(p30().LeeFicheroAjustes(leida, path.c_str()));
  const CDatoAjuste& s = leida.DatosAjuste[0].Ajuste;
  const CDatoAjuste& l = leida.DatosAjuste[1].Ajuste;
  ASSERT_EQ(s.valido, 1);
  ASSERT_EQ(l.valido, 1);
  EXPECT_EQ(s.tipo, ID_SDIG);
  EXPECT_EQ(l.tipo, ID_LEDS);
  EXPECT_EQ(std::vector<uint8_t>(s.datos, s.datos + s.tamanio), salidas);
  EXPECT_EQ(std::vector<uint8_t>(l.datos, l.datos + l.tamanio), leds);
  EXPECT_EQ(leida.DatosAjuste[2].Ajuste.valido, 0);
  // Their device form has no fixed size: no mismatch to report.
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(TextoPR3, ALineHoldsTheLargestSlotAndNoMore) {
  std::vector<CProtocoloP30::AJUSTE_PR3_MEM> ranuras;
  const std::string mayor(2 * CProtocoloP30::kMaxTamAjustePR3, 'a');
  ASSERT_TRUE(CProtocoloP30::LeeFicheroPR3(&ranuras, Fichero("1\r\n 1,0,0,0,0,100000," + mayor + "\r\n").c_str()));
  ASSERT_EQ(ranuras.size(), 1u);
  EXPECT_EQ(ranuras[0].aj, std::vector<uint8_t>(CProtocoloP30::kMaxTamAjustePR3, 0xAA));

  // A field past its room is refused by the field reader, whatever the size.
  EXPECT_FALSE(CProtocoloP30::LeeFicheroPR3(
      &ranuras, Fichero("1\r\n 1,0,0,0,0,100000,\"" + mayor + std::string(100, ' ') + "\"\r\n").c_str()));
  EXPECT_TRUE(ranuras.empty());
  ASSERT_EQ(TextosCajas().size(), 2u);
  EXPECT_NE(TextosCajas()[0].find("Campo de más de 200063 caracteres"), std::string::npos) << TextosCajas()[0];
}

// Slots whose size disagrees with the profile: reported, and nothing read
// outside the slot.
TEST_F(TextoPR3, SlotsOfAnotherSizeAreReadWithinThemselves) {
  AbreAmpliado();
  struct Caso {
    const char* linea;
    const char* nombre;
    const char* leido;  // null: not read
    int codigo;
    bool aviso;  // the size mismatch is reported
  };
  const Caso casos[] = {
      {" 1,0,0,0,7,2,0000", "AJ_R32", nullptr, ERR_TAMANIO_TIPO_SUPERA_GRUPO, true},
      {" 1,0,0,0,7,5,0000803f00", "AJ_R32", "00 00 80 3f", ERR_TAREA_NO_COMPLETADA, true},
      {" 1,0,0,0,10,1,ff", "AJ_BIT9", nullptr, ERR_TAMANIO_TIPO_SUPERA_GRUPO, true},
      {" 1,0,0,0,10,1,ff", "AJ_BIT3", "01", ERR_TAREA_NO_COMPLETADA, true},
      // Event lists: the size follows the slot's count.
      {" 1,0,0,0,14,2,0000", "HAB_SUC_ORDINAL", nullptr, ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, false},
      {" 1,0,0,0,14,1,00", "HAB_SUC_ORDINAL", nullptr, ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, true},
      {" 1,0,0,0,14,8,05000a0002000000", "HAB_SUC_ORDINAL", "01", ERR_TAREA_NO_COMPLETADA, true},
      {" 1,0,0,0,14,8,ffff0a0002000000", "HAB_SUC_ORDINAL", "01", ERR_TAREA_NO_COMPLETADA, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + c.linea);
    host().Clear();
    LimpiaErrorP30();
    CIdentificadorAjustes lista;
    LlenaNombres(lista, {c.nombre});
    ASSERT_TRUE(p30().LeeFicheroAjustes(lista, Fichero(std::string("1\r\n") + c.linea + "\r\n").c_str()));
    const CDatoAjuste& d = lista.DatosAjuste[0].Ajuste;
    EXPECT_EQ(d.valido, c.leido != nullptr ? 1 : 0);
    if (c.leido != nullptr) {
      EXPECT_EQ(HexDe(d), c.leido);
    }
    EXPECT_EQ(ObtenErrorP30()->codigo, c.codigo);
    const std::vector<std::string> cajas = TextosCajas();
    EXPECT_EQ(cajas.size(), c.aviso ? 1u : 0u) << testing::PrintToString(cajas);
    if (c.aviso && !cajas.empty()) {
      EXPECT_NE(cajas[0].find("Aserción fallida: tam_aj_pr3 == tam_aj"), std::string::npos) << cajas[0];
    }
  }
}

// A device value of each local type, different for each k.
std::vector<uint8_t> ValorPrueba(const DEF_AJUSTE& d, uint32_t k) {
  std::vector<uint8_t> v(static_cast<std::size_t>(std::max(1, d.tamanioajusteLocal)), 0);
  switch (d.IDTipoDatoLocal) {
    case ID_BIT:
      v[0] = static_cast<uint8_t>(k % 2);
      break;
    case ID_FLOAT: {
      const float f = 0.5f * static_cast<float>(k) + 0.25f;
      std::memcpy(v.data(), &f, 4);
      break;
    }
    case ID_HORA24:
      v = {static_cast<uint8_t>(k % 24), static_cast<uint8_t>(k % 60), static_cast<uint8_t>(k * 7 % 60)};
      break;
    case ID_ASCII:
      std::snprintf(reinterpret_cast<char*>(v.data()), v.size(), "N%u", static_cast<unsigned>(k));
      break;
    default:
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(k * 13 + i * 7 + 1);
      break;
  }
  return v;
}

// The cells of a program, as the settings views hold them after a read.
template <class Codifica, class Decodifica>
std::vector<uint8_t> Canonica(std::vector<uint8_t> celdas, Codifica codifica, Decodifica decodifica,
                              std::vector<uint8_t>* programa) {
  EXPECT_TRUE(codifica(celdas, programa));
  std::vector<uint8_t> leidas(celdas.size());
  EXPECT_TRUE(decodifica(leidas, *programa));
  return leidas;
}

TEST_F(TextoPR3, TheSampleDeviceSettingsAndLogicGoThroughTheTextAndBack) {
  Abre(kPerfilMuestra);
  std::vector<Valor> valores;
  uint32_t k = 0;
  for (const DEF_AJUSTE& d : p30().tablas().Ajustesequipo.v) {
    if (d.TipoAjuste != claves_p30::TPAJNORMAL) continue;
    for (int tabla = 0; tabla < 2; ++tabla) {
      valores.push_back({"SG" + std::to_string(tabla) + "\\" + d.NombreAjuste, ValorPrueba(d, ++k)});
    }
  }
  const std::size_t n_ajustes = valores.size();
  ASSERT_GT(n_ajustes, 150u);

  using Celdas = std::span<uint8_t>;
  using Programa = std::span<const uint8_t>;
  std::vector<uint8_t> programas[4];
  std::vector<uint8_t> entradas(kTamLogicaEntradas);
  prueba::Entrada(entradas, 0, {0x000101, 0x000102});
  prueba::Entrada(entradas, 5, {0x010203});
  entradas = Canonica(entradas, CodificaLogicaEntradas, DecodificaLogicaEntradas, &programas[0]);
  std::vector<uint8_t> salidas(kTamLogicaSalidas);
  prueba::Lista(salidas, 2, 1, {0x10, 0x11});
  prueba::Lista(salidas, 2, 2, {0x20, 0x21, 0x22});
  prueba::Modo(salidas, 2, 1);
  prueba::Retardo(salidas, 2, 0.5f);
  salidas = Canonica(salidas, CodificaLogicaSalidas, DecodificaLogicaSalidas, &programas[1]);
  std::vector<uint8_t> leds1(kTamLogicaLeds);
  prueba::Lista(leds1, 0, 1, {0x30});
  prueba::TemporizadorLed(leds1, 0);
  leds1 = Canonica(
      leds1, [](Celdas c, std::vector<uint8_t>* p) { return CodificaLogicaLeds(c, p, kSalidaLeds1); },
      [](Celdas c, Programa p) { return DecodificaLogicaLeds(c, p, kSalidaLeds1, kUltimaFinalLeds1); }, &programas[2]);
  std::vector<uint8_t> leds2(kTamLogicaLeds);
  prueba::Lista(leds2, 1, 2, {0x31, 0x32});
  leds2 = Canonica(
      leds2, [](Celdas c, std::vector<uint8_t>* p) { return CodificaLogicaLeds(c, p, kSalidaLeds2); },
      [](Celdas c, Programa p) { return DecodificaLogicaLeds(c, p, kSalidaLeds2, kUltimaFinalLeds2); }, &programas[3]);
  std::vector<uint8_t> conf_entradas(38);
  std::vector<uint8_t> conf_salidas(14);
  for (std::size_t i = 0; i < conf_entradas.size(); ++i) conf_entradas[i] = static_cast<uint8_t>(i + 1);
  for (std::size_t i = 0; i < conf_salidas.size(); ++i) conf_salidas[i] = static_cast<uint8_t>(0xF0 - i);
  valores.push_back({"LOG_ENTRADAS", entradas});
  valores.push_back({"LOG_SALIDAS", salidas});
  valores.push_back({"LOG_LEDS_1", leds1});
  valores.push_back({"LOG_LEDS_2", leds2});
  valores.push_back({"CONF_ENTRADAS", conf_entradas});
  valores.push_back({"CONF_SALIDAS_LEDS", conf_salidas});

  CIdentificadorAjustes lista;
  Llena(lista, valores);
  const std::string path = Ruta("LPDF7200.pr3");
  ASSERT_TRUE(p30().VuelcaAjustes(lista, path.c_str(), true));
  for (int32_t i = 0; i < lista.numeroajustes; ++i) EXPECT_EQ(lista.DatosAjuste[i].Ajuste.valido, 1) << lista.Nombre(i);
  // One line a setting (none shares a slot here) and one a block.
  const std::string texto = prueba::LeeFichero(path);
  EXPECT_EQ(texto.rfind(std::to_string(valores.size()) + " # num items \r\n"), 2u);
  EXPECT_NE(texto.find("\r\n   0, 0,   0,   0,  33,  38, 0102030405"), std::string::npos);

  CIdentificadorAjustes leida;
  std::vector<std::string> nombres;
  for (const Valor& v : valores) nombres.push_back(v.nombre);
  LlenaNombres(leida, nombres);
  ASSERT_TRUE(p30().LeeFicheroAjustes(leida, path.c_str()));
  for (std::size_t i = 0; i < valores.size(); ++i) {
    SCOPED_TRACE(valores[i].nombre);
    const CDatoAjuste& d = leida.DatosAjuste[i].Ajuste;
    ASSERT_EQ(d.valido, 1);
    EXPECT_EQ(std::vector<uint8_t>(d.datos, d.datos + d.tamanio), valores[i].bytes);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  // The logic read back is the same program.
  std::vector<uint8_t> programa;
  std::vector<uint8_t> celdas(leida.DatosAjuste[n_ajustes].Ajuste.datos,
                              leida.DatosAjuste[n_ajustes].Ajuste.datos + kTamLogicaEntradas);
  ASSERT_TRUE(CodificaLogicaEntradas(celdas, &programa));
  EXPECT_EQ(programa, programas[0]);
  celdas.assign(leida.DatosAjuste[n_ajustes + 1].Ajuste.datos,
                leida.DatosAjuste[n_ajustes + 1].Ajuste.datos + kTamLogicaSalidas);
  ASSERT_TRUE(CodificaLogicaSalidas(celdas, &programa));
  EXPECT_EQ(programa, programas[1]);
  celdas.assign(leida.DatosAjuste[n_ajustes + 3].Ajuste.datos,
                leida.DatosAjuste[n_ajustes + 3].Ajuste.datos + kTamLogicaLeds);
  ASSERT_TRUE(CodificaLogicaLeds(celdas, &programa, kSalidaLeds2));
  EXPECT_EQ(programa, programas[3]);
}

}  // namespace

}  // namespace SETARA_ID_UNICO
