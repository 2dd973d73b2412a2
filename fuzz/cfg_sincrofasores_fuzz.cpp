// Feeds arbitrary synchrophasor configuration frames (CFG-2) to the reader,
// then a data frame made of the same bytes to the configuration it left.
// Whatever the device claims in its counts, the readers must refuse the
// frame or read it within the bytes that arrived.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/logical_device.h"
#include "model/sincrofasores.h"
#include "platform/ui_host.h"
#include "profiles/datos_sincrofasores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;

  // Exactly the bytes that arrived, so a read past them is seen.
  const std::vector<uint8_t> trama(datos, datos + n);
  LOGICAL_DEVICE* ld = CreaLD();
  if (LeeTramaCfgSincrofasores(trama.empty() ? nullptr : trama.data(), trama.size(), ld)) {
    LeeTramaDatosSincrofasores(trama.empty() ? nullptr : trama.data(), trama.size(), ld);
  }
  LiberaMagnitudesSF(&ld->sf);
  LiberaLD(ld);
  host.Clear();
  return 0;
}
