// The oscillography services against a device played from the input (see
// dispositivo_guion.h): the lists of records (ASDU 123 and 228), the list
// orders (ASDU 150 and 152 with the order of ASDU 120), the COMTRADE parts by
// descriptor and by ASDU 229, the XUM-kind and PUQ-kind records (which stop
// short of the folder, none being set up here). Whatever lengths the device announces, each
// must refuse or read, never overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "comms/oscilos_cp30.h"
#include "fuzz/dispositivo_guion.h"

namespace {

const uint8_t kHora[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  const int v = b.variante();
  int time_out = 0;
  int too = 0;
  std::vector<uint8_t> salida;
  switch (b.servicio() % 10) {
    case 0: PideListaOscilosCP30(b.sesion(), b.equipo(), LISTA_OSCILOS_A123, &salida, &time_out); break;
    case 1: PideListaOscilosCP30(b.sesion(), b.equipo(), LISTA_OSCILOS_A228, &salida, &time_out); break;
    case 2: {
      // 1 to 50 entries: one message, or several of 24.
      const std::vector<uint8_t> lista(static_cast<std::size_t>(v % 50 + 1) * 10, 0x5A);
      OrdenOscilosCP30_A150_A152(b.sesion(), b.equipo(), v % 2, lista.data(), static_cast<uint32_t>(lista.size()),
                                 &too);
      break;
    }
    case 3: PideCfgOsciloCP30_A179_INF100(b.sesion(), b.equipo(), kHora, 7, &salida, &too); break;
    case 4: PideDatOsciloCP30_A179_INF100(b.sesion(), b.equipo(), kHora, 7, &salida, &too); break;
    case 5: PideHdrOsciloCP30_A179_INF100(b.sesion(), b.equipo(), kHora, 7, &salida, &too); break;
    case 6: PideCfgOsciloCP30_A229(b.sesion(), b.equipo(), kHora, &salida, &time_out); break;
    case 7: PideDatOsciloCP30_A229(b.sesion(), b.equipo(), kHora, &salida, &time_out); break;
    case 8: {
      const uint8_t peticion[TAM_PETICION_OSCILO_XUM] = {0, 0, 1, 0, 0, 0, 0, 0};
      FICHEROS_OSCILO f;
      PideOsciloXUMCP30_A179_INF100(b.sesion(), b.equipo(), "03/01/24,00:00:00.010", "03/01/24,00:00:00.050",
                                    "X1AXXXXXXXX3", &f, &time_out, peticion, 28, 50);
      break;
    }
    default: {
      FICHEROS_OSCILO f;
      PideOsciloPUQCP30_A179_INF102(b.sesion(), b.equipo(), nullptr, 'A', 4, 16, kHora, &f, &time_out);
      break;
    }
  }
  return 0;
}
