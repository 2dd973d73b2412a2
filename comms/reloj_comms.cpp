/*
 * Holds the clock that communication code reads and waits on, and the longest wait of a reader.
 * Both settings are atomics, so one thread can change them while others read; an installed clock
 * must outlive its use by those threads.
 */
#include "comms/reloj_comms.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "comms/dlg_cancelar.h"

namespace {

constexpr uint32_t kEsperaLectorDefecto = 10000;

class RelojSistema : public RelojComms {
 public:
  uint64_t AhoraMs() override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  void Espera(uint32_t ms) override {
    // While the cancel dialog is open the pause goes in steps, the window's
    // events between them; a cancel ends it.
    const uint64_t fin = AhoraMs() + ms;
    for (;;) {
      const uint64_t ahora = AhoraMs();
      if (ahora >= fin) return;
      // Asked again at each turn. With no dialog the rest is slept in one go, so a dialog opened
      // meanwhile is noticed only after it.
      const bool pasos = EsperaConDlgCancelar();
      if (pasos && EsperaCancelada()) return;
      const uint64_t resta = fin - ahora;
      // The last step is shortened to what is left, so the pause does not overrun by a whole step.
      const uint64_t paso = pasos ? std::min<uint64_t>(resta, kMsPasoEsperaDlgCancelar) : resta;
      std::this_thread::sleep_for(std::chrono::milliseconds(paso));
      if (pasos) UsuarioHaCancelado();
    }
  }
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
