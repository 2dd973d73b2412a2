#include "sessions/preguntas_dispositivo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/TraceMaker.h"
#include "core/avisos.h"
#include "model/preguntas_gestor.h"
#include "profiles/fichero_cfg.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/sinoptico_perfil.h"
#include "protocol/Procome30.h"
#include "sessions/lista_sesiones.h"

namespace {

// Simulated, live and emulated sessions all keep a profile handle in each
// device entry.
bool SesionConPerfil(const SESION_INT* ses) {
  if (ses == nullptr) {
    ASERCION_TEXTO(false, "ses != NULL");
    return false;
  }
  switch (ses->tipo) {
    case SES_SIMULACION:
    case SES_PROCOME30:
    case SES_EMULACION:
      return true;
    default:
      ASERCION_TEXTO(false, "FALSE");
      return false;
  }
}

}  // namespace

int32_t GetDeviceNumLDs(SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumLDsProcome(ses->p_equipos);
}

char* GetDeviceListaLDs(SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceListaLDsProcome(ses->p_equipos);
}

void GetDeviceFicheroConfiguracion(bool* hay, char* path, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceFicheroConfiguracionProcome(hay, path, tam, clave, ses->p_equipos);
}

bool GetDeviceRaizAjustes(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceRaizAjustesProcome(acro, tam, clave, ses->p_equipos);
}

bool GetDeviceRaizEstado(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceRaizEstadoProcome(acro, tam, clave, ses->p_equipos);
}

bool GetDeviceRaizAcciones(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceRaizAccionesProcome(acro, tam, clave, ses->p_equipos);
}

int32_t GetDeviceNumTablas(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumTablasProcome(clave, ses->p_equipos);
}

void GetDeviceIdentCabecera(char* texto, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceIdentCabeceraProcome(texto, tam, clave, ses->p_equipos);
}

void GetDeviceNombreLD(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceNombreLDProcome(nombre, tam, descripcion, tam_desc, clave, ses->p_equipos);
}

void GetDeviceConSucesos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceConSucesosProcome(con, texto, tam, clave, ses->p_equipos);
}

void GetDeviceConFaltas(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceConFaltasProcome(con, texto, tam, clave, ses->p_equipos);
}

void GetDeviceConHistoricos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceConHistoricosProcome(con, texto, tam, clave, ses->p_equipos);
}

void GetDeviceConEnvioOscilos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceConEnvioOscilosProcome(con, texto, tam, clave, ses->p_equipos);
}

void GetDeviceConOscilos(bool* con, bool* imprime, bool* borra, bool* con_lista, char* texto, std::size_t tam, int32_t* num_canales, CANAL_OSCILO* canales, int32_t max_canales, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceConOscilosProcome(con, imprime, borra, con_lista, texto, tam, num_canales, canales, max_canales, clave, ses->p_equipos);
}

bool GetDeviceConSincrofasores(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConSincrofasoresProcome(clave, ses->p_equipos);
}

bool GetDeviceConConfiguracion(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConConfiguracionProcome(clave, ses->p_equipos);
}

bool GetDeviceConCurvaDeUsuario(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConCurvaDeUsuarioProcome(clave, ses->p_equipos);
}

bool GetDeviceConRelTransf(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConRelTransfProcome(clave, ses->p_equipos);
}

bool GetDeviceConIdiomas(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConIdiomasProcome(clave, ses->p_equipos);
}

bool GetDeviceAllowConfigUpload(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceAllowConfigUploadProcome(clave, ses->p_equipos);
}

bool GetDeviceConFileSet(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceConFileSetProcome(clave, ses->p_equipos);
}

int32_t GetDeviceUserSAUniversalOffset(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceUserSAUniversalOffsetProcome(clave, ses->p_equipos);
}

int32_t GetDeviceUserSDUniversalOffset(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceUserSDUniversalOffsetProcome(clave, ses->p_equipos);
}

int32_t GetDeviceHmiCharSupport(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceHmiCharSupportProcome(clave, ses->p_equipos);
}

int32_t GetDeviceIedResetWaitMs(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceIedResetWaitMsProcome(clave, ses->p_equipos);
}

const TIPO_SUCESO* GetDeviceTiposSucesos(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceTiposSucesosProcome(num, clave, ses->p_equipos);
}

const PAR_TIPOS_SENIAL* GetDeviceParesTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceParesTiposSenialesProcome(num, clave, ses->p_equipos);
}

const int32_t* GetDeviceListaTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceListaTiposSenialesProcome(num, clave, ses->p_equipos);
}

int32_t GetDeviceTipoElementoAjustes(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return -1;
  return GetDeviceTipoElementoAjustesProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceTipoElementoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return -1;
  return GetDeviceTipoElementoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceTipoElementoAcciones(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return -1;
  return GetDeviceTipoElementoAccionesProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNivelAjuste(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNivelAjusteProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNivelEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNivelEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNivelAccion(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNivelAccionProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNumHijosGrupoAjustes(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumHijosGrupoAjustesProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNumHijosGrupoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumHijosGrupoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNumHijosGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumHijosGrupoAccionesProcome(acro, clave, ses->p_equipos);
}

char* GetDeviceHijosGrupoAjustes(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceHijosGrupoAjustesProcome(acro, clave, ses->p_equipos);
}

char* GetDeviceHijosGrupoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceHijosGrupoEstadoProcome(acro, clave, ses->p_equipos);
}

char* GetDeviceHijosGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceHijosGrupoAccionesProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceCodigoAccion(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceCodigoAccionProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceTipoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceTipoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceAtributoAjuste(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAtributoAjusteProcome(acro, clave, ses->p_equipos);
}

bool GetDeviceAjusteTieneTablas(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceAjusteTieneTablasProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceAtributoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAtributoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceAtributoGrupoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAtributoGrupoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceAtributoGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAtributoGrupoAccionesProcome(acro, clave, ses->p_equipos);
}

void GetDeviceTextoAjuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoAjusteProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTexto2Ajuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTexto2AjusteProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoEstado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoEstadoProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTexto2Estado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTexto2EstadoProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextosGrupoAjustes(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextosGrupoAjustesProcome(texto, tam, texto2, tam2, acro, clave, ses->p_equipos);
}

void GetDeviceTextosGrupoEstado(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextosGrupoEstadoProcome(texto, tam, texto2, tam2, acro, clave, ses->p_equipos);
}

void GetDeviceTextoGrupoAcciones(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoGrupoAccionesProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoCortoAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoCortoAccionProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoLargoAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoLargoAccionProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoAdicAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoAdicAccionProcome(texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoBitEstado(int valor, char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoBitEstadoProcome(valor, texto, tam, acro, clave, ses->p_equipos);
}

void GetDeviceTextoAdicEstado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceTextoAdicEstadoProcome(texto, tam, acro, clave, ses->p_equipos);
}

int32_t GetDeviceNumTextosEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumTextosEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceNumAcrosUnidGrupoEstado(const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumAcrosUnidGrupoEstadoProcome(acro, clave, ses->p_equipos);
}

int32_t GetDeviceTextosEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceTextosEstadoProcome(acros, max, acro, clave, ses->p_equipos);
}

int32_t GetDeviceAcrosUnidGrupoEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAcrosUnidGrupoEstadoProcome(acros, max, acro, clave, ses->p_equipos);
}

void GetDeviceElementosGrupoEstado(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceElementosGrupoEstadoProcome(num, acros, flags, acro, clave, ses->p_equipos);
}

uint8_t* GetDeviceAdicAjuste(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceAdicAjusteProcome(tam, acro, clave, ses->p_equipos);
}

uint8_t* GetDeviceAdicEstado(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceAdicEstadoProcome(tam, acro, clave, ses->p_equipos);
}

uint8_t* GetDeviceAdicAccion(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceAdicAccionProcome(tam, acro, clave, ses->p_equipos);
}

const CAB_ESTADOS_CONCATENADOS* GetDeviceEstadosConcatenados(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceEstadosConcatenadosProcome(clave, ses->p_equipos);
}

bool GetDeviceOrdenCampos(bool flags[kNumFlagsOrdenCampos], const char* tipo_registro, const char* clave,
                          SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  return GetDeviceOrdenCamposProcome(flags, tipo_registro, clave, ses->p_equipos);
}

TABLA_DT* GetDeviceDatosTabulados(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceDatosTabuladosProcome(num, clave, ses->p_equipos);
}

void GetDeviceEntradasFileSet(ENTRADA_FILESET** copia, int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceEntradasFileSetProcome(copia, num, clave, ses->p_equipos);
}

void GetDeviceValidacionesRelacionadas(VALIDACION_RELACIONADA** copia, int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceValidacionesRelacionadasProcome(copia, num, clave, ses->p_equipos);
}

GRUPO_SENIALES* GetDeviceGruposSeniales(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceGruposSenialesProcome(num, clave, ses->p_equipos);
}

REC_MAG* GetDeviceMagnitudes(int32_t* mag_tipofalta, int32_t* mag_tipodisparo, int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceMagnitudesProcome(mag_tipofalta, mag_tipodisparo, num, clave, ses->p_equipos);
}

REC_MANDO* GetDeviceRecMandos(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceRecMandosProcome(num, clave, ses->p_equipos);
}

REC_SEN* GetDeviceTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceTiposSenialesProcome(num, clave, ses->p_equipos);
}

LISTA_UNIDADES* GetDeviceListaRecursos(const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceListaRecursosProcome(clave, ses->p_equipos);
}
namespace {

// Only a live session has a device to ask. A simulated one will be answered
// by the simulator; until then it gets false without a report.
bool SesionConEquipo(const SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  if (ses->tipo == SES_EMULACION) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  return ses->tipo == SES_PROCOME30;
}

}  // namespace

bool GetDeviceLeerValorAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  AmbitoTraza ambito("GetDeviceLeerValorAjustes");
  if (!SesionConEquipo(ses)) return false;
  return GetDeviceLeerValorAjustesProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

bool GetDeviceLeerValorEcos(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                            uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  AmbitoTraza ambito("GetDeviceLeerValorEcos");
  if (!SesionConEquipo(ses)) return false;
  return GetDeviceLeerValorEcosProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

bool GetDeviceLeerValorEstados(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  if (!SesionConEquipo(ses)) return false;
  return GetDeviceLeerValorEstadosProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

bool GetDeviceLeerRelacionesTransformacion(int32_t n, char* const* nombres, float* ratios, uint8_t* recibidos,
                                           const char* clave, SESION_INT* ses) {
  if (!SesionConEquipo(ses)) return false;
  return GetDeviceLeerRelacionesTransformacionProcome(n, nombres, ratios, recibidos, clave, ses);
}

void GetDeviceFijaAjusteInfo(const char* acro, int32_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceFijaAjusteInfoProcome(acro, tam, clave, ses);
}

bool GetDeviceTipoDatoAjuste(DESC_AJUSTE_P30* desc, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return false;
  // The protocol profile's answer: a setting it does not describe is not
  // reported as described.
  return GetDeviceTipoDatoAjusteProcome(desc, acro, clave, ses);
}

void GetDeviceOffsetAjuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (ses == nullptr) return;
  switch (ses->tipo) {
    case SES_SIMULACION:
    case SES_PROCOME30:
      GetDeviceOffsetAjusteProcome(texto, tam, acro, clave, ses);
      return;
    case SES_EMULACION:
      if (texto != nullptr && tam > 0) std::snprintf(texto, tam, "%s", "*****");
      return;
    default:
      return;
  }
}

// ---- what the build of a device model asks besides the profile questions

void GetDeviceNombreSesion(char* texto, std::size_t tam, SESION_INT* ses) {
  if (ses == nullptr || texto == nullptr || tam == 0) return;
  CopiaTextoSesion(texto, tam, std::string(ses->nombre, strnlen(ses->nombre, sizeof ses->nombre)).c_str());
}

void GetDeviceDescripcionSesion(char* texto, std::size_t tam, SESION_INT* ses) {
  if (ses == nullptr || texto == nullptr || tam == 0) return;
  CopiaTextoSesion(texto, tam, std::string(ses->descripcion, strnlen(ses->descripcion, sizeof ses->descripcion)).c_str());
}

void GetDeviceAsignaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  AsignaLDP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), p_LD);
}

void GetDeviceContadoresRecursos(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  if (!SesionConPerfil(ses) || p_LD == nullptr) return;
  GetDeviceContadoresRecursosProcome(p_LD, p_LD->clave_LD, ses->p_equipos);
}

void GetDeviceNombreAjuste(char* texto, std::size_t tam, int32_t num_univ, const char* clave, SESION_INT* ses) {
  if (ses == nullptr) return;
  switch (ses->tipo) {
    case SES_SIMULACION:
    case SES_PROCOME30:
      ObtenNombreAjusteP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), texto, tam, num_univ);
      return;
    case SES_EMULACION:
      if (texto != nullptr && tam > 0) std::snprintf(texto, tam, "%s", "*****");
      return;
    default:
      return;
  }
}

namespace {

// The build's members whose form differs from their dispatcher's.
TABLA_DT* DatosTabuladosLD(int32_t* num, LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses) {
  int32_t n = 0;
  TABLA_DT* tabla = GetDeviceDatosTabulados(&n, clave, ses);
  for (int32_t i = 0; tabla != nullptr && i < n; ++i) tabla[i].p_LD = p_LD;
  if (num != nullptr) *num = tabla != nullptr ? n : 0;
  return tabla;
}

bool IdentConfiguracion(const char* path, IDENT_CONFIG* ident) {
  if (path == nullptr || ident == nullptr) return false;
  std::string identificador;
  std::string version;
  std::string checksum;
  if (!ObtenIdentConfiguracion(path, identificador, &version, &checksum, nullptr)) return false;
  std::snprintf(ident->identificador, sizeof ident->identificador, "%s", identificador.c_str());
  std::snprintf(ident->version, sizeof ident->version, "%s", version.c_str());
  std::snprintf(ident->checksum, sizeof ident->checksum, "%s", checksum.c_str());
  return true;
}

bool SinopticoEstado(LOGICAL_DEVICE* p_LD, const char* path_perfil) {
  return path_perfil != nullptr && ObtenSinopticoEstado(p_LD, path_perfil);
}

// The consistency check of a built model needs only a setting's set.
bool ConjuntoAjusteGestor(int32_t* conjunto, const char* acro, const char* clave, SESION_INT* ses) {
  DESC_AJUSTE_P30 desc{};
  if (!GetDeviceTipoDatoAjuste(&desc, acro, clave, ses)) return false;
  if (conjunto != nullptr) *conjunto = desc.conjunto;
  return true;
}

// The model's question about a setting's protocol description, answered
// from the description the protocol profile gives.
bool TipoDatoAjusteGestor(int32_t* id_tipo_remoto, char* texto, std::size_t tam, const char* acro, const char* clave,
                          SESION_INT* ses) {
  DESC_AJUSTE_P30 desc{};
  if (texto != nullptr && tam > 0) {
    std::snprintf(desc.texto, sizeof desc.texto, "%.*s", static_cast<int>(tam - 1), texto);
  }
  if (!GetDeviceTipoDatoAjuste(&desc, acro, clave, ses)) return false;
  if (id_tipo_remoto != nullptr) *id_tipo_remoto = desc.IDTipoDatoRemoto;
  // The description's text need not end inside its field.
  if (texto != nullptr && tam > 0) {
    std::snprintf(texto, tam, "%.*s", static_cast<int>(strnlen(desc.texto, sizeof desc.texto)), desc.texto);
  }
  return true;
}

}  // namespace

void InstalaPreguntasGestor() {
  PREGUNTAS_GESTOR p;
  p.NivelAjuste = GetDeviceNivelAjuste;
  p.TextoAjuste = GetDeviceTextoAjuste;
  p.Texto2Ajuste = GetDeviceTexto2Ajuste;
  p.AjusteTieneTablas = GetDeviceAjusteTieneTablas;
  p.AtributoAjuste = GetDeviceAtributoAjuste;
  p.AdicAjuste = GetDeviceAdicAjuste;
  p.FijaAjusteInfo = GetDeviceFijaAjusteInfo;
  p.NivelEstado = GetDeviceNivelEstado;
  p.TextoEstado = GetDeviceTextoEstado;
  p.Texto2Estado = GetDeviceTexto2Estado;
  p.AtributoEstado = GetDeviceAtributoEstado;
  p.TipoEstado = GetDeviceTipoEstado;
  p.TextoAdicEstado = GetDeviceTextoAdicEstado;
  p.TextoBitEstado = GetDeviceTextoBitEstado;
  p.NumTextosEstado = GetDeviceNumTextosEstado;
  p.NumAcrosUnidGrupoEstado = GetDeviceNumAcrosUnidGrupoEstado;
  p.TextosEstado = GetDeviceTextosEstado;
  p.AcrosUnidGrupoEstado = GetDeviceAcrosUnidGrupoEstado;
  p.AdicEstado = GetDeviceAdicEstado;
  p.NivelAccion = GetDeviceNivelAccion;
  p.CodigoAccion = GetDeviceCodigoAccion;
  p.AdicAccion = GetDeviceAdicAccion;

  // ==== the build of a device model ====
  p.NombreSesion = GetDeviceNombreSesion;
  p.DescripcionSesion = GetDeviceDescripcionSesion;
  p.NumLDs = GetDeviceNumLDs;
  p.ListaLDs = GetDeviceListaLDs;
  p.AsignaLD = GetDeviceAsignaLD;
  p.NombreLD = GetDeviceNombreLD;
  p.IdentCabecera = GetDeviceIdentCabecera;
  p.NumTablas = GetDeviceNumTablas;
  p.ConSucesos = GetDeviceConSucesos;
  p.ConFaltas = GetDeviceConFaltas;
  p.ConHistoricos = GetDeviceConHistoricos;
  p.ConEnvioOscilos = GetDeviceConEnvioOscilos;
  p.ConOscilos = GetDeviceConOscilos;
  p.ConSincrofasores = GetDeviceConSincrofasores;
  p.AllowConfigUpload = GetDeviceAllowConfigUpload;
  p.ConFileSet = GetDeviceConFileSet;
  p.ConConfiguracion = GetDeviceConConfiguracion;
  p.ConCurvaDeUsuario = GetDeviceConCurvaDeUsuario;
  p.ConRelTransf = GetDeviceConRelTransf;
  p.ConIdiomas = GetDeviceConIdiomas;
  p.UserSAUniversalOffset = GetDeviceUserSAUniversalOffset;
  p.UserSDUniversalOffset = GetDeviceUserSDUniversalOffset;
  p.HmiCharSupport = GetDeviceHmiCharSupport;
  p.IedResetWaitMs = GetDeviceIedResetWaitMs;
  p.OrdenCampos = GetDeviceOrdenCampos;
  p.RaizEstado = GetDeviceRaizEstado;
  p.RaizAjustes = GetDeviceRaizAjustes;
  p.RaizAcciones = GetDeviceRaizAcciones;
  p.TipoElementoEstado = GetDeviceTipoElementoEstado;
  p.TipoElementoAjustes = GetDeviceTipoElementoAjustes;
  p.TipoElementoAcciones = GetDeviceTipoElementoAcciones;
  p.NumHijosGrupoEstado = GetDeviceNumHijosGrupoEstado;
  p.NumHijosGrupoAjustes = GetDeviceNumHijosGrupoAjustes;
  p.NumHijosGrupoAcciones = GetDeviceNumHijosGrupoAcciones;
  p.HijosGrupoEstado = GetDeviceHijosGrupoEstado;
  p.HijosGrupoAjustes = GetDeviceHijosGrupoAjustes;
  p.HijosGrupoAcciones = GetDeviceHijosGrupoAcciones;
  p.TextosGrupoEstado = GetDeviceTextosGrupoEstado;
  p.TextosGrupoAjustes = GetDeviceTextosGrupoAjustes;
  p.TextoGrupoAcciones = GetDeviceTextoGrupoAcciones;
  p.AtributoGrupoEstado = GetDeviceAtributoGrupoEstado;
  p.AtributoGrupoAcciones = GetDeviceAtributoGrupoAcciones;
  p.ElementosGrupoEstado = GetDeviceElementosGrupoEstado;
  p.RecMandos = GetDeviceRecMandos;
  p.TiposSucesos = GetDeviceTiposSucesos;
  p.DatosTabulados = DatosTabuladosLD;
  p.TiposSeniales = GetDeviceTiposSeniales;
  p.GruposSeniales = GetDeviceGruposSeniales;
  p.Magnitudes = GetDeviceMagnitudes;
  p.ListaRecursos = GetDeviceListaRecursos;
  p.ContadoresRecursos = GetDeviceContadoresRecursos;
  p.EntradasFileSet = GetDeviceEntradasFileSet;
  p.ValidacionesRelacionadas = GetDeviceValidacionesRelacionadas;
  p.NombreAjuste = GetDeviceNombreAjuste;
  p.FicheroConfiguracion = GetDeviceFicheroConfiguracion;
  p.ObtenIdentConfiguracion = IdentConfiguracion;
  p.IncorporaFicheroCfg = IncorporaFicheroCfg;
  p.ObtenSinopticoEstado = SinopticoEstado;
  p.TieneCfgSincrofasores = GetDeviceTieneCfgSincrofasores;

  p.ConjuntoAjuste = ConjuntoAjusteGestor;
  p.OffsetAjuste = GetDeviceOffsetAjusteProcome;
  p.ExisteDatoTabulado = ExisteDatoTabuladoProcome;
  p.ExisteElemDatoTabulado = ExisteElemDatoTabuladoProcome;
  p.EstadosConcatenados = GetDeviceEstadosConcatenados;
  p.TipoDatoAjuste = TipoDatoAjusteGestor;
  FijaPreguntasGestor(p);
}
