#pragma once
// The session manager's questions about a device's profile: each names the
// device by its key ("%03d.%s") and its session, and is answered from the
// profile handle of the device's entry (profiles/perfil_procome.h) for every
// session kind. Another kind is reported and gets the empty answer, the
// outputs left as they were.

#include <cstddef>
#include <cstdint>

#include <vector>

#include "comms/oscilos_cp30.h"
#include "comms/sesiones.h"
#include "model/datos_tabulados.h"
#include "model/oscilos.h"
#include "model/registros.h"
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
// The action's kind (TIPO_ACCION: A_BIT_ECO ... A_MANDO_LOGICO), 0 when the
// acronym names no action. The profile keeps one number per action, the one
// its code is read from, so both answers come from it.
int32_t GetDeviceTipoAccion(const char* acro, const char* clave, SESION_INT* ses);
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

// ---- requests that follow the session kind. A simulated session is
// answered by the simulator (sessions/simulador.h), a live one asks its
// device, an emulated one has no device and is refused (reported "FALSE",
// the outputs untouched), as is a kind that does not exist. The device is
// found in its session by its key.

// The size of the setting of that set, group and order; -1 refused.
int32_t GetDeviceBuscaConversionSuceso(int32_t n_conjunto, int32_t n_grupo, int32_t sin_uso, int32_t n_orden,
                                       const char* clave, SESION_INT* ses);
// The settings text (PR3) of the slots, written or read; for every kind.
bool GetDeviceVuelcaAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                            uint8_t* recibidos, const char* path, bool comentarios, const char* clave,
                            SESION_INT* ses);
bool GetDeviceLeeFicheroAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                uint8_t* recibidos, const char* path, const char* clave, SESION_INT* ses);

bool GetDeviceEnviaAjustes(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                           uint8_t* recibidos, const char* texto_estado, const char* clave, SESION_INT* ses);
// The action's result word: 0 done, 1 not sent or no answer, else the
// device's refusal (a simulated device always does it; other kinds are 1).
uint16_t GetDeviceEjecutaAccion(const char* acro, uint8_t* valor, int32_t tam, const char* clave, SESION_INT* ses);
bool GetDeviceEnviaConfiguracion(const char* path_compilado, const char* path_comprimido, const char* clave,
                                 SESION_INT* ses);
// The language file of the record's new language.
bool GetDeviceEnviaIdioma(const char* path_idioma, LOGICAL_DEVICE* p_LD);
// The record's new curve file; on success the user is told.
bool GetDeviceEnviaCurva(LOGICAL_DEVICE* p_LD);
bool GetDeviceEnviaOscilo(const char* base, LOGICAL_DEVICE* p_LD);
// Deletes or prints (the order of OrdenOscilosP30) the selected records.
bool GetDeviceEjecutaOrdenOscilo(int accion, const std::vector<INFO_OSC>& seleccion, LOGICAL_DEVICE* p_LD);

// Record requests: the caller's filter (low four bits of its kind, two
// dates) of the record kind of that name; the records are appended to the
// caller's list.
bool GetDevicePideSucesos(std::vector<SUCESO_REG>* sucesos, const char* tipo_registro,
                          const PETICION_REGISTROS& filtro, LOGICAL_DEVICE* p_LD);
bool GetDevicePideFaltas(std::vector<FALTA_COM>* faltas, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                         LOGICAL_DEVICE* p_LD);
// Refused: true, nothing asked.
bool GetDevicePideHistoricos(std::vector<HISTORICO_REG>* historicos, const char* tipo_registro,
                             const PETICION_REGISTROS& filtro, bool bandas, LOGICAL_DEVICE* p_LD);
// Refused: true, nothing asked.
bool GetDevicePideDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD);
bool GetDevicePideInfoOscilos(std::vector<INFO_OSC>* oscilos, const char* nombre, LOGICAL_DEVICE* p_LD);
// 0 the record arrived; 2 the device has no such record (code 43); 1 any
// other failure (shown unless the device did not answer); 0 refused.
int GetDevicePideOscilo(const INFO_OSC& info, const char* nombre, FICHEROS_OSCILO* oscilo,
                        const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia, LOGICAL_DEVICE* p_LD);
// The device's user curve (HAZ and PUQ devices) into the record's curve
// fields, and its file where the program does not know it yet.
bool GetDevicePideCurva(LOGICAL_DEVICE* p_LD);
// The device's language record; on success the language is known.
bool GetDevicePideIdioma(uint8_t registro[TAM_REGISTRO_IDIOMA], LOGICAL_DEVICE* p_LD);

// XML documents of the device, for every session kind (sessions/documentos_xml.h).
// A failure is shown with the XML engine's last result. The settings export
// writes the device's request list; con_limites 1 adds each setting's limits.
// In the fileSet form, tablas_que_hay writes a setting with the tables its
// PC copy holds instead of leaving it out for one it lacks.
bool GetDeviceExportaAjustesXML(const char* path, int32_t modo, bool fileset, int32_t tam_buffer,
                                LOGICAL_DEVICE* p_LD, uint8_t con_limites, bool tablas_que_hay = false);
// The given records into a new document from the device's template
// (plantilla) or into the document the file holds.
bool GetDeviceExportaSucesos(const char* path, bool plantilla, const std::vector<SUCESO_REG>& registros,
                             LOGICAL_DEVICE* p_LD);
bool GetDeviceExportaFaltas(const char* path, bool plantilla, const std::vector<FALTA_REG>& registros,
                            LOGICAL_DEVICE* p_LD);
bool GetDeviceExportaHistoricos(const char* path, bool plantilla, const std::vector<HISTORICO_REG>& registros,
                                LOGICAL_DEVICE* p_LD);
// A new document from the template, whatever the file held, with every row
// of the table (todas) or only the selected ones: the rows written, -1 on
// failure.
int32_t GetDeviceExportaDatosTabulados(const char* path, bool todas, const TABLA_DT* tabla,
                                       const std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD);
// Shows nothing in command-line mode; refused without a report. The values
// the reader refuses go to the result file when one is given, and their
// count to *rechazados when that is given.
bool GetDeviceImportaAjustesXML(const char* path, LOGICAL_DEVICE* p_LD, const char* fichero_resultado = nullptr,
                                int32_t* rechazados = nullptr);
// The document's records that the list's request selection asks for, into
// registros (emptied first). The document is a work copy of the file.
bool GetDeviceImportaSucesos(const char* path, const PETICION_REGISTROS& peticion, std::vector<SUCESO_REG>* registros,
                             LOGICAL_DEVICE* p_LD);
bool GetDeviceImportaFaltas(const char* path, const PETICION_REGISTROS& peticion, std::vector<FALTA_REG>* registros,
                            LOGICAL_DEVICE* p_LD);
bool GetDeviceImportaHistoricos(const char* path, const PETICION_REGISTROS& peticion,
                                std::vector<HISTORICO_REG>* registros, LOGICAL_DEVICE* p_LD);
int32_t GetDeviceImportaDatosTabulados(const char* path, TABLA_DT* tabla, std::vector<reg_y_selec>* filas,
                                       LOGICAL_DEVICE* p_LD);

// The device builders' questions (model/preguntas_gestor.h) answered by the
// members above.
void InstalaPreguntasGestor();
