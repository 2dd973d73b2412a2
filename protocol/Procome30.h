#pragma once
// The session facade of the protocol operations: free functions that take
// the session and the device entry, find the entry's protocol object and
// hand the call on. They also create and delete the protocol objects and
// give out the protocol stack's last-error record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/libCP30.h"
#include "comms/sesiones.h"
#include "model/datos_tabulados.h"
#include "model/oscilos.h"
#include "model/recursos.h"
#include "model/suceso_p30.h"
#include "profiles/perfil_procome.h"
#include "protocol/peticion_regs.h"

// Deletes a protocol object the entry still holds, creates a new one for it
// and connects it with the profile and the entry's configuration file. On
// failure the object is deleted again and the entry holds none; the reason
// is in the last-error record.
bool AbreConexionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, int32_t primera_senial,
                     int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales, const REC_SEN* seniales,
                     int32_t n_mags, const REC_MAG* mags);
// Closes and deletes the entry's protocol object; false in every case (also
// when the entry had none).
bool CierraConexionP30(SESION_INT* sesion, PAR_EQ* equipo);
// Copies the last-error record when given a buffer; its code.
int ObtenUltimoErrorP30(ERROR_P30* error);
// The same record: there is one for every device.
int ObtenUltimoErrorEquipoP30(SESION_INT* sesion, PAR_EQ* equipo, ERROR_P30* error);

// The requests below go to the entry's protocol object. A device without
// one (no entry, or no open connection) gets the answer noted with each, and
// nothing is written to the last-error record. The descriptions of an item
// and the tabulated-data checks answer from the protocol tables of the
// profile; every other request (settings, records, files, orders, ratios,
// tabulated data, oscillography, synchrophasors, sends) is asked of the
// device.

// Settings lists: name i goes with the slot valores[i] of tams[i] bytes and
// the received flag recibidos[i] (the entry's valid flag after the call).
// Without object false. A read copies into a slot at most its length (a
// text read in local form loses its terminator when it fills the slot); a
// read of 0 names on a connected device is true at once and sends nothing.
bool LeeAjustesP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres, uint8_t* const* valores,
                   const int32_t* tams, uint8_t* recibidos);
// Echoes and status values, read exactly as LeeAjustesP30 reads settings.
bool LeeAjustesOpcionalP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                           uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos);
// Sends the slots' values (not changed); texto_estado (or null) is the
// progress text.
bool EnviaAjustesP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres, uint8_t* const* valores,
                     const int32_t* tams, uint8_t* recibidos, const char* texto_estado);
// Writes the slots' values to the settings text at path (with a comment
// line before each slot when comentarios).
bool VuelcaAjustesP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                      uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos, const char* path,
                      bool comentarios);
// Reads the named values from the settings text at path into the slots;
// 0 names on a connected device is true at once.
bool LeeFicheroAjustesP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                          uint8_t* const* valores, const int32_t* tams, uint8_t* recibidos, const char* path);
// The transformation ratios of n status elements: ratio i (the device's
// whole number, as a float) and recibidos[i] 1 where the device's table holds
// it, recibidos[i] 0 and ratio i left where it does not. Without object the n
// ratios are cleared and the answer is false.
bool PideRelacionesTransformacionP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n, char* const* nombres,
                                     float* ratios, uint8_t* recibidos);
// The historical records of the record kind by the request (the mode bits
// of the request cleared with `bandas`; see CProtocoloP30::PideHistoricos).
// The array out is set to none first; with an object the count is set to 0
// before the call, and the records that came are a new array the caller
// frees with delete[]. Without object false, the count left as it was.
bool PideHistoricosP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, struct PETICION_REGS* peticion,
                       struct REGHISTORICOS** registros, int32_t* n_registros, bool bandas);
// A synchrophasor frame of the selector's kind (2: a data frame) into buffer
// (kMaxTramaSincrofasores bytes) and its length; neither when null. False
// without object.
bool PideConfiguracionSincrofasoresP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t selector, int32_t* longitud,
                                       uint8_t* buffer);
// File transfers and signal writes (CProtocoloP30::EnviaConfiguracion,
// EnviaIdioma, EnviaCurvaUsuario, PideInf13, EnviaSeniales and the free
// PideIdiomaEquipo). False without object.
bool EnviaConfiguracionP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_compilado,
                           const char* path_comprimido);
bool EnviaIdiomaP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_idioma);
bool EnviaCurvaUsuarioP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_curva);
// The language record (TAM_REGISTRO_IDIOMA octets).
bool PideIdiomaP30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* registro);
// The INF 13 file into buffer; true only when it has exactly `longitud` octets.
bool PideFicheroInf13P30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* buffer, int32_t longitud);
bool EnviaSenialesP30(SESION_INT* sesion, PAR_EQ* equipo, std::vector<SENIAL_ESCRITA> digitales,
                      std::vector<SENIAL_ESCRITA> analogicas);
// The device and local sizes of a setting. Without object reported
// ("FALSE"), nothing done.
void FijaAjusteInfoP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, int32_t tam_remoto,
                       int32_t tam_local);
// Whether the tabulated data, or its element, is defined exactly once (a
// name defined otherwise is shown). False without object.
bool ExisteDatoTabuladoP30(SESION_INT* sesion, PAR_EQ* equipo, const char* acro_DT);
bool ExisteElemDatoTabuladoP30(SESION_INT* sesion, PAR_EQ* equipo, const char* acro_DT, const char* acro_elem);
// The rows of a tabulated-data table (see CProtocoloP30::PideDatosTabulados).
// False without object.
bool PideDatosTabuladosP30(SESION_INT* sesion, PAR_EQ* equipo, TABLA_DT* tabla, std::vector<reg_y_selec>* filas);
// Sends the named order (an order, the clock or the active table) with the
// caller's local value (tam octets, not kept): the device's result word, 1
// when nothing was sent. Without object 1.
uint16_t EjecutaOrdenP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, uint8_t* valor, int32_t tam);
// A setting's protocol description; 1 when the object describes the name.
// Without object reported ("FALSE"), 0.
int32_t ObtenTipoDatoAjusteP30(SESION_INT* sesion, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, const char* nombre);
// An element's description, byte position and offset. Without object
// reported ("FALSE"), nothing written.
void ObtenTamanioAjusteP30(SESION_INT* sesion, PAR_EQ* equipo, DESC_AJUSTE_P30* desc, int32_t* posicion,
                           int32_t* offset, const char* nombre);
// An element's offset text ("Offset=%04x"); 1 when the object describes the
// name. Without object reported ("FALSE"), 0, the text left as it was.
int32_t ObtenOffsetAjusteP30(SESION_INT* sesion, PAR_EQ* equipo, char* texto, std::size_t tam, const char* nombre);
// The field-order text of a record kind. False without object.
bool ObtenOrdenCamposP30(PAR_EQ* equipo, const char* tipo_registro, std::string* texto);
// Gives the entry's protocol object the device's model, once the session's
// user interface has built it. Without object reported ("FALSE"), nothing
// done.
void AsignaLDP30(SESION_INT* sesion, PAR_EQ* equipo, LOGICAL_DEVICE* p_LD);
// The device model the entry's protocol object holds; null without object or
// before one was given.
LOGICAL_DEVICE* DameLDP30(const PAR_EQ* equipo);
// The name of the bit state whose offset is that universal number; 1 when
// there is one. Without object reported ("FALSE"), 0, the text left as it
// was.
int32_t ObtenNombreAjusteP30(SESION_INT* sesion, PAR_EQ* equipo, char* texto, std::size_t tam, int32_t num_univ);

// The device's fault records of a fault kind (CProtocoloP30::PideFaltas)
// and a simulated device's made-up record (ObtenBitsSeniales). *faltas
// becomes null first; with an object *num_faltas becomes 0 before the call,
// and the records come as a new array the caller frees with delete[].
// Without object false, the count left as it was.
bool PideFaltasP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, const struct PETICION_REGS& peticion,
                   struct REGFALTA_LOCAL** faltas, int32_t* num_faltas);
bool ObtenBitsSenialesP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, const struct PETICION_REGS& peticion,
                          struct REGFALTA_LOCAL** faltas, int32_t* num_faltas);
// The event log of the record kind of that name with the request's
// selection (PideSucesos), or for a simulated device the made-up records of
// the profile's event conversion table (ObtenTablaSucesos). The array out is
// set to null first; with an object the count is set to 0 before the call.
// A new array (delete[]) and its count come back when records were made.
// Without object: false, the count left as it was.
bool PideSucesosP30(SESION_INT* sesion, PAR_EQ* equipo, const char* tipo_registro, const PETICION_REGS* peticion,
                    REGSUCESOS** registros, int32_t* n_registros);
bool ObtenTablaSucesosP30(SESION_INT* sesion, PAR_EQ* equipo, const char* tipo_registro,
                          const PETICION_REGS* peticion, REGSUCESOS** registros, int32_t* n_registros);

// The size of the setting of that set, group and order (the third number is
// not used); -1 when there is none. Without object reported ("FALSE"), -1.
int32_t BuscaConversionSucesoP30(SESION_INT* sesion, PAR_EQ* equipo, int32_t n_conjunto, int32_t n_grupo,
                                 int32_t sin_uso, int32_t n_orden);
// The device's user curve into the file at path, over the session's channel.
// False without object. The two names are the same request.
bool PideCurvaUsuarioP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_curva);
bool PideFicheroCurvaUsuarioP30(SESION_INT* sesion, PAR_EQ* equipo, const char* path_curva);

// Oscillography (see CProtocoloP30's oscillography operations). The list
// of records of the profile's entry: the list out is emptied first; with an
// object the count is 0 before the call and the list's size after it.
// Without object false, the count left as it was.
bool PideDescriptoresOscilosP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre,
                                std::vector<DESCRIPTOR_OSCILO>* descriptores, int32_t* n_descriptores);
// One record as its three COMTRADE files. False without object.
bool PideOsciloP30(SESION_INT* sesion, PAR_EQ* equipo, const char* nombre, const DESCRIPTOR_OSCILO& descriptor,
                   struct FICHEROS_OSCILO* oscilo, const uint8_t* peticion_xum, int bytes_muestra,
                   uint16_t frecuencia);
// Deletes (CProtocoloP30::kBorraOscilos) or prints the selected records.
// False without object.
bool OrdenOscilosP30(SESION_INT* sesion, PAR_EQ* equipo, int accion, const std::vector<DESCRIPTOR_OSCILO>& seleccion);
// Sends "<base>.cfg" and "<base>.dat" to the device. False without object.
bool EnviaOsciloP30(SESION_INT* sesion, PAR_EQ* equipo, const char* base);

// Gives the opening and closing of live sessions (profiles/gestor_procome.h)
// and the profile side of the session questions (profiles/perfil_procome.h)
// these members; the program's start-up calls it.
void InstalaConexionP30();
