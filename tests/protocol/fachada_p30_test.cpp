// The settings lists of the session facade against the test relay playing
// the sample device LPDF7200: names and caller's slots in, values and
// received flags out.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/Procome30.h"
#include "tests/protocol/equipo_rele_prueba.h"
#include "tests/support/test_support.h"
#include "tests/support/id_unico.h"

namespace SETARA_ID_UNICO {

namespace {

const std::string kPerfilMuestra = prueba::kDirPerfiles + "LPDF7200.prp";

// The caller's side of a settings list: one slot of its own size per name.
struct Lista {
  explicit Lista(std::vector<std::string> n, std::vector<int32_t> t) : nombres(std::move(n)), tams(std::move(t)) {
    for (std::size_t i = 0; i < nombres.size(); ++i) {
      punteros_nombres.push_back(nombres[i].data());
      slots.emplace_back(static_cast<std::size_t>(tams[i]), 0xEE);
    }
    for (auto& s : slots) punteros_valores.push_back(s.data());
    recibidos.assign(nombres.size(), 9);
  }
  int32_t n() const { return static_cast<int32_t>(nombres.size()); }
  std::vector<std::string> nombres;
  std::vector<int32_t> tams;
  std::vector<char*> punteros_nombres;
  std::vector<std::vector<uint8_t>> slots;
  std::vector<uint8_t*> punteros_valores;
  std::vector<uint8_t> recibidos;
};

std::vector<uint8_t> Float(float f) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}

class FachadaAjustes : public prueba::EquipoRele {
 protected:
  void ArrancaMuestra() {
    Arranca(Descripcion(kPerfilMuestra), kPerfilMuestra);
    host().Clear();
    AsdusRecibidos();  // the opening's exchanges
  }
  bool Lee(Lista& l) {
    return LeeAjustesP30(&sesion_, &equipo_, l.n(), l.punteros_nombres.data(), l.punteros_valores.data(),
                         l.tams.data(), l.recibidos.data());
  }
};

TEST_F(FachadaAjustes, AReadOfNoNamesSendsNothing) {
  ArrancaMuestra();
  EXPECT_TRUE(LeeAjustesP30(&sesion_, &equipo_, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(LeeAjustesOpcionalP30(&sesion_, &equipo_, 0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(AsdusRecibidos().empty());
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// A sent value comes back in a read; the caller's slots are never written
// past their length, whatever the local form's size (a text's local form
// holds one byte more, its terminator).
TEST_F(FachadaAjustes, SentValuesAreReadBackIntoSlotsNoLongerThanTheCallersOwn) {
  ArrancaMuestra();
  std::vector<uint8_t> nombre(34, 0);
  const std::string texto = "POSICION 33 CARACTERES DE LARGO.";  // 32 characters
  std::memcpy(nombre.data(), texto.data(), texto.size());
  nombre[32] = 'X';  // the 33 bytes of the device's text all used
  Lista envio({"GEN_FREC", "GEN_NOMBRE"}, {4, 34});
  envio.slots[0] = Float(60.0F);
  envio.slots[1] = nombre;
  envio.punteros_valores = {envio.slots[0].data(), envio.slots[1].data()};
  const std::vector<std::vector<uint8_t>> antes = envio.slots;
  ASSERT_TRUE(EnviaAjustesP30(&sesion_, &equipo_, envio.n(), envio.punteros_nombres.data(),
                              envio.punteros_valores.data(), envio.tams.data(), envio.recibidos.data(), "Enviando"))
      << ObtenErrorP30()->texto;
  EXPECT_EQ(envio.recibidos, (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(envio.slots, antes);  // a send leaves the caller's values alone
  EXPECT_EQ(errno, 0);

  // The text into a slot of the device's 33 bytes: its terminator dropped,
  // nothing written past the slot (the sanitizer watches the exact block).
  Lista lectura({"GEN_FREC", "GEN_NOMBRE", "NO_EXISTE"}, {4, 33, 2});
  EXPECT_FALSE(Lee(lectura));  // one name is no setting of the device
  EXPECT_EQ(lectura.recibidos, (std::vector<uint8_t>{1, 1, 0}));
  EXPECT_EQ(lectura.slots[0], Float(60.0F));
  EXPECT_EQ(lectura.slots[1], std::vector<uint8_t>(nombre.begin(), nombre.begin() + 33));
  EXPECT_EQ(lectura.slots[2], (std::vector<uint8_t>{0xEE, 0xEE}));  // not received, left alone
  host().Clear();

  // A slot shorter than the value gets its first bytes only.
  Lista corta({"GEN_FREC"}, {2});
  ASSERT_TRUE(LeeAjustesOpcionalP30(&sesion_, &equipo_, corta.n(), corta.punteros_nombres.data(),
                                    corta.punteros_valores.data(), corta.tams.data(), corta.recibidos.data()));
  EXPECT_EQ(corta.slots[0], (std::vector<uint8_t>{Float(60.0F)[0], Float(60.0F)[1]}));
}

// The settings text round trip needs no device: the values go through the
// profile's slots and come back into the caller's.
TEST_F(FachadaAjustes, ASettingsTextWrittenFromSlotsReadsBackIntoThem) {
  ArrancaMuestra();
  const std::string path = (dir() / "ajustes.pr3").string();
  Lista salida({"GEN_FREC"}, {4});
  salida.slots[0] = Float(50.0F);
  salida.punteros_valores = {salida.slots[0].data()};
  ASSERT_TRUE(VuelcaAjustesP30(&sesion_, &equipo_, salida.n(), salida.punteros_nombres.data(),
                               salida.punteros_valores.data(), salida.tams.data(), salida.recibidos.data(),
                               path.c_str(), true));
  EXPECT_EQ(salida.recibidos[0], 1);
  EXPECT_TRUE(AsdusRecibidos().empty());

  Lista entrada({"GEN_FREC", "Z1_X"}, {4, 4});
  EXPECT_TRUE(LeeFicheroAjustesP30(&sesion_, &equipo_, entrada.n(), entrada.punteros_nombres.data(),
                                   entrada.punteros_valores.data(), entrada.tams.data(), entrada.recibidos.data(),
                                   path.c_str()));
  EXPECT_EQ(entrada.recibidos, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(entrada.slots[0], Float(50.0F));
  EXPECT_EQ(entrada.slots[1], (std::vector<uint8_t>(4, 0xEE)));
  EXPECT_TRUE(LeeFicheroAjustesP30(&sesion_, &equipo_, 0, nullptr, nullptr, nullptr, nullptr, "/no/existe"));
  EXPECT_TRUE(TextosCajas().empty()) << testing::PrintToString(TextosCajas());
}

// The user curve comes over the session's own channel from the entry's
// address, into the caller's file, under either name.
TEST_F(FachadaAjustes, TheUserCurveComesIntoTheCallersFile) {
  Arranca(Descripcion(kPerfilMuestra, "fichero 14 01 02 03 00 FF\n"), kPerfilMuestra);
  const std::vector<uint8_t> curva = {0x01, 0x02, 0x03, 0x00, 0xFF};
  for (auto* pide : {PideCurvaUsuarioP30, PideFicheroCurvaUsuarioP30}) {
    const std::string path = (dir() / "curva.crv").string();
    std::remove(path.c_str());
    ASSERT_TRUE(pide(&sesion_, &equipo_, path.c_str())) << ObtenErrorP30()->texto;
    const std::string escrito = prueba::LeeFichero(path);
    EXPECT_EQ(std::vector<uint8_t>(escrito.begin(), escrito.end()), curva);
  }
}

}  // namespace

}  // namespace SETARA_ID_UNICO
