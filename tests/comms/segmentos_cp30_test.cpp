// The producers and gatherers of the multi-message transfers, from bytes:
// how a settings set, a file and an inputs/outputs configuration are cut into
// messages, how answers are put back together, and the check-summed block.

#include "comms/segmentos_cp30.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

using prueba::Hex;

namespace {

using Mensajes = std::vector<std::vector<uint8_t>>;

// Runs a producer to its last message (at most 1000).
Mensajes Produce(void* contexto, const uint8_t* (*productor)(void*, int*, uint16_t*)) {
  Mensajes m;
  for (int i = 0; i < 1000; ++i) {
    int n = -1;
    uint16_t banderas = 0xFFFF;
    const uint8_t* p = productor(contexto, &n, &banderas);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, SIZE_MAXMSJ);
    m.emplace_back(p, p + n);
    if (banderas != 0) break;
  }
  return m;
}

std::vector<size_t> Tamanos(const Mensajes& m) {
  std::vector<size_t> t;
  for (const auto& x : m) t.push_back(x.size());
  return t;
}

// A set 2, table 1, with groups 1, 2, ... of the given sizes and made-up images.
CNJAJS Conjunto(const std::vector<int>& tamanos) {
  CNJAJS c;
  c.conjunto = 2;
  c.tabla = 1;
  for (size_t i = 0; i < tamanos.size(); ++i) {
    GRUPO_UNIDAD_CNJ g;
    g.grupo = static_cast<uint8_t>(i + 1);
    g.unidad = 1;
    g.long_g_u = tamanos[i];
    for (int j = 0; j < tamanos[i]; ++j) g.imagen.push_back(static_cast<uint8_t>((i * 31 + j) & 0xFF));
    c.grupoUnidad.push_back(g);
  }
  c.ngruposUnidad = static_cast<uint8_t>(tamanos.size());
  return c;
}

Mensajes ProduceConjunto(const CNJAJS& c, bool ampliado) {
  CNJAJS_AMPLIADO trabajo;
  EXPECT_TRUE(PreparaCnjAmpliado(c, &trabajo));
  return Produce(&trabajo, ampliado ? ProduceConjuntoAjustesAmpliado : ProduceConjuntoAjustes);
}

// Gathers messages as a settings-set answer into a set of `entradas` entries.
// The answer to a request of set 2, table 1 and groups 1 to `entradas`,
// unit 1 each.
CNJAJS Recoge(const Mensajes& mensajes, int entradas, RECOGIDA_CONJUNTO* recogida) {
  CNJAJS c;
  c.conjunto = 2;
  c.tabla = 1;
  c.grupoUnidad.resize(static_cast<size_t>(entradas));
  for (int i = 0; i < entradas; ++i) {
    c.grupoUnidad[static_cast<size_t>(i)].grupo = static_cast<uint8_t>(i + 1);
    c.grupoUnidad[static_cast<size_t>(i)].unidad = 1;
  }
  c.ngruposUnidad = static_cast<uint8_t>(entradas);
  recogida->cnj = &c;
  IniciaRecepcionCP30();
  uint32_t almacenados = 0;
  int numero = 0;
  for (const auto& m : mensajes) {
    numero = numero % 127 + 1;
    RecogeConjuntoAjustes(m.data(), static_cast<int>(m.size()), numero, reinterpret_cast<uint8_t*>(recogida),
                          &almacenados);
  }
  recogida->cnj = nullptr;
  return c;
}

class SegmentosCP30 : public prueba::PruebaConEntorno {};

TEST_F(SegmentosCP30, SettingsSetIsCutAsEachFormSays) {
  struct Caso {
    const char* nombre;
    std::vector<int> grupos;
    bool ampliado;
    std::vector<size_t> mensajes;
  };
  const Caso casos[] = {
      {"empty set, normal", {}, false, {0}},
      {"empty set, extended", {}, true, {0}},
      // 2 + 4 + 240 = 246: the message is full and the last.
      {"group of 240, normal", {240}, false, {246}},
      {"group of 240, extended", {240}, true, {246}},
      // 2 + 4 + 242 = 248: 240 image octets, then the header again and 2.
      {"group of 242, normal", {242}, false, {246, 8}},
      {"group of 242, extended", {242}, true, {246, 8}},
      // The third group starts in the first message (normal) or waits for
      // the next one (extended).
      {"three of 100, normal", {100, 100, 100}, false, {246, 74}},
      {"three of 100, extended", {100, 100, 100}, true, {210, 106}},
      // A large group goes alone in the extended form.
      {"small and large, extended", {10, 500}, true, {16, 246, 246, 26}},
      {"small and large, normal", {10, 500}, false, {246, 246, 40}},
      // The message so far is 242 octets: no room for a header and an octet.
      {"header would not fit, normal", {236, 50}, false, {242, 56}},
  };
  for (const Caso& c : casos) {
    const Mensajes m = ProduceConjunto(Conjunto(c.grupos), c.ampliado);
    EXPECT_EQ(Tamanos(m), c.mensajes) << c.nombre;
  }
}

TEST_F(SegmentosCP30, GroupOf242IsSplitBehindItsRepeatedHeader) {
  const CNJAJS c = Conjunto({242});
  for (bool ampliado : {false, true}) {
    const Mensajes m = ProduceConjunto(c, ampliado);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(Hex(m[0].data(), 6), "02 01 01 01 f2 00");
    EXPECT_EQ(std::vector<uint8_t>(m[0].begin() + 6, m[0].end()),
              std::vector<uint8_t>(c.grupoUnidad[0].imagen.begin(), c.grupoUnidad[0].imagen.begin() + 240));
    EXPECT_EQ(Hex(m[1]), "02 01 01 01 f2 00 " + Hex(c.grupoUnidad[0].imagen.data() + 240, 2));
  }
}

// Whatever the sizes, both forms put back together give the same images.
TEST_F(SegmentosCP30, SetsOfAnySizesGoAndComeBackWhole) {
  std::mt19937 azar(1234);
  for (int vuelta = 0; vuelta < 200; ++vuelta) {
    std::vector<int> tamanos(azar() % 12);
    for (int& t : tamanos) t = static_cast<int>(azar() % 5 == 0 ? azar() % 1500 : azar() % 260);
    const CNJAJS enviado = Conjunto(tamanos);
    for (bool ampliado : {false, true}) {
      const Mensajes m = ProduceConjunto(enviado, ampliado);
      if (tamanos.empty()) continue;
      RECOGIDA_CONJUNTO r;
      const CNJAJS recibido = Recoge(m, static_cast<int>(tamanos.size()), &r);
      ASSERT_FALSE(TransferenciaCP30().respuesta_mala) << vuelta;
      EXPECT_FALSE(r.incompleta);
      EXPECT_EQ(r.entradas, static_cast<int>(tamanos.size()));
      EXPECT_EQ(recibido.conjunto, 2);
      EXPECT_EQ(recibido.tabla, 1);
      for (size_t i = 0; i < tamanos.size(); ++i) {
        EXPECT_EQ(recibido.grupoUnidad[i].grupo, i + 1);
        EXPECT_EQ(recibido.grupoUnidad[i].long_g_u, tamanos[i]);
        EXPECT_EQ(recibido.grupoUnidad[i].recibido, 1);
        EXPECT_EQ(recibido.grupoUnidad[i].imagen, enviado.grupoUnidad[i].imagen) << vuelta << " " << i;
      }
    }
  }
}

TEST_F(SegmentosCP30, SettingsSetAnswerThatCannotBePlacedIsMarkedBad) {
  struct Caso {
    const char* nombre;
    std::vector<const char*> mensajes;
    int entradas;
  };
  const Caso casos[] = {
      {"no set and table", {"02"}, 1},
      {"group header cut", {"02 01 01 01 0a"}, 1},
      {"more groups than asked", {"02 01 01 01 01 00 aa 02 01 01 00 bb"}, 1},
      {"length that reads negative", {"02 01 01 01 00 80 aa"}, 1},
      {"continuation shorter than its head", {"02 01 01 01 0a 00 aa", "02 01 01"}, 1},
  };
  for (const Caso& c : casos) {
    Mensajes m;
    for (const char* h : c.mensajes) m.push_back(prueba::Bytes(h));
    RECOGIDA_CONJUNTO r;
    Recoge(m, c.entradas, &r);
    EXPECT_TRUE(TransferenciaCP30().respuesta_mala) << c.nombre;
  }
  // A group whose image never ends is not bad in itself: it stays incomplete.
  RECOGIDA_CONJUNTO r;
  const CNJAJS c = Recoge({prueba::Bytes("02 01 01 01 0a 00 aa bb")}, 1, &r);
  EXPECT_FALSE(TransferenciaCP30().respuesta_mala);
  EXPECT_TRUE(r.incompleta);
  EXPECT_EQ(c.grupoUnidad[0].imagen.size(), 10u);
  // The lengths the assertion reporter saw.
  EXPECT_EQ(TextosCajas().size(), 1u);
}

TEST_F(SegmentosCP30, FileGoesIn246OctetMessages) {
  struct Caso {
    uint32_t longitud;
    std::vector<size_t> mensajes;
  };
  const Caso casos[] = {{0, {0}}, {1, {1}}, {246, {246}}, {247, {246, 1}}, {600, {246, 246, 108}}};
  for (const Caso& c : casos) {
    std::vector<uint8_t> fichero(c.longitud);
    for (uint32_t i = 0; i < c.longitud; ++i) fichero[i] = static_cast<uint8_t>(i * 7);
    PRODUCTOR_FICHERO p;
    p.datos = fichero.data();
    p.longitud = c.longitud;
    IniciaEnvioCP30(c.longitud);
    const Mensajes m = Produce(&p, ProduceFichero);
    EXPECT_EQ(Tamanos(m), c.mensajes) << c.longitud;
    std::vector<uint8_t> junto;
    for (const auto& x : m) junto.insert(junto.end(), x.begin(), x.end());
    EXPECT_EQ(junto, fichero);
    EXPECT_EQ(TransferenciaCP30().lng_pendiente, 0u);
  }
}

TEST_F(SegmentosCP30, ConfigurationOf300OctetsRepeatsItsLengthInTheSecondMessage) {
  std::vector<uint8_t> buffer = {0x2c, 0x01};  // 300
  for (int i = 0; i < 300; ++i) buffer.push_back(static_cast<uint8_t>(i));
  PRODUCTOR_FICHERO p;
  p.datos = buffer.data();
  p.longitud = static_cast<uint32_t>(buffer.size());
  IniciaEnvioCP30(p.longitud);
  const Mensajes m = Produce(&p, ProduceConfiguracionESL);
  ASSERT_EQ(Tamanos(m), (std::vector<size_t>{245, 59}));
  EXPECT_EQ(std::vector<uint8_t>(m[0].begin(), m[0].end()), std::vector<uint8_t>(buffer.begin(), buffer.begin() + 245));
  EXPECT_EQ(Hex(m[1].data(), 3), "2c 01 f3");  // the length again, then data octet 243
  EXPECT_EQ(m[1].back(), 43);                  // data octet 299
}

// Messages 128, 129 and 130 carry numbers 1, 2 and 3 and are later messages.
TEST_F(SegmentosCP30, GathererKeepsOnlyTheFirstMessageOfTheTransferWhole) {
  std::vector<uint8_t> destino(200000);
  uint32_t almacenados = 0;
  IniciaRecepcionCP30();
  std::vector<uint8_t> esperado;
  for (int i = 1; i <= 130; ++i) {
    const uint8_t carga[5] = {0xAA, 0xBB, 0xCC, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
    RecogeFaltasA226(carga, 5, (i - 1) % 127 + 1, destino.data(), &almacenados);
    if (i == 1) esperado.insert(esperado.end(), carga, carga + 3);
    esperado.insert(esperado.end(), carga + 3, carga + 5);
  }
  EXPECT_EQ(almacenados, 3u + 2u * 130u);
  EXPECT_EQ(TransferenciaCP30().lngtot, almacenados);
  destino.resize(almacenados);
  EXPECT_EQ(destino, esperado);
  EXPECT_FALSE(TransferenciaCP30().respuesta_mala);

  // A later message shorter than the repeated head cannot be placed.
  const uint8_t corto[2] = {0xAA, 0xBB};
  RecogeFaltasA226(corto, 2, 4, destino.data(), &almacenados);
  EXPECT_TRUE(TransferenciaCP30().respuesta_mala);
}

TEST_F(SegmentosCP30, Crc16ArcAndTheCheckedBlock) {
  const std::string digitos = "123456789";
  EXPECT_EQ(CalculaCRC16(reinterpret_cast<const uint8_t*>(digitos.data()), digitos.size()), 0xBB3D);
  EXPECT_EQ(CalculaCRC16(reinterpret_cast<const uint8_t*>("abc"), 3), 0x9738);
  EXPECT_EQ(CalculaCRC16(nullptr, 0), 0);

  std::vector<uint8_t> bloque;
  ASSERT_TRUE(ConstruyeBloqueConCrc(reinterpret_cast<const uint8_t*>("abc"), 3, &bloque));
  EXPECT_EQ(Hex(bloque), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 30 30 30 30 03 00 38 97 61 62 63");
  const uint8_t* datos = nullptr;
  uint16_t longitud = 0;
  ASSERT_TRUE(DatosBloqueConCrc(bloque.data(), bloque.size(), &datos, &longitud));
  EXPECT_EQ(Hex(datos, longitud), "61 62 63");
  // Shorter than its header, or announcing more than it holds.
  EXPECT_FALSE(DatosBloqueConCrc(bloque.data(), 28, &datos, &longitud));
  EXPECT_FALSE(DatosBloqueConCrc(bloque.data(), bloque.size() - 1, &datos, &longitud));
  // A program longer than a 16-bit length is not put in a block.
  std::vector<uint8_t> grande(0x10000);
  EXPECT_FALSE(ConstruyeBloqueConCrc(grande.data(), grande.size(), &bloque));
}

TEST_F(SegmentosCP30, RefusalBitsOfASettingsSend) {
  const std::pair<int, uint32_t> casos[] = {{203, 0x0080}, {204, 0x0001}, {205, 0x0002}, {206, 0x0004},
                                            {207, 0x0008}, {208, 0},      {209, 0x0020}, {210, 0x0040},
                                            {1, 0x8000},   {211, 0x8000}};
  for (const auto& [too, bit] : casos) EXPECT_EQ(BitTOOAsdu66(too), bit) << too;
}

TEST_F(SegmentosCP30, SetWithAnImageShorterThanItsLengthIsNotSent) {
  CNJAJS c = Conjunto({10});
  c.grupoUnidad[0].imagen.resize(5);
  CNJAJS_AMPLIADO trabajo;
  EXPECT_FALSE(PreparaCnjAmpliado(c, &trabajo));
  c = Conjunto({0x8000});
  EXPECT_FALSE(PreparaCnjAmpliado(c, &trabajo));
}

}  // namespace
