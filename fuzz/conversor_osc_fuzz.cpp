// Feeds arbitrary ".osc" disturbance record files to their COMTRADE
// converter, for a device with eight received channels and a DSDSLEDS
// setting naming signals 1 to 4. Whatever the counts, lengths, factors and
// tags say, the file must be converted or refused, never read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_comun.h"
#include "model/lista_elementos.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "protocol/conversor_osc.h"

namespace {

LOGICAL_DEVICE* Equipo() {
  LOGICAL_DEVICE* ld = CreaLD();
  ld->num_canales_oscilos = 8;
  for (int i = 0; i < 8; ++i) {
    CANAL_OSCILO& c = ld->canales_oscilos[i];
    std::snprintf(c.acro, sizeof c.acro, "CANAL%d", i);
    c.numero = i + 1;
    std::snprintf(c.texto, sizeof c.texto, "A");
    c.recibido = 1;
  }
  auto* grupo = NuevoRegistro<GRUPO_AJUSTES>();
  grupo->p_LD = ld;
  auto* ajuste = NuevoRegistro<NODO_AJUSTE>();
  ajuste->p_LD = ld;
  ajuste->p_grp_aju = grupo;
  ajuste->nivel = 1;
  ajuste->tipo_aj = DSDSLEDS;
  auto* adic = NuevoRegistro<ADIC_SDSLEDS>();
  adic->num_sds_elems_log = 4;
  adic->sds_elems_log = NuevoRegistro<OPCION_ENUM>(4);
  for (int i = 0; i < 4; ++i) {
    adic->sds_elems_log[i].valor = i + 1;
    std::snprintf(adic->sds_elems_log[i].texto, sizeof adic->sds_elems_log[i].texto, "Señal %d", i + 1);
  }
  ajuste->inf_adic.p_adic_SdsLeds = adic;
  AnadeHijoAgr(&grupo->hijos, &grupo->num_elems_agr_aju, D_AJUSTE, ajuste);
  ld->p_grp_ajs = grupo;
  IniciaListaAgrAju(grupo);
  return ld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, std::size_t n) {
  static fuzz::Entorno& entorno = fuzz::Entorno::Obten();
  static LOGICAL_DEVICE* const equipo = Equipo();
  PAR_COMTRADE par;
  ConvierteDatosOscAComtrade(datos, n, equipo, "01/03/2024,00:00:00.010000", "29/02/2024,23:59:59.970000", &par);
  entorno.Olvida();
  return 0;
}
