#include "sessions/sincrofasores_sesion.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/avisos.h"
#include "model/info_adic.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "model/sincrofasores.h"
#include "model/tipos.h"
#include "profiles/datos_sincrofasores.h"
#include "profiles/perfil_procome.h"
#include "protocol/Procome30.h"

namespace {

// The information number that asks the configuration frame.
constexpr int32_t kPideCfgSincrofasores = 5;

bool CfgSincrofasoresEnVivo(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  PAR_EQ* e = BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos);
  std::vector<uint8_t> trama(kMaxTramaSincrofasores);
  int32_t longitud = 0;
  if (!PideConfiguracionSincrofasoresP30(ses, e, kPideCfgSincrofasores, &longitud, trama.data())) return false;
  if (longitud < 0 || longitud > kMaxTramaSincrofasores) longitud = 0;
  return LeeTramaCfgSincrofasores(trama.data(), static_cast<std::size_t>(longitud), p_LD);
}

void PonEstacion(LOGICAL_DEVICE* p_LD, const char* texto) {
  std::snprintf(p_LD->sf.cfs.STN, sizeof p_LD->sf.cfs.STN, "%s", texto);
}

}  // namespace

bool CfgSincrofasoresSimulada(LOGICAL_DEVICE* p_LD) {
  if (p_LD == nullptr) return false;
  const NODO_AJUSTE* hab = BuscaAjusteSF(p_LD, "IAJSHABSINCROFASOR", DBOOL, "p_ajuste->tipo_aj == DBOOL");
  p_LD->sf.cfs.PHNMR = 0;
  p_LD->sf.cfs.ANNMR = 0;
  if (hab == nullptr) return false;
  if ((hab->bits_valor_rele & 1u) == 0) {
    PonEstacion(p_LD, "<H S V>");
    return true;
  }
  const ADIC_BOOL* b = hab->inf_adic.p_adic_bool;
  if (b == nullptr || b->p_datos_Rele == nullptr || b->p_datos_Rele[0] == 0) {
    PonEstacion(p_LD, "<H CERO>");
    return true;
  }
  const NODO_AJUSTE* sub = BuscaAjusteSF(p_LD, "IAJSNOMSUBSINCROFASOR", DOS8XASCII, "p_ajuste->tipo_aj == DOS8XASCII");
  if (sub == nullptr) return false;
  const ADIC_OS8XASCII* t = sub->inf_adic.p_adic_OS8XAscii;
  if ((sub->bits_valor_rele & 1u) == 0 || t == nullptr || t->p_datos_Rele == nullptr) {
    PonEstacion(p_LD, "<T A>");
    return true;
  }
  char estacion[sizeof p_LD->sf.cfs.STN];
  std::memcpy(estacion, t->p_datos_Rele, sizeof estacion - 1);
  estacion[sizeof estacion - 1] = '\0';
  PonEstacion(p_LD, estacion);

  LeeFasoresEnviados(p_LD);
  AnadeMagnitudSF(&p_LD->sf, M_FREQ, "FREQ");
  AnadeMagnitudSF(&p_LD->sf, M_DFREQ, "DFREQ");
  LeeMagnitudesFasor(p_LD);
  return true;
}

bool GetDevicePideCfgSincrofasores(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  if (p_LD == nullptr || ses == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
      return CfgSincrofasoresSimulada(p_LD);
    case SES_PROCOME30:
      return CfgSincrofasoresEnVivo(p_LD, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool GetDevicePideDatosSincrofasores(LOGICAL_DEVICE* p_LD, int32_t n_trama, SESION_INT* ses) {
  if (p_LD == nullptr || ses == nullptr) {
    ASERCION_TEXTO(false, "p_LD != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
      return DatosSincrofasoresSimulados(p_LD, n_trama);
    case SES_PROCOME30:
      return GetDevicePideDatosSincrofasoresProcome(p_LD, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool GetDeviceTieneCfgSincrofasores(int32_t inf, const char* clave, SESION_INT* ses) {
  if (ses == nullptr) {
    ASERCION_TEXTO(false, "ses != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
    case SES_EMULACION:
      return true;
    case SES_PROCOME30:
      return GetDeviceTieneCfgSincrofasoresProcome(inf, clave, ses);
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

bool DatosSincrofasoresSimulados(LOGICAL_DEVICE* p_LD, int32_t n_trama) {
  (void)p_LD;
  (void)n_trama;
  return false;
}
