#include "comms/reloj_comms.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr uint32_t kEsperaLectorDefecto = 10000;

class RelojSistema : public RelojComms {
 public:
  uint64_t AhoraMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void Espera(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

RelojSistema g_reloj_sistema;
std::atomic<RelojComms*> g_reloj{nullptr};
std::atomic<uint32_t> g_espera_lector{kEsperaLectorDefecto};

}  // namespace

RelojComms& ObtenRelojComms() {
  RelojComms* reloj = g_reloj.load();
  return reloj != nullptr ? *reloj : g_reloj_sistema;
}

void FijaRelojComms(RelojComms* reloj) {
  g_reloj.store(reloj);
}

uint32_t EsperaMaximaLectorMs() {
  return g_espera_lector.load();
}

void FijaEsperaMaximaLectorMs(uint32_t ms) {
  g_espera_lector.store(ms == 0 ? kEsperaLectorDefecto : ms);
}
