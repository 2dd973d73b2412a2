// The record services against a device played from the input (see
// dispositivo_guion.h): events, faults with a record size of one octet (ASDU
// 75) or two (226), historicals and their band records dumped to the trace,
// and tabulated data, each gathered from many messages without their
// repeated heads; pending events twice, the second read taking what the
// link kept of the first. Whatever the device says, each must refuse or read, never
// overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "comms/libCP30.h"
#include "fuzz/dispositivo_guion.h"

namespace {

const uint8_t kDesde[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x21, 0x03, 0x18};
const uint8_t kHasta[TAM_CP56TIME2A] = {0, 0, 0, 0, 0x3f, 0x03, 0x18};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  const int v = b.variante();
  int time_out = 0;
  uint8_t octeto0 = 0;
  uint8_t octeto1 = 0;
  std::vector<uint8_t> registros;
  switch (b.servicio() % 4) {
    case 0: {
      // Pending events are asked twice: the second read takes what the link
      // kept of a first one that failed.
      const bool pendientes = (v & 2) != 0;
      for (int i = 0; i < (pendientes ? 2 : 1); ++i) {
        PideSucesosCP30_A072(b.sesion(), b.equipo(), pendientes ? 0x84 : 0x85, 20, pendientes ? nullptr : kDesde,
                             pendientes ? nullptr : kHasta, &octeto0, &octeto1, &registros, &time_out);
      }
      break;
    }
    case 1: {
      const uint8_t type_id = (v & 1) != 0 ? 226 : 75;
      uint16_t tam = 0;
      PideFaltasCP30_A075_A226(b.sesion(), b.equipo(), type_id, type_id, 0x85, 22, kDesde, kHasta, &octeto0, &tam,
                               &registros, &time_out);
      break;
    }
    case 2:
      PideHistoricosCP30_A078(b.sesion(), b.equipo(), 0x85, 21, kDesde, kHasta, &octeto0, &octeto1, &registros,
                              &time_out, (v & 1) != 0);
      break;
    default:
      PideDatosTabuladosCP30_A078(b.sesion(), b.equipo(), 0x85, 40, kDesde, kHasta, &octeto0, &octeto1, &registros,
                                  &time_out);
      break;
  }
  return 0;
}
