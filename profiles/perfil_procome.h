#pragma once
// The profile side of the session manager's questions: every question about
// a device's profile names the device by its key ("%03d.%s") and comes with
// the session's device list; the answer comes from the profile handle of the
// device's entry: a header field, an element of one of the three trees
// (found by acronym), or a block's table. A missing entry, block or element,
// or an element of another kind, is reported and gets the empty answer
// (0 or false, an empty text, no buffer), leaving the caller's arrays as
// they were.
//
// Texts are written into the room given, cut to fit and always terminated.
// Buffers handed out are C allocations the caller frees.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/sesiones.h"
#include "model/logical_device.h"
#include "model/nodos.h"
#include "profiles/cabecera_perfil.h"
#include "profiles/handles_perfil.h"
#include "profiles/recursos_perfil.h"

struct LOGICAL_DEVICE;

// ---- element search (the device look-up, BuscaEquipoSesion, is in
// comms/sesiones.h)

enum ARBOL_PERFIL : int {
  ARBOL_AJUSTES = 0,
  ARBOL_ESTADO = 1,
  ARBOL_ACCIONES = 2,
};
// The element of that acronym in one tree of a profile header: the group
// before its children, children in order, depth first, first match. Kind -1
// and no node when there is none. The plain walk; what the members use is
// the indexed search below, which gives the same answer.
ELEM_AGR BuscaElementoArbol(const CAB_61850* p_cab, ARBOL_PERFIL arbol, const char* acro);
// The same through an index of the profile handle, built on its first
// question and dropped with its blocks.
ELEM_AGR BuscaElementoPerfil(const LISTA_BLOQUES_PRC* p_list_BP, ARBOL_PERFIL arbol, const char* acro);
// Drops the index of a block list (called when the blocks are freed).
void OlvidaIndicePerfil(const LISTA_BLOQUES_PRC* p_list_BP);

// ---- what a device list is asked
int32_t GetDeviceNumLDsProcome(const LISTA_PAR_EQ* lista);
// The keys of the entries in list order, each followed by its zero byte.
char* GetDeviceListaLDsProcome(const LISTA_PAR_EQ* lista);
// The entry's configuration flag and, when set, its configuration path.
void GetDeviceFicheroConfiguracionProcome(bool* hay, char* path, std::size_t tam, const char* clave,
                                          const LISTA_PAR_EQ* lista);

// ---- the profile header
bool GetDeviceRaizAjustesProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceRaizEstadoProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceRaizAccionesProcome(char* acro, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumTablasProcome(const char* clave, const LISTA_PAR_EQ* lista);
void GetDeviceIdentCabeceraProcome(char* texto, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista);
// "%03d-%s": address and the header's name; and the entry's description.
void GetDeviceNombreLDProcome(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc,
                              const char* clave, const LISTA_PAR_EQ* lista);
// A record kind's flag and its text (the text copied whatever the flag).
void GetDeviceConSucesosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                const LISTA_PAR_EQ* lista);
void GetDeviceConFaltasProcome(bool* con, char* texto, std::size_t tam, const char* clave, const LISTA_PAR_EQ* lista);
void GetDeviceConHistoricosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                   const LISTA_PAR_EQ* lista);
void GetDeviceConEnvioOscilosProcome(bool* con, char* texto, std::size_t tam, const char* clave,
                                     const LISTA_PAR_EQ* lista);
// The four oscillography flags (records, print, delete, channel list), the
// text and, with a channel list, its channels (at most max_canales copied).
void GetDeviceConOscilosProcome(bool* con, bool* imprime, bool* borra, bool* con_lista, char* texto,
                                std::size_t tam, int32_t* num_canales, CANAL_OSCILO* canales, int32_t max_canales,
                                const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConSincrofasoresProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConConfiguracionProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConCurvaDeUsuarioProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConRelTransfProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConIdiomasProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceAllowConfigUploadProcome(const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceConFileSetProcome(const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceUserSAUniversalOffsetProcome(const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceUserSDUniversalOffsetProcome(const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceHmiCharSupportProcome(const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceIedResetWaitMsProcome(const char* clave, const LISTA_PAR_EQ* lista);
// The header's own tables (not copies): they live as long as the profile.
const TIPO_SUCESO* GetDeviceTiposSucesosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);
const PAR_TIPOS_SENIAL* GetDeviceParesTiposSenialesProcome(int32_t* num, const char* clave,
                                                          const LISTA_PAR_EQ* lista);
const int32_t* GetDeviceListaTiposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);

// ---- copies of the profile's tables; the caller owns them (C allocator,
// with every inner array). A missing table gives none and a count of 0;
// the fileSet and related-settings outputs are left as they were when the
// profile has no such block.
TABLA_DT* GetDeviceDatosTabuladosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);
void LiberaCopiaDatosTabulados(TABLA_DT* p, int32_t num);
void GetDeviceEntradasFileSetProcome(ENTRADA_FILESET** copia, int32_t* num, const char* clave,
                                     const LISTA_PAR_EQ* lista);
void GetDeviceValidacionesRelacionadasProcome(VALIDACION_RELACIONADA** copia, int32_t* num, const char* clave,
                                              const LISTA_PAR_EQ* lista);
GRUPO_SENIALES* GetDeviceGruposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);
// With each magnitude's options, and the header's fault-type and trip-type
// magnitude numbers.
REC_MAG* GetDeviceMagnitudesProcome(int32_t* mag_tipofalta, int32_t* mag_tipodisparo, int32_t* num,
                                    const char* clave, const LISTA_PAR_EQ* lista);
// With each command's states (at most 16; more are reported and left out).
REC_MANDO* GetDeviceRecMandosProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);
REC_SEN* GetDeviceTiposSenialesProcome(int32_t* num, const char* clave, const LISTA_PAR_EQ* lista);
// The first and third of the resource block's four numbers, as the device's
// communication bases dir_com_sens and dir_com_mags.
void GetDeviceContadoresRecursosProcome(LOGICAL_DEVICE* p_LD, const char* clave, const LISTA_PAR_EQ* lista);
// A new list (delete; its units with the C allocator) copying the block's
// unit ranges.
LISTA_UNIDADES* GetDeviceListaRecursosProcome(const char* clave, const LISTA_PAR_EQ* lista);

// The profile's own ESTADOS_CONCATENADOS block (not a copy: it lives as
// long as the profile); null when the profile has none.
const CAB_ESTADOS_CONCATENADOS* GetDeviceEstadosConcatenadosProcome(const char* clave, const LISTA_PAR_EQ* lista);

// ---- one element of a tree, by acronym
// The kind found (20/21, 30/31, 70/71), -1 when none.
int32_t GetDeviceTipoElementoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceTipoElementoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceTipoElementoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNivelAjusteProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNivelEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNivelAccionProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumHijosGrupoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumHijosGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumHijosGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
// The children's acronyms in order, each followed by its zero byte; none
// when the group is not found.
char* GetDeviceHijosGrupoAjustesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
char* GetDeviceHijosGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
char* GetDeviceHijosGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceCodigoAccionProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceTipoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceAtributoAjusteProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
bool GetDeviceAjusteTieneTablasProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceAtributoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
// The attribute of the group's first element; 0 for an empty group.
int32_t GetDeviceAtributoGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceAtributoGrupoAccionesProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
void GetDeviceTextoAjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                 const LISTA_PAR_EQ* lista);
void GetDeviceTexto2AjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                  const LISTA_PAR_EQ* lista);
void GetDeviceTextoEstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                 const LISTA_PAR_EQ* lista);
void GetDeviceTexto2EstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                  const LISTA_PAR_EQ* lista);
// The group's translated text, then the text as read.
void GetDeviceTextosGrupoAjustesProcome(char* texto, std::size_t tam, char* texto2, std::size_t tam2,
                                        const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
void GetDeviceTextosGrupoEstadoProcome(char* texto, std::size_t tam, char* texto2, std::size_t tam2,
                                       const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
void GetDeviceTextoGrupoAccionesProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                        const LISTA_PAR_EQ* lista);
// An action's text, its units and its acronym as its additional information
// gives them; a logic command has no texts to show.
void GetDeviceTextoCortoAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                      const LISTA_PAR_EQ* lista);
void GetDeviceTextoLargoAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                      const LISTA_PAR_EQ* lista);
void GetDeviceTextoAdicAccionProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista);
// The text of the selector's value 0 or 1.
void GetDeviceTextoBitEstadoProcome(int valor, char* texto, std::size_t tam, const char* acro, const char* clave,
                                    const LISTA_PAR_EQ* lista);
void GetDeviceTextoAdicEstadoProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumTextosEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
int32_t GetDeviceNumAcrosUnidGrupoEstadoProcome(const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
// At most max acronyms written; the number written.
int32_t GetDeviceTextosEstadoProcome(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                     const LISTA_PAR_EQ* lista);
int32_t GetDeviceAcrosUnidGrupoEstadoProcome(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                             const LISTA_PAR_EQ* lista);
// The settings shown with a status group: their count (at most 4), acronyms
// and marks.
void GetDeviceElementosGrupoEstadoProcome(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro,
                                          const char* clave, const LISTA_PAR_EQ* lista);
// The element's packed additional information and its size; none (size 0)
// for a group or a missing element.
uint8_t* GetDeviceAdicAjusteProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
uint8_t* GetDeviceAdicEstadoProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista);
uint8_t* GetDeviceAdicAccionProcome(int32_t* tam, const char* acro, const char* clave, const LISTA_PAR_EQ* lista);

// ---- field order of record lists
// The eight field-order flags, in the order TT, TP, TU, TF, PT, PP, PU, PF,
// set when the text holds them; a text of blanks only (or empty) sets TF,
// PT, PP and PU.
constexpr int kNumFlagsOrdenCampos = 8;
void OrdenCamposDeTexto(const char* texto, bool flags[kNumFlagsOrdenCampos]);
// The device's protocol object gives the text of the record kind (named as
// the profile names it); without one the flags are left as they were and the
// answer is false.
bool GetDeviceOrdenCamposProcome(bool flags[kNumFlagsOrdenCampos], const char* tipo_registro, const char* clave,
                                 const LISTA_PAR_EQ* lista);

// ---- synchrophasor data
// Asks the device for a data frame and appends its values to the device's
// magnitudes; "Petición mal" and false when no frame comes.
bool GetDevicePideDatosSincrofasoresProcome(LOGICAL_DEVICE* p_LD, SESION_INT* sesion);

// ---- requests passed on to the device's protocol object
// Each finds the entry (a missing one is reported) and hands the request to
// the protocol layer with the session and the entry, whose answer it returns;
// a missing entry is handed on as none and gets the answer of a device
// without protocol object.

// A setting's protocol description: set, group, unit and order of the
// setting, its local and device data types and the device type's text; for
// an event-enabling setting its event (number and text), else event -1; its
// register and bit, device size, offset and parameter text; and the size of
// its value in the local form, as a read hands it over.
struct DESC_AJUSTE_P30 {
  uint8_t conjunto;
  uint8_t grupo;
  uint8_t unidad;
  uint8_t orden;
  int32_t IDTipoDatoLocal;
  int32_t IDTipoDatoRemoto;
  char texto[256];
  char texto_suceso[256];
  int32_t num_reg;
  int32_t ind_bit;
  int32_t n_suceso;
  int32_t tamanio_remoto;
  int32_t offset;
  char parametros[1024];  // the room of an item's parameter text
  int32_t tamanio_local;
};

// Parallel arrays of n elements, as the request list holds them: the names,
// the value slots with their room, and the received flags written back.
bool GetDeviceLeerValorAjustesProcome(int32_t n, char* const* nombres, uint8_t* const* valores,
                                      const int32_t* tams, uint8_t* recibidos, const char* clave,
                                      SESION_INT* ses);
// Echoes and status values, read the same way.
bool GetDeviceLeerValorEcosProcome(int32_t n, char* const* nombres, uint8_t* const* valores, const int32_t* tams,
                                   uint8_t* recibidos, const char* clave, SESION_INT* ses);
bool GetDeviceLeerValorEstadosProcome(int32_t n, char* const* nombres, uint8_t* const* valores,
                                      const int32_t* tams, uint8_t* recibidos, const char* clave,
                                      SESION_INT* ses);
// The ratios of n status elements; without an answer the n ratios are 0.
bool GetDeviceLeerRelacionesTransformacionProcome(int32_t n, char* const* nombres, float* ratios,
                                                  uint8_t* recibidos, const char* clave, SESION_INT* ses);
// Asks the device for its synchrophasor configuration (the caller's
// information number); whether it came.
bool GetDeviceTieneCfgSincrofasoresProcome(int32_t inf, const char* clave, SESION_INT* ses);
// The setting's new device size in the protocol profile.
void GetDeviceFijaAjusteInfoProcome(const char* acro, int32_t tam, const char* clave, SESION_INT* ses);
bool ExisteDatoTabuladoProcome(const char* acro_DT, const char* clave, SESION_INT* ses);
bool ExisteElemDatoTabuladoProcome(const char* acro_DT, const char* acro_elem, const char* clave,
                                   SESION_INT* ses);
// Whether the protocol profile describes the setting; the description
// written when it does.
bool GetDeviceTipoDatoAjusteProcome(DESC_AJUSTE_P30* desc, const char* acro, const char* clave,
                                    SESION_INT* ses);
// The element's protocol position text; 0 when the protocol profile has
// none, the text then left as it was.
int32_t GetDeviceOffsetAjusteProcome(char* texto, std::size_t tam, const char* acro, const char* clave,
                                     SESION_INT* ses);
// The element's description, its byte position in the device's data and its
// offset; nothing written when the protocol profile has none.
void ObtenTamanioAjusteProcome(DESC_AJUSTE_P30* desc, int32_t* posicion, int32_t* offset, const char* acro,
                               const char* clave, SESION_INT* ses);

// ---- companions
// The entry of that key; a missing one is reported ("FALSE").
PAR_EQ* DameEquipoProcome(const char* clave, const LISTA_PAR_EQ* lista);
// A continue test that never stops a search.
bool ContinuarSiempre(const char* ident, int32_t longitud);
// The four magnitude numbers of one entry of a record's list.
struct GRUPO_MAGNITUDES {
  uint16_t num[4];
};
// Turns the device's magnitude numbers of n groups into the local universal
// numbers of the device's magnitudes table; a number the table lacks, or
// whose local number does not fit in 16 bits, is kept.
void ConvierteMagnitudesGruposProc(GRUPO_MAGNITUDES* grupos, int32_t n, const LOGICAL_DEVICE* p_LD);

// The room a synchrophasor frame needs: the largest answer the device sends.
constexpr int32_t kMaxTramaSincrofasores = 65536;
// The request that asks a synchrophasor data frame.
constexpr int32_t kPideDatosSincrofasores = 2;

// What the profile side asks of the protocol layer above it, which gives its
// members at start-up (protocol/Procome30.h). A missing member answers as a
// device without protocol object: false, 0, nothing written.
struct FACHADA_PERFIL_P30 {
  bool (*ObtenOrdenCampos)(PAR_EQ* equipo, const char* tipo_registro, std::string* texto) = nullptr;
  // The frame into buffer (kMaxTramaSincrofasores bytes) and its length;
  // neither when null.
  bool (*PideConfiguracionSincrofasores)(SESION_INT* sesion, PAR_EQ* equipo, int32_t selector, int32_t* longitud,
                                         uint8_t* buffer) = nullptr;
  bool (*LeeAjustes)(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres, uint8_t* const* valores,
                     const int32_t* tams, uint8_t* recibidos) = nullptr;
  bool (*LeeAjustesOpcional)(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                             uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos) = nullptr;
  bool (*PideRelacionesTransformacion)(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                                       float* ratios, uint8_t* recibidos) = nullptr;
  void (*FijaAjusteInfo)(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, int32_t tam_remoto,
                         int32_t tam_local) = nullptr;
  bool (*ExisteDatoTabulado)(SESION_INT* sesion, PAR_EQ* equipo, const char* acro_DT) = nullptr;
  bool (*ExisteElemDatoTabulado)(SESION_INT* sesion, PAR_EQ* equipo, const char* acro_DT,
                                 const char* acro_elem) = nullptr;
  int32_t (*ObtenTipoDatoAjuste)(SESION_INT* sesion, PAR_EQ* equipo, DESC_AJUSTE_P30* desc,
                                 const char* nombre) = nullptr;
  int32_t (*ObtenOffsetAjuste)(SESION_INT* sesion, PAR_EQ* equipo, char* texto, std::size_t tam,
                               const char* nombre) = nullptr;
  void (*ObtenTamanioAjuste)(SESION_INT* sesion, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, int32_t* posicion,
                             int32_t* offset, const char* nombre) = nullptr;
};
void FijaFachadaPerfilP30(const FACHADA_PERFIL_P30& fachada);
