// Feeds arbitrary bytes to the FT1.2 readers: the search of a message in
// received bytes, the length of a prefixed message, the test for an answer
// in the other network framing, the prefix strip, the
// check of a received frame, the password-frame detector and the
// expected-ASDU check; and, cutting the bytes into segments of the size the
// first octet gives, the reassembly of a message in a channel's receive
// buffer on each kind of line, followed by the strip and check the link makes
// of what it completes. Every position and length given back must lie within
// the bytes. The restarts said in an answer read past are found only where
// the bytes hold them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comms/DatosCom.h"
#include "comms/Proco30s.h"
#include "comms/libComBajoNivel.h"
#include "comms/tramas_ft12.h"
#include "platform/ui_host.h"

namespace {

void Comprueba(bool cierto) {
  if (!cierto) std::abort();
}

void ValidaDentro(const uint8_t* d, int n) {
  const TramaValidada v = ValidaTramaRecibida(d, n);
  Comprueba(v.tipo == RX_FALLO ? v.error != ERR_ENLACE_OK : v.longitud > 0 && v.longitud <= n);
}

// The receive of one message on a line of the block's kind, segment by
// segment, then what the link does with it.
void Reensambla(DatosCom* d, const uint8_t* bytes, int n, int segmento) {
  d->n_cars_rec = 0;
  int pos = 0;
  while (pos < n && d->n_cars_rec < static_cast<uint32_t>(TAM_BUFFER_REC)) {
    const int k = std::min({segmento, n - pos, TAM_BUFFER_REC - static_cast<int>(d->n_cars_rec)});
    std::memcpy(d->buffer_rec + d->n_cars_rec, bytes + pos, static_cast<std::size_t>(k));
    d->n_cars_rec += static_cast<uint32_t>(k);
    pos += k;
    if (MensajeCompleto(d)) break;
  }
  Comprueba(d->n_cars_rec <= static_cast<uint32_t>(TAM_BUFFER_REC));
  std::vector<uint8_t> recibido(d->buffer_rec, d->buffer_rec + d->n_cars_rec);
  uint32_t m = static_cast<uint32_t>(recibido.size());
  if (EsCanalRed(d) && d->tipo_red != LAN_TRANSPARENTE) {
    if (QuitaPrefijoRed(recibido.data(), &m) != PrefijoRecibido::Mensaje) return;
    Comprueba(m <= recibido.size());
  }
  ValidaDentro(recibido.data(), static_cast<int>(m));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t tam) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  if (tam > static_cast<std::size_t>(2 * TAM_BUFFER_REC)) return 0;
  const int n = static_cast<int>(tam);

  const PosicionTrama p = BuscaTramaFT12(datos, n);
  if (p.completa) Comprueba(p.basura >= 0 && p.longitud > 0 && p.basura + p.longitud <= n);
  const int l = LongitudMensajePrefijado(datos, n, TAM_BUFFER_REC);
  Comprueba(l >= 0 && l <= n);
  ValidaDentro(datos, n);
  EsTramaClave(datos, n);
  MensajeEnOtroEntramado(datos, n, true);
  MensajeEnOtroEntramado(datos, n, false);
  procome_30s_ts_easdu(datos, n);
  // The restarts said in an answer read past: each address once, each one
  // the address octet of a frame in the bytes.
  uint8_t dirs[4];
  const int k = ReiniciosDichosEn(datos, n, dirs, 4);
  Comprueba(k >= 0 && k <= 4);
  for (int i = 0; i < k; ++i) {
    Comprueba(std::count(dirs, dirs + k, dirs[i]) == 1);
    Comprueba(std::find(datos, datos + n, dirs[i]) != datos + n);
  }

  // The strip works in place on a copy of exactly the bytes.
  std::vector<uint8_t> copia(datos, datos + n);
  uint32_t m = static_cast<uint32_t>(n);
  if (QuitaPrefijoRed(copia.data(), &m) == PrefijoRecibido::Mensaje) Comprueba(m <= static_cast<uint32_t>(n));

  if (n > 0) {
    const int segmento = datos[0] == 0 ? 1 : datos[0];
    static DatosCom d;
    d.tipo_de_Comunicacion = COM_LAN;
    d.tipo_red = LAN_USC_VANTOR;
    Reensambla(&d, datos + 1, n - 1, segmento);
    d.tipo_red = LAN_TRANSPARENTE;
    Reensambla(&d, datos + 1, n - 1, segmento);
    d.tipo_de_Comunicacion = COM_RS232;
    Reensambla(&d, datos + 1, n - 1, segmento);
  }
  host.Clear();
  return 0;
}
