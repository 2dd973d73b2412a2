// Feeds arbitrary bytes to the reader of a profile's status synoptic, as the
// ".S00" file beside the profile, on a device with no settings or status
// elements (every element cell becomes empty). Whatever the bytes, the
// reader must read or refuse, never overrun, and a synoptic read keeps its
// sizes and its cells within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_comun.h"
#include "model/logical_device.h"
#include "profiles/sinoptico_perfil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  entorno.Escribe("perfil.S00", datos, n);
  LOGICAL_DEVICE* ld = CreaLD();
  if (ObtenSinopticoEstado(ld, (entorno.Carpeta() / "perfil.prp").string())) {
    const SINOPTICO* s = ld->p_sinop;
    if (s == nullptr || !ld->hay_sinoptico) __builtin_trap();
    if (s->n_columnas < 1 || s->n_columnas > kMaxColumnasSinoptico || s->n_filas < 1 ||
        s->n_filas > kMaxFilasSinoptico) {
      __builtin_trap();
    }
    for (int32_t i = 0; i < s->n_columnas; ++i) {
      if (s->anchos_sinop[i] < 1 || s->anchos_sinop[i] > 1000 || s->bloqueos_sinop[i] > 1) __builtin_trap();
    }
    for (int32_t i = 0; i < s->n_columnas * s->n_filas; ++i) {
      const CELDA_SINOPTICO& c = s->tags_sinop[i];
      if (c.tipo < CELDA_TXT_FIJO || c.tipo > CELDA_TABLA_ACTIVA || c.tipo == CELDA_ELEM_AJU || c.tipo == CELDA_ELEM_EST) {
        __builtin_trap();
      }
      if (c.num_valores < 1 || c.num_valores > kMaxValoresCelda) __builtin_trap();
      if (std::memchr(c.nombre, 0, sizeof c.nombre) == nullptr) __builtin_trap();
    }
  }
  // The device's release expects the synoptic gone, as the profile's
  // release leaves it.
  LiberaSinoptico(ld->p_sinop);
  ld->p_sinop = nullptr;
  LiberaLD(ld);
  entorno.Olvida();
  return 0;
}
