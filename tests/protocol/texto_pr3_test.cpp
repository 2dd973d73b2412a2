// The settings text written from named values and read back into them, on
// the test profile of data/pruebas (every device type of a settings set) and
// on the sample profile LPDF7200.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "platform/text_encoding.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "protocol/logica_p30.h"
#include "tests/protocol/celdas_logica_prueba.h"
#include "tests/support/test_support.h"

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilPruebas = std::string(SETARA_DIR_DATOS) + "/pruebas/perfil_protocolo_p30.prp";
const std::string kPerfilMuestra =
    std::string(SETARA_DIR_DATOS) + "/programdata/Vantor/Setara-DataBase/PerfilesProcome/LPDF7200.prp";

// Settings the test profile lacks: three bits of the bit string of set 1
// order 10 (plain, so that they share its slot), one with a name beyond
// ASCII, and an input configuration block whose identifier passes 255.
const char kAjustesExtra[] =
    "\"AJ_BIT3\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,3,NULL,\"\"\r\n"
    "\"AJ_BIT9\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,9,NULL,\"\"\r\n"
    "\"AÑO_BIT0\",BIT,BS16ARRAY,TPAJNORMAL,0,0,1,0,0,10,0,NULL,\"\"\r\n"
    "\"CONF_E300\",BYTE4ARRAY,BYTE4ARRAY,TPAJLOGICACONAVISO,0,0,300\r\n";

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
    cambia("\r\n20\r\n\"AJ_UI16\"", "\r\n24\r\n\"AJ_UI16\"");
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
