// The disturbance-data transfer against a device played from the input (see
// dispositivo_guion.h): the fault selected, the data and the tags asked for,
// the tags acknowledged and up to three channels read into a ".osc" file, in
// the order the oscillography operation runs them. Whatever counts the
// answers give, each step must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "comms/perturbacion.h"
#include "fuzz/dispositivo_guion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  FILE* f = std::tmpfile();
  if (f == nullptr) return 0;
  const uint16_t fan = static_cast<uint16_t>(b.variante());
  uint8_t falta[TAM_DATOS_FALTA] = {};
  CABECERA_OSC cab;
  LISTA_MARCAS marcas;
  std::vector<int16_t> muestras(CAPACIDAD_CANAL_OSC);
  if (SeleccionaFaltaPerturbacion(b.sesion(), 1, fan, falta) && PideDatosPerturbacion(b.sesion(), 1, fan, nullptr)) {
    cab.noc = falta[4];
    cab.noe = static_cast<uint16_t>(falta[5] | (falta[6] << 8));
    const bool marcas_ok = PideDatosDigitalesPerturbacion(f, b.sesion(), 1, fan, &cab, nullptr, &marcas);
    if (marcas_ok && cab.n_marcas == MARCAS_DESCONOCIDAS) {
      cab.n_marcas = 0;
      EscribeCabeceraOsc(f, cab);
    }
    CANAL_PERTURBACION canal;
    canal.num_muestras = static_cast<uint16_t>(cab.noe);
    canal.capacidad = (b.servicio() & 1) != 0 ? 4 : CAPACIDAD_CANAL_OSC;  // small: flushes in the middle
    canal.muestras = muestras.data();
    canal.escribe = EscribeCanalOsc;
    uint8_t acc = 0;
    if (marcas_ok && ReconoceCanalAnalogico(b.sesion(), 1, fan, &acc, &canal, nullptr)) {
      for (int c = 1; c <= cab.noc && c <= 3; ++c) {
        if (!PideCanalPerturbacion(f, b.sesion(), 1, fan, static_cast<uint8_t>(c), &canal, "IA  ", "A  ")) break;
      }
    }
  }
  std::fclose(f);
  return 0;
}
