#pragma once
// The protocol object of one connected device of a live PROCOME 3.0 session:
// the device's session and entry, its logical device once the session has
// one, the numbering of its own signals and magnitudes, and the protocol part
// of its profile ("[{PROCOME30]" ... "[}PROCOME30]") with the configuration
// file that adds to it. The device entry owns the object; the session facade
// (Procome30.h) creates, connects and deletes it.
//
// Failures leave their code in the protocol stack's one last-error record
// (comms/ErrorP30.h), which only the construction of an object clears.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comms/ErrorP30.h"
#include "comms/segmentos_cp30.h"
#include "comms/sesiones.h"
#include "model/oscilos.h"
#include "model/recursos.h"
#include "profiles/perfil_procome.h"
#include "protocol/dato_ajuste.h"
#include "protocol/datos_tabulados_p30.h"
#include "protocol/def_ajuste.h"
#include "protocol/tablas_p30.h"

struct LOGICAL_DEVICE;

constexpr int32_t kSenialNulaUniv = 32767;
constexpr int32_t kSenialNulaPart = 2047;
constexpr int32_t kMagNulaUniv = 511;
constexpr int32_t kMagNulaPart = 255;
// The class letter of the null signal and of the null magnitude.
constexpr char kClaseNula = 'Z';

static_assert(sizeof(DESC_AJUSTE_P30::parametros) == kTamParametros);

// One entry of the settings text: the name's table prefix ("SG", digit,
// backslash) and its table number (-1 when no item has the name), and the
// item. Logic settings carry table, set, group and unit 0 and their block
// identifier as order.
struct AJUSTE_PR3 {
  uint8_t prefijo = 0;
  int32_t tabla = -1;
  DEF_AJUSTE info;
};

// The order of the settings text: set, table, group, unit, order, offset,
// then the name's bytes.
bool PrecedeAjustePR3(const AJUSTE_PR3& a, const AJUSTE_PR3& b);
// The text of a device data type with its device size: "BOL", "BS16ARRAY",
// "OS816ASCII", ... and "¿n?" for a type without a text of its own.
std::string TextoTipoDatoRemoto(int32_t tipo, int32_t tamanio);

class CProtocoloP30 {
 public:
  // Clears the last-error record.
  CProtocoloP30();
  virtual ~CProtocoloP30();
  CProtocoloP30(const CProtocoloP30&) = delete;
  CProtocoloP30& operator=(const CProtocoloP30&) = delete;

  // Opens the object on the device: keeps the session and the entry, the
  // four numbers of the resources header, the null signal and magnitude of
  // the resources, and reads the protocol part of the profile (and of the
  // configuration file, when a path is given). On failure the reader's
  // position goes to the details of the last-error record.
  bool AbreConexion(SESION_INT* sesion, PAR_EQ* equipo, const char* path_perfil, const char* path_config,
                    int32_t primera_senial, int32_t segundo, int32_t primera_mag, int32_t cuarto, int32_t n_seniales,
                    const REC_SEN* seniales, int32_t n_mags, const REC_MAG* mags);
  // Frees the tables when open and forgets the session and entry; false in
  // every case.
  bool CierraConexion();
  // Frees what was read from the profile; nothing until a profile was read.
  bool LiberaTablas();
  void AsignaLD(LOGICAL_DEVICE* p_LD) { m_handle_LD = p_LD; }
  // Copies the last-error record when given one; its code.
  static int ObtenUltimoError(ERROR_P30* error);

  // Reads the protocol part of the profile and the configuration file.
  bool LeerPerfil(const char* path_perfil, const char* path_config, int32_t n_seniales, const REC_SEN* seniales);

  // The entry check of the operations: not open records ERR_NOCONEXION, no
  // profile ERR_NOINICIADO; false then.
  static bool CompruebaConexion(bool abierta, bool cargado);
  // The device item of that exact name, the first in the order settings,
  // states, orders, event, historical and fault kinds, oscillography kinds.
  // None: shown with the caller's place, ERR_AJUSTE_PEDIDO_NO_ENCONTRADO.
  bool GetAjusteInfo(const char* nombre, DEF_AJUSTE* info, const char* fuente, int linea) const;

  // The descriptions of an item, all by GetAjusteInfo (an unknown name is
  // shown there and gives false, the outputs left as they were).
  // The description of a setting for the listings.
  bool TipoDatoAjuste(DESC_AJUSTE_P30* desc, const char* nombre) const;
  // The item, its byte position in the state data and its offset field.
  bool ObtenTamanioAjuste(DEF_AJUSTE* info, int32_t* posicion, int32_t* offset, const char* nombre) const;
  // "Offset=%04x" with the item's offset field, within tam bytes.
  bool ObtenOffsetAjuste(char* texto, std::size_t tam, const char* nombre) const;
  // The name of the first bit state whose offset field is clave, within tam
  // bytes; false (the text left) when none.
  bool ObtenNombreAjuste(char* texto, std::size_t tam, int32_t clave) const;
  // The settings-text entry of a name.
  AJUSTE_PR3 DameAjustePR3(const char* nombre) const;
  // The byte position of a state element: the sizes of the state element
  // types before index n_orden.
  int32_t PosicionElementoEstado(int32_t n_orden) const;
  // Fills a description from an item record.
  void DescribeAjuste(const DEF_AJUSTE& info, const char* nombre, DESC_AJUSTE_P30* desc) const;

  // ---- Settings transfer by tables (transferencia_ajustes.cpp) ----
  // Modes of a transfer.
  static constexpr int kModoEnvio = 0;
  static constexpr int kModoLectura = 1;
  // Reads the named settings, states and logic of the request into it.
  bool LeeAjustes(uint8_t dir, CIdentificadorAjustes& identificador);
  // Sends them; texto_estado (or null) is the progress text.
  bool EnviaAjustes(uint8_t dir, CIdentificadorAjustes& identificador, const char* texto_estado);
  // Either of the two: true when every table transfer succeeded and every
  // name was found; values, types and valid flags written into the request.
  bool PeticionAjustes(uint8_t dir, CIdentificadorAjustes& identificador, int modo, const char* texto_estado);
  // One table's list (names without prefix), set by set.
  bool TransfiereConjuntoAjustes(uint8_t dir, uint8_t tabla, CIdentificadorAjustes& lista, int modo,
                                 int32_t hechos);
  // The bit state whose offset field is the key; false when none.
  bool BuscaEstadoBit(int32_t clave, DEF_AJUSTE* info) const;
  // Sets both sizes of the setting of that name.
  void FijaAjusteInfo(int32_t tamanio, const char* nombre);
  // Index of a set in the set table, -1 when absent (reported when informa).
  int32_t BuscaConjunto(int32_t n_conjunto, bool informa) const;
  // Index of a group in its set, -1 when absent (reported).
  int32_t BuscaGrupo(int32_t n_conjunto, int32_t n_grupo) const;
  // Marks the set, the group and the setting of that order; false (code 5)
  // when one of them is not in the set table.
  bool MarcaAjuste(int32_t n_conjunto, int32_t n_grupo, int32_t n_orden);
  // Clears every mark and transfer flag, then marks every setting the list
  // names; false when one could not be marked.
  bool MarcaAjustesPedidos(CIdentificadorAjustes& lista);
  // Adds the setting's group and unit to the set request while the answer
  // estimate allows; true when they are in it.
  bool AnadeGrupoUnidad(CNJAJS* cnj, DEF_AJUSTE& info);
  // True when the setting is of the request's set and its group and unit
  // are already asked.
  static bool EstaGrupoUnidadPedido(const CNJAJS& cnj, const DEF_AJUSTE& info);
  // The limit of a set request's answer estimate for this device.
  uint32_t MaximoRespuestaConjunto() const;
  // ---- end of the settings transfer ----

  // ---- Setting placement in group images (colocacion_ajustes.cpp) ----
  // Takes a setting's value out of its received group image, in local form.
  bool ExtraeAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato);
  // Writes a local value, in device form, into every received image of the
  // setting's group and unit; the value's valid flag afterwards.
  bool ColocaAjuste(CNJAJS& cnj, const DEF_AJUSTE& info, CDatoAjuste* dato);

 private:
  // The first byte and the size of a setting in one received image of its
  // group; false (and not transferred) when its set, group or order is not
  // in the set table or a setting before it lies past the image.
  bool UbicaAjuste(const GRUPO_UNIDAD_CNJ& e, const DEF_AJUSTE& info, bool extraccion, int64_t* inicio,
                   int64_t* tamanio) const;
  // A KVE device's channel sets go out with the bits of the channels its
  // model lacks cleared.
  void AjustaImagenKVE(uint8_t conjunto, GRUPO_UNIDAD_CNJ& e) const;

 public:
  // ---- end of the placement ----

  // ---- States (estados_p30.cpp) ----
  // Reads every state item of the list into its value; true when none failed.
  // leer 0 (a settings send) gives false at once. In a read, every item that
  // could not be read or converted ends with valido 0.
  bool PideEstados(uint8_t dir, CIdentificadorAjustes& estados, int leer);
  // The state image of the blocks the list's items lie in (protocol/
  // estados_p30.h); the other blocks are left unasked. True when every block
  // request succeeded; *error gets the service's error (1: no answer).
  bool PideValoresAjustes(uint8_t dir, CIdentificadorAjustes& estados, struct IMAGEN_ESTADO* imagen, int* error);
  // Takes a TPESNORMAL item's device value out of the image and converts it
  // into dato. False, with dato's valido cleared and the reason recorded, for
  // an item lying outside the image or in what the device did not send, or
  // whose value does not convert.
  bool ConvierteEstado(const DEF_AJUSTE& info, const struct IMAGEN_ESTADO& imagen, CDatoAjuste* dato);

 private:
  // GetAjusteInfo for a name known to exist; false without a word otherwise.
  bool InfoEstado(const char* nombre, DEF_AJUSTE* info) const;
  // Converts a state item's device value into dato by conversion.
  bool ConvierteValorEstado(const DEF_AJUSTE& info, int32_t conversion, CDatoAjuste* remoto, CDatoAjuste* dato) const;

 public:
  // ---- end of the states ----

  // ---- Logic and input/output configuration (logica_p30.cpp) ----
  // Reads or sends every entry of the logic list (logic blocks and
  // input/output configuration blocks) in three passes: input
  // configuration, output and LED configuration, the rest. Before a block
  // of kind TPAJLOGICACONAVISO changes, the user confirms the device's
  // front-panel option once per family; a cancel in the first two passes
  // ends the transfer. hechos grows by one per entry handled. False when
  // any entry failed (its valid flag cleared).
  bool GestionarPeticionLogicas(uint8_t dir, CIdentificadorAjustes& logicas, int modo, int32_t* hechos);
  // Reads one block into the value, in local form; false on failure.
  bool LeeLogica(uint8_t dir, CDatoAjuste* dato, const DEF_AJUSTE& info);
  // Sends one block from the value; true also when the device already holds
  // the same logic, or refuses a configuration because its front-panel
  // option is not selected.
  bool EnviaLogicas(uint8_t dir, CDatoAjuste* dato, const DEF_AJUSTE& info);
  // True when the device's logic block idESL (0 to 3) decodes to the same
  // cells as the program.
  bool ComparaLogica(int32_t idESL, const std::vector<uint8_t>& programa);
  // ---- end of the logic ----

  // ---- Tabulated data, orders, clock and ratios (datos_tabulados_p30.cpp, ordenes_p30.cpp) ----
  // The last part of the protocol text: the tabulated-data definitions, read
  // from what the earlier parts left. False (after a message) when one cannot
  // be read.
  bool LeerDatosTabuladosdePerfil(std::string_view texto);
  // True when exactly one definition has the acronym (exact comparison);
  // otherwise "n_veces=%d, acro_DT=%s" is shown and false.
  bool ExisteDatoTabulado(const char* acro_DT) const;
  // True when the first definition of the acronym has exactly one element of
  // that acronym; false without a definition, shown with any other count.
  bool ExisteElemDatoTabulado(const char* acro_DT, const char* acro_elem_DT) const;
  // The first definition of the acronym; null, reported ("FALSE"), when none.
  const DT_PRC* BuscaDatoTabulado(const char* acro_DT) const;
  const std::vector<DT_PRC>& datos_tabulados() const { return datos_tabulados_; }
  // Every record of the request's table (ASDU 78, selection 133, no times)
  // as rows, one value per element of the request. The rows are replaced
  // only once the answer holds records; an answer of no records, or of
  // records of length 0, gives true and leaves them. A refused answer leaves
  // code 34 (the service's error, or "ERR_PETICIONDATOSTABULADOS(LES)" for
  // records that do not fit the table's); no answer, code 1.
  bool PideDatosTabulados(uint8_t dir, TABLA_DT* peticion, std::vector<reg_y_selec>* filas);
  // Sends the named order: its local value converted to the device form goes
  // by the ASDU of its kind (120 or 121 for a plain order, FUN 100 on an XUM
  // device and 255 otherwise; 6 for the clock; 68 for the active table). The
  // service's result word; 1 when nothing was sent (not connected, unknown
  // order, code 26; failed conversion, valido 0 and code 13; another ASDU or
  // kind).
  uint16_t EjecutaOrden(const char* nombre, uint8_t dir, CDatoAjuste* valor);
  // The transformation ratios of the n state elements named (ASDU 220, the
  // table indexed by the device's magnitude numbers). *valores gets a new[]
  // array of n entries that the caller frees with delete[] (0 where not
  // found), encontrados[i] 1 where entry i was found. n of 0 is true at once;
  // no answer leaves code 1, another failure code 53, an empty table false
  // alone.
  bool PideRelacionesTransformacion(uint8_t dir, int32_t n, const char* const* nombres, uint32_t** valores,
                                    uint8_t* encontrados);
  // The services on this object's session and device, as they are.
  bool PideDatosTabuladosCP30(uint8_t selector, uint8_t inf, const uint8_t* tiempo1, const uint8_t* tiempo2,
                              uint8_t* formato, uint8_t* les, std::vector<uint8_t>* datos, int* error);
  uint16_t EjecutaOrdenCP30_A120(uint8_t inf, uint8_t dco, int* error);
  uint16_t EjecutaOrdenCP30_A121(uint8_t isc, uint8_t dco, uint8_t fun, int* error);
  int SincronizaHoraCP30_A006(const uint8_t* hora, int* error);
  bool PideRelacionesTransformacionCP30(std::vector<uint8_t>* datos, int* error);

 private:
  std::vector<DT_PRC> datos_tabulados_;

 public:
  // ---- end of the tabulated data, orders, clock and ratios ----

  // ---- Historical records (historicos_p30.cpp) ----
  // The normalised historical record (PPR0): a 7-octet time tag, the count n
  // (at most 16) and n entries of four 16-bit magnitude numbers, a 4-octet
  // maximum and a 4-octet minimum.
  static constexpr int32_t TAM_REGHISTORICOSPPR = 264;
  static constexpr int32_t kMaxEntradasHistoricos = 16;

  // The historical records of the item `nombre` (a TPFICHEROCP30 or
  // TPFICHEROPRO record kind) chosen by the request. With `bandas` the mode
  // bits (0-2) of the request are cleared in the caller's record and the
  // device's band records are asked instead, which are only traced: the
  // result is then false. The records that arrived and converted come out,
  // also when others failed, as a new array of *n_registros records that the
  // caller frees with delete[]; neither output is written when none came.
  // True when every record arrived and converted. `dir` is not used: the
  // object's own device entry is asked.
  bool PideHistoricos(const char* nombre, uint8_t dir, struct PETICION_REGS* peticion,
                      struct REGHISTORICOS** registros, int32_t* n_registros, bool bandas);
  // The record request of the historicals on the object's own session and
  // device entry; *error gets 1 when the device did not answer.
  bool PideHistoricosCP30(uint8_t selector, uint8_t inf, const uint8_t desde[7], const uint8_t hasta[7],
                          uint8_t* formato, uint8_t* tam_registro, std::vector<uint8_t>* datos, int* error,
                          bool bandas);
  // Every record of an answer (format, record size, records) through PPR0 to
  // its local record, appended to the list. A record that cannot be brought
  // to PPR0 (code 36 with the format) or to the local form (code 35) is left
  // out and the others go on; false then.
  bool ConvierteRespuestaHistoricos(uint8_t formato, uint8_t tam_registro, const std::vector<uint8_t>& datos,
                                    std::vector<struct REGHISTORICOS>* registros) const;
  // One device record of `tam_registro` octets in the device format
  // `formato` into PPR0; *longitud gets the octets the record's fields took.
  // False when the record cannot be brought to PPR0: a format without
  // fields, more entries than PPR0 holds, a field wider than its place in
  // PPR0 or of no fixed size, or fields reaching past the device record.
  bool PPRi_2_PPR0Historicos(const uint8_t* registro, int32_t tam_registro, int32_t formato, int32_t* longitud,
                             uint8_t ppr0[TAM_REGHISTORICOSPPR]) const;
  // PPR0 into one zeroed local record; false for a count beyond its room.
  bool PPR0_2_HistoricosLocal(const uint8_t ppr0[TAM_REGHISTORICOSPPR], struct REGHISTORICOS* local) const;
  // The device magnitude numbers of every entry made local universal
  // numbers; the 0xFFFF that ends a short list stays. Without a logical
  // device nothing is touched and the failure recorded (code 45).
  bool ConvierteMagnitudesHistoricos(std::vector<struct REGHISTORICOS>& registros) const;
  // ---- end of the historical records ----

  // ---- Fault records (faltas_p30.cpp) ----
  // The device's fault records of the fault kind `nombre` (TPFICHEROCP30,
  // TPFICHEROCP127 or TPFICHEROPRO) chosen by the request, asked by ASDU 75
  // (the kind's numero1 75) or 226 at the kind's INF. Each record becomes one
  // local record, in the device's order. Only when at least one record came
  // out are *faltas (a C allocation the caller frees with free()) and
  // *num_faltas written; they are then written whatever the result. False
  // when the request could not be made (codes 1, 2, 27, 37, 38) or a record
  // was left out (code 40) or a non-standard magnitude did not convert
  // (code 41; it reads 0). A busy device gives true and no records. The
  // address is not used.
  bool PideFaltas(const char* nombre, uint8_t dir, const struct PETICION_REGS& peticion,
                  struct REGFALTA_LOCAL** faltas, int32_t* num_faltas);
  // One made-up local record holding every field of every fault form of the
  // profile (a simulated device's answer): times of 0005-05-05 05:05:05.005,
  // magnitudes 3.5, every device signal set. Always true, count 1; the caller
  // frees the array with free(). The address and the request are not used.
  bool ObtenBitsSeniales(const char* nombre, uint8_t dir, const struct PETICION_REGS& peticion,
                         struct REGFALTA_LOCAL** faltas, int32_t* num_faltas);
  // The records of an answer: `total` octets of records of `tam_registro`
  // octets in the form `tipo` (a fault kind) of format number `formato`,
  // appended as local records. A record that cannot be brought to its
  // normalised record is left out with code 40 and its format number; false
  // then. An unknown form leaves every record out.
  bool ConvierteRegistrosFaltas(const uint8_t* datos, std::size_t total, std::size_t tam_registro, int32_t tipo,
                                int32_t formato, std::vector<struct REGFALTA_LOCAL>& faltas) const;
  // The non-standard magnitudes of the records into their local form, in
  // three passes: general values, pre-fault values, fault values. A value
  // that does not convert reads 0 and leaves code 41 (magnitude number,
  // local and device types); false then, the others are still converted.
  bool ConvierteMagnitudesFaltas(std::vector<struct REGFALTA_LOCAL>& faltas) const;
  // A device record of `tam` octets to its normalised record; false (the
  // normalised record not to be used) when it does not fit it.
  bool PPRi_2_PPR0FaltaCP30(const uint8_t* registro, std::size_t tam, struct REGFALTA_PPR0* ppr0) const;
  bool PPRi_2_PPR0FaltaCP127(const uint8_t* registro, std::size_t tam, struct REGFALTA_PPR0_CP127* ppr0) const;
  bool PPRi_2_PPR0FaltaPRO(const uint8_t* registro, std::size_t tam, int32_t formato,
                           struct REGFALTA_PPR0_PRO* ppr0) const;
  // A normalised record to a zero-filled local record.
  static void PPR0_2_FaltaLocalCP30(const REGFALTA_PPR0& ppr0, REGFALTA_LOCAL* falta);
  static void PPR0_2_FaltaLocalCP127(const REGFALTA_PPR0_CP127& ppr0, REGFALTA_LOCAL* falta);
  static void PPR0_2_FaltaLocalPRO(const REGFALTA_PPR0_PRO& ppr0, REGFALTA_LOCAL* falta);

 private:
  // A general entry of the table-driven forms: the field's number and its
  // value, a phase code's number for the fault-type and trip-type magnitudes.
  // False when the value does not fit.
  bool EntradaGeneralFalta(const struct CAMPO_REGISTRO& campo, const uint8_t* octetos,
                           struct MAG_GEN_PPR0* entrada) const;

 public:
  // ---- end of the fault records ----

  // ---- Event records (sucesos_p30.cpp) ----
  // The event log of the device for the event kind of that name and the
  // request's selection. True when every device record converted and the
  // magnitude pass succeeded. The count and a new array (delete[]) are
  // written only when at least one local record was made. With Ctrl, Shift
  // and Alt held, "trama.txt" of the current folder stands for the answer.
  bool PideSucesos(const char* nombre, uint8_t dir, const struct PETICION_REGS& peticion,
                   struct REGSUCESOS** registros, int32_t* n_registros);
  // One made-up record per entry of the event conversion table, as a
  // simulated device answers; the request is not used. True but when the
  // kind's forms hold more magnitudes than a record (code 32, no records).
  bool ObtenTablaSucesos(const char* nombre, uint8_t dir, const struct PETICION_REGS& peticion,
                         struct REGSUCESOS** registros, int32_t* n_registros);
  // The events annex of the profile export, in Windows-1252 with CR LF line
  // ends. Without a logical device (or a file) it is reported and nothing
  // is written.
  void VuelcaSucesos(std::FILE* fichero) const;
  // The first conversion entry of that register and event bit (0 to 63):
  // its event number and second value. None: code 30, false.
  bool DameNumSuceso(int32_t registro, int32_t bit, int32_t* num_suceso, int32_t* valor2) const;

  // The device record (tam octets) of format number `formato` into the
  // normalised record of its form, field by field as the event form of that
  // number lists them; *usados gets the octets read. False when no field has
  // that format number, or the record cannot be held: a field reaching past
  // the device record, a field larger than its member, more magnitudes than
  // the normalised record holds. Nothing is read past the device record.
  bool PPRi_2_PPR0SucesoPRO(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                            struct REGSUCESO_PPR0_PRO* ppr0) const;
  // Format 0 has the normalised layout itself; any other number is read by
  // its form, every magnitude field stored.
  bool PPRi_2_PPR0SucesoCP30(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                             struct REGSUCESO_PPR0* ppr0) const;
  bool PPRi_2_PPR0SucesoCP127(const uint8_t* registro, int32_t tam, int32_t formato, int32_t* usados,
                              struct REGSUCESO_PPR0_CP127* ppr0) const;
  // The list becomes one zero-filled local record per event bit set (0 to
  // 63, in that order), each with the record's time and magnitudes. False
  // (the list emptied) for a magnitude count beyond the normalised record.
  bool PPR0_2_GrupoSucesosLocal(struct REGSUCESO_PPR0_PRO ppr0, std::vector<struct REGSUCESOS>& lista);
  bool PPR0_2_GrupoSucesosLocalCP127(struct REGSUCESO_PPR0_CP127 ppr0, std::vector<struct REGSUCESOS>& lista);
  bool PPR0_2_GrupoSucesosLocalCP30(struct REGSUCESO_PPR0 ppr0, std::vector<struct REGSUCESOS>& lista);
  // Non-standard magnitude values to their local form, then every magnitude
  // number to the local numbering; the first failure (41, 46) ends the pass
  // with false. Without a logical device it is reported and nothing changes.
  bool ConvierteMagnitudesSucesos(std::vector<struct REGSUCESOS>& lista);
  // The answer's records (a run of tam-octet records) of an event kind of
  // form `tipo` into local records appended to the list; a record that
  // cannot be brought to its normalised form is dropped with code 32. False
  // when one was.
  bool ConvierteRespuestaSucesos(int32_t tipo, int32_t formato, int32_t tam, const std::vector<uint8_t>& datos,
                                 std::vector<struct REGSUCESOS>& lista);
  // ---- end of the event records ----

  // ---- PR3 settings text (texto_pr3.cpp) ----
  // One line of the settings text: a slot of a settings set, or a logic or
  // configuration block (set 0, its block identifier as order), with its
  // bytes in device form.
  struct AJUSTE_PR3_MEM {
    std::string acronimo;  // the slot's first setting, for the comment line
    int32_t n_conjunto = 0;
    // The table digit; the file's column is the digit plus 1 for a prefixed
    // name, so a column above 0 reads back as prefixed.
    int32_t n_tabla = 0;
    int32_t n_grp = 0;
    int32_t n_uni = 0;
    int32_t n_orden = 0;
    uint8_t prefijo = 0;
    int32_t tipo_local = -1;
    int32_t tipo_remoto = -1;
    int32_t n_ajustes = 0;  // settings merged into the slot
    std::vector<uint8_t> aj;  // the slot's bytes (tam_aj)
    int32_t ColumnaTabla() const { return n_tabla + (prefijo != 0 ? 1 : 0); }
  };
  // Bounds of a file: lines, and bytes of one slot (the largest logic block
  // fits whole).
  static constexpr int32_t kMaxLineasPR3 = 100000;
  static constexpr int32_t kMaxTamAjustePR3 = 100000;

  // Writes the named local values to a settings text at path, one line per
  // slot (with a comment line before each when comentarios). Unknown names,
  // kinds other than settings and logic, and values that do not convert are
  // left out. False when the file could not be written.
  bool VuelcaAjustes(CIdentificadorAjustes& lista, const char* path, bool comentarios);
  // Gives every name of the list found in the settings text at path its
  // local value (valido 1); the others end with valido 0. False, with no
  // value changed, when the file cannot be read or a line is malformed.
  bool LeeFicheroAjustes(CIdentificadorAjustes& lista, const char* path);
  // Parses a settings text into its slots; false (and no slot) at the first
  // error, which the readers have shown with its line and field.
  static bool LeeFicheroPR3(std::vector<AJUSTE_PR3_MEM>* ranuras, const char* path);
  // Converts one setting's local value to device form and writes it into
  // the slot (its bytes made when it has none); false, with valido cleared
  // and the reason recorded, when it does not convert or fit.
  bool ConvierteAjustePR3(AJUSTE_PR3_MEM& ranura, const DEF_AJUSTE& info, CDatoAjuste* dato);
  // Takes one setting out of a slot of tam_aj bytes into dato in local form;
  // dato's valido afterwards.
  bool ExtraeAjustePR3(int32_t tam_aj, const uint8_t* aj, const DEF_AJUSTE& info, CDatoAjuste* dato);
  // ---- end of the PR3 settings text ----

  // ---- Oscillography file converter (conversor_osc.cpp) ----
  // ---- end of the oscillography file converter ----

  // ---- Oscillography operations (oscilos_p30.cpp) ----
  // The device's records as the record views list them (model/oscilos.h).
  using DESCRIPTOR_OSCILO = ::DESCRIPTOR_OSCILO;
  // The actions of OrdenOscilos.
  static constexpr int kBorraOscilos = 0;
  static constexpr int kImprimeOscilos = 1;
  // The list of records of the profile's oscillography entry (list kind 123
  // or 228). An unknown entry leaves code 27, one of another kind 42, a failed
  // or malformed list 44 (not over a link time-out).
  bool PideDescriptoresOscilos(const char* nombre, std::vector<DESCRIPTOR_OSCILO>* descriptores);
  // One record as its three COMTRADE files, collected by the entry's record
  // kind; the .dat empty when the device had none. A failed collection leaves
  // code 43 (not over a link time-out). peticion_xum (8 octets) and
  // bytes_muestra are for XUM devices only.
  bool PideOscilo(const char* nombre, uint8_t dir, const DESCRIPTOR_OSCILO& descriptor, struct FICHEROS_OSCILO* oscilo,
                  const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia);
  // The collection proper, by record kind (24, 179, 180 or 229).
  bool RecogeOscilo(int tipo_oscilo, uint8_t dir, const uint8_t* hora, const uint8_t* hora_disparo,
                    const DESCRIPTOR_OSCILO& descriptor, struct FICHEROS_OSCILO* oscilo, int* time_out,
                    const uint8_t* peticion_xum, int bytes_muestra, uint16_t frecuencia);
  // Deletes (0) or prints (1) the records; true when the device did it. A
  // refusal leaves code 56 (delete) or 55 (print), the device's code first.
  bool OrdenOscilos(int accion, const std::vector<DESCRIPTOR_OSCILO>& descriptores);
  // Sends "<base>.cfg" (INF 18) and "<base>.dat" (INF 19, cancellable); a
  // refusal leaves code 57. A cancelled .dat gives true with envio_cancelado.
  bool EnviaOscilo(const char* base);
  // The COMTRADE time of a device time tag (CP56Time2a) less `menos_ms`
  // milliseconds, borrowed through the calendar: "dd/mm/yyyy,hh:mm:ss.uuuuuu".
  static std::string HoraComtradeOscilo(const uint8_t* hora, int menos_ms);
  // The settings a PUQ-kind record is scaled with; the session layer sets it.
  void PonAjustesOsciloPUQ(class AjustesOsciloPUQ* ajustes) { ajustes_puq_ = ajustes; }
  // Where the settings of an object with none set come from: the session
  // layer installs the device model's own at start-up (null: none).
  using FuenteAjustesOsciloPUQ = class AjustesOsciloPUQ* (*)(LOGICAL_DEVICE* p_LD);
  static void FijaFuenteAjustesOsciloPUQ(FuenteAjustesOsciloPUQ fuente);
  static FuenteAjustesOsciloPUQ& FuenteAjustesPUQ();

 private:
  class AjustesOsciloPUQ* ajustes_puq_ = nullptr;

 public:
  // ---- end of the oscillography operations ----

  // ---- File transfers and signal writes (ficheros_p30.cpp) ----
  // Whole files to the device by ASDU 180 (FUN 254, not cancellable), each
  // with the TOO of the send in the last-error code. A file that cannot be
  // opened or read whole, or is empty, is shown and nothing is sent.
  // The compiled configuration (INF 11), the compressed profile
  // configuration (INF 12), then the order to take them; true when both were
  // accepted and the order answered CIN 0. Refusals leave code 50 or 51 (not
  // over a link time-out, code 1), the order's CIN code 23 with the CIN.
  bool EnviaConfiguracion(const char* path_compilado, const char* path_comprimido);
  // The language file (INF 15: its 32-bit length, then the file), then the
  // order to take it; a refused file leaves code 54, a refused order 23.
  bool EnviaIdioma(const char* path_idioma);
  // The user curve: 1067 octets on SEF and XUM devices, sent as INF 99 with
  // the length 1039 and the file past its first 28 octets; on HAZ and PUQ
  // devices 30 octets and a whole number of 128-octet points, sent whole as
  // INF 14 after its 32-bit length. A wrong size or a refusal leaves code 49
  // (not over code 1); a device of another kind gets nothing, false.
  static constexpr int32_t kTamCurvaUsuarioSEF = 1067;
  static constexpr int32_t kCabeceraCurvaUsuarioSEF = 28;
  bool EnviaCurvaUsuario(const char* path_curva);
  // The INF 13 file of the device at dir into destino; true only when it has
  // exactly `longitud` octets.
  bool PideInf13(uint8_t dir, uint8_t* destino, int32_t longitud);
  // The synchrophasor frame of that INF (ASDU 230): its length and its
  // octets, each when asked. False, nothing written, for an answer beyond
  // kMaxTramaSincrofasores.
  bool PideConfiguracionSincrofasores(uint8_t inf, int32_t* longitud, uint8_t* destino);
  // Writes the signals (ASDU 232 the digital ones, then 231 the analog
  // ones); true when every write succeeded.
  bool EnviaSeniales(uint8_t dir, const std::vector<struct SENIAL_ESCRITA>& analogicas,
                     const std::vector<struct SENIAL_ESCRITA>& digitales);
  // ---- end of the file transfers and signal writes ----

  bool conexion_abierta() const { return conexion_abierta_ != 0; }
  bool perfil_cargado() const { return perfil_cargado_ != 0; }
  SESION_INT* sesion() const { return p_sesion_; }
  PAR_EQ* equipo() const { return p_par_eq_; }
  LOGICAL_DEVICE* LD() const { return m_handle_LD; }
  int32_t primera_senial_part() const { return primera_senial_part_; }
  int32_t segundo_recurso() const { return segundo_recurso_; }
  int32_t primera_mag_part() const { return primera_mag_part_; }
  int32_t cuarto_recurso() const { return cuarto_recurso_; }
  int32_t senial_nula_univ() const { return senial_nula_univ_; }
  int32_t senial_nula_part() const { return senial_nula_part_; }
  int32_t mag_nula_univ() const { return mag_nula_univ_; }
  int32_t mag_nula_part() const { return mag_nula_part_; }
  // The protocol block as read: blanks and comments removed, its first line
  // skipped.
  const std::string& bloque_protocolo() const { return bloque_protocolo_; }
  // The configuration file's text, blanks removed; empty without one.
  const std::string& texto_config() const { return texto_config_; }
  // The tables read from the protocol part.
  const TablasP30& tablas() const { return tablas_; }
  uint8_t cfg_por_senales() const { return tablas_.cfg_por_senales; }

 private:
  uint8_t conexion_abierta_ = 0;
  uint8_t perfil_cargado_ = 0;
  SESION_INT* p_sesion_ = nullptr;
  PAR_EQ* p_par_eq_ = nullptr;
  LOGICAL_DEVICE* m_handle_LD = nullptr;
  int32_t primera_senial_part_ = 0;
  int32_t segundo_recurso_ = 0;
  int32_t primera_mag_part_ = 0;
  int32_t cuarto_recurso_ = 0;
  int32_t mag_nula_univ_ = kMagNulaUniv;
  int32_t mag_nula_part_ = kMagNulaPart;
  int32_t senial_nula_univ_ = kSenialNulaUniv;
  int32_t senial_nula_part_ = kSenialNulaPart;
  int32_t pos_error_[3] = {};
  std::string bloque_protocolo_;
  std::string texto_config_;
  TablasP30 tablas_;
  // Item name -> (table, entry) for GetAjusteInfo; the first of a name wins.
  std::unordered_map<std::string, std::pair<int, int32_t>> indice_nombres_;

  bool LeePartes(const std::string& perfil, int32_t n_seniales, const REC_SEN* seniales, const char* path_perfil, bool con_config);
  void IndexaNombres();
};

// The text helpers of the profile reader.
// Removes every blank (0x20) and tab, quoted texts included.
std::string QuitaBlancos(const std::string& texto);
// Removes comments: from a '#' to the end of its line, or of the text.
std::string QuitaComentarios(const std::string& texto);
// The text between the end of the first opening marker and the first closing
// marker after it, comments removed; empty when either is missing.
std::string CapturaSeccion(const char* apertura, const char* cierre, const std::string& fuente);
// Cuts the text after the first occurrence of the line; false when it does
// not occur.
bool SaltaHasta(std::string& texto, const std::string& linea);
// The next line of what is left: the first run of characters other than line
// ends; empty when none is left.
std::string SiguienteLinea(const std::string& texto);
