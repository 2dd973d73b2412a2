// Settings taken out of and written into group images built by hand, on the
// test profile of data/pruebas (every device type of a settings set).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/Procome30.h"
#include "protocol/ProtocoloP30.h"
#include "protocol/dato_ajuste.h"
#include "tests/model/arbol_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::Bytes;
using prueba::Hex;

// PerfilConjunto also reads this file as the text it rewrites, so a change to the profile's second
// set has to keep the two fragments replaced there.
const std::string kPerfilPruebas = std::string(SETARA_DIR_DATOS) + "/pruebas/perfil_protocolo_p30.prp";

// Set 1 group 0 of the test profile with two items in its first event list
// and one in its second. Start of each setting:
//    0 AJ_UI16 (2)        2 AJ_INT16 (2)          4 HAB_SUC_REGISTRO (2 + 2 x 6)
//   18 AJ_BOL (1)        19 AJ_UI8 (1)           20 AJ_UI32 (4)
//   24 AJ_SI16 (2)       26 AJ_R32 (4)           30 AJ_HORA24 (3)
//   33 AJ_HORA (7)       40 AJ_BS16 (2)          42 AJ_IP (4)
//   46 AJ_UI164 (8)      54 AJ_TEXTO (16)        70 HAB_SUC_ORDINAL (2 + 6)
//   78 AJ_MAC (6)        84 end
constexpr std::size_t kLongitudConjunto1 = 84;

// Builds the 84-octet image described above. Each octet holds 0x80 plus its own position, so a
// value read or written one place off shows up as a different number: octet 74 is 0xCA and octet
// 14 is 0x8E. The two event counts are real numbers, low octet first, because the starts of the
// later settings depend on them: with two items the first list takes 2 + 2 x 6 = 14 octets and
// AJ_BOL falls at 18.
std::vector<uint8_t> ImagenConjunto1() {
  std::vector<uint8_t> b(kLongitudConjunto1);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0x80 + i);
  b[4] = 2;  // two items
  b[5] = 0;
  b[70] = 1;  // one item
  b[71] = 0;
  return b;
}

// Overwrites octets in place from the given position. The copy does not enlarge the image, so the
// position plus the number of octets must stay within its size.
void Pon(std::vector<uint8_t>& imagen, std::size_t desde, const std::string& hex) {
  const std::vector<uint8_t> b = Bytes(hex);
  std::copy(b.begin(), b.end(), imagen.begin() + static_cast<long>(desde));
}

// Makes one group and unit entry as a reception would leave it. An entry not received has length
// -1, an empty image and recibido 0, whatever image was passed in. The length is taken before the
// image is moved out, since a moved vector no longer has a size to rely on.
GRUPO_UNIDAD_CNJ Entrada(uint8_t grupo, uint8_t unidad, std::vector<uint8_t> imagen, bool recibido = true) {
  GRUPO_UNIDAD_CNJ e;
  e.grupo = grupo;
  e.unidad = unidad;
  e.long_g_u = recibido ? static_cast<int32_t>(imagen.size()) : -1;
  e.imagen = recibido ? std::move(imagen) : std::vector<uint8_t>{};
  e.recibido = recibido ? 1 : 0;
  return e;
}

// Wraps entries into a set. ngruposUnidad is taken before the move for the same reason as in
// Entrada, and it is the count the protocol goes by, not the vector's size. It has 8 bits, so a
// set built here can have at most 255 entries.
CNJAJS Conjunto(uint8_t conjunto, std::vector<GRUPO_UNIDAD_CNJ> entradas) {
  CNJAJS c;
  c.conjunto = conjunto;
  c.ngruposUnidad = static_cast<uint8_t>(entradas.size());
  c.grupoUnidad = std::move(entradas);
  return c;
}

// The usual case: set 1 with a single received entry for group 0, unit 0.
CNJAJS Conjunto1(std::vector<uint8_t> imagen) {
  return Conjunto(1, {Entrada(0, 0, std::move(imagen))});
}

// A valid value of these bytes.
void Valor(CDatoAjuste& d, const std::string& hex) {
  // The buffer takes exactly as many octets as the text gives, so a test can hand over a value
  // that is too short. An empty text skips the copy, and valido is set last because ColocaAjuste
  // turns away a value marked 0.
  const std::vector<uint8_t> b = Bytes(hex);
  d.Reserva(static_cast<int32_t>(b.size()));
  if (!b.empty()) std::memcpy(d.datos, b.data(), b.size());
  d.valido = 1;
}

// The one-byte setting as an enumeration of two options: 0 is device 10,
// 1 is device 20.
void Enumerado(DEF_AJUSTE& d) {
  // The local side becomes a 4-octet unsigned number while the device side keeps its single octet.
  // Parametros holds a leading field and then pairs of local number and device number, so local 1
  // is written as 20, that is 0x14.
  d.IDTipoDatoLocal = ID_UIT;
  d.tamanioajusteLocal = 4;
  d.TipoConversion = CONVERSIONENUMERADA;
  std::snprintf(d.Parametros, sizeof d.Parametros, "%s", "2,0,10,1,20");
}

// Gives an empty text for a value without data. The size is tested before the cast because a
// negative one, such as the -1 of a released value, would turn into a huge length.
std::string HexDe(const CDatoAjuste& d) {
  return d.datos == nullptr || d.tamanio <= 0 ? "" : Hex(d.datos, static_cast<std::size_t>(d.tamanio));
}

// Fixture with one open connection on the profile. A test calls Abre first, since p30()
// dereferences the protocol object that opening creates, and then works on images in memory
// through ExtraeAjuste and ColocaAjuste.
class Colocacion : public prueba::PruebaConEntorno {
 protected:
  // The error record is cleared after the base set-up, so a test that reports nothing reads
  // ERR_TAREA_NO_COMPLETADA, the value the success checks compare with.
  void SetUp() override {
    PruebaConEntorno::SetUp();
    LimpiaErrorP30();
  }
  // The connection is closed before the logical device is released, because the protocol object
  // may have been given that device through AsignaLD. The KVE test has already closed its last
  // connection by then and left ld_ null, so the release is skipped.
  void TearDown() override {
    CierraConexionP30(&sesion_, &equipo_);
    if (ld_ != nullptr) LiberaLD(ld_);
    PruebaConEntorno::TearDown();
  }

  // An ASSERT in a helper returns from the helper alone: after a failed opening the calling test
  // still goes on to its next line.
  void Abre(const std::string& perfil = kPerfilPruebas) {
    ASSERT_TRUE(AbreConexionP30(&sesion_, &equipo_, perfil.c_str(), 16385, 2, 2049, 4, 0, nullptr, 0, nullptr))
        << ObtenErrorP30()->texto;
  }
  CProtocoloP30& p30() { return *equipo_.p_protocolo; }
  // Looks a setting up by name and returns its description by value, so a test can change the
  // offset, types or conversion without affecting the next lookup. It uses EXPECT because ASSERT
  // needs a function that returns void.
  DEF_AJUSTE Info(const char* nombre) {
    DEF_AJUSTE d;
    EXPECT_TRUE(p30().GetAjusteInfo(nombre, &d, "prueba", 1)) << nombre;
    return d;
  }
  // A copy of the test profile with its second set renamed (and its group).
  std::string PerfilConjunto(const std::string& conjunto, const std::string& grupo) {
    // The profile is edited as text: the set's own record and the line of the setting that refers
    // to it. Both must carry the same set and group, or the setting would point to a set the table
    // does not have. The result goes to the test's own directory.
    std::string t = prueba::LeeFichero(kPerfilPruebas);
    // Replaces the first match only and fails the test when there is none, so a changed profile is
    // noticed here and not as a strange result later.
    const auto cambia = [&](const std::string& de, const std::string& a) {
      const std::size_t p = t.find(de);
      ASSERT_NE(p, std::string::npos) << de;
      t.replace(p, de.size(), a);
    };
    // The line ends are part of the searched text, so 129 matches as a whole line and not as a
    // piece of a longer number.
    cambia("\r\n129\r\n1\r\n0\r\n", "\r\n" + conjunto + "\r\n1\r\n" + grupo + "\r\n");
    cambia(",0,0,129,0,0,0,0x0001", ",0,0," + conjunto + "," + grupo + ",0,0,0x0001");
    const std::string path = (dir() / "perfil.prp").string();
    prueba::EscribeFichero(path, t);
    return path;
  }

  // The session and the equipment are filled by Abre and emptied by CierraConexionP30. ld_ stays
  // null except in the KVE test, which creates one device for each of its cases.
  SESION_INT sesion_;
  PAR_EQ equipo_;
  LOGICAL_DEVICE* ld_ = nullptr;
};

// Each case plants octets at an absolute position of the image, extracts the setting by name and
// compares the local form. The position is worked out by hand from the layout, so the test checks
// the protocol's own walk over the set, variable lists included.
TEST_F(Colocacion, EachDeviceTypeIsReadAtItsPlaceAfterVariableEventLists) {
  Abre();
  struct Caso {
    const char* nombre;
    std::function<void(DEF_AJUSTE&)> cambia;
    std::size_t desde;
    const char* octetos;
    const char* esperado;
  };
  // A flag's offset has the item in the low octet and the bit in the high one, and its place in
  // the list is 32 + 48 x item + bit. For 0x1F00 that is bit 63, the top bit of octet 7, so 70 + 7
  // = 77. An array offset counts words of two octets: word 2 of AJ_UI164 is at 46 + 4 = 50. AJ_BOL
  // turns any non-zero octet into 1, and the addresses come out reversed.
  const Caso casos[] = {
      {"AJ_UI16", nullptr, 0, "34 12", "34 12"},
      {"AJ_BOL", nullptr, 18, "07", "01"},
      {"AJ_UI8", nullptr, 19, "5a", "5a"},
      {"AJ_R32", nullptr, 26, "00 00 80 3f", "00 00 80 3f"},
      {"AJ_HORA24", nullptr, 30, "17 3b 3b", "17 3b 3b"},
      {"AJ_IP", nullptr, 42, "01 02 03 04", "04 03 02 01"},
      {"AJ_TEXTO", nullptr, 54, "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50",
       "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00"},
      {"AJ_MAC", nullptr, 78, "01 02 03 04 05 06", "06 05 04 03 02 01"},
      // Word 2 of the array.
      {"AJ_UI164", [](DEF_AJUSTE& d) { d.offset = 2; }, 50, "cd ab", "cd ab"},
      // Item 0, bit 0 of the first list: bit 32 of the setting.
      {"HAB_SUC_REGISTRO", nullptr, 8, "01", "01"},
      {"HAB_SUC_REGISTRO", nullptr, 8, "fe", "00"},
      // Item 0, bit 1 of the second list, found behind the first list's 14 bytes.
      {"HAB_SUC_ORDINAL", nullptr, 74, "02", "01"},
      // Item 0, bit 31: the last bit of the setting.
      {"HAB_SUC_ORDINAL", [](DEF_AJUSTE& d) { d.offset = 0x1F00; }, 77, "80", "01"},
      // A byte offset inside the setting.
      {"AJ_TEXTO", [](DEF_AJUSTE& d) { d.offset = 4; d.tamanioajusteRemoto = 4; }, 58, "41 42 43 44",
       "41 42 43 44 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      // An enumeration: device 10 is option 0.
      {"AJ_UI8", Enumerado, 19, "0a", "00 00 00 00"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre) + " " + c.octetos);
    LimpiaErrorP30();
    // The description is fetched again for each case, so a change made by cambia does not reach
    // the next one.
    DEF_AJUSTE info = Info(c.nombre);
    if (c.cambia) c.cambia(info);
    std::vector<uint8_t> imagen = ImagenConjunto1();
    Pon(imagen, c.desde, c.octetos);
    CNJAJS cnj = Conjunto1(imagen);
    CDatoAjuste dato;
    // The value has to be marked valid before the call: ExtraeAjuste does nothing with one that
    // has already failed.
    dato.valido = 1;
    EXPECT_TRUE(p30().ExtraeAjuste(cnj, info, &dato)) << ObtenErrorP30()->texto;
    EXPECT_EQ(dato.valido, 1);
    EXPECT_EQ(dato.tipo, info.IDTipoDatoLocal);
    EXPECT_EQ(HexDe(dato), c.esperado);
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
    EXPECT_EQ(cnj.grupoUnidad[0].imagen, imagen);  // read only
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// With the same text type on both sides the value is copied as it is, but its last local octet is
// a terminator. Sixteen device characters in sixteen local octets therefore lose the last one,
// while twenty octets keep them all and are filled with zeros.
TEST_F(Colocacion, AnEqualTextEndsWithinItsLocalRoom) {
  Abre();
  DEF_AJUSTE info = Info("AJ_TEXTO");
  info.IDTipoDatoLocal = ID_OS8ASCII;
  std::vector<uint8_t> imagen = ImagenConjunto1();
  Pon(imagen, 54, "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50");
  struct Caso {
    int32_t local;
    const char* esperado;
  };
  const Caso casos[] = {
      {16, "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 00"},  // the text fills it: cut at the last byte
      {20, "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00 00 00 00"},
  };
  for (const Caso& c : casos) {
    info.tamanioajusteLocal = c.local;
    CNJAJS cnj = Conjunto1(imagen);
    CDatoAjuste dato;
    dato.valido = 1;
    ASSERT_TRUE(p30().ExtraeAjuste(cnj, info, &dato));
    EXPECT_EQ(HexDe(dato), c.esperado);
  }
}

TEST_F(Colocacion, TwoBitsOfOneStringAreReadAndWrittenApart) {
  Abre();
  // Without a conversion, the offset of a bit string counts bits from its start at octet 40. Bit 3
  // is mask 0x08 of octet 40 and bit 9 is mask 0x02 of octet 41.
  DEF_AJUSTE bit3 = Info("AJ_BS16");
  bit3.TipoConversion = CONV_NULL;
  bit3.offset = 3;
  DEF_AJUSTE bit9 = bit3;
  bit9.offset = 9;
  std::vector<uint8_t> imagen = ImagenConjunto1();
  Pon(imagen, 40, "08 00");
  CNJAJS cnj = Conjunto1(imagen);
  CDatoAjuste a;
  a.valido = 1;
  CDatoAjuste b;
  b.valido = 1;
  ASSERT_TRUE(p30().ExtraeAjuste(cnj, bit3, &a));
  ASSERT_TRUE(p30().ExtraeAjuste(cnj, bit9, &b));
  EXPECT_EQ(HexDe(a), "01 00 00 00");
  EXPECT_EQ(HexDe(b), "00 00 00 00");

  // imagen follows the expected state step by step. Writing bit 9 must keep the 0x08 of the other
  // setting, and clearing bit 3 must then keep the 0x02 just written, so a write that stored the
  // whole string would fail here.
  CDatoAjuste nuevo;
  Valor(nuevo, "01 00");
  ASSERT_TRUE(p30().ColocaAjuste(cnj, bit9, &nuevo));
  Pon(imagen, 40, "08 02");  // bit 3 stays as received
  EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(imagen));
  Valor(nuevo, "00 00");
  ASSERT_TRUE(p30().ColocaAjuste(cnj, bit3, &nuevo));
  Pon(imagen, 40, "00 02");
  EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(imagen));
}

// In a moved-bits setting each pair gives a bit of the value and a bit of the image counted from
// the offset. With offset 4, the pair 3,1 joins value bit 3 to image bit 5. Reading 0x30, bits 4
// and 5, gives value bits 0 and 3, that is 0x09.
TEST_F(Colocacion, MovedBitsGoBothWaysAndAMovedBitOutsideTheValueIsRefused) {
  Abre();
  DEF_AJUSTE info = Info("AJ_BS16");
  info.TipoConversion = BITMOVE;
  info.offset = 4;
  std::snprintf(info.Parametros, sizeof info.Parametros, "%s", "2,0,0,3,1");  // bit 0 <- image bit 4, bit 3 <- 5
  std::vector<uint8_t> imagen = ImagenConjunto1();
  Pon(imagen, 40, "30 00");
  CNJAJS cnj = Conjunto1(imagen);
  CDatoAjuste dato;
  dato.valido = 1;
  ASSERT_TRUE(p30().ExtraeAjuste(cnj, info, &dato));
  EXPECT_EQ(HexDe(dato), "09 00");

  // The value 0x08 sets image bit 5 and also clears bit 4, since value bit 0 is 0: a write covers
  // every listed pair, and 0x30 becomes 0x20.
  Valor(dato, "08 00");
  ASSERT_TRUE(p30().ColocaAjuste(cnj, info, &dato));
  Pon(imagen, 40, "20 00");
  EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(imagen));

  // A value bit past the 32 of the string: refused both ways, nothing written.
  for (const char* parametros : {"2,0,0,32,1", "2,-1,0"}) {
    SCOPED_TRACE(parametros);
    std::snprintf(info.Parametros, sizeof info.Parametros, "%s", parametros);
    LimpiaErrorP30();
    // In the first list the pair 0,0 is good and only the second pair is out of range. With all
    // value bits set, a write that stopped halfway would leave bit 4 on in the image, so the
    // comparison below proves the refusal comes before any change.
    Valor(dato, "ff ff");
    EXPECT_FALSE(p30().ColocaAjuste(cnj, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAMANIO_TIPO_SUPERA_GRUPO);
    EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(imagen));
    LimpiaErrorP30();
    // The refused write left the value marked as failed. It must be valid again, or the read would
    // be turned away for that reason and leave no code.
    dato.valido = 1;
    EXPECT_FALSE(p30().ExtraeAjuste(cnj, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAMANIO_TIPO_SUPERA_GRUPO);
  }
}

// Places past the image, past the setting or before it: refused with a code,
// nothing read or written outside the image.
TEST_F(Colocacion, PlacesOutsideTheImageOrTheEventListAreRefused) {
  Abre();
  struct Caso {
    const char* que;
    const char* nombre;
    std::function<void(DEF_AJUSTE&)> cambia;
    std::function<void(std::vector<uint8_t>&)> imagen;
    // What the two details hold depends on the code. For a place outside the image they are the
    // setting's start and the image length in octets; for an event flag they are the flag's bit
    // index and the length of the list in bits.
    int codigo;
    int detalle0;
    int detalle1;
  };
  // Returns a change that cuts the image to n octets, as if less had been received than the layout
  // needs.
  const auto corta = [](std::size_t n) { return [n](std::vector<uint8_t>& b) { b.resize(n); }; };
  // Some numbers traced: a count of 100 makes the first list 602 octets long, so the next start is
  // 4 + 602 = 606. Word 19 of AJ_UI164 would be at 46 + 38 = 84, right after the last octet. Item
  // 1 of a one-item list gives bit 32 + 48 = 80 of 64. With a count of 5, item 4 is bit 224,
  // inside a list of 256, but its octet 70 + 28 = 98 is not in the image, hence the other code.
  const Caso casos[] = {
      {"start past a short image", "AJ_BOL", nullptr, corta(10), ERR_TAMANIO_TIPO_SUPERA_GRUPO, 18, 10},
      {"an event count past the image", "AJ_BOL", nullptr, corta(5), ERR_TAMANIO_TIPO_SUPERA_GRUPO, 4, 5},
      {"a count that carries the start away", "AJ_BOL", nullptr,
       [](std::vector<uint8_t>& b) { b[4] = 100; }, ERR_TAMANIO_TIPO_SUPERA_GRUPO, 606, 84},
      {"bytes past the end", "AJ_R32", nullptr, corta(28), ERR_TAMANIO_TIPO_SUPERA_GRUPO, 26, 28},
      {"a byte offset past the end", "AJ_MAC", [](DEF_AJUSTE& d) { d.offset = 1; }, nullptr,
       ERR_TAMANIO_TIPO_SUPERA_GRUPO, 78, 84},
      {"a byte offset before the image", "AJ_UI16", [](DEF_AJUSTE& d) { d.offset = -1; }, nullptr,
       ERR_TAMANIO_TIPO_SUPERA_GRUPO, 0, 84},
      {"a word past the end", "AJ_UI164", [](DEF_AJUSTE& d) { d.offset = 19; }, nullptr,
       ERR_TAMANIO_TIPO_SUPERA_GRUPO, 46, 84},
      {"a negative word", "AJ_UI164", [](DEF_AJUSTE& d) { d.offset = -1; }, nullptr,
       ERR_TAMANIO_TIPO_SUPERA_GRUPO, 46, 84},
      {"a bit past the end", "AJ_BS16",
       [](DEF_AJUSTE& d) { d.TipoConversion = CONV_NULL; d.offset = 44 * 8; }, nullptr,
       ERR_TAMANIO_TIPO_SUPERA_GRUPO, 40, 84},
      {"a bit at a start equal to the image length", "AJ_BS16", [](DEF_AJUSTE& d) { d.TipoConversion = CONV_NULL; },
       corta(40), ERR_TAMANIO_TIPO_SUPERA_GRUPO, 40, 40},
      // Event flags: item L, bit H, both signed; the index must lie in the setting.
      {"an item past the list", "HAB_SUC_ORDINAL", [](DEF_AJUSTE& d) { d.offset = 0x0001; }, nullptr,
       ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, 80, 64},
      {"a bit reaching the next setting", "HAB_SUC_ORDINAL", [](DEF_AJUSTE& d) { d.offset = 0x2000; }, nullptr,
       ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, 64, 64},
      {"a negative item", "HAB_SUC_ORDINAL", [](DEF_AJUSTE& d) { d.offset = 0x00FF; }, nullptr,
       ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, -16, 64},
      {"a negative bit", "HAB_SUC_REGISTRO", [](DEF_AJUSTE& d) { d.offset = 0xDF00; }, nullptr,
       ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, -1, 112},
      // The list says five items but the image ends first.
      {"an item the image does not hold", "HAB_SUC_ORDINAL", [](DEF_AJUSTE& d) { d.offset = 0x0004; },
       [](std::vector<uint8_t>& b) { b[70] = 5; }, ERR_TAMANIO_TIPO_SUPERA_GRUPO, 70, 84},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    DEF_AJUSTE info = Info(c.nombre);
    if (c.cambia) c.cambia(info);
    std::vector<uint8_t> imagen = ImagenConjunto1();
    if (c.imagen) c.imagen(imagen);
    CNJAJS cnj = Conjunto1(imagen);

    LimpiaErrorP30();
    CDatoAjuste dato;
    dato.valido = 1;
    EXPECT_FALSE(p30().ExtraeAjuste(cnj, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    const ERROR_P30 e = *ObtenErrorP30();
    EXPECT_EQ(e.codigo, c.codigo);
    EXPECT_EQ(e.detalle[0], c.detalle0);
    EXPECT_EQ(e.detalle[1], c.detalle1);
    // An event flag error starts with the name of its code and the others with the name of the
    // setting. The text is compared as far as "(Lin=", so the number that follows may change
    // freely.
    const std::string texto = c.codigo == ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE
                                  ? "ERR_OFFSETAJUSTECPISUCDEMASIADOGRANDE, (Lin="
                                  : std::string(c.nombre) + ", (Lin=";
    EXPECT_EQ(std::string(e.texto).rfind(texto, 0), 0u) << e.texto;

    LimpiaErrorP30();
    Valor(dato, "01 00 00 00 00 00 00 00");
    // Eight octets are enough for these settings, and the size is then set to the local one. The
    // write is thus refused for its place and not for a short value, and no box about differing
    // sizes can appear, which the end of the test rules out.
    dato.tamanio = info.tamanioajusteLocal > 0 ? info.tamanioajusteLocal : dato.tamanio;
    EXPECT_FALSE(p30().ColocaAjuste(cnj, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    EXPECT_EQ(ObtenErrorP30()->codigo, c.codigo);
    EXPECT_EQ(cnj.grupoUnidad[0].imagen, imagen);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

TEST_F(Colocacion, ASettingMayStartAtTheImageLength) {
  Abre();
  // The bit string starts where the image ends; its bit -1 is the image's last.
  DEF_AJUSTE info = Info("AJ_BS16");
  // Bit -1 from octet 40 is bit 7 of octet 39, the 0x80 planted there. The start itself may equal
  // the image length; what must lie inside is the octet reached. The table above has the opposite
  // case, where bit 0 from the same start is refused.
  info.TipoConversion = CONV_NULL;
  info.offset = -1;
  std::vector<uint8_t> imagen = ImagenConjunto1();
  imagen.resize(40);
  imagen[39] = 0x80;
  CNJAJS cnj = Conjunto1(imagen);
  CDatoAjuste dato;
  dato.valido = 1;
  EXPECT_TRUE(p30().ExtraeAjuste(cnj, info, &dato));
  EXPECT_EQ(HexDe(dato), "01 00 00 00");
  Valor(dato, "00 00");
  EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato));
  EXPECT_EQ(cnj.grupoUnidad[0].imagen[39], 0x00);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
}

TEST_F(Colocacion, EntriesRecordsAndValuesThatDoNotQualify) {
  Abre();
  const DEF_AJUSTE info = Info("AJ_UI16");
  CDatoAjuste dato;

  // Another set, or a value already failed: nothing is done.
  CNJAJS otro = Conjunto(129, {Entrada(0, 0, ImagenConjunto1())});
  // A false result with the value still valid means the setting does not belong to this set, which
  // differs from a failure: that one also sets valido to 0.
  dato.valido = 1;
  EXPECT_FALSE(p30().ExtraeAjuste(otro, info, &dato));
  EXPECT_EQ(dato.valido, 1);
  CNJAJS cnj = Conjunto1(ImagenConjunto1());
  // A value already marked 0 is left alone both ways. The write that follows must not change the
  // image although set, group and unit all match.
  dato.valido = 0;
  EXPECT_FALSE(p30().ExtraeAjuste(cnj, info, &dato));
  Valor(dato, "00 00");
  dato.valido = 0;
  EXPECT_FALSE(p30().ColocaAjuste(cnj, info, &dato));
  EXPECT_EQ(cnj.grupoUnidad[0].imagen, ImagenConjunto1());

  // No entry for the group and unit, or one not received: not read.
  CNJAJS sin_entrada = Conjunto(1, {Entrada(0, 1, ImagenConjunto1())});
  CNJAJS sin_recibir = Conjunto(1, {Entrada(0, 0, ImagenConjunto1(), false)});
  // A missing entry and one not received are treated alike. Reading marks the value as failed,
  // since there is nothing to give, while writing returns true and changes nothing. Neither leaves
  // an error code, as the check after the loop shows.
  for (CNJAJS* c : {&sin_entrada, &sin_recibir}) {
    dato.valido = 1;
    EXPECT_FALSE(p30().ExtraeAjuste(*c, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    // Writing leaves them alone and keeps the value valid.
    Valor(dato, "00 00");
    EXPECT_TRUE(p30().ColocaAjuste(*c, info, &dato));
  }
  EXPECT_EQ(sin_entrada.grupoUnidad[0].imagen, ImagenConjunto1());
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);

  // A set, group or order the set table does not have.
  struct Caso {
    std::function<void(DEF_AJUSTE&)> cambia;
    std::size_t cajas;
    int codigo;
  };
  // An unknown set or group shows two boxes and leaves the error code clear, while an unknown
  // order sets a code without any box. The group has sixteen settings counted from 0, so order 16
  // is the first one past the end.
  const Caso casos[] = {
      {[](DEF_AJUSTE& d) { d.n_conjunto = 7; }, 2, ERR_TAREA_NO_COMPLETADA},
      {[](DEF_AJUSTE& d) { d.n_grupo = 3; }, 2, ERR_TAREA_NO_COMPLETADA},
      {[](DEF_AJUSTE& d) { d.n_Orden = 16; }, 0, ERR_AJUSTE_SIN_AJUSTE_PROCOME},
  };
  for (const Caso& c : casos) {
    DEF_AJUSTE malo = info;
    c.cambia(malo);
    // The set and its entry are built with the wrong numbers too. Otherwise the call would stop at
    // the comparison of set numbers and never reach the lookup in the table.
    CNJAJS x = Conjunto(malo.n_conjunto, {Entrada(malo.n_grupo, 0, ImagenConjunto1())});
    // The host keeps the boxes of the whole test, so each case counts the new ones. Their texts
    // are checked together at the end, where 2 + 2 + 0 make four.
    const std::size_t antes = host().boxes().size();
    LimpiaErrorP30();
    dato.valido = 1;
    EXPECT_FALSE(p30().ExtraeAjuste(x, malo, &dato));
    EXPECT_EQ(dato.valido, 0);
    EXPECT_EQ(host().boxes().size() - antes, c.cajas);
    EXPECT_EQ(ObtenErrorP30()->codigo, c.codigo);
  }
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 4u);
  EXPECT_NE(cajas[0].find("Cto 7 no encontrado"), std::string::npos) << cajas[0];
  EXPECT_NE(cajas[1].find("ncto=7 no se encuentra"), std::string::npos) << cajas[1];
  EXPECT_NE(cajas[2].find("Cto 1, Grp 3 no encontrado"), std::string::npos) << cajas[2];
  EXPECT_NE(cajas[3].find("ncto=1 ngrp=3 no se encuentra"), std::string::npos) << cajas[3];
}

// The reverse of the reading test. The expected image is the pattern with only the listed octets
// replaced, so a write that spills into a neighbour fails the comparison.
TEST_F(Colocacion, ValuesAreConvertedAndWrittenIntoTheirPlaceOnly) {
  Abre();
  struct Caso {
    const char* nombre;
    std::function<void(DEF_AJUSTE&)> cambia;
    const char* valor;
    std::size_t desde;
    const char* escrito;
  };
  // Flag writes keep the other bits of their octet: clearing bit 1 of 0xCA gives 0xC8. For offset
  // 0x0701, item 1 and bit 7, the place is 32 + 48 + 7 = 87, bit 7 of octet 10, so 4 + 10 = 14 and
  // 0x8E becomes 0x0E.
  const Caso casos[] = {
      {"AJ_UI16", nullptr, "78 56", 0, "78 56"},
      {"AJ_BOL", nullptr, "01", 18, "01"},
      {"AJ_UI8", Enumerado, "01 00 00 00", 19, "14"},  // option 1 is 20
      {"AJ_R32", nullptr, "00 00 20 40", 26, "00 00 20 40"},
      {"AJ_IP", nullptr, "0a 00 00 01", 42, "01 00 00 0a"},
      {"AJ_TEXTO", nullptr, "48 4f 4c 41 00 00 00 00 00 00 00 00 00 00 00 00 00", 54,
       "48 4f 4c 41 00 00 00 00 00 00 00 00 00 00 00 00"},
      // A request-list slot: the device's 16 characters, no terminator.
      {"AJ_TEXTO", nullptr, "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", 54,
       "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50"},
      {"AJ_UI164", [](DEF_AJUSTE& d) { d.offset = 1; }, "ef be 00 00 00 00 00 00", 48, "ef be"},
      {"HAB_SUC_ORDINAL", nullptr, "00", 74, "c8"},  // bit 1 of 0xca
      {"HAB_SUC_REGISTRO", [](DEF_AJUSTE& d) { d.offset = 0x0701; }, "00", 14, "0e"},  // item 1, bit 7 of 0x8e
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LimpiaErrorP30();
    DEF_AJUSTE info = Info(c.nombre);
    if (c.cambia) c.cambia(info);
    CNJAJS cnj = Conjunto1(ImagenConjunto1());
    CDatoAjuste dato;
    Valor(dato, c.valor);
    EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato)) << ObtenErrorP30()->texto;
    EXPECT_EQ(dato.valido, 1);
    std::vector<uint8_t> esperada = ImagenConjunto1();
    Pon(esperada, c.desde, c.escrito);
    EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(esperada));
    EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  }
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The conversion is done before the image is touched, so a value with no device form leaves it
// whole. Sixteen characters are enough for the text in the test above, while the fifteen given
// here are refused.
TEST_F(Colocacion, AValueThatCannotBeConvertedLeavesTheImageAsReceived) {
  Abre();
  struct Caso {
    const char* que;
    const char* nombre;
    const char* valor;
    int valor_error;
  };
  const Caso casos[] = {
      {"no option of the enumeration", "AJ_UI8", "05 00 00 00", 1},
      {"a value shorter than its local form", "AJ_R32", "00 00", 0},
      {"a text shorter than its device characters", "AJ_TEXTO", "41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    LimpiaErrorP30();
    DEF_AJUSTE info = Info(c.nombre);
    if (info.IDTipoDatoRemoto == ID_UI8) Enumerado(info);
    CNJAJS cnj = Conjunto1(ImagenConjunto1());
    CDatoAjuste dato;
    Valor(dato, c.valor);
    EXPECT_FALSE(p30().ColocaAjuste(cnj, info, &dato));
    EXPECT_EQ(dato.valido, 0);
    const ERROR_P30 e = *ObtenErrorP30();
    EXPECT_EQ(e.codigo, ERR_ERROR_LOCAL2REMOTO);
    EXPECT_EQ(e.valor, c.valor_error);
    // For a conversion error the details hold the local and the device type, not a place in the
    // image.
    EXPECT_EQ(e.detalle[0], info.IDTipoDatoLocal);
    EXPECT_EQ(e.detalle[1], info.IDTipoDatoRemoto);
    EXPECT_EQ(std::string(e.texto).rfind(std::string(c.nombre) + ", (Lin=", 0), 0u) << e.texto;
    EXPECT_EQ(cnj.grupoUnidad[0].imagen, ImagenConjunto1());
  }

  // And on the way in: a device value that is no option.
  LimpiaErrorP30();
  DEF_AJUSTE info = Info("AJ_UI8");
  Enumerado(info);
  std::vector<uint8_t> imagen = ImagenConjunto1();
  // Device value 7 is neither 10 nor 20, so the read fails with the code of the other direction.
  // The types are still reported local first.
  Pon(imagen, 19, "07");
  CNJAJS cnj = Conjunto1(imagen);
  CDatoAjuste dato;
  dato.valido = 1;
  EXPECT_FALSE(p30().ExtraeAjuste(cnj, info, &dato));
  EXPECT_EQ(dato.valido, 0);
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_ERROR_REMOTO2LOCAL);
  EXPECT_EQ(ObtenErrorP30()->valor, 1);
  EXPECT_EQ(ObtenErrorP30()->detalle[0], ID_UIT);
  EXPECT_EQ(ObtenErrorP30()->detalle[1], ID_UI8);
}

// Equal types are copied without conversion, so differing sizes are no failure: the two boxes
// report them and the write goes on with the device's 2 octets. Of 11 22 33 44 only 11 22 reaches
// the image.
TEST_F(Colocacion, AnEqualTypeOfAnotherSizeIsReportedAndCutToTheDeviceSize) {
  Abre();
  DEF_AJUSTE info = Info("AJ_UI16");
  info.tamanioajusteLocal = 4;
  CNJAJS cnj = Conjunto1(ImagenConjunto1());
  CDatoAjuste dato;
  Valor(dato, "11 22 33 44");
  EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato));
  std::vector<uint8_t> esperada = ImagenConjunto1();
  Pon(esperada, 0, "11 22");
  EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(esperada));
  const std::vector<std::string> cajas = TextosCajas();
  ASSERT_EQ(cajas.size(), 2u);
  EXPECT_NE(cajas[0].find("Datostemp.Ajuste.tamanio == DatosOrigen.Ajuste.tamanio"), std::string::npos);
  EXPECT_NE(cajas[1].find("Aj=AJ_UI16, tam_1=2, tam_2=4"), std::string::npos) << cajas[1];
}

TEST_F(Colocacion, AValueGoesIntoEveryReceivedImageOfItsGroupAndUnit) {
  Abre();
  const DEF_AJUSTE info = Info("AJ_UI16");
  // Entries 0 and 2 share group 0 and unit 0, entry 1 is another unit and entry 3 was never
  // received. Both matching images must be written, so the search cannot stop at the first match.
  CNJAJS cnj = Conjunto(1, {Entrada(0, 0, ImagenConjunto1()), Entrada(0, 1, ImagenConjunto1()),
                            Entrada(0, 0, ImagenConjunto1()), Entrada(0, 0, {}, false)});
  CDatoAjuste dato;
  Valor(dato, "aa bb");
  EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato));
  std::vector<uint8_t> escrita = ImagenConjunto1();
  Pon(escrita, 0, "aa bb");
  EXPECT_EQ(cnj.grupoUnidad[0].imagen, escrita);
  EXPECT_EQ(cnj.grupoUnidad[1].imagen, ImagenConjunto1());
  EXPECT_EQ(cnj.grupoUnidad[2].imagen, escrita);
  EXPECT_TRUE(cnj.grupoUnidad[3].imagen.empty());
  // Only the entries in use count.
  cnj.ngruposUnidad = 1;
  Valor(dato, "cc dd");
  EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato));
  EXPECT_EQ(cnj.grupoUnidad[2].imagen, escrita);
}

// A KVE device sends its channel sets with the bits of channels its model
// lacks cleared, whatever setting is written.
TEST_F(Colocacion, AKveDeviceClearsTheBitsOfChannelsItsModelLacks) {
  // The image is all ones, so each octet the protocol clears stands out as zero.
  std::vector<uint8_t> recibida(41, 0xFF);
  recibida[0] = 1;  // one item, with 0xFF as the count's high byte
  struct Caso {
    const char* que;
    int conjunto;
    int grupo;
    int32_t tipo;
    const char* acronimo;  // in the model, or null
    std::vector<std::size_t> limpios;
  };
  // limpios lists the octets expected to be zero after the write. Each channel setting present in
  // the model saves its own octet of set 153, the mask setting saves all six of set 152 group 9,
  // and a device of another type has nothing cleared.
  const Caso casos[] = {
      {"set 153 without either channel setting", 153, 0, TIPO_KVE, nullptr, {1, 3}},
      {"set 153 with the enabling setting", 153, 0, TIPO_KVE, "IAJSHABCANALANL9", {3}},
      {"set 153 with the type setting", 153, 0, TIPO_KVE, "IAJSTIPOCANAL9", {1}},
      {"set 152 group 9 without masks", 152, 9, TIPO_KVE, nullptr, {8, 10, 11, 12, 13, 14}},
      {"set 152 group 9 with masks", 152, 9, TIPO_KVE, "IAJSMSKCH9", {}},
      {"another kind of device", 153, 0, TIPO_XUM, nullptr, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.que);
    Abre(PerfilConjunto(std::to_string(c.conjunto), std::to_string(c.grupo)));
    ld_ = CreaLD();
    // The model is completed before AsignaLD hands it over: the type, the settings group, the one
    // setting of the case if it has one, and then the list built from the group.
    ld_->tipo_equipo = c.tipo;
    ld_->p_grp_ajs = prueba::GrupoAju(ld_, nullptr, "AJS");
    if (c.acronimo != nullptr) prueba::AjusteFloat(ld_, ld_->p_grp_ajs, c.acronimo, false);
    IniciaListaAgrAju(ld_->p_grp_ajs);
    p30().AsignaLD(ld_);
    // Item 0, bit 0 of its flags.
    DEF_AJUSTE info = Info("HAB_SUC_ZONA2");
    // Offset 0 is item 0, bit 0, so list bit 32: octet 4, mask 0x01. Writing 0 turns 0xFF into
    // 0xFE there, a change separate from the cleared octets.
    info.offset = 0x0000;
    CNJAJS cnj = Conjunto(static_cast<uint8_t>(c.conjunto), {Entrada(static_cast<uint8_t>(c.grupo), 0, recibida)});
    CDatoAjuste dato;
    Valor(dato, "00");
    EXPECT_TRUE(p30().ColocaAjuste(cnj, info, &dato)) << ObtenErrorP30()->texto;
    std::vector<uint8_t> esperada = recibida;
    esperada[4] = 0xFE;
    for (std::size_t i : c.limpios) esperada[i] = 0x00;
    EXPECT_EQ(Hex(cnj.grupoUnidad[0].imagen), Hex(esperada));
    // Every case opens its own profile and device, so both are given back here in the same order
    // as in TearDown. Setting ld_ to null keeps TearDown from releasing it a second time.
    CierraConexionP30(&sesion_, &equipo_);
    LiberaLD(ld_);
    ld_ = nullptr;
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
