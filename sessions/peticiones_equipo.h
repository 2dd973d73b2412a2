#pragma once
// The requests a view makes of a device: each checks that the device can be
// reached, fills the device's request list with the names of the elements
// wanted ("SG<t>\<acro>" for table t of a setting with tables, the acronym
// alone otherwise), asks the session manager and stores what came back into
// the device model. Also the builders of those lists. User-interface thread.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/oscilos_cp30.h"
#include "comms/libCP30.h"
#include "model/datos_tabulados.h"
#include "model/nodos.h"
#include "model/oscilos.h"
#include "model/registros.h"
#include "sessions/mascara_tablas.h"

struct LOGICAL_DEVICE;
struct SESION_EXT;
class CRecEnv;

// ---- builders ---------------------------------------------------------------
// Marked settings, each table whose bit is set.
void PreparaPedirAjustes(GRUPO_AJUSTES* p_grp, CRecEnv* rec, MascaraTablas mascara);
// Every setting of that type (-1 any); with solo_cambiados only the tables
// whose PC value differs from the device's.
void PreparaPedirAjustesTipo(GRUPO_AJUSTES* p_grp, CRecEnv* rec, bool solo_cambiados, int32_t tipo);
// Settings that choose status units (KVE devices): the active table only.
void PreparaPedirUnidadesEstado(GRUPO_AJUSTES* p_grp, CRecEnv* rec);
// Settings that scale a status value (nominal values).
void PreparaPedirValoresNominales(GRUPO_AJUSTES* p_grp, CRecEnv* rec);
// Settings a concatenated status depends on.
void PreparaPedirAjustesEstadosConcatenados(GRUPO_AJUSTES* p_grp, CRecEnv* rec);
// The settings the synoptic's setting cells show, every table of each; a
// cell whose setting is not in the tree is reported and left out.
void PreparaPedirAjustesSinoptico(GRUPO_AJUSTES* p_grp, CRecEnv* rec);
// The echo of one action; a logic command's echo names, or "VACANTE" when it
// has none.
void PreparaPedirEco(NODO_ACCION* p_acc, CRecEnv* rec);
void PreparaPedirEcos(GRUPO_ACCIONES* p_grp, CRecEnv* rec);
// Marked status elements not discarded; an EFLOAT_ANG_RE_IM one as its two
// parts.
void PreparaPedirEstado(GRUPO_ESTADO* p_grp, CRecEnv* rec);
// Status elements with an analog signal number whose value is a real.
void PreparaPedirRelacionesTransformacion(GRUPO_ESTADO* p_grp, CRecEnv* rec);

// ---- settings that did not arrive ---------------------------------------------
struct AJUSTE_AUSENTE {
  std::string acro;
  std::string texto_remoto;  // the setting's set, group and order numbers, or "No disponible"
  std::string ruta;          // its group's path
  int32_t tabla = 0;
  bool tiene_tablas = true;
};
// Stores every element of the device's request list into the device copy,
// received or not (by its status byte); those not received are appended to
// ausentes, and their table of the device copy holds no value any more. The
// number received.
int32_t AlmacenaAjustesRecibidos(LOGICAL_DEVICE* p_LD, std::vector<AJUSTE_AUSENTE>* ausentes);
// The modal list of them, through the user-interface host.
void MuestraAjustesAusentes(const std::vector<AJUSTE_AUSENTE>& ausentes);

// ---- requests -----------------------------------------------------------------
// One request to a device, from its start to its end: an answer the
// device's link gave up under it (past every bound of its polls, the link
// reset) is said by it, once: in the first of its boxes that asks for the
// warning (AvisoRendida), or, when none did, in a box of its own as it ends.
// Nested requests are the outermost one's; an answer given up under an
// earlier request is that request's, never this one's.
class PeticionEquipo {
 public:
  explicit PeticionEquipo(LOGICAL_DEVICE* p_LD);
  ~PeticionEquipo();
  PeticionEquipo(const PeticionEquipo&) = delete;
  PeticionEquipo& operator=(const PeticionEquipo&) = delete;

 private:
  LOGICAL_DEVICE* p_LD_ = nullptr;
  uint32_t rendidas_ = 0;  // the device's answers given up as the request began
  bool dicha_ = false;     // one of its boxes said it
  bool externa_ = false;   // the outermost of nested requests
  friend std::string AvisoRendida();
};
// How many answers the device owed its link gave up on its session's line
// so far (0 for a device with no live session).
uint32_t RespuestasRendidasEquipo(LOGICAL_DEVICE* p_LD);
// The warning that records the device handed out may be lost, when the
// request under way gave up an answer it owed and none of its boxes said
// it yet; empty otherwise. Said once.
std::string AvisoRendida();

// Reads the settings of the mode: -1 every setting (or another setting type),
// -2 the status units of a KVE device, -3 the nominal values, -4 the settings
// of concatenated status. The active table is read first when the device has
// two or more. True when at least one element arrived, or nothing was to be
// asked; what arrived is stored even when the read failed part-way, and the
// rest is listed to the user.
bool PedirAjustes(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, bool solo_cambiados, int32_t modo);
// While one lives, the settings reads are the read-back of a send the device
// accepted whole: the box of one that fails says first that the settings
// were sent.
class LecturaTrasEnvio {
 public:
  LecturaTrasEnvio();
  ~LecturaTrasEnvio();
  LecturaTrasEnvio(const LecturaTrasEnvio&) = delete;
  LecturaTrasEnvio& operator=(const LecturaTrasEnvio&) = delete;
};
// The device's cyclic-request flag: the predicate with which the
// synchrophasor list collects the devices it polls.
bool TienePeticionCiclica(LOGICAL_DEVICE* p_LD);
// The settings of a selection (scope 3: the whole group) in the tables of
// the mask. True whenever a request was made.
bool PedirAjustesDeTablas(GRUPO_AJUSTES* p_grp, std::vector<ITEM_LISTA_ID*>* seleccion, int32_t ambito,
                          MascaraTablas mascara);
// One setting without tables.
bool PedirAjuste(NODO_AJUSTE* p_aju);
// Every action's echo.
bool PedirEcos(LOGICAL_DEVICE* p_LD, SESION_EXT* ses);
// The status values (with a selection, its selected entries only; the
// selection is then freed). Transformation ratios still pending and the
// settings status texts depend on are read first.
bool PedirEstado(LOGICAL_DEVICE* p_LD, SESION_EXT* ses, std::vector<ITEM_LISTA_ID*>* seleccion);
bool PedirRelacionesTransformacion(LOGICAL_DEVICE* p_LD, SESION_EXT* ses);

// ---- records and files ------------------------------------------------------
// The records of the kind of that name the filter chooses, appended to the
// caller's list. The device must be reachable; a failure shows the protocol
// error.
bool PedirSucesos(std::vector<SUCESO_REG>* sucesos, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                  LOGICAL_DEVICE* p_LD, SESION_EXT* ses);
bool PedirFaltas(std::vector<FALTA_COM>* faltas, const char* tipo_registro, const PETICION_REGISTROS& filtro,
                 LOGICAL_DEVICE* p_LD, SESION_EXT* ses);
// bandas: the key chord that asks the history bands as well.
bool PedirHistoricos(std::vector<HISTORICO_REG>* historicos, const char* tipo_registro,
                     const PETICION_REGISTROS& filtro, LOGICAL_DEVICE* p_LD, SESION_EXT* ses, bool bandas);
// The rows of the table, appended to the caller's rows.
bool PedirDatosTabulados(TABLA_DT* tabla, std::vector<reg_y_selec>* filas, LOGICAL_DEVICE* p_LD);
// The device's oscillography records, appended to the caller's list.
bool PedirInfoOscilos(std::vector<INFO_OSC>* oscilos, const char* nombre, LOGICAL_DEVICE* p_LD);
// One record's files. The caller has checked the device can be reached. 0
// arrived, 2 the device no longer holds it, 1 another failure (already
// shown).
int PedirOscilo(const INFO_OSC& info, const char* nombre, FICHEROS_OSCILO* oscilo, const uint8_t* peticion_xum,
                int bytes_muestra, uint16_t frecuencia, LOGICAL_DEVICE* p_LD);
// The device's language record; on success the device's language is known.
bool PedirIdioma(uint8_t registro[TAM_REGISTRO_IDIOMA], LOGICAL_DEVICE* p_LD);
// The device's user curve into the device's curve fields.
bool PedirCurva(LOGICAL_DEVICE* p_LD);

// ---- synchrophasors (the caller has checked the device can be reached) -------
bool PedirCfgSincrofasores(LOGICAL_DEVICE* p_LD);
// One sample more on every channel; n_trama counts the caller's frames.
bool PedirDatosSincrofasores(LOGICAL_DEVICE* p_LD, int32_t n_trama);
// Whether the device holds the synchrophasor configuration of that number;
// needs read level.
bool PedirSincrofasores(LOGICAL_DEVICE* p_LD, int32_t numero);
