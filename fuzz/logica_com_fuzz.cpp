// Feeds arbitrary device answers to the converters of the logic settings.
// The first byte chooses the setting (DEDS, DSDS, DLEDS, DSDSLEDS, DEDS8KVE)
// and, in bit 7, the copy; the second byte's bit 0 says whether the answer
// keeps its own size (the converter must refuse it unless it is exactly the
// setting's) or is cut or zero-padded to the setting's size; bit 1 chooses the
// table of DSDS and DLEDS. Whatever the bytes, a converter refuses or stays
// within both sides, and once decoded the PC data packs, decodes and packs
// again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/logica_com.h"
#include "model/nodos_ajuste.h"
#include "model/logical_device.h"
#include "platform/ui_host.h"

namespace {

NODO_AJUSTE* Ajuste(LOGICAL_DEVICE* ld, int32_t tipo) {
  auto* a = NuevoRegistro<NODO_AJUSTE>();
  a->p_LD = ld;
  a->p_grp_aju = ld->p_grp_ajs;
  a->nivel = 2;
  a->tipo_aj = tipo;
  AnadeHijoAgr(&ld->p_grp_ajs->hijos, &ld->p_grp_ajs->num_elems_agr_aju, D_AJUSTE, a);
  switch (tipo) {
    case DEDS: {
      auto* r = NuevoRegistro<ADIC_EDS>();
      r->num_tarjetas = 1;
      r->num_EDs_tarjeta[0] = 6;
      r->num_EDs_fis = 6;
      r->p_ED_FIS = NuevoRegistro<ED_FIS>(6);
      r->num_EDs_log_comms = 20;
      // Repeated slots and slots off the wire among them.
      const int32_t slots[] = {1, 3, 20, 0, 21, -5, 3, 7};
      r->num_EDs_log_real = 8;
      r->p_elem_log = NuevoRegistro<ELEM_LOG_ED>(8);
      for (int i = 0; i < 8; ++i) r->p_elem_log[i].num_log = slots[i];
      a->inf_adic.p_adic_EDs = r;
      break;
    }
    case DSDS: {
      a->tiene_tablas = true;
      auto* r = NuevoRegistro<ADIC_SDS>();
      r->num_SDs_fis = 4;
      r->num_SDs_B_OR = 5;
      r->num_SDs_B_AND = 32;
      r->p_datos_Rele = NuevasSalidasLogicas(2 * 4, 5, 32);
      r->p_datos_PC = NuevasSalidasLogicas(2 * 4, 5, 32);
      a->inf_adic.p_adic_SDs = r;
      break;
    }
    case DLEDS: {
      a->tiene_tablas = true;
      auto* r = NuevoRegistro<ADIC_LEDS>();
      r->num_LEDs_fis = 3;
      r->num_LEDs_B_OR = 32;
      r->num_LEDs_B_AND = 2;
      r->p_datos_Rele = NuevasSalidasLogicas(2 * 3, 32, 2);
      r->p_datos_PC = NuevasSalidasLogicas(2 * 3, 32, 2);
      a->inf_adic.p_adic_LEDs = r;
      break;
    }
    case DSDSLEDS: {
      auto* r = NuevoRegistro<ADIC_SDSLEDS>();
      r->num_Sds_fis = 3;
      r->num_Leds_fis = 64;
      r->p_datos_sds_Rele = NuevoRegistro<DATOS_SDS>(3);
      r->p_datos_sds_PC = NuevoRegistro<DATOS_SDS>(3);
      r->p_datos_leds_Rele = NuevoRegistro<DATOS_LEDS>(64);
      r->p_datos_leds_PC = NuevoRegistro<DATOS_LEDS>(64);
      a->inf_adic.p_adic_SdsLeds = r;
      break;
    }
    default: {
      auto* r = NuevoRegistro<ADIC_EDS8KVE>();
      r->num_Eds8Kve_fis = 64;
      r->p_datos_eds8kve_Rele = NuevoRegistro<DATOS_ED8KVE_FIS>(64);
      r->p_datos_eds8kve_PC = NuevoRegistro<DATOS_ED8KVE_FIS>(64);
      a->inf_adic.p_adic_Eds8Kve = r;
      break;
    }
  }
  return a;
}

bool Convierte(NODO_AJUSTE* a, uint8_t* b, int32_t tam, int dir, int32_t copia, int32_t tabla) {
  switch (a->tipo_aj) {
    case DEDS:
      return ConvierteEdsCom(a->inf_adic.p_adic_EDs, b, a, tam, dir, copia);
    case DSDS:
      return ConvierteSdsCom(DameSalidasTabla(a, tabla, copia), b, a, tam, dir);
    case DLEDS:
      return ConvierteLedsCom(DameSalidasTabla(a, tabla, copia), b, a, tam, dir);
    case DSDSLEDS:
      return ConvierteSdsLedsCom(a->inf_adic.p_adic_SdsLeds, b, a, tam, dir, copia);
    default:
      return ConvierteEds8KveCom(a->inf_adic.p_adic_Eds8Kve, b, a, tam, dir, copia);
  }
}

const int32_t kTipos[] = {DEDS, DSDS, DLEDS, DSDSLEDS, DEDS8KVE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static platform::RecordingUiHost host;
  static bool instalado = (platform::SetUiHost(&host), true);
  (void)instalado;
  if (n < 2) return 0;
  LOGICAL_DEVICE* ld = CreaLD();
  ld->n_tablas = 2;
  ld->p_grp_ajs = NuevoRegistro<GRUPO_AJUSTES>();
  NODO_AJUSTE* a = Ajuste(ld, kTipos[(datos[0] & 0x7F) % 5]);
  const int32_t copia = (datos[0] & 0x80) != 0 ? LOCAL : REMOTO;
  const int32_t tabla = (datos[1] & 2) != 0 ? 1 : 0;
  const int32_t tam_bueno = Dame_tam_dato_COM_Logica(a);

  // The answer in a buffer of exactly its size.
  std::vector<uint8_t> respuesta(datos + 2, datos + n);
  if ((datos[1] & 1) == 0) respuesta.resize(static_cast<std::size_t>(tam_bueno));
  const auto tam = static_cast<int32_t>(respuesta.size());
  const bool leido = Convierte(a, respuesta.empty() ? nullptr : respuesta.data(), tam, BUFFER_A_DATOS, copia, tabla);
  if (leido != (tam == tam_bueno)) std::abort();

  std::vector<uint8_t> primero(static_cast<std::size_t>(tam_bueno));
  std::vector<uint8_t> segundo(static_cast<std::size_t>(tam_bueno));
  if (!Convierte(a, primero.data(), tam_bueno, DATOS_A_BUFFER, LOCAL, tabla) ||
      !Convierte(a, primero.data(), tam_bueno, BUFFER_A_DATOS, LOCAL, tabla) ||
      !Convierte(a, segundo.data(), tam_bueno, DATOS_A_BUFFER, LOCAL, tabla) || primero != segundo) {
    std::abort();
  }
  LiberaLD(ld);
  host.Clear();
  return 0;
}
