#include "protocol/Procome30.h"

#include "core/TraceMaker.h"
#include "profiles/gestor_procome.h"
#include "protocol/ProtocoloP30.h"

bool AbreConexionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial,
                     int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales,
                     int32_t n_mags, const REC_MAG* mags) {
  TRAZA_AMBITO ambito;
  TrazaEntra(&ambito, "AbreConexionP30");
  bool abierta = false;
  if (equipo != nullptr) {
    if (equipo->p_protocolo != nullptr) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
    equipo->p_protocolo = new CProtocoloP30();
    abierta = equipo->p_protocolo->AbreConexion(sesion, equipo, path_perfil, equipo->path_cfp, primera_senial, segundo,
                                                primera_mag, cuarto, n_seniales, seniales, n_mags, mags);
    if (!abierta) {
      equipo->p_protocolo->CierraConexion();
      delete equipo->p_protocolo;
      equipo->p_protocolo = nullptr;
    }
  }
  TrazaSale(&ambito);
  return abierta;
}

bool CierraConexionP30(SESION_INT* /*sesion*/, PAR_EQ* equipo) {
  if (equipo == nullptr || equipo->p_protocolo == nullptr) return false;
  const bool resultado = equipo->p_protocolo->CierraConexion();
  delete equipo->p_protocolo;
  equipo->p_protocolo = nullptr;
  return resultado;
}

int ObtenUltimoErrorP30(ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

int ObtenUltimoErrorEquipoP30(SESION_INT* /*sesion*/, PAR_EQ* /*equipo*/, ERROR_P30* error) {
  return CProtocoloP30::ObtenUltimoError(error);
}

void InstalaConexionP30() {
  FijaConexionP30({AbreConexionP30, CierraConexionP30, ObtenUltimoErrorP30});
}
