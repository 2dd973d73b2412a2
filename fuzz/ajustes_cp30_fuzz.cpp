// The settings services against a device played from the input (see
// dispositivo_guion.h): a settings set read group by group through its
// gatherer, a settings set sent in either form with the device's verdict,
// and the values read by identifier (ASDU 127, 227 and 225). Whatever the
// device says, each must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "comms/libCP30.h"
#include "fuzz/dispositivo_guion.h"

namespace {

// A set of `grupos` groups of unit 1, 1 and 2 in turn: a repeated group
// makes an answer longer than one message.
CNJAJS Conjunto(int grupos) {
  CNJAJS c;
  c.conjunto = 2;
  c.tabla = 1;
  for (int i = 0; i < grupos; ++i) {
    GRUPO_UNIDAD_CNJ e;
    e.grupo = static_cast<uint8_t>(i % 2 + 1);
    e.unidad = 1;
    c.grupoUnidad.push_back(e);
  }
  c.ngruposUnidad = static_cast<uint8_t>(grupos);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  const int v = b.variante();
  int time_out = 0;
  switch (b.servicio() % 3) {
    case 0: {
      CNJAJS c = Conjunto(v % 6);
      PideConjuntoAjustesCP30_A067(b.sesion(), b.equipo(), &c, &time_out);
      break;
    }
    case 1: {
      // A small group and one that takes two messages.
      CNJAJS c = Conjunto(2);
      c.grupoUnidad[0].imagen.assign(20, 0x11);
      c.grupoUnidad[0].long_g_u = 20;
      c.grupoUnidad[1].imagen.assign(300, 0x22);
      c.grupoUnidad[1].long_g_u = 300;
      int too = 0;
      EnviaConjuntoAjustesCP30_A065(b.sesion(), b.equipo(), c, &too, static_cast<uint8_t>(v & 1));
      break;
    }
    default: {
      struct Peticion {
        uint8_t type_id, cot, inf, parametro;
      };
      const Peticion peticiones[] = {{127, 127, 220, 0}, {227, 127, 5, 7}, {225, 129, 1, 0}};
      const Peticion& p = peticiones[v % 3];
      std::vector<uint8_t> valores;
      PideValoresAjustesCP30_A127_A227(b.sesion(), b.equipo(), &valores, p.type_id, p.cot, 254, p.inf, &time_out,
                                       p.parametro);
      break;
    }
  }
  return 0;
}
