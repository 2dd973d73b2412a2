// The device's states read end to end against the test relay: the state
// image asked block by block (only the blocks the items lie in), the active
// table by ASDU 69, the bit-array conversions, and the items the image does
// not hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/conversiones.h"
#include "protocol/estados_p30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";

// The sample device's state image (data/rele/LPDF7200.txt, ASDU 225 INF 0).
const std::vector<uint8_t> kImagenMuestra = Bytes(
    "00 40 ce 43 00 80 cc 43 00 a0 cf 43 00 00 60 40 00 0c f8 47 00 a8 f7 47 00 a2 f8 47 66 66 18 43 cd cc b8 c1 "
    "3d 0a 48 42 00 00 00 00 00 01 00 00 00 00 00 01 00 01 00 11 00 04 00 55 d1 1a 09 2e 03 18 10 0e");

// The sample profile's state items: where each lies in the image and how
// its device value reads. The actions' echoes follow them, in a block of
// their own.
enum class Forma { real, bit, ui16, hora };
struct ItemMuestra {
  const char* nombre;
  int posicion;
  Forma forma;
};
const ItemMuestra kItemsMuestra[] = {
    {"IA", 0, Forma::real},          {"IB", 4, Forma::real},           {"IC", 8, Forma::real},
    {"IN", 12, Forma::real},         {"VA", 16, Forma::real},          {"VB", 20, Forma::real},
    {"VC", 24, Forma::real},         {"P", 28, Forma::real},           {"Q", 32, Forma::real},
    {"FREC", 36, Forma::real},       {"ANG_VA", 40, Forma::real},      {"DISP_21", 44, Forma::bit},
    {"DISP_51", 45, Forma::bit},     {"DISP_51N", 46, Forma::bit},     {"DISP_67N", 47, Forma::bit},
    {"DISP_27", 48, Forma::bit},     {"DISP_59", 49, Forma::bit},      {"DISP_81", 50, Forma::bit},
    {"EQ_LISTO", 51, Forma::bit},    {"R79_EN_CICLO", 52, Forma::bit}, {"EST_79", 53, Forma::ui16},
    {"N_DISPAROS", 55, Forma::ui16}, {"N_REENGANCHES", 57, Forma::ui16}, {"ULT_DISP", 59, Forma::hora},
    {"T_ULT_REENG", 66, Forma::ui16},
};

constexpr std::size_t kEcosMuestra = 5;  // ECO_LEDS ... ECO_HORA
constexpr std::size_t kUsuarioMuestra = 5;  // the sample configuration's USR_S, USR_E1 ... USR_E4
constexpr std::size_t kVistasMuestra = 21;  // the status views' states, in a block of their own (INF 4)

std::vector<std::string> NombresMuestra() {
  std::vector<std::string> v;
  for (const ItemMuestra& i : kItemsMuestra) v.emplace_back(i.nombre);
  return v;
}

const ItemMuestra* ItemDe(const std::string& nombre) {
  for (const ItemMuestra& i : kItemsMuestra) {
    if (nombre == i.nombre) return &i;
  }
  return nullptr;
}

// The state items this test adds to the profile: the active table, bit-array
// items over the nine bit octets (element 11 starts at octet 44, so offset
// 8 k is octet 44 + k), and items the image cannot hold.
const char* const kItemsAnadidos[] = {
    "\"TABLA_ACT\",INT,UI8,TPESTABLA,0,NULL,\"\"",
    "\"OR_0\",BIT,BS8ARRAY,TPESNORMAL,0,11,0,ORLOGICO,\"0,3\"",
    "\"OR_1\",BIT,BS8ARRAY,TPESNORMAL,0,11,8,ORLOGICO,\"0,3\"",
    "\"OR_2\",BIT,BS8ARRAY,TPESNORMAL,0,11,16,ORLOGICO,\"0,3\"",
    "\"OR_3\",BIT,BS8ARRAY,TPESNORMAL,0,11,24,ORLOGICO,\"0,3\"",
    "\"OR_4\",BIT,BS8ARRAY,TPESNORMAL,0,11,32,ORLOGICO,\"0,3\"",
    "\"OR_5\",BIT,BS8ARRAY,TPESNORMAL,0,11,40,ORLOGICO,\"0,3\"",
    "\"BIT_6\",BIT,BS8ARRAY,TPESNORMAL,0,11,51,NULL,\"\"",
    "\"MOVIDO_A\",INT,BS32ARRAY,TPESNORMAL,0,11,48,BITMOVE,\"x,0,0,1,3\"",
    "\"MOVIDO_B\",INT,BS32ARRAY,TPESNORMAL,0,11,56,BITMOVE,\"x,0,0,1,3\"",
    "\"MOVIDO_MAL\",INT,BS32ARRAY,TPESNORMAL,0,11,0,BITMOVE,\"x,32,0\"",
    "\"FUERA_UI16\",INT,UI16,TPESNORMAL,0,24,1,NULL,\"\"",
    "\"FUERA_NEG\",FLOAT,R32IEEESTD754,TPESNORMAL,0,0,-4,NULL,\"\"",
    "\"FUERA_OR\",BIT,BS8ARRAY,TPESNORMAL,0,24,0,ORLOGICO,\"0,200\"",
    "\"FUERA_BM\",INT,BS32ARRAY,TPESNORMAL,0,24,0,BITMOVE,\"x,0,100\"",
    "\"LEJOS\",INT,UI16,TPESNORMAL,0,0,5000,NULL,\"\"",
    "\"CONV_MAL\",HORA,UI16,TPESNORMAL,0,20,0,NULL,\"\"",
    // Octets 43 and 44: the end of the first block and the start of the second.
    "\"A_CABALLO\",INT,UI16,TPESNORMAL,0,10,3,NULL,\"\"",
    // Bits of octet 44 (second block) and octet 59 (third block).
    "\"OR_LEJOS\",BIT,BS8ARRAY,TPESNORMAL,0,11,0,ORLOGICO,\"0,120\"",
};

// The image of this test's device: the sample's, with chosen bit octets.
std::vector<uint8_t> ImagenPrueba() {
  std::vector<uint8_t> v = kImagenMuestra;
  const std::vector<uint8_t> bits = Bytes("00 01 08 09 06 f6 08 01 00");
  std::copy(bits.begin(), bits.end(), v.begin() + 44);
  return v;
}

std::string Cambia(std::string texto, const std::string& de, const std::string& a) {
  const std::size_t p = texto.find(de);
  EXPECT_NE(p, std::string::npos) << de;
  if (p != std::string::npos) texto.replace(p, de.size(), a);
  return texto;
}

constexpr const char* kSeccionMuestra =
    "[{INFOESTADOP30]\r\n4\r\n225,20,160,0,1,0,68,0,0\r\n225,20,160,4,1,0,45,0,0\r\n225,20,160,2,1,0,11,0,0\r\n"
    "225,20,160,3,1,0,8,0,0\r\n"
    "[}INFOESTADOP30]";
// Three blocks by three ASDUs, 44 + 15 + 9 = 68 octets.
constexpr const char* kSeccionTres =
    "[{INFOESTADOP30]\r\n3\r\n225,20,160,5,1,0,44,0,0\r\n127,20,254,6,1,0,15,0,0\r\n227,20,254,7,1,0,9,0,3\r\n"
    "[}INFOESTADOP30]";

std::string Valores(int tipo, int inf, int parametro, const std::vector<uint8_t>& octetos) {
  return "valores " + std::to_string(tipo) + " " + std::to_string(inf) + " " + std::to_string(parametro) + " 1 " +
         Hex(octetos) + "\n";
}
std::vector<uint8_t> Tramo(const std::vector<uint8_t>& v, std::size_t desde, std::size_t n) {
  return std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(desde),
                              v.begin() + static_cast<std::ptrdiff_t>(desde + n));
}

class EstadosP30 : public prueba::EquipoRele {
 protected:
  // A copy of the sample profile with this test's items and the section of
  // state blocks given.
  std::string Perfil(const std::string& seccion) {
    std::string t = prueba::LeeFichero(kPerfilMuestra);
    std::string anadidos;
    for (const char* l : kItemsAnadidos) anadidos += std::string(l) + "\r\n";
    const std::string ultimo = "\"T_ULT_REENG\",INT,UI16,TPESNORMAL,24,24,0x0000,NULL,\"T_ULT_REENG\"\r\n";
    t = Cambia(t, ultimo, ultimo + anadidos);
    t = Cambia(t, "# estados del equipo\r\n57\r\n",
               "# estados del equipo\r\n" + std::to_string(57 + std::size(kItemsAnadidos)) + "\r\n");
    t = Cambia(t, kSeccionMuestra, seccion);
    const std::string path = (dir() / "LPDF7200_estados.prp").string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  // The relay plays the description; the boxes of the set-up are not the
  // states'.
  void Inicia(const std::string& descripcion, const std::string& perfil,
              prueba::ReleProceso::Linea linea = prueba::ReleProceso::Linea::TcpPrefijo) {
    Arranca(descripcion, perfil, "", linea);
    host().Clear();
  }

  // The device of three blocks; `lineas` go after its values.
  void ArrancaTresBloques(const std::string& lineas = "",
                          prueba::ReleProceso::Linea linea = prueba::ReleProceso::Linea::TcpPrefijo) {
    const std::vector<uint8_t> img = ImagenPrueba();
    const std::string perfil = Perfil(kSeccionTres);
    Inicia(Descripcion(perfil, "tabla_activa 2\n" + Valores(225, 5, 0, Tramo(img, 0, 44)) +
                                    Valores(127, 6, 0, Tramo(img, 44, 15)) + Valores(227, 7, 3, Tramo(img, 59, 9)) +
                                   lineas),
           perfil, linea);
  }

  // A list of names, each with valido 1 as the transfer hands it over.
  void Lista(CIdentificadorAjustes& lista, const std::vector<std::string>& nombres) {
    ASSERT_TRUE(lista.Inicializa(static_cast<int32_t>(nombres.size())));
    for (std::size_t i = 0; i < nombres.size(); ++i) {
      std::snprintf(lista.Nombre(static_cast<int32_t>(i)), CIdentificadorAjustes::kTamNombre, "%s", nombres[i].c_str());
      lista.DatosAjuste[i].Ajuste.valido = 1;
    }
    lista.numeroajustes = static_cast<int32_t>(nombres.size());
  }

  std::vector<std::string> Pedidos() {
    std::vector<std::string> v;
    for (const auto& a : AsdusRecibidos()) v.push_back(Hex(a));
    return v;
  }

  // The sample item's local value as this test reads the image itself.
  void CompruebaMuestra(const CDatoAjuste& dato, const std::string& nombre, const std::vector<uint8_t>& img) {
    SCOPED_TRACE(nombre);
    const ItemMuestra* item = ItemDe(nombre);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(dato.valido, 1);
    ASSERT_NE(dato.datos, nullptr);
    const uint8_t* p = img.data() + item->posicion;
    switch (item->forma) {
      case Forma::real:
        ASSERT_EQ(dato.tamanio, 4);
        EXPECT_EQ(Hex(dato.datos, 4), Hex(p, 4));
        break;
      case Forma::bit:
        ASSERT_GE(dato.tamanio, 1);
        EXPECT_EQ(dato.datos[0], p[0] != 0 ? 1 : 0);
        break;
      case Forma::ui16: {
        ASSERT_EQ(dato.tamanio, 4);
        uint32_t v;
        std::memcpy(&v, dato.datos, 4);
        EXPECT_EQ(v, static_cast<uint32_t>(p[0] | (p[1] << 8)));
        break;
      }
      case Forma::hora: {
        DEF_AJUSTE info;
        ASSERT_TRUE(p30().GetAjusteInfo(nombre.c_str(), &info, __FILE__, __LINE__));
        std::vector<uint8_t> octetos(p, p + 7);
        CDatoAjuste remoto, local;
        remoto.Apunta(octetos.data(), 7, ID_CP56TIME2A);
        ASSERT_TRUE(ConvertirRemoto2Local(&local, &remoto, info));
        ASSERT_EQ(dato.tamanio, local.tamanio);
        EXPECT_EQ(Hex(dato.datos, static_cast<std::size_t>(dato.tamanio)),
                  Hex(local.datos, static_cast<std::size_t>(local.tamanio)));
        break;
      }
    }
  }

  uint32_t Entero(const CDatoAjuste& dato) {
    uint32_t v = 0xFFFFFFFFu;
    if (dato.datos != nullptr && dato.tamanio == 4) std::memcpy(&v, dato.datos, 4);
    return v;
  }
};

TEST_F(EstadosP30, TheSampleDeviceGivesEveryStateInItsOneBlock) {
  ASSERT_NO_FATAL_FAILURE(Inicia(prueba::kDirDatos + "/rele/LPDF7200.txt", kPerfilMuestra));
  // The image's items, the actions' echoes, the configuration's states and
  // the active table's echo.
  ASSERT_EQ(p30().tablas().Estadosequipo.v.size(),
            std::size(kItemsMuestra) + kVistasMuestra + kEcosMuestra + kUsuarioMuestra + 1);
  CIdentificadorAjustes lista;
  Lista(lista, NombresMuestra());
  ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"e1 81 14 01 a0 00"});
  for (int32_t i = 0; i < lista.numeroajustes; ++i) CompruebaMuestra(lista.DatosAjuste[i].Ajuste, lista.Nombre(i), kImagenMuestra);
  EXPECT_TRUE(TextosCajas().empty());
}

// Each list asks exactly the blocks its items lie in, in block order, and
// the active table only for a table item.
TEST_F(EstadosP30, OnlyTheBlocksOfTheListedItemsAreAsked) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  const std::string b1 = "e1 81 14 01 a0 05", b2 = "7f 81 14 01 fe 06", b3 = "e3 81 14 01 fe 07 03";
  const std::string tabla = "45 81 45 01 ff 00";
  struct Caso {
    std::vector<std::string> nombres;
    std::vector<std::string> pedidos;
  };
  const Caso casos[] = {
      {NombresMuestra(), {b1, b2, b3}},
      {{"ULT_DISP"}, {b3}},
      {{"T_ULT_REENG", "IC"}, {b1, b3}},
      {{"EST_79", "R79_EN_CICLO"}, {b2}},
      {{"TABLA_ACT"}, {tabla}},
      {{"TABLA_ACT", "ULT_DISP"}, {b3, tabla}},
  };
  const std::vector<uint8_t> img = ImagenPrueba();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombres.front() + " ...");
    CIdentificadorAjustes lista;
    Lista(lista, c.nombres);
    ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
    EXPECT_EQ(Pedidos(), c.pedidos);
    for (int32_t i = 0; i < lista.numeroajustes; ++i) {
      const std::string nombre = lista.Nombre(i);
      if (nombre == "TABLA_ACT") {
        EXPECT_EQ(lista.DatosAjuste[i].Ajuste.valido, 1);
        EXPECT_EQ(Entero(lista.DatosAjuste[i].Ajuste), 2u);
      } else {
        CompruebaMuestra(lista.DatosAjuste[i].Ajuste, nombre, img);
      }
    }
  }
  EXPECT_TRUE(TextosCajas().empty());
}

TEST_F(EstadosP30, TheBlocksNotAskedAreZeroInTheImage) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  CIdentificadorAjustes lista;
  Lista(lista, {"ULT_DISP"});
  IMAGEN_ESTADO imagen;
  int error = -1;
  ASSERT_TRUE(p30().PideValoresAjustes(1, lista, &imagen, &error));
  EXPECT_EQ(error, 0);
  std::vector<uint8_t> esperada(59, 0);
  const std::vector<uint8_t> b3 = Tramo(ImagenPrueba(), 59, 9);
  esperada.insert(esperada.end(), b3.begin(), b3.end());
  EXPECT_EQ(Hex(imagen.octetos), Hex(esperada));
  std::vector<uint8_t> recibido(59, 0);
  recibido.resize(68, 1);
  EXPECT_EQ(imagen.recibido, recibido);
  std::vector<BLOQUE_ESTADO_P30> bloques = p30().tablas().bloques_estado;
  ASSERT_EQ(bloques.size(), 3u);
  EXPECT_EQ(bloques[0].inicio, 0);
  EXPECT_EQ(bloques[1].inicio, 44);
  EXPECT_EQ(bloques[2].inicio, 59);
  EXPECT_EQ(bloques[0].pedido + bloques[1].pedido + bloques[2].pedido, 1);
  EXPECT_EQ(bloques[2].pedido, 1);
}

// The second block comes back with 10 of its 15 octets: they are copied and
// delivered; the items in the five missing octets are refused with code 20.
TEST_F(EstadosP30, AShortBlockDeliversWhatArrivedAndRefusesTheItemsItLacks) {
  const std::vector<uint8_t> img = ImagenPrueba();
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  Orden("acorta 1 1 5");
  CIdentificadorAjustes lista;
  Lista(lista, NombresMuestra());
  IMAGEN_ESTADO imagen;
  int error = -1;
  ASSERT_TRUE(p30().PideValoresAjustes(1, lista, &imagen, &error));
  ASSERT_EQ(TextosCajas().size(), 1u);
  EXPECT_NE(TextosCajas()[0].find("longitudes[i] == (UINT)les"), std::string::npos) << TextosCajas()[0];
  std::vector<uint8_t> esperada = img;
  std::fill(esperada.begin() + 54, esperada.begin() + 59, 0xAA);
  EXPECT_EQ(Hex(imagen.octetos), Hex(esperada));
  AsdusRecibidos();

  Orden("acorta 1 1 5");  // short again for the read of the states
  EXPECT_FALSE(p30().PideEstados(1, lista, 1));
  for (int32_t i = 0; i < lista.numeroajustes; ++i) {
    const std::string nombre = lista.Nombre(i);
    const int posicion = ItemDe(nombre)->posicion;
    if (posicion >= 53 && posicion < 59) {
      EXPECT_EQ(lista.DatosAjuste[i].Ajuste.valido, 0) << nombre;
    } else {
      CompruebaMuestra(lista.DatosAjuste[i].Ajuste, nombre, img);
    }
  }
  ERROR_P30 e;
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_PETICION_ESTADO);
  EXPECT_EQ(std::string(e.texto).rfind("N_REENGANCHES, (Lin=", 0), 0u) << e.texto;
  EXPECT_EQ(e.valor, VALOR_ESTADO_NO_RECIBIDO);
  EXPECT_EQ(e.detalle[0], 0);
  EXPECT_EQ(e.detalle[1], 57);
  EXPECT_EQ(e.detalle[2], 68);
}

// Octets 44 to 51 of the image are 00 01 08 09 06 f6 08 01.
TEST_F(EstadosP30, BitArrayItemsReadTheirBitsByTheirConversion) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  struct Caso {
    const char* nombre;
    uint32_t valor;
  };
  const Caso casos[] = {
      {"OR_0", 0}, {"OR_1", 1}, {"OR_2", 1}, {"OR_3", 1}, {"OR_4", 0}, {"OR_5", 0},
      {"BIT_6", 1},  // bit 3 of octet 50
      {"MOVIDO_A", 2}, {"MOVIDO_B", 1},
  };
  std::vector<std::string> nombres;
  for (const Caso& c : casos) nombres.emplace_back(c.nombre);
  CIdentificadorAjustes lista;
  Lista(lista, nombres);
  ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"7f 81 14 01 fe 06"});
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nombre);
    const CDatoAjuste& d = lista.DatosAjuste[i].Ajuste;
    ASSERT_EQ(d.valido, 1);
    ASSERT_NE(d.datos, nullptr);
    if (d.tamanio == 4) {
      EXPECT_EQ(Entero(d), casos[i].valor);
    } else {
      ASSERT_GE(d.tamanio, 1);
      EXPECT_EQ(d.datos[0], casos[i].valor);
    }
  }
}

// An item whose octets or bits lie in two blocks asks both.
TEST_F(EstadosP30, AnItemAcrossTwoBlocksAsksBoth) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  const std::vector<uint8_t> img = ImagenPrueba();
  struct Caso {
    const char* nombre;
    std::vector<std::string> pedidos;
    uint32_t valor;
  };
  const Caso casos[] = {
      {"A_CABALLO", {"e1 81 14 01 a0 05", "7f 81 14 01 fe 06"}, static_cast<uint32_t>(img[43] | (img[44] << 8))},
      {"OR_LEJOS", {"7f 81 14 01 fe 06", "e3 81 14 01 fe 07 03"}, 1},  // octet 44 is 00, octet 59 is 55
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    CIdentificadorAjustes lista;
    Lista(lista, {c.nombre});
    ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
    EXPECT_EQ(Pedidos(), c.pedidos);
    const CDatoAjuste& d = lista.DatosAjuste[0].Ajuste;
    ASSERT_EQ(d.valido, 1);
    ASSERT_NE(d.datos, nullptr);
    EXPECT_EQ(d.tamanio == 4 ? Entero(d) : d.datos[0], c.valor);
  }
}

// Items reaching before or past the 68-octet image, a bit move to a bit the
// value lacks, and a value that does not convert: refused one by one, with
// their code, and nothing read outside the image.
TEST_F(EstadosP30, ItemsTheImageCannotHoldAreRefused) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  struct Caso {
    const char* nombre;
    int codigo;
    int valor;
    int detalle[3];
    const char* asercion;
  };
  const Caso casos[] = {
      {"FUERA_UI16", ERR_PETICION_ESTADO, VALOR_ESTADO_FUERA_DE_IMAGEN, {0, 68, 68}, nullptr},
      {"FUERA_NEG", ERR_PETICION_ESTADO, VALOR_ESTADO_FUERA_DE_IMAGEN, {0, -4, 68}, nullptr},
      {"FUERA_OR", ERR_PETICION_ESTADO, VALOR_ESTADO_FUERA_DE_IMAGEN, {0, 91, 68}, nullptr},
      {"FUERA_BM", ERR_PETICION_ESTADO, VALOR_ESTADO_FUERA_DE_IMAGEN, {0, 78, 68}, nullptr},
      {"LEJOS", ERR_PETICION_ESTADO, VALOR_ESTADO_FUERA_DE_IMAGEN, {0, 5000, 68}, "offset < 4 * 1024"},
      {"MOVIDO_MAL", ERR_ERROR_REMOTO2LOCAL, 1, {ID_INT, ID_BSARRAY, 0}, nullptr},
      {"CONV_MAL", ERR_ERROR_REMOTO2LOCAL, 0, {ID_HORA, ID_UI16, 0}, "FALSE"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    host().Clear();
    LimpiaErrorP30();
    CIdentificadorAjustes lista;
    Lista(lista, {c.nombre, "IA"});
    EXPECT_FALSE(p30().PideEstados(1, lista, 1));
    EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 0);
    CompruebaMuestra(lista.DatosAjuste[1].Ajuste, "IA", ImagenPrueba());
    ERROR_P30 e;
    EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), c.codigo);
    EXPECT_EQ(std::string(e.texto).rfind(std::string(c.nombre) + ", (Lin=", 0), 0u) << e.texto;
    EXPECT_EQ(e.valor, c.valor);
    EXPECT_EQ(e.detalle[0], c.detalle[0]);
    EXPECT_EQ(e.detalle[1], c.detalle[1]);
    EXPECT_EQ(e.detalle[2], c.detalle[2]);
    if (c.asercion == nullptr) {
      EXPECT_TRUE(TextosCajas().empty());
    } else {
      ASSERT_EQ(TextosCajas().size(), 1u);
      EXPECT_NE(TextosCajas()[0].find(c.asercion), std::string::npos) << TextosCajas()[0];
    }
  }
}

TEST_F(EstadosP30, AnUnknownNameIsReportedOnceAndTheOthersAreRead) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  CIdentificadorAjustes lista;
  Lista(lista, {"IA", "NO_EXISTE", "ULT_DISP"});
  EXPECT_FALSE(p30().PideEstados(1, lista, 1));
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{"e1 81 14 01 a0 05", "e3 81 14 01 fe 07 03"}));
  CompruebaMuestra(lista.DatosAjuste[0].Ajuste, "IA", ImagenPrueba());
  EXPECT_EQ(lista.DatosAjuste[1].Ajuste.valido, 0);
  CompruebaMuestra(lista.DatosAjuste[2].Ajuste, "ULT_DISP", ImagenPrueba());
  ERROR_P30 e;
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_ESTADOPEDIDO_NO_ENCONTRADO);
  EXPECT_EQ(std::string(e.texto).rfind("ERR_ESTADOPEDIDO_NO_ENCONTRADO, (Lin=", 0), 0u) << e.texto;
  int cajas_nombre = 0;
  for (const std::string& t : TextosCajas()) cajas_nombre += t.find("GetAjusteInfo falla: NO_EXISTE") != std::string::npos;
  EXPECT_EQ(cajas_nombre, 1);
}

// A block whose expected length no answer can have (negative, or over the
// 16-bit length of an answer) cannot be laid out: the read fails with code
// 20 before anything is asked.
TEST_F(EstadosP30, ABlockOfImpossibleLengthFailsBeforeAnyRequest) {
  for (const char* les : {"-1", "65536"}) {
    SCOPED_TRACE(les);
    host().Clear();
    LimpiaErrorP30();
    const std::string perfil =
        Perfil(std::string("[{INFOESTADOP30]\r\n2\r\n225,20,160,5,1,0,44,0,0\r\n127,20,254,6,1,0,") + les +
               ",0,0\r\n[}INFOESTADOP30]");
    SESION_INT sesion;
    PAR_EQ equipo;
    CProtocoloP30 p;
    ASSERT_TRUE(p.AbreConexion(&sesion, &equipo, perfil.c_str(), "", 16385, 2, 2049, 4, 0, nullptr, 0, nullptr))
        << ObtenErrorP30()->texto;
    host().Clear();
    CIdentificadorAjustes lista;
    Lista(lista, {"IA", "EQ_LISTO"});
    EXPECT_FALSE(p.PideEstados(1, lista, 1));
    ERROR_P30 e;
    EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_PETICION_ESTADO);
    EXPECT_EQ(e.detalle[0], 0);
    EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 0);
    EXPECT_EQ(lista.DatosAjuste[1].Ajuste.valido, 0);
    ASSERT_EQ(TextosCajas().size(), 1u);
    EXPECT_NE(TextosCajas()[0].find("les >= 0 && les <= 65535"), std::string::npos) << TextosCajas()[0];
  }
}

TEST_F(EstadosP30, ASettingsSendReadsNoState) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  CIdentificadorAjustes lista;
  Lista(lista, {"IA", "TABLA_ACT"});
  EXPECT_FALSE(p30().PideEstados(1, lista, 0));
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 1);
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(nullptr), ERR_TAREA_NO_COMPLETADA);
}

// A device that does not answer leaves code 1 and delivers nothing, whether
// it was the image or the active table that went unanswered.
TEST_F(EstadosP30, ASilentDeviceEndsTheReadWithCodeOne) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  for (const std::vector<std::string>& nombres :
       {NombresMuestra(), std::vector<std::string>{"TABLA_ACT"}, std::vector<std::string>{"TABLA_ACT", "IA"}}) {
    SCOPED_TRACE(nombres.front());
    LimpiaErrorP30();
    Orden("silencio 1000");
    CIdentificadorAjustes lista;
    Lista(lista, nombres);
    EXPECT_FALSE(p30().PideEstados(1, lista, 1));
    EXPECT_EQ(CProtocoloP30::ObtenUltimoError(nullptr), ERR_NOCONEXION);
    for (int32_t i = 0; i < lista.numeroajustes; ++i) EXPECT_EQ(lista.DatosAjuste[i].Ajuste.valido, 0) << i;
    Orden("silencio 0");
  }
}

// An active table the service refuses (above 16) fails that item with code
// 21 and the service's code; the others are read.
TEST_F(EstadosP30, ARefusedActiveTableFailsOnlyItsItem) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  Orden("tablaactiva 1 20");
  CIdentificadorAjustes lista;
  Lista(lista, {"TABLA_ACT", "IA"});
  EXPECT_FALSE(p30().PideEstados(1, lista, 1));
  EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 0);
  CompruebaMuestra(lista.DatosAjuste[1].Ajuste, "IA", ImagenPrueba());
  ERROR_P30 e;
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_PETICION_ESTADO_TABLA);
  EXPECT_EQ(e.detalle[0], ERR_TABLA_ACTIVA_FUERA_DE_RANGO);
  EXPECT_EQ(std::string(e.texto).rfind("ERR_PETICION_ESTADO_TABLA, (Lin=", 0), 0u) << e.texto;
}

// A block request that fails while the device answers (busy through every
// try) fails the whole read with code 20 and the service's error 0; no item
// is delivered.
TEST_F(EstadosP30, AFailedBlockRequestFailsTheReadWithCodeTwenty) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques());
  Orden("ocupadoequipo 1 1000");
  CIdentificadorAjustes lista;
  Lista(lista, {"IA", "ULT_DISP"});
  EXPECT_FALSE(p30().PideEstados(1, lista, 1));
  ERROR_P30 e;
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(&e), ERR_PETICION_ESTADO);
  EXPECT_EQ(e.detalle[0], 0);
  EXPECT_EQ(lista.DatosAjuste[0].Ajuste.valido, 0);
  EXPECT_EQ(lista.DatosAjuste[1].Ajuste.valido, 0);
}

TEST_F(EstadosP30, ThreeBlocksOverThePseudoTerminal) {
  ASSERT_NO_FATAL_FAILURE(ArrancaTresBloques("", prueba::ReleProceso::Linea::Pty));
  CIdentificadorAjustes lista;
  Lista(lista, NombresMuestra());
  ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
  EXPECT_EQ(TiposRecibidos(), (std::vector<int>{225, 127, 227}));
  for (int32_t i = 0; i < lista.numeroajustes; ++i) CompruebaMuestra(lista.DatosAjuste[i].Ajuste, lista.Nombre(i), ImagenPrueba());
}

// A profile without state blocks (a count of 0, an empty section, no
// section; a section of only a line break is a profile format error) reads the whole image by one ASDU 225, COT 129, FUN 254, INF 0.
class EstadosSinBloques : public EstadosP30, public ::testing::WithParamInterface<const char*> {};

TEST_P(EstadosSinBloques, OneRequestReadsTheWholeImage) {
  const std::string perfil = Perfil(GetParam());
  const std::vector<uint8_t> img = ImagenPrueba();
  ASSERT_NO_FATAL_FAILURE(Inicia(Descripcion(perfil, "valores 225 0 0 25 " + Hex(img) + "\n"), perfil));
  EXPECT_TRUE(p30().tablas().bloques_estado.empty());
  CIdentificadorAjustes lista;
  std::vector<std::string> nombres = NombresMuestra();
  nombres.push_back("OR_2");
  Lista(lista, nombres);
  ASSERT_TRUE(p30().PideEstados(1, lista, 1)) << ObtenErrorP30()->texto;
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"e1 81 81 01 fe 00"});
  for (int32_t i = 0; i + 1 < lista.numeroajustes; ++i) CompruebaMuestra(lista.DatosAjuste[i].Ajuste, lista.Nombre(i), img);
  EXPECT_EQ(lista.DatosAjuste[25].Ajuste.valido, 1);
  EXPECT_EQ(lista.DatosAjuste[25].Ajuste.datos[0], 1);

  // Past the answer's length nothing is read.
  CIdentificadorAjustes fuera;
  Lista(fuera, {"FUERA_UI16"});
  EXPECT_FALSE(p30().PideEstados(1, fuera, 1));
  EXPECT_EQ(fuera.DatosAjuste[0].Ajuste.valido, 0);
  EXPECT_EQ(CProtocoloP30::ObtenUltimoError(nullptr), ERR_PETICION_ESTADO);
}

INSTANTIATE_TEST_SUITE_P(Secciones, EstadosSinBloques,
                         ::testing::Values("[{INFOESTADOP30]\r\n0\r\n[}INFOESTADOP30]",
                                           "[{INFOESTADOP30][}INFOESTADOP30]", ""));

}  // namespace

}  // namespace SETARA_ID_UNICO
