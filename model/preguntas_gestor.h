#pragma once
// The profile questions the device builders ask the session manager, which
// answers them from the device's profile for every kind of session. The
// session manager lives above the model: it gives its members here at
// start-up (FijaPreguntasGestor). Until then, and for a member it leaves
// empty, every question gets the empty answer (0, an empty text, no block)
// and a notice goes nowhere.
//
// Every question names the device by its key ("%03d.%s", clave_LD) and its
// session. Texts are written cut to the room given and always terminated.

#include <cstddef>
#include <cstdint>

struct SESION_INT;
struct LOGICAL_DEVICE;
struct CANAL_OSCILO;
struct IDENT_CONFIG;
struct REC_SEN;
struct REC_MAG;
struct REC_MANDO;
struct GRUPO_SENIALES;
struct TIPO_SUCESO;
struct TABLA_DT;
struct ENTRADA_FILESET;
struct VALIDACION_RELACIONADA;
struct LISTA_UNIDADES;
struct CAB_ESTADOS_CONCATENADOS;

struct PREGUNTAS_GESTOR {
  // ---- settings
  int32_t (*NivelAjuste)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  void (*TextoAjuste)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The unit acronym.
  void (*Texto2Ajuste)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  bool (*AjusteTieneTablas)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The setting type (tipo_aj).
  int32_t (*AtributoAjuste)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  uint8_t* (*AdicAjuste)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // Tells the device's protocol object the new device size of a setting.
  void (*FijaAjusteInfo)(const char* acro, int32_t tam, const char* clave, SESION_INT* ses) = nullptr;

  // ---- status elements
  int32_t (*NivelEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  void (*TextoEstado)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The unit acronym.
  void (*Texto2Estado)(char* texto, std::size_t tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*AtributoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TipoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The selector setting of a "UNIDBIT" unit, and the texts of its values 0
  // and 1.
  void (*TextoAdicEstado)(char* texto, std::size_t tam, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  void (*TextoBitEstado)(int valor, char* texto, std::size_t tam, const char* acro, const char* clave,
                         SESION_INT* ses) = nullptr;
  // The settings that choose a "UNIDGRUPO" unit and the referenced settings:
  // their counts, and the acronyms written into at most max entries (the
  // number written is returned).
  int32_t (*NumTextosEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumAcrosUnidGrupoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TextosEstado)(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  int32_t (*AcrosUnidGrupoEstado)(char (*acros)[96], int32_t max, const char* acro, const char* clave,
                                  SESION_INT* ses) = nullptr;
  // The packed additional information (C allocator; the caller frees it) and
  // its size; null when there is none.
  uint8_t* (*AdicEstado)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;

  // ---- actions
  int32_t (*NivelAccion)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*CodigoAccion)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  uint8_t* (*AdicAccion)(int32_t* tam, const char* acro, const char* clave, SESION_INT* ses) = nullptr;

  // ==== the build of a device model (construye_ld.h) ====
  // ---- the session and its devices
  void (*NombreSesion)(char* texto, std::size_t tam, SESION_INT* ses) = nullptr;
  void (*DescripcionSesion)(char* texto, std::size_t tam, SESION_INT* ses) = nullptr;
  int32_t (*NumLDs)(SESION_INT* ses) = nullptr;
  // The device keys, each followed by its zero byte (C allocator; the
  // caller frees it).
  char* (*ListaLDs)(SESION_INT* ses) = nullptr;
  // Gives the device's protocol object its record.
  void (*AsignaLD)(LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses) = nullptr;

  // ---- the profile header
  // "%03d-%s" (address and model code), and the entry's model code text.
  void (*NombreLD)(char* nombre, std::size_t tam, char* descripcion, std::size_t tam_desc, const char* clave,
                   SESION_INT* ses) = nullptr;
  void (*IdentCabecera)(char* texto, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumTablas)(const char* clave, SESION_INT* ses) = nullptr;
  // A record kind's flag and its text.
  void (*ConSucesos)(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  void (*ConFaltas)(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  void (*ConHistoricos)(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  void (*ConEnvioOscilos)(bool* con, char* texto, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  void (*ConOscilos)(bool* con, bool* imprime, bool* borra, bool* con_lista, char* texto, std::size_t tam,
                     int32_t* num_canales, CANAL_OSCILO* canales, int32_t max_canales, const char* clave,
                     SESION_INT* ses) = nullptr;
  bool (*ConSincrofasores)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*AllowConfigUpload)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*ConFileSet)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*ConConfiguracion)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*ConCurvaDeUsuario)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*ConRelTransf)(const char* clave, SESION_INT* ses) = nullptr;
  bool (*ConIdiomas)(const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*UserSAUniversalOffset)(const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*UserSDUniversalOffset)(const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*HmiCharSupport)(const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*IedResetWaitMs)(const char* clave, SESION_INT* ses) = nullptr;
  // The eight field-order flags of a record kind (named by its text); false,
  // the flags left as they were, when there is no answer.
  bool (*OrdenCampos)(bool* flags, const char* tipo_registro, const char* clave, SESION_INT* ses) = nullptr;

  // ---- the three trees: groups, and the kind of any element
  // The root acronym; false when the profile has no such tree.
  bool (*RaizEstado)(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  bool (*RaizAjustes)(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  bool (*RaizAcciones)(char* acro, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  // The node kind (D_*); -1 when there is no such element.
  int32_t (*TipoElementoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TipoElementoAjustes)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*TipoElementoAcciones)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumHijosGrupoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumHijosGrupoAjustes)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*NumHijosGrupoAcciones)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The children's acronyms in order, each followed by its zero byte (C
  // allocator; the caller frees it).
  char* (*HijosGrupoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  char* (*HijosGrupoAjustes)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  char* (*HijosGrupoAcciones)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  void (*TextosGrupoEstado)(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro,
                            const char* clave, SESION_INT* ses) = nullptr;
  void (*TextosGrupoAjustes)(char* texto, std::size_t tam, char* texto2, std::size_t tam2, const char* acro,
                             const char* clave, SESION_INT* ses) = nullptr;
  void (*TextoGrupoAcciones)(char* texto, std::size_t tam, const char* acro, const char* clave,
                             SESION_INT* ses) = nullptr;
  int32_t (*AtributoGrupoEstado)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  int32_t (*AtributoGrupoAcciones)(const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The settings shown with a status group: at most 4 acronyms and marks.
  void (*ElementosGrupoEstado)(int32_t* num, char (*acros)[96], uint8_t* flags, const char* acro,
                               const char* clave, SESION_INT* ses) = nullptr;

  // ---- the device's tables: copies the device owns (C allocator, with
  // their inner arrays); none and a count of 0 without a table
  REC_MANDO* (*RecMandos)(int32_t* num, const char* clave, SESION_INT* ses) = nullptr;
  // The profile's own table, not a copy.
  const TIPO_SUCESO* (*TiposSucesos)(int32_t* num, const char* clave, SESION_INT* ses) = nullptr;
  // Each definition tied to the device p_LD.
  TABLA_DT* (*DatosTabulados)(int32_t* num, LOGICAL_DEVICE* p_LD, const char* clave, SESION_INT* ses) = nullptr;
  REC_SEN* (*TiposSeniales)(int32_t* num, const char* clave, SESION_INT* ses) = nullptr;
  GRUPO_SENIALES* (*GruposSeniales)(int32_t* num, const char* clave, SESION_INT* ses) = nullptr;
  REC_MAG* (*Magnitudes)(int32_t* mag_tipofalta, int32_t* mag_tipodisparo, int32_t* num, const char* clave,
                         SESION_INT* ses) = nullptr;
  // A new list (delete; its units with the C allocator).
  LISTA_UNIDADES* (*ListaRecursos)(const char* clave, SESION_INT* ses) = nullptr;
  // The device's two communication bases (dir_com_sens, dir_com_mags).
  void (*ContadoresRecursos)(LOGICAL_DEVICE* p_LD, SESION_INT* ses) = nullptr;
  // The outputs are left as they were when the profile has no such block.
  void (*EntradasFileSet)(ENTRADA_FILESET** copia, int32_t* num, const char* clave, SESION_INT* ses) = nullptr;
  void (*ValidacionesRelacionadas)(VALIDACION_RELACIONADA** copia, int32_t* num, const char* clave,
                                   SESION_INT* ses) = nullptr;
  // The name of the setting of a universal number.
  void (*NombreAjuste)(char* texto, std::size_t tam, int32_t num_univ, const char* clave, SESION_INT* ses) = nullptr;

  // ---- the device's configuration file, synoptic and synchrophasors
  // The entry's configuration flag and, when set, its path.
  void (*FicheroConfiguracion)(bool* hay, char* path, std::size_t tam, const char* clave, SESION_INT* ses) = nullptr;
  // The identity written in a configuration file; false when it cannot be
  // read.
  bool (*ObtenIdentConfiguracion)(const char* path, IDENT_CONFIG* ident) = nullptr;
  // Reads the device's CFG file (path_cfp_actual when hay_cfp_actual, else
  // none) and merges it into the device; false when it could not be read
  // for lack of memory.
  bool (*IncorporaFicheroCfg)(LOGICAL_DEVICE* p_LD) = nullptr;
  // Loads the status synoptic that goes with the device's profile file.
  bool (*ObtenSinopticoEstado)(LOGICAL_DEVICE* p_LD, const char* path_perfil) = nullptr;
  // Whether the device's synchrophasor configuration is there (asked of a
  // live device with the information number given).
  bool (*TieneCfgSincrofasores)(int32_t inf, const char* clave, SESION_INT* ses) = nullptr;
  // ==== end of the build's members ====

  // ---- the protocol profile, asked by the consistency check of a built model
  // The protocol set of a setting into *conjunto; false (left as it was) when
  // the protocol profile does not describe the setting.
  bool (*ConjuntoAjuste)(int32_t* conjunto, const char* acro, const char* clave, SESION_INT* ses) = nullptr;
  // The protocol position text of an element; 0 when the protocol profile
  // has none (which it reports).
  int32_t (*OffsetAjuste)(char* texto, std::size_t tam, const char* acro, const char* clave,
                          SESION_INT* ses) = nullptr;
  bool (*ExisteDatoTabulado)(const char* acro_DT, const char* clave, SESION_INT* ses) = nullptr;
  bool (*ExisteElemDatoTabulado)(const char* acro_DT, const char* acro_elem, const char* clave,
                                 SESION_INT* ses) = nullptr;

  // ---- settings shown with status elements
  // The profile's ESTADOS_CONCATENADOS block: the profile's own record, which
  // lives as long as the profile is loaded; null when it has none.
  const CAB_ESTADOS_CONCATENADOS* (*EstadosConcatenados)(const char* clave, SESION_INT* ses) = nullptr;

  // ---- protocol description of a setting (value texts)
  // The device data kind (IDTipoDatoRemoto) and the text of the setting's
  // protocol description; false, both left as they were, when there is none.
  // texto goes to the protocol layer with what it holds, so a caller can
  // tell whether the description wrote it.
  bool (*TipoDatoAjuste)(int32_t* id_tipo_remoto, char* texto, std::size_t tam, const char* acro, const char* clave,
                         SESION_INT* ses) = nullptr;
};

// Installs the members given; an empty record takes them all away again.
void FijaPreguntasGestor(const PREGUNTAS_GESTOR& preguntas);
// The installed members, every one callable (the empty answer stands in for
// a missing one).
const PREGUNTAS_GESTOR& PreguntasGestor();
