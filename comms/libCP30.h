#pragma once
// The PROCOME 3.0 application services: one free function per ASDU exchange
// with one device. Each builds its ASDU, hands it to a link service and turns
// the answer into plain results. They never open or close the channel and
// keep no state but the transfer counters and flags of segmentos_cp30.h.
//
// Every service takes the session (whose channel block it uses) and the
// device entry (for its link address), except the file requests that also
// serve before a session is set up, which take the channel block and the
// address. A time-out out, when given, receives 1 when the device did not
// answer; a TOO out receives the device's private answer code. Every length
// and count of an answer is checked against the octets received before it is
// used: an answer that does not hold what it announces is refused, leaving
// the link error ERRFMT.

#include <cstdint>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "comms/servicios_enlace.h"
#include "comms/sesiones.h"

// Requests the two reads give a device that is busy (it refused the request,
// or took it and has no data yet for it), and the pause between two.
constexpr int MAX_INTENTOS_CONJUNTO_AJUSTES = 20;
constexpr int MAX_INTENTOS_VALORES_AJUSTES = 10;
constexpr uint32_t PAUSA_OCUPADO_MS = PAUSA_SIN_DATOS_MS;
// Times a settings-set read is asked when the line lost or spoiled its
// answer.
constexpr int PETICIONES_CONJUNTO_AJUSTES = 2;

// Group/unit pairs that fit a settings-set request (240 octets).
constexpr int MAX_PARES_PETICION_CONJUNTO = 119;

// The highest active table a device can report.
constexpr int MAX_TABLA_ACTIVA = 16;
// The code the active-table request leaves for a table above it.
constexpr int ERR_TABLA_ACTIVA_FUERA_DE_RANGO = 42;

// Time tag of a record request or a clock setting: CP56Time2a.
constexpr int TAM_CP56TIME2A = 7;

// The answer to the language information request, and the record that stands
// for it when the device gives none.
constexpr int TAM_REGISTRO_IDIOMA = 26;

// The signal writes of EnviaSeniales.
struct SENIAL_ESCRITA {
  uint32_t num_senial = 0;
  uint32_t valor = 0;
};

// --- settings, tables, values, orders and time ---

// Changes the active table; the CIN of the answer (0 done), 1 without answer.
uint16_t CambiaTablaCP30_A068(SESION_INT* sesion, PAR_EQ* equipo, uint8_t tabla, int* time_out);
// The active table; false for a table above 16, which leaves code 42 and the
// table in the error record's second field.
bool PideTablaActivaCP30_A069(SESION_INT* sesion, PAR_EQ* equipo, uint8_t* tabla, ERROR_P30* error);
// Orders: the CIN, 1 when the link failed.
uint16_t EjecutaOrdenCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, uint8_t dco, int* time_out);
uint16_t EjecutaOrdenCP30_A121(SESION_INT* sesion, PAR_EQ* equipo, uint8_t isc, uint8_t dco, uint8_t fun,
                               int* time_out);
// The orders that follow a configuration, a settings set and a language
// file; a CIN other than 0 is also written to `codigo`.
uint16_t EnviaOrdenConfiguracionCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo);
uint16_t EnviaOrdenCambioAjustes_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo);
uint16_t EnviaOrdenIdiomaCP30_A120(SESION_INT* sesion, PAR_EQ* equipo, int* codigo);
// Sets the device's clock. To address 255 (every device) nothing comes back
// and the result is 1 once sent; to one device the result is 0 when it
// answered, 1 when not.
int SincronizaHoraCP30_A006(SESION_INT* sesion, PAR_EQ* equipo, const uint8_t hora[TAM_CP56TIME2A], int* time_out);
// Sends a settings set; true when the device accepted it (TOO 208). A refusal
// leaves its TOO (1 on a time-out) and ORs its bit into Mask_TOO_asdu66.
bool EnviaConjuntoAjustesCP30_A065(SESION_INT* sesion, PAR_EQ* equipo, const CNJAJS& cnj, int* too,
                                   uint8_t ampliado);
// Asks the device for the groups listed in the set; their images come back
// in the entries, and only from the answer of this set, table and groups. A
// device without the answer yet is polled again, 20 polls in all.
bool PideConjuntoAjustesCP30_A067(SESION_INT* sesion, PAR_EQ* equipo, CNJAJS* cnj, int* time_out);
// Setting or state values by identifier (ASDU 127, 227 or 225); a parameter
// octet only with 227. A device without the answer yet is polled again, 10
// polls in all.
bool PideValoresAjustesCP30_A127_A227(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos,
                                      uint8_t type_id, uint8_t cot, uint8_t fun, uint8_t inf, int* time_out,
                                      uint8_t parametro);

// --- records ---

// The four record requests carry a selector and two time tags. The answer's
// head (format and record size) comes out apart and the records as data,
// which must be whole records of that size. A busy device gives true and no
// records.
// The records the last read of pending records gave beyond its own
// selection: `registros` of them the device had handed out to an earlier
// read that failed under the selection `seleccion` (130 the first pending,
// 131 the last, 132 all; 0 none), given first. Each records read starts it
// afresh.
struct RegistrosDeOtraSeleccion {
  uint8_t seleccion = 0;
  std::size_t registros = 0;
};
RegistrosDeOtraSeleccion& RegistrosDeLecturaAnteriorCP30();
bool PideSucesosCP30_A072(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                          const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                          uint8_t* octeto0, uint8_t* octeto1, std::vector<uint8_t>* datos, int* time_out);
// TypeID 75 (a 1-octet record size) or 226 (2 octets).
bool PideFaltasCP30_A075_A226(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, uint8_t cot, uint8_t selector,
                              uint8_t inf, const uint8_t tiempo1[TAM_CP56TIME2A],
                              const uint8_t tiempo2[TAM_CP56TIME2A], uint8_t* octeto0, uint16_t* cabecera,
                              std::vector<uint8_t>* datos, int* time_out);
// With `bandas` the band records (INF 247) are dumped to the trace and the
// result is false.
bool PideHistoricosCP30_A078(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                             const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                             uint8_t* octeto0, uint8_t* tam_registro, std::vector<uint8_t>* datos, int* time_out,
                             bool bandas);
// Tabulated data: as the others, but records of size 0 and a cut last record
// are passed on as they came.
bool PideDatosTabuladosCP30_A078(SESION_INT* sesion, PAR_EQ* equipo, uint8_t selector, uint8_t inf,
                                 const uint8_t tiempo1[TAM_CP56TIME2A], const uint8_t tiempo2[TAM_CP56TIME2A],
                                 uint8_t* octeto0, uint8_t* octeto1, std::vector<uint8_t>* datos, int* time_out);
// The band records of the historicals, 63 octets each, as trace lines.
void VuelcaBandasHistoricos(const uint8_t* registros, uint32_t longitud_total, uint32_t tam_registro);

// --- files by information number ---

bool PideFicheroPerfilInformeCP30_A179_INF10(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                             int* time_out);
bool PideFicheroInformacionGeneralCP30_A179_INF11(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                                  int* time_out);
bool PideFicheroConfiguracionCP30_A179_INF12(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero,
                                             int* time_out);
// Only a file shorter than 37 octets.
bool PideFicheroCP30_A179_INF13(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* fichero, int* time_out);
// The file is written at `path` (through a temporary file renamed over it).
bool PideFicheroCurvaUsuarioCP30_A179_INF14(DatosCom* datos_com, uint8_t dir, const char* path, int* time_out);
// The language information record. A device that does not give it for
// another reason than a time-out leaves the default record, and true.
bool PideFicheroIdiomaCP30_A179_INF16(SESION_INT* sesion, PAR_EQ* equipo, uint8_t registro[TAM_REGISTRO_IDIOMA],
                                      uint32_t* longitud, ERROR_P30* error);
void RegistroIdiomaPorDefecto(uint8_t registro[TAM_REGISTRO_IDIOMA]);
// The 128 octets of the matriculation after its first.
bool PideFicheroMatriculaCP30_A179_INF101(DatosCom* datos_com, uint8_t dir, std::vector<uint8_t>* datos,
                                          int* time_out);

// --- sends of files, logic and configuration ---

// A file with ASDU 180; true when accepted, or cancelled by the user (then
// envio_cancelado is 1). The TOO out is 0 in both cases.
bool EnviaFicheroGenerico(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, const uint8_t* datos, uint32_t longitud,
                          int* too, uint8_t fun, bool cancelable);
// A logic program in its check-summed block, ASDU 224; the transfer's result,
// with the TOO out 0 when the device accepted it.
bool EnviaFicheroConCrcCP30_A224(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, const uint8_t* datos,
                                 std::size_t longitud, int* too);
// The logic program of a kind (ASDU 223): the data of the device's block,
// none when its length is 0.
bool PideLogicaCP30_A223(SESION_INT* sesion, PAR_EQ* equipo, uint8_t inf, std::vector<uint8_t>* datos,
                         int* time_out);
// The information number of an inputs/outputs/LEDs configuration.
uint8_t InfConfiguracionESL(int idESL);
// Reads a configuration (ASDU 155 or 181); its octets without their length.
bool PideConfiguracionESLCP30_A155_A181(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, int idESL,
                                        std::vector<uint8_t>* datos, uint8_t fun, int* time_out);
// Sends a configuration. Answers 204 and 207 (the device's option not
// selected) are shown and give false; 205 is shown and taken as accepted;
// 208 gives true with TOO out 0; any other code true with that code.
bool EnviaConfiguracionESLCP30(SESION_INT* sesion, PAR_EQ* equipo, uint8_t type_id, int idESL, const uint8_t* datos,
                               uint32_t longitud, int* too);

// --- signals, ratios and synchrophasors ---

// Writes the digital signals, then the analog ones; true when every write
// was done. Both lists are emptied.
bool EnviaSeniales(SESION_INT* sesion, PAR_EQ* equipo, uint8_t dir, std::vector<SENIAL_ESCRITA>* analogicas,
                   std::vector<SENIAL_ESCRITA>* digitales);
// The table of 32-bit transformation ratios, whole.
bool PideRelacionesTransformacionCP30_A220(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos,
                                           int* time_out);
// The synchrophasor configuration frame, whole.
bool PideConfiguracionSincrofasoresCP30_A230(SESION_INT* sesion, PAR_EQ* equipo, std::vector<uint8_t>* datos,
                                             uint8_t inf, ERROR_P30* error);
