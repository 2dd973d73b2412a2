#include "model/terminos_logica.h"

namespace {

int32_t Llenos(const uint32_t* terminos, int32_t n) {
  int32_t llenos = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (ValorTermino(terminos[k]) != 0) ++llenos;
  }
  return llenos;
}

void Pon(int32_t* destino, int32_t valor) {
  if (destino != nullptr) *destino = valor;
}

}  // namespace

int32_t CuentaFisicasDeLogica(const ADIC_EDS* p_adic_EDs, int32_t num_ED_fis) {
  if (p_adic_EDs == nullptr || p_adic_EDs->p_elem_log == nullptr || num_ED_fis < 1 ||
      num_ED_fis > p_adic_EDs->num_EDs_fis) {
    return 0;
  }
  int32_t n = 0;
  for (int32_t i = 0; i < p_adic_EDs->num_EDs_log_real; ++i) {
    if (p_adic_EDs->p_elem_log[i].ED_fis_PC == num_ED_fis) ++n;
  }
  return n;
}

void CuentaTerminosEds8Kve(const ADIC_EDS8KVE* p_adic_Eds8Kve, int32_t ind, int32_t* num_or, int32_t* num_and) {
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_Eds8Kve == nullptr || p_adic_Eds8Kve->p_datos_eds8kve_PC == nullptr || ind < 0 ||
      ind >= p_adic_Eds8Kve->num_Eds8Kve_fis) {
    return;
  }
  const DATOS_ED8KVE_FIS& e = p_adic_Eds8Kve->p_datos_eds8kve_PC[ind];
  Pon(num_or, Llenos(e.entradas, TERMINOS_OR_EDS8KVE));
  Pon(num_and, Llenos(e.entradas + TERMINOS_OR_EDS8KVE, TERMINOS_AND_EDS8KVE));
}

void CuentaTerminosLed(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and) {
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_SdsLeds == nullptr || p_adic_SdsLeds->p_datos_leds_PC == nullptr || ind < 0 ||
      ind >= p_adic_SdsLeds->num_Leds_fis) {
    return;
  }
  const DATOS_LEDS& l = p_adic_SdsLeds->p_datos_leds_PC[ind];
  Pon(num_or, Llenos(l.entradas, TERMINOS_OR_LED));
  Pon(num_and, Llenos(l.entradas + TERMINOS_OR_LED, TERMINOS_AND_LED));
}

void CuentaTerminosSalida(const ADIC_SDSLEDS* p_adic_SdsLeds, int32_t ind, int32_t* num_or, int32_t* num_and) {
  Pon(num_or, 0);
  Pon(num_and, 0);
  if (p_adic_SdsLeds == nullptr || p_adic_SdsLeds->p_datos_sds_PC == nullptr || ind < 0 ||
      ind >= p_adic_SdsLeds->num_Sds_fis) {
    return;
  }
  const DATOS_SDS& s = p_adic_SdsLeds->p_datos_sds_PC[ind];
  Pon(num_or, Llenos(s.entradas, TERMINOS_OR_SALIDA));
  Pon(num_and, Llenos(s.entradas + TERMINOS_OR_SALIDA, TERMINOS_AND_SALIDA));
}
