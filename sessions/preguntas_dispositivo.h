#pragma once
// The session manager's questions about a device's profile: each names the
// device by its key ("%03d.%s") and its session, and is answered from the
// profile handle of the device's entry (profiles/perfil_procome.h) for every
// session kind. Another kind is reported and gets the empty answer, the
// outputs left as they were.

#include <cstddef>
#include <cstdint>

#include "comms/sesiones.h"
#include "profiles/perfil_procome.h"
#include "sessions/sincrofasores_sesion.h"

int32_t GetDeviceNumLDs(SESION_INT* ses);
char* GetDeviceListaLDs(SESION_INT* ses);
void GetDeviceFicheroConfiguracion(bool* hay, char* path, std::size_t tam, const char* clave, SESION_INT* ses);
bool GetDeviceRaizAjustes(char* acro, std::size_t tam, const char* clave, SESION_INT* ses);
bool GetDeviceRaizEstado(char* acro, std::size_t tam, const char* clave, SESION_INT* ses);
bool GetDeviceRaizAcciones(char* acro, std::size_t tam, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumTablas(const char* clave, SESION_INT* ses);
void GetDeviceIdentCabecera(char* texto, std::size_t tam, const char* clave, SESION_INT* ses);
void GetDeviceNombreLD(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc, const char* clave, SESION_INT* ses);
void GetDeviceConSucesos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses);
void GetDeviceConFaltas(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses);
void GetDeviceConHistoricos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses);
void GetDeviceConEnvioOscilos(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses);
void GetDeviceConOscilos(bool* con, bool* imprime, bool* borra, bool* con_lista, char* texto, std::size_t tam, int32_t* num_canales, CANAL_OSCILO* canales, int32_t max_canales, const char* clave, SESION_INT* ses);
bool GetDeviceConSincrofasores(const char* clave, SESION_INT* ses);
bool GetDeviceConConfiguracion(const char* clave, SESION_INT* ses);
bool GetDeviceConCurvaDeUsuario(const char* clave, SESION_INT* ses);
bool GetDeviceConRelTransf(const char* clave, SESION_INT* ses);
bool GetDeviceConIdiomas(const char* clave, SESION_INT* ses);
bool GetDeviceAllowConfigUpload(const char* clave, SESION_INT* ses);
bool GetDeviceConFileSet(const char* clave, SESION_INT* ses);
int32_t GetDeviceUserSAUniversalOffset(const char* clave, SESION_INT* ses);
int32_t GetDeviceUserSDUniversalOffset(const char* clave, SESION_INT* ses);
int32_t GetDeviceHmiCharSupport(const char* clave, SESION_INT* ses);
int32_t GetDeviceIedResetWaitMs(const char* clave, SESION_INT* ses);
const TIPO_SUCESO* GetDeviceTiposSucesos(int32_t* num, const char* clave, SESION_INT* ses);
const PAR_TIPOS_SENIAL* GetDeviceParesTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses);
const int32_t* GetDeviceListaTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses);
int32_t GetDeviceTipoElementoAjustes(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceTipoElementoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceTipoElementoAcciones(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNivelAjuste(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNivelEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNivelAccion(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumHijosGrupoAjustes(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumHijosGrupoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumHijosGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses);
char* GetDeviceHijosGrupoAjustes(const char* acro, const char* clave, SESION_INT* ses);
char* GetDeviceHijosGrupoEstado(const char* acro, const char* clave, SESION_INT* ses);
char* GetDeviceHijosGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceCodigoAccion(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceTipoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceAtributoAjuste(const char* acro, const char* clave, SESION_INT* ses);
bool GetDeviceAjusteTieneTablas(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceAtributoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceAtributoGrupoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceAtributoGrupoAcciones(const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoAjuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTexto2Ajuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoEstado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTexto2Estado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextosGrupoAjustes(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextosGrupoEstado(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoGrupoAcciones(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoCortoAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoLargoAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoAdicAccion(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoBitEstado(int valor, char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceTextoAdicEstado(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumTextosEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceNumAcrosUnidGrupoEstado(const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceTextosEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses);
int32_t GetDeviceAcrosUnidGrupoEstado(char (*acros)[96], int32_t max, const char* acro, const char* clave, SESION_INT* ses);
void GetDeviceElementosGrupoEstado(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro, const char* clave, SESION_INT* ses);
uint8_t* GetDeviceAdicAjuste(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses);
uint8_t* GetDeviceAdicEstado(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses);
uint8_t* GetDeviceAdicAccion(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses);
const CAB_ESTADOS_CONCATENADOS* GetDeviceEstadosConcatenados(const char* clave, SESION_INT* ses);
bool GetDeviceOrdenCampos(bool flags[kNumFlagsOrdenCampos], const char* tipo_registro, const char* clave,
                          SESION_INT* ses);

TABLA_DT* GetDeviceDatosTabulados(int32_t* num, const char* clave, SESION_INT* ses);
void GetDeviceEntradasFileSet(ENTRADA_FILESET** copia, int32_t* num, const char* clave, SESION_INT* ses);
void GetDeviceValidacionesRelacionadas(VALIDACION_RELACIONADA** copia, int32_t* num, const char* clave, SESION_INT* ses);
GRUPO_SENIALES* GetDeviceGruposSeniales(int32_t* num, const char* clave, SESION_INT* ses);
REC_MAG* GetDeviceMagnitudes(int32_t* mag_tipofalta, int32_t* mag_tipodisparo, int32_t* num, const char* clave, SESION_INT* ses);
REC_MANDO* GetDeviceRecMandos(int32_t* num, const char* clave, SESION_INT* ses);
REC_SEN* GetDeviceTiposSeniales(int32_t* num, const char* clave, SESION_INT* ses);
LISTA_UNIDADES* GetDeviceListaRecursos(const char* clave, SESION_INT* ses);

// Requests for the device's protocol object. Live sessions ask it; the
// simulator answers simulated sessions (until it does, they get false and
// nothing is asked); emulated sessions have no device to ask and are
// refused (reported, false).
bool GetDeviceLeerValorAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses);
bool GetDeviceLeerValorEcos(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                            uint8_t* recibidos, const char* clave, SESION_INT* ses);
bool GetDeviceLeerValorEstados(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                               uint8_t* recibidos, const char* clave, SESION_INT* ses);
bool GetDeviceLeerRelacionesTransformacion(int32_t n, char* const* nombres, float* ratios, uint8_t* recibidos,
                                           const char* clave, SESION_INT* ses);
// Questions about the protocol profile, for every session kind.
void GetDeviceFijaAjusteInfo(const char* acro, int32_t tam, const char* clave, SESION_INT* ses);
bool GetDeviceTipoDatoAjuste(DESC_AJUSTE_P30* desc, const char* acro, const char* clave, SESION_INT* ses);
// "*****" for an emulated device; another kind leaves the text as it was,
// without a report.
void GetDeviceOffsetAjuste(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses);

// ---- what the build of a device model asks besides the profile questions
// The session's name and the description of its connection.
void GetDeviceNombreSesion(char* texto, std::size_t tam, SESION_INT* ses);
void GetDeviceDescripcionSesion(char* texto, std::size_t tam, SESION_INT* ses);
// The device's two communication bases from its profile's resource block.
void GetDeviceContadoresRecursos(LOGICAL_DEVICE* p_LD, SESION_INT* ses);
// The protocol's name of the setting with that universal number; "*****"
// for an emulated device; another kind leaves the text as it was, without a
// report.
void GetDeviceNombreAjuste(char* texto, std::size_t tam, int32_t num_univ, const char* clave, SESION_INT* ses);
// Gives the device entry's protocol object its device model, for every
// session kind; an entry the session lacks is passed on as none (reported
// by the facade).
void GetDeviceAsignaLD(LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses);

// The device builders' questions (model/preguntas_gestor.h) answered by the
// members above.
void InstalaPreguntasGestor();
