// Whole-device transfers against the relay playing the sample devices of
// data/rele/: everything a session reads of a device in one request (its
// settings by the tables its model gives them, its logic and configuration
// blocks, its states), the adjustment of the differential relay's channel
// settings on a send, and a set read in several passes on a device whose
// answers are limited to 250 octets.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "model/logical_device.h"
#include "model/tipos.h"
#include "protocol/dato_ajuste.h"
#include "protocol/logica_p30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

using prueba::ReleProceso;

class LecturaCompleta : public prueba::EquipoRele, public ::testing::WithParamInterface<ReleProceso::Linea> {};

// One request of every name: all come back valid, each kind by its own
// exchanges. The settings of a table go one set request per set and table
// (both sets fit one answer of 250 octets), the logic blocks by ASDU 223,
// the configuration blocks by ASDU 181, the states, the actions' echoes and
// the configuration's user states by their three blocks and the active
// table's echo by ASDU 69.
TEST_P(LecturaCompleta, TheSampleDeviceIsReadWholeInOneRequest) {
  Arranca(prueba::kDirDatos + "/rele/LPDF7200.txt", prueba::kDirPerfiles + "LPDF7200.prp", "", GetParam());
  ASSERT_EQ(ld()->tipo_equipo, TIPO_SEF);
  host().Clear();  // what building the model reported is not the transfer's
  const std::vector<std::string> nombres = prueba::NombresLecturaCompleta(p30(), ld());
  CIdentificadorAjustes peticion;
  prueba::LlenaPeticion(peticion, nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, peticion)) << ObtenErrorP30()->texto;

  std::map<int32_t, int> tipos;
  int con_tabla = 0;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    SCOPED_TRACE(nombres[i]);
    const CDatoAjuste& d = peticion.DatosAjuste[i].Ajuste;
    EXPECT_EQ(d.valido, 1);
    EXPECT_NE(d.datos, nullptr);
    ++tipos[d.tipo];
    if (nombres[i].rfind("SG", 0) == 0) ++con_tabla;
  }
  EXPECT_GT(con_tabla, 0);
  // The blocks in their local forms: inputs, outputs, two LED blocks, and
  // the two configuration blocks as bytes.
  EXPECT_EQ(tipos[ID_EDIG], 1);
  EXPECT_EQ(tipos[ID_SDIG], 1);
  EXPECT_EQ(tipos[ID_LEDS], 2);
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    const CDatoAjuste& d = peticion.DatosAjuste[i].Ajuste;
    if (d.tipo == ID_EDIG) {
      EXPECT_EQ(d.tamanio, static_cast<int32_t>(kTamLogicaEntradas));
    } else if (d.tipo == ID_SDIG) {
      EXPECT_EQ(d.tamanio, static_cast<int32_t>(kTamLogicaSalidas));
    } else if (d.tipo == ID_LEDS) {
      EXPECT_EQ(d.tamanio, static_cast<int32_t>(kTamLogicaLeds));
    }
  }
  EXPECT_EQ(ObtenErrorP30()->codigo, ERR_TAREA_NO_COMPLETADA);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());

  std::map<int, int> asdus;
  std::vector<std::string> conjuntos;
  for (const auto& a : AsdusRecibidos()) {
    ++asdus[a[0]];
    if (a[0] == 67) conjuntos.push_back("c=" + std::to_string(a[6]) + " t=" + std::to_string(a[7]));
  }
  // The bare settings (set 1, table byte 0) and set 2 in each of the four
  // tables (table bytes 1 to 4).
  EXPECT_EQ(conjuntos, (std::vector<std::string>{"c=1 t=0", "c=2 t=1", "c=2 t=2", "c=2 t=3", "c=2 t=4"}));
  EXPECT_EQ(asdus[223], 4);
  EXPECT_EQ(asdus[181], 2);
  EXPECT_EQ(asdus[225], 4);
  EXPECT_EQ(asdus[69], 1) << "the active table's echo";
  EXPECT_EQ(asdus.size(), 5u) << "no other request";
  // The logic pauses after its first and third passes.
  EXPECT_EQ(reloj_.Pausas(), (std::vector<uint32_t>{1000, 1000}));
}

// The live LPDF7300 the window's sample installation plays is read whole
// too: its logic and configuration blocks come back with its settings.
TEST_P(LecturaCompleta, TheLiveLpdf7300IsReadWholeInOneRequest) {
  Arranca(prueba::kDirDatos + "/rele/sesion_LPDF7300.txt", prueba::kDirPerfiles + "LPDF7300.prp", "", GetParam());
  host().Clear();
  const std::vector<std::string> nombres = prueba::NombresLecturaCompleta(p30(), ld());
  CIdentificadorAjustes peticion;
  prueba::LlenaPeticion(peticion, nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, peticion)) << ObtenErrorP30()->texto;
  std::map<int32_t, int> tipos;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    SCOPED_TRACE(nombres[i]);
    EXPECT_EQ(peticion.DatosAjuste[i].Ajuste.valido, 1);
    ++tipos[peticion.DatosAjuste[i].Ajuste.tipo];
  }
  EXPECT_EQ(tipos[ID_EDIG], 1);
  EXPECT_EQ(tipos[ID_SDIG], 1);
  EXPECT_EQ(tipos[ID_LEDS], 2);
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

INSTANTIATE_TEST_SUITE_P(Lineas, LecturaCompleta,
                         ::testing::Values(ReleProceso::Linea::TcpPrefijo, ReleProceso::Linea::Pty),
                         [](const auto& info) { return info.param == ReleProceso::Linea::Pty ? "Pty" : "Tcp"; });

class EquiposMuestra : public LecturaCompleta {};

// A differential relay whose settings tree lacks the channel-9 settings:
// sending a setting of set 153 group 0 clears bits 8 to 15 of the image and
// of the image from byte 2 on; sending one of set 152 group 9 clears bits 8
// to 15, 24 to 31 and 32 to 63 of the image from byte 7 on. The rest of each
// image goes back as it was, with the new value in its place.
TEST_F(EquiposMuestra, TheDifferentialRelayClearsItsMissingChannelBits) {
  // Byte 10 of the set 152 group 9 image is 0 by the relay's own rule: make
  // every byte non-zero so each cleared one shows.
  std::string imagen_152;
  for (int i = 0; i < 52; ++i) imagen_152 += " " + std::string(i % 2 == 0 ? "5a" : "a5");
  const std::string perfil = prueba::kDirPerfiles + "AKVE3000.prp";
  Arranca(Descripcion(perfil, "tabla_activa 0\nimagen 152 0 9 0" + imagen_152 + "\n"), perfil);
  ASSERT_EQ(ld()->tipo_equipo, TIPO_KVE);
  ASSERT_EQ(BuscaAjusteEnLista("IAJSHABCANALANL9", ld()->p_grp_ajs), nullptr);

  struct Caso {
    const char* nombre;
    const char* imagen;  // the relay's query
    std::vector<int> borrados;
    std::size_t desde, hasta;  // the setting's own bytes
  };
  const Caso casos[] = {
      {"D87_ESCALON", "imagen 153 0 0 0", {1, 3}, 8, 12},
      {"SEL_UNID_I", "imagen 152 0 9 0", {8, 10, 11, 12, 13, 14}, 0, 4},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::vector<uint8_t> antes = Estado(c.imagen);
    ASSERT_FALSE(antes.empty());
    for (int b : c.borrados) ASSERT_NE(antes[static_cast<std::size_t>(b)], 0) << b;
    CIdentificadorAjustes peticion;
    prueba::LlenaPeticion(peticion, {c.nombre});
    uint32_t nuevo = 7;
    peticion.DatosAjuste[0].Ajuste.Reserva(4);
    std::memcpy(peticion.DatosAjuste[0].Ajuste.datos, &nuevo, 4);
    peticion.DatosAjuste[0].Ajuste.tipo = ID_UI32;
    peticion.DatosAjuste[0].Ajuste.valido = 1;
    ASSERT_TRUE(p30().EnviaAjustes(1, peticion, nullptr)) << ObtenErrorP30()->texto;

    std::vector<uint8_t> esperada = antes;
    for (int b : c.borrados) esperada[static_cast<std::size_t>(b)] = 0;
    std::memcpy(esperada.data() + c.desde, &nuevo, 4);
    EXPECT_EQ(prueba::Hex(Estado(c.imagen)), prueba::Hex(esperada));
    EXPECT_EQ(c.hasta - c.desde, 4u);
  }
}

// The answer estimate of a device of the XUM family stops at 250 octets: its
// set 2 (groups of 100, 100, 100 and 260 octets) is asked in three passes,
// and the last group, alone over the limit, is still taken as the first of
// its pass.
TEST_F(EquiposMuestra, ALongSetIsReadInSeveralPassesOnTheXumDevice) {
  const std::string perfil = prueba::kDirPerfiles + "RQMA4000.prp";
  Arranca(prueba::kDirDatos + "/rele/RQMA4000.txt", perfil);
  ASSERT_EQ(ld()->tipo_equipo, TIPO_XUM);
  std::vector<std::string> nombres;
  for (const DEF_AJUSTE& a : p30().tablas().Ajustesequipo.v) {
    if (a.TipoAjuste == claves_p30::TPAJNORMAL && a.n_conjunto == 2) nombres.push_back(std::string("SG0\\") + a.NombreAjuste);
  }
  ASSERT_EQ(nombres.size(), 140u);
  CIdentificadorAjustes peticion;
  prueba::LlenaPeticion(peticion, nombres);
  ASSERT_TRUE(p30().LeeAjustes(1, peticion)) << ObtenErrorP30()->texto;
  for (int32_t i = 0; i < peticion.numeroajustes; ++i) EXPECT_EQ(peticion.DatosAjuste[i].Ajuste.valido, 1) << nombres[i];
  EXPECT_EQ(PeticionesConjunto(AsdusRecibidos()), (std::vector<std::string>{"c=2 t=1 (1,0)(2,0)", "c=2 t=1 (3,0)", "c=2 t=1 (4,0)"}));
}

}  // namespace

}  // namespace SETARA_ID_UNICO
