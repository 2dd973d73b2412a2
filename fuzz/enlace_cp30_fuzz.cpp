// The link services against a device played from the input (see
// dispositivo_guion.h): identification with the device's login, the list of
// disturbance records, single and multi-message answers, the table change
// and the active table, orders, the clock and signal writes. Whatever the
// device says, each must end with a result, never overrun.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "comms/CtlClave.h"
#include "comms/libCP30.h"
#include "comms/servicios_enlace.h"
#include "fuzz/dispositivo_guion.h"

namespace {

const uint8_t kHora[TAM_CP56TIME2A] = {0x55, 0xd1, 0x1a, 0x09, 0x2e, 0x03, 0x18};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  BancoServicios b(datos, n);
  if (!b.valido()) return 0;
  const int v = b.variante();
  int time_out = 0;
  switch (b.servicio() % 9) {
    case 0: {
      if ((v & 1) != 0) {
        uint8_t clave[TAM_CLAVE_EQUIPO] = {'1', '2', '3', '4'};
        b.equipo()->p_ctl_clave->set_Clave((v & 2) != 0 ? TYPEID_USUARIO_CLAVE : TYPEID_CLAVE, clave, clave);
      }
      // A short field too, so that a long text must be cut.
      std::vector<char> identificacion((v & 4) != 0 ? 8 : 64);
      procome_30s_identifica(b.datos(), b.equipo(), identificacion.data(), static_cast<int>(identificacion.size()));
      break;
    }
    case 1: {
      const int maximo = v % 40;
      std::vector<uint8_t> lista(static_cast<std::size_t>(maximo) * TAM_ENTRADA_OSCILO);
      int cuenta = 0;
      procome_30s_estado_oscilos(b.sesion(), 1, lista.empty() ? nullptr : lista.data(), &cuenta, maximo);
      break;
    }
    case 2: {
      std::vector<uint8_t> destino(static_cast<std::size_t>(v % 2 == 0 ? 16 : 256));
      int n_destino = 0;
      procome_30s_envio_urgente_mono_con_confirmacion(b.datos(), 5, 0x81, 3, 1, 255, 0, nullptr, 0, destino.data(),
                                                      static_cast<int>(destino.size()), &n_destino);
      break;
    }
    case 3: {
      // A multi-message answer into a buffer of its own size, through the
      // gatherer that drops each message's first octet or none.
      std::vector<uint8_t> destino(static_cast<std::size_t>(64 + 64 * (v % 8)));
      uint32_t recibidos = 0;
      procome_30s_peticion_datos_mono_multi_mensaje(b.datos(), 179, 0x81, 179, 1, 254, 10, nullptr, 0,
                                                    destino.data(), static_cast<uint32_t>(destino.size()),
                                                    &recibidos, (v & 1) != 0 ? RecogeSinPrimerOcteto : nullptr, 179,
                                                    false, 0);
      break;
    }
    case 4: {
      if ((v & 1) != 0) {
        CambiaTablaCP30_A068(b.sesion(), b.equipo(), static_cast<uint8_t>(v % 5), &time_out);
      } else {
        uint8_t tabla = 0;
        ERROR_P30 error;
        PideTablaActivaCP30_A069(b.sesion(), b.equipo(), &tabla, &error);
      }
      break;
    }
    case 5: {
      int codigo = 0;
      switch (v % 4) {
        case 0: EjecutaOrdenCP30_A120(b.sesion(), b.equipo(), 20, 2, &time_out); break;
        case 1: EjecutaOrdenCP30_A121(b.sesion(), b.equipo(), 3, 1, 255, &time_out); break;
        case 2: EnviaOrdenConfiguracionCP30_A120(b.sesion(), b.equipo(), &codigo); break;
        default: EnviaOrdenIdiomaCP30_A120(b.sesion(), b.equipo(), &codigo); break;
      }
      break;
    }
    case 6:
      SincronizaHoraCP30_A006(b.sesion(), b.equipo(), kHora, &time_out);
      break;
    case 7: {
      std::vector<SENIAL_ESCRITA> digitales = {{7, 1}, {8, 0}};
      std::vector<SENIAL_ESCRITA> analogicas = {{3, 1234}};
      EnviaSeniales(b.sesion(), b.equipo(), 1, &analogicas, &digitales);
      break;
    }
    default: {
      std::vector<uint8_t> destino(static_cast<std::size_t>(256 * (1 + v % 4)));
      uint32_t recibidos = 0;
      procome_30s_peticion_urgente_datos_mono_multi_mensaje(b.datos(), 230, 0x81, 230, 1, 255, 5, nullptr, 0,
                                                            (v & 4) != 0 ? nullptr : destino.data(),
                                                            static_cast<uint32_t>(destino.size()), &recibidos, 230);
      break;
    }
  }
  return 0;
}
