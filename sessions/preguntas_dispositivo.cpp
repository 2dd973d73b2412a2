/*
 * Routes each question or request about a device to the code that can answer it, chosen by the
 * kind of the session that holds the device. Profile questions check the session and forward to
 * the protocol profile with the session's device list; reads and requests go to the simulator or
 * to the live protocol, and their records are converted to the list's types.
 * InstalaPreguntasGestor hands these functions to the device model as a table of callbacks, so it
 * has to run before the model asks anything. XML exports and imports go through a second table,
 * which FijaDocumentosXML must fill before any of them can succeed.
 */
#include "sessions/preguntas_dispositivo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/TraceMaker.h"
#include "core/LineaComandos.h"
#include "core/avisos.h"
#include "core/globales.h"
#include "core/traductor.h"
#include "model/registros_historicos.h"
#include "model/sesion_ext.h"
#include "model/tipos.h"
#include "profiles/conversion_faltas.h"
#include "profiles/conversion_oscilos.h"
#include "profiles/conversion_sucesos.h"
#include "profiles/textos_error_p30.h"
#include "model/preguntas_gestor.h"
#include "profiles/fichero_cfg.h"
#include "profiles/identificacion_perfil.h"
#include "profiles/sinoptico_perfil.h"
#include "protocol/Procome30.h"
#include "sessions/documentos_xml.h"
#include "sessions/lista_sesiones.h"
#include "sessions/simulador.h"

namespace {

// Simulated, live and emulated sessions all keep a profile handle in each
// device entry.
bool SesionConPerfil(const SESION_INT* ses) {
  // A null session is reported and refused here, so the questions below can read ses->p_equipos
  // straight after this test without one of their own.
  if (ses == nullptr) {
    ASERCION_TEXTO(false, "ses != NULL");
    return false;
  }
  // The three kinds pass alike, because a profile question needs only the device list, not a
  // connection. Callers that must tell the kinds apart test ses->tipo again afterwards. A new
  // session kind has to be added here first, or every question that starts with this check refuses
  // it.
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

// Pattern of the profile questions that follow: check the session, then pass ses->p_equipos on. A
// refused session gives a neutral value, here 0 devices, so a loop over the count does nothing.
int32_t GetDeviceNumLDs(SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceNumLDsProcome(ses->p_equipos);
}

// Goes with GetDeviceNumLDs: a refused session gives 0 there and nullptr here, so a caller that
// walks the list by the count never touches the null pointer.
char* GetDeviceListaLDs(SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceListaLDsProcome(ses->p_equipos);
}

// A question without a return value leaves its outputs as they were when the session is refused.
// Set *hay to false before calling, or a refusal can't be told from an old value.
void GetDeviceFicheroConfiguracion(bool* hay, char* path, std::size_t tam, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceFicheroConfiguracionProcome(hay, path, tam, clave, ses->p_equipos);
}

// The caller sees false both when the session is refused and when the profile itself answers
// false. On a refusal acro is not written, so read it only after a true result.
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

// The name and the description go into two separate buffers, each with its own size. Keep each
// size next to its buffer when changing the call, because swapping the two std::size_t values
// would still compile.
void GetDeviceNombreLD(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceNombreLDProcome(nombre, tam, descripcion, tam_desc, clave, ses->p_equipos);
}

// This and the three questions after it share the same form, a flag and a text. Neither is written
// for a refused session, so both need a starting value from the caller.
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

// max_canales travels with the canales array as its capacity, while num_canales carries a count
// back. On a refused session none of the flags, the text or the count is touched.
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

// A refused session answers 0, which looks the same as an offset of 0 from the profile. Callers
// that care about the difference must check the session themselves.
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

// The returned table is read-only for the caller. When the session is refused the result is
// nullptr and *num keeps its old value, so test the pointer before using the count, or start the
// count at 0.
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

// Refusal is -1 here and in the two functions below, not 0 as in the counts and levels, so it does
// not read as an element type numbered 0.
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

// The three child counts match the three child lists below, one pair for each tree of settings,
// states and actions. Refusal yields 0 here and nullptr there, which keeps a walk over the
// children consistent.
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

// Takes the same acro and clave as GetDeviceNumHijosGrupoAjustes; this call returns the list
// without its length, so the caller needs that count to know where the list ends.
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

int32_t GetDeviceTipoAccion(const char* acro, const char* clave, SESION_INT* ses) {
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

// The buffer always comes first, followed by its size, then the element and the device. On a
// refused session the text is not cleared, so a caller that shows it anyway must have put an empty
// string there beforehand.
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

// Fetches both texts of a group in one call, unlike the single settings, whose two texts have one
// question each. The sizes tam and tam2 belong to texto and texto2 in that order.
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

// valor is the only input placed before the output buffer. The callback table takes this function
// as it stands, so changing the argument order means changing the table's member too.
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

// Each row of acros is 96 characters wide by type, and max is passed on as the limit for the rows.
// The width is part of the signature that InstalaPreguntasGestor assigns, so it can't be changed
// here alone.
int32_t GetDeviceTextosEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceTextosEstadoProcome(acros, max, acro, clave, ses->p_equipos);
}

int32_t GetDeviceAcrosUnidGrupoEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return 0;
  return GetDeviceAcrosUnidGrupoEstadoProcome(acros, max, acro, clave, ses->p_equipos);
}

// No capacity is passed on, in contrast to GetDeviceTextosEstado, so acros and flags must already
// have room for as many elements as the profile reports for the group.
void GetDeviceElementosGrupoEstado(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  GetDeviceElementosGrupoEstadoProcome(num, acros, flags, acro, clave, ses->p_equipos);
}

// The length of the returned bytes comes back through tam. For a refused session the pointer is
// null and *tam is left alone, so the pointer has to be tested first.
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
  // Only a live session asks the profile for the order of the fields. Simulated and emulated
  // sessions both take the simulator's answer, which depends neither on the record type nor on the
  // device, as only flags is passed to it.
  if (ses->tipo != SES_PROCOME30) return GetDeviceOrdenCamposSimula(flags);
  return GetDeviceOrdenCamposProcome(flags, tipo_registro, clave, ses->p_equipos);
}

// The table comes back as the profile gives it. The model's build does not call this directly but
// through DatosTabuladosLD, which also sets the owner of each entry.
TABLA_DT* GetDeviceDatosTabulados(int32_t* num, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return nullptr;
  return GetDeviceDatosTabuladosProcome(num, clave, ses->p_equipos);
}

// The array is handed back through copia rather than as the result. A refused session writes
// neither copia nor num, so start them at nullptr and 0.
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

// Returns the list of magnitudes and, through the first two pointers, two further values about it.
// As with the other lists, a null result from a refusal leaves all three outputs unwritten.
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

// A live session asks its device; a simulated one is answered by the
// simulator with the device model its entry holds; an emulated one is
// refused.
bool SesionConEquipo(const SESION_INT* ses) {
  // SesionConPerfil has already reported a null session or an unknown kind, so this adds only the
  // refusal of emulation. After a true result the kind is either simulation or live, which is why
  // the readers below test for simulation alone and treat the rest as live.
  if (!SesionConPerfil(ses)) return false;
  if (ses->tipo == SES_EMULACION) {
    ASERCION_TEXTO(false, "FALSE");
    return false;
  }
  return true;
}

// Finds the entry by clave and takes the device model from it, because the simulator's readers
// work on the model and not on the session. Call it only after SesionConEquipo, as it reads
// ses->p_equipos without a check.
LOGICAL_DEVICE* LDSimulado(const char* clave, SESION_INT* ses) {
  return DameLDP30(BuscaEquipoSesion(clave, ses->p_equipos));
}

}  // namespace

// Reads n settings at once: nombres, valores, tams and recibidos are parallel arrays, so index i
// describes the same setting in each. A refused session returns false with valores and recibidos
// untouched.
bool GetDeviceLeerValorAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  // The trace object needs a name so that it lasts until the function returns, whichever path is
  // taken. An unnamed temporary would end on this same line.
  AmbitoTraza ambito("GetDeviceLeerValorAjustes");
  if (!SesionConEquipo(ses)) return false;
  if (ses->tipo == SES_SIMULACION) return GetDeviceLeerValorAjustesSimula(n, nombres, valores, tams, recibidos, LDSimulado(clave, ses));
  // The live reader gets the whole session and the key, not just the device list as the profile
  // questions do, so the lookup of the entry is left to it.
  return GetDeviceLeerValorAjustesProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

bool GetDeviceLeerValorEcos(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                            uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  AmbitoTraza ambito("GetDeviceLeerValorEcos");
  if (!SesionConEquipo(ses)) return false;
  // Same choice as for the settings. LDSimulado is evaluated only in this branch, so a live read
  // never looks up a simulated model.
  if (ses->tipo == SES_SIMULACION) return GetDeviceLeerValorEcosSimula(n, nombres, valores, tams, recibidos, LDSimulado(clave, ses));
  return GetDeviceLeerValorEcosProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

bool GetDeviceLeerValorEstados(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses) {
  if (!SesionConEquipo(ses)) return false;
  if (ses->tipo == SES_SIMULACION) return GetDeviceLeerValorEstadosSimula(n, nombres, valores, tams, recibidos, LDSimulado(clave, ses));
  return GetDeviceLeerValorEstadosProcome(n, nombres, valores, tams, recibidos, clave, ses);
}

// Differs from the value readers in that the results are floats of fixed size, so there is no
// array of sizes. ratios and recibidos are still parallel to nombres.
bool GetDeviceLeerRelacionesTransformacion(int32_t n, char* const* nombres, float* ratios, uint8_t* recibidos,
                                           const char* clave, SESION_INT* ses) {
  if (!SesionConEquipo(ses)) return false;
  if (ses->tipo == SES_SIMULACION) return GetDeviceLeerRelacionesTransformacionSimula(n, nombres, ratios, recibidos, LDSimulado(clave, ses));
  return GetDeviceLeerRelacionesTransformacionProcome(n, nombres, ratios, recibidos, clave, ses);
}

// Emulation is accepted here, since the check is the one for profile questions. The call passes
// the session itself and not its device list.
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

// Unlike the profile questions, a null session or an unknown kind is passed over in silence,
// without an assertion, and the text stays as it was.
void GetDeviceOffsetAjuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) {
  if (ses == nullptr) return;
  switch (ses->tipo) {
    case SES_SIMULACION:
    case SES_PROCOME30:
      GetDeviceOffsetAjusteProcome(texto, tam, acro, clave, ses);
      return;
    case SES_EMULACION:
      // An emulated session has a mask shown in place of the value. snprintf cuts it to the buffer
      // and ends it: with tam 4 the result is three asterisks and the terminator.
      if (texto != nullptr && tam > 0) std::snprintf(texto, tam, "%s", "*****");
      return;
    default:
      return;
  }
}

// ---- what the build of a device model asks besides the profile questions

void GetDeviceNombreSesion(char* texto, std::size_t tam, SESION_INT* ses) {
  if (ses == nullptr || texto == nullptr || tam == 0) return;
  // The stored name may fill its whole field without a terminator, so strnlen stops at the field's
  // size and the std::string supplies the ending that CopiaTextoSesion needs. The temporary string
  // lives until the end of the full expression, so its c_str() is valid during the call.
  CopiaTextoSesion(texto, tam, std::string(ses->nombre, strnlen(ses->nombre, sizeof ses->nombre)).c_str());
}

void GetDeviceDescripcionSesion(char* texto, std::size_t tam, SESION_INT* ses) {
  if (ses == nullptr || texto == nullptr || tam == 0) return;
  // Uses the same bounded copy as the name, with the limit taken from the description's own field.
  // Keep both uses of the field in step when changing it, or the limit would no longer fit the
  // text being read.
  CopiaTextoSesion(texto, tam, std::string(ses->descripcion, strnlen(ses->descripcion, sizeof ses->descripcion)).c_str());
}

// Ties the built model to the entry found by clave. LDSimulado looks up the entry in the same way
// to get a model back, so this has to happen before a simulated session can answer reads.
void GetDeviceAsignaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses) {
  if (!SesionConPerfil(ses)) return;
  AsignaLDP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), p_LD);
}

// Takes the key from the model itself, so p_LD->clave_LD must be filled before this call. The
// session is checked first: a bad session is reported, whereas a null model just ends the call.
void GetDeviceContadoresRecursos(LOGICAL_DEVICE* p_LD, SESION_INT* ses) {
  if (!SesionConPerfil(ses) || p_LD == nullptr) return;
  GetDeviceContadoresRecursosProcome(p_LD, p_LD->clave_LD, ses->p_equipos);
}

// num_univ is the number whose name is wanted; simulated and live sessions both look it up through
// the device's entry. An emulated session gets the same mask as in GetDeviceOffsetAjuste.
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
  // Starts at 0 because GetDeviceDatosTabulados leaves its count unwritten when it refuses the
  // session.
  int32_t n = 0;
  TABLA_DT* tabla = GetDeviceDatosTabulados(&n, clave, ses);
  // Each entry gets a pointer back to the model that owns the table. The pointer is not counted or
  // copied, so the model must outlive any use of p_LD through these entries.
  for (int32_t i = 0; tabla != nullptr && i < n; ++i) tabla[i].p_LD = p_LD;
  // A null table reports 0 rows even if a count was set, so the caller can trust the number alone.
  // For example, a count of 3 with a null table becomes 0.
  if (num != nullptr) *num = tabla != nullptr ? n : 0;
  return tabla;
}

// Adapts ObtenIdentConfiguracion, which works with strings, to the fixed fields of IDENT_CONFIG.
// The fields are written only after it succeeds, so a failed read leaves ident as it was.
bool IdentConfiguracion(const char* path, IDENT_CONFIG* ident) {
  if (path == nullptr || ident == nullptr) return false;
  std::string identificador;
  std::string version;
  std::string checksum;
  if (!ObtenIdentConfiguracion(path, identificador, &version, &checksum, nullptr)) return false;
  // snprintf cuts a value that is too long and still ends it, so each field is a valid string
  // whatever the length in the configuration. The cut is silent: comparing a shortened identifier
  // with a full one would give a difference.
  std::snprintf(ident->identificador, sizeof ident->identificador, "%s", identificador.c_str());
  std::snprintf(ident->version, sizeof ident->version, "%s", version.c_str());
  std::snprintf(ident->checksum, sizeof ident->checksum, "%s", checksum.c_str());
  return true;
}

bool SinopticoEstado(LOGICAL_DEVICE* p_LD, const char* path_perfil) {
  // The null test comes first, so without a profile path the answer is false and
  // ObtenSinopticoEstado is not called.
  return path_perfil != nullptr && ObtenSinopticoEstado(p_LD, path_perfil);
}

// The consistency check of a built model needs only a setting's set.
bool ConjuntoAjusteGestor(int32_t* conjunto, const char* acro, const char* clave, SESION_INT* ses) {
  // The braces zero the description before the question, so no field is read without a value, even
  // one the profile leaves alone.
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
    // The caller's text is an input too: it is placed in the description before the question is
    // asked. The precision tam - 1 stops the read inside the caller's buffer even if the text has
    // no terminator; for tam 10 at most 9 characters are read. The size of desc.texto limits what
    // is written.
    std::snprintf(desc.texto, sizeof desc.texto, "%.*s", static_cast<int>(tam - 1), texto);
  }
  // Returning here leaves id_tipo_remoto and texto untouched, so a failed question does not
  // overwrite the text the caller passed in.
  if (!GetDeviceTipoDatoAjuste(&desc, acro, clave, ses)) return false;
  if (id_tipo_remoto != nullptr) *id_tipo_remoto = desc.IDTipoDatoRemoto;
  // The description's text need not end inside its field.
  if (texto != nullptr && tam > 0) {
    // strnlen gives the precision, so the read stays inside desc.texto, while tam limits the
    // write. A 20-character text with tam 8 arrives as 7 characters and the terminator.
    std::snprintf(texto, tam, "%.*s", static_cast<int>(strnlen(desc.texto, sizeof desc.texto)), desc.texto);
  }
  return true;
}

}  // namespace

// Fills a complete table locally and installs it in one step at the end, so the model never sees a
// half-filled one. The assignments compile only while each function matches the signature of its
// member; a difference needs an adapter, like the ones just above.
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
  // The members from here on serve the construction of a model: names, capabilities, the trees of
  // states, settings and actions, and the tables. A question added to the build needs its member
  // set here as well as declared in the table.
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
  // The adapter goes in here and not GetDeviceDatosTabulados, because this member also receives
  // the model whose address each entry must carry.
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
  // Goes through the adapter so that the model gets fixed character fields and needs no strings of
  // its own for the identifier, version and checksum.
  p.ObtenIdentConfiguracion = IdentConfiguracion;
  p.IncorporaFicheroCfg = IncorporaFicheroCfg;
  p.ObtenSinopticoEstado = SinopticoEstado;
  p.TieneCfgSincrofasores = GetDeviceTieneCfgSincrofasores;

  // Gives the model only the number of the set, so it does not have to know the protocol's
  // description type. TipoDatoAjuste below hides that type in the same way.
  p.ConjuntoAjuste = ConjuntoAjusteGestor;
  p.OffsetAjuste = GetDeviceOffsetAjusteProcome;
  p.ExisteDatoTabulado = ExisteDatoTabuladoProcome;
  p.ExisteElemDatoTabulado = ExisteElemDatoTabuladoProcome;
  p.EstadosConcatenados = GetDeviceEstadosConcatenados;
  p.TipoDatoAjuste = TipoDatoAjusteGestor;
  // Nothing set above takes effect before this call.
  FijaPreguntasGestor(p);
}

// ---- requests that follow the session kind

namespace {

// The session of a device record and its entry (none when the session
// lacks it).
SESION_INT* SesionDeLD(const LOGICAL_DEVICE* p_LD, PAR_EQ** equipo) {
  *equipo = nullptr;
  // The way from a model to its session has three links, and a missing one is reported and gives
  // nullptr. TipoConocido and TipoPeticion refuse a null session, so callers may pass the result
  // straight on. A request that gets past them can also rely on p_LD not being null.
  if (p_LD == nullptr || p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) {
    ASERCION_TEXTO(false, "ses != NULL");
    return nullptr;
  }
  // The session may be valid while the entry is not found, so a null *equipo alone does not mean
  // failure here.
  SESION_INT* ses = p_LD->p_ses->p_ses_int;
  *equipo = BuscaEquipoSesion(p_LD->clave_LD, ses->p_equipos);
  return ses;
}

// Simulation, live or emulation; anything else reported.
bool TipoConocido(const SESION_INT* ses) {
  return SesionConPerfil(ses);
}

void Rechaza() {
  ASERCION_TEXTO(false, "FALSE");
}

// The kind of a request that only simulated and live sessions serve: 0
// simulation, 1 live, -1 refused (reported).
int TipoPeticion(const SESION_INT* ses) {
  // Null sessions and unknown kinds have been reported by this check already, so the only kind
  // that can reach Rechaza below is emulation, and each refusal by kind is reported once.
  if (!TipoConocido(ses)) return -1;
  if (ses->tipo == SES_SIMULACION) return 0;
  if (ses->tipo == SES_PROCOME30) return 1;
  Rechaza();
  return -1;
}

// Splits the list's filter into the mode and the two limits the protocol layer works with. The
// result is returned by value, so callers that need its address must keep it in a variable during
// the request.
PETICION_REGS PeticionProtocolo(const PETICION_REGISTROS& filtro) {
  PETICION_REGS p;
  ConviertePeticionRegistrosProc(filtro, &p.modo, &p.desde, &p.hasta);
  return p;
}

// The fault records of the protocol layer turned into the list's.
bool FaltasDeProtocolo(bool (*pide)(SESION_INT*, PAR_EQ*, const char*, const PETICION_REGS&, REGFALTA_LOCAL**,
                                    int32_t*),
                       std::vector<FALTA_COM>* faltas, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                       SESION_INT* ses, PAR_EQ* equipo, const LOGICAL_DEVICE* p_LD) {
  // pide allocates the array and the function frees it with delete[] below, so pide must use
  // new[]. Both start out empty, so a request that fails before writing them is handled like one
  // with no records.
  REGFALTA_LOCAL* locales = nullptr;
  int32_t n = 0;
  const bool r = pide(ses, equipo, tipo_registro, PeticionProtocolo(filtro), &locales, &n);
  // With no records there should be no array either, and the assertion reports one that does turn
  // up. Records are converted whenever n is positive, whatever r says, so the list can grow even
  // if the request returns false.
  if (n <= 0) {
    ASERCION_TEXTO(locales == nullptr, "p_faltas == NULL");
  } else if (locales != nullptr && faltas != nullptr) {
    for (int32_t i = 0; i < n; ++i) {
      // Must run before the conversion below: it changes the local record in place, using the
      // model, and ConvierteRegistroFaltaProc then reads the changed record.
      ConvierteNumerosFaltaProc(&locales[i], p_LD);
      // Each record is built on the heap and then copied into the list, so the temporary one is
      // freed at the end of each turn and does not take up stack space.
      auto falta = std::make_unique<FALTA_COM>();
      ConvierteRegistroFaltaProc(falta.get(), locales[i]);
      faltas->push_back(*falta);
    }
  }
  // Reached on all paths after the request, including those with no records or no list to fill;
  // delete[] on a null pointer does nothing.
  delete[] locales;
  return r;
}

// The live request of a HAZ or PUQ device's user curve.
bool PideCurvaEnVivo(SESION_INT* ses, PAR_EQ* equipo, LOGICAL_DEVICE* p_LD) {
  // Only reported, not refused: the request goes on for another type too. Both callers' cases
  // reach this with a p_LD already checked by SesionDeLD.
  ASERCION_TEXTO(p_LD->tipo_equipo == TIPO_HAZ || p_LD->tipo_equipo == TIPO_PUQ,
                 "pLD->tipo_equipo == TIPO_HAZ || pLD->tipo_equipo == TIPO_PUQ");
  uint8_t ident[26] = {};
  if (!PideFicheroInf13P30(ses, equipo, ident, sizeof ident)) return false;
  // An identification of 26 zero bytes means that the device has no user curve loaded. The user is
  // told and the result is true, because the question was answered; the model's curve fields stay
  // as they were.
  if (std::all_of(std::begin(ident), std::end(ident), [](uint8_t b) { return b == 0; })) {
    MensajeBoxCadena(Traduce("El equipo indica que no tiene curva de usuario cargada"));
    return true;
  }
  DESC_CURVA c{};
  IdentificacionCurva(ident, &c);
  // Stored before the file is known, so the model has the device's curve identification even if
  // the steps below find or fetch no file. The hay_crv flags are not set yet, so they tell whether
  // a path goes with it.
  p_LD->curva_actual = c;
  const char* conocido = TablaCurvasUsuario().ObtenCadena(c.identificador, 1);
  // If the table already has a file for this identifier, its path is used and nothing is fetched
  // from the device. An empty path counts as unknown and leads on to the choice of a file.
  if (conocido != nullptr && *conocido != '\0') {
    std::snprintf(c.path, sizeof c.path, "%s", conocido);
    p_LD->curva_actual = c;
    p_LD->curva_nueva = c;
    p_LD->hay_crv_actual = true;
    p_LD->hay_crv_nuevo = true;
    return true;
  }
  std::string path;
  // Without a chosen path nothing is fetched and the result is still true, so the caller does not
  // treat it as a failed request. curva_actual keeps the identification set above, without a path.
  if (!EligeFicheroCurva(&path, true)) return true;
  const bool r = PideCurvaUsuarioP30(ses, equipo, path.c_str());
  // The path and flags are set only after the transfer succeeds, so the model does not point to a
  // file that was never received. The current and new curve start out equal, as both describe what
  // the device holds.
  if (r) {
    std::snprintf(c.path, sizeof c.path, "%s", path.c_str());
    p_LD->hay_crv_actual = true;
    p_LD->hay_crv_nuevo = true;
    p_LD->curva_actual = c;
    p_LD->curva_nueva = c;
  }
  return r;
}

void MuestraEstadoXML() {
  // A text from the XML engine is preferred. Without that member the engine's numeric state is
  // wrapped in a protocol error and shown by MuestraErrorProtocolo, and if the state is not
  // available either, the code for an unfinished task is used.
  if (DocumentosXML().TextoEstadoXML != nullptr) {
    MensajeFallo("%s", DocumentosXML().TextoEstadoXML().c_str());
    return;
  }
  ERROR_P30 e;
  e.codigo = DocumentosXML().DameEstadoXML != nullptr ? DocumentosXML().DameEstadoXML() : ERR_TAREA_NO_COMPLETADA;
  e.hay_error = 1;
  MuestraErrorProtocolo(&e);
}

// The common course of an XML export or import: open the entry's document,
// run the writer or reader, close the document. Failure at any step shows
// the engine's last result; a document whose work failed is closed after
// that, so that no entry keeps one past its session.
bool ConDocumentoXML(const char* path, int32_t modo, bool fileset, LOGICAL_DEVICE* p_LD, PAR_EQ* equipo,
                     const std::function<bool()>& trabajo) {
  const DOCUMENTOS_XML& d = DocumentosXML();
  const bool abierto =
      d.CreaDocumentoXML != nullptr && d.CreaDocumentoXML(p_LD, equipo, path, modo, fileset) == 1;
  // The short circuit keeps the work from running without an open document. It runs at most once,
  // which matters because ExportaImporta forwards its arguments from inside it.
  const bool hecho = abierto && trabajo();
  // Shown before the document is destroyed, so that the state still belongs to the failed step and
  // not to the closing one.
  if (!hecho) MuestraEstadoXML();
  if (abierto && d.DestruyeDocumentoXML != nullptr) d.DestruyeDocumentoXML(equipo);
  return hecho;
}

// One member of the XML table on the device's document, opened for it and
// closed after; the member's further arguments follow the entry and device.
template <class... Args, class... Dados>
bool ExportaImporta(const char* path, int32_t modo, LOGICAL_DEVICE* p_LD,
                    bool (*DOCUMENTOS_XML::*miembro)(PAR_EQ*, LOGICAL_DEVICE*, Args...), Dados&&... args) {
  // Args comes from the member's own signature and Dados from the arguments of the call. Two
  // separate packs let a call pass something convertible, such as an lvalue for a const reference,
  // without a clash in deduction.
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (!TipoConocido(ses)) return false;
  return ConDocumentoXML(path, modo, false, p_LD, equipo, [&] {
    // Picks the function out of the installed table at the time of the call. A member that was not
    // installed makes the work fail, and ConDocumentoXML then shows the engine's state and closes
    // the document.
    auto f = DocumentosXML().*miembro;
    return f != nullptr && f(equipo, p_LD, std::forward<Dados>(args)...);
  });
}

// The given records into the device's document: a new one from the
// template, or the file's.
template <class R>
bool ExportaRegistros(const char* path, bool plantilla, const std::vector<R>& registros, LOGICAL_DEVICE* p_LD,
                      bool (*DOCUMENTOS_XML::*miembro)(PAR_EQ*, LOGICAL_DEVICE*, const std::vector<R>&)) {
  // The record type R is fixed both by the list and by the member, so passing the writer of one
  // record type with records of another does not compile.
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (!TipoConocido(ses)) return false;
  return ConDocumentoXML(path, plantilla ? XML_PLANTILLA : XML_FICHERO, false, p_LD, equipo, [&] {
    auto f = DocumentosXML().*miembro;
    return f != nullptr && f(equipo, p_LD, registros);
  });
}

}  // namespace

// Simulated, live and emulated sessions are all served, because the answer comes from the
// profile's conversions. A refused session gives -1.
int32_t GetDeviceBuscaConversionSuceso(int32_t n_conjunto, int32_t n_grupo, int32_t sin_uso, int32_t n_orden,
                                       const char* clave, SESION_INT* ses) {
  if (!TipoConocido(ses)) return -1;
  return BuscaConversionSucesoP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), n_conjunto, n_grupo, sin_uso,
                                  n_orden);
}

// Available to all three session kinds, unlike sending settings. The arrays are parallel as in
// GetDeviceLeerValorAjustes, and comentarios is passed on to the writer of the file.
bool GetDeviceVuelcaAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                            uint8_t* recibidos, const char* path, bool comentarios, const char* clave,
                            SESION_INT* ses) {
  if (!TipoConocido(ses)) return false;
  return VuelcaAjustesP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), n, nombres, valores, tams, recibidos, path,
                          comentarios);
}

bool GetDeviceLeeFicheroAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                uint8_t* recibidos, const char* path, const char* clave, SESION_INT* ses) {
  if (!TipoConocido(ses)) return false;
  return LeeFicheroAjustesP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), n, nombres, valores, tams, recibidos,
                              path);
}

// A simulated session takes no arguments, so valores and recibidos stay exactly as passed in; only
// a live session can change recibidos. Emulation is refused and reported by TipoPeticion.
bool GetDeviceEnviaAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                           uint8_t* recibidos, const char* texto_estado, const char* clave, SESION_INT* ses) {
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEnviaAjustesSimula();
    case 1:
      return EnviaAjustesP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), n, nombres, valores, tams, recibidos,
                             texto_estado);
    default:
      return false;
  }
}

// The result is a code and not a truth value: 0 stands for success. The simulator's true therefore
// becomes 0 and its false 1, a live order returns the code of EjecutaOrdenP30 unchanged, and a
// refused session gives 1.
uint16_t GetDeviceEjecutaAccion(const char* acro, uint8_t* valor, int32_t tam, const char* clave, SESION_INT* ses) {
  TrazaPrintf("GetDeviceEjecutaAccion()");
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEjecutaAccionSimula() ? 0 : 1;
    case 1:
      // The empty string replaces a null acro because printing a null pointer with %s is
      // undefined. The order itself still receives acro as it came.
      TrazaPrintf("GetDeviceEjecutaAccionProcome(acros=%s)", acro != nullptr ? acro : "");
      return EjecutaOrdenP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), acro, valor, tam);
    default:
      return 1;
  }
}

// Both paths reach only the live device. The simulator's answer takes no arguments, so neither
// file is looked at in a simulated session.
bool GetDeviceEnviaConfiguracion(const char* path_compilado, const char* path_comprimido, const char* clave,
                                 SESION_INT* ses) {
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEnviaConfiguracionSimula();
    case 1:
      return EnviaConfiguracionP30(ses, BuscaEquipoSesion(clave, ses->p_equipos), path_compilado, path_comprimido);
    default:
      return false;
  }
}

// Requests that take a model find the session and entry through SesionDeLD, so they need no
// separate key. A model without a session ends in the default branch with false.
bool GetDeviceEnviaIdioma(const char* path_idioma, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEnviaIdiomaSimula(p_LD);
    case 1:
      return EnviaIdiomaP30(ses, equipo, path_idioma);
    default:
      return false;
  }
}

// In a live session the file sent is the one named by curva_nueva.path, so the new curve must be
// set in the model first. The confirmation appears only after a successful transfer, and a failure
// returns false without a message from here.
bool GetDeviceEnviaCurva(LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEnviaCurvaSimula(p_LD);
    case 1:
      if (!EnviaCurvaUsuarioP30(ses, equipo, p_LD->curva_nueva.path)) return false;
      MensajeBoxCadena(Traduce("Curva de usuario enviada correctamente"));
      return true;
    default:
      return false;
  }
}

bool GetDeviceEnviaOscilo(const char* base, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEnviaOsciloSimula();
    case 1:
      return EnviaOsciloP30(ses, equipo, base);
    default:
      return false;
  }
}

bool GetDeviceEjecutaOrdenOscilo(int accion, const std::vector<INFO_OSC>& seleccion, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDeviceEjecutaOrdenOsciloSimula();
    case 1: {
      // Made at full size in advance, so descriptor i always belongs to selected record i and the
      // order of the selection is kept. An empty selection is passed on as an empty list.
      std::vector<DESCRIPTOR_OSCILO> descriptores(seleccion.size());
      for (std::size_t i = 0; i < seleccion.size(); ++i) ConvierteDescriptorOsciloProc(&descriptores[i], seleccion[i]);
      return OrdenOscilosP30(ses, equipo, accion, descriptores);
    }
    default:
      return false;
  }
}

bool GetDevicePideSucesos(std::vector<SUCESO_REG>* sucesos, const char* tipo_registro,
                          const PETICION_REGISTROS& filtro, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  const int tipo = TipoPeticion(ses);
  // Stops before the choice below, which reads any kind other than 0 as live; without this test a
  // refused session would reach the live request, possibly with a null ses.
  if (tipo < 0) return false;
  const PETICION_REGS peticion = PeticionProtocolo(filtro);
  REGSUCESOS* registros = nullptr;
  int32_t n = 0;
  // A simulated device answers with the events its protocol profile defines.
  const bool r = tipo == 0 ? ObtenTablaSucesosP30(ses, equipo, tipo_registro, &peticion, &registros, &n)
                           : PideSucesosP30(ses, equipo, tipo_registro, &peticion, &registros, &n);
  // The loop runs even if r is false, so records that arrived before a failure are still added.
  // New events are appended and earlier contents of the list are kept.
  for (int32_t i = 0; registros != nullptr && sucesos != nullptr && i < n; ++i) {
    SUCESO_REG s{};
    ConvierteRegistroSucesoProc(&s, registros[i]);
    sucesos->push_back(s);
  }
  // The protocol layer hands over the array, and it is released here once its records have been
  // copied, also when there was no list to fill.
  delete[] registros;
  return r;
}

// Live faults and those of a simulated SEF device both pass through FaltasDeProtocolo and differ
// only in the function that supplies the records. Other simulated devices get their records
// directly from the simulator, already in the list's type.
bool GetDevicePideFaltas(std::vector<FALTA_COM>* faltas, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                         LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      // A SEF device's protocol object makes its own record up.
      if (p_LD->tipo_equipo == TIPO_SEF) {
        return FaltasDeProtocolo(ObtenBitsSenialesP30, faltas, tipo_registro, filtro, ses, equipo, p_LD);
      }
      return GetDevicePideFaltasSimula(faltas, p_LD);
    case 1:
      return FaltasDeProtocolo(PideFaltasP30, faltas, tipo_registro, filtro, ses, equipo, p_LD);
    default:
      return false;
  }
}

bool GetDevicePideHistoricos(std::vector<HISTORICO_REG>* historicos, const char* tipo_registro,
                             const PETICION_REGISTROS& filtro, bool bandas, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDevicePideHistoricosSimula(historicos, p_LD);
    case 1: {
      // Kept in a variable because the request takes its address.
      PETICION_REGS peticion = PeticionProtocolo(filtro);
      REGHISTORICOS* registros = nullptr;
      int32_t n = 0;
      const bool r = PideHistoricosP30(ses, equipo, tipo_registro, &peticion, &registros, &n, bandas);
      if (n <= 0) ASERCION_TEXTO(registros == nullptr, "p_hist_com == NULL");
      for (int32_t i = 0; registros != nullptr && historicos != nullptr && i < n; ++i) {
        const REGHISTORICOS& o = registros[i];
        HISTORICO_REG h{};
        FechaAFechaRegistro(&h.fecha, o.hora);
        // Both records hold 16 entries; a count beyond them is cut.
        h.n_meds = std::clamp<int32_t>(o.n, 0, MAX_MEDS_HISTORICO);
        for (int32_t k = 0; k < h.n_meds; ++k) {
          for (int m = 0; m < 4; ++m) {
            const uint16_t num = o.entradas[k].num_mags[m];
            // The device marks an unused magnitude number with 0xFFFF, while the list uses -1. The
            // test is needed because num is unsigned: without it the field would get 65535,
            // whereas a real number such as 5 passes unchanged.
            h.meds[k].num_mags[m] = num == 0xFFFF ? -1 : num;
          }
          h.meds[k].minimo = o.entradas[k].minimo;
          h.meds[k].maximo = o.entradas[k].maximo;
        }
        h.seleccionado = 0;
        h.guardado = 0;
        // Appended as not selected and not saved, so a record from the device starts in the same
        // state whatever the list held before.
        historicos->push_back(h);
      }
      delete[] registros;
      return r;
    }
    default:
      return true;
  }
}

bool GetDevicePideDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDevicePideDatosTabuladosSimula(tabla, filas, p_LD);
    case 1:
      return PideDatosTabuladosP30(ses, equipo, tabla, filas);
    default:
      return true;
  }
}

bool GetDevicePideInfoOscilos(std::vector<INFO_OSC>* oscilos, const char* nombre, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDevicePideInfoOscilosSimula(oscilos, p_LD);
    case 1: {
      std::vector<DESCRIPTOR_OSCILO> descriptores;
      int32_t n = 0;
      // Descriptors that came back are converted even when the result is false, and r is returned
      // only after the loop. The number of turns comes from the vector and not from n.
      const bool r = PideDescriptoresOscilosP30(ses, equipo, nombre, &descriptores, &n);
      for (const DESCRIPTOR_OSCILO& d : descriptores) {
        if (oscilos == nullptr) break;
        INFO_OSC info{};
        ConvierteDescriptorOsciloAListaProc(&info, d);
        // Without a trigger time the start stands in; the frequency code
        // only when the device gave the frequency.
        if (d.horaDisparo_valida != 1) {
          info.fecha_disparo = info.fecha;
          info.disparo_valido = 1;
        }
        // Has to follow the conversion, which fills info from the same descriptor, otherwise the 0
        // would be overwritten. It marks a record whose frequency the device did not give.
        if (d.frecuencia_valida != 1) info.frecuencia = 0;
        // Held by the device, with no files here yet; marked, so that the
        // records just reported are the list's selection; the device sends
        // its records binary.
        info.estado = OSC_EN_EQUIPO;
        std::snprintf(info.path, sizeof info.path, "%s", kPathOsciloEnEquipo);
        info.marcado = 1;
        info.binario = 1;
        oscilos->push_back(info);
      }
      return r;
    }
    default:
      return false;
  }
}

// In a live session 0 means that the record was fetched, 1 that it failed, and 2 sets protocol
// code 43 apart for the caller. The files go into oscilo, and the description from the list is
// converted back into the protocol's own before asking.
int GetDevicePideOscilo(const INFO_OSC& info, const char* nombre, FICHEROS_OSCILO* oscilo,
                        const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDevicePideOsciloSimula(oscilo);
    case 1: {
      DESCRIPTOR_OSCILO d{};
      ConvierteDescriptorOsciloProc(&d, info);
      if (PideOsciloP30(ses, equipo, nombre, d, oscilo, peticion_xum, bytes_muestra, frecuencia)) return 0;
      ERROR_P30 e;
      // Asked for straight after the failed request, so that the last error still belongs to it.
      const int codigo = ObtenUltimoErrorEquipoP30(ses, equipo, &e);
      if (codigo == 43) return 2;
      // Codes 0 and 1 give the plain result 1 without a message, and 43 has already returned
      // above, so only the remaining codes are shown to the user.
      if (codigo != 0 && codigo != 1) MuestraErrorProtocolo(&e);
      return 1;
    }
    default:
      return 0;
  }
}

// registro is really a pointer, so the size in the brackets is not checked and the caller must
// provide TAM_REGISTRO_IDIOMA bytes. A simulated session returns false and leaves them unwritten.
bool GetDevicePideIdioma(uint8_t registro[TAM_REGISTRO_IDIOMA], LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return false;
    case 1:
      if (!PideIdiomaP30(ses, equipo, registro)) return false;
      // Set only after the device has answered; a failed request does not clear a true value from
      // an earlier one.
      p_LD->idioma_conocido = true;
      return true;
    default:
      return false;
  }
}

bool GetDevicePideCurva(LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  switch (TipoPeticion(ses)) {
    case 0:
      return GetDevicePideCurvaSimula(p_LD);
    case 1:
      return PideCurvaEnVivo(ses, equipo, p_LD);
    default:
      return false;
  }
}

bool GetDeviceExportaAjustesXML(const char* path, int32_t modo, bool fileset, int32_t tam_buffer,
                                LOGICAL_DEVICE* p_LD, uint8_t con_limites, bool tablas_que_hay) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (!TipoConocido(ses)) return false;
  // A negative size is raised to 0 before the cast, as it would otherwise turn into a huge
  // unsigned number. With -5 the writer gets a buffer of size 0. The vector outlives the call
  // below, so the pointer given to the writer stays valid.
  std::vector<uint8_t> buffer(static_cast<std::size_t>(std::max<int32_t>(tam_buffer, 0)), 0);
  // Any mode other than the template is treated as the file mode, so no third value gets to the
  // document.
  return ConDocumentoXML(path, modo == XML_PLANTILLA ? XML_PLANTILLA : XML_FICHERO, fileset, p_LD, equipo, [&] {
    const auto f = DocumentosXML().EscribeAjustesXML;
    return f != nullptr &&
           f(equipo, p_LD, buffer.data(), static_cast<int32_t>(buffer.size()), fileset, con_limites, tablas_que_hay);
  });
}

bool GetDeviceExportaSucesos(const char* path, bool plantilla, const std::vector<SUCESO_REG>& registros,
                             LOGICAL_DEVICE* p_LD) {
  // The pointer to member selects the writer from the table, and ExportaRegistros does the rest.
  // The fault and history exports below differ only in their record type and member.
  return ExportaRegistros(path, plantilla, registros, p_LD, &DOCUMENTOS_XML::ExportaSucesosXML);
}

bool GetDeviceExportaFaltas(const char* path, bool plantilla, const std::vector<FALTA_REG>& registros,
                            LOGICAL_DEVICE* p_LD) {
  return ExportaRegistros(path, plantilla, registros, p_LD, &DOCUMENTOS_XML::ExportaFaltasXML);
}

bool GetDeviceExportaHistoricos(const char* path, bool plantilla, const std::vector<HISTORICO_REG>& registros,
                                LOGICAL_DEVICE* p_LD) {
  return ExportaRegistros(path, plantilla, registros, p_LD, &DOCUMENTOS_XML::ExportaHistoricosXML);
}

// Returns the writer's count, or -1 for a refused session or any failed step. A count of 0 is a
// success, so test the result with n < 0 and not with !n.
int32_t GetDeviceExportaDatosTabulados(const char* path, bool todas, const TABLA_DT* tabla,
                                       const std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (!TipoConocido(ses)) return -1;
  int32_t n = -1;
  const bool r = ConDocumentoXML(path, XML_PLANTILLA, false, p_LD, equipo, [&] {
    const auto f = DocumentosXML().ExportaDatosTabuladosXML;
    // n is captured by reference, so the count survives the work, which can itself only report
    // true or false. A result of 12 makes the work succeed and is returned; -3 makes it fail,
    // shows the engine's state and ends as -1.
    n = f != nullptr ? f(equipo, p_LD, tabla, filas, todas) : -1;
    return n >= 0;
  });
  return r ? n : -1;
}

bool GetDeviceImportaAjustesXML(const char* path, LOGICAL_DEVICE* p_LD, const char* fichero_resultado,
                                int32_t* rechazados) {
  // Cleared before any check, so the caller reads 0 rejected settings even if the import ends
  // early.
  if (rechazados != nullptr) *rechazados = 0;
  PAR_EQ* equipo = nullptr;
  // Tests the links before SesionDeLD does, so a model without a session gives false here without
  // an assertion.
  if (p_LD == nullptr || p_LD->p_ses == nullptr || p_LD->p_ses->p_ses_int == nullptr) return false;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (ses->tipo != SES_SIMULACION && ses->tipo != SES_PROCOME30 && ses->tipo != SES_EMULACION) return false;
  const DOCUMENTOS_XML& d = DocumentosXML();
  const CLineaComandos* linea = LineaComandosPrograma();
  // In the command line mode no messages are shown, since there may be nobody to close them. This
  // is why the function opens and closes the document itself: ConDocumentoXML shows the state on
  // any failure. Its order is kept, with the state shown before the document is destroyed.
  const bool batch = linea != nullptr && ModoAppPrograma() != nullptr && std::strcmp(ModoAppPrograma(), "cli") == 0;
  if (d.CreaDocumentoXML == nullptr ||
      d.CreaDocumentoXML(p_LD, equipo, path, XML_COPIA_TRABAJO, p_LD->con_fileset) != 1) {
    if (!batch) MuestraEstadoXML();
    return false;
  }
  const bool r = d.ImportaAjustesXML != nullptr && d.ImportaAjustesXML(equipo, p_LD, fichero_resultado, rechazados);
  if (!r && !batch) MuestraEstadoXML();
  if (d.DestruyeDocumentoXML != nullptr) d.DestruyeDocumentoXML(equipo);
  return r;
}

bool GetDeviceImportaSucesos(const char* path, const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros,
                         LOGICAL_DEVICE* p_LD) {
  if (registros == nullptr) return false;
  // Emptied before anything can fail, so a failed import does not leave the records of an earlier
  // one in the list. The fault and history imports do the same.
  registros->clear();
  // peticion and registros are the further arguments of the reader and follow the entry and the
  // model. Filtering by peticion is left to the reader.
  return ExportaImporta(path, XML_COPIA_TRABAJO, p_LD, &DOCUMENTOS_XML::ImportaSucesosXML, peticion, registros);
}

bool GetDeviceImportaFaltas(const char* path, const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros,
                         LOGICAL_DEVICE* p_LD) {
  if (registros == nullptr) return false;
  registros->clear();
  return ExportaImporta(path, XML_COPIA_TRABAJO, p_LD, &DOCUMENTOS_XML::ImportaFaltasXML, peticion, registros);
}

bool GetDeviceImportaHistoricos(const char* path, const PETICION_REGISTROS& peticion, std::vector<HISTORICO_REG>* registros,
                         LOGICAL_DEVICE* p_LD) {
  if (registros == nullptr) return false;
  registros->clear();
  return ExportaImporta(path, XML_COPIA_TRABAJO, p_LD, &DOCUMENTOS_XML::ImportaHistoricosXML, peticion, registros);
}

// Follows the export's rule for the result: the reader's count, 0 included, or -1 on refusal or
// failure. filas is not cleared here, unlike the lists of the record imports.
int32_t GetDeviceImportaDatosTabulados(const char* path, TABLA_DT* tabla, std::vector<reg_y_selec>* filas,
                                       LOGICAL_DEVICE* p_LD) {
  PAR_EQ* equipo = nullptr;
  SESION_INT* ses = SesionDeLD(p_LD, &equipo);
  if (!TipoConocido(ses)) return -1;
  int32_t n = -1;
  const bool r = ConDocumentoXML(path, XML_COPIA_TRABAJO, false, p_LD, equipo, [&] {
    const auto f = DocumentosXML().ImportaDatosTabuladosXML;
    // A reader that is not installed gives -1, which fails the work, so the engine's state is
    // shown and the document is still closed.
    n = f != nullptr ? f(equipo, p_LD, tabla, filas) : -1;
    return n >= 0;
  });
  return r ? n : -1;
}

namespace {
DOCUMENTOS_XML& TablaDocumentosXML() {
  // Created on first use, so the table can be filled during the start of the program without
  // depending on the order in which globals are built. Its users test each member for null before
  // calling it.
  static DOCUMENTOS_XML d;
  return d;
}
}  // namespace

// Replaces the whole table, so members left null in d switch off the functions set before. Fill in
// all that are needed in a single call.
void FijaDocumentosXML(const DOCUMENTOS_XML& d) {
  TablaDocumentosXML() = d;
}

// Gives read access only; changes go through FijaDocumentosXML. The reference stays valid for the
// whole run and shows the new contents after the table is replaced, so a function held from it
// should be fetched again for each request.
const DOCUMENTOS_XML& DocumentosXML() {
  return TablaDocumentosXML();
}
