// Feeds arbitrary synchrophasor data frames to the reader. The first three
// bytes set up the device: its FORMAT (low nibble), its phasor and analog
// counts (0 to 15 each), and how many magnitudes its list lacks or has too
// many (signed); the rest is the frame as the device sends it. Whatever it
// is, the reader must refuse it whole or read it within its bounds.
#include <cstddef>
#include <cstdint>

#include "model/logical_device.h"
#include "model/sincrofasores.h"
#include "platform/ui_host.h"
#include "profiles/datos_sincrofasores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  if (n < 3) return 0;

  LOGICAL_DEVICE* ld = CreaLD();
  ld->sf.cfs.FORMAT = datos[0] & 0x0F;
  ld->sf.cfs.PHNMR = datos[1] & 0x0F;
  ld->sf.cfs.ANNMR = datos[1] >> 4;
  const int sobran = static_cast<int8_t>(datos[2]) % 4;
  const int magnitudes = ld->sf.cfs.PHNMR + 2 + ld->sf.cfs.ANNMR + sobran;
  for (int i = 0; i < magnitudes; ++i) {
    const int32_t tipo = i < ld->sf.cfs.PHNMR                  ? M_FASOR
                         : i == ld->sf.cfs.PHNMR               ? M_FREQ
                         : i == ld->sf.cfs.PHNMR + 1           ? M_DFREQ
                                                               : M_ANALOGICA;
    AnadeMagnitudSF(&ld->sf, (datos[2] & 0x80) != 0 ? (tipo + i) % 4 : tipo, "M");
  }
  LeeTramaDatosSincrofasores(datos + 3, n - 3, ld);
  LiberaMagnitudesSF(&ld->sf);
  LiberaLD(ld);
  host.Clear();
  return 0;
}
