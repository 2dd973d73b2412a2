// The relay's own frame reader: it must cut a stream into the frames the
// program sends, whatever comes in between, and never read past its bytes.

#include "tests/relay/rele_tramas.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::string> Trocea(bool prefijado, const rele::Bytes& flujo, std::size_t paso) {
  rele::Troceador t(prefijado);
  std::vector<std::string> r;
  for (std::size_t i = 0; i < flujo.size(); i += paso) {
    t.Anade(flujo.data() + i, std::min(paso, flujo.size() - i));
    rele::Trama trama;
    while (t.Siguiente(&trama)) r.push_back((trama.tipo == rele::Trama::MALA ? "MALA " : "") + rele::AHex(trama.mensaje));
  }
  return r;
}

TEST(TroceadorRele, CutsBareAndPrefixedStreamsInAnyPieces) {
  rele::Bytes flujo;
  rele::DeHex("ff 00 10 40 01 41 16 e5 68 08 08 68 73 01 14 81 14 01 ff 00 1d 16 10 40 01 42 16", &flujo);
  for (std::size_t paso : {1u, 2u, 3u, 100u}) {
    EXPECT_EQ(Trocea(false, flujo, paso),
              (std::vector<std::string>{"10 40 01 41 16", "e5", "68 08 08 68 73 01 14 81 14 01 ff 00 1d 16",
                                        "MALA 10 40 01 42 16"}))
        << paso;
  }
  rele::Bytes prefijado = rele::ConPrefijo({0x10, 0x40, 0x01, 0x41, 0x16}, 0xFFFF);
  EXPECT_EQ(Trocea(true, prefijado, 1), std::vector<std::string>{"02 00 00 00 00 00 05 00 ff ff 10 40 01 41 16"});
}

TEST(TroceadorRele, HostileStreamsAreReadWithinTheirBounds) {
  std::mt19937 azar(7);
  for (int i = 0; i < 2000; ++i) {
    rele::Bytes flujo(azar() % 700);
    for (auto& b : flujo) b = (azar() % 4 == 0) ? 0x68 : static_cast<uint8_t>(azar());
    for (bool prefijado : {false, true}) Trocea(prefijado, flujo, 1 + azar() % 64);
  }
  // A prefix announcing more than any frame is dropped, not waited for.
  rele::Bytes enorme = {1, 0, 0, 0, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x68};
  EXPECT_EQ(Trocea(true, enorme, 100).size(), 1u);
}

}  // namespace
